# Connect, transfers and acquisition against a pseudo-terminal board.
quillon_add_test(serial_test SOURCES serial_test.cpp
  LIBS quillon_serial quillon_line_38400 quillon_pty)
quillon_add_test(serial_19200_test SOURCES serial_19200_test.cpp
  LIBS quillon_serial quillon_line_19200 quillon_pty)

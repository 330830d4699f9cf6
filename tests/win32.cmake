# Suites of the Win32-shaped layer.
quillon_add_test(win32_file_test SOURCES win32_file_test.cpp LIBS quillon_win32)
# A regression in the timed reads and writes could wait for ever; stop it as a failure.
quillon_add_test(win32_comm_test SOURCES win32_comm_test.cpp LIBS quillon_win32 quillon_pty
  PROPERTIES TIMEOUT 60)
quillon_add_test(modestring_test SOURCES modestring_test.cpp LIBS quillon_win32)
# The serial ports offered to the user, listed from made-up device trees.
quillon_add_test(ports_test SOURCES ports_test.cpp LIBS quillon_ports quillon_pty)

# Connect, transfers and acquisition against a pseudo-terminal board.
quillon_add_test(serial_test SOURCES serial_test.cpp
  LIBS quillon_serial quillon_line_38400 quillon_pty)
quillon_add_test(serial_19200_test SOURCES serial_19200_test.cpp
  LIBS quillon_serial quillon_line_19200 quillon_pty)
# The reasons for failures written to stderr. The steps of Connect after the open are wrapped
# by the linker so that each can be made to fail (see the suite's head comment).
quillon_add_test(reasons_test SOURCES reasons_test.cpp
  LIBS quillon_serial quillon_line_38400 quillon_pty)
target_link_options(reasons_test PRIVATE
  -Wl,--wrap=_Z9SetupCommPvjj
  -Wl,--wrap=_Z12GetCommStatePvP3DCB
  -Wl,--wrap=_Z13BuildCommDCBAPKcP3DCB
  -Wl,--wrap=_Z12SetCommStatePvP3DCB
  -Wl,--wrap=_Z15SetCommTimeoutsPvP12COMMTIMEOUTS)

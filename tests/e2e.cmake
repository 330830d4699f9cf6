# The real main window, offscreen, against a pseudo-terminal board: the transfers and
# acquisition end to end, from typing and clicking to the bytes on the line and in the view.
quillon_add_test(e2e_test SOURCES e2e_test.cpp
                 LIBS quillon_ui quillon_ui_icon quillon_line_38400
                      quillon_pty
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# Hostile and odd inputs typed into the real main window, offscreen: folders, fifos, devices,
# unreadable files and unusual names where a file or a port is expected. A click that hangs
# ends the suite at once (see HangGuard); the time-out is a second line of defence.
quillon_add_test(badinput_test SOURCES badinput_test.cpp
                 LIBS quillon_ui quillon_ui_icon quillon_line_38400
                      quillon_pty
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 60)

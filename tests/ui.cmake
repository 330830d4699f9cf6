# Suites of the widget layer and the main window, on Qt's offscreen platform.
quillon_add_test(vcl_test SOURCES vcl_test.cpp LIBS quillon_vcl
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
quillon_add_test(vcl_linux_test SOURCES vcl_linux_test.cpp LIBS quillon_vcl
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
quillon_add_test(ui_test SOURCES ui_test.cpp
                 LIBS quillon_ui quillon_ui_icon quillon_line_38400
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

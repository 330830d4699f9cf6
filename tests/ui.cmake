# Suites of the widget layer and the main window, on Qt's offscreen platform.
quillon_add_test(vcl_test SOURCES vcl_test.cpp LIBS quillon_vcl
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
quillon_add_test(ui_test SOURCES ui_test.cpp
                 LIBS quillon_ui quillon_ui_icon quillon_line_38400
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# The ports offered in the COM port field of the main window.
quillon_add_test(portlist_test SOURCES portlist_test.cpp
                 LIBS quillon_ui quillon_ui_icon quillon_line_38400 quillon_ports
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# The edit field's suggestions in the widget layer alone, as every backend must offer them.
quillon_add_test(vcl_suggest_test SOURCES vcl_suggest_test.cpp LIBS quillon_vcl
                 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

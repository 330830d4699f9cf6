# The suites that run on the Windows build, through Wine (the toolchain's emulator).
quillon_add_test(hexconvert_test SOURCES hexconvert_test.cpp LIBS quillon_link)
quillon_add_test(hexdump_test SOURCES hexdump_test.cpp LIBS quillon_link)
if(QUILLON_BUILD_UI)
  # The widget layer's and the main window's suites, unchanged from the Qt build: the same
  # suites keep the two backends one layer. Their windows need a display (xvfb-run).
  quillon_add_test(vcl_test SOURCES vcl_test.cpp LIBS quillon_vcl)
  quillon_add_test(vcl_suggest_test SOURCES vcl_suggest_test.cpp LIBS quillon_vcl)
  quillon_add_test(ui_test SOURCES ui_test.cpp
                   LIBS quillon_ui quillon_ui_icon quillon_line_38400)
  # What only the Windows build promises: the window is made of real Win32 windows.
  quillon_add_test(ui_win32_test SOURCES ui_win32_test.cpp
                   LIBS quillon_ui quillon_ui_icon quillon_line_38400)
endif()

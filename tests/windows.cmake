# The suites that run on the Windows build, through Wine (the toolchain's emulator).
quillon_add_test(hexconvert_test SOURCES hexconvert_test.cpp support/win32/FileFaults.cpp
  LIBS quillon_link)
quillon_add_test(hexdump_test SOURCES hexdump_test.cpp LIBS quillon_link)
# Display binary, as on Linux; a read fails part way at the program's ReadFile, whose import
# slot is wrapped at link time (support/win32/FileFaults).
quillon_add_test(displaybinary_test SOURCES displaybinary_test.cpp support/win32/FileFaults.cpp
  support/win32/ReadFailure.cpp LIBS quillon_serial)
target_link_options(displaybinary_test PRIVATE -Wl,--wrap=__imp_ReadFile)
quillon_add_test(portline_test SOURCES portline_test.cpp support/win32/PortFacts.cpp
  LIBS quillon_serial)
quillon_add_test(textsave_test SOURCES textsave_test.cpp LIBS quillon_link)
target_compile_definitions(textsave_test PRIVATE QUILLON_TEST_WINDOWS=1)
# The data view's editing core needs no window: it runs beside the other suites.
quillon_add_test(memoeditor_test SOURCES memoeditor_test.cpp LIBS quillon_memo)
quillon_add_test(memocommands_test SOURCES memocommands_test.cpp LIBS quillon_memo)
quillon_add_test(memolayout_test SOURCES memolayout_test.cpp LIBS quillon_memo)
quillon_add_test(textunits_test SOURCES textunits_test.cpp LIBS quillon_memo)
# Its model, without the part that passes through Qt's strings.
quillon_add_test(memolines_test SOURCES memolines_test.cpp LIBS quillon_memo quillon_link)
# The programs of a run share one Wine desktop, where showing a window activates it and takes
# the keyboard from whichever window had it. Suites that show windows, type into them or open
# boxes hold this lock, so that no other such suite runs beside them; the suites without
# windows still run alongside.
set(QUILLON_DESKTOP_LOCK RESOURCE_LOCK wine_desktop)
if(QUILLON_BUILD_UI)
  # The widget layer's and the main window's suites, unchanged from the Qt build: the same
  # suites keep the two backends one layer. Their windows need a display (xvfb-run).
  quillon_add_test(vcl_test SOURCES vcl_test.cpp LIBS quillon_vcl_testing
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  quillon_add_test(vcl_suggest_test SOURCES vcl_suggest_test.cpp LIBS quillon_vcl_testing
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  quillon_add_test(memoplace_test SOURCES memoplace_test.cpp LIBS quillon_vcl_testing
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  quillon_add_test(ui_test SOURCES ui_test.cpp
                   LIBS quillon_ui quillon_ui_icon quillon_line_38400 quillon_vcl_testing
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  target_compile_definitions(ui_test PRIVATE QUILLON_TEST_WINDOWS=1)
  # One table of texts in every script, as on Linux; Send binary needs the board's COM port
  # (QUILLON_TEST_PORT, scripts/wine-board.sh) and is skipped without it.
  quillon_add_test(unicode_test SOURCES unicode_test.cpp support/win32/TestLine.cpp
                   LIBS quillon_ui quillon_ui_icon quillon_line_38400 quillon_vcl_testing
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  # What only the Windows build promises: the window is made of real Win32 windows.
  # The data view's window as automation tools, screen readers and the keyboard see it.
  quillon_add_test(memoview_win32_test SOURCES memoview_win32_test.cpp
                   LIBS quillon_vcl_testing oleacc ole32 oleaut32 uuid
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  # The clipboard's tries (internal/Clipboard.h) are the backend's own.
  target_include_directories(memoview_win32_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/vcl/win32)
  # Its UI Automation element and Text pattern, called directly and through UI Automation's
  # client; the backend's own headers declare them.
  quillon_add_test(memouia_win32_test SOURCES memouia_win32_test.cpp
                   LIBS quillon_vcl quillon_uiautomationcore ole32 oleaut32 uuid
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  target_include_directories(memouia_win32_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/vcl/win32)
  # One table of texts through every reader of the data view: Ctrl+Right and Ctrl+Left, a
  # double-click, and UI Automation's ranges expanded to each unit.
  quillon_add_test(textunits_win32_test SOURCES textunits_win32_test.cpp
                   LIBS quillon_vcl quillon_uiautomationcore ole32 oleaut32 uuid
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  target_include_directories(textunits_win32_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/vcl/win32)
  # Text in every script through the windows, which are Unicode windows: the data view beside the
  # system's edit control, its clipboard, keys, mouse and assistive technology, the fields.
  quillon_add_test(memoview_unicode_win32_test SOURCES memoview_unicode_win32_test.cpp
                   LIBS quillon_vcl_testing quillon_uiautomationcore oleacc ole32 oleaut32 uuid
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  target_include_directories(memoview_unicode_win32_test PRIVATE
                             ${PROJECT_SOURCE_DIR}/platform/vcl/win32)
  quillon_add_test(ui_win32_test SOURCES ui_win32_test.cpp
                   LIBS quillon_ui quillon_ui_icon quillon_line_38400
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  # Properties > Port settings, as on Linux, once per program's line; its Connect rows need the
  # board's COM port (portsettings_wine below).
  foreach(baud 38400 19200)
    set(suite portsettings_test)
    if(baud EQUAL 19200)
      set(suite portsettings_19200_test)
    endif()
    quillon_add_test(${suite} SOURCES portsettings_test.cpp support/win32/TestLine.cpp
                     support/win32/PortFacts.cpp
                     LIBS quillon_ui quillon_ui_icon quillon_line_${baud} quillon_vcl_testing
                     PROPERTIES ${QUILLON_DESKTOP_LOCK})
    target_compile_definitions(${suite} PRIVATE QUILLON_TEST_PROGRAM_BAUD="${baud}")
  endforeach()
  # The dialog's windows, and its settings as UI Automation and MSAA read them.
  quillon_add_test(portsettings_win32_test SOURCES portsettings_win32_test.cpp
                   LIBS quillon_ui quillon_ui_icon quillon_line_38400 quillon_vcl_testing
                        quillon_uiautomationcore oleacc ole32 oleaut32 uuid
                   PROPERTIES ${QUILLON_DESKTOP_LOCK})
  target_include_directories(portsettings_win32_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/vcl/win32)

  # Where the system has no UTF-8 code page: a program built without the manifest (nor the
  # suites' one), run in a prefix of its own whose code page is 932, a double-byte one, which
  # Wine takes from the locale it is started in. The locale is compiled here (localedef, from
  # Debian's locales), so that the machine needs none installed; its files stay UTF-8.
  find_program(QUILLON_LOCALEDEF localedef REQUIRED)
  set(QUILLON_TEST_LOCALES ${CMAKE_BINARY_DIR}/locale)
  add_custom_command(OUTPUT ${QUILLON_TEST_LOCALES}/ja_JP.UTF-8/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLON_TEST_LOCALES}
    COMMAND ${QUILLON_LOCALEDEF} -c -i ja_JP -f UTF-8 ${QUILLON_TEST_LOCALES}/ja_JP.UTF-8
    COMMENT "The locale ja_JP.UTF-8 for the suite of code page 932")
  add_custom_target(quillon_test_locale_ja DEPENDS ${QUILLON_TEST_LOCALES}/ja_JP.UTF-8/LC_CTYPE)
  add_executable(codepage_win32_test codepage_win32_test.cpp)
  add_dependencies(codepage_win32_test quillon_test_locale_ja)
  target_include_directories(codepage_win32_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(codepage_win32_test PRIVATE quillon_ui quillon_line_38400
                        quillon_vcl_testing GTest::gtest GTest::gtest_main)
  add_test(NAME codepage_win32_test COMMAND codepage_win32_test)
  set_tests_properties(codepage_win32_test PROPERTIES TIMEOUT 900 ${QUILLON_DESKTOP_LOCK}
    ENVIRONMENT "QUILLON_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-cp932;LOCPATH=${QUILLON_TEST_LOCALES};LC_ALL=ja_JP.UTF-8;QUILLON_TEST_ACP=932")

  # The main window's and the data view's suites again in a prefix of twice the density (200 %,
  # LogPixels 192), made by scripts/wine-run.sh on first use, with a desktop of its own: the
  # window and every control at twice their designed size, the font and the data view's rows
  # twice as high, its margins, points and rectangles at twice their pixels. The
  # suites read the density they expect from QUILLON_TEST_PPI. The prefixes share the display
  # and its clipboard, which Wine takes in from the display when another program sets it: they
  # hold the same lock as the other suites with windows.
  set(QUILLON_HIGH_DPI 192)
  set(QUILLON_HIGH_DPI_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix-${QUILLON_HIGH_DPI}dpi)
  foreach(suite ui_test ui_win32_test memoview_win32_test memouia_win32_test
                textunits_win32_test portsettings_test portsettings_win32_test)
    add_test(NAME ${suite}_${QUILLON_HIGH_DPI}dpi COMMAND ${suite})
    set_tests_properties(${suite}_${QUILLON_HIGH_DPI}dpi PROPERTIES TIMEOUT 900
      ${QUILLON_DESKTOP_LOCK}
      ENVIRONMENT "QUILLON_WINEPREFIX=${QUILLON_HIGH_DPI_PREFIX};QUILLON_WINE_DPI=${QUILLON_HIGH_DPI};QUILLON_TEST_PPI=${QUILLON_HIGH_DPI}")
  endforeach()
endif()

# The serial operations against the Linux virtual board, mapped into the Wine prefix as a COM
# port by scripts/wine-board.sh. QUILLON_BOARD is the Linux quillon-board (the ci preset builds
# it; the windows preset names it). Each group of tests gets a board of its own, in the mode
# the group needs, and a COM port of its own, so that groups may run at the same time.
set(QUILLON_BOARD "" CACHE FILEPATH
    "The Linux quillon-board that the serial suites under Wine talk to")
# What the pattern boards send: a counted run as fast as the line takes it, and four seconds'
# worth at 38400 baud (3840 bytes a second). The suites get the same figures.
set(QUILLON_COUNTED_BYTES 10000)
set(QUILLON_LINE_RATE_BYTES 15360)
set(QUILLON_BOARD_COUNTS QUILLON_COUNTED_BYTES=${QUILLON_COUNTED_BYTES}
                         QUILLON_LINE_RATE_BYTES=${QUILLON_LINE_RATE_BYTES})
add_executable(serial_wine_test serial_wine_test.cpp ${PROJECT_SOURCE_DIR}/tools/BoardPattern.cpp)
target_include_directories(serial_wine_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                           ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(serial_wine_test PRIVATE quillon_serial quillon_line_38400 GTest::gtest
                      GTest::gtest_main)
target_compile_definitions(serial_wine_test PRIVATE ${QUILLON_BOARD_COUNTS})

# quillon_add_board_test(<name> <target> <COMn> <gtest filter> <board options...>)
function(quillon_add_board_test name target port filter)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-board.sh ${QUILLON_BOARD} ${port} ${ARGN}
                   -- $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

if(QUILLON_BOARD)
  # COMn for ports 1 to 9; from 10 up, the device name that Windows needs for them.
  quillon_add_board_test(serial_wine_echo serial_wine_test COM4 "EchoBoard.*:Sizes/EchoSend.*"
                         --echo)
  quillon_add_board_test(serial_wine_counted serial_wine_test "\\\\.\\COM12" "CountedBoard.*"
                         --pattern --count ${QUILLON_COUNTED_BYTES} --rate 1000000000)
  quillon_add_board_test(serial_wine_line_rate serial_wine_test COM6 "LineRateBoard.*"
                         --pattern --count ${QUILLON_LINE_RATE_BYTES} --wait-open)
endif()

# The same through the real main window (needs the window code, and a display for Wine).
if(QUILLON_BUILD_UI)
  add_executable(e2e_wine_test e2e_wine_test.cpp ${PROJECT_SOURCE_DIR}/tools/BoardPattern.cpp)
  target_include_directories(e2e_wine_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                             ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(e2e_wine_test PRIVATE quillon_ui quillon_ui_icon quillon_line_38400
                        quillon_vcl_testing GTest::gtest GTest::gtest_main)
  target_compile_definitions(e2e_wine_test PRIVATE ${QUILLON_BOARD_COUNTS})
  if(QUILLON_BOARD)
    quillon_add_board_test(e2e_wine_echo e2e_wine_test "\\\\.\\COM14"
                           "WindowEchoBoard*:Sizes/WindowEchoBoardSend.*" --echo)
    quillon_add_board_test(e2e_wine_counted e2e_wine_test "\\\\.\\COM15" "WindowCountedBoard.*"
                           --pattern --count ${QUILLON_COUNTED_BYTES} --rate 1000000000)
    quillon_add_board_test(e2e_wine_line_rate e2e_wine_test "\\\\.\\COM16"
                           "WindowLineRateBoard.*" --pattern --count ${QUILLON_LINE_RATE_BYTES}
                           --wait-open)
    # Send binary of files in folders named in every script, to the echoing board.
    quillon_add_board_test(unicode_wine_send unicode_test COM7
                           "*SendBinarySendsAFileInAFolderOfTheName*" --echo)
    # The line that Port settings chooses, at the next Connect.
    quillon_add_board_test(portsettings_wine portsettings_test "\\\\.\\COM21" "*" --echo)
    set_tests_properties(e2e_wine_echo e2e_wine_counted e2e_wine_line_rate unicode_wine_send
                         portsettings_wine PROPERTIES ${QUILLON_DESKTOP_LOCK})
  endif()
endif()
# quillon-cli.exe through the same table of cases as the Linux program: the Linux cli_test
# (built by the ci preset beside the board) plays the boards on pseudo-terminals, maps each into
# the prefix as a COM port and runs the program through scripts/wine-run.sh.
if(QUILLON_BOARD)
  get_filename_component(QUILLON_CI_DIR ${QUILLON_BOARD} DIRECTORY)
  get_filename_component(QUILLON_CI_DIR ${QUILLON_CI_DIR} DIRECTORY)
  add_test(NAME cli_wine_test COMMAND ${QUILLON_CI_DIR}/tests/cli_test)
  set_tests_properties(cli_wine_test PROPERTIES TIMEOUT 1200
    ENVIRONMENT "QUILLON_CLI=$<TARGET_FILE:quillon-cli>;QUILLON_CLI_WINE_RUN=${PROJECT_SOURCE_DIR}/scripts/wine-run.sh;QUILLON_WINEPREFIX=${PROJECT_SOURCE_DIR}/build/wine-prefix")
endif()
if(NOT QUILLON_BOARD)
  message(WARNING "QUILLON_BOARD is not set: the serial suites under Wine are not run")
endif()

# Starts a program, waits for its main window and closes it: scripts/wine-install-test.sh runs
# it on the programs that the installer put in place.
add_executable(start_check start_check.cpp)
target_link_libraries(start_check PRIVATE ole32 uuid)

# The Windows build's window benchmarks, run under Wine (the toolchain's emulator): a timing
# program of our own in place of ui_bench, and the soak against the Linux virtual board. They
# show windows on the desktop that the test programs share, so their tests hold its lock.
if(NOT QUILLON_BUILD_UI)
  return()
endif()

add_library(quillon_bench_win32 STATIC win32/BenchPlatform.cpp)
target_include_directories(quillon_bench_win32 PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quillon_bench_win32 PUBLIC quillon_vcl PRIVATE psapi)

# One Receive of a full read in the window, at each size of the data view, and the memory per
# line kept. The program's resources (the manifest's common controls) make Memo1 the program's.
# It also times UI Automation's Text pattern on the data view's element, declared by the
# backend's own headers.
add_executable(ui_bench_win32 ui_bench_win32.cpp)
target_include_directories(ui_bench_win32 PRIVATE ${PROJECT_SOURCE_DIR}/platform/vcl/win32)
target_link_libraries(ui_bench_win32 PRIVATE quillon_ui quillon_ui_icon quillon_line_38400
                      quillon_bench_win32)

# Acquisition for SECONDS at line rate: bench/soak-wine.sh runs it through scripts/wine-board.sh.
add_executable(soak soak.cpp win32/SoakBoard.cpp ${PROJECT_SOURCE_DIR}/tools/BoardPattern.cpp)
target_include_directories(soak PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(soak PRIVATE quillon_ui quillon_ui_icon quillon_line_38400
                      quillon_bench_win32 quillon_vcl_testing)

if(QUILLON_BUILD_TESTS)
  # That it runs, checks the view it times and prints every figure, at small sizes; no time is
  # asserted. The full sizes carry the label bench, which the windows test preset leaves out
  # (ctest --preset windows-bench runs them).
  add_test(NAME ui_bench_win32_smoke
           COMMAND ui_bench_win32 --sizes 1000,3000 --question-sizes 2000 --rounds 3 --round-ms 100
                   --warmup-ms 100
                   --resident-ticks 8 --uia-lines 3000 --uia-calls 20)
  set_tests_properties(ui_bench_win32_smoke PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_desktop)
  add_test(NAME ui_bench_win32 COMMAND ui_bench_win32)
  set_tests_properties(ui_bench_win32 PROPERTIES TIMEOUT 3600 LABELS bench
                       RESOURCE_LOCK wine_desktop)
endif()

# A minute of the soak, with the label bench; bench/soak-wine.sh runs it for as long as wanted.
if(QUILLON_BUILD_TESTS AND QUILLON_BOARD)
  # Line rate: 38400 baud is 3840 bytes a second.
  set(soak_seconds 60)
  set(soak_rate 3840)
  math(EXPR soak_bytes "${soak_seconds} * ${soak_rate}")
  add_test(NAME soak_wine
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-board.sh ${QUILLON_BOARD} "\\\\.\\COM17"
                   --pattern --rate ${soak_rate} --count ${soak_bytes} --wait-open
                   -- $<TARGET_FILE:soak> ${soak_seconds})
  set_tests_properties(soak_wine PROPERTIES TIMEOUT 300 LABELS bench RESOURCE_LOCK wine_desktop)
endif()

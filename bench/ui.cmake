# The window's side of a Receive, and the soak run of acquisition against the virtual board.
if(NOT QUILLON_BUILD_UI)
  return()
endif()

add_executable(ui_bench ui_bench.cpp)
target_link_libraries(ui_bench PRIVATE quillon_ui quillon_vcl
                      quillon_line_38400 benchmark::benchmark)

# Not part of CI: run it with bench/soak.sh for as long as wanted.
if(TARGET quillon-board)
  add_executable(soak soak.cpp)
  target_link_libraries(soak PRIVATE quillon_ui quillon_board
                        quillon_line_38400)
  target_compile_definitions(soak PRIVATE "QUILLON_BOARD_PROGRAM=\"$<TARGET_FILE:quillon-board>\"")
  add_dependencies(soak quillon-board)
else()
  message(STATUS "soak: the virtual board (tools/) is not there, so no soak program")
endif()

# Start-up time of the program against a bare Qt window built the same way: bench/startup.sh.
find_package(X11)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
if(X11_FOUND)
  add_executable(bare_window bare_window.cpp)
  target_link_libraries(bare_window PRIVATE Qt6::Widgets)
  add_executable(startup startup.cpp)
  target_link_libraries(startup PRIVATE X11::X11)
else()
  message(STATUS "startup: no Xlib headers (libx11-dev), so no start-up benchmark")
endif()

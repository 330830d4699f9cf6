# The virtual board: its library, and the program itself driven through the Win32-shaped port.
quillon_add_test(board_test SOURCES board_test.cpp LIBS quillon_board quillon_win32
  PROPERTIES TIMEOUT 120)
target_compile_definitions(board_test PRIVATE QUILLON_BOARD_PATH="$<TARGET_FILE:quillon-board>")
add_dependencies(board_test quillon-board)

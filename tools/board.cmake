# The virtual board: plays the target board on a pseudo-terminal, for trying the program and for
# soak tests without hardware.
add_library(quillon_board STATIC BoardPattern.cpp BoardPacer.cpp BoardOptions.cpp Board.cpp)
target_include_directories(quillon_board PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quillon_board PUBLIC quillon_pty)

add_executable(quillon-board board_main.cpp)
target_link_libraries(quillon-board PRIVATE quillon_board)
install(TARGETS quillon-board)

// quillon-board: the virtual target board. See Board.h and BOARD.md.
#include "Board.h"

int main(int argc, char** argv) { return quillon::board::RunBoardProgram(argc, argv); }

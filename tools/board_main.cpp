// quillon-board: the virtual target board. See Board.h, and the README for how to use it.
#include "Board.h"

int main(int argc, char** argv) { return quillon::board::RunBoardProgram(argc, argv); }

// Program entry on Linux: the arguments are UTF-8 already.
#include <string>
#include <vector>

#include "Cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return quillon::cli::Run(arguments);
}

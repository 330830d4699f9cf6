// Program entry on Windows: the arguments come in UTF-16 (wmain) and go on in UTF-8, which the
// manifest makes the process code page, so the A calls take them as they are.
#include <windows.h>

#include <string>
#include <vector>

#include "Cli.h"

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(size - 1));
  return utf8;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The texts written to a console are UTF-8 too.
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  return quillon::cli::Run(arguments);
}

// quillon-cli as the suites run it: the Linux program itself, or the Windows program under Wine
// with each pseudo-terminal board mapped into the prefix as a COM port and each path as a
// Z: path. The suite's table of cases is the same for both.
//
// Environment: QUILLON_CLI names the program (default: the Linux one beside the suite);
// QUILLON_CLI_WINE_RUN names scripts/wine-run.sh and makes the program a Windows one run
// through it, in the prefix QUILLON_WINEPREFIX.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BoardProcess.h"

namespace quillon::test {

class CliTarget {
 public:
  static const CliTarget& Get() {
    static const CliTarget target;
    return target;
  }

  bool UnderWine() const { return !wineRun_.empty(); }

  // The child running the program with these arguments.
  std::unique_ptr<BoardProcess> Start(std::vector<std::string> arguments) const {
    if (!UnderWine()) return std::make_unique<BoardProcess>(program_, std::move(arguments));
    arguments.insert(arguments.begin(), program_);
    return std::make_unique<BoardProcess>(wineRun_, std::move(arguments));
  }

  // A Linux path as the program names it.
  std::string Path(const std::string& path) const {
    if (!UnderWine()) return path;
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
  }

  // The program's name for a device: under Wine a COM port (dosdevices/comN, from COM30 up)
  // linking to it, made for the life of the returned object.
  class PortName {
   public:
    PortName(const CliTarget& target, const std::string& device) {
      if (!target.UnderWine()) {
        name_ = device;
        return;
      }
      static int next = 30;
      const int number = next++;
      link_ = target.prefix_ + "/dosdevices/com" + std::to_string(number);
      std::error_code ec;
      std::filesystem::remove(link_, ec);
      std::filesystem::create_symlink(device, link_, ec);
      name_ = "\\\\.\\COM" + std::to_string(number);
    }
    ~PortName() {
      std::error_code ec;
      if (!link_.empty()) std::filesystem::remove(link_, ec);
    }
    PortName(const PortName&) = delete;
    PortName& operator=(const PortName&) = delete;
    const std::string& Name() const { return name_; }

   private:
    std::string name_;
    std::string link_;
  };

  // Output as the Linux program writes it: a Windows console program ends its lines with CR LF.
  std::string Lines(std::string text) const {
    if (!UnderWine()) return text;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += text[i];
    }
    return out;
  }

 private:
  CliTarget() {
    const char* program = std::getenv("QUILLON_CLI");
    program_ = program != nullptr ? program : QUILLON_CLI_PROGRAM;
    const char* wineRun = std::getenv("QUILLON_CLI_WINE_RUN");
    if (wineRun != nullptr) wineRun_ = wineRun;
    const char* prefix = std::getenv("QUILLON_WINEPREFIX");
    if (prefix != nullptr) prefix_ = prefix;
  }
  std::string program_;
  std::string wineRun_;
  std::string prefix_;
};

}  // namespace quillon::test

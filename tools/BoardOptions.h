// The command line of the virtual board.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon::board {

inline constexpr char kProgramName[] = "quillon-board";

// 38400 baud, 8N1: ten bits on the line per byte.
inline constexpr std::uint64_t kLineRate38400 = 3840;

enum class BoardMode { kEcho, kSendFile, kPattern };

struct BoardOptions {
  BoardMode mode = BoardMode::kEcho;
  std::string sendFile;                 // kSendFile: the file whose bytes are sent
  bool repeat = false;                  // kSendFile: send the file again and again
  std::optional<std::uint64_t> count;   // sending modes: stop sending after this many bytes
  std::uint64_t rate = kLineRate38400;  // sending modes: bytes per second
  bool log = false;                     // show every received byte as hex on the log
  bool waitOpen = false;                // sending modes: send nothing until the port is opened
  std::string reportFile;               // at the end write "sent=N received=M" here
};

enum class ParseOutcome { kRun, kHelp, kError };

struct ParsedArguments {
  ParseOutcome outcome = ParseOutcome::kError;
  BoardOptions options;
  std::string error;  // kError: what is wrong, one line
};

// Reads the command line after the program name. Accepts "--flag value" and "--flag=value".
ParsedArguments ParseArguments(std::span<const std::string_view> arguments);
// The --help text.
std::string Usage();

}  // namespace quillon::board

/*
 * Turns the command line into a BoardOptions, or into a request for help or a one-line error.
 * ParseArguments splits each argument into a name and a value, looks the name up in kFlags and
 * lets Apply store it in a Collected. Rules that involve several flags wait for Conflicts after
 * the last argument, so the order of flags does not matter to them. Parsing stops at the first
 * error or help flag.
 */
#include "BoardOptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>
#include <utility>

#include "BoardPacer.h"

namespace quillon::board {

namespace {

enum class Flag {
  kHelp,
  kEcho,
  kSendFile,
  kRepeat,
  kPattern,
  kCount,
  kRate,
  kLog,
  kWaitOpen,
  kReportFile
};

struct FlagRow {
  std::string_view name;
  Flag flag;
  // Decides how the argument is split: such a flag takes the text after '=' or the whole next
  // argument, and the others reject '='.
  bool takesValue;
};

// A new flag needs a row here, a case in Apply and a line in Usage; nothing ties the three
// together.
constexpr std::array kFlags = {
    FlagRow{"--help", Flag::kHelp, false},
    FlagRow{"-h", Flag::kHelp, false},
    FlagRow{"--echo", Flag::kEcho, false},
    FlagRow{"--send-file", Flag::kSendFile, true},
    FlagRow{"--repeat", Flag::kRepeat, false},
    FlagRow{"--pattern", Flag::kPattern, false},
    FlagRow{"--count", Flag::kCount, true},
    FlagRow{"--rate", Flag::kRate, true},
    FlagRow{"--log", Flag::kLog, false},
    FlagRow{"--wait-open", Flag::kWaitOpen, false},
    FlagRow{"--report-file", Flag::kReportFile, true},
};

// Matches the full name only, so abbreviations are unknown. The pointer refers to the constant
// table and stays valid.
const FlagRow* FindFlag(std::string_view name) {
  const auto row =
      std::find_if(kFlags.begin(), kFlags.end(), [&](const FlagRow& r) { return r.name == name; });
  return row == kFlags.end() ? nullptr : &*row;
}

// Accepts plain decimal digits that fill the whole text. "12x" fails because parsing stops before
// the end; "-1", "+5", an empty text and a value beyond 64 bits fail too.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// What the flags say, before the checks that look at them together.
struct Collected {
  BoardOptions options;
  // Counts mode flags, because options.mode remembers just the last one. Naming the same mode
  // twice also counts as two and is refused.
  int modes = 0;
  // Needed because options.rate has a default, so its value cannot show whether --rate was used.
  bool rateGiven = false;
};

// Applies one flag; returns an error text, empty when it is fine.
std::string Apply(const FlagRow& row, std::string_view value, Collected& c) {
  BoardOptions& o = c.options;
  switch (row.flag) {
    // ParseArguments returns on help before it gets here; the case keeps the switch complete.
    case Flag::kHelp:
      break;
    case Flag::kEcho:
      o.mode = BoardMode::kEcho;
      ++c.modes;
      break;
    case Flag::kSendFile:
      if (value.empty()) return "--send-file needs a path";
      o.mode = BoardMode::kSendFile;
      o.sendFile = value;
      ++c.modes;
      break;
    case Flag::kPattern:
      o.mode = BoardMode::kPattern;
      ++c.modes;
      break;
    case Flag::kRepeat:
      o.repeat = true;
      break;
    case Flag::kCount:
      // A repeated --count replaces the earlier one. Zero is accepted and means that nothing is
      // sent.
      o.count = ParseCount(value);
      if (!o.count) return "--count takes a number of bytes, not '" + std::string(value) + "'";
      break;
    case Flag::kRate: {
      const auto rate = ParseCount(value);
      // Refused here because Pacer would quietly clamp the rate: 0 would become 1 byte per second.
      if (!rate || *rate == 0 || *rate > Pacer::kMaxRate) {
        return "--rate takes 1 to " + std::to_string(Pacer::kMaxRate) + " bytes per second, not '" +
               std::string(value) + "'";
      }
      o.rate = *rate;
      c.rateGiven = true;
      break;
    }
    case Flag::kLog:
      o.log = true;
      break;
    case Flag::kWaitOpen:
      o.waitOpen = true;
      break;
    case Flag::kReportFile:
      if (value.empty()) return "--report-file needs a path";
      o.reportFile = value;
      break;
  }
  return {};
}

// The checks across flags.
std::string Conflicts(const Collected& c) {
  const BoardOptions& o = c.options;
  if (c.modes > 1) return "choose one of --echo, --send-file and --pattern";
  if (o.repeat && o.mode != BoardMode::kSendFile) return "--repeat goes with --send-file";
  // Echo is also the default mode, so "--count 5" with no mode flag ends up here and is refused.
  if (o.mode == BoardMode::kEcho) {
    if (o.count) return "--count goes with --send-file or --pattern";
    if (c.rateGiven) return "--rate goes with --send-file or --pattern";
    if (o.waitOpen) return "--wait-open goes with --send-file or --pattern";
  }
  return {};
}

}  // namespace

ParsedArguments ParseArguments(std::span<const std::string_view> arguments) {
  // The outcome starts as kError, so the early returns below need only fill in the error text.
  ParsedArguments result;
  Collected collected;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    const std::size_t equals = argument.find('=');
    // Without '=' the position is npos and substr yields the whole argument. Just the first '='
    // splits, so "--send-file=a=b" names the path "a=b".
    const FlagRow* row = FindFlag(argument.substr(0, equals));
    if (row == nullptr) {
      result.error = "unknown argument '" + std::string(argument) + "'";
      return result;
    }
    // Tested before the value rules, so help wins over whatever follows it, but an error in an
    // earlier argument is reported first.
    if (row->flag == Flag::kHelp) {
      result.outcome = ParseOutcome::kHelp;
      return result;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!row->takesValue) {
        result.error = std::string(row->name) + " takes no value";
        return result;
      }
      // May be empty, as in "--count="; Apply rejects that for each flag that takes a value.
      value = argument.substr(equals + 1);
    } else if (row->takesValue) {
      if (i + 1 == arguments.size()) {
        result.error = std::string(row->name) + " needs a value";
        return result;
      }
      // Takes the next argument whatever it looks like and moves past it: "--send-file --log"
      // sends a file named "--log" and does not turn logging on.
      value = arguments[++i];
    }
    result.error = Apply(*row, value, collected);
    if (!result.error.empty()) return result;
  }
  result.error = Conflicts(collected);
  if (!result.error.empty()) return result;
  // Set only after every check has passed; on help or an error the caller gets default options.
  result.outcome = ParseOutcome::kRun;
  result.options = std::move(collected.options);
  return result;
}

// The default rate is printed from its constant, so the two cannot drift apart. Rates are in
// bytes, at ten line bits each: 19200 baud is 1920.
std::string Usage() {
  std::ostringstream text;
  text << "Usage: " << kProgramName << " [MODE] [OPTIONS]\n"
       << "Plays a target board on a pseudo-terminal. Prints the device to open as the COM port\n"
       << "on the first line of stdout, then runs until Ctrl+C, SIGTERM or SIGHUP.\n"
       << "\n"
       << "Modes (one):\n"
       << "  --echo              send back every byte received (the default)\n"
       << "  --send-file PATH    send the bytes of PATH once\n"
       << "  --pattern           send the test pattern (16-byte records: a 64-bit big-endian\n"
       << "                      record number, then its complement) without end\n"
       << "Options of the sending modes:\n"
       << "  --repeat            with --send-file, send the file over and over\n"
       << "  --count N           stop sending after N bytes (the board stays on the line)\n"
       << "  --rate BYTES        bytes per second, default " << kLineRate38400
       << " (38400 baud 8N1); 1920 plays 19200 baud\n"
       << "  --wait-open         send nothing until a program opens the device\n"
       << "Other options:\n"
       << "  --log               show received bytes as hex on stderr\n"
       << "  --report-file PATH  at the end write \"sent=N received=M\" to PATH\n"
       << "  --help              show this text\n";
  return text.str();
}

}  // namespace quillon::board

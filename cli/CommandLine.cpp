/*
 * Parses the argument list into a Command, or into an error text for the user. The table in
 * Commands says which options a command knows and whether they take a value; ParseCommandLine
 * walks the arguments with it, hands options to Apply as they come and collects the rest for
 * TakeArguments. Helpers report a problem as a non-empty string, and the first one ends the parse.
 * Nothing is opened or sent here, so a bad command line has no side effects.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "HexDigits.h"

namespace quillon::cli {
namespace {

// What a command accepts: its options (true: takes a value) and its argument counts.
struct CommandForm {
  CommandKind kind;
  std::map<std::string, bool> options;
};

// Built on the first call and kept. The same option may differ between commands: --hex takes a
// value for send but is a plain flag for receive, so the lookup must go through the command's own
// form.
const std::map<std::string, CommandForm>& Commands() {
  static const std::map<std::string, CommandForm> commands = {
      {"ports", {CommandKind::kPorts, {}}},
      {"convert", {CommandKind::kConvert, {}}},
      {"send", {CommandKind::kSend, {{"--line", true}, {"--hex", true}}}},
      {"receive",
       {CommandKind::kReceive,
        {{"--line", true},
         {"--seconds", true},
         {"--idle", true},
         {"--count", true},
         {"--out", true},
         {"--hex", false},
         {"--expect", true},
         {"--reconnect", false}}}},
  };
  return commands;
}

Parsed Error(std::string text) { return Parsed{false, {}, std::move(text)}; }

// The whole text must be digits: "12x" stops at the x and is refused, as are an empty text, a
// sign, a leading blank, zero and a number too big for 64 bits.
std::optional<std::uint64_t> PositiveInteger(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value == 0) return std::nullopt;
  return value;
}

// Seconds with an optional fraction ("2", "0.5"), to milliseconds; more than zero.
std::optional<std::chrono::milliseconds> Seconds(const std::string& text) {
  std::size_t used = 0;
  double seconds = 0;
  // stod throws when the text starts with no number or the number is out of range; both become an
  // empty result.
  try {
    seconds = std::stod(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // The used count catches trailing text such as "2s", and isfinite catches "inf" and "nan", which
  // stod accepts. The upper bound keeps the milliseconds, at most 1e12, well inside the 64-bit
  // cast.
  if (used != text.size() || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e9) {
    return std::nullopt;
  }
  // Rounding up keeps a tiny positive time from becoming zero: 0.0001 s is 0.1 ms and gives 1 ms.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000)));
}

// Applies one option with its value to the command; an empty text when it is good.
std::string Apply(Command& command, const std::string& name, const std::string& value) {
  // A repeated option replaces the earlier value, so the last one given wins.
  CaptureLimits& limits = command.capture.limits;
  if (name == "--line") {
    command.lineMode = value;
  } else if (name == "--hex" && command.kind == CommandKind::kSend) {
    // TakeArguments reads this flag to decide how many arguments send needs.
    command.sendHex = true;
    if (!ParseHexBytes(value, command.hexBytes)) return "--hex takes pairs of hex digits: " + value;
    // SendCommand copies these bytes into TxBuffer without a check of its own, so the limit has to
    // hold here.
    if (command.hexBytes.size() > static_cast<std::size_t>(kTxBufferSize)) {
      return "--hex takes at most " + std::to_string(kTxBufferSize) + " bytes";
    }
  } else if (name == "--hex") {
    command.hexDump = true;
  } else if (name == "--seconds") {
    limits.duration = Seconds(value);
    if (!limits.duration) return "--seconds takes a number of seconds above 0: " + value;
  } else if (name == "--idle") {
    const auto ms = PositiveInteger(value);
    if (!ms) return "--idle takes milliseconds above 0: " + value;
    limits.idle = std::chrono::milliseconds(*ms);
  } else if (name == "--count") {
    limits.count = PositiveInteger(value);
    if (!limits.count) return "--count takes a number of bytes above 0: " + value;
  } else if (name == "--out") {
    if (value.empty()) return "--out takes a file name";
    command.capture.outPath = value;
  } else if (name == "--expect") {
    if (!ParseHexBytes(value, limits.expected)) {
      return "--expect takes pairs of hex digits: " + value;
    }
  } else if (name == "--reconnect") {
    command.capture.reconnect = true;
  }
  return {};
}

// The arguments a command takes, in order, into the command; an empty text when they fit.
std::string TakeArguments(Command& command, const std::string& name,
                          const std::vector<std::string>& arguments) {
  // Gives an empty text on a match, otherwise a message made from the command name and the shape,
  // such as "convert takes ASM BIN".
  auto count = [&](std::size_t wanted, const char* shape) -> std::string {
    if (arguments.size() == wanted) return {};
    return name + " takes " + shape;
  };
  switch (command.kind) {
    case CommandKind::kPorts:
      return count(0, "no arguments");
    case CommandKind::kConvert:
      if (std::string e = count(2, "ASM BIN"); !e.empty()) return e;
      command.asmPath = arguments[0];
      command.binPath = arguments[1];
      return {};
    case CommandKind::kSend:
      // With --hex the bytes come from the option, so PORT stands alone and a BIN is refused.
      if (command.sendHex) {
        if (std::string e = count(1, "PORT with --hex"); !e.empty()) return e;
        command.port = arguments[0];
        return {};
      }
      if (std::string e = count(2, "PORT BIN (or --hex DIGITS PORT)"); !e.empty()) return e;
      command.port = arguments[0];
      command.binPath = arguments[1];
      return {};
    case CommandKind::kReceive:
      if (std::string e = count(1, "PORT"); !e.empty()) return e;
      command.port = arguments[0];
      return {};
    // Commands has no entry of this kind, so ParseCommandLine does not bring it here.
    case CommandKind::kHelp:
      break;
  }
  return {};
}

}  // namespace

// Joins digits two by two, with high holding the first of a pair and -1 between pairs: "A5" gives
// 10, then 10 << 4 | 5 = 165. Blanks are skipped even inside a pair, so "A 5" is the same byte. On
// false, bytes may hold the pairs converted so far.
bool ParseHexBytes(const std::string& text, std::vector<BYTE>& bytes) {
  bytes.clear();
  int high = -1;
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    const int value = hex::ValueOf(c);
    if (value < 0) return false;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<BYTE>(high << 4 | value));
      high = -1;
    }
  }
  // A digit left without its partner fails, and so does a text with no digits at all.
  return high < 0 && !bytes.empty();
}

Parsed ParseCommandLine(const std::vector<std::string>& arguments, const std::string& ownLine) {
  // Help is looked for before anything else, so it wins over an unknown command or a bad option,
  // and even over an option's value, as in "--out -h". Only a "--" ahead of it turns this off.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return Parsed{true, {}, {}};
  }
  if (arguments.empty()) return Error("no command given");
  const std::string& name = arguments[0];
  const auto found = Commands().find(name);
  if (found == Commands().end()) return Error("unknown command: " + name);
  const CommandForm& form = found->second;

  Parsed parsed{true, {}, {}};
  Command& command = parsed.command;
  command.kind = form.kind;
  // The caller's line settings stand unless --line replaces them in the loop.
  command.lineMode = ownLine;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument and a lone "-" count as positional, and so does everything after "--".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Only the first equals sign splits, so "--line=baud=9600 parity=n" gives the option "--line"
    // and the value "baud=9600 parity=n". Without one, find returns npos and substr keeps the
    // whole argument.
    const std::size_t equals = argument.find('=');
    const std::string option = argument.substr(0, equals);
    const auto known = form.options.find(option);
    if (known == form.options.end()) return Error("unknown option for " + name + ": " + option);
    std::string value;
    if (known->second) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // Takes the next argument whatever it looks like, even with a leading dash, and steps past
        // it so that it isn't parsed again.
        value = arguments[++i];
      } else {
        return Error(option + " needs a value");
      }
    } else if (equals != std::string::npos) {
      return Error(option + " takes no value");
    }
    if (std::string error = Apply(command, option, value); !error.empty()) return Error(error);
  }
  // Has to follow the loop: options may come after the arguments, and the count for send depends
  // on whether --hex was seen.
  if (std::string error = TakeArguments(command, name, positional); !error.empty()) {
    return Error(error);
  }
  // Copied only now, because TakeArguments has just set the port and --line may have changed the
  // mode.
  command.capture.portName = command.port;
  command.capture.lineMode = command.lineMode;
  // Without a file the dump is what the capture shows.
  command.capture.dump = command.hexDump || command.capture.outPath.empty();
  return parsed;
}

// Written by hand, apart from the table in Commands and the checks in Apply, so a changed option
// must be changed here too. The default line mode shown is fixed text, while the parser uses the
// ownLine it is given.
std::string Usage() {
  return R"(Usage:
  quillon-cli ports
  quillon-cli convert ASM BIN
  quillon-cli send [--line MODE] PORT BIN
  quillon-cli send [--line MODE] --hex DIGITS PORT
  quillon-cli receive [--line MODE] [--seconds S] [--idle MS] [--count N]
                      [--out FILE] [--hex] [--expect HEX] [--reconnect] PORT
  quillon-cli --help

Commands:
  ports     list the serial ports present, one a line
  convert   convert a text of hex digits (ASM) to a binary file (BIN)
  send      connect PORT, then send the binary file BIN, or the bytes of --hex
  receive   connect PORT, then read continuously until a limit, or Ctrl+C

Options (before or after the arguments):
  --line MODE     the line as a mode string, e.g. "baud=115200 parity=e data=8 stop=1"
                  with octs=on rts=hs or xon=on for flow control;
                  default "baud=38400 parity=n data=8 stop=1"
  --hex DIGITS    send: the bytes to send as hex digits, blanks allowed ("A5 01 FF")
  --seconds S     receive: end after S seconds
  --idle MS       receive: end when no byte came for MS milliseconds
  --count N       receive: end when N bytes came
  --out FILE      receive: write the bytes to FILE as they come
  --hex           receive: print the hex dump (the default without --out)
  --expect HEX    receive: end with success as soon as these bytes came
  --reconnect     receive: wait for a port that vanished to come back and go on

Exit status: 0 success, 1 an operation failed (its reason on stderr), 2 a usage error.
)";
}

}  // namespace quillon::cli

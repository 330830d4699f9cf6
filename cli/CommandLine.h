// quillon-cli's command line: the commands, their options and arguments, and the usage text.
#pragma once

#include <string>
#include <vector>

#include "Capture.h"

namespace quillon::cli {

inline constexpr char kProgramName[] = "quillon-cli";

enum class CommandKind { kHelp, kPorts, kConvert, kSend, kReceive };

struct Command {
  CommandKind kind = CommandKind::kHelp;
  std::string lineMode;        // --line, or the program's own line
  std::string port;            // send, receive
  std::string asmPath;         // convert
  std::string binPath;         // convert, send PORT BIN
  bool sendHex = false;        // send --hex DIGITS
  std::vector<BYTE> hexBytes;  // the bytes of --hex
  bool hexDump = false;        // receive --hex
  CaptureRequest capture;      // receive: limits, file, reconnect
};

struct Parsed {
  bool ok = false;
  Command command;
  std::string error;  // !ok: what is wrong, one line
};

// Reads the arguments after the program name. Options may stand before or after the
// arguments, as "--name value" or "--name=value"; "--" ends the options.
Parsed ParseCommandLine(const std::vector<std::string>& arguments, const std::string& ownLine);

// Hex digits to bytes, blanks (spaces and tabs) allowed between and inside pairs. False for any
// other character, for an odd number of digits and for no digit at all.
bool ParseHexBytes(const std::string& text, std::vector<BYTE>& bytes);

// The --help text.
std::string Usage();

}  // namespace quillon::cli

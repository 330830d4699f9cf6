/*
 * Runs one parsed command against the shared LinkState and turns its outcome into an exit code.
 * Run parses first, so a usage error ends the program before a port or file is touched. The
 * conversion, send and receive commands pass a ConsoleChannels to the operation, and the first two
 * read failure back from it afterwards.
 */
#include "Cli.h"

#include <cstdio>
#include <cstring>

#include "CommandLine.h"
#include "Console.h"
#include "Diagnostics.h"
#include "HexConvert.h"
#include "LineSettings.h"
#include "LinkState.h"
#include "Serial.h"
#include "SerialPorts.h"

namespace quillon::cli {
namespace {

constexpr char kSendOperation[] = "Send";
constexpr char kNotAllSentFailure[] = "Not every byte was transmitted";

int UsageError(const std::string& error) {
  std::fprintf(stderr, "%s: %s\n\n%s", kProgramName, error.c_str(), Usage().c_str());
  return kExitUsage;
}

int Ports() {
  for (const std::string& port : ListSerialPorts()) std::printf("%s\n", port.c_str());
  return kExitSuccess;
}

int Convert(const Command& command) {
  ConsoleChannels report;
  ConvertToBin(LinkState, command.asmPath, command.binPath, report);
  return report.ErrorShown() ? kExitFailure : kExitSuccess;
}

// Connect, then Send binary of the file or Send of the typed bytes (put where a conversion
// puts its bytes). The status text tells the count; a count short of the bytes fails.
int SendCommand(const Command& command) {
  ConsoleChannels report;
  ConsoleWindow window;
  Connect(LinkState, LinkDcb, command.port, command.lineMode, report, window);
  // Connect's outcome is read from the window here, not from a return value.
  if (!window.Connected()) return kExitFailure;
  bool allSent = false;
  std::size_t toSend = 0;
  if (command.sendHex) {
    toSend = command.hexBytes.size();
    // Nothing checks the size here: the copy relies on Apply having refused more than
    // kTxBufferSize bytes.
    std::memcpy(LinkState.TxBuffer, command.hexBytes.data(), toSend);
    LinkState.TxLength = static_cast<std::int32_t>(toSend);
    allSent = Send(LinkState, report);
  } else {
    allSent = SendBinary(LinkState, command.binPath, report);
    // A false from SendBinary can mean an error already shown or a short send. Leaving here on the
    // first keeps the time-out reason below for the second.
    if (report.ErrorShown()) return kExitFailure;
    toSend = static_cast<std::size_t>(LinkState.TxLength);
  }
  if (allSent) return kExitSuccess;
  ReportFailureReason(kSendOperation, kNotAllSentFailure, command.port,
                      "the line took fewer than the " + std::to_string(toSend) +
                          " bytes to send within its write time-out");
  return kExitFailure;
}

int Receive(const Command& command) {
  // Comes before Capture, so the handlers are in place when the capture begins.
  InstallStopHandlers();
  ConsoleChannels report;
  ConsoleWindow window;
  ConsoleWatcher watcher(StderrIsTerminal());
  const CaptureResult result =
      Capture(LinkState, LinkDcb, command.capture, report, window, watcher);
  // Reaching a limit, finding the expected bytes or being stopped counts as success; any other end
  // fails.
  switch (result.end) {
    case CaptureEnd::kDuration:
    case CaptureEnd::kIdle:
    case CaptureEnd::kCount:
    case CaptureEnd::kExpected:
    case CaptureEnd::kStopped:
      return kExitSuccess;
    default:
      return kExitFailure;
  }
}

}  // namespace

int Run(const std::vector<std::string>& arguments) {
  const Parsed parsed = ParseCommandLine(arguments, LineSettings);
  if (!parsed.ok) return UsageError(parsed.error);
  const Command& command = parsed.command;
  switch (command.kind) {
    case CommandKind::kHelp:
      std::fputs(Usage().c_str(), stdout);
      return kExitSuccess;
    case CommandKind::kPorts:
      return Ports();
    case CommandKind::kConvert:
      return Convert(command);
    case CommandKind::kSend:
      return SendCommand(command);
    case CommandKind::kReceive:
      return Receive(command);
  }
  // Every case above returns, so only a kind outside them gets here.
  return kExitUsage;
}

}  // namespace quillon::cli

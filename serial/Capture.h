// Capture: the port read continuously, every byte that arrives written through to a file and
// shown as the hex dump, until a limit is reached. Receive's companion for long acquisitions.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Channels.h"
#include "LinkState.h"
#include "LinkWindow.h"
#include "Win32Comm.h"

namespace quillon {

// How long one read of a capture waits for a first byte; it returns at once with what is
// queued. The limits below are looked at between reads, so they are met within this time.
constexpr DWORD kCaptureWaitMs = 50;
// The most one read of a capture takes: what a terminal hands over in several pieces while
// bytes stream (a Linux terminal gives at most 4095 at a time) goes to the file in one write.
constexpr DWORD kCaptureBufferSize = 65536;
// While bytes stream, what was written is flushed to the disk at least this often; once the
// line goes quiet, at once. Each read is written to the file before the next in any case.
constexpr DWORD kCaptureSyncMs = 100;
// How often a capture that lost its port looks for it again.
constexpr DWORD kReconnectPollMs = 250;

inline constexpr char kCaptureOperation[] = "Capture";
inline constexpr char kWriteFailedText[] = "WriteFile failed";
inline constexpr char kExpectedMissingText[] = "Expected bytes did not come";
inline constexpr char kPortGoneText[] = "Port gone, waiting for it to come back: ";
inline constexpr char kPortBackText[] = "Port back, capture goes on: ";
inline constexpr char kStoppedText[] = "Capture stopped: ";

// What ends a capture besides a failure; an absent limit does not apply.
struct CaptureLimits {
  std::optional<std::chrono::milliseconds> duration;  // from the first Connect
  std::optional<std::chrono::milliseconds> idle;      // since the last byte (or the connection)
  std::optional<std::uint64_t> count;                 // bytes received
  std::vector<BYTE> expected;                         // ends as soon as the stream contains it
};

struct CaptureRequest {
  std::string portName;
  std::string lineMode;  // as BuildCommDCBA takes it
  std::string outPath;   // empty: no file
  bool dump = false;     // the hex dump in whole lines of 32 bytes to the data view
  bool reconnect = false;
  CaptureLimits limits;
};

enum class CaptureEnd {
  kDuration,
  kIdle,
  kCount,
  kExpected,
  kStopped,          // the caller asked (Ctrl+C)
  kExpectedMissing,  // a limit or a stop came first; error box kExpectedMissingText
  kConnectFailed,    // Connect showed its error box
  kFileCreateFailed,
  kReadFailed,
  kWriteFailed,
};

struct CaptureResult {
  CaptureEnd end = CaptureEnd::kConnectFailed;
  std::uint64_t bytes = 0;          // received and, with a file, written to it
  std::size_t expectedMatched = 0;  // the longest beginning of the expected bytes that came
};

// What a capture asks of its caller beside the reporting channels and the window.
class ICaptureWatcher {
 public:
  virtual ~ICaptureWatcher() = default;
  // Looked at between reads; true ends the capture as kStopped. May be set from a signal.
  virtual bool StopRequested() = 0;
  // After each read that brought bytes: the total so far and the time since the start.
  virtual void Progress(std::uint64_t bytes, std::chrono::milliseconds elapsed) = 0;
  // A line for the user beside the outcome: the port went or came back, a stop.
  virtual void Notice(const std::string& text) = 0;
};

// Connects portName with lineMode (Connect's steps and texts), creates outPath, then reads the
// port with no pause between reads, each read written to the file before the next read (a
// crash or kill loses nothing read), and flushed to the disk within kCaptureSyncMs (a power
// cut loses at most that much of a stream, nothing of a line gone quiet). Ends at the first limit
// reached, a stop request, or a failure: a read that fails (the port vanished) ends it with
// "ReadFile failed" and the reason, unless request.reconnect, which waits for a port of the same
// name and connects it again with the same line; a write that fails (a full disk) ends it with
// "WriteFile failed". What was written before stays in the file. A successful end sets the status
// line to the count " bytes read"
// ("Zero bytes read" for none); a failure shows its error box with its reason on stderr.
CaptureResult Capture(TLinkState& link, DCB& dcb, const CaptureRequest& request,
                      IReportChannels& report, ILinkWindow& window, ICaptureWatcher& watcher);

// Whether a device of this name is present now, without opening it.
bool PortPresent(const std::string& portName);

}  // namespace quillon

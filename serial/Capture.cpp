#include "Capture.h"

#include <algorithm>
#include <thread>

#include "Diagnostics.h"
#include "HexConvert.h"
#include "HexDigits.h"
#include "HexDump.h"
#include "Serial.h"

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;

// Each read returns at once with what is queued, or with the first bytes to come within
// kCaptureWaitMs: every byte that leaves the terminal reaches the file before the next read,
// and no read gathers bytes for longer than that.
constexpr COMMTIMEOUTS kCaptureTimeouts = {
    /*ReadIntervalTimeout=*/MAXDWORD,
    /*ReadTotalTimeoutMultiplier=*/MAXDWORD,
    /*ReadTotalTimeoutConstant=*/kCaptureWaitMs,
    /*WriteTotalTimeoutMultiplier=*/0,
    /*WriteTotalTimeoutConstant=*/kWriteTimeoutMs,
};

// Bytes a full dump line shows.
constexpr int kBytesPerDumpLine = kDigitsPerLine / 2;

// Passes the window's calls on and remembers whether Connect got to its last step.
class ConnectWatch : public ILinkWindow {
 public:
  explicit ConnectWatch(ILinkWindow& window) : window_(window) {}
  void EnableTransferButtons() override {
    connected = true;
    window_.EnableTransferButtons();
  }
  void SetAcquisitionTimer(bool enabled) override { window_.SetAcquisitionTimer(enabled); }
  bool EraseDataChecked() const override { return window_.EraseDataChecked(); }
  bool connected = false;

 private:
  ILinkWindow& window_;
};

// The channels of a reconnection attempt: a failed step has written its reason on stderr
// already, and the capture waits on instead of ending, so the box is not shown.
class QuietChannels : public IReportChannels {
 public:
  explicit QuietChannels(IReportChannels& report) : report_(report) {}
  void SetStatusLine(const std::string& text) override { report_.SetStatusLine(text); }
  void ShowErrorBox(const std::string&) override {}
  void ClearDataView() override { report_.ClearDataView(); }
  void AppendDataLine(const std::string& line) override { report_.AppendDataLine(line); }

 private:
  IReportChannels& report_;
};

// Finds the expected bytes in a stream that comes in pieces (Knuth-Morris-Pratt), in constant
// memory, and remembers the longest beginning of them that came.
class ExpectedBytes {
 public:
  explicit ExpectedBytes(const std::vector<BYTE>& expected)
      : expected_(expected), fallback_(expected.size(), 0) {
    for (std::size_t i = 1, k = 0; i < expected_.size(); ++i) {
      while (k > 0 && expected_[i] != expected_[k]) k = fallback_[k - 1];
      if (expected_[i] == expected_[k]) ++k;
      fallback_[i] = k;
    }
  }
  bool Wanted() const { return !expected_.empty(); }
  bool Found() const { return Wanted() && longest_ == expected_.size(); }
  std::size_t Longest() const { return longest_; }
  std::size_t Size() const { return expected_.size(); }

  // True once the stream so far contains the expected bytes.
  bool Feed(const BYTE* bytes, DWORD count) {
    if (!Wanted()) return false;
    for (DWORD i = 0; i < count && !Found(); ++i) {
      while (matched_ > 0 && bytes[i] != expected_[matched_]) matched_ = fallback_[matched_ - 1];
      if (bytes[i] == expected_[matched_]) ++matched_;
      longest_ = std::max(longest_, matched_);
    }
    return Found();
  }

 private:
  const std::vector<BYTE>& expected_;
  std::vector<std::size_t> fallback_;
  std::size_t matched_ = 0;
  std::size_t longest_ = 0;
};

// The hex dump of the whole stream in the window's layout: a line goes to the data view when
// its 32 bytes are in, so lines do not break where reads happened to end.
class StreamDump {
 public:
  explicit StreamDump(IReportChannels& report) : report_(report) {}
  void Add(const BYTE* bytes, DWORD count) {
    while (count > 0) {
      const DWORD room = static_cast<DWORD>(kBytesPerDumpLine - pending_.size());
      const DWORD take = std::min(count, room);
      pending_.insert(pending_.end(), bytes, bytes + take);
      bytes += take;
      count -= take;
      if (pending_.size() == kBytesPerDumpLine) Emit();
    }
  }
  // The last line, when bytes wait for one.
  void Finish() {
    if (!pending_.empty()) Emit();
  }

 private:
  void Emit() {
    // A full line renders as itself and an empty one after it, which is not shown.
    const std::vector<std::string> lines =
        RenderHexDump(pending_.data(), static_cast<int>(pending_.size()));
    report_.AppendDataLine(lines.front());
    pending_.clear();
  }
  IReportChannels& report_;
  std::vector<BYTE> pending_;
};

std::string Hex(const std::vector<BYTE>& bytes, std::size_t count) {
  using hex::kDigits;
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

// A failure of the capture: its reason on stderr, then its error box.
void Fail(const char* failure, const std::string& target, const std::string& reason,
          IReportChannels& report) {
  ReportFailureReason(kReceiveOperation, failure, target, reason);
  report.ShowErrorBox(failure);
}

bool UseCaptureTimeouts(TLinkState& link, const std::string& portName, IReportChannels& report) {
  COMMTIMEOUTS timeouts = kCaptureTimeouts;
  if (SetCommTimeouts(link.PortHandle, &timeouts)) return true;
  Fail(kSetCommTimeoutsFailedText, portName, LastErrorReason(GetLastError()), report);
  return false;
}

class Capturing {
 public:
  Capturing(TLinkState& link, DCB& dcb, const CaptureRequest& request, IReportChannels& report,
            ILinkWindow& window, ICaptureWatcher& watcher)
      : link_(link),
        dcb_(dcb),
        request_(request),
        report_(report),
        window_(window),
        watcher_(watcher),
        expected_(request.limits.expected),
        dump_(report) {}

  CaptureResult Run() {
    ConnectWatch watch(window_);
    Connect(link_, dcb_, request_.portName, request_.lineMode, report_, watch);
    if (!watch.connected) return Ended(CaptureEnd::kConnectFailed);
    if (!UseCaptureTimeouts(link_, request_.portName, report_)) {
      return Ended(CaptureEnd::kConnectFailed);
    }
    if (!request_.outPath.empty()) {
      // Others may read the file while it grows (tail -f); none may write it.
      out_ = CreateFileA(request_.outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (out_ == INVALID_HANDLE_VALUE) {
        Fail(kFileCreateErrorText, request_.outPath, LastErrorReason(GetLastError()), report_);
        return Ended(CaptureEnd::kFileCreateFailed);
      }
    }
    start_ = Clock::now();
    lastByte_ = start_;
    lastSync_ = start_;
    CaptureEnd end = ReadUntilAnEnd();
    dump_.Finish();
    if (end != CaptureEnd::kWriteFailed && unsynced_ && !Sync()) end = CaptureEnd::kWriteFailed;
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);  // flushed above; nothing left to tell
    return Report(end);
  }

 private:
  CaptureEnd ReadUntilAnEnd() {
    for (;;) {
      if (const std::optional<CaptureEnd> limit = LimitReached()) return *limit;
      DWORD got = 0;
      if (!ReadFile(link_.PortHandle, buffer_.data(), ReadSize(), &got, nullptr)) {
        const std::string reason = LastErrorReason(GetLastError());
        if (!request_.reconnect) {
          Fail(kReadFailedText, request_.portName, reason, report_);
          return CaptureEnd::kReadFailed;
        }
        if (const std::optional<CaptureEnd> end = AwaitPort(reason)) return *end;
        continue;
      }
      if (got == 0) {
        // The line is quiet: what waits in the system's cache goes to the disk now.
        if (unsynced_ && !Sync()) return CaptureEnd::kWriteFailed;
        continue;
      }
      if (!WriteThrough(got)) return CaptureEnd::kWriteFailed;
      lastByte_ = Clock::now();
      if (request_.dump) dump_.Add(buffer_.data(), got);
      watcher_.Progress(bytes_, Elapsed());
      if (expected_.Feed(buffer_.data(), got)) return CaptureEnd::kExpected;
    }
  }

  // Never more than --count asks for, so the bytes past it stay on the line.
  DWORD ReadSize() const {
    if (!request_.limits.count) return kCaptureBufferSize;
    return static_cast<DWORD>(
        std::min<std::uint64_t>(kCaptureBufferSize, *request_.limits.count - bytes_));
  }

  std::optional<CaptureEnd> LimitReached() const {
    const CaptureLimits& limits = request_.limits;
    if (watcher_.StopRequested()) return CaptureEnd::kStopped;
    if (limits.count && bytes_ >= *limits.count) return CaptureEnd::kCount;
    const Clock::time_point now = Clock::now();
    if (limits.duration && now - start_ >= *limits.duration) return CaptureEnd::kDuration;
    if (limits.idle && now - lastByte_ >= *limits.idle) return CaptureEnd::kIdle;
    return std::nullopt;
  }

  bool WriteThrough(DWORD count) {
    if (out_ == INVALID_HANDLE_VALUE) {
      bytes_ += count;
      return true;
    }
    DWORD written = 0;
    const bool wrote = WriteFile(out_, buffer_.data(), count, &written, nullptr) != 0;
    bytes_ += written;
    if (!wrote || written != count) {
      // A short write without an error leaves none to tell; the disk is full either way.
      const DWORD error = wrote ? ERROR_DISK_FULL : GetLastError();
      Fail(kWriteFailedText, request_.outPath, LastErrorReason(error), report_);
      return false;
    }
    unsynced_ = true;
    if (Clock::now() - lastSync_ < std::chrono::milliseconds(kCaptureSyncMs)) return true;
    return Sync();
  }

  // Flushing each read to the disk would cost a disk round trip per read (about 6 ms here, for
  // 4 KiB), slower than a fast port delivers; a flush per interval bounds what a power cut can
  // take instead. A flush that fails (space the disk found it lacked) fails the capture.
  bool Sync() {
    unsynced_ = false;
    lastSync_ = Clock::now();
    if (out_ == INVALID_HANDLE_VALUE || FlushFileBuffers(out_)) return true;
    Fail(kWriteFailedText, request_.outPath, LastErrorReason(GetLastError()), report_);
    return false;
  }

  // The port vanished: release it, wait for a device of the same name and connect it again
  // with the same line. Returns the end when a limit or a stop comes first.
  std::optional<CaptureEnd> AwaitPort(const std::string& reason) {
    watcher_.Notice(kPortGoneText + request_.portName + " (" + reason + ")");
    CloseHandle(link_.PortHandle);  // a dead handle; its close result does not matter
    link_.PortHandle = INVALID_HANDLE_VALUE;
    QuietChannels quiet(report_);
    for (;;) {
      if (watcher_.StopRequested()) return CaptureEnd::kStopped;
      const CaptureLimits& limits = request_.limits;
      if (limits.duration && Clock::now() - start_ >= *limits.duration) {
        return CaptureEnd::kDuration;
      }
      if (PortPresent(request_.portName)) {
        ConnectWatch watch(window_);
        Connect(link_, dcb_, request_.portName, request_.lineMode, quiet, watch);
        COMMTIMEOUTS timeouts = kCaptureTimeouts;
        if (watch.connected && SetCommTimeouts(link_.PortHandle, &timeouts)) {
          watcher_.Notice(kPortBackText + request_.portName);
          lastByte_ = Clock::now();  // the time away is not idle time
          return std::nullopt;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kReconnectPollMs));
    }
  }

  std::chrono::milliseconds Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
  }

  CaptureResult Report(CaptureEnd end) {
    const bool failed = end == CaptureEnd::kReadFailed || end == CaptureEnd::kWriteFailed;
    if (end == CaptureEnd::kStopped) {
      watcher_.Notice(kStoppedText + std::to_string(bytes_) + kBytesReadSuffix);
    }
    if (failed) {
      if (out_ != INVALID_HANDLE_VALUE) {
        watcher_.Notice(std::to_string(bytes_) + " bytes kept in " + request_.outPath);
      }
      return Ended(end);
    }
    if (expected_.Wanted() && !expected_.Found()) {
      const std::string reason =
          std::to_string(expected_.Longest()) + " of " + std::to_string(expected_.Size()) +
          " bytes came" +
          (expected_.Longest() > 0 ? " (" + Hex(request_.limits.expected, expected_.Longest()) + ")"
                                   : "");
      Fail(kExpectedMissingText, request_.portName, reason, report_);
      return Ended(CaptureEnd::kExpectedMissing);
    }
    report_.SetStatusLine(bytes_ == 0 ? std::string(kZeroBytesReadText)
                                      : std::to_string(bytes_) + kBytesReadSuffix);
    return Ended(end);
  }

  CaptureResult Ended(CaptureEnd end) const {
    return CaptureResult{end, bytes_, expected_.Longest()};
  }

  TLinkState& link_;
  DCB& dcb_;
  const CaptureRequest& request_;
  IReportChannels& report_;
  ILinkWindow& window_;
  ICaptureWatcher& watcher_;
  ExpectedBytes expected_;
  StreamDump dump_;
  // The window's RxBuffer holds one Receive; a capture reads more at a time (kCaptureBufferSize).
  std::vector<BYTE> buffer_ = std::vector<BYTE>(kCaptureBufferSize);
  HANDLE out_ = INVALID_HANDLE_VALUE;
  std::uint64_t bytes_ = 0;
  Clock::time_point start_;
  Clock::time_point lastByte_;
  Clock::time_point lastSync_;
  bool unsynced_ = false;
};

}  // namespace

CaptureResult Capture(TLinkState& link, DCB& dcb, const CaptureRequest& request,
                      IReportChannels& report, ILinkWindow& window, ICaptureWatcher& watcher) {
  return Capturing(link, dcb, request, report, window, watcher).Run();
}

}  // namespace quillon

// The window's side of the operations, played on a console: the status line on stdout, an
// error box's text on stderr (after the reason line the operation wrote there), the data
// view's lines on stdout, and a capture's notices and progress on stderr.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "Capture.h"
#include "Channels.h"
#include "LinkWindow.h"

namespace quillon::cli {

class ConsoleChannels : public IReportChannels {
 public:
  void SetStatusLine(const std::string& text) override;
  void ShowErrorBox(const std::string& message) override;
  void ClearDataView() override {}  // lines already printed stay
  void AppendDataLine(const std::string& line) override;

  bool ErrorShown() const { return errorShown_; }

 private:
  bool errorShown_ = false;
};

// The transfer buttons exist only as the fact that Connect got to its end; there is no timer
// and no "Erase data" box.
class ConsoleWindow : public ILinkWindow {
 public:
  void EnableTransferButtons() override { connected_ = true; }
  void SetAcquisitionTimer(bool) override {}
  bool EraseDataChecked() const override { return false; }

  bool Connected() const { return connected_; }

 private:
  bool connected_ = false;
};

// Ctrl+C and SIGTERM (Ctrl+Break and closing the console on Windows) ask the capture to stop;
// progress is shown on stderr only while stderr is a terminal.
class ConsoleWatcher : public ICaptureWatcher {
 public:
  explicit ConsoleWatcher(bool showProgress) : showProgress_(showProgress) {}
  ~ConsoleWatcher() override;
  bool StopRequested() override;
  void Progress(std::uint64_t bytes, std::chrono::milliseconds elapsed) override;
  void Notice(const std::string& text) override;

 private:
  void EndProgressLine();
  bool showProgress_;
  bool progressShown_ = false;
  std::chrono::milliseconds lastShown_{-1000};
};

// Platform parts (cli/linux, cli/windows).
void InstallStopHandlers();
bool StopSignalled();
bool StderrIsTerminal();

}  // namespace quillon::cli

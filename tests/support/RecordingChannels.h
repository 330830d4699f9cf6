// A stand-in for the main window that records every report and plays the window's controls.
#pragma once

#include <string>
#include <vector>

#include "Channels.h"
#include "LinkWindow.h"

namespace quillon::test {

class RecordingWindow : public IReportChannels, public ILinkWindow {
 public:
  void SetStatusLine(const std::string& text) override {
    status = text;
    ++statusWrites;
  }
  void ShowErrorBox(const std::string& message) override { errors.push_back(message); }
  void ClearDataView() override { dataView.clear(); }
  void AppendDataLine(const std::string& line) override { dataView.push_back(line); }

  void EnableTransferButtons() override { ++transferEnables; }
  void SetAcquisitionTimer(bool enabled) override { timerEnabled = enabled; }
  bool EraseDataChecked() const override { return eraseData; }

  std::string status;
  int statusWrites = 0;
  std::vector<std::string> errors;
  std::vector<std::string> dataView{""};  // the view starts with one empty line
  int transferEnables = 0;
  bool timerEnabled = false;
  bool eraseData = false;
};

}  // namespace quillon::test

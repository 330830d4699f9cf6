// A stand-in for the main window's reporting channels that records every report.
#pragma once

#include <string>
#include <vector>

#include "Channels.h"

namespace quillon::test {

class RecordingChannels : public IReportChannels {
 public:
  void SetStatusLine(const std::string& text) override {
    status = text;
    ++statusWrites;
  }
  void ShowErrorBox(const std::string& message) override { errors.push_back(message); }
  void ClearDataView() override { dataView.clear(); }
  void AppendDataLine(const std::string& line) override { dataView.push_back(line); }

  std::string status;
  int statusWrites = 0;
  std::vector<std::string> errors;
  std::vector<std::string> dataView{""};  // the view starts with one empty line
};

}  // namespace quillon::test

// The three channels through which every operation reports to the user.
#pragma once

#include <string>

namespace quillon {

// Implemented by the main window; tests use a recording stand-in.
class IReportChannels {
 public:
  virtual ~IReportChannels() = default;
  // Replaces the whole text of the status line.
  virtual void SetStatusLine(const std::string& text) = 0;
  // Shows a modal error box (caption "Error", OK only) and returns when the user closes it.
  virtual void ShowErrorBox(const std::string& message) = 0;
  // Data view: removes every line.
  virtual void ClearDataView() = 0;
  // Data view: appends one line at the end.
  virtual void AppendDataLine(const std::string& line) = 0;
};

}  // namespace quillon

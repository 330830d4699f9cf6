// A stand-in for the main window: records every report and plays the window's controls.
#pragma once

#include "LinkWindow.h"
#include "support/RecordingChannels.h"

namespace quillon::test {

class RecordingWindow : public RecordingChannels, public ILinkWindow {
 public:
  void EnableTransferButtons() override { ++transferEnables; }
  void SetAcquisitionTimer(bool enabled) override { timerEnabled = enabled; }
  bool EraseDataChecked() const override { return eraseData; }

  int transferEnables = 0;
  bool timerEnabled = false;
  bool eraseData = false;
};

}  // namespace quillon::test

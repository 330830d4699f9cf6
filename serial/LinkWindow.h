// What the main window offers the serial operations besides the reporting channels.
#pragma once

namespace quillon {

class ILinkWindow {
 public:
  virtual ~ILinkWindow() = default;
  // Enables Send, Receive, Start Acq, Stop Acq and Send binary, in that order.
  virtual void EnableTransferButtons() = 0;
  // Sets the enabled state of the acquisition timer; setting the value it has changes nothing.
  virtual void SetAcquisitionTimer(bool enabled) = 0;
  // The "Erase data" box at the moment of the call.
  virtual bool EraseDataChecked() const = 0;
};

}  // namespace quillon

#include "LineSettings.h"
#include "Serial.h"

namespace quillon {
namespace {

constexpr COMMTIMEOUTS kPortTimeouts = {
    /*ReadIntervalTimeout=*/0,
    /*ReadTotalTimeoutMultiplier=*/0,
    /*ReadTotalTimeoutConstant=*/kReadTimeoutMs,
    /*WriteTotalTimeoutMultiplier=*/0,
    /*WriteTotalTimeoutConstant=*/kWriteTimeoutMs,
};

bool HoldsOpenPort(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

void Connect(TLinkState& link, DCB& dcb, const std::string& portName, IReportChannels& report,
             ILinkWindow& window) {
  // The port is opened without sharing, so a handle still held from the previous Connect would
  // lock this program out of its own port. Release it first; its close result does not matter.
  if (HoldsOpenPort(link.PortHandle)) CloseHandle(link.PortHandle);

  link.PortHandle = CreateFileA(portName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (link.PortHandle == INVALID_HANDLE_VALUE) {
    report.ShowErrorBox(kOpenFailedText);
    return;
  }
  if (!SetupComm(link.PortHandle, kInQueueSize, kOutQueueSize)) {
    report.ShowErrorBox(kSetupCommFailedText);
    return;
  }
  if (!GetCommState(link.PortHandle, &dcb)) {
    report.ShowErrorBox(kGetCommStateFailedText);
    return;
  }
  if (!BuildCommDCBA(LineSettings, &dcb)) {
    report.ShowErrorBox(kBuildCommDcbFailedText);
    return;
  }
  if (!SetCommState(link.PortHandle, &dcb)) {
    report.ShowErrorBox(kSetCommStateFailedText);
    return;
  }
  COMMTIMEOUTS timeouts = kPortTimeouts;
  if (!SetCommTimeouts(link.PortHandle, &timeouts)) {
    report.ShowErrorBox(kSetCommTimeoutsFailedText);
    return;
  }
  window.EnableTransferButtons();
}

}  // namespace quillon

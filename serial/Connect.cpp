#include "Diagnostics.h"
#include "LineSettings.h"
#include "PortLine.h"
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

std::string& OpenedPortName() {
  static std::string name;
  return name;
}

// A failed step: its reason on stderr, taken from the last error before anything can change it,
// then its error box.
void FailStep(const char* step, const std::string& portName, IReportChannels& report) {
  ReportFailureReason(kConnectOperation, step, portName, LastErrorReason(GetLastError()));
  report.ShowErrorBox(step);
}

// The steps that take the line: the reason names the line asked for, each setting in words,
// since the system's word for a refused setting ("The parameter is incorrect.") does not.
void FailLineStep(const char* step, const std::string& portName, const std::string& lineMode,
                  IReportChannels& report) {
  const std::string reason = LastErrorReason(GetLastError());
  const std::optional<PortLine> line = ParsePortLine(lineMode);
  const std::string asked = line ? "line asked for: " + DescribeLine(*line)
                                 : "mode string asked for: \"" + lineMode + "\"";
  ReportFailureReason(kConnectOperation, step, portName, reason + " (" + asked + ")");
  report.ShowErrorBox(step);
}

}  // namespace

const std::string& ConnectedPortName() { return OpenedPortName(); }

void Connect(TLinkState& link, DCB& dcb, const std::string& portName, IReportChannels& report,
             ILinkWindow& window) {
  Connect(link, dcb, portName, LineSettings, report, window);
}

void Connect(TLinkState& link, DCB& dcb, const std::string& portName, const std::string& lineMode,
             IReportChannels& report, ILinkWindow& window) {
  // The port is opened without sharing, so a handle still held from the previous Connect would
  // lock this program out of its own port. Release it first; its close result does not matter.
  if (HoldsOpenPort(link.PortHandle)) CloseHandle(link.PortHandle);

  link.PortHandle = CreateFileA(portName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (link.PortHandle == INVALID_HANDLE_VALUE) {
    OpenedPortName().clear();  // a later Receive reads no port, not the one held before
    FailStep(kOpenFailedText, portName, report);
    return;
  }
  OpenedPortName() = portName;
  if (!SetupComm(link.PortHandle, kInQueueSize, kOutQueueSize)) {
    FailStep(kSetupCommFailedText, portName, report);
    return;
  }
  if (!GetCommState(link.PortHandle, &dcb)) {
    FailStep(kGetCommStateFailedText, portName, report);
    return;
  }
  if (!BuildCommDCBA(lineMode.c_str(), &dcb)) {
    FailLineStep(kBuildCommDcbFailedText, portName, lineMode, report);
    return;
  }
  if (!SetCommState(link.PortHandle, &dcb)) {
    FailLineStep(kSetCommStateFailedText, portName, lineMode, report);
    return;
  }
  COMMTIMEOUTS timeouts = kPortTimeouts;
  if (!SetCommTimeouts(link.PortHandle, &timeouts)) {
    FailStep(kSetCommTimeoutsFailedText, portName, report);
    return;
  }
  window.EnableTransferButtons();
}

}  // namespace quillon

#include <array>
#include <cstring>

#include "BinFile.h"
#include "Diagnostics.h"
#include "HexConvert.h"
#include "HexDump.h"
#include "Serial.h"

namespace quillon {
namespace {

// Writes the first count bytes of TxBuffer to the port; a failed write counts as 0 sent.
DWORD WriteTxBuffer(TLinkState& link, DWORD count) {
  DWORD written = 0;
  WriteFile(link.PortHandle, link.TxBuffer, count, &written, nullptr);  // the count tells all
  return written;
}

constexpr char kBinTooLargeFailure[] = "Bin file too large";
constexpr char kNoPortOpened[] = "(no port opened)";

std::string BinTooLargeReason() {
  return "it holds more than " + std::to_string(kTxBufferSize) +
         " bytes, the size of the transmit buffer";
}

}  // namespace

std::string BinFileTooLargeText() {
  return std::string(kBinTooLargeFailure) + ": " + BinTooLargeReason();
}

bool Send(TLinkState& link, IReportChannels& report) {
  const DWORD written = WriteTxBuffer(link, static_cast<DWORD>(link.TxLength));
  report.SetStatusLine(std::to_string(written) + kTransmittedSuffix);
  return written == static_cast<DWORD>(link.TxLength);
}

bool SendBinary(TLinkState& link, const std::string& binPath, IReportChannels& report) {
  HANDLE file = OpenBinFileToRead(kSendBinaryOperation, binPath, report);
  if (file == INVALID_HANDLE_VALUE) return false;

  // Read into scratch one byte past the buffer's size, so a file that does not fit is known
  // before anything of it reaches TxBuffer. End of file and a failed read end it alike.
  std::array<BYTE, kTxBufferSize + 1> scratch;
  int fileBytes = 0;
  DWORD got = 0;
  while (fileBytes < static_cast<int>(scratch.size()) &&
         ReadFile(file, &scratch[static_cast<size_t>(fileBytes)], 1, &got, nullptr) && got == 1) {
    ++fileBytes;
  }
  if (fileBytes > kTxBufferSize) {
    CloseHandle(file);
    ReportFailureReason(kSendBinaryOperation, kBinTooLargeFailure, binPath, BinTooLargeReason());
    report.ShowErrorBox(BinFileTooLargeText());
    return false;
  }

  std::memcpy(link.TxBuffer, scratch.data(), static_cast<size_t>(fileBytes));
  // A later Send transmits exactly the file's bytes, never a mix with an older conversion.
  link.TxLength = fileBytes;
  const DWORD written = WriteTxBuffer(link, static_cast<DWORD>(fileBytes));
  report.SetStatusLine(std::to_string(fileBytes) + kReadFromBinaryText + std::to_string(written) +
                       kTransmittedSuffix);
  CloseHandle(file);
  return written == static_cast<DWORD>(fileBytes);
}

void Receive(TLinkState& link, IReportChannels& report, ILinkWindow& window) {
  DWORD count = 0;
  if (!ReadFile(link.PortHandle, link.RxBuffer, kRxBufferSize, &count, nullptr)) {
    const std::string& port = ConnectedPortName();
    ReportFailureReason(kReceiveOperation, kReadFailedText, port.empty() ? kNoPortOpened : port,
                        LastErrorReason(GetLastError()));
    report.SetStatusLine(kReadFailedText);
    return;
  }
  if (count == 0) {
    report.SetStatusLine(kZeroBytesReadText);
    return;
  }
  report.SetStatusLine(std::to_string(count) + kBytesReadSuffix);
  // Read now, not before the read: a change made while it waited applies to these bytes.
  if (window.EraseDataChecked()) report.ClearDataView();
  for (const std::string& line : RenderHexDump(link.RxBuffer, static_cast<int>(count))) {
    report.AppendDataLine(line);
  }
}

void StartAcq(ILinkWindow& window) { window.SetAcquisitionTimer(true); }

void StopAcq(ILinkWindow& window) { window.SetAcquisitionTimer(false); }

}  // namespace quillon

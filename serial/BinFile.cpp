/*
 * Opens an existing file for reading and reports a failure twice, in detail and as a box; the
 * caller closes the handle.
 */
#include "BinFile.h"

#include "Diagnostics.h"
#include "HexConvert.h"

namespace quillon {

HANDLE OpenBinFileToRead(const char* operation, const std::string& binPath,
                         IReportChannels& report) {
  HANDLE file = CreateFileA(binPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // The last error is read before the box, which could overwrite it.
    ReportFailureReason(operation, kFileOpenErrorText, binPath, LastErrorReason(GetLastError()));
    report.ShowErrorBox(kFileOpenErrorText);
  }
  return file;
}

}  // namespace quillon

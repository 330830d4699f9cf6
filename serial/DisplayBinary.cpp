#include "DisplayBinary.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "BinFile.h"
#include "Diagnostics.h"
#include "HexConvert.h"
#include "HexDump.h"
#include "Win32Api.h"

namespace quillon {
namespace {

// The file is read whole, in blocks, before anything of it is shown, so a read that fails part
// way is reported rather than shown as a shorter file. A block is a whole number of dump lines
// and every block but the last is full, so no line spans two blocks; blocks are left
// uninitialised and never moved, which a growing vector would zero and copy.
constexpr DWORD kBlockBytes = 1 << 20;
static_assert(kBlockBytes % kBytesPerDumpLine == 0);

struct Block {
  std::unique_ptr<BYTE[]> bytes;
  DWORD count = 0;
};

constexpr char kTooLargeFailure[] = "Bin file too large";

std::string TooLargeReason(std::uint64_t mostBytes) {
  return "it holds more than " + std::to_string(mostBytes) +
         " bytes, the most Display binary shows";
}

struct FileBytes {
  std::vector<Block> blocks;
  bool tooLarge = false;  // more than the most bytes asked for; reading stopped there
};

// The file's blocks, or nothing after a failed read (its last error left for the caller).
// Reading stops once more than mostBytes have come.
std::optional<FileBytes> ReadWholeFile(HANDLE file, std::uint64_t mostBytes) {
  FileBytes bytes;
  std::vector<Block>& blocks = bytes.blocks;
  std::uint64_t total = 0;
  for (;;) {
    Block block{std::make_unique_for_overwrite<BYTE[]>(kBlockBytes), 0};
    // A file read stops short only at its end; a pipe or a device may give less per call.
    DWORD got = 0;
    do {
      if (!ReadFile(file, block.bytes.get() + block.count, kBlockBytes - block.count, &got,
                    nullptr)) {
        return std::nullopt;
      }
      block.count += got;
    } while (got != 0 && block.count < kBlockBytes);
    total += block.count;
    if (block.count != 0) blocks.push_back(std::move(block));
    bytes.tooLarge = total > mostBytes;
    if (got == 0 || bytes.tooLarge) return bytes;
  }
}

std::uint64_t TotalBytes(const std::vector<Block>& blocks) {
  std::uint64_t total = 0;
  for (const Block& block : blocks) total += block.count;
  return total;
}

}  // namespace

std::string DisplayTooLargeText(std::uint64_t mostBytes) {
  return std::string(kTooLargeFailure) + ": " + TooLargeReason(mostBytes);
}

void DisplayBinary(const std::string& binPath, IReportChannels& report, ILinkWindow& window,
                   std::uint64_t mostBytes) {
  HANDLE file = OpenBinFileToRead(kDisplayBinaryOperation, binPath, report);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::optional<FileBytes> read = ReadWholeFile(file, mostBytes);
  const DWORD readError = GetLastError();
  CloseHandle(file);  // opened for reading: nothing of it can be lost
  if (!read) {
    ReportFailureReason(kDisplayBinaryOperation, kFileReadErrorText, binPath,
                        LastErrorReason(readError));
    report.ShowErrorBox(kFileReadErrorText);
    return;
  }
  if (read->tooLarge) {
    ReportFailureReason(kDisplayBinaryOperation, kTooLargeFailure, binPath,
                        TooLargeReason(mostBytes));
    report.ShowErrorBox(DisplayTooLargeText(mostBytes));
    return;
  }
  const std::vector<Block>& blocks = read->blocks;

  report.SetStatusLine(std::to_string(TotalBytes(blocks)) + kDisplayedFromBinaryText + binPath);
  // As Receive: the view is touched only when there are bytes to show.
  if (blocks.empty()) return;
  if (window.EraseDataChecked()) report.ClearDataView();
  // One line string reused for every line: a file of 64 MiB is two million lines.
  std::string line;
  int left = 0;  // the bytes of the last line, fewer than a full line's
  for (const Block& block : blocks) {
    const BYTE* at = block.bytes.get();
    const BYTE* const end = at + block.count;
    for (; end - at >= kBytesPerDumpLine; at += kBytesPerDumpLine) {
      RenderHexDumpLine(at, kBytesPerDumpLine, line);
      report.AppendDataLine(line);
    }
    left = static_cast<int>(end - at);  // only the last block has any
  }
  const Block& last = blocks.back();
  RenderHexDumpLine(last.bytes.get() + last.count - left, left, line);  // even when empty
  report.AppendDataLine(line);
}

}  // namespace quillon

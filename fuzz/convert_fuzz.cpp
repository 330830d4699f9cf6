// Any source text, any length: the conversion stays inside TxBuffer, the bin file holds exactly
// the bytes reported, and the count follows the pair rule.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HexConvert.h"

namespace {

using quillon::kTxBufferSize;

struct Recorder : quillon::IReportChannels {
  void SetStatusLine(const std::string& text) override { status = text, ++reports; }
  void ShowErrorBox(const std::string& message) override { error = message, ++reports; }
  void ClearDataView() override { std::abort(); }
  void AppendDataLine(const std::string&) override { std::abort(); }
  std::string status, error;
  int reports = 0;
};

int Digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The pair rule, written plainly: drop LF, CR and space, then decode pairs until a non-digit.
std::vector<unsigned char> Expected(const uint8_t* data, size_t size) {
  std::string kept;
  for (size_t i = 0; i < size; ++i)
    if (data[i] != '\n' && data[i] != '\r' && data[i] != ' ') kept += static_cast<char>(data[i]);
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < kept.size(); i += 2) {
    const int hi = Digit(static_cast<unsigned char>(kept[i]));
    const int lo = Digit(static_cast<unsigned char>(kept[i + 1]));
    if (hi < 0 || lo < 0) break;
    out.push_back(static_cast<unsigned char>(hi << 4 | lo));
  }
  return out;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void RemoveFolder();

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// A private folder under $TMPDIR (or /tmp), removed with its two files when the run ends.
const std::string& Folder() {
  static const std::string dir = [] {
    std::string pattern = TempRoot() + "/quillon-fuzz-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr);
    return pattern;
  }();
  static const bool removedAtExit = std::atexit(RemoveFolder) == 0;
  Check(removedAtExit);
  return dir;
}

void RemoveFolder() {
  unlink((Folder() + "/src.asm").c_str());
  unlink((Folder() + "/out.bin").c_str());
  rmdir(Folder().c_str());
}

// Writes the input as a new file: truncating the previous one would cost a flush on ext4
// (its replace-by-truncate safeguard) and cut the run rate more than tenfold.
void WriteSource(const std::string& path, const uint8_t* data, size_t size) {
  unlink(path.c_str());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  Check(out.good());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string src = Folder() + "/src.asm";
  const std::string bin = Folder() + "/out.bin";
  WriteSource(src, data, size);
  unlink(bin.c_str());

  // Fill every field with a pattern so a write past TxBuffer shows in its neighbours.
  auto link = std::make_unique<quillon::TLinkState>();
  std::memset(link.get(), 0xA5, sizeof *link);
  const auto before = std::make_unique<quillon::TLinkState>();
  std::memcpy(before.get(), link.get(), sizeof *link);  // padding too, for the memcmp below

  Recorder report;
  quillon::ConvertToBin(*link, src, bin, report);
  Check(report.reports == 1);
  Check(std::memcmp(link->RxBuffer, before->RxBuffer, sizeof link->RxBuffer) == 0);
  Check(link->PortHandle == before->PortHandle);

  const std::vector<unsigned char> expected = Expected(data, size);
  if (expected.size() > static_cast<size_t>(kTxBufferSize)) {
    Check(report.error == quillon::SourceTooLargeText());
    Check(std::memcmp(link.get(), before.get(), sizeof *link) == 0);
    Check(access(bin.c_str(), F_OK) != 0);
    return 0;
  }
  Check(report.error.empty());
  Check(report.status == std::to_string(expected.size()) + quillon::kConvertedSuffix);
  Check(link->TxLength == static_cast<int32_t>(expected.size()));
  // std::equal, not memcmp: an empty vector's data() may be null, which memcmp may not take.
  Check(std::equal(expected.begin(), expected.end(), link->TxBuffer));
  Check(std::memcmp(link->TxBuffer + expected.size(), before->TxBuffer + expected.size(),
                    kTxBufferSize - expected.size()) == 0);
  std::ifstream in(bin, std::ios::binary);
  const std::vector<unsigned char> written((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
  Check(written == expected);
  return 0;
}

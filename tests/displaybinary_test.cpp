// Display binary: a file's bytes in the data view as one hex dump, and every way reading the
// file can fail, with the reason on stderr. Runs on Linux and, unchanged, under Wine.
#include "DisplayBinary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "HexConvert.h"
#include "support/CaseName.h"
#include "support/ErrorText.h"
#include "support/FileFaults.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"

namespace quillon {
namespace {

using test::RecordingWindow;
using test::TempDir;

constexpr char kEarlierStatus[] = "earlier status";

// The view and the status line before each display: lines a Receive might have left.
class DisplayBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.dataView = {"", "AABBCCDD   ", "EE"};
    window_.status = kEarlierStatus;
    window_.statusWrites = 0;
  }

  // The lines the display appended after the three the view held.
  std::vector<std::string> Appended() const {
    return {window_.dataView.begin() + 3, window_.dataView.end()};
  }

  RecordingWindow window_;
  TempDir dir_;
};

// The bytes that a dump's lines stand for, read back as a reader of the view would: every pair of
// digits a byte, spaces skipped; a line that is neither is a failure of the test.
std::string DecodeDump(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    std::string digits;
    for (char c : line) {
      if (c == ' ') continue;
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << "in line " << line;
      digits += c;
    }
    EXPECT_EQ(digits.size() % 2, 0u) << line;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
  }
  return bytes;
}

// ---- what is shown ----

struct DumpRow {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // written out: what the view gets
};

class DisplayBinaryDumpTest : public DisplayBinaryTest,
                              public ::testing::WithParamInterface<DumpRow> {};

TEST_P(DisplayBinaryDumpTest, AppendsTheFilesDumpInReceivesLayout) {
  const DumpRow& row = GetParam();
  const std::string path = dir_.Write("shown.bin", row.bytes);

  DisplayBinary(path, window_, window_);

  EXPECT_TRUE(window_.errors.empty()) << window_.errors.front();
  EXPECT_EQ(window_.status,
            std::to_string(row.bytes.size()) + " bytes displayed from binary file " + path);
  EXPECT_EQ(Appended(), row.lines);
}

const std::string kBytes00To1F = [] {
  std::string bytes;
  for (int b = 0; b < 32; ++b) bytes += static_cast<char>(b);
  return bytes;
}();
const std::string kLine00To1F =
    "00010203   04050607   08090A0B   0C0D0E0F   10111213   14151617   18191A1B   1C1D1E1F   ";

INSTANTIATE_TEST_SUITE_P(
    Files, DisplayBinaryDumpTest,
    ::testing::Values(DumpRow{"OneByte", "\x5A", {"5A"}},
                      DumpRow{"FiveBytes", "\x01\x02\x03\x04\x05", {"01020304   05"}},
                      DumpRow{"HighBytes", "\xDE\xAD\xBE\xEF\xFF\x80", {"DEADBEEF   FF80"}},
                      DumpRow{"OneFullLine", kBytes00To1F, {kLine00To1F, ""}},
                      DumpRow{"FullLineAndOneByte", kBytes00To1F + "\x20", {kLine00To1F, "20"}},
                      DumpRow{"TwoFullLinesAndAGroup",
                              kBytes00To1F + kBytes00To1F + std::string("\x7E\x7F\x00\x01", 4),
                              {kLine00To1F, kLine00To1F, "7E7F0001   "}}),
    test::CaseName());

// Files larger than one read of the port and than one block of the file's reading: one dump over
// the whole file, never a dump per piece, so no empty line stands inside it.
struct SizeRow {
  const char* name;
  int size;
  size_t lines;      // written out: size / 32 + 1
  std::string last;  // the last line, written out
};

class DisplayBinarySizeTest : public DisplayBinaryTest,
                              public ::testing::WithParamInterface<SizeRow> {};

TEST_P(DisplayBinarySizeTest, ShowsEveryByteAsOneDump) {
  const SizeRow& row = GetParam();
  std::string bytes(static_cast<size_t>(row.size), '\0');
  for (int i = 0; i < row.size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i * 7 + 3);
  const std::string path = dir_.Write("large.bin", bytes);

  DisplayBinary(path, window_, window_);

  const std::vector<std::string> lines = Appended();
  ASSERT_EQ(lines.size(), row.lines);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 88u) << "line " << i << " is not a full line: " << lines[i];
  }
  EXPECT_EQ(lines.back(), row.last);
  EXPECT_EQ(DecodeDump(lines), bytes) << "the view's digits are the file's bytes";
  EXPECT_EQ(window_.status, std::to_string(row.size) + " bytes displayed from binary file " + path);
}

// The byte left over is i * 7 + 3 modulo 256 at its place: 4096 leaves none; 4097: byte 4096
// is 0x03; 1 MiB + 33: byte 1048608 (32 more than a multiple of 256) is 32 * 7 + 3 = 0xE3.
INSTANTIATE_TEST_SUITE_P(Files, DisplayBinarySizeTest,
                         ::testing::Values(SizeRow{"OneFullRead", 4096, 129, ""},
                                           SizeRow{"OneFullReadAndAByte", 4097, 129, "03"},
                                           SizeRow{"OverAMebibyte", 1048576 + 33, 32770, "E3"}),
                         test::CaseName());

TEST_F(DisplayBinaryTest, EraseDataClearsTheViewFirstAsReceiveDoes) {
  window_.eraseData = true;
  DisplayBinary(dir_.Write("e.bin", "\x12\x34"), window_, window_);
  EXPECT_EQ(window_.dataView, (std::vector<std::string>{"1234"}));
}

TEST_F(DisplayBinaryTest, EmptyFileShowsNothingAndSaysZero) {
  window_.eraseData = true;  // the view is touched only when there are bytes to show
  const std::string path = dir_.Write("empty.bin", "");
  const auto viewBefore = window_.dataView;

  DisplayBinary(path, window_, window_);

  EXPECT_TRUE(window_.errors.empty());
  EXPECT_EQ(window_.status, "0 bytes displayed from binary file " + path);
  EXPECT_EQ(window_.dataView, viewBefore);
}

TEST_F(DisplayBinaryTest, TheFileIsClosedAfterwards) {
  const std::string path = dir_.Write("c.bin", "\x01");
  DisplayBinary(path, window_, window_);
  HANDLE again = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << LastErrorText(GetLastError());
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
}

// ---- what cannot be shown ----

// The line expected on stderr.
std::string ReasonLine(const std::string& failure, const std::string& target,
                       const std::string& reason) {
  return ProgramName() + ": Display binary: " + failure + " on " + target + ": " + reason + "\n";
}

struct FailureRow {
  const char* name;
  // Makes the path to display in the folder, and whatever holds it; returns the path.
  std::string (*path)(const TempDir&);
  std::string box;
  DWORD error;  // the last error whose words the reason line gives
};

class DisplayBinaryFailureTest : public DisplayBinaryTest,
                                 public ::testing::WithParamInterface<FailureRow> {
 protected:
  void TearDown() override {
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
  }
  static inline HANDLE held_ = INVALID_HANDLE_VALUE;

 public:
  // A file another handle holds open without sharing, as another program might.
  static std::string HeldFile(const TempDir& dir) {
    const std::string path = dir.Write("held.bin", "\x01\x02");
    held_ = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(held_, INVALID_HANDLE_VALUE) << LastErrorText(GetLastError());
    return path;
  }
};

TEST_P(DisplayBinaryFailureTest, ShowsTheErrorBoxWithItsReasonAndLeavesTheView) {
  const FailureRow& row = GetParam();
  window_.eraseData = true;
  const std::string path = row.path(dir_);
  const auto viewBefore = window_.dataView;

  ::testing::internal::CaptureStderr();
  DisplayBinary(path, window_, window_);
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(window_.errors, (std::vector<std::string>{row.box}));
  EXPECT_EQ(window_.statusWrites, 0);
  EXPECT_EQ(window_.status, kEarlierStatus);
  EXPECT_EQ(window_.dataView, viewBefore);
  EXPECT_EQ(written,
            ReasonLine(row.box, path.empty() ? "(empty name)" : path, LastErrorText(row.error)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DisplayBinaryFailureTest,
    ::testing::Values(FailureRow{"Missing", [](const TempDir& d) { return d.File("none.bin"); },
                                 kFileOpenErrorText, ERROR_FILE_NOT_FOUND},
                      FailureRow{"EmptyPath", [](const TempDir&) { return std::string(); },
                                 kFileOpenErrorText, ERROR_PATH_NOT_FOUND},
                      FailureRow{"Folder", [](const TempDir& d) { return d.path().string(); },
                                 kFileOpenErrorText, ERROR_ACCESS_DENIED},
                      FailureRow{"HeldOpenElsewhere", DisplayBinaryFailureTest::HeldFile,
                                 kFileOpenErrorText, ERROR_SHARING_VIOLATION},
                      FailureRow{"ReadFailsAtOnce",
                                 [](const TempDir&) { return test::FailingReadPath(); },
                                 kFileReadErrorText, static_cast<DWORD>(test::FailingReadError())}),
    test::CaseName());

// A file larger than the most one display shows is refused before anything of it is shown, and
// a device that never ends is refused at that size instead of filling the memory.
struct LimitRow {
  const char* name;
  std::string (*path)(const TempDir&);
  bool shown;
};

class DisplayBinaryLimitTest : public DisplayBinaryTest,
                               public ::testing::WithParamInterface<LimitRow> {};

constexpr std::uint64_t kMost = 4096;

TEST_P(DisplayBinaryLimitTest, ShowsUpToTheMostAndRefusesMore) {
  const LimitRow& row = GetParam();
  const std::string path = row.path(dir_);
  const auto viewBefore = window_.dataView;

  ::testing::internal::CaptureStderr();
  DisplayBinary(path, window_, window_, kMost);
  const std::string written = ::testing::internal::GetCapturedStderr();

  if (row.shown) {
    EXPECT_TRUE(window_.errors.empty());
    EXPECT_EQ(window_.status, "4096 bytes displayed from binary file " + path);
    EXPECT_EQ(Appended().size(), 129u);
    return;
  }
  const std::string text =
      "Bin file too large: it holds more than 4096 bytes, the most Display binary shows";
  EXPECT_EQ(window_.errors, (std::vector<std::string>{text}));
  EXPECT_EQ(DisplayTooLargeText(kMost), text);
  EXPECT_EQ(window_.status, kEarlierStatus);
  EXPECT_EQ(window_.dataView, viewBefore);
  EXPECT_EQ(written, ReasonLine("Bin file too large", path,
                                "it holds more than 4096 bytes, the most Display binary shows"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DisplayBinaryLimitTest,
    ::testing::Values(
        LimitRow{"TheMost",
                 [](const TempDir& d) { return d.Write("most.bin", std::string(4096, 'x')); },
                 true},
        LimitRow{"OneMore",
                 [](const TempDir& d) { return d.Write("more.bin", std::string(4097, 'x')); },
                 false},
        LimitRow{"EndlessDevice", [](const TempDir&) { return test::EndlessDevicePath(); }, false}),
    test::CaseName());

TEST(DisplayBinaryMostTest, IsAGibibyte) { EXPECT_EQ(kDisplayMostBytes, 1073741824u); }

// A read that fails after part of the file was read is reported, not shown as a shorter file.
TEST_F(DisplayBinaryTest, ReadFailingPartWayIsReportedNotShownShorter) {
  const std::string path = dir_.Write("failing.bin", std::string(10000, '\x42'));
  if (!test::ArmReadFailureAfter(path, 4096 + 7)) GTEST_SKIP() << "no way to fail a read here";
  const auto viewBefore = window_.dataView;

  ::testing::internal::CaptureStderr();
  DisplayBinary(path, window_, window_);
  const std::string written = ::testing::internal::GetCapturedStderr();
  test::DisarmReadFailure();

  EXPECT_EQ(window_.errors, (std::vector<std::string>{"FileRead error"}));
  EXPECT_EQ(window_.status, kEarlierStatus);
  EXPECT_EQ(window_.dataView, viewBefore);
  EXPECT_EQ(written, ReasonLine("FileRead error", path,
                                LastErrorText(static_cast<DWORD>(test::ArmedReadError()))));

  // The same file read whole once the disk reads again: the file was closed after the failure.
  DisplayBinary(path, window_, window_);
  EXPECT_EQ(window_.status, "10000 bytes displayed from binary file " + path);
  EXPECT_EQ(Appended().size(), 10000u / 32 + 1);
}

}  // namespace
}  // namespace quillon

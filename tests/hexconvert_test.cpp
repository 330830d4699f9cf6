/*
 * Checks how ConvertToBin turns a text file of hexadecimal digits into bytes, leaving them in a
 * link state's transmit buffer and in a bin file. A shared fixture fills the buffer and its length
 * with marker values before each test, so the tests can tell what a conversion wrote from what it
 * left alone. One table of sources covers decoding, and one table of path pairs covers refusals,
 * where exactly one error is expected and the buffer, length, status and files stay as they were.
 * The remaining tests cover what needs a special setup: a source held open elsewhere, a full disk,
 * and two conversions in a row.
 */
#include "HexConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "Diagnostics.h"
#include "support/CaseName.h"
#include "support/ErrorText.h"
#include "support/FileFaults.h"
#include "support/RecordingChannels.h"
#include "support/TempDir.h"

namespace quillon {
namespace {

using test::ReadWholeFile;
using test::RecordingChannels;
using test::TempDir;

// No source in these tests decodes to this value, so a byte that still holds it was not written by
// the conversion.
constexpr BYTE kFill = 0xEE;             // what TxBuffer holds before each conversion
// No case decodes to 77 bytes, so even a conversion that yields nothing shows up as a change, from
// 77 to 0.
constexpr std::int32_t kOldLength = 77;  // TxLength before each conversion

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(link_->TxBuffer, kFill, sizeof link_->TxBuffer);
    link_->TxLength = kOldLength;
  }

  // Builds the string from an explicit count, so zero bytes inside the decoded data are compared
  // too instead of ending it.
  std::string Tx(int count) const {
    return std::string(reinterpret_cast<const char*>(link_->TxBuffer), static_cast<size_t>(count));
  }
  // Compares the whole buffer and the length with what SetUp stored, so a partial decode before a
  // refusal would be noticed as well.
  bool TxUntouched() const {
    for (BYTE b : link_->TxBuffer)
      if (b != kFill) return false;
    return link_->TxLength == kOldLength;
  }

  std::unique_ptr<TLinkState> link_ = std::make_unique<TLinkState>();
  RecordingChannels report_;
  TempDir dir_;
};

// The source is a std::string because some cases hold zero bytes, which need an explicit length.
// The status is compared as exact text, including "1 bytes" for a single byte.
struct SourceCase {
  const char* name;
  std::string source;
  std::string bytes;  // decoded bytes: TxBuffer's start and the bin file
  std::int32_t txLength;
  const char* status;
};

class ConvertSourceTest : public ConvertTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(ConvertSourceTest, DecodesIntoBufferBinFileAndStatus) {
  const SourceCase& c = GetParam();
  const std::string src = dir_.Write("test.asm", c.source);
  const std::string bin = dir_.File("test.bin");

  ConvertToBin(*link_, src, bin, report_);

  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(report_.errors.empty()) << report_.errors.front();
  EXPECT_EQ(report_.status, c.status);
  EXPECT_EQ(link_->TxLength, c.txLength);
  EXPECT_EQ(Tx(static_cast<int>(c.bytes.size())), c.bytes);
  // Bytes past the decoded ones keep what an earlier writer left.
  if (c.bytes.size() < kTxBufferSize) {
    // For "AB XY CD" this looks at index 1, which must still hold the fill value. With 8192
    // decoded bytes there is no following element, hence the size check around it.
    EXPECT_EQ(link_->TxBuffer[c.bytes.size()], kFill);
  }
  EXPECT_EQ(ReadWholeFile(bin), c.bytes);
  EXPECT_EQ(ReadWholeFile(src), c.source) << "the source must not change";
}

// Blanks and line ends drop out before digits are paired, so "1\r\n2 3\n4" gives 12 34, while the
// last digit of "ABC" has no partner and is dropped. The size limit applies to decoded bytes, not
// to the source's length: 16384 zeros followed by "XYZ0000" are accepted, because decoding stops
// at XY with 8192 bytes. Some literals are split so that a following digit or letter is not taken
// into the hex or octal escape before it.
INSTANTIATE_TEST_SUITE_P(
    Sources, ConvertSourceTest,
    ::testing::Values(
        SourceCase{"DigitsThenLineEnd", "0A1b\r\n", "\x0A\x1B", 2, "2 bytes converted to binary"},
        SourceCase{"SpacesAndLineEndsSkipped", "12 34\r\n56", "\x12\x34\x56", 3,
                   "3 bytes converted to binary"},
        SourceCase{"OddCountDropsLast", "ABC", "\xAB", 1, "1 bytes converted to binary"},
        SourceCase{"LowerAndUpperCase", "deADbeEF", "\xDE\xAD\xBE\xEF", 4,
                   "4 bytes converted to binary"},
        SourceCase{"OnlyBlanks", "  \r\n \n\r", "", 0, "0 bytes converted to binary"},
        SourceCase{"Empty", "", "", 0, "0 bytes converted to binary"},
        SourceCase{"NonDigitFirstPair", "G0", "", 0, "0 bytes converted to binary"},
        // Decoding ends for good at the first pair that is not hex: CD is never decoded.
        SourceCase{"DigitsAfterNonHexPairNotDecoded", "AB XY CD", "\xAB", 1,
                   "1 bytes converted to binary"},
        SourceCase{"TabIsRetainedAndStops", "AB\tCD", "\xAB", 1, "1 bytes converted to binary"},
        SourceCase{"ZeroByteStops",
                   std::string("0D\0"
                               "0E",
                               5),
                   "\x0D", 1, "1 bytes converted to binary"},
        SourceCase{"PairSplitByBlanks", "1\r\n2 3\n4", "\x12\x34", 2,
                   "2 bytes converted to binary"},
        // A UTF-8 byte-order mark is skipped at the very start only.
        SourceCase{"LeadingUtf8ByteOrderMarkSkipped",
                   "\xEF\xBB\xBF"
                   "0A1B",
                   "\x0A\x1B", 2, "2 bytes converted to binary"},
        SourceCase{"Utf8ByteOrderMarkLaterStops",
                   "0A\xEF\xBB\xBF"
                   "1B",
                   "\x0A", 1, "1 bytes converted to binary"},
        SourceCase{"PartialUtf8ByteOrderMarkStops",
                   "\xEF\xBB"
                   "0A1B",
                   "", 0, "0 bytes converted to binary"},
        SourceCase{"Utf8ByteOrderMarkAfterBlankStops",
                   " \xEF\xBB\xBF"
                   "0A1B",
                   "", 0, "0 bytes converted to binary"},
        // UTF-16 (little-endian, with its mark): the first byte is not a digit.
        SourceCase{"Utf16SourceStopsAtFirstByte",
                   std::string("\xFF\xFE"
                               "0\0A\0"
                               "1\0B\0",
                               10),
                   "", 0, "0 bytes converted to binary"},
        SourceCase{"ExactlyFillsBuffer", std::string(2 * kTxBufferSize, '5'),
                   std::string(kTxBufferSize, '\x55'), 8192, "8192 bytes converted to binary"},
        SourceCase{"FullBufferThenJunk", std::string(2 * kTxBufferSize, '0') + "XYZ0000",
                   std::string(kTxBufferSize, '\0'), 8192, "8192 bytes converted to binary"}),
    test::CaseName());

// The paths come from a function because the temporary folder belongs to the fixture and does not
// exist yet when the table of cases is built.
struct FailureCase {
  const char* name;
  // Builds the source and bin paths inside the folder.
  std::function<std::pair<std::string, std::string>(const TempDir&)> paths;
  std::string error;
};

class ConvertFailureTest : public ConvertTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConvertFailureTest, ShowsOneErrorBoxAndTouchesNothing) {
  const FailureCase& c = GetParam();
  // Written before the case's paths are built, because SourceTooLarge uses this same file as its
  // bin path. For the other cases it is a bystander that must not change.
  const std::string existingBin = dir_.Write("old.bin", "previous bin content");
  auto [src, bin] = c.paths(dir_);
  // Read after paths() has created the source and before the conversion, so the two contents can
  // be compared at the end.
  const auto srcBefore = ReadWholeFile(src);

  ConvertToBin(*link_, src, bin, report_);

  // An ASSERT, because the next line indexes the first error.
  ASSERT_EQ(report_.errors.size(), 1u);
  EXPECT_EQ(report_.errors[0], c.error);
  EXPECT_EQ(report_.statusWrites, 0);
  EXPECT_TRUE(TxUntouched());
  EXPECT_EQ(ReadWholeFile(existingBin), "previous bin content");
  EXPECT_EQ(ReadWholeFile(src), srcBefore) << "the source must survive";
}

const std::string kMissing = "File does not exist\n\rPlease check file name";

// A missing file, an empty path and a folder all give the same message. BinPathIsSource needs the
// refusal to come before the bin file is created, since creating it would empty the source.
// SourceTooLarge has 16386 digits, which decode to 8193 bytes, one more than fits, and must
// likewise be refused before old.bin is replaced.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConvertFailureTest,
    ::testing::Values(FailureCase{"MissingSource",
                                  [](const TempDir& d) {
                                    return std::pair{d.File("none.asm"), d.File("new.bin")};
                                  },
                                  kMissing},
                      FailureCase{"EmptySourcePath",
                                  [](const TempDir& d) {
                                    return std::pair{std::string(), d.File("new.bin")};
                                  },
                                  kMissing},
                      FailureCase{"SourceIsFolder",
                                  [](const TempDir& d) {
                                    return std::pair{d.path().string(), d.File("new.bin")};
                                  },
                                  kMissing},
                      FailureCase{"EmptyBinPath",
                                  [](const TempDir& d) {
                                    return std::pair{d.Write("a.asm", "0102"), std::string()};
                                  },
                                  "FileCreate error"},
                      FailureCase{"BinPathIsSource",
                                  [](const TempDir& d) {
                                    const std::string s = d.Write("a.asm", "0102");
                                    return std::pair{s, s};
                                  },
                                  "FileCreate error"},
                      FailureCase{
                          "BinFolderMissing",
                          [](const TempDir& d) {
                            return std::pair{d.Write("a.asm", "0102"), d.File("no/such/dir/a.bin")};
                          },
                          "FileCreate error"},
                      FailureCase{"SourceTooLarge",
                                  [](const TempDir& d) {
                                    return std::pair{
                                        d.Write("big.asm", std::string(2 * kTxBufferSize + 2, 'A')),
                                        d.File("old.bin")};
                                  },
                                  "Source too large: it decodes to more than 8192 bytes, the "
                                  "size of the transmit buffer"}),
    test::CaseName());

// Both refusals share one bin path, so a file created by either of them would be found at the end.
TEST_F(ConvertTest, NoBinFileIsCreatedWhenTheSourceIsRefused) {
  const std::string bin = dir_.File("new.bin");
  ConvertToBin(*link_, dir_.File("missing.asm"), bin, report_);
  ConvertToBin(*link_, dir_.Write("big.asm", std::string(2 * kTxBufferSize + 2, '1')), bin,
               report_);
  EXPECT_EQ(report_.errors.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(bin));
}

TEST_F(ConvertTest, TooLargeTextNamesTheLimit) {
  EXPECT_NE(SourceTooLargeText().find("8192"), std::string::npos);
}

TEST_F(ConvertTest, SourceHeldOpenElsewhereGivesFileOpenError) {
  const std::string src = dir_.Write("held.asm", "0102");
  // A share mode of 0 makes further opens fail while this handle lives. The source therefore
  // exists but cannot be opened, which must be reported differently from a missing file.
  HANDLE other = CreateFileA(src.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE) << LastErrorText(GetLastError());

  ConvertToBin(*link_, src, dir_.File("held.bin"), report_);
  // Closed before the checks, because a failing ASSERT leaves the test at once and would leave the
  // handle open.
  CloseHandle(other);

  ASSERT_EQ(report_.errors.size(), 1u);
  EXPECT_EQ(report_.errors[0], "FileOpen error");
  EXPECT_TRUE(TxUntouched());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("held.bin")));
}

TEST_F(ConvertTest, SourceIsClosedAfterFileCreateError) {
  const std::string src = dir_.Write("a.asm", "A1B2");
  // The empty bin path makes the conversion fail at creating the bin file, when the source is
  // already open.
  ConvertToBin(*link_, src, "", report_);
  ASSERT_EQ(report_.errors.size(), 1u);

  ConvertToBin(*link_, src, dir_.File("a.bin"), report_);
  // Errors accumulate across conversions, so a count that stays at 1 means the second one added
  // none.
  EXPECT_EQ(report_.errors.size(), 1u) << "the second conversion must open the source normally";
  EXPECT_EQ(report_.status, "2 bytes converted to binary");
  EXPECT_EQ(ReadWholeFile(dir_.File("a.bin")), "\xA1\xB2");
}

// A bin file that cannot take the bytes (a full disk) is a failure with its reason, never
// "converted"; the decoded bytes stay in TxBuffer, ready to Send.
TEST_F(ConvertTest, BinFileOnAFullDiskIsAWriteErrorAndTheBytesStayReady) {
  const std::string src = dir_.Write("full.asm", "0A1b\r\nC3");
  const std::string bin = test::FullDevicePath();
  // Set directly, which does not count as a status write, so the checks below can show that the
  // failed conversion neither wrote a status nor cleared this one.
  report_.status = "earlier status";

  ::testing::internal::CaptureStderr();
  ConvertToBin(*link_, src, bin, report_);
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(report_.errors, (std::vector<std::string>{"FileWrite error"}));
  EXPECT_EQ(report_.statusWrites, 0);
  EXPECT_EQ(report_.status, "earlier status");
  // Unlike the refusals above, a failed write comes after decoding, so the buffer and the length
  // already hold the new bytes.
  EXPECT_EQ(Tx(3), "\x0A\x1B\xC3");
  EXPECT_EQ(link_->TxLength, 3);
  // The error box carries only the short text. The bin path and the system's reason go to the
  // standard error stream, as one line.
  EXPECT_EQ(written, ProgramName() + ": Convert to bin: FileWrite error on " + bin + ": " +
                         LastErrorText(ERROR_DISK_FULL) + "\n");

  // The source was closed: the same conversion to a real file goes through.
  ConvertToBin(*link_, src, dir_.File("full.bin"), report_);
  EXPECT_EQ(report_.status, "3 bytes converted to binary");
  EXPECT_EQ(ReadWholeFile(dir_.File("full.bin")), "\x0A\x1B\xC3");
}

// The first conversion leaves 01 02 03 04 05 in the buffer. The second overwrites only the first
// byte and sets the length to 1, so TxLength, not the buffer's content, tells how much is valid.
TEST_F(ConvertTest, ShorterSecondConversionLeavesTheOldTail) {
  const std::string bin = dir_.File("t.bin");
  ConvertToBin(*link_, dir_.Write("long.asm", "0102030405"), bin, report_);
  ConvertToBin(*link_, dir_.Write("short.asm", "AA"), bin, report_);

  EXPECT_EQ(Tx(5), "\xAA\x02\x03\x04\x05");
  EXPECT_EQ(link_->TxLength, 1);
  EXPECT_EQ(ReadWholeFile(bin), "\xAA") << "the bin file is replaced, not overwritten in place";
}

}  // namespace
}  // namespace quillon

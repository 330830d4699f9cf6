#include "HexConvert.h"

#include <array>
#include <cstring>
#include <optional>

#include "Diagnostics.h"
#include "HexDigits.h"

namespace quillon {
namespace {

constexpr char kSourceMissingFailure[] = "File does not exist";
constexpr char kSourceIsFolderReason[] = "it is a folder";
constexpr char kSourceTooLargeFailure[] = "Source too large";

std::string TooLargeReason() {
  return "it decodes to more than " + std::to_string(kTxBufferSize) +
         " bytes, the size of the transmit buffer";
}

std::string ShortWriteReason(DWORD written, int decoded) {
  return "it took " + std::to_string(written) + " of the " + std::to_string(decoded) +
         " bytes decoded";
}

// Why a step on path failed, on stderr; error is GetLastError() taken right after the call.
void TellReason(const char* failure, const std::string& path, DWORD error) {
  ReportFailureReason(kConvertOperation, failure, path, LastErrorReason(error));
}

// The value of a hexadecimal digit, either case, or nothing for any other character.
std::optional<BYTE> HexDigitValue(BYTE c) {
  const int value = hex::ValueOf(static_cast<char>(c));
  if (value < 0) return std::nullopt;
  return static_cast<BYTE>(value);
}

bool IsSkipped(BYTE c) { return c == 0x0A || c == 0x0D || c == 0x20; }

// Decodes the retained text pair by pair as it is read, so nothing of the source is held but
// the bytes produced. Decoding ends for good at the first pair with a non-digit.
class PairDecoder {
 public:
  enum class State { kDecoding, kStopped, kOverflow };

  void Feed(BYTE c) {
    if (state_ != State::kDecoding) return;
    if (!high_) {
      high_ = c;
      return;
    }
    const auto hi = HexDigitValue(*high_);
    const auto lo = HexDigitValue(c);
    high_.reset();
    if (!hi || !lo) {
      state_ = State::kStopped;
      return;
    }
    if (count_ == kTxBufferSize) {
      state_ = State::kOverflow;
      return;
    }
    bytes_[count_++] = static_cast<BYTE>(*hi << 4 | *lo);
  }

  State state() const { return state_; }
  int count() const { return count_; }
  const BYTE* data() const { return bytes_.data(); }

 private:
  std::array<BYTE, kTxBufferSize> bytes_{};
  int count_ = 0;
  std::optional<BYTE> high_;  // first character of the pair in progress
  State state_ = State::kDecoding;
};

// Some editors save text with a UTF-8 byte-order mark in front. The mark is not hex, so it
// would stop decoding at once and a file of good digits would convert to 0 bytes. It is
// skipped at the very start of the source only: anywhere else, or when only part of it is
// there, its bytes are retained text like any other.
constexpr std::array<BYTE, 3> kUtf8ByteOrderMark = {0xEF, 0xBB, 0xBF};

// Reads the source one byte per call until the end of the file, a failed read (treated alike,
// silently) or a point after which nothing more can change the outcome.
void DecodeSource(HANDLE source, PairDecoder& decoder) {
  size_t markMatched = 0;  // leading bytes held back because they begin the mark
  bool atStart = true;     // still inside the first bytes that could be the mark
  const auto releaseHeld = [&] {
    for (size_t i = 0; i < markMatched; ++i) decoder.Feed(kUtf8ByteOrderMark[i]);
    atStart = false;
  };
  BYTE c = 0;
  DWORD got = 0;
  while (decoder.state() == PairDecoder::State::kDecoding &&
         ReadFile(source, &c, 1, &got, nullptr) && got == 1) {
    if (atStart) {
      if (c == kUtf8ByteOrderMark[markMatched]) {
        if (++markMatched == kUtf8ByteOrderMark.size()) atStart = false;  // the whole mark
        continue;
      }
      releaseHeld();
    }
    if (!IsSkipped(c)) decoder.Feed(c);
  }
  if (atStart) releaseHeld();  // the source ended inside a partial mark
}

}  // namespace

std::string SourceTooLargeText() {
  return std::string(kSourceTooLargeFailure) + ": " + TooLargeReason();
}

void ConvertToBin(TLinkState& link, const std::string& sourcePath, const std::string& binPath,
                  IReportChannels& report) {
  const DWORD attributes = GetFileAttributesA(sourcePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    TellReason(kSourceMissingFailure, sourcePath, GetLastError());
    report.ShowErrorBox(kSourceMissingText);
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ReportFailureReason(kConvertOperation, kSourceMissingFailure, sourcePath,
                        kSourceIsFolderReason);
    report.ShowErrorBox(kSourceMissingText);
    return;
  }
  HANDLE source = CreateFileA(sourcePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) {
    TellReason(kFileOpenErrorText, sourcePath, GetLastError());
    report.ShowErrorBox(kFileOpenErrorText);
    return;
  }

  // Decode into scratch first: a refused source must leave TxBuffer, TxLength and an
  // existing bin file exactly as they were.
  PairDecoder decoder;
  DecodeSource(source, decoder);
  if (decoder.state() == PairDecoder::State::kOverflow) {
    CloseHandle(source);
    ReportFailureReason(kConvertOperation, kSourceTooLargeFailure, sourcePath, TooLargeReason());
    report.ShowErrorBox(SourceTooLargeText());
    return;
  }

  // The source stays open (unshared) while the bin file is created, so a bin path that names
  // the source fails here and cannot truncate it.
  HANDLE bin = CreateFileA(binPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (bin == INVALID_HANDLE_VALUE) {
    TellReason(kFileCreateErrorText, binPath, GetLastError());
    CloseHandle(source);
    report.ShowErrorBox(kFileCreateErrorText);
    return;
  }

  const int converted = decoder.count();
  std::memcpy(link.TxBuffer, decoder.data(), static_cast<size_t>(converted));
  // TxLength follows what was decoded, so Send never transmits bytes this conversion did not
  // produce, and an empty conversion agrees with the empty bin file it leaves.
  link.TxLength = converted;

  // A bin file shorter than the bytes decoded is a failure, never "converted": a full disk
  // fails the write, and a device may take fewer bytes than it was given.
  DWORD written = 0;
  const BOOL wrote =
      WriteFile(bin, link.TxBuffer, static_cast<DWORD>(converted), &written, nullptr);
  const DWORD writeError = GetLastError();
  CloseHandle(source);
  CloseHandle(bin);  // nothing is buffered above the call: the write's result tells all
  if (!wrote || written != static_cast<DWORD>(converted)) {
    ReportFailureReason(kConvertOperation, kFileWriteErrorText, binPath,
                        wrote ? ShortWriteReason(written, converted) : LastErrorReason(writeError));
    report.ShowErrorBox(kFileWriteErrorText);
    return;
  }
  report.SetStatusLine(std::to_string(converted) + kConvertedSuffix);
}

}  // namespace quillon

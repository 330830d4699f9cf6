#include "TextSave.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "Diagnostics.h"

namespace quillon {

namespace {

constexpr std::string_view kLineBreak = QUILLON_SAVE_CRLF ? "\r\n" : "\n";
// Lines read from the source between two looks at the clock, and the bytes gathered before a
// write: large enough that a write costs little per byte, small enough to stay in the cache.
constexpr int kLinesPerRead = 2048;
constexpr size_t kWriteSize = 1 << 20;
// Names tried for the new file beside the old one before giving up.
constexpr int kTempNameTries = 16;

constexpr char kSaveOperation[] = "Save";
constexpr char kSaveErrorText[] = "FileSave error";
constexpr char kSavedText[] = " lines saved to ";
constexpr char kCancelledText[] = "Save cancelled";
constexpr char kCreateFailed[] = "CreateFile failed";
constexpr char kWriteFailed[] = "WriteFile failed";
constexpr char kCloseFailed[] = "CloseHandle failed";
constexpr char kRenameFailed[] = "MoveFileEx failed";
constexpr char kTextGone[] = "Data view cleared";
constexpr char kTextGoneReason[] = "the data view was cleared while it was being saved";

std::string TempNameBeside(const std::string& path) {
  static std::mt19937 generator{std::random_device{}()};
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(generator()));
  return path + suffix;
}

}  // namespace

std::string_view SavedLineBreak() { return kLineBreak; }

TextFileSave::TextFileSave(const ISaveSource& source, std::string path)
    : source_(source),
      path_(std::move(path)),
      lines_(source.LineCount()),
      lastEnded_(source.LastLineEnded()) {}

TextFileSave::~TextFileSave() {
  if (state_ == SaveState::Writing) Discard();
}

SaveState TextFileSave::Step(std::chrono::steady_clock::duration budget) {
  if (state_ != SaveState::Writing) return state_;
  const auto until = std::chrono::steady_clock::now() + budget;
  if (!opened_ && !Open()) return state_;
  if (!WriteLines(until)) return state_;
  if (next_ == lines_ && Finish()) state_ = SaveState::Saved;
  return state_;
}

void TextFileSave::Cancel() {
  if (state_ != SaveState::Writing) return;
  Discard();
  state_ = SaveState::Cancelled;
}

// An existing name is looked at before a byte is written: a folder or a read-only file is
// refused as the rename would refuse it, and a device is written to as it is.
bool TextFileSave::Open() {
  opened_ = true;
  const DWORD attributes = GetFileAttributesA(path_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return Fail(kCreateFailed, ERROR_ACCESS_DENIED);
    }
    const HANDLE existing =
        CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
      direct_ = GetFileType(existing) != FILE_TYPE_DISK;
      CloseHandle(existing);  // result ignored: opened only to be looked at
    }
  }
  if (direct_) {
    written_ = path_;
    file_ = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  } else {
    for (int attempt = 0; attempt < kTempNameTries && file_ == INVALID_HANDLE_VALUE; ++attempt) {
      written_ = TempNameBeside(path_);
      file_ = CreateFileA(written_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
  }
  if (file_ == INVALID_HANDLE_VALUE) {
    written_.clear();  // nothing of ours to remove
    return Fail(kCreateFailed, GetLastError());
  }
  buffer_.reserve(kWriteSize + kWriteSize / 4);
  return true;
}

// The last line is written without a line break unless one followed it when the save was
// made. Lines appended since come after lines_ and are never read; a text cleared meanwhile
// has fewer lines than the save still needs, and ends the save.
bool TextFileSave::WriteLines(std::chrono::steady_clock::time_point until) {
  while (next_ < lines_) {
    if (source_.LineCount() < lines_) {
      Discard();
      state_ = SaveState::Failed;
      failedStep_ = kTextGone;
      reason_ = kTextGoneReason;
      return false;
    }
    const int ended = lastEnded_ ? lines_ : lines_ - 1;
    const int count = std::min(kLinesPerRead, std::max(ended - next_, 1));
    source_.AppendLines(next_, count, next_ < ended ? kLineBreak : std::string_view(), buffer_);
    next_ += count;
    if (buffer_.size() >= kWriteSize && !Flush()) return false;
    if (std::chrono::steady_clock::now() >= until) break;
  }
  return true;
}

bool TextFileSave::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(buffer_.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file_, buffer_.data() + done, chunk, &written, nullptr)) {
      return Fail(kWriteFailed, GetLastError());
    }
    // A write that reports fewer bytes without an error is a full disk on Windows.
    if (written == 0) return Fail(kWriteFailed, ERROR_DISK_FULL);
    done += written;
  }
  buffer_.clear();
  return true;
}

bool TextFileSave::Finish() {
  if (!Flush()) return false;
  const HANDLE file = file_;
  file_ = INVALID_HANDLE_VALUE;
  if (!CloseHandle(file)) return Fail(kCloseFailed, GetLastError());
  if (direct_) return true;
  if (!MoveFileExA(written_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return Fail(kRenameFailed, GetLastError());
  }
  return true;
}

bool TextFileSave::Fail(const char* step, DWORD error) {
  Discard();
  state_ = SaveState::Failed;
  failedStep_ = step;
  reason_ = LastErrorReason(error);
  return false;
}

void TextFileSave::Discard() {
  if (file_ != INVALID_HANDLE_VALUE) {
    CloseHandle(file_);  // result ignored: the file is dropped
    file_ = INVALID_HANDLE_VALUE;
  }
  if (!direct_ && !written_.empty()) DeleteFileA(written_.c_str());  // best effort
  written_.clear();
}

void ReportSave(const TextFileSave& save, IReportChannels& channels) {
  switch (save.State()) {
    case SaveState::Saved:
      channels.SetStatusLine(std::to_string(save.Lines()) + kSavedText + save.Path());
      break;
    case SaveState::Failed:
      ReportFailureReason(kSaveOperation, save.FailedStep(), save.Path(), save.Reason());
      channels.ShowErrorBox(std::string(kSaveErrorText) + "\n" + save.Reason());
      break;
    case SaveState::Cancelled:
      channels.SetStatusLine(kCancelledText);
      break;
    case SaveState::Writing:
      break;
  }
}

}  // namespace quillon

// Saving the data view's text to a file: a slice at a time, beside the file it replaces.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "Channels.h"
#include "Win32Api.h"

namespace quillon {

// The line break of a saved text: "\r\n" on Windows, "\n" elsewhere.
std::string_view SavedLineBreak();

// What a save reads: the lines of a text.
class ISaveSource {
 public:
  virtual ~ISaveSource() = default;
  virtual int LineCount() const = 0;
  // Whether a line break follows the last line.
  virtual bool LastLineEnded() const = 0;
  // Appends count lines from first on to out in UTF-8, each followed by lineBreak.
  virtual void AppendLines(int first, int count, std::string_view lineBreak,
                           std::string& out) const = 0;
};

enum class SaveState { Writing, Saved, Failed, Cancelled };

// Saves the lines that the source holds when the save is made (and the line break after the
// last one, if there is one), whatever is appended to the source meanwhile: the file holds
// whole lines only. Each Step writes for about its budget and returns, so that the caller can
// serve its events (a port to read) between steps.
//
// An existing file is never cut short: the text goes to a new file beside it (the same name
// with ".<hex>.tmp" added, in the same folder), which is renamed over the old one once all of
// it is written and closed (MoveFileExA with MOVEFILE_REPLACE_EXISTING). A failure, a cancel or
// a save dropped unfinished removes the new file and leaves the old one as it was. A read-only
// file or a folder of that name is refused before anything is written. A name that stands for
// a device (a character device or a pipe, e.g. /dev/null) is written to directly.
class TextFileSave {
 public:
  TextFileSave(const ISaveSource& source, std::string path);
  ~TextFileSave();
  TextFileSave(const TextFileSave&) = delete;
  TextFileSave& operator=(const TextFileSave&) = delete;

  // Opens the file at the first step, writes lines until all are written or budget has
  // passed, and at the last one closes and renames. Does nothing once the save has ended.
  SaveState Step(std::chrono::steady_clock::duration budget);
  // Ends a save that is writing: the new file is removed, the old one stays.
  void Cancel();

  SaveState State() const { return state_; }
  const std::string& Path() const { return path_; }
  // The lines saved (fixed when the save is made) and those written so far.
  int Lines() const { return lines_; }
  int LinesWritten() const { return next_; }
  // After a failure: the step that failed ("CreateFile failed", "WriteFile failed", ...) and
  // why, in the system's words.
  const std::string& FailedStep() const { return failedStep_; }
  const std::string& Reason() const { return reason_; }

 private:
  bool Open();
  bool WriteLines(std::chrono::steady_clock::time_point until);
  bool Flush();
  bool Finish();
  bool Fail(const char* step, DWORD error);
  // Closes the handle and removes the new file (not a device written to directly).
  void Discard();

  const ISaveSource& source_;
  std::string path_;
  std::string written_;  // the file written: path_, or the new file beside it
  int lines_ = 0;
  bool lastEnded_ = false;
  int next_ = 0;  // the next line to write
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool direct_ = false;
  bool opened_ = false;
  std::string buffer_;
  SaveState state_ = SaveState::Writing;
  std::string failedStep_;
  std::string reason_;
};

// Tells how a save ended: saved, the status line "<lines> lines saved to <path>"; failed, the
// error box "FileSave error" with the reason on a line of its own, and the reason line on
// stderr; cancelled, the status line "Save cancelled".
void ReportSave(const TextFileSave& save, IReportChannels& channels);

}  // namespace quillon

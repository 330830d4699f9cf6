// What the user may do to the data view's text, as an edit control decides it: whether the view
// is read-only, how long the text may grow, and whether the user has changed it. The editor asks
// it once for each of the user's edits (MemoEditor.h); the program's own changes pass it by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl::internal {

class MemoPolicy {
 public:
  // No limit at all, the editor's own default; a backend may set the one its toolkit promises.
  static constexpr int64_t kNoLimit = INT64_MAX;

  // A read-only view refuses every edit of the user's; the program may still change the text.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // The most the user may make the text hold, counted as an edit control counts its limit: in
  // UTF-16 units, a line break as two ("\r\n"). The program's changes may pass it.
  int64_t TextLimit() const { return limit_; }
  void SetTextLimit(int64_t units) { limit_ = units; }

  // Set by each of the user's edits that changes the text, never by the program's SetText or
  // AddLine; cleared or set again by the program alone.
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // What of text fits in room units counted as the limit counts them: text itself when all of
  // it does, otherwise its start, cut before the first character that would not fit (a
  // surrogate pair and a line break are never cut in two), line breaks then as "\r\n".
  static std::string Fitting(std::string_view text, int64_t room);

 private:
  bool readOnly_ = false;
  bool modified_ = false;
  int64_t limit_ = kNoLimit;
};

}  // namespace vcl::internal

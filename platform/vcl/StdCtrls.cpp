// What the standard controls do alike on every window system.
#include "StdCtrls.h"

#include <stdexcept>
#include <string>

#include "internal/Backend.h"
#include "internal/MemoEditor.h"

using vcl::internal::EditorOf;

// ---- TLabel ----

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustSize();
}

void TLabel::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  // With AutoSize on, the width and height just set give way to the caption's size; left and top
  // stay as asked.
  AdjustSize();
}

// ---- TMemo ----

TScrollStyle TMemo::ScrollBars() const {
  // The style is not stored in the memo: it is put together from the bars the view shows.
  const vcl::internal::ShownScrollBars shown = vcl::internal::ScrollBarsOf(*this);
  if (shown.horizontal && shown.vertical) return TScrollStyle::ssBoth;
  if (shown.horizontal) return TScrollStyle::ssHorizontal;
  return shown.vertical ? TScrollStyle::ssVertical : TScrollStyle::ssNone;
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
  const bool horizontal =
      scrollBars == TScrollStyle::ssHorizontal || scrollBars == TScrollStyle::ssBoth;
  const bool vertical =
      scrollBars == TScrollStyle::ssVertical || scrollBars == TScrollStyle::ssBoth;
  vcl::internal::ShowScrollBars(*this, horizontal, vertical);
}

// Read from the editing core, not the view, so lines still held back by BeginUpdate are included.
std::string TMemo::Text() const { return EditorOf(*this).Lines().Text(); }

bool TMemo::WordWrap() const { return EditorOf(*this).WordWrap(); }

void TMemo::SetWordWrap(bool wordWrap) { EditorOf(*this).Layout().SetWordWrap(wordWrap); }

int TMemo::LineRowCount(int index) const {
  // The editor keeps one more block than there are lines when the text ends with a line break:
  // "a\n" is one line in two blocks, so index 1 is refused here although a block stands there.
  if (index < 0 || index >= Lines->Count()) {
    throw std::out_of_range("Line index out of bounds (" + std::to_string(index) + ")");
  }
  return EditorOf(*this).Layout().RowsOf(index);
}

int TMemo::TopLine() const { return EditorOf(*this).Layout().Top().block; }

void TMemo::SelectAll() { EditorOf(*this).SelectAll(); }

// ---- TStrings ----

int TStrings::Count() const { return EditorOf(memo_).Lines().StringCount(); }

std::string TStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return EditorOf(memo_).Lines().Block(index);
}

void TStrings::AppendUtf8(int first, int count, std::string_view lineBreak,
                          std::string& out) const {
  // An empty range is accepted before the bounds are checked, whatever first is.
  if (count <= 0) return;
  // The message names the last line asked for: first 2 and count 3 in a memo of 4 lines reports
  // index 4.
  if (first < 0 || first + count > Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(first + count - 1) + ")");
  }
  EditorOf(memo_).Lines().AppendUtf8(first, count, lineBreak, out);
}

bool TStrings::LastLineEnded() const {
  const auto& lines = EditorOf(memo_).Lines();
  // A final line break leaves an empty block that is not counted as a line: "a\n" has 1 line and 2
  // blocks (true), "a\nb" has 2 of each (false). A memo without lines has no last line to end.
  return lines.StringCount() > 0 && lines.StringCount() < lines.BlockCount();
}

void TStrings::Add(const std::string& line) { EditorOf(memo_).AddLine(line); }

void TStrings::Clear() { memo_.SetText(std::string()); }

// The hold is kept by the editor; TStrings has no state beyond the reference to its memo.
void TStrings::BeginUpdate() { EditorOf(memo_).HoldUpdates(); }

void TStrings::EndUpdate() { EditorOf(memo_).ReleaseUpdates(); }

// What UI Automation's provider reads of the data view and asks it to do, in character offsets
// as assistive technology counts them (UTF-16 units, one for each line break): the text's units
// (the core's MemoTextUnits, over the view's document and layout), its text, the rows in sight
// with their rectangles on the screen, the place under a point, the caret and the selection,
// scrolling. It reads the view through the view's public accessors only, and the provider sees
// nothing else of the view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Win32Api.h"
#include "internal/TextUnits.h"

namespace vcl::internal {

class MemoView;

class MemoUiaSite {
 public:
  // The data view of window; none once the window or its view is gone.
  static std::optional<MemoUiaSite> Of(HWND window);

  HWND Window() const;
  bool ReadOnly() const;

  // ---- the text ----
  // Characters, lines (rows), paragraphs (blocks), words, pages and the text between offsets.
  const MemoTextUnits& Units() const { return units_; }
  int64_t Length() const { return units_.Length(); }
  // The text from start up to end, a line break as "\n": only the blocks it touches are read.
  std::u16string Text(int64_t start, int64_t end) const { return units_.Text16(start, end); }

  // ---- the rows in sight ----
  // From the start of the first row in sight to the end of the last one.
  std::pair<int64_t, int64_t> Visible() const;
  // One rectangle on the screen for each row in sight that the text from start up to end
  // covers, from its first covered character to its last, within the client area.
  std::vector<RECT> Rectangles(int64_t start, int64_t end) const;
  // The place between characters nearest a point on the screen.
  int64_t OffsetAt(POINT screen) const;
  // The window's client area on the screen.
  RECT ClientOnScreen() const;

  // ---- the caret, the selection, scrolling ----
  int64_t Anchor() const;
  int64_t Caret() const;
  void Select(int64_t anchor, int64_t caret);
  // Scrolls the least that brings offset's row into sight, or puts it at the top (toTop) or
  // at the bottom of the rows in sight.
  void ScrollIntoView(int64_t offset, bool toTop);

 private:
  explicit MemoUiaSite(MemoView& view);
  MemoView* view_;
  MemoTextUnits units_;
};

}  // namespace vcl::internal

// Over the editor and its layout: offsets are the editor's (64-bit, as the text's), the rows,
// their places and the points those of the layout, which the view draws as it says.
#include "internal/MemoUiaSite.h"

#include <algorithm>

#include "internal/MemoView.h"

namespace vcl::internal {

std::optional<MemoUiaSite> MemoUiaSite::Of(HWND window) {
  MemoView* view = MemoView::Of(window);
  if (view == nullptr) return std::nullopt;
  return MemoUiaSite(*view);
}

HWND MemoUiaSite::Window() const { return view_->window_; }

bool MemoUiaSite::ReadOnly() const { return view_->Editor().Policy().ReadOnly(); }

int64_t MemoUiaSite::Length() const { return view_->editor_.CharacterCount(); }

int64_t MemoUiaSite::LineCount() const { return view_->editor_.Lines().BlockCount(); }

int64_t MemoUiaSite::LineOf(int64_t offset) const {
  return view_->editor_.Lines().BlockAt(std::clamp<int64_t>(offset, 0, Length()));
}

int64_t MemoUiaSite::LineStart(int64_t line) const {
  return view_->editor_.Lines().StartOf(static_cast<int>(line));
}

int64_t MemoUiaSite::LineLength(int64_t line) const {
  return view_->editor_.Lines().BlockLength(static_cast<int>(line));
}

std::u16string MemoUiaSite::LineText(int64_t line) const {
  return view_->editor_.BlockText(static_cast<int>(line));
}

std::u16string MemoUiaSite::Text(int64_t start, int64_t end) const {
  std::u16string text;
  const int64_t length = Length();
  start = std::clamp<int64_t>(start, 0, length);
  end = std::clamp<int64_t>(end, start, length);
  if (start == end) return text;
  text.reserve(static_cast<size_t>(end - start));
  for (int64_t line = LineOf(start); line < LineCount(); ++line) {
    const int64_t lineStart = LineStart(line);
    if (lineStart >= end) break;
    const std::u16string lineText = LineText(line);
    const int64_t from = std::max<int64_t>(start - lineStart, 0);
    const int64_t to = std::min<int64_t>(end - lineStart, static_cast<int64_t>(lineText.size()));
    if (from < to) {
      text.append(lineText, static_cast<size_t>(from), static_cast<size_t>(to - from));
    }
    // The line break stands one past the line's characters.
    const int64_t breakAt = lineStart + static_cast<int64_t>(lineText.size());
    if (line + 1 < LineCount() && breakAt >= start && breakAt < end) text += u'\n';
  }
  return text;
}

int MemoUiaSite::RowsInSight() const { return view_->Layout().PageRows(); }

int64_t MemoUiaSite::TopLine() const { return view_->Layout().Top().block; }

// A row partly in sight counts, as UI Automation counts the lines in sight: the layout's rows in
// sight are those whose top is in the view.
std::pair<int64_t, int64_t> MemoUiaSite::Visible() const {
  const MemoEditor& editor = view_->editor_;
  const std::vector<RowInSight> rows = view_->Layout().RowsInSight(Selection{});
  if (rows.empty()) return {0, 0};
  return {editor.OffsetOf({rows.front().row.block, rows.front().start}),
          editor.OffsetOf({rows.back().row.block, rows.back().end})};
}

std::vector<RECT> MemoUiaSite::RowRectangles(int64_t start, int64_t end) const {
  std::vector<RECT> rectangles;
  if (start >= end) return rectangles;
  const MemoEditor& editor = view_->editor_;
  const MemoLayout& layout = view_->Layout();
  RECT client{};
  GetClientRect(view_->window_, &client);
  for (const RowInSight& row : layout.RowsInSight(Selection{})) {
    const int block = row.row.block;
    const int64_t blockStart = editor.Lines().StartOf(block);
    const bool lastRowOfBlock = row.row.row + 1 == layout.RowsOf(block);
    const bool withBreak = lastRowOfBlock && block + 1 < editor.Lines().BlockCount();
    const int64_t rowStart = blockStart + row.start;
    const int64_t rowEnd = blockStart + row.end;
    const int64_t from = std::max(start, rowStart);
    if (from < std::min(end, rowEnd + (withBreak ? 1 : 0))) {
      const int64_t to = std::max(from, std::min(end, rowEnd));
      // Measured from the row's start: the end of a wrapped row is also the next row's start.
      const auto x = [&](int64_t offset) {
        return row.x + layout.Width(block, row.start, static_cast<int>(offset - blockStart));
      };
      RECT rectangle{x(from), row.y, x(to),
                     std::min<LONG>(row.y + layout.Metrics().rowHeight, client.bottom)};
      rectangle.left = std::clamp(rectangle.left, 0L, client.right);
      rectangle.right = std::clamp(rectangle.right, rectangle.left, client.right);
      MapWindowPoints(view_->window_, nullptr, reinterpret_cast<POINT*>(&rectangle), 2);
      rectangles.push_back(rectangle);
    }
    if (rowEnd >= end) break;
  }
  return rectangles;
}

int64_t MemoUiaSite::OffsetAt(POINT screen) const {
  ScreenToClient(view_->window_, &screen);
  RECT client{};
  GetClientRect(view_->window_, &client);
  const int x = std::clamp(static_cast<int>(screen.x), 0, std::max(0, int(client.right) - 1));
  const int y = std::clamp(static_cast<int>(screen.y), 0, std::max(0, int(client.bottom) - 1));
  return view_->editor_.OffsetOf(view_->Layout().PlaceAt({x, y}));
}

RECT MemoUiaSite::ClientOnScreen() const {
  RECT client{};
  GetClientRect(view_->window_, &client);
  MapWindowPoints(view_->window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

int64_t MemoUiaSite::Anchor() const { return view_->editor_.OffsetOf(view_->editor_.Anchor()); }

int64_t MemoUiaSite::Caret() const { return view_->editor_.OffsetOf(view_->editor_.Caret()); }

void MemoUiaSite::Select(int64_t anchor, int64_t caret) {
  MemoEditor& editor = view_->editor_;
  const int64_t length = Length();
  editor.Select(editor.PlaceOf(std::clamp<int64_t>(anchor, 0, length)),
                editor.PlaceOf(std::clamp<int64_t>(caret, 0, length)));
}

// The layout tells the view of each move.
void MemoUiaSite::ScrollIntoView(int64_t offset, bool toTop) {
  MemoLayout& layout = view_->Layout();
  const ViewPlace place = view_->editor_.PlaceOf(std::clamp<int64_t>(offset, 0, Length()));
  const int rowsAbove = toTop ? 0 : RowsInSight() - 1;
  layout.ScrollTo(place.block, layout.Shift());
  layout.ScrollRows(layout.RowOf(place) - rowsAbove);
  if (!layout.WordWrap()) layout.ShowPlace(place);  // and sideways
}

}  // namespace vcl::internal

// Over today's MemoEditor and MemoView: offsets are the editor's, the rows those the editor
// keeps for the blocks in sight, x positions measured as the view draws them. When the editor
// owns the layout, only this file changes: Visible and RowRectangles walk the layout's rows in
// sight (a row's x plus Width from its start), OffsetAt asks it for the place at a point, and
// ScrollIntoView and the metrics come from it instead of the view.
#include "internal/MemoUiaSite.h"

#include <algorithm>

#include "internal/MemoView.h"

namespace vcl::internal {
namespace {

int ToInt(int64_t offset, int64_t length) {
  return static_cast<int>(std::clamp<int64_t>(offset, 0, length));
}

}  // namespace

std::optional<MemoUiaSite> MemoUiaSite::Of(HWND window) {
  MemoView* view = MemoView::Of(window);
  if (view == nullptr) return std::nullopt;
  return MemoUiaSite(*view);
}

HWND MemoUiaSite::Window() const { return view_->window_; }

bool MemoUiaSite::ReadOnly() const { return view_->readOnly_; }

int64_t MemoUiaSite::Length() const { return view_->editor_.CharacterCount(); }

int64_t MemoUiaSite::LineCount() const { return view_->editor_.Lines().BlockCount(); }

int64_t MemoUiaSite::LineOf(int64_t offset) const { return view_->editor_.Lines().BlockAt(offset); }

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

int MemoUiaSite::RowsInSight() const { return view_->RowsInSight(); }

int64_t MemoUiaSite::TopLine() const { return view_->editor_.Top().block; }

// A row partly in sight counts, as UI Automation counts the lines in sight.
std::pair<int64_t, int64_t> MemoUiaSite::Visible() const {
  MemoEditor& editor = view_->editor_;
  RECT client{};
  GetClientRect(view_->window_, &client);
  const int rows =
      std::max(1, (static_cast<int>(client.bottom) - MemoView::kTopMargin + view_->rowHeight_ - 1) /
                      view_->rowHeight_);
  RowPlace row = editor.Top();
  const int64_t start = editor.OffsetOf({row.block, view_->RowSpan(row).first});
  for (int down = 1; down < rows && editor.RowDown(row); ++down) {
  }
  return {start, editor.OffsetOf({row.block, view_->RowSpan(row).second})};
}

std::vector<RECT> MemoUiaSite::RowRectangles(int64_t start, int64_t end) const {
  std::vector<RECT> rectangles;
  const auto [first, last] = Visible();
  if (start >= end || end <= first || start > last) return rectangles;
  MemoEditor& editor = view_->editor_;
  RECT client{};
  GetClientRect(view_->window_, &client);
  const int left = MemoView::kSideMargin - editor.Shift();
  RowPlace row = editor.Top();
  for (int y = MemoView::kTopMargin; y < client.bottom; y += view_->rowHeight_) {
    const auto [fromColumn, toColumn] = view_->RowSpan(row);
    const int64_t blockStart = editor.Lines().StartOf(row.block);
    const bool lastRowOfBlock = row.row + 1 == editor.RowsOf(row.block);
    const bool withBreak = lastRowOfBlock && row.block + 1 < editor.Lines().BlockCount();
    const int64_t rowStart = blockStart + fromColumn;
    const int64_t rowEnd = blockStart + toColumn;
    const int64_t from = std::max(start, rowStart);
    if (from < std::min(end, rowEnd + (withBreak ? 1 : 0))) {
      const int64_t to = std::max(from, std::min(end, rowEnd));
      // Measured from the row's start: the end of a wrapped row is also the next row's start.
      const auto x = [&](int64_t offset) {
        return left + view_->Width(row.block, fromColumn, static_cast<int>(offset - blockStart));
      };
      RECT rectangle{x(from), y, x(to), std::min<LONG>(y + view_->rowHeight_, client.bottom)};
      rectangle.left = std::clamp(rectangle.left, 0L, client.right);
      rectangle.right = std::clamp(rectangle.right, rectangle.left, client.right);
      MapWindowPoints(view_->window_, nullptr, reinterpret_cast<POINT*>(&rectangle), 2);
      rectangles.push_back(rectangle);
    }
    if (rowEnd >= end || !editor.RowDown(row)) break;
  }
  return rectangles;
}

int64_t MemoUiaSite::OffsetAt(POINT screen) const {
  ScreenToClient(view_->window_, &screen);
  RECT client{};
  GetClientRect(view_->window_, &client);
  const int x = std::clamp(static_cast<int>(screen.x), 0, std::max(0, int(client.right) - 1));
  const int y = std::clamp(static_cast<int>(screen.y), 0, std::max(0, int(client.bottom) - 1));
  return view_->editor_.OffsetOf(view_->PlaceAt(x, y));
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
  editor.Select(editor.PlaceOf(ToInt(anchor, length)), editor.PlaceOf(ToInt(caret, length)));
}

void MemoUiaSite::ScrollIntoView(int64_t offset, bool toTop) {
  MemoEditor& editor = view_->editor_;
  const ViewPlace place = editor.PlaceOf(ToInt(offset, Length()));
  const int rowsAbove = toTop ? 0 : RowsInSight() - 1;
  editor.ScrollTo(place.block, editor.Shift());
  editor.ScrollRows(editor.RowOf(place) - rowsAbove);
  if (!editor.WordWrap()) editor.ShowPlace(place);  // and sideways
  view_->ViewMoved();
}

}  // namespace vcl::internal

// Over the editor and its layout, through the view's public accessors: offsets are the
// editor's (64-bit, as the text's), the rows, their places and the points those of the layout,
// which the view draws as it says. The units and the text are the core's; what is left here is
// the window's: client coordinates to the screen and back, and clipping to the client area.
#include "internal/MemoUiaSite.h"

#include <algorithm>

#include "internal/MemoView.h"

namespace vcl::internal {

MemoUiaSite::MemoUiaSite(MemoView& view)
    : view_(&view), units_(view.Editor().Document(), view.Layout()) {}

std::optional<MemoUiaSite> MemoUiaSite::Of(HWND window) {
  MemoView* view = MemoView::Of(window);
  if (view == nullptr) return std::nullopt;
  return MemoUiaSite(*view);
}

HWND MemoUiaSite::Window() const { return view_->Window(); }

bool MemoUiaSite::ReadOnly() const { return view_->ReadOnly(); }

// A row partly in sight counts, as UI Automation counts the lines in sight: the layout's rows in
// sight are those whose top is in the view.
std::pair<int64_t, int64_t> MemoUiaSite::Visible() const {
  const MemoEditor& editor = view_->Editor();
  const std::vector<RowInSight> rows = view_->Layout().RowsInSight(Selection{});
  if (rows.empty()) return {0, 0};
  return {editor.OffsetOf({rows.front().row.block, rows.front().start}),
          editor.OffsetOf({rows.back().row.block, rows.back().end})};
}

std::vector<RECT> MemoUiaSite::Rectangles(int64_t start, int64_t end) const {
  std::vector<RECT> rectangles;
  RECT client{};
  GetClientRect(view_->Window(), &client);
  for (const ViewRect& row : units_.Rectangles(start, end)) {
    RECT rectangle{row.left, row.top, row.right, std::min<LONG>(row.bottom, client.bottom)};
    rectangle.left = std::clamp<LONG>(rectangle.left, 0, client.right);
    rectangle.right = std::clamp<LONG>(rectangle.right, rectangle.left, client.right);
    MapWindowPoints(view_->Window(), nullptr, reinterpret_cast<POINT*>(&rectangle), 2);
    rectangles.push_back(rectangle);
  }
  return rectangles;
}

int64_t MemoUiaSite::OffsetAt(POINT screen) const {
  ScreenToClient(view_->Window(), &screen);
  RECT client{};
  GetClientRect(view_->Window(), &client);
  const int x = std::clamp(static_cast<int>(screen.x), 0, std::max(0, int(client.right) - 1));
  const int y = std::clamp(static_cast<int>(screen.y), 0, std::max(0, int(client.bottom) - 1));
  return view_->Editor().OffsetOf(view_->Layout().PlaceAt({x, y}));
}

RECT MemoUiaSite::ClientOnScreen() const {
  RECT client{};
  GetClientRect(view_->Window(), &client);
  MapWindowPoints(view_->Window(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

int64_t MemoUiaSite::Anchor() const { return view_->Editor().OffsetOf(view_->Editor().Anchor()); }

int64_t MemoUiaSite::Caret() const { return view_->Editor().OffsetOf(view_->Editor().Caret()); }

void MemoUiaSite::Select(int64_t anchor, int64_t caret) {
  MemoEditor& editor = view_->Editor();
  const int64_t length = Length();
  editor.Select(editor.PlaceOf(std::clamp<int64_t>(anchor, 0, length)),
                editor.PlaceOf(std::clamp<int64_t>(caret, 0, length)));
}

// The layout tells the view of each move.
void MemoUiaSite::ScrollIntoView(int64_t offset, bool toTop) {
  MemoLayout& layout = view_->Layout();
  const ViewPlace place = view_->Editor().PlaceOf(std::clamp<int64_t>(offset, 0, Length()));
  const int rowsAbove = toTop ? 0 : layout.PageRows() - 1;
  layout.ScrollTo(place.block, layout.Shift());
  layout.ScrollRows(layout.RowOf(place) - rowsAbove);
  if (!layout.WordWrap()) layout.ShowPlace(place);  // and sideways
}

}  // namespace vcl::internal

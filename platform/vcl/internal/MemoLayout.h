// Where the data view's text stands on the screen, whatever draws it: each block's characters'
// positions, the rows it wraps into, the rows before each block over the whole text, the top of
// the view, the place under a point and the point of a place, the rows in sight with their
// selected runs, and scrolling. A backend's surface measures a block and draws what this says.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/MemoDocument.h"
#include "internal/MemoLines.h"

namespace vcl::internal {

// A row of the view: a block and a row of it.
struct RowPlace {
  int block = 0;
  int row = 0;
  friend bool operator==(const RowPlace&, const RowPlace&) = default;
  friend auto operator<=>(const RowPlace&, const RowPlace&) = default;
};

// A point in the view, in the surface's units, from the top left of the area the text is drawn
// in.
struct ViewPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
};

// A block measured on one row: x[i] is where its unit i starts, x[units] where the last ends
// (x[0] == 0, never decreasing); width is the block's width as the surface counts it, which
// may leave out trailing blanks.
struct BlockMeasure {
  std::vector<double> x;
  double width = 0;
};

// What a backend does for the layout: measures a block in the view's font in one call. text is
// the block's text as the lines hold it, read once for the measure and the wrap.
class MemoSurface {
 public:
  virtual ~MemoSurface() = default;
  virtual void MeasureBlock(int block, std::string_view text, BlockMeasure& out) = 0;
};

// What the backend hears of the layout and of the editor above it, each told once it is made
// but a removal.
class MemoObserver {
 public:
  virtual ~MemoObserver() = default;
  // The characters from start up to end are about to go; they can still be read.
  virtual void Removing(int64_t start, int64_t end) = 0;
  virtual void Inserted(int64_t start, int64_t end) = 0;
  // The rows and measures of the blocks from first up to (not including) end are forgotten:
  // what the backend made for them is stale. kToTheEnd stands for every block from first on.
  static constexpr int kToTheEnd = -1;
  virtual void RowsForgotten(int first, int end) = 0;
  // The caret stood at previous; hadSelection: a selection was there before the move.
  virtual void CaretMoved(ViewPlace previous, bool hadSelection) = 0;
  // The top of the view or the horizontal shift may have moved, or the text the scroll bars
  // reach over may have grown (lines added that leave the view where it is).
  virtual void ViewMoved() = 0;
  // Blocks keep the rows they had at an earlier width or font (MemoLayout::HasStaleRows): the
  // backend calls MemoLayout::CountStaleRows from its event loop, a slice at a time, until it
  // says that none are left. Told again by each change that leaves some.
  virtual void StaleRowsLeft() {}
  // An edit of the user's was refused (a read-only view) or cut short (the text limit): the
  // backend may tell the user as its toolkit does.
  virtual void EditRefused() {}
};

// The margins and the height of a row, in the surface's units.
struct ViewMetrics {
  int rowHeight = 1;
  int topMargin = 0;   // above the first row
  int sideMargin = 0;  // left and right of the text
};

// A row in sight: its columns from start up to end, the selected ones from selectedFrom up to
// selectedTo (equal when none is), its top y and the x at which its start is drawn.
struct RowInSight {
  RowPlace row;
  int start = 0;
  int end = 0;
  int selectedFrom = 0;
  int selectedTo = 0;
  int y = 0;
  int x = 0;
};

// A scroll bar: positions from 0 up to (not including) count, page of them in sight at once,
// the first of them at position.
struct ScrollBarRange {
  int count = 0;
  int page = 1;
  int position = 0;
  friend bool operator==(const ScrollBarRange&, const ScrollBarRange&) = default;
};

// A scroll bar's arrows, its track and its ends.
enum class ScrollStep { LineBack, LineForward, PageBack, PageForward, Start, End };

// The number of rows before each block over the whole text, kept in groups of 64 blocks: the
// rows before each group, and a bit a block for a block of two rows, which is all a view of
// lines of one or two rows needs (a quarter of a byte a line, and nothing that grows with a
// line's text); a group with a block of more rows keeps each block's count. The blocks are
// counted from the first up to Counted(); a change forgets only the blocks it changed, and the
// blocks after it keep their counts.
class RowIndex {
 public:
  int Counted() const { return counted_; }
  // Rows of the counted blocks.
  int64_t Rows() const { return rows_; }
  // The rows before block, which is at most Counted().
  int64_t Before(int block) const;
  // The row of the given index among the counted rows (index < Rows()).
  RowPlace At(int64_t index) const;
  // Counts the next block.
  void Add(int rows);
  // Forgets every block from block on.
  void Truncate(int block);
  // The blocks from first up to oldEnd were replaced by blocks counted in counts, one each: the
  // counted blocks after them keep their rows. When oldEnd is counted, counts has every new
  // block's count.
  void Replace(int first, int oldEnd, const std::vector<int>& counts);
  void Clear() { Truncate(0); }

 private:
  static constexpr int kGroup = 64;
  struct Group {
    int64_t before = 0;         // rows before the group's first block
    std::uint64_t twoRows = 0;  // bit k: block k of the group takes two rows
    std::vector<int> counts;    // each block's rows, when one takes more than two
  };
  // The rows of the group's first blocks up to (not including) k.
  static int64_t RowsInGroup(const Group& group, int k);
  static int RowsOf(const Group& group, int k);

  std::vector<Group> groups_;
  int counted_ = 0;
  int64_t rows_ = 0;
};

// The rows before each block at the current width, and while a change of width or font is
// being counted again, the rows that the blocks not counted again yet had before it: blocks are
// counted afresh from the first up to Frontier(), and from there up to Counted() keep their
// stale counts (a row or so off), so that every question is answered at once from both. The
// stale counts are the earlier index itself, moved; they go once the frontier reaches them.
class RowCounts {
 public:
  // Blocks with a count, fresh or stale, and those counted at the current width.
  int Counted() const { return HasStale() ? stale_.Counted() : fresh_.Counted(); }
  int Frontier() const { return fresh_.Counted(); }
  bool HasStale() const { return stale_.Counted() > fresh_.Counted(); }
  int64_t Rows() const { return Before(Counted()); }
  // The rows before block, which is at most Counted(): exact up to the frontier.
  int64_t Before(int block) const;
  // The row of the given index (index < Rows()); past the frontier, the row may be beyond the
  // block's rows at the current width.
  RowPlace At(int64_t index) const;
  // Counts the next block after Counted() (at the current width).
  void Add(int rows);
  // Counts the block at the frontier at the current width, in place of its stale count.
  void Recount(int rows);
  // As RowIndex::Replace; the stale counts past the change keep their blocks.
  void Replace(int first, int oldEnd, const std::vector<int>& counts);
  // The width or the font changed: every count becomes stale, and the frontier goes back to
  // the first block.
  void Restale();
  void Clear();

 private:
  void DropStaleWhenReached();

  RowIndex fresh_;
  // Numbered as the text's blocks: those before the frontier are not read.
  RowIndex stale_;
};

class MemoLayout {
 public:
  // The most stale blocks that a change of width or font counts again at once, as a short text's
  // are; beyond it, CountStaleRows counts them.
  static constexpr int kStaleBlocksCountedAtOnce = 256;

  MemoLayout(const MemoLines& lines, MemoSurface& surface, MemoObserver& observer);

  // ---- the page and what it forgets ----
  void SetMetrics(const ViewMetrics& metrics);
  const ViewMetrics& Metrics() const { return metrics_; }
  // The area the text is drawn in, margins included: the width that text wraps at is width less
  // the side margins, the rows in sight those whose top is above height.
  void SetViewport(int width, int height);
  // The width that text wraps at and the rows of a page, as SetViewport makes them.
  void SetPage(int width, int rows);
  int PageWidth() const { return width_; }
  int PageRows() const { return pageRows_; }
  int ViewHeight() const { return height_; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  // Forgets every block's measures, as when the font changes; their rows are counted again as
  // after a change of width.
  void Remeasure();
  // The blocks from first up to oldEnd are now those from first up to newEnd: their rows and
  // measures are forgotten, and those of every later block kept in sight.
  void TextChanged(int first, int oldEnd, int newEnd);
  // The whole text was replaced: everything is forgotten and the view goes to the top.
  void TextReplaced();
  // Whether the rows of new blocks are counted as they come, so that a question about rows over
  // the whole text is answered at once: for a surface that measures without a toolkit's layout.
  void CountRowsAsTheyCome(bool count) { countAsTheyCome_ = count; }

  // ---- one block ----
  // The block's measure, made when first needed and kept while the block is in sight.
  const BlockMeasure& Measure(int block) const;
  // The width of the columns from up to to of block drawn on one row.
  int Width(int block, int from, int to) const;
  // The columns at which block's rows start: the first is 0.
  const std::vector<int>& RowStarts(int block) const;
  int RowsOf(int block) const { return static_cast<int>(RowStarts(block).size()); }
  // The row of block that holds column (the last row for one past the end).
  int RowOf(ViewPlace place) const;
  // The columns of row: where it starts and where the next starts (the block's end for the last).
  std::pair<int, int> RowSpan(RowPlace row) const;
  // The start of place's row, or its end: a wrapped row ends before the break, so that the
  // caret stays on it.
  ViewPlace RowEdge(ViewPlace place, bool end) const;
  // The x of place from the start of its row, and the column of row nearest x.
  int XOf(ViewPlace place) const;
  int ColumnAtX(RowPlace row, int x) const;
  // Steps place one row up or down; false, leaving it, at the first or last row of the text.
  bool RowUp(RowPlace& place) const;
  bool RowDown(RowPlace& place) const;

  // ---- rows over the whole text ----
  // The rows before block (block == BlockCount(): all rows), and before place's row.
  int64_t RowIndexOf(int block) const;
  int64_t RowIndexOf(ViewPlace place) const { return RowIndexOf(place.block) + RowOf(place); }
  int64_t RowCount() const { return RowIndexOf(lines_.BlockCount()); }
  // The row of the given index; none past the last.
  std::optional<RowPlace> RowAtIndex(int64_t index) const;
  // After a change of width or font, the blocks not counted again yet answer the questions above
  // with the rows they had before it (a row or so off), and the blocks before them exactly: no
  // question walks the text. Whether such blocks are left; counts the next of them again, up to
  // blocks of them, and tells whether some are still left.
  bool HasStaleRows() const { return cache_.index.HasStale(); }
  bool CountStaleRows(int blocks);
  // The same for about slice of wall time, a slice of a backend's event loop, so that the events
  // that come meanwhile wait no longer.
  bool CountStaleRowsFor(std::chrono::milliseconds slice);

  // ---- the view ----
  // The first row in sight, and, without word wrap, how far the view is shifted to the left.
  RowPlace Top() const { return top_; }
  int Shift() const { return shift_; }
  // Puts the view's top row and shift where a scroll bar says, within the text. Each scroll,
  // whichever call makes it, tells the observer that the view moved.
  void ScrollTo(int block, int shift);
  // Moves the first row in sight by rows (negative: up), within the text: never lower than the
  // top that puts the last row on the last whole row in sight.
  void ScrollRows(int rows);
  // A turn of the wheel by delta (120 a notch; a touchpad sends fractions, which add up until a
  // notch is whole), rowsPerNotch rows a notch.
  void Wheel(int delta, int rowsPerNotch);
  // Brings place into sight with the least movement.
  void ShowPlace(ViewPlace place);
  // Whether the last row of the text is among the rows of a page from the top of the view.
  bool LastRowInSight() const;
  // Brings the last row into sight with the least movement, the horizontal shift as it is: the
  // view follows the end of a text that grows.
  void ShowLastRow();
  // The widest block measured.
  int Widest() const { return cache_.widest; }

  // ---- the scroll bars ----
  // The vertical bar counts rows where they are counted as they come (or the text is not
  // wrapped, when a block is a row), and blocks otherwise, so that showing it never counts the
  // rows of the whole text; the horizontal bar counts the pixels of the widest block measured,
  // and nothing with word wrap.
  ScrollBarRange VerticalBar() const;
  ScrollBarRange HorizontalBar() const;
  // Moves the view where the bars were dragged to, within the text.
  void ScrollToBars(int vertical, int horizontal);
  // A click on a bar's arrow (lineWidth pixels sideways), its track or a move to one of its ends.
  void ScrollBarStep(bool vertical, ScrollStep step, int lineWidth);

  // ---- points ----
  // The y of block's first row; none for a block above the top row's block or one that starts
  // below the view.
  std::optional<int> BlockTop(int block) const;
  // The top left of place's cell, in sight or not; none for a place above the top row's block or
  // below the view. y counts rows down from the top row.
  std::optional<ViewPoint> PointOf(ViewPlace place) const;
  // The top left of place's cell counted through the row index, for a place anywhere.
  ViewPoint PointAnywhere(ViewPlace place) const;
  // The place between characters nearest point, where a click puts the caret; the character
  // whose cell holds point.
  ViewPlace PlaceAt(ViewPoint point) const;
  ViewPlace CharacterAt(ViewPoint point) const;
  // The rows whose top is in the view, the selection's runs in each. Keeps the measures of their
  // blocks only.
  std::vector<RowInSight> RowsInSight(const Selection& selection) const;

 private:
  struct BlockLayout {
    BlockMeasure measure;
    std::vector<int> starts;
  };
  BlockLayout& LayoutOf(int block) const;
  static int Width(const BlockMeasure& measure, int from, int to);
  static int LastWithin(const BlockMeasure& measure, int start, int low, int high, int width);
  // The columns at which block's rows start, into starts.
  void Wrap(int block, std::string_view text, const BlockMeasure& measure,
            std::vector<int>& starts) const;
  // The rows of block, measured without keeping them for a block not kept.
  int CountRows(int block) const;
  void CountUpTo(int block) const;
  void Forget(int first, int end);
  void ForgetAll();
  // Forgets every block's measures, and keeps their rows as stale counts.
  void Rewrap();
  RowPlace LowestTop() const;
  // Moves the top so that row is in sight, with the least movement.
  void ShowRow(RowPlace row);
  bool BarCountsRows() const { return !wordWrap_ || countAsTheyCome_; }
  RowPlace RowAtY(int y) const;

  // What the layout has worked out from the text and the page, kept while it holds: questions
  // fill it, changes of the text, the width or the font empty what they touch. It is the one
  // thing a const question changes.
  struct Cache {
    // The measures and rows of the blocks near the view.
    std::unordered_map<int, BlockLayout> blocks;
    // The rows before each block over the whole text.
    RowCounts index;
    // The widest block measured.
    int widest = 0;
    // Room for a block's text, its UTF-16 units and a measure and rows not kept, used again
    // from block to block, so that counting the rows of many blocks allocates nothing a block.
    std::string text;
    std::u16string units;
    BlockLayout counting;
    // Evicts the measures and rows of the blocks outside first .. last.
    void EvictOutside(int first, int last);
  };

  const MemoLines& lines_;
  MemoSurface& surface_;
  MemoObserver& observer_;
  ViewMetrics metrics_;
  mutable Cache cache_;
  bool countAsTheyCome_ = false;
  int width_ = 1;
  int pageRows_ = 1;
  int height_ = 1;
  bool wordWrap_ = true;
  RowPlace top_;
  int shift_ = 0;
  int wheelDelta_ = 0;
};

}  // namespace vcl::internal

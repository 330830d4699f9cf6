#include "internal/MemoLayout.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

#include "internal/ByteText.h"

namespace vcl::internal {
namespace {

// Blocks kept measured beyond those in sight, before the ones farthest from the view go.
constexpr size_t kMostBlocksKept = 256;
// A notch of the wheel.
constexpr int kWheelNotch = 120;
// Blocks counted again between two readings of the clock.
constexpr int kStaleBlocksBetweenClocks = 64;

// Nearest, halves away from zero, as std::lround, without a call of the C library: the wrap asks
// for widths many times a block.
int Rounded(double value) { return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5); }

}  // namespace

// The last column from low up to high whose distance from start is at most width; low when none
// is.
int MemoLayout::LastWithin(const BlockMeasure& measure, int start, int low, int high, int width) {
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (Width(measure, start, middle) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// ---- the row index ----

int64_t RowIndex::RowsInGroup(const Group& group, int k) {
  if (!group.counts.empty()) {
    int64_t rows = 0;
    for (int i = 0; i < k; ++i) rows += group.counts[static_cast<size_t>(i)];
    return rows;
  }
  const std::uint64_t below = k >= kGroup ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
  return k + std::popcount(group.twoRows & below);
}

int RowIndex::RowsOf(const Group& group, int k) {
  if (!group.counts.empty()) return group.counts[static_cast<size_t>(k)];
  return 1 + static_cast<int>(group.twoRows >> k & 1);
}

int64_t RowIndex::Before(int block) const {
  if (block >= counted_) return rows_;
  const Group& group = groups_[static_cast<size_t>(block / kGroup)];
  return group.before + RowsInGroup(group, block % kGroup);
}

// The group in proportion to the index first, and its neighbour, as the lines of a view are
// mostly alike; then halving.
RowPlace RowIndex::At(int64_t index) const {
  size_t low = 0;
  size_t high = groups_.size();  // groups_[low].before <= index < groups_[high].before
  const auto probe = [&](size_t group) {
    if (group <= low || group >= high) return;
    (groups_[group].before <= index ? low : high) = group;
  };
  const auto guess = static_cast<size_t>(index * static_cast<int64_t>(groups_.size()) / rows_);
  probe(guess);
  probe(low == guess ? guess + 1 : guess - 1);
  while (high - low > 1) probe(low + (high - low) / 2);
  const Group& group = groups_[low];
  int64_t into = index - group.before;
  int k = 0;
  for (; into >= RowsOf(group, k); ++k) into -= RowsOf(group, k);
  return {static_cast<int>(low) * kGroup + k, static_cast<int>(into)};
}

void RowIndex::Add(int rows) {
  const int k = counted_ % kGroup;
  if (k == 0) groups_.push_back({rows_, 0, {}});
  Group& group = groups_.back();
  if (group.counts.empty() && rows > 2) {
    // The group keeps each block's count from now on.
    std::vector<int> counts;
    for (int i = 0; i < k; ++i) counts.push_back(RowsOf(group, i));
    counts.push_back(rows);
    group.counts = std::move(counts);
  } else if (!group.counts.empty()) {
    group.counts.push_back(rows);
  } else if (rows == 2) {
    group.twoRows |= std::uint64_t{1} << k;
  }
  ++counted_;
  rows_ += rows;
}

void RowIndex::Truncate(int block) {
  if (block >= counted_) return;
  block = std::max(0, block);
  groups_.resize(static_cast<size_t>((block + kGroup - 1) / kGroup));
  const int k = block % kGroup;
  if (k != 0) {
    Group& group = groups_.back();
    if (!group.counts.empty()) group.counts.resize(static_cast<size_t>(k));
    group.twoRows &= (std::uint64_t{1} << k) - 1;
  }
  counted_ = block;
  rows_ = groups_.empty()
              ? 0
              : groups_.back().before + RowsInGroup(groups_.back(), k == 0 ? kGroup : k);
  if (groups_.empty()) groups_.shrink_to_fit();
}

// The counts after the change are taken off and put back after the new blocks': the cost
// follows the blocks after the change, a few bytes a group.
void RowIndex::Replace(int first, int oldEnd, const std::vector<int>& counts) {
  RowIndex tail;
  for (int block = oldEnd; block < counted_; ++block) {
    const Group& group = groups_[static_cast<size_t>(block / kGroup)];
    tail.Add(RowsOf(group, block % kGroup));
  }
  Truncate(first);
  for (const int rows : counts) Add(rows);
  for (int block = 0; block < tail.counted_; ++block) {
    Add(RowsOf(tail.groups_[static_cast<size_t>(block / kGroup)], block % kGroup));
  }
}

// ---- the rows counted again ----

// Past the frontier: the rows before it, and the stale rows from it up to block.
int64_t RowCounts::Before(int block) const {
  const int frontier = fresh_.Counted();
  if (!HasStale() || block <= frontier) return fresh_.Before(block);
  return fresh_.Rows() + stale_.Before(block) - stale_.Before(frontier);
}

RowPlace RowCounts::At(int64_t index) const {
  if (!HasStale() || index < fresh_.Rows()) return fresh_.At(index);
  return stale_.At(index - fresh_.Rows() + stale_.Before(fresh_.Counted()));
}

void RowCounts::Add(int rows) { (HasStale() ? stale_ : fresh_).Add(rows); }

void RowCounts::Recount(int rows) {
  fresh_.Add(rows);
  DropStaleWhenReached();
}

// A change before the frontier moves the stale counts after it as it moves their blocks; one
// that reaches past the frontier counts its new blocks afresh, so the frontier follows them.
void RowCounts::Replace(int first, int oldEnd, const std::vector<int>& counts) {
  if (!HasStale()) {
    fresh_.Replace(first, oldEnd, counts);
    return;
  }
  if (first < fresh_.Counted()) fresh_.Replace(first, oldEnd, counts);
  stale_.Replace(first, oldEnd, counts);
  DropStaleWhenReached();
}

// Stale counts still waiting keep standing for every block (those before the frontier hold
// counts of an earlier width too), so a change while counting again only moves the frontier
// back.
void RowCounts::Restale() {
  if (!HasStale()) stale_ = std::move(fresh_);
  fresh_ = RowIndex{};
  DropStaleWhenReached();
}

void RowCounts::Clear() {
  fresh_.Clear();
  stale_.Clear();
}

void RowCounts::DropStaleWhenReached() {
  if (!HasStale()) stale_ = RowIndex{};
}

// ---- the layout ----

MemoLayout::MemoLayout(const MemoLines& lines, MemoSurface& surface, MemoObserver& observer)
    : lines_(lines), surface_(surface), observer_(observer) {}

void MemoLayout::SetMetrics(const ViewMetrics& metrics) {
  metrics_ = metrics;
  metrics_.rowHeight = std::max(1, metrics.rowHeight);
}

void MemoLayout::SetViewport(int width, int height) {
  height_ = height;
  SetPage(width - 2 * metrics_.sideMargin, (height - metrics_.topMargin) / metrics_.rowHeight);
  height_ = height;
}

void MemoLayout::SetPage(int width, int rows) {
  width = std::max(1, width);
  pageRows_ = std::max(1, rows);
  height_ = metrics_.topMargin + pageRows_ * metrics_.rowHeight;
  if (width == width_) return;
  width_ = width;
  Rewrap();
  top_.row = std::min(top_.row, RowsOf(top_.block) - 1);
}

// Without word wrap the row index is not kept (a block is a row), so turned on or off it is
// counted anew, not kept as stale counts.
void MemoLayout::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  shift_ = 0;
  cache_.index.Clear();
  Remeasure();
  observer_.ViewMoved();
}

void MemoLayout::Remeasure() {
  Rewrap();
  top_.row = 0;
  cache_.widest = 0;
}

// The one place that decides what a change forgets: the measures and rows kept for the blocks
// it touched, and for every later block when it moved them, as they are kept by block; the rows
// counted for the index up to the change, and after it when the blocks it made are counted too.
void MemoLayout::Forget(int first, int end) {
  if (end == first + 1) {
    cache_.blocks.erase(first);
  } else {
    std::erase_if(cache_.blocks, [&](const auto& entry) {
      return entry.first >= first && (end == MemoObserver::kToTheEnd || entry.first < end);
    });
  }
  observer_.RowsForgotten(first, end);
}

void MemoLayout::ForgetAll() {
  Forget(0, MemoObserver::kToTheEnd);
  cache_.index.Clear();
}

// A short text is counted again at once; a longer one keeps its rows as stale counts, counted
// again by CountStaleRows, so that no question after the change waits for a walk over the text.
// The blocks in sight are measured again when drawn, so what is drawn is exact.
void MemoLayout::Rewrap() {
  Forget(0, MemoObserver::kToTheEnd);
  if (!wordWrap_) return;
  cache_.index.Restale();
  if (cache_.index.Counted() - cache_.index.Frontier() <= kStaleBlocksCountedAtOnce) {
    CountStaleRows(kStaleBlocksCountedAtOnce);
  } else {
    observer_.StaleRowsLeft();
  }
}

void MemoLayout::TextChanged(int first, int oldEnd, int newEnd) {
  const bool last = newEnd >= lines_.BlockCount();
  Forget(first, last ? oldEnd : MemoObserver::kToTheEnd);
  if (!wordWrap_ || cache_.index.Counted() < first) return;
  std::vector<int> counts;
  if (countAsTheyCome_ || oldEnd < cache_.index.Counted()) {
    for (int block = first; block < newEnd; ++block) counts.push_back(CountRows(block));
  }
  cache_.index.Replace(first, oldEnd, counts);
}

void MemoLayout::TextReplaced() {
  ForgetAll();
  top_ = RowPlace{};
  shift_ = 0;
  cache_.widest = 0;
  if (countAsTheyCome_) CountUpTo(lines_.BlockCount());
}

void MemoLayout::Cache::EvictOutside(int first, int last) {
  std::erase_if(blocks,
                [&](const auto& entry) { return entry.first < first || entry.first > last; });
}

// ---- one block ----

MemoLayout::BlockLayout& MemoLayout::LayoutOf(int block) const {
  const auto found = cache_.blocks.find(block);
  if (found != cache_.blocks.end()) return found->second;
  // Past the bound, the blocks out of sight go: a walk over many blocks keeps no more.
  if (cache_.blocks.size() >= kMostBlocksKept)
    cache_.EvictOutside(top_.block, top_.block + pageRows_ + 1);
  BlockLayout& layout = cache_.blocks[block];
  const std::string_view text = lines_.BlockView(block, cache_.text);
  surface_.MeasureBlock(block, text, layout.measure);
  Wrap(block, text, layout.measure, layout.starts);
  cache_.widest = std::max(cache_.widest, static_cast<int>(std::ceil(layout.measure.width)));
  return layout;
}

const BlockMeasure& MemoLayout::Measure(int block) const { return LayoutOf(block).measure; }

// The whole block is as wide as the surface says; a part, the distance between its ends.
int MemoLayout::Width(const BlockMeasure& measure, int from, int to) {
  const int units = static_cast<int>(measure.x.size()) - 1;
  if (from == 0 && to == units) return Rounded(measure.width);
  from = std::clamp(from, 0, units);
  to = std::clamp(to, 0, units);
  return Rounded(measure.x[static_cast<size_t>(to)] - measure.x[static_cast<size_t>(from)]);
}

int MemoLayout::Width(int block, int from, int to) const { return Width(Measure(block), from, to); }

const std::vector<int>& MemoLayout::RowStarts(int block) const { return LayoutOf(block).starts; }

// Rows break as a multi-line edit control breaks them. Of the characters from a row's start that
// fit in the width, the control keeps the last one for the next row; the row ends before the last
// word that starts among the rest, or, where none does, after them: inside a word wider than a
// row, or inside a run of blanks that reaches past the edge.
void MemoLayout::Wrap(int block, std::string_view bytes, const BlockMeasure& measure,
                      std::vector<int>& starts) const {
  starts.assign(1, 0);
  if (!wordWrap_) return;
  const int length = lines_.BlockLength(block);
  if (length == 0 || Width(measure, 0, length) <= width_) return;
  cache_.units.resize(bytes.size());
  const std::u16string_view text(
      cache_.units.data(),
      static_cast<size_t>(WriteUtf16(bytes, cache_.units.data()) - cache_.units.data()));
  const auto startsWord = [&](int column) {
    return IsBlank(text[static_cast<size_t>(column) - 1]) &&
           !IsBlank(text[static_cast<size_t>(column)]);
  };
  for (int start = 0; Width(measure, start, length) > width_;) {
    // One character at least, and a surrogate pair whole.
    const int fit = LastWithin(measure, start, start, length - 1, width_);
    int kept = PairStart(text, std::max(start + 1, fit - 1));
    if (kept == start) kept = start + 2;
    if (kept >= length) break;
    int next = kept;
    while (next > start && !startsWord(next)) --next;
    if (next == start) next = kept;
    starts.push_back(next);
    start = next;
  }
}

int MemoLayout::RowOf(ViewPlace place) const {
  const std::vector<int>& starts = RowStarts(place.block);
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), place.column) -
                          starts.begin()) -
         1;
}

std::pair<int, int> MemoLayout::RowSpan(RowPlace row) const {
  const std::vector<int>& starts = RowStarts(row.block);
  const auto at = static_cast<size_t>(row.row);
  return {starts[at], at + 1 < starts.size() ? starts[at + 1] : lines_.BlockLength(row.block)};
}

ViewPlace MemoLayout::RowEdge(ViewPlace at, bool end) const {
  const int row = RowOf(at);
  const auto [start, next] = RowSpan({at.block, row});
  if (!end) return {at.block, start};
  if (row + 1 == RowsOf(at.block)) return {at.block, next};
  return {at.block, std::max(start, next - 1)};
}

int MemoLayout::XOf(ViewPlace place) const {
  return Width(place.block, RowSpan({place.block, RowOf(place)}).first, place.column);
}

// The nearest place between characters: the last that x reaches, or the next one when x is
// nearer to it.
int MemoLayout::ColumnAtX(RowPlace row, int x) const {
  const int start = RowSpan(row).first;
  const int end = RowEdge({row.block, start}, true).column;
  const BlockMeasure& measure = Measure(row.block);
  int low = LastWithin(measure, start, start, end, x);
  // Halfway across a character is the place after it, as the system's edit control finds it.
  if (low < end && Width(measure, start, low + 1) - x <= x - Width(measure, start, low)) ++low;
  std::string scratch;
  return PairStart(ToUtf16(lines_.BlockView(row.block, scratch)), low);
}

bool MemoLayout::RowUp(RowPlace& place) const {
  if (place.row > 0) {
    --place.row;
  } else if (place.block > 0) {
    --place.block;
    place.row = RowsOf(place.block) - 1;
  } else {
    return false;
  }
  return true;
}

bool MemoLayout::RowDown(RowPlace& place) const {
  if (place.row + 1 < RowsOf(place.block)) {
    ++place.row;
  } else if (place.block + 1 < lines_.BlockCount()) {
    ++place.block;
    place.row = 0;
  } else {
    return false;
  }
  return true;
}

// ---- rows over the whole text ----

// A block that fits takes one row, known from its measure alone; its rows are kept only while
// it is in sight.
int MemoLayout::CountRows(int block) const {
  if (!wordWrap_ || lines_.BlockLength(block) == 0) return 1;
  if (const auto found = cache_.blocks.find(block); found != cache_.blocks.end()) {
    return static_cast<int>(found->second.starts.size());
  }
  const std::string_view text = lines_.BlockView(block, cache_.text);
  surface_.MeasureBlock(block, text, cache_.counting.measure);
  Wrap(block, text, cache_.counting.measure, cache_.counting.starts);
  return static_cast<int>(cache_.counting.starts.size());
}

void MemoLayout::CountUpTo(int block) const {
  block = std::min(block, lines_.BlockCount());
  while (cache_.index.Counted() < block) cache_.index.Add(CountRows(cache_.index.Counted()));
}

int64_t MemoLayout::RowIndexOf(int block) const {
  if (!wordWrap_) return block;
  CountUpTo(block);
  return cache_.index.Before(block);
}

std::optional<RowPlace> MemoLayout::RowAtIndex(int64_t index) const {
  const int blocks = lines_.BlockCount();
  if (index < 0) return std::nullopt;
  if (!wordWrap_) {
    return index < blocks ? std::optional<RowPlace>(RowPlace{static_cast<int>(index), 0})
                          : std::nullopt;
  }
  // A block takes a row at least, so the blocks still to count are at most the rows missing.
  while (cache_.index.Rows() <= index && cache_.index.Counted() < blocks) {
    CountUpTo(cache_.index.Counted() +
              static_cast<int>(std::min<int64_t>(index - cache_.index.Rows() + 1,
                                                 blocks - cache_.index.Counted())));
  }
  if (index >= cache_.index.Rows()) return std::nullopt;
  RowPlace place = cache_.index.At(index);
  // A stale count may have more rows than the block has now.
  if (place.block >= cache_.index.Frontier())
    place.row = std::min(place.row, CountRows(place.block) - 1);
  return place;
}

bool MemoLayout::CountStaleRows(int blocks) {
  for (; blocks > 0 && cache_.index.HasStale(); --blocks)
    cache_.index.Recount(CountRows(cache_.index.Frontier()));
  return cache_.index.HasStale();
}

bool MemoLayout::CountStaleRowsFor(std::chrono::milliseconds slice) {
  const auto end = std::chrono::steady_clock::now() + slice;
  while (CountStaleRows(kStaleBlocksBetweenClocks)) {
    if (std::chrono::steady_clock::now() >= end) return true;
  }
  return false;
}

// ---- the view ----

RowPlace MemoLayout::LowestTop() const {
  const int last = lines_.BlockCount() - 1;
  RowPlace place{last, RowsOf(last) - 1};
  for (int back = pageRows_ - 1; back > 0 && RowUp(place); --back) {
  }
  return place;
}

void MemoLayout::ScrollTo(int block, int shift) {
  top_ = {std::clamp(block, 0, lines_.BlockCount() - 1), 0};
  shift_ = shift;
  observer_.ViewMoved();
}

void MemoLayout::ScrollRows(int rows) {
  const RowPlace lowest = LowestTop();
  for (; rows > 0 && top_ < lowest && RowDown(top_); --rows) {
  }
  for (; rows < 0 && RowUp(top_); ++rows) {
  }
  // A top put lower by ScrollTo comes back to where the last row is on the last whole one.
  top_ = std::min(top_, lowest);
  observer_.ViewMoved();
}

void MemoLayout::Wheel(int delta, int rowsPerNotch) {
  wheelDelta_ += delta;
  const int notches = wheelDelta_ / kWheelNotch;
  wheelDelta_ -= notches * kWheelNotch;
  if (notches != 0) ScrollRows(-notches * rowsPerNotch);
}

// ---- the scroll bars ----

ScrollBarRange MemoLayout::VerticalBar() const {
  const auto held = [](int64_t value) {
    return static_cast<int>(std::min<int64_t>(value, INT_MAX));
  };
  if (!BarCountsRows()) return {lines_.BlockCount(), pageRows_, top_.block};
  return {held(RowCount()), pageRows_, held(RowIndexOf(top_.block) + top_.row)};
}

ScrollBarRange MemoLayout::HorizontalBar() const {
  if (wordWrap_) return {0, width_, 0};
  return {cache_.widest, width_, shift_};
}

void MemoLayout::ScrollToBars(int vertical, int horizontal) {
  const RowPlace lowest = LowestTop();
  RowPlace top = lowest;
  if (!BarCountsRows()) {
    top = {std::clamp(vertical, 0, lines_.BlockCount() - 1), 0};
  } else if (const std::optional<RowPlace> row = RowAtIndex(std::max(vertical, 0))) {
    top = *row;
  }
  top_ = std::min(top, lowest);
  shift_ = wordWrap_ ? 0 : std::clamp(horizontal, 0, std::max(0, cache_.widest - width_));
  observer_.ViewMoved();
}

void MemoLayout::ScrollBarStep(bool vertical, ScrollStep step, int lineWidth) {
  if (vertical) {
    switch (step) {
      case ScrollStep::LineBack:
        return ScrollRows(-1);
      case ScrollStep::LineForward:
        return ScrollRows(1);
      case ScrollStep::PageBack:
        return ScrollRows(-pageRows_);
      case ScrollStep::PageForward:
        return ScrollRows(pageRows_);
      case ScrollStep::Start:
        return ScrollToBars(0, shift_);
      case ScrollStep::End:
        return ScrollToBars(INT_MAX, shift_);
    }
  }
  if (wordWrap_) return;  // wrapped text has nothing to the right
  const ScrollBarRange bar = VerticalBar();
  const int by = step == ScrollStep::LineBack      ? -lineWidth
                 : step == ScrollStep::LineForward ? lineWidth
                 : step == ScrollStep::PageBack    ? -width_
                 : step == ScrollStep::PageForward ? width_
                 : step == ScrollStep::Start       ? INT_MIN / 2
                                                   : INT_MAX / 2;
  ScrollToBars(bar.position, shift_ + by);
}

// Only the rows between row and the edge of the view are measured, so this costs what the view
// shows.
void MemoLayout::ShowRow(RowPlace row) {
  if (row < top_) {
    top_ = row;
  } else {
    RowPlace place = row;
    for (int back = pageRows_ - 1; back > 0 && place != top_ && RowUp(place); --back) {
    }
    if (place != top_) top_ = place;
  }
}

void MemoLayout::ShowPlace(ViewPlace at) {
  ShowRow({at.block, RowOf(at)});
  if (wordWrap_) {
    shift_ = 0;
  } else {
    const int x = Width(at.block, 0, at.column);
    if (x < shift_) shift_ = std::max(0, x - width_ / 4);
    if (x >= shift_ + width_) shift_ = x - width_ * 3 / 4;
  }
  cache_.EvictOutside(top_.block, top_.block + pageRows_ + 1);
  observer_.ViewMoved();
}

// The rows in sight are those the view has just drawn, whose blocks are measured: the walk
// down from the top costs a page of questions the layout keeps the answers to.
bool MemoLayout::LastRowInSight() const {
  RowPlace place = top_;
  for (int down = pageRows_ - 1; down > 0 && RowDown(place); --down) {
  }
  return !RowDown(place);
}

void MemoLayout::ShowLastRow() {
  const int last = lines_.BlockCount() - 1;
  ShowRow({last, RowsOf(last) - 1});
  cache_.EvictOutside(top_.block, top_.block + pageRows_ + 1);
  observer_.ViewMoved();
}

// ---- points ----

std::optional<int> MemoLayout::BlockTop(int block) const {
  if (block < top_.block) return std::nullopt;
  int y = metrics_.topMargin - top_.row * metrics_.rowHeight;
  for (int above = top_.block; above < block; ++above) {
    y += RowsOf(above) * metrics_.rowHeight;
    if (y > height_) return std::nullopt;
  }
  return y;
}

std::optional<ViewPoint> MemoLayout::PointOf(ViewPlace place) const {
  const std::optional<int> y = BlockTop(place.block);
  if (!y) return std::nullopt;
  return ViewPoint{metrics_.sideMargin - shift_ + XOf(place),
                   *y + RowOf(place) * metrics_.rowHeight};
}

ViewPoint MemoLayout::PointAnywhere(ViewPlace place) const {
  const int64_t rows = RowIndexOf(place) - (RowIndexOf(top_.block) + top_.row);
  return {metrics_.sideMargin - shift_ + XOf(place),
          static_cast<int>(std::clamp<int64_t>(metrics_.topMargin + rows * metrics_.rowHeight,
                                               INT32_MIN, INT32_MAX))};
}

RowPlace MemoLayout::RowAtY(int y) const {
  RowPlace row = top_;
  for (int down = std::max(0, y - metrics_.topMargin) / metrics_.rowHeight;
       down > 0 && RowDown(row); --down) {
  }
  return row;
}

ViewPlace MemoLayout::PlaceAt(ViewPoint point) const {
  const RowPlace row = RowAtY(point.y);
  return {row.block, ColumnAtX(row, point.x - metrics_.sideMargin + shift_)};
}

// A pixel belongs to the cell that holds it: the last place whose x is at or left of it.
ViewPlace MemoLayout::CharacterAt(ViewPoint point) const {
  const RowPlace row = RowAtY(point.y);
  const int start = RowSpan(row).first;
  const int end = RowEdge({row.block, start}, true).column;
  const int x = point.x - metrics_.sideMargin + shift_;
  const int low = LastWithin(Measure(row.block), start, start, end, x);
  std::string scratch;
  return {row.block, PairStart(ToUtf16(lines_.BlockView(row.block, scratch)), low)};
}

std::vector<RowInSight> MemoLayout::RowsInSight(const Selection& selection) const {
  std::vector<RowInSight> rows;
  const ViewPlace from = selection.begin();
  const ViewPlace to = selection.end();
  int y = metrics_.topMargin;
  int block = top_.block;
  for (; block < lines_.BlockCount() && y < height_; ++block) {
    const BlockLayout& layout = LayoutOf(block);
    const std::vector<int>& starts = layout.starts;
    const int length = static_cast<int>(layout.measure.x.size()) - 1;
    const int first = block == top_.block ? top_.row : 0;
    for (size_t row = static_cast<size_t>(first); row < starts.size() && y < height_;
         ++row, y += metrics_.rowHeight) {
      const int start = starts[row];
      const int end = row + 1 < starts.size() ? starts[row + 1] : length;
      const auto clampToRow = [&](ViewPlace place) {
        if (place.block < block) return start;
        if (place.block > block) return end;
        return std::clamp(place.column, start, end);
      };
      rows.push_back({{block, static_cast<int>(row)},
                      start,
                      end,
                      clampToRow(from),
                      clampToRow(to),
                      y,
                      metrics_.sideMargin - shift_});
    }
  }
  // What is out of sight is measured again when it comes back.
  cache_.EvictOutside(top_.block, block - 1);
  return rows;
}

}  // namespace vcl::internal

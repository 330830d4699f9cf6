/*
 * Converts between three ways of naming a spot in the text: a block with a UTF-16 column, a block
 * with a byte offset, and one offset counted over the whole text. Edits and extraction turn
 * columns into bytes, act on the block store, and turn the resulting byte place back into columns.
 * Caret and word moves decode just the block they need. A single undo step is shared state: each
 * replacement overwrites it and setting the whole text empties it.
 */
#include "internal/MemoDocument.h"

#include <algorithm>
#include <utility>

#include "internal/ByteText.h"
#include "internal/TextUnits.h"

namespace vcl::internal {

std::u16string MemoDocument::BlockText(int block) const {
  std::string scratch;
  return ToUtf16(lines_.BlockView(block, scratch));
}

// ---- changes ----

void MemoDocument::SetText(const std::string& text) {
  lines_.SetText(text);
  undo_ = UndoStep{};
}

ViewPlace MemoDocument::Replace(ViewPlace from, ViewPlace to, const std::string& text) {
  const BytePlace start = ToBytes(from);
  const BytePlace end = ToBytes(to);
  // Both ends are converted and the old text copied out before the store changes, since afterwards
  // the same places would name different text.
  std::string removed = lines_.Extract(start, end);
  const ViewPlace after = ToColumns(lines_.Replace(start, end, WithLf(text)));
  // The range from..after spans the text just put in, so putting the removed text back over it
  // restores what was there.
  undo_ = UndoStep{true, from, after, std::move(removed)};
  return after;
}

// ---- characters ----

BytePlace MemoDocument::ToBytes(ViewPlace place) const {
  std::string scratch;
  return {place.block, ByteOffsetOf(lines_.BlockView(place.block, scratch), place.column)};
}

ViewPlace MemoDocument::ToColumns(BytePlace place) const {
  std::string scratch;
  const std::string_view block = lines_.BlockView(place.block, scratch);
  return {place.block, static_cast<int>(Utf16Length(block.substr(0, place.offset)))};
}

ViewPlace MemoDocument::EndPlace() const { return ToColumns(lines_.End()); }

// The index alone answers: a block's length is where the next one starts, less its line break,
// so no block's text is read but the last one's.
ViewPlace MemoDocument::PlaceOf(int64_t offset) const {
  offset = std::clamp<int64_t>(offset, 0, CharacterCount());
  const int block = lines_.BlockAt(offset);
  // With blocks "ab" and "cd" the second starts at 3, so the first ends at 2, and offset 2 gives
  // column 2, just before the break.
  const int64_t end = block + 1 < lines_.BlockCount()
                          ? lines_.StartOf(block + 1) - 1
                          : lines_.StartOf(block) + lines_.BlockLength(block);
  return {block, static_cast<int>(std::min(offset, end) - lines_.StartOf(block))};
}

int64_t MemoDocument::CodePointOffsetOf(ViewPlace place) const {
  if (lines_.PairCount() == 0) return OffsetOf(place);
  std::string scratch;
  const std::u16string units = ToUtf16(lines_.BlockView(place.block, scratch));
  // Each earlier pair takes two units but one code point: a block starting at unit 10 with one
  // pair before it starts at code point 9.
  return lines_.StartOf(place.block) - lines_.PairsBefore(place.block) +
         CodePointsBefore(units, place.column);
}

ViewPlace MemoDocument::PlaceOfCodePoint(int64_t offset) const {
  if (lines_.PairCount() == 0) return PlaceOf(offset);
  offset = std::clamp<int64_t>(offset, 0, CodePointCount());
  const int block = lines_.BlockAtCodePoint(offset);
  std::string scratch;
  const std::u16string units = ToUtf16(lines_.BlockView(block, scratch));
  const int64_t start = lines_.StartOf(block) - lines_.PairsBefore(block);
  return {block, ColumnOfCodePoint(units, offset - start)};
}

std::string MemoDocument::TextBetween(int64_t start, int64_t end) const {
  // A reversed range collapses to its start: 8 and 5 become 8 and 8.
  return lines_.Extract(ToBytes(PlaceOf(start)), ToBytes(PlaceOf(std::max(start, end))));
}

std::string MemoDocument::Extract(ViewPlace from, ViewPlace to) const {
  return lines_.Extract(ToBytes(from), ToBytes(to));
}

// ---- characters and words, as TextUnits.h defines them ----

ViewPlace MemoDocument::NextCharacter(ViewPlace at) const {
  if (at.column < lines_.BlockLength(at.block)) {
    return {at.block, CharacterEnd(BlockText(at.block), at.column)};
  }
  if (at.block + 1 < lines_.BlockCount()) return {at.block + 1, 0};
  return at;
}

ViewPlace MemoDocument::PreviousCharacter(ViewPlace at) const {
  // The column less one names the unit just before the caret, so the lookup finds the character
  // being stepped over, not the one ahead.
  if (at.column > 0) return {at.block, CharacterStart(BlockText(at.block), at.column - 1)};
  if (at.block > 0) return {at.block - 1, lines_.BlockLength(at.block - 1)};
  return at;
}

// A word move stops at the start of each word and at the line break, which is a word of its own.
ViewPlace MemoDocument::NextWord(ViewPlace at) const {
  if (at.column >= lines_.BlockLength(at.block)) return NextCharacter(at);
  return {at.block, NextWordStart(BlockText(at.block), at.column)};
}

ViewPlace MemoDocument::PreviousWord(ViewPlace at) const {
  if (at.column == 0) return PreviousCharacter(at);
  return {at.block, WordStart(BlockText(at.block), at.column - 1)};
}

Selection MemoDocument::WordAt(ViewPlace at) const {
  const auto [start, end] = WordAround(BlockText(at.block), at.column);
  return {{at.block, start}, {at.block, end}};
}

}  // namespace vcl::internal

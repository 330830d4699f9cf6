/*
 * Finds where characters, words, rows, paragraphs and pages start and end, first inside one line
 * of UTF-16 text, then over the whole laid-out text. The free functions work on columns of one
 * line. The MemoTextUnits methods take offsets into the text, where a line break counts as one,
 * turn them into a block and column through document_, and add the block's start to the result.
 * Rows and pages come from layout_, so their bounds change with wrapping, and those of pages with
 * scrolling too. UnitStart and NextBoundary do the main work; UnitAt, UnitBeside and
 * PreviousBoundary are built on them.
 */
#include "internal/TextUnits.h"

#include <algorithm>

#include "internal/ByteText.h"

namespace vcl::internal {
namespace {

int Size(std::u16string_view text) { return static_cast<int>(text.size()); }

char16_t UnitAt(std::u16string_view text, int column) { return text[static_cast<size_t>(column)]; }

// The code point that starts at column.
char32_t CodePointAt(std::u16string_view text, int column) {
  const char16_t lead = UnitAt(text, column);
  if (lead >= 0xD800 && lead <= 0xDBFF && column + 1 < Size(text)) {
    const char16_t trail = UnitAt(text, column + 1);
    if (trail >= 0xDC00 && trail <= 0xDFFF) {
      return 0x10000 + ((char32_t{lead} - 0xD800) << 10) + (char32_t{trail} - 0xDC00);
    }
  }
  // A surrogate without its partner comes back as its own value.
  return lead;
}

// ASCII's punctuation and symbols but '_', Latin-1's, the general punctuation block and the
// CJK and full-width marks.
bool IsPunctuation(char32_t c) {
  if (c < 0x80) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
           (c >= 0x5B && c <= 0x60 && c != '_') || (c >= 0x7B && c <= 0x7E);
  }
  if (c >= 0xA1 && c <= 0xBF) {
    // but the ordinal indicators, the superscript digits, the micro sign and the fractions
    return c != 0xAA && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9 && c != 0xBA &&
           (c < 0xBC || c > 0xBE);
  }
  return c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
         (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
         (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20);
}

// The unit on side of the one that unitAt says holds offset, in a text of length characters.
template <typename UnitAt>
TextSpan Beside(const UnitAt& unitAt, int64_t offset, int64_t length, UnitSide side) {
  const TextSpan at = unitAt(offset);
  switch (side) {
    case UnitSide::Before:
      // The character just before this unit belongs to the previous one. With words in "ab cd",
      // offset 4 lies in {3, 5}, and asking for offset 2 gives {0, 3}.
      return at.start > 0 ? unitAt(at.start - 1) : TextSpan{0, 0};
    case UnitSide::After:
      // An empty unit has no way forward: asking again at its end would give the same unit, so the
      // answer is the empty span at the end.
      return at.end < length && at.start < at.end ? unitAt(at.end) : TextSpan{length, length};
    case UnitSide::At:
      break;
  }
  return at;
}

}  // namespace

// ---- within one line ----

int CharacterStart(std::u16string_view text, int column) {
  if (column >= Size(text)) return Size(text);
  if (column <= 0) return 0;
  while (column > 0 && IsCombining(UnitAt(text, column))) --column;
  // With the combining marks skipped, column may still be on the second half of a surrogate pair.
  // For "e" followed by U+0301, column 1 has already gone back to 0.
  return PairStart(text, column);
}

int CharacterEnd(std::u16string_view text, int column) {
  const int size = Size(text);
  if (column >= size) return size;
  const int start = CharacterStart(text, std::max(column, 0));
  int end = start + 1;
  // When the pair around end starts at start, end is inside the character: a pair at columns 0 and
  // 1 has end 1 here and needs 2.
  if (PairStart(text, end) == start) ++end;
  while (end < size && IsCombining(UnitAt(text, end))) ++end;
  return end;
}

CharacterKind KindOf(char32_t character) {
  // The range test comes before the cast, which would cut U+10020 down to 0x0020, a space. What is
  // neither blank nor punctuation counts as a word character, '_' among them.
  if (character <= 0xFFFF && IsBlank(static_cast<char16_t>(character))) return CharacterKind::Blank;
  return IsPunctuation(character) ? CharacterKind::Punctuation : CharacterKind::Word;
}

CharacterKind KindAt(std::u16string_view text, int column) {
  // Judged by the base character, so a combining mark has the kind of the letter it sits on. The
  // column must be inside text, as the unit there is read without a check.
  return KindOf(CodePointAt(text, CharacterStart(text, column)));
}

// Column 0 counts as a start even when it is blank, which is what stops the walk in WordStart.
// Further on, a word starts where a character that is not blank follows one of another kind: in
// "foo, bar" at 0, 3 and 5.
bool StartsWord(std::u16string_view text, int column) {
  if (column <= 0) return true;
  if (column >= Size(text) || CharacterStart(text, column) != column) return false;
  const CharacterKind kind = KindAt(text, column);
  return kind != CharacterKind::Blank && KindAt(text, column - 1) != kind;
}

int WordStart(std::u16string_view text, int column) {
  // The end of a text is no word start, so a column there goes back to the last word. A blank goes
  // back to the word before it: in "foo, bar" column 4 gives 3.
  column = std::min(column, Size(text));
  while (column > 0 && !StartsWord(text, column)) --column;
  return std::max(column, 0);
}

int NextWordStart(std::u16string_view text, int column) {
  const int size = Size(text);
  // Starts one past column, so the result is after it unless the text ends: in "foo, bar" 3 gives
  // 5, and 5 gives the size, 8.
  for (column = std::max(column, 0) + 1; column < size; ++column) {
    if (StartsWord(text, column)) return column;
  }
  return size;
}

// Gives a run of characters of one kind, without the blanks after it, unlike the span from
// WordStart to NextWordStart. In "foo, bar" column 1 gives {0, 3} and column 4 gives the blank
// alone, {4, 5}. A column past the end is taken as the last character.
std::pair<int, int> WordAround(std::u16string_view text, int column) {
  const int size = Size(text);
  if (size == 0) return {0, 0};
  const int at = CharacterStart(text, std::clamp(column, 0, size - 1));
  const CharacterKind kind = KindAt(text, at);
  int start = at;
  // Blanks need their own walk back, because WordStart would go on through them into the word
  // before.
  if (kind == CharacterKind::Blank) {
    while (start > 0 && KindAt(text, start - 1) == kind) start = CharacterStart(text, start - 1);
  } else {
    start = WordStart(text, at);
  }
  int end = at;
  while (end < size && KindAt(text, end) == kind) end = CharacterEnd(text, end);
  return {start, end};
}

TextSpan UnitOfLine(std::u16string_view text, TextUnit unit, int column, UnitSide side) {
  const int size = Size(text);
  const auto unitAt = [&](int64_t at) -> TextSpan {
    const int c = static_cast<int>(at);
    // Within a single line every larger unit is the line itself.
    if (unit != TextUnit::Character && unit != TextUnit::Word) return {0, size};
    if (c >= size) return {size, size};
    if (unit == TextUnit::Character) return {CharacterStart(text, c), CharacterEnd(text, c)};
    const int start = WordStart(text, c);
    // Reaches to the next word's start, so the blanks after a word belong to it and neighbouring
    // words leave no gap.
    return {start, NextWordStart(text, start)};
  };
  return Beside(unitAt, column, size, side);
}

// ---- over the laid-out text ----

int64_t MemoTextUnits::LineOf(int64_t offset) const {
  return layout_.RowIndexOf(document_.PlaceOf(std::clamp<int64_t>(offset, 0, Length())));
}

TextSpan MemoTextUnits::LineSpan(int64_t line) const {
  const std::optional<RowPlace> row = layout_.RowAtIndex(line);
  // An index without a row gives the empty span at the end of the text.
  return row ? SpanOf(*row) : TextSpan{Length(), Length()};
}

TextSpan MemoTextUnits::SpanOf(RowPlace row) const {
  const auto [start, next] = layout_.RowSpan(row);
  const int64_t blockStart = document_.Lines().StartOf(row.block);
  if (row.row + 1 < layout_.RowsOf(row.block)) return {blockStart + start, blockStart + next};
  const bool last = row.block + 1 >= document_.Lines().BlockCount();
  // The last row of a block takes in the line break, so rows follow one another without gaps.
  // "abcdef" wrapped after four characters, with "gh" below it, gives {0, 4}, {4, 7} and {7, 9}.
  return {blockStart + start, last ? Length() : document_.Lines().StartOf(row.block + 1)};
}

int64_t MemoTextUnits::RowStart(int64_t rowIndex) const {
  if (rowIndex <= 0) return 0;
  return rowIndex < LineCount() ? LineSpan(rowIndex).start : Length();
}

// Pages are counted from the page whose first line is at the top of the view.
int64_t MemoTextUnits::PageOf(int64_t offset) const {
  // At least one, as the row count is divided by below.
  const int64_t rows = std::max(1, layout_.PageRows());
  const RowPlace top = layout_.Top();
  const int64_t from = LineOf(offset) - (layout_.RowIndexOf(top.block) + top.row);
  // Rounds down for rows above the top as well, where plain division would round towards zero and
  // put them on page 0. With pages of 10 rows and row 25 at the top, rows 15 to 24 are page -1 and
  // row 14 is page -2.
  return from >= 0 ? from / rows : -((-from + rows - 1) / rows);
}

int64_t MemoTextUnits::PageStart(int64_t page) const {
  const RowPlace top = layout_.Top();
  // Undoes PageOf. A page that would start above the first row or below the last is held to the
  // text by RowStart: page -1 with row 5 at the top and 10 rows to a page starts at 0.
  return RowStart(layout_.RowIndexOf(top.block) + top.row + page * std::max(1, layout_.PageRows()));
}

int64_t MemoTextUnits::NextBoundary(TextUnit unit, int64_t offset) const {
  const int64_t length = Length();
  if (offset >= length) return length;
  offset = std::max<int64_t>(offset, 0);
  const ViewPlace place = document_.PlaceOf(offset);
  switch (unit) {
    case TextUnit::Character:
      return OffsetOf(document_.NextCharacter(place));
    case TextUnit::Word:
      return OffsetOf(document_.NextWord(place));
    case TextUnit::Line:
      // The end of a block's last row is past its line break, so the boundary is the start of the
      // next line.
      return SpanOf({place.block, layout_.RowOf(place)}).end;
    case TextUnit::Paragraph:
      return place.block + 1 < document_.Lines().BlockCount()
                 ? document_.Lines().StartOf(place.block + 1)
                 : length;
    case TextUnit::Page:
      return PageStart(PageOf(offset) + 1);
    case TextUnit::Document:
      break;
  }
  return length;
}

int64_t MemoTextUnits::PreviousBoundary(TextUnit unit, int64_t offset) const {
  offset = std::min(offset, Length());
  if (offset <= 0) return 0;
  // The unit that holds the character before offset starts before it.
  return UnitStart(unit, offset - 1);
}

int64_t MemoTextUnits::UnitStart(TextUnit unit, int64_t offset) const {
  const int64_t length = Length();
  offset = std::clamp<int64_t>(offset, 0, length);
  const ViewPlace place = document_.PlaceOf(offset);
  // The column is counted in the same units as the offset, so taking it away leaves the block's
  // start.
  const int64_t blockStart = offset - place.column;
  switch (unit) {
    case TextUnit::Character: {
      if (offset == length || place.column >= document_.Lines().BlockLength(place.block)) {
        return offset;  // the end, or a line break
      }
      return blockStart + CharacterStart(document_.BlockText(place.block), place.column);
    }
    case TextUnit::Word: {
      const bool lastBlock = place.block + 1 == document_.Lines().BlockCount();
      // A line break is a unit of its own here. The last block has none after it, so there the end
      // of the text goes on to WordStart and finds the last word.
      if (!lastBlock && place.column >= document_.Lines().BlockLength(place.block)) return offset;
      return blockStart + WordStart(document_.BlockText(place.block), place.column);
    }
    case TextUnit::Line:
      return SpanOf({place.block, layout_.RowOf(place)}).start;
    case TextUnit::Paragraph:
      return blockStart;
    case TextUnit::Page:
      return PageStart(PageOf(offset));
    case TextUnit::Document:
      break;
  }
  return 0;
}

TextSpan MemoTextUnits::UnitAt(TextUnit unit, int64_t offset) const {
  const int64_t length = Length();
  offset = std::clamp<int64_t>(offset, 0, length);
  // No character or word holds the end of the text, while its last row, paragraph and page, and
  // the document, still do.
  if (offset == length && (unit == TextUnit::Character || unit == TextUnit::Word)) {
    return {length, length};
  }
  const int64_t start = UnitStart(unit, offset);
  // Asked from start and not from offset, so that both ends come from the same place.
  return {start, NextBoundary(unit, start)};
}

TextSpan MemoTextUnits::UnitBeside(TextUnit unit, int64_t offset, UnitSide side) const {
  return Beside([&](int64_t at) { return UnitAt(unit, at); }, offset, Length(), side);
}

// ---- the text and where it stands ----

std::string MemoTextUnits::Text(int64_t start, int64_t end) const {
  return document_.TextBetween(start, end);
}

std::u16string MemoTextUnits::Text16(int64_t start, int64_t end) const {
  std::u16string text;
  const MemoLines& lines = document_.Lines();
  start = std::clamp<int64_t>(start, 0, Length());
  // The lower bound is the start already clamped above, so a reversed range becomes empty and the
  // bounds of this clamp stay in order.
  end = std::clamp<int64_t>(end, start, Length());
  if (start == end) return text;
  text.reserve(static_cast<size_t>(end - start));
  for (int block = lines.BlockAt(start); block < lines.BlockCount(); ++block) {
    const int64_t blockStart = lines.StartOf(block);
    if (blockStart >= end) break;
    const std::u16string blockText = document_.BlockText(block);
    // Only the first block can be cut at its front; in later ones the difference is negative and
    // becomes 0. For "ab" and "cd", 1 to 4 takes "b", the break and "c".
    const int64_t from = std::max<int64_t>(start - blockStart, 0);
    const int64_t to = std::min<int64_t>(end - blockStart, static_cast<int64_t>(blockText.size()));
    if (from < to) {
      text.append(blockText, static_cast<size_t>(from), static_cast<size_t>(to - from));
    }
    // The line break stands one past the block's characters.
    const int64_t breakAt = blockStart + static_cast<int64_t>(blockText.size());
    if (block + 1 < lines.BlockCount() && breakAt >= start && breakAt < end) text += u'\n';
  }
  return text;
}

std::vector<ViewRect> MemoTextUnits::Rectangles(int64_t start, int64_t end) const {
  std::vector<ViewRect> rectangles;
  if (start >= end) return rectangles;
  const MemoLines& lines = document_.Lines();
  for (const RowInSight& row : layout_.RowsInSight(Selection{})) {
    const int block = row.row.block;
    const int64_t blockStart = lines.StartOf(block);
    const bool lastRowOfBlock = row.row.row + 1 == layout_.RowsOf(block);
    // The text's last block has no line break to cover.
    const bool withBreak = lastRowOfBlock && block + 1 < lines.BlockCount();
    const int64_t rowStart = blockStart + row.start;
    const int64_t rowEnd = blockStart + row.end;
    const int64_t from = std::max(start, rowStart);
    // The break adds one character to the row's reach, so a range that holds only the line break
    // still gives a rectangle, of no width, at the row's end. An empty line is marked the same
    // way.
    if (from < std::min(end, rowEnd + (withBreak ? 1 : 0))) {
      const int64_t to = std::max(from, std::min(end, rowEnd));
      // Measured from the row's start: the end of a wrapped row is also the next row's start.
      const auto x = [&](int64_t offset) {
        return row.x + layout_.Width(block, row.start, static_cast<int>(offset - blockStart));
      };
      rectangles.push_back({x(from), row.y, x(to), row.y + layout_.Metrics().rowHeight});
    }
    // Later rows cannot add anything once one reaches end; this relies on the rows coming in text
    // order.
    if (rowEnd >= end) break;
  }
  return rectangles;
}

}  // namespace vcl::internal

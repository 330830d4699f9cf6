// The units that the caret, the mouse and every reader of a text move by, defined once: a
// character, a word, a line (a row on the screen), a paragraph (a block), a page and the whole
// text. The caret's moves, a double-click, UI Automation, AT-SPI, the edit messages and the
// one-line fields all read them here, and only convert offsets and units to their own counts.
// docs/DEVELOPING.md ("Text units") says what each unit is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/MemoDocument.h"
#include "internal/MemoLayout.h"

namespace vcl::internal {

// ---- within one line of text, in UTF-16 columns ----
// A character is a grapheme as the caret steps over it: a base with the marks that combine with
// it, a surrogate pair whole. A column past the end stands at the end.
// The start of the character that holds column, and the end of the one that starts there or
// holds it.
int CharacterStart(std::u16string_view text, int column);
int CharacterEnd(std::u16string_view text, int column);

// What a character is to the word units: a blank, punctuation (a run of it is a word of its
// own) or a word character (letters, digits, '_', and every other character).
enum class CharacterKind { Blank, Punctuation, Word };
CharacterKind KindOf(char32_t character);
// The kind of the character that holds column (column < text.size()).
CharacterKind KindAt(std::u16string_view text, int column);

// A word is a run of word characters or a run of punctuation, with the blanks after it; the
// blanks at a line's start are a word of their own. A word starts at column 0 and at each
// character that is not blank and of another kind than the character before it.
bool StartsWord(std::u16string_view text, int column);
// The last word start at or before column, and the first after it (text.size() when none is).
int WordStart(std::u16string_view text, int column);
int NextWordStart(std::u16string_view text, int column);
// What a double-click on the character at column selects: the word's characters without the
// blanks after it, or, on a blank, the run of blanks. Past the end, the word before it.
std::pair<int, int> WordAround(std::u16string_view text, int column);

// ---- over the data view's text, in UTF-16 offsets with one for each line break ----
enum class TextUnit { Character, Word, Line, Paragraph, Page, Document };

struct TextSpan {
  int64_t start = 0;
  int64_t end = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// A rectangle in the layout's view, from the top left of the area the text is drawn in.
struct ViewRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Which unit a reader asks for beside an offset (AT-SPI's text at, before and after it): the unit
// that holds the offset, the one before it or the one after it; beside the start or the end of
// the text, where there is none, an empty span there.
enum class UnitSide { Before, At, After };

// The units of a text of one line, a field's: a character and a word as a line's, every other
// unit the whole text. Empty at the end of the text for a character and a word.
TextSpan UnitOfLine(std::u16string_view text, TextUnit unit, int column, UnitSide side);

// The units of a text as it is laid out: a line break is a character of its own and a word of
// its own, and belongs to the last line (row) of its paragraph (block). A line is a row of the
// view as the layout wraps it; a page is as many lines as the view shows, counted from the line
// at the top of the view. The start and the end of the text are boundaries of every unit.
class MemoTextUnits {
 public:
  MemoTextUnits(const MemoDocument& document, const MemoLayout& layout)
      : document_(document), layout_(layout) {}

  int64_t Length() const { return document_.CharacterCount(); }

  // The first boundary of unit after offset, and the last before it: the end and the start of
  // the text when there is none.
  int64_t NextBoundary(TextUnit unit, int64_t offset) const;
  int64_t PreviousBoundary(TextUnit unit, int64_t offset) const;
  // The start of the unit that holds offset. The end of the text holds no character: for a
  // character it is its own start, for the other units it stands in the last one.
  int64_t UnitStart(TextUnit unit, int64_t offset) const;
  // The unit that holds offset; at the end of the text, empty for a character or a word and the
  // last unit for the others.
  TextSpan UnitAt(TextUnit unit, int64_t offset) const;
  TextSpan UnitBeside(TextUnit unit, int64_t offset, UnitSide side) const;

  // ---- lines (rows) over the whole text (see MemoLayout::RowIndexOf) ----
  int64_t LineCount() const { return layout_.RowCount(); }
  // The line that holds offset (the line break is on its paragraph's last line), the last line
  // at or past the end; and the span of a line, its line break included.
  int64_t LineOf(int64_t offset) const;
  TextSpan LineSpan(int64_t line) const;

  // ---- the text and where it stands ----
  // The text from start up to end, line breaks as "\n", in the program's bytes and in UTF-16.
  std::string Text(int64_t start, int64_t end) const;
  std::u16string Text16(int64_t start, int64_t end) const;
  // One rectangle for each row in sight that the text from start up to end covers, from its
  // first character to its last, a row high; a line break covered is a rectangle of no width at
  // the row's end.
  std::vector<ViewRect> Rectangles(int64_t start, int64_t end) const;

 private:
  int64_t OffsetOf(ViewPlace place) const { return document_.OffsetOf(place); }
  // A row's span: a line unit is found from its block's rows alone, never the rows over the
  // whole text, which a surface that does not count rows as they come would have to count.
  TextSpan SpanOf(RowPlace row) const;
  int64_t RowStart(int64_t rowIndex) const;
  int64_t PageStart(int64_t page) const;
  int64_t PageOf(int64_t offset) const;

  const MemoDocument& document_;
  const MemoLayout& layout_;
};

}  // namespace vcl::internal

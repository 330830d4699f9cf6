// The data view's text and its one step of Undo, as Scintilla's Document is to its Editor: the
// lines, places and character offsets as the view counts them, and where characters and words
// begin and end. It knows no rows, no caret and no view (MemoLayout.h and MemoEditor.h do).
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "internal/MemoLines.h"

namespace vcl::internal {

// A place as the view counts it: a block and a column, in UTF-16 units of the block's text
// (see ByteText.h).
struct ViewPlace {
  int block = 0;
  int column = 0;
  friend bool operator==(const ViewPlace&, const ViewPlace&) = default;
  friend auto operator<=>(const ViewPlace&, const ViewPlace&) = default;
};

// A selection: from the anchor, where it began, to the caret, where it ends; the text between
// begin() and end() whichever comes first.
struct Selection {
  ViewPlace anchor;
  ViewPlace caret;
  ViewPlace begin() const { return anchor < caret ? anchor : caret; }
  ViewPlace end() const { return anchor < caret ? caret : anchor; }
  bool empty() const { return anchor == caret; }
};

class MemoDocument {
 public:
  // The edit that takes the last one back: the text from from up to to becomes text.
  struct UndoStep {
    bool has = false;
    ViewPlace from;
    ViewPlace to;
    std::string text;
  };

  const MemoLines& Lines() const { return lines_; }
  // A block's text as the view counts it.
  std::u16string BlockText(int block) const;

  // ---- changes ----
  // Replaces the text and forgets Undo's step.
  void SetText(const std::string& text);
  void AddLine(const std::string& line) { lines_.AddLine(line); }
  // Replaces the text from from up to to (from first) with text (line breaks as "\n", "\r\n" or
  // "\r"); the edit that takes it back becomes Undo's step. Returns the place after the new text.
  ViewPlace Replace(ViewPlace from, ViewPlace to, const std::string& text);
  const UndoStep& Undo() const { return undo_; }
  void ForgetUndo() { undo_ = UndoStep{}; }

  // ---- characters counted as assistive technology counts them ----
  // The UTF-16 units of the blocks and one for each line break, in 64 bits; places found
  // through the model's index, never by a walk over the blocks.
  int64_t CharacterCount() const { return lines_.CharacterCount(); }
  int64_t OffsetOf(ViewPlace place) const { return lines_.StartOf(place.block) + place.column; }
  // The place of offset, clamped to the text.
  ViewPlace PlaceOf(int64_t offset) const;
  // The text from offset start up to end, and from place from up to to; line breaks as "\n".
  std::string TextBetween(int64_t start, int64_t end) const;
  std::string Extract(ViewPlace from, ViewPlace to) const;
  ViewPlace EndPlace() const;

  // ---- characters counted in code points, as AT-SPI counts them ----
  // A character above the basic plane is one, not two. While the text holds none these are the
  // offsets above at no cost; with some, a query walks the chunks of lines before it (see
  // LineStore.h) and reads its block.
  int64_t CodePointCount() const { return CharacterCount() - lines_.PairCount(); }
  int64_t CodePointOffsetOf(ViewPlace place) const;
  // The place of code point offset, clamped to the text.
  ViewPlace PlaceOfCodePoint(int64_t offset) const;

  // ---- characters and words (see TextUnits.h) ----
  // The next and the previous character's start, and word's start; a line break is a
  // character and a word of its own.
  ViewPlace NextCharacter(ViewPlace at) const;
  ViewPlace PreviousCharacter(ViewPlace at) const;
  ViewPlace NextWord(ViewPlace at) const;
  ViewPlace PreviousWord(ViewPlace at) const;
  // What a double-click on the character at place selects (WordAround in TextUnits.h).
  Selection WordAt(ViewPlace place) const;

 private:
  BytePlace ToBytes(ViewPlace place) const;
  ViewPlace ToColumns(BytePlace place) const;

  MemoLines lines_;
  UndoStep undo_;
};

}  // namespace vcl::internal

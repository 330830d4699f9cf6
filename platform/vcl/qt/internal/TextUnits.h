// The units a reader moves by in a text of one line: characters, words, sentences.
#pragma once

#include <QAccessible>
#include <QString>

namespace vcl::internal {

struct TextSpan {
  int start = 0;
  int end = 0;
  bool operator==(const TextSpan&) const = default;
};

// The unit of boundary that holds offset in text, which holds no line break: a character (a
// grapheme cluster, so never half a surrogate pair), a word or the run of blanks or the mark
// between words, a sentence; the whole text for a line, a paragraph or no boundary. Empty
// (start == end == offset) at the end of the text for the units inside a line, and outside it.
TextSpan TextUnitAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary);

// The units before and after the one holding offset; empty at the start and at the end
// of the text. Together with TextUnitAt they answer a reader's queries by boundary.
TextSpan TextUnitBefore(const QString& text, int offset, QAccessible::TextBoundaryType boundary);
TextSpan TextUnitAfter(const QString& text, int offset, QAccessible::TextBoundaryType boundary);

// Offsets as AT-SPI counts characters, in code points, and as a QString counts them, in UTF-16
// units: a character above the basic plane is one code point and two units. A code point past
// the end stands for the end; a unit inside a pair counts the pair.
int CodePointsOf(const QString& text, int units);
int UnitsOf(const QString& text, int codePoints);

}  // namespace vcl::internal

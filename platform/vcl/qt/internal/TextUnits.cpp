/*
 * Finds the stretch of a one-line text that a screen reader asks for, and converts offsets between
 * code points and UTF-16 units. The unit at an offset comes from Qt's boundary finder; the units
 * before and after are found by asking again just past either edge of that one.
 */
#include "TextUnits.h"

#include <QTextBoundaryFinder>
#include <string_view>

#include "internal/ByteText.h"

namespace vcl::internal {

namespace {

// Line, paragraph and no boundary never get here, as TextUnitAt answers them first; what is left
// over counts as characters.
QTextBoundaryFinder::BoundaryType FinderType(QAccessible::TextBoundaryType boundary) {
  switch (boundary) {
    case QAccessible::WordBoundary:
      return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
      return QTextBoundaryFinder::Sentence;
    default:
      return QTextBoundaryFinder::Grapheme;
  }
}

// The view borrows the string's units, so text must outlive it.
std::u16string_view Units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

bool WholeText(QAccessible::TextBoundaryType boundary) {
  return boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary ||
         boundary == QAccessible::NoBoundary;
}

}  // namespace

TextSpan TextUnitAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
  const int count = static_cast<int>(text.size());
  if (offset < 0 || offset > count) return {offset, offset};
  // The end of the text holds no character, but it stands on the line.
  if (WholeText(boundary)) return {0, count};
  if (offset == count) return {offset, offset};

  // Each step of the finder moves to the next boundary: a unit costs its own length.
  QTextBoundaryFinder finder(FinderType(boundary), text);
  finder.setPosition(offset);
  qsizetype start = offset;
  // Stepping back from a boundary would give the previous unit. In "ab cd" by words, offset 3
  // stays the start and gives {3, 5}; offset 4 steps back to 3.
  if (!finder.isAtBoundary()) start = finder.toPreviousBoundary();
  finder.setPosition(offset);
  qsizetype end = finder.toNextBoundary();
  // The finder returns -1 when it finds no boundary.
  if (start < 0) start = 0;
  if (end < 0 || end > count) end = count;
  return {static_cast<int>(start), static_cast<int>(end)};
}

TextSpan TextUnitBefore(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
  const TextSpan at = TextUnitAt(text, offset, boundary);
  if (at.start <= 0) return {0, 0};
  // At the end of the text the unit is empty, so this gives the last one.
  return TextUnitAt(text, at.start - 1, boundary);
}

TextSpan TextUnitAfter(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
  const int count = static_cast<int>(text.size());
  const TextSpan at = TextUnitAt(text, offset, boundary);
  if (at.end >= count || at.end == at.start) return {count, count};
  return TextUnitAt(text, at.end, boundary);
}

int CodePointsOf(const QString& text, int units) {
  return static_cast<int>(CodePointsBefore(Units(text), units));
}

// With a pair between two letters, code point 2 is unit 3.
int UnitsOf(const QString& text, int codePoints) {
  return ColumnOfCodePoint(Units(text), codePoints);
}

}  // namespace vcl::internal

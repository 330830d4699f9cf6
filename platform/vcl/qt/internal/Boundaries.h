// Qt's accessible text boundaries as the text's units (internal/TextUnits.h): a line is a row of
// the view (a field has one), a sentence the paragraph, no boundary the whole text.
#pragma once

#include <QAccessible>

#include "internal/TextUnits.h"

namespace vcl::internal {

inline TextUnit UnitOfBoundary(QAccessible::TextBoundaryType boundary) {
  switch (boundary) {
    case QAccessible::CharBoundary:
      return TextUnit::Character;
    case QAccessible::WordBoundary:
      return TextUnit::Word;
    case QAccessible::LineBoundary:
      return TextUnit::Line;
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
      return TextUnit::Paragraph;
    case QAccessible::NoBoundary:
      break;
  }
  return TextUnit::Document;
}

}  // namespace vcl::internal

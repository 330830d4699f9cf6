// The data view as assistive technology sees it: an editable, multi-line text.
#pragma once

#include <QAccessibleWidget>
#include <cstdint>

#include "internal/TextUnits.h"

namespace vcl::internal {

class MemoEditor;
class MemoView;

// Qt's text and editable-text interfaces over a MemoView, which AT-SPI shows as role "text" with
// its Text and EditableText interfaces. Offsets count code points, as AT-SPI does (Qt's bridge
// passes them on as they are): a character above the basic plane is one, where the editor counts
// two UTF-16 units. The units are the text's own (MemoTextUnits), converted to Qt's boundaries
// and counts and nothing else; edits go the way typing goes.
class MemoAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  explicit MemoAccessible(MemoView* view);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text type) const override;
  // The view's own rows are its content; its viewport and scroll bars are not shown as children.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  MemoView* View() const;
  // The text, the caret and the selection, shared with every backend.
  MemoEditor& Editor() const;
  // The text's units as the view lays it out, in the editor's UTF-16 offsets.
  MemoTextUnits Units() const;
  // The editor's offset of code point offset, and the code point offset of the editor's.
  int64_t Offset16(int offset) const;
  int CodePoints(int64_t offset) const;
  // The unit of boundary on side of offset (MemoTextUnits::UnitBeside), in code points.
  QString UnitText(int offset, QAccessible::TextBoundaryType boundary, UnitSide side,
                   int* startOffset, int* endOffset) const;
};

// The factory for QAccessible::installFactory: a MemoAccessible for a MemoView, else nothing.
QAccessibleInterface* MemoAccessibleFactory(const QString& key, QObject* object);

}  // namespace vcl::internal

// The data view as assistive technology sees it: an editable, multi-line text.
#pragma once

#include <QAccessibleWidget>
#include <cstdint>

namespace vcl::internal {

class MemoEditor;
class MemoView;

// Qt's text and editable-text interfaces over a MemoView, which AT-SPI shows as role "text" with
// its Text and EditableText interfaces. Offsets count code points, as AT-SPI does (Qt's bridge
// passes them on as they are): a character above the basic plane is one, where the editor counts
// two UTF-16 units. Every query costs what its answer holds, found through the model's index of
// line starts; edits go the way typing goes.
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
  struct Span {
    int start = 0;
    int end = 0;
  };
  MemoView* View() const;
  // The text, the caret and the selection, shared with every backend.
  MemoEditor& Editor() const;
  // The unit of boundary that holds offset: a character, a word or the blanks between words, a
  // sentence, or a line with its line break. A line break is a unit of its own for the units
  // inside a line. Empty (start == end == offset) outside the text.
  Span UnitAt(int offset, QAccessible::TextBoundaryType boundary) const;
  QString TextOf(Span span, int* startOffset, int* endOffset) const;
  // The editor's offset, in UTF-16 units, of code point offset.
  int64_t Units(int offset) const;
};

// The factory for QAccessible::installFactory: a MemoAccessible for a MemoView, else nothing.
QAccessibleInterface* MemoAccessibleFactory(const QString& key, QObject* object);

}  // namespace vcl::internal

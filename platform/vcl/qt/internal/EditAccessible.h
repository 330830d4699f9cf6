// A one-line edit field as assistive technology sees it: an editable, single-line text.
#pragma once

#include <QAccessibleWidget>

class QLabel;
class QLineEdit;
class QTextLine;

namespace vcl::internal {

// Qt's text and editable-text interfaces over a QLineEdit, which AT-SPI shows as role "text" with
// its Text and EditableText interfaces. Offsets count the code points of the text shown (the
// text itself, or its mask in a password field), as AT-SPI does: Qt's bridge passes them on as
// they are, and a character above the basic plane is one. Every query answers from the field's text
// at once: a character or a word (internal/TextUnits.h) at any offset from 0 to the character
// count, the line, the paragraph and the sentence being the whole text, and one run of attributes
// spanning the text.
class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  explicit EditAccessible(QLineEdit* edit);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  // The name is the accessible name, else that of a buddy label, else the label on the field's
  // left on its row, which is also told as the field's label.
  QString text(QAccessible::Text type) const override;
  QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match = QAccessible::AllRelations) const override;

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

  // QAccessibleEditableTextInterface: refused by a read-only field.
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  QLineEdit* Edit() const;
  // The text as the field shows it.
  QString Shown() const;
  QLabel* NamingLabel() const;
  // Where the text's x positions start in the widget: the field scrolls a long text.
  qreal TextOrigin(const QTextLine& line) const;
};

// The factory for QAccessible::installFactory: an EditAccessible for any QLineEdit (the fields of
// the forms and those inside Qt's own dialogs), else nothing.
QAccessibleInterface* EditAccessibleFactory(const QString& key, QObject* object);

}  // namespace vcl::internal

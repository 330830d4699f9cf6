#include "StdCtrls.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <limits>
#include <stdexcept>

#include "internal/Peer.h"

using vcl::internal::FromQ;
using vcl::internal::MakePeer;
using vcl::internal::ToQ;

namespace {

// A label that tells when the font it inherits changes, so AutoSize can follow.
class LabelWidget : public QLabel {
 public:
  LabelWidget() {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
  }
  std::function<void()> fontChanged;

 protected:
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange && fontChanged) fontChanged();
  }
};

template <class W>
W* WidgetOf(const TControl& control) {
  return static_cast<W*>(control.Peer().Widget());
}

}  // namespace

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, MakePeer<LabelWidget>()) {
  WidgetOf<LabelWidget>(*this)->fontChanged = [this] { AdjustSize(); };
}

std::string TLabel::Caption() const { return FromQ(WidgetOf<QLabel>(*this)->text()); }

void TLabel::SetCaption(const std::string& caption) {
  WidgetOf<QLabel>(*this)->setText(ToQ(caption));
  AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustSize();
}

void TLabel::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  QLabel* label = WidgetOf<QLabel>(*this);
  const QFontMetrics metrics(label->font());
  const QSize text = metrics.size(0, label->text());
  label->resize(text.width(), std::max(text.height(), metrics.height()));
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, MakePeer<QLineEdit>()) {
  WidgetOf<QLineEdit>(*this)->setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const { return FromQ(WidgetOf<QLineEdit>(*this)->text()); }

void TEdit::SetText(const std::string& text) { WidgetOf<QLineEdit>(*this)->setText(ToQ(text)); }

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, MakePeer<QPushButton>()) {
  QObject::connect(WidgetOf<QPushButton>(*this), &QPushButton::clicked,
                   [this] { vcl::Dispatch(OnClick, this); });
}

std::string TButton::Caption() const { return FromQ(WidgetOf<QPushButton>(*this)->text()); }

void TButton::SetCaption(const std::string& caption) {
  WidgetOf<QPushButton>(*this)->setText(ToQ(caption));
}

// QAbstractButton::click() ignores a disabled button and otherwise emits clicked().
void TButton::Click() { WidgetOf<QPushButton>(*this)->click(); }

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, MakePeer<QCheckBox>()) {}

std::string TCheckBox::Caption() const { return FromQ(WidgetOf<QCheckBox>(*this)->text()); }

void TCheckBox::SetCaption(const std::string& caption) {
  WidgetOf<QCheckBox>(*this)->setText(ToQ(caption));
}

bool TCheckBox::Checked() const { return WidgetOf<QCheckBox>(*this)->isChecked(); }

void TCheckBox::SetChecked(bool checked) { WidgetOf<QCheckBox>(*this)->setChecked(checked); }

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, MakePeer<QPlainTextEdit>()), Lines(new TStrings(*this)) {
  auto* edit = WidgetOf<QPlainTextEdit>(*this);
  // An undo stack would keep a copy of every appended line.
  edit->setUndoRedoEnabled(false);
  // Tab moves to the next control, as in an edit field.
  edit->setTabChangesFocus(true);
  SetWordWrap(true);
  SetScrollBars(TScrollStyle::ssNone);
}

TMemo::~TMemo() { delete Lines; }

std::string TMemo::Text() const { return FromQ(WidgetOf<QPlainTextEdit>(*this)->toPlainText()); }

void TMemo::SetText(const std::string& text) {
  WidgetOf<QPlainTextEdit>(*this)->setPlainText(ToQ(text));
}

bool TMemo::WordWrap() const {
  return WidgetOf<QPlainTextEdit>(*this)->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::SetWordWrap(bool wordWrap) {
  WidgetOf<QPlainTextEdit>(*this)->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth
                                                            : QPlainTextEdit::NoWrap);
}

TScrollStyle TMemo::ScrollBars() const {
  const auto* edit = WidgetOf<QPlainTextEdit>(*this);
  const bool horizontal = edit->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const bool vertical = edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  if (horizontal && vertical) return TScrollStyle::ssBoth;
  if (horizontal) return TScrollStyle::ssHorizontal;
  return vertical ? TScrollStyle::ssVertical : TScrollStyle::ssNone;
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
  const bool horizontal =
      scrollBars == TScrollStyle::ssHorizontal || scrollBars == TScrollStyle::ssBoth;
  const bool vertical =
      scrollBars == TScrollStyle::ssVertical || scrollBars == TScrollStyle::ssBoth;
  auto* edit = WidgetOf<QPlainTextEdit>(*this);
  edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// ---- TStrings ----
//
// Lines map onto the document's blocks. A text that ends with a line break has an empty last
// block that is no line of its own, so it is not counted.

namespace {

QTextDocument* DocumentOf(const TMemo& memo) {
  return static_cast<QPlainTextEdit*>(memo.Peer().Widget())->document();
}

}  // namespace

int TStrings::Count() const {
  const QTextDocument* document = DocumentOf(memo_);
  const bool openLastLine = !document->lastBlock().text().isEmpty();
  return document->blockCount() - (openLastLine ? 0 : 1);
}

std::string TStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return FromQ(DocumentOf(memo_)->findBlockByNumber(index).text());
}

void TStrings::Add(const std::string& line) {
  auto* edit = static_cast<QPlainTextEdit*>(memo_.Peer().Widget());
  QTextDocument* document = edit->document();
  QString piece;
  if (!document->lastBlock().text().isEmpty()) piece += QChar('\n');
  piece += ToQ(line);
  piece += QChar('\n');
  // Insert at the end only: the document's piece table makes this independent of its size.
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(piece);
  // The caret follows the new line, so the view shows the latest lines.
  edit->setTextCursor(cursor);
}

void TStrings::Clear() { static_cast<QPlainTextEdit*>(memo_.Peer().Widget())->clear(); }

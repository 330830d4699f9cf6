#include "StdCtrls.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QCompleter>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <limits>
#include <stdexcept>

#include "internal/Backend.h"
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

// The memo's widget. Lines added inside an update bracket wait in pending, already joined with
// their line breaks, and go into the document as one edit: one change for the layout, one move
// of the caret and one scroll of the view per batch instead of one per line.
class MemoWidget : public QPlainTextEdit {
 public:
  QString pending;
  int updateCount = 0;

  // Whether the text ends in a line without its line break (typed so), which an added line
  // must close first. Held-back text always ends with a line break.
  bool EndsOpenLine() const {
    if (!pending.isEmpty()) return false;
    return !document()->lastBlock().text().isEmpty();
  }

  void Flush() {
    if (pending.isEmpty()) return;
    const QTextBlock shownBefore = firstVisibleBlock();
    const int lastBefore = document()->lastBlock().blockNumber();
    // Scrolling a shown view measures the distance from the old top block to the new one by
    // laying out every block in between, and each keeps its layout. The view is therefore moved
    // with its updates off, straight to the end, and only then the caret follows.
    viewport()->setUpdatesEnabled(false);
    // Insert at the end only: the document's piece table makes this independent of its size.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(pending);
    pending = QString();  // gives the buffer back, not only its contents
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // The caret follows the new lines, so the view shows the latest ones.
    setTextCursor(cursor);
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
    ReleaseLayouts(shownBefore, lastBefore, firstVisibleBlock());
  }

 private:
  // A block keeps the layout it was shown with for as long as it lives: several hundred bytes
  // for a line that scrolled out of sight and may never be seen again. Of the blocks that were
  // shown before an append (from first to the block numbered last), those that the append
  // scrolled out of sight (before shownNow) drop what their layouts hold; a block lays itself
  // out again when it is shown again. Blocks never shown have no layout, and asking for one
  // would make it.
  static void ReleaseLayouts(QTextBlock first, int last, const QTextBlock& shownNow) {
    if (!first.isValid() || !shownNow.isValid()) return;
    for (QTextBlock block = first;
         block.isValid() && block != shownNow && block.blockNumber() <= last;
         block = block.next()) {
      block.layout()->setText(QString());
    }
  }
};

// An edit field that can offer suggestions in a popup list. The completer is not installed
// with setCompleter, which would complete on its own terms: the field opens the list itself,
// after refilling the list's model from the provider, and sets the chosen entry as its text.
class EditWidget : public QLineEdit {
 public:
  EditWidget() {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { OfferFor(text); });
  }

  void SetProvider(TSuggestionProvider provider) {
    provider_ = std::move(provider);
    if (completer_ == nullptr) {
      model_ = new QStringListModel(this);
      completer_ = new QCompleter(model_, this);
      completer_->setWidget(this);
      completer_->setCompletionMode(QCompleter::PopupCompletion);
      completer_->setFilterMode(Qt::MatchContains);
      completer_->setCaseSensitivity(Qt::CaseInsensitive);
      connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
              [this](const QString& entry) { setText(entry); });
    }
    completer_->popup()->hide();
  }

  bool ListOpen() const { return completer_ != nullptr && completer_->popup()->isVisible(); }

  std::vector<std::string> Shown() const {
    std::vector<std::string> entries;
    if (!ListOpen()) return entries;
    const QAbstractItemModel* shown = completer_->completionModel();
    for (int row = 0; row < shown->rowCount(); ++row) {
      entries.push_back(FromQ(shown->index(row, 0).data().toString()));
    }
    return entries;
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (ListOpen()) {
      // Keys the list acts on: left unaccepted, so the completer handles them.
      switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
          event->ignore();
          return;
        default:
          break;
      }
    } else if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && provider_) {
      OfferFor(QString());
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

 private:
  // Opens the list (reading the provider afresh) or, while it is open, narrows it to filter.
  void OfferFor(const QString& filter) {
    if (!provider_) return;
    if (!ListOpen()) {
      QStringList entries;
      for (const std::string& entry : provider_()) entries.push_back(ToQ(entry));
      model_->setStringList(entries);
    }
    completer_->setCompletionPrefix(filter);
    completer_->complete();  // closes the list when no entry is left
  }

  TSuggestionProvider provider_;
  QCompleter* completer_ = nullptr;
  QStringListModel* model_ = nullptr;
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

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  QLabel* label = WidgetOf<QLabel>(*this);
  const QFontMetrics metrics(label->font());
  const QSize text = metrics.size(0, label->text());
  // The width is the advance of the widest line, as a text extent on Windows measures it; the
  // layout's size rounds a fractional width up and would make the label a pixel wider.
  int width = 0;
  for (const QString& line : label->text().split(QChar('\n'))) {
    width = std::max(width, metrics.horizontalAdvance(line));
  }
  label->resize(width, std::max(text.height(), metrics.height()));
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, MakePeer<EditWidget>()) {
  WidgetOf<QLineEdit>(*this)->setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const { return FromQ(WidgetOf<QLineEdit>(*this)->text()); }

void TEdit::SetText(const std::string& text) { WidgetOf<QLineEdit>(*this)->setText(ToQ(text)); }

void TEdit::SetSuggestionProvider(TSuggestionProvider provider) {
  WidgetOf<EditWidget>(*this)->SetProvider(std::move(provider));
}

std::vector<std::string> TEdit::SuggestionsShown() const {
  return WidgetOf<EditWidget>(*this)->Shown();
}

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
    : TWinControl(AOwner, MakePeer<MemoWidget>()), Lines(new TStrings(*this)) {
  auto* edit = WidgetOf<QPlainTextEdit>(*this);
  // An undo stack would keep a copy of every appended line.
  edit->setUndoRedoEnabled(false);
  // Tab moves to the next control, as in an edit field.
  edit->setTabChangesFocus(true);
  // Plain text as an edit control shows it: glyph by glyph, without kerning or ligatures. Only
  // this property is set; the face and size still come from the form.
  QFont unshaped;
  unshaped.setStyleStrategy(QFont::PreferNoShaping);
  edit->setFont(unshaped);
  SetWordWrap(true);
  SetScrollBars(TScrollStyle::ssNone);
}

TMemo::~TMemo() { delete Lines; }

std::string TMemo::Text() const {
  auto* edit = WidgetOf<MemoWidget>(*this);
  edit->Flush();
  return FromQ(edit->toPlainText());
}

void TMemo::SetText(const std::string& text) {
  auto* edit = WidgetOf<MemoWidget>(*this);
  edit->pending = QString();
  edit->setPlainText(ToQ(text));
}

bool TMemo::WordWrap() const {
  return WidgetOf<QPlainTextEdit>(*this)->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::SetWordWrap(bool wordWrap) {
  WidgetOf<QPlainTextEdit>(*this)->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth
                                                            : QPlainTextEdit::NoWrap);
}

int TMemo::LineRowCount(int index) const {
  if (index < 0 || index >= Lines->Count()) {
    throw std::out_of_range("Line index out of bounds (" + std::to_string(index) + ")");
  }
  auto* edit = WidgetOf<MemoWidget>(*this);
  const QTextBlock block = edit->document()->findBlockByNumber(index);
  // Asking for the block's extent lays it out if it is not yet.
  edit->document()->documentLayout()->blockBoundingRect(block);
  return block.layout()->lineCount();
}

TScrollStyle TMemo::ScrollBars() const {
  const auto* edit = WidgetOf<QPlainTextEdit>(*this);
  const bool horizontal = edit->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const bool vertical = edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  if (horizontal && vertical) return TScrollStyle::ssBoth;
  if (horizontal) return TScrollStyle::ssHorizontal;
  return vertical ? TScrollStyle::ssVertical : TScrollStyle::ssNone;
}

namespace vcl::internal {

void ShowScrollBars(TMemo& memo, bool horizontal, bool vertical) {
  auto* edit = static_cast<QPlainTextEdit*>(memo.Peer().Widget());
  edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

}  // namespace vcl::internal

// ---- TStrings ----
//
// Lines map onto the document's blocks. A text that ends with a line break has an empty last
// block that is no line of its own, so it is not counted.

namespace {

// The memo's widget with every line added so far in its document.
MemoWidget* FlushedWidget(const TMemo& memo) {
  auto* edit = static_cast<MemoWidget*>(memo.Peer().Widget());
  edit->Flush();
  return edit;
}

}  // namespace

int TStrings::Count() const {
  const QTextDocument* document = FlushedWidget(memo_)->document();
  const bool openLastLine = !document->lastBlock().text().isEmpty();
  return document->blockCount() - (openLastLine ? 0 : 1);
}

std::string TStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return FromQ(FlushedWidget(memo_)->document()->findBlockByNumber(index).text());
}

void TStrings::Add(const std::string& line) {
  auto* edit = static_cast<MemoWidget*>(memo_.Peer().Widget());
  if (edit->EndsOpenLine()) edit->pending += QChar('\n');
  edit->pending += ToQ(line);
  edit->pending += QChar('\n');
  if (edit->updateCount == 0) edit->Flush();
}

void TStrings::Clear() {
  auto* edit = static_cast<MemoWidget*>(memo_.Peer().Widget());
  edit->pending = QString();
  edit->clear();
}

void TStrings::BeginUpdate() { ++static_cast<MemoWidget*>(memo_.Peer().Widget())->updateCount; }

void TStrings::EndUpdate() {
  auto* edit = static_cast<MemoWidget*>(memo_.Peer().Widget());
  if (edit->updateCount == 0) return;
  if (--edit->updateCount == 0) edit->Flush();
}

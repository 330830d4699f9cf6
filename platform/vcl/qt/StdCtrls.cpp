#include "StdCtrls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <functional>
#include <limits>

#include "internal/Backend.h"
#include "internal/MemoView.h"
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
    if (completer_ != nullptr) completer_->popup()->hide();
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
    // The list is made when it first opens, not at start.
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

// Qt names the buddy by the label and gives it the label's mnemonic.
void TLabel::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  WidgetOf<QLabel>(*this)->setBuddy(control != nullptr ? control->Peer().Widget() : nullptr);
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

// Drawn as the default; the form's Enter finds it (see Forms.cpp).
void TButton::SetDefault(bool value) {
  default_ = value;
  WidgetOf<QPushButton>(*this)->setDefault(value);
}

void TButton::SetCancel(bool value) { cancel_ = value; }

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, MakePeer<QCheckBox>()) {}

std::string TCheckBox::Caption() const { return FromQ(WidgetOf<QCheckBox>(*this)->text()); }

void TCheckBox::SetCaption(const std::string& caption) {
  WidgetOf<QCheckBox>(*this)->setText(ToQ(caption));
}

bool TCheckBox::Checked() const { return WidgetOf<QCheckBox>(*this)->isChecked(); }

void TCheckBox::SetChecked(bool checked) { WidgetOf<QCheckBox>(*this)->setChecked(checked); }

// ---- TMemo ----

namespace {

using vcl::internal::MemoView;

MemoView* ViewOf(const TMemo& memo) { return static_cast<MemoView*>(memo.Peer().Widget()); }

}  // namespace

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, MakePeer<MemoView>()), Lines(new TStrings(*this)) {
  // Plain text as an edit control shows it: glyph by glyph, without kerning or ligatures. Only
  // this property is set; the face and size still come from the form.
  QFont unshaped;
  unshaped.setStyleStrategy(QFont::PreferNoShaping);
  ViewOf(*this)->setFont(unshaped);
  SetWordWrap(true);
  SetScrollBars(TScrollStyle::ssNone);
}

TMemo::~TMemo() { delete Lines; }

void TMemo::SetText(const std::string& text) { ViewOf(*this)->SetText(text); }

namespace vcl::internal {

ShownScrollBars ScrollBarsOf(const TMemo& memo) {
  const MemoView* view = ViewOf(memo);
  return {view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn,
          view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn};
}

void ShowScrollBars(TMemo& memo, bool horizontal, bool vertical) {
  MemoView* view = ViewOf(memo);
  view->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

MemoEditor& EditorOf(const TMemo& memo) { return ViewOf(memo)->Editor(); }

}  // namespace vcl::internal

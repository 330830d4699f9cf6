/*
 * Puts a Qt combo box behind TComboBox: csDropDown gets an editable field, any other style a plain
 * list. Items, choice and text live in the QComboBox itself, so each getter reads the widget
 * afresh. OnChange follows the user's typing or choosing; Qt sends neither signal for a change
 * made by SetText, SetItems or SetItemIndex.
 */
#include "ComboBox.h"

#include <QComboBox>
#include <QLineEdit>

#include "internal/Peer.h"

using vcl::internal::FromQ;
using vcl::internal::MakePeer;
using vcl::internal::ToQ;

namespace {

QComboBox* BoxOf(const TComboBox& box) { return static_cast<QComboBox*>(box.Peer().Widget()); }

}  // namespace

TComboBox::TComboBox(TComponent* AOwner, TComboBoxStyle style)
    : TWinControl(AOwner, MakePeer<QComboBox>()), style_(style) {
  QComboBox* box = BoxOf(*this);
  if (style_ == TComboBoxStyle::csDropDown) {
    box->setEditable(true);
    // Enter leaves a typed text as it is: it is not added to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Typing completes nothing: the text stays exactly as typed.
    box->setCompleter(nullptr);
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited,
                     [this] { vcl::Dispatch(OnChange, this); });
  }
  QObject::connect(box, qOverload<int>(&QComboBox::activated),
                   [this] { vcl::Dispatch(OnChange, this); });
}

std::vector<std::string> TComboBox::Items() const {
  std::vector<std::string> items;
  const QComboBox* box = BoxOf(*this);
  for (int i = 0; i < box->count(); ++i) items.push_back(FromQ(box->itemText(i)));
  return items;
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  QComboBox* box = BoxOf(*this);
  box->clear();
  for (const std::string& item : items) box->addItem(ToQ(item));
  // Qt makes the first item added to an empty box current, so the choice is taken back; this also
  // empties an editable field.
  box->setCurrentIndex(-1);
}

int TComboBox::ItemIndex() const {
  const QComboBox* box = BoxOf(*this);
  const int index = box->currentIndex();
  // A typed text that differs from the item last chosen chooses none.
  if (index >= 0 && box->isEditable() && box->currentText() != box->itemText(index)) return -1;
  return index;
}

// With three items, 0 to 2 choose one; 3 or -2 becomes -1, no choice.
void TComboBox::SetItemIndex(int index) {
  BoxOf(*this)->setCurrentIndex(index >= 0 && index < BoxOf(*this)->count() ? index : -1);
}

std::string TComboBox::Text() const { return FromQ(BoxOf(*this)->currentText()); }

void TComboBox::SetText(const std::string& text) {
  QComboBox* box = BoxOf(*this);
  const int index = box->findText(ToQ(text), Qt::MatchExactly);
  if (box->isEditable()) {
    // Setting the index also rewrites the field, with the item's text or, at -1, with nothing, so
    // the wanted text has to go in last.
    box->setCurrentIndex(index);
    box->setEditText(ToQ(text));
  } else {
    box->setCurrentIndex(index);
  }
}

void TComboBox::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
}

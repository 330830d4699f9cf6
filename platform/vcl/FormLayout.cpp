/*
 * Turns tables of rows into a form's controls and menu. Each control row carries a slot, which
 * binds one of the form's pointer fields to a function that makes a control of that field's type.
 * CreateControls checks a row's kind against its slot, creates and sets up the control, and hands
 * out tab orders in a second pass. CreateMenu works in one pass, so a parent item must stand in an
 * earlier row than its children.
 */
#include "FormLayout.h"

#include <map>
#include <stdexcept>

namespace vcl {

namespace {

// Nothing is created until the returned function is called. It holds the field by reference, so
// the field must outlive the slot.
template <class Control>
std::function<TControl*(TForm&, ControlKind)> Creator(Control*& field) {
  return [&field](TForm& form, ControlKind /*kind*/) {
    field = new Control(&form);
    field->SetParent(&form);
    return field;
  };
}

// Both combo styles share one field type, so here the row's kind picks the style.
std::function<TControl*(TForm&, ControlKind)> ComboCreator(TComboBox*& field) {
  return [&field](TForm& form, ControlKind kind) {
    field = new TComboBox(&form, kind == ControlKind::ComboEdit ? TComboBoxStyle::csDropDown
                                                                : TComboBoxStyle::csDropDownList);
    field->SetParent(&form);
    return field;
  };
}

// The casts find the control's real type, since labels, buttons and check boxes take a caption
// while the others take a text.
void SetText(TControl& control, const std::string& text) {
  if (auto* label = dynamic_cast<TLabel*>(&control)) label->SetCaption(text);
  if (auto* edit = dynamic_cast<TEdit*>(&control)) edit->SetText(text);
  if (auto* button = dynamic_cast<TButton*>(&control)) button->SetCaption(text);
  if (auto* memo = dynamic_cast<TMemo*>(&control)) memo->SetText(text);
  if (auto* box = dynamic_cast<TCheckBox*>(&control)) box->SetCaption(text);
  if (auto* combo = dynamic_cast<TComboBox*>(&control)) combo->SetText(text);
}

}  // namespace

ControlSlot::ControlSlot(TLabel*& field) : kind_(ControlKind::Label), create_(Creator(field)) {}
ControlSlot::ControlSlot(TEdit*& field) : kind_(ControlKind::Edit), create_(Creator(field)) {}
ControlSlot::ControlSlot(TButton*& field) : kind_(ControlKind::Button), create_(Creator(field)) {}
ControlSlot::ControlSlot(TMemo*& field) : kind_(ControlKind::Memo), create_(Creator(field)) {}
ControlSlot::ControlSlot(TCheckBox*& field)
    : kind_(ControlKind::CheckBox), create_(Creator(field)) {}

ControlSlot::ControlSlot(TComboBox*& field)
    : kind_(ControlKind::ComboList), create_(ComboCreator(field)) {}

// A combo box slot is stored as ComboList but takes ComboEdit too.
bool ControlSlot::Takes(ControlKind kind) const {
  if (kind_ == ControlKind::ComboList) {
    return kind == ControlKind::ComboList || kind == ControlKind::ComboEdit;
  }
  return kind == kind_;
}

TControl* ControlSlot::Create(TForm& form, ControlKind kind) const { return create_(form, kind); }

void CreateControls(TForm& form, std::initializer_list<ControlRow> rows) {
  for (const ControlRow& row : rows) {
    // Checked before the row's control is made; controls of earlier rows stay with the form when
    // this throws.
    if (!row.field.Takes(row.kind)) {
      throw std::logic_error(std::string("control ") + row.name + ": kind does not match field");
    }
    TControl* control = row.field.Create(form, row.kind);
    control->SetName(row.name);
    control->SetBounds(row.left, row.top, row.width, row.height);
    SetText(*control, row.text);
    control->SetEnabled(row.enabled);
  }
  // Tab orders go last: each one shifts the others, so giving them in ascending order leaves
  // every control at its own place.
  std::map<int, TWinControl*> byTab;
  for (const ControlRow& row : rows) {
    if (row.tabOrder == kNoTab) continue;
    // The map sorts the rows by tab order and keeps one control for each number, so two rows must
    // not share one. Controls are found by the names given in the first pass.
    byTab[row.tabOrder] = dynamic_cast<TWinControl*>(form.FindComponent(row.name));
  }
  for (const auto& [tab, control] : byTab) control->SetTabOrder(tab);
}

void CreateMenu(TForm& form, TMainMenu*& menu, const char* name,
                std::initializer_list<MenuRow> rows) {
  menu = new TMainMenu(&form);
  menu->SetName(name);
  std::map<std::string, TMenuItem*> created;
  for (const MenuRow& row : rows) {
    TMenuItem* above = menu->Items;
    if (*row.parent != '\0') {
      const auto found = created.find(row.parent);
      // Holds only the rows already done, so an item can't name itself or a later row as its
      // parent.
      if (found == created.end()) {
        throw std::logic_error(std::string("menu item ") + row.name + ": unknown parent");
      }
      above = found->second;
    }
    row.field = new TMenuItem(&form);
    row.field->SetName(row.name);
    row.field->SetCaption(row.caption);
    above->Add(row.field);
    created[row.name] = row.field;
  }
  // Attached last, so that the form shows the menu bar with its items already in place.
  form.SetMenu(menu);
}

}  // namespace vcl

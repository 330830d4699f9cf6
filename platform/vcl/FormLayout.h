// Builds a form's controls and menu from tables: one row per control or menu item.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "ComboBox.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace vcl {

// ComboList is a TComboBox of csDropDownList, ComboEdit one of csDropDown.
enum class ControlKind { Label, Edit, Button, Memo, CheckBox, ComboList, ComboEdit };

// The tab column of a control that takes no focus.
constexpr int kNoTab = -1;

// The form's field that receives a created control; its type decides what is created.
class ControlSlot {
 public:
  // Implicit on purpose: a row starts with the bare field.
  ControlSlot(TLabel*& field);
  ControlSlot(TEdit*& field);
  ControlSlot(TButton*& field);
  ControlSlot(TMemo*& field);
  ControlSlot(TCheckBox*& field);
  ControlSlot(TComboBox*& field);

  // Whether the field's type is that of kind.
  bool Takes(ControlKind kind) const;
  // Creates the control of kind owned by form, stores it in the field and returns it.
  TControl* Create(TForm& form, ControlKind kind) const;

 private:
  ControlKind kind_;
  std::function<TControl*(TForm&, ControlKind)> create_;
};

struct ControlRow {
  ControlSlot field;
  const char* name;
  ControlKind kind;  // must match the field's type
  int left, top, width, height;
  const char* text;  // caption, or the initial text of an edit field, memo or combo box
  int tabOrder;      // kNoTab for a label
  bool enabled;
};

// Creates each row's control on form's client area with its name, bounds, text and enabled
// state, then gives the tab orders. Throws std::logic_error for a kind that does not match
// its field.
void CreateControls(TForm& form, std::initializer_list<ControlRow> rows);

struct MenuRow {
  TMenuItem*& field;
  const char* name;
  const char* parent;  // the name of the item above, or "" for the menu bar
  const char* caption;
};

// Creates menu, owned by form, with the rows' items in order, and makes it the form's menu.
// Throws std::logic_error for a parent that no earlier row names.
void CreateMenu(TForm& form, TMainMenu*& menu, const char* name,
                std::initializer_list<MenuRow> rows);

}  // namespace vcl

// A combo box: a list to choose from, with or without a field to type into.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"

enum class TComboBoxStyle {
  csDropDown,      // a field to type into, and the list below it
  csDropDownList,  // the list alone: the text is always one of its items
};

// The style is given at creation, as the system's control takes it. Text is the field's text
// (csDropDown) or the chosen item's (csDropDownList, empty with none chosen). Screen readers
// name it by the label whose FocusControl it is.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner, TComboBoxStyle style = TComboBoxStyle::csDropDownList);

  TComboBoxStyle Style() const { return style_; }

  // The items, top to bottom; setting them chooses none.
  std::vector<std::string> Items() const;
  void SetItems(const std::vector<std::string>& items);
  // The chosen item, -1 for none (or, with csDropDown, a text that is no item's).
  int ItemIndex() const;
  void SetItemIndex(int index);
  std::string Text() const;
  // csDropDown: the field's text; csDropDownList: chooses the item of that text, or none.
  void SetText(const std::string& text);

  // Left, Top, Width as for any control; Height is the closed box's, as the font makes it.
  void SetBounds(int left, int top, int width, int height) override;

  // Raised when the user chooses an item or changes the typed text; never by the setters.
  TNotifyEvent OnChange;

 private:
  TComboBoxStyle style_;
};

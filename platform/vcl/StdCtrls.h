// The standard controls of a form: label, edit field, button, check box, multi-line memo.
#pragma once

#include <string>

#include "Controls.h"

// A caption drawn on the parent; takes no focus. With AutoSize (the default) its size follows
// the caption in the current font, its left and top stay.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  void SetBounds(int left, int top, int width, int height) override;

 private:
  void AdjustSize();
  bool autoSize_ = true;
};

// A single-line edit field. Text is the whole text, blanks included; no length limit.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  std::string Text() const;
  void SetText(const std::string& text);
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Raised by a click of the user or by Click().
  TNotifyEvent OnClick;
  // Clicks the button as the user would: nothing happens while it is disabled.
  void Click();
};

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Checked() const;
  void SetChecked(bool checked);
};

class TMemo;

// The lines of a memo. A line break ends a line; a text that ends without one still has its
// last line. Appending costs the same however many lines the memo already holds.
class TStrings {
 public:
  explicit TStrings(TMemo& memo) : memo_(memo) {}
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const;
  // The line at index; std::out_of_range outside 0 .. Count() - 1.
  std::string Strings(int index) const;
  std::string operator[](int index) const { return Strings(index); }
  // Puts line on a new last line followed by a line break; an empty text adds an empty line.
  void Add(const std::string& line);
  // Removes every line.
  void Clear();

 private:
  TMemo& memo_;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text control; by default word wrap on and no scroll bars. The user may type.
class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;

  TStrings* const Lines;

  // The whole text; lines separated by "\n".
  std::string Text() const;
  void SetText(const std::string& text);
  bool WordWrap() const;
  void SetWordWrap(bool wordWrap);
  TScrollStyle ScrollBars() const;  // the scroll bars the view shows
  void SetScrollBars(TScrollStyle scrollBars);

 private:
};

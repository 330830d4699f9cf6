// The standard controls of a form: label, edit field, button, check box, multi-line memo.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

  // The control the label names for screen readers and whose access key it shows: "&" in the
  // caption marks the key, which moves the focus to that control. Without one (the default)
  // the caption is shown as it stands.
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);

 private:
  void AdjustSize();
  bool autoSize_ = true;
  TWinControl* focusControl_ = nullptr;
};

// Lists what an edit field may suggest, best first. Called on the user's action, so it must
// return within a few milliseconds.
using TSuggestionProvider = std::function<std::vector<std::string>()>;

// A single-line edit field. Text is the whole text, blanks included; no length limit.
//
// Suggestions: with a provider set, the field offers a list below itself, and stays a plain
// text field all the same.
// - The list opens when the user changes the text by typing (it shows the entries that contain
//   the text, ignoring case) or presses Down (it shows every entry). SetText never opens it.
// - The provider is called each time the list opens, never while it stays open; typing while it
//   is open narrows the entries it got. No entry to show: the list stays closed.
// - In the open list Up and Down move the highlight; Enter, or a click, chooses the highlighted
//   entry: it becomes the whole text, as SetText would make it, and nothing else happens.
//   Esc, or Enter with nothing highlighted, closes the list. Until an entry is chosen the text
//   stays exactly as typed.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  std::string Text() const;
  void SetText(const std::string& text);

  // An empty provider (the default) offers nothing; setting one closes an open list.
  void SetSuggestionProvider(TSuggestionProvider provider);
  // The entries the open list shows, top to bottom; empty while it is closed.
  std::vector<std::string> SuggestionsShown() const;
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

  // In a form: Enter clicks the default button unless the focus is on another button, which
  // Enter clicks instead; Esc clicks the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value);

 private:
  bool default_ = false;
  bool cancel_ = false;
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
//
// BeginUpdate and EndUpdate bracket a batch of changes; brackets nest. Inside one, Add may hold
// the new lines back from the view, which then shows them, as one change, at the outermost
// EndUpdate. What the memo holds is never held back: Count, Strings and the memo's Text see
// every line added so far, inside a bracket or not. After the lines of an Add, or of a bracket,
// reach the view, the caret stands after the last line and the view shows it.
class TStrings {
 public:
  explicit TStrings(TMemo& memo) : memo_(memo) {}
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const;
  // The line at index; std::out_of_range outside 0 .. Count() - 1.
  std::string Strings(int index) const;
  std::string operator[](int index) const { return Strings(index); }
  // Appends count lines from first on to out, each followed by lineBreak, in UTF-8 as a reader
  // of the memo gets their characters (a byte outside valid UTF-8 as U+FFFD). Reads the text
  // only. std::out_of_range for lines outside 0 .. Count() - 1.
  void AppendUtf8(int first, int count, std::string_view lineBreak, std::string& out) const;
  // Whether a line break follows the last line (the memo's Text ends with one).
  bool LastLineEnded() const;
  // Puts line on a new last line followed by a line break; an empty text adds an empty line.
  void Add(const std::string& line);
  // Removes every line.
  void Clear();
  void BeginUpdate();
  // Ends a bracket; a closing EndUpdate without its BeginUpdate does nothing.
  void EndUpdate();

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
  // The rows of the view that line index of Lines takes in a shown memo, laid out at its current
  // width and font: 1 when it fits, more where word wrap breaks it (without word wrap always 1).
  // std::out_of_range outside 0 .. Lines->Count() - 1.
  int LineRowCount(int index) const;
  // The line of Lines whose row stands at the top of the view; Lines->Count() when that row is
  // the empty one after the last line break.
  int TopLine() const;
  // Selects the whole text, the caret at its end.
  void SelectAll();

 private:
};

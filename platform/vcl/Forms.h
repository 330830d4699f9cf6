// Forms and the application object.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "Controls.h"
#include "Menus.h"

// A font by name and height. A negative height is the character height in pixels; a name the
// system lacks falls back to the nearest sans-serif font it has.
class TFont {
 public:
  std::string Name() const { return name_; }
  void SetName(const std::string& name);
  int Height() const { return height_; }
  void SetHeight(int height);

 private:
  friend class TForm;
  std::string name_ = "Tahoma";
  int height_ = -11;
  std::function<void()> changed_;
};

// The frame of a form: an ordinary sizeable window, or a dialog's (a fixed size, no minimise or
// maximise box, no taskbar button of its own).
enum class TFormBorderStyle { bsSizeable, bsDialog };

// A top-level window. Its client area lies below the menu bar and holds the controls at fixed
// pixel positions; the window can be resized, the controls keep their places. The client area
// is painted in the button-face colour of the palette.
//
// A form is described in pixels at 96 pixels per inch. Made by CreateForm it is scaled to the
// density of its monitor, and scaled again when Windows moves it to a monitor of another
// density; Qt scales on its own, so there the form stays at 96.
class TForm : public TWinControl, private vcl::MenuHost {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Left and Top place the window's frame on the screen.
  void SetBounds(int left, int top, int width, int height) override;
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  TFont& Font() { return font_; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);

  void Show();
  // Closes the window; closing the application's main form terminates the application.
  void Close();

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);

  // Shows the form as a dialog over the application's main form, which takes no input
  // meanwhile, laid out for the main form's density and centred on it, the focus on the first
  // tab stop; serves events until ModalResult is set (a button's handler, or closing the window,
  // which is mrCancel) or the application terminates; then hides it and returns ModalResult.
  // With a modal hook set (ModalHook.h) the hook's answer works the shown form instead.
  int ShowModal();
  // mrNone (0) while the form is open.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  // The pixels per inch the form is laid out for: 96 until it is scaled.
  int CurrentPPI() const { return ppi_; }
  // Scales the controls' places and sizes, the client size and the font's height from
  // CurrentPPI to ppi (rounded to the nearest pixel), then makes the window that size.
  void ScaleForPPI(int ppi);

 private:
  friend class TApplication;
  // vcl::MenuHost
  void MenuChanged() override { ShowMenuBar(); }
  void MenuGone() override { SetMenu(nullptr); }
  void Created();
  void ShowMenuBar();
  void ApplyFont();
  void ApplyClientSize();

  TFont font_;
  TMainMenu* menu_ = nullptr;
  int clientWidth_;
  int clientHeight_;
  int ppi_ = 96;  // a form is described at 96 pixels per inch
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  int modalResult_ = 0;
  bool modal_ = false;  // shown by ShowModal and not yet hidden again
};

// The picture of the application icon, as loaded.
struct TIcon {
  int Width = 0;
  int Height = 0;
  bool Empty() const { return Width == 0 || Height == 0; }
};

// The application: its forms, its message loop, its title and its reporting of escaped errors.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Prepares the window system and loads the icon resource "MAINICON", if the program has one,
  // as the icon of every window.
  void Initialize();

  // In a class library with a hidden application window this hands the taskbar button from it
  // to the main form. This layer makes no such window on either platform: the main form, an
  // unowned top-level window, is the program's taskbar entry with its own title and icon
  // whatever the value (on Linux every top-level window is its own entry).
  bool MainFormOnTaskBar = false;

  // Creates a form owned by the application and scales it to its monitor; the first one
  // created becomes the main form.
  template <class Form>
  void CreateForm(Form*& reference) {
    reference = new Form(this);
    reference->Created();
    if (mainForm_ == nullptr) mainForm_ = reference;
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and serves events until Terminate, then destroys the application's
  // forms. On Windows the main form opens maximised when the program was started with
  // SW_SHOWMAXIMIZED and minimised with SW_SHOWMINNOACTIVE (its controls keep their places);
  // Linux passes no such command, so there it always appears normally, at its designed place.
  void Run();
  // Ends the message loop (at once if it runs, else before it would start).
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Serves the events that are waiting, then returns.
  void ProcessMessages();

  // The executable's file name up to its first full stop, first character as it is, the rest
  // in lower case.
  std::string Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  TIcon Icon() const;

  // Called inside a catch block: shows the exception being handled with ShowException.
  void HandleException(TObject* Sender);
  // The application's error box: error icon, one OK button, the title as caption, and the
  // message with a full stop appended when it is not empty and its last character sorts after
  // "." (bytes compared unsigned).
  void ShowException(const std::exception& e);

 private:
  void ShowExceptionMessage(const std::string& message);

  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  std::string title_;
};

// The application object of the program.
extern TApplication* Application;

namespace vcl {

// The application title for an executable path (see TApplication::Title).
std::string TitleFromFileName(const std::string& path);

// The text of the application's error box for an exception message.
std::string ExceptionBoxText(const std::string& message);

}  // namespace vcl

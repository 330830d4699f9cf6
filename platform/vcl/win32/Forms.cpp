#include "Forms.h"

// commctrl.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <stdexcept>
#include <vector>

#include "Dialogs.h"
#include "internal/Backend.h"
#include "internal/Dpi.h"
#include "internal/MenuPeer.h"
#include "internal/Peer.h"

using vcl::internal::Peer;

namespace {

constexpr char kMainIconResource[] = "MAINICON";
constexpr int kDefaultClientWidth = 320;
constexpr int kDefaultClientHeight = 240;
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The program's icon from its resources in its largest picture; none without MAINICON.
HICON& BigIcon() {
  static HICON icon = nullptr;
  return icon;
}

// The icon of the caption and the taskbar, in the size the system wants at ppi, instead of the
// one the window had (loaded for it alone); none when the program has no icon or ppi is 0.
void SetSmallIcon(HWND window, int ppi) {
  HICON icon = nullptr;
  if (BigIcon() != nullptr && ppi > 0) {
    const int side = vcl::internal::SystemMetricForPPI(SM_CXSMICON, ppi);
    icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), kMainIconResource, IMAGE_ICON,
                                         side, side, LR_DEFAULTCOLOR));
  }
  const auto old = reinterpret_cast<HICON>(
      SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  if (old != nullptr) DestroyIcon(old);
}

// Every form's peer: the top-level window, whose client area holds the controls.
std::unique_ptr<Peer> MakeFormPeer() {
  return std::make_unique<Peer>(CreateWindowExW(
      0, vcl::internal::WindowClassName(), L"", kFormStyle, 0, 0, kDefaultClientWidth,
      kDefaultClientHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
}

void SetFontOfChildren(TWinControl& parent, HFONT font) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    control->Peer().SetFont(font);
    if (auto* win = dynamic_cast<TWinControl*>(control)) SetFontOfChildren(*win, font);
  }
}

// The root window of a message is a form of the layer: the dialog manager serves its keys
// (Tab, Shift+Tab, the arrows among buttons).
bool IsDialogKey(MSG& message) {
  const HWND root = GetAncestor(message.hwnd, GA_ROOT);
  return root != nullptr && dynamic_cast<TForm*>(Peer::ControlOf(root)) != nullptr &&
         IsDialogMessageW(root, &message);
}

void Serve(MSG& message) {
  if (IsDialogKey(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// The show command the program was started with (a shortcut's "Run: Maximized", start /max).
int StartupShowCommand() {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWNORMAL;
}

}  // namespace

std::string vcl::internal::ExecutablePath() {
  std::vector<char> path(32768);
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::string(path.data(), length);
}

int vcl::internal::MonitorPPIOf(const TForm& form) { return MonitorPPI(form.Peer().Window()); }

// ---- TForm ----

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, MakeFormPeer()),
      clientWidth_(kDefaultClientWidth),
      clientHeight_(kDefaultClientHeight) {
  const HWND window = Peer().Window();
  if (BigIcon() != nullptr) {
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(BigIcon()));
    SetSmallIcon(window, vcl::internal::MonitorPPI(window));
  }
  font_.changed_ = [this] { ApplyFont(); };
  ApplyFont();
  ApplyClientSize();
  Peer().message = [this](UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND form = Peer().Window();
    switch (message) {
      case WM_CLOSE:
        // Closing hides a form; closing the main form terminates the application, closing a
        // modal one cancels it.
        if (modal_) modalResult_ = mrCancel;
        ShowWindow(form, SW_HIDE);
        if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
        return true;
      case WM_NEXTDLGCTL: {
        // Sent by the dialog manager for an access key: to the label's window, then on to the
        // next tab stop.
        const HWND target = LOWORD(lParam) != 0
                                ? reinterpret_cast<HWND>(wParam)
                                : GetNextDlgTabItem(form, GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (target != nullptr) ::SetFocus(target);
        return true;
      }
      case WM_DPICHANGED: {
        // Moved to a monitor of another density: laid out for it, at the place Windows
        // suggests, which keeps the window under the pointer that drags it.
        const int ppi = LOWORD(wParam);
        ScaleForPPI(ppi);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(form, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (BigIcon() != nullptr) SetSmallIcon(form, ppi);
        return true;
      }
      default:
        return false;
    }
  };
}

TForm::~TForm() {
  // Controls and menus go before the window that holds them, the font after them.
  DestroyComponents();
  SetMenu(nullptr);
  SetSmallIcon(Peer().Window(), 0);
  const HFONT font = Peer().Font();
  Peer().SetFont(nullptr);
  DeleteObject(font);
}

std::string TForm::Caption() const { return vcl::internal::WindowText(Peer().Window()); }

void TForm::SetCaption(const std::string& caption) {
  vcl::internal::SetWindowTextOf(Peer().Window(), caption);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  SetWindowPos(Peer().Window(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::ClientWidth() const {
  RECT client{};
  GetClientRect(Peer().Window(), &client);
  return client.right;
}

int TForm::ClientHeight() const {
  RECT client{};
  GetClientRect(Peer().Window(), &client);
  return client.bottom;
}

// A new bar replaces the old one, whose entries are taken out first: their popup menus belong
// to the items.
void TForm::ShowMenuBar() {
  const HWND window = Peer().Window();
  const HMENU old = GetMenu(window);
  HMENU bar = nullptr;
  if (menu_ != nullptr) {
    bar = CreateMenu();
    if (bar == nullptr) throw std::runtime_error("CreateMenu failed");
    for (int i = 0; i < menu_->Items->Count(); ++i) {
      vcl::internal::AppendItem(bar, *menu_->Items->Items(i));
    }
  }
  ::SetMenu(window, bar);
  if (old != nullptr) {
    vcl::internal::ClearMenu(old);
    DestroyMenu(old);
  }
  ApplyClientSize();
}

// Shows the window and puts the focus on the first tab stop, as a dialog does. A window
// already shown (maximised by the start-up command) keeps its state; a minimised one is left
// inactive.
void TForm::Show() {
  const HWND window = Peer().Window();
  if (!IsWindowVisible(window)) {
    ApplyClientSize();
    ShowWindow(window, SW_SHOW);
  }
  if (IsIconic(window)) return;
  if (HWND first = GetNextDlgTabItem(window, nullptr, FALSE)) ::SetFocus(first);
}

void TForm::Close() { SendMessageA(Peer().Window(), WM_CLOSE, 0, 0); }

void TForm::ApplyFont() {
  const HFONT old = Peer().Font();
  const HFONT font = CreateFontA(font_.height_, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, font_.name_.c_str());
  if (font == nullptr) throw std::runtime_error("CreateFontA failed for " + font_.name_);
  Peer().SetFont(font);
  SetFontOfChildren(*this, font);
  if (old != nullptr) DeleteObject(old);
}

// The frame grows by what lies around the client area, the menu bar included. A bar that
// wraps at the new width changes that, so the size is checked once more.
void TForm::ApplyClientSize() {
  const HWND window = Peer().Window();
  if (IsZoomed(window) || IsIconic(window)) return;
  for (int pass = 0; pass < 2; ++pass) {
    RECT frame{};
    RECT client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    if (client.right == clientWidth_ && client.bottom == clientHeight_) return;
    const int width = frame.right - frame.left - client.right + clientWidth_;
    const int height = frame.bottom - frame.top - client.bottom + clientHeight_;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// ---- TApplication ----

void TApplication::Initialize() {
  vcl::internal::DeclareDpiAwareness();
  // The standard controls in the version the manifest asks for (visual styles).
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  // Asked for no size, LoadImageA gives the icon file's first picture, its largest (64 pixels);
  // each form loads the small icon in the size of its monitor.
  BigIcon() = static_cast<HICON>(
      LoadImageA(instance, kMainIconResource, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
}

void vcl::internal::ShowMainForm(TForm& form) {
  const int show = StartupShowCommand();
  // Maximised or minimised as started; the controls keep their places either way.
  if (show == SW_SHOWMAXIMIZED || show == SW_SHOWMINNOACTIVE) ShowWindow(form.Handle(), show);
  form.Show();
}

void vcl::internal::RunMessageLoop(const TApplication& application) {
  MSG message{};
  while (!application.Terminated()) {
    // 0 is WM_QUIT, -1 a failure: either ends the loop.
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    Serve(message);
  }
}

// The loop sees the flag after the message that wakes it.
void vcl::internal::EndMessageLoop() { PostMessageA(nullptr, WM_NULL, 0, 0); }

void TApplication::ProcessMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;  // only Run ends the program
    Serve(message);
  }
}

TIcon TApplication::Icon() const {
  ICONINFO info{};
  if (BigIcon() == nullptr || !GetIconInfo(BigIcon(), &info)) return {};
  BITMAP picture{};
  GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof picture, &picture);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return TIcon{picture.bmWidth, info.hbmColor != nullptr ? picture.bmHeight : picture.bmHeight / 2};
}

// ---- modal forms ----

namespace {

constexpr LONG kDialogStyleOff = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

}  // namespace

void vcl::internal::ApplyBorderStyle(TForm& form) {
  const HWND window = form.Handle();
  LONG style = GetWindowLongW(window, GWL_STYLE);
  LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  if (form.BorderStyle() == TFormBorderStyle::bsDialog) {
    style &= ~kDialogStyleOff;
    exStyle |= WS_EX_DLGMODALFRAME;
  } else {
    style |= kDialogStyleOff;
    exStyle &= ~WS_EX_DLGMODALFRAME;
  }
  SetWindowLongW(window, GWL_STYLE, style);
  SetWindowLongW(window, GWL_EXSTYLE, exStyle);
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Owned by owner: above it, without a taskbar button of its own, centred on it.
void vcl::internal::ShowModalForm(TForm& form, TForm* owner) {
  const HWND window = form.Handle();
  if (owner != nullptr) {
    const HWND ownerWindow = owner->Handle();
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerWindow));
    RECT over{};
    RECT own{};
    GetWindowRect(ownerWindow, &over);
    GetWindowRect(window, &own);
    const int left = (over.left + over.right - (own.right - own.left)) / 2;
    const int top = (over.top + over.bottom - (own.bottom - own.top)) / 2;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EnableWindow(ownerWindow, FALSE);
  }
  form.Show();
}

void vcl::internal::RunModalLoop(const TForm& form, const TApplication& application) {
  MSG message{};
  while (form.ModalResult() == mrNone && !application.Terminated()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT belongs to the outer loop: passed on to it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got == -1) return;
    Serve(message);
  }
}

// The owner takes input again before the dialog goes, so that the activation returns to it.
void vcl::internal::HideModalForm(TForm& form, TForm* owner) {
  if (owner != nullptr) EnableWindow(owner->Handle(), TRUE);
  ShowWindow(form.Handle(), SW_HIDE);
  if (owner != nullptr) SetActiveWindow(owner->Handle());
}

// TProgressDialog's window on Win32: a top-level window of standard controls (a static text, a
// msctls_progress32 bar, a Cancel push button) that UI Automation and MSAA read through the
// system's own proxies; the owner is disabled while it shows, as a modal box disables it. And
// the message loop's slices.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "Dialogs.h"
#include "Forms.h"
#include "internal/Dpi.h"
#include "internal/Peer.h"
#include "internal/ProgressWindow.h"

namespace vcl::internal {

namespace {

constexpr wchar_t kProgressClass[] = L"QuillonProgress";
constexpr int kBarSteps = 1000;
constexpr int kTextId = 100;
constexpr int kBarId = 101;

// The layout at 96 pixels per inch, scaled to the owner's density.
constexpr int kClientWidth = 360;
constexpr int kMargin = 12;
constexpr int kTextHeight = 32;
constexpr int kBarHeight = 18;
constexpr int kGap = 10;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kClientHeight =
    kMargin + kTextHeight + kGap + kBarHeight + kGap + kButtonHeight + kMargin;
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct State {
  bool cancelled = false;
};

// Cancel, Esc (the dialog manager sends IDCANCEL) and the close button all cancel.
LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state != nullptr &&
      ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE)) {
    state->cancelled = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* ProgressClass() {
  static const ATOM registered = [] {
    WindowClassName();  // the process's DPI awareness is declared with the layer's first class
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ProgressProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kProgressClass;
    return RegisterClassExW(&windowClass);
  }();
  if (registered == 0) throw std::runtime_error("RegisterClassExW failed for the progress window");
  return kProgressClass;
}

HWND OwnerWindow() {
  if (HWND active = GetActiveWindow()) return active;
  if (Application != nullptr && Application->MainForm() != nullptr) {
    return Application->MainForm()->Handle();
  }
  return nullptr;
}

class Win32ProgressWindow : public ProgressWindow {
 public:
  explicit Win32ProgressWindow(const ModalRequest& request) : owner_(OwnerWindow()) {
    const int ppi = owner_ != nullptr ? MonitorPPI(owner_) : kDesignPPI;
    const auto px = [ppi](int design) { return MulDiv(design, ppi, kDesignPPI); };
    RECT frame{0, 0, px(kClientWidth), px(kClientHeight)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerRect{0, 0, 0, 0};
    if (owner_ != nullptr) GetWindowRect(owner_, &ownerRect);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = ownerRect.left + ((ownerRect.right - ownerRect.left) - width) / 2;
    const int top = ownerRect.top + ((ownerRect.bottom - ownerRect.top) - height) / 2;
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, ProgressClass(), WideOf(request.caption).c_str(),
                              kWindowStyle, std::max(0, left), std::max(0, top), width, height,
                              owner_, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr)
      throw std::runtime_error("CreateWindowExW failed for the progress window");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state_));
    const HFONT font = owner_ != nullptr ? FontOf(owner_) : nullptr;
    const auto child = [&](const wchar_t* kind, const std::string& text, DWORD style, int id, int x,
                           int y, int w, int h) {
      HWND made = CreateWindowExW(0, kind, WideOf(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                  px(x), px(y), px(w), px(h), window_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleA(nullptr), nullptr);
      if (font != nullptr) SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      return made;
    };
    const int barTop = kMargin + kTextHeight + kGap;
    const int buttonTop = barTop + kBarHeight + kGap;
    child(L"Static", request.text, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, kTextId, kMargin,
          kMargin, kClientWidth - 2 * kMargin, kTextHeight);
    bar_ = child(PROGRESS_CLASSW, request.text, 0, kBarId, kMargin, barTop,
                 kClientWidth - 2 * kMargin, kBarHeight);
    SendMessageW(bar_, PBM_SETRANGE32, 0, kBarSteps);
    cancel_ =
        child(L"Button", request.buttons.front().caption, WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL,
              kClientWidth - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    // Modal to its owner, as a box is: the owner takes no input while it shows.
    if (owner_ != nullptr) EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOW);
    SetFocus(cancel_);
    if (RunModal(request).button == request.escapeButton) {
      SendMessageW(cancel_, BM_CLICK, 0, 0);
    }
  }
  ~Win32ProgressWindow() override {
    // The owner is enabled before the window goes, so that it becomes active again.
    if (owner_ != nullptr) EnableWindow(owner_, TRUE);
    DestroyWindow(window_);
  }

  void SetFraction(double fraction) override {
    SendMessageW(bar_, PBM_SETPOS,
                 static_cast<WPARAM>(std::lround(std::clamp(fraction, 0.0, 1.0) * kBarSteps)), 0);
  }
  bool Cancelled() const override { return state_.cancelled; }

 private:
  HWND owner_;
  HWND window_ = nullptr;
  HWND bar_ = nullptr;
  HWND cancel_ = nullptr;
  State state_;
};

bool IsProgressWindow(HWND window) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  return lstrcmpW(name, kProgressClass) == 0;
}

}  // namespace

std::unique_ptr<ProgressWindow> ShowProgressWindow(const ModalRequest& request) {
  return std::make_unique<Win32ProgressWindow>(request);
}

// Without the user's input the queue is read for posted messages (timers among them), paints
// and sent messages only; keys and the mouse stay queued. With it, the progress window's keys
// go through the dialog manager (Tab, Esc, Enter, Space on its button).
void ServeEvents(bool userInput) {
  const UINT filter =
      userInput ? PM_REMOVE : PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, filter)) {
    if (message.message == WM_QUIT) continue;  // only Run ends the program
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && IsProgressWindow(root) && IsDialogMessageW(root, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace vcl::internal

// Modal boxes on Win32: message boxes are the system's MessageBoxW, the file chooser is
// GetOpenFileNameW, their texts converted where the program's text meets UTF-16 (WideText.h). With
// a modal hook set, a WH_CBT hook finds each message box as it becomes active; once the box's own
// loop runs, the box is read (what it shows) and the button the hook chooses is pressed.
#include "Dialogs.h"

// commdlg.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "Forms.h"
#include "ModalHook.h"
#include "internal/Peer.h"

namespace vcl {

namespace {

constexpr char kDialogClass[] = "#32770";
constexpr char kAnsweredProperty[] = "QuillonAnswered";
constexpr char kEscapeProperty[] = "QuillonEscape";
constexpr char kBoxProcProperty[] = "QuillonBoxProc";
// A path of the chooser can be far longer than MAX_PATH.
constexpr size_t kFileNameBuffer = 32768;

ModalHook& Hook() {
  static ModalHook hook;
  return hook;
}

HHOOK& CbtHook() {
  static HHOOK hook = nullptr;
  return hook;
}

// The box of the layer's own that is being shown (the application's error box, MessageDlg):
// what the window cannot tell, its kind and the button Esc chooses, comes from here.
const ModalRequest*& LayerBox() {
  static const ModalRequest* box = nullptr;
  return box;
}

// The window a box belongs to: the active one, else the main form.
HWND DefaultOwner() {
  if (HWND active = GetActiveWindow()) return active;
  if (Application != nullptr && Application->MainForm() != nullptr) {
    return Application->MainForm()->Handle();
  }
  return nullptr;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

ModalIcon IconOf(HICON icon) {
  if (icon == nullptr) return ModalIcon::None;
  if (icon == LoadIconA(nullptr, IDI_HAND)) return ModalIcon::Error;
  if (icon == LoadIconA(nullptr, IDI_QUESTION)) return ModalIcon::Question;
  if (icon == LoadIconA(nullptr, IDI_EXCLAMATION)) return ModalIcon::Warning;
  if (icon == LoadIconA(nullptr, IDI_ASTERISK)) return ModalIcon::Information;
  return ModalIcon::None;
}

// MessageBoxW's rule: Esc and the close button choose Cancel, or OK when it is the only
// button; a box with Yes and No but no Cancel cannot be closed that way.
int MessageBoxEscape(const std::vector<ModalButton>& buttons) {
  for (const ModalButton& button : buttons) {
    if (button.id == IDCANCEL) return IDCANCEL;
  }
  return buttons.size() == 1 && buttons[0].id == IDOK ? IDOK : 0;
}

struct ShownButton {
  HWND window;
  ModalButton button;
  int left;
};

// What the box shows: caption, text, icon, buttons from left to right and the default one.
ModalRequest ReadBox(HWND box, std::vector<ShownButton>& shown) {
  ModalRequest request;
  request.kind = LayerBox() != nullptr ? LayerBox()->kind : ModalKind::MessageBox;
  request.caption = internal::WindowText(box);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if ((style & WS_VISIBLE) == 0) continue;
    const std::string kind = ClassOf(child);
    if (_stricmp(kind.c_str(), "Button") == 0) {
      RECT bounds{};
      GetWindowRect(child, &bounds);
      shown.push_back({child, {GetDlgCtrlID(child), internal::WindowText(child)}, bounds.left});
    } else if (_stricmp(kind.c_str(), "Static") == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        request.icon = IconOf(reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)));
      } else if (request.text.empty()) {
        request.text = internal::WindowText(child);
      }
    }
  }
  std::sort(shown.begin(), shown.end(),
            [](const ShownButton& a, const ShownButton& b) { return a.left < b.left; });
  for (const ShownButton& button : shown) request.buttons.push_back(button.button);
  // The default button is drawn as such; DM_GETDEFID may name IDOK in a box without one.
  for (const ShownButton& button : shown) {
    if ((GetWindowLongA(button.window, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      request.defaultButton = button.button.id;
    }
  }
  request.escapeButton =
      LayerBox() != nullptr ? LayerBox()->escapeButton : MessageBoxEscape(request.buttons);
  return request;
}

// Posting the button's own command ends the box as a click on it does, once the box's loop
// runs. An answer that names no button of the box ends it with 0.
void AnswerBox(HWND box) {
  std::vector<ShownButton> shown;
  const ModalRequest request = ReadBox(box, shown);
  const ModalAnswer answer = Hook()(request);
  for (const ShownButton& button : shown) {
    if (button.button.id == answer.button) {
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(button.button.id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button.window));
      return;
    }
  }
  EndDialog(box, 0);
}

// The answer of the hook that the save chooser shown now is to be given, once its window is
// found (SaveChooserFinder).
struct ChooserAnswer {
  bool pending = false;
  ModalAnswer answer;
};
ChooserAnswer& PendingChooserAnswer() {
  static ChooserAnswer pending;
  return pending;
}

// Fills in the chooser as the user would: the name typed into its name box (cmb13 in the
// Explorer chooser, edt1 in others), then OK; or Cancel.
void AnswerChooser(HWND chooser, const ModalAnswer& answer) {
  if (!answer.accepted) {
    PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  const std::wstring name = internal::WideOf(answer.fileName);
  for (const int id : {cmb13, edt1}) {
    if (HWND box = GetDlgItem(chooser, id)) SetWindowTextW(box, name.c_str());
  }
  PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
}

// Finds the save chooser as it first becomes active; the boxes it shows itself (the overwrite
// question) come after and are answered by CbtProc as any message box.
bool TakeChooser(HWND window) {
  ChooserAnswer& pending = PendingChooserAnswer();
  if (!pending.pending || ClassOf(window) != kDialogClass) return false;
  pending.pending = false;
  SetPropA(window, kAnsweredProperty, window);
  const ModalAnswer answer = pending.answer;
  internal::RunLater([window, answer] {
    if (IsWindow(window)) AnswerChooser(window, answer);
  });
  return true;
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && Hook() && TakeChooser(reinterpret_cast<HWND>(wParam))) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  if (code == HCBT_ACTIVATE && Hook()) {
    const auto box = reinterpret_cast<HWND>(wParam);
    // A box is answered once, however often it is activated.
    if (ClassOf(box) == kDialogClass && GetPropA(box, kAnsweredProperty) == nullptr) {
      SetPropA(box, kAnsweredProperty, box);
      // Read once the box stands ready, its default button drawn as such.
      internal::RunLater([box] {
        if (IsWindow(box)) AnswerBox(box);
      });
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

UINT BoxType(const ModalRequest& request) {
  std::vector<int> ids;
  for (const ModalButton& button : request.buttons) ids.push_back(button.id);
  std::sort(ids.begin(), ids.end());
  UINT type = MB_OK;
  if (ids == std::vector<int>{IDOK, IDCANCEL}) type = MB_OKCANCEL;
  if (ids == std::vector<int>{IDYES, IDNO}) type = MB_YESNO;
  if (ids == std::vector<int>{IDCANCEL, IDYES, IDNO}) type = MB_YESNOCANCEL;
  switch (request.icon) {
    case ModalIcon::Error:
      return type | MB_ICONERROR;
    case ModalIcon::Warning:
      return type | MB_ICONWARNING;
    case ModalIcon::Question:
      return type | MB_ICONQUESTION;
    case ModalIcon::Information:
      return type | MB_ICONINFORMATION;
    case ModalIcon::None:
      break;
  }
  return type;
}

// A box whose Esc and close button end it with the button kept in its property.
LRESULT CALLBACK EscapingBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropA(box, kBoxProcProperty));
  if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
    EndDialog(box, reinterpret_cast<INT_PTR>(GetPropA(box, kEscapeProperty)));
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemovePropA(box, kBoxProcProperty);
    RemovePropA(box, kEscapeProperty);
  }
  return CallWindowProcW(previous, box, message, wParam, lParam);
}

// Finds the layer's box as it becomes active and gives it the escape button of its request.
LRESULT CALLBACK EscapeFinderProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto box = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && LayerBox() != nullptr && ClassOf(box) == kDialogClass &&
      GetPropA(box, kBoxProcProperty) == nullptr) {
    SetPropA(box, kEscapeProperty,
             reinterpret_cast<HANDLE>(static_cast<INT_PTR>(LayerBox()->escapeButton)));
    SetPropA(box, kBoxProcProperty,
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(
                 box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EscapingBoxProc))));
    // MessageBoxW greys the close button of a box without Cancel.
    EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// MessageBoxW shows the buttons, icon, caption and text. Where the request wants Esc and the
// close button to choose a button that MessageBoxW's own rule does not (No in a Yes/No box),
// the box is found while it is shown and made to.
ModalAnswer RunMessageBox(const ModalRequest& request) {
  const ModalRequest* outer = LayerBox();
  LayerBox() = &request;
  const bool ownEscape =
      request.escapeButton != 0 && request.escapeButton != MessageBoxEscape(request.buttons);
  const HHOOK finder =
      ownEscape ? SetWindowsHookExA(WH_CBT, EscapeFinderProc, nullptr, GetCurrentThreadId())
                : nullptr;
  ModalAnswer answer;
  answer.button = MessageBoxW(DefaultOwner(), internal::WideOf(request.text).c_str(),
                              internal::WideOf(request.caption).c_str(), BoxType(request));
  if (finder != nullptr) UnhookWindowsHookEx(finder);
  LayerBox() = outer;
  return answer;
}

// "description|pattern|..." as the chooser takes it: pairs ended by NULs, the list by another.
std::string ChooserFilter(const std::vector<FileFilter>& filters) {
  std::string list;
  for (const FileFilter& filter : filters) {
    list += filter.description + '\0' + filter.pattern + '\0';
  }
  return list + '\0';
}

// The name picked comes back whole in UTF-8; in another code page a name it cannot hold is
// refused (a reason on stderr) and the chooser counts as cancelled. The save chooser adds the
// default extension and asks before an existing file is confirmed.
ModalAnswer RunOpenDialog(const ModalRequest& request) {
  const std::wstring filter = internal::WideOf(ChooserFilter(request.filters));
  const std::wstring directory = internal::WideOf(request.directory);
  const std::wstring caption = internal::WideOf(request.caption);
  std::vector<wchar_t> file(kFileNameBuffer, L'\0');
  internal::WideOf(request.fileName).copy(file.data(), file.size() - 1);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = DefaultOwner();
  dialog.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(request.filterIndex);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = directory.c_str();
  dialog.lpstrTitle = caption.c_str();
  dialog.Flags = OFN_EXPLORER | (request.hideReadOnly ? OFN_HIDEREADONLY : 0) |
                 (request.fileMustExist ? OFN_FILEMUSTEXIST : 0) |
                 (request.sizable ? OFN_ENABLESIZING : 0);
  const bool save = request.kind == ModalKind::SaveDialog;
  const std::wstring defaultExt = internal::WideOf(request.defaultExt);
  if (save) {
    dialog.Flags |= OFN_PATHMUSTEXIST | (request.overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    dialog.lpstrDefExt = request.defaultExt.empty() ? nullptr : defaultExt.c_str();
  }
  ModalAnswer answer;
  // FALSE for a cancel and for a failure alike (CommDlgExtendedError tells them apart).
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return answer;
  std::optional<std::string> picked = internal::ProgramTextOf(file.data());
  if (!picked) {
    internal::ProgramTextOrRefused(file.data(), "Open");
    return answer;
  }
  answer.accepted = true;
  answer.fileName = *std::move(picked);
  answer.filterIndex = static_cast<int>(dialog.nFilterIndex);
  return answer;
}

}  // namespace

ModalHook SetModalHook(ModalHook hook) {
  ModalHook previous = std::move(Hook());
  Hook() = std::move(hook);
  if (Hook() && CbtHook() == nullptr) {
    CbtHook() = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  } else if (!Hook() && CbtHook() != nullptr) {
    UnhookWindowsHookEx(CbtHook());
    CbtHook() = nullptr;
  }
  return previous;
}

// The open chooser's window is not read back: with a hook set, the hook answers its
// description. The save chooser is shown with a hook too, and filled in with the hook's answer
// once it shows. The progress window is shown by its own code; only a hook answers it.
ModalAnswer RunModal(const ModalRequest& request) {
  if (request.kind == ModalKind::OpenDialog) {
    return Hook() ? Hook()(request) : RunOpenDialog(request);
  }
  if (request.kind == ModalKind::SaveDialog) {
    if (Hook()) PendingChooserAnswer() = {true, Hook()(request)};
    ModalAnswer answer = RunOpenDialog(request);
    PendingChooserAnswer().pending = false;
    return answer;
  }
  if (request.kind == ModalKind::Progress) return Hook() ? Hook()(request) : ModalAnswer{};
  return RunMessageBox(request);
}

ModalHook CurrentModalHook() { return Hook(); }

}  // namespace vcl

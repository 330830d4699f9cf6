// For the Windows suites: the desktop's clipboard, used as another program would use it. The
// clipboard is one per desktop, and another program may hold it open for a moment (under Wine its
// bridge to the X11 selections opens it after every change), so every use here waits for it,
// under a deadline only a hang reaches, instead of failing at the first refusal.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "Win32Api.h"

namespace vcl::testing {

// As the suites' kHangDeadline (tests/support/WaitUntil.h).
inline constexpr std::chrono::seconds kClipboardDeadline{30};

// The clipboard open for owner while this lives: waits while another thread or program holds it,
// and throws std::runtime_error (a failed test) when it is still held at the deadline.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner = nullptr);
  ~OpenedClipboard();
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

// The clipboard's text as CF_UNICODETEXT, or as CF_TEXT (which the system makes of the other);
// none when the clipboard holds no text.
std::optional<std::wstring> ClipboardUnicode(HWND owner = nullptr);
std::optional<std::string> ClipboardAnsi(HWND owner = nullptr);

// The clipboard emptied, then holding text in that one format.
void SetClipboardUnicode(const std::wstring& text, HWND owner = nullptr);
void SetClipboardAnsi(const std::string& text, HWND owner = nullptr);
// The clipboard holding nothing.
void EmptyTheClipboard(HWND owner = nullptr);

}  // namespace vcl::testing

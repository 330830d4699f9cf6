// Opening the desktop's clipboard as a program that shares it does: another program may hold it
// open for a moment (a clipboard manager, a remote desktop's clipboard sync, Wine's bridge to the
// X11 selections after every change), so a failed open is tried again a few times, over a bound
// short enough that the user never takes the wait for a hang.
#pragma once

#include <functional>

#include "Win32Api.h"

namespace vcl::internal {

// The tries and the pause after each failed one: at most about half a second in all.
inline constexpr int kClipboardTries = 10;
inline constexpr DWORD kClipboardRetryPauseMs = 50;

// Opens the clipboard for owner (OpenClipboard), trying again while another thread or program
// holds it; false when it is still held after the last try. The caller closes it (CloseClipboard)
// after a true.
bool OpenClipboardFor(HWND owner);

// For tests: called on the opening thread after each failed try (the last one too), with the
// number of tries made so far; none by default.
void SetClipboardRetryHook(std::function<void(int tries)> hook);

}  // namespace vcl::internal

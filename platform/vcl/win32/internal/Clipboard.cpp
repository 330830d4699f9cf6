#include "internal/Clipboard.h"

#include <utility>

namespace vcl::internal {
namespace {

std::function<void(int)>& RetryHook() {
  static std::function<void(int)> hook;
  return hook;
}

}  // namespace

// OpenClipboard fails while another window has the clipboard open; it holds it for a moment
// only, so a few more tries, a pause apart, usually find it free. The pause is a plain Sleep:
// the window's messages wait the half second at most, as they wait for any other short call.
bool OpenClipboardFor(HWND owner) {
  for (int tries = 1;; ++tries) {
    if (OpenClipboard(owner)) return true;
    if (RetryHook()) RetryHook()(tries);
    if (tries == kClipboardTries) return false;
    Sleep(kClipboardRetryPauseMs);
  }
}

void SetClipboardRetryHook(std::function<void(int)> hook) { RetryHook() = std::move(hook); }

}  // namespace vcl::internal

#include "testing/win32/Clipboard.h"

#include <cstring>
#include <stdexcept>

namespace vcl::testing {
namespace {

// A movable block holding size bytes of data, as SetClipboardData takes it; the clipboard owns it
// once it takes it.
void PutOnClipboard(UINT format, const void* data, size_t size, HWND owner) {
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) throw std::runtime_error("GlobalAlloc failed for the clipboard");
  std::memcpy(GlobalLock(memory), data, size);
  GlobalUnlock(memory);
  const OpenedClipboard opened(owner);
  if (!EmptyClipboard() || SetClipboardData(format, memory) == nullptr) {
    GlobalFree(memory);
    throw std::runtime_error("the clipboard did not take the test's text");
  }
}

template <typename Char>
std::optional<std::basic_string<Char>> TakeFromClipboard(UINT format, HWND owner) {
  const OpenedClipboard opened(owner);
  const HANDLE data = GetClipboardData(format);
  if (data == nullptr) return std::nullopt;
  const auto* text = static_cast<const Char*>(GlobalLock(data));
  if (text == nullptr) return std::nullopt;
  std::basic_string<Char> copy(text);
  GlobalUnlock(data);
  return copy;
}

}  // namespace

// A pause of a millisecond between tries: the wait is for another program to let go, which it
// does at once, or for a hang.
OpenedClipboard::OpenedClipboard(HWND owner) {
  const auto deadline = std::chrono::steady_clock::now() + kClipboardDeadline;
  while (!OpenClipboard(owner)) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the clipboard was still held by another program after 30 s");
    }
    Sleep(1);
  }
}

OpenedClipboard::~OpenedClipboard() { CloseClipboard(); }

std::optional<std::wstring> ClipboardUnicode(HWND owner) {
  return TakeFromClipboard<wchar_t>(CF_UNICODETEXT, owner);
}

std::optional<std::string> ClipboardAnsi(HWND owner) {
  return TakeFromClipboard<char>(CF_TEXT, owner);
}

void SetClipboardUnicode(const std::wstring& text, HWND owner) {
  PutOnClipboard(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t), owner);
}

void SetClipboardAnsi(const std::string& text, HWND owner) {
  PutOnClipboard(CF_TEXT, text.c_str(), text.size() + 1, owner);
}

void EmptyTheClipboard(HWND owner) {
  const OpenedClipboard opened(owner);
  EmptyClipboard();
}

}  // namespace vcl::testing

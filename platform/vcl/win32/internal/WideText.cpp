// Conversions between the program's text and UTF-16, in one place. MultiByteToWideChar and
// WideCharToMultiByte with CP_ACP follow the process's code page, UTF-8 under the manifest.
#include "internal/WideText.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Diagnostics.h"
#include "internal/ByteText.h"

namespace vcl::internal {
namespace {

int Length(size_t size) { return static_cast<int>(std::min<size_t>(size, INT_MAX)); }

// A surrogate outside a pair, but for U+DC80..U+DCFF, which stand for bytes (ByteText.h).
bool HasLoneSurrogate(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) {
      ++i;
    } else if (IS_HIGH_SURROGATE(text[i]) ||
               (IS_LOW_SURROGATE(text[i]) && (text[i] < 0xDC80 || text[i] > 0xDCFF))) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool ProgramTextIsUtf8() { return GetACP() == CP_UTF8; }

// In UTF-8 the program's text is any bytes, as a Linux file name is: bytes outside valid UTF-8
// pass as ByteText passes them, lone surrogates that come back as the same bytes.
std::wstring WideOf(std::string_view text) {
  if (ProgramTextIsUtf8()) return WideOfViewText(text);
  if (text.empty()) return {};
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), Length(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(units, 0)), L'\0');
  if (units > 0) {
    MultiByteToWideChar(CP_ACP, 0, text.data(), Length(text.size()), wide.data(), units);
  }
  return wide;
}

// Outside UTF-8 a character without its own bytes in the code page would become a look-alike
// (best fit: "ü" for "ü" is right, "a" for "α" is not) or the default character '?', and a
// name so changed could open another file: both are refused instead.
// A lone surrogate that stands for no byte has no bytes in any code page.
std::optional<std::string> ProgramTextOf(std::wstring_view text) {
  if (text.empty()) return std::string();
  if (ProgramTextIsUtf8()) {
    if (HasLoneSurrogate(text)) return std::nullopt;
    return ViewTextOf(text);
  }
  BOOL usedDefault = FALSE;
  const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                        Length(text.size()), nullptr, 0, nullptr, &usedDefault);
  if (bytes <= 0 || usedDefault) return std::nullopt;
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), Length(text.size()), narrow.data(),
                      bytes, nullptr, &usedDefault);
  if (usedDefault) return std::nullopt;
  return narrow;
}

std::string ProgramTextOrRefused(std::wstring_view text, std::string_view what) {
  if (std::optional<std::string> narrow = ProgramTextOf(text)) return *std::move(narrow);
  // The name as UTF-8 whatever the code page, so that one it cannot hold is still told whole.
  quillon::ReportFailureReason(
      what, "refused", ViewTextOf(text),
      "the code page " + std::to_string(GetACP()) +
          " has no character for some of this text (Windows 10 version 1903 or later keeps every "
          "character)");
  return std::string();
}

std::wstring WideOfViewText(std::string_view text) {
  const std::u16string units = ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

std::string ViewTextOf(std::wstring_view text) {
  return FromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::wstring WideWindowText(HWND window) {
  std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1);
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return std::wstring(text.data(), static_cast<size_t>(length > 0 ? length : 0));
}

std::string WindowText(HWND window) { return ProgramTextOrRefused(WideWindowText(window), "Text"); }

void SetWindowTextOf(HWND window, std::string_view text) {
  SetWindowTextW(window, WideOf(text).c_str());
}

}  // namespace vcl::internal

// The text of a last-error value, for assertion messages, on both platforms.
#pragma once

#include <string>

#include "Win32Api.h"

#ifdef _WIN32
// Windows has no such helper of its own; the system's message table gives the text.
inline std::string LastErrorText(DWORD error) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
  std::string result(text, length);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
  return std::to_string(error) + " " + result;
}
#endif

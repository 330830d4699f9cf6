// The one place where the program's text and the system's UTF-16 meet.
//
// The program's text is in the process's code page: UTF-8 where the manifest's activeCodePage
// takes effect (Windows 10 1903 and later), the system's ANSI code page before. Windows are
// Unicode windows and are spoken to in UTF-16 through these functions; so is every call that
// shows or reads text (message boxes, the chooser, the clipboard, the input method). The data
// view's text is the core's own UTF-8 (ByteText), whatever the code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Win32Api.h"

namespace vcl::internal {

// Whether the process's code page is UTF-8, so that the program's text holds every character.
bool ProgramTextIsUtf8();

// The program's text as UTF-16.
std::wstring WideOf(std::string_view text);
// UTF-16 as the program's text; none where the code page has no character for some of it
// (never a look-alike, never '?'). In UTF-8 every character is held.
std::optional<std::string> ProgramTextOf(std::wstring_view text);
// As ProgramTextOf; text the code page cannot hold is refused: a reason line on stderr that
// names what was read (what), and an empty text.
std::string ProgramTextOrRefused(std::wstring_view text, std::string_view what);

// The data view's text (UTF-8, invalid bytes kept as ByteText keeps them) and its UTF-16.
std::wstring WideOfViewText(std::string_view text);
std::string ViewTextOf(std::wstring_view text);

// A window's text, read and set in UTF-16.
std::wstring WideWindowText(HWND window);
// The program's text of a window, refused as ProgramTextOrRefused refuses it.
std::string WindowText(HWND window);
void SetWindowTextOf(HWND window, std::string_view text);

}  // namespace vcl::internal

// The user32 message box: its constants and MessageBoxA, which the widget layer implements.
#pragma once

#include "Win32Api.h"

// Buttons (the low four bits of the type).
constexpr UINT MB_OK = 0x00000000u;
constexpr UINT MB_OKCANCEL = 0x00000001u;
constexpr UINT MB_YESNO = 0x00000004u;
// Icons (the next four bits).
constexpr UINT MB_ICONERROR = 0x00000010u;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x00000020u;
constexpr UINT MB_ICONWARNING = 0x00000030u;
constexpr UINT MB_ICONINFORMATION = 0x00000040u;

// Results: the button that closed the box.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box with the text, the caption and the buttons and icon of type, owned by the
// window hWnd (a form's Handle(), or nullptr), and returns the chosen button. MB_OK alone is a
// single OK button and no icon. Esc and closing the box choose Cancel, No, or the only OK.
// Returns 0 for a type whose buttons it does not know.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

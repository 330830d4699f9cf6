// The memo's MSAA object: what a screen reader reads of an editable text.
#pragma once

#include <oleacc.h>

#include "Win32Api.h"

namespace vcl::internal {

// An editable text (ROLE_SYSTEM_TEXT) whose value is the window's text, named by the label
// before it, focusable, with the window's client area as its place. It reads the window through
// its handle (WM_GETTEXT, its style, the focus), so it may outlive the window: then it answers
// with an empty text. Returned with a reference held for the caller.
IAccessible* NewMemoAccessible(HWND window);

}  // namespace vcl::internal

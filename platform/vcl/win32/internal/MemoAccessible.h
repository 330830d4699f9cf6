// The memo's MSAA object: what a screen reader reads of an editable text.
#pragma once

#include <oleacc.h>

#include <optional>
#include <string>

#include "Win32Api.h"

namespace vcl::internal {

// An editable text (ROLE_SYSTEM_TEXT) whose value is the text in sight, named by the label
// before it, focusable, with the window's client area as its place. It reads the window through
// its handle (WM_GETTEXT, its style, the focus), so it may outlive the window: then it answers
// with an empty text. Returned with a reference held for the caller.
IAccessible* NewMemoAccessible(HWND window);

// The name of an edit window: the caption of the label just before it in the z-order, as for
// an edit control, its mnemonic marks left out; none without such a label.
std::optional<std::wstring> MemoLabelOf(HWND window);

}  // namespace vcl::internal

// The text of a last-error value, for assertion messages, on both platforms.
#pragma once

#include <string>

#include "Win32Api.h"

#ifdef _WIN32
#include "Diagnostics.h"

// The Linux layer has LastErrorText of its own; on Windows the system's words come from the
// same place as the program's failure lines.
inline std::string LastErrorText(DWORD error) { return quillon::LastErrorReason(error); }
#endif

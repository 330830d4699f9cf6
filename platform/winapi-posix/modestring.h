// Inside the Win32-shaped layer (exported for its tests): the mode-string grammar of
// BuildCommDCBA.
#pragma once

#include <string_view>

#include "Win32Comm.h"

namespace quillon::winapi_posix {

// Parses a mode string and sets the DCB members it names, plus those the grammar sets on its
// own (flow control off unless named; 2 stop bits at 110 baud unless named). Two forms, not
// mixed, after an optional "COMn" or "COMn:" prefix:
//   baud=b parity=p data=d stop=s to=on|off xon=on|off odsr=on|off octs=on|off
//     dtr=on|off|hs rts=on|off|hs|tg idsr=on|off   (any order, each key once, blank-separated)
//   b[,p[,d[,s[,x|p]]]]                             (middle fields may be left empty)
// Keys and values ignore letter case. A rate of two digits is the short form of the mode
// command (11 15 30 60 12 24 48 96 19); three digits or more is the rate itself.
// Returns false, with the DCB byte-for-byte unchanged, for a malformed string.
bool ParseModeString(std::string_view text, DCB& dcb);

}  // namespace quillon::winapi_posix

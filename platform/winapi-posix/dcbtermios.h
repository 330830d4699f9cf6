// Inside the Win32-shaped layer: the line settings of a DCB as termios members, both ways.
#pragma once

#include <termios.h>

#include <optional>

#include "Win32Comm.h"

namespace quillon::winapi_posix {

// Reported in XonLim and XoffLim: Linux keeps its flow-control thresholds inside the driver,
// so these only tell the program something plausible.
constexpr WORD kReportedXonLim = 2048;
constexpr WORD kReportedXoffLim = 512;

// The termios speed of a standard rate (50 ... 4000000), or nothing for any other rate.
std::optional<speed_t> SpeedOfBaudRate(DWORD baudRate);
// The rate of a termios speed; 0 for B0 or an unknown speed.
DWORD BaudRateOfSpeed(speed_t speed);

// The DCB that describes `settings`. DTR is reported enabled, RTS as handshake under CRTSCTS
// and enabled otherwise; members termios has no notion of are 0.
DCB DcbOfTermios(const termios& settings);

// Puts `settings` into raw mode and applies the line described by `dcb`. Returns false, with
// `settings` untouched, when the DCB asks for something termios cannot express.
bool ApplyDcbToTermios(const DCB& dcb, termios& settings);

// True when `actual` holds every member ApplyDcbToTermios sets in `wanted`.
bool SameLineSettings(const termios& wanted, const termios& actual);

}  // namespace quillon::winapi_posix

// Display binary: the bytes of a file shown in the data view as Receive shows received bytes.
#pragma once

#include <cstdint>
#include <string>

#include "Channels.h"
#include "LinkWindow.h"

namespace quillon {

// The most bytes one display shows: a device that never ends (/dev/zero) is refused at this
// size instead of filling the memory. 32 Mi lines of the view, about 1.3 GB.
constexpr std::uint64_t kDisplayMostBytes = std::uint64_t{1} << 30;

inline constexpr char kDisplayedFromBinaryText[] = " bytes displayed from binary file ";
inline constexpr char kFileReadErrorText[] = "FileRead error";
// The operation's name in the reasons written to stderr.
inline constexpr char kDisplayBinaryOperation[] = "Display binary";

// Reads the whole file named binPath (opened for reading without sharing, as Send binary opens
// it) and only then sets the status line to its size, kDisplayedFromBinaryText and binPath,
// clears the data view if Erase data is checked, and appends the file's hex dump as one dump:
// RenderHexDump's layout over all of it, full lines of 32 bytes and then the line of the bytes
// left over (empty when none are), so the view's digits decode back to the file. An empty file
// shows nothing and leaves the view as it was. A file that cannot be opened shows the error box
// kFileOpenErrorText, a read that fails part way kFileReadErrorText, each with its reason on
// stderr, and leaves the status line and the view as they were; so does a file of more than
// mostBytes, with the error box DisplayTooLargeText(mostBytes). Touches no part of the link
// state: TxBuffer is Send binary's and the conversion's.
void DisplayBinary(const std::string& binPath, IReportChannels& report, ILinkWindow& window,
                   std::uint64_t mostBytes = kDisplayMostBytes);

// Error text for a file of more than mostBytes.
std::string DisplayTooLargeText(std::uint64_t mostBytes);

}  // namespace quillon

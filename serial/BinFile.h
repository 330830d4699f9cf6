// Opening the bin file for an operation that reads it whole (Send binary, Display binary).
#pragma once

#include <string>

#include "Channels.h"
#include "Win32Api.h"

namespace quillon {

// Opens binPath for reading without sharing. On failure writes the reason to stderr under
// operation, shows "FileOpen error" and returns INVALID_HANDLE_VALUE.
HANDLE OpenBinFileToRead(const char* operation, const std::string& binPath,
                         IReportChannels& report);

}  // namespace quillon

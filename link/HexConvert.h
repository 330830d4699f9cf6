// Convert to bin: a text of hexadecimal digits into bytes in TxBuffer and in a bin file.
#pragma once

#include <string>

#include "Channels.h"
#include "LinkState.h"

namespace quillon {

inline constexpr char kSourceMissingText[] = "File does not exist\n\rPlease check file name";
inline constexpr char kFileOpenErrorText[] = "FileOpen error";
inline constexpr char kFileCreateErrorText[] = "FileCreate error";
inline constexpr char kFileWriteErrorText[] = "FileWrite error";
inline constexpr char kConvertedSuffix[] = " bytes converted to binary";
// The operation's name in the reasons written to stderr.
inline constexpr char kConvertOperation[] = "Convert to bin";

// Error text for a source that would decode to more bytes than TxBuffer holds.
std::string SourceTooLargeText();

// Reads sourcePath, skipping LF, CR and space, decodes hex digit pairs into link.TxBuffer and
// writes the decoded bytes to binPath. Reports on the status line or in one error box; each
// error box is accompanied by its reason on stderr (ReportFailureReason). A source that would
// overflow TxBuffer is refused and changes nothing. A bin file that takes fewer bytes than were
// decoded (a failed or short write, a full disk) shows kFileWriteErrorText instead of the
// converted count; TxBuffer and TxLength hold the decoded bytes all the same, ready to Send.
void ConvertToBin(TLinkState& link, const std::string& sourcePath, const std::string& binPath,
                  IReportChannels& report);

}  // namespace quillon

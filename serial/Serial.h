// Connect, the transfers and acquisition: everything that moves bytes through the port.
#pragma once

#include <string>

#include "Channels.h"
#include "LinkState.h"
#include "LinkWindow.h"
#include "Win32Comm.h"

namespace quillon {

constexpr DWORD kInQueueSize = 8192;
constexpr DWORD kOutQueueSize = 8192;
constexpr DWORD kReadTimeoutMs = 200;
constexpr DWORD kWriteTimeoutMs = 200;

inline constexpr char kOpenFailedText[] = "Failure to open COM port";
inline constexpr char kSetupCommFailedText[] = "SetupComm() failed";
inline constexpr char kGetCommStateFailedText[] = "GetCommState() failed";
inline constexpr char kBuildCommDcbFailedText[] = "BuildCommDCB() failed";
inline constexpr char kSetCommStateFailedText[] = "SetCommState() failed";
inline constexpr char kSetCommTimeoutsFailedText[] = "SetCommTimeouts() failed";

inline constexpr char kTransmittedSuffix[] = " bytes transmitted";
inline constexpr char kReadFromBinaryText[] = " bytes read from binary file ";
inline constexpr char kReadFailedText[] = "ReadFile failed";
inline constexpr char kZeroBytesReadText[] = "Zero bytes read";
inline constexpr char kBytesReadSuffix[] = " bytes read";

// The operations' names in the reasons written to stderr (ReportFailureReason).
inline constexpr char kConnectOperation[] = "Connect";
inline constexpr char kSendBinaryOperation[] = "Send binary";
inline constexpr char kReceiveOperation[] = "Receive";

// Error text for a bin file that does not fit TxBuffer.
std::string BinFileTooLargeText();

// Opens portName, sets queue sizes, the line of lineMode (a mode string as BuildCommDCBA takes
// it) and time-outs, and enables the transfer buttons. Closes the port that the previous Connect
// left open before opening again. The first failing step writes its reason to stderr, shows its
// error box and ends the operation.
void Connect(TLinkState& link, DCB& dcb, const std::string& portName, const std::string& lineMode,
             IReportChannels& report, ILinkWindow& window);

// Connect with the program's own line, LineSettings.
void Connect(TLinkState& link, DCB& dcb, const std::string& portName, IReportChannels& report,
             ILinkWindow& window);

// Writes the first TxLength bytes of TxBuffer to the port. True when every byte went out (the
// window shows the count alone; a script needs the verdict).
bool Send(TLinkState& link, IReportChannels& report);

// Loads the bin file into TxBuffer (TxLength becomes its size) and writes it to the port.
// An error box is accompanied by its reason on stderr. True when the file was read and every
// byte of it went out.
bool SendBinary(TLinkState& link, const std::string& binPath, IReportChannels& report);

// The port name given to the last Connect if its open succeeded, for messages; empty before the
// first Connect and after one whose open failed.
const std::string& ConnectedPortName();

// Reads up to 4096 bytes (at most 200 ms) and appends their hex dump to the data view.
// A failed read also writes its reason and ConnectedPortName() to stderr.
void Receive(TLinkState& link, IReportChannels& report, ILinkWindow& window);

void StartAcq(ILinkWindow& window);
void StopAcq(ILinkWindow& window);

}  // namespace quillon

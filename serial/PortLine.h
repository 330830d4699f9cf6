// The serial line as the user chooses it (speed, data bits, parity, stop bits, flow control),
// and the mode string that carries it to BuildCommDCBA at Connect. No window and no port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

enum class LineParity { None, Odd, Even, Mark, Space };
enum class LineStopBits { One, OneAndHalf, Two };
enum class LineFlow { None, RtsCts, XonXoff };

struct PortLine {
  std::uint32_t baudRate = 38400;
  int dataBits = 8;  // 5 to 8
  LineParity parity = LineParity::None;
  LineStopBits stopBits = LineStopBits::One;
  LineFlow flow = LineFlow::None;
  bool operator==(const PortLine&) const = default;
};

// The rates the Port settings dialog lists, slowest first; any other rate in range may be typed.
inline constexpr std::uint32_t kListedBaudRates[] = {
    110,   300,   600,   1200,   2400,   4800,   9600,   14400,
    19200, 38400, 57600, 115200, 230400, 460800, 921600,
};
// A rate below 100 would read as the two-digit short form of the mode command (96 is 9600),
// so the range starts at the slowest listed rate.
inline constexpr std::uint32_t kMinBaudRate = 110;
inline constexpr std::uint32_t kMaxBaudRate = 4000000;
inline constexpr int kMinDataBits = 5;
inline constexpr int kMaxDataBits = 8;

// Shown beside the rate field for a typed rate that ParseBaudRate refuses.
inline constexpr char kBaudRateRefusedText[] = "Type a whole number from 110 to 4000000";

// The mode string of line in BuildCommDCBA's key form: "baud=38400 parity=n data=8 stop=1",
// then every flow-control key: "xon=off odsr=off octs=off dtr=on rts=on idsr=off" for none,
// "octs=on ... rts=hs" for RTS/CTS, "xon=on ..." for XON/XOFF.
std::string ModeString(const PortLine& line);

// The line of a mode string in the form ModeString writes (the four line keys and the flow
// keys, in any order, each once), or of the programs' own LineSettings (no flow key: none);
// nothing for any other string.
std::optional<PortLine> ParsePortLine(std::string_view mode);

// A rate typed by the user: a whole number of kMinBaudRate to kMaxBaudRate, blanks around it
// allowed; nothing otherwise.
std::optional<std::uint32_t> ParseBaudRate(std::string_view text);

// The line in a few characters, as a title shows it: "38400 8N1", "115200 7E1.5 RTS/CTS".
std::string ShortText(const PortLine& line);

// The line in words, for a reason on stderr: "115200 baud, 8 data bits, even parity, 1 stop bit,
// no flow control", followed by the rule it breaks when it pairs data and stop bits as no UART
// does (5 data bits with 2 stop bits; 6 to 8 with 1.5).
std::string DescribeLine(const PortLine& line);

// The texts of the dialog's choices, as the lists show them.
const char* ParityText(LineParity parity);        // "None", "Odd", "Even", "Mark", "Space"
const char* StopBitsText(LineStopBits stopBits);  // "1", "1.5", "2"
const char* FlowText(LineFlow flow);              // "None", "RTS/CTS", "XON/XOFF"

}  // namespace quillon

/*
 * Translates serial line settings between the Win32 DCB and termios in both directions, working on
 * the structures alone and not on a device. ApplyDcbToTermios checks speed, character size,
 * parity, stop bits and flow control before it changes anything, then lays them over the given
 * settings in raw mode. DcbOfTermios goes the other way, and SameLineSettings lets a caller that
 * has read the settings back see whether the driver took them. The speed table serves both
 * directions, and the flag masks serve both applying and comparing.
 */
#include "dcbtermios.h"

#include <cstddef>

namespace quillon::winapi_posix {

namespace {

struct SpeedRow {
  DWORD rate;
  speed_t speed;
};

// The rates termios can set with the classic interface; 14400 and other Windows-only rates
// are not among them.
constexpr SpeedRow kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Raw mode, member by member: bytes pass untouched in both directions and nothing is echoed.
constexpr tcflag_t kRawInputClear = IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR |
                                    IGNCR | ICRNL | IUCLC | IXON | IXANY | IXOFF | IMAXBEL;
constexpr tcflag_t kRawOutputClear = OPOST;
constexpr tcflag_t kRawLocalClear = ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN;
// The bits the DCB decides, cleared before the new ones are set. CS7 and CS8 share bits, so
// setting CS7 over an old CS8 without clearing would leave 8-bit characters.
constexpr tcflag_t kLineControl = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS;
constexpr tcflag_t kLineAlwaysSet = CREAD | CLOCAL;  // receive, and ignore the carrier line

// The empty optional is the refusal, since a flag value of 0 is a valid answer: CS5 is 0 on Linux,
// as is no parity in ParityFlags.
std::optional<tcflag_t> CharacterSize(BYTE byteSize) {
  switch (byteSize) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    case 8:
      return CS8;
    default:
      return std::nullopt;
  }
}

std::optional<tcflag_t> ParityFlags(BYTE parity) {
  switch (parity) {
    case NOPARITY:
      return 0;
    case ODDPARITY:
      return PARENB | PARODD;
    case EVENPARITY:
      return PARENB;
    case MARKPARITY:
      return PARENB | PARODD | CMSPAR;  // CMSPAR: PARODD picks mark
    case SPACEPARITY:
      return PARENB | CMSPAR;
    default:
      return std::nullopt;
  }
}

// CSTOPB means 2 stop bits, or 1.5 with 5-bit characters, as on a 16550 UART.
std::optional<tcflag_t> StopFlags(BYTE stopBits, BYTE byteSize) {
  switch (stopBits) {
    case ONESTOPBIT:
      return 0;
    case ONE5STOPBITS:
      return byteSize == 5 ? std::optional<tcflag_t>(CSTOPB) : std::nullopt;
    // With 5-bit characters CSTOPB would give 1.5 stop bits and not the 2 asked for, so that pair
    // is refused, just as 1.5 with 8 bits is.
    case TWOSTOPBITS:
      return byteSize != 5 ? std::optional<tcflag_t>(CSTOPB) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// Flow control termios can express: XON/XOFF either way, and CTS/RTS only as the pair CRTSCTS.
// DSR flow, DSR sensitivity, DTR handshake, RTS toggle, null stripping and error replacement
// have no termios member.
bool FlowControlExpressible(const DCB& dcb) {
  const bool ctsFlow = dcb.fOutxCtsFlow != 0;
  const bool rtsHandshake = dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
  // CRTSCTS switches both directions at once, so a DCB with CTS flow on and RTS merely enabled, or
  // the reverse, is refused.
  if (ctsFlow != rtsHandshake) return false;
  if (dcb.fOutxDsrFlow || dcb.fDsrSensitivity || dcb.fNull || dcb.fErrorChar) return false;
  if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE || dcb.fRtsControl == RTS_CONTROL_TOGGLE) {
    return false;
  }
  // One byte cannot mean both stop and go: a zeroed DCB with only fOutX set fails here, both
  // characters being 0.
  if ((dcb.fOutX || dcb.fInX) && dcb.XonChar == dcb.XoffChar) return false;
  return true;
}

BYTE ByteSizeOf(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5:
      return 5;
    case CS6:
      return 6;
    case CS7:
      return 7;
    default:
      return 8;
  }
}

BYTE ParityOf(tcflag_t cflag) {
  // PARODD can stay set while PARENB is off, so PARENB is tested first; CMSPAR comes next because
  // it turns odd into mark and even into space.
  if (!(cflag & PARENB)) return NOPARITY;
  if (cflag & CMSPAR) return (cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  return (cflag & PARODD) ? ODDPARITY : EVENPARITY;
}

}  // namespace

std::optional<speed_t> SpeedOfBaudRate(DWORD baudRate) {
  for (const SpeedRow& row : kSpeeds) {
    if (row.rate == baudRate) return row.speed;
  }
  return std::nullopt;
}

// Returns 0 for a speed outside the table, such as B0.
DWORD BaudRateOfSpeed(speed_t speed) {
  for (const SpeedRow& row : kSpeeds) {
    if (row.speed == speed) return row.rate;
  }
  return 0;
}

DCB DcbOfTermios(const termios& settings) {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = BaudRateOfSpeed(cfgetospeed(&settings));
  dcb.fBinary = 1;  // Windows has no other mode
  dcb.fParity = (settings.c_iflag & INPCK) ? 1 : 0;
  const bool hardwareFlow = (settings.c_cflag & CRTSCTS) != 0;
  dcb.fOutxCtsFlow = hardwareFlow ? 1 : 0;
  // termios does not hold the state of the modem lines, so the enabled values are defaults;
  // GetCommState replaces them with what was last set, but keeps an RTS handshake found here.
  dcb.fRtsControl = hardwareFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fOutX = (settings.c_iflag & IXON) ? 1 : 0;
  dcb.fInX = (settings.c_iflag & IXOFF) ? 1 : 0;
  dcb.XonLim = kReportedXonLim;
  dcb.XoffLim = kReportedXoffLim;
  dcb.ByteSize = ByteSizeOf(settings.c_cflag);
  dcb.Parity = ParityOf(settings.c_cflag);
  if (settings.c_cflag & CSTOPB) {
    dcb.StopBits = dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
  } else {
    dcb.StopBits = ONESTOPBIT;
  }
  dcb.XonChar = static_cast<char>(settings.c_cc[VSTART]);
  dcb.XoffChar = static_cast<char>(settings.c_cc[VSTOP]);
  return dcb;
}

bool ApplyDcbToTermios(const DCB& dcb, termios& settings) {
  const std::optional<speed_t> speed = SpeedOfBaudRate(dcb.BaudRate);
  const std::optional<tcflag_t> size = CharacterSize(dcb.ByteSize);
  const std::optional<tcflag_t> parity = ParityFlags(dcb.Parity);
  const std::optional<tcflag_t> stop = StopFlags(dcb.StopBits, dcb.ByteSize);
  if (!speed || !size || !parity || !stop || !FlowControlExpressible(dcb)) return false;

  // Starting from the current settings keeps the flags and control characters outside the masks.
  // For 9600 8N1 without flow control, c_cflag gains CS8, CREAD and CLOCAL, while parity and stop
  // add 0.
  termios raw = settings;
  raw.c_iflag &= ~kRawInputClear;
  // With IGNPAR and PARMRK cleared above, a byte that fails this check is read as 0.
  if (dcb.fParity) raw.c_iflag |= INPCK;
  if (dcb.fOutX) raw.c_iflag |= IXON;
  if (dcb.fInX) raw.c_iflag |= IXOFF;
  raw.c_oflag &= ~kRawOutputClear;
  raw.c_lflag &= ~kRawLocalClear;
  raw.c_cflag &= ~kLineControl;
  raw.c_cflag |= kLineAlwaysSet | *size | *parity | *stop;
  if (dcb.fOutxCtsFlow) raw.c_cflag |= CRTSCTS;
  raw.c_cc[VMIN] = 0;  // reads never wait in the driver: ReadFile times them with poll()
  raw.c_cc[VTIME] = 0;
  if (dcb.fOutX || dcb.fInX) {
    raw.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    raw.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  }
  // Cannot fail: the speed comes from the table of valid ones.
  cfsetispeed(&raw, *speed);
  cfsetospeed(&raw, *speed);
  settings = raw;
  return true;
}

// tcsetattr reports success when it could make any of the changes, so only a comparison shows a
// partial one. Flags outside the masks are ignored, because ApplyDcbToTermios does not decide
// them.
bool SameLineSettings(const termios& wanted, const termios& actual) {
  constexpr tcflag_t kInputMask = kRawInputClear;
  constexpr tcflag_t kLineMask = kLineControl | kLineAlwaysSet;
  constexpr cc_t kControlChars[] = {VMIN, VTIME, VSTART, VSTOP};
  if ((wanted.c_iflag & kInputMask) != (actual.c_iflag & kInputMask)) return false;
  if ((wanted.c_oflag & kRawOutputClear) != (actual.c_oflag & kRawOutputClear)) return false;
  if ((wanted.c_lflag & kRawLocalClear) != (actual.c_lflag & kRawLocalClear)) return false;
  if ((wanted.c_cflag & kLineMask) != (actual.c_cflag & kLineMask)) return false;
  for (const cc_t index : kControlChars) {
    if (wanted.c_cc[index] != actual.c_cc[index]) return false;
  }
  return cfgetispeed(&wanted) == cfgetispeed(&actual) &&
         cfgetospeed(&wanted) == cfgetospeed(&actual);
}

}  // namespace quillon::winapi_posix

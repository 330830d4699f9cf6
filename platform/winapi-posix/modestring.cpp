/*
 * Turns a serial mode string, in either its key=value form or its comma-separated form, into
 * changes to a DCB. ParseModeString trims the text, drops a device prefix and picks the form by
 * looking for an equals sign. The chosen parser fills a ModeSettings, whose empty members record
 * what the string did not name. Parsing finishes before anything is applied: ApplyLine then sets
 * rate, parity, data and stop bits, and one of two flow functions sets the handshake members. A
 * refusal at any step returns false and leaves the caller's DCB as it was.
 */
#include "modestring.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon::winapi_posix {

namespace {

// Everything a mode string can say; an empty member was not named.
struct ModeSettings {
  std::optional<DWORD> baud;
  std::optional<BYTE> parity;
  std::optional<BYTE> dataBits;
  std::optional<BYTE> stopBits;
  std::optional<bool> infiniteTimeout;  // to=: a time-out setting, no DCB member
  std::optional<bool> xonXoff;
  std::optional<bool> dsrFlow;
  std::optional<bool> ctsFlow;
  std::optional<DWORD> dtrControl;
  std::optional<DWORD> rtsControl;
  std::optional<bool> dsrSensitivity;
  char oldFormFlow = 0;  // 'x' or 'p' at the end of the old form
};

constexpr DWORD kRateWithTwoStopBits = 110;
constexpr std::size_t kOldFormMaxFields = 5;

struct ShortRate {
  std::string_view text;
  DWORD rate;
};
constexpr ShortRate kShortRates[] = {
    {"11", 110},  {"15", 150},  {"30", 300},  {"60", 600},   {"12", 1200},
    {"24", 2400}, {"48", 4800}, {"96", 9600}, {"19", 19200},
};

// Line ends do not count as blanks, so a trailing newline stays in the last value and the string
// is refused.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Maps ASCII letters alone, so the result does not depend on the process locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
  return lowered;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Drops a leading "COMn" or "COMn:" (n >= 1); false when the prefix is there but malformed.
bool SkipDevicePrefix(std::string_view& text) {
  // On text shorter than three characters substr returns what there is, so "96" simply has no
  // prefix and passes through unchanged.
  if (Lowered(text.substr(0, 3)) != "com") return true;
  std::size_t end = 3;
  while (end < text.size() && IsDigit(text[end])) ++end;
  // With "COM12:96" the scan stops at 5, the number is "12", the colon moves the end to 6, and
  // "96" remains.
  const std::string_view number = text.substr(3, end - 3);
  if (number.empty() || number.front() == '0') return false;
  if (end < text.size() && text[end] == ':') {
    ++end;
  } else if (end < text.size() && !IsBlank(text[end])) {
    // After the number a colon, a blank or the end of the text is accepted; "COM1,n" or "COM1x" is
    // refused.
    return false;
  }
  text.remove_prefix(end);
  return true;
}

std::optional<DWORD> ParseBaud(std::string_view value) {
  if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), IsDigit)) {
    return std::nullopt;
  }
  // One or two digits are looked up as shorthand and never taken literally: "96" gives 9600, while
  // "10" is not in the table and is refused.
  if (value.size() <= 2) {
    for (const ShortRate& row : kShortRates) {
      if (row.text == value) return row.rate;
    }
    return std::nullopt;
  }
  // Also rules out "000", so a rate that gets past here is at least 100.
  if (value.front() == '0') return std::nullopt;
  DWORD rate = 0;
  std::from_chars(value.data(), value.data() + value.size(), rate);  // nine digits always fit
  return rate;
}

std::optional<BYTE> ParseParity(std::string_view value) {
  const std::string v = Lowered(value);
  if (v == "n") return NOPARITY;
  if (v == "o") return ODDPARITY;
  if (v == "e") return EVENPARITY;
  if (v == "m") return MARKPARITY;
  if (v == "s") return SPACEPARITY;
  return std::nullopt;
}

std::optional<BYTE> ParseDataBits(std::string_view value) {
  // The range check comes before the subtraction, so '5' to '8' become 5 to 8 and nothing else
  // reaches the cast.
  if (value.size() != 1 || value[0] < '5' || value[0] > '8') return std::nullopt;
  return static_cast<BYTE>(value[0] - '0');
}

std::optional<BYTE> ParseStopBits(std::string_view value) {
  if (value == "1") return ONESTOPBIT;
  if (value == "1.5") return ONE5STOPBITS;
  if (value == "2") return TWOSTOPBITS;
  return std::nullopt;
}

std::optional<bool> ParseOnOff(std::string_view value) {
  const std::string v = Lowered(value);
  if (v == "on") return true;
  if (v == "off") return false;
  return std::nullopt;
}

std::optional<DWORD> ParseDtr(std::string_view value) {
  const std::string v = Lowered(value);
  if (v == "on") return DTR_CONTROL_ENABLE;
  if (v == "off") return DTR_CONTROL_DISABLE;
  if (v == "hs") return DTR_CONTROL_HANDSHAKE;
  return std::nullopt;
}

std::optional<DWORD> ParseRts(std::string_view value) {
  const std::string v = Lowered(value);
  if (v == "on") return RTS_CONTROL_ENABLE;
  if (v == "off") return RTS_CONTROL_DISABLE;
  if (v == "hs") return RTS_CONTROL_HANDSHAKE;
  if (v == "tg") return RTS_CONTROL_TOGGLE;
  return std::nullopt;
}

// Stores a parsed value once; false for a bad value or a key given twice.
template <typename T>
bool Store(std::optional<T>& slot, std::optional<T> value) {
  // A repeated key is refused even when both values agree, as in "parity=n parity=n". The slot
  // then keeps its first value, but the whole parse fails.
  if (!value || slot) return false;
  slot = value;
  return true;
}

bool ParseKeyValue(std::string_view token, ModeSettings& s) {
  // Splits at the first equals sign; a second one lands in the value, which no value parser
  // accepts. Blanks around the sign are refused too, because "baud" then arrives as a token of its
  // own.
  const std::size_t equals = token.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string key = Lowered(token.substr(0, equals));
  const std::string_view value = token.substr(equals + 1);
  if (key == "baud") return Store(s.baud, ParseBaud(value));
  if (key == "parity") return Store(s.parity, ParseParity(value));
  if (key == "data") return Store(s.dataBits, ParseDataBits(value));
  if (key == "stop") return Store(s.stopBits, ParseStopBits(value));
  if (key == "to") return Store(s.infiniteTimeout, ParseOnOff(value));
  if (key == "xon") return Store(s.xonXoff, ParseOnOff(value));
  if (key == "odsr") return Store(s.dsrFlow, ParseOnOff(value));
  if (key == "octs") return Store(s.ctsFlow, ParseOnOff(value));
  if (key == "dtr") return Store(s.dtrControl, ParseDtr(value));
  if (key == "rts") return Store(s.rtsControl, ParseRts(value));
  if (key == "idsr") return Store(s.dsrSensitivity, ParseOnOff(value));
  return false;
}

// baud=9600 parity=n ...: blank-separated key=value tokens.
bool ParseNewForm(std::string_view text, ModeSettings& s) {
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (!ParseKeyValue(text.substr(0, end), s)) return false;
    // Trimming puts the next token at the front, so each pass consumes at least one character and
    // the loop ends. The first pass relies on the caller having trimmed the text.
    text = Trimmed(text.substr(end));
  }
  return true;
}

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = text.find(',');
    // Without a comma the count is npos, which takes the rest of the text. At least one field is
    // therefore always returned, and ParseOldForm can use the first and last without a check. The
    // views point into the caller's text.
    fields.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    text.remove_prefix(comma + 1);
  }
}

// 96,n,8,1[,x|p]: the rate is required, later fields may be empty, the last one may not.
bool ParseOldForm(std::string_view text, ModeSettings& s) {
  const std::vector<std::string_view> fields = SplitFields(text);
  // "96,,8" passes and leaves parity unnamed, but "96," is refused for its empty last field.
  if (fields.size() > kOldFormMaxFields || fields.back().empty()) return false;
  // An empty first field fails in ParseBaud, which is what makes the rate required.
  if (!Store(s.baud, ParseBaud(fields[0]))) return false;
  // Fields are not trimmed, so "96, n" is refused because of the blank before the n.
  if (fields.size() > 1 && !fields[1].empty() && !Store(s.parity, ParseParity(fields[1]))) {
    return false;
  }
  if (fields.size() > 2 && !fields[2].empty() && !Store(s.dataBits, ParseDataBits(fields[2]))) {
    return false;
  }
  if (fields.size() > 3 && !fields[3].empty() && !Store(s.stopBits, ParseStopBits(fields[3]))) {
    return false;
  }
  if (fields.size() > 4) {
    const std::string flow = Lowered(fields[4]);
    if (flow != "x" && flow != "p") return false;
    s.oldFormFlow = flow[0];
  }
  return true;
}

// Members the string did not name keep the value the caller's DCB came with.
void ApplyLine(const ModeSettings& s, DCB& dcb) {
  if (s.baud) dcb.BaudRate = *s.baud;
  if (s.parity) dcb.Parity = *s.parity;
  if (s.dataBits) dcb.ByteSize = *s.dataBits;
  if (s.stopBits) {
    // An unnamed baud compares unequal to 110, so the rule needs the rate in this string. "11"
    // triggers it as well, since the shorthand has already become 110; an explicit stop value
    // wins.
    dcb.StopBits = *s.stopBits;
  } else if (s.baud == kRateWithTwoStopBits) {
    dcb.StopBits = TWOSTOPBITS;  // as the mode command does at 110 baud
  }
}

// The new form switches off whatever flow control it does not name.
void ApplyNewFormFlow(const ModeSettings& s, DCB& dcb) {
  const bool xon = s.xonXoff.value_or(false);
  dcb.fOutX = xon;
  dcb.fInX = xon;
  dcb.fOutxDsrFlow = s.dsrFlow.value_or(false);
  dcb.fOutxCtsFlow = s.ctsFlow.value_or(false);
  // Unnamed DTR and RTS fall back to enabled, not to off as the flow flags above do.
  dcb.fDtrControl = s.dtrControl.value_or(DTR_CONTROL_ENABLE);
  dcb.fRtsControl = s.rtsControl.value_or(RTS_CONTROL_ENABLE);
  // Unlike the members above, this one has no default: left unnamed, it keeps the caller's value.
  if (s.dsrSensitivity) dcb.fDsrSensitivity = *s.dsrSensitivity;
}

// The old form: nothing, x (XON/XOFF) or p (DSR and CTS handshake).
void ApplyOldFormFlow(char flow, DCB& dcb) {
  // With no fifth field the flow is 0, so both flags are false and the port ends up with no
  // handshake and both lines enabled.
  const bool xon = flow == 'x';
  const bool hardware = flow == 'p';
  dcb.fOutX = xon;
  dcb.fInX = xon;
  dcb.fOutxDsrFlow = hardware;
  dcb.fOutxCtsFlow = hardware;
  dcb.fDtrControl = hardware ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
  dcb.fRtsControl = hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
}

}  // namespace

bool ParseModeString(std::string_view text, DCB& dcb) {
  text = Trimmed(text);
  if (!SkipDevicePrefix(text)) return false;
  // The prefix can leave blanks behind, as in "COM1: 96,n,8,1", and both parsers need the text to
  // start at a value.
  text = Trimmed(text);
  if (text.empty()) return false;  // a string that sets nothing is refused

  ModeSettings settings;
  // One equals sign anywhere selects the new form, so the two forms cannot be mixed: "96,n,8,1
  // xon=on" fails at its first token.
  const bool newForm = text.find('=') != std::string_view::npos;
  if (!(newForm ? ParseNewForm(text, settings) : ParseOldForm(text, settings))) return false;

  // Built on a copy and committed whole, so a refused string changes nothing.
  DCB result = dcb;
  ApplyLine(settings, result);
  if (newForm) {
    ApplyNewFormFlow(settings, result);
  } else {
    ApplyOldFormFlow(settings.oldFormFlow, result);
  }
  dcb = result;
  return true;
}

}  // namespace quillon::winapi_posix

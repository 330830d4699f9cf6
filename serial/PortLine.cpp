/*
 * Converts a serial line between its separate settings, the mode string given to BuildCommDCBA,
 * and texts for people. Three constant tables tie each parity, stop-bit and flow value to its
 * spellings, and writing and parsing both go through them, so an edited row changes both
 * directions together. Parsing cuts the string into tokens, sets the four line keys apart, checks
 * each value and matches the remaining tokens against the flow rows. A string that is not
 * recognised in full gives nothing, never a partly filled line.
 */
#include "PortLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace quillon {
namespace {

struct ParityRow {
  LineParity parity;
  char key;  // the value of "parity=" in a mode string
  // Used by ShortText, as the E in "7E1".
  char letter;
  const char* text;
};
constexpr ParityRow kParities[] = {
    {LineParity::None, 'n', 'N', "None"},   {LineParity::Odd, 'o', 'O', "Odd"},
    {LineParity::Even, 'e', 'E', "Even"},   {LineParity::Mark, 'm', 'M', "Mark"},
    {LineParity::Space, 's', 'S', "Space"},
};

struct StopRow {
  LineStopBits stopBits;
  const char* text;  // also the value of "stop="
};
constexpr StopRow kStops[] = {
    {LineStopBits::One, "1"},
    {LineStopBits::OneAndHalf, "1.5"},
    {LineStopBits::Two, "2"},
};

struct FlowRow {
  LineFlow flow;
  // Every flow-control key, named: the system's call keeps the DCB's value of a key it is not
  // given (Wine's does), and a line chosen after another must not inherit its flow control.
  // DTR and RTS stay on, as a port opens; RTS/CTS hands RTS to the driver (rts=hs).
  const char* keys;
  const char* text;
};
// Each keys string starts with a blank because ModeString appends it directly after the stop
// value. No two rows may hold the same set of keys, since FlowOf returns the first match.
constexpr FlowRow kFlows[] = {
    {LineFlow::None, " xon=off odsr=off octs=off dtr=on rts=on idsr=off", "None"},
    {LineFlow::RtsCts, " xon=off odsr=off octs=on dtr=on rts=hs idsr=off", "RTS/CTS"},
    {LineFlow::XonXoff, " xon=on odsr=off octs=off dtr=on rts=on idsr=off", "XON/XOFF"},
};

// The search result is dereferenced unchecked, here and in the two overloads below, so every
// enumerator must have its row.
const ParityRow& RowOf(LineParity parity) {
  return *std::find_if(std::begin(kParities), std::end(kParities),
                       [&](const ParityRow& row) { return row.parity == parity; });
}
const StopRow& RowOf(LineStopBits stopBits) {
  return *std::find_if(std::begin(kStops), std::end(kStops),
                       [&](const StopRow& row) { return row.stopBits == stopBits; });
}
const FlowRow& RowOf(LineFlow flow) {
  return *std::find_if(std::begin(kFlows), std::end(kFlows),
                       [&](const FlowRow& row) { return row.flow == flow; });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's characters, which must outlive it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The "key=value" tokens of a blank-separated mode string.
std::vector<std::string_view> Tokens(std::string_view mode) {
  std::vector<std::string_view> tokens;
  mode = Trimmed(mode);
  while (!mode.empty()) {
    std::size_t end = 0;
    while (end < mode.size() && !IsBlank(mode[end])) ++end;
    tokens.push_back(mode.substr(0, end));
    // Skips the whole run of blanks, so each pass starts on a token and takes at least one
    // character.
    mode = Trimmed(mode.substr(end));
  }
  return tokens;
}

// The four keys of the line, each once; the other tokens are left in flowTokens.
struct LineKeys {
  // An absent key is distinct from one with an empty value, such as "baud=", which counts as given
  // and fails later when its value is checked.
  std::optional<std::string_view> baud, parity, data, stop;
  std::vector<std::string_view> flowTokens;
};

// False for a token without '=' or a repeated line key; keys may then be partly filled.
bool SplitKeys(std::string_view mode, LineKeys& keys) {
  for (const std::string_view token : Tokens(mode)) {
    const std::size_t equals = token.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = token.substr(0, equals);
    const std::string_view value = token.substr(equals + 1);
    std::optional<std::string_view>* slot = key == "baud"     ? &keys.baud
                                            : key == "parity" ? &keys.parity
                                            : key == "data"   ? &keys.data
                                            : key == "stop"   ? &keys.stop
                                                              : nullptr;
    if (slot == nullptr) {
      // Kept whole, because FlowOf compares key and value together. An unknown key also lands here
      // and is refused there, as it matches no row.
      keys.flowTokens.push_back(token);
    } else if (*slot) {
      return false;
    } else {
      *slot = value;
    }
  }
  return true;
}

// No flow key at all (the programs' own line) is no flow control; otherwise every key of one
// row, in any order.
std::optional<LineFlow> FlowOf(std::vector<std::string_view> tokens) {
  if (tokens.empty()) return LineFlow::None;
  // With both lists sorted, order no longer matters, while a missing, extra or repeated token
  // still makes them differ.
  std::sort(tokens.begin(), tokens.end());
  for (const FlowRow& row : kFlows) {
    std::vector<std::string_view> keys = Tokens(row.keys);
    std::sort(keys.begin(), keys.end());
    if (keys == tokens) return row.flow;
  }
  return std::nullopt;
}

}  // namespace

std::string ModeString(const PortLine& line) {
  return "baud=" + std::to_string(line.baudRate) + " parity=" + RowOf(line.parity).key +
         " data=" + std::to_string(line.dataBits) + " stop=" + RowOf(line.stopBits).text +
         RowOf(line.flow).keys;
}

std::optional<PortLine> ParsePortLine(std::string_view mode) {
  LineKeys keys;
  if (!SplitKeys(mode, keys) || !keys.baud || !keys.parity || !keys.data || !keys.stop) {
    return std::nullopt;
  }
  PortLine line;
  const std::optional<std::uint32_t> baud = ParseBaudRate(*keys.baud);
  if (!baud || Trimmed(*keys.baud) != *keys.baud) return std::nullopt;
  line.baudRate = *baud;

  // The match is exact and case-sensitive: "parity=e" is even, "parity=E" is refused.
  const auto parity = std::find_if(std::begin(kParities), std::end(kParities), [&](auto& row) {
    return keys.parity->size() == 1 && (*keys.parity)[0] == row.key;
  });
  if (parity == std::end(kParities)) return std::nullopt;
  line.parity = parity->parity;

  // The size is tested first, so an empty value is never indexed. "7" passes and becomes '7' - '0'
  // = 7; "9" and "08" are refused.
  if (keys.data->size() != 1 || (*keys.data)[0] < '0' + kMinDataBits ||
      (*keys.data)[0] > '0' + kMaxDataBits) {
    return std::nullopt;
  }
  line.dataBits = (*keys.data)[0] - '0';

  const auto stop = std::find_if(std::begin(kStops), std::end(kStops),
                                 [&](auto& row) { return *keys.stop == row.text; });
  if (stop == std::end(kStops)) return std::nullopt;
  line.stopBits = stop->stopBits;

  const std::optional<LineFlow> flow = FlowOf(keys.flowTokens);
  if (!flow) return std::nullopt;
  line.flow = *flow;
  return line;
}

std::optional<std::uint32_t> ParseBaudRate(std::string_view text) {
  text = Trimmed(text);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // A number too large for 64 bits fails in from_chars; one that fits, such as 5000000, is stopped
  // by the range check, which also keeps the final cast lossless. Leading zeros are accepted:
  // "009600" gives 9600.
  std::uint64_t rate = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (rate < kMinBaudRate || rate > kMaxBaudRate) return std::nullopt;
  return static_cast<std::uint32_t>(rate);
}

std::string ShortText(const PortLine& line) {
  std::string text = std::to_string(line.baudRate) + " " + std::to_string(line.dataBits) +
                     RowOf(line.parity).letter + RowOf(line.stopBits).text;
  if (line.flow != LineFlow::None) text += std::string(" ") + RowOf(line.flow).text;
  return text;
}

std::string DescribeLine(const PortLine& line) {
  std::string parity = RowOf(line.parity).text;
  // Lowers the table's capital for use inside a sentence: 'E' - 'A' + 'a' is 'e'. This needs each
  // parity text to start with a capital letter.
  parity[0] = static_cast<char>(parity[0] - 'A' + 'a');
  const std::string stop = RowOf(line.stopBits).text;
  std::string text =
      std::to_string(line.baudRate) + " baud, " + std::to_string(line.dataBits) + " data bits, " +
      (line.parity == LineParity::None ? "no" : parity) + " parity, " + stop +
      (line.stopBits == LineStopBits::One ? " stop bit, " : " stop bits, ") +
      (line.flow == LineFlow::None ? "no flow control"
                                   : std::string(RowOf(line.flow).text) + " flow control");
  // ParsePortLine checks each setting by itself, so "data=5 stop=2" parses and gets its note here.
  // 5 data bits with 1.5 stop bits get none; 8 with 1.5 get the second.
  if (line.dataBits == kMinDataBits && line.stopBits == LineStopBits::Two) {
    text += " (5 data bits cannot take 2 stop bits)";
  } else if (line.dataBits != kMinDataBits && line.stopBits == LineStopBits::OneAndHalf) {
    text += " (1.5 stop bits need 5 data bits)";
  }
  return text;
}

// These return pointers into the constant tables, valid for the whole run and not to be freed.
const char* ParityText(LineParity parity) { return RowOf(parity).text; }
const char* StopBitsText(LineStopBits stopBits) { return RowOf(stopBits).text; }
const char* FlowText(LineFlow flow) { return RowOf(flow).text; }

}  // namespace quillon

// Lossless passage of byte strings through UTF-16.
#include "ByteText.h"

#include <algorithm>
#include <cstdint>

namespace vcl::internal {
namespace {

// Valid UTF-8 never decodes to a surrogate, so a low surrogate without a high one before it can
// stand for a raw byte and be turned back without doubt.
constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Length of the valid UTF-8 sequence starting at text[i] with its code point, or 0 when the
// bytes there are not one (overlong forms, encoded surrogates and values past U+10FFFF too).
int ValidSequence(std::string_view text, size_t i, char32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // min is the smallest code point that needs this length; the check at the end uses it to
    // refuse overlong forms, such as C0 80, which decodes to 0.
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not valid; this also keeps the loop below from
  // reading past the end.
  if (i + static_cast<size_t>(length) > text.size()) return 0;
  for (int k = 1; k < length; ++k) {
    if (!IsContinuation(byte(i + static_cast<size_t>(k)))) return 0;
    code = code << 6 | (byte(i + static_cast<size_t>(k)) & 0x3F);
  }
  // Encoded surrogates must be refused, or ED B2 80 would decode to U+DC80 and come back as the
  // single byte 0x80.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The lead byte takes the top bits and each further byte six more: U+00E9 gives C3 (0xC0 | 3) and
// A9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Steps i over the character at text[i] (a byte outside valid UTF-8 is one); returns the UTF-16
// units it makes.
size_t TakeCharacter(std::string_view text, size_t& i) {
  if (static_cast<unsigned char>(text[i]) < 0x80) {
    ++i;
    return 1;
  }
  char32_t code = 0;
  const int length = ValidSequence(text, i, code);
  // An invalid lead passes alone, so the bytes after it are tried afresh: E2 41 makes one unit for
  // E2 and then the letter A. The step is at least one byte, which ends the callers' loops.
  i += length != 0 ? static_cast<size_t>(length) : 1;
  return length != 0 && code >= 0x10000 ? 2 : 1;
}

}  // namespace

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) units += TakeCharacter(text, i);
  return units;
}

// Must step through the text just as TakeCharacter does, or the units written would no longer
// match Utf16Length and the offsets computed from columns. No terminator is written.
char16_t* WriteUtf16(std::string_view text, char16_t* unit) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      *unit++ = lead;
      ++i;
      continue;
    }
    char32_t code = 0;
    const int length = ValidSequence(text, i, code);
    if (length == 0) {
      *unit++ = static_cast<char16_t>(kEscapeBase + lead);
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, make D83D and its lower ten, 0x200, make
      // DE00.
      const char32_t rest = code - 0x10000;
      *unit++ = static_cast<char16_t>(0xD800 + (rest >> 10));
      *unit++ = static_cast<char16_t>(0xDC00 + (rest & 0x3FF));
    } else {
      *unit++ = static_cast<char16_t>(code);
    }
    i += static_cast<size_t>(length);
  }
  return unit;
}

std::u16string ToUtf16(std::string_view text) {
  // One unit per byte is the most the text can need; the string is then cut to what was written.
  std::u16string out(text.size(), u'\0');
  out.resize(static_cast<size_t>(WriteUtf16(text, out.data()) - out.data()));
  return out;
}

std::string FromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    // Pairs are tested before escaped bytes, because the second half of a real pair may lie in
    // U+DC80..U+DCFF: D800 DC80 is U+10080, not the byte 0x80.
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      out += static_cast<char>(unit - kEscapeBase);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      out += '?';  // a lone surrogate typed in has no bytes of its own
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

size_t ByteOffsetOf(std::string_view text, int column) {
  size_t i = 0;
  // Characters are taken whole, so a column inside a pair gives the offset after the pair; callers
  // wanting its start apply PairStart first. A negative column counts as 0.
  for (size_t units = 0; i < text.size() && units < static_cast<size_t>(std::max(column, 0));) {
    units += TakeCharacter(text, i);
  }
  return i;
}

// A run of valid UTF-8 is one character, of one unit or two; any other byte is a unit of its own.
std::vector<int> ByteOfEachUnit(std::string_view text) {
  std::vector<int> bytes;
  // There is at most one unit per byte, plus the closing entry. For U+00E9 followed by U+1F600 the
  // result is 0, 2, 2, 6.
  bytes.reserve(text.size() + 1);
  for (size_t at = 0; at < text.size();) {
    const size_t begin = at;
    const size_t units = TakeCharacter(text, at);
    for (size_t unit = 0; unit < units; ++unit) bytes.push_back(static_cast<int>(begin));
  }
  bytes.push_back(static_cast<int>(text.size()));
  return bytes;
}

bool IsBlank(char16_t unit) {
  // The no-break spaces U+00A0 and U+202F count as blanks too.
  return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
         unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

bool IsCombining(char16_t unit) {
  return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF) ||
         (unit >= 0x1DC0 && unit <= 0x1DFF) || (unit >= 0x20D0 && unit <= 0x20FF) ||
         (unit >= 0xFE20 && unit <= 0xFE2F);
}

// A byte from 0xF0 up is never a continuation byte, so the other sequences can be passed byte by
// byte without decoding them.
size_t PairCount(std::string_view text) {
  size_t pairs = 0;
  char32_t code = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a lead byte of four-byte sequences starts a character above the basic plane.
    if (static_cast<unsigned char>(text[i]) >= 0xF0 && ValidSequence(text, i, code) == 4) {
      ++pairs;
      // Together with the loop's own step this passes all four bytes.
      i += 3;
    }
  }
  return pairs;
}

int64_t CodePointsBefore(std::u16string_view units, int column) {
  const size_t end = std::min(units.size(), static_cast<size_t>(std::max(column, 0)));
  int64_t count = 0;
  for (size_t i = 0; i < end; ++i) {
    ++count;
    // The low half is looked for up to the end of units, not only up to end, so that a column
    // between the halves still counts the pair once.
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) ++i;
  }
  return count;
}

int ColumnOfCodePoint(std::u16string_view units, int64_t index) {
  size_t i = 0;
  // Each round uses up one code point and passes one unit or a pair: in "a", U+1F600, "b", index 2
  // gives column 3. An index of 0 or less gives column 0.
  for (; i < units.size() && index > 0; ++i, --index) {
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) ++i;
  }
  return static_cast<int>(i);
}

int PairStart(std::u16string_view text, int column) {
  const auto at = static_cast<size_t>(column);
  // Testing column > 0 first keeps text[at - 1] in range; a negative column or one past the end
  // comes back unchanged.
  return column > 0 && at < text.size() && IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1])
             ? column - 1
             : column;
}

std::string WithLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // The "\n" of a "\r\n" is swallowed, so the two make one break, while "\r\r" makes two.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// Expects breaks as WithLf leaves them: a "\r\n" already in the text would become "\r\r\n".
std::string WithCrLf(std::string_view text) {
  std::string out;
  // Room for one break in sixteen bytes; a text with more breaks only makes the string grow.
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace vcl::internal

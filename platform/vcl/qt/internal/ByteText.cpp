// Lossless passage of byte strings through QString (see ToQ in Peer.h).
#include "ByteText.h"

#include <cstdint>

#include "Peer.h"

namespace vcl::internal {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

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
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + static_cast<size_t>(length) > text.size()) return 0;
  for (int k = 1; k < length; ++k) {
    if (!IsContinuation(byte(i + static_cast<size_t>(k)))) return 0;
    code = code << 6 | (byte(i + static_cast<size_t>(k)) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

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

}  // namespace

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++units;
      ++i;
      continue;
    }
    char32_t code = 0;
    const int length = ValidSequence(text, i, code);
    units += length != 0 && code >= 0x10000 ? 2 : 1;
    i += length != 0 ? static_cast<size_t>(length) : 1;
  }
  return units;
}

QString ToQ(const std::string& text) {
  // No byte makes more than one unit (a four-byte sequence makes two), so the units are written
  // straight into a string of the bytes' length, cut to size at the end.
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  char16_t* unit = reinterpret_cast<char16_t*>(out.data());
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
      const char32_t rest = code - 0x10000;
      *unit++ = static_cast<char16_t>(0xD800 + (rest >> 10));
      *unit++ = static_cast<char16_t>(0xDC00 + (rest & 0x3FF));
    } else {
      *unit++ = static_cast<char16_t>(code);
    }
    i += static_cast<size_t>(length);
  }
  out.truncate(unit - reinterpret_cast<const char16_t*>(out.constData()));
  return out;
}

std::string FromQ(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode())) {
      AppendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      out += static_cast<char>(unit - kEscapeBase);
    } else if (QChar::isSurrogate(unit)) {
      out += '?';  // a lone surrogate typed in has no bytes of its own
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace vcl::internal

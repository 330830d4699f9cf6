// The program's byte strings as the data view counts and shows them: UTF-16, without loss.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl::internal {

// Text is single-byte in the program and a Linux file name is any bytes, mostly UTF-8. Valid
// UTF-8 becomes its characters; every byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC00 + byte, so that the bytes come back unchanged from the units.

// The length of ToUtf16(text) in UTF-16 units, counted without making it: one per ASCII byte and
// per byte outside valid UTF-8, one per other character of the basic plane, two above it.
size_t Utf16Length(std::string_view text);
// Writes the units of text to out, which has room for text.size() units (no byte makes more
// than one); returns the end of what was written.
char16_t* WriteUtf16(std::string_view text, char16_t* out);
std::u16string ToUtf16(std::string_view text);
// The bytes of units: a lone surrogate that stands for no byte becomes '?'.
std::string FromUtf16(std::u16string_view units);

// The byte offset in text of the unit at column (the length of the text for a column at or
// past its end).
size_t ByteOffsetOf(std::string_view text, int column);

}  // namespace vcl::internal

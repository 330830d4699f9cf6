// The program's byte strings as the data view counts and shows them: UTF-16, without loss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// The byte at which each unit of ToUtf16(text) starts, and text.size() after the last: both
// units of a surrogate pair stand for the pair's first byte.
std::vector<int> ByteOfEachUnit(std::string_view text);

// Code points, as AT-SPI counts characters: a character above the basic plane is one code
// point and two UTF-16 units (a surrogate pair); every other unit is one code point.
// The characters above the basic plane in ToUtf16(text), counted without making it.
size_t PairCount(std::string_view text);
// The code points among the first column units of units (a column inside a pair counts the
// whole pair); and the column at which code point index stands (units.size() past the end).
int64_t CodePointsBefore(std::u16string_view units, int column);
int ColumnOfCodePoint(std::u16string_view units, int64_t index);

// Blanks, where rows break and words end.
bool IsBlank(char16_t unit);
// Marks that combine with the character before them, so that the caret steps over them with it.
bool IsCombining(char16_t unit);
// A column inside a surrogate pair stands for the start of the pair.
int PairStart(std::u16string_view text, int column);

// Line breaks as the program keeps them ("\n"), from any of "\r\n", "\r" and "\n"; and as the
// clipboard and the edit messages count them ("\r\n").
std::string WithLf(std::string_view text);
std::string WithCrLf(std::string_view text);

}  // namespace vcl::internal

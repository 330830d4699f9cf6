// The test pattern of the virtual board, and the checks a receiver makes on it.
//
// The pattern is a run of 16-byte records. Record r (r = 0, 1, 2, ...) holds r as a 64-bit
// big-endian number in its first 8 bytes and the bitwise complement of those 8 bytes in its last
// 8, so byte i of the stream is
//
//   r = i / 16, k = i % 16, b = (r >> (8 * (7 - k % 8))) & 0xFF,  byte = k < 8 ? b : ~b & 0xFF
//
// The stream therefore starts
//
//   00 00 00 00 00 00 00 00  FF FF FF FF FF FF FF FF   record 0
//   00 00 00 00 00 00 00 01  FF FF FF FF FF FF FF FE   record 1
//
// Every byte depends on its position (the record number does not wrap for 2^68 bytes), so a
// receiver that knows where it started detects any loss, repetition or reordering, including the
// loss of a multiple of 256 bytes that a plain counter would miss; each record drives every bit
// of the line both ways. A receiver that joins mid-stream finds its position with LocatePattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quillon::board {

inline constexpr std::size_t kPatternRecordSize = 16;
// LocatePattern needs this many bytes to be sure of the position: whatever the phase, the window
// then holds two whole records after its first record boundary.
inline constexpr std::size_t kPatternLocateBytes = 3 * kPatternRecordSize;

// Byte `index` (counted from 0) of the pattern.
std::uint8_t PatternByteAt(std::uint64_t index) noexcept;

// Fills `out` with the pattern from `firstIndex` on.
void FillPattern(std::uint64_t firstIndex, std::span<std::uint8_t> out) noexcept;

// Position in `bytes` of the first byte that is not the pattern's, when bytes[0] is taken to be
// pattern byte `firstIndex`; bytes.size() when all of them match.
std::size_t FirstPatternMismatch(std::span<const std::uint8_t> bytes,
                                 std::uint64_t firstIndex) noexcept;

// The pattern index of bytes[0], when `bytes` is an unbroken stretch of the pattern of at least
// kPatternLocateBytes; nothing otherwise (too short, or not the pattern throughout).
std::optional<std::uint64_t> LocatePattern(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace quillon::board

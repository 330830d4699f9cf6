#include "BoardPattern.h"

#include <limits>

namespace quillon::board {

namespace {

constexpr std::size_t kNumberBytes = kPatternRecordSize / 2;

std::uint64_t ReadBigEndian(std::span<const std::uint8_t, kNumberBytes> bytes) noexcept {
  std::uint64_t value = 0;
  for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
  return value;
}

}  // namespace

std::uint8_t PatternByteAt(std::uint64_t index) noexcept {
  const std::uint64_t record = index / kPatternRecordSize;
  const auto offset = static_cast<unsigned>(index % kPatternRecordSize);
  const unsigned shift = 8 * (kNumberBytes - 1 - offset % kNumberBytes);
  const auto byte = static_cast<std::uint8_t>(record >> shift);
  return offset < kNumberBytes ? byte : static_cast<std::uint8_t>(~byte);
}

void FillPattern(std::uint64_t firstIndex, std::span<std::uint8_t> out) noexcept {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = PatternByteAt(firstIndex + i);
}

std::size_t FirstPatternMismatch(std::span<const std::uint8_t> bytes,
                                 std::uint64_t firstIndex) noexcept {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != PatternByteAt(firstIndex + i)) return i;
  }
  return bytes.size();
}

// Tries each of the 16 phases: read the record number where that phase puts a record start,
// derive where bytes[0] would then be, and keep the candidate only if every byte agrees. Over
// two whole records a wrong phase always disagrees (the complement half or the next record
// number gives it away), so at most one candidate survives; the check for a second one guards
// the contract rather than a case known to happen.
std::optional<std::uint64_t> LocatePattern(std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() < kPatternLocateBytes) return std::nullopt;
  constexpr std::uint64_t kLastRecord =
      std::numeric_limits<std::uint64_t>::max() / kPatternRecordSize;
  std::optional<std::uint64_t> found;
  for (std::size_t phase = 0; phase < kPatternRecordSize; ++phase) {
    const std::uint64_t record = ReadBigEndian(bytes.subspan(phase).first<kNumberBytes>());
    if (record > kLastRecord || record * kPatternRecordSize < phase) continue;
    const std::uint64_t start = record * kPatternRecordSize - phase;
    if (FirstPatternMismatch(bytes, start) != bytes.size()) continue;
    if (found) return std::nullopt;
    found = start;
  }
  return found;
}

}  // namespace quillon::board

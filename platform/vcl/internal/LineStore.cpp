#include "LineStore.h"

#include <algorithm>
#include <utility>

namespace vcl::internal {
namespace {

// An append starts a new chunk once the last one holds this many lines or bytes; a chunk that an
// insertion grows past twice as many is split in two. A chunk of dump lines is then about 8 kB,
// which an edit rewrites at most.
constexpr int kChunkLines = 256;
constexpr size_t kChunkBytes = 16 * 1024;
// Patterns past this many are not kept: a line of another spacing is then kept as its bytes.
constexpr size_t kMostSpacings = 4096;
constexpr unsigned kMostSpacesInARow = 255;

constexpr char kHexDigits[] = "0123456789ABCDEF";

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

LineStore::LineStore() : chunks_(1) {}

std::pair<int, int> LineStore::Find(int index) const {
  const int chunk = chunkFirst_.BlockAt(index);
  return {chunk, index - chunkFirst_.Start(chunk)};
}

std::string LineStore::Line(int index) const {
  std::string text;
  AppendTo(index, text);
  return text;
}

void LineStore::AppendTo(int index, std::string& out) const {
  const auto [c, line] = Find(index);
  const Chunk& chunk = chunks_[static_cast<size_t>(c)];
  if (chunk.kinds[static_cast<size_t>(line)] == kBytes) {
    out += chunk.Kept(line);
  } else {
    Decode(chunk, line, out);
  }
}

std::string_view LineStore::View(int index, std::string& scratch) const {
  const auto [c, line] = Find(index);
  const Chunk& chunk = chunks_[static_cast<size_t>(c)];
  if (chunk.kinds[static_cast<size_t>(line)] == kBytes) return chunk.Kept(line);
  scratch.clear();
  Decode(chunk, line, scratch);
  return scratch;
}

size_t LineStore::Size(int index) const {
  const auto [c, line] = Find(index);
  const Chunk& chunk = chunks_[static_cast<size_t>(c)];
  const std::uint16_t kind = chunk.kinds[static_cast<size_t>(line)];
  return kind == kBytes ? chunk.Kept(line).size() : spacings_[kind - 1u].length;
}

bool LineStore::IsAscii(int index) const {
  const auto [c, line] = Find(index);
  return chunks_[static_cast<size_t>(c)].kinds[static_cast<size_t>(line)] != kBytes;
}

size_t LineStore::KeptBytes() const {
  size_t bytes = 0;
  for (const Chunk& chunk : chunks_) bytes += chunk.bytes.size();
  return bytes;
}

// ---- packing ----

std::uint16_t LineStore::KindOf(const std::string& gaps) {
  if (lastKind_ != kBytes && spacings_[lastKind_ - 1u].gaps == gaps) return lastKind_;
  const auto found = kinds_.find(gaps);
  if (found != kinds_.end()) return lastKind_ = found->second;
  if (spacings_.size() >= kMostSpacings) return kBytes;
  size_t spaces = 0;
  for (char gap : gaps) spaces += static_cast<unsigned char>(gap);
  spacings_.push_back({gaps, 2 * (gaps.size() - 1) + spaces});
  const auto kind = static_cast<std::uint16_t>(spacings_.size());
  kinds_.emplace(gaps, kind);
  return lastKind_ = kind;
}

LineStore::Encoded LineStore::Encode(std::string_view text) {
  Encoded line{kBytes, text};
  gaps_.clear();
  packed_.clear();
  unsigned spaces = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      if (++spaces > kMostSpacesInARow) return line;
      ++i;
      continue;
    }
    const int high = DigitValue(text[i]);
    const int low = i + 1 < text.size() ? DigitValue(text[i + 1]) : -1;
    if (high < 0 || low < 0) return line;
    gaps_ += static_cast<char>(spaces);
    packed_ += static_cast<char>(high << 4 | low);
    spaces = 0;
    i += 2;
  }
  if (packed_.empty()) return line;
  gaps_ += static_cast<char>(spaces);
  const std::uint16_t kind = KindOf(gaps_);
  if (kind == kBytes) return line;
  return {kind, packed_};
}

void LineStore::Decode(const Chunk& chunk, int line, std::string& out) const {
  const Spacing& spacing = spacings_[chunk.kinds[static_cast<size_t>(line)] - 1u];
  const std::string_view bytes = chunk.Kept(line);
  out.reserve(out.size() + spacing.length);
  for (size_t pair = 0; pair < bytes.size(); ++pair) {
    out.append(static_cast<unsigned char>(spacing.gaps[pair]), ' ');
    const auto byte = static_cast<unsigned char>(bytes[pair]);
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
  }
  out.append(static_cast<unsigned char>(spacing.gaps.back()), ' ');
}

// ---- changes ----

void LineStore::PutInto(int c, int at, const Encoded& line) {
  Chunk& chunk = chunks_[static_cast<size_t>(c)];
  const size_t begin = chunk.Begin(at);
  const auto size = static_cast<std::uint32_t>(line.kept.size());
  chunk.bytes.insert(begin, line.kept);
  const auto position = static_cast<size_t>(at);
  chunk.ends.insert(chunk.ends.begin() + at, static_cast<std::uint32_t>(begin) + size);
  for (size_t i = position + 1; i < chunk.ends.size(); ++i) chunk.ends[i] += size;
  chunk.kinds.insert(chunk.kinds.begin() + at, line.kind);
}

void LineStore::Set(int index, std::string_view text) {
  const auto [c, line] = Find(index);
  const Encoded encoded = Encode(text);
  Chunk& chunk = chunks_[static_cast<size_t>(c)];
  const size_t begin = chunk.Begin(line);
  const auto position = static_cast<size_t>(line);
  const size_t oldSize = chunk.ends[position] - begin;
  chunk.bytes.replace(begin, oldSize, encoded.kept);
  const auto delta = static_cast<std::uint32_t>(encoded.kept.size() - oldSize);  // modulo 2^32
  for (size_t i = position; i < chunk.ends.size(); ++i) chunk.ends[i] += delta;
  chunk.kinds[position] = encoded.kind;
  SplitIfFull(c);
}

void LineStore::Insert(int at, std::string_view text) {
  auto [c, line] = Find(at);
  const Encoded encoded = Encode(text);
  Chunk& last = chunks_.back();
  if (at == Count() && last.Size() > 0 &&
      (last.Size() >= kChunkLines || last.bytes.size() >= kChunkBytes)) {
    // Appends fill a chunk and leave it as small as it can be.
    Seal(last);
    chunkFirst_.Insert(ChunkCount(), at);
    chunks_.emplace_back();
    c = ChunkCount() - 1;
    line = 0;
  }
  PutInto(c, line, encoded);
  chunkFirst_.Shift(c, 1);
  SplitIfFull(c);
}

void LineStore::Erase(int at, int count) {
  while (count > 0) {
    const auto [c, line] = Find(at);
    Chunk& chunk = chunks_[static_cast<size_t>(c)];
    if (line == 0 && count >= chunk.Size()) {
      // Whole chunks go at once.
      int end = c;
      int lines = 0;
      while (end < ChunkCount() && lines + chunks_[static_cast<size_t>(end)].Size() <= count) {
        lines += chunks_[static_cast<size_t>(end++)].Size();
      }
      count -= lines;
      if (c == 0 && end == ChunkCount()) {
        Clear();
        continue;
      }
      chunkFirst_.Shift(end - 1, -lines);
      chunks_.erase(chunks_.begin() + c, chunks_.begin() + end);
      chunkFirst_.Erase(c, end - c);
      continue;
    }
    const int taken = std::min(count, chunk.Size() - line);
    const size_t begin = chunk.Begin(line);
    const size_t size = chunk.Begin(line + taken) - begin;
    chunk.bytes.erase(begin, size);
    chunk.ends.erase(chunk.ends.begin() + line, chunk.ends.begin() + line + taken);
    chunk.kinds.erase(chunk.kinds.begin() + line, chunk.kinds.begin() + line + taken);
    for (size_t i = static_cast<size_t>(line); i < chunk.ends.size(); ++i) {
      chunk.ends[i] -= static_cast<std::uint32_t>(size);
    }
    chunkFirst_.Shift(c, -taken);
    count -= taken;
  }
}

void LineStore::Clear() {
  chunks_.clear();
  chunks_.emplace_back();
  chunks_.shrink_to_fit();
  chunkFirst_.Reset();
  spacings_.clear();
  spacings_.shrink_to_fit();
  kinds_.clear();
  lastKind_ = kBytes;
}

void LineStore::SplitIfFull(int c) {
  Chunk& chunk = chunks_[static_cast<size_t>(c)];
  const int size = chunk.Size();
  if (size < 2 || (size <= 2 * kChunkLines && chunk.bytes.size() <= 2 * kChunkBytes)) return;
  const int half = size / 2;
  const size_t cut = chunk.Begin(half);
  Chunk tail;
  tail.bytes.assign(chunk.bytes, cut);
  tail.ends.assign(chunk.ends.begin() + half, chunk.ends.end());
  for (std::uint32_t& end : tail.ends) end -= static_cast<std::uint32_t>(cut);
  tail.kinds.assign(chunk.kinds.begin() + half, chunk.kinds.end());
  chunk.bytes.resize(cut);
  chunk.ends.resize(static_cast<size_t>(half));
  chunk.kinds.resize(static_cast<size_t>(half));
  Seal(chunk);
  const int first = chunkFirst_.Start(c) + half;
  chunks_.insert(chunks_.begin() + c + 1, std::move(tail));
  chunkFirst_.Insert(c + 1, first);
}

void LineStore::Seal(Chunk& chunk) {
  chunk.bytes.shrink_to_fit();
  chunk.ends.shrink_to_fit();
  chunk.kinds.shrink_to_fit();
}

}  // namespace vcl::internal

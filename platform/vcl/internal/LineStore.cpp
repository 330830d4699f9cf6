#include "LineStore.h"

#include <algorithm>
#include <array>
#include <climits>

#include "ByteText.h"
#include "HexDigits.h"

namespace vcl::internal {
namespace {

// A chunk takes lines while it holds fewer than this many lines and bytes: a chunk of dump lines
// is then 8 kB, which an edit among them rewrites.
constexpr int kChunkLines = 256;
constexpr size_t kChunkBytes = 16 * 1024;
static_assert(kChunkBytes <= UINT16_MAX);
// Patterns past this many are not kept: a line of yet another spacing is kept as its bytes.
constexpr size_t kMostSpacings = UINT8_MAX;
constexpr unsigned kMostSpacesInARow = UINT8_MAX;

}  // namespace

LineStore::LineStore() : chunks_(1) {}

std::pair<int, int> LineStore::Find(int index) const {
  const int chunk = chunkFirst_.BlockAt(index);
  return {chunk, index - FirstLine(chunk)};
}

// ---- reading ----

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
  const Kind kind = chunk.kinds[static_cast<size_t>(line)];
  return kind == kBytes ? chunk.Kept(line).size() : spacings_[kind - 1u].length;
}

int LineStore::Length(int index) const {
  const auto [c, line] = Find(index);
  const Chunk& chunk = chunks_[static_cast<size_t>(c)];
  const auto next = static_cast<size_t>(line) + 1;
  const std::uint32_t end = next < chunk.starts.size() ? chunk.starts[next] : chunk.span;
  return static_cast<int>(end - chunk.starts[static_cast<size_t>(line)] - 1);
}

int64_t LineStore::Start(int index) const {
  const auto [c, line] = Find(index);
  return chunkStart_.Start(c) + chunks_[static_cast<size_t>(c)].starts[static_cast<size_t>(line)];
}

int LineStore::LineAt(int64_t offset) const {
  const int c = chunkStart_.BlockAt(offset);
  const Chunk& chunk = chunks_[static_cast<size_t>(c)];
  const int64_t inChunk = std::max<int64_t>(0, offset - chunkStart_.Start(c));
  const auto after = std::upper_bound(chunk.starts.begin(), chunk.starts.end(), inChunk);
  return FirstLine(c) + std::max(0, static_cast<int>(after - chunk.starts.begin()) - 1);
}

int64_t LineStore::CharacterCount() const {
  const Chunk& last = chunks_.back();
  return last.span == 0 ? 0 : int64_t{chunkStart_.Start(ChunkCount() - 1)} + last.span - 1;
}

std::uint32_t LineStore::PairsOf(const Chunk& chunk, int line) {
  if (chunk.pairs == 0 || chunk.kinds[static_cast<size_t>(line)] != kBytes) return 0;
  return static_cast<std::uint32_t>(internal::PairCount(chunk.Kept(line)));
}

int64_t LineStore::PairsBefore(int index) const {
  if (pairs_ == 0) return 0;
  const auto [c, line] = Find(index);
  int64_t pairs = 0;
  for (int k = 0; k < c; ++k) pairs += chunks_[static_cast<size_t>(k)].pairs;
  const Chunk& chunk = chunks_[static_cast<size_t>(c)];
  for (int k = 0; k < line; ++k) pairs += PairsOf(chunk, k);
  return pairs;
}

int LineStore::LineAtCodePoint(int64_t offset) const {
  if (pairs_ == 0) return LineAt(offset);
  // A chunk's first code point is its first character less the pairs before it.
  int c = 0;
  int64_t before = 0;
  while (c + 1 < ChunkCount()) {
    const int64_t next = before + chunks_[static_cast<size_t>(c)].pairs;
    if (chunkStart_.Start(c + 1) - next > offset) break;
    before = next;
    ++c;
  }
  const Chunk& chunk = chunks_[static_cast<size_t>(c)];
  const int64_t inChunk = offset - (chunkStart_.Start(c) - before);
  int line = 0;
  int64_t pairs = 0;
  for (; line + 1 < chunk.Size(); ++line) {
    const int64_t next = pairs + PairsOf(chunk, line);
    if (chunk.starts[static_cast<size_t>(line) + 1] - next > inChunk) break;
    pairs = next;
  }
  return FirstLine(c) + line;
}

// A line's start with its line breaks counted twice is its start plus the lines before it;
// both grow from line to line, so halving finds the chunk and then the line in it.
int LineStore::LineAtCrLf(int64_t offset) const {
  int low = 0;
  int high = ChunkCount();
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    (chunkStart_.Start(middle) + FirstLine(middle) <= offset ? low : high) = middle;
  }
  const Chunk& chunk = chunks_[static_cast<size_t>(low)];
  const int64_t inChunk = offset - chunkStart_.Start(low) - FirstLine(low);
  int line = 0;
  int past = chunk.Size();
  while (past - line > 1) {
    const int middle = line + (past - line) / 2;
    (chunk.starts[static_cast<size_t>(middle)] + middle <= inChunk ? line : past) = middle;
  }
  return FirstLine(low) + line;
}

size_t LineStore::KeptBytes() const {
  size_t bytes = 0;
  for (const Chunk& chunk : chunks_) bytes += chunk.bytes.size();
  return bytes;
}

// ---- packing ----

LineStore::Kind LineStore::KindOf(const std::string& gaps) {
  if (lastKind_ != kBytes && spacings_[lastKind_ - 1u].gaps == gaps) return lastKind_;
  const auto found = kinds_.find(gaps);
  if (found != kinds_.end()) return lastKind_ = found->second;
  if (spacings_.size() >= kMostSpacings) return kBytes;
  size_t spaces = 0;
  for (char gap : gaps) spaces += static_cast<unsigned char>(gap);
  spacings_.push_back({gaps, 2 * (gaps.size() - 1) + spaces});
  const auto kind = static_cast<Kind>(spacings_.size());
  kinds_.emplace(gaps, kind);
  return lastKind_ = kind;
}

LineStore::Encoded LineStore::Encode(std::string_view text) {
  const auto asBytes = [&] {
    return Encoded{kBytes, std::string(text), static_cast<std::uint32_t>(Utf16Length(text)),
                   static_cast<std::uint32_t>(internal::PairCount(text))};
  };
  // At most a pair for two characters and a gap before each pair and after the last: both are
  // written in place and cut to what was found.
  gaps_.resize(text.size() / 2 + 1);
  std::string packed(text.size() / 2, '\0');
  size_t pairs = 0;
  unsigned spaces = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      if (++spaces > kMostSpacesInARow) return asBytes();
      ++i;
      continue;
    }
    const int high = quillon::hex::WrittenValueOf(text[i]);
    const int low = i + 1 < text.size() ? quillon::hex::WrittenValueOf(text[i + 1]) : -1;
    if (high < 0 || low < 0) return asBytes();
    gaps_[pairs] = static_cast<char>(spaces);
    packed[pairs++] = static_cast<char>(high << 4 | low);
    spaces = 0;
    i += 2;
  }
  if (pairs == 0) return asBytes();
  gaps_[pairs] = static_cast<char>(spaces);
  gaps_.resize(pairs + 1);
  packed.resize(pairs);
  const Kind kind = KindOf(gaps_);
  if (kind == kBytes) return asBytes();
  return {kind, std::move(packed), static_cast<std::uint32_t>(text.size())};
}

void LineStore::Decode(const Chunk& chunk, int line, std::string& out) const {
  const Spacing& spacing = spacings_[chunk.kinds[static_cast<size_t>(line)] - 1u];
  const std::string_view bytes = chunk.Kept(line);
  // The length is known: the text is written in place, with no check of room a character.
  const size_t from = out.size();
  out.resize(from + spacing.length);
  char* at = out.data() + from;
  for (size_t pair = 0; pair < bytes.size(); ++pair) {
    at = std::fill_n(at, static_cast<unsigned char>(spacing.gaps[pair]), ' ');
    const auto byte = static_cast<unsigned char>(bytes[pair]);
    *at++ = quillon::hex::kDigits[byte >> 4];
    *at++ = quillon::hex::kDigits[byte & 0x0F];
  }
  std::fill_n(at, static_cast<unsigned char>(spacing.gaps.back()), ' ');
}

// ---- chunks ----

bool LineStore::Fits(const Chunk& chunk, const Encoded& line) {
  return chunk.Size() == 0 ||
         (chunk.Size() < kChunkLines && chunk.bytes.size() + line.bytes.size() <= kChunkBytes);
}

// A chunk's storage is taken at once for as many lines as its first, so that a chunk of like
// lines (a dump's) is filled without growing and sealed without moving: no block the heap handed
// out on the way is left between the chunks that stay.
void LineStore::Put(Chunk& chunk, const Encoded& line) {
  if (chunk.Size() == 0) {
    chunk.bytes.reserve(std::min(kChunkBytes, line.bytes.size() * kChunkLines));
    chunk.ends.reserve(kChunkLines);
    chunk.kinds.reserve(kChunkLines);
    chunk.starts.reserve(kChunkLines);
  }
  chunk.bytes += line.bytes;
  chunk.ends.push_back(
      static_cast<std::uint16_t>(std::min<size_t>(chunk.bytes.size(), UINT16_MAX)));
  chunk.kinds.push_back(line.kind);
  chunk.starts.push_back(chunk.span);
  chunk.span += line.length + 1;
  chunk.pairs += line.pairs;
}

void LineStore::Seal(Chunk& chunk) {
  chunk.bytes.shrink_to_fit();
  chunk.ends.shrink_to_fit();
  chunk.kinds.shrink_to_fit();
  chunk.starts.shrink_to_fit();
}

void LineStore::Append(const Encoded& line) {
  Chunk& last = chunks_.back();
  if (!Fits(last, line)) {
    // Appends fill a chunk and leave it as small as it can be.
    Seal(last);
    const int64_t start = int64_t{chunkStart_.Start(ChunkCount() - 1)} + last.span;
    chunkFirst_.Insert(ChunkCount(), Count());
    chunkStart_.Insert(ChunkCount(), start);
    chunks_.emplace_back();
  }
  Put(chunks_.back(), line);
  pairs_ += line.pairs;
}

void LineStore::TruncateLastChunk(int count) {
  if (count == 0) return;
  Chunk& last = chunks_.back();
  const int keep = last.Size() - count;
  if (keep == 0 && ChunkCount() > 1) {
    pairs_ -= last.pairs;
    chunks_.pop_back();
    chunkFirst_.Erase(ChunkCount(), 1);
    chunkStart_.Erase(ChunkCount(), 1);
    return;
  }
  std::uint32_t dropped = 0;
  for (int line = keep; line < last.Size(); ++line) dropped += PairsOf(last, line);
  last.pairs -= dropped;
  pairs_ -= dropped;
  last.bytes.resize(last.Begin(keep));
  last.span = last.starts[static_cast<size_t>(keep)];
  last.ends.resize(static_cast<size_t>(keep));
  last.kinds.resize(static_cast<size_t>(keep));
  last.starts.resize(static_cast<size_t>(keep));
}

// ---- changes ----

void LineStore::Replace(int at, int count, const std::vector<std::string_view>& lines) {
  const int lastFirst = FirstLine(ChunkCount() - 1);
  if (at >= lastFirst && at + count == Count()) {
    // At the end, as appends are: in the last chunk, nothing else moves.
    TruncateLastChunk(count);
    for (const std::string_view line : lines) Append(Encode(line));
    return;
  }

  // The chunks that hold the lines replaced, or the line at at, are made anew from the lines
  // they keep and the new ones; the later chunks move by the change in lines and characters.
  const int first = Find(at).first;
  const int end = (count == 0 ? first : Find(at + count - 1).first) + 1;
  std::vector<Encoded> kept;
  const auto keep = [&](const Chunk& chunk, int from, int to) {
    for (int line = from; line < to; ++line) {
      const auto next = static_cast<size_t>(line) + 1;
      const std::uint32_t lineEnd = next < chunk.starts.size() ? chunk.starts[next] : chunk.span;
      kept.push_back({chunk.kinds[static_cast<size_t>(line)], std::string(chunk.Kept(line)),
                      lineEnd - chunk.starts[static_cast<size_t>(line)] - 1, PairsOf(chunk, line)});
    }
  };
  const int firstLine = FirstLine(first);
  const int64_t firstStart = chunkStart_.Start(first);
  keep(chunks_[static_cast<size_t>(first)], 0, at - firstLine);
  for (const std::string_view line : lines) kept.push_back(Encode(line));
  const Chunk& lastOld = chunks_[static_cast<size_t>(end) - 1];
  keep(lastOld, at + count - FirstLine(end - 1), lastOld.Size());

  int64_t oldLines = 0;
  int64_t oldChars = 0;
  for (int c = first; c < end; ++c) {
    oldLines += chunks_[static_cast<size_t>(c)].Size();
    oldChars += chunks_[static_cast<size_t>(c)].span;
    pairs_ -= chunks_[static_cast<size_t>(c)].pairs;
  }
  std::vector<Chunk> made;
  for (const Encoded& line : kept) {
    if (made.empty() || !Fits(made.back(), line)) {
      if (!made.empty()) Seal(made.back());
      made.emplace_back();
    }
    Put(made.back(), line);
  }
  if (!made.empty()) Seal(made.back());
  int64_t newChars = 0;
  for (const Chunk& chunk : made) {
    newChars += chunk.span;
    pairs_ += chunk.pairs;
  }

  chunkFirst_.Shift(end - 1, static_cast<int64_t>(kept.size()) - oldLines);
  chunkStart_.Shift(end - 1, newChars - oldChars);
  const int oldCount = end - first;
  const int newCount = static_cast<int>(made.size());
  if (newCount == 0) {
    chunkFirst_.Erase(first, oldCount);
    chunkStart_.Erase(first, oldCount);
    chunks_.erase(chunks_.begin() + first, chunks_.begin() + end);
    if (chunks_.empty()) Clear();
    return;
  }
  // The first chunk starts where it did; the chunks made in place of the others take their
  // places, so that the later chunks move only when there are more or fewer of them.
  chunkFirst_.Erase(first + 1, oldCount - 1);
  chunkStart_.Erase(first + 1, oldCount - 1);
  int64_t line = firstLine;
  int64_t start = firstStart;
  for (int i = 1; i < newCount; ++i) {
    line += made[static_cast<size_t>(i) - 1].Size();
    start += made[static_cast<size_t>(i) - 1].span;
    chunkFirst_.Insert(first + i, line);
    chunkStart_.Insert(first + i, start);
  }
  const int common = std::min(oldCount, newCount);
  std::move(made.begin(), made.begin() + common, chunks_.begin() + first);
  if (newCount > oldCount) {
    chunks_.insert(chunks_.begin() + end, std::make_move_iterator(made.begin() + common),
                   std::make_move_iterator(made.end()));
  } else {
    chunks_.erase(chunks_.begin() + first + newCount, chunks_.begin() + end);
  }
}

void LineStore::Clear() {
  chunks_.clear();
  chunks_.emplace_back();
  chunks_.shrink_to_fit();
  chunkFirst_.Reset();
  chunkStart_.Reset();
  spacings_.clear();
  spacings_.shrink_to_fit();
  kinds_.clear();
  lastKind_ = kBytes;
  pairs_ = 0;
}

}  // namespace vcl::internal

// The lines of a memo's text kept compactly, with where each starts: in chunks of a few hundred
// lines, no allocation of their own, and a line of a hex dump kept as its bytes rather than its
// characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LineStarts.h"

namespace vcl::internal {

// A list of lines, each a byte string, that gives every line back exactly as it was put, and
// counts the characters before each as the view shows the text: the UTF-16 units of each line
// (see ByteText.h) and one for the line break after it.
//
// A line made only of pairs of upper-case hexadecimal digits and spaces (at least one pair, no
// space inside a pair, at most 255 spaces in a row) is kept as the bytes the pairs stand for and
// the number of its spacing pattern, the spaces before, between and after the pairs; patterns
// are kept once each. Every other line is kept as its bytes.
//
// The lines are held in chunks: a chunk's lines' bytes in one string, each line's end, kind and
// start beside them (7 bytes a line). Appending a line costs the same however many there are; a
// change elsewhere rewrites the chunks it touches and moves the later chunks' first lines and
// starts, which two indexes with a pending step keep (see LineStarts.h). No line's storage moves
// for a change in another chunk.
class LineStore {
 public:
  LineStore();

  int Count() const { return FirstLine(ChunkCount() - 1) + chunks_.back().Size(); }
  std::string Line(int index) const;
  // Appends line index's text to out.
  void AppendTo(int index, std::string& out) const;
  // The line's text: a view of the kept bytes when the line is kept as bytes, else its text
  // written to scratch and a view of that. Valid until the store or scratch changes.
  std::string_view View(int index, std::string& scratch) const;
  // The bytes of the line's text.
  size_t Size(int index) const;
  // The UTF-16 units of the line's text.
  int Length(int index) const;
  // The characters before the line.
  int64_t Start(int index) const;
  // The line that holds the character at offset, its line break included; the last line for an
  // offset at or past the end, the first for a negative one.
  int LineAt(int64_t offset) const;
  // The characters of all the lines and the line breaks between them.
  int64_t CharacterCount() const;
  // The characters above the basic plane (two UTF-16 units each) in all the lines, and in the
  // lines before line index. Without any, nothing is walked; with some, the chunks before the
  // line and the line's chunk are.
  int64_t PairCount() const { return pairs_; }
  int64_t PairsBefore(int index) const;
  // The line that holds the code point at offset (a character above the basic plane counting
  // one), as LineAt does for characters.
  int LineAtCodePoint(int64_t offset) const;
  // The line that holds offset counted with two units for each line break ("\r\n"), as the
  // edit messages count: the last line whose start so counted is at most offset.
  int LineAtCrLf(int64_t offset) const;
  // The bytes kept for all the lines: a packed line's bytes, the others' text.
  size_t KeptBytes() const;

  // Replaces the count lines from line at on with lines (at == Count() and count 0 appends).
  // The lines are never views of the store's own.
  void Replace(int at, int count, const std::vector<std::string_view>& lines);
  // No lines.
  void Clear();

 private:
  using Kind = std::uint8_t;
  // A line's kind: kBytes, or 1 + the number of its spacing pattern.
  static constexpr Kind kBytes = 0;

  // A chunk of two lines or more holds at most 64 kB, so that a line's end fits 16 bits; a line
  // longer than that is a chunk's only line, which ends where the chunk does.
  struct Chunk {
    std::string bytes;
    std::vector<std::uint16_t> ends;  // the end of each line in bytes
    std::vector<Kind> kinds;
    std::vector<std::uint32_t> starts;  // the characters before each line in the chunk
    std::uint32_t span = 0;             // the characters of the chunk's lines and their breaks
    std::uint32_t pairs = 0;            // the characters above the basic plane among them
    int Size() const { return static_cast<int>(kinds.size()); }
    size_t End(int line) const {
      return Size() == 1 ? bytes.size() : ends[static_cast<size_t>(line)];
    }
    size_t Begin(int line) const { return line == 0 ? 0 : End(line - 1); }
    std::string_view Kept(int line) const {
      const size_t begin = Begin(line);
      return std::string_view(bytes).substr(begin, End(line) - begin);
    }
  };

  // A line as it is kept, on its way into a chunk.
  struct Encoded {
    Kind kind = kBytes;
    std::string bytes;
    std::uint32_t length = 0;  // UTF-16 units
    std::uint32_t pairs = 0;   // characters above the basic plane
  };

  struct Spacing {
    std::string gaps;   // spaces before each pair and after the last one
    size_t length = 0;  // of the line's text
  };

  int ChunkCount() const { return static_cast<int>(chunks_.size()); }
  // The line that chunk begins with.
  int FirstLine(int chunk) const { return static_cast<int>(chunkFirst_.Start(chunk)); }
  // The chunk that holds line index (the last one for index == Count()), and the line's place in
  // it.
  std::pair<int, int> Find(int index) const;
  Encoded Encode(std::string_view text);
  Kind KindOf(const std::string& gaps);
  void Decode(const Chunk& chunk, int line, std::string& out) const;
  // The characters above the basic plane in a line of chunk: none in a packed line.
  static std::uint32_t PairsOf(const Chunk& chunk, int line);
  // Whether line fits at the end of chunk without breaking the limits of a chunk.
  static bool Fits(const Chunk& chunk, const Encoded& line);
  static void Put(Chunk& chunk, const Encoded& line);
  // Puts line after the last one, in the last chunk while it has room.
  void Append(const Encoded& line);
  // Takes the last count lines of the last chunk, leaving one at least.
  void TruncateLastChunk(int count);
  static void Seal(Chunk& chunk);

  std::vector<Chunk> chunks_;
  // Where each chunk's first line stands among all lines, and its first character in the text.
  LineStarts chunkFirst_;
  LineStarts chunkStart_;
  std::vector<Spacing> spacings_;
  std::unordered_map<std::string, Kind> kinds_;
  Kind lastKind_ = kBytes;  // the kind found last: a dump's lines are mostly one
  std::string gaps_;
  int64_t pairs_ = 0;  // the characters above the basic plane in every chunk
};

}  // namespace vcl::internal

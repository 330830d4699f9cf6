// The lines of a memo's text kept compactly: in chunks of a few hundred lines, no allocation of
// their own, and a line of a hex dump kept as its bytes rather than its characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "LineStarts.h"

namespace vcl::internal {

// A list of lines, each a byte string, that gives every line back exactly as it was put.
//
// A line made only of pairs of upper-case hexadecimal digits and spaces (at least one pair, no
// space inside a pair, at most 255 spaces in a row) is kept as the bytes the pairs stand for and
// the number of its spacing pattern, the spaces before, between and after the pairs; patterns
// are kept once each. Every other line is kept as its bytes.
//
// The lines are held in chunks: a chunk's lines' bytes in one string, each line's end and kind
// beside them. A change to a line rewrites its chunk only; a line put or taken moves the first
// lines of the later chunks, which an index with a pending step keeps (see LineStarts.h). There
// is always at least one chunk, empty only when it is the only one.
class LineStore {
 public:
  LineStore();

  int Count() const { return static_cast<int>(chunkFirst_.Start(ChunkCount() - 1)) + LastSize(); }
  std::string Line(int index) const;
  // Appends line index's text to out.
  void AppendTo(int index, std::string& out) const;
  // The line's text: a view of the kept bytes when the line is kept as bytes, else its text
  // written to scratch and a view of that. Valid until the store or scratch changes.
  std::string_view View(int index, std::string& scratch) const;
  // The bytes of the line's text.
  size_t Size(int index) const;
  // Whether the line's text is known to be ASCII, so that a character is a byte.
  bool IsAscii(int index) const;
  // The bytes kept for all the lines: a packed line's bytes, the others' text.
  size_t KeptBytes() const;

  // text is never a view of the store's own lines.
  void Set(int index, std::string_view text);
  // Puts a line before line at (at == Count() appends it).
  void Insert(int at, std::string_view text);
  // Removes count lines from line at on.
  void Erase(int at, int count);
  // No lines at all.
  void Clear();

 private:
  // A line's kind: kBytes, or 1 + the number of its spacing pattern.
  static constexpr std::uint16_t kBytes = 0;

  struct Chunk {
    std::string bytes;
    std::vector<std::uint32_t> ends;  // the end of each line in bytes
    std::vector<std::uint16_t> kinds;
    int Size() const { return static_cast<int>(ends.size()); }
    size_t Begin(int line) const { return line == 0 ? 0 : ends[static_cast<size_t>(line) - 1]; }
    std::string_view Kept(int line) const {
      const size_t begin = Begin(line);
      return std::string_view(bytes).substr(begin, ends[static_cast<size_t>(line)] - begin);
    }
  };

  struct Spacing {
    std::string gaps;   // spaces before each pair and after the last one
    size_t length = 0;  // of the line's text
  };

  // A line as kept: its kind and the bytes put in its chunk.
  struct Encoded {
    std::uint16_t kind = kBytes;
    std::string_view kept;
  };

  int ChunkCount() const { return static_cast<int>(chunks_.size()); }
  int LastSize() const { return chunks_.back().Size(); }
  // The chunk that holds line index (the last one for index == Count()), and the line's place in
  // it.
  std::pair<int, int> Find(int index) const;
  // The line as it is kept; packed_ holds the bytes of a packed line.
  Encoded Encode(std::string_view text);
  std::uint16_t KindOf(const std::string& gaps);
  void Decode(const Chunk& chunk, int line, std::string& out) const;
  // Puts line into chunk c before its line at, as kind with the bytes kept.
  void PutInto(int c, int at, const Encoded& line);
  void SplitIfFull(int c);
  void Seal(Chunk& chunk);

  std::vector<Chunk> chunks_;
  // Where each chunk's first line stands among all lines.
  LineStarts chunkFirst_;
  std::vector<Spacing> spacings_;
  std::unordered_map<std::string, std::uint16_t> kinds_;
  std::uint16_t lastKind_ = kBytes;  // the kind found last: a dump's lines are mostly one
  std::string gaps_;
  std::string packed_;
};

}  // namespace vcl::internal

// The text of a memo, kept as its lines: the bytes the program or the user put there, with no
// copy in another encoding. The view lays out only the lines it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "LineStore.h"

namespace vcl::internal {

// A place in the text as it is kept: a block and a byte offset inside it (ViewPlace counts the
// block's UTF-16 units instead).
struct BytePlace {
  int block = 0;
  size_t offset = 0;
};

// The text as blocks: the text split at every "\n". There is always at least one block; a text
// that ends with a line break has an empty last block, which is not a line of its own.
//
// Appending a line costs the same however many blocks there are. The blocks are kept compactly
// (see LineStore.h): a line of a hex dump costs its bytes, not its characters, and 7 bytes
// beside them, its start among them; nothing else is kept per line. A change costs the chunks
// of lines it is made in, and the pending step of the indexes of chunks.
//
// The index counts characters as the view shows the text: the UTF-16 units of a block's text
// (see ByteText.h), and one for each line break. It answers "where does block b start" and
// "which block holds character c" without walking the blocks.
class MemoLines {
 public:
  MemoLines() { store_.Replace(0, 0, {std::string_view()}); }

  int BlockCount() const { return store_.Count(); }
  // A copy of the block's text, made afresh from what is kept.
  std::string Block(int index) const { return store_.Line(index); }
  // The block's text, written to scratch only when it is not kept as it reads; valid until the
  // text or scratch changes.
  std::string_view BlockView(int index, std::string& scratch) const {
    return store_.View(index, scratch);
  }
  // The bytes of the block's text.
  size_t BlockSize(int index) const { return store_.Size(index); }
  // The UTF-16 units of the block's text, read off the index.
  int BlockLength(int index) const { return store_.Length(index); }
  // The strings of the program's Lines: the blocks, less an empty last one.
  int StringCount() const { return BlockCount() - (BlockSize(BlockCount() - 1) == 0 ? 1 : 0); }
  BytePlace End() const;
  // The character offset at which block starts.
  int64_t StartOf(int block) const { return store_.Start(block); }
  // The block that holds the character at offset, line break included; the last block for an
  // offset at or past the end, the first for a negative one.
  int BlockAt(int64_t offset) const { return store_.LineAt(offset); }
  // The characters of the text, line breaks included.
  int64_t CharacterCount() const { return store_.CharacterCount(); }
  // The characters above the basic plane, two units each: in the text, and before block; and
  // the block that holds code point offset (see LineStore.h).
  int64_t PairCount() const { return store_.PairCount(); }
  int64_t PairsBefore(int block) const { return store_.PairsBefore(block); }
  int BlockAtCodePoint(int64_t offset) const { return store_.LineAtCodePoint(offset); }
  // The block that holds offset counted with two units for each line break ("\r\n"); the
  // first for a negative offset, the last at or past the end.
  int BlockAtCrLf(int64_t offset) const { return store_.LineAtCrLf(offset); }

  std::string Text() const;
  // Appends count blocks from first on to out, each followed by lineBreak, in UTF-8 as a reader
  // of the view gets their characters: a byte outside valid UTF-8 (a lone surrogate to a
  // reader, see ByteText.h) becomes U+FFFD, which is what UTF-8 can hold of it.
  void AppendUtf8(int first, int count, std::string_view lineBreak, std::string& out) const;
  void SetText(const std::string& text);
  // Puts line on a new last line followed by a line break. A last line without its line break
  // (typed so) is closed first.
  void AddLine(const std::string& line);

  // Replaces the text from from up to to (from first) with text, which may hold line breaks;
  // returns the place just after the new text.
  BytePlace Replace(BytePlace from, BytePlace to, const std::string& text);
  // The text from from up to to, line breaks as "\n".
  std::string Extract(BytePlace from, BytePlace to) const;

 private:
  LineStore store_;
};

}  // namespace vcl::internal

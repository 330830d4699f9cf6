/*
 * Edits and reads a text held as blocks, the pieces between line breaks, inside a LineStore. A
 * place is a block and a byte offset in it, and an edit ends as a store call that swaps a run of
 * whole blocks for new ones. SetText goes through Replace, which splits its text at line breaks,
 * while AddLine puts its line in directly. Text, Extract and AppendUtf8 go the other way and join
 * blocks again, adding the breaks the store does not hold. The store must keep at least one block,
 * as End and AddLine index BlockCount() - 1.
 */
#include "MemoLines.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ByteText.h"

namespace vcl::internal {

namespace {

// Eight bytes at a time: a dump line is read whole in a few words.
bool IsAscii(std::string_view text) {
  size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    // Copied rather than read through a cast pointer, as text may start at an address not aligned
    // for eight bytes.
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  // A byte outside ASCII has its top bit set. The OR of all words and leftover bytes keeps any
  // such bit, so one test at the end covers the whole text.
  return (high & 0x8080808080808080ull) == 0;
}

void AppendUtf8Of(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// The units a reader gets, back in UTF-8: a pair as its character, a lone surrogate as U+FFFD.
void AppendReaderText(std::string_view text, std::string& out) {
  const std::u16string units = ToUtf16(text);
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    const bool lowNext = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    if (high && lowNext) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8Of(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      AppendUtf8Of(0xFFFD, out);
    } else {
      AppendUtf8Of(unit, out);
    }
  }
}

}  // namespace

BytePlace MemoLines::End() const { return {BlockCount() - 1, BlockSize(BlockCount() - 1)}; }

std::string MemoLines::Text() const {
  // One line break fewer than there are blocks.
  size_t size = static_cast<size_t>(BlockCount()) - 1;
  for (int block = 0; block < BlockCount(); ++block) size += BlockSize(block);
  std::string text;
  text.reserve(size);
  for (int block = 0; block < BlockCount(); ++block) {
    if (block != 0) text += '\n';
    store_.AppendTo(block, text);
  }
  return text;
}

// Each block is written straight into out as it is kept; only a block with bytes outside ASCII
// is taken back and converted.
void MemoLines::AppendUtf8(int first, int count, std::string_view lineBreak,
                           std::string& out) const {
  for (int block = first; block < first + count; ++block) {
    const size_t from = out.size();
    store_.AppendTo(block, out);
    if (!IsAscii(std::string_view(out).substr(from))) {
      // A copy, not a view: out is cut back and written again while the text is being converted.
      const std::string text = out.substr(from);
      out.resize(from);
      AppendReaderText(text, out);
    }
    out += lineBreak;
  }
}

void MemoLines::SetText(const std::string& text) {
  store_.Clear();
  // Replace reads block 0 and takes its place, so one empty block must be there first.
  store_.Replace(0, 0, {std::string_view()});
  Replace({}, {}, text);
}

void MemoLines::AddLine(const std::string& line) {
  const int last = BlockCount() - 1;
  // An empty last block is the open line after a break, so line takes its place: "a", "" becomes
  // "a", line, "". A last block with text stays and line goes after it. Both ways leave a new
  // empty last block for the next call.
  if (BlockSize(last) != 0) {
    store_.Replace(last + 1, 0, {line, std::string_view()});
  } else {
    store_.Replace(last, 1, {line, std::string_view()});
  }
}

// The blocks from from's up to to's are replaced by the blocks they become: the head of the
// first, the new text's parts, the tail of the last.
BytePlace MemoLines::Replace(BytePlace from, BytePlace to, const std::string& text) {
  std::string scratch;
  // Head and tail are copied before the store changes, since a view lasts only until the text or
  // scratch changes, and both reads share scratch.
  std::string first(BlockView(from.block, scratch).substr(0, from.offset));
  const std::string tail(BlockView(to.block, scratch).substr(to.offset));
  // Declared outside the loop because blocks holds only views: first, last and text must live
  // until the store has taken them.
  std::string last;
  std::vector<std::string_view> blocks;
  size_t lineBreak = text.find('\n');
  first.append(text, 0, lineBreak);
  // Taken before the tail is joined on, so that it marks the end of the new text and not of the
  // block.
  BytePlace after{from.block, first.size()};
  if (lineBreak == std::string::npos) {
    first += tail;
    blocks.push_back(first);
  } else {
    blocks.push_back(first);
    while (lineBreak != std::string::npos) {
      const size_t start = lineBreak + 1;
      lineBreak = text.find('\n', start);
      const size_t length = lineBreak == std::string::npos ? std::string::npos : lineBreak - start;
      const std::string_view part = std::string_view(text).substr(start, length);
      // Putting "x\ny" between "ab" and "cd" of block 3 makes "abx" and "ycd"; blocks holds one
      // entry here, so after is block 4, offset 1.
      after = {from.block + static_cast<int>(blocks.size()), part.size()};
      if (lineBreak == std::string::npos) {
        last.assign(part);
        last += tail;
        blocks.push_back(last);
      } else {
        blocks.push_back(part);
      }
    }
  }
  // Both end blocks are replaced, hence the + 1; an insertion at one place replaces one block.
  store_.Replace(from.block, to.block - from.block + 1, blocks);
  return after;
}

std::string MemoLines::Extract(BytePlace from, BytePlace to) const {
  std::string scratch;
  if (from.block == to.block) {
    return std::string(BlockView(from.block, scratch).substr(from.offset, to.offset - from.offset));
  }
  // Copied into text at once, which frees scratch for the view of the last block below.
  std::string text(BlockView(from.block, scratch).substr(from.offset));
  for (int block = from.block + 1; block < to.block; ++block) {
    text += '\n';
    store_.AppendTo(block, text);
  }
  text += '\n';
  text += BlockView(to.block, scratch).substr(0, to.offset);
  return text;
}

}  // namespace vcl::internal

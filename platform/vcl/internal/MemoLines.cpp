#include "MemoLines.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "ByteText.h"

namespace vcl::internal {

int MemoLines::BlockLength(int index) const {
  if (store_.IsAscii(index)) return static_cast<int>(store_.Size(index));
  std::string scratch;
  return static_cast<int>(Utf16Length(store_.View(index, scratch)));
}

TextPlace MemoLines::End() const { return {BlockCount() - 1, BlockSize(BlockCount() - 1)}; }

int MemoLines::CharacterCount() const {
  const int last = BlockCount() - 1;
  return static_cast<int>(std::min<int64_t>(int64_t{StartOf(last)} + BlockLength(last), INT_MAX));
}

std::string MemoLines::Text() const {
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

void MemoLines::SetText(const std::string& text) {
  store_.Clear();
  store_.Insert(0, {});
  starts_.Reset();
  Replace({}, {}, text);
}

void MemoLines::PushBlock(std::string_view text) {
  const int last = BlockCount() - 1;
  starts_.Insert(last + 1, int64_t{StartOf(last)} + BlockLength(last) + 1);
  store_.Insert(last + 1, text);
}

void MemoLines::AddLine(const std::string& line) {
  if (BlockSize(BlockCount() - 1) != 0) PushBlock({});
  store_.Set(BlockCount() - 1, line);
  PushBlock({});
}

TextPlace MemoLines::Replace(TextPlace from, TextPlace to, const std::string& text) {
  const int64_t oldEnd = int64_t{StartOf(to.block)} + BlockLength(to.block);
  std::string scratch;
  std::string first(BlockView(from.block, scratch).substr(0, from.offset));
  const std::string tail(BlockView(to.block, scratch).substr(to.offset));
  store_.Erase(from.block + 1, to.block - from.block);

  // The new text's first part joins the head of the first block; each further part is a block
  // of its own, and the last one takes the tail.
  size_t lineBreak = text.find('\n');
  first.append(text, 0, lineBreak);
  int block = from.block;
  TextPlace after{block, first.size()};
  if (lineBreak == std::string::npos) {
    store_.Set(block, first + tail);
  } else {
    store_.Set(block, first);
    while (lineBreak != std::string::npos) {
      const size_t start = lineBreak + 1;
      lineBreak = text.find('\n', start);
      const size_t length = lineBreak == std::string::npos ? std::string::npos : lineBreak - start;
      std::string part = text.substr(start, length);
      after = {++block, part.size()};
      if (lineBreak == std::string::npos) part += tail;
      store_.Insert(block, part);
    }
  }

  // The index: the blocks replaced go, the new ones come in after the first, and every block
  // after the last new one moves by the change in length.
  starts_.Erase(from.block + 1, to.block - from.block);
  int64_t blockStart = StartOf(from.block);
  for (int b = from.block + 1; b <= block; ++b) {
    blockStart += BlockLength(b - 1) + 1;
    starts_.Insert(b, blockStart);
  }
  starts_.Shift(block, StartOf(block) + BlockLength(block) - oldEnd);
  return after;
}

std::string MemoLines::Extract(TextPlace from, TextPlace to) const {
  std::string scratch;
  if (from.block == to.block) {
    return std::string(BlockView(from.block, scratch).substr(from.offset, to.offset - from.offset));
  }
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

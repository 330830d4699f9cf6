#include "MemoLines.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "ByteText.h"

namespace vcl::internal {
namespace {

int64_t LengthOf(const std::string& block) { return static_cast<int64_t>(Utf16Length(block)); }

}  // namespace

TextPlace MemoLines::End() const { return {BlockCount() - 1, blocks_.back().size()}; }

int MemoLines::CharacterCount() const {
  return static_cast<int>(
      std::min<int64_t>(StartOf(BlockCount() - 1) + LengthOf(blocks_.back()), INT_MAX));
}

std::string MemoLines::Text() const {
  size_t size = blocks_.size() - 1;
  for (const std::string& block : blocks_) size += block.size();
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (i != 0) text += '\n';
    text += blocks_[i];
  }
  return text;
}

void MemoLines::SetText(const std::string& text) {
  blocks_ = std::deque<std::string>(1);
  starts_.Reset();
  Replace({}, {}, text);
}

void MemoLines::PushBlock(std::string text) {
  const int last = BlockCount() - 1;
  starts_.Insert(last + 1, int64_t{StartOf(last)} + LengthOf(blocks_.back()) + 1);
  blocks_.push_back(std::move(text));
}

void MemoLines::AddLine(const std::string& line) {
  if (!blocks_.back().empty()) PushBlock(std::string());
  blocks_.back() = line;
  blocks_.back().shrink_to_fit();
  PushBlock(std::string());
}

TextPlace MemoLines::Replace(TextPlace from, TextPlace to, const std::string& text) {
  const int64_t oldEnd = StartOf(to.block) + LengthOf(Block(to.block));
  auto& first = blocks_[static_cast<size_t>(from.block)];
  std::string tail = blocks_[static_cast<size_t>(to.block)].substr(to.offset);
  first.resize(from.offset);
  blocks_.erase(blocks_.begin() + from.block + 1, blocks_.begin() + to.block + 1);

  // The new text's first part joins the head of the first block; each further part is a block
  // of its own, and the last one takes the tail.
  size_t start = 0;
  size_t lineBreak = text.find('\n');
  blocks_[static_cast<size_t>(from.block)].append(text, 0, lineBreak);
  int block = from.block;
  while (lineBreak != std::string::npos) {
    start = lineBreak + 1;
    lineBreak = text.find('\n', start);
    const size_t length = lineBreak == std::string::npos ? std::string::npos : lineBreak - start;
    blocks_.insert(blocks_.begin() + ++block, text.substr(start, length));
  }
  std::string& last = blocks_[static_cast<size_t>(block)];
  const TextPlace after{block, last.size()};
  last += tail;

  // The index: the blocks replaced go, the new ones come in after the first, and every block
  // after the last new one moves by the change in length.
  starts_.Erase(from.block + 1, to.block - from.block);
  int64_t blockStart = StartOf(from.block);
  for (int b = from.block + 1; b <= block; ++b) {
    blockStart += LengthOf(Block(b - 1)) + 1;
    starts_.Insert(b, blockStart);
  }
  starts_.Shift(block, StartOf(block) + LengthOf(last) - oldEnd);
  return after;
}

std::string MemoLines::Extract(TextPlace from, TextPlace to) const {
  if (from.block == to.block) {
    return Block(from.block).substr(from.offset, to.offset - from.offset);
  }
  std::string text = Block(from.block).substr(from.offset);
  for (int block = from.block + 1; block < to.block; ++block) {
    text += '\n';
    text += Block(block);
  }
  text += '\n';
  text.append(Block(to.block), 0, to.offset);
  return text;
}

}  // namespace vcl::internal

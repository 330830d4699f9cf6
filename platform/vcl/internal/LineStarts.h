// Where each block of a text starts, counted from the start of the text: in characters, or in
// lines when the blocks are chunks of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vcl::internal {

// One start per block, in blocks' order. A change of length inside a block moves the starts of
// every later block; the move is kept as a pending step over a run of blocks at the end, applied
// to a block only when a change is made before it, so that a change near the place of the last
// one (typing, or appending at the end) costs the same however many blocks there are, and a
// change elsewhere costs the blocks between the two places.
//
// Starts are counted in 64 bits: a text may hold more characters than an int counts.
class LineStarts {
 public:
  LineStarts() : starts_(1, 0) {}

  int Count() const { return static_cast<int>(starts_.size()); }
  int64_t Start(int block) const {
    const auto index = static_cast<size_t>(block);
    return block < stepFrom_ ? starts_[index] : starts_[index] + step_;
  }
  // The last block whose start is at most offset (block 0 for a negative offset). Costs a few
  // steps when the blocks are of about one length, the log of Count() at most.
  int BlockAt(int64_t offset) const;

  // Puts a block before block at (at == Count() adds one at the end) starting at start.
  void Insert(int at, int64_t start);
  // Removes count blocks from block at on; their starts go with them.
  void Erase(int at, int count);
  // Every block after block moves by delta.
  void Shift(int block, int64_t delta);
  // One block, starting at 0.
  void Reset();

 private:
  // Applies the pending step to the blocks from stepFrom_ up to (not including) block.
  void StepUpTo(int block);

  std::vector<int64_t> starts_;
  // Blocks from stepFrom_ on keep their starts less step_.
  int stepFrom_ = 1;
  int64_t step_ = 0;
};

}  // namespace vcl::internal

#include "LineStarts.h"

#include <algorithm>
#include <climits>

namespace vcl::internal {

int LineStarts::BlockAt(int64_t offset) const {
  const int last = Count() - 1;
  if (offset <= 0 || last == 0) return 0;
  const int64_t lastStart = Start(last);
  if (offset >= lastStart) return last;
  // Lines of a dump are alike, so the block in proportion to the offset is at or near the one
  // sought: a gallop from there brackets it in a few steps, where a search over all the blocks
  // would touch log(Count()) places far apart in memory. Uneven lines cost a few steps more,
  // never more than twice the search's.
  const int guess = static_cast<int>(offset * last / lastStart);
  // Start(low) <= offset < Start(high); high == last + 1 stands for the end.
  int low = guess;
  int high = guess + 1;
  if (Start(guess) <= offset) {
    for (int step = 1; high <= last && Start(high) <= offset; step *= 2) {
      low = high;
      high = std::min(last + 1, high + step);
    }
  } else {
    high = guess;
    low = guess - 1;
    for (int step = 1; Start(low) > offset; step *= 2) {
      high = low;
      low = std::max(0, low - step);
    }
  }
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    if (Start(middle) <= offset) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

void LineStarts::StepUpTo(int block) {
  if (step_ == 0) {
    stepFrom_ = block;
    return;
  }
  if (block > stepFrom_) {
    // The blocks between the step and block take it for good.
    for (int i = stepFrom_; i < block; ++i) {
      starts_[static_cast<size_t>(i)] = starts_[static_cast<size_t>(i)] + step_;
    }
  } else {
    // The blocks between block and the step give it back, so that the step starts at block.
    for (int i = block; i < stepFrom_; ++i) {
      starts_[static_cast<size_t>(i)] = starts_[static_cast<size_t>(i)] - step_;
    }
  }
  stepFrom_ = block;
}

void LineStarts::Insert(int at, int64_t start) {
  const auto position = starts_.begin() + at;
  if (at < stepFrom_) {
    starts_.insert(position, start);
    ++stepFrom_;
  } else {
    starts_.insert(position, start - step_);
  }
}

void LineStarts::Erase(int at, int count) {
  if (count <= 0) return;
  starts_.erase(starts_.begin() + at, starts_.begin() + at + count);
  if (at < stepFrom_) stepFrom_ = std::max(at, stepFrom_ - count);
}

void LineStarts::Shift(int block, int64_t delta) {
  if (delta == 0 || block + 1 >= Count()) return;
  StepUpTo(block + 1);
  step_ += delta;
}

void LineStarts::Reset() {
  starts_.assign(1, 0);
  starts_.shrink_to_fit();
  stepFrom_ = 1;
  step_ = 0;
}

}  // namespace vcl::internal

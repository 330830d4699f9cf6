#include "LineStarts.h"

#include <algorithm>
#include <climits>

namespace vcl::internal {

int LineStarts::Held(int64_t start) { return static_cast<int>(std::min<int64_t>(start, INT_MAX)); }

int LineStarts::BlockAt(int64_t offset) const {
  // The starts rise block by block, so a binary search over Start finds it in log(Count()) steps.
  int low = 0;
  int high = Count() - 1;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (Start(middle) <= offset) {
      low = middle;
    } else {
      high = middle - 1;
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
      starts_[static_cast<size_t>(i)] = Held(starts_[static_cast<size_t>(i)] + step_);
    }
  } else {
    // The blocks between block and the step give it back, so that the step starts at block.
    for (int i = block; i < stepFrom_; ++i) {
      starts_[static_cast<size_t>(i)] = Held(starts_[static_cast<size_t>(i)] - step_);
    }
  }
  stepFrom_ = block;
}

void LineStarts::Insert(int at, int64_t start) {
  const auto position = starts_.begin() + at;
  if (at < stepFrom_) {
    starts_.insert(position, Held(start));
    ++stepFrom_;
  } else {
    starts_.insert(position, Held(start - step_));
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

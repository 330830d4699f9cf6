// The data view's model on Linux: its index of line starts, counted in characters, against the
// starts counted afresh from the blocks after every change.
#include "internal/MemoLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "internal/ByteText.h"
#include "internal/LineStarts.h"
#include "internal/Peer.h"

namespace {

using vcl::internal::LineStarts;
using vcl::internal::MemoLines;
using vcl::internal::TextPlace;
using vcl::internal::Utf16Length;

// The starts as a walk over every block finds them.
std::vector<int> WalkedStarts(const MemoLines& lines) {
  std::vector<int> starts;
  int start = 0;
  for (int block = 0; block < lines.BlockCount(); ++block) {
    starts.push_back(start);
    start += static_cast<int>(Utf16Length(lines.Block(block))) + 1;
  }
  return starts;
}

void ExpectIndexMatches(const MemoLines& lines, const std::string& after) {
  const std::vector<int> walked = WalkedStarts(lines);
  for (int block = 0; block < lines.BlockCount(); ++block) {
    ASSERT_EQ(lines.StartOf(block), walked[static_cast<size_t>(block)])
        << "block " << block << " after " << after;
    ASSERT_EQ(lines.BlockAt(walked[static_cast<size_t>(block)]), block) << after;
    if (block > 0) {
      ASSERT_EQ(lines.BlockAt(walked[static_cast<size_t>(block)] - 1), block - 1) << after;
    }
  }
  const int count =
      walked.back() + static_cast<int>(Utf16Length(lines.Block(lines.BlockCount() - 1)));
  ASSERT_EQ(lines.CharacterCount(), count) << after;
  ASSERT_EQ(lines.BlockAt(count + 5), lines.BlockCount() - 1) << after;
  ASSERT_EQ(lines.BlockAt(-1), 0) << after;
}

TEST(Utf16LengthTest, CountsAsTheViewHoldsTheText) {
  struct Case {
    std::string bytes;
    size_t units;
  };
  const Case cases[] = {
      {"", 0},
      {"01020304   05", 13},
      {"\xC3\xA9", 1},          // é: one unit
      {"\xE2\x82\xAC", 1},      // €: one unit
      {"\xF0\x9F\x98\x80", 2},  // an emoji: a surrogate pair
      {"\xFF\xFE", 2},          // bytes outside UTF-8: one unit each
      {"\xE2\x82", 2},          // a sequence cut short: one unit a byte
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16Length(c.bytes), c.units) << c.bytes;
}

// Random bytes, with valid sequences of every length among them: the passage through QString
// gives every byte back, in as many units as Utf16Length counts.
TEST(Utf16LengthTest, IsTheLengthOfTheTextAsQtHoldsItAndTheBytesComeBack) {
  std::mt19937 random(7);
  const std::string pieces[] = {"a",    "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                "\xFF", "\xC3",     "\xED\xA0\x80", "\x7F"};
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    for (int i = static_cast<int>(random() % 12); i > 0; --i) {
      bytes += random() % 3 == 0 ? std::string(1, static_cast<char>(random()))
                                 : pieces[random() % std::size(pieces)];
    }
    const QString text = vcl::internal::ToQ(bytes);
    EXPECT_EQ(static_cast<size_t>(text.size()), Utf16Length(bytes));
    EXPECT_EQ(vcl::internal::FromQ(text), bytes);
  }
}

TEST(LineStartsTest, AnInsertionMovesOnlyTheLaterBlocksWhereverTheStepStands) {
  LineStarts starts;
  for (int block = 1; block < 10; ++block) starts.Insert(block, block * 10);
  starts.Shift(6, 3);   // blocks 7.. move by 3 (a pending step)
  starts.Shift(2, -1);  // blocks 3.. move by -1: the step moves back over 3..6
  starts.Shift(8, 5);   // and forward again over 3..8
  const int expected[] = {0, 10, 20, 29, 39, 49, 59, 72, 82, 97};
  for (int block = 0; block < 10; ++block) EXPECT_EQ(starts.Start(block), expected[block]);
  starts.Insert(4, 35);
  starts.Erase(1, 2);
  const int after[] = {0, 29, 35, 39, 49, 59, 72, 82, 97};
  ASSERT_EQ(starts.Count(), 9);
  for (int block = 0; block < 9; ++block) EXPECT_EQ(starts.Start(block), after[block]);
}

// Blocks of very uneven lengths, where the block in proportion to an offset is far from the one
// that holds it: each offset still finds its block.
TEST(LineStartsTest, FindsTheBlockOfEveryOffsetWhenLengthsAreUneven) {
  const std::vector<int> starts = {0, 1, 2, 100000, 100001, 100003, 100010, 100011, 250000};
  LineStarts index;
  for (size_t block = 1; block < starts.size(); ++block) {
    index.Insert(static_cast<int>(block), starts[block]);
  }
  for (size_t block = 0; block < starts.size(); ++block) {
    EXPECT_EQ(index.BlockAt(starts[block]), static_cast<int>(block));
    if (block + 1 < starts.size()) {
      EXPECT_EQ(index.BlockAt(starts[block + 1] - 1), static_cast<int>(block));
      EXPECT_EQ(index.BlockAt((starts[block] + starts[block + 1]) / 2), static_cast<int>(block));
    }
  }
}

// Appends, edits at random places (line breaks and non-ASCII text among them), and a new text:
// after each, the index equals the walked starts.
TEST(MemoLinesIndexTest, FollowsEveryChange) {
  std::mt19937 random(17);
  const std::string pieces[] = {"",     "x",         "ab\ncd", "\n", "\xC3\xA9\xF0\x9F\x98\x80",
                                "\n\n", "0102   03", "\xFF"};
  MemoLines lines;
  ExpectIndexMatches(lines, "nothing");
  for (int step = 0; step < 600; ++step) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto placeIn = [&](int block) {
      return TextPlace{block,
                       static_cast<size_t>(pick(static_cast<int>(lines.Block(block).size()) + 1))};
    };
    const std::string& piece = pieces[pick(8)];
    std::string what;
    switch (pick(5)) {
      case 0:
      case 1:
        lines.AddLine(piece);
        what = "AddLine";
        break;
      case 2:
      case 3: {
        const int first = pick(lines.BlockCount());
        const int last = std::min(lines.BlockCount() - 1, first + pick(3));
        TextPlace from = placeIn(first);
        TextPlace to = placeIn(last);
        if (first == last && to.offset < from.offset) std::swap(from, to);
        lines.Replace(from, to, piece);
        what = "Replace in blocks " + std::to_string(first) + ".." + std::to_string(last);
        break;
      }
      default:
        if (pick(20) == 0) {
          lines.SetText("one\ntwo\n" + piece);
          what = "SetText";
        } else {
          lines.AddLine(piece + piece);
          what = "AddLine";
        }
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectIndexMatches(lines, what + " at step " + std::to_string(step)));
  }
}

}  // namespace

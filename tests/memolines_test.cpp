// The data view's model, with no backend: its lines kept compactly and given back exactly, every
// kind of line and every edit against a plain string, and its index of line starts, counted in
// characters, against the starts counted afresh from the blocks after every change; and the
// characters above the basic plane that it counts for offsets in code points.
#include "internal/MemoLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "HexDump.h"
#include "internal/ByteText.h"
#include "internal/LineStarts.h"
#include "internal/LineStore.h"
#include "internal/MemoEditor.h"
#include "support/MemoFakes.h"

namespace {

using vcl::internal::BytePlace;
using vcl::internal::LineStarts;
using vcl::internal::LineStore;
using vcl::internal::MemoEditor;
using vcl::internal::MemoLines;
using vcl::internal::ToUtf16;
using vcl::internal::Utf16Length;
using vcl::internal::ViewPlace;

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

// The surrogate pairs of a block's units, counted afresh.
int PairsIn(const std::string& block) {
  const std::u16string units = ToUtf16(block);
  int pairs = 0;
  for (size_t i = 0; i + 1 < units.size(); ++i) {
    if (units[i] >= 0xD800 && units[i] <= 0xDBFF && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      ++pairs;
      ++i;
    }
  }
  return pairs;
}

void ExpectCodePointIndexMatches(const MemoLines& lines, const std::vector<int>& walked,
                                 const std::string& after) {
  int pairs = 0;
  for (int block = 0; block < lines.BlockCount(); ++block) {
    ASSERT_EQ(lines.PairsBefore(block), pairs) << "block " << block << " after " << after;
    const int start = walked[static_cast<size_t>(block)] - pairs;
    ASSERT_EQ(lines.BlockAtCodePoint(start), block) << after;
    if (block > 0) {
      ASSERT_EQ(lines.BlockAtCodePoint(start - 1), block - 1) << after;
    }
    pairs += PairsIn(lines.Block(block));
  }
  ASSERT_EQ(lines.PairCount(), pairs) << after;
  ASSERT_EQ(lines.BlockAtCodePoint(lines.CharacterCount() - pairs + 5), lines.BlockCount() - 1)
      << after;
  ASSERT_EQ(lines.BlockAtCodePoint(-1), 0) << after;
}

void ExpectIndexMatches(const MemoLines& lines, const std::string& after) {
  const std::vector<int> walked = WalkedStarts(lines);
  ASSERT_NO_FATAL_FAILURE(ExpectCodePointIndexMatches(lines, walked, after));
  for (int block = 0; block < lines.BlockCount(); ++block) {
    ASSERT_EQ(lines.StartOf(block), walked[static_cast<size_t>(block)])
        << "block " << block << " after " << after;
    ASSERT_EQ(lines.BlockAt(walked[static_cast<size_t>(block)]), block) << after;
    // With each line break counted twice the block starts block units later, and its "\n"
    // (one before that start) still belongs to the block before.
    ASSERT_EQ(lines.BlockAtCrLf(walked[static_cast<size_t>(block)] + block), block) << after;
    if (block > 0) {
      ASSERT_EQ(lines.BlockAt(walked[static_cast<size_t>(block)] - 1), block - 1) << after;
      ASSERT_EQ(lines.BlockAtCrLf(walked[static_cast<size_t>(block)] + block - 1), block - 1)
          << after;
    }
  }
  const int count =
      walked.back() + static_cast<int>(Utf16Length(lines.Block(lines.BlockCount() - 1)));
  ASSERT_EQ(lines.CharacterCount(), count) << after;
  ASSERT_EQ(lines.BlockAt(count + 5), lines.BlockCount() - 1) << after;
  ASSERT_EQ(lines.BlockAt(-1), 0) << after;
  ASSERT_EQ(lines.BlockAtCrLf(count + lines.BlockCount() + 5), lines.BlockCount() - 1) << after;
  ASSERT_EQ(lines.BlockAtCrLf(-1), 0) << after;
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

// Code points as AT-SPI counts characters: a character above the basic plane is one, and a
// column inside its pair counts it whole.
TEST(CodePointTest, CountsACharacterAboveTheBasicPlaneOnce) {
  struct Case {
    std::string bytes;
    size_t pairs;
    std::vector<int> codePointsBefore;  // for each column 0 .. units
    std::vector<int> columns;           // where each code point starts
  };
  const Case cases[] = {
      {"", 0, {0}, {}},
      {"ab", 0, {0, 1, 2}, {0, 1}},
      {"\xC3\xA9\xE2\x82\xAC", 0, {0, 1, 2}, {0, 1}},  // é€
      {"\xF0\x9F\x98\x80", 1, {0, 1, 1}, {0}},         // an emoji: a pair
      {"a\xF0\x9F\x98\x80"
       "b\xF0\x9F\x99\x82",
       2,
       {0, 1, 2, 2, 3, 4, 4},
       {0, 1, 3, 4}},
      {"\xF0\x9F\x98", 0, {0, 1, 2, 3}, {0, 1, 2}},  // cut short: a unit a byte
      // Encoded surrogates are bytes outside UTF-8: a unit each.
      {"\xED\xA0\x80\xED\xB0\x80", 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(vcl::internal::PairCount(c.bytes), c.pairs);
    const std::u16string units = ToUtf16(c.bytes);
    ASSERT_EQ(units.size() + 1, c.codePointsBefore.size());
    for (size_t column = 0; column <= units.size(); ++column) {
      EXPECT_EQ(vcl::internal::CodePointsBefore(units, static_cast<int>(column)),
                c.codePointsBefore[column])
          << "column " << column;
    }
    for (size_t index = 0; index < c.columns.size(); ++index) {
      EXPECT_EQ(vcl::internal::ColumnOfCodePoint(units, static_cast<int64_t>(index)),
                c.columns[index])
          << "code point " << index;
    }
    // Past the last code point: the end.
    EXPECT_EQ(vcl::internal::ColumnOfCodePoint(units, static_cast<int64_t>(c.columns.size()) + 3),
              static_cast<int>(units.size()));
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
      return BytePlace{block,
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
        BytePlace from = placeIn(first);
        BytePlace to = placeIn(last);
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

// ---- lines kept compactly ----

// The lines of a dump of count random bytes, as Receive appends them.
std::vector<std::string> DumpOf(std::mt19937& random, int count) {
  std::vector<BYTE> bytes(static_cast<size_t>(count));
  for (BYTE& byte : bytes) byte = static_cast<BYTE>(random());
  return quillon::RenderHexDump(bytes.data(), count);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n") + lines[i];
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Every block, its size, its length in units and its view, and the whole text, as a plain model
// of the text holds them.
void ExpectTextIs(const MemoLines& lines, const std::string& text, const std::string& after) {
  ASSERT_EQ(lines.Text(), text) << after;
  const std::vector<std::string> expected = SplitLines(text);
  ASSERT_EQ(lines.BlockCount(), static_cast<int>(expected.size())) << after;
  std::string scratch;
  for (int block = 0; block < lines.BlockCount(); ++block) {
    const std::string& line = expected[static_cast<size_t>(block)];
    ASSERT_EQ(lines.Block(block), line) << "block " << block << " after " << after;
    ASSERT_EQ(lines.BlockView(block, scratch), line) << "block " << block << " after " << after;
    ASSERT_EQ(lines.BlockSize(block), line.size()) << "block " << block << " after " << after;
    ASSERT_EQ(lines.BlockLength(block), static_cast<int>(Utf16Length(line))) << after;
  }
}

// Each kind of line appended, alone and among the others: what comes back is what went in, and
// a dump's lines (full, short, and the empty one after a full read) are kept as their bytes.
TEST(MemoLinesPackingTest, EveryKindOfLineComesBackExactly) {
  std::mt19937 random(5);
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    bool packed;  // kept as one byte per pair of digits
  };
  std::vector<Case> cases = {
      {"full and short dump lines", {}, true},
      {"odd digits", {"0102030", "0102030   04", "A", "ABC DEF0"}, false},
      {"lower case", {"0a0b0c0d", "ab", "0A0b"}, false},
      {"other spacing", {"0102  0304", " 0102", "0102 ", "01    02   03 04"}, true},
      {"tabs", {"0102\t0304", "\t0A", "0A\t"}, false},
      {"other characters", {"0x0A", "0A-0B", "01:02", "GG", "0A\r", "\xC3\xA9 0A"}, false},
      {"typed text and empty lines", {"", "hello, board", "", "  ", "Send binary", ""}, false},
      {"long runs of spaces",
       {"0A" + std::string(255, ' ') + "0B", "0A" + std::string(256, ' ')},
       false},
  };
  for (int count : {1, 2, 3, 4, 5, 31, 32, 33, 63, 64, 100, 4096}) {
    for (const std::string& line : DumpOf(random, count)) cases[0].lines.push_back(line);
  }
  std::vector<std::string> all;
  for (const Case& c : cases) {
    MemoLines lines;
    for (const std::string& line : c.lines) lines.AddLine(line);
    ExpectTextIs(lines, Joined(c.lines) + "\n", c.name);
    all.insert(all.end(), c.lines.begin(), c.lines.end());

    LineStore store;
    size_t pairs = 0;
    size_t bytes = 0;
    for (const std::string& line : c.lines) {
      store.Replace(store.Count(), 0, {line});
      pairs += static_cast<size_t>(
                   std::count_if(line.begin(), line.end(), [](char x) { return x != ' '; })) /
               2;
      bytes += line.size();
    }
    if (c.name == "long runs of spaces") {
      // The first is packed (255 spaces in a row at most), the second not.
      EXPECT_EQ(store.KeptBytes(), 2 + c.lines[1].size());
    } else {
      EXPECT_EQ(store.KeptBytes(), c.packed ? pairs : bytes) << c.name;
    }
  }
  // All of them mixed, in random order, appended and set afresh as one text.
  std::shuffle(all.begin(), all.end(), random);
  MemoLines lines;
  for (const std::string& line : all) lines.AddLine(line);
  ExpectTextIs(lines, Joined(all) + "\n", "mixed");
  lines.SetText(Joined(all));
  ExpectTextIs(lines, Joined(all), "SetText");
}

// Random edits of a text of dump lines and others, among them long runs of lines over several
// chunks and pieces that make a packed line a typed one or the reverse: after each, the text and
// every block are those of a plain string edited alike, and the index matches.
TEST(MemoLinesPackingTest, EditsGiveTheTextOfAPlainString) {
  std::mt19937 random(23);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> start;
  for (int read = 0; read < 12; ++read) {
    for (const std::string& line : DumpOf(random, 1 + pick(4096))) start.push_back(line);
    start.push_back("typed " + std::to_string(read));
  }
  std::string bigPiece;
  for (const std::string& line : DumpOf(random, 4096 * 5)) bigPiece += line + "\n";
  // Lines longer than a chunk holds, kept as bytes and packed.
  std::string longPairs;
  for (int i = 0; i < 40'000; ++i) longPairs += "0A";
  const std::string pieces[] = {"",
                                "0",
                                "A",
                                "0A",
                                "  ",
                                "\n",
                                "a",
                                "\t",
                                "\xC3\xA9",
                                "\xF0\x9F\x99\x82",
                                "a\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80 0A",
                                "\xF0\x9F",
                                "0A\n0B ",
                                "\n\n",
                                bigPiece,
                                std::string(70'000, 'x') + "\n" + longPairs};

  MemoLines lines;
  for (const std::string& line : start) lines.AddLine(line);
  std::string text = Joined(start) + "\n";
  ASSERT_NO_FATAL_FAILURE(ExpectTextIs(lines, text, "start"));
  for (int step = 0; step < 300; ++step) {
    const auto offsetOf = [&](BytePlace place) {
      size_t offset = 0;
      for (int block = 0; block < place.block; ++block) offset += lines.BlockSize(block) + 1;
      return offset + place.offset;
    };
    const auto placeIn = [&](int block) {
      return BytePlace{block,
                       static_cast<size_t>(pick(static_cast<int>(lines.BlockSize(block)) + 1))};
    };
    const int first = pick(lines.BlockCount());
    const int span = pick(4) == 0 ? pick(1200) : pick(3);
    const int last = std::min(lines.BlockCount() - 1, first + span);
    BytePlace from = placeIn(first);
    BytePlace to = placeIn(last);
    if (first == last && to.offset < from.offset) std::swap(from, to);
    const std::string& piece = pieces[pick(static_cast<int>(std::size(pieces)))];
    const size_t begin = offsetOf(from);
    text.replace(begin, offsetOf(to) - begin, piece);
    const BytePlace after = lines.Replace(from, to, piece);
    const std::string what = "step " + std::to_string(step) + ": blocks " + std::to_string(first) +
                             ".." + std::to_string(last);
    ASSERT_EQ(offsetOf(after), begin + piece.size()) << what;
    ASSERT_NO_FATAL_FAILURE(ExpectTextIs(lines, text, what));
    ASSERT_NO_FATAL_FAILURE(ExpectIndexMatches(lines, what));
  }
}

// The user's edits in and at the edges of dump lines, each checked against the text a plain
// string gets from the same edit, and Undo back to the text before.
TEST(MemoLinesPackingTest, TheUsersEditsInDumpLinesGiveTheTextOfAPlainString) {
  std::mt19937 random(3);
  quillon::test::FixedAdvances measurer(1);
  quillon::test::StringClipboard clipboard;
  quillon::test::SilentObserver observer;
  MemoEditor editor(measurer, clipboard, observer);
  measurer.editor = &editor;
  editor.Layout().SetPage(1000, 20);
  std::vector<std::string> dump = DumpOf(random, 100);  // 3 full lines, a short one
  editor.AddLine("");                                   // as the data view starts
  for (const std::string& line : dump) editor.AddLine(line);
  std::string text = "\n" + Joined(dump) + "\n";
  ASSERT_NO_FATAL_FAILURE(ExpectTextIs(editor.Lines(), text, "appended"));

  // The offset in text of a place; the text is ASCII, so a column is a byte.
  const auto at = [&](ViewPlace place) {
    size_t offset = 0;
    for (int block = 0; block < place.block; ++block) offset = text.find('\n', offset) + 1;
    return offset + static_cast<size_t>(place.column);
  };
  const int fullLength = static_cast<int>(dump[0].size());
  struct Step {
    std::string name;
    ViewPlace anchor;
    ViewPlace caret;
    enum { Type, Backspace, Delete } action;
    std::string typed;
  };
  const Step steps[] = {
      {"type a digit into a pair", {1, 5}, {1, 5}, Step::Type, "7"},
      {"type a pair over a pair", {2, 0}, {2, 2}, Step::Type, "FF"},
      {"type a space between pairs", {2, 4}, {2, 4}, Step::Type, " "},
      {"type lower case", {3, 11}, {3, 11}, Step::Type, "ab"},
      {"join with Backspace at a line's start", {3, 0}, {3, 0}, Step::Backspace, ""},
      {"join with Delete at a line's end",
       {1, fullLength + 1},
       {1, fullLength + 1},
       Step::Delete,
       ""},
      {"split with Enter", {1, 20}, {1, 20}, Step::Type, "\n"},
      {"split between two pairs", {2, 2}, {2, 2}, Step::Type, "\r\n"},
      {"take a digit with Backspace", {2, 1}, {2, 1}, Step::Backspace, ""},
      {"replace across lines", {1, 3}, {4, 7}, Step::Type, "0102\n03"},
      {"type into what was the short line", {2, 2}, {2, 2}, Step::Type, "0A0B"},
      {"type into the empty last line", {3, 0}, {3, 0}, Step::Type, "typed"},
  };
  for (const Step& step : steps) {
    const std::string before = text;
    editor.Select(step.anchor, step.caret);
    const size_t from = at(std::min(step.anchor, step.caret));
    const size_t to = at(std::max(step.anchor, step.caret));
    switch (step.action) {
      case Step::Type: {
        editor.Type(step.typed);
        const std::string typed = step.typed == "\r\n" ? "\n" : step.typed;
        text.replace(from, to - from, typed);
        break;
      }
      case Step::Backspace:
        editor.Backspace();
        text.erase(from - 1, 1);
        break;
      case Step::Delete:
        editor.Delete();
        text.erase(from, 1);
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTextIs(editor.Lines(), text, step.name));
    ASSERT_NO_FATAL_FAILURE(ExpectIndexMatches(editor.Lines(), step.name));
    editor.Undo();
    ASSERT_NO_FATAL_FAILURE(ExpectTextIs(editor.Lines(), before, "Undo of " + step.name));
    editor.Undo();
    ASSERT_NO_FATAL_FAILURE(ExpectTextIs(editor.Lines(), text, "Undo of Undo of " + step.name));
  }
}

// What a save reads: the blocks in UTF-8 as a reader gets their characters, each with the
// line break asked for; a dump line kept as its bytes comes back as its text.
TEST(MemoLinesUtf8Test, BlocksComeAsAReaderGetsThem) {
  MemoLines lines;
  lines.SetText("");
  lines.AddLine("0A0B0C0D   0E");
  lines.AddLine("caf\xC3\xA9 \xF0\x9F\x98\x80");
  lines.AddLine(
      "A\xFF"
      "B");  // a byte outside UTF-8: a lone surrogate to a reader
  lines.AddLine("");
  std::string out = "kept:";
  lines.AppendUtf8(0, 4, "\r\n", out);
  EXPECT_EQ(out,
            "kept:0A0B0C0D   0E\r\ncaf\xC3\xA9 \xF0\x9F\x98\x80\r\nA\xEF\xBF\xBD"
            "B\r\n\r\n");
  std::string middle;
  lines.AppendUtf8(1, 1, "", middle);
  EXPECT_EQ(middle, "caf\xC3\xA9 \xF0\x9F\x98\x80");
}

}  // namespace

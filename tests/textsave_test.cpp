// Saving a text to a file (link/TextSave): what the file holds, that an old file of the name is
// only ever replaced whole, and how failures, cancels and texts that change meanwhile end.
#include "TextSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Channels.h"
#include "support/ErrorText.h"
#include "support/TempDir.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;
using test::ReadWholeFile;
using test::TempDir;

// The line break a saved text has on this platform, written here as the build names it.
constexpr std::string_view kBreak = QUILLON_TEST_WINDOWS ? "\r\n" : "\n";
// A name in a folder that is not there: Windows says the path is not found; the layer over
// POSIX, from ENOENT, that the file is not (as for Convert to bin's bin file).
constexpr DWORD kFolderMissing = QUILLON_TEST_WINDOWS ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;

// A text held as lines; lines can be added and the text cleared between two steps.
class Lines : public ISaveSource {
 public:
  // lastEnded is kept apart from the lines: {"a", "note"} with false stands for a text whose final
  // line has no break after it.
  Lines(std::vector<std::string> lines, bool lastEnded)
      : lines_(std::move(lines)), lastEnded_(lastEnded) {}
  // Counts the lines held at this moment, so Add and Clear change the answer in the middle of a
  // save. A save that must ignore added lines has to keep the count it began with.
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  bool LastLineEnded() const override { return lastEnded_; }
  // Puts a break after the last line too, whatever LastLineEnded says. For {"a", "note"} with
  // false the file must still end in "note", so dropping that final break is left to the save.
  void AppendLines(int first, int count, std::string_view lineBreak,
                   std::string& out) const override {
    for (int i = first; i < first + count; ++i) {
      // at() throws when the range reaches past the end, so a save that asks for lines gone since
      // Clear fails the test instead of reading outside the vector.
      out += lines_.at(static_cast<size_t>(i));
      out += lineBreak;
    }
  }
  void Add(const std::string& line) { lines_.push_back(line); }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  bool lastEnded_;
};

// Many numbered lines: a save of them takes several steps with a budget of nothing.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

std::string NumberedText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + std::string(kBreak);
  return text;
}

// The names in the folder, so that a new file left beside the old one shows.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no set order; sorting lets two listings be compared as
  // vectors.
  std::sort(names.begin(), names.end());
  return names;
}

// Steps until the save leaves Writing, then returns how it ended. The budget of a second keeps the
// number of calls small; tests that need to act in the middle of a save call Step(0s) themselves
// first.
SaveState SaveAll(TextFileSave& save) {
  while (save.Step(1s) == SaveState::Writing) {
  }
  return save.State();
}

// ---- what the file holds ----

struct TextCase {
  const char* name;
  std::vector<std::string> lines;
  bool lastEnded;
  std::string expected;  // with "\n" for each line break of the platform
};

class SavedTextTest : public ::testing::TestWithParam<TextCase> {};

// Turns the "\n" of the expected texts into the platform's break. With "\r\n", the 6 bytes of
// "a\nnote" become 7; with "\n" the text comes back unchanged.
std::string WithBreaks(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += kBreak;
    } else {
      out += c;
    }
  }
  return out;
}

TEST_P(SavedTextTest, HoldsTheLinesWithThePlatformsBreaks) {
  const TextCase& c = GetParam();
  TempDir dir;
  Lines source(c.lines, c.lastEnded);
  TextFileSave save(source, dir.File("out.txt"));
  ASSERT_EQ(SaveAll(save), SaveState::Saved) << save.FailedStep() << ": " << save.Reason();
  EXPECT_EQ(ReadWholeFile(dir.File("out.txt")), WithBreaks(c.expected));
  // Any working file the save used must be gone once it has succeeded.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

// Empty and OneEmptyLine keep no lines apart from one line without characters: the first gives a
// file of no bytes, which must still exist, the second a file holding just a break. Utf8 has
// sequences of two, three and four bytes, which must come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, SavedTextTest,
    ::testing::Values(TextCase{"Empty", {}, false, ""}, TextCase{"OneEmptyLine", {""}, true, "\n"},
                      TextCase{"DumpLines",
                               {"", "00010203 04050607 08090A0B 0C0D0E0F", "10111213   14"},
                               true,
                               "\n00010203 04050607 08090A0B 0C0D0E0F\n10111213   14\n"},
                      TextCase{"LastLineWithoutBreak", {"a", "note"}, false, "a\nnote"},
                      TextCase{"Utf8",
                               {"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
                               true,
                               "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TextSaveTest, ALargeTextIsWrittenInSeveralStepsAndWhole) {
  TempDir dir;
  Lines source(Numbered(20000), true);
  TextFileSave save(source, dir.File("big.txt"));
  int steps = 0;
  // Even a budget of zero must make progress, or this loop would not end. Only calls that return
  // Writing are counted, so more than one step means at least three calls, the last of which
  // finishes the save.
  while (save.Step(0s) == SaveState::Writing) {
    ++steps;
    EXPECT_LT(save.LinesWritten(), save.Lines());
    EXPECT_EQ(ReadWholeFile(dir.File("big.txt")), std::nullopt) << "no file of the name yet";
  }
  EXPECT_GT(steps, 1) << "a step with no time left writes one slice";
  ASSERT_EQ(save.State(), SaveState::Saved) << save.Reason();
  EXPECT_EQ(ReadWholeFile(dir.File("big.txt")), NumberedText(20000));
}

TEST(TextSaveTest, LinesAddedDuringTheSaveAreNotSaved) {
  TempDir dir;
  Lines source(Numbered(10000), true);
  TextFileSave save(source, dir.File("out.txt"));
  // The save must still be unfinished here; if one slice held all 10000 lines, the lines added
  // next would come too late to test anything.
  ASSERT_EQ(save.Step(0s), SaveState::Writing);
  for (int i = 0; i < 100; ++i) source.Add("added");
  ASSERT_EQ(SaveAll(save), SaveState::Saved) << save.Reason();
  EXPECT_EQ(ReadWholeFile(dir.File("out.txt")), NumberedText(10000));
}

TEST(TextSaveTest, ReplacesAnExistingFileWhole) {
  TempDir dir;
  // The old content is far longer than the new line, so writing over it in place without cutting
  // it off would leave x's at the end.
  dir.Write("out.txt", std::string(100000, 'x'));
  Lines source({"new"}, true);
  TextFileSave save(source, dir.File("out.txt"));
  ASSERT_EQ(SaveAll(save), SaveState::Saved) << save.Reason();
  EXPECT_EQ(ReadWholeFile(dir.File("out.txt")), "new" + std::string(kBreak));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

// ---- an old file stays as it was ----

TEST(TextSaveTest, ACancelLeavesTheOldFileAndNothingBeside) {
  TempDir dir;
  dir.Write("out.txt", "old");
  Lines source(Numbered(20000), true);
  TextFileSave save(source, dir.File("out.txt"));
  ASSERT_EQ(save.Step(0s), SaveState::Writing);
  save.Cancel();
  EXPECT_EQ(save.State(), SaveState::Cancelled);
  // Cancelled is final: a later Step returns it again and does not resume, even with time to
  // spare.
  EXPECT_EQ(save.Step(1s), SaveState::Cancelled) << "a cancelled save writes no more";
  EXPECT_EQ(ReadWholeFile(dir.File("out.txt")), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

TEST(TextSaveTest, ASaveDroppedUnfinishedLeavesTheOldFile) {
  TempDir dir;
  dir.Write("out.txt", "old");
  Lines source(Numbered(20000), true);
  {
    // The inner block destroys the save while it is still Writing, with no call to Cancel. The
    // destructor has to clean up before the folder is checked below.
    TextFileSave save(source, dir.File("out.txt"));
    ASSERT_EQ(save.Step(0s), SaveState::Writing);
  }
  EXPECT_EQ(ReadWholeFile(dir.File("out.txt")), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

TEST(TextSaveTest, ATextClearedDuringTheSaveFailsAndLeavesTheOldFile) {
  TempDir dir;
  dir.Write("out.txt", "old");
  Lines source(Numbered(20000), true);
  TextFileSave save(source, dir.File("out.txt"));
  ASSERT_EQ(save.Step(0s), SaveState::Writing);
  source.Clear();
  // The source now has one line where the save counted on 20000. Adding a line after the clear
  // makes sure that the save notices a text that has shrunk, not just one that is empty.
  source.Add("after the clear");
  EXPECT_EQ(SaveAll(save), SaveState::Failed);
  EXPECT_EQ(save.Reason(), "the data view was cleared while it was being saved");
  EXPECT_EQ(ReadWholeFile(dir.File("out.txt")), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

// Names that cannot be saved to: each fails at the named step, before a byte is written, and
// whatever the folder held stays.
struct FailureCase {
  const char* name;
  // A plain function pointer, which the lambdas below convert to because they capture nothing. It
  // is called once old.txt exists, so a case may build on that file or change it.
  std::string (*target)(const TempDir& dir);  // prepares the folder, returns the name to save
  const char* step;
  DWORD error;
};

class SaveFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SaveFailureTest, SaysWhyAndLeavesTheFolderAsItWas) {
  const FailureCase& c = GetParam();
  TempDir dir;
  dir.Write("old.txt", "old");
  const std::string target = c.target(dir);
  // Listed after the case has prepared the folder, so that a directory it made counts as already
  // there and only what the save leaves behind makes a difference.
  const std::vector<std::string> before = Names(dir);
  Lines source({"a", "b"}, true);
  TextFileSave save(source, target);
  EXPECT_EQ(SaveAll(save), SaveState::Failed);
  EXPECT_EQ(save.FailedStep(), c.step);
  EXPECT_EQ(save.Reason(), LastErrorText(c.error));
  EXPECT_EQ(Names(dir), before);
  EXPECT_EQ(ReadWholeFile(dir.File("old.txt")), "old");
}

// FolderGone is the one case whose error differs by platform. NameUnderAFile uses a regular file
// as a folder, which gives ERROR_PATH_NOT_FOUND on both.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveFailureTest,
    ::testing::Values(
        FailureCase{"FolderGone", [](const TempDir& dir) { return dir.File("gone") + "/out.txt"; },
                    "CreateFile failed", kFolderMissing},
        FailureCase{"NameUnderAFile",
                    [](const TempDir& dir) { return dir.File("old.txt") + "/out.txt"; },
                    "CreateFile failed", ERROR_PATH_NOT_FOUND},
        FailureCase{"AFolderOfTheName",
                    [](const TempDir& dir) {
                      std::filesystem::create_directory(dir.File("folder"));
                      return dir.File("folder");
                    },
                    "CreateFile failed", ERROR_ACCESS_DENIED},
        FailureCase{"AReadOnlyFile",
                    [](const TempDir& dir) {
                      // Takes away write permission for owner, group and others. On POSIX,
                      // renaming a new file over this one depends on the folder's permissions, so
                      // the refusal must come from the old file itself.
                      std::filesystem::permissions(dir.File("old.txt"),
                                                   std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
                      return dir.File("old.txt");
                    },
                    "CreateFile failed", ERROR_ACCESS_DENIED}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- what the user is told ----

class Recorded : public IReportChannels {
 public:
  // Messages are appended, not overwritten, so a report made twice or sent to both channels shows
  // up in the comparisons.
  void SetStatusLine(const std::string& text) override { status.push_back(text); }
  void ShowErrorBox(const std::string& message) override { boxes.push_back(message); }
  void ClearDataView() override {}
  void AppendDataLine(const std::string&) override {}
  std::vector<std::string> status;
  std::vector<std::string> boxes;
};

// A finished or cancelled save is reported in the status line alone, a failed one in an error box
// alone. Each block has its own Recorded, so no message carries over to the next outcome.
TEST(TextSaveReportTest, SavedCancelledAndFailedEachSaySo) {
  TempDir dir;
  Lines source({"a", "b", "c"}, true);
  {
    Recorded channels;
    TextFileSave save(source, dir.File("out.txt"));
    SaveAll(save);
    ReportSave(save, channels);
    EXPECT_EQ(channels.status, std::vector<std::string>{"3 lines saved to " + dir.File("out.txt")});
    EXPECT_TRUE(channels.boxes.empty());
  }
  {
    Recorded channels;
    TextFileSave save(source, dir.File("other.txt"));
    // Cancelled before its first Step, the save still ends as Cancelled and is reported like one
    // stopped half-way.
    save.Cancel();
    ReportSave(save, channels);
    EXPECT_EQ(channels.status, std::vector<std::string>{"Save cancelled"});
    EXPECT_TRUE(channels.boxes.empty());
  }
  {
    Recorded channels;
    TextFileSave save(source, dir.File("gone") + "/out.txt");
    SaveAll(save);
    ReportSave(save, channels);
    EXPECT_TRUE(channels.status.empty());
    // The box gives the system's reason under a fixed heading; the name of the failed step is not
    // part of it.
    EXPECT_EQ(channels.boxes,
              std::vector<std::string>{"FileSave error\n" + LastErrorText(kFolderMissing)});
  }
}

}  // namespace
}  // namespace quillon

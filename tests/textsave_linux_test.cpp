// Saving where the disk refuses the bytes, on Linux: /dev/full, whose every write fails with
// ENOSPC, and a file size limit (RLIMIT_FSIZE) that makes a write fail half-way through a save
// that replaces a file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TextSave.h"
#include "support/TempDir.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;
using test::ReadWholeFile;
using test::TempDir;

class Lines : public ISaveSource {
 public:
  explicit Lines(int count) : count_(count) {}
  int LineCount() const override { return count_; }
  bool LastLineEnded() const override { return true; }
  void AppendLines(int first, int count, std::string_view lineBreak,
                   std::string& out) const override {
    for (int i = first; i < first + count; ++i) {
      out += "00010203 04050607 08090A0B 0C0D0E0F " + std::to_string(i);
      out += lineBreak;
    }
  }

 private:
  int count_;
};

SaveState SaveAll(TextFileSave& save) {
  while (save.Step(1s) == SaveState::Writing) {
  }
  return save.State();
}

TEST(TextSaveLinuxTest, AFullDiskFailsWithItsReason) {
  Lines source(100000);
  TextFileSave save(source, "/dev/full");
  EXPECT_EQ(SaveAll(save), SaveState::Failed);
  EXPECT_EQ(save.FailedStep(), "WriteFile failed");
  EXPECT_EQ(save.Reason(), LastErrorText(ERROR_DISK_FULL));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "written to, never replaced";
}

// The limit holds for this process only while the test runs; SIGXFSZ is ignored so that the
// write fails with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_ = nullptr;
};

TEST(TextSaveLinuxTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string old(3'000'000, 'o');
  dir.Write("out.txt", old);
  Lines source(100000);  // about 5 MB
  SaveState state;
  std::string step;
  {
    const FileSizeLimit limit(2'000'000);
    TextFileSave save(source, dir.File("out.txt"));
    state = SaveAll(save);
    step = save.FailedStep();
  }
  EXPECT_EQ(state, SaveState::Failed);
  EXPECT_EQ(step, "WriteFile failed");
  EXPECT_EQ(ReadWholeFile(dir.File("out.txt")), old);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"out.txt"}) << "the new file is removed";
}

}  // namespace
}  // namespace quillon

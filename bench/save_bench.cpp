// File > Save of a ten-million-line view against cp of a file of the same size, side by side in
// one run, on the same disk. The view is the data view's own text model (MemoLines) holding hex
// dump lines as Receive appends them; the save is TextFileSave stepped in the window's 20 ms
// slices. Each round saves, then copies the saved file with cp to a second name in the same
// folder; the rounds alternate so that both meet the same load.
//
// Usage: save_bench [FOLDER] [LINES] [ROUNDS]   (defaults: the current folder, 10000000, 5)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "HexDump.h"
#include "TextSave.h"
#include "internal/MemoLines.h"

namespace {

using Clock = std::chrono::steady_clock;

class ViewSource : public quillon::ISaveSource {
 public:
  explicit ViewSource(const vcl::internal::MemoLines& lines) : lines_(lines) {}
  int LineCount() const override { return lines_.StringCount(); }
  bool LastLineEnded() const override { return lines_.StringCount() < lines_.BlockCount(); }
  void AppendLines(int first, int count, std::string_view lineBreak,
                   std::string& out) const override {
    lines_.AppendUtf8(first, count, lineBreak, out);
  }

 private:
  const vcl::internal::MemoLines& lines_;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// cp, as a user would run it, timed from fork to exit.
double TimeCp(const std::string& from, const std::string& to) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execlp("cp", "cp", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cp failed\n");
    std::exit(1);
  }
  return Seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  const int lineCount = argc > 2 ? std::atoi(argv[2]) : 10'000'000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;

  // Received bytes rendered as Receive renders them, 4096 at a time (129 lines a read).
  vcl::internal::MemoLines lines;
  std::vector<BYTE> bytes(4096);
  std::uint32_t x = 1;
  while (lines.StringCount() < lineCount) {
    for (BYTE& b : bytes) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<BYTE>(x >> 24);
    }
    for (const std::string& line : quillon::RenderHexDump(bytes.data(), 4096)) {
      if (lines.StringCount() >= lineCount) break;
      lines.AddLine(line);
    }
  }
  const ViewSource source(lines);
  const std::string saved = (folder / "save_bench_view.txt").string();
  const std::string copied = (folder / "save_bench_copy.txt").string();

  std::vector<double> saves;
  std::vector<double> copies;
  std::uintmax_t size = 0;
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::remove(saved);
    std::filesystem::remove(copied);
    const auto start = Clock::now();
    quillon::TextFileSave save(source, saved);
    while (save.Step(std::chrono::milliseconds(20)) == quillon::SaveState::Writing) {
    }
    saves.push_back(Seconds(Clock::now() - start));
    if (save.State() != quillon::SaveState::Saved) {
      std::fprintf(stderr, "save failed: %s\n", save.Reason().c_str());
      return 1;
    }
    size = std::filesystem::file_size(saved);
    copies.push_back(TimeCp(saved, copied));
    std::printf("round %d: save %.3f s, cp %.3f s\n", round + 1, saves.back(), copies.back());
  }
  std::filesystem::remove(saved);
  std::filesystem::remove(copied);
  const double save = Median(saves);
  const double cp = Median(copies);
  std::printf("%d lines, %.1f MB: save %.3f s (%.0f MB/s), cp %.3f s (%.0f MB/s), ratio %.2f\n",
              lineCount, size / 1e6, save, size / 1e6 / save, cp, size / 1e6 / cp, save / cp);
  return 0;
}

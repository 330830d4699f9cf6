// Display binary of a 64 MiB file in the real window, beside xxd writing the same bytes' dump
// to /dev/null, in one run.
//
// BM_DisplayBinary clicks Display binary with Erase data checked, so every iteration replaces
// the view's two million lines with the file's dump, and serves the events the click left (the
// view's layout and paint) before the clock stops: the whole time the window is busy. It reports
// the view's resident growth per line after the first display. BM_Xxd runs `xxd -g1 -c16 FILE`
// with its output to /dev/null, start to exit, and reports xxd's own CPU time as xxd_cpu_ms. Both
// read the file from the page cache: one untimed display runs first, and xxd reads it before its
// clock starts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "BenchPlatform.h"
#include "DisplayBinary.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

constexpr std::int64_t kFileBytes = 64 << 20;

// The file both sides read: random bytes, every value among them.
const std::string& BinFile() {
  static quillon::test::TempDir dir;
  static const std::string path = [] {
    std::string bytes(static_cast<size_t>(kFileBytes), '\0');
    std::mt19937 random(37);
    for (char& b : bytes) b = static_cast<char>(random());
    return dir.Write("display.bin", bytes);
  }();
  return path;
}

// Runs xxd on the file with its output to /dev/null; its exit status. Adds its CPU time (user
// and system) to cpuMs.
int RunXxd(const std::string& path, double& cpuMs) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"xxd", "-g1", "-c16", path.c_str(), nullptr};
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, "xxd", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  cpuMs += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Xxd(benchmark::State& state) {
  const std::string& path = BinFile();
  double cpuMs = 0;
  if (RunXxd(path, cpuMs) != 0) {
    state.SkipWithError("xxd did not run (apt-get install xxd)");
    return;
  }
  cpuMs = 0;
  for (auto _ : state) {
    if (RunXxd(path, cpuMs) != 0) state.SkipWithError("xxd failed");
  }
  // The benchmark's own CPU column counts this process only, not the child.
  state.counters["xxd_cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Xxd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayBinary(benchmark::State& state) {
  const std::string& path = BinFile();
  auto form = std::make_unique<TForm1>(nullptr);
  form->Show();
  form->Edit3->SetText(path);
  form->CheckBox1->SetChecked(true);
  Application->ProcessMessages();
  const long before = quillon::bench::ProcessMemoryNow().residentKb;
  form->Button10->Click();
  quillon::bench::PaintNow(*form);
  const long after = quillon::bench::ProcessMemoryNow().residentKb;
  const std::int64_t lines = kFileBytes / 32 + 1;
  if (form->Memo1->Lines->Count() != lines) {
    state.SkipWithError(("the view holds " + std::to_string(form->Memo1->Lines->Count()) +
                         " lines: " + form->Edit2->Text())
                            .c_str());
    return;
  }
  for (auto _ : state) {
    form->Button10->Click();
    quillon::bench::PaintNow(*form);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["resident_per_line"] =
      static_cast<double>(after - before) * 1024.0 / static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_DisplayBinary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  quillon::bench::PrepareWindowSystem();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

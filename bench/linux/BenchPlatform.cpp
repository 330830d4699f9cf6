#include "BenchPlatform.h"

#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <string>

#include "Forms.h"

namespace quillon::bench {

namespace {

double ClockMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A "Key:   N kB" line of /proc/self/status; -1 when it is missing.
long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

}  // namespace

double ThreadCpuMs() { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }

double ProcessCpuMs() { return ClockMs(CLOCK_PROCESS_CPUTIME_ID); }

double WallMs() { return ClockMs(CLOCK_MONOTONIC); }

double ThreadCpuStepMs() {
  timespec resolution{};
  clock_getres(CLOCK_THREAD_CPUTIME_ID, &resolution);
  return static_cast<double>(resolution.tv_sec) * 1000.0 +
         static_cast<double>(resolution.tv_nsec) / 1e6;
}

ProcessMemory ProcessMemoryNow() { return {StatusKb("VmRSS:"), StatusKb("RssAnon:")}; }

void PrepareWindowSystem() { setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0); }

// Qt paints a widget when the event loop serves its update request.
void PaintNow(TForm& /*form*/) { Application->ProcessMessages(); }

}  // namespace quillon::bench

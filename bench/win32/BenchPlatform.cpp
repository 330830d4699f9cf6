#include "BenchPlatform.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "Forms.h"

namespace quillon::bench {

namespace {

// A FILETIME span, in 100 ns units, as milliseconds.
double Ms(const FILETIME& time) {
  const ULONGLONG units = (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return static_cast<double>(units) / 10'000.0;
}

}  // namespace

// Kernel and user time together: the window system's work in the process is kernel time on
// Windows.
double ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
  return Ms(kernel) + Ms(user);
}

double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  return Ms(kernel) + Ms(user);
}

double WallMs() {
  static const LONGLONG perSecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);  // never fails from Windows XP on
    return frequency.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(perSecond);
}

double ThreadCpuStepMs() {
  double step = 0;
  const double start = ThreadCpuMs();
  double last = start;
  // Spins until the clock has moved three times, or for a second of wall time.
  const double until = WallMs() + 1000.0;
  for (int moves = 0; moves < 3 && WallMs() < until;) {
    const double now = ThreadCpuMs();
    if (now == last) continue;
    if (step == 0 || now - last < step) step = now - last;
    last = now;
    ++moves;
  }
  return step;
}

// PrivateUsage is the field meant for private bytes, but Wine leaves it 0; PagefileUsage holds
// the same figure on Windows, and Wine fills it.
ProcessMemory ProcessMemoryNow() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return {};
  return {static_cast<long>(counters.WorkingSetSize / 1024),
          static_cast<long>(counters.PagefileUsage / 1024)};
}

void PrepareWindowSystem() {}

// RDW_UPDATENOW sends WM_PAINT to every window of the form with an invalid region at once,
// instead of when the message queue runs dry.
void PaintNow(TForm& form) {
  RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace quillon::bench

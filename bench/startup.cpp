// Start-up time: from the exec of a program to its first window mapped on the X display, for
// each program given, RUNS times, the programs taking turns so that both meet the same load.
// Prints every run and the median of each program, and the ratio of each median to the last
// program's (the reference); the same for the CPU time each program used up to its window,
// which a busy machine disturbs less than the wall-clock time.
//
// Usage: startup RUNS PROGRAM... (on an X display without a window manager, e.g. xvfb-run)
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kGiveUpSeconds = 30.0;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Waits for the next top-level window mapped on the display; false after kGiveUpSeconds.
bool WaitForMap(Display* display, double start) {
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return true;
    }
    const double left = kGiveUpSeconds - (Now() - start);
    if (left <= 0) return false;
    fd_set read;
    FD_ZERO(&read);
    FD_SET(fd, &read);
    timeval wait{static_cast<time_t>(left), 0};
    select(fd + 1, &read, nullptr, nullptr, &wait);
  }
}

struct Start {
  double ms = -1;     // from the spawn to the window mapped; negative when none came
  double cpuMs = -1;  // the program's CPU time (user and system) up to then
};

Start TimeOneStart(Display* display, const std::string& program) {
  XSync(display, True);  // drops what earlier runs left
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  const double start = Now();
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return {};
  const bool shown = WaitForMap(display, start);
  const double elapsed = (Now() - start) * 1000.0;
  kill(pid, SIGKILL);
  rusage usage{};
  wait4(pid, nullptr, 0, &usage);
  XSync(display, True);
  if (!shown) return {};
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  return {elapsed, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup RUNS PROGRAM...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::vector<std::string> programs(argv + 2, argv + argc);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "startup: no X display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  std::vector<std::vector<double>> times(programs.size());
  std::vector<std::vector<double>> cpuTimes(programs.size());
  for (int run = 0; run < runs; ++run) {
    for (size_t p = 0; p < programs.size(); ++p) {
      const Start s = TimeOneStart(display, programs[p]);
      if (s.ms < 0) {
        std::fprintf(stderr, "startup: %s showed no window\n", programs[p].c_str());
        return 1;
      }
      times[p].push_back(s.ms);
      cpuTimes[p].push_back(s.cpuMs);
      std::printf("run %2d  %8.1f ms  (CPU %6.1f ms)  %s\n", run + 1, s.ms, s.cpuMs,
                  programs[p].c_str());
    }
  }
  const double reference = Median(times.back());
  const double cpuReference = Median(cpuTimes.back());
  for (size_t p = 0; p < programs.size(); ++p) {
    const double median = Median(times[p]);
    const double cpuMedian = Median(cpuTimes[p]);
    std::printf("median %8.1f ms  %.2fx  (CPU %6.1f ms  %.2fx)  %s\n", median, median / reference,
                cpuMedian, cpuMedian / cpuReference, programs[p].c_str());
  }
  XCloseDisplay(display);
  return 0;
}

// Start-up time: from the exec of a program to its first window mapped on the X display, for
// each program given, RUNS times, the programs taking turns so that both meet the same load.
// Prints every run and the median of each program, and the ratio of each median to the last
// program's (the reference).
//
// Usage: startup RUNS PROGRAM... (on an X display without a window manager, e.g. xvfb-run)
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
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

// Milliseconds from the spawn of program to its window mapped, or a negative value.
double TimeOneStart(Display* display, const std::string& program) {
  XSync(display, True);  // drops what earlier runs left
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  const double start = Now();
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  const bool shown = WaitForMap(display, start);
  const double elapsed = (Now() - start) * 1000.0;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XSync(display, True);
  return shown ? elapsed : -1;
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
  for (int run = 0; run < runs; ++run) {
    for (size_t p = 0; p < programs.size(); ++p) {
      const double ms = TimeOneStart(display, programs[p]);
      if (ms < 0) {
        std::fprintf(stderr, "startup: %s showed no window\n", programs[p].c_str());
        return 1;
      }
      times[p].push_back(ms);
      std::printf("run %2d  %8.1f ms  %s\n", run + 1, ms, programs[p].c_str());
    }
  }
  const double reference = Median(times.back());
  for (size_t p = 0; p < programs.size(); ++p) {
    const double median = Median(times[p]);
    std::printf("median %8.1f ms  %.2fx  %s\n", median, median / reference, programs[p].c_str());
  }
  XCloseDisplay(display);
  return 0;
}

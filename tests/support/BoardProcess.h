// The virtual board (quillon-board) as a child process, with its stdout and stderr on pipes.
// Killed and reaped on destruction if it is still running.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quillon::test {

// How the board ended: its exit code (-1 when it did not exit normally) and all it printed.
struct BoardFinished {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class BoardProcess {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough that only a hung board reaches it.
  static constexpr std::chrono::milliseconds kDeadline{30000};

  BoardProcess(const std::string& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(err, O_CLOEXEC) != 0) {
      close(out[0]);
      close(out[1]);
      return;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no board behind
      if (getppid() != parent) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (pid_ > 0) pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));  // readable at exit
  }
  ~BoardProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {out_, err_, pidFd_}) {
      if (fd >= 0) close(fd);
    }
  }
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // The first line of stdout (the board's device), without its line end; empty if none came.
  std::string FirstLine() {
    const Clock::time_point deadline = Clock::now() + kDeadline;
    while (out_text_.find('\n') == std::string::npos && ReadSome(out_, out_text_, deadline)) {
    }
    const std::size_t end = out_text_.find('\n');
    return end == std::string::npos ? std::string() : out_text_.substr(0, end);
  }

  // Reads stderr until it holds `text`; false if the board ended or went quiet for the whole
  // deadline without printing it.
  bool WaitForLog(const std::string& text) {
    const Clock::time_point deadline = Clock::now() + kDeadline;
    while (err_text_.find(text) == std::string::npos) {
      if (!ReadSome(err_, err_text_, deadline)) return false;
    }
    return true;
  }

  // Bytes the process has written with write() so far, from /proc; nothing once it is gone.
  std::optional<std::uint64_t> BytesWritten() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
      if (key == "wchar:") return value;
    }
    return std::nullopt;
  }

  // Bytes read from its stdout and stderr so far.
  std::uint64_t PrintedSoFar() const { return out_text_.size() + err_text_.size(); }

  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  bool Signal(int signal) const { return pid_ > 0 && kill(pid_, signal) == 0; }

  // Waits for the exit and collects the rest of both outputs.
  BoardFinished Wait() {
    const Clock::time_point deadline = Clock::now() + kDeadline;
    while (ReadSome(out_, out_text_, deadline)) {
    }
    while (ReadSome(err_, err_text_, deadline)) {
    }
    BoardFinished finished{-1, out_text_, err_text_};
    if (pid_ <= 0 || !Ready(pidFd_, deadline)) return finished;
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
    }
    return finished;
  }

  // Ends the board with SIGTERM and waits for it.
  BoardFinished Stop() {
    Signal(SIGTERM);
    return Wait();
  }

 private:
  static bool Ready(int fd, Clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (fd < 0 || left.count() <= 0) return false;
      pollfd entry{fd, POLLIN, 0};
      const int ready = poll(&entry, 1, static_cast<int>(left.count()));
      if (ready > 0) return true;
      if (ready == 0 || errno != EINTR) return false;
    }
  }
  // One read from the pipe into text; false at its end, on an error or at the deadline.
  static bool ReadSome(int fd, std::string& text, Clock::time_point deadline) {
    if (!Ready(fd, deadline)) return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int pidFd_ = -1;
  std::string out_text_;
  std::string err_text_;
};

}  // namespace quillon::test

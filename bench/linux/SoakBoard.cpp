/*
 * Starts the virtual board's program for one soak run and reads back how many bytes it says it
 * sent. The constructor passes the board a temporary file's name, Port takes the device name from
 * the board's first line, and Finish stops the board before parsing its report. EndedEarly must be
 * asked before Finish, which ends the board itself.
 */
#include "SoakBoard.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "support/BoardProcess.h"

namespace quillon::bench {

namespace {

// "sent=N received=M", as the board writes it when it ends.
std::optional<std::uint64_t> SentFromReport(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  while (in >> word) {
    // "sent=3840" gives 3840; a file still empty falls through to nullopt.
    if (word.rfind("sent=", 0) == 0) return std::stoull(word.substr(5));
  }
  return std::nullopt;
}

std::string NewReportFile() {
  char name[] = "/tmp/quillon-soak-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("cannot make a file for the board's report");
  // Only the name is needed: mkstemp has already created the file, which keeps the name unique.
  close(fd);
  return name;
}

}  // namespace

struct SoakBoard::Impl {
  std::string reportFile;
  std::string program;
  test::BoardProcess board;
};

SoakBoard::SoakBoard(std::uint64_t count, std::uint64_t rate, const std::string& program) {
  const std::string reportFile = NewReportFile();
  const std::string board = program.empty() ? QUILLON_BOARD_PROGRAM : program;
  impl_.reset(new Impl{reportFile, board,
                       test::BoardProcess(board, {"--pattern", "--rate", std::to_string(rate),
                                                  "--count", std::to_string(count), "--wait-open",
                                                  "--report-file", reportFile})});
}

SoakBoard::~SoakBoard() { std::remove(impl_->reportFile.c_str()); }

std::string SoakBoard::Port() {
  const std::string device = impl_->board.FirstLine();
  if (device.empty()) throw std::runtime_error(impl_->program + " named no device");
  return device;
}

bool SoakBoard::EndedEarly() const { return !impl_->board.Running(); }

// A board that left no report counts as one that sent nothing.
std::optional<std::uint64_t> SoakBoard::Finish(std::uint64_t /*shown*/) {
  impl_->board.Stop();
  const std::optional<std::uint64_t> sent = SentFromReport(impl_->reportFile);
  if (!sent) std::cerr << "soak: the board left no report in " << impl_->reportFile << '\n';
  // Zero, not nullopt: the soak skips its sent-against-shown check when it gets no value.
  return sent.value_or(0);
}

}  // namespace quillon::bench

#include "Console.h"

#include <signal.h>
#include <unistd.h>

namespace quillon::cli {
namespace {

volatile sig_atomic_t stopSignalled = 0;

void OnStopSignal(int) { stopSignalled = 1; }

}  // namespace

// SIGINT and SIGTERM set a flag that the capture looks at between reads; no SA_RESTART, so a
// wait in progress ends early. SIGXFSZ is ignored so that a file size limit fails the write
// (EFBIG) like a full disk instead of killing the capture, and SIGPIPE so that a closed pipe on
// stdout does not end it before its file is complete.
void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

bool StopSignalled() { return stopSignalled != 0; }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace quillon::cli

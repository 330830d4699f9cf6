#include "Console.h"

#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace quillon::cli {
namespace {

std::atomic<bool> stopSignalled{false};

// Runs on a thread of its own: only the flag is set, the capture ends at its next look.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      stopSignalled = true;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallStopHandlers() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool StopSignalled() { return stopSignalled; }

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace quillon::cli

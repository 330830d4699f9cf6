#include "Console.h"

#include <cstdio>

#include "CommandLine.h"

namespace quillon::cli {
namespace {

// Progress is redrawn at most this often, however fast the reads come.
constexpr std::chrono::milliseconds kProgressInterval{250};

// One write per line, so that a line is never split by another writer of the same stream.
void WriteLine(std::FILE* stream, const std::string& text) {
  std::string line = text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stream);  // a closed stream leaves nothing to do
}

}  // namespace

void ConsoleChannels::SetStatusLine(const std::string& text) {
  WriteLine(stdout, text);
  std::fflush(stdout);
}

void ConsoleChannels::ShowErrorBox(const std::string& message) {
  errorShown_ = true;
  std::fflush(stdout);
  WriteLine(stderr, message);
}

void ConsoleChannels::AppendDataLine(const std::string& line) { WriteLine(stdout, line); }

ConsoleWatcher::~ConsoleWatcher() { EndProgressLine(); }

bool ConsoleWatcher::StopRequested() { return StopSignalled(); }

void ConsoleWatcher::Progress(std::uint64_t bytes, std::chrono::milliseconds elapsed) {
  std::fflush(stdout);  // the dump's lines of this read
  if (!showProgress_ || elapsed - lastShown_ < kProgressInterval) return;
  lastShown_ = elapsed;
  const double seconds = static_cast<double>(elapsed.count()) / 1000.0;
  const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0.0;
  std::fprintf(stderr, "\r%llu bytes, %.0f bytes/s   ", static_cast<unsigned long long>(bytes),
               rate);
  progressShown_ = true;
}

void ConsoleWatcher::Notice(const std::string& text) {
  EndProgressLine();
  std::fflush(stdout);
  WriteLine(stderr, std::string(kProgramName) + ": " + text);
}

void ConsoleWatcher::EndProgressLine() {
  if (!progressShown_) return;
  std::fputs("\n", stderr);
  progressShown_ = false;
}

}  // namespace quillon::cli

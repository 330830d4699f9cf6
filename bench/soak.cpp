// Soak run: the real main window (offscreen) runs acquisition for a long time against the virtual
// board streaming its test pattern at line rate, and every byte the board sent must be shown in
// the data view once, in order.
//
// Usage: soak [SECONDS] [--board PATH] [--rate BYTES] [--interval MS]
//   SECONDS   how long the board sends (default 600); it sends RATE x SECONDS bytes
//   --board   the board program (default: the one built beside this one)
//   --rate    the board's bytes per second (default 3840, line rate at 38400 baud); a higher rate
//             moves hours of line rate through the view in minutes
//   --interval  Timer1's interval in ms, how often acquisition calls Receive (default: the
//             form's, 1000); a short one has Receive take the bytes as they come
// Prints bytes sent, bytes shown, bytes lost, the lines in the view and the process's resident
// memory at start and end, its growth and the bytes per line; exits 0 only when nothing was
// lost, doubled or reordered and no box came up.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BoardOptions.h"
#include "BoardPattern.h"
#include "Forms.h"
#include "Unit1.h"
#include "support/BoardProcess.h"
#include "support/LineFacts.h"
#include "testing/ModalScript.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultSeconds = 600;
constexpr auto kDrainLimit = 10s;
constexpr auto kProgressEvery = 60s;

// Resident memory of this process in kB, from /proc/self/status.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// "sent=N received=M", as the board writes it when it ends.
std::optional<std::uint64_t> SentFromReport(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  while (in >> word) {
    if (word.rfind("sent=", 0) == 0) return std::stoull(word.substr(5));
  }
  return std::nullopt;
}

// Reads the data view's lines as they come, back into bytes, and checks them against the
// pattern from its start.
class ViewChecker {
 public:
  explicit ViewChecker(TMemo& memo) : memo_(memo) {}

  // Takes the lines appended since the last call; false at the first byte that is not the
  // pattern's (lost, doubled or out of order) or a character that is no hex digit.
  bool TakeNewLines() {
    const int count = memo_.Lines->Count();
    for (; next_ < count; ++next_) {
      const std::string line = memo_.Lines->Strings(next_);
      if (line.size() < quillon::test::kFullDumpLineLength)
        ++reads_;  // every dump ends with its one short line
      for (char c : line) {
        if (c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return Fail("not a hex digit");
        const int nibble =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c & ~0x20) - 'A' + 10;
        if (!high_) {
          high_ = nibble;
          continue;
        }
        const auto byte = static_cast<std::uint8_t>(*high_ << 4 | nibble);
        high_.reset();
        if (byte != quillon::board::PatternByteAt(shown_)) return Fail("pattern broken");
        ++shown_;
      }
    }
    return true;
  }

  std::uint64_t Shown() const { return shown_; }
  std::uint64_t Reads() const { return reads_; }
  // The lines read back and checked: all but the view's own first line.
  int LinesRead() const { return next_ - 1; }
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& what) {
    std::ostringstream text;
    text << what << " at byte " << shown_ << " (line " << next_ << ")";
    error_ = text.str();
    return false;
  }

  TMemo& memo_;
  int next_ = 1;  // the view starts with one empty line of its own
  std::optional<int> high_;
  std::uint64_t shown_ = 0;
  std::uint64_t reads_ = 0;
  std::string error_;
};

std::string BoardBesideThisProgram() { return QUILLON_BOARD_PROGRAM; }

}  // namespace

struct SoakOptions {
  int seconds = kDefaultSeconds;
  std::string boardProgram = BoardBesideThisProgram();
  std::uint64_t rate = quillon::board::kLineRate38400;
  unsigned interval = 0;  // 0: the form's own
};

int Soak(const SoakOptions& options);

int main(int argc, char** argv) {
  SoakOptions options;
  const auto isNumber = [](const std::string& text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--board" && !value.empty()) {
      options.boardProgram = argv[++i];
    } else if (arg == "--rate" && isNumber(value) && std::stoull(value) > 0) {
      options.rate = std::stoull(argv[++i]);
    } else if (arg == "--interval" && isNumber(value) && std::stoul(value) > 0) {
      options.interval = static_cast<unsigned>(std::stoul(argv[++i]));
    } else if (isNumber(arg)) {
      options.seconds = std::stoi(arg);
    } else {
      std::cerr << "usage: soak [SECONDS] [--board PATH] [--rate BYTES] [--interval MS]\n";
      return 2;
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  try {
    return Soak(options);
  } catch (const std::exception& e) {
    std::cerr << "soak: " << e.what() << '\n';
    return 1;
  }
}

int Soak(const SoakOptions& options) {
  const int seconds = options.seconds;
  const std::string& boardProgram = options.boardProgram;
  char reportTemplate[] = "/tmp/quillon-soak-XXXXXX";
  const int reportFd = mkstemp(reportTemplate);
  if (reportFd < 0) return 1;
  close(reportFd);
  const std::string reportFile = reportTemplate;
  const std::uint64_t toSend = options.rate * static_cast<std::uint64_t>(seconds);

  vcl::testing::ModalScript boxes;  // any box is recorded (and fails the run), never shown
  // An application object of this run's own, so the window goes at the end of the run, while the
  // toolkit is still up.
  TApplication application;
  TApplication* const saved = Application;
  Application = &application;
  struct Restore {
    TApplication* saved;
    ~Restore() {
      Form1 = nullptr;
      Application = saved;
    }
  } restore{saved};
  Application->CreateForm(Form1);
  TForm1& form = *Form1;
  if (options.interval != 0) form.Timer1->SetInterval(options.interval);
  form.Show();
  Application->ProcessMessages();
  const long rssStart = ResidentKb();

  quillon::test::BoardProcess board(
      boardProgram, {"--pattern", "--rate", std::to_string(options.rate), "--count",
                     std::to_string(toSend), "--wait-open", "--report-file", reportFile});
  const std::string device = board.FirstLine();
  if (device.empty()) {
    std::cerr << "soak: " << boardProgram << " named no device\n";
    return 1;
  }
  form.Edit4->SetText(device);
  form.Button4->Click();
  if (!boxes.Requests().empty()) {
    std::cerr << "Connect to " << device << " failed: " << boxes.Requests()[0].text << '\n';
    return 1;
  }
  form.Button6->Click();
  std::cout << "soak: " << seconds << " s of acquisition on " << device << ", board sends "
            << toSend << " bytes at " << options.rate << " bytes/s, Receive every "
            << form.Timer1->Interval() << " ms" << std::endl;

  ViewChecker checker(*form.Memo1);
  bool intact = true;
  const auto start = Clock::now();
  auto nextProgress = start + kProgressEvery;
  while (intact && Clock::now() - start < std::chrono::seconds(seconds)) {
    vcl::testing::ServeEventsFor(100ms);
    intact = checker.TakeNewLines();
    if (Clock::now() >= nextProgress) {
      nextProgress += kProgressEvery;
      std::cout << "  "
                << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()
                << " s: " << checker.Shown() << " bytes shown, " << form.Memo1->Lines->Count()
                << " lines, VmRSS " << ResidentKb() << " kB" << std::endl;
    }
  }
  // The ticks take what is still on the line. A board that fell behind its schedule on a busy
  // machine still sends the rest, so the drain waits for every byte asked, not for the first
  // empty read.
  vcl::testing::ServeEventsUntil(
      [&] {
        intact = intact && checker.TakeNewLines();
        return !intact || checker.Shown() >= toSend;
      },
      kDrainLimit);
  form.Button7->Click();
  intact = intact && checker.TakeNewLines();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  const long rssEnd = ResidentKb();
  const bool boardAlive = board.Running();
  board.Stop();
  const auto sent = SentFromReport(reportFile);
  std::remove(reportFile.c_str());

  const std::uint64_t sentBytes = sent.value_or(0);
  const std::int64_t lost =
      static_cast<std::int64_t>(sentBytes) - static_cast<std::int64_t>(checker.Shown());
  const int lines = form.Memo1->Lines->Count();
  const long growthKb = rssEnd - rssStart;
  std::cout << "duration:        " << elapsed.count() / 1000.0 << " s (asked " << seconds << " s)\n"
            << "bytes sent:      " << (sent ? std::to_string(sentBytes) : "unknown (no report)")
            << "\nbytes shown:     " << checker.Shown() << "\nbytes lost:      " << lost
            << "\nreads with data: " << checker.Reads() << "\nlines in view:   " << lines
            << "\nlines checked:   " << checker.LinesRead() << "\nVmRSS start:     " << rssStart
            << " kB"
            << "\nVmRSS end:       " << rssEnd << " kB"
            << "\nVmRSS growth:    " << growthKb << " kB (" << growthKb / 1024.0 << " MiB)"
            << "\nbytes per line:  " << static_cast<double>(growthKb) * 1024.0 / std::max(lines, 1)
            << std::endl;
  bool ok = true;
  if (!intact) {
    std::cout << "FAILED: " << checker.Error() << '\n';
    ok = false;
  }
  if (!boardAlive || !sent) {
    std::cout << "FAILED: the board ended early or left no report\n";
    ok = false;
  }
  if (lost != 0 || sentBytes != toSend) {
    std::cout << "FAILED: " << sentBytes << " of " << toSend << " bytes sent, " << lost
              << " lost\n";
    ok = false;
  }
  if (!boxes.Requests().empty()) {
    std::cout << "FAILED: a box came up: " << boxes.Requests()[0].text << '\n';
    ok = false;
  }
  std::cout << (ok ? "OK" : "FAILED") << std::endl;
  return ok ? 0 : 1;
}

// Soak run: the real main window runs acquisition for a long time against the virtual board
// streaming its test pattern at line rate, and every byte the board sent must be shown in the
// data view once, in order. The same program runs on Linux (offscreen; it starts the board
// itself, bench/soak.sh) and on Windows (under Wine, against the Linux board that
// scripts/wine-board.sh maps into the prefix as a COM port: bench/soak-wine.sh).
//
// Usage: soak [SECONDS] [--board PATH] [--rate BYTES] [--interval MS]
//   SECONDS   how long the board sends (default 600); it sends RATE x SECONDS bytes
//   --board   the board program (Linux only; default: the one built beside this one)
//   --rate    the board's bytes per second (default 3840, line rate at 38400 baud); a higher rate
//             moves hours of line rate through the view in minutes. On Windows the board's own
//             --rate must say the same.
//   --interval  Timer1's interval in ms, how often acquisition calls Receive (default: the
//             form's, 1000); a short one has Receive take the bytes as they come
// Prints the bytes sent (on Windows the script prints the board's count after the run), shown and
// lost, the lines in the view, the process's memory at start and end, its growth and the bytes per
// line, and what the last ticks of acquisition cost; exits 0 only when nothing was lost, doubled
// or reordered and no box came up.
//
// Every tick of Timer1 is timed with its paint, and its status line counts the bytes it read.
// The view itself is read back only at the end, once, after the memory is measured: reading it
// as it grows would cost every check the whole text with a view that keeps none of it as lines.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchPlatform.h"
#include "BoardOptions.h"
#include "BoardPattern.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Serial.h"
#include "SoakBoard.h"
#include "Unit1.h"
#include "support/LineFacts.h"
#include "testing/ModalScript.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using quillon::bench::ProcessMemory;
using quillon::bench::ProcessMemoryNow;

constexpr int kDefaultSeconds = 600;
constexpr auto kDrainLimit = 10s;
constexpr auto kProgressEvery = 60s;
constexpr auto kHangMargin = 120s;
// The ticks whose cost is reported: the last minute's.
constexpr std::size_t kLastTicks = 60;

// The bytes a Receive's status line counts: "N bytes read"; 0 for any other.
std::uint64_t BytesReadIn(const std::string& status) {
  const std::string suffix = quillon::kBytesReadSuffix;
  if (status.size() <= suffix.size() || !status.ends_with(suffix)) return 0;
  const std::string count = status.substr(0, status.size() - suffix.size());
  if (count.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoull(count);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Times every tick of Timer1 (a Receive) with the paint it leaves, and sums the bytes its status
// line counts.
class TickRecorder {
 public:
  explicit TickRecorder(TForm1& form) : form_(form), receive_(form.Timer1->OnTimer()) {
    form.Timer1->SetOnTimer([this](TObject* sender) { Tick(sender); });
  }
  ~TickRecorder() { form_.Timer1->SetOnTimer(receive_); }
  TickRecorder(const TickRecorder&) = delete;
  TickRecorder& operator=(const TickRecorder&) = delete;

  std::uint64_t BytesRead() const { return bytesRead_; }
  // Called after every tick, inside Timer1's handler.
  void SetAfterTick(std::function<void()> afterTick) { afterTick_ = std::move(afterTick); }

  // The last ticks' cost: the median and the longest wall time (which includes the read's wait
  // on the port, up to its time-out), the median wall time of the paint, and the thread's CPU
  // time per tick over all of them (its clock may step too coarsely for one tick).
  std::string LastTicks() const {
    std::vector<double> walls;
    std::vector<double> paints;
    double cpu = 0;
    for (const Cost& tick : last_) {
      walls.push_back(tick.wallMs);
      paints.push_back(tick.paintWallMs);
      cpu += tick.cpuMs;
    }
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << "last " << last_.size() << " ticks: wall median "
         << Median(walls) << " ms, longest "
         << (walls.empty() ? 0 : *std::max_element(walls.begin(), walls.end()))
         << " ms, paint wall median " << Median(paints) << " ms, CPU (thread) "
         << (last_.empty() ? 0 : cpu / static_cast<double>(last_.size())) << " ms a tick";
    return text.str();
  }

 private:
  struct Cost {
    double wallMs;
    double paintWallMs;
    double cpuMs;
  };

  void Tick(TObject* sender) {
    const double wall = quillon::bench::WallMs();
    const double cpu = quillon::bench::ThreadCpuMs();
    receive_(sender);
    const double received = quillon::bench::WallMs();
    quillon::bench::PaintNow(form_);
    const double end = quillon::bench::WallMs();
    last_.push_back({end - wall, end - received, quillon::bench::ThreadCpuMs() - cpu});
    if (last_.size() > kLastTicks) last_.pop_front();
    bytesRead_ += BytesReadIn(form_.Edit2->Text());
    if (afterTick_) afterTick_();
  }

  TForm1& form_;
  const TNotifyEvent receive_;
  std::function<void()> afterTick_;
  std::deque<Cost> last_;
  std::uint64_t bytesRead_ = 0;
};

// What the data view's text shows, read back into bytes and checked against the pattern from
// its start.
struct ViewCheck {
  std::uint64_t shown = 0;
  std::uint64_t reads = 0;  // every dump ends with its one short line
  std::uint64_t lines = 0;
  std::string error;  // the first byte that is not the pattern's, or no hex digit
};

ViewCheck CheckView(const std::string& text) {
  ViewCheck check;
  std::optional<int> high;
  std::size_t lineLength = 0;
  for (const char c : text) {
    if (c == '\n') {
      // The view starts with one empty line of its own.
      if (check.lines > 0 && lineLength < quillon::test::kFullDumpLineLength) ++check.reads;
      ++check.lines;
      lineLength = 0;
      continue;
    }
    ++lineLength;
    if (c == ' ') continue;
    const char* broken = nullptr;
    if (!std::isxdigit(static_cast<unsigned char>(c))) {
      broken = "not a hex digit";
    } else {
      const int nibble =
          std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c & ~0x20) - 'A' + 10;
      if (!high) {
        high = nibble;
        continue;
      }
      const auto byte = static_cast<std::uint8_t>(*high << 4 | nibble);
      high.reset();
      if (byte == quillon::board::PatternByteAt(check.shown)) {
        ++check.shown;
        continue;
      }
      broken = "pattern broken";
    }
    std::ostringstream where;
    where << broken << " at byte " << check.shown << " (line " << check.lines << ")";
    check.error = where.str();
    break;
  }
  return check;
}

std::string Kb(long kb) { return std::to_string(kb) + " kB"; }

}  // namespace

struct SoakOptions {
  int seconds = kDefaultSeconds;
  std::string boardProgram;  // empty: the one built beside the soak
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
  try {
    quillon::bench::PrepareWindowSystem();
    return Soak(options);
  } catch (const std::exception& e) {
    std::cerr << "soak: " << e.what() << '\n';
    return 1;
  }
}

int Soak(const SoakOptions& options) {
  const int seconds = options.seconds;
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
  Application->Initialize();
  Application->CreateForm(Form1);
  TForm1& form = *Form1;
  if (options.interval != 0) form.Timer1->SetInterval(options.interval);
  form.Show();
  Application->ProcessMessages();
  const ProcessMemory memoryStart = ProcessMemoryNow();

  quillon::bench::SoakBoard board(toSend, options.rate, options.boardProgram);
  const std::string port = board.Port();
  form.Edit4->SetText(port);
  form.Button4->Click();
  if (!boxes.Requests().empty()) {
    std::cerr << "Connect to " << port << " failed: " << boxes.Requests()[0].text << '\n';
    return 1;
  }
  TickRecorder ticks(form);
  form.Button6->Click();
  std::cout << "soak: " << seconds << " s of acquisition on " << port << ", board sends " << toSend
            << " bytes at " << options.rate << " bytes/s, Receive every " << form.Timer1->Interval()
            << " ms" << std::endl;

  // The run is watched from the ticks themselves: a Win32 message loop that serves what is
  // waiting does not return while a timer whose handler outlasts its interval is due again, as
  // happens with a short interval, or with a view whose every append costs more the more it
  // holds. The last tick stops acquisition, and the loop below then returns.
  const double cpuStart = quillon::bench::ProcessCpuMs();
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  auto nextProgress = start + kProgressEvery;
  ticks.SetAfterTick([&] {
    const auto now = Clock::now();
    if (now >= nextProgress) {
      nextProgress += kProgressEvery;
      const ProcessMemory memory = ProcessMemoryNow();
      std::cout << "  " << std::chrono::duration_cast<std::chrono::seconds>(now - start).count()
                << " s: " << ticks.BytesRead() << " bytes read, " << form.Memo1->Lines->Count()
                << " lines, resident " << Kb(memory.residentKb) << ", private "
                << Kb(memory.privateKb) << "; " << ticks.LastTicks() << std::endl;
    }
    // The ticks take what is still on the line. A board that fell behind its schedule on a busy
    // machine still sends the rest, so the drain waits for every byte asked, not for the first
    // empty read.
    if (now >= end && (ticks.BytesRead() >= toSend || now >= end + kDrainLimit)) {
      form.Button7->Click();
    }
  });
  // Only a hang reaches the deadline.
  vcl::testing::ServeEventsUntil([&] { return !form.Timer1->Enabled(); },
                                 std::chrono::seconds(seconds) + kDrainLimit + kHangMargin);
  form.Button7->Click();
  ticks.SetAfterTick(nullptr);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  const double cpuUsed = quillon::bench::ProcessCpuMs() - cpuStart;
  const ProcessMemory memoryEnd = ProcessMemoryNow();
  const bool boardEndedEarly = board.EndedEarly();
  const ViewCheck view = CheckView(form.Memo1->Text());
  const std::optional<std::uint64_t> sent = board.Finish(view.shown);

  const long growthKb = memoryEnd.residentKb - memoryStart.residentKb;
  std::cout << std::fixed << std::setprecision(1)
            << "duration:          " << elapsed.count() / 1000.0 << " s (asked " << seconds
            << " s)\nbytes asked:       " << toSend << "\nbytes sent:        "
            << (sent ? std::to_string(*sent) : "in the board's report (scripts/wine-board.sh)")
            << "\nbytes read:        " << ticks.BytesRead() << " (the status lines' counts)"
            << "\nbytes shown:       " << view.shown;
  if (sent) {
    std::cout << "\nbytes lost:        "
              << static_cast<std::int64_t>(*sent) - static_cast<std::int64_t>(view.shown);
  }
  // The view's own first line is no read's.
  std::cout << "\nreads with data:   " << view.reads << "\nlines in view:     " << view.lines
            << "\nlines checked:     " << (view.lines > 0 ? view.lines - 1 : 0)
            << "\nresident start:    " << Kb(memoryStart.residentKb)
            << "\nresident end:      " << Kb(memoryEnd.residentKb)
            << "\nresident growth:   " << Kb(growthKb) << " (" << growthKb / 1024.0 << " MiB)"
            << "\nprivate start:     " << Kb(memoryStart.privateKb)
            << "\nprivate end:       " << Kb(memoryEnd.privateKb) << "\nresident per line: "
            << (view.lines > 0 ? growthKb * 1024.0 / static_cast<double>(view.lines) : 0)
            << " bytes\nCPU (process):     " << cpuUsed / 1000.0 << " s, "
            << cpuUsed / static_cast<double>(elapsed.count()) * 100.0 << " % of one core"
            << "\n"
            << ticks.LastTicks() << std::endl;

  std::vector<std::string> failures;
  if (!view.error.empty()) failures.push_back(view.error);
  if (view.shown != toSend) {
    failures.push_back(std::to_string(view.shown) + " of " + std::to_string(toSend) +
                       " bytes shown");
  }
  if (ticks.BytesRead() != view.shown) failures.push_back("the status lines count otherwise");
  if (boardEndedEarly) failures.push_back("the board ended early");
  if (sent && *sent != view.shown) {
    failures.push_back("the board sent " + std::to_string(*sent) + " bytes");
  }
  if (!boxes.Requests().empty()) failures.push_back("a box came up: " + boxes.Requests()[0].text);
  for (const std::string& failure : failures) std::cout << "FAILED: " << failure << '\n';
  std::cout << (failures.empty() ? "OK" : "FAILED") << std::endl;
  return failures.empty() ? 0 : 1;
}

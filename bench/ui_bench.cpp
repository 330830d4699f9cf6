// What one full Receive costs the window: rendering 4096 bytes and appending their 129 lines to
// Memo1, with the data view already holding many lines. The cost must not grow with them. And
// what each line kept in the view costs in resident memory.
//
// Each measurement is made two ways: as the program does it (the Receive handler brackets the
// appends of one tick with Lines->BeginUpdate/EndUpdate, so the view takes them as one edit), and
// line by line, as the view took them before the bracket (each line its own edit of the document
// and its own move of the caret).
//
// The Accessible cases make the same ticks with Qt's accessibility on, as a screen reader turns it
// on: every tick then tells its lines to assistive technology as one insertion event, and the
// caret's move. On the offscreen platform, which has no accessibility bus, an update handler
// takes the events in the bridge's place and reads their text as the bridge would; run on xcb
// under an AT-SPI bus (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, see bench/atspi.sh) they go to Qt's
// AT-SPI bridge itself. BM_OffsetQuery asks the view's accessible text what stands at random
// character offsets, which the model's index of line starts answers; BM_FirstQuestionAfterFilling
// asks once, on a view just filled.
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise. For the memory figures,
// run each BM_ResidentPerLine case in a process of its own (--benchmark_filter), so that no
// earlier case has left freed memory behind that the heap could hand out again.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QAccessible>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchPlatform.h"
#include "DataViewFeed.h"
#include "Forms.h"
#include "HexDump.h"
#include "LinkState.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "internal/MemoLines.h"
#include "internal/Peer.h"

namespace {

enum class Feed { LineByLine, OneEditPerTick, Accessible };

// Qt's accessibility on while it lives (with Feed::Accessible), as an assistive technology turns
// it on. Without a bridge of the platform's own, a handler takes the events and copies their
// text, as the bridge does to put it on the bus.
class AccessibilityOn {
 public:
  explicit AccessibilityOn(Feed feed) : on_(feed == Feed::Accessible) {
    if (!on_) return;
    vcl::internal::EnsureQtApplication();
    wasActive_ = QAccessible::isActive();
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
      previous_ = QAccessible::installUpdateHandler(&TakeEvent);
      handled_ = true;
    }
  }
  ~AccessibilityOn() {
    if (!on_) return;
    if (handled_) QAccessible::installUpdateHandler(previous_);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(wasActive_);
  }
  AccessibilityOn(const AccessibilityOn&) = delete;
  AccessibilityOn& operator=(const AccessibilityOn&) = delete;

  static inline std::uint64_t charactersTold = 0;

 private:
  static void TakeEvent(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextInserted) {
      const QString text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
      charactersTold += static_cast<std::uint64_t>(text.toUtf8().size());
    }
  }

  bool on_;
  bool wasActive_ = false;
  bool handled_ = false;
  QAccessible::UpdateHandler previous_ = nullptr;
};

// One shown main window per size of the data view and way of feeding it, filled once through
// the same channel that Receive uses. The benchmark library runs a function several times to
// settle its iteration count; the windows outlive those runs. The timed ticks make a view grow;
// once it holds a tenth more lines than asked, it is filled anew with the clock stopped, so
// every tick meets a view of about the size asked (the counters report the sizes at the end).
class FilledWindows {
 public:
  TForm1& WithLines(int lines, Feed feed) {
    auto& form = forms_[{lines, feed}];
    if (!form) {
      form = std::make_unique<TForm1>(nullptr);
      form->Show();
      quillon::bench::FillDataView(*form, lines);
      Application->ProcessMessages();
    }
    return *form;
  }
  void KeepSize(benchmark::State& state, TForm1& form, int lines) {
    if (form.Memo1->Lines->Count() <= lines + lines / 10) return;
    state.PauseTiming();
    quillon::bench::FillDataView(form, lines);
    Application->ProcessMessages();
    state.ResumeTiming();
  }
  void DropAll() { forms_.clear(); }

 private:
  std::map<std::pair<int, Feed>, std::unique_ptr<TForm1>> forms_;
};

// Made and destroyed by main, while the toolkit is up.
FilledWindows* windows = nullptr;

// Resident memory of the process in kB (VmRSS).
long ResidentKb() { return quillon::bench::ProcessMemoryNow().residentKb; }

// What the heap has handed out, in bytes, capacity that was never touched included.
size_t AllocatedBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void ReportSize(benchmark::State& state, TForm1& form, int linesBefore) {
  state.counters["lines_before"] = linesBefore;
  state.counters["lines_after"] = form.Memo1->Lines->Count();
  state.counters["rss_MB"] = static_cast<double>(ResidentKb()) / 1024.0;
  state.SetItemsProcessed(state.iterations() * 129);  // lines appended
}

// RenderHexDump of a full read and its 129 AppendDataLine calls, as Receive makes them; with
// OneEditPerTick inside the bracket that the Receive handler (TForm1::Button5Click) puts around
// Receive.
void ReceiveTick(TForm1& form, const BYTE* bytes, Feed feed) {
  const bool bracket = feed != Feed::LineByLine;
  if (bracket) form.Memo1->Lines->BeginUpdate();
  for (const std::string& line : quillon::RenderHexDump(bytes, quillon::kRxBufferSize)) {
    form.AppendDataLine(line);
  }
  if (bracket) form.Memo1->Lines->EndUpdate();
}

// The tick alone, without the events it leaves behind.
void BM_ReceiveTickAppend(benchmark::State& state, Feed feed) {
  const AccessibilityOn accessibility(feed);
  const int lines = static_cast<int>(state.range(0));
  TForm1& form = windows->WithLines(lines, feed);
  const BYTE* bytes = quillon::bench::FullRead();
  const int linesBefore = form.Memo1->Lines->Count();
  for (auto _ : state) {
    ReceiveTick(form, bytes, feed);
    windows->KeepSize(state, form, lines);
  }
  ReportSize(state, form, linesBefore);
}

// The tick followed by the events it leaves behind (layout and painting of the view), as the
// message loop serves them before the next tick. This is the tick's whole cost to the window.
void BM_ReceiveTickAppendAndPaint(benchmark::State& state, Feed feed) {
  const AccessibilityOn accessibility(feed);
  const int lines = static_cast<int>(state.range(0));
  TForm1& form = windows->WithLines(lines, feed);
  const BYTE* bytes = quillon::bench::FullRead();
  const int linesBefore = form.Memo1->Lines->Count();
  for (auto _ : state) {
    ReceiveTick(form, bytes, feed);
    Application->ProcessMessages();
    windows->KeepSize(state, form, lines);
  }
  ReportSize(state, form, linesBefore);
}

// The bytes each tick of BM_ResidentPerLine receives: the same read every time, or bytes drawn at
// random for every tick, which nothing in the view can share between lines.
enum class Bytes { OneRead, Random };

// Resident memory per line kept: the growth of the process over range(0) ticks of 4096 bytes
// (129 lines each) appended to a fresh, shown window, each tick followed by its layout and paint.
// Freed memory is given back to the system first, so that the growth counts every page the
// lines touch.
void BM_ResidentPerLine(benchmark::State& state, Feed feed, Bytes kind) {
  const AccessibilityOn accessibility(feed);
  windows->DropAll();
  std::vector<BYTE> reads(quillon::bench::FullRead(),
                          quillon::bench::FullRead() + quillon::kRxBufferSize);
  std::mt19937 random(11);
  const auto nextRead = [&] {
    if (kind == Bytes::Random) {
      for (BYTE& byte : reads) byte = static_cast<BYTE>(random());
    }
    return reads.data();
  };
  const BYTE* bytes = reads.data();
  for (auto _ : state) {
    TForm1 form(nullptr);
    form.Show();
    Application->ProcessMessages();
    // The view's accessible interface is made when a reader first asks for it.
    QAccessible::queryAccessibleInterface(form.Memo1->Peer().Widget());
    // One tick first, so that what the first lines bring once (glyphs, caches of the font
    // engine) does not count as the lines' own.
    ReceiveTick(form, bytes, feed);
    Application->ProcessMessages();
    const int linesBefore = form.Memo1->Lines->Count();
    malloc_trim(0);
    const long before = ResidentKb();
    const size_t allocatedBefore = AllocatedBytes();
    for (int tick = 0; tick < state.range(0); ++tick) {
      ReceiveTick(form, nextRead(), feed);
      Application->ProcessMessages();
    }
    const long after = ResidentKb();
    const size_t allocatedAfter = AllocatedBytes();
    const int lines = form.Memo1->Lines->Count() - linesBefore;
    state.counters["lines"] = lines;
    state.counters["allocated_per_line"] =
        static_cast<double>(allocatedAfter - allocatedBefore) / lines;
    state.counters["growth_MB"] = static_cast<double>(after - before) / 1024.0;
    state.counters["bytes_per_line"] = static_cast<double>(after - before) * 1024.0 / lines;
  }
}

// What stands at a character offset, asked of the view's accessible text: with LineAt the line
// that holds it (the index finds the line, whose text is then read), with CharacterRect where the
// character is drawn (the index alone places it; most offsets are out of sight, which the answer
// says). The offsets are random over the whole text, so at a million lines most queries read
// the index and the line from memory that is not in the processor's caches; or, with InSight,
// random within the last lines, which the view shows and a screen reader reads as they come:
// the same query at every size.
enum class Query { LineAt, CharacterRect, LineAtInSight, CharacterRectInSight };

// The characters of about as many dump lines as the view shows at the end.
constexpr int kInSightCharacters = 40 * 90;

void BM_OffsetQuery(benchmark::State& state, Query query) {
  const AccessibilityOn accessibility(Feed::Accessible);
  const int lines = static_cast<int>(state.range(0));
  TForm1& form = windows->WithLines(lines, Feed::Accessible);
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(form.Memo1->Peer().Widget())->textInterface();
  const int count = text->characterCount();
  const bool inSight = query == Query::LineAtInSight || query == Query::CharacterRectInSight;
  const int span = inSight ? std::min(count, kInSightCharacters) : count;
  std::uint32_t random = 17;
  int start = 0;
  int end = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    random = random * 1664525u + 1013904223u;
    const int offset = count - span + static_cast<int>(random % static_cast<std::uint32_t>(span));
    if (query == Query::LineAt || query == Query::LineAtInSight) {
      found += text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end).size();
    } else {
      found += text->characterRect(offset).height();
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["lines"] = form.Memo1->Lines->Count();
}

// The first questions a screen reader asks of a view just filled, as it asks them through AT-SPI:
// the line at an offset near the end, and where a character stands, timed one by one (manual
// time) on a fresh window filled to range(0) lines outside the clock. Whatever the view keeps
// for such questions must be ready when the fill ends, not made by the first of them.
void BM_FirstQuestionAfterFilling(benchmark::State& state, Query query) {
  const AccessibilityOn accessibility(Feed::Accessible);
  windows->DropAll();
  const int lines = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TForm1 form(nullptr);
    form.Show();
    quillon::bench::FillDataView(form, lines);
    Application->ProcessMessages();
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(form.Memo1->Peer().Widget())->textInterface();
    const auto start = std::chrono::steady_clock::now();
    const int count = text->characterCount();
    int found = 0;
    int from = 0;
    int to = 0;
    if (query == Query::LineAt) {
      found = static_cast<int>(
          text->textAtOffset(count - 100, QAccessible::LineBoundary, &from, &to).size());
    } else {
      found = text->characterRect(count / 2).height() + text->characterRect(count - 1).height();
    }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(found);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.counters["lines"] = form.Memo1->Lines->Count();
  }
}

// The user's edit in the middle of the data view's text, as the model takes it: a character typed
// into a dump line at a random place, then taken out again (as Undo does), the line back as it
// was. The cost is the lines' chunk made anew and the pending step of the chunks' indexes, the
// same whatever the view holds. The text is the model's alone: no window, no layout.
void BM_EditInTheMiddle(benchmark::State& state) {
  static std::map<int, vcl::internal::MemoLines> models;
  const int lines = static_cast<int>(state.range(0));
  vcl::internal::MemoLines& model = models[lines];
  if (model.BlockCount() == 1) {
    BYTE bytes[quillon::kRxBufferSize];
    for (int i = 0; i < quillon::kRxBufferSize; ++i) bytes[i] = static_cast<BYTE>(i * 131 + 7);
    const auto dump = quillon::RenderHexDump(bytes, quillon::kRxBufferSize);
    for (int i = 0; i < lines; ++i) model.AddLine(dump[static_cast<size_t>(i) % 128]);
  }
  std::uint32_t random = 5;
  for (auto _ : state) {
    random = random * 1664525u + 1013904223u;
    const int block = lines / 4 + static_cast<int>(random % static_cast<std::uint32_t>(lines / 2));
    const vcl::internal::BytePlace at{block, 11};
    model.Replace(at, at, "7");
    model.Replace(at, {block, 12}, {});
  }
  state.counters["lines"] = model.StringCount();
}

void ViewSizes(benchmark::internal::Benchmark* b) {
  b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}

// The ticks as the program makes them also at ten million lines held, about a day of
// acquisition at line rate (a view of that size takes about half a gigabyte and some seconds to
// fill, once per size and feed).
void ViewSizesToADay(benchmark::internal::Benchmark* b) {
  ViewSizes(b);
  b->Arg(10'000'000);
}

// Past INT_MAX characters: 25 million dump lines, about a weekend of acquisition (over a
// gigabyte, and a minute or more to fill).
void ViewSizesPastIntMax(benchmark::internal::Benchmark* b) {
  ViewSizesToADay(b);
  b->Arg(25'000'000);
}

// 160 ticks: 20,640 lines; 1600 ticks: 206,400 lines.
BENCHMARK_CAPTURE(BM_ResidentPerLine, OneEditPerTick, Feed::OneEditPerTick, Bytes::OneRead)
    ->Arg(160)
    ->Arg(1600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResidentPerLine, RandomBytes, Feed::OneEditPerTick, Bytes::Random)
    ->Arg(160)
    ->Arg(1600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResidentPerLine, Accessible, Feed::Accessible, Bytes::OneRead)
    ->Arg(160)
    ->Arg(1600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResidentPerLine, LineByLine, Feed::LineByLine, Bytes::OneRead)
    ->Arg(160)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReceiveTickAppend, OneEditPerTick, Feed::OneEditPerTick)
    ->Apply(ViewSizesToADay);
BENCHMARK_CAPTURE(BM_ReceiveTickAppendAndPaint, OneEditPerTick, Feed::OneEditPerTick)
    ->Apply(ViewSizesPastIntMax);
BENCHMARK_CAPTURE(BM_ReceiveTickAppend, Accessible, Feed::Accessible)->Apply(ViewSizes);
BENCHMARK_CAPTURE(BM_ReceiveTickAppendAndPaint, Accessible, Feed::Accessible)
    ->Apply(ViewSizesToADay);
BENCHMARK_CAPTURE(BM_OffsetQuery, LineAt, Query::LineAt)->Apply(ViewSizes);
BENCHMARK_CAPTURE(BM_OffsetQuery, CharacterRect, Query::CharacterRect)->Apply(ViewSizes);
BENCHMARK_CAPTURE(BM_OffsetQuery, LineAtInSight, Query::LineAtInSight)->Apply(ViewSizes);
BENCHMARK_CAPTURE(BM_OffsetQuery, CharacterRectInSight, Query::CharacterRectInSight)
    ->Apply(ViewSizes);
BENCHMARK(BM_EditInTheMiddle)->Apply(ViewSizesToADay);
BENCHMARK_CAPTURE(BM_FirstQuestionAfterFilling, LineAt, Query::LineAt)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstQuestionAfterFilling, CharacterRect, Query::CharacterRect)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReceiveTickAppend, LineByLine, Feed::LineByLine)->Apply(ViewSizes);
BENCHMARK_CAPTURE(BM_ReceiveTickAppendAndPaint, LineByLine, Feed::LineByLine)->Apply(ViewSizes);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  windows = new FilledWindows;
  benchmark::RunSpecifiedBenchmarks();
  delete windows;
  benchmark::Shutdown();
  return 0;
}

// What one full Receive costs the window on Windows, and what each line kept in the data view
// costs in memory: ui_bench's ReceiveTick and BM_ResidentPerLine for the Win32 build, timed by
// this program itself (Google Benchmark is not built for mingw-w64). Only the public widget API
// is used, so the same program measures whatever window Memo1 is made of.
//
// A tick is what a Receive of a full read does to the window: RenderHexDump of 4096 bytes, its
// 129 lines appended through TForm1::AppendDataLine inside Lines->BeginUpdate/EndUpdate (as the
// Receive handler brackets them), then the paint, forced at once (RDW_UPDATENOW), and the events
// the tick left. For each size the real TForm1, shown at its designed size, is filled with that
// many lines, then ticks are timed in rounds; once the ticks have made the view a tenth larger it
// is filled anew outside the clocks, so every tick meets about the size asked.
//
// Wall time is taken around each tick (QueryPerformanceCounter). The thread's CPU clock advances
// in steps (10 ms under Wine), too coarse for one tick, so CPU time is read around runs of ticks
// and summed over a round of at least --round-ms of wall time; the figure is the median over the
// rounds of a round's CPU time per tick.
//
// The memory figure is measured first, in the fresh process, as BM_ResidentPerLine does: a new
// shown window, one tick of warm-up, then the growth of the working set (and of the private
// bytes) over --resident-ticks ticks, each painted, per line they appended.
//
// The edit messages that ask about rows are timed too, in-process, on views of --question-sizes
// lines just filled: the first question after the fill, then the median of many; then the first
// after a resize of the view, and the wall time the message loop takes to count the rows again.
//
// Then what a screen reader's calls of UI Automation's Text pattern cost on a view of --uia-lines
// lines, as its reading of a key press makes them: GetSelection, a line around the caret
// (ExpandToEnclosingUnit and GetText(-1)), Move by a line, RangeFromPoint, GetVisibleRanges and
// GetBoundingRectangles of the rows in sight. Each is called directly on the data view's element
// (the backend's MemoUia.h), --uia-calls times, each call timed; the figures are the median, the
// 95th percentile and the slowest call.
//
// Before the first size, ticks run unmeasured for --warmup-ms of wall time.
//
// Usage: ui_bench_win32 [--sizes N[,N...]] [--question-sizes N[,N...]] [--rounds R]
//                       [--round-ms MS] [--warmup-ms MS] [--resident-ticks T] [--uia-lines N]
//                       [--uia-calls C]
// Defaults: sizes 10000,100000,1000000, question sizes 1000000,10000000, 7 rounds of 1000 ms,
// 3000 ms of warm-up,
// 160 resident ticks (0: none), 1000000 lines and 200 calls for UI Automation (0 lines: none).
// Prints one figure a line. Exits 1 when the view does not hold exactly the lines appended, or
// a Text pattern call does not answer what the view holds.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchPlatform.h"
#include "DataViewFeed.h"
#include "Forms.h"
#include "HexDump.h"
#include "LinkState.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "internal/MemoUia.h"
#include "internal/MemoView.h"

namespace {

using quillon::bench::FullRead;
using quillon::bench::PaintNow;
using quillon::bench::ProcessCpuMs;
using quillon::bench::ThreadCpuMs;
using quillon::bench::WallMs;

struct Options {
  std::vector<int> sizes{10'000, 100'000, 1'000'000};
  std::vector<int> questionSizes{1'000'000, 10'000'000};
  int rounds = 7;
  double roundMs = 1000;
  int residentTicks = 160;
  int uiaLines = 1'000'000;
  int uiaCalls = 200;
  double warmupMs = 3000;
};

const std::vector<std::string>& TickLines() {
  static const std::vector<std::string> lines =
      quillon::RenderHexDump(FullRead(), quillon::kRxBufferSize);
  return lines;
}

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string WindowClassOf(const TWinControl& control) {
  char name[64] = {};
  GetClassNameA(control.Handle(), name, sizeof name);
  return name;
}

// The paint the last changes left, at once, then the other events they left, as the message
// loop serves them before the next tick.
void PaintAndServe(TForm1& form) {
  PaintNow(form);
  Application->ProcessMessages();
}

// A shown main window at its designed size, as the program shows it.
std::unique_ptr<TForm1> ShownForm() {
  auto form = std::make_unique<TForm1>(nullptr);
  form->Show();
  PaintAndServe(*form);
  return form;
}

// Empties the view and puts `lines` dump lines into it, painted; returns how many it holds.
int Fill(TForm1& form, int lines) {
  quillon::bench::FillDataView(form, lines);
  PaintAndServe(form);
  return lines;
}

struct TickTimes {
  double wallMs = 0;
  double appendWallMs = 0;
};

// One Receive of a full read, as the window takes it, and its paint.
TickTimes ReceiveTick(TForm1& form) {
  const double start = WallMs();
  form.Memo1->Lines->BeginUpdate();
  for (const std::string& line : quillon::RenderHexDump(FullRead(), quillon::kRxBufferSize)) {
    form.AppendDataLine(line);
  }
  form.Memo1->Lines->EndUpdate();
  const double appended = WallMs();
  PaintAndServe(form);
  return {WallMs() - start, appended - start};
}

// The view holds `held` lines, the last ones a tick's: false (and says why) when it does not.
bool HoldsTicks(TForm1& form, int held, const std::string& what) {
  const std::vector<std::string>& tick = TickLines();
  const int count = form.Memo1->Lines->Count();
  std::string error;
  if (count != held) {
    error = "holds " + std::to_string(count) + " lines, " + std::to_string(held) + " appended";
  } else if (form.Memo1->Lines->Strings(held - 2) != tick[tick.size() - 2] ||
             form.Memo1->Lines->Strings(held - 1) != tick.back()) {
    error = "its last lines are not the last tick's";
  }
  if (error.empty()) return true;
  std::cout << "FAILED: " << what << ": the view " << error << std::endl;
  return false;
}

void Figure(const std::string& name, double value, const char* unit) {
  std::printf("%s: %.3f%s\n", name.c_str(), value, unit);
  std::fflush(stdout);
}

bool MeasureResident(int ticks) {
  const auto form = ShownForm();
  // One tick first, so that what the first lines bring once (fonts, the control's first
  // buffers) does not count as the lines' own.
  ReceiveTick(*form);
  const int before = form->Memo1->Lines->Count();
  const quillon::bench::ProcessMemory start = quillon::bench::ProcessMemoryNow();
  for (int tick = 0; tick < ticks; ++tick) ReceiveTick(*form);
  const quillon::bench::ProcessMemory end = quillon::bench::ProcessMemoryNow();
  const int lines = form->Memo1->Lines->Count() - before;
  const int expected = ticks * static_cast<int>(TickLines().size());
  std::printf("resident: %d ticks appended %d lines to a fresh window, each tick painted\n", ticks,
              lines);
  std::printf("resident: working set %ld kB -> %ld kB, private bytes %ld kB -> %ld kB\n",
              start.residentKb, end.residentKb, start.privateKb, end.privateKb);
  Figure("resident bytes per line (working set)",
         static_cast<double>(end.residentKb - start.residentKb) * 1024.0 / lines, "");
  Figure("private bytes per line (pagefile usage)",
         static_cast<double>(end.privateKb - start.privateKb) * 1024.0 / lines, "");
  return HoldsTicks(*form, before + expected, "resident");
}

struct ServedTimes {
  double wallMs = 0;
  double longestMessageMs = 0;  // the longest the loop waited for a message to be served
};

// Serves the messages until the view's rows are all counted at its width.
ServedTimes ServeUntilRowsCounted(HWND memo) {
  const vcl::internal::MemoLayout& layout = vcl::internal::MemoView::Of(memo)->Editor().Layout();
  ServedTimes times;
  const double start = WallMs();
  MSG message{};
  while (layout.HasStaleRows()) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      const double served = WallMs();
      DispatchMessageA(&message);
      times.longestMessageMs = std::max(times.longestMessageMs, WallMs() - served);
    } else {
      WaitMessage();
    }
  }
  times.wallMs = WallMs() - start;
  return times;
}

// What a resize costs the questions about rows: Memo1 made kNarrowerBy pixels narrower, then the
// first EM_GETLINECOUNT and EM_LINEFROMCHAR of the last character after it timed, and the wall
// time the message loop takes to count the rows again at the new width.
template <typename Ask>
bool MeasureQuestionsAfterResize(HWND memo, const std::string& name, const Ask& ask) {
  constexpr int kNarrowerBy = 40;
  RECT outer{};
  GetWindowRect(memo, &outer);
  double start = WallMs();
  SetWindowPos(memo, nullptr, 0, 0, outer.right - outer.left - kNarrowerBy,
               outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Figure(name + ": resize ms", WallMs() - start, "");
  double ms = 0;
  const LRESULT rows = ask(EM_GETLINECOUNT, 0, ms);
  Figure(name + ": first EM_GETLINECOUNT after a resize ms", ms, "");
  const LRESULT length = SendMessageA(memo, WM_GETTEXTLENGTH, 0, 0);
  const LRESULT lastRow = ask(EM_LINEFROMCHAR, static_cast<WPARAM>(length - 1), ms);
  Figure(name + ": first EM_LINEFROMCHAR of the last character after a resize ms", ms, "");
  const ServedTimes served = ServeUntilRowsCounted(memo);
  Figure(name + ": rows counted again, the messages served, in", served.wallMs / 1000, " s");
  Figure(name + ": the longest message served meanwhile ms", served.longestMessageMs, "");
  const LRESULT counted = SendMessageA(memo, EM_GETLINECOUNT, 0, 0);
  std::printf("%s: %ld rows before the resize, %ld when counted again\n", name.c_str(),
              static_cast<long>(rows), static_cast<long>(counted));
  // Until then the rows of a block are those counted before, the row in it the new one.
  return lastRow > 0 &&
         SendMessageA(memo, EM_LINEFROMCHAR, static_cast<WPARAM>(length - 1), 0) == counted - 2;
}

// The edit messages that ask about rows, as a screen reader or an automation tool sends them to
// the data view, timed in-process on a view just filled: the first of each (the first question
// after filling included), then the median of many at random offsets. Each answer is checked
// against the others: the row of an offset starts at or before it, and the next row after it.
bool MeasureRowQuestions(int size) {
  const std::string name = "row questions at " + std::to_string(size) + " lines";
  const auto form = ShownForm();
  Fill(*form, size);
  const HWND memo = form->Memo1->Handle();
  const auto ask = [&](UINT message, WPARAM wParam, double& ms) {
    const double start = WallMs();
    const LRESULT result = SendMessageA(memo, message, wParam, 0);
    ms = WallMs() - start;
    return result;
  };
  double firstMs = 0;
  const LRESULT rows = ask(EM_GETLINECOUNT, 0, firstMs);
  Figure(name + ": first EM_GETLINECOUNT ms", firstMs, "");
  const LRESULT length = SendMessageA(memo, WM_GETTEXTLENGTH, 0, 0);
  double ms = 0;
  const LRESULT lastRow = ask(EM_LINEFROMCHAR, static_cast<WPARAM>(length - 1), ms);
  Figure(name + ": first EM_LINEFROMCHAR ms", ms, "");
  const LRESULT lastStart = ask(EM_LINEINDEX, static_cast<WPARAM>(lastRow), ms);
  Figure(name + ": first EM_LINEINDEX ms", ms, "");
  ask(EM_POSFROMCHAR, static_cast<WPARAM>(length / 2), ms);
  Figure(name + ": first EM_POSFROMCHAR ms", ms, "");
  bool ok = rows >= size && lastRow == rows - 2 && lastStart <= length - 1;

  struct Question {
    const char* name;
    UINT message;
  };
  std::uint32_t random = 7;
  for (const Question question :
       {Question{"EM_LINEFROMCHAR", EM_LINEFROMCHAR}, Question{"EM_LINEINDEX", EM_LINEINDEX},
        Question{"EM_POSFROMCHAR", EM_POSFROMCHAR}, Question{"EM_GETLINECOUNT", EM_GETLINECOUNT}}) {
    std::vector<double> times;
    for (int i = 0; i < 2000; ++i) {
      random = random * 1664525u + 1013904223u;
      const LRESULT range = question.message == EM_LINEINDEX ? rows : length;
      const auto at = static_cast<WPARAM>(random % static_cast<std::uint32_t>(range));
      const LRESULT answer = ask(question.message, at, ms);
      times.push_back(ms);
      if (question.message == EM_LINEFROMCHAR) {
        const LRESULT start = SendMessageA(memo, EM_LINEINDEX, static_cast<WPARAM>(answer), 0);
        const LRESULT next = SendMessageA(memo, EM_LINEINDEX, static_cast<WPARAM>(answer + 1), 0);
        ok = ok && start <= static_cast<LRESULT>(at) &&
             (next == -1 || next > static_cast<LRESULT>(at));
      }
    }
    Figure(name + ": " + question.name + " ms (median of 2000)", Median(times), "");
  }
  ok = MeasureQuestionsAfterResize(memo, name, ask) && ok;
  if (!ok) std::cout << "FAILED: " << name << ": the answers disagree" << std::endl;
  return ok;
}

// Ticks, unmeasured, until warmupMs have passed: a process under Wine shares the machine with
// the services Wine starts beside it for its first seconds, and its first paints fill the caches
// of fonts and glyphs. Prints what the ticks cost, for comparison.
void WarmUp(double warmupMs) {
  if (warmupMs <= 0) return;
  const auto form = ShownForm();
  const double start = WallMs();
  const double cpuStart = ProcessCpuMs();
  int ticks = 0;
  for (; WallMs() - start < warmupMs; ++ticks) {
    if (form->Memo1->Lines->Count() > 100'000) form->ClearDataView();
    ReceiveTick(*form);
  }
  Figure("warm-up: " + std::to_string(ticks) + " ticks, tick CPU ms (process)",
         (ProcessCpuMs() - cpuStart) / ticks, "");
}

struct SizeFigures {
  double cpuMs = NAN;
  double wallMs = NAN;
};

// Ticks at one size of the view, in rounds; prints its figures.
bool MeasureSize(int size, const Options& options, SizeFigures& figures) {
  const std::string name = "lines " + std::to_string(size);
  const auto form = ShownForm();
  const int tickLines = static_cast<int>(TickLines().size());
  // At small sizes a tenth is less than a tick: then one tick between fills.
  const int limit = std::max(size + size / 10, size + tickLines);
  const long residentBefore = quillon::bench::ProcessMemoryNow().residentKb;
  const double fillStart = WallMs();
  int held = Fill(*form, size);
  Figure(name + ": filled in", (WallMs() - fillStart) / 1000.0, " s");
  // What the fill kept, over the lines it put: the heap may hand out again what an earlier size
  // freed, so this counts from below; the resident figure above counts every page.
  Figure(name + ": working set growth per line filled",
         static_cast<double>(quillon::bench::ProcessMemoryNow().residentKb - residentBefore) *
             1024.0 / held,
         " B");
  ReceiveTick(*form);  // the first tick at this size lays out what the fill left
  held += tickLines;

  std::vector<double> tickWall, appendWall, paintWall, roundCpu, roundProcessCpu;
  int refills = 0;
  for (int round = 0; round < options.rounds; ++round) {
    double wall = 0, cpu = 0, processCpu = 0;
    int ticks = 0;
    while (wall < options.roundMs) {
      if (held + tickLines > limit) {
        held = Fill(*form, size);
        ++refills;
      }
      // A run of ticks between fills, its CPU time read at both ends.
      const double cpuStart = ThreadCpuMs();
      const double processStart = ProcessCpuMs();
      do {
        const TickTimes times = ReceiveTick(*form);
        held += tickLines;
        ++ticks;
        wall += times.wallMs;
        tickWall.push_back(times.wallMs);
        appendWall.push_back(times.appendWallMs);
        paintWall.push_back(times.wallMs - times.appendWallMs);
      } while (wall < options.roundMs && held + tickLines <= limit);
      cpu += ThreadCpuMs() - cpuStart;
      processCpu += ProcessCpuMs() - processStart;
    }
    roundCpu.push_back(cpu / ticks);
    roundProcessCpu.push_back(processCpu / ticks);
  }
  std::printf("%s: %d rounds, %zu ticks, view filled anew %d times (held %d to %d lines)\n",
              name.c_str(), options.rounds, tickWall.size(), refills, size, limit);
  figures.cpuMs = Median(roundCpu);
  figures.wallMs = Median(tickWall);
  Figure(name + ": tick CPU ms (thread, median of rounds)", figures.cpuMs, "");
  Figure(name + ": tick CPU ms (process, median of rounds)", Median(roundProcessCpu), "");
  Figure(name + ": tick wall ms (median)", figures.wallMs, "");
  Figure(name + ": append wall ms (median)", Median(appendWall), "");
  Figure(name + ": paint wall ms (median)", Median(paintWall), "");
  const bool measured = figures.wallMs > 0 && figures.cpuMs >= 0;
  if (!measured) std::cout << "FAILED: " << name << ": the clocks gave no time" << std::endl;
  return HoldsTicks(*form, held, name) && measured;
}

// ---- UI Automation's Text pattern ----

namespace uia = vcl::internal::uia;

// Times calls of one Text pattern operation; prints the median and the slowest. False (and
// says why) when a call fails its check.
bool TimeCalls(const std::string& name, int calls, const std::function<bool()>& call) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(calls));
  for (int i = 0; i < calls; ++i) {
    const double start = WallMs();
    const bool answered = call();
    times.push_back(WallMs() - start);
    if (!answered) {
      std::cout << "FAILED: " << name << ": call " << i << " did not answer as the view holds"
                << std::endl;
      return false;
    }
  }
  std::sort(times.begin(), times.end());
  Figure(name + ": median ms", Median(times), "");
  Figure(name + ": 95th percentile ms", times[times.size() * 95 / 100], "");
  Figure(name + ": slowest ms", times.back(), "");
  return true;
}

// The first range of the ranges that get (GetSelection, GetVisibleRanges) answers, with a
// reference held for the caller; null when it answers none.
using RangesCall = HRESULT (STDMETHODCALLTYPE uia::ITextProvider::*)(SAFEARRAY**);
uia::ITextRangeProvider* FirstRange(uia::ITextProvider* text, RangesCall get) {
  SAFEARRAY* array = nullptr;
  if (FAILED((text->*get)(&array)) || array == nullptr) return nullptr;
  LONG index = 0;
  IUnknown* item = nullptr;
  SafeArrayGetElement(array, &index, &item);
  SafeArrayDestroy(array);
  if (item == nullptr) return nullptr;
  void* range = nullptr;
  item->QueryInterface(uia::kTextRangeProviderId, &range);
  item->Release();
  return static_cast<uia::ITextRangeProvider*>(range);
}

// Whether get answers a range; the range is let go.
bool AnswersARange(uia::ITextProvider* text, RangesCall get) {
  uia::ITextRangeProvider* range = FirstRange(text, get);
  if (range != nullptr) range->Release();
  return range != nullptr;
}

std::wstring TakeText(BSTR text) {
  std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

// Times calls of get (named call); then the first range it answers, or null after saying that
// none came.
uia::ITextRangeProvider* TimeRanges(const std::string& name, int calls, uia::ITextProvider* text,
                                    RangesCall get, const char* call, bool& ok) {
  ok &= TimeCalls(name + ": " + call, calls, [&] { return AnswersARange(text, get); });
  uia::ITextRangeProvider* range = FirstRange(text, get);
  if (range == nullptr) std::cout << "FAILED: " << name << ": " << call << ": none" << std::endl;
  return range;
}

bool MeasureTextPattern(int lines, int calls) {
  const std::string name = "text pattern, lines " + std::to_string(lines);
  const auto form = ShownForm();
  Fill(*form, lines);
  IRawElementProviderSimple* element = vcl::internal::MemoUiaElementOf(form->Memo1->Handle());
  IUnknown* pattern = nullptr;
  element->GetPatternProvider(UIA_TextPatternId, &pattern);
  void* provider = nullptr;
  if (pattern != nullptr) pattern->QueryInterface(uia::kTextProviderId, &provider);
  auto* text = static_cast<uia::ITextProvider*>(provider);
  if (text == nullptr) {
    std::cout << "FAILED: " << name << ": no Text pattern" << std::endl;
    return false;
  }
  // After a fill the caret stands on the empty line after the last one, as after a Receive. A
  // line to UI Automation is a row: the last dump line's last row (the row before the empty
  // one), as the edit messages read it, with its line break.
  const HWND memo = form->Memo1->Handle();
  const auto rowCount = static_cast<WPARAM>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
  std::wstring lastLineText(1024, L'\0');
  const auto room = static_cast<WORD>(lastLineText.size());
  std::memcpy(lastLineText.data(), &room, sizeof room);
  lastLineText.resize(static_cast<size_t>(
      SendMessageW(memo, EM_GETLINE, rowCount - 2, reinterpret_cast<LPARAM>(lastLineText.data()))));
  lastLineText += L"\n";
  RECT client{};
  GetClientRect(form->Memo1->Handle(), &client);
  POINT middle{client.right / 2, client.bottom / 2};
  ClientToScreen(form->Memo1->Handle(), &middle);

  bool ok = true;
  uia::ITextRangeProvider* line =
      TimeRanges(name, calls, text, &uia::ITextProvider::GetSelection, "GetSelection", ok);
  if (line == nullptr) return false;
  int moved = 0;
  line->Move(uia::TextUnit_Line, -1, &moved);  // onto the last line
  ok &= TimeCalls(name + ": ExpandToEnclosingUnit(line) + GetText(-1)", calls, [&] {
    BSTR value = nullptr;
    return SUCCEEDED(line->ExpandToEnclosingUnit(uia::TextUnit_Line)) &&
           SUCCEEDED(line->GetText(-1, &value)) && TakeText(value) == lastLineText;
  });
  int step = -1;
  ok &= TimeCalls(name + ": Move(line)", calls, [&] {
    int done = 0;
    const bool answered = SUCCEEDED(line->Move(uia::TextUnit_Line, step, &done));
    const bool expected = done == step;
    step = -step;
    return answered && expected;
  });
  line->Release();
  ok &= TimeCalls(name + ": RangeFromPoint", calls, [&] {
    uia::ITextRangeProvider* at = nullptr;
    const uia::UiaPoint point{static_cast<double>(middle.x), static_cast<double>(middle.y)};
    if (FAILED(text->RangeFromPoint(point, &at)) || at == nullptr) return false;
    at->Release();
    return true;
  });
  uia::ITextRangeProvider* visible =
      TimeRanges(name, calls, text, &uia::ITextProvider::GetVisibleRanges, "GetVisibleRanges", ok);
  if (visible == nullptr) return false;
  size_t rows = 0;
  ok &= TimeCalls(name + ": GetBoundingRectangles(rows in sight)", calls, [&] {
    SAFEARRAY* array = nullptr;
    if (FAILED(visible->GetBoundingRectangles(&array)) || array == nullptr) return false;
    rows = array->rgsabound[0].cElements / 4;
    SafeArrayDestroy(array);
    return rows > 1;
  });
  std::printf("%s: %zu rows in sight\n", name.c_str(), rows);
  visible->Release();
  text->Release();
  pattern->Release();
  element->Release();
  return ok;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    try {
      if (arg == "--sizes") {
        options.sizes.clear();
        std::istringstream list(value);
        for (std::string size; std::getline(list, size, ',');) {
          options.sizes.push_back(std::stoi(size));
        }
      } else if (arg == "--question-sizes") {
        options.questionSizes.clear();
        std::istringstream list(value);
        for (std::string size; std::getline(list, size, ',');) {
          options.questionSizes.push_back(std::stoi(size));
        }
      } else if (arg == "--rounds") {
        options.rounds = std::stoi(value);
      } else if (arg == "--round-ms") {
        options.roundMs = std::stod(value);
      } else if (arg == "--resident-ticks") {
        options.residentTicks = std::stoi(value);
      } else if (arg == "--uia-lines") {
        options.uiaLines = std::stoi(value);
      } else if (arg == "--warmup-ms") {
        options.warmupMs = std::stod(value);
      } else if (arg == "--uia-calls") {
        options.uiaCalls = std::stoi(value);
      } else {
        return false;
      }
    } catch (const std::exception&) {
      return false;
    }
  }
  const bool sizesValid =
      std::all_of(options.sizes.begin(), options.sizes.end(), [](int size) { return size >= 2; });
  return sizesValid && options.rounds > 0 && options.roundMs > 0 && options.warmupMs >= 0 &&
         options.residentTicks >= 0 && options.uiaLines >= 0 && options.uiaCalls > 0;
}

int Run(const Options& options) {
  bool ok = true;
  {
    const auto form = ShownForm();
    std::printf("data view: Memo1 is a window of class %s\n", WindowClassOf(*form->Memo1).c_str());
  }
  Figure("thread CPU clock step", quillon::bench::ThreadCpuStepMs(), " ms");
  if (options.residentTicks > 0) ok = MeasureResident(options.residentTicks) && ok;
  for (const int size : options.questionSizes) ok = MeasureRowQuestions(size) && ok;
  if (!options.sizes.empty()) WarmUp(options.warmupMs);
  std::vector<SizeFigures> figures(options.sizes.size());
  for (size_t i = 0; i < options.sizes.size(); ++i) {
    ok = MeasureSize(options.sizes[i], options, figures[i]) && ok;
  }
  if (options.uiaLines > 0) ok = MeasureTextPattern(options.uiaLines, options.uiaCalls) && ok;
  if (options.sizes.size() > 1) {
    const std::string ratio =
        "ratio " + std::to_string(options.sizes.back()) + "/" + std::to_string(options.sizes[0]);
    Figure(ratio + ": tick CPU", figures.back().cpuMs / figures[0].cpuMs, "");
    Figure(ratio + ": tick wall", figures.back().wallMs / figures[0].wallMs, "");
  }
  std::cout << (ok ? "OK" : "FAILED") << std::endl;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr
        << "usage: ui_bench_win32 [--sizes N[,N...]] [--question-sizes N[,N...]] "
           "[--rounds R] [--round-ms MS] [--warmup-ms MS] [--resident-ticks T] [--uia-lines N] "
           "[--uia-calls C]\n";
    return 2;
  }
  try {
    quillon::bench::PrepareWindowSystem();
    Application->Initialize();
    return Run(options);
  } catch (const std::exception& e) {
    std::cerr << "ui_bench_win32: " << e.what() << '\n';
    return 1;
  }
}

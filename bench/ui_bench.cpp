// What one full Receive costs the window: rendering 4096 bytes and appending their 129 lines to
// Memo1, with the data view already holding many lines. The cost must not grow with them.
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Forms.h"
#include "HexDump.h"
#include "LinkState.h"
#include "Unit1.h"

namespace {

// One shown main window per size of the data view, filled once through the same channel that
// Receive uses. The benchmark library runs a function several times to settle its iteration
// count; the windows outlive those runs, so each is filled only once and keeps growing by the
// lines that the timed ticks append (the counters report how many it held at the end).
class FilledWindows {
 public:
  TForm1& WithLines(int lines) {
    auto& form = forms_[lines];
    if (!form) {
      form = std::make_unique<TForm1>(nullptr);
      form->Show();
      Fill(*form, lines);
      Application->ProcessMessages();
    }
    return *form;
  }

 private:
  static void Fill(TForm1& form, int lines) {
    BYTE bytes[quillon::kRxBufferSize];
    for (int i = 0; i < quillon::kRxBufferSize; ++i) bytes[i] = static_cast<BYTE>(i * 131 + 7);
    const auto dump = quillon::RenderHexDump(bytes, quillon::kRxBufferSize);
    form.ClearDataView();
    for (int i = 0; i < lines; ++i) form.AppendDataLine(dump[static_cast<size_t>(i) % 128]);
  }

  std::map<int, std::unique_ptr<TForm1>> forms_;
};

// Made and destroyed by main, while the toolkit is up.
FilledWindows* windows = nullptr;
FilledWindows& Windows() { return *windows; }

const BYTE* FullRead() {
  static BYTE bytes[quillon::kRxBufferSize];
  for (int i = 0; i < quillon::kRxBufferSize; ++i) bytes[i] = static_cast<BYTE>(i * 31);
  return bytes;
}

// Resident memory of the process in MB, from /proc/self/status.
double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

void ReportSize(benchmark::State& state, TForm1& form, int linesBefore) {
  state.counters["lines_before"] = linesBefore;
  state.counters["lines_after"] = form.Memo1->Lines->Count();
  state.counters["rss_MB"] = ResidentMb();  // the whole process, every window so far included
  state.SetItemsProcessed(state.iterations() * 129);  // lines appended
}

// RenderHexDump of a full read and its 129 AppendDataLine calls, as Receive makes them.
void ReceiveTick(TForm1& form, const BYTE* bytes) {
  for (const std::string& line : quillon::RenderHexDump(bytes, quillon::kRxBufferSize)) {
    form.AppendDataLine(line);
  }
}

// Receive ticks on a data view of state.range(0) lines; with `paint`, each tick is followed by the
// events it leaves behind (layout and painting of the view), as the message loop serves them
// before the next tick.
void BM_ReceiveTick(benchmark::State& state, bool paint) {
  TForm1& form = Windows().WithLines(static_cast<int>(state.range(0)));
  const BYTE* bytes = FullRead();
  const int linesBefore = form.Memo1->Lines->Count();
  for (auto _ : state) {
    ReceiveTick(form, bytes);
    if (paint) Application->ProcessMessages();
  }
  ReportSize(state, form, linesBefore);
}

void DataViewSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_ReceiveTick, Append, false)->Apply(DataViewSizes);
BENCHMARK_CAPTURE(BM_ReceiveTick, AppendAndPaint, true)->Apply(DataViewSizes);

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

// Costs of the conversion and of the hex dump at their largest inputs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "HexConvert.h"
#include "HexDump.h"
#include "support/HexText.h"
#include "support/RecordingChannels.h"
#include "support/TempDir.h"

namespace quillon {
namespace {

void BM_RenderHexDump4096(benchmark::State& state) {
  BYTE bytes[kRxBufferSize];
  for (int i = 0; i < kRxBufferSize; ++i) bytes[i] = static_cast<BYTE>(i * 31);
  for (auto _ : state) {
    auto lines = RenderHexDump(bytes, kRxBufferSize);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(state.iterations() * kRxBufferSize);
}
BENCHMARK(BM_RenderHexDump4096);

// A source that fills the whole transmit buffer, with a line end every 32 bytes as an
// assembler listing would have; read one byte per call and written to a real bin file.
void BM_ConvertFullBuffer(benchmark::State& state) {
  test::TempDir dir;
  std::string text;
  for (int line = 0; line < kTxBufferSize / 32; ++line) {
    std::uint8_t bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<std::uint8_t>(line * 32 + i);
    text += test::HexText(bytes) + "\r\n";
  }
  const std::string src = dir.Write("full.asm", text);
  const std::string bin = dir.File("full.bin");
  auto link = std::make_unique<TLinkState>();
  test::RecordingChannels report;
  for (auto _ : state) {
    ConvertToBin(*link, src, bin, report);
  }
  if (link->TxLength != kTxBufferSize) state.SkipWithError(report.status.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertFullBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon

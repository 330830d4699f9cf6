// What opening the COM port field's list costs the window: one reading of the ports present.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SerialPorts.h"
#include "SerialPortsLinux.h"
#include "support/TempDir.h"

namespace {

// This machine's /dev, as the program reads it.
void BM_ListSerialPorts(benchmark::State& state) {
  size_t ports = 0;
  for (auto _ : state) {
    ports = quillon::ListSerialPorts().size();
    benchmark::DoNotOptimize(ports);
  }
  state.counters["ports"] = static_cast<double>(ports);
}
BENCHMARK(BM_ListSerialPorts)->Unit(benchmark::kMicrosecond);

// A busy desktop's /dev: 250 other nodes, 32 ttyS, 8 USB and 4 ACM ports with stable names.
// The UART check is left out (a made-up node has no driver); BM_ListSerialPorts includes it.
void BM_ListBusyDevTree(benchmark::State& state) {
  quillon::test::TempDir dir;
  const std::filesystem::path dev = dir.path() / "dev";
  std::filesystem::create_directories(dev / "serial/by-id");
  const auto node = [&](const std::string& name) { std::ofstream(dev / name).put('\0'); };
  for (int i = 0; i < 250; ++i) node("node" + std::to_string(i));
  for (int i = 0; i < 32; ++i) node("ttyS" + std::to_string(i));
  for (int i = 0; i < 8; ++i) {
    node("ttyUSB" + std::to_string(i));
    std::filesystem::create_symlink("../../ttyUSB" + std::to_string(i),
                                    dev / ("serial/by-id/usb-adapter-" + std::to_string(i)));
  }
  for (int i = 0; i < 4; ++i) node("ttyACM" + std::to_string(i));
  for (auto _ : state) {
    auto ports =
        quillon::ListSerialPortsUnder(dev.string(), [](const std::string&) { return true; });
    benchmark::DoNotOptimize(ports);
  }
}
BENCHMARK(BM_ListBusyDevTree)->Unit(benchmark::kMicrosecond);

}  // namespace

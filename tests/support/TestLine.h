// A serial line for the suites that run on every platform: a port the program opens by name,
// and, where the suite can reach the far end, the bytes that arrived there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon::test {

class TestLine {
 public:
  // The line of this test, or none on a platform where the run offers none. Linux: a
  // pseudo-terminal pair of the test's own. Windows: the COM port that QUILLON_TEST_PORT names
  // (scripts/wine-board.sh sets it).
  static std::unique_ptr<TestLine> Open();

  virtual ~TestLine() = default;
  // The name the program opens.
  virtual std::string PortName() const = 0;
  // Up to count bytes that reached the far end, waiting under a deadline only a hang reaches;
  // none where the far end is out of the suite's reach.
  virtual std::optional<std::vector<std::uint8_t>> Received(std::size_t count) = 0;
  // Makes link, a new path, name the port as well; false where a port cannot be named so.
  virtual bool LinkAs(const std::filesystem::path& link) = 0;
};

}  // namespace quillon::test

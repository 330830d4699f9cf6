#include "support/TestLine.h"

#include <cstdlib>
#include <utility>

#include "support/BoardTally.h"

namespace quillon::test {
namespace {

const auto* const kTallyWriter = ::testing::AddGlobalTestEnvironment(new TallyWriter);

// The board at the far end is a Linux program that the script running the suite watches: what
// reached it is counted, and the script compares the count with the board's report at the end.
// The board echoes what it receives.
class ComLine : public TestLine {
 public:
  explicit ComLine(std::string name) : name_(std::move(name)) {}
  std::string PortName() const override { return name_; }
  std::optional<std::vector<std::uint8_t>> Received(std::size_t count) override {
    Tally().boardReceived += count;
    Tally().boardSent += count;
    return std::nullopt;
  }
  // A device is named only by its DOS device name.
  bool LinkAs(const std::filesystem::path&) override { return false; }

 private:
  std::string name_;
};

}  // namespace

std::unique_ptr<TestLine> TestLine::Open() {
  const char* name = std::getenv("QUILLON_TEST_PORT");
  if (name == nullptr || *name == '\0') return nullptr;
  return std::make_unique<ComLine>(name);
}

}  // namespace quillon::test

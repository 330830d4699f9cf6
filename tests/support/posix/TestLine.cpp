#include "support/TestLine.h"

#include <system_error>

#include "PtyPair.h"
#include "support/WaitUntil.h"

namespace quillon::test {
namespace {

class PtyLine : public TestLine {
 public:
  std::string PortName() const override { return pty_.SlaveName(); }
  std::optional<std::vector<std::uint8_t>> Received(std::size_t count) override {
    return pty_.ReadExactly(count, kHangDeadline);
  }
  // A symbolic link opens the device it points to, as the port's own name does.
  bool LinkAs(const std::filesystem::path& link) override {
    std::error_code ec;
    std::filesystem::create_symlink(pty_.SlaveName(), link, ec);
    return !ec;
  }

 private:
  PtyPair pty_;
};

}  // namespace

std::unique_ptr<TestLine> TestLine::Open() { return std::make_unique<PtyLine>(); }

}  // namespace quillon::test

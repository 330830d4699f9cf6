// For tests: answers the layer's modal boxes from a script instead of showing them, and serves
// events until a condition holds. Header only; the programs never include it.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "Forms.h"
#include "ModalHook.h"

namespace vcl::testing {

// While it lives, every modal box is recorded and answered with the next scripted answer.
// A box that finds the script empty is recorded as unexpected and answered as cancelled
// (button 0), so a test can tell it from a box it asked for.
class ModalScript {
 public:
  ModalScript() {
    previous_ = SetModalHook([this](const ModalRequest& request) {
      requests_.push_back(request);
      if (answers_.empty()) {
        ++unexpected_;
        return ModalAnswer{};
      }
      ModalAnswer answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }
  ~ModalScript() { SetModalHook(previous_); }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // The next box is closed with button id.
  void Press(int button) {
    ModalAnswer answer;
    answer.button = button;
    answers_.push_back(answer);
  }
  // The next open dialog is confirmed with this full path and filter.
  void Choose(const std::string& fileName, int filterIndex) {
    ModalAnswer answer;
    answer.accepted = true;
    answer.fileName = fileName;
    answer.filterIndex = filterIndex;
    answers_.push_back(answer);
  }
  // The next open dialog is cancelled.
  void Cancel() { answers_.push_back(ModalAnswer{}); }
  // The next modal form, shown, is worked by act (which closes it, or it closes as by Esc).
  void Act(std::function<void(TForm&)> act) {
    ModalAnswer answer;
    answer.act = std::move(act);
    answers_.push_back(answer);
  }

  const std::vector<ModalRequest>& Requests() const { return requests_; }
  int Unexpected() const { return unexpected_; }
  int Unanswered() const { return static_cast<int>(answers_.size()); }

 private:
  ModalHook previous_;
  std::deque<ModalAnswer> answers_;
  std::vector<ModalRequest> requests_;
  int unexpected_ = 0;
};

// Serves events until done() holds or timeout passes; returns done().
inline bool ServeEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace vcl::testing

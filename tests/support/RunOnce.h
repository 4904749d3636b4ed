// An action a test runs once, from wherever it comes first (the test's own code between two steps
// of input, a handler, a timer's handler); later calls do nothing. Tests of what a free does to
// work under way use it to free one object by each road.
#pragma once

#include <functional>
#include <utility>

namespace testing_support {

class TRunOnce {
 public:
  explicit TRunOnce(std::function<void()> action) : action_(std::move(action)) {}
  void operator()() {
    if (ran_) return;
    ran_ = true;
    action_();
  }
  bool Ran() const { return ran_; }

 private:
  std::function<void()> action_;
  bool ran_ = false;
};

}  // namespace testing_support

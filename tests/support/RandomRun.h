// A random run of steps, some taken by the test and some by the control's own handlers while it
// paints or lays out (a seeded generator, so a run repeats; a budget, so the control settles).
#pragma once

#include <functional>
#include <random>

namespace testing_support {

class TRandomRun {
 public:
  // `step(kind)` takes a step of a kind; handlers take only the kinds below `handlerKinds`.
  TRandomRun(unsigned seed, int handlerKinds, std::function<void(int)> step)
      : rng_(seed), handlerKinds_(handlerKinds), step_(std::move(step)) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // What a handler calls: while the budget lasts, one call in three takes a step.
  void Handler() {
    if (budget_ > 0 && Pick(3) == 0) {
      --budget_;
      step_(Pick(handlerKinds_));
    }
  }

  // `count` times either a step of the test (one of `testKinds` kinds) or, with two chances in
  // testKinds + 2, a budget of one to three handler steps and `arm` (which makes the control call
  // its handlers again); `settle` after each. The budget ends with the run.
  void Run(int count, int testKinds, const std::function<void()>& arm, const std::function<void()>& settle) {
    for (int i = 0; i < count; ++i) {
      const int what = Pick(testKinds + 2);
      if (what < testKinds) {
        step_(what);
      } else {
        budget_ = 1 + Pick(3);
        arm();
      }
      settle();
    }
    budget_ = 0;
  }

 private:
  std::mt19937 rng_;
  int handlerKinds_;
  std::function<void(int)> step_;
  int budget_ = 0;
};

}  // namespace testing_support

// Small implementation helpers of the data controller, also used by the layers above it
// (the grid's scope guards); not part of the controller's interface.
#pragma once

#include <exception>

namespace cxdata_internal {

// Runs the end step `f` of a scope from a destructor. An exception from it reaches the caller,
// unless one is already passing (the scope began with `pending` of them), which then wins: a
// second exception during unwinding would end the program.
template <class F>
void RunEndStep(F& f, int pending) {
  if (std::uncaught_exceptions() > pending) {
    try {
      f();
    } catch (...) {
    }
  } else {
    f();
  }
}

// Runs `f` when the scope ends (see RunEndStep).
template <class F>
struct Finally {
  F f;
  int pending = std::uncaught_exceptions();
  ~Finally() noexcept(false) { RunEndStep(f, pending); }
};
template <class F>
Finally(F) -> Finally<F>;

}  // namespace cxdata_internal

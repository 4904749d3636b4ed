// Clean-up written once: `Finally` runs a step when its scope ends, on the normal road and when
// an exception leaves the scope, in place of a try/catch that repeats the step in its handler
// and after it. The restore half of a save/change/restore sequence (flags, locks, update
// brackets, freeing a temporary object):
//
//   BeginUpdate();
//   Finally end{[&] { EndUpdate(); }};
//   ...
#pragma once

#include <exception>

namespace korvan {

// Runs the end step `f` of a scope from a destructor. An exception from it reaches the caller,
// unless one is already passing (the scope began with `pending` of them), which then wins: a
// second exception during unwinding would end the program. The count of exceptions passing is
// asked only when `f` throws (inside the handler, the caught one no longer counts): the end
// steps run on every change's road, and asking is a call into the runtime each time.
template <class F>
void RunEndStep(F& f, int pending) {
  try {
    f();
  } catch (...) {
    if (std::uncaught_exceptions() <= pending) throw;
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

}  // namespace korvan

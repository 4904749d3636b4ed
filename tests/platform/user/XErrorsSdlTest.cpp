// X errors on a desktop through the SDL2 backend: the display's error answer to an event sent to
// a window that is gone (SDL2 wakes a waiting thread so, over a connection it reads again only
// when it closes it while quitting) never ends the program, while a backend runs nor after it
// quit, for every backend the program makes. Run alone:
//   tests/support/desktop/run-desktop-checks.sh build/tests/test_user --gtest_filter=SdlXErrors*
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "backend/Sdl.h"
#include "tests/support/desktop/DisplayServer.h"
#include "user/Backend.h"

namespace {

// Two backends one after the other, as the checks make them, each with an error answer read
// while it runs and one read after it quit; then the program ends as usual.
void ErrorsWhileRunningAndAfterQuitting() {
  for (int round = 0; round < 2; ++round) {
    auto backend = std::make_unique<TSdlBackend>();
    SetBackend(backend.get());
    desktopcheck::TEventToGoneWindow whileRunning;
    desktopcheck::TEventToGoneWindow afterQuitting;
    whileRunning.Close();
    SetBackend(nullptr);
    backend.reset();
    afterQuitting.Close();
  }
  std::exit(0);
}

TEST(SdlXErrors, DISABLED_AnEventSentToAGoneWindowNeverEndsTheProgram) {
  // Xlib's own handler ends the program: the case runs in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ErrorsWhileRunningAndAfterQuitting(), testing::ExitedWithCode(0), "");
}

}  // namespace

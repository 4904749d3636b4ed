// The main of every test program: fixes the locale, runs the tests, then the unit ends, as the
// program would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "rtl/SysUtils.h"
#include "rtl/System.h"

using namespace korvan;

namespace {
// What a test's handlers freed while work was under way goes when the test ends, as it would
// when a program is back in its message loop.
class TReleaseHeldObjects : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { ReleaseHeldObjects(); }
};

// The test under way ("Suite.Name"), for the line an abort prints. CTest runs the programs with
// --gtest_brief=1, which names no test before it runs, so a test that ends the program (a
// lifetime abort in a strict run, a sanitizer's report, an exception that leaves a noexcept
// function) would otherwise go unnamed.
char runningTest[512];
class TNameTheTestOnAbort : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    std::snprintf(runningTest, sizeof runningTest, "%s.%s", test.test_suite_name(), test.name());
  }
  void OnTestEnd(const testing::TestInfo&) override { runningTest[0] = '\0'; }
};
void WriteToStderr(const char* text) {
  for (size_t left = std::strlen(text); left > 0;) {
    const ssize_t written = write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= size_t(written);
  }
}
// Names the test under way (with what a signal handler may call), then ends the program as the
// abort would have.
extern "C" void NameTheTestAndAbort(int signal) {
  if (runningTest[0] != '\0') {
    WriteToStderr("aborted in test ");
    WriteToStderr(runningTest);
    WriteToStderr("\n");
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Tests never depend on the machine's locale: English (United States) formats and order.
  FormatSettings = TFormatSettings::EnglishUS();
  SetCollationLocale("en_US");
  testing::UnitTest::GetInstance()->listeners().Append(new TReleaseHeldObjects);
  testing::UnitTest::GetInstance()->listeners().Append(new TNameTheTestOnAbort);
  std::signal(SIGABRT, NameTheTestAndAbort);
  // Code that acts on an object a handler freed (raises its events, paints, focuses or posts
  // on it) ends the test program with a message instead of being skipped quietly.
  SetStrictLifetime(true);
  int result = RUN_ALL_TESTS();
  FinalizeUnits();
  return result;
}

// The main of every test program: fixes the locale, runs the tests, then the unit ends, as the
// program would.
#include <gtest/gtest.h>

#include "rtl/SysUtils.h"
#include "rtl/System.h"

using namespace korvan;

namespace {
// What a test's handlers freed while work was under way goes when the test ends, as it would
// when a program is back in its message loop.
class TReleaseHeldObjects : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { ReleaseHeldObjects(); }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Tests never depend on the machine's locale: English (United States) formats and order.
  FormatSettings = TFormatSettings::EnglishUS();
  SetCollationLocale("en_US");
  testing::UnitTest::GetInstance()->listeners().Append(new TReleaseHeldObjects);
  // Code that acts on an object a handler freed (raises its events, paints, focuses or posts
  // on it) ends the test program with a message instead of being skipped quietly.
  SetStrictLifetime(true);
  int result = RUN_ALL_TESTS();
  FinalizeUnits();
  return result;
}

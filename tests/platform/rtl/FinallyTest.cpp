// Finally: the clean-up runs on both roads, and an exception from it never ends the program.
#include <gtest/gtest.h>

#include <string>

#include "rtl/Finally.h"
#include "rtl/System.h"

using namespace korvan;

namespace {

struct TFinallyCase {
  const char* name;
  bool bodyThrows;
  bool cleanupThrows;
  const char* steps;   // what ran, in order
  const char* caught;  // the message that reached the caller, "" for none
};

TEST(Finally, RunsOnBothRoadsAndLetsTheFirstFailureWin) {
  const TFinallyCase cases[] = {
      {"normal road", false, false, "body after clean", ""},
      {"exception road", true, false, "body clean", "body"},
      {"clean-up fails, nothing passing: its failure reaches the caller", false, true,
       "body after clean", "clean"},
      {"clean-up fails while the body's failure passes: the body's wins", true, true, "body clean",
       "body"},
  };
  for (const auto& c : cases) {
    std::string steps, caught;
    try {
      Finally clean{[&] {
        steps += " clean";
        if (c.cleanupThrows) throw Exception("clean");
      }};
      steps += "body";
      if (c.bodyThrows) throw Exception("body");
      steps += " after";
    } catch (const Exception& e) {
      caught = e.Message();
    }
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(caught, c.caught) << c.name;
  }
}

TEST(Finally, NestedGuardsRunInnermostFirstAndEachRunsOnce) {
  const struct {
    const char* name;
    bool bodyThrows;
    bool innerThrows;
    const char* steps;
    const char* caught;
  } cases[] = {
      {"normal road", false, false, "inner outer", ""},
      {"body fails", true, false, "inner outer", "body"},
      // The inner clean-up's failure unwinds through the outer guard, which still runs.
      {"inner clean-up fails", false, true, "inner outer", "inner"},
      {"body and inner clean-up fail", true, true, "inner outer", "body"},
  };
  for (const auto& c : cases) {
    std::string steps, caught;
    try {
      Finally outer{[&] { steps += " outer"; }};
      Finally inner{[&] {
        steps += "inner";
        if (c.innerThrows) throw Exception("inner");
      }};
      if (c.bodyThrows) throw Exception("body");
    } catch (const Exception& e) {
      caught = e.Message();
    }
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(caught, c.caught) << c.name;
  }
}

// A guard made while an exception passes (inside another guard's clean-up) counts only the
// exceptions that pass through its own scope: its clean-up's failure reaches its own scope's
// handler instead of being dropped.
TEST(Finally, GuardMadeDuringUnwindingReportsItsOwnFailure) {
  std::string steps, caught;
  try {
    Finally outer{[&] {
      try {
        Finally inner{[&] { throw Exception("inner"); }};
        steps += "outer";
      } catch (const Exception& e) {
        steps += " caught " + e.Message();
      }
    }};
    throw Exception("body");
  } catch (const Exception& e) {
    caught = e.Message();
  }
  EXPECT_EQ(steps, "outer caught inner");
  EXPECT_EQ(caught, "body");
}

}  // namespace

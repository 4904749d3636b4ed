// The framework's global objects before their unit starts: using one raises an error that says
// what to call, instead of following a null pointer; so does making a form, instead of starting
// the forms behind the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "VclTestSupport.h"
#include "rtl/Finally.h"

using namespace korvan;

namespace {

class UnitObjectsTest : public VclFixture {};

// Each global is emptied as its unit's end empties it, and put back afterwards.
TEST_F(UnitObjectsTest, UsingAGlobalObjectBeforeItsUnitStartsRaisesNamingTheStartCalls) {
  struct Case {
    const char* name;
    std::function<void()> empty, restore, use;
  };
  TApplication* application = Application;
  TScreen* screen = Screen;
  const Case cases[] = {
      {"Application", [] { Application = nullptr; }, [&] { Application = application; },
       [] { Application->SetTitle("Untitled"); }},
      {"Screen", [] { Screen = nullptr; }, [&] { Screen = screen; }, [] { (void)Screen->FormCount(); }},
  };
  for (const Case& c : cases) {
    c.empty();
    Finally restore{c.restore};
    try {
      c.use();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ENotInitialized& e) {
      EXPECT_NE(e.Message().find(c.name), String::npos) << e.Message();
      EXPECT_NE(e.Message().find("InitializeKorvan()"), String::npos) << e.Message();
      EXPECT_NE(e.Message().find("InitializeForms()"), String::npos) << e.Message();
    }
  }
  EXPECT_TRUE(Application == application);
  EXPECT_TRUE(Screen == screen);
}

// A program that forgot the start (no unit started) makes its first form: the error comes there,
// naming the start, and nothing was started behind the program. Exits 0 when so.
void FirstFormWithoutTheStart() {
  FinalizeUnits();
  try {
    new TForm(Application);
    std::fprintf(stderr, "the form was made\n");
  } catch (const ENotInitialized& e) {
    const bool named = e.Message().find("InitializeKorvan()") != String::npos;
    if (!named) std::fprintf(stderr, "the message names no start: %s\n", e.Message().c_str());
    if (Application) std::fprintf(stderr, "the form started the application object\n");
    std::exit(named && !Application ? 0 : 1);
  }
  std::exit(1);
}

TEST_F(UnitObjectsTest, TheFirstFormWithoutTheStartRaisesNamingIt) {
  // The units' end is the process's: the case runs in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FirstFormWithoutTheStart(), testing::ExitedWithCode(0), "");
}

}  // namespace

// The framework's global objects before their unit starts: using one raises an error that says
// what to call, instead of following a null pointer.
#include <gtest/gtest.h>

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

}  // namespace

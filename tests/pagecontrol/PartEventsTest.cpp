// The parts of a freed tab control raise no event: its tab slants.
#include "tests/pagecontrol/PCTestSupport.h"
#include "tests/support/PartEvents.h"

using namespace korvan;

using namespace pctest;

namespace {

using testing_support::TPartEvent;
using TRaised = std::function<void()>;

class PartsHandlerFreesTest : public PCFixture {};

TEST_F(PartsHandlerFreesTest, ThePartsOfAFreedTabControlRaiseNoEvent) {
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TcxTabSlants",
       [this](const TRaised& raised, TRaised& raise) {
         TcxTabControl* tabs = MakeTabs({40, 40}, 200);
         TcxTabSlants* slants = tabs->TabSlants();
         slants->OnChange = [raised](TObject*) { raised(); };
         // Switching between skSlant and skCutCorner hands SetKind a value different from the
         // current one on every call, so a repeated raise can't pass merely because nothing
         // changed. The lambda holds a bare pointer and doesn't keep the slants alive.
         raise = [slants] { slants->SetKind(slants->Kind() == skSlant ? skCutCorner : skSlant); };
         return tabs;
       }},
  });
}

}  // namespace

// The parts of a freed docking manager raise no event into it: its font, whose change the
// manager passes on to the form's dock controls.
#include "tests/docking/DockingTestSupport.h"
#include "tests/support/PartEvents.h"

using namespace korvan;

using namespace docktest;

namespace {

using testing_support::CountAlongsideTheOwnersHook;
using TRaised = std::function<void()>;

class DockingPartsHandlerFreesTest : public DockingFixture {};

TEST_F(DockingPartsHandlerFreesTest, ThePartsOfAFreedManagerRaiseNoEvent) {
  FillFormWithSite();
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TFont",
       [this](const TRaised& raised, TRaised& raise) {
         auto* manager = new TdxDockingManager(form);
         TFont* font = manager->Font();
         CountAlongsideTheOwnersHook(font->OnChange, raised);
         raise = [font] { font->SetSize(font->Size() == 10 ? 12 : 10); };
         return manager;
       }},
  });
}

}  // namespace

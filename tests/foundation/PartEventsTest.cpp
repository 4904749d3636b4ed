// The parts of a freed control raise no event: a button's glyph.
#include <gtest/gtest.h>

#include "foundation/cxButtons.h"
#include "tests/foundation/ContainerTestSupport.h"
#include "tests/support/PartEvents.h"

using namespace korvan;

namespace {

using testing_support::TPartEvent;
using TRaised = std::function<void()>;

class PartsHandlerFreesTest : public containertest::ContainerFixture {};

TEST_F(PartsHandlerFreesTest, ThePartsOfAFreedControlRaiseNoEvent) {
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TcxButtonGlyph",
       [](const TRaised& raised, TRaised& raise) {
         auto* button = new TcxButton(nullptr);
         TcxButtonGlyph* glyph = button->ButtonGlyph();
         glyph->OnChange = [raised](TObject*) { raised(); };
         raise = [glyph] { glyph->HandleBitmapChange(glyph->Glyph()); };
         return button;
       }},
  });
}

}  // namespace

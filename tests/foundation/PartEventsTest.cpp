// The parts of a freed control raise no event: a button's glyph and the bitmap inside it, a
// container's style font (the glyph and the style hear them); and of a freed style: its font and
// bitmap, whose changes the style itself hears.
#include <gtest/gtest.h>

#include "foundation/cxButtons.h"
#include "foundation/cxContainer.h"
#include "foundation/cxStyles.h"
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
      {"TBitmap",
       [](const TRaised& raised, TRaised& raise) {
         auto* button = new TcxButton(nullptr);
         TBitmap* bitmap = button->ButtonGlyph()->Glyph();
         testing_support::CountAlongsideTheOwnersHook(bitmap->OnChange, raised);
         raise = [bitmap] { bitmap->SetSize(bitmap->Width() + 1, 1); };
         return button;
       }},
      {"TFont",
       [](const TRaised& raised, TRaised& raise) {
         auto* container = new TcxContainer(nullptr);
         TFont* font = container->Style()->Font();
         testing_support::CountAlongsideTheOwnersHook(font->OnChange, raised);
         raise = [font] { font->SetSize(font->Size() == 10 ? 12 : 10); };
         return container;
       }},
  });
}

// The style's own hook stays and is counted as well: the style hears its font's and bitmap's
// changes only while it lives.
TEST_F(PartsHandlerFreesTest, ThePartsOfAFreedStyleRaiseNoEvent) {
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TFont",
       [](const TRaised& raised, TRaised& raise) {
         auto* style = new TcxStyle(nullptr);
         testing_support::CountAlongsideTheOwnersHook(style->Font()->OnChange, raised);
         raise = [font = style->Font()] { font->SetSize(font->Size() == 10 ? 12 : 10); };
         return style;
       }},
      {"TBitmap",
       [](const TRaised& raised, TRaised& raise) {
         auto* style = new TcxStyle(nullptr);
         testing_support::CountAlongsideTheOwnersHook(style->Bitmap()->OnChange, raised);
         raise = [bitmap = style->Bitmap()] { bitmap->SetSize(bitmap->Width() + 1, 1); };
         return style;
       }},
  });
}

}  // namespace

// The parts of freed additional editors raise no event into them: an image's picture and the
// filter builder's fonts, whose changes the editor that holds them hears.
#include <gtest/gtest.h>

#include "editors-extra/cxFilterControl.h"
#include "editors-extra/cxImage.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/PartEvents.h"
#include "vcl/Graphics.h"

using namespace korvan;

namespace {

using testing_support::CountAlongsideTheOwnersHook;
using TRaised = std::function<void()>;

class ExtraEditorPartsHandlerFreesTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxImage();
    InitializeCxFilterControl();
  }
};

TEST_F(ExtraEditorPartsHandlerFreesTest, ThePartsOfAFreedEditorRaiseNoEvent) {
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TPicture",
       [](const TRaised& raised, TRaised& raise) {
         auto* image = new TcxImage(nullptr);
         TPicture* picture = image->Picture();
         CountAlongsideTheOwnersHook(picture->OnChange, raised);
         // A graphic of another class takes the place of the one held.
         raise = [picture] {
           if (dynamic_cast<TBitmap*>(picture->Graphic())) picture->Icon();
           else picture->Bitmap();
         };
         return image;
       }},
      {"TFont",
       [](const TRaised& raised, TRaised& raise) {
         auto* builder = new TcxFilterControl(nullptr);
         TFont* font = builder->FontBoolOperator();
         CountAlongsideTheOwnersHook(font->OnChange, raised);
         raise = [font] { font->SetSize(font->Size() == 10 ? 12 : 10); };
         return builder;
       }},
  });
}

}  // namespace

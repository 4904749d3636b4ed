// The parts of a freed table view and of a freed column raise no event into them: the view's
// background bitmaps and the column's header glyph, whose changes the view and the column hear.
#include <gtest/gtest.h>

#include "TableViewTestSupport.h"
#include "tests/support/PartEvents.h"

using namespace korvan;

namespace {

using testing_support::CountAlongsideTheOwnersHook;
using TRaised = std::function<void()>;

// A bitmap change through the bitmap's own code: its size grows by a column.
TRaised GrowBitmap(TBitmap* bitmap) {
  return [bitmap] { bitmap->SetSize(bitmap->Width() + 1, 1); };
}

class ViewPartsHandlerFreesTest : public gridviewstest::GridFormFixture {};

TEST_F(ViewPartsHandlerFreesTest, ThePartsOfAFreedViewOrColumnRaiseNoEvent) {
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TBitmap",
       [this](const TRaised& raised, TRaised& raise) {
         TcxGridDBTableView* view = AddView("Background");
         TBitmap* bitmap = view->GetBackgroundBitmaps()->Background();
         CountAlongsideTheOwnersHook(bitmap->OnChange, raised);
         raise = GrowBitmap(bitmap);
         return view;
       }},
      {"TBitmap",
       [this](const TRaised& raised, TRaised& raise) {
         TcxGridDBTableView* view = AddView("Glyph");
         auto* column = static_cast<TcxGridColumn*>(view->CreateItem());
         TBitmap* glyph = column->HeaderGlyph();
         CountAlongsideTheOwnersHook(glyph->OnChange, raised);
         raise = GrowBitmap(glyph);
         return column;
       }},
  });
}

}  // namespace

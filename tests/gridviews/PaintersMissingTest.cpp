// A table view laid out while no look-and-feel painter is registered (a program that never
// started the components): an error that says what to call, where the view info used to follow
// a null painter.
#include <gtest/gtest.h>

#include "TableViewTestSupport.h"
#include "foundation/cxLookAndFeels.h"
#include "rtl/Finally.h"

using namespace korvan;

namespace {

class PaintersMissingTest : public gridviewstest::GridFormFixture {};

TEST_F(PaintersMissingTest, LayingOutATableViewWithoutPaintersRaisesNamingTheStartCalls) {
  const TcxLookAndFeelPainterSlot slots[] = {lpsFlat, lpsStandard, lpsUltraFlat, lpsOffice11, lpsNative};
  TcxCustomLookAndFeelPainterClass registered[std::size(slots)];
  for (std::size_t i = 0; i < std::size(slots); ++i) registered[i] = LookAndFeelPainterOfSlot(slots[i]);
  Finally restore{[&] {
    for (std::size_t i = 0; i < std::size(slots); ++i) RegisterLookAndFeelPainter(slots[i], registered[i]);
  }};
  for (TcxLookAndFeelPainterSlot slot : slots) RegisterLookAndFeelPainter(slot, nullptr);
  try {
    AddView();
    ADD_FAILURE() << "the view was laid out without a painter";
  } catch (const ENotInitialized& e) {
    EXPECT_NE(e.Message().find("InitializeKorvan()"), String::npos) << e.Message();
    EXPECT_NE(e.Message().find("InitializeCxLookAndFeelPainters()"), String::npos) << e.Message();
  }
}

}  // namespace

// The grouping grid over the sample, scrolled every way a user scrolls it (the scroll bar's
// arrows, page areas and thumb, the wheel, PageDown, a group expanded below the top, a switch
// to the other page and back): after each, the first row shown is the top record and sits
// right under the column headers, and every row starts where the one above it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AppTestSupport.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableController.h"

using namespace korvan;

namespace {

using apptest::AppFixture;

class GroupingGridScroll : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Import(testing_support::SamplePath("sales.csv"));
    ASSERT_TRUE(messages.empty()) << messages.front();
    ShowPage(0);
  }
  TcxGridDBTableView* View() { return form->grvGrouping; }
  TcxGridTableController* Ctrl() { return View()->GetController(); }
  TcxCustomGridRecordsViewInfo* Rows() { return View()->GetViewInfo()->RecordsViewInfo(); }
  TcxControlScrollBar* Bar() { return View()->Site()->VerticalBar(); }
  void ClickBar(const TRect& part) { S().Click(Bar()->Handle(), Center(part)); }
  // The wheel over the rows where the grid shows them (they reach far beyond its right edge).
  void WheelOverTheRows(int delta) {
    const TRect rows = Rows()->Bounds;
    S().Wheel(View()->Site()->Handle(), POINT{rows.Left + 40, (rows.Top + rows.Bottom) / 2}, delta);
  }
  void ClickTab(Integer index) {
    S().Click(form->cxPageControl1->Handle(), Center(form->cxPageControl1->Tabs()->Tabs(index)->FullRect()));
  }
  // The rows laid out as the grid shows them: (first row's top, its record, gaps between rows).
  void ExpectRowsUnderTheHeader(const String& step) {
    SCOPED_TRACE(step);
    TcxGridTableViewInfo* info = View()->GetViewInfo();
    TcxCustomGridRecordsViewInfo* rows = Rows();
    ASSERT_GT(rows->VisibleCount, 1);
    EXPECT_EQ(rows->Items(0)->Bounds.Top, info->HeaderViewInfo()->Bounds.Bottom);
    EXPECT_EQ(rows->Items(0)->GridRecord()->Index(), Ctrl()->TopRecordIndex());
    for (Integer i = 1; i < rows->VisibleCount; ++i) {
      EXPECT_EQ(rows->Items(i)->Bounds.Top, rows->Items(i - 1)->Bounds.Bottom) << i;
      EXPECT_EQ(rows->Items(i)->GridRecord()->Index(), Ctrl()->TopRecordIndex() + i) << i;
    }
    EXPECT_EQ(Bar()->Position(), Ctrl()->TopRecordIndex());
  }
};

TEST_F(GroupingGridScroll, EveryWayOfScrollingShowsTheTopRecordRightUnderTheHeader) {
  ASSERT_TRUE(Bar()->Visible());
  struct Step {
    const char* name;
    std::function<void()> act;
    Integer top;  // the top record after the step; -1: somewhere further down, -2: unchanged
  };
  POINT thumbFrom{};
  // A page down keeps the last row shown as the new top row.
  const Integer page = Rows()->VisibleCount - 1;
  const Step steps[] = {
      {"down arrow", [&] { ClickBar(Bar()->LineDownRect()); }, 1},
      {"down arrow again", [&] { ClickBar(Bar()->LineDownRect()); }, 2},
      {"up arrow", [&] { ClickBar(Bar()->LineUpRect()); }, 1},
      {"the other page and back",
       [&] {
         ClickTab(1);
         ASSERT_EQ(form->cxPageControl1->ActivePageIndex(), 1);
         ClickTab(0);
       },
       1},
      {"wheel notch down", [&] { WheelOverTheRows(-WHEEL_DELTA); }, 4},
      {"wheel notch up", [&] { WheelOverTheRows(WHEEL_DELTA); }, 1},
      {"page area below the thumb", [&] { ClickBar(Bar()->PageDownRect()); }, 1 + page},
      {"page area above the thumb", [&] { ClickBar(Bar()->PageUpRect()); }, 1},
      {"PageDown twice",
       [&] {
         Focus(View()->Site());
         S().PressKey(VK_NEXT);
         S().PressKey(VK_NEXT);
       },
       -1},
      // The thumb scrolls while it is tracked (the button held) and stays where it is released.
      {"thumb tracked down",
       [&] {
         thumbFrom = S().ScreenPoint(Bar()->Handle(), Center(Bar()->ThumbRect()));
         S().MouseDownAt(thumbFrom);
         S().MoveMouseTo(POINT{thumbFrom.X, thumbFrom.Y + 20});
         S().MoveMouseTo(POINT{thumbFrom.X, thumbFrom.Y + 40});
       },
       -1},
      {"thumb released", [&] { S().MouseUpAt(POINT{thumbFrom.X, thumbFrom.Y + 40}); }, -2},
      {"thumb dragged back to the top",
       [&] {
         TRect thumb = Bar()->ThumbRect();
         POINT from = S().ScreenPoint(Bar()->Handle(), Center(thumb));
         S().Drag(from, S().ScreenPoint(Bar()->Handle(), POINT{Center(thumb).X, Bar()->LineUpRect().Top}));
       },
       0},
      {"group by Region",
       [&] {
         DragColumnIntoGroupByBox(1);
         ASSERT_EQ(View()->GetGroupedColumnCount(), 1);
       },
       0},
      // The focused record's group is open below: opening "Central" above it pushes the
      // focused record down by fewer rows than are shown, and the grid follows it.
      {"Central expanded above the focused record",
       [&] {
         Integer firstData = 0;
         while (firstData < Rows()->VisibleCount && !dynamic_cast<TcxGridDataRowViewInfo*>(Rows()->Items(firstData)))
           ++firstData;
         ASSERT_LT(firstData, Rows()->VisibleCount);
         const TRect row = Rows()->Items(firstData)->Bounds;
         S().Click(View()->Site()->Handle(), POINT{row.Left + 60, (row.Top + row.Bottom) / 2});
         ASSERT_EQ(Ctrl()->FocusedRowIndex(), firstData);
         auto* central = dynamic_cast<TcxGridGroupRowViewInfo*>(Rows()->Items(0));
         ASSERT_NE(central, nullptr);
         ASSERT_FALSE(central->GridRecord()->GetExpanded());
         S().Click(View()->Site()->Handle(), Center(central->ExpandButtonBounds));
         ASSERT_TRUE(View()->GetViewData()->GetRow(0)->GetExpanded());
       },
       -1},
      // With the top row focused, a closed group further down opens below it: the top stays.
      {"a group below the focused record expanded",
       [&] {
         const TRect top = Rows()->Items(0)->Bounds;
         S().Click(View()->Site()->Handle(), POINT{top.Left + 60, (top.Top + top.Bottom) / 2});
         ASSERT_EQ(Ctrl()->FocusedRowIndex(), Ctrl()->TopRecordIndex());
         Integer below = 1;
         auto closedGroup = [&](Integer i) {
           auto* g = dynamic_cast<TcxGridGroupRowViewInfo*>(Rows()->Items(i));
           return g && !g->GridRecord()->GetExpanded() ? g : nullptr;
         };
         while (below < Rows()->VisibleCount && !closedGroup(below)) ++below;
         ASSERT_LT(below, Rows()->VisibleCount);
         S().Click(View()->Site()->Handle(), Center(closedGroup(below)->ExpandButtonBounds));
         ASSERT_TRUE(Rows()->Items(below)->GridRecord()->GetExpanded());
       },
       -2},
  };
  Integer before = 0;
  for (const Step& s : steps) {
    s.act();
    Pump();
    if (s.top >= 0)
      EXPECT_EQ(Ctrl()->TopRecordIndex(), s.top) << s.name;
    else if (s.top == -2)
      EXPECT_EQ(Ctrl()->TopRecordIndex(), before) << s.name;
    else
      EXPECT_GT(Ctrl()->TopRecordIndex(), before) << s.name;
    ExpectRowsUnderTheHeader(s.name);
    before = Ctrl()->TopRecordIndex();
  }
}

}  // namespace

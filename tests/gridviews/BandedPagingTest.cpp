// PageDown and PageUp in the banded view, pressed on the site: the focused record is scrolled
// wholly into view, the next (previous) page shown when it was already the last (top) shown
// record, then the last (top) shown record is focused, whatever part of a last record the
// grid's height leaves showing; random band trees against a small model of that rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BandedTestSupport.h"
#include "grid/cxGridFilterBox.h"
#include "gridviews/cxGridRows.h"
#include "tests/support/SequenceSeeds.h"

namespace {

using bandedtest::BandedFixture;

// The paging rule over numbers: `count` records of one height, `fit` of them shown whole from a
// top that leaves enough below (one at least, also when it shows only partly). The banded
// view's next page keeps the last shown record on top; its previous page ends with the old top.
struct TPagingModel {
  Integer count, fit, top = 0, focus = 0;

  Integer Visible(Integer t) const { return std::min(fit, count - t); }
  Integer Checked(Integer v) const {
    if (v < 0) return 0;
    v = std::min(v, count - 1);
    if (v == top && v + Visible(top) >= count) return v;
    return std::min(v, count - std::min(fit, count));
  }
  void MakeFocusVisible() {
    if (focus < top)
      top = Checked(focus);
    else if (focus >= top + Visible(top))
      top = Checked(focus - std::min(fit, focus + 1) + 1);
  }
  void FocusRow(Integer row) {
    focus = row;
    MakeFocusVisible();
  }
  void PageDown() {
    MakeFocusVisible();
    if (focus == top + Visible(top) - 1) top = Checked(top + std::max<Integer>(1, Visible(top) - 1));
    focus = top + Visible(top) - 1;
  }
  void PageUp() {
    MakeFocusVisible();
    if (focus == top && top > 0) {
      const Integer page = std::min(fit, top + 1);
      top = page <= 1 ? Checked(top - 1) : top - page + 1;
    }
    focus = top;
  }
};

class BandedPagingTest : public BandedFixture {
 protected:
  TcxGridBandedTableController* Controller() { return view_->GetController(); }
  TcxCustomGridRecordsViewInfo* Rows() { return Info()->RecordsViewInfo(); }
  // One record's height with what parts it from the next.
  Integer RecordHeight() { return static_cast<TcxCustomGridRowViewInfo*>(Rows()->Items(0))->GetRowHeightForCache(); }
  // The grid made as high as leaves `whole` records and `rest` pixels of the next in its rows
  // (below 0: that many short of the whole next record).
  void FitRows(Integer whole, Integer rest) {
    const Integer wanted = (whole + (rest < 0 ? 1 : 0)) * RecordHeight() + rest;
    grid_->SetHeight(grid_->Height() + wanted - Rows()->ContentBounds.Height());
    Pump();
    ASSERT_EQ(Rows()->ContentBounds.Height(), wanted);
  }
  // How many records the rows show whole from a top with enough records below.
  Integer Fit() { return std::max<Integer>(1, Rows()->ContentBounds.Height() / RecordHeight()); }
  void Page(bool down) {
    S().PressKey(down ? VK_NEXT : VK_PRIOR);
    Pump();
  }
  void FocusRow(Integer row) {
    Controller()->FocusRowAtIndex(row);
    Pump();
  }
  std::string State() {
    return "focus " + std::to_string(Controller()->FocusedRowIndex()) + " top " +
           std::to_string(Controller()->TopRecordIndex());
  }
  static std::string State(const TPagingModel& m) {
    return "focus " + std::to_string(m.focus) + " top " + std::to_string(m.top);
  }
  // The focused record is among those shown whole.
  bool FocusShownWhole() {
    const Integer f = Controller()->FocusedRowIndex(), top = Controller()->TopRecordIndex();
    return f >= top && f < top + Controller()->VisibleRecordCount();
  }
  // One column `lines` lines high over `records` records, shown with the site focused.
  void ShowLines(Integer lines, Integer records) {
    AddBand("A");
    AddColumn("x", 0)->Position()->SetLineCount(lines);
    Fill(records);
    Show();
    Focus(view_->Site());
  }
};

// A record partly shown at the bottom, focused, pages down to the record below it; a focused
// record wholly shown pages to the last one shown; the table covers records of one and of
// several lines, rows that end exactly after a record and ones that cut the next anywhere.
TEST_F(BandedPagingTest, PageKeysFromEachRowAtGridHeights) {
  struct Case {
    // The rows: `whole` records and `rest` pixels of the next (below 0: that many pixels short
    // of the whole next record).
    Integer lines, whole, rest;
    Integer scrollTo, focus;  // the start: the top, then the focused row
    bool down;
    const char* after;
  };
  const Case cases[] = {
      // Five lines, two records and most of a third shown (the grid of the report): the partly
      // shown record scrolls up whole and is the last shown, so the next page comes.
      {5, 2, -1, 0, 2, true, "focus 3 top 2"},
      {5, 2, -20, 0, 2, true, "focus 3 top 2"},
      {5, 2, 1, 0, 2, true, "focus 3 top 2"},
      {5, 2, -1, 0, 1, true, "focus 2 top 1"},
      {5, 2, -1, 0, 0, true, "focus 1 top 0"},
      {5, 2, -1, 5, 7, true, "focus 8 top 7"},
      {5, 2, 0, 0, 1, true, "focus 2 top 1"},
      {5, 2, -1, 2, 2, false, "focus 1 top 1"},
      {5, 2, -1, 2, 3, false, "focus 2 top 2"},
      {5, 2, -20, 0, 5, false, "focus 4 top 4"},
      // Higher than the rows: one record is shown, partly.
      {5, 0, 50, 0, 0, true, "focus 1 top 1"},
      {5, 0, 50, 3, 3, false, "focus 2 top 2"},
      // One line, many records and a part.
      {1, 9, 7, 0, 9, true, "focus 17 top 9"},
      {1, 9, -1, 0, 9, true, "focus 17 top 9"},
      {1, 9, -1, 0, 4, true, "focus 8 top 0"},
      {1, 9, 7, 10, 10, false, "focus 2 top 2"},
      // Near the end: the last page keeps its records.
      {5, 2, -1, 17, 19, true, "focus 19 top 18"},
      {3, 4, -1, 0, 18, true, "focus 19 top 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.whole << " records + " << c.rest << " px, top "
                                    << c.scrollTo << ", focus " << c.focus << (c.down ? ", PageDown" : ", PageUp"));
    MakeForm();
    ShowLines(c.lines, 20);
    FitRows(c.whole, c.rest);
    FocusRow(c.focus);
    Controller()->SetTopRecordIndexChecked(c.scrollTo);
    Pump();
    Page(c.down);
    EXPECT_EQ(State(), c.after);
    EXPECT_TRUE(FocusShownWhole());
  }
}

// The Down key to a record partly shown scrolls it in whole; PageDown then goes on down, page
// after page, and PageUp comes back the same way.
TEST_F(BandedPagingTest, DownToAPartlyShownRecordThenPageDownAndUp) {
  ShowLines(5, 12);
  FitRows(2, -1);
  FocusRow(0);
  S().PressKey(VK_DOWN);
  S().PressKey(VK_DOWN);
  Pump();
  EXPECT_EQ(State(), "focus 2 top 1");
  std::string walk;
  for (Integer i = 0; i < 4; ++i) {
    Page(true);
    walk += State() + "; ";
  }
  EXPECT_EQ(walk, "focus 3 top 2; focus 4 top 3; focus 5 top 4; focus 6 top 5; ");
  Page(false);
  EXPECT_EQ(State(), "focus 5 top 5");
  Page(false);
  EXPECT_EQ(State(), "focus 4 top 4");
}

// Steps of a fault: records 4, 5 or 7 lines high in a grid whose headers leave the rows no
// height (130-190 pixels), record 0 focused: Down focused record 1 but showed record 2 on top
// (a page that showed no record took the top past the record). Down and Up from the first, a
// middle and the last records, with rows of no height, of part of a record and of a few, stand
// where the model's rule for a focused record made visible says (the page ending at the record
// holds the record, and no more records than there are above it).
TEST_F(BandedPagingTest, DownAndUpAtGridHeights) {
  for (const Integer lines : {1, 4, 5, 7}) {
    for (Integer whole = 0; whole <= 2; ++whole) {
      for (const Integer rest : {-7, -1, 0, 1, 13}) {
        MakeForm();
        ShowLines(lines, 6);
        FitRows(whole, rest);
        for (const Integer from : {0, 1, 5}) {
          for (const bool down : {true, false}) {
            SCOPED_TRACE(testing::Message() << lines << " lines, " << whole << " records + " << rest << " px, from "
                                            << from << (down ? ", Down" : ", Up"));
            TPagingModel model{6, Fit()};
            Controller()->SetTopRecordIndexChecked(0);
            FocusRow(from);
            model.FocusRow(from);
            ASSERT_EQ(State(), State(model));
            S().PressKey(down ? VK_DOWN : VK_UP);
            Pump();
            model.FocusRow(std::clamp<Integer>(from + (down ? 1 : -1), 0, 5));
            EXPECT_EQ(State(), State(model));
          }
        }
      }
    }
  }
}

// Random band trees, parts and heights: after every step the view stands where the model of the
// paging rule says, the focused record shown whole, PageDown never moving up and PageUp never
// down. KORVAN_SEQUENCE_SEED, _COUNT and _STEPS run others.
TEST_F(BandedPagingTest, RandomBandTreesPageAsTheRuleSays) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 8, 14);
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](Integer low, Integer high) { return std::uniform_int_distribution<Integer>(low, high)(random); };
    MakeForm();
    // Root bands, some with children; columns in the bottom bands over band rows and lines.
    std::vector<Integer> bottom;
    for (Integer r = pick(1, 3); r > 0; --r) {
      TcxGridBand* root = AddBand("R");
      const Integer children = pick(0, 3) == 0 ? pick(1, 2) : 0;
      for (Integer c = 0; c < children; ++c) bottom.push_back(AddBand("C", root->Index())->Index());
      if (children == 0) bottom.push_back(root->Index());
      if (pick(0, 5) == 0) root->SetFixedKind(pick(0, 1) ? fkLeft : fkRight);
    }
    for (Integer c = pick(1, 6); c > 0; --c)
      AddColumn("c" + IntToStr(c), bottom[size_t(pick(0, Integer(bottom.size()) - 1))], pick(0, 2))
          ->Position()
          ->SetLineCount(pick(1, 3));
    TcxGridBandedTableOptionsView* options = view_->GetOptionsView();
    options->SetBandHeaderLineCount(pick(1, 3));
    options->SetBandHeaders(pick(0, 3) != 0);
    options->SetHeader(pick(0, 3) != 0);
    options->SetFooter(pick(0, 2) == 0);
    options->SetGroupByBox(pick(0, 2) == 0);
    if (pick(0, 2) == 0) view_->FilterBox()->SetVisible(fvAlways);
    const Integer count = pick(3, 40);
    Fill(count);
    form_->SetHeight(800);
    grid_->SetHeight(700);
    Show();
    // Rows from a pixel high to a few records.
    grid_->SetHeight(grid_->Height() + pick(1, 400) - Rows()->ContentBounds.Height());
    Pump();
    Focus(view_->Site());
    FocusRow(0);
    TPagingModel model{count, Fit()};
    const std::string tree = Tree();
    std::string steps;  // PageDown, PageUp, a row focused, the top scrolled to
    for (Integer step = 0; step < seeds.Steps; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " " << tree << " " << count << " records, "
                                      << model.fit << " shown whole, steps" << steps);
      const Integer before = Controller()->FocusedRowIndex();
      const Integer what = pick(0, 5);
      if (what < 4) {
        const bool down = what < 2;
        steps += down ? " down" : " up";
        Page(down);
        if (down)
          model.PageDown();
        else
          model.PageUp();
        const Integer after = Controller()->FocusedRowIndex();
        EXPECT_TRUE(down ? after >= before : after <= before) << "focus from " << before << " to " << after;
        EXPECT_TRUE(FocusShownWhole());
      } else if (what == 4) {
        const Integer row = pick(0, count - 1);
        steps += " focus " + std::to_string(row);
        FocusRow(row);
        model.FocusRow(row);
      } else {
        // The scroll bar moved away from the focused record, which may end partly shown.
        const Integer top = pick(0, count - 1);
        steps += " top " + std::to_string(top);
        Controller()->SetTopRecordIndexChecked(top);
        Pump();
        model.top = model.Checked(top);
      }
      ASSERT_EQ(State(), State(model));
    }
  }
}

}  // namespace

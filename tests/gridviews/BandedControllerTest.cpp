// The banded controller: Tab order across bands and band rows, Up and Down through the band
// rows of a record before other records, cell multi-selection with one band row only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "BandedTestSupport.h"

namespace {

using bandedtest::BandedFixture;

// Bands built from a text: "A{a0*2,a1|!b} P(C{c} D{})" is band A with two band rows (a0 two
// lines high, a1; then b, which cannot take the focus) and band P with the child bands C and D
// (D without columns).
class BandTreeBuilder {
 public:
  BandTreeBuilder(BandedFixture& fixture, const std::string& text) : fixture_(fixture), text_(text) {
    while (at_ < text_.size()) Band(-1);
  }

 private:
  void Band(Integer parent) {
    Skip();
    const std::string name = Name();
    const Integer index = fixture_.AddBand(name, parent)->Index();
    if (text_[at_++] == '(') {
      while (Skip(), text_[at_] != ')') Band(index);
    } else {
      for (Integer row = 0; text_[at_] != '}'; ++row)
        do {
          if (text_[at_] == ',' || text_[at_] == '|') ++at_;
          Column(index, row);
        } while (text_[at_] == ',');
    }
    ++at_;
  }
  void Column(Integer band, Integer row) {
    const bool unfocusable = text_[at_] == '!';
    if (unfocusable) ++at_;
    TcxGridBandedColumn* c = fixture_.AddColumn(Name(), band, row);
    if (text_[at_] == '*') {
      ++at_;
      c->Position()->SetLineCount(text_[at_++] - '0');
    }
    if (unfocusable) c->Options()->SetFocusing(false);
  }
  std::string Name() {
    const size_t from = at_;
    while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_]))) ++at_;
    return text_.substr(from, at_ - from);
  }
  void Skip() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  BandedFixture& fixture_;
  std::string text_;
  size_t at_ = 0;
};

class BandedControllerTest : public BandedFixture {
 protected:
  std::string Order(const char* start, bool forward) {
    TcxGridBandedColumn* from = nullptr;
    for (Integer i = 0; i < view_->GetColumnCount(); ++i)
      if (view_->GetColumn(i)->Caption() == start) from = view_->GetColumn(i);
    std::vector<TcxGridBandedColumn*> list;
    view_->GetController()->GetColumnsInReadingOrder(from, forward, list);
    std::string s;
    for (TcxGridBandedColumn* c : list) s += (s.empty() ? "" : " ") + std::string(c->Caption());
    return s;
  }
  TcxGridBandedColumn* Column(const char* caption) {
    for (Integer i = 0; i < view_->GetColumnCount(); ++i)
      if (view_->GetColumn(i)->Caption() == caption) return view_->GetColumn(i);
    return nullptr;
  }
  std::string Focus() {
    auto* c = static_cast<TcxGridBandedColumn*>(view_->GetController()->FocusedItem());
    return std::to_string(view_->GetController()->FocusedRowIndex()) + ":" + (c ? std::string(c->Caption()) : "-");
  }
  void Key(Word key) {
    view_->GetController()->HandleKeyDown(key, TShiftState());
    Pump();
  }
  void Tab(bool forward) {
    Word key = VK_TAB;
    view_->GetController()->HandleKeyDown(key, forward ? TShiftState() : TShiftState{ssShift});
    Pump();
  }
  // A new view of the bands of the text with one record focused; Tab moves between cells.
  void ShowTree(const char* tree) {
    MakeForm();
    BandTreeBuilder(*this, tree);
    view_->GetOptionsBehavior()->SetFocusCellOnTab(true);
    Fill(1);
    Show();
    view_->GetController()->FocusRowAtIndex(0);
  }
};

TEST_F(BandedControllerTest, ReadingOrderAcrossBandsAndBandRows) {
  AddBand("A");
  AddBand("B");
  AddBand("C");
  AddColumn("a1", 0);
  AddColumn("a2", 0);
  AddColumn("a3", 0, 1);
  AddColumn("b1", 1);
  AddColumn("b2", 1, 1);
  AddColumn("b3", 1, 1);
  AddColumn("c1", 2);
  struct Case {
    const char* start;
    bool forward;
    const char* order;
  };
  const Case cases[] = {
      {"", true, "a1 a2 b1 c1 a3 b2 b3"},
      {"a2", true, "b1 c1 a3 b2 b3"},
      {"c1", true, "a3 b2 b3"},
      {"b3", false, "b2 a3 c1 b1 a2 a1"},
      {"", false, "b3 b2 a3 c1 b1 a2 a1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + (c.forward ? " forward" : " backward"));
    EXPECT_EQ(Order(c.start, c.forward), c.order);
  }
  // Tab from the last column of the view cycles to the first.
  bool cycled = false;
  const Integer last = Column("b3")->VisibleIndex();
  EXPECT_EQ(view_->GetController()->FindNextItem(last, true, false, cycled, nullptr), -1);
  EXPECT_EQ(view_->GetController()->FindNextItem(last, true, true, cycled, nullptr), Column("a1")->VisibleIndex());
  EXPECT_TRUE(cycled);
  // A hidden start column gives no order.
  Column("a2")->SetVisible(false);
  EXPECT_EQ(Order("a2", true), "");
}

// A row starting at line 2 hands Tab to the next band's row that contains line 2.
TEST_F(BandedControllerTest, ReadingOrderKeepsTheLine) {
  AddBand("A");
  AddBand("B");
  AddColumn("a1", 0)->Position()->SetLineCount(2);
  AddColumn("a2", 0, 1);
  AddColumn("b1", 1);
  AddColumn("b2", 1, 1);
  AddColumn("b3", 1, 2);
  EXPECT_EQ(Order("a2", true).substr(0, 2), "b3");
}

// The column after each one in reading order, written "from>to" ("^" the start before any
// column, "." none); a list from a column follows these steps until one repeats, comes back
// to the column or finds none.
std::map<std::string, std::string> NextSteps(const std::string& text) {
  std::map<std::string, std::string> steps;
  std::istringstream in(text);
  for (std::string pair; in >> pair;) {
    const size_t gt = pair.find('>');
    steps[pair.substr(0, gt)] = pair.substr(gt + 1) == "." ? "" : pair.substr(gt + 1);
  }
  return steps;
}

std::string FollowSteps(const std::map<std::string, std::string>& steps, const std::string& from) {
  std::vector<std::string> list;
  for (std::string at = steps.at(from.empty() ? "^" : from);
       !at.empty() && at != from && std::find(list.begin(), list.end(), at) == list.end(); at = steps.at(at))
    list.push_back(at);
  std::string s;
  for (const std::string& c : list) s += (s.empty() ? "" : " ") + c;
  return s;
}

// Steps of a fault: rows of different heights in two bands sent Tab round two columns for ever
// (b0 and a1 in the first tree), and the columns of other rows were never reached. A record reads
// as a page, every column once: band rows by the line they start at, then by band. The steps
// were worked out by hand; the lists from every column and from the start follow them, and Tab
// and Shift+Tab from every column go one step (or stay, with no column after it).
TEST_F(BandedControllerTest, ReadingOrderOfBandTrees) {
  struct Case {
    const char* tree;
    const char* forward;
    const char* backward;
  };
  const Case cases[] = {
      {"A{a0|a1} B{b0*2|b1}", "^>a0 a0>b0 b0>a1 a1>b1 b1>.", "^>b1 b1>a1 a1>b0 b0>a0 a0>."},
      // A row from line 2 reads on in the row of the next band from line 2; rows from line 1 come
      // before it.
      {"A{a0*2|a1} B{b0|b1|b2} C{c0}", "^>a0 a0>b0 b0>c0 c0>b1 b1>a1 a1>b2 b2>.",
       "^>b2 b2>a1 a1>b1 b1>c0 c0>b0 b0>a0 a0>."},
      // Rows of 2 and 5 lines beside rows of 3 lines and 1.
      {"A{a0*2,a1|a2*5} B{b0*3|b1,b2}", "^>a0 a0>a1 a1>b0 b0>a2 a2>b1 b1>b2 b2>.",
       "^>b2 b2>b1 b1>a2 a2>b0 b0>a1 a1>a0 a0>."},
      // Child bands read as bottom bands, several columns to a row.
      {"P(A{a0,a1} B{b0|b1,b2}) C{c0|c1}", "^>a0 a0>a1 a1>b0 b0>c0 c0>b1 b1>b2 b2>c1 c1>.",
       "^>c1 c1>b2 b2>b1 b1>c0 c0>b0 b0>a1 a1>a0 a0>."},
      // Bands without columns, between and after the others.
      {"A{a0|a1} E{} B{b0|b1} F{}", "^>a0 a0>b0 b0>a1 a1>b1 b1>.", "^>b1 b1>a1 a1>b0 b0>a0 a0>."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    ShowTree(c.tree);
    for (const bool forward : {true, false}) {
      const std::map<std::string, std::string> steps = NextSteps(forward ? c.forward : c.backward);
      EXPECT_EQ(Order("", forward), FollowSteps(steps, "")) << (forward ? "forward" : "backward");
      for (Integer i = 0; i < view_->GetColumnCount(); ++i) {
        const std::string from = view_->GetColumn(i)->Caption();
        SCOPED_TRACE(from + (forward ? " forward" : " backward"));
        EXPECT_EQ(Order(from.c_str(), forward), FollowSteps(steps, from));
        view_->GetController()->SetFocusedItem(view_->GetColumn(i));
        Tab(forward);
        EXPECT_EQ(Focus(), "0:" + (steps.at(from).empty() ? from : steps.at(from)));
      }
    }
  }
}

// Tab from the first column of a record reaches every column once, then the next record (cell
// select, FocusCellOnTab and FocusCellOnCycle on); Shift+Tab from there goes the same way back.
TEST_F(BandedControllerTest, TabReachesEveryColumnThenTheNextRecord) {
  struct Case {
    const char* tree;
    const char* walk;  // from the first column of record 0, Tab after Tab
  };
  const Case cases[] = {
      {"A{a0*2,a1|a2*5} B{b0*3|b1,b2}", "0:a1 0:b0 0:a2 0:b1 0:b2 1:a0"},
      {"A{a0|a1} B{b0*2|b1}", "0:b0 0:a1 0:b1 1:a0"},
      {"A{a0*2|a1} B{b0|b1|b2} C{c0}", "0:b0 0:c0 0:b1 0:a1 0:b2 1:a0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    MakeForm();
    BandTreeBuilder(*this, c.tree);
    view_->GetOptionsBehavior()->SetFocusCellOnTab(true);
    view_->GetOptionsBehavior()->SetFocusCellOnCycle(true);
    view_->GetOptionsSelection()->SetCellSelect(true);
    Fill(2);
    Show();
    view_->GetController()->FocusRowAtIndex(0);
    view_->GetController()->SetFocusedItem(Column("a0"));
    std::vector<std::string> stops{"0:a0"};
    std::istringstream in(c.walk);
    for (std::string stop; in >> stop;) stops.push_back(stop);
    std::string walk, back;
    for (size_t i = 1; i < stops.size(); ++i) {
      Tab(true);
      walk += (walk.empty() ? "" : " ") + Focus();
    }
    EXPECT_EQ(walk, c.walk);
    std::string expected;
    for (size_t i = stops.size() - 1; i-- > 0;) {
      Tab(false);
      back += (back.empty() ? "" : " ") + Focus();
      expected += (expected.empty() ? "" : " ") + stops[i];
    }
    EXPECT_EQ(back, expected) << "Shift+Tab";
  }
}

// Tab and Shift+Tab pass over columns that cannot take the focus, and find none where the
// reading order has none that can.
TEST_F(BandedControllerTest, TabPassesOverColumnsThatCannotTakeTheFocus) {
  struct Case {
    const char* tree;
    const char* from;
    bool forward;
    const char* focused;
  };
  const Case cases[] = {
      {"A{a0|!a1} B{b0*2|b1}", "b0", true, "b1"},
      {"A{a0|!a1} B{b0*2|!b1}", "b0", true, "b0"},
      {"A{a0|!a1} B{b0*2|b1}", "a0", true, "b0"},
      {"A{a0|!a1} B{b0*2|b1}", "b1", false, "b0"},
      {"A{a0*2|a1} B{!b0|b1|b2} C{c0}", "a0", true, "c0"},
      {"A{a0*2|a1} B{!b0|b1|b2} C{c0}", "c0", false, "a0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tree << " from " << c.from << (c.forward ? " Tab" : " Shift+Tab"));
    ShowTree(c.tree);
    view_->GetController()->SetFocusedItem(Column(c.from));
    Tab(c.forward);
    EXPECT_EQ(Focus(), std::string("0:") + c.focused);
  }
}

TEST_F(BandedControllerTest, UpAndDownThroughBandRows) {
  AddBand("A");
  AddColumn("x1", 0);
  AddColumn("x2", 0);
  AddColumn("y1", 0, 1);
  AddColumn("z1", 0, 2);
  AddColumn("z2", 0, 2);
  Fill(3);
  Show();
  TcxGridBandedTableController* controller = view_->GetController();
  controller->FocusRowAtIndex(1);
  controller->SetFocusedItem(Column("y1"));
  Key(VK_DOWN);
  EXPECT_EQ(Focus(), "1:z1");
  Key(VK_DOWN);
  EXPECT_EQ(Focus(), "2:x1");
  Key(VK_UP);
  EXPECT_EQ(Focus(), "1:z1");
  // From beyond a shorter row's length: that row's last column.
  controller->SetFocusedItem(Column("x2"));
  Key(VK_DOWN);
  EXPECT_EQ(Focus(), "1:y1");
  controller->FocusRowAtIndex(0);
  controller->SetFocusedItem(Column("x1"));
  Key(VK_UP);
  EXPECT_EQ(Focus(), "0:x1");
}

// Tab and Shift+Tab keys walk the same order inside the focused record.
TEST_F(BandedControllerTest, TabKeysFollowTheReadingOrder) {
  AddBand("A");
  AddBand("B");
  AddColumn("a1", 0);
  AddColumn("a2", 0, 1);
  AddColumn("b1", 1);
  AddColumn("b2", 1, 1);
  Fill(2);
  view_->GetOptionsBehavior()->SetFocusCellOnTab(true);
  Show();
  TcxGridBandedTableController* controller = view_->GetController();
  controller->FocusRowAtIndex(0);
  controller->SetFocusedItem(Column("a1"));
  std::string walk;
  for (Integer i = 0; i < 3; ++i) {
    Key(VK_TAB);
    walk += Focus() + " ";
  }
  EXPECT_EQ(walk, "0:b1 0:a2 0:b2 ");
  Word key = VK_TAB;
  controller->HandleKeyDown(key, TShiftState{ssShift});
  Pump();
  EXPECT_EQ(Focus(), "0:a2");
}

TEST_F(BandedControllerTest, CellMultiSelectionNeedsOneBandRow) {
  AddBand("A");
  AddColumn("x", 0);
  AddColumn("y", 0);
  view_->GetOptionsSelection()->SetCellMultiSelect(true);
  EXPECT_TRUE(view_->GetController()->IsCellMultiSelect());
  view_->GetColumn(1)->Position()->SetRowIndex(1);
  EXPECT_FALSE(view_->GetController()->IsCellMultiSelect());
}

// A column range runs over the bands as they stand on screen (left-fixed, scrollable,
// right-fixed), not in the visible column order that lists right-fixed columns second; copied
// cells keep that order.
TEST_F(BandedControllerTest, ColumnRangesFollowTheBandsOnScreen) {
  AddBand("R")->SetFixedKind(fkRight);
  AddBand("M");
  AddBand("L")->SetFixedKind(fkLeft);
  AddColumn("r", 0);
  AddColumn("m1", 1);
  AddColumn("m2", 1);
  AddColumn("l", 2);
  view_->GetOptionsSelection()->SetCellMultiSelect(true);
  Fill(3);
  Show();
  ASSERT_EQ(VisibleColumns(), "l r m1 m2");
  auto selected = [&] {
    std::string s;
    for (Integer i = 0; i < view_->GetVisibleColumnCount(); ++i)
      if (view_->GetVisibleColumn(i)->Selected()) s += (s.empty() ? "" : " ") + std::string(view_->GetVisibleColumn(i)->Caption());
    return s;
  };
  view_->GetController()->SelectColumns(Column("l"), Column("m2"));
  EXPECT_EQ(selected(), "l m1 m2");
  view_->GetController()->SelectColumns(Column("r"), Column("m2"));
  EXPECT_EQ(selected(), "r m2");
  view_->GetController()->SelectColumns(Column("m1"), Column("l"));
  EXPECT_EQ(selected(), "l m1");
  view_->GetController()->SelectAllColumns();
  std::vector<TcxCustomGridTableItem*> copied;
  view_->GetItemsForCopy(copied, false);
  std::string order;
  for (TcxCustomGridTableItem* item : copied) order += (order.empty() ? "" : " ") + std::string(item->Caption());
  EXPECT_EQ(order, "l m1 m2 r");
}

// Focusing a column of a fixed band leaves the horizontal scroll alone (the band never
// scrolls); a scrollable column is still scrolled into view.
TEST_F(BandedControllerTest, FocusedFixedColumnsKeepTheScroll) {
  AddBand("L")->SetFixedKind(fkLeft);
  AddBand("M");
  AddColumn("l", 0)->SetWidth(100);
  for (Integer i = 0; i < 8; ++i) AddColumn("m" + IntToStr(i), 1)->SetWidth(120);
  Fill(3);
  Show();
  TcxGridBandedTableController* controller = view_->GetController();
  controller->FocusRowAtIndex(0);
  controller->SetLeftPos(200);
  Pump();
  ASSERT_EQ(controller->LeftPos(), 200);
  controller->SetFocusedItem(Column("l"));
  Pump();
  EXPECT_EQ(controller->LeftPos(), 200);
  controller->SetFocusedItem(Column("m0"));
  Pump();
  EXPECT_EQ(controller->LeftPos(), 0);
}

}  // namespace

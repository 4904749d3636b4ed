// The filter control's model: rows built from criteria trees and criteria built back
// (operator codes both ways, Null values, between and in-list values, nested groups), the
// failure on an item the link does not list, new conditions and the first item under
// SortItems, and the resource texts.
#include <gtest/gtest.h>

#include "data/cxFilter.h"
#include "editors-extra/cxFilterControl.h"
#include "editors-extra/internal/cxFilterControlStrs.h"

using namespace korvan;

namespace {

// An item carries no data. Criteria and rows tell items apart by the object's address alone, which
// is what GetItemLink hands out, so two instances are two different items even though they look
// alike.
class TTestItem : public TObject {};

// Three items: two of text, one of integers; captions chosen so that sorting changes the first.
class TTestLink : public IcxFilterControl {
 public:
  // Tests pass the addresses of these elements to AddItem as item links, so the link has to stay
  // in place for as long as a criteria refers to them.
  TTestItem items[3];
  String GetCaption(Integer i) override { return kCaptions[i]; }
  Integer GetCount() override { return 3; }
  // Null stands for a link that keeps no criteria of its own. ApplyCopiesIntoTheLinksCriteria
  // points it at another model's criteria, and at the end sets it back to null to see the working
  // criteria emptied.
  TcxFilterCriteria* criteria = nullptr;
  TcxFilterCriteria* GetCriteria() override { return criteria; }
  TObject* GetItemLink(Integer i) override { return &items[i]; }
  String GetItemLinkName(Integer i) override { return String("item") + kCaptions[i]; }
  String GetFieldName(Integer i) override { return String("F") + kCaptions[i]; }
  TcxCustomEditProperties* GetProperties(Integer) override { return nullptr; }
  // The value type decides which operators a row offers: index 1 is the integer item and gets no
  // like or not like, while 0 and 2 are text and start with like.
  TcxValueTypeClass GetValueType(Integer i) override {
    return i == 1 ? TcxIntegerValueType::Class() : TcxStringValueType::Class();
  }

 private:
  // With SortItems on, "age" is expected to come first. By character code "City" would win, as 'C'
  // is 67 and 'a' is 97, so the expected order ignores case.
  static constexpr const char* kCaptions[3] = {"Name", "age", "City"};
};

// The model keeps the address of link_, so link_ is declared first: it is built before model_ and
// destroyed after it. Every test gets a fresh pair.
class FilterControlModelTest : public testing::Test {
 protected:
  // GoogleTest constructs the fixture first, so model_ already exists when this runs. The test
  // bodies start after it.
  void SetUp() override { InitializeCxFilterControlUtils(); }
  TTestLink link_;
  TcxFilterControlModel model_{&link_};
};

// One row of the table: what goes into the criteria, what the view row must then show, and what
// must come back. Input and result are kept apart because the way back normalizes some conditions.
struct TConditionCase {
  const char* name;
  Integer item;
  TcxFilterOperatorKind kind;
  Variant value;
  String display;
  // The row's own operator number, separate from the criteria's kind. It also depends on the
  // value: foEqual with 5 gives 1, but foEqual with Null gives 9.
  TcxFilterControlOperator code;
  // The value texts of the row (the criteria stores "blank" for a Null it tests).
  std::vector<String> texts;
  // The condition built back from the row.
  TcxFilterOperatorKind back_kind;
  // Kept apart from the input value so that a Null result can be demanded explicitly, as the blank
  // and date period cases do.
  Variant back_value;
  String back_display;
};

// Each case goes criteria, row, criteria. The trip does not have to restore the input: foIsNull
// becomes code 9, and code 9 is written back as foEqual with Null and the display text "blank".
TEST_F(FilterControlModelTest, ConditionRowsAndCriteriaBuiltBack) {
  const TConditionCase cases[] = {
      {"equals", 1, foEqual, 5, "5", 1, {"5"}, foEqual, 5, "5"},
      {"less", 1, foLess, 5, "5", 3, {"5"}, foLess, 5, "5"},
      {"not like", 0, foNotLike, "a%", "a%", 8, {"a%"}, foNotLike, "a%", "a%"},
      {"equals Null", 0, foEqual, Null(), "", 9, {"blank"}, foEqual, Null(), "blank"},
      {"not equal Null", 0, foNotEqual, Null(), "", 10, {"blank"}, foNotEqual, Null(), "blank"},
      // The criteria's own null kinds read as is blank / is not blank.
      {"is null kind", 0, foIsNull, Null(), "", 9, {"blank"}, foEqual, Null(), "blank"},
      {"is not null kind", 0, foIsNotNull, Null(), "", 10, {"blank"}, foNotEqual, Null(), "blank"},
      {"between", 1, foBetween, VarArrayOf({5, 10}), "5; 10", 11, {"5", "10"}, foBetween,
       VarArrayOf({5, 10}), "5;10"},
      {"not in", 1, foNotInList, VarArrayOf({1, 2, 3}), "1;2;3", 14, {"1", "2", "3"}, foNotInList,
       VarArrayOf({1, 2, 3}), "1;2;3"},
      {"today", 0, foToday, Null(), "", 16, {""}, foToday, Null(), "blank"},
      {"next year", 0, foNextYear, Null(), "", 35, {""}, foNextYear, Null(), "blank"},
  };
  for (const TConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one model. Without this the second case would find the first one's condition
    // still there and the check for two rows would fail.
    model_.Criteria()->RemoveAllItems();
    model_.Criteria()->Root()->AddItem(&link_.items[c.item], c.kind, c.value, c.display);
    model_.BuildViewFromCriteria();
    // Row 0 is the root group, so a single condition gives two rows. The unchecked cast below
    // relies on row 1 being that condition.
    ASSERT_EQ(model_.RowList().size(), 2u);
    auto* row = static_cast<TcxConditionViewInfo*>(model_.RowList()[1]);
    EXPECT_EQ(row->ItemIndex(), c.item);
    EXPECT_EQ(row->ItemText(), link_.GetCaption(c.item));
    EXPECT_EQ(row->Operator(), c.code);
    // This has to stop the test on a mismatch, because the loop after it indexes the row's values
    // by the number of expected texts.
    ASSERT_EQ(row->Values().size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(row->Values()[i].ValueText, c.texts[i]);

    ASSERT_TRUE(model_.BuildCriteriaFromView());
    // The build replaces the old content instead of adding to it: the condition put in by AddItem
    // is still there when it starts, yet one item is left and not two.
    ASSERT_EQ(model_.Criteria()->Root()->ItemCount(), 1);
    auto* item = static_cast<TcxFilterCriteriaItem*>(model_.Criteria()->Root()->Items(0));
    EXPECT_EQ(item->ItemLink(), &link_.items[c.item]);
    EXPECT_EQ(item->OperatorKind(), c.back_kind);
    EXPECT_EQ(CompareVariantValues(item->Value(), c.back_value), 0);
    // Null is checked on its own so that the case does not depend on how CompareVariantValues
    // ranks Null against other values.
    EXPECT_EQ(VarIsNull(item->Value()), VarIsNull(c.back_value));
    // The display text is made anew from the value texts, joined by a semicolon without a space:
    // the between case goes in as "5; 10" and comes back as "5;10".
    EXPECT_EQ(item->DisplayValue(), c.back_display);
  }
}

// The bounds go in as 10 and 5 and must come back as 5 and 10. The display text has to be
// reordered along with the value, or the caption would contradict the condition.
TEST_F(FilterControlModelTest, BetweenIsStoredAscending) {
  model_.Criteria()->Root()->AddItem(&link_.items[1], foBetween, VarArrayOf({10, 5}), "10;5");
  model_.BuildViewFromCriteria();
  ASSERT_TRUE(model_.BuildCriteriaFromView());
  auto* item = static_cast<TcxFilterCriteriaItem*>(model_.Criteria()->Root()->Items(0));
  EXPECT_EQ(CompareVariantValues(item->Value(), VarArrayOf({5, 10})), 0);
  EXPECT_EQ(item->DisplayValue(), "5;10");
}

TEST_F(FilterControlModelTest, NestedGroupsRoundTrip) {
  TcxFilterCriteriaItemList* root = model_.Criteria()->Root();
  root->ChangeBoolOperator(fboOr);
  root->AddItem(&link_.items[0], foLike, "a%", "a%");
  TcxFilterCriteriaItemList* group = root->AddItemList(fboNotAnd);
  group->AddItem(&link_.items[1], foGreater, 3, "3");
  TcxFilterCriteriaItemList* inner = group->AddItemList(fboNotOr);
  inner->AddItem(&link_.items[2], foInList, VarArrayOf({"x", "y"}), "x;y");
  root->AddItem(&link_.items[1], foEqual, Null(), "");
  // A separate copy is needed because the model's own criteria is emptied and refilled further
  // down, which would leave nothing to compare with.
  TcxFilterControlCriteria expected(&model_);
  expected.Assign(model_.Criteria());

  model_.BuildViewFromCriteria();
  // Pre-order: root, condition, group, its condition, inner group, its condition, condition.
  const auto& rows = model_.RowList();
  ASSERT_EQ(rows.size(), 7u);
  const bool groups[] = {true, false, true, false, true, false, false};
  // A row's level is its parent's plus one. The in-list condition sits under root, group and inner
  // group, hence 3, and the last condition, back under the root, returns to 1.
  const Integer levels[] = {0, 1, 1, 2, 2, 3, 1};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->IsGroup(), groups[i]) << i;
    EXPECT_EQ(rows[i]->Level(), levels[i]) << i;
  }
  EXPECT_EQ(model_.Root()->BoolOperatorText(), "OR");
  EXPECT_EQ(model_.Root()->Caption(), "<root>");
  EXPECT_EQ(model_.Root()->ButtonText(), "Filter");
  EXPECT_EQ(static_cast<TcxGroupViewInfo*>(rows[2])->BoolOperatorText(), "NOT AND");
  EXPECT_EQ(static_cast<TcxGroupViewInfo*>(rows[4])->BoolOperatorText(), "NOT OR");
  EXPECT_EQ(static_cast<TcxGroupViewInfo*>(rows[4])->Caption(), "applies to the following conditions");
  EXPECT_EQ(rows[4]->ButtonText(), "...");
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[6])->Operator(), 9);

  // Emptying the criteria first proves that the rebuild draws on the rows alone. With the old
  // items left in place, a build that did nothing would pass as well.
  model_.Criteria()->RemoveAllItems();
  ASSERT_TRUE(model_.BuildCriteriaFromView());
  EXPECT_TRUE(model_.Criteria()->SameItemsAs(&expected));
  EXPECT_EQ(model_.Criteria()->FilterCaptionText(), expected.FilterCaptionText());
}

TEST_F(FilterControlModelTest, UnknownItemStopsTheRebuildThere) {
  TTestItem stranger;
  TcxFilterCriteriaItemList* root = model_.Criteria()->Root();
  root->AddItem(&link_.items[1], foEqual, 1, "1");
  root->AddItem(&link_.items[1], foEqual, 2, "2");
  model_.BuildViewFromCriteria();
  // These three rows exist so that the failed rebuild below has something old to discard. Both are
  // "age" conditions, which the new criteria does not contain, so a leftover would show.
  ASSERT_EQ(model_.RowList().size(), 3u);

  // Rows are reset first; those built before the unknown item stay in their groups, nothing
  // after it is built.
  model_.Criteria()->RemoveAllItems();
  root = model_.Criteria()->Root();
  root->ChangeBoolOperator(fboOr);
  root->AddItem(&link_.items[0], foEqual, "a", "a");
  TcxFilterCriteriaItemList* group = root->AddItemList(fboNotAnd);
  group->AddItem(&link_.items[2], foEqual, "c", "c");
  group->AddItem(&stranger, foEqual, "b", "b");
  // One known item follows the stranger in the same group and another follows in the root, so the
  // test notices if either the inner or the outer level carries on after the failure.
  group->AddItem(&link_.items[2], foEqual, "d", "d");
  root->AddItem(&link_.items[0], foEqual, "e", "e");
  try {
    model_.BuildViewFromCriteria();
    // Reached only if nothing was thrown. FAIL leaves the test at once, so the checks on the
    // partial rows do not run against a complete build.
    FAIL() << "no error";
  } catch (const EcxFilterControlError& e) {
    EXPECT_EQ(String(e.what()), "Can't build filter from source");
  }
  const auto& rows = model_.RowList();
  // The four rows are the root, "Name", the NOT AND group and "City". The group was entered before
  // its second item failed, so it stays with one condition.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], model_.Root());
  EXPECT_EQ(model_.Root()->BoolOperator(), fboOr);
  ASSERT_EQ(model_.Root()->RowCount(), 2);
  EXPECT_EQ(model_.Root()->Rows(0), rows[1]);
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[1])->ItemText(), "Name");
  auto* group_row = static_cast<TcxGroupViewInfo*>(model_.Root()->Rows(1));
  EXPECT_EQ(group_row, rows[2]);
  EXPECT_EQ(group_row->BoolOperator(), fboNotAnd);
  ASSERT_EQ(group_row->RowCount(), 1);
  EXPECT_EQ(group_row->Rows(0), rows[3]);
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[3])->ItemText(), "City");

  // Without a link no item can be looked up, so even one that link_ knows fails, and only the root
  // row remains.
  TcxFilterControlModel unlinked;
  unlinked.Criteria()->Root()->AddItem(&link_.items[0], foEqual, "a", "a");
  EXPECT_THROW(unlinked.BuildViewFromCriteria(), EcxFilterControlError);
  EXPECT_EQ(unlinked.RowList().size(), 1u);
}

TEST_F(FilterControlModelTest, NewConditionsTakeTheFirstItem) {
  // The group takes ownership of the new row and returns a plain pointer to it, which stays usable
  // here because the tests below never remove the row.
  auto add = [this] {
    return static_cast<TcxConditionViewInfo*>(model_.Root()->Add(
        MakeOwned<TcxConditionViewInfo>(&model_, model_.Root(), nullptr)));
  };
  TcxConditionViewInfo* text_row = add();
  EXPECT_EQ(text_row->ItemIndex(), 0);
  EXPECT_EQ(text_row->ItemText(), "Name");
  EXPECT_EQ(text_row->Operator(), 7);  // like, for an item of text
  EXPECT_EQ(text_row->Values().size(), 1u);

  model_.SetSortItems(true);
  TcxConditionViewInfo* sorted_row = add();
  EXPECT_EQ(sorted_row->ItemText(), "age");
  EXPECT_EQ(sorted_row->Operator(), 1);  // no like for integers
  // These are twelve codes: 1 to 14 without 7 and 8, the like and not like that an integer item
  // does not offer.
  EXPECT_EQ(sorted_row->SupportedOperators(), (TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}));

  // Operator changes keep what the new operator can take.
  sorted_row->Values()[0] = {7, "7"};
  // Code 11 is between and needs two values: the 7 stays first and a second value is added. Code
  // 13, an in-list operator, keeps both and accepts a third, and code 2 cuts them back to one.
  sorted_row->SetOperator(11);
  ASSERT_EQ(sorted_row->Values().size(), 2u);
  EXPECT_EQ(sorted_row->Values()[0].ValueText, "7");
  sorted_row->SetOperator(13);
  sorted_row->AddValue(9, "9");
  EXPECT_EQ(sorted_row->Values().size(), 3u);
  sorted_row->SetOperator(2);
  EXPECT_EQ(sorted_row->Values().size(), 1u);
  // Code 10 tests for not blank and takes no value. One entry still remains in Values, reset to
  // Null, so reading element 0 is valid although HasValues is false.
  sorted_row->SetOperator(10);
  EXPECT_FALSE(sorted_row->HasValues());
  EXPECT_TRUE(VarIsNull(sorted_row->Values()[0].Value));

  // Without LIKE support the text item falls back to equals.
  model_.Criteria()->SetSupportedLike(false);
  // Changing the item makes the row choose its operator again, so the switch above has to come
  // first. The row held 7, like, until now.
  text_row->SetItemIndex(2);
  EXPECT_EQ(text_row->Operator(), 1);
}

TEST_F(FilterControlModelTest, RowsNotReadyLeaveTheCriteria) {
  model_.Criteria()->Root()->AddItem(&link_.items[0], foEqual, "a", "a");
  TcxFilterControlModel unlinked;
  // With no link there is no first item to take, so this condition stays without an item and
  // counts as not ready.
  unlinked.Root()->Add(MakeOwned<TcxConditionViewInfo>(&unlinked, unlinked.Root(), nullptr));
  unlinked.RebuildRowList();
  unlinked.Criteria()->Root()->AddItem(&link_.items[0], foEqual, "a", "a");
  EXPECT_FALSE(unlinked.AllRowsReady());
  EXPECT_FALSE(unlinked.BuildCriteriaFromView());
  // The refusal must come before the old items are cleared: the "a" condition added above is still
  // there.
  EXPECT_EQ(unlinked.Criteria()->Root()->ItemCount(), 1);

  model_.Clear();
  EXPECT_EQ(model_.RowList().size(), 1u);
  EXPECT_TRUE(model_.Criteria()->IsEmpty());
}

// The base link's items 2 and 0, in that order: its item 1 is missing.
class TReorderedLink : public TTestLink {
 public:
  // Only a reference is kept, so the base link must outlive this one. Item links come from the
  // base, so both models speak of the same objects under different indexes.
  explicit TReorderedLink(TTestLink& base) : base_(base) {}
  String GetCaption(Integer i) override { return base_.GetCaption(Map(i)); }
  Integer GetCount() override { return 2; }
  TObject* GetItemLink(Integer i) override { return base_.GetItemLink(Map(i)); }
  String GetItemLinkName(Integer i) override { return base_.GetItemLinkName(Map(i)); }

 private:
  // Index 0 leads to base item 2, "City", and 1 leads to base item 0, "Name". Base item 1, "age",
  // cannot be reached, which makes its conditions unresolvable on load.
  static Integer Map(Integer i) { return i == 0 ? 2 : 0; }
  TTestLink& base_;
};

// Saved conditions find their items by link name and not by index: "Name" is saved from index 0
// and loaded at index 1, where the reordered link lists it.
TEST_F(FilterControlModelTest, StreamsResolveItemsByName) {
  TcxFilterCriteriaItemList* root = model_.Criteria()->Root();
  root->AddItem(&link_.items[0], foLike, "a%", "a%");
  root->AddItem(&link_.items[1], foEqual, 4, "4");
  root->AddItemList(fboOr)->AddItem(&link_.items[2], foEqual, "x", "x");
  root->AddItem(&link_.items[0], foEqual, "b", "b");  // names met before, found and missing
  root->AddItem(&link_.items[1], foEqual, 5, "5");
  model_.BuildViewFromCriteria();
  TMemoryStream stream;
  model_.SaveToStream(stream);

  TReorderedLink reordered(link_);
  TcxFilterControlModel other(&reordered);
  // Saving leaves the position behind the written data, so each load has to start from a rewound
  // stream.
  stream.SetPosition(0);
  other.LoadFromStream(stream);
  EXPECT_EQ(other.Criteria()->LoadedVersion(), 3);
  // The integer item is left out; the others keep their items though their indexes moved.
  const auto& rows = other.RowList();
  // Seven rows were saved and five come back: the root, "Name", the OR group, "City" and "Name".
  // Both "age" conditions are dropped without an error.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[1])->ItemText(), "Name");
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[1])->ItemIndex(), 1);
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[3])->ItemText(), "City");
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[3])->ItemIndex(), 0);
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[4])->ItemText(), "Name");
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(rows[4])->ItemIndex(), 1);

  // Without items the load fails before anything changes.
  TcxFilterControlModel unlinked;
  unlinked.Criteria()->Root()->AddItem(&link_.items[0], foEqual, "a", "a");
  stream.SetPosition(0);
  EXPECT_THROW(unlinked.LoadFromStream(stream), EcxFilterControlError);
  EXPECT_EQ(unlinked.Criteria()->Root()->ItemCount(), 1);
}

TEST_F(FilterControlModelTest, ApplyCopiesIntoTheLinksCriteria) {
  TcxFilterControlModel keeper(&link_);  // whose criteria stands for the link's
  keeper.Criteria()->Root()->AddItem(&link_.items[2], foEqual, "x", "x");
  link_.criteria = keeper.Criteria();
  // The model already had this link. Setting it again makes it read the link's criteria, which was
  // null when the model was constructed.
  model_.SetLink(&link_);
  ASSERT_EQ(model_.RowList().size(), 2u);
  EXPECT_EQ(static_cast<TcxConditionViewInfo*>(model_.RowList()[1])->ItemText(), "City");

  model_.Root()->SetBoolOperator(fboNotOr);
  model_.Root()->Add(MakeOwned<TcxConditionViewInfo>(&model_, model_.Root(), nullptr));
  model_.RebuildRowList();
  int fired = 0;
  // The handler looks at the link's criteria to pin the order: the copy is complete, with both
  // conditions, before the event fires.
  model_.OnApplyFilter = [&](TObject*) {
    ++fired;
    EXPECT_EQ(keeper.Criteria()->Root()->ItemCount(), 2);
  };
  model_.ApplyFilter();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(keeper.Criteria()->Root()->BoolOperatorKind(), fboNotOr);
  EXPECT_TRUE(keeper.Criteria()->SameItemsAs(model_.Criteria()));
  EXPECT_EQ(model_.RowList().size(), 3u);

  // An event that raises still leaves the rows rebuilt from what the link keeps.
  model_.OnApplyFilter = [](TObject*) { throw Exception("stop"); };
  EXPECT_THROW(model_.ApplyFilter(), Exception);
  EXPECT_EQ(model_.RowList().size(), 3u);

  // Applying to a link whose criteria is the working criteria copies nothing but still fires.
  link_.criteria = model_.Criteria();
  model_.OnApplyFilter = [&](TObject*) { ++fired; };
  model_.ApplyFilter();
  // The count is 2 and not 3, because the handler that raised never touched it: one call came from
  // the first apply and one from this last.
  EXPECT_EQ(fired, 2);
  link_.criteria = nullptr;
  // With no criteria to read from the link, setting it again clears both the rows and the working
  // criteria.
  model_.SetLink(&link_);
  EXPECT_EQ(model_.RowList().size(), 1u);
  EXPECT_TRUE(model_.Criteria()->IsEmpty());
}

TEST(FilterControlStrsTest, TextsAsGiven) {
  EXPECT_EQ(LoadReplaceableResString(cxSFilterControlNullString), "<empty>");
  // The layout test measures the add-condition button by this very sentence plus "00", so a change
  // of wording has to be made there too.
  EXPECT_EQ(LoadReplaceableResString(cxSFilterFooterAddCondition), "press the button to add a new condition");
  EXPECT_EQ(LoadReplaceableResString(cxSFilterControlDialogFileFilter), "Filters (*.flt)|*.flt");
  EXPECT_EQ(LoadReplaceableResString(cxSFilterDialogCharactersSeries), "to represent any series of characters");
}

}  // namespace

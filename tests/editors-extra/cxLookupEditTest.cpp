// The lookup edit layer over a lookup grid whose keys are record indexes: incremental search
// and filtering in both list styles, list navigation with and without wrapping, list size,
// list index clamping, and text to key (a text that no record has gives the null key).
#include <gtest/gtest.h>

#include "data/cxDataStorage.h"
#include "editors-extra/cxLookupEdit.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// Properties whose list is a lookup grid they own: key = record index, text = list column.
class TGridLookupProperties : public TcxCustomLookupEditProperties {
  KORVAN_CLASS(TGridLookupProperties, TcxCustomLookupEditProperties)

 public:
  // The grid is created without an owner, so the destructor has to free it.
  explicit TGridLookupProperties(TPersistent* owner) : TcxCustomLookupEditProperties(owner) {
    grid_ = new TcxLookupGrid(nullptr);
    grid_->SetPopupMode(true);
  }
  ~TGridLookupProperties() override { grid_->Free(); }
  Integer GetListColumnCount() override { return grid_->Columns()->Count(); }
  TcxCustomLookupGrid* GetListGrid() override { return grid_; }
  TcxCustomDataController* GetListDataController() override { return grid_->DataController(); }
  Integer GetListHeightForRows(Integer rows) override { return grid_->GetHeightForRows(rows); }
  // A null key, a list without columns and a record index outside the list all give an empty text.
  // The null test comes first because the key is converted to an integer after it.
  String GetDisplayTextByKey(const Variant& key) override {
    const Integer column = GetEffectiveListIndex();
    if (key.IsNull() || column < 0) return String();
    const int record = key.AsInteger();
    if (record < 0 || record >= grid_->DataController()->GetRecordCount()) return String();
    return grid_->DataController()->GetDisplayText(record, column);
  }
  // Columns come before value types and values, since both address a column by index, and the
  // record count is set before any record is written. Each call adds two more columns, so this is
  // meant to run once per object.
  void Fill(const std::vector<String>& names) {
    grid_->BeginUpdate();
    grid_->Columns()->AddColumn();
    grid_->Columns()->AddColumn();
    TcxCustomDataController* dc = grid_->DataController();
    for (int i = 0; i < 2; ++i) dc->ChangeValueTypeClass(i, TcxStringValueType::Class());
    dc->SetRecordCount(int(names.size()));
    for (int r = 0; r < int(names.size()); ++r) {
      dc->SetValue(r, 0, names[size_t(r)]);
      dc->SetValue(r, 1, "C" + IntToStr(r));
    }
    grid_->EndUpdate();
  }

 private:
  TcxLookupGrid* grid_;
};

}  // namespace

// Completes what KORVAN_CLASS declares in the class. SetUp hands the resulting StaticClass() to
// the edit, which creates its properties from it.
KORVAN_IMPLEMENT_CLASS(TGridLookupProperties)

namespace {

// The edit's list holds five records, and the tests refer to them by index: 0 ALPHA, 1 Beta, 2
// alpine, 3 Gamma and 4 with an empty text.
class LookupEditTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    InitializeCxLookupEdit();
    form_ = new TForm(Application);
    form_->SetBounds(50, 50, 400, 300);
    form_->Show();
    edit_ = new TcxCustomLookupEdit(form_, false, TGridLookupProperties::StaticClass());
    edit_->SetParent(form_);
    Props()->Fill({"ALPHA", "Beta", "alpine", "Gamma", ""});
    Pump();
  }
  void TearDown() override {
    form_->Free();
    THeadlessFixture::TearDown();
  }
  // The cast holds because SetUp passes this very class to the edit's constructor.
  TGridLookupProperties* Props() { return static_cast<TGridLookupProperties*>(edit_->LookupProperties()); }
  TcxCustomLookupEditLookupData* Data() { return edit_->LookupEditData(); }
  TcxCustomDataController* DC() { return Props()->GetListDataController(); }
  TForm* form_ = nullptr;
  TcxCustomLookupEdit* edit_ = nullptr;
};

// Matching is by prefix and ignores case, and the first match wins: "al" stops at ALPHA, while
// "alpi" passes over it and reaches alpine.
TEST_F(LookupEditTest, LocateTextWithoutFiltering) {
  struct Case {
    const char* Typed;
    bool Found;
    const char* Text;
    const char* Tail;
    int Record;
  };
  const Case cases[] = {
      {"al", true, "AL", "PHA", 0},  // the typed part takes the record's letter case
      {"alpi", true, "alpi", "ne", 2},
      {"be", true, "Be", "ta", 1},
      {"x", false, "x", "", -1},
      {"", true, "", "", 4},  // an empty text finds only the record with an empty list text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    String text = c.Typed, tail;
    // LocateText changes both arguments: the first becomes the matched part as the record spells
    // it, the second the rest of the record's text. Each pass therefore starts with fresh strings.
    EXPECT_EQ(Data()->LocateText(text, tail), c.Found);
    if (!c.Found) {
      // A failed search must leave no row selected. There is no current record to compare then, so
      // the remaining columns of the case are not checked.
      EXPECT_FALSE(DC()->FocusedRowSelected());
      continue;
    }
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(tail, c.Tail);
    EXPECT_EQ(Data()->ReadCurrentKey().AsInteger(), c.Record);
    EXPECT_TRUE(DC()->FocusedRowSelected());
  }
}

TEST_F(LookupEditTest, IncrementalFilteringInBothListStyles) {
  struct Case {
    TcxEditDropDownListStyle Style;
    const char* First;
    const char* Second;
    int RowsAfterSecond;
  };
  // "al" leaves two rows; "alz" matches nothing: the fixed list keeps the previous filter,
  // the edit list shows an empty list.
  const Case cases[] = {{lsEditFixedList, "al", "alz", 2}, {lsEditList, "al", "alz", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Props()->SetDropDownListStyle(c.Style);
    // InitPopup and FinalizeList enclose each pass, so both styles go through a full popup cycle
    // on the same edit.
    Data()->InitPopup();
    String text = c.First, tail;
    ASSERT_TRUE(Data()->LocateText(text, tail));
    EXPECT_EQ(DC()->RowCount(), 2);
    // The first search has replaced the text with the record's spelling, so the next typed text is
    // assigned anew.
    text = c.Second;
    EXPECT_FALSE(Data()->LocateText(text, tail));
    EXPECT_EQ(DC()->RowCount(), c.RowsAfterSecond);
    // This holds for both styles: the fixed list still shows ALPHA and alpine, but neither counts
    // as chosen.
    EXPECT_FALSE(DC()->FocusedRowSelected());
    // An empty text resets the filter.
    text = "";
    EXPECT_TRUE(Data()->LocateText(text, tail));  // the record with an empty text
    // All five rows are back although the match is just the last record, so an empty text does not
    // filter for empty records.
    EXPECT_EQ(DC()->RowCount(), 5);
    Data()->FinalizeList();
  }
}

// From record 2, kinds 0 to 3 lead to the first, last, next and previous record. From record 0 in
// this short list, kind 4 stays there and kind 5 reaches the last record.
TEST_F(LookupEditTest, MoveFocusKinds) {
  struct Case {
    int StartRecord;
    int Kind;
    bool Circular;
    int Expected;
  };
  const Case cases[] = {
      {2, 0, false, 0}, {2, 1, false, 4}, {2, 2, false, 3}, {2, 3, false, 1},
      {4, 2, true, 0},   // the last row wraps to the first
      {4, 2, false, 4},  // without wrapping it stays
      {0, 3, true, 4},  {0, 4, false, 0}, {0, 5, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.StartRecord << " kind " << c.Kind << " circular " << c.Circular);
    // Keys are record indexes here, so writing the key puts the focus on the starting record.
    Data()->WriteCurrentKey(Variant(c.StartRecord));
    int chosen = 0;
    Data()->SetSelectItemEvent([&](TObject*) { ++chosen; });
    Data()->MoveItem(c.Kind, c.Circular);
    EXPECT_EQ(Data()->ReadCurrentKey().AsInteger(), c.Expected);
    // The event comes exactly once per call, even when the focus stays where it was, as for record
    // 4 with kind 2 and no wrapping.
    EXPECT_EQ(chosen, 1);
  }
}

TEST_F(LookupEditTest, ListPreferredSizeAndListIndex) {
  TSize size;
  Props()->SetDropDownRows(8);
  Data()->GetListContentSize(size);
  // The height covers the smaller of the row limit and the record count: a limit of 8 with five
  // records gives 5 rows, and a limit of 3 gives 3.
  EXPECT_EQ(size.cy, Props()->GetListGrid()->GetHeightForRows(5));
  Props()->SetDropDownRows(3);
  Data()->GetListContentSize(size);
  EXPECT_EQ(size.cy, Props()->GetListGrid()->GetHeightForRows(3));
  DC()->SetRecordCount(0);
  Data()->GetListContentSize(size);
  // An empty list still takes the height of one row.
  EXPECT_EQ(size.cy, Props()->GetListGrid()->GetHeightForRows(1));
  EXPECT_TRUE(Data()->HasNoItems());

  struct Case {
    Integer Set, Stored;
  };
  // Fill made two columns, so the list index is kept within 0 and 1: 7 is stored as 1 and -3 as 0.
  // Removing the records above does not affect this range.
  for (const Case& c : {Case{1, 1}, Case{7, 1}, Case{-3, 0}}) {
    Props()->SetListIndex(c.Set);
    EXPECT_EQ(Props()->GetListIndex(), c.Stored) << c.Set;
  }
}

// An edit made without a properties class has no list columns. Its effective list index is -1, and
// searches and key lookups must answer "not found" or an empty text instead of failing.
TEST_F(LookupEditTest, WithoutColumnsNothingIsFound) {
  auto* bare = new TcxCustomLookupEdit(form_);
  bare->SetParent(form_);
  String text = "a", tail;
  EXPECT_EQ(bare->LookupProperties()->GetEffectiveListIndex(), -1);
  EXPECT_FALSE(bare->LookupEditData()->LocateText(text, tail));
  EXPECT_FALSE(bare->LookupEditData()->LocateTextExactly("a"));
  EXPECT_TRUE(bare->LookupEditData()->HasNoItems());
  EXPECT_EQ(bare->LookupEditData()->ItemTextForKey(Variant(0)), "");
}

TEST_F(LookupEditTest, TextToKeyAndKeyToText) {
  Variant key;
  edit_->DisplayToEditValue(Variant(String("Gamma")), key, true);
  EXPECT_EQ(key.AsInteger(), 3);
  edit_->DisplayToEditValue(Variant(String("gamma")), key, true);  // case-insensitive
  EXPECT_EQ(key.AsInteger(), 3);
  edit_->DisplayToEditValue(Variant(String("Delta")), key, true);
  // The variable still held 3 from the call before, so an unknown text has to overwrite it with
  // null.
  EXPECT_TRUE(key.IsNull());
  Variant display;
  Props()->PrepareDisplayValue(Variant(1), display, false);
  EXPECT_EQ(display.AsString(), "Beta");
  // The display value was "Beta" until here, so a key outside the five records must clear it.
  Props()->PrepareDisplayValue(Variant(99), display, false);  // a key missing from the list
  EXPECT_EQ(display.AsString(), "");
  Props()->PrepareDisplayValue(Null(), display, false);
  EXPECT_EQ(display.AsString(), "");
}

}  // namespace

// Keys on grid views that show no item: a data-set table view before its first data (a closed
// data set, no column), as the program starts, and table, banded and card views whose records
// have every item hidden or no item at all. Ctrl+A selects every visible column, here none; no
// key of the list may fail, with multi-selection and cell selection on and off.
#include <gtest/gtest.h>

#include <functional>

#include "TableViewTestSupport.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"

using namespace korvan;

namespace {

// Holds the shared set-up for the key test: the base fixture supplies the grid, form and data-set
// members, and the helpers here put a view on the grid and give it records.
class EmptyViewKeysFixture : public gridviewstest::GridFormFixture {
 protected:
  void SetUp() override {
    GridFormFixture::SetUp();
    InitializeCxGridBandedTableView();
    InitializeCxGridCardView();
  }
  // Creates a view of the given class and attaches it to a new grid level. The cast is unchecked,
  // so it relies on CreateView answering an object of the class it was passed.
  template <class TView>
  TView* NewView() {
    auto* view = static_cast<TView*>(grid_->CreateView(TView::StaticClass()));
    grid_->Levels()->Add()->SetGridView(view);
    return view;
  }
  // Gives the view the asked number of records and numbers the cells by record and item: record 2,
  // item 1 gets 21. With no items the inner loop never runs, so the records exist without values.
  // The whole fill sits in one BeginUpdate/EndUpdate pair.
  static void Fill(TcxCustomGridTableView* view, Integer records) {
    TcxCustomDataController* dc = view->DataController();
    dc->BeginUpdate();
    dc->SetRecordCount(records);
    for (Integer r = 0; r < records; ++r)
      for (Integer i = 0; i < view->ItemCount(); ++i) dc->SetValue(r, i, Variant(r * 10 + i));
    dc->EndUpdate();
  }
};

TEST_F(EmptyViewKeysFixture, KeysOnAViewWithoutVisibleItemsDoNothingHarmful) {
  // A case keeps a builder rather than a view because each view is freed after its key run; the
  // builder runs twice, once per selection mode.
  struct Case {
    const char* name;
    std::function<TcxCustomGridTableView*()> make;
  };
  const Case cases[] = {
      {"a data-set table view on a closed data set, no column",
       [&]() -> TcxCustomGridTableView* {
         TcxGridDBTableView* view = AddView();
         source_.SetDataSet(&ds_);
         view->GetDataController()->SetDataSource(&source_);
         return view;
       }},
      {"a data-set table view in grid mode on a closed data set, no column",
       [&]() -> TcxCustomGridTableView* {
         TcxGridDBTableView* view = AddView();
         source_.SetDataSet(&ds_);
         view->GetDataController()->SetDataSource(&source_);
         view->GetDataController()->DataModeController()->SetGridMode(true);
         return view;
       }},
      {"a table view of records whose columns are hidden",
       [&]() -> TcxCustomGridTableView* {
         auto* view = NewView<TcxGridTableView>();
         for (int i = 0; i < 3; ++i) view->CreateItem()->SetVisible(false);
         Fill(view, 4);
         view->GetOptionsView()->SetIndicator(true);
         return view;
       }},
      {"a banded view of records without bands",
       [&]() -> TcxCustomGridTableView* {
         auto* view = NewView<TcxGridBandedTableView>();
         // No band is added and no column is given a band index, so these columns are left visible
         // but have no band to appear in.
         for (int i = 0; i < 3; ++i) view->CreateColumn();
         Fill(view, 4);
         return view;
       }},
      {"a banded view of records whose columns are hidden",
       [&]() -> TcxCustomGridTableView* {
         auto* view = NewView<TcxGridBandedTableView>();
         // The band must exist before the columns take index 0. With a valid band, hiding the
         // columns is what leaves the view empty.
         view->Bands()->Add();
         for (int i = 0; i < 3; ++i) {
           TcxGridBandedColumn* column = view->CreateColumn();
           column->Position()->SetBandIndex(0);
           column->SetVisible(false);
         }
         Fill(view, 4);
         return view;
       }},
      {"a card view of records without rows",
       [&]() -> TcxCustomGridTableView* {
         auto* view = NewView<TcxGridCardView>();
         Fill(view, 4);
         return view;
       }},
      {"a card view without records or rows", [&]() -> TcxCustomGridTableView* { return NewView<TcxGridCardView>(); }},
  };
  struct Key {
    int vk;
    bool shift, ctrl;
  };
  // The keys run in this order on one view, so each meets the state left by those before it.
  // Ctrl+A comes first and again last, so the selection count is read straight after a select-all.
  const Key keys[] = {{'A', false, true},       {VK_RIGHT, true, false},  {VK_LEFT, true, false},  {VK_END, true, false},
                      {VK_HOME, true, false},   {VK_DOWN, true, false},   {VK_UP, false, false},   {VK_RIGHT, false, false},
                      {VK_LEFT, false, false},  {VK_HOME, false, true},   {VK_END, false, true},   {VK_NEXT, false, false},
                      {VK_PRIOR, false, false}, {VK_TAB, false, false},   {VK_TAB, true, false},   {VK_RETURN, false, false},
                      {VK_F2, false, false},    {VK_SPACE, false, false}, {VK_ADD, false, false},  {VK_SUBTRACT, false, false},
                      {VK_MULTIPLY, false, false}, {'C', false, true},    {VK_INSERT, false, true},
                      {VK_ESCAPE, false, false}, {'X', false, false},     {'A', false, true}};
  for (const Case& k : cases) {
    for (bool multiSelect : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (multiSelect ? ", multi-selection and cell selection" : ""));
      TcxCustomGridTableView* view = k.make();
      view->TableOptionsSelection()->SetMultiSelect(multiSelect);
      // Cell selection is set only where the view is a TcxGridTableView; for other views the cast
      // gives null and only multi-selection changes.
      if (auto* table = dynamic_cast<TcxGridTableView*>(view)) table->GetOptionsSelection()->SetCellMultiSelect(multiSelect);
      form_->Show();
      Pump();
      Focus(view->Site());
      // No key has an expectation of its own: a crash or an exception on the way is what fails
      // here.
      for (const Key& key : keys) S().PressKey(key.vk, key.shift, key.ctrl);
      if (auto* table = dynamic_cast<TcxGridTableView*>(view)) {
        EXPECT_EQ(table->GetController()->GetSelectedColumnCount(), 0);
        // The range from the row indicator selects every visible column too: none.
        table->GetController()->SelectAllColumns();
        EXPECT_EQ(table->GetController()->GetSelectedColumnCount(), 0);
      }
      form_->Hide();
      // The source and data set belong to the fixture and outlive the view, so they are parted
      // before the next builder connects them again.
      source_.SetDataSet(nullptr);
      view->Free();
      // The level goes after its view. Index 0 is the right one only while each round leaves no
      // level behind for the next.
      grid_->Levels()->Items(0)->Free();
      Pump();
    }
  }
}

}  // namespace

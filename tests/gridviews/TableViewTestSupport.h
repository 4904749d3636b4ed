// A form with a grid on the headless backend, and a data set of countries, cities and amounts
// for data-set table views.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "db/ADODB.h"
#include "db/MemDataSet.h"
#include "grid/cxGrid.h"
#include "grid/cxGridDBDataDefinitions.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace gridviewstest {

// Four (Country, City, Amount) records: Norway, Italy twice, Peru.
inline std::vector<std::vector<Variant>> FourCityRows() {
  return {{"Norway", "Oslo", 1}, {"Italy", "Rome", 2}, {"Italy", "Milan", 3}, {"Peru", "Lima", 4}};
}

// Gives the data set the fields Country, City and Amount and the rows, opens it, and binds the
// view to it through the source, one column per field.
inline void BindCityRows(TcxGridDBTableView* view, TMemDataSet& ds, TDataSource& source,
                         const std::vector<std::vector<Variant>>& rows) {
  ds.AddFieldDef("Country", ftString, 20);
  ds.AddFieldDef("City", ftString, 20);
  ds.AddFieldDef("Amount", ftInteger);
  for (const auto& r : rows) ds.AppendRow(r);
  ds.Open();
  source.SetDataSet(&ds);
  view->GetDataController()->SetDataSource(&source);
  view->GetDataController()->CreateAllItems();
}

// A view of `viewClass` in a grid of its own on `form` at `bounds`, over `source`, with an item
// bound to each of `fieldNames` (the forms that put several views and a pivot grid on one data
// source).
inline TcxCustomGridTableView* NewBoundView(TCustomForm* form, TClass viewClass, const TRect& bounds,
                                           TDataSource* source, std::initializer_list<const char*> fieldNames) {
  auto* grid = new TcxGrid(form);
  grid->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  grid->SetParent(form);
  auto* view = static_cast<TcxCustomGridTableView*>(grid->CreateView(viewClass));
  grid->Levels()->Add()->SetGridView(view);
  static_cast<TcxGridDBDataController*>(view->DataController())->SetDataSource(source);
  for (const char* name : fieldNames)
    static_cast<TcxGridItemDBDataBinding*>(view->CreateItem()->DataBinding())->SetFieldName(String(name));
  return view;
}

class GridFormFixture : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeADODB();
    InitializeCxGridDBTableView();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 420, 320);
    grid_ = new TcxGrid(form_);
    grid_->SetName("Grid1");
    grid_->SetBounds(10, 10, 300, 200);
    grid_->SetParent(form_);
  }
  void TearDown() override {
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  // A data-set table view on a new top level.
  TcxGridDBTableView* AddView(const String& name = "tv", TcxGridLevel** level = nullptr) {
    TcxGridLevel* l = grid_->Levels()->Add();
    auto* view = static_cast<TcxGridDBTableView*>(grid_->CreateView(TcxGridDBTableView::StaticClass()));
    view->SetName(name);
    l->SetGridView(view);
    if (level) *level = l;
    return view;
  }
  // Binds the view to (Country, City, Amount) rows and makes one column per field.
  void Bind(TcxGridDBTableView* view, const std::vector<std::vector<Variant>>& rows) {
    BindCityRows(view, ds_, source_, rows);
  }
  // Gives every column the width, shows the form and lets the grid lay the view out.
  void ShowWithColumnWidth(TcxGridTableView* view, Integer width) {
    for (Integer i = 0; i < view->GetColumnCount(); ++i) view->GetColumn(i)->SetWidth(width);
    form_->Show();
    Pump();
  }
  void Relayout(TcxGridTableView* view) {
    view->QueueLayoutChange();
    Pump();
  }
  TForm* form_ = nullptr;
  TcxGrid* grid_ = nullptr;
  TMemDataSet ds_{nullptr};
  TDataSource source_{nullptr};
};

// A data-set table view of the four city rows, one column per field, on a form of its
// own (not the fixture's); made anew for each case of a test. The form may be freed by the
// case.
struct TShownView {
  TForm* form;
  TcxGridDBTableView* view;
  TMemDataSet ds{nullptr};
  TDataSource source{nullptr};
  TWeakRef<TForm> alive;

  explicit TShownView(const std::function<void(TcxGridDBTableView*)>& before = nullptr) {
    InitializeADODB();
    InitializeCxGridDBTableView();
    form = new TForm(Application);
    form->SetBounds(100, 100, 420, 320);
    auto* grid = new TcxGrid(form);
    grid->SetBounds(10, 10, 380, 260);
    grid->SetParent(form);
    view = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
    grid->Levels()->Add()->SetGridView(view);
    BindCityRows(view, ds, source, FourCityRows());
    for (Integer i = 0; i < view->GetColumnCount(); ++i) view->GetColumn(i)->SetWidth(70);
    if (before) before(view);
    form->Show();
    alive = form;
  }
  ~TShownView() {
    if (TForm* f = alive.Get()) f->Free();
  }
  TShownView(const TShownView&) = delete;
  TShownView& operator=(const TShownView&) = delete;
  TcxGridDBColumn* Column(Integer i) const { return static_cast<TcxGridDBColumn*>(view->GetColumn(i)); }
  // The text the header of a column shows ("<none>" when the column has no header).
  String HeaderText(Integer column) const {
    TcxGridHeaderViewInfo* headers = static_cast<TcxGridTableViewInfo*>(view->ViewInfo())->HeaderViewInfo();
    for (Integer i = 0; i < headers->GetItemViewInfoCount(); ++i)
      if (headers->GetItemViewInfo(i)->Column() == view->GetColumn(column)) return headers->GetItemViewInfo(i)->Text;
    return "<none>";
  }
};

}  // namespace gridviewstest

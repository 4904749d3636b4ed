// The form the tests of this directory share: a data-set table view, a banded table view and a
// card view (each in a grid of its own) and a data-set pivot grid, made after the grids, all on
// one data source; two data sets of different shapes, the first with a lookup into the second.
// A step of a test or of a handler may free and remake the second data set.
#pragma once

#include <functional>
#include <vector>

#include "data/cxDBData.h"
#include "db/MemDataSet.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridBandedTableViewInfo.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/SysUtils.h"
#include "tests/gridviews/TableViewTestSupport.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

namespace seamstest {

using namespace korvan;

// A banded table and cards over a data set.
class TSeamBandedView : public TcxGridBandedTableView {
  KORVAN_CLASS(TSeamBandedView, TcxGridBandedTableView)

 public:
  using TcxGridBandedTableView::TcxGridBandedTableView;
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<TcxGridDBDataController>(); }
};

class TSeamCardView : public TcxGridCardView {
  KORVAN_CLASS(TSeamCardView, TcxGridCardView)

 public:
  using TcxGridCardView::TcxGridCardView;
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<TcxGridDBDataController>(); }
};

// The names an item or a field may be bound to: of the first data set, of the second, of both
// (Amount), of neither, and none.
inline const char* const kBindNames[] = {"Country", "City", "Amount", "Year", "Region", "Missing", ""};

struct TSeamScene {
  TMemDataSet first{nullptr};
  TWeakRef<TMemDataSet> second;  // freed and made again by steps
  TDataSource source{nullptr};
  TWeakRef<TForm> form;
  TcxGridDBTableView* table = nullptr;
  TSeamBandedView* banded = nullptr;
  TSeamCardView* cards = nullptr;
  TcxDBPivotGrid* pivot = nullptr;
  int secondRecords;

  // `firstRecords` records of Country, City, Amount (and the lookup Year); `secondRecords` of
  // Region, Year, Amount.
  TSeamScene(int firstRecords, int secondRecords) : secondRecords(secondRecords) {
    InitializeCxDBPivotGrid();
    InitializeCxGridDBTableView();
    InitializeCxGridBandedTableView();
    InitializeCxGridCardView();
    first.AddFieldDef("Country", ftString, 20);
    first.AddFieldDef("City", ftString, 20);
    first.AddFieldDef("Amount", ftInteger);
    for (const char* name : {"Country", "City"}) {
      auto* f = new TStringField(&first);
      f->SetFieldName(name);
      f->SetSize(20);
      f->SetDataSet(&first);
    }
    auto* amount = new TIntegerField(&first);
    amount->SetFieldName("Amount");
    amount->SetDataSet(&first);
    auto* lookup = new TIntegerField(&first);
    lookup->SetFieldName("Year");
    lookup->SetFieldKind(fkLookup);
    lookup->SetKeyFields("Country");
    lookup->SetLookupKeyFields("Region");
    lookup->SetLookupResultField("Year");
    lookup->SetDataSet(&first);
    const char* countries[] = {"Norway", "Peru", "Chile", "Italy"};
    for (int i = 0; i < firstRecords; ++i)
      first.AppendRow({Variant(countries[i % 4]), Variant("Town" + IntToStr(i)), Variant(i + 1)});
    MakeSecond();
    first.Open();
    source.SetDataSet(&first);
  }
  TSeamScene(const TSeamScene&) = delete;
  TSeamScene& operator=(const TSeamScene&) = delete;
  ~TSeamScene() {
    if (TForm* f = form.Get()) f->Free();
    ReleaseHeldObjects();
    if (TMemDataSet* s = second.Get()) s->Free();
  }

  // The second data set, open; the first's lookup of a country's year reads it.
  void MakeSecond() {
    if (second) return;
    auto* s = new TMemDataSet(nullptr);
    s->AddFieldDef("Region", ftString, 20);
    s->AddFieldDef("Year", ftInteger);
    s->AddFieldDef("Amount", ftInteger);
    const char* regions[] = {"Norway", "Peru", "East"};
    for (int i = 0; i < secondRecords; ++i) s->AppendRow({Variant(regions[i % 3]), Variant(2020 + i), Variant(10 * i)});
    s->Open();
    second = s;
    first.FieldByName("Year")->SetLookupDataSet(s);
  }

  // The form: the three views, then the pivot grid with Country in the row area and Amount in
  // the data area. `onView` runs on each view and `onPivot` on the pivot grid before they are
  // shown.
  void Make(const std::function<void(TcxCustomGridTableView*)>& onView = nullptr,
            const std::function<void(TcxDBPivotGrid*)>& onPivot = nullptr) {
    auto* f = new TForm(Application);
    f->SetBounds(0, 0, 900, 440);
    auto viewIn = [&](TClass viewClass, const TRect& bounds) {
      return gridviewstest::NewBoundView(f, viewClass, bounds, &source, {"Country", "City", "Amount", "Year"});
    };
    table = static_cast<TcxGridDBTableView*>(viewIn(TcxGridDBTableView::StaticClass(), TRect(520, 5, 895, 210)));
    banded = static_cast<TSeamBandedView*>(viewIn(TSeamBandedView::StaticClass(), TRect(520, 215, 705, 435)));
    banded->Bands()->Add()->SetCaption("Place");
    banded->Bands()->Add()->SetCaption("Sums");
    for (Integer i = 0; i < banded->GetColumnCount(); ++i)
      static_cast<TcxGridBandedColumn*>(banded->GetColumn(i))->Position()->SetBandIndex(i < 2 ? 0 : 1);
    cards = static_cast<TSeamCardView*>(viewIn(TSeamCardView::StaticClass(), TRect(710, 215, 895, 435)));
    if (onView)
      for (TcxCustomGridTableView* v : Views()) onView(v);
    pivot = new TcxDBPivotGrid(f);
    pivot->SetParent(f);
    pivot->SetBounds(5, 5, 500, 430);
    pivot->SetDataSource(&source);
    pivot->BeginUpdate();
    for (auto [name, area] : {std::pair{"Country", faRow}, std::pair{"Amount", faData}}) {
      auto* field = static_cast<TcxDBPivotGridField*>(pivot->CreateField());
      field->DataBinding()->SetFieldName(String(name));
      field->SetArea(area);
      field->SetVisible(true);
    }
    if (onPivot) onPivot(pivot);
    pivot->EndUpdate();
    form = f;
    f->Show();
  }

  std::vector<TcxCustomGridTableView*> Views() const { return {table, banded, cards}; }
  TcxDBDataController* TableController() const {
    return static_cast<TcxDBDataController*>(static_cast<TcxGridDBDataController*>(table->DataController()));
  }
  // The records the views must hold: the source's data set's while it is open.
  Integer SourceRecords() const {
    TDataSet* ds = source.DataSet();
    return ds && ds->Active() && source.Enabled() ? ds->RecordCount() : 0;
  }
  // The center of a data cell of the pivot grid (none when it shows none).
  bool DataCellCenter(int index, POINT& at) const {
    pivot->CheckChanges();
    TcxPivotGridCells& cells = pivot->ViewInfo()->DataCells;
    if (cells.Count() == 0) return false;
    const TRect r = cells[index % cells.Count()]->Bounds;
    at = POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    return true;
  }
};

// What every view and the pivot grid hold when the program is idle: the records of the source's
// data set; each visible header of a table view that groups by nothing shows its column's caption.
inline void ExpectViewsFollowTheSource(TSeamScene& s, const String& at) {
  SCOPED_TRACE(at);
  const Integer records = s.SourceRecords();
  for (TcxCustomGridTableView* v : s.Views()) EXPECT_EQ(v->DataController()->GetRecordCount(), records) << v->ClassName();
  EXPECT_EQ(s.pivot->DataController()->GetRecordCount(), records) << "pivot grid";
  for (TcxGridTableView* v : {static_cast<TcxGridTableView*>(s.table), static_cast<TcxGridTableView*>(s.banded)}) {
    auto* info = dynamic_cast<TcxGridTableViewInfo*>(v->ViewInfo());
    if (info == nullptr) continue;
    TcxGridHeaderViewInfo* headers = info->HeaderViewInfo();
    for (Integer i = 0; i < headers->GetItemViewInfoCount(); ++i) {
      TcxGridColumn* column = headers->GetItemViewInfo(i)->Column();
      EXPECT_EQ(headers->GetItemViewInfo(i)->Text, column->Caption()) << v->ClassName() << " header " << i;
    }
  }
}

}  // namespace seamstest

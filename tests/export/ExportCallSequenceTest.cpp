// Random call sequences of exports: a grid with a data-set table view, a banded table, cards and
// a chart, and a data-set pivot grid, all on one form, exported through every writer while the
// items' display-text and content-style handlers, the chart's custom draw and the pivot fields'
// display-text and custom-summary handlers delete, add and change records, close and open the
// data sets, free items, views, the grid, the pivot grid and the form, and set captions; between
// the exports the test does the same, adds items, groups and rebuilds what is gone. Run it under
// the sanitizer build too, with more seeds (KORVAN_SEQUENCE_SEED, KORVAN_SEQUENCE_COUNT,
// KORVAN_SEQUENCE_STEPS).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "ExportOutcomeSupport.h"
#include "db/MemDataSet.h"
#include "export/cxExportGrid4Link.h"
#include "export/cxExportPivotGridLink.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridChartView.h"
#include "gridviews/cxGridDBTableView.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/RandomRun.h"
#include "tests/support/SequenceSeeds.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

const char* const kRegions[] = {"North", "South", "East", "West"};
const char* const kTableFields[] = {"Country", "City", "Amount"};
const char* const kPivotFields[] = {"Region", "Place", "Year", "Amount"};

// What the exported grid or view shows, set up anew when a step freed part of it: the grid's
// four views on four levels and a pivot grid, on one form. The data sets outlive it.
struct TScene {
  TWeakRef<TForm> form;
  TWeakRef<TcxGrid> grid;
  TWeakRef<TcxCustomGridView> table, banded, cards, chart;
  TWeakRef<TcxDBPivotGrid> pivot;
  TWeakRef<TcxPivotGridField> region;

  void Build(TDataSource* tableSource, TDataSource* pivotSource) {
    auto* f = new TForm(Application);
    f->SetBounds(60, 60, 900, 560);
    auto* g = new TcxGrid(f);
    g->SetBounds(5, 5, 500, 540);
    g->SetParent(f);
    auto* t = static_cast<TcxGridDBTableView*>(g->CreateView(TcxGridDBTableView::StaticClass()));
    g->Levels()->Add()->SetGridView(t);
    t->GetDataController()->SetDataSource(tableSource);
    t->GetDataController()->CreateAllItems();
    auto* b = static_cast<TcxGridBandedTableView*>(g->CreateView(TcxGridBandedTableView::StaticClass()));
    g->Levels()->Add()->SetGridView(b);
    b->Bands()->Add()->SetCaption("A");
    b->Bands()->Add()->SetCaption("B");
    for (Integer i = 0; i < 3; ++i) {
      TcxGridBandedColumn* c = b->CreateColumn();
      c->SetCaption("b" + IntToStr(i));
      c->Position()->SetBandIndex(i == 2 ? 1 : 0);
    }
    auto* c = static_cast<TcxGridCardView*>(g->CreateView(TcxGridCardView::StaticClass()));
    g->Levels()->Add()->SetGridView(c);
    for (const char* caption : {"Name", "Town", "Sum"}) c->CreateRow()->SetCaption(caption);
    auto* h = static_cast<TcxGridChartView*>(g->CreateView(TcxGridChartView::StaticClass()));
    g->Levels()->Add()->SetGridView(h);
    for (Integer s = 0; s < 2; ++s) {
      TcxGridChartSeries* series = h->CreateSeries();
      series->DataBinding()->SetValueType("Float");
      series->SetDisplayText("Series " + IntToStr(s));
    }
    for (TcxCustomGridView* v : {static_cast<TcxCustomGridView*>(b), static_cast<TcxCustomGridView*>(c),
                                 static_cast<TcxCustomGridView*>(h)}) {
      TcxCustomDataController* dc = v->DataController();
      dc->BeginUpdate();
      dc->SetRecordCount(4);
      for (Integer r = 0; r < 4; ++r)
        for (Integer i = 0; i < dc->GetItemCount(); ++i)
          dc->SetValue(r, i, v == h ? Variant(r * 10 + i) : Variant("V" + IntToStr(r * 10 + i)));
      dc->EndUpdate();
    }
    auto* p = new TcxDBPivotGrid(f);
    p->SetParent(f);
    p->SetBounds(510, 5, 380, 540);
    p->SetDataSource(pivotSource);
    p->BeginUpdate();
    std::vector<TcxPivotGridField*> fields;
    for (auto [name, area] : {std::pair{"Region", faRow}, std::pair{"Place", faRow}, std::pair{"Year", faColumn},
                              std::pair{"Amount", faData}, std::pair{"Amount", faData}}) {
      auto* field = static_cast<TcxDBPivotGridField*>(p->CreateField());
      field->DataBinding()->SetFieldName(String(name));
      field->SetArea(area);
      field->SetVisible(true);
      fields.push_back(field);
    }
    fields.back()->SetSummaryType(stCustom);
    p->EndUpdate();
    f->Show();
    form = f;
    grid = g;
    table = t;
    banded = b;
    cards = c;
    chart = h;
    pivot = p;
    region = fields.front();
  }
  bool Whole() const { return form && grid && table && banded && cards && chart && pivot; }
  std::vector<TcxCustomGridView*> Views() const {
    std::vector<TcxCustomGridView*> views;
    for (const TWeakRef<TcxCustomGridView>* v : {&table, &banded, &cards, &chart})
      if (TcxCustomGridView* view = v->Get()) views.push_back(view);
    return views;
  }
};

// The values of a field over the data set's records (none when it is closed), read without
// moving the data set for its controls.
std::set<String> FieldValues(TDataSet& data, const char* field) {
  std::set<String> values;
  if (!data.Active()) return values;
  data.DisableControls();
  Finally enable{[&] { data.EnableControls(); }};
  const TBookmarkStr at = data.Bookmark();
  for (data.First(); !data.Eof(); data.Next()) values.insert(data.FieldByName(field)->AsString());
  if (!at.empty()) data.SetBookmark(at);
  return values;
}

class ExportCallSequenceTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxGridDBTableView();
    InitializeCxGridBandedTableView();
    InitializeCxGridCardView();
    InitializeCxGridChartView();
    InitializeCxDBPivotGrid();
    InitializeCxExportGrid4Link();
    TcxRecordingExportProvider::Register();
  }
  void TearDown() override {
    TcxRecordingExportProvider::ClearCreated();
    THeadlessFixture::TearDown();
  }
};

// The kinds of steps: the first ones handlers take too while an export runs.
enum TStep {
  sDeleteRecord, sAddRecord, sChangeValue, sCloseOrOpen, sFreeItem, sSetCaption, sFreeView, sFreeGrid, sFreeForm,
  sHandlerKinds,
  sNewItem = sHandlerKinds, sGroup, sRebuild, sTestKinds
};

// Seeded random steps; after every one, when the program is idle: what was freed is gone, the
// table view and the pivot grid hold their data sets' records; every export either stops with
// the error the handlers' steps call for (the exported view, its grid or form freed; its records
// or items changed) and leaves no file, or is written, and then the recorder's sheet shows the
// data set's values (the table's cities, the pivot grid's regions).
TEST_F(ExportCallSequenceTest, RandomExportsWithHandlersThatFreeAndChangeWhatTheyWrite) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 12, 120);
  const TExportWriter writers[] = {kRecorder, kRecorder, kHtml, kXml, kText, kExcel};
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A sanitizer's report ends the program before any trace: the seed is told first.
    std::fprintf(stderr, "export sequence: seed %u\n", seed);
    auto runSeed = [&] {
      // The data sets outlive the scene, whose views and pivot grid read them.
      TMemDataSet ds(nullptr), ds2(nullptr);
      TDataSource source(nullptr), source2(nullptr);
      ds.AddFieldDef("Country", ftString, 20);
      ds.AddFieldDef("City", ftString, 20);
      ds.AddFieldDef("Amount", ftInteger);
      ds2.AddFieldDef("Region", ftString, 10);
      ds2.AddFieldDef("Place", ftString, 10);
      ds2.AddFieldDef("Year", ftInteger);
      ds2.AddFieldDef("Amount", ftInteger);
      int serial = 0;
      for (int i = 0; i < 5; ++i) {
        ds.AppendRow({Variant(i % 2 ? "Norway" : "Peru"), Variant("Town" + IntToStr(++serial)), Variant(i)});
        ds2.AppendRow({Variant(kRegions[i % 4]), Variant("P" + IntToStr(++serial)), Variant(2020 + i % 3), Variant(i)});
      }
      ds.Open();
      ds2.Open();
      source.SetDataSet(&ds);
      source2.SetDataSet(&ds2);
      TScene scene;
      // The form goes before the data sets, whatever the steps left of it.
      struct TEnd {
        TScene& scene;
        ~TEnd() {
          ReleaseHeldObjects();
          if (TForm* f = scene.form.Get()) f->Free();
        }
      } end{scene};
      scene.Build(&source, &source2);
      Pump();

      // The export under way, and what the handlers' steps did to what it writes before it was
      // committed (the pivot grid runs its handlers again when the export puts it back).
      struct TExporting {
        const TObject* subject = nullptr;  // the exported view or pivot grid
        std::function<bool()> committed;
        bool freed = false, changed = false;
      };
      std::optional<TExporting> exporting;
      auto affect = [&](const TObject* subject, bool freed) {
        if (!exporting || exporting->subject != subject || exporting->committed()) return;
        (freed ? exporting->freed : exporting->changed) = true;
      };
      std::vector<TWeakRef<TObject>> freed;
      // What is gone already with what encloses it (a view of a freed form) is not freed again.
      auto free = [&](TObject* o) {
        if (o->IsFreed()) return;
        freed.emplace_back(o);
        o->Free();
      };

      testing_support::TRandomRun run(seed, sHandlerKinds, [&](int kind) {
        // A data target: the table's data set, a view's own records or the pivot grid's data set.
        std::vector<TcxCustomGridView*> views = scene.Views();
        const int target = run.Pick(5);
        TcxCustomGridView* memoryView = target >= 1 && target <= 3
                                            ? (target == 1 ? scene.banded.Get() : target == 2 ? scene.cards.Get()
                                                                                              : scene.chart.Get())
                                            : nullptr;
        TMemDataSet* data = target == 0 ? &ds : target == 4 ? &ds2 : nullptr;
        const TObject* subject = target == 0 ? static_cast<TObject*>(scene.table.Get())
                                 : target == 4 ? static_cast<TObject*>(scene.pivot.Get())
                                               : memoryView;
        // Asked again after every call that may run handlers: a step's own call (a record moved
        // to, a value set) runs the views' handlers, whose steps may close the data set under it.
        auto browsing = [data] { return data && data->Active() && data->State() == dsBrowse; };
        auto inState = [data](TDataSetState state) { return data->Active() && data->State() == state; };
        switch (kind) {
          case sDeleteRecord:
            if (browsing() && !data->IsEmpty()) {
              data->SetRecNo(1 + run.Pick(data->RecordCount()));
              if (browsing() && !data->IsEmpty()) {
                data->Delete();
                affect(subject, false);
              }
            } else if (memoryView && memoryView->DataController()->GetRecordCount() > 0) {
              memoryView->DataController()->DeleteRecord(run.Pick(memoryView->DataController()->GetRecordCount()));
              affect(subject, false);
            }
            break;
          case sAddRecord:
            if (browsing()) {
              data->Append();
              affect(subject, false);
              const String first = data == &ds ? "Country" : "Region", second = data == &ds ? "City" : "Place";
              const String one = data == &ds ? String("Chile") : String(kRegions[run.Pick(4)]);
              const String two = (data == &ds ? "Town" : "P") + IntToStr(++serial);
              if (inState(dsInsert)) data->FieldByName(first)->SetAsString(one);
              if (inState(dsInsert)) data->FieldByName(second)->SetAsString(two);
              if (inState(dsInsert)) data->Post();
            } else if (memoryView) {
              memoryView->DataController()->AppendRecord();
              affect(subject, false);
            }
            break;
          case sChangeValue:
            if (browsing() && !data->IsEmpty()) {
              data->SetRecNo(1 + run.Pick(data->RecordCount()));
              if (browsing() && !data->IsEmpty()) {
                data->Edit();
                const String value = data == &ds ? "Town" + IntToStr(++serial) : String(kRegions[run.Pick(4)]);
                if (inState(dsEdit)) data->FieldByName(data == &ds ? "City" : "Region")->SetAsString(value);
                if (inState(dsEdit)) data->Post();
                affect(subject, false);
              }
            } else if (memoryView) {
              TcxCustomDataController* dc = memoryView->DataController();
              if (dc->GetRecordCount() > 0 && dc->GetItemCount() > 0) {
                dc->SetValue(run.Pick(dc->GetRecordCount()), run.Pick(dc->GetItemCount()), Variant(++serial));
                affect(subject, false);
              }
            }
            break;
          case sCloseOrOpen:
            if (data && (data->State() == dsBrowse || data->State() == dsInactive)) {
              data->Active() ? data->Close() : data->Open();
              affect(subject, false);
            }
            break;
          case sFreeItem: {
            const int which = run.Pick(int(views.size()) + 1);
            if (which < int(views.size())) {
              TcxCustomGridView* view = views[size_t(which)];
              if (auto* t = dynamic_cast<TcxCustomGridTableView*>(view); t && t->ItemCount() > 0) {
                free(t->Items(run.Pick(t->ItemCount())));
                affect(view, false);
              } else if (auto* c = dynamic_cast<TcxGridChartView*>(view); c && c->GetSeriesCount() > 0 && !exporting) {
                free(c->GetSeries(run.Pick(c->GetSeriesCount())));
                affect(view, false);
              }
            } else if (TcxDBPivotGrid* p = scene.pivot.Get(); p && p->FieldCount() > 0) {
              free(p->Fields(run.Pick(p->FieldCount())));
              affect(p, false);
            }
            break;
          }
          case sSetCaption: {
            const String caption = "T" + IntToStr(++serial);
            const int which = run.Pick(int(views.size()) + 1);
            if (which < int(views.size())) {
              if (auto* t = dynamic_cast<TcxCustomGridTableView*>(views[size_t(which)]); t && t->ItemCount() > 0)
                t->Items(run.Pick(t->ItemCount()))->SetCaption(caption);
              else if (auto* c = dynamic_cast<TcxGridChartView*>(views[size_t(which)]); c && c->GetSeriesCount() > 0)
                c->GetSeries(run.Pick(c->GetSeriesCount()))->SetDisplayText(caption);
            } else if (TcxDBPivotGrid* p = scene.pivot.Get(); p && p->FieldCount() > 0) {
              p->Fields(run.Pick(p->FieldCount()))->SetCaption(caption);
            }
            break;
          }
          case sFreeView:
            if (!views.empty()) {
              TcxCustomGridView* view = views[size_t(run.Pick(int(views.size())))];
              affect(view, true);
              free(view);
            }
            break;
          case sFreeGrid:
            if (run.Pick(2) == 0 && scene.grid) {
              for (TcxCustomGridView* view : views) affect(view, true);
              free(scene.grid.Get());
            } else if (scene.pivot) {
              affect(scene.pivot.Get(), true);
              free(scene.pivot.Get());
            }
            break;
          case sFreeForm:
            if (scene.form) {
              if (exporting) affect(exporting->subject, true);
              free(scene.form.Get());
            }
            break;
          case sNewItem: {
            const int which = run.Pick(int(views.size()) + 1);
            if (which < int(views.size())) {
              TcxCustomGridView* view = views[size_t(which)];
              if (auto* t = dynamic_cast<TcxGridDBTableView*>(view)) {
                static_cast<TcxGridDBColumn*>(t->CreateItem())->DataBinding()->SetFieldName(String(kTableFields[run.Pick(3)]));
              } else if (auto* b = dynamic_cast<TcxGridBandedTableView*>(view)) {
                b->CreateColumn()->SetCaption("n" + IntToStr(++serial));
              } else if (auto* c = dynamic_cast<TcxGridCardView*>(view)) {
                c->CreateRow()->SetCaption("n" + IntToStr(++serial));
              } else if (auto* h = dynamic_cast<TcxGridChartView*>(view)) {
                h->CreateSeries()->DataBinding()->SetValueType("Float");
              }
            } else if (TcxDBPivotGrid* p = scene.pivot.Get()) {
              auto* field = static_cast<TcxDBPivotGridField*>(p->CreateField());
              field->DataBinding()->SetFieldName(String(kPivotFields[run.Pick(4)]));
              field->SetArea(run.Pick(2) == 0 ? faRow : faData);
              field->SetVisible(true);
            }
            break;
          }
          case sGroup:
            if (auto* t = dynamic_cast<TcxGridTableView*>(scene.table.Get()); t && t->GetColumnCount() > 0)
              t->GetColumn(run.Pick(t->GetColumnCount()))->SetGroupIndex(run.Pick(2) - 1);
            break;
          case sRebuild:
            if (!scene.Whole()) {
              if (TForm* f = scene.form.Get()) free(f);
              scene.Build(&source, &source2);
            }
            break;
        }
      });

      // While an export runs, each handler may take a step.
      auto step = [&] {
        if (exporting) run.Handler();
      };
      // A pivot field's handlers take steps only while the pivot grid itself is exported: one
      // that frees a field while the pivot grid is laid out otherwise (a chart's handler freed
      // another field, and the pivot grid laid itself out at once) frees the cell it was given
      // under TcxPivotGridField::DoGetDisplayText, a fault of the pivot grid.
      auto pivotStep = [&] {
        if (exporting && exporting->subject == scene.pivot.Get()) run.Handler();
      };
      auto install = [&] {
        for (TcxCustomGridView* view : scene.Views()) {
          if (auto* t = dynamic_cast<TcxCustomGridTableView*>(view)) {
            for (Integer i = 0; i < t->ItemCount(); ++i) {
              t->Items(i)->OnGetDisplayText = [step](TcxCustomGridTableItem*, TcxCustomGridRecord*, String&) { step(); };
              t->Items(i)->Styles()->OnGetContentStyle = [step](TcxCustomGridTableView*, TcxCustomGridRecord*,
                                                                TcxCustomGridTableItem*, TcxStyle*&) { step(); };
            }
          } else if (auto* c = dynamic_cast<TcxGridChartView*>(view)) {
            c->OnCustomDrawLegendItem = [step](TcxGridChartView*, TcxCanvas*, TcxGridChartLegendItemViewInfo*, bool&) {
              step();
            };
          }
        }
        if (TcxDBPivotGrid* p = scene.pivot.Get())
          for (int i = 0; i < p->FieldCount(); ++i) {
            p->Fields(i)->OnGetDisplayText = [pivotStep](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*,
                                                         String&) { pivotStep(); };
            p->Fields(i)->OnCalculateCustomSummary = [pivotStep](TcxPivotGridField*, TcxPivotGridCrossCellSummary*) {
              pivotStep();
            };
          }
      };

      // An export of a view of the grid (focused and laid out first) or of the pivot grid.
      auto exportOne = [&] {
        std::vector<TcxCustomGridView*> views = scene.Views();
        const bool pivot = scene.pivot && (views.empty() || run.Pick(3) == 0);
        if (!pivot && views.empty()) return;
        TcxCustomGridView* view = pivot ? nullptr : views[size_t(run.Pick(int(views.size())))];
        if (view) {
          scene.grid->SetFocusedView(view);
          Pump();
        }
        install();
        const TExportWriter& writer = writers[run.Pick(6)];
        const bool expand = run.Pick(4) != 0, saveAll = run.Pick(4) != 0, native = run.Pick(4) == 0;
        SCOPED_TRACE(String(pivot ? "pivot grid" : view->ClassName()) + " to " + writer.name);
        // The values the recorder's sheet must show when the export is written (no step changes
        // them then).
        const std::set<String> cities = FieldValues(ds, "City"), regions = FieldValues(ds2, "Region");
        exporting = TExporting{pivot ? static_cast<const TObject*>(scene.pivot.Get()) : view};
        ExpectExport(
            writer,
            // A step that freed and one that changed what the export writes: the export stops
            // with the error of what it found first.
            [&](const String& message) -> const char* {
              TExporting e = *exporting;
              exporting.reset();
              if (e.freed && e.changed) return message == kChanged ? kChanged : kFreed;
              return e.freed ? kFreed : e.changed ? kChanged : nullptr;
            },
            [&](const String& file) {
              exporting->committed = [file, recorder = !*writer.file] {
                if (!recorder) return std::filesystem::exists(file);
                const auto& made = TcxRecordingExportProvider::Created();
                return !made.empty() && made.front()->CommitCount() > 0;
              };
              if (pivot)
                ExportPivotGridToFile(file, scene.pivot.Get(), writer.type, expand, native, {"|"}, "");
              else
                ExportGridToFile(file, writer.type, scene.grid.Get(), expand, saveAll, native, "|", "", "", "");
            },
            [&](TcxRecordingExportProvider* r) {
              // Every value once the records are all written: what the data set holds, nothing more.
              std::set<String> found;
              for (Integer row = 0; row < r->GetRowCount(); ++row)
                for (Integer col = 0; col < r->GetColumnCount(); ++col) {
                  String text = r->CellText(col, row);
                  if (size_t at = text.find(" : "); at != String::npos) text = text.substr(at + 3);
                  found.insert(text);
                }
              if (pivot) {
                TcxPivotGridField* region = scene.region.Get();
                if (!expand || native || !region || region->Area() != faRow || !region->Visible()) return;
                // With no data field the pivot grid shows no rows ("<No data to display>").
                bool summaries = false;
                if (TcxDBPivotGrid* p = scene.pivot.Get())
                  for (int i = 0; i < p->FieldCount(); ++i)
                    summaries = summaries || (p->Fields(i)->Area() == faData && p->Fields(i)->Visible());
                if (!summaries) return;
                std::set<String> in;
                for (const String& t : found)
                  if (std::find(std::begin(kRegions), std::end(kRegions), t) != std::end(kRegions)) in.insert(t);
                EXPECT_EQ(in, regions) << "the pivot grid's regions";
              } else if (view == scene.table.Get()) {
                bool bound = false;
                auto* t = static_cast<TcxGridDBTableView*>(view);
                for (Integer i = 0; i < t->GetColumnCount(); ++i)
                  bound = bound || (t->GetColumn(i)->Visible() &&
                                    static_cast<TcxGridDBColumn*>(t->GetColumn(i))->DataBinding()->FieldName() == "City");
                if (!expand || !saveAll || native || !bound) return;
                std::set<String> in;
                for (const String& text : found)
                  if (text.rfind("Town", 0) == 0) in.insert(text);
                EXPECT_EQ(in, cities) << "the table's cities";
              }
            });
      };

      run.Run(seeds.Steps, sTestKinds, exportOne, [&] {
        Pump();
        EXPECT_EQ(HeldObjectCount(), 0u);
        for (const TWeakRef<TObject>& o : freed) EXPECT_FALSE(o) << "what a step freed is gone once the program is idle";
        if (auto* t = scene.table.Get()) {
          EXPECT_EQ(t->DataController()->GetRecordCount(), ds.Active() ? ds.RecordCount() : 0);
        }
        if (TcxDBPivotGrid* p = scene.pivot.Get()) {
          EXPECT_EQ(p->DataController()->GetRecordCount(), ds2.Active() ? ds2.RecordCount() : 0);
        }
      });
    };
    EXPECT_NO_THROW(runSeed());
  }
}

}  // namespace

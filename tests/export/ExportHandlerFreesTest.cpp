// Handlers that free or change what an export is writing: an item's display text or content
// style, a chart's custom draw and a pivot field's display text or custom summary delete a
// record, drop the records, change a value, free an item, the view, the grid, the pivot grid
// or the form while the grid or pivot grid exports through every writer. The export touches
// nothing freed, writes no record that is gone, and stops with its error and no file; a
// handler that changes nothing the export writes (a caption) leaves the export as it was.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ExportOutcomeSupport.h"
#include "db/MemDataSet.h"
#include "export/cxExportGrid4Link.h"
#include "export/cxExportPivotGridLink.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridChartView.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridRows.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "tests/gridviews/TableViewTestSupport.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// What a handler does once, on its second call (a part of the sheet is written by then).
enum TAction {
  aDeleteRecord,
  aDropRecords,
  aReloadRecords,
  aChangeValue,
  aFreeItem,
  aFreeView,
  aFreeGrid,
  aFreeForm,
  aSetCaption
};
struct TActionCase {
  const char* name;
  TAction action;
  const char* error;  // nullptr: the export is written
};
const TActionCase kActions[] = {
    {"deletes a record", aDeleteRecord, kChanged}, {"drops the records", aDropRecords, kChanged},
    {"drops the records and loads others", aReloadRecords, kChanged},
    {"changes a value", aChangeValue, kChanged},   {"frees an item", aFreeItem, kChanged},
    {"frees the view", aFreeView, kFreed},         {"frees the grid", aFreeGrid, kFreed},
    {"frees the form", aFreeForm, kFreed},         {"sets a caption", aSetCaption, nullptr},
};

// ---------------------------------------------------------------------------------------------
// Grid views

enum TViewKind { vkTable, vkGroupedTable, vkBanded, vkCards, vkChart, vkDetail };

// A form with a grid whose focused view is of the kind, over four records (a data set for the
// table views, the view's own records for the others); for vkDetail a master table of
// countries over a detail level of their cities, whose handlers act on the master.
struct TGridSubject {
  TMemDataSet ds{nullptr};
  TDataSource source{nullptr};
  TMemDataSet cities{nullptr};
  TDataSource citySource{nullptr};
  TForm* form;
  TcxGrid* grid;
  TcxCustomGridView* view = nullptr;           // exported
  TcxCustomGridTableView* handlers = nullptr;  // whose handlers run (a chart's: none)

  explicit TGridSubject(TViewKind kind) {
    InitializeCxGridDBTableView();
    InitializeCxGridBandedTableView();
    InitializeCxGridCardView();
    InitializeCxGridChartView();
    form = new TForm(Application);
    form->SetBounds(40, 40, 700, 500);
    grid = new TcxGrid(form);
    grid->SetBounds(10, 10, 660, 440);
    grid->SetParent(form);
    const Integer records = 4;
    switch (kind) {
      case vkTable:
      case vkGroupedTable:
      case vkDetail: {
        auto* table = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
        TcxGridLevel* level = grid->Levels()->Add();
        level->SetGridView(table);
        gridviewstest::BindCityRows(table, ds, source, gridviewstest::FourCityRows());
        if (kind == vkGroupedTable) table->GetColumn(0)->SetGroupIndex(0);
        view = handlers = table;
        if (kind == vkDetail) {
          table->GetDataController()->SetKeyFieldNames("Country");
          auto* detail = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
          level->Add()->SetGridView(detail);
          cities.AddFieldDef("Country", ftString, 20);
          cities.AddFieldDef("Town", ftString, 20);
          for (const auto& r : std::vector<std::vector<Variant>>{
                   {"Norway", "Bergen"}, {"Italy", "Turin"}, {"Italy", "Pisa"}, {"Peru", "Cusco"}})
            cities.AppendRow(r);
          cities.Open();
          citySource.SetDataSet(&cities);
          detail->GetDataController()->SetDataSource(&citySource);
          detail->GetDataController()->CreateAllItems();
          detail->GetDataController()->SetDetailKeyFieldNames("Country");
          detail->GetDataController()->SetMasterKeyFieldNames("Country");
          handlers = detail;
        }
        break;
      }
      case vkBanded: {
        auto* banded =
            static_cast<TcxGridBandedTableView*>(grid->CreateView(TcxGridBandedTableView::StaticClass()));
        grid->Levels()->Add()->SetGridView(banded);
        banded->Bands()->Add()->SetCaption("A");
        banded->Bands()->Add()->SetCaption("B");
        for (Integer i = 0; i < 3; ++i) {
          TcxGridBandedColumn* c = banded->CreateColumn();
          c->SetCaption("c" + IntToStr(i));
          c->Position()->SetBandIndex(i == 2 ? 1 : 0);
        }
        view = handlers = banded;
        break;
      }
      case vkCards: {
        auto* cards = static_cast<TcxGridCardView*>(grid->CreateView(TcxGridCardView::StaticClass()));
        grid->Levels()->Add()->SetGridView(cards);
        for (const char* caption : {"Name", "City", "Amount"}) cards->CreateRow()->SetCaption(caption);
        view = handlers = cards;
        break;
      }
      case vkChart: {
        auto* chart = static_cast<TcxGridChartView*>(grid->CreateView(TcxGridChartView::StaticClass()));
        grid->Levels()->Add()->SetGridView(chart);
        for (Integer s = 0; s < 2; ++s) {
          TcxGridChartSeries* series = chart->CreateSeries();
          series->DataBinding()->SetValueType("Float");
          series->SetDisplayText("Sales " + IntToStr(s));
        }
        view = chart;
        break;
      }
    }
    if (kind == vkBanded || kind == vkCards || kind == vkChart) {
      TcxCustomDataController* dc = view->DataController();
      dc->BeginUpdate();
      dc->SetRecordCount(records);
      for (Integer r = 0; r < records; ++r)
        for (Integer i = 0; i < dc->GetItemCount(); ++i)
          dc->SetValue(r, i, i == 0 && kind != vkChart ? Variant("V" + IntToStr(r)) : Variant(r * 10 + i));
      dc->EndUpdate();
    }
    grid->SetFocusedView(view);
    form->Show();
    formRef = form;
  }
  ~TGridSubject() {
    // What a handler freed goes first (it may still point to the data sets), then the form.
    ReleaseHeldObjects();
    if (formRef) form->Free();
  }
  TGridSubject(const TGridSubject&) = delete;
  TGridSubject& operator=(const TGridSubject&) = delete;

  bool IsDataSetView() const { return dynamic_cast<TcxGridDBTableView*>(view) != nullptr; }

  void Act(TAction action, TcxCustomGridTableItem* sender) {
    TcxCustomDataController* dc = view->DataController();
    switch (action) {
      case aDeleteRecord:
        if (IsDataSetView()) {
          ds.First();
          ds.Delete();
        } else {
          dc->DeleteRecord(0);
        }
        break;
      case aDropRecords:
        if (IsDataSetView())
          ds.Close();
        else
          dc->SetRecordCount(0);
        break;
      case aReloadRecords:
        // The data is there again, one record more, by the time the export looks.
        if (IsDataSetView()) {
          ds.Close();
          ds.AppendRow({"Ecuador", "Quito", 7});
          ds.Open();
        } else {
          Integer count = dc->GetRecordCount();
          dc->SetRecordCount(0);
          dc->SetRecordCount(count + 1);
          for (Integer r = 0; r <= count; ++r)
            for (Integer i = 0; i < dc->GetItemCount(); ++i) dc->SetValue(r, i, Variant(r * 100 + i));
        }
        break;
      case aChangeValue:
        if (IsDataSetView()) {
          ds.First();
          ds.Edit();
          ds.FieldByName("City")->SetAsString("Changed");
          ds.Post();
        } else {
          dc->SetValue(0, 0, Variant("Changed"));
        }
        break;
      case aFreeItem:
        // An item of the exported view: the sender when it is one.
        if (sender && sender->GridView() == view)
          sender->Free();
        else if (auto* table = dynamic_cast<TcxCustomGridTableView*>(view))
          table->Items(0)->Free();
        else
          static_cast<TcxGridChartView*>(view)->GetSeries(0)->Free();
        break;
      case aFreeView: view->Free(); break;
      case aFreeGrid: grid->Free(); break;
      case aFreeForm: form->Free(); break;
      case aSetCaption:
        if (auto* table = dynamic_cast<TcxCustomGridTableView*>(view))
          table->Items(0)->SetCaption("Caption");
        else
          static_cast<TcxGridChartView*>(view)->GetSeries(0)->SetDisplayText("Caption");
        break;
    }
  }

  TWeakRef<TForm> formRef;
};

// Where the handler sits.
enum THook { hDisplayText, hContentStyle, hChartCustomDraw, hChartValueStyle };

void Install(TGridSubject& s, THook hook, const std::function<void(TcxCustomGridTableItem*)>& handler) {
  switch (hook) {
    case hDisplayText:
      for (Integer i = 0; i < s.handlers->ItemCount(); ++i)
        s.handlers->Items(i)->OnGetDisplayText = [handler](TcxCustomGridTableItem* item, TcxCustomGridRecord*,
                                                           String&) { handler(item); };
      break;
    case hContentStyle:
      for (Integer i = 0; i < s.handlers->ItemCount(); ++i)
        s.handlers->Items(i)->Styles()->OnGetContentStyle =
            [handler](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem* item, TcxStyle*&) {
              handler(item);
            };
      break;
    case hChartCustomDraw:
      static_cast<TcxGridChartView*>(s.view)->OnCustomDrawLegendItem =
          [handler](TcxGridChartView*, TcxCanvas*, TcxGridChartLegendItemViewInfo*, bool&) { handler(nullptr); };
      break;
    case hChartValueStyle: {
      auto* chart = static_cast<TcxGridChartView*>(s.view);
      for (Integer i = 0; i < chart->GetSeriesCount(); ++i)
        chart->GetSeries(i)->Styles()->OnGetValueStyle = [handler](TcxGridChartSeries*, Integer, TcxStyle*&) {
          handler(nullptr);
        };
      break;
    }
  }
}

class ExportHandlerFreesTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxExportGrid4Link();
    TcxRecordingExportProvider::Register();
  }
  void TearDown() override {
    TcxRecordingExportProvider::ClearCreated();
    THeadlessFixture::TearDown();
  }
};

// Every view kind through the writers (the table through all of them), with a handler that acts
// once while the export writes. (Before, a display-text handler that deleted a record or closed the
// data set let the export go on with the freed record, one that freed the view, the grid or
// the form let it go on with the freed view, and the writers committed what they had. Later,
// where the view's own code went on after the handler, in a chart drawn for its picture or a
// grid laid out after the export expanded its master rows, it read the record that was gone
// and stopped the export with its error, "List index out of bounds (0)" or "RecordIndex out
// of range", instead of the export's own.)
TEST_F(ExportHandlerFreesTest, GridExportStopsWhenAHandlerFreesOrChangesWhatItWrites) {
  struct TKindCase {
    const char* name;
    TViewKind kind;
    std::vector<THook> hooks;
    std::vector<TExportWriter> writers;
  };
  // Every writer once; then the recorder and the writer that creates its file before it
  // commits (Excel), or one that writes pictures or nested details (HTML).
  const std::vector<TExportWriter> all{kRecorder, kHtml, kXml, kText, kExcel};
  const TKindCase kinds[] = {
      {"table", vkTable, {hDisplayText, hContentStyle}, all},
      {"grouped table", vkGroupedTable, {hDisplayText, hContentStyle}, {kRecorder, kExcel}},
      {"banded table", vkBanded, {hDisplayText, hContentStyle}, {kRecorder, kExcel}},
      {"cards", vkCards, {hDisplayText, hContentStyle}, {kRecorder, kExcel}},
      // A chart runs its handlers when it is drawn as a picture.
      {"chart", vkChart, {hChartCustomDraw, hChartValueStyle}, {kRecorder, kHtml}},
      // Details are nested into the writers with cell caches.
      {"a detail's handlers", vkDetail, {hDisplayText, hContentStyle}, {kRecorder, kHtml}},
  };
  const char* hookNames[] = {"display text", "content style", "custom draw", "value style"};
  for (const TKindCase& k : kinds)
    for (THook hook : k.hooks)
      for (const TActionCase& a : kActions)
        for (const TExportWriter& w : k.writers) {
          SCOPED_TRACE(String(k.name) + ", " + hookNames[hook] + " " + a.name + ", " + w.name);
          std::optional<TGridSubject> subject;
          TGridSubject& s = subject.emplace(k.kind);
          Pump();
          TWeakRef<TcxCustomGridView> view(s.view);
          TWeakRef<TcxGrid> grid(s.grid);
          int calls = 0;
          Install(s, hook, [&](TcxCustomGridTableItem* item) {
            if (++calls == 2) s.Act(a.action, item);
          });
          ExpectExport(w, a.error, [&](const String& file) {
            ExportGridToFile(file, w.type, s.grid, true, true, false, "|", "", "", "");
          });
          EXPECT_GE(calls, 2);
          Pump();
          EXPECT_EQ(HeldObjectCount(), 0u);
          if (a.action == aFreeView || a.action == aFreeGrid || a.action == aFreeForm) {
            EXPECT_FALSE(view);
          }
          if (a.action == aFreeGrid || a.action == aFreeForm) {
            EXPECT_FALSE(grid);
          }
          if (view && s.IsDataSetView()) {
            // The view shows the data set's records once the export is over.
            EXPECT_EQ(view->DataController()->GetRecordCount(), s.ds.Active() ? s.ds.RecordCount() : 0);
          }
          if (view && a.action != aDropRecords) {
            // And exports them when no handler acts.
            calls = 100;
            ExpectExport(kRecorder, nullptr, [&](const String& file) {
              ExportGridToFile(file, cxExportToRecorder, s.grid, true, true, false, "", "", "", "");
            });
          }
        }
}

// A handler's last call during the export frees an item (or series) the export has written
// already: it leaves the view's list at once, and the check before the commit meets the view's
// items changed. (Before, the export committed a sheet with the freed item's column.)
TEST_F(ExportHandlerFreesTest, AnItemFreedAfterItWasWrittenStopsTheExport) {
  const std::pair<TViewKind, THook> cases[] = {{vkTable, hDisplayText},   {vkTable, hContentStyle},
                                               {vkBanded, hDisplayText},  {vkCards, hContentStyle},
                                               {vkChart, hChartValueStyle}};
  for (const auto& [kind, hook] : cases) {
    SCOPED_TRACE(int(kind) * 10 + int(hook));
    // The handler's calls in an export where it does nothing, then the last of them acts.
    int last = 0;
    {
      std::optional<TGridSubject> subject;
      TGridSubject& s = subject.emplace(kind);
      Pump();
      Install(s, hook, [&](TcxCustomGridTableItem*) { ++last; });
      ExpectExport(kRecorder, nullptr, [&](const String& file) {
        ExportGridToFile(file, cxExportToRecorder, s.grid, true, true, false, "", "", "", "");
      });
    }
    Pump();
    ASSERT_GE(last, 1);
    std::optional<TGridSubject> subject;
    TGridSubject& s = subject.emplace(kind);
    Pump();
    int calls = 0;
    Install(s, hook, [&](TcxCustomGridTableItem*) {
      if (++calls != last) return;
      if (auto* table = dynamic_cast<TcxCustomGridTableView*>(s.view))
        table->Items(0)->Free();
      else
        static_cast<TcxGridChartView*>(s.view)->GetSeries(0)->Free();
    });
    ExpectExport(kRecorder, kChanged, [&](const String& file) {
      ExportGridToFile(file, cxExportToRecorder, s.grid, true, true, false, "", "", "", "");
    });
    // (The view lays out anew when the freed item ends, which may call the handler again.)
    EXPECT_GE(calls, last);
    Pump();
    EXPECT_EQ(HeldObjectCount(), 0u);
  }
}

// ---------------------------------------------------------------------------------------------
// Pivot grid

// A data-set pivot grid on a form: Region and City in the rows (the regions collapsed, so the
// cities' summaries are first calculated when an export expands them), Year in the columns,
// Amount summed and again as a custom summary in the data area.
struct TPivotSubject {
  TMemDataSet ds{nullptr};
  TDataSource source{nullptr};
  TForm* form;
  TcxDBPivotGrid* grid;
  TcxPivotGridField *region, *city, *year, *amount, *custom;

  TPivotSubject() {
    InitializeCxDBPivotGrid();
    ds.AddFieldDef("Region", ftString, 10);
    ds.AddFieldDef("City", ftString, 10);
    ds.AddFieldDef("Year", ftInteger);
    ds.AddFieldDef("Amount", ftInteger);
    for (const auto& r : std::vector<std::vector<Variant>>{{"North", "Oslo", 2023, 1},
                                                           {"North", "Bergen", 2024, 2},
                                                           {"South", "Rome", 2023, 3},
                                                           {"South", "Milan", 2024, 4},
                                                           {"East", "Lima", 2024, 5}})
      ds.AppendRow(r);
    source.SetDataSet(&ds);
    ds.Open();
    form = new TForm(Application);
    // Away from the mouse: no data cell is calculated for the mouse's hit test.
    form->SetBounds(300, 300, 620, 420);
    grid = new TcxDBPivotGrid(form);
    grid->SetParent(form);
    grid->SetBounds(5, 5, 600, 400);
    grid->SetDataSource(&source);
    grid->BeginUpdate();
    auto add = [&](const char* name, TcxPivotGridFieldArea area) {
      auto* f = static_cast<TcxDBPivotGridField*>(grid->CreateField());
      f->DataBinding()->SetFieldName(String(name));
      f->SetArea(area);
      f->SetVisible(true);
      return f;
    };
    region = add("Region", faRow);
    city = add("City", faRow);
    year = add("Year", faColumn);
    amount = add("Amount", faData);
    custom = add("Amount", faData);
    custom->SetSummaryType(stCustom);
    region->SetGroupExpanded(false);
    grid->EndUpdate();
    form->Show();
    formRef = form;
  }
  ~TPivotSubject() {
    ReleaseHeldObjects();
    if (formRef) form->Free();
  }
  TPivotSubject(const TPivotSubject&) = delete;
  TPivotSubject& operator=(const TPivotSubject&) = delete;

  TWeakRef<TForm> formRef;
};

// A pivot field's display text or custom summary acts once while the pivot grid exports:
// it deletes a record, closes the data set (and opens it again with other records), frees
// itself or another field, the pivot grid or the form, or sets a caption. (Before, the export
// wrote its sheet whatever the handler had done, and a caption set meanwhile laid the grid out
// anew under the cells being calculated: the sanitizer build reported the use in
// TcxPivotGridField::DoGetDisplayText. A data set closed and opened again while the grid was
// locked still let the export write the old numbers: the check saw it open again, and the
// records were to be read anew only when the export was over.)
TEST_F(ExportHandlerFreesTest, PivotGridExportStopsWhenAHandlerFreesOrChangesWhatItWrites) {
  enum TPivotAction {
    pDeleteRecord,
    pCloseData,
    pReopenAppended,
    pReopenReplaced,
    pFreeSender,
    pFreeRowField,
    pFreeGrid,
    pFreeForm,
    pSetCaption
  };
  struct TPivotActionCase {
    const char* name;
    TPivotAction action;
    const char* error;
  };
  const TPivotActionCase actions[] = {
      {"deletes a record", pDeleteRecord, kChanged}, {"closes the data set", pCloseData, kChanged},
      // Open again by the time the export checks: only a change since its start tells.
      {"closes the data set, appends a record, reopens it", pReopenAppended, kChanged},
      {"closes the data set, replaces its records, reopens it", pReopenReplaced, kChanged},
      {"frees itself", pFreeSender, kChanged},       {"frees a row field", pFreeRowField, kChanged},
      {"frees the pivot grid", pFreeGrid, kFreed},   {"frees the form", pFreeForm, kFreed},
      {"sets a caption", pSetCaption, nullptr},
  };
  enum TPivotHook { phDisplayText, phCustomSummary };
  const char* hookNames[] = {"display text", "custom summary"};
  for (TPivotHook hook : {phDisplayText, phCustomSummary})
    for (const TPivotActionCase& a : actions)
      for (const TExportWriter& w : {kRecorder, kHtml, kExcel}) {
        SCOPED_TRACE(String(hookNames[hook]) + " " + a.name + ", " + w.name);
        std::optional<TPivotSubject> subject;
        TPivotSubject& s = subject.emplace();
        Pump();
        TWeakRef<TcxDBPivotGrid> grid(s.grid);
        TWeakRef<TcxPivotGridField> sender(hook == phDisplayText ? s.amount : s.custom), region(s.region);
        int calls = 0;
        bool exporting = false;
        auto act = [&](TcxPivotGridField* field) {
          if (!exporting || ++calls != 2) return;
          switch (a.action) {
            case pDeleteRecord:
              s.ds.First();
              s.ds.Delete();
              break;
            case pCloseData: s.ds.Close(); break;
            case pReopenAppended:
              s.ds.Close();
              s.ds.AppendRow({"West", "Perth", 2024, 6});
              s.ds.Open();
              break;
            case pReopenReplaced:
              s.ds.Close();
              s.ds.EmptyDataSet();
              s.ds.AppendRow({"West", "Perth", 2024, 6});
              s.ds.Open();
              break;
            case pFreeSender: field->Free(); break;
            case pFreeRowField: s.region->Free(); break;
            case pFreeGrid: s.grid->Free(); break;
            case pFreeForm: s.form->Free(); break;
            case pSetCaption: s.year->SetCaption("Caption"); break;
          }
        };
        // The cities' summaries are first calculated when the export reads their cells.
        if (hook == phDisplayText)
          s.amount->OnGetDisplayText = [act](TcxPivotGridField* f, TcxPivotGridDataCellViewInfo*, String&) { act(f); };
        else
          s.custom->OnCalculateCustomSummary = [act](TcxPivotGridField* f, TcxPivotGridCrossCellSummary*) { act(f); };
        ExpectExport(w, a.error, [&](const String& file) {
          exporting = true;
          ExportPivotGridToFile(file, s.grid, w.type, true, false, {"|"}, "");
        });
        exporting = false;
        EXPECT_GE(calls, 2);
        Pump();
        EXPECT_EQ(HeldObjectCount(), 0u);
        if (a.action == pFreeGrid || a.action == pFreeForm) {
          EXPECT_FALSE(grid);
        }
        if (a.action == pFreeSender) {
          EXPECT_FALSE(sender);
        }
        if (a.action == pFreeRowField) {
          EXPECT_FALSE(region);
        }
        if (grid) {
          // The grid is back as it was, and exports when no handler acts.
          calls = 100;
          ExpectExport(kRecorder, nullptr, [&](const String& file) {
            ExportPivotGridToFile(file, s.grid, cxExportToRecorder, true, false, {}, "");
          });
        }
      }
}



// A chart's handler frees a series and then the chart while it is drawn for the export: both
// are held; the series left the chart's list at once (ending the chart looped for ever on a
// series still listed that it could not free again) and the paint under way draws it plainly.
TEST_F(ExportHandlerFreesTest, AChartFreedAfterOneOfItsSeriesDuringTheExportEnds) {
  std::optional<TGridSubject> subject;
  TGridSubject& s = subject.emplace(vkChart);
  Pump();
  int calls = 0;
  Install(s, hChartCustomDraw, [&](TcxCustomGridTableItem* item) {
    if (++calls != 2) return;
    s.Act(aFreeItem, item);
    s.Act(aFreeView, item);
  });
  ExpectExport(kRecorder, kFreed, [&](const String& file) {
    ExportGridToFile(file, cxExportToRecorder, s.grid, true, true, false, "", "", "", "");
  });
  Pump();
  EXPECT_EQ(HeldObjectCount(), 0u);
}

// A chart's custom-draw handler frees the view while the chart is drawn for its picture, with
// more handlers still to come: the next legend item's, or the second handler asked for the same
// cell (the view's after the diagram's, the diagram's after the series', the plot's after the
// values'). The paint draws on plainly without raising them (before, it raised the view's next
// legend item handler on the freed view, which ends a test program), and the export stops.
TEST_F(ExportHandlerFreesTest, AChartViewFreedByACustomDrawHandlerRaisesNoMoreOfItsHandlers) {
  using TFree = std::function<void()>;
  struct TCase {
    const char* name;
    std::function<void(TcxGridChartView*, const TFree&)> install;
  };
  const TCase cases[] = {
      {"the view's legend item, then the next item's",
       [](TcxGridChartView* chart, const TFree& free) {
         chart->OnCustomDrawLegendItem = [free](TcxGridChartView*, TcxCanvas*, TcxGridChartLegendItemViewInfo*,
                                                bool&) { free(); };
       }},
      {"the diagram's legend item, then the view's",
       [](TcxGridChartView* chart, const TFree& free) {
         chart->DiagramColumn()->OnCustomDrawLegendItem =
             [free](TcxGridChartDiagram*, TcxCanvas*, TcxGridChartLegendItemViewInfo*, bool&) { free(); };
         chart->OnCustomDrawLegendItem = [free](TcxGridChartView*, TcxCanvas*, TcxGridChartLegendItemViewInfo*,
                                                bool&) { free(); };
       }},
      {"the diagram's legend, then the view's",
       [](TcxGridChartView* chart, const TFree& free) {
         chart->DiagramColumn()->OnCustomDrawLegend = [free](TcxGridChartDiagram*, TcxCanvas*,
                                                             TcxGridChartLegendViewInfo*, bool&) { free(); };
         chart->OnCustomDrawLegend = [free](TcxGridChartView*, TcxCanvas*, TcxGridChartLegendViewInfo*, bool&) {
           free();
         };
       }},
      {"a series' value, then the diagram's and the plot's",
       [](TcxGridChartView* chart, const TFree& free) {
         chart->GetSeries(0)->OnCustomDrawValue = [free](TcxGridChartSeries*, TcxCanvas*,
                                                         TcxGridChartDiagramValueViewInfo*, bool&) { free(); };
         chart->DiagramColumn()->OnCustomDrawValue = [free](TcxGridChartDiagram*, TcxCanvas*,
                                                            TcxGridChartDiagramValueViewInfo*, bool&) { free(); };
         chart->DiagramColumn()->OnCustomDrawPlot = [free](TcxGridChartColumnDiagram*, TcxCanvas*,
                                                           TcxGridChartColumnDiagramViewInfo*, const TRect&,
                                                           bool&) { free(); };
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TGridSubject> subject;
    TGridSubject& s = subject.emplace(vkChart);
    Pump();
    TWeakRef<TcxCustomGridView> view(s.view);
    int calls = 0;
    c.install(static_cast<TcxGridChartView*>(s.view), [&] {
      ++calls;
      if (view) view->Free();
    });
    ExpectExport(kRecorder, kFreed, [&](const String& file) {
      ExportGridToFile(file, cxExportToRecorder, s.grid, true, true, false, "", "", "", "");
    });
    EXPECT_EQ(calls, 1) << "no handler is raised once the view is freed";
    Pump();
    EXPECT_EQ(HeldObjectCount(), 0u);
  }
}

// A pivot field's handler frees the form and then the pivot grid on it while the pivot grid
// exports: both are held until the program is back in its message loop, and ending them there
// must not meet a field that the form's end destroyed while the pivot grid still listed it.
TEST_F(ExportHandlerFreesTest, APivotGridFreedAfterItsFormDuringTheExportEnds) {
  std::optional<TPivotSubject> subject;
  TPivotSubject& s = subject.emplace();
  Pump();
  int calls = 0;
  s.amount->OnGetDisplayText = [&](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) {
    if (++calls != 2) return;
    s.form->Free();
    s.grid->Free();
  };
  ExpectExport(kRecorder, kFreed, [&](const String& file) {
    ExportPivotGridToFile(file, s.grid, cxExportToRecorder, true, false, {}, "");
  });
  Pump();
  EXPECT_EQ(HeldObjectCount(), 0u);
}

}  // namespace

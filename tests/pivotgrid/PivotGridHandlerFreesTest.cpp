// Handlers of the pivot grid that free or change what the grid is using while it builds, lays
// out or paints: a field (the one the handler is about, or another), the grid, its form; the
// layout and the data set (also the one a table view shares). A freed field is gone for everyone
// at once (out of the grid's list, its name free), the grid goes on with what it had and shows
// the new state afterwards.
#include "PivotGridViewFixture.h"

#include <functional>

#include "grid/cxGrid.h"
#include "gridviews/cxGridDBTableView.h"
#include "pivotgrid/cxPivotGridCustomization.h"
#include "pivotgrid/internal/cxPivotGridCustomizationForm.h"
#include "pivotgrid/internal/cxPivotGridPopupMenus.h"
#include "rtl/SysUtils.h"

using namespace korvan;

using namespace pivot_fixture;

namespace {

// What a handler road needs of a grid: the grid, a row field and a data field of it.
struct TRoadGrid {
  TcxCustomPivotGrid* grid;
  TcxPivotGridField* row;
  TcxPivotGridField* data;
};

// Gives the data field a custom summary whose handler gives each cell 1 and calls `act`.
void SetCustomSummary(TcxPivotGridField* data, const std::function<void()>& act) {
  data->OnCalculateCustomSummary = [act](TcxPivotGridField*, TcxPivotGridCrossCellSummary* summary) {
    summary->SetValue(stCustom, 1);
    act();
  };
  data->SetSummaryType(stCustom);
}

// The handlers that run while the grid builds (OnCompare), lays out (a row field's group-value
// text, a data field's display text and custom summary) or paints (custom draw), each set to
// call `act` once; one table for the shown grid and the data-set grid.
struct THandlerRoad {
  const char* name;
  std::function<void(const TRoadGrid&, const std::function<void()>& act)> install;
};

const THandlerRoad kBuildAndPaintRoads[] = {
    {"OnCompare during the build",
     [](const TRoadGrid& g, const std::function<void()>& act) {
       g.grid->OnCompare = [act](TcxCustomPivotGrid*, TcxPivotGridField*, const Variant&, const Variant&, int&) {
         act();
       };
       g.grid->DataChanged();
     }},
    {"a row field's OnGetGroupValueDisplayText",
     [](const TRoadGrid& g, const std::function<void()>& act) {
       g.row->OnGetGroupValueDisplayText = [act](TcxPivotGridField*, const Variant&, String&) { act(); };
       g.row->SetGroupInterval(giCustom);
     }},
    {"a data field's OnCalculateCustomSummary",
     [](const TRoadGrid& g, const std::function<void()>& act) { SetCustomSummary(g.data, act); }},
    {"a data field's OnGetDisplayText",
     [](const TRoadGrid& g, const std::function<void()>& act) {
       g.data->OnGetDisplayText = [act](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) { act(); };
       g.grid->LayoutChanged();
     }},
    {"OnCustomDrawCell",
     [](const TRoadGrid& g, const std::function<void()>& act) {
       g.grid->OnCustomDrawCell = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridDataCellViewInfo*, bool&) {
         act();
       };
       g.grid->Invalidate();
     }},
    {"OnCustomDrawFieldHeader",
     [](const TRoadGrid& g, const std::function<void()>& act) {
       g.grid->OnCustomDrawFieldHeader = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*,
                                               bool&) { act(); };
       g.grid->Invalidate();
     }},
};

TRoadGrid RoadGrid(TShownPivot& s) { return {s.grid, s.city, s.amount}; }

// The fields of the shown grid a handler frees.
struct TFreedFields {
  const char* name;
  std::function<std::vector<TcxPivotGridField*>(TShownPivot&)> fields;
};

const TFreedFields kFreedFields[] = {
    {"the data field", [](TShownPivot& s) { return std::vector<TcxPivotGridField*>{s.amount}; }},
    {"a row field", [](TShownPivot& s) { return std::vector<TcxPivotGridField*>{s.city}; }},
    {"the column field", [](TShownPivot& s) { return std::vector<TcxPivotGridField*>{s.year}; }},
    {"every field", [](TShownPivot& s) { return std::vector<TcxPivotGridField*>{}; }},
};

// A handler that runs while the grid builds, lays out or paints frees a field: the field is out
// of the grid's list and its data controller and its name is free at once (a new field takes it in the handler), the
// handler's own loop over the fields ends, and the grid then shows the fields that are left as
// a grid that never had the freed ones. (RemoveField cleared the trees and cells under the code
// that was using them.)
TEST(PivotGridHandlerFreesTest, AHandlerFreesAFieldWhileTheGridBuildsLaysOutOrPaints) {
  for (const THandlerRoad& road : kBuildAndPaintRoads)
    for (const TFreedFields& freed : kFreedFields) {
      SCOPED_TRACE(String(road.name) + " frees " + freed.name);
      String expected;
      {
        // The grid that never had the fields, with the same handlers.
        TShownPivot reference;
        road.install(RoadGrid(reference), [] {});
        std::vector<TcxPivotGridField*> gone = freed.fields(reference);
        if (gone.empty())
          while (reference.grid->FieldCount() > 0) reference.grid->Fields(0)->Free();
        for (TcxPivotGridField* f : gone) f->Free();
        reference.session.Pump();
        expected = reference.Table();
      }
      TShownPivot s;
      std::vector<TcxPivotGridField*> gone = freed.fields(s);
      int calls = 0;
      std::vector<TWeakRef<TcxPivotGridField>> refs;
      road.install(RoadGrid(s), [&] {
        if (calls++ > 0) return;
        const int before = s.grid->FieldCount();
        if (gone.empty()) {
          for (int i = 0; i < s.grid->FieldCount(); ++i) refs.emplace_back(s.grid->Fields(i));
          // Ends: each field leaves the list as it is freed.
          while (s.grid->FieldCount() > 0) s.grid->Fields(0)->Free();
          EXPECT_EQ(s.grid->FieldCount(), 0);
          EXPECT_EQ(s.grid->DataController()->GetItemCount(), 0);
        } else {
          for (TcxPivotGridField* f : gone) {
            const String name = f->Name();
            refs.emplace_back(f);
            f->Free();
            EXPECT_EQ(s.grid->IndexOfField(f), -1);
            // Out of the data controller too (the build reads a field's values by its item).
            EXPECT_EQ(s.grid->DataController()->GetItemCount(), s.grid->FieldCount());
            EXPECT_EQ(f->ItemIndex(), -1);
            EXPECT_EQ(s.owner.FindComponent(name), nullptr);
            // The name is free: a component of the name may be made at once.
            auto* other = new TComponent(&s.owner);
            EXPECT_NO_THROW(other->SetName(name));
            other->Free();
          }
          EXPECT_EQ(s.grid->FieldCount(), before - int(gone.size()));
        }
        for (const auto& r : refs) EXPECT_FALSE(r);
      });
      s.session.Pump();
      EXPECT_GE(calls, 1);
      for (const auto& r : refs) EXPECT_FALSE(r);
      EXPECT_EQ(s.Table(), expected);
      s.grid->Invalidate();
      s.session.Pump();
    }
}

// A pivot grid on a form that owns it and its fields, either of which a handler may free:
// regions and cities in the rows, years in the columns, amounts summed, a hidden country.
struct TFreeablePivot {
  testing_support::THeadlessSession session;
  TWeakRef<TForm> form;
  TWeakRef<TcxCustomPivotGrid> grid;
  TcxPivotGridField *country, *region, *city, *year, *amount;

  TFreeablePivot() {
    InitializeCxCustomPivotGrid();
    session.Clock().SetNow(45000.5);
    auto* f = new TForm(Application);
    f->SetBounds(0, 0, 680, 460);
    auto* g = new TcxCustomPivotGrid(f);
    g->SetParent(f);
    g->SetBounds(8, 8, 640, 400);
    form = f;
    grid = g;
    auto add = [&](const char* name, const char* type) {
      TcxPivotGridField* field = g->CreateField();
      field->SetName(name);
      field->DataBinding()->SetValueType(type);
      return field;
    };
    country = add("Country", "String");
    region = add("Region", "String");
    city = add("City", "String");
    year = add("Year", "Integer");
    amount = add("Amount", "Float");
    const std::vector<std::vector<Variant>> rows = {{"NO", "North", "Oslo", 2023, 10.0},
                                                    {"NO", "North", "Bergen", 2024, 5.5},
                                                    {"IT", "South", "Rome", 2023, 7.0},
                                                    {"IT", "South", "Lima", 2024, 1.0}};
    g->BeginUpdate();
    TcxCustomDataController* dc = g->DataController();
    dc->SetRecordCount(int(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t i = 0; i < rows[r].size(); ++i) dc->SetValue(int(r), int(i), rows[r][i]);
    for (auto [field, area] : {std::pair{region, faRow}, std::pair{city, faRow}, std::pair{year, faColumn},
                               std::pair{amount, faData}}) {
      field->SetArea(area);
      field->SetVisible(true);
    }
    g->EndUpdate();
    f->Show();
    session.Pump();
  }
  ~TFreeablePivot() {
    if (form) form->Free();
  }
  HWND Wnd() { return grid->Handle(); }
  POINT HeaderCenter(TcxPivotGridField* f) {
    grid->CheckChanges();
    return TShownPivot::Center(f->GetHeaderViewInfo()->Bounds);
  }
  POINT LastDataCellCenter() {
    grid->CheckChanges();
    // The last one: the first is selected from the start.
    TcxPivotGridCells& cells = grid->ViewInfo()->DataCells;
    return TShownPivot::Center(cells[cells.Count() - 1]->Bounds);
  }
};

// Drags the city's header onto the year's; the header custom-draw handler, set once the header is
// pressed, calls `act` as the drag starts, which paints the header into the drag image first.
void DragCityWhileItsImageIsPainted(TFreeablePivot& p, const std::function<void()>& act) {
  const POINT from = p.grid->ClientToScreen(p.HeaderCenter(p.city));
  const POINT to = p.grid->ClientToScreen(p.HeaderCenter(p.year));
  p.session.Advance(1000);
  p.session.MouseDownAt(from);
  p.grid->OnCustomDrawFieldHeader = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*,
                                          bool&) { act(); };
  p.session.MoveMouseTo(to);
  p.session.MouseUpAt(to);
}

// A road a user or the program takes, and the handler on it that frees the grid or its form.
struct TGridRoad {
  const char* name;
  // Installs the handler (which calls `act`), then takes the road.
  std::function<void(TFreeablePivot&, const std::function<void()>& act)> take;
};

const TGridRoad kGridRoads[] = {
    {"OnCustomDrawCell",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnCustomDrawCell = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridDataCellViewInfo*, bool&) { act(); };
       p.grid->Invalidate();
     }},
    {"OnCustomDrawFieldHeader",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnCustomDrawFieldHeader = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*,
                                               bool&) { act(); };
       p.grid->Invalidate();
     }},
    {"OnCustomDrawRowHeader",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnCustomDrawRowHeader = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridHeaderCellViewInfo*, bool&) {
         act();
       };
       p.grid->Invalidate();
     }},
    {"OnCustomDrawPart",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnCustomDrawPart = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridCustomCellViewInfo*, bool&) { act(); };
       p.grid->Invalidate();
     }},
    {"a data field's OnGetDisplayText",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.amount->OnGetDisplayText = [act](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) { act(); };
       p.grid->LayoutChanged();
     }},
    {"a data field's OnCalculateCustomSummary",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.amount->OnCalculateCustomSummary = [act](TcxPivotGridField*, TcxPivotGridCrossCellSummary*) { act(); };
       p.amount->SetSummaryType(stCustom);
     }},
    {"OnFieldPosChanged of a field dragged",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnFieldPosChanged = [act](TcxCustomPivotGrid*, TcxPivotGridField*) { act(); };
       p.session.Advance(1000);
       p.session.Drag(p.grid->ClientToScreen(p.HeaderCenter(p.city)), p.grid->ClientToScreen(p.HeaderCenter(p.year)));
     }},
    {"OnCustomDrawFieldHeader as a dragged header's image is painted",
     [](TFreeablePivot& p, const std::function<void()>& act) { DragCityWhileItsImageIsPainted(p, act); }},
    {"OnCompare of the sort a click on a field header asks for",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnCompare = [act](TcxCustomPivotGrid*, TcxPivotGridField*, const Variant&, const Variant&, int&) {
         act();
       };
       p.session.Click(p.Wnd(), p.HeaderCenter(p.region));
     }},
    {"OnLayoutChanged of the sort a click on a field header asks for",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnLayoutChanged = [act](TObject*) { act(); };
       p.session.Click(p.Wnd(), p.HeaderCenter(p.region));
     }},
    {"OnMouseDown on a field header",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnMouseDown = [act](TObject*, TMouseButton, TShiftState, Integer, Integer) { act(); };
       p.session.Click(p.Wnd(), p.HeaderCenter(p.region));
     }},
    {"OnMouseUp on a field header",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnMouseUp = [act](TObject*, TMouseButton, TShiftState, Integer, Integer) { act(); };
       p.session.Click(p.Wnd(), p.HeaderCenter(p.region));
     }},
    {"OnClick on a field header",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnClick = [act](TObject*) { act(); };
       p.session.Click(p.Wnd(), p.HeaderCenter(p.region));
     }},
    {"OnSelectionChanged of a click on a data cell",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnSelectionChanged = [act](TObject*) { act(); };
       p.session.Click(p.Wnd(), p.LastDataCellCenter());
     }},
    {"the field header menu's OnPopup",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->PopupMenus()->OnPopup = [act](TcxCustomPivotGrid*, TcxPivotGridCustomPopupMenu*, bool&) { act(); };
       p.session.Click(p.Wnd(), p.HeaderCenter(p.region), kMouseRight);
     }},
    {"OnCustomization as the field list shows",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->OnCustomization = [act](TObject*) { act(); };
       p.grid->Customization()->SetVisible(true);
     }},
    {"OnCustomization as the field list closes",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->Customization()->SetVisible(true);
       p.session.Pump();
       p.grid->OnCustomization = [act](TObject*) { act(); };
       p.grid->Customization()->FormIfCreated()->Close();
     }},
    {"OnCustomDrawFieldHeader as the field list paints a hidden field",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->Customization()->SetVisible(true);
       p.session.Pump();
       p.grid->OnCustomDrawFieldHeader = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*,
                                               bool&) { act(); };
       p.grid->Customization()->FormIfCreated()->Invalidate();
       if (auto* list = dynamic_cast<TcxPivotGridCustomizationForm*>(p.grid->Customization()->FormIfCreated()))
         list->FieldList->InnerListBox()->Invalidate();
     }},
    {"OnFieldPosChanged of a field dragged out of the field list",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->Customization()->SetVisible(true);
       p.session.Pump();
       auto* list = dynamic_cast<TcxPivotGridCustomizationForm*>(p.grid->Customization()->FormIfCreated());
       ASSERT_NE(list, nullptr);
       ASSERT_GT(list->FieldList->Count(), 0);
       p.grid->OnFieldPosChanged = [act](TcxCustomPivotGrid*, TcxPivotGridField*) { act(); };
       TRect item = list->FieldList->ItemRect(0);
       TPoint from = list->FieldList->ClientToScreen(TShownPivot::Center(item));
       p.session.Advance(1000);
       p.session.Drag(POINT{from.X, from.Y}, p.grid->ClientToScreen(p.HeaderCenter(p.year)), 6);
     }},
    {"OnFieldPosChanged of the field list's Add To",
     [](TFreeablePivot& p, const std::function<void()>& act) {
       p.grid->Customization()->SetVisible(true);
       p.session.Pump();
       auto* list = dynamic_cast<TcxPivotGridCustomizationForm*>(p.grid->Customization()->FormIfCreated());
       ASSERT_NE(list, nullptr);
       ASSERT_GT(list->FieldList->Count(), 0);
       p.grid->OnFieldPosChanged = [act](TcxCustomPivotGrid*, TcxPivotGridField*) { act(); };
       p.grid->OnLayoutChanged = [act](TObject*) { act(); };
       TcxButton* add = list->AddButton;
       p.session.Click(add->Handle(), POINT{add->Width() / 2, add->Height() / 2});
     }},
};

// A handler on each road frees the grid, or the form that holds it: nothing freed is touched
// afterwards (the sanitizer build sees it; the plain build crashed on several roads), the road
// ends, and both are gone once the program is back in its message loop.
TEST(PivotGridHandlerFreesTest, AHandlerFreesTheGridOrItsForm) {
  for (const TGridRoad& road : kGridRoads)
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(String(road.name) + (freeForm ? " frees the form" : " frees the grid"));
      TFreeablePivot p;
      int calls = 0;
      TWeakRef<TcxCustomPivotGrid> grid = p.grid;
      TWeakRef<TForm> form = p.form;
      // The grid's own mouse events wait on every road (the road's handler takes its own): a
      // road that goes on with the grid its handler freed raises them from it, which ends the
      // test program.
      auto idle = [](TObject*, TMouseButton, TShiftState, Integer, Integer) {};
      p.grid->OnMouseDown = idle;
      p.grid->OnMouseUp = idle;
      p.grid->OnClick = [](TObject*) {};
      EXPECT_NO_THROW({
        road.take(p, [&, freeForm] {
          if (calls++ > 0) return;
          if (freeForm)
            form->Free();
          else
            grid->Free();
          // Gone for everyone at once (the grid with the form that holds it).
          EXPECT_EQ(bool(form), !freeForm);
          EXPECT_FALSE(grid && !grid->IsFreed());
        });
        p.session.Pump();
      });
      EXPECT_GE(calls, 1);
      EXPECT_FALSE(grid);
      EXPECT_EQ(bool(form), !freeForm);
      EXPECT_EQ(HeldObjectCount(), 0u);
    }
}

// The header custom-draw handler frees the dragged field, or every field, while the drag paints
// that header into its image: the drag goes on without a field and drops nothing, and the grid
// shows the fields that are left. (The drag started on a field it no longer had.)
TEST(PivotGridHandlerFreesTest, AHeaderHandlerFreesTheDraggedFieldWhileItsImageIsPainted) {
  for (const bool every : {false, true}) {
    SCOPED_TRACE(every ? "every field" : "the dragged field");
    TFreeablePivot p;
    TWeakRef<TcxPivotGridField> city(p.city);
    const int before = p.grid->FieldCount();
    int calls = 0;
    EXPECT_NO_THROW({
      DragCityWhileItsImageIsPainted(p, [&] {
        if (calls++ > 0) return;
        if (every)
          while (p.grid->FieldCount() > 0) p.grid->Fields(0)->Free();
        else
          p.city->Free();
      });
      p.session.Pump();
    });
    EXPECT_GE(calls, 1);
    EXPECT_FALSE(city);
    ASSERT_TRUE(p.grid);
    EXPECT_EQ(p.grid->FieldCount(), every ? 0 : before - 1);
    EXPECT_EQ(p.grid->DragPhase(), dphNone);
    EXPECT_EQ(HeldObjectCount(), 0u);
  }
}

using TRows = std::vector<std::vector<Variant>>;

// A field of both data sets of a TTwoDataSets.
struct TFieldSpec {
  const char* name;
  TFieldType type;
  Integer size = 0;
};

// Two open data sets of the same fields and different records, a source on the first, and a
// form (not shown yet) with a data-set pivot grid on that source, with no fields yet.
struct TTwoDataSets {
  testing_support::THeadlessSession session;
  TMemDataSet ds{nullptr}, other{nullptr};
  TDataSource source{nullptr};
  TForm* form;
  TcxDBPivotGrid* grid;

  TTwoDataSets(std::initializer_list<TFieldSpec> fields, const TRows& rows, const TRows& otherRows,
               Integer formWidth, Integer formHeight, const TRect& gridBounds) {
    InitializeCxDBPivotGrid();
    for (TMemDataSet* d : {&ds, &other})
      for (const TFieldSpec& f : fields) d->AddFieldDef(f.name, f.type, f.size);
    for (const auto& r : rows) ds.AppendRow(r);
    for (const auto& r : otherRows) other.AppendRow(r);
    ds.Open();
    other.Open();
    source.SetDataSet(&ds);
    form = new TForm(Application);
    form->SetBounds(0, 0, formWidth, formHeight);
    grid = new TcxDBPivotGrid(form);
    grid->SetParent(form);
    grid->SetBoundsRect(gridBounds);
    grid->SetDataSource(&source);
  }
  ~TTwoDataSets() { form->Free(); }
  TTwoDataSets(const TTwoDataSets&) = delete;
  TTwoDataSets& operator=(const TTwoDataSets&) = delete;
  void Show() {
    form->Show();
    session.Pump();
  }
};

// A data-set pivot grid on a form, over one of two open data sets: "A" in the rows, "B" in the
// columns, "N" summed, "C" hidden in the filter area.
struct TTwoDataSetPivot : TTwoDataSets {
  TcxDBPivotGridField *a, *b, *n, *c;

  TTwoDataSetPivot()
      : TTwoDataSets({{"A", ftString, 10}, {"B", ftString, 10}, {"N", ftInteger}, {"C", ftString, 10}},
                     {{"x", "p", 1, "k"}, {"y", "q", 2, "k"}, {"x", "q", 3, "m"}, {"z", "p", 4, "m"}},
                     {{"u", "p", 10, "k"}, {"v", "r", 20, "m"}}, 520, 400, TRect(5, 5, 505, 385)) {
    grid->BeginUpdate();
    a = AddBoundField(grid, "A", faRow);
    b = AddBoundField(grid, "B", faColumn);
    n = AddBoundField(grid, "N", faData);
    c = AddBoundField(grid, "C", faFilter);
    c->SetVisible(false);
    grid->EndUpdate();
    Show();
  }
  String Table() {
    session.Pump();
    return grid->ClipboardText(true);
  }
};

TRoadGrid RoadGrid(TTwoDataSetPivot& p) { return {p.grid, p.a, p.n}; }

// What a handler changes.
struct TDataSetChange {
  const char* name;
  std::function<void(TTwoDataSetPivot&)> change;
};

const TDataSetChange kDataSetChanges[] = {
    {"moves the row field to the columns", [](TTwoDataSetPivot& p) { p.a->SetArea(faColumn); }},
    {"hides the column field", [](TTwoDataSetPivot& p) { p.b->SetVisible(false); }},
    {"shows the hidden field in the rows", [](TTwoDataSetPivot& p) {
       p.c->SetArea(faRow);
       p.c->SetVisible(true);
     }},
    {"counts instead of summing", [](TTwoDataSetPivot& p) { p.n->SetSummaryType(stCount); }},
    {"filters the row field", [](TTwoDataSetPivot& p) { p.a->Filter()->Values()->Add(Variant("x")); }},
    {"closes the data set", [](TTwoDataSetPivot& p) { p.ds.Close(); }},
    {"switches the data source to the other data set", [](TTwoDataSetPivot& p) { p.source.SetDataSet(&p.other); }},
    {"unbinds the data source", [](TTwoDataSetPivot& p) { p.source.SetDataSet(nullptr); }},
    {"deletes a record", [](TTwoDataSetPivot& p) {
       p.ds.First();
       p.ds.Delete();
     }},
};

// How a data-set grid is set up before it builds: a handler set to call `act`.
using TDataSetSetup = std::function<void(TTwoDataSetPivot&, const std::function<void()>& act)>;

// What a data-set grid set up so (its handler doing nothing) and changed before it builds shows.
String ChangedBeforehand(const TDataSetSetup& setup, const TDataSetChange& change) {
  TTwoDataSetPivot reference;
  setup(reference, [] {});
  change.change(reference);
  return reference.Table();
}

// A handler that runs while the grid builds, lays out or paints changes the layout or the data:
// the grid goes on with what it was using and then shows what a grid changed beforehand shows.
TEST(PivotGridHandlerFreesTest, AHandlerChangesTheLayoutOrTheDataWhileTheGridBuildsOrPaints) {
  for (const THandlerRoad& road : kBuildAndPaintRoads)
    for (const TDataSetChange& change : kDataSetChanges) {
      SCOPED_TRACE(String(road.name) + " " + change.name);
      const String expected = ChangedBeforehand(
          [&](TTwoDataSetPivot& g, const std::function<void()>& act) { road.install(RoadGrid(g), act); }, change);
      TTwoDataSetPivot p;
      int calls = 0;
      EXPECT_NO_THROW({
        road.install(RoadGrid(p), [&] {
          if (calls++ == 0) change.change(p);
        });
        p.session.Pump();
      });
      EXPECT_GE(calls, 1);
      EXPECT_EQ(p.Table(), expected);
    }
}

// A program reads the cells (the table as text) of a grid too small to show any, so their
// summaries are computed as it reads them; the custom-summary handler changes the layout or the
// data on the first: the read goes on with the cells it has, and once the grid has painted it
// shows what a grid changed beforehand shows.
TEST(PivotGridHandlerFreesTest, ACustomSummaryHandlerChangesTheLayoutOrTheDataWhileAProgramReadsCells) {
  const TDataSetSetup make = [](TTwoDataSetPivot& p, const std::function<void()>& act) {
    p.grid->SetBounds(5, 5, 40, 30);
    SetCustomSummary(p.n, act);
    p.session.Pump();
  };
  for (const TDataSetChange& change : kDataSetChanges) {
    SCOPED_TRACE(change.name);
    const String expected = ChangedBeforehand(make, change);
    TTwoDataSetPivot p;
    int calls = 0;
    bool armed = false;
    make(p, [&] {
      if (armed && calls++ == 0) change.change(p);
    });
    armed = true;
    EXPECT_NO_THROW(p.grid->ClipboardText(true));
    EXPECT_GE(calls, 1);
    EXPECT_EQ(p.Table(), expected);
  }
}

// Two open data sets of (Country, Amount) with different records, one source, and a form with a
// data-set pivot grid and a table view on that source.
struct TSharedSource : TTwoDataSets {
  TcxDBPivotGridField* amount;
  TcxGridDBTableView* view;

  TSharedSource()
      : TTwoDataSets({{"Country", ftString, 20}, {"Amount", ftInteger}}, {{"Norway", 1}, {"Italy", 2}, {"Peru", 3}},
                     {{"Chile", 10}, {"Spain", 20}}, 820, 420, TRect(5, 5, 405, 405)) {
    InitializeCxGridDBTableView();
    grid->BeginUpdate();
    AddBoundField(grid, "Country", faRow);
    amount = AddBoundField(grid, "Amount", faData);
    grid->EndUpdate();
    auto* tableGrid = new TcxGrid(form);
    tableGrid->SetBounds(410, 5, 400, 400);
    tableGrid->SetParent(form);
    view = static_cast<TcxGridDBTableView*>(tableGrid->CreateView(TcxGridDBTableView::StaticClass()));
    tableGrid->Levels()->Add()->SetGridView(view);
    view->GetDataController()->SetDataSource(&source);
    view->GetDataController()->CreateAllItems();
    Show();
  }
  // The countries the table view's records hold, in order, joined with ",".
  String ViewCountries() {
    TcxCustomDataController* dc = view->DataController();
    String s;
    for (int r = 0; r < dc->GetRecordCount(); ++r) s += (r ? "," : "") + VarToStr(dc->GetValue(r, 0));
    return s;
  }
  // The countries of the data set the source has.
  String SourceCountries() {
    return source.DataSet() == &ds ? "Norway,Italy,Peru" : source.DataSet() == &other ? "Chile,Spain" : "";
  }
};

// The pivot grid's data field's OnGetDisplayText switches the source between the two data sets
// while the pivot grid paints, once or back and forth: afterwards the table view shows the
// records of the data set the source has, and so does the pivot grid.
TEST(PivotGridHandlerFreesTest, ADisplayTextHandlerSwitchesTheSourceWhileThePivotGridPaints) {
  for (int switches : {1, 2, 3}) {
    SCOPED_TRACE(IntToStr(switches) + " switches");
    TSharedSource s;
    // Laid out anew with the pointer over the first data cell: the hit test at the end of the
    // layout gives that cell its text, the pivot grid's paint the others.
    TRect first = s.grid->ViewInfo()->DataCells[0]->Bounds;
    s.session.MoveMouse(s.grid->Handle(), POINT{(first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2});
    s.grid->LayoutChanged();
    int done = 0;
    s.amount->OnGetDisplayText = [&](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) {
      if (done >= switches) return;
      ++done;
      s.source.SetDataSet(s.source.DataSet() == &s.ds ? &s.other : &s.ds);
    };
    s.session.Pump();
    s.amount->OnGetDisplayText = nullptr;
    EXPECT_EQ(done, switches);
    EXPECT_EQ(s.ViewCountries(), s.SourceCountries());
    EXPECT_EQ(s.grid->DataController()->GetRecordCount(), s.source.DataSet()->RecordCount());
  }
}

}  // namespace

namespace {

// A record appended to the data set: the pivot grid's controller adds it, and the rebuild that
// follows at once runs a handler that adds a field bound to the data set, which reads the
// records anew (the data set's insert goes with them). The append ends without focusing the
// record the reading took away, and the grid shows the data set's records. ("RecordIndex out
// of range" was raised from the data set's Append.)
TEST(PivotGridHandlerFreesTest, AFieldAddedByTheRebuildOfAnAppend) {
  for (bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insert" : "append");
    TTwoDataSetPivot p;
    // "C" is bound by no field.
    p.c->Free();
    p.session.Pump();
    TcxCustomDataController* dc = p.grid->DataController();
    const int records = dc->GetRecordCount();
    int added = 0;
    // The rebuild that shows the new record.
    p.grid->OnLayoutChanged = [&](TObject*) {
      if (added > 0 || dc->GetRecordCount() != records + 1) return;
      ++added;
      AddBoundField(p.grid, "C", faColumn);
    };
    EXPECT_NO_THROW(insert ? p.ds.Insert() : p.ds.Append());
    EXPECT_EQ(added, 1);
    if (p.ds.State() == dsInsert) p.ds.Cancel();
    p.session.Pump();
    EXPECT_EQ(dc->GetRecordCount(), p.ds.RecordCount());
    EXPECT_EQ(dc->GetRecordCount(), records);
  }
}

}  // namespace

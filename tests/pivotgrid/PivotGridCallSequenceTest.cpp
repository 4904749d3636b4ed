// Random call sequences of a data-set pivot grid and a table, a banded table and a card view on
// one source, two data sets that look values up in each other, with the pivot grid's and the
// views' handlers taking the same steps while they build, lay out and paint: fields freed, made,
// moved, hidden, renamed, summed otherwise, filtered and sorted; the data set switched, closed,
// opened and edited; a table grouped otherwise; the grid or its form freed; clicks and drags on field
// headers. After every step, once the program is idle, what was freed is gone (its name free),
// the counts are right, the pivot grid and the views hold the data set's records and the pivot
// grid's grand total is their sum.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "db/MemDataSet.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "tests/gridviews/TableViewTestSupport.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/RandomRun.h"
#include "tests/support/SequenceSeeds.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

const char* const kSequenceFieldNames[] = {"Country", "Year", "Amount"};

// A banded table and cards over a data set.
class TSequenceBandedView : public TcxGridBandedTableView {
  KORVAN_CLASS(TSequenceBandedView, TcxGridBandedTableView)

 public:
  using TcxGridBandedTableView::TcxGridBandedTableView;
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<TcxGridDBDataController>(); }
};
KORVAN_IMPLEMENT_CLASS(TSequenceBandedView)

class TSequenceCardView : public TcxGridCardView {
  KORVAN_CLASS(TSequenceCardView, TcxGridCardView)

 public:
  using TcxGridCardView::TcxGridCardView;
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<TcxGridDBDataController>(); }
};
KORVAN_IMPLEMENT_CLASS(TSequenceCardView)

// The records of one data set as the test made them: each row's country and amount, in the
// data set's order.
struct TSequenceRows {
  std::vector<std::pair<String, int>> rows;
  long long Sum() const {
    long long s = 0;
    for (const auto& r : rows) s += r.second;
    return s;
  }
};

// Two open data sets, their source, and a form with a data-set pivot grid, a table view, a banded
// table view and a card view on that source, each view in a grid of its own. The grid and the form may be freed by a step (a handler's too); the next idle
// point makes them again.
struct TSequenceScene {
  testing_support::THeadlessSession& session;
  TMemDataSet first{nullptr}, second{nullptr};
  TSequenceRows rows[2];
  TDataSource source{nullptr};
  TWeakRef<TForm> form;
  TWeakRef<TcxDBPivotGrid> pivot;
  TcxGridDBTableView* view = nullptr;
  TSequenceBandedView* banded = nullptr;
  TSequenceCardView* cards = nullptr;
  // Handlers to install on every new view.
  std::function<void(TcxCustomGridTableView*)> onView;
  // The pivot grid's fields the test knows of, with their names.
  std::vector<std::pair<TWeakRef<TcxPivotGridField>, String>> fields;
  // Handlers to install on every new grid and field.
  std::function<void(TcxDBPivotGrid*)> onGrid;
  std::function<void(TcxPivotGridField*)> onField;
  int made = 0;

  explicit TSequenceScene(testing_support::THeadlessSession& s) : session(s) {
    InitializeCxDBPivotGrid();
    InitializeCxGridDBTableView();
    InitializeCxGridBandedTableView();
    InitializeCxGridCardView();
    const std::vector<std::pair<String, int>> start[2] = {{{"Norway", 1}, {"Italy", 2}, {"Peru", 3}, {"Italy", 4}},
                                                           {{"Chile", 10}, {"Spain", 20}}};
    TMemDataSet* sets[2] = {&first, &second};
    for (int d = 0; d < 2; ++d) {
      sets[d]->AddFieldDef("Country", ftString, 20);
      sets[d]->AddFieldDef("Year", ftInteger);
      sets[d]->AddFieldDef("Amount", ftInteger);
      // Fields of their own, and a lookup of the country's year in the other data set: reading a
      // record moves the other data set's cursor.
      auto* country = new TStringField(sets[d]);
      country->SetFieldName("Country");
      country->SetSize(20);
      country->SetDataSet(sets[d]);
      for (const char* name : {"Year", "Amount"}) {
        auto* f = new TIntegerField(sets[d]);
        f->SetFieldName(name);
        f->SetDataSet(sets[d]);
      }
      auto* lookup = new TIntegerField(sets[d]);
      lookup->SetFieldName("Other");
      lookup->SetFieldKind(fkLookup);
      lookup->SetLookupDataSet(sets[1 - d]);
      lookup->SetKeyFields("Country");
      lookup->SetLookupKeyFields("Country");
      lookup->SetLookupResultField("Year");
      lookup->SetDataSet(sets[d]);
      for (std::size_t i = 0; i < start[d].size(); ++i)
        sets[d]->AppendRow({Variant(start[d][i].first), Variant(2020 + int(i % 2)), Variant(start[d][i].second)});
      rows[d].rows = start[d];
      sets[d]->Open();
    }
    source.SetDataSet(&first);
  }
  ~TSequenceScene() {
    if (form) form->Free();
  }
  TMemDataSet* Current() { return source.DataSet() == &first ? &first : source.DataSet() == &second ? &second : nullptr; }
  TSequenceRows* CurrentRows() { return source.DataSet() == &first ? &rows[0] : source.DataSet() == &second ? &rows[1] : nullptr; }

  // Makes what is missing: the form with the views, the pivot grid with a field per column.
  void Make() {
    if (!form) {
      auto* f = new TForm(Application);
      f->SetBounds(0, 0, 900, 420);
      // An item per data-set field, made whether the data set is open or not, and the lookup;
      // the tables grouped by the country, whose header the group-by box shows.
      auto viewIn = [&](TClass viewClass, const TRect& bounds) {
        return gridviewstest::NewBoundView(f, viewClass, bounds, &source, {"Country", "Year", "Amount", "Other"});
      };
      view = static_cast<TcxGridDBTableView*>(viewIn(TcxGridDBTableView::StaticClass(), TRect(520, 5, 890, 200)));
      view->GetColumn(0)->SetGroupIndex(0);
      banded = static_cast<TSequenceBandedView*>(viewIn(TSequenceBandedView::StaticClass(), TRect(520, 205, 705, 405)));
      banded->Bands()->Add()->SetCaption("Place");
      banded->Bands()->Add()->SetCaption("Sums");
      for (Integer i = 0; i < banded->GetColumnCount(); ++i)
        static_cast<TcxGridBandedColumn*>(banded->GetColumn(i))->Position()->SetBandIndex(i < 2 ? 0 : 1);
      banded->GetColumn(0)->SetGroupIndex(0);
      cards = static_cast<TSequenceCardView*>(viewIn(TSequenceCardView::StaticClass(), TRect(710, 205, 890, 405)));
      for (TcxCustomGridTableView* v : Views())
        if (onView) onView(v);
      form = f;
      f->Show();
    }
    if (!pivot) {
      fields.clear();
      auto* g = new TcxDBPivotGrid(form.Get());
      g->SetParent(form.Get());
      g->SetBounds(5, 5, 500, 400);
      g->SetDataSource(&source);
      pivot = g;
      if (onGrid) onGrid(g);
      g->BeginUpdate();
      AddField("Country", faRow);
      AddField("Year", faColumn);
      AddField("Amount", faData);
      g->EndUpdate();
    }
  }
  // Makes a field; its handlers run from the first build on and may free it, or the grid.
  void AddField(const String& fieldName, TcxPivotGridFieldArea area, String name = String()) {
    TWeakRef<TcxPivotGridField> f(pivot->CreateField());
    if (!f || !form || f->IsFreed()) return;
    if (name.empty() || form->FindComponent(name)) name = "f" + IntToStr(++made);
    f->SetName(name);
    fields.emplace_back(f, name);
    if (onField) onField(f.Get());
    for (auto step : std::initializer_list<std::function<void(TcxDBPivotGridField*)>>{
             [&](TcxDBPivotGridField* d) { d->DataBinding()->SetFieldName(fieldName); },
             [&](TcxDBPivotGridField* d) { d->SetArea(area); },
             [&](TcxDBPivotGridField* d) { d->SetVisible(true); }}) {
      if (!f || f->IsFreed()) return;
      step(static_cast<TcxDBPivotGridField*>(f.Get()));
    }
  }
  // The views, which live and go with the form.
  std::vector<TcxCustomGridTableView*> Views() const { return {view, banded, cards}; }
  // The fields the test knows that are not freed.
  std::vector<TcxPivotGridField*> Live() {
    std::vector<TcxPivotGridField*> live;
    for (auto& [f, name] : fields)
      if (f && !f->IsFreed()) live.push_back(f.Get());
    return live;
  }
};

// The pivot grid and every view hold the rows' records, in their order.
void ExpectViewsShow(TSequenceScene& s, const TSequenceRows& rows) {
  const int records = int(rows.rows.size());
  EXPECT_EQ(s.pivot->DataController()->GetRecordCount(), records);
  for (TcxCustomGridTableView* v : s.Views()) {
    TcxCustomDataController* dc = v->DataController();
    ASSERT_EQ(dc->GetRecordCount(), records) << v->ClassName();
    for (int r = 0; r < records; ++r)
      EXPECT_EQ(VarToStr(dc->GetValue(r, 0)), rows.rows[std::size_t(r)].first) << v->ClassName() << ", record " << r;
  }
}

// Where a press on a field header takes the header, not its filter button (at its right end).
POINT HeaderPressPoint(const TRect& header) {
  return POINT{header.Left + std::min(8, header.Width() / 4), (header.Top + header.Bottom) / 2};
}

// Whether a header can be pressed: inside the grid (a header scrolled out of sight lies over
// the window beside it), beside its filter button (a press on a button opens a filter
// drop-down, which waits for input).
bool PressableHeader(TcxCustomPivotGrid* grid, TcxPivotGridFieldHeaderCellViewInfo* header) {
  const TRect& r = header->Bounds;
  if (r.IsEmpty()) return false;
  const POINT p = HeaderPressPoint(r);
  return grid->ClientRect().Contains(p) && !header->FilterButtonRect.Contains(p);
}

// A custom-draw handler of the table view's group-by box header opens the closed data set,
// closes the open one or groups the view otherwise while the grid paints; reading a record's
// lookup moves the other data set's cursor, whose lookup moves this one's. The change is applied
// once the paint has handed it on, and the view then shows the data set's records grouped as
// asked. (A data set opened from there entered the controller's change round from inside itself
// until the stack ran out.)
TEST(PivotGridCallSequenceTest, AGroupByBoxHeaderHandlerThatChangesTheDataWhileTheGridPaints) {
  const struct {
    const char* name;
    bool openAtStart;
    std::function<void(TSequenceScene&)> change;
    bool openAfter;
    int groupedBy;  // the column the view is grouped by afterwards
  } cases[] = {
      {"opens the closed data set", false, [](TSequenceScene& s) { s.first.Open(); }, true, 0},
      {"closes the data set", true, [](TSequenceScene& s) { s.first.Close(); }, false, 0},
      {"closes and opens the data set", true,
       [](TSequenceScene& s) {
         s.first.Close();
         s.first.Open();
       },
       true, 0},
      {"groups by the amount instead", true,
       [](TSequenceScene& s) {
         s.view->GetColumn(0)->SetGroupIndex(-1);
         s.view->GetColumn(2)->SetGroupIndex(0);
       },
       true, 2},
      {"groups by the amount while opening", false,
       [](TSequenceScene& s) {
         s.first.Open();
         s.view->GetColumn(0)->SetGroupIndex(-1);
         s.view->GetColumn(2)->SetGroupIndex(0);
       },
       true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::THeadlessSession session;
    std::optional<TSequenceScene> scene;
    TSequenceScene& s = scene.emplace(session);
    int changes = 0;
    s.onView = [&](TcxCustomGridTableView* v) {
      if (v != s.view) return;
      s.view->OnCustomDrawColumnHeader = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo* info, bool&) {
        if (changes > 0 || dynamic_cast<TcxGridGroupByBoxColumnHeaderViewInfo*>(info) == nullptr) return;
        ++changes;
        c.change(s);
      };
    };
    if (!c.openAtStart) s.first.Close();
    s.Make();
    session.Pump();
    s.view->Site()->Invalidate();
    session.Pump();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(s.first.Active(), c.openAfter);
    ExpectViewsShow(s, c.openAfter ? s.rows[0] : TSequenceRows());
    ASSERT_EQ(s.view->GetGroupedColumnCount(), 1);
    EXPECT_EQ(s.view->GetGroupedColumn(0), s.view->GetColumn(c.groupedBy));
    scene.reset();
    session.Pump();
  }
}

TEST(PivotGridCallSequenceTest, RandomFreesAndChangesWithHandlersThatDoTheSame) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 12, 40);
  const TcxPivotGridFieldArea areas[] = {faRow, faColumn, faFilter, faData};
  const TcxPivotGridSummaryType summaries[] = {stSum, stCount, stMax, stMin};
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A failure names the seed, an exception too.
    auto runSeed = [&] {
      testing_support::THeadlessSession session;
      // The scene goes before the handlers' state below (they may run while it goes).
      std::optional<TSequenceScene> scene;
      TSequenceScene& s = scene.emplace(session);
      std::vector<std::pair<TWeakRef<TObject>, String>> freed;
      int text = 0, step = 0;
      // A press meant for a header may land on a filter button after all (the handlers the press
      // runs move the headers): the drop-down waits for input, and Esc closes it.
      auto closeDropDown = [&] {
        if (session.Backend().PendingIdleActions() == 0)
          session.Backend().OnIdle([] {
            InputKey(VK_ESCAPE, true);
            InputKey(VK_ESCAPE, false);
          });
      };
      // A handler that runs while the program is idle (the pivot grid paints or lays out after
      // a message) may change the data set; one that runs inside the data set's own events
      // (a build follows an edit at once) frees and changes the grid only, as a data set
      // changed from inside its own event is undefined.
      bool idle = false, inHandler = false, making = false;
      testing_support::TRandomRun run(seed, 14, [&](int kind) {
        ++step;
        // Data-set changes by handlers only while the program is idle; the handlers the change
        // itself runs (inside the data set's events) are not idle.
        if (kind >= 10 && kind <= 12 && inHandler && !idle) return;
        const bool wasIdle = idle;
        if (kind >= 10 && kind <= 12) idle = false;
        Finally idleBack{[&] { idle = wasIdle; }};
        TcxDBPivotGrid* g = s.pivot.Get();
        if (!g || g->IsFreed()) return;
        std::vector<TcxPivotGridField*> live = s.Live();
        TcxPivotGridField* field = live.empty() ? nullptr : live[std::size_t(run.Pick(int(live.size())))];
        TMemDataSet* ds = s.Current();
        TSequenceRows* rows = s.CurrentRows();
        const bool browse = ds && ds->Active() && ds->State() == dsBrowse;
        switch (kind) {
          case 0:  // a field freed: out of the grid's list, its name free at once
            if (field) {
              const String name = field->Name();
              freed.emplace_back(TWeakRef<TObject>(field), name);
              field->Free();
              EXPECT_EQ(g->IndexOfField(field), -1) << "step " << step;
              EXPECT_EQ(s.form->FindComponent(name), nullptr) << "step " << step;
            }
            break;
          case 1:
            if (field) field->SetCaption("C" + IntToStr(++text));
            break;
          case 2:
            if (field) field->SetArea(areas[run.Pick(4)]);
            break;
          case 3:
            if (field) field->SetVisible(!field->Visible());
            break;
          case 4:
            if (field) field->SetSummaryType(summaries[run.Pick(4)]);
            break;
          case 5:  // a filter of one value of the field's kind, or none
            if (field) {
              if (run.Pick(2) == 0) {
                field->Filter()->Clear();
              } else {
                const bool country = static_cast<TcxDBPivotGridField*>(field)->DataBinding()->FieldName() == "Country";
                const int pick = run.Pick(2);
                field->Filter()->Values()->Add(country ? Variant(pick == 0 ? "Italy" : "Peru") : Variant(2020 + pick));
              }
            }
            break;
          case 6:
            if (field) field->SetSortOrder(field->SortOrder() == soDescending ? soAscending : soDescending);
            break;
          case 7:  // a new field, which may take the name of the field freed last
            if (live.size() < 6) {
              String name;
              if (!freed.empty() && run.Pick(2) == 0) name = freed.back().second;
              // One pick after the other: a seed takes the same steps whatever the compiler.
              const char* bound = kSequenceFieldNames[run.Pick(3)];
              s.AddField(bound, areas[run.Pick(4)], name);
            }
            break;
          case 8:  // every field freed, one after the other
            if (run.Pick(4) == 0)
              while (g->FieldCount() > 0) {
                TcxPivotGridField* f = g->Fields(0);
                freed.emplace_back(TWeakRef<TObject>(f), f->Name());
                f->Free();
              }
            break;
          case 9:  // the grid or its form freed (made again at the next idle point)
            if (run.Pick(6) == 0) {
              if (run.Pick(2) == 0) {
                freed.emplace_back(TWeakRef<TObject>(g), String());
                g->Free();
              } else {
                freed.emplace_back(TWeakRef<TObject>(s.form.Get()), String());
                s.form->Free();
              }
            }
            break;
          case 10:  // the source switched to the other data set
            s.source.SetDataSet(s.source.DataSet() == &s.first ? &s.second : &s.first);
            break;
          case 11:  // the data set closed or opened
            if (ds) ds->Active() ? ds->Close() : ds->Open();
            break;
          case 12:  // a record deleted, added or edited
            if (!browse) break;
            if (run.Pick(3) == 0 && !ds->IsEmpty()) {
              const int at = ds->RecNo() - 1;
              ds->Delete();
              rows->rows.erase(rows->rows.begin() + at);
            } else if (run.Pick(2) == 0) {
              // A handler's change that reloads the grid's records (a field bound anew) ends the
              // insert: posted with the values set so far, dropped while it has none.
              const int amount = ++text;
              const String country = "N" + IntToStr(amount);
              ds->Append();
              if (ds->State() != dsInsert) break;
              ds->FieldByName("Country")->SetAsString(country);
              if (ds->State() != dsInsert) {
                rows->rows.emplace_back(country, 0);
                break;
              }
              ds->FieldByName("Amount")->SetAsInteger(amount);
              if (ds->State() == dsInsert) ds->Post();
              rows->rows.emplace_back(country, amount);
            } else if (!ds->IsEmpty()) {
              const int at = ds->RecNo() - 1;
              const int amount = ++text;
              ds->Edit();
              if (ds->State() != dsEdit) break;
              ds->FieldByName("Amount")->SetAsInteger(amount);
              if (ds->State() == dsEdit) ds->Post();
              rows->rows[std::size_t(at)].second = amount;
            }
            break;
          case 13:  // a table view grouped by a column, or by none
            if (s.form) {
              TcxGridTableView* v = run.Pick(2) == 0 ? static_cast<TcxGridTableView*>(s.view) : s.banded;
              const int column = run.Pick(v->GetColumnCount() + 1);
              if (column == v->GetColumnCount()) {
                for (Integer i = 0; i < v->GetColumnCount(); ++i) v->GetColumn(i)->SetGroupIndex(-1);
              } else {
                v->GetColumn(column)->SetGroupIndex(0);
              }
            }
            break;
          case 14:  // a click on a field header (it sorts)
            if (field && field->Visible() && g->HandleAllocated()) {
              g->CheckChanges();
              TRect r = field->GetHeaderViewInfo()->Bounds;
              if (PressableHeader(g, field->GetHeaderViewInfo())) {
                session.Advance(1000);
                closeDropDown();
                session.Click(g->Handle(), HeaderPressPoint(r));
              }
            }
            break;
          case 15:  // a field header dragged onto another
            if (field && live.size() > 1 && g->HandleAllocated()) {
              g->CheckChanges();
              TcxPivotGridField* onto = live[std::size_t(run.Pick(int(live.size())))];
              TRect a = field->GetHeaderViewInfo()->Bounds, b = onto->GetHeaderViewInfo()->Bounds;
              if (PressableHeader(g, field->GetHeaderViewInfo()) && !b.IsEmpty() && g->ClientRect().Contains(POINT{b.Right - 3, (b.Top + b.Bottom) / 2})) {
                session.Advance(1000);
                closeDropDown();
                session.Drag(g->ClientToScreen(HeaderPressPoint(a)),
                             g->ClientToScreen(POINT{b.Right - 3, (b.Top + b.Bottom) / 2}));
              }
            }
            break;
          case 16:  // the pointer over a data cell (the hit test gives it its text)
            if (g->HandleAllocated()) {
              g->CheckChanges();
              TcxPivotGridCells& cells = g->ViewInfo()->DataCells;
              if (cells.Count() > 0) {
                TRect r = cells[run.Pick(cells.Count())]->Bounds;
                session.MoveMouse(g->Handle(), POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
              }
            }
            break;
        }
      });
      auto handler = [&] {
        if (making) return;
        const bool was = inHandler;
        inHandler = true;
        run.Handler();
        inHandler = was;
      };
      // Every handler the pivot grid calls while it builds, lays out or paints may take a step.
      s.onGrid = [&](TcxDBPivotGrid* g) {
        g->OnCompare = [&](TcxCustomPivotGrid*, TcxPivotGridField*, const Variant&, const Variant&, int&) {
          handler();
        };
        g->OnCustomDrawCell = [&](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridDataCellViewInfo*, bool&) {
          handler();
        };
        g->OnCustomDrawFieldHeader = [&](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*,
                                         bool&) { handler(); };
        g->OnCustomDrawPart = [&](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridCustomCellViewInfo*, bool&) {
          handler();
        };
        g->OnLayoutChanged = [&](TObject*) { handler(); };
        g->OnFieldPosChanged = [&](TcxCustomPivotGrid*, TcxPivotGridField*) { handler(); };
      };
      // The views' too, while they paint: the headers of the group-by box, the columns and the
      // bands, the group rows, the cells and the cards' rows.
      s.onView = [&](TcxCustomGridTableView* v) {
        v->OnCustomDrawCell = [&](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
          handler();
        };
        auto draw = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { handler(); };
        if (auto* t = dynamic_cast<TcxGridTableView*>(v)) {
          t->OnCustomDrawColumnHeader = draw;
          t->OnCustomDrawGroupCell = draw;
        }
        if (auto* b = dynamic_cast<TcxGridBandedTableView*>(v)) b->OnCustomDrawBandHeader = draw;
      };
      s.onField = [&](TcxPivotGridField* f) {
        f->OnGetDisplayText = [&](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) { handler(); };
        f->OnCalculateCustomSummary = [&](TcxPivotGridField*, TcxPivotGridCrossCellSummary*) { handler(); };
        f->OnGetGroupValueDisplayText = [&](TcxPivotGridField*, const Variant&, String&) { handler(); };
      };
      making = true;
      s.Make();
      session.Pump();
      making = false;
      auto settle = [&] {
        idle = true;
        session.Pump();
        idle = false;
        making = true;
        s.Make();
        session.Pump();
        making = false;
        const String at = "step " + IntToStr(step);
        // What was freed is gone and its name free.
        EXPECT_EQ(HeldObjectCount(), 0u) << at;
        for (const auto& [object, name] : freed) {
          EXPECT_FALSE(object) << at << ": a freed object is gone once the program is idle";
          if (!name.empty() && s.form) {
            bool reused = false;
            for (TcxPivotGridField* f : s.Live()) reused = reused || f->Name() == name;
            if (!reused) {
              EXPECT_EQ(s.form->FindComponent(name), nullptr) << at;
            }
          }
        }
        TcxDBPivotGrid* g = s.pivot.Get();
        ASSERT_NE(g, nullptr) << at;
        // The grid's fields are the ones the test knows that live.
        std::vector<TcxPivotGridField*> live = s.Live();
        ASSERT_EQ(g->FieldCount(), int(live.size())) << at;
        for (TcxPivotGridField* f : live) EXPECT_GE(g->IndexOfField(f), 0) << at;
        // Every field header shows a field of the grid.
        TcxPivotGridCells& headers = g->ViewInfo()->FieldHeaders;
        for (int i = 0; i < headers.Count(); ++i) {
          if (TcxPivotGridField* f = static_cast<TcxPivotGridFieldHeaderCellViewInfo*>(headers[i])->Field()) {
            EXPECT_GE(g->IndexOfField(f), 0) << at;
          }
        }
        // The pivot grid and the views hold the records of the data set the source has.
        TMemDataSet* ds = s.Current();
        TSequenceRows* rows = s.CurrentRows();
        const int records = ds && ds->Active() ? int(rows->rows.size()) : 0;
        if (ds && ds->Active()) {
          ASSERT_EQ(ds->RecordCount(), records) << at;
        }
        {
          SCOPED_TRACE(at);
          ExpectViewsShow(s, records > 0 ? *rows : TSequenceRows());
        }
        // The grand total of a summed "Amount" field (no filter anywhere) is the amounts' sum.
        TcxPivotGridField* sum = nullptr;
        bool filtered = false;
        for (TcxPivotGridField* f : live) {
          filtered = filtered || f->Filter()->Values()->Count() > 0;
          auto* bound = static_cast<TcxDBPivotGridField*>(f);
          if (f->Area() == faData && f->Visible() && f->SummaryType() == stSum &&
              bound->DataBinding()->FieldName() == "Amount")
            sum = f;
        }
        if (sum && !filtered && records > 0) {
          g->CheckChanges();
          Variant total;
          g->DataBuilder()->RowRoot()->GetCrossCell(g->DataBuilder()->ColumnRoot())->GetSummaryValue(sum, stSum, total);
          EXPECT_EQ(VarToStr(total), IntToStr(int(rows->Sum()))) << at;
        }
      };
      // The handlers take steps while the pivot grid lays out and paints anew.
      auto arm = [&] {
        if (TcxDBPivotGrid* g = s.pivot.Get()) {
          for (TcxPivotGridField* f : s.Live())
            if (run.Pick(3) == 0) f->SetGroupInterval(run.Pick(2) == 0 ? giCustom : giDefault);
          g->LayoutChanged();
          g->Invalidate();
        }
        if (s.form)
          for (TcxCustomGridTableView* v : s.Views()) v->Site()->Invalidate();
      };
      run.Run(seeds.Steps, 17, arm, settle);
      scene.reset();
      session.Pump();
    };
    EXPECT_NO_THROW(runSeed());
  }
}

}  // namespace

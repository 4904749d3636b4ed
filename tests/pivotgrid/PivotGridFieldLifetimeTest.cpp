// Data-set fields that go while pivot fields are bound to them, and handlers that change what
// the grid shows while it paints or lays out: pivot fields sharing a data-set field let it go
// when the data set closes, a field header shows the caption of the moment, a custom-draw
// handler may change a caption, a display label or the data set, and random sequences of all of
// it (run them under the sanitizer build too).
#include <gtest/gtest.h>

#include <functional>

#include "db/MemDataSet.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/RandomRun.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// A data-set pivot grid on a form: field 0 bound to "A" in the rows, field 1 to "B" in the
// columns, field 2 to "N" summed in the data area.
struct TShownDBPivot {
  TMemDataSet ds{nullptr};
  TDataSource src{nullptr};
  TForm* form;
  TcxDBPivotGrid* grid;
  std::vector<TcxDBPivotGridField*> fields;

  explicit TShownDBPivot(const std::function<void(TShownDBPivot&)>& before = nullptr) {
    InitializeCxDBPivotGrid();
    ds.AddFieldDef("A", ftString, 10);
    ds.AddFieldDef("B", ftString, 10);
    ds.AddFieldDef("N", ftInteger);
    for (const auto& r : std::vector<std::vector<Variant>>{{"x", "p", 1}, {"y", "q", 2}, {"x", "q", 3}, {"z", "p", 4}})
      ds.AppendRow(r);
    src.SetDataSet(&ds);
    ds.Open();
    form = new TForm(Application);
    form->SetBounds(0, 0, 520, 400);
    grid = new TcxDBPivotGrid(form);
    grid->SetParent(form);
    grid->SetBounds(5, 5, 500, 380);
    grid->SetDataSource(&src);
    grid->BeginUpdate();
    for (auto [name, area] : {std::pair{"A", faRow}, std::pair{"B", faColumn}, std::pair{"N", faData}}) {
      auto* f = static_cast<TcxDBPivotGridField*>(grid->CreateField());
      f->DataBinding()->SetFieldName(String(name));
      f->SetArea(area);
      f->SetVisible(true);
      fields.push_back(f);
    }
    grid->EndUpdate();
    if (before) before(*this);
    form->Show();
  }
  ~TShownDBPivot() { form->Free(); }
  // What the header of a field shows.
  String HeaderText(int field) {
    grid->CheckChanges();
    return fields[std::size_t(field)]->GetHeaderViewInfo()->DisplayText;
  }
};

// Two pivot fields bound to one data-set field share its values. The data set closes (its
// fields are freed) and one of the two is bound to another field: neither may keep the freed
// field (the field's caption is read through it). Then the data set opens again.
TEST(PivotGridFieldLifetime, FieldsSharingADataSetFieldLetItGoWhenTheDataSetCloses) {
  for (int rebound : {0, 1}) {
    SCOPED_TRACE(rebound == 0 ? "the field holding the values is rebound" : "the sharing one is rebound");
    testing_support::THeadlessSession session;
    TShownDBPivot p;
    session.Pump();
    p.fields[1]->DataBinding()->SetFieldName(String("A"));
    session.Pump();
    ASSERT_EQ(p.fields[1]->DataBinding()->DataSetField(), p.ds.FieldByName("A"));
    p.ds.Close();
    session.Pump();
    p.fields[std::size_t(rebound)]->DataBinding()->SetFieldName(String("B"));
    session.Pump();
    EXPECT_EQ(p.fields[std::size_t(rebound)]->DataBinding()->DataSetField(), nullptr);
    EXPECT_EQ(p.HeaderText(rebound), "B");
    p.ds.Open();
    session.Pump();
    EXPECT_EQ(p.fields[std::size_t(rebound)]->DataBinding()->DataSetField(), p.ds.FieldByName("B"));
    EXPECT_EQ(p.fields[std::size_t(1 - rebound)]->DataBinding()->DataSetField(), p.ds.FieldByName("A"));
    EXPECT_EQ(p.grid->ClipboardText(true).empty(), false);
  }
}

// A field freed while the grid is in use leaves the data controller's items at once but stays
// whole until the grid is idle: its binding, asked or set meanwhile (by the handler that freed
// it), answers as a field of no grid instead of naming item -1.
TEST(PivotGridFieldLifetime, TheBindingOfAFieldFreedWhileTheGridIsInUseNamesNoItem) {
  struct TCase {
    const char* name;
    std::function<void(TcxDBPivotGridField*)> use;
  };
  const TCase cases[] = {
      {"its value type read", [](TcxDBPivotGridField* f) { EXPECT_EQ(f->DataBinding()->ValueType(), ""); }},
      {"its value type set", [](TcxDBPivotGridField* f) { f->DataBinding()->SetValueType("Integer"); }},
      {"its field name set",
       [](TcxDBPivotGridField* f) {
         f->DataBinding()->SetFieldName(String("A"));
         EXPECT_EQ(f->DataBinding()->FieldName(), "A");
       }},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.name);
    testing_support::THeadlessSession session;
    TShownDBPivot p;
    session.Pump();
    TcxDBPivotGridField* f = p.fields[1];
    TWeakRef<TObject> alive(f);
    {
      TFreeHold hold;
      TInUse use(p.grid, TInUse::kWithContents);
      f->Free();
      ASSERT_EQ(f->ItemIndex(), -1);
      EXPECT_NO_THROW(each.use(f));
    }
    session.Pump();
    EXPECT_FALSE(alive);
    EXPECT_FALSE(p.grid->ClipboardText(true).empty());
  }
}

// A display label is the field's caption while the data-set field exists; once the data set
// closes, the header shows the field name again.
TEST(PivotGridFieldLifetime, TheHeaderShowsTheCaptionOfTheMoment) {
  testing_support::THeadlessSession session;
  TShownDBPivot p;
  p.ds.FieldByName("A")->SetDisplayLabel("Alpha");
  session.Pump();
  EXPECT_EQ(p.HeaderText(0), "Alpha");
  p.ds.Close();
  session.Pump();
  EXPECT_EQ(p.HeaderText(0), "A");
}

// A custom-draw handler of any part of the grid changes, once, what the grid shows: a field's
// caption, a data-set field's display label, or the data set (closed). The paint goes on with
// the cells it began with; the change is carried out when it is over.
TEST(PivotGridFieldLifetime, CustomDrawHandlersMayChangeWhatTheyDraw) {
  using TAct = std::function<void()>;
  struct Event {
    const char* name;
    std::function<void(TcxCustomPivotGrid*, const TAct&)> install;
  };
  const Event events[] = {
      {"field header",
       [](TcxCustomPivotGrid* g, const TAct& act) {
         g->OnCustomDrawFieldHeader = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*,
                                            bool&) { act(); };
       }},
      {"column header",
       [](TcxCustomPivotGrid* g, const TAct& act) {
         g->OnCustomDrawColumnHeader = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridHeaderCellViewInfo*, bool&) {
           act();
         };
       }},
      {"row header",
       [](TcxCustomPivotGrid* g, const TAct& act) {
         g->OnCustomDrawRowHeader = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridHeaderCellViewInfo*, bool&) {
           act();
         };
       }},
      {"part",
       [](TcxCustomPivotGrid* g, const TAct& act) {
         g->OnCustomDrawPart = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridCustomCellViewInfo*, bool&) { act(); };
       }},
      {"data cell",
       [](TcxCustomPivotGrid* g, const TAct& act) {
         g->OnCustomDrawCell = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridDataCellViewInfo*, bool&) { act(); };
       }},
  };
  struct Action {
    const char* name;
    std::function<void(TShownDBPivot&)> act;
    const char* header;  // what field 0's header shows afterwards
  };
  const Action actions[] = {
      {"sets a field's caption", [](TShownDBPivot& p) { p.fields[0]->SetCaption("Alpha"); }, "Alpha"},
      {"sets a display label", [](TShownDBPivot& p) { p.ds.FieldByName("A")->SetDisplayLabel("Label"); }, "Label"},
      {"closes the data set", [](TShownDBPivot& p) { p.ds.Close(); }, "A"},
  };
  for (const Event& e : events)
    for (const Action& a : actions) {
      SCOPED_TRACE(String(e.name) + " handler " + a.name);
      testing_support::THeadlessSession session;
      int calls = 0;
      TAct act;
      TShownDBPivot p([&](TShownDBPivot& q) {
        e.install(q.grid, [&] {
          if (calls++ == 0) act();
        });
      });
      act = [&] { a.act(p); };
      session.Pump();
      EXPECT_GT(calls, 0);
      EXPECT_EQ(p.HeaderText(0), a.header);
    }
}

// Random sequences of binding, rebinding, renaming, moving, closing and opening, with
// custom-draw and display-text handlers that do the same while the grid paints or lays out.
// Every field header shows its field's caption when the grid is idle; the sanitizer build sees
// any freed field or cell that is used.
TEST(PivotGridFieldLifetime, RandomBindingsRenamesAndClosesWithHandlersThatDoTheSame) {
  const char* names[] = {"A", "B", "N", "Missing", ""};
  const TcxPivotGridFieldArea areas[] = {faRow, faColumn, faData, faFilter};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing_support::THeadlessSession session;
    TShownDBPivot p;
    int text = 0;
    // Bind, rename (caption or display label), close, open; the test alone also moves fields to
    // other areas and adds fields.
    testing_support::TRandomRun run(seed, 5, [&](int kind) {
      TcxDBPivotGridField* field = p.fields[std::size_t(run.Pick(int(p.fields.size())))];
      switch (kind) {
        case 0: field->DataBinding()->SetFieldName(String(names[run.Pick(5)])); break;
        case 1: field->SetCaption("C" + IntToStr(++text)); break;
        case 2:
          if (TField* f = p.ds.FindField(names[run.Pick(3)])) f->SetDisplayLabel("L" + IntToStr(++text));
          break;
        case 3: p.ds.Close(); break;
        case 4: p.ds.Open(); break;
        case 5: field->SetArea(areas[run.Pick(4)]); break;
        case 6:
          if (p.fields.size() < 6) {
            auto* f = static_cast<TcxDBPivotGridField*>(p.grid->CreateField());
            f->DataBinding()->SetFieldName(String(names[run.Pick(5)]));
            f->SetArea(areas[run.Pick(4)]);
            f->SetVisible(true);
            p.fields.push_back(f);
          }
          break;
      }
    });
    TcxCustomPivotGrid* g = p.grid;
    g->OnCustomDrawFieldHeader = [&](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*, bool&) {
      run.Handler();
    };
    g->OnCustomDrawColumnHeader = [&](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridHeaderCellViewInfo*, bool&) {
      run.Handler();
    };
    g->OnCustomDrawRowHeader = g->OnCustomDrawColumnHeader;
    g->OnCustomDrawPart = [&](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridCustomCellViewInfo*, bool&) { run.Handler(); };
    g->OnCustomDrawCell = [&](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridDataCellViewInfo*, bool&) { run.Handler(); };
    session.Pump();
    run.Run(
        40, 7,
        [&] {
          // A field's own handlers too: data cell texts and group value texts are asked for
          // while the grid lays out.
          TcxPivotGridField* f = p.fields[std::size_t(run.Pick(int(p.fields.size())))];
          f->OnGetDisplayText = [&](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) { run.Handler(); };
          f->OnGetGroupValueDisplayText = [&](TcxPivotGridField*, const Variant&, String&) { run.Handler(); };
          f->SetGroupInterval(giCustom);
          g->Invalidate();
        },
        [&] { session.Pump(); });
    g->LayoutChanged();
    session.Pump();
    for (std::size_t i = 0; i < p.fields.size(); ++i) EXPECT_EQ(p.HeaderText(int(i)), String(p.fields[i]->Caption())) << i;
  }
}

}  // namespace

// Data-set fields that go while columns are bound to them, and handlers that change what the view
// shows while it paints: columns sharing a field let it go when the data set closes, a header
// shows the caption of the moment, a custom-draw handler may change a caption, a display label
// or the data set, and random sequences of all of it (run them under the sanitizer build too).
#include <gtest/gtest.h>

#include <functional>

#include "TableViewTestSupport.h"
#include "editors/cxTextEdit.h"
#include "grid/cxGridEditDefaults.h"
#include "gridviews/cxGridRows.h"
#include "tests/support/RandomRun.h"

using namespace korvan;

namespace {

using gridviewstest::TShownView;

class FieldLifetimeTest : public testing_support::THeadlessFixture {
 protected:
  void Repaint(TShownView& s) {
    s.form->Repaint();
    Pump();
  }
};

// Two columns bound to one field share its values. The data set closes (its fields are freed)
// and one of the two is bound to another field: neither may keep the freed field (the column's
// editor defaults read it). Then the data set opens again and both read their fields.
TEST_F(FieldLifetimeTest, ColumnsSharingAFieldLetItGoWhenTheDataSetCloses) {
  for (Integer rebound : {0, 1}) {
    SCOPED_TRACE(rebound == 0 ? "the column holding the values is rebound" : "the sharing one is rebound");
    TShownView s;
    Pump();
    s.Column(1)->DataBinding()->SetFieldName(String("Country"));
    Pump();
    ASSERT_EQ(s.Column(1)->DataBinding()->Field(), s.ds.FieldByName("Country"));
    s.ds.Close();
    Pump();
    s.Column(rebound)->DataBinding()->SetFieldName(String("City"));
    Repaint(s);
    EXPECT_EQ(s.Column(rebound)->DataBinding()->Field(), nullptr);
    EXPECT_EQ(s.HeaderText(rebound), "City");
    s.ds.Open();
    Pump();
    const Integer other = 1 - rebound;
    EXPECT_EQ(s.Column(rebound)->DataBinding()->Field(), s.ds.FieldByName("City"));
    EXPECT_EQ(s.Column(other)->DataBinding()->Field(), s.ds.FieldByName("Country"));
    EXPECT_EQ(s.view->DataController()->GetValue(1, rebound), Variant("Rome"));
    EXPECT_EQ(s.view->DataController()->GetValue(1, other), Variant("Italy"));
  }
}

// The column's editor defaults (read-only, length, format) read the field the column is bound to,
// as the data changes leave it: the data set's field and name, none while it is closed, the new
// field once it opens again.
TEST_F(FieldLifetimeTest, TheEditorDefaultsReadTheColumnsFieldOfTheMoment) {
  TShownView s;
  Pump();
  const char* const names[] = {"Country", "City", "Amount"};
  auto provider = [&](Integer c) {
    return static_cast<TcxGridDBDefaultValuesProvider*>(s.Column(c)->DataBinding()->DefaultValuesProvider());
  };
  auto expectFields = [&](bool open) {
    for (Integer c = 0; c < 3; ++c) {
      SCOPED_TRACE(names[c]);
      EXPECT_EQ(provider(c)->Field(), open ? s.ds.FieldByName(names[c]) : nullptr);
      EXPECT_EQ(provider(c)->FieldName(), names[c]);
      EXPECT_EQ(provider(c)->DataSource(), &s.source);
    }
  };
  expectFields(true);
  s.ds.Close();
  Pump();
  expectFields(false);
  s.ds.Open();
  Pump();
  expectFields(true);
}

// What a column's field is changes: the column's field name set (to another field, or to the same
// field in other letter case), the data set's fields made anew (City now a number), a field of the
// column's name added, the data source swapped, the source's data set swapped, a column added.
// The column's editor defaults (the field, its name, the source) and its first cell (the text,
// right-aligned for a number) follow at once (a column added takes its defaults at the next data
// change), and so they do after a record is deleted (a data change that leaves the fields as they
// are).
TEST_F(FieldLifetimeTest, AFieldThatChangedReachesTheColumnsDefaultsAndCells) {
  // The four city rows with City a number (and Region, where asked).
  auto numberedCities = [](TMemDataSet& ds, bool region) {
    ds.Close();
    ds.ClearFieldDefs();
    ds.AddFieldDef("Country", ftString, 20);
    ds.AddFieldDef("City", ftInteger);
    ds.AddFieldDef("Amount", ftInteger);
    if (region) ds.AddFieldDef("Region", ftString, 20);
    for (const auto& r : gridviewstest::FourCityRows()) {
      std::vector<Variant> row{r[0], Variant(r[2].AsInteger() * 10), r[2]};
      if (region) row.push_back(Variant("R" + r[2].AsString()));
      ds.AppendRow(row);
    }
    ds.Open();
  };
  struct TBound {
    TMemDataSet* ds;
    TDataSource* source;
  };
  struct Case {
    const char* name;
    // Makes the change; answers the data set and source the column reads from then.
    std::function<TBound(TShownView&, TMemDataSet& other, TDataSource& otherSource)> change;
    Integer column;
    const char* fieldName;
    const char* firstText;
    bool rightAligned;
    bool atOnce = true;
  };
  const Case cases[] = {
      {"its field name set",
       [](TShownView& s, TMemDataSet&, TDataSource&) {
         s.Column(1)->DataBinding()->SetFieldName(String("Amount"));
         return TBound{&s.ds, &s.source};
       },
       1, "Amount", "1", true},
      {"its field name set in other letter case (the same field)",
       [](TShownView& s, TMemDataSet&, TDataSource&) {
         s.Column(1)->DataBinding()->SetFieldName(String("CITY"));
         return TBound{&s.ds, &s.source};
       },
       1, "CITY", "Oslo", false},
      {"the data set's fields made anew",
       [&](TShownView& s, TMemDataSet&, TDataSource&) {
         numberedCities(s.ds, false);
         return TBound{&s.ds, &s.source};
       },
       1, "City", "10", true},
      {"a field of its name added",
       [&](TShownView& s, TMemDataSet&, TDataSource&) {
         s.Column(1)->DataBinding()->SetFieldName(String("Region"));
         numberedCities(s.ds, true);
         return TBound{&s.ds, &s.source};
       },
       1, "Region", "R1", false},
      {"the data source swapped",
       [&](TShownView& s, TMemDataSet& other, TDataSource& otherSource) {
         numberedCities(other, false);
         otherSource.SetDataSet(&other);
         s.view->GetDataController()->SetDataSource(&otherSource);
         return TBound{&other, &otherSource};
       },
       1, "City", "10", true},
      {"the source's data set swapped",
       [&](TShownView& s, TMemDataSet& other, TDataSource&) {
         numberedCities(other, false);
         s.source.SetDataSet(&other);
         return TBound{&other, &s.source};
       },
       1, "City", "10", true},
      {"a column added",
       [](TShownView& s, TMemDataSet&, TDataSource&) {
         s.view->CreateItem();
         return TBound{&s.ds, &s.source};
       },
       3, "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemDataSet other{nullptr};
    TDataSource otherSource{nullptr};
    TShownView s;
    Pump();
    const TBound bound = c.change(s, other, otherSource);
    for (bool deleted : {false, true}) {
      SCOPED_TRACE(deleted ? "after a deletion" : "at once");
      if (!deleted && !c.atOnce) continue;
      if (deleted) {
        bound.ds->Last();
        bound.ds->Delete();
      }
      Repaint(s);
      auto* provider =
          static_cast<TcxGridDBDefaultValuesProvider*>(s.Column(c.column)->DataBinding()->DefaultValuesProvider());
      EXPECT_EQ(provider->Field(), bound.ds->FindField(c.fieldName));
      EXPECT_EQ(provider->FieldName(), c.fieldName);
      EXPECT_EQ(provider->DataSource(), bound.source);
      auto* rows = static_cast<TcxGridRowsViewInfo*>(s.view->GetViewInfo()->RecordsViewInfo());
      auto* cell = static_cast<TcxGridDataRowViewInfo*>(rows->Items(0))->ExistingCell(c.column);
      auto* edit = dynamic_cast<TcxCustomTextEditViewInfo*>(cell->EditViewInfo());
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->Text, c.firstText);
      EXPECT_EQ((edit->DrawTextFlags & tofHorzMask) == tofRight, c.rightAligned);
    }
  }
}

// A field's display label is the column's caption while the field exists; once the data set
// closes, the caption is the field name again and so is what the header shows.
TEST_F(FieldLifetimeTest, TheHeaderShowsTheCaptionOfTheMoment) {
  TShownView s;
  s.ds.FieldByName("Country")->SetDisplayLabel("Land");
  Repaint(s);
  EXPECT_EQ(s.HeaderText(0), "Land");
  s.ds.Close();
  Repaint(s);
  EXPECT_EQ(s.view->GetColumn(0)->Caption(), "Country");
  EXPECT_EQ(s.HeaderText(0), "Country");
}

// A custom-draw handler of any part of the view changes, once, what the view shows: the
// caption of a column, a field's display label, or the data set (closed). The paint goes on
// with the cells it began with; the change is laid out when it is over.
TEST_F(FieldLifetimeTest, CustomDrawHandlersMayChangeWhatTheyDraw) {
  using TAct = std::function<void()>;
  struct Event {
    const char* name;
    std::function<void(TcxGridDBTableView*, const TAct&)> install;
  };
  auto viewEvent = [](TcxGridTableCellCustomDrawEvent TcxGridTableView::*event) {
    return [event](TcxGridDBTableView* v, const TAct& act) {
      v->*event = [act](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { act(); };
    };
  };
  const Event events[] = {
      {"column header", viewEvent(&TcxGridTableView::OnCustomDrawColumnHeader)},
      {"footer cell", viewEvent(&TcxGridTableView::OnCustomDrawFooterCell)},
      {"indicator cell", viewEvent(&TcxGridTableView::OnCustomDrawIndicatorCell)},
      {"group cell", viewEvent(&TcxGridTableView::OnCustomDrawGroupCell)},
      {"data cell",
       [](TcxGridDBTableView* v, const TAct& act) {
         v->OnCustomDrawCell = [act](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { act(); };
       }},
      {"part background",
       [](TcxGridDBTableView* v, const TAct& act) {
         v->OnCustomDrawPartBackground = [act](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*,
                                               bool&) { act(); };
       }},
      {"the column's own header",
       [](TcxGridDBTableView* v, const TAct& act) {
         v->GetColumn(1)->OnCustomDrawHeader = [act](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*,
                                                     bool&) { act(); };
       }},
  };
  struct Action {
    const char* name;
    std::function<void(TShownView&)> act;
    const char* header;  // what the City column's header shows afterwards
  };
  const Action actions[] = {
      {"sets the column's caption", [](TShownView& s) { s.view->GetColumn(1)->SetCaption("Town"); }, "Town"},
      {"sets the field's display label", [](TShownView& s) { s.ds.FieldByName("City")->SetDisplayLabel("Place"); },
       "Place"},
      {"closes the data set", [](TShownView& s) { s.ds.Close(); }, "City"},
  };
  for (const Event& e : events)
    for (const Action& a : actions) {
      SCOPED_TRACE(String(e.name) + " handler " + a.name);
      int calls = 0;
      std::function<void()> act;
      TShownView s([&](TcxGridDBTableView* v) {
        v->GetOptionsView()->SetFooter(true);
        v->GetOptionsView()->SetIndicator(true);
        v->GetColumn(2)->Summary()->SetFooterKind(skSum);
        v->GetColumn(0)->SetGroupIndex(0);
        v->DataController()->Groups()->FullExpand();
        e.install(v, [&] {
          if (calls++ == 0) act();
        });
      });
      act = [&] { a.act(s); };
      Pump();
      EXPECT_GT(calls, 0);
      EXPECT_EQ(s.HeaderText(1), a.header);
    }
}

// Random sequences of binding, rebinding, renaming, closing and opening, with custom-draw and
// display-text handlers that do the same while the view paints or lays out. Every header shows
// its column's caption when the grid is idle; the sanitizer build sees any freed field or cell
// that is used.
TEST_F(FieldLifetimeTest, RandomBindingsRenamesAndClosesWithHandlersThatDoTheSame) {
  const char* names[] = {"Country", "City", "Amount", "Missing", ""};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TShownView s([](TcxGridDBTableView* v) {
      v->GetOptionsView()->SetFooter(true);
      v->GetOptionsView()->SetIndicator(true);
      v->GetColumn(2)->Summary()->SetFooterKind(skSum);
    });
    TcxGridDBTableView* v = s.view;
    int text = 0;
    // Bind, rename (caption or display label), close, open; the test alone also groups, adds and
    // removes columns.
    testing_support::TRandomRun run(seed, 5, [&](int kind) {
      TcxGridDBColumn* column = s.Column(run.Pick(v->GetColumnCount()));
      switch (kind) {
        case 0: column->DataBinding()->SetFieldName(String(names[run.Pick(5)])); break;
        case 1: column->SetCaption("C" + IntToStr(++text)); break;
        case 2:
          if (TField* f = s.ds.FindField(names[run.Pick(3)])) f->SetDisplayLabel("L" + IntToStr(++text));
          break;
        case 3: s.ds.Close(); break;
        case 4: s.ds.Open(); break;
        case 5: column->SetGroupIndex(run.Pick(2) == 0 ? 0 : -1); break;
        case 6:
          if (v->GetColumnCount() < 6)
            static_cast<TcxGridDBColumn*>(v->CreateItem())->DataBinding()->SetFieldName(String(names[run.Pick(5)]));
          break;
        case 7:
          if (v->GetColumnCount() > 1) column->Free();
          break;
      }
    });
    auto draw = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { run.Handler(); };
    v->OnCustomDrawColumnHeader = draw;
    v->OnCustomDrawFooterCell = draw;
    v->OnCustomDrawIndicatorCell = draw;
    v->OnCustomDrawGroupCell = draw;
    v->OnCustomDrawCell = [&](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { run.Handler(); };
    v->OnCustomDrawPartBackground = [&](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
      run.Handler();
    };
    Pump();
    run.Run(
        40, 8,
        [&] {
          // A column's own handlers too: its display text is asked for while the view lays out.
          TcxGridColumn* c = s.Column(run.Pick(v->GetColumnCount()));
          c->OnGetDisplayText = [&](TcxCustomGridTableItem*, TcxCustomGridRecord*, String&) { run.Handler(); };
          c->OnCustomDrawHeader = draw;
          v->Site()->Invalidate();
        },
        [&] { Pump(); });
    v->QueueLayoutChange();
    Pump();
    for (Integer i = 0; i < v->GetColumnCount(); ++i) {
      if (v->GetColumn(i)->GroupIndex() < 0) {
        EXPECT_EQ(s.HeaderText(i), v->GetColumn(i)->Caption()) << i;
      }
      // The column's editor defaults read what its binding reads.
      TcxGridItemDBDataBinding* binding = s.Column(i)->DataBinding();
      auto* provider = static_cast<TcxGridDBDefaultValuesProvider*>(binding->DefaultValuesProvider());
      EXPECT_EQ(provider->Field(), binding->Field()) << i;
      EXPECT_EQ(provider->FieldName(), binding->FieldName().Get()) << i;
      EXPECT_EQ(provider->DataSource(), &s.source) << i;
    }
  }
}

}  // namespace

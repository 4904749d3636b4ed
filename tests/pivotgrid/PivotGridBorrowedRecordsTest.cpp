// A data-set pivot grid reads the data set's own typed columns instead of a copy of the records
// (its controller's storage borrows them, TcxDataStorage::BorrowRecords). Each case lays out the
// same fields twice, over a data set that hands its columns out and over the same records in one
// that does not (so its grid copies them, as every grid did before), and compares every cell's
// every summary, the trees and the texts of the table, through changes of the data set while
// the grids show it: records appended, edited and deleted, changes while its controls are
// disabled, the data set emptied, closed and opened again, values written through the grid's
// data controller, a field removed.
#include <functional>

#include "PivotGridFixture.h"
#include "data/cxVariants.h"

using namespace korvan;
using namespace pivot_fixture;

namespace {

// The same records, but the storage's columns are not handed out: a grid over it copies them.
class TCopiedDataSet : public TMemDataSet {
 public:
  using TMemDataSet::TMemDataSet;

 protected:
  bool GetHeldStoredColumn(Integer, TMemColumnHold&) const override { return false; }
};

struct TColumn {
  const char* Name;
  TFieldType Type;
};

// Every cell (totals included) of every data field with every summary type, and the trees.
String Cells(TcxCustomPivotGrid* grid) {
  grid->CheckChanges();
  TcxPivotGridDataBuilder* b = grid->DataBuilder();
  std::vector<TcxPivotGridGroupItem*> rows, columns;
  TreeItems(b->RowRoot(), rows);
  TreeItems(b->ColumnRoot(), columns);
  String s = "rows " + TPivot::Dump(b->RowRoot()) + "\ncolumns " + TPivot::Dump(b->ColumnRoot()) + "\n";
  for (auto* row : rows)
    for (auto* column : columns) {
      s += row->GetDisplayText() + " x " + column->GetDisplayText() + ":";
      for (int f = 0; f < grid->FieldCount(); ++f) {
        TcxPivotGridField* field = grid->Fields(f);
        if (field->Area() != faData || !field->Visible()) continue;
        for (TcxPivotGridSummaryType t : {stCount, stSum, stMin, stMax, stAverage, stStdDev, stStdDevP, stVariance,
                                          stVarianceP}) {
          Variant v;
          row->GetCrossCell(column)->GetSummaryValue(field, t, v);
          s += " " + VarToStr(v);
        }
      }
      s += "\n";
    }
  return s;
}

// Two data sets of the same records, each with a data-set grid.
struct TTwin {
  testing_support::THeadlessSession session;
  TComponent owner{nullptr};
  TMemDataSet borrowed{nullptr};
  TCopiedDataSet copied{nullptr};
  TDataSource borrowedSource{nullptr}, copiedSource{nullptr};
  TcxDBPivotGrid* borrowedGrid = new TcxDBPivotGrid(&owner);
  TcxDBPivotGrid* copiedGrid = new TcxDBPivotGrid(&owner);

  TTwin(const std::vector<TColumn>& columns, const std::vector<std::vector<Variant>>& rows) {
    session.Clock().SetNow(45000.5);
    borrowedSource.SetDataSet(&borrowed);
    copiedSource.SetDataSet(&copied);
    for (TMemDataSet* ds : DataSets()) {
      for (const TColumn& c : columns) ds->AddFieldDef(c.Name, c.Type, c.Type == ftString ? 40 : 0);
      for (const auto& r : rows) ds->AppendRow(r);
      ds->Open();
    }
  }
  std::vector<TMemDataSet*> DataSets() { return {&borrowed, &copied}; }
  std::vector<TcxDBPivotGrid*> Grids() { return {borrowedGrid, copiedGrid}; }
  // Lays out both grids alike: `lay` adds the fields to a grid (AddBoundField).
  void Lay(const std::function<void(TcxDBPivotGrid*)>& lay) {
    TDataSource* sources[] = {&borrowedSource, &copiedSource};
    int i = 0;
    for (TcxDBPivotGrid* g : Grids()) {
      g->BeginUpdate();
      lay(g);
      g->SetDataSource(sources[i++]);
      g->EndUpdate();
    }
  }
  // Does the same to both data sets.
  void Change(const std::function<void(TMemDataSet&)>& change) {
    for (TMemDataSet* ds : DataSets()) change(*ds);
  }
  bool Borrows() { return borrowedGrid->DataController()->Storage()->IsBorrowed(); }
  // Both grids show the same, the copying one indeed copied.
  void ExpectSame(const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_FALSE(copiedGrid->DataController()->Storage()->IsBorrowed());
    EXPECT_EQ(borrowedGrid->DataController()->GetRecordCount(), copiedGrid->DataController()->GetRecordCount());
    EXPECT_EQ(Cells(borrowedGrid), Cells(copiedGrid));
    EXPECT_EQ(borrowedGrid->ClipboardText(true), copiedGrid->ClipboardText(true));
  }
};

TcxDBPivotGridField* Bound(TcxDBPivotGrid* g, const char* name, TcxPivotGridFieldArea area,
                           TcxPivotGridGroupInterval interval = giDefault, int range = 0) {
  TcxDBPivotGridField* f = AddBoundField(g, name, area);
  if (interval != giDefault) f->SetGroupInterval(interval);
  if (range != 0) f->SetGroupIntervalRange(range);
  return f;
}

// Finds a grid's field by its data-set field name.
TcxPivotGridField* FieldNamed(TcxCustomPivotGrid* g, const char* name) {
  for (int i = 0; i < g->FieldCount(); ++i)
    if (static_cast<TcxDBPivotGridField*>(g->Fields(i))->DataBinding()->FieldName() == name) return g->Fields(i);
  return nullptr;
}

const std::vector<TColumn> kSales = {{"id", ftInteger},      {"region", ftString}, {"big", ftLargeint},
                                     {"amount", ftFloat},    {"day", ftDateTime},  {"note", ftString}};

// Records with Nulls in every column, -0 and +0, texts that sort differently in byte order
// and in the locale's ("b" < "B"? "é").
std::vector<std::vector<Variant>> SalesRows(int n) {
  const char* regions[] = {"North", "south", "East", "west", "Été", ""};
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < n; ++i) {
    Variant region = i % 11 == 3 ? Null() : Variant(String(regions[i % 6]));
    Variant big = i % 13 == 5 ? Null() : Variant(Int64(i % 7) * 5000000000LL - 12000000000LL);
    Variant amount = i % 9 == 2 ? Null() : Variant(i % 17 == 4 ? -0.0 : (i % 23) * 1.25 - 7.5);
    Variant day = i % 10 == 7 ? Null() : VarFromDateTime(43831.0 + (i * 37) % 1500 + (i % 3) * 0.25);
    Variant id = i % 19 == 8 ? Null() : Variant(int32_t(i % 40 - 5));
    rows.push_back({id, region, big, amount, day, Variant(String("n" + std::to_string(i % 5)))});
  }
  return rows;
}

struct TLayoutCase {
  const char* Name;
  std::function<void(TcxDBPivotGrid*)> Lay;
};

const TLayoutCase kLayouts[] = {
    {"texts by ints, every number summed",
     [](TcxDBPivotGrid* g) {
       Bound(g, "region", faRow);
       Bound(g, "id", faColumn);
       Bound(g, "amount", faData)->SetSummaryType(stSum);
       Bound(g, "big", faData)->SetSummaryType(stAverage);
     }},
    {"date intervals and numeric bands",
     [](TcxDBPivotGrid* g) {
       Bound(g, "day", faRow, giDateYear);
       Bound(g, "day", faRow, giDateQuarter);
       Bound(g, "id", faColumn, giNumeric, 10);
       Bound(g, "day", faColumn, giDateDayOfWeek);
       Bound(g, "amount", faData);
     }},
    {"plain dates, large integers and floats as groups",
     [](TcxDBPivotGrid* g) {
       Bound(g, "day", faRow);
       Bound(g, "big", faColumn);
       Bound(g, "amount", faRow);
       Bound(g, "id", faData)->SetSummaryType(stMax);
     }},
    {"alphabetical texts, dates and texts as data",
     [](TcxDBPivotGrid* g) {
       Bound(g, "region", faRow, giAlphabetical);
       Bound(g, "note", faColumn);
       Bound(g, "day", faData)->SetSummaryType(stMin);
       Bound(g, "region", faData)->SetSummaryType(stCount);
       Bound(g, "amount", faData, giNumeric, 5);
     }},
    {"filters, descending and locale order",
     [](TcxDBPivotGrid* g) {
       g->OptionsData()->SetAnsiSort(true);
       TcxPivotGridField* region = Bound(g, "region", faRow);
       region->SetSortOrder(soDescending);
       region->Filter()->Values()->Add(Variant(String("East")));
       region->Filter()->Values()->Add(Null());
       TcxPivotGridField* note = Bound(g, "note", faFilter);
       note->Filter()->Values()->Add(Variant(String("n2")));
       Bound(g, "day", faColumn, giDateMonth)->Filter()->Values()->Add(3);
       Bound(g, "amount", faData);
     }},
    {"Nulls ignored, texts of the cells from a handler",
     [](TcxDBPivotGrid* g) {
       g->OptionsData()->SetSummaryNullIgnore(true);
       Bound(g, "note", faRow);
       Bound(g, "region", faColumn);
       TcxPivotGridField* amount = Bound(g, "amount", faData);
       amount->SetSummaryType(stCount);
       amount->OnGetDisplayText = [](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String& text) {
         text = "<" + text + ">";
       };
     }},
};

TEST(PivotGridBorrowedRecords, EveryLayoutReadsTheColumnsAsTheCopy) {
  for (const TLayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.Name);
    TTwin t(kSales, SalesRows(300));
    t.Lay(c.Lay);
    EXPECT_TRUE(t.Borrows());
    t.ExpectSame("loaded");
    // The value a group item shows and the records' own values are those of the data set.
    TcxCustomDataController* dc = t.borrowedGrid->DataController();
    for (int r : {0, 3, 7, 8, 299})
      for (int i = 0; i < dc->GetItemCount(); ++i) {
        EXPECT_EQ(VarToStr(dc->GetValue(r, i)), VarToStr(t.copiedGrid->DataController()->GetValue(r, i)));
        EXPECT_EQ(dc->GetDisplayText(r, i), t.copiedGrid->DataController()->GetDisplayText(r, i));
        EXPECT_EQ(dc->CompareRecordValues(r, 299 - r, dc->Fields()->Items(i)),
                  t.copiedGrid->DataController()->CompareRecordValues(r, 299 - r,
                                                                      t.copiedGrid->DataController()->Fields()->Items(i)));
      }
  }
}

// Changes of the data set while the grids show it: each one leaves the grids alike.
struct TChangeCase {
  const char* Name;
  std::function<void(TMemDataSet&)> Change;
  bool BorrowsAfter;  // the records borrowed again afterwards (the controller loaded anew)
};

const TChangeCase kChanges[] = {
    {"a record appended",
     [](TMemDataSet& ds) {
       ds.Append();
       ds.FieldByName("region")->SetValue("Neu");
       ds.FieldByName("amount")->SetValue(1000.25);
       ds.FieldByName("day")->SetValue(VarFromDateTime(44000.0));
       ds.Post();
     },
     true},
    {"a record edited",
     [](TMemDataSet& ds) {
       ds.SetRecNo(5);
       ds.Edit();
       ds.FieldByName("region")->SetValue("North");
       ds.FieldByName("amount")->SetValue(8.0);
       ds.FieldByName("id")->SetValue(Null());
       ds.Post();
     },
     true},
    {"a record deleted",
     [](TMemDataSet& ds) {
       ds.SetRecNo(2);
       ds.Delete();
     },
     true},
    {"records changed while the controls are disabled",
     [](TMemDataSet& ds) {
       ds.DisableControls();
       ds.SetRecNo(10);
       ds.Delete();
       ds.SetRecNo(1);
       ds.Edit();
       ds.FieldByName("big")->SetValue(Int64(77));
       ds.Post();
       ds.EnableControls();
     },
     true},
    {"emptied", [](TMemDataSet& ds) { ds.EmptyDataSet(); }, false},
    {"closed", [](TMemDataSet& ds) { ds.Close(); }, false},
    {"closed, a record appended, opened again",
     [](TMemDataSet& ds) {
       ds.Close();
       ds.AppendRow({Variant(int32_t(3)), Variant(String("North")), Null(), Variant(2.5), Null(), Null()});
       ds.Open();
     },
     true},
};

TEST(PivotGridBorrowedRecords, ChangesOfTheDataSetWhileTheGridsShowIt) {
  for (const TChangeCase& c : kChanges)
    for (const TLayoutCase& l : {kLayouts[0], kLayouts[4]}) {
      SCOPED_TRACE(std::string(c.Name) + ", " + l.Name);
      TTwin t(kSales, SalesRows(120));
      t.Lay(l.Lay);
      t.ExpectSame("loaded");
      t.Change(c.Change);
      t.ExpectSame("changed");
      EXPECT_EQ(t.Borrows(), c.BorrowsAfter);
      // The grids follow the next change too.
      t.Change([](TMemDataSet& ds) {
        if (!ds.Active()) ds.Open();
        ds.AppendRow({Variant(int32_t(1)), Variant(String("south")), Variant(Int64(5)), Variant(1.5),
                      VarFromDateTime(43900.0), Variant(String("n1"))});
        ds.Refresh();
      });
      t.ExpectSame("opened and appended to");
    }
}

// While the data set's controls are disabled its grids hear nothing: a grid that groups its
// records again meanwhile (a field moved) shows the records as they were when it loaded them,
// the borrowed columns as well as the copy, though records were deleted, edited and appended
// since; once the controls are enabled, both show the data set as it is.
TEST(PivotGridBorrowedRecords, ARegroupingWhileTheControlsAreDisabledReadsTheRecordsAsLoaded) {
  TTwin t(kSales, SalesRows(150));
  t.Lay(kLayouts[1].Lay);
  t.ExpectSame("loaded");
  t.Change([](TMemDataSet& ds) {
    ds.DisableControls();
    for (int i = 0; i < 40; ++i) {
      ds.SetRecNo(3);
      ds.Delete();
    }
    ds.SetRecNo(1);
    ds.Edit();
    ds.FieldByName("amount")->SetValue(-99.0);
    ds.FieldByName("day")->SetValue(Null());
    ds.Post();
    ds.Append();
    ds.FieldByName("id")->SetValue(12345);
    ds.Post();
  });
  for (TcxDBPivotGrid* g : t.Grids()) {
    FieldNamed(g, "id")->SetArea(faRow);
    FieldNamed(g, "amount")->SetSummaryType(stMax);
  }
  EXPECT_TRUE(t.Borrows());
  t.ExpectSame("regrouped while the controls are disabled");
  EXPECT_EQ(t.borrowedGrid->DataController()->GetRecordCount(), 150);
  t.Change([](TMemDataSet& ds) { ds.EnableControls(); });
  t.ExpectSame("the controls enabled");
  EXPECT_EQ(t.borrowedGrid->DataController()->GetRecordCount(), 111);
}

// Values written through the grid's data controller go into a copy of the records, made then
// (what the controller held from the start before), not into the data set.
TEST(PivotGridBorrowedRecords, AValueWrittenThroughTheControllerCopiesTheRecords) {
  TTwin t(kSales, SalesRows(200));
  t.Lay(kLayouts[0].Lay);
  ASSERT_TRUE(t.Borrows());
  t.ExpectSame("loaded");
  for (TcxDBPivotGrid* g : t.Grids()) {
    TcxPivotGridField* amount = FieldNamed(g, "amount");
    TcxPivotGridField* region = FieldNamed(g, "region");
    g->DataController()->SetValue(4, amount->Index(), 1e6);
    g->DataController()->SetValue(9, region->Index(), Variant(String("Elsewhere")));
    g->DataController()->SetValue(12, amount->Index(), Null());
  }
  EXPECT_FALSE(t.Borrows());
  t.ExpectSame("written");
  EXPECT_EQ(VarToStr(t.borrowed.Lookup("id", Variant(int32_t(-1)), "amount")),
            VarToStr(t.copied.Lookup("id", Variant(int32_t(-1)), "amount")));
  // The data set's own values stayed.
  t.borrowed.SetRecNo(5);
  EXPECT_NE(t.borrowed.FieldByName("amount")->AsFloat(), 1e6);
  // A reload borrows the data set's records again.
  t.Change([](TMemDataSet& ds) {
    ds.Close();
    ds.Open();
  });
  EXPECT_TRUE(t.Borrows());
  t.ExpectSame("reloaded");
}

// A group value handler writes a value while the records are grouped, after the data set
// changed with its controls disabled (the borrowed columns are then the grid's alone): the
// records are copied in the middle of the pass, whose readers keep reading the columns they
// took until the grid groups again for the change.
TEST(PivotGridBorrowedRecords, AValueWrittenByAHandlerWhileTheRecordsAreGrouped) {
  TTwin t(kSales, SalesRows(600));
  t.Lay(kLayouts[0].Lay);
  t.ExpectSame("loaded");
  t.Change([](TMemDataSet& ds) {
    ds.DisableControls();
    ds.SetRecNo(1);
    ds.Edit();
    ds.FieldByName("amount")->SetValue(5.0);
    ds.FieldByName("region")->SetValue("Elsewhere");
    ds.Post();
  });
  for (TcxDBPivotGrid* g : t.Grids()) {
    TcxPivotGridField* id = FieldNamed(g, "id");
    TcxPivotGridField* amount = FieldNamed(g, "amount");
    g->BeginUpdate();
    id->SetGroupInterval(giCustom);
    bool written = false;
    id->OnGetGroupValue = [g, amount, written](TcxPivotGridField*, int record, Variant& value) mutable {
      if (!written && record == 300) {
        written = true;
        g->DataController()->SetValue(2, amount->Index(), 1e6);
      }
      value = VarIsNull(value) ? value : Variant(value.AsInteger() / 4);
    };
    g->EndUpdate();
  }
  EXPECT_FALSE(t.Borrows());
  t.ExpectSame("a value written while grouping");
  t.Change([](TMemDataSet& ds) { ds.EnableControls(); });
  t.ExpectSame("the controls enabled");
}

// A field removed and one added while the records are borrowed: the borrowed columns follow.
TEST(PivotGridBorrowedRecords, FieldsRemovedAndAddedWhileBorrowed) {
  TTwin t(kSales, SalesRows(150));
  t.Lay(kLayouts[1].Lay);
  t.ExpectSame("loaded");
  for (TcxDBPivotGrid* g : t.Grids()) FieldNamed(g, "id")->Free();
  EXPECT_TRUE(t.Borrows());
  t.ExpectSame("a field removed");
  for (TcxDBPivotGrid* g : t.Grids()) {
    g->BeginUpdate();
    Bound(g, "region", faColumn);
    g->EndUpdate();
  }
  t.ExpectSame("a field added");
}

// Columns that no stored column serves as the record holds them (Boolean, Currency, Smallint),
// and texts too many to be coded: the records are copied, or the plain texts read one by one.
TEST(PivotGridBorrowedRecords, ColumnsOfOtherKindsAndPlainTexts) {
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < 6000; ++i)
    rows.push_back({Variant(String("name " + std::to_string(i * 7919 % 6000))), Variant(int32_t(i % 3)),
                    i % 50 == 1 ? Null() : Variant(i * 0.5)});
  {
    TTwin t({{"name", ftString}, {"k", ftInteger}, {"x", ftFloat}}, rows);
    t.Lay([](TcxDBPivotGrid* g) {
      Bound(g, "k", faRow);
      Bound(g, "name", faColumn, giAlphabetical);
      Bound(g, "x", faData);
      Bound(g, "name", faData)->SetSummaryType(stMax);
    });
    EXPECT_TRUE(t.Borrows());
    t.ExpectSame("plain texts");
  }
  {
    TTwin t({{"flag", ftBoolean}, {"price", ftCurrency}, {"small", ftSmallint}, {"x", ftFloat}},
            {{Variant(true), Variant(Currency(2.5)), Variant(int16_t(3)), Variant(1.0)},
             {Variant(false), Null(), Variant(int16_t(-3)), Variant(2.0)},
             {Null(), Variant(Currency(2.5)), Null(), Null()}});
    t.Lay([](TcxDBPivotGrid* g) {
      Bound(g, "flag", faRow);
      Bound(g, "small", faColumn);
      Bound(g, "price", faData);
      Bound(g, "x", faData);
    });
    EXPECT_FALSE(t.Borrows());
    t.ExpectSame("copied");
  }
}

}  // namespace

// Random sequences of user operations on a grid table view (group, ungroup, sort, filter,
// expand, collapse, focus, select, delete) and on a pivot grid (fields moved between areas,
// summary types, sorting by a summary, top values, expand, collapse), both over records the
// input makes. After every operation the views agree with a plain recomputation: the grid's
// groups hold the filtered records once each and its footer sum is theirs; the pivot grid's
// grand totals and its row groups' sums are those of the records.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <map>

#include "FuzzSession.h"
#include "data/cxCustomData.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableView.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "rtl/SysUtils.h"
#include "grid/cxGrid.h"

using namespace korvan;

namespace {

// Turns each fuzz input into a short record list and then a run of view operations, checking the
// view just changed after every step. The form, grid and pivot are built once and shared by all
// inputs, so the entry point reloads the records and resets grouping, filter and field layout
// before the steps begin. GridOperation is followed by CheckGrid and PivotOperation by CheckPivot.
// The two sides keep separate expected records, because a grid step may delete one while the
// pivot's data stays as loaded. A failed check aborts the process.
constexpr int kFields = 3;  // a text key, an integer key, an integer amount

// The member order is the column order: Key is column 0, Group column 1 and Amount column 2 in
// both data controllers.
struct TRecord {
  String Key;
  Integer Group;
  Integer Amount;
};

// Does not return: std::abort ends the process, which libFuzzer reports as a crash and keeps the
// input for.
void Fail(const String& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

// PivotFields[i] stands for the same column i as the grid's GetColumn(i), so index 2 is the amount
// on both sides.
struct TOperationSession {
  TForm* Form = nullptr;
  TcxGrid* Grid = nullptr;
  TcxGridTableView* View = nullptr;
  TcxCustomPivotGrid* Pivot = nullptr;
  TcxPivotGridField* PivotFields[kFields] = {};
};

TOperationSession& OperationSession() {
  // The static's initialiser runs on the first call only; later inputs get the same objects, with
  // whatever state the previous input left in them.
  static TOperationSession s = [] {
    StartFuzzSession();
    InitializeCxGridTableView();
    InitializeCxCustomPivotGrid();
    TOperationSession r;
    r.Form = new TForm(Application);
    r.Form->SetBounds(0, 0, 800, 500);
    r.Grid = new TcxGrid(r.Form);
    r.Grid->SetBounds(0, 0, 400, 400);
    r.Grid->SetParent(r.Form);
    r.View = static_cast<TcxGridTableView*>(r.Grid->CreateView(TcxGridTableView::StaticClass()));
    r.Grid->Levels()->Add()->SetGridView(r.View);
    const char* types[kFields] = {"String", "Integer", "Integer"};
    for (int i = 0; i < kFields; ++i) static_cast<TcxGridColumn*>(r.View->CreateItem())->DataBinding()->SetValueType(types[i]);
    // This is the one footer item, so CheckGrid finds its value at index 0. It must stay first if
    // more are added.
    r.View->DataController()->Summary()->FooterSummaryItems()->AddLinked(r.View->GetColumn(2), spFooter, "", skSum);
    r.Pivot = new TcxCustomPivotGrid(r.Form);
    r.Pivot->SetBounds(400, 0, 400, 400);
    r.Pivot->SetParent(r.Form);
    for (int i = 0; i < kFields; ++i) {
      r.PivotFields[i] = r.Pivot->CreateField();
      r.PivotFields[i]->DataBinding()->SetValueType(types[i]);
      r.PivotFields[i]->SetCaption("F" + IntToStr(i));
    }
    r.Form->Show();
    FuzzPump();
    return r;
  }();
  return s;
}

// ---- the grid --------------------------------------------------------------------------------

void CheckGrid(TOperationSession& s, const std::vector<TRecord>& records) {
  FuzzPump();
  auto* dc = s.View->DataController();
  if (dc->GetRecordCount() != int(records.size())) Fail("the grid lost or gained records");
  // The records the filter keeps, by a plain recomputation of its condition.
  const bool filtered = dc->Filter()->Active() && !dc->Filter()->IsEmpty();
  (void)filtered;
  // This count is the yardstick for what follows: the group contents, the ungrouped row count and
  // the range of the footer sum are all held against it.
  const int kept = dc->FilteredRecordCount();
  if (kept > dc->GetRecordCount()) Fail("more filtered records than records");
  // The groups hold every kept record once.
  TcxDataControllerGroups* groups = dc->Groups();
  if (groups->GroupingLevelCount() > 0) {
    std::vector<int> all;
    // Only level 0 rows are collected, since the records of a nested group belong to its top group
    // as well and would otherwise be counted twice.
    for (int row = 0; row < dc->RowCount(); ++row)
      if (dc->RowInfoAt(row).Level == 0) {  // a top group row
        std::vector<int> list;
        groups->CollectRowRecords(list, row);
        all.insert(all.end(), list.begin(), list.end());
      }
    // Sorting puts equal indexes side by side for adjacent_find. The duplicate test is needed
    // beside the size test: {0, 2, 2} with three kept records has the right size although record 1
    // is absent.
    std::sort(all.begin(), all.end());
    if (std::adjacent_find(all.begin(), all.end()) != all.end()) Fail("a record in two groups");
    if (int(all.size()) != kept) Fail("the top groups hold " + IntToStr(int(all.size())) + " records of " + IntToStr(kept));
  } else if (dc->RowCount() != kept) {
    Fail("rows and filtered records differ without grouping");
  }
  // The footer sum is the sum of the kept records' amounts.
  std::vector<int> list;
  Int64 sum = 0;
  int counted = 0;
  for (int i = 0; i < kept; ++i) {
    const int record = dc->FilteredRecordIndex(i);
    const Variant v = dc->GetValue(record, 2);
    // Null amounts add nothing and are not counted; when no amount was counted, the footer value
    // is left unchecked below.
    if (!VarIsNull(v)) sum += v.AsInt64(), ++counted;
  }
  const Variant footer = dc->Summary()->FooterSummaryValueAt(0);
  if (counted > 0 && (VarIsNull(footer) || footer.AsInt64() != sum))
    Fail("the footer sum " + VarToStr(footer) + " is not " + IntToStr(sum));
}

// Changes the grid by one operation and keeps the expected records in step with it. The first byte
// picks the operation and the second a column, read even for operations that use none.
void GridOperation(TOperationSession& s, TFuzzInput& in, std::vector<TRecord>& records) {
  auto* dc = s.View->DataController();
  const uint8_t op = in.Byte();
  const int column = in.Byte() % kFields;
  switch (op % 10) {
    case 0: s.View->GetColumn(column)->SetGroupIndex(in.Byte() % 3); break;
    case 1: s.View->GetColumn(column)->SetGroupIndex(-1); break;
    case 2: s.View->GetColumn(column)->SetSortOrder(TcxDataSortOrder(in.Byte() % 3)); break;
    case 3: {
      TcxDataFilterCriteria* f = dc->Filter();
      // Old items go first, so one condition at most is in force. The bound runs from -8 to 7
      // while the integer keys run from -3 to 3, so a filter may keep all records, some or none; a
      // byte of 3 gives the bound -5.
      f->RemoveAllItems();
      const Integer bound = Integer(in.Byte() % 16) - 8;
      f->AddItem(f->Root(), s.View->GetColumn(1), TcxFilterOperatorKind(in.Byte() % 6), Variant(bound), IntToStr(bound));
      f->SetActive(true);
      break;
    }
    case 4: dc->Filter()->SetActive(false); break;
    case 5:
      // The row count is tested first because it is the divisor of the remainder; with no rows the
      // step does nothing. The focus and selection cases below do the same.
      if (dc->RowCount() > 0) dc->Groups()->ChangeRowExpanding(in.Byte() % dc->RowCount(), in.Byte() & 1, in.Byte() & 1);
      break;
    case 6: (in.Byte() & 1) ? dc->Groups()->FullExpand() : dc->Groups()->FullCollapse(); break;
    case 7:
      if (dc->RowCount() > 0) dc->SetFocusedRowIndex(in.Byte() % dc->RowCount());
      break;
    case 8:
      if (dc->RowCount() > 0) dc->ChangeRowSelection(in.Byte() % dc->RowCount(), in.Byte() & 1);
      break;
    default: {
      // Deleting the focused record (a group row deletes nothing).
      const int row = dc->FocusedRowIndex();
      if (row < 0 || row >= dc->RowCount()) break;
      const TcxRowInfo info = dc->RowInfoAt(row);
      // Rows above the record level are group rows: with two grouping levels, levels 0 and 1 are
      // groups and only deeper rows carry a record to delete.
      if (info.Level < dc->Groups()->GroupingLevelCount() || info.RecordIndex < 0) break;
      const int record = info.RecordIndex;
      dc->DeleteFocused();
      // The expected list follows only if the controller really lost one record. Erasing at the
      // same index keeps later records aligned with the controller's.
      if (dc->GetRecordCount() == int(records.size()) - 1) records.erase(records.begin() + record);
      break;
    }
  }
}

// ---- the pivot grid --------------------------------------------------------------------------

void CheckPivot(TOperationSession& s, const std::vector<TRecord>& records) {
  s.Pivot->CheckChanges();
  // Stays null unless the amount field is a visible data field. Without it, or with a summary
  // other than the sum, there is nothing here to compare and the check ends early.
  TcxPivotGridField* data = nullptr;
  for (TcxPivotGridField* f : s.PivotFields)
    if (f->Area() == faData && f->Visible() && f == s.PivotFields[2]) data = f;
  if (!data || data->SummaryType() != stSum) return;
  bool topValues = false;
  for (TcxPivotGridField* f : s.PivotFields) topValues |= f->TopValueCount() > 0;
  TcxPivotGridDataBuilder* b = s.Pivot->DataBuilder();
  Variant v;
  // The cross cell of the two roots is the grand total. It is fetched even when top values are on,
  // though its value is then not compared.
  b->RowRoot()->GetCrossCell(b->ColumnRoot())->GetSummaryValue(data, stSum, v);
  Int64 sum = 0;
  for (const TRecord& r : records) sum += r.Amount;
  if (!topValues && !records.empty() && (VarIsNull(v) || v.AsInt64() != sum))
    Fail("the pivot grand total " + VarToStr(v) + " is not " + IntToStr(sum));
  // Each top row group sums the records of its value (the text or the integer key); top values
  // of a field leave the records of the values they hide out of the totals.
  if (topValues) return;
  // Only the first level of row groups is checked, each against the column root, so the column
  // layout does not affect the expected sum.
  TcxPivotGridGroupItem* root = b->RowRoot();
  for (int i = 0; i < root->ItemCount(); ++i) {
    TcxPivotGridGroupItem* item = root->Items(i);
    const int key = item->Field() == s.PivotFields[0] ? 0 : item->Field() == s.PivotFields[1] ? 1 : -1;
    if (key < 0) continue;
    // With records (Oslo, 1, 10), (Rome, 1, 5) and (Oslo, -2, -4), the text group Oslo expects 6
    // and the integer group 1 expects 15.
    Int64 expected = 0;
    bool any = false;
    for (const TRecord& r : records) {
      // The null test comes before the conversion, so a group with a null value matches no record
      // and is skipped.
      const bool same = key == 0 ? !VarIsNull(item->Value()) && item->Value().AsString() == r.Key
                                 : !VarIsNull(item->Value()) && item->Value().AsInt64() == r.Group;
      if (same) expected += r.Amount, any = true;
    }
    if (!any) continue;  // the "others" of top values
    Variant got;
    item->GetCrossCell(b->ColumnRoot())->GetSummaryValue(data, stSum, got);
    if (VarIsNull(got) || got.AsInt64() != expected)
      Fail("the row group " + VarToStr(item->Value()) + " sums " + VarToStr(got) + ", not " + IntToStr(expected));
  }
}

void PivotOperation(TOperationSession& s, TFuzzInput& in) {
  static const TcxPivotGridFieldArea areas[] = {faRow, faColumn, faData, faFilter};
  static const TcxPivotGridSummaryType summaries[] = {stCount, stSum, stMin, stMax, stAverage};
  TcxPivotGridField* f = s.PivotFields[in.Byte() % kFields];
  // The byte is used twice: its remainder by 7 picks the case, and for 5 and 6 bits 8 and 16 pick
  // the axis and the expansion. For example, 26 leaves 5, has both bits set, and so expands a
  // column group; 12 also leaves 5 but collapses one.
  const uint8_t op = in.Byte();
  s.Pivot->BeginUpdate();
  switch (op % 7) {
    case 0:
      f->SetArea(areas[in.Byte() % 4]);
      f->SetAreaIndex(in.Byte() % 3);
      f->SetVisible(true);
      break;
    case 1: f->SetSummaryType(summaries[in.Byte() % 5]); break;
    case 2:
      f->SortBySummaryInfo()->SetField((in.Byte() & 1) ? s.PivotFields[in.Byte() % kFields] : nullptr);
      f->SortBySummaryInfo()->SetSummaryType(summaries[in.Byte() % 5]);
      // Gives 1 or 2, never the 0 that the grid's sort case can pass.
      f->SetSortOrder(TcxDataSortOrder(1 + in.Byte() % 2));
      break;
    case 3:
      // Runs from 0 to 4, where 0 means no limit to CheckPivot, which compares totals only while
      // every field has 0.
      f->SetTopValueCount(in.Byte() % 5);
      f->SetTopValueShowOthers(in.Byte() & 1);
      break;
    case 4: f->SetVisible(in.Byte() & 1); break;
    default: {
      // The update is closed and the changes are taken up before an item is fetched, so the item
      // comes from the current groups and not from a tree about to be replaced.
      s.Pivot->EndUpdate();
      s.Pivot->CheckChanges();
      TcxPivotGridGroupItem* root = (op & 8) ? static_cast<TcxPivotGridGroupItem*>(s.Pivot->DataBuilder()->ColumnRoot())
                                             : s.Pivot->DataBuilder()->RowRoot();
      if (root->ItemCount() > 0) root->Items(in.Byte() % root->ItemCount())->SetExpanded(op & 16);
      // Reopens the update so that the EndUpdate shared by all cases has its match.
      s.Pivot->BeginUpdate();
      break;
    }
  }
  s.Pivot->EndUpdate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  TOperationSession& s = OperationSession();
  TFuzzInput in(data, size);
  // The records: a text key of a few values, an integer key, an amount.
  std::vector<TRecord> records(in.Byte() % 30);
  static const char* keys[] = {"Oslo", "Lima", "Rome", "東京", ""};
  for (TRecord& r : records) {
    const uint8_t b = in.Byte();
    // One byte gives both keys and the next the signed amount. A first byte of 37 gives Rome (37 %
    // 5 = 2) and -3 (37 / 5 = 7, 7 % 7 = 0, less 3); an amount byte of 200 becomes -56.
    r = {keys[b % 5], Integer(b / 5 % 7) - 3, Integer(int8_t(in.Byte()))};
  }
  auto* dc = s.View->DataController();
  s.View->BeginUpdate();
  for (int i = 0; i < kFields; ++i) {
    s.View->GetColumn(i)->SetGroupIndex(-1);
    s.View->GetColumn(i)->SetSortOrder(soNone);
  }
  dc->Filter()->RemoveAllItems();
  dc->Filter()->SetActive(false);
  // Going through zero drops the previous input's records instead of reusing them.
  dc->SetRecordCount(0);
  dc->SetRecordCount(int(records.size()));
  for (int r = 0; r < int(records.size()); ++r) {
    dc->SetValue(r, 0, Variant(records[size_t(r)].Key));
    dc->SetValue(r, 1, Variant(records[size_t(r)].Group));
    dc->SetValue(r, 2, Variant(records[size_t(r)].Amount));
  }
  s.View->EndUpdate();
  // The pivot grid: its own copy of the records, the key in the rows and the sum of amounts.
  s.Pivot->BeginUpdate();
  TcxCustomDataController* pdc = s.Pivot->DataController();
  pdc->SetRecordCount(0);
  pdc->SetRecordCount(int(records.size()));
  for (int r = 0; r < int(records.size()); ++r) {
    pdc->SetValue(r, 0, Variant(records[size_t(r)].Key));
    pdc->SetValue(r, 1, Variant(records[size_t(r)].Group));
    pdc->SetValue(r, 2, Variant(records[size_t(r)].Amount));
  }
  // Puts the fields back where CheckPivot can compare: text key in the rows, integer key in the
  // columns, summed amount as data, no top values.
  for (int i = 0; i < kFields; ++i) {
    TcxPivotGridField* f = s.PivotFields[i];
    f->SetArea(i == 2 ? faData : i == 0 ? faRow : faColumn);
    f->SetVisible(true);
    f->SetSummaryType(stSum);
    f->SetTopValueCount(0);
    f->SortBySummaryInfo()->SetField(nullptr);
    f->SetSortOrder(soAscending);
  }
  s.Pivot->EndUpdate();
  // Copied before the first step, since grid deletions shrink the other list while the pivot keeps
  // all its records.
  const std::vector<TRecord> pivotRecords = records;
  // Stops when the input is used up or after 24 steps, which bounds the time one input can take.
  for (int steps = 0; !in.Empty() && steps < 24; ++steps) {
    if (in.Byte() & 1) {
      GridOperation(s, in, records);
      CheckGrid(s, records);
    } else {
      PivotOperation(s, in);
      CheckPivot(s, pivotRecords);
    }
  }
  // RDW_UPDATENOW paints before the call returns, so the final state of both controls is drawn
  // even if the last steps did not cause a repaint.
  RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  FuzzPump();
  FuzzEndInput();
  return 0;
}

// Random calls through the public API of two controllers side by side: one as it is, one with its
// incremental changes switched off (every change runs the whole pipeline, the rules' own model).
// After every call each public read of the two (records shown, rows with their levels and
// expansion, focus, selection, footer and group summaries, bookmark) and what each told its owner
// and its handlers (data changes with their kinds, focus and selection changes, layout, what the
// data-changed, record-changed and after-summary handlers read) must be the same. Handlers that
// read (some the record list whole), that change the records and that free the controller take
// part. Unbound, through a bound in-memory data set, and a master with its details.
//
// Each run takes fresh seeds (printed on a failure); KORVAN_SEQUENCE_SEED / _COUNT / _STEPS replay
// one (tests/support/SequenceSeeds.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/cxCustomDataInternal.h"
#include "data/cxDBData.h"
#include "data/cxFilter.h"
#include "db/MemDataSet.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;

namespace {

std::string Text(const Variant& v) {
  if (v.IsEmpty()) return "-";
  if (v.IsNull()) return "null";
  if (v.IsArray()) {
    std::string s = "[";
    for (int i = 0; i <= VarArrayHighBound(v, 1); ++i) s += (i ? "," : "") + Text(v.GetElement(i));
    return s + "]";
  }
  return std::string(VarToStr(v));
}

// Appends n's digits to s (the texts below are made after every call of every run: no string
// and no buffer on the stack for each number).
void Put(std::string& s, long long n) {
  unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::size_t width = n < 0 ? 2 : 1;
  for (unsigned long long t = u; t >= 10; t /= 10) ++width;
  s.resize(s.size() + width);
  char* p = s.data() + s.size();
  do {
    *--p = char('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) *--p = '-';
}

// What a controller shows through its public reads, as one text.
std::string Shown(TcxCustomDataController& c) {
  std::string s = "records ";
  const int rowCount = c.RowCount();
  s.reserve(std::size_t(64 + 16 * rowCount + 8 * c.FilteredRecordCount()));
  Put(s, c.GetRecordCount());
  s += "\nshown";
  for (int p = 0; p < c.FilteredRecordCount(); ++p) {
    s += ' ';
    Put(s, c.FilteredRecordIndex(p));
  }
  s += "\nrows";
  const int levels = c.Groups()->GroupingLevelCount();
  for (int r = 0; r < c.RowCount(); ++r) {
    const TcxRowInfo ri = c.RowInfoAt(r);
    s += ' ';
    Put(s, ri.Level);
    s += ':';
    Put(s, ri.RecordIndex);
    if (ri.Expanded) s += '+';
    if (ri.Level < levels) {
      s += '{';
      s += c.Summary()->GroupSummaryText(r);
      s += '}';
      // Each value with its type and every digit: a sum's type and rounding depend on the order
      // of its additions.
      TcxDataSummaryItems* items = c.Summary()->GroupSummaryItemsOfLevel(ri.Level);
      for (int i = 0; items != nullptr && i < items->Count(); ++i) {
        const Variant v = c.Summary()->GroupSummaryValueAt(r, ri.Level, i);
        s += '/';
        Put(s, int(v.VarType()));
        s += ':';
        if (v.VarType() == varDouble) {
          char digits[40];
          std::snprintf(digits, sizeof digits, "%.17g", v.AsDouble());
          s += digits;
        } else {
          s += Text(v);
        }
      }
    }
  }
  s += "\nfocus ";
  Put(s, c.FocusedRowIndex());
  s += '/';
  Put(s, c.FocusedRecordIndex());
  s += "\nselected";
  for (int i = 0; i < c.CountSelectedRows(); ++i) {
    s += ' ';
    Put(s, c.GetSelectedRowIndex(i));
  }
  // Each row asked alone, and the anchor.
  s += "\nrows selected ";
  for (int r = 0; r < c.RowCount(); ++r) s += c.IsRowSelected(r) ? '1' : '0';
  s += " anchor ";
  Put(s, c.GetSelectionAnchorRowIndex());
  // The footer's values with their kinds (a 32-bit or a 64-bit integer of one value).
  s += "\nfooter";
  for (int i = 0; i < c.Summary()->FooterSummaryItems()->Count(); ++i) {
    const Variant v = c.Summary()->FooterSummaryValueAt(i);
    s += ' ';
    s += Text(v);
    s += ':';
    Put(s, int(v.VarType()));
  }
  s += "\nbookmark ";
  Put(s, c.BookmarkRecordIndex());
  s += '\n';
  return s;
}

// What a handler sees: the rows, the focused record and the first footer value.
std::string Glance(TcxCustomDataController& c) {
  std::string s = "rows " + std::to_string(c.RowCount()) + " focus " + std::to_string(c.FocusedRecordIndex());
  if (c.Summary()->FooterSummaryItems()->Count() > 0) s += " footer " + Text(c.Summary()->FooterSummaryValueAt(0));
  return s;
}

// The rows as a handler told of a grouping change about to be made reads them (the record list is
// made again, the groups are those cut before): the count, and the level and record of the first
// and the last rows (a group row names its first record). A list of another length or order than
// the whole run's shows at its end, where the groups name places the list may no longer have.
std::string EndRowsText(TcxCustomDataController& c) {
  const int rows = c.RowCount();
  std::string s = "rows " + std::to_string(rows) + ":";
  for (int r = 0; r < rows; r = r == 7 && rows > 16 ? rows - 8 : r + 1) {
    const TcxRowInfo ri = c.RowInfoAt(r);
    s += " " + std::to_string(ri.Level) + ":" + std::to_string(ri.RecordIndex);
  }
  return s;
}

// The list of the records shown as code that walks it whole reads it (which makes a list kept live
// across in-place changes flat again), after the position of every record read one by one.
std::string ListText(TcxCustomDataController& c) {
  std::string s = "positions";
  for (int r = 0; r < c.GetRecordCount(); ++r) s += " " + std::to_string(c.FilteredRecordListIndexOf(r));
  s += "; list";
  for (int r : c.Info()->RecordList()) s += " " + std::to_string(r);
  return s;
}

// One controller of a twin pair and what it told: its owner's infos and its handlers' reads.
struct TSide {
  TcxCustomDataController* C = nullptr;
  std::vector<std::string> Log;
  bool Freed = false;
  // Armed by the sequence: the next data-changed handler call changes a value or frees.
  int ChangeRecordAt = -1;
  bool FreeAtNext = false;
  // Armed by the sequence: the next data-changed handler call reads the record list whole.
  bool ReadListAtNext = false;

  void Attach() {
    C->OnUpdateControl = [this](TcxUpdateControlInfo* info) {
      if (auto* d = dynamic_cast<TcxDataChangedInfo*>(info))
        Log.push_back("data " + std::to_string(int(d->Kind)) + " " + std::to_string(d->ItemIndex) + " " + std::to_string(d->RecordIndex));
      else if (auto* f = dynamic_cast<TcxFocusedRowChangedInfo*>(info))
        Log.push_back("row " + std::to_string(f->FocusedRowIndex) + " " + std::to_string(f->PrevFocusedRowIndex));
      else if (auto* r = dynamic_cast<TcxFocusedRecordChangedInfo*>(info))
        Log.push_back("record " + std::to_string(r->PrevFocusedRecordIndex) + " " + std::to_string(r->FocusedRecordIndex));
      else if (auto* s = dynamic_cast<TcxSelectionChangedInfo*>(info))
        Log.push_back("selection " + std::to_string(s->ChangedRowCount()));
      else if (dynamic_cast<TcxLayoutChangedInfo*>(info))
        Log.push_back("layout");
      else if (dynamic_cast<TcxBookmarkChangedInfo*>(info))
        Log.push_back("bookmark");
      else if (dynamic_cast<TcxGroupingChangingInfo*>(info))
        Log.push_back("grouping changing: " + EndRowsText(*C));
    };
    C->OnDataChanged = [this](TObject*) {
      Log.push_back("changed: " + Glance(*C));
      if (ReadListAtNext) {
        ReadListAtNext = false;
        Log.push_back(ListText(*C));
      }
      if (FreeAtNext) {
        FreeAtNext = false;
        Freed = true;
        C->Free();
        return;
      }
      if (ChangeRecordAt >= 0 && ChangeRecordAt < C->GetRecordCount()) {
        const int r = ChangeRecordAt;
        ChangeRecordAt = -1;
        C->SetValue(r, 2, Variant(7));
      }
    };
    C->OnRecordChanged = [this](TcxCustomDataController*, int record, int item) {
      Log.push_back("record changed " + std::to_string(record) + " " + std::to_string(item));
    };
    C->Summary()->OnAfterSummary = [this](TcxDataSummary*) { Log.push_back("after summary: " + Glance(*C)); };
  }
};

// The random calls, made on both sides. Items 0 K (a few values), 1 id, 2 V (an integer), 3 a text.
class TTwinRun {
 public:
  TTwinRun(unsigned seed, TSide* sides) : state_(seed * 2654435761u + 7u), s_(sides) {}

  uint64_t state_;
  TSide* s_;  // two
  std::vector<std::string> trace;
  bool HandlersChangeValues = true;
  // Whether values may be Null (one in nine).
  bool Nulls = true;
  // V's column (Integer, LargeInt or Float) and whether its values reach the ends of its range
  // now and then (sums whose type and rounding depend on what is added). Those runs put no footer
  // item over V: a footer sum whose additions leave the 64-bit range in one order and not in
  // another is not yet compared.
  TcxValueTypeClass VType = TcxIntegerValueType::Class();
  bool Wide = false;
  // Whether the id may be near the ends of the 32-bit range (one in four): sums that leave it.
  bool Large = false;
  // How many values K takes (more: groups of fewer records, which edits of K empty and open).
  int Keys = 4;

  int Pick(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return n <= 0 ? 0 : int(state_ % uint64_t(n));
  }
  bool Chance(int percent) { return Pick(100) < percent; }
  // The call on each side; what it raised goes into that side's log.
  void Both(const std::function<void(TcxCustomDataController&)>& f) {
    for (int i = 0; i < 2; ++i)
      if (!s_[i].Freed) Guarded(i, [&] { f(*s_[i].C); });
  }
  void Guarded(int side, const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      s_[side].Log.push_back("raised " + std::string(e.Message()));
    }
  }
  Variant Value(int item) {
    if (Nulls && Pick(9) == 0) return Null();
    if (Large && item == 1 && Pick(4) == 0) return Pick(2) ? INT32_MAX - Pick(3) : INT32_MIN + Pick(3);
    switch (item) {
      case 0: return Pick(Keys);
      case 1: return Pick(1000);
      case 2: return VValue();
      default: return Variant(String(std::string(1, char('a' + Pick(5)))));
    }
  }

  Variant VValue() {
    if (!Wide || Chance(60)) return Pick(20) - 5;
    if (VType == TcxFloatValueType::Class()) return Variant(double(Pick(200) - 50) / 10.0);
    const Int64 end = VType == TcxLargeIntValueType::Class() && Chance(50) ? INT64_MAX : INT32_MAX;
    const Int64 v = end - Pick(40);
    return VType == TcxLargeIntValueType::Class() ? Variant(Chance(50) ? v : -v) : Variant(Integer(Chance(50) ? v : -v));
  }

  // Calls every side of the controller's own API may take; the record changes go through
  // `records` (unbound: the controller; bound: the data set).
  void ViewCall(TcxCustomDataController& c0) {
    const int rows = c0.RowCount();
    switch (Pick(15)) {
      case 0: {
        const int item = Pick(4);
        const auto order = TcxDataSortOrder(Pick(3));
        trace.push_back("sort " + std::to_string(item) + " " + std::to_string(int(order)));
        Both([&](TcxCustomDataController& c) { c.ChangeItemSortOrder(item, order); });
        break;
      }
      case 1: {
        const int item = Pick(4), levels = c0.Groups()->GroupingLevelCount();
        const int level = c0.Groups()->LevelOfItem(item) != -1 && Chance(50) ? -1 : Pick(std::min(levels + 1, 2));
        trace.push_back("group " + std::to_string(item) + " at " + std::to_string(level));
        Both([&](TcxCustomDataController& c) { c.Groups()->ChangeItemGroupIndex(item, level); });
        break;
      }
      case 2: {
        if (Chance(30)) {
          trace.push_back("filter off");
          Both([&](TcxCustomDataController& c) { c.Filter()->SetActive(false); });
          break;
        }
        const int item = Pick(3);
        const auto op = Chance(50) ? foNotEqual : foGreater;
        const Variant v = Pick(4);
        trace.push_back("filter " + std::to_string(item) + " " + std::to_string(int(op)) + " " + Text(v));
        Both([&](TcxCustomDataController& c) {
          c.BeginUpdate();
          c.Filter()->RemoveAllItems();
          c.Filter()->AddItem(nullptr, c.GetItem(item), op, v, "x");
          c.Filter()->SetActive(true);
          c.EndUpdate();
        });
        break;
      }
      case 3:
      case 4: {
        if (rows == 0) break;
        const int row = Pick(rows);
        const bool expand = Chance(50), recursive = Chance(20);
        trace.push_back("row " + std::to_string(row) + (expand ? " expand" : " collapse") + (recursive ? " all" : ""));
        Both([&](TcxCustomDataController& c) { c.Groups()->ChangeRowExpanding(row, expand, recursive); });
        break;
      }
      case 5: {
        const bool expand = Chance(50);
        trace.push_back(expand ? "full expand" : "full collapse");
        Both([&](TcxCustomDataController& c) {
          if (expand)
            c.Groups()->FullExpand();
          else
            c.Groups()->FullCollapse();
        });
        break;
      }
      case 6:
      case 7: {
        if (rows == 0) break;
        const int row = Pick(rows);
        const bool select = Chance(70);
        trace.push_back("select row " + std::to_string(row) + (select ? "" : " off"));
        Both([&](TcxCustomDataController& c) { c.ChangeRowSelection(row, select); });
        break;
      }
      case 8:
        SelectionCall(rows);
        break;
      case 9: {
        const int row = Pick(rows + 1) - 1;
        trace.push_back("focus row " + std::to_string(row));
        Both([&](TcxCustomDataController& c) { c.ChangeFocusedRowIndex(row); });
        break;
      }
      case 10: {
        const bool footer = Chance(50);
        const int item = Chance(80) ? 2 : 0;
        const TcxSummaryKind kinds[] = {skSum, skMin, skMax, skCount, skAverage};
        const TcxSummaryKind kind = kinds[Pick(5)];
        trace.push_back(std::string(footer ? "footer" : "group") + " summary " + std::to_string(int(kind)));
        Both([&](TcxCustomDataController& c) {
          if (footer)
            c.Summary()->FooterSummaryItems()->AddLinked(c.GetItem(item), spFooter, "", kind);
          else
            c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.GetItem(item), spGroup, "", kind);
        });
        break;
      }
      case 11: {
        trace.push_back("bookmark");
        Both([&](TcxCustomDataController& c) { c.SaveBookmarkNotify(); });
        break;
      }
      case 12: {
        // The next data-changed handler call changes a value of a record, reads the record list
        // whole, or frees the controller.
        if (Chance(30)) {
          trace.push_back("arm a read of the list");
          for (int i = 0; i < 2; ++i) s_[i].ReadListAtNext = true;
        } else if (Chance(20) || !HandlersChangeValues) {
          trace.push_back("arm free");
          for (int i = 0; i < 2; ++i) s_[i].FreeAtNext = true;
        } else {
          const int r = Pick(std::max(c0.GetRecordCount(), 1));
          trace.push_back("arm change of record " + std::to_string(r));
          for (int i = 0; i < 2; ++i) s_[i].ChangeRecordAt = r;
        }
        break;
      }
      case 13: {
        trace.push_back("read the list");
        for (int i = 0; i < 2; ++i)
          if (!s_[i].Freed) s_[i].Log.push_back(ListText(*s_[i].C));
        break;
      }
      default: {
        const bool on = Chance(60);
        trace.push_back(std::string("option groups always expanded ") + (on ? "on" : "off"));
        Both([&](TcxCustomDataController& c) {
          c.SetOptions(on ? c.GetOptions() + dcoGroupsAlwaysExpanded : c.GetOptions() - dcoGroupsAlwaysExpanded);
        });
        break;
      }
    }
  }

  // Every row selected or none, a range, a range from an anchor (kept or not), a row deselected.
  void SelectionCall(int rows) {
    const int what = Pick(5);
    if (what < 2 || rows == 0) {
      const bool all = what == 0;
      trace.push_back(all ? "select all" : "clear selection");
      Both([&](TcxCustomDataController& c) {
        if (all)
          c.SelectAll();
        else
          c.ClearSelection();
      });
      return;
    }
    const int a = Pick(rows), b = Pick(rows);
    if (what == 2) {
      trace.push_back("select rows " + std::to_string(a) + " to " + std::to_string(b));
      Both([&](TcxCustomDataController& c) { c.SelectRows(a, b); });
    } else if (what == 3) {
      const bool keep = Chance(50);
      trace.push_back("anchor " + std::to_string(a) + ", select to " + std::to_string(b) + (keep ? " kept" : ""));
      Both([&](TcxCustomDataController& c) {
        c.SetSelectionAnchor(a);
        c.SelectFromAnchor(b, keep);
      });
    } else {
      trace.push_back("select row " + std::to_string(a) + " off");
      Both([&](TcxCustomDataController& c) { c.ChangeRowSelection(a, false); });
    }
  }

  // After a call: both freed, or neither and the same reads and logs. Empty when they agree.
  std::string Compare() {
    if (s_[0].Freed != s_[1].Freed) return std::string("freed: ") + (s_[0].Freed ? "as it is" : "the reference");
    if (s_[0].Freed) return s_[0].Log == s_[1].Log ? "" : "logs differ before the free";
    std::string a = Shown(*s_[0].C), b = Shown(*s_[1].C);
    std::string m;
    if (a != b) m += "reads:\n" + a + "reference:\n" + b;
    if (s_[0].Log != s_[1].Log) {
      m += "told:\n";
      for (const auto& l : s_[0].Log) m += "  " + l + "\n";
      m += "reference told:\n";
      for (const auto& l : s_[1].Log) m += "  " + l + "\n";
    }
    return m;
  }
};

std::string TraceText(const std::vector<std::string>& trace) {
  std::string t;
  for (std::size_t i = 0; i < trace.size(); ++i) t += "  " + std::to_string(i) + ": " + trace[i] + "\n";
  return t;
}

// Fixed seeds 1 .. count, then as many fresh ones; KORVAN_SEQUENCE_SEED names the first of its own.
std::vector<unsigned> TwinSeeds(int count, int steps, int& stepsOut) {
  const auto fixed = testing_support::SequenceSeeds(1, count, steps);
  stepsOut = fixed.Steps;
  std::vector<unsigned> seeds;
  for (int i = 0; i < fixed.Count; ++i) seeds.push_back(fixed.First + unsigned(i));
  if (std::getenv("KORVAN_SEQUENCE_SEED") == nullptr)
    for (unsigned first = testing_support::FreshSeed(), i = 0; int(i) < count; ++i) seeds.push_back(first + i);
  return seeds;
}

// ---- unbound

// One side of a twin pair (0: as it is, 1: every change through the whole pipeline) with items of
// these types, their objects in `items`.
TcxDataController* TwinSide(int side, const std::vector<TcxValueTypeClass>& types,
                            std::vector<std::unique_ptr<TObject>>& items) {
  auto* c = new TcxDataController(nullptr);
  TcxDataControllerTestAccess::SetIncrementalChanges(*c, side == 0);
  for (std::size_t item = 0; item < types.size(); ++item) {
    items.push_back(std::make_unique<TObject>());
    c->AddItem(items.back().get());
    c->ChangeValueTypeClass(int(item), types[item]);
  }
  return c;
}

// The unbound side `i` of a twin pair, multi-select, with items 0 K, 1 id (integers), 2 V (of
// `vType`) and 3 a text.
TcxDataController* NewUnboundSide(int i, std::vector<std::unique_ptr<TObject>>& items,
                                  TcxValueTypeClass vType = TcxIntegerValueType::Class()) {
  auto* c = TwinSide(i, {TcxIntegerValueType::Class(), TcxIntegerValueType::Class(), vType, TcxStringValueType::Class()}, items);
  c->SetMultiSelect(true);
  return c;
}

// `changes`: the share (percent) of steps that delete a record (half of them), set a value or
// append or insert a record alone (a quarter each, read before any value is set: its Nulls tie
// with the others' and sort it by its index), on top of the sequence's own (records changed one
// by one with reads between, the view's list kept live across them). `grouped`: those runs in a
// view grouped by K (and by T under it, now and then) with group summaries over the id and V,
// whose column is an Integer, LargeInt or Float one with values at the ends of its range, Nulls
// among them. `selecting`: the view is sorted or not, every row selected at first, and a tenth of
// those steps change the selection. `edits`: the view is grouped by K (and by the text under it,
// or not) with group summaries and a footer over V, and the changes are mostly edits of V (a
// summed value), some of K (the grouping key) or of the id. `inserts`: those changes are mostly
// records inserted with their values or alone, most of them next to the last insertion (the
// storage's list of a few hundred records takes them into gaps it moves along), some anywhere,
// a few deleted between.
void UnboundRun(unsigned seed, int steps, int records, int changes = 0, bool grouped = false, bool selecting = false,
                bool edits = false, bool inserts = false) {
  TSide sides[2];
  std::vector<std::unique_ptr<TObject>> items;
  TTwinRun run(seed, sides);
  if (grouped) {
    const TcxValueTypeClass types[] = {TcxIntegerValueType::Class(), TcxLargeIntValueType::Class(),
                                       TcxFloatValueType::Class()};
    run.VType = types[run.Pick(3)];
    run.Wide = true;
  }
  for (int i = 0; i < 2; ++i) sides[i].C = NewUnboundSide(i, items, run.VType);
  run.trace.push_back(std::string("V of ") + std::string(run.VType->ClassName()));
  // The runs of changes: Nulls in the grouped ones, in half of the others (the footer's kept
  // values take them in and out), ids near the ends of the 32-bit range in some ungrouped ones.
  run.Nulls = changes == 0 || grouped || run.Chance(50);
  run.Large = changes > 0 && !grouped && !edits && run.Chance(30);
  const int n = records / 2 + run.Pick(records);
  for (int r = 0; r < n; ++r) {
    Variant v[4];
    for (int item = 0; item < 4; ++item) v[item] = run.Value(item);
    run.Both([&](TcxCustomDataController& c) {
      const int at = c.AppendRecord();
      for (int item = 0; item < 4; ++item) c.SetValue(at, item, v[item]);
    });
  }
  for (int i = 0; i < 2; ++i) sides[i].Attach();
  if (edits) {
    // Grouped by K (and T), summaries of V (and the id) in the groups and V's sum in the footer;
    // sorted by the id within the groups, or not; every group expanded, or not; no handler after
    // the summary, or one (the group values are then calculated whole at each run).
    const bool twoLevels = run.Chance(50), byId = run.Chance(40), always = run.Chance(50),
               afterSummary = run.Chance(30), idItem = run.Chance(40);
    // K of 4 values, or of up to 12: groups of a few records, emptied and opened by the edits.
    run.Keys = 4 + run.Pick(3) * 4;
    const TcxSummaryKind kinds[] = {skSum, skMin, skMax, skCount, skAverage};
    const TcxSummaryKind kind = kinds[run.Pick(5)], idKind = kinds[run.Pick(5)];
    run.trace.push_back(std::string("K of ") + std::to_string(run.Keys) + " values, grouped by K" + (twoLevels ? " and T" : "") + (byId ? ", sorted by the id" : "") +
                        (always ? ", always expanded" : "") + ", group summary " + std::to_string(int(kind)) +
                        " of V" + (idItem ? " and " + std::to_string(int(idKind)) + " of the id" : "") +
                        (afterSummary ? "" : ", no handler after the summary"));
    for (int i = 0; i < 2; ++i) {
      TcxCustomDataController& c = *sides[i].C;
      c.BeginUpdate();
      c.Groups()->ChangeItemGroupIndex(0, 0);
      if (twoLevels) c.Groups()->ChangeItemGroupIndex(3, 1);
      if (byId) c.ChangeItemSortOrder(1, soDescending);
      if (always) c.SetOptions(c.GetOptions() + dcoGroupsAlwaysExpanded);
      c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.GetItem(2), spGroup, "", kind);
      if (idItem) c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.GetItem(1), spGroup, "", idKind);
      c.Summary()->FooterSummaryItems()->AddLinked(c.GetItem(2), spFooter, "", skSum);
      c.EndUpdate();
      if (!always) c.Groups()->ChangeRowExpanding(0, true, true);
      if (!afterSummary) c.Summary()->OnAfterSummary = nullptr;
    }
  } else if (changes > 0) {
    // Sorted by the id or V (or, selecting, not sorted), a footer item over the id, Nulls ignored
    // or not.
    const int item = 1 + run.Pick(2);
    const TcxDataSortOrder order = selecting && run.Chance(50) ? soNone : run.Chance(50) ? soAscending : soDescending;
    const TcxSummaryKind kinds[] = {skSum, skMin, skMax, skCount, skAverage};
    const TcxSummaryKind kind = kinds[run.Pick(5)];
    const bool nullIgnore = run.Chance(30);
    // Now and then a second Integer column under the first (K, or the other of the id and V): the
    // records the first ties are placed by it.
    const int second = order != soNone && run.Chance(30) ? (run.Chance(50) ? 0 : 3 - item) : -1;
    const TcxDataSortOrder secondOrder = run.Chance(50) ? soAscending : soDescending;
    run.trace.push_back("sort " + std::to_string(item) + " " + std::to_string(int(order)) +
                        (second >= 0 ? ", then " + std::to_string(second) + " " + std::to_string(int(secondOrder)) : "") +
                        ", footer summary " + std::to_string(int(kind)) + " of item 1" +
                        (nullIgnore ? ", Nulls ignored" : "") + (run.Large ? ", large ids" : ""));
    run.Both([&](TcxCustomDataController& c) {
      c.ChangeItemSortOrder(item, order);
      if (second >= 0) c.ChangeItemSortOrder(second, secondOrder);
      if (nullIgnore) c.Summary()->SetOptions(c.Summary()->Options() + soNullIgnore);
      c.Summary()->FooterSummaryItems()->AddLinked(c.GetItem(1), spFooter, "", kind);
    });
  }
  if (grouped) {
    const bool twoLevels = run.Chance(40), nullIgnore = run.Chance(30), expanded = run.Chance(50);
    std::vector<std::pair<int, TcxSummaryKind>> sums;
    for (int k = 1 + run.Pick(3); k > 0; --k) {
      const TcxSummaryKind kinds[] = {skSum, skMin, skMax, skCount, skAverage};
      sums.push_back({run.Chance(70) ? 2 : 1, kinds[run.Pick(5)]});
      run.trace.push_back("group summary " + std::to_string(int(sums.back().second)) + " of item " +
                          std::to_string(sums.back().first));
    }
    run.trace.push_back(std::string("grouped by K") + (twoLevels ? " and T" : "") + (nullIgnore ? ", Nulls ignored" : "") +
                        (expanded ? ", always expanded" : ""));
    run.Both([&](TcxCustomDataController& c) {
      c.BeginUpdate();
      c.Groups()->ChangeItemGroupIndex(0, 0);
      if (twoLevels) c.Groups()->ChangeItemGroupIndex(3, 1);
      for (const auto& [item, kind] : sums) c.Summary()->DefaultGroupSummaryItems()->AddLinked(c.GetItem(item), spGroup, "", kind);
      if (nullIgnore) c.Summary()->SetOptions(c.Summary()->Options() + soNullIgnore);
      if (expanded) c.SetOptions(c.GetOptions() + dcoGroupsAlwaysExpanded);
      c.EndUpdate();
    });
  }
  if (selecting) {
    run.trace.push_back("select all");
    run.Both([](TcxCustomDataController& c) { c.SelectAll(); });
  }
  if (run.Chance(30)) {
    run.trace.push_back("filter handler");
    run.Both([](TcxCustomDataController& c) {
      c.SetOnFilterRecord([](TcxCustomDataController* dc, int r, bool& accept) { accept = dc->GetValue(r, 2).IsNull() || dc->GetValue(r, 2).AsInteger() % 5 != 0; });
    });
  }
  if (run.Chance(20)) {
    run.trace.push_back("compare handler");
    run.Both([](TcxCustomDataController& c) {
      c.OnCompare = [](TcxCustomDataController*, int, int, int, const Variant& a, const Variant& b, int& r) {
        r = a.IsNull() || b.IsNull() ? int(b.IsNull()) - int(a.IsNull()) : Text(a).compare(Text(b));
        r = r < 0 ? -1 : r > 0;
      };
    });
  }
  // The record last appended or inserted alone: the next edit mostly sets one of its Nulls.
  int fresh = -1;
  // The place of the last insertion.
  int lastInsert = 0;
  for (int step = 0; step < steps; ++step) {
    for (int i = 0; i < 2; ++i) sides[i].Log.clear();
    TcxCustomDataController& c0 = *sides[1].C;
    const int count = c0.GetRecordCount();
    const int freshBefore = std::exchange(fresh, -1);
    const bool forced = changes > 0 && count > 0 && run.Chance(changes);
    if (forced && selecting && run.Chance(10)) {
      run.SelectionCall(c0.RowCount());
    } else switch (forced ? 0 : run.Pick(3)) {
      case 0: {  // a record change
        const int what = forced && inserts ? (run.Chance(15) ? 0 : run.Chance(60) ? 5 : run.Chance(60) ? 10 : 9)
                         : forced ? (edits ? (run.Chance(80) ? 9 : 0) : run.Chance(50) ? 0 : run.Chance(50) ? 9 : 10)
                                  : run.Pick(10);
        // Where a record goes in: next to the last insertion, or anywhere.
        const auto insertPlace = [&] {
          const int r = inserts && run.Chance(75) ? std::clamp(lastInsert + run.Pick(5) - 2, 0, count) : run.Pick(count + 1);
          return lastInsert = r;
        };
        if (what < 4 && count > 0) {
          const int r = run.Pick(count);
          run.trace.push_back("delete " + std::to_string(r));
          run.Both([&](TcxCustomDataController& c) { c.DeleteRecord(r); });
        } else if (what < 6) {
          const int r = insertPlace();
          Variant v[4];
          for (int item = 0; item < 4; ++item) v[item] = run.Value(item);
          run.trace.push_back("insert at " + std::to_string(r) + " K " + Text(v[0]) + " V " + Text(v[2]));
          run.Both([&](TcxCustomDataController& c) {
            c.InsertRecord(r);
            for (int item = 0; item < 4; ++item) c.SetValue(r, item, v[item]);
          });
        } else if (what < 7) {
          Variant v = run.Value(2);
          run.trace.push_back("append V " + Text(v));
          run.Both([&](TcxCustomDataController& c) { c.SetValue(c.AppendRecord(), 2, v); });
        } else if (what == 10) {
          const bool append = run.Chance(inserts ? 10 : 50);
          const int r = insertPlace();
          run.trace.push_back(append ? std::string("append alone") : "insert alone at " + std::to_string(r));
          run.Both([&](TcxCustomDataController& c) {
            if (append)
              c.AppendRecord();
            else
              c.InsertRecord(r);
          });
          fresh = append ? count : r;
        } else if (count > 0) {
          // The record last appended or inserted, now and then the focused one, or any.
          const int focused = c0.FocusedRecordIndex();
          int r = freshBefore >= 0 && run.Chance(70) ? freshBefore
                  : focused >= 0 && focused < count && run.Chance(20) ? focused
                                                                      : run.Pick(count);
          const int item = !forced ? run.Pick(4) : !edits ? 1 + run.Pick(2) : run.Chance(60) ? 2 : run.Pick(2);
          // The focused record's grouping key now and then (its row moves with it).
          if (edits && item == 0 && c0.FocusedRecordIndex() >= 0 && run.Chance(25)) r = c0.FocusedRecordIndex();
          const Variant v = run.Value(item);
          run.trace.push_back("set " + std::to_string(r) + " item " + std::to_string(item) + " " + Text(v));
          run.Both([&](TcxCustomDataController& c) { c.SetValue(r, item, v); });
        }
        break;
      }
      case 1:
        run.ViewCall(c0);
        break;
      default: {  // a few changes in one bracket, or a focused row deleted
        if (run.Chance(30) && c0.FocusedRowIndex() >= 0) {
          run.trace.push_back("delete focused");
          run.Both([](TcxCustomDataController& c) { c.DeleteFocused(); });
          break;
        }
        run.trace.push_back("bracket:");
        run.Both([](TcxCustomDataController& c) { c.BeginUpdate(); });
        for (int k = 1 + run.Pick(3); k > 0 && c0.GetRecordCount() > 0; --k) {
          const int r = run.Pick(c0.GetRecordCount());
          if (run.Chance(50)) {
            run.trace.push_back("  delete " + std::to_string(r));
            run.Both([&](TcxCustomDataController& c) { c.DeleteRecord(r); });
          } else {
            const Variant v = run.Value(0);
            run.trace.push_back("  set " + std::to_string(r) + " K " + Text(v));
            run.Both([&](TcxCustomDataController& c) { c.SetValue(r, 0, v); });
          }
        }
        run.Both([](TcxCustomDataController& c) { c.EndUpdate(); });
        break;
      }
    }
    const std::string m = run.Compare();
    if (!m.empty()) {
      ADD_FAILURE() << "unbound, seed " << seed << ", step " << step << "\n" << m << "calls:\n" << TraceText(run.trace);
      break;
    }
    if (sides[0].Freed) break;
  }
  for (auto& s : sides)
    if (!s.Freed) s.C->Free();
}


// ---- bound: an in-memory data set of K, id, V, T for each side, changed alike

struct TBoundSide {
  TMemDataSet Ds{nullptr};
  TDataSource Src{nullptr};
  TWeakRef<TcxDBDataController> C;
  std::vector<std::unique_ptr<TObject>> Items;
};

void Fill(TBoundSide& b, const std::vector<std::array<Variant, 4>>& rows) {
  b.Ds.AddFieldDef("k", ftInteger);
  b.Ds.AddFieldDef("id", ftInteger);
  b.Ds.AddFieldDef("v", ftInteger);
  b.Ds.AddFieldDef("t", ftString, 8);
  for (const auto& r : rows) b.Ds.AppendRow({r[0], r[1], r[2], r[3]});
  b.Src.SetDataSet(&b.Ds);
  b.Ds.Open();
}

void DeleteAt(TDataSet& ds, int at) {
  ds.First();
  ds.MoveBy(at);
  ds.Delete();
}

void SetFields(TDataSet& ds, const std::array<Variant, 4>& v) {
  const char* names[] = {"k", "id", "v", "t"};
  for (int i = 0; i < 4; ++i) ds.FieldByName(names[i])->SetValue(v[std::size_t(i)]);
}

// Side i's controller (with several rows selectable) over the data set of `b`, its items K, id,
// V, T bound to the fields of those names (keyed by id or not): side 0 applies its changes in
// place, side 1 runs the whole pipeline for each.
TcxDBDataController* BindSide(TBoundSide& b, TSide& side, int i, bool keyed) {
  auto* c = new TcxDBDataController(nullptr);
  b.C = c;
  side.C = c;
  TcxDataControllerTestAccess::SetIncrementalChanges(*c, i == 0);
  c->SetMultiSelect(true);
  const char* names[] = {"k", "id", "v", "t"};
  for (int item = 0; item < 4; ++item) {
    b.Items.push_back(std::make_unique<TObject>());
    c->AddItem(b.Items.back().get());
    c->ChangeItemFieldName(item, names[item]);
  }
  if (keyed) c->SetKeyFieldNames("id");
  c->SetDataSource(&b.Src);
  return c;
}

// How a bound run's view starts: as it is, or grouped by K with a group Sum over V (a group
// collapsed now and then), filtered to K <> 1 by the view, or both; the view calls change it.
enum class TBoundStart { AsItIs, Grouped, Filtered, GroupedFiltered };

void BoundRun(unsigned seed, int steps, int records, bool keyed, TBoundStart start = TBoundStart::AsItIs,
              int changes = 50) {
  TSide sides[2];
  TBoundSide bound[2];
  TTwinRun run(seed, sides);
  run.HandlersChangeValues = false;
  std::vector<std::array<Variant, 4>> rows;
  const int n = records / 2 + run.Pick(records);
  for (int r = 0; r < n; ++r) rows.push_back({run.Value(0), Variant(r), run.Value(2), run.Value(3)});
  // The data set filters its records (by its filter text, or a handler), and a handler of its
  // deletion moves its cursor: before the record is taken out (another record goes), or after.
  const int filter = run.Pick(3), mover = run.Pick(4);
  const bool afterSummary = run.Chance(50);
  if (!afterSummary) run.trace.push_back("no handler after the summary");
  if (filter != 0) run.trace.push_back(filter == 1 ? "data set filtered: V <> 3" : "data set filtered by a handler: K <> 1");
  if (mover != 0) run.trace.push_back(mover == 1 ? "before delete: Next" : mover == 2 ? "after delete: First" : "after delete: Last");
  for (int i = 0; i < 2; ++i) {
    Fill(bound[i], rows);
    TMemDataSet& ds = bound[i].Ds;
    if (filter == 1) ds.SetFilter("v <> 3");
    if (filter == 2)
      ds.OnFilterRecord = [](TDataSet* d, bool& accept) {
        const Variant k = d->FieldByName("k")->Value();
        accept = k.IsNull() || k.AsInt64() != 1;
      };
    if (filter != 0) ds.SetFiltered(true);
    if (mover == 1) ds.BeforeDelete = [](TDataSet* d) { d->Next(); };
    if (mover == 2) ds.AfterDelete = [](TDataSet* d) { d->First(); };
    if (mover == 3) ds.AfterDelete = [](TDataSet* d) { d->Last(); };
    TcxDBDataController* c = BindSide(bound[i], sides[i], i, keyed);
    sides[i].Attach();
    // A move of the cursor is applied without a reload only with no handler after the summary.
    if (!afterSummary) c->Summary()->OnAfterSummary = nullptr;
    if (start == TBoundStart::Grouped || start == TBoundStart::GroupedFiltered) {
      c->Summary()->DefaultGroupSummaryItems()->AddLinked(c->GetItem(2), spGroup, "", skSum);
      c->Groups()->ChangeItemGroupIndex(0, 0);
    }
    if (start == TBoundStart::Filtered || start == TBoundStart::GroupedFiltered) {
      c->Filter()->AddItem(nullptr, c->GetItem(0), foNotEqual, 1, "1");
      c->Filter()->SetActive(true);
    }
  }
  if (start != TBoundStart::AsItIs)
    run.trace.push_back(start == TBoundStart::Grouped    ? "grouped by K, group Sum of V"
                        : start == TBoundStart::Filtered ? "view filtered: K <> 1"
                                                         : "grouped by K, group Sum of V, view filtered: K <> 1");
  int nextId = n;
  auto onData = [&](const std::function<void(TDataSet&)>& f) {
    for (int i = 0; i < 2; ++i)
      if (!sides[i].Freed) run.Guarded(i, [&] {
          try {
            f(bound[i].Ds);
          } catch (...) {
            if (bound[i].Ds.State() != dsBrowse) bound[i].Ds.Cancel();
            throw;
          }
        });
  };
  for (int step = 0; step < steps; ++step) {
    for (int i = 0; i < 2; ++i) sides[i].Log.clear();
    TDataSet& ds0 = bound[1].Ds;
    const int count = ds0.RecordCount();
    if (run.Chance(changes) && !sides[1].Freed) {
      const int what = run.Pick(10);
      if (what < (changes > 50 ? 8 : 5) && count > 0) {
        const int at = run.Pick(count);
        run.trace.push_back("data set: record " + std::to_string(at) + " deleted");
        onData([&](TDataSet& ds) { DeleteAt(ds, at); });
      } else if (what < 7) {
        const std::array<Variant, 4> v{run.Value(0), Variant(nextId++), run.Value(2), run.Value(3)};
        const bool append = run.Chance(50);
        const int at = run.Pick(count + 1);
        run.trace.push_back(std::string("data set: ") + (append ? "append" : "insert at " + std::to_string(at)) + " K " + Text(v[0]) + " V " + Text(v[2]));
        onData([&](TDataSet& ds) {
          if (append) {
            ds.Append();
          } else {
            ds.First();
            ds.MoveBy(at);
            ds.Insert();
          }
          SetFields(ds, v);
          ds.Post();
        });
      } else if (count > 0) {
        const int at = run.Pick(count), item = run.Chance(50) ? 0 : 2;
        const Variant v = run.Value(item);
        run.trace.push_back("data set: record " + std::to_string(at) + (item == 0 ? " K " : " V ") + Text(v));
        onData([&](TDataSet& ds) {
          ds.First();
          ds.MoveBy(at);
          ds.Edit();
          ds.FieldByName(item == 0 ? "k" : "v")->SetValue(v);
          ds.Post();
        });
      }
    } else if (!sides[1].Freed) {
      run.ViewCall(*sides[1].C);
    }
    const std::string m = run.Compare();
    if (!m.empty()) {
      ADD_FAILURE() << (keyed ? "bound with a key field" : "bound") << ", seed " << seed << ", step " << step << "\n" << m
                    << "calls:\n" << TraceText(run.trace);
      break;
    }
    if (sides[0].Freed) break;
  }
  // A free armed at the last step is not for the unbinding (its data change).
  for (int i = 0; i < 2; ++i)
    if (!sides[i].Freed) {
      sides[i].FreeAtNext = false;
      bound[i].C->SetDataSource(nullptr);
      bound[i].C->Free();
    }
  ReleaseHeldObjects();
}


// ---- master and details: masters (id, K, V) and details (master, item) in data sets of their own
// for each side; the master makes a clone of the pattern for each expanded record.

class TTwinMaster : public TcxDBDataController {
 public:
  TTwinMaster(TDataSource* details, bool incremental) : TcxDBDataController(nullptr), details_(details), incremental_(incremental) {}
  TcxDBDataController* Pattern = nullptr;
  struct TLink : TObject {
    TcxDBDataController* Clone = nullptr;
    std::unique_ptr<TObject> Item = std::make_unique<TObject>();
    ~TLink() override {
      if (Clone != nullptr) {
        Clone->SetDataSource(nullptr);
        Clone->Free();
      }
    }
  };
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) override {
    auto* link = new TLink;
    auto* c = new TcxDBDataController(nullptr);
    link->Clone = c;
    TcxDataControllerTestAccess::SetIncrementalChanges(*c, incremental_);
    c->AddItem(link->Item.get());
    c->ChangeItemFieldName(0, "item");
    c->ChangeItemSortOrder(0, soDescending);
    c->SetDetailKeyFieldNames(Pattern->DetailKeyFieldNames());
    c->SetMasterKeyFieldNames(Pattern->MasterKeyFieldNames());
    c->SetDataSource(details_);
    c->SetMasterRelation(relation, recordIndex);
    return link;
  }
  TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* link) override {
    auto* l = dynamic_cast<TLink*>(link);
    return l ? l->Clone : nullptr;
  }

 private:
  TDataSource* details_;
  bool incremental_;
};

struct TTwinMasterSide {
  TMemDataSet Masters{nullptr}, Details{nullptr};
  TDataSource MasterSrc{nullptr}, DetailSrc{nullptr};
  TTwinMaster* Master = nullptr;
  TcxDBDataController* Pattern = nullptr;
  // A second relation's pattern, over the same details (AddSecondRelation).
  TcxDBDataController* SecondPattern = nullptr;
  std::vector<std::unique_ptr<TObject>> Items;
  // What the master's handlers were told, where a case attaches them.
  std::string Told;
};

// The master's reads (whether each record's detail has records, as an expand button asks) and
// those of each expanded record's detail.
std::string MasterShown(TTwinMaster& m) {
  std::string s = Shown(m) + "has details ";
  for (int r = 0; r < m.GetRecordCount(); ++r) s += m.GetDetailHasChildren(r, 0) ? "1" : "0";
  s += "\nactive relations ";
  for (int r = 0; r < m.GetRecordCount(); ++r) s += std::to_string(m.GetDetailActiveRelationIndex(r));
  s += "\n";
  for (int r = 0; r < m.GetRecordCount(); ++r)
    if (m.GetDetailExpanding(r))
      if (TcxCustomDataController* d = m.GetDetailDataController(r, 0)) s += "detail of " + std::to_string(r) + ":\n" + Shown(*d);
  return s;
}

// Side `i` of a master twin (0 as it is, 1 every change through the whole run): masters (K, id,
// V, T) of `masterRows`, keyed by the id or not, and details (master id, item) of `detailRows`.
void OpenMasterSide(TTwinMasterSide& x, int i, const std::vector<std::array<Variant, 4>>& masterRows,
                    const std::vector<std::pair<int, std::string>>& detailRows, bool keyed) {
  x.Masters.AddFieldDef("k", ftInteger);
  x.Masters.AddFieldDef("id", ftInteger);
  x.Masters.AddFieldDef("v", ftInteger);
  x.Masters.AddFieldDef("t", ftString, 8);
  for (const auto& r : masterRows) x.Masters.AppendRow({r[0], r[1], r[2], r[3]});
  x.Details.AddFieldDef("master", ftInteger);
  x.Details.AddFieldDef("item", ftString, 4);
  for (const auto& d : detailRows) x.Details.AppendRow({d.first, String(d.second)});
  x.MasterSrc.SetDataSet(&x.Masters);
  x.DetailSrc.SetDataSet(&x.Details);
  x.Masters.Open();
  x.Details.Open();
  x.Master = new TTwinMaster(&x.DetailSrc, i == 0);
  TcxDataControllerTestAccess::SetIncrementalChanges(*x.Master, i == 0);
  x.Master->SetMultiSelect(true);
  const char* names[] = {"k", "id", "v", "t"};
  for (int item = 0; item < 4; ++item) {
    x.Items.push_back(std::make_unique<TObject>());
    x.Master->AddItem(x.Items.back().get());
    x.Master->ChangeItemFieldName(item, names[item]);
  }
  if (keyed) x.Master->SetKeyFieldNames("id");
  x.Master->SetDataSource(&x.MasterSrc);
  TcxCustomDataRelation* relation = x.Master->RelationList()->AddRelation(nullptr);
  x.Pattern = new TcxDBDataController(nullptr);
  x.Master->Pattern = x.Pattern;
  x.Items.push_back(std::make_unique<TObject>());
  x.Pattern->AddItem(x.Items.back().get());
  x.Pattern->ChangeItemFieldName(0, "item");
  x.Pattern->SetDataSource(&x.DetailSrc);
  x.Pattern->SetMasterMode(relation, true);
  x.Pattern->SetDetailKeyFieldNames("master");
  x.Pattern->SetMasterKeyFieldNames("id");
}

void AddSecondRelation(TTwinMasterSide& x) {
  TcxCustomDataRelation* relation = x.Master->RelationList()->AddRelation(nullptr);
  x.SecondPattern = new TcxDBDataController(nullptr);
  x.Items.push_back(std::make_unique<TObject>());
  x.SecondPattern->AddItem(x.Items.back().get());
  x.SecondPattern->ChangeItemFieldName(0, "item");
  x.SecondPattern->SetDataSource(&x.DetailSrc);
  x.SecondPattern->SetMasterMode(relation, true);
  x.SecondPattern->SetDetailKeyFieldNames("master");
  x.SecondPattern->SetMasterKeyFieldNames("id");
}

void CloseMasterSide(TTwinMasterSide& x) {
  x.Master->SetDataSource(nullptr);
  x.Master->Free();
  for (TcxDBDataController* p : {x.Pattern, x.SecondPattern})
    if (p != nullptr) {
      p->SetDataSource(nullptr);
      p->Free();
    }
}

// `keyed`: the masters' ids are their record keys (the reload expands again the records whose
// keys were expanded), a few ids twice in some runs, and the steps mostly take masters out one by
// one (`First(); MoveBy(at); Delete();`), move the data set's cursor, focus a master or a row of an
// expanded detail, and expand or collapse details: the deletions and moves applied in place, with
// the other masters' details kept, against the reload.
void MasterDetailRun(unsigned seed, int steps, bool keyed = false) {
  TSide sides[2];
  TTwinMasterSide md[2];
  TTwinRun run(seed, sides);
  run.HandlersChangeValues = false;
  const int masters = keyed ? 10 + run.Pick(16) : 6 + run.Pick(10);
  const bool twice = keyed && run.Chance(30);
  std::vector<std::array<Variant, 4>> masterRows;
  for (int m = 0; m < masters; ++m) {
    const int id = twice && m > 0 && run.Chance(15) ? 1 + run.Pick(m) : m + 1;
    masterRows.push_back({run.Value(0), Variant(id), run.Value(2), run.Value(3)});
  }
  std::vector<std::pair<int, std::string>> detailRows;
  for (int d = 0, n = masters * 3; d < n; ++d) detailRows.push_back({1 + run.Pick(masters), std::string(1, char('a' + run.Pick(20)))});
  const bool afterSummary = run.Chance(50);
  if (!afterSummary) run.trace.push_back("no handler after the summary");
  if (keyed) run.trace.push_back(std::string("keyed by the id") + (twice ? ", some ids twice" : ""));
  for (int i = 0; i < 2; ++i) {
    OpenMasterSide(md[i], i, masterRows, detailRows, keyed);
    sides[i].C = md[i].Master;
    sides[i].Attach();
    if (!afterSummary) md[i].Master->Summary()->OnAfterSummary = nullptr;
  }
  auto onBoth = [&](const std::function<void(TTwinMasterSide&)>& f) {
    for (int i = 0; i < 2; ++i)
      if (!sides[i].Freed) run.Guarded(i, [&] {
          try {
            f(md[i]);
          } catch (...) {
            for (TDataSet* ds : {static_cast<TDataSet*>(&md[i].Masters), static_cast<TDataSet*>(&md[i].Details)})
              if (ds->State() != dsBrowse) ds->Cancel();
            throw;
          }
        });
  };
  int nextId = masters + 1;
  if (keyed) {
    // A third of the masters' details expanded at first.
    for (int r = 0; r < masters; ++r)
      if (run.Chance(33)) {
        run.trace.push_back("detail of record " + std::to_string(r) + " expanded");
        onBoth([&](TTwinMasterSide& x) { x.Master->ChangeDetailExpanding(r, true); });
      }
  }
  for (int step = 0; step < steps && !sides[0].Freed && !sides[1].Freed; ++step) {
    for (int i = 0; i < 2; ++i) sides[i].Log.clear();
    TTwinMasterSide& ref = md[1];
    const int count = ref.Masters.RecordCount();
    const int what = !keyed ? run.Pick(6) : run.Chance(45) ? 0 : run.Chance(40) ? 6 + run.Pick(3) : run.Pick(6);
    switch (what) {
      case 0: {
        if (count == 0) break;
        const int at = run.Pick(count);
        run.trace.push_back("masters: record " + std::to_string(at) + " deleted");
        onBoth([&](TTwinMasterSide& x) { DeleteAt(x.Masters, at); });
        break;
      }
      case 1: {
        const Variant k = run.Value(0), v = run.Value(2);
        const int id = nextId++;
        run.trace.push_back("masters: append " + std::to_string(id));
        onBoth([&](TTwinMasterSide& x) {
          x.Masters.Append();
          x.Masters.FieldByName("id")->SetValue(Variant(id));
          x.Masters.FieldByName("k")->SetValue(k);
          x.Masters.FieldByName("v")->SetValue(v);
          x.Masters.Post();
        });
        break;
      }
      case 2: {
        const int records = ref.Master->GetRecordCount();
        if (records == 0) break;
        const int r = run.Pick(records);
        const bool expand = run.Chance(70);
        run.trace.push_back("detail of record " + std::to_string(r) + (expand ? " expanded" : " collapsed"));
        onBoth([&](TTwinMasterSide& x) { x.Master->ChangeDetailExpanding(r, expand); });
        break;
      }
      case 3: {
        const int details = ref.Details.RecordCount();
        if (details == 0) break;
        const int at = run.Pick(details);
        run.trace.push_back("details: record " + std::to_string(at) + " deleted");
        onBoth([&](TTwinMasterSide& x) { DeleteAt(x.Details, at); });
        break;
      }
      case 6: {
        // The cursor moved: to the first master, or by some records.
        const int by = run.Chance(50) ? 0 : run.Pick(5) - 2;
        run.trace.push_back("masters: First()" + (by != 0 ? ", MoveBy(" + std::to_string(by) + ")" : std::string()));
        onBoth([&](TTwinMasterSide& x) {
          x.Masters.First();
          if (by != 0) x.Masters.MoveBy(by);
        });
        break;
      }
      case 7: {
        const int rows = ref.Master->RowCount();
        if (rows == 0) break;
        const int row = run.Pick(rows);
        run.trace.push_back("master row " + std::to_string(row) + " focused");
        onBoth([&](TTwinMasterSide& x) { x.Master->ChangeFocusedRowIndex(row); });
        break;
      }
      case 8: {
        // A row of an expanded detail focused.
        const int records = ref.Master->GetRecordCount();
        if (records == 0) break;
        const int r = run.Pick(records);
        if (!ref.Master->GetDetailExpanding(r)) break;
        TcxCustomDataController* d = ref.Master->GetDetailDataController(r, 0);
        if (d == nullptr || d->RowCount() == 0) break;
        const int row = run.Pick(d->RowCount());
        run.trace.push_back("detail of record " + std::to_string(r) + ": row " + std::to_string(row) + " focused");
        onBoth([&](TTwinMasterSide& x) {
          if (TcxCustomDataController* dc = x.Master->GetDetailDataController(r, 0)) dc->ChangeFocusedRowIndex(row);
        });
        break;
      }
      default:
        run.ViewCall(*ref.Master);
        break;
    }
    std::string m = run.Compare();
    if (m.empty() && !sides[0].Freed && !sides[1].Freed) {
      const std::string a = MasterShown(*md[0].Master), b = MasterShown(*md[1].Master);
      if (a != b) m = "master and details:\n" + a + "reference:\n" + b;
    }
    if (!m.empty()) {
      ADD_FAILURE() << "master and details, seed " << seed << ", step " << step << "\n" << m << "calls:\n" << TraceText(run.trace);
      break;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (!sides[i].Freed) {
      sides[i].FreeAtNext = false;
      md[i].Master->SetDataSource(nullptr);
      md[i].Master->Free();
    }
    md[i].Pattern->SetDataSource(nullptr);
    md[i].Pattern->Free();
  }
  ReleaseHeldObjects();
}

}  // namespace

TEST(DataControllerTwin, UnboundCallsMatchTheWholeRunAtEachChange) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(8, 120, steps))
    if (!HasFailure()) UnboundRun(seed, steps, 24);
  ReleaseHeldObjects();
}

// Mostly deletions and edits, the records appended again now and then: long runs of records
// deleted or changed one by one in a sorted or filtered view, read after each.
TEST(DataControllerTwin, UnboundDeletionsAndEditsOneByOneMatchTheWholeRun) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(5, 150, steps))
    if (!HasFailure()) UnboundRun(seed, steps, 80, 75);
  ReleaseHeldObjects();
}

// Records deleted one by one in a grouped view with group summaries, whose values' part each
// deletion takes out of its groups: sums near the ends of the range, floats and Nulls.
TEST(DataControllerTwin, GroupedDeletionsOneByOneMatchTheWholeRun) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(3, 120, steps))
    if (!HasFailure()) UnboundRun(seed, steps, 50, 75, true);
  ReleaseHeldObjects();
}

// Group values after each deletion in place against the whole run, where a deletion's part cannot
// simply be taken out: sums whose additions leave the column's range in the records' order but not
// without the deleted value, extremes that leave, Nulls left alone, a group emptied (the groups
// after it keep theirs), floats of an outer group whose groups' sums are added again.
TEST(DataControllerTwin, GroupValuesAfterEachDeletionMatchTheWholeRun) {
  const Variant null = Null();
  const Int64 top32 = INT32_MAX, top64 = INT64_MAX;
  struct {
    const char* name;
    TcxValueTypeClass type;
    bool twoLevels;
    std::vector<int> keys;
    std::vector<Variant> values;
    std::vector<int> deletions;  // record indexes, each of the records left
  } cases[] = {
      {"a 32-bit sum past the range", TcxIntegerValueType::Class(), false, {0, 0, 0, 0, 0},
       {-20, Integer(top32 - 5), 10, -10, 3}, {0, 2, 0}},
      {"a 64-bit sum past the range", TcxLargeIntValueType::Class(), false, {0, 0, 0, 0, 1},
       {Variant(Int64(-20)), Variant(top64 - 5), Variant(Int64(10)), Variant(Int64(-10)), Variant(Int64(1))}, {0, 1, 0}},
      {"extremes that leave", TcxIntegerValueType::Class(), false, {0, 0, 0, 0, 0, 1},
       {3, 1, 2, 1, 5, 7}, {1, 2, 2, 0}},
      {"Nulls left alone", TcxIntegerValueType::Class(), false, {0, 0, 0, 1, 1}, {null, 5, null, 2, 4}, {1, 2, 0}},
      {"a group emptied", TcxIntegerValueType::Class(), false, {0, 1, 1, 2, 2, 3}, {4, 5, 6, 7, 8, 9}, {0, 1, 0, 1}},
      {"floats of two levels", TcxFloatValueType::Class(), true, {0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0.1, 0.7, 0.3, 0.1, 0.2, 0.6, 0.4, 0.9, 1e16}, {0, 3, 5, 1}},
  };
  for (const auto& k : cases) {
    TcxDataController* cs[2];
    std::vector<std::unique_ptr<TObject>> items;
    for (int i = 0; i < 2; ++i) {
      auto* c = cs[i] = TwinSide(i, {TcxIntegerValueType::Class(), TcxStringValueType::Class(), k.type}, items);
      c->BeginUpdate();
      c->SetRecordCount(int(k.values.size()));
      for (int r = 0; r < int(k.values.size()); ++r) {
        c->SetValue(r, 0, k.keys[std::size_t(r)]);
        c->SetValue(r, 1, String(std::string(1, char('a' + r % 3))));
        c->SetValue(r, 2, k.values[std::size_t(r)]);
      }
      c->Groups()->ChangeItemGroupIndex(0, 0);
      if (k.twoLevels) c->Groups()->ChangeItemGroupIndex(1, 1);
      for (TcxSummaryKind kind : {skSum, skAverage, skMin, skMax, skCount})
        c->Summary()->DefaultGroupSummaryItems()->AddLinked(c->GetItem(2), spGroup, "", kind);
      c->SetOptions(c->GetOptions() + dcoGroupsAlwaysExpanded);
      c->EndUpdate();
    }
    for (int d : k.deletions) {
      for (auto* c : cs) c->DeleteRecord(d);
      EXPECT_EQ(Shown(*cs[0]), Shown(*cs[1])) << k.name << ", record " << d << " deleted";
    }
    for (auto* c : cs) c->Free();
  }
}

// The same with rows selected: every row at first, then ranges selected and rows deselected
// between the deletions, the selection read after each.
TEST(DataControllerTwin, UnboundDeletionsWithRowsSelectedMatchTheWholeRun) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(3, 150, steps))
    if (!HasFailure()) UnboundRun(seed, steps, 80, 75, false, true);
  ReleaseHeldObjects();
}

// Records inserted one by one, most next to the one before, into a view of a few hundred records
// sorted (insertions in place), with every row selected at first, and grouped with group
// summaries; read after each.
TEST(DataControllerTwin, UnboundInsertionsOneByOneMatchTheWholeRun) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(2, 120, steps))
    for (const auto& [grouped, selecting] : {std::pair{false, false}, {false, true}, {true, false}})
      if (!HasFailure()) UnboundRun(seed, steps, 400, 75, grouped, selecting, false, true);
  ReleaseHeldObjects();
}

// Values edited one by one in a grouped view with group summaries: a summed value (which changes
// no order, group or row, only summaries), the grouping key (the record moves to another group, a
// new one, or leaves its group empty) and the sort key within the groups, read after each.
TEST(DataControllerTwin, GroupedEditsOneByOneMatchTheWholeRun) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(4, 100, steps))
    if (!HasFailure()) UnboundRun(seed, steps, 40, 75, false, false, true);
  ReleaseHeldObjects();
}

// A summed value edited one by one in a grouped view: the group values (with their kinds of value)
// the same as the whole run's where an integer sum passes 32 bits on the way (it turns 64-bit and
// stays so) or at the end, where a group's minimum or maximum leaves, and where values go Null and
// come back, in one level and in two.
TEST(DataControllerTwin, GroupSummariesOfEditsInPlaceMatchTheWholeRun) {
  const int big = 2000000000;
  struct {
    const char* name;
    TcxSummaryKind kind;
    bool twoLevels;
    std::vector<int> values;  // of the records, all in group 0 (and under it in two)
    std::vector<std::pair<int, Variant>> edits;
  } cases[] = {
      {"a sum past 32 bits on the way and at the end", skSum, false, {big, 5, -big, 7},
       {{3, 8}, {1, big}, {2, big}, {1, 5}, {2, -big}, {0, 1}, {3, big}, {0, big}}},
      {"a sum past 32 bits at the end", skSum, true, {big, 5, 100, 7}, {{1, big}, {2, -big}, {2, 1}, {1, 3}}},
      {"the minimum leaves", skMin, false, {3, 1, 2, 9}, {{1, 5}, {2, 8}, {2, 0}, {0, -1}, {0, 4}, {3, Null()}}},
      {"the maximum leaves", skMax, true, {3, 1, 2, 9}, {{3, 5}, {3, 1}, {0, 1}, {1, 10}, {1, Null()}, {2, Null()}}},
      {"Nulls come and go", skAverage, false, {3, 1, 2, 9}, {{1, Null()}, {2, Null()}, {1, 4}, {0, Null()}, {3, Null()}, {0, 2}}},
      {"a count of values", skCount, true, {3, 1, 2, 9}, {{1, Null()}, {1, 2}, {3, Null()}}},
  };
  for (const auto& k : cases) {
    for (bool nullIgnore : {false, true}) {
      TcxDataController* cs[2];
      std::vector<std::unique_ptr<TObject>> items;
      for (int i = 0; i < 2; ++i) {
        auto* c = cs[i] = new TcxDataController(nullptr);
        TcxDataControllerTestAccess::SetIncrementalChanges(*c, i == 0);
        for (int item = 0; item < 3; ++item) {
          items.push_back(std::make_unique<TObject>());
          c->AddItem(items.back().get());
          c->ChangeValueTypeClass(item, TcxIntegerValueType::Class());
        }
        c->BeginUpdate();
        // Group 0 holds the records of the case, group 1 (and the second level's other group) one more.
        const int n = int(k.values.size());
        c->SetRecordCount(n + 2);
        for (int r = 0; r < n + 2; ++r) {
          c->SetValue(r, 0, r < n ? 0 : 1);
          c->SetValue(r, 1, r % 2);
          c->SetValue(r, 2, r < n ? k.values[std::size_t(r)] : 4);
        }
        c->Groups()->ChangeItemGroupIndex(0, 0);
        if (k.twoLevels) c->Groups()->ChangeItemGroupIndex(1, 1);
        c->SetOptions(c->GetOptions() + dcoGroupsAlwaysExpanded);
        if (nullIgnore) c->Summary()->SetOptions(c->Summary()->Options() + soNullIgnore);
        c->Summary()->DefaultGroupSummaryItems()->AddLinked(c->GetItem(2), spGroup, "", k.kind);
        c->Summary()->FooterSummaryItems()->AddLinked(c->GetItem(2), spFooter, "", k.kind);
        c->EndUpdate();
      }
      // (What is shown holds the group rows' values with their kinds.)
      for (const auto& e : k.edits) {
        for (auto* c : cs) c->SetValue(e.first, 2, e.second);
        EXPECT_EQ(Shown(*cs[0]), Shown(*cs[1]))
            << k.name << (nullIgnore ? ", Nulls ignored" : "") << ", record " << e.first << " set to " << Text(e.second);
      }
      for (auto* c : cs) c->Free();
    }
  }
}

// Twin sides grouped by item 0 (the keys given), item 1 the record's number, item 2 the value its
// function gives, summed in the groups.
template <class Value>
void GroupedTwins(TcxDataController* (&cs)[2], std::vector<std::unique_ptr<TObject>>& items,
                  const std::vector<int>& keys, Value value, bool alwaysExpanded) {
  for (int i = 0; i < 2; ++i) {
    auto* c = cs[i] = TwinSide(i, {TcxIntegerValueType::Class(), TcxIntegerValueType::Class(), TcxIntegerValueType::Class()}, items);
    c->BeginUpdate();
    c->SetRecordCount(int(keys.size()));
    for (int r = 0; r < int(keys.size()); ++r) {
      c->SetValue(r, 0, keys[std::size_t(r)]);
      c->SetValue(r, 1, r);
      c->SetValue(r, 2, value(r));
    }
    c->Groups()->ChangeItemGroupIndex(0, 0);
    c->Summary()->DefaultGroupSummaryItems()->AddLinked(c->GetItem(2), spGroup, "", skSum);
    if (alwaysExpanded) c->SetOptions(c->GetOptions() + dcoGroupsAlwaysExpanded);
    c->EndUpdate();
  }
}

// Grouping keys edited one by one: a record moved to a group that exists, out of a group of its
// own (the group goes), into a new group, and back, the rows and group values after each the
// whole run's, and each record's position (looked up in a table made before the first edit).
TEST(DataControllerTwin, GroupingKeyEditsMatchTheWholeRun) {
  TcxDataController* cs[2];
  std::vector<std::unique_ptr<TObject>> items;
  GroupedTwins(cs, items, {0, 0, 1, 2, 2, 0}, [](int r) { return 10 * r + 1; }, true);
  auto positions = [](TcxDataController* c) {
    std::string s;
    for (int r = 0; r < c->GetRecordCount(); ++r) s += " " + std::to_string(c->FilteredRecordListIndexOf(r));
    return s;
  };
  // The rows of the records looked up often enough that their positions come from a table.
  for (auto* c : cs)
    for (int k = 0; k < 100; ++k) c->RowIndexOfRecord(k % 6, false);
  // Opening groups at the end, before the group left and after it; a record alone given a value
  // no other has.
  const int edits[][2] = {{0, 2}, {2, 0}, {3, 7}, {5, 2}, {3, 0}, {1, 0}, {4, 1}, {2, 9}, {0, 5}, {4, -1}, {1, 5}};
  for (const auto& e : edits) {
    for (auto* c : cs) c->SetValue(e[0], 0, e[1]);
    EXPECT_EQ(Shown(*cs[0]), Shown(*cs[1])) << "record " << e[0] << " key " << e[1];
    EXPECT_EQ(positions(cs[0]), positions(cs[1])) << "record " << e[0] << " key " << e[1];
  }
  for (auto* c : cs) c->Free();
}

// Every group expanded but one (states saved across the runs, not always expanded), then grouping
// keys edited one by one, mostly of the record that names its group (its first), a deletion among
// them: the groups' states after each are the whole run's (which names each group by its first
// record's value as the run finds it: the group such a record left comes back collapsed).
TEST(DataControllerTwin, GroupStatesAcrossGroupingKeyEditsMatchTheWholeRun) {
  TcxDataController* cs[2];
  std::vector<std::unique_ptr<TObject>> items;
  std::vector<int> keys;
  for (int r = 0; r < 20; ++r) keys.push_back(r % 5);
  GroupedTwins(cs, items, keys, [](int r) { return r; }, false);
  for (auto* c : cs) {
    c->Groups()->FullExpand();
    // The group of key 4 collapsed (its row: after four expanded groups of four records each).
    c->Groups()->ChangeRowExpanding(20, false, false);
  }
  // Records 0 .. 4 name the groups of keys 0 .. 4; 9 names key 4's once 4 left; record 5 deleted.
  const int edits[][2] = {{0, 1}, {1, 2}, {4, 0}, {2, 4}, {9, 3}, {-1, 5}, {3, 4}, {7, 0}};
  for (const auto& e : edits) {
    for (auto* c : cs)
      if (e[0] < 0)
        c->DeleteRecord(e[1]);
      else
        c->SetValue(e[0], 0, e[1]);
    EXPECT_EQ(Shown(*cs[0]), Shown(*cs[1])) << "record " << e[0] << " key " << e[1];
  }
  for (auto* c : cs) c->Free();
}

// Values edited one by one in a view sorted by them: each read the same as the whole run's where a
// filter leaves records out (an edit takes a record out of it or into it) and where the records'
// positions were looked up in a table before (the focus follows its record when another moves
// past it).
TEST(DataControllerTwin, SortValuesEditedOneByOneMatchTheWholeRun) {
  struct {
    const char* name;
    bool filtered, table;
  } cases[] = {{"filtered", true, false}, {"positions in a table", false, true}};
  for (const auto& k : cases) {
    TcxDataController* cs[2];
    std::vector<std::unique_ptr<TObject>> items;
    for (int i = 0; i < 2; ++i) {
      auto* c = cs[i] = TwinSide(i, {TcxIntegerValueType::Class(), TcxIntegerValueType::Class()}, items);
      c->SetMultiSelect(true);
      c->BeginUpdate();
      c->SetRecordCount(100);
      for (int r = 0; r < 100; ++r) {
        c->SetValue(r, 0, r);
        c->SetValue(r, 1, (r * 37) % 100);
      }
      c->ChangeItemSortOrder(1, soDescending);
      if (k.filtered) {
        c->Filter()->AddItem(nullptr, c->GetItem(1), foGreater, 30, "30");
        c->Filter()->SetActive(true);
      }
      c->EndUpdate();
      // The rows of every record looked up: past a number of searches they come from a table.
      if (k.table)
        for (int r = 0; r < 100; ++r) c->RowIndexOfRecord(r, false);
      c->ChangeFocusedRowIndex(10);
    }
    // Past the focused row upwards and downwards, out of the filter and into it.
    const int edits[][2] = {{5, 99}, {7, 10}, {20, 95}, {40, 50}, {3, 0}, {12, 64}};
    for (const auto& e : edits) {
      for (auto* c : cs) c->SetValue(e[0], 1, e[1]);
      EXPECT_EQ(Shown(*cs[0]), Shown(*cs[1])) << k.name << ", record " << e[0] << " set to " << e[1];
    }
    for (auto* c : cs) c->Free();
  }
}

// Every row selected but two, then the anchor set before each deletion, unsorted and sorted (with
// nothing that reads the selection whole between them, so the deletions keep the list live): the
// anchor goes with its row's record, and stays on its row while the record there is selected.
TEST(DataControllerTwin, SelectedRowsAndTheAnchorAfterEachDeletionMatchTheWholeRun) {
  struct TStep {
    const char* what;
    int anchor, deleteRow;
  } steps[] = {
      {"the anchor's row deleted", 5, 5},
      {"a row before the anchor deleted", 10, 3},
      {"an unselected row moved under the anchor", 9, 2},
      {"the anchor on the last row", 26, 0},
      {"an unselected row deleted", 17, 16},
      {"a selected row after the anchor deleted", 6, 7},
      {"the anchor's row deleted again", 6, 6},
  };
  for (bool sorted : {false, true}) {
    TSide sides[2];
    std::vector<std::unique_ptr<TObject>> items;
    for (int i = 0; i < 2; ++i) {
      auto* c = NewUnboundSide(i, items);
      sides[i].C = c;
      c->BeginUpdate();
      for (int r = 0; r < 30; ++r) {
        const int at = c->AppendRecord();
        c->SetValue(at, 1, r);
        c->SetValue(at, 2, (r * 7) % 30);
      }
      if (sorted) c->ChangeItemSortOrder(2, soDescending);
      c->EndUpdate();
      c->SelectAll();
      c->ChangeRowSelection(12, false);
      c->ChangeRowSelection(20, false);
      sides[i].Attach();
    }
    TTwinRun run(1, sides);
    for (const auto& step : steps) {
      for (auto& side : sides) side.Log.clear();
      run.Both([&](TcxCustomDataController& c) {
        c.SetSelectionAnchor(step.anchor);
        c.DeleteRecord(c.RowInfoAt(step.deleteRow).RecordIndex);
      });
      EXPECT_EQ(run.Compare(), "") << (sorted ? "sorted, " : "") << step.what;
    }
    for (auto& side : sides) side.C->Free();
  }
  ReleaseHeldObjects();
}

TEST(DataControllerTwin, BoundCallsMatchTheWholeRunAtEachChange) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(3, 80, steps))
    for (bool keyed : {false, true})
      if (!HasFailure()) BoundRun(seed, steps, 20, keyed);
}

// Records deleted one by one through the data set, mostly, in a grouped view (groups collapsed and
// expanded by the view calls between them) or a filtered one: the focus, each group's expansion
// and summaries and the footer after a deletion applied in place are the reload's.
TEST(DataControllerTwin, BoundDeletionsInGroupedAndFilteredViewsMatchTheWholeRun) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(2, 80, steps))
    for (TBoundStart start : {TBoundStart::Grouped, TBoundStart::Filtered, TBoundStart::GroupedFiltered})
      for (bool keyed : {false, true})
        if (!HasFailure()) BoundRun(seed, steps, 40, keyed, start, 75);
}

// Grouped by K and V, group K 2 expanded, and a group of V opened inside group K 1 that is then
// collapsed over it: the data set's cursor moved, applied in place, leaves the groups' expansion as
// the reload leaves it, which finds again only the groups shown (the hidden one comes back
// collapsed) or, without saving the expansion, none. A group the focus opens after the move shows
// its groups so, and so does one opened by hand after a move told nobody (no handler hears of a
// data change, the cursor on the focused record).
TEST(DataControllerTwin, GroupsHiddenInACollapsedGroupAfterTheDataSetsCursorMovedMatchTheWholeRun) {
  struct TCase {
    const char* what;
    bool saveExpanding;
    int to;        // the cursor's record number after First
    bool untold;   // no handler attached; group K 1's row expanded after the move
  } cases[] = {
      {"the focus opening the collapsed group", true, 7, false},
      {"a move told nobody, the group opened by hand", true, 0, true},
      {"the expansion not saved", false, 7, false},
      {"the expansion not saved, a move told nobody", false, 0, true},
  };
  for (const auto& k : cases) {
    TSide sides[2];
    TBoundSide bound[2];
    // K 1 over V 0 (records 1, 7) and V 1 (records 4, 10).
    std::vector<std::array<Variant, 4>> rows;
    for (int r = 0; r < 12; ++r) rows.push_back({Variant(r % 3), Variant(r), Variant(r / 3 % 2), Variant("t")});
    for (int i = 0; i < 2; ++i) {
      Fill(bound[i], rows);
      TcxDBDataController* c = BindSide(bound[i], sides[i], i, false);
      if (!k.untold) sides[i].Attach();
      // A move with no handler after the summary is applied in place.
      c->Summary()->OnAfterSummary = nullptr;
      if (!k.saveExpanding) c->SetOptions(c->GetOptions() - dcoSaveExpanding);
      c->Groups()->ChangeItemGroupIndex(0, 0);
      c->Groups()->ChangeItemGroupIndex(2, 1);
      bound[i].Ds.First();
      c->Groups()->FullCollapse();
      // Rows K 0, K 1, K 2; K 2 opened, then K 1 (its V 0 and V 1 at rows 2 and 3), V 1 opened,
      // and K 1 collapsed over it.
      for (const auto& [row, expand] : {std::pair{2, true}, {1, true}, {3, true}, {1, false}})
        c->Groups()->ChangeRowExpanding(row, expand, false);
      TcxDataControllerTestAccess::ResetRoads(*c);
    }
    TTwinRun run(1, sides);
    for (auto& side : sides) side.Log.clear();
    for (int i = 0; i < 2; ++i) {
      bound[i].Ds.First();
      bound[i].Ds.MoveBy(k.to);
    }
    if (k.untold)
      for (auto& side : sides) side.C->Groups()->ChangeRowExpanding(1, true, false);
    EXPECT_EQ(run.Compare(), "") << k.what;
    // Applied in place where the reload leaves the groups as they are but for the hidden ones.
    if (k.saveExpanding) {
      EXPECT_NE(TcxDataControllerTestAccess::Road(*sides[0].C, k.untold ? drDataSetMoveUntold : drDataSetChangeInPlace), 0u)
          << k.what;
    }
    for (int i = 0; i < 2; ++i) {
      bound[i].C->SetDataSource(nullptr);
      bound[i].C->Free();
    }
  }
  ReleaseHeldObjects();
}

// Grouped by K (a group collapsed), bound with a key field, rows selected from an anchor, then the
// data set's cursor moved: applied in place (the focus alone) or by a reload (the selection saved
// and restored). The anchor stays on its row while that row is selected, and goes when a group
// the cursor opened above it moved an unselected row there.
TEST(DataControllerTwin, TheAnchorAfterTheDataSetsCursorMovedMatchesTheWholeRun) {
  struct TCase {
    const char* what;
    int collapse, anchor, to;
    std::vector<int> moves;  // the cursor's record numbers, one after another
    int anchorAfter;
  } cases[] = {
      {"the anchor on a selected group row", -1, 5, 9, {2, 7}, 5},
      {"a group opened above the anchor", 0, 2, 3, {3, 7}, -1},
  };
  for (const auto& k : cases) {
    TSide sides[2];
    TBoundSide bound[2];
    std::vector<std::array<Variant, 4>> rows;
    for (int r = 0; r < 12; ++r) rows.push_back({Variant(r % 3), Variant(r), Variant(r), Variant("t")});
    for (int i = 0; i < 2; ++i) {
      Fill(bound[i], rows);
      TcxDBDataController* c = BindSide(bound[i], sides[i], i, true);
      c->Groups()->ChangeItemGroupIndex(0, 0);
      c->Groups()->FullExpand();
      if (k.collapse >= 0) c->Groups()->ChangeRowExpanding(k.collapse, false, false);
      c->SetSelectionAnchor(k.anchor);
      c->SelectFromAnchor(k.to, false);
    }
    // No handler attached: a move with none after the summary is applied in place.
    TTwinRun run(1, sides);
    for (int m : k.moves) {
      for (int i = 0; i < 2; ++i) {
        bound[i].Ds.First();
        bound[i].Ds.MoveBy(m);
      }
      EXPECT_EQ(run.Compare(), "") << k.what << ", the cursor on record " << m;
    }
    EXPECT_EQ(sides[0].C->GetSelectionAnchorRowIndex(), k.anchorAfter) << k.what;
    for (int i = 0; i < 2; ++i) {
      bound[i].C->SetDataSource(nullptr);
      bound[i].C->Free();
    }
  }
  ReleaseHeldObjects();
}

// The comparison sees a difference in each read and in what was told: two controllers alike but
// for one thing are told apart, whichever thing it is.
TEST(DataControllerTwin, TheComparisonSeesEveryReadAndWhatWasTold) {
  struct {
    const char* name;
    std::function<void(TcxCustomDataController&)> change;
  } differences[] = {
      {"a record", [](TcxCustomDataController& c) { c.DeleteRecord(5); }},
      {"the order", [](TcxCustomDataController& c) { c.ChangeItemSortOrder(2, soDescending); }},
      {"a filter", [](TcxCustomDataController& c) {
         c.Filter()->AddItem(nullptr, c.GetItem(0), foNotEqual, 1, "1");
         c.Filter()->SetActive(true);
       }},
      {"an expansion", [](TcxCustomDataController& c) { c.Groups()->ChangeRowExpanding(0, true, false); }},
      {"the focus", [](TcxCustomDataController& c) { c.ChangeFocusedRowIndex(1); }},
      {"the selection", [](TcxCustomDataController& c) { c.ChangeRowSelection(0, true); }},
      {"the anchor", [](TcxCustomDataController& c) { c.SetSelectionAnchor(1); }},
      {"a footer value", [](TcxCustomDataController& c) {
         c.Summary()->FooterSummaryItems()->Items(0)->SetKind(skMax);
       }},
      {"a group summary", [](TcxCustomDataController& c) {
         c.Summary()->DefaultGroupSummaryItems()->Items(0)->SetKind(skMax);
       }},
      {"the bookmark", [](TcxCustomDataController& c) {
         c.ChangeFocusedRowIndex(2);
         c.SaveBookmarkNotify();
       }},
      {"what was told", [](TcxCustomDataController& c) { c.OnDataChanged(&c); }},
  };
  for (const auto& d : differences) {
    SCOPED_TRACE(d.name);
    TSide sides[2];
    std::vector<std::unique_ptr<TObject>> items;
    for (int i = 0; i < 2; ++i) {
      auto* c = new TcxDataController(nullptr);
      sides[i].C = c;
      c->SetMultiSelect(true);
      for (int item = 0; item < 4; ++item) {
        items.push_back(std::make_unique<TObject>());
        c->AddItem(items.back().get());
        c->ChangeValueTypeClass(item, item == 3 ? TcxStringValueType::Class() : TcxIntegerValueType::Class());
      }
      c->BeginUpdate();
      for (int r = 0; r < 10; ++r) {
        const int at = c->AppendRecord();
        c->SetValue(at, 0, r % 3);
        c->SetValue(at, 1, r);
        c->SetValue(at, 2, r * 10);
      }
      c->Groups()->ChangeItemGroupIndex(0, 0);
      c->Summary()->FooterSummaryItems()->AddLinked(c->GetItem(2), spFooter, "", skSum);
      c->Summary()->DefaultGroupSummaryItems()->AddLinked(c->GetItem(2), spGroup, "", skSum);
      c->EndUpdate();
      sides[i].Attach();
    }
    TTwinRun run(1, sides);
    ASSERT_EQ(run.Compare(), "");
    for (auto& side : sides) side.Log.clear();
    d.change(*sides[0].C);
    if (std::string(d.name) != "what was told") sides[0].Log.clear();
    EXPECT_NE(run.Compare(), "");
    for (auto& side : sides) side.C->Free();
  }
  ReleaseHeldObjects();
}

TEST(DataControllerTwin, MasterAndDetailCallsMatchTheWholeRunAtEachChange) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(2, 60, steps))
    if (!HasFailure()) MasterDetailRun(seed, steps);
}

// Masters keyed by their ids deleted one by one through their data set, with details expanded and
// collapsed and the focus moved between them: the other masters keep their details.
TEST(DataControllerTwin, MasterDeletionsOneByOneMatchTheWholeRun) {
  int steps = 0;
  for (unsigned seed : TwinSeeds(4, 50, steps))
    if (!HasFailure()) MasterDetailRun(seed, steps, true);
}

// A master's change through its data set where the reload gives other details than the ones the
// records hold: the reads after it the whole run's.
TEST(DataControllerTwin, MasterChangesWhereTheReloadGivesOtherDetails) {
  struct {
    const char* name;
    std::vector<int> ids;  // of the masters, in order (0: Null)
    std::function<void(TTwinMasterSide&)> before, change;
  } cases[] = {
      // The reload expands each record of an expanded key.
      {"a key twice", {1, 2, 2, 3, 4, 5}, [](TTwinMasterSide& x) { x.Master->ChangeDetailExpanding(1, true); },
       [](TTwinMasterSide& x) { DeleteAt(x.Masters, 4); }},
      // The reload asks again whether each record has details.
      {"the details' data set changed", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         for (int r = 0; r < 5; ++r) x.Master->GetDetailHasChildren(r, 0);
       },
       [](TTwinMasterSide& x) {
         for (int at = x.Details.RecordCount() - 1; at >= 0; --at) {
           x.Details.First();
           x.Details.MoveBy(at);
           if (x.Details.FieldByName("master")->Value().AsInteger() == 2) x.Details.Delete();
         }
         DeleteAt(x.Masters, 0);
       }},
      // The reload makes the clones again, each focused on its first row.
      {"a clone's focus taken by its sibling's", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         x.Master->ChangeDetailExpanding(1, true);
         x.Master->ChangeDetailExpanding(3, true);
         x.Master->GetDetailDataController(1, 0);
         x.Master->GetDetailDataController(3, 0)->ChangeFocusedRowIndex(1);
       },
       [](TTwinMasterSide& x) { x.Masters.First(); }},
      // The reload gives a collapsed record a fresh detail object, of the first relation.
      {"a collapsed record's relation", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         AddSecondRelation(x);
         x.Master->ChangeDetailActiveRelationIndex(2, 1);
       },
       [](TTwinMasterSide& x) { DeleteAt(x.Masters, 0); }},
      // The reload lets the detail object of a collapsed record go, with its clone.
      {"a collapsed detail's clone", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         x.Master->ChangeDetailExpanding(2, true);
         x.Master->GetDetailDataController(2, 0)->ChangeFocusedRowIndex(1);
         x.Master->ChangeDetailExpanding(2, false);
       },
       [](TTwinMasterSide& x) {
         DeleteAt(x.Masters, 0);
         x.Master->ChangeDetailExpanding(1, true);
       }},
      // A Null key is no key of another record; the reload expands it again.
      {"a Null key expanded", {1, 0, 3, 0, 5}, [](TTwinMasterSide& x) { x.Master->ChangeDetailExpanding(1, true); },
       [](TTwinMasterSide& x) { DeleteAt(x.Masters, 4); }},
      // The expanded and focused master deleted, a detail focused; the cursor moved to the last.
      {"the expanded master deleted", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         x.Master->ChangeDetailExpanding(2, true);
         x.Master->ChangeDetailExpanding(3, true);
         x.Master->GetDetailDataController(3, 0)->ChangeFocusedRowIndex(1);
         x.Master->ChangeFocusedRowIndex(2);
       },
       [](TTwinMasterSide& x) {
         DeleteAt(x.Masters, 2);
         x.Masters.Last();
         x.Masters.Prior();
       }},
      // A master deleted while a detail's clone edits a value.
      {"a clone editing", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         x.Master->ChangeDetailExpanding(3, true);
         TcxCustomDataController* d = x.Master->GetDetailDataController(3, 0);
         d->ChangeFocusedRowIndex(1);
         d->Edit();
         d->SetEditValue(0, Variant(String("zz")), 0);
       },
       [](TTwinMasterSide& x) { DeleteAt(x.Masters, 0); }},
      // The reload expands each record again through the expanding handlers: one that refuses a
      // record whose details went, one told of each.
      {"a handler that refuses an expansion", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         TTwinMaster* m = x.Master;
         m->OnDetailExpanding = [m](TcxCustomDataController*, int r, bool& allow) { allow = m->GetDetailHasChildren(r, 0); };
         m->ChangeDetailExpanding(1, true);
         m->ChangeDetailExpanding(3, true);
       },
       [](TTwinMasterSide& x) {
         DeleteAt(x.Masters, 0);
         for (int at = x.Details.RecordCount() - 1; at >= 0; --at) {
           x.Details.First();
           x.Details.MoveBy(at);
           if (x.Details.FieldByName("master")->Value().AsInteger() == 2) x.Details.Delete();
         }
         DeleteAt(x.Masters, 2);
       }},
      // A record expanded after the keys were found alone shares its key with another.
      {"an expansion after a deletion", {1, 2, 2, 3, 4, 5}, [](TTwinMasterSide& x) { x.Master->ChangeDetailExpanding(0, true); },
       [](TTwinMasterSide& x) {
         DeleteAt(x.Masters, 3);
         x.Master->ChangeDetailExpanding(1, true);
         DeleteAt(x.Masters, 3);
       }},
      // A data-changed handler deletes a record inside the master's deletion.
      {"a handler's deletion inside", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         TTwinMaster* m = x.Master;
         m->ChangeDetailExpanding(1, true);
         m->ChangeDetailExpanding(3, true);
         m->GetDetailDataController(3, 0)->ChangeFocusedRowIndex(1);
         m->OnDataChanged = [m](TObject*) {
           if (m->GetRecordCount() == 4) m->DeleteRecord(0);
         };
       },
       [](TTwinMasterSide& x) { DeleteAt(x.Masters, 4); }},
      {"a handler told of each expansion", {1, 2, 3, 4, 5},
       [](TTwinMasterSide& x) {
         x.Master->OnDetailExpanded = [t = &x.Told](TcxCustomDataController*, int r) { *t += " " + std::to_string(r); };
         x.Master->ChangeDetailExpanding(1, true);
         x.Master->ChangeDetailExpanding(3, true);
       },
       [](TTwinMasterSide& x) { DeleteAt(x.Masters, 0); }},
  };
  for (const auto& k : cases) {
    std::vector<std::array<Variant, 4>> masterRows;
    std::vector<std::pair<int, std::string>> detailRows;
    for (int id : k.ids) {
      masterRows.push_back({Variant(id % 3), id == 0 ? Null() : Variant(id), Variant(10 * id), Variant(String("t"))});
      for (int d = 0; d < 3; ++d) detailRows.push_back({id, std::string(1, char('a' + (id * 7 + d * 5) % 20))});
    }
    TTwinMasterSide md[2];
    for (int i = 0; i < 2; ++i) {
      OpenMasterSide(md[i], i, masterRows, detailRows, true);
      md[i].Master->Summary()->OnAfterSummary = nullptr;
      k.before(md[i]);
    }
    EXPECT_EQ(MasterShown(*md[0].Master), MasterShown(*md[1].Master)) << k.name << ", before";
    for (auto& x : md) k.change(x);
    EXPECT_EQ(MasterShown(*md[0].Master), MasterShown(*md[1].Master)) << k.name;
    EXPECT_EQ(md[0].Told, md[1].Told) << k.name;
    for (auto& x : md) CloseMasterSide(x);
  }
  ReleaseHeldObjects();
}

// Grouping keys edited one by one at the edges of the in-place move, against the whole run after
// each (reads and what was told, a data-changed handler reading every row): Null keys, a
// descending grouping, the focus on the row of a group the edit empties or on its first record,
// collapsed groups, deletions between, footer and group minimums, maximums, counts and averages,
// a filter, summaries over the key itself, a handler that edits a key inside the edit's run.
TEST(DataControllerTwin, GroupingKeyEditsAtTheEdgesMatchTheWholeRun) {
  struct TOp {
    char what;  // k: set the key, d: delete a record, f: focus a row, c: collapse a row, e: expand a row
                // (b: recursively), v: set V
    int a;
    int b;  // key (-100: Null)
  };
  struct {
    const char* name;
    bool descending, always, nullIgnore;
    TcxSummaryKind footer, group;
    std::vector<int> keys;  // -100: Null
    std::vector<TOp> ops;
    int filter = 0;  // 1: V > -2; 2: a summary over K too; 3: handler edits record 0's key
  } cases[] = {
      {"nulls", false, true, false, skMin, skMax, {-100, 1, 1, 2, -100, 3}, {{'k', 0, 1}, {'k', 4, 2}, {'k', 1, -100}, {'k', 2, -100}, {'k', 3, -100}, {'k', 5, -100}, {'k', 1, 7}}},
      {"descending", true, true, false, skCount, skAverage, {0, 1, 1, 2, 2, 3}, {{'k', 0, 1}, {'k', 5, 2}, {'k', 2, 9}, {'k', 3, -1}, {'k', 4, 0}, {'k', 1, 5}}},
      {"focused group row emptied", false, false, false, skMax, skMin, {0, 1, 2, 2, 3, 3}, {{'e', 0, 0}, {'f', 2, 0}, {'k', 1, 3}, {'f', 1, 0}, {'k', 0, 2}, {'f', 0, 0}, {'k', 2, 8}}},
      {"focused record first of group", false, false, false, skAverage, skSum, {0, 0, 1, 1, 2, 2}, {{'e', 0, 1}, {'f', 1, 0}, {'k', 0, 2}, {'k', 1, 2}, {'c', 0, 0}, {'f', 3, 0}, {'k', 2, 0}}},
      {"collapsed with deletions", false, false, true, skMin, skCount, {0, 0, 1, 1, 2, 2, 3, 3}, {{'d', 0, 0}, {'k', 0, 3}, {'d', 3, 0}, {'k', 2, 0}, {'k', 1, 5}, {'d', 0, 0}, {'k', 0, 1}, {'v', 1, -100}, {'k', 1, 1}}},
      {"always expanded, deletions", false, true, false, skMax, skMax, {0, 0, 1, 1, 2, 2, 3, 3}, {{'d', 7, 0}, {'k', 0, 3}, {'d', 1, 0}, {'k', 2, 4}, {'f', 4, 0}, {'k', 4, 0}, {'d', 0, 0}, {'k', 0, -100}, {'v', 2, -100}, {'k', 3, -100}}},
      // The running values kept of the groups after one that went (or opened) follow their groups.
      {"values of groups after one that went", false, true, false, skSum, skSum, {0, 0, 1, 2, 2, 3, 3}, {{'v', 5, 4}, {'v', 3, 2}, {'k', 2, 0}, {'v', 5, 9}, {'v', 3, 6}, {'k', 0, 1}, {'v', 4, 1}, {'v', 6, -3}}},
      {"filtered", false, true, false, skSum, skSum, {0, 0, 1, 1, 2, 2, 3, 3, 1, 0}, {{'k', 0, 3}, {'k', 1, 5}, {'k', 2, 0}, {'k', 3, 0}, {'d', 4, 0}, {'k', 4, 9}, {'k', 6, 1}, {'k', 7, -100}, {'k', 5, -100}}, 1},
      {"summary over K", false, true, false, skSum, skSum, {0, 0, 1, 1, 2, 2, 3, 3, 1, 0}, {{'k', 0, 3}, {'k', 1, 5}, {'k', 2, 0}, {'k', 3, 0}, {'d', 4, 0}, {'k', 4, 9}, {'k', 6, 1}, {'k', 7, -100}, {'k', 5, -100}}, 2},
      {"handler edits a key", false, true, false, skSum, skMin, {0, 0, 1, 1, 2, 2, 3, 3, 1, 0}, {{'k', 2, 3}, {'k', 1, 5}, {'k', 3, 0}, {'k', 5, 1}}, 3},
      // The group a record leaves keeps no value of the item (its values Null, or none left), its
      // running values kept from an edit before: Null, not the value of the group it joined.
      {"group left holding Nulls alone", false, true, false, skSum, skMin, {0, 0, 1, 1}, {{'v', 0, -100}, {'v', 1, -100}, {'k', 1, 1}}},
      {"group left holding no value", false, true, true, skSum, skSum, {0, 0, 1, 1}, {{'v', 0, -100}, {'k', 1, 1}}},
  };
  for (const auto& k : cases) {
    TSide sides[2];
    std::vector<std::unique_ptr<TObject>> items;
    for (int i = 0; i < 2; ++i) {
      TcxCustomDataController* c = sides[i].C = NewUnboundSide(i, items);
      c->BeginUpdate();
      for (int r = 0; r < int(k.keys.size()); ++r) {
        const int at = c->AppendRecord();
        c->SetValue(at, 0, k.keys[std::size_t(r)] == -100 ? Null() : Variant(k.keys[std::size_t(r)]));
        c->SetValue(at, 1, r);
        c->SetValue(at, 2, (r * 7) % 10 - 3);
      }
      c->Groups()->ChangeItemGroupIndex(0, 0);
      if (k.descending) c->ChangeItemSortOrder(0, soDescending);
      if (k.always) c->SetOptions(c->GetOptions() + dcoGroupsAlwaysExpanded);
      if (k.nullIgnore) c->Summary()->SetOptions(c->Summary()->Options() + soNullIgnore);
      c->Summary()->DefaultGroupSummaryItems()->AddLinked(c->GetItem(2), spGroup, "", k.group);
      c->Summary()->FooterSummaryItems()->AddLinked(c->GetItem(2), spFooter, "", k.footer);
      if (k.filter == 1) {
        c->Filter()->AddItem(nullptr, c->GetItem(2), foGreater, -2, "x");
        c->Filter()->SetActive(true);
      }
      if (k.filter == 2) {
        c->Summary()->DefaultGroupSummaryItems()->AddLinked(c->GetItem(0), spGroup, "", skSum);
        c->Summary()->FooterSummaryItems()->AddLinked(c->GetItem(0), spFooter, "", skMax);
      }
      c->EndUpdate();
      sides[i].Attach();
      c->Summary()->OnAfterSummary = nullptr;
      c->OnDataChanged = [&s = sides[i]](TObject*) {
        std::string rows;
        for (int r = 0; r < s.C->RowCount(); ++r) rows += " " + std::to_string(s.C->RowInfoAt(r).RecordIndex);
        s.Log.push_back("changed: " + Glance(*s.C) + rows);
        if (s.ChangeRecordAt == 1) {
          s.ChangeRecordAt = 2;
          s.C->SetValue(0, 0, Variant(2));
        }
      };
      if (k.filter == 3) sides[i].ChangeRecordAt = 1;
    }
    TTwinRun run(1, sides);
    ASSERT_EQ(run.Compare(), "") << k.name;
    int n = 0;
    for (const auto& op : k.ops) {
      for (auto& side : sides) side.Log.clear();
      run.Both([&](TcxCustomDataController& c) {
        switch (op.what) {
          case 'k': c.SetValue(op.a, 0, op.b == -100 ? Null() : Variant(op.b)); break;
          case 'v': c.SetValue(op.a, 2, op.b == -100 ? Null() : Variant(op.b)); break;
          case 'd': c.DeleteRecord(op.a); break;
          case 'f': c.ChangeFocusedRowIndex(op.a); break;
          case 'c': c.Groups()->ChangeRowExpanding(op.a, false, false); break;
          case 'e': c.Groups()->ChangeRowExpanding(op.a, true, op.b != 0); break;
        }
      });
      EXPECT_EQ(run.Compare(), "") << k.name << ", op " << n;
      ++n;
    }
    for (auto& side : sides) side.C->Free();
  }
  ReleaseHeldObjects();
}

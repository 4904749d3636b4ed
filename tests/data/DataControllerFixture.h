// An owner stub for data controller tests: a controller whose update-info objects are written
// to a log as short texts, with helpers that create typed items and fill records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/cxCustomData.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace dc_fixture {

class TLoggingController : public TcxDataController {
 public:
  explicit TLoggingController(TComponent* owner = nullptr) : TcxDataController(owner) {}

  void UpdateControl(TcxUpdateControlInfo* info) override {
    // The kind an owner picks its reaction by, read as it reads it, names the notice's class.
    TcxUpdateControlKind kind = uckOther;
    auto told = [&](const String& text, TcxUpdateControlKind of) {
      Log.push_back(text);
      kind = of;
    };
    if (auto* d = dynamic_cast<TcxDataChangedInfo*>(info))
      told(Format("Data(%d,%d,%d)", {int(d->Kind), d->ItemIndex, d->RecordIndex}), uckDataChanged);
    else if (auto* f = dynamic_cast<TcxFocusedRowChangedInfo*>(info))
      told(Format("Row(%d,%d)", {f->FocusedRowIndex, f->PrevFocusedRowIndex}), uckFocusedRowChanged);
    else if (auto* r = dynamic_cast<TcxFocusedRecordChangedInfo*>(info))
      told(Format("Record(%d,%d)", {r->PrevFocusedRecordIndex, r->FocusedRecordIndex}), uckFocusedRecordChanged);
    else if (auto* s = dynamic_cast<TcxSelectionChangedInfo*>(info))
      told(Format("Selection(%d)", {s->ChangedRowCount()}), uckSelectionChanged);
    else if (dynamic_cast<TcxGroupingChangingInfo*>(info))
      told("GroupingChanging", uckGroupingChanging);
    else if (dynamic_cast<TcxLayoutChangedInfo*>(info))
      told("Layout", uckLayoutChanged);
    else if (dynamic_cast<TcxBookmarkChangedInfo*>(info))
      told("Bookmark", uckBookmarkChanged);
    else if (auto* u = dynamic_cast<TcxUpdateRecordInfo*>(info))
      told(Format("UpdateRecord(%d)", {u->RecordIndex}), uckUpdateRecord);
    else if (dynamic_cast<TcxSearchChangedInfo*>(info))
      told("Search", uckSearchChanged);
    EXPECT_EQ(int(info->UpdateKind()), int(kind)) << (Log.empty() ? String() : Log.back());
    if (Raise) throw Exception("owner failed");
  }

  // Adds an item of the value type and returns its index.
  int AddTypedItem(TcxValueTypeClass type) {
    items_.push_back(std::make_unique<TObject>());
    AddItem(items_.back().get());
    int index = GetItemCount() - 1;
    ChangeValueTypeClass(index, type);
    return index;
  }
  TObject* ItemObject(int i) const { return items_.at(std::size_t(i)).get(); }

  // Fills the records with rows of values (one vector per record), replacing what was there.
  void Fill(const std::vector<std::vector<Variant>>& rows) {
    BeginUpdate();
    SetRecordCount(0);
    SetRecordCount(int(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t i = 0; i < rows[r].size(); ++i) SetValue(int(r), int(i), rows[r][i]);
    EndUpdate();
  }

  // The records of the rows in display order; a group row reads "g<level>".
  std::vector<String> RowTexts(int item = 0) {
    std::vector<String> out;
    for (int r = 0; r < RowCount(); ++r) {
      TcxRowInfo ri = RowInfoAt(r);
      if (ri.Level < Groups()->GroupingLevelCount()) {
        int i = item;
        out.push_back("g:" + RowDisplayText(ri, i) + (ri.Expanded ? "+" : ""));
      } else {
        out.push_back(GetDisplayText(ri.RecordIndex, item));
      }
    }
    return out;
  }

  std::vector<String> Log;
  bool Raise = false;

 private:
  std::vector<std::unique_ptr<TObject>> items_;
};

inline std::vector<String> Texts(std::initializer_list<const char*> l) {
  std::vector<String> v;
  for (auto* s : l) v.push_back(s);
  return v;
}

}  // namespace dc_fixture

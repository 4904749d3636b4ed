// The view data: the group trees flattened into header rows and columns with totals and data
// items, leaf indexes, scrolling, selection and the text of a data cell.
#include <algorithm>

#include "pivotgrid/cxCustomPivotGridInternal.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/SysUtils.h"

namespace korvan {

// ---- view items -------------------------------------------------------------------------------------

TcxPivotGridViewDataItem::TcxPivotGridViewDataItem(TcxPivotGridViewDataItem* parent, TcxPivotGridGroupItem* groupItem)
    : groupItem_(groupItem), parent_(parent) {}

TcxPivotGridViewDataItem::~TcxPivotGridViewDataItem() { ClearItems(); }

// An item owns its children, and deleting one frees its whole subtree. Pointers to them kept
// elsewhere, such as the leaf lists, must be dropped as well.
void TcxPivotGridViewDataItem::ClearItems() {
  for (auto* i : items_) delete i;
  items_.clear();
}

// A header with children is as large as all of them together, down to the leaves, which take the
// size of their group item.
int TcxPivotGridViewDataItem::GetSize() {
  if (items_.empty()) return groupItem_->GetSize();
  int s = 0;
  for (auto* i : items_) s += i->GetSize();
  return s;
}

String TcxPivotGridViewDataItem::GetDisplayText() { return groupItem_->GetDisplayText(); }

TcxPivotGridViewDataItem* TcxPivotGridViewDataItem::AddChild(TcxPivotGridGroupItem* groupItem) {
  auto* item = new TcxPivotGridViewDataItem(this, groupItem);
  // The index is taken before the item is appended, so it equals the position in items_. NextLeaf
  // and PreviousLeaf rely on that.
  item->index_ = ItemCount();
  items_.push_back(item);
  return item;
}

TcxPivotGridViewDataItem* TcxPivotGridViewDataItem::AddTotal(TcxPivotGridGroupItem* groupItem, int totalIndex) {
  auto* item = new TcxPivotGridViewDataTotalItem(this, groupItem);
  item->index_ = ItemCount();
  items_.push_back(item);
  TcxPivotGridField* f = groupItem->Field();
  // The total of the root never gets a custom total, nor does one whose index is beyond the
  // field's list. customTotal_ then stays null and the plain total text is used.
  if (groupItem->Parent() && f && f->TotalsVisibility() == tvCustom && totalIndex < f->CustomTotals()->Count())
    item->customTotal_ = f->CustomTotals()->Items(totalIndex);
  return item;
}

bool TcxPivotGridViewDataItem::IsExpandable() { return !IsTotal() && groupItem_ && groupItem_->ItemCount() > 0; }

bool TcxPivotGridViewDataItem::IsExpanded() { return IsExpandable() && groupItem_->HasExpandedChildren(); }

bool TcxPivotGridViewDataItem::IsGrandTotal() { return IsTotal() && groupItem_ && groupItem_->IsRoot(); }

void TcxPivotGridViewDataItem::HandedObjects(const TMarkHanded& mark) const {
  if (groupItem_) mark(groupItem_->Field());
}

// The root is at level -1 and its direct children at 0. Data items count as levels too.
int TcxPivotGridViewDataItem::Level() const {
  int n = -1;
  for (auto* p = parent_; p; p = p->parent_) ++n;
  return n;
}

// Climbs while the item is the last child, steps to the next sibling and goes down its first
// children. With A holding a1, a2 and B holding b1, a2 climbs to A, steps to B and ends at b1.
// After the last leaf the climb reaches the root and the result is null.
TcxPivotGridViewDataItem* TcxPivotGridViewDataItem::NextLeaf() {
  TcxPivotGridViewDataItem* item = this;
  while (item->parent_ && item->index_ == item->parent_->ItemCount() - 1) item = item->parent_;
  if (!item->parent_) return nullptr;
  item = item->parent_->items_[std::size_t(item->index_ + 1)];
  while (!item->items_.empty()) item = item->items_.front();
  return item;
}

// The mirror of NextLeaf: from b1 it climbs to B, steps back to A and goes down its last children
// to a2.
TcxPivotGridViewDataItem* TcxPivotGridViewDataItem::PreviousLeaf() {
  TcxPivotGridViewDataItem* item = this;
  while (item->parent_ && item->index_ == 0) item = item->parent_;
  if (!item->parent_) return nullptr;
  item = item->parent_->items_[std::size_t(item->index_ - 1)];
  while (!item->items_.empty()) item = item->items_.back();
  return item;
}

// Skips the data items from this one upwards to reach the group they stand under. dataField is
// written only if a data item is passed, so the caller must initialise it.
TcxPivotGridGroupItem* TcxPivotGridViewDataItem::GetOwningGroupItem(TcxPivotGridField*& dataField) {
  TcxPivotGridViewDataItem* item = this;
  while (item && item->isDataItem_) {
    dataField = item->GetField();
    item = item->parent_;
  }
  return item ? item->groupItem_ : nullptr;
}

// The nearest total above or at this item that has a custom total wins. On false both output
// arguments are left untouched. The cast relies on IsTotal being true only for
// TcxPivotGridViewDataTotalItem.
bool TcxPivotGridViewDataItem::FindCustomTotal(TcxPivotGridSummaryType& summaryType,
                                               TcxPivotGridCustomTotal*& customTotal) {
  for (TcxPivotGridViewDataItem* item = this; item; item = item->parent_)
    if (item->IsTotal())
      if (auto* t = static_cast<TcxPivotGridViewDataTotalItem*>(item)->CustomTotal()) {
        customTotal = t;
        summaryType = t->SummaryType();
        return true;
      }
  return false;
}

String TcxPivotGridViewDataTotalItem::GetDisplayText() {
  if (IsGrandTotal()) return cxPivotGridResText("Grand Total");
  String text = groupItem_->GetDisplayText();
  if (customTotal_) {
    // Indexed by the summary type, so the order of these texts must follow that enumeration.
    static const char* const formats[] = {"%s Count", "%s Sum", "%s Min", "%s Max", "%s Average",
                                          "%s StdDev", "%s StdDevP", "%s Var", "%s VarP", "%s Custom"};
    return Format(cxPivotGridResText(formats[customTotal_->SummaryType()]), {text});
  }
  return Format(cxPivotGridResText("%s Total"), {text});
}

// ---- items producer ------------------------------------------------------------------------------------

TcxPivotGridItemsProducer::TcxPivotGridItemsProducer(TcxPivotGridGroupItem* groupRoot, bool grandTotals,
                                                     bool grandTotalsForSingleValues, bool totals,
                                                     bool totalsForSingleValues, TcxPivotGridTotalsLocation location,
                                                     TcxPivotGridViewDataItem* viewRoot,
                                                     std::vector<TcxPivotGridViewDataItem*>& leaves)
    : viewRoot_(viewRoot),
      groupRoot_(groupRoot),
      grandTotals_(grandTotals),
      grandTotalsForSingleValues_(grandTotalsForSingleValues),
      totals_(totals),
      totalsForSingleValues_(totalsForSingleValues),
      totalsLocation_(location),
      leaves_(leaves) {}

// Builds the tree, prunes it, then numbers the leaves. Pruning has to come before the final
// numbering, or the numbers of removed items would leave gaps and the leaf list would hold freed
// pointers.
int TcxPivotGridItemsProducer::Produce() {
  viewRoot_->ClearItems();
  leaves_.clear();
  allDataFieldsHaveVariation_ = dataRoot_ != nullptr;
  if (dataRoot_)
    for (int i = 0; i < dataRoot_->ItemCount(); ++i)
      if (dataRoot_->Items(i)->Field()->SummaryVariation() == svNone) allDataFieldsHaveVariation_ = false;
  // Level -1 stands for the root, which gets no header of its own: its groups and grand totals go
  // straight under viewRoot_.
  AddItem(groupRoot_, -1, viewRoot_);
  RemoveEmptyBranches(viewRoot_);
  // Leaves are numbered in display order once the tree is final.
  leaves_.clear();
  count_ = 0;
  NumberLeaves(viewRoot_);
  return count_;
}

void TcxPivotGridItemsProducer::NumberLeaves(TcxPivotGridViewDataItem* v) {
  // Iterative walk: deep or wide trees do not use the stack.
  std::vector<std::pair<TcxPivotGridViewDataItem*, std::size_t>> stack{{v, 0}};
  while (!stack.empty()) {
    auto& [item, next] = stack.back();
    if (item->items_.empty()) {
      // A negative index marks an item that MakeLeaf never touched; it takes no number.
      if (item->leafIndex_ >= 0) {
        item->leafIndex_ = count_++;
        leaves_.push_back(item);
      }
      stack.pop_back();
    } else if (next < item->items_.size()) {
      // The position is advanced before push_back, because growing the vector can invalidate the
      // references item and next.
      TcxPivotGridViewDataItem* c = item->items_[next++];
      stack.push_back({c, 0});
    } else {
      stack.pop_back();
    }
  }
}

// The number is provisional. What counts until NumberLeaves runs is that it is no longer -1, which
// protects the item from RemoveEmptyBranches.
void TcxPivotGridItemsProducer::MakeLeaf(TcxPivotGridViewDataItem* v) { v->leafIndex_ = count_++; }

// The order of the two calls decides where the totals stand: before the group with tlNear, after
// it otherwise.
void TcxPivotGridItemsProducer::AddItem(TcxPivotGridGroupItem* g, int level, TcxPivotGridViewDataItem* parent) {
  if (totalsLocation_ == tlNear) {
    AddTotals(g, level, parent);
    ProduceItem(g, level, parent);
  } else {
    ProduceItem(g, level, parent);
    AddTotals(g, level, parent);
  }
}

void TcxPivotGridItemsProducer::ProduceItem(TcxPivotGridGroupItem* g, int level, TcxPivotGridViewDataItem* parent) {
  // An empty root adds nothing here; AddTotals still gives it a grand total.
  if (level < 0 && g->ItemCount() == 0) return;
  TcxPivotGridViewDataItem* v = level >= 0 ? parent->AddChild(g) : parent;
  if (g->HasExpandedChildren()) {
    // If data items were inserted at this level, they already hold the child groups, so these must
    // not be added a second time.
    if (!InsertDataItems(g, level + 1, v))
      for (int i = 0; i < g->ItemCount(); ++i) AddItem(g->Items(i), level + 1, v);
  } else if (!InsertDataItems(g, level + 1, v)) {
    MakeLeaf(v);
  }
}

// A field with a summary variation gets no data item under the first child of a parent, nor under
// a total at index 1.
bool TcxPivotGridItemsProducer::SkipDataItem(TcxPivotGridViewDataItem* v, TcxPivotGridField* field) {
  if (field->SummaryVariation() == svNone) return false;
  // Grand totals are skipped too, except when there are no groups and every data field has a
  // variation. Skipping them then would leave the axis without a single leaf.
  if (v->IsGrandTotal()) return !(groupRoot_->ItemCount() == 0 && allDataFieldsHaveVariation_);
  if (v->Parent() && v->Index() == 0) return true;
  return v->IsTotal() && v->Index() == 1;
}

bool TcxPivotGridItemsProducer::InsertDataItems(TcxPivotGridGroupItem* g, int level, TcxPivotGridViewDataItem* v) {
  if (!dataRoot_) return false;
  bool collapsed = g->ItemCount() > 0 && !g->HasExpandedChildren();
  // Data items belong at dataLevel_, but a collapsed group above it takes them at once because its
  // lower levels are not shown. With dataLevel_ 2, a collapsed group whose children would be at
  // level 1 gets them directly.
  if (level != dataLevel_ && !(collapsed && level < dataLevel_)) return false;
  for (int i = 0; i < dataRoot_->ItemCount(); ++i) {
    TcxPivotGridGroupItem* d = dataRoot_->Items(i);
    if (SkipDataItem(v, d->Field())) continue;
    TcxPivotGridViewDataItem* w = v->AddChild(d);
    w->isDataItem_ = true;
    // Under a total or a group with nothing expanded, the data item ends the branch. Otherwise the
    // child groups are repeated under each data item.
    if (!g->HasExpandedChildren() || v->IsTotal())
      MakeLeaf(w);
    else
      for (int k = 0; k < g->ItemCount(); ++k) AddItem(g->Items(k), level + 1, w);
  }
  // True even if every field was skipped. The parent then has neither children nor a leaf mark,
  // and RemoveEmptyBranches deletes it.
  return true;
}

bool TcxPivotGridItemsProducer::ShowTotals(bool flag, bool forSingleValues, TcxPivotGridGroupItem* g) {
  // An axis without groups gets its total whatever the options say, so that there is still a row
  // or column to show the data in.
  if (g->IsRoot() && g->ItemCount() == 0) return true;
  // A collapsed group needs no total, as its own line shows the sum. A group with a single child
  // gets one only if forSingleValues is set.
  return flag && g->HasExpandedChildren() && (forSingleValues || g->ItemCount() > 1);
}

void TcxPivotGridItemsProducer::AddTotals(TcxPivotGridGroupItem* g, int level, TcxPivotGridViewDataItem* parent) {
  bool show = level < 0 ? ShowTotals(grandTotals_, grandTotalsForSingleValues_, g)
                        : ShowTotals(totals_, totalsForSingleValues_, g);
  if (!show) return;
  for (int i = 0; i < g->GetTotalsCount(); ++i) {
    TcxPivotGridViewDataItem* t = parent->AddTotal(g, i);
    // At dataLevel_ or deeper the total already stands under a data item, so it is a leaf. Higher
    // up it needs data items of its own, which is why dataLevel_ is passed below instead of the
    // current level.
    if (!dataRoot_ || level >= dataLevel_)
      MakeLeaf(t);
    else
      InsertDataItems(g, dataLevel_, t);
  }
}

// Goes from last to first, so that erasing does not shift the positions still to be visited.
// Children are handled before their parent, so a branch emptied by the pruning goes as well.
void TcxPivotGridItemsProducer::RemoveEmptyBranches(TcxPivotGridViewDataItem* v) {
  for (int i = v->ItemCount() - 1; i >= 0; --i) {
    TcxPivotGridViewDataItem* c = v->items_[std::size_t(i)];
    RemoveEmptyBranches(c);
    if (c->items_.empty() && c->leafIndex_ == -1) {
      v->items_.erase(v->items_.begin() + i);
      delete c;
    }
  }
  // Erasing moves the remaining items, so the indexes are set anew to match their positions.
  for (std::size_t i = 0; i < v->items_.size(); ++i) v->items_[i]->index_ = int(i);
}

// ---- view data ------------------------------------------------------------------------------------------

TcxPivotGridViewData::TcxPivotGridViewData(TcxCustomPivotGrid* grid)
    : grid_(grid),
      columnRoot_(MakeOwned<TcxPivotGridViewDataItem>(nullptr, grid->DataBuilder()->ColumnRoot())),
      rowRoot_(MakeOwned<TcxPivotGridViewDataItem>(nullptr, grid->DataBuilder()->RowRoot())) {}

TcxPivotGridViewData::~TcxPivotGridViewData() = default;

void TcxPivotGridViewData::Calculate() {
  // The cells of the last layout show the items freed here.
  if (grid_->ViewInfo() && grid_->Controller()) grid_->ViewInfo()->ClearCells();
  TcxPivotGridDataBuilder* b = grid_->DataBuilder();
  TcxPivotGridOptionsView* o = grid_->OptionsView();
  TcxPivotGridOptionsDataField* df = grid_->OptionsDataField();
  // Data headers appear only with two or more data fields. A single one needs no header, and
  // CellText then takes it directly.
  bool hasData = b->DataFields().Count() >= 2;
  bool dataInRows = df->Area() == dfaRow;
  auto dataLevel = [&](int visibleFields) {
    int level = df->Area() != dfaNone && df->AreaIndex() >= 0 ? df->AreaIndex() : cxPivotGridMaxIndex;
    // The level cannot exceed the number of fields on the axis: with two fields, an area index of
    // 5 gives 2, below both of them.
    return std::min(level, visibleFields);
  };
  TcxPivotGridItemsProducer columns(b->ColumnRoot(), o->ColumnGrandTotals(), o->GrandTotalsForSingleValues(),
                                    o->ColumnTotals(), o->TotalsForSingleValues(), o->TotalsLocation(),
                                    columnRoot_.get(), columnLeaves_);
  // Data items go on one axis only. Any area other than dfaRow puts them in the columns.
  if (hasData && !dataInRows) columns.SetDataItems(b->DataRoot(), dataLevel(b->ColumnFields().Count()));
  columnCount_ = columns.Produce();
  TcxPivotGridItemsProducer rows(b->RowRoot(), o->RowGrandTotals(), o->GrandTotalsForSingleValues(), o->RowTotals(),
                                 o->TotalsForSingleValues(), o->TotalsLocation(), rowRoot_.get(), rowLeaves_);
  if (hasData && dataInRows) rows.SetDataItems(b->DataRoot(), dataLevel(b->RowFields().Count()));
  rowCount_ = rows.Produce();
  // The new layout may be smaller than the last. Taking the maximum last gives 0, not -1, if there
  // are no columns.
  leftColumn_ = std::max(0, std::min(leftColumn_, columnCount_ - 1));
  topRow_ = std::max(0, std::min(topRow_, rowCount_ - 1));
}

TcxPivotGridViewDataItem* TcxPivotGridViewData::ColumnItem(int i) const {
  return i >= 0 && i < int(columnLeaves_.size()) ? columnLeaves_[std::size_t(i)] : nullptr;
}

TcxPivotGridViewDataItem* TcxPivotGridViewData::RowItem(int i) const {
  return i >= 0 && i < int(rowLeaves_.size()) ? rowLeaves_[std::size_t(i)] : nullptr;
}

String TcxPivotGridViewData::CellText(int row, int column) {
  TcxPivotGridViewDataItem* r = RowItem(row);
  TcxPivotGridViewDataItem* c = ColumnItem(column);
  if (!r || !c) return String();
  // The data field is that of the data item over the leaf on the data side, or the only one.
  TcxPivotGridFields& data = grid_->DataBuilder()->DataFields();
  TcxPivotGridField* dataField = data.Count() == 1 ? data[0] : nullptr;
  // Climbs from the leaf because the data item may lie above the groups. The first one met decides
  // the field.
  for (auto* i = grid_->OptionsDataField()->Area() == dfaRow ? r : c; i; i = i->Parent())
    if (i->IsDataItem()) {
      dataField = i->GetField();
      break;
    }
  TcxPivotGridDataCellViewInfo cell(r, c, dataField);
  cell.Calculate();
  return cell.DisplayText;
}

// Changes position only; the caller stores it and redraws. The result tells whether it differs
// after being limited to 0..maxPosition.
bool TcxPivotGridViewData::Scroll(TScrollCode code, TcxPivotGridViewDataItem* firstItem, int& position,
                                  int trackPosition, int areaSize, int maxPosition, int pageSize) {
  int old = position;
  switch (code) {
    case scLineUp: --position; break;
    case scLineDown: ++position; break;
    case scPageUp: {
      TcxPivotGridViewDataItem* item = firstItem;
      // Leaves differ in size, so a page back is measured in pixels. With an area of 100 and
      // leaves of 40, the rest is 60, 20, then -20, so the position moves back by two, counting
      // only leaves that fit whole.
      while (areaSize > 0 && item) {
        item = item->PreviousLeaf();
        if (!item) break;
        areaSize -= item->GetSize();
        if (areaSize >= 0) --position;
      }
      break;
    }
    case scPageDown: position += pageSize; break;
    case scPosition:
    case scTrack: position = trackPosition; break;
    case scTop: position = 0; break;
    case scBottom: position = maxPosition; break;
    default: break;
  }
  position = std::max(0, std::min(position, maxPosition));
  return position != old;
}

// position goes in as the tracked position and comes out as the one reached, so that the scroll
// bar can follow it. On scEndScroll it is left unchanged.
bool TcxPivotGridViewData::ScrollColumns(TScrollCode code, int& position) {
  if (code == scEndScroll) return false;
  int p = leftColumn_;
  Scroll(code, ColumnItem(leftColumn_), p, position, DataAreaWidth, std::max(0, columnCount_ - 1), VisibleColumnCount);
  position = p;
  if (p == leftColumn_) return false;
  leftColumn_ = p;
  grid_->ViewChanged();
  return true;
}

bool TcxPivotGridViewData::ScrollRows(TScrollCode code, int& position) {
  if (code == scEndScroll) return false;
  int p = topRow_;
  Scroll(code, RowItem(topRow_), p, position, DataAreaHeight, std::max(0, rowCount_ - 1), VisibleRowCount);
  position = p;
  if (p == topRow_) return false;
  topRow_ = p;
  grid_->ViewChanged();
  return true;
}

void TcxPivotGridViewData::SetTopRow(int v) {
  // Limits the row to the existing ones, so callers such as PageRows may pass a value past either
  // end.
  v = std::max(0, std::min(v, rowCount_ - 1));
  if (v == topRow_) return;
  topRow_ = v;
  grid_->ViewChanged();
}

void TcxPivotGridViewData::SetLeftColumn(int v) {
  v = std::max(0, std::min(v, columnCount_ - 1));
  if (v == leftColumn_) return;
  leftColumn_ = v;
  grid_->ViewChanged();
}

void TcxPivotGridViewData::PageRows(bool down) { SetTopRow(topRow_ + (down ? VisibleRowCount : -VisibleRowCount)); }

bool TcxPivotGridViewData::MakeSelectionVisible() {
  auto fit = [](int first, int pos, int page) {
    if (pos < first) return pos;
    // A page of 0 would put the first line behind the selected one, so at least one line is
    // assumed.
    page = std::max(1, page);
    // With first 10 and a page of 5, position 17 gives 13, so that 13..17 are shown and the
    // selection comes last. Position 14 changes nothing.
    if (pos - first >= page) first = pos - page + 1;
    return first;
  };
  int top = fit(topRow_, selection_.Top, VisibleRowCount);
  int left = fit(leftColumn_, selection_.Left, VisibleColumnCount);
  if (top == topRow_ && left == leftColumn_) return false;
  topRow_ = top;
  leftColumn_ = left;
  grid_->ViewChanged();
  return true;
}

// Keeps the corners inside the data, but not in order: Right may be less than Left after a
// selection made backwards. Without multiple selection the area shrinks to its Left, Top cell.
void TcxPivotGridViewData::Normalize(TRect& r) const {
  auto clamp = [](int v, int count) { return std::max(0, std::min(v, count - 1)); };
  r.Left = clamp(r.Left, columnCount_);
  r.Top = clamp(r.Top, rowCount_);
  if (grid_->OptionsSelection()->MultiSelect()) {
    r.Right = clamp(r.Right, columnCount_);
    r.Bottom = clamp(r.Bottom, rowCount_);
  } else {
    r.Right = r.Left;
    r.Bottom = r.Top;
  }
}

void TcxPivotGridViewData::SetSelection(const TRect& r) {
  if (r.Left == selection_.Left && r.Top == selection_.Top && r.Right == selection_.Right &&
      r.Bottom == selection_.Bottom)
    return;
  selection_ = r;
  Normalize(selection_);
  grid_->SelectionChanged();
}

// Puts the corners in order for code that loops over the cells: Left 5 and Right 2 become 2 and 5.
// selection_ itself keeps its direction.
TRect TcxPivotGridViewData::NormalizedSelection() const {
  return TRect(std::min(selection_.Left, selection_.Right), std::min(selection_.Top, selection_.Bottom),
               std::max(selection_.Left, selection_.Right), std::max(selection_.Top, selection_.Bottom));
}

}  // namespace korvan

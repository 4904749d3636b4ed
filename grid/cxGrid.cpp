// The grid control, its change queue and its own companions.
#include "grid/cxGrid.h"

#include <algorithm>
#include <unordered_map>

#include "data/cxCustomData.h"
#include "grid/cxGridCustomTableView.h"
#include "editors-extra/cxFilterControlDialog.h"
#include "editors-extra/cxFilterDialog.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "user/Windows.h"
#include "vcl/ControlMessages.h"

namespace korvan {

// Carries out the grid's pending work as change objects: a layout, a size, a repaint or a focus
// move is handed to AddChange, which queues it, drops it as a duplicate or runs it at once. When
// the outermost lock ends, the queue is compacted, reordered where a change reads a layout, and
// run one change at a time. EndUpdateDeferred may leave layouts and repaints waiting for the next
// Paint instead. Around this queue the grid keeps a controller for input and drag opening, a
// painter, and a view info that lays out the tabs and answers hit tests; they are made after the
// root level and freed before it. Active level and focused view are held together, each switch
// carrying the other along.
KORVAN_IMPLEMENT_CLASS(TcxGridLayoutChange)
KORVAN_IMPLEMENT_CLASS(TcxGridSizeChange)
KORVAN_IMPLEMENT_CLASS(TcxGridViewChange)
KORVAN_IMPLEMENT_CLASS(TcxGridControlFocusChange)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridHandler)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridDragOpenInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridDragOpenInfoTab)
KORVAN_IMPLEMENT_CLASS(TcxGridController)
KORVAN_IMPLEMENT_CLASS(TcxGridPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridTopDetailsSiteViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGrid)

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGrid) {
  p.Bool("DragOpening", &TcxGrid::DragOpening, &TcxGrid::SetDragOpening).Default(true);
  p.Int("DragOpeningWaitTime", &TcxGrid::DragOpeningWaitTime, &TcxGrid::SetDragOpeningWaitTime).Default(800);
  p.Bool("TabStop", &TcxGrid::TabStop, &TcxGrid::SetTabStop).Default(true);
  p.Object("RootLevelOptions", &TcxGrid::RootLevelOptions, &TcxGrid::SetRootLevelOptions,
           TcxGridLevelOptions::StaticClass());
  p.Object("RootLevelStyles", &TcxGrid::RootLevelStyles, &TcxGrid::SetRootLevelStyles,
           TcxGridLevelStyles::StaticClass());
  // The three events are named through TcxCustomGrid, and the cast turns a pointer to a base
  // member into one to a TcxGrid member, so that they can be registered alongside the properties
  // above.
  p.Event("OnActiveTabChanged", static_cast<TcxGridActiveTabChangedEvent TcxGrid::*>(&TcxCustomGrid::OnActiveTabChanged), "TcxGridActiveTabChangedEvent");
  p.Event("OnFocusedViewChanged", static_cast<TcxGridFocusedViewChangedEvent TcxGrid::*>(&TcxCustomGrid::OnFocusedViewChanged), "TcxGridFocusedViewChangedEvent");
  p.Event("OnLayoutChanged", static_cast<TcxGridLayoutChangedEvent TcxGrid::*>(&TcxCustomGrid::OnLayoutChanged), "TcxGridLayoutChangedEvent");
}

namespace {

// Null is allowed, because a running work list holds null in the place of a change that has been
// run or dropped.
void FreeChange(TcxCustomGridChange* c) {
  if (c) c->Free();
}

// The key hash scrambles it further.
std::size_t RectHash(const TRect& r) {
  // Each coordinate passes through uint32_t before it is widened. A negative one would otherwise
  // be sign-extended and overwrite the upper half: Left = 5 and Top = -1 give 0x00000005FFFFFFFF
  // here, but all ones without the inner cast. Equal rectangles hash alike; different ones may
  // collide, which costs a comparison and no more.
  uint64_t a = (uint64_t(uint32_t(r.Left)) << 32) | uint32_t(r.Top);
  uint64_t b = (uint64_t(uint32_t(r.Right)) << 32) | uint32_t(r.Bottom);
  return std::size_t(a * 0x9e3779b97f4a7c15ull ^ (b + 0x632be59bd9b4e019ull + (a << 6) + (a >> 2)));
}

}  // namespace

// ---- compaction -----------------------------------------------------------------------------------

namespace {

// A change that an earlier kept change answers as its duplicate is dropped; the others move from
// `queue` to the end of `work`, in order.
void DropDuplicateGridChanges(std::vector<TcxCustomGridChange*>& queue, std::vector<TcxCustomGridChange*>& work) {
  // Duplicates share their DuplicateKey, so only changes under the same key are compared: a
  // small open-addressing table (8 bytes a slot, so that large batches stay in the caches)
  // maps each key to the newest kept change, `next` chains the older ones.
  {
    // Marks both an empty slot and the end of a chain, so it can never be the position of a kept
    // change.
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct TSlot {
      uint32_t tag = 0;
      uint32_t head = kNone;  // position in `kept`
    };
    // A power of two, so that a mask can replace the modulo, and at least twice the queue, so that
    // the table is at most half full and a probe always meets an empty slot. A queue of 20 needs
    // 40 and gets 64.
    std::size_t capacity = 16;
    while (capacity < queue.size() * 2) capacity *= 2;
    // Kept between calls (a run may nest another through EndUpdate, but never inside this
    // block): large batches reuse the memory instead of mapping it afresh.
    static std::vector<TSlot> slots;
    static std::vector<TcxGridChangeKey> keys;
    // `keys` and `next` run parallel to the kept changes: entry w of both belongs to work[base +
    // w].
    static std::vector<uint32_t> next;
    slots.assign(capacity, TSlot());
    keys.clear();
    next.clear();
    // `work` may already hold changes. Positions in the table count from here, and those earlier
    // changes are not looked at for duplicates.
    const std::size_t base = work.size();
    work.reserve(base + queue.size());
    for (TcxCustomGridChange* c : queue) {
      TcxGridChangeKey key = c->DuplicateKey();
      std::size_t hash = GridChangeKeyHash(key);
      // The tag comes from other bits of the hash than the slot position, so a different key that
      // landed in the same slot is usually told apart without comparing the whole key.
      uint32_t tag = uint32_t(hash >> 32);
      // Linear probing: the search goes on past slots of other keys and wraps round at the end,
      // stopping at the slot of this key or at the first empty one, where the key is then entered.
      std::size_t i = hash & (capacity - 1);
      while (slots[i].head != kNone && (slots[i].tag != tag || !(keys[slots[i].head] == key))) i = (i + 1) & (capacity - 1);
      TSlot& slot = slots[i];
      // An equal key makes two changes candidates only; IsDuplicateOf decides. A change that may
      // not drop duplicates is kept in any case, yet it joins the chain and can still answer for a
      // later one.
      bool drop = false;
      if (c->CanDropDuplicates())
        for (uint32_t w = slot.head; w != kNone && !drop; w = next[w]) drop = work[base + w]->IsDuplicateOf(c);
      if (drop) {
        FreeChange(c);
        continue;
      }
      // The new change becomes the head and points to the former one, so a chain runs from newest
      // to oldest. The head is worked out before the push into `work`, while its size still is the
      // position the change will take.
      next.push_back(slot.head);
      keys.push_back(key);
      slot.tag = tag;
      slot.head = uint32_t(work.size() - base);
      work.push_back(c);
    }
    // Each pointer has by now been freed or moved to `work`, so the queue must not keep it.
    queue.clear();
  }
}

// A change that reads its view's layout goes behind the last change after it that makes that
// layout anew: the focus moved (its scroll asked for) and then a record deleted (the layout to be
// made again) scrolls over the new layout, once it is made. The changes it passes run as before.
void TakeLayoutReadersLast(std::vector<TcxCustomGridChange*>& work) {
  // Runs from the back, so that a rotation only moves entries already looked at and readers keep
  // their order. With readers R1 and R2 and a layout L of the same view, R1 R2 L first becomes R1
  // L R2 and then L R1 R2.
  for (std::size_t i = work.size(); i-- > 0;) {
    if (!work[i]->ReadsLayout()) continue;
    TcxCustomGridView* view = work[i]->ChangeView();
    std::size_t last = i;
    for (std::size_t j = i + 1; j < work.size(); ++j)
      if (work[j]->MakesLayoutOf(view)) last = j;
    // Rotating left by one moves entry i to position `last` and shifts those between one place
    // forward, leaving their order as it was.
    if (last != i) std::rotate(work.begin() + std::ptrdiff_t(i), work.begin() + std::ptrdiff_t(i) + 1,
                               work.begin() + std::ptrdiff_t(last) + 1);
  }
}

}  // namespace

// Moves the changes worth running from `queue` to `work`, frees the others and leaves `queue`
// empty; the caller owns what is in `work`. The keys only narrow the search and IsCoveredBy has
// the last word. A class that widens IsCoveredBy must therefore widen CoverKeys and CoveringKeys
// too, or the pair is never compared.
void CompactGridChanges(std::vector<TcxCustomGridChange*>& queue, std::vector<TcxCustomGridChange*>& work) {
  using TIndex = std::unordered_map<TcxGridChangeKey, std::vector<std::size_t>, TcxGridChangeKeyHasher>;
  // 1. Duplicates.
  DropDuplicateGridChanges(queue, work);
  const std::size_t n = work.size();
  if (n < 2) return;

  // 2. A change covered by any later change goes. The later changes all still stand when a
  // change is looked at, so the index over the whole list answers.
  std::vector<char> removed(n, 0);
  TcxGridChangeKeys keys;
  {
    // Maps a key to the positions of the changes that offer it. They are entered in ascending
    // order, which the binary search and the early break further down depend on.
    TIndex providers;
    for (std::size_t i = 0; i < n; ++i) {
      keys.clear();
      work[i]->CoverKeys(keys);
      for (const TcxGridChangeKey& k : keys) providers[k].push_back(i);
    }
    for (std::size_t i = 0; i < n && !providers.empty(); ++i) {
      keys.clear();
      work[i]->CoveringKeys(keys);
      for (const TcxGridChangeKey& k : keys) {
        auto it = providers.find(k);
        if (it == providers.end()) continue;
        const std::vector<std::size_t>& pos = it->second;
        // Starts at the first provider behind i, so a change is never tested against itself or
        // against an earlier one. With providers at 0, 3 and 5 and i = 3, only 5 is asked.
        for (auto p = std::upper_bound(pos.begin(), pos.end(), i); p != pos.end() && !removed[i]; ++p)
          if (work[i]->IsCoveredBy(work[*p])) removed[i] = 1;
        if (removed[i]) break;
      }
    }
  }
  // 3. Of what is left, a change covered by any earlier remaining change goes (the earlier
  // ones are looked at later, so they all still stand).
  {
    // The index is built again without the changes removed so far: a change that will not run must
    // not serve as the reason to drop another.
    TIndex providers;
    for (std::size_t i = 0; i < n; ++i) {
      if (removed[i]) continue;
      keys.clear();
      work[i]->CoverKeys(keys);
      for (const TcxGridChangeKey& k : keys) providers[k].push_back(i);
    }
    // Kept apart from `removed` until the pass is over. Because b runs downwards, a mark set here
    // always lies behind the providers still to be asked.
    std::vector<char> removedBack(n, 0);
    for (std::size_t b = n; b-- > 0 && !providers.empty();) {
      if (removed[b]) continue;
      keys.clear();
      work[b]->CoveringKeys(keys);
      for (const TcxGridChangeKey& k : keys) {
        auto it = providers.find(k);
        if (it == providers.end()) continue;
        for (std::size_t p : it->second) {
          // Positions ascend, so the first one at or behind b ends the search for this key.
          if (p >= b) break;
          if (work[b]->IsCoveredBy(work[p])) {
            removedBack[b] = 1;
            break;
          }
        }
        if (removedBack[b]) break;
      }
    }
    for (std::size_t i = 0; i < n; ++i) removed[i] |= removedBack[i];
  }
  // Freeing waits until here because the passes above still call methods on changes already
  // marked. The survivors close up to the front in their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (removed[i])
      FreeChange(work[i]);
    else
      work[kept++] = work[i];
  }
  work.resize(kept);
}

// ---- the grid's changes -----------------------------------------------------------------------

void TcxGridLayoutChange::Execute() {
  // Without a view the change concerns the grid itself: the tabs are laid out again and the grid
  // is repainted together with its sites. With a view, only that view is placed in the bounds its
  // site has now; a site with empty bounds leaves the layout as it is.
  TcxCustomGrid* grid = Control();
  TcxCustomGridView* view = GridView();
  if (!view) {
    if (!grid) return;
    grid->ViewInfo()->Calculate();
    grid->Painter()->Invalidate(true);
  } else if (view->CanUpdateLayout() && view->Site()) {
    TRect bounds = view->Site()->BoundsRect();
    if (!bounds.IsEmpty()) {
      view->ViewInfo()->PlaceAndCalculate(bounds);
      view->Painter()->Invalidate();
    }
  }
  // The event is raised even when the view could not be laid out, so a handler cannot take it as
  // proof of new measurements.
  if (grid) grid->DoLayoutChanged(view);
}

// A layout of the whole grid or of a master view makes a detail's own layout needless. A size
// change goes on to ask for a layout itself, so it also covers the very same view. Two layouts of
// one view are not handled here; they fall to the duplicate pass.
bool TcxGridLayoutChange::IsCoveredBy(TcxCustomGridChange* change) {
  auto* other = dynamic_cast<TcxCustomGridViewChange*>(change);
  if (!other) return false;
  TcxCustomGridView* view = GridView();
  TcxCustomGridView* otherView = other->GridView();
  if (dynamic_cast<TcxGridLayoutChange*>(change))
    return !otherView || (view && view->HasAsMaster(otherView));
  if (dynamic_cast<TcxGridSizeChange*>(change))
    return !otherView || (view && (otherView == view || view->HasAsMaster(otherView)));
  return false;
}

void TcxGridLayoutChange::CoverKeys(TcxGridChangeKeys& keys) { keys.push_back({gckLayout, GridView(), 0}); }

// Lists each key under which a covering change can be found, in step with IsCoveredBy. For view C
// under B under A that is the layout and size of the whole grid, the size of C, then the layout
// and size of B and of A.
void TcxGridLayoutChange::CoveringKeys(TcxGridChangeKeys& keys) {
  keys.push_back({gckLayout, nullptr, 0});
  keys.push_back({gckSize, nullptr, 0});
  TcxCustomGridView* view = GridView();
  if (!view) return;
  keys.push_back({gckSize, view, 0});
  for (TcxCustomGridView* m = view->MasterGridView(); m; m = m->MasterGridView()) {
    keys.push_back({gckLayout, m, 0});
    keys.push_back({gckSize, m, 0});
  }
}

// Computes no layout itself: it discards cached measurements and queues the change that will.
// Without a view the request passes to the active view, or becomes a plain layout of the grid when
// there is none.
void TcxGridSizeChange::Execute() {
  TcxCustomGrid* grid = Control();
  TcxCustomGridView* view = GridView();
  if (!view) {
    if (!grid) return;
    if (TcxCustomGridView* active = grid->ActiveView())
      active->QueueSizeChange(false, keepMaster_);
    else
      grid->QueueLayoutChange();
    return;
  }
  if (!view->CanUpdateLayout()) return;
  // The stored values have to go before any layout is queued, or the layout would be worked out
  // from the old ones.
  if (view->ViewInfoCache()) view->ViewInfoCache()->UnassignValues(keepMaster_);
  if (updateGridViewOnly_ && keepMaster_) {
    view->QueueLayoutChange(true);
    return;
  }
  // A detail takes up room in its master, so the master is asked to measure again, and only if it
  // declines is the detail laid out alone. A pattern that has a master queues nothing here.
  TcxCustomGridView* master = view->MasterGridView();
  if (!master) {
    view->QueueLayoutChange(!view->IsPattern() ? false : true);
  } else if (!view->IsPattern()) {
    if (!master->QueueSizeChange(false, keepMaster_)) view->QueueLayoutChange(true);
  }
}

// A change limited to the view is absorbed by another size change of that view with the same
// keepMaster_, even a full one. The reverse does not hold: a full change is never covered, since
// the limited one would leave its master out.
bool TcxGridSizeChange::IsCoveredBy(TcxCustomGridChange* change) {
  if (auto* size = dynamic_cast<TcxGridSizeChange*>(change))
    return size->GridView() == GridView() && size->keepMaster_ == keepMaster_ && updateGridViewOnly_;
  return false;
}

// The cast needs the base test to have turned away changes of other classes first. Both flags must
// agree, because each leads Execute along a different path.
bool TcxGridSizeChange::IsDuplicateOf(TcxCustomGridChange* change) {
  if (!TcxCustomGridViewChange::IsDuplicateOf(change)) return false;
  auto* other = static_cast<TcxGridSizeChange*>(change);
  return other->keepMaster_ == keepMaster_ && other->updateGridViewOnly_ == updateGridViewOnly_;
}

TcxGridChangeKey TcxGridSizeChange::DuplicateKey() {
  TcxGridChangeKey key = TcxCustomGridViewChange::DuplicateKey();
  // The flags go into the key as two bits, keepMaster_ as 1 and updateGridViewOnly_ as 2, so both
  // set gives 3 and changes that differ in a flag are not chained together.
  key.extra = (keepMaster_ ? 1u : 0u) | (updateGridViewOnly_ ? 2u : 0u);
  return key;
}

void TcxGridSizeChange::CoverKeys(TcxGridChangeKeys& keys) {
  keys.push_back({gckSize, GridView(), 0});
  // Two keys for two kinds of asker: layouts and repaints look up the plain size key, while other
  // size changes also need keepMaster_ to match and look up this narrower one.
  keys.push_back({gckSizeKeepMaster, GridView(), keepMaster_ ? 1u : 0u});
}

void TcxGridSizeChange::CoveringKeys(TcxGridChangeKeys& keys) {
  if (updateGridViewOnly_) keys.push_back({gckSizeKeepMaster, GridView(), keepMaster_ ? 1u : 0u});
}

// The change may run long after this call, so it sets up a region object of its own from the given
// one. That object belongs to the change and is deleted with it.
TcxGridViewChange::TcxGridViewChange(TcxCustomGridView* gridView, const TRect& updateBounds, TcxRegion* updateRegion)
    : TcxCustomGridViewChange(gridView), updateBounds_(updateBounds) {
  if (updateRegion) {
    updateRegion_ = new TcxRegion();
    updateRegion_->CombineWith(updateRegion, roSet, false);
  }
}

TcxGridViewChange::~TcxGridViewChange() { delete updateRegion_; }

// Picks the narrowest repaint described: non-empty bounds first, then the region, else the whole
// view. Empty bounds without a region therefore mean everything, not nothing. Without a view the
// grid's own window is repainted, if it has one.
void TcxGridViewChange::Execute() {
  TcxCustomGridView* view = GridView();
  if (!view) {
    if (Control() && Control()->HandleAllocated()) Control()->Invalidate();
    return;
  }
  if (!view->Site() || !view->Painter()) return;
  if (!updateBounds_.IsEmpty())
    view->Painter()->InvalidateRect(updateBounds_);
  else if (updateRegion_)
    view->Painter()->InvalidateRegion(updateRegion_);
  else
    view->Painter()->Invalidate();
}

// A layout or size change of the same view ends in a repaint of all of it, so a partial repaint
// adds nothing. Changes of a master are not counted here, unlike for layouts.
bool TcxGridViewChange::IsCoveredBy(TcxCustomGridChange* change) {
  if (!dynamic_cast<TcxGridLayoutChange*>(change) && !dynamic_cast<TcxGridSizeChange*>(change)) return false;
  return static_cast<TcxCustomGridViewChange*>(change)->GridView() == GridView();
}

bool TcxGridViewChange::IsDuplicateOf(TcxCustomGridChange* change) {
  if (!TcxCustomGridViewChange::IsDuplicateOf(change)) return false;
  auto* other = static_cast<TcxGridViewChange*>(change);
  // A repaint by region never equals one by bounds, even where both describe the same area.
  if (!updateRegion_ && !other->updateRegion_) return updateBounds_ == other->updateBounds_;
  return updateRegion_ && other->updateRegion_ && updateRegion_->EqualsRegion(other->updateRegion_);
}

TcxGridChangeKey TcxGridViewChange::DuplicateKey() {
  TcxGridChangeKey key = TcxCustomGridViewChange::DuplicateKey();
  // The lowest bit tells a region (odd) from plain bounds (even). A region enters with its
  // bounding rectangle alone: equal regions have equal bounds and so share the key, while
  // different shapes within the same bounds are told apart by EqualsRegion.
  key.extra = updateRegion_ ? RectHash(updateRegion_->BoundsRect()) * 2 + 1 : RectHash(updateBounds_) * 2;
  return key;
}

void TcxGridViewChange::CoveringKeys(TcxGridChangeKeys& keys) {
  keys.push_back({gckLayout, GridView(), 0});
  keys.push_back({gckSize, GridView(), 0});
}

// The state of the view is asked when the change runs, not when it is queued, so a view that
// cannot update its layout by then is not told.
void TcxGridControlFocusChange::Execute() {
  TcxCustomGridView* view = GridView();
  if (view && view->CanUpdateLayout()) view->Controller()->ControlFocusChanged();
}

// ---- drag opening ---------------------------------------------------------------------------------

bool TcxGridDragOpenInfoTab::IsSameTarget(TcxCustomGridDragOpenInfo* info) {
  // The base test comes first because the static_cast checks nothing itself.
  return TcxCustomGridDragOpenInfo::IsSameTarget(info) && static_cast<TcxGridDragOpenInfoTab*>(info)->level_ == level_;
}

void TcxGridDragOpenInfoTab::OpenTarget() {
  if (level_) level_->SetActive(true);
}

// ---- controller -------------------------------------------------------------------------------------

TcxGridController::~TcxGridController() { StopDragOpen(); }

void TcxGridController::DoCancelMode() {
  if (TcxCustomGridView* view = Control()->ActiveView())
    if (view->Controller()) view->Controller()->CancelMode();
}

// Goes through the change queue instead of calling the view directly, so that the notice keeps its
// place among layouts queued before it. The direction of the move is not passed on.
void TcxGridController::FocusChanged(bool) {
  if (TcxCustomGridView* view = Control()->ActiveView()) view->AddChange(new TcxGridControlFocusChange(view));
}

// Each call over a tab makes a new info object, and StartDragOpen takes it over. Leaving the
// control, or hovering over anything but a tab, ends the wait. Whether the drop is accepted is not
// decided here.
void TcxGridController::DragOver(TObject*, Integer x, Integer y, TDragState state, bool&) {
  if (!Control()->DragOpening()) return;
  TcxCustomGridHitTest* hitTest = Control()->ViewInfo()->GetHitTest(x, y);
  TcxCustomGridDragOpenInfo* info = state != dsDragLeave ? GetDragOpenInfo(hitTest) : nullptr;
  if (info)
    StartDragOpen(info);
  else
    StopDragOpen();
}

void TcxGridController::EndDrag(TObject*, Integer, Integer) { StopDragOpen(); }

TcxCustomGridDragOpenInfo* TcxGridController::GetDragOpenInfo(TcxCustomGridHitTest* hitTest) {
  // The code has to be tested before the cast, which would otherwise read a level out of a hit
  // test of another class.
  if (hitTest && hitTest->GetHitTestCode() == 50)
    return new TcxGridDragOpenInfoTab(static_cast<TcxGridDetailsSiteTabHitTest*>(hitTest)->Level());
  return nullptr;
}

void TcxGridController::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = Control()->ViewInfo()->GetHitTest(x, y);
  if (hitTest && hitTest->ViewInfo()) hitTest->ViewInfo()->MouseDown(hitTest, button, shift);
}

void TcxGridController::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = Control()->ViewInfo()->GetHitTest(x, y);
  if (hitTest && hitTest->ViewInfo()) hitTest->ViewInfo()->MouseMove(hitTest, shift);
}

// Takes ownership of `info`. The same target again leaves the running timer alone, so small moves
// over one tab do not prolong the wait. With a wait of 800, reaching tab A at 0 and tab B at 500
// opens B at 1300, and further moves over B change nothing.
void TcxGridController::StartDragOpen(TcxCustomGridDragOpenInfo* info) {
  if (dragOpenInfo_ && dragOpenInfo_->IsSameTarget(info)) {
    info->Free();
    return;
  }
  if (dragOpenInfo_) dragOpenInfo_->Free();
  dragOpenInfo_ = info;
  if (dragOpenTimer_) {
    // Switching the timer off and on starts its interval anew for the new target.
    dragOpenTimer_->SetEnabled(false);
    dragOpenTimer_->SetEnabled(true);
  } else {
    dragOpenTimer_ = new TcxTimer(nullptr);
    // The wait time is read only when the timer is made, so a new DragOpeningWaitTime counts from
    // the next drag opening after StopDragOpen.
    dragOpenTimer_->SetInterval(Cardinal(Control()->DragOpeningWaitTime()));
    dragOpenTimer_->SetOnTimer([this](TObject* sender) { DragOpenTimerTick(sender); });
  }
}

void TcxGridController::StopDragOpen() {
  FreeAndNil(dragOpenTimer_);
  FreeAndNil(dragOpenInfo_);
}

// The pending info holds a plain pointer to its level, so the wait has to end before that level
// goes away.
void TcxGridController::LevelRemoved(TcxGridLevel* level) {
  auto* tab = dynamic_cast<TcxGridDragOpenInfoTab*>(dragOpenInfo_);
  if (tab && tab->Level() == level) StopDragOpen();
}

void TcxGridController::DragOpenTimerTick(TObject*) {
  // Stopped first, so that the timer cannot fire a second time should opening the tab take long or
  // process messages. The guard then ends the drag opening even if OpenTarget throws.
  dragOpenTimer_->SetEnabled(false);
  Finally stop{[this] { StopDragOpen(); }};
  dragOpenInfo_->OpenTarget();
}

// ---- painter ------------------------------------------------------------------------------------------

void TcxGridPainter::DrawDetailsSite() {
  TcxGridTopDetailsSiteViewInfo* site = Control()->ViewInfo()->DetailsSiteViewInfo();
  if (site && site->GetVisible()) site->Paint(Control()->Canvas());
}

void TcxGridPainter::DrawBackground() {
  TRect r;
  Control()->ContentBounds(r);
  Control()->Canvas()->FillRectColor(r, Control()->Color());
}

// Repaints the grid's window at once but asks the views through their queued full repaints. Sites
// are windows of their own, so invalidating the grid does not reach them; `includingSites` does it
// directly.
void TcxGridPainter::Invalidate(bool includingSites) {
  TcxCustomGrid* grid = Control();
  if (grid->IsDestroying()) return;
  if (grid->HandleAllocated()) InvalidateControlRect(grid, grid->ClientRect(), false);
  // Calls itself for the views on the visible levels below. A pattern is not shown itself, so its
  // clones are repainted in its place.
  std::function<void(TcxCustomGridView*)> repaint = [&](TcxCustomGridView* view) {
    if (view->IsPattern()) {
      for (Integer i = 0; i < view->CloneCount(); ++i) view->Clones(i)->QueueFullRepaint();
    } else {
      view->QueueFullRepaint();
    }
    if (TcxGridLevel* level = view->Level())
      for (Integer i = 0; i < level->VisibleCount(); ++i)
        if (TcxCustomGridView* detail = level->VisibleItems(i)->GridView()) repaint(detail);
  };
  if (TcxCustomGridView* active = grid->ActiveView()) repaint(active);
  if (includingSites)
    for (Integer i = 0; i < grid->ControlCount(); ++i)
      if (auto* site = dynamic_cast<TcxGridSite*>(grid->Controls(i)); site && site->HandleAllocated())
        InvalidateControlRect(site, site->ClientRect(), false);
}

void TcxGridPainter::InvalidateRect(const TRect& r) {
  if (Control()->HandleAllocated()) InvalidateControlRect(Control(), r, false);
}

void TcxGridPainter::Paint() {
  DrawDetailsSite();
  DrawBackground();
}

// ---- view info and the top details site ---------------------------------------------------------------

TcxGridViewInfo::~TcxGridViewInfo() { DestroyViewInfos(); }

// Makes the site only when the class asked for is the standard one or null. For another class
// detailsSite_ stays empty, which is why its users test it first.
void TcxGridViewInfo::CreateViewInfos() {
  TClass cls = GetDetailsSiteViewInfoClass();
  if (cls == TcxGridTopDetailsSiteViewInfo::StaticClass() || !cls)
    detailsSite_ = new TcxGridTopDetailsSiteViewInfo(this, Control()->RootLevel());
}

void TcxGridViewInfo::DestroyViewInfos() { FreeAndNil(detailsSite_); }

TClass TcxGridViewInfo::GetDetailsSiteViewInfoClass() { return TcxGridTopDetailsSiteViewInfo::StaticClass(); }

// The site is thrown away and built anew each time, so a pointer to the old site, or to anything
// it owns, must not be kept across a layout. It is measured only if visible, starting at the upper
// left corner of the content area.
void TcxGridViewInfo::Calculate() {
  DestroyViewInfos();
  CreateViewInfos();
  if (detailsSite_ && detailsSite_->GetVisible()) {
    TRect r;
    Control()->ContentBounds(r);
    detailsSite_->Calculate(r.Left, r.Top);
  }
}

// The site is asked first; a point it does not claim gets the pooled "none" hit test. The callers
// in this code do not free the result.
TcxCustomGridHitTest* TcxGridViewInfo::GetHitTest(Integer x, Integer y) {
  TPoint p(x, y);
  if (detailsSite_)
    if (TcxCustomGridHitTest* hitTest = detailsSite_->GetHitTest(p)) return hitTest;
  return GetPooledHitTest<TcxGridNoneHitTest>(p);
}

TcxCanvas* TcxGridTopDetailsSiteViewInfo::GetCanvas() { return Control()->Canvas(); }

TcxCustomLookAndFeelPainterClass TcxGridTopDetailsSiteViewInfo::GetLookAndFeelPainter() {
  return Control()->CurrentPainter();
}

Integer TcxGridTopDetailsSiteViewInfo::GetMaxHeight() {
  TRect r;
  Control()->ContentBounds(r);
  return r.Height();
}

Integer TcxGridTopDetailsSiteViewInfo::GetMaxWidth() {
  TRect r;
  Control()->ContentBounds(r);
  return r.Width();
}

// Answers null during destruction, when levels and views may already be going away while the site
// still asks for them.
TcxCustomGridView* TcxGridTopDetailsSiteViewInfo::FindActiveGridView() {
  return Control()->IsDestroying() ? nullptr : Control()->ActiveView();
}

TcxGridLevel* TcxGridTopDetailsSiteViewInfo::GetActiveLevel() {
  return Control()->IsDestroying() ? nullptr : Control()->ActiveLevel();
}

void TcxGridTopDetailsSiteViewInfo::InitTabHitTest(TcxGridDetailsSiteTabHitTest* hitTest) {
  hitTest->SetOwner(Control());
}

void TcxGridTopDetailsSiteViewInfo::ChangeActiveTab(TcxGridLevel* level, bool) {
  if (!Control()->IsDestroying()) Control()->SetActiveLevel(level);
}

TcxControl* TcxGridTopDetailsSiteViewInfo::GetControl() { return Control(); }

void TcxGridTopDetailsSiteViewInfo::VisibilityChanged(bool visible) {
  if (!Control()->IsDestroying()) TcxCustomGridDetailsSiteViewInfo::VisibilityChanged(visible);
}

// ---- the grid ---------------------------------------------------------------------------------------------

TcxCustomGrid::TcxCustomGrid(TComponent* owner) : TcxControl(owner) {
  // Gives the new grid a count of its own before any view can note it.
  NoteQueueEmptied();
  SetBorderStyle(cxcbsDefault);
  ControlStyle() += csDisplayDragImage;
  TcxControl::SetTabStop(true);
  // C++ constructors reach this class's getters only; descendants that answer other classes
  // replace the companions in their own constructors (CreateSubobjects after
  // DestroySubobjects).
  rootLevel_ = static_cast<TcxGridLevel*>(GetRootLevelClass()->Create(nullptr));
  // The root level has to exist before CreateSubobjects, which builds the details site around it.
  rootLevel_->SetControl(this);
  CreateSubobjects();
  SetBounds(Left(), Top(), 250, 200);
}

TcxCustomGrid::~TcxCustomGrid() {
  // Set before anything is taken apart: from here on AddChange frees what it is given, and focus
  // and layout notices stop.
  destroying_ = true;
  // Takes this grid out of the count shared by all grids, which would otherwise stay one too high.
  SetChangesDeferred(false);
  for (Integer i = 0; i < rootLevel_->VisibleCount(); ++i)
    if (TcxCustomGridView* view = rootLevel_->VisibleItems(i)->GridView())
      if (view->Site()) view->Site()->SetVisible(false);
  // The companions go before the levels because the details site was built on the root level.
  DestroySubobjects();
  rootLevel_->Free();
  // Each view freed below has to take itself off views_ through ViewRemoved; the loop depends on
  // it to end.
  rootLevel_ = nullptr;
  while (!views_.empty()) views_.back()->Free();
  for (TcxCustomGridChange* c : changes_) FreeChange(c);
  changes_.clear();
  NoteQueueEmptied();
}

// Sets the flag ahead of the base class, so that anything the base sets off already finds the grid
// being destroyed.
void TcxCustomGrid::BeforeDestruction() {
  destroying_ = true;
  TcxControl::BeforeDestruction();
}

bool TcxCustomGrid::IsDestroying() const { return destroying_ || ComponentState().Contains(csDestroying); }

TClass TcxCustomGrid::GetRootLevelClass() { return TcxGridRootLevel::StaticClass(); }

void TcxCustomGrid::CreateSubobjects() {
  controller_ = static_cast<TcxGridController*>(GetControllerClass()->Create(this));
  painter_ = static_cast<TcxGridPainter*>(GetPainterClass()->Create(this));
  viewInfo_ = static_cast<TcxGridViewInfo*>(GetViewInfoClass()->Create(this));
  viewInfo_->CreateViewInfos();
  navigatorNotifier_ = new TcxNavigatorControlNotifier();
}

// Frees in the reverse order of creation and leaves null behind, which the input and paint methods
// test for.
void TcxCustomGrid::DestroySubobjects() {
  FreeAndNil(navigatorNotifier_);
  FreeAndNil(viewInfo_);
  FreeAndNil(painter_);
  FreeAndNil(controller_);
}

void TcxCustomGrid::DoActiveTabChanged(TcxGridLevel* level) {
  if (OnActiveTabChanged) OnActiveTabChanged(this, level);
}

void TcxCustomGrid::DoLayoutChanged(TcxCustomGridView* gridView) {
  if (OnLayoutChanged) OnLayoutChanged(this, gridView);
}

// Order matters to listeners: the navigator buttons are brought up to date first, then the
// registered notifications go out, and the event handler comes last.
void TcxCustomGrid::DoFocusedViewChanged(TcxCustomGridView* prevView, TcxCustomGridView* view) {
  if (IsDestroying()) return;
  if (navigatorNotifier_) navigatorNotifier_->RefreshNavigatorButtons();
  SendNotifications(gnkFocusedViewChanged);
  if (OnFocusedViewChanged) OnFocusedViewChanged(this, prevView, view);
}

// Nothing is queued while loading, since Loaded asks for one layout at the end.
void TcxCustomGrid::QueueLayoutChange() {
  if (!IsLoading()) AddChange(new TcxGridLayoutChange(nullptr));
}

void TcxCustomGrid::QueueSizeChange() {
  if (!IsLoading()) AddChange(new TcxGridSizeChange(nullptr, false, false));
}

// ---- the queue --------------------------------------------------------------------------------------

void TcxCustomGrid::BeginUpdate() { ++lockCount_; }

// Locks nest and only the last end runs the queue: after two BeginUpdate calls the first EndUpdate
// leaves the count at 1 and the second runs the changes. An end without a begin is ignored.
void TcxCustomGrid::EndUpdate() {
  if (lockCount_ <= 0) return;
  if (--lockCount_ == 0) ProcessChanges();
}

void TcxCustomGrid::EndUpdateDeferred() {
  if (lockCount_ <= 0) return;
  if (--lockCount_ > 0 || changes_.empty()) return;
  // Without a window no paint will come to run the changes, so they are run now.
  if (IsDestroying() || !HandleAllocated()) {
    ProcessChanges();
    return;
  }
  // What may wait (layouts, repaints) waits; the rest (what raises events: a focus change) runs
  // now, in its order, with the grid's changes already waiting, so that a handler it runs that
  // reads the layout lays it out first. Only changes that may wait (a record deleted asks for
  // the view's new size): they stay as they are, no list made.
  if (std::all_of(changes_.begin(), changes_.end(), [](TcxCustomGridChange* c) { return c->MayWait(); })) {
    // The list is about to change its role, so the size noted at the last compaction no longer
    // counts.
    queueCompacted_ = 0;
    WaitForRead();
    return;
  }
  std::vector<TcxCustomGridChange*> now;
  std::vector<TcxCustomGridChange*> waiting;
  for (TcxCustomGridChange* c : changes_) (c->MayWait() ? waiting : now).push_back(c);
  // The waiting changes go back into the queue before the others run, because those may read the
  // layout and have to find them there. Both lists keep the original order.
  changes_.swap(waiting);
  queueCompacted_ = 0;
  if (!changes_.empty()) WaitForRead();
  if (!now.empty()) RunChanges(now, true);
}

// Invalidate brings about a Paint, and Paint runs the waiting changes before it draws.
void TcxCustomGrid::WaitForRead() {
  // Changes waiting already asked for the paint that runs them.
  if (changesDeferred_) return;
  SetChangesDeferred(true);
  Invalidate();
}

// Does nothing under a lock, whose end will run the same queue anyway.
void TcxCustomGrid::ProcessDeferredChanges() {
  if (changesDeferred_ && lockCount_ == 0) ProcessChanges();
}

// The early return keeps the shared counter right: each grid adds one when it starts waiting and
// takes one off when it stops, however often it is told.
void TcxCustomGrid::SetChangesDeferred(bool deferred) {
  if (deferred == changesDeferred_) return;
  changesDeferred_ = deferred;
  TcxCustomGridView::gGridsWithDeferredChanges += deferred ? 1 : -1;
}

// Drops the whole queue when the outermost lock ends, including changes that were already waiting
// before it. The list is swapped out before anything is freed, so that the grid never holds a
// freed pointer.
void TcxCustomGrid::CancelUpdate() {
  if (lockCount_ <= 0) return;
  if (--lockCount_ == 0) {
    SetChangesDeferred(false);
    std::vector<TcxCustomGridChange*> dropped;
    dropped.swap(changes_);
    NoteQueueEmptied();
    for (TcxCustomGridChange* c : dropped) FreeChange(c);
  }
}

// Takes ownership in every case: the change is queued, freed as a duplicate, freed because the
// grid is going away, or run at once and freed afterwards. One that is not deferrable runs at once
// even under a lock.
void TcxCustomGrid::AddChange(TcxCustomGridChange* change) {
  if (!change) return;
  if (IsDestroying()) {
    FreeChange(change);
    return;
  }
  // While changes wait for a read of the layout, one that may wait joins them; one that may
  // not runs alone, and they go on waiting (n records deleted one by one, each moving the
  // focus, lay the view out once).
  if (change->IsDeferrable() && (IsLocked() || (changesDeferred_ && change->MayWait()))) {
    // The same change asked for again (each of n records deleted asks for the view's new size)
    // is one waiting: the run would drop it.
    if (change->CanDropDuplicates()) {
      // Only the newest changes are compared, which bounds the cost of each call. For a queue of n
      // and a look-back of k these are positions n - 1 down to n - k; an older duplicate is left
      // to the compaction.
      const std::size_t from = changes_.size() > kDuplicateLookBack ? changes_.size() - kDuplicateLookBack : 0;
      for (std::size_t i = changes_.size(); i > from; --i)
        if (changes_[i - 1]->IsDuplicateOf(change)) {
          FreeChange(change);
          return;
        }
    }
    changes_.push_back(change);
    // A long lock that asks for the same changes again and again (a data change per pass of a
    // data controller's round) keeps one of each: the queue stays within twice what it holds
    // apart from duplicates, as the run would drop them anyway.
    constexpr std::size_t kCompactFrom = 64;
    // Waiting for the size to double keeps the total cost in proportion to the number of changes
    // added. If 64 changes shrink to 40, the next compaction comes at 80; if they shrink to 5, it
    // comes at 64 again.
    if (changes_.size() >= kCompactFrom && changes_.size() >= 2 * queueCompacted_) {
      std::vector<TcxCustomGridChange*> kept;
      DropDuplicateGridChanges(changes_, kept);
      changes_.swap(kept);
      queueCompacted_ = changes_.size();
    }
  } else {
    ExecuteChange(change);
  }
}

// Lets a caller find out that a request is already queued without making a change object for it.
// It searches the same stretch as AddChange, so false does not mean that no such change stands
// further back.
bool TcxCustomGrid::QueuedSizeChange(TcxCustomGridView* view, bool updateGridViewOnly, bool keepMaster) const {
  // Only where AddChange would queue the change and drop it as a duplicate.
  if (changes_.empty() || IsDestroying() || !(IsLocked() || changesDeferred_)) return false;
  const std::size_t from = changes_.size() > kDuplicateLookBack ? changes_.size() - kDuplicateLookBack : 0;
  for (std::size_t i = changes_.size(); i > from; --i) {
    TcxGridSizeChange* size = changes_[i - 1]->AsSizeChange();
    if (size && size->GridView() == view && size->UpdateGridViewOnly() == updateGridViewOnly &&
        size->KeepMaster() == keepMaster)
      return true;
  }
  return false;
}

bool TcxCustomGrid::QueuedLayoutChange(TcxCustomGridView* view) const {
  if (changes_.empty() || IsDestroying() || !(IsLocked() || changesDeferred_)) return false;
  const std::size_t from = changes_.size() > kDuplicateLookBack ? changes_.size() - kDuplicateLookBack : 0;
  for (std::size_t i = changes_.size(); i > from; --i) {
    TcxCustomGridChange* c = changes_[i - 1];
    // Compares the exact class, so a descendant of the layout change does not count as one.
    if (c->ClassType() == TcxGridLayoutChange::StaticClass() && static_cast<TcxGridLayoutChange*>(c)->GridView() == view)
      return true;
  }
  return false;
}

bool TcxCustomGrid::QueuedViewChange(TcxCustomGridView* view, TClass cls) const {
  if (changes_.empty() || IsDestroying() || !(IsLocked() || changesDeferred_)) return false;
  const std::size_t from = changes_.size() > kDuplicateLookBack ? changes_.size() - kDuplicateLookBack : 0;
  for (std::size_t i = changes_.size(); i > from; --i) {
    TcxCustomGridChange* c = changes_[i - 1];
    if (c->ClassType() != cls || c->ChangeView() != view) continue;
    // A repaint limited to bounds or a region does not stand for a whole one, so it counts only if
    // it has neither. Changes of other classes count by class and view alone.
    auto* repaint = cls == TcxGridViewChange::StaticClass() ? static_cast<TcxGridViewChange*>(c) : nullptr;
    if (repaint == nullptr || (repaint->UpdateRegion() == nullptr && repaint->UpdateBounds() == TRect())) return true;
  }
  return false;
}

void TcxCustomGrid::ExecuteChange(TcxCustomGridChange* change) {
  // Declared first and so released last: the change outlives the guard on its view, and it is
  // freed on the early return and after an exception as well.
  Finally release{[change] { FreeChange(change); }};
  if (IsDestroying()) return;
  TcxGridViewInUse use(change->ChangeView());
  // A change learns its grid only here. Those without a view depend on it, since they work on
  // Control().
  change->SetControl(this);
  change->Execute();
}

void TcxCustomGrid::NoteQueueEmptied() {
  // One count for every grid: a view that noted one grid's count and moved to another never
  // finds it there.
  static Cardinal rounds = 0;
  queueEmptied_ = ++rounds;
}

// The queue is swapped out before the run, so that changes added by running ones gather in a fresh
// list and do not disturb the one being walked.
void TcxCustomGrid::ProcessChanges() {
  SetChangesDeferred(false);
  std::vector<TcxCustomGridChange*> queue;
  queue.swap(changes_);
  NoteQueueEmptied();
  queueCompacted_ = 0;
  RunChanges(queue, false);
}

// Runs the list and frees all of it, whatever happens. With two or more changes a lock of its own
// is held, so that what they queue is collected and compacted too: a size change followed by a
// focus change leaves its layout waiting until the end. A single change runs without that lock,
// and what it adds may then run at once.
void TcxCustomGrid::RunChanges(std::vector<TcxCustomGridChange*>& queue, bool leaveWaiting) {
  std::vector<TcxCustomGridChange*> work;
  CompactGridChanges(queue, work);
  if (work.empty()) return;
  TakeLayoutReadersLast(work);
  // Makes the list known to DropViewChanges, which can then blank entries of a view that leaves
  // during the run. The pointer leads to a local, so the guard below must take it out again.
  runningLists_.push_back(&work);
  // The work list leaves the running lists and frees what was not run, whatever happens.
  Finally cleanup{[this, &work] {
    runningLists_.erase(std::find(runningLists_.begin(), runningLists_.end(), &work));
    for (TcxCustomGridChange* c : work) FreeChange(c);
  }};
  // The extra lock's end runs what the changes queued meanwhile, and leaves waiting what may
  // wait when the run's own changes were only those that may not.
  auto endLock = [this, leaveWaiting] { leaveWaiting ? EndUpdateDeferred() : EndUpdate(); };
  const bool extraLock = work.size() >= 2;
  if (extraLock) BeginUpdate();
  try {
    for (std::size_t i = 0; i < work.size(); ++i) {
      TcxCustomGridChange* change = work[i];
      // Cleared before the change runs, because ExecuteChange frees it and the guard would
      // otherwise free it a second time.
      work[i] = nullptr;
      if (!change) continue;  // its view left the grid meanwhile
      // Such a change needs the layout up to date, so the lock is let go and what gathered so far
      // runs first. An outer lock would still hold it back.
      if (extraLock && !change->CanExecuteLocked()) {
        EndUpdate();
        // What ran meanwhile may have dropped this change's view.
        if (change->ChangeView() && std::find(views_.begin(), views_.end(), change->ChangeView()) == views_.end()) {
          FreeChange(change);
          if (!IsLocked()) BeginUpdate();
          continue;
        }
      }
      ExecuteChange(change);
      // Takes the lock again if it was let go for this change, so that the following ones are
      // collected as before.
      if (extraLock && !IsLocked()) BeginUpdate();
    }
  } catch (...) {
    // What is left is freed before the lock ends, since that end runs another round of changes.
    // The nulls keep the guard from freeing them again.
    for (TcxCustomGridChange*& c : work) {
      FreeChange(c);
      c = nullptr;
    }
    // The exception may have come while the lock was let go, in which case there is none to end.
    if (extraLock && IsLocked()) endLock();
    throw;
  }
  if (extraLock) endLock();
}

// The waiting queue can simply be rebuilt without the view's changes. A running list is being
// walked by index, so its entries are set to null and keep their places.
void TcxCustomGrid::DropViewChanges(TcxCustomGridView* view) {
  NoteQueueEmptied();
  std::vector<TcxCustomGridChange*> kept;
  kept.reserve(changes_.size());
  for (TcxCustomGridChange* c : changes_)
    if (c->ChangeView() == view)
      FreeChange(c);
    else
      kept.push_back(c);
  changes_.swap(kept);
  for (std::vector<TcxCustomGridChange*>* list : runningLists_)
    for (TcxCustomGridChange*& c : *list)
      if (c && c->ChangeView() == view) {
        FreeChange(c);
        c = nullptr;
      }
}

void TcxCustomGrid::ViewAdded(TcxCustomGridView* view) {
  if (std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
  if (view->DataController()) view->DataController()->SetMasterMode(nullptr, true);
}

// The view leaves views_ before its changes are dropped, and the lookup in RunChanges relies on
// its absence there. The focused view is cleared without FocusChanged or an event, as the view may
// be half gone.
void TcxCustomGrid::ViewRemoved(TcxCustomGridView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  DropViewChanges(view);
  if (focusedView_ == view) focusedView_ = nullptr;
}

// ---- levels, views, focus -------------------------------------------------------------------------

TcxCustomGridView* TcxCustomGrid::ActiveView() { return activeLevel_ ? activeLevel_->GridView() : nullptr; }

// Null means the first visible level, except during destruction. The field is set before
// SetFocusedView, which reads activeLevel_ to judge whether having no focused view is acceptable.
void TcxCustomGrid::SetActiveLevel(TcxGridLevel* level) {
  if (level == activeLevel_) return;
  if (!level) level = IsDestroying() ? nullptr : rootLevel_->FirstVisibleChild();
  activeLevel_ = level;
  QueueSizeChange();
  if (!IsLoading() && level) DoActiveTabChanged(level);
  SetFocusedView(level ? level->GridView() : nullptr);
}

namespace {
// Counts the window itself and its descendants, so focus in a view's site is focus in the grid.
bool WindowHoldsFocus(TWinControl* control) {
  if (!control->HandleAllocated()) return false;
  HWND focus = GetFocus();
  return focus && (focus == control->Handle() || IsChild(control->Handle(), focus));
}
}  // namespace

void TcxCustomGrid::SetFocusedView(TcxCustomGridView* view) {
  if (view && !view->CanFocus()) return;
  if (view == focusedView_) return;
  // No view is accepted only if the active level has none either, and a view being destroyed is
  // never taken. The replacement is the nearest living master of the present view, else the first
  // living view on the root's levels. If that turns out to be the present view, nothing happens.
  if (!IsDestroying() && ((!view && activeLevel_ && activeLevel_->GridView()) || (view && view->IsDestroying()))) {
    TcxCustomGridView* replacement = nullptr;
    if (focusedView_)
      for (TcxCustomGridView* m = focusedView_->MasterGridView(); m && !replacement; m = m->MasterGridView())
        if (!m->IsDestroying()) replacement = m;
    for (Integer i = 0; !replacement && i < rootLevel_->Count(); ++i)
      if (TcxCustomGridView* v = rootLevel_->Items(i)->GridView(); v && !v->IsDestroying()) replacement = v;
    view = replacement;
    if (view == focusedView_) return;
  }
  TcxCustomGridView* prev = focusedView_;
  // The new view is in place before the old one is told, so code called from there sees the new
  // state. If the old view refuses by throwing, the field goes back and the exception passes on.
  focusedView_ = view;
  if (prev) {
    // Leaving the old view can take the focus away from the window that held it. If the grid had
    // it before and has lost it now, the grid takes it back, so that it does not slip out to
    // another control.
    bool hadFocus = WindowHoldsFocus(this);
    try {
      prev->FocusChanged(false);
    } catch (...) {
      focusedView_ = prev;
      throw;
    }
    if (hadFocus && !WindowHoldsFocus(this) && CanFocus()) TcxControl::SetFocus();
  }
  if (focusedView_) {
    // The level is made active first: a view on another tab has no place (and its site cannot
    // take the focus) until its level is the active one.
    TcxCustomGridView* focused = focusedView_;
    if (focused->Level()) focused->Level()->SetActive(true);
    // Activating the level can itself move the focus to another view. The one meant here is told
    // only if it still is the focused view.
    if (focusedView_ == focused) focused->FocusChanged(true);
  } else if (Focused() && CanFocus()) {
    ::korvan::SetFocus(Handle());
  }
  UpdateOwnTabStop();
  DoFocusedViewChanged(prev, focusedView_);
}

// For use when the focused view may have lost its ability to take the focus. The active view is
// tried first; passing null lets SetFocusedView search for a replacement when the active level has
// a view.
void TcxCustomGrid::CheckFocusedView() {
  if (IsDestroying() || !focusedView_ || focusedView_->CanFocus()) return;
  TcxCustomGridView* active = ActiveView();
  if (active && active->CanFocus())
    SetFocusedView(active);
  else
    SetFocusedView(nullptr);
}

TcxCustomGridView* TcxCustomGrid::CreateView(TClass viewClass) {
  auto* view = dynamic_cast<TcxCustomGridView*>(viewClass->Create(Owner()));
  if (!view) throw EInvalidCast("Invalid class typecast");
  // The subobjects come before the parent is set, because ViewAdded reads the view's data
  // controller. The view's owner is the grid's owner, not the grid.
  view->InitSubobjects();
  view->SetParentComponent(this);
  return view;
}

// A gain is passed on only once. A loss is passed on only if the focus went outside the grid, so a
// move between the grid's window and a site is not one.
void TcxCustomGrid::UpdateFocusedFlag(bool value) {
  bool was = focused_;
  focused_ = value;
  if (!controller_ || IsDestroying()) return;
  if ((value && !was) || (!value && !WindowHoldsFocus(this))) controller_->FocusChanged(value);
}

// Posted rather than sent, so that the focus moves after the current key or message has been dealt
// with. With the last parameter 0, the other one means the next control when 0 and the previous
// one otherwise.
void TcxCustomGrid::FocusNextControl(bool goForward) {
  if (!WindowHoldsFocus(this)) return;
  if (TCustomForm* form = GetParentForm(this))
    if (form->HandleAllocated()) PostMessage(form->Handle(), WM_NEXTDLGCTL, goForward ? 0 : 1, 0);
}

void TcxCustomGrid::SetTabStop(bool v) {
  tabStop_ = v;
  UpdateOwnTabStop();
  if (focusedView_) focusedView_->SetSiteTabStop(true);
}

// The grid's own window takes part in Tab navigation only while no view's site does: the
// site comes after the grid in the form's tab order, so Shift+Tab from the site would land
// on the grid, which hands the focus straight back to the site.
void TcxCustomGrid::UpdateOwnTabStop() {
  bool siteTakesPart = focusedView_ && focusedView_->Site() && focusedView_->Site()->TabStop();
  TcxControl::SetTabStop(tabStop_ && !siteTakesPart);
}

// ---- notifications ----------------------------------------------------------------------------------

void TcxCustomGrid::AddNotification(TcxCustomGridNotification* n) {
  if (std::find(notifications_.begin(), notifications_.end(), n) == notifications_.end()) notifications_.push_back(n);
}

void TcxCustomGrid::RemoveNotification(TcxCustomGridNotification* n) {
  notifications_.erase(std::remove(notifications_.begin(), notifications_.end(), n), notifications_.end());
}

// Stops at the first listener that reports the notice as handled and returns that.
bool TcxCustomGrid::SendNotifications(TcxGridNotificationKind kind, void* argument) {
  if (kind == gnkContextMenu && ComponentState().Contains(csDesigning)) return false;
  bool handled = false;
  // Walks a copy, since a listener may add or remove others. Each is looked up in the live list
  // before it is called, so one removed during the round, and perhaps freed, is not touched.
  std::vector<TcxCustomGridNotification*> list = notifications_;
  for (TcxCustomGridNotification* n : list) {
    if (std::find(notifications_.begin(), notifications_.end(), n) == notifications_.end()) continue;
    if (!n->NotificationKinds().Contains(kind)) continue;
    n->Notify(kind, argument, handled);
    if (handled) break;
  }
  return handled;
}

void TcxCustomGrid::CMEnabledChanged(TMessage& m) {
  TcxControl::CMEnabledChanged(m);
  // Both lists are copies, as a refresh may change the originals. Clones are added because the
  // grid's own list is not relied on to hold them.
  for (TcxCustomGridView* view : std::vector<TcxCustomGridView*>(views_)) {
    std::vector<TcxCustomGridView*> shown{view};
    for (Integer i = 0; i < view->CloneCount(); ++i) shown.push_back(view->Clones(i));
    for (TcxCustomGridView* v : shown)
      if (auto* owner = dynamic_cast<IcxNavigatorOwner*>(v->ViewInfo())) owner->RefreshNavigator();
  }
  if (navigatorNotifier_) navigatorNotifier_->RefreshNavigatorButtons();
}

// ---- IcxNavigator -----------------------------------------------------------------------------------

IcxNavigator* TcxCustomGrid::FocusedNavigator() { return dynamic_cast<IcxNavigator*>(focusedView_); }
// The navigator questions and actions all pass to the focused view. With no focused view, or one
// that is no navigator, the questions answer false or null and the actions do nothing.
bool TcxCustomGrid::CanDelete() { return FocusedNavigator() && FocusedNavigator()->CanDelete(); }
bool TcxCustomGrid::CanEdit() { return FocusedNavigator() && FocusedNavigator()->CanEdit(); }
bool TcxCustomGrid::CanInsert() { return FocusedNavigator() && FocusedNavigator()->CanInsert(); }
bool TcxCustomGrid::IsActive() { return FocusedNavigator() && FocusedNavigator()->IsActive(); }
bool TcxCustomGrid::IsBof() { return FocusedNavigator() && FocusedNavigator()->IsBof(); }
bool TcxCustomGrid::IsBookmarkAvailable() { return FocusedNavigator() && FocusedNavigator()->IsBookmarkAvailable(); }
bool TcxCustomGrid::IsEditing() { return FocusedNavigator() && FocusedNavigator()->IsEditing(); }
bool TcxCustomGrid::IsEof() { return FocusedNavigator() && FocusedNavigator()->IsEof(); }
void TcxCustomGrid::ClearBookmark() {
  if (FocusedNavigator()) FocusedNavigator()->ClearBookmark();
}
void TcxCustomGrid::DoAction(Integer buttonIndex) {
  if (FocusedNavigator()) FocusedNavigator()->DoAction(buttonIndex);
}
TcxNavigatorControlNotifier* TcxCustomGrid::GetNotifier() {
  return FocusedNavigator() ? FocusedNavigator()->GetNotifier() : nullptr;
}
bool TcxCustomGrid::IsActionSupported() { return FocusedNavigator() && FocusedNavigator()->IsActionSupported(); }

// ---- streaming --------------------------------------------------------------------------------------

void TcxCustomGrid::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TcxControl::GetChildren(proc, root);
  // Views are written before levels, and SetChildOrder counts on that. Only components owned by
  // `root` are included, and transient views are left out.
  for (TcxCustomGridView* view : views_)
    if (view->Owner() == root && !view->Transient()) proc(view);
  for (Integer i = 0; i < rootLevel_->Count(); ++i)
    if (rootLevel_->Items(i)->Owner() == root) proc(rootLevel_->Items(i));
}

// The order runs over views and levels together, so the views are taken off first: with 3 views,
// position 4 is the level at index 1. Views keep their places.
void TcxCustomGrid::SetChildOrder(TComponent* child, Integer order) {
  if (auto* level = dynamic_cast<TcxGridLevel*>(child)) rootLevel_->MoveChild(level, order - ViewCount());
}

void TcxCustomGrid::Loaded() {
  TcxControl::Loaded();
  // The lock lets the layout asked for here merge with whatever else is queued before it ends.
  // This call makes up for the requests ignored while loading.
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  QueueLayoutChange();
}

void TcxCustomGrid::SetName(String newName) {
  String oldName = Name();
  TcxControl::SetName(newName);
  // On the first naming there is no old prefix to look for, so the children are left alone.
  if (oldName.empty() || oldName == newName) return;
  RenameChildrenByPrefix(this, Owner(), newName, oldName, ViewCount(),
                         [](TComponent* c, int i) { return static_cast<TcxCustomGrid*>(c)->Views(i); });
  // The levels form a tree while the renaming helper wants a count and an index, so they are first
  // gathered into a flat list, each parent ahead of its children.
  std::vector<TcxGridLevel*> levels;
  std::function<void(TcxGridLevel*)> collect = [&](TcxGridLevel* l) {
    for (Integer i = 0; i < l->Count(); ++i) {
      levels.push_back(l->Items(i));
      collect(l->Items(i));
    }
  };
  collect(rootLevel_);
  RenameChildrenByPrefix(this, Owner(), newName, oldName, int(levels.size()),
                         [&levels](TComponent*, int i) { return levels[size_t(i)]; });
}

void TcxCustomGrid::AdoptChildComponent(TcxControlChildComponent* child) { TcxControl::AdoptChildComponent(child); }

void TcxCustomGrid::ReleaseChildComponent(TcxControlChildComponent* child) { TcxControl::ReleaseChildComponent(child); }

void TcxCustomGrid::HandleBoundsChange() {
  QueueSizeChange();
  TcxControl::HandleBoundsChange();
}

// ---- painting and input -----------------------------------------------------------------------------

void TcxCustomGrid::Paint() {
  // Comes before any drawing, so that what is painted follows the layout the waiting changes ask
  // for.
  ProcessDeferredChanges();
  TcxControl::Paint();
  if (painter_) painter_->Paint();
}

void TcxCustomGrid::NotifyFocusChanged() {
  TcxControl::NotifyFocusChanged();
  if (IsDestroying()) return;
  // The grid's window hands the focus on to its focused view; without one it keeps it.
  if (Focused() && focusedView_) focusedView_->FocusChanged(true);
}

void TcxCustomGrid::LookAndFeelUpdated(TcxLookAndFeel* sender, const TcxLookAndFeelValues& changed) {
  TcxControl::LookAndFeelUpdated(sender, changed);
  // Walks a copy, so the loop holds even if a view changes the list. The size change comes last,
  // when all views have taken up the new look.
  for (TcxCustomGridView* view : std::vector<TcxCustomGridView*>(views_)) view->LookAndFeelChanged();
  QueueSizeChange();
}

void TcxCustomGrid::KeyDown(Word& key, TShiftState shift) {
  TcxControl::KeyDown(key, shift);
  if (controller_) controller_->KeyDown(key, shift);
}

void TcxCustomGrid::KeyUp(Word& key, TShiftState shift) {
  TcxControl::KeyUp(key, shift);
  if (controller_) controller_->KeyUp(key, shift);
}

void TcxCustomGrid::Dispatch(TMessage& m) {
  // The tabs get the accelerator key before the base class. A result of 1 tells the sender that it
  // was used, and the search for another control ends there.
  if (m.Msg == CM_DIALOGCHAR && viewInfo_ && viewInfo_->DetailsSiteViewInfo() &&
      viewInfo_->DetailsSiteViewInfo()->ProcessDialogChar(Word(m.WParam))) {
    m.Result = 1;
    return;
  }
  TcxControl::Dispatch(m);
}

void TcxCustomGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // The base call can run user handlers that free the grid. Alive has to be asked before
  // controller_, since reading a member of a freed grid is what the guard is there to prevent; the
  // other two mouse methods follow the same order.
  TcxObjectLinkGuard link(this);
  TcxControl::MouseDown(button, shift, x, y);
  if (link.Alive() && controller_) controller_->MouseDown(button, shift, x, y);
}

void TcxCustomGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxObjectLinkGuard link(this);
  TcxControl::MouseMove(shift, x, y);
  if (link.Alive() && controller_) controller_->MouseMove(shift, x, y);
}

void TcxCustomGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxObjectLinkGuard link(this);
  TcxControl::MouseUp(button, shift, x, y);
  if (link.Alive() && controller_) controller_->MouseUp(button, shift, x, y);
}

TCursor TcxCustomGrid::GetCursorAt(Integer x, Integer y) {
  // crDefault from the controller means that it has no wish of its own, and the base class
  // decides.
  TCursor c = controller_ ? controller_->GetCursor(x, y) : crDefault;
  return c != crDefault ? c : TcxControl::GetCursorAt(x, y);
}

void TcxCustomGrid::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  TcxControl::DragOver(source, x, y, state, accept);
  if (controller_) controller_->DragOver(source, x, y, state, accept);
}

void TcxCustomGrid::DoStartDrag(TDragObject*& dragObject) {
  if (controller_) controller_->StartDrag(dragObject);
}

void TcxCustomGrid::DoEndDrag(TObject* target, Integer x, Integer y) {
  TcxControl::DoEndDrag(target, x, y);
  if (controller_) controller_->EndDrag(target, x, y);
}

TcxDragAndDropObjectClass TcxCustomGrid::DragObjectClass() {
  TcxDragAndDropObjectClass cls = controller_ ? controller_->GetDragAndDropObjectClass() : nullptr;
  return cls ? cls : TcxControl::DragObjectClass();
}

void TcxCustomGrid::CancelMouseOperation() {
  TcxControl::CancelMouseOperation();
  if (controller_) controller_->DoCancelMode();
}

void TcxCustomGrid::DoContextPopup(TPoint mousePos, bool& handled) {
  TcxControl::DoContextPopup(mousePos, handled);
  if (handled) return;
  // VCL passes (-1, -1) when the menu was called by keyboard. Listeners get a pointer to this
  // local flag, valid only during the call.
  bool byKeyboard = mousePos.X == -1 && mousePos.Y == -1;
  handled = SendNotifications(gnkContextMenu, &byKeyboard);
}

bool TcxCustomGrid::WantsDesignTimeMouse(Integer x, Integer y, TShiftState shift) {
  if (TcxControl::WantsDesignTimeMouse(x, y, shift)) return true;
  // At design time a left click on a tab goes to the grid, so that tabs can be switched there; a
  // click elsewhere is left to the base class's answer.
  TcxCustomGridHitTest* hitTest = viewInfo_ ? viewInfo_->GetHitTest(x, y) : nullptr;
  return shift.Contains(ssLeft) && hitTest && hitTest->GetHitTestCode() == 50;
}

void InitializeCxGrid() {
  // The units this one builds on are initialised before TcxGrid is registered, so the class
  // becomes available only once they are ready.
  InitUnit("cxGrid", [] {
    InitializeCxGridCommon();
    InitializeCxGridCustomView();
    InitializeCxGridLevel();
    InitializeCxFilterDialog();
    InitializeCxFilterControlDialog();
    InitializeCxGridDetailsSite();
    RegisterClass(TcxGrid::StaticClass());
  });
}

}  // namespace korvan

// The tab model (tabs, visible list, slants, image wrapper), the parent info and the painter
// base.
#include "pagecontrol/cxPC.h"

#include <algorithm>

#include "pagecontrol/internal/cxPCConsts.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

using namespace cxpc_consts;

// Throws with the text in the form "TcxTabs.Delete: message" and does not return, so the code
// after a failed check in the callers can rely on valid arguments.
void RaisePCError(const char* className, const char* operation, const String& text) {
  throw Exception(String(className) + "." + operation + ": " + text);
}

// ---- TcxTab --------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxTab)

TcxTab::TcxTab(TcxTabs* tabs, Integer index) : tabs_(tabs), index_(index), imageIndex_(index) {}

TcxTab::~TcxTab() = default;

// A tab holds no pointer to its control. It reaches it through the list that owns the tab, so a
// tab must not be used after its list is gone.
TcxCustomTabControl* TcxTab::TabControl() const { return tabs_->Control(); }

TObject* TcxTab::EnclosingObject() const { return tabs_->Control(); }

// The values go through the setters, so each real change is reported to the control. The attached
// object is copied as a bare pointer, leaving both tabs pointing at the same one. Visible comes
// before Selected because SetSelected may ask IsMain, which fails for a tab missing from the
// visible list.
void TcxTab::Assign(TPersistent* source) {
  if (auto* t = dynamic_cast<TcxTab*>(source)) {
    SetCaption(t->Caption());
    SetEnabled(t->Enabled());
    SetHighlighted(t->Highlighted());
    SetImageIndex(t->ImageIndex());
    object_ = t->object_;
    SetVisible(t->Visible());
    SetSelected(t->Selected());
    return;
  }
  TPersistent::Assign(source);
}

// Captions live in a list parallel to the tabs and are found by index_, so index_ must be right at
// every moment a caption is read. TcxTabs::Renumber keeps it so.
String TcxTab::Caption() const { return tabs_->captions_[size_t(index_)]; }

// Stores the text, then finds the cheapest sufficient update: the tab is measured again, and a
// full layout is requested if its size changed, otherwise just a redraw.
void TcxTab::SetCaption(const String& v) {
  if (Caption() == v) return;
  tabs_->captions_[size_t(index_)] = v;
  TcxCustomTabControl* c = TabControl();
  // PaintTabImageAndText reuses this bitmap when its size fits, so a new caption of equal size
  // would still show the old text if it were kept.
  VerticalTextBitmap.reset();
  // Measuring needs a painter and a control that is neither loading nor being destroyed. Otherwise
  // a visible tab just asks for a layout, and a hidden one does nothing.
  if (!visible_ || c->IsLoadingOrDestroying() || !c->Painter() || c->Tabs()->Count() == 0) {
    if (visible_) Changed(tckLayout);
    return;
  }
  // Both old measures are needed because a rotated strip can change its row thickness through this
  // one caption while NormalWidth stays as it was.
  Integer oldWidth = NormalWidth;
  Integer oldRotated = c->rowThickness_;
  // Measuring asks OnGetImageIndex, whose handler may delete this tab, change the others or
  // free the control: a measure it stops leaves the width to the layout.
  TInUse use(this);
  const bool measured = c->WalkTabs([&] {
    NormalWidth = c->Painter()->CalculateTabNormalWidth(this);
    if (c->Rotate()) c->CalculateRotatedTabWidth();
  });
  // Must come before any member is read again, since a handler run by the measuring may have freed
  // this tab. The TInUse object above is what makes the question possible.
  if (IsFreed()) return;
  // For example, a width going from 60 to 72 moves the tabs that follow and needs a layout, while
  // 60 to 60 with an unchanged row thickness needs a redraw at most.
  if (!measured || NormalWidth != oldWidth || c->rowThickness_ != oldRotated)
    Changed(tckLayout);
  else if (IsShown())
    Changed(tckRedraw);
}

void TcxTab::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  if (IsShown()) Changed(tckColor);
}

void TcxTab::SetEnabled(bool v) {
  if (enabled_ == v) return;
  // IsShown is asked both before and after the change, so the control is told if the tab is shown
  // in either state.
  bool shown = IsShown();
  enabled_ = v;
  if (shown || IsShown()) Changed(tckEnabled);
}

void TcxTab::SetHighlighted(bool v) {
  if (highlighted_ == v) return;
  bool shown = IsShown();
  highlighted_ = v;
  if (shown || IsShown()) Changed(tckHighlighted);
}

void TcxTab::SetImageIndex(Integer v) {
  // Every negative value means no image and is stored as -1, so setting -5 on a tab that already
  // has -1 counts as no change. A real change asks for a layout because the image takes room in
  // the tab.
  if (v < 0) v = -1;
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  if (IsShown()) Changed(tckLayout);
}

// Selection beyond the main tab depends on the painter class. Without multi-selection, or without
// a painter, a request to select any tab but the main one is silently ignored, while deselecting
// is accepted.
void TcxTab::SetSelected(bool v) {
  if (selected_ == v) return;
  TcxCustomTabControl* c = TabControl();
  // While loading, the value is taken as it comes: the checks below depend on the painter and the
  // main tab, which may not be settled yet.
  if (c->ComponentState().Contains(csLoading)) {
    selected_ = v;
    return;
  }
  TcxPCPainterClass cls = c->Painter() ? c->Painter()->PainterClass() : nullptr;
  bool allow = cls && cls->AllowMultiSelect();
  if (allow) {
    // Selecting a second tab marks the control as having a multiple selection. Deselecting does
    // not clear the mark here.
    if (v)
      for (Integer i = 0; i < tabs_->Count(); ++i)
        if (i != index_ && tabs_->Tabs(i)->Selected()) c->multiSelection_ = true;
  } else if (v && !IsMain()) {
    return;
  }
  selected_ = v;
  if (IsShown()) Changed(tckSelected);
}

void TcxTab::SetVisible(bool v) {
  if (visible_ == v) return;
  TcxCustomTabControl* c = TabControl();
  // The layout below runs handlers that may delete this tab or free the control.
  TInUse use(this);
  if (v) {
    visible_ = true;
    // The visible list is updated before Changed, because the layout that follows works from that
    // list.
    c->visibleTabs_.Add(index_);
    Changed(tckLayout);
    return;
  }
  bool shown = IsShown();
  // The position has to be read before Remove, after which VisibleIndex answers -1. It is needed
  // below to choose the next current tab.
  Integer oldVisible = VisibleIndex();
  visible_ = false;
  c->visibleTabs_.Remove(index_);
  NormalWidth = 0;
  // A shown tab (or any tab of several lines) changes the layout through the change
  // mechanism; a tab outside the strip only needs the layout recalculated.
  if (shown || c->MultiLine())
    Changed(tckLayout);
  else
    c->LayoutChanged();
  // The layout may have freed this tab, so index_ and the control must not be touched before this
  // check.
  if (IsFreed()) return;
  if (c->SelectsOnlyVisibleTabs() && c->TabIndex() == index_ && !c->IsLoadingOrDestroying()) {
    // The tab now at the hidden tab's position, else the last visible tab.
    Integer count = c->VisibleTabCount();
    Integer next = -1;
    // With tabs 0, 2 and 5 visible, hiding tab 2 (position 1) leaves 0 and 5, and position 1 now
    // gives tab 5. Hiding tab 5 (position 2) is limited to position 1 and gives tab 2. With no
    // visible tab left, next stays -1 and nothing is current.
    if (count > 0) next = c->visibleTabs_.TabIndexAt(std::min(std::max(oldVisible, 0), count - 1));
    c->SetTabIndex(next);
  }
}

Integer TcxTab::VisibleIndex() const { return TabControl()->visibleTabs_.IndexOf(index_); }

bool TcxTab::IsMain() const { return IsAt(TabControl()->MainTab()); }
bool TcxTab::IsHot() const { return IsAt(TabControl()->HotTab()); }
bool TcxTab::IsPressed() const { return IsAt(TabControl()->PressedTab()); }
bool TcxTab::IsTracking() const { return IsAt(TabControl()->TrackingTab()); }
// The control's main, hot, pressed and tracking tabs are positions in the visible list, not tab
// indexes. The test for vi >= 0 keeps a hidden tab, whose position is -1, from matching a control
// that has no such tab and holds -1.
bool TcxTab::IsAt(Integer visibleIndex) const {
  Integer vi = VisibleIndex();
  return vi >= 0 && vi == visibleIndex;
}
bool TcxTab::RealEnabled() const { return enabled_ && TabControl()->Enabled(); }

// Extent along the strip. When the tabs are rotated, their text runs across the strip, so the text
// height gives the length and the row thickness, shared by the tabs, gives the other extent in
// Thickness.
Integer TcxTab::Length() const {
  TcxCustomTabControl* c = TabControl();
  return c->Rotate() ? tabs_->TabNormalHeight : NormalWidth;
}

Integer TcxTab::Thickness() const {
  TcxCustomTabControl* c = TabControl();
  return c->Rotate() ? c->RowThickness() : tabs_->TabNormalHeight;
}

// LayoutOrigin is in strip terms, X along and Y across, and StripRect turns it into client
// coordinates. An origin of (10, 0) with length 60 and thickness 20 gives (10, 0, 70, 20) on a
// horizontal strip and (0, 10, 20, 70) on a vertical one. The painter's correction is then added
// edge by edge.
TRect TcxTab::FullRect() const {
  TcxCustomTabControl* c = TabControl();
  TRect r = c->Painter() ? c->Painter()->StripRect(LayoutOrigin.X, LayoutOrigin.Y, LayoutOrigin.X + Length(),
                                                   LayoutOrigin.Y + Thickness())
                         : TRect();
  Integer vi = VisibleIndex();
  TRect correction = c->Painter() && vi >= 0 ? c->Painter()->GetTabRectCorrection(vi) : TRect();
  // The correction is kept in the tab as a side effect of this const method, so RectCorrection
  // holds the value from the latest FullRect call.
  const_cast<TcxTab*>(this)->RectCorrection = correction;
  r.Left += RectCorrection.Left;
  r.Top += RectCorrection.Top;
  r.Right += RectCorrection.Right;
  r.Bottom += RectCorrection.Bottom;
  return r;
}

// Rows are numbered across both tab areas: the first RowsAtStart rows lie in the start area, and
// the rest in the end area.
bool TcxTab::OnStartSide() const { return VisibleRow < TabControl()->RowsAtStart(); }

TRect TcxTab::VisibleRect() const {
  TcxCustomTabControl* c = TabControl();
  Integer vi = VisibleIndex();
  if (vi < 0 || c->RowCount() == 0) return TRect();
  // With a single row the strip can scroll, so tabs outside the first to last visible range have
  // no rectangle. With several rows that range is not consulted.
  if (!c->MultiLine() || c->RowCount() == 1) {
    if (vi < c->FirstVisibleTab() || vi > c->LastVisibleTab()) return TRect();
  }
  TRect r;
  // Clipping to the tab area cuts a partly scrolled tab at the strip's edge. A tab wholly outside
  // yields an empty rectangle, which InvalidateTab takes as nothing to repaint.
  IntersectRectsOrEmpty(r, FullRect(), OnStartSide() ? c->StartTabArea() : c->EndTabArea());
  return r;
}

void TcxTab::Changed(TcxTabChangeKind kind) { TabControl()->TabChanged(this, kind); }

// ---- TcxTabs -------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxTabs)

TcxTabs::TcxTabs(TcxCustomTabControl* control) : control_(control) {}
TcxTabs::~TcxTabs() = default;

// With three tabs the valid indexes are 0 to 2, and allowCount adds 3, the position after the last
// tab that Insert needs. On an empty list the limit is -1, so every index fails unless allowCount
// is set.
void TcxTabs::CheckIndex(Integer index, const char* operation, bool allowCount) const {
  Integer limit = allowCount ? Count() : Count() - 1;
  if (index < 0 || index > limit) RaisePCError("TcxTabs", operation, Format(scxPCTabIndexError, {index}));
}

TcxTab* TcxTabs::Tabs(Integer index) const {
  CheckIndex(index, "GetTab");
  return tabs_[size_t(index)].get();
}

String TcxTabs::Get(Integer index) const {
  CheckIndex(index, "Get");
  return captions_[size_t(index)];
}

void TcxTabs::Put(Integer index, const String& s) {
  CheckIndex(index, "Put");
  tabs_[size_t(index)]->SetCaption(s);
}

TObject* TcxTabs::GetObject(Integer index) const {
  CheckIndex(index, "GetObject");
  return tabs_[size_t(index)]->Object();
}

void TcxTabs::PutObject(Integer index, TObject* obj) {
  CheckIndex(index, "PutObject");
  tabs_[size_t(index)]->SetObject(obj);
}

// Must follow every insertion, removal or move, starting at the first shifted position, because
// tabs find their caption and visible position through index_.
void TcxTabs::Renumber(Integer from) {
  for (Integer i = from; i < Count(); ++i) tabs_[size_t(i)]->index_ = i;
}

// The visible list stores tab indexes, which shift with any structural change, so it is rebuilt
// from scratch even during an update. Just the notice to the control is held back then.
void TcxTabs::StructureChanged() {
  control_->visibleTabs_.Clear();
  for (Integer i = 0; i < Count(); ++i)
    if (tabs_[size_t(i)]->Visible()) control_->visibleTabs_.Add(i);
  if (updating_)
    changedWhileUpdating_ = true;
  else
    control_->TabChanged(nullptr, tckLayout);
}

// However many changes were made during the update, its end sends a single layout notice, or none
// if nothing changed. The flag is cleared before the notice, so changes made by its handlers start
// afresh.
void TcxTabs::SetUpdateState(bool updating) {
  updating_ = updating;
  if (!updating && changedWhileUpdating_) {
    changedWhileUpdating_ = false;
    control_->TabChanged(nullptr, tckLayout);
  }
}

void TcxTabs::Insert(Integer index, const String& s) {
  CheckIndex(index, "Insert", true);
  // Tabs and captions must grow at the same position, and Renumber must run before anything reads
  // a caption through a tab.
  tabs_.insert(tabs_.begin() + index, MakeFreePtr<TcxTab>(this, index));
  captions_.insert(captions_.begin() + index, s);
  Renumber(index);
  // Keeps the same tab current: with tab 2 current, inserting at 1 makes it tab 3. The field is
  // written directly since the selection has not really changed. While inserting_ is set, the
  // index is left alone.
  if (control_->TabIndex() >= index && control_->TabIndex() >= 0 && !control_->inserting_)
    ++control_->tabIndex_;
  StructureChanged();
  // (A page control selects a page it inserts itself.)
  if (Count() == 1 && control_->TabIndex() < 0 && !control_->ComponentState().Contains(csLoading) &&
      !control_->inserting_)
    control_->SetTabIndex(0);
}

void TcxTabs::Delete(Integer index) {
  CheckIndex(index, "Delete");
  // Taken before the erase, as the comparison makes sense with the old numbering alone. Deleting
  // tab 1 while tab 3 is current leaves 2 as the current index. Deleting the current tab leaves
  // -1, with no successor chosen here.
  bool wasCurrent = control_->tabIndex_ == index;
  tabs_.erase(tabs_.begin() + index);
  captions_.erase(captions_.begin() + index);
  Renumber(index);
  if (wasCurrent)
    control_->tabIndex_ = -1;
  else if (control_->tabIndex_ > index)
    --control_->tabIndex_;
  StructureChanged();
}

// The new index is the tab's final position, counted after its removal: moving 0 to 2 in A, B, C,
// D gives B, C, A, D. The tab object itself is moved, so pointers to it stay valid and its
// settings go along.
void TcxTabs::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex, "Move");
  CheckIndex(newIndex, "Move");
  auto tab = std::move(tabs_[size_t(curIndex)]);
  String caption = captions_[size_t(curIndex)];
  tabs_.erase(tabs_.begin() + curIndex);
  captions_.erase(captions_.begin() + curIndex);
  tabs_.insert(tabs_.begin() + newIndex, std::move(tab));
  captions_.insert(captions_.begin() + newIndex, caption);
  Renumber(0);
  StructureChanged();
}

void TcxTabs::Clear() {
  // Clearing an empty list returns early and so causes no layout notice.
  if (tabs_.empty()) return;
  tabs_.clear();
  captions_.clear();
  control_->tabIndex_ = -1;
  StructureChanged();
}

// ---- TcxVisibleTabList ---------------------------------------------------------------------

Integer TcxVisibleTabList::TabIndexAt(Integer visibleIndex) const {
  // The empty list has its own message, since the range in the other one would end at -1.
  if (items_.empty()) RaisePCError("TcxVisibleTabList", "GetTab", scxPCVisibleTabListEmpty);
  if (visibleIndex < 0 || visibleIndex >= Count())
    RaisePCError("TcxVisibleTabList", "GetTab", Format(scxPCTabVisibleIndexOutsOfBounds, {visibleIndex, Count() - 1}));
  return items_[size_t(visibleIndex)];
}

// The items are kept in ascending order, which allows a binary search after a quick look at both
// ends. In {0, 2, 5}, tab 2 is at position 1, and tab 3 gives -1 because the search stops at 5.
Integer TcxVisibleTabList::IndexOf(Integer tabIndex) const {
  if (items_.empty()) return -1;
  if (items_.front() == tabIndex) return 0;
  if (items_.back() == tabIndex) return Count() - 1;
  auto it = std::lower_bound(items_.begin(), items_.end(), tabIndex);
  return it != items_.end() && *it == tabIndex ? Integer(it - items_.begin()) : -1;
}

// Inserts at the sorted position and ignores a tab already present, so the order that IndexOf
// depends on holds. The change counter moves on a real change alone, here and in Remove.
void TcxVisibleTabList::Add(Integer tabIndex) {
  auto it = std::lower_bound(items_.begin(), items_.end(), tabIndex);
  if (it != items_.end() && *it == tabIndex) return;
  items_.insert(it, tabIndex);
  ++changes_;
}

void TcxVisibleTabList::Remove(Integer tabIndex) {
  auto it = std::lower_bound(items_.begin(), items_.end(), tabIndex);
  if (it == items_.end() || *it != tabIndex) return;
  items_.erase(it);
  ++changes_;
}

// ---- TcxTabSlants --------------------------------------------------------------------------



void TcxTabSlants::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxTabSlants*>(source)) {
    // The fields are set directly rather than through the setters, so the whole assignment raises
    // one change notice instead of up to two.
    kind_ = s->kind_;
    positions_ = s->positions_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TcxTabSlants::SetKind(TcxTabSlantKind v) {
  if (kind_ == v) return;
  kind_ = v;
  Changed();
}

void TcxTabSlants::SetPositions(const TcxTabSlantPositions& v) {
  if (positions_ == v) return;
  positions_ = v;
  Changed();
}

TcxTabSlants::TcxTabSlants(TcxCustomTabControl* control) : TSubObject(*control) {}

void TcxTabSlants::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TcxPCImageList ------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCImageList)

TcxPCImageList::TcxPCImageList() : TComponent(nullptr), link_(this) {
  // The link passes changes made inside the base list, such as replaced images, to ImagesChanged,
  // just as if another list had been set.
  link_.OnChange = [this](TObject* sender) { ImagesChanged(sender); };
}

// The base list is not owned and may outlive this object, so both registrations must be withdrawn
// or it would go on calling a destroyed link and component.
TcxPCImageList::~TcxPCImageList() {
  if (baseImages_) {
    baseImages_->UnRegisterChanges(&link_);
    baseImages_->RemoveFreeNotification(this);
  }
}

// The old list is released completely before the new one is registered, so one list at a time can
// report here. Null is accepted and leaves the wrapper without images.
void TcxPCImageList::SetBaseImages(TCustomImageList* v) {
  if (baseImages_ == v) return;
  if (baseImages_) {
    baseImages_->UnRegisterChanges(&link_);
    baseImages_->RemoveFreeNotification(this);
  }
  baseImages_ = v;
  if (baseImages_) {
    baseImages_->RegisterChanges(&link_);
    baseImages_->FreeNotification(this);
  }
  ImagesChanged(v);
}

void TcxPCImageList::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  // The base list is being destroyed by someone else. The pointer is cleared before ImagesChanged,
  // so that an OnChange handler already finds no list.
  if (op == opRemove && c == baseImages_) {
    baseImages_ = nullptr;
    ImagesChanged(nullptr);
  }
}

void TcxPCImageList::ImagesChanged(TObject*) {
  FreeRotatedImages();
  if (OnChange) OnChange();
}

void TcxPCImageList::FreeRotatedImages() { rotated_.clear(); }

void TcxPCImageList::SetRotation(TcxPCImageRotation v) {
  if (rotation_ == v) return;
  rotation_ = v;
  FreeRotatedImages();
}

// Reports the size as drawn: a quarter turn swaps the sides, so a base list of 16 by 24 has width
// 24 and height 16 here. Without a base list both are 0.
Integer TcxPCImageList::Width() const {
  if (!baseImages_) return 0;
  return rotation_ == irNone ? baseImages_->Width() : baseImages_->Height();
}

Integer TcxPCImageList::Height() const {
  if (!baseImages_) return 0;
  return rotation_ == irNone ? baseImages_->Height() : baseImages_->Width();
}

void TcxPCImageList::Draw(TcxCanvas* canvas, Integer x, Integer y, Integer index, TColor backgroundColor,
                          bool enabled) {
  // Unlike the size queries, drawing without a base list or with an index out of range raises an
  // error, so callers have to check for an image first.
  if (!baseImages_) RaisePCError("TcxPCImageList", "Draw", scxPCNoBaseImages);
  if (index < 0 || index >= baseImages_->Count())
    RaisePCError("TcxPCImageList", "Draw", Format(scxPCImageListIndexError, {index, baseImages_->Count() - 1}));
  if (rotation_ == irNone) {
    canvas->DrawImageListItem(baseImages_, x, y, index, enabled);
    return;
  }
  // The cache has one slot per base image, so the slot index is the image index. Slots are filled
  // on first use.
  if (rotated_.size() != size_t(baseImages_->Count())) rotated_.resize(size_t(baseImages_->Count()));
  TRotated& item = rotated_[size_t(index)];
  // Disabled images are made on each call (the enabled look is what is cached).
  if (!item.Bitmap || item.Background != backgroundColor || !enabled) {
    auto bmp = MakeOwned<TBitmap>(*this);
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(baseImages_->Width(), baseImages_->Height());
    // The 24-bit bitmap carries no transparency, so the tab's background is painted in first. That
    // ties the cached picture to one colour, which is why the colour is stored with it and
    // compared above.
    bmp->Canvas()->Brush()->SetColor(backgroundColor);
    bmp->Canvas()->FillRect(TRect(0, 0, bmp->Width(), bmp->Height()));
    {
      // The inner scope ends the wrapping canvas before the pixels are turned and the bitmap is
      // handed on.
      TcxCanvas c(bmp->Canvas());
      c.DrawImageListItem(baseImages_, 0, 0, index, enabled);
    }
    // The bitmap is drawn upright at the base size and then turned. Code 2 goes with top-to-bottom
    // and 1 with the other direction, the same pairing used for vertical captions below.
    TcxCanvas::RotateBitmapPixels(bmp.get(), rotation_ == irTopToBottom ? 2 : 1, false);
    if (!enabled) {
      canvas->DrawGraphic(x, y, bmp.get());
      return;
    }
    item.Bitmap = std::move(bmp);
    item.Background = backgroundColor;
  }
  canvas->DrawGraphic(x, y, item.Bitmap.get());
}

// ---- TcxPCPainterParentInfo ----------------------------------------------------------------

TcxCanvas* TcxPCPainterParentInfo::Canvas() const { return control_->Canvas(); }
TFont* TcxPCPainterParentInfo::Font() const { return control_->Font(); }
TColor TcxPCPainterParentInfo::Color() const { return control_->Color(); }
Integer TcxPCPainterParentInfo::ImageBorder() const { return control_->ImageBorder(); }
bool TcxPCPainterParentInfo::HideTabs() const { return control_->HideTabs(); }
bool TcxPCPainterParentInfo::MultiLine() const { return control_->MultiLine(); }
TcxPCNavigatorPosition TcxPCPainterParentInfo::NavigatorPosition() const { return control_->NavigatorPosition(); }
TcxPCOptions TcxPCPainterParentInfo::Options() const { return control_->Options(); }
bool TcxPCPainterParentInfo::RaggedRight() const { return control_->RaggedRight(); }
bool TcxPCPainterParentInfo::Rotate() const { return control_->Rotate(); }
bool TcxPCPainterParentInfo::ScrollOpposite() const { return control_->ScrollOpposite(); }
bool TcxPCPainterParentInfo::ShowFrame() const { return control_->ShowFrame(); }
Integer TcxPCPainterParentInfo::TabHeight() const { return control_->TabHeight(); }
Integer TcxPCPainterParentInfo::TabWidth() const { return control_->TabWidth(); }
TcxTabPosition TcxPCPainterParentInfo::TabPosition() const { return control_->TabPosition(); }
TcxTabSlants* TcxPCPainterParentInfo::TabSlants() const { return control_->TabSlants(); }
// The client rectangle is available once the window handle exists. Before that the control's own
// width stands in, so layout code can ask at any time; Height works alike.
Integer TcxPCPainterParentInfo::Width() const {
  return control_->HandleAllocated() ? control_->ClientRect().Width() : control_->Width();
}
Integer TcxPCPainterParentInfo::Height() const {
  return control_->HandleAllocated() ? control_->ClientRect().Height() : control_->Height();
}
Integer TcxPCPainterParentInfo::MainTabVisibleIndex() const { return control_->MainTab(); }
TcxPCNavigatorButtons TcxPCPainterParentInfo::NavigatorButtons() const { return control_->NavigatorButtons(); }
TcxPCNavigatorButtonState TcxPCPainterParentInfo::NavigatorButtonState(TcxPCNavigatorButton b) const {
  return control_->NavigatorButtonState(b);
}
Integer TcxPCPainterParentInfo::RowCount() const { return control_->RowCount(); }
Integer TcxPCPainterParentInfo::RowsAtStart() const { return control_->RowsAtStart(); }
TRect TcxPCPainterParentInfo::StartTabArea() const { return control_->StartTabArea(); }
TRect TcxPCPainterParentInfo::EndTabArea() const { return control_->EndTabArea(); }
TcxTab* TcxPCPainterParentInfo::VisibleTabs(Integer visibleIndex) const { return control_->VisibleTabs(visibleIndex); }
Integer TcxPCPainterParentInfo::VisibleTabCount() const { return control_->VisibleTabCount(); }
TWinControl* TcxPCPainterParentInfo::PageOfTab(TcxTab* tab) const { return control_->GetPageOfTab(tab->Index()); }
TWinControl* TcxPCPainterParentInfo::PageOfMainTab() const { return control_->GetPageOfMainTab(); }
TColor TcxPCPainterParentInfo::PageColor(TWinControl* page) const { return page ? page->Color() : control_->Color(); }
// True when the rows are split, as with 1 of 3 rows at the start. With 0 or 3 of 3 there, all rows
// share one side.
bool TcxPCPainterParentInfo::TabAreasOnBothSides() const {
  return control_->RowsAtStart() > 0 && control_->RowsAtStart() < control_->RowCount();
}
// The tab's own colour wins. Otherwise the page's colour is used if the option or the painter asks
// for it and the page does not merely inherit its parent's colour. Failing that, clDefault is
// returned and the caller must resolve it.
TColor TcxPCPainterParentInfo::TabColor(TcxTab* tab) const {
  TColor c = tab->Color();
  if (c != clDefault) return c;
  TWinControl* page = PageOfTab(tab);
  if (page && (control_->Options().Contains(pcoUsePageColorForTab) ||
               (control_->Painter() && control_->Painter()->UsesPageColorForTabs())) &&
      !page->ParentColor())
    return page->Color();
  return c;
}
TcxPCImageList* TcxPCPainterParentInfo::Images() const { return control_->ImageWrapper(); }
bool TcxPCPainterParentInfo::HasImages() const {
  return control_->Images() && control_->Images()->Width() > 0;
}
bool TcxPCPainterParentInfo::Focused() const { return control_->HandleAllocated() && control_->Focused(); }
bool TcxPCPainterParentInfo::Enabled() const { return control_->Enabled(); }
bool TcxPCPainterParentInfo::OwnerDraw() const { return control_->OwnerDraw(); }

// ---- TcxPCCustomPainter --------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCCustomPainter)

TcxPCCustomPainter::TcxPCCustomPainter(TcxCustomTabControl* control) : control_(control), parentInfo_(control) {}

TcxPCCustomPainter::~TcxPCCustomPainter() {
  // Clips still on the stack, saved but not restored, belong to the painter and are freed with it.
  for (TcxRegion* r : savedClips_)
    if (r) r->Free();
}

void TcxPCPaintersFactory::ReleasePainterInstance(TcxPCCustomPainter* painter) const {
  if (painter) painter->Free();
}

bool TcxPCCustomPainter::IsVerticalStrip() const { return control_->IsVerticalStrip(); }
bool TcxPCCustomPainter::IsVerticalText() const { return control_->IsVerticalText(); }
bool TcxPCCustomPainter::IsTopToBottomText() const { return control_->Options().Contains(pcoTopToBottomText); }

// The row of the table is picked by strip side and the column by text direction: horizontal,
// bottom to top, top to bottom. A tab in the start area of a vertical strip with bottom-to-top
// text takes row 2, column 1, giving code 4.
Integer TcxPCCustomPainter::GetTabSideCode(Integer visibleIndex) const {
  TcxTab* tab = control_->VisibleTabs(visibleIndex);
  bool start = tab->OnStartSide();
  Integer column = !IsVerticalText() ? 0 : (IsTopToBottomText() ? 2 : 1);
  static const Integer codes[4][3] = {{1, 2, 3}, {10, 11, 12}, {6, 4, 5}, {9, 7, 8}};
  Integer side;
  if (!IsVerticalStrip())
    side = start ? 0 : 1;
  else
    side = start ? 2 : 3;
  return codes[side][column];
}

TRect TcxPCCustomPainter::StripRect(Integer along1, Integer across1, Integer along2, Integer across2) const {
  if (IsVerticalStrip()) return TRect(across1, along1, across2, along2);
  return TRect(along1, across1, along2, across2);
}

// A fixed sample with a tall letter and a descender gives the same height for every caption, so
// texts line up across tabs whatever letters they contain.
Integer TcxPCCustomPainter::CaptionTextHeight() {
  return MeasureTextHeightInFont(control_->Font(), "Zg");
}

Integer TcxPCCustomPainter::CaptionTextWidth(const String& caption) {
  if (caption.empty()) return 0;
  return MeasureTextWidthInFont(control_->Font(), caption);
}

bool TcxPCCustomPainter::TabHasImage(Integer visibleIndex) {
  if (!parentInfo_.HasImages()) return false;
  TcxTab* tab = control_->VisibleTabs(visibleIndex);
  return control_->GetTabImageIndex(tab->Index()) >= 0;
}

void TcxPCCustomPainter::SaveClip(TcxCanvas* canvas) { savedClips_.push_back(canvas->CopyClipRegion()); }

// The region leaves the stack before it is applied, so the destructor will not free it as well. An
// empty stack makes the call a no-op.
void TcxPCCustomPainter::RestoreClip(TcxCanvas* canvas) {
  if (savedClips_.empty()) return;
  TcxRegion* r = savedClips_.back();
  savedClips_.pop_back();
  canvas->ApplyClipRegion(r, roSet, true);
}

TColor TcxPCCustomPainter::GetTabColor(Integer visibleIndex) {
  return parentInfo_.TabColor(control_->VisibleTabs(visibleIndex));
}

TColor TcxPCCustomPainter::GetPageColor() {
  if (parentInfo_.MainTabVisibleIndex() < 0) return parentInfo_.Color();
  return parentInfo_.PageColor(parentInfo_.PageOfMainTab());
}

// Starts from the whole client area and cuts off the tab areas that are in use. On a 200 by 100
// control with a start area ending at 24 on top, the frame becomes (0, 24, 200, 100). Hidden tabs
// or no rows leave the whole area to the page.
TRect TcxPCCustomPainter::GetPageFrameRect() {
  TRect r(0, 0, parentInfo_.Width(), parentInfo_.Height());
  if (parentInfo_.HideTabs() || parentInfo_.RowCount() == 0) return r;
  TRect s = parentInfo_.StartTabArea(), e = parentInfo_.EndTabArea();
  switch (parentInfo_.TabPosition()) {
    case tpTop:
    case tpBottom:
      if (!s.IsEmpty()) r.Top = s.Bottom;
      if (!e.IsEmpty()) r.Bottom = e.Top;
      break;
    case tpLeft:
    case tpRight:
      if (!s.IsEmpty()) r.Left = s.Right;
      if (!e.IsEmpty()) r.Right = e.Left;
      break;
  }
  return r;
}

TRect TcxPCCustomPainter::GetPageClientRect() {
  TRect r = GetPageFrameRect();
  if (HasFrame()) r = GrowRect(r, -GetFrameWidth(), -GetFrameWidth());
  return r;
}

void TcxPCCustomPainter::PaintPageClientArea(TcxCanvas* canvas, const TRect& r) {
  canvas->FillRectColor(r, GetPageColor());
}

TcxRegion* TcxPCCustomPainter::GetTabClipRegion(Integer visibleIndex) {
  return new TcxRegion(control_->VisibleTabs(visibleIndex)->VisibleRect());
}

void TcxPCCustomPainter::InvalidateTab(Integer visibleIndex) {
  // Positions out of range are ignored, so callers may pass -1 for no tab. Without a window handle
  // there is nothing to repaint.
  if (!control_->HandleAllocated() || visibleIndex < 0 || visibleIndex >= control_->VisibleTabCount()) return;
  TRect r = control_->VisibleTabs(visibleIndex)->VisibleRect();
  if (!r.IsEmpty()) InvalidateControlRect(control_, r, false);
}

void TcxPCCustomPainter::Paint(TcxCanvas* canvas) {
  // Also the clips of the steps a stopped walk (TcxCustomTabControl::WalkTabs) left saved.
  const size_t depth = savedClips_.size();
  SaveClip(canvas);
  {
    // Runs even if DoPaint throws. The loop unwinds to the depth at entry instead of restoring
    // once, so if a stopped step left two further clips saved, three are restored and the canvas
    // ends with the clip it came with.
    Finally restore{[&] {
      while (savedClips_.size() > depth) RestoreClip(canvas);
    }};
    DoPaint(canvas);
  }
}

void TcxPCCustomPainter::DoPaint(TcxCanvas* canvas) {
  if (!parentInfo_.HideTabs()) {
    PaintButtons(canvas);
    PaintTabs(canvas);
  }
  PaintFrameAndPage(canvas);
}

void TcxPCCustomPainter::PaintFrameAndPage(TcxCanvas* canvas) {
  if (HasFrame()) PaintFrame(canvas);
  PaintPageClientArea(canvas, GetPageClientRect());
  // With the page area out of the clip, whatever is painted later in the same pass cannot
  // overwrite it. Paint restores the clip at the end.
  canvas->ExcludeFromClip(GetPageFrameRect());
}

void TcxPCCustomPainter::DoDrawTabEx(TcxCanvas* canvas, Integer visibleIndex) {
  // Hands over the rectangles left in imageAndText_, so they must already have been calculated for
  // this same tab.
  control_->DrawTabHook(canvas, control_->VisibleTabs(visibleIndex), imageAndText_);
}

// The content layout: image and caption rectangles inside the tab, in client coordinates.
void TcxPCCustomPainter::CalculateImageAndTextRects(Integer visibleIndex) {
  TcxTab* tab = control_->VisibleTabs(visibleIndex);
  // The result is shared by the painting steps and holds one tab at a time, so it is reset first.
  // Otherwise a tab without an image would inherit the previous tab's rectangle.
  imageAndText_ = TcxPCTabImageAndTextInfo();
  imageAndText_.TabVisibleIndex = visibleIndex;
  // Work in tab-local text coordinates: "along" is the text direction.
  TRect full = tab->FullRect();
  bool vertical = IsVerticalText();
  Integer len = vertical ? full.Height() : full.Width();
  Integer thick = vertical ? full.Width() : full.Height();
  bool hasImage = TabHasImage(visibleIndex);
  bool hasCaption = !tab->Caption().empty();
  Integer imageBorder = parentInfo_.ImageBorder();
  TcxPCImageList* images = parentInfo_.Images();
  // Text-local sizes: the image turns with the text.
  Integer imgW = hasImage ? images->BaseImages()->Width() : 0;
  Integer imgH = hasImage ? images->BaseImages()->Height() : 0;
  bool mirrored = control_->Painter()->PainterClass()->IsTabAttachedToPage();
  Integer side = GetTabSideCode(visibleIndex);
  // These codes are the tabs whose local top edge faces the other way relative to the page:
  // horizontal text in the end area (10), top-to-bottom text at the start of a vertical strip (5)
  // and bottom-to-top text at its end (7). The two cross offsets trade places there.
  bool swapCross = mirrored && (side == 5 || side == 7 || side == 10);
  TRect imageR, textR;  // local: x along, y across
  Integer pos = 0;
  if (hasImage && hasCaption) {
    Integer o[4];
    GetImageOffsets(visibleIndex, o);
    if (parentInfo_.Rotate()) o[1] = o[3] = 0;
    if (swapCross) std::swap(o[1], o[3]);
    pos = o[0];
    // Centres the image between the cross offsets: with thickness 24, offsets of 2 and 2 and an
    // image 16 high, the top is 2 + (24 - 2 - 2 - 16) / 2 = 4.
    Integer top = o[1] + (thick - o[1] - o[3] - imgH) / 2;
    imageR = TRect(pos, top, pos + imgW, top + imgH);
    // The caption starts after the image, its border on both sides and the painter's gap, which
    // replaces the leading text offset used when there is no image.
    pos = imageR.Right + 2 * imageBorder + GetImageTextDistance(visibleIndex);
  } else if (hasImage) {
    Integer o[2];
    GetImageOnlyOffsets(visibleIndex, o);
    Integer left = o[0] + (len - o[0] - imgW) / 2, top = o[1] + (thick - o[1] - imgH) / 2;
    imageR = TRect(left, top, left + imgW, top + imgH);
  }
  if (hasCaption) {
    Integer o[4];
    GetTextOffsets(visibleIndex, o);
    if (swapCross) std::swap(o[1], o[3]);
    if (!hasImage) pos = o[0];
    // The caption runs from its leading offset to the trailing offset; one that does not fit
    // is cut with an ellipsis.
    Integer start = hasImage ? pos : o[0];
    Integer textW = CaptionTextWidth(tab->Caption());
    // A text 70 wide in a tab 80 long, starting at 24 with a trailing offset of 6, is cut to 50.
    // The lower bound of 0 covers tabs too short even for the offsets.
    Integer width = std::max(0, std::min(textW, len - start - o[2]));
    // A caption cut so far that not even the ellipsis fits shows nothing.
    if (width < textW && width < CaptionTextWidth("...")) width = 0;
    Integer th = CaptionTextHeight();
    Integer top = o[1] + (thick - o[1] - o[3] - th) / 2;
    textR = TRect(start, top, start + width, top + th);
  }
  // Rotated tabs share the widest width: their content is centred in what is left.
  if (parentInfo_.Rotate() && len > tab->NormalWidth) {
    // A tab with a natural width of 60 in a shared length of 100 has image and text moved by 20
    // together, which keeps the gap between them.
    Integer shift = (len - tab->NormalWidth) / 2;
    if (!imageR.IsEmpty()) imageR = ShiftedRect(imageR, shift, 0);
    if (!textR.IsEmpty()) textR = ShiftedRect(textR, shift, 0);
  }
  // Turns local text coordinates into client ones. In a full rectangle (0, 0, 20, 100), the local
  // (10, 2, 60, 18) becomes (2, 10, 18, 60) for top-to-bottom text and (2, 40, 18, 90) for
  // bottom-to-top, where the text starts at the lower edge. Empty rectangles stay empty, which
  // marks a missing part.
  auto toClient = [&](const TRect& r) {
    if (r.IsEmpty()) return TRect();
    if (!vertical) return ShiftedRect(r, full.Left, full.Top);
    if (IsTopToBottomText()) return TRect(full.Right - r.Bottom, full.Top + r.Left, full.Right - r.Top, full.Top + r.Right);
    return TRect(full.Left + r.Top, full.Bottom - r.Right, full.Left + r.Bottom, full.Bottom - r.Left);
  };
  imageAndText_.ImageRect = toClient(imageR);
  imageAndText_.TextRect = toClient(textR);
}

void TcxPCCustomPainter::PaintTabImageAndText(TcxCanvas* canvas, Integer visibleIndex) {
  CalculateImageAndTextRects(visibleIndex);
  TcxTab* tab = control_->VisibleTabs(visibleIndex);
  bool enabled = tab->RealEnabled();
  TColor background = GetTabBackgroundColor(visibleIndex);
  if (!imageAndText_.ImageRect.IsEmpty()) {
    // OnGetImageIndex is asked again: it may answer no image now.
    const Integer image = control_->GetTabImageIndex(tab->Index());
    if (image >= 0)
      parentInfo_.Images()->Draw(canvas, imageAndText_.ImageRect.Left, imageAndText_.ImageRect.Top, image,
                                 background, enabled);
  }
  TRect tr = imageAndText_.TextRect;
  if (!tr.IsEmpty()) {
    // A private copy of the font, so that what PrepareTabFont changes for this tab does not reach
    // the control's font or the other tabs.
    TFont font(kStandalone);
    font.Assign(control_->Font());
    control_->PrepareTabFont(&font, visibleIndex);
    bool vertical = IsVerticalText();
    // The bitmap is made upright, with w along the text. For vertical text the client rectangle's
    // sides are therefore exchanged.
    Integer w = vertical ? tr.Height() : tr.Width(), h = vertical ? tr.Width() : tr.Height();
    // A vertical caption is redrawn when it has no bitmap or its size differs, and a horizontal
    // one on every paint. Size is all that is compared, so a change of text, font or colours has
    // to reset VerticalTextBitmap, as SetCaption does.
    if (!tab->VerticalTextBitmap || !vertical || tab->VerticalTextBitmap->Width() != tr.Width() ||
        tab->VerticalTextBitmap->Height() != tr.Height()) {
      auto bmp = MakeOwned<TBitmap>(*this);
      bmp->SetPixelFormat(pf24bit);
      bmp->SetSize(w, h);
      {
        TcxCanvas bc(bmp->Canvas());
        bc.FillRectColor(TRect(0, 0, w, h), background);
        PaintTabBackgroundToBitmap(&bc, visibleIndex, TRect(0, 0, w, h));
        bc.ApplyFont(&font);
        // The clear brush keeps the text output from filling over the tab background painted just
        // before.
        bc.CurrentBrush()->SetStyle(bsClear);
        TcxTextFlags flags = ctfLeft | ctfVCenter | ctfSingleLine | ctfEndEllipsis | ctfShowPrefix;
        // Disabled text looks engraved: a light copy one pixel right and down goes first, then the
        // shadow colour on top at the normal place. In the other order the light copy would cover
        // the dark one.
        if (!enabled) {
          bc.CurrentFont()->SetColor(clBtnHighlight);
          bc.OutputText(tab->Caption(), TRect(1, 1, w + 1, h + 1), flags);
          bc.CurrentFont()->SetColor(clBtnShadow);
        }
        bc.OutputText(tab->Caption(), TRect(0, 0, w, h), flags);
      }
      // After the turn the bitmap has the size of the client rectangle, which is what the reuse
      // test above compares.
      if (vertical) TcxCanvas::RotateBitmapPixels(bmp.get(), IsTopToBottomText() ? 2 : 1, false);
      if (vertical) {
        // The vertical bitmap moves into the tab for later paints, while a horizontal one is drawn
        // at once and dropped.
        tab->VerticalTextBitmap = std::move(bmp);
      } else {
        canvas->DrawGraphic(tr.Left, tr.Top, bmp.get());
      }
    }
    if (vertical && tab->VerticalTextBitmap) canvas->DrawGraphic(tr.Left, tr.Top, tab->VerticalTextBitmap.get());
  }
  // Taking the finished image and caption out of the clip lets the tab's background be painted
  // afterwards without covering them. Native painting skips this.
  if (!IsNativePainting()) {
    if (!imageAndText_.ImageRect.IsEmpty()) canvas->ExcludeFromClip(imageAndText_.ImageRect);
    if (!tr.IsEmpty()) canvas->ExcludeFromClip(tr);
  }
}

}  // namespace korvan

// The details site base, its tab strips, tabs and painters.
#include "grid/cxGridDetailsSite.h"

#include <algorithm>
#include <climits>

#include "data/cxCustomData.h"
#include "grid/cxGrid.h"
#include "rtl/Finally.h"
#include "vcl/Menus.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridDetailsSiteTabHitTest)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridDetailsSiteViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridDetailsSiteTabsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridDetailsSiteLeftTabsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridDetailsSiteTopTabsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridDetailsSiteTabViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridDetailsSiteLeftTabViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridDetailsSiteTopTabViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridDetailsSiteTabPainter)

TcxCustomGridDetailsSiteViewInfo::TcxCustomGridDetailsSiteViewInfo(TcxGridLevel* level)
    : TcxComponent(nullptr), level_(level) {
  // Left and top are the only strips made; any other answer, null included, leaves the site
  // without tabs, which is why later uses test the pointer.
  TClass cls = GetTabsViewInfoClass();
  if (cls == TcxGridDetailsSiteLeftTabsViewInfo::StaticClass())
    tabsViewInfo_ = new TcxGridDetailsSiteLeftTabsViewInfo(this);
  else if (cls == TcxGridDetailsSiteTopTabsViewInfo::StaticClass())
    tabsViewInfo_ = new TcxGridDetailsSiteTopTabsViewInfo(this);
  // Tabs are made in a second step because each strip supplies its own CreateTab, which the
  // strip's base constructor could not reach.
  if (tabsViewInfo_) tabsViewInfo_->CreateTabs();
}

TcxCustomGridDetailsSiteViewInfo::~TcxCustomGridDetailsSiteViewInfo() {
  // The pointer is still set only if the view outlives the site; a view that went first was
  // cleared in Notification.
  if (activeGridView_) activeGridView_->RemoveFreeNotification(this);
  delete tabsViewInfo_;
}

TClass TcxCustomGridDetailsSiteViewInfo::GetTabsViewInfoClass() {
  // A site without a level has no tabs, so the strips themselves can read the level without
  // testing it.
  if (!level_) return nullptr;
  switch (level_->Options()->DetailTabsPosition()) {
    case dtpLeft: return TcxGridDetailsSiteLeftTabsViewInfo::StaticClass();
    case dtpTop: return TcxGridDetailsSiteTopTabsViewInfo::StaticClass();
    default: return nullptr;
  }
}

bool TcxCustomGridDetailsSiteViewInfo::ProcessDialogChar(Word key) {
  return tabsViewInfo_ && tabsViewInfo_->ProcessDialogChar(key);
}

void TcxCustomGridDetailsSiteViewInfo::BeforeDestruction() {
  // The site tells its view that it goes away while the descendants' answers still exist.
  VisibilityChanged(false);
  // Tabs reach the descendants' answers (control, painter) while they go.
  delete tabsViewInfo_;
  // Cleared so that the destructor's delete does nothing and calls made during the inherited step
  // find no strip.
  tabsViewInfo_ = nullptr;
  TcxComponent::BeforeDestruction();
}

void TcxCustomGridDetailsSiteViewInfo::Notification(TComponent* c, TOperation operation) {
  TcxComponent::Notification(c, operation);
  if (operation == opRemove && c == activeGridView_) activeGridView_ = nullptr;
}

bool TcxCustomGridDetailsSiteViewInfo::HasActiveGridView() {
  TcxCustomGridView* view = GetActiveGridView();
  return view && !view->IsDestroying();
}

TcxCustomGridView* TcxCustomGridDetailsSiteViewInfo::GetActiveGridView() {
  // The search runs once and a null result is remembered too. Notification clears the pointer but
  // not this flag, so a removed view is not searched for again by that step.
  if (!activeGridViewFound_) {
    activeGridViewFound_ = true;
    activeGridView_ = FindActiveGridView();
    if (activeGridView_) activeGridView_->FreeNotification(this);
  }
  // A view being destroyed counts as absent even before its removal notice arrives, so callers
  // never start work on it.
  if (activeGridView_ && activeGridView_->IsDestroying()) return nullptr;
  return activeGridView_;
}

TColor TcxCustomGridDetailsSiteViewInfo::GetBackgroundColor() {
  TcxCustomGrid* grid = level_ ? level_->Control() : nullptr;
  return grid ? grid->Color() : clBtnFace;
}

void TcxCustomGridDetailsSiteViewInfo::GetClientBounds(TRect& r) {
  r = Bounds;
  if (tabsViewInfo_) tabsViewInfo_->AdjustClientBounds(r);
  // The strip takes its share first, then the frame is cut from all four sides. If the strip
  // leaves (0, 25, 200, 100), a frame of 1 gives (1, 26, 199, 99).
  Integer w = GetFrameWidth();
  r = TRect(r.Left + w, r.Top + w, r.Right - w, r.Bottom - w);
}

TColor TcxCustomGridDetailsSiteViewInfo::GetFrameColor() { return level_->Options()->GetDetailFrameColor(); }

Integer TcxCustomGridDetailsSiteViewInfo::GetFrameWidth() { return level_->Options()->DetailFrameWidth(); }

// No limit by default: the minimum taken in CalculateHeight then leaves the height as it is.
Integer TcxCustomGridDetailsSiteViewInfo::GetMaxNaturalHeight() { return INT_MAX; }

// Undoes the frame inset of GetClientBounds, giving the rectangle around the client area but
// without the tab strip.
TRect TcxCustomGridDetailsSiteViewInfo::GetFrameBounds() {
  TRect r = ClientBounds();
  Integer w = GetFrameWidth();
  return TRect(r.Left - w, r.Top - w, r.Right + w, r.Bottom + w);
}

// Yields two results: the height to use and, in NaturalHeight, the height the content would like.
// With 300 wanted and a maximum of 200, a view that fits gets 200 while NaturalHeight stays 300.
// When GetViewFits answers false the site takes the whole maximum, and NaturalHeight is raised to
// it if smaller, so it is never below the returned height.
Integer TcxCustomGridDetailsSiteViewInfo::CalculateHeight() {
  Integer height;
  if (HasActiveGridView()) {
    ViewFits = false;
    GetActiveGridView()->ViewInfo()->GetHeight(TPoint(GetMaxClientWidth(), GetMaxClientHeight()), height, ViewFits);
  } else {
    ViewFits = true;
    height = GetEmptyClientHeight();
  }
  height += GetNonClientHeight();
  if (tabsViewInfo_) tabsViewInfo_->AdjustSiteHeight(height);
  NaturalHeight = std::min(height, GetMaxNaturalHeight());
  if (GetViewFits())
    height = std::max(std::min(height, GetMaxHeight()), 0);
  else
    height = GetMaxHeight();
  if (NaturalHeight < height) NaturalHeight = height;
  return height;
}

Integer TcxCustomGridDetailsSiteViewInfo::CalculateWidth() {
  Integer width;
  if (HasActiveGridView())
    width = GetActiveGridView()->ViewInfo()->GetWidth(TPoint(GetMaxClientWidth(), GetMaxClientHeight()));
  else
    width = GetEmptyClientWidth();
  width += GetNonClientWidth();
  if (tabsViewInfo_) tabsViewInfo_->AdjustSiteWidth(width);
  // The maximum is applied last and wins over the minimum: a minimum of 120 with a maximum of 100
  // gives 100.
  return std::min(std::max(width, GetMinWidth()), GetMaxWidth());
}

void TcxCustomGridDetailsSiteViewInfo::Calculate(Integer left, Integer top) {
  // Only the position is known at this point, so the rectangle stays empty while the size is
  // worked out. The full rectangle must be set before the strip and the view are placed, because
  // the client bounds are derived from it.
  Bounds = TRect(left, top, left, top);
  Integer width = GetWidth();
  Integer height = GetHeight();
  Bounds = TRect(left, top, left + width, top + height);
  if (tabsViewInfo_) tabsViewInfo_->Calculate(Bounds);
  if (HasActiveGridView()) GetActiveGridView()->ViewInfo()->PlaceAndCalculate(ClientBounds());
}

TcxCustomGridHitTest* TcxCustomGridDetailsSiteViewInfo::GetHitTest(const TPoint& p) {
  // Tabs are asked first; the view gets the point only when no tab claims it.
  if (tabsViewInfo_)
    if (TcxCustomGridHitTest* hitTest = tabsViewInfo_->GetHitTest(p)) return hitTest;
  if (!HasActiveGridView()) return nullptr;
  TcxCustomGridView* view = GetActiveGridView();
  TcxGridSite* site = view->Site();
  if (!site) return nullptr;
  // The view's hit test works in its own site's coordinates: with that site at (100, 50), the
  // point (150, 80) becomes (50, 30).
  return view->ViewInfo()->GetHitTest(TPoint(p.X - site->Left(), p.Y - site->Top()));
}

void TcxCustomGridDetailsSiteViewInfo::VisibilityChanged(bool visible) {
  if (HasActiveGridView()) GetActiveGridView()->ViewInfo()->VisibilityChanged(visible);
}

void TcxCustomGridDetailsSiteViewInfo::Paint(TcxCanvas* canvas) {
  TcxGridDetailsSitePainter painter(canvas, this);
  painter.Paint();
}

// ---- painter ----------------------------------------------------------------------------------

void TcxGridDetailsSitePainter::DrawBackground() {
  canvas_->FillRectColor(site_->ClientBounds(), site_->GetBackgroundColor());
}

void TcxGridDetailsSitePainter::DrawFrame() {
  canvas_->DrawFrameSides(site_->GetFrameBounds(), site_->GetFrameColor(), site_->GetFrameWidth());
}

void TcxGridDetailsSitePainter::DrawTabs() {
  if (TcxCustomGridDetailsSiteTabsViewInfo* tabs = site_->TabsViewInfo()) tabs->Paint(canvas_);
}

void TcxGridDetailsSitePainter::Paint() {
  if (site_->GetFrameWidth() != 0) DrawFrame();
  DrawTabs();
  DrawBackground();
  // Done last, since it takes the whole site out of the clip region: anything drawn on this canvas
  // afterwards leaves the site's pixels alone, and the site's own drawing would be lost too.
  canvas_->ExcludeFromClip(site_->Bounds);
}

// ---- tab strips ---------------------------------------------------------------------------------------

TcxCustomGridDetailsSiteTabsViewInfo::TcxCustomGridDetailsSiteTabsViewInfo(TcxCustomGridDetailsSiteViewInfo* site)
    : site_(site) {}

TcxCustomGridDetailsSiteTabsViewInfo::~TcxCustomGridDetailsSiteTabsViewInfo() {
  for (TcxCustomGridDetailsSiteTabViewInfo* tab : tabs_) tab->Free();
}

void TcxCustomGridDetailsSiteTabsViewInfo::CreateTabs() {
  TcxGridLevel* level = site_->Level();
  // Tabs are stored in the order of the level's visible items, so a tab's visible index is also
  // its place in this list. The neighbour tests of the borders depend on that.
  for (Integer i = 0; i < level->VisibleCount(); ++i) tabs_.push_back(CreateTab(level->VisibleItems(i)));
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::CalculateHeight() {
  // The tabs are stacked here, so their heights add up; the 4 covers the margin of 2 from which
  // Calculate starts and as much at the far end. Three tabs of 20 give 64.
  Integer h = 4;
  for (TcxCustomGridDetailsSiteTabViewInfo* tab : tabs_) h += GetTabHeight(tab);
  return h;
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::CalculateWidth() {
  Integer w = 0;
  for (TcxCustomGridDetailsSiteTabViewInfo* tab : tabs_) w = std::max(w, GetTabWidth(tab));
  // With several tabs some are inactive and are shifted by this offset, so the strip needs the
  // extra room. Widths of 60 and 80 with an offset of 2 give 80 + 2 + 5 = 87.
  if (GetTabCount() > 1) w += GetActiveTabOffset();
  return w + 5;
}

TColor TcxCustomGridDetailsSiteTabsViewInfo::GetBackgroundColor() {
  TcxStyleParams params;
  TcxGridLevelStyles* styles = site_->Level()->Styles();
  styles->ResolveViewParams(TcxGridLevelStyles::lsTabsBackground, nullptr, styles->TabsBackground(), params);
  return params.Color;
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::GetTabHeight(TcxCustomGridDetailsSiteTabViewInfo* tab) {
  // The text and style parameters must be in place before measuring, because the size is worked
  // out for the text.
  tab->EnsureTextAndParams();
  return tab->CalculateHeight();
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::GetTabWidth(TcxCustomGridDetailsSiteTabViewInfo* tab) {
  tab->EnsureTextAndParams();
  return tab->CalculateWidth();
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::GetHeight() {
  // Zero means not worked out yet. The strips' calculations add a constant of 4 or 5, so even a
  // strip without tabs gets a size that is kept.
  if (height_ == 0) height_ = CalculateHeight();
  return height_;
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::GetWidth() {
  if (width_ == 0) width_ = CalculateWidth();
  return width_;
}

void TcxCustomGridDetailsSiteTabsViewInfo::Calculate(const TRect& bounds) {
  Bounds = bounds;
  const bool vertical = IsVertical();
  Integer left = Bounds.Left + 2, top = Bounds.Top + 2;
  // An active first tab starts its border earlier, over the strip's margin.
  if (!tabs_.empty() && tabs_.front()->IsActive()) {
    // With a border of 1 the first tab starts at 1 instead of 2, along the strip's direction only.
    const Integer border = tabs_.front()->GetBorderWidth(vertical ? bTop : bLeft);
    (vertical ? top : left) -= border;
  }
  // Each tab gets the strip's common size across and -1 for its size along the strip. Its Bounds
  // are read back after the call to find where the next tab starts, so the tabs must be laid out
  // in order.
  for (TcxCustomGridDetailsSiteTabViewInfo* tab : tabs_) {
    if (vertical) {
      tab->CalculateTab(left, top, GetTabCrossSize(), -1);
      top += tab->Bounds.Height();
    } else {
      tab->CalculateTab(left, top, -1, GetTabCrossSize());
      left += tab->Bounds.Width();
    }
  }
}

TcxCustomGridHitTest* TcxCustomGridDetailsSiteTabsViewInfo::GetHitTest(const TPoint& p) {
  // Tabs that have not been laid out are skipped, as their bounds mean nothing yet.
  for (TcxCustomGridDetailsSiteTabViewInfo* tab : tabs_)
    if (tab->Calculated())
      if (TcxCustomGridHitTest* hitTest = tab->GetHitTest(p)) return hitTest;
  return nullptr;
}

bool TcxCustomGridDetailsSiteTabsViewInfo::ProcessDialogChar(Word key) {
  // Stops at the first visible tab that takes the key. The loop must not go on after that, because
  // changing the active tab may free the site together with this list.
  for (TcxCustomGridDetailsSiteTabViewInfo* tab : tabs_)
    if (tab->IsVisible() && tab->ProcessDialogChar(key)) return true;
  return false;
}

void TcxCustomGridDetailsSiteTabsViewInfo::Paint(TcxCanvas* canvas) {
  TcxGridDetailsSiteTabsPainter painter(canvas, this);
  painter.Paint();
}

// The strip stands beside the view, so the site must be at least as tall as the strip; a view 50
// high next to a strip of 64 gives 64.
void TcxGridDetailsSiteLeftTabsViewInfo::AdjustSiteHeight(Integer& height) { height = std::max(height, GetHeight()); }

void TcxGridDetailsSiteLeftTabsViewInfo::GetPaneBounds(TRect& r) {
  r = Bounds;
  // The pane is the band of StripWidth along the strip's right edge, the side facing the view.
  r.Left = r.Right - StripWidth;
}

void TcxGridDetailsSiteLeftTabsViewInfo::Calculate(const TRect& bounds) {
  TcxCustomGridDetailsSiteTabsViewInfo::Calculate(bounds);
  // The inherited step stores the whole site's rectangle, so it is narrowed to the strip
  // afterwards; the other order would be overwritten.
  Bounds.Right = Bounds.Left + GetWidth();
}

TcxCustomGridDetailsSiteTabViewInfo* TcxGridDetailsSiteLeftTabsViewInfo::CreateTab(TcxGridLevel* level) {
  return new TcxGridDetailsSiteLeftTabViewInfo(this, level);
}

// The same sums as in the left strip with the axes exchanged: here the tallest tab decides and the
// widths add up. Heights of 18 and 20 with an offset of 2 give 20 + 2 + 5 = 27.
Integer TcxGridDetailsSiteTopTabsViewInfo::CalculateHeight() {
  Integer h = 0;
  for (Integer i = 0; i < GetTabCount(); ++i) h = std::max(h, GetTabHeight(GetTab(i)));
  if (GetTabCount() > 1) h += GetActiveTabOffset();
  return h + 5;
}

Integer TcxGridDetailsSiteTopTabsViewInfo::CalculateWidth() {
  Integer w = 4;
  for (Integer i = 0; i < GetTabCount(); ++i) w += GetTabWidth(GetTab(i));
  return w;
}

void TcxGridDetailsSiteTopTabsViewInfo::AdjustSiteWidth(Integer& width) { width = std::max(width, GetWidth()); }

void TcxGridDetailsSiteTopTabsViewInfo::GetPaneBounds(TRect& r) {
  r = Bounds;
  // For tabs on top the band lies along the bottom edge, again the side facing the view.
  r.Top = r.Bottom - StripWidth;
}

void TcxGridDetailsSiteTopTabsViewInfo::Calculate(const TRect& bounds) {
  TcxCustomGridDetailsSiteTabsViewInfo::Calculate(bounds);
  // Cut to the strip's height only after the inherited step, which sets Bounds to the whole site.
  Bounds.Bottom = Bounds.Top + GetHeight();
}

TcxCustomGridDetailsSiteTabViewInfo* TcxGridDetailsSiteTopTabsViewInfo::CreateTab(TcxGridLevel* level) {
  return new TcxGridDetailsSiteTopTabViewInfo(this, level);
}

// ---- tabs -------------------------------------------------------------------------------------------------

TcxCustomGridDetailsSiteTabViewInfo::TcxCustomGridDetailsSiteTabViewInfo(TcxCustomGridDetailsSiteTabsViewInfo* tabs,
                                                                         TcxGridLevel* level)
    : tabs_(tabs), level_(level), visibleIndex_(level->VisibleIndex()) {}

Integer TcxCustomGridDetailsSiteTabViewInfo::CalculateHeight() { return CalculateHeightForText(); }

// The 10 matches the 5 pixels that GetTextAreaBounds takes off at each side; change both together
// or the text no longer fits its area.
Integer TcxCustomGridDetailsSiteTabViewInfo::CalculateWidth() { return CalculateWidthForText() + 10; }

// The side is ignored: the painter gives one frame width for all sides, depending only on the
// strip's direction.
Integer TcxCustomGridDetailsSiteTabViewInfo::GetBorderWidth(TcxBorder) {
  return Site()->GetLookAndFeelPainter()->TabFrameWidth(tabs_->IsVertical());
}

TcxCanvas* TcxCustomGridDetailsSiteTabViewInfo::GetCanvas() { return Site()->GetCanvas(); }

TcxControl* TcxCustomGridDetailsSiteTabViewInfo::GetControl() { return Site()->GetControl(); }

TClass TcxCustomGridDetailsSiteTabViewInfo::GetHitTestClass() { return TcxGridDetailsSiteTabHitTest::StaticClass(); }

bool TcxCustomGridDetailsSiteTabViewInfo::IsHotTrackable() {
  return Site()->GetLookAndFeelPainter()->TabsHotTrack(tabs_->IsVertical());
}

TcxCustomGridCellPainterClass TcxCustomGridDetailsSiteTabViewInfo::GetPainterClass() {
  return TcxGridDetailsSiteTabPainter::StaticClass();
}

TSharedString TcxCustomGridDetailsSiteTabViewInfo::GetText() { return level_->Caption(); }

TRect TcxCustomGridDetailsSiteTabViewInfo::GetTextAreaBounds() {
  TRect r = TcxCustomGridCellViewInfo::GetTextAreaBounds();
  r.Left += 5;
  r.Right -= 5;
  return r;
}

TcxTextFlags TcxCustomGridDetailsSiteTabViewInfo::GetTextAttributes(bool forPainting) {
  TcxTextFlags flags = TcxCustomGridCellViewInfo::GetTextAttributes(forPainting);
  // The prefix flag goes with the accelerators: it is set just when ProcessDialogChar can act on
  // the marked character.
  if (Site()->SupportsTabAccelerators()) flags |= ctfShowPrefix;
  return flags;
}

const String& TcxCustomGridDetailsSiteTabViewInfo::GetDisplayText() {
  if (Site()->SupportsTabAccelerators()) return TcxCustomGridCellViewInfo::GetDisplayText();
  // The caption is kept in a member because the method returns a reference, which would dangle if
  // it pointed to a local string.
  displayCaption_ = level_->DisplayCaption();
  return displayCaption_;
}

void TcxCustomGridDetailsSiteTabViewInfo::GetViewParams(TcxStyleParams& params) {
  // The styles come from the site's level, the parent of the tabs, while the tab's own level is
  // passed along to tell which tab is asked about.
  Site()->Level()->Styles()->GetTabParams(Site()->GetMasterRecord(), level_, params);
}

void TcxCustomGridDetailsSiteTabViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridCellViewInfo::InitHitTest(hitTest);
  // The cast relies on GetHitTestClass naming this hit test class.
  auto* tabHitTest = static_cast<TcxGridDetailsSiteTabHitTest*>(hitTest);
  tabHitTest->SetLevel(level_);
  // The owner is cleared before the site is asked, so it stays null unless InitTabHitTest sets
  // one; the reverse order would wipe the site's answer.
  tabHitTest->SetOwner(nullptr);
  Site()->InitTabHitTest(tabHitTest);
}

bool TcxCustomGridDetailsSiteTabViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                    TShiftState shift) {
  TcxCustomGridCellViewInfo::MouseDown(hitTest, button, shift);
  // Changing the tab may free the site and this tab with it: nothing of it is read after.
  TcxCustomGridDetailsSiteViewInfo* site = Site();
  TcxGridLevel* level = level_;
  site->ChangeActiveTab(level, false);
  return true;
}

TcxGridCellState TcxCustomGridDetailsSiteTabViewInfo::GetState() {
  // The active tab reports itself as pressed whatever the mouse does; only inactive tabs use the
  // inherited state.
  return IsActive() ? gcsPressed : TcxCustomGridCellViewInfo::GetState();
}

void TcxCustomGridDetailsSiteTabViewInfo::CalculateTab(Integer left, Integer top, Integer width, Integer height) {
  // Drops the earlier layout first, so that a strip calculated again places its tabs anew.
  ResetCalculated();
  CalculateAt(left, top, width, height);
}

bool TcxCustomGridDetailsSiteTabViewInfo::ProcessDialogChar(Word key) {
  if (!Site()->SupportsTabAccelerators() || !IsAccel(char32_t(key), level_->Caption())) return false;
  // As with a mouse press, the site and this tab may be gone after this call, so only a constant
  // is returned.
  Site()->ChangeActiveTab(level_, true);
  return true;
}

bool TcxCustomGridDetailsSiteTabViewInfo::IsActive() { return Site()->GetActiveLevel() == level_; }

bool TcxCustomGridDetailsSiteTabViewInfo::IsFirstOrAfterInactive() {
  const Integer i = visibleIndex_;
  // The test for the first tab comes before the access to the previous one, which would otherwise
  // use index -1. The last tab is guarded the same way below.
  return i == 0 || !tabs_->GetTab(i - 1)->IsActive();
}

bool TcxCustomGridDetailsSiteTabViewInfo::IsLastOrBeforeInactive() {
  const Integer i = visibleIndex_;
  return i == tabs_->GetTabCount() - 1 || !tabs_->GetTab(i + 1)->IsActive();
}

Integer TcxGridDetailsSiteLeftTabViewInfo::CalculateHeight() {
  Integer h = TcxCustomGridDetailsSiteTabViewInfo::CalculateHeight();
  // The active tab grows by a border at both ends on top of its drawn borders. A text height of 18
  // and borders of 1 give 18 + 2 + 2 = 22.
  if (IsActive()) h += GetBorderWidth(bTop) + GetBorderWidth(bBottom);
  return h + EffectiveBorderWidth(bTop) + EffectiveBorderWidth(bBottom);
}

Integer TcxGridDetailsSiteLeftTabViewInfo::CalculateWidth() {
  return TcxCustomGridDetailsSiteTabViewInfo::CalculateWidth() + EffectiveBorderWidth(bLeft) +
         EffectiveBorderWidth(bRight);
}

TcxBorders TcxGridDetailsSiteLeftTabViewInfo::GetBorders() {
  // The active tab has no right border, so it opens into the pane on that side.
  if (IsActive()) return TcxBorders{bLeft, bTop, bBottom};
  TcxBorders borders{bLeft, bRight};
  // An inactive tab leaves out the border it would share with the active one. With the middle of
  // three tabs active, the first has a top border but no bottom one, and the third has a bottom
  // border but no top one.
  if (IsFirstOrAfterInactive()) borders += bTop;
  if (IsLastOrBeforeInactive()) borders += bBottom;
  return borders;
}

void TcxGridDetailsSiteLeftTabViewInfo::CalculateTab(Integer left, Integer top, Integer width, Integer height) {
  // Inactive tabs move right and shrink by the same offset, so the right edges stay in line: with
  // an offset of 2, left 10 and width 80 become 12 and 78, both ending at 90.
  if (!IsActive()) {
    left += Tabs()->GetActiveTabOffset();
    width -= Tabs()->GetActiveTabOffset();
  }
  TcxCustomGridDetailsSiteTabViewInfo::CalculateTab(left, top, width, height);
}

Integer TcxGridDetailsSiteTopTabViewInfo::CalculateHeight() {
  return TcxCustomGridDetailsSiteTabViewInfo::CalculateHeight() + EffectiveBorderWidth(bTop) +
         EffectiveBorderWidth(bBottom);
}

Integer TcxGridDetailsSiteTopTabViewInfo::CalculateWidth() {
  Integer w = TcxCustomGridDetailsSiteTabViewInfo::CalculateWidth();
  // The extra border at both ends is added to the width here, because top tabs follow each other
  // from left to right.
  if (IsActive()) w += GetBorderWidth(bLeft) + GetBorderWidth(bRight);
  return w + EffectiveBorderWidth(bLeft) + EffectiveBorderWidth(bRight);
}

TcxBorders TcxGridDetailsSiteTopTabViewInfo::GetBorders() {
  // The bottom side is left open for the active tab, as it faces the pane.
  if (IsActive()) return TcxBorders{bLeft, bTop, bRight};
  TcxBorders borders{bTop, bBottom};
  if (IsFirstOrAfterInactive()) borders += bLeft;
  if (IsLastOrBeforeInactive()) borders += bRight;
  return borders;
}

void TcxGridDetailsSiteTopTabViewInfo::CalculateTab(Integer left, Integer top, Integer width, Integer height) {
  // The offset moves inactive tabs down and takes the same amount from their height, which keeps
  // the bottom edges level. The width may still be -1 here and is passed on untouched.
  if (!IsActive()) {
    top += Tabs()->GetActiveTabOffset();
    height -= Tabs()->GetActiveTabOffset();
  }
  TcxCustomGridDetailsSiteTabViewInfo::CalculateTab(left, top, width, height);
}

// ---- tab painters ----------------------------------------------------------------------------------------

void TcxGridDetailsSiteTabsPainter::DrawBackground() { canvas_->FillRectColor(tabs_->Bounds, tabs_->GetBackgroundColor()); }

void TcxGridDetailsSiteTabsPainter::DrawItems() {
  for (Integer i = 0; i < tabs_->GetTabCount(); ++i) tabs_->GetTab(i)->Paint(canvas_);
}

void TcxGridDetailsSiteTabsPainter::DrawPane() {
  tabs_->Site()->GetLookAndFeelPainter()->PaintTabPane(canvas_, tabs_->PaneBounds(), tabs_->GetPaneBorders(),
                                                      tabs_->IsVertical());
}

void TcxGridDetailsSiteTabsPainter::Paint() {
  TcxRegion* saved = canvas_->CopyClipRegion();
  // Set up before the clip is narrowed, so the caller's clip region comes back even if a painting
  // step throws.
  Finally restore{[&] { canvas_->ApplyClipRegion(saved, roSet, true); }};
  canvas_->IntersectClip(tabs_->Bounds);
  // The order matters: the background fills the whole strip, the pane goes over it, and the tabs
  // come last so that the active one can cover the pane's edge.
  DrawBackground();
  DrawPane();
  DrawItems();
}

void TcxGridDetailsSiteTabPainter::PaintBorderSide(TcxBorder side) {
  TcxCustomGridDetailsSiteTabViewInfo* tab = Tab();
  // The painter gets the whole border set besides the side being drawn, so it can take the
  // neighbouring sides into account.
  tab->Site()->GetLookAndFeelPainter()->PaintTabFrame(Canvas(), tab->GetSideBorderRect(side), side, tab->Borders,
                                                      tab->Tabs()->IsVertical());
}

void TcxGridDetailsSiteTabPainter::DrawContent() {
  TcxCustomGridDetailsSiteTabViewInfo* tab = Tab();
  TcxCustomLookAndFeelPainterClass painter = tab->Site()->GetLookAndFeelPainter();
  const bool vertical = tab->Tabs()->IsVertical();
  // There are two ways to paint: either the inherited cell painting draws the content, or the
  // painter draws the complete tab in one call from its bounds, borders, text, state and colours.
  if (!painter->PaintsWholeTabs(vertical)) {
    TcxCustomGridCellPainter::DrawContent();
    return;
  }
  painter->PaintTab(Canvas(), tab->Bounds, tab->Borders, tab->GetDisplayText(),
                    GridCellStateToButtonState(tab->State()), vertical, tab->Params.Font, tab->Params.TextColor,
                    tab->Params.Color, tab->Site()->SupportsTabAccelerators());
}

void InitializeCxGridDetailsSite() {
  // Links the painter class named by GetPainterClass to the code that constructs it, so this has
  // to run before the first tab is painted.
  RegisterGridCellPainterFactory(TcxGridDetailsSiteTabPainter::StaticClass(),
                                 [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) -> TcxCustomGridCellPainter* {
                                   return new TcxGridDetailsSiteTabPainter(c, v);
                                 });
}

}  // namespace korvan

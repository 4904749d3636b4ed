// TcxCustomTabControl (properties, selection, navigator buttons, mouse, wheel, keys, the
// stored client rectangle), TcxTabControl, TcxPageControl and TcxTabSheet.
#include <algorithm>

#include "pagecontrol/cxPC.h"
#include "pagecontrol/internal/cxPCConsts.h"
#include "pagecontrol/internal/cxPCGoDialog.h"
#include "pagecontrol/internal/cxPCPainters.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ControlMessages.h"

namespace korvan {

using namespace cxpc_consts;

namespace {

PTypeInfo TabPositionType() { return EnumTypeInfo("TcxTabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"}); }
PTypeInfo NavigatorPositionType() {
  return EnumTypeInfo("TcxPCNavigatorPosition", {"npLeftTop", "npLeftBottom", "npRightTop", "npRightBottom"});
}
PTypeInfo OptionsType() {
  return SetTypeInfo("TcxPCOptions",
                     EnumTypeInfo("TcxPCOption", {"pcoCloseButton", "pcoFixedTabWidthWhenRotated", "pcoGoDialog",
                                                  "pcoGradient", "pcoGradientClientArea", "pcoNoArrows",
                                                  "pcoRedrawOnResize", "pcoSort", "pcoTopToBottomText",
                                                  "pcoUsePageColorForTab"}));
}
PTypeInfo BorderStyleType() { return EnumTypeInfo("TcxControlBorderStyle", {"cxcbsNone", "cxcbsDefault"}); }
PTypeInfo SlantKindType() { return EnumTypeInfo("TcxTabSlantKind", {"skCutCorner", "skSlant"}); }
PTypeInfo SlantPositionsType() {
  return SetTypeInfo("TcxTabSlantPositions", EnumTypeInfo("TcxTabSlantPosition", {"spLeft", "spRight"}));
}

// Thrown by TabsWalkGoesOn to stop a walk over the tabs, caught by WalkTabs.
struct TTabsWalkStopped {};

// GetKeyState returns a negative SHORT while the key is held, and it reports the state that goes
// with the message being handled. CMDialogKey needs this because it takes just the key code from
// its message.
TShiftState CurrentKeyShift() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s += ssAlt;
  return s;
}

}  // namespace

// ---- published properties ------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomTabControl) {
  // The declared default has to agree with what the constructor sets, here
  // SetBorderStyle(cxcbsNone).
  p.Enum("BorderStyle", &TcxCustomTabControl::BorderStyle, &TcxCustomTabControl::SetBorderStyle, BorderStyleType())
      .Default(cxcbsNone);
  p.Bool("Focusable", &TcxCustomTabControl::Focusable, &TcxCustomTabControl::SetFocusable).Default(true);
  p.Bool("HideTabs", &TcxCustomTabControl::HideTabs, &TcxCustomTabControl::SetHideTabs).Default(false);
  p.Bool("HotTrack", &TcxCustomTabControl::HotTrack, &TcxCustomTabControl::SetHotTrack).Default(false);
  p.Int("ImageBorder", &TcxCustomTabControl::ImageBorder, &TcxCustomTabControl::SetImageBorder).Default(0);
  p.Object("Images", &TcxCustomTabControl::Images, &TcxCustomTabControl::SetImages, TCustomImageList::StaticClass());
  p.Int("MaxRotatedTabWidth", &TcxCustomTabControl::MaxRotatedTabWidth, &TcxCustomTabControl::SetMaxRotatedTabWidth)
      .Default(0);
  p.Bool("MultiLine", &TcxCustomTabControl::MultiLine, &TcxCustomTabControl::SetMultiLine).Default(false);
  p.Enum("NavigatorPosition", &TcxCustomTabControl::NavigatorPosition, &TcxCustomTabControl::SetNavigatorPosition,
         NavigatorPositionType())
      .Default(npRightTop);
  p.Set("Options", &TcxCustomTabControl::Options, &TcxCustomTabControl::SetOptions, OptionsType())
      .Default(Int64(cxPCDefaultOptions.ToMask()));
  p.Bool("OwnerDraw", &TcxCustomTabControl::OwnerDraw, &TcxCustomTabControl::SetOwnerDraw).Default(false);
  p.Bool("RaggedRight", &TcxCustomTabControl::RaggedRight, &TcxCustomTabControl::SetRaggedRight).Default(false);
  p.Bool("Rotate", &TcxCustomTabControl::Rotate, &TcxCustomTabControl::SetRotate).Default(false);
  p.Bool("ScrollOpposite", &TcxCustomTabControl::ScrollOpposite, &TcxCustomTabControl::SetScrollOpposite)
      .Default(false);
  p.Bool("ShowFrame", &TcxCustomTabControl::ShowFrame, &TcxCustomTabControl::SetShowFrame).Default(false);
  p.Int("Style", &TcxCustomTabControl::Style, &TcxCustomTabControl::SetStyle).Default(0);
  p.Int("TabHeight", &TcxCustomTabControl::TabHeight, &TcxCustomTabControl::SetTabHeight).Default(0);
  p.Enum("TabPosition", &TcxCustomTabControl::TabPosition, &TcxCustomTabControl::SetTabPosition, TabPositionType())
      .Default(tpTop);
  // No setter: the slants object is made and owned by the control, so it is edited in place and
  // never replaced. Its OnChange brings each edit back as a layout.
  p.Object("TabSlants", &TcxCustomTabControl::TabSlants, nullptr, TcxTabSlants::StaticClass());
  p.Int("TabWidth", &TcxCustomTabControl::TabWidth, &TcxCustomTabControl::SetTabWidth).Default(0);
  p.Event("OnCanClose", &TcxCustomTabControl::OnCanClose);
  p.Event("OnChange", &TcxCustomTabControl::OnChange);
  p.Event("OnDrawTab", &TcxCustomTabControl::OnDrawTab);
  p.Event("OnDrawTabEx", &TcxCustomTabControl::OnDrawTabEx);
  p.Event("OnGetImageIndex", &TcxCustomTabControl::OnGetImageIndex);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxTabSlants) {
  p.Enum("Kind", &TcxTabSlants::Kind, &TcxTabSlants::SetKind, SlantKindType()).Default(skSlant);
  // The default is the set's bit mask with just spLeft in it.
  p.Set("Positions", &TcxTabSlants::Positions, &TcxTabSlants::SetPositions, SlantPositionsType())
      .Default(Int64(TcxTabSlantPositions{spLeft}.ToMask()));
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxTabControl) {
  p.Object("Tabs", &TcxTabControl::Tabs, &TcxTabControl::SetTabs, TcxTabs::StaticClass());
  p.Int("TabIndex", &TcxTabControl::TabIndex, &TcxTabControl::SetTabIndex).Default(-1);
  // The event is inherited from the base class, whose CanChange calls it, so the plain member
  // pointer has the base's type. The cast turns it into a pointer to a member of this class.
  p.Event("OnChanging", static_cast<TcxTabChangingEvent TcxTabControl::*>(&TcxTabControl::OnChanging));
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPageControl) {
  p.Object("ActivePage", &TcxPageControl::ActivePage, &TcxPageControl::SetActivePage, TcxTabSheet::StaticClass());
  p.Bool("DockSite", &TcxPageControl::DockSite, &TcxPageControl::SetDockSite).Default(false);
  p.Event("OnPageChanging", &TcxPageControl::OnPageChanging);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxTabSheet) {
  p.Bool("Highlighted", &TcxTabSheet::Highlighted, &TcxTabSheet::SetHighlighted).Default(false);
  p.Int("ImageIndex", &TcxTabSheet::ImageIndex, &TcxTabSheet::SetImageIndex).Default(-1);
  // Not stored, since the position follows from the order in which GetChildren hands out the pages
  // and InsertPage appends them.
  p.Int("PageIndex", &TcxTabSheet::PageIndex, &TcxTabSheet::SetPageIndex).Stored(false);
  p.Bool("TabVisible", &TcxTabSheet::TabVisible, &TcxTabSheet::SetTabVisible).Default(true);
  p.Event("OnShow", &TcxTabSheet::OnShow);
  p.Event("OnHide", &TcxTabSheet::OnHide);
}

// ---- construction --------------------------------------------------------------------------

TcxCustomTabControl::TcxCustomTabControl(TComponent* owner) : TcxControl(owner) {
  // Must come first: it sets up the painters, and ChoosePainter below asks the painters' factory
  // for one.
  InitializeCxPC();
  ControlStyle() = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque,
                                 csParentBackground};
  SetBorderStyle(cxcbsNone);
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
  // The tabs have to exist before ChoosePainter, which walks them to drop their text bitmaps.
  tabs_ = MakeOwned<TcxTabs>(this);
  images_ = MakeFreePtr<TcxPCImageList>();
  images_->OnChange = [this] { ImagesChanged(); };
  tabSlants_ = MakeOwned<TcxTabSlants>(this);
  tabSlants_->OnChange = [this](TObject*) { LayoutChanged(); };
  ChoosePainter();
  // In the designer goDialog_ stays null, and OpenGoDialog then returns at once.
  if (!ComponentState().Contains(csDesigning)) goDialog_ = new TcxPCGoDialog(this);
}

TcxCustomTabControl::~TcxCustomTabControl() {
  // The timer goes first because its handler holds a plain pointer to this control.
  if (timer_) timer_->Free();
  timer_ = nullptr;
  if (goDialog_) goDialog_->Free();
  goDialog_ = nullptr;
  images_.reset();
  tabs_.reset();
  tabSlants_.reset();
  visibleTabs_.Clear();
  if (painter_) {
    // The painter came from the factory and goes back to it. When the factory is already gone, the
    // control frees the painter itself.
    if (TcxPCPaintersFactory* f = TcxPCPaintersFactory::Instance())
      f->ReleasePainterInstance(painter_);
    else
      painter_->Free();
  }
  painter_ = nullptr;
}

void TcxCustomTabControl::BeforeDestruction() { TcxControl::BeforeDestruction(); }

void TcxCustomTabControl::Withdraw() {
  TcxControl::Withdraw();
  // The image list and the timer reach the control no more.
  if (timer_) timer_->SetEnabled(false);
  // The handler is taken off before the base images, so that dropping them can't start a layout of
  // a control on its way out.
  images_->OnChange = nullptr;
  images_->SetBaseImages(nullptr);
}

// Runs a walk over the tabs that may call program handlers. It notes the painter and the tabs'
// change count; TabsWalkGoesOn compares them after a handler and throws when they no longer fit,
// which makes this return false. The caller must then treat the work as unfinished, as Paint does
// by invalidating. The TInUse holds keep the control and the painter readable for IsFreed after a
// handler freed them.
bool TcxCustomTabControl::WalkTabs(const std::function<void()>& walk) {
  TInUse self(this);
  TInUse painter(painter_);
  TcxPCCustomPainter* const outerPainter = walkPainter_;
  const uint32_t outerChanges = walkTabChanges_;
  walkPainter_ = painter_;
  walkTabChanges_ = TabsChanges();
  // The outer values come back however the walk ends, so a walk started inside another leaves the
  // outer one's notes as they were.
  Finally restore{[&] {
    walkPainter_ = outerPainter;
    walkTabChanges_ = outerChanges;
  }};
  // Just the stop signal is caught here. An exception from a handler passes on to the caller,
  // after restore has run.
  try {
    walk();
  } catch (const TTabsWalkStopped&) {
    return false;
  }
  return true;
}

// Called right after a handler returns. Outside a walk walkPainter_ is null and this does nothing.
// Within one, if the count was 7 at the start and reads 8 after the handler, the walk's indexes
// and rectangles may be stale, so it is left by an exception. IsFreed is tested first, before
// anything else of the control is used.
void TcxCustomTabControl::TabsWalkGoesOn() {
  if (walkPainter_ && (IsFreed() || walkPainter_->IsFreed() || TabsChanges() != walkTabChanges_))
    throw TTabsWalkStopped();
}

bool TcxCustomTabControl::IsLoadingOrDestroying() const {
  return ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
}

// While this holds, changes go ahead without asking or telling the program: CanChange answers true
// and Change stays silent. The lock is a count, so locks can be nested, and each one needs its own
// unlock.
bool TcxCustomTabControl::ChangeEventsLocked() const {
  return lockCount_ > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning);
}

// Picks the painter class from style_, or from the look and feel when style_ is the default,
// falling back to the factory's default style when the look and feel names none. It doesn't lay
// out the tabs; SetStyle and LookAndFeelUpdated do that afterwards.
void TcxCustomTabControl::ChoosePainter() {
  TcxPCPaintersFactory* factory = PaintersFactory();
  TcxPCStyleID id = style_;
  if (id == cxPCDefaultStyle) {
    id = factory->GetStyleIDByLookAndFeel(LookAndFeel());
    if (id < 0) id = factory->GetDefaultStyleID(LookAndFeel());
  }
  TcxPCPainterClass cls = factory->GetPainterClass(id);
  // The same class means the present painter stays, along with the cached bitmaps.
  if (painter_ && painter_->PainterClass() == cls) return;
  // The new painter is made before the old one is released, so painter_ still points to a live one
  // if making it throws.
  TcxPCCustomPainter* fresh = factory->GetPainterInstance(cls, this);
  if (painter_) factory->ReleasePainterInstance(painter_);
  painter_ = fresh;
  // The field is set directly, without SetRotate, because the callers lay out anyway. A new style
  // turns rotation off quietly, while asking for rotation under such a style raises an error.
  if (rotate_ && !cls->AllowRotate()) rotate_ = false;
  // The bitmaps hold text drawn for the former painter and are made again when needed.
  for (Integer i = 0; i < tabs_->Count(); ++i) tabs_->Tabs(i)->VerticalTextBitmap.reset();
}

void TcxCustomTabControl::CreateParams(TCreateParams& params) {
  TcxControl::CreateParams(params);
  // With these class styles Windows repaints the whole window at each change of size. Resize
  // decides about that itself, through pcoRedrawOnResize.
  params.WindowClassStyle &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TcxCustomTabControl::CreateWnd() {
  TcxControl::CreateWnd();
  LayoutChanged();
}

void TcxCustomTabControl::Loaded() {
  TcxControl::Loaded();
  // The stored index was merely noted while loading. It is set aside and replaced by -1, because
  // SetTabIndex returns early when the index doesn't change. The layout comes in between, since
  // finding the main tab needs the list of visible tabs. A stored index of 5 with three tabs is
  // refused by SetTabIndex and leaves -1.
  Integer kept = tabIndex_;
  tabIndex_ = -1;
  LayoutChanged();
  LockChangeEvents();
  {
    // Restoring a stored selection is no change by the user, so OnChanging and OnChange stay
    // silent.
    Finally unlock{[&] { UnlockChangeEvents(); }};
    SetTabIndex(kept);
  }
}

void TcxCustomTabControl::Paint() {
  if (IsBeingDestroyed() || !painter_) return;
  // Painting that a handler stopped (it changed the tabs or the style) paints again.
  if (!WalkTabs([&] { painter_->Paint(Canvas()); }) && !IsFreed()) Invalidate();
}

void TcxCustomTabControl::Resize() {
  TcxControl::Resize();
  LayoutChanged();
  // The layout above covers the tabs. The full repaint, children included, is for painters that
  // ask for it, and then just with the option set.
  if (options_.Contains(pcoRedrawOnResize) && painter_ && painter_->NeedsRedrawOnResize()) InvalidateWithChildren();
}

TRect TcxCustomTabControl::GetPageClientRect() {
  // During loading there is no finished layout to ask, so the rectangle read from the stream
  // stands in for it. Until that has been read, the whole control counts as page area.
  if (ComponentState().Contains(csLoading))
    return clientRectRead_ ? readClientRect_ : TRect(0, 0, Width(), Height());
  if (!painter_) return TRect(0, 0, Width(), Height());
  TRect r = painter_->GetPageClientRect();
  // A control smaller than its tabs and borders can give a reversed rectangle. Left 4 and Right -2
  // become Left 4 and Right 4: an empty area, but never a negative width.
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

void TcxCustomTabControl::AdjustClientRect(TRect& r) { r = GetPageClientRect(); }

// Stores the page area as four separate integers, so that GetPageClientRect can answer during the
// next load.
void TcxCustomTabControl::DefineProperties(TFiler* filer) {
  TcxControl::DefineProperties(filer);
  auto* ancestor = dynamic_cast<TcxCustomTabControl*>(filer->Ancestor());
  TRect current = GetPageClientRect();
  TRect base = ancestor ? ancestor->GetPageClientRect() : TRect();
  struct TSide {
    const char* Name;
    Integer TRect::*Field;
    bool AlwaysStored;
  } sides[] = {{"ClientRectBottom", &TRect::Bottom, false},
               {"ClientRectLeft", &TRect::Left, false},
               {"ClientRectRight", &TRect::Right, true},
               {"ClientRectTop", &TRect::Top, true}};
  for (const TSide& s : sides) {
    // Against an ancestor a side is written when it differs. Without one, Right and Top are always
    // written, Left and Bottom just when they are not 0: a rectangle (0, 26, 289, 193) leaves out
    // Left alone.
    bool hasData = ancestor ? current.*s.Field != base.*s.Field : (s.AlwaysStored || current.*s.Field != 0);
    // Top stands last in the table and is always written when there is no ancestor, so reading it
    // marks the rectangle as complete.
    bool isTop = s.Field == &TRect::Top;
    // Both lambdas hold their own copy of the table entry, so they don't depend on the local
    // array. The writer asks for the rectangle again when it runs.
    filer->DefineProperty(
        s.Name,
        [this, s, isTop](TReader& reader) {
          readClientRect_.*s.Field = reader.ReadInteger();
          if (isTop) clientRectRead_ = true;
        },
        [this, s](TWriter& writer) { writer.WriteInteger(GetPageClientRect().*s.Field); }, hasData);
  }
}

// ---- properties ----------------------------------------------------------------------------

void TcxCustomTabControl::SetHideTabs(bool v) {
  if (hideTabs_ == v) return;
  hideTabs_ = v;
  Invalidate();
  // The tabs keep their layout; what changes is the area left for the children.
  Realign();
}

void TcxCustomTabControl::SetHotTrack(bool v) {
  if (hotTrack_ == v) return;
  hotTrack_ = v;
  // Needed before the update, because UpdateHotTracking returns early once tracking is off and the
  // painter isn't native, which would leave a tab or button drawn as hot.
  if (!v) ClearHover();
  UpdateHotTracking();
}

void TcxCustomTabControl::SetImageBorder(Integer v) {
  if (v < 0 || imageBorder_ == v) return;
  imageBorder_ = v;
  if (tabs_->Count() > 0) LayoutChanged();
}

void TcxCustomTabControl::SetImages(TCustomImageList* v) { images_->SetBaseImages(v); }

void TcxCustomTabControl::SetMaxRotatedTabWidth(Integer v) {
  if (v < 0) v = 0;
  // A positive width below the painter's minimum is raised to it: with a minimum of 20, 5 becomes
  // 20, while 0 stays 0. This comes before the comparison, so setting 5 a second time causes no
  // new layout.
  if (v > 0 && painter_ && v < painter_->GetMinTabWidth(-1)) v = painter_->GetMinTabWidth(-1);
  if (maxRotatedTabWidth_ == v) return;
  maxRotatedTabWidth_ = v;
  if (rotate_ && tabs_->Count() > 0) LayoutChanged();
}

void TcxCustomTabControl::SetMultiLine(bool v) {
  if (multiLine_ == v) return;
  multiLine_ = v;
  LayoutChanged();
}

void TcxCustomTabControl::SetNavigatorPosition(TcxPCNavigatorPosition v) {
  if (navigatorPosition_ == v) return;
  navigatorPosition_ = v;
  LayoutChanged();
}

void TcxCustomTabControl::SetOptions(const TcxPCOptions& v) {
  if (options_ == v) return;
  // The options that differ either way: from {A, B} to {B, C} this gives {A, C}.
  TcxPCOptions changed = (options_ - v) + (v - options_);
  options_ = v;
  // Options that alter sizes, buttons or areas and so need a layout. A change to
  // pcoUsePageColorForTab alone gets by with a repaint, and pcoRedrawOnResize does nothing until
  // Resize reads it.
  TcxPCOptions relayout{pcoCloseButton, pcoFixedTabWidthWhenRotated, pcoGoDialog, pcoGradient,
                        pcoGradientClientArea, pcoNoArrows, pcoTopToBottomText};
  if (!(changed * relayout).Empty())
    LayoutChanged();
  else if (changed.Contains(pcoUsePageColorForTab))
    Invalidate();
}

void TcxCustomTabControl::SetOwnerDraw(bool v) {
  if (ownerDraw_ == v) return;
  ownerDraw_ = v;
  Invalidate();
}

void TcxCustomTabControl::SetRaggedRight(bool v) {
  if (raggedRight_ == v) return;
  raggedRight_ = v;
  // With a single row the setting has no effect to show, so it is just kept.
  if (multiLine_) LayoutChanged();
}

void TcxCustomTabControl::SetRotate(bool v) {
  if (rotate_ == v) return;
  // Thrown before the field is set, so a refused call leaves the control as it was.
  if (v && painter_ && !painter_->PainterClass()->AllowRotate())
    throw Exception(Format(scxPCAllowRotateError, {painter_->PainterClass()->GetStyleName()}));
  rotate_ = v;
  LayoutChanged();
}

void TcxCustomTabControl::SetScrollOpposite(bool v) {
  if (scrollOpposite_ == v) return;
  scrollOpposite_ = v;
  // Fewer than two rows leave nothing to place; the new value is used by a later layout.
  if (!multiLine_ || rowCount_ < 2 || !painter_) return;
  if (mainTab_ < 0) {
    Realign();
    return;
  }
  PlaceRowsAnew();
}

void TcxCustomTabControl::PlaceRowsAnew() {
  // Within a layout (a handler it called), the layout runs again instead.
  if (layoutInProgress_) {
    layoutAgain_ = true;
    return;
  }
  // Does just the row part of a layout. The order matters: rows are assigned first, then placed,
  // and the tab areas are worked out from those places. Realign follows because the page area may
  // have moved.
  AssignVisibleRows();
  PlaceRows();
  CalculateTabAreas();
  ++layouts_;
  Realign();
  Invalidate();
}

void TcxCustomTabControl::SetShowFrame(bool v) {
  if (showFrame_ == v) return;
  showFrame_ = v;
  LayoutChanged();
}

void TcxCustomTabControl::SetStyle(TcxPCStyleID v) {
  // No early return for an equal value here: the default style depends on the look and feel, so
  // the painter is looked up again.
  if (v == cxPCDefaultStyle) {
    style_ = v;
    ChoosePainter();
    LayoutChanged();
    return;
  }
  if (v == style_) return;
  TcxPCPaintersFactory* factory = PaintersFactory();
  if (!factory->GetPainterClass(v)) return;  // an unknown style is ignored
  style_ = v;
  ChoosePainter();
  LayoutChanged();
  // The pages are painted by this control's painter too, so they must be repainted with it.
  InvalidateWithChildren();
}

void TcxCustomTabControl::SetTabHeight(Integer v) {
  if (tabHeight_ == v) return;
  tabHeight_ = v;
  LayoutChanged();
}

void TcxCustomTabControl::SetTabPosition(TcxTabPosition v) {
  if (tabPosition_ == v) return;
  tabPosition_ = v;
  LayoutChanged();
}

void TcxCustomTabControl::SetTabWidth(Integer v) {
  if (tabWidth_ == v) return;
  tabWidth_ = v;
  LayoutChanged();
}

void TcxCustomTabControl::LookAndFeelUpdated(TcxLookAndFeel* sender, const TcxLookAndFeelValues& changed) {
  TcxControl::LookAndFeelUpdated(sender, changed);
  // A style set explicitly keeps its painter whatever the look and feel does.
  if (style_ == cxPCDefaultStyle) ChoosePainter();
  LayoutChanged();
  if (changed.Contains(lfvNativeStyle)) InvalidateWithChildren();
}

void TcxCustomTabControl::CMFontChanged(TMessage& m) {
  TcxControl::CMFontChanged(m);
  LayoutChanged();
}

void TcxCustomTabControl::CMEnabledChanged(TMessage& m) {
  TcxControl::CMEnabledChanged(m);
  // The cached vertical text was drawn for the former enabled state and would keep its old look.
  for (Integer i = 0; i < tabs_->Count(); ++i) tabs_->Tabs(i)->VerticalTextBitmap.reset();
  Invalidate();
}

void TcxCustomTabControl::ImagesChanged() { LayoutChanged(); }

Integer TcxCustomTabControl::GetTabImageIndex(Integer tabIndex) {
  // The tab's own index is the starting value, which OnGetImageIndex may replace. After the
  // handler the walk is checked, since it may have changed the tabs. Without an image list, or
  // with an index past its end, the answer is -1 for no image.
  Integer index = tabs_->Tabs(tabIndex)->ImageIndex();
  if (OnGetImageIndex) {
    OnGetImageIndex(this, tabIndex, index);
    TabsWalkGoesOn();
  }
  if (!Images() || index >= Images()->Count()) return -1;
  return index;
}

// Turns a place among the visible tabs into a tab. With four tabs and tab 1 hidden, the visible
// list is 0, 2, 3, so visible index 1 gives tab 2. Visible and tab indexes are different numbers
// throughout this class: mainTab_, hotTab_, pressedTab_ and trackingTab_ are visible indexes,
// tabIndex_ is a tab index.
TcxTab* TcxCustomTabControl::VisibleTabs(Integer visibleIndex) const {
  if (visibleIndex < 0 || visibleIndex >= visibleTabs_.Count())
    RaisePCError("TcxTabs", "GetVisibleTab",
                 Format(scxPCTabVisibleIndexOutsOfBounds, {visibleIndex, visibleTabs_.Count() - 1}));
  return tabs_->Tabs(visibleTabs_.TabIndexAt(visibleIndex));
}

// ---- changes and selection -----------------------------------------------------------------

void TcxCustomTabControl::TabChanged(TcxTab* tab, TcxTabChangeKind kind) {
  if (IsLoadingOrDestroying()) return;
  // A hidden tab has no place of its own to repaint, so a change to one counts as a layout change
  // whatever its kind.
  const bool layout = kind == tckLayout || (tab && !tab->Visible());
  if (layoutInProgress_) {
    // A handler the layout called changed a tab: the layout runs again.
    if (layout) layoutAgain_ = true;
    return;
  }
  if (layout) {
    LayoutChanged();
    return;
  }
  // A null tab with a non-layout kind asks for nothing.
  if (tab) RepaintTab(tab->VisibleIndex(), kind);
}

// Accepts -1 and indexes past the end and ignores them, which lets callers pass an old and a new
// index without testing either.
void TcxCustomTabControl::RepaintTab(Integer visibleIndex, TcxTabChangeKind kind) {
  if (!painter_ || visibleIndex < 0 || visibleIndex >= visibleTabs_.Count() || IsLoadingOrDestroying()) return;
  painter_->RepaintTab(visibleIndex, kind);
}

void TcxCustomTabControl::SetMainTabFromTabIndex() {
  // IndexOf gives -1 for a hidden tab, so a tab can be selected and yet leave no main tab.
  Integer main = tabIndex_ >= 0 ? visibleTabs_.IndexOf(tabIndex_) : -1;
  if (main == mainTab_) return;
  Integer old = mainTab_;
  // Stored before the repaints, so that both tabs are drawn in their new state.
  mainTab_ = main;
  RepaintTab(old, tckMain);
  RepaintTab(main, tckMain);
  // The close button depends on there being a main tab.
  UpdateButtonsState();
}

bool TcxCustomTabControl::CanChange(Integer newTabIndex) {
  // A locked change is allowed without asking OnChanging.
  if (ChangeEventsLocked()) return true;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TcxCustomTabControl::Change() {
  if (!ChangeEventsLocked() && OnChange) OnChange(this);
}

void TcxCustomTabControl::SetTabIndex(Integer v) {
  // The tabs may not have been read yet, so the number is taken unchecked; Loaded applies it
  // through the full path.
  if (ComponentState().Contains(csLoading)) {
    tabIndex_ = v;
    return;
  }
  // An index out of range is ignored, while -1 is valid and clears the selection.
  if (v < -1 || v >= tabs_->Count()) return;
  if (v >= 0 && SelectsOnlyVisibleTabs() && !tabs_->Tabs(v)->Visible()) v = -1;
  if (v == tabIndex_) return;
  // The handlers asked may free this control, the form, the tab (its page) or other tabs: the
  // change follows its tab and stops when the tab went.
  TInUse use(this);
  TcxTab* target = v >= 0 ? tabs_->Tabs(v) : nullptr;
  TInUse useTarget(target);
  if (!CanChange(v) || IsFreed()) return;
  if (target) {
    if (target->IsFreed()) return;
    // OnChanging may have moved or hidden the tab, so its index is taken again. If the target
    // stood at 3 and the handler deleted tab 1, v becomes 2.
    v = SelectsOnlyVisibleTabs() && !target->Visible() ? -1 : target->Index();
    if (v == tabIndex_) return;
  }
  // The old selection is cleared as a whole, multiple selection and tracking mark included, before
  // the new index goes in.
  tabIndex_ = -1;
  for (Integer i = 0; i < tabs_->Count(); ++i) tabs_->Tabs(i)->selected_ = false;
  multiSelection_ = false;
  SetTrackingTab(-1);
  tabIndex_ = v;
  SetMainTabFromTabIndex();
  // With several rows the rows are placed anew for the new main tab. In a single row the tab is
  // scrolled into view first and the layout follows.
  if (multiLine_ && rowCount_ > 1) {
    PlaceRowsAnew();
  } else {
    MakeTabVisible(mainTab_);
    LayoutChanged();
  }
  if (IsFreed()) return;
  UpdateButtonsState();
  UpdateHotTracking();
  // Comes last, when index, main tab, layout and buttons agree, because OnChange sees all of them
  // and may free the control.
  Change();
}

void TcxCustomTabControl::SelectTabByClick(Integer visibleIndex, bool ctrl) {
  TInUse use(this);
  TcxTab* tab = VisibleTabs(visibleIndex);
  TcxPCPainterClass cls = painter_->PainterClass();
  // Ctrl toggles tabs just when a multiple selection is already under way and the painter allows
  // it. Ctrl-clicking the main tab clears everything through SetTabIndex(-1); another tab is added
  // or taken out. In the remaining cases the click selects its tab alone.
  if (multiSelection_ && cls->AllowMultiSelect() && ctrl) {
    if (visibleIndex == mainTab_)
      SetTabIndex(-1);
    else
      tab->SetSelected(!tab->Selected());
  } else {
    SetTabIndex(tab->Index());
  }
  if (IsFreed()) return;
  NotifyDesignerModified();
}

bool TcxCustomTabControl::CanSelectTab(Integer tabIndex) {
  TcxTab* tab = tabs_->Tabs(tabIndex);
  return tab->Visible() && tab->Enabled();
}

bool TcxCustomTabControl::CanClose() {
  // Without a handler, closing is allowed.
  bool canClose = true;
  if (OnCanClose) OnCanClose(this, canClose);
  return canClose;
}

void TcxCustomTabControl::DoClose() {
  // Deletes the tab itself. The page control overrides this and frees the page instead.
  if (tabIndex_ >= 0) tabs_->Delete(tabIndex_);
}

void TcxCustomTabControl::GoDialogTabSelected(Integer tabIndex) {
  TInUse use(this);
  SetTabIndex(tabIndex);
  if (!IsFreed()) UpdateHotTracking();
}

void TcxCustomTabControl::PrepareTabFont(TFont* font, Integer visibleIndex) {
  TcxTab* tab = VisibleTabs(visibleIndex);
  TColor color = clBtnText;
  // Highlighted wins over hot. The handler runs after the color is set, so whatever it does to the
  // font stands.
  if (tab->Highlighted())
    color = clHighlightText;
  else if (visibleIndex == hotTab_)
    color = clHotLight;
  font->SetColor(color);
  if (OnDrawTabEx) {
    OnDrawTabEx(this, tab, font);
    TabsWalkGoesOn();
  }
}

bool TcxCustomTabControl::DoDrawTab(TcxTab* tab) {
  // Stays true without a handler; a handler that sets it false takes over the drawing of the tab.
  bool defaultDraw = true;
  if (OnDrawTab) {
    OnDrawTab(this, tab, defaultDraw);
    TabsWalkGoesOn();
  }
  return defaultDraw;
}

// ---- navigator buttons ---------------------------------------------------------------------

void TcxCustomTabControl::SetButtonState(TcxPCNavigatorButton b, TcxPCNavigatorButtonState s) {
  if (buttonStates_[b] == s) return;
  buttonStates_[b] = s;
  // A disabled button can be neither hot nor pressed. This is also what ends scrolling by a held
  // arrow: when the strip reaches its end and the arrow gets disabled, the timer stops.
  if (s == nbsDisabled) {
    hotButtons_ -= b;
    pressedButtons_ -= b;
    if (pressedButtons_.Empty() && timer_) timer_->SetEnabled(false);
  }
  if (painter_ && navigatorButtons_.Contains(b)) painter_->RepaintNavigatorButton(b);
}

void TcxCustomTabControl::UpdateButtonsState() {
  auto update = [&](TcxPCNavigatorButton b, bool available) {
    // Switches just between disabled and available. A button that is hot or pressed and stays
    // available keeps that state, so the update can run in the middle of a click.
    if (!available)
      SetButtonState(b, nbsDisabled);
    else if (buttonStates_[b] == nbsDisabled)
      SetButtonState(b, nbsNormal);
  };
  update(nbTopLeft, IsArrowEnabled(nbTopLeft));
  update(nbBottomRight, IsArrowEnabled(nbBottomRight));
  update(nbClose, mainTab_ >= 0);
  update(nbGoDialog, true);
}

void TcxCustomTabControl::CancelButtonPress() {
  if (timer_) timer_->SetEnabled(false);
  // The state is checked as well as the set, so that a button disabled meanwhile isn't brought
  // back to normal.
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose})
    if (pressedButtons_.Contains(b) && buttonStates_[b] == nbsPressed) SetButtonState(b, nbsNormal);
  pressedButtons_.Clear();
}

void TcxCustomTabControl::ArrowTimerTick(TObject*) {
  // The first tick comes 300 ms after the press, as set in MouseDown; from here on the arrow
  // repeats every 150 ms.
  timer_->SetInterval(150);
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight})
    if (pressedButtons_.Contains(b)) {
      // For nbBottomRight the argument is true in normal order and false when the tabs are
      // reversed; nbTopLeft gives the opposite. The return follows directly, as the scrolling may
      // run handlers that free the control.
      ScrollOneStep((b == nbBottomRight) != IsTabsReversed());
      return;
    }
  timer_->SetEnabled(false);
}

void TcxCustomTabControl::ChangeTabState(Integer& field, Integer visibleIndex, TcxTabChangeKind kind) {
  if (field == visibleIndex) return;
  Integer old = field;
  // Set before the repaints, so that the former tab is drawn without the mark and the new one with
  // it. An index of -1 on either side is ignored by RepaintTab.
  field = visibleIndex;
  RepaintTab(old, kind);
  RepaintTab(visibleIndex, kind);
}

void TcxCustomTabControl::SetHotTab(Integer visibleIndex) { ChangeTabState(hotTab_, visibleIndex, tckHot); }
void TcxCustomTabControl::SetPressedTab(Integer visibleIndex) { ChangeTabState(pressedTab_, visibleIndex, tckPressed); }
void TcxCustomTabControl::SetTrackingTab(Integer visibleIndex) {
  ChangeTabState(trackingTab_, visibleIndex, tckTracking);
}

void TcxCustomTabControl::ClearHover() {
  // A button that is in the set but no longer drawn as hot, for instance a pressed one, keeps its
  // state.
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose})
    if (hotButtons_.Contains(b) && buttonStates_[b] == nbsHotTrack) SetButtonState(b, nbsNormal);
  hotButtons_.Clear();
  SetHotTab(-1);
}

void TcxCustomTabControl::UpdateHotTracking() {
  // Works out the hot button and tab from the cursor's present place, not from a message, so it
  // can be called after any change. It needs a window handle to convert coordinates, and it pauses
  // while the go dialog is open.
  if (!painter_ || !(hotTrack_ || painter_->IsNativePainting()) || !Enabled() || !HandleAllocated() ||
      goDialogShown_ || IsLoadingOrDestroying() || ComponentState().Contains(csDesigning))
    return;
  TPoint p;
  QueryCursorPos(p);
  p = ScreenToClient(p);
  // The window under the cursor must be this one: a point over a child page or over another window
  // lying on top doesn't count.
  bool inside = ClientRect().Contains(p) && WindowFromPoint(ClientToScreen(p)) == Handle();
  bool leftDown = GetAsyncKeyState(VK_LBUTTON) < 0;
  Integer b = inside && !hideTabs_ ? painter_->GetNavigatorButtonAtPoint(p) : -1;
  Integer hot = -1;
  // A button doesn't become hot while the left mouse button is held, and a pressed or disabled
  // button keeps its state.
  if (!leftDown && b >= 0 && buttonStates_[b] != nbsPressed && buttonStates_[b] != nbsDisabled) hot = b;
  // Buttons that are no longer hot are released before the new one is set, so at most one is hot.
  for (TcxPCNavigatorButton x : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose})
    if (hotButtons_.Contains(x) && x != hot) {
      hotButtons_ -= x;
      if (buttonStates_[x] == nbsHotTrack) SetButtonState(x, nbsNormal);
    }
  if (hot >= 0) {
    hotButtons_ = TcxPCNavigatorButtons{TcxPCNavigatorButton(hot)};
    SetButtonState(TcxPCNavigatorButton(hot), nbsHotTrack);
  }
  Integer tab = -1;
  // A navigator button hides the tab beneath it. Tabs that behave like buttons don't turn hot
  // during a press, since the pressed tab shows the press.
  if (inside && b < 0 && !hideTabs_ && !(leftDown && painter_->PainterClass()->IsButtonLikeTabs())) {
    tab = GetTabIndexAtPoint(p);
    if (tab >= 0 && !VisibleTabs(tab)->Enabled()) tab = -1;
  }
  SetHotTab(tab);
}

void TcxCustomTabControl::NotifyMouseLeave(TControl* control) {
  TcxControl::NotifyMouseLeave(control);
  // While the go dialog is open there is nothing to clear, because OpenGoDialog did so before
  // showing it.
  if (!goDialogShown_) ClearHover();
}

void TcxCustomTabControl::OpenGoDialog() {
  if (!goDialog_) return;
  // The menu's loop is work under way: what the chosen tab's handlers free stays whole till
  // the program is back in its own loop.
  TFreeHold hold;
  TInUse use(this);
  goDialogShown_ = true;
  ClearHover();
  {
    // Cleared even if Show throws; otherwise hot tracking would stay off for good.
    Finally restore{[&] { goDialogShown_ = false; }};
    goDialog_->Show();
  }
  if (IsFreed()) return;
  pressedButtons_.Clear();
  // MouseUp leaves the button pressed when it opens the dialog, so it looks pressed as long as the
  // menu is up and is released here.
  if (buttonStates_[nbGoDialog] == nbsPressed) SetButtonState(nbGoDialog, nbsNormal);
  if (painter_) painter_->RepaintNavigatorButton(nbGoDialog);
}

// ---- mouse ---------------------------------------------------------------------------------

Integer TcxCustomTabControl::GetTabIndexAtPoint(const TPoint& p) {
  // Despite the name, the result is a visible index, as VisibleTabs and SelectTabByClick expect,
  // or -1 when no tab is hit.
  if (!painter_ || rowCount_ == 0) return -1;
  Integer first = 0, last = visibleTabs_.Count() - 1;
  // A single row may be scrolled, so just the tabs between the first and last shown are tried.
  // With several rows the whole list is.
  if (!(multiLine_ && rowCount_ > 1)) {
    first = std::max(firstVisibleTab_, 0);
    last = std::min(lastVisibleTab_, last);
  }
  // The rectangle test comes first; the painter then decides whether the point is inside the tab's
  // actual shape, which can be smaller.
  for (Integer i = first; i <= last && i >= 0; ++i)
    if (VisibleTabs(i)->VisibleRect().Contains(p) && painter_->IsPointInTab(i, p)) return i;
  return -1;
}

bool TcxCustomTabControl::FocusesOnClickAt(Integer x, Integer y) {
  return focusable_ && TcxControl::FocusesOnClickAt(x, y);
}

void TcxCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseDown(button, shift, x, y);
  // The inherited call may run a handler that frees the control.
  if (IsFreed() || button != mbLeft || !painter_) return;
  bool designing = ComponentState().Contains(csDesigning);
  // In the designer the tabs still answer clicks when they are hidden.
  if (hideTabs_ && !designing) return;
  TPoint p(x, y);
  Integer b = painter_->GetNavigatorButtonAtPoint(p);
  if (b >= 0) {
    auto nb = TcxPCNavigatorButton(b);
    if (buttonStates_[nb] == nbsPressed || buttonStates_[nb] == nbsDisabled) return;
    hotButtons_ -= nb;
    pressedButtons_ = TcxPCNavigatorButtons{nb};
    SetButtonState(nb, nbsPressed);
    if (nb == nbTopLeft || nb == nbBottomRight) {
      // The first step is taken at once on the press. If it reaches the end of the strip, the
      // arrow is disabled and leaves pressedButtons_, and then no timer is started.
      ScrollOneStep((nb == nbBottomRight) != IsTabsReversed());
      if (!IsFreed() && pressedButtons_.Contains(nb)) {
        if (!timer_) {
          // Made on first use and without an owner, so the destructor has to free it.
          timer_ = new TcxTimer(nullptr);
          timer_->SetEnabled(false);
          timer_->SetOnTimer([this](TObject* s) { ArrowTimerTick(s); });
        }
        // Turning it off and on again starts the full 300 ms anew.
        timer_->SetEnabled(false);
        timer_->SetInterval(300);
        timer_->SetEnabled(true);
      }
    }
    return;
  }
  Integer vi = GetTabIndexAtPoint(p);
  if (vi < 0) return;
  TcxTab* tab = VisibleTabs(vi);
  if (!tab->Enabled() && !designing) return;
  // Tabs that behave like buttons are just marked here and selected in MouseUp. Other tabs, and
  // any tab in the designer, are selected on the press.
  if (painter_->PainterClass()->IsButtonLikeTabs() && !designing) {
    SetPressedTab(vi);
    return;
  }
  SelectTabByClick(vi, shift.Contains(ssCtrl));
}

void TcxCustomTabControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseMove(shift, x, y);
  if (IsFreed() || !painter_) return;
  TPoint p(x, y);
  if (!pressedButtons_.Empty()) {
    Integer b = painter_->GetNavigatorButtonAtPoint(p);
    // Leaving the pressed button cancels the press for good; coming back with the mouse still down
    // doesn't resume it.
    if (b < 0 || !pressedButtons_.Contains(TcxPCNavigatorButton(b))) CancelButtonPress();
  }
  if (pressedTab_ >= 0 && GetTabIndexAtPoint(p) != pressedTab_) SetPressedTab(-1);
  UpdateHotTracking();
}

void TcxCustomTabControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseUp(button, shift, x, y);
  if (IsFreed() || button != mbLeft || !painter_) return;
  // Before anything else, so that a held arrow stops scrolling on release whichever branch
  // follows.
  if (timer_) timer_->SetEnabled(false);
  if (!pressedButtons_.Empty()) {
    TcxPCNavigatorButton nb = nbTopLeft;
    // MouseDown puts a single button in the set, so the loop finds that one.
    for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose})
      if (pressedButtons_.Contains(b)) nb = b;
    // The button was disabled while held: the press ends without an action.
    if (buttonStates_[nb] == nbsDisabled) {
      pressedButtons_.Clear();
      return;
    }
    if (nb == nbGoDialog && !ComponentState().Contains(csDesigning)) {
      OpenGoDialog();
      if (!IsFreed()) UpdateHotTracking();
      return;
    }
    pressedButtons_.Clear();
    // Back to normal before the closing starts, which may ask the user or free the control.
    SetButtonState(nb, nbsNormal);
    if (nb == nbClose) {
      // Paints the released button now instead of after OnCanClose has returned.
      Update();
      if (IsFreed()) return;
      // OnCanClose may free the control, or close or move the tab itself: what closes is the tab
      // the button was pressed for, while it is still the current one.
      TcxTab* closing = tabIndex_ >= 0 ? tabs_->Tabs(tabIndex_) : nullptr;
      TInUse use(closing);
      if (CanClose() && !IsFreed() && closing && !closing->IsFreed() && closing->Index() == tabIndex_) DoClose();
      if (IsFreed()) return;
    }
    UpdateHotTracking();
    return;
  }
  if (pressedTab_ >= 0) {
    Integer vi = pressedTab_;
    SetPressedTab(-1);
    // Counts as a click just when the mouse is released over the tab it was pressed on.
    if (GetTabIndexAtPoint(TPoint(x, y)) == vi) SelectTabByClick(vi, shift.Contains(ssCtrl));
  }
  if (!IsFreed()) UpdateHotTracking();
}

bool TcxCustomTabControl::DoMouseWheel(TShiftState shift, Integer delta, TPoint mousePos) {
  // The wheel scrolls a single row; with several rows the message goes to the base class.
  if (painter_ && !(multiLine_ && rowCount_ > 1) && visibleTabs_.Count() > 0 && firstVisibleTab_ >= 0 &&
      rowCount_ > 0) {
    TPoint p = HandleAllocated() ? ScreenToClient(mousePos) : mousePos;
    TRect r = VisibleTabs(firstVisibleTab_)->FullRect();
    // Tests the position across the strip alone, so the wheel also works beside the last tab, at
    // any point level with the tabs.
    bool within = IsVerticalStrip() ? p.X >= r.Left && p.X < r.Right : p.Y >= r.Top && p.Y < r.Bottom;
    if (within) {
      // WHEEL_DELTA is 120: a delta of 240 gives 2 steps, and 30, as from a fine wheel, gives 0
      // and is raised to 1. A negative delta scrolls forward.
      Integer notches = std::max(1, std::abs(delta) / WHEEL_DELTA);
      ScrollTabs(delta < 0 ? notches : -notches);
      return true;
    }
  }
  return TcxControl::DoMouseWheel(shift, delta, mousePos);
}

// ---- keyboard ------------------------------------------------------------------------------

void TcxCustomTabControl::WMGetDlgCode(TMessage& m) {
  TcxControl::WMGetDlgCode(m);
  // Asks the dialog keyboard handling to leave the arrow keys to this control instead of moving
  // the focus with them.
  m.Result |= DLGC_WANTARROWS;
}

Integer TcxCustomTabControl::FindNextEnabledTab(Integer from, bool forward, bool wrap) {
  // Looks for an enabled tab beyond from, which is itself not the first candidate. Starting at -1
  // forward or at the count backward covers the whole list. With wrap and four tabs, going forward
  // from 3 reaches 4 and (4 + 4) % 4 = 0, and going back from 0 reaches -1 and then 3. At most one
  // full round is made, so a strip of disabled tabs ends with -1.
  Integer vc = visibleTabs_.Count();
  Integer i = from;
  for (Integer step = 0; step < vc; ++step) {
    i += forward ? 1 : -1;
    if (i < 0 || i >= vc) {
      if (!wrap) return -1;
      i = (i + vc) % vc;
    }
    if (VisibleTabs(i)->Enabled()) return i;
  }
  return -1;
}

bool TcxCustomTabControl::DoKeyDown(Word key, TShiftState shift) {
  // Returns true when the key is used up, even without effect; the callers then stop it from going
  // further.
  if (hideTabs_ || visibleTabs_.Count() == 0) return false;
  TShiftState mods = shift * TShiftState{ssShift, ssAlt, ssCtrl};
  // Alt alone or with Shift belongs to menus and accelerators.
  if (mods == TShiftState{ssAlt} || mods == TShiftState{ssShift, ssAlt}) return false;
  bool reversed = IsTabsReversed();
  bool ctrlTab = key == VK_TAB && mods.Contains(ssCtrl);
  Integer vc = visibleTabs_.Count();
  // Where the tracking mark has been moved by keys, the next key goes on from there, otherwise
  // from the main tab.
  Integer from = trackingTab_ >= 0 ? trackingTab_ : mainTab_;
  Integer found = -1;
  auto step = [&](bool forward, bool wrap) {
    // In a reversed strip the tabs run the other way on screen, so arrows are turned round to
    // match what the user sees. Ctrl+Tab goes by tab order and isn't turned.
    if (reversed && !ctrlTab) forward = !forward;
    // Without a starting tab, forward begins at the first tab and backward at the last.
    Integer start = from >= 0 ? from : (forward ? -1 : vc);
    if (from < 0 && wrap) start = forward ? -1 : vc;
    return FindNextEnabledTab(start, forward, wrap);
  };
  switch (key) {
    case VK_TAB:
      if (!mods.Contains(ssCtrl)) return false;
      found = step(!mods.Contains(ssShift), true);
      break;
    case VK_LEFT:
    case VK_UP:
      found = step(false, false);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      found = step(true, false);
      break;
    case VK_HOME:
      // Home means the tab at the screen's beginning, which in a reversed strip is the last in the
      // list.
      found = reversed ? FindNextEnabledTab(vc, false, false) : FindNextEnabledTab(-1, true, false);
      break;
    case VK_END:
      found = reversed ? FindNextEnabledTab(-1, true, false) : FindNextEnabledTab(vc, false, false);
      break;
    case VK_RETURN:
    case VK_SPACE:
      // Enter and Space are taken just to confirm a tracked tab; otherwise they stay free for
      // others.
      if (trackingTab_ < 0) return false;
      SelectTabByClick(trackingTab_, false);
      return true;
    default:
      return false;
  }
  if (found < 0) return true;  // consumed without effect
  // For button-like tabs the arrows move the tracking mark without selecting; Enter or Space then
  // selects. Ctrl+Tab selects at once for both kinds.
  if (painter_->PainterClass()->IsButtonLikeTabs() && !ctrlTab) {
    SetTrackingTab(found);
    MakeTabVisible(found);
    return true;
  }
  if (found != mainTab_) SetTabIndex(VisibleTabs(found)->Index());
  return true;
}

void TcxCustomTabControl::KeyDown(Word& key, TShiftState shift) {
  TcxControl::KeyDown(key, shift);
  // The inherited call runs first and may set the key to 0, which means it has been handled.
  // Setting it to 0 here says the same to the code that follows.
  if (key != 0 && DoKeyDown(key, shift)) key = 0;
}

void TcxCustomTabControl::CMDialogKey(TMessage& m) {
  HWND focus = GetFocus();
  // Focus in a child window counts too, so Ctrl+Tab switches tabs from inside a page.
  bool ours = HandleAllocated() && focus && (focus == Handle() || IsChild(Handle(), focus));
  if (ours && (m.WParam == VK_TAB || m.WParam == VK_LEFT || m.WParam == VK_RIGHT || m.WParam == VK_UP ||
               m.WParam == VK_DOWN || m.WParam == VK_HOME || m.WParam == VK_END)) {
    TShiftState shift = CurrentKeyShift();
    bool tabKey = m.WParam == VK_TAB;
    // Arrows reach the tabs only when the control itself has the focus.
    if ((tabKey && shift.Contains(ssCtrl)) || (!tabKey && focus == Handle())) {
      if (DoKeyDown(Word(m.WParam), shift)) {
        // Reports the key as handled, so the form doesn't also use it to move the focus.
        m.Result = 1;
        return;
      }
    }
  }
  TcxControl::CMDialogKey(m);
}

bool TcxCustomTabControl::DialogCharToTab(char32_t ch) {
  for (Integer i = 0; i < visibleTabs_.Count(); ++i) {
    TcxTab* tab = VisibleTabs(i);
    // The first visible tab with the letter that can also be selected wins; a disabled tab with
    // the same letter doesn't block a later one.
    if (IsAccel(ch, tab->Caption()) && CanSelectTab(tab->Index()) && CanFocus()) {
      SetTabIndex(tab->Index());
      return true;
    }
  }
  return false;
}

void TcxCustomTabControl::CMDialogChar(TMessage& m) {
  if (!hideTabs_ && DialogCharToTab(char32_t(m.WParam))) {
    m.Result = 1;
    return;
  }
  TcxControl::CMDialogChar(m);
}

void TcxCustomTabControl::NotifyFocusChanged() {
  TcxControl::NotifyFocusChanged();
  // The main tab is the one that shows the focus.
  RepaintTab(mainTab_, tckFocus);
}

void TcxCustomTabControl::WndProc(TMessage& m) { TcxControl::WndProc(m); }

// ---- TcxTabControl -------------------------------------------------------------------------

TcxTabControl::TcxTabControl(TComponent* owner) : TcxCustomTabControl(owner) {}

// ---- TcxPageControl ------------------------------------------------------------------------

TcxPageControl::TcxPageControl(TComponent* owner) : TcxCustomTabControl(owner) {}

TcxPageControl::~TcxPageControl() {
  // The pages leave first, so that their removal finds the control still whole.
  while (!pages_.empty()) {
    TcxTabSheet* page = pages_.back();
    pages_.pop_back();
    // With no control noted, the destructor of the sheet won't call RemovePage on a control that
    // is already half gone. The pages are detached here, not freed.
    page->pageControl_ = nullptr;
  }
  activePage_ = nullptr;
}

TcxTabSheet* TcxPageControl::Pages(Integer index) const {
  if (index < 0 || index >= PageCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return pages_[size_t(index)];
}

Integer TcxPageControl::ActivePageIndex() const {
  if (!activePage_) return -1;
  auto it = std::find(pages_.begin(), pages_.end(), activePage_);
  return it == pages_.end() ? -1 : Integer(it - pages_.begin());
}

void TcxPageControl::SetActivePageIndex(Integer v) {
  // Any index out of range, not just -1, means no active page.
  if (v < 0 || v >= PageCount())
    SetActivePage(nullptr);
  else
    SetActivePage(pages_[size_t(v)]);
}

TWinControl* TcxPageControl::GetPageOfMainTab() { return activePage_; }

TWinControl* TcxPageControl::GetPageOfTab(Integer tabIndex) {
  // Relies on the pages and the tabs standing in the same order: the tab at index i belongs to
  // pages_[i]. InsertPage, RemovePage and MovePage each change both lists.
  return tabIndex >= 0 && tabIndex < PageCount() ? pages_[size_t(tabIndex)] : nullptr;
}

bool TcxPageControl::CallPageChanging(TcxTabSheet* page) {
  if (ChangeEventsLocked()) return true;
  bool allow = true;
  if (OnPageChanging) OnPageChanging(this, page, allow);
  return allow;
}

bool TcxPageControl::CanChange(Integer newTabIndex) {
  TcxTabSheet* page = newTabIndex >= 0 ? pages_[size_t(newTabIndex)] : nullptr;
  TInUse use(page);
  // OnChanging is asked first, about the tab, and then OnPageChanging about the page. A refusal by
  // either stops the change.
  if (!TcxCustomTabControl::CanChange(newTabIndex) || IsFreed()) return false;
  if (!page) return true;
  // OnChanging freed the page, or moved it elsewhere.
  if (page->IsFreed() || page->PageControl() != this) return false;
  return CallPageChanging(page);
}

void TcxPageControl::Change() {
  // Reached at the end of SetTabIndex, after CanChange has asked both events. The lock keeps
  // ChangeActivePage from asking again and from calling OnChange itself, so that the base call
  // below fires it once.
  LockChangeEvents();
  {
    Finally unlock{[&] { UnlockChangeEvents(); }};
    SyncActivePageWithTab();
  }
  if (IsFreed()) return;
  TcxCustomTabControl::Change();
}

void TcxPageControl::SyncActivePageWithTab() {
  Integer i = TabIndex();
  ChangeActivePage(i >= 0 && i < PageCount() ? pages_[size_t(i)] : nullptr);
}

void TcxPageControl::SetActivePage(TcxTabSheet* page) {
  // A page of another control is ignored.
  if (page && page->PageControl() != this) return;
  if (ComponentState().Contains(csLoading)) {
    // Just noted while loading; Loaded makes the real change.
    activePage_ = page;
    return;
  }
  TInUse use(this);
  ChangeActivePage(page);
  if (IsFreed()) return;
  // The change may have been refused or stopped, and then the tab must not follow it.
  if (activePage_ == page) SyncTabWithActivePage();
}

void TcxPageControl::SyncTabWithActivePage() {
  LockChangeEvents();
  Finally unlock{[&] { UnlockChangeEvents(); }};
  // A page with a hidden tab can be active; no tab is selected then.
  SetTabIndex(activePage_ && activePage_->TabVisible() ? activePage_->TabIndex() : -1);
}

void TcxPageControl::ChangeActivePage(TcxTabSheet* page) {
  // Page and tab follow each other: selecting a tab ends here through Change, and this method
  // selects the tab in turn. changingPage_ and the test for the same page break that circle.
  if (activePage_ == page || changingPage_) return;
  // The handlers the change runs (OnPageChanging, the focus leaving and entering, OnHide,
  // OnShow, OnChange) may free this control, the form, the page or the page left: the change
  // stops when this control or the page went, and the page left, when it stays, stays shown.
  TInUse use(this);
  TInUse usePage(page);
  auto stopped = [&] { return IsFreed() || (page && (page->IsFreed() || page->PageControl() != this)); };
  // Refusal comes before anything has been altered, so there is nothing to undo.
  if (!CallPageChanging(page) || stopped()) return;
  changingPage_ = true;
  Finally reset{[&] { changingPage_ = false; }};
  TcxTabSheet* old = activePage_;
  TInUse useOld(old);
  auto stop = [&] {
    if (!IsFreed() && old && activePage_ == old && !old->Visible()) old->SetVisible(true);
  };
  TCustomForm* form = GetParentForm(this);
  TWinControl* active = form ? form->ActiveControl() : nullptr;
  if (form && old && active && old->ContainsControl(active)) {
    // The focus moves from a control on the old page to the page itself, so that the control's
    // exit handling runs while its page is still shown.
    form->SetActiveControl(old);
    if (stopped()) return;
    // The page left went meanwhile; else focus could not leave it: its tab is selected again.
    if (old->IsFreed() || activePage_ != old) {
      old = nullptr;
    } else if (form->ActiveControl() != old) {
      SyncTabWithActivePage();
      return;
    }
  }
  // Read again, since the step above changed it or a handler did.
  active = form ? form->ActiveControl() : nullptr;
  TWinControl* focusTarget = nullptr;
  // Focus goes to the new page if it was on the old one and the new one can take it; otherwise the
  // tab control takes it, so that it isn't left on a hidden page.
  if (page && form && active == old && old && page->Enabled() && Enabled() && Visible() && Parent() &&
      Parent()->CanFocus())
    focusTarget = page;
  else if (form && old && active == old)
    focusTarget = this;
  if (old) {
    old->SetVisible(false);
    if (stopped()) return stop();
  }
  if (page) {
    // Brought to the front before it is shown, so it doesn't first appear behind another page.
    page->BringToFront();
    page->SetVisible(true);
    if (stopped()) return stop();
    page->Invalidate();
  }
  if (focusTarget && focusTarget->CanFocus()) focusTarget->SetFocus();
  if (stopped()) return stop();
  // Recorded after the handlers have let the change pass; until here activePage_ still names the
  // old page, which is what stop relies on.
  activePage_ = page;
  // When the change began with a click on a tab, the tab already fits and nothing is selected
  // again.
  if (TabIndex() != (page && page->TabVisible() ? page->TabIndex() : -1)) {
    SyncTabWithActivePage();
    if (IsFreed()) return;
  }
  // Locked when coming from Change, which calls the event itself. This call serves changes that
  // began with SetActivePage.
  if (!ChangeEventsLocked() && OnChange) OnChange(this);
  if (IsFreed()) return;
  // The page got the focus just as a stopover; it passes on to the first control that can take it
  // by Tab.
  if (form && page && !page->IsFreed() && form->ActiveControl() == page)
    if (TWinControl* first = page->FindNextControl(nullptr, true, true, false)) first->SetFocus();
  if (IsFreed()) return;
  NotifyDesignerModified();
}

void TcxPageControl::InsertPage(TcxTabSheet* page) {
  TInUse use(page);
  // Listed before its tab exists, so the tab added at the end gets the same index as the page.
  pages_.push_back(page);
  page->pageControl_ = this;
  // While this is set, ImagesChanged doesn't copy pages to tabs, as the lists may not match yet.
  inserting_ = true;
  {
    Finally restore{[&] { inserting_ = false; }};
    // The tab holds its page before the layout's handlers run.
    Tabs()->BeginUpdate();
    Finally endUpdate{[&] { Tabs()->EndUpdate(); }};
    Tabs()->AddObject(page->Caption(), page);
  }
  // The layout's handlers may free the page or this control.
  if (page->IsFreed() || page->PageControl() != this) return;
  // pageControl_ is already this control, so the sheet's SetParent goes straight to the inherited
  // one and doesn't come back through SetPageControl.
  page->SetParent(this);
  if (page->IsFreed() || page->PageControl() != this) return;
  UpdateTabFromPage(page);
}

void TcxPageControl::RemovePage(TcxTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  // Several steps of a sheet's end call this; a page no longer listed is ignored.
  if (it == pages_.end()) return;
  TInUse use(this);
  // Chosen before the page leaves, because the search starts from its place. In the designer,
  // pages with hidden tabs or disabled pages count as well.
  TcxTabSheet* next = FindNextPage(page, true, !ComponentState().Contains(csDesigning));
  TInUse useNext(next);
  Integer index = Integer(it - pages_.begin());
  pages_.erase(it);
  page->pageControl_ = nullptr;
  bool wasActive = activePage_ == page;
  if (wasActive) activePage_ = nullptr;
  if (!IsLoadingOrDestroying() || index < Tabs()->Count()) {
    // The selection is dropped before the tab is deleted, as the index would point to another tab
    // afterwards. One of the calls at the end sets it again.
    tabIndex_ = -1;
    // The layout's handlers may free this control or the next page too.
    if (index < Tabs()->Count()) Tabs()->Delete(index);
  }
  if (IsBeingDestroyed()) return;
  // For a sole page the search comes round to the page itself, since (0 + 1) % 1 is 0; then there
  // is no next one.
  if (next == page || (next && (next->IsFreed() || next->PageControl() != this))) next = nullptr;
  if (wasActive)
    SetActivePage(next);
  else if (activePage_)
    SyncTabWithActivePage();
}

void TcxPageControl::MovePage(TcxTabSheet* page, Integer newIndex) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  Integer old = Integer(it - pages_.begin());
  if (newIndex < 0 || newIndex >= PageCount())
    throw EListError(Format("List index out of bounds (%d)", {newIndex}));
  if (old == newIndex) return;
  // The layout's handlers may free the page or this control.
  TInUse use(page);
  pages_.erase(it);
  // The index counts in the list without the page. Moving A from 0 to 2 in A, B, C, D leaves B, C,
  // D and then gives B, C, A, D.
  pages_.insert(pages_.begin() + newIndex, page);
  Tabs()->Move(old, newIndex);
  if (page->IsFreed() || page->PageControl() != this) return;
  UpdateTabFromPage(page);
  if (page->IsFreed() || page->PageControl() != this) return;
  LockChangeEvents();
  // The active page stays the same and just its number may have changed, so the field is set
  // directly instead of through SetTabIndex, which would treat it as a new selection.
  tabIndex_ = ActivePageIndex() >= 0 && activePage_->TabVisible() ? ActivePageIndex() : -1;
  SetMainTabFromTabIndex();
  UnlockChangeEvents();
  LayoutChanged();
}

void TcxPageControl::UpdateTabFromPage(TcxTabSheet* page) {
  // Loaded copies all pages to their tabs later.
  if (ComponentState().Contains(csLoading)) return;
  Integer i = page->TabIndex();
  if (i < 0 || i >= Tabs()->Count()) return;
  TcxTab* tab = Tabs()->Tabs(i);
  // Each step may run handlers (the layout asks OnGetImageIndex, a hidden tab moves the
  // selection): the tab goes with its page and with this control.
  TInUse use(tab);
  tab->SetCaption(page->Caption());
  if (tab->IsFreed()) return;
  tab->SetEnabled(page->Enabled());
  if (tab->IsFreed()) return;
  tab->SetImageIndex(page->ImageIndex());
  if (tab->IsFreed()) return;
  tab->SetHighlighted(page->Highlighted());
  if (tab->IsFreed()) return;
  tab->SetVisible(page->TabVisible());
  if (tab->IsFreed()) return;
  // The tab may have been shown or hidden just now, and that decides whether it can be selected.
  if (page == activePage_) SyncTabWithActivePage();
}

TcxTabSheet* TcxPageControl::FindNextPage(TcxTabSheet* current, bool goForward, bool checkTabVisible) {
  Integer count = PageCount();
  if (count == 0) return nullptr;
  auto it = std::find(pages_.begin(), pages_.end(), current);
  // An unknown or null page starts so that the first step lands on an end: forward from count - 1
  // to 0, backward from 0 to count - 1.
  Integer start = it == pages_.end() ? (goForward ? count - 1 : 0) : Integer(it - pages_.begin());
  Integer i = start;
  do {
    // Goes round the list and tries the starting page last, so the result can be the page passed
    // in. Adding count before the modulo keeps the number from going negative: with three pages,
    // back from 0 is (0 + 2) % 3 = 2.
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TcxTabSheet* page = pages_[size_t(i)];
    if (!checkTabVisible || (page->TabVisible() && page->Enabled())) return page;
  } while (i != start);
  return nullptr;
}

void TcxPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
  if (TcxTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible)) SetActivePage(page);
}

void TcxPageControl::DoClose() {
  // Freeing the page makes it leave through RemovePage, which deletes the tab and activates the
  // next page.
  if (activePage_) activePage_->Free();
}

void TcxPageControl::ImagesChanged() {
  TInUse use(this);
  // By index: the handlers the tabs' changes run may free pages.
  if (!inserting_)
    for (size_t i = 0; i < pages_.size() && !IsFreed(); ++i) UpdateTabFromPage(pages_[i]);
  if (IsFreed()) return;
  TcxCustomTabControl::ImagesChanged();
}

void TcxPageControl::Loaded() {
  TInUse use(this);
  // Remembered because the inherited Loaded selects the stored tab, and that may change
  // activePage_.
  TcxTabSheet* active = activePage_;
  TInUse useActive(active);
  TcxCustomTabControl::Loaded();
  if (IsFreed()) return;
  // Without a stored active page the stored tab index chooses it.
  if (!active) active = activePage_;
  for (size_t i = 0; i < pages_.size() && !IsFreed(); ++i) UpdateTabFromPage(pages_[i]);
  if (IsFreed()) return;
  if (active && (active->IsFreed() || active->PageControl() != this)) active = nullptr;
  // Cleared so that SetActivePage makes a full change; with the same page still noted,
  // ChangeActivePage would return without showing it.
  activePage_ = nullptr;
  LockChangeEvents();
  Finally unlock{[&] { UnlockChangeEvents(); }};
  // At run time a disabled page isn't opened at the start, and no page is then active.
  if (active && !ComponentState().Contains(csDesigning) && !active->Enabled()) active = nullptr;
  SetActivePage(active);
  // The remaining pages are hidden, so that just the active one shows.
  for (size_t i = 0; i < pages_.size() && !IsFreed(); ++i)
    if (pages_[i] != activePage_) pages_[i]->SetVisible(false);
}

bool TcxPageControl::FocusesOnClickAt(Integer x, Integer y) {
  if (!TcxCustomTabControl::FocusesOnClickAt(x, y)) return false;
  Integer vi = GetTabIndexAtPoint(TPoint(x, y));
  // A click takes the focus just on the main tab, not on other tabs, on the navigator buttons or
  // on empty parts of the strip.
  return vi >= 0 && vi == MainTab();
}

void TcxPageControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // In page order, so that pages read back and appended by InsertPage stand as before.
  for (TcxTabSheet* page : pages_) proc(page);
}

void TcxPageControl::ShowControl(TControl* c) {
  TInUse use(this);
  TInUse useControl(c);
  // To show something on a page, the page has to be the active one first.
  if (auto* page = dynamic_cast<TcxTabSheet*>(c))
    if (page->PageControl() == this) SetActivePage(page);
  if (IsFreed() || c->IsFreed()) return;
  TcxCustomTabControl::ShowControl(c);
}

void TcxPageControl::Notification(TComponent* c, TOperation op) {
  TcxCustomTabControl::Notification(c, op);
}

// ---- TcxTabSheet ---------------------------------------------------------------------------

TcxTabSheet::TcxTabSheet(TComponent* owner) : TCustomControl(owner) {
  ControlStyle() = TControlStyle{csAcceptsControls, csNoDesignVisible, csParentBackground};
  SetAlign(alClient);
  // Stays hidden until ChangeActivePage shows it.
  SetVisible(false);
  SetTabStop(false);
}

TcxTabSheet::~TcxTabSheet() {
  // An ownerless sheet ended without its BeforeDestruction step.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TcxTabSheet::BeforeDestruction() {
  TCustomControl::BeforeDestruction();
  // Leaves while the sheet is still whole. RemovePage clears pageControl_, so later steps find
  // nothing left to do.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TcxTabSheet::Withdraw() {
  TCustomControl::Withdraw();
  if (pageControl_) pageControl_->RemovePage(this);
}

TcxTab* TcxTabSheet::Tab() const {
  Integer i = TabIndex();
  return i >= 0 ? pageControl_->Tabs()->Tabs(i) : nullptr;
}

// Tabs and pages share one order, so the page's index serves for both.
Integer TcxTabSheet::TabIndex() const { return PageIndex(); }

Integer TcxTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  auto& pages = pageControl_->pages_;
  auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : Integer(it - pages.begin());
}

void TcxTabSheet::SetPageIndex(Integer v) {
  if (!pageControl_) return;
  // Just the upper end is checked here, with its own message: with three pages, 3 is refused. A
  // negative index is refused by MovePage.
  if (v > pageControl_->PageCount() - 1)
    throw EListError(Format(cxpc_consts::scxPCPageIndexError, {v, pageControl_->PageCount() - 1}));
  pageControl_->MovePage(this, v);
}

void TcxTabSheet::SetPageControl(TcxPageControl* v) {
  if (pageControl_ == v) return;
  // Leaving a control and entering the other run their handlers, which may free this sheet or
  // either control.
  TInUse use(this);
  TInUse useControl(v);
  if (pageControl_) pageControl_->RemovePage(this);
  if (!v) {
    // Also a sheet being freed, which leaves its parent here.
    TCustomControl::SetParent(nullptr);
    return;
  }
  if (IsFreed() || v->IsFreed()) return;
  v->InsertPage(this);
  // A handler may have moved the sheet to another control during the insertion.
  if (IsFreed() || pageControl_ != v) return;
  // The first page put into a control without an active one becomes active.
  if (!v->ComponentState().Contains(csLoading) && !v->ActivePage()) v->SetActivePage(this);
}

void TcxTabSheet::SetParent(TWinControl* parent) {
  // Only a page control can hold a sheet. Abort raises an exception that is not shown to the user.
  if (parent && !dynamic_cast<TcxPageControl*>(parent)) Abort();
  // A new parent goes through SetPageControl, so that the page and tab lists follow. InsertPage
  // notes the control and calls SetParent again; this test then fails and the inherited call below
  // sets the window parent.
  if (parent && parent != pageControl_) {
    SetPageControl(static_cast<TcxPageControl*>(parent));
    return;
  }
  // Losing the parent means leaving the control as well. SetPageControl then calls the inherited
  // SetParent itself.
  if (!parent && pageControl_) {
    SetPageControl(nullptr);
    return;
  }
  TCustomControl::SetParent(parent);
}

void TcxTabSheet::SetParentComponent(TComponent* value) {
  if (auto* pc = dynamic_cast<TcxPageControl*>(value)) SetPageControl(pc);
}

TComponent* TcxTabSheet::GetParentComponent() const { return pageControl_; }

void TcxTabSheet::UpdateTab() {
  if (pageControl_) pageControl_->UpdateTabFromPage(this);
}

void TcxTabSheet::SetHighlighted(bool v) {
  if (highlighted_ == v) return;
  highlighted_ = v;
  UpdateTab();
}

void TcxTabSheet::SetImageIndex(Integer v) {
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  UpdateTab();
}

void TcxTabSheet::SetTabVisible(bool v) {
  if (tabVisible_ == v) return;
  tabVisible_ = v;
  TInUse use(this);
  UpdateTab();
  if (IsFreed()) return;
  // The sole page of a control becomes active when its tab is shown and no page was active.
  if (v && pageControl_ && pageControl_->PageCount() == 1 && !pageControl_->ActivePage() &&
      !pageControl_->ComponentState().Contains(csLoading))
    pageControl_->SetActivePage(this);
}

void TcxTabSheet::CMTextChanged(TMessage& m) {
  TCustomControl::CMTextChanged(m);
  UpdateTab();
}

void TcxTabSheet::CMEnabledChanged(TMessage& m) {
  TCustomControl::CMEnabledChanged(m);
  UpdateTab();
}

void TcxTabSheet::CMColorChanged(TMessage& m) {
  TCustomControl::CMColorChanged(m);
  Invalidate();
  // The tab may be drawn in the color of its page, so the strip is laid out and drawn again too.
  if (pageControl_ && !pageControl_->IsLoadingOrDestroying()) {
    Integer i = TabIndex();
    if (i >= 0) pageControl_->TabChanged(pageControl_->Tabs()->Tabs(i), tckLayout);
  }
}

void TcxTabSheet::CMShowingChanged(TMessage& m) {
  TCustomControl::CMShowingChanged(m);
  bool showing = Showing();
  // The message can come without a real change; the noted state keeps OnShow and OnHide in turn.
  if (showing == wasShowing_) return;
  wasShowing_ = showing;
  try {
    if (showing && OnShow) OnShow(this);
    if (!showing && OnHide) OnHide(this);
  } catch (Exception& e) {
    // A failing handler is reported here and doesn't break off the page change that sent the
    // message.
    Application->HandleException(this);
  }
}

void TcxTabSheet::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.WindowClassStyle &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

// Reports the background as erased, since Paint fills the client area; erasing it first would
// flicker.
void TcxTabSheet::WMEraseBkgnd(TMessage& m) { m.Result = 1; }

void TcxTabSheet::Paint() {
  if (!pageControl_ || !pageControl_->Painter()) return;
  TcxCanvas canvas(Canvas());
  TRect r = ClientRect();
  // The page has no look of its own: the control's painter draws it, so both change together with
  // the style.
  pageControl_->Painter()->PaintPageClientArea(&canvas, r);
}

// ---- unit start ----------------------------------------------------------------------------

void InitializeCxPC() {
  InitUnit(
      "cxPC",
      [] {
        // The units this one builds on come first. Registering the classes lets the streaming find
        // them by name when a form is loaded.
        InitializeCxControls();
        InitializeCxPCPainters();
        RegisterClass(TcxTabControl::StaticClass());
        RegisterClass(TcxPageControl::StaticClass());
        RegisterClass(TcxTabSheet::StaticClass());
      },
      nullptr);
}

}  // namespace korvan

/*
 * Draws a row of navigator buttons inside an owner control and turns clicks on them into record
 * navigation. The button collection holds the settings and asks the navigator what is possible
 * now; the view info lays the buttons out, paints them, and handles mouse, auto-repeat and hints.
 * A change to a button travels up through the collection to the owner, which refreshes the view.
 * Layout is lazy: painting recomputes it when it is marked dirty. A button's position in the
 * collection is also its kind, and that one index selects its hint, its default glyph and its
 * action.
 */
#include "grid/cxNavigator.h"

#include <algorithm>
#include <memory>

#include "foundation/cxClasses.h"
#include "foundation/cxContainer.h"
#include "foundation/cxControls.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphics.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Resources.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxNavigatorControlNotifier)

void TcxNavigatorControlNotifier::AddNavigator(IcxNavigatorOwner* navigator) {
  // Null and repeated registrations are ignored, so a navigator is refreshed once per call and one
  // removal is enough.
  if (navigator && std::find(list_.begin(), list_.end(), navigator) == list_.end()) list_.push_back(navigator);
}

void TcxNavigatorControlNotifier::RemoveNavigator(IcxNavigatorOwner* navigator) {
  list_.erase(std::remove(list_.begin(), list_.end(), navigator), list_.end());
}

void TcxNavigatorControlNotifier::RefreshAttached() {
  // A navigator may detach itself while refreshing: walk a copy and skip the ones gone.
  std::vector<IcxNavigatorOwner*> copy = list_;
  // Navigators added during the walk are not in the copy and wait for the next refresh.
  for (IcxNavigatorOwner* n : copy)
    if (std::find(list_.begin(), list_.end(), n) != list_.end()) n->RefreshNavigator();
}

// ---- the buttons --------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxNavigatorButton) {
  using B = TcxNavigatorButton;
  p.Bool("Enabled", &B::Enabled, &B::SetEnabled).Default(true);
  p.Str("Hint", &B::Hint, &B::SetHint);
  p.Int("ImageIndex", &B::ImageIndex, &B::SetImageIndex).Default(-1);
  // Visibility is stored by asking IsVisibleStored instead of comparing with a fixed default as
  // the other values do; SetVisible records the explicit assignments.
  p.Bool("Visible", &B::Visible, &B::SetVisible).Stored(&B::IsVisibleStored);
}
KORVAN_IMPLEMENT_CLASS(TcxCustomNavigatorButtons)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxNavigatorControlButtons) {
  using B = TcxNavigatorControlButtons;
// One name yields the property name, the getter and the setter, so a new button needs members
// called Name and SetName.
#define KORVAN_PUBLISH_BUTTON(Name) \
  p.Object(#Name, &B::Name, &B::Set##Name, TcxNavigatorButton::StaticClass());
  KORVAN_PUBLISH_BUTTON(First)
  KORVAN_PUBLISH_BUTTON(PriorPage)
  KORVAN_PUBLISH_BUTTON(Prior)
  KORVAN_PUBLISH_BUTTON(Next)
  KORVAN_PUBLISH_BUTTON(NextPage)
  KORVAN_PUBLISH_BUTTON(Last)
  KORVAN_PUBLISH_BUTTON(Insert)
  KORVAN_PUBLISH_BUTTON(Delete)
  KORVAN_PUBLISH_BUTTON(Edit)
  KORVAN_PUBLISH_BUTTON(Post)
  KORVAN_PUBLISH_BUTTON(Cancel)
  KORVAN_PUBLISH_BUTTON(Refresh)
  KORVAN_PUBLISH_BUTTON(SaveBookmark)
  KORVAN_PUBLISH_BUTTON(GotoBookmark)
  KORVAN_PUBLISH_BUTTON(Filter)
#undef KORVAN_PUBLISH_BUTTON
  p.Bool("ConfirmDelete", &B::ConfirmDelete, &B::SetConfirmDelete).Default(true);
  p.Object("Images", &B::Images, &B::SetImages, TCustomImageList::StaticClass());
}

namespace {

// Indexed by button kind in GetButtonHint, so the order must match the NBDI_ constants. Swapping
// two rows would show the wrong hint without an error.
const TcxResourceStringRec kNavigatorHints[NavigatorButtonCount] = {
    {"cxNavigatorHint_First", "First record"},     {"cxNavigatorHint_PriorPage", "Prior page"},
    {"cxNavigatorHint_Prior", "Prior record"},     {"cxNavigatorHint_Next", "Next record"},
    {"cxNavigatorHint_NextPage", "Next page"},     {"cxNavigatorHint_Last", "Last record"},
    {"cxNavigatorHint_Insert", "Insert record"},   {"cxNavigatorHint_Delete", "Delete record"},
    {"cxNavigatorHint_Edit", "Edit record"},       {"cxNavigatorHint_Post", "Post edit"},
    {"cxNavigatorHint_Cancel", "Cancel edit"},     {"cxNavigatorHint_Refresh", "Refresh data"},
    {"cxNavigatorHint_SaveBookmark", "Save Bookmark"}, {"cxNavigatorHint_GotoBookmark", "Goto Bookmark"},
    {"cxNavigatorHint_Filter", "Filter data"},
};

}  // namespace

void TcxNavigatorButton::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxNavigatorButton*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  SetEnabled(s->enabled_);
  SetHint(s->hint_);
  SetImageIndex(s->imageIndex_);
  SetVisible(s->visible_);
  // Must follow SetVisible, which always sets this flag. Copying it last lets a source whose
  // visibility was never assigned leave the target unassigned too.
  visibleAssigned_ = s->visibleAssigned_;
  SetOnClick(s->onClick_);
}

TPersistent* TcxNavigatorButton::GetOwner() const { return buttons_; }

// Refreshes before notifying. The setters pass kind 0 for a hint or handler, 1 for visibility and
// 2 for the enabled state or image.
void TcxNavigatorButton::Changed(bool refresh, Integer kind) {
  if (refresh) buttons_->RefreshNavigator();
  buttons_->NavigatorChanged(kind);
}

void TcxNavigatorButton::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  // A hidden button has nothing to redraw, so neither the refresh nor the notification is sent for
  // it.
  if (visible_) Changed(true, 2);
}

void TcxNavigatorButton::SetHint(const String& v) {
  if (hint_ == v) return;
  hint_ = v;
  Changed(false, 0);
}

void TcxNavigatorButton::SetImageIndex(Integer v) {
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  if (visible_) Changed(true, 2);
}

void TcxNavigatorButton::SetVisible(bool v) {
  // Set before the equality check, so assigning the value the button already has still counts as
  // an explicit choice.
  visibleAssigned_ = true;
  if (visible_ == v) return;
  visible_ = v;
  Changed(true, 1);
}

void TcxNavigatorButton::SetOnClick(const TNotifyEvent& v) {
  onClick_ = v;
  // There is no comparison with the old handler, so each assignment notifies, even with the same
  // one.
  Changed(false, 0);
}

TcxNavigatorButton::TcxNavigatorButton(TcxCustomNavigatorButtons* buttons, Integer defaultIndex)
    : TSubObject(TEnclosure(*buttons)), buttons_(buttons), defaultIndex_(defaultIndex) {}

TcxCustomNavigatorButtons::TcxCustomNavigatorButtons(TObject* enclosing, IcxNavigatorOwner* owner)
    : TSubObject(TEnclosure::OrStandalone(enclosing)), owner_(owner) {
  // Two separate watchers follow the image list: the change link refreshes the buttons when the
  // images change, and the notificator clears images_ when the list itself is freed.
  imageChangeLink_ = new TChangeLink(this);
  imageChangeLink_->OnChange = [this](TObject*) { RefreshNavigator(); };
  imagesNotificator_ = new TcxFreeNotificator();
  imagesNotificator_->OnComponentFreed = [this](TcxFreeNotificator*, TComponent* c) {
    if (c == images_) {
      images_ = nullptr;
      RefreshNavigator();
    }
  };
  CreateButtons();
}

// The image list must drop the change link before the link is deleted, or it would keep a dangling
// pointer to it.
TcxCustomNavigatorButtons::~TcxCustomNavigatorButtons() {
  DestroyButtons();
  if (images_) images_->UnRegisterChanges(imageChangeLink_);
  imagesNotificator_->Free();
  delete imageChangeLink_;
}

TPersistent* TcxCustomNavigatorButtons::GetOwner() const {
  // Without an owner, as in a standalone collection, there is no owner object either.
  return owner_ ? owner_->GetNavigatorOwner() : nullptr;
}

void TcxCustomNavigatorButtons::CreateButtons() {
  // The loop index becomes the button's DefaultIndex, which fixes its kind for life.
  for (Integer i = 0; i < NavigatorButtonCount; ++i) buttons_.push_back(new TcxNavigatorButton(this, i));
}

void TcxCustomNavigatorButtons::DestroyButtons() {
  for (TcxNavigatorButton* b : buttons_) delete b;
  buttons_.clear();
}

void TcxCustomNavigatorButtons::AssignFrom(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomNavigatorButtons*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  // Copies pairwise up to the shorter of the two collections; further buttons in a longer target
  // keep their settings.
  for (Integer i = 0; i < std::min(ButtonCount(), s->ButtonCount()); ++i) Buttons(i)->Assign(s->Buttons(i));
  SetConfirmDelete(s->confirmDelete_);
  SetImages(s->images_);
  OnButtonClick = s->OnButtonClick;
}

namespace {

// A control takes input only while it and every parent are enabled (a disabled grid leaves
// its view sites' own flags set).
bool EnabledWithParents(TWinControl* control) {
  for (TWinControl* c = control; c; c = c->Parent())
    if (!c->Enabled()) return false;
  // For a null control the loop does not run at all, and this comparison makes the answer false.
  return control != nullptr;
}

}  // namespace

bool TcxCustomNavigatorButtons::IsButtonEnabled(Integer) {
  // The index plays no part here: this base check covers the control alone, and the override adds
  // the rules per kind.
  return EnabledWithParents(owner_ ? owner_->GetNavigatorControl() : nullptr);
}

void TcxCustomNavigatorButtons::GetButtonHint(Integer index, String& text) {
  // An index out of range leaves text as the caller passed it.
  if (index >= 0 && index < NavigatorButtonCount) text = LoadReplaceableResString(kNavigatorHints[index]);
}

void TcxCustomNavigatorButtons::SetConfirmDelete(bool v) {
  if (confirmDelete_ == v) return;
  confirmDelete_ = v;
  NavigatorChanged(0);
}

void TcxCustomNavigatorButtons::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  if (images_) {
    // Both watchers leave the old list before images_ changes, otherwise a change or release of
    // the old list would still reach these buttons. Passing null just detaches.
    images_->UnRegisterChanges(imageChangeLink_);
    imagesNotificator_->UnwatchComponent(images_);
  }
  images_ = v;
  if (images_) {
    images_->RegisterChanges(imageChangeLink_);
    imagesNotificator_->WatchComponent(images_);
  }
  RefreshNavigator();
}

void TcxCustomNavigatorButtons::RefreshNavigator() {
  // Checked because a collection may exist without an owner; changes then go nowhere.
  if (owner_) owner_->RefreshNavigator();
}

void TcxCustomNavigatorButtons::NavigatorChanged(Integer kind) {
  if (owner_) owner_->NavigatorChanged(kind);
}

void TcxNavigatorControlButtons::PerformButtonAction(Integer index) {
  IcxNavigator* navigator = Navigator();
  if (!navigator) return;
  navigator->DoAction(index);
  // Sent after the action, so the owner sees the state the action left behind.
  if (NavigatorOwner()) NavigatorOwner()->NavigatorStateChanged();
}

// The order of checks matters: the filter button is decided before IsActive and so stays usable on
// an inactive navigator whose control is enabled. On the first record IsBof() turns off First,
// PriorPage and Prior, while the forward group depends on IsEof(). While editing, Post and Cancel
// are on and Edit is off. Kinds without a case of their own need just an active navigator.
bool TcxNavigatorControlButtons::IsButtonEnabled(Integer index) {
  IcxNavigator* n = Navigator();
  if (!n || !TcxCustomNavigatorButtons::IsButtonEnabled(index)) return false;
  if (index == NBDI_FILTER) return true;
  if (!n->IsActive()) return false;
  switch (index) {
    case NBDI_FIRST:
    case NBDI_PRIORPAGE:
    case NBDI_PRIOR: return !n->IsBof();
    case NBDI_NEXT:
    case NBDI_NEXTPAGE:
    case NBDI_LAST: return !n->IsEof();
    case NBDI_INSERT: return n->CanInsert();
    case NBDI_DELETE: return n->CanDelete();
    case NBDI_EDIT: return n->CanEdit() && !n->IsEditing();
    case NBDI_POST:
    case NBDI_CANCEL: return n->IsEditing();
    case NBDI_GOTOBOOKMARK: return n->IsBookmarkAvailable();
    default: return true;
  }
}

void TcxNavigatorControlButtons::ReleaseBookmark() {
  // Clears only an existing bookmark, so it may be called at any time, also with no navigator.
  if (IcxNavigator* n = Navigator(); n && n->IsBookmarkAvailable()) n->ClearBookmark();
}

// ---- the view info ------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxNavigatorViewInfo)

namespace {

constexpr TColor kNavigatorGlyphBackground = TColor(0x008080);  // olive: red 128, green 128, blue 0

// A button's own hint, else its kind's default one.
String ButtonHint(TcxNavigatorButton* button) {
  String hint = button->Hint();
  if (hint.empty()) button->Buttons()->GetButtonHint(button->DefaultIndex(), hint);
  return hint;
}

TFreePtr<TCustomImageList>& DefaultImagesHolder() {
  // Created on the first call and shared by all navigators that draw default glyphs.
  static TFreePtr<TCustomImageList> images;
  return images;
}

}  // namespace

TCustomImageList* NavigatorDefaultImages() {
  TFreePtr<TCustomImageList>& images = DefaultImagesHolder();
  if (!images) {
    // Glyphs are 12 by 11. If the bitmap resource is absent the list stays empty but keeps these
    // dimensions, so buttons can still be measured.
    images = MakeFreePtr<TCustomImageList>(nullptr, 12, 11);
    if (ResourceExists("CXNAVIGATORBUTTONS", RT_BITMAP_NAME)) {
      TBitmap strip(kStandalone);
      LoadBitmapResource(&strip, "CXNAVIGATORBUTTONS");
      images->AddMasked(&strip, kNavigatorGlyphBackground);
    }
  }
  return images.get();
}

TcxNavigatorViewInfo::TcxNavigatorViewInfo(IcxNavigatorOwner* owner, bool inPlace)
    : owner_(owner), inPlace_(inPlace) {
  // Both timers start disabled. The press timer gets its interval in MouseDown, because the first
  // delay differs from the repeat rate.
  pressTimer_ = MakeFreePtr<TcxTimer>(nullptr);
  pressTimer_->SetEnabled(false);
  pressTimer_->SetOnTimer([this](TObject*) { PressTimerTick(); });
  hintTimer_ = MakeFreePtr<TcxTimer>(nullptr);
  hintTimer_->SetEnabled(false);
  hintTimer_->SetInterval(HintPause);
  hintTimer_->SetOnTimer([this](TObject*) { HintTimerTick(); });
}

TcxNavigatorViewInfo::~TcxNavigatorViewInfo() {
  // Timers stop first, since their callbacks use this object and the hint window freed below.
  pressTimer_->SetEnabled(false);
  hintTimer_->SetEnabled(false);
  if (hintWindow_) hintWindow_->Free();
}

TcxCustomLookAndFeelPainterClass TcxNavigatorViewInfo::Painter() const {
  TcxLookAndFeel* lookAndFeel = owner_->GetNavigatorLookAndFeel();
  TcxCustomLookAndFeelPainterClass painter = lookAndFeel ? lookAndFeel->SelectPainterForClass(tcButton) : nullptr;
  // Covers both a missing look and feel and one that has no painter for buttons, so callers may
  // use the result without a check.
  return painter ? painter : LookAndFeelPainterOfSlot(lpsStandard);
}

TSize TcxNavigatorViewInfo::GetButtonSize(TcxNavigatorButton* button, Integer count, Integer index,
                                          bool withGlyphHeight) {
  // Without skin painters every button measures its image list: its own list when it has an
  // image there, else the default glyphs.
  TCustomImageList* own = button->Buttons()->Images();
  TCustomImageList* images = own && button->ImageIndex() >= 0 ? own : NavigatorDefaultImages();
  // Frame widths depend on the position in the group, so equal images can give different sizes.
  // With a 12 by 11 image and a frame of 3 on each side, the size is 12+3+3+1 = 19 by 3+3+1 = 7,
  // and the glyph height raises 7 to 18.
  const TRect frame = Painter()->ButtonGroupFrameWidths(count, index);
  TSize size(images->Width() + frame.Left + frame.Right + 1, frame.Top + frame.Bottom + 1);
  if (withGlyphHeight) size.cy += images->Height();
  return size;
}

// Measures without touching buttons_ or the hot and pressed state, so it can be asked before a
// layout. Indexes count visible buttons, because hidden ones take no place in the group.
void TcxNavigatorViewInfo::GetNeededSize(Integer& width, Integer& height, bool withGlyphHeight) {
  width = 0;
  height = 0;
  TcxCustomNavigatorButtons* buttons = NavigatorButtons();
  if (!buttons) return;
  std::vector<TcxNavigatorButton*> visible;
  for (Integer i = 0; i < buttons->ButtonCount(); ++i)
    if (buttons->Buttons(i)->Visible()) visible.push_back(buttons->Buttons(i));
  for (size_t i = 0; i < visible.size(); ++i) {
    TSize size = GetButtonSize(visible[i], Integer(visible.size()), Integer(i), withGlyphHeight);
    width += size.cx;
    height = std::max(height, size.cy);
  }
}

// Width and height go in as the space offered and come out as the space used. Three buttons of 19
// need 57: offered 100, each gets (100-57)/3 = 14 more and the width returns as 99. Offered 40, it
// returns 57.
void TcxNavigatorViewInfo::CalculateBounds(Integer& width, Integer& height, bool withGlyphHeight) {
  // Rebuilt entries start disabled and without hints; UpdateButtons fills both in right after the
  // layout.
  buttons_.clear();
  TcxCustomNavigatorButtons* buttons = NavigatorButtons();
  if (buttons)
    for (Integer i = 0; i < buttons->ButtonCount(); ++i)
      if (buttons->Buttons(i)->Visible()) buttons_.push_back({buttons->Buttons(i), TRect(), false, String()});
  // The hot and pressed buttons stay only while they are shown.
  if (IndexOfButton(hot_) < 0) hot_ = nullptr;
  // A button hidden while held down must not act on release.
  if (IndexOfButton(pressed_) < 0) pressed_ = nullptr;
  if (IndexOfButton(focused_) < 0) focused_ = nullptr;
  const Integer count = ButtonCount();
  std::vector<TSize> sizes;
  Integer neededWidth = 0, neededHeight = 0;
  for (Integer i = 0; i < count; ++i) {
    sizes.push_back(GetButtonSize(buttons_[size_t(i)].Button, count, i, withGlyphHeight));
    neededWidth += sizes.back().cx;
    neededHeight = std::max(neededHeight, sizes.back().cy);
  }
  height = std::max(height, neededHeight);
  Integer share = 0;
  if (width < neededWidth) {
    width = neededWidth;
  } else if (count > 0) {
    // Integer division; the remainder is not spread, which keeps the added share equal for all
    // buttons.
    share = (width - neededWidth) / count;
    width = neededWidth + share * count;
  }
  const TRect bounds = owner_->GetNavigatorBounds();
  Integer x = bounds.Left;
  for (Integer i = 0; i < count; ++i) {
    const Integer w = sizes[size_t(i)].cx + share;
    buttons_[size_t(i)].Bounds = TRect(x, bounds.Top, x + w, bounds.Top + height);
    x += w;
  }
}

Integer TcxNavigatorViewInfo::IndexOfButton(TcxNavigatorButton* button) const {
  // Lets callers pass hot_, pressed_ or focused_ without a null check of their own.
  if (!button) return -1;
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].Button == button) return Integer(i);
  return -1;
}

Integer TcxNavigatorViewInfo::GetButtonIndexAt(const TPoint& p) const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].Bounds.Contains(p)) return Integer(i);
  // Points in the leftover strip after the last button end here too.
  return -1;
}

bool TcxNavigatorViewInfo::IsButtonEnabled(TcxNavigatorButton* button) const {
  // The button's own setting and the navigator's current state must both allow it.
  return button->Enabled() && button->Buttons()->IsButtonEnabled(button->DefaultIndex());
}

void TcxNavigatorViewInfo::UpdateButtons() {
  // Cleared before the work, so a mark set while it runs is not lost.
  dirty_ = false;
  const TRect bounds = owner_->GetNavigatorBounds();
  Integer width = bounds.Width(), height = bounds.Height();
  // The adjusted sizes are dropped here: the owner's bounds stay as they are even when the buttons
  // need more room.
  CalculateBounds(width, height);
  for (TcxNavigatorButtonViewInfo& info : buttons_) {
    info.Enabled = IsButtonEnabled(info.Button);
    info.Hint = ButtonHint(info.Button);
  }
}

void TcxNavigatorViewInfo::RefreshEnabledStates() {
  if (dirty_) return;  // the coming update takes every state
  for (TcxNavigatorButtonViewInfo& info : buttons_) {
    const bool enabled = IsButtonEnabled(info.Button);
    // Repaints just the buttons whose state differs, so moving through records does not make the
    // whole bar flicker.
    if (enabled == info.Enabled) continue;
    info.Enabled = enabled;
    InvalidateButton(info.Button);
  }
}

TcxButtonState TcxNavigatorViewInfo::GetButtonState(const TcxNavigatorButtonViewInfo& info) const {
  if (!info.Enabled) return cxbsDisabled;
  // Needs both, so a held button springs up when the mouse slides off it and goes down again when
  // it returns.
  if (info.Button == pressed_ && info.Button == hot_) return cxbsPressed;
  if (info.Button == hot_) return cxbsHot;
  return cxbsNormal;
}

void TcxNavigatorViewInfo::InvalidateButton(TcxNavigatorButton* button) {
  const Integer index = IndexOfButton(button);
  TWinControl* control = owner_->GetNavigatorControl();
  // A null or hidden button has no index and is skipped.
  if (index >= 0 && control) InvalidateControlRect(control, buttons_[size_t(index)].Bounds, false);
}

void TcxNavigatorViewInfo::CheckSelected() {
  // Painters that do not track the mouse draw no such frame change, so selected_ is left alone for
  // them.
  if (!Painter()->ButtonHotTracks()) return;
  const bool selected = hot_ || pressed_ || owner_->GetNavigatorFocused();
  if (selected == selected_) return;
  selected_ = selected;
  // Only the one-pixel frame around the navigator changes.
  TWinControl* control = owner_->GetNavigatorControl();
  if (control && control->HandleAllocated()) {
    const TRect bounds = owner_->GetNavigatorBounds();
    InvalidateAroundRect(control->Handle(), bounds, GrowRect(bounds, -1, -1), false);
  }
}

// ---- painting

void TcxNavigatorViewInfo::PaintButton(TcxCanvas* canvas, Integer index) {
  const TcxNavigatorButtonViewInfo& info = buttons_[size_t(index)];
  const TRect r = info.Bounds;
  if (r.IsEmpty() || !canvas->IsRectPartlyVisible(r)) return;
  TcxCustomLookAndFeelPainterClass painter = Painter();
  const Integer count = ButtonCount();
  // Within a group the face may differ from the cell r, depending on the painter and the position;
  // glyph placement below starts from the face.
  const TRect face = painter->AdjustGroupedButtonRect(r, count, index);
  const TRect frame = painter->ButtonGroupFrameWidths(count, index);
  const TcxButtonState state = GetButtonState(info);
  // The button is drawn off screen in the owner's coordinates and copied in one block.
  TBitmap bitmap(kStandalone);
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(r.Width(), r.Height());
  TcxCanvas buffer(bitmap.Canvas());
  // Shifts the origin so that owner coordinates work in the small bitmap: for a button at (40,
  // 10), that point lands on bitmap pixel (0, 0).
  buffer.SetWindowOrigin(r.TopLeft());
  // The parent's background goes in first, so pixels the painter leaves untouched show it and not
  // stale bitmap content.
  PaintParentUnderControl(owner_->GetNavigatorControl(), &buffer, r, true);
  painter->PaintBlankButton(&buffer, face, state, count, index, clWindow);
  TCustomImageList* own = info.Button->Buttons()->Images();
  const bool userGlyph = own && info.Button->ImageIndex() >= 0;
  TCustomImageList* images = userGlyph ? own : NavigatorDefaultImages();
  // Default glyphs are picked by kind, so the images in the default strip must follow the order of
  // the button kinds.
  const Integer imageIndex = userGlyph ? info.Button->ImageIndex() : info.Button->DefaultIndex();
  TRect content(face.Left + frame.Left, face.Top + frame.Top, face.Right - frame.Right, face.Bottom - frame.Bottom);
  // Centres the image in the content: 18 wide with a 12-wide image leaves 3 on the left.
  TRect glyph = Bounds(content.Left + (content.Width() - images->Width()) / 2,
                       content.Top + (content.Height() - images->Height()) / 2, images->Width(), images->Height());
  if (state == cxbsPressed) glyph = ShiftedRect(glyph, 1, 1);
  painter->PaintNavigatorGlyph(&buffer, images, imageIndex, info.Button->DefaultIndex(), glyph,
                               state != cxbsDisabled, userGlyph);
  // BitBlt reads its source point in logical coordinates. With the origin still at (40, 10),
  // source (0, 0) would lie outside the bitmap.
  buffer.SetWindowOrigin(TPoint(0, 0));
  BitBlt(canvas->DeviceContext(), r.Left, r.Top, r.Width(), r.Height(), bitmap.Canvas()->Handle(), 0, 0, SRCCOPY);
  // Drawn on the target after the copy, because an earlier frame would be covered by it.
  if (owner_->GetNavigatorTabStop() && owner_->GetNavigatorFocused() && info.Button == focused_)
    canvas->DrawFocusFrame(GrowRect(glyph, 1, 1));
  if (painter->PainterStyle() == lfsNative) canvas->ExcludeFromClip(r);
}

void TcxNavigatorViewInfo::Paint(TcxCanvas* canvas) {
  // Keeps the wrapper for the owner's canvas alive until painting ends, since canvas then points
  // into it.
  std::unique_ptr<TcxCanvas> own;
  if (!canvas) {
    TCanvas* target = owner_->GetNavigatorCanvas();
    if (!target) return;
    own = std::make_unique<TcxCanvas>(target);
    canvas = own.get();
  }
  // Must come before the loop: layout changes only mark the view dirty, and the bounds and states
  // are taken here.
  if (dirty_) UpdateButtons();
  for (Integer i = 0; i < ButtonCount(); ++i) PaintButton(canvas, i);
  TWinControl* control = owner_->GetNavigatorControl();
  const bool enabled = inPlace_ && EnabledWithParents(control);
  const bool selected =
      selected_ || (!inPlace_ && control && control->ComponentState().Contains(csDesigning) && control->Enabled());
  const TRect bounds = owner_->GetNavigatorBounds();
  Painter()->PaintNavigatorBorder(canvas, bounds, enabled, selected);
  // Keeps later painting by the surrounding control from covering the navigator.
  if (inPlace_) canvas->ExcludeFromClip(bounds);
}

// ---- mouse

void TcxNavigatorViewInfo::SetHotButton(TcxNavigatorButton* button) {
  if (button == hot_) return;
  TcxNavigatorButton* old = hot_;
  // Changed before the repaint requests and CheckSelected, which both work from the new value.
  hot_ = button;
  for (TcxNavigatorButton* b : {old, hot_}) {
    const Integer index = IndexOfButton(b);
    // A disabled button looks the same with or without the mouse over it, so it needs no repaint.
    if (index >= 0 && buttons_[size_t(index)].Enabled) InvalidateButton(b);
  }
  CheckSelected();
}

void TcxNavigatorViewInfo::MouseDown(Integer x, Integer y) {
  HideHint();
  const Integer index = GetButtonIndexAt(TPoint(x, y));
  if (index < 0 || !buttons_[size_t(index)].Enabled) return;
  TcxNavigatorButton* button = buttons_[size_t(index)].Button;
  // The longer wait before auto-repeat begins; PressTimerTick switches to PressRepeat on its first
  // tick.
  pressTimer_->SetInterval(PressDelay);
  pressTimer_->SetEnabled(true);
  pressed_ = button;
  // Set directly, because a press may arrive with no preceding move and GetButtonState needs both
  // pointers equal to show the button down.
  hot_ = button;
  if (focused_ != button) {
    InvalidateButton(focused_);
    focused_ = button;
  }
  InvalidateButton(button);
  CheckSelected();
}

void TcxNavigatorViewInfo::MouseMove(Integer x, Integer y) {
  const Integer index = GetButtonIndexAt(TPoint(x, y));
  TcxNavigatorButton* button = index >= 0 ? buttons_[size_t(index)].Button : nullptr;
  // Movement within one button ends here, so the hint timer is not restarted for each pixel.
  if (button == hot_) return;
  SetHotButton(button);
  if (!button) {
    HideHint();
  } else if (hintWindow_) {
    ShowHint();  // a shown hint follows the mouse to the new button at once
  } else {
    // Switching off and on restarts the full pause for the new button.
    hintTimer_->SetEnabled(false);
    hintTimer_->SetEnabled(true);
  }
}

void TcxNavigatorViewInfo::MouseUp(Integer x, Integer y) {
  pressTimer_->SetEnabled(false);
  TcxNavigatorButton* released = pressed_;
  // Cleared before the click, so code run by the click finds no button held. A release without a
  // press on an enabled button stops at the next check.
  pressed_ = nullptr;
  if (!released) return;
  InvalidateButton(released);
  CheckSelected();
  hintTimer_->SetEnabled(true);
  const Integer index = GetButtonIndexAt(TPoint(x, y));
  // Clicks only when the release hits the button that was pressed; sliding off before letting go
  // cancels it.
  if (index >= 0 && buttons_[size_t(index)].Button == released) Click(released);
}

void TcxNavigatorViewInfo::Click(TcxNavigatorButton* button) {
  // The button's own handler replaces everything else. Otherwise the collection's OnButtonClick
  // runs, and the built-in action follows unless that handler set done.
  if (button->OnClick()) {
    button->OnClick()(button);
    return;
  }
  TcxCustomNavigatorButtons* buttons = button->Buttons();
  bool done = false;
  if (buttons->OnButtonClick) buttons->OnButtonClick(buttons, button->DefaultIndex(), done);
  if (!done) buttons->PerformButtonAction(button->DefaultIndex());
}

void TcxNavigatorViewInfo::PressTimerTick() {
  // The left button was let go without a MouseUp reaching this object. The call with (-1, -1)
  // resets the pressed state at a point meant to hit no button.
  if (!CurrentShiftState().Contains(ssLeft)) {
    pressTimer_->SetEnabled(false);
    MouseUp(-1, -1);
    return;
  }
  pressTimer_->SetInterval(PressRepeat);
  TcxNavigatorButton* button = pressed_;
  const Integer index = IndexOfButton(button);
  // The timer keeps running while the mouse is off the button or the button is disabled, so
  // repeating resumes by itself.
  if (!button || button != hot_ || index < 0 || !buttons_[size_t(index)].Enabled) return;
  // Only Prior and Next repeat. The release still clicks, so holding Next for three repeats and
  // letting go moves four records, if there are that many.
  if (button->DefaultIndex() != NBDI_PRIOR && button->DefaultIndex() != NBDI_NEXT) return;
  try {
    Click(button);
  } catch (...) {
    // Stops the repeat before passing the exception on; otherwise the next tick would run the
    // failing action again.
    pressTimer_->SetEnabled(false);
    throw;
  }
}

// ---- hints

void TcxNavigatorViewInfo::HintTimerTick() { ShowHint(); }

void TcxNavigatorViewInfo::HideHint() {
  // Also cancels a hint that is still waiting, not just the one on screen.
  hintTimer_->SetEnabled(false);
  if (hintWindow_) {
    hintWindow_->Free();
    hintWindow_ = nullptr;
  }
}

void TcxNavigatorViewInfo::ShowHint() {
  // Removes the old window so that there is one at a time, and stops the timer so it does not fire
  // again for the same button.
  HideHint();
  const Integer index = IndexOfButton(hot_);
  if (index < 0 || !owner_->GetNavigatorShowHint()) return;
  // The button's hint as it is now (a hint set since the last update counts).
  buttons_[size_t(index)].Hint = ButtonHint(hot_);
  // Takes the part before a "|": from "Post|Saves the record" it shows "Post".
  const String text = GetShortHint(buttons_[size_t(index)].Hint);
  TWinControl* control = owner_->GetNavigatorControl();
  // The mouse may have left, or another form become active, since the timer started.
  if (text.empty() || !ControlUnderCursorInActiveForm(control)) return;
  hintWindow_ = CreateHintWindow(nullptr);
  hintWindow_->SetColor(Application->HintColor());
  if (Application->Handle()) hintWindow_->SetParentWindow(Application->Handle());
  TRect r = hintWindow_->CalcHintRect(Screen->Width(), text);
  TPoint cursor;
  GetCursorPos(&cursor);
  const Integer below = GetCursorHeightBelowHotSpot(GetCursor());
  // Placed under the cursor image so the pointer does not cover the text: a cursor at (200, 100)
  // with 20 pixels below its hot spot puts the window at (200, 120).
  hintWindow_->ActivateHint(Bounds(cursor.X, cursor.Y + below, r.Width(), r.Height()), text);
}

}  // namespace korvan

// The button group and radio group: items, the column layout, the value mapping, the view
// data and view info, and the group controls with their child radio buttons.
#include "editors/cxRadioGroup.h"

#include <algorithm>
#include <memory>

#include "data/cxVariants.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "foundation/cxContainer.h"
#include "foundation/dxThemeConsts.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "gdi/Gdi.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxButtonGroupItem) {
  p.Str("Caption", &TcxButtonGroupItem::Caption, &TcxButtonGroupItem::SetCaption);
  p.Int("Tag", &TcxButtonGroupItem::Tag, &TcxButtonGroupItem::SetTag).Default(0);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxRadioGroupItem) {
  p.Var("Value", &TcxRadioGroupItem::Value, &TcxRadioGroupItem::SetValue).Stored(&TcxRadioGroupItem::IsValueStored);
}
KORVAN_IMPLEMENT_CLASS(TcxButtonGroupItems)
KORVAN_IMPLEMENT_CLASS(TcxRadioGroupItems)
KORVAN_IMPLEMENT_CLASS(TcxCustomButtonGroupProperties)
KORVAN_IMPLEMENT_CLASS(TcxCustomRadioGroupProperties)
KORVAN_IMPLEMENT_CLASS(TcxGroupButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxButtonGroupViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomRadioGroupViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxButtonGroupViewData)
KORVAN_IMPLEMENT_CLASS(TcxCustomRadioGroupViewData)
KORVAN_IMPLEMENT_CLASS(TcxCustomRadioGroupButton)
KORVAN_IMPLEMENT_CLASS(TcxCustomButtonGroup)
KORVAN_IMPLEMENT_CLASS(TcxCustomRadioGroup)

namespace {

const TcxResourceStringRec scxSEditRepositoryRadioGroupItem = {"scxSEditRepositoryRadioGroupItem",
                                                               "RadioGroup|Represents a group of radio buttons"};

TcxButtonState PainterStateOf(TcxEditButtonState s) {
  switch (s) {
    case ebsDisabled: return cxbsDisabled;
    case ebsPressed: return cxbsPressed;
    case ebsSelected: return cxbsHot;
    default: return cxbsNormal;
  }
}

// Leads back from the style that InitButtons chose to a look-and-feel kind, which is what the
// painters are selected by. bts3D falls to the default, lfStandard.
TcxLookAndFeelKind KindOfButtonStyle(TcxEditButtonStyle s) {
  switch (s) {
    case btsFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

// Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. A zero or negative divisor gives 0
// instead of a division error.
Integer CeilDiv(Integer a, Integer b) { return b <= 0 ? 0 : (a + b - 1) / b; }

}  // namespace

// ---- the radio button control ------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxRadioButton) {
  p.Object("LookAndFeel", &TcxRadioButton::LookAndFeel, &TcxRadioButton::SetLookAndFeel,
           TcxLookAndFeel::StaticClass());
  p.Bool("ParentBackground", &TcxRadioButton::ParentBackground, &TcxRadioButton::SetParentBackground).Default(true);
  p.Bool("Transparent", &TcxRadioButton::Transparent, &TcxRadioButton::SetTransparent).Default(false);
}

TcxRadioButton::TcxRadioButton(TComponent* owner)
    : TRadioButton(owner),
      drawCanvas_(MakeOwned<TCanvas>(*this)),
      lookAndFeel_(MakeOwned<TcxLookAndFeel>(this)) {
  ControlStyle().Include(csDoubleClicks);
  cxCanvas_ = MakeOwned<TcxCanvas>(drawCanvas_.get());
  SharedRadioButtonImages();
}

// BeginMouseTracking was given this button as the one to notify, so tracking must end before the
// button is gone.
TcxRadioButton::~TcxRadioButton() { EndMouseTracking(this); }

void TcxRadioButton::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Invalidate();
}

// Accepts a TPopupMenu or a component with IcxPopupMenu; anything else counts as null and so
// clears the present menu. The free notification lets Notification drop the pointer when the menu
// is freed first.
void TcxRadioButton::SetCxPopupMenu(TComponent* v) {
  if (v && !dynamic_cast<TPopupMenu*>(v) && !dynamic_cast<IcxPopupMenu*>(v)) v = nullptr;
  if (v == popupMenu_) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = v;
  if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TcxRadioButton::Notification(TComponent* c, TOperation op) {
  TRadioButton::Notification(c, op);
  if (op == opRemove && c == popupMenu_) popupMenu_ = nullptr;
}

// Turns the area beside the glyph into the text area: l and rr are insets, t moves the top edge. A
// standalone, non-native button with its caption on the right and no word wrap has l = 2, t = -1
// and rr = 6, so (15, 0, 100, 20) becomes (17, -1, 94, 20).
void TcxRadioButton::AdjustCaptionRect(TRect& r, bool native) {
  Integer l, t, rr, b = 0;
  if (IsInplace()) {
    if (native) { l = 3; t = 0; rr = 0; }
    else { l = 5; t = 0; rr = 1; }
  } else {
    const bool left = Alignment() == taLeftJustify;
    t = -1;
    if (!native) {
      if (left) { l = WordWrap() ? 5 : 2; rr = WordWrap() ? 0 : 1; }
      else { l = WordWrap() ? 5 : 2; rr = WordWrap() ? 2 : 6; }
    } else {
      if (left) { l = WordWrap() ? 3 : 0; rr = WordWrap() ? 0 : 1; }
      else { l = WordWrap() ? 3 : 0; rr = WordWrap() ? 0 : 3; }
    }
  }
  r = TRect(r.Left + l, r.Top + t, r.Right - rr, r.Bottom - b);
}

bool TcxRadioButton::ShowPopupMenuAt(TComponent* menu, Integer x, Integer y) {
  return InvokePopupMenu(this, menu, x, y);
}

void TcxRadioButton::PaintBackground() {
  if (!HasTransparentBackground()) cxCanvas_->FillRectColor(ClientRect(), Color());
}

bool TcxRadioButton::UsesParentBackground() {
  // Transparent buttons are left out because PaintButton draws the parent under them by another
  // route.
  return IsNativeStyle() && parentBackground_ && !IsInplace() && !transparent_;
}

bool TcxRadioButton::IsNativeStyle() { return CanPaintNatively(lookAndFeel_->NativeStyle(), tcButton); }

// Works out the state from scratch on each call. While the button holds the mouse capture it is
// pressed with the pointer inside and hot outside, so dragging off a held button and back again
// switches between the two. Without capture it is hot only when the pointer is inside and no key
// or mouse button is down.
void TcxRadioButton::UpdateButtonState(Integer button, TShiftState shift, const TPoint& p) {
  Byte state;
  const bool inside = TRect(0, 0, Width(), Height()).Contains(p);
  if (!Enabled()) state = cxrbsDisabled;
  else if (ComponentState().Contains(csDesigning)) state = cxrbsNormal;
  else if (HandleAllocated() && GetCapture() == Handle()) state = inside ? cxrbsPressed : cxrbsHot;
  else state = inside && shift.Empty() && button == 0 ? cxrbsHot : cxrbsNormal;
  if (state == state_) return;
  state_ = state;
  if (HandleAllocated()) {
    // Only the glyph depends on the state, so just its rectangle, as left by the last PaintButton,
    // is repainted with one pixel around it.
    RECT r = TRect(buttonRect_.Left - 1, buttonRect_.Top - 1, buttonRect_.Right + 1, buttonRect_.Bottom + 1);
    InvalidateRect(Handle(), &r, false);
  }
}

void TcxRadioButton::RefreshStateAtCursor() {
  if (!HandleAllocated()) return;
  TPoint p;
  ReadCursorPos(p);
  // No mouse event is at hand here, so the cursor is asked for its position. Mouse buttons are
  // masked out of the shift state; a held Shift, Alt or Ctrl still keeps the button from turning
  // hot.
  UpdateButtonState(0, CurrentShiftState() * TShiftState{ssShift, ssAlt, ssCtrl}, ScreenToClient(p));
}

void TcxRadioButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // The inherited call can run an event handler that frees this button, so nothing of it may be
  // touched until the weak reference has been checked. MouseUp and MouseMove do the same.
  TWeakRef<TcxRadioButton> self(this);
  TRadioButton::MouseDown(button, shift, x, y);
  if (self && !IsFreed()) UpdateButtonState(MapMouseButton(button), shift, TPoint(x, y));
}

void TcxRadioButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxRadioButton> self(this);
  TRadioButton::MouseUp(button, shift, x, y);
  if (self && !IsFreed()) UpdateButtonState(MapMouseButton(button), shift, TPoint(x, y));
}

void TcxRadioButton::MouseMove(TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxRadioButton> self(this);
  TRadioButton::MouseMove(shift, x, y);
  if (!self || IsFreed()) return;
  UpdateButtonState(0, shift, TPoint(x, y));
  // Tracking is what reports the pointer leaving; without it the button could stay hot.
  BeginMouseTracking(this, TRect(0, 0, Width(), Height()), this);
}

void TcxRadioButton::MouseLeave() {
  // The point (-1, -1) lies outside the button, so the state falls to normal, or to hot while the
  // capture is held.
  UpdateButtonState(0, {}, TPoint(-1, -1));
  EndMouseTracking(this);
}

void TcxRadioButton::CMMouseEnter(TMessage& m) {
  TRadioButton::CMMouseEnter(m);
  RefreshStateAtCursor();
  if (HandleAllocated()) BeginMouseTracking(this, TRect(0, 0, Width(), Height()), this);
}

void TcxRadioButton::CMMouseLeave(TMessage& m) {
  TRadioButton::CMMouseLeave(m);
  MouseLeave();
}

void TcxRadioButton::CMEnabledChanged(TMessage& m) {
  TRadioButton::CMEnabledChanged(m);
  RefreshStateAtCursor();
  // RefreshStateAtCursor does nothing without a window, and this call moves state_ to disabled in
  // that case too.
  if (!Enabled()) UpdateButtonState(0, {}, TPoint(-1, -1));
  Invalidate();
}

void TcxRadioButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // Reports the background as erased without drawing: PaintButton covers the whole button
    // itself, and erasing first would make it flicker.
    case WM_ERASEBKGND: m.Result = 1; return;
    case CM_SYSCOLORCHANGE: Invalidate(); break;
    case CN_BASE + WM_KEYDOWN:
    case CN_BASE + WM_SYSKEYDOWN:
      // The menu sees the key first. If it has a matching shortcut, the key is used up and does
      // not reach the inherited handling.
      if (popupMenu_ && MenuHandlesShortCut(popupMenu_, *reinterpret_cast<TWMKey*>(&m))) {
        m.Result = 1;
        return;
      }
      break;
  }
  TRadioButton::Dispatch(m);
}

void TcxRadioButton::WMContextMenu(TMessage& m) {
  if (m.Result != 0) return;
  TPoint p(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  // The keyboard sends (-1, -1) instead of a position. That pair is passed on unconverted, as
  // ScreenToClient would turn it into an ordinary point that DoContextPopup could not recognize.
  const bool keyboard = p.X == -1 && p.Y == -1;
  if (!keyboard && !TRect(0, 0, Width(), Height()).Contains(ScreenToClient(p))) {
    TRadioButton::WMContextMenu(m);
    return;
  }
  bool handled = false;
  DoContextPopup(keyboard ? TPoint(-1, -1) : ScreenToClient(p), handled);
  m.Result = handled ? 1 : 0;
  if (!handled) TRadioButton::WMContextMenu(m);
}

void TcxRadioButton::DoContextPopup(TPoint mouse_pos, bool& handled) {
  TRadioButton::DoContextPopup(mouse_pos, handled);
  if (handled) return;
  // A menu called up by the keyboard opens at the button's top left corner.
  if (mouse_pos.X == -1 && mouse_pos.Y == -1) mouse_pos = TPoint(0, 0);
  const TPoint s = ClientToScreen(mouse_pos);
  handled = ShowPopupMenuAt(popupMenu_, s.X, s.Y);
}

void TcxRadioButton::DoEnter() {
  TRadioButton::DoEnter();
  if (!Checked() && !ClicksDisabled()) {
    // SetChecked would click on its own; with clicks disabled it just checks, and the single Click
    // follows below. It is skipped while loading, so that reading a form does not fire events.
    SetClicksDisabled(true);
    SetChecked(true);
    SetClicksDisabled(false);
    if (!ComponentState().Contains(csLoading)) Click();
  }
}

void TcxRadioButton::CreateParams(TCreateParams& params) {
  TRadioButton::CreateParams(params);
  // The button types share a few low bits as a number and are not independent flags. The old type
  // must be masked out first, or BS_OWNERDRAW would merge with it into another type.
  params.Style = (params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TcxRadioButton::CreateWnd() {
  TRadioButton::CreateWnd();
  RefreshStateAtCursor();
}

void TcxRadioButton::BMSetCheck(TMessage& m) {
  TRadioButton::BMSetCheck(m);
  if (HandleAllocated()) {
    RECT r = buttonRect_;
    // Windows draws no check mark for an owner-drawn button, so the glyph has to be repainted here
    // when the check changes.
    InvalidateRect(Handle(), &r, false);
  }
}

void TcxRadioButton::CNDrawItem(TMessage& m) {
  if (ComponentState().Contains(csDestroying)) return;
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
  drawCanvas_->SetHandle(dis->hDC);
  {
    // The device context belongs to Windows and is good for this message only. The canvas lets go
    // of it even if painting throws.
    Finally restore{[&] { drawCanvas_->SetHandle(nullptr); }};
    PaintButton();
  }
}

// Paints in a fixed order: whatever the parent shows through, the glyph, the remaining background,
// the caption, then the focus frame. A native button fills its background before the glyph, the
// others after it with the glyph clipped out.
void TcxRadioButton::PaintButton() {
  TcxCanvas* canvas = cxCanvas_.get();
  const TRect bounds(0, 0, Width(), Height());
  const bool native = IsNativeStyle();
  // Under a transparent button lies its parent; a themed one takes the parent's background.
  if (IsTransparent())
    PaintParentUnderControl(this, canvas, bounds, false);
  else if (UsesParentBackground())
    PaintControlParentBackground(this, canvas, bounds);
  if (native) PaintBackground();
  TcxCustomLookAndFeelPainterClass painter = PainterForLookAndFeel(native, lookAndFeel_->Kind());
  const TSize size = painter->RadioButtonExtent();
  // Centres the glyph vertically. A glyph of 13 by 13 in a standalone, non-native button 20 high
  // with the caption on the right stands at top (20 - 13) / 2 = 3 and left 1, so buttonRect_ is
  // (1, 3, 14, 16).
  const Integer top = (Height() - size.cy) / 2;
  const bool captionRight = Alignment() == taRightJustify;
  const Integer left = captionRight ? (native || IsInplace() ? 0 : 1) : Width() - size.cx;
  buttonRect_ = TRect(left, top, left + size.cx, top + size.cy);
  TcxButtonState state;
  switch (state_) {
    case cxrbsDisabled: state = cxbsDisabled; break;
    case cxrbsHot: state = cxbsHot; break;
    case cxrbsPressed: state = cxbsPressed; break;
    default: state = cxbsNormal;
  }
  // state_ is updated by events and can lag behind, so a disabled button is drawn as such whatever
  // state_ says.
  if (!Enabled()) state = cxbsDisabled;
  canvas->PushDeviceState();
  if (!native && !IsTransparent()) {
    // The background goes first under the glyph too (the painter draws on it).
    canvas->FillRectColor(buttonRect_, Color());
  }
  painter->PaintRadioButton(canvas, buttonRect_.Left, buttonRect_.Top, state, Checked(), Focused(),
                            HasTransparentBackground() ? clNone : Color(),
                            ComponentState().Contains(csDesigning));
  // Keeps the finished glyph out of the background fill that follows.
  canvas->ExcludeFromClip(buttonRect_);
  if (!native) PaintBackground();
  // The caption.
  canvas->ApplyFont(Font());
  const bool inner = dynamic_cast<TcxCustomRadioGroupButton*>(this) != nullptr;
  // Buttons inside a group already have their disabled colour from
  // TcxCustomRadioGroup::UpdateButtonsStyle, so it is not replaced here.
  if (!Enabled() && !inner) canvas->CurrentFont()->SetColor(clBtnShadow);
  TRect r = captionRight ? TRect(buttonRect_.Right, 0, Width(), Height()) : TRect(0, 0, buttonRect_.Left, Height());
  AdjustCaptionRect(r, native);
  const TcxTextFlags flags = WordWrap() ? ctfLeft | ctfVCenter | ctfNoClip | ctfShowPrefix | ctfWordBreak
                                        : ctfLeft | ctfVCenter | ctfSingleLine | ctfShowPrefix;
  canvas->CurrentBrush()->SetStyle(bsClear);
  canvas->OutputText(Caption(), r, flags, inner || native || Enabled());
  canvas->CurrentBrush()->SetStyle(bsSolid);
  if (Focused() && !Caption().empty()) {
    TRect m = r;
    canvas->MeasureTextRect(Caption(), m, flags);
    // The frame surrounds the measured text, not the whole caption area: text at (20, 3, 60, 16)
    // gives (19, 2, 61, 18). It is then cut to the button.
    TRect f(m.Left - 1, m.Top - 1, m.Right + 1, m.Bottom + 2);
    if (IsInplace()) {
      f.Top = std::max<Integer>(f.Top, 1);
      f.Bottom = std::min<Integer>(f.Bottom, Height() - 1);
      f.Right = std::min<Integer>(f.Right, Width());
    } else {
      f = TRect(std::max(f.Left, 0), std::max(f.Top, 0), std::min(f.Right, Width()), std::min(f.Bottom, Height()));
      // With the caption on the left the frame must end where the glyph begins.
      if (!captionRight) f.Right = std::min(f.Right, buttonRect_.Left);
    }
    canvas->SetBrushColor(Color());
    canvas->DrawFocusFrame(f);
  }
  canvas->PopDeviceState();
}

// ---- items ---------------------------------------------------------------------------------------------------

TcxButtonGroupItem::TcxButtonGroupItem(TCollection* collection) : TCollectionItem(collection) {}

TcxButtonGroupItem::~TcxButtonGroupItem() {
  auto* items = dynamic_cast<TcxButtonGroupItems*>(Collection());
  if (!items) return;
  // The index has to be read now, as the item has none once it has left the collection.
  const Integer index = items->Destroying() ? -1 : Index();
  items->SetItemMoving(true);
  items->BeginUpdate();
  // The item leaves the collection before the deletion is reported, so listeners see the new count
  // together with the old index. Deleting item 1 of 3 reports index 1 while Count is already 2.
  // The moving flag keeps Update from sending a second, unspecific notification.
  SetCollection(nullptr);
  items->EndUpdate();
  items->SetItemMoving(false);
  if (!items->Destroying()) items->ReportItemChange(index, cxbgItemDeleted);
}

void TcxButtonGroupItem::ReportChanged() {
  if (auto* items = dynamic_cast<TcxButtonGroupItems*>(Collection())) items->ReportItemChange(Index(), cxbgItemChanged);
}

void TcxButtonGroupItem::SetCaption(const String& v) {
  if (caption_ == v) return;
  caption_ = v;
  ReportChanged();
}

void TcxButtonGroupItem::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  ReportChanged();
}

void TcxButtonGroupItem::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxButtonGroupItem*>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  SetCaption(src->caption_);
  SetEnabled(src->enabled_);
  // Copied straight into the field, so a difference in the tag alone reports nothing.
  tag_ = src->tag_;
}

void TcxRadioGroupItem::Assign(TPersistent* source) {
  // The value is set first, then the inherited method copies the common fields and deals with a
  // source of another type.
  if (auto* src = dynamic_cast<TcxRadioGroupItem*>(source)) SetValue(src->value_);
  TcxButtonGroupItem::Assign(source);
}

void TcxRadioGroupItem::SetValue(const Variant& v) {
  if (VariantsEqualStrict(value_, v)) return;
  value_ = v;
  ReportChanged();
}

TcxButtonGroupItems::TcxButtonGroupItems(TPersistent* owner, TCollectionItemClass item_class)
    : TOwnedCollection(owner, item_class) {}

TcxButtonGroupItems::~TcxButtonGroupItems() {
  // The flag goes up before Clear, so the items' destructors report nothing. Clear must run here:
  // in the base destructor the object no longer counts as a TcxButtonGroupItems and the items'
  // dynamic_cast would fail.
  destroying_ = true;
  Clear();
}

// Publishes the index and kind of the change for as long as the notification runs; SetButtonCount
// reads them to touch just the one button concerned. Outside that time Changing() is false and the
// stored index means nothing.
void TcxButtonGroupItems::ReportItemChange(Integer index, Byte action) {
  auto* props = dynamic_cast<TcxCustomEditProperties*>(Owner());
  if (!props || destroying_ || props->IsLockedOrUpdating()) {
    // During an update several changes can pile up, which one index cannot describe. The plain
    // notification goes out without details, and the buttons are then matched by their number.
    if (props && props->IsLockedOrUpdating() && !destroying_) props->NotifyPropertiesChanged();
    return;
  }
  changedIndex_ = index;
  changeAction_ = action;
  changing_ = true;
  {
    // Ends the detailed change even if a listener throws; otherwise a later notification would be
    // taken for the same insertion or deletion.
    Finally restore{[&] { changing_ = false; }};
    props->NotifyPropertiesChanged();
  }
}

void TcxButtonGroupItems::Notify(TCollectionItem* item, TCollectionNotification action) {
  TOwnedCollection::Notify(item, action);
  if (action != cnAdded || destroying_ || itemMoving_) return;
  ReportItemChange(item->Index(), cxbgItemAdded);
  // Outside an update block the collection calls Update right after this, which would notify a
  // second time. The flag makes Update swallow that one call. Inside a block no such call follows
  // at once, so the flag stays off.
  addedReported_ = UpdateCount() == 0;
}

void TcxButtonGroupItems::Update(TCollectionItem* item) {
  TOwnedCollection::Update(item);
  if (addedReported_) {
    addedReported_ = false;
    return;
  }
  // An item being added or removed reports itself with its index.
  if (destroying_ || itemMoving_) return;
  if (auto* props = dynamic_cast<TcxCustomEditProperties*>(Owner())) props->NotifyPropertiesChanged();
}

// ---- properties ------------------------------------------------------------------------------------------------

TcxCustomButtonGroupProperties::TcxCustomButtonGroupProperties(TPersistent* owner)
    : TcxCustomGroupBoxProperties(owner),
      items_(MakeOwned<TcxButtonGroupItems>(this, TcxButtonGroupItem::StaticClass())) {}

TcxCustomButtonGroupProperties::~TcxCustomButtonGroupProperties() {
  // The items are freed explicitly, within an update and while this object is still whole. Left to
  // the member's own destruction they would go after this body, outside the block.
  BeginUpdate();
  items_.reset();
  EndUpdate(false);
}

TcxButtonGroupItems* TcxCustomButtonGroupProperties::CreateItems() {
  return new TcxButtonGroupItems(this, TcxButtonGroupItem::StaticClass());
}

void TcxCustomButtonGroupProperties::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxCustomButtonGroupProperties*>(source);
  // Groups the changes of the setters below into one update. Finally closes it on an exception
  // too, so the properties do not stay locked.
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    TcxCustomGroupBoxProperties::Assign(source);
    if (src) {
      SetColumns(src->columns_);
      items_->Assign(src->items_.get());
      SetWordWrap(src->wordWrap_);
    }
  }
}

void TcxCustomButtonGroupProperties::SetColumns(Integer v) {
  // Zero and negative numbers become 1, since the layout divides by the column count.
  v = std::max<Integer>(v, 1);
  if (columns_ == v) return;
  columns_ = v;
  NotifyPropertiesChanged();
}

void TcxCustomButtonGroupProperties::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  NotifyPropertiesChanged();
}

// Gives the number of columns that really get an item, as items fill one column after the other.
// With 5 items and Columns = 4 there are 2 rows, and 5 items at 2 per column need just 3 columns.
// Without items the result is 0.
Integer TcxCustomButtonGroupProperties::GetColumnCount() {
  const Integer count = items_->Count();
  Integer c = std::min(columns_, count);
  if (count == 0) return c;
  if (c == 0) c = 1;
  const Integer r = CeilDiv(count, c);
  return CeilDiv(count, r);
}

// Without items there are no rows (and no division by a zero column count).
Integer TcxCustomButtonGroupProperties::RowCount() {
  const Integer cols = GetColumnCount();
  // For 5 items in 3 columns this gives 2 rows, the last column holding one item.
  return cols <= 0 ? 0 : CeilDiv(items_->Count(), cols);
}

TcxCustomEditViewData* TcxCustomButtonGroupProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                      bool hide_display_text) {
  // The button group itself is abstract: its cells lay out as radio buttons.
  auto* data = new TcxCustomRadioGroupViewData(this, style, is_inplace);
  // The data reads its settings from the properties before the caller's choice of hiding the text
  // is put on top. The new object belongs to the caller.
  data->InitFromProperties();
  data->HideDisplayText = hide_display_text;
  return data;
}

TcxCustomEditViewInfo* TcxCustomButtonGroupProperties::CreateViewInfo() { return new TcxCustomRadioGroupViewInfo(); }

TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties(TPersistent* owner)
    : TcxCustomButtonGroupProperties(owner) {
  // A virtual call in the base constructor cannot reach this class, so the base has made a plain
  // item list. It is exchanged here for one whose items carry values.
  ReplaceItems(new TcxRadioGroupItems(this, TcxRadioGroupItem::StaticClass()));
}

TcxButtonGroupItems* TcxCustomRadioGroupProperties::CreateItems() {
  return new TcxRadioGroupItems(this, TcxRadioGroupItem::StaticClass());
}

void TcxCustomRadioGroupProperties::Assign(TPersistent* source) {
  // An outer block around the one in the inherited Assign, so that the two defaults set afterwards
  // belong to the same update.
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    TcxCustomButtonGroupProperties::Assign(source);
    if (auto* src = dynamic_cast<TcxCustomRadioGroupProperties*>(source)) {
      SetDefaultCaption(src->defaultCaption_);
      SetDefaultValue(src->defaultValue_);
    }
  }
}

TClass TcxCustomRadioGroupProperties::GetContainerClass() { return TcxRadioGroup::StaticClass(); }

Integer TcxCustomRadioGroupProperties::GetColumnCount() {
  // Unlike the button group's count, this keeps columns that stay empty: 5 items with Columns = 4
  // give 4 columns and 2 rows, the fourth column being blank. Without items it is 1, so it can be
  // used as a divisor.
  return std::max<Integer>(1, std::min(Columns(), Items()->Count()));
}

// An item whose Value is Null is matched by its caption, the others by their value. With "Red"
// (Null) and "Blue" (2), the text "Red" gives 0 and the number 2 gives 1. A Null or empty edit
// value does not match an item by caption. Of several equal items the first wins, and -1 means no
// match.
Integer TcxCustomRadioGroupProperties::IndexOfValue(const Variant& value) {
  TcxRadioGroupItems* items = Items();
  for (Integer i = 0; i < items->Count(); ++i) {
    TcxRadioGroupItem* item = items->Item(i);
    if (item->Value().IsNull()) {
      if (!value.IsNull() && !value.IsEmpty() && VarToStr(value) == item->Caption()) return i;
    } else if (SameVariantValues(value, item->Value())) {
      return i;
    }
  }
  return -1;
}

// The way back from IndexOfValue: an item without a value yields its caption. An index out of
// range, including -1 for no selection, yields the default value.
Variant TcxCustomRadioGroupProperties::ValueOfIndex(Integer index) {
  if (index < 0 || index >= Items()->Count()) return defaultValue_;
  TcxRadioGroupItem* item = Items()->Item(index);
  return item->Value().IsNull() ? Variant(item->Caption()) : item->Value();
}

String TcxCustomRadioGroupProperties::ValueToDisplayText(const Variant& edit_value, bool, bool) {
  const Integer i = IndexOfValue(edit_value);
  // A value that fits no item is shown as the default caption.
  return i < 0 ? defaultCaption_ : Items()->Item(i)->Caption();
}

void TcxCustomRadioGroupProperties::SetDefaultCaption(const String& v) {
  if (defaultCaption_ == v) return;
  defaultCaption_ = v;
  NotifyPropertiesChanged();
}

void TcxCustomRadioGroupProperties::SetDefaultValue(const Variant& v) {
  if (VariantsEqualStrict(defaultValue_, v)) return;
  defaultValue_ = v;
  NotifyPropertiesChanged();
}

TcxCustomEditViewData* TcxCustomRadioGroupProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                     bool hide_display_text) {
  return TcxCustomButtonGroupProperties::CreateViewData(style, is_inplace, hide_display_text);
}

TcxCustomEditViewInfo* TcxCustomRadioGroupProperties::CreateViewInfo() { return new TcxCustomRadioGroupViewInfo(); }

// ---- view data ---------------------------------------------------------------------------------------------------

UINT TcxButtonGroupViewData::GetButtonDrawTextFlags() {
  // Word wrap takes effect only if bit 2 of PaintOptions is set as well; with either missing, the
  // second set of flags applies.
  return (PaintOptions & 2) && GroupProperties()->WordWrap() ? 1697 : 609;
}

bool TcxButtonGroupViewData::IsButtonNativeStyle() {
  return Style && CanPaintNatively(Style->LookAndFeel()->NativeStyle(), tcButton);
}

void TcxButtonGroupViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                               Integer button, TShiftState shift, TcxCustomEditViewInfo* view_info,
                                               bool is_mouse_event) {
  TcxGroupBoxViewData::CalculateViewInfo(canvas, bounds, p, button, shift, view_info, is_mouse_event);
  auto* vi = static_cast<TcxButtonGroupViewInfo*>(view_info);
  vi->DrawTextFlags = Integer(GetButtonDrawTextFlags());
  vi->CaptionExtent = GetCaptionExtent();
}

// Picks one style for all buttons and gives each its place in the grid. A cell editor follows the
// look and feel. A standalone group follows its own border style if that is ultra flat or Office
// 11, and otherwise the border style already worked out in the view info.
void TcxButtonGroupViewData::InitButtons(TcxButtonGroupViewInfo* vi) {
  TcxEditButtonStyle style;
  if (IsInplace) {
    switch (Style ? Style->LookAndFeel()->Kind() : lfStandard) {
      case lfFlat: style = btsFlat; break;
      case lfUltraFlat: style = btsUltraFlat; break;
      case lfOffice11: style = btsOffice11; break;
      default: style = bts3D;
    }
  } else {
    const TcxEditBorderStyle own = Style ? Style->BorderStyle() : ebsNone;
    if (own == ebsUltraFlat) style = btsUltraFlat;
    else if (own == ebsOffice11) style = btsOffice11;
    else
      switch (vi->EditBorderStyle) {
        case ebsSingle: case ebsThick: case ebsFlat: style = btsFlat; break;
        case ebsUltraFlat: style = btsUltraFlat; break;
        case ebsOffice11: style = btsOffice11; break;
        default: style = bts3D;
      }
  }
  const Integer rows = GroupProperties()->RowCount();
  for (size_t i = 0; i < vi->Buttons.size(); ++i) {
    auto* b = vi->GroupButton(Integer(i));
    b->Style = style;
    b->Index = Integer(i);
    b->Caption = GroupProperties()->Items()->Item(Integer(i))->Caption();
    // Items run down a column before the next begins: with 3 rows, item 4 goes to column 4 / 3 = 1
    // and row 4 % 3 = 1. DoEditKeyDown uses the same arithmetic for the arrows and must change
    // with it.
    b->Column = rows > 0 ? Integer(i) / rows : 0;
    b->Row = rows > 0 ? Integer(i) % rows : 0;
  }
}

void TcxButtonGroupViewData::CalculateButtonPositions(TcxCanvas* canvas, TcxButtonGroupViewInfo* vi) {
  TRect e;
  // e receives insets from the four edges, not a rectangle, which is why they are subtracted from
  // the size below.
  CalculateEditRect(canvas, vi, e);
  const Integer cols = GroupProperties()->GetColumnCount(), rows = GroupProperties()->RowCount();
  if (cols <= 0 || rows <= 0) return;
  TcxButtonGroupMetrics m;
  GetButtonMetrics(false, canvas, m);
  const TRect& b = Bounds;
  // Take a standalone group 185 wide with insets of 2 on both sides, 2 columns and a correction of
  // -6: (185 - 2 - 2 - 6) / 2 = 87. With a left margin of 6 the second column starts at 2 + 87 + 6
  // = 95.
  const Integer width = (b.Width() - e.Left - e.Right + m.WidthCorrection - (cols - 1) * m.ColumnSpacing) / cols;
  const Integer avail = b.Height() - e.Top - e.Bottom;
  const Integer height = avail / rows;
  // Pixels left over by the division are split above and below the rows: 87 pixels for 4 rows give
  // 21 each, and of the remaining 3 one goes on top.
  const Integer top0 = b.Top + e.Top + (avail % rows) / 2;
  for (size_t i = 0; i < vi->Buttons.size(); ++i) {
    auto* btn = vi->GroupButton(Integer(i));
    const Integer left = b.Left + e.Left + (width + m.ColumnSpacing) * btn->Column + m.LeftMargin;
    btn->Bounds = ::korvan::Bounds(left, top0 + btn->Row * height, width, height);
    btn->VisibleBounds = btn->Bounds;
  }
}

void TcxButtonGroupViewData::CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect&, const TPoint& p,
                                                      Integer button, TShiftState shift,
                                                      TcxCustomEditViewInfo* view_info, bool) {
  auto* vi = static_cast<TcxButtonGroupViewInfo*>(view_info);
  const Integer count = GroupProperties()->Items()->Count();
  // The list is built anew on each calculation, so pointers to earlier button view infos do not
  // survive it.
  vi->Buttons.clear();
  for (Integer i = 0; i < count; ++i) vi->Buttons.push_back(MakeOwned<TcxGroupButtonViewInfo>());
  // Reset before the early return, so a group that has lost its items keeps no stale index.
  vi->PressedButton = vi->HotButton = -1;
  if (count == 0) return;
  // InitButtons supplies the row and column that the positions need, and the positions supply the
  // bounds that the hit test below needs.
  InitButtons(vi);
  CalculateButtonPositions(canvas, vi);
  const bool native = IsButtonNativeStyle();
  const TcxEditButtonTransparency transparency = Style ? Style->ButtonTransparency() : ebtNone;
  TColor background, text;
  GetColorSettings(background, text);
  for (Integer i = 0; i < count; ++i) {
    auto* b = vi->GroupButton(i);
    b->NativeStyle = native;
    // ebtInactive makes a button transparent only while the editor is neither active nor hot.
    b->Transparent = transparency == ebtAlways || (transparency == ebtInactive && !ActiveOrHot);
    b->BackgroundColor = background;
    if (!Enabled) b->State = ebsDisabled;
    else if (b->Bounds.Contains(p)) {
      // With the left button held, an item counts as pressed if the press happened now or if it is
      // the captured one. Dragging from a captured item onto another shows the other as hot, not
      // pressed.
      if (shift.Contains(ssLeft) && (button == 1 || CapturedButton == i)) {
        b->State = ebsPressed;
        vi->PressedButton = i;
      } else {
        b->State = ebsSelected;
        vi->HotButton = i;
      }
    } else {
      b->State = ebsNormal;
    }
    // Must come last, since it reads the State and NativeStyle just set.
    CalculateButtonNativeState(vi, b);
  }
}

// Works in two ways. With a requested width it keeps that width and finds the height, wrapping
// captions if asked to; without one it finds the natural size from the widest caption.
void TcxButtonGroupViewData::CalculateEditSizeForValue(TcxCanvas* canvas, const TcxEditSizeProperties& request,
                                                       TSize&, TcxCustomEditViewInfo* view_info, TSize& size) {
  TcxCustomButtonGroupProperties* props = GroupProperties();
  if (TFont* font = StyleFont()) canvas->ApplyFont(font);
  TSize borders;
  GetBorderSizes(borders);
  // The sample has a capital and a descender, so the line height does not depend on the captions.
  const Integer line = canvas->MeasureTextHeight("Zg") + borders.cy;
  const Integer count = props->Items()->Count();
  // An empty group is still one line high, which also avoids dividing by the rows and columns
  // below.
  if (count == 0) {
    size = TSize(request.Width > 0 ? request.Width : 0, line);
    return;
  }
  const Integer cols = props->GetColumnCount(), rows = props->RowCount();
  TcxButtonGroupMetrics m;
  GetButtonMetrics(true, canvas, m);
  if (request.Width > 0) {
    // The width left for the text in one column. Standalone and non-native, with width 200, 2
    // columns, no content offsets and a glyph 13 wide: (200 - 6) / 2 = 97, less 13 and a gap of 3,
    // makes 81. The lower limit of 1 keeps narrow requests usable for measuring.
    const Integer columnWidth = std::max<Integer>(
        1, (request.Width - InplaceEditContentOffsets.Left - InplaceEditContentOffsets.Right + m.SizeWidthCorrection -
            (cols - 1) * m.ColumnSpacing) / cols - m.GlyphSize.cx - m.GlyphTextGap);
    Integer rowHeight = line;
    if (props->WordWrap())
      for (Integer i = 0; i < count; ++i) {
        const String caption = props->Items()->Item(i)->Caption();
        if (caption.empty()) continue;
        TRect r(0, 0, columnWidth, 0);
        canvas->Canvas()->DrawText(caption, r, DT_CALCRECT | DT_WORDBREAK | DT_LEFT);
        // Rows share one height, so the tallest wrapped caption decides it for all.
        rowHeight = std::max(rowHeight, r.Height() + borders.cy);
      }
    Integer height = rowHeight * rows;
    if (!IsInplace) {
      TRect e;
      // CalculateEditRect needs a view info. If the caller gave none, a temporary one is created
      // and freed at the end of this block.
      std::unique_ptr<TcxCustomEditViewInfo> temp(view_info ? nullptr : Properties->CreateViewInfo());
      CalculateEditRect(canvas, view_info ? view_info : temp.get(), e);
      height += e.Top + e.Bottom;
    }
    size = TSize(request.Width, height);
    return;
  }
  Integer widest = 0;
  for (Integer i = 0; i < count; ++i)
    widest = std::max(widest, canvas->MeasureTextWidth(StripAccelChars(props->Items()->Item(i)->Caption())));
  // With a widest caption of 40, a glyph of 13 and a wide gap of 7, one column takes 60; two
  // columns and the standalone margin of 6 make 126.
  size.cx = (widest + m.GlyphTextGapWide + m.GlyphSize.cx) * cols + (cols - 1) * m.ColumnSpacing + m.SizeMargin;
  size.cy = std::max(m.GlyphSize.cy, line) * rows;
}

void TcxCustomRadioGroupViewData::GetButtonMetrics(bool with_sizes, TcxCanvas*, TcxButtonGroupMetrics& m) {
  const Integer inplace = IsInplace ? 1 : 0;
  // inplace is 0 or 1, so each formula holds two values: the margin is 6 standalone and 1 in a
  // cell, and the width correction below is -6 or -2.
  m.LeftMargin = 6 - 5 * inplace;
  m.WidthCorrection = 4 * inplace - 6;
  m.ColumnSpacing = 0;
  // Callers that only place the buttons stop here. The glyph size, gaps and size margins are not
  // filled in for them and must not be read.
  if (!with_sizes) return;
  const bool native = IsButtonNativeStyle();
  m.GlyphSize = PainterForLookAndFeel(native, Style ? Style->LookAndFeel()->Kind() : lfStandard)->RadioButtonExtent();
  m.GlyphTextGapWide = native ? 5 : 7;
  m.GlyphTextGap = native ? 1 : 3;
  m.SizeMargin = 6 - 5 * inplace;
  m.SizeWidthCorrection = inplace - 6;
}

// Finds the theme state of one button. The result depends on the view info's ItemIndex as well as
// on State, so it has to be worked out again when either changes.
void TcxCustomRadioGroupViewData::CalculateButtonNativeState(TcxButtonGroupViewInfo* view_info,
                                                             TcxGroupButtonViewInfo* b) {
  if (!b->NativeStyle) return;
  auto* vi = static_cast<TcxCustomRadioGroupViewInfo*>(view_info);
  const bool selected = vi->ItemIndex == b->Index;
  Integer id;
  switch (b->State) {
    case ebsDisabled: id = 4; break;
    case ebsPressed: id = 3; break;
    case ebsSelected: id = 2; break;
    default: id = 1;
  }
  b->NativePart = BP_RADIOBUTTON;
  // The theme numbers the unchecked states 1 to 4 and the checked ones 5 to 8 in the same order,
  // so a hot, selected button is 2 + 4 = 6.
  b->NativeState = selected ? id + 4 : id;
  b->PartiallyTransparent = UxIsThemeBackgroundPartiallyTransparent(OpenThemeCached(tcButton), BP_RADIOBUTTON, b->NativeState);
}

void TcxCustomRadioGroupViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                                    Integer button, TShiftState shift,
                                                    TcxCustomEditViewInfo* view_info, bool is_mouse_event) {
  auto* vi = static_cast<TcxCustomRadioGroupViewInfo*>(view_info);
  // Puts the glyph on the left and the caption to its right; GlyphBoundsFor and DrawButtonCaption
  // read it when painting.
  vi->ButtonAlignment = taRightJustify;
  TcxButtonGroupViewData::CalculateViewInfo(canvas, bounds, p, button, shift, view_info, is_mouse_event);
  const bool native = IsButtonNativeStyle();
  vi->GlyphSize =
      PainterForLookAndFeel(native, Style ? Style->LookAndFeel()->Kind() : lfStandard)->RadioButtonExtent();
  vi->SetFillColor(vi->FillColor);
}

void TcxCustomRadioGroupViewData::FillDisplayText(TcxCanvas*, const Variant& edit_value,
                                                  TcxCustomEditViewInfo* view_info) {
  auto* vi = static_cast<TcxCustomRadioGroupViewInfo*>(view_info);
  // With the display text hidden, the first item is marked whatever the value is, so the picture
  // does not reveal the selection.
  vi->ItemIndex = HideDisplayText ? 0 : RadioProperties()->IndexOfValue(edit_value);
  vi->PaintOptions |= PaintOptions & 2;
  // ItemIndex has just changed, and the native states worked out with the layout still belong to
  // the old one.
  for (size_t i = 0; i < vi->Buttons.size(); ++i) CalculateButtonNativeState(vi, vi->GroupButton(Integer(i)));
}

// ---- view info -----------------------------------------------------------------------------------------------------

TRect TcxGroupButtonViewInfo::GlyphBoundsFor(const TSize& glyph, TAlignment alignment, bool paint_copy) {
  // For bounds (10, 20, 100, 41) and a glyph of 13 by 13 the top is 20 + (21 - 13) / 2 = 24, so
  // with right alignment the glyph takes (10, 24, 23, 37). A non-native paint copy moves it one
  // pixel to the right.
  const Integer top = Bounds.Top + (Bounds.Height() - glyph.cy) / 2;
  TRect r = alignment == taRightJustify ? Rect(Bounds.Left, top, Bounds.Left + glyph.cx, top + glyph.cy)
                                        : Rect(Bounds.Right - glyph.cx, top, Bounds.Right, top + glyph.cy);
  if (paint_copy && !NativeStyle) r = TRect(r.Left + 1, r.Top, r.Right + 1, r.Bottom);
  return r;
}

void TcxButtonGroupViewInfo::DrawEditor(TcxCanvas* canvas) {
  TcxGroupBoxViewInfo::DrawEditor(canvas);
  // The buttons are painted here for cells and copies; a standalone group has child buttons.
  if (InPlace || PaintCopy || !Edit)
    for (size_t i = 0; i < Buttons.size(); ++i) PaintButtonAt(canvas, Integer(i));
}

void TcxButtonGroupViewInfo::PaintButtonAt(TcxCanvas* canvas, Integer index) {
  TcxGroupButtonViewInfo* b = GroupButton(index);
  const TRect glyph = b->GlyphBoundsFor(GlyphSize, ButtonAlignment, PaintCopy);
  if (!PaintCopy && !IsBackgroundTransparent()) {
    canvas->PushDeviceState();
    // An opaque glyph is left out of the fill, because it covers its own area and would flicker. A
    // glyph with see-through parts needs the background beneath it and is not excluded.
    if (!IsButtonGlyphTransparent(b)) canvas->ExcludeFromClip(glyph);
    canvas->FillRectColor(b->Bounds, FillColor);
    canvas->PopDeviceState();
  }
  DrawButtonGlyph(canvas, b, glyph);
  DrawButtonCaption(canvas, b, glyph);
}

bool TcxCustomRadioGroupViewInfo::IsButtonGlyphTransparent(TcxGroupButtonViewInfo* b) {
  return IsBackgroundTransparent() || (b->NativeStyle && b->PartiallyTransparent);
}

void TcxCustomRadioGroupViewInfo::DrawButtonGlyph(TcxCanvas* canvas, TcxGroupButtonViewInfo* b, const TRect& glyph) {
  canvas->PushDeviceState();
  // Keeps a glyph that is larger than its button from painting over the neighbours.
  canvas->IntersectClip(b->Bounds);
  // Themes may have been switched off since NativeStyle was calculated, so this is asked again
  // before the theme is used.
  if (b->NativeStyle && CanPaintNatively(true, tcButton)) {
    UxDrawThemeBackground(OpenThemeCached(tcButton), canvas->DeviceContext(), BP_RADIOBUTTON, b->NativeState, glyph,
                          glyph);
  } else {
    PainterForLookAndFeel(false, KindOfButtonStyle(b->Style))
        ->PaintRadioButton(canvas, glyph.Left, glyph.Top, PainterStateOf(b->State), b->Index == ItemIndex, false,
                           IsBackgroundTransparent() ? clNone : b->BackgroundColor, DesignMode);
  }
  canvas->PopDeviceState();
}

void TcxCustomRadioGroupViewInfo::DrawButtonCaption(TcxCanvas* canvas, TcxGroupButtonViewInfo* b,
                                                    const TRect& glyph) {
  if (Font) canvas->ApplyFont(Font);
  // Set after ApplyFont, which would bring back the font's own colour.
  canvas->CurrentFont()->SetColor(TextColor);
  PrepareCanvasFont(canvas);
  TRect r = ButtonAlignment == taRightJustify ? TRect(glyph.Right, b->Bounds.Top, b->Bounds.Right, b->Bounds.Bottom)
                                              : TRect(b->Bounds.Left, b->Bounds.Top, glyph.Left, b->Bounds.Bottom);
  // The side insets are those AdjustCaptionRect uses in place, 3 and 0 for native buttons and 5
  // and 1 for the others, so a caption does not jump when a painted cell turns into a live editor.
  r = b->NativeStyle ? TRect(r.Left + 3, r.Top - 1, r.Right, r.Bottom + 1) : TRect(r.Left + 5, r.Top, r.Right - 1, r.Bottom);
  if (PaintCopy) {
    --r.Top;
    --r.Bottom;
  }
  // DrawTextFlags hold the canvas text flags (ctf...).
  canvas->CurrentBrush()->SetStyle(bsClear);
  canvas->OutputText(b->Caption, r, TcxTextFlags(DrawTextFlags), true);
  canvas->CurrentBrush()->SetStyle(bsSolid);
  if (Focused && !InPlace && b->Index == ItemIndex) {
    TRect m = r;
    canvas->MeasureTextRect(b->Caption, m, TcxTextFlags(DrawTextFlags));
    canvas->SetBrushColor(b->BackgroundColor);
    canvas->DrawFocusFrame(TRect(m.Left - 1, m.Top - 1, m.Right + 1, m.Bottom + 2));
  }
}

// ---- the group button ------------------------------------------------------------------------------------------

TcxCustomRadioGroupButton::TcxCustomRadioGroupButton(TComponent* owner) : TcxRadioButton(owner) {
  // The owner decides whether the button belongs to a group. It enters itself in the group's list
  // here, so CreateButton has only to construct it, and a new button always starts at the end of
  // the list.
  if (TcxCustomRadioGroup* g = Group()) {
    g->buttons_.push_back(this);
    LookAndFeel()->AttachToMaster(g->Style()->LookAndFeel());
  }
}

TcxCustomRadioGroupButton::~TcxCustomRadioGroupButton() {
  // The group may be past its radio part already (freeing its buttons).
  if (auto* g = dynamic_cast<TcxCustomButtonGroup*>(Owner())) {
    auto& list = g->buttons_;
    // The loops that free the last button until the list is empty depend on this removal; without
    // it they would free the same button again.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

TcxCustomRadioGroup* TcxCustomRadioGroupButton::Group() const { return dynamic_cast<TcxCustomRadioGroup*>(Owner()); }

bool TcxCustomRadioGroupButton::IsInplace() { return Group() && Group()->InPlace(); }
bool TcxCustomRadioGroupButton::IsNativeStyle() {
  return Group() && CanPaintNatively(Group()->Style()->LookAndFeel()->NativeStyle(), tcButton);
}
bool TcxCustomRadioGroupButton::IsTransparent() { return Group() && Group()->IsTransparent(); }
// Switches off the parent background, so a button that is not transparent fills itself with the
// colour that UpdateButtonsStyle gave it.
bool TcxCustomRadioGroupButton::UsesParentBackground() { return false; }

bool TcxCustomRadioGroupButton::ExecuteAction(TBasicAction* action) {
  return TcxRadioButton::ExecuteAction(action) || (Group() && Group()->DataBinding()->ExecuteAction(action));
}

bool TcxCustomRadioGroupButton::UpdateAction(TBasicAction* action) {
  return TcxRadioButton::UpdateAction(action) || (Group() && Group()->DataBinding()->UpdateAction(action));
}

bool TcxCustomRadioGroupButton::CanFocus() { return TcxRadioButton::CanFocus() && Group() && Group()->CanFocus(); }

void TcxCustomRadioGroupButton::SetChecked(bool v) {
  TcxRadioButton::SetChecked(v);
  // In a cell, checking the button is itself the choice and goes to the group at once. A
  // standalone group is told through DoEnter instead.
  if (v && IsInplace()) SelectInGroup();
}

// Makes this button the group's selection by its place in buttons_, which matches the item index.
// A focused button acts for the user and needs the group's CanModify; without the focus the change
// comes from code and goes through. Assigning the index can run handlers that free the group,
// hence the weak reference.
void TcxCustomRadioGroupButton::SelectInGroup() {
  TcxCustomRadioGroup* g = Group();
  if (!g) return;
  TWeakRef<TcxCustomRadioGroup> group(g);
  g->LockChangeEvents(true);
  {
    Finally unlock{[&] { if (group) g->LockChangeEvents(false); }};
    if (!Focused() || g->CanModify()) {
      const bool saved = g->UserChange();
      // The group reads this flag in ApplyValueAndIndex, where a change not made by the user
      // clears the modified mark. The previous setting is put back afterwards.
      g->SetUserChange(Focused());
      const auto& list = g->buttons_;
      g->SetItemIndex(Integer(std::find(list.begin(), list.end(), this) - list.begin()));
      if (group) g->SetUserChange(saved);
    }
    // With ImmediatePost the value is posted on selection instead of on leaving, provided posting
    // is possible and validation succeeds.
    if (group && Focused() && g->ActiveProperties()->ImmediatePost() && g->CanPostEditValue() &&
        g->ValidateEdit(true))
      g->PostEditValue();
  }
}

void TcxCustomRadioGroupButton::CNCommand(TMessage& m) {
  // The click handling can cause another command message for this button; the flag keeps it from
  // being handled inside itself.
  if (inClickNotification_) return;
  TcxCustomRadioGroup* g = Group();
  inClickNotification_ = true;
  TWeakRef<TcxCustomRadioGroupButton> self(this);
  try {
    // A click on an unchecked button is dropped if the group cannot be edited, so the check mark
    // does not move away from the value.
    if (Checked() || (g && g->IsEditableEffective() && g->CanModify())) TcxRadioButton::CNCommand(m);
  } catch (const Exception&) {
    // Handled here so that execution goes on to the line that clears the flag; an escaping
    // exception would leave the button deaf to later clicks.
    if (Application) Application->HandleException(this);
  }
  if (self && !IsFreed()) inClickNotification_ = false;
}

// The arrows are the group's (moving across its columns), standalone too: the form would
// move them through the tab order instead. In place Tab (without Ctrl) is wanted as well.
void TcxCustomRadioGroupButton::WMGetDlgCode(TMessage& m) {
  TcxRadioButton::WMGetDlgCode(m);
  m.Result |= DLGC_WANTARROWS;
  if (IsInplace() && !(GetKeyState(VK_CONTROL) & 0x8000)) m.Result |= DLGC_WANTTAB;
}

// The group has the first say. A key of 0 afterwards means that it used the key up, as
// DoEditKeyDown does with the arrows, and the button must not see it.
void TcxCustomRadioGroupButton::KeyDown(Word& key, TShiftState shift) {
  if (TcxCustomRadioGroup* g = Group()) {
    g->KeyDown(key, shift);
    if (key == 0) return;
  }
  TcxRadioButton::KeyDown(key, shift);
}

void TcxCustomRadioGroupButton::KeyPress(char32_t& key) {
  TcxCustomRadioGroup* g = Group();
  // Space and Backspace are discarded for a group that cannot be edited, before either the group
  // or the button can act on them.
  if ((key == U'\b' || key == U' ') && g && !g->IsEditableEffective()) key = 0;
  if (key != 0 && g) g->KeyPress(key);
  if (key != 0) TcxRadioButton::KeyPress(key);
}

void TcxCustomRadioGroupButton::KeyUp(Word& key, TShiftState shift) {
  if (TcxCustomRadioGroup* g = Group()) {
    g->KeyUp(key, shift);
    if (key == 0) return;
  }
  TcxRadioButton::KeyUp(key, shift);
}

// Entering selects through the group (which asks CanModify), not by checking the button
// itself: a read-only group keeps its value when a button takes the focus.
void TcxCustomRadioGroupButton::DoEnter() {
  TRadioButton::DoEnter();
  TcxCustomRadioGroup* g = Group();
  if (!g) return;
  g->RefreshStateAtCursor(false);
  // In a cell, taking the focus alone must not change the value, so nothing is selected here.
  if (Checked() || g->InPlace()) return;
  TWeakRef<TcxCustomRadioGroupButton> self(this);
  SelectInGroup();
  // Selected on entering: one click, as the button's own entering gives.
  if (self && !IsFreed() && Checked() && !ComponentState().Contains(csLoading)) Click();
}

void TcxCustomRadioGroupButton::DoExit() {
  TcxRadioButton::DoExit();
  if (TcxCustomRadioGroup* g = Group()) g->RefreshStateAtCursor(false);
}

void TcxCustomRadioGroupButton::Click() {
  TcxRadioButton::Click();
  TcxCustomRadioGroup* g = Group();
  // Clicks caused by streaming are not passed on, so the group's click event does not fire while
  // it is loaded.
  if (g && !g->ComponentState().Contains(csLoading) && !g->ComponentState().Contains(csReading)) g->Click();
}

void TcxCustomRadioGroupButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomRadioGroupButton> self(this);
  TcxRadioButton::MouseDown(button, shift, x, y);
  // The group expects its own coordinates: a point (3, 4) on a button at (6, 17) becomes (9, 21).
  // The move, release and drag methods shift theirs the same way.
  if (self && !IsFreed() && Group()) Group()->MouseDown(button, shift, x + Left(), y + Top());
}

void TcxCustomRadioGroupButton::MouseMove(TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomRadioGroupButton> self(this);
  TcxRadioButton::MouseMove(shift, x, y);
  if (self && !IsFreed() && Group()) Group()->MouseMove(shift, x + Left(), y + Top());
}

void TcxCustomRadioGroupButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomRadioGroupButton> self(this);
  TcxRadioButton::MouseUp(button, shift, x, y);
  if (self && !IsFreed() && Group()) Group()->MouseUp(button, shift, x + Left(), y + Top());
}

void TcxCustomRadioGroupButton::WndProc(TMessage& m) {
  TcxCustomRadioGroup* g = Group();
  if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && g && g->DragMode() == dmAutomatic &&
      !g->ComponentState().Contains(csDesigning) && !TDragManager::Instance().Active()) {
    // With automatic dragging it is the group that is dragged. The message ends here, so the
    // button neither captures the mouse nor gets checked.
    g->BeginDrag(false);
    return;
  }
  TcxRadioButton::WndProc(m);
}

void TcxCustomRadioGroupButton::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  if (TcxCustomRadioGroup* g = Group())
    g->DragOver(source, x + Left(), y + Top(), state, accept);
  else
    TcxRadioButton::DragOver(source, x, y, state, accept);
}

void TcxCustomRadioGroupButton::DragDrop(TObject* source, Integer x, Integer y) {
  if (TcxCustomRadioGroup* g = Group())
    g->DragDrop(source, x + Left(), y + Top());
  else
    TcxRadioButton::DragDrop(source, x, y);
}

// ---- the button group control ------------------------------------------------------------------------------

TcxCustomButtonGroup::TcxCustomButtonGroup(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomGroupBox(owner, in_place, properties_class) {
  SetAutoSize(false);
  SetTabStop(true);
}

TcxCustomButtonGroup::~TcxCustomButtonGroup() {
  // The buttons are freed in this destructor because their own destructors remove them from
  // buttons_, which must still exist then.
  destroyingButtons_ = true;
  while (!buttons_.empty()) buttons_.back()->Free();
}

Integer TcxCustomButtonGroup::FocusedButtonIndex() {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->Focused()) return Integer(i);
  return -1;
}

bool TcxCustomButtonGroup::HasFocusInside() { return Focused() || FocusedButtonIndex() >= 0; }

void TcxCustomButtonGroup::InitializeButton(TcxRadioButton* button) {
  button->SetParentShowHint(false);
  button->SetDragMode(DragMode());
  button->SetDragKind(DragKind());
  // The parent comes last, so the drag settings are already there when the button gets a window.
  button->SetParent(this);
}

void TcxCustomButtonGroup::SetDragMode(TDragMode v) {
  TcxCustomGroupBox::SetDragMode(v);
  // InitializeButton covers buttons made later; those already present have to be told here.
  for (TcxRadioButton* b : buttons_) b->SetDragMode(v);
}

void TcxCustomButtonGroup::SetDragKind(TDragKind v) {
  TcxCustomGroupBox::SetDragKind(v);
  for (TcxRadioButton* b : buttons_) b->SetDragKind(v);
}

// Lets the click that opened the cell editor also take effect on the button under the pointer, so
// that one click is enough to choose an item.
void TcxCustomButtonGroup::ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& edit_data) {
  TWeakRef<TcxCustomButtonGroup> self(this);
  ActivateInPlace(edit_data);
  if (!self || IsFreed()) return;
  TPoint p(x, y);
  // The point arrives in the parent's coordinates and is converted to the group's, in which the
  // buttons' bounds are given.
  if (Parent()) p = ScreenToClient(Parent()->ClientToScreen(p));
  for (TcxRadioButton* b : buttons_) {
    if (!b->BoundsRect().Contains(p) || !b->HandleAllocated()) continue;
    // The message is aimed at the button's centre, with y in the high word and x in the low one: a
    // button of 80 by 20 gets 10 and 40.
    const LPARAM centre = LPARAM((DWORD(WORD(b->Height() / 2)) << 16) | WORD(b->Width() / 2));
    SendMessage(b->Handle(), shift.Contains(ssLeft) ? WM_LBUTTONDOWN : WM_LBUTTONUP, ShiftStateToMouseKeys(shift),
                centre);
    // Leaves the loop at once, because handling the message may have changed the list being
    // walked.
    return;
  }
}

// Brings the number of buttons in line with the items. When the item list reports a single
// insertion or deletion, just that button is added or freed and the others keep their check and
// focus.
void TcxCustomButtonGroup::SetButtonCount(Integer count) {
  TcxButtonGroupItems* items = GroupProperties()->Items();
  if (items->Changing()) {
    if (items->ChangeAction() == cxbgItemAdded) {
      InitializeButton(CreateButton());
      // The new button stands at its item's place in the list.
      const Integer index = items->ChangedItemIndex();
      // A new button has appended itself at the end. If its item was inserted earlier, the button
      // moves to the same index, since buttons_[i] has to stand for item i.
      if (index >= 0 && index < Integer(buttons_.size()) - 1) {
        TcxRadioButton* b = buttons_.back();
        buttons_.pop_back();
        buttons_.insert(buttons_.begin() + index, b);
      }
    } else if (items->ChangeAction() == cxbgItemDeleted) {
      const Integer index = items->ChangedItemIndex();
      // Frees the deleted item's own button. Dropping the last one instead would leave the
      // remaining check marks one item off.
      if (index >= 0 && index < Integer(buttons_.size())) buttons_[size_t(index)]->Free();
    }
    // The loops below serve changes without details, such as update blocks and the first creation,
    // and correct a number that still does not fit.
    if (Integer(buttons_.size()) == count) return;
  }
  while (Integer(buttons_.size()) > count) buttons_.back()->Free();
  while (Integer(buttons_.size()) < count) InitializeButton(CreateButton());
}

void TcxCustomButtonGroup::ArrangeButtons() {
  TcxButtonGroupViewInfo* vi = ButtonsViewInfo();
  if (!vi) return;
  // Stops at the shorter list, as the view info can still describe an earlier number of items.
  for (size_t i = 0; i < buttons_.size() && i < vi->Buttons.size(); ++i)
    buttons_[i]->SetBoundsRect(vi->Buttons[i]->Bounds);
}

void TcxCustomButtonGroup::UpdateButtonsStyle() {
  TcxContainerStyle* style = StyleForCurrentState();
  for (TcxRadioButton* b : buttons_) {
    b->SetColor(style->Color());
    // The typeface comes from the group's own style, while the two colours follow its current
    // state.
    b->Font()->Assign(Style()->Font());
    b->Font()->SetColor(style->Font()->Color());
  }
}

void TcxCustomButtonGroup::SynchronizeButtons() {
  TcxButtonGroupItems* items = GroupProperties()->Items();
  // The buttons exist only while the control has a window (CreateWnd makes them).
  if (!HandleAllocated()) {
    while (!buttons_.empty()) buttons_.back()->Free();
    return;
  }
  SetButtonCount(items->Count());
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // A button is usable only if both the group and its item are enabled.
    buttons_[i]->SetEnabled(Enabled() && items->Item(Integer(i))->Enabled());
    buttons_[i]->SetCursor(Cursor());
  }
  RefreshStateAtCursor(false);
}

void TcxCustomButtonGroup::PropertiesChanged(TcxCustomEditProperties* properties) {
  TcxCustomGroupBox::PropertiesChanged(properties);
  // While the form is being read the items arrive one at a time; TcxCustomRadioGroup::Loaded
  // synchronizes once when they are complete.
  if (!ComponentState().Contains(csReading) && !ComponentState().Contains(csDestroying)) SynchronizeButtons();
}

// Runs after each change of state. The inherited call recalculates the view info, then the display
// text is filled in again so that the selection is marked, and finally the new bounds and colours
// go to the child buttons. Handlers may free the group on the way, in which case the result is
// false.
bool TcxCustomButtonGroup::RefreshState(const TPoint& p, Integer button, TShiftState shift, bool is_mouse_event) {
  TWeakRef<TcxCustomButtonGroup> self(this);
  const bool result = TcxCustomGroupBox::RefreshState(p, button, shift, is_mouse_event);
  if (!self || IsFreed()) return false;
  if (TcxButtonGroupViewInfo* vi = ButtonsViewInfo()) {
    std::unique_ptr<TcxCustomEditViewData> data(GetEffectiveProperties()->CreateViewData(
        dynamic_cast<TcxCustomEditStyle*>(StyleForCurrentState()), InPlace()));
    data->FillDisplayText(SharedScreenCanvas(), ReadEditValue(), vi);
  }
  ArrangeButtons();
  UpdateButtonsStyle();
  return result;
}

void TcxCustomButtonGroup::CreateWnd() {
  TcxCustomGroupBox::CreateWnd();
  // Needs the window that the inherited call has just created, since SynchronizeButtons frees the
  // buttons if there is none.
  SynchronizeButtons();
  SynchronizeDisplayValue();
}

void TcxCustomButtonGroup::CMEnabledChanged(TMessage& m) {
  TcxCustomGroupBox::CMEnabledChanged(m);
  SynchronizeButtons();
}

// Moves the focus with the arrow keys through a grid filled column by column. With 7 buttons in 3
// rows, button 4 is in column 1, row 1: Left goes to 1, Up to 3 and Down to 5, while Right would
// be 7, which does not exist, so the key goes to the inherited method.
void TcxCustomButtonGroup::DoEditKeyDown(Word& key, TShiftState shift) {
  const Integer f = FocusedButtonIndex();
  if (f < 0) return;
  const Integer rows = GroupProperties()->RowCount();
  const Integer n = Integer(buttons_.size());
  if (rows <= 0) return;
  const Integer c = f / rows, r = f % rows;
  // The last column may be shorter: with 7 buttons in 3 rows, column 2 holds min(3, 7 - 6) = 1
  // button.
  const Integer inColumn = std::min(rows, n - c * rows);
  Integer target = -1;
  switch (key) {
    case VK_LEFT: if (c > 0) target = f - rows; break;
    case VK_UP: if (r > 0) target = f - 1; break;
    case VK_RIGHT: if (f + rows < n) target = f + rows; break;
    case VK_DOWN: if (r < inColumn - 1) target = f + 1; break;
  }
  if (target >= 0) {
    if (buttons_[size_t(target)]->CanFocus()) buttons_[size_t(target)]->SetFocus();
    // Tells the button's KeyDown that the key is used up, even when the target could not take the
    // focus.
    key = 0;
    return;
  }
  TcxCustomGroupBox::DoEditKeyDown(key, shift);
}

// ---- the radio group control ----------------------------------------------------------------------------------

TcxCustomRadioGroup::TcxCustomRadioGroup(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomButtonGroup(owner, in_place, properties_class) {
  ControlStyle() = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable,
                                 csParentBackground};
  SetBounds(Left(), Top(), 185, 105);
}

// While one of these states holds, an index that is set is only remembered in keptIndex_, because
// the items may not be complete yet.
bool TcxCustomRadioGroup::Busy() const {
  const auto& s = ComponentState();
  return s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csUpdating);
}

// Answers from one of three sources: the remembered index while loading or designing, the edit
// value while there are no buttons, and otherwise the checked button. Code that changes the
// selection must keep all three in agreement.
Integer TcxCustomRadioGroup::ItemIndex() {
  if (Busy() || ComponentState().Contains(csDesigning)) return keptIndex_;
  // Without a window there are no buttons yet: the value tells.
  if (buttons_.empty()) return ActiveProperties()->IndexOfValue(ReadEditValue());
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->Checked()) return Integer(i);
  return -1;
}

void TcxCustomRadioGroup::SetItemIndex(Integer v) {
  if (!Busy()) {
    const Integer count = ActiveProperties()->Items()->Count();
    // With 3 items, 7 becomes 2 and -5 becomes -1, which means no selection. While the items are
    // changing the two lists can differ in length, so the larger one sets the limit.
    v = std::clamp<Integer>(v, -1, std::max<Integer>(count, buttons_.empty() ? count : Integer(buttons_.size())) - 1);
    ApplyValueAndIndex(DisplayToEditValue(v), v);
  }
  // At design time the index is both applied and remembered, because ItemIndex reads keptIndex_
  // there. While busy it is remembered only, and Loaded applies it.
  if (Busy() || ComponentState().Contains(csDesigning)) keptIndex_ = v;
}

// Entry by value. SetItemIndex comes from the index, and both meet in ApplyValueAndIndex, so value
// and check mark change together.
void TcxCustomRadioGroup::InternalSetEditValue(const Variant& value, bool) {
  ApplyValueAndIndex(value, ActiveProperties()->IndexOfValue(value));
}

void TcxCustomRadioGroup::ApplyValueAndIndex(const Variant& value, Integer index) {
  TWeakRef<TcxCustomRadioGroup> self(this);
  LockChangeEvents(true);
  {
    // Unlocks the change events on each way out, including the early return, but only if the group
    // still exists.
    Finally unlock{[&] { if (self && !IsFreed()) LockChangeEvents(false); }};
    TcxCustomButtonGroup::InternalSetEditValue(value, true);
    if (!self || IsFreed()) return;
    // ItemIndex can answer from keptIndex_ at design time and match although the button is not
    // checked, so the button itself is looked at too.
    if (ItemIndex() != index || (HandleAllocated() && index >= 0 && index < Integer(buttons_.size()) &&
                                 !buttons_[size_t(index)]->Checked())) {
      SelectButton(index);
      NotifyChange();
    } else if (!UserChange()) {
      // The selection was already right and the change came from code, so it does not count as an
      // edit.
      SetModifiedFlag(false);
    }
  }
  if (self && !IsFreed()) RefreshStateAtCursor(false);
}

// Moves the check mark alone, without touching the value and without firing clicks. An index
// beyond the buttons checks nothing.
void TcxCustomRadioGroup::SelectButton(Integer index) {
  if (index < 0) {
    // Checking a button clears its neighbours, but for -1 no button gets checked, so the present
    // mark has to be removed by hand.
    for (TcxRadioButton* b : buttons_)
      if (b->Checked()) {
        b->SetClicksDisabled(true);
        b->SetChecked(false);
        b->SetClicksDisabled(false);
      }
  } else if (index < Integer(buttons_.size())) {
    TcxRadioButton* b = buttons_[size_t(index)];
    b->SetClicksDisabled(true);
    // The qualified call bypasses TcxCustomRadioGroupButton::SetChecked, which in a cell would
    // call SelectInGroup and come back here.
    static_cast<TRadioButton*>(b)->TRadioButton::SetChecked(true);
    b->SetClicksDisabled(false);
    // If one of the group's buttons has the focus, it follows the selection, so that the arrow
    // keys go on from the selected item.
    if (HasFocusInside() && !Focused() && b->CanFocus() && !b->Focused()) b->SetFocus();
  }
  if (Busy() || ComponentState().Contains(csDesigning)) keptIndex_ = index;
}

TcxRadioButton* TcxCustomRadioGroup::CreateButton() { return new TcxCustomRadioGroupButton(this); }

void TcxCustomRadioGroup::SynchronizeButtons() {
  // Taken before buttons are added or freed, for comparison afterwards.
  const Integer before = ItemIndex();
  TcxCustomButtonGroup::SynchronizeButtons();
  TcxRadioGroupItems* items = ActiveProperties()->Items();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetCaption(items->Item(Integer(i))->Caption());
    buttons_[i]->SetWordWrap(ActiveProperties()->WordWrap());
  }
  if (!Busy()) {
    const Integer index = ActiveProperties()->IndexOfValue(ReadEditValue());
    // The edit value decides which button is checked. With items A, B and C and the value "C",
    // deleting A moves the match from 2 to 1, so the selection is made again for the new index.
    if (index != ItemIndex() || before != ItemIndex()) SelectButton(index);
  }
  ArrangeButtons();
  UpdateButtonsStyle();
}

void TcxCustomRadioGroup::UpdateButtonsStyle() {
  TcxCustomButtonGroup::UpdateButtonsStyle();
  TcxButtonGroupViewInfo* vi = ButtonsViewInfo();
  // InitButtons gives the same style to all buttons, so the first one speaks for the rest.
  const TcxLookAndFeelKind kind =
      vi && !vi->Buttons.empty() ? KindOfButtonStyle(vi->Buttons[0]->Style) : lfStandard;
  for (TcxRadioButton* b : buttons_) {
    b->LookAndFeel()->SetKind(kind);
    // Comes after the inherited call, which has given the buttons the colour of the group's state;
    // a single disabled item in an enabled group gets its own colour here.
    if (!b->Enabled()) b->Font()->SetColor(StyleDisabled()->Font()->Color());
    b->SetTransparent(Transparent());
  }
}

void TcxCustomRadioGroup::ActivateInPlace(TcxCustomEditData*& edit_data) {
  TWeakRef<TcxCustomRadioGroup> self(this);
  TcxCustomButtonGroup::ActivateInPlace(edit_data);
  if (!self || IsFreed()) return;
  // Without a selection the index -1 becomes 0, so the first button receives the focus.
  const Integer index = std::max<Integer>(ItemIndex(), 0);
  if (index < Integer(buttons_.size()) && buttons_[size_t(index)]->CanFocus()) buttons_[size_t(index)]->SetFocus();
}

void TcxCustomRadioGroup::Dispatch(TMessage& m) {
  if (m.Msg == CM_CXRADIOGROUPFOCUSITEM) {
    // The message carries a button index, and one out of range is ignored.
    const Integer i = Integer(m.WParam);
    if (i >= 0 && i < Integer(buttons_.size()) && buttons_[size_t(i)]->CanFocus()) buttons_[size_t(i)]->SetFocus();
    return;
  }
  TcxCustomButtonGroup::Dispatch(m);
}

void TcxCustomRadioGroup::GetTabOrderList(std::vector<TWinControl*>& list) {
  TcxCustomButtonGroup::GetTabOrderList(list);
  // Tab goes into the group's buttons (the checked one is the tab stop), not the group.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](TWinControl* w) {
                              return w == this ||
                                     std::find(buttons_.begin(), buttons_.end(), w) != buttons_.end();
                            }),
             list.end());
  // The group and its buttons were taken out above, so adding the enabled ones here lists none
  // twice. Without a selected item no button is added.
  if ((TabStop() || HasFocusInside()) && ItemIndex() != -1)
    for (TcxRadioButton* b : buttons_)
      if (b->Enabled()) list.push_back(b);
}

void TcxCustomRadioGroup::CMDialogChar(TMessage& m) {
  if (IsAccel(char32_t(m.WParam), Caption()) && CanFocus()) {
    if (!buttons_.empty()) {
      // The group's accelerator leads to the selected button, or to the first if there is none.
      // Entering a button selects it, so in the second case the first item also becomes the
      // selection if the group can be modified.
      TcxRadioButton* target = ItemIndex() >= 0 ? buttons_[size_t(ItemIndex())] : buttons_.front();
      if (target->CanFocus()) target->SetFocus();
    }
    m.Result = 1;
    return;
  }
  TcxCustomButtonGroup::CMDialogChar(m);
}

// Finishes reading in a fixed order: the default value, then the index remembered from the form,
// then the buttons. Change events and value assignment are locked meanwhile, so loading does not
// look like an edit.
void TcxCustomRadioGroup::Loaded() {
  TcxCustomButtonGroup::Loaded();
  TWeakRef<TcxCustomRadioGroup> self(this);
  LockChangeEvents(true);
  LockValueAssignment(true);
  {
    Finally unlock{[&] { if (self && !IsFreed()) { LockValueAssignment(false); LockChangeEvents(false, false); } }};
    // A group tied to a data store takes its value from there. The inherited setter is named
    // outright, so only the value is stored and no button is selected yet.
    if (!DataBinding()->GetDefaultValuesProvider()->IsDataStorage())
      TcxCustomButtonGroup::InternalSetEditValue(ActiveProperties()->DefaultValue(), false);
    // The group is no longer busy after the inherited Loaded, so the index kept while reading can
    // now be applied.
    if (self && !IsFreed()) SetItemIndex(keptIndex_);
  }
  if (!self || IsFreed()) return;
  SynchronizeButtons();
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxRadioGroupProperties) {
  using P = TcxRadioGroupProperties;
  p.Int("Columns", &P::Columns, &P::SetColumns).Default(1);
  p.Str("DefaultCaption", &P::DefaultCaption, &P::SetDefaultCaption).Stored(&P::IsDefaultCaptionStored);
  p.Var("DefaultValue", &P::DefaultValue, &P::SetDefaultValue).Stored(&P::IsDefaultValueStored);
  p.Object("Items", &P::Items, &P::SetItems, TcxRadioGroupItems::StaticClass());
  p.Bool("WordWrap", &P::WordWrap, &P::SetWordWrap).Default(false);
  p.Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost).Default(false);
  // The getter is not a const method while the accessor receives a const object, hence the cast.
  p.Bool("ReadOnly", [](const P* o) { return const_cast<P*>(o)->ReadOnly(); }, &P::SetReadOnly).Default(false);
  // The events are members of a base class; the cast turns the pointer into one for this class, as
  // the registration expects.
  p.Event("OnChange", static_cast<TNotifyEvent P::*>(&TcxCustomEditProperties::OnChange));
  p.Event("OnEditValueChanged", static_cast<TNotifyEvent P::*>(&TcxCustomEditProperties::OnEditValueChanged));
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxRadioGroup) {
  p.Object("Properties", &TcxRadioGroup::Properties, &TcxRadioGroup::SetProperties,
           TcxRadioGroupProperties::StaticClass());
  // The default of -1 stands for no selection, the same value that SetItemIndex and SelectButton
  // use.
  p.Int("ItemIndex", [](const TcxRadioGroup* o) { return const_cast<TcxRadioGroup*>(o)->ItemIndex(); },
        &TcxRadioGroup::SetItemIndex)
      .Default(-1);
  p.Enum("Alignment", &TcxRadioGroup::Alignment, &TcxRadioGroup::SetAlignment, TypeInfoOfCaptionAlignment())
      .Default(alTopLeft);
  p.Str("Caption", [](const TcxRadioGroup* o) { return o->Caption(); },
        [](TcxRadioGroup* o, const String& v) { o->SetCaption(v); });
  // Agrees with the TcxCustomButtonGroup constructor, which turns the tab stop on; change both
  // together.
  p.Bool("TabStop", &TcxRadioGroup::TabStop, &TcxRadioGroup::SetTabStop).Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryRadioGroupItem) {
  p.Object("Properties", &TcxEditRepositoryRadioGroupItem::Properties, &TcxEditRepositoryRadioGroupItem::SetProperties, TcxRadioGroupProperties::StaticClass());
}

void InitializeCxRadioGroup() {
  InitUnit(
      "cxRadioGroup",
      [] {
        // The group box is the base of the group control, so its unit is set up before the classes
        // here are registered.
        InitializeCxGroupBox();
        InitializeCxCheckBox();
        RegisterEditorClasses(TcxRadioGroup::StaticClass(), TcxRadioGroupProperties::StaticClass(),
                              TcxEditRepositoryRadioGroupItem::StaticClass(),
                              LoadReplaceableResString(scxSEditRepositoryRadioGroupItem));
        // The radio button is an ordinary control and not an editor with properties, so it is
        // registered as a class only.
        RegisterClass(TcxRadioButton::StaticClass());
      },
      [] { UnregisterEditorClasses(TcxRadioGroupProperties::StaticClass()); });
}

}  // namespace korvan

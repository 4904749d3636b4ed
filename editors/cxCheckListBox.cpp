/*
 * Implements a list box whose rows carry checks, and keeps those checks and a single EditValue in
 * step in both directions. Mouse and keyboard input ends in ToggleItem, which sets an item's
 * state; the item then has the outer control encode the states of the whole collection into the
 * value. A value set by the program or by the data binding goes the other way and is decoded into
 * the states. Changes to the collection arrive in ItemsUpdated, which fits the inner list's rows
 * to the items and uses statesDerived_ to decide whether value or states are the source.
 */
#include "editors/cxCheckListBox.h"

#include <algorithm>

#include "data/cxVariants.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {

// The same value of the same type (a change of type counts as a change).
bool SameExactly(const Variant& a, const Variant& b) {
  // The type test comes first, so an integer 1 and a string "1" differ even where a loose
  // comparison would match them. Two nulls, or two empties, are equal without their contents being
  // compared.
  return a.VarType() == b.VarType() && (a.IsNull() || a.IsEmpty() || VariantsCompareEqual(a, b));
}

}  // namespace

// ---- item --------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCheckListBoxItem) {
  using I = TcxCheckListBoxItem;
  // The defaults here repeat the initial values of the fields in the header (true, -1,
  // cbsUnchecked, 0). Change both together, since streaming leaves out a property that equals its
  // default.
  p.Bool("Enabled", &I::Enabled, &I::SetEnabled).Default(true);
  p.Int("ImageIndex", &I::ImageIndex, &I::SetImageIndex).Default(-1);
  p.Enum("State", &I::State, &I::SetState, CheckBoxStateTypeInfo())
      .Default(cbsUnchecked);
  p.Int("Tag", &I::Tag, &I::SetTag).Default(0);
  p.Str("Text", &I::Text, &I::SetText);
}

// EnterItemConstruction runs as the argument of the base constructor, the last moment before that
// constructor adds the half-built item to the collection. A collection of another class fails the
// cast in both calls and is left alone.
TcxCheckListBoxItem::TcxCheckListBoxItem(TCollection* collection)
    : TCollectionItem(TcxCheckListBoxItems::EnterItemConstruction(collection)) {
  if (auto* items = dynamic_cast<TcxCheckListBoxItems*>(collection)) items->LeaveItemConstruction();
}

TcxCustomInnerCheckListBox* TcxCheckListBoxItem::List() const {
  auto* items = dynamic_cast<TcxCheckListBoxItems*>(Collection());
  return items ? items->List() : nullptr;
}

// The state is copied after text, enabled flag and image. Each of those setters can reach
// ItemsUpdated, which decodes an EditValue set from outside over the item states, so a state
// copied earlier could be lost again.
void TcxCheckListBoxItem::Assign(TPersistent* source) {
  if (auto* item = dynamic_cast<TcxCheckListBoxItem*>(source)) {
    SetText(item->Text());
    SetEnabled(item->Enabled());
    SetImageIndex(item->ImageIndex());
    itemObject_ = item->ItemObject();
    SetState(item->State());
    tag_ = item->Tag();
    return;
  }
  TCollectionItem::Assign(source);
}

void TcxCheckListBoxItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed(false);
}

void TcxCheckListBoxItem::SetImageIndex(Integer v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Changed(false);
}

// The grayed state is replaced before the comparison, so setting cbsGrayed on an unchecked item in
// the integer format changes nothing and raises no event. An item without a list just stores its
// state.
void TcxCheckListBoxItem::SetState(TcxCheckBoxState v) {
  TcxCustomInnerCheckListBox* list = List();
  TcxCustomCheckListBox* box = list ? list->CheckListBox() : nullptr;
  // The integer format has no grayed state.
  if (v == cbsGrayed && box && box->EditValueFormat() == cvfInteger) v = cbsUnchecked;
  if (v == state_) return;
  state_ = v;
  // Inside the items' update bracket the whole collection is brought up once at its end.
  if (!list || Collection()->UpdateCount() > 0) return;
  list->InvalidateItem(Index());
  if (box && !list->CheckItems()->StatesLocked()) box->EncodeValue();
}

void TcxCheckListBoxItem::SetText(const String& v) {
  if (v == text_) return;
  text_ = v;
  TcxCustomInnerCheckListBox* list = List();
  // The row is written here only if it exists and no update bracket is open; otherwise
  // ItemsUpdated fills in the text when it handles the whole collection.
  if (list && Collection()->UpdateCount() == 0 && Index() < list->Items()->Count()) {
    list->Items()->SetStrings(Index(), v);
    if (TcxCustomCheckListBox* box = list->CheckListBox(); box && box->CheckSorted()) box->SortItems();
  }
  Changed(false);
}

// ---- items -------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCheckListBoxItems)

TcxCheckListBoxItems::TcxCheckListBoxItems(TcxCustomInnerCheckListBox* list)
    : TOwnedCollection(list, TcxCheckListBoxItem::StaticClass()), list_(list) {}

// Text first, state last: the text change may decode the current EditValue over the states, and
// the state set afterwards is then encoded into the value.
TcxCheckListBoxItem* TcxCheckListBoxItems::AddCheckItem(const String& text, TcxCheckBoxState state) {
  TcxCheckListBoxItem* item = AddCheckItem();
  item->SetText(text);
  item->SetState(state);
  return item;
}

Integer TcxCheckListBoxItems::IndexOfText(const String& text) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiCompareText(Item(i)->Text(), text) == 0) return i;
  return -1;
}

// Brackets nest: after two BeginStatesUpdate calls the first release only lowers the count to 1,
// the second reaches 0 and reports the change. A release without a matching begin is ignored, as
// the count stays at 0.
void TcxCheckListBoxItems::EndStatesUpdate(bool notify) {
  if (statesLock_ > 0 && --statesLock_ == 0 && notify) Changed();
}

// Static and passing its argument through, so that it can be called inside an initializer, before
// there is an item to call it on.
TCollection* TcxCheckListBoxItems::EnterItemConstruction(TCollection* c) {
  if (auto* items = dynamic_cast<TcxCheckListBoxItems*>(c)) ++items->constructing_;
  return c;
}

// The counter drops before Changed() is called, because Update returns early as long as it is
// above zero.
void TcxCheckListBoxItems::LeaveItemConstruction() {
  if (--constructing_ == 0) Changed();
}

void TcxCheckListBoxItems::Clear() {
  TOwnedCollection::Clear();
  // Inside an update bracket the change reaches the list only at its end, where items added
  // meanwhile would take over the old rows: the row selected among the old items would stay
  // selected among the new ones.
  if (list_ && !list_->ComponentState().Contains(csDestroying)) {
    list_->Items()->Clear();
    list_->ClearHotCheck();
  }
}

// A null item stands for the whole collection and is passed on as such; ItemsUpdated treats the
// two cases differently.
void TcxCheckListBoxItems::Update(TCollectionItem* item) {
  TOwnedCollection::Update(item);
  if (constructing_ > 0) return;
  if (TcxCustomCheckListBox* box = list_ ? list_->CheckListBox() : nullptr)
    box->ItemsUpdated(static_cast<TcxCheckListBoxItem*>(item));
}

// ---- inner check list box --------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomInnerCheckListBox)

TcxCustomInnerCheckListBox::TcxCustomInnerCheckListBox(TComponent* owner)
    : TcxInnerListBox(owner), items_(MakeOwned<TcxCheckListBoxItems>(this)) {
  style_ = lbOwnerDrawFixed;
}

TcxCustomInnerCheckListBox::~TcxCustomInnerCheckListBox() {
  // The items go first: their updates reach the control, which is being destroyed.
  items_.reset();
}

// Null when the owner is some other component. Callers test for it and fall back to plain list
// behaviour or to an empty result.
TcxCustomCheckListBox* TcxCustomInnerCheckListBox::CheckListBox() const {
  return dynamic_cast<TcxCustomCheckListBox*>(Owner());
}

// Creates the bitmap on first use, after which GlyphIfAny() is no longer null. Code that only
// wants to know whether a glyph is there, such as the size and paint code, has to ask
// GlyphIfAny().
TBitmap* TcxCustomInnerCheckListBox::Glyph() {
  if (!glyph_) glyph_ = MakeOwned<TBitmap>(*this);
  return glyph_.get();
}

Integer TcxCustomInnerCheckListBox::CheckItemHeight() {
  TcxCustomCheckListBox* box = CheckListBox();
  return box ? box->CheckItemHeight() : ItemHeight();
}

// Width of the column in front of the text; it must agree with CheckRect and ImageRect. With a
// check 13 wide and images 16 wide: 0 + 1 spacing + (2 + 13) + (16 + 2) = 34. With the image
// first, the image starts at 1 and the check spans 19 to 32, which leaves one pixel of margin and
// one of spacing.
Integer TcxCustomInnerCheckListBox::GetContentIndent() {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box) return 0;
  const bool images = box->Images() && box->Images()->Width() > 0;
  Integer indent = LeftIndent;
  if (box->ShowChecks() || images) indent += TextSpacing;
  if (box->ShowChecks()) indent += 2 * CheckMargin + box->CheckSize().cx;
  if (images) indent += box->Images()->Width() + 2 * ImageMargin;
  return indent;
}

// Empty when checks are hidden or the row doesn't exist, which makes the hit test fail there too.
// The check is centred in the row: in a row 20 high, a check of 13 starts (20 - 13) / 2 = 3 below
// the top.
TRect TcxCustomInnerCheckListBox::CheckRect(Integer index) {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box || !box->ShowChecks() || index < 0 || index >= Count()) return TRect();
  const TRect item = ItemRect(index);
  const TSize size = box->CheckSize();
  Integer left = item.Left + LeftIndent + CheckMargin;
  if (box->ImageLayout() == ilBeforeChecks && box->Images() && box->Images()->Width() > 0)
    left += box->Images()->Width() + 2 * ImageMargin;
  const Integer top = item.Top + (item.Height() - size.cy) / 2;
  return TRect(left, top, left + size.cx, top + size.cy);
}

TRect TcxCustomInnerCheckListBox::CheckHitRect(Integer index) {
  TcxCustomCheckListBox* box = CheckListBox();
  const TRect r = CheckRect(index);
  if (r.IsEmpty() || !box) return r;
  const Integer border = box->CheckBorderOffset();
  // Negative growth shrinks the rectangle: with a border of 1, a check 13 wide reacts to clicks on
  // its inner 11 pixels.
  return GrowRect(r, -border, -border);
}

// Tests the image list but not the index, so the caller must pass an existing row, as the
// control's DrawItem does after its own range check.
TRect TcxCustomInnerCheckListBox::ImageRect(Integer index) {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box || !box->Images() || box->Images()->Width() <= 0) return TRect();
  const TRect item = ItemRect(index);
  Integer left = item.Left + LeftIndent + ImageMargin;
  if (box->ImageLayout() == ilAfterChecks && box->ShowChecks()) left += 2 * CheckMargin + box->CheckSize().cx;
  const Integer h = box->Images()->Height();
  const Integer top = item.Top + (item.Height() - h) / 2;
  return TRect(left, top, left + box->Images()->Width(), top + h);
}

Integer TcxCustomInnerCheckListBox::CheckAtPos(const TPoint& p) {
  const Integer i = ItemAtPos(p, true);
  if (i < 0) return -1;
  const TRect r = CheckHitRect(i);
  return PtInRect(&r, p) ? i : -1;
}

// Accepts -1 and rows that are gone, and SetHotCheck and SetPressedCheck rely on this when there
// is no old or new check. Without a window there is nothing to repaint, and the early return keeps
// Handle() from being asked for one.
void TcxCustomInnerCheckListBox::InvalidateItem(Integer index) {
  if (!HandleAllocated() || index < 0 || index >= Count()) return;
  const TRect r = ItemRect(index);
  InvalidateRect(Handle(), &r, FALSE);
}

// Handlers see the outer control as the sender; the inner list stands in only when it has no such
// owner.
void TcxCustomInnerCheckListBox::ClickCheck(Integer index, TcxCheckBoxState prev_state, TcxCheckBoxState new_state) {
  if (OnClickCheck) OnClickCheck(CheckListBox() ? static_cast<TObject*>(CheckListBox()) : this, index, prev_state, new_state);
}

// Out-of-range indexes are refused here, so callers may pass ItemIndex() even when nothing is
// selected. The data binding is asked for permission only while the control has the focus.
void TcxCustomInnerCheckListBox::ToggleItem(Integer index) {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box || index < 0 || index >= items_->Count()) return;
  TcxCheckListBoxItem* item = items_->Item(index);
  if (!item->Enabled()) return;
  if (box->Focused() && !box->DataBinding()->AllowsModification()) return;
  const TcxCheckBoxState old = item->State();
  TcxCheckBoxState next = cbsChecked;
  // Grayed is skipped in the integer format because SetState would turn it into unchecked: the
  // item would never get past that step, and ClickCheck would report a state that wasn't stored.
  if (old == cbsUnchecked) next = allowGrayed_ && box->EditValueFormat() != cvfInteger ? cbsGrayed : cbsChecked;
  else if (old == cbsChecked) next = cbsUnchecked;
  // SetState can raise OnEditValueChanged, whose handler may destroy this list; the weak reference
  // tells whether members may still be touched afterwards.
  TWeakRef<TcxCustomInnerCheckListBox> self(this);
  item->SetState(next);
  if (self && !IsFreed()) ClickCheck(index, old, next);
}

// Repaints the row that loses the highlight and the one that gains it. The index must change
// between the two calls, as each needs a different value of hotCheck_.
void TcxCustomInnerCheckListBox::SetHotCheck(Integer index) {
  if (index == hotCheck_) return;
  InvalidateItem(hotCheck_);
  hotCheck_ = index;
  InvalidateItem(hotCheck_);
}

void TcxCustomInnerCheckListBox::SetPressedCheck(Integer index) {
  if (index == pressedCheck_) return;
  InvalidateItem(pressedCheck_);
  pressedCheck_ = index;
  InvalidateItem(pressedCheck_);
}

void TcxCustomInnerCheckListBox::UpdateHotFromCursor() {
  if (!HandleAllocated()) return;
  POINT p;
  GetCursorPos(&p);
  ::korvan::ScreenToClient(Handle(), &p);
  const TRect client = ClientRect();
  SetHotCheck(PtInRect(&client, p) ? CheckAtPos(p) : -1);
}

void TcxCustomInnerCheckListBox::KeyPress(char32_t& key) {
  if (key == U' ') ToggleItem(ItemIndex());
  TcxInnerListBox::KeyPress(key);
}

void TcxCustomInnerCheckListBox::MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) {
  if (b != mbLeft || s.Contains(ssDouble)) {
    TcxInnerListBox::MouseDown(b, s, x, y);
    return;
  }
  // The hit is taken before the base handler runs, so whatever that handler does to selection or
  // scrolling can't change which check the user pressed.
  mouseDownCheck_ = CheckAtPos(TPoint(x, y));
  mouseDownFullyVisible_ = mouseDownCheck_ >= 0 && ItemRect(mouseDownCheck_).Bottom <= ClientHeight();
  TWeakRef<TcxCustomInnerCheckListBox> self(this);
  TcxInnerListBox::MouseDown(b, s, x, y);
  if (!self || IsFreed()) return;
  const Integer hit = mouseDownCheck_;
  mouseDownCheck_ = -1;
  if (hit < 0 || hit >= items_->Count() || !items_->Item(hit)->Enabled()) return;
  TcxCustomCheckListBox* box = CheckListBox();
  // Normally a press is only tracked here and MouseUp does the toggling. With automatic dragging,
  // or when the row is cut off at the bottom (a row ending at 104 in a client area 100 high), the
  // item is toggled on the press instead.
  if ((box && box->DragMode() == dmAutomatic) || !mouseDownFullyVisible_) {
    ToggleItem(hit);
  } else {
    trackedCheck_ = hit;
    SetPressedCheck(hit);
  }
}

void TcxCustomInnerCheckListBox::MouseMove(TShiftState s, Integer x, Integer y) {
  TWeakRef<TcxCustomInnerCheckListBox> self(this);
  TcxInnerListBox::MouseMove(s, x, y);
  if (!self || IsFreed()) return;
  TcxCustomCheckListBox* box = CheckListBox();
  if (box && box->DragMode() == dmAutomatic && GetCapture() != Handle()) trackedCheck_ = -1;
  const Integer at = CheckAtPos(TPoint(x, y));
  // The check looks pressed only while the pointer is over the one the press began on. Leaving it
  // keeps trackedCheck_, so coming back shows it pressed again.
  SetPressedCheck(trackedCheck_ >= 0 && at == trackedCheck_ ? trackedCheck_ : -1);
  SetHotCheck(at);
  if (box) BeginMouseTracking(this, ClientRect(), box);
}

// Toggles only if the button is released over the check still shown as pressed; dragging off it
// before the release cancels the click. The pressed index is saved first because
// SetPressedCheck(-1) wipes it.
void TcxCustomInnerCheckListBox::MouseUp(TMouseButton b, TShiftState s, Integer x, Integer y) {
  TWeakRef<TcxCustomInnerCheckListBox> self(this);
  TcxCustomCheckListBox* box = CheckListBox();
  if (b == mbLeft && box && box->DragMode() != dmAutomatic) {
    const Integer at = CheckAtPos(TPoint(x, y));
    const Integer pressed = pressedCheck_;
    trackedCheck_ = -1;
    SetPressedCheck(-1);
    if (pressed >= 0 && at == pressed && pressed < items_->Count() && items_->Item(pressed)->Enabled()) ToggleItem(pressed);
    if (!self || IsFreed()) return;
  }
  trackedCheck_ = -1;
  SetPressedCheck(-1);
  TcxInnerListBox::MouseUp(b, s, x, y);
  if (!self || IsFreed()) return;
  if (!s.Contains(ssLeft) && !s.Contains(ssRight) && !s.Contains(ssMiddle) && !s.Contains(ssShift) &&
      !s.Contains(ssCtrl))
    SetHotCheck(CheckAtPos(TPoint(x, y)));
}

// MouseDown tracks nothing for the second press of a double click, so its toggle comes from here.
// On the check itself the first click has already toggled, and without a grayed state an unchecked
// item ends up unchecked again. On the text the first click toggles nothing, and the item changes
// once if allowDblClickToggle_ is set.
void TcxCustomInnerCheckListBox::DblClick() {
  TWeakRef<TcxCustomInnerCheckListBox> self(this);
  TcxInnerListBox::DblClick();
  if (!self || IsFreed()) return;
  const Integer i = ItemIndex();
  if (i < 0 || i >= items_->Count() || !items_->Item(i)->Enabled()) return;
  POINT p{0, 0};
  if (HandleAllocated()) {
    GetCursorPos(&p);
    ::korvan::ScreenToClient(Handle(), &p);
  }
  const TRect check = CheckHitRect(i);
  if (PtInRect(&check, p) || allowDblClickToggle_) ToggleItem(i);
}

void TcxCustomInnerCheckListBox::WndProc(TMessage& m) {
  TWeakRef<TcxCustomInnerCheckListBox> self(this);
  TcxInnerListBox::WndProc(m);
  if (!self || IsFreed()) return;
  switch (m.Msg) {
    // Scrolling moves the rows under a resting pointer without a mouse move, so the hot check is
    // looked up again once the base class has handled the message.
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL: UpdateHotFromCursor(); break;
    default: break;
  }
}

void TcxCustomInnerCheckListBox::DrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box || !box->DrawItem(CxCanvas(), index, rect, state)) TcxInnerListBox::DrawItem(index, rect, state);
}

// ---- check list box ----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomCheckListBox) {
  using C = TcxCustomCheckListBox;
  p.Bool("AllowDblClickToggle", &C::AllowDblClickToggle, &C::SetAllowDblClickToggle).Default(true);
  p.Bool("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed).Default(false);
  p.Var("EditValue", &C::EditValue, &C::SetEditValue);
  p.Enum("EditValueFormat", &C::EditValueFormat, &C::SetEditValueFormat,
         EnumTypeInfo("TcxCheckStatesValueFormat", {"cvfCaptions", "cvfIndices", "cvfInteger", "cvfStatesString"}))
      .Default(cvfInteger);
  p.Int("GlyphCount", &C::GlyphCount, &C::SetGlyphCount).Default(6);
  // The names must stay in the order of the enum's declaration, since they are matched to its
  // values by position.
  p.Enum("ImageLayout", &C::ImageLayout, &C::SetImageLayout,
         EnumTypeInfo("TcxCheckListBoxImageLayout", {"ilBeforeChecks", "ilAfterChecks"}))
      .Default(ilBeforeChecks);
  p.Object("Items", &C::CheckItems, &C::SetCheckItems, TcxCheckListBoxItems::StaticClass());
  p.Bool("ShowChecks", &C::ShowChecks, &C::SetShowChecks).Default(true);
  p.Bool("Sorted", &C::CheckSorted, &C::SetCheckSorted).Default(false);
}

// The class handed to the base constructor is what makes the static_cast in InnerCheckListBox()
// valid. The value starts as integer 0, which fits the default integer format with nothing
// checked. The change link covers images that are resized or replaced within the same list.
TcxCustomCheckListBox::TcxCustomCheckListBox(TComponent* owner)
    : TcxListBox(owner, TcxCustomInnerCheckListBox::StaticClass()),
      editValue_(Variant(int64_t(0))),
      imagesLink_(MakeOwned<TChangeLink>(this)),
      sortList_(MakeOwned<TStringList>(*this)) {
  imagesLink_->OnChange = [this](TObject*) {
    ApplyItemHeight();
    inner_->Invalidate();
  };
  inner_->SetStyle(lbOwnerDrawFixed);
  ApplyItemHeight();
}

TcxCustomCheckListBox::~TcxCustomCheckListBox() {
  // The image list isn't owned and may outlive this control, so it must not keep a pointer to the
  // link.
  if (images_) images_->UnRegisterChanges(imagesLink_.get());
}

// Copies the items, leaving the passed collection with the caller, then takes the bound value
// again so that it applies to the new items.
void TcxCustomCheckListBox::SetCheckItems(TcxCheckListBoxItems* v) {
  CheckItems()->Assign(v);
  BindingDataChanged();
}

bool TcxCustomCheckListBox::NativeCheck() {
  TcxLookAndFeel* lf = Style()->LookAndFeel();
  return lf->NativeStyle() && CanPaintNatively(true, tcButton);
}

TcxContainerBorderStyle TcxCustomCheckListBox::CheckBorderStyle() {
  switch (Style()->LookAndFeel()->Kind()) {
    case lfFlat: return cbsFlat;
    case lfStandard: return cbs3D;
    case lfOffice11: return cbsOffice11;
    default: return cbsUltraFlat;
  }
}

Integer TcxCustomCheckListBox::CheckBorderOffset() {
  return GetListCheckBorderOffset(Style()->LookAndFeel()->Kind(), NativeCheck(),
                                  IsCheckGlyphUsable(InnerCheckListBox()->GlyphIfAny(), GlyphCount()));
}

TSize TcxCustomCheckListBox::CheckSize() {
  const TSize full = GetEditCheckSize(InnerCheckListBox()->CxCanvas(), NativeCheck(), InnerCheckListBox()->GlyphIfAny(),
                                      GlyphCount());
  // The drawn square; its border lies inside (the hit rectangle leaves it out).
  return full;
}

// Measures on the screen's device context, so it also works before the control has a window. The
// old font is selected back before the context is released. The tallest part wins: text 13, check
// 13 + 2 and image 16 + 2 give 18.
Integer TcxCustomCheckListBox::CheckItemHeight() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Style()->Font()->Handle());
  SIZE text{};
  GetTextExtentPoint32(dc, "Zg", 2, &text);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  Integer h = text.cy;
  if (showChecks_) h = std::max<Integer>(h, CheckSize().cy + 2 * TcxCustomInnerCheckListBox::CheckMargin);
  if (images_ && images_->Width() > 0)
    h = std::max<Integer>(h, images_->Height() + 2 * TcxCustomInnerCheckListBox::ImageMargin);
  return h;
}

// To be called after a change to anything CheckItemHeight reads: font, images, glyph or the
// visibility of the checks.
void TcxCustomCheckListBox::ApplyItemHeight() {
  if (inner_) inner_->SetItemHeight(CheckItemHeight());
}

// The canvas is also used for painting, so the font is set before measuring. With a frame of 2 on
// each side, an indent of 16 and a widest text of 50, the result is 4 + 16 + 3 + 50 = 73. An empty
// list counts a text width of 0.
Integer TcxCustomCheckListBox::GetMaxItemWidth() {
  TRect extent;
  FrameExtent(extent);
  Integer widest = 0;
  TcxCanvas* canvas = InnerCheckListBox()->CxCanvas();
  canvas->CurrentFont()->Assign(Style()->Font());
  for (Integer i = 0; i < CheckItems()->Count(); ++i)
    widest = std::max(widest, canvas->Canvas()->TextWidth(CheckItems()->Item(i)->Text()));
  return extent.Left + extent.Right + InnerCheckListBox()->GetContentIndent() + TcxCustomInnerCheckListBox::TextWidthExtra +
         widest;
}

Integer TcxCustomCheckListBox::GetHeightForRows(Integer count) {
  TRect extent;
  FrameExtent(extent);
  return count * CheckItemHeight() + extent.Top + extent.Bottom;
}

Integer TcxCustomCheckListBox::GetItemWidth(Integer index) {
  TRect extent;
  FrameExtent(extent);
  TcxCanvas* canvas = InnerCheckListBox()->CxCanvas();
  canvas->CurrentFont()->Assign(Style()->Font());
  return extent.Left + extent.Right + InnerCheckListBox()->GetContentIndent() +
         canvas->Canvas()->TextWidth(CheckItems()->Item(index)->Text()) + TcxCustomInnerCheckListBox::TextWidthExtra;
}

// Null and empty values depend on allow_empty alone. Strings are trimmed and must parse as a
// number: " 12 " passes, "abc" doesn't.
bool TcxCustomCheckListBox::IsValidEditValue(const Variant& v, bool allow_empty) {
  if (v.IsNull() || v.IsEmpty()) return allow_empty;
  if (IsNumericOrBcdVariant(v)) return true;
  if (!VarIsStr(v)) return false;
  const String s = Trim(VarToStr(v));
  Integer i;
  double d;
  return TryStrToInt(s, i) || TryStrToFloat(s, d);
}

// Clearing statesDerived_ makes this value the source: later collection changes decode it again.
// The comparison needs the old value and so precedes the assignment, while the event waits until
// the states match the new value.
void TcxCustomCheckListBox::SetEditValue(const Variant& v) {
  statesDerived_ = false;
  const bool differs = OnEditValueChanged && !SameExactly(v, editValue_);
  editValue_ = v;
  DecodeValue();
  if (differs) DoEditValueChanged();
}

// A value set from outside is kept and read anew in the new format. A value made from the states
// is replaced instead: the states stay and are encoded again, with grayed ones cleared first when
// the integer format can't hold them.
void TcxCustomCheckListBox::SetEditValueFormat(TcxCheckStatesValueFormat v) {
  if (v == format_) return;
  format_ = v;
  if (!statesDerived_) {
    DecodeValue();
    return;
  }
  if (v == cvfInteger) {
    for (Integer i = 0; i < CheckItems()->Count(); ++i)
      if (CheckItems()->Item(i)->State() == cbsGrayed) CheckItems()->Item(i)->StoreState(cbsUnchecked);
    inner_->Invalidate();
  }
  EncodeValue();
}

void TcxCustomCheckListBox::DecodeValue() {
  TcxCheckListBoxItems* items = CheckItems();
  TcxCheckStates states(size_t(items->Count()), cbsUnchecked);
  if (OnEditValueToCheckStates) OnEditValueToCheckStates(this, editValue_, states);
  else DecodeCheckStates(editValue_, items, format_, states);
  // The handler may have resized the vector. With three items and one state returned, the other
  // two become unchecked; surplus states are cut off.
  states.resize(size_t(items->Count()), cbsUnchecked);
  // Every state at once (no re-encoding per item); the integer format has no grayed state.
  for (Integer i = 0; i < items->Count(); ++i) {
    const TcxCheckBoxState s = states[size_t(i)];
    items->Item(i)->StoreState(s == cbsGrayed && format_ == cvfInteger ? cbsUnchecked : s);
  }
  inner_->Invalidate();
}

void TcxCustomCheckListBox::EncodeValue() {
  TcxCheckListBoxItems* items = CheckItems();
  TcxCheckStates states(size_t(items->Count()));
  for (Integer i = 0; i < items->Count(); ++i) states[size_t(i)] = items->Item(i)->State();
  Variant value;
  if (OnCheckStatesToEditValue) OnCheckStatesToEditValue(this, states, value);
  else value = EncodeCheckStates(states, items, format_);
  const bool differs = OnEditValueChanged && !SameExactly(value, editValue_);
  editValue_ = value;
  // From here on the states are the source, so adding, removing or moving items recomputes the
  // value instead of decoding it.
  statesDerived_ = true;
  if (differs) DoEditValueChanged();
}

void TcxCustomCheckListBox::ItemsUpdated(TcxCheckListBoxItem* item) {
  if (!inner_ || ComponentState().Contains(csDestroying)) return;
  TcxCheckListBoxItems* items = CheckItems();
  TStrings* strings = inner_->Items();
  // Rows are added or removed at the end until the counts match: 5 rows for 3 items lose rows 4
  // and 3. Which text belongs to which row is settled by the full rewrite for a null item.
  if (strings->Count() != items->Count() || !item) {
    strings->BeginUpdate();
    while (strings->Count() < items->Count()) strings->Add(String());
    while (strings->Count() > items->Count()) strings->Delete(strings->Count() - 1);
    if (!item)
      for (Integer i = 0; i < items->Count(); ++i) strings->SetStrings(i, items->Item(i)->Text());
    strings->EndUpdate();
  }
  if (!item) {
    if (sorted_) SortItems();
    inner_->Invalidate();
  } else {
    InnerCheckListBox()->InvalidateItem(item->Index());
  }
  // When the states made the value, it is recomputed for the changed collection. Otherwise the
  // value is decoded again, so an EditValue assigned before the items exist takes effect as they
  // are added.
  if (statesDerived_) EncodeValue();
  else DecodeValue();
}

// Closing the update bracket leads back through ItemsUpdated, which calls SortItems again on a
// sorted list; sorting_ stops that recursion and must stay set until EndUpdate has returned.
void TcxCustomCheckListBox::SortItems() {
  if (sorting_) return;
  sorting_ = true;
  TcxCheckListBoxItems* items = CheckItems();
  sortList_->Clear();
  for (Integer i = 0; i < items->Count(); ++i) sortList_->AddObject(items->Item(i)->Text(), items->Item(i));
  sortList_->Sort();
  items->BeginUpdate();
  // Ascending order keeps the places already filled: C, A, B becomes A, C, B when A moves to 0,
  // then A, B, C when B moves to 1.
  for (Integer i = 0; i < sortList_->Count(); ++i) static_cast<TcxCheckListBoxItem*>(sortList_->Objects(i))->SetIndex(i);
  items->EndUpdate();
  sortList_->Clear();
  sorting_ = false;
  inner_->Invalidate();
}

// Turning sorting off keeps the current order; the order before sorting isn't stored.
void TcxCustomCheckListBox::SetCheckSorted(bool v) {
  if (v == sorted_) return;
  sorted_ = v;
  if (v) SortItems();
}

// The change link reports new sizes or pictures, the free notification the list's destruction.
// Both registrations must move with the pointer, or the old list would go on calling this control.
void TcxCustomCheckListBox::SetImages(TCustomImageList* v) {
  if (v == images_) return;
  if (images_) {
    images_->UnRegisterChanges(imagesLink_.get());
    images_->RemoveFreeNotification(this);
  }
  images_ = v;
  if (images_) {
    images_->RegisterChanges(imagesLink_.get());
    images_->FreeNotification(this);
  }
  ApplyItemHeight();
  inner_->Invalidate();
}

void TcxCustomCheckListBox::Notification(TComponent* component, TOperation operation) {
  TcxListBox::Notification(component, operation);
  if (operation == opRemove && component == images_) {
    images_ = nullptr;
    ApplyItemHeight();
    if (inner_) inner_->Invalidate();
  }
}

void TcxCustomCheckListBox::SetImageLayout(TcxCheckListBoxImageLayout v) {
  if (v == imageLayout_) return;
  imageLayout_ = v;
  inner_->Invalidate();
}

void TcxCustomCheckListBox::SetShowChecks(bool v) {
  if (v == showChecks_) return;
  showChecks_ = v;
  ApplyItemHeight();
  inner_->Invalidate();
  // The setting decides whether the binding stands for EditValue or for the selected text, so the
  // bound data has to be read again.
  DataBinding()->Reset();
}

// The bitmap is copied and the caller keeps its own; null removes the glyph altogether.
void TcxCustomCheckListBox::SetGlyph(TBitmap* v) {
  if (!v) InnerCheckListBox()->FreeGlyph();
  else InnerCheckListBox()->Glyph()->Assign(v);
  ApplyItemHeight();
  inner_->Invalidate();
}

void TcxCustomCheckListBox::SetGlyphCount(Integer v) {
  InnerCheckListBox()->SetGlyphCount(v);
  if (InnerCheckListBox()->GlyphIfAny()) {
    ApplyItemHeight();
    inner_->Invalidate();
  }
}

// Once the pointer is outside, no further mouse move arrives to clear the highlight, so it is done
// here.
void TcxCustomCheckListBox::TrackedMouseLeave() {
  TcxListBox::TrackedMouseLeave();
  InnerCheckListBox()->ClearHotCheck();
}

void TcxCustomCheckListBox::CMFontChanged(TMessage& m) {
  TcxListBox::CMFontChanged(m);
  ApplyItemHeight();
}

void TcxCustomCheckListBox::Loaded() {
  TcxListBox::Loaded();
  DataBinding()->Reset();
  if (inner_->HandleAllocated()) inner_->RecreateWnd();
}

// With checks shown, a binding without data leaves the current value and states as they are.
void TcxCustomCheckListBox::BindingDataChanged() {
  if (!showChecks_) {
    TcxListBox::BindingDataChanged();
    return;
  }
  if (DataBinding()->HasData()) SetEditValue(DataBinding()->DisplayValue(Focused()));
}

void TcxCustomCheckListBox::BindingUpdateData() {
  if (showChecks_) DataBinding()->StoreValue(editValue_);
  else TcxListBox::BindingUpdateData();
}

bool TcxCustomCheckListBox::DrawItem(TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  TcxCustomInnerCheckListBox* list = InnerCheckListBox();
  // Returning false hands the row to the inner list's standard drawing.
  if (index < 0 || index >= CheckItems()->Count()) return false;
  TcxCheckListBoxItem* item = CheckItems()->Item(index);
  TcxContainerStyle* style = CurrentStyle();
  canvas->CurrentFont()->Assign(style->Font());
  const Integer indent = list->GetContentIndent();
  const TRect checkArea(rect.Left, rect.Top, rect.Left + indent, rect.Bottom);
  const TRect itemRect(rect.Left + indent, rect.Top, rect.Right, rect.Bottom);
  const TRect textRect(itemRect.Left + TcxCustomInnerCheckListBox::TextInset, itemRect.Top, itemRect.Right, itemRect.Bottom);
  const bool enabled = Enabled() && item->Enabled();
  const TColor listColor = style->Color();
  canvas->FillRectColor(checkArea, listColor);
  if (showChecks_) {
    Byte buttonState = 0;
    // Disabled outranks pressed, and pressed outranks hot, so a disabled item never reacts visibly
    // to the mouse.
    if (!enabled) buttonState = 3;
    else if (index == list->PressedCheck()) buttonState = 2;
    else if (index == list->HotCheck()) buttonState = 1;
    TcxContainerBorderStyle border = CheckBorderStyle();
    if (border == cbsFlat && (buttonState == 1 || buttonState == 2)) border = cbs3D;
    PaintCheckMark(canvas, list->CheckRect(index), item->State(), buttonState, list->GlyphIfAny(), GlyphCount(), border,
                   NativeCheck(), clBtnShadow, listColor, true, InDesignMode(), false, nullptr, nssGrayedChecked);
  }
  // An item without a valid image still keeps the image column, so the texts of all rows line up.
  if (images_ && images_->Width() > 0 && item->ImageIndex() >= 0 && item->ImageIndex() < images_->Count()) {
    const TRect r = list->ImageRect(index);
    images_->Draw(canvas->Canvas(), r.Left, r.Top, item->ImageIndex(), enabled);
  }
  TColor back = style->Color(), text = style->TextColor();
  if (state.Contains(odSelected) && !InDesignMode()) {
    back = clHighlight;
    text = clHighlightText;
  } else if (!enabled) {
    text = StyleDisabled()->TextColor();
  }
  canvas->FillRectColor(itemRect, back);
  canvas->CurrentFont()->SetColor(text);
  canvas->CurrentBrush()->SetStyle(bsClear);
  TRect tr = textRect;
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;
  // With DT_TABSTOP, DrawText takes the tab width from bits 8 to 15 of the flags: a width of 4
  // adds 0x400.
  if (TabWidth() > 0) flags |= DT_EXPANDTABS | DT_TABSTOP | (UINT(TabWidth()) << 8);
  ::korvan::DrawText(canvas->FontDeviceContext(), item->Text().c_str(), -1, &tr, flags);
  canvas->CurrentBrush()->SetStyle(bsSolid);
  // The focus frame is drawn here because the inner list's DrawsFocusRect() returns false.
  if (state.Contains(odFocused)) {
    canvas->SetBrushColor(back);
    canvas->CurrentFont()->SetColor(text);
    canvas->DrawFocusFrame(itemRect);
  }
  // Raised last, so a handler paints over the finished row.
  if (OnDrawCheckItem) OnDrawCheckItem(this, index, rect, state);
  return true;
}

KORVAN_IMPLEMENT_CLASS(TcxCheckListBox)

void InitializeCxCheckListBox() {
  InitUnit("cxCheckListBox", [] {
    // The units this control builds on are initialized before its class is registered.
    InitializeCxListBox();
    InitializeCxCheckBox();
    RegisterClass(TcxCheckListBox::StaticClass());
  });
}

}  // namespace korvan

/*
 * Joins an inner platform list box to a container that owns its frame and scroll bars, and routes
 * messages, keys and data between the two. The container creates the inner list in its constructor
 * and forwards list messages and settings to it; the inner list finds the container again through
 * its owner to ask about drawing, focus and locking. A data binding, made on first use, decides
 * whether the selection may change and carries the selected item's text to and from a data value.
 * The integral height code trims a requested height to whole rows when the control is resized or
 * its inner list aligned.
 */
#include "editors/cxListBox.h"

#include <algorithm>

#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

// ---- inner list box --------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxInnerListBox)

TcxInnerListBox::TcxInnerListBox(TComponent* owner) : TcxCustomInnerListBox(owner) {}

TcxInnerListBox::~TcxInnerListBox() = default;

TcxListBox* TcxInnerListBox::GetListBox() const { return dynamic_cast<TcxListBox*>(Owner()); }

// Wraps the list's own canvas on the first call and keeps the wrapper, so repeated item drawing
// does not build a new one.
TcxCanvas* TcxInnerListBox::CxCanvas() {
  if (!cxCanvas_) cxCanvas_ = MakeOwned<TcxCanvas>(Canvas());
  return cxCanvas_.get();
}

// A list whose owner is not a TcxListBox has no binding to ask and counts as modifiable.
bool TcxInnerListBox::AllowsModification() const {
  TcxListBox* box = GetListBox();
  return !box || box->DataBinding()->AllowsModification();
}

bool TcxInnerListBox::CanFocus() {
  TcxListBox* box = GetListBox();
  return box ? box->CanFocus() : TcxCustomInnerListBox::CanFocus();
}

void TcxInnerListBox::Click() {
  if (AllowsModification()) TcxCustomInnerListBox::Click();
}

// Runs again when the window is recreated, as CMFontChanged does, so the container's scroll bars
// are refreshed for the new window too.
void TcxInnerListBox::CreateWnd() {
  TcxCustomInnerListBox::CreateWnd();
  if (container_) container_->PostScrollBarsUpdate();
}

void TcxInnerListBox::DrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  TcxListBox* box = GetListBox();
  // The container's handler comes first; the base draws only when the container did not.
  if (box && box->DrawItem(CxCanvas(), index, rect, state)) return;
  TcxCustomInnerListBox::DrawItem(index, rect, state);
}

void TcxInnerListBox::MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) {
  TcxListBox* box = GetListBox();
  if (b != mbLeft || !box || !box->LocksSelection()) {
    TcxCustomInnerListBox::MouseDown(b, s, x, y);
    return;
  }
  // Read-only: the list only takes the focus and reports the press; the selection stays.
  TWeakRef<TcxInnerListBox> self(this);
  // Taking the focus can run handlers that free this list, hence the check before any member is
  // touched again.
  if (CanFocus() && !Focused()) SetFocus();
  if (!self || IsFreed()) return;
  controlState_ -= csClicked;
  // Calls TControl's version directly, past the list box classes between, whose handling could
  // select the item under the press.
  TControl::MouseDown(b, s, x, y);
  // The press is moved into the container's coordinates: with the inner list at Left 2, an x of 10
  // is reported as 12.
  if (self && !IsFreed()) box->InnerMouseDown(b, s, x + Left(), y + Top());
}

void TcxInnerListBox::WndProc(TMessage& m) {
  // A read-only list keeps its selection under the press: the press goes to MouseDown above,
  // not through the drag handling of the base that selects first.
  if (m.Msg == WM_LBUTTONDOWN && GetListBox() && GetListBox()->LocksSelection()) {
    TListBox::WndProc(m);
    return;
  }
  TcxCustomInnerListBox::WndProc(m);
}

// ---- list box ----------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxListBox) {
  using L = TcxListBox;
  p.Bool("AutoComplete", &L::AutoComplete, &L::SetAutoComplete).Default(true);
  p.Int64Prop("AutoCompleteDelay", &L::AutoCompleteDelay, &L::SetAutoCompleteDelay).Default(500);
  p.Int("Columns", &L::Columns, &L::SetColumns).Default(0);
  p.Bool("ExtendedSelect", &L::ExtendedSelect, &L::SetExtendedSelect).Default(true);
  p.Bool("IntegralHeight", &L::IntegralHeight, &L::SetIntegralHeight).Default(false);
  p.Int("ItemHeight", &L::ItemHeight, &L::SetItemHeight);
  p.Object("Items", &L::Items, &L::SetItems, TStrings::StaticClass());
  p.Enum("ListStyle", &L::ListStyle, &L::SetListStyle,
         EnumTypeInfo("TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                                        "lbVirtualOwnerDraw"}))
      .Default(lbStandard);
  p.Bool("MultiSelect", &L::MultiSelect, &L::SetMultiSelect).Default(false);
  p.Bool("ReadOnly", &L::ReadOnly, &L::SetReadOnly).Default(false);
  p.Int("ScrollWidth", &L::ScrollWidth, &L::SetScrollWidth).Default(0);
  p.Bool("Sorted", &L::Sorted, &L::SetSorted).Default(false);
  p.Int("TabWidth", &L::TabWidth, &L::SetTabWidth).Default(0);
  // The constructor turns TabStop on to agree with this default. A default that differs from the
  // state after construction would not survive saving and loading.
  p.Bool("TabStop", &L::TabStop, &L::SetTabStop).Default(true);
}

TcxListBox::TcxListBox(TComponent* owner, TClass inner_class) : TcxContainer(owner), innerClass_(inner_class) {
  SyncScrollPartsExistence();
  // The container must be the owner, since GetListBox casts the owner back. The static_cast
  // requires inner_class to be TcxInnerListBox or a descendant. Until this line has run inner_ is
  // null, which is why WndProc and AlignInnerControl test it.
  inner_ = static_cast<TcxInnerListBox*>(inner_class->Create(this));
  inner_->SetContainer(this);
  inner_->SetParent(this);
  SetInnerControl(inner_);
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
}

TcxListBox::~TcxListBox() {
  // Tests the field instead of calling DataBinding(), which would create a binding during
  // destruction. The hooks capture this control, so they are cleared before it goes.
  if (binding_) {
    DataBinding()->OnDataChange = nullptr;
    DataBinding()->OnUpdateData = nullptr;
  }
}

TcxListDataBinding* TcxListBox::DataBinding() const {
  if (!binding_) {
    auto* self = const_cast<TcxListBox*>(this);
    // binding_ must be set before the lines below, because they call DataBinding() again and would
    // otherwise recurse without end.
    binding_.reset(self->CreateDataBinding());
    DataBinding()->OnDataChange = [self] { self->BindingDataChanged(); };
    DataBinding()->OnUpdateData = [self] { self->BindingUpdateData(); };
    DataBinding()->SetVisualControl(inner_);
  }
  return binding_.get();
}

void TcxListBox::SetColumns(Integer v) {
  inner_->SetColumns(v);
  UpdateScrollBarsFromInner(false);
}

void TcxListBox::SetItems(TStrings* v) {
  inner_->Items()->Assign(v);
  // The items may have moved or gone, so the item of the data value is looked up again; without
  // data the selection is cleared.
  BindingDataChanged();
}

void TcxListBox::SetOnMeasureItem(TcxListBoxMeasureItemEvent v) {
  onMeasureItem_ = std::move(v);
  // The inner handler is set only while there is an outer one, because RowHeight tests it. It
  // passes the container as the sender, not the inner list.
  if (onMeasureItem_)
    inner_->OnMeasureItem = [this](TWinControl*, Integer index, Integer& height) { onMeasureItem_(this, index, height); };
  else
    inner_->OnMeasureItem = nullptr;
}

bool TcxListBox::DrawItem(TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  if (!OnDrawItem) return false;
  OnDrawItem(this, canvas, index, rect, state);
  return true;
}

// With the inner list at (2, 2), the point (10, 20) is looked up as (8, 18); ItemRect shifts the
// other way.
Integer TcxListBox::ItemAtPoint(const TPoint& p, bool existing) {
  return inner_->ItemAtPos(TPoint(p.X - inner_->Left(), p.Y - inner_->Top()), existing);
}

TRect TcxListBox::ItemRect(Integer index) {
  return ShiftedRect(inner_->ItemRect(index), inner_->Left(), inner_->Top());
}

void TcxListBox::BindingDataChanged() {
  if (!DataBinding()->HasData()) {
    inner_->SetItemIndex(-1);
    return;
  }
  const String text = VarToStr(DataBinding()->DisplayValue(Focused()));
  // A text that matches no item gives -1, which clears the selection.
  inner_->SetItemIndex(inner_->Items()->IndexOf(text));
}

void TcxListBox::BindingUpdateData() {
  const Integer i = inner_->ItemIndex();
  // No selection is stored as an empty string, not as Null.
  DataBinding()->StoreValue(Variant(i >= 0 ? inner_->ItemText(i) : String()));
}

void TcxListBox::WndProc(TMessage& m) {
  // List box messages sent to the container's window are answered by the inner list, so code that
  // holds only the container's handle still reaches the items.
  if (m.Msg >= LB_ADDSTRING && m.Msg <= LB_MSGMAX && inner_) {
    m.Result = SendMessage(inner_->Handle(), m.Msg, m.WParam, m.LParam);
    return;
  }
  TcxContainer::WndProc(m);
  if (m.Msg == WM_COMMAND && HIWORD(m.WParam) == LBN_SELCHANGE && inner_) UpdateScrollBarsFromInner(false);
}

void TcxListBox::KeyDown(Word& key, TShiftState shift) {
  TcxContainer::KeyDown(key, shift);
  // The range covers Page Up, Page Down, End, Home and the four arrows. The base runs first, so
  // its handling sees the key before it is consumed.
  if (key >= VK_PRIOR && key <= VK_DOWN && LocksSelection()) key = 0;
}

void TcxListBox::KeyPress(char32_t& key) {
  TcxContainer::KeyPress(key);
  // Esc shows the stored value again even when the selection is locked; a locked list drops
  // printable characters, which would otherwise search for an item and select it.
  if (key == U'\x1b') DataBinding()->Reset();
  else if (key >= 32 && LocksSelection()) key = 0;
}

// Stores the value before the exit is reported. inExit_ stops a second exit raised while the
// update runs. If the update throws, the flag is already cleared when the catch block returns the
// focus, and the base DoExit is not reached.
void TcxListBox::DoExit() {
  if (ComponentState().Contains(csDestroying) || inExit_) return;
  inExit_ = true;
  TWeakRef<TcxListBox> self(this);
  try {
    Finally clear{[&] { if (self && !IsFreed()) inExit_ = false; }};
    DataBinding()->DoUpdateData();
  } catch (...) {
    if (self && !IsFreed()) SetFocus();
    throw;
  }
  if (!self || IsFreed()) return;
  TcxContainer::DoExit();
}

void TcxListBox::CMFontChanged(TMessage& m) {
  TcxContainer::CMFontChanged(m);
  AlignInnerControl();
  if (inner_->HandleAllocated()) inner_->RecreateWnd();
}

// ---- integral height -----------------------------------------------------------------------------

void TcxListBox::SetIntegralHeight(bool v) {
  if (v == integralHeight_) return;
  integralHeight_ = v;
  AlignInnerControl();
}

// While loading, items and font may not be final; with alLeft, alRight or alClient the parent
// dictates the height.
bool TcxListBox::IntegralHeightApplies() {
  return integralHeight_ && !ComponentState().Contains(csLoading) && Align() != alLeft && Align() != alRight &&
         Align() != alClient;
}

Integer TcxListBox::RowHeight(Integer index) {
  switch (ListStyle()) {
    case lbOwnerDrawFixed:
    case lbVirtualOwnerDraw: return ItemHeight();
    case lbOwnerDrawVariable: {
      Integer h = ItemHeight();
      // IntegralHeightFor also asks for rows past the last item; those have nothing to measure and
      // count as ItemHeight.
      if (index >= 0 && index < Count() && inner_->OnMeasureItem) inner_->OnMeasureItem(inner_, index, h);
      return h;
    }
    default: {
      // The text height of the control's font.
      HDC dc = GetDC(nullptr);
      // The screen's device context serves here, so no window of the control is needed. The old
      // font must be selected back before the release.
      HGDIOBJ old = SelectObject(dc, Font()->Handle());
      TEXTMETRIC tm;
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(nullptr, dc);
      return tm.tmHeight;
    }
  }
}

// Adds rows until the total reaches or passes the requested height. With a frame of 2 + 2, rows of
// 13 and no horizontal bar, a request of 97 gives 4 + 7 * 13 = 95, since eight rows need 108. A
// request of 10 gives 17, because one row is the least.
Integer TcxListBox::IntegralHeightFor(Integer height) {
  TRect extent;
  FrameExtent(extent);
  const Integer vbar = GetSystemMetrics(SM_CXVSCROLL), hbar = GetSystemMetrics(SM_CYHSCROLL);
  const Integer textSpace = Width() - extent.Left - extent.Right;
  const Integer scrollWidth = ScrollWidth() > 0 ? ScrollWidth() + 4 : 0;
  // The total after `rows` rows, with a horizontal bar when the text space (less a vertical
  // bar while items remain after them) is narrower than the scroll width.
  auto total = [&](Integer rows, Integer sum) {
    const Integer space = textSpace - (rows < Count() ? vbar : 0);
    return extent.Top + extent.Bottom + sum + (space < scrollWidth ? hbar : 0);
  };
  Integer sum = 0, previous = -1;
  for (Integer i = 0; i < 10000; ++i) {
    // At least 1 per row, so a measured height of zero or less cannot keep the sum from growing.
    sum += std::max(1, RowHeight(i));
    const Integer t = total(i + 1, sum);
    if (t == height) return t;
    if (t > height) return previous >= 0 ? previous : t;
    previous = t;
  }
  return height;
}

bool TcxListBox::CanResize(Integer& width, Integer& height) {
  if (!TcxContainer::CanResize(width, height)) return false;
  if (IntegralHeightApplies()) height = IntegralHeightFor(height);
  return true;
}

void TcxListBox::AlignInnerControl() {
  if (IntegralHeightApplies() && inner_) {
    const Integer h = IntegralHeightFor(Height());
    // A height that already fits comes back unchanged, so SetBounds is called only for a real
    // correction.
    if (h != Height()) SetBounds(Left(), Top(), Width(), h);
  }
  TcxContainer::AlignInnerControl();
}

void InitializeCxListBox() {
  InitUnit("cxListBox", [] {
    InitializeCxEdit();
    RegisterClass(TcxListBox::StaticClass());
  });
}

}  // namespace korvan

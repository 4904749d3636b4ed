/*
 * Shows a drop-down window anchored to a cell of a grid view, and a list box inside it that
 * reports which item was chosen. Opening refreshes font, frame and anchor from the view and the
 * owning cell, then shows the window. The inner list turns mouse and keyboard input into
 * ItemClicked or a close, and ItemClicked closes the popup before it raises the event. The owner
 * is held through a weak reference, so code here asks PopupOwner() each time and copes with null.
 * AdjustSize is what fits the list to its texts and to the owner's width.
 */
#include "grid/cxGridPopup.h"

#include <algorithm>

#include "grid/cxGrid.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomGridPopup)
KORVAN_IMPLEMENT_CLASS(TcxGridPopupInnerListBox)
KORVAN_IMPLEMENT_CLASS(TcxGridPopupListBox)

// ---- popup ----------------------------------------------------------------------------------------

TcxCustomGridPopup::TcxCustomGridPopup(TcxCustomGridView* gridView)
    : TcxCustomPopupWindow(gridView->Site()), gridView_(gridView) {
  SetAnchorParent(gridView->Site());
  // Opened from a cell's press: the press returns at once (no nested loop under a cell that
  // the popup's choice may free by a relayout).
  SetRunsModalLoop(false);
}

TcxCustomGridPopup::~TcxCustomGridPopup() = default;

void TcxCustomGridPopup::SetPopupOwner(IcxCustomGridPopupOwner* owner) {
  IcxCustomGridPopupOwner* old = PopupOwner();
  if (!owner && Visible() && old && old->ClosesPopup()) {
    // The owner goes away: close first, without telling the owner (it is leaving).
    owner_ = nullptr;
    ownerObject_ = nullptr;
    ClosePopup();
  }
  // The weak reference goes to the TObject behind the interface. For an owner that is not a
  // TObject the cast yields null, and PopupOwner() then reports no owner at all.
  owner_ = owner;
  ownerObject_ = dynamic_cast<TObject*>(owner);
}

TRect TcxCustomGridPopup::GetOwnerBounds() {
  TRect r;
  if (IcxCustomGridPopupOwner* owner = PopupOwner()) owner->GetBounds(r);
  return r;
}

// An owner 120 wide with a frame extent of 2 gives 118. Without an owner the bounds are empty and
// the result is minus the frame extent, which the std::max in AdjustSize overrides with the
// content width.
Integer TcxCustomGridPopup::GetMinWidth() { return GetOwnerBounds().Width() - HorzFrameExtent(); }

void TcxCustomGridPopup::InitPopup() {
  SetFrameStyle(1);
  SetFrameLineColor(clBtnShadow);
  if (gridView_->Control()) Font()->Assign(gridView_->Control()->Font());
  SetAnchorParent(gridView_->Site());
  SetAnchorBounds(GetOwnerBounds());
}

void TcxCustomGridPopup::Popup() {
  if (GetCapture()) ReleaseCapture();
  // Runs on each opening and before ShowPopup, because the cell may have moved or the grid's font
  // changed since the last time.
  InitPopup();
  ShowPopup(dynamic_cast<TWinControl*>(FindNextControl(nullptr, true, true, false)));
}

void TcxCustomGridPopup::FireClosed() {
  TcxCustomPopupWindow::FireClosed();
  // The owner hears of the close after the base class has handled it. When SetPopupOwner(nullptr)
  // caused the close, the owner is already cleared and nothing is sent.
  if (IcxCustomGridPopupOwner* owner = PopupOwner()) owner->PopupClosed();
}

void TcxCustomGridPopup::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    key = 0;
    ClosePopup();
    return;
  }
  TcxCustomPopupWindow::KeyDown(key, shift);
}

// ---- popup list box ----------------------------------------------------------------------------

TcxGridPopupListBox* TcxGridPopupInnerListBox::PopupListBox() const {
  return dynamic_cast<TcxGridPopupListBox*>(GetListBox());
}

void TcxGridPopupInnerListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxInnerListBox::MouseMove(shift, x, y);
  const Integer index = ItemAtPos(TPoint(x, y), true);
  // The comparison with the current index avoids selecting the same item again for each pixel the
  // mouse moves within a row.
  if (index != -1 && index != ItemIndex()) SetItemIndex(index);
}

void TcxGridPopupInnerListBox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // The inherited handler can run code that frees this list, so the weak reference is checked
  // before a member is touched again.
  TWeakRef<TcxGridPopupInnerListBox> self(this);
  TcxInnerListBox::MouseUp(button, shift, x, y);
  if (!self || IsFreed() || button != mbLeft) return;
  const Integer index = ItemAtPos(TPoint(x, y), true);
  if (index != -1 && PopupListBox()) PopupListBox()->ItemClicked(index);
}

void TcxGridPopupInnerListBox::KeyDown(Word& key, TShiftState shift) {
  TcxGridPopupListBox* box = PopupListBox();
  if (box && key == VK_RETURN) {
    key = 0;
    // ItemIndex() may be -1 when nothing is selected; ItemClicked ignores that value and the popup
    // stays open.
    box->ItemClicked(ItemIndex());
    return;
  }
  if (box && key == VK_ESCAPE) {
    key = 0;
    box->Popup()->ClosePopup();
    return;
  }
  TcxInnerListBox::KeyDown(key, shift);
}

TcxGridPopupListBox::TcxGridPopupListBox(TcxCustomGridPopup* popup)
    : TcxListBox(popup, TcxGridPopupInnerListBox::StaticClass()), popup_(popup) {
  if (popup->GridView()->Control()) Style()->LookAndFeel()->AttachToMaster(popup->GridView()->Control()->LookAndFeelObject());
  Style()->SetBorderStyle(cbsNone);
  Style()->SetHotTrack(false);
  Style()->SetTransparentBorder(false);
  SetParentFont(true);
  SetListStyle(lbOwnerDrawFixed);
  SetParent(popup);
  // Routes the drawing event to the virtual PaintItem, so a descendant changes the look by
  // overriding that method.
  OnDrawItem = [this](TcxListBox*, TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
    PaintItem(canvas, index, rect, state);
  };
}

void TcxGridPopupListBox::ItemClicked(Integer index) {
  if (index == -1) return;
  // Closing may destroy this list, hence the check through self before the event is raised. The
  // handler thus runs with the popup already closed.
  TWeakRef<TcxGridPopupListBox> self(this);
  popup_->ClosePopup();
  if (self && !IsFreed() && OnItemClick) OnItemClick(this, index);
}

Integer TcxGridPopupListBox::CalculateItemHeight() {
  // "Qq" contains a tall capital and a descender, so the measured height suits ordinary text. The
  // offset counts twice, for above and below.
  return MeasureTextHeightInFont(Font(), "Qq") + 2 * TextOffsetVert;
}

Integer TcxGridPopupListBox::GetVisibleItemCount(TStrings* items) {
  const Integer count = items->Count();
  return MaxVisibleItemCount > 0 ? std::min(count, MaxVisibleItemCount) : count;
}

TSize TcxGridPopupListBox::ListClientSize() const { return ListRowsAreaSize(const_cast<TcxGridPopupListBox*>(this)); }

// With a widest text of 150 and indents of 2 and 2 the width is 154. A MaxWidth of 100 cuts it to
// 100, and a 17-pixel scroll bar for hidden rows makes 117, which MinWidthResult keeps. A popup
// minimum of 130 then wins. The height is 15 shown rows times a height of 13, or 195.
void TcxGridPopupListBox::AdjustSize(TStrings* items) {
  if (!items) items = Items();
  const Integer itemHeight = CalculateItemHeight();
  SetItemHeight(itemHeight);
  const Integer rows = GetVisibleItemCount(items);
  Integer textWidth = 0;
  for (Integer i = 0; i < items->Count(); ++i) textWidth = std::max(textWidth, MeasureTextWidthInFont(Font(), items->Strings(i)));
  Integer width = textWidth + TextIndentLeft + TextIndentRight;
  if (MaxWidth > 0) width = std::min(width, MaxWidth);
  if (rows < items->Count()) width += GetSystemMetrics(SM_CXVSCROLL);
  MinWidthResult = width;
  width = std::max(width, popup_->GetMinWidth());
  SetListClientSize(this, width, rows * itemHeight);
}

TSize ListRowsAreaSize(TcxListBox* list) {
  // The platform list keeps a 2-pixel margin inside its client area on every side.
  constexpr Integer kMargins = 4;
  TcxInnerListBox* inner = list->InnerListBox();
  const DWORD style = inner->HandleAllocated() ? DWORD(GetWindowLong(inner->Handle(), GWL_STYLE)) : 0;
  // The client size of a window leaves out its visible scroll bars, so they are added back to keep
  // the result the same with or without them.
  return TSize(inner->ClientWidth() - kMargins + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0),
               inner->ClientHeight() - kMargins + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0));
}

// Sizes twice: the first pass shows how much the frames take, the second adds it. For a wanted
// width of 100 where the area comes out as 94, the list ends up 106 wide.
void SetListClientSize(TcxListBox* list, Integer width, Integer height) {
  // The inner list's frame and the container's come on top of the wanted size.
  list->SetBounds(0, 0, width, height);
  list->RefreshState(TPoint(-1, -1), 0, TShiftState(), false);
  const TSize area = ListRowsAreaSize(list);
  list->SetBounds(0, 0, width + list->Width() - area.cx, height + list->Height() - area.cy);
  list->RefreshState(TPoint(-1, -1), 0, TShiftState(), false);
}

void TcxGridPopupListBox::PaintItem(TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  const bool selected = state.Contains(odSelected);
  canvas->FillRectColor(rect, selected ? clHighlight : clWindow);
  canvas->CurrentFont()->SetColor(selected ? clHighlightText : clWindowText);
  TRect text = rect;
  // The same indents go into the width in AdjustSize; changing them in one place alone would clip
  // or misplace the text.
  text.Left += TextIndentLeft;
  text.Right -= TextIndentRight;
  canvas->OutputText(Items()->Strings(index), text, ctfLeft | ctfVCenter | ctfSingleLine);
  if (state.Contains(odFocused)) canvas->DrawFocusFrame(rect);
}

}  // namespace korvan

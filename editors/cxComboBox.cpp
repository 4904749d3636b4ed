/*
 * Implements a drop-down list editor together with its popup, its painting, and the combos that
 * stand in for check boxes and radio groups in a filter. The properties object names the popup
 * window and lookup data classes and creates the view data and view info. On opening, the popup
 * window asks the combo for a content size, the combo works out the room on screen, and the lookup
 * data fits whole rows into it using heights and widths from the list box. A choice in the list
 * notifies the lookup data side and closes the popup with accept, while a text change in the
 * editor moves the list's current item the other way. Draw and measure handlers are reached
 * through the combo, so list rows and the edit area share them.
 */
#include "editors/cxComboBox.h"

#include <algorithm>
#include <limits>

#include "editors/cxCheckBox.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxPopupEdit.h"
#include "editors/cxRadioGroup.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"

namespace korvan {

namespace {
const TcxResourceStringRec scxSEditRepositoryComboBoxItem = {"scxSEditRepositoryComboBoxItem",
                                                              "ComboBox|Represents the combo box editor"};
}  // namespace

// ---- properties ------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomComboBoxProperties)
namespace {
using TComboProps = TcxComboBoxProperties;
// Lets the getters below, which receive a const object, call MaxLength and ReadOnly through a
// non-const pointer.
TComboProps* Mutable(const TComboProps* p) { return const_cast<TComboProps*>(p); }
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxComboBoxProperties) {
  static PTypeInfo list_style = EnumTypeInfo("TcxEditDropDownListStyle", {"lsEditFixedList", "lsEditList", "lsFixedList"});
  p.Bool("AutoSelect", &TComboProps::AutoSelect, &TComboProps::SetAutoSelect).Default(true);
  p.Enum("CharCase", &TComboProps::CharCase, &TComboProps::SetCharCase, EditCharCaseTypeInfo()).Default(ecNormal);
  p.Bool("DropDownAutoWidth", &TComboProps::PopupAutoSize, &TComboProps::SetPopupAutoSize).Default(true);
  p.Enum("DropDownListStyle", &TComboProps::DropDownListStyle, &TComboProps::SetDropDownListStyle, list_style)
      .Default(lsEditList);
  p.Int("DropDownRows", &TComboProps::DropDownRows, &TComboProps::SetDropDownRows).Default(8);
  p.Bool("DropDownSizeable", &TComboProps::PopupSizeable, &TComboProps::SetPopupSizeable).Default(false);
  p.Int("DropDownWidth", &TComboProps::PopupWidth, &TComboProps::SetPopupWidth).Default(0);
  p.Bool("ImmediateDropDown", &TComboProps::ImmediateDropDown, &TComboProps::SetImmediateDropDown).Default(true);
  p.Bool("ImmediatePost", &TComboProps::ImmediatePost, &TComboProps::SetImmediatePost).Default(false);
  p.Bool("IncrementalSearch", &TComboProps::IncrementalSearch, &TComboProps::SetIncrementalSearch).Default(true);
  p.Int("ItemHeight", &TComboProps::ItemHeight, &TComboProps::SetItemHeight).Default(0);
  p.Object("Items", &TComboProps::Items, &TComboProps::SetLookupItems, TStringList::StaticClass());
  // There is no fixed default to compare with, so IsMaxLengthStored decides whether the value is
  // saved. ReadOnly further down works the same way.
  p.Int("MaxLength", [](const TComboProps* o) { return Mutable(o)->MaxLength(); }, &TComboProps::SetMaxLength)
      .NoDefault()
      .Stored(&TComboProps::IsMaxLengthStored);
  p.Bool("PostPopupValueOnTab", &TComboProps::PostPopupValueOnTab, &TComboProps::SetPostPopupValueOnTab)
      .Default(false);
  p.Bool("ReadOnly", [](const TComboProps* o) { return Mutable(o)->ReadOnly(); }, &TComboProps::SetReadOnly)
      .NoDefault()
      .Stored(&TComboProps::IsReadOnlyStored);
  p.Bool("Revertable", &TComboProps::Revertable, &TComboProps::SetRevertable).Default(false);
  p.Bool("Sorted", &TComboProps::LookupItemsSorted, &TComboProps::SetLookupItemsSorted).Default(false);
}

TcxCustomComboBoxProperties::TcxCustomComboBoxProperties(TPersistent* owner)
    : TcxCustomDropDownEditProperties(owner) {}

// A source of another class is left to the inherited Assign alone. For a combo source the
// inherited part is copied first and the combo's own settings follow, inside one update bracket,
// so listeners can react once to the finished set instead of to each half-copied state.
void TcxCustomComboBoxProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomComboBoxProperties*>(source);
  if (!s) {
    TcxCustomDropDownEditProperties::Assign(source);
    return;
  }
  BeginUpdate();
  {
    // Closes the bracket when the block ends, also when an exception leaves it; otherwise the
    // properties would stay in their updating state.
    Finally end{[&] { EndUpdate(); }};
    TcxCustomDropDownEditProperties::Assign(source);
    SetDropDownListStyle(s->dropDownListStyle_);
    SetDropDownRows(s->dropDownRows_);
    SetItemHeight(s->itemHeight_);
    // Written straight to the members, so unlike the three setters above these copies raise no
    // notification of their own.
    revertable_ = s->revertable_;
    OnDrawItem = s->OnDrawItem;
    OnMeasureItem = s->OnMeasureItem;
  }
}

void TcxCustomComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle v) { SetAndNotify(dropDownListStyle_, v); }

// Values below 1 are ignored and the previous count stays; setting 0 after 8 leaves 8.
void TcxCustomComboBoxProperties::SetDropDownRows(Integer v) {
  if (v >= 1) SetAndNotify(dropDownRows_, v);
}

void TcxCustomComboBoxProperties::SetItemHeight(Integer v) { SetAndNotify(itemHeight_, v); }

TClass TcxCustomComboBoxProperties::GetContainerClass() { return TcxComboBox::StaticClass(); }

TClass TcxCustomComboBoxProperties::GetPopupWindowClass() { return TcxComboBoxPopupWindow::StaticClass(); }

TClass TcxCustomComboBoxProperties::GetLookupDataClass() { return TcxComboBoxLookupData::StaticClass(); }

// The properties are read into the view data before HideDisplayText is set, so the caller's
// argument has the last word. The new object is not kept here; it belongs to the caller.
TcxCustomEditViewData* TcxCustomComboBoxProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                   bool hide_display_text) {
  auto* data = new TcxCustomComboBoxViewData(this, style, is_inplace);
  data->InitFromProperties();
  data->HideDisplayText = hide_display_text;
  return data;
}

// The view data casts its view info to this class without a check, so an override has to return
// this class or a descendant.
TcxCustomEditViewInfo* TcxCustomComboBoxProperties::CreateViewInfo() { return new TcxCustomComboBoxViewInfo(); }

// ---- view data and view info -------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomComboBoxViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomComboBoxViewData)

void TcxCustomComboBoxViewInfo::DrawItem(TcxCanvas* canvas, const TRect& r) {
  // Prepares font and colours before a handler runs, so a handler that only writes text gets the
  // look of the edit area. odComboBoxEdit lets it tell this area from a row of the list, which is
  // drawn through the same event.
  if (Font) canvas->ApplyFont(Font);
  canvas->SetBrushColor(PaintsAsSelection ? clHighlight : FillColor);
  canvas->CurrentFont()->SetColor(PaintsAsSelection ? clHighlightText : TextColor);
  TOwnerDrawState state{odComboBoxEdit};
  if (Focused) state.Include(odSelected).Include(odFocused);
  PrepareCanvasFont(canvas);
  // A live editor goes through DoDrawItem, which can call two handlers. A cell painted without an
  // editor has only its properties, and their handler receives a null control.
  if (Combo)
    Combo->DoDrawItem(canvas, ItemIndex, r, state);
  else if (ComboProperties && ComboProperties->OnDrawItem)
    ComboProperties->OnDrawItem(nullptr, canvas, ItemIndex, r, state);
}

// An index of -1 switches owner drawing off and leaves the normal text painting. The callback
// holds the view info by plain pointer, so a copy of it must not outlive that object.
void TcxCustomComboBoxViewData::SetItemIndex(TcxCustomComboBoxViewInfo* vi, Integer index) {
  vi->ItemIndex = index;
  vi->IsOwnerDrawn = index != -1;
  vi->OwnerDraw = [vi](TcxCanvas* canvas, const TRect& r) { vi->DrawItem(canvas, r); };
}

void TcxCustomComboBoxViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                                  Integer button, TShiftState shift,
                                                  TcxCustomEditViewInfo* view_info, bool is_mouse_event) {
  TcxCustomDropDownEditViewData::CalculateViewInfo(canvas, bounds, p, button, shift, view_info, is_mouse_event);
  auto* vi = static_cast<TcxCustomComboBoxViewInfo*>(view_info);
  auto* properties = static_cast<TcxCustomComboBoxProperties*>(Properties);
  vi->Combo = dynamic_cast<TcxCustomComboBox*>(Edit);
  vi->ComboProperties = properties;
  Integer index = -1;
  // Only a fixed list is certain to show an item rather than typed text. In the other styles, or
  // with no draw handler, the index stays -1.
  if (vi->Combo && properties->DropDownListStyle() == lsFixedList && vi->Combo->IsOwnerDrawn())
    index = vi->Combo->ItemIndex();
  SetItemIndex(vi, index);
}

void TcxCustomComboBoxViewData::FillDisplayText(TcxCanvas* canvas, const Variant& edit_value,
                                                TcxCustomEditViewInfo* view_info) {
  // Has to come first, because the item is looked up below by vi->Text. A text that matches no
  // item gives -1, and the cell is then painted as plain text.
  TcxCustomDropDownEditViewData::FillDisplayText(canvas, edit_value, view_info);
  auto* vi = static_cast<TcxCustomComboBoxViewInfo*>(view_info);
  auto* properties = static_cast<TcxCustomComboBoxProperties*>(Properties);
  // A cell drawn from a value: the item of the value's text.
  if (Edit || properties->DropDownListStyle() != lsFixedList || !properties->OnDrawItem) return;
  SetItemIndex(vi, properties->Items()->IndexOf(vi->Text));
}

// The list box and DataChanged test this style instead of the drop-down style. lsEditList, the
// default, falls to the last branch and leaves typing free.
TcxTextEditingStyle TcxCustomComboBoxProperties::GetEditingStyle() {
  switch (dropDownListStyle_) {
    case lsEditFixedList: return tesListOrText;
    case lsFixedList: return tesListOnly;
    default: return tesFreeText;
  }
}

// ---- list box ----------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxComboBoxListBox)

TcxComboBoxListBox::TcxComboBoxListBox(TComponent* owner) : TcxCustomEditListBox(owner) {
  SetStyle(lbOwnerDrawVariable);
}

// The list is owned by the popup window, which knows its editor. Either step can fail and give
// null, so callers have to test the result.
TcxCustomComboBox* TcxComboBoxListBox::GetComboBox() const {
  auto* popup = dynamic_cast<TcxCustomEditPopupWindow*>(Owner());
  return popup ? dynamic_cast<TcxCustomComboBox*>(popup->GetOwnerControl()) : nullptr;
}

// A positive ItemHeight wins over the font's text height, and a measure handler can then change
// the result for a real row. With ItemHeight 0 and a text height of 13 the handler starts from 13;
// if it sets 20, the row is 20 high. An index of -1 asks for the common height and skips the
// handler.
Integer TcxComboBoxListBox::ItemHeightFor(Integer index) {
  TcxCustomComboBox* combo = GetComboBox();
  Integer height = combo ? combo->EffectiveComboProperties()->ItemHeight() : 0;
  if (height <= 0) {
    // The text height of "Wg" in the list's font.
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    height = c->TextHeight("Wg");
  }
  if (index >= 0 && combo && combo->IsOwnerMeasured()) combo->DoMeasureItem(index, height);
  return height;
}

// Adds the rows one by one because a measure handler can give each a different height. Asking for
// more rows than exist gives the height of the existing ones.
Integer TcxComboBoxListBox::GetRowsHeight(Integer rows) {
  Integer total = 0;
  for (Integer i = 0; i < rows && i < Count(); ++i) total += ItemHeightFor(i);
  return total;
}

Integer TcxComboBoxListBox::GetItemWidth(Integer index) {
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  return c->TextWidth(GetItemText(index));
}

// The lookup data's text is preferred, so measuring and drawing use the same string; the list's
// own text serves when there is no combo or no combo lookup data.
String TcxComboBoxListBox::GetItemText(Integer index) {
  TcxCustomComboBox* combo = GetComboBox();
  return combo && combo->GetComboLookupData() ? combo->GetComboLookupData()->GetItemText(index) : ItemText(index);
}

// Needs the list's final font, since the common height may come from it. The variable style is
// kept only while a measure handler exists; otherwise the rows share the height set here.
void TcxComboBoxListBox::RecalculateItemHeight() {
  SetItemHeight(ItemHeightFor(-1));
  TcxCustomComboBox* combo = GetComboBox();
  SetStyle(combo && combo->IsOwnerMeasured() ? lbOwnerDrawVariable : lbOwnerDrawFixed);
}

void TcxComboBoxListBox::DrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  TcxCustomComboBox* combo = GetComboBox();
  // The handler receives the whole row as it is: the background fill and the text below are
  // skipped, so both are up to the handler.
  if (combo && combo->IsOwnerDrawn()) {
    TcxCanvas canvas(Canvas());
    combo->DoDrawItem(&canvas, index, rect, state);
    return;
  }
  TCanvas* c = Canvas();
  c->FillRect(rect);
  // An index outside the list leaves just the filled background.
  if (index < 0 || index >= Count()) return;
  TRect r = rect;
  // Two pixels of margin, moved left by the horizontal scroll: at an offset of 30 the text starts
  // 28 pixels left of the row. GetListContentSize adds the same margin on both sides.
  r.Left += 2 - HorzOffset();
  String text = GetItemText(index);
  // The row is already filled, so the text is drawn without a background of its own. tfNoPrefix
  // shows an ampersand in an item as it is instead of underlining the next letter.
  c->Brush()->SetStyle(bsClear);
  c->TextRect(r, text, TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix});
}

void TcxComboBoxListBox::MeasureItem(Integer index, Integer& height) { height = ItemHeightFor(index); }

bool TcxComboBoxListBox::DrawsFocusRect() {
  TcxCustomComboBox* combo = GetComboBox();
  if (!combo) return false;
  const TcxTextEditingStyle style = combo->EffectiveComboProperties()->GetEditingStyle();
  return style == tesListOnly || style == tesNoTyping;
}

void TcxComboBoxListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomEditListBox::MouseMove(shift, x, y);
  // Windows sends a mouse move when a window appears under a resting pointer. Taken as real, it
  // would replace the item that was current on opening. PopupWindowShown sets this flag, and it is
  // used up by one move.
  if (ignoreMouseMove_) {
    ignoreMouseMove_ = false;
    return;
  }
  // While the list holds the capture a button press is in progress, and hot tracking keeps out of
  // it.
  if (GetCapture() == Handle() || !HotTrackItems) return;
  // Without the existing-item flag a point below the last row gives Count, so it is cut to the
  // last item: with 5 items, 5 becomes 4. An empty list gives min(0, -1) = -1 and nothing is
  // selected.
  const Integer index = std::min(ItemAtPos(TPoint(x, y), false), Count() - 1);
  if (index != -1 && index != ItemIndex()) {
    SetItemIndex(index);
    NotifySelectionChanged();
  }
}

void TcxComboBoxListBox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomEditListBox::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  // Here only a real item counts, so a release on the blank part below the rows leaves the popup
  // open.
  const Integer index = ItemAtPos(TPoint(x, y), true);
  if (index == -1) return;
  if (GetCapture() == Handle()) ReleaseCapture();
  // The order matters: the item is made current and announced before the popup closes with accept,
  // because closing takes what is current at that moment.
  SetItemIndex(index);
  NotifySelectionChanged();
  if (TcxCustomComboBox* combo = GetComboBox()) combo->CloseUp(crAccept);
}

void TcxComboBoxListBox::Click() {
  TcxCustomEditListBox::Click();
  NotifySelectionChanged();
}

// ---- lookup data -------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxComboBoxLookupData)

void TcxComboBoxLookupData::DoCreateListIn(TWinControl* parent) {
  TcxCustomTextEditLookupData::DoCreateListIn(parent);
  if (!list_) return;
  // Colour and font are taken from the editor before the height is calculated; the other way
  // round, the row height would be that of the list's earlier font.
  TcxContainerStyle* style = OwnerEdit()->TcxContainer::Style();
  list_->SetColor(style->Color());
  list_->Font()->Assign(style->Font());
  static_cast<TcxComboBoxListBox*>(list_)->RecalculateItemHeight();
}

// Takes the available room in size and returns the wanted size in it. With 20 items 16 high,
// DropDownRows 8, a room of 100 and a widest text of 80, the rows drop from 8 (128) to 6 (96).
// Since 6 < 20 a vertical bar is added, and a bar 17 wide gives 84 + 17 = 101 by 96.
void TcxComboBoxLookupData::GetListContentSize(TSize& size) {
  auto* list = static_cast<TcxComboBoxListBox*>(list_);
  if (!list) {
    size = TSize(0, 0);
    return;
  }
  // size comes in as the room the popup has: the maximum width and height.
  const Integer room_width = size.cx, room_height = size.cy;
  auto* combo = static_cast<TcxCustomComboBox*>(OwnerEdit());
  const Integer count = GetItemCount();
  Integer rows = std::min(combo->EffectiveComboProperties()->DropDownRows(), count);
  Integer text_width = 0;
  // Measures each item, not just the rows shown at first, because scrolling may bring up a wider
  // text. The cost grows with the length of the list.
  for (Integer i = 0; i < count; ++i) text_width = std::max(text_width, list->GetItemWidth(i));
  // 2 pixels of text margin each side.
  text_width += 4;
  list->SetScrollWidth(0);
  // CanResizeList later compares this width with the space left for the items to decide whether a
  // horizontal bar is needed.
  list->SetScrollWidth(text_width);
  // The rows that fit the room; the vertical bar and its width only when items remain below
  // them (decided after the room is known, or the bar would cut the texts it did not count).
  auto fit_rows = [&](Integer height) {
    // A room of 0 or less is no limit here, and the rows stay as they are. Otherwise the loop
    // stops at one row even if that row is taller than the room; the caller cuts the height
    // afterwards.
    if (room_height <= 0) return;
    while (rows > 1 && list->GetRowsHeight(rows) > height) --rows;
  };
  fit_rows(room_height);
  const Integer vbar = GetSystemMetrics(SM_CXVSCROLL), hbar = GetSystemMetrics(SM_CYHSCROLL);
  Integer width = text_width + (rows < count ? vbar : 0);
  Integer height = list->GetRowsHeight(rows);
  if (room_width > 0 && room_width < width) {
    // Texts cut by a narrow room: the horizontal bar takes room from the rows.
    fit_rows(room_height - hbar);
    // Dropping a row can bring in the vertical bar, so the width is worked out again. Six items 16
    // high fit a room of 100 (96), but with a horizontal bar of 17 only 83 is left: five rows
    // remain, the vertical bar is now needed, and the height is 80 + 17 = 97.
    width = text_width + (rows < count ? vbar : 0);
    height = list->GetRowsHeight(rows) + hbar;
  }
  size = TSize(width, height);
}

// Snaps a dragged height to whole rows and always allows the resize. With 10 rows of 16, no
// horizontal bar and a wanted height of 90, enlarging from 64 gives 5 rows (80), while shrinking
// from 128 gives 6 rows (96). A max_height of 0 or less means no limit.
bool TcxComboBoxLookupData::CanResizeList(TSize& size, Integer max_height) {
  auto* list = static_cast<TcxComboBoxListBox*>(list_);
  if (!list || (size.cx == list->Width() && size.cy == list->Height())) return true;
  const Integer wanted = size.cy;
  const Integer limit = max_height > 0 ? max_height : std::numeric_limits<Integer>::max();
  const bool enlarging = size.cy >= list->Height();
  const Integer vbar = GetSystemMetrics(SM_CXVSCROLL), hbar = GetSystemMetrics(SM_CYHSCROLL);
  const Integer count = GetItemCount();
  // The rows' total with the horizontal scroll bar the width left for the items needs.
  auto total_of = [&](Integer rows, Integer rows_height) {
    // The last row removes the vertical bar and may remove the horizontal one with it, so totals
    // need not grow. With 4 rows of 16, bars of 17, a width of 110 and a scroll width of 100,
    // three rows leave 93 for the items and total 48 + 17 = 65, but four rows total 64.
    const Integer items_width = size.cx - (rows < count ? vbar : 0);
    return rows_height + (items_width < list->ScrollWidth() ? hbar : 0);
  };
  Integer rows = 0, rows_height = 0, total = 0;
  while (rows < count) {
    const Integer next_height = rows_height + list->ItemHeightFor(rows);
    const Integer next = total_of(rows + 1, next_height);
    // An exact fit ends the search. Without this the loop could go on to a last row whose total is
    // no larger because a bar disappeared, and a height that was already right would change.
    if (next == wanted && next <= limit) {
      ++rows, rows_height = next_height, total = next;
      break;
    }
    if (next <= wanted && next <= limit) {
      ++rows, rows_height = next_height, total = next;
      continue;
    }
    // Past the limit or enlarging: the rows that fit; shrinking: the row that overlaps too.
    // At least one row stays.
    if ((next > limit || enlarging) && rows > 0) {
      total = total_of(rows, rows_height);
    } else {
      ++rows, rows_height = next_height, total = next;
    }
    break;
  }
  // Reached with no rows only for an empty list, since otherwise the loop takes at least one, even
  // past the limit.
  if (rows == 0) total = 0;
  size.cy = total;
  // A total above the rows' own height means the horizontal bar is included. The minimum width
  // leaves one bar width for each bar shown: with bars 17 wide that is 34 for both and 17 for one.
  const bool with_hbar = total > rows_height;
  const Integer min_width = (rows < count ? vbar : 0) + (with_hbar ? vbar : 0);
  size.cx = std::max<Integer>(size.cx, min_width);
  return true;
}

// ---- popup window ------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxComboBoxPopupWindow)

void TcxComboBoxPopupWindow::CalculateSize() {
  // Sizes the window from remembered values, fixed settings or the content, then raises the result
  // to the minimums. The content size excludes the borders, so they are added wherever it is used.
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  vi->GripCorner = 3;
  TcxCustomDropDownEdit* edit = GetOwnerControl();
  if (!edit) {
    TcxCustomEditPopupWindow::CalculateSize();
    return;
  }
  OwnerBounds = edit->PopupOwnerBounds();
  TRect extent;
  vi->GetBorderExtent(extent);
  TSize m, c;
  GetMinSize(m);
  edit->PopupContentSize(c);
  const bool remembered = edit->SizeRemembered() && Sizeable();
  Integer w, h;
  // A remembered or fixed width is used as it is. Auto width follows the content but never gets
  // narrower than the editor: content 150 with borders of 1 and 1 gives 152 for an editor of 121,
  // and 200 for an editor of 200.
  if (remembered || (!AutoSize() && PopupWidth > 0))
    w = PopupWidth;
  else if (AutoSize())
    w = std::max<Integer>(c.cx + extent.Left + extent.Right, edit->Width());
  else
    w = edit->Width();
  if (Sizeable() && MinWidth > 0) w = std::max(w, MinWidth);
  // A remembered height that was reset (0) gives the content's height again.
  if (remembered && PopupHeight > 0)
    h = PopupHeight;
  else if (PopupHeight == 0 || (AutoSize() && !Sizeable()))
    h = c.cy + extent.Top + extent.Bottom;
  else
    h = PopupHeight;
  if (Sizeable() && MinHeight > 0) h = std::max(h, MinHeight);
  // MinWidth and MinHeight count only for a sizeable popup, but the window's own minimum applies
  // to each popup sized here.
  SetBounds(Left(), Top(), std::max<Integer>(w, m.cx), std::max<Integer>(h, m.cy));
}

// ---- combo box ---------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomComboBox)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxComboBox) {
  p.Bool("BeepOnEnter", &TcxCustomTextEdit::BeepOnEnter, &TcxCustomTextEdit::SetBeepOnEnter).Default(true);
  p.Object("Properties", &TcxComboBox::ActiveProperties, &TcxComboBox::SetProperties,
           TcxComboBoxProperties::StaticClass());
  // The index is not saved with the form; it is published for access at run time.
  p.Int("ItemIndex", [](const TcxComboBox* o) { return const_cast<TcxComboBox*>(o)->ItemIndex(); },
        &TcxCustomTextEdit::SetItemIndex)
      .Stored(false);
  p.Str("Text", &TControl::Text, &TControl::SetText);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryComboBoxItem) {
  p.Object("Properties", &TcxEditRepositoryComboBoxItem::Properties, &TcxEditRepositoryComboBoxItem::SetProperties, TcxComboBoxProperties::StaticClass());
}

KORVAN_IMPLEMENT_CLASS(TcxCustomComboBoxInnerEdit)

void TcxCustomComboBoxInnerEdit::WMLButtonUp(TMessage& m) {
  // Cleared before the inherited handler, which fires Click on release while this flag is set. The
  // outer editor does the same for its own window.
  ControlState() -= csClicked;
  TcxCustomDropDownInnerEdit::WMLButtonUp(m);
}

TcxCustomComboBox::TcxCustomComboBox(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomDropDownEdit(owner, in_place, properties_class, TcxCustomComboBoxInnerEdit::StaticClass()) {}

void TcxCustomComboBox::WMLButtonUp(TMessage& m) {
  // Mouse clicks fire no click event by themselves.
  ControlState() -= csClicked;
  TcxCustomDropDownEdit::WMLButtonUp(m);
}

TcxComboBoxLookupData* TcxCustomComboBox::GetComboLookupData() const {
  return dynamic_cast<TcxComboBoxLookupData*>(QueryLookupData());
}

namespace {
// Gives null when there is no repository item or when its properties are not a combo's, so callers
// have to test it.
TcxCustomComboBoxProperties* RepositoryComboProperties(TcxCustomEdit* edit) {
  return edit->RepositoryItem() ? dynamic_cast<TcxCustomComboBoxProperties*>(edit->RepositoryItem()->Properties())
                                : nullptr;
}
}  // namespace

// A handler on either set of properties is enough, because DoDrawItem looks at more than the
// combo's own.
bool TcxCustomComboBox::IsOwnerDrawn() {
  return ComboProperties()->OnDrawItem || EffectiveComboProperties()->OnDrawItem;
}

bool TcxCustomComboBox::IsOwnerMeasured() {
  return ComboProperties()->OnMeasureItem || EffectiveComboProperties()->OnMeasureItem;
}

// The combo's own handler runs first and the repository item's second, so with both set the second
// draws over the first. A handler may free the combo, hence the weak reference and the check
// before members are used again.
void TcxCustomComboBox::DoDrawItem(TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  TWeakRef<TcxCustomComboBox> self(this);
  if (ComboProperties()->OnDrawItem) ComboProperties()->OnDrawItem(this, canvas, index, rect, state);
  if (!self || IsFreed()) return;
  if (TcxCustomComboBoxProperties* p = RepositoryComboProperties(this); p && p->OnDrawItem)
    p->OnDrawItem(this, canvas, index, rect, state);
}

// The handlers work on the same height in turn: if the first changes 16 to 20, the second starts
// from 20. They receive the list control, which is null when there is no lookup data.
void TcxCustomComboBox::DoMeasureItem(Integer index, Integer& height) {
  TWinControl* list = QueryLookupData() ? QueryLookupData()->GetListControl() : nullptr;
  if (ComboProperties()->OnMeasureItem) ComboProperties()->OnMeasureItem(list, index, height);
  if (TcxCustomComboBoxProperties* p = RepositoryComboProperties(this); p && p->OnMeasureItem)
    p->OnMeasureItem(list, index, height);
}

// A sizeable in-place editor resets the height kept in its own edit data and leaves the properties
// alone. Without such data, or outside a grid cell, the height in the properties is reset. Zero
// stands for the content's height in CalculateSize.
void TcxCustomComboBox::ResetPopupHeight() {
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData());
  if (InPlace() && EffectiveComboProperties()->PopupSizeable() && data)
    data->Height = 0;
  else
    EffectiveComboProperties()->SetPopupHeight(0);
}

void TcxCustomComboBox::SetupPopupWindow() {
  TcxCustomDropDownEdit::SetupPopupWindow();
  // A sizeable combo popup always has the system panel with its grip.
  PopupWindow()->SetSysPanelStyle(EffectiveComboProperties()->PopupSizeable());
}

// Lets the user press on the editor and drag into the open list. Once the pointer reaches the
// list, a button press is sent to it, so that the list takes over tracking and the release ends
// there as a choice.
void TcxCustomComboBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomComboBox> self(this);
  TcxCustomDropDownEdit::MouseMove(shift, x, y);
  if (!self || IsFreed() || !DroppedDown() || !QueryLookupData()) return;
  // The capture is the editor's: its own window's or its inner edit's (a press on the text).
  const HWND capture = GetCapture();
  // Without the capture on the editor or its inner edit this is a plain move or another window's
  // drag, and it must not turn into a press.
  if (!capture || (capture != Handle() && !(InnerControl() && InnerControl()->HandleAllocated() &&
                                            capture == InnerControl()->Handle())))
    return;
  TWinControl* list = QueryLookupData()->GetListControl();
  if (!list || !list->HandleAllocated()) return;
  const TPoint screen = ClientToScreen(TPoint(x, y));
  TcxCustomEditPopupWindow* w = PopupWindow();
  // Both tests have to pass, so the popup's borders and the parts beside the list do not start a
  // press.
  if (!w->GetPopupViewInfo()->ClientArea.Contains(w->ScreenToClient(screen)) ||
      !QueryLookupData()->PointOverList(screen))
    return;
  const TPoint at = list->ScreenToClient(screen);
  // The message packs x in the low word and y in the high word, in the list's coordinates: (10,
  // 20) becomes 0x0014000A. The Word casts keep a negative x from spilling into y.
  SendMessage(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, LPARAM(DWORD(Word(at.X)) | (DWORD(Word(at.Y)) << 16)));
}

// An empty list does not open. Without lookup data there is nothing to ask, and opening is
// allowed.
bool TcxCustomComboBox::CanDropDown() { return !QueryLookupData() || !QueryLookupData()->HasNoItems(); }

void TcxCustomComboBox::PopupContentSize(TSize& size) {
  TcxCustomEditPopupWindow* w = PopupWindow();
  TRect extent;
  w->GetPopupViewInfo()->GetBorderExtent(extent);
  TRect o = PopupOwnerBounds();
  // The owner bounds are relative to the parent, but the work areas below are in screen
  // coordinates, so they are shifted before the two are compared.
  if (Parent()) {
    const TPoint tl = Parent()->ClientToScreen(TPoint(o.Left, o.Top));
    o = ShiftedRect(TRect(0, 0, o.Width(), o.Height()), tl.X, tl.Y);
  }
  TRect above_area, below_area;
  // The top and bottom edges are looked up separately because an editor can lie across two
  // monitors with different work areas.
  MonitorWorkAreaAt(TPoint(o.Left, o.Top), above_area);
  MonitorWorkAreaAt(TPoint(o.Left, o.Bottom), below_area);
  Integer above = o.Top - above_area.Top - extent.Top - extent.Bottom;
  if (w->Shadow()) above += 3;
  const Integer below = below_area.Bottom - o.Bottom - extent.Top - extent.Bottom;
  // The popup may use the larger side. With a work area from 0 to 1040, an editor from 700 to 721,
  // borders of 1 and 1 and no shadow, there is 698 above and 317 below, so the limit is 698.
  const Integer max_height = std::max(above, below);
  TcxCustomComboBoxProperties* p = EffectiveComboProperties();
  Integer max_width;
  // A sizeable or auto-width popup may use the monitor's width. Otherwise the set width counts, or
  // the editor's when that is 0, and longer texts make the list reserve height for a horizontal
  // bar.
  if (p->PopupSizeable() || p->PopupAutoSize())
    max_width = above_area.Width() - extent.Left - extent.Right;
  else if (p->PopupWidth() > 0)
    max_width = p->PopupWidth() - extent.Left - extent.Right;
  else
    max_width = o.Width() - extent.Left - extent.Right;
  size = TSize(max_width, max_height);
  QueryLookupData()->GetListContentSize(size);
  // The list keeps at least one row even if it is too tall, so the height is cut here. A negative
  // room, from an editor at the edge of the screen, gives 0.
  size.cy = std::min(size.cy, std::max(0, max_height));
}

void TcxCustomComboBox::PopupWindowShown() {
  TWeakRef<TcxCustomComboBox> self(this);
  TcxCustomDropDownEdit::PopupWindowShown();
  if (!self || IsFreed() || !QueryLookupData()) return;
  auto* list = dynamic_cast<TcxComboBoxListBox*>(QueryLookupData()->GetListControl());
  // Set only when the pointer is already over the list; elsewhere the first real move into the
  // list would be lost.
  if (list && list->HandleAllocated() && QueryLookupData()->PointOverList(Mouse()->CursorPos()))
    list->IgnoreNextMouseMove();
}

// Matches the list to the new text and reports a user change if another item became current. The
// key is read before anything moves, since the comparison at the end needs the old one.
void TcxCustomComboBox::DataChanged() {
  IcxTextEditLookupData* data = QueryLookupData();
  if (!data) {
    TcxCustomDropDownEdit::DataChanged();
    return;
  }
  const Variant key = data->ReadCurrentKey();
  // Keeps the list's move from assigning a value back to the editor while its text is being
  // matched. The lock is released even after an exception, and before ModifiedByUser runs.
  LockValueAssignment(true);
  {
    Finally unlock{[&] { LockValueAssignment(false); }};
    TcxCustomDropDownEdit::DataChanged();
    const TcxTextEditingStyle style = EffectiveTextProperties()->GetEditingStyle();
    // A text set by the lookup itself needs no matching. Otherwise the list follows when it is
    // open, when it is queued to open without a found selection, or when the style ties the text
    // to the list. Free text over a closed list leaves the current item alone.
    if (!LookupTextChange() && (DroppedDown() || (ShowQueued() && !FindSelection()) ||
                                style == tesListOrText || style == tesListOnly))
      data->SyncWithEditText();
  }
  if (!SameVariantValues(key, data->ReadCurrentKey())) ModifiedByUser();
}

void TcxCustomComboBox::ActivateInPlace(TcxCustomEditData*& edit_data) {
  TcxCustomDropDownEdit::ActivateInPlace(edit_data);
  // Done after the inherited activation, so that the list starts from the text the activated
  // editor holds.
  if (QueryLookupData()) QueryLookupData()->SyncWithEditText();
}

void TcxCustomComboBox::DblClick() {
  TWeakRef<TcxCustomComboBox> self(this);
  TcxCustomDropDownEdit::DblClick();
  if (!self || IsFreed() || DroppedDown() || !EffectiveComboProperties()->Revertable() || !QueryLookupData()) return;
  // Cycling is navigation like the keys and the wheel: the item it reaches is not a choice.
  LockChangeEvents(true);
  // The earlier state is saved and put back rather than cleared, so a double click inside another
  // navigation does not end that one early.
  const bool navigating = LookupNavigating();
  SetLookupNavigating(true);
  auto end = [&] {
    // Handlers run during the move or the post may have freed the combo; its locks are then gone
    // with it and must not be touched.
    if (!self || IsFreed()) return;
    SetLookupNavigating(navigating);
    LockChangeEvents(false);
  };
  {
    Finally ending{[&] { end(); }};
    const Variant key = QueryLookupData()->ReadCurrentKey();
    QueryLookupData()->MoveItem(lmNext, true);
    // ValidateEdit comes last in the chain, so it runs only when the item really changed and a
    // post is due. The post still happens while change events are locked.
    if (!SameVariantValues(key, QueryLookupData()->ReadCurrentKey()) && CanPostEditValue() &&
        EffectiveComboProperties()->ImmediatePost() && ValidateEdit(true))
      PostEditValue(false);
  }
}

// ---- filter helper -----------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxFilterComboBoxHelper)

TClass TcxFilterComboBoxHelper::ValueEditClass() const { return TcxComboBox::StaticClass(); }

void TcxFilterComboBoxHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                      TcxCustomEditProperties* source, bool keep_buttons) const {
  TcxFilterDropDownEditHelper::PrepareFilterProperties(properties, source, keep_buttons);
  auto* p = dynamic_cast<TcxCustomComboBoxProperties*>(properties);
  if (!p) return;
  // These settings come after the inherited call so that they replace what it prepared from the
  // source. Properties that are not a combo's keep the inherited result.
  p->SetButtonGlyph(nullptr);
  p->SetDropDownRows(8);
  p->SetDropDownListStyle(lsEditList);
  p->SetImmediateDropDown(false);
  p->SetPopupAlignment(taLeftJustify);
  p->SetRevertable(false);
}

namespace {
// Equals, does not equal, is blank, is not blank; with the extended set also in and not in.
void ListFilterOperators(TcxFilterControlOperators& operators, bool in_list) {
  // Replaces whatever the caller's set held; the in and not in codes are only added to it.
  operators = {1, 2, 9, 10};
  if (in_list) operators.insert(operators.end(), {13, 14});
}
TcxCustomComboBoxProperties* FilterComboProperties(TcxCustomEditProperties* properties) {
  return dynamic_cast<TcxCustomComboBoxProperties*>(properties);
}
}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxFilterCheckBoxHelper)

void TcxFilterCheckBoxHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                      TcxCustomEditProperties* source, bool) const {
  auto* combo = FilterComboProperties(properties);
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(source);
  if (!combo || !check) return;
  combo->Items()->Clear();
  // The order is fixed: index 0 is checked and 1 is unchecked. GetFilterValue and ApplyFilterValue
  // translate by these positions, not by the texts.
  combo->Items()->Add(check->ValueToDisplayText(check->ValueChecked(), true, true));
  combo->Items()->Add(check->ValueToDisplayText(check->ValueUnchecked(), true, true));
  combo->SetDropDownListStyle(lsFixedList);
  combo->ClearDefaultValuesProvider();
  ClearPropertiesEvents(combo);
}

// The properties passed in are the check box's, although the editor is a combo. No selection, or
// an index above 1, gives Null and an empty text.
void TcxFilterCheckBoxHelper::GetFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* properties,
                                             Variant& value, String& display_text) const {
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(properties);
  auto* combo = dynamic_cast<TcxCustomComboBox*>(edit);
  const Integer index = combo ? combo->ItemIndex() : -1;
  if (!check || index < 0 || index > 1) {
    value = Null();
    display_text.clear();
    return;
  }
  value = index == 0 ? check->ValueChecked() : check->ValueUnchecked();
  display_text = check->ValueToDisplayText(value, true, true);
}

void TcxFilterCheckBoxHelper::ApplyFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* properties,
                                               const Variant& value) const {
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(properties);
  auto* combo = dynamic_cast<TcxCustomComboBox*>(edit);
  if (!check || !combo) return;
  Variant state;
  // Turns the raw value into a check state first, so the comparison below does not depend on how
  // the column stores it. A state that is neither checked nor unchecked clears the selection with
  // -1.
  check->PrepareDisplayValue(value, state, combo->Focused());
  const Integer s = Integer(state.AsInteger());
  combo->SetItemIndex(s == cbsChecked ? 0 : s == cbsUnchecked ? 1 : -1);
}

void TcxFilterCheckBoxHelper::SupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                                 TcxFilterControlOperators& operators, bool) const {
  // A check box offers two values, so in and not in are left out even when the extended set is
  // asked for.
  ListFilterOperators(operators, false);
}

KORVAN_IMPLEMENT_CLASS(TcxFilterRadioGroupHelper)

void TcxFilterRadioGroupHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                        TcxCustomEditProperties* source, bool) const {
  auto* combo = FilterComboProperties(properties);
  auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(source);
  if (!combo || !radio) return;
  combo->Items()->Clear();
  // The captions are added in the group's order, because the filter value is later read from the
  // radio item at the combo's index. Two items with the same caption still keep their own values.
  for (Integer i = 0; i < radio->Items()->Count(); ++i) combo->Items()->Add(radio->Items()->Item(i)->Caption());
  combo->SetDropDownListStyle(lsFixedList);
  combo->ClearDefaultValuesProvider();
  ClearPropertiesEvents(combo);
}

void TcxFilterRadioGroupHelper::GetFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* properties,
                                               Variant& value, String& display_text) const {
  auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(properties);
  auto* combo = dynamic_cast<TcxCustomComboBox*>(edit);
  if (!radio) return;
  const Integer index = combo ? combo->ItemIndex() : -1;
  // Unlike the check box helper, no selection gives the group's default value and caption rather
  // than Null.
  if (index < 0 || index >= radio->Items()->Count()) {
    value = radio->DefaultValue();
    display_text = radio->DefaultCaption();
    return;
  }
  value = radio->Items()->Item(index)->Value();
  display_text = radio->Items()->Item(index)->Caption();
}

void TcxFilterRadioGroupHelper::ApplyFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* properties,
                                                 const Variant& value) const {
  auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(properties);
  auto* combo = dynamic_cast<TcxCustomComboBox*>(edit);
  if (radio && combo) combo->SetItemIndex(radio->IndexOfValue(value));
}

void TcxFilterRadioGroupHelper::SupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                                   TcxFilterControlOperators& operators, bool extended) const {
  ListFilterOperators(operators, extended);
}

// ---- unit start --------------------------------------------------------------------------------------

void InitializeCxComboBox() {
  InitUnit(
      "cxComboBox",
      [] {
        // These units are started first, since the code below registers a helper for the radio
        // group's properties class.
        InitializeCxPopupEdit();
        InitializeCxRadioGroup();
        RegisterEditorClasses(TcxComboBox::StaticClass(), TcxComboBoxProperties::StaticClass(),
                              TcxEditRepositoryComboBoxItem::StaticClass(),
                              LoadReplaceableResString(scxSEditRepositoryComboBoxItem),
                              TcxFilterComboBoxHelper::StaticClass());
        FilterEditsController()->RegisterHelper(TcxCheckBoxProperties::StaticClass(),
                                                TcxFilterCheckBoxHelper::StaticClass());
        FilterEditsController()->RegisterHelper(TcxRadioGroupProperties::StaticClass(),
                                                TcxFilterRadioGroupHelper::StaticClass());
      },
      [] {
        // Undoes the registrations made at the start. A helper registered above needs its matching
        // line here, with the same pair of classes.
        UnregisterEditorClasses(TcxComboBoxProperties::StaticClass(), TcxFilterComboBoxHelper::StaticClass());
        FilterEditsController()->UnregisterHelper(TcxCheckBoxProperties::StaticClass(),
                                                  TcxFilterCheckBoxHelper::StaticClass());
        FilterEditsController()->UnregisterHelper(TcxRadioGroupProperties::StaticClass(),
                                                  TcxFilterRadioGroupHelper::StaticClass());
      });
}

}  // namespace korvan

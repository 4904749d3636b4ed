// The filter box options and the filter box bar with its buttons.
#include "grid/cxGridFilterBox.h"

#include <algorithm>
#include <cmath>

#include "foundation/cxLookAndFeelPainters.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridCustomTableView.h"
#include "grid/cxGridFilterPopup.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridFilterHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterActivateButtonHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterCloseButtonHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterDropDownButtonHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterCustomizeButtonHitTest)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridFilterButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterCloseButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterActivateButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterCustomizeButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterDropDownButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterButtonsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterButtonPainter)

namespace {

const TcxResourceStringRec scxGridFilterIsEmpty{"scxGridFilterIsEmpty", "<Filter is Empty>"};
const TcxResourceStringRec scxGridFilterCustomizeButtonCaption{"scxGridFilterCustomizeButtonCaption",
                                                                "Customize..."};

// The cast is unchecked: it holds only for the view info of a table view.
TcxCustomGridTableView* TableViewOf(TcxCustomGridViewInfo* info) {
  return static_cast<TcxCustomGridTableView*>(info->GridView());
}

}  // namespace

String GridFilterIsEmptyText() { return LoadReplaceableResString(scxGridFilterIsEmpty); }

PTypeInfo GridFilterPositionTypeInfo() { return EnumTypeInfo("TcxGridFilterPosition", {"fpTop", "fpBottom"}); }
PTypeInfo GridFilterVisibleTypeInfo() {
  return EnumTypeInfo("TcxGridFilterVisible", {"fvNever", "fvNonEmpty", "fvAlways"});
}

// Each default has to equal the value a new object starts with, since a property at its default is
// normally left out when streamed and keeps its initial value on loading.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridFilterBox) {
  using F = TcxGridFilterBox;
  p.Bool("CustomizeDialog", &F::CustomizeDialog, &F::SetCustomizeDialog).Default(true);
  p.Int("MRUItemsListDropDownCount", &F::MRUItemsListDropDownCount, &F::SetMRUItemsListDropDownCount).Default(0);
  p.Enum("Position", &F::Position, &F::SetPosition, GridFilterPositionTypeInfo()).Default(fpBottom);
  p.Enum("Visible", &F::Visible, &F::SetVisible, GridFilterVisibleTypeInfo()).Default(fvNonEmpty);
}

// ---- options ------------------------------------------------------------------------------------------

void TcxGridFilterBox::SetPosition(TcxGridFilterPosition v) {
  if (position_ == v) return;
  position_ = v;
  // The part's list place follows the position: the view infos are made anew.
  if (GridView()) GridView()->Changed(2);
}

void TcxGridFilterBox::SetVisible(TcxGridFilterVisible v) {
  if (visible_ == v) return;
  visible_ = v;
  Changed(2);
}

void TcxGridFilterBox::SetCustomizeDialog(bool v) {
  if (customizeDialog_ == v) return;
  customizeDialog_ = v;
  Changed(2);
}

// A negative count becomes 0, so -3 is stored as 0. Unlike the other setters, this one does not
// report a change to the view.
void TcxGridFilterBox::SetMRUItemsListDropDownCount(Integer v) { mruItemsListDropDownCount_ = std::max<Integer>(v, 0); }

// The fields are copied directly, so the view hears of one change and not one for each property. A
// source of another class, or null, copies nothing here and is left to the base.
void TcxGridFilterBox::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridFilterBox*>(source)) {
    position_ = s->position_;
    visible_ = s->visible_;
    customizeDialog_ = s->customizeDialog_;
    mruItemsListDropDownCount_ = s->mruItemsListDropDownCount_;
    Changed(2);
  }
  TcxCustomGridOptions::AssignFrom(source);
}

// Made at the first request, so a view that is never asked has none. The getter is const, hence
// the cast to hand the view over as owner.
TcxGridFilterBox* TcxCustomGridTableView::FilterBox() const {
  if (!filterBox_) filterBox_ = new TcxGridFilterBox(const_cast<TcxCustomGridTableView*>(this));
  return filterBox_;
}

// Copies the settings; the view keeps its own object and the argument stays the caller's.
void TcxCustomGridTableView::SetFilterBox(TcxGridFilterBox* v) { FilterBox()->AssignFrom(v); }

// ---- buttons ----------------------------------------------------------------------------------------------

TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo(TcxGridFilterButtonsViewInfo* buttons)
    : TcxCustomGridViewCellViewInfo(buttons->FilterViewInfo()->GridViewInfo()), buttons_(buttons) {
  // Hidden until Calculate has decided on visibility and given the button a place.
  Visible = false;
}

TcxGridFilterViewInfo* TcxCustomGridFilterButtonViewInfo::FilterViewInfo() const {
  return buttons_->FilterViewInfo();
}

TcxDataFilterCriteria* TcxCustomGridFilterButtonViewInfo::Filter() const { return FilterViewInfo()->Filter(); }

TcxCanvas* TcxCustomGridFilterButtonViewInfo::GetCanvas() { return FilterViewInfo()->GetCanvas(); }

// The basic rule: a button has a use only while the filter holds conditions. The Customize and
// drop-down buttons answer by rules of their own.
bool TcxCustomGridFilterButtonViewInfo::IsButtonVisible() { return Filter() && !Filter()->IsEmpty(); }

TPoint TcxGridFilterCloseButtonViewInfo::GetSize() {
  return GridViewInfo()->GetLookAndFeelPainter()->FilterCloseButtonExtent();
}

TcxCustomGridCellPainterClass TcxGridFilterCloseButtonViewInfo::GetPainterClass() {
  return TcxGridFilterButtonPainter::StaticClass();
}

void TcxGridFilterCloseButtonViewInfo::Click() {
  // Removes the conditions themselves. With fvNonEmpty the bar then has nothing to show and goes
  // as well.
  if (TcxDataFilterCriteria* filter = Filter()) filter->RemoveAllItems();
}

TPoint TcxGridFilterActivateButtonViewInfo::GetSize() {
  return GridViewInfo()->GetLookAndFeelPainter()->FilterActivateButtonExtent();
}

TcxCustomGridCellPainterClass TcxGridFilterActivateButtonViewInfo::GetPainterClass() {
  return TcxGridFilterButtonPainter::StaticClass();
}

void TcxGridFilterActivateButtonViewInfo::Click() {
  // Switches the filter on or off and keeps its conditions, so a second click restores the earlier
  // result.
  if (TcxDataFilterCriteria* filter = Filter()) filter->SetActive(!filter->Active());
}

TSharedString TcxGridFilterCustomizeButtonViewInfo::GetText() {
  return LoadReplaceableResString(scxGridFilterCustomizeButtonCaption);
}

// Measured with the bar's font, which the button painter also sets before drawing; a change to one
// without the other would cut the caption. The frame counts on both sides: a frame width of 2 adds
// 4 pixels to the width and to the height, on top of the text margins.
TPoint TcxGridFilterCustomizeButtonViewInfo::GetSize() {
  TcxCanvas* canvas = GetCanvas();
  TcxStyleParams params;
  FilterViewInfo()->GetViewParams(params);
  if (params.Font) canvas->ApplyFont(params.Font);
  const TSize text = canvas->MeasureTextSize(GetText());
  const Integer border = 2 * GridViewInfo()->GetLookAndFeelPainter()->ButtonFrameWidth();
  return TPoint(AddTextMargins(text.cx) + border, AddTextMargins(text.cy) + border);
}

// Depends on the option alone, so the dialog can be reached from an empty filter when the bar is
// shown.
bool TcxGridFilterCustomizeButtonViewInfo::IsButtonVisible() {
  return TableViewOf(GridViewInfo())->FilterBox()->CustomizeDialog();
}

TcxCustomGridCellPainterClass TcxGridFilterCustomizeButtonViewInfo::GetPainterClass() {
  return TcxGridFilterButtonPainter::StaticClass();
}

void TcxGridFilterCustomizeButtonViewInfo::Click() { TableViewOf(GridViewInfo())->ShowFilterCustomizeDialog(); }

TPoint TcxGridFilterDropDownButtonViewInfo::GetSize() {
  // As wide as the look and feel's drop-down button, as high as a scroll bar arrow.
  const TPoint extent = GridViewInfo()->GetLookAndFeelPainter()->FilterDropDownButtonExtent();
  return TPoint(extent.X, extent.Y != 0 ? extent.Y : GetSystemMetrics(SM_CYHSCROLL));
}

bool TcxGridFilterDropDownButtonViewInfo::IsButtonVisible() { return TableViewOf(GridViewInfo())->HasFilterMRUItems(); }

TcxCustomGridCellPainterClass TcxGridFilterDropDownButtonViewInfo::GetPainterClass() {
  return TcxGridFilterButtonPainter::StaticClass();
}

// Null when the controller has no recent-filters popup yet, or is not a table controller.
IcxCustomGridPopup* TcxGridFilterDropDownButtonViewInfo::GetPopup() {
  auto* controller = dynamic_cast<TcxCustomGridTableController*>(TableViewOf(GridViewInfo())->Controller());
  return controller && controller->HasFilterMRUItemsPopup() ? controller->FilterMRUItemsPopup() : nullptr;
}

// Stretches the button's rectangle to the left so that the popup's text lines up with the filter
// text. With the text area at 60, a popup frame of 1 and an indent of 3, the left edge becomes 56.
// Without a popup it is the button's own rectangle.
void TcxGridFilterDropDownButtonViewInfo::GetBounds(TRect& r) {
  r = Bounds;
  auto* popup = dynamic_cast<TcxGridFilterMRUItemsPopup*>(GetPopup());
  if (popup) r.Left = FilterViewInfo()->GetTextAreaBounds().Left - popup->FrameExtent(0) - popup->GetTextIndent();
}

void TcxGridFilterDropDownButtonViewInfo::Click() { TableViewOf(GridViewInfo())->ShowFilterMRUItemsPopup(); }

TcxGridFilterButtonsViewInfo::TcxGridFilterButtonsViewInfo(TcxGridFilterViewInfo* filterViewInfo)
    : filterViewInfo_(filterViewInfo) {
  // The list order is the layout order: on each side, an earlier button lies nearer to that edge
  // of the bar. The list owns the buttons; dropDownButton_ is a second pointer to the last one and
  // is not freed separately.
  items_.push_back(new TcxGridFilterCloseButtonViewInfo(this));
  items_.push_back(new TcxGridFilterActivateButtonViewInfo(this));
  items_.push_back(new TcxGridFilterCustomizeButtonViewInfo(this));
  dropDownButton_ = new TcxGridFilterDropDownButtonViewInfo(this);
  items_.push_back(dropDownButton_);
}

TcxGridFilterButtonsViewInfo::~TcxGridFilterButtonsViewInfo() {
  for (TcxCustomGridFilterButtonViewInfo* item : items_) delete item;
}

// Takes the highest visible button plus 8: heights of 16 and 21 give 29. The -1 tells no visible
// button, which needs no height at all, from a button of height 0.
Integer TcxGridFilterButtonsViewInfo::GetHeight() {
  Integer h = -1;
  for (TcxCustomGridFilterButtonViewInfo* item : items_)
    if (item->IsButtonVisible()) h = std::max(h, item->GetSize().Y);
  return h == -1 ? 0 : h + 8;
}

// Must agree with the spacing in Calculate, because the text area is cut by this width. Buttons of
// 16 and 20 take 20 + 24 + 4 = 48: a gap of 4 before, between and after them. A side without
// buttons takes nothing.
Integer TcxGridFilterButtonsViewInfo::GetSideWidth(bool left) {
  Integer w = 0;
  for (TcxCustomGridFilterButtonViewInfo* item : items_)
    if (item->IsButtonVisible() && item->IsLeftAligned() == left) w += item->GetSize().X + 4;
  return w == 0 ? 0 : w + 4;
}

// Places buttons inwards from both edges. In a bar from 0 to 300, a left button of width 16 lies
// at 4 to 20 and the next starts at 24; a right one of width 60 lies at 236 to 296 and the next
// ends at 232. Vertically, a button of height 16 between 100 and 125 gets top 105, as 104.5 rounds
// up.
void TcxGridFilterButtonsViewInfo::Calculate(const TRect& bounds) {
  Integer left = bounds.Left + 4, right = bounds.Right - 4;
  for (TcxCustomGridFilterButtonViewInfo* item : items_) {
    // Reset for hidden buttons too, so one that has just disappeared does not keep its old place
    // for hit tests, moves or painting.
    item->ResetCalculated();
    item->Visible = item->IsButtonVisible();
    if (!item->Visible) continue;
    const TPoint size = item->GetSize();
    // Centred: half the difference, rounded to the nearest pixel.
    const Integer top = Integer(std::lround((bounds.Top + bounds.Bottom - size.Y) / 2.0));
    if (item->IsLeftAligned()) {
      item->CalculateAt(left, top, size.X, size.Y);
      left = item->Bounds.Right + 4;
    } else {
      item->CalculateAt(right - size.X, top, size.X, size.Y);
      right = item->Bounds.Left - 4;
    }
  }
}

// Null means the point is on no button, and the bar then answers for itself.
TcxCustomGridHitTest* TcxGridFilterButtonsViewInfo::GetHitTest(const TPoint& p) {
  for (TcxCustomGridFilterButtonViewInfo* item : items_)
    if (item->Visible && item->Calculated())
      if (TcxCustomGridHitTest* h = item->GetHitTest(p)) return h;
  return nullptr;
}

void TcxGridFilterButtonsViewInfo::OffsetBounds(Integer dx, Integer dy) {
  for (TcxCustomGridFilterButtonViewInfo* item : items_)
    if (item->Calculated()) item->OffsetBounds(dx, dy);
}

void TcxGridFilterButtonsViewInfo::Paint(TcxCanvas* canvas) {
  for (TcxCustomGridFilterButtonViewInfo* item : items_)
    if (item->Visible && item->Calculated()) item->Paint(canvas);
}

// ---- the bar ----------------------------------------------------------------------------------------------

TcxGridFilterViewInfo::TcxGridFilterViewInfo(TcxCustomGridViewInfo* gridViewInfo)
    : TcxCustomGridPartViewInfo(gridViewInfo), buttons_(nullptr) {
  // Made in the body, once the base part is set up: the button constructors already ask this
  // object for its grid view info.
  buttons_ = new TcxGridFilterButtonsViewInfo(this);
}

TcxGridFilterViewInfo::~TcxGridFilterViewInfo() { delete buttons_; }

// Null when the view has no data controller, so the buttons and the bar test the result before
// using it.
TcxDataFilterCriteria* TcxGridFilterViewInfo::Filter() const {
  TcxCustomDataController* dc = GridView()->DataController();
  return dc ? dc->Filter() : nullptr;
}

TcxCanvas* TcxGridFilterViewInfo::GetCanvas() { return GridTableMeasuringCanvas(GridViewInfo()); }

TcxGridPartAlignment TcxGridFilterViewInfo::GetPartAlignment() {
  return TableViewOf(GridViewInfo())->FilterBox()->Position() == fpTop ? gpaTop : gpaBottom;
}

// fvNonEmpty looks at the conditions and not at whether the filter is active. A filter that is
// switched off keeps its bar, and with it the button to switch it on again.
bool TcxGridFilterViewInfo::IsPartVisible() {
  switch (TableViewOf(GridViewInfo())->FilterBox()->Visible()) {
    case fvAlways: return true;
    case fvNonEmpty: return Filter() && !Filter()->IsEmpty();
    default: return false;
  }
}

// The font in Params is valid only after EnsureTextAndParams. With a font height of 13 the text
// needs 13 + 4 + 6 = 23 pixels; if the buttons need 29, the bar is 29 high.
Integer TcxGridFilterViewInfo::CalculateHeight() {
  EnsureTextAndParams();
  const Integer text = GridViewInfo()->GetFontHeight(Params.Font) + 2 * 2;
  return std::max(text + 6, buttons_->GetHeight());
}

// The base sets Bounds, the buttons are laid out inside them, and only then can the end of the
// text be found, since the text area depends on which buttons are visible.
void TcxGridFilterViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  TcxCustomGridPartViewInfo::CalculateAt(left, top, width, height);
  buttons_->Calculate(Bounds);
  // The drop-down button follows a short text.
  TcxGridFilterDropDownButtonViewInfo* dropDown = buttons_->DropDownButton();
  if (dropDown->Visible && dropDown->Calculated()) {
    // The button moves only to the left. With the text ending at 140, the wanted place is 149, so
    // a button at 260 shifts by -111. If the wanted place is at or beyond the button, it stays
    // where Calculate put it.
    const Integer wanted = TextRight() + 9;
    if (wanted < dropDown->Bounds.Left) dropDown->OffsetBounds(wanted - dropDown->Bounds.Left, 0);
  }
}

void TcxGridFilterViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridPartViewInfo::OffsetBounds(dx, dy);
  // The base does not know the buttons, so they are moved along here; otherwise they would stay
  // behind when the bar is shifted.
  buttons_->OffsetBounds(dx, dy);
}

// A missing filter and one with an empty caption both show the text for an empty filter, so the
// bar is never blank while that text is set.
TSharedString TcxGridFilterViewInfo::GetText() {
  TcxDataFilterCriteria* filter = Filter();
  String text = filter ? filter->FilterCaptionText() : String();
  return text.empty() ? GridFilterIsEmptyText() : text;
}

// What the buttons leave over. For contents from 0 to 300 with 48 taken on the left and nothing on
// the right: 2 to 298 after the margin, 50 to 298 after the buttons, 53 to 295 after the text
// indent.
TRect TcxGridFilterViewInfo::GetTextAreaBounds() {
  TRect r = GrowRect(ContentBounds(), -2, -2);
  r.Left += buttons_->GetSideWidth(true);
  r.Right -= buttons_->GetSideWidth(false);
  return GrowRect(r, -3, 0);
}

Integer TcxGridFilterViewInfo::TextRight() {
  EnsureTextAndParams();
  const TRect area = GetTextAreaBounds();
  // A text too long for its area ends at the area's right edge, so the drop-down button is not
  // pulled past it.
  return std::min(area.Right, area.Left + CalculateTextWidth());
}

void TcxGridFilterViewInfo::GetViewParams(TcxStyleParams& params) {
  TableViewOf(GridViewInfo())->TableStyles()->ResolveViewParams(TcxCustomGridTableViewStyles::vsFilterBox, nullptr,
                                                                nullptr, params);
}

TBitmap* TcxGridFilterViewInfo::GetBackgroundBitmap() {
  auto* bitmaps = dynamic_cast<TcxCustomGridTableBackgroundBitmaps*>(GridView()->BackgroundBitmaps());
  TBitmap* b = bitmaps ? bitmaps->FilterBox() : nullptr;
  // A bitmap without contents counts as none, so callers need to test only for null.
  return b && !b->Empty() ? b : nullptr;
}

TClass TcxGridFilterViewInfo::GetHitTestClass() { return TcxGridFilterHitTest::StaticClass(); }

TcxCustomGridCellPainterClass TcxGridFilterViewInfo::GetPainterClass() {
  return TcxGridFilterPainter::StaticClass();
}

// The buttons lie inside the bar and are asked first; the bar's own test would otherwise take
// their clicks.
TcxCustomGridHitTest* TcxGridFilterViewInfo::GetHitTest(const TPoint& p) {
  if (!Visible || !Bounds.Contains(p)) return nullptr;
  if (TcxCustomGridHitTest* h = buttons_->GetHitTest(p)) return h;
  return TcxCustomGridPartViewInfo::GetHitTest(p);
}

// The text reacts to the mouse only while there are recent filters to open. MouseDown and the
// underline in DrawText follow the same answer.
bool TcxGridFilterViewInfo::IsHotTrackable() { return buttons_->DropDownButton()->IsButtonVisible(); }

bool TcxGridFilterViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  // A press on a button carries that button's view info, not the bar's, and is left to the button.
  if (button != mbLeft || !IsHotTrackable() || hitTest->ViewInfo() != this) return false;
  // Pressing the text presses the drop-down button, which opens the recent filters.
  buttons_->DropDownButton()->Click();
  return true;
}

// ---- painters ----------------------------------------------------------------------------------------------

void TcxGridFilterPainter::DrawText() {
  auto* bar = static_cast<TcxGridFilterViewInfo*>(ViewInfo());
  // A hot or pressed text draws underlined while it opens the recent filters.
  TFont* font = bar->Params.Font;
  // A font that is underlined already needs no change, and neither does a bar without a font; both
  // are drawn by the base as they are.
  const bool underline = bar->IsHotTrackable() && bar->State() != gcsNone && font &&
                         !font->Style().Contains(fsUnderline);
  if (!underline) {
    TcxCustomGridPartPainter::DrawText();
    return;
  }
  // The font belongs to the view's style and not to this painter. Its style is changed for this
  // one drawing and put back even if the drawing raises, or other text in the same font would turn
  // underlined.
  const TFontStyles saved = font->Style();
  TFontStyles styles = saved;
  styles.Include(fsUnderline);
  font->SetStyle(styles);
  Finally restore{[&] { font->SetStyle(saved); }};
  TcxCustomGridPartPainter::DrawText();
}

// The buttons are drawn by the bar itself, after its own content, so that they lie on top of it.
void TcxGridFilterPainter::DrawContent() {
  TcxCustomGridPartPainter::DrawContent();
  static_cast<TcxGridFilterViewInfo*>(ViewInfo())->ButtonsViewInfo()->Paint(Canvas());
}

// One painter serves all four buttons and picks the drawing by the button's class. The last branch
// is for the Customize button, the one with a caption. An absent filter is drawn as inactive.
void TcxGridFilterButtonPainter::DrawContent() {
  auto* button = static_cast<TcxCustomGridFilterButtonViewInfo*>(ViewInfo());
  TcxCustomLookAndFeelPainterClass painter = button->GridViewInfo()->GetLookAndFeelPainter();
  const TRect r = button->Bounds;
  const TcxButtonState state = button->ButtonState();
  TcxDataFilterCriteria* filter = button->Filter();
  if (dynamic_cast<TcxGridFilterCloseButtonViewInfo*>(button)) {
    painter->PaintFilterCloseButton(Canvas(), r, state);
  } else if (dynamic_cast<TcxGridFilterActivateButtonViewInfo*>(button)) {
    painter->PaintFilterActivateButton(Canvas(), r, state, filter && filter->Active());
  } else if (dynamic_cast<TcxGridFilterDropDownButtonViewInfo*>(button)) {
    painter->PaintFilterDropDownButton(Canvas(), r, state, filter && filter->Active());
  } else {
    TcxStyleParams params;
    button->FilterViewInfo()->GetViewParams(params);
    // The same font that GetSize measured with, so the caption fits the button.
    if (params.Font) Canvas()->ApplyFont(params.Font);
    painter->PaintButton(Canvas(), r, button->GetText(), state);
  }
}

namespace {
// The view infos name their painter only by class; these factories turn the class into an object
// for a given canvas and cell. The static object below registers them during program start-up,
// before a bar is painted. Each call makes a new painter, which passes to the caller.
struct TFilterBoxPainterRegistration {
  TFilterBoxPainterRegistration() {
    RegisterGridCellPainterFactory(TcxGridFilterPainter::StaticClass(),
                                   [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) -> TcxCustomGridCellPainter* {
                                     return new TcxGridFilterPainter(c, v);
                                   });
    RegisterGridCellPainterFactory(TcxGridFilterButtonPainter::StaticClass(),
                                   [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) -> TcxCustomGridCellPainter* {
                                     return new TcxGridFilterButtonPainter(c, v);
                                   });
  }
} filterBoxPainterRegistration;
}  // namespace

}  // namespace korvan

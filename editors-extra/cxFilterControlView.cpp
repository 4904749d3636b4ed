// The filter control's layout, hit testing and painting: rows laid out from the part fonts,
// values measured and drawn by their editor properties (no editor is created for that), and
// one off-screen bitmap copied to the window in one block transfer.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "data/cxFilterConsts.h"
#include "editors-extra/cxFilterControl.h"
#include "editors-extra/internal/cxFilterControlStrs.h"
#include "editors-extra/internal/cxFilterOperatorCodes.h"
#include "editors/cxTextEdit.h"
#include "foundation/cxGeometry.h"
#include "gdi/Gdi.h"
#include "rtl/Finally.h"

namespace korvan {

// Deleting needs the complete type of the view info, which is known here; code that merely holds
// such a pointer can do with a declaration.
void TcxEditViewInfoEnd::operator()(TcxCustomEditViewInfo* viewInfo) const { delete viewInfo; }

namespace {

TcxCustomFilterControl* FilterControlOf(const TcxCustomRowViewInfo* row) {
  // Unchecked cast: rows must belong to a TcxCustomFilterControl.
  return static_cast<TcxCustomFilterControl*>(row->Control());
}

// The shared brush of level lines: an 8 x 8 pattern whose pixels with equal row and column
// parity are set (they take the text colour), the others the background colour.
HBRUSH DottedBrush() {
  // Made on the first call and kept for the rest of the program, so callers must not delete it.
  static HBRUSH brush = [] {
    // CreateBitmap expects each monochrome row padded to 16 bits, hence one WORD for 8 pixels.
    // Both bytes of a word are equal, so their order does not matter.
    WORD bits[8];
    for (int y = 0; y < 8; ++y) bits[y] = (y % 2 == 0) ? 0x5555 : 0xAAAA;
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH b = CreatePatternBrush(bitmap);
    // The brush keeps its own copy of the pattern, so the bitmap can go.
    DeleteObject(bitmap);
    return b;
  }();
  return brush;
}

}  // namespace

bool IsFilterControlButtonPart(TcxFilterControlHitTest code) {
  return code == fchRowButton || code == fchValue || code == fchAddCondition || code == fchAddValue;
}

// ---- rows ---------------------------------------------------------------------------------------

void TcxCustomRowViewInfo::Calculate(TcxFilterControlViewInfo& view_info, const TRect& bounds) {
  TcxCustomFilterControl* control = FilterControlOf(this);
  RowRect = bounds;
  // One row height per level: with rows of 30, a row at level 2 is indented by 60.
  Indent = view_info.RowHeight() * Level();
  const String text = ButtonText();
  // A child's button is as wide as its characters counted in digit widths, so three characters at
  // 6 pixels give 18. The root's caption is measured as text, with two digits of padding.
  const Integer width = parent_ ? view_info.TextSize(control->Font(), "0").cx * Integer(CharCount(text))
                                : view_info.TextSize(control->Font(), text + "00").cx;
  // Leaves 2 pixels above and below: a row of 30 gets a button of 26.
  const Integer height = view_info.RowHeight() - 4;
  const Integer top = bounds.Top + (bounds.Height() - height) / 2;
  ButtonRect = Bounds(bounds.Left + Indent + 4, top, width, height);
  const TcxFilterControlHitInfo& focus = control->FocusInfo();
  const TcxFilterControlHitInfo& hot = control->HotInfo();
  // The first match wins: disabled, then focused, then hot. A focused button therefore does not
  // change under the mouse.
  if (!view_info.Enabled())
    ButtonState = cxbsDisabled;
  else if (focus.RowInfo == this && focus.Code == fchRowButton)
    ButtonState = cxbsDefault;
  else if (control->IsHotTrackAllowed() && hot.RowInfo == this && hot.Code == fchRowButton)
    ButtonState = cxbsHot;
  else
    ButtonState = cxbsNormal;
}

void TcxCustomRowViewInfo::GetHitInfo(const TPoint& p, TcxFilterControlHitInfo& info) const {
  // Leaves the code alone on a miss; the derived versions call this first and go on only while it
  // is still fchNone.
  if (ButtonRect.Contains(p)) info.Code = fchRowButton;
}

void TcxGroupViewInfo::Calculate(TcxFilterControlViewInfo& view_info, const TRect& bounds) {
  TcxCustomRowViewInfo::Calculate(view_info, bounds);
  TcxCustomFilterControl* control = FilterControlOf(this);
  // Each rectangle starts 8 pixels after the right edge of the one before, so the order of these
  // calls matters.
  BoolOperatorRect = view_info.TextRect(control->FontBoolOperator(), BoolOperatorText(), ButtonRect.Right + 8, bounds);
  CaptionRect = view_info.TextRect(control->Font(), Caption(), BoolOperatorRect.Right + 8, bounds);
}

Integer TcxGroupViewInfo::RowWidth() const {
  // The 16 stands for the two gaps of 8 set in Calculate.
  return TcxCustomRowViewInfo::RowWidth() + BoolOperatorRect.Width() + CaptionRect.Width() + 16;
}

void TcxGroupViewInfo::GetHitInfo(const TPoint& p, TcxFilterControlHitInfo& info) const {
  TcxCustomRowViewInfo::GetHitInfo(p, info);
  if (info.Code == fchNone && BoolOperatorRect.Contains(p)) info.Code = fchBoolOperator;
}

void TcxConditionViewInfo::Calculate(TcxFilterControlViewInfo& view_info, const TRect& bounds) {
  TcxCustomRowViewInfo::Calculate(view_info, bounds);
  TcxCustomFilterControl* control = FilterControlOf(this);
  ItemRect = view_info.TextRect(control->FontItem(), itemText_, ButtonRect.Right + 8, bounds);
  OperatorRect = view_info.TextRect(control->FontCondition(), OperatorText(), ItemRect.Right + 8, bounds);
  // Comes last because the values are placed from the right edge of OperatorRect.
  values_.Calculate(view_info);
}

Integer TcxConditionViewInfo::RowWidth() const {
  Integer values = 0;
  // A list row ends with its add button, the others with their last value. The difference includes
  // the gaps between: an operator ending at 200 and a last value ending at 290 give 90.
  if (IsListOperator(operator_))
    values = values_.AddValueRect.Right - OperatorRect.Right;
  else if (HasValues() && !Values().empty())
    values = Values().back().ValueRect.Right - OperatorRect.Right;
  return TcxCustomRowViewInfo::RowWidth() + ItemRect.Width() + OperatorRect.Width() + values + 16;
}

void TcxConditionViewInfo::GetHitInfo(const TPoint& p, TcxFilterControlHitInfo& info) const {
  TcxCustomRowViewInfo::GetHitInfo(p, info);
  if (info.Code != fchNone) return;
  if (ItemRect.Contains(p)) {
    info.Code = fchItem;
  } else if (OperatorRect.Contains(p)) {
    // For operators that take no list, Calculate leaves AddValueRect empty, so the next test
    // cannot match there.
    info.Code = fchOperator;
  } else if (values_.AddValueRect.Contains(p)) {
    info.Code = fchAddValue;
  } else if (HasValues()) {
    const Integer number = values_.ValueAt(p);
    if (number >= 0) {
      info.Code = fchValue;
      info.ValueNumber = number;
    }
  }
}

Integer TcxValuesViewInfo::ValueAt(const TPoint& p) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].ValueRect.Contains(p)) return Integer(i);
  return -1;
}

void TcxValuesViewInfo::Calculate(TcxFilterControlViewInfo& view_info) {
  TcxConditionViewInfo* row = condition_;
  const TcxFilterControlOperator op = row->Operator();
  // Cleared on each pass, so a button left from an earlier list operator cannot be hit.
  AddValueRect = TRect();
  if (!row->HasValues()) {
    // The values themselves stay in the row; only their places and view infos are dropped, so
    // nothing of them is hit or painted.
    for (TcxValueInfo& value : items_) {
      value.ValueRect = TRect();
      value.ViewInfo.reset();
    }
    return;
  }
  TcxCustomFilterControl* control = FilterControlOf(row);
  TFont* value_font = control->FontValue();
  Integer pen = row->OperatorRect.Right + 8;
  Separator.clear();
  if (IsPairOperator(op)) {
    Separator = LoadReplaceableResString(cxSFilterAndCaption);
  } else if (IsListOperator(op)) {
    // Leaves room for the opening parenthesis that PaintRow draws.
    pen += view_info.TextSize(value_font, "(").cx;
    Separator = ", ";
  }
  const Integer separator_width = Separator.empty() ? 0 : view_info.TextSize(value_font, Separator).cx;
  const TcxFilterControlHitInfo& focus = control->FocusInfo();
  const TcxFilterControlHitInfo& hot = control->HotInfo();
  const bool hot_tracking = control->IsHotTrackAllowed();
  const bool focused = control->IsFocusedOrEditing();
  TcxCanvas* canvas = view_info.Canvas();
  const Integer row_height = view_info.RowHeight();
  TcxCustomEditStyle* style = view_info.ValueStyle();
  const TcxCustomFilterEditHelper* helper = row->Helper();
  // Only a row that painting reaches (one in the content area, or the first below it) keeps a
  // laid-out view info of its values; the others are measured for their widths alone, so a
  // filter of many conditions keeps no view info per value.
  const TRect content = view_info.ContentRect();
  // With content from 0 to 90 and rows of 30, the rows starting at 0, 30, 60 and 90 keep view
  // infos, while the one at 120 is only measured. The limit has to agree with the loop in Paint,
  // which skips values without a view info.
  const bool painted = row->RowRect.Bottom > content.Top && row->RowRect.Top <= content.Bottom;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    TcxValueInfo& value = items_[i];
    const bool null = VarIsNull(value.Value);
    // A null value is shown as the control's null text, through the default properties instead of
    // the row's own.
    TcxCustomEditProperties* properties = null || !row->Properties() ? control->GetDefaultProperties() : row->Properties();
    Variant shown;
    if (null)
      shown = control->NullString();
    else if (helper->FilterUsesDisplayText())
      shown = value.ValueText;
    else
      shown = value.Value;
    const Integer number = Integer(i);
    // A value is active when hot, provided nothing is being edited, or when it has the focus of a
    // focused control. Active values get the window colour, visible buttons and a minimum width.
    const bool active =
        hot_tracking &&
        ((hot.RowInfo == row && hot.Code == fchValue && hot.ValueNumber == number && control->EditMode() == fcemNone) ||
         (focused && focus.RowInfo == row && focus.Code == fchValue && focus.ValueNumber == number));
    // One style object serves all values in turn, so each pass must set all of these again before
    // the view data is created from it.
    style->SetFont(value_font);
    style->SetTextColor(view_info.Enabled() ? value_font->Color() : clBtnShadow);
    style->SetButtonTransparency(active ? ebtNone : ebtHideInactive);
    style->SetColor(active ? clWindow : control->Color());
    std::unique_ptr<TcxCustomEditViewData> data(properties->CreateViewData(style, true));
    // Looked up from the properties really in use, which for a null value are the defaults, so
    // this helper can differ from the row's.
    const TcxCustomFilterEditHelper* own = FilterEditHelper(FilterEditsController()->LookupHelper(properties->ClassType()));
    if (!own || !own->KeepsButtons()) data->ButtonVisibleCount = 0;
    data->Enabled = view_info.Enabled();
    TSize size;
    MeasureEditValueExtent(data.get(), canvas, shown, TcxEditSizeProperties{-1, 1, -1}, nullptr, size);
    // Only the active value is widened, which pushes the ones after it to the right: with digits
    // of 6 pixels the minimum is 72, so a value of 40 grows by 32.
    Integer width = active ? std::max(size.cx, view_info.MinValueWidth()) : size.cx;
    value.ValueRect = Bounds(pen, row->RowRect.Top + (row_height - size.cy) / 2, width, size.cy);
    if (painted) {
      // Built after ValueRect is known, since the view info is laid out inside it.
      value.ViewInfo.reset(properties->CreateViewInfo());
      data->FillDisplayText(canvas, shown, value.ViewInfo.get());
      data->CalculateViewInfo(canvas, value.ValueRect, TPoint(-1, -1), 0, TShiftState(), value.ViewInfo.get(), false);
    } else {
      value.ViewInfo.reset();
    }
    // The condition covers both operator kinds. A width of 40 with a separator of 10 moves the pen
    // by 58; without a separator it moves by 44.
    pen += IsPairOperator(op) || IsListOperator(op) ? width + separator_width + 8 : width + 4;
  }
  if (IsListOperator(op) && !items_.empty()) {
    const Integer height = row_height - 4;
    // The width of ")0" covers the closing parenthesis and a gap of one digit before the button.
    AddValueRect = Bounds(items_.back().ValueRect.Right + view_info.TextSize(value_font, ")0").cx,
                          row->RowRect.Top + (row_height - height) / 2, view_info.TextSize(value_font, "000").cx, height);
    if (!view_info.Enabled())
      AddValueState = cxbsDisabled;
    else if (focus.RowInfo == row && focus.Code == fchAddValue)
      AddValueState = cxbsDefault;
    else if (hot_tracking && hot.RowInfo == row && hot.Code == fchAddValue)
      AddValueState = cxbsHot;
    else
      AddValueState = cxbsNormal;
  }
}

// ---- the view info ------------------------------------------------------------------------------

TcxFilterControlViewInfo::TcxFilterControlViewInfo(TcxCustomFilterControl* control)
    : control_(control),
      painter_(MakeOwned<TcxFilterControlPainter>(control)),
      bitmap_(MakeOwned<TBitmap>(*control)) {
  // Wraps the bitmap's canvas, so layout measures and painting draws on the off-screen picture,
  // never on the window.
  canvas_ = MakeOwned<TcxCanvas>(bitmap_->Canvas());
}

// Text sizes by font object and text. The key is the font's address, not its settings, so entries
// hold only while no font changes; Calculate therefore creates the table and drops it at its end.
struct TcxFilterControlViewInfo::TMeasuredTexts {
  std::unordered_map<const TFont*, std::unordered_map<String, TSize>> sizes;
};

// Defined after TMeasuredTexts because destroying the table needs its complete type.
TcxFilterControlViewInfo::~TcxFilterControlViewInfo() = default;

TRect TcxFilterControlViewInfo::ContentRect() const {
  TRect r;
  control_->ContentBounds(r);
  return r;
}

TSize TcxFilterControlViewInfo::TextSize(TFont* font, const String& text) {
  TSize* known = nullptr;
  if (measured_) {
    // Adds an empty entry on the first request and returns the stored size on later ones. The
    // pointer taken below stays valid while measuring, as nothing else is added in between.
    auto [at, added] = measured_->sizes[font].try_emplace(text);
    if (!added) return at->second;
    known = &at->second;
  }
  // Outside Calculate there is no table, and every request is measured afresh.
  canvas_->CurrentFont()->Assign(font);
  const TSize size = canvas_->MeasureTextSize(text);
  if (known) *known = size;
  return size;
}

TRect TcxFilterControlViewInfo::TextRect(TFont* font, const String& text, Integer left, const TRect& row) {
  TSize size = TextSize(font, text);
  // The extra pixels leave a margin of one on each side, matching the offsets used by PaintText. A
  // text of 40 x 13 becomes 42 x 15 and sits 7 pixels down in a row of 30.
  size.cx += 2;
  size.cy += 2;
  return Bounds(left, row.Top + (row.Height() - size.cy) / 2, size.cx, size.cy);
}

TcxCustomEditStyle* TcxFilterControlViewInfo::ValueStyle() { return control_->valueStyle_.get(); }

void TcxFilterControlViewInfo::Calculate() {
  measured_ = MakeOwned<TMeasuredTexts>();
  // Drops the table also when the layout throws, so no stale sizes survive.
  Finally forget{[this] { measured_.reset(); }};
  // At least one pixel each way, so a control without area still has a bitmap to draw on. It is
  // resized only when the size has changed.
  const Integer width = std::max<Integer>(control_->Width(), 1), height = std::max<Integer>(control_->Height(), 1);
  if (bitmap_->Width() != width || bitmap_->Height() != height) bitmap_->SetSize(width, height);
  // Set before the rows are laid out, because their button states and value styles read it.
  enabled_ = control_->HasItems() && control_->Enabled();
  // One small canvas per font keeps that font selected and resolved: every copy of it that
  // the layout and the painting select then finds its face loaded instead of loading it again.
  {
    TFont* fonts[] = {control_->Font(), control_->FontBoolOperator(), control_->FontItem(), control_->FontCondition(),
                      control_->FontValue()};
    keepAlive_.resize(std::size(fonts));
    for (std::size_t i = 0; i < std::size(fonts); ++i) {
      if (!keepAlive_[i]) {
        keepAlive_[i] = MakeOwned<TBitmap>(*control_);
        keepAlive_[i]->SetSize(1, 1);
      }
      TCanvas* canvas = keepAlive_[i]->Canvas();
      if (!canvas->Font()->IsEqual(*fonts[i])) {
        canvas->Font()->Assign(fonts[i]);
        // The width is not used: measuring makes the canvas select the new font and load its face.
        canvas->TextWidth("0");
      }
    }
  }
  // Row height: the tallest "Qq" of the texts' fonts and the value height, times 3/2.
  Integer text_height = TextSize(control_->Font(), "Qq").cy;
  for (TFont* font : {control_->FontBoolOperator(), control_->FontItem(), control_->FontCondition()})
    text_height = std::max(text_height, TextSize(font, "Qq").cy);
  {
    TcxCustomEditStyle* style = ValueStyle();
    style->SetFont(control_->FontValue());
    std::unique_ptr<TcxCustomEditViewData> data(control_->GetDefaultProperties()->CreateViewData(style, true));
    TSize size;
    MeasureEditValueExtent(data.get(), canvas_.get(), String("Yy"), TcxEditSizeProperties{-1, 1, 10}, nullptr, size);
    text_height = std::max(text_height, size.cy);
  }
  // Halves round away from zero: a text height of 17 gives 25.5 and so rows of 26.
  rowHeight_ = Integer(std::lround(text_height * 3.0 / 2.0));
  minValueWidth_ = 12 * TextSize(control_->Font(), "0").cx;

  const TRect content = ContentRect();
  TRect bounds(content.Left - control_->LeftOffset(), content.Top, content.Right, content.Top + rowHeight_);
  // Scrolling is part of the layout: with TopRow 3 and rows of 30, the first row starts 90 pixels
  // above the content and the fourth exactly at its top. All rows get a place, visible or not.
  bounds.Top -= control_->TopRow() * rowHeight_;
  bounds.Bottom -= control_->TopRow() * rowHeight_;
  maxRowWidth_ = 0;
  const auto& rows = control_->RowList();
  for (TcxCustomRowViewInfo* row : rows) {
    row->Calculate(*this, bounds);
    maxRowWidth_ = std::max(maxRowWidth_, row->RowWidth());
    bounds.Top += rowHeight_;
    bounds.Bottom += rowHeight_;
  }
  addConditionCaption_ = LoadReplaceableResString(cxSFilterFooterAddCondition);
  // The add button lines up with the last row; `bounds` now stands one row below it.
  const Integer indent = rows.empty() ? 0 : rows.back()->Indent;
  const Integer button_width = TextSize(control_->Font(), addConditionCaption_ + "00").cx;
  const Integer button_height = rowHeight_ - 4;
  addConditionRect_ = Bounds(bounds.Left + indent + 4, bounds.Top + (rowHeight_ - button_height) / 2, button_width,
                             button_height);
  maxRowWidth_ = std::max(maxRowWidth_, button_width + indent + 4);
  CalcAddConditionState();
  // Needs the finished rectangles of the rows, so it runs at the end.
  CalcFocusRect();
}

// Reuses the row's present place, so a full Calculate must have come first. The widest row width
// and the focus frame are not updated here.
void TcxFilterControlViewInfo::CalculateRow(TcxCustomRowViewInfo* row) { row->Calculate(*this, row->RowRect); }

void TcxFilterControlViewInfo::CalcAddConditionState() {
  if (!enabled_)
    addConditionState_ = cxbsDisabled;
  else if (control_->FocusInfo().Code == fchAddCondition)
    addConditionState_ = cxbsDefault;
  else if (control_->IsHotTrackAllowed() && control_->HotInfo().Code == fchAddCondition)
    addConditionState_ = cxbsHot;
  else
    addConditionState_ = cxbsNormal;
}

void TcxFilterControlViewInfo::CalcFocusRect() {
  focusRect_ = TRect();
  if (!control_->HasItems()) {
    // Without items there is no part to focus, so the frame runs round the content, 2 pixels
    // inside.
    focusRect_ = GrowRect(ContentRect(), -2, -2);
    return;
  }
  const TcxFilterControlHitInfo& focus = control_->FocusInfo();
  TcxCustomRowViewInfo* row = focus.RowInfo;
  if (!row) return;
  // At most one of the two pointers is set, so a focus code that does not fit the kind of row
  // yields no frame.
  auto* group = row->IsGroup() ? static_cast<TcxGroupViewInfo*>(row) : nullptr;
  auto* condition = row->IsGroup() ? nullptr : static_cast<TcxConditionViewInfo*>(row);
  switch (focus.Code) {
    case fchBoolOperator:
      if (group) focusRect_ = group->BoolOperatorRect;
      break;
    case fchItem:
      if (condition) focusRect_ = condition->ItemRect;
      break;
    case fchOperator:
      if (condition) focusRect_ = condition->OperatorRect;
      break;
    case fchValue:
      if (condition && focus.ValueNumber >= 0 && focus.ValueNumber < Integer(condition->Values().size()))
        focusRect_ = condition->Values()[std::size_t(focus.ValueNumber)].ValueRect;
      break;
    // Buttons show their focus through the cxbsDefault state instead of a frame.
    default: return;
  }
  // The frame lies one pixel outside the part. An empty rectangle is left alone, as growing it
  // would produce a small visible frame.
  if (!focusRect_.IsEmpty()) focusRect_ = GrowRect(focusRect_, 1, 1);
}

void TcxFilterControlViewInfo::GetHitInfo(const TPoint& p, TShiftState shift, TcxFilterControlHitInfo& info) {
  info = TcxFilterControlHitInfo();
  info.Pos = p;
  info.ShiftState = shift;
  // Even a miss names a row: the focused one, or else the root. Callers must look at Code to know
  // whether something was hit.
  info.RowInfo = control_->FocusInfo().RowInfo ? control_->FocusInfo().RowInfo : control_->Root();
  const TRect content = ContentRect();
  if (!content.Contains(p)) return;
  if (addConditionRect_.Contains(p)) {
    info.Code = fchAddCondition;
    return;
  }
  const auto& rows = control_->RowList();
  // Rows above TopRow are scrolled out and need no test; the rows run downwards, so the search can
  // stop below the content.
  for (std::size_t i = std::size_t(std::max(0, control_->TopRow())); i < rows.size(); ++i) {
    TcxCustomRowViewInfo* row = rows[i];
    if (row->RowRect.Top > content.Bottom) break;
    if (!row->RowRect.Contains(p)) continue;
    info.RowInfo = row;
    row->GetHitInfo(p, info);
    return;
  }
}

// ---- painting -----------------------------------------------------------------------------------

void TcxFilterControlPainter::PaintText(TcxFilterControlViewInfo& view_info, const String& text, TFont* font,
                                        const TRect& r, Integer dx) {
  TCanvas* canvas = view_info.Canvas()->Canvas();
  canvas->Font()->Assign(font);
  // A clear brush lets the text leave the background as it is; the solid style is put back at the
  // end for whatever draws next.
  canvas->Brush()->SetStyle(bsClear);
  const Integer x = r.Left + dx, y = r.Top + 1;
  // Disabled text looks engraved: a light copy one pixel down and right, then the dark text over
  // it.
  if (!view_info.Enabled()) {
    canvas->Font()->SetColor(clBtnHighlight);
    canvas->TextOut(x + 1, y + 1, text);
    canvas->Font()->SetColor(clBtnShadow);
  }
  canvas->TextOut(x, y, text);
  canvas->Brush()->SetStyle(bsSolid);
}

void TcxFilterControlPainter::PaintDotted(TcxFilterControlViewInfo& view_info, const TRect& r) {
  if (r.IsEmpty()) return;
  HDC dc = view_info.Canvas()->DeviceContext();
  // A monochrome pattern brush takes its two colours from the device context. The old ones are put
  // back after the fill because later drawing shares the context.
  const COLORREF text = SetTextColor(dc, ColorToRGB(control_->Color()));
  const COLORREF back = SetBkColor(dc, ColorToRGB(cl3DDkShadow));
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  FillRect(dc, &rect, DottedBrush());
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

void TcxFilterControlPainter::PaintLevelLines(TcxFilterControlViewInfo& view_info, TcxCustomRowViewInfo* row) {
  TcxGroupViewInfo* parent = row->Parent();
  if (!parent) return;
  const TRect& bounds = row->RowRect;
  // The line drops from the parent's button, half of this row's button width in from its left
  // edge.
  const Integer x = parent->ButtonRect.Left + row->ButtonRect.Width() / 2;
  const Integer h = view_info.RowHeight() / 2;
  PaintDotted(view_info, Bounds(x, bounds.Top, 1, h));
  // The line goes on downwards only if a sibling follows. The extra pixel covers odd heights: a
  // row of 25 has halves of 12 and 13.
  if (!row->IsLast()) PaintDotted(view_info, Bounds(x, bounds.Top + h, 1, h + 1));
  PaintDotted(view_info, TRect(x, bounds.Top + h, row->ButtonRect.Left - 3, bounds.Top + h + 1));
  // An ancestor with siblings still to come has its line running past this row, so it is drawn at
  // full height. The root has no parent and ends the walk.
  for (TcxGroupViewInfo* a = parent; a->Parent(); a = a->Parent())
    if (!a->IsLast()) {
      const Integer ax = a->Parent()->ButtonRect.Left + row->ButtonRect.Width() / 2;
      PaintDotted(view_info, TRect(ax, bounds.Top, ax + 1, bounds.Bottom));
    }
}

void TcxFilterControlPainter::PaintRow(TcxFilterControlViewInfo& view_info, TcxCustomRowViewInfo* row) {
  TcxCanvas* canvas = view_info.Canvas();
  TcxCustomLookAndFeelPainterClass painter = control_->CurrentPainter();
  // Clears the whole row first; everything after this draws on top.
  canvas->FillRectColor(row->RowRect, control_->Color());
  canvas->CurrentFont()->Assign(control_->Font());
  painter->PaintButton(canvas, row->ButtonRect, row->ButtonText(), row->ButtonState);
  if (row->IsGroup()) {
    auto* group = static_cast<TcxGroupViewInfo*>(row);
    PaintText(view_info, group->Caption(), control_->Font(), group->CaptionRect, 0);
    PaintText(view_info, group->BoolOperatorText(), control_->FontBoolOperator(), group->BoolOperatorRect, 1);
  } else {
    auto* condition = static_cast<TcxConditionViewInfo*>(row);
    PaintText(view_info, condition->ItemText(), control_->FontItem(), condition->ItemRect, 1);
    PaintText(view_info, condition->OperatorText(), control_->FontCondition(), condition->OperatorRect, 1);
    if (condition->HasValues()) {
      const auto& values = condition->Values();
      const TcxFilterControlOperator op = condition->Operator();
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].ViewInfo) values[i].ViewInfo->PaintTo(canvas);
        // No separator follows the last value.
        if (i + 1 == values.size()) continue;
        const TRect& r = values[i].ValueRect;
        if (IsPairOperator(op))
          PaintText(view_info, condition->ValuesInfo().Separator, control_->FontCondition(),
                    TRect(r.Right + 4, r.Top, r.Right + 4, r.Top), 0);
        else if (IsListOperator(op))
          PaintText(view_info, condition->ValuesInfo().Separator, control_->FontValue(),
                    TRect(r.Right + 2, r.Top, r.Right + 2, r.Top), 0);
      }
      if (IsListOperator(op) && !values.empty()) {
        const TRect& op_rect = condition->OperatorRect;
        PaintText(view_info, "(", control_->FontValue(), TRect(op_rect.Right + 4, op_rect.Top - 1, 0, 0), 0);
        const TRect& last = values.back().ValueRect;
        PaintText(view_info, ")", control_->FontValue(), TRect(last.Right + 3, last.Top, 0, 0), 0);
        // PaintText left the value font selected, and the button should use the control's own.
        canvas->CurrentFont()->Assign(control_->Font());
        painter->PaintButton(canvas, condition->ValuesInfo().AddValueRect, "+", condition->ValuesInfo().AddValueState);
      }
    }
  }
  if (control_->ShowLevelLines() && row->Level() > 0) PaintLevelLines(view_info, row);
}

// Draws from the rectangles and states that Calculate left, so a change must be laid out before it
// is painted. The content is cleared and the bitmap copied as a whole while only rows touching
// `clip` are redrawn, so the target must be clipped to the same area.
void TcxFilterControlViewInfo::Paint(TCanvas* target, const TRect& clip) {
  paintedRows_ = 0;
  const TRect content = ContentRect();
  canvas_->FillRectColor(content, control_->Color());
  const auto& rows = control_->RowList();
  for (std::size_t i = std::size_t(std::max(0, control_->TopRow())); i < rows.size(); ++i) {
    TcxCustomRowViewInfo* row = rows[i];
    TRect visible;
    if (IntersectRectsOrEmpty(visible, row->RowRect, clip)) {
      painter_->PaintRow(*this, row);
      ++paintedRows_;
    }
    // Tested after painting, so the first row below the content is still reached.
    if (row->RowRect.Top > content.Bottom) break;
  }
  TcxCustomLookAndFeelPainterClass painter = control_->CurrentPainter();
  canvas_->CurrentFont()->Assign(control_->Font());
  painter->PaintButton(canvas_.get(), addConditionRect_, addConditionCaption_, addConditionState_);
  // Drawn after the rows, which would otherwise paint over it.
  if (!focusRect_.IsEmpty() && control_->IsFocusedOrEditing()) canvas_->DrawFocusFrame(focusRect_);
  TRect bounds;
  control_->ControlBounds(bounds);
  // Comes last so that the border covers rows reaching into the edge.
  painter->PaintControlBorder(canvas_.get(), bounds);
  const TRect whole(0, 0, bitmap_->Width(), bitmap_->Height());
  target->CopyRect(whole, bitmap_->Canvas(), whole);
}

}  // namespace korvan

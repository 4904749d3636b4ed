// The card view: rows, cards, options, the card layout in both directions with separators,
// card painting and the unit start.
#include "grid/cxGrid.h"
#include "gridviews/cxGridCardView.h"

#include <algorithm>
#include <memory>

#include "editors/cxTextEdit.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/internal/cxGridViewPropertyUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"
#include "rtl/Variants.h"

namespace korvan {

// Shows each record of a grid view as a card with a stack of rows, each row made of an optional
// caption and a value. A layout direction picks the pair of classes that places the cards in
// columns or in lines and handles the arrow keys. Layout starts at the view info, which has the
// cards placed, lets each card place its rows between its scroll buttons, and then derives the
// separators from the finished card bounds, so painting and hit tests are valid only after a
// layout. A card's top row is kept in the view's cache where there is one, so it outlives the
// card's view info. The controller turns keys, mouse and scroll bars into changes of focus or top
// row. Card width can be dragged at the separators, and the unit start must run first to register
// the view and its painters.
KORVAN_IMPLEMENT_CLASS(TcxGridCardScrollButtonUpHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridCardScrollButtonDownHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowCellHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowCaptionHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridCardSizingObject)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowDataViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowFilterButtonHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowFilterButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewOptionsData)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewOptionsSelection)
KORVAN_IMPLEMENT_CLASS(TcxGridCardsHorizontalViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardsVerticalViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewSeparatorHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewViewData)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewController)

// ---- published properties ------------------------------------------------------------------------

namespace {
PTypeInfo RowKindType() { return EnumTypeInfo("TcxGridCardViewRowKind", {"rkData", "rkCaption"}); }
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewRowOptions) {
  using O = TcxGridCardViewRowOptions;
  p.Bool("Moving", &O::Moving, &O::SetMoving).Default(true);
  p.Bool("ShowCaption", &O::ShowCaption, &O::SetShowCaption).Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewRowStyles) {
  using S = TcxGridCardViewRowStyles;
  p.Object("Caption", &S::Caption, &S::SetCaption, TcxStyle::StaticClass());
  p.Object("CaptionRow", &S::CaptionRow, &S::SetCaptionRow, TcxStyle::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewRow) {
  using R = TcxGridCardViewRow;
  // Stored by asking whether an alignment was assigned, not by comparing with a fixed default, so
  // an assigned value is kept even if it equals the one that would apply anyway.
  p.Enum("CaptionAlignmentHorz", &R::GetCaptionAlignmentHorz, &R::SetCaptionAlignmentHorz, AlignmentTypeInfo())
      .Stored(&R::IsHeaderAlignmentHorzAssigned);
  p.Enum("CaptionAlignmentVert", &R::GetCaptionAlignmentVert, &R::SetCaptionAlignmentVert,
         cxgridviews_internal::AlignmentVertType())
      .Stored(&R::IsHeaderAlignmentVertAssigned);
  p.Bool("Hidden", &R::Hidden, &R::SetHidden).Default(false);
  p.Enum("Kind", &R::Kind, &R::SetKind, RowKindType()).Default(rkData);
  p.Object("Options", &R::GetOptions, &R::SetOptionsObject, TcxGridCardViewRowOptions::StaticClass());
  p.Int("SortIndex", &R::SortIndex, &R::SetSortIndex).Default(-1);
  p.Enum("SortOrder", &R::SortOrder, &R::SetSortOrder, cxgridviews_internal::SortOrderType())
      .Stored(&R::IsSortOrderStored);
  p.Object("Styles", &R::GetStyles, &R::SetStylesObject, TcxGridCardViewRowStyles::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewOptionsView) {
  using O = TcxGridCardViewOptionsView;
  p.Char("CaptionSeparator", &O::CaptionSeparator, &O::SetCaptionSeparator).Default(':');
  p.Int("CaptionWidth", &O::CaptionWidth, &O::SetCaptionWidth).Default(0);
  p.Int("CardBorderWidth", &O::CardBorderWidth, &O::SetCardBorderWidth).Default(2);
  p.Enum("CardExpandButtonAlignment", &O::CardExpandButtonAlignment, &O::SetCardExpandButtonAlignment,
         EnumTypeInfo("TcxGridCardExpandButtonAlignment", {"cebaLeft", "cebaRight"}))
      .Default(cebaRight);
  p.Int("CardWidth", &O::CardWidth, &O::SetCardWidth).Default(200);
  p.Bool("CellAutoHeight", &O::CellAutoHeight, &O::SetCellAutoHeight).Default(false);
  p.Int("CellTextMaxLineCount", &O::CellTextMaxLineCount, &O::SetCellTextMaxLineCount).Default(0);
  p.Bool("EmptyRows", &O::EmptyRows, &O::SetEmptyRows).Default(true);
  // The published name says Row where the accessors say Item. Stored text uses
  // RowCaptionAutoHeight and RowCaptionEndEllipsis, code uses the Item names, and the two must be
  // kept paired. The same holds for RowFiltering, RowHiding and RowMoving in the customize options
  // below.
  p.Bool("RowCaptionAutoHeight", &O::ItemCaptionAutoHeight, &O::SetItemCaptionAutoHeight).Default(false);
  p.Bool("RowCaptionEndEllipsis", &O::ItemCaptionEndEllipsis, &O::SetItemCaptionEndEllipsis).Default(false);
  p.Int("SeparatorColor", &O::SeparatorColor, &O::SetSeparatorColor).Default(clDefault);
  p.Int("SeparatorWidth", &O::SeparatorWidth, &O::SetSeparatorWidth).Default(2);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewOptionsBehavior) {
  using O = TcxGridCardViewOptionsBehavior;
  p.Bool("PullFocusing", &O::PullFocusing, &O::SetPullFocusing).Default(false);
  p.Bool("RowCaptionHints", &O::RowCaptionHints, &O::SetRowCaptionHints).Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewOptionsCustomize) {
  using O = TcxGridCardViewOptionsCustomize;
  p.Bool("CardExpanding", &O::CardExpanding, &O::SetCardExpanding).Default(false);
  p.Bool("CardSizing", &O::CardSizing, &O::SetCardSizing).Default(true);
  p.Bool("RowFiltering", &O::ItemFiltering, &O::SetItemFiltering).Default(true);
  p.Bool("RowHiding", &O::ItemHiding, &O::SetItemHiding).Default(false);
  p.Bool("RowMoving", &O::ItemMoving, &O::SetItemMoving).Default(false);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewStyles) {
  using S = TcxGridCardViewStyles;
  p.Object("StyleSheet", &S::StyleSheet, &S::SetStyleSheet, TcxCustomStyleSheet::StaticClass());
  p.Object("CaptionRow", &S::CaptionRow, &S::SetCaptionRow, TcxStyle::StaticClass());
  p.Object("CardBorder", &S::CardBorder, &S::SetCardBorder, TcxStyle::StaticClass());
  p.Object("RowCaption", &S::RowCaption, &S::SetRowCaption, TcxStyle::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewFiltering) {
  using F = TcxGridCardViewFiltering;
  p.Bool("RowMRUItemsList", &F::RowMRUItemsList, &F::SetRowMRUItemsList).Default(true);
  p.Int("RowMRUItemsListCount", &F::RowMRUItemsListCount, &F::SetRowMRUItemsListCount).Default(5);
  p.Int("RowPopupDropDownWidth", &F::RowPopupDropDownWidth, &F::SetRowPopupDropDownWidth).Default(0);
  p.Int("RowPopupMaxDropDownItemCount", &F::RowPopupMaxDropDownItemCount, &F::SetRowPopupMaxDropDownItemCount)
      .Default(15);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewStyleSheet) {
  using S = TcxGridCardViewStyleSheet;
  p.Object("Styles", &S::Styles, &S::SetStyles, TcxGridCardViewStyles::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardViewBackgroundBitmaps) {
  using B = TcxGridCardViewBackgroundBitmaps;
  p.Object("CaptionRow", &B::CaptionRow, &B::SetCaptionRow, TBitmap::StaticClass());
  p.Object("CardBorder", &B::CardBorder, &B::SetCardBorder, TBitmap::StaticClass());
  p.Object("RowCaption", &B::RowCaption, &B::SetRowCaption, TBitmap::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridCardView) {
  using V = TcxGridCardView;
  p.Object("BackgroundBitmaps", &V::GetBackgroundBitmaps, &V::SetBackgroundBitmapsObject,
           TcxGridCardViewBackgroundBitmaps::StaticClass());
  p.Object("DataController", &V::GetDataController, &V::SetDataControllerObject,
           TcxGridDataController::StaticClass());
  p.Object("Filtering", &V::GetFiltering, &V::SetFilteringObject, TcxGridCardViewFiltering::StaticClass());
  p.Enum("LayoutDirection", &V::LayoutDirection, &V::SetLayoutDirection,
         EnumTypeInfo("TcxGridCardViewLayoutDirection", {"ldHorizontal", "ldVertical"}))
      .Default(ldHorizontal);
  p.Object("OptionsBehavior", &V::GetOptionsBehavior, &V::SetOptionsBehaviorObject,
           TcxGridCardViewOptionsBehavior::StaticClass());
  p.Object("OptionsCustomize", &V::GetOptionsCustomize, &V::SetOptionsCustomizeObject,
           TcxGridCardViewOptionsCustomize::StaticClass());
  p.Object("OptionsData", &V::GetOptionsData, &V::SetOptionsDataObject, TcxGridCardViewOptionsData::StaticClass());
  p.Object("OptionsSelection", &V::GetOptionsSelection, &V::SetOptionsSelectionObject,
           TcxGridCardViewOptionsSelection::StaticClass());
  p.Object("OptionsView", &V::GetOptionsView, &V::SetOptionsViewObject, TcxGridCardViewOptionsView::StaticClass());
  p.Object("Styles", &V::GetStyles, &V::SetStylesObject, TcxGridCardViewStyles::StaticClass());
  p.Event("OnRowPosChanged", &V::OnRowPosChanged, "TcxGridCardRowEvent");
}

namespace {
// The gap between cards and around the cards area.
constexpr Integer kCardIndent = 7;

TcxCustomLookAndFeelPainterClass PainterOf(TcxCustomGridView* view) { return view->ViewInfo()->GetLookAndFeelPainter(); }

// Gives a usable font when the style names none. Measuring and painting both go through here, so a
// caption without a font of its own is measured in the same font it is drawn with.
TFont* FontOr(TFont* font) { return font ? font : LazyScreenCanvas()->CurrentFont(); }
}  // namespace

// ---- rows --------------------------------------------------------------------------------------------

TcxGridCardView* TcxGridCardViewRow::CardView() const { return static_cast<TcxGridCardView*>(GridView()); }

namespace {
// Takes the focus off the focused row while leaving the focused record alone. A view without a
// table controller is left untouched. The setters below call it before rows may vanish from the
// cards, so that the focus doesn't stay on a row that is no longer shown.
void ClearFocusedRow(TcxCustomGridView* view) {
  if (auto* controller = dynamic_cast<TcxCustomGridTableController*>(view->Controller())) controller->SetFocusedItem(nullptr);
}
}  // namespace

void TcxGridCardViewRow::SetKind(TcxGridCardViewRowKind v) {
  if (v == kind_) return;
  // The new kind is stored before the focus test, because CanFocus reads it: a row turned into
  // rkCaption must already count as one. A row that isn't visible skips the focus step and reports
  // a different change value.
  kind_ = v;
  if (!Visible()) return Changed(0);
  // A row that can no longer be focused gives up the focus.
  auto* controller = static_cast<TcxCustomGridTableController*>(GridView()->Controller());
  // A null record leaves out the per-card test in CanFocus, so just the kind and the base rule
  // decide whether the row may keep the focus.
  if (!CanFocus(nullptr) && controller->FocusedItem() == this) controller->SetFocusedItem(nullptr);
  Changed(2);
}

// Takes over the kind when the source is a card row too; from another sort of table item only what
// the base class copies comes across.
void TcxGridCardViewRow::AssignFrom(TcxCustomGridTableItem* source) {
  if (auto* s = dynamic_cast<TcxGridCardViewRow*>(source)) SetKind(s->kind_);
  TcxCustomGridTableItem::AssignFrom(source);
}

void TcxGridCardViewRowOptions::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridCardViewRowOptions*>(source)) SetShowCaption(s->showCaption_);
  TcxCustomGridTableItemOptions::AssignFrom(source);
}

void TcxGridCardViewOptionsBehavior::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridCardViewOptionsBehavior*>(source)) SetRowCaptionHints(s->rowCaptionHints_);
  TcxCustomGridTableOptionsBehavior::AssignFrom(source);
}

// Refuses caption rows outright, then rows that the given card doesn't show, for example an empty
// one with EmptyRows off. A null record, or one that is not a card, skips the second test.
bool TcxGridCardViewRow::CanFocus(TcxCustomGridRecord* record) {
  if (kind_ == rkCaption) return false;
  if (auto* card = dynamic_cast<TcxGridCard*>(record); card && !IsVisibleInCard(card)) return false;
  return TcxCustomGridTableItem::CanFocus(record);
}

// Builds the caption as it is drawn: "Name" with the default separator becomes "Name:", and a
// separator of 0 adds nothing. Widths, heights and hints are measured on this same text, so the
// separator is counted in them.
String TcxGridCardViewRow::GetVisibleCaption() const {
  String caption = Caption();
  char32_t separator = CardView()->GetOptionsView()->CaptionSeparator();
  if (separator != 0) AppendUtf8(caption, separator);
  return caption;
}

// Picks the first visible caption row of the view as the one that carries the expand button. With
// visible rows data, caption A, caption B the answer is true for A alone. Caption rows stay
// visible in collapsed cards, so the button can still be reached there.
bool TcxGridCardViewRow::HasExpandButton() {
  TcxGridCardView* view = CardView();
  if (!view->GetOptionsCustomize()->CardExpanding() || kind_ != rkCaption) return false;
  for (Integer i = 0; i < view->GetVisibleRowCount(); ++i)
    if (view->GetVisibleRow(i)->Kind() == rkCaption) return view->GetVisibleRow(i) == this;
  return false;
}

// Raises the height to the button's extent and never lowers it, so a row with a small font still
// has room for the expand button.
void TcxGridCardViewRow::CheckHeight(Integer& height) {
  if (HasExpandButton())
    height = std::max(height, CardView()->ViewInfo()->GetLookAndFeelPainter()->GroupExpandButtonExtent());
}

// Decides in this order: a hidden row is out, a caption row is in even when the card is collapsed,
// a data row needs the card expanded, and with EmptyRows off it also needs a value that isn't
// null. The order matters, since a caption row must pass before the expanded state is looked at.
bool TcxGridCardViewRow::IsVisibleInCard(TcxGridCard* card) {
  if (!Visible()) return false;
  if (kind_ == rkCaption) return true;
  if (!card->GetExpanded()) return false;
  if (CardView()->GetOptionsView()->EmptyRows()) return true;
  return !VarIsNull(card->GetValue(Index()));
}

// ---- cards -------------------------------------------------------------------------------------------

TcxGridRecordViewInfoClass TcxGridCard::GetViewInfoClass() { return GridRecordViewInfoClassOf<TcxGridCardViewInfo>(); }

bool TcxGridCard::GetExpandable() {
  return static_cast<TcxGridCardView*>(GridView())->GetOptionsCustomize()->CardExpanding();
}

// Drops the data rows of the card, while its caption rows remain through IsVisibleInCard. The flag
// changes after the focus has been given up, and a card that is already collapsed queues no new
// layout.
void TcxGridCard::CollapseRecord(bool) {
  if (!expanded_) return;
  // The focused card's data rows go: its focused row is given up first.
  if (Focused()) ClearFocusedRow(GridView());
  expanded_ = false;
  GridView()->QueueSizeChange(false, false);
}

void TcxGridCard::ExpandRecord(bool) {
  if (expanded_) return;
  expanded_ = true;
  GridView()->QueueSizeChange(false, false);
}

// Fills the list in the view's order of visible rows. The card's view info numbers its rows by
// their place in this list, and RowsAreCurrent later compares a fresh list with the old one, so
// the order has to be the same from call to call.
void TcxGridCard::GetVisibleRows(std::vector<TcxGridCardViewRow*>& list) {
  list.clear();
  auto* view = static_cast<TcxGridCardView*>(GridView());
  for (Integer i = 0; i < view->GetVisibleRowCount(); ++i)
    if (view->GetVisibleRow(i)->IsVisibleInCard(this)) list.push_back(view->GetVisibleRow(i));
}

// ---- options --------------------------------------------------------------------------------------------

void TcxGridCardViewOptionsView::SetCardWidth(Integer v) {
  // Limits the width before comparing, so asking for 10 when the width is already 40 counts as no
  // change. Dragging a separator uses the same minimum in TcxGridCardSizingObject::WidthAt.
  v = std::max<Integer>(v, 40);
  if (v == cardWidth_) return;
  // Stored before the timer is started: GetGridModeBufferCount divides by the card width, so a new
  // width changes the number of records it asks for.
  Set(cardWidth_, v, 2);
  if (auto* controller = GridView() ? dynamic_cast<TcxCustomGridTableController*>(GridView()->Controller()) : nullptr)
    controller->StartGridModeSyncTimer();
}

void TcxGridCardViewOptionsView::SetEmptyRows(bool v) {
  if (v == emptyRows_) return;
  // With EmptyRows off, a focused row whose value is null would disappear from its card, so the
  // focus is given up before the option changes. Turning the option on only adds rows and leaves
  // the focus alone.
  if (!v) ClearFocusedRow(GridView());
  Set(emptyRows_, v, 2);
}

void TcxGridCardViewOptionsCustomize::SetCardExpanding(bool v) {
  if (v == cardExpanding_) return;
  if (v) ClearFocusedRow(GridView());
  cardExpanding_ = v;
  Changed(2);
}

TColor TcxGridCardViewOptionsView::GetSeparatorColor() const {
  // The value clDefault stands for the separator colour of the current look and feel, looked up at
  // each call, so a change of look shows without touching the option.
  return separatorColor_ != clDefault ? separatorColor_ : PainterOf(GridView())->SeparatorColor();
}

void TcxGridCardViewOptionsView::AssignFrom(TPersistent* source) {
  // Goes through the setters, so limits such as the minimum card width and the change notices
  // apply to copied values too. A source of another class hands over just what the base copies.
  if (auto* s = dynamic_cast<TcxGridCardViewOptionsView*>(source)) {
    SetCaptionSeparator(s->captionSeparator_);
    SetCaptionWidth(s->captionWidth_);
    SetCardBorderWidth(s->cardBorderWidth_);
    SetCardExpandButtonAlignment(s->expandButtonAlignment_);
    SetCardWidth(s->cardWidth_);
    SetEmptyRows(s->emptyRows_);
    // Copies the raw value and not the resolved colour. A source left at clDefault thus leaves the
    // target following its own look and feel.
    SetSeparatorColor(s->separatorColor_);
    SetSeparatorWidth(s->separatorWidth_);
  }
  TcxCustomGridTableOptionsView::AssignFrom(source);
}

void TcxGridCardViewOptionsCustomize::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridCardViewOptionsCustomize*>(source)) {
    SetCardExpanding(s->cardExpanding_);
    SetCardSizing(s->cardSizing_);
  }
  TcxCustomGridTableOptionsCustomize::AssignFrom(source);
}

// ---- styles -----------------------------------------------------------------------------------------------

void TcxGridCardViewStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  // What data points to depends on the index: a cell position for the caption row and the row
  // caption, a record for the card border. The casts give null for the other sort or for no data,
  // and the cases then do without it.
  auto* pos = dynamic_cast<TcxGridCellPos*>(data);
  switch (index) {
    // Built in layers: the defaults, then the content of the row in that card, then the header's
    // two colours on top. What the content sets beyond those colours, such as its font, is kept.
    case vsCaptionRow: {
      TcxCustomGridTableViewStyles::DefaultViewParams(index, data, params);
      if (pos) GetContentParams(pos->Record, pos->Item, params);
      TcxCustomLookAndFeelPainterClass painter = PainterOf(GridView());
      params.Color = painter->HeaderColor();
      params.TextColor = painter->HeaderTextColor();
      return;
    }
    // By default the border takes the content look of the whole card, since no item is passed.
    case vsCardBorder:
      GetContentParams(dynamic_cast<TcxCustomGridRecord*>(data), nullptr, params);
      return;
    // By default a row's caption looks like the row's own cell, so a style set for the content
    // reaches the caption as well.
    case vsRowCaption:
      TcxCustomGridTableViewStyles::DefaultViewParams(index, data, params);
      if (pos) GetCellContentParams(pos->Record, pos->Item, params);
      return;
    default:
      TcxCustomGridTableViewStyles::DefaultViewParams(index, data, params);
  }
}

void TcxGridCardViewStyles::GetCaptionRowParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                TcxStyleParams& params) {
  // The handler may fill in a style; it stays null when there is no handler or the handler leaves
  // it, and the resolving then works without one.
  TcxStyle* style = nullptr;
  if (OnGetCaptionRowStyle) OnGetCaptionRowStyle(static_cast<TcxCustomGridTableView*>(GridView()), record, item, style);
  // Lives on the stack for the length of this call. Nothing reached from ResolveViewParams may
  // keep its address.
  TcxGridCellPos pos(record, item);
  ResolveViewParams(vsCaptionRow, &pos, style, params);
}

void TcxGridCardViewStyles::GetCardBorderParams(TcxCustomGridRecord* record, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetCardBorderStyle) OnGetCardBorderStyle(static_cast<TcxCustomGridTableView*>(GridView()), record, style);
  // Passes the record itself and not a cell position, which is what the vsCardBorder case of
  // DefaultViewParams expects.
  ResolveViewParams(vsCardBorder, record, style, params);
}

void TcxGridCardViewStyles::GetRowCaptionParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetRowCaptionStyle) OnGetRowCaptionStyle(static_cast<TcxCustomGridTableView*>(GridView()), record, item, style);
  TcxGridCellPos pos(record, item);
  ResolveViewParams(vsRowCaption, &pos, style, params);
}

void TcxGridCardViewStyles::AssignFrom(TPersistent* source) {
  TcxCustomGridTableViewStyles::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxGridCardViewStyles*>(source)) {
    // The three styles that this class adds are copied slot by slot; the handlers follow, so the
    // target answers style questions with the same handlers as the source.
    for (Integer i : {vsCaptionRow, vsCardBorder, vsRowCaption}) SetIndexedStyle(i, s->GetIndexedStyle(i));
    OnGetCaptionRowStyle = s->OnGetCaptionRowStyle;
    OnGetRowCaptionStyle = s->OnGetRowCaptionStyle;
    OnGetCardBorderStyle = s->OnGetCardBorderStyle;
  }
}

// ---- row styles, background bitmaps --------------------------------------------------------------------------

TcxGridCardViewRow* TcxGridCardViewRowStyles::Row() const { return static_cast<TcxGridCardViewRow*>(Item()); }

// Falls back from the row's styles to the view's: what the row doesn't settle goes to the view's
// method of the same name, with its own handler and default. Data is the record here, unlike in
// the view's styles, where it is a cell position. Without a card view the base decides.
void TcxGridCardViewRowStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  auto* view = dynamic_cast<TcxGridCardView*>(GridView());
  auto* record = dynamic_cast<TcxCustomGridRecord*>(data);
  if (view && index == isCaptionRow)
    view->GetStyles()->GetCaptionRowParams(record, Row(), params);
  else if (view && index == isCaption)
    view->GetStyles()->GetRowCaptionParams(record, Row(), params);
  else
    TcxCustomGridTableItemStyles::DefaultViewParams(index, data, params);
}

// Asks in steps from near to far: this row's handler, this row's style, and then through
// DefaultViewParams the view's handler and styles for the same record.
void TcxGridCardViewRowStyles::GetCaptionParams(TcxCustomGridRecord* record, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetCaptionStyle) OnGetCaptionStyle(dynamic_cast<TcxCustomGridTableView*>(GridView()), record, Row(), style);
  ResolveViewParams(isCaption, record, style, params);
}

void TcxGridCardViewRowStyles::GetCaptionRowParams(TcxCustomGridRecord* record, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetCaptionRowStyle) OnGetCaptionRowStyle(dynamic_cast<TcxCustomGridTableView*>(GridView()), record, Row(), style);
  ResolveViewParams(isCaptionRow, record, style, params);
}

// Sends the value of a caption row to the caption row look, so both halves of such a row share one
// look. Styles that belong to no row take the base path.
void TcxGridCardViewRowStyles::GetContentParams(TcxCustomGridRecord* record, TcxStyleParams& params) {
  if (Row() && Row()->Kind() == rkCaption) return GetCaptionRowParams(record, params);
  TcxCustomGridTableItemStyles::GetContentParams(record, params);
}

void TcxGridCardViewRowStyles::AssignFrom(TPersistent* source) {
  TcxCustomGridTableItemStyles::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxGridCardViewRowStyles*>(source)) {
    SetCaptionRow(s->CaptionRow());
    SetCaption(s->Caption());
    OnGetCaptionRowStyle = s->OnGetCaptionRowStyle;
    OnGetCaptionStyle = s->OnGetCaptionStyle;
  }
}

// Pairs the bitmap numbers of this class with the style numbers of the view's styles. A bitmap
// added to one list needs its partner here, or it goes on to the base with a number of this class.
Integer TcxGridCardViewBackgroundBitmaps::GetBitmapStyleIndex(Integer index) {
  switch (index) {
    case bbCaptionRow: return TcxGridCardViewStyles::vsCaptionRow;
    case bbCardBorder: return TcxGridCardViewStyles::vsCardBorder;
    case bbRowCaption: return TcxGridCardViewStyles::vsRowCaption;
    default: return TcxCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(index);
  }
}

// Uses the content bitmap for row captions that have none of their own. The call to itself ends
// after one step, as bbContent is not bbRowCaption.
TBitmap* TcxGridCardViewBackgroundBitmaps::GetBitmap(Integer index) {
  TBitmap* bitmap = TcxCustomGridTableBackgroundBitmaps::GetBitmap(index);
  if (index == bbRowCaption && (!bitmap || bitmap->Empty())) return GetBitmap(bbContent);
  return bitmap;
}

void TcxGridCardViewBackgroundBitmaps::AssignFrom(TPersistent* source) {
  // Relies on the three bitmap numbers standing next to each other. It reads OwnBitmap because
  // GetBitmap could return the content bitmap in place of a missing caption bitmap, which would
  // then be copied as if it were the source's own.
  if (auto* s = dynamic_cast<TcxGridCardViewBackgroundBitmaps*>(source))
    for (Integer i = bbCaptionRow; i <= bbRowCaption; ++i) OwnBitmap(i)->Assign(s->OwnBitmap(i));
  TcxCustomGridTableBackgroundBitmaps::AssignFrom(source);
}

// ---- one card ------------------------------------------------------------------------------------------------

class TcxGridCardPainter : public TcxCustomGridRecordPainter {
  // Paints a card from the outside in: the border, the rows under a clip, and then the scroll
  // buttons outside that clip.
  KORVAN_CLASS(TcxGridCardPainter, TcxCustomGridRecordPainter)

 public:
  using TcxCustomGridRecordPainter::TcxCustomGridRecordPainter;
  // The expand button lies on a caption row, whose background is filled across the full row.
  // Painted before the rows, the button would be covered.
  bool DrawExpandButtonBeforePaint() override { return false; }
  void DrawExpandButton() override { static_cast<TcxGridCardViewInfo*>(RecordViewInfo())->ExpandButton()->Paint(Canvas()); }
  void DrawCells() override {
    auto* card = static_cast<TcxGridCardViewInfo*>(RecordViewInfo());
    TcxCanvas* canvas = Canvas();
    TcxStyleParams params, borderParams;
    card->GetViewParams(params);
    TcxGridCardViewStyles* styles = card->CardView()->GetStyles();
    styles->GetCardBorderParams(card->GridRecord(), borderParams);
    Integer border = card->CardView()->GetOptionsView()->CardBorderWidth();
    TcxGridCardViewBackgroundBitmaps* bitmaps = card->CardView()->GetBackgroundBitmaps();
    const TRect& b = card->Bounds;
    // The strips meet without overlapping. With bounds 0, 0, 200, 100 and a border of 2 they are
    // 0, 0, 200, 2 on top, 0, 2, 2, 98 on the left, 198, 2, 200, 98 on the right and 0, 98, 200,
    // 100 at the bottom.
    if (TBitmap* bitmap = bitmaps->GetBitmap(TcxGridCardViewBackgroundBitmaps::bbCardBorder); bitmap && !bitmap->Empty()) {
      // The four strips between the card's bounds and its inside.
      for (const TRect& strip : {TRect(b.Left, b.Top, b.Right, b.Top + border), TRect(b.Left, b.Top + border, b.Left + border, b.Bottom - border),
                                 TRect(b.Right - border, b.Top + border, b.Right, b.Bottom - border), TRect(b.Left, b.Bottom - border, b.Right, b.Bottom)})
        canvas->FillBackground(strip, bitmap);
    } else {
      canvas->DrawFrameSides(b, borderParams.Color, border);
    }
    // Rows are clipped to the area between the scroll buttons.
    TcxRegion* saved = canvas->CopyClipRegion();
    // A row at the lower edge may be taller than the space left for it. The clip keeps its text
    // from running over the down button or the border.
    canvas->IntersectClip(card->RowsAreaBounds());
    for (Integer i = 0; i < card->RowCount(); ++i) card->RowViewInfo(i)->Paint(canvas);
    // Must come before the scroll buttons: they lie outside the rows area and would be clipped
    // away.
    canvas->ApplyClipRegion(saved, roSet, true);
    card->ScrollButtonDown()->Paint(canvas);
    card->ScrollButtonUp()->Paint(canvas);
  }
};
KORVAN_IMPLEMENT_CLASS(TcxGridCardPainter)

// ---- the rows of a card --------------------------------------------------------------------------------------

class TcxGridCardRowPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridCardRowPainter, TcxCustomGridCellPainter)

 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  // The caption goes first, because for a caption row it also fills the background behind the
  // value; in the other order the value's text would be wiped out. The focus rectangle comes last,
  // on top of both halves, and is skipped when the view has no painter.
  void DrawContent() override {
    auto* row = static_cast<TcxGridCardRowViewInfo*>(ViewInfo());
    row->PaintCaption(Canvas());
    row->PaintValue(Canvas());
    TcxCustomGridTableView* view = row->Card()->CardView();
    if (row->ShowsFocusRect())
      if (TcxCustomGridPainter* painter = view->Painter())
        painter->DrawFocusRect(row->Bounds, view->TableOptionsSelection()->HideFocusRectOnExit());
  }
  void DrawBorders() override {}
};
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardDataRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardCaptionRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardCaptionRowDataViewInfo)

TcxGridCardRowViewInfo::TcxGridCardRowViewInfo(TcxGridCardViewInfo* card, Integer index)
    : TcxCustomGridViewCellViewInfo(card->GridViewInfo()), card_(card), index_(index) {}

// The index counts the rows that this card shows, not the rows of the view. Use Row()->Index()
// wherever the data needs the item's number.
TcxGridCardViewRow* TcxGridCardRowViewInfo::Row() const { return card_->Row(index_); }

// A row whose value is scrolled out of the card is not drawn.
bool TcxGridCardRowViewInfo::IsCellVisible() { return !card_->ValueCell(index_)->Bounds.IsEmpty(); }

TcxCustomGridCellPainterClass TcxGridCardRowViewInfo::GetPainterClass() { return TcxGridCardRowPainter::StaticClass(); }

// Draws text two pixels inside the given rectangle. The "+ 4" in the width and height measurements
// of the card is this margin on both sides, so the two have to change together.
void TcxGridCardRowViewInfo::PaintText(TcxCanvas* canvas, const String& text, const TRect& r, const TcxStyleParams& params,
                                       Integer flags) {
  canvas->ApplyFont(FontOr(params.Font));
  canvas->CurrentFont()->SetColor(params.TextColor);
  // A clear brush leaves the colour or bitmap already painted behind the text. It is set back to
  // solid afterwards for whatever is filled next.
  canvas->CurrentBrush()->SetStyle(bsClear);
  // Text without word breaking is forced onto one line, so line breaks inside a caption or value
  // can't push it out of its row.
  canvas->OutputText(text, GrowRect(r, -2, -2), flags & ctfWordBreak ? flags : flags | ctfSingleLine);
  canvas->CurrentBrush()->SetStyle(bsSolid);
}

Integer TcxGridCardRowViewInfo::CaptionTextFlags() {
  // Both tables are indexed straight by the alignment's enum value, so their entries must stay in
  // the order of the enums. The second entry is right or bottom, and centre comes last.
  static const TcxTextFlags horz[] = {ctfLeft, ctfRight, ctfHCenter};  // taLeftJustify, taRightJustify, taCenter
  static const TcxTextFlags vert[] = {ctfTop, ctfBottom, ctfVCenter};  // vaTop, vaBottom, vaCenter
  TcxGridCardViewOptionsView* options = card_->CardView()->GetOptionsView();
  Integer flags = horz[Row()->GetCaptionAlignmentHorz()] | vert[Row()->GetCaptionAlignmentVert()];
  if (options->ItemCaptionEndEllipsis()) flags |= ctfEndEllipsis;
  // With automatic caption height the text wraps, as CaptionHeight assumed when it measured the
  // row. Without the flag a tall row would show a single line.
  if (options->ItemCaptionAutoHeight()) flags |= ctfWordBreak;
  return flags;
}

void TcxGridCardRowViewInfo::PaintFilterButton(TcxCanvas* canvas) {
  // A row that can't be filtered has a null entry here, and a row scrolled out of the card has a
  // button with empty bounds; neither is painted.
  if (TcxGridCardRowFilterButtonViewInfo* button = card_->FilterButton(index_); button && !button->Bounds.IsEmpty())
    button->Paint(canvas);
}

// A bitmap that is set and not empty wins over the colour.
void TcxGridCardRowViewInfo::FillBackground(TcxCanvas* canvas, const TRect& r, Integer bitmapIndex, TColor color) {
  TBitmap* bitmap = card_->CardView()->GetBackgroundBitmaps()->GetBitmap(bitmapIndex);
  if (bitmap && !bitmap->Empty())
    canvas->FillBackground(r, bitmap);
  else
    canvas->FillRectColor(r, color);
}

TcxGridCardDataRowViewInfo::TcxGridCardDataRowViewInfo(TcxGridCardViewInfo* card, Integer index)
    : TcxGridCardRowViewInfo(card, index) {
  caption_ = MakeFreePtr<TcxGridCardRowCaptionViewInfo>(this);
}

void TcxGridCardDataRowViewInfo::PaintCaption(TcxCanvas* canvas) { caption_->Paint(canvas); }

void TcxGridCardDataRowViewInfo::PaintValue(TcxCanvas* canvas) { Card()->ValueCell(Index())->Paint(canvas); }

bool TcxGridCardDataRowViewInfo::ShowsFocusRect() {
  // The cast holds because the card's constructor makes at least a TcxGridCardRowDataViewInfo for
  // each of its rows. The cell's own answer and the view's FocusRect option must both agree.
  auto* value = static_cast<TcxGridCardRowDataViewInfo*>(Card()->ValueCell(Index()));
  return value->ShowsRowFocusRect() && Card()->CardView()->TableOptionsView()->FocusRect();
}

TcxGridCardCaptionRowViewInfo::TcxGridCardCaptionRowViewInfo(TcxGridCardViewInfo* card, Integer index)
    : TcxGridCardRowViewInfo(card, index) {
  caption_ = MakeFreePtr<TcxGridCardCaptionRowCaptionViewInfo>(this);
}

// The one source of the look for caption row, caption text and value text. The three painting
// steps use it so that their colours match.
void TcxGridCardCaptionRowViewInfo::GetParams(TcxStyleParams& params) {
  Row()->GetStyles()->GetCaptionRowParams(Card()->GridRecord(), params);
}

// Gives the parts of the caption and the value that the expand button leaves free. A button on the
// left pushes the caption's start to the end of the button's area: with the caption from 2 to 80
// and an area from 2 to 21 the text begins at 21. The value has its own rule in ExpandFreeBounds.
void TcxGridCardCaptionRowViewInfo::GetTextAreas(TRect& caption, TRect& value) {
  caption = Card()->CaptionBounds(Index());
  value = static_cast<TcxGridCardCaptionRowDataViewInfo*>(Card()->ValueCell(Index()))->ExpandFreeBounds();
  if (caption.IsEmpty() || !Row()->HasExpandButton() || Card()->ExpandButtonBounds.IsEmpty()) return;
  TRect area = Card()->ExpandButtonAreaBounds();
  if (!area.IsEmpty() && Card()->CardView()->GetOptionsView()->CardExpandButtonAlignment() == cebaLeft) caption.Left = area.Right;
}

TcxGridCardCaptionRowDataViewInfo::TcxGridCardCaptionRowDataViewInfo(TcxGridCardViewInfo* card, TcxGridCardViewRow* row)
    : TcxGridCardRowDataViewInfo(card, row), card_(card) {}

// Returns the cell's bounds less the button's area if the button lies on the value. The button's
// place comes from the card's last CalculateAt; for a row without the button, or with the button
// out of view, the bounds come back unchanged.
TRect TcxGridCardCaptionRowDataViewInfo::ExpandFreeBounds() {
  TRect r = Bounds;
  auto* row = static_cast<TcxGridCardViewRow*>(Item());
  if (!row->HasExpandButton() || card_->ExpandButtonBounds.IsEmpty()) return r;
  TRect area = card_->ExpandButtonAreaBounds();
  if (area.IsEmpty()) return r;
  // A button on the right cuts the value's right end. A button on the left moves the value's start
  // only when no caption is shown, since otherwise it lies on the caption and takes nothing from
  // the value.
  if (card_->CardView()->GetOptionsView()->CardExpandButtonAlignment() != cebaLeft)
    r.Right = area.Left;
  else if (!row->ShowCaption() || card_->CaptionBounds(card_->IndexOfRow(row)).IsEmpty())
    r.Left = area.Right;
  return r;
}

void TcxGridCardCaptionRowViewInfo::PaintCaption(TcxCanvas* canvas) {
  TcxStyleParams params;
  GetParams(params);
  // Fills the full row and not just the caption, so that the value painted next can put its text
  // straight on this background.
  FillBackground(canvas, Bounds, TcxGridCardViewBackgroundBitmaps::bbCaptionRow, params.Color);
  caption_->Paint(canvas);
}

void TcxGridCardCaptionRowViewInfo::PaintValue(TcxCanvas* canvas) {
  TcxStyleParams params;
  GetParams(params);
  TRect caption, value;
  GetTextAreas(caption, value);
  // Reads the record by the item's index, not by the row's place in the card; the two differ as
  // soon as a row before it isn't shown.
  PaintText(canvas, Card()->GridRecord()->GetDisplayText(Row()->Index()), value, params, ctfLeft | ctfTop | ctfEndEllipsis);
}

// ---- the caption cell of a row ------------------------------------------------------------------------------

class TcxGridCardRowCaptionPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridCardRowCaptionPainter, TcxCustomGridCellPainter)

 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override {
    auto* caption = static_cast<TcxGridCardRowCaptionViewInfo*>(ViewInfo());
    // Must come first: the background, the text and its colours below all read what this prepares.
    caption->EnsureTextAndParams();
    if (caption->HasBackground()) DrawBackground(caption->Bounds);
    TcxGridCardRowViewInfo* row = caption->RowViewInfo();
    // The text gets the area beside the filter button, and for a caption row also beside the
    // expand button, so the button painted afterwards doesn't cover it.
    row->PaintText(Canvas(), caption->Text, caption->GetTextAreaBounds(), caption->Params, row->CaptionTextFlags());
    row->PaintFilterButton(Canvas());
  }
  void DrawBorders() override {}
};
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowCaptionPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowCaptionViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardCaptionRowCaptionViewInfo)

KORVAN_IMPLEMENT_CLASS(TcxGridCardRowCellViewInfo)

TcxGridCardRowCellViewInfo::TcxGridCardRowCellViewInfo(TcxGridCardRowViewInfo* row)
    : TcxCustomGridViewCellViewInfo(row->GridViewInfo()), row_(row) {}

// Limits a row's parts to the space between the scroll buttons, the same area the card's painter
// clips to.
TRect TcxGridCardRowCellViewInfo::GetAreaClipBounds() { return row_->Card()->RowsAreaBounds(); }

TcxCustomGridCellPainterClass TcxGridCardRowCaptionViewInfo::GetPainterClass() {
  return TcxGridCardRowCaptionPainter::StaticClass();
}

void TcxGridCardRowCaptionViewInfo::GetViewParams(TcxStyleParams& params) {
  // Resolved for this card's record, so a style handler can give the same row another caption look
  // in another card.
  RowViewInfo()->Row()->GetStyles()->GetCaptionParams(RowViewInfo()->Card()->GridRecord(), params);
}

TBitmap* TcxGridCardRowCaptionViewInfo::GetBackgroundBitmap() {
  // GetBitmap has already tried the content bitmap for a caption without its own; an empty bitmap
  // is turned into none here.
  TBitmap* bitmap = RowViewInfo()->Card()->CardView()->GetBackgroundBitmaps()->GetBitmap(TcxGridCardViewBackgroundBitmaps::bbRowCaption);
  return bitmap && !bitmap->Empty() ? bitmap : nullptr;
}

TRect TcxGridCardRowCaptionViewInfo::GetTextAreaBounds() { return RowViewInfo()->Card()->CaptionTextBounds(RowViewInfo()->Index(), Bounds); }

TSharedString TcxGridCardRowCaptionViewInfo::GetText() { return RowViewInfo()->Row()->GetVisibleCaption(); }

// A caption row's caption uses the look of the full row, not that of ordinary row captions.
void TcxGridCardCaptionRowCaptionViewInfo::GetViewParams(TcxStyleParams& params) {
  static_cast<TcxGridCardCaptionRowViewInfo*>(RowViewInfo())->GetParams(params);
}

// Removes the two buttons one after the other: GetTextAreas takes off the expand button on the
// left, then CaptionTextBounds takes off the filter button on the right.
TRect TcxGridCardCaptionRowCaptionViewInfo::GetTextAreaBounds() {
  TRect caption, value;
  static_cast<TcxGridCardCaptionRowViewInfo*>(RowViewInfo())->GetTextAreas(caption, value);
  return RowViewInfo()->Card()->CaptionTextBounds(RowViewInfo()->Index(), caption);
}

// ---- the scroll buttons of a card ----------------------------------------------------------------------------

class TcxGridCardScrollButtonPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridCardScrollButtonPainter, TcxCustomGridCellPainter)

 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override {
    auto* button = static_cast<TcxCustomGridCardScrollButtonViewInfo*>(ViewInfo());
    button->GridViewInfo()->GetLookAndFeelPainter()->PaintScrollBarPart(
        Canvas(), false, button->Bounds, button->GetScrollBarPart(), GridCellStateToButtonState(button->State()));
  }
  void DrawBorders() override {}
};
KORVAN_IMPLEMENT_CLASS(TcxGridCardScrollButtonPainter)

KORVAN_IMPLEMENT_CLASS(TcxCustomGridCardScrollButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardScrollButtonUpViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridCardScrollButtonDownViewInfo)

TcxCustomGridCardScrollButtonViewInfo::TcxCustomGridCardScrollButtonViewInfo(TcxGridCardViewInfo* card)
    : TcxCustomGridViewCellViewInfo(card->GridViewInfo()), card_(card) {}

// Pressed while the controller's timer scrolls the card through this button.
TcxGridCellState TcxCustomGridCardScrollButtonViewInfo::GetState() {
  // The pressed state is asked from the controller and not kept here. It is tied to the card's
  // index and the direction, so it still holds when a new layout replaces this view info while the
  // mouse button is down.
  auto* controller = static_cast<TcxGridCardViewController*>(card_->CardView()->Controller());
  return controller && controller->IsCardScrollButtonPressed(card_->Card(), IsUp()) ? gcsPressed : gcsNone;
}

void TcxCustomGridCardScrollButtonViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  if (auto* h = dynamic_cast<TcxGridRecordHitTest*>(hitTest)) h->GridRecord = card_->GridRecord();
}

// Takes the left button alone. The controller scrolls one row at once and goes on by timer until
// the mouse button is released or the card reaches its end.
bool TcxCustomGridCardScrollButtonViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  if (button != mbLeft || !HitTestBelongs(hitTest)) return false;
  static_cast<TcxGridCardViewController*>(card_->CardView()->Controller())->StartCardScrolling(card_->Card(), IsUp());
  return true;
}

TcxCustomGridCellPainterClass TcxCustomGridCardScrollButtonViewInfo::GetPainterClass() {
  return TcxGridCardScrollButtonPainter::StaticClass();
}

// ---- the expand button of a card ----------------------------------------------------------------------------

class TcxGridCardExpandButtonPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridCardExpandButtonPainter, TcxCustomGridCellPainter)

 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override {
    auto* button = static_cast<TcxGridCardExpandButtonViewInfo*>(ViewInfo());
    button->GridViewInfo()->GetLookAndFeelPainter()->PaintGroupExpandButton(
        Canvas(), button->Bounds, button->Card()->Card()->GetExpanded(), GridCellStateToButtonState(button->State()));
  }
  void DrawBorders() override {}
};
KORVAN_IMPLEMENT_CLASS(TcxGridCardExpandButtonPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridCardExpandButtonViewInfo)

TcxGridCardExpandButtonViewInfo::TcxGridCardExpandButtonViewInfo(TcxGridCardViewInfo* card)
    : TcxCustomGridViewCellViewInfo(card->GridViewInfo()), card_(card) {}

// The bounds are empty when the row that carries the button is scrolled out of the card, and the
// button then neither paints nor takes clicks.
bool TcxGridCardExpandButtonViewInfo::IsCellVisible() { return card_->Card()->GetExpandable() && !Bounds.IsEmpty(); }

// Narrows the rectangle to what the look and feel counts as the button, so a click beside a
// differently shaped button goes to the row below it.
bool TcxGridCardExpandButtonViewInfo::HasPoint(const TPoint& p) {
  return TcxCustomGridViewCellViewInfo::HasPoint(p) && GridViewInfo()->GetLookAndFeelPainter()->HitTestGroupExpandButton(Bounds, p);
}

void TcxGridCardExpandButtonViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  if (auto* h = dynamic_cast<TcxGridRecordHitTest*>(hitTest)) h->GridRecord = card_->GridRecord();
}

bool TcxGridCardExpandButtonViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState) {
  // Returns before anything changes, so other mouse buttons and clicks meant for another place are
  // left to the caller.
  if (button != mbLeft || !HitTestBelongs(hitTest)) return false;
  // Expanding lays the cards out anew: this button is gone afterwards.
  TcxCustomGridRecord* card = card_->GridRecord();
  card->SetExpanded(!card->GetExpanded());
  return true;
}

TcxCustomGridCellPainterClass TcxGridCardExpandButtonViewInfo::GetPainterClass() {
  return TcxGridCardExpandButtonPainter::StaticClass();
}

// ---- the filter button of a row caption ---------------------------------------------------------------------

class TcxGridCardRowFilterButtonPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridCardRowFilterButtonPainter, TcxCustomGridCellPainter)

 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override {
    auto* button = static_cast<TcxGridCardRowFilterButtonViewInfo*>(ViewInfo());
    button->GridViewInfo()->GetLookAndFeelPainter()->PaintFilterDropDownButton(
        Canvas(), button->Bounds, GridCellStateToButtonState(button->State()), button->Active());
  }
  void DrawBorders() override {}
};
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowFilterButtonPainter)

TcxGridCardRowFilterButtonViewInfo::TcxGridCardRowFilterButtonViewInfo(TcxGridCardViewInfo* card, TcxGridCardViewRow* row)
    : TcxCustomGridViewCellViewInfo(card->GridViewInfo()), card_(card), row_(row) {}

// Needs no button object, because caption widths are worked out from it before any button has been
// placed. A height of 0 or less is replaced by the row's height in LayoutRows.
TPoint TcxGridCardRowFilterButtonViewInfo::Extent(TcxCustomGridView* view) {
  return view->ViewInfo()->GetLookAndFeelPainter()->FilterDropDownButtonExtent();
}

namespace {
TcxCustomGridTableController* TableControllerOf(TcxCustomGridView* view) {
  return view ? dynamic_cast<TcxCustomGridTableController*>(view->Controller()) : nullptr;
}
}  // namespace

// Answers from the controller's presence alone and so doesn't create the popup just by being
// asked.
bool TcxGridCardRowFilterButtonViewInfo::HasPopup() { return TableControllerOf(GridView()) != nullptr; }

// The drop-down is made by the first press, not by the questions asked before.
IcxCustomGridPopup* TcxGridCardRowFilterButtonViewInfo::GetPopup() {
  TcxCustomGridTableController* controller = TableControllerOf(GridView());
  return controller && controller->HasFilterPopup() ? controller->FilterPopup() : nullptr;
}

void TcxGridCardRowFilterButtonViewInfo::ShowPopup() {
  // Called for its effect: it makes the popup. The base method that follows finds it through
  // GetPopup, which answers null as long as none has been made.
  if (TcxCustomGridTableController* controller = TableControllerOf(GridView())) controller->FilterPopup();
  TcxCustomGridViewCellViewInfo::ShowPopup();
}

TcxCustomGridTableItem* TcxGridCardRowFilterButtonViewInfo::GetFilterItem() { return row_; }

void TcxGridCardRowFilterButtonViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  // Sets both the card and the row, so whoever gets the hit knows which row's filter is meant and
  // over which card it was opened.
  if (auto* h = dynamic_cast<TcxGridRecordCellHitTest*>(hitTest)) {
    h->GridRecord = card_->GridRecord();
    h->Item = row_;
  }
}

TcxCustomGridCellPainterClass TcxGridCardRowFilterButtonViewInfo::GetPainterClass() {
  return TcxGridCardRowFilterButtonPainter::StaticClass();
}

// Lights the button when the filter is switched on and holds a condition for this row. A filter on
// other rows, or one that is switched off, leaves it plain.
bool TcxGridCardRowFilterButtonViewInfo::Active() {
  TcxCustomDataController* dc = row_->GridView()->DataController();
  return dc && dc->Filter() && dc->Filter()->Active() && dc->Filter()->ItemByItemLink(row_) != nullptr;
}

// ---- one card ------------------------------------------------------------------------------------------------

void TcxGridCardRowDataViewInfo::CalculateEditViewInfo(TcxCustomEditViewInfo* viewInfo, const TPoint& mousePos) {
  TcxGridTableDataCellViewInfo::CalculateEditViewInfo(viewInfo, mousePos);
  auto* row = static_cast<TcxGridCardViewRow*>(Item());
  auto* text = dynamic_cast<TcxCustomTextEditViewInfo*>(viewInfo);
  // Goes on just for a text editor on a data row with its caption hidden and an empty text. Such a
  // row would otherwise show nothing that tells which one it is.
  if (!text || row->Kind() != rkData || row->ShowCaption() || !text->Text.empty()) return;
  text->Text = "<" + row->Caption() + ">";
  // The base call above worked with the empty text, so its prepared output no longer fits and is
  // marked to be made again.
  text->TextOutData.Prepared = false;
}

TcxGridCardViewInfo::TcxGridCardViewInfo(TcxCustomGridRecordsViewInfo* owner, TcxCustomGridRecord* record)
    : TcxCustomGridRecordViewInfo(owner, record),
      scrollButtonUp_(MakeFreePtr<TcxGridCardScrollButtonUpViewInfo>(this)),
      scrollButtonDown_(MakeFreePtr<TcxGridCardScrollButtonDownViewInfo>(this)),
      expandButton_(MakeFreePtr<TcxGridCardExpandButtonViewInfo>(this)) {
  // The rows are fixed here for the life of this object. rows_, cells_, rowViewInfos_,
  // filterButtons_ and captions_ run in parallel from now on: entry i in each belongs to the same
  // row.
  Card()->GetVisibleRows(rows_);
  for (TcxGridCardViewRow* row : rows_) {
    // Taken before the cell is pushed, so it equals the place that this row's entries are about to
    // get.
    Integer index = Integer(cells_.size());
    if (row->Kind() == rkCaption)
      rowViewInfos_.push_back(MakeFreePtr<TcxGridCardCaptionRowViewInfo>(this, index));
    else
      rowViewInfos_.push_back(MakeFreePtr<TcxGridCardDataRowViewInfo>(this, index));
    // The sort of cell must match the sort of row view info chosen above, as
    // TcxGridCardCaptionRowViewInfo casts its cell to the caption row class without a check.
    cells_.push_back(row->Kind() == rkCaption ? new TcxGridCardCaptionRowDataViewInfo(this, row)
                                              : new TcxGridCardRowDataViewInfo(this, row));
    // A row that can't be filtered still gets an entry, a null one, to keep the lists in step.
    // Users of filterButtons_ therefore test for null.
    filterButtons_.push_back(row->CanFilter(true) ? new TcxGridCardRowFilterButtonViewInfo(this, row) : nullptr);
  }
  captions_.assign(rows_.size(), TRect());
}

TcxGridCardViewInfo::~TcxGridCardViewInfo() {
  // These two lists hold plain pointers that this object owns, unlike the row view infos. Deleting
  // the null entries of the button list does nothing.
  for (TcxGridTableDataCellViewInfo* cell : cells_) delete cell;
  for (TcxGridCardRowFilterButtonViewInfo* button : filterButtons_) delete button;
}

// Takes the filter button and a gap of 2 off the right end. With a button 17 wide, a caption from
// 0 to 80 leaves text from 0 to 61. In a caption narrower than that the result has no width but
// doesn't turn inside out.
TRect TcxGridCardViewInfo::CaptionTextBounds(Integer i, const TRect& caption) const {
  TRect r = caption;
  if (filterButtons_.at(size_t(i))) r.Right = std::max(r.Left, r.Right - TcxGridCardRowFilterButtonViewInfo::Extent(GridView()).X - 2);
  return r;
}

TcxGridCardView* TcxGridCardViewInfo::CardView() const { return static_cast<TcxGridCardView*>(GridView()); }

void TcxGridCardViewInfo::GetViewParams(TcxStyleParams& params) {
  CardView()->TableStyles()->GetContentParams(GridRecord(), nullptr, params);
}

// Returns null when this card doesn't show the item, which is normal for a collapsed card or a
// hidden empty row.
TcxGridTableDataCellViewInfo* TcxGridCardViewInfo::GetCellViewInfoByItem(TcxCustomGridTableItem* item) {
  for (TcxGridTableDataCellViewInfo* cell : cells_)
    if (cell->Item() == item) return cell;
  return nullptr;
}

void TcxGridCardViewInfo::GetItemCellBounds(TcxCustomGridTableItem* item, TRect& r) {
  TcxGridTableDataCellViewInfo* cell = GetCellViewInfoByItem(item);
  r = cell ? cell->Bounds : TRect();
}

Integer TcxGridCardViewInfo::CaptionWidth() {
  // A negative value means not worked out yet. The result is kept for the life of this view info,
  // and since it depends on the rows shown here, automatic widths can differ from card to card.
  if (captionWidth_ >= 0) return captionWidth_;
  TcxGridCardViewOptionsView* options = CardView()->GetOptionsView();
  Integer content = static_cast<TcxGridCardsViewInfo*>(RecordsViewInfo())->GetCardContentWidth();
  if (options->CaptionWidth() > 0) {
    // A fixed width is still held to the card's inside, so a large setting leaves the value no
    // width rather than a negative one.
    captionWidth_ = std::min(options->CaptionWidth(), content);
  } else {
    // The widest caption cell of the rows this card shows, plus 2.
    Integer w = 0;
    bool any = false;
    for (TcxGridCardViewRow* row : rows_) {
      // Rows with a hidden caption don't widen the column. If that is true of all rows, the width
      // ends up 0 and the values start at the left border.
      if (!row->ShowCaption()) continue;
      // A caption cell: its text in its font and the cell's text margins.
      TcxStyleParams params;
      GetCaptionParams(row, params);
      // For a text 60 wide the cell is 64. With no buttons and no wider caption the column becomes
      // 66, unless the card's inside is narrower.
      Integer cell = MeasureTextWidthInFont(FontOr(params.Font), row->GetVisibleCaption()) + 4;
      if (row->HasExpandButton() && options->CardExpandButtonAlignment() == cebaLeft)
        cell += ExpandButtonAreaWidth();
      // The same amount that CaptionTextBounds takes off again, so the widest caption still fits
      // beside its filter button.
      if (row->CanFilter(true)) cell += TcxGridCardRowFilterButtonViewInfo::Extent(CardView()).X + 2;
      w = std::max(w, cell);
      any = true;
    }
    captionWidth_ = any ? std::min(w + 2, content) : 0;
  }
  return captionWidth_;
}

// Chooses the look by the kind of row, so measuring uses the same font as painting does for
// caption rows and for ordinary ones.
void TcxGridCardViewInfo::GetCaptionParams(TcxGridCardViewRow* row, TcxStyleParams& params) {
  if (row->Kind() == rkCaption)
    row->GetStyles()->GetCaptionRowParams(GridRecord(), params);
  else
    row->GetStyles()->GetCaptionParams(GridRecord(), params);
}

// One text line in the caption's font, or with RowCaptionAutoHeight the caption's lines in the
// width its text gets; the cell's text margins around it.
Integer TcxGridCardViewInfo::CaptionHeight(Integer i) {
  TcxGridCardViewRow* row = rows_[size_t(i)];
  TcxStyleParams params;
  GetCaptionParams(row, params);
  TFont* font = FontOr(params.Font);
  TcxCanvas* canvas = GetCanvas();
  // The sample letters reach above and below the line, so the height suits any caption in that
  // font. This path also serves when there is no canvas to wrap text on.
  if (!CardView()->GetOptionsView()->ItemCaptionAutoHeight() || !canvas) return MeasureTextHeightInFont(font, "Qq") + 4;
  Integer content = static_cast<TcxGridCardsViewInfo*>(RecordsViewInfo())->GetCardContentWidth();
  // Repeats in numbers what the painter leaves for the text: the column's width less the filter
  // button and a left expand button. With a column of 66 and a button 17 wide, 47 remain, and 43
  // inside the margins.
  Integer width = std::min(CaptionWidth(), content);
  if (filterButtons_[size_t(i)]) width -= TcxGridCardRowFilterButtonViewInfo::Extent(CardView()).X + 2;
  if (row->HasExpandButton() && CardView()->GetOptionsView()->CardExpandButtonAlignment() == cebaLeft)
    width -= ExpandButtonAreaWidth();
  canvas->ApplyFont(font);
  // At least 1 wide, because buttons and margins can use up a narrow column and the text still
  // needs a valid rectangle to be measured in.
  TRect r(0, 0, std::max<Integer>(width - 4, 1), 0);
  canvas->MeasureTextRect(row->GetVisibleCaption(), r, ctfWordBreak | ctfLeft | ctfTop);
  return r.Height() + 4;
}

// The larger of the value cell's height and, when the caption is shown, the caption's.
Integer TcxGridCardViewInfo::RowHeight(Integer i) {
  TcxGridCardViewRow* row = rows_[size_t(i)];
  TcxGridTableDataCellViewInfo* cell = cells_[size_t(i)];
  Integer content = static_cast<TcxGridCardsViewInfo*>(RecordsViewInfo())->GetCardContentWidth();
  // Gives the cell a measuring rectangle with just its width, since the height of a wrapped value
  // depends on it. This overwrites the cell's place; LayoutRows sets the real one afterwards
  // through CalculateAt.
  cell->Bounds = TRect(0, 0, content - (row->ShowCaption() ? CaptionWidth() : 0), 0);
  Integer h = cell->CalculateHeight();
  if (row->ShowCaption()) h = std::max(h, CaptionHeight(i));
  // Comes last, so the expand button's extent can raise the result of both value and caption.
  row->CheckHeight(h);
  return h;
}

// Adds up all rows whatever the top row is: this is the height at which the card needs no
// scrolling. Three rows of 18 with a border of 2 make 58. The cards' view info caps it to the
// space available in CardHeight.
Integer TcxGridCardViewInfo::CalculateHeight() {
  Integer h = 2 * CardView()->GetOptionsView()->CardBorderWidth();
  for (Integer i = 0; i < RowCount(); ++i) h += RowHeight(i);
  return h;
}

TBitmap* TcxGridCardRowDataViewInfo::GetBackgroundBitmap() {
  auto* view = static_cast<TcxGridCardView*>(GridView());
  TBitmap* bitmap = view->GetBackgroundBitmaps()->GetBitmap(TcxGridCardViewBackgroundBitmaps::bbContent);
  return bitmap && !bitmap->Empty() ? bitmap : nullptr;
}

Integer TcxGridCardViewInfo::CalculateWidth() { return CardView()->GetOptionsView()->CardWidth(); }

// Three quarters of the system's scroll bar height, rounded to the nearest number: 17 gives 13.
Integer TcxGridCardViewInfo::ScrollButtonHeight() { return MulDiv(GetSystemMetrics(SM_CYHSCROLL), 3, 4); }

// Places the rows from the top row down between the two limits and counts them. With limits 2 and
// 50 and four rows of 18, the first two lie at 2 and 20, the third is cut to 38 through 50, and
// the fourth gets empty bounds. That makes fullyVisible_ 2 and laidOut_ 3.
void TcxGridCardViewInfo::LayoutRows(Integer top, Integer bottom) {
  Integer border = CardView()->GetOptionsView()->CardBorderWidth();
  Integer x = Bounds.Left + border, right = Bounds.Right - border, y = top;
  Integer captionWidth = CaptionWidth();
  // Reset on each run, because CalculateAt may call this twice and must be left with the counts of
  // the second run.
  fullyVisible_ = laidOut_ = 0;
  for (Integer i = 0; i < RowCount(); ++i) {
    TcxGridCardViewRow* row = rows_[size_t(i)];
    Integer h = 0;
    bool shown = i >= TopRowIndex() && y < bottom;
    if (shown) {
      h = RowHeight(i);
      if (y + h <= bottom) ++fullyVisible_;
      ++laidOut_;
    }
    // The part of the row above the lower limit. Rows that aren't shown get 0 here and no width
    // below, which leaves their bounds empty; painting and hit tests take that as not shown.
    Integer clipped = shown ? std::min(h, bottom - y) : 0;
    Integer rowTop = shown ? y : top;
    // Without a caption the value takes the full width of the card's inside.
    Integer valueLeft = row->ShowCaption() ? x + captionWidth : x;
    captions_[size_t(i)] = shown && row->ShowCaption() ? TRect(x, rowTop, valueLeft, rowTop + clipped) : TRect();
    if (TcxGridCardRowFilterButtonViewInfo* button = filterButtons_[size_t(i)]) {
      // At the caption's right end, vertically centred (a height of 0: the row's), cut to the caption.
      const TRect& caption = captions_[size_t(i)];
      TPoint extent = TcxGridCardRowFilterButtonViewInfo::Extent(CardView());
      if (extent.Y <= 0) extent.Y = h;
      // Centred on the row's full height and not on its cut one, so the button doesn't move as the
      // row slides under the edge. For a row at 20 with height 18 and a button of 12 it runs from
      // 23 to 35, and the limits below then cut it to the visible caption.
      Integer buttonTop = (caption.Top + rowTop + h - extent.Y) / 2;
      button->Bounds = caption.IsEmpty() ? TRect()
                                         : TRect(std::max(caption.Left, caption.Right - extent.X), std::max(caption.Top, buttonTop),
                                                 caption.Right, std::min(caption.Bottom, buttonTop + extent.Y));
    }
    // The cell may have been calculated a moment ago, in the first of two runs or before a scroll,
    // and now gets another place.
    cells_[size_t(i)]->ResetCalculated();
    cells_[size_t(i)]->CalculateAt(valueLeft, rowTop, shown ? right - valueLeft : 0, clipped);
    // Adds the full height, not the cut one, so a cut row pushes the position past the limit and
    // ends the placing.
    if (shown) y += h;
  }
}

// Lays the card out in up to two runs: first without a down button, then again with less room if
// rows are left below. The buttons, the expand button and the row view infos follow, as they are
// derived from the final places.
void TcxGridCardViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  TcxCustomGridRecordViewInfo::CalculateAt(left, top, width, height);
  // The stored top row may come from a time when the card showed more rows. It is pulled back to
  // the last row, or to 0 for a card without rows, before anything is placed by it.
  if (TopRowIndex() >= RowCount()) StoreTopRowIndex(std::max<Integer>(0, RowCount() - 1));
  Integer border = CardView()->GetOptionsView()->CardBorderWidth();
  TRect content(Bounds.Left + border, Bounds.Top + border, Bounds.Right - border, Bounds.Bottom - border);
  Integer bh = ScrollButtonHeight();
  TRect& scrollUp = scrollButtonUp_->Bounds;
  TRect& scrollDown = scrollButtonDown_->Bounds;
  scrollUp = scrollDown = TRect();
  Integer rowsTop = content.Top + (CanScrollUp() ? bh : 0);
  LayoutRows(rowsTop, content.Bottom);
  // Rows left below: the down button takes the bottom, unless only the last row remains
  // and none is fully visible.
  bool down = TopRowIndex() + fullyVisible_ < RowCount() && !(fullyVisible_ == 0 && TopRowIndex() == RowCount() - 1);
  // Continuing the figures at LayoutRows: two of four rows fit above 50, so a button of 13 is
  // needed. The second run ends at 37, where the first row stays whole and the second is cut to
  // 17.
  if (down) {
    LayoutRows(rowsTop, content.Bottom - bh);
    scrollDown = TRect(content.Left, content.Bottom - bh, content.Right, content.Bottom);
  }
  if (CanScrollUp()) scrollUp = TRect(content.Left, content.Top, content.Right, content.Top + bh);
  ExpandButtonBounds = TRect();
  // Needs the places of cells and captions from the last run, so it can't move up.
  if (Card()->GetExpandable()) CalculateExpandButtonBounds(ExpandButtonBounds);
  expandButton_->Bounds = ExpandButtonBounds;
  // Hands the final places to the row view infos, which do the painting. Their captions are marked
  // as not calculated so that text and look are worked out anew.
  for (Integer i = 0; i < RowCount(); ++i) {
    rowViewInfos_[size_t(i)]->Bounds = RowBounds(i);
    rowViewInfos_[size_t(i)]->Caption()->Bounds = captions_[size_t(i)];
    rowViewInfos_[size_t(i)]->Caption()->ResetCalculated();
  }
}

// Finds the cache entry of this record, which keeps the top row when the view info is replaced. It
// is null without a table cache, without a record or for a negative index; the top row is then
// kept in this object and is lost with it.
TcxGridCardViewInfoCacheItem* TcxGridCardViewInfo::CacheItem() const {
  auto* cache = dynamic_cast<TcxCustomGridTableViewInfoCache*>(GridView()->ViewInfoCache());
  if (!cache || !GridRecord() || GridRecord()->Index() < 0) return nullptr;
  return dynamic_cast<TcxGridCardViewInfoCacheItem*>(cache->Item(GridRecord()->Index()));
}

Integer TcxGridCardViewInfo::TopRowIndex() const {
  TcxGridCardViewInfoCacheItem* item = CacheItem();
  return item ? item->TopRowIndex() : ownTopRowIndex_;
}

void TcxGridCardViewInfo::StoreTopRowIndex(Integer value) {
  if (TcxGridCardViewInfoCacheItem* item = CacheItem())
    item->SetTopRowIndex(value);
  else
    ownTopRowIndex_ = value;
}

void TcxGridCardViewInfo::SetTopRowIndex(Integer i) {
  // Limits the lower end only. A value past the last row is pulled back by CalculateAt, which
  // knows the row count.
  i = std::max<Integer>(i, 0);
  if (i == TopRowIndex()) return;
  StoreTopRowIndex(i);
  // Rows that left since the card was laid out (freed ones too) are not laid out again: the
  // view's held layout places the rows under the new top.
  if (!RowsAreCurrent()) return;
  // Same place, new top row: the card alone is laid out again and the other cards stay as they
  // are.
  CalculateAt(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  Invalidate();
}

// The rows the card was laid out with are the ones it shows now: rows shown, hidden or freed
// since (while the grid holds its changes, as when a handler of another view's paint frees
// rows) leave the card out of date until the layout the grid holds.
bool TcxGridCardViewInfo::RowsAreCurrent() {
  std::vector<TcxGridCardViewRow*> now;
  // Builds the present list and compares pointers without following the old ones, so the test may
  // be made even after a row in rows_ has been freed.
  Card()->GetVisibleRows(now);
  return now == rows_;
}

Integer TcxGridCardViewInfo::IndexOfRow(TcxGridCardViewRow* row) const {
  auto it = std::find(rows_.begin(), rows_.end(), row);
  return it == rows_.end() ? -1 : Integer(it - rows_.begin());
}

// The layout rule decides under which top row the row is fully visible: the up button takes
// the top while the top row is not the first, the down button the bottom while the rows from
// the top on do not all fit.
void TcxGridCardViewInfo::MakeRowVisible(TcxGridCardViewRow* row) {
  Integer index = IndexOfRow(row);
  // Stops for a row this card doesn't show, a null one included, and for an outdated row list,
  // whose entries must not be measured.
  if (index < 0 || !RowsAreCurrent()) return;
  // A row above the top simply becomes the top row. A row already in full view needs nothing.
  if (index < TopRowIndex()) return SetTopRowIndex(index);
  if (index < TopRowIndex() + fullyVisible_) return;
  Integer border = CardView()->GetOptionsView()->CardBorderWidth();
  Integer height = Bounds.Height() - 2 * border, bh = ScrollButtonHeight();
  // suffix[i]: the rows from i to the end; through[i]: the rows from i through index.
  std::vector<Integer> heights(static_cast<size_t>(RowCount()));
  // Measured from the present top row on; the entries before it stay 0 and aren't read.
  for (Integer i = TopRowIndex(); i < RowCount(); ++i) heights[size_t(i)] = RowHeight(i);
  Integer suffix = 0, through = 0;
  for (Integer i = index; i < RowCount(); ++i) suffix += heights[size_t(i)];
  // The fallback when even this row alone doesn't fit: it becomes the top row and shows as much as
  // it can.
  Integer top = index;
  // Moves the top up from the row as long as the row still fits, so the card scrolls as little as
  // possible. With room for 48, buttons of 13, four rows of 18, top 0 and index 2: at t = 2 the
  // rest is 36, more than 35, so 22 remain and 18 fit. At t = 1 the rows need 36, and the loop
  // ends with top 2.
  for (Integer t = index; t > TopRowIndex(); --t) {
    if (t < index) {
      suffix += heights[size_t(t)];
      through += heights[size_t(t)];
    } else {
      through = heights[size_t(t)];
    }
    Integer room = height - (t > 0 ? bh : 0);
    if (suffix > room) room -= bh;
    // Going further up only adds rows and never gains room, so the first failure settles it.
    if (through > room) break;
    top = t;
  }
  SetTopRowIndex(top);
}

// Joins caption and value from left to right and takes top and bottom from the value, as
// LayoutRows gives both the same ones. A row that isn't shown yields an empty rectangle.
TRect TcxGridCardViewInfo::RowBounds(Integer i) const {
  const TRect& value = cells_.at(size_t(i))->Bounds;
  const TRect& caption = captions_.at(size_t(i));
  if (value.IsEmpty() && caption.IsEmpty()) return TRect();
  return TRect(caption.IsEmpty() ? value.Left : caption.Left, value.Top, value.Right, value.Bottom);
}

// Reads the scroll buttons' bounds, so it is right after CalculateAt has set them. A hidden button
// has empty bounds and takes no room.
TRect TcxGridCardViewInfo::RowsAreaBounds() const {
  Integer border = CardView()->GetOptionsView()->CardBorderWidth();
  TRect r = GrowRect(Bounds, -border, -border);
  if (!ScrollUpBounds().IsEmpty()) r.Top = ScrollUpBounds().Bottom;
  if (!ScrollDownBounds().IsEmpty()) r.Bottom = ScrollDownBounds().Top;
  return r;
}

// Moves the card without a new layout, so everything that holds a place has to be moved here; a
// new rectangle in this class must be added. Empty buttons, captions and rows are passed over,
// because empty means not shown.
void TcxGridCardViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridRecordViewInfo::OffsetBounds(dx, dy);
  for (TcxGridTableDataCellViewInfo* cell : cells_) cell->OffsetBounds(dx, dy);
  for (TcxGridCardRowFilterButtonViewInfo* button : filterButtons_)
    if (button && !button->Bounds.IsEmpty()) button->OffsetBounds(dx, dy);
  auto offset = [&](TRect& r) {
    if (!r.IsEmpty()) r = TRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
  };
  for (TRect& r : captions_) offset(r);
  for (TcxCustomGridCardScrollButtonViewInfo* button : {scrollButtonUp_.get(), scrollButtonDown_.get()})
    if (!button->Bounds.IsEmpty()) button->OffsetBounds(dx, dy);
  for (TRect* r : {&expandArea_, &ExpandButtonBounds}) offset(*r);
  if (!expandButton_->Bounds.IsEmpty()) expandButton_->OffsetBounds(dx, dy);
  for (auto& row : rowViewInfos_) {
    if (!row->Bounds.IsEmpty()) row->OffsetBounds(dx, dy);
    if (!row->Caption()->Bounds.IsEmpty()) row->Caption()->OffsetBounds(dx, dy);
  }
}

TcxCustomGridHitTest* TcxGridCardViewInfo::GetHitTest(const TPoint& p) {
  // From here on the order follows what lies on top: scroll buttons, expand button, then for each
  // row its filter button before its caption and value.
  if (!Bounds.Contains(p)) return nullptr;
  for (TcxCustomGridCardScrollButtonViewInfo* button : {scrollButtonUp_.get(), scrollButtonDown_.get()})
    if (TcxCustomGridHitTest* h = button->GetHitTest(p)) return h;
  // The expand button lies on the first caption row: it comes before the rows.
  if (TcxCustomGridHitTest* h = expandButton_->GetHitTest(p)) return h;
  // Looks just at the rows that the last layout placed, so rows scrolled out above or below can't
  // be hit.
  for (Integer i = TopRowIndex(); i < std::min(RowCount(), TopRowIndex() + laidOut_); ++i) {
    TcxGridCardViewRow* row = rows_[size_t(i)];
    if (TcxGridCardRowFilterButtonViewInfo* button = filterButtons_[size_t(i)]; button && button->Bounds.Contains(p))
      if (TcxCustomGridHitTest* h = button->GetHitTest(p)) return h;
    bool caption = captions_[size_t(i)].Contains(p);
    if (!caption && !cells_[size_t(i)]->Bounds.Contains(p)) continue;
    // A data row's value is the grid's data cell; captions and caption rows' values drag the row.
    if (!caption && row->Kind() == rkData)
      if (TcxCustomGridHitTest* h = cells_[size_t(i)]->GetHitTest(p)) return h;
    // The object comes from a pool, so the card, the item and the container kind are filled in on
    // each hit before it is handed out.
    TcxGridCardRowCellHitTest* h = caption ? GetPooledHitTest<TcxGridCardRowCaptionHitTest>(p)
                                           : GetPooledHitTest<TcxGridCardRowCellHitTest>(p);
    InitHitTest(h);
    h->Item = row;
    h->RowContainerKind = rckCard;
    return h;
  }
  // Reached on the border or on free space in the card: the hit belongs to the card as a whole.
  return TcxCustomGridRecordViewInfo::GetHitTest(p);
}

TcxCustomGridCellPainterClass TcxGridCardViewInfo::GetPainterClass() { return TcxGridCardPainter::StaticClass(); }

bool TcxGridCardViewInfo::HasHint() { return CardView()->GetOptionsBehavior()->RowCaptionHints(); }

// Offers the full caption as a hint when it is cut off. A caption 80 wide without a filter button
// has 76 for its text, so a text of 90 gives a hint and one of 70 doesn't.
bool TcxGridCardViewInfo::NeedsHint(const TPoint& p, String& text, TRect& textRect, bool& isMultiLine) {
  // Cleared before the search, so a caption found by an earlier call isn't left standing when this
  // one finds none.
  hintCaption_ = TRect();
  for (Integer i = TopRowIndex(); i < std::min(RowCount(), TopRowIndex() + laidOut_); ++i) {
    const TRect& caption = captions_[size_t(i)];
    if (!caption.Contains(p)) continue;
    if (filterButtons_[size_t(i)] && filterButtons_[size_t(i)]->Bounds.Contains(p)) return false;
    // The same area and margin that PaintText uses, so the hint appears when the drawn text really
    // has no room.
    TRect area = GrowRect(CaptionTextBounds(i, caption), -2, -2);
    TcxStyleParams params;
    rows_[size_t(i)]->GetStyles()->GetCaptionParams(GridRecord(), params);
    String captionText = rows_[size_t(i)]->GetVisibleCaption();
    if (MeasureTextWidthInFont(FontOr(params.Font), captionText) <= area.Width()) return false;
    hintCaption_ = caption;
    text = captionText;
    textRect = area;
    isMultiLine = false;
    return true;
  }
  return false;
}

// The button is centred in an area at the left end of the first caption row (its caption, or
// its value when the caption is hidden) or at the right end of its value.
void TcxGridCardViewInfo::CalculateExpandButtonBounds(TRect& r) {
  // Emptied first: each early way out below then means that the card has no button to show, and
  // its area takes nothing from the texts.
  r = expandArea_ = TRect();
  for (Integer i = 0; i < RowCount(); ++i) {
    if (!rows_[size_t(i)]->HasExpandButton()) continue;
    TRect cell = cells_[size_t(i)]->Bounds;
    if (cell.IsEmpty()) return;  // the row is scrolled out of view
    bool left = CardView()->GetOptionsView()->CardExpandButtonAlignment() == cebaLeft;
    // On the left the button goes on the caption if there is one, and keeps clear of the filter
    // button at the caption's other end.
    if (left && !captions_[size_t(i)].IsEmpty()) cell = CaptionTextBounds(i, captions_[size_t(i)]);
    if (cell.IsEmpty()) return;
    Integer extent = PainterOf(CardView())->GroupExpandButtonExtent(), width = ExpandButtonAreaWidth();
    // The area is cut to the cell, so a narrow caption or value gets a narrower one. With an
    // extent of 9 the area is 19 wide: on a cell from 2 to 80 it runs from 2 to 21 on the left.
    expandArea_ = left ? TRect(cell.Left, cell.Top, std::min(cell.Right, cell.Left + width), cell.Bottom)
                       : TRect(std::max(cell.Left, cell.Right - width), cell.Top, cell.Right, cell.Bottom);
    // Centres the button in the area: between 2 and 21 an extent of 9 starts at 7 and ends at 16,
    // five from either side.
    Integer x = (expandArea_.Left + expandArea_.Right - extent) / 2, y = (expandArea_.Top + expandArea_.Bottom - extent) / 2;
    r = TRect(x, y, x + extent, y + extent);
    return;
  }
}

Integer TcxGridCardViewInfo::ExpandButtonAreaWidth() { return PainterOf(CardView())->GroupExpandButtonExtent() + 10; }

// ---- placement ---------------------------------------------------------------------------------------------

TcxGridCardViewInfo* TcxGridCardViewColumn::GetCardAtPos(Integer y) const {
  // The cards are in order from top to bottom, so the first one that ends below y is the one at
  // that height. For cards ending at 100 and 207, a y of 100 gives the second. Below the last card
  // the last one is taken; an empty column gives null.
  for (TcxGridCardViewInfo* card : cards_)
    if (card->Bounds.Bottom > y) return card;
  return cards_.empty() ? nullptr : cards_.back();
}

Integer TcxGridCardViewColumns::GetVisibleColumnCount() const {
  // Counts through to the last column whose first card is visible, so the result is that column's
  // index plus one.
  Integer count = 0;
  for (const auto& column : columns_)
    if (column->GetCardCount() > 0 && column->GetCard(0)->Visible) count = column->Index() + 1;
  return count;
}

void TcxGridCardViewColumn::SetCard(Integer position, TcxGridCardViewInfo* card) {
  // A position inside the list replaces the card there, and any other adds it at the end. Cards
  // must therefore arrive without gaps, or their Position would no longer match their place in the
  // list.
  if (position < Integer(cards_.size()))
    cards_[size_t(position)] = card;
  else
    cards_.push_back(card);
  card->ColumnIndex = index_;
  card->Position = position;
}

TcxGridCardsViewInfo::~TcxGridCardsViewInfo() = default;

TcxGridCardView* TcxGridCardsViewInfo::CardView() const { return static_cast<TcxGridCardView*>(GridView()); }

void TcxGridCardsViewInfo::GetDefaultBounds(TRect& r) {
  TcxCustomGridRecordsViewInfo::GetDefaultBounds(r);
  r = GrowRect(r, -kCardIndent, -kCardIndent);
}

// True as soon as some setting lets a card's height depend on its record. One card then can't
// stand for the others, and CommonCardHeight answers 0.
bool TcxGridCardsViewInfo::HasVariableCardHeights() {
  TcxGridCardView* view = CardView();
  return HasVariableRecordHeight() || view->GetOptionsView()->ItemCaptionAutoHeight() ||
         !view->GetOptionsView()->EmptyRows() || view->GetOptionsCustomize()->CardExpanding();
}

Integer TcxGridCardsViewInfo::GetCardContentWidth() {
  TcxGridCardViewOptionsView* o = CardView()->GetOptionsView();
  return o->CardWidth() - 2 * o->CardBorderWidth();
}

// Caps a tall card at the height of the cards area. CalculateAt then finds rows left over and
// gives the card its scroll buttons.
Integer TcxGridCardsViewInfo::CardHeight(TcxGridCardViewInfo* card) {
  return std::min(card->CalculateHeight(), std::max<Integer>(Bounds.Height(), 0));
}

// Creates the missing columns up to i, so asking for a column can add empty ones. That is why
// loops over the columns check the card count before they take a first card.
TcxGridCardViewColumn* TcxGridCardViewColumns::GetColumn(Integer i) {
  while (i >= GetColumnCount()) columns_.push_back(MakeOwned<TcxGridCardViewColumn>(GetColumnCount()));
  return columns_[size_t(i)].get();
}

void TcxGridCardsViewInfo::CalculateItems() {
  // Starts from nothing on each layout: the columns point to card view infos of the previous one.
  // The placing counts shownCount_, and the visible flags can be set just after that.
  columns_.Clear();
  shownCount_ = 0;
  CalculateCards();
  CalculateVisibleCount();
  for (Integer i = 0; i < Count(); ++i) Items(i)->Visible = i < shownCount_;
}

void TcxGridCardsHorizontalViewInfo::CalculateCards() {
  TcxGridCardViewOptionsView* o = CardView()->GetOptionsView();
  Integer clientRight = GridViewInfo()->ClientBounds().Right;
  Integer x = Bounds.Left, y = Bounds.Top, column = 0, position = 0;
  // Ends when no further record is fetched. Reaching the right edge ends it sooner, in the loop
  // itself.
  for (Integer i = 0; auto* info = static_cast<TcxGridCardViewInfo*>(FetchRecordViewInfo(i)); ++i) {
    Integer h = CardHeight(info);
    // Starts a new column when the card would pass the lower edge; the first card stays where it
    // is even without room. For an area from 7 to 307 and cards of 100, two fit at 7 and 114, and
    // the third would end at 321.
    if (i > 0 && Bounds.Bottom < y + h) {
      ++column;
      position = 0;
      // A gap, the separator and another gap lie between columns: with a width of 200 and a
      // separator of 2 the step is 216, so cards at 7 are followed by cards at 223.
      x += o->CardWidth() + o->SeparatorWidth() + 2 * kCardIndent;
      if (x >= clientRight) break;
      y = Bounds.Top;
    }
    GetColumn(column)->SetCard(position, info);
    info->CalculateAt(x, y, o->CardWidth(), h);
    // A column cut off on the right is placed and painted but not counted as shown. The first
    // column counts even when the view is narrower than a card.
    if (x + o->CardWidth() <= clientRight || column == 0) ++shownCount_;
    ++position;
    y += h + kCardIndent;
  }
}

void TcxGridCardsVerticalViewInfo::CalculateCards() {
  TcxGridCardViewOptionsView* o = CardView()->GetOptionsView();
  Integer clientBottom = GridViewInfo()->ClientBounds().Bottom;
  Integer x = Bounds.Left, rowTop = Bounds.Top, rowHeight = 0, row = 0, position = 0, rowStart = 0;
  bool stopped = false;
  for (Integer i = 0; auto* info = static_cast<TcxGridCardViewInfo*>(FetchRecordViewInfo(i)); ++i) {
    Integer h = CardHeight(info);
    // Starts a new card row when the card would pass the right edge. With an area from 7 to 600
    // and cards of 200, two fit at 7 and 214; the third would end at 621.
    if (i > 0 && Bounds.Right < x + o->CardWidth()) {
      position = 0;
      ++row;
      x = Bounds.Left;
      // Uses the tallest card of the finished row, so rowHeight may be reset only after this step.
      rowTop += o->SeparatorWidth() + rowHeight + 2 * kCardIndent;
      if (rowTop >= clientBottom) break;
      rowHeight = 0;
      // Remembers how many cards were shown before this row, for taking the row back if one of its
      // cards turns out too tall.
      rowStart = shownCount_;
    }
    // Columns and rows are swapped against the other direction: the place in the line picks the
    // column and the card row is the position in it.
    GetColumn(position)->SetCard(row, info);
    info->CalculateAt(x, rowTop, o->CardWidth(), h);
    // Once a row has been taken back no later card is counted, though cards are still placed until
    // the row's top passes the lower edge.
    if (!stopped) {
      if (rowTop + h > clientBottom && row > 0) {
        // A partly visible row other than the first is not shown.
        shownCount_ = rowStart;
        stopped = true;
      } else {
        ++shownCount_;
      }
    }
    ++position;
    rowHeight = std::max(rowHeight, h);
    x += o->CardWidth() + kCardIndent;
  }
}

// ---- separators ------------------------------------------------------------------------------------------------

Integer TcxGridCardViewSeparatorsViewInfo::SeparatorWidth() const {
  return cards_->CardView()->GetOptionsView()->SeparatorWidth();
}

void TcxGridCardViewSeparatorsHorizontalViewInfo::Calculate() {
  rects_.clear();
  hitAreas_.clear();
  const Integer width = SeparatorWidth();
  const TRect client = cards_->GridViewInfo()->ClientBounds();
  // The separators reach at least to the bottom gap, and further down if a shown card ends lower,
  // so that they share one lower end.
  Integer lowest = client.Bottom - kCardIndent;
  for (Integer c = 0; c < cards_->GetColumnCount(); ++c) {
    TcxGridCardViewColumn* column = cards_->GetColumn(c);
    for (Integer p = column->GetCardCount() - 1; p >= 0; --p)
      if (IsCardShown(column->GetCard(p))) {
        lowest = std::max(lowest, column->GetCard(p)->Bounds.Bottom);
        break;
      }
  }
  for (Integer c = 0; c < cards_->GetColumnCount(); ++c) {
    TcxGridCardViewColumn* column = cards_->GetColumn(c);
    // A column whose first card isn't shown gets no separator, in keeping with the count of shown
    // cards.
    if (column->GetCardCount() == 0 || !IsCardShown(column->GetCard(0))) continue;
    // One gap to the right of the card: a card from 7 to 207 gets its separator from 214 to 216,
    // and the next column begins at 223.
    Integer left = column->GetCard(0)->Bounds.Right + kCardIndent;
    rects_.push_back(TRect(left, client.Top + kCardIndent, left + width, lowest));
    // Three pixels wider on both sides than the drawn line, here 211 to 219, as a thin line is
    // hard to hit. Its place in the list is the index that the drag divides by.
    hitAreas_.push_back(TRect(left - 3, client.Top + kCardIndent, left + width + 3, lowest));
  }
}

// Draws lines between card rows but makes its hit areas between the columns, because the card
// width is what gets dragged in this direction too. The two lists are therefore unrelated and may
// differ in length.
void TcxGridCardViewSeparatorsVerticalViewInfo::Calculate() {
  rects_.clear();
  hitAreas_.clear();
  const Integer width = SeparatorWidth();
  const TRect client = cards_->GridViewInfo()->ClientBounds();
  Integer rows = 0;
  for (Integer c = 0; c < cards_->GetColumnCount(); ++c) rows = std::max(rows, cards_->GetColumn(c)->GetCardCount());
  Integer right = client.Right - kCardIndent;
  if (cards_->GetColumnCount() > 0 && cards_->GetColumn(0)->GetCardCount() > 0)
    right = std::max(right, cards_->GetColumn(0)->GetCard(0)->Bounds.Right);
  for (Integer r = 0; r < rows; ++r) {
    Integer bottom = -1;
    bool any = false;
    for (Integer c = 0; c < cards_->GetColumnCount(); ++c) {
      TcxGridCardViewColumn* column = cards_->GetColumn(c);
      if (r < column->GetCardCount() && IsCardShown(column->GetCard(r))) {
        // The lowest card of the row sets the line. With bottoms at 107 and 127 a separator of 2
        // lies from 134 to 136, and the next row starts at 143, where CalculateCards put it.
        bottom = std::max(bottom, column->GetCard(r)->Bounds.Bottom);
        any = true;
      }
    }
    if (!any) continue;
    Integer top = bottom + kCardIndent;
    rects_.push_back(TRect(client.Left + kCardIndent, top, right, top + width));
  }
  for (Integer c = 0; c < cards_->GetColumnCount(); ++c) {
    TcxGridCardViewColumn* column = cards_->GetColumn(c);
    if (column->GetCardCount() == 0 || !IsCardShown(column->GetCard(0))) continue;
    TRect card = column->GetCard(0)->Bounds;
    // The whole gap to the right of a column's first card can be grabbed, from that card's top to
    // the lower gap.
    hitAreas_.push_back(TRect(card.Right, card.Top, card.Right + kCardIndent, client.Bottom - kCardIndent));
  }
}

TcxDragAndDropObjectClass TcxGridCardViewSeparatorHitTest::DragAndDropObjectClass() {
  return [](TcxControl* control) -> TcxDragAndDropObject* { return new TcxGridCardSizingObject(control); };
}

TcxCustomGridHitTest* TcxGridCardViewSeparatorsViewInfo::GetHitTest(const TPoint& p) {
  // When cards may not be sized the separators give no hit, and the point goes on to whatever the
  // view finds there.
  if (!cards_->CardView()->CanCardSizing()) return nullptr;
  for (Integer i = 0; i < HitAreaCount(); ++i)
    if (hitAreas_[size_t(i)].Contains(p)) {
      auto* h = GetPooledHitTest<TcxGridCardViewSeparatorHitTest>(p);
      // A separator is no cell, so a cell left from an earlier use of the pooled object is
      // removed.
      h->SetViewInfo(nullptr);
      h->SetGridView(cards_->GridView());
      h->Separators = this;
      h->Index = i;
      return h;
    }
  return nullptr;
}

void TcxGridCardViewSeparatorsViewInfo::Paint(TcxCanvas* canvas) {
  TColor color = cards_->CardView()->GetOptionsView()->GetSeparatorColor();
  for (const TRect& r : rects_) {
    canvas->FillRectColor(r, color);
    // Takes the line out of the clip, so that what is painted later leaves it standing.
    canvas->ExcludeFromClip(r);
  }
}

// ---- card sizing ---------------------------------------------------------------------------------------------

TcxCustomGridDragAndDropObject* TcxGridCardSizingObject::InitDrag(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  TcxCustomGridDragAndDropObject::InitDrag(p, hitTest);
  // Copies the index, because the separators the hit test points to are replaced by the next
  // layout.
  if (auto* h = dynamic_cast<TcxGridCardViewSeparatorHitTest*>(hitTest)) index_ = h->Index;
  // No width has been tried yet. The first MoveDrag therefore finds a different width and draws
  // the preview, and a drag that ends without a move changes nothing.
  width_ = -1;
  return this;
}

Integer TcxGridCardSizingObject::WidthAt(Integer x) {
  // The separator with index i has i + 1 cards before it, and they all change alike, so the
  // distance is shared among them to keep the line under the mouse. Dragging index 2 by 30 turns
  // 200 into 210.
  Integer w = static_cast<TcxGridCardView*>(GridView())->GetOptionsView()->CardWidth() + (x - SourcePoint.X) / (index_ + 1);
  return w <= 39 ? 40 : w;
}

// Works out where the separators would lie for a card width of w without laying out the view. The
// step is at least w, and WidthAt gives no less than 40, so the loop reaches the right edge.
std::vector<TRect> TcxGridCardSizingObject::PreviewRects(TcxGridCardView* view, Integer w) {
  std::vector<TRect> rects;
  TRect client = view->GetViewInfo()->ClientBounds();
  Integer sw = view->GetOptionsView()->SeparatorWidth();
  Integer top = client.Top + kCardIndent, bottom = client.Bottom - kCardIndent;
  for (Integer x = client.Left;;) {
    if (view->LayoutDirection() == ldHorizontal) {
      // Repeats the spacing of the real columns: from a client left of 0, with w = 200 and a
      // separator of 2, lines start at 214 and 430.
      Integer left = x + w + 2 * kCardIndent;
      if (left >= client.Right) break;
      rects.push_back(TRect(left, top, left + sw, bottom));
      x = left + sw;
    } else {
      // Card rows have no line between the columns, so the preview is centred in the gap: with w =
      // 200 the gap runs from 207 to 214 and a line of 2 starts at 209.
      Integer left = x + w + kCardIndent + (kCardIndent - sw) / 2;
      if (left >= client.Right) break;
      rects.push_back(TRect(left, top, left + sw, bottom));
      x += w + kCardIndent;
    }
  }
  return rects;
}

// Inverting the same areas twice brings the screen back, so one method both shows and removes the
// preview. It must be called for removal with the width that it was shown with.
void TcxGridCardSizingObject::InvertPreview() {
  TcxCanvas* canvas = Site() ? Site()->Canvas() : nullptr;
  if (!canvas || width_ < 0) return;
  for (const TRect& r : PreviewRects(static_cast<TcxGridCardView*>(GridView()), width_)) canvas->InvertArea(r);
  previewShown_ = !previewShown_;
}

void TcxGridCardSizingObject::MoveDrag(const TPoint& p, bool& accepted) {
  Integer w = WidthAt(p.X);
  if (w != width_) {
    // The old lines are removed before width_ changes, as their places are worked out from it.
    if (previewShown_) InvertPreview();
    width_ = w;
    InvertPreview();
  }
  accepted = true;
  TcxCustomGridDragAndDropObject::MoveDrag(p, accepted);
}

void TcxGridCardSizingObject::BeforeFinishDrag(bool accepted) {
  // The preview goes before the new width is set, since the cards are then laid out anew and a
  // later inversion would leave lines behind. A refused drag ends here with the old width.
  if (previewShown_) InvertPreview();
  TcxCustomGridDragAndDropObject::BeforeFinishDrag(accepted);
  if (accepted && width_ >= 0) static_cast<TcxGridCardView*>(GridView())->GetOptionsView()->SetCardWidth(width_);
}

// ---- view info and painter ----------------------------------------------------------------------------------

TcxGridCardViewViewInfo::~TcxGridCardViewViewInfo() = default;

void TcxGridCardViewViewInfo::Calculate() {
  // The cards are placed by a view info of the layout direction: a new direction makes the
  // parts anew.
  if (RecordsViewInfo() && RecordsViewInfo()->ClassType() != GetRecordsViewInfoClass()) Recalculate();
  // The cards must be placed first, because the separators are measured from their bounds. The
  // separators object is new after each calculation, so pointers to the old one don't last.
  TcxCustomGridTableViewInfo::Calculate();
  if (static_cast<TcxGridCardView*>(GridView())->LayoutDirection() == ldHorizontal)
    separators_ = MakeOwned<TcxGridCardViewSeparatorsHorizontalViewInfo>(GetCardsViewInfo());
  else
    separators_ = MakeOwned<TcxGridCardViewSeparatorsVerticalViewInfo>(GetCardsViewInfo());
  separators_->Calculate();
}

// Also serves as the test in Calculate: when the class given here differs from that of the present
// records view info, the direction has changed.
TClass TcxGridCardViewViewInfo::GetRecordsViewInfoClass() {
  return static_cast<TcxGridCardView*>(GridView())->LayoutDirection() == ldHorizontal
             ? TcxGridCardsHorizontalViewInfo::StaticClass()
             : TcxGridCardsVerticalViewInfo::StaticClass();
}

// Zero stands for no common height, either because heights vary or because no card is laid out.
// Otherwise the first card speaks for the rest.
Integer TcxGridCardViewViewInfo::CommonCardHeight() {
  TcxGridCardsViewInfo* cards = GetCardsViewInfo();
  if (cards->HasVariableCardHeights() || cards->Count() == 0) return 0;
  return static_cast<TcxGridCardViewInfo*>(cards->Items(0))->CalculateHeight();
}

Integer TcxGridCardViewViewInfo::GetGridModeBufferCount() {
  Integer w = static_cast<TcxGridCardView*>(GridView())->GetOptionsView()->CardWidth(), h = CommonCardHeight();
  if (w == 0 || h == 0) return 0;
  // Reckoned for the full screen and not for the view's present size. On a screen of 1920 by 1080,
  // cards of 200 by 100 give 10 across and 11 down, plus 2, so 112 records.
  return DivRoundUp(Screen->Width(), w + kCardIndent) * DivRoundUp(Screen->Height(), h + kCardIndent) + 2;
}

namespace {
// A view info of the view laid out apart in (30000, 0, 30000 + width, height).
std::unique_ptr<TcxGridCardViewViewInfo> MeasuringLayout(TcxCustomGridView* view, const TPoint& maxSize) {
  std::unique_ptr<TcxGridCardViewViewInfo> info(static_cast<TcxGridCardViewViewInfo*>(view->CreateViewInfo()));
  // Set before placing, so that the layout already runs as an internal one. The unique_ptr frees
  // the measuring view info when the caller is done, and the view's own layout stays in use.
  info->SetInternal(true);
  TRect r(30000, 0, 30000 + maxSize.X, maxSize.Y);
  info->SetClientBounds(r);
  info->PlaceAndCalculate(r);
  return info;
}
}  // namespace

void TcxGridCardViewViewInfo::GetHeight(const TPoint& maxSize, Integer& height, bool& fullyVisible) {
  auto info = MeasuringLayout(GridView(), maxSize);
  TcxGridCardsViewInfo* cards = info->GetCardsViewInfo();
  Integer lowest = -1;
  // Needs each record's card to be shown. The loop below can still turn this to false when a
  // column's last card is shown cut.
  fullyVisible = cards->ShownCount() == static_cast<TcxGridCardView*>(GridView())->GetViewData()->GetCardCount();
  for (Integer c = 0; c < cards->GetColumnCount(); ++c) {
    TcxGridCardViewColumn* column = cards->GetColumn(c);
    for (Integer p = column->GetCardCount() - 1; p >= 0; --p)
      if (column->GetCard(p)->Visible) {
        TcxGridCardViewInfo* last = column->GetCard(p);
        // The bottom of the lowest last card plus the gap under it. The search runs upward in each
        // column, since the cards at its end may not be shown.
        lowest = std::max(lowest, last->Bounds.Bottom + kCardIndent);
        fullyVisible = fullyVisible && last->CalculateHeight() <= cards->Bounds.Height();
        break;
      }
  }
  // Without any shown card the height of one common card with a gap above and below is used. The
  // total is capped at the height that was offered.
  Integer records = lowest >= 0 ? lowest : info->CommonCardHeight() + 2 * kCardIndent;
  height = std::min(records + info->GetNonRecordsHeight(false), maxSize.Y);
}

Integer TcxGridCardViewViewInfo::GetWidth(const TPoint& maxSize) {
  auto info = MeasuringLayout(GridView(), maxSize);
  TcxGridCardsViewInfo* cards = info->GetCardsViewInfo();
  if (cards->GetColumnCount() == 0) return 0;
  for (Integer c = 0; c < cards->GetColumnCount(); ++c) {
    TcxGridCardViewColumn* column = cards->GetColumn(c);
    // A column that isn't shown means that the cards want more than they were given, so the full
    // width is asked for.
    if (column->GetCardCount() == 0 || !column->GetCard(0)->Visible) return maxSize.X;
  }
  TcxGridCardViewColumn* last = cards->GetColumn(cards->GetColumnCount() - 1);
  // Takes off the 30000 at which the measuring layout starts. Two columns of 200 with a separator
  // of 2 end at 30423, which gives a width of 430.
  return last->GetCard(0)->Bounds.Right + kCardIndent - 30000;
}

TcxCustomGridHitTest* TcxGridCardViewViewInfo::GetContentHitTest(const TPoint& p) {
  // Separators come before the cards, so their widened hit areas win. There are none before the
  // first calculation.
  if (separators_ && ClientBounds().Contains(p))
    if (TcxCustomGridHitTest* h = separators_->GetHitTest(p)) return h;
  return TcxCustomGridTableViewInfo::GetContentHitTest(p);
}

void TcxGridCardViewViewInfo::GetCellVisibilityArea(TRect& r) {
  TcxCustomGridTableViewInfo::GetCellVisibilityArea(r);
  auto* controller = static_cast<TcxGridCardViewController*>(GridView()->Controller());
  if (TcxGridCardViewInfo* card = controller->CardViewInfoOfRow(controller->FocusedRowIndex())) {
    // Copied because r is both the input and the output of the intersection. The focused card's
    // rows area narrows the result, so a cell partly under a scroll button counts as visible just
    // up to that button.
    TRect area = r;
    IntersectRectsOrEmpty(r, area, card->RowsAreaBounds());
  }
}

void TcxGridCardViewPainter::PaintViewContent() {
  auto* info = static_cast<TcxGridCardViewViewInfo*>(PaintViewInfo());
  if (info->Separators()) {
    // The lines are painted first and then excluded twice: from the clip by Paint, and from the
    // background here, so that neither cards nor background paint over them.
    info->Separators()->Paint(Canvas());
    for (Integer i = 0; i < info->Separators()->Count(); ++i) ExcludeFromBackground(info->Separators()->Bounds(i));
  }
  TcxCustomGridTablePainter::PaintViewContent();
}

// ---- controller ----------------------------------------------------------------------------------------------

bool TcxGridCardViewController::IsKeyForController(Word key, TShiftState shift, bool focusedRowChanged) {
  if (TcxCustomGridTableController::IsKeyForController(key, shift, focusedRowChanged)) return true;
  if (key == VK_LEFT || key == VK_RIGHT) return true;
  if (key != VK_HOME && key != VK_END && key != VK_UP && key != VK_DOWN) return false;
  return !TableView()->TableOptionsSelection()->CellSelect() || !FocusedItem() || focusedRowChanged;
}

void TcxGridCardViewController::HandleKeyDown(Word& key, TShiftState shift) {
  // Holds the view for the length of the method. Focus changes run handlers that may free it, and
  // IsFreed must still be askable afterwards.
  TInUse use(GridView());
  TcxCustomGridTableController::HandleKeyDown(key, shift);
  // A key of 0 has been used up by the base class. What follows offers the key in turn to the
  // focused row, to the card's scrolling and at last to the direction's own handling.
  if (GridView()->IsFreed() || key == 0) return;
  const bool plain = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
  // The rows of the focused card, with cell selection.
  if (FocusedRowIndex() >= 0 && TableView()->TableOptionsSelection()->CellSelect()) {
    if (FocusedItem()) {
      // Gives up the focused row so that the card as a whole is selected. The key isn't used up by
      // this.
      if (key == VK_ESCAPE && TableView()->TableOptionsSelection()->InvertSelect()) SetFocusedItem(nullptr);
      if ((key == VK_HOME || key == VK_END) && plain) {
        // From before the first or after the last row.
        FocusNextItem(key == VK_HOME ? -1 : TableView()->VisibleItemCount(), key == VK_HOME, false, false);
        if (!GridView()->IsFreed()) MakeFocusedItemVisible();
        key = 0;
        return;
      }
      // Moves within the card's rows as long as CanFocusNextItem allows it. When it refuses, the
      // key goes on to scrolling and then to the next card.
      if ((key == VK_UP || key == VK_DOWN) && FocusNextCell(key == VK_DOWN, false, true)) {
        if (!GridView()->IsFreed()) MakeFocusedItemVisible();
        key = 0;
        return;
      }
      if (GridView()->IsFreed()) return;
    } else if (key == VK_F2) {
      // Enters the rows of a card that has the focus without a focused row.
      FocusFirstItem();
      if (!GridView()->IsFreed()) MakeFocusedItemVisible();
      key = 0;
      return;
    }
  }
  // Up and Down not taken by the rows scroll the focused card's rows while it can.
  if (key == VK_UP || key == VK_DOWN)
    if (TcxGridCardViewInfo* card = CardViewInfoOfRow(FocusedRowIndex())) {
      bool up = key == VK_UP;
      Integer top = card->TopRowIndex();
      if (up ? card->CanScrollUp() : card->CanScrollDown()) card->SetTopRowIndex(top + (up ? -1 : 1));
      // Compares again rather than trusting the call: the key is used up just if the top row
      // really changed, and otherwise it moves on to another card.
      if (card->TopRowIndex() != top) {
        key = 0;
        return;
      }
    }
  impl_->KeyDown(key, shift);
}

// ---- what depends on the layout direction -------------------------------------------------------------

TcxGridCardView* TcxGridCardViewControllerImpl::CardView() const {
  return static_cast<TcxGridCardView*>(controller_->GridView());
}

TcxGridCardsViewInfo* TcxGridCardViewControllerImpl::CardsViewInfo() const {
  return CardView()->GetViewInfo() ? CardView()->GetViewInfo()->GetCardsViewInfo() : nullptr;
}

void TcxGridCardViewControllerImpl::InitScrollBarsParameters() {
  TcxGridCardViewController* c = controller_;
  TScrollBarKind records = IsRecordsScrollHorizontal() ? sbHorizontal : sbVertical;
  TScrollBarKind other = records == sbHorizontal ? sbVertical : sbHorizontal;
  // The step is one column or line of cards and the page is the number of visible records, both at
  // least 1. With 100 records, 3 cards to a line and 9 visible, the call gets 0, 99, 3 and 9.
  c->SetScrollBarInfo(records, 0, c->GetScrollBarRecordCount() - 1, std::max<Integer>(GetScrollCardCount(), 1),
                      std::max(c->VisibleRecordCount(), 1), c->GetScrollBarPos(), true, true);
  // The other bar gets an empty range from 0 to -1, as the cards don't scroll that way.
  c->SetScrollBarInfo(other, 0, -1, 1, 1, 0, true, true);
}

void TcxGridCardViewControllerImpl::KeyDown(Word& key, TShiftState shift) {
  TcxGridCardViewController* c = controller_;
  // Home and End not taken by the rows go to the first and last record.
  if (key == VK_HOME || key == VK_END) {
    if (key == VK_HOME) c->GoToFirstRecord(); else c->GoToLastRecord(false);
    key = 0;
    return;
  }
  if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) return;
  if (c->DataController()->RowCount() == 0) return;
  bool forward = key == VK_DOWN || key == VK_RIGHT;
  // Up and Down follow the records when the cards run down columns, Left and Right when they run
  // along lines. The other pair jumps to the neighbouring column or line.
  bool alongRecords = IsRecordsScrollHorizontal() == (key == VK_UP || key == VK_DOWN);
  // Without Shift (no selection span) the focus goes into and out of details.
  bool details = !shift.Contains(ssShift);
  // Used up before anything moves, so the key is not passed on even when there is nowhere to go.
  key = 0;
  if (c->FocusedRowIndex() < 0) {
    if (forward) c->GoToLastRecord(false); else c->GoToFirstRecord();
    return;
  }
  if (alongRecords)
    FocusNextRecord(forward, details);
  else
    FocusNeighbourCard(forward, details);
}

void TcxGridCardViewControllerImpl::FocusNextRecord(bool forward, bool details) {
  controller_->FocusNextFocusableRecord(controller_->FocusedRowIndex(), forward, false, details, details);
}

// Past the first or last card a detail view hands the focus on.
void TcxGridCardViewControllerImpl::FocusOutOfDetail(bool forward, bool details) {
  // A view that isn't a detail stays where it is. In a detail the search starts from the last
  // record going forward, or from the first going back, so the next focusable record lies outside
  // the detail.
  if (CardView()->IsDetailView())
    controller_->FocusNextFocusableRecord(forward ? controller_->DataController()->RowCount() - 1 : 0, forward, false,
                                          details, details);
}

Integer TcxGridCardViewControllerHorizontalImpl::GetScrollCardCount() {
  TcxGridCardsViewInfo* cards = CardsViewInfo();
  // The first column is filled before a second begins, so its count is the number of records in
  // one scroll step.
  return cards && cards->GetColumnCount() > 0 ? cards->GetColumn(0)->GetCardCount() : 0;
}

// Left and Right: the card at the same height in the neighbouring layout column; at the edge
// column the cards scroll by a column first.
void TcxGridCardViewControllerHorizontalImpl::FocusNeighbourCard(bool forward, bool details) {
  TcxGridCardViewController* c = Controller();
  Integer focused = c->FocusedRowIndex();
  // The focused card may be scrolled away, and without a laid-out card there is no column to start
  // from.
  c->MakeFocusedRecordVisible();
  TcxGridCardsViewInfo* cards = CardsViewInfo();
  TcxGridCardViewInfo* card = cards ? c->CardViewInfoOfRow(focused) : nullptr;
  if (!card) return;
  auto atEdge = [&] { return card->ColumnIndex == (forward ? cards->GetVisibleColumnCount() - 1 : 0); };
  if (atEdge()) {
    // A card still at the edge after the scroll has nowhere to go.
    Integer top = card->Bounds.Top;
    // The same numbers that Scroll uses for a line down and a line up.
    c->ScrollData(forward ? 2 : 1);
    // Scrolling lays the cards out anew, so both pointers have to be fetched again. The test
    // atEdge holds them by reference and then sees the new ones.
    cards = CardsViewInfo();
    card = cards ? c->CardViewInfoOfRow(focused) : nullptr;
    if (!card) return;
    if (atEdge()) {
      if (card->Bounds.Top != top)
        c->GoToPrevRecord(false, true);
      else
        FocusOutOfDetail(forward, details);
      return;
    }
  }
  TcxGridCardViewColumn* next = cards->GetColumn(card->ColumnIndex + (forward ? 1 : -1));
  // Picks by the top edge of the focused card, so the focus stays at about the same height even if
  // the cards differ in height. A column shorter than that gives its last card.
  TcxGridCardViewInfo* pick = next->GetCardAtPos(card->Bounds.Top);
  if (!pick) return;
  c->FocusRowAtIndex(pick->GridRecord()->Index());
  c->MakeFocusedItemVisible();
}

Integer TcxGridCardViewControllerVerticalImpl::GetScrollCardCount() {
  TcxGridCardsViewInfo* cards = CardsViewInfo();
  Integer n = 0;
  if (cards)
    for (Integer i = 0; i < cards->GetColumnCount(); ++i)
      if (cards->GetColumn(i)->GetCardCount() > 0) ++n;
  return n;
}

void TcxGridCardViewControllerVerticalImpl::FocusNextRecord(bool forward, bool details) {
  // Moving the focus runs handlers that may free the view, so it is held until IsFreed has been
  // asked.
  TInUse use(CardView());
  TcxGridCardViewControllerImpl::FocusNextRecord(forward, details);
  if (!CardView()->IsFreed()) Controller()->MakeFocusedItemVisible();
}

// Up and Down: the card one card row above or below; a target not shown scrolls the cards a
// row first (in grid mode also one beyond the loaded records, then the last loaded one).
void TcxGridCardViewControllerVerticalImpl::FocusNeighbourCard(bool forward, bool details) {
  TcxGridCardViewController* c = Controller();
  TcxCustomDataController* dc = c->DataController();
  c->MakeFocusedRecordVisible();
  // One line is as many records as there are cards in it: with 3 to a line, going forward from
  // record 4 leads to record 7.
  Integer target = c->FocusedRowIndex() + (forward ? 1 : -1) * std::max<Integer>(GetScrollCardCount(), 1);
  bool outOfRange = target < 0 || target >= dc->RowCount();
  // In grid mode just a part of the records is loaded, so leaving the loaded range isn't the end;
  // the data set's own end is. With other data the range check decides.
  if (dc->IsGridMode() ? (forward ? dc->IsEOF() : dc->IsBOF()) : outOfRange) return FocusOutOfDetail(forward, details);
  TcxGridCardViewInfo* card = outOfRange ? nullptr : c->CardViewInfoOfRow(target);
  if (outOfRange || !card || !card->Visible) {
    c->ScrollData(forward ? 2 : 1);
    // Brings a target beyond the loaded records back to the first or last one. The range is valid
    // because KeyDown returns early when there are no rows.
    target = std::clamp<Integer>(target, 0, dc->RowCount() - 1);
  }
  c->FocusRowAtIndex(target);
}

bool TcxGridCardViewController::CanFocusNextItem(Integer oldIndex, Integer newIndex, bool forward, bool cycleInRecord,
                                                 bool nextRecordOnCycle) {
  if (!TcxCustomGridTableController::CanFocusNextItem(oldIndex, newIndex, forward, cycleInRecord, nextRecordOnCycle))
    return false;
  // Wrapping round the card's rows waits while the card can still scroll that way.
  bool wraps = forward ? newIndex <= oldIndex : newIndex >= oldIndex;
  // Looked up only when the step wraps, for example forward from item 3 to item 0. If the card can
  // still scroll that way the answer is no, and HandleKeyDown then scrolls the card by a row.
  TcxGridCardViewInfo* card = wraps ? CardViewInfoOfRow(FocusedRowIndex()) : nullptr;
  return !card || !(forward ? card->CanScrollDown() : card->CanScrollUp());
}

TcxGridCardViewController::TcxGridCardViewController(TcxCustomGridView* gridView)
    : TcxCustomGridTableController(gridView) {
  LayoutDirectionChanged();
}

// The timer's handler holds a pointer to this controller, so the timer must go with it.
TcxGridCardViewController::~TcxGridCardViewController() { FreeAndNil(scrollTimer_); }

// Replaces the object that knows the direction. It runs in the constructor and on a change of
// direction, so impl_ is set from the start and the other methods use it without a test.
void TcxGridCardViewController::LayoutDirectionChanged() {
  if (static_cast<TcxGridCardView*>(GridView())->LayoutDirection() == ldHorizontal)
    impl_ = MakeOwned<TcxGridCardViewControllerHorizontalImpl>(this);
  else
    impl_ = MakeOwned<TcxGridCardViewControllerVerticalImpl>(this);
}

bool TcxGridCardViewController::HandlesDesignTimeMouse(TcxCustomGridHitTest* hitTest) {
  if (TcxCustomGridTableController::HandlesDesignTimeMouse(hitTest)) return true;
  Integer code = hitTest ? hitTest->GetHitTestCode() : -1;
  return code == 107 || code == 152;
}

// At least 1, so a view without cards still has a usable scroll step.
Integer TcxGridCardViewController::CardsPerScrollLine() { return std::max<Integer>(impl_->GetScrollCardCount(), 1); }

void TcxGridCardViewController::InitScrollBarsParameters() { impl_->InitScrollBarsParameters(); }

// A card taller than the cards area hides rows even when each record has a card on show, so that
// counts as not fitting. The base rule decides the rest.
bool TcxGridCardViewController::AllRecordsFit() {
  TcxGridCardsViewInfo* cards = static_cast<TcxGridCardView*>(GridView())->GetViewInfo()->GetCardsViewInfo();
  if (cards)
    for (Integer i = 0; i < std::min(cards->ShownCount(), cards->Count()); ++i)
      if (static_cast<TcxGridCardViewInfo*>(cards->Items(i))->CalculateHeight() > cards->Bounds.Height()) return false;
  return TcxCustomGridTableController::AllRecordsFit();
}

Integer TcxGridCardViewController::GetMouseWheelScrollingKind() { return impl_->GetMouseWheelScrollingKind(); }

void TcxGridCardViewController::Scroll(TScrollBarKind kind, TScrollCode code, Integer& pos) {
  // The bar across the records has no range and is ignored, with pos left as it came.
  if (kind != (IsRecordsScrollHorizontal() ? sbHorizontal : sbVertical)) return;
  switch (code) {
    case scLineUp: ScrollData(1); break;
    case scLineDown: ScrollData(2); break;
    case scPageUp: ScrollPage(false); break;
    case scPageDown: ScrollPage(true); break;
    // A grid-mode data set moves once the thumb is let go; other data follow the thumb.
    case scTrack:
      if (!DataController()->IsGridMode()) SetScrollBarPos(pos);
      break;
    case scPosition:
      if (DataController()->IsGridMode()) SetScrollBarPos(pos);
      break;
    default: break;
  }
  // Reports the position really reached, so the thumb goes back if the scrolling stopped short or
  // a drag in grid mode hasn't moved the data yet.
  pos = GetScrollBarPos();
}

// Works in two steps: the card first, since its view info must be laid out, then the row inside
// it. An item that is no card row turns into null, which MakeRowVisible ignores.
void TcxGridCardViewController::MakeItemVisible(TcxCustomGridTableItem* item) {
  MakeFocusedRecordVisible();
  if (!item) return;
  if (TcxGridCardViewInfo* card = CardViewInfoOfRow(FocusedRowIndex())) card->MakeRowVisible(dynamic_cast<TcxGridCardViewRow*>(item));
}

void TcxGridCardViewController::StartCardScrolling(TcxGridCard* card, bool up) {
  // Ends an earlier scroll first, so there is at most one timer. The row and direction are set
  // before the first step, because ScrollCard reads them.
  StopCardScrolling();
  scrollRow_ = card->Index();
  scrollUp_ = up;
  // The first step comes at once with the click. If there was nothing to scroll no timer is made,
  // and the button doesn't count as pressed.
  if (!ScrollCard()) return;
  scrollTimer_ = new TcxTimer(nullptr);
  scrollTimer_->SetInterval(300);
  scrollTimer_->SetOnTimer([this](TObject*) {
    if (!ScrollCard()) StopCardScrolling();
  });
}

void TcxGridCardViewController::StopCardScrolling() {
  // Noted before the timer goes, as the timer's existence is what marks the button as pressed. The
  // card is looked up while scrollRow_ still names it.
  bool held = scrollTimer_ != nullptr;
  FreeAndNil(scrollTimer_);
  // The released button is drawn up again.
  if (held)
    if (TcxGridCardViewInfo* card = CardViewInfoOfRow(scrollRow_)) card->Invalidate();
  scrollRow_ = -1;
}

// Compares the card's index and the direction, so the other button of the card and the buttons of
// other cards stay up.
bool TcxGridCardViewController::IsCardScrollButtonPressed(TcxGridCard* card, bool up) const {
  return scrollTimer_ && card && card->Index() == scrollRow_ && up == scrollUp_;
}

TcxGridCardViewInfo* TcxGridCardViewController::CardViewInfoOfRow(Integer rowIndex) {
  auto* view = static_cast<TcxGridCardView*>(GridView());
  TcxGridCardsViewInfo* cards = view->GetViewInfo() ? view->GetViewInfo()->GetCardsViewInfo() : nullptr;
  // The index is checked before the record is fetched with it. Callers also have to expect null
  // for a valid record that has no card view info.
  if (!cards || rowIndex < 0 || rowIndex >= view->GetViewData()->GetCardCount()) return nullptr;
  return dynamic_cast<TcxGridCardViewInfo*>(cards->GetViewInfoOfRecord(view->GetViewData()->GetCard(rowIndex)));
}

bool TcxGridCardViewController::ScrollCard() {
  TcxGridCardViewInfo* card = CardViewInfoOfRow(scrollRow_);
  // The button must still be there.
  if (!card || (scrollUp_ ? !card->CanScrollUp() : !card->CanScrollDown())) return false;
  // Moves by one row; CalculateAt decides anew whether the button remains. The next call finds it
  // gone at the end and stops the timer.
  card->SetTopRowIndex(card->TopRowIndex() + (scrollUp_ ? -1 : 1));
  return true;
}

void TcxGridCardViewController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Stops on the release of any mouse button, and before the base class handles it.
  StopCardScrolling();
  TcxCustomGridTableController::MouseUp(button, shift, x, y);
}

// ---- the view -----------------------------------------------------------------------------------------------

void TcxGridCardView::SetLayoutDirection(TcxGridCardViewLayoutDirection v) {
  if (v == layoutDirection_) return;
  layoutDirection_ = v;
  // The controller gets its new direction before the change is reported, so scroll bars and keys
  // already fit the layout that follows.
  if (auto* controller = dynamic_cast<TcxGridCardViewController*>(Controller())) controller->LayoutDirectionChanged();
  Changed(2);
}

void TcxGridCardView::GetStoredProperties(TStrings* properties) {
  // The name is used again in the two methods below; the three must agree, or the width would be
  // listed but not read or written.
  properties->Add("CardWidth");
  TcxCustomGridTableView::GetStoredProperties(properties);
}

void TcxGridCardView::GetStoredPropertyValue(const String& name, Variant& value) {
  if (name == "CardWidth") {
    value = Variant(GetOptionsView()->CardWidth());
    return;
  }
  TcxCustomGridTableView::GetStoredPropertyValue(name, value);
}

void TcxGridCardView::SetStoredPropertyValue(const String& name, const Variant& value) {
  if (name == "CardWidth") {
    // Goes through the setter, so a stored width under 40 is raised to 40.
    GetOptionsView()->SetCardWidth(value.AsInteger());
    return;
  }
  TcxCustomGridTableView::SetStoredPropertyValue(name, value);
}

void TcxGridCardView::ApplyEditedLayout(TcxCustomGridView* source) {
  TcxCustomGridTableView::ApplyEditedLayout(source);
  if (auto* s = dynamic_cast<TcxGridCardView*>(source)) GetOptionsView()->SetCardWidth(s->GetOptionsView()->CardWidth());
}

void TcxGridCardView::DoAssign(TcxCustomGridView* source) {
  if (auto* s = dynamic_cast<TcxGridCardView*>(source)) {
    SetLayoutDirection(s->layoutDirection_);
    OnRowPosChanged = s->OnRowPosChanged;
  }
  TcxCustomGridTableView::DoAssign(source);
}

void InitializeCxGridCardView() {
  static bool done = false;
  // Lets the registrations run once however often this is called. The flag is set before the work,
  // so a call made during it returns at once.
  if (done) return;
  done = true;
  // Comes before the registrations, which add this view to the grid's own lists.
  InitializeCxGrid();
  GridRegisteredViews()->Register(TcxGridCardView::StaticClass(), "Cards");
  RegisterClass(TcxGridCardViewRow::StaticClass());
  RegisterClass(TcxGridCardViewStyleSheet::StaticClass());
  RegisterClass(TcxGridCardView::StaticClass());
  // Each painter class defined above has its factory registered here, found by the class that a
  // view info's GetPainterClass returns. A new painter class needs an entry of its own.
  RegisterGridCellPainterFactory(TcxGridCardPainter::StaticClass(), [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) {
    return new TcxGridCardPainter(c, v);
  });
  RegisterGridCellPainterFactory(TcxGridCardRowFilterButtonPainter::StaticClass(),
                                 [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) { return new TcxGridCardRowFilterButtonPainter(c, v); });
  RegisterGridCellPainterFactory(TcxGridCardRowCaptionPainter::StaticClass(),
                                 [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) { return new TcxGridCardRowCaptionPainter(c, v); });
  RegisterGridCellPainterFactory(TcxGridCardRowPainter::StaticClass(),
                                 [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) { return new TcxGridCardRowPainter(c, v); });
  RegisterGridCellPainterFactory(TcxGridCardExpandButtonPainter::StaticClass(),
                                 [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) { return new TcxGridCardExpandButtonPainter(c, v); });
  RegisterGridCellPainterFactory(TcxGridCardScrollButtonPainter::StaticClass(),
                                 [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) { return new TcxGridCardScrollButtonPainter(c, v); });
}

}  // namespace korvan

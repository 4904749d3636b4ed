// Layout of record-based views: parts, records layout, record view infos and the painters.
#include "grid/cxGridCustomTableViewInfo.h"

#include <algorithm>
#include <map>
#include <memory>

#include "editors/cxEdit.h"
#include "grid/cxGrid.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "grid/cxGridCustomTableController.h"

namespace korvan {

// Computes where everything in a record-based grid view goes, then paints it and answers hit tests
// from the same rectangles. Calculate gives the parts around the records their heights and places,
// leaves the remaining client area to the records layout and then places the navigator next to the
// horizontal scroll bar. The records layout keeps a list of record view infos that starts at the
// first record shown and grows one entry at a time. Scrolling shifts and refills that list through
// OffsetView where it can, and otherwise lays out anew. Painters are made from a painter class
// through factory tables.
KORVAN_IMPLEMENT_CLASS(TcxCustomGridPartViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridNavigatorHitTest)
KORVAN_IMPLEMENT_CLASS(TcxNavigatorSiteViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxNavigatorSitePainter)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridRecordViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridRecordPainter)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridRecordsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridRecordsPainter)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableViewInfoCache)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridTablePainter)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridPartPainter)

namespace {
// Looked up by GridNoDataText at each painting of the empty view, so a replaced text shows at the
// next repaint without a new layout.
const TcxResourceStringRec scxGridNoDataInfoText{"scxGridNoDataInfoText", "<No data to display>"};

// The map lives inside the function so that it exists at the first call, even when a registration
// in another source file runs earlier during static initialization.
std::map<TClass, TcxGridRecordsPainterFactory>& RecordsPainterFactories() {
  static std::map<TClass, TcxGridRecordsPainterFactory> factories;
  return factories;
}

// Its constructor runs during static initialization, so the painter classes that the records,
// parts and navigator site return from GetPainterClass have their factories before a view paints.
struct TRecordPainterRegistration {
  TRecordPainterRegistration() {
    RegisterGridCellPainterFactory(TcxCustomGridRecordPainter::StaticClass(),
                                   [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) -> TcxCustomGridCellPainter* {
                                     return new TcxCustomGridRecordPainter(c, v);
                                   });
    RegisterGridCellPainterFactory(TcxCustomGridPartPainter::StaticClass(),
                                   [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) -> TcxCustomGridCellPainter* {
                                     return new TcxCustomGridPartPainter(c, v);
                                   });
    RegisterGridCellPainterFactory(TcxNavigatorSitePainter::StaticClass(),
                                   [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) -> TcxCustomGridCellPainter* {
                                     return new TcxNavigatorSitePainter(c, v);
                                   });
  }
} recordPainterRegistration;
}  // namespace

TClass TcxCustomGridTableView::GetViewInfoCacheClass() { return TcxCustomGridTableViewInfoCache::StaticClass(); }

// Looks the record up by row index at each call instead of holding a pointer, so the item has no
// stale record after the view data makes its records anew. Gives null when the view has no view
// data.
TcxCustomGridRecord* TcxCustomGridTableViewInfoCacheItem::GridRecord() const {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(Owner()->GridView());
  TcxCustomGridTableViewData* data = view ? view->TableViewData() : nullptr;
  return data ? data->RecordAtRowIndex(Index()) : nullptr;
}

// The record chooses the class of its cache item. Without view data, without a record at that
// index or without a class of its own, the plain item is made, so the caller gets an item in each
// case.
TcxCustomGridViewInfoCacheItem* TcxCustomGridTableViewInfoCache::CreateItem(Integer index) {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GridView());
  TcxCustomGridTableViewData* data = view ? view->TableViewData() : nullptr;
  TcxCustomGridRecord* record = data ? data->RecordAtRowIndex(index) : nullptr;
  TcxGridViewInfoCacheItemClass cls = record ? record->GetViewInfoCacheItemClass() : nullptr;
  return cls ? cls(this, index) : new TcxCustomGridTableViewInfoCacheItem(this, index);
}

// Text can be measured before the view is on screen. Asking an unparented site for its canvas
// would need a window handle, which can't be made without a parent, so the screen canvas serves
// then, and also when viewInfo is null.
TcxCanvas* GridTableMeasuringCanvas(TcxCustomGridViewInfo* viewInfo) {
  TcxGridSite* site = viewInfo ? viewInfo->SiteWindow() : nullptr;
  return site && (site->HandleAllocated() || site->Parent()) ? viewInfo->GetCanvas() : LazyScreenCanvas();
}

String GridNoDataText() { return LoadReplaceableResString(scxGridNoDataInfoText); }

// A second registration for the same class replaces the first.
void RegisterGridRecordsPainterFactory(TClass painterClass, TcxGridRecordsPainterFactory factory) {
  RecordsPainterFactories()[painterClass] = std::move(factory);
}

// ---- parts -----------------------------------------------------------------------------------

TcxCustomGridPartViewInfo::TcxCustomGridPartViewInfo(TcxCustomGridViewInfo* gridViewInfo)
    : TcxCustomGridViewCellViewInfo(gridViewInfo) {}

// A registered part reaches into the table view info here, so the parts have to be deleted while
// that object and its part list still exist.
TcxCustomGridPartViewInfo::~TcxCustomGridPartViewInfo() {
  if (registered_) TableViewInfo()->RemovePart(this);
}

// Can be called again without harm: registered_ keeps a part from entering the list twice. A part
// whose RegistersAsPart is false stays out of the list, takes no room from the client area and
// isn't laid out by Calculate.
void TcxCustomGridPartViewInfo::Register() {
  if (registered_ || !RegistersAsPart()) return;
  TableViewInfo()->AddPart(this);
  registered_ = true;
}

TcxCustomGridTableViewInfo* TcxCustomGridPartViewInfo::TableViewInfo() const {
  return static_cast<TcxCustomGridTableViewInfo*>(GridViewInfo());
}

Integer TcxCustomGridPartViewInfo::Index() { return TableViewInfo()->IndexOfPart(this); }
// Only the order in the list changes here; the part moves on screen when the next calculation asks
// GetPartBounds again.
void TcxCustomGridPartViewInfo::SetIndex(Integer value) { TableViewInfo()->MovePart(this, value); }

void TcxCustomGridPartViewInfo::GetLayoutBounds(TRect& r) { TableViewInfo()->GetPartBounds(this, r); }

void TcxCustomGridPartViewInfo::CalculateOrHide(bool shown) {
  if (shown)
    CalculateShown();
  else
    CalculateHidden();
}

// The zero height is what gives the room back: the client area is reduced by the height of each
// listed part, hidden ones included.
void TcxCustomGridPartViewInfo::CalculateHidden() {
  height_ = 0;
  Visible = false;
  Bounds = TRect();
}

// The height has to be set before the bounds are asked for, because GetPartBounds derives the
// rectangle from the heights of this part and its neighbours.
void TcxCustomGridPartViewInfo::CalculateShown() {
  Visible = true;
  height_ = CalculateHeight();
  TRect r;
  GetLayoutBounds(r);
  CalculateInRect(r);
}

TcxCustomGridCellPainterClass TcxCustomGridPartViewInfo::GetPainterClass() {
  return TcxCustomGridPartPainter::StaticClass();
}

bool TcxCustomGridPartViewInfo::HasCustomDrawBackground() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GridView());
  return view && bool(view->OnCustomDrawPartBackground);
}

// The inherited drawing goes first, and the event is raised only if that left the background
// undone. The handler answers through done, and true tells the caller that the background needs no
// default drawing.
bool TcxCustomGridPartViewInfo::CustomDrawBackground(TcxCanvas* canvas) {
  bool done = TcxCustomGridViewCellViewInfo::CustomDrawBackground(canvas);
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GridView());
  if (!done && view && view->OnCustomDrawPartBackground) view->OnCustomDrawPartBackground(view, canvas, this, done);
  return done;
}

// ---- record view info ---------------------------------------------------------------------------

TcxCustomGridRecordViewInfo::TcxCustomGridRecordViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                                         TcxCustomGridRecord* record)
    : TcxCustomGridViewCellViewInfo(recordsViewInfo->GridViewInfo()), recordsViewInfo_(recordsViewInfo),
      record_(record) {
  // A record links to one view info. The first one made takes the link; a further one for the same
  // record leaves it alone and stays unregistered, so both can live at once.
  if (record_ && !record_->viewInfo_) {
    record_->viewInfo_ = this;
    registered_ = true;
  }
}

TcxCustomGridRecordViewInfo::~TcxCustomGridRecordViewInfo() {
  // Only the view info that took the link clears it, and only while the record still points at it.
  // Deleting an unregistered one therefore leaves the record's link in place.
  if (registered_ && record_ && record_->viewInfo_ == this) record_->viewInfo_ = nullptr;
}

TcxCustomGridTableView* TcxCustomGridRecordViewInfo::TableView() const {
  return static_cast<TcxCustomGridTableView*>(GridView());
}

TcxCustomGridTableController* TcxCustomGridRecordViewInfo::TableController() const {
  return recordsViewInfo_->Controller();
}

// Searches the list, so the cost grows with the number of entries; positions aren't stored because
// OffsetRecords shifts them. The result is -1 for a view info not in the list, as during its own
// construction in FetchRecordViewInfo, which appends it afterwards.
Integer TcxCustomGridRecordViewInfo::Index() {
  for (Integer i = 0; i < recordsViewInfo_->Count(); ++i)
    if (recordsViewInfo_->Items(i) == this) return i;
  return -1;
}

bool TcxCustomGridRecordViewInfo::IsRecordVisible() { return Index() < recordsViewInfo_->VisibleCount; }

bool TcxCustomGridRecordViewInfo::Focused() { return record_ && record_->Focused(); }

// Read from the record once per calculation and kept until ResetCalculated, so the layout, the
// button drawing and the click toggle work from the same state.
bool TcxCustomGridRecordViewInfo::Expanded() {
  if (!expandedCalculated_) {
    expanded_ = record_ && record_->GetExpanded();
    expandedCalculated_ = true;
  }
  return expanded_;
}

// Not cached: a focus or selection change repaints the rows without laying them out again.
bool TcxCustomGridRecordViewInfo::Selected() { return CalculateSelected(); }

bool TcxCustomGridRecordViewInfo::CalculateSelected() {
  return record_ && TableView()->IsCellPaintedSelected(record_, nullptr, nullptr);
}

bool TcxCustomGridRecordViewInfo::IsFocusRectHidden() {
  return TableView()->TableOptionsSelection()->HideFocusRectOnExit();
}

// False in one case only: cells are selected singly and InvertSelect is off. With CellSelect off,
// or with InvertSelect on, the rectangle goes around the whole record.
bool TcxCustomGridRecordViewInfo::FocusRectCoversRecord() {
  auto* selection = TableView()->TableOptionsSelection();
  return !(selection->CellSelect() && !selection->InvertSelect());
}

bool TcxCustomGridRecordViewInfo::AcceptsRecordHitTest(TcxCustomGridHitTest* hitTest) {
  auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  return recordHitTest && recordHitTest->CanClick();
}

// While the control has the focus, the focused record shows it. Once the focus has left, it still
// does unless HideFocusRectOnExit is set.
bool TcxCustomGridRecordViewInfo::IsFocusDrawn() {
  if (!Focused()) return false;
  return TableView()->IsControlFocused() || !IsFocusRectHidden();
}

// The second press of a double click reports success without focusing again. Otherwise the result
// is false when the view was freed while the record took the focus, which tells the caller to
// leave the view alone.
bool TcxCustomGridRecordViewInfo::FocusRecordOnClick(TShiftState shift) {
  if (shift.Contains(ssDouble)) return true;
  // Focusing may lay the records out again: this record view info may go, the view stays whole.
  TcxCustomGridTableView* view = TableView();
  TInUse use(view);
  // Nothing after this line may use a member of this object, which is why the view was taken into
  // a local first.
  if (record_) record_->SetFocused(true);
  return !view->IsFreed();
}

// A null item stands for the record as a whole.
void TcxCustomGridRecordViewInfo::GetItemAreaBounds(TcxCustomGridTableItem* item, TRect& r) {
  if (item)
    GetItemCellBounds(item, r);
  else
    r = Bounds;
}

// The height is calculated once per row index and then read from the view info cache, so scrolling
// back to a row doesn't measure its cells again. Whoever changes what a height depends on has to
// clear the cached value, as nothing here notices the change.
Integer TcxCustomGridRecordViewInfo::GetCachedHeight() {
  auto* cache = dynamic_cast<TcxCustomGridTableViewInfoCache*>(GridView()->ViewInfoCache());
  // A record without a valid row index has no slot in the cache, so its height is calculated at
  // each call.
  if (!cache || !record_ || record_->Index() < 0) return CalculateHeight();
  TcxCustomGridTableViewInfoCacheItem* item = cache->Item(record_->Index());
  if (!item->IsRecordHeightAssigned) item->SetRecordHeight(CalculateHeight());
  return item->RecordHeight;
}

void TcxCustomGridRecordViewInfo::CalculateAtPos(Integer left, Integer top) {
  CalculateInBounds(TRect(left, top, left + CalculateWidth(), top + GetCachedHeight()));
}

// Clearing comes first so that Expanded reads the record's present state during the calculation.
// The button's place is found last, when the bounds it lies in are set. It is set only for an
// expandable record with a button; GetHitTest and DrawExpandButton repeat that test before they
// use it.
void TcxCustomGridRecordViewInfo::CalculateInBounds(const TRect& r) {
  ResetCalculated();
  CalculateAt(r.Left, r.Top, r.Width(), r.Height());
  if (HasExpandButton() && record_ && record_->GetExpandable()) CalculateExpandButtonBounds(ExpandButtonBounds);
}

// The bounds the layout gave stay (a card may be cut to the cards area).
void TcxCustomGridRecordViewInfo::Recalculate() {
  // Passes a copy, since the parameter is a reference and the calculation is about to replace
  // Bounds itself.
  if (Calculated() && !Destroying()) CalculateInBounds(TRect(Bounds));
}

void TcxCustomGridRecordViewInfo::ResetCalculated() {
  expandedCalculated_ = false;
  TcxCustomGridViewCellViewInfo::ResetCalculated();
}

// The button is tried before the rest of the record because it lies inside the record's own
// bounds, where the inherited test would answer for it. The area that reacts may differ from the
// drawn button; if none is given, the button's rectangle is used.
TcxCustomGridHitTest* TcxCustomGridRecordViewInfo::GetHitTest(const TPoint& p) {
  if (record_ && HasExpandButton() && record_->GetExpandable()) {
    TRect area;
    GetExpandButtonAreaBounds(area);
    if (area.IsEmpty()) area = ExpandButtonBounds;
    if (area.Contains(p)) {
      auto* hitTest = GetPooledHitTest<TcxGridExpandButtonHitTest>(p);
      // The hit test object comes from a pool and is used again, so it has to be filled for this
      // record before it is returned.
      InitHitTest(hitTest);
      return hitTest;
    }
  }
  return TcxCustomGridViewCellViewInfo::GetHitTest(p);
}

void TcxCustomGridRecordViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  // Hit tests of other kinds have no record to carry and pass through unchanged.
  if (auto* h = dynamic_cast<TcxGridRecordHitTest*>(hitTest)) h->GridRecord = record_;
}

// The inherited handling goes first. A left press on the expand button then toggles the record and
// ends there with true; other presses may focus the record. Both ways can destroy this view info,
// so each does its remaining work through the view.
bool TcxCustomGridRecordViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  bool result = TcxCustomGridViewCellViewInfo::MouseDown(hitTest, button, shift);
  if (button == mbLeft && dynamic_cast<TcxGridExpandButtonHitTest*>(hitTest) && record_) {
    // A record shown only in part (the last row) then scrolls fully into view, as a click on
    // the rest of it does; one in full view stays where the expansion leaves it. The expansion
    // may make the records and their view infos anew: only the row index is kept.
    TcxCustomGridTableView* view = TableView();
    auto* controller = dynamic_cast<TcxCustomGridTableController*>(view->Controller());
    const Integer row = record_->Index();
    // Whether the row is in full view has to be found before the toggle changes the counts. With a
    // top index of 10 and 5 visible records, rows 10 to 14 are in full view, while row 15, shown
    // in part below them, counts as in part.
    const bool inPart = controller && (row < controller->TopRecordIndex() ||
                                       row >= controller->TopRecordIndex() + controller->VisibleRecordCount());
    TInUse use(view);
    record_->SetExpanded(!Expanded());
    // The record is fetched again by its row index, and only if the view and its data outlived the
    // toggle; record_ may be gone by now.
    if (inPart && !view->IsFreed() && view->TableViewData())
      controller->MakeRecordVisible(view->TableViewData()->RecordAtRowIndex(row));
    return true;
  }
  // Focusing is left out when the press was already handled, for the middle button, and for hit
  // tests that aren't a clickable place on a record.
  if (result || button == mbMiddle || !AcceptsRecordHitTest(hitTest)) return result;
  TcxGridSite* site = GridView()->Site();
  // A press moves the record focus only while the site's window holds the keyboard focus.
  if (!site || !site->HandleAllocated() || !site->Focused()) return result;
  return FocusRecordOnClick(shift);
}

TcxCustomGridCellPainterClass TcxCustomGridRecordViewInfo::GetPainterClass() {
  return TcxCustomGridRecordPainter::StaticClass();
}

// ---- record painter ---------------------------------------------------------------------------------

void TcxCustomGridRecordPainter::DrawExpandButton() {
  TcxCustomGridRecordViewInfo* info = RecordViewInfo();
  if (!info->HasExpandButton() || !info->GridRecord() || !info->GridRecord()->GetExpandable()) return;
  if (info->ExpandButtonBounds.IsEmpty()) return;
  TcxRegion* saved = Canvas()->CopyClipRegion();
  // Puts the clip back on each way out, an exception included, so that whatever the look-and-feel
  // painter does to it has no effect on the cells drawn afterwards.
  Finally restore{[&] { Canvas()->ApplyClipRegion(saved, roSet, true); }};
  info->GridView()->Controller()->GetLookAndFeelPainter()->PaintExpandButton(Canvas(), info->ExpandButtonBounds,
                                                                           info->Expanded(), clDefault);
}

// Three conditions have to hold: the view option is on, the focus is to be shown at this moment,
// and the rectangle belongs to the whole record rather than to a single cell.
void TcxCustomGridRecordPainter::DrawRecordFocusRect() {
  TcxCustomGridRecordViewInfo* info = RecordViewInfo();
  if (!info->TableView()->TableOptionsView()->FocusRect()) return;
  if (!info->IsFocusDrawn() || !info->FocusRectCoversRecord()) return;
  TRect r;
  info->GetFocusRectBounds(r);
  info->GridView()->Painter()->DrawFocusRect(r, info->IsFocusRectHidden());
}

// Paints from back to front: bitmap, cells, focus rectangle. The expand button goes before or
// after the cells, as DrawExpandButtonBeforePaint decides.
void TcxCustomGridRecordPainter::Paint() {
  TcxCustomGridRecordViewInfo* info = RecordViewInfo();
  if (!IsVisible()) return;
  if (info->ShowsBackgroundBitmap()) {
    TRect r;
    info->GetBackgroundBitmapBounds(r);
    DrawBackgroundBitmap(Canvas(), r);
  }
  bool expandFirst = DrawExpandButtonBeforePaint();
  if (expandFirst) DrawExpandButton();
  DrawCells();
  if (!expandFirst) DrawExpandButton();
  DrawRecordFocusRect();
  // Has to follow the record's own drawing: from here on its area is taken out of what the view's
  // background covers.
  if (TcxCustomGridPainter* painter = info->GridView()->Painter()) painter->ExcludeFromBackground(info->Bounds);
}

// ---- records layout -----------------------------------------------------------------------------------

TcxCustomGridRecordsViewInfo::TcxCustomGridRecordsViewInfo(TcxCustomGridTableViewInfo* gridViewInfo)
    : gridViewInfo_(gridViewInfo) {}

TcxCustomGridRecordsViewInfo::~TcxCustomGridRecordsViewInfo() { ClearItems(); }

// The list is emptied before the first delete, so code reached from a destructor finds no entry
// that is already gone. The incremental search cell belongs to one of these records and is
// forgotten with them.
void TcxCustomGridRecordsViewInfo::ClearItems() {
  incSearchingCell_ = nullptr;
  incSearchingCellCalculated_ = false;
  std::vector<TcxCustomGridRecordViewInfo*> items;
  items.swap(items_);
  for (TcxCustomGridRecordViewInfo* item : items) delete item;
}

TcxCustomGridTableView* TcxCustomGridRecordsViewInfo::GridView() const { return gridViewInfo_->TableView(); }

TcxCustomGridTableController* TcxCustomGridRecordsViewInfo::Controller() const {
  return gridViewInfo_->TableController();
}

TcxCustomGridTableViewData* TcxCustomGridRecordsViewInfo::ViewData() const { return GridView()->TableViewData(); }

bool TcxCustomGridRecordsViewInfo::IsMainCalculation() { return !gridViewInfo_->IsInternal(); }

// An override other than -1 wins over the controller's top record, which lets a calculation start
// elsewhere without scrolling the view.
Integer TcxCustomGridRecordsViewInfo::FirstRecordIndex() {
  if (gridViewInfo_->FirstRecordIndexOverride != -1) return gridViewInfo_->FirstRecordIndexOverride;
  return Controller() ? Controller()->TopRecordIndex() : 0;
}

// With first record 20, entry 3 is record 23 when the layout runs down and record 17 when it runs
// up.
Integer TcxCustomGridRecordsViewInfo::GetRecordIndex(Integer i) {
  return gridViewInfo_->CalculateDown ? FirstRecordIndex() + i : FirstRecordIndex() - i;
}

// Counts the records from the first one to the end the layout runs towards, the first included.
// With 10 records and first index 7, that is 3 going down (7, 8, 9) and 8 going up (7 to 0). No
// records, or a first index of -1, gives 0.
Integer TcxCustomGridRecordsViewInfo::GetAvailableRecordCount() {
  TcxCustomGridTableViewData* data = ViewData();
  Integer count = data ? data->CountRecords() : 0;
  Integer first = FirstRecordIndex();
  if (count == 0 || first == -1) return 0;
  return std::max(0, gridViewInfo_->CalculateDown ? count - first : first + 1);
}

TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::CreateRecordViewInfo(TcxCustomGridRecord* record) {
  TcxGridRecordViewInfoClass cls = record->GetViewInfoClass();
  return cls ? cls(this, record) : nullptr;
}

// Returns an existing entry or makes the next one. Only i equal to Count() can be made, which
// keeps the list without gaps, so callers have to ask in rising order. Null means no such record,
// an entry too far ahead, or a record without a view info class.
TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::FetchRecordViewInfo(Integer i) {
  if (i < 0) return nullptr;
  if (i < Count()) return items_[size_t(i)];
  if (i != Count() || i >= GetAvailableRecordCount()) return nullptr;
  TcxCustomGridRecord* record = ViewData()->RecordAtRowIndex(GetRecordIndex(i));
  if (!record) return nullptr;
  TcxCustomGridRecordViewInfo* item = CreateRecordViewInfo(record);
  if (item) items_.push_back(item);
  return item;
}

TcxGridTableDataCellViewInfo* TcxCustomGridRecordsViewInfo::IncSearchingCell() {
  if (!incSearchingCellCalculated_) incSearchingCell_ = CalculateIncSearchingCell();
  return incSearchingCell_;
}

TcxGridTableDataCellViewInfo* TcxCustomGridRecordsViewInfo::CalculateIncSearchingCell() {
  // Without a running search the null answer is kept, and so is a cell once found. ClearItems and
  // Recalculate drop it, so a search that starts or moves needs one of them.
  incSearchingCellCalculated_ = true;
  TcxCustomGridTableController* controller = Controller();
  if (!controller || !controller->IsIncSearching()) return nullptr;
  TcxCustomGridRecord* record = controller->FocusedRecord();
  TcxGridTableDataCellViewInfo* cell =
      record && record->ViewInfo() ? record->ViewInfo()->GetCellViewInfoByItem(controller->GetIncSearchedItem()) : nullptr;
  // While the records are calculated, a cell of an earlier row asks before the focused record's
  // view info or its cell is made: the answer is looked for again at the next question.
  incSearchingCellCalculated_ = cell != nullptr;
  return cell;
}

// Works as a pair with AfterCalculate: the edit is marked as having no place, calculating the
// records may give it one, and an edit still without a place is then hidden. Internal view infos
// skip both, so a trial layout doesn't disturb the edit on screen.
void TcxCustomGridRecordsViewInfo::BeforeCalculate() {
  ClearItems();
  if (IsMainCalculation() && Controller()) Controller()->EditingController()->UnplaceEdit();
}

void TcxCustomGridRecordsViewInfo::AfterCalculate() {
  if (IsMainCalculation() && Controller()) Controller()->EditingController()->HideUnplacedEdit();
}

void TcxCustomGridRecordsViewInfo::Recalculate() {
  incSearchingCellCalculated_ = false;
  gridViewInfo_->Recalculate();
}

// Bounds comes first because the content area is derived after it.
void TcxCustomGridRecordsViewInfo::CalculateBounds() {
  GetDefaultBounds(Bounds);
  GetContentBounds(ContentBounds);
}

void TcxCustomGridRecordsViewInfo::GetDefaultBounds(TRect& r) { r = gridViewInfo_->ClientBounds(); }

void TcxCustomGridRecordsViewInfo::GetCellAreaClipBounds(TcxCustomGridCellViewInfo*, TRect& r) {
  gridViewInfo_->GetVisibleAreaBounds(r);
}

bool TcxCustomGridRecordsViewInfo::UsesVariableCellHeight() {
  return GridView()->TableOptionsView()->CellAutoHeight() || bool(GridView()->OnGetCellHeight);
}

TBitmap* TcxCustomGridRecordsViewInfo::GetRecordsBackgroundBitmap() {
  auto* bitmaps = dynamic_cast<TcxCustomGridTableBackgroundBitmaps*>(GridView()->BackgroundBitmaps());
  return bitmaps ? bitmaps->GetBitmap(TcxCustomGridTableBackgroundBitmaps::bbContent) : nullptr;
}

void TcxCustomGridRecordsViewInfo::ControlFocusChanged() {
  for (TcxCustomGridRecordViewInfo* item : items_) item->ControlFocusChanged();
}

void TcxCustomGridRecordsViewInfo::SiteVisibilityChanged(bool visible) {
  for (TcxCustomGridRecordViewInfo* item : items_) item->SiteVisibilityChanged(visible);
}

TClass TcxCustomGridRecordsViewInfo::GetPainterClass() { return TcxCustomGridRecordsPainter::StaticClass(); }

// At least one entry has to stay for a shift to be of use. With 10 entries, 9 records either way
// can be shifted; 10 need a full calculation. OffsetRecords relies on this limit when it erases
// from the front.
bool TcxCustomGridRecordsViewInfo::CanOffsetRecords(Integer count) {
  return !items_.empty() && std::abs(count) < Count();
}

TcxCustomGridHitTest* TcxCustomGridRecordsViewInfo::GetHitTest(const TPoint& p) {
  // Every record shown counts, the partly shown last one too (a click there focuses it and
  // scrolls it into view); a record view info answers only for its visible part of the layout.
  for (TcxCustomGridRecordViewInfo* item : items_)
    if (TcxCustomGridHitTest* hitTest = item->GetHitTest(p)) return hitTest;
  return nullptr;
}

TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::GetViewInfoOfRecord(TcxCustomGridRecord* record) {
  for (TcxCustomGridRecordViewInfo* item : items_)
    if (item->GridRecord() == record) return item;
  return nullptr;
}

void TcxCustomGridRecordsViewInfo::CalculateItem(Integer i) {
  if (TcxCustomGridRecordViewInfo* item = FetchRecordViewInfo(i))
    item->CalculateAtPos(GetItemLeftBound(i), GetItemTopBound(i));
}

// The order matters: old view infos go before new bounds are set, items are placed within those
// bounds, and the edit is judged last, when the cells have their places.
void TcxCustomGridRecordsViewInfo::CalculateLayout() {
  BeforeCalculate();
  CalculateBounds();
  CalculateItems();
  AfterCalculate();
}

// Shifts the list by count records and keeps the view infos that stay in view. The first record
// index has to be the new one already, since new entries are looked up from it, and count has to
// pass CanOffsetRecords. For example, with 10 entries, 12 records and the top going from 0 to 3,
// entries 0 to 2 leave and 7 stay; 9 records are available from row 3, so two more are made at
// positions 7 and 8.
void TcxCustomGridRecordsViewInfo::OffsetRecords(Integer count) {
  if (count == 0) return;
  Integer n = std::abs(count);
  // The list keeps its length: what leaves on one side comes in on the other.
  Integer length = Count();
  Integer pixels;
  if (count > 0) {
    // The first n leave: the rest moves by their extent, negative (up) for a positive count.
    pixels = GetPixelScrollSize(n);
    // Deleted only after the scroll size is known, since that size comes from these entries.
    for (Integer i = 0; i < n; ++i) delete items_[size_t(i)];
    items_.erase(items_.begin(), items_.begin() + n);
    for (Integer i = 0; i < Count(); ++i) OffsetItem(i, pixels);
  } else {
    // n new records come in at the front: make them first, so their extent is known.
    std::vector<TcxCustomGridRecordViewInfo*> fresh;
    // With the top going from 5 to 3, count is -2 and the loop makes rows 3 and 4, the new entries
    // 0 and 1.
    for (Integer i = 0; i < n && i < GetAvailableRecordCount(); ++i) {
      TcxCustomGridRecord* record = ViewData()->RecordAtRowIndex(GetRecordIndex(i));
      TcxCustomGridRecordViewInfo* item = record ? CreateRecordViewInfo(record) : nullptr;
      // Stops at the first record that can't be made, so the new entries form an unbroken run at
      // the front.
      if (!item) break;
      fresh.push_back(item);
    }
    Integer old = Count();
    items_.insert(items_.begin(), fresh.begin(), fresh.end());
    // Uses the number really made instead of n: if 3 were asked for and 2 came, the old entries
    // move by the extent of 2.
    pixels = GetPixelScrollSize(-Integer(fresh.size()));
    for (Integer i = Integer(fresh.size()); i < Integer(fresh.size()) + old; ++i) OffsetItem(i, pixels);
    // The new entries are calculated after they are in the list, because CalculateItem finds them
    // and their places by position.
    for (Integer i = 0; i < Integer(fresh.size()); ++i) CalculateItem(i);
  }
  // Entries past the records that still exist go; those that came in at the end are made.
  Integer available = GetAvailableRecordCount();
  // Near the end of the data fewer records may be left than the list held before, so the old
  // length is only an upper limit.
  length = std::min(length, available);
  while (Count() > length) {
    delete items_.back();
    items_.pop_back();
  }
  // A null from FetchRecordViewInfo ends the loop; going on would ask for entries beyond a gap,
  // which can't be made.
  for (Integer i = Count(); i < length && FetchRecordViewInfo(i); ++i) CalculateItem(i);
  // Counting the visible records can make an entry for a row that is now partly shown: it is
  // calculated with the rest, or the row would stay blank.
  CalculateVisibleCount();
  for (Integer i = 0; i < Count(); ++i)
    if (!items_[size_t(i)]->Calculated()) CalculateItem(i);
}

// Shifts the two rectangles of the layout only; the record view infos keep their places here.
void TcxCustomGridRecordsViewInfo::OffsetBounds(Integer dx, Integer dy) {
  Bounds = ShiftedRect(Bounds, dx, dy);
  ContentBounds = ShiftedRect(ContentBounds, dx, dy);
}

// The painter lives for this one call. A painter class without a registered factory falls back to
// the plain records painter, so a view with its own painter has to register it.
void TcxCustomGridRecordsViewInfo::Paint(TcxCanvas* canvas) {
  TClass cls = GetPainterClass();
  auto it = RecordsPainterFactories().find(cls);
  std::unique_ptr<TcxCustomGridRecordsPainter> painter(
      it != RecordsPainterFactories().end() ? it->second(canvas, this) : new TcxCustomGridRecordsPainter(canvas, this));
  painter->Paint();
}

void TcxCustomGridRecordsPainter::Paint() {
  for (Integer i = 0; i < viewInfo_->Count(); ++i) {
    TcxCustomGridRecordViewInfo* item = viewInfo_->Items(i);
    // An entry can be in the list without having been calculated, or lie past VisibleCount;
    // neither is painted.
    if (item->Calculated() && i < viewInfo_->VisibleCount) item->Paint(canvas_);
  }
}

// ---- navigator site ----------------------------------------------------------------------------------

TcxCustomGridTableViewInfo* TcxNavigatorSiteViewInfo::TableViewInfo() const {
  return static_cast<TcxCustomGridTableViewInfo*>(GridViewInfo());
}

TcxNavigatorViewInfo* TcxNavigatorSiteViewInfo::NavigatorViewInfo() const { return TableViewInfo()->NavigatorViewInfo(); }

TcxCustomGridCellPainterClass TcxNavigatorSiteViewInfo::GetPainterClass() {
  return TcxNavigatorSitePainter::StaticClass();
}

bool TcxNavigatorSiteViewInfo::IsSiteVisible() { return TableViewInfo()->TableView()->TableOptionsView()->Navigator(); }

// Includes the gap between the buttons and the scroll bar, so an offset of 30 and buttons 90 wide
// give 120. GetNavigatorBounds takes the gap off again.
Integer TcxNavigatorSiteViewInfo::CalculateWidth() {
  Integer width = 0, height = 0;
  NavigatorViewInfo()->GetNeededSize(width, height);
  return TableViewInfo()->GetNavigatorOffset() + width;
}

void TcxNavigatorSiteViewInfo::GetViewParams(TcxStyleParams& params) {
  params = TcxStyleParams();
  params.Color = clBtnFace;
}

// The site is an ordinary cell to the grid, and the navigator keeps its own button states, so each
// mouse event goes to the inherited handling and then to the navigator as plain coordinates. The
// result is that of the inherited handling.
bool TcxNavigatorSiteViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  const bool result = TcxCustomGridViewCellViewInfo::MouseDown(hitTest, button, shift);
  if (button == mbLeft && hitTest) NavigatorViewInfo()->MouseDown(hitTest->Pos().X, hitTest->Pos().Y);
  return result;
}

bool TcxNavigatorSiteViewInfo::MouseMove(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  const bool result = TcxCustomGridViewCellViewInfo::MouseMove(hitTest, shift);
  if (hitTest) NavigatorViewInfo()->MouseMove(hitTest->Pos().X, hitTest->Pos().Y);
  return result;
}

bool TcxNavigatorSiteViewInfo::MouseUp(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  const bool result = TcxCustomGridViewCellViewInfo::MouseUp(hitTest, button, shift);
  if (button == mbLeft) {
    // A release without a hit test still reaches the navigator, at a point outside the client
    // area, so that a press begun on a button gets its end.
    const TPoint p = hitTest ? hitTest->Pos() : TPoint(-1, -1);
    NavigatorViewInfo()->MouseUp(p.X, p.Y);
  }
  return result;
}

void TcxNavigatorSiteViewInfo::MouseLeave() {
  TcxCustomGridViewCellViewInfo::MouseLeave();
  // The same outside point tells the navigator that the mouse is over none of its buttons.
  NavigatorViewInfo()->MouseMove(-1, -1);
}

void TcxNavigatorSitePainter::Paint() {
  auto* site = static_cast<TcxNavigatorSiteViewInfo*>(ViewInfo());
  TcxNavigatorViewInfo* navigator = site->NavigatorViewInfo();
  // Params is read below for the fill colour and has to be up to date first.
  site->EnsureTextAndParams();
  navigator->Paint(Canvas());
  // The navigator excluded its own rectangle: what is left of the site is the gap before the
  // scroll bar.
  Canvas()->FillRectColor(site->Bounds, site->Params.Color);
}

// ---- view info -------------------------------------------------------------------------------------

TcxCustomGridTableViewInfo::TcxCustomGridTableViewInfo(TcxCustomGridView* gridView) : TcxCustomGridViewInfo(gridView) {}

// The parts are destroyed here, while parts_ still exists, because their destructors take
// themselves out of it. The navigator goes after its site, which reaches it through this object.
TcxCustomGridTableViewInfo::~TcxCustomGridTableViewInfo() {
  DestroyPartViewInfos(false);
  delete navigatorViewInfo_;
}

void TcxCustomGridTableViewInfo::AddPart(TcxCustomGridPartViewInfo* part) { parts_.push_back(part); }

// Made at first use and owned by this object. Destroying the part view infos leaves it alone, so
// it outlives a recreation of them.
TcxNavigatorViewInfo* TcxCustomGridTableViewInfo::NavigatorViewInfo() {
  if (!navigatorViewInfo_) navigatorViewInfo_ = CreateNavigatorViewInfo();
  return navigatorViewInfo_;
}

void TcxCustomGridTableViewInfo::NavigatorChanged(Integer changeType) { GridView()->Changed(changeType == 0 ? 0 : 1); }

TRect TcxCustomGridTableViewInfo::GetNavigatorBounds() {
  TRect r;
  GetNavigatorBounds(r);
  return r;
}

TcxCustomNavigatorButtons* TcxCustomGridTableViewInfo::GetNavigatorButtons() { return TableView()->NavigatorButtons(); }

TCanvas* TcxCustomGridTableViewInfo::GetNavigatorCanvas() {
  TcxCanvas* canvas = GetCanvas();
  return canvas ? canvas->Canvas() : nullptr;
}

TWinControl* TcxCustomGridTableViewInfo::GetNavigatorControl() { return SiteWindow(); }

TcxLookAndFeel* TcxCustomGridTableViewInfo::GetNavigatorLookAndFeel() {
  if (TcxCustomGrid* grid = GridView()->Control()) return grid->LookAndFeel();
  return SiteWindow() ? SiteWindow()->LookAndFeel() : nullptr;
}

TComponent* TcxCustomGridTableViewInfo::GetNavigatorOwner() { return GridView(); }

bool TcxCustomGridTableViewInfo::GetNavigatorShowHint() { return TableView()->TableOptionsBehavior()->NavigatorHints(); }

// Reads the field instead of calling NavigatorViewInfo(), so a mere state change doesn't create a
// navigator that was never needed.
void TcxCustomGridTableViewInfo::NavigatorStateChanged() {
  if (navigatorViewInfo_) navigatorViewInfo_->RefreshEnabledStates();
}

// Compares the width the navigator needs now with the one the last calculation stored. If both are
// the same, a repaint is enough; otherwise the scroll bar beside it has to move, which takes a new
// layout. A hidden navigator counts as width 0, the value Calculate stores for it.
void TcxCustomGridTableViewInfo::RefreshNavigator() {
  if (GridView()->IsPattern() || !GridView()->Control()) return;
  const Integer oldWidth = NavigatorSize.cx;
  NavigatorViewInfo()->MakeIsDirty();
  const Integer width = IsNavigatorSiteShown() ? navigatorSiteViewInfo_->CalculateWidth() : 0;
  if (width == oldWidth)
    GridView()->QueueFullRepaint();
  else
    GridView()->QueueLayoutChange();
}

TcxCustomGridTableView* TcxCustomGridTableViewInfo::TableView() const {
  return static_cast<TcxCustomGridTableView*>(GridView());
}

TcxCustomGridTableController* TcxCustomGridTableViewInfo::TableController() const {
  TcxCustomGridController* controller = GridView()->Controller();
  return controller ? controller->AsTableController() : nullptr;
}

// Made at the first request, shared by later callers and owned by this object, so callers mustn't
// delete it.
TcxCustomEditStyle* TcxCustomGridTableViewInfo::CellEditStyle() {
  if (!cellEditStyle_) cellEditStyle_.reset(new TcxEditStyle(nullptr, true));
  return cellEditStyle_.get();
}

// The order of creation is the order of the part list: the filter, if it registers, comes before
// the parts that CreateViewParts adds and so lies further out on its side. The class methods have
// to return classes derived from the types cast to here.
void TcxCustomGridTableViewInfo::CreatePartViewInfos() {
  TcxCustomGridViewInfo::CreatePartViewInfos();
  filterViewInfo_ = static_cast<TcxGridFilterViewInfo*>(GetFilterViewInfoClass()->Create(this));
  filterViewInfo_->Register();
  CreateViewParts();
  navigatorSiteViewInfo_ = static_cast<TcxNavigatorSiteViewInfo*>(GetNavigatorSiteViewInfoClass()->Create(this));
  recordsViewInfo_ = static_cast<TcxCustomGridRecordsViewInfo*>(GetRecordsViewInfoClass()->Create(this));
}

// Runs against the order of creation. The pointers are set to null because other methods test
// them, and a null recordsViewInfo_ is what makes Calculate create the set again.
void TcxCustomGridTableViewInfo::DestroyPartViewInfos(bool isRecreating) {
  delete recordsViewInfo_;
  recordsViewInfo_ = nullptr;
  delete navigatorSiteViewInfo_;
  navigatorSiteViewInfo_ = nullptr;
  DestroyViewParts();
  delete filterViewInfo_;
  filterViewInfo_ = nullptr;
  TcxCustomGridViewInfo::DestroyPartViewInfos(isRecreating);
}

void TcxCustomGridTableViewInfo::RemovePart(TcxCustomGridPartViewInfo* part) {
  parts_.erase(std::remove(parts_.begin(), parts_.end(), part), parts_.end());
}

Integer TcxCustomGridTableViewInfo::IndexOfPart(TcxCustomGridPartViewInfo* part) const {
  auto it = std::find(parts_.begin(), parts_.end(), part);
  return it == parts_.end() ? -1 : Integer(it - parts_.begin());
}

// The index counts in the list without the part itself and is clamped to it. In a list A, B, C,
// moving A to 2 gives B, C, A; moving it to 5 gives the same. A part that isn't listed is ignored.
void TcxCustomGridTableViewInfo::MovePart(TcxCustomGridPartViewInfo* part, Integer index) {
  Integer from = IndexOfPart(part);
  if (from < 0) return;
  parts_.erase(parts_.begin() + from);
  index = std::clamp(index, 0, Integer(parts_.size()));
  parts_.insert(parts_.begin() + index, part);
}

// What is left for the records: the inherited client area less the height of each listed part,
// taken from the top or the bottom by its alignment.
TRect TcxCustomGridTableViewInfo::GetClientBounds() {
  TRect r = TcxCustomGridViewInfo::GetClientBounds();
  for (TcxCustomGridPartViewInfo* part : parts_) {
    if (part->GetPartAlignment() == gpaTop)
      r.Top += part->Height();
    else
      r.Bottom -= part->Height();
  }
  return r;
}

// Starts from the records area and walks outwards from the last part, adding heights until it
// reaches the part asked for. Later parts therefore lie nearer to the records. With top parts A
// (20 high) and B (30 high) in that order, the records start at 50, B takes 20 to 50 and A takes 0
// to 20.
void TcxCustomGridTableViewInfo::GetPartBounds(TcxCustomGridPartViewInfo* part, TRect& r) {
  r = GetClientBounds();
  if (part->IsFullWidth()) {
    TRect whole = TcxCustomGridViewInfo::GetClientBounds();
    r.Left = whole.Left;
    r.Right = whole.Right;
  } else {
    r.Right = r.Left + part->CalculateWidth();
  }
  for (Integer i = PartCount() - 1; i >= 0; --i) {
    TcxCustomGridPartViewInfo* p = parts_[size_t(i)];
    if (p->GetPartAlignment() == gpaTop)
      r.Top -= p->Height();
    else
      r.Bottom += p->Height();
    // Leaves the edge on the part's side at that part's outer border, from which its own height is
    // then measured inwards.
    if (p == part) break;
  }
  if (part->GetPartAlignment() == gpaTop)
    r.Bottom = r.Top + part->Height();
  else
    r.Top = r.Bottom - part->Height();
}

bool TcxCustomGridTableViewInfo::IsNavigatorSiteShown() {
  return TableView()->TableOptionsView()->Navigator() && navigatorSiteViewInfo_ &&
         navigatorSiteViewInfo_->IsSiteVisible();
}

// Creates the part view infos if there are none. The parts come before the records, whose bounds
// are what the parts leave over, and the navigator comes last, because it is placed from the
// scroll bar's rectangle.
void TcxCustomGridTableViewInfo::Calculate() {
  if (!recordsViewInfo_) CreatePartViewInfos();
  // Parts first take their heights, then their places (which depend on all heights).
  std::vector<TcxCustomGridPartViewInfo*> parts = parts_;
  // Loops over a copy of the list, so a part that registers, leaves or moves during its
  // calculation doesn't upset the loop.
  for (TcxCustomGridPartViewInfo* part : parts) part->CalculateOrHide(part->IsPartVisible());
  // In the first pass a part may have been placed while a later one still had its old height; the
  // second pass places each shown part with the new heights. Hidden parts need no second pass.
  for (TcxCustomGridPartViewInfo* part : parts)
    if (part->IsPartVisible()) part->CalculateShown();
  recordsViewInfo_->CalculateLayout();
  TcxCustomGridViewInfo::Calculate();
  if (IsNavigatorSiteShown()) {
    // The site moves its horizontal scroll bar right by the navigator's width.
    NavigatorSize.cx = navigatorSiteViewInfo_->CalculateWidth();
    TRect r;
    GetNavigatorSiteBounds(r);
    NavigatorSize.cy = r.Height();
    navigatorSiteViewInfo_->CalculateInRect(r);
    // The navigator keeps its own layout, which has to follow the site's new place.
    NavigatorViewInfo()->MakeIsDirty();
  } else {
    NavigatorSize = TSize(0, 0);
    navigatorSiteViewInfo_->Visible = false;
  }
  if (!IsInternal() && TableController() && GridView()->DataController()->IsGridMode())
    TableController()->CheckGridModeSync();
}

// Asks the controller to look at the edit again, now that the layout is complete. Internal view
// infos don't, as their layout isn't the one the edit lives in.
void TcxCustomGridTableViewInfo::CompleteCalculation() {
  TcxCustomGridViewInfo::CompleteCalculation();
  if (!IsInternal() && TableController()) TableController()->CheckEditNeeded = true;
}

void TcxCustomGridTableViewInfo::ControlFocusChanged() {
  TcxCustomGridViewInfo::ControlFocusChanged();
  if (recordsViewInfo_) recordsViewInfo_->ControlFocusChanged();
}

void TcxCustomGridTableViewInfo::VisibilityChanged(bool visible) {
  if (recordsViewInfo_) recordsViewInfo_->SiteVisibilityChanged(visible);
  TcxCustomGridViewInfo::VisibilityChanged(visible);
}

// Inside the client area the parts are asked first, then the records. The navigator is asked only
// for points outside that area, since it lies in the scroll bar row. Where none of them answers,
// the inherited test does.
TcxCustomGridHitTest* TcxCustomGridTableViewInfo::GetContentHitTest(const TPoint& p) {
  TRect whole = TcxCustomGridViewInfo::GetClientBounds();
  if (whole.Contains(p)) {
    for (TcxCustomGridPartViewInfo* part : std::vector<TcxCustomGridPartViewInfo*>(parts_))
      if (part->Visible)
        if (TcxCustomGridHitTest* hitTest = part->GetHitTest(p)) return hitTest;
    if (recordsViewInfo_)
      if (TcxCustomGridHitTest* hitTest = recordsViewInfo_->GetHitTest(p)) return hitTest;
  } else if (IsNavigatorSiteShown()) {
    if (TcxCustomGridHitTest* hitTest = navigatorSiteViewInfo_->GetHitTest(p)) return hitTest;
  }
  return TcxCustomGridViewInfo::GetContentHitTest(p);
}

Integer TcxCustomGridTableViewInfo::GetNavigatorOffset() { return TableView()->TableOptionsView()->NavigatorOffset(); }

// The site ends where the scroll bar begins. With the bar starting at 120 and a site width of 120,
// it spans 0 to 120, and top and bottom are those of the bar. The bar must already have been moved
// right by that width.
void TcxCustomGridTableViewInfo::GetNavigatorSiteBounds(TRect& r) {
  r = TRect();
  if (TcxGridSite* site = SiteWindow()) site->HScrollBarRect(r);
  Integer width = navigatorSiteViewInfo_ ? navigatorSiteViewInfo_->CalculateWidth() : 0;
  r.Right = r.Left;
  r.Left -= width;
}

void TcxCustomGridTableViewInfo::GetNavigatorBounds(TRect& r) {
  GetNavigatorSiteBounds(r);
  r.Right -= GetNavigatorOffset();
}

// Centres the text over the part of the content that can be seen: the client area cut to the
// content bounds, or the whole client area while there are no such bounds.
void TcxCustomGridTableViewInfo::GetNoDataTextBounds(TRect& r) {
  r = ClientBounds();
  if (recordsViewInfo_ && !recordsViewInfo_->ContentBounds.IsEmpty()) {
    TRect content = recordsViewInfo_->ContentBounds;
    r = TRect(std::max(r.Left, content.Left), std::max(r.Top, content.Top), std::min(r.Right, content.Right),
              std::min(r.Bottom, content.Bottom));
  }
}

void TcxCustomGridTableViewInfo::GetNoDataTextParams(TcxStyleParams& params) {
  if (auto* styles = dynamic_cast<TcxCustomGridViewStyles*>(GridView()->Styles())) styles->GetBackgroundParams(params);
}

bool TcxCustomGridTableViewInfo::IsRecordsEmpty() { return !recordsViewInfo_ || recordsViewInfo_->IsEmpty(); }

// The height a view needs besides its records: the listed parts, hidden ones counting 0, and on
// request the horizontal scroll bar if it is shown.
Integer TcxCustomGridTableViewInfo::GetNonRecordsHeight(bool withScrollBar) {
  Integer h = 0;
  for (TcxCustomGridPartViewInfo* part : parts_) h += part->Height();
  TcxGridSite* site = SiteWindow();
  if (withScrollBar && site && site->IsHScrollBarShown()) h += GetSystemMetrics(SM_CYHSCROLL);
  return h;
}

void TcxCustomGridTableViewInfo::AfterOffset() {
  if (recordsViewInfo_) recordsViewInfo_->RefreshRows();
}

void TcxCustomGridTableViewInfo::BeforeOffset() {
  if (recordsViewInfo_) recordsViewInfo_->BeforeOffset();
}

void TcxCustomGridTableViewInfo::OffsetRecords(Integer count) {
  if (recordsViewInfo_) recordsViewInfo_->OffsetRecords(count);
}

void TcxCustomGridTableViewInfo::OffsetHorizontally(Integer dx, Integer dy) {
  if (recordsViewInfo_) recordsViewInfo_->OffsetBounds(dx, dy);
}

bool TcxCustomGridTableViewInfo::CanOffsetRecords(Integer count) {
  return recordsViewInfo_ && recordsViewInfo_->CanOffsetRecords(count);
}

// Scrolls by moving what is already laid out, or calculates anew when that isn't possible. A call
// moves either by records or by pixels: with records other than 0, dx and dy aren't applied. The
// edit's placement is reset before the cells move, and the controller hears of the new layout
// last, when the rows are refreshed.
void TcxCustomGridTableViewInfo::OffsetView(Integer records, Integer dx, Integer dy) {
  if (!CanOffsetView(records, dx, dy)) {
    Recalculate();
    return;
  }
  TcxCustomGridTableController* controller = TableController();
  if (controller) controller->ResetEditPlacement();
  BeforeOffset();
  if (records != 0)
    OffsetRecords(records);
  else
    OffsetHorizontally(dx, dy);
  AfterOffset();
  if (controller) controller->LayoutChanged();
}

// ---- painter ------------------------------------------------------------------------------------------

void TcxCustomGridTablePainter::DrawNoDataText() {
  TcxCustomGridTableViewInfo* info = TableViewInfo();
  if (!info->IsRecordsEmpty()) return;
  TcxStyleParams params;
  info->GetNoDataTextParams(params);
  TRect r;
  info->GetNoDataTextBounds(r);
  TcxCanvas* canvas = Canvas();
  if (params.Font) canvas->ApplyFont(params.Font);
  canvas->CurrentFont()->SetColor(params.TextColor);
  // The clear brush lets the text go over the background already drawn without a box behind it;
  // the solid style is set again for later drawing.
  canvas->CurrentBrush()->SetStyle(bsClear);
  canvas->OutputText(GridNoDataText(), r, ctfHCenter | ctfVCenter | ctfWordBreak);
  canvas->CurrentBrush()->SetStyle(bsSolid);
}

void TcxCustomGridTablePainter::DrawFilterBar() {
  if (TcxGridFilterViewInfo* filter = TableViewInfo()->FilterViewInfo())
    if (filter->Visible) filter->Paint(Canvas());
}

void TcxCustomGridTablePainter::DrawNavigator() {
  // The site's painting is clipped to its content, which ends above the scroll bar row where
  // the navigator lives: its rectangle joins the clip while it paints.
  TcxNavigatorSiteViewInfo* site = TableViewInfo()->NavigatorSiteViewInfo();
  TcxCanvas* canvas = Canvas();
  canvas->PushDeviceState();
  // Restores the clip on each way out, an exception included; otherwise the added rectangle would
  // stay open for what is painted next.
  Finally restore{[canvas] { canvas->PopDeviceState(); }};
  canvas->ApplyClipRegion(new TcxRegion(site->Bounds), roAdd);
  site->Paint(canvas);
}

void TcxCustomGridTablePainter::DrawRecords() {
  if (TcxCustomGridRecordsViewInfo* records = TableViewInfo()->RecordsViewInfo()) records->Paint(Canvas());
}

// The text has to follow the inherited background, which would cover it.
void TcxCustomGridTablePainter::DrawBackground() {
  TcxCustomGridPainter::DrawBackground();
  DrawNoDataText();
}

void TcxCustomGridTablePainter::PaintViewContent() {
  if (TableViewInfo()->IsNavigatorSiteShown()) DrawNavigator();
  DrawFilterBar();
  DrawRecords();
}

// Moving pixels needs a window that exists and records to move. An empty view shows centred text
// instead, which mustn't be shifted.
bool TcxCustomGridTablePainter::CanScrollWindow() {
  TcxCustomGridTableViewInfo* info = TableViewInfo();
  TcxGridSite* site = Site();
  return site && site->HandleAllocated() && !info->IsRecordsEmpty();
}

void TcxCustomGridTablePainter::ScrollWindowArea(Integer dx, Integer dy, const TRect& area) {
  if (!CanScrollWindow()) {
    Invalidate();
    return;
  }
  TcxCustomGridController* controller = Controller();
  if (controller) controller->BeforePaint();
  {
    // Pairs AfterPaint with the BeforePaint above even if the scrolling throws, so the controller
    // isn't left in its painting state.
    Finally after{[&] {
      if (controller) controller->AfterPaint();
    }};
    Site()->ScrollClientArea(dx, dy, area);
  }
}

}  // namespace korvan

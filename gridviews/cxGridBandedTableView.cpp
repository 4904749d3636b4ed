/*
 * Implements the band layer of a grid table view: a tree of bands whose leaf bands hold columns
 * arranged in rows. The band collection caches visible, root, leaf and bottom lists, which have to
 * be rebuilt when the tree, the order or a visibility changes. Position objects carry out moves
 * through their setters; during loading, target places are kept in Stored fields and the view
 * applies them afterwards, bands before columns. Actual visibility is saved before a change and
 * compared after it, so the view is told about real differences.
 */
#include "gridviews/cxGridBandedTableView.h"

#include <algorithm>

#include "gridviews/cxGridBandedTableViewInfo.h"
#include "gridviews/internal/cxGridViewPropertyUtils.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {

const TcxResourceStringRec scxGridBandEmptyCaption{"scxGridBandEmptyCaption", "<Empty caption>"};

using cxgridviews_internal::AlignmentVertType;

// An update bracket of the view (none without a view or while it is being destroyed).
class ViewUpdate {
 public:
  // The test for a null or dying view is made once here. The destructor relies on view_ alone, so
  // BeginUpdate and EndUpdate stay paired even if the state of the view changes in between.
  explicit ViewUpdate(TcxGridBandedTableView* view) : view_(view && !view->IsDestroying() ? view : nullptr) {
    if (view_) view_->BeginUpdate();
  }
  ~ViewUpdate() {
    if (view_) view_->EndUpdate();
  }
  ViewUpdate(const ViewUpdate&) = delete;
  ViewUpdate& operator=(const ViewUpdate&) = delete;

 private:
  TcxGridBandedTableView* view_;
};

// Compares addresses and does not look into the item, so a null or foreign pointer just gives -1.
// The index methods below pass this -1 on as "not in the list".
template <class T>
Integer IndexIn(const std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  return it == list.end() ? -1 : Integer(it - list.begin());
}


}  // namespace

// ---- published properties ------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxGridBandRow)
KORVAN_IMPLEMENT_CLASS(TcxGridBandRows)
KORVAN_IMPLEMENT_CLASS(TcxGridBandCustomOptions)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandOptions) {
  using O = TcxGridBandOptions;
  p.Bool("HoldOwnColumnsOnly", &O::HoldOwnColumnsOnly, &O::SetHoldOwnColumnsOnly).Default(false);
  p.Bool("Moving", &O::Moving, &O::SetMoving).Default(true);
  p.Bool("Sizing", &O::Sizing, &O::SetSizing).Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandPosition) {
  using P = TcxGridBandPosition;
  // This is the index of the parent band in the collection; -1 marks a root band.
  p.Int("BandIndex", &P::BandIndex, &P::SetBandIndex).Default(-1);
  // ColIndex is stored for child bands alone. The place of a root band among the roots already
  // follows from its order in the collection.
  p.Int("ColIndex", &P::ColIndex, &P::SetColIndex).Stored(&P::IsColIndexStored);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandStyles) {
  using S = TcxGridBandStyles;
  p.Object("Background", &S::Background, &S::SetBackground, TcxStyle::StaticClass());
  p.Object("Content", &S::Content, &S::SetContent, TcxStyle::StaticClass());
  p.Object("Header", &S::Header, &S::SetHeader, TcxStyle::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBand) {
  using B = TcxGridBand;
  // A second name for HeaderAlignmentHorz with the same getter and setter. Stored(false) keeps the
  // value from being written twice.
  p.Enum("Alignment", &B::HeaderAlignmentHorz, &B::SetHeaderAlignmentHorz, AlignmentTypeInfo()).Stored(false);
  p.Str("Caption", &B::Caption, &B::SetCaption);
  p.Enum("FixedKind", &B::FixedKind, &B::SetFixedKind,
         EnumTypeInfo("TcxGridBandFixedKind", {"fkNone", "fkLeft", "fkRight"}))
      .Default(fkNone);
  p.Enum("HeaderAlignmentHorz", &B::HeaderAlignmentHorz, &B::SetHeaderAlignmentHorz, AlignmentTypeInfo())
      .Default(taCenter);
  p.Enum("HeaderAlignmentVert", &B::HeaderAlignmentVert, &B::SetHeaderAlignmentVert, AlignmentVertType())
      .Default(vaCenter);
  p.Bool("Hidden", &B::Hidden, &B::SetHidden).Default(false);
  p.Object("Options", &B::Options, &B::SetOptions, TcxGridBandOptions::StaticClass());
  p.Object("Position", &B::Position, &B::SetPosition, TcxGridBandPosition::StaticClass());
  p.Object("Styles", &B::Styles, &B::SetStyles, TcxGridBandStyles::StaticClass());
  p.Int("Tag", &B::Tag, &B::SetTag).Default(0);
  p.Bool("Visible", &B::Visible, &B::SetVisible).Default(true);
  p.Int("Width", &B::Width, &B::SetWidth).Default(0);
}
KORVAN_IMPLEMENT_CLASS(TcxGridBands)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedColumnPosition) {
  using P = TcxGridBandedColumnPosition;
  p.Int("BandIndex", &P::BandIndex, &P::SetBandIndex);
  p.Int("ColIndex", &P::ColIndex, &P::SetColIndex);
  p.Int("LineCount", &P::LineCount, &P::SetLineCount).Default(1);
  p.Int("RowIndex", &P::RowIndex, &P::SetRowIndex);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedColumnOptions) {
  using O = TcxGridBandedColumnOptions;
  p.Bool("VertSizing", &O::VertSizing, &O::SetVertSizing).Default(true);
}
KORVAN_IMPLEMENT_CLASS(TcxGridBandedColumnStyles)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedColumn) {
  using C = TcxGridBandedColumn;
  p.Object("Position", &C::Position, &C::SetPosition, TcxGridBandedColumnPosition::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedTableOptionsBehavior) {
  using O = TcxGridBandedTableOptionsBehavior;
  p.Bool("BandHeaderHints", &O::BandHeaderHints, &O::SetBandHeaderHints).Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedTableOptionsCustomize) {
  using O = TcxGridBandedTableOptionsCustomize;
  p.Bool("BandHiding", &O::BandHiding, &O::SetBandHiding).Default(false);
  p.Bool("BandMoving", &O::BandMoving, &O::SetBandMoving).Default(true);
  p.Bool("BandSizing", &O::BandSizing, &O::SetBandSizing).Default(true);
  p.Bool("BandsQuickCustomization", &O::BandsQuickCustomization, &O::SetBandsQuickCustomization).Default(false);
  p.Int("BandsQuickCustomizationMaxDropDownCount", &O::BandsQuickCustomizationMaxDropDownCount,
        &O::SetBandsQuickCustomizationMaxDropDownCount)
      .Default(0);
  p.Bool("ColumnVertSizing", &O::ColumnVertSizing, &O::SetColumnVertSizing).Default(true);
  p.Bool("NestedBands", &O::NestedBands, &O::SetNestedBands).Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedTableOptionsView) {
  using O = TcxGridBandedTableOptionsView;
  p.Bool("BandHeaderEndEllipsis", &O::BandHeaderEndEllipsis, &O::SetBandHeaderEndEllipsis).Default(false);
  p.Int("BandHeaderHeight", &O::BandHeaderHeight, &O::SetBandHeaderHeight).Default(0);
  p.Int("BandHeaderLineCount", &O::BandHeaderLineCount, &O::SetBandHeaderLineCount).Default(1);
  p.Bool("BandHeaders", &O::BandHeaders, &O::SetBandHeaders).Default(true);
  p.Int("FixedBandSeparatorColor", &O::FixedBandSeparatorColor, &O::SetFixedBandSeparatorColor).Default(clDefault);
  p.Int("FixedBandSeparatorWidth", &O::FixedBandSeparatorWidth, &O::SetFixedBandSeparatorWidth).Default(2);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedTableViewStyles) {
  using S = TcxGridBandedTableViewStyles;
  p.Object("BandBackground", &S::BandBackground, &S::SetBandBackground, TcxStyle::StaticClass());
  p.Object("BandHeader", &S::BandHeader, &S::SetBandHeader, TcxStyle::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedTableBackgroundBitmaps) {
  using B = TcxGridBandedTableBackgroundBitmaps;
  p.Object("BandBackground", &B::BandBackground, &B::SetBandBackground, TBitmap::StaticClass());
  p.Object("BandHeader", &B::BandHeader, &B::SetBandHeader, TBitmap::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedTableViewStyleSheet) {
  using S = TcxGridBandedTableViewStyleSheet;
  p.Object("Styles", &S::Styles, &S::SetStyles, TcxGridBandedTableViewStyles::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridBandedTableView) {
  using V = TcxGridBandedTableView;
  // The properties from here on republish inherited sub-objects under their banded classes, so the
  // extra band settings are reachable through the familiar property names.
  p.Object("OptionsBehavior", &V::GetOptionsBehavior, &V::SetBandedOptionsBehavior,
           TcxGridBandedTableOptionsBehavior::StaticClass());
  p.Object("OptionsCustomize", &V::GetOptionsCustomize, &V::SetBandedOptionsCustomize,
           TcxGridBandedTableOptionsCustomize::StaticClass());
  p.Object("OptionsView", &V::GetOptionsView, &V::SetBandedOptionsView, TcxGridBandedTableOptionsView::StaticClass());
  p.Object("Styles", &V::GetStyles, &V::SetBandedStyles, TcxGridBandedTableViewStyles::StaticClass());
  p.Object("BackgroundBitmaps", &V::GetBackgroundBitmaps, &V::SetBandedBackgroundBitmaps,
           TcxGridBandedTableBackgroundBitmaps::StaticClass());
}

// ---- band rows -------------------------------------------------------------------------------------

TcxGridBandedColumn* TcxGridBandRow::Items(Integer i) const { return CheckedItem(columns_, i); }

TcxGridBandedColumn* TcxGridBandRow::VisibleItems(Integer i) const { return CheckedItem(visibleColumns_, i); }

Integer TcxGridBandRow::IndexOf(const TcxGridBandedColumn* column) const { return IndexIn(columns_, column); }

Integer TcxGridBandRow::VisibleIndexOf(const TcxGridBandedColumn* column) const {
  return IndexIn(visibleColumns_, column);
}

Integer TcxGridBandRow::Index() const { return owner_->IndexOf(this); }

Integer TcxGridBandRow::VisibleIndex() const { return owner_->VisibleIndexOf(this); }

// The test i >= 0 matters when no row is visible: VisibleIndex is then -1 and VisibleCount() - 1
// is -1 too, and a hidden row would pass as the last one.
bool TcxGridBandRow::IsLast() const {
  const Integer i = VisibleIndex();
  return i >= 0 && i == owner_->VisibleCount() - 1;
}

// The tallest visible column sets the height of the row, with 1 as the floor. Columns with line
// counts 1, 3 and 2 give 3; a row without visible columns still gives 1.
Integer TcxGridBandRow::LineCount() const {
  Integer n = 1;
  for (TcxGridBandedColumn* c : visibleColumns_) n = std::max(n, c->Position()->LineCount());
  return n;
}

// For a hidden row VisibleIndex is -1, the loop in LineOffset does not run and the result is 0.
Integer TcxGridBandRow::LineOffset() const { return owner_->LineOffset(VisibleIndex()); }

Integer TcxGridBandRow::Width() const {
  Integer w = 0;
  for (TcxGridBandedColumn* c : visibleColumns_) w += c->Width();
  return w;
}

// Asks for the column's own Visible flag, not whether its band is shown. The order of columns_ is
// kept, so a visible index never reverses two columns.
void TcxGridBandRow::RefreshVisibleItems() {
  visibleColumns_.clear();
  for (TcxGridBandedColumn* c : columns_)
    if (c->Visible()) visibleColumns_.push_back(c);
}

// The rows belong to this object; the columns listed in them do not and are left alone.
TcxGridBandRows::~TcxGridBandRows() {
  for (TcxGridBandRow* row : items_) delete row;
}

TcxGridBandRow* TcxGridBandRows::Items(Integer i) const { return CheckedItem(items_, i); }

TcxGridBandRow* TcxGridBandRows::VisibleItems(Integer i) const { return CheckedItem(visibleItems_, i); }

Integer TcxGridBandRows::IndexOf(const TcxGridBandRow* row) const { return IndexIn(items_, row); }

Integer TcxGridBandRows::VisibleIndexOf(const TcxGridBandRow* row) const { return IndexIn(visibleItems_, row); }

Integer TcxGridBandRows::Width() const {
  Integer w = 0;
  for (TcxGridBandRow* row : visibleItems_) w += row->Width();
  return w;
}

// Sums the heights of the visible rows above visibleIndex. With heights 1, 3 and 2, index 2 gives
// 4; an index past the end gives the total of 6, and a negative one gives 0.
Integer TcxGridBandRows::LineOffset(Integer visibleIndex) const {
  Integer n = 0;
  for (Integer i = 0; i < visibleIndex && i < VisibleCount(); ++i) n += visibleItems_[size_t(i)]->LineCount();
  return n;
}

Integer TcxGridBandRows::VisibleRowAtLine(Integer line) const {
  Integer offset = 0;
  for (Integer i = 0; i < VisibleCount(); ++i) {
    const Integer n = visibleItems_[size_t(i)]->LineCount();
    if (line >= offset && line < offset + n) return i;
    offset += n;
  }
  return -1;
}

Integer TcxGridBandRows::IndexOfColumn(const TcxGridBandedColumn* column) const {
  for (Integer i = 0; i < Count(); ++i)
    if (items_[size_t(i)]->IndexOf(column) != -1) return i;
  return -1;
}

// An index outside the list is clamped, so a large one appends. The row starts without columns;
// MoveColumn fills it and then refreshes the visible list once more.
TcxGridBandRow* TcxGridBandRows::Insert(Integer index) {
  index = std::clamp(index, Integer(0), Count());
  auto* row = new TcxGridBandRow(this);
  items_.insert(items_.begin() + index, row);
  RefreshVisibleItems();
  return row;
}

// Where the columns of a row have changed, the callers refresh that row's own visible list first
// and this one second.
void TcxGridBandRows::RefreshVisibleItems() {
  visibleItems_.clear();
  for (TcxGridBandRow* row : items_)
    if (row->IsVisible()) visibleItems_.push_back(row);
}

// The row index must be valid and the column must be in that row, because IndexOf feeds straight
// into erase. If the row goes, the rows below it move up by one, which callers holding a row index
// have to allow for.
void TcxGridBandRows::RemoveFromRow(TcxGridBandedColumn* column, Integer row) {
  TcxGridBandRow* r = items_[size_t(row)];
  r->columns_.erase(r->columns_.begin() + r->IndexOf(column));
  r->RefreshVisibleItems();
  // A row left without columns goes.
  if (r->columns_.empty()) {
    items_.erase(items_.begin() + row);
    delete r;
  }
  RefreshVisibleItems();
}

// Moves, adds or removes a column, depending on where it is now. Row -1 takes it out of the rows,
// a row at or past the end creates a new last row, and a row below -1 is ignored. Column -1 means
// "at the end" when the row changes, but "remove" when the row stays the same.
void TcxGridBandRows::MoveColumn(TcxGridBandedColumn* column, Integer row, Integer col) {
  const Integer r = IndexOfColumn(column);
  const Integer c = r == -1 ? -1 : items_[size_t(r)]->IndexOf(column);
  // Works on row and col by reference, so the corrected values are used from step to step. It
  // expects the column to be in no row at this point.
  auto insert = [&] {
    // After this limit row is at most Count(), and equality means one new row at the bottom. A
    // request for row 9 of 2 rows therefore creates row 2.
    row = std::min(row, Count());
    if (row == Count()) Insert(row);
    TcxGridBandRow* target = items_[size_t(row)];
    if (col == -1) col = target->Count();
    col = std::clamp(col, Integer(0), target->Count());
    target->columns_.insert(target->columns_.begin() + col, column);
    target->RefreshVisibleItems();
    RefreshVisibleItems();
  };
  if (row < -1) return;
  if (row != r) {
    if (r != -1) {
      const Integer count = Count();
      RemoveFromRow(column, r);
      // If taking the column out deleted its old row, the rows below have moved up. With rows {A},
      // {B}, {C}, moving A to row 2 leaves {B}, {C}; row becomes 1 and A joins C as asked, instead
      // of opening a new row.
      if (row > r && Count() < count) --row;
    }
    if (row == -1) return;
    insert();
    return;
  }
  // From here on the column stays in its row. Row -1 means it was in no row and should not be in
  // one; an equal col means it already has its place.
  if (row == -1 || col == c) return;
  if (c == -1) {
    insert();
    return;
  }
  if (col == -1) {
    RemoveFromRow(column, r);
    return;
  }
  if (col < -1) return;
  TcxGridBandRow* target = items_[size_t(r)];
  // The column itself is one of the Count() entries, so the last place is Count() - 1. The index
  // counts after the removal: in A, B, C, D, moving A to 2 gives B, C, A, D.
  col = std::clamp(col, Integer(0), target->Count() - 1);
  target->columns_.erase(target->columns_.begin() + c);
  target->columns_.insert(target->columns_.begin() + col, column);
  target->RefreshVisibleItems();
  RefreshVisibleItems();
}

// ---- band options, position and styles --------------------------------------------------------------

void TcxGridBandCustomOptions::Changed(Integer kind) { band_->Changed(kind); }

// A source from the same family of band options ends the chain here, as this class has nothing of
// its own to copy. Other sources go on to TPersistent::Assign.
void TcxGridBandCustomOptions::AssignFrom(TPersistent* source) {
  if (dynamic_cast<TcxGridBandCustomOptions*>(source)) return;
  TPersistent::Assign(source);
}

// Shared by the flag setters, so storing an equal value sends no change to the view.
void TcxGridBandOptions::SetFlag(bool& field, bool v) {
  if (GridStoreOption(field, v)) Changed(0);
}

// Copies through the setters, so each real difference is reported by itself.
void TcxGridBandOptions::AssignFrom(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxGridBandOptions*>(source)) {
    SetHoldOwnColumnsOnly(o->HoldOwnColumnsOnly());
    SetMoving(o->Moving());
    SetSizing(o->Sizing());
  }
  TcxGridBandCustomOptions::AssignFrom(source);
}

// The position is not kept in a field but read from the tree, so it stays right when the parent is
// renumbered.
Integer TcxGridBandPosition::BandIndex() const {
  return Band()->ParentBand() ? Band()->ParentBand()->Index() : -1;
}

// Means the place among siblings for a child and the place among root bands for a root. A root
// outside any collection has none and gives -1.
Integer TcxGridBandPosition::ColIndex() const {
  TcxGridBand* band = Band();
  if (band->ParentBand()) return band->ParentBand()->IndexOfChild(band);
  return band->Bands() ? band->Bands()->IndexOfRoot(band) : -1;
}

Integer TcxGridBandPosition::VisibleColIndex() const {
  TcxGridBand* band = Band();
  if (band->ParentBand()) return band->ParentBand()->IndexOfVisibleChild(band);
  return band->Bands() ? band->Bands()->IndexOfVisibleRoot(band) : -1;
}

bool TcxGridBandPosition::IsColIndexStored() const { return Band()->ParentBand() != nullptr; }

// Freezes the live position in the Stored fields. A later ApplyStoredBandPositions then leaves the
// band where it was unless loading has set other values in the meantime.
void TcxGridBandPosition::SaveStoredPosition() {
  StoredBandIndex = BandIndex();
  StoredColIndex = ColIndex();
}

// Makes the band a child of the band at this index, or a root for -1. The work is split:
// RemoveChildBand and AddChildBand change the tree, and this method brings the root and visible
// lists up to date and reports changes in visibility.
void TcxGridBandPosition::SetBandIndex(Integer value) {
  TcxGridBand* band = Band();
  TcxGridBands* bands = band->Bands();
  TcxGridBandedTableView* view = band->GridView();
  const bool parentDestroying = band->ParentBand() && band->ParentBand()->IsDestroying();
  // While bands are loading, the index may refer to a band that is not yet in its final place, so
  // it is just remembered. ApplyStoredBandPositions lifts this with ApplyingStoredPosition. Bands
  // being destroyed, and children of such a band, must really move and therefore skip the delay.
  if (!band->IsDestroying() && !parentDestroying && view && view->IsLoadingBands() && !band->ApplyingStoredPosition) {
    StoredBandIndex = value;
    return;
  }
  if (!bands) return;
  const bool viewDestroying = view && view->IsDestroying();
  // An index outside the collection is ignored in normal use. When the view is going away it
  // counts as -1, so that the band is still detached.
  if (value != -1 && (value < 0 || value >= bands->Count())) {
    if (!viewDestroying) return;
    value = -1;
  }
  TcxGridBand* target = value == -1 ? nullptr : bands->GetBand(value);
  if (!viewDestroying) {
    // -1 or another band of the collection; anything else is ignored.
    if (target == band) return;
    // A descendant as the new parent: the band's children first take its place (which may
    // renumber the bands: the target is found again by identity).
    if (target && band->IsAncestorOf(target)) {
      // With A above B above C, moving A under C would close a circle. B first takes the place of
      // A, after which C no longer descends from A, and the result is B above C above A.
      ViewUpdate update(view);
      band->MoveChildrenToParent();
    }
  }
  // The target's index is read afresh here, because the step above may have changed both the
  // numbering and the parent.
  if ((target ? target->Index() : -1) == BandIndex()) return;
  if (viewDestroying) {
    // In a dying view just the link to the parent is cut; there is no visibility pass and no
    // change notice.
    if (band->ParentBand()) band->ParentBand()->RemoveChildBand(band);
    return;
  }
  // This has to come before the tree is touched. UpdateActualVisibility below compares with the
  // saved state, so a band moved from a hidden parent to a visible one is reported as shown.
  band->SaveActualVisibility();
  {
    ViewUpdate update(view);
    if (band->ParentBand()) band->ParentBand()->RemoveChildBand(band);
    // Between removal and this call the band has no parent. AddChildBand appends it as the last
    // child and gives it the fixed kind of its new parent.
    if (target) target->AddChildBand(band);
    bands->RefreshRootBandsList();
    bands->RefreshVisibleBandsList();
  }
  band->UpdateActualVisibility();
  band->Changed(0);
}

void TcxGridBandPosition::SetColIndex(Integer value) {
  TcxGridBand* band = Band();
  TcxGridBands* bands = band->Bands();
  TcxGridBandedTableView* view = band->GridView();
  if (view && view->IsLoadingBands() && !band->ApplyingStoredPosition) {
    StoredColIndex = value;
    return;
  }
  // An unchanged place ends here, which also keeps needless notices from the view.
  if (!bands || value == ColIndex()) return;
  if (TcxGridBand* parent = band->ParentBand()) {
    parent->MoveChildBand(band, value);
    // The order of children shapes the list of bottom bands, which RefreshVisibleBandsList
    // rebuilds. A band that is not shown is not in that list, so the rebuild can be left out.
    if (band->IsActuallyVisible()) bands->RefreshVisibleBandsList();
    band->Changed(2);
    return;
  }
  // A root band: its place among the root bands is its collection order.
  if (view && view->IsDestroying()) return;
  // The band takes the collection index of the root now at the wanted place. With roots R0, R1, R2
  // and a child C between R0 and R1, moving R0 to 1 uses index 2 of R1 and gives C, R1, R0, R2.
  // Clamping may lead back to the present place, hence the second comparison.
  value = std::clamp(value, Integer(0), bands->GetRootBandCount() - 1);
  if (value != ColIndex()) band->SetIndex(bands->GetRootBand(value)->Index());
}

void TcxGridBandPosition::AssignFrom(TPersistent* source) {
  if (auto* p = dynamic_cast<TcxGridBandPosition*>(source)) {
    // The parent has to be set before the column index, since that index counts among the siblings
    // under the new parent.
    SetBandIndex(p->BandIndex());
    SetColIndex(p->ColIndex());
  }
  TcxGridBandCustomOptions::AssignFrom(source);
}

TcxGridBandStyles::TcxGridBandStyles(TPersistent* owner)
    : TcxCustomGridStyles(owner), band_(dynamic_cast<TcxGridBand*>(owner)) {}

TcxCustomGridView* TcxGridBandStyles::GridView() const { return Band() ? Band()->GridView() : nullptr; }

// The defaults of a band are the view's band and content styles. Without a view there is nothing
// to ask, so the base class decides.
void TcxGridBandStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxGridBandedTableView* view = Band() ? Band()->GridView() : nullptr;
  if (!view) {
    TcxCustomGridStyles::DefaultViewParams(index, data, params);
    return;
  }
  TcxGridBandedTableViewStyles* styles = view->GetStyles();
  switch (index) {
    case bsBackground:
      styles->ResolveViewParams(TcxGridBandedTableViewStyles::vsBandBackground, nullptr, nullptr, params);
      break;
    case bsContent:
      // The record is passed on so that the view can choose by record; the item is null because
      // the request is for the band as a whole.
      styles->GetContentParams(dynamic_cast<TcxCustomGridRecord*>(data), nullptr, params);
      break;
    // Goes through the view's method and not directly to its style, so the view's
    // OnGetBandHeaderStyle handler is asked as well.
    case bsHeader: styles->GetBandHeaderParams(Band(), params); break;
    default: TcxCustomGridStyles::DefaultViewParams(index, data, params);
  }
}

void TcxGridBandStyles::GetBackgroundParams(TcxStyleParams& params) {
  ResolveViewParams(bsBackground, nullptr, nullptr, params);
}

// The item is ignored on purpose of the signature: band content is resolved by record, and all
// columns of the band get the same answer for it.
void TcxGridBandStyles::GetContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem*,
                                         TcxStyleParams& params) {
  ResolveViewParams(bsContent, record, nullptr, params);
}

// The handler may put a style into the variable; without a handler it stays null. The sender is
// null when the band has no view.
void TcxGridBandStyles::GetHeaderParams(TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetHeaderStyle) OnGetHeaderStyle(Band() ? Band()->GridView() : nullptr, Band(), style);
  ResolveViewParams(bsHeader, nullptr, style, params);
}

void TcxGridBandStyles::AssignFrom(TPersistent* source) {
  TcxCustomGridStyles::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxGridBandStyles*>(source)) OnGetHeaderStyle = s->OnGetHeaderStyle;
}

// ---- the band ------------------------------------------------------------------------------------------

TcxGridBand::TcxGridBand(TCollection* collection) : TCollectionItem(collection) {
  // The base constructor has already been given the collection, so Bands() works below. The
  // sub-objects are made before the lists are rebuilt and the customization form is refreshed,
  // because both may look at the new band.
  rows_ = new TcxGridBandRows(this);
  options_ = new TcxGridBandOptions(this);
  position_ = new TcxGridBandPosition(this);
  styles_ = new TcxGridBandStyles(this);
  if (TcxGridBands* bands = Bands()) {
    // The number identifies the band independently of its index. GetStoringName and FindBandByID
    // build on it, so it must not change when bands are reordered.
    id_ = bands->nextID_++;
    bands->RefreshLists();
    if (TcxGridBandedTableView* view = bands->GridView())
      if (view->Controller()) view->Controller()->RefreshCustomizationForm();
  }
}

// Detaches the band from tree, columns, collection and lists, in that order, and frees its own
// parts in between. What happens to children and columns depends on whether the view lives on.
TcxGridBand::~TcxGridBand() {
  TcxGridBands* bands = Bands();
  TcxGridBandedTableView* view = GridView();
  // Must come first: SetBandIndex looks at this state, and without it a band destroyed during
  // loading would merely note the new parent and leave the children attached.
  destroying_ = true;
  if (view && !view->IsDestroying() && bands) {
    view->BeginUpdate();
    // The bracket closes at the end of this block, before the sub-objects are deleted, and does so
    // with CancelUpdate instead of EndUpdate.
    Finally cancel{[view] { view->CancelUpdate(); }};
    // The children take this band's place; the columns leave it.
    MoveChildrenToParent();
    // Counts down because each SetBandIndex(-1) takes the column out of this very list.
    for (Integer i = ColumnCount() - 1; i >= 0; --i) Columns(i)->Position()->SetBandIndex(-1);
    position_->SetBandIndex(-1);
  } else {
    // The view is going or there is none, so pointers are cut without moving anything. Columns
    // must not keep band_: their destructor calls SetBandIndex(-1), which would otherwise reach
    // into a deleted band.
    if (parent_) parent_->RemoveChildBand(this);
    for (TcxGridBand* child : children_) child->parent_ = nullptr;
    for (TcxGridBandedColumn* column : columns_) column->Position()->band_ = nullptr;
  }
  delete styles_;
  delete position_;
  delete options_;
  delete rows_;
  rows_ = nullptr;
  if (bands) {
    // The band leaves the collection before RefreshLists, or the rebuilt lists would still contain
    // it. The local copy of bands is needed because Bands() finds no collection after this call.
    SetCollection(nullptr);
    // The number is given back if it was the latest one. With next number 5, destroying band 4
    // frees 4 again, while destroying band 2 leaves a gap.
    if (id_ == bands->nextID_ - 1) --bands->nextID_;
    bands->RefreshLists();
    if (view && !view->IsDestroying() && view->Controller()) view->Controller()->RefreshCustomizationForm();
  }
}

TcxGridBands* TcxGridBand::Bands() const { return dynamic_cast<TcxGridBands*>(Collection()); }

TcxGridBandedTableView* TcxGridBand::GridView() const { return Bands() ? Bands()->GridView() : nullptr; }

Integer TcxGridBand::IndexOfChild(const TcxGridBand* band) const { return IndexIn(children_, band); }

Integer TcxGridBand::IndexOfVisibleChild(const TcxGridBand* band) const { return IndexIn(visibleChildren_, band); }

void TcxGridBand::SetCaption(const String& v) {
  if (GridStoreOption(caption_, v)) Changed(1);
}

void TcxGridBand::SetHeaderAlignmentHorz(TAlignment v) {
  if (GridStoreOption(alignmentHorz_, v)) Changed(1);
}

void TcxGridBand::SetHeaderAlignmentVert(TcxAlignmentVert v) {
  if (GridStoreOption(alignmentVert_, v)) Changed(1);
}

void TcxGridBand::SetHidden(bool v) {
  if (GridStoreOption(hidden_, v)) VisibleForCustomizationChanged();
}

void TcxGridBand::SetTag(Integer v) {
  if (GridStoreOption(tag_, v)) Changed(0);
}

// Negative widths become 0, and GetWidthOwner reads 0 as "no width of its own".
void TcxGridBand::SetWidth(Integer v) {
  if (GridStoreOption(width_, std::max<Integer>(v, 0))) Changed(2);
}

// A whole subtree shares one fixed kind, so the new kind is passed down to the children and
// checked against the parent.
void TcxGridBand::SetFixedKind(TcxGridBandFixedKind v) {
  if (fixedKind_ == v) return;
  // Stored before the children are called: they compare themselves with this value, and with the
  // old one they would all break away and become root bands.
  fixedKind_ = v;
  TcxGridBandedTableView* view = GridView();
  {
    ViewUpdate update(view);
    for (TcxGridBand* child : children_) child->SetFixedKind(v);
    if (view) view->RefreshVisibleItemsList();
    if (Bands()) Bands()->RefreshVisibleBandsList();
    // A child band of another kind than its parent becomes a root band.
    if (parent_ && parent_->fixedKind_ != v) position_->SetBandIndex(-1);
  }
  Changed(0);
}

// The visibility of a band reaches down to its child bands and columns, so the change is framed by
// saving and updating the actual visibility of the subtree.
void TcxGridBand::SetVisible(bool v) {
  if (visible_ == v) return;
  TcxGridBandedTableView* view = GridView();
  {
    ViewUpdate update(view);
    // Has to run while visible_ still holds the old value, as the later comparison would otherwise
    // find no difference.
    SaveActualVisibility();
    visible_ = v;
    // The parent's list comes before RefreshVisibleBandsList, which walks the visible children to
    // collect the bottom bands.
    if (parent_) parent_->RefreshVisibleChildBandsList();
    if (view) view->RefreshVisibleItemsList();
    if (Bands()) Bands()->RefreshVisibleBandsList();
    UpdateActualVisibility();
    if (view && view->Controller()) view->Controller()->RefreshCustomizationForm();
  }
  Changed(0);
}

// Copies the settings and events but not the number of the band; TcxGridBands::Assign takes care
// of that.
void TcxGridBand::Assign(TPersistent* source) {
  auto* b = dynamic_cast<TcxGridBand*>(source);
  if (!b) {
    TCollectionItem::Assign(source);
    return;
  }
  SetHeaderAlignmentHorz(b->HeaderAlignmentHorz());
  SetHeaderAlignmentVert(b->HeaderAlignmentVert());
  SetCaption(b->Caption());
  // The fixed kind comes before the position. Setting it can turn a child into a root band, and
  // placing it under a parent afterwards restores both the link and the parent's kind.
  SetFixedKind(b->FixedKind());
  SetHidden(b->Hidden());
  options_->AssignFrom(b->Options());
  position_->AssignFrom(b->Position());
  styles_->AssignFrom(b->Styles());
  SetTag(b->Tag());
  SetVisible(b->Visible());
  SetWidth(b->Width());
  OnHeaderClick = b->OnHeaderClick;
  OnGetStoredProperties = b->OnGetStoredProperties;
  OnGetStoredPropertyValue = b->OnGetStoredPropertyValue;
  OnSetStoredPropertyValue = b->OnSetStoredPropertyValue;
}

// Gives unnamed bands a readable text without touching the stored caption, which stays empty.
String TcxGridBand::DisplayName() const {
  return caption_.empty() ? LoadReplaceableResString(scxGridBandEmptyCaption) : caption_;
}

// Changes the order in the collection, on which the visible, root and leaf lists are based. The
// order of children inside a parent is separate and is not affected.
void TcxGridBand::SetIndex(Integer value) {
  const Integer old = Index();
  TCollectionItem::SetIndex(value);
  // The base call may leave the index as it was; then no list is rebuilt and no notice is sent.
  if (Index() == old) return;
  if (TcxGridBands* bands = Bands()) {
    if (visible_) bands->RefreshVisibleBandsList();
    bands->RefreshRootBandsList();
    bands->RefreshLeafBandsList();
  }
  Changed(0);
}

// Counts the ancestors: a root band has level 0, its child 1.
Integer TcxGridBand::GetLevel() const {
  Integer n = 0;
  for (TcxGridBand* b = parent_; b; b = b->parent_) ++n;
  return n;
}

Integer TcxGridBand::GetVisibleIndex() const { return Bands() ? Bands()->IndexOfVisible(this) : -1; }

Integer TcxGridBand::GetBottomIndex() const { return Bands() ? Bands()->IndexOfBottom(this) : -1; }

// A band without children is empty when it shows no rows. A band with children is empty when none
// of them is visible.
bool TcxGridBand::IsEmpty() const {
  if (IsBottom() && children_.empty()) return rows_->VisibleCount() == 0;
  return visibleChildren_.empty();
}

bool TcxGridBand::IsFirst() const {
  return Bands() && Bands()->GetBottomBandCount() > 0 && Bands()->GetBottomBand(0) == this;
}

bool TcxGridBand::IsLast() const {
  const TcxGridBands* bands = Bands();
  return bands && bands->GetBottomBandCount() > 0 && bands->GetBottomBand(bands->GetBottomBandCount() - 1) == this;
}

// A hidden band has the visible place -1 and so is never the last one, not even where no sibling
// is visible.
bool TcxGridBand::IsLastVisibleSibling() const {
  const Integer i = position_->VisibleColIndex();
  const Integer count = parent_ ? parent_->GetVisibleChildBandCount() : (Bands() ? Bands()->GetVisibleRootBandCount() : 0);
  return i >= 0 && i == count - 1;
}

// Being last among the siblings is not enough: the parent and all further ancestors must be last
// on their levels too.
bool TcxGridBand::IsRightmost() const {
  if (!IsLastVisibleSibling()) return false;
  return !parent_ || parent_->IsRightmost();
}

// The search starts at the band itself, so a band counts as its own ancestor here. Null gives
// false.
bool TcxGridBand::IsAncestorOf(const TcxGridBand* band) const {
  for (; band; band = band->parent_)
    if (band == this) return true;
  return false;
}

// Follows the first visible child down. If no child is visible it returns the band itself, a case
// AddChildBand has to handle.
TcxGridBand* TcxGridBand::GetFirstBottomDescendant() {
  TcxGridBand* b = this;
  while (!b->visibleChildren_.empty()) b = b->visibleChildren_.front();
  return b;
}

TcxGridBand* TcxGridBand::GetRootBand() {
  TcxGridBand* b = this;
  while (b->parent_) b = b->parent_;
  return b;
}

// Looks for the nearest ancestor with a width set. The band's own width is not considered.
TcxGridBand* TcxGridBand::GetWidthOwner() const {
  for (TcxGridBand* b = parent_; b; b = b->parent_)
    if (b->width_ != 0) return b;
  return nullptr;
}

// A fixed width is also the lower limit. Otherwise an empty band keeps 20, as it has no visible
// content to take a width from.
Integer TcxGridBand::GetMinWidth() const {
  if (HasFixedWidth()) return width_;
  return IsEmpty() ? 20 : 0;
}

// Built from the number and not the index, so saved layouts still find the band after it has been
// moved.
String TcxGridBand::GetStoringName() const { return "Band" + IntToStr(id_); }

bool TcxGridBand::GetStoredProperties(TStrings* list) {
  for (const char* name : {"Width", "Visible", "Index", "BandIndex", "ColIndex"}) list->Add(name);
  if (OnGetStoredProperties) OnGetStoredProperties(this, list);
  return true;
}

// Unknown names go to the handler; without one, value is left as it came in.
void TcxGridBand::GetStoredPropertyValue(const String& name, Variant& value) {
  if (name == "Width")
    value = Variant(width_);
  else if (name == "Visible")
    value = Variant(visible_);
  else if (name == "Index")
    value = Variant(Index());
  else if (name == "BandIndex")
    value = Variant(position_->BandIndex());
  else if (name == "ColIndex")
    value = Variant(position_->ColIndex());
  else if (OnGetStoredPropertyValue)
    OnGetStoredPropertyValue(this, name, value);
}

// Width, visibility and index take effect at once. Parent and column index are just noted, because
// they refer to other bands that may still change; EndLoadingLayout applies them together.
void TcxGridBand::SetStoredPropertyValue(const String& name, const Variant& value) {
  if (name == "Width")
    SetWidth(value.AsInteger());
  else if (name == "Visible")
    SetVisible(value.AsBoolean());
  else if (name == "Index")
    SetIndex(value.AsInteger());
  else if (name == "BandIndex")
    position_->StoredBandIndex = value.AsInteger();
  else if (name == "ColIndex")
    position_->StoredColIndex = value.AsInteger();
  else if (OnSetStoredPropertyValue)
    OnSetStoredPropertyValue(this, name, value);
}

// Refuses when a root band is asked about and at most one root is visible, so that the view does
// not lose its last band. Child bands may be hidden freely.
bool TcxGridBand::CanHide() const {
  return !(IsRoot() && Bands() && Bands()->GetVisibleRootBandCount() <= 1);
}

// Both the view's setting and the band's own have to allow it.
bool TcxGridBand::CanMove() const {
  TcxGridBandedTableView* view = GridView();
  return view && view->GetOptionsCustomize()->BandMoving() && options_->Moving();
}

bool TcxGridBand::CanSize() const {
  TcxGridBandedTableView* view = GridView();
  return !HasFixedWidth() && view && view->GetOptionsCustomize()->BandSizing();
}

void TcxGridBand::Changed(Integer kind) {
  if (TcxGridBandedTableView* view = GridView()) view->Changed(kind);
}

// Every ancestor has to be visible as well, so hiding one band hides its whole subtree without
// changing the flags below.
bool TcxGridBand::IsActuallyVisible() const { return visible_ && (!parent_ || parent_->IsActuallyVisible()); }

void TcxGridBand::VisibleForCustomizationChanged() {
  TcxGridBandedTableView* view = GridView();
  if (view && view->Controller()) view->Controller()->RefreshCustomizationForm();
  Changed(0);
}

void TcxGridBand::DoHeaderClick() {
  if (OnHeaderClick) OnHeaderClick(this);
}

// Checks the children's own flags alone. If this band is hidden itself, the list still names the
// children that would be shown with it.
void TcxGridBand::RefreshVisibleChildBandsList() {
  visibleChildren_.clear();
  for (TcxGridBand* b : children_)
    if (b->visible_) visibleChildren_.push_back(b);
}

// Appends a child and gives it this band's fixed kind. Columns live in leaf bands, so if this was
// a leaf they move on to a leaf below. The root and visible lists of the collection are left to
// the caller.
void TcxGridBand::AddChildBand(TcxGridBand* band) {
  const bool wasLeaf = children_.empty();
  if (wasLeaf)
    for (TcxGridBandedColumn* c : columns_) c->SaveActualVisibility();
  band->parent_ = this;
  children_.push_back(band);
  RefreshVisibleChildBandsList();
  if (wasLeaf && Bands()) {
    Bands()->RefreshLeafBandsList();
    // The columns go to the first leaf under the new child, keeping their places.
    TcxGridBand* receiver = GetFirstBottomDescendant();
    // With a hidden child the search along visible bands stops at this band. The columns must
    // leave it all the same, so the way down goes through the first children, visible or not.
    if (receiver == this) {
      receiver = band;
      while (!receiver->children_.empty()) receiver = receiver->children_.front();
    }
    // Rows are taken from the front, since a source row disappears with its last column, while i
    // counts the target rows. From {A, B} and {C}, A and B go to row 0 at places 0 and 1, then C
    // goes to row 1.
    for (Integer i = 0; rows_->Count() > 0; ++i) {
      TcxGridBandRow* row = rows_->Items(0);
      // The count is read beforehand because the row is deleted when its last column leaves; that
      // is also why the inner loop fetches Items(0) again each time.
      const Integer n = row->Count();
      if (n == 0) {
        rows_->items_.erase(rows_->items_.begin());
        delete row;
        rows_->RefreshVisibleItems();
        // An empty source row takes no number in the target, so the numbering there stays without
        // gaps.
        --i;
        continue;
      }
      for (Integer j = 0; j < n; ++j) receiver->MoveColumn(rows_->Items(0)->Items(0), i, j);
    }
  }
  // Comes after the parent link and passes the parent's own kind, so SetFixedKind sees equal kinds
  // and does not split the child off again.
  band->SetFixedKind(fixedKind_);
}

// Leaves the child without a parent. When the last child goes this band is a leaf again, which
// changes the leaf list; refreshing the root and visible lists is up to the caller.
void TcxGridBand::RemoveChildBand(TcxGridBand* band) {
  band->parent_ = nullptr;
  auto it = std::find(children_.begin(), children_.end(), band);
  if (it != children_.end()) children_.erase(it);
  RefreshVisibleChildBandsList();
  if (children_.empty() && Bands()) Bands()->RefreshLeafBandsList();
}

// The index counts among the siblings without the moved band, so the largest valid value appends
// it. A band that is not a child here is ignored.
void TcxGridBand::MoveChildBand(TcxGridBand* band, Integer index) {
  auto it = std::find(children_.begin(), children_.end(), band);
  if (it == children_.end()) return;
  children_.erase(it);
  index = std::clamp(index, Integer(0), Integer(children_.size()));
  children_.insert(children_.begin() + index, band);
  RefreshVisibleChildBandsList();
}

// Puts the children in front of this band in its own parent. Going backwards keeps their order:
// with siblings A, B, C and children X, Y of B, Y is placed first, giving A, Y, B, C, and then X,
// giving A, X, Y, B, C. Both indices are read before anything moves.
void TcxGridBand::MoveChildrenToParent() {
  const Integer bandIndex = position_->BandIndex(), colIndex = position_->ColIndex();
  for (Integer i = ChildBandCount() - 1; i >= 0; --i) {
    TcxGridBand* child = children_[size_t(i)];
    child->position_->SetBandIndex(bandIndex);
    child->position_->SetColIndex(colIndex);
  }
}

void TcxGridBand::AddColumn(TcxGridBandedColumn* column) {
  columns_.push_back(column);
  column->Position()->band_ = this;
  // The column starts at the end of row 0, which is created if the band has no rows yet.
  // MoveColumn or the position setters then give it its real place.
  rows_->MoveColumn(column, 0, -1);
}

// Undoes AddColumn in all three places: the rows, the column's band pointer and the list of
// columns.
void TcxGridBand::RemoveColumn(TcxGridBandedColumn* column) {
  rows_->MoveColumn(column, -1, -1);
  column->Position()->band_ = nullptr;
  auto it = std::find(columns_.begin(), columns_.end(), column);
  if (it != columns_.end()) columns_.erase(it);
}

void TcxGridBand::MoveColumn(TcxGridBandedColumn* column, Integer row, Integer col) {
  // Does nothing if the column is already here. Otherwise it brings the column in at the end of
  // row 0, and the next line moves it from there.
  column->Position()->SetBandIndex(Index());
  rows_->MoveColumn(column, row, col);
}

// Notes the present state of the band, its columns and all bands below. It has to be paired with
// UpdateActualVisibility after the change.
void TcxGridBand::SaveActualVisibility() {
  actuallyVisibleCache_ = IsActuallyVisible();
  for (TcxGridBandedColumn* c : columns_) c->SaveActualVisibility();
  for (TcxGridBand* child : children_) child->SaveActualVisibility();
}

// Compares the subtree with the state saved before and reports the differences. The new state is
// stored before the notice goes out, so a nested pass does not report it again.
void TcxGridBand::UpdateActualVisibility() {
  const bool now = IsActuallyVisible();
  if (now != actuallyVisibleCache_) {
    actuallyVisibleCache_ = now;
    if (Bands()) Bands()->BandVisibilityChanged(this, now);
  }
  for (TcxGridBand* child : children_) child->UpdateActualVisibility();
  // Walks a copy of the list, because the notice to the view can lead to columns being added to or
  // removed from this band.
  for (TcxGridBandedColumn* c : std::vector<TcxGridBandedColumn*>(columns_)) c->CheckActualVisibility();
}

// ---- the bands --------------------------------------------------------------------------------------------

TcxGridBands::TcxGridBands(TcxGridBandedTableView* view)
    : TOwnedCollection(view, TcxGridBand::StaticClass()), view_(view) {}

TcxGridBands::~TcxGridBands() {
  // The bands go without reaching back into the tree or the view.
  for (Integer i = 0; i < Count(); ++i) {
    // All links are cut in a first pass over the bands, so that Clear can delete them in any order
    // without one reaching into another that is already gone.
    TcxGridBand* band = GetBand(i);
    band->destroying_ = true;
    band->parent_ = nullptr;
    band->children_.clear();
    band->visibleChildren_.clear();
    for (TcxGridBandedColumn* column : band->columns_) column->Position()->band_ = nullptr;
    band->columns_.clear();
  }
  leaf_.clear();
  root_.clear();
  visible_.clear();
  visibleRoot_.clear();
  bottom_.clear();
  // Each band destructor still rebuilds the lists of this collection. With view_ null,
  // RefreshVisibleBandsList no longer asks the view for a size change.
  view_ = nullptr;
  Clear();
}

// Searches by the lasting number, not by the index; -1 or a number no longer in use gives null.
TcxGridBand* TcxGridBands::FindBandByID(Integer id) const {
  for (Integer i = 0; i < Count(); ++i)
    if (GetBand(i)->ID() == id) return GetBand(i);
  return nullptr;
}

Integer TcxGridBands::IndexOfVisible(const TcxGridBand* band) const { return IndexIn(visible_, band); }

Integer TcxGridBands::IndexOfVisibleRoot(const TcxGridBand* band) const { return IndexIn(visibleRoot_, band); }

Integer TcxGridBands::IndexOfRoot(const TcxGridBand* band) const { return IndexIn(root_, band); }

Integer TcxGridBands::IndexOfBottom(const TcxGridBand* band) const { return IndexIn(bottom_, band); }

// The bottom list runs from left to right, so this is the leftmost band that shows a row. Bands
// without visible rows are passed over.
TcxGridBand* TcxGridBands::GetFirstBandWithRows() const {
  for (TcxGridBand* b : bottom_)
    if (b->Rows()->VisibleCount() > 0) return b;
  return nullptr;
}

TcxGridBand* TcxGridBands::GetLastBandWithRows() const {
  for (auto it = bottom_.rbegin(); it != bottom_.rend(); ++it)
    if ((*it)->Rows()->VisibleCount() > 0) return *it;
  return nullptr;
}

// Height is counted in rows here, not lines: bottom bands with 2 and 3 visible rows give 3.
// IsBottommostInView compares against this.
Integer TcxGridBands::GetMaxRowCount() const {
  Integer n = 0;
  for (TcxGridBand* b : bottom_) n = std::max(n, b->Rows()->VisibleCount());
  return n;
}

// A bit set: 1 for left-fixed bands, 2 for right-fixed ones, so both together give 3 and neither
// gives 0.
Integer TcxGridBands::GetFixedKinds() const { return (leftCount_ > 0 ? 1 : 0) + (rightCount_ > 0 ? 2 : 0); }

namespace {

// Relies on the order left, unfixed, right in the visible lists. With 7 bands, 2 left and 1 right,
// the kinds start at 0, 2 and 6.
Integer FirstIndexOf(TcxGridBandFixedKind kind, Integer left, Integer right, Integer count) {
  switch (kind) {
    case fkLeft: return 0;
    case fkNone: return left;
    default: return count - right;
  }
}

// For the same 7 bands the kinds end at 1, 5 and 6. A kind without bands ends one before its
// start, for example 0 and -1 for left, so a loop from first to last does not run.
Integer LastIndexOf(TcxGridBandFixedKind kind, Integer left, Integer right, Integer count) {
  switch (kind) {
    case fkLeft: return left - 1;
    case fkNone: return count - right - 1;
    default: return count - 1;
  }
}

}  // namespace

Integer TcxGridBands::GetFirstVisibleIndex(TcxGridBandFixedKind kind) const {
  return FirstIndexOf(kind, leftCount_, rightCount_, GetVisibleCount());
}

Integer TcxGridBands::GetLastVisibleIndex(TcxGridBandFixedKind kind) const {
  return LastIndexOf(kind, leftCount_, rightCount_, GetVisibleCount());
}

Integer TcxGridBands::GetFirstVisibleRootIndex(TcxGridBandFixedKind kind) const {
  return FirstIndexOf(kind, rootLeftCount_, rootRightCount_, GetVisibleRootBandCount());
}

Integer TcxGridBands::GetLastVisibleRootIndex(TcxGridBandFixedKind kind) const {
  return LastIndexOf(kind, rootLeftCount_, rootRightCount_, GetVisibleRootBandCount());
}

// Rebuilds the visible, visible root and bottom lists with their counters in one go, since each is
// derived from the one before. The visible child lists of the bands must be up to date already.
void TcxGridBands::RefreshVisibleBandsList() {
  visible_.clear();
  leftCount_ = rightCount_ = 0;
  for (Integer i = 0; i < Count(); ++i) {
    TcxGridBand* b = GetBand(i);
    if (!b->IsActuallyVisible()) continue;
    // The insert positions keep three groups in collection order in a single pass. From N1, R1,
    // L1, N2 come N1; then N1, R1; then L1, N1, R1; and finally L1, N1, N2, R1.
    switch (b->FixedKind()) {
      case fkLeft: visible_.insert(visible_.begin() + leftCount_++, b); break;
      case fkNone: visible_.insert(visible_.end() - rightCount_, b); break;
      case fkRight:
        visible_.push_back(b);
        ++rightCount_;
        break;
    }
  }
  visibleRoot_.clear();
  rootLeftCount_ = rootRightCount_ = 0;
  // Picks the roots out of the grouped list, so they are grouped in the same way and the index
  // helpers work on them too.
  for (TcxGridBand* b : visible_) {
    if (!b->IsRoot()) continue;
    visibleRoot_.push_back(b);
    if (b->FixedKind() == fkLeft) ++rootLeftCount_;
    if (b->FixedKind() == fkRight) ++rootRightCount_;
  }
  bottom_.clear();
  // Goes down depth first through the visible children. The bottom list therefore follows the
  // order within each parent, not the collection order. A std::function is used so that the lambda
  // can call itself.
  std::function<void(TcxGridBand*)> collect = [&](TcxGridBand* b) {
    if (b->IsBottom()) {
      bottom_.push_back(b);
      return;
    }
    for (Integer i = 0; i < b->GetVisibleChildBandCount(); ++i) collect(b->GetVisibleChildBand(i));
  };
  for (TcxGridBand* b : visibleRoot_) collect(b);
  // What is visible decides the layout, so the view is asked for a size change, unless it is being
  // destroyed.
  if (view_ && !view_->IsDestroying()) view_->QueueSizeChange(false, false);
}

void TcxGridBands::RefreshRootBandsList() {
  root_.clear();
  for (Integer i = 0; i < Count(); ++i)
    if (GetBand(i)->IsRoot()) root_.push_back(GetBand(i));
}

// Hidden children count here as well: a band whose children are all hidden is still not a leaf.
void TcxGridBands::RefreshLeafBandsList() {
  leaf_.clear();
  for (Integer i = 0; i < Count(); ++i)
    if (GetBand(i)->ChildBandCount() == 0) leaf_.push_back(GetBand(i));
}

void TcxGridBands::RefreshLists() {
  RefreshVisibleBandsList();
  RefreshRootBandsList();
  RefreshLeafBandsList();
}

// Matches bands by their number, so existing band objects survive and are updated. New ones are
// added, surplus ones freed, and the tree is built at the very end.
void TcxGridBands::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxGridBands*>(source);
  if (!src) {
    TOwnedCollection::Assign(source);
    return;
  }
  if (src == this) return;
  // While this is set, IsLoadingBands is true and the position setters just note their values.
  // Parents are given by index, and those indices are not final until all bands are in place.
  if (view_) view_->SetAssigningBands(true);
  {
    Finally restore{[&] { if (view_) view_->SetAssigningBands(false); }};
    for (Integer i = 0; i < src->Count(); ++i) {
      TcxGridBand* from = src->GetBand(i);
      TcxGridBand* band = FindBandByID(from->ID());
      if (!band) {
        band = Add();
        // The new band takes the source's number.
        if (band->id_ == nextID_ - 1) --nextID_;
        band->id_ = from->ID();
      }
      // Gives the band the same index as in the source, so that the noted parent indices mean the
      // same bands. Bands the source lacks are pushed to the end, where the loop below frees them.
      band->SetIndex(i);
      band->Assign(from);
    }
    while (Count() > src->Count()) GetBand(Count() - 1)->Free();
  }
  // Runs after the assigning state has been reset and the surplus bands are gone.
  if (view_) view_->ApplyStoredBandPositions();
  // Copied last, because adding and freeing bands above changes the counter.
  nextID_ = src->nextID_;
}

TObject* TcxGridBands::CreateStoredObject(const String&, const String& className) {
  return className == "TcxGridBand" ? Add() : nullptr;
}

void TcxGridBands::DeleteStoredObject(const String&, TObject* object) {
  if (object) object->Free();
}

// The names are built from the band numbers, and the band itself goes along as the object behind
// each name.
void TcxGridBands::GetStoredChildren(TStringList* list) {
  for (Integer i = 0; i < Count(); ++i) list->AddObject(GetBand(i)->GetStoringName(), GetBand(i));
}

// ---- banded columns ---------------------------------------------------------------------------------

TcxGridBandedColumn* TcxGridBandedColumnPosition::Column() const { return static_cast<TcxGridBandedColumn*>(Item()); }

// True in three cases: the item is being read, the component is in its updating state, or the view
// is reading a layout that it has not begun to apply.
bool TcxGridBandedColumnPosition::IsLoading() const {
  TcxGridBandedColumn* column = Column();
  TcxGridBandedTableView* view = column->GridView();
  return column->IsItemLoading() || column->ComponentState().Contains(csUpdating) ||
         (view && view->IsLoadingLayout() && !view->IsApplyingLayout());
}

Integer TcxGridBandedColumnPosition::BandIndex() const { return band_ ? band_->Index() : -1; }

// Found by searching the rows, so it needs no upkeep when rows above appear or vanish.
Integer TcxGridBandedColumnPosition::RowIndex() const { return band_ ? band_->Rows()->IndexOfColumn(Column()) : -1; }

Integer TcxGridBandedColumnPosition::ColIndex() const {
  TcxGridBandRow* row = GetRow();
  return row ? row->IndexOf(Column()) : -1;
}

// Null when the column has no band or is in none of its rows; the index methods turn this into -1.
TcxGridBandRow* TcxGridBandedColumnPosition::GetRow() const {
  const Integer r = RowIndex();
  return r == -1 ? nullptr : band_->Rows()->Items(r);
}

Integer TcxGridBandedColumnPosition::GetVisibleBandIndex() const { return band_ ? band_->GetVisibleIndex() : -1; }

Integer TcxGridBandedColumnPosition::GetVisibleRowIndex() const {
  TcxGridBandRow* row = GetRow();
  return row ? row->VisibleIndex() : -1;
}

Integer TcxGridBandedColumnPosition::GetVisibleColIndex() const {
  TcxGridBandRow* row = GetRow();
  return row ? row->VisibleIndexOf(Column()) : -1;
}

// Moves the column to the end of row 0 of another band, or out of its band. An index outside the
// collection has the same effect as -1, since no target is found.
void TcxGridBandedColumnPosition::SetBandIndex(Integer value) {
  if (value == BandIndex()) return;
  TcxGridBandedColumn* column = Column();
  TcxGridBandedTableView* view = column->GridView();
  TcxGridBands* bands = band_ ? band_->Bands() : (view ? view->Bands() : nullptr);
  TcxGridBand* target = bands && value >= 0 && value < bands->Count() ? bands->GetBand(value) : nullptr;
  if (target && target->ChildBandCount() > 0) {
    // A band with children becomes a leaf: they become root bands right after its root.
    ViewUpdate update(view);
    // Running backwards and inserting at the same place keeps the order: with root T, its children
    // X, Y and a further root U, the steps give T, Y, U and then T, X, Y, U. The target is held by
    // pointer, so the renumbering does no harm.
    for (Integer i = target->ChildBandCount() - 1; i >= 0; --i) {
      TcxGridBand* child = target->ChildBands(i);
      child->Position()->SetBandIndex(-1);
      child->Position()->SetColIndex(target->GetRootBand()->Position()->ColIndex() + 1);
    }
  }
  // Taken before the move, because the old and new bands may differ in visibility.
  const bool wasVisible = column->GetActuallyVisible();
  {
    ViewUpdate update(view);
    if (band_) band_->RemoveColumn(column);
    if (target) target->AddColumn(column);
  }
  // During loading the move is made at once and also noted, because ApplyStoredColumnPositions may
  // set the band again from this field.
  if (IsLoading()) StoredBandIndex = value;
  if (!view || view->IsDestroying()) return;
  const bool visible = column->GetActuallyVisible();
  // If the visibility is unchanged, the place of the column in the view's order may still differ,
  // so the list is rebuilt. Otherwise ItemVisibilityChanged tells the view.
  if (visible == wasVisible)
    view->RefreshVisibleItemsList();
  else
    view->ItemVisibilityChanged(column, visible);
  Changed(2);
}

// Puts the column at the end of the given row; an index past the last row opens a new one. While
// loading, the value is noted, as the final rows are not known yet.
void TcxGridBandedColumnPosition::SetRowIndex(Integer value) {
  if (!band_ || value == RowIndex()) return;
  if (IsLoading()) {
    StoredRowIndex = value;
    return;
  }
  if (value < 0) return;
  band_->MoveColumn(Column(), value, -1);
  Changed(2);
}

// Moves the column within its present row, so a row change has to come first. An index beyond the
// end is clamped in MoveColumn.
void TcxGridBandedColumnPosition::SetColIndex(Integer value) {
  if (!band_) return;
  if (IsLoading()) {
    StoredColIndex = value;
    return;
  }
  if (value < 0 || value == ColIndex()) return;
  band_->MoveColumn(Column(), RowIndex(), value);
  Changed(2);
}

void TcxGridBandedColumnPosition::SetLineCount(Integer value) {
  value = std::max<Integer>(value, 1);
  if (GridStoreOption(lineCount_, value)) Changed(2);
}

// With onlyBand the noted row and column index keep their earlier values. The view uses this form
// when it starts loading.
void TcxGridBandedColumnPosition::SaveStoredPosition(bool onlyBand) {
  StoredBandIndex = BandIndex();
  if (onlyBand) return;
  StoredRowIndex = RowIndex();
  StoredColIndex = ColIndex();
}

void TcxGridBandedColumnPosition::AssignFrom(TPersistent* source) {
  if (auto* p = dynamic_cast<TcxGridBandedColumnPosition*>(source)) {
    // The order matters: changing the band puts the column into row 0, changing the row puts it at
    // the end of that row, and the column index then counts within it.
    SetBandIndex(p->BandIndex());
    SetRowIndex(p->RowIndex());
    SetColIndex(p->ColIndex());
    SetLineCount(p->LineCount());
  }
}

void TcxGridBandedColumnOptions::SetVertSizing(bool v) {
  if (GridStoreOption(vertSizing_, v)) Changed(1);
}

void TcxGridBandedColumnOptions::AssignFrom(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxGridBandedColumnOptions*>(source)) SetVertSizing(o->VertSizing());
  TcxGridColumnOptions::AssignFrom(source);
}

// Content styles pass from the column to its band and from there to the view. A column without a
// band uses the defaults of a plain grid column.
void TcxGridBandedColumnStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  auto* column = dynamic_cast<TcxGridBandedColumn*>(Item());
  TcxGridBand* band = column ? column->Position()->Band() : nullptr;
  if (index == isContent && band) {
    band->Styles()->GetContentParams(dynamic_cast<TcxCustomGridRecord*>(data), column, params);
    return;
  }
  TcxGridColumnStyles::DefaultViewParams(index, data, params);
}

TcxGridBandedColumn::TcxGridBandedColumn(TComponent* owner) : TcxGridColumn(owner) {
  position_ = new TcxGridBandedColumnPosition(this);
}

// The column leaves its band before it leaves the view, so no layout meanwhile shows it in a band.
void TcxGridBandedColumn::LeavingView() {
  position_->SetBandIndex(-1);
  TcxGridColumn::LeavingView();
}

TcxGridBandedColumn::~TcxGridBandedColumn() {
  // Finds nothing to do if LeavingView has already taken the column out of its band; otherwise the
  // band would keep a pointer to a deleted column.
  position_->SetBandIndex(-1);
  delete position_;
  position_ = nullptr;
}

TcxGridBandedTableView* TcxGridBandedColumn::GridView() const {
  return dynamic_cast<TcxGridBandedTableView*>(TcxCustomGridTableItem::GridView());
}

void TcxGridBandedColumn::AssignFrom(TcxCustomGridTableItem* source) {
  // The position is copied before the inherited settings; its indices refer to the bands of this
  // column's own view.
  if (auto* c = dynamic_cast<TcxGridBandedColumn*>(source)) position_->AssignFrom(c->Position());
  TcxGridColumn::AssignFrom(source);
}

bool TcxGridBandedColumn::GetActuallyVisible() const {
  // Guards the time before the constructor has made the position and after the destructor has
  // removed it.
  if (!position_) return false;
  TcxGridBand* band = position_->Band();
  return TcxGridColumn::GetActuallyVisible() && band && band->IsActuallyVisible();
}

// Columns in fixed bands stay in place when the others scroll.
bool TcxGridBandedColumn::CanScroll() {
  TcxGridBand* band = position_->Band();
  return TcxGridColumn::CanScroll() && band && band->FixedKind() == fkNone;
}

// The column's own Visible flag is left out, so a column the user has switched off can still be
// offered. Its band has to be shown, though.
bool TcxGridBandedColumn::IsVisibleForCustomization() const {
  TcxGridBand* band = position_->Band();
  return !Hidden() && band && band->IsActuallyVisible();
}

bool TcxGridBandedColumn::HasMultilineCells() const { return position_->LineCount() > 1; }

void TcxGridBandedColumn::GetStoredProperties(TStrings* list) {
  for (const char* name : {"BandIndex", "ColIndex", "RowIndex", "LineCount"}) list->Add(name);
  TcxGridColumn::GetStoredProperties(list);
}

void TcxGridBandedColumn::GetStoredPropertyValue(const String& name, Variant& value) {
  if (name == "BandIndex")
    value = Variant(position_->BandIndex());
  else if (name == "ColIndex")
    value = Variant(position_->ColIndex());
  else if (name == "RowIndex")
    value = Variant(position_->RowIndex());
  else if (name == "LineCount")
    value = Variant(position_->LineCount());
  else
    TcxGridColumn::GetStoredPropertyValue(name, value);
}

// The band is applied at once, while row and column index are noted. They depend on the other
// columns, so EndLoadingLayout places all columns together, sorted by these values.
void TcxGridBandedColumn::SetStoredPropertyValue(const String& name, const Variant& value) {
  if (name == "BandIndex")
    position_->SetBandIndex(value.AsInteger());
  else if (name == "ColIndex")
    position_->StoredColIndex = value.AsInteger();
  else if (name == "RowIndex")
    position_->StoredRowIndex = value.AsInteger();
  else if (name == "LineCount")
    position_->SetLineCount(value.AsInteger());
  else
    TcxGridColumn::SetStoredPropertyValue(name, value);
}

// The setting of the view and that of the column both have to allow it.
bool TcxGridBandedColumn::CanVertSize() {
  TcxGridBandedTableView* view = GridView();
  return view && view->GetOptionsCustomize()->ColumnVertSizing() && GetOptions()->VertSizing();
}

// Compares with the state kept by SaveActualVisibility. The new state is stored before the call,
// so a repeated check during the notice stays quiet.
void TcxGridBandedColumn::CheckActualVisibility() {
  const bool now = GetActuallyVisible();
  if (now == actuallyVisibleCache_) return;
  actuallyVisibleCache_ = now;
  if (TcxGridBandedTableView* view = GridView()) view->ItemVisibilityChanged(this, now);
}

bool TcxGridBandedColumn::IsBottommost() {
  TcxGridBandRow* row = position_->GetRow();
  return row && row->IsLast();
}

bool TcxGridBandedColumn::IsLeftmost() { return position_->GetVisibleColIndex() == 0; }

// The row must be last in its band and also as deep as the deepest band. With bands of 2 and 3
// visible rows, the second row of the first band gives 1 + 1, not 3, so it is not at the bottom of
// the view.
bool TcxGridBandedColumn::IsBottommostInView() {
  TcxGridBandRow* row = position_->GetRow();
  return IsBottommost() && row->VisibleIndex() + 1 == position_->Band()->Bands()->GetMaxRowCount();
}

bool TcxGridBandedColumn::IsLeftmostInView() { return IsLeftmost() && position_->Band()->IsFirst(); }

bool TcxGridBandedColumn::IsRightmostInView() { return IsRightmost() && position_->Band()->IsLast(); }

// Looks at visible columns alone, so a hidden column at the end of the row does not stand in the
// way.
bool TcxGridBandedColumn::IsRightmost() {
  TcxGridBandRow* row = position_->GetRow();
  return row && row->VisibleCount() > 0 && row->VisibleItems(row->VisibleCount() - 1) == this;
}

bool TcxGridBandedColumn::IsTopmost() {
  TcxGridBandRow* row = position_->GetRow();
  return row && row->IsFirst();
}

// ---- view options and styles -------------------------------------------------------------------------

void TcxGridBandedTableOptionsBehavior::AssignFrom(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxGridBandedTableOptionsBehavior*>(source)) SetBandHeaderHints(o->BandHeaderHints());
  TcxGridTableOptionsBehavior::AssignFrom(source);
}

void TcxGridBandedTableOptionsCustomize::SetBandsQuickCustomizationMaxDropDownCount(Integer v) {
  v = std::max<Integer>(v, 0);
  if (GridStoreOption(bandsMaxDropDownCount_, v)) Changed(0);
}

void TcxGridBandedTableOptionsCustomize::AssignFrom(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxGridBandedTableOptionsCustomize*>(source)) {
    SetBandHiding(o->BandHiding());
    SetBandMoving(o->BandMoving());
    SetBandSizing(o->BandSizing());
    SetBandsQuickCustomization(o->BandsQuickCustomization());
    SetBandsQuickCustomizationMaxDropDownCount(o->BandsQuickCustomizationMaxDropDownCount());
    SetColumnVertSizing(o->ColumnVertSizing());
    SetNestedBands(o->NestedBands());
  }
  TcxGridTableOptionsCustomize::AssignFrom(source);
}

void TcxGridBandedTableOptionsView::SetBandHeaderEndEllipsis(bool v) {
  if (GridStoreOption(bandHeaderEndEllipsis_, v)) Changed(1);
}

void TcxGridBandedTableOptionsView::SetBandHeaderHeight(Integer v) {
  if (GridStoreOption(bandHeaderHeight_, std::max<Integer>(v, 0))) Changed(2);
}

void TcxGridBandedTableOptionsView::SetBandHeaderLineCount(Integer v) {
  if (GridStoreOption(bandHeaderLineCount_, std::max<Integer>(v, 1))) Changed(2);
}

void TcxGridBandedTableOptionsView::SetBandHeaders(bool v) {
  if (GridStoreOption(bandHeaders_, v)) Changed(1);
}

void TcxGridBandedTableOptionsView::SetFixedBandSeparatorColor(TColor v) {
  if (GridStoreOption(fixedBandSeparatorColor_, v)) Changed(1);
}

void TcxGridBandedTableOptionsView::SetFixedBandSeparatorWidth(Integer v) {
  if (GridStoreOption(fixedBandSeparatorWidth_, std::max<Integer>(v, 0))) Changed(2);
}

// clDefault stands for "not set"; in that case the painter of the view chooses the colour.
TColor TcxGridBandedTableOptionsView::GetFixedBandSeparatorColor() const {
  if (fixedBandSeparatorColor_ != clDefault) return fixedBandSeparatorColor_;
  return GridTableViewPainter(GridView())->FixedBandSeparatorColor();
}

void TcxGridBandedTableOptionsView::AssignFrom(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxGridBandedTableOptionsView*>(source)) {
    SetBandHeaderEndEllipsis(o->BandHeaderEndEllipsis());
    SetBandHeaderHeight(o->BandHeaderHeight());
    SetBandHeaderLineCount(o->BandHeaderLineCount());
    SetBandHeaders(o->BandHeaders());
    SetFixedBandSeparatorColor(o->FixedBandSeparatorColor());
    SetFixedBandSeparatorWidth(o->FixedBandSeparatorWidth());
  }
  TcxGridTableOptionsView::AssignFrom(source);
}

void TcxGridBandedTableViewStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  // The base runs first and fills the whole record. The cases below then replace the two colours
  // and leave the rest as the base set it.
  TcxGridTableViewStyles::DefaultViewParams(index, data, params);
  TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
  switch (index) {
    case vsBandBackground:
      params.Color = painter->HeaderBackgroundColor();
      params.TextColor = painter->HeaderBackgroundTextColor();
      break;
    case vsBandHeader:
      params.Color = painter->HeaderColor();
      params.TextColor = painter->HeaderTextColor();
      break;
    default: break;
  }
}

// The second step for header styles: a band asks its own handler first in GetHeaderParams, and its
// default then leads here to the handler of the view.
void TcxGridBandedTableViewStyles::GetBandHeaderParams(TcxGridBand* band, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetBandHeaderStyle) OnGetBandHeaderStyle(dynamic_cast<TcxGridBandedTableView*>(GridView()), band, style);
  ResolveViewParams(vsBandHeader, nullptr, style, params);
}

void TcxGridBandedTableViewStyles::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridBandedTableViewStyles*>(source)) OnGetBandHeaderStyle = s->OnGetBandHeaderStyle;
  TcxGridTableViewStyles::AssignFrom(source);
}

// Ties each background bitmap to the style of the same area; indices not known here go to the base
// class.
Integer TcxGridBandedTableBackgroundBitmaps::GetBitmapStyleIndex(Integer index) {
  switch (index) {
    case bbBandBackground: return TcxGridBandedTableViewStyles::vsBandBackground;
    case bbBandHeader: return TcxGridBandedTableViewStyles::vsBandHeader;
    default: return TcxGridTableBackgroundBitmaps::GetBitmapStyleIndex(index);
  }
}

// Treats an existing but empty bitmap like a missing one, so callers need to test for null alone.
TBitmap* TcxGridBandedTableBackgroundBitmaps::GetSetBitmap(Integer index) {
  TBitmap* b = GetBitmap(index);
  return b && !b->Empty() ? b : nullptr;
}

void TcxGridBandedTableBackgroundBitmaps::AssignFrom(TPersistent* source) {
  if (auto* b = dynamic_cast<TcxGridBandedTableBackgroundBitmaps*>(source)) {
    SetBandBackground(b->BandBackground());
    SetBandHeader(b->BandHeader());
  }
  TcxGridTableBackgroundBitmaps::AssignFrom(source);
}

// ---- the view ---------------------------------------------------------------------------------------------

TcxGridBandedTableView::~TcxGridBandedTableView() = default;

// The cast is unchecked here and in the next methods. It rests on the columns of this view being
// TcxGridBandedColumn objects.
TcxGridBandedColumn* TcxGridBandedTableView::GetColumn(Integer index) const {
  return static_cast<TcxGridBandedColumn*>(TcxGridTableView::GetColumn(index));
}

TcxGridBandedColumn* TcxGridBandedTableView::GetVisibleColumn(Integer index) const {
  return static_cast<TcxGridBandedColumn*>(TcxGridTableView::GetVisibleColumn(index));
}

TcxGridBandedColumn* TcxGridBandedTableView::CreateColumn() { return static_cast<TcxGridBandedColumn*>(CreateItem()); }

// True while bands are assigned from another collection or the component is being read. In both
// cases the band position setters just note their values.
bool TcxGridBandedTableView::IsLoadingBands() const {
  return assigningBands_ || ComponentState().Contains(csLoading);
}

void TcxGridBandedTableView::CreateOptions() {
  TcxGridTableView::CreateOptions();
  // Created after the inherited options. Until this line has run bands_ is null, which Loading,
  // AddItem and BeginLoadingLayout check for.
  bands_ = static_cast<TcxGridBands*>(GetBandsClass()->Create(this));
}

void TcxGridBandedTableView::DestroyOptions() {
  // The bands go before the inherited options, in the reverse order of CreateOptions.
  FreeAndNil(bands_);
  TcxGridTableView::DestroyOptions();
}

void TcxGridBandedTableView::InitSubobjects() {
  TcxGridTableView::InitSubobjects();
  // Gives a view that is being designed a first band to put columns in. A view that already has
  // bands is left as it is.
  if (Owner() && Owner()->ComponentState().Contains(csDesigning) && bands_->Count() == 0) bands_->Add();
}

void TcxGridBandedTableView::GetItemsForRangeSelection(std::vector<TcxGridColumn*>& list) {
  // Goes through the bottom bands from left to right and takes the first visible row of each;
  // columns in lower rows are left out.
  for (Integer i = 0; i < bands_->GetBottomBandCount(); ++i) {
    TcxGridBandRows* rows = bands_->GetBottomBand(i)->Rows();
    if (rows->VisibleCount() == 0) continue;
    TcxGridBandRow* row = rows->VisibleItems(0);
    for (Integer j = 0; j < row->VisibleCount(); ++j) list.push_back(row->VisibleItems(j));
  }
}

void TcxGridBandedTableView::SortVisibleItems(std::vector<TcxCustomGridTableItem*>& list) {
  // Left-fixed bands, right-fixed, then scrollable; within a kind by band, row and column.
  auto key = [](TcxCustomGridTableItem* item) {
    auto* c = static_cast<TcxGridBandedColumn*>(item);
    TcxGridBandedColumnPosition* p = c->Position();
    // Indexed by the fixed kind in the order none, left, right, so left sorts as 0, right as 1 and
    // unfixed as 2. Columns without a band get 3 and come last.
    static const Integer kindOrder[] = {2, 0, 1};
    const Integer kind = p->Band() ? kindOrder[p->Band()->FixedKind()] : 3;
    // Arrays compare element by element, so a later value counts where the earlier ones are equal.
    // The present visible index settles what is left.
    return std::array<Integer, 5>{kind, p->GetVisibleBandIndex(), p->GetVisibleRowIndex(), p->GetVisibleColIndex(),
                                  c->VisibleIndex()};
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](TcxCustomGridTableItem* a, TcxCustomGridTableItem* b) { return key(a) < key(b); });
}

void TcxGridBandedTableView::AddItem(TcxCustomGridTableItem* item) {
  TcxGridTableView::AddItem(item);
  // While the component is being read, the band comes from the stored data and must not be set
  // here. Otherwise a new column goes into the first visible bottom band, if there is one.
  if (ComponentState().Contains(csLoading) || !bands_ || bands_->GetBottomBandCount() == 0) return;
  if (auto* c = dynamic_cast<TcxGridBandedColumn*>(item)) c->Position()->SetBandIndex(bands_->GetBottomBand(0)->Index());
}

void TcxGridBandedTableView::ItemVisibilityChanged(TcxCustomGridTableItem* item, bool value) {
  if (auto* c = dynamic_cast<TcxGridBandedColumn*>(item))
    if (c->Position() && c->Position()->Band()) {
      // The row's own list comes first, then the list of rows, and the base after both, so that it
      // already finds the rows in their new state.
      if (TcxGridBandRow* row = c->Position()->GetRow()) row->RefreshVisibleItems();
      c->Position()->Band()->Rows()->RefreshVisibleItems();
    }
  TcxGridTableView::ItemVisibilityChanged(item, value);
}

void TcxGridBandedTableView::ApplyBestFit(TcxCustomGridTableItem* item, bool checkCanSize, bool fireEvents) {
  // A given item is handled by the base alone. Null means the whole view, and each visible root
  // band is then fitted inside one update.
  if (item) {
    TcxGridTableView::ApplyBestFit(item, checkCanSize, fireEvents);
    return;
  }
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  for (Integer i = 0; i < bands_->GetVisibleRootBandCount(); ++i)
    bands_->GetVisibleRootBand(i)->ApplyBestFit(checkCanSize, fireEvents);
}

// Builds the band tree from the noted positions. Used after loading, after a layout has been read
// and after bands have been assigned.
void TcxGridBandedTableView::ApplyStoredBandPositions() {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  // The bands are copied to a list of their own first, because moving them can change the order of
  // the collection during the loop.
  std::vector<TcxGridBand*> list;
  for (Integer i = 0; i < bands_->Count(); ++i) list.push_back(bands_->GetBand(i));
  // Roots with -1 come first, then the children parent by parent in column order. AddChildBand
  // appends, so children noted with columns 1 and 0 arrive as 0 and then 1 and land in the right
  // places.
  std::stable_sort(list.begin(), list.end(), [](TcxGridBand* a, TcxGridBand* b) {
    const TcxGridBandPosition *pa = a->Position(), *pb = b->Position();
    if (pa->StoredBandIndex != pb->StoredBandIndex) return pa->StoredBandIndex < pb->StoredBandIndex;
    return pa->StoredColIndex < pb->StoredColIndex;
  });
  for (TcxGridBand* band : list) {
    // Lets the setters act even if IsLoadingBands is still true. The flag is cleared at the end of
    // each pass, also when an exception is thrown.
    band->ApplyingStoredPosition = true;
    Finally clear{[band] { band->ApplyingStoredPosition = false; }};
    band->Position()->SetBandIndex(band->Position()->StoredBandIndex);
    // Root bands are skipped: their order is the collection order, and moving them would renumber
    // the bands that the noted parent indices refer to.
    if (!band->IsRoot()) band->Position()->SetColIndex(band->Position()->StoredColIndex);
  }
}

// Puts columns into their noted places. The two flags let the caller leave out the bands when
// these have been set already.
void TcxGridBandedTableView::ApplyStoredColumnPositions(bool applyBands, bool applyRowsCols) {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  std::vector<TcxGridBandedColumn*> list;
  for (Integer i = 0; i < GetColumnCount(); ++i) list.push_back(GetColumn(i));
  if (applyBands)
    for (TcxGridBandedColumn* c : list) c->Position()->SetBandIndex(c->Position()->StoredBandIndex);
  if (applyRowsCols) {
    std::stable_sort(list.begin(), list.end(), [](TcxGridBandedColumn* a, TcxGridBandedColumn* b) {
      const TcxGridBandedColumnPosition *pa = a->Position(), *pb = b->Position();
      // The band is compared by its live index, since the bands are settled by now; row and column
      // use the noted values.
      if (pa->BandIndex() != pb->BandIndex()) return pa->BandIndex() < pb->BandIndex();
      if (pa->StoredRowIndex != pb->StoredRowIndex) return pa->StoredRowIndex < pb->StoredRowIndex;
      return pa->StoredColIndex < pb->StoredColIndex;
    });
    for (TcxGridBandedColumn* c : list) {
      TcxGridBandedColumnPosition* p = c->Position();
      if (!p->Band()) continue;
      // As the setters would (the loading brackets that stored the values may still be open).
      TcxGridBandRows* rows = p->Band()->Rows();
      // In sorted order each column finds those before it in place. With A at row 0 and B and C
      // noted at row 1, places 0 and 1, A stays, B opens row 1 and C is appended to it.
      if (p->StoredRowIndex >= 0 && p->StoredRowIndex != p->RowIndex()) rows->MoveColumn(c, p->StoredRowIndex, -1);
      // The row is read again because the step before has changed it. Appending in order often
      // gives the right place already, and then nothing moves.
      if (p->StoredColIndex >= 0 && p->StoredColIndex != p->ColIndex())
        rows->MoveColumn(c, p->RowIndex(), p->StoredColIndex);
    }
  }
  RefreshVisibleItemsList();
}

void TcxGridBandedTableView::Loading() {
  TcxGridTableView::Loading();
  // Notes the present band of each column, so that a column whose band is not read keeps it when
  // the noted positions are applied.
  for (Integer i = 0; i < GetColumnCount(); ++i) GetColumn(i)->Position()->SaveStoredPosition(true);
  // A view read from a form starts loading before its sub-objects (the bands) exist.
  if (!bands_) return;
  for (Integer i = 0; i < bands_->Count(); ++i) bands_->GetBand(i)->Position()->SaveStoredPosition();
}

void TcxGridBandedTableView::AfterLoadLayoutChange() {
  TcxGridTableView::AfterLoadLayoutChange();
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  // Bands come before columns: a column put into a band that still has children would turn those
  // children into root bands.
  ApplyStoredBandPositions();
  ApplyStoredColumnPositions(true, true);
}

void TcxGridBandedTableView::BeginLoadingLayout() {
  // The stored positions start as the current ones: only what the layout sets moves.
  if (!IsLoadingLayout()) {
    for (Integer i = 0; i < GetColumnCount(); ++i) GetColumn(i)->Position()->SaveStoredPosition(false);
    if (bands_)
      for (Integer i = 0; i < bands_->Count(); ++i) bands_->GetBand(i)->Position()->SaveStoredPosition();
  }
  TcxGridTableView::BeginLoadingLayout();
}

// Layout loading may be nested. The positions are applied when the outermost call ends, which
// shows in the state being set before the base call and clear after it.
void TcxGridBandedTableView::EndLoadingLayout() {
  const bool wasLoading = IsLoadingLayout();
  TcxGridTableView::EndLoadingLayout();
  if (!wasLoading || IsLoadingLayout() || ComponentState().Contains(csLoading)) return;
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  ApplyStoredBandPositions();
  // The bands of the columns are not applied again, because SetStoredPropertyValue has set them
  // directly; rows and places were just noted.
  ApplyStoredColumnPositions(false, true);
}

void TcxGridBandedTableView::DeleteStoredObject(const String& name, TObject* object) {
  // The collection is listed among the stored children but is part of the view itself, so a
  // request to delete it is ignored.
  if (object == bands_) return;
  TcxGridTableView::DeleteStoredObject(name, object);
}

void TcxGridBandedTableView::GetStoredChildren(TStringList* children) {
  children->AddObject(bands_->GetStoringName(), bands_);
  TcxGridTableView::GetStoredChildren(children);
}

void TcxGridBandedTableView::ApplyEditedLayout(TcxCustomGridView* copy) {
  // The bands are copied before the base runs, since columns refer to their bands by index.
  if (auto* v = dynamic_cast<TcxGridBandedTableView*>(copy)) bands_->Assign(v->Bands());
  TcxGridTableView::ApplyEditedLayout(copy);
}

void TcxGridBandedTableView::DoAssign(TcxCustomGridView* source) {
  if (auto* v = dynamic_cast<TcxGridBandedTableView*>(source)) {
    // The same order as in ApplyEditedLayout: the bands have to exist before the inherited part
    // goes on to the columns.
    bands_->Assign(v->Bands());
    OnBandPosChanged = v->OnBandPosChanged;
    OnBandSizeChanged = v->OnBandSizeChanged;
    OnCustomDrawBandHeader = v->OnCustomDrawBandHeader;
  }
  TcxGridTableView::DoAssign(source);
}

void TcxGridBandedTableView::DoBandPosChanged(TcxGridBand* band) {
  if (OnBandPosChanged) OnBandPosChanged(this, band);
}

void TcxGridBandedTableView::DoBandSizeChanged(TcxGridBand* band) {
  if (OnBandSizeChanged) OnBandSizeChanged(this, band);
}

void TcxGridBandedTableView::DoCustomDrawBandHeader(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo,
                                                    bool& done) {
  // Without a handler, done keeps the value the caller gave it.
  if (OnCustomDrawBandHeader) OnCustomDrawBandHeader(this, canvas, viewInfo, done);
}

}  // namespace korvan

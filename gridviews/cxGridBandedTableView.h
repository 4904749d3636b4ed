// The banded table view: columns arranged in bands. A band is a titled rectangle above the
// data; bands nest, and only bands without child bands hold columns, in band rows stacked
// vertically (one record spans several lines of cells). Root bands can be fixed to the left or
// right edge. This header holds the band model (bands, band rows, positions), the banded
// column with its options and styles, the view's option, style and bitmap classes and the
// view. Layout and painting: cxGridBandedTableViewInfo.h; controller and interaction:
// cxGridBandedTableController.cpp, cxGridBandedTableDragDrop.cpp.
// Sources: cxGridBandedTableView.cpp (model and view), cxGridBandedTableViewInfo.cpp.
#pragma once

#include <array>
#include <vector>

#include "gridviews/cxGridTableView.h"
#include "rtl/StdParts.h"
#include "rtl/SysUtils.h"

namespace korvan {

// These names are declared ahead because the classes refer to one another in a circle: a row
// points to its columns, a column's position to its band, and a band to its rows. Pointers and
// references are all that may be used until the full class appears.
class TcxGridBand;
class TcxGridBands;
class TcxGridBandRow;
class TcxGridBandRows;
class TcxGridBandedColumn;
class TcxGridBandedTableView;
class TcxGridBandedTableViewInfo;
class TcxGridBandedTableController;

// fkNone is zero and is the value a new band starts with, so a band scrolls with the others until
// it is fixed to an edge.
enum TcxGridBandFixedKind : Byte { fkNone, fkLeft, fkRight };

using TcxGridBandEvent = TEvent<void(TcxGridBandedTableView* sender, TcxGridBand* band)>;
using TcxGridBandGetStoredPropertiesEvent = TEvent<void(TcxGridBand* sender, TStrings* properties)>;
using TcxGridBandGetStoredPropertyValueEvent =
    TEvent<void(TcxGridBand* sender, const String& name, Variant& value)>;
using TcxGridBandSetStoredPropertyValueEvent =
    TEvent<void(TcxGridBand* sender, const String& name, const Variant& value)>;
using TcxGridBandGetHeaderStyle =
    TEvent<void(TcxGridBandedTableView* sender, TcxGridBand* band, TcxStyle*& style)>;
using TcxGridBandCustomDrawHeaderEvent =
    TEvent<void(TcxGridBandedTableView* sender, TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo,
                       bool& done)>;

// The entry of a derived list; an index outside it raises EListError.
template <class T>
T* CheckedItem(const std::vector<T*>& list, Integer i) {
  // The size is cast to Integer so the comparison is signed; compared as unsigned, a negative
  // index would turn into a huge one. With three entries 0 to 2 pass and 3 raises. An empty list
  // rejects every index, since 0 >= 0 holds.
  if (i < 0 || i >= Integer(list.size())) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  // The cast back to size_t is valid because a negative index has already been turned away above.
  return list[size_t(i)];
}

// ---- band rows ---------------------------------------------------------------------------------

// One horizontal run of columns inside a leaf band.
class TcxGridBandRow : public TObject {
  KORVAN_CLASS(TcxGridBandRow, TObject)

 public:
  using CreateArgType = TcxGridBandRows*;
  // The row stores its owner but does not enter itself in the owner's list. A row constructed
  // directly is therefore unknown to the band until the owner's code adds it, as Insert does.
  explicit TcxGridBandRow(TcxGridBandRows* owner) : owner_(owner) {}
  TcxGridBandRows* BandRows() const { return owner_; }
  // Counts the hidden columns too, and Items uses the same numbering. With columns A, B and C
  // where B is hidden, C is Items(2) but VisibleItems(1), so an index from one numbering must not
  // be passed to the other.
  Integer Count() const { return Integer(columns_.size()); }
  TcxGridBandedColumn* Items(Integer i) const;
  Integer VisibleCount() const { return Integer(visibleColumns_.size()); }
  TcxGridBandedColumn* VisibleItems(Integer i) const;
  Integer IndexOf(const TcxGridBandedColumn* column) const;
  Integer VisibleIndexOf(const TcxGridBandedColumn* column) const;
  Integer Index() const;
  Integer VisibleIndex() const;
  // Judged among the visible rows: when row 0 holds nothing but hidden columns, row 1 is the
  // first.
  bool IsFirst() const { return VisibleIndex() == 0; }
  bool IsLast() const;
  // The largest line count of its visible columns, at least 1.
  Integer LineCount() const;
  // The lines of the visible rows above it.
  Integer LineOffset() const;
  // The sum of its visible columns' widths.
  Integer Width() const;
  // With a visible column, or empty (an empty row takes drops).
  bool IsVisible() const { return columns_.empty() || !visibleColumns_.empty(); }
  // Rebuilds visibleColumns_, which VisibleCount and IsVisible read without checking that it is up
  // to date. It has to run after a column enters or leaves the row or changes visibility, before
  // the layout figures are read.
  void RefreshVisibleItems();

 private:
  // The row offers no public way to add or take out a column. The owning TcxGridBandRows edits the
  // lists directly, so a move between rows goes through its MoveColumn, which can keep both rows
  // in step.
  friend class TcxGridBandRows;
  TcxGridBandRows* owner_;
  // Plain pointers to columns that the row does not own: destroying a row leaves its columns
  // alive. A column that is destroyed must first be taken out of both lists, or they would point
  // to freed memory.
  std::vector<TcxGridBandedColumn*> columns_, visibleColumns_;
};

// The band rows of one band.
class TcxGridBandRows : public TObject {
  KORVAN_CLASS(TcxGridBandRows, TObject)

 public:
  using CreateArgType = TcxGridBand*;
  // A band starts without rows. Count is 0, FirstVisible and LastVisible give null, and rows
  // appear through Insert or a column move.
  explicit TcxGridBandRows(TcxGridBand* band) : band_(band) {}
  ~TcxGridBandRows() override;
  TcxGridBand* Band() const { return band_; }
  Integer Count() const { return Integer(items_.size()); }
  TcxGridBandRow* Items(Integer i) const;
  // Rows have two numberings, as columns do. An empty row counts as visible, so a band with one
  // filled and one empty row can have a VisibleCount of 2.
  Integer VisibleCount() const { return Integer(visibleItems_.size()); }
  TcxGridBandRow* VisibleItems(Integer i) const;
  Integer IndexOf(const TcxGridBandRow* row) const;
  Integer VisibleIndexOf(const TcxGridBandRow* row) const;
  // Null when no row is visible, and callers have to test for it. The test on empty() is required
  // because front() of an empty vector is undefined.
  TcxGridBandRow* FirstVisible() const { return visibleItems_.empty() ? nullptr : visibleItems_.front(); }
  TcxGridBandRow* LastVisible() const { return visibleItems_.empty() ? nullptr : visibleItems_.back(); }
  Integer Width() const;
  // Adds up the line counts of the visible rows before the index. It must accept VisibleCount()
  // itself, one past the last row, because LineCount relies on that to get the total. With rows of
  // 1, 2 and 1 lines, LineOffset(2) is 3 and LineOffset(3) is 4, the height of the band in lines.
  Integer LineOffset(Integer visibleIndex) const;
  // The sum of the visible rows' line counts.
  Integer LineCount() const { return LineOffset(VisibleCount()); }
  // The visible row whose lines contain the line, -1 when none.
  Integer VisibleRowAtLine(Integer line) const;
  Integer IndexOfColumn(const TcxGridBandedColumn* column) const;
  // A new empty row (an index above Count becomes Count).
  TcxGridBandRow* Insert(Integer index);
  // Places the column at row `row`, column `col` (-1: no row / append); see the band model.
  void MoveColumn(TcxGridBandedColumn* column, Integer row, Integer col);
  // Rebuilds visibleItems_, from which the first and last visible row and the line offsets are
  // read. A row's visibility follows from its own visibleColumns_, so those lists have to be
  // current before the rows are judged.
  void RefreshVisibleItems();

 private:
  // The band manages the lists together with its own columns_, so it needs access to the private
  // parts.
  friend class TcxGridBand;
  void RemoveFromRow(TcxGridBandedColumn* column, Integer row);
  TcxGridBand* band_;
  // items_ holds the rows in stacking order and visibleItems_ a subset of the same pointers. A row
  // that is deleted has to leave both.
  std::vector<TcxGridBandRow*> items_, visibleItems_;
};

// ---- bands -------------------------------------------------------------------------------------

class TcxGridBandCustomOptions : public TPersistent {
  KORVAN_CLASS(TcxGridBandCustomOptions, TPersistent)

 public:
  using CreateArgType = TcxGridBand*;
  explicit TcxGridBandCustomOptions(TcxGridBand* band) : band_(band) {}
  TcxGridBand* Band() const { return band_; }
  // Virtual so that a derived option class can react to its own changes.
  virtual void Changed(Integer kind);
  virtual void AssignFrom(TPersistent* source);
  // Assign just forwards, so a derived class extends AssignFrom alone and both entry points copy
  // the same values.
  void Assign(TPersistent* source) override { AssignFrom(source); }

 private:
  // A back pointer, not ownership: this class has no destructor that would free the band.
  TcxGridBand* band_;
};

// Permissions of a single band. The view's TcxGridBandedTableOptionsCustomize has separate flags
// for moving and sizing bands in general. Sizing has a second effect: when it is off,
// TcxGridBand::HasFixedWidth returns true.
class TcxGridBandOptions : public TcxGridBandCustomOptions {
  KORVAN_CLASS(TcxGridBandOptions, TcxGridBandCustomOptions)

 public:
  using TcxGridBandCustomOptions::TcxGridBandCustomOptions;
  bool HoldOwnColumnsOnly() const { return holdOwnColumnsOnly_; }
  void SetHoldOwnColumnsOnly(bool v) { SetFlag(holdOwnColumnsOnly_, v); }
  bool Moving() const { return moving_; }
  void SetMoving(bool v) { SetFlag(moving_, v); }
  bool Sizing() const { return sizing_; }
  void SetSizing(bool v) { SetFlag(sizing_, v); }
  void AssignFrom(TPersistent* source) override;

 private:
  // Takes the field by reference, so one body serves the three setters.
  void SetFlag(bool& field, bool v);
  bool holdOwnColumnsOnly_ = false, moving_ = true, sizing_ = true;
};

// Where a band sits: its parent (BandIndex, -1 for a root band) and its place among its
// siblings (ColIndex). While the view loads or assigns its bands the values are only stored.
class TcxGridBandPosition : public TcxGridBandCustomOptions {
  KORVAN_CLASS(TcxGridBandPosition, TcxGridBandCustomOptions)

 public:
  using TcxGridBandCustomOptions::TcxGridBandCustomOptions;
  Integer BandIndex() const;
  void SetBandIndex(Integer value);
  Integer ColIndex() const;
  void SetColIndex(Integer value);
  // Counts visible siblings, while ColIndex counts hidden ones as well. With siblings A, B and C
  // where B is hidden, C has ColIndex 2 and VisibleColIndex 1.
  Integer VisibleColIndex() const;
  bool IsColIndexStored() const;
  // Holds the place while the tree cannot be built yet: a band may be read before the band that is
  // to be its parent exists. ApplyStoredBandPositions on the view later turns these values into
  // real parents and orders. The -1 in StoredBandIndex means a root band, so a band with nothing
  // stored stays at the top level.
  Integer StoredBandIndex = -1, StoredColIndex = -1;
  void SaveStoredPosition();
  void AssignFrom(TPersistent* source) override;
};

// Styles of one band, kept by index in the inherited store. The getters, setters and
// DefaultViewParams have to agree on the index.
class TcxGridBandStyles : public TcxCustomGridStyles {
  KORVAN_CLASS(TcxGridBandStyles, TcxCustomGridStyles)

 public:
  // These indexes count within a band's own styles and are unrelated to those of the view, where
  // the band header is vsBandHeader, 16, and not 2.
  static constexpr Integer bsBackground = 0, bsContent = 1, bsHeader = 2;
  explicit TcxGridBandStyles(TPersistent* owner);
  TcxGridBand* Band() const { return band_; }
  TcxCustomGridView* GridView() const override;
  // The inherited lookup is not const, so the const getters of this class cast the constness away
  // to call it.
  TcxStyle* Background() const { return const_cast<TcxGridBandStyles*>(this)->GetIndexedStyle(bsBackground); }
  void SetBackground(TcxStyle* v) { SetIndexedStyle(bsBackground, v); }
  TcxStyle* Content() const { return const_cast<TcxGridBandStyles*>(this)->GetIndexedStyle(bsContent); }
  void SetContent(TcxStyle* v) { SetIndexedStyle(bsContent, v); }
  TcxStyle* Header() const { return const_cast<TcxGridBandStyles*>(this)->GetIndexedStyle(bsHeader); }
  void SetHeader(TcxStyle* v) { SetIndexedStyle(bsHeader, v); }
  // The handler gets the style pointer by reference and chooses a style by assigning to it. The
  // view's styles have an event of the same type, OnGetBandHeaderStyle, for the headers in
  // general.
  TcxGridBandGetHeaderStyle OnGetHeaderStyle;
  void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) override;
  void GetBackgroundParams(TcxStyleParams& params);
  void GetContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item, TcxStyleParams& params);
  void GetHeaderParams(TcxStyleParams& params);
  void AssignFrom(TPersistent* source) override;

 private:
  TcxGridBand* band_;
};

// A node of the band tree and also an item of a flat collection. The collection order is the item
// index; nesting and order among siblings live in parent_ and the parent's children_. Changing one
// does not by itself describe the other, so code that moves bands has to know which order it
// means.
class TcxGridBand : public TCollectionItem {
  KORVAN_CLASS(TcxGridBand, TCollectionItem)

 public:
  explicit TcxGridBand(TCollection* collection);
  ~TcxGridBand() override;

  TcxGridBands* Bands() const;
  TcxGridBandedTableView* GridView() const;
  // The band's own number (stable for its life; matches bands when collections are assigned).
  Integer ID() const { return id_; }
  // Null for a root band, so code that climbs the tree ends its loop on null.
  TcxGridBand* ParentBand() const { return parent_; }
  Integer ChildBandCount() const { return Integer(children_.size()); }
  // Hidden children are counted here. An index outside the list raises EListError and does not
  // read past the end, as with the other accessors that go through CheckedItem.
  TcxGridBand* ChildBands(Integer i) const { return CheckedItem(children_, i); }
  Integer IndexOfChild(const TcxGridBand* band) const;
  Integer GetVisibleChildBandCount() const { return Integer(visibleChildren_.size()); }
  TcxGridBand* GetVisibleChildBand(Integer i) const { return CheckedItem(visibleChildren_, i); }
  Integer IndexOfVisibleChild(const TcxGridBand* band) const;
  Integer ColumnCount() const { return Integer(columns_.size()); }
  TcxGridBandedColumn* Columns(Integer i) const { return CheckedItem(columns_, i); }
  TcxGridBandRows* Rows() const { return rows_; }

  String Caption() const { return caption_; }
  void SetCaption(const String& v);
  TcxGridBandFixedKind FixedKind() const { return fixedKind_; }
  void SetFixedKind(TcxGridBandFixedKind v);
  TAlignment HeaderAlignmentHorz() const { return alignmentHorz_; }
  void SetHeaderAlignmentHorz(TAlignment v);
  TcxAlignmentVert HeaderAlignmentVert() const { return alignmentVert_; }
  void SetHeaderAlignmentVert(TcxAlignmentVert v);
  bool Hidden() const { return hidden_; }
  void SetHidden(bool v);
  TcxGridBandOptions* Options() const { return options_; }
  // Copies the values of the given object into the band's own options. The pointer is not kept, so
  // the caller still owns what it passed; SetPosition and SetStyles work the same way.
  void SetOptions(TcxGridBandOptions* v) { options_->AssignFrom(v); }
  TcxGridBandPosition* Position() const { return position_; }
  void SetPosition(TcxGridBandPosition* v) { position_->AssignFrom(v); }
  TcxGridBandStyles* Styles() const { return styles_; }
  void SetStyles(TcxGridBandStyles* v) { styles_->AssignFrom(v); }
  Integer Tag() const { return tag_; }
  void SetTag(Integer v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // The stored width, which is 0 until one is assigned. ForceWidth is the entry for a width the
  // user gave, because it also looks after the neighbours.
  Integer Width() const { return width_; }
  void SetWidth(Integer v);

  TNotifyEvent OnHeaderClick;
  TcxGridBandGetStoredPropertiesEvent OnGetStoredProperties;
  TcxGridBandGetStoredPropertyValueEvent OnGetStoredPropertyValue;
  TcxGridBandSetStoredPropertyValueEvent OnSetStoredPropertyValue;

  void Assign(TPersistent* source) override;
  String DisplayName() const override;
  void SetIndex(Integer value) override;

  Integer GetLevel() const;
  Integer GetVisibleIndex() const;
  Integer GetBottomIndex() const;
  // Tests the visible children, not all of them. A band with two hidden child bands has a
  // ChildBandCount of 2 and is still a bottom band, so IsBottom must not be read as having no
  // child bands.
  bool IsBottom() const { return visibleChildren_.empty(); }
  bool IsRoot() const { return parent_ == nullptr; }
  bool IsEmpty() const;
  bool IsFirst() const;
  bool IsLast() const;
  bool IsLastVisibleSibling() const;
  bool IsRightmost() const;
  bool IsDestroying() const { return destroying_; }
  // True when `band` is this band or lies under it.
  bool IsAncestorOf(const TcxGridBand* band) const;
  TcxGridBand* GetFirstBottomDescendant();
  TcxGridBand* GetRootBand();
  TcxGridBand* GetWidthOwner() const;
  Integer GetMinWidth() const;

  virtual String GetStoringName() const;
  virtual bool GetStoredProperties(TStrings* list);
  virtual void GetStoredPropertyValue(const String& name, Variant& value);
  // Values travel by name alone. A derived band that lists a further name in GetStoredProperties
  // therefore has to handle that name both here and in GetStoredPropertyValue.
  virtual void SetStoredPropertyValue(const String& name, const Variant& value);
  virtual bool CanHide() const;
  virtual bool CanMove() const;
  virtual bool CanSize() const;
  virtual void Changed(Integer kind);
  // A width the user gave (sizing, best fit): the neighbours keep the widths they show.
  virtual void ForceWidth(Integer value);
  virtual bool IsActuallyVisible() const;
  virtual bool KeepsWidthInAutoWidth() const;
  // A band the user may not size also counts as fixed in width; there is no separate flag for
  // this.
  virtual bool HasFixedWidth() const { return !options_->Sizing(); }
  virtual void VisibleForCustomizationChanged();
  // A derived band can supply its own class here. It has to descend from TcxGridBandOptions,
  // because Options() hands the object out under that type. The same holds for GetStylesClass and
  // TcxGridBandStyles.
  virtual TClass GetOptionsClass() { return TcxGridBandOptions::StaticClass(); }
  virtual TClass GetStylesClass() { return TcxGridBandStyles::StaticClass(); }
  virtual void DoHeaderClick();
  // Fits the band to its columns and caption (Width 0, columns best fit, then the header).
  virtual void ApplyBestFit(bool checkSizing = false, bool fireEvents = false);

  // Tree maintenance (the band model).
  void AddChildBand(TcxGridBand* band);
  void RemoveChildBand(TcxGridBand* band);
  void MoveChildBand(TcxGridBand* band, Integer index);
  // Rebuilds visibleChildren_. IsBottom and the visible child accessors read that list as it
  // stands, so it must be refreshed after a child is added, removed, moved, shown or hidden.
  void RefreshVisibleChildBandsList();
  void AddColumn(TcxGridBandedColumn* column);
  void RemoveColumn(TcxGridBandedColumn* column);
  // BandIndex := this band, then the rows' move.
  void MoveColumn(TcxGridBandedColumn* column, Integer row, Integer col);
  // Caches (then re-checks) the actual visibility of the band, its children and columns.
  void SaveActualVisibility();
  // Compares with what SaveActualVisibility cached, so the change has to lie between the two
  // calls. Without the save, the check would work with an old value: true in a new band, false in
  // a new column.
  void UpdateActualVisibility();
  bool ApplyingStoredPosition = false;

 private:
  friend class TcxGridBands;
  friend class TcxGridBandPosition;
  void MoveChildrenToParent();
  Integer id_ = 0;
  TcxGridBand* parent_ = nullptr;
  // The collection owns the bands; these lists only point to them. A band that goes away must be
  // taken out of its parent's lists first. children_ includes hidden bands, visibleChildren_ does
  // not.
  std::vector<TcxGridBand*> children_, visibleChildren_;
  // The band's columns without regard to rows, while rows_ arranges the same columns. A column
  // that changes bands has to be updated in both, which is why MoveColumn sets the band first and
  // the row second.
  std::vector<TcxGridBandedColumn*> columns_;
  TcxGridBandRows* rows_ = nullptr;
  String caption_;
  TcxGridBandFixedKind fixedKind_ = fkNone;
  TAlignment alignmentHorz_ = taCenter;
  TcxAlignmentVert alignmentVert_ = vaCenter;
  bool hidden_ = false, visible_ = true, actuallyVisibleCache_ = true, destroying_ = false;
  TcxGridBandOptions* options_ = nullptr;
  TcxGridBandPosition* position_ = nullptr;
  TcxGridBandStyles* styles_ = nullptr;
  Integer tag_ = 0, width_ = 0;
};

// The bands of a view with the lists every consumer reads instead of walking the tree.
class TcxGridBands : public TOwnedCollection {
  KORVAN_CLASS(TcxGridBands, TOwnedCollection)

 public:
  using CreateArgType = TcxGridBandedTableView*;
  explicit TcxGridBands(TcxGridBandedTableView* view);
  ~TcxGridBands() override;
  TcxGridBandedTableView* GridView() const { return view_; }
  // Hides the inherited Add to return the item under its real type. The cast is unchecked and
  // relies on the collection creating TcxGridBand items.
  TcxGridBand* Add() { return static_cast<TcxGridBand*>(TCollection::Add()); }
  // Indexes the flat collection. The numbers differ from those of the derived lists: band 3 here
  // may be visible band 1.
  TcxGridBand* GetBand(Integer index) const { return static_cast<TcxGridBand*>(Items(index)); }
  TcxGridBand* FindBandByID(Integer id) const;
  Integer GetBottomBandCount() const { return Integer(bottom_.size()); }
  TcxGridBand* GetBottomBand(Integer i) const { return CheckedItem(bottom_, i); }
  Integer GetVisibleCount() const { return Integer(visible_.size()); }
  TcxGridBand* GetVisibleBand(Integer i) const { return CheckedItem(visible_, i); }
  Integer GetVisibleRootBandCount() const { return Integer(visibleRoot_.size()); }
  TcxGridBand* GetVisibleRootBand(Integer i) const { return CheckedItem(visibleRoot_, i); }
  Integer GetRootBandCount() const { return Integer(root_.size()); }
  TcxGridBand* GetRootBand(Integer i) const { return CheckedItem(root_, i); }
  Integer GetLeafBandCount() const { return Integer(leaf_.size()); }
  TcxGridBand* GetLeafBand(Integer i) const { return CheckedItem(leaf_, i); }
  Integer IndexOfVisible(const TcxGridBand* band) const;
  Integer IndexOfVisibleRoot(const TcxGridBand* band) const;
  Integer IndexOfRoot(const TcxGridBand* band) const;
  Integer IndexOfBottom(const TcxGridBand* band) const;
  TcxGridBand* GetFirstBandWithRows() const;
  TcxGridBand* GetLastBandWithRows() const;
  Integer GetMaxRowCount() const;
  // 0 none, 1 left only, 2 right only, 3 both.
  Integer GetFixedKinds() const;
  // Indexes in the list of visible bands, to be used with GetVisibleBand. The two Root variants
  // below refer to the shorter list of visible root bands and belong with GetVisibleRootBand.
  Integer GetFirstVisibleIndex(TcxGridBandFixedKind kind) const;
  Integer GetLastVisibleIndex(TcxGridBandFixedKind kind) const;
  Integer GetFirstVisibleRootIndex(TcxGridBandFixedKind kind) const;
  Integer GetLastVisibleRootIndex(TcxGridBandFixedKind kind) const;
  Integer LeftCount() const { return leftCount_; }
  Integer RightCount() const { return rightCount_; }
  Integer NextID() const { return nextID_; }

  void Assign(TPersistent* source) override;
  virtual String GetStoringName() const { return "Bands"; }
  // The collection has no stored values of its own: the list stays untouched and the two value
  // methods do nothing. A derived collection that adds names here has to override those methods
  // too.
  virtual bool GetStoredProperties(TStrings*) { return true; }
  virtual void GetStoredPropertyValue(const String&, Variant&) {}
  virtual void SetStoredPropertyValue(const String&, const Variant&) {}
  virtual TObject* CreateStoredObject(const String& name, const String& className);
  virtual void DeleteStoredObject(const String& name, TObject* object);
  virtual void GetStoredChildren(TStringList* list);
  // An empty hook for derived classes; an override loses nothing by not calling it.
  virtual void BandVisibilityChanged(TcxGridBand*, bool) {}

  void RefreshVisibleBandsList();
  void RefreshRootBandsList();
  void RefreshLeafBandsList();
  // The derived lists are caches that the accessors read unchecked. After a change to the tree or
  // to visibility they have to be rebuilt before use, and an index taken before the rebuild may
  // name another band afterwards.
  void RefreshLists();

 private:
  friend class TcxGridBand;
  TcxGridBandedTableView* view_;
  // Five views of the same bands, none of them owning. A deleted band must disappear from each of
  // them before the lists are read again.
  std::vector<TcxGridBand*> leaf_, root_, visible_, visibleRoot_, bottom_;
  Integer leftCount_ = 0, rightCount_ = 0, rootLeftCount_ = 0, rootRightCount_ = 0;
  // Kept apart from Count, since a count would repeat numbers after a deletion. With IDs 0, 1 and
  // 2 and band 1 removed, Count is 2, but 2 is still in use.
  Integer nextID_ = 0;
};

// ---- banded columns ----------------------------------------------------------------------------

// A column's place: its band, its band row (RowIndex), its place in the row (ColIndex) and
// the lines it spans (LineCount).
class TcxGridBandedColumnPosition : public TcxCustomGridTableItemCustomOptions {
  KORVAN_CLASS(TcxGridBandedColumnPosition, TcxCustomGridTableItemCustomOptions)

 public:
  explicit TcxGridBandedColumnPosition(TcxCustomGridTableItem* item) : TcxCustomGridTableItemCustomOptions(item) {}
  TcxGridBandedColumn* Column() const;
  // Null while the column belongs to no band, which is how a new position starts. Callers have to
  // test it before using the band's rows.
  TcxGridBand* Band() const { return band_; }
  Integer BandIndex() const;
  void SetBandIndex(Integer value);
  Integer RowIndex() const;
  void SetRowIndex(Integer value);
  Integer ColIndex() const;
  void SetColIndex(Integer value);
  Integer LineCount() const { return lineCount_; }
  // The tallest visible column sets the height of its row. Raising one column from 1 to 3 among
  // single-line columns makes the row 3 lines high and moves the rows below it down by 2 lines.
  void SetLineCount(Integer value);
  Integer GetVisibleBandIndex() const;
  Integer GetVisibleRowIndex() const;
  // Skips hidden columns of the row, unlike ColIndex. A drop or a stored place needs ColIndex,
  // since hidden columns keep their place in the row.
  Integer GetVisibleColIndex() const;
  TcxGridBandRow* GetRow() const;
  // The place to apply later, when bands and rows exist. The -1 values mean that nothing is
  // stored, and for a move they mean no row or append.
  Integer StoredBandIndex = -1, StoredRowIndex = -1, StoredColIndex = -1;
  void SaveStoredPosition(bool onlyBand);
  void AssignFrom(TPersistent* source) override;

 private:
  // The band sets band_ directly when it takes or gives up a column. Other code goes through
  // SetBandIndex, so that the pointer and the band's column list change together.
  friend class TcxGridBand;
  friend class TcxGridBands;
  bool IsLoading() const;
  TcxGridBand* band_ = nullptr;
  Integer lineCount_ = 1;
};

class TcxGridBandedColumnOptions : public TcxGridColumnOptions {
  KORVAN_CLASS(TcxGridBandedColumnOptions, TcxGridColumnOptions)

 public:
  explicit TcxGridBandedColumnOptions(TcxCustomGridTableItem* item) : TcxGridColumnOptions(item) {}
  bool VertSizing() const { return vertSizing_; }
  void SetVertSizing(bool v);
  void AssignFrom(TPersistent* source) override;

 private:
  // The column's own switch for changing its height. The view has a second one, ColumnVertSizing
  // in its customize options, and both start switched on.
  bool vertSizing_ = true;
};

class TcxGridBandedColumnStyles : public TcxGridColumnStyles {
  KORVAN_CLASS(TcxGridBandedColumnStyles, TcxGridColumnStyles)

 public:
  explicit TcxGridBandedColumnStyles(TPersistent* owner) : TcxGridColumnStyles(owner) {}
  // A column of a band takes its content default from the band's Content style.
  void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) override;
};

// A column whose place is given by band, row and place in the row, where a plain table needs just
// one order. That is why the edge tests below are overridden: a column can be the last of its row
// without being the last of the view.
class TcxGridBandedColumn : public TcxGridColumn {
  KORVAN_CLASS(TcxGridBandedColumn, TcxGridColumn)

 public:
  explicit TcxGridBandedColumn(TComponent* owner);
  ~TcxGridBandedColumn() override;
  void LeavingView() override;
  TcxGridBandedTableView* GridView() const;
  TcxGridBandedColumnPosition* Position() const { return position_; }
  void SetPosition(TcxGridBandedColumnPosition* v) { position_->AssignFrom(v); }
  // The unchecked cast is valid because GetOptionsClass names the banded options class. A derived
  // column that overrides it has to return a descendant of that class. BandedStylesObject depends
  // on GetStylesClass in the same way.
  TcxGridBandedColumnOptions* GetOptions() { return static_cast<TcxGridBandedColumnOptions*>(Options()); }
  TcxGridBandedColumnOptions* BandedOptionsObject() const {
    return const_cast<TcxGridBandedColumn*>(this)->GetOptions();
  }
  void SetBandedOptionsObject(TcxGridBandedColumnOptions* v) { GetOptions()->AssignFrom(v); }
  TcxGridBandedColumnStyles* BandedStylesObject() const {
    return static_cast<TcxGridBandedColumnStyles*>(const_cast<TcxGridBandedColumn*>(this)->Styles());
  }
  void SetBandedStylesObject(TcxGridBandedColumnStyles* v) { BandedStylesObject()->AssignFrom(v); }

  void AssignFrom(TcxCustomGridTableItem* source) override;
  bool GetActuallyVisible() const override;
  bool CanScroll() override;
  bool IsVisibleForCustomization() const;
  bool HasMultilineCells() const;
  TClass GetOptionsClass() override { return TcxGridBandedColumnOptions::StaticClass(); }
  TClass GetStylesClass() override { return TcxGridBandedColumnStyles::StaticClass(); }
  void GetStoredProperties(TStrings* list) override;
  void GetStoredPropertyValue(const String& name, Variant& value) override;
  void SetStoredPropertyValue(const String& name, const Variant& value) override;
  void FreezeAutoWidths() override;
  bool CanCellMerging() override;
  bool IsBottommost() override;
  bool IsLeftmost() override;
  bool IsBottommostInView() override;
  bool IsLeftmostInView() override;
  bool IsRightmostInView() override;
  bool IsRightmost() override;
  bool IsTopmost() override;
  bool CanVertSize();
  // The actual visibility cached before a band change, and the check after it.
  void SaveActualVisibility() { actuallyVisibleCache_ = GetActuallyVisible(); }
  void CheckActualVisibility();

 private:
  TcxGridBandedColumnPosition* position_ = nullptr;
  // Starts as false, so a save has to come before the first check for the comparison to mean
  // anything.
  bool actuallyVisibleCache_ = false;
};

// ---- view options, styles, bitmaps -------------------------------------------------------------

class TcxGridBandedTableOptionsBehavior : public TcxGridTableOptionsBehavior {
  KORVAN_CLASS(TcxGridBandedTableOptionsBehavior, TcxGridTableOptionsBehavior)

 public:
  explicit TcxGridBandedTableOptionsBehavior(TcxCustomGridView* v) : TcxGridTableOptionsBehavior(v) {}
  bool BandHeaderHints() const { return bandHeaderHints_; }
  void SetBandHeaderHints(bool v) { SetFlag(bandHeaderHints_, v); }
  void AssignFrom(TPersistent* source) override;

 private:
  bool bandHeaderHints_ = true;
};

// View-wide switches for what the user may do with bands. Hiding and the quick customization start
// switched off, while moving, sizing, vertical column sizing and nesting start switched on.
class TcxGridBandedTableOptionsCustomize : public TcxGridTableOptionsCustomize {
  KORVAN_CLASS(TcxGridBandedTableOptionsCustomize, TcxGridTableOptionsCustomize)

 public:
  explicit TcxGridBandedTableOptionsCustomize(TcxCustomGridView* v) : TcxGridTableOptionsCustomize(v) {}
  bool BandHiding() const { return bandHiding_; }
  void SetBandHiding(bool v) { SetFlag(bandHiding_, v, 0); }
  bool BandMoving() const { return bandMoving_; }
  void SetBandMoving(bool v) { SetFlag(bandMoving_, v, 0); }
  bool BandSizing() const { return bandSizing_; }
  void SetBandSizing(bool v) { SetFlag(bandSizing_, v, 0); }
  bool BandsQuickCustomization() const { return bandsQuickCustomization_; }
  void SetBandsQuickCustomization(bool v) { SetFlag(bandsQuickCustomization_, v, 2); }
  Integer BandsQuickCustomizationMaxDropDownCount() const { return bandsMaxDropDownCount_; }
  void SetBandsQuickCustomizationMaxDropDownCount(Integer v);
  bool ColumnVertSizing() const { return columnVertSizing_; }
  void SetColumnVertSizing(bool v) { SetFlag(columnVertSizing_, v, 1); }
  bool NestedBands() const { return nestedBands_; }
  void SetNestedBands(bool v) { SetFlag(nestedBands_, v, 0); }
  void AssignFrom(TPersistent* source) override;

 private:
  bool bandHiding_ = false, bandMoving_ = true, bandSizing_ = true, bandsQuickCustomization_ = false;
  bool columnVertSizing_ = true, nestedBands_ = true;
  Integer bandsMaxDropDownCount_ = 0;
};

class TcxGridBandedTableOptionsView : public TcxGridTableOptionsView {
  KORVAN_CLASS(TcxGridBandedTableOptionsView, TcxGridTableOptionsView)

 public:
  explicit TcxGridBandedTableOptionsView(TcxCustomGridView* v) : TcxGridTableOptionsView(v) {}
  bool BandHeaderEndEllipsis() const { return bandHeaderEndEllipsis_; }
  void SetBandHeaderEndEllipsis(bool v);
  Integer BandHeaderHeight() const { return bandHeaderHeight_; }
  void SetBandHeaderHeight(Integer v);
  Integer BandHeaderLineCount() const { return bandHeaderLineCount_; }
  void SetBandHeaderLineCount(Integer v);
  bool BandHeaders() const { return bandHeaders_; }
  void SetBandHeaders(bool v);
  // The setting as assigned, which may be clDefault. Code that paints needs
  // GetFixedBandSeparatorColor, which replaces that marker with a real colour.
  TColor FixedBandSeparatorColor() const { return fixedBandSeparatorColor_; }
  void SetFixedBandSeparatorColor(TColor v);
  Integer FixedBandSeparatorWidth() const { return fixedBandSeparatorWidth_; }
  void SetFixedBandSeparatorWidth(Integer v);
  // The colour in use: the assigned one, else the look-and-feel painter's.
  TColor GetFixedBandSeparatorColor() const;
  void AssignFrom(TPersistent* source) override;

 private:
  bool bandHeaderEndEllipsis_ = false, bandHeaders_ = true;
  Integer bandHeaderHeight_ = 0, bandHeaderLineCount_ = 1, fixedBandSeparatorWidth_ = 2;
  TColor fixedBandSeparatorColor_ = clDefault;
};

class TcxGridBandedTableViewStyles : public TcxGridTableViewStyles {
  KORVAN_CLASS(TcxGridBandedTableViewStyles, TcxGridTableViewStyles)

 public:
  // These indexes share one store with the styles of TcxGridTableViewStyles, so they must not
  // coincide with an inherited index. A style added in either class has to take a free number.
  static constexpr Integer vsBandBackground = 15, vsBandHeader = 16;
  explicit TcxGridBandedTableViewStyles(TPersistent* owner) : TcxGridTableViewStyles(owner) {}
  TcxStyle* BandBackground() const {
    return const_cast<TcxGridBandedTableViewStyles*>(this)->GetIndexedStyle(vsBandBackground);
  }
  void SetBandBackground(TcxStyle* v) { SetIndexedStyle(vsBandBackground, v); }
  TcxStyle* BandHeader() const { return const_cast<TcxGridBandedTableViewStyles*>(this)->GetIndexedStyle(vsBandHeader); }
  void SetBandHeader(TcxStyle* v) { SetIndexedStyle(vsBandHeader, v); }
  // The band passed to the handler may be null, since GetBandHeaderParams is also called for the
  // indicator's header item.
  TcxGridBandGetHeaderStyle OnGetBandHeaderStyle;
  void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) override;
  // The band may be null (the indicator's band header item).
  void GetBandHeaderParams(TcxGridBand* band, TcxStyleParams& params);
  void AssignFrom(TPersistent* source) override;
};

class TcxGridBandedTableBackgroundBitmaps : public TcxGridTableBackgroundBitmaps {
  KORVAN_CLASS(TcxGridBandedTableBackgroundBitmaps, TcxGridTableBackgroundBitmaps)

 public:
  // Numbers in the list of bitmaps, which continue the inherited ones and must stay distinct from
  // them.
  static constexpr Integer bbBandBackground = 9, bbBandHeader = 10;
  explicit TcxGridBandedTableBackgroundBitmaps(TcxCustomGridView* v) : TcxGridTableBackgroundBitmaps(v) {}
  // Translates a bitmap index into a style index. The two numberings differ: the band background
  // is 9 among the bitmaps and 15 among the styles, so one must not be used for the other.
  Integer GetBitmapStyleIndex(Integer index) override;
  TBitmap* BandBackground() const {
    return const_cast<TcxGridBandedTableBackgroundBitmaps*>(this)->OwnBitmap(bbBandBackground);
  }
  // Copies the picture into the bitmap held here; the caller keeps its own.
  void SetBandBackground(TBitmap* v) { OwnBitmap(bbBandBackground)->Assign(v); }
  TBitmap* BandHeader() const { return const_cast<TcxGridBandedTableBackgroundBitmaps*>(this)->OwnBitmap(bbBandHeader); }
  void SetBandHeader(TBitmap* v) { OwnBitmap(bbBandHeader)->Assign(v); }
  // The bitmap when one is set, else null.
  TBitmap* GetSetBitmap(Integer index);
  void AssignFrom(TPersistent* source) override;
};

class TcxGridBandedTableViewStyleSheet : public TcxCustomStyleSheet {
  KORVAN_CLASS(TcxGridBandedTableViewStyleSheet, TcxCustomStyleSheet)

 public:
  using TcxCustomStyleSheet::TcxCustomStyleSheet;
  // Styles() casts the owned styles to the banded class without a check and relies on this answer.
  TClass StylesClass() override { return TcxGridBandedTableViewStyles::StaticClass(); }
  TcxGridBandedTableViewStyles* Styles() const {
    return static_cast<TcxGridBandedTableViewStyles*>(
        const_cast<TcxGridBandedTableViewStyleSheet*>(this)->OwnedStyles());
  }
  void SetStyles(TcxGridBandedTableViewStyles* v) { AssignStyles(v); }
};

// ---- the view ----------------------------------------------------------------------------------

class TcxGridBandedTableView : public TcxGridTableView {
  KORVAN_CLASS(TcxGridBandedTableView, TcxGridTableView)

 public:
  explicit TcxGridBandedTableView(TComponent* owner) : TcxGridTableView(owner) {}
  ~TcxGridBandedTableView() override;

  TcxGridBands* Bands() const { return bands_; }
  // Needs bands_ to exist already. The contents are copied, so the collection object and pointers
  // to it stay the same.
  void SetBands(TcxGridBands* v) { bands_->Assign(v); }
  TcxGridBandedColumn* GetColumn(Integer index) const;
  TcxGridBandedColumn* GetVisibleColumn(Integer index) const;
  TcxGridBandedColumn* CreateColumn();
  TcxGridBandedTableController* GetController() const;
  TcxGridBandedTableViewInfo* GetViewInfo() const;
  // This getter and those for the other option groups cast without a check. They are valid as long
  // as the matching class functions further down return the banded class or a descendant.
  TcxGridBandedTableOptionsBehavior* GetOptionsBehavior() const {
    return static_cast<TcxGridBandedTableOptionsBehavior*>(OptionsBehavior());
  }
  TcxGridBandedTableOptionsCustomize* GetOptionsCustomize() const {
    return static_cast<TcxGridBandedTableOptionsCustomize*>(OptionsCustomize());
  }
  TcxGridBandedTableOptionsView* GetOptionsView() const {
    return static_cast<TcxGridBandedTableOptionsView*>(OptionsView());
  }
  TcxGridBandedTableViewStyles* GetStyles() const { return static_cast<TcxGridBandedTableViewStyles*>(Styles()); }
  TcxGridBandedTableBackgroundBitmaps* GetBackgroundBitmaps() const {
    return static_cast<TcxGridBandedTableBackgroundBitmaps*>(BackgroundBitmaps());
  }
  void SetBandedOptionsBehavior(TcxGridBandedTableOptionsBehavior* v) { GetOptionsBehavior()->AssignFrom(v); }
  void SetBandedOptionsCustomize(TcxGridBandedTableOptionsCustomize* v) { GetOptionsCustomize()->AssignFrom(v); }
  void SetBandedOptionsView(TcxGridBandedTableOptionsView* v) { GetOptionsView()->AssignFrom(v); }
  void SetBandedStyles(TcxGridBandedTableViewStyles* v) { GetStyles()->AssignFrom(v); }
  void SetBandedBackgroundBitmaps(TcxGridBandedTableBackgroundBitmaps* v) { GetBackgroundBitmaps()->AssignFrom(v); }
  bool AssigningBands() const { return assigningBands_; }
  // While set, bands and positions just store what they are given. After it is cleared, the stored
  // positions have to be applied, or the tree would not reflect the new values.
  void SetAssigningBands(bool v) { assigningBands_ = v; }
  // The band setters only store their values (applied when loading ends).
  bool IsLoadingBands() const;

  TcxGridBandEvent OnBandPosChanged;
  TcxGridBandEvent OnBandSizeChanged;
  TcxGridBandCustomDrawHeaderEvent OnCustomDrawBandHeader;
  void DoBandPosChanged(TcxGridBand* band);
  void DoBandSizeChanged(TcxGridBand* band);
  // done is passed by reference so that the handler's answer gets back to the code that draws the
  // header.
  void DoCustomDrawBandHeader(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done);
  bool HasCustomDrawBandHeader() const { return bool(OnCustomDrawBandHeader); }

  // Stored positions: band parents and root orders first, then the columns' bands, then their
  // rows and columns in the order of band, stored row, stored column.
  void ApplyStoredBandPositions();
  // The two flags let the steps run separately. Bands must come first, because a row number has
  // meaning only within a band. Rows and columns are then filled in ascending order: a column
  // stored at place 2 can go there only once places 0 and 1 are taken.
  void ApplyStoredColumnPositions(bool applyBands, bool applyRowsCols);

  void InitSubobjects() override;
  void Loading() override;
  void DeleteStoredObject(const String& name, TObject* object) override;
  void GetStoredChildren(TStringList* children) override;
  void ApplyEditedLayout(TcxCustomGridView* copy) override;
  void DoAssign(TcxCustomGridView* source) override;
  bool IsControlFocused() override;
  void AfterLoadLayoutChange() override;
  void BeginLoadingLayout() override;
  void EndLoadingLayout() override;
  bool CanOffsetHorz() override;
  void AddItem(TcxCustomGridTableItem* item) override;
  void ItemVisibilityChanged(TcxCustomGridTableItem* item, bool value) override;
  // The first visible band row of every bottom band, in visual order.
  void GetItemsForRangeSelection(std::vector<TcxGridColumn*>& list) override;
  // C++ takes default arguments from the static type of the pointer. If these differed from the
  // base class, the same call would behave differently through a base pointer.
  void ApplyBestFit(TcxCustomGridTableItem* item = nullptr, bool checkCanSize = false,
                    bool fireEvents = false) override;
  // The returned class has to descend from TcxGridBands, the type of bands_.
  virtual TClass GetBandsClass() { return TcxGridBands::StaticClass(); }

  TClass GetControllerClass() override;
  TClass GetPainterClass() override;
  TClass GetViewInfoClass() override;
  TClass GetBackgroundBitmapsClass() override { return TcxGridBandedTableBackgroundBitmaps::StaticClass(); }
  TClass GetOptionsBehaviorClass() override { return TcxGridBandedTableOptionsBehavior::StaticClass(); }
  TClass GetOptionsViewClass() override { return TcxGridBandedTableOptionsView::StaticClass(); }
  TClass GetStylesClass() override { return TcxGridBandedTableViewStyles::StaticClass(); }
  // GetColumn and CreateColumn return TcxGridBandedColumn, so a derived view must name that class
  // or a descendant here.
  TClass GetItemClass() override { return TcxGridBandedColumn::StaticClass(); }
  TClass GetOptionsCustomizeClass() override { return TcxGridBandedTableOptionsCustomize::StaticClass(); }

 protected:
  void CreateOptions() override;
  void DestroyOptions() override;
  // Reorders the given list in place. The item index does not give the visual order in a banded
  // view: the column with index 0 may sit in the last band.
  void SortVisibleItems(std::vector<TcxCustomGridTableItem*>& list) override;

 private:
  // This initializer runs after the constructor of TcxGridTableView. Bands created during that
  // constructor would be overwritten with null, so they have to be created once construction has
  // gone past this point.
  TcxGridBands* bands_ = nullptr;
  bool assigningBands_ = false;
};

// Unit start: registers the view ("Banded Table"), its column and style sheet, its painters
// and drag objects.
void InitializeCxGridBandedTableView();

}  // namespace korvan

// A form with a grid showing a banded table view of unbound records, and helpers that build
// bands and columns and describe the band tree as text.
#pragma once

#include <string>
#include <vector>

#include "gridviews/internal/cxGridBandedTableDragDrop.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace bandedtest {

// Gives each test a form holding a grid with one banded view, then lets it build bands and columns
// and read the result back as short strings to compare. SetUp registers the banded view before
// MakeForm creates one, and the form is freed before the base teardown runs. Helpers work on the
// current view_, so a test builds its tree, fills records and then calls Show. They are public
// because tables of lambdas call them through a fixture pointer.
class BandedFixture : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxGridBandedTableView();
    MakeForm();
  }
  void TearDown() override {
    if (form_) form_->Free();
    form_ = nullptr;
    THeadlessFixture::TearDown();
  }
  // A new form, grid and banded view in place of the ones there.
  void MakeForm() {
    // May be called many times in one test; freeing the form also destroys the grid it owns, so
    // bands and columns kept from before are dangling afterwards.
    if (form_) form_->Free();
    form_ = new TForm(Application);
    form_->SetBounds(40, 40, 700, 460);
    grid_ = new TcxGrid(form_);
    grid_->SetName("Grid1");
    grid_->SetBounds(10, 10, 640, 380);
    grid_->SetParent(form_);
    view_ = static_cast<TcxGridBandedTableView*>(grid_->CreateView(TcxGridBandedTableView::StaticClass()));
    view_->SetName("Banded1");
    grid_->Levels()->Add()->SetGridView(view_);
  }

 public:
  // The parent is an index into the band collection, so it must be added first; -1 leaves the new
  // band at the root.
  TcxGridBand* AddBand(const String& caption, Integer parent = -1) {
    TcxGridBand* b = view_->Bands()->Add();
    b->SetCaption(caption);
    if (parent != -1) b->Position()->SetBandIndex(parent);
    return b;
  }
  // With band -2 the column stays where the view itself puts a new one; any other value, -1
  // included, is passed on.
  TcxGridBandedColumn* AddColumn(const String& caption, Integer band = -2, Integer row = 0) {
    TcxGridBandedColumn* c = view_->CreateColumn();
    c->SetCaption(caption);
    c->SetWidth(60);
    if (band != -2) c->Position()->SetBandIndex(band);
    // The row counts within the band, so the band is set first.
    if (row > 0) c->Position()->SetRowIndex(row);
    return c;
  }
  // Every root band in collection order: "A(B{r0:x,y|r1:z} C{})"; rows list column captions.
  std::string Tree() {
    std::string s;
    TcxGridBands* bands = view_->Bands();
    for (Integer i = 0; i < bands->GetRootBandCount(); ++i) {
      if (i) s += " ";
      s += Describe(bands->GetRootBand(i));
    }
    return s;
  }
  // A band with children shows only them, others show their rows, even when empty: A(B{x,y|z}
  // C{}). Hidden columns are listed too.
  std::string Describe(TcxGridBand* b) {
    std::string s = b->Caption();
    if (b->ChildBandCount() > 0) {
      s += "(";
      for (Integer i = 0; i < b->ChildBandCount(); ++i) s += (i ? " " : "") + Describe(b->ChildBands(i));
      return s + ")";
    }
    s += "{";
    for (Integer r = 0; r < b->Rows()->Count(); ++r) {
      if (r) s += "|";
      for (Integer c = 0; c < b->Rows()->Items(r)->Count(); ++c)
        s += (c ? "," : "") + b->Rows()->Items(r)->Items(c)->Caption();
    }
    return s + "}";
  }
  template <class F>
  std::string Captions(Integer count, F get) {
    std::string s;
    for (Integer i = 0; i < count; ++i) s += (i ? " " : "") + std::string(get(i)->Caption());
    return s;
  }
  std::string Lists() {
    TcxGridBands* b = view_->Bands();
    return "leaf:" + Captions(b->GetLeafBandCount(), [b](Integer i) { return b->GetLeafBand(i); }) +
           " root:" + Captions(b->GetRootBandCount(), [b](Integer i) { return b->GetRootBand(i); }) +
           " visible:" + Captions(b->GetVisibleCount(), [b](Integer i) { return b->GetVisibleBand(i); }) +
           " vroot:" + Captions(b->GetVisibleRootBandCount(), [b](Integer i) { return b->GetVisibleRootBand(i); }) +
           " bottom:" + Captions(b->GetBottomBandCount(), [b](Integer i) { return b->GetBottomBand(i); });
  }
  std::string VisibleColumns() {
    return Captions(view_->GetVisibleColumnCount(), [this](Integer i) { return view_->GetVisibleColumn(i); });
  }
  // Columns must exist beforehand, as values are written per column: caption plus record number,
  // so column x holds x3 in record 3.
  void Fill(Integer records) {
    TcxCustomDataController* dc = view_->DataController();
    dc->BeginUpdate();
    dc->SetRecordCount(records);
    for (Integer r = 0; r < records; ++r)
      for (Integer i = 0; i < view_->GetColumnCount(); ++i)
        dc->SetValue(r, i, Variant(view_->GetColumn(i)->Caption() + IntToStr(r)));
    dc->EndUpdate();
  }
  void Show() {
    form_->Show();
    Pump();
  }
  void Relayout() {
    view_->QueueLayoutChange();
    Pump();
  }
  TcxGridBandedTableViewInfo* Info() { return view_->GetViewInfo(); }
  TcxGridBandsViewInfo* BandsInfo() { return Info()->GetBandsViewInfo(); }
  // View infos are looked up by place among the visible bands, not by collection index, so the
  // band must be visible.
  TcxGridBandViewInfo* BandInfo(TcxGridBand* b) { return BandsInfo()->GetItem(b->GetVisibleIndex()); }
  TcxGridBandedColumnHeaderViewInfo* Header(TcxGridBandedColumn* c) {
    return Info()->GetHeaderViewInfo()->ColumnHeader(c->VisibleIndex());
  }
  TForm* form_ = nullptr;
  TcxGrid* grid_ = nullptr;
  TcxGridBandedTableView* view_ = nullptr;
};

}  // namespace bandedtest

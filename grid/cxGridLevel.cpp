// Grid levels.
#include "grid/cxGridLevel.h"

#include <algorithm>
#include <utility>

#include "data/cxCustomData.h"
#include "grid/cxGrid.h"
#include "grid/cxGridCustomTableView.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
PTypeInfo DetailTabsPositionType() {
  return EnumTypeInfo("TcxGridDetailTabsPosition", {"dtpNone", "dtpLeft", "dtpTop"});
}
}  // namespace

// The setters are the way in for streamed values too, so clamping and change notices apply to them
// as they do to code.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridLevelOptions) {
  p.Int("DetailFrameColor", &TcxGridLevelOptions::DetailFrameColor, &TcxGridLevelOptions::SetDetailFrameColor)
      .Default(clDefault);
  p.Int("DetailFrameWidth", &TcxGridLevelOptions::DetailFrameWidth, &TcxGridLevelOptions::SetDetailFrameWidth)
      .Default(1);
  p.Enum("DetailTabsPosition", &TcxGridLevelOptions::DetailTabsPosition,
         &TcxGridLevelOptions::SetDetailTabsPosition, DetailTabsPositionType())
      .Default(dtpNone);
}

// Publishes DetailFrameWidth again because its default here is 0, where the base options declare
// 1.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridRootLevelOptions) {
  p.Int("DetailFrameWidth", &TcxGridRootLevelOptions::DetailFrameWidth,
        &TcxGridRootLevelOptions::SetDetailFrameWidth)
      .Default(0);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridLevelStyles) {
  p.Object("Tab", &TcxGridLevelStyles::TabStyle, &TcxGridLevelStyles::SetTab, TcxStyle::StaticClass());
  p.Object("TabsBackground", &TcxGridLevelStyles::TabsBackgroundStyle, &TcxGridLevelStyles::SetTabsBackground,
           TcxStyle::StaticClass());
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridLevel) {
  p.Str("Caption", &TcxGridLevel::Caption, &TcxGridLevel::SetCaption);
  p.Object("GridView", &TcxGridLevel::GridView, &TcxGridLevel::SetGridView, TcxCustomGridView::StaticClass());
  p.Int("MaxDetailHeight", &TcxGridLevel::MaxDetailHeight, &TcxGridLevel::SetMaxDetailHeight).Default(0);
  // Without a setter the options object cannot be swapped for another; its own properties are
  // still editable through it. Styles does have a setter.
  p.Object("Options", &TcxGridLevel::OptionsObject, nullptr, TcxGridLevelOptions::StaticClass());
  p.Object("Styles", &TcxGridLevel::StylesObject, &TcxGridLevel::SetStyles, TcxGridLevelStyles::StaticClass());
  p.Bool("Visible", &TcxGridLevel::Visible, &TcxGridLevel::SetVisible).Default(true);
}

KORVAN_IMPLEMENT_CLASS(TcxGridRootLevel)

// ---- options and styles ---------------------------------------------------------------------------

void TcxGridLevelOptions::Assign(TPersistent* source) {
  // Copies through the setters, so each value that differs sends its own change notice and equal
  // values send none. A source of another class is left to the base.
  if (auto* s = dynamic_cast<TcxGridLevelOptions*>(source)) {
    SetDetailFrameColor(s->detailFrameColor_);
    SetDetailFrameWidth(s->detailFrameWidth_);
    SetDetailTabsPosition(s->detailTabsPosition_);
  } else {
    TPersistent::Assign(source);
  }
}

void TcxGridLevelOptions::Changed(bool hardChange) { level_->Changed(hardChange); }

// Colour does not affect any size, so a layout change is enough; the width and the tabs position
// ask for a hard change.
void TcxGridLevelOptions::SetDetailFrameColor(TColor v) {
  if (v == detailFrameColor_) return;
  detailFrameColor_ = v;
  Changed(false);
}

void TcxGridLevelOptions::SetDetailFrameWidth(Integer v) {
  // Clamped before the comparison, so setting -3 while the width is 0 counts as no change.
  if (v < 0) v = 0;
  if (v == detailFrameWidth_) return;
  detailFrameWidth_ = v;
  Changed(true);
}

void TcxGridLevelOptions::SetDetailTabsPosition(TcxGridDetailTabsPosition v) {
  if (v == detailTabsPosition_) return;
  detailTabsPosition_ = v;
  Changed(true);
}

// The value to paint with: clDefault is resolved by the painter of the level's control, or by the
// standard painter while the level has no control. The field itself keeps clDefault, so the colour
// follows a later change of painter.
TColor TcxGridLevelOptions::GetDetailFrameColor() {
  if (detailFrameColor_ != clDefault) return detailFrameColor_;
  TcxCustomLookAndFeelPainterClass painter =
      level_->Control() ? level_->Control()->CurrentPainter() : TcxStandardLookAndFeelPainter::Class();
  return painter->FixedBandSeparatorColor();
}

TcxGridLevelStyles::TcxGridLevelStyles(TcxGridLevel* level) : TcxStyles(level), level_(level) {}

void TcxGridLevelStyles::IndexChanged(Integer) { level_->Changed(true); }

// Starts from the base values, then sets the font for every index and the colours for the two
// known ones. A level outside a grid gets a null font and the standard painter's colours. The text
// colour of the tabs background stays as the base left it.
void TcxGridLevelStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxStyles::DefaultViewParams(index, data, params);
  TcxCustomGrid* grid = level_->Control();
  params.Font = grid ? grid->Font() : nullptr;
  TcxCustomLookAndFeelPainterClass painter = grid ? grid->CurrentPainter() : TcxStandardLookAndFeelPainter::Class();
  if (index == lsTab) {
    params.Color = painter->TabColor();
    params.TextColor = painter->TabTextColor();
  } else if (index == lsTabsBackground) {
    params.Color = painter->TabsBackgroundColor();
  }
}

// Called on the level that shows the tabs. Its handler runs first, then the tab level's own
// handler, which receives the style chosen so far and can keep or replace it. Only the second one
// is given the master record. With no handler the style stays null.
void TcxGridLevelStyles::GetTabParams(TcxCustomGridRecord* masterRecord, TcxGridLevel* tabLevel,
                                      TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetTabStyle) OnGetTabStyle(level_, tabLevel, style);
  if (tabLevel && tabLevel->Styles()->OnGetOwnTabStyle) tabLevel->Styles()->OnGetOwnTabStyle(tabLevel, masterRecord, style);
  ResolveViewParams(lsTab, nullptr, style, params);
}

// ---- the level ------------------------------------------------------------------------------------

TcxGridLevel::TcxGridLevel(TComponent* owner) : TcxComponent(owner) {}

// Children go first: each child's destructor calls RemoveChild on this level, which shortens
// children_ and so ends the loop. The view is released while parent_ is still set, so the parent
// hears of it. RemoveChild already frees the relation; the FreeRelation call after it covers a
// level without a parent.
TcxGridLevel::~TcxGridLevel() {
  while (!children_.empty()) children_.back()->Free();
  SetGridView(nullptr);
  if (parent_) parent_->RemoveChild(this);
  FreeRelation();
  if (styles_) styles_->Free();
  if (options_) options_->Free();
}

void TcxGridLevel::BeforeDestruction() { TcxComponent::BeforeDestruction(); }

// Creates the options and styles on first use, each through its class getter so that a descendant
// can supply its own class. A level that was never asked for them has null fields, which is why
// the destructor tests both.
void TcxGridLevel::EnsureCompanions() {
  if (!options_) options_ = static_cast<TcxGridLevelOptions*>(GetOptionsClass()->Create(this));
  if (!styles_) styles_ = static_cast<TcxGridLevelStyles*>(GetStylesClass()->Create(this));
}

TcxGridLevelOptions* TcxGridLevel::Options() {
  EnsureCompanions();
  return options_;
}

TcxGridLevelStyles* TcxGridLevel::Styles() {
  EnsureCompanions();
  return styles_;
}

TClass TcxGridLevel::GetChildLevelClass() { return TcxGridLevel::StaticClass(); }
TClass TcxGridLevel::GetOptionsClass() { return TcxGridLevelOptions::StaticClass(); }
TClass TcxGridLevel::GetStylesClass() { return TcxGridLevelStyles::StaticClass(); }

// Only stores the pointer. Children copy it from their parent in AddChild, so it has to be set
// before children are added.
void TcxGridLevel::SetControl(TcxCustomGrid* grid) { control_ = grid; }

// A hard change queues a size change, a soft one only a new layout. Outside a control there is
// nothing to update.
void TcxGridLevel::Changed(bool hardChange) {
  if (!control_) return;
  if (hardChange)
    control_->QueueSizeChange();
  else
    control_->QueueLayoutChange();
}

// A maximum of 0 means no limit. With a maximum of 200, a height of 350 becomes 200, 120 stays and
// -5 becomes 0.
void TcxGridLevel::CheckHeight(Integer& height) {
  if (height < 0) height = 0;
  if (maxDetailHeight_ != 0 && maxDetailHeight_ < height) height = maxDetailHeight_;
}

// Only the displayed text loses its accelerator marks, so "&Orders" shows as "Orders" while
// caption_ keeps the mark.
void TcxGridLevel::GetDisplayCaption(String& caption) { caption = StripAccelChars(caption_); }

void TcxGridLevel::SetCaption(const String& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed(true);
}

void TcxGridLevel::SetMaxDetailHeight(Integer v) {
  if (v < 0) v = 0;
  if (v == maxDetailHeight_) return;
  maxDetailHeight_ = v;
  Changed(true);
}

bool TcxGridLevel::IsRoot() { return control_ && control_->RootLevel() == this; }
bool TcxGridLevel::IsTop() { return parent_ && parent_->IsRoot(); }
bool TcxGridLevel::IsActive() { return control_ && control_->ActiveLevel() == this; }

// Among the top levels only the active one counts as shown, and the parents are asked in turn, so
// everything below an inactive top level is not shown either.
bool TcxGridLevel::IsShown() {
  if (!visible_) return false;
  if (IsTop() && !IsActive()) return false;
  return !parent_ || parent_->IsShown();
}

// Looks at the Visible flags alone, up to the root; unlike IsShown it ignores which top level is
// active.
bool TcxGridLevel::IsVisibleInHierarchy() { return visible_ && (!parent_ || parent_->IsVisibleInHierarchy()); }

// The search needs no test for failure: AddChild and RemoveChild keep parent_ and children_ in
// step.
Integer TcxGridLevel::Index() {
  if (!parent_) return -1;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return Integer(it - parent_->children_.begin());
}

void TcxGridLevel::SetIndex(Integer v) {
  if (parent_) parent_->MoveChild(this, v);
}

// Also -1 for a hidden level. With children A, B (hidden) and C, the Index of C is 2 and its
// VisibleIndex is 1.
Integer TcxGridLevel::VisibleIndex() {
  if (!parent_) return -1;
  auto it = std::find(parent_->visibleChildren_.begin(), parent_->visibleChildren_.end(), this);
  return it == parent_->visibleChildren_.end() ? -1 : Integer(it - parent_->visibleChildren_.begin());
}

TcxGridLevel* TcxGridLevel::FirstVisibleChild() {
  if (visibleChildren_.empty() || (control_ && control_->IsDestroying())) return nullptr;
  return visibleChildren_.front();
}

// The new level gets the same owner as the control, which matters to GetChildren: it passes on
// only levels owned by the root it is given.
TcxGridLevel* TcxGridLevel::Add() {
  TComponent* owner = control_ ? control_->Owner() : Owner();
  auto* level = static_cast<TcxGridLevel*>(GetChildLevelClass()->Create(owner));
  AddChild(level);
  return level;
}

// visibleChildren_ is a cache in the order of children_. It has to be rebuilt after every change
// of the children, their order or their visibility.
void TcxGridLevel::RebuildVisibleChildren() {
  visibleChildren_.clear();
  for (TcxGridLevel* c : children_)
    if (c->visible_) visibleChildren_.push_back(c);
}

// The old count must be read before the rebuild, because this level's view is told both counts.
void TcxGridLevel::VisibleChildrenChanged(TcxGridLevel* level) {
  Integer oldCount = VisibleCount();
  RebuildVisibleChildren();
  if (gridView_) gridView_->DetailVisibilityChanged(level, oldCount, VisibleCount());
}

// Ties the view's data controller to this level's relation, or to none while the level is hidden.
// The flag is false only for a visible top level.
void TcxGridLevel::SetViewMasterMode(TcxCustomGridView* view) {
  if (!view || !view->DataController()) return;
  if (visible_)
    view->DataController()->SetMasterMode(relation_, !IsTop());
  else
    view->DataController()->SetMasterMode(nullptr, true);
}

// Does nothing until this level has a view with a data controller, nor when the child already has
// a relation. View and children may therefore arrive in either order: AddChild and SetGridView
// both call this. A child's view that was set earlier gets its master mode again, now with the
// relation.
void TcxGridLevel::CreateRelation(TcxGridLevel* child) {
  if (!gridView_ || !gridView_->DataController() || child->relation_) return;
  child->relation_ = gridView_->DataController()->RelationList()->AddRelation(child);
  if (child->gridView_) child->SetViewMasterMode(child->gridView_);
}

// The field is cleared before the delete, so code reached from the relation's destructor finds no
// relation here.
void TcxGridLevel::FreeRelation() {
  if (!relation_) return;
  TcxCustomDataRelation* r = relation_;
  relation_ = nullptr;
  delete r;
}

void TcxGridLevel::SetGridView(TcxCustomGridView* view) {
  if (view == gridView_) return;
  // A view belongs to one level at a time, so its previous level lets go of it first.
  if (view && view->Level() && view->Level() != this) view->Level()->SetGridView(nullptr);
  TcxCustomGridView* old = gridView_;
  if (old) {
    old->BeginUpdate();
    {
      Finally end{[&] { old->EndUpdate(); }};
      // The children's relations were made in the old view's data controller, so they go before
      // that view is detached. CreateRelation builds them anew for the new view below.
      for (TcxGridLevel* c : children_) c->FreeRelation();
    }
    old->SetLevel(nullptr);
  }
  gridView_ = view;
  if (view) view->BindControl(control_);
  if (parent_) parent_->VisibleChildrenChanged(this);
  // The view's update ends here, which lays it out: what that raises reaches the caller.
  Finally finish{[this, old, view] {
    // Pairs with the BeginUpdate below. This block also runs on the early return for a null view,
    // hence the test.
    if (view) view->EndUpdate();
    TcxCustomGrid* grid = control_;
    if (grid && !grid->IsDestroying()) {
      // The new view takes the focus if it replaces the focused view, or if the level had no view
      // and nothing in the grid is focused.
      if (view && ((!old && !grid->FocusedView()) || (old && old == grid->FocusedView())))
        grid->SetFocusedView(view);
      else if (!view && old && old->IsFocused())
        old->SetFocused(false);
    }
    if (old && !old->IsDestroying()) old->BindControl(old->StorageControl());
  }};
  if (!view) return;
  view->BeginUpdate();
  if (old && old->DataController() && !old->IsDestroying()) old->DataController()->SetMasterMode(nullptr, true);
  // The level and its master mode are set before the children's relations are created.
  view->SetLevel(this);
  SetViewMasterMode(view);
  for (TcxGridLevel* c : children_) CreateRelation(c);
  Changed(false);
}

void TcxGridLevel::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // When showing, the master mode is restored before the parent's view hears of the change; when
  // hiding, it is cleared as the last step.
  if (v && gridView_) SetViewMasterMode(gridView_);
  if (parent_) parent_->VisibleChildrenChanged(this);
  // Hiding the active top level gives up its active state, and showing a top level while none is
  // active makes it the active one.
  if (control_ && IsTop()) {
    if (!v && IsActive())
      control_->SetActiveLevel(nullptr);
    else if (v && !control_->ActiveLevel())
      control_->SetActiveLevel(this);
  }
  Changed(true);
  if (control_) control_->CheckFocusedView();
  if (!v && gridView_ && gridView_->DataController()) gridView_->DataController()->SetMasterMode(nullptr, true);
}

// Only a top level can be activated; for a deeper one, true has no effect. Passing false reaches
// the control only if this level is the active one.
void TcxGridLevel::SetActive(bool value) {
  if (value == IsActive() || !control_) return;
  if (value) {
    if (IsTop()) control_->SetActiveLevel(this);
  } else {
    control_->SetActiveLevel(nullptr);
  }
}

void TcxGridLevel::AddChild(TcxGridLevel* level) {
  if (!level || level->parent_ == this) return;
  // Leaving the old parent frees the relation to that parent's view; CreateRelation would
  // otherwise skip this level.
  if (level->parent_) level->parent_->RemoveChild(level);
  children_.push_back(level);
  level->control_ = control_;
  // Has to be set before CreateRelation, which may set the master mode of the child's view and for
  // that asks IsTop.
  level->parent_ = this;
  if (level->gridView_) level->gridView_->BindControl(control_);
  RebuildVisibleChildren();
  if (gridView_) CreateRelation(level);
  if (IsRoot() && control_ && !control_->ActiveLevel() && FirstVisibleChild())
    control_->SetActiveLevel(FirstVisibleChild());
  Changed(true);
}

// Detaches the level without freeing it. The lists and parent_ are updated before the controller
// and the control are told, so whatever they call back finds the level already gone from here.
void TcxGridLevel::RemoveChild(TcxGridLevel* level) {
  auto it = std::find(children_.begin(), children_.end(), level);
  if (it == children_.end()) return;
  children_.erase(it);
  RebuildVisibleChildren();
  level->parent_ = nullptr;
  level->FreeRelation();
  if (control_ && control_->Controller()) control_->Controller()->LevelRemoved(level);
  if (control_ && control_->ActiveLevel() == level) control_->SetActiveLevel(nullptr);
  Changed(true);
}

void TcxGridLevel::MoveChild(TcxGridLevel* level, Integer index) {
  auto it = std::find(children_.begin(), children_.end(), level);
  if (it == children_.end()) return;
  // The index is the final position, counted after the level was taken out. Moving A to 2 in A, B,
  // C, D gives B, C, D and then B, C, A, D. Values out of range go to the nearest end.
  index = std::clamp(index, 0, Integer(children_.size()) - 1);
  Integer from = Integer(it - children_.begin());
  if (from == index) return;
  children_.erase(it);
  children_.insert(children_.begin() + index, level);
  RebuildVisibleChildren();
  // The relation is moved to the same index, so that the order of the view's relations follows
  // that of the levels.
  if (level->relation_ && gridView_ && gridView_->DataController())
    gridView_->DataController()->RelationList()->MoveRelation(level->relation_->IndexInList(), index);
  Changed(true);
}

// The root level is hidden from streaming: a top level names the grid as its parent, and
// SetParentComponent turns a grid back into its root level.
TComponent* TcxGridLevel::GetParentComponent() const {
  if (parent_ && parent_->IsRoot()) return parent_->control_;
  return parent_;
}

void TcxGridLevel::SetParentComponent(TComponent* value) {
  if (auto* grid = dynamic_cast<TcxCustomGrid*>(value))
    grid->RootLevel()->AddChild(this);
  else if (auto* level = dynamic_cast<TcxGridLevel*>(value))
    level->AddChild(this);
}

void TcxGridLevel::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TcxComponent::GetChildren(proc, root);
  for (TcxGridLevel* c : children_)
    if (c->Owner() == root) proc(c);
}

void TcxGridLevel::SetChildOrder(TComponent* child, Integer order) {
  if (auto* level = dynamic_cast<TcxGridLevel*>(child)) MoveChild(level, order);
}

void TcxGridLevel::SetName(String newName) { TcxComponent::SetName(std::move(newName)); }

// Makes the view for one master record as a clone of a pattern, which is the level's view unless
// the handler picks another. Returns null when there is no pattern, the level is hidden or it has
// no control. gridView_ stays as it is.
TcxCustomGridView* TcxGridLevel::CreateDetailGridView(TcxCustomDataRelation* relation, Integer masterRecordIndex) {
  TcxCustomGridView* pattern = gridView_;
  if (OnGetGridView) {
    // The master record as the master view's rows show it (null when it is not a row now).
    TcxCustomGridRecord* masterRecord = nullptr;
    TcxCustomDataController* masterController = relation ? relation->DataController() : nullptr;
    if (auto* master = masterController ? dynamic_cast<TcxCustomGridTableView*>(masterController->Owner()) : nullptr)
      if (master->TableViewData()) masterRecord = master->TableViewData()->RecordByRecordIndex(masterRecordIndex);
    OnGetGridView(this, masterRecord, pattern);
  }
  if (!pattern || !visible_ || !control_) return nullptr;
  TcxCustomGridView* clone = TcxCustomGridView::CreateForGrid(pattern->ClassType(), control_);
  clone->BeginUpdate();
  try {
    // Being inside the try, this ends the clone's update before the catch block frees the clone.
    Finally cancel{[&] { clone->CancelUpdate(); }};
    clone->AssignPattern(pattern);
    // The relations come from the level's own view even if the handler chose another pattern,
    // since the child levels' relations belong to that view.
    if (gridView_ && gridView_->DataController() && clone->DataController()) {
      TcxCustomDataRelationList* list = clone->DataController()->RelationList();
      list->LockChanges();
      {
        Finally unlock{[&] { list->UnlockChanges(); }};
        list->AssignRelations(gridView_->DataController()->RelationList());
      }
      clone->DataController()->SetMasterRelation(relation, masterRecordIndex);
    }
    clone->SetLevel(this);
  } catch (...) {
    clone->Free();
    throw;
  }
  // Registered only after everything succeeded, so the pattern never lists a clone that the catch
  // block has freed.
  pattern->AddClone(clone);
  return clone;
}

// Registers the level class by name, so that streaming can create levels; the root level is not
// registered.
void InitializeCxGridLevel() {
  InitUnit("cxGridLevel", [] { RegisterClass(TcxGridLevel::StaticClass()); });
}

}  // namespace korvan

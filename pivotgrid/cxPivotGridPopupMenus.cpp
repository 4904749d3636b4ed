// The pivot grid's built-in context menus.
#include "pivotgrid/internal/cxPivotGridPopupMenus.h"

#include "foundation/cxClasses.h"
#include "foundation/cxControls.h"
#include "pivotgrid/cxPivotGridCustomization.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

// ---- published properties -----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridCustomPopupMenu) {
  using M = TcxPivotGridCustomPopupMenu;
  p.Object("PopupMenu", &M::PopupMenu, &M::SetPopupMenu, TComponent::StaticClass());
  p.Bool("UseBuiltInMenu", &M::UseBuiltInMenu, &M::SetUseBuiltInMenu).Default(true);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridFieldHeaderMenu) {
  using M = TcxPivotGridFieldHeaderMenu;
  static PTypeInfo items = SetTypeInfo("TcxPivotGridFieldHeaderPopupMenuItems",
                                       EnumTypeInfo("TcxPivotGridFieldHeaderPopupMenuItem",
                                                    {"fpmiHide", "fpmiOrder", "fpmiFieldList"}));
  p.Set("Items", &M::Items, &M::SetItems, items).Stored(&M::IsItemsStored);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridGroupValueMenu) {
  using M = TcxPivotGridGroupValueMenu;
  static PTypeInfo items = SetTypeInfo("TcxPivotGridGroupValuePopupMenuItems",
                                       EnumTypeInfo("TcxPivotGridGroupValuePopupMenuItem",
                                                    {"vpmiExpandCollapse", "vpmiExpandAll", "vpmiCollapseAll"}));
  p.Set("Items", &M::Items, &M::SetItems, items).Stored(&M::IsItemsStored);
}

KORVAN_IMPLEMENT_CLASS(TcxPivotGridHeaderAreaMenu)

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridPopupMenus) {
  using M = TcxPivotGridPopupMenus;
  p.Object("FieldHeaderMenu", &M::FieldHeaderMenu, &M::SetFieldHeaderMenu, TcxPivotGridFieldHeaderMenu::StaticClass());
  p.Object("GroupValueMenu", &M::GroupValueMenu, &M::SetGroupValueMenu, TcxPivotGridGroupValueMenu::StaticClass());
  p.Object("HeaderAreaMenu", &M::HeaderAreaMenu, &M::SetHeaderAreaMenu, TcxPivotGridHeaderAreaMenu::StaticClass());
  p.Event("OnClick", &M::OnClick, "TcxPivotGridPopupMenuClickEvent");
  p.Event("OnPopup", &M::OnPopup, "TcxPivotGridPopupMenuPopupEvent");
}

// ---- the common menu ---------------------------------------------------------------------------------

TcxPivotGridCustomPopupMenu::TcxPivotGridCustomPopupMenu(TcxPivotGridPopupMenus* owner) : owner_(owner) {}

TcxPivotGridCustomPopupMenu::~TcxPivotGridCustomPopupMenu() {
  // A menu still tracking (its grid freed from a handler) ends its loop when it is freed.
  FreeAndNil(builtInMenu_);
}

TcxCustomPivotGrid* TcxPivotGridCustomPopupMenu::PivotGrid() const { return owner_->PivotGrid(); }

// Copies the shared settings through their setters, so an assigned popup menu is also registered
// for free notification with this menu's grid. AssignItems then lets the concrete menu copy its
// own item set. A source that is no menu of this family goes to TPersistent::Assign.
void TcxPivotGridCustomPopupMenu::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxPivotGridCustomPopupMenu*>(source)) {
    SetUseBuiltInMenu(s->UseBuiltInMenu());
    SetPopupMenu(s->PopupMenu());
    AssignItems(s);
  } else {
    TPersistent::Assign(source);
  }
}

void TcxPivotGridCustomPopupMenu::SetPopupMenu(TComponent* menu) {
  if (popupMenu_ == menu) return;
  // The old menu's free notification stays: the grid's own popup menu or another of these
  // menus may still rely on it, and a notification for a menu not held is harmless.
  popupMenu_ = menu;
  // The notification is registered for the grid. TcxPivotGridPopupMenus::Notification hands such a
  // notice to each menu, and a menu that holds the component clears its pointer.
  if (menu) menu->FreeNotification(PivotGrid());
}

// Only the pointer is dropped here. The menu component belongs to someone else and is already on
// its way out.
void TcxPivotGridCustomPopupMenu::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// The tag carries the pgcm command that MenuItemClick reads back after a click. The caption is a
// resource key to be looked up, except for "-", which has to reach the menu unchanged to be drawn
// as a separator.
TMenuItem* TcxPivotGridCustomPopupMenu::AddItem(TMenuItem* parent, const String& caption, bool enabled, int tag) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption == "-" ? caption : cxPivotGridResText(caption.c_str()));
  item->SetEnabled(enabled);
  item->SetTag(tag);
  // The handler captures this menu object, so the items must not outlive it. The destructor keeps
  // that rule by freeing builtInMenu_.
  item->OnClick = [this](TObject* sender) { MenuItemClick(sender); };
  parent->Add(item);
  return item;
}

// Adds one entry whose caption and command both follow the list's visibility at the moment the
// menu is built. With the list shown, the entry reads "Hide Field List" and carries
// pgcmHideFieldList. It is disabled when QuickCustomization is off.
void TcxPivotGridCustomPopupMenu::AddFieldListItems(TMenuItem* parent) {
  AddSeparator(parent);
  TcxCustomPivotGrid* grid = PivotGrid();
  bool shown = grid->Customization()->Visible();
  AddItem(parent, shown ? "Hide Field List" : "Show Field List", grid->OptionsCustomize()->QuickCustomization(),
          shown ? pgcmHideFieldList : pgcmShowFieldList);
}

// Builds the built-in menu anew, offers it to OnPopup and then shows it or the user's own menu. A
// handler that sets handled takes over the popup: nothing is shown here and the result is true.
bool TcxPivotGridCustomPopupMenu::Popup(int x, int y) {
  // A popup asked for from a click of this menu would free the menu that is running it.
  if (popping_) return false;
  TcxCustomPivotGrid* grid = PivotGrid();
  // The previous built-in menu is kept until the next popup or the destructor. The popping_ test
  // above has to come first, since it proves that this menu is not the one now running.
  FreeAndNil(builtInMenu_);
  builtInMenu_ = new TPopupMenu(nullptr);
  // The items are made before the event and even when UseBuiltInMenu is off, so an OnPopup handler
  // finds the menu already filled.
  CreateItems();
  bool handled = false;
  owner_->DoPopup(this, handled);
  // When the handler freed the grid without setting handled, the result is false.
  if (handled || grid->IsFreed()) return handled;
  // The flag is put back however the menu ends (a handler may raise, or free the grid, which
  // the menu's own loop may then end: the menu goes with it).
  TWeakRef<TcxCustomPivotGrid> alive(grid);
  Finally popping{[&] {
    if (alive) popping_ = false;
  }};
  popping_ = true;
  return InvokePopupMenu(grid, useBuiltInMenu_ ? builtInMenu_ : popupMenu_, x, y);
}

// Every built-in item ends up here. OnClick goes first and can cancel the built-in action with
// handled. Otherwise the tag goes to ExecuteCommand of the concrete menu, so a click on "Hide"
// arrives there as pgcmHide.
void TcxPivotGridCustomPopupMenu::MenuItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  TcxCustomPivotGrid* grid = PivotGrid();
  bool handled = false;
  owner_->DoClick(item, handled);
  if (handled || grid->IsFreed()) return;
  ExecuteCommand(int(item->Tag()));
}

// Last stop for commands the concrete menus pass on from their default branch. Anything other than
// the two field list commands, pgcmNone for instance, has no effect.
void TcxPivotGridCustomPopupMenu::ExecuteCommand(int command) {
  if (command == pgcmShowFieldList || command == pgcmHideFieldList)
    PivotGrid()->Customization()->SetVisible(command == pgcmShowFieldList);
}

// ---- field header menu -------------------------------------------------------------------------------

void TcxPivotGridFieldHeaderMenu::AssignItems(TcxPivotGridCustomPopupMenu* source) {
  if (auto* s = dynamic_cast<TcxPivotGridFieldHeaderMenu*>(source)) items_ = s->Items();
}

// A null field stands for the "Data" header, so null alone can't tell that header from a field
// deleted while the menu was open. fieldFreed_ marks the second case and is reset for each new
// target. Without it, a move chosen after the deletion would move the "Data" header instead.
void TcxPivotGridFieldHeaderMenu::SetField(TcxPivotGridField* v) {
  field_ = v;
  fieldFreed_ = false;
}

void TcxPivotGridFieldHeaderMenu::FieldRemoving(TcxPivotGridField* field) {
  // The null test matters: with the "Data" header as target field_ is null, and a null argument
  // would otherwise match it and mark the target as freed.
  if (field != field_ || !field) return;
  field_ = nullptr;
  fieldFreed_ = true;
}

void TcxPivotGridFieldHeaderMenu::CreateItems() {
  TcxCustomPivotGrid* grid = PivotGrid();
  TcxPivotGridOptionsCustomize* options = grid->OptionsCustomize();
  TMenuItem* root = BuiltInMenu()->Items();
  if (items_.Contains(fpmiHide)) {
    // The "Data" header has no field to hide, so its entry is shown but disabled.
    AddItem(root, "Hide", field_ && options->Hiding(), pgcmHide);
    AddSeparator(root);
  }
  // A field group moves as a block, so a later member (GroupIndex 1 and up) gets no Order submenu.
  // The first member, an ungrouped field and the "Data" header do.
  if (items_.Contains(fpmiOrder) && (!field_ || field_->GroupIndex() <= 0)) {
    int first, previous, next, last;
    GetMovePositions(first, previous, next, last);
    bool moving = options->Moving();
    TMenuItem* order = AddItem(root, "Order", true, pgcmNone);
    // first is set only together with previous, and last only together with next. Testing the
    // neighbour therefore covers both the one-step move and the move to the end of the area.
    AddItem(order, "Move to Beginning", moving && previous >= 0, pgcmMoveToBeginning);
    AddItem(order, "Move to End", moving && next >= 0, pgcmMoveToEnd);
    AddItem(order, "Move to Left", moving && previous >= 0, pgcmMoveToLeft);
    AddItem(order, "Move to Right", moving && next >= 0, pgcmMoveToRight);
  }
  if (items_.Contains(fpmiFieldList)) AddFieldListItems(root);
}

// Finds the AreaIndex values the clicked header can move to within its area; -1 means no move that
// way. Say an area holds A(0), G1(1), G2(2), B(3), C(4), with G1 and G2 in one group. For B,
// previous is 1 because the group is passed as a whole, first is 0, and next and last are both 4.
// For G1 the block is G1 to G2, so previous and first are 0, next is 3 and last is 4.
void TcxPivotGridFieldHeaderMenu::GetMovePositions(int& first, int& previous, int& next, int& last) {
  first = previous = next = last = -1;
  TcxCustomPivotGrid* grid = PivotGrid();
  if (fieldFreed_) return;
  TcxPivotGridFieldHeaderCellViewInfo* own =
      field_ ? field_->GetHeaderViewInfo() : grid->OptionsDataField()->GetHeaderViewInfo();
  std::vector<TcxPivotGridCustomCellViewInfo*>& list = grid->ViewInfo()->FieldHeaders.List();
  int count = int(list.size());
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (list[std::size_t(i)] == own) at = i;
  // A header that is not in the list leaves all four results at -1, which disables the moves. The
  // helpers below dereference own, so this return has to come before their first use.
  if (at < 0) return;
  auto header = [&](int i) { return static_cast<TcxPivotGridFieldHeaderCellViewInfo*>(list[std::size_t(i)]); };
  // The walks rely on the headers of one area standing side by side in the list. They stop at the
  // first header of another area or at either end of the list.
  auto inArea = [&](int i) { return i >= 0 && i < count && header(i)->Area == own->Area; };
  auto groupOf = [&](int i) {
    // The "Data" header has no field and so counts as ungrouped, which also ends the block of a
    // group next to it.
    TcxPivotGridField* f = header(i)->Field();
    return f ? f->Group() : nullptr;
  };
  // The clicked header's own group is one block.
  int low = at, high = at;
  if (TcxPivotGridFieldGroup* g = groupOf(at)) {
    while (inArea(low - 1) && groupOf(low - 1) == g) --low;
    while (inArea(high + 1) && groupOf(high + 1) == g) ++high;
  }
  if (inArea(low - 1)) {
    int i = low - 1;
    // Landing on a field group: its first member.
    if (TcxPivotGridFieldGroup* g = groupOf(i))
      while (inArea(i - 1) && groupOf(i - 1) == g) --i;
    previous = header(i)->AreaIndex;
    int k = low - 1;
    while (inArea(k - 1)) --k;
    first = header(k)->AreaIndex;
  }
  if (inArea(high + 1)) {
    int i = high + 1;
    // Landing on a field group: its last member.
    if (TcxPivotGridFieldGroup* g = groupOf(i))
      while (inArea(i + 1) && groupOf(i + 1) == g) ++i;
    next = header(i)->AreaIndex;
    int k = high + 1;
    while (inArea(k + 1)) ++k;
    last = header(k)->AreaIndex;
  }
}

// Carries out a click on the target stored by SetField. Commands not handled here, such as those
// of the field list, go on to the base class.
void TcxPivotGridFieldHeaderMenu::ExecuteCommand(int command) {
  TcxCustomPivotGrid* grid = PivotGrid();
  switch (command) {
    case pgcmHide:
      if (!field_) return;
      // Hiding one member of a group hides the whole group.
      if (field_->Group())
        field_->Group()->SetVisible(false);
      else
        field_->SetVisible(false);
      return;
    case pgcmMoveToBeginning:
    case pgcmMoveToEnd:
    case pgcmMoveToLeft:
    case pgcmMoveToRight: {
      if (fieldFreed_) return;
      int positions[4];
      // The slots follow the command order Beginning, End, Left, Right, so last goes to slot 1 and
      // previous to slot 2. The four pgcm values must stay consecutive and in that order for the
      // index below. The positions come from the header list as it is at the click, not from those
      // found for the popup.
      GetMovePositions(positions[0], positions[2], positions[3], positions[1]);
      int target = positions[command - pgcmMoveToBeginning];
      if (target < 0) return;
      // With fieldFreed_ ruled out above, a null field means the "Data" header, whose position is
      // kept by OptionsDataField.
      if (!field_) {
        grid->OptionsDataField()->SetAreaIndex(target);
        return;
      }
      // A field group moves as one through its first member.
      TcxPivotGridField* mover = field_->Group() ? field_->Group()->Fields(0) : field_;
      grid->BeginUpdate();
      {
        // The inner block makes EndUpdate run before the return and also when SetAreaIndex raises,
        // so the grid is not left locked in its update.
        Finally end{[&] { grid->EndUpdate(); }};
        mover->SetAreaIndex(target);
      }
      return;
    }
    default:
      TcxPivotGridCustomPopupMenu::ExecuteCommand(command);
  }
}

// ---- group value menu --------------------------------------------------------------------------------

void TcxPivotGridGroupValueMenu::AssignItems(TcxPivotGridCustomPopupMenu* source) {
  if (auto* s = dynamic_cast<TcxPivotGridGroupValueMenu*>(source)) items_ = s->Items();
}

// Uses groupItem_ without the alive test, which holds because the holder's Popup sets the item
// right before this menu is built.
void TcxPivotGridGroupValueMenu::CreateItems() {
  if (!groupItem_) return;
  TMenuItem* root = BuiltInMenu()->Items();
  if (items_.Contains(vpmiExpandCollapse)) {
    bool expanded = groupItem_->Expanded();
    // The command names the wanted state instead of toggling. If the item was expanded by other
    // means while the menu was open, "Expand" still leaves it expanded.
    AddItem(root, expanded ? "Collapse" : "Expand", true, expanded ? pgcmCollapse : pgcmExpand);
    AddSeparator(root);
  }
  if (items_.Contains(vpmiExpandAll)) AddItem(root, "Expand All", true, pgcmExpandAll);
  if (items_.Contains(vpmiCollapseAll)) AddItem(root, "Collapse All", true, pgcmCollapseAll);
}

// Keeps the builder's ClearCount next to the pointer as a stamp. IsGroupItemAlive compares the two
// later: with 5 stored and 6 read, the item counts as gone and is not dereferenced.
void TcxPivotGridGroupValueMenu::SetGroupItem(TcxPivotGridGroupItem* v) {
  groupItem_ = v;
  treesCleared_ = PivotGrid()->DataBuilder()->ClearCount();
}

bool TcxPivotGridGroupValueMenu::IsGroupItemAlive() const {
  return groupItem_ && PivotGrid()->DataBuilder()->ClearCount() == treesCleared_;
}

void TcxPivotGridGroupValueMenu::ExecuteCommand(int command) {
  switch (command) {
    case pgcmExpand:
    case pgcmCollapse:
      // The trees may have been rebuilt since the popup: a freed item is not touched.
      if (IsGroupItemAlive()) groupItem_->SetExpanded(command == pgcmExpand);
      return;
    case pgcmExpandAll:
    case pgcmCollapseAll:
      // Works on the siblings: the parent is asked to set the state for the clicked item's field.
      // An item without a parent is left alone.
      if (IsGroupItemAlive() && groupItem_->Parent())
        groupItem_->Parent()->SetExpandedForField(groupItem_->Field(), command == pgcmExpandAll);
      return;
    default:
      TcxPivotGridCustomPopupMenu::ExecuteCommand(command);
  }
}

// ---- header area menu --------------------------------------------------------------------------------

void TcxPivotGridHeaderAreaMenu::CreateItems() { AddFieldListItems(BuiltInMenu()->Items()); }

// ---- the holder --------------------------------------------------------------------------------------

TcxPivotGridPopupMenus::TcxPivotGridPopupMenus(TcxCustomPivotGrid* grid) : TcxPivotGridCustomOptions(grid) {
  CreateMenus();
}

TcxPivotGridPopupMenus::~TcxPivotGridPopupMenus() { DestroyMenus(); }

void TcxPivotGridPopupMenus::CreateMenus() {
  fieldHeaderMenu_.reset(CreateFieldHeaderMenu());
  groupValueMenu_.reset(CreateGroupValueMenu());
  headerAreaMenu_.reset(CreateHeaderAreaMenu());
}

// Leaves the three pointers null, which is why Notification and FieldRemoving test them: a notice
// may arrive while the menus are being torn down.
void TcxPivotGridPopupMenus::DestroyMenus() {
  headerAreaMenu_.reset();
  groupValueMenu_.reset();
  fieldHeaderMenu_.reset();
}

// Copies menu by menu, each deciding what it takes over. The OnClick and OnPopup handlers are not
// copied here.
void TcxPivotGridPopupMenus::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxPivotGridPopupMenus*>(source)) {
    fieldHeaderMenu_->Assign(s->FieldHeaderMenu());
    groupValueMenu_->Assign(s->GroupValueMenu());
    headerAreaMenu_->Assign(s->HeaderAreaMenu());
  } else {
    TcxPivotGridCustomOptions::Assign(source);
  }
}

void TcxPivotGridPopupMenus::DoClick(TMenuItem* item, bool& handled) {
  PivotGrid()->RaiseEvent(OnClick, PivotGrid(), item, handled);
}

void TcxPivotGridPopupMenus::DoPopup(TcxPivotGridCustomPopupMenu* menu, bool& handled) {
  PivotGrid()->RaiseEvent(OnPopup, PivotGrid(), menu, handled);
}

void TcxPivotGridPopupMenus::Notification(TComponent* component, TOperation operation) {
  if (fieldHeaderMenu_) fieldHeaderMenu_->Notification(component, operation);
  if (groupValueMenu_) groupValueMenu_->Notification(component, operation);
  if (headerAreaMenu_) headerAreaMenu_->Notification(component, operation);
}

// Only the field header menu stores a field. The group value menu guards its item through the
// builder's ClearCount instead.
void TcxPivotGridPopupMenus::FieldRemoving(TcxPivotGridField* field) {
  if (fieldHeaderMenu_) fieldHeaderMenu_->FieldRemoving(field);
}

// Picks the menu from what lies under the point, given in screen coordinates. The result is false
// when no menu applies there or when the chosen menu's Popup returns false.
bool TcxPivotGridPopupMenus::Popup(const TPoint& screenPoint) {
  TcxCustomPivotGrid* grid = PivotGrid();
  // The hit test reads the layout: pending changes are carried out first.
  grid->CheckChanges();
  TcxPivotGridHitTest* hitTest = grid->HitTest();
  hitTest->SetHitPoint(grid->ScreenToClient(screenPoint));
  // Field headers lie on the area backgrounds, so a point may carry both codes. The header has to
  // be tested before the area, or its menu could never win there.
  if (hitTest->HasCode(HitFieldHeader)) {
    // A hit object that is not a field casts to null, which SetField takes as the "Data" header.
    fieldHeaderMenu_->SetField(dynamic_cast<TcxPivotGridField*>(hitTest->HitObject));
    return fieldHeaderMenu_->Popup(screenPoint.X, screenPoint.Y);
  }
  TcxPivotGridGroupItem* item = hitTest->HasCode(HitGroupHeader) ? hitTest->GroupItem() : nullptr;
  // The menu only makes sense for a value with children to expand. Other group headers fall
  // through to the area test.
  if (item && item->ItemCount() > 0 && item->Field()) {
    groupValueMenu_->SetGroupItem(item);
    return groupValueMenu_->Popup(screenPoint.X, screenPoint.Y);
  }
  if (hitTest->HasCode(HitHeaderArea)) return headerAreaMenu_->Popup(screenPoint.X, screenPoint.Y);
  return false;
}

}  // namespace korvan

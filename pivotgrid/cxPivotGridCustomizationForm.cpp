// The pivot grid's field list window, its list of hidden fields and the drag out of the list.
#include "pivotgrid/internal/cxPivotGridCustomizationForm.h"

#include <algorithm>

#include "pivotgrid/cxCustomPivotGridInternal.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "rtl/Finally.h"

namespace korvan {

// Lists the grid's fields that are not shown and lets the user put them back, by dragging an item
// onto the grid or with a button and an area combo. Each list item carries its field as a bare
// pointer, so RefreshList and FieldRemoving must keep the items in step with the grid's fields. A
// selection sets the combo's area, and field and area together decide whether the button is
// enabled. For a drag, the list registers the selected field as pressed with the grid's
// controller, and the drag object then turns list points into grid points for the base drag.
KORVAN_IMPLEMENT_CLASS(TcxFieldListListBox)
KORVAN_IMPLEMENT_CLASS(TcxPivotGridListListBoxDragAndDropObject)
KORVAN_IMPLEMENT_CLASS(TcxPivotGridCustomizationForm)

void InitializeCxPivotGridCustomizationForm() {
  InitUnit("cxPivotGridCustomizationForm", [] {
    InitializeCxComboBox();
    InitializeCxListBox();
    // Form() reads this variable only when it makes a window, so a window that already exists
    // keeps the class it was made with.
    cxPivotGridCustomizationFormClass = TcxPivotGridCustomizationForm::StaticClass();
  });
}

// ---- the list --------------------------------------------------------------------------------------

TcxFieldListListBox::TcxFieldListListBox(TComponent* owner) : TcxListBox(owner) {
  // The items draw themselves; the inner list draws no focus frame over them.
  InnerListBox()->OnDrawItem = [](TWinControl*, Integer, TRect, TOwnerDrawState) {};
}

// Answers nullptr for an index outside the list, which includes the -1 of an empty selection. The
// cast is unchecked and relies on RefreshList adding nothing but fields as item objects.
TcxPivotGridField* TcxFieldListListBox::Fields(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return static_cast<TcxPivotGridField*>(Items()->Objects(index));
}

TcxPivotGridField* TcxFieldListListBox::SelectedField() const { return Fields(ItemIndex()); }

bool TcxFieldListListBox::DrawItem(TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  TcxPivotGridField* field = Fields(index);
  TcxPivotGridFieldHeaderCellViewInfo* cell = field ? field->GetHeaderViewInfo() : nullptr;
  if (!form_ || !cell || !cell->Painter) {
    canvas->FillRectColor(rect);
    return true;
  }
  // A field of a field group is listed for the whole group: no sort mark of its own.
  int sortMark = cell->SortMark;
  if (field->Group()) cell->SortMark = 0;
  TcxPivotGridCustomizationForm* form = form_;
  TcxPivotGridFieldHeaderCustomDraw draw = [form](TcxCanvas* c, TcxPivotGridFieldHeaderCellViewInfo* h, bool& done) {
    form->DrawFieldHeader(c, h, done);
  };
  bool pressed = state.Contains(odSelected) || state.Contains(odFocused);
  {
    // The sort mark is changed on the field's view info for this one paint only; the guard puts it
    // back even when a custom draw handler throws.
    Finally restore{[&] { cell->SortMark = sortMark; }};
    cell->PaintTo(canvas, rect, draw, pressed ? cxbsPressed : cxbsNormal);
  }
  return true;
}

// The point only has to lie on some item; the field that is dragged is the selected one, not one
// looked up from the point.
bool TcxFieldListListBox::CanStartDragAndDrop(const TPoint& p) {
  return form_ && ItemAtPoint(p, true) >= 0 && SelectedField();
}

TcxDragAndDropObjectClass TcxFieldListListBox::DragObjectClass() {
  TcxPivotGridField* field = form_ ? SelectedField() : nullptr;
  if (!field) return TcxListBox::DragObjectClass();
  // Asking for the class also has an effect: it makes the field the controller's pressed field.
  // The drag object's destructor takes that back if the drag never starts.
  TClass cls = form_->BeginFieldDrag(field);
  return [cls](TcxControl* control) -> TcxDragAndDropObject* {
    TObject* object = cls->Create(control);
    if (auto* drag = dynamic_cast<TcxDragAndDropObject*>(object)) return drag;
    if (object) object->Free();
    throw EInvalidCast("Invalid class typecast");
  };
}

void TcxFieldListListBox::Resize() {
  TcxListBox::Resize();
  // Headers are drawn to the item's full width: a new width redraws every item.
  if (InnerListBox()) InnerListBox()->Invalidate();
}

// ---- the drag out of the list -------------------------------------------------------------------------

TcxPivotGridListListBoxDragAndDropObject::TcxPivotGridListListBoxDragAndDropObject(TcxControl* control)
    : TcxPivotGridDragAndDropObject(control), list_(dynamic_cast<TcxFieldListListBox*>(control)) {
  if (auto* form = dynamic_cast<TcxPivotGridCustomCustomizationForm*>(GetParentForm(control)))
    grid_ = TWeakRef<TcxCustomPivotGrid>(form->PivotGrid());
}

TcxPivotGridListListBoxDragAndDropObject::~TcxPivotGridListListBoxDragAndDropObject() {
  // A press that never became a drag leaves the grid's controller without a pressed field.
  if (!started_ && grid_ && !grid_->IsDestroying()) grid_->Controller()->PressedField = nullptr;
}

TcxCustomPivotGrid* TcxPivotGridListListBoxDragAndDropObject::PivotGrid() { return grid_.Get(); }

// Converts through screen coordinates, which needs both window handles; without them the point
// comes back unchanged. For example, with the list's client origin at (500, 300) on screen and the
// grid's at (100, 100), list point (10, 20) becomes (410, 220).
TPoint TcxPivotGridListListBoxDragAndDropObject::ToGrid(const TPoint& listPoint) {
  TcxCustomPivotGrid* grid = PivotGrid();
  if (!grid || !list_ || !grid->HandleAllocated() || !list_->HandleAllocated()) return listPoint;
  return grid->ScreenToClient(list_->ClientToScreen(listPoint));
}

void TcxPivotGridListListBoxDragAndDropObject::StartDrag() {
  // Set ahead of the early return, so the destructor leaves the pressed field alone once a drag
  // has begun.
  started_ = true;
  if (!PivotGrid() || !list_) return;
  // The picture has the list item's size and first covers the item itself.
  TPoint start = LastPoint();
  int item = list_->ItemIndex();
  TRect r = item >= 0 ? list_->ItemRect(item) : TRect(0, 0, 0, 0);
  if (!r.IsEmpty()) {
    ImageSize = TSize(r.Width(), r.Height());
    ImageSizeCalculated = true;
  }
  gridPoint_ = ToGrid(start);
  TcxPivotGridDragAndDropObject::StartDrag();
  // Set after the base call, so it replaces whatever that call left there. It is the offset from
  // the pointer to the item's corner: a press at (30, 46) on an item at (0, 40) gives (-30, -6).
  if (!r.IsEmpty()) HotSpot = TPoint(r.Left - start.X, r.Top - start.Y);
}

void TcxPivotGridListListBoxDragAndDropObject::MoveDrag(const TPoint& p, bool& accepted) {
  if (!PivotGrid()) {
    accepted = false;
    return;
  }
  gridPoint_ = ToGrid(p);
  // The base class gets the point in the grid's client coordinates, not the list's.
  TcxPivotGridDragAndDropObject::MoveDrag(gridPoint_, accepted);
}

// ---- the form --------------------------------------------------------------------------------------

namespace {
struct TAreaItem {
  const char* caption;
  TcxPivotGridFieldArea area;
};
// This is the order shown in the combo. Lookups compare the area stored with each item, not its
// position, so reordering the entries does not change their meaning.
constexpr TAreaItem cxAreaItems[] = {
    {"Row Area", faRow}, {"Column Area", faColumn}, {"Filter Area", faFilter}, {"Data Area", faData}};
}  // namespace

void TcxPivotGridCustomizationForm::CreateControls() {
  TcxCustomPivotGrid* grid = PivotGrid();
  // The free rectangle shrinks as controls are placed: the label takes the top, the button the
  // bottom, and the list gets what is left, so the order of the blocks matters. With a client
  // height of 180 and a text height of 13, the label moves the top from 8 to 29, the 22 high
  // button starts at 150, the bottom becomes 142 and the list is 113 high.
  TRect r(8, 8, ClientWidth() - 8, ClientHeight() - 8);

  HintLabel = new TLabel(this);
  HintLabel->SetParent(this);
  HintLabel->SetAutoSize(false);
  HintLabel->SetBounds(r.Left, r.Top, r.Width(), TextHeight());
  HintLabel->SetCaption(cxPivotGridResText("Drag Items to the PivotGrid"));
  HintLabel->SetAnchors(TAnchors{akLeft, akTop});
  r.Top += HintLabel->Height() + 8;

  AddButton = new TcxButton(this);
  AddButton->SetParent(this);
  AddButton->SetCaption(cxPivotGridResText("Add To"));
  int height = TextHeight() + 9;
  int width = MeasureTextWidthInFont(Font(), AddButton->Caption()) + 18;
  AddButton->SetBounds(r.Left, r.Bottom - height, width, height);
  AddButton->LookAndFeel()->AttachToMaster(grid->LookAndFeel());
  AddButton->SetAnchors(TAnchors{akLeft, akBottom});
  AddButton->OnClick = [this](TObject*) { AddTo(); };
  r.Bottom = AddButton->Top() - 8;

  AreaCombo = new TcxComboBox(this);
  AreaCombo->SetParent(this);
  int left = AddButton->Left() + AddButton->Width() + 8;
  // A long button caption can push the left edge past the right one; the width then stays 0
  // instead of going negative.
  AreaCombo->SetBounds(left, AddButton->Top(), std::max(0, r.Right - left), height);
  AreaCombo->ComboProperties()->SetDropDownListStyle(lsFixedList);
  // The object slot holds the area's number, not a pointer. It must not be dereferenced or freed,
  // only cast back as ComboArea and UpdateAreaCombo do.
  for (const TAreaItem& item : cxAreaItems)
    AreaCombo->ComboProperties()->Items()->AddObject(cxPivotGridResText(item.caption),
                                                     reinterpret_cast<TObject*>(std::intptr_t(item.area)));
  AreaCombo->SetAnchors(TAnchors{akLeft, akRight, akBottom});
  AreaCombo->Style()->LookAndFeel()->AttachToMaster(grid->LookAndFeel());
  AreaCombo->ComboProperties()->OnChange = [this](TObject*) { UpdateButtons(); };

  FieldList = new TcxFieldListListBox(this);
  FieldList->SetForm(this);
  FieldList->SetParent(this);
  FieldList->SetBounds(r.Left, r.Top, r.Width(), std::max(0, r.Height()));
  FieldList->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  FieldList->SetMultiSelect(false);
  FieldList->SetListStyle(lbOwnerDrawFixed);
  FieldList->SetItemHeight(grid->ViewPainter()->HeaderHeightForText(TextHeight()));
  FieldList->Style()->LookAndFeel()->AttachToMaster(grid->LookAndFeel());
  // Goes through the button, so a double click does nothing while the chosen area is not allowed
  // for the field.
  FieldList->OnDblClick = [this](TObject*) {
    if (AddButton->Enabled()) AddButton->Click();
  };
  FieldList->OnClick = [this](TObject*) { UpdateAreaCombo(); };
}

void TcxPivotGridCustomizationForm::RefreshList() {
  if (!FieldList) return;
  TcxCustomPivotGrid* grid = PivotGrid();
  int index = FieldList->ItemIndex();
  TStrings* items = FieldList->Items();
  items->BeginUpdate();
  {
    Finally end{[&] { items->EndUpdate(); }};
    items->Clear();
    for (int i = 0; i < grid->FieldCount(); ++i) {
      TcxPivotGridField* f = grid->Fields(i);
      // Of a field group only the first field is listed and stands for the rest: a group of Year,
      // Quarter and Month appears as Year alone.
      if (f->Visible() || f->Hidden() || (f->Group() && f->Group()->Fields(0) != f)) continue;
      items->AddObject(f->Caption(), f);
    }
  }
  // The selection is kept by position, not by field. If item 3 was selected and three items
  // remain, the index becomes 2; with nothing selected before, the first item is taken; an empty
  // list gives -1.
  index = std::min(index, items->Count() - 1);
  if (index < 0 && items->Count() > 0) index = 0;
  FieldList->SetItemIndex(index);
  UpdateAreaCombo();
}

TClass TcxPivotGridCustomizationForm::BeginFieldDrag(TcxPivotGridField* field) {
  // Called for its effect on the controller's pressed field; the class it returns is dropped in
  // favour of the list's own drag object.
  TcxPivotGridCustomCustomizationForm::BeginFieldDrag(field);
  return TcxPivotGridListListBoxDragAndDropObject::StaticClass();
}

// A drag in progress is told first, since it may hold the same field. The items are walked from
// the end because a deletion moves the later ones down. The selection may have gone with the item,
// so the combo and button are updated last.
void TcxPivotGridCustomizationForm::FieldRemoving(TcxPivotGridField* field) {
  if (!FieldList) return;
  if (auto* drag = dynamic_cast<TcxPivotGridDragAndDropObject*>(FieldList->DragOperation())) drag->FieldFreed(field);
  TStrings* items = FieldList->Items();
  for (int i = items->Count() - 1; i >= 0; --i)
    if (items->Objects(i) == field) items->Delete(i);
  UpdateAreaCombo();
}

// Falls back to faColumn when there is no combo or nothing is chosen in it, the same area
// UpdateAreaCombo picks when no field is selected.
TcxPivotGridFieldArea TcxPivotGridCustomizationForm::ComboArea() const {
  int index = AreaCombo ? AreaCombo->ItemIndex() : -1;
  if (index < 0 || index >= AreaCombo->ComboProperties()->Items()->Count()) return faColumn;
  return TcxPivotGridFieldArea(std::intptr_t(AreaCombo->ComboProperties()->Items()->Objects(index)));
}

void TcxPivotGridCustomizationForm::AddTo() {
  TcxPivotGridField* field = FieldList ? FieldList->SelectedField() : nullptr;
  if (!field) return;
  TcxPivotGridFieldArea area = ComboArea();
  // Reached by the program too: a field never shows in an area it does not allow.
  if (!field->AllowedAreas().Contains(area)) return;
  // The field is made visible last, so it does not show at its former place before the new area
  // and index are set.
  InGridUpdate(PivotGrid(), [&] {
    field->SetArea(area);
    field->SetAreaIndex(cxPivotGridMaxIndex);
    field->SetVisible(true);
  });
}

void TcxPivotGridCustomizationForm::UpdateAreaCombo() {
  if (!AreaCombo) return;
  TcxPivotGridField* field = FieldList->SelectedField();
  TcxPivotGridFieldArea area = field && AreaCombo->Enabled() ? field->Area() : faColumn;
  TStrings* items = AreaCombo->ComboProperties()->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (TcxPivotGridFieldArea(std::intptr_t(items->Objects(i))) == area) {
      if (AreaCombo->ItemIndex() != i) AreaCombo->SetItemIndex(i);
      break;
    }
  // Called directly because the combo's index may not have changed, while the new field can still
  // allow other areas than the last one.
  UpdateButtons();
}

void TcxPivotGridCustomizationForm::UpdateButtons() {
  if (!AddButton || !AreaCombo) return;
  TcxPivotGridField* field = FieldList->SelectedField();
  // The same test as in AddTo: a field that allows only faData leaves the button disabled while
  // the combo shows the row area, and choosing the data area enables it.
  AddButton->SetEnabled(field && field->AllowedAreas().Contains(ComboArea()));
  AreaCombo->SetEnabled(field != nullptr);
}

}  // namespace korvan

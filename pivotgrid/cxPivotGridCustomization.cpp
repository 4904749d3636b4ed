// The pivot grid's customization holder and the base field list window.
#include "pivotgrid/cxPivotGridCustomization.h"

#include "pivotgrid/internal/cxPivotGridController.h"
#include "pivotgrid/internal/cxPivotGridDragDrop.h"

#include "user/WinUser.h"

namespace korvan {

// Makes the field list window when it is first needed, ties it to a grid and keeps its place on
// screen between uses. The holder creates the form from a replaceable class variable, Prepare
// builds it, and its show and hide events lead back to the grid. Holder and form point at each
// other, so whichever goes first has to detach: the form's destructor reports to the holder, and
// the holder clears its pointer before it frees the form.
KORVAN_IMPLEMENT_CLASS(TcxPivotGridCustomCustomizationForm)
KORVAN_IMPLEMENT_CLASS(TcxPivotGridCustomization)

TClass cxPivotGridCustomizationFormClass = TcxPivotGridCustomCustomizationForm::StaticClass();

// ---- the base form -----------------------------------------------------------------------------------

TcxPivotGridCustomCustomizationForm::~TcxPivotGridCustomCustomizationForm() {
  if (pivotGrid_ && !pivotGrid_->IsDestroying() && pivotGrid_->Customization())
    pivotGrid_->Customization()->FormDestroying(this);
}

// The grid pointer must be set first: InitializeForm reads the grid's font, and asking for
// Handle() there runs CreateParams, which takes the owner window from it. CreateControls follows
// because it lays out by the text height that InitializeForm measures.
void TcxPivotGridCustomCustomizationForm::Prepare(TcxCustomPivotGrid* grid) {
  pivotGrid_ = grid;
  InitializeForm();
  CreateControls();
  RefreshList();
  Constraints()->SetMinWidth(180);
  Constraints()->SetMinHeight(180);
}

void TcxPivotGridCustomCustomizationForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  params.Style |= WS_POPUP;
  params.WndParent = nullptr;
  // For a popup window WndParent names the owner, not a containing parent: Windows keeps the list
  // above its owner without clipping it to the grid.
  if (pivotGrid_ && !pivotGrid_->IsDestroying()) params.WndParent = pivotGrid_->Handle();
}

void TcxPivotGridCustomCustomizationForm::InitializeForm() {
  SetCaption(cxPivotGridResText("PivotGrid Field List"));
  SetBorderStyle(bsSizeToolWin);
  SetBorderIcons({biSystemMenu});
  Font()->Assign(pivotGrid_->Font());
  SetWidth(200);
  SetHeight(200);
  SetColor(clBtnFace);
  Canvas()->Font()->Assign(Font());
  SetTextHeight(Canvas()->TextHeight("Wg"));
  // A tool window offers moving, sizing and closing only (a missing entry is no error).
  HMENU menu = GetSystemMenu(Handle(), FALSE);
  // The higher position goes first, since deleting entry 5 would move entry 7 down to 6. The
  // deletions by command below do not depend on positions.
  DeleteMenu(menu, 7, MF_BYPOSITION);
  DeleteMenu(menu, 5, MF_BYPOSITION);
  DeleteMenu(menu, UINT(SC_MAXIMIZE), MF_BYCOMMAND);
  DeleteMenu(menu, UINT(SC_MINIMIZE), MF_BYCOMMAND);
  DeleteMenu(menu, UINT(SC_RESTORE), MF_BYCOMMAND);
}

void TcxPivotGridCustomCustomizationForm::DrawFieldHeader(TcxCanvas* canvas, TcxPivotGridFieldHeaderCellViewInfo* cell,
                                                          bool& done) {
  pivotGrid_->DoCustomDrawFieldHeader(canvas, cell, done);
}

TClass TcxPivotGridCustomCustomizationForm::BeginFieldDrag(TcxPivotGridField* field) {
  pivotGrid_->Controller()->PressedField = field;
  return TcxPivotGridDragAndDropObject::StaticClass();
}

TcxCustomLookAndFeelPainterClass TcxPivotGridCustomCustomizationForm::Painter() const {
  return pivotGrid_->ViewPainter();
}

TcxLookAndFeel* TcxPivotGridCustomCustomizationForm::LookAndFeel() const { return pivotGrid_->LookAndFeel(); }

// ---- the holder --------------------------------------------------------------------------------------

TcxPivotGridCustomization::~TcxPivotGridCustomization() {
  TcxPivotGridCustomCustomizationForm* form = form_;
  // Cleared before Free, so that the form's destructor, calling FormDestroying, finds another
  // pointer here and changes nothing.
  form_ = nullptr;
  if (form) form->Free();
}

void TcxPivotGridCustomization::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TcxPivotGridCustomization*>(source);
  if (!other) {
    TcxPivotGridCustomOptions::Assign(source);
    return;
  }
  if (other == this) return;
  formBounds_ = other->Visible() ? other->form_->BoundsRect() : other->formBounds_;
  // Kept bounds reach a window only when SetVisible shows it, so one already on screen has to be
  // moved here.
  if (Visible()) form_->SetBoundsRect(formBounds_);
}

void TcxPivotGridCustomization::DoCustomization() { pivotGrid_->DoCustomization(); }

void TcxPivotGridCustomization::Refresh() {
  if (Visible()) form_->RefreshList();
}

TcxPivotGridCustomCustomizationForm* TcxPivotGridCustomization::Form() {
  if (form_) return form_;
  auto* form = dynamic_cast<TcxPivotGridCustomCustomizationForm*>(cxPivotGridCustomizationFormClass->Create(nullptr));
  if (!form) throw EInvalidCast("Invalid class typecast");
  try {
    form->Prepare(pivotGrid_);
  } catch (...) {
    form->Free();
    throw;
  }
  // Stored only after Prepare has succeeded: if it throws, the half-built form is freed and the
  // next call starts again with a new one.
  form_ = form;
  form->OnShow = [this](TObject*) { DoCustomization(); };
  form->OnHide = [this](TObject*) {
    if (form_) formBounds_ = form_->BoundsRect();
    DoCustomization();
  };
  if (formBounds_.IsEmpty()) {
    // First placement: the bottom-right corner of the grid's client area.
    TPoint corner = pivotGrid_->ClientToScreen(TPoint(pivotGrid_->ClientWidth(), pivotGrid_->ClientHeight()));
    // With the corner at (800, 600) on screen and a 200 by 200 form, the bounds become (600, 400,
    // 800, 600).
    formBounds_ = TRect(corner.X - form->Width(), corner.Y - form->Height(), corner.X, corner.Y);
  }
  return form_;
}

bool TcxPivotGridCustomization::Visible() const { return form_ && form_->Visible(); }

// Hiding a window that was never made returns at the first test, so it creates nothing. Showing
// lists the fields again because Refresh passes over a hidden window.
void TcxPivotGridCustomization::SetVisible(bool v) {
  if (Visible() == v) return;
  TcxPivotGridCustomCustomizationForm* form = Form();
  if (v) {
    form->SetBoundsRect(formBounds_);
    form->RefreshList();
  }
  form->SetVisible(v);
}

void TcxPivotGridCustomization::FormDestroying(TcxPivotGridCustomCustomizationForm* form) {
  if (form != form_) return;
  formBounds_ = form->BoundsRect();
  form_ = nullptr;
}

}  // namespace korvan

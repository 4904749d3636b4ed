/*
 * Builds the modal filter builder window, runs it and takes it down again. ShowFilterControlDialog
 * creates the dialog and the filter control as separate objects, joins them, and only then calls
 * Initialise, which parents the control and so needs it set. Button clicks reach the ac handlers;
 * Save, Apply and OK first pass CheckRowsReady, whose exception stops them before anything is
 * applied or written. FormClose stores the bounds in a record shared by the whole program, and the
 * next Initialise reads them back.
 */
#include "editors-extra/cxFilterControlDialog.h"

#include "editors-extra/internal/cxFilterControlStrs.h"
#include "foundation/cxContainer.h"
#include "foundation/cxControls.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "vcl/Resources.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TfmFilterControlDialog)

void RegisterEditorsExtraResources();

namespace {

const TcxResourceStringRec cxSFilterControlDialogUnfinishedRow{
    "cxSFilterControlDialogUnfinishedRow", "A condition is unfinished: complete or remove it"};
// The text before the bar is the short hint for the pop-up, the text after it the long hint.
const TcxResourceStringRec cxSFilterControlDialogOpenHint{"cxSFilterControlDialogOpenHint",
                                                         "Open|Opens an existing filter"};
const TcxResourceStringRec cxSFilterControlDialogSaveHint{"cxSFilterControlDialogSaveHint",
                                                         "Save As|Saves the active filter with a new name"};

const char kIconName[] = "CXFILTERBUILDER_ICON";
// Full red and blue without green, so the value is the same in RGB and BGR byte order.
constexpr TColor kIconMask = TColor(0xFF00FF);

// The button is owned by the parent's owner, here the dialog, so a parent without an owner would
// leave it unowned. Callers step `left` by 106: 100 for the button and 6 for the gap.
TcxButton* NewButton(TWinControl* parent, Integer left, const TNotifyEvent& onClick) {
  auto* button = new TcxButton(parent->Owner());
  button->SetParent(parent);
  button->SetBounds(left, 8, 100, 23);
  button->OnClick = onClick;
  return button;
}

TPanel* NewPanel(TComponent* owner, TWinControl* parent, TAlign align) {
  auto* panel = new TPanel(owner);
  panel->SetParent(parent);
  panel->SetAlign(align);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(String());
  return panel;
}

}  // namespace

TcxFilterControlDialogBounds& FilterControlDialogBounds() {
  // Starts with -1 in each field, which Initialise reads as "nothing stored yet".
  static TcxFilterControlDialogBounds bounds;
  return bounds;
}

TfmFilterControlDialog::TfmFilterControlDialog(TComponent* owner) : TForm(owner) {
  SetBorderIcons(TBorderIcons{biSystemMenu});
  // Lets the form see keys before the focused control does; FormKeyDown and FormKeyPress depend on
  // it.
  SetKeyPreview(true);
  SetPosition(poDefaultPosOnly);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  SetClientWidth(552);
  SetClientHeight(316);
  // Keeps the two button groups apart: the left one ends at 212 and the right panel takes 318,
  // together 530.
  Constraints()->SetMinWidth(560);
  Constraints()->SetMinHeight(165);
  if (ResourceExists(kIconName, RT_BITMAP_NAME)) {
    TBitmap picture(kStandalone);
    LoadBitmapResource(&picture, kIconName);
    // Set before the icon takes the picture, so that the mask colour is known when the icon is
    // made.
    picture.SetTransparentColor(kIconMask);
    Icon()->SetBitmap(&picture);
  }

  pnlBottom = NewPanel(this, this, alBottom);
  pnlBottom->SetHeight(38);
  btOpen = NewButton(pnlBottom, 6, [this](TObject* s) { acOpenExecute(s); });
  btSave = NewButton(pnlBottom, 112, [this](TObject* s) { acSaveExecute(s); });
  pnlBottomRight = NewPanel(this, pnlBottom, alRight);
  // Three buttons of 100, two gaps of 6 and a right margin of 6 make 318.
  pnlBottomRight->SetWidth(318);
  btOk = NewButton(pnlBottomRight, 0, [this](TObject* s) { acOkExecute(s); });
  btOk->SetModalResult(mrOk);
  // Needs no handler: its modal result alone ends ShowModal.
  btCancel = NewButton(pnlBottomRight, 106, nullptr);
  btCancel->SetCancel(true);
  btCancel->SetModalResult(mrCancel);
  btApply = NewButton(pnlBottomRight, 212, [this](TObject* s) { acApplyExecute(s); });
  btOpen->SetHint(LoadReplaceableResString(cxSFilterControlDialogOpenHint));
  btSave->SetHint(LoadReplaceableResString(cxSFilterControlDialogSaveHint));
  OpenDialog = new TOpenDialog(this);
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});

  OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
  OnKeyDown = [this](TObject* s, Word& key, TShiftState shift) { FormKeyDown(s, key, shift); };
  OnKeyPress = [this](TObject* s, char32_t& key) { FormKeyPress(s, key); };
}

void TfmFilterControlDialog::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // Added after the inherited call, which fills in the style this extends.
  params.Style |= WS_POPUP;
}

void TfmFilterControlDialog::DoShow() {
  TForm::DoShow();
  RunDialogShowHook(this);
}

void TfmFilterControlDialog::SetFileName(const String& name) {
  // The save dialog is the only store of the name: FileName() reads it from there, and the next
  // Save As proposes it. With the default texts the caption starts as "Filter builder -
  // [untitled.flt]".
  SaveDialog->SetFileName(name);
  SetCaption(Format("%s - [%s]", {LoadReplaceableResString(cxSFilterControlDialogCaption), name}));
}

void TfmFilterControlDialog::Initialise(const String& initialDir) {
  SetFileName(LoadReplaceableResString(cxSFilterControlDialogNewFile));
  const String ext = LoadReplaceableResString(cxSFilterControlDialogFileExt);
  const String filter = LoadReplaceableResString(cxSFilterControlDialogFileFilter);
  OpenDialog->SetInitialDir(initialDir);
  OpenDialog->SetTitle(LoadReplaceableResString(cxSFilterControlDialogOpenDialogCaption));
  OpenDialog->SetDefaultExt(ext);
  OpenDialog->SetFilter(filter);
  SaveDialog->SetInitialDir(initialDir);
  SaveDialog->SetTitle(LoadReplaceableResString(cxSFilterControlDialogSaveDialogCaption));
  SaveDialog->SetDefaultExt(ext);
  SaveDialog->SetFilter(filter);
  btSave->SetCaption(LoadReplaceableResString(cxSFilterControlDialogActionSaveCaption));
  btOpen->SetCaption(LoadReplaceableResString(cxSFilterControlDialogActionOpenCaption));
  btApply->SetCaption(LoadReplaceableResString(cxSFilterControlDialogActionApplyCaption));
  btOk->SetCaption(LoadReplaceableResString(cxSFilterControlDialogActionOkCaption));
  btCancel->SetCaption(LoadReplaceableResString(cxSFilterControlDialogActionCancelCaption));
  if (filterControl_) {
    // Fills the area that the bottom panel leaves free.
    filterControl_->SetAlign(alClient);
    filterControl_->SetParent(this);
  }
  const TcxFilterControlDialogBounds& bounds = FilterControlDialogBounds();
  // One coordinate at -1 is enough to centre the window instead of placing it.
  if (bounds.Left == -1 || bounds.Top == -1) {
    SetPosition(poScreenCenter);
  } else {
    // Replaces poDefaultPosOnly, under which the system would choose the place and ignore Left and
    // Top.
    SetPosition(poDesigned);
    SetLeft(bounds.Left);
    SetTop(bounds.Top);
  }
  // Checked apart from the place; -1 keeps the size the form already has.
  if (bounds.Width > 0) SetWidth(bounds.Width);
  if (bounds.Height > 0) SetHeight(bounds.Height);
}

void TfmFilterControlDialog::CheckRowsReady() {
  if (filterControl_ && !filterControl_->AllRowsReady())
    RaiseFilterControlError(LoadReplaceableResString(cxSFilterControlDialogUnfinishedRow));
}

void TfmFilterControlDialog::acOpenExecute(TObject*) {
  OpenDialog->SetFileName(String());
  if (!OpenDialog->Execute()) return;
  // Loaded before the name changes, so a file that fails to load leaves the caption on the earlier
  // one.
  filterControl_->LoadFromFile(OpenDialog->FileName());
  SetFileName(OpenDialog->FileName());
}

void TfmFilterControlDialog::acSaveExecute(TObject*) {
  // Checked before the file dialog opens, so nobody picks a name for a filter that would then be
  // refused.
  CheckRowsReady();
  if (!SaveDialog->Execute()) return;
  filterControl_->SaveToFile(SaveDialog->FileName());
  SetFileName(SaveDialog->FileName());
}

void TfmFilterControlDialog::acApplyExecute(TObject*) {
  // The button has no modal result, so the dialog stays open after applying.
  CheckRowsReady();
  filterControl_->ApplyFilter();
}

void TfmFilterControlDialog::acOkExecute(TObject*) {
  // The button set the modal result before this runs: a failure keeps the dialog open.
  try {
    CheckRowsReady();
    filterControl_->ApplyFilter();
  } catch (...) {
    SetModalResult(mrNone);
    // Passed on so that the user still learns why the dialog did not close.
    throw;
  }
}

void TfmFilterControlDialog::FormClose(TObject*, TCloseAction&) {
  // Also runs after Cancel, so a cancelled dialog leaves its bounds behind too.
  TcxFilterControlDialogBounds& bounds = FilterControlDialogBounds();
  bounds.Left = Left();
  bounds.Top = Top();
  bounds.Width = Width();
  bounds.Height = Height();
}

void TfmFilterControlDialog::FormKeyDown(TObject*, Word&, TShiftState) {
  // The active control may be the inner edit of the editor whose drop-down is open.
  dropDownOpen_ = false;
  for (TWinControl* c = ActiveControl(); c && c != this && !dropDownOpen_; c = c->Parent())
    if (auto* container = dynamic_cast<TcxContainer*>(c)) dropDownOpen_ = container->IsPopupOpen();
}

void TfmFilterControlDialog::FormKeyPress(TObject*, char32_t& key) {
  // An Escape meant for an open drop-down is left to it; otherwise the key is swallowed and the
  // dialog cancels.
  if (key != char32_t(VK_ESCAPE) || dropDownOpen_) return;
  key = 0;
  SetModalResult(mrCancel);
}

bool ShowFilterControlDialog(TClass filterControlClass, IcxFilterControl* link, TcxLookAndFeel* lookAndFeel,
                             const std::function<void()>& onApply, const TcxFilterControlDialogShowEvent& onShow,
                             TColor color, const String& initialDir, TFont* font) {
  auto* dialog = new TfmFilterControlDialog(Application);
  // The cast is unchecked, so the class must descend from TcxCustomFilterControl. Without an
  // owner, the control has to be freed here.
  auto* control = static_cast<TcxCustomFilterControl*>(filterControlClass->Create(nullptr));
  bool result = false;
  auto freeBoth = [&] {
    // The control goes first, while the dialog that is its parent still exists.
    control->Free();
    dialog->Free();
  };
  {
    // Frees both objects also when the setup or the modal loop throws.
    Finally freeing{[&] { freeBoth(); }};
    dialog->SetFilterControl(control);
    if (lookAndFeel) {
      for (TcxButton* b : {dialog->btOk, dialog->btCancel, dialog->btApply, dialog->btOpen, dialog->btSave})
        b->LookAndFeel()->AttachToMaster(lookAndFeel);
      control->LookAndFeel()->AttachToMaster(lookAndFeel);
    }
    // Comes before Initialise, so remembered bounds have the last word on the size.
    if (font) SetFormFontScaled(dialog, font);
    // A link that is a component goes to a control that takes components as such.
    auto* target = dynamic_cast<IcxFilterLinkTarget*>(control);
    auto* component = dynamic_cast<TComponent*>(link);
    if (target && component)
      target->SetLinkComponent(component);
    else
      control->SetLink(link);
    if (color != clDefault) control->SetColor(color);
    // Holds its own copy of the handler; an empty one is skipped.
    control->OnApplyFilter = [onApply](TObject*) {
      if (onApply) onApply();
    };
    dialog->Initialise(initialDir);
    if (onShow) dialog->OnShow = onShow;
    // Only OK counts: Apply followed by Cancel returns false although the filter was applied.
    result = dialog->ShowModal() == mrOk;
  }
  return result;
}

bool ExecuteFilterControlDialog(IcxFilterControl* link, TcxLookAndFeel* lookAndFeel, TColor color,
                                const std::function<void()>& onApply, const TcxFilterControlDialogShowEvent& onShow,
                                const String& initialDir, TFont* font) {
  // Mind the argument order: the colour is third here but sixth in the function called.
  return ShowFilterControlDialog(TcxFilterControl::StaticClass(), link, lookAndFeel, onApply, onShow, color,
                                 initialDir, font);
}

void InitializeCxFilterControlDialog() {
  InitUnit("cxFilterControlDialog", [] {
    InitializeForms();
    InitializeExtCtrls();
    InitializeDialogs();
    InitializeCxButtons();
    InitializeCxFilterControl();
    if (!ResourceExists(kIconName, RT_BITMAP_NAME)) RegisterEditorsExtraResources();
  });
}

}  // namespace korvan

/*
 * Lets the user edit one column's part of a filter as one comparison, or as two joined by AND or
 * OR. ShowFilterDialog builds the form, Init loads the operators and any existing conditions, and
 * the form then runs modally. On OK the close query validates the editors and stores their
 * contents in condition1_ and condition2_; ApplyChanges runs afterwards and rewrites the criteria
 * from those two. Operator codes travel as fake object pointers in the combo item lists, with 0
 * meaning that no operator is chosen.
 */
#include "editors-extra/cxFilterDialog.h"

#include <algorithm>
#include <cstdint>

#include "editors-extra/internal/cxFilterControlStrs.h"
#include "editors-extra/internal/cxFilterOperatorCodes.h"
#include "editors/cxTextEdit.h"
#include "foundation/cxControls.h"
#include "rtl/Finally.h"
#include "vcl/Dialogs.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxFilterDialog)

namespace {

// A nested list is rejected before the cast, because the cast to a single condition is valid only
// for nodes that are not lists. The range test relies on the operator kinds from foEqual to
// foNotLike being contiguous.
bool IsComparisonKind(TcxCustomFilterCriteriaItem* node) {
  if (node->IsItemList()) return false;
  const Integer kind = static_cast<TcxFilterCriteriaItem*>(node)->OperatorKind();
  return kind >= foEqual && kind <= foNotLike;
}

// Casts without checking, so the node must already be known not to be a list; the complexity test
// gets this by calling IsComparisonKind first.
TObject* LinkOf(TcxCustomFilterCriteriaItem* node) { return static_cast<TcxFilterCriteriaItem*>(node)->ItemLink(); }

bool IsLikeOperator(TcxFilterControlOperator op) { return op == fcoLike || op == fcoNotLike; }

// Packs the operator code into the pointer itself, so code 3 becomes address 3. The result must
// never be dereferenced or freed; SelectedOperator casts it back to the number.
TObject* OperatorObject(TcxFilterControlOperator op) { return reinterpret_cast<TObject*>(std::intptr_t(op)); }

void Place(TControl* c, TWinControl* parent, Integer left, Integer top, Integer width, Integer height) {
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
}

TLabel* NewLabel(TCustomForm* form, Integer left, Integer top) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetLeft(left);
  label->SetTop(top);
  return label;
}

// The fixed list style lets the user pick an entry but not type one, so the item index is enough
// to identify the operator.
TcxComboBox* NewOperatorCombo(TCustomForm* form, Integer top, Integer tabOrder) {
  auto* combo = new TcxComboBox(form);
  Place(combo, form, 8, top, 193, 21);
  combo->ComboProperties()->SetDropDownListStyle(lsFixedList);
  combo->SetTabOrder(tabOrder);
  return combo;
}

}  // namespace

// Returns true when the filter has a shape the dialog can't show. The root must be an AND list in
// which each column appears once, either as a single comparison or as a group of two. For example,
// "A = 1 and (B > 2 or B < 0)" fits, while "A > 1 and A < 5" placed directly in the root does not,
// since A turns up twice. A null filter counts as simple. ShowFilterDialog does not run this test
// itself.
bool IsFilterTooComplexForDialog(TcxFilterCriteria* filter) {
  if (!filter) return false;
  TcxFilterCriteriaItemList* root = filter->Root();
  if (root->BoolOperatorKind() != fboAnd) return true;
  std::vector<TObject*> seen;
  // Records a column and returns false if it was recorded before. Single conditions and groups
  // share the list, so a column used in both forms is caught as well.
  auto firstSeen = [&seen](TObject* link) {
    if (std::find(seen.begin(), seen.end(), link) != seen.end()) return false;
    seen.push_back(link);
    return true;
  };
  for (Integer i = 0; i < root->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = root->Items(i);
    if (!child->IsItemList()) {
      if (!IsComparisonKind(child) || !firstSeen(LinkOf(child))) return true;
      continue;
    }
    auto* group = static_cast<TcxFilterCriteriaItemList*>(child);
    if (group->ItemCount() != 2) return true;
    if (group->BoolOperatorKind() != fboAnd && group->BoolOperatorKind() != fboOr) return true;
    if (!IsComparisonKind(group->Items(0)) || !IsComparisonKind(group->Items(1))) return true;
    // Both halves must be on the same column, which is then recorded once for the whole group.
    if (LinkOf(group->Items(0)) != LinkOf(group->Items(1)) || !firstSeen(LinkOf(group->Items(0)))) return true;
  }
  return false;
}

// Returns true only after OK, once the criteria have been rewritten. Cancelling, a null filter or
// properties, or an edit type without a registered helper gives false and leaves the criteria
// untouched.
bool ShowFilterDialog(TcxFilterCriteria* filter, TObject* item, TcxCustomEditProperties* properties,
                      const String& caption, TcxValueTypeClass valueTypeClass, TFont* font,
                      TcxLookAndFeel* lookAndFeel) {
  if (!filter || !properties) return false;
  TClass helperClass = FilterEditsController()->LookupHelper(properties->ClassType());
  if (!helperClass) return false;
  auto* dialog = new TcxFilterDialog(Application);
  bool result = false;
  {
    // Frees the form on every way out of the block, including an exception from Init or
    // ApplyChanges. ApplyChanges therefore has to stay inside it.
    Finally free{[&] { dialog->Free(); }};
    dialog->Init(filter, item, helperClass, properties, caption, valueTypeClass, font, lookAndFeel);
    if (dialog->ShowModal() == mrOk) {
      dialog->ApplyChanges();
      result = true;
    }
  }
  return result;
}

// ---- the form -----------------------------------------------------------------------------------

TcxFilterDialog::TcxFilterDialog(TComponent* owner) : TForm(owner) {
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetPosition(poScreenCenter);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  SetClientWidth(414);
  SetClientHeight(175);

  lblTitle = NewLabel(this, 8, 8);
  // The bevel comes before the column caption, which paints over its line.
  bvlLine = new TBevel(this);
  Place(bvlLine, this, 8, 34, 396, 4);
  bvlLine->SetShape(bsTopLine);
  lblColumnCaption = NewLabel(this, 8, 27);
  cbOperator1 = NewOperatorCombo(this, 46, 0);
  cbOperator1->OnClick = [this](TObject* s) { cbOperator1Click(s); };
  // The hidden labels only reserve the rectangles for the value editors, whose class depends on
  // the column and is not known until Init. Auto sizing is switched off first so that the empty
  // caption can't shrink the 193 by 21 area.
  lblEdit1PlaceHolder = NewLabel(this, 208, 46);
  lblEdit1PlaceHolder->SetAutoSize(false);
  lblEdit1PlaceHolder->SetBounds(208, 46, 193, 21);
  lblEdit1PlaceHolder->SetVisible(false);
  rbAnd = new TcxRadioButton(this);
  Place(rbAnd, this, 56, 74, 60, 17);
  rbAnd->SetChecked(true);
  rbAnd->SetTabOrder(1);
  rbOr = new TcxRadioButton(this);
  Place(rbOr, this, 120, 74, 65, 17);
  rbOr->SetTabOrder(2);
  cbOperator2 = NewOperatorCombo(this, 96, 3);
  cbOperator2->ComboProperties()->OnChange = [this](TObject* s) { cbOperator2PropertiesChange(s); };
  lblEdit2PlaceHolder = NewLabel(this, 208, 96);
  lblEdit2PlaceHolder->SetAutoSize(false);
  lblEdit2PlaceHolder->SetBounds(208, 96, 193, 21);
  lblEdit2PlaceHolder->SetVisible(false);
  lblSingle = NewLabel(this, 8, 134);
  lblSeries = NewLabel(this, 8, 153);
  btnOK = new TcxButton(this);
  Place(btnOK, this, 248, 144, 75, 23);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->SetTabOrder(4);
  btnCancel = new TcxButton(this);
  Place(btnCancel, this, 330, 144, 75, 23);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetTabOrder(5);
  SetActiveControl(cbOperator1);
  OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
}

void TcxFilterDialog::DoShow() {
  TForm::DoShow();
  RunDialogShowHook(this);
}

// Yields 0 both when nothing is selected and for the blank first entry of the second combo, whose
// stored object is null.
TcxFilterControlOperator TcxFilterDialog::SelectedOperator(TcxComboBox* combo) {
  const Integer index = combo->ItemIndex();
  TStringList* items = combo->ComboProperties()->Items();
  if (index < 0 || index >= items->Count()) return 0;
  return TcxFilterControlOperator(reinterpret_cast<std::intptr_t>(items->Objects(index)));
}

// An operator that is not in the list leaves the combo without a selection, which SelectedOperator
// then reports as 0.
void TcxFilterDialog::SelectOperator(TcxComboBox* combo, TcxFilterControlOperator op) {
  combo->SetItemIndex(combo->ComboProperties()->Items()->IndexOfObject(OperatorObject(op)));
}

// InsertComponent makes the form the owner, so the editor is destroyed together with it.
void TcxFilterDialog::CreateValueEditor(TcxCustomEdit*& edit, TLabel* placeHolder) {
  edit = CreateFilterEdit(helperClass_, properties_);
  InsertComponent(edit);
  edit->SetParent(this);
  edit->SetBounds(placeHolder->Left(), placeHolder->Top(), placeHolder->Width(), placeHolder->Height());
}

void TcxFilterDialog::Init(TcxFilterCriteria* criteria, TObject* item, TClass helperClass,
                           TcxCustomEditProperties* properties, const String& caption,
                           TcxValueTypeClass valueTypeClass, TFont* font, TcxLookAndFeel* lookAndFeel) {
  criteria_ = criteria;
  item_ = item;
  helperClass_ = helperClass;
  properties_ = properties;
  valueTypeClass_ = valueTypeClass;
  FilterEditHelper(helperClass)->SupportedOperators(properties, valueTypeClass, operators_, false);
  // Dropping codes below 1 keeps 0 free for "no operator". The like operators go too when the
  // criteria can't evaluate them.
  std::erase_if(operators_, [criteria](TcxFilterControlOperator op) {
    return op < 1 || op > fcoNotBlank || (IsLikeOperator(op) && !criteria->SupportedLike());
  });
  std::sort(operators_.begin(), operators_.end());

  SetCaption(LoadReplaceableResString(cxSFilterDialogCaption));
  lblTitle->SetCaption(LoadReplaceableResString(cxSFilterDialogRows));
  btnOK->SetCaption(LoadReplaceableResString(cxSFilterControlDialogActionOkCaption));
  btnCancel->SetCaption(LoadReplaceableResString(cxSFilterControlDialogActionCancelCaption));
  const String use = LoadReplaceableResString(cxSFilterDialogUse);
  lblSingle->SetCaption(use + " " + String(1, criteria->UnderscoreWildcard()) + " " +
                        LoadReplaceableResString(cxSFilterDialogSingleCharacter));
  lblSeries->SetCaption(use + " " + String(1, criteria->PercentWildcard()) + " " +
                        LoadReplaceableResString(cxSFilterDialogCharactersSeries));

  TStringList* items1 = cbOperator1->ComboProperties()->Items();
  for (TcxFilterControlOperator op : operators_) items1->AddObject(FilterOperatorCaption(op), OperatorObject(op));
  cbOperator1->ComboProperties()->SetDropDownRows(items1->Count());
  auto supports = [this](TcxFilterControlOperator op) {
    return std::find(operators_.begin(), operators_.end(), op) != operators_.end();
  };
  // Default for a column without a condition: like for string values, otherwise equality,
  // otherwise the first entry. FillCondition replaces it below if the column is already filtered.
  if (supports(fcoLike) && valueTypeClass && valueTypeClass->IsString()) SelectOperator(cbOperator1, fcoLike);
  else if (supports(fcoEqual)) SelectOperator(cbOperator1, fcoEqual);
  else cbOperator1->SetItemIndex(items1->Count() > 0 ? 0 : -1);

  TStringList* items2 = cbOperator2->ComboProperties()->Items();
  items2->Assign(items1);
  // The blank entry shifts the second list by one against the first, and an index above 0 is what
  // ApplyChanges takes as a request for a second condition.
  items2->InsertObject(0, String(), nullptr);
  cbOperator2->ComboProperties()->SetDropDownRows(items2->Count());
  cbOperator2->SetItemIndex(0);

  CreateValueEditor(edit1_, lblEdit1PlaceHolder);
  CreateValueEditor(edit2_, lblEdit2PlaceHolder);
  // The editors are created last, so they have to be moved in behind their combos: with
  // cbOperator1 at 0, edit1_ gets 1 and rbAnd gets 2.
  edit1_->SetTabOrder(cbOperator1->TabOrder() + 1);
  rbAnd->SetTabOrder(edit1_->TabOrder() + 1);
  edit2_->SetTabOrder(cbOperator2->TabOrder() + 1);
  rbAnd->SetCaption(LoadReplaceableResString(cxSFilterDialogOperationAnd));
  rbOr->SetCaption(LoadReplaceableResString(cxSFilterDialogOperationOr));

  // The opaque background is what hides the bevel line behind the text, and the trailing space
  // leaves a small gap before the line resumes.
  lblColumnCaption->SetTransparent(false);
  lblColumnCaption->SetCaption(caption + " ");

  if (TcxFilterCriteriaItem* first = criteria->ItemByItemLink(item)) {
    FillCondition(cbOperator1, edit1_, first);
    TcxFilterCriteriaItemList* group = first->Parent();
    // A condition directly in the root stands alone, and its siblings belong to other columns.
    // Only a nested group supplies the AND/OR choice and the second row, so "A >= 10 and A <= 20"
    // stored as a group fills both.
    if (group && group != criteria->Root() && group->ItemCount() > 1) {
      const bool isAnd = group->BoolOperatorKind() == fboAnd;
      rbAnd->SetChecked(isAnd);
      rbOr->SetChecked(!isAnd);
      if (!group->Items(1)->IsItemList())
        FillCondition(cbOperator2, edit2_, static_cast<TcxFilterCriteriaItem*>(group->Items(1)));
    }
  }
  // The change handlers do nothing while their editor is null, so the state for the operators
  // selected above is set here explicitly.
  UpdateWildcards(edit1_, cbOperator1);
  UpdateWildcards(edit2_, cbOperator2);
  UpdateHints();

  if (lookAndFeel) {
    for (TcxCustomEdit* c : {static_cast<TcxCustomEdit*>(cbOperator1), static_cast<TcxCustomEdit*>(cbOperator2),
                             edit1_, edit2_})
      c->Style()->LookAndFeel()->AttachToMaster(lookAndFeel);
    rbAnd->LookAndFeel()->AttachToMaster(lookAndFeel);
    rbOr->LookAndFeel()->AttachToMaster(lookAndFeel);
    btnOK->LookAndFeel()->AttachToMaster(lookAndFeel);
    btnCancel->LookAndFeel()->AttachToMaster(lookAndFeel);
  }
  if (font) SetFormFontScaled(this, font);
}

void TcxFilterDialog::FillCondition(TcxComboBox* combo, TcxCustomEdit* edit, TcxFilterCriteriaItem* item) {
  // A blank test is stored as equality or inequality with null, so the operator kind alone can't
  // tell it from an ordinary comparison; the null flag makes the difference.
  SelectOperator(combo, ToFilterControlOperator(item->OperatorKind(), criteria_->IsNull(item->Value())));
  FilterEditHelper(helperClass_)->ApplyFilterValue(edit, properties_, item->Value());
}

// Accepts the two wildcard characters as extra input only while a like operator is selected.
// Editors whose properties are not text based are left alone.
void TcxFilterDialog::UpdateWildcards(TcxCustomEdit* edit, TcxComboBox* combo) {
  auto* text = dynamic_cast<TcxCustomTextEditProperties*>(edit->GetEffectiveProperties());
  if (!text) return;
  const bool like = IsLikeOperator(SelectedOperator(combo));
  // The cast to unsigned char keeps the index from going negative for characters above 127 where
  // char is signed.
  for (char c : {criteria_->PercentWildcard(), criteria_->UnderscoreWildcard()})
    text->ExtraValidChars()[static_cast<unsigned char>(c)] = like;
}

void TcxFilterDialog::UpdateHints() {
  const bool like = IsLikeOperator(SelectedOperator(cbOperator1)) || IsLikeOperator(SelectedOperator(cbOperator2));
  lblSingle->SetVisible(like);
  lblSeries->SetVisible(lblSingle->Visible());
}

void TcxFilterDialog::cbOperator1Click(TObject*) {
  // The handler is attached in the constructor, but the editor exists only from Init onwards.
  if (!edit1_) return;
  UpdateWildcards(edit1_, cbOperator1);
  UpdateHints();
}

void TcxFilterDialog::cbOperator2PropertiesChange(TObject*) {
  if (!edit2_) return;
  UpdateWildcards(edit2_, cbOperator2);
  UpdateHints();
}

void TcxFilterDialog::ReadCondition(TcxComboBox* combo, TcxCustomEdit* edit, TCondition& condition) {
  condition = TCondition();
  FilterEditHelper(helperClass_)->GetFilterValue(edit, properties_, condition.Value, condition.Text);
  ValidateFilterValue(condition.Value, SelectedOperator(combo), valueTypeClass_, helperClass_);
}

// Checks and captures the input on OK only; other modal results close without validation.
// Permission is withdrawn first and given back at the end, so an exception from any step in
// between leaves the close refused.
void TcxFilterDialog::FormCloseQuery(TObject*, bool& canClose) {
  if (ModalResult() != mrOk) return;
  canClose = false;
  edit1_->ValidateEdit(true);
  edit2_->ValidateEdit(true);
  btnOK->SetFocus();
  ReadCondition(cbOperator1, edit1_, condition1_);
  if (cbOperator2->ItemIndex() >= 0) ReadCondition(cbOperator2, edit2_, condition2_);
  canClose = true;
}

// Adds one comparison to the given list, or nothing when no operator is selected.
void TcxFilterDialog::AddCondition(TcxFilterCriteriaItemList* group, TcxComboBox* combo,
                                   const TCondition& condition) {
  TcxFilterControlOperator op = SelectedOperator(combo);
  if (op == 0) return;
  Variant value = condition.Value;
  String text = condition.Text;
  // The blank operators ignore whatever the editor holds: fcoNotBlank, for instance, is stored as
  // fcoNotEqual with a null value.
  if (op == fcoBlank || op == fcoNotBlank) {
    value = Null();
    op = op == fcoBlank ? fcoEqual : fcoNotEqual;
  }
  // Null and the empty string share the display text for null, but an empty string stays an empty
  // string as the value.
  if (VarIsNull(value) || (value.IsString() && VarToStr(value).empty())) text = FilterValueDisplayText(Null());
  group->AddItem(item_, TcxFilterOperatorKind(ToDataFilterOperator(op)), value, text);
}

// Replaces all conditions of this column and leaves those of other columns in place. It relies on
// FormCloseQuery having filled the stored conditions.
void TcxFilterDialog::ApplyChanges() {
  criteria_->LockChanges();
  {
    // Releases the lock even if a step throws, so the criteria can't stay locked.
    Finally unlock{[&] { criteria_->UnlockChanges(); }};
    TcxFilterCriteriaItemList* root = criteria_->Root();
    root->ChangeBoolOperator(fboAnd);
    // Has to precede the additions, because removal goes by column link and would take the new
    // conditions as well.
    criteria_->RemoveItemsByItemLink(item_);
    // Two conditions get their own group so that an OR between them stays confined to this column,
    // while the root keeps joining columns with AND.
    if (cbOperator2->ItemIndex() > 0) {
      TcxFilterCriteriaItemList* group = root->AddItemList(rbOr->Checked() ? fboOr : fboAnd);
      AddCondition(group, cbOperator1, condition1_);
      AddCondition(group, cbOperator2, condition2_);
    } else {
      AddCondition(root, cbOperator1, condition1_);
    }
  }
}

// Runs the initializers of the units that supply the form, its controls and the filter helpers.
void InitializeCxFilterDialog() {
  InitUnit("cxFilterDialog", [] {
    InitializeForms();
    InitializeStdCtrls();
    InitializeExtCtrls();
    InitializeCxButtons();
    InitializeCxComboBox();
    InitializeCxRadioGroup();
    InitializeCxTextEdit();
    InitializeCxFilterControlUtils();
  });
}

}  // namespace korvan

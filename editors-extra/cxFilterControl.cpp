/*
 * Keeps a filter in two matching trees, the working criteria and the rows that show it, and
 * converts each into the other. BuildViewFromCriteria walks the criteria and makes a group or
 * condition row for each node, while BuildCriteriaFromView empties the criteria and refills them
 * from the rows. ApplyFilter goes one step further: it streams the result into the link's own
 * criteria, then rebuilds the rows from what the link kept. The root group owns the row tree, and
 * the flat row list only borrows its pointers, so that list has to be rebuilt after the tree
 * changes. Rows and criteria items both find their captions and names by looking up an item link's
 * position in the link.
 */
#include "editors-extra/cxFilterControl.h"

#include <algorithm>
#include <map>

#include "editors-extra/internal/cxFilterControlStrs.h"
#include "editors-extra/internal/cxFilterOperatorCodes.h"
#include "editors/cxTextEdit.h"
#include "rtl/Finally.h"

namespace korvan {

namespace {

// BoolOperatorText indexes this table directly with the bool operator kind, so the order here must
// follow the values of that enum.
const TcxResourceStringRec* const kBoolOperatorTexts[4] = {
    &cxSFilterBoolOperatorAnd, &cxSFilterBoolOperatorOr, &cxSFilterBoolOperatorNotAnd,
    &cxSFilterBoolOperatorNotOr};

// The text a value is written with: "blank" for Null.
String StoredText(const TcxValueInfo& value) {
  // A value added without arguments is Null with an empty text, so ValueText alone would write
  // nothing for it.
  return VarIsNull(value.Value) ? FilterValueDisplayText(value.Value) : value.ValueText;
}

}  // namespace

// ---- working criteria ---------------------------------------------------------------------------

Integer TcxFilterControlCriteriaItem::LinkIndex() {
  // The cast relies on these items being made through TcxFilterControlCriteria::GetItemClass. An
  // absent criteria, an empty link and an unlisted item all give -1.
  auto* criteria = static_cast<TcxFilterControlCriteria*>(Criteria());
  if (!criteria || !criteria->Control() || !criteria->Control()->HasItems()) return -1;
  return criteria->Control()->ItemIndexOf(ItemLink());
}

void TcxFilterControlCriteriaItem::GetDataValue(Pointer, Variant& v) { v = Null(); }

void TcxFilterControlCriteriaItem::GetFieldCaption(String& s) {
  Integer index = LinkIndex();
  // An index of zero or more means LinkIndex has already found the criteria, the control and the
  // link, so the chain needs no checks of its own.
  s = index < 0 ? String() : static_cast<TcxFilterControlCriteria*>(Criteria())
                                 ->Control()->Link()->GetCaption(index);
}

void TcxFilterControlCriteriaItem::GetFieldName(String& s) {
  Integer index = LinkIndex();
  s = index < 0 ? String() : static_cast<TcxFilterControlCriteria*>(Criteria())
                                 ->Control()->Link()->GetFieldName(index);
}

// The control the model works for (when it is an object) encloses the working criteria.
TcxFilterControlCriteria::TcxFilterControlCriteria(TcxFilterControlModel* control)
    : TcxFilterCriteria(dynamic_cast<TObject*>(control->Link())), control_(control) {
  // SaveToStream writes in this version; ApplyFilter uses the version of the criteria it writes to
  // instead.
  SetFormatVersion(3);
}

Integer TcxFilterControlCriteria::GetIDByItemLink(TObject* link) {
  // An item's ID is simply its current position in the link, so an ID holds only while the link
  // keeps its item order.
  return control_->HasItems() ? control_->ItemIndexOf(link) : -1;
}

void TcxFilterControlCriteria::GetNameByItemLink(TObject* link, String& s) {
  Integer index = GetIDByItemLink(link);
  s = index < 0 ? String() : control_->Link()->GetItemLinkName(index);
}

TObject* TcxFilterControlCriteria::GetItemLinkByID(Integer id) {
  if (!control_->HasItems() || id < 0 || id >= control_->Link()->GetCount()) return nullptr;
  return control_->Link()->GetItemLink(id);
}

TObject* TcxFilterControlCriteria::GetItemLinkByName(const String& name) {
  if (!control_->HasItems()) return nullptr;
  // Every condition of a stream names its item, and the names compare through the locale's
  // collation: a read looks each name up once.
  if (reading_)
    for (const auto& [known, link] : itemsByName_)
      if (known == name) return link;
  TObject* found = nullptr;
  for (Integer i = 0; i < control_->Link()->GetCount() && !found; ++i)
    if (AnsiCompareText(control_->Link()->GetItemLinkName(i), name) == 0) found = control_->Link()->GetItemLink(i);
  // A miss is remembered too, as a null link, so an unknown name repeated through a stream scans
  // the items once. The lookup above compares exactly while the scan ignores case, so two
  // spellings of one name take two entries.
  if (reading_) itemsByName_.emplace_back(name, found);
  return found;
}

void TcxFilterControlCriteria::ReadData(TStream& s) {
  // The cache is used only between here and the end of the read. Finally drops it even when the
  // read raises, because the stored links may no longer match the link's items later.
  reading_ = true;
  Finally done{[this] {
    reading_ = false;
    itemsByName_.clear();
  }};
  TcxFilterCriteria::ReadData(s);
}

TcxFilterCriteriaItemClass TcxFilterControlCriteria::GetItemClass() {
  return &CreateFilterCriteriaItem<TcxFilterControlCriteriaItem>;
}

// ---- rows ---------------------------------------------------------------------------------------

TcxCustomRowViewInfo::TcxCustomRowViewInfo(TcxFilterControlModel* control, TcxGroupViewInfo* parent,
                                           TcxCustomFilterCriteriaItem* criteria_item)
    : control_(control), parent_(parent), criteriaItem_(criteria_item) {}

String TcxCustomRowViewInfo::ButtonText() const {
  return parent_ ? String("...") : LoadReplaceableResString(cxSFilterRootButtonCaption);
}

bool TcxCustomRowViewInfo::IsLast() const {
  // The count is tested first because Rows(-1) would throw for a group that has no rows yet.
  return !parent_ || (parent_->RowCount() > 0 && parent_->Rows(parent_->RowCount() - 1) == this);
}

Integer TcxCustomRowViewInfo::Level() const {
  // The root has level 0 and a row directly inside it has level 1.
  Integer level = 0;
  for (TcxGroupViewInfo* p = parent_; p; p = p->Parent()) ++level;
  return level;
}

// ResetRows makes the root without a criteria group, so it starts as AND and BuildViewFromCriteria
// sets its operator afterwards. Nested groups copy theirs here.
TcxGroupViewInfo::TcxGroupViewInfo(TcxFilterControlModel* control, TcxGroupViewInfo* parent,
                                   TcxFilterCriteriaItemList* criteria_group)
    : TcxCustomRowViewInfo(control, parent, criteria_group),
      boolOperator_(criteria_group ? criteria_group->BoolOperatorKind() : fboAnd) {}

String TcxGroupViewInfo::BoolOperatorText() const {
  return LoadReplaceableResString(*kBoolOperatorTexts[boolOperator_]);
}

String TcxGroupViewInfo::Caption() const {
  return LoadReplaceableResString(Parent() ? cxSFilterGroupCaption : cxSFilterRootGroupCaption);
}

// The returned pointer stays valid as the group grows, since the vector moves the owners and not
// the rows. The flat row list is not touched, so RebuildRowList has to follow.
TcxCustomRowViewInfo* TcxGroupViewInfo::Add(TOwnedPtr<TcxCustomRowViewInfo> row) {
  rows_.push_back(std::move(row));
  return rows_.back().get();
}

// This destroys the row, and a group takes its children with it, so the flat list must be rebuilt
// before its pointers are used again.
void TcxGroupViewInfo::Remove(TcxCustomRowViewInfo* row) {
  std::erase_if(rows_, [row](const auto& r) { return r.get() == row; });
}

TcxConditionViewInfo::TcxConditionViewInfo(TcxFilterControlModel* control, TcxGroupViewInfo* parent,
                                           TcxFilterCriteriaItem* criteria_item)
    : TcxCustomRowViewInfo(control, parent, criteria_item) {
  // SetItemIndex chooses the item and operator, prepares the editor and adds the first values, so
  // the rest of the constructor is for criteria items only.
  if (!criteria_item) {
    SetItemIndex(-1);
    return;
  }
  itemLink_ = criteria_item->ItemLink();
  itemIndex_ = control->ItemIndexOf(itemLink_);
  // Raising here means the row never reaches its group, as AddGroupRows adds a row only once it is
  // constructed.
  if (!control->HasItems() || itemIndex_ < 0 || itemIndex_ >= control->Link()->GetCount())
    RaiseFilterControlError(LoadReplaceableResString(cxSFilterErrorBuilding));
  itemText_ = control->Link()->GetCaption(itemIndex_);
  operator_ = ToFilterControlOperator(criteria_item->OperatorKind(),
                                      control->Criteria()->IsNull(criteria_item->Value()));
  const Variant& value = criteria_item->Value();
  // The range test relies on the codes from fcoBetween to fcoNotInList standing together, with an
  // array as their value.
  if (operator_ >= fcoBetween && operator_ <= fcoNotInList && value.IsArray()) {
    const String& text = criteria_item->DisplayValue();
    // The criteria keep all display texts in one string, so each array element takes the next
    // token, and the position lives outside the loop to carry on from one to the next. Values 1
    // and 5 with the text "1;5" become the pairs 1 with "1" and 5 with "5".
    int position = 1;
    for (Integer i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i) {
      String token;
      NextFilterListToken(text, position, token);
      AddValue(value.GetElement(i), token);
    }
  } else {
    AddValue(value, criteria_item->DisplayValue());
  }
  PrepareEditor(true);
}

bool TcxConditionViewInfo::HasValues() const {
  // Every code above fcoNotInList counts as taking no value, so an operator that needs one must
  // not be numbered after it.
  return operator_ != fcoBlank && operator_ != fcoNotBlank && operator_ <= fcoNotInList;
}

TcxCustomEditProperties* TcxConditionViewInfo::ItemProperties() const {
  IcxFilterControl* link = Control()->HasItems() ? Control()->Link() : nullptr;
  const bool valid = link && itemIndex_ >= 0 && itemIndex_ < link->GetCount();
  TcxCustomEditProperties* properties = valid ? link->GetProperties(itemIndex_) : nullptr;
  // The default may be null too, as it is for a bare model; PrepareEditor then leaves the row
  // without properties.
  return properties ? properties : Control()->GetDefaultProperties();
}

namespace {

// The properties class of an editor class, asked once of a passing editor.
TClass EditPropertiesClass(TClass edit_class) {
  // The map lasts for the whole run, so a sample editor is created only the first time its class
  // is asked for.
  static std::map<TClass, TClass> known;
  auto it = known.find(edit_class);
  if (it != known.end()) return it->second;
  TFreePtr<TcxCustomEdit> sample(static_cast<TcxCustomEdit*>(edit_class->Create(nullptr)));
  return known[edit_class] = sample->Properties()->ClassType();
}

}  // namespace

void TcxConditionViewInfo::PrepareEditor(bool shared) {
  // properties_ only borrows, either from ownProperties_ or from the model's shared slot, so it is
  // cleared before the object it may point to is freed.
  properties_ = nullptr;
  ownProperties_.reset();
  editData_ = nullptr;
  IcxFilterControl* link = Control()->HasItems() ? Control()->Link() : nullptr;
  const bool valid = link && itemIndex_ >= 0 && itemIndex_ < link->GetCount();
  TcxCustomEditProperties* properties = valid ? link->GetProperties(itemIndex_) : nullptr;
  helperClass_ = properties ? FilterEditsController()->LookupHelper(properties->ClassType()) : nullptr;
  // Items without properties, or whose properties class has no registered helper, are treated as
  // plain text.
  if (!helperClass_) helperClass_ = TcxFilterTextEditHelper::StaticClass();
  const TcxCustomFilterEditHelper* helper = FilterEditHelper(helperClass_);
  // With three conditions on item 2 in one build, the first fills the model's slot and the other
  // two find it filled and skip the preparation. An invalid index never reaches BuiltProperties,
  // which uses it as a vector position.
  if (TcxCustomEditProperties* source = ItemProperties()) {
    TOwnedPtr<TcxCustomEditProperties>& prepared = shared && valid ? Control()->BuiltProperties(itemIndex_)
                                                                   : ownProperties_;
    if (!prepared) {
      // A helper may name its own editor for filter values, and the properties are then of that
      // editor's class; otherwise they are of the same class as the item's.
      const TClass edit_class = helper->ValueEditClass();
      prepared.reset(edit_class ? static_cast<TcxCustomEditProperties*>(
                                      EditPropertiesClass(edit_class)->Create(nullptr))
                                : source->CreateInstance());
      helper->PrepareFilterProperties(prepared.get(), source, true);
    }
    // The object is kept rather than the slot, because a later resize of the model's vector moves
    // the slots but not the objects.
    properties_ = prepared.get();
  }
  valueType_ = valid ? link->GetValueType(itemIndex_) : nullptr;
  helper->SupportedOperators(properties, valueType_, supported_, true);
  Control()->RemoveUnsupportedOperators(supported_);
}

void TcxConditionViewInfo::SetItemIndex(Integer index) {
  // Choosing the current item again changes nothing, so its operator and values survive; -1 always
  // goes through.
  if (index != -1 && index == itemIndex_) return;
  if (index == -1) index = Control()->FirstItemIndex();
  // The control must hear of the change while the old properties still exist, since PrepareEditor
  // frees or replaces them and an open value editor may depend on them.
  Control()->ItemPropertiesChanging(this);
  itemIndex_ = index;
  // Without items the link and caption stay empty, so IsReady is false and BuildCriteriaFromView
  // refuses to convert.
  const bool valid = Control()->HasItems() && index < Control()->Link()->GetCount();
  itemLink_ = valid ? Control()->Link()->GetItemLink(index) : nullptr;
  itemText_ = valid ? Control()->Link()->GetCaption(index) : String();
  PrepareEditor();
  // The new item starts with LIKE when it is supported, else with the supported operator of the
  // lowest code, or 0 when there is none.
  if (std::find(supported_.begin(), supported_.end(), fcoLike) != supported_.end())
    operator_ = fcoLike;
  else
    operator_ = supported_.empty() ? 0 : *std::min_element(supported_.begin(), supported_.end());
  ResetValues();
}

// The number of values depends on operator_, so callers set the operator first. Pair operators get
// two Null values, others one.
void TcxConditionViewInfo::ResetValues() {
  values_.Items().clear();
  AddValue();
  if (IsPairOperator(operator_)) AddValue();
}

void TcxConditionViewInfo::SetOperator(TcxFilterControlOperator value, bool keep) {
  // This comes first because HasValues and ResetValues below read the new operator.
  operator_ = value;
  if (!keep || !HasValues()) {
    ResetValues();
    return;
  }
  std::size_t needed = IsPairOperator(value) ? 2 : 1;
  // Going from a list of five values to a between keeps the first two, and to a single-value
  // operator the first one. Going from one value to a between adds a Null, while list operators
  // keep everything.
  if (!IsListOperator(value) && values_.Items().size() > needed) values_.Items().resize(needed);
  while (values_.Items().size() < needed) AddValue();
}

void TcxConditionViewInfo::AddValue(const Variant& value, const String& text) {
  values_.Items().push_back({value, text, TRect(), nullptr});
}

void TcxConditionViewInfo::RemoveValue(Integer index) {
  const std::size_t needed = IsPairOperator(operator_) ? 2 : 1;
  if (index < 0 || std::size_t(index) >= values_.Items().size() || values_.Items().size() <= needed) return;
  values_.Items().erase(values_.Items().begin() + index);
}

// ---- the model ----------------------------------------------------------------------------------

TcxFilterControlModel::TcxFilterControlModel(IcxFilterControl* link)
    : link_(link), criteria_(MakeOwned<TcxFilterControlCriteria>(this)) {
  // The criteria's constructor asks this model for its link, so link_ must stay declared before
  // criteria_. The link's own criteria are not read here; SetLink does that.
  ResetRows();
}

TcxFilterControlModel::~TcxFilterControlModel() {
  // Rows may refer to criteria items; they go first.
  rowList_.clear();
  root_.reset();
}

bool TcxFilterControlModel::HasItems() const { return link_ && link_->GetCount() > 0; }

Integer TcxFilterControlModel::ItemIndexOf(TObject* link) const {
  if (!link_) return -1;
  for (Integer i = 0; i < link_->GetCount(); ++i)
    if (link_->GetItemLink(i) == link) return i;
  return -1;
}

Integer TcxFilterControlModel::FirstItemIndex() const {
  // Zero is also the answer when there are no items, so callers check HasItems before using it.
  // With sorting on, the captions Name, Age, Date give 1.
  if (!sortItems_ || !HasItems()) return 0;
  // Among captions that compare equal the lowest index wins.
  Integer first = 0;
  String first_caption = link_->GetCaption(0);
  for (Integer i = 1; i < link_->GetCount(); ++i) {
    String caption = link_->GetCaption(i);
    if (AnsiCompareText(caption, first_caption) < 0) {
      first = i;
      first_caption = caption;
    }
  }
  return first;
}

void TcxFilterControlModel::RemoveUnsupportedOperators(TcxFilterControlOperators& operators) {
  if (criteria_->SupportedLike()) return;
  std::erase_if(operators, [](TcxFilterControlOperator op) { return op == fcoLike || op == fcoNotLike; });
}

// The reference is good only until a call with a higher index, which may resize the vector.
TOwnedPtr<TcxCustomEditProperties>& TcxFilterControlModel::BuiltProperties(Integer index) {
  if (std::size_t(index) >= builtProperties_.size()) builtProperties_.resize(std::size_t(index) + 1);
  return builtProperties_[std::size_t(index)];
}

void TcxFilterControlModel::ResetRows() {
  // The flat list goes first because its pointers lead into the tree replaced on the next line.
  rowList_.clear();
  root_ = MakeOwned<TcxGroupViewInfo>(this, nullptr, nullptr);
  rowList_.push_back(root_.get());
}

void TcxFilterControlModel::Clear() {
  // The rows go before the criteria items, since rows hold pointers to them.
  ResetRows();
  RowsReset();
  criteria_->RemoveAllItems();
  criteria_->Root()->ChangeBoolOperator(fboAnd);
}

void TcxFilterControlModel::RebuildRowList() {
  rowList_.clear();
  // The lambda receives itself as an argument because it cannot call itself by name. A root
  // holding A, a group with B, and C gives the order root, A, group, B, C.
  auto walk = [this](auto&& self, TcxGroupViewInfo* group) -> void {
    rowList_.push_back(group);
    for (Integer i = 0; i < group->RowCount(); ++i) {
      TcxCustomRowViewInfo* row = group->Rows(i);
      if (row->IsGroup())
        self(self, static_cast<TcxGroupViewInfo*>(row));
      else
        rowList_.push_back(row);
    }
  };
  walk(walk, root_.get());
}

void TcxFilterControlModel::AddGroupRows(TcxGroupViewInfo* row, TcxFilterCriteriaItemList* group) {
  for (int i = 0; i < group->ItemCount(); ++i) {
    TcxCustomFilterCriteriaItem* item = group->Items(i);
    if (item->IsItemList()) {
      auto* child = static_cast<TcxFilterCriteriaItemList*>(item);
      // The group is attached before it is filled, so if a nested item raises, the rows already
      // built inside it are kept.
      auto* child_row = static_cast<TcxGroupViewInfo*>(
          row->Add(MakeOwned<TcxGroupViewInfo>(this, row, child)));
      AddGroupRows(child_row, child);
    } else {
      row->Add(MakeOwned<TcxConditionViewInfo>(this, row,
                                                      static_cast<TcxFilterCriteriaItem*>(item)));
    }
  }
}

void TcxFilterControlModel::BuildViewFromCriteria() {
  // The rows are reset first; a criteria item the link does not list stops the walk there, and
  // the rows built before it stay in their groups and in the flat list.
  ResetRows();
  // This must follow ResetRows, because the old rows pointed at these properties.
  builtProperties_.clear();  // the link's items may have changed since the last build
  root_->SetBoolOperator(criteria_->Root()->BoolOperatorKind());
  {
    // Finally runs on a raise as well, so the flat list matches whatever part of the tree was
    // built.
    Finally rebuild{[&] { RebuildRowList(); RowsReset(); }};
    AddGroupRows(root_.get(), criteria_->Root());
  }
}

bool TcxFilterControlModel::AllRowsReady() const {
  return std::all_of(rowList_.begin(), rowList_.end(), [](auto* row) { return row->IsReady(); });
}

void TcxFilterControlModel::AddConditionCriteria(TcxConditionViewInfo* row,
                                                 TcxFilterCriteriaItemList* group) {
  const TcxFilterControlOperator op = row->Operator();
  const auto kind = TcxFilterOperatorKind(ToDataFilterOperator(op));
  const auto& values = row->Values();
  const TcxValueInfo empty;
  // A row with no values is written as if it held a single Null.
  const TcxValueInfo& first = values.empty() ? empty : values[0];
  Variant value = first.Value;
  String text;
  if (op == fcoEqual || op == fcoNotEqual) {
    text = StoredText(first);
  } else if (op == fcoBlank || op == fcoNotBlank) {
    text = FilterValueDisplayText(Null());
  } else if (IsPairOperator(op) && values.size() >= 2) {
    // The bounds are stored in ascending order whatever order the user typed them in: 9 and 3
    // become the array 3, 9 with matching texts.
    const bool ordered = CompareVariantValues(values[0].Value, values[1].Value) < 0;
    const TcxValueInfo& low = ordered ? values[0] : values[1];
    const TcxValueInfo& high = ordered ? values[1] : values[0];
    value = VarArrayOf({low.Value, high.Value});
    text = StoredText(low) + ";" + StoredText(high);
  } else if (IsListOperator(op)) {
    std::vector<Variant> list;
    for (const TcxValueInfo& v : values) {
      list.push_back(v.Value);
      // The size test keeps the separator when the first text is empty. The texts "" and "b" give
      // ";b", so a later read still pairs "b" with the second value and not the first.
      text += (text.empty() && list.size() == 1 ? "" : ";") + v.ValueText;
    }
    value = VarArrayOf(list);
  } else {
    // An empty string is shown as blank like Null, but only the text changes; the stored value
    // remains an empty string.
    const bool blank = VarIsNull(first.Value) || (first.Value.IsString() && VarToStr(first.Value).empty());
    text = blank ? FilterValueDisplayText(Null()) : first.ValueText;
  }
  group->AddItem(row->ItemLink(), kind, value, text);
}

void TcxFilterControlModel::AddGroupCriteria(TcxGroupViewInfo* row, TcxFilterCriteriaItemList* group) {
  for (Integer i = 0; i < row->RowCount(); ++i) {
    TcxCustomRowViewInfo* child = row->Rows(i);
    if (child->IsGroup()) {
      auto* child_row = static_cast<TcxGroupViewInfo*>(child);
      TcxFilterCriteriaItemList* child_group = group->AddItemList(fboAnd);
      child_group->ChangeBoolOperator(child_row->BoolOperator());
      AddGroupCriteria(child_row, child_group);
    } else {
      AddConditionCriteria(static_cast<TcxConditionViewInfo*>(child), group);
    }
  }
}

bool TcxFilterControlModel::BuildCriteriaFromView() {
  // A value still being typed has to reach its row before the rows are checked and read, and a
  // failure here leaves the criteria untouched.
  EndValueEditing();
  if (!AllRowsReady()) return false;
  // The lock covers both the emptying and the refilling, and Finally releases it even if adding an
  // item raises.
  criteria_->LockChanges();
  {
    Finally unlock{[&] { criteria_->UnlockChanges(); }};
    // The rows keep pointers to the old criteria nodes; they are rows of the user's from now.
    criteria_->RemoveAllItems();
    criteria_->Root()->ChangeBoolOperator(root_->BoolOperator());
    AddGroupCriteria(root_.get(), criteria_->Root());
  }
  return true;
}

void TcxFilterControlModel::LoadFromStream(TStream& stream) {
  if (!HasItems()) RaiseFilterControlError(LoadReplaceableResString(cxSFilterErrorBuilding));
  // A stream that cannot be read leaves the criteria and the rows as they were.
  TcxFilterControlCriteria saved(this);
  saved.Assign(criteria_.get());
  try {
    criteria_->RemoveAllItems();
    criteria_->Root()->ChangeBoolOperator(fboAnd);
    criteria_->ReadData(stream);
  } catch (...) {
    criteria_->Assign(&saved);
    throw;
  }
  // The rows are rebuilt only after the whole stream has been read, which is why a failed read
  // leaves them alone.
  BuildViewFromCriteria();
}

void TcxFilterControlModel::SaveToStream(TStream& stream) {
  BuildCriteriaFromView();
  criteria_->WriteData(stream, criteria_->FormatVersion());
}

void TcxFilterControlModel::SetLink(IcxFilterControl* value) {
  link_ = value;
  TcxFilterCriteria* source = link_ ? link_->GetCriteria() : nullptr;
  if (!source) {
    Clear();
    return;
  }
  // The link may hand back the working criteria themselves, and then there is nothing to copy.
  if (source != criteria_.get()) criteria_->Assign(source);
  BuildViewFromCriteria();
}

void TcxFilterControlModel::ApplyFilter() {
  TcxFilterCriteria* target = link_ ? link_->GetCriteria() : nullptr;
  if (!target) return;
  BuildCriteriaFromView();
  const bool other = target != criteria_.get();
  // The control this model is may be freed by the handler: then nothing is rebuilt.
  TObject* sender = ApplyFilterSender();
  {
    Finally rebuild{[&] {
      if (sender && sender->IsFreed()) return;
      // The link's criteria may have changed while reading the stream or in the handler, so they
      // are copied back and the rows show what was kept.
      if (other) criteria_->Assign(target);
      BuildViewFromCriteria();
    }};
    // Criteria that already hold the same items are not rewritten, though the event still fires.
    if (other && !target->SameItemsAs(criteria_.get())) {
      TMemoryStream stream;
      // The target reads this stream itself, so it is written in the target's format version and
      // not the working one.
      criteria_->WriteData(stream, target->FormatVersion());
      // Writing leaves the position at the end, so reading has to start again from 0.
      stream.SetPosition(0);
      target->LockChanges();
      {
        Finally unlock{[&] { target->UnlockChanges(); }};
        target->RemoveAllItems();
        target->ReadData(stream);
      }
    }
    // The target has been unlocked by now, so the handler sees the finished criteria; the rows are
    // rebuilt after it returns or raises.
    if (OnApplyFilter) OnApplyFilter(sender);
  }
}

}  // namespace korvan

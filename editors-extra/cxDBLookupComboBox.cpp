/*
 * Puts a lookup edit on top of a data-set grid that the properties object creates and owns. List
 * source, columns and options are passed straight to that grid, and its change events come back
 * through ListOptionsChanged and ListColumnsChanged to notify the editors. Code that rebuilds the
 * columns holds the lookup lock so that its own changes are not reported a second time. The filter
 * helper and the unit start make the combo box available to filter controls and as the default
 * editor of lookup fields.
 */
#include "editors-extra/cxDBLookupComboBox.h"

#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxEditRegisteredRepositoryItems.h"
#include "foundation/cxClasses.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxLookupComboBoxProperties)
KORVAN_IMPLEMENT_CLASS(TcxCustomLookupComboBox)
KORVAN_IMPLEMENT_CLASS(TcxLookupComboBox)
KORVAN_IMPLEMENT_CLASS(TcxEditRepositoryLookupComboBoxItem)
KORVAN_IMPLEMENT_CLASS(TcxFilterLookupComboBoxHelper)

namespace {
const TcxResourceStringRec scxSEditRepositoryLookupComboBoxItem = {
    "scxSEditRepositoryLookupComboBoxItem", "LookupComboBox|Represents a lookup combo box control"};
}  // namespace

TcxLookupComboBoxProperties::TcxLookupComboBoxProperties(TPersistent* owner)
    : TcxCustomDBLookupEditProperties(owner) {
  // The grid has to exist before the handlers are set and before AttachListDataChanged, since the
  // list accessors go through it.
  grid_ = new TcxLookupDBGrid(nullptr);
  grid_->SetPopupMode(true);
  grid_->Options()->OnChanged = [this](TObject* sender) { ListOptionsChanged(sender); };
  grid_->OnColumnsChanged = [this](TObject* sender) { ListColumnsChanged(sender); };
  AttachListDataChanged();
}

TcxLookupComboBoxProperties::~TcxLookupComboBoxProperties() {
  // Cleared first so that columns going away with the grid cannot call back into a half-destroyed
  // object. The list data is detached while the grid is still alive.
  grid_->OnColumnsChanged = nullptr;
  DetachListDataChanged();
  FreeAndNil(grid_);
}

void TcxLookupComboBoxProperties::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxLookupComboBoxProperties*>(source);
  if (!src) {
    TcxCustomDBLookupEditProperties::Assign(source);
    return;
  }
  // Groups the changes below into one update; the Finally closes it even when a setter raises.
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    SetGridMode(src->GridMode());
    SetListOptions(src->ListOptions());
    // SetListSource raises while a lookup field defines the list, so the source is skipped in that
    // case and the columns wait until the base class has assigned its part.
    if (!IsDefinedByLookup()) {
      SetListSource(src->ListSource());
      SetListColumns(src->ListColumns());
    }
    SetOnSortingChanged(src->OnSortingChanged());
    TcxCustomDBLookupEditProperties::Assign(source);
    if (IsDefinedByLookup()) SetListColumns(src->ListColumns());
  }
}

TClass TcxLookupComboBoxProperties::GetContainerClass() { return TcxLookupComboBox::StaticClass(); }

TDataSource* TcxLookupComboBoxProperties::ListSource() { return IsDefinedByLookup() ? nullptr : grid_->DataSource(); }

void TcxLookupComboBoxProperties::SetListSource(TDataSource* v) {
  // Both checks come before the grid is touched, so a refused source leaves the old one in place.
  // A null source skips the circular test and simply disconnects the list.
  CheckNotDefinedByLookup();
  if (v) {
    if (TField* bound = BoundField()) CheckCircularLink(v, bound->DataSet());
  }
  grid_->SetDataSource(v);
  NotifyPropertiesChanged();
}

void TcxLookupComboBoxProperties::SetListColumns(TcxLookupDBGridColumns* v) {
  ListColumns()->Assign(v);
  // The result column is matched to the new columns first, then the list index is checked against
  // them, as the old index may lie beyond their count.
  SyncListResultColumn();
  ValidateListIndex();
}

String TcxLookupComboBoxProperties::ListFieldNames() const {
  String names;
  for (Integer i = 0; i < ListColumns()->Count(); ++i) {
    if (i) names += ";";
    names += ListColumns()->Column(i)->FieldName();
  }
  return names;
}

void TcxLookupComboBoxProperties::SetListFieldNames(const String& v) {
  // Compared before the rebuild, because afterwards ListFieldNames already returns the new names.
  // The order counts: "ID;Name" and "Name;ID" differ. The columns are rebuilt even when the names
  // are equal.
  const bool differs = v != ListFieldNames();
  // Rebuilding the columns is no list data change of its own.
  LockLookup();
  BeginListColumnsUpdate();
  {
    // The grid update ends while the lock is still held, so a column event raised by EndUpdate is
    // dropped in ListColumnsChanged. The single notification follows after the unlock.
    Finally end{[&] { EndListColumnsUpdate(); UnlockLookup(); }};
    CreateListColumns(v);
    SyncListResultColumn();
    ValidateListIndex();
  }
  if (differs) NotifyPropertiesChanged();
}

void TcxLookupComboBoxProperties::ListColumnsChanged(TObject*) {
  // The setters that rebuild the columns hold the lock and signal for themselves.
  if (IsLookupLocked()) return;
  // With the lock held, a further column event raised while the index is checked or the listeners
  // run returns at the test above instead of recursing.
  LockLookup();
  Finally unlock{[this] { UnlockLookup(); }};
  if (!IsDefinedByLookup()) ValidateListIndex();
  NotifyPropertiesChanged();
}

// The plain sum of the column widths: 100 and 60 give 160, and a list without columns gives 0.
Integer TcxLookupComboBoxProperties::GetListPreferredWidth() {
  Integer width = 0;
  for (Integer i = 0; i < ListColumns()->Count(); ++i) width += ListColumns()->Column(i)->Width();
  return width;
}

// Each call replaces all three handlers, so the grid serves one set at a time and empty handlers
// disconnect it.
void TcxLookupComboBoxProperties::SetListHandlers(TNotifyEvent selection, TNotifyEvent spare,
                                                  TcxCustomLookupGrid::TCloseRequestEvent closeRequest) {
  grid_->OnSelectionNotify = std::move(selection);
  grid_->OnFurtherNotify = std::move(spare);
  grid_->OnCloseRequest = std::move(closeRequest);
}

void TcxLookupComboBoxProperties::ApplyListAppearance(TcxLookAndFeel* lookAndFeel, TColor color, TFont* font) {
  grid_->LookAndFeel()->AttachToMaster(lookAndFeel);
  grid_->SetColor(color);
  // The font's settings are copied into the grid's own font; a null font leaves that one as it
  // was.
  if (font) grid_->Font()->Assign(font);
}

void TcxLookupComboBoxProperties::AddListColumn(const String& fieldName) {
  if (fieldName.empty() || ListColumns()->FindByFieldName(fieldName)) return;
  TcxLookupDBGridColumn* c = ListColumns()->AddColumn();
  c->SetFieldName(fieldName);
  // The new column goes to the front, shifting the others: adding "Code" to "ID;Name" gives
  // "Code;ID;Name". An empty or already listed name changes nothing.
  c->SetIndex(0);
}

Integer TcxLookupComboBoxProperties::FindListColumnByFieldName(const String& name) {
  TcxLookupDBGridColumn* c = ListColumns()->FindByFieldName(name);
  return c ? c->Index() : -1;
}

bool TcxFilterLookupComboBoxHelper::KeepsDefaultValuesProvider(TcxCustomEditProperties* source) const {
  auto* p = dynamic_cast<TcxCustomLookupEditProperties*>(source);
  return p && p->IsDefinedByLookup();
}

void TcxFilterLookupComboBoxHelper::GetFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties*, Variant& value,
                                                   String& displayText) const {
  auto* lookup = dynamic_cast<TcxCustomLookupEdit*>(edit);
  value = edit->EditValue();
  // The key stays the filter value and only the text is looked up in the list. An edit that is no
  // lookup edit still delivers its value, with an empty text.
  displayText = lookup ? lookup->LookupEditData()->ItemTextForKey(value) : String();
}

void TcxFilterLookupComboBoxHelper::SupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                                       TcxFilterControlOperators& operators, bool) const {
  // The same set is given for every value type, and the extended flag adds nothing.
  operators = {1, 2, 9, 10};  // equals, does not equal, is blank, is not blank
}

void TcxFilterLookupComboBoxHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                            TcxCustomEditProperties* source, bool keepButtons) const {
  // The base helper runs first so that the drop-down settings below have the last word.
  TcxFilterComboBoxHelper::PrepareFilterProperties(properties, source, keepButtons);
  auto* p = dynamic_cast<TcxCustomLookupEditProperties*>(properties);
  if (!p) return;
  p->SetDropDownAutoSize(true);
  p->SetDropDownListStyle(lsFixedList);
  p->SetDropDownSizeable(true);
  p->SetIncrementalFiltering(true);
}

void InitializeCxDBLookupComboBox() {
  InitUnit(
      "cxDBLookupComboBox",
      [] {
        // The units this one builds on are started first, as the registration below uses the
        // default repository items.
        InitializeCxLookupEdit();
        InitializeCxEditDBRegisteredRepositoryItems();
        RegisterEditorClasses(TcxLookupComboBox::StaticClass(), TcxLookupComboBoxProperties::StaticClass(),
                              TcxEditRepositoryLookupComboBoxItem::StaticClass(),
                              LoadReplaceableResString(scxSEditRepositoryLookupComboBoxItem),
                              TcxFilterLookupComboBoxHelper::StaticClass());
        // The entry is a repository item created here, so lookup fields get their default editor
        // from the shared repository.
        GetDefaultEditDBRepositoryItems()->RegisterLookupItem(
            -1, DefaultEditRepository()->CreateItem(TcxEditRepositoryLookupComboBoxItem::StaticClass()));
      },
      [] {
        UnregisterEditorClasses(TcxLookupComboBoxProperties::StaticClass(), TcxFilterLookupComboBoxHelper::StaticClass());
      });
}

}  // namespace korvan

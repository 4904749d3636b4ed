// The filter control window: construction, properties, layout refresh and scrolling, the focus
// walk, hot tracking, the row menu, the combo box of items, operators and bool operators, and
// the in-place value editors.
#include <algorithm>

#include "editors-extra/cxFilterControl.h"
#include "editors-extra/internal/cxFilterControlStrs.h"
#include "editors-extra/internal/cxFilterOperatorCodes.h"
#include "editors/cxComboBox.h"
#include "editors/cxFormats.h"
#include "editors/cxTextEdit.h"
#include "foundation/cxGeometry.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace korvan {

namespace {

// The position in this table is the number cast to TcxFilterBoolOperatorKind: EditBoolOperator
// stores it beside the text and ComboCloseUp casts it back. The order here must therefore stay
// that of the enumeration.
const TcxResourceStringRec* const kBoolTexts[4] = {&cxSFilterBoolOperatorAnd, &cxSFilterBoolOperatorOr,
                                                   &cxSFilterBoolOperatorNotAnd, &cxSFilterBoolOperatorNotOr};

// Takes face, size and charset from the base font, then replaces its colour and style, so a bold
// control font does not make the parts bold. The colour and underline passed by the constructor
// are repeated in the IsFont...Stored methods; change both together.
void InitPartFont(TFont* font, TFont* base, TColor color, bool underline) {
  font->Assign(base);
  font->SetColor(color);
  font->SetStyle(underline ? TFontStyles{fsUnderline} : TFontStyles{});
}

}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxCustomFilterControl)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxFilterControl) {
  using C = TcxFilterControl;
  p.Bool("HotTrackOnUnfocused", &C::HotTrackOnUnfocused, &C::SetHotTrackOnUnfocused).Default(true);
  // The text and the part fonts have no fixed default, since they follow the resource strings and
  // the control's own font. A predicate compares them at streaming time instead.
  p.Str("NullString", [](const C* o) { return o->NullString(); }, &C::SetNullString).Stored(&C::IsNullStringStored);
  p.Bool("ShowLevelLines", &C::ShowLevelLines, &C::SetShowLevelLines).Default(true);
  p.Bool("SortItems", &C::SortItems, &TcxFilterControlModel::SetSortItems).Default(false);
  p.Bool("WantTabs", &C::WantTabs, &C::SetWantTabs).Default(false);
  p.Object("FontBoolOperator", &C::FontBoolOperator, &C::SetFontBoolOperator, TFont::StaticClass())
      .Stored(&C::IsFontBoolOperatorStored);
  p.Object("FontCondition", &C::FontCondition, &C::SetFontCondition, TFont::StaticClass())
      .Stored(&C::IsFontConditionStored);
  p.Object("FontItem", &C::FontItem, &C::SetFontItem, TFont::StaticClass()).Stored(&C::IsFontItemStored);
  p.Object("FontValue", &C::FontValue, &C::SetFontValue, TFont::StaticClass()).Stored(&C::IsFontValueStored);
  p.Object("LinkComponent", &C::LinkComponent, &C::SetLinkComponent, TComponent::StaticClass());
  p.Event<TNotifyEvent>("OnApplyFilter", &C::OnApplyFilter);
}

// ---- construction -------------------------------------------------------------------------------

TcxCustomFilterControl::TcxCustomFilterControl(TComponent* owner)
    : TcxControl(owner), TcxFilterControlModel(nullptr) {
  viewInfo_.reset(CreateViewInfo());
  fontBoolOperator_ = MakeOwned<TFont>(*this);
  fontCondition_ = MakeOwned<TFont>(*this);
  fontItem_ = MakeOwned<TFont>(*this);
  fontValue_ = MakeOwned<TFont>(*this);
  InitPartFont(fontBoolOperator_.get(), Font(), clRed, true);
  InitPartFont(fontItem_.get(), Font(), clGreen, true);
  InitPartFont(fontCondition_.get(), Font(), clMaroon, true);
  InitPartFont(fontValue_.get(), Font(), clBlue, false);
  // The handlers are attached after InitPartFont has run, so the initial assignments do not call
  // PartFontChanged.
  for (TFont* font : {fontBoolOperator_.get(), fontCondition_.get(), fontItem_.get(), fontValue_.get()})
    font->OnChange = [this](TObject* sender) { PartFontChanged(sender); };
  defaultProperties_ = MakeOwned<TcxTextEditProperties>(nullptr);
  valueStyle_ = MakeOwned<TcxCustomEditStyle>(nullptr, true);
  valueStyle_->LookAndFeel()->AttachToMaster(LookAndFeel());
  valueStyle_->SetButtonTransparency(ebtHideUnselected);
  editList_ = MakeOwned<TcxInplaceEditList>();
  CreateInternalControls();
  SetBounds(0, 0, 300, 200);
  nullString_ = LoadReplaceableResString(cxSFilterControlNullString);
  SetTabStop(false);
  SetWantTabs(false);
  SetParentColor(false);
  SetColor(clBtnFace);
  // Gives focus_ a valid row, the root, before input can arrive. The layout it asks for is skipped
  // as long as there is no window handle; CreateWnd asks again through ParentInternalControls.
  RowsReset();
  GlobalFormatController()->RegisterListener(this);
}

// The order matters. Mouse tracking and the format controller hold a pointer to this control, so
// they are cut off first. The destroying state is entered before the child controls go, because
// losing a focused child can call back into methods that test IsBeingDestroyed.
TcxCustomFilterControl::~TcxCustomFilterControl() {
  EndMouseTracking(this);
  GlobalFormatController()->UnregisterListener(this);
  EnterDestroyingState();
  DestroyInternalControls();
}

void TcxCustomFilterControl::CreateInternalControls() {
  // One combo box serves items, operators and bool operators. It is created once and hidden
  // between uses, and editMode_ tells which of the three lists it is showing.
  combo_ = static_cast<TcxComboBox*>(TcxCustomEdit::CreateInplace(TcxComboBox::StaticClass(), nullptr));
  combo_->SetVisible(false);
  combo_->SetParentColor(true);
  combo_->Style()->LookAndFeel()->AttachToMaster(LookAndFeel());
  auto* properties = combo_->ComboProperties();
  properties->SetDropDownListStyle(lsFixedList);
  if (properties->Buttons()->Count() > 0) properties->Buttons()->GetButton(0)->SetVisible(false);
  combo_->OnKeyDown = [this](TObject*, Word& key, TShiftState shift) { ComboKeyDown(key, shift); };
  // ComboKeyDown turns the space key into Enter, but the character message still follows. It is
  // swallowed here so that no blank reaches the combo box.
  combo_->OnKeyPress = [](TObject*, char32_t& key) {
    if (key == U' ') key = 0;
  };
  combo_->OnExit = [this](TObject*) {
    if (!combo_) return;
    combo_->SetVisible(false);
    // The range test relies on the declared order of the edit modes from fcemItem to fcemOperator.
    // Modes outside it, such as fcemValue or fcemMenu, are left alone because another part of the
    // control is then in charge.
    if (editMode_ >= fcemItem && editMode_ <= fcemOperator) editMode_ = fcemNone;
  };
  properties->OnPopup = [this](TObject*) {
    // While this flag is set RefreshLayout does nothing, so the rows do not move under an open
    // list.
    comboDroppedDown_ = true;
    // The list shows the part font's colour without its underline.
    if (TcxComboBoxLookupData* data = combo_->GetComboLookupData())
      if (data->List()) data->List()->Font()->SetStyle(TFontStyles{});
  };
  properties->OnCloseUp = [this](TObject*) {
    // Cleared before ComboCloseUp, which changes the row: a RefreshLayout reached from there would
    // otherwise be skipped.
    comboDroppedDown_ = false;
    ComboCloseUp();
  };

  menu_ = new TPopupMenu(this);
  // The tag equals the position in the menu: 0 adds a condition, 1 adds a group, 2 is the
  // separator and 3 removes. MenuClick switches on the tag while ReloadTexts and ShowRowButtonMenu
  // index by position, so a new entry means changing all of them. The images use the same numbers,
  // which leaves image 2 without an entry.
  for (Integer tag = 0; tag < 4; ++tag) {
    auto* item = new TMenuItem(menu_);
    item->SetTag(tag);
    if (tag == 2) item->SetCaption("-");
    else item->SetImageIndex(tag);
    item->OnClick = [this](TObject* sender) { MenuClick(sender); };
    menu_->Items()->Add(item);
  }
  menu_->OnClose = [this](TObject*) {
    if (editMode_ == fcemMenu) editMode_ = fcemNone;
  };
  ReloadTexts();
}

// The handlers are cleared before the editor loses its parent, since leaving the window could
// otherwise fire OnExit and start HideValueEditor in the middle of destruction. The editor is
// detached rather than deleted here: it was obtained through editList_, which is released right
// after.
void TcxCustomFilterControl::DestroyInternalControls() {
  if (valueEditor_) {
    valueEditor_->OnKeyDown = nullptr;
    valueEditor_->OnExit = nullptr;
    valueEditor_->OnAfterKeyDown = nullptr;
    valueEditor_->SetParent(nullptr);
    valueEditor_ = nullptr;
  }
  editList_.reset();
  delete combo_;
  combo_ = nullptr;
  delete menu_;
  menu_ = nullptr;
}

void TcxCustomFilterControl::ReloadTexts() {
  // Item 2 is the separator and keeps its dash. The caption of item 3 is set again by
  // ShowRowButtonMenu, because it depends on the row.
  if (!menu_) return;
  TMenuItem* items = menu_->Items();
  items->Items(0)->SetCaption(LoadReplaceableResString(cxSFilterAddCondition));
  items->Items(1)->SetCaption(LoadReplaceableResString(cxSFilterAddGroup));
  items->Items(3)->SetCaption(LoadReplaceableResString(cxSFilterRemoveRow));
}

void TcxCustomFilterControl::ParentInternalControls() {
  TcxControl::ParentInternalControls();
  if (combo_) combo_->SetParent(this);
  ReloadTexts();
  nullString_ = LoadReplaceableResString(cxSFilterControlNullString);
  RefreshLayout();
}

void TcxCustomFilterControl::CreateWnd() {
  TcxControl::CreateWnd();
  ParentInternalControls();
}

void TcxCustomFilterControl::Loaded() {
  TcxControl::Loaded();
  RefreshLayout();
}

void TcxCustomFilterControl::Resize() {
  TcxControl::Resize();
  if (HandleAllocated()) RefreshLayout();
}

TCustomImageList* TcxCustomFilterControl::MenuImages() const { return menu_ ? menu_->Images() : nullptr; }

void TcxCustomFilterControl::SetMenuImages(TCustomImageList* images) {
  if (menu_) menu_->SetImages(images);
}

// ---- the model's hooks --------------------------------------------------------------------------

void TcxCustomFilterControl::RowsReset() {
  // focus_ and hot_ hold plain pointers to rows. They are pointed at the current root, or emptied,
  // before the layout runs, so that it does not follow a row of a tree that has been replaced.
  focus_ = TcxFilterControlHitInfo();
  focus_.RowInfo = Root();
  focus_.Code = fchBoolOperator;
  hot_ = TcxFilterControlHitInfo();
  topRow_ = 0;
  leftOffset_ = 0;
  RefreshLayout();
}

// Keeps the typed value, so it throws when the editor or the validation refuses it. The caller's
// operation then stops with the editor still open.
void TcxCustomFilterControl::EndValueEditing() { HideValueEditor(true); }

TcxCustomEditProperties* TcxCustomFilterControl::GetDefaultProperties() { return defaultProperties_.get(); }

// Called with the row still on its old properties. An editor is bound to the properties it was
// made for, so the one bound to these is released. What was being typed is dropped without
// validation.
void TcxCustomFilterControl::ItemPropertiesChanging(TcxConditionViewInfo* row) {
  if (!valueEditor_ || !editList_) return;
  TcxCustomEditProperties* properties = row->ItemProperties();
  if (!properties) return;
  // The editor being released must not stay the control's value editor.
  if (editList_->FindBoundEdit(properties) == valueEditor_) HideValueEditor(false);
  editList_->ReleaseEdit(properties);
}

void TcxCustomFilterControl::SetLink(IcxFilterControl* value) {
  // The editor is closed without keeping its text before the rows change, because HideValueEditor
  // works on the focused condition. The lock then merges the model's changes into one layout, and
  // Finally lifts it even if the model throws.
  HideValueEditor(false);
  LockLayout();
  {
    Finally unlock{[&] { UnlockLayout(); }};
    TcxFilterControlModel::SetLink(value);
  }
}

void TcxCustomFilterControl::Clear() {
  HideValueEditor(false);
  LockLayout();
  TcxFilterControlModel::Clear();
  // The scroll position goes back to the start before UnlockLayout, so the layout made there
  // already begins at the first row.
  topRow_ = 0;
  leftOffset_ = 0;
  UnlockLayout();
}

void TcxCustomFilterControl::ApplyFilter() {
  // Without a link or its criteria there is nothing to apply, and the call returns silently.
  if (!Link() || !Link()->GetCriteria() || IsFreed()) return;
  // The program may apply it: its handler may free it meanwhile.
  TInUse use(this);
  LockLayout();
  {
    // Unlocking lays the control out again, so it is left out when the control was freed during
    // the call.
    Finally unlock{[&] {
      if (!IsFreed()) UnlockLayout();
    }};
    TcxFilterControlModel::ApplyFilter();
  }
}

void TcxCustomFilterControl::LoadFromFile(const String& fileName) {
  // The file is opened before anything else is touched. A missing file therefore raises its own
  // error and leaves both the rows and an open value editor as they were.
  TFileStream file(fileName, fmOpenRead);
  HideValueEditor(false);
  LockLayout();
  Finally unlock{[&] { UnlockLayout(); }};
  // A file whose content cannot be read raises the same error, naming the file.
  auto nameFile = [&](Exception& e) {
    // The exception is caught by reference and rethrown with a bare throw, so callers still see
    // the original type with the longer message.
    e.SetMessage("Cannot load the filter file \"" + fileName + "\". " + e.Message());
  };
  try {
    // Read whole first: the stream reader takes a few bytes at a time and asks for the size
    // left at every node (two system calls a condition on the file).
    TMemoryStream stream;
    stream.LoadFromStream(&file);
    LoadFromStream(stream);
  } catch (EStreamError& e) {
    nameFile(e);
    throw;
  } catch (EcxFilterError& e) {
    nameFile(e);
    throw;
  }
}

void TcxCustomFilterControl::SaveToFile(const String& fileName) {
  // The rows are read before the file is made, so "Invalid value" leaves no empty file.
  BuildCriteriaFromView();
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

String TcxCustomFilterControl::FilterCaptionText() {
  // The criteria may lag behind the rows on screen, so they are rebuilt first. As in SaveToFile,
  // this can raise the invalid value error. FilterFieldText works the same way.
  BuildCriteriaFromView();
  return Criteria()->FilterCaptionText();
}

String TcxCustomFilterControl::FilterFieldText() {
  BuildCriteriaFromView();
  return Criteria()->FilterTextValue();
}

// ---- properties ---------------------------------------------------------------------------------

void TcxCustomFilterControl::SetFontBoolOperator(TFont* v) { fontBoolOperator_->Assign(v); }
void TcxCustomFilterControl::SetFontCondition(TFont* v) { fontCondition_->Assign(v); }
void TcxCustomFilterControl::SetFontItem(TFont* v) { fontItem_->Assign(v); }
void TcxCustomFilterControl::SetFontValue(TFont* v) { fontValue_->Assign(v); }

void TcxCustomFilterControl::PartFontChanged(TObject*) { RefreshLayout(); }

void TcxCustomFilterControl::CMFontChanged(TMessage& m) {
  TcxControl::CMFontChanged(m);
  // The message can arrive before the constructor has made the part fonts. fontValue_ is the last
  // of the four to be created, so testing it covers the others.
  if (!fontValue_) return;
  // Twelve assignments follow, and a change to a part font calls RefreshLayout through its
  // handler. The lock reduces them to one layout. Colour and style are not copied, so the parts
  // keep their own look.
  LockLayout();
  for (TFont* font : {fontBoolOperator_.get(), fontCondition_.get(), fontItem_.get(), fontValue_.get()}) {
    font->SetName(Font()->Name());
    font->SetHeight(Font()->Height());
    font->SetCharset(Font()->Charset());
  }
  UnlockLayout();
}

void TcxCustomFilterControl::CMEnabledChanged(TMessage& m) {
  TcxControl::CMEnabledChanged(m);
  RefreshLayout();
}

void TcxCustomFilterControl::LookAndFeelUpdated(TcxLookAndFeel* sender, const TcxLookAndFeelValues& changed) {
  TcxControl::LookAndFeelUpdated(sender, changed);
  RefreshLayout();
}

void TcxCustomFilterControl::SetNullString(const String& v) {
  if (nullString_ == v) return;
  nullString_ = v;
  RefreshLayout();
}

// True when the font differs from what InitPartFont and CMFontChanged would give it, so that an
// untouched font is not streamed and goes on following the control. The face names are compared
// without regard to case: "arial" and "Arial" count as equal.
bool TcxCustomFilterControl::IsPartFontStored(const TFont* font, TColor color, bool underline) const {
  const TFont* base = const_cast<TcxCustomFilterControl*>(this)->Font();
  return AnsiCompareText(font->Name(), base->Name()) != 0 || font->Height() != base->Height() ||
         font->Charset() != base->Charset() || font->Color() != color ||
         font->Style() != (underline ? TFontStyles{fsUnderline} : TFontStyles{});
}

bool TcxCustomFilterControl::IsFontBoolOperatorStored() const {
  return IsPartFontStored(fontBoolOperator_.get(), clRed, true);
}
bool TcxCustomFilterControl::IsFontConditionStored() const {
  return IsPartFontStored(fontCondition_.get(), clMaroon, true);
}
bool TcxCustomFilterControl::IsFontItemStored() const { return IsPartFontStored(fontItem_.get(), clGreen, true); }
bool TcxCustomFilterControl::IsFontValueStored() const { return IsPartFontStored(fontValue_.get(), clBlue, false); }

bool TcxCustomFilterControl::IsNullStringStored() const {
  return nullString_ != LoadReplaceableResString(cxSFilterControlNullString);
}

void TcxCustomFilterControl::SetShowLevelLines(bool v) {
  if (showLevelLines_ == v) return;
  showLevelLines_ = v;
  Invalidate();
}

// There is no test for an unchanged value, because the constructor calls this with false just to
// install the key set. With wkTab the Tab key comes to KeyDown and walks the parts;
// ValueEditorKeyDown checks wantTabs_ for the same purpose while a value is edited.
void TcxCustomFilterControl::SetWantTabs(bool v) {
  wantTabs_ = v;
  SetWantedKeys(v ? TcxWantedKeys{wkAll, wkArrows, wkChars, wkTab} : TcxWantedKeys{wkArrows, wkChars});
}

// Returns -1 for null or for a row that is not listed. It compares pointers without following
// them, so it can also tell whether a remembered row still exists, as UpdateHot does.
Integer TcxCustomFilterControl::RowIndex(TcxCustomRowViewInfo* row) const {
  const auto& rows = RowList();
  auto it = std::find(rows.begin(), rows.end(), row);
  return it == rows.end() ? -1 : Integer(it - rows.begin());
}

// The value editor and the combo box are child windows that take the keyboard focus themselves.
// The control still counts as focused while one of them has it.
bool TcxCustomFilterControl::IsFocusedOrEditing() {
  return (HandleAllocated() && Focused()) || (valueEditor_ && valueEditor_->Focused()) ||
         (combo_ && combo_->Visible() && combo_->Focused());
}

bool TcxCustomFilterControl::IsHotTrackAllowed() {
  return Enabled() && HasItems() && (hotTrackOnUnfocused_ || IsFocusedOrEditing());
}

// ---- layout and scrolling -----------------------------------------------------------------------

void TcxCustomFilterControl::UnlockLayout() {
  // Locks nest. With two open, the first unlock brings the count from 2 to 1 and RefreshLayout
  // returns at once; the second brings it to 0 and the layout is made. The test keeps an extra
  // unlock from making the count negative.
  if (lockCount_ > 0) --lockCount_;
  RefreshLayout();
}

void TcxCustomFilterControl::RefreshLayout() {
  if (lockCount_ != 0 || IsBeingDestroyed() || ComponentState().Contains(csLoading) || !HandleAllocated() ||
      comboDroppedDown_)
    return;
  // Holding the lock during LayoutChanged stops recursion: showing or hiding a scroll bar can
  // change the client size, and Resize would ask for another layout.
  ++lockCount_;
  {
    Finally restore{[&] { --lockCount_; }};
    LayoutChanged();
  }
}

void TcxCustomFilterControl::LayoutChanged() {
  viewInfo_->Calculate();
  const TRect content = viewInfo_->ContentRect();
  const Integer rowHeight = viewInfo_->RowHeight();
  // Scrolls back while there is room for another row below the add-condition line. With rows of
  // 20, a content bottom of 200 and the line ending at 150, the gap of 50 is at least 22, so one
  // row comes back. At 170 the gap is 30 and another follows; at 190 it is 10 and the loop ends.
  while (topRow_ > 0 && content.Bottom - viewInfo_->AddConditionRect().Bottom >= rowHeight + 2) {
    --topRow_;
    viewInfo_->Calculate();
  }
  if (leftOffset_ > 0) {
    // Pulls the rows back when they are scrolled further than their width needs. With a content
    // area from 0 to 200, a widest row of 300 and an offset of 120, the excess is 200 + 120 - 300
    // - 2 = 18, so the offset becomes 102.
    const Integer excess = content.Right + leftOffset_ - viewInfo_->MaxRowWidth() - 2;
    if (excess > 0) {
      leftOffset_ = std::max(0, leftOffset_ - excess);
      viewInfo_->Calculate();
    }
  }
  RefreshScrollBars();
  Invalidate();
}

// Unlike LayoutChanged, this leaves topRow_ and leftOffset_ as they are. MakeFocusedVisible has
// just chosen them and must not have them corrected.
void TcxCustomFilterControl::CalculateAndShow() {
  viewInfo_->Calculate();
  RefreshScrollBars();
  Invalidate();
}

void TcxCustomFilterControl::ComputeScrollBarData() {
  const Integer rowHeight = viewInfo_->RowHeight();
  // A row height of zero would be a divisor below. The vertical bar counts rows and the horizontal
  // one pixels: a content height of 200 with rows of 20 gives a vertical page of 9.
  if (rowHeight == 0) return;
  const TRect content = viewInfo_->ContentRect();
  StoreScrollBarParams(sbVertical, 0, RowCount() - 1, 1, content.Height() / rowHeight - 1, topRow_, true, true);
  StoreScrollBarParams(sbHorizontal, 0, viewInfo_->MaxRowWidth(), 1, content.Width(), leftOffset_, true, true);
}

Integer TcxCustomFilterControl::MaxTopRow() {
  const Integer rowHeight = viewInfo_->RowHeight();
  if (rowHeight == 0) return 0;
  // Leaves one row's height free below the last row for the add-condition line. With 30 rows of 20
  // in a height of 200 the result is 30 - 10 + 1 = 21, so rows 21 to 29 fill nine of the ten
  // places.
  return std::max(0, RowCount() - viewInfo_->ContentRect().Height() / rowHeight + 1);
}

Integer TcxCustomFilterControl::MaxLeftOffset() {
  return std::max(0, viewInfo_->MaxRowWidth() - viewInfo_->ContentRect().Width() + 1);
}

void TcxCustomFilterControl::SetTopRow(Integer v) {
  // Callers may pass a position out of range, as the scroll methods do. The upper bound is at
  // least 0, which std::clamp needs. RefreshLayout may then still lower topRow_ if space is left
  // at the bottom.
  v = std::clamp(v, 0, MaxTopRow());
  if (v == topRow_) return;
  topRow_ = v;
  RefreshLayout();
}

void TcxCustomFilterControl::SetLeftOffset(Integer v) {
  v = std::clamp(v, 0, MaxLeftOffset());
  if (v == leftOffset_) return;
  leftOffset_ = v;
  RefreshLayout();
}

void TcxCustomFilterControl::ScrollVertical(TScrollCode code, Integer position) {
  // A page is one row less than fits, so a row stays in view for orientation: 200 / 20 - 1 = 9. It
  // is 0 when the row height is not known or fewer than two rows fit.
  const Integer page = std::max(0, viewInfo_->RowHeight() ? viewInfo_->ContentRect().Height() / viewInfo_->RowHeight() - 1 : 0);
  Integer row = topRow_;
  switch (code) {
    case scLineUp: row -= 1; break;
    case scLineDown: row += 1; break;
    case scPageUp: row -= page; break;
    case scPageDown: row += page; break;
    case scTrack: row = position; break;
    default: break;
  }
  SetTopRow(row);
}

void TcxCustomFilterControl::ScrollHorizontal(TScrollCode code, Integer position) {
  const Integer page = viewInfo_->ContentRect().Width();
  Integer offset = leftOffset_;
  switch (code) {
    case scLineUp: offset -= 8; break;
    case scLineDown: offset += 8; break;
    case scPageUp: offset -= page; break;
    case scPageDown: offset += page; break;
    case scTrack: offset = position; break;
    default: break;
  }
  SetLeftOffset(offset);
}

void TcxCustomFilterControl::PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (kind == sbVertical) {
    ScrollVertical(code, position);
    // Hands back the position after clamping, so the caller's scroll bar agrees with what is
    // shown.
    position = topRow_;
  } else {
    ScrollHorizontal(code, position);
    position = leftOffset_;
  }
}

TRect TcxCustomFilterControl::FocusedPartRect() {
  TcxCustomRowViewInfo* row = focus_.RowInfo;
  // A row may be absent only when the add-condition line has the focus, since that line belongs to
  // no row. When the code does not fit the kind of row, the result below is an empty rectangle,
  // which MakeFocusedVisible takes as a sign not to scroll sideways.
  if (!row && focus_.Code != fchAddCondition) return TRect();
  auto* group = row && row->IsGroup() ? static_cast<TcxGroupViewInfo*>(row) : nullptr;
  auto* condition = row && !row->IsGroup() ? static_cast<TcxConditionViewInfo*>(row) : nullptr;
  switch (focus_.Code) {
    case fchRowButton: {
      TRect r = row->ButtonRect;
      // The root has no parent and its button is reported 4 pixels further left. Scrolling left to
      // it therefore uncovers that much margin as well.
      if (!row->Parent()) r = ShiftedRect(r, -4, 0);
      return r;
    }
    case fchBoolOperator: return group ? group->BoolOperatorRect : TRect();
    case fchItem: return condition ? condition->ItemRect : TRect();
    case fchOperator: return condition ? condition->OperatorRect : TRect();
    case fchValue:
      if (condition && focus_.ValueNumber >= 0 && focus_.ValueNumber < Integer(condition->Values().size()))
        return condition->Values()[std::size_t(focus_.ValueNumber)].ValueRect;
      return TRect();
    case fchAddCondition: return viewInfo_->AddConditionRect();
    case fchAddValue: return condition ? condition->ValuesInfo().AddValueRect : TRect();
    default: return TRect();
  }
}

void TcxCustomFilterControl::MakeFocusedVisible() {
  if (!HandleAllocated()) return;
  viewInfo_->Calculate();
  const TRect content = viewInfo_->ContentRect();
  const Integer rowHeight = viewInfo_->RowHeight();
  const Integer index = RowIndex(focus_.RowInfo);
  bool moved = false;
  // A row above the view becomes the top row. For one below, the scroll distance is worked out
  // without new layouts: with a content bottom of 200, a row bottom of 235 and rows of 20, the
  // steps 215 and 195 raise topRow_ by 2.
  if (index >= 0 && index < topRow_) {
    topRow_ = index;
    moved = true;
  } else if (rowHeight > 0) {
    Integer bottom = focus_.Code == fchAddCondition || !focus_.RowInfo ? viewInfo_->AddConditionRect().Bottom
                                                                       : focus_.RowInfo->RowRect.Bottom;
    while (bottom >= content.Bottom && topRow_ < RowCount()) {
      ++topRow_;
      bottom -= rowHeight;
      moved = true;
    }
  }
  if (moved) viewInfo_->Calculate();
  // Read after the vertical scroll has been laid out. The right edge is handled first and the left
  // edge second, so for a part wider than the window its beginning wins. With content from 0 to
  // 200, a part from 190 to 250 moves by 52 to end at 198, and leftOffset_ grows by 52.
  TRect r = FocusedPartRect();
  if (!r.IsEmpty()) {
    const Integer left = r.Left;
    if (r.Right >= content.Right) r = ShiftedRect(r, -(r.Right - content.Right + 2), 0);
    if (r.Left < content.Left) r = ShiftedRect(r, content.Left - r.Left, 0);
    leftOffset_ = std::max(0, leftOffset_ + (left - r.Left));
  }
  CalculateAndShow();
}

// ---- painting -----------------------------------------------------------------------------------

void TcxCustomFilterControl::PaintBorderAndContent() {
  TRect clip;
  // If the clip box cannot be obtained the whole control is painted. The next line lays out again
  // when the bitmap does not match the control's size, which happens when a layout was skipped,
  // for example under a lock.
  if (!GetClipBox(Canvas()->DeviceContext(), reinterpret_cast<RECT*>(&clip))) clip = TRect(0, 0, Width(), Height());
  if (viewInfo_->Bitmap()->Width() != Width() || viewInfo_->Bitmap()->Height() != Height()) viewInfo_->Calculate();
  viewInfo_->Paint(Canvas()->Canvas(), clip);
}

void TcxCustomFilterControl::InvalidateRow(TcxCustomRowViewInfo* row) {
  if (row && HandleAllocated()) {
    RECT r{row->RowRect.Left, row->RowRect.Top, row->RowRect.Right, row->RowRect.Bottom};
    InvalidateRect(Handle(), &r, FALSE);
  }
}

// ---- hot tracking -------------------------------------------------------------------------------

TCursor TcxCustomFilterControl::GetCursorAt(Integer x, Integer y) {
  // Answers from hot_ and not from the point passed in, so hot_ must be current. MouseMove calls
  // UpdateHot before it asks for the cursor.
  if (IsHotTrackAllowed() && hot_.Code != fchNone) return crHandPoint;
  return TcxControl::GetCursorAt(x, y);
}

void TcxCustomFilterControl::UpdateHot(const TPoint& p, TShiftState shift) {
  // Compares the part under the mouse before and after the move and repaints just the rows
  // affected. When neither part is a button part there is nothing to redraw.
  const TcxFilterControlHitInfo old = hot_;
  viewInfo_->GetHitInfo(p, shift, hot_);
  if (!IsFilterControlButtonPart(old.Code) && !IsFilterControlButtonPart(hot_.Code)) return;
  const TcxButtonState oldAddState = viewInfo_->AddConditionState();
  // The add-condition line lies outside the rows and has a state of its own. It is invalidated
  // only when that state has changed.
  auto updateAddCondition = [&] {
    viewInfo_->CalcAddConditionState();
    if (viewInfo_->AddConditionState() != oldAddState && HandleAllocated()) {
      const TRect& a = viewInfo_->AddConditionRect();
      RECT r{a.Left, a.Top, a.Right, a.Bottom};
      InvalidateRect(Handle(), &r, FALSE);
    }
  };
  if (old.RowInfo != hot_.RowInfo) {
    // The row left behind may have been removed since the last move. It is looked up in the list
    // before it is used.
    if (IsFilterControlButtonPart(old.Code) && old.RowInfo && RowIndex(old.RowInfo) >= 0) {
      viewInfo_->CalculateRow(old.RowInfo);
      InvalidateRow(old.RowInfo);
    }
    if (!IsFilterControlButtonPart(hot_.Code)) {
      updateAddCondition();
      return;
    }
  } else if (old.Code == hot_.Code && old.ValueNumber == hot_.ValueNumber) {
    return;
  }
  if (hot_.RowInfo) {
    viewInfo_->CalculateRow(hot_.RowInfo);
    InvalidateRow(hot_.RowInfo);
  }
  updateAddCondition();
}

void TcxCustomFilterControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseMove(shift, x, y);
  BeginMouseTracking(this, TRect(0, 0, Width(), Height()), this);
  UpdateHot(TPoint(x, y), shift);
  ::korvan::SetCursor(ScreenCursorHandle(GetCursorAt(x, y)));
}

void TcxCustomFilterControl::NotifyMouseLeave(TControl* control) {
  TcxControl::NotifyMouseLeave(control);
  MouseLeave();
}

void TcxCustomFilterControl::MouseLeave() {
  EndMouseTracking(this);
  // Clearing the code is enough to end hot tracking; the layout that follows works out the button
  // states again without a hot part.
  hot_.Code = fchNone;
  RefreshLayout();
}

void TcxCustomFilterControl::NotifyFocusChanged() {
  TcxControl::NotifyFocusChanged();
  if (IsBeingDestroyed() || !HandleAllocated()) return;
  // Hot tracking can depend on the focus, so the part under the mouse may change its look without
  // a mouse move. The hit test is repeated at the present cursor position.
  TPoint p;
  QueryCursorPos(p);
  viewInfo_->GetHitInfo(ScreenToClient(p), TShiftState(), hot_);
  RefreshLayout();
}

// ---- focus walk ---------------------------------------------------------------------------------

TcxConditionViewInfo* TcxCustomFilterControl::FocusedCondition() {
  return focus_.RowInfo && !focus_.RowInfo->IsGroup() ? static_cast<TcxConditionViewInfo*>(focus_.RowInfo) : nullptr;
}

void TcxCustomFilterControl::SetFocusedPart(TcxFilterControlHitTest code, Integer valueNumber) {
  // A value number outside the condition's values leaves the old one in place. FocusNext relies on
  // this: stepping from the last value to the add-value button keeps the number, and FocusPrev
  // returns to that value.
  focus_.Code = code;
  if (TcxConditionViewInfo* condition = FocusedCondition())
    if (valueNumber >= 0 && valueNumber < Integer(condition->Values().size())) focus_.ValueNumber = valueNumber;
  viewInfo_->Calculate();
  MakeFocusedVisible();
}

void TcxCustomFilterControl::FocusRow(TcxCustomRowViewInfo* row) {
  focus_.RowInfo = row;
  SetFocusedPart(row->IsGroup() ? fchBoolOperator : fchItem);
}

// With jump, as for Tab, the walk goes on into the next row at a row's last part; without it, as
// for the Right key, it stops there. For a list condition with two values the order is button,
// item, operator, value 0, value 1, add-value button, then the next row.
void TcxCustomFilterControl::FocusNext(bool jump) {
  TcxConditionViewInfo* condition = FocusedCondition();
  switch (focus_.Code) {
    case fchRowButton: SetFocusedPart(condition ? fchItem : fchBoolOperator); break;
    case fchBoolOperator:
    case fchAddValue:
      if (jump) FocusNextRow(jump);
      break;
    case fchItem: SetFocusedPart(fchOperator); break;
    case fchOperator:
      if (condition && condition->HasValues())
        SetFocusedPart(fchValue, 0);
      else if (jump)
        FocusNextRow(jump);
      break;
    case fchValue:
      if (condition && focus_.ValueNumber + 1 < Integer(condition->Values().size()))
        SetFocusedPart(fchValue, focus_.ValueNumber + 1);
      else if (condition && IsListOperator(condition->Operator()))
        SetFocusedPart(fchAddValue);
      else if (jump)
        FocusNextRow(jump);
      break;
    case fchAddCondition:
      if (!jump) FocusRow(RowList().back());
      break;
    default: break;
  }
}

// The reverse of FocusNext. From the row button the walk goes on to the row above only with jump.
void TcxCustomFilterControl::FocusPrev(bool jump) {
  switch (focus_.Code) {
    case fchRowButton:
      if (jump) FocusPrevRow(jump);
      break;
    case fchAddCondition: FocusPrevRow(jump); break;
    case fchBoolOperator:
    case fchItem: SetFocusedPart(fchRowButton); break;
    case fchOperator: SetFocusedPart(fchItem); break;
    case fchValue:
      if (focus_.ValueNumber <= 0)
        SetFocusedPart(fchOperator);
      else
        SetFocusedPart(fchValue, focus_.ValueNumber - 1);
      break;
    case fchAddValue: SetFocusedPart(fchValue); break;
    default: break;
  }
}

void TcxCustomFilterControl::FocusNextRow(bool jump) {
  const Integer index = RowIndex(focus_.RowInfo);
  if (focus_.Code == fchAddCondition) return;
  // After the last row comes the add-condition line; a focus on no listed row also goes there.
  // With jump the next row is entered at its button, the first part in Tab order, and otherwise at
  // its main part as chosen by FocusRow.
  if (index < 0 || index == RowCount() - 1) {
    SetFocusedPart(fchAddCondition);
    return;
  }
  TcxCustomRowViewInfo* next = RowList()[std::size_t(index + 1)];
  if (jump) {
    focus_.RowInfo = next;
    SetFocusedPart(fchRowButton);
  } else {
    FocusRow(next);
  }
}

void TcxCustomFilterControl::FocusPrevRow(bool jump) {
  TcxCustomRowViewInfo* target = nullptr;
  if (focus_.Code == fchAddCondition) {
    target = RowList().back();
  } else {
    const Integer index = RowIndex(focus_.RowInfo);
    if (index <= 0) return;
    target = RowList()[std::size_t(index - 1)];
  }
  if (!jump) {
    FocusRow(target);
    return;
  }
  // Moving back with Tab enters the row at its last part, to mirror FocusNext: the operator if
  // there are no values, the add-value button for a list operator, otherwise the last value.
  focus_.RowInfo = target;
  if (target->IsGroup()) {
    SetFocusedPart(fchBoolOperator);
    return;
  }
  auto* condition = static_cast<TcxConditionViewInfo*>(target);
  if (!condition->HasValues())
    SetFocusedPart(fchOperator);
  else if (IsListOperator(condition->Operator()))
    SetFocusedPart(fchAddValue);
  else
    SetFocusedPart(fchValue, Integer(condition->Values().size()) - 1);
}

// ---- keyboard and mouse -------------------------------------------------------------------------

void TcxCustomFilterControl::KeyDown(Word& key, TShiftState shift) {
  TcxControl::KeyDown(key, shift);
  if (!HasItems()) return;
  switch (key) {
    case VK_TAB:
      // Plain Tab walks the parts, so Ctrl+Tab is the way to leave for the next control, and
      // Ctrl+Shift+Tab for the previous one.
      if (shift.Contains(ssCtrl)) {
        if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, !shift.Contains(ssShift), true);
      } else if (shift.Contains(ssShift)) {
        FocusPrev(true);
      } else {
        FocusNext(true);
      }
      key = 0;
      break;
    case VK_LEFT: FocusPrev(false); break;
    case VK_RIGHT: FocusNext(false); break;
    case VK_UP: FocusPrevRow(false); break;
    case VK_DOWN: FocusNextRow(false); break;
    case VK_INSERT:
      if (shift.Empty()) AddCondition(focus_.RowInfo);
      break;
    case VK_DELETE:
      if (shift == TShiftState{ssCtrl}) Remove();
      break;
    default: break;
  }
}

void TcxCustomFilterControl::KeyPress(char32_t& key) {
  TcxControl::KeyPress(key);
  if (!HasItems()) return;
  // Space activates the focused part like Enter, so it cannot start typing into a value. Other
  // printable characters do, and the character is passed on so that it is not lost.
  if (key == U'\r' || key == U' ') {
    ActivatePart(false);
  } else if (key != 27 && key >= 32 && focus_.Code == fchValue) {
    EditValue(1, key);
  }
}

void TcxCustomFilterControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseDown(button, shift, x, y);
  // valueError_ is set while a refused value waits in its editor. The click is then ignored,
  // because moving focus_ would make HideValueEditor store the text in a different value.
  if (valueError_ || !HasItems()) return;
  viewInfo_->GetHitInfo(TPoint(x, y), shift, hot_);
  if (hot_.Code == fchNone || editMode_ != fcemNone || button != mbLeft) return;
  // Copies the shift state and the position as well as the part; EditValue hands both to the
  // editor. The part is scrolled into view before it is activated, so the menu, list or editor
  // opens at its final place.
  focus_ = hot_;
  MakeFocusedVisible();
  ActivatePart(true);
}

void TcxCustomFilterControl::ActivatePart(bool byMouse) {
  switch (focus_.Code) {
    case fchRowButton: ShowRowButtonMenu(); break;
    case fchBoolOperator: EditBoolOperator(); break;
    case fchItem: EditItem(); break;
    case fchOperator: EditOperator(); break;
    case fchValue: EditValue(byMouse ? 2 : 0); break;
    case fchAddCondition: AddCondition(RowList().back()); break;
    case fchAddValue: AddValue(); break;
    default: break;
  }
}

// ---- row menu -----------------------------------------------------------------------------------

void TcxCustomFilterControl::ShowRowButtonMenu() {
  if (!HasItems() || !menu_ || !focus_.RowInfo) return;
  TcxCustomRowViewInfo* row = focus_.RowInfo;
  TMenuItem* items = menu_->Items();
  const bool root = !row->Parent();
  // The root cannot be removed, so its menu offers to clear everything instead. An empty root has
  // nothing to clear, and both the entry and the separator above it are hidden.
  items->Items(3)->SetCaption(LoadReplaceableResString(root ? cxSFilterClearAll : cxSFilterRemoveRow));
  const bool last = !root || Root()->RowCount() > 0;
  items->Items(2)->SetVisible(last);
  items->Items(3)->SetVisible(last);
  TPoint p = ClientToScreen(TPoint(row->ButtonRect.Left, row->ButtonRect.Bottom));
  editMode_ = fcemMenu;
  // Popup runs menu handlers before it returns, and one of them may free the control. editMode_ is
  // touched afterwards only if the control still exists.
  TcxObjectLinkGuard link(this);
  menu_->Popup(p.X, p.Y);
  if (link.Alive() && editMode_ == fcemMenu) editMode_ = fcemNone;
}

void TcxCustomFilterControl::MenuClick(TObject* sender) {
  if (editMode_ == fcemMenu) editMode_ = fcemNone;
  switch (static_cast<TMenuItem*>(sender)->Tag()) {
    case 0: AddCondition(focus_.RowInfo); break;
    case 1: AddGroup(); break;
    case 3:
      // RemoveRow refuses a row without a parent, so the root is emptied through Clear.
      if (focus_.RowInfo && !focus_.RowInfo->Parent())
        Clear();
      else
        Remove();
      break;
    default: break;
  }
}

// ---- the combo box ------------------------------------------------------------------------------

void TcxCustomFilterControl::ShowCombo(const TRect& r, const String& text, Integer itemCount) {
  auto* properties = combo_->ComboProperties();
  // Keeps the list between 1 and 12 rows high: 4 entries give 4, 30 give 12 and none gives 1.
  // Callers set editMode_ and fill the list beforehand, because ComboCloseUp depends on both as
  // soon as the list closes.
  properties->SetDropDownRows(std::max(1, std::min<Integer>(12, itemCount)));
  combo_->SetParent(this);
  combo_->SetBoundsRect(r);
  combo_->SetVisible(true);
  combo_->SetEditValue(text);
  if (combo_->CanFocus()) combo_->SetFocus();
  combo_->SetDroppedDown(true);
}

void TcxCustomFilterControl::EditBoolOperator() {
  auto* group = focus_.RowInfo && focus_.RowInfo->IsGroup() ? static_cast<TcxGroupViewInfo*>(focus_.RowInfo) : nullptr;
  if (!HasItems() || !group) return;
  editMode_ = fcemBoolOperator;
  TStringList* items = combo_->ComboProperties()->Items();
  items->Clear();
  // A previous EditItem may have left the list sorted. It is turned off so the four texts stay in
  // the order of kBoolTexts.
  items->SetSorted(false);
  combo_->Style()->SetFont(fontBoolOperator_.get());
  // The object slot carries a plain number cast to a pointer. It must not be used as an object;
  // ComboCloseUp casts it back.
  for (Integer kind = 0; kind < 4; ++kind)
    items->AddObject(LoadReplaceableResString(*kBoolTexts[kind]), reinterpret_cast<TObject*>(NativeInt(kind)));
  ShowCombo(group->BoolOperatorRect, group->BoolOperatorText(), 4);
}

void TcxCustomFilterControl::EditOperator() {
  TcxConditionViewInfo* condition = FocusedCondition();
  if (!HasItems() || !condition) return;
  editMode_ = fcemOperator;
  TStringList* items = combo_->ComboProperties()->Items();
  items->SetSorted(false);
  combo_->Style()->SetFont(fontCondition_.get());
  FillOperatorsList(items);
  ShowCombo(condition->OperatorRect, condition->OperatorText(), items->Count());
}

void TcxCustomFilterControl::EditItem() {
  TcxConditionViewInfo* condition = FocusedCondition();
  if (!HasItems() || !condition) return;
  editMode_ = fcemItem;
  TStringList* items = combo_->ComboProperties()->Items();
  items->SetSorted(false);
  combo_->Style()->SetFont(fontItem_.get());
  FillItemsList(items);
  // Sorted after filling. The number stored beside a caption moves with it, so the choice still
  // leads to the right item.
  items->SetSorted(SortItems());
  ShowCombo(condition->ItemRect, condition->ItemText(), items->Count());
}

void TcxCustomFilterControl::FillItemsList(TStrings* strings) {
  if (!HasItems()) return;
  strings->BeginUpdate();
  Finally end{[&] { strings->EndUpdate(); }};
  strings->Clear();
  IcxFilterControl* link = Link();
  // Items whose editor properties do not support filtering are left out, so list positions and
  // link indexes can differ. The link index is stored instead: if item 1 of 0, 1 and 2 is skipped,
  // list position 1 carries 2.
  for (Integer i = 0; i < link->GetCount(); ++i) {
    TcxCustomEditProperties* properties = link->GetProperties(i);
    if (properties && (properties->GetSupportedOperations() & esoFiltering))
      strings->AddObject(link->GetCaption(i), reinterpret_cast<TObject*>(NativeInt(i)));
  }
}

void TcxCustomFilterControl::FillOperatorsList(TStrings* strings) {
  if (!HasItems()) return;
  strings->Clear();
  TcxConditionViewInfo* condition = FocusedCondition();
  if (!condition) return;
  condition->PrepareEditor();
  // Walking the codes upwards lists the operators in code order, whatever their order in the
  // condition's own set. The code goes along as the object, and code 0 is not offered.
  for (TcxFilterControlOperator op = 1; op <= 36; ++op) {
    const auto& set = condition->SupportedOperators();
    if (std::find(set.begin(), set.end(), op) != set.end())
      strings->AddObject(AdjustOperatorTextSource(FilterOperatorCaption(op)), reinterpret_cast<TObject*>(NativeInt(op)));
  }
}

void TcxCustomFilterControl::ComboKeyDown(Word& key, TShiftState) {
  if (key == VK_SPACE) key = VK_RETURN;
}

void TcxCustomFilterControl::ComboCloseUp() {
  if (!combo_) return;
  TStringList* items = combo_->ComboProperties()->Items();
  // The choice is found by its text, and the number stored beside it is what counts. Zero is a
  // valid choice, so -1 stands for a text that is not in the list, and the row then stays
  // unchanged.
  const Integer index = items->IndexOf(VarToStr(combo_->EditValue()));
  const NativeInt chosen = index >= 0 ? reinterpret_cast<NativeInt>(items->Objects(index)) : -1;
  // The mode is remembered and cleared first, since the changes below and hiding the combo box can
  // call back into the control.
  const TcxFilterControlEditMode mode = editMode_;
  editMode_ = fcemNone;
  if (chosen >= 0) {
    if (mode == fcemItem) {
      if (TcxConditionViewInfo* condition = FocusedCondition()) {
        condition->SetItemIndex(Integer(chosen));
        // After a choice the focus moves on to the next part to fill in: from the item to the
        // operator, and from the operator to the first value if there is one.
        focus_.Code = fchOperator;
      }
    } else if (mode == fcemBoolOperator) {
      if (focus_.RowInfo && focus_.RowInfo->IsGroup())
        static_cast<TcxGroupViewInfo*>(focus_.RowInfo)->SetBoolOperator(TcxFilterBoolOperatorKind(chosen));
    } else if (mode == fcemOperator) {
      if (TcxConditionViewInfo* condition = FocusedCondition()) {
        condition->SetOperator(TcxFilterControlOperator(chosen), true);
        if (condition->HasValues()) {
          focus_.Code = fchValue;
          focus_.ValueNumber = 0;
        }
      }
    }
  }
  combo_->SetVisible(false);
  // A new text can change the width of the parts, so their places are worked out again before
  // scrolling. The focus then returns from the hidden combo box to the control, which keeps the
  // keyboard walk going.
  viewInfo_->Calculate();
  MakeFocusedVisible();
  if (CanFocus()) SetFocus();
}

// ---- commands -----------------------------------------------------------------------------------

TcxGroupViewInfo* TcxCustomFilterControl::GroupOf(TcxCustomRowViewInfo* row) {
  // Finds the group a new row belongs in: the row itself if it is a group, otherwise its parent.
  // Without a row the last one decides, so the new row joins the group at the bottom.
  if (!row) row = RowList().back();
  return row->IsGroup() ? static_cast<TcxGroupViewInfo*>(row) : row->Parent();
}

void TcxCustomFilterControl::AddCondition(TcxCustomRowViewInfo* row) {
  if (!HasItems()) return;
  TcxGroupViewInfo* group = GroupOf(row);
  TcxCustomRowViewInfo* added = group->Add(MakeOwned<TcxConditionViewInfo>(this, group, nullptr));
  focus_.RowInfo = added;
  focus_.ValueNumber = -1;
  // The new row must be in the list before the layout and before RowIndex can find it.
  RebuildRowList();
  // The focus is set to the add-condition line just for the scrolling, so that this line, and not
  // merely the new row, comes into view. It then goes to the new condition's item.
  focus_.Code = fchAddCondition;
  viewInfo_->Calculate();
  RefreshScrollBars();
  MakeFocusedVisible();
  focus_.Code = fchItem;
  viewInfo_->Calculate();
  Invalidate();
}

void TcxCustomFilterControl::AddGroup() {
  if (!HasItems()) return;
  TcxGroupViewInfo* group = GroupOf(focus_.RowInfo);
  TcxCustomRowViewInfo* added = group->Add(MakeOwned<TcxGroupViewInfo>(this, group, nullptr));
  RebuildRowList();
  // A new group receives a condition at once. RemoveRow keeps the same rule from the other side:
  // apart from the root, no group is left empty by it.
  AddCondition(added);
}

void TcxCustomFilterControl::AddValue() {
  TcxConditionViewInfo* condition = FocusedCondition();
  if (!HasItems() || !condition) return;
  condition->AddValue();
  focus_.Code = fchValue;
  focus_.ValueNumber = Integer(condition->Values().size()) - 1;
  viewInfo_->Calculate();
  // The new value is at the end of its row, so the view goes to the far right. A widest row of 300
  // in a width of 200 gives 102, the same limit LayoutChanged uses, so the offset is not pulled
  // back.
  leftOffset_ = std::max(0, viewInfo_->MaxRowWidth() - viewInfo_->ContentRect().Width() + 2);
  RefreshLayout();
}

void TcxCustomFilterControl::Remove() {
  if (!HasItems() || !focus_.RowInfo) return;
  TcxConditionViewInfo* condition = FocusedCondition();
  // For a list operator with several values, just the focused value goes; the last remaining one
  // takes the whole row with it. Removing number 2 of three values moves the focus to number 1,
  // while removing number 0 leaves it on the value that moves up.
  if (condition && focus_.Code == fchValue && IsListOperator(condition->Operator()) && condition->Values().size() > 1) {
    condition->RemoveValue(focus_.ValueNumber);
    if (focus_.ValueNumber > 0) --focus_.ValueNumber;
    viewInfo_->Calculate();
    RefreshScrollBars();
    MakeFocusedVisible();
    return;
  }
  RemoveRow(focus_.RowInfo);
}

void TcxCustomFilterControl::RemoveRow(TcxCustomRowViewInfo* row) {
  // The root stays. For other rows the loop climbs as long as the parent would be left empty:
  // removing the only condition of a nested group removes that group, and so on upwards until a
  // group with other rows or the root is reached.
  if (!row->Parent()) return;
  while (row->Parent()->Parent() && row->Parent()->RowCount() == 1) row = row->Parent();
  const Integer index = RowIndex(row);
  // The row above is looked up while the list still matches the tree, and it takes over the focus.
  // focus_ and hot_ are replaced before the list is rebuilt and laid out, so neither still points
  // at the removed row.
  TcxCustomRowViewInfo* before = RowList()[std::size_t(std::max(0, index - 1))];
  row->Parent()->Remove(row);
  focus_.RowInfo = before;
  focus_.Code = before->IsGroup() ? fchBoolOperator : fchItem;
  focus_.ValueNumber = -1;
  hot_ = TcxFilterControlHitInfo();
  RebuildRowList();
  viewInfo_->Calculate();
  LayoutChanged();
  MakeFocusedVisible();
}

// ---- value editing ------------------------------------------------------------------------------

void TcxCustomFilterControl::CreateValueEditor() {
  // Expects a focused condition and a valid ValueNumber; EditValue checks both before calling.
  TcxConditionViewInfo* condition = FocusedCondition();
  editMode_ = fcemValue;
  TcxCustomEditProperties* source = condition->ItemProperties();
  const TcxCustomFilterEditHelper* helper = condition->Helper();
  valueEditor_ = CreateFilterEdit(condition->HelperClass(), source, editList_.get());
  if (!valueEditor_) {
    editMode_ = fcemNone;
    return;
  }
  const TcxValueInfo& value = condition->Values()[std::size_t(focus_.ValueNumber)];
  // Loads the stored value through the condition's helper. HideValueEditor reads it back through
  // the same helper, so the two conversions must agree.
  helper->ApplyFilterValue(valueEditor_, valueEditor_->GetEffectiveProperties(), value.Value);
  if (condition->Operator() == fcoLike || condition->Operator() == fcoNotLike)
    if (auto* text = dynamic_cast<TcxCustomTextEditProperties*>(valueEditor_->GetEffectiveProperties())) {
      // An editor that restricts its characters could refuse the wildcards of a like pattern, so
      // both are allowed explicitly. The cast keeps the index between 0 and 255.
      text->ExtraValidChars().set(static_cast<unsigned char>(Criteria()->PercentWildcard()));
      text->ExtraValidChars().set(static_cast<unsigned char>(Criteria()->UnderscoreWildcard()));
    }
  valueEditor_->SetParent(this);
  valueEditor_->Style()->Assign(valueStyle_.get());
  valueEditor_->Style()->SetColor(clWindow);
  valueEditor_->SetBoundsRect(value.ValueRect);
  valueEditor_->OnAfterKeyDown = [this](TObject*, Word& key, TShiftState shift) {
    // Up and Down end the editing and then move between rows. The key is handed to KeyDown after
    // the value is stored and the focus is back, and cleared so that it has no second effect.
    if (key != VK_UP && key != VK_DOWN) return;
    HideValueEditor(true);
    if (CanFocus()) SetFocus();
    KeyDown(key, shift);
    key = 0;
  };
  valueEditor_->OnExit = [this](TObject*) {
    try {
      HideValueEditor(true);
    } catch (...) {
      // HideValueEditor throws before it lets go of the editor, so valueEditor_ is still there.
      // The focus goes back to it for the user to correct the text, and the error travels on to be
      // shown.
      if (valueEditor_ && valueEditor_->CanFocus()) valueEditor_->SetFocus();
      throw;
    }
  };
  valueEditor_->OnKeyDown = [this](TObject*, Word& key, TShiftState shift) { ValueEditorKeyDown(key, shift); };
}

void TcxCustomFilterControl::ValueEditorKeyDown(Word& key, TShiftState shift) {
  try {
    switch (key) {
      case VK_TAB:
        // Without wantTabs_ the key is left for the usual move to another control, and OnExit then
        // stores the value.
        if (!wantTabs_) return;
        HideValueEditor(true);
        if (CanFocus()) SetFocus();
        if (shift.Contains(ssShift)) FocusPrev(true);
        else FocusNext(true);
        key = 0;
        break;
      case VK_RETURN:
        HideValueEditor(true);
        if (CanFocus()) SetFocus();
        key = 0;
        break;
      case VK_ESCAPE: {
        // Escape is used up only if an editor was open. Otherwise it stays available to whoever
        // handles the key next.
        const bool existed = valueEditor_ != nullptr;
        HideValueEditor(false);
        if (CanFocus()) SetFocus();
        if (existed) key = 0;
        break;
      }
      case VK_DELETE:
        if (shift == TShiftState{ssCtrl}) {
          // The value is about to be removed, so its text is dropped without validation; an
          // invalid entry does not stand in the way.
          HideValueEditor(false);
          if (CanFocus()) SetFocus();
          Remove();
          key = 0;
        }
        break;
      default: break;
    }
  } catch (...) {
    if (valueEditor_ && valueEditor_->CanFocus()) valueEditor_->SetFocus();
    throw;
  }
}

void TcxCustomFilterControl::EditValue(Integer mode, char32_t key) {
  TcxConditionViewInfo* condition = FocusedCondition();
  if (!HasItems() || !condition || focus_.ValueNumber < 0 || focus_.ValueNumber >= Integer(condition->Values().size()))
    return;
  valueError_ = false;
  // Scrolls first, because CreateValueEditor copies the value's rectangle for the editor's bounds.
  // Mode 1 then starts with a typed character, mode 2 with the mouse click kept in focus_, and
  // mode 0 without either.
  MakeFocusedVisible();
  CreateValueEditor();
  if (!valueEditor_) return;
  valueEditor_->SendToBack();
  if (mode == 1)
    valueEditor_->ActivateByKey(key, condition->EditingData());
  else if (mode == 2)
    valueEditor_->ActivateByMouse(focus_.ShiftState, focus_.Pos.X, focus_.Pos.Y, condition->EditingData());
  else
    valueEditor_->ActivateInPlace(condition->EditingData());
}

// With keep the text is checked and stored, otherwise it is discarded. The steps that can refuse
// the value come before the editor is released, so a refusal leaves the editing as it was. A call
// without an editor just tidies up the mode, which makes repeated calls harmless.
void TcxCustomFilterControl::HideValueEditor(bool keep) {
  valueError_ = false;
  if (!valueEditor_) {
    if (editMode_ == fcemValue) editMode_ = fcemNone;
    return;
  }
  TcxConditionViewInfo* condition = FocusedCondition();
  if (keep && condition && focus_.ValueNumber >= 0 && focus_.ValueNumber < Integer(condition->Values().size())) {
    // A text the editor itself refuses ends nothing, silently; the editor stays open.
    if (!valueEditor_->DeactivateInPlace()) throw EAbort("");
    Variant value;
    String text;
    condition->Helper()->GetFilterValue(valueEditor_, valueEditor_->GetEffectiveProperties(), value, text);
    try {
      ValidateFilterValue(value, condition->Operator(), condition->ValueType(), condition->HelperClass());
    } catch (EcxFilterControlError&) {
      // Remembered until the next attempt to edit or close, so that MouseDown ignores clicks
      // meanwhile.
      valueError_ = true;
      throw;
    }
    TcxValueInfo& stored = condition->Values()[std::size_t(focus_.ValueNumber)];
    stored.Value = value;
    stored.ValueText = text;
  }
  editMode_ = fcemNone;
  TcxCustomEdit* edit = valueEditor_;
  if (edit->Focused() && IsFocusedOrEditing()) edit->SetModifiedFlag(false);
  // The handlers are removed and valueEditor_ is cleared before the editor loses its parent. That
  // step can take the focus away, and OnExit would otherwise enter this method again.
  edit->OnExit = nullptr;
  edit->OnKeyDown = nullptr;
  edit->OnAfterKeyDown = nullptr;
  valueEditor_ = nullptr;
  // Asked before the parent is removed, because the editor no longer has the focus afterwards. The
  // control takes the focus back only if the editor had it, so a user who has moved to another
  // control is not pulled back.
  const bool hadFocus = edit->Focused();
  edit->SetParent(nullptr);
  if (hadFocus && HandleAllocated() && CanFocus() && !IsBeingDestroyed()) SetFocus();
  if (!IsBeingDestroyed()) MakeFocusedVisible();
}

// ---- the control with a link component ----------------------------------------------------------

TcxFilterControl::TcxFilterControl(TComponent* owner) : TcxCustomFilterControl(owner) {}

TcxFilterControl::~TcxFilterControl() {
  // The component would otherwise go on to notify a control that no longer exists.
  if (linkComponent_) linkComponent_->RemoveFreeNotification(this);
}

IcxFilterControl* TcxFilterControl::GetLinkInterface() {
  return linkComponent_ ? dynamic_cast<IcxFilterControl*>(linkComponent_) : Link();
}

void TcxFilterControl::SetLinkComponent(TComponent* value) {
  // A component that does not implement IcxFilterControl counts as none.
  if (value && !dynamic_cast<IcxFilterControl*>(value)) value = nullptr;
  if (value == linkComponent_) return;
  if (linkComponent_) linkComponent_->RemoveFreeNotification(this);
  linkComponent_ = value;
  // Asks to be told when the component is destroyed. Notification then drops the pointer and the
  // link, so the control does not keep using a freed component.
  if (linkComponent_) linkComponent_->FreeNotification(this);
  SetLink(GetLinkInterface());
}

void TcxFilterControl::Notification(TComponent* component, TOperation operation) {
  TcxCustomFilterControl::Notification(component, operation);
  if (operation == opRemove && component == linkComponent_) {
    linkComponent_ = nullptr;
    SetLink(nullptr);
  }
}

void InitializeCxFilterControl() {
  InitializeCxFilterControlUtils();
  InitializeCxComboBox();
}

}  // namespace korvan

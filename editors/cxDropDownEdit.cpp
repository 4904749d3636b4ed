// The drop-down editor: properties, view data, the popup's look and feel, and the open and
// close protocol of the popup window.
#include "editors/cxDropDownEdit.h"

#include <algorithm>

#include "data/cxVariants.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

// ---- properties ------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomDropDownEditProperties)
KORVAN_IMPLEMENT_CLASS(TcxCustomDropDownEditViewData)
KORVAN_IMPLEMENT_CLASS(TcxCustomDropDownEditData)
KORVAN_IMPLEMENT_CLASS(TcxEditPopupControlLookAndFeel)
KORVAN_IMPLEMENT_CLASS(TcxFilterDropDownEditHelper)

TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner) {
  // A button reports its addition before its own members exist: the glyph rule waits.
  applyingKind_ = true;
  // The buttons of the base class are replaced by a single drop-down button. The index is taken
  // once that button exists; from then on the glyph methods act on the button at that index.
  Buttons()->Clear();
  Buttons()->AddButton()->SetKind(bkDown);
  applyingKind_ = false;
  glyphButtonIndex_ = GetDropDownButtonIndex();
}

TcxCustomDropDownEditProperties::~TcxCustomDropDownEditProperties() = default;

TClass TcxCustomDropDownEditProperties::GetContainerClass() { return TcxCustomDropDownEdit::StaticClass(); }

TcxCustomEditViewData* TcxCustomDropDownEditProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                       bool hide_display_text) {
  auto* data = new TcxCustomDropDownEditViewData(this, style, is_inplace);
  // HideDisplayText is set after InitFromProperties, so the caller's argument has the last word.
  data->InitFromProperties();
  data->HideDisplayText = hide_display_text;
  return data;
}

void TcxCustomDropDownEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomDropDownEditProperties*>(source);
  if (!s) {
    TcxCustomMaskEditProperties::Assign(source);
    return;
  }
  // EndUpdate runs through Finally even if an assignment throws; without it the properties would
  // stay in their updating state.
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    TcxCustomMaskEditProperties::Assign(source);
    if (TBitmap* glyph = s->ButtonGlyph()) SetButtonGlyph(glyph);
    // The fields are copied directly and not through their setters, so no setter adjusts a size or
    // reports a change halfway through the copy.
    immediateDropDown_ = s->immediateDropDown_;
    immediatePopup_ = s->immediatePopup_;
    showDropDownButtonPressed_ = s->showDropDownButtonPressed_;
    popupAutoSize_ = s->popupAutoSize_;
    popupClientEdge_ = s->popupClientEdge_;
    popupDirection_ = s->popupDirection_;
    popupMinHeight_ = s->popupMinHeight_;
    popupMinWidth_ = s->popupMinWidth_;
    popupHeight_ = s->popupHeight_;
    popupHorzAlignment_ = s->popupHorzAlignment_;
    popupSizeable_ = s->popupSizeable_;
    popupSysPanelStyle_ = s->popupSysPanelStyle_;
    popupVertAlignment_ = s->popupVertAlignment_;
    popupWidth_ = s->popupWidth_;
    postPopupValueOnTab_ = s->postPopupValueOnTab_;
    OnPopupClosed = s->OnPopupClosed;
    OnCloseQuery = s->OnCloseQuery;
    OnCloseUp = s->OnCloseUp;
    OnInitPopup = s->OnInitPopup;
    OnPopup = s->OnPopup;
  }
}

TBitmap* TcxCustomDropDownEditProperties::ButtonGlyph() {
  // The button collection can shrink after the index was taken, so the index is checked against
  // the count before it is used.
  if (glyphButtonIndex_ < 0 || glyphButtonIndex_ >= Buttons()->Count()) return nullptr;
  TcxEditButton* b = static_cast<TcxEditButton*>(Buttons()->Items(glyphButtonIndex_));
  return b->HasGlyph() ? b->Glyph() : nullptr;
}

void TcxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* v) {
  if (glyphButtonIndex_ < 0 || glyphButtonIndex_ >= Buttons()->Count()) return;
  static_cast<TcxEditButton*>(Buttons()->Items(glyphButtonIndex_))->SetGlyph(v);
  ApplyGlyphButtonKind();
}

// Keeps the button's kind in step with its bitmap: a non-empty glyph makes it bkGlyph, and losing
// the glyph turns bkGlyph back into bkDown, while other kinds stay as they are. applyingKind_
// stops a change report raised by SetKind from entering here again through
// NotifyPropertiesChanged.
void TcxCustomDropDownEditProperties::ApplyGlyphButtonKind() {
  if (applyingKind_ || glyphButtonIndex_ < 0 || glyphButtonIndex_ >= Buttons()->Count()) return;
  applyingKind_ = true;
  auto* b = static_cast<TcxEditButton*>(Buttons()->Items(glyphButtonIndex_));
  const bool hasGlyph = b->HasGlyph() && !b->Glyph()->Empty();
  if (hasGlyph) b->SetKind(bkGlyph);
  else if (b->Kind() == bkGlyph) b->SetKind(bkDown);
  applyingKind_ = false;
}

void TcxCustomDropDownEditProperties::MoveGlyphToButton(Integer index) {
  if (index == glyphButtonIndex_ || index < 0 || index >= Buttons()->Count()) return;
  // The glyph belongs to the old button, so it is given to the new one before the old one is
  // cleared. The index changes last, which keeps ButtonGlyph and ApplyGlyphButtonKind on the old
  // button while the move is under way.
  TBitmap* glyph = ButtonGlyph();
  auto* to = static_cast<TcxEditButton*>(Buttons()->Items(index));
  if (glyph) to->SetGlyph(glyph);
  to->SetKind(bkGlyph);
  if (glyphButtonIndex_ >= 0 && glyphButtonIndex_ < Buttons()->Count()) {
    auto* from = static_cast<TcxEditButton*>(Buttons()->Items(glyphButtonIndex_));
    from->SetGlyph(nullptr);
    if (from->Kind() == bkGlyph) from->SetKind(bkDown);
  }
  glyphButtonIndex_ = index;
}

void TcxCustomDropDownEditProperties::NotifyPropertiesChanged() {
  // The button's kind is settled first, so that whoever the base class notifies sees the final
  // one.
  ApplyGlyphButtonKind();
  TcxCustomMaskEditProperties::NotifyPropertiesChanged();
}

void TcxCustomDropDownEditProperties::SetShowDropDownButtonPressed(bool v) {
  // An unchanged value returns early, here and in the similar setters below, so that equal
  // assignments raise no change notification.
  if (v == showDropDownButtonPressed_) return;
  showDropDownButtonPressed_ = v;
  NotifyPropertiesChanged();
}

void TcxCustomDropDownEditProperties::SetPopupClientEdge(bool v) {
  if (v == popupClientEdge_) return;
  popupClientEdge_ = v;
  NotifyPropertiesChanged();
}

void TcxCustomDropDownEditProperties::SetPopupSizeable(bool v) {
  if (v == popupSizeable_) return;
  popupSizeable_ = v;
  NotifyPropertiesChanged();
}

void TcxCustomDropDownEditProperties::SetPopupSysPanelStyle(bool v) {
  if (v == popupSysPanelStyle_) return;
  popupSysPanelStyle_ = v;
  NotifyPropertiesChanged();
}

TAlignment TcxCustomDropDownEditProperties::PopupAlignment() const {
  switch (popupHorzAlignment_) {
    case phaCenter: return taCenter;
    case phaRight: return taRightJustify;
    default: return taLeftJustify;
  }
}

void TcxCustomDropDownEditProperties::SetPopupAlignment(TAlignment v) {
  const TcxPopupHorzAlignment mapped = v == taCenter ? phaCenter : v == taRightJustify ? phaRight : phaLeft;
  if (mapped == popupHorzAlignment_) return;
  popupHorzAlignment_ = mapped;
  NotifyPropertiesChanged();
}

// Setting the current height again raises it to the new minimum: a height of 60 becomes 100 under
// a minimum of 100, and lowering the minimum later does not bring 60 back. A negative minimum
// counts as 0.
void TcxCustomDropDownEditProperties::SetPopupMinHeight(Integer v) {
  popupMinHeight_ = std::max(0, v);
  SetPopupHeight(popupHeight_);
}

void TcxCustomDropDownEditProperties::SetPopupMinWidth(Integer v) {
  popupMinWidth_ = std::max(0, v);
  SetPopupWidth(popupWidth_);
}

void TcxCustomDropDownEditProperties::SetPopupHeight(Integer v) { popupHeight_ = std::max(v, popupMinHeight_); }

void TcxCustomDropDownEditProperties::SetPopupWidth(Integer v) {
  // Zero is a value of its own that the minimum does not raise, and negative widths become zero.
  // With a minimum of 120 a width of 80 is stored as 120, but 0 stays 0; the height setter makes
  // no such exception.
  popupWidth_ = v < 0 ? 0 : (v > 0 ? std::max(v, popupMinWidth_) : 0);
}

// ---- view data -----------------------------------------------------------------------------------

bool TcxCustomDropDownEditViewData::CanPressButton(TcxCustomEditViewInfo* view_info, Integer index) {
  // Refuses the drop-down button while HotAndPopup is set, so that the press that closes an open
  // popup does not also click the button and open it again through DoButtonClick.
  auto* p = static_cast<TcxCustomDropDownEditProperties*>(Properties);
  return !(HotAndPopup && index == p->GetDropDownButtonIndex());
}

bool TcxCustomDropDownEditViewData::IsButtonForcedPressed(TcxCustomEditViewInfo* view_info, Integer index) {
  auto* p = static_cast<TcxCustomDropDownEditProperties*>(Properties);
  // Both popup flags are copied from the editor by FillViewInfoState; without an editor the button
  // is not forced down.
  return Edit && index == p->GetDropDownButtonIndex() && (IsPopupOpen || HotAndPopup) &&
         p->ShowDropDownButtonPressed();
}

// ---- popup look and feel ----------------------------------------------------------------------------

TcxEditPopupControlLookAndFeel::TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* edit)
    : TcxLookAndFeel(edit), edit_(edit) {}

// Derives the popup's look from the editor: in place from the look and feel of its style,
// otherwise from the button style, with lfStandard when there are no buttons. The result tells
// RefreshState whether the popup has to follow a change.
bool TcxEditPopupControlLookAndFeel::Refresh() {
  TcxLookAndFeelKind kind = lfStandard;
  if (edit_->InPlace()) {
    kind = edit_->Style()->LookAndFeel()->Kind();
  } else if (edit_->GetEffectiveProperties()->Buttons()->Count() > 0) {
    switch (static_cast<TcxCustomEditStyle*>(static_cast<TcxContainer*>(edit_)->Style())->ButtonStyle()) {
      case btsFlat:
      case btsSimple:
      case btsHotFlat: kind = lfFlat; break;
      case btsUltraFlat: kind = lfUltraFlat; break;
      case btsOffice11: kind = lfOffice11; break;
      default: kind = lfStandard; break;
    }
  }
  TcxCustomEditViewInfo* vi = edit_->GetEditViewInfo();
  const bool native = vi && vi->UsesTheme;
  // Compared before the setters run, since afterwards there would be no difference left to report.
  const bool changed = kind != Kind() || native != NativeStyle();
  if (kind != Kind()) SetKind(kind);
  if (native != NativeStyle()) SetNativeStyle(native);
  return changed;
}

// ---- drop-down edit ---------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomDropDownInnerEdit)

void TcxCustomDropDownInnerEdit::CMHintShow(TMessage& m) {
  auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(OwnerEdit());
  if (edit && edit->DroppedDown()) {
    m.Result = 1;  // refused
    return;
  }
  TcxCustomInnerTextEdit::CMHintShow(m);
}

KORVAN_IMPLEMENT_CLASS(TcxCustomDropDownEdit)

TcxCustomDropDownEdit::TcxCustomDropDownEdit(TComponent* owner, bool in_place, TClass properties_class,
                                             TClass inner_edit_class)
    : TcxCustomMaskEdit(owner, in_place, properties_class,
                        inner_edit_class ? inner_edit_class : TcxCustomDropDownInnerEdit::StaticClass()) {
  Initialize();
}

void TcxCustomDropDownEdit::Initialize() {
  // In the designer no popup window is made and popupWindow_ stays null, which is why DroppedDown
  // and DropDown test it.
  if (!InDesignMode()) CreatePopupWindow();
  initialized_ = true;
  popupLookAndFeel_ = MakeOwned<TcxEditPopupControlLookAndFeel>(this);
}

TcxCustomDropDownEdit::~TcxCustomDropDownEdit() {
  // A show message still in the queue means that DropDown has initialised a popup that has not
  // appeared yet; PopupWindowClosed is then called for its closing half.
  if (PurgeShowMessage()) PopupWindowClosed();
  if (IcxTextEditLookupData* data = QueryLookupData()) data->OwnerDestroying();
  if (popupWindow_) {
    // The handlers hold a plain pointer to this editor. They are taken off before ClosePopup, or
    // closing would call back into an object that is being destroyed.
    popupWindow_->OnClosed = nullptr;
    popupWindow_->OnClosing = nullptr;
    popupWindow_->OnShowed = nullptr;
    popupWindow_->OnShowing = nullptr;
    popupWindow_->OnCloseQuery = nullptr;
    popupWindow_->ClosePopup();
    FreeAndNil(popupWindow_);
  }
}

TcxCustomEditPopupWindow* TcxCustomDropDownEdit::PopupWindow() { return popupWindow_; }

void TcxCustomDropDownEdit::CreatePopupWindow() {
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  popupWindow_ = static_cast<TcxCustomEditPopupWindow*>(p->GetPopupWindowClass()->Create(this));
  popupWindow_->SetTakesFocus(p->PopupTakesFocus());
  popupWindow_->SetTopmostWithOwner(!InPlace());
  popupWindow_->Style()->LookAndFeel()->AttachToMaster(Style()->LookAndFeel());
  popupWindow_->OnCloseQuery = [this](TObject*, bool& can_close) { can_close = PopupWindowCloseQuery(); };
  popupWindow_->OnClosed = [this](TObject*) { PopupWindowClosed(); };
  popupWindow_->OnShowed = [this](TObject*) { PopupWindowShown(); };
}

// Asks the list of shown popups instead of keeping a flag. Between DropDown and the arrival of its
// posted message the answer is still False; ShowQueued covers that gap.
bool TcxCustomDropDownEdit::DroppedDown() {
  if (!popupWindow_) return false;
  const auto& shown = ShownPopups();
  return std::find(shown.begin(), shown.end(), popupWindow_) != shown.end();
}

bool TcxCustomDropDownEdit::ShowQueued() {
  // Without a window handle nothing can have been posted. The message is only looked at and stays
  // in the queue.
  if (!popupWindow_ || !popupWindow_->HandleAllocated()) return false;
  MSG msg;
  return PeekMessage(&msg, popupWindow_->Handle(), DXM_SHOWPOPUPWINDOW, DXM_SHOWPOPUPWINDOW, PM_NOREMOVE) != 0;
}

bool TcxCustomDropDownEdit::PurgeShowMessage() {
  if (!popupWindow_ || !popupWindow_->HandleAllocated()) return false;
  MSG msg;
  // Takes out all queued show messages. A True result means an opening was cut short, which the
  // callers answer with PopupWindowClosed.
  bool any = false;
  while (PeekMessage(&msg, popupWindow_->Handle(), DXM_SHOWPOPUPWINDOW, DXM_SHOWPOPUPWINDOW, PM_REMOVE)) any = true;
  return any;
}

void TcxCustomDropDownEdit::SetDroppedDown(bool v) {
  if (v == DroppedDown()) return;
  // A request to open while the show message is still waiting is dropped, so that the popup is not
  // prepared and posted twice. Closing from here commits nothing, as crClosedOtherwise is not an
  // accepting reason in CloseUp.
  if (!v) CloseUp(crClosedOtherwise);
  else if (!ShowQueued()) DropDown();
}

// Raises the event chosen by the member pointer, first on the editor's own properties and then on
// those of the repository item. The first handler may free the editor, hence the check between
// them; an item with another class of properties is passed over.
void TcxCustomDropDownEdit::FireEvent(TNotifyEvent TcxCustomDropDownEditProperties::*event) {
  if (auto& own = DropDownProperties()->*event) own(this);
  if (IsFreed() || !RepositoryItem()) return;
  if (auto* p = dynamic_cast<TcxCustomDropDownEditProperties*>(RepositoryItem()->Properties()))
    if (auto& item = p->*event) item(this);
}

void TcxCustomDropDownEdit::DoInitPopup() {
  // OnInitPopup is raised once per opening. The flag goes up before the event, so a handler that
  // drops the popup down again does not raise it twice, and comes down if the handler throws, so
  // that the next try starts afresh. DoFinalizePopup clears it.
  if (!popupInitialized_) {
    popupInitialized_ = true;
    try {
      FireEvent(&TcxCustomDropDownEditProperties::OnInitPopup);
    } catch (...) {
      popupInitialized_ = false;
      throw;
    }
    if (IsFreed()) return;
  }
  if (UsesLookupData()) QueryLookupData()->InitPopup();
}

void TcxCustomDropDownEdit::DoFinalizePopup() {
  if (popupInitialized_) popupInitialized_ = false;
  if (UsesLookupData()) QueryLookupData()->FinalizeList();
  FireEvent(&TcxCustomDropDownEditProperties::OnFinalizePopup);
}

// Prepares the popup but leaves the showing to a posted message, so DroppedDown is still False on
// return and PopupWindowShown does the rest. An editor without a visible window does nothing.
void TcxCustomDropDownEdit::DropDown() {
  if (!HandleAllocated() || !IsWindowVisible(Handle()) || !popupWindow_ || InDestruction()) return;
  // The program may drop it down: the initialising handlers may free it meanwhile.
  TInUse use(this);
  closeUpReason_ = crClosedOtherwise;  // a popup closed by other means than CloseUp
  DoInitPopup();
  if (IsFreed()) return;
  // Asked after DoInitPopup, so that what the handlers have set up counts. A refusal still needs
  // DoFinalizePopup to match the initialisation.
  if (CanDropDown()) {
    PositionPopupWindow();
    popupWindow_->HandleNeeded();
    TWinControl* focus = PopupFocusControl();
    popupWindow_->SetFocusTarget(focus);
    PostMessage(popupWindow_->Handle(), DXM_SHOWPOPUPWINDOW, 0, 0);
  } else {
    DoFinalizePopup();
  }
}

TRect TcxCustomDropDownEdit::PopupOwnerBounds() {
  // The bounds are in the parent's coordinates, with the shadow added on the right: an editor of
  // 100 by 21 at 10, 20 with a shadow gives 10, 20, 113, 41.
  TRect r(0, 0, Width(), Height());
  TcxCustomEditViewInfo* vi = GetEditViewInfo();
  if (vi && vi->HasShadow) r.Right += 3;
  return ShiftedRect(r, Left(), Top());
}

void TcxCustomDropDownEdit::AttachLookupListToPopup() {
  // Reached from CreateWnd and again at each positioning, so CreateListIn must accept repeated
  // calls for the same popup window.
  if (!QueryLookupData() || InDesignMode() || !EffectiveDropDownProperties()->ShowsLookupListInPopup()) return;
  QueryLookupData()->CreateListIn(popupWindow_);
}

// Carries the current properties over to the window at each positioning, so changes made between
// two openings take effect without a new window.
void TcxCustomDropDownEdit::SetupPopupWindow() {
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  TcxCustomEditPopupWindow* w = popupWindow_;
  w->SetOpenDirection(p->PopupDirection() == pdVertical ? 1 : 0);
  w->SetHorzAlignment(Byte(p->PopupHorzAlignment()));
  w->SetVertAlignment(Byte(p->PopupVertAlignment()));
  w->SetClientEdge(p->PopupClientEdge());
  w->MinHeight = p->PopupMinHeight();
  w->MinWidth = p->PopupMinWidth();
  w->SetAutoSize(p->PopupAutoSize());
  w->SetSizeable(p->PopupSizeable());
  w->SetSysPanelStyle(p->PopupSysPanelStyle());
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData());
  // An editor in place prefers the size in its edit data, where PopupWindowClosed puts it after a
  // resize; the other cases take the size from the properties.
  if (InPlace() && p->PopupSizeable() && data && data->SizeRemembered) {
    w->PopupWidth = data->Width;
    w->PopupHeight = data->Height;
  } else {
    w->PopupWidth = p->PopupWidth();
    w->PopupHeight = p->PopupHeight();
  }
  w->SetCloseButton(static_cast<TcxCustomEditStyle*>(TcxContainer::Style())->PopupCloseButton());
  TcxCustomEditViewInfo* vi = GetEditViewInfo();
  TcxEditPopupBorderStyle border = vi ? vi->PopupBorderStyle : epbsDefault;
  if (border == epbsDefault) border = epbsSingle;
  w->SetBorderStyle(border);
  w->SetNativeStyle(vi && vi->UsesTheme);
  w->SetShadow(vi && vi->HasShadow);
  w->GetPopupViewInfo()->LookAndFeelKind = popupLookAndFeel_->Kind();
}

// The steps build on each other: the list and the settings come before the size, the size before
// the placement, and the work area may still move the result. ClientArea is read for the content
// after SetBounds and RecalculateLayout, and the region is applied last. PropertiesChanged runs
// the same steps on an open popup.
void TcxCustomDropDownEdit::PositionPopupWindow() {
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  popupWindow_->SetTakesFocus(p->PopupTakesFocus());
  AttachLookupListToPopup();
  SetupPopupWindow();
  popupWindow_->CalculateSize();
  TPoint pos = popupWindow_->CalculatePlacement();
  popupWindow_->FitToWorkArea(pos);
  popupWindow_->SetBounds(pos.X, pos.Y, popupWindow_->Width(), popupWindow_->Height());
  popupWindow_->RecalculateLayout();
  PositionPopupContent(popupWindow_->GetPopupViewInfo()->ClientArea);
  popupWindow_->ApplyPopupWindowRegion();
}

void TcxCustomDropDownEdit::PositionPopupContent(const TRect& r) {
  if (UsesLookupData()) QueryLookupData()->PlaceList(r);
}

TWinControl* TcxCustomDropDownEdit::PopupFocusControl() {
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  // The list gets the focus only if the popup may take it and a list control exists; otherwise the
  // inner editor goes on receiving the keys.
  if (QueryLookupData() && p->ShowsLookupListInPopup() && p->PopupTakesFocus())
    if (TWinControl* list = QueryLookupData()->GetListControl()) return list;
  return InnerTextEdit();
}

void TcxCustomDropDownEdit::PopupWindowShown() {
  if (IsFreed()) return;
  UpdateViewInfoAtCursor();
  popupWindow_->CalculateViewInfo();
  // The content is placed a second time because the view info has just been calculated again for
  // the shown window.
  PositionPopupContent(popupWindow_->GetPopupViewInfo()->ClientArea);
  FirePopup();
  if (IsFreed()) return;
  RefreshDisplayText();
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  // The list is given the text before the caret, the typed part when the rest was completed from
  // an item: with the caret after "Lon" in "London" it gets "Lon". SelStart counts characters, so
  // it is converted to an element length for substr.
  if (UsesLookupData() && FindSelection() && p->ImmediateDropDown() && p->PopupTakesFocus()) {
    const String text = VarToStr(CurrentDisplayText());
    QueryLookupData()->PopupShownWithText(text.substr(0, size_t(CharToElementLen(text, SelStart()))));
  }
  // Cleared last, so that sizing done while opening is not taken for a later resize, which
  // PopupWindowClosed would store.
  popupSizeChanged_ = false;
}

void TcxCustomDropDownEdit::FirePopup() {
  closeUpReason_ = crClosedOtherwise;
  FireEvent(&TcxCustomDropDownEditProperties::OnPopup);
}

void TcxCustomDropDownEdit::CloseUp(Byte reason) {
  // Nothing happens unless the popup is shown, so callers can close without asking first.
  if (!DroppedDown() || IsFreed()) return;
  // The program may close it: committing the value raises handlers that may free it.
  TInUse use(this);
  LockChangeEvents(true);
  {
    Finally unlockEvents{[&] { LockChangeEvents(false); }};
    // These three reasons take over the item chosen in the list; the others, such as crCancel, go
    // straight to closing and leave the value alone.
    if (reason == crTab || reason == crDropDownKey || reason == crAccept) {
      if (UsesLookupData()) {
        // The key is read before and after the commit, so that the value is reported as modified
        // only when the lookup key really changed. An early return on a freed editor still
        // releases both locks, because the use guard was declared before them and outlives them.
        const Variant key = QueryLookupData()->ReadCurrentKey();
        LockValueAssignment(true);
        {
          Finally unlock{[&] { LockValueAssignment(false); }};
          QueryLookupData()->CommitListItem();
        }
        if (IsFreed()) return;
        if (ChangedSinceEnter() && !SameVariantValues(key, QueryLookupData()->ReadCurrentKey())) ModifiedByUser();
        if (IsFreed()) return;
      }
      TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
      // Posts now unless the properties want it done after closing, in which case
      // PopupWindowClosed posts.
      if (!p->PostsOnPopupClosed() && p->ImmediatePost() && CanPostEditValue()) PostEditValue();
    }
  }
  if (IsFreed()) return;
  // Stored before ClosePopup, because PopupWindowClosed passes it on through DoCloseUp.
  closeUpReason_ = reason;
  popupWindow_->ClosePopup();
}

void TcxCustomDropDownEdit::PopupWindowClosed() {
  if (IsFreed()) return;
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  // A size changed while the popup was open is stored: in place in the edit data, otherwise in the
  // properties, whose setters apply the minimums.
  if (p->PopupSizeable() && popupSizeChanged_) {
    if (InPlace()) {
      if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData())) {
        data->Width = popupWindow_->Width();
        data->Height = popupWindow_->Height();
        data->SizeRemembered = true;
      }
    } else {
      p->SetPopupWidth(popupWindow_->Width());
      p->SetPopupHeight(popupWindow_->Height());
    }
  }
  // The popup is finalised before the close events are raised. Both steps can run handlers that
  // free the editor, so both are followed by a check.
  DoFinalizePopup();
  if (IsFreed()) return;
  if (p->GetEditingStyle() == tesListOnly) UpdateViewInfoAtCursor();
  DoCloseUp();
  if (IsFreed()) return;
  LockChangeEvents(true);
  {
    Finally unlock{[&] { LockChangeEvents(false); }};
    // The tests run from left to right. ValidateEdit may raise handlers, which is why IsFreed is
    // asked once more after it and before posting.
    if (p->PostsOnPopupClosed() && p->ImmediatePost() && CanPostEditValue() && ValidateEdit(true) && !IsFreed())
      PostEditValue();
  }
  if (IsFreed()) return;
  UpdateViewInfoAtCursor();
  // Without a window no mouse event will reach RefreshState to clear the flag.
  if (!HandleAllocated()) hotAndPopup_ = false;
}

void TcxCustomDropDownEdit::DoCloseUp() {
  NotifyPopupClosed(closeUpReason_);
  if (!IsFreed()) FireEvent(&TcxCustomDropDownEditProperties::OnCloseUp);
}

bool TcxCustomDropDownEdit::PopupWindowCloseQuery() {
  // A freed editor agrees, so that its popup can go away. The repository item's handler is asked
  // only while the answer is yes and so cannot overrule a refusal by the editor's own.
  if (IsFreed()) return true;
  bool can = true;
  if (DropDownProperties()->OnCloseQuery) DropDownProperties()->OnCloseQuery(this, can);
  if (IsFreed()) return true;
  if (can && RepositoryItem())
    if (auto* p = dynamic_cast<TcxCustomDropDownEditProperties*>(RepositoryItem()->Properties()); p && p->OnCloseQuery)
      p->OnCloseQuery(this, can);
  return can;
}

// ---- state ---------------------------------------------------------------------------------------

bool TcxCustomDropDownEdit::Focused() { return TcxCustomMaskEdit::Focused() || DroppedDown(); }

bool TcxCustomDropDownEdit::IsInplaceForPaint() {
  return TcxCustomMaskEdit::IsInplaceForPaint() || (DroppedDown() && EffectiveDropDownProperties()->PostPopupValueOnTab());
}

bool TcxCustomDropDownEdit::SendActivationKey(char32_t key) {
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  if (!p->ImmediateDropDown()) return TcxCustomMaskEdit::SendActivationKey(key);
  // The popup is to receive the character instead: for a typed letter this answers False, and
  // ActivateByKey can then open the popup and post the letter to it.
  if (p->PopupTakesFocus() && key != U'\r') return false;
  return TcxCustomMaskEdit::SendActivationKey(key);
}

bool TcxCustomDropDownEdit::IsClickKey(Word key, TShiftState shift) {
  if (TcxCustomMaskEdit::IsClickKey(key, shift)) return true;
  if (InPlace() || DroppedDown()) return false;
  return shift.Contains(ssAlt) || shift.Contains(ssCtrl) || key < 32 || key > 255;
}

bool TcxCustomDropDownEdit::CanNavigateLookupItems(bool by_wheel) {
  if (IsInnerEditUnavailable()) return false;
  // In place with the popup closed, only the wheel may move through the items.
  if (InPlace() && !DroppedDown() && !by_wheel) return false;
  return true;
}

void TcxCustomDropDownEdit::FillViewInfoState(TcxCustomEditViewData* view_data) {
  TcxCustomMaskEdit::FillViewInfoState(view_data);
  if (auto* data = dynamic_cast<TcxCustomDropDownEditViewData*>(view_data)) {
    data->IsPopupOpen = DroppedDown();
    data->HotAndPopup = hotAndPopup_;
  }
}

bool TcxCustomDropDownEdit::RefreshState(const TPoint& p, Integer button, TShiftState shift, bool is_mouse_event) {
  TInUse use(this);
  const bool result = TcxCustomMaskEdit::RefreshState(p, button, shift, is_mouse_event);
  if (IsFreed()) return result;
  // The flag is worked out again from mouse events only, so that refreshes for other causes keep
  // what MouseDown has set.
  if (is_mouse_event && !(button == 0 && shift.Contains(ssDouble))) {
    TcxCustomEditViewInfo* vi = GetEditViewInfo();
    hotAndPopup_ = DroppedDown() && vi && vi->StateFlags.Contains(csfHot);
  }
  if (popupLookAndFeel_ && popupLookAndFeel_->Refresh()) PopupLookAndFeelChanged();
  return result;
}

void TcxCustomDropDownEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  if (!EffectiveDropDownProperties()->PopupSizeable()) sizeRemembered_ = false;
  if (DroppedDown()) PositionPopupWindow();
  TcxCustomMaskEdit::PropertiesChanged(properties);
}

// ---- keys, mouse, focus ------------------------------------------------------------------------------

bool TcxCustomDropDownEdit::HandleDropDownKey(Word& key, TShiftState shift) {
  // Alt+Up, Alt+Down and F4 toggle the popup. Alt+F4 is let through, as the system uses it to
  // close the window.
  if (((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)) || (key == VK_F4 && !shift.Contains(ssAlt))) {
    if (DroppedDown()) CloseUp(crDropDownKey);
    else SetDroppedDown(true);
    key = 0;
    return true;
  }
  if ((key == VK_RETURN || key == VK_ESCAPE) && !shift.Contains(ssAlt) && DroppedDown()) {
    SetCloseKeyPending(true);
    // An item committed while the popup closes counts as a change by the user; the former state
    // comes back even if a handler throws.
    const bool saved = UserChange();
    SetUserChange(true);
    {
      Finally restore{[&] { SetUserChange(saved); }};
      // Enter accepts only if the editor can be modified, and otherwise closes like Escape.
      // CanModify may run handlers, hence the check before CloseUp.
      const bool accept = key == VK_RETURN && CanModify();
      if (!IsFreed()) CloseUp(accept ? crAccept : crCancel);
    }
    if (IsFreed()) {
      key = 0;
      return true;
    }
    // A close query may have kept the popup open; the key then keeps its value, though it still
    // counts as handled.
    if (!DroppedDown()) {
      if (key == VK_ESCAPE && GetCapture()) ReleaseCapture();
      key = 0;
    }
    return true;
  }
  return false;
}

void TcxCustomDropDownEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  if (HandleDropDownKey(key, shift)) return;
  TcxCustomMaskEdit::DoEditKeyDown(key, shift);
}

void TcxCustomDropDownEdit::PopupKeyDown(Word& key, TShiftState shift) {
  if (HandleDropDownKey(key, shift) || IsFreed()) return;
  // Tab pressed inside the popup: crTab makes CloseUp commit the chosen item.
  if (key == VK_TAB && DroppedDown() && EffectiveDropDownProperties()->PostPopupValueOnTab()) {
    CloseUp(crTab);
    key = 0;
  }
}

void TcxCustomDropDownEdit::HandleTabKey(TShiftState shift) {
  if (DroppedDown() && EffectiveDropDownProperties()->PostPopupValueOnTab()) CloseUp(crTab);
  if (!IsFreed()) TcxCustomMaskEdit::HandleTabKey(shift);
}

void TcxCustomDropDownEdit::DoEditKeyPress(char32_t& key) {
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  if (key >= 32 && p->ImmediateDropDown() && !DroppedDown()) {
    DropDown();
    if (IsFreed()) {
      key = 0;
      return;
    }
    // When the popup takes the focus, the character is posted behind the show message and so
    // arrives after the popup was told to open. The key is cleared, or the editor would enter the
    // character as well. In the other cases the base class types it normally.
    if (p->PopupTakesFocus() && key != U'\r' && CanDropDown() && PopupFocusControl() && popupWindow_ &&
        popupWindow_->HandleAllocated()) {
      PostMessage(popupWindow_->Handle(), DXM_POPUPFORWARDCHAR, WPARAM(key), 0);
      key = 0;
      return;
    }
  }
  TcxCustomMaskEdit::DoEditKeyPress(key);
}

void TcxCustomDropDownEdit::DoButtonClick(Integer index) {
  if (index == EffectiveDropDownProperties()->GetDropDownButtonIndex()) SetDroppedDown(true);
  if (!IsFreed()) TcxCustomMaskEdit::DoButtonClick(index);
}

void TcxCustomDropDownEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // A press while the popup is open closes it (the drop-down button cannot be pressed then).
  const bool wasOpen = DroppedDown();
  if (wasOpen) hotAndPopup_ = true;
  TcxCustomMaskEdit::MouseDown(button, shift, x, y);
  if (IsFreed()) return;
  if (wasOpen && button == mbLeft) {
    CloseUp(crClosedOtherwise);
    return;
  }
  // A click in the client area opens the popup, but not the click that activates an editor in
  // place, for which ActivateByMouse sets activatingByMouse_.
  if (button == mbLeft && !activatingByMouse_ && EffectiveDropDownProperties()->DropDownOnClick() && !DroppedDown() &&
      !hotAndPopup_ && Focused()) {
    TcxCustomEditViewInfo* vi = GetEditViewInfo();
    const TPoint p(x, y);
    if (vi && PtInRect(&vi->ClientArea, p)) DropDown();
  }
}

bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState shift, Integer delta, TPoint mouse_pos) {
  if (TcxCustomMaskEdit::DoMouseWheel(shift, delta, mouse_pos)) return true;
  if (CanNavigateLookupItems(true) && DroppedDown() && UsesLookupData() && !QueryLookupData()->HasNoItems()) {
    // The wheel message is rebuilt for the list: the high word of the first parameter carries the
    // signed delta, so -120 travels as 0xFF88. The casts to Word keep the sign of a negative
    // coordinate from spilling into the other half.
    if (TWinControl* list = QueryLookupData()->GetListControl(); list && list->HandleAllocated())
      SendMessage(list->Handle(), WM_MOUSEWHEEL, WPARAM(ShiftStateToMouseKeys(shift)) | (WPARAM(Word(SmallInt(delta))) << 16),
                  LPARAM(DWORD(Word(mouse_pos.X)) | (DWORD(Word(mouse_pos.Y)) << 16)));
    return true;
  }
  return false;
}

void TcxCustomDropDownEdit::NotifyFocusChanged() {
  // A popup that leaves the focus in the inner editor closes once the focus is elsewhere. One that
  // takes the focus is exempt, because opening it moves the focus away from the inner editor.
  if (!EffectiveDropDownProperties()->PopupTakesFocus() && InnerTextEdit() && InnerTextEdit()->HandleAllocated() &&
      GetFocus() != InnerTextEdit()->Handle())
    CloseUp(crClosedOtherwise);
  if (!IsFreed()) TcxCustomMaskEdit::NotifyFocusChanged();
}

void TcxCustomDropDownEdit::DoExit() {
  // Told by Perform, which does not mark the edit in use.
  TInUse use(this);
  CloseUp(crClosedOtherwise);
  if (IsFreed()) return;
  // The base version is called directly, since the popup has been dealt with above and the
  // override would only try to close it again.
  TcxCustomMaskEdit::NotifyFocusChanged();
  if (IsFreed()) return;
  TcxCustomMaskEdit::DoExit();
}

void TcxCustomDropDownEdit::DestroyWnd() {
  if (IsFreed()) {
    // Freed while code under way holds it: its popup goes out of sight without a word.
    if (popupWindow_) popupWindow_->ClosePopup();
  } else {
    CloseUp(crClosedOtherwise);
  }
  if (popupInitialized_ && !IsFreed()) DoFinalizePopup();
  // CloseUp does nothing for a popup whose show message is still waiting. That message is taken
  // out before the popup's handle goes, and the editor's own window is destroyed last.
  if (popupWindow_ && popupWindow_->HandleAllocated()) {
    if (PurgeShowMessage()) PopupWindowClosed();
    popupWindow_->FreeWindowHandle();
  }
  TcxCustomMaskEdit::DestroyWnd();
}

void TcxCustomDropDownEdit::CreateWnd() {
  TcxCustomMaskEdit::CreateWnd();
  AttachLookupListToPopup();
  if (popupLookAndFeel_) popupLookAndFeel_->Refresh();
}

void TcxCustomDropDownEdit::PasteFromClipboard() {
  if (!Focused()) {
    TcxCustomMaskEdit::PasteFromClipboard();
    return;
  }
  const String before = VarToStr(CurrentDisplayText());
  const bool saved = UserChange();
  SetUserChange(true);
  TcxCustomMaskEdit::PasteFromClipboard();
  SetUserChange(saved);
  // Only a paste that really changes the text opens the popup.
  if (VarToStr(CurrentDisplayText()) == before) return;
  if (EffectiveDropDownProperties()->ImmediateDropDown() && !DroppedDown()) {
    DropDown();
    // Posted after the show message, so the popup has been told to open by the time WndProc
    // handles this one. If it did not open, WndProc ignores the message.
    if (UsesLookupData() && HandleAllocated()) PostMessage(Handle(), DXM_SYNCLOOKUPDATA, 0, 0);
  }
}

void TcxCustomDropDownEdit::WndProc(TMessage& m) {
  if (m.Msg == DXM_SYNCLOOKUPDATA) {
    if (DroppedDown() && UsesLookupData()) {
      IcxTextEditLookupData* data = QueryLookupData();
      // The list is moved to the pasted text while value assignment is locked, and the editor
      // counts as modified only if the lookup key differs afterwards.
      const Variant key = data->ReadCurrentKey();
      LockValueAssignment(true);
      data->SyncWithEditText();
      LockValueAssignment(false);
      if (!SameVariantValues(key, data->ReadCurrentKey())) ModifiedByUser();
      const String text = VarToStr(CurrentDisplayText());
      const TcxTextEditingStyle style = EffectiveTextProperties()->GetEditingStyle();
      // In free text the find selection is switched on only if the caret stands at the end and the
      // text is an item of the list. Styles other than these two keep their state.
      if (style == tesFreeText) SetFindSelection(CharCount(text) == SelStart() && data->IsItemText(text));
      else if (style == tesListOnly) SetFindSelection(true);
    }
    return;
  }
  TcxCustomMaskEdit::WndProc(m);
}

// ---- in place ------------------------------------------------------------------------------------

TcxCustomEditData* TcxCustomDropDownEdit::CreateEditData() {
  auto* data = new TcxCustomDropDownEditData(this);
  data->Clear();
  return data;
}

void TcxCustomDropDownEdit::InitEditData() {
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData())) {
    // While SizeRemembered is False, SetupPopupWindow takes the size from the properties and not
    // from these fields.
    data->SizeRemembered = false;
    data->Width = EffectiveDropDownProperties()->PopupWidth();
    data->Height = EffectiveDropDownProperties()->PopupHeight();
  }
}

void TcxCustomDropDownEdit::ActivateInPlace(TcxCustomEditData*& edit_data) {
  TcxCustomMaskEdit::ActivateInPlace(edit_data);
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData());
  sizeRemembered_ = data && data->SizeRemembered && EffectiveDropDownProperties()->PopupSizeable();
  if (EffectiveDropDownProperties()->ImmediatePopup()) DropDown();
}

void TcxCustomDropDownEdit::ActivateByKey(char32_t key, TcxCustomEditData*& edit_data) {
  TcxCustomMaskEdit::ActivateByKey(key, edit_data);
  TcxCustomDropDownEditProperties* p = EffectiveDropDownProperties();
  if (key >= 32 && p->ImmediateDropDown() && !p->ImmediatePopup() && !SendActivationKey(key)) {
    DropDown();
    // The same hand-over as in DoEditKeyPress: DropDown posts the show message first and the
    // character follows it.
    if (CanDropDown() && PopupFocusControl() && popupWindow_ && popupWindow_->HandleAllocated())
      PostMessage(popupWindow_->Handle(), DXM_POPUPFORWARDCHAR, WPARAM(key), 0);
  }
}

void TcxCustomDropDownEdit::ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& edit_data) {
  // The host activates it: its handlers may free it meanwhile.
  TInUse use(this);
  // Keeps MouseDown from opening the popup on the activating click; Finally lowers the flag even
  // after an exception.
  activatingByMouse_ = true;
  {
    Finally restore{[&] { activatingByMouse_ = false; }};
    TcxCustomMaskEdit::ActivateByMouse(shift, x, y, edit_data);
  }
}

bool TcxCustomDropDownEdit::DeactivateInPlace() {
  CloseUp(crClosedOtherwise);
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(CurrentEditData())) data->SizeRemembered = sizeRemembered_;
  const bool result = TcxCustomMaskEdit::DeactivateInPlace();
  // An opening requested during this activation may still be queued; left there, it would show the
  // popup for an editor that is no longer active.
  if (PurgeShowMessage()) PopupWindowClosed();
  return result;
}

void InitializeCxDropDownEdit() {
  InitUnit("cxDropDownEdit", [] { InitializeCxMaskEdit(); });
}

}  // namespace korvan

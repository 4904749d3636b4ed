/*
 * Implements a drop-down editor for long or binary values: the closed edit shows an icon or a
 * short text, and memo and picture kinds open an inner editor in a popup. The kind, settled by
 * ResolveBlobEditKind, steers painting, text access and the popup alike. On each drop-down
 * InitPopupControl copies properties and value into the inner editor; changes there set
 * popupModified_, and SavePopupValue copies the value back on closing if the window's modal result
 * allows it. The inner editor and the buttons are kept between drop-downs and freed by
 * DestroyPopupControls.
 */
#include "editors-extra/cxBlobEdit.h"

#include "data/cxVariants.h"
#include "editors/cxEditPaintUtils.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomBlobEditProperties)
KORVAN_IMPLEMENT_CLASS(TcxBlobEditViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxBlobEditViewData)
KORVAN_IMPLEMENT_CLASS(TcxCustomBlobEdit)
KORVAN_IMPLEMENT_CLASS(TcxPopupMemo)
KORVAN_IMPLEMENT_CLASS(TcxPopupImage)
KORVAN_IMPLEMENT_CLASS(TcxBlobEditPopupWindow)
KORVAN_IMPLEMENT_CLASS(TcxBlobEdit)
KORVAN_IMPLEMENT_CLASS(TcxEditRepositoryBlobItem)

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxBlobEditProperties) {
  using P = TcxCustomBlobEditProperties;
  // The names stand for the enumerators by position, so they have to keep the order in which the
  // enum declares them.
  static PTypeInfo kind = EnumTypeInfo("TcxBlobEditKind", {"bekAuto", "bekMemo", "bekPict", "bekOle", "bekBlob"});
  static PTypeInfo paint_style = EnumTypeInfo("TcxBlobPaintStyle", {"bpsDefault", "bpsIcon", "bpsText"});
  // A default given here has to equal the value a new object starts with, since a property at its
  // default is normally left out of the form stream. ImmediatePopup, for one, is true here and set
  // to true in the constructor.
  p.Bool("AlwaysSaveData", &P::AlwaysSaveData, &P::SetAlwaysSaveData).Default(true);
  p.Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues, TcxCustomEditPropertiesValues::StaticClass());
  p.Enum("BlobEditKind", &P::BlobEditKind, &P::SetBlobEditKind, kind).Default(bekAuto);
  p.Enum("BlobPaintStyle", &P::BlobPaintStyle, &P::SetBlobPaintStyle, paint_style).Default(bpsIcon);
  p.Int("ClearKey", &P::ClearKey, &P::SetClearKey).Default(0);
  p.Bool("ImmediatePopup", &P::ImmediatePopup, &P::SetImmediatePopup).Default(true);
  p.Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost).Default(false);
  p.Bool("MemoAutoReplace", &P::MemoAutoReplace, &P::SetMemoAutoReplace).Default(false);
  p.Enum("MemoCharCase", &P::MemoCharCase, &P::SetMemoCharCase, EditCharCaseTypeInfo()).Default(ecNormal);
  p.Int("MemoMaxLength", &P::MemoMaxLength, &P::SetMemoMaxLength).Default(0);
  p.Bool("MemoOEMConvert", &P::MemoOEMConvert, &P::SetMemoOEMConvert).Default(false);
  p.Enum("MemoScrollBars", &P::MemoScrollBars, &P::SetMemoScrollBars, ScrollStyleTypeInfo()).Default(ssNone);
  p.Bool("MemoWantReturns", &P::MemoWantReturns, &P::SetMemoWantReturns).Default(true);
  p.Bool("MemoWantTabs", &P::MemoWantTabs, &P::SetMemoWantTabs).Default(true);
  p.Bool("MemoWordWrap", &P::MemoWordWrap, &P::SetMemoWordWrap).Default(true);
  p.Bool("PictureAutoSize", &P::PictureAutoSize, &P::SetPictureAutoSize).Default(true);
  p.Str("PictureFilter", &P::PictureFilter, &P::SetPictureFilter);
  // Whether the name is written is decided by IsPictureGraphicClassNameStored; a nil class has no
  // name to write and travels through DefineProperties instead.
  p.Str("PictureGraphicClassName", &P::PictureGraphicClassName, &P::SetPictureGraphicClassName)
      .Stored(&P::IsPictureGraphicClassNameStored);
  p.Enum("PictureTransparency", &P::PictureTransparency, &P::SetPictureTransparency,
         ImageTransparencyTypeInfo()).Default(gtDefault);
  p.Int("PopupHeight", &P::PopupHeight, &P::SetPopupHeight).Default(200);
  p.Int("PopupWidth", &P::PopupWidth, &P::SetPopupWidth).Default(250);
  // The getter is not const, hence the cast. ReadOnly has no fixed default: IsReadOnlyStored alone
  // decides whether it is written.
  p.Bool("ReadOnly", [](const P* o) { return const_cast<P*>(o)->ReadOnly(); }, &P::SetReadOnly)
      .NoDefault()
      .Stored(&P::IsReadOnlyStored);
  p.Bool("ShowExPopupItems", &P::ShowExPopupItems, &P::SetShowExPopupItems).Default(true);
  p.Bool("ShowPicturePopup", &P::ShowPicturePopup, &P::SetShowPicturePopup).Default(true);
}

// ---- properties ---------------------------------------------------------------------------------

TcxCustomBlobEditProperties::TcxCustomBlobEditProperties(TPersistent* owner)
    : TcxCustomPopupEditProperties(owner), pictureGraphicClass_(DefaultPictureGraphicClass()) {
  InitializeCxBlobEdit();
  // This is only a starting value: CreatePopupButtons sets the minimum width again at each
  // drop-down, from the measured buttons.
  SetPopupMinWidth(160);
  SetPopupMinHeight(140);
  SetImmediatePopup(true);
}

// Copies from another BLOB properties object field by field; any other source is left to the base
// class. A property added to this class has to be added here as well, or it is lost on assignment.
void TcxCustomBlobEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomBlobEditProperties*>(source);
  if (!s) {
    TcxCustomPopupEditProperties::Assign(source);
    return;
  }
  BeginUpdate();
  {
    // Closes the update bracket also when a setter or the base class raises, so the object is not
    // left locked.
    Finally end{[&] { EndUpdate(); }};
    TcxCustomPopupEditProperties::Assign(source);
    alwaysSaveData_ = s->alwaysSaveData_;
    // The kind goes through its setter because the first button's look depends on it; most of the
    // fields below have no such side effect and are copied directly.
    SetBlobEditKind(s->blobEditKind_);
    SetBlobPaintStyle(s->blobPaintStyle_);
    memoAutoReplace_ = s->memoAutoReplace_;
    memoCharCase_ = s->memoCharCase_;
    memoMaxLength_ = s->memoMaxLength_;
    memoOEMConvert_ = s->memoOEMConvert_;
    memoScrollBars_ = s->memoScrollBars_;
    memoWantReturns_ = s->memoWantReturns_;
    memoWantTabs_ = s->memoWantTabs_;
    memoWordWrap_ = s->memoWordWrap_;
    pictureAutoSize_ = s->pictureAutoSize_;
    pictureFilter_ = s->pictureFilter_;
    SetPictureGraphicClass(s->pictureGraphicClass_);
    pictureTransparency_ = s->pictureTransparency_;
    showExPopupItems_ = s->showExPopupItems_;
    showPicturePopup_ = s->showPicturePopup_;
    OnAssignPicture = s->OnAssignPicture;
    OnGetGraphicClass = s->OnGetGraphicClass;
  }
}

// The first button shows a drop-down arrow for the kinds that have a popup, memo and picture, and
// an ellipsis for the rest. The buttons may be absent, so their count is tested before the first
// one is touched.
void TcxCustomBlobEditProperties::SetBlobEditKind(TcxBlobEditKind v) {
  if (v == blobEditKind_) return;
  blobEditKind_ = v;
  if (Buttons()->Count() > 0)
    static_cast<TcxEditButton*>(Buttons()->Items(0))->SetKind(v == bekMemo || v == bekPict ? bkDown : bkEllipsis);
  NotifyPropertiesChanged();
}

// A name that GraphicClassOfName does not resolve leaves the current class in place, and no error
// is raised here.
void TcxCustomBlobEditProperties::SetPictureGraphicClassName(const String& v) {
  TGraphicClass c;
  if (GraphicClassOfName(v, c)) SetPictureGraphicClass(c);
}

// A nil picture class needs a mark of its own in the stream: the constructor starts from the
// default class, so without the mark a loaded object would come back with that default instead of
// nil.
void TcxCustomBlobEditProperties::DefineProperties(TFiler* filer) {
  TcxCustomPopupEditProperties::DefineProperties(filer);
  DefineEmptyGraphicClassProperty(filer, "IsPictureGraphicClassNameEmpty", pictureGraphicClass_ == nullptr,
                                  [this] { SetPictureGraphicClass(nullptr); });
}

// Replaces bekAuto by a concrete kind for good, so later calls return at once. Without a provider
// the kind becomes bekBlob; with a provider whose data is not available yet it stays bekAuto, and
// the next call tries again.
void TcxCustomBlobEditProperties::ResolveBlobEditKind() {
  if (blobEditKind_ != bekAuto) return;
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  if (!provider) {
    blobEditKind_ = bekBlob;
    return;
  }
  if (!provider->IsDataAvailable()) return;
  // Set without the kind's setter: resolving reports no properties change.
  static const TcxBlobEditKind kKinds[] = {bekBlob, bekBlob, bekPict, bekMemo, bekOle};
  // The provider's number indexes the table: 2 gives bekPict and 3 gives bekMemo, while a number
  // outside 0 to 4 gives bekBlob instead of reading past the table.
  const Integer k = provider->DefaultBlobKind();
  blobEditKind_ = k >= 0 && k <= 4 ? kKinds[k] : bekBlob;
}

// Gives the text of a value for the current paint style. A full text is given only for a memo
// holding a string; otherwise the default style names the kind, in lower case for a null value,
// and the icon style gives an empty text.
String GetBlobText(const Variant& value, TcxCustomBlobEditProperties* p, bool full_text) {
  const TcxBlobEditKind kind = p->BlobEditKind();
  if (full_text && kind == bekMemo && VarIsStr(value)) return VarToStr(value);
  if (p->BlobPaintStyle() == bpsDefault) {
    if (kind == bekMemo) return VarIsNull(value) ? "(memo)" : "(MEMO)";
    if (kind == bekPict) return VarIsNull(value) ? "(picture)" : "(PICTURE)";
    return {};
  }
  // The text style shows the first line only: "one\r\ntwo" gives "one". Without a line break
  // find_first_of returns npos and substr keeps the whole string.
  if (p->BlobPaintStyle() == bpsText && kind == bekMemo && VarIsStr(value)) {
    const String s = VarToStr(value);
    return s.substr(0, s.find_first_of("\r\n"));
  }
  return {};
}

// Does not resolve the kind itself: while it is still bekAuto the result is empty. Null values
// leave at the top, so the picture text needs no lower-case form here.
String TcxCustomBlobEditProperties::ValueToDisplayText(const Variant& edit_value, bool whole_text, bool) {
  if (VarIsNull(edit_value)) return {};
  switch (blobEditKind_) {
    case bekMemo: return GetBlobText(edit_value, this, whole_text);
    case bekPict: return "(PICTURE)";
    case bekOle: return "OLE";
    case bekBlob: return "BLOB";
    default: return {};
  }
}

// The field's own display text serves only for a memo whose data is not a BLOB, or that has no
// provider to ask.
bool TcxCustomBlobEditProperties::UsesFieldDisplayText(bool) {
  ResolveBlobEditKind();
  return blobEditKind_ == bekMemo && (!DefaultValuesProvider() || !DefaultValuesProvider()->IsBlob());
}

bool TcxCustomBlobEditProperties::DisplayValuesEqual(const Variant& a, const Variant& b) {
  ResolveBlobEditKind();
  // Only memo texts shown as text compare; any other BLOB cell counts as changed.
  return blobPaintStyle_ == bpsText && blobEditKind_ == bekMemo && VarIsStr(a) && VarIsStr(b) &&
         VarToStr(a) == VarToStr(b);
}

TClass TcxCustomBlobEditProperties::GetPopupWindowClass() { return TcxBlobEditPopupWindow::StaticClass(); }

TClass TcxCustomBlobEditProperties::GetContainerClass() { return TcxBlobEdit::StaticClass(); }

TcxCustomEditViewData* TcxCustomBlobEditProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                   bool hide_display_text) {
  auto* data = new TcxBlobEditViewData(this, style, is_inplace);
  data->InitFromProperties();
  data->HideDisplayText = hide_display_text;
  return data;
}

TcxCustomEditViewInfo* TcxCustomBlobEditProperties::CreateViewInfo() { return new TcxBlobEditViewInfo(); }

// ---- icons ------------------------------------------------------------------------------------------

namespace {
TCustomImageList* blobImages = nullptr;
constexpr TColor kBlobMaskColor = TColor(32896);  // olive

void CreateBlobImages() {
  // The order is a contract with FillDisplayText: each kind has a pair, the null icon at an even
  // index and the filled one right after it.
  blobImages = CreateImageListFromResources({"CXBMBLOB_BLOB_NULL", "CXBMBLOB_BLOB", "CXBMBLOB_MEMO_NULL",
                                             "CXBMBLOB_MEMO", "CXBMBLOB_PICT_NULL", "CXBMBLOB_PICT",
                                             "CXBMBLOB_OLE_NULL", "CXBMBLOB_OLE"},
                                            kBlobMaskColor);
}
}  // namespace

// Runs the unit start first, so the icons can be asked for before any editor exists. The pointer
// is nil again once the unit has ended, which is why the painting code tests it.
TCustomImageList* BlobImages() {
  InitializeCxBlobEdit();
  return blobImages;
}

// ---- view data and view info ----------------------------------------------------------------------

void TcxBlobEditViewData::FillDisplayText(TcxCanvas* canvas, const Variant& edit_value,
                                          TcxCustomEditViewInfo* view_info) {
  auto* vi = static_cast<TcxBlobEditViewInfo*>(view_info);
  TcxCustomBlobEditProperties* p = BlobProperties();
  // The kind has to be settled before it picks an icon or a text below.
  p->ResolveBlobEditKind();
  if (p->BlobPaintStyle() == bpsIcon) {
    vi->Text.clear();
    switch (p->BlobEditKind()) {
      case bekMemo: vi->ImageIndex = 2; break;
      case bekPict: vi->ImageIndex = 4; break;
      case bekOle: vi->ImageIndex = 6; break;
      case bekBlob: vi->ImageIndex = 0; break;
      default: break;
    }
    // Moves from the null icon to the filled one of the same pair: a memo with text goes from 2 to
    // 3.
    if (!IsVariantNullOrEmptyText(edit_value)) ++vi->ImageIndex;
    return;
  }
  // The base class fills the view info first and the BLOB text then replaces its text. An
  // ImageIndex of -1 is the mark for "draw text", tested by DrawEditor and RefreshState.
  TcxCustomDropDownEditViewData::FillDisplayText(canvas, edit_value, view_info);
  vi->Text = GetBlobText(edit_value, p, false);
  vi->ImageIndex = -1;
}

void TcxBlobEditViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, Integer button,
                                            TShiftState shift, TcxCustomEditViewInfo* view_info, bool is_mouse_event) {
  auto* vi = static_cast<TcxBlobEditViewInfo*>(view_info);
  // With a live edit the text and icon are taken from its current value before the base class lays
  // out the view. Without one they stay as FillDisplayText last left them.
  if (Edit) FillDisplayText(canvas, Edit->EditValue(), vi);
  TcxCustomDropDownEditViewData::CalculateViewInfo(canvas, bounds, p, button, shift, view_info, is_mouse_event);
  const TRect& c = vi->ClientArea;
  const Integer w = BlobImages() ? BlobImages()->Width() : 0, h = BlobImages() ? BlobImages()->Height() : 0;
  // Centres the icon in the client area: with Left 10, a width of 100 and an icon 16 wide, x is 10
  // + 84 / 2 = 52. An icon larger than the area sticks out on both sides, and DrawEditor clips it.
  const Integer x = c.Left + (c.Width() - w) / 2, y = c.Top + (c.Height() - h) / 2;
  vi->IconRect = TRect(x, y, x + w, y + h);
}

void TcxBlobEditViewData::GetEditSize(TcxCanvas* canvas, bool is_inplace, const TcxEditSizeProperties& request,
                                      TSize& min_content_size, TcxCustomEditViewInfo* view_info, TSize& size) {
  TcxCustomDropDownEditViewData::GetEditSize(canvas, is_inplace, request, min_content_size, view_info, size);
  // Only the icon style needs the extra room, and only in width; the height stays as the base
  // class computed it.
  if (BlobProperties()->BlobPaintStyle() == bpsIcon && BlobImages()) size.cx += BlobImages()->Width();
}

void TcxBlobEditViewInfo::TranslateBy(Integer dx, Integer dy) {
  TcxCustomTextEditViewInfo::TranslateBy(dx, dy);
  // The base class does not know IconRect; unless it moves along, the icon would be painted at the
  // old place after a translation.
  OffsetRect(&IconRect, dx, dy);
}

void TcxBlobEditViewInfo::DrawEditor(TcxCanvas* canvas) {
  if (ImageIndex == -1 || !BlobImages()) {
    TcxCustomTextEditViewInfo::DrawEditor(canvas);
    return;
  }
  canvas->PushDeviceState();
  TRect clip;
  // The icon is limited to the client area, so an oversized one does not paint over the border or
  // the button.
  IntersectRect(&clip, &IconRect, &ClientArea);
  canvas->IntersectClip(clip);
  // An opaque edit draws through a bitmap that already holds the fill colour, so the icon and its
  // background reach the screen in one step.
  if (Transparent)
    BlobImages()->Draw(canvas->Canvas(), IconRect.Left, IconRect.Top, ImageIndex, Enabled);
  else
    DrawImageViaBitmap(canvas, BlobImages(), ImageIndex, IconRect, FillColor, Enabled);
  canvas->PopDeviceState();
  canvas->PushDeviceState();
  // The icon is already on the canvas, so its area is cut out before the background is painted, or
  // the background would cover it. This needs the fresh device state pushed above, because the
  // earlier one was clipped to the icon itself.
  if (!Transparent) canvas->ExcludeFromClip(clip);
  PaintEditViewBackground(canvas, this, true, 0);
  canvas->PopDeviceState();
  if (Focused && !InPlace && !DroppedDown) {
    canvas->CurrentFont()->SetColor(clWhite);
    canvas->SetBrushColor(clBlack);
    canvas->DrawFocusFrame(TRect(ClientArea.Left + 1, ClientArea.Top + 1, ClientArea.Right - 1, ClientArea.Bottom - 1));
  }
}

// ---- the control ----------------------------------------------------------------------------------

TcxCustomBlobEdit::TcxCustomBlobEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomPopupEdit(owner, in_place, properties_class) {
  InitializeCxBlobEdit();
  // The caption is no text of a BLOB.
  ControlStyle().Exclude(csSetCaption);
  SetTabStop(true);
}

// The inner editor and the buttons are created without an owner, so nothing else in this class
// would free them.
TcxCustomBlobEdit::~TcxCustomBlobEdit() { DestroyPopupControls(); }

void TcxCustomBlobEdit::DestroyPopupControls() {
  TcxCustomBlobEditProperties* p = EffectiveBlobProperties();
  // The properties must not keep a pointer to an editor about to be freed. A PopupControl that is
  // not this edit's own editor is left alone.
  if (p->PopupControl() && p->PopupControl() == PopupEditor()) p->SetPopupControl(nullptr);
  for (TControl** c : {reinterpret_cast<TControl**>(&okButton_), reinterpret_cast<TControl**>(&closeButton_),
                       reinterpret_cast<TControl**>(&popupMemo_), reinterpret_cast<TControl**>(&popupImage_)}) {
    if (*c) (*c)->Free();
    *c = nullptr;
  }
}

// At most one of the two exists, since CreatePopupEditor destroys the one of the other kind first;
// the result is nil before the first drop-down.
TcxCustomEdit* TcxCustomBlobEdit::PopupEditor() const {
  if (popupMemo_) return popupMemo_;
  return popupImage_;
}

bool TcxCustomBlobEdit::CanDropDown() {
  // Resolving comes first because bekAuto counts as neither memo nor picture. If the kind cannot
  // be settled yet, the popup does not open.
  EffectiveBlobProperties()->ResolveBlobEditKind();
  const TcxBlobEditKind kind = EffectiveBlobProperties()->BlobEditKind();
  return (kind == bekMemo || kind == bekPict) && TcxCustomPopupEdit::CanDropDown();
}

void TcxCustomBlobEdit::DoInitPopup() {
  // OnInitPopup runs first: a value it sets is the one the popup shows.
  TcxCustomPopupEdit::DoInitPopup();
  InitPopupControl();
}

// ---- value and text ----------------------------------------------------------------------------

Variant TcxCustomBlobEdit::GetCurrentValue() {
  // While the popup is open its content is the current value, though it has not been saved to the
  // edit yet.
  if (DroppedDown()) {
    const TcxBlobEditKind kind = EffectiveBlobProperties()->BlobEditKind();
    if (kind == bekMemo && popupMemo_) return Variant(popupMemo_->Text());
    if (kind == bekPict && popupImage_) return popupImage_->EditValue();
  }
  return EditValue();
}

// The memo is kept after the popup closes, so this does not tell whether the popup is open;
// callers that need that test DroppedDown() too.
bool TcxCustomBlobEdit::HasPopupMemoText() {
  return EffectiveBlobProperties()->BlobEditKind() == bekMemo && popupMemo_;
}

Variant TcxCustomBlobEdit::CurrentDisplayText() {
  if (HasPopupMemoText()) return Variant(popupMemo_->Text());
  return TcxCustomPopupEdit::CurrentDisplayText();
}

void TcxCustomBlobEdit::SetDisplayValue(const Variant& value) {
  if (HasPopupMemoText()) popupMemo_->SetText(VarToStr(value));
  TcxCustomPopupEdit::SetDisplayValue(value);
}

void TcxCustomBlobEdit::UpdateEditValueFromDisplay() {
  // Only a memo's display text is a value; the other kinds show a name for theirs.
  if (HasPopupMemoText()) TcxCustomPopupEdit::UpdateEditValueFromDisplay();
}

// The shown text or icon is derived from the edit value in the view info, so recalculating the
// state is all it takes.
void TcxCustomBlobEdit::SynchronizeDisplayValue() { RefreshStateAtCursor(false); }

bool TcxCustomBlobEdit::RefreshState(const TPoint& p, Integer button, TShiftState shift, bool is_mouse_event) {
  const bool result = TcxCustomPopupEdit::RefreshState(p, button, shift, is_mouse_event);
  // The BLOB text is put back after the base class has refreshed the view info. With an icon in
  // use, ImageIndex is not -1 and there is no text to set.
  if (auto* vi = dynamic_cast<TcxBlobEditViewInfo*>(GetTextEditViewInfo()); vi && vi->ImageIndex == -1)
    vi->Text = GetBlobText(EditValue(), EffectiveBlobProperties(), false);
  return result;
}

// Only a memo has text at run time, taken from the open popup if there is one and otherwise from a
// string value; other kinds give an empty text. The designer sees the plain value of any kind.
void TcxCustomBlobEdit::TextForGetText(String& text) {
  text.clear();
  if (InDesignMode()) {
    text = VarToStr(EditValue());
    return;
  }
  if (EffectiveBlobProperties()->BlobEditKind() != bekMemo) return;
  if (DroppedDown() && popupMemo_)
    text = popupMemo_->Text();
  else if (VarIsStr(EditValue()))
    text = VarToStr(EditValue());
}

// The counterpart of TextForGetText, with the same order of cases. The result is false when the
// kind takes no text, and the value is then untouched.
bool TcxCustomBlobEdit::ApplyWindowText(const String& text) {
  if (InDesignMode()) {
    SetEditValue(Variant(text));
    return true;
  }
  if (EffectiveBlobProperties()->BlobEditKind() != bekMemo) return false;
  if (DroppedDown() && popupMemo_)
    popupMemo_->SetText(text);
  else
    SetEditValue(Variant(text));
  return true;
}

String TcxCustomBlobEdit::GetText() const {
  // During destruction the base class answers, because TextForGetText reads the properties and the
  // popup memo.
  if (InDestruction()) return TcxCustomPopupEdit::GetText();
  String text;
  const_cast<TcxCustomBlobEdit*>(this)->TextForGetText(text);
  return text;
}

void TcxCustomBlobEdit::SetTextValue(const String& value) {
  // Before the inner text edit exists, and again during destruction, the text goes to the base
  // class. Otherwise a text given to a kind other than memo is dropped, as the result of
  // ApplyWindowText is not used.
  if (InDestruction() || !InnerTextEdit()) {
    TcxCustomPopupEdit::SetTextValue(value);
    return;
  }
  ApplyWindowText(value);
}

void TcxCustomBlobEdit::SetTextIfModifiable(const String& text) {
  if (EffectiveBlobProperties()->BlobEditKind() != bekMemo) return;
  if (DroppedDown())
    SetText(text);
  else
    TcxCustomPopupEdit::SetTextIfModifiable(text);
}

// ---- font and colour ----------------------------------------------------------------------------

void TcxCustomBlobEdit::ApplyFontToPopup() {
  TFont* font = GetActiveEditStyle()->DisplayFont();
  if (popupMemo_) popupMemo_->Style()->SetFont(font);
  for (TcxButton* b : {okButton_, closeButton_})
    if (b) b->Font()->Assign(font);
}

void TcxCustomBlobEdit::HandleFontChange() {
  TcxCustomPopupEdit::HandleFontChange();
  if (DroppedDown()) ApplyFontToPopup();
}

void TcxCustomBlobEdit::HandleColorChange() {
  TcxCustomPopupEdit::HandleColorChange();
  if (DroppedDown() && popupMemo_) popupMemo_->Style()->SetColor(GetActiveEditStyle()->GetColor());
}

void TcxCustomBlobEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  TcxCustomPopupEdit::PropertiesChanged(properties);
  // Nothing is refreshed during destruction, when the popup parts may already be going away.
  if (InDestruction()) return;
  RefreshStateAtCursor(false);
  // Only the graphic class reaches an existing popup image at once; the other picture and memo
  // settings are copied at the next drop-down by InitPopupControl.
  if (popupImage_) popupImage_->Properties()->SetGraphicClass(EffectiveBlobProperties()->PictureGraphicClass());
}

// Reuses the editor of the last drop-down unless the kind has changed between memo and picture. In
// that case the buttons go too, and CreatePopupButtons makes them again.
void TcxCustomBlobEdit::CreatePopupEditor(bool picture) {
  if ((picture && popupMemo_) || (!picture && popupImage_)) DestroyPopupControls();
  if (!PopupEditor()) {
    TcxCustomEdit* editor;
    if (picture) {
      popupImage_ = new TcxPopupImage(nullptr);
      popupImage_->BlobEdit = this;
      editor = popupImage_;
    } else {
      popupMemo_ = new TcxPopupMemo(nullptr);
      popupMemo_->BlobEdit = this;
      editor = popupMemo_;
    }
    editor->OnEditing = [this](TObject* sender, bool& allow) { PopupEditorEditing(sender, allow); };
    editor->Style()->SetBorderStyle(ebsNone);
    // The image also reports property changes as changes: only its modified flag counts.
    editor->Properties()->OnChange = [this, editor](TObject*) {
      if (editor != popupImage_ || popupImage_->ModifiedFlag()) NotePopupChanged();
    };
  }
}

void TcxCustomBlobEdit::InitPopupControl() {
  TcxCustomBlobEditProperties* p = EffectiveBlobProperties();
  p->ResolveBlobEditKind();
  if (p->BlobEditKind() == bekPict) {
    CreatePopupEditor(true);
    TcxImageProperties* ip = popupImage_->Properties();
    ip->SetShowFocusRect(false);
    ip->SetStretch(true);
    ip->SetCustomFilter(p->PictureFilter());
    ip->SetGraphicTransparency(p->PictureTransparency());
    ip->OnPopupClosed = [this](TObject*, Integer reason) { PopupImageClosed(reason); };
    // The set stays empty when ShowPicturePopup is off, and the load and save items need
    // ShowExPopupItems as well.
    TcxPopupMenuItems items;
    if (p->ShowPicturePopup()) {
      items = {pmiCut, pmiCopy, pmiPaste, pmiDelete};
      if (p->ShowExPopupItems()) items.Include(pmiLoad).Include(pmiSave);
    }
    ip->PopupMenuLayout()->SetMenuItems(items);
    ip->SetGraphicClass(p->PictureGraphicClass());
    popupImage_->OnGetGraphicClass = [this](TObject*, bool pasting, TGraphicClass& c) {
      c = GetPictureGraphicClass(pasting);
    };
    popupImage_->Properties()->SetReadOnly(!IsEditableEffective());
    popupImage_->SetEditValue(EditValue());
    // Loading the value must not count as an edit by the user: OnChange looks at this flag to
    // decide whether the picture was changed.
    popupImage_->SetModifiedFlag(false);
    popupImage_->Style()->LookAndFeel()->SetKind(PopupControlsLookAndFeel()->Kind());
    p->SetPopupAutoSize(p->PictureAutoSize());
  } else if (p->BlobEditKind() == bekMemo) {
    CreatePopupEditor(false);
    TcxMemoProperties* mp = popupMemo_->Properties();
    mp->SetCharCase(p->MemoCharCase());
    mp->SetMaxLength(p->MemoMaxLength());
    mp->SetOEMConvert(p->MemoOEMConvert());
    mp->SetScrollBars(p->MemoScrollBars());
    mp->SetWantReturns(p->MemoWantReturns());
    mp->SetWantTabs(p->MemoWantTabs());
    mp->SetWordWrap(p->MemoWordWrap());
    mp->SetReadOnly(!IsEditableEffective());
    // A memo has no natural size, so it uses the configured popup size; a picture may size the
    // popup through PopupContentSize.
    p->SetPopupAutoSize(false);
    popupMemo_->SetEditValue(EditValue());
    popupMemo_->Style()->LookAndFeel()->AttachToMaster(PopupControlsLookAndFeel());
    popupMemo_->Style()->SetFont(GetActiveEditStyle()->DisplayFont());
    popupMemo_->Style()->SetColor(GetActiveEditStyle()->GetColor());
  } else {
    return;
  }
  // Cleared after the editor is filled, since filling it may raise OnChange, and before the
  // buttons are made, since the OK button takes its enabled state from it.
  popupModified_ = false;
  p->SetPopupControl(PopupEditor());
  p->SetPopupSysPanelStyle(true);
  CreatePopupButtons();
}

TWinControl* TcxCustomBlobEdit::PopupFocusControl() {
  if (TcxCustomEdit* editor = PopupEditor()) return editor;
  return TcxCustomPopupEdit::PopupFocusControl();
}

void TcxCustomBlobEdit::PopupContentSize(TSize& size) {
  TcxCustomBlobEditProperties* p = EffectiveBlobProperties();
  if (p->BlobEditKind() == bekPict && p->PictureAutoSize() && popupImage_) {
    // The popup takes the picture's size plus 4 each way: a picture of 100 by 80 gives 104 by 84.
    size = TSize(popupImage_->Picture()->Width() + 4, popupImage_->Picture()->Height() + 4);
    return;
  }
  TcxCustomPopupEdit::PopupContentSize(size);
}

TGraphicClass TcxCustomBlobEditProperties::GetPictureGraphicClass(TObject* item, Integer record_index,
                                                                  bool pasting) {
  // A class set in the properties is final and the event is not asked. Otherwise pasting starts
  // from TBitmap and other uses from nil, and the handler may replace either.
  if (pictureGraphicClass_) return pictureGraphicClass_;
  TGraphicClass c = pasting ? TBitmap::StaticClass() : nullptr;
  if (OnGetGraphicClass) OnGetGraphicClass(item, record_index, pasting, c);
  return c;
}

TGraphicClass TcxCustomBlobEdit::GetPictureGraphicClass(bool pasting) {
  // An in-place edit asks through the properties, with a nil item and record -1. A standalone edit
  // raises its own event below, and there the handler may replace even a class set in the
  // properties.
  if (InPlace()) return EffectiveBlobProperties()->GetPictureGraphicClass(nullptr, -1, pasting);
  TGraphicClass c = EffectiveBlobProperties()->PictureGraphicClass();
  if (!c) c = pasting ? TBitmap::StaticClass() : nullptr;
  if (OnGetGraphicClass) OnGetGraphicClass(this, pasting, c);
  return c;
}

void TcxCustomBlobEdit::PopupImageClosed(Integer reason) {
  // Nothing to do while the popup is still open. After it has closed, only reason 4 saves the
  // value, and the close is then reported whatever the reason.
  if (DroppedDown()) return;
  if (reason == 4) SavePopupValue();
  NotifyPopupClosed(reason);
}

void TcxCustomBlobEdit::CreatePopupButtons() {
  const bool read_only = EffectiveBlobProperties()->ReadOnly() || !DataBinding()->HasDataAvailable();
  const String close_caption = read_only ? "&Close" : "&Cancel";
  // The font has to be on the canvas before the captions are measured, or the buttons would be
  // sized for another one.
  Canvas()->ApplyFont(Style()->Font());
  // Both buttons get the width of the longer caption; the two extra zeros are measured as side
  // padding.
  buttonWidth_ = std::max(Canvas()->MeasureTextWidth(close_caption + "00"), Canvas()->MeasureTextWidth("&OK00"));
  // Scales the height with the font, and MulDiv rounds: a text height of 13 gives 20 and one of 16
  // gives 25.
  buttonHeight_ = MulDiv(Canvas()->MeasureTextHeight("Wg"), 20, 13);
  auto make = [this](TcxButton*& b, const String& caption, TModalResult result) {
    // A button kept from an earlier drop-down is reused, but its font, caption, result and handler
    // are set again, since the style or the read-only state may have changed.
    if (!b) b = new TcxButton(nullptr);
    b->SetUseSystemPaint(false);
    b->Font()->Assign(GetActiveEditStyle()->DisplayFont());
    b->LookAndFeel()->AttachToMaster(PopupControlsLookAndFeel());
    b->SetCaption(caption);
    b->SetModalResult(result);
    b->OnClick = [this, result](TObject*) { ClosePopupWithResult(result); };
    b->SetBounds(0, 0, buttonWidth_, buttonHeight_);
    b->SetParent(PopupWindow());
  };
  make(closeButton_, close_caption, mrCancel);
  closeButton_->SetCancel(true);
  if (read_only) {
    // An OK button left from a drop-down that allowed editing is removed. PositionPopupWindow and
    // the width below take a nil okButton_ to mean that there is one button only.
    if (okButton_) okButton_->Free();
    okButton_ = nullptr;
  } else {
    make(okButton_, "&OK", mrOk);
    // OK stays disabled until something changes; NotePopupChanged enables it.
    okButton_->SetEnabled(popupModified_);
  }
  PopupWindow()->SetMinSysPanelHeight(buttonHeight_ + buttonHeight_ / 3);
  // Keeps the buttons from being squeezed out of the panel. With a button of 60 by 20, two buttons
  // and a scroll bar width of 17 this is (6 + 60) * 2 + 17 + 10 = 159.
  EffectiveBlobProperties()->SetPopupMinWidth((buttonHeight_ / 3 + buttonWidth_) * (okButton_ ? 2 : 1) +
                                              GetSystemMetrics(SM_CXVSCROLL) + buttonHeight_ / 2);
}

void TcxCustomBlobEdit::PositionPopupWindow() {
  // The OK and Close buttons replace the popup's own close button, which the layout then
  // leaves out.
  if (closeButton_) static_cast<TcxCustomEditStyle*>(TcxContainer::Style())->SetPopupCloseButton(false);
  TcxCustomPopupEdit::PositionPopupWindow();
  if (!closeButton_) return;
  // The buttons stand in the system panel, which is at the top when the popup opens upwards,
  // left of a size grip in a right corner.
  TcxCustomEditPopupWindowViewInfo* vi = PopupWindow()->GetPopupViewInfo();
  const TRect c = PopupWindow()->ClientRect();
  const Integer h = buttonHeight_, w = buttonWidth_;
  const bool grip = vi->Sizeable && !vi->SizeGripRect.IsEmpty();
  const TRect g = grip ? vi->SizeGripRect : vi->FrameRect;
  // The right end of the button row: just left of a grip in the right corner, otherwise a margin
  // from the window's right edge that is at least as wide as the left offset of the frame or grip.
  const Integer right = grip && !vi->GripOnLeft() ? g.Left - h / 6 : c.Right - std::max(2 * (h / 6), g.Left);
  const Integer panel = vi->SysPanelHeight;
  const bool at_bottom = vi->PanelAtBottom();
  // Centres the buttons in the panel, shifted by 2 towards the window's outer edge. With a panel
  // of 24 and a height of 18 the top is g.Top + 1, or g.Bottom - 19 at the bottom, so both layouts
  // leave 1 outside.
  const Integer top = at_bottom ? g.Bottom - (panel - h) / 2 + 2 - h : g.Top + (panel - h) / 2 - 2;
  const TAnchors anchors = at_bottom ? TAnchors{akRight, akBottom} : TAnchors{akRight, akTop};
  closeButton_->SetBounds(right - w, top, w, h);
  closeButton_->SetAnchors(anchors);
  if (okButton_) {
    // OK stands left of Close with a gap of h / 3: with right 240, w 60 and h 18, Close starts at
    // 180 and OK at 114, ending at 174.
    okButton_->SetBounds(right - w - h / 3 - w, top, w, h);
    okButton_->SetAnchors(anchors);
  }
}

// Maps a key to the modal result it closes the popup with; 0 means that the key does not close it.
// Escape discards, F4 without Alt and Alt+Up or Alt+Down save or discard by AlwaysSaveData, and
// Enter saves if Ctrl is held or returns are not wanted.
Integer TcxCustomBlobEdit::PopupCloseKeyResult(Word key, TShiftState shift, bool wants_returns) {
  const bool save = EffectiveBlobProperties()->AlwaysSaveData();
  if (key == VK_ESCAPE) return mrCancel;
  if ((key == VK_F4 && !shift.Contains(ssAlt)) || ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)))
    return save ? mrOk : mrCancel;
  if (key == VK_RETURN && (shift.Contains(ssCtrl) || !wants_returns)) return mrOk;
  return 0;
}

void TcxCustomBlobEdit::ClosePopupWithResult(Integer result) {
  TcxCustomEditPopupWindow* w = PopupWindow();
  // The result is stored on the window before the popup finishes, because SavePopupValue reads it
  // from there.
  w->SetModalResult(result);
  // Without the popup's own loop the result is acted on at once.
  if (!w->RunsModalLoop()) w->FinishModal();
}

void TcxCustomBlobEdit::NotePopupChanged() {
  popupModified_ = true;
  // A change may be reported while the editor is being filled, before the buttons exist.
  if (okButton_) okButton_->SetEnabled(true);
}

void TcxCustomBlobEdit::PopupKeyDown(Word& key, TShiftState shift) {
  TcxCustomEdit* editor = PopupEditor();
  // A popup control that is not this edit's own editor gets the base class's key handling.
  if (!editor || EffectiveBlobProperties()->PopupControl() != editor) {
    TcxCustomPopupEdit::PopupKeyDown(key, shift);
    return;
  }
  // Enter closes a picture popup always, a memo popup only when returns are not wanted.
  const bool wants_returns = popupMemo_ && popupMemo_->Properties()->WantReturns();
  if (Integer r = PopupCloseKeyResult(key, shift, wants_returns)) {
    // A key that closed the popup is cleared so that it is not handled a second time.
    key = 0;
    ClosePopupWithResult(r);
  }
}

void TcxBlobEditPopupWindow::ForwardCharToFocus(char32_t c) {
  auto* edit = dynamic_cast<TcxCustomBlobEdit*>(GetOwnerControl());
  TcxPopupMemo* memo = edit ? edit->PopupMemo() : nullptr;
  // With MemoAutoReplace the typed character replaces the whole memo text instead of being
  // inserted. A read-only memo is left to the base class.
  if (memo && edit->EffectiveBlobProperties()->PopupControl() == memo && !memo->Properties()->ReadOnly() &&
      edit->EffectiveBlobProperties()->MemoAutoReplace()) {
    String text;
    AppendUtf8(text, c);
    memo->SetEditValue(Variant(text));
    // Puts the caret behind the new character, so that further typing continues after it.
    memo->SetSelStart(1);
    memo->ModifiedByUser();
    // Marks the popup as changed explicitly; SavePopupValue would otherwise skip the new text if
    // no change event came.
    edit->NotePopupChanged();
    return;
  }
  TcxPopupEditPopupWindow::ForwardCharToFocus(c);
}

void TcxPopupMemo::DoEditKeyDown(Word& key, TShiftState shift) {
  if (BlobEdit) {
    // Closing keys are taken before the memo sees them, so Ctrl+Enter saves instead of adding a
    // line. BlobEdit is tested because the memo can exist without a BLOB edit.
    if (Integer r = BlobEdit->PopupCloseKeyResult(key, shift, Properties()->WantReturns())) {
      key = 0;
      BlobEdit->ClosePopupWithResult(r);
      return;
    }
  }
  TcxMemo::DoEditKeyDown(key, shift);
}

void TcxPopupImage::KeyDown(Word& key, TShiftState shift) {
  if (BlobEdit) {
    // A picture has no use for returns, so a plain Enter closes with OK. The base class still runs
    // afterwards but sees key 0.
    if (Integer r = BlobEdit->PopupCloseKeyResult(key, shift, false)) {
      key = 0;
      BlobEdit->ClosePopupWithResult(r);
    }
  }
  TcxImage::KeyDown(key, shift);
}

// Copies the popup's content into the edit value if it was changed and the popup was not
// cancelled. OK always qualifies; a result that is neither OK nor cancel qualifies only with
// AlwaysSaveData.
void TcxCustomBlobEdit::SavePopupValue() {
  if (!PopupEditor() || !popupModified_) return;
  TcxCustomBlobEditProperties* p = EffectiveBlobProperties();
  const TModalResult r = PopupWindow()->ModalResult();
  if (!(r == mrOk || (r != mrCancel && p->AlwaysSaveData()))) return;
  // Asked last, since CanModify may run the editing handler, which is not wanted when there is
  // nothing to save.
  if (!CanModify()) return;
  if (popupMemo_) {
    InternalSetEditValue(Variant(popupMemo_->Lines()->Text()), true);
  } else {
    TGraphic* graphic = popupImage_->Picture()->Graphic();
    // Remembers the class of the saved graphic; an empty picture resets it to nil.
    lastPictureClass_ = graphic ? graphic->ClassType() : nullptr;
    InternalSetEditValue(popupImage_->EditValue(), true);
  }
  SetModifiedFlag(true);
  SetChangedSinceEnter(true);
  // Cleared once the value is stored, so a second call during the same closing returns at the top:
  // both PopupImageClosed and PopupWindowClosed come here.
  popupModified_ = false;
  if (popupImage_) PictureSaved();
  // Posting comes after the picture events, and only if the value can be posted and passes
  // validation.
  if (p->ImmediatePost() && CanPostEditValue() && ValidateEdit(true)) PostEditValue();
}

void TcxCustomBlobEdit::PopupEditorEditing(TObject*, bool& allow) { allow = IsEditableEffective(); }

// The edit's own properties are asked first. With a repository item the effective properties are
// the item's, so its handler runs as a second one.
void TcxCustomBlobEdit::FireAssignPicture(TPicture* picture) {
  if (BlobProperties()->OnAssignPicture) BlobProperties()->OnAssignPicture(this, picture);
  if (RepositoryItem() && EffectiveBlobProperties()->OnAssignPicture)
    EffectiveBlobProperties()->OnAssignPicture(this, picture);
}

void TcxCustomBlobEdit::PictureSaved() {
  // Handlers of OnAssignPicture may touch the edit; value changes stay locked until they return or
  // raise.
  LockEditValueChanges(true);
  {
    Finally unlock{[this] { LockEditValueChanges(false); }};
    FireAssignPicture(popupImage_->Picture());
  }
  // CanModify runs the editing handler, which may raise: the modified state comes back.
  PushModifiedState();
  Finally pop{[this] { PopModifiedState(); }};
  // The flag is cleared only for the CanModify call, whose answer is not used here; the saved
  // state returns at the end of the scope.
  SetModifiedFlag(false);
  CanModify();
}

void TcxCustomBlobEdit::PopupWindowClosed() {
  // Change events are held back while the value is saved and the popup closes, and released also
  // when either raises.
  LockChangeEvents(true);
  {
    Finally unlock{[&] { LockChangeEvents(false); }};
    SavePopupValue();
    TcxCustomPopupEdit::PopupWindowClosed();
  }
  // Repaints from the new value: the icon may change from the null one to the filled one, or the
  // text may differ.
  RefreshStateAtCursor(false);
}

// ---- unit start -------------------------------------------------------------------------------------

void InitializeCxBlobEdit() {
  // Called from the constructors and from BlobImages(), so it has to be cheap to repeat, and the
  // start code must run only once: CreateBlobImages would overwrite a live list.
  InitUnit(
      "cxBlobEdit",
      [] {
        InitializeCxImage();  // registers the pictures of editors-extra/resources
        InitializeCxPopupEdit();
        RegisterEditorClasses(TcxBlobEdit::StaticClass(), TcxBlobEditProperties::StaticClass(),
                              TcxEditRepositoryBlobItem::StaticClass(), "BlobEdit|Represents the BLOB editor");
        RegisterClass(TcxPopupImage::StaticClass());
        CreateBlobImages();
      },
      [] {
        // The editor is unregistered before its icons are freed, so it is no longer on offer when
        // they go.
        UnregisterEditorClasses(TcxBlobEditProperties::StaticClass());
        FreeAndNil(blobImages);
      });
}

}  // namespace korvan

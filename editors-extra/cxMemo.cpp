/*
 * Implements a multi-line text editor: its properties, the measuring and cutting of its display
 * text, the inner edit window and the filter helper. PropertiesChanged carries the properties to
 * the inner memo, while the view data reads them for sizes and drawing flags. Key messages reach
 * the inner memo, which passes them to the owning memo's events; changed text flows back into the
 * edit value, and textSetting_ stops that write from echoing. Scroll bar updates are posted and
 * merged through scrollUpdatePosted_. Handlers may free a control, so weak references are tested
 * after calls that can run them.
 */
#include "editors-extra/cxMemo.h"

#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "user/WinUser.h"
#include "vcl/Clipbrd.h"
#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomMemoProperties)
KORVAN_IMPLEMENT_CLASS(TcxCustomMemoViewData)
KORVAN_IMPLEMENT_CLASS(TcxCustomMemoViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomInnerMemoHelper)
KORVAN_IMPLEMENT_CLASS(TcxCustomInnerMemo)
KORVAN_IMPLEMENT_CLASS(TcxCustomMemo)
KORVAN_IMPLEMENT_CLASS(TcxFilterMemoHelper)
KORVAN_IMPLEMENT_CLASS(TcxEditRepositoryMemoItem)

namespace {
using TMemoProps = TcxCustomMemoProperties;
// The published getters receive a const object, while Alignment(), MaxLength() and ReadOnly() are
// called on a non-const one; this bridges the two for reading.
TMemoProps* Mutable(const TMemoProps* p) { return const_cast<TMemoProps*>(p); }
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxMemoProperties) {
  p.Object("Alignment", [](const TMemoProps* o) { return Mutable(o)->Alignment(); }, &TMemoProps::SetAlignment,
           TcxEditAlignment::StaticClass())
      .Stored(&TMemoProps::IsAlignmentStored);
  p.Object("AssignedValues", &TMemoProps::AssignedValues, &TcxMemoProperties::SetTextAssignedValues,
           TcxTextEditPropertiesValues::StaticClass());
  // This default has to agree with the constructor, which switches AutoSelect off.
  p.Bool("AutoSelect", &TMemoProps::AutoSelect, &TMemoProps::SetAutoSelect).Default(false);
  p.Enum("CharCase", &TMemoProps::CharCase, &TMemoProps::SetCharCase, EditCharCaseTypeInfo()).Default(ecNormal);
  p.Int("ClearKey", &TMemoProps::ClearKey, &TMemoProps::SetClearKey).Default(0);
  p.Bool("HideSelection", &TMemoProps::HideSelection, &TMemoProps::SetHideSelection).Default(true);
  p.Enum("ImeMode", &TMemoProps::ImeMode, &TMemoProps::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TMemoProps::ImeName, &TMemoProps::SetImeName);
  // There is no fixed default to compare with, so IsMaxLengthStored alone decides whether the
  // value is written; ReadOnly works the same way.
  p.Int("MaxLength", [](const TMemoProps* o) { return Mutable(o)->MaxLength(); }, &TMemoProps::SetMaxLength)
      .NoDefault()
      .Stored(&TMemoProps::IsMaxLengthStored);
  p.Bool("OEMConvert", &TMemoProps::OEMConvert, &TMemoProps::SetOEMConvert).Default(false);
  p.Bool("ReadOnly", [](const TMemoProps* o) { return Mutable(o)->ReadOnly(); }, &TMemoProps::SetReadOnly)
      .NoDefault()
      .Stored(&TMemoProps::IsReadOnlyStored);
  p.Enum("ScrollBars", &TMemoProps::ScrollBars, &TMemoProps::SetScrollBars, ScrollStyleTypeInfo()).Default(ssNone);
  p.Int("VisibleLineCount", &TMemoProps::VisibleLineCount, &TMemoProps::SetVisibleLineCount).Default(0);
  p.Bool("WantReturns", &TMemoProps::WantReturns, &TMemoProps::SetWantReturns).Default(true);
  p.Bool("WantTabs", &TMemoProps::WantTabs, &TMemoProps::SetWantTabs).Default(false);
  p.Bool("WordWrap", &TMemoProps::WordWrap, &TMemoProps::SetWordWrap).Default(true);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxMemo) {
  p.Enum("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
  p.Object("Lines", &TcxCustomMemo::Lines, &TcxCustomMemo::SetLines, TStrings::StaticClass());
  p.Object("Properties", &TcxMemo::Properties, &TcxMemo::SetProperties, TcxMemoProperties::StaticClass());
}

// ---- properties -----------------------------------------------------------------------------------

TcxCustomMemoProperties::TcxCustomMemoProperties(TPersistent* owner) : TcxCustomTextEditProperties(owner) {
  // The control's constructor makes the same call, so InitializeCxMemo has to tolerate being
  // called again. It comes first so that the unit is started before any memo object is set up.
  InitializeCxMemo();
  Alignment()->SetVert(taTopJustify);
  SetAutoSelect(false);
}

// A source that is not a memo's properties gives only what the text edit base accepts. For a memo
// source, the update bracket joins the base's changes and the five setters, and Finally closes it
// even when one of them throws.
void TcxCustomMemoProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomMemoProperties*>(source);
  if (!s) {
    TcxCustomTextEditProperties::Assign(source);
    return;
  }
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    TcxCustomTextEditProperties::Assign(source);
    SetScrollBars(s->scrollBars_);
    SetVisibleLineCount(s->visibleLineCount_);
    SetWantReturns(s->wantReturns_);
    SetWantTabs(s->wantTabs_);
    SetWordWrap(s->wordWrap_);
  }
}

TClass TcxCustomMemoProperties::GetContainerClass() { return TcxMemo::StaticClass(); }

TcxCustomEditViewData* TcxCustomMemoProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                               bool hide_display_text) {
  auto* data = new TcxCustomMemoViewData(this, style, is_inplace);
  data->InitFromProperties();
  data->HideDisplayText = hide_display_text;
  return data;
}

TcxCustomEditViewInfo* TcxCustomMemoProperties::CreateViewInfo() { return new TcxCustomMemoViewInfo(); }

// Counts characters in n but bytes in off: a two-byte letter adds 1 to n and 2 to off. For
// example, "ab", CR, LF, "cd" is cut to "ab", and a text that begins with a line break becomes
// empty.
void CutMemoDisplayText(String& text) {
  // Within the first 250 characters: up to the first line break; never a split character.
  size_t off = 0;
  for (Integer n = 0; off < text.size() && n < cxMemoMaxDisplayTextLength; ++n) {
    if (text[off] == '\r' || text[off] == '\n') break;
    // Steps at least one byte, so a byte that starts no valid sequence cannot hold the loop in
    // place.
    off += std::max<size_t>(1, Utf8SequenceLength(text, off));
  }
  // A sequence broken off at the end of the text could carry off past the size, and resize would
  // then lengthen the text.
  text.resize(std::min(off, text.size()));
}

// Only a caller that asks for the whole text gets the lines after the first; the last parameter is
// ignored and the base is given false for it.
String TcxCustomMemoProperties::ValueToDisplayText(const Variant& edit_value, bool whole_text, bool) {
  String text = TcxCustomTextEditProperties::ValueToDisplayText(edit_value, whole_text, false);
  if (!whole_text) CutMemoDisplayText(text);
  return text;
}

Integer TcxCustomMemoProperties::TextFlags() {
  // Indexed by the ordinal of the horizontal alignment, so the entries must stay in the order
  // left, right, centre.
  static const Integer kHorz[] = {tofLeft, tofRight, tofCenterHorz};
  Integer flags = kHorz[Alignment()->Horz()] | tofKeepLeftInside | tofExpandTabs | tofCompleteRowsOnly;
  // A horizontal bar means that long lines scroll instead of wrapping, so WordWrap has no effect
  // on drawing with ssHorizontal or ssBoth.
  if (wordWrap_ && (scrollBars_ == ssNone || scrollBars_ == ssVertical)) flags |= tofWordBreak | tofCharBreak;
  return flags;
}

// ---- view data and view info ---------------------------------------------------------------------

void TcxCustomMemoViewData::FillDisplayText(TcxCanvas* canvas, const Variant& edit_value,
                                            TcxCustomEditViewInfo* view_info) {
  TcxCustomTextEditViewData::FillDisplayText(canvas, edit_value, view_info);
  // A cell shows the display text; an editor control shows its whole text in the inner memo.
  if (!Edit) CutMemoDisplayText(static_cast<TcxCustomTextEditViewInfo*>(view_info)->Text);
}

void TcxCustomMemoViewData::GetTextInsets(TRect& insets) {
  insets = IsInplace ? TRect(1, 1, 1, 1) : TRect(1, 1, 1, 3);
}

// A positive VisibleLineCount sets the limit; 0 leaves it to the text edit's rule.
Integer TcxCustomMemoViewData::GetMaxLineCount() {
  const Integer n = MemoProperties()->VisibleLineCount();
  return n > 0 ? n : TcxCustomTextEditViewData::GetMaxLineCount();
}

// Sums opposite insets, which gives 2 by 2 in place and 2 by 4 for a standalone memo.
void TcxCustomMemoViewData::GetBorderSizes(TSize& size) {
  TRect insets;
  GetTextInsets(insets);
  size = TSize(insets.Left + insets.Right, insets.Top + insets.Bottom);
}

// Bar height is added only for a real control, since a painted cell has no scroll bars. The
// minimum height makes room for the asked rows: 3 rows of 13 pixels in a standalone memo need 4 +
// 39 = 43. A larger minimum that is already set is kept.
void TcxCustomMemoViewData::GetEditSize(TcxCanvas* canvas, bool is_inplace, const TcxEditSizeProperties& request,
                                        TSize& min_content_size, TcxCustomEditViewInfo* view_info, TSize& size) {
  TcxCustomTextEditViewData::GetEditSize(canvas, is_inplace, request, min_content_size, view_info, size);
  const TScrollStyle bars = MemoProperties()->ScrollBars();
  if (Edit && (bars == ssHorizontal || bars == ssBoth)) size.cy += GetSystemMetrics(SM_CYHSCROLL);
  const Integer lines = MemoProperties()->VisibleLineCount();
  if (lines > 0 && canvas) {
    // The height is measured in the canvas's current font, so the style's font has to be applied
    // first.
    if (TFont* font = StyleFont()) canvas->ApplyFont(font);
    TSize borders;
    GetBorderSizes(borders);
    min_content_size.cy = std::max(min_content_size.cy, borders.cy + lines * canvas->MeasureTextHeight("Zg"));
  }
}

// Calls TcxCustomEditViewData's version and not the text edit's, because the text is measured here
// with the memo's own flags and with VisibleLineCount as the line limit.
void TcxCustomMemoViewData::GetEditContentSize(TcxCanvas* canvas, const Variant& edit_value,
                                               const TcxEditSizeProperties& request, TSize& size) {
  TcxCustomEditViewData::GetEditContentSize(canvas, edit_value, request, size);
  String text;
  EditValueToDisplayText(edit_value, text);
  TSize measured;
  MeasureTextContent(canvas, this, text, measured, true, MemoProperties()->VisibleLineCount(), request,
                     GetDrawTextFlags());
  EnlargeSize(size, measured);
}

void TcxCustomMemoViewInfo::DrawText(TcxCanvas* canvas) {
  if (Text.empty()) return;
  // The rows laid out by the text view info, in the memo's flags; no selection bar.
  TcxCustomTextEditViewInfo::DrawText(canvas);
}

// ---- inner memo -----------------------------------------------------------------------------------

TcxCustomInnerMemoHelper::TcxCustomInnerMemoHelper(TcxCustomInnerMemo* memo)
    : TcxInterfacedPersistent(nullptr), memo_(memo) {}

// The helper stores no settings. It reads and writes through the inner memo's multi-line part, so
// there is no second copy to keep in step. The inner memo owns the helper, and memo_ points back
// to it.
TPoint TcxCustomInnerMemoHelper::GetCaretPos() { return memo_->MultiLine()->CaretPos(); }
TStrings* TcxCustomInnerMemoHelper::GetLines() { return memo_->MultiLine()->Lines(); }
TScrollStyle TcxCustomInnerMemoHelper::GetScrollBars() { return memo_->MultiLine()->ScrollBars(); }
bool TcxCustomInnerMemoHelper::GetWantReturns() { return memo_->MultiLine()->WantReturns(); }
bool TcxCustomInnerMemoHelper::GetWantTabs() { return memo_->MultiLine()->WantTabs(); }
bool TcxCustomInnerMemoHelper::GetWordWrap() { return memo_->MultiLine()->WordWrap(); }
void TcxCustomInnerMemoHelper::SetCaretPos(const TPoint& value) {
  // The start of row Y, then X characters on.
  const Integer start = Integer(memo_->Perform(EM_LINEINDEX, WPARAM(value.Y)));
  // Equal ends leave an empty selection, so any selected text is deselected. If row 2 starts at
  // character 10, the position (3, 2) gives 13 for both.
  memo_->Perform(EM_SETSEL, WPARAM(start + value.X), start + value.X);
}
void TcxCustomInnerMemoHelper::SetScrollBars(TScrollStyle value) { memo_->MultiLine()->SetScrollBars(value); }
void TcxCustomInnerMemoHelper::SetWantReturns(bool value) { memo_->MultiLine()->SetWantReturns(value); }
void TcxCustomInnerMemoHelper::SetWantTabs(bool value) { memo_->MultiLine()->SetWantTabs(value); }
void TcxCustomInnerMemoHelper::SetWordWrap(bool value) { memo_->MultiLine()->SetWordWrap(value); }

TcxCustomInnerMemo::TcxCustomInnerMemo(TComponent* owner) : TcxCustomInnerTextEdit(owner) {
  // Has to come before any use of MultiLine(), on which the helper's methods and the key handling
  // rely.
  MakeMultiLine();
  memoHelper_ = MakeOwned<TcxCustomInnerMemoHelper>(this);
  SetParentColor(true);
}

TcxCustomInnerMemo::~TcxCustomInnerMemo() = default;

// Gives null when the owner is not a memo, so each caller tests the result before using it.
TcxCustomMemo* TcxCustomInnerMemo::OwnerMemo() const { return dynamic_cast<TcxCustomMemo*>(Owner()); }

void TcxCustomInnerMemo::CreateWnd() {
  // The window takes the text the memo already holds: that is no new value.
  ++textSetting_;
  {
    // A counter and not a flag, because the WM_SETTEXT case raises it too and the two can nest. It
    // drops back even when creating the window throws.
    Finally restore{[&] { --textSetting_; }};
    TcxCustomInnerTextEdit::CreateWnd();
  }
  if (TcxCustomMemo* memo = OwnerMemo()) memo->RefreshScrollBars();
}

// Rows start at the inner memo's left edge: the memo places it at its text rectangle.
void TcxCustomInnerMemo::AdjustMargins() { SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0); }

// A Tab that the memo does not want is cleared before the owner's events see it. The owner's
// handlers may clear the key as well, and a key that ends as 0 is marked consumed and goes no
// further. What is left goes straight to TCustomEdit.
void TcxCustomInnerMemo::KeyPress(char32_t& key) {
  SetKeyConsumed(false);
  TcxCustomMemo* memo = OwnerMemo();
  if (key == U'\t' && !MultiLine()->WantTabs()) key = 0;
  TWeakRef<TcxCustomInnerMemo> self(this);
  if (key != 0 && memo) {
    memo->InnerKeyPress(key);
    if (!self || IsFreed()) return;
  }
  // In place, Esc belongs to the host.
  if (key == 27 && memo && memo->InPlace()) key = 0;
  if (key == 0) {
    SetKeyConsumed(true);
    return;
  }
  TCustomEdit::KeyPress(key);
}

// The key is tested for 0 twice: first for an unwanted Tab, which the owner never sees, and again
// after the owner's handler, which may have cleared it.
void TcxCustomInnerMemo::KeyUp(Word& key, TShiftState shift) {
  if (key == VK_TAB && !MultiLine()->WantTabs()) key = 0;
  if (key == 0) {
    SetKeyConsumed(true);
    return;
  }
  SetKeyConsumed(false);
  if (TcxCustomMemo* memo = OwnerMemo()) {
    TWeakRef<TcxCustomInnerMemo> self(this);
    memo->InnerKeyUp(key, shift);
    if (!self || IsFreed()) return;
  }
  if (key == 0) {
    SetKeyConsumed(true);
    return;
  }
  TCustomEdit::KeyUp(key, shift);
}

// In place, Tab is claimed unless Ctrl is down (a negative key state). A standalone memo without
// WantTabs gives Tab up, so the form can move the focus. The Esc rule applies only while Dispatch
// has escDown_ set.
void TcxCustomInnerMemo::WMGetDlgCode(TMessage& m) {
  TcxCustomInnerTextEdit::WMGetDlgCode(m);
  TcxCustomMemo* memo = OwnerMemo();
  if (!memo) return;
  if (memo->IsInplaceForPaint() && GetKeyState(VK_CONTROL) >= 0) m.Result |= DLGC_WANTTAB;
  else if (!MultiLine()->WantTabs() && !memo->InPlace()) m.Result &= ~DLGC_WANTTAB;
  // Esc goes on to the form or the host.
  if (escDown_) m.Result &= ~DLGC_WANTALLKEYS;
}

void TcxCustomInnerMemo::Dispatch(TMessage& m) {
  TcxCustomMemo* memo = OwnerMemo();
  switch (m.Msg) {
    case WM_KEYDOWN: {
      // Without an owning memo there are no events to serve, so the message takes the common path
      // below the switch.
      if (!memo) break;
      // The change count and the selection tell whether the key did anything (the text itself
      // is not copied: a key must not cost the whole text).
      const Integer changes = MultiLine()->ChangeCount();
      // Taken before the key is handled; the comparison after the dispatch depends on these being
      // the old values.
      const Integer start = TCustomEdit::SelStart(), length = TCustomEdit::SelLength();
      SetKeyConsumed(false);
      TWeakRef<TcxCustomInnerMemo> self(this);
      TWeakRef<TcxCustomMemo> memo_ref(memo);
      // Raised only around the dispatch, so that WMGetDlgCode can tell that it is being asked
      // about Esc. It must not be lowered once this object is freed, hence the test in between.
      escDown_ = m.WParam == VK_ESCAPE;
      TCustomEdit::Dispatch(m);
      if (!self || IsFreed() || !memo_ref) return;
      escDown_ = false;
      memo->PostScrollBarsUpdateOnce();
      const Word key = Word(m.WParam);
      // Picks out keys that had no effect. Right at the end of the text leaves the selection start
      // and the change count as they were, so the event fires; Right in mid-text moves the start
      // from 4 to 5, so it does not. Up and Down are left out in any case.
      if (!KeyConsumed() && key != 0 && key != VK_UP && key != VK_DOWN && changes == MultiLine()->ChangeCount() &&
          start == TCustomEdit::SelStart() && length == TCustomEdit::SelLength()) {
        Word k = key;
        memo->FireTrailingKeyEvent(k, KeyDataToShiftState(m.LParam));
        // Hands the key back as the handler left it, so a cleared key shows as 0 to whoever looks
        // at the message next.
        m.WParam = k;
      }
      return;
    }
    case WM_CHAR: {
      if (!memo) break;
      SetKeyConsumed(false);
      TWeakRef<TcxCustomMemo> memo_ref(memo);
      TCustomEdit::Dispatch(m);
      if (memo_ref) memo->SetLookupTextChange(false);
      return;
    }
    case EM_REPLACESEL: {
      // An LF CR pair becomes two line breaks; CR LF and single breaks stay.
      String text = m.LParam ? String(reinterpret_cast<const char*>(m.LParam)) : String();
      String fixed;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r') {
          fixed += "\r\n\r\n";
          ++i;
        } else {
          fixed += text[i];
        }
      }
      TWeakRef<TcxCustomMemo> memo_ref(memo);
      TCustomEdit::Dispatch(m = TMessage{m.Msg, m.WParam, reinterpret_cast<LPARAM>(fixed.c_str()), 0});
      // A replaced selection changes the text without a key press, so the edit value is brought up
      // to date here.
      if (memo && memo_ref) memo->UpdateEditValueFromDisplay();
      return;
    }
    case WM_SETTEXT: {
      // Text set on the window from outside becomes the memo's value.
      TWeakRef<TcxCustomMemo> memo_ref(memo);
      TcxCustomInnerTextEdit::Dispatch(m);
      if (!memo || !memo_ref || textSetting_ > 0) return;
      // Setting the value can write its text back to this window. The raised counter makes that
      // nested WM_SETTEXT return early instead of setting the value again.
      ++textSetting_;
      TWeakRef<TcxCustomInnerMemo> self(this);
      {
        // Setting the value may run handlers that free the inner memo, and its counter must then
        // be left alone.
        Finally restore{[&] { if (self && !IsFreed()) --textSetting_; }};
        memo->SetInternalEditValue(Variant(Text()));
      }
      return;
    }
    case WM_SETFONT:
      TcxCustomInnerTextEdit::Dispatch(m);
      // A new font may bring margins of its own, so they are set back to zero to keep the rows at
      // the left edge.
      if (HandleAllocated()) AdjustMargins();
      return;
    default: break;
  }
  TcxCustomInnerTextEdit::Dispatch(m);
}

// ---- memo control ---------------------------------------------------------------------------------

TcxCustomMemo::TcxCustomMemo(TComponent* owner, TClass properties_class)
    : TcxCustomTextEdit(owner, false, properties_class, TcxCustomInnerMemo::StaticClass()) {
  InitializeCxMemo();
  SetBounds(Left(), Top(), 185, 89);
  // Brings the newly made inner memo into line with the properties, which have had no change to
  // announce yet.
  PropertiesChanged(GetEffectiveProperties());
}

// Without a usable inner memo, or with properties of another class, only the text edit base
// reacts. Otherwise the inner memo gets its settings before the base runs, and the scroll bar
// update is posted last, when both are done.
void TcxCustomMemo::PropertiesChanged(TcxCustomEditProperties* properties) {
  TcxCustomInnerMemo* inner = InnerMemo();
  auto* memo_properties = dynamic_cast<TcxCustomMemoProperties*>(properties);
  if (!inner || !memo_properties || IsInnerEditUnavailable()) {
    TcxCustomTextEdit::PropertiesChanged(properties);
    return;
  }
  IcxInnerMemo* m = inner->GetInnerMemo();
  if (m->GetScrollBars() != memo_properties->ScrollBars()) {
    // Both windows are made anew with the bars; the painted bars follow the inner memo's.
    scrollBarsApplied_ = true;
    SyncScrollPartsExistence();
    // The painted bars take the look and feel of the memo's style.
    for (TcxControlScrollBar* bar : {HorizontalBar(), VerticalBar()})
      if (bar) bar->LookAndFeel()->AttachToMaster(LookAndFeelObject());
    m->SetScrollBars(memo_properties->ScrollBars());
    // Needed only when a window exists; one created later picks up the new bars by itself.
    if (HandleAllocated()) RecreateWnd();
  }
  m->SetWantReturns(memo_properties->WantReturns());
  m->SetWantTabs(memo_properties->WantTabs());
  m->SetWordWrap(memo_properties->WordWrap());
  TcxCustomTextEdit::PropertiesChanged(properties);
  PostScrollBarsUpdate();
}

// Stays false until a change of the bars has reached the inner memo, even when the properties
// already ask for them.
bool TcxCustomMemo::WantsScrollBars() {
  return scrollBarsApplied_ && EffectiveMemoProperties()->ScrollBars() != ssNone;
}

// The painted bars lie over the inner memo's own, so the view info must not set aside room for
// them a second time.
void TcxCustomMemo::FillViewInfoState(TcxCustomEditViewData* view_data) {
  TcxCustomTextEdit::FillViewInfoState(view_data);
  view_data->HScrollBarHeight = 0;
  view_data->VScrollBarWidth = 0;
}

// Another font changes the row height and so how much text fits, which the bars have to reflect.
void TcxCustomMemo::HandleFontChange() {
  TcxCustomTextEdit::HandleFontChange();
  RefreshScrollBars();
}

// The height can follow the rows only when a row count is given; in place, the memo does not size
// itself.
bool TcxCustomMemo::CanAutoHeight() { return !InPlace() && EffectiveMemoProperties()->VisibleLineCount() >= 1; }

// Ctrl+Enter breaks the line even when WantReturns is off. Tab depends on WantTabs alone, whatever
// the shift state.
bool TcxCustomMemo::ConsumesKey(Word key, TShiftState shift) {
  TcxCustomMemoProperties* p = EffectiveMemoProperties();
  if (key == VK_RETURN) return p->WantReturns() || shift.Contains(ssCtrl);
  return key == VK_TAB && p->WantTabs();
}

bool TcxCustomMemo::IsEditingKey(Word key, TShiftState shift) {
  return TcxCustomTextEdit::IsEditingKey(key, shift) || ConsumesKey(key, shift);
}

// A character carries no shift state, so Ctrl is read from the keyboard. Both 13 and 10 are tested
// because Ctrl+Enter arrives as 10.
bool TcxCustomMemo::IsEditingChar(char32_t c) {
  if (TcxCustomTextEdit::IsEditingChar(c)) return true;
  TShiftState shift;
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  return (c == 13 || c == 10) ? ConsumesKey(VK_RETURN, shift) : c == 9 && ConsumesKey(VK_TAB, shift);
}

void TcxCustomMemo::KeyDown(Word& key, TShiftState shift) {
  // In place, a line-breaking Enter bypasses the key events (the host never sees it).
  if (InPlace() && key == VK_RETURN && shift.Contains(ssCtrl) != EffectiveMemoProperties()->WantReturns()) {
    DoEditKeyDown(key, shift);
    return;
  }
  TcxCustomTextEdit::KeyDown(key, shift);
}

// The base goes first and may clear the key, in which case the Ctrl+A test fails. Otherwise Ctrl+A
// selects everything, fires the trailing event and is cleared so that nothing handles it again. An
// empty memo lets the key pass.
void TcxCustomMemo::DoEditKeyDown(Word& key, TShiftState shift) {
  TWeakRef<TcxCustomMemo> self(this);
  TcxCustomTextEdit::DoEditKeyDown(key, shift);
  if (!self || IsFreed()) return;
  if ((key & 0xFF) == 'A' && shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt) &&
      Lines()->Count() > 0) {
    InnerMemo()->SelectAll();
    FireTrailingKeyEvent(key, shift);
    key = 0;
  }
}

bool TcxCustomMemo::SendActivationKey(char32_t key) {
  // Enter activates without typing a line break; any other key types itself.
  if (key == 13) return false;
  return TcxCustomTextEdit::SendActivationKey(key);
}

// While the user is editing, the edit value is left to the normal editing path. In other cases the
// text becomes the value at once, and the modified flag is cleared because the change did not come
// from the user.
void TcxCustomMemo::SyncAfterInnerChange() {
  if (Focused() && UserChange()) return;
  UpdateEditValueFromDisplay();
  SetModifiedFlag(false);
}

// The length limit and the CanModify test apply only while the memo has the focus, so a program
// can insert into an unfocused memo freely. With a MaxLength of 10 and the selection starting at
// 7, the room is 3, so "abcdef" goes in as "abc".
void TcxCustomMemo::InsertText(const String& input) {
  TcxCustomInnerMemo* inner = InnerMemo();
  if (!inner) return;
  String text = input;
  const Integer max_length = EffectiveMemoProperties()->MaxLength();
  if (Focused() && max_length > 0) {
    // Characters before the selection plus the inserted ones, never bytes.
    const Integer before = inner->TCustomEdit::SelStart();
    const Integer room = max_length - before;
    if (room <= 0) return;
    if (CharCount(text) > room) {
      size_t off = 0;
      // Turns the room in characters into a byte offset, so that the cut falls between characters.
      for (Integer n = 0; n < room && off < text.size(); ++n) off += std::max<size_t>(1, Utf8SequenceLength(text, off));
      text.resize(off);
    }
  }
  if (Focused() && !CanModify()) return;
  inner->SetSelText(text);
  SyncAfterInnerChange();
}

// Takes the same path as typed-in inserts, so the length limit and the CanModify test hold here
// too.
void TcxCustomMemo::ReplaceSelection(const String& text) { InsertText(text); }

void TcxCustomMemo::PasteFromClipboard() {
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  InsertText(Clipboard()->AsText());
}

// An empty selection returns before the sync, so the modified flag stays as it was.
void TcxCustomMemo::ClearSelectionText() {
  TcxCustomInnerMemo* inner = InnerMemo();
  if (!inner || inner->TCustomEdit::SelLength() == 0) return;
  if (Focused() && !CanModify()) return;
  inner->ClearSelection();
  SyncAfterInnerChange();
}

// Copying has to come first, since clearing takes the selection away. Whether the text may be
// removed is decided in ClearSelectionText.
void TcxCustomMemo::CutToClipboard() {
  TcxCustomInnerMemo* inner = InnerMemo();
  if (!inner || inner->TCustomEdit::SelLength() == 0) return;
  inner->CopyToClipboard();
  ClearSelectionText();
}

void TcxCustomMemo::Loaded() {
  // Lines read from form text are the memo's value.
  const bool has_lines = InnerMemo() && Lines()->Count() > 0;
  // Taken before the base's Loaded, which may put the edit value's text in place of the lines that
  // were read.
  const String text = has_lines ? Text() : String();
  TWeakRef<TcxCustomMemo> self(this);
  TcxCustomTextEdit::Loaded();
  if (!self || IsFreed() || !has_lines) return;
  Variant value;
  DisplayToEditValue(Variant(text), value, InEditingMode());
  SetInternalEditValue(value);
}

void TcxCustomMemo::AdjustInnerEditPosition() {
  TcxCustomInnerMemo* inner = InnerMemo();
  // Setting the bounds can lead back here, so the flag stops a second pass inside the first.
  if (!inner || inAdjust_) return;
  inAdjust_ = true;
  TRect r = GetEditViewInfo() ? GetEditViewInfo()->ClientArea : ClientRect();
  // The inner memo's rows start where a cell's rows are drawn.
  r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  if (inner->BoundsRect() != r) inner->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  inAdjust_ = false;
}

// Many changes in a row cost one posted message, because the flag stays up until WndProc sees the
// update arrive. Without a window nothing is posted and the flag stays down, so a later call can
// still post.
void TcxCustomMemo::PostScrollBarsUpdateOnce() {
  if (scrollUpdatePosted_ || !HandleAllocated()) return;
  scrollUpdatePosted_ = true;
  PostScrollBarsUpdate();
}

void TcxCustomMemo::DataChanged() {
  TcxCustomTextEdit::DataChanged();
  PostScrollBarsUpdateOnce();
}

void TcxCustomMemo::WndProc(TMessage& m) {
  // A posted update is lost with a window made anew.
  if (m.Msg == DXM_UPDATESCROLLBARS || m.Msg == WM_CREATE) scrollUpdatePosted_ = false;
  TcxCustomTextEdit::WndProc(m);
  switch (m.Msg) {
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case CM_WININICHANGE:  // the settings-change notification (the platform's WM_SETTINGCHANGE)
      PostScrollBarsUpdateOnce();
      break;
    case WM_COMMAND:
      // The inner memo reports its own scrolling this way, and the painted bars follow at once
      // instead of through a posted update.
      if (HIWORD(m.WParam) == EN_HSCROLL || HIWORD(m.WParam) == EN_VSCROLL) RefreshScrollBars();
      break;
    case DXM_UPDATESCROLLBARS:
      // The painted bars lie over the inner memo's own.
      if (WantsScrollBars()) RaiseScrollParts();
      break;
    default: break;
  }
}

// ---- filter helper ----------------------------------------------------------------------------------

void TcxFilterMemoHelper::SupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                             TcxFilterControlOperators& operators, bool) const {
  // The same four operators are given whatever the properties and value type are, and they replace
  // what the set held before.
  operators = {fcoLike, fcoNotLike, 9, 10};  // like, not like, is blank, is not blank
}

// ---- unit start -------------------------------------------------------------------------------------

void InitializeCxMemo() {
  // The text edit unit starts first because the memo classes build on it. The stop function takes
  // back the registration of the properties and the filter helper.
  InitUnit(
      "cxMemo",
      [] {
        InitializeCxTextEdit();
        RegisterEditorClasses(
            TcxMemo::StaticClass(), TcxMemoProperties::StaticClass(), TcxEditRepositoryMemoItem::StaticClass(),
            "Memo|Represents an edit control that allows editing memo data", TcxFilterMemoHelper::StaticClass());
      },
      [] { UnregisterEditorClasses(TcxMemoProperties::StaticClass(), TcxFilterMemoHelper::StaticClass()); });
}

}  // namespace korvan

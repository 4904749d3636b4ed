// The text kind: its properties (display texts from values with formats, providers and
// ranges, case and password echo, lookup items) and its view data and view info, which lay
// out and paint text cells and text editors.
#pragma once

#include <bitset>

#include "editors/cxDrawTextUtils.h"
#include "editors/cxEdit.h"
#include "editors/cxFormats.h"
#include "rtl/SysUtils.h"
#include "vcl/StdCtrls.h"

namespace korvan {

enum TcxEditEchoMode { eemNormal, eemPassword };
// How a user may change the text. The base GetEditingStyle yields just tesFreeText or tesNoTyping,
// chosen by hideCursor_; the two list styles can come only from a kind that overrides it.
enum TcxTextEditingStyle { tesFreeText, tesListOrText, tesListOnly, tesNoTyping };
enum TcxTextEditViewStyle { vsNormal, vsHideCursor, vsButtonsOnly, vsButtonsAutoWidth };

using TcxNewLookupDisplayTextEvent = TEvent<void(TObject* sender, const String& text)>;

// Records which settings were given explicitly, apart from the settings' values. The flags are
// needed because a value alone cannot tell: a maximum of 0 may be a real bound or the untouched
// initial value, and an empty format may be a deliberate choice.
class TcxTextEditPropertiesValues : public TcxCustomEditPropertiesValues {
  KORVAN_CLASS(TcxTextEditPropertiesValues, TcxCustomEditPropertiesValues)

 public:
  using TcxCustomEditPropertiesValues::TcxCustomEditPropertiesValues;
  void Assign(TPersistent* source) override;
  void RestoreDefaults() override;
  bool DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(bool v) { SetFlag(displayFormat_, v); }
  bool EditFormat() const { return editFormat_; }
  void SetEditFormat(bool v) { SetFlag(editFormat_, v); }
  bool MaxLength() const { return maxLength_; }
  void SetMaxLength(bool v);
  bool MaxValue() const { return maxValue_; }
  void SetMaxValue(bool v) { SetFlag(maxValue_, v); }
  bool MinValue() const { return minValue_; }
  void SetMinValue(bool v) { SetFlag(minValue_, v); }
  // Stored tests: a flag carries an assignment whose value the stream would not write.
  bool IsDisplayFormatStored() const;
  bool IsEditFormatStored() const;
  bool IsMaxValueStored() const;
  bool IsMinValueStored() const;

 private:
  // Shared by the flag setters that are defined inline. An unchanged flag returns early, so
  // assigning the same state again raises no notification and causes no needless recalculation in
  // whoever listens.
  void SetFlag(bool& flag, bool v) {
    if (flag == v) return;
    // Stored before the notification goes out, because a listener that reads the flag back during
    // the call must see the new state.
    flag = v;
    NotifyPropertiesChanged();
  }
  bool displayFormat_ = false, editFormat_ = false, maxLength_ = false, maxValue_ = false,
       minValue_ = false;
};

// Holds the settings of a text editor and answers the questions that views and editors ask about
// them. A kind changes behaviour mostly by overriding the small virtual queries (editing style,
// numeric value, lookup class, separators), which other members build on; overriding one can
// therefore alter several answers at once.
class TcxCustomTextEditProperties : public TcxCustomEditProperties,
                                    public IcxFormatSettingsListener {
  KORVAN_CLASS(TcxCustomTextEditProperties, TcxCustomEditProperties)

 public:
  explicit TcxCustomTextEditProperties(TPersistent* owner);
  ~TcxCustomTextEditProperties() override;
  void Assign(TPersistent* source) override;

  // The locale changed (the format controller tells).
  void FormatChanged() override;
  // The outcome comes back through error_text and error, not as a return value, so a caller has to
  // initialise both and look at error afterwards.
  virtual void CheckValueBounds(const Variant& display_value, String& error_text, bool& error);
  virtual bool MatchesLookupItem(const String& text);
  // Clears the string rather than leaving it alone, so a caller that reuses a variable does not
  // mistake an earlier format for a built-in one. Empty means the kind has none.
  virtual void GetBuiltInDisplayFormat(String& format) { format.clear(); }
  virtual Integer ProviderMaxLength();
  // Also decides CanResetEditValue: with hideCursor_ set this gives tesNoTyping, and the value can
  // then not be reset. An override that returns another style for a hidden cursor changes that
  // answer too.
  virtual TcxTextEditingStyle GetEditingStyle() { return hideCursor_ ? tesNoTyping : tesFreeText; }
  virtual bool UsesThousandSeparators(bool editing) { return false; }
  virtual void GetEditFormatInfo(bool& is_currency, bool& implicit_format, String& format);
  virtual bool HasNumericValue() { return false; }
  virtual bool IsMultiLine() { return false; }
  virtual bool HasValueBound(Integer kind);
  virtual bool HasValueRange();
  // A hook for kinds that must do more when the limit changes. An override that does not call this
  // one has to send the notification itself, or listeners keep working with the old limit.
  virtual void MaxLengthChanged() { NotifyPropertiesChanged(); }
  // Derived from the class alone, so a kind gains lookup support by overriding GetLookupDataClass
  // and the two cannot disagree. The editor's own UsesLookupData asks this and also requires that
  // the lookup object exists.
  virtual bool UsesLookupData() { return GetLookupDataClass() != nullptr; }
  // The lookup data of the kind's editors (nil: none).
  virtual TClass GetLookupDataClass();
  // The page size of the lookup list; a page key moves by one less.
  virtual Integer GetLookupPageSize() { return 8; }
  // Keys a focused editor hands to its dropped-down lookup list.
  virtual bool IsLookupListKey(Word key, TShiftState shift) { return false; }
  virtual void AdjustDisplayText(String& text);
  // The display value is passed by non-const reference, so an implementation may replace it as
  // well as accept or refuse it. Callers should go on with the value as it stands after the call.
  virtual bool AcceptDisplayText(Variant& display_value, bool edit_focused);

  bool CanValidate() override { return true; }
  TClass GetContainerClass() override;
  void AlignmentChanged() override;
  void AssignAlignment(TcxEditAlignment* value) override;
  Byte GetDisplayFormatOptions() override { return dfoSupports; }
  String GetDefaultErrorText(Integer index) override;
  bool IsDisplayTextKind() override { return true; }
  bool ComparesEditValues() override { return true; }
  bool DisplayValuesEqual(const Variant& a, const Variant& b) override;
  String ValueToDisplayText(const Variant& edit_value, bool whole_text, bool for_display) override;
  Word GetSupportedOperations() override;
  bool IsEditValueValid(Variant& edit_value, bool edit_focused) override;
  // Follows the editing style rather than hideCursor_ itself, so a kind that overrides
  // GetEditingStyle needs no second override here.
  bool CanResetEditValue() override { return GetEditingStyle() != tesNoTyping; }
  void PrepareDisplayValue(const Variant& edit_value, Variant& display_value,
                           bool edit_focused) override;
  // Failure is reported through error and error_text. The display value can be changed on the way,
  // so code that runs after validation must use the value returned in the parameter and not a copy
  // taken earlier.
  void ValidateDisplayValue(Variant& display_value, String& error_text, bool& error,
                            IcxEditValidator* edit) override;
  Integer EditValueSource(bool) override { return 1; }
  // In C++ a default argument is taken from the static type of the call, not from the override
  // that runs. An override should therefore repeat false for hide_display_text, or the same call
  // would mean different things through different pointer types.
  TcxCustomEditViewData* CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                        bool hide_display_text = false) override;
  TcxCustomEditViewInfo* CreateViewInfo() override;

  // The display value of an edit value (editing or not).
  void EditValueToDisplayValue(const Variant& edit_value, bool edit_focused, Variant& display_value);
  String FormatNumericDisplayValue(const Variant& value, bool edit_focused);

  // Hides the base accessor to give the narrower type. The cast is unchecked: it relies on the
  // base having created a TcxTextEditPropertiesValues or a descendant, so a kind with its own
  // values class must derive it from that one.
  TcxTextEditPropertiesValues* AssignedValues() const {
    return static_cast<TcxTextEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }
  TEditCharCase CharCase() const { return charCase_; }
  virtual void SetCharCase(TEditCharCase v);
  // The two formats, MaxLength, MaxValue and MinValue each have an assigned flag besides their
  // field. Go through the getters instead of the fields, since a field alone cannot tell an
  // explicit setting from an untouched one: maxLength_ == 0 may be either.
  String DisplayFormat();
  void SetDisplayFormat(const String& v);
  TcxEditEchoMode EchoMode() const { return echoMode_; }
  void SetEchoMode(TcxEditEchoMode v) { SetAndNotify(echoMode_, v); }
  String EditFormat();
  void SetEditFormat(const String& v);
  bool HideCursor() const { return hideCursor_; }
  void SetHideCursor(bool v) { SetAndNotify(hideCursor_, v); }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { SetAndNotify(hideSelection_, v); }
  bool IncrementalSearch() const { return incrementalSearch_; }
  void SetIncrementalSearch(bool v) { SetAndNotify(incrementalSearch_, v); }
  bool InFormatChange() const { return inFormatChange_; }
  // The list stays owned by these properties, so the pointer must not be deleted or kept beyond
  // them. Changes made through it do not pass through SetAndNotify.
  TStringList* LookupItems() const { return lookupItems_.get(); }
  Integer MaxLength();
  void SetMaxLength(Integer v);
  double MaxValue();
  void SetMaxValue(double v);
  double MinValue();
  void SetMinValue(double v);
  char32_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char32_t v) { SetAndNotify(passwordChar_, v); }
  bool UseDisplayFormatWhenEditing() const { return useDisplayFormatWhenEditing_; }
  void SetUseDisplayFormatWhenEditing(bool v) { SetAndNotify(useDisplayFormatWhenEditing_, v); }
  // This class has no field for the view style, so the getter and setter work through state kept
  // elsewhere. Changing that state directly can change the style reported here.
  TcxTextEditViewStyle ViewStyle();
  void SetViewStyle(TcxTextEditViewStyle v);
  // The flag itself is the answer, whatever the value is. An explicitly assigned limit of 0
  // therefore counts as stored, while an untouched 0 does not.
  bool IsMaxLengthStored() const { return AssignedValues()->MaxLength(); }
  bool HighlightFixedListMatch() const { return highlightFixedListMatch_; }
  void SetHighlightFixedListMatch(bool v);
  bool ImmediateUpdateText() const { return immediateUpdateText_; }
  // Unlike its neighbours this setter sends no notification. A new value has effect when the flag
  // is next read, and nothing is recalculated or repainted because of it.
  void SetImmediateUpdateText(bool v) { immediateUpdateText_ = v; }
  bool IsMRUList() const { return isMRUList_; }
  void SetIsMRUList(bool v) { SetAndNotify(isMRUList_, v); }
  bool OEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool v) { SetAndNotify(oemConvert_, v); }
  // The input method the editor asks for; the control and its inner edit take them.
  TImeMode ImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode v) { SetAndNotify(imeMode_, v); }
  TImeName ImeName() const { return imeName_; }
  void SetImeName(const TImeName& v) { SetAndNotify(imeName_, v); }
  bool LookupItemsSorted() const { return lookupItems_->Sorted(); }
  // The sort state lives in the list and has no copy here, so sorting switched on through
  // LookupItems() is seen by LookupItemsSorted() as well.
  void SetLookupItemsSorted(bool v) { lookupItems_->SetSorted(v); }
  // Copies the strings into the list already owned here. The caller keeps its own list, and
  // pointers obtained earlier from LookupItems() stay valid because the list object is not
  // replaced.
  void SetLookupItems(TStringList* v) { lookupItems_->Assign(v); }
  // Characters accepted even where the data field would refuse them (the first 256 codes).
  std::bitset<256>& ExtraValidChars() { return extraValidChars_; }
  // The range test must come first: indexing a bitset beyond its size is undefined. Code 233 is
  // looked up in the set, while code 8364 fails c < 256 and gives false without touching it.
  bool IsExtraValidChar(char32_t c) const { return c < 256 && extraValidChars_[c]; }
  TcxNewLookupDisplayTextEvent OnNewLookupDisplayText;

 protected:
  // Stores a changed setting and tells the change (for the kinds' own settings too).
  template <class T>
  void SetAndNotify(T& field, T value) {
    // Equal values end here, which keeps repeated assignments from raising notifications. T is
    // deduced from both arguments, so field and value must have exactly the same type; an integer
    // literal for a double field would not compile.
    if (field == value) return;
    // Assigned before notifying, since listeners read the setting back through its getter while
    // the notification runs.
    field = value;
    NotifyPropertiesChanged();
  }

 private:
  // One routine for settings made of a value and an assigned flag; the two member pointers name
  // the flag's getter and setter. Both parts matter: setting a maximum of 0 on fresh properties
  // leaves the field at 0 but is still an assignment, which a comparison of values alone would
  // miss.
  template <class T>
  bool SetAssignedValue(T& field, const T& value, bool (TcxTextEditPropertiesValues::*flag)() const,
                        void (TcxTextEditPropertiesValues::*mark)(bool));

  TEditCharCase charCase_ = ecNormal;
  String displayFormat_;
  TcxEditEchoMode echoMode_ = eemNormal;
  String editFormat_;
  bool inFormatChange_ = false;
  bool hideCursor_ = false;
  bool hideSelection_ = true;
  bool incrementalSearch_ = true;
  TOwnedPtr<TStringList> lookupItems_;
  Integer maxLength_ = 0;
  // Both start at 0, which is also a legal bound. The numbers say nothing about whether a range
  // applies; that needs the assigned flags, so do not read 0 and 0 as a range holding just zero.
  double maxValue_ = 0, minValue_ = 0;
  char32_t passwordChar_ = 0;
  bool useDisplayFormatWhenEditing_ = false;
  bool highlightFixedListMatch_ = true;
  bool immediateUpdateText_ = false;
  bool isMRUList_ = false;
  bool oemConvert_ = false;
  TImeMode imeMode_ = imDontCare;
  TImeName imeName_;
  // Indexed by character code, one bit for each code from 0 to 255, and empty at first.
  // ExtraValidChars() hands out the set itself, so a caller can change bits without any
  // notification being sent.
  std::bitset<256> extraValidChars_;
};

// The concrete properties of the plain text editor. It adds no state; its one method lets the
// flags be set as a whole.
class TcxTextEditProperties : public TcxCustomTextEditProperties {
  KORVAN_CLASS(TcxTextEditProperties, TcxCustomTextEditProperties)

 public:
  using TcxCustomTextEditProperties::TcxCustomTextEditProperties;
  // Copies the flags from v into the object held here, so v remains the caller's and later changes
  // to it have no effect on these properties.
  void SetTextAssignedValues(TcxTextEditPropertiesValues* v) { AssignedValues()->Assign(v); }
};

// Unit routines of the text kinds.
void ApplyCharCase(String& text, TEditCharCase char_case);
bool IsDigitChar(char32_t c);
String ExtractExponent(String& text);
// This and AddThousandSeparators rewrite the caller's string in place and return nothing.
// Positions measured before the call, such as a caret index, may no longer fit the text: going
// from 1234 to a grouped form shifts the digits after the separator by one.
void RemoveThousandSeparators(String& text);
void AddThousandSeparators(String& text);

// ---- view data and view info ---------------------------------------------------------------------

class TcxCustomTextEditViewInfo : public TcxCustomEditViewInfo {
  KORVAN_CLASS(TcxCustomTextEditViewInfo, TcxCustomEditViewInfo)

 public:
  bool HasComboStyle = false;
  // An empty function unless someone assigns it, and calling an empty std::function throws.
  // IsOwnerDrawn is a separate flag, so setting one does not set the other.
  std::function<void(TcxCanvas* canvas, const TRect& r)> OwnerDraw;
  bool PaintsAsSelection = false;
  Integer DrawTextFlags = 0;
  TcxTextEditingStyle EditingStyle = tesFreeText;
  bool DroppedDown = false;
  // Keeps the text from being painted twice: when the inner edit window shows it, the view info
  // must leave it out. UsesInnerEditText in the view data answers the same question at calculation
  // time.
  bool InnerEditShowsText = false;
  bool IsOwnerDrawn = false;
  Integer LineLimit = 0;
  // The selection to paint, as a start and a length. A length of 0 means that nothing is selected,
  // whatever the start is.
  Integer SelStart = 0, SelLength = 0;
  TColor SelTextColor = clHighlightText, SelBackgroundColor = clHighlight;
  String Text;
  TRect TextRect;
  // The layout cache: prepared once per calculation, reused by every paint.
  struct TTextOutData {
    bool ForceEndEllipsis = false;
    // Says whether Rows, Rect and Params belong to the present text and bounds. Code that changes
    // the text, its rectangle or its drawing flags after a calculation must clear this, or the
    // next paint reuses rows laid out for the old content.
    bool Prepared = false;
    Integer RowCount = 0;
    TcxTextLayoutParams Params;
    TRect Rect;
    TcxTextRows Rows;
  } TextOutData;

  void DrawEditor(TcxCanvas* canvas) override;
  // TextRect and the cached TextOutData.Rect are positions added by this class, and the base knows
  // nothing of them. Any further rectangle added to this view info has to be moved here too, or it
  // stays behind when a laid-out cell is shifted.
  void TranslateBy(Integer dx, Integer dy) override;
  bool QueryHintInRect(TcxCanvas* canvas, const TPoint& p, const TRect& area, String& text,
                       bool& is_multi_line, TRect& text_bounds) override;
  virtual void DrawText(TcxCanvas* canvas);
  // Needs a canvas because whether the text fits depends on its measured size, which changes with
  // the font.
  bool TextNeedsHint(TcxCanvas* canvas, const TRect& area);

 private:
  void PrepareTextOutData(TcxCanvas* canvas);
};

// Turns the properties, the style and an edit value into a filled TcxCustomTextEditViewInfo, and
// can also measure content without painting it. The virtual hooks let a kind change one step, such
// as the insets or the draw flags, while the overall calculation stays shared. Painting then works
// from the view info alone.
class TcxCustomTextEditViewData : public TcxCustomEditViewData {
  KORVAN_CLASS(TcxCustomTextEditViewData, TcxCustomEditViewData)

 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;
  bool FormatsByProvider = false;

  // An unchecked cast: this view data must be created for properties of a text kind, which holds
  // when it comes from CreateViewData of those properties.
  TcxCustomTextEditProperties* TextProperties() const {
    return static_cast<TcxCustomTextEditProperties*>(Properties);
  }
  // The editor control's inner edit shows the text (the view info does not draw it).
  virtual bool UsesInnerEditText();
  // Lets a kind replace the configured line count without changing the stored MaxLineCount. Code
  // that needs the limit should call this and not read the field, or it misses such an override.
  virtual Integer GetMaxLineCount() { return MaxLineCount; }
  virtual bool IsComboStyle() { return false; }
  virtual void PrepareTextLayout(TcxCanvas* canvas, TcxCustomTextEditViewInfo* view_info);
  virtual void SetDisplayText(const Variant& value, TcxCustomTextEditViewInfo* view_info);
  virtual Integer GetDrawTextFlags();
  // The insets are passed by reference, so an override can call the base first and then add its
  // own margin to the result.
  virtual void GetTextInsets(TRect& insets);

  void InitFromProperties() override;
  void GetClientText(const Variant& edit_value, String& text) override;
  // The size comes back in the last parameter. It depends on the canvas font and on the requested
  // limits, so a size measured for one width or font cannot be reused for another.
  void GetEditContentSize(TcxCanvas* canvas, const Variant& edit_value,
                          const TcxEditSizeProperties& request, TSize& size) override;
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, Integer button,
                         TShiftState shift, TcxCustomEditViewInfo* view_info,
                         bool is_mouse_event) override;
  void FillDisplayText(TcxCanvas* canvas, const Variant& edit_value,
                       TcxCustomEditViewInfo* view_info) override;
  void InitSelectionColors(TcxCustomTextEditViewInfo* view_info);

 private:
  void AdjustCellTextWrapping(TcxCanvas* canvas, TcxCustomTextEditViewInfo* view_info);
};

// Measures a text for auto height and width (also used by the memo and check box kinds).
void MeasureTextContent(TcxCanvas* canvas, TcxCustomEditViewData* view_data, const String& text,
                        TSize& size, bool add_frame_width, Integer fixed_row_count,
                        const TcxEditSizeProperties& request, Integer flags);

// ---- inner text edit ------------------------------------------------------------------------------

class TcxCustomTextEdit;
// Declared ahead because the two classes need each other: the helper below points to the edit, and
// the edit owns the helper.
class TcxCustomInnerTextEdit;

// What an editor control asks of its inner edit window (the generic part).
class IcxCustomInnerEdit {
 public:
  // Virtual so that an inner edit can be destroyed correctly through this interface, whose
  // implementations have other bases as well.
  virtual ~IcxCustomInnerEdit() = default;
  virtual TWinControl* InnerControl() = 0;
  virtual TcxContainer* ContainerControl() = 0;
  // Runs a message through the edit window's own processing, past every override.
  virtual LRESULT CallEditWndProc(UINT msg, WPARAM wparam, LPARAM lparam) = 0;
  // A Variant rather than a String, so an inner control whose value is not text can still
  // implement this interface. Code that needs text has to convert the result.
  virtual Variant GetTextValue() = 0;
  virtual TNotifyEvent GetChangeEvent() = 0;
  virtual bool IsReadOnly() = 0;
  // Locks are counted by the inner edit, so calls must come in pairs. After two locks and one
  // release the count is still 1, and a release left out on an error path keeps the bounds locked.
  virtual void LockBoundsChanges(bool lock) = 0;
  virtual void FocusWithoutSelecting() = 0;
  virtual void SetTextValue(const Variant& value) = 0;
  virtual void SetParentControl(TWinControl* parent) = 0;
  // Replaces the single change handler. Code that sets its own for a while must fetch the current
  // one with GetChangeEvent first and put it back.
  virtual void SetChangeEvent(TNotifyEvent handler) = 0;
  virtual void SetReadOnlyState(bool value) = 0;
};

// The text-specific part: selection, case, echo, limits.
class IcxInnerTextEdit : public IcxCustomInnerEdit {
 public:
  virtual void ClearSelection() = 0;
  virtual void CopyToClipboard() = 0;
  virtual TAlignment Alignment() = 0;
  virtual bool GetAutoSelect() = 0;
  virtual TEditCharCase GetCharCase() = 0;
  virtual TcxEditEchoMode GetEchoMode() = 0;
  virtual bool GetHideSelection() = 0;
  virtual TImeMode GetImeMode() = 0;
  virtual TImeName GetImeName() = 0;
  // The low byte of a double-byte input-method character still being typed (0: none).
  virtual Byte GetPendingImeByte() = 0;
  virtual bool GetKeyConsumed() = 0;
  virtual Integer MaxLength() = 0;
  virtual bool GetMultiLine() = 0;
  virtual bool GetOEMConvert() = 0;
  virtual TNotifyEvent GetOnSelChange() = 0;
  virtual char32_t GetPasswordChar() = 0;
  virtual Integer GetSelLength() = 0;
  virtual Integer GetSelStart() = 0;
  virtual String GetSelText() = 0;
  virtual void SelectAll() = 0;
  virtual void SetAlignment(TAlignment value) = 0;
  virtual void SetAutoSelect(bool value) = 0;
  virtual void SetCharCase(TEditCharCase value) = 0;
  virtual void SetEchoMode(TcxEditEchoMode value) = 0;
  virtual void SetHideSelection(bool value) = 0;
  virtual void SetImeMode(TImeMode value) = 0;
  virtual void SetImeName(const TImeName& value) = 0;
  virtual void SetKeyConsumed(bool value) = 0;
  virtual void SetMaxLength(Integer value) = 0;
  virtual void SetOEMConvert(bool value) = 0;
  virtual void SetOnSelChange(TNotifyEvent handler) = 0;
  virtual void SetPasswordChar(char32_t value) = 0;
  virtual void SetSelLength(Integer value) = 0;
  virtual void SetSelStart(Integer value) = 0;
  virtual void SetSelText(const String& value) = 0;
};

// Implements the inner edit's interface over the edit, so that other inner controls can stand
// in for it.
class TcxCustomInnerTextEditHelper : public TcxInterfacedPersistent, public IcxInnerTextEdit {
  KORVAN_CLASS(TcxCustomInnerTextEditHelper, TcxInterfacedPersistent)

 public:
  // Keeps a plain pointer to the edit and does not own it. The edit creates and owns the helper,
  // so it has to be fully usable before any of the methods below are called.
  explicit TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* edit);
  TcxCustomInnerTextEdit* Edit() const { return edit_; }

  TWinControl* InnerControl() override;
  TcxContainer* ContainerControl() override;
  LRESULT CallEditWndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
  Variant GetTextValue() override;
  TNotifyEvent GetChangeEvent() override;
  bool IsReadOnly() override;
  void LockBoundsChanges(bool lock) override;
  void FocusWithoutSelecting() override;
  void SetTextValue(const Variant& value) override;
  void SetParentControl(TWinControl* parent) override;
  void SetChangeEvent(TNotifyEvent handler) override;
  void SetReadOnlyState(bool value) override;
  void ClearSelection() override;
  void CopyToClipboard() override;
  TAlignment Alignment() override;
  bool GetAutoSelect() override;
  TEditCharCase GetCharCase() override;
  TcxEditEchoMode GetEchoMode() override;
  bool GetHideSelection() override;
  TImeMode GetImeMode() override;
  TImeName GetImeName() override;
  Byte GetPendingImeByte() override;
  bool GetKeyConsumed() override;
  Integer MaxLength() override;
  // The edit behind this helper has one line. A multi-line inner control needs its own helper that
  // answers true.
  bool GetMultiLine() override { return false; }
  bool GetOEMConvert() override;
  TNotifyEvent GetOnSelChange() override;
  char32_t GetPasswordChar() override;
  Integer GetSelLength() override;
  Integer GetSelStart() override;
  String GetSelText() override;
  void SelectAll() override;
  void SetAlignment(TAlignment value) override;
  void SetAutoSelect(bool value) override;
  void SetCharCase(TEditCharCase value) override;
  void SetEchoMode(TcxEditEchoMode value) override;
  void SetHideSelection(bool value) override;
  void SetImeMode(TImeMode value) override;
  void SetImeName(const TImeName& value) override;
  void SetKeyConsumed(bool value) override;
  void SetMaxLength(Integer value) override;
  void SetOEMConvert(bool value) override;
  void SetOnSelChange(TNotifyEvent handler) override;
  void SetPasswordChar(char32_t value) override;
  void SetSelLength(Integer value) override;
  void SetSelStart(Integer value) override;
  void SetSelText(const String& value) override;

  // The selection buffered while an input-method character is being typed.
  Integer BufferedSelStart = 0, BufferedSelLength = 0;

 private:
  // Not owned: the edit holds this object in helper_, so the pointer is good as long as the helper
  // is. Deleting the edit from here would destroy the helper as well.
  TcxCustomInnerTextEdit* edit_;
};

// The edit window a text editor hosts for typing: it owns no logic, forwards keys, mouse
// (in the owner's client coordinates), focus and clipboard to its owner, paints no border or
// background of its own, and tells whether a key changed text or selection.
class TcxCustomInnerTextEdit : public TCustomEdit, public IcxContainerInnerControl {
  KORVAN_CLASS(TcxCustomInnerTextEdit, TCustomEdit)

 public:
  using CreateArgType = TComponent*;
  explicit TcxCustomInnerTextEdit(TComponent* owner);
  ~TcxCustomInnerTextEdit() override;

  TWinControl* InnerControlObject() override { return this; }
  TcxContainer* OwningContainer() override;
  TcxCustomTextEdit* OwnerEdit() const;
  TcxCustomInnerTextEditHelper* Helper() const { return helper_.get(); }
  // Returns the helper, not the window itself. It remains owned by this edit, so the pointer dies
  // with the window and holders must drop it by then.
  IcxInnerTextEdit* GetInnerEdit() { return helper_.get(); }

  TAlignment InnerAlignment() const { return alignment_; }
  void SetInnerAlignment(TAlignment value);
  TcxEditEchoMode EchoMode() const { return echoMode_; }
  void SetEchoMode(TcxEditEchoMode value);
  char32_t InnerPasswordChar() const { return innerPasswordChar_; }
  void SetInnerPasswordChar(char32_t value);
  bool KeyConsumed() const { return keyConsumed_; }
  // A plain store that notifies nobody. Whoever reads the flag for a key must have it reset before
  // the next key, or the answer for an earlier key carries over.
  void SetKeyConsumed(bool value) { keyConsumed_ = value; }
  Integer ImeState() const { return imeState_; }
  Byte ImeByte() const { return imeByte_; }
  void LockBounds(bool lock);
  bool CanFocus() override;
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;
  // In the VCL a message comes to WndProc first, is routed by Dispatch to a handler for that
  // message, and reaches DefaultHandler when no handler takes it or one passes it on. Work placed
  // in WndProc therefore sees messages that the later two may not get.
  void WndProc(TMessage& m) override;
  void Dispatch(TMessage& m) override;
  void DefaultHandler(TMessage& m) override;
  // The edit's own handling of a message (the window procedure it had before subclassing).
  LRESULT CallEditProc(UINT msg, WPARAM wparam, LPARAM lparam) { return EditWndProc(msg, wparam, lparam); }
  TNotifyEvent OnSelChange;

  virtual void AdjustMargins();
  // Does nothing here but is virtual, so a descendant can react to the mouse entering. Its
  // counterpart MouseLeave does have a body, so an override of that one should call it.
  virtual void MouseEnter(TControl* control) {}
  virtual void MouseLeave(TControl* control);

 protected:
  // The VCL asks for these parameters while creating the window, so a setting that works through a
  // window style has no effect on an existing window until the window is recreated.
  void CreateParams(TCreateParams& params) override;
  void CreateHandle() override;
  // State that lives in the window itself, such as margins or the password character, is lost when
  // the VCL recreates the window, and has to be applied again after creation.
  void CreateWnd() override;
  void Click() override;
  void DblClick() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void KeyUp(Word& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  // Reports the wheel as not handled, which leaves it to the owner; the editor's DoMouseWheel can
  // use it to move through lookup items. Returning true here would cut that path.
  bool DoMouseWheel(TShiftState shift, Integer delta, TPoint mouse_pos) override { return false; }
  void WMGetDlgCode(TMessage& m) override;
  void WMSetFocus(TMessage& m) override;
  void WMKillFocus(TMessage& m) override;
  // A result of 1 tells Windows that the background is already erased. The default erase would
  // fill the window over what the owner has painted and cause flicker.
  void WMEraseBkgnd(TMessage& m) override { m.Result = 1; }
  void ApplyPasswordChar();

 private:
  // The key goes by reference, so an owner that clears it to 0 keeps the edit from processing it.
  // The member pointer lets key down and key up share one path.
  void ForwardKey(Word& key, bool (TcxCustomInnerTextEdit::*)(Word&, TShiftState), TShiftState shift);
  TAlignment alignment_ = taLeftJustify;
  TcxEditEchoMode echoMode_ = eemNormal;
  TOwnedPtr<TcxCustomInnerTextEditHelper> helper_;
  Integer imeState_ = 0;
  Byte imeByte_ = 0;
  bool keyConsumed_ = false;
  // True from the start, so code reached during construction can tell that the edit is not ready
  // yet. It has to be cleared once construction ends.
  bool creating_ = true;
  // A counter rather than a flag, so nested locks work: an inner lock and release leave the outer
  // one in force until the count is back at 0.
  Integer boundsLockCount_ = 0;
  char32_t innerPasswordChar_ = 0;
  // Lets the helper reach the protected members and the private state of the edit, which the
  // interface methods need and which stay hidden from other classes.
  friend class TcxCustomInnerTextEditHelper;
};

// The state of an inner edit saved before a key, to tell whether the key changed anything.
struct TcxCustomInnerTextEditPrevState {
  // Tells an uncaptured text from an empty one. While it is false, Text holds nothing to compare
  // with, and only the selection fields can show a change.
  bool TextSaved = false;
  String Text;
  Integer SelLength = 0, SelStart = 0;
};
// Takes the state before a key is handled, for EditStateChanged to compare with afterwards. Both
// calls need the same helper and the same state object. Pass save_text as true when a change of
// text with an unmoved selection has to be noticed.
void SaveEditState(IcxInnerTextEdit* helper, bool save_text, TcxCustomInnerTextEditPrevState& state);
bool EditStateChanged(IcxInnerTextEdit* helper, const TcxCustomInnerTextEditPrevState& state);
// The index of the character at the caret of an edit window.
Integer CaretCharIndex(TCustomEdit* control);

// ---- incremental lookup data -----------------------------------------------------------------------

class TcxCustomEditListBox;

// What a text editor asks of its lookup items: completion of typed text, moves through the
// items, the text of a key, and (for drop-down kinds) the visual list.
class IcxTextEditLookupData {
 public:
  virtual ~IcxTextEditLookupData() = default;
  // A user resize of the popup: the list may adjust the requested content size; max_height
  // limits the height (0: no limit).
  virtual bool CanResizeList(TSize& size, Integer max_height) = 0;
  virtual void FinalizeList() = 0;
  virtual void OwnerDestroying() = 0;
  virtual void InitPopup() = 0;
  virtual void PopupShownWithText(const String& text) = 0;
  virtual bool IsItemText(const String& text) = 0;
  virtual TWinControl* GetListControl() = 0;
  // The key is a Variant because its type is up to the implementation. In the class below it is
  // the item index; callers should pass it on unchanged and not do arithmetic on it.
  virtual Variant ReadCurrentKey() = 0;
  virtual String ItemTextForKey(const Variant& key) = 0;
  virtual TNotifyEvent GetKeyChangedEvent() = 0;
  virtual TNotifyEvent GetSelectItemEvent() = 0;
  virtual void GetListContentSize(TSize& size) = 0;
  // 0 first, 1 last, 2 next, 3 previous, 4 page up, 5 page down.
  virtual void MoveItem(Integer direction, bool cycle) = 0;
  virtual void CreateListIn(TWinControl* parent) = 0;
  virtual bool HasNoItems() = 0;
  virtual bool PointOverList(const TPoint& screen_point) = 0;
  // Both strings are references, so text can come back altered as well as tail. Pass a copy if the
  // typed text is still needed, and use the results only when the search succeeded.
  virtual bool FindPrefix(String& text, String& tail, bool next) = 0;
  virtual void PlaceList(const TRect& r) = 0;
  virtual void RefreshFromProperties() = 0;
  virtual void CommitListItem() = 0;
  virtual void WriteCurrentKey(const Variant& key) = 0;
  virtual void SetKeyChangedEvent(TNotifyEvent handler) = 0;
  virtual void SetSelectItemEvent(TNotifyEvent handler) = 0;
  virtual void SyncWithEditText() = 0;
};

// Names for the direction numbers that MoveItem takes as an Integer, so lmFirst must stay 0 and
// lmPageDown 5. The compiler does not check the match: inserting a value in the middle would
// silently shift the moves after it.
enum TcxLookupMove { lmFirst, lmLast, lmNext, lmPrevious, lmPageUp, lmPageDown };

// Lookup data over a flat list of items, where the key of an item is its index. It works without a
// visual list, for plain text editors; drop-down kinds supply a list box class and get the list as
// well. Items are read through GetItemText and GetItemCount, so a kind can take them from
// elsewhere by overriding those two.
class TcxCustomTextEditLookupData : public TcxInterfacedPersistent, public IcxTextEditLookupData {
  KORVAN_CLASS(TcxCustomTextEditLookupData, TcxInterfacedPersistent)

 public:
  using CreateArgType = TPersistent*;
  // The owner is the text edit.
  explicit TcxCustomTextEditLookupData(TPersistent* owner);
  ~TcxCustomTextEditLookupData() override;
  TcxCustomTextEdit* OwnerEdit() const { return edit_; }
  Integer CurrentKey() const { return currentKey_; }
  Integer ItemIndex() const { return itemIndex_; }
  // Null until a list has been created, and this class names no list box class of its own, so
  // callers must test the pointer.
  TcxCustomEditListBox* List() const { return list_; }

  virtual String GetItemText(Integer index);
  virtual Integer GetItemCount();
  // Null means that there is no visual list, which agrees with the empty size from
  // GetListContentSize. A drop-down kind overrides this to name its list box.
  virtual TClass GetListBoxClass() { return nullptr; }
  virtual void ListSelectionChanged();
  virtual bool SearchItems(String& text, String& tail, bool exact, bool next);
  virtual void ItemsChanged();
  virtual void DoCreateListIn(TWinControl* parent);
  virtual void DoPlaceList(const TRect& r);
  // A change of properties is treated as a change of the items. An override that adds work should
  // still see to ItemsChanged, or the lookup keeps its state for the old items.
  virtual void DoRefreshFromProperties() { ItemsChanged(); }
  virtual void DoSyncWithEditText();

  // IcxTextEditLookupData
  bool CanResizeList(TSize& size, Integer max_height) override { return true; }
  // Puts the list's selection back on the current key. With no current key this passes -1, so
  // SelectListItem has to accept that as no selection.
  void FinalizeList() override { SelectListItem(currentKey_); }
  void OwnerDestroying() override {}
  void InitPopup() override {}
  void PopupShownWithText(const String& text) override {}
  // Relies on FindItem giving -1 for a text that matches no item; index 0 is a valid match and
  // must not be read as false.
  bool IsItemText(const String& text) override { return FindItem(text) != -1; }
  TWinControl* GetListControl() override;
  Variant ReadCurrentKey() override { return Variant(currentKey_); }
  String ItemTextForKey(const Variant& key) override;
  TNotifyEvent GetKeyChangedEvent() override { return onKeyChanged_; }
  TNotifyEvent GetSelectItemEvent() override { return onSelectItem_; }
  // Sets the size to nothing rather than leaving the caller's value, since there is no list to
  // measure here.
  void GetListContentSize(TSize& size) override { size = TSize(0, 0); }
  void MoveItem(Integer direction, bool cycle) override;
  void CreateListIn(TWinControl* parent) override { DoCreateListIn(parent); }
  // Asks the virtual count, so a kind that supplies its own items through GetItemCount needs no
  // change here.
  bool HasNoItems() override { return GetItemCount() == 0; }
  bool PointOverList(const TPoint& screen_point) override;
  // The search shared with SearchItems, with exact set to false so that the beginning of an item
  // is enough. An override of SearchItems changes this as well.
  bool FindPrefix(String& text, String& tail, bool next) override {
    return SearchItems(text, tail, false, next);
  }
  void PlaceList(const TRect& r) override { DoPlaceList(r); }
  void RefreshFromProperties() override { DoRefreshFromProperties(); }
  void CommitListItem() override;
  void WriteCurrentKey(const Variant& key) override;
  // Replaces the handler set before; there is no chain of listeners. An empty handler switches the
  // notification off.
  void SetKeyChangedEvent(TNotifyEvent handler) override { onKeyChanged_ = std::move(handler); }
  void SetSelectItemEvent(TNotifyEvent handler) override { onSelectItem_ = std::move(handler); }
  void SyncWithEditText() override { DoSyncWithEditText(); }

  Integer FindItem(const String& text);
  void SetCurrentKeyIndex(Integer key);
  void SelectListItem(Integer index);

 protected:
  void NotFoundReset(const String& text, bool exact);
  void FireSelectItem() {
    // The event is optional, so it is tested before the call. The sender passed on is this lookup
    // data, not the editor.
    if (onSelectItem_) onSelectItem_(this);
  }

  // The key doubles as an item index, with -1 for none. Changes to the items can leave an old
  // index pointing at a different item or past the end, so it has to be reconsidered when they
  // change.
  Integer currentKey_ = -1;
  Integer itemIndex_ = -1;
  // A plain pointer without ownership, null while no list exists. It must be reset if the list is
  // destroyed first, since List() hands it out as it is.
  TcxCustomEditListBox* list_ = nullptr;
  TcxCustomTextEdit* edit_;
  TNotifyEvent onKeyChanged_;
  TNotifyEvent onSelectItem_;
};

// The list a drop-down text kind shows in its popup (made by the combo kinds' lookup data).
class TcxCustomEditListBox : public TcxCustomInnerListBox {
  KORVAN_CLASS(TcxCustomEditListBox, TcxCustomInnerListBox)

 public:
  explicit TcxCustomEditListBox(TComponent* owner);
  bool HotTrackItems = true;
  TNotifyEvent OnSelectionChanged;
  void SetItemCount(Integer count);
  void NotifySelectionChanged();
  // The window exists and shows (the control's Visible stays set while its popup is hidden).
  bool IsListVisible() { return HandleAllocated() && IsWindowVisible(Handle()); }
};

// ---- text edit control -----------------------------------------------------------------------------

// The single-line text editor: the editor control joined to an inner edit window and to
// incremental lookup data. Kinds pass their properties class (and, for other inner windows,
// their inner edit class) to the constructor.
class TcxCustomTextEdit : public TcxCustomEdit, public IcxFormatSettingsListener {
  KORVAN_CLASS(TcxCustomTextEdit, TcxCustomEdit)

 public:
  using CreateArgType = TComponent*;
  explicit TcxCustomTextEdit(TComponent* owner)
      : TcxCustomTextEdit(owner, false, TcxCustomTextEditProperties::StaticClass()) {}
  // Kinds pass their classes as arguments because a virtual call made in a base constructor does
  // not reach the override of a derived class. An override of GetInnerEditClass alone would
  // therefore not affect what is set up during construction.
  TcxCustomTextEdit(TComponent* owner, bool in_place, TClass properties_class,
                    TClass inner_edit_class = nullptr);
  ~TcxCustomTextEdit() override;

  // Virtual operations of the text kind.
  void FormatChanged() override;
  virtual void ApplyStyleToInnerEdit();
  // The new text and caret come back through the references, while the inner edit's text is a
  // separate matter for the caller. The returned flag has to be checked before either result is
  // used.
  virtual bool ComposeInsertedText(const String& text, String& new_text, Integer& new_caret);
  virtual void CheckRangeOnPropertiesChange();
  virtual void ValueRangeChanged() {}
  virtual void FireNewLookupDisplayText(const String& text);
  virtual Integer InnerEditTextHeight();
  virtual Integer ItemIndex();
  virtual TObject* GetItemObject();
  // Off for the plain kind, for keys and wheel alike. by_wheel lets an override allow one and
  // refuse the other.
  virtual bool CanNavigateLookupItems(bool by_wheel) { return false; }
  // Has the shape of a TNotifyEvent, so it can serve as the lookup data's select handler; the
  // sender is then the lookup data object.
  virtual void LookupItemSelected(TObject* sender);
  virtual void TextForGetText(String& text);
  virtual bool ApplyWindowText(const String& text) { return TrySetDisplayText(text); }
  // The key is the index here. A kind with other keys must override this together with
  // KeyToItemIndex, since the two have to undo each other: if index 2 gives a key, that key must
  // lead back to 2.
  virtual Variant ItemIndexToKey(Integer index) { return Variant(index); }
  virtual Variant KeyToEditValue(const Variant& key);
  virtual Integer KeyToItemIndex(const Variant& key);
  virtual bool HasNoDataStorage();
  virtual void ResetFindSelection();
  virtual void InnerSelectionChanged(TObject* sender) {}
  virtual void SetTextIfModifiable(const String& text);
  virtual void SetItemIndex(Integer value);
  virtual void ReplaceSelection(const String& text);
  virtual void ReconcileTextWithLookup();
  virtual void ClearSelectionText();
  virtual void ResetToEnterValue() { DataBinding()->Reset(); }
  virtual bool TrySetDisplayText(const String& text);
  // The text itself is the value in this kind, so it is copied without parsing and edit_focused
  // plays no part. Kinds whose value is a number or a date override this to convert.
  virtual void DisplayToEditValue(const Variant& display_value, Variant& edit_value, bool edit_focused) {
    edit_value = display_value;
  }

  // Overrides of the editor control.
  bool Focused() override { return FocusIsInside(); }
  bool IsEditingKey(Word key, TShiftState shift) override;
  bool IsEditingChar(char32_t c) override;
  void DataChanged() override;
  void DoEditKeyDown(Word& key, TShiftState shift) override;
  void DoEditKeyPress(char32_t& key) override;
  TcxEditSizeProperties GetEditSizeProperties() override;
  Variant CurrentDisplayText() override;
  bool CanModifyEdit() override;
  // Reads the text as it stands now, including typing that has not been stored as the edit value
  // yet.
  Variant GetDisplayValue() override { return Variant(Text()); }
  void InternalSetDisplayValue(const Variant& value) override;
  void SetDisplayValue(const Variant& value) override;
  bool AcceptsChar(char32_t c) override;
  void PropertiesChanged(TcxCustomEditProperties* properties) override;
  void SetValidatedDisplayValue(const Variant& value) override;
  void SynchronizeDisplayValue() override;
  void UpdateEditValueFromDisplay() override;
  void RefreshDisplayText() override;
  bool HandlesNavigationKeys() override { return true; }
  // Pairs with HookInnerEdit. InnerEditHooked() tells which state applies, so neither should be
  // run twice in a row without the other.
  void UnhookInnerEdit() override;
  void HookInnerEdit() override;
  void CopyTextOut() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  bool IsInnerEditShown() override;
  void SelectWholeText() override;
  bool RefreshState(const TPoint& p, Integer button, TShiftState shift, bool is_mouse_event) override;
  void AlignInnerControl() override;
  void WndProc(TMessage& m) override;

  // Queries used by other editors.
  IcxInnerTextEdit* QueryInnerTextEdit() const { return innerEdit_; }
  TcxCustomInnerTextEdit* InnerTextEdit() const { return inner_; }
  // The same object as LookupData(), seen through its interface. It stays owned by the editor and
  // can be null.
  IcxTextEditLookupData* QueryLookupData() const { return lookupData_.get(); }
  TcxCustomTextEditLookupData* LookupData() const { return lookupData_.get(); }
  // A dynamic cast, so the result is null when the view info is of another kind. Callers must test
  // it before use.
  TcxCustomTextEditViewInfo* GetTextEditViewInfo() {
    return dynamic_cast<TcxCustomTextEditViewInfo*>(ViewInfo());
  }
  // The properties in force at the moment, which need not be the object from Properties().
  // Questions of behaviour, such as UsesLookupData, go to these. The cast is unchecked and needs
  // properties of a text kind.
  TcxCustomTextEditProperties* EffectiveTextProperties() {
    return static_cast<TcxCustomTextEditProperties*>(GetEffectiveProperties());
  }
  TcxCustomTextEditProperties* TextProperties() const {
    return static_cast<TcxCustomTextEditProperties*>(Properties());
  }
  Integer GetCaretCharIndex();
  // While destroying, or before the inner edit of the editor's class exists.
  bool IsInnerEditUnavailable() { return InDestruction() || (GetInnerEditClass() && !inner_); }
  TClass GetInnerEditClass() override { return innerEditClass_; }
  // The pointer is tested first, so this can be called before the lookup data exists. Having the
  // object is not enough: the properties in force must also want lookup.
  bool UsesLookupData() { return lookupData_ && EffectiveTextProperties()->UsesLookupData(); }

  // Selection (characters).
  Integer SelStart();
  Integer SelLength();
  void SetSelStart(Integer value);
  void SetSelLength(Integer value);
  // The order matters: in a VCL edit, setting the start collapses the selection, so a length set
  // first would be lost. SelectRange(2, 3) first puts the caret before the third character, then
  // extends the selection over characters 2 to 4, counted from 0.
  void SelectRange(Integer start, Integer length) {
    SetSelStart(start);
    SetSelLength(length);
  }
  // Empty when there is no inner edit, so callers cannot tell that case from an empty selection.
  String SelText() { return innerEdit_ ? innerEdit_->GetSelText() : String(); }
  bool FindSelection() const { return findSelection_; }
  void SetFindSelection(bool value);
  void SelectItemByObject(TObject* object);
  bool IncrementalSearch(String& text);

  bool BeepOnEnter() const { return beepOnEnter_; }
  void SetBeepOnEnter(bool value) { beepOnEnter_ = value; }
  bool CloseKeyPending() const { return closeKeyPending_; }
  void SetCloseKeyPending(bool value) { closeKeyPending_ = value; }
  bool LookupTextChange() const { return lookupTextChange_; }
  void SetLookupTextChange(bool value) { lookupTextChange_ = value; }
  bool LookupNavigating() const { return lookupNavigating_; }
  bool SynchronizingDisplay() const { return synchronizingDisplay_; }
  bool InOnEditing() const { return inOnEditing_; }
  // The inner edit's keys and characters reach the editor's handlers through these.
  void InnerKeyDown(Word& key, TShiftState shift) { KeyDown(key, shift); }
  // KeyPress is protected, so the inner edit needs this public way in. The character goes by
  // reference: a handler that clears it to 0 thereby stops the inner edit from inserting it.
  void InnerKeyPress(char32_t& key) { KeyPress(key); }
  void InnerKeyUp(Word& key, TShiftState shift) { KeyUp(key, shift); }
  // The coordinates are handed on as they are, so the inner edit has to convert them to the
  // editor's client area first. Otherwise hits on buttons and borders are judged at the wrong
  // place.
  void InnerMouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) { MouseDown(b, s, x, y); }
  void InnerMouseMove(TShiftState s, Integer x, Integer y) { MouseMove(s, x, y); }
  void InnerMouseUp(TMouseButton b, TShiftState s, Integer x, Integer y) { MouseUp(b, s, x, y); }
  void InnerDblClick() { DblClick(); }
  // Handles a message of the inner window (True: handled, it goes no further).
  virtual bool InnerEditMessage(TMessage& m);
  bool InnerEditHooked() const { return innerHooked_; }

 protected:
  String GetText() const override;
  void SetTextValue(const String& value) override;
  void ChildVisibleRegion(const TRect& area, TControl* child, TcxContainerInnerControlBounds& bounds) override;
  void UpdateInnerRegion();
  // The text lives in the inner edit: the control's own window keeps no text.
  void CMTextChanged(TMessage& m) override {
    // Names TControl directly and so passes over the handlers of the classes in between, which
    // could hand the text to the control's own window.
    TControl::CMTextChanged(m);
    // Comes after the base call, so the reaction to a new text starts once the control's own
    // processing is done.
    HandleTextChange();
  }
  void Loaded() override;
  void DoExit() override;
  void KeyPress(char32_t& key) override;
  bool DoMouseWheel(TShiftState shift, Integer delta, TPoint mouse_pos) override;
  virtual void AdjustInnerEditPosition();
  void ReformatThousandSeparators();
  void UpdateFindSelectionDisplay();
  // Takes the numbers of TcxLookupMove as a plain Integer, so a value outside 0 to 5 is not caught
  // by the compiler.
  void MoveLookup(Integer direction);
  // Set while keys, the wheel or a double click move through the lookup items.
  void SetLookupNavigating(bool value) { lookupNavigating_ = value; }

 private:
  // The construction of the text kind: the inner edit of GetInnerEditClass, the lookup data,
  // the size and the format listener.
  void SetUpEditor();
  // Kept because GetInnerEditClass has to give the same answer during construction and later. Null
  // means the editor has no inner edit, and IsInnerEditUnavailable then does not report one as
  // missing.
  TClass innerEditClass_;
  bool beepOnEnter_ = true;
  bool findSelection_ = false;
  bool inSetText_ = false;
  bool synchronizingDisplay_ = false;
  // Describes a move in progress, so it has to be put back on every way out, exceptions included.
  // Left true, it would make later changes look like lookup navigation.
  bool lookupNavigating_ = false;
  String savedText_;
  bool inAdjustInnerEditPosition_ = false;
  bool closeKeyPending_ = false;
  bool lookupTextChange_ = false;
  bool inOnEditing_ = false;
  bool innerHooked_ = false;
  bool destroying_ = false;
  bool updatingEditValue_ = false;
  // The inner window and innerEdit_ are two views of the same thing: the control itself and its
  // text interface. Both start null, and both have to be cleared when the window goes, since the
  // interface object belongs to the window.
  TcxCustomInnerTextEdit* inner_ = nullptr;
  IcxInnerTextEdit* innerEdit_ = nullptr;
  // Owned by the editor, while the lookup data keeps a plain pointer back to it. The lookup data
  // must therefore not be used once the editor's destruction has passed this member.
  TOwnedPtr<TcxCustomTextEditLookupData> lookupData_;
};

// The ready-to-use text editor. Its behaviour comes from the base; it fixes the properties class
// and gives typed access to the properties.
class TcxTextEdit : public TcxCustomTextEdit {
  KORVAN_CLASS(TcxTextEdit, TcxCustomTextEdit)

 public:
  explicit TcxTextEdit(TComponent* owner)
      : TcxCustomTextEdit(owner, false, TcxTextEditProperties::StaticClass()) {}
  // Hides the base accessor with a narrower type. The unchecked cast holds because the constructor
  // passes TcxTextEditProperties as the properties class, so the two must be changed together.
  TcxTextEditProperties* Properties() const {
    return static_cast<TcxTextEditProperties*>(TcxCustomEdit::Properties());
  }
  // Copies the settings into the editor's own properties. The caller keeps its object, and later
  // changes to it do not reach this editor.
  void SetProperties(TcxTextEditProperties* value) { Properties()->Assign(value); }
};

// The text kind's unit start: the properties registry entry and the filter helper.
void InitializeCxTextEdit();

}  // namespace korvan

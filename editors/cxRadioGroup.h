// The button group and the radio group (a group box with one button per item, laid out in
// columns; the radio group's value is the selected item's), and the radio button control
// that paints the platform radio button through the look-and-feel painters (the radio
// group's child buttons derive from it).
#pragma once

#include <vector>

#include "editors/cxCheckBox.h"
#include "editors/cxGroupBox.h"
#include "foundation/cxControls.h"
#include "vcl/StdCtrls.h"

namespace korvan {

// ---- the radio button control ------------------------------------------------------------------

// Button states of the radio button control.
constexpr Byte cxrbsDisabled = 0, cxrbsHot = 1, cxrbsNormal = 2, cxrbsPressed = 3;

// Painting follows a set of virtual queries (in place, native style, transparent, parent
// background), so a descendant changes the look by overriding answers and not the paint code.
// TcxCustomRadioGroupButton overrides four of them.
class TcxRadioButton : public TRadioButton, public IcxMouseTrackingCaller {
  KORVAN_CLASS(TcxRadioButton, TRadioButton)

 public:
  using CreateArgType = TComponent*;
  explicit TcxRadioButton(TComponent* owner);
  ~TcxRadioButton() override;

  TcxLookAndFeel* LookAndFeel() const { return lookAndFeel_.get(); }
  // Assign goes to the object the button already owns, so the caller keeps v and pointers taken
  // earlier from LookAndFeel() stay valid.
  void SetLookAndFeel(TcxLookAndFeel* v) { lookAndFeel_->Assign(v); }
  Byte ButtonState() const { return state_; }
  TRect ButtonRect() const { return buttonRect_; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ParentBackground() const { return parentBackground_; }
  // There is no test for an unchanged value, so each call costs a repaint, even one that sets the
  // value already held.
  void SetParentBackground(bool v) { parentBackground_ = v; Invalidate(); }
  // A TPopupMenu or a component of the library's popup-menu kind; anything else is refused.
  TComponent* CxPopupMenu() const { return popupMenu_; }
  void SetCxPopupMenu(TComponent* v);

  // Sides moved in (left, top, right, bottom) for the caption by placement and word wrap.
  virtual void AdjustCaptionRect(TRect& r, bool native);
  virtual bool ShowPopupMenuAt(TComponent* menu, Integer x, Integer y);
  virtual void PaintBackground();
  virtual bool IsInplace() { return false; }
  virtual bool UsesParentBackground();
  virtual bool IsNativeStyle();
  // Being in place outranks the flag: with transparent_ true and IsInplace() true the answer is
  // false, and the stored flag stays untouched for Transparent() to report.
  virtual bool IsTransparent() { return transparent_ && !IsInplace(); }
  // Both halves are virtual calls, so a descendant that overrides either one changes this answer
  // without overriding this method. For an in-place button the second half is false here, which
  // leaves UsesParentBackground() to decide.
  virtual bool HasTransparentBackground() { return UsesParentBackground() || IsTransparent(); }
  virtual void LookAndFeelChanged() { Invalidate(); }
  virtual void UpdateButtonState(Integer button, TShiftState shift, const TPoint& p);
  // Paints the whole button on its canvas (the owner-draw request's device context).
  virtual void PaintButton();
  // This is the mouse tracking interface's way of telling that the mouse has left. CMMouseLeave
  // handles the VCL's own message for the same event, so the two must work in either order.
  void MouseLeave() override;
  void Dispatch(TMessage& m) override;

 protected:
  // The window style is fixed here, before the window exists. Windows asks for painting by
  // WM_DRAWITEM only when the style says owner-draw, so without that style CNDrawItem would not be
  // reached.
  void CreateParams(TCreateParams& params) override;
  // The VCL may destroy and create the window handle again during the control's life, so this can
  // run more than once, and whatever is tied to the handle belongs here and not in the
  // constructor.
  void CreateWnd() override;
  // Windows sends WM_DRAWITEM to the parent window, and the VCL parent reflects it to the button
  // as CN_DRAWITEM. The device context in the request belongs to that request and must not be used
  // after it.
  void CNDrawItem(TMessage& m) override;
  // In Windows the owner-draw style takes the place of the radio button style, so an owner-drawn
  // button keeps no check mark of its own and a change of check has to be shown by painting.
  void BMSetCheck(TMessage& m) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void CMMouseEnter(TMessage& m) override;
  void CMMouseLeave(TMessage& m) override;
  void CMEnabledChanged(TMessage& m) override;
  void WMContextMenu(TMessage& m) override;
  void DoContextPopup(TPoint mouse_pos, bool& handled) override;
  void DoEnter() override;
  // The VCL announces the removal of components here. popupMenu_ is a plain pointer, so it would
  // dangle if it were kept after its menu was destroyed.
  void Notification(TComponent* c, TOperation op) override;
  void RefreshStateAtCursor();
  // The paint canvas of the owner-draw request.
  TcxCanvas* PaintCanvas() const { return cxCanvas_.get(); }

 private:
  TRect buttonRect_;
  TOwnedPtr<TCanvas> drawCanvas_;
  // Members are destroyed in reverse order of declaration, so this canvas goes before drawCanvas_.
  // Keep that order wherever one canvas refers to the other.
  TOwnedPtr<TcxCanvas> cxCanvas_;
  TOwnedPtr<TcxLookAndFeel> lookAndFeel_;
  // The start value has to be written out: cxrbsNormal is 2, and a state that was merely zeroed
  // would read as cxrbsDisabled.
  Byte state_ = cxrbsNormal;
  bool transparent_ = false;
  bool parentBackground_ = true;
  // Not owned by the button. Its lifetime is the affair of whoever created the menu.
  TComponent* popupMenu_ = nullptr;
};

// ---- items -----------------------------------------------------------------------------------------------

class TcxButtonGroupItem : public TCollectionItem {
  KORVAN_CLASS(TcxButtonGroupItem, TCollectionItem)

 public:
  explicit TcxButtonGroupItem(TCollection* collection);
  ~TcxButtonGroupItem() override;
  void Assign(TPersistent* source) override;
  String Caption() const { return caption_; }
  void SetCaption(const String& v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  Integer Tag() const { return tag_; }
  // The tag is stored without a report to the collection, so setting it causes neither a new
  // layout nor a repaint.
  void SetTag(Integer v) { tag_ = v; }

 protected:
  void ReportChanged();

 private:
  String caption_;
  bool enabled_ = true;
  Integer tag_ = 0;
};

// Adds a value to the caption. An item left without one is matched by its caption instead, so
// simple groups need captions only.
class TcxRadioGroupItem : public TcxButtonGroupItem {
  KORVAN_CLASS(TcxRadioGroupItem, TcxButtonGroupItem)

 public:
  using TcxButtonGroupItem::TcxButtonGroupItem;
  void Assign(TPersistent* source) override;
  Variant Value() const { return value_; }
  void SetValue(const Variant& v);
  // Null means "no value", so an item cannot carry Null as its real value. A value of 0 is not
  // Null and does count as stored.
  bool IsValueStored() const { return !value_.IsNull(); }

 private:
  Variant value_ = Null();
};

// Change actions the items report.
constexpr Byte cxbgItemAdded = 0, cxbgItemDeleted = 1, cxbgItemChanged = 2;

// Turns collection events into reports for the owner properties. A report's index and action are
// held in fields, not passed along, so the receiver has to read them while the report is running.
// The captions interface lets other code read the items by index without knowing their class.
class TcxButtonGroupItems : public TOwnedCollection, public IcxCheckItemCaptions {
  KORVAN_CLASS(TcxButtonGroupItems, TOwnedCollection)

 public:
  // item_class must be TcxButtonGroupItem or a descendant, because Item() and AddItem() cast what
  // the collection creates without a check.
  TcxButtonGroupItems(TPersistent* owner, TCollectionItemClass item_class);
  ~TcxButtonGroupItems() override;
  TcxButtonGroupItem* Item(Integer index) const { return static_cast<TcxButtonGroupItem*>(Items(index)); }
  TcxButtonGroupItem* AddItem() { return static_cast<TcxButtonGroupItem*>(Add()); }
  String GetCaption(Integer index) override { return Item(index)->Caption(); }
  Integer GetCount() override { return Count(); }
  // The change being reported (only while Changing()).
  Integer ChangedItemIndex() const { return changedIndex_; }
  Byte ChangeAction() const { return changeAction_; }
  bool Changing() const { return changing_; }
  bool Destroying() const { return destroying_; }
  // Reports a change of one item to the owner properties.
  void ReportItemChange(Integer index, Byte action);
  void SetItemMoving(bool v) { itemMoving_ = v; }

 protected:
  // An added item reports itself with its index once it is whole (the collection announces
  // it after its constructors ran), and the change of the whole collection that follows is
  // not reported again.
  void Notify(TCollectionItem* item, TCollectionNotification action) override;
  void Update(TCollectionItem* item) override;

 private:
  // Links the two collection callbacks: Notify reports the new item with its index, and the Update
  // that follows must know this so that one addition does not lead to two reports.
  bool addedReported_ = false;
  // Starts at -1, which no item can have as its index. Test Changing() before relying on it.
  Integer changedIndex_ = -1;
  Byte changeAction_ = cxbgItemChanged;
  bool destroying_ = false;
  bool changing_ = false;
  bool itemMoving_ = false;
};

// Adds no state. Item() and AddItem() hide the inherited ones and do not override them, so through
// a TcxButtonGroupItems pointer the base item type comes back. The inherited constructor accepts
// any item class, but these casts hold only for TcxRadioGroupItem and its descendants.
class TcxRadioGroupItems : public TcxButtonGroupItems {
  KORVAN_CLASS(TcxRadioGroupItems, TcxButtonGroupItems)

 public:
  using TcxButtonGroupItems::TcxButtonGroupItems;
  TcxRadioGroupItem* Item(Integer index) const { return static_cast<TcxRadioGroupItem*>(Items(index)); }
  TcxRadioGroupItem* AddItem() { return static_cast<TcxRadioGroupItem*>(Add()); }
};

// ---- properties -------------------------------------------------------------------------------------------

class TcxCustomButtonGroupProperties : public TcxCustomGroupBoxProperties {
  KORVAN_CLASS(TcxCustomButtonGroupProperties, TcxCustomGroupBoxProperties)

 public:
  explicit TcxCustomButtonGroupProperties(TPersistent* owner);
  ~TcxCustomButtonGroupProperties() override;
  void Assign(TPersistent* source) override;
  Word GetSpecialFeatures() override { return TcxCustomGroupBoxProperties::GetSpecialFeatures() | 2; }
  // The two results differ by 32 (1455 - 1423), a single bit that is present only while there are
  // items. The answer can therefore change when items are added or deleted and should not be
  // cached across such a change.
  Word GetSupportedOperations() override { return items_->Count() == 0 ? 1423 : 1455; }
  TcxCustomEditViewData* CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                        bool hide_display_text = false) override;
  // Has to fit what CreateViewData returns, since the view data fills this object and its layout
  // methods take a TcxButtonGroupViewInfo. A kind that overrides one of the two should keep the
  // other in step.
  TcxCustomEditViewInfo* CreateViewInfo() override;
  // During construction a virtual call reaches the version of the class being constructed, not
  // that of a descendant. A descendant with its own collection class therefore installs it in its
  // own constructor through ReplaceItems.
  virtual TcxButtonGroupItems* CreateItems();
  // Columns that hold buttons (no empty column); 0 without items.
  virtual Integer GetColumnCount();
  // Rows of the column layout; 0 without items.
  Integer RowCount();

  Integer Columns() const { return columns_; }
  void SetColumns(Integer v);
  TcxButtonGroupItems* Items() const { return items_.get(); }
  // Copies into the collection already owned, so the caller keeps v and the collection keeps its
  // owner and identity.
  void SetItems(TcxButtonGroupItems* v) { items_->Assign(v); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);

 protected:
  // Made by the constructors of kinds (a constructor cannot dispatch to CreateItems).
  void ReplaceItems(TcxButtonGroupItems* items) { items_.reset(items); }

 private:
  // The number asked for, not the number in use. With 3 columns and 2 items at most 2 columns can
  // hold a button, so GetColumnCount() gives less than 3, and without items it gives 0, which must
  // not be used as a divisor.
  Integer columns_ = 1;
  // ReplaceItems puts another collection in this place, so a pointer taken from Items() before
  // that call must not be used after it.
  TOwnedPtr<TcxButtonGroupItems> items_;
  bool wordWrap_ = false;
};

// Translates between the three forms of a selection: the edit value, the item index, and the text.
// IndexOfValue and ValueOfIndex are the two directions, and the index serves as the display value.
class TcxCustomRadioGroupProperties : public TcxCustomButtonGroupProperties {
  KORVAN_CLASS(TcxCustomRadioGroupProperties, TcxCustomButtonGroupProperties)

 public:
  explicit TcxCustomRadioGroupProperties(TPersistent* owner);
  void Assign(TPersistent* source) override;
  TClass GetContainerClass() override;
  bool IsDisplayTextKind() override { return true; }
  bool ComparesEditValues() override { return true; }
  // Values are compared by the item they lead to, not by content. Two different values therefore
  // count as equal whenever IndexOfValue gives the same result for both.
  bool DisplayValuesEqual(const Variant& a, const Variant& b) override { return IndexOfValue(a) == IndexOfValue(b); }
  String ValueToDisplayText(const Variant& edit_value, bool whole_text, bool for_display) override;
  Word GetSupportedOperations() override {
    // Adds two bits that the inherited result lacks: with items 1455 becomes 1983, without items
    // 1423 becomes 1951. The inherited dependence on the item count is kept.
    return TcxCustomButtonGroupProperties::GetSupportedOperations() | 0x10 | 0x200;
  }
  bool CanResetEditValue() override { return true; }
  void PrepareDisplayValue(const Variant& edit_value, Variant& display_value, bool edit_focused) override {
    // The display value is an item index and not a text, so code that receives it must treat it as
    // an integer. ValueToDisplayText is the way to the text. The focus makes no difference here.
    display_value = IndexOfValue(edit_value);
  }
  TcxCustomEditViewData* CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                        bool hide_display_text = false) override;
  TcxCustomEditViewInfo* CreateViewInfo() override;
  TcxButtonGroupItems* CreateItems() override;
  Integer GetColumnCount() override;

  // The first item matching a value: by caption for an item without value, else by value.
  Integer IndexOfValue(const Variant& value);
  // An item's value (its caption when it has none), DefaultValue for -1.
  Variant ValueOfIndex(Integer index);

  // The cast is unchecked and relies on the constructor having installed a TcxRadioGroupItems. A
  // descendant that replaces the collection must use that class or one derived from it.
  TcxRadioGroupItems* Items() const { return static_cast<TcxRadioGroupItems*>(TcxCustomButtonGroupProperties::Items()); }
  void SetItems(TcxRadioGroupItems* v) { TcxCustomButtonGroupProperties::SetItems(v); }
  String DefaultCaption() const { return defaultCaption_; }
  void SetDefaultCaption(const String& v);
  Variant DefaultValue() const { return defaultValue_; }
  void SetDefaultValue(const Variant& v);
  // An empty caption is also the initial state, so an explicitly empty default caption cannot be
  // told from one that was never set.
  bool IsDefaultCaptionStored() const { return !defaultCaption_.empty(); }
  bool IsDefaultValueStored() const { return !defaultValue_.IsNull(); }

 private:
  String defaultCaption_;
  // The edit value that stands for "nothing selected". It stays Null until set, and if it is set
  // to 0, ValueOfIndex(-1) gives 0.
  Variant defaultValue_ = Null();
};

// Adds nothing to its base, but gives the group control and the repository item one common class:
// both pass it as their properties class and cast their properties to it.
class TcxRadioGroupProperties : public TcxCustomRadioGroupProperties {
  KORVAN_CLASS(TcxRadioGroupProperties, TcxCustomRadioGroupProperties)

 public:
  using TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties;
};

// ---- view data and view info --------------------------------------------------------------------

struct TcxButtonGroupMetrics {
  // Filled by GetButtonMetrics of the concrete view data. The distances start at 0, so one that a
  // kind does not set adds no space to the layout.
  Integer LeftMargin = 0, WidthCorrection = 0, ColumnSpacing = 0;
  TSize GlyphSize;
  Integer GlyphTextGapWide = 0, GlyphTextGap = 0, SizeMargin = 0, SizeWidthCorrection = 0;
};

// One laid-out button of a group (its column and row and caption).
class TcxGroupButtonViewInfo : public TcxEditButtonViewInfo {
  KORVAN_CLASS(TcxGroupButtonViewInfo, TcxEditButtonViewInfo)

 public:
  Integer Column = 0, Row = 0;
  // The glyph rectangle: vertically centred, at the left edge for a caption right of it.
  virtual TRect GlyphBoundsFor(const TSize& glyph_size, TAlignment alignment, bool paint_copy);
};

// Holds the finished layout and shares the painting of a group among the kinds. The three pure
// virtuals leave the caption, the glyph and the glyph's transparency to the concrete kind, so a
// new kind of group need not repeat the rest.
class TcxButtonGroupViewInfo : public TcxGroupBoxViewInfo {
  KORVAN_CLASS(TcxButtonGroupViewInfo, TcxGroupBoxViewInfo)

 public:
  TRect CaptionExtent;
  TSize GlyphSize;
  // The cast needs each entry of Buttons to have been created as a TcxGroupButtonViewInfo. The
  // index is not checked, and -1 would turn into a huge unsigned number, so test for "no button"
  // first.
  TcxGroupButtonViewInfo* GroupButton(Integer i) const {
    return static_cast<TcxGroupButtonViewInfo*>(Buttons[size_t(i)].get());
  }
  void DrawEditor(TcxCanvas* canvas) override;
  void PaintButtonAt(TcxCanvas* canvas, Integer index) override;
  virtual void DrawButtonCaption(TcxCanvas* canvas, TcxGroupButtonViewInfo* button, const TRect& glyph) = 0;
  virtual void DrawButtonGlyph(TcxCanvas* canvas, TcxGroupButtonViewInfo* button, const TRect& glyph) = 0;
  virtual bool IsButtonGlyphTransparent(TcxGroupButtonViewInfo* button) = 0;
};

class TcxCustomRadioGroupViewInfo : public TcxButtonGroupViewInfo {
  KORVAN_CLASS(TcxCustomRadioGroupViewInfo, TcxButtonGroupViewInfo)

 public:
  // Starts at -1, which equals no button's index, so no button counts as the selected one until a
  // selection is filled in.
  Integer ItemIndex = -1;
  void DrawButtonCaption(TcxCanvas* canvas, TcxGroupButtonViewInfo* button, const TRect& glyph) override;
  void DrawButtonGlyph(TcxCanvas* canvas, TcxGroupButtonViewInfo* button, const TRect& glyph) override;
  bool IsButtonGlyphTransparent(TcxGroupButtonViewInfo* button) override;
};

// Calculates the layout that the view info then paints. Metrics and native state come from pure
// virtuals, while positions, button setup and sizes have shared versions here that a kind may
// override.
class TcxButtonGroupViewData : public TcxGroupBoxViewData {
  KORVAN_CLASS(TcxButtonGroupViewData, TcxGroupBoxViewData)

 public:
  using TcxGroupBoxViewData::TcxGroupBoxViewData;
  // Unchecked cast: view data of this class must be created for group properties, as their
  // CreateViewData does.
  TcxCustomButtonGroupProperties* GroupProperties() const {
    return static_cast<TcxCustomButtonGroupProperties*>(Properties);
  }
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, Integer button,
                         TShiftState shift, TcxCustomEditViewInfo* view_info, bool is_mouse_event) override;
  void CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, Integer button,
                                TShiftState shift, TcxCustomEditViewInfo* view_info,
                                bool is_mouse_event) override;
  void CalculateEditSizeForValue(TcxCanvas* canvas, const TcxEditSizeProperties& request,
                                 TSize& min_content_size, TcxCustomEditViewInfo* view_info,
                                 TSize& size) override;
  virtual void CalculateButtonPositions(TcxCanvas* canvas, TcxButtonGroupViewInfo* view_info);
  virtual void InitButtons(TcxButtonGroupViewInfo* view_info);
  virtual UINT GetButtonDrawTextFlags();
  virtual void GetButtonMetrics(bool with_sizes, TcxCanvas* canvas, TcxButtonGroupMetrics& metrics) = 0;
  // An empty rectangle by default, so a kind without special needs adds no extent around its
  // captions. The radio group's view data keeps this default.
  virtual TRect GetCaptionExtent() { return TRect(); }
  virtual void CalculateButtonNativeState(TcxButtonGroupViewInfo* view_info, TcxGroupButtonViewInfo* button) = 0;
  virtual bool IsButtonNativeStyle();
};

// Supplies the radio kind's metrics and native glyph states but inherits the positioning and the
// size calculation. A change to the column layout thus belongs in the base class, where it affects
// other kinds too.
class TcxCustomRadioGroupViewData : public TcxButtonGroupViewData {
  KORVAN_CLASS(TcxCustomRadioGroupViewData, TcxButtonGroupViewData)

 public:
  using TcxButtonGroupViewData::TcxButtonGroupViewData;
  TcxCustomRadioGroupProperties* RadioProperties() const {
    return static_cast<TcxCustomRadioGroupProperties*>(Properties);
  }
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, Integer button,
                         TShiftState shift, TcxCustomEditViewInfo* view_info, bool is_mouse_event) override;
  void FillDisplayText(TcxCanvas* canvas, const Variant& edit_value, TcxCustomEditViewInfo* view_info) override;
  void GetButtonMetrics(bool with_sizes, TcxCanvas* canvas, TcxButtonGroupMetrics& metrics) override;
  void CalculateButtonNativeState(TcxButtonGroupViewInfo* view_info, TcxGroupButtonViewInfo* button) override;
};

// ---- the controls ----------------------------------------------------------------------------------

class TcxCustomRadioGroup;

// The child button of a radio group: its look, focus, keys and value changes go to the group.
class TcxCustomRadioGroupButton : public TcxRadioButton {
  KORVAN_CLASS(TcxCustomRadioGroupButton, TcxRadioButton)

 public:
  explicit TcxCustomRadioGroupButton(TComponent* owner);
  ~TcxCustomRadioGroupButton() override;
  TcxCustomRadioGroup* Group() const;

  void SetChecked(bool v) override;
  bool IsInplace() override;
  bool IsNativeStyle() override;
  // HasTransparentBackground() is not overridden in this class but calls this method and
  // UsesParentBackground() virtually, so it follows these two overrides.
  bool IsTransparent() override;
  bool UsesParentBackground() override;
  bool ExecuteAction(TBasicAction* action) override;
  bool UpdateAction(TBasicAction* action) override;
  bool CanFocus() override;
  // Selects this button in the group as a user change (ItemIndex and ImmediatePost).
  void SelectInGroup();

 protected:
  // Windows reports a click on a button to the parent window as WM_COMMAND, and the VCL parent
  // reflects it to the button as CN_COMMAND.
  void CNCommand(TMessage& m) override;
  // Windows asks by WM_GETDLGCODE which keys a control wants for itself. The answer decides
  // whether keys such as the arrows come to the button or are used for dialog navigation.
  void WMGetDlgCode(TMessage& m) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void KeyUp(Word& key, TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;
  void Click() override;
  // The mouse reaches the group too, in the group's coordinates.
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  // A press with the group's automatic drag drags the group.
  void WndProc(TMessage& m) override;
  // Dragging over or dropping on a button is dragging over or dropping on the group.
  void DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) override;

 public:
  void DragDrop(TObject* source, Integer x, Integer y) override;

 private:
  bool inClickNotification_ = false;
};

// Keeps one child button per item, with button i standing for item i. Creating the concrete button
// is left to descendants, while arranging, styling and synchronizing them starts from common
// versions here.
class TcxCustomButtonGroup : public TcxCustomGroupBox {
  KORVAN_CLASS(TcxCustomButtonGroup, TcxCustomGroupBox)

 public:
  // properties_class must be TcxCustomButtonGroupProperties or a descendant, because
  // GroupProperties() casts without a check.
  TcxCustomButtonGroup(TComponent* owner, bool in_place, TClass properties_class);
  ~TcxCustomButtonGroup() override;
  TcxCustomButtonGroupProperties* GroupProperties() {
    return static_cast<TcxCustomButtonGroupProperties*>(GetEffectiveProperties());
  }
  Integer ButtonCount() const { return Integer(buttons_.size()); }
  // The bounds are checked: at() throws for an index outside the list. That includes -1, which
  // becomes a huge unsigned number, so a result of FocusedButtonIndex() has to be tested before it
  // is passed here.
  TcxRadioButton* Button(Integer i) const { return buttons_.at(size_t(i)); }
  // The cast is a checked one and gives null when the view info is of another kind or there is
  // none, so test the result before use.
  TcxButtonGroupViewInfo* ButtonsViewInfo() { return dynamic_cast<TcxButtonGroupViewInfo*>(GetEditViewInfo()); }

  virtual void ArrangeButtons();
  // Pure virtual, so it must not be reached from this class's constructor, where the descendant's
  // version is not yet in place.
  virtual TcxRadioButton* CreateButton() = 0;
  virtual void InitializeButton(TcxRadioButton* button);
  virtual void SetButtonCount(Integer count);
  virtual void UpdateButtonsStyle();
  virtual void SynchronizeButtons();
  // The index of the button holding the focus, -1 for none.
  Integer FocusedButtonIndex();
  // The focus can sit in a child button, whose window is not the group's own. A test of the
  // group's window alone would then say that the editor has lost the focus.
  bool HasFocusInside() override;

  void PropertiesChanged(TcxCustomEditProperties* properties) override;
  bool RefreshState(const TPoint& p, Integer button, TShiftState shift, bool is_mouse_event) override;
  void DoEditKeyDown(Word& key, TShiftState shift) override;
  // The press that opens the editor goes to the button under the mouse, at its centre.
  void ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& edit_data) override;
  // The buttons drag as the group does.
  void SetDragMode(TDragMode v) override;
  void SetDragKind(TDragKind v) override;
  // Friendship is not inherited: it opens the protected members declared in this class to the
  // child button, but not those that TcxCustomRadioGroup adds, such as Busy() and keptIndex_.
  friend class TcxCustomRadioGroupButton;

 protected:
  void CreateWnd() override;
  void CMEnabledChanged(TMessage& m) override;
  // Plain pointers in item order, so destroying or shrinking the vector frees no button. Positions
  // here and item indexes must stay in step, since the same number is used for both.
  std::vector<TcxRadioButton*> buttons_;
  bool destroyingButtons_ = false;
};

class TcxCustomRadioGroup : public TcxCustomButtonGroup {
  KORVAN_CLASS(TcxCustomRadioGroup, TcxCustomButtonGroup)

 public:
  using CreateArgType = TComponent*;
  explicit TcxCustomRadioGroup(TComponent* owner)
      : TcxCustomRadioGroup(owner, false, TcxCustomRadioGroupProperties::StaticClass()) {}
  TcxCustomRadioGroup(TComponent* owner, bool in_place, TClass properties_class);

  TcxCustomRadioGroupProperties* ActiveProperties() {
    return static_cast<TcxCustomRadioGroupProperties*>(GetEffectiveProperties());
  }
  // Valid as long as CreateButton() makes TcxCustomRadioGroupButton objects, so a descendant that
  // overrides it has to return that class or one derived from it.
  TcxCustomRadioGroupButton* RadioButton(Integer i) const {
    return static_cast<TcxCustomRadioGroupButton*>(Button(i));
  }
  Integer ItemIndex();
  void SetItemIndex(Integer v);
  // The reverse of PrepareDisplayValue. For an item with the caption "Green" and no value the
  // result is "Green", and for -1 it is the properties' DefaultValue.
  Variant DisplayToEditValue(Integer index) { return ActiveProperties()->ValueOfIndex(index); }

  TcxRadioButton* CreateButton() override;
  void SynchronizeButtons() override;
  void UpdateButtonsStyle() override;
  // Clearing is the same as selecting no item. The edit value that belongs to this state is
  // DefaultValue, which need not be Null.
  void ClearValue() override { SetItemIndex(-1); }
  // The checked button (the first when none is) takes the focus.
  void ActivateInPlace(TcxCustomEditData*& edit_data) override;
  void InternalSetEditValue(const Variant& value, bool flag) override;
  // Takes both parts because a value does not always identify one item: if items 1 and 3 have
  // equal values, IndexOfValue finds item 1, and the index is what tells that item 3 was meant.
  void ApplyValueAndIndex(const Variant& value, Integer index);
  void SelectButton(Integer index);
  void Dispatch(TMessage& m) override;
  // The VCL collects the candidates for the Tab key in this list, so its contents decide which
  // windows of the group Tab can reach.
  void GetTabOrderList(std::vector<TWinControl*>& list) override;

 protected:
  // The VCL calls this after the component has been read from its stream. Until then properties
  // arrive one by one, and a value may be set before the items it should match.
  void Loaded() override;
  // The VCL passes accelerator keys round as CM_DIALOGCHAR, which lets a control react to the
  // marked letter of a caption without having the focus.
  void CMDialogChar(TMessage& m) override;
  bool Busy() const;
  Integer keptIndex_ = -1;
};

// Differs from its base in the properties class alone, which the accessors below return with their
// exact type.
class TcxRadioGroup : public TcxCustomRadioGroup {
  KORVAN_CLASS(TcxRadioGroup, TcxCustomRadioGroup)

 public:
  using CreateArgType = TComponent*;
  explicit TcxRadioGroup(TComponent* owner)
      : TcxCustomRadioGroup(owner, false, TcxRadioGroupProperties::StaticClass()) {}
  // The caller chooses the properties class here. It must be TcxRadioGroupProperties or a
  // descendant, since Properties() casts to that type without a check.
  TcxRadioGroup(TComponent* owner, bool in_place, TClass properties_class)
      : TcxCustomRadioGroup(owner, in_place, properties_class) {}
  TcxRadioGroupProperties* Properties() const {
    return static_cast<TcxRadioGroupProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxRadioGroupProperties* v) { TcxCustomEdit::SetProperties(v); }
};

class TcxEditRepositoryRadioGroupItem : public TcxEditRepositoryItem {
  KORVAN_CLASS(TcxEditRepositoryRadioGroupItem, TcxEditRepositoryItem)

 public:
  // Passing this class to the base constructor is what makes the unchecked cast in Properties()
  // valid.
  explicit TcxEditRepositoryRadioGroupItem(TComponent* owner) : TcxEditRepositoryItem(owner, TcxRadioGroupProperties::StaticClass()) {}
  TcxRadioGroupProperties* Properties() const {
    return static_cast<TcxRadioGroupProperties*>(TcxEditRepositoryItem::Properties());
  }
  void SetProperties(TcxRadioGroupProperties* value) { TcxEditRepositoryItem::SetProperties(value); }
};

// Private message: focus the radio button of the item WParam.
constexpr UINT CM_CXRADIOGROUPFOCUSITEM = 0x806A;

void InitializeCxRadioGroup();

}  // namespace korvan

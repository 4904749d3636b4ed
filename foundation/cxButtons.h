// The push button drawn by the look-and-feel painter: face colours per state, a glyph laid
// out with the caption, hot tracking, and two drop-down kinds that open a popup menu. Also
// the button glyph and the process-wide cache of glyph image lists.
#pragma once

#include "foundation/cxControls.h"
#include "foundation/cxGraphics.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeels.h"
#include "rtl/StdParts.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace korvan {

// Declared ahead because TcxButtonColors keeps a pointer to the button while the button owns a
// TcxButtonColors, and the draw-parameters event names the button before its class is complete.
class TcxCustomButton;

// Private messages of the button.
constexpr Cardinal CM_DROPDOWNPOPUPMENU = 0x812C;
// Both values lie between 0x8000 and 0xBFFF, the range Windows leaves to applications, so no
// system message arrives under these numbers. The two must stay distinct.
constexpr Cardinal CM_CLOSEUPPOPUPMENU = 0x812D;

enum TcxButtonKind { cxbkStandard, cxbkDropDown, cxbkDropDownButton };
using TcxButtonAssignedColors = TSet<TcxButtonState, 8>;
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Width of the arrow part of a drop-down button; the face overlaps it by 2 pixels.
constexpr Integer cxDropDownButtonWidth = 15;

// The painter class for buttons: the native painter stands in for the Office11 one when
// the button theme is available, else the standard painter.
TcxCustomLookAndFeelPainterClass ButtonPainterClass(TcxLookAndFeel* lookAndFeel);

// ---- face colours ----------------------------------------------------------------------------

class TcxButtonColors : public TPersistent {
  KORVAN_CLASS(TcxButtonColors, TPersistent)

 public:
  // Only stores the pointer, so it can run while the button is still under construction. The
  // button is not owned and must outlive this object.
  explicit TcxButtonColors(TcxCustomButton* button) : button_(button) {}
  void Assign(TPersistent* source) override;
  // The face colour of a state; clDefault means the painter's own colour.
  TColor ColorOf(TcxButtonState state) const;
  // The five named setters all come through here, so whatever has to happen on a colour change
  // belongs in this method and not in them.
  void SetColor(TcxButtonState index, TColor value);
  TcxButtonAssignedColors AssignedColors() const { return assigned_; }
  void SetAssignedColors(const TcxButtonAssignedColors& v);
  // These five getters return the stored entry directly and do not consult assigned_. The result
  // can be clDefault, the starting value, so a caller that paints with it must be ready for that.
  TColor Default() const { return colors_[cxbsDefault]; }
  TColor Normal() const { return colors_[cxbsNormal]; }
  TColor Hot() const { return colors_[cxbsHot]; }
  TColor Pressed() const { return colors_[cxbsPressed]; }
  TColor Disabled() const { return colors_[cxbsDisabled]; }
  void SetDefault(TColor v) { SetColor(cxbsDefault, v); }
  void SetNormal(TColor v) { SetColor(cxbsNormal, v); }
  void SetHot(TColor v) { SetColor(cxbsHot, v); }
  void SetPressed(TColor v) { SetColor(cxbsPressed, v); }
  void SetDisabled(TColor v) { SetColor(cxbsDisabled, v); }

 private:
  void Changed();
  TcxCustomButton* button_;
  TcxButtonAssignedColors assigned_;
  // The state value itself is the index, so the states used must stay within 0 to 4. A further
  // state needs a longer array and one more clDefault, because an omitted initialiser would give
  // zero, which is black, and not clDefault.
  TColor colors_[5] = {clDefault, clDefault, clDefault, clDefault, clDefault};
};

// ---- glyph cache -----------------------------------------------------------------------------

class TcxGlyphList : public TImageList {
  KORVAN_CLASS(TcxGlyphList, TImageList)

 public:
  // The owner is nullptr, so no component frees the list and its lifetime has to be managed
  // explicitly.
  TcxGlyphList(Integer width, Integer height) : TImageList(nullptr, width, height) {}
  Integer AllocateIndex(TBitmap* image);
  Integer AddMasked(TBitmap* image, TColor maskColor);
  void Delete(Integer index);
  Integer UsedCount() const { return count_; }

 private:
  // UsedCount returns count_ as it stands and does not look at these bits, so code that marks or
  // frees a slot must adjust the counter in the same step.
  TBits used_;
  Integer count_ = 0;
};

class TcxGlyphCache : public TObject {
  KORVAN_CLASS(TcxGlyphCache, TObject)

 public:
  ~TcxGlyphCache() override;
  TcxGlyphList* GetList(Integer width, Integer height);
  void ReturnList(TcxGlyphList* list);
  bool IsEmpty() const { return lists_.empty(); }
  Integer ListCount() const { return Integer(lists_.size()); }

 private:
  // The vector holds plain pointers: erasing an entry or clearing the vector does not destroy the
  // list behind it.
  std::vector<TcxGlyphList*> lists_;
};

// The process-wide cache (nil while no glyph object exists).
extern TcxGlyphCache* GlyphCache;

// ---- button glyph ----------------------------------------------------------------------------

// A button's glyph, made with the button (nullptr: a glyph of no button).
class TcxButtonGlyph : public TSubObject<TObject> {
  KORVAN_CLASS(TcxButtonGlyph, TObject)

 public:
  explicit TcxButtonGlyph(TObject* button);
  ~TcxButtonGlyph() override;
  using TFactory = TcxButtonGlyph* (*)(TObject* button);
  // A static function, so its address fits the plain pointer type TFactory. The caller receives a
  // new object and must take ownership. A descendant glyph needs a function of the same signature,
  // handed out by an override of GlyphClass.
  static TcxButtonGlyph* CreateGlyph(TObject* button) { return new TcxButtonGlyph(button); }

  TBitmap* Glyph() const { return glyph_.get(); }
  Integer NumGlyphs() const { return numGlyphs_; }
  TcxGlyphList* GlyphList() const { return glyphList_; }
  // There is no range check: kind must be 0 to 3. With four entries here and five face colours in
  // TcxButtonColors, a button state cannot be assumed to serve as the kind; StateImageIndex is the
  // method that takes a state.
  Integer ImageIndexOfKind(Integer kind) const { return indexes_[kind]; }
  TColor TransparentColor() const { return transparentColor_; }

  void AssignGlyph(TBitmap* value);
  void ChangeNumGlyphs(Integer n);
  void ReleaseStateImages();
  void HandleBitmapChange(TObject* sender);
  Integer BuildStateImage(Integer kind);
  virtual Integer StateImageIndex(TcxButtonState state);
  virtual TRect CaptionMargins(TButtonLayout layout);
  bool WrapsCaption(bool wordWrap) const;
  // The results come back through glyphPos and textBounds, in the form PaintGlyphImage and
  // PaintCaption take them.
  void LayoutContent(TCanvas* canvas, const TRect& client, Integer shift, const String& caption, TButtonLayout layout,
                     Integer margin, Integer spacing, UINT biDiFlags, bool wordWrap, TPoint& glyphPos,
                     TRect& textBounds);
  void PaintGlyphImage(TCanvas* canvas, const TPoint& glyphPos, TcxButtonState state);
  void PaintCaption(TCanvas* canvas, const String& caption, const TRect& textBounds, TcxButtonState state,
                    UINT biDiFlags, bool wordWrap);
  // Takes the inputs of LayoutContent plus the state but hands no positions back. A caller that
  // needs the glyph position or text bounds has to ask LayoutContent.
  void PaintContent(TCanvas* canvas, const TRect& client, Integer shift, const String& caption, TButtonLayout layout,
                    Integer margin, Integer spacing, TcxButtonState state, UINT biDiFlags, bool wordWrap);

  TNotifyEvent OnChange;

 private:
  // Both sizes must be zero, so a bitmap of 16 by 0 does not count as empty. glyph_ is
  // dereferenced unchecked and must be set before this is called.
  bool IsEmptyGlyph() const { return glyph_->Width() == 0 && glyph_->Height() == 0; }
  TOwnedPtr<TBitmap> glyph_;
  // A plain pointer, so destroying this object does not by itself give the list back. The numbers
  // in indexes_ mean something only together with this list; when it changes, they have to be
  // renewed.
  TcxGlyphList* glyphList_ = nullptr;
  // The starting value -1 is no valid image index, so it can mark a kind that has no image yet.
  Integer indexes_[4] = {-1, -1, -1, -1};
  TColor transparentColor_ = clOlive;
  Integer numGlyphs_ = 1;
};

// ---- button ----------------------------------------------------------------------------------

using TcxButtonDropDownMenuPopupEvent = TEvent<void(TObject* sender, TPopupMenu*& menu, bool& handled)>;
using TcxButtonGetDrawParamsEvent =
    TEvent<void(TcxCustomButton* sender, TcxButtonState state, TColor& color, TFont* font)>;

class TcxCustomButton : public TButton, public IcxLookAndFeelContainer, public IcxMouseTrackingCaller {
  KORVAN_CLASS(TcxCustomButton, TButton)

 public:
  explicit TcxCustomButton(TComponent* owner);
  ~TcxCustomButton() override;

  // IcxLookAndFeelContainer / IcxMouseTrackingCaller
  TcxLookAndFeel* GetLookAndFeel() override { return lookAndFeel_.get(); }
  // The callback of the mouse tracking interface, a separate route from the window message handled
  // by CMMouseLeave.
  void MouseLeave() override;

  // The menu is passed by reference, as in OnDropDownMenuPopup, so the menu to show can be
  // replaced during the call. The caller must go on with the changed pointer.
  virtual bool RaiseDropDownMenuPopup(TPopupMenu*& menu);
  // The menu is a plain TComponent, like PopupMenu, and may be something other than a TPopupMenu.
  // Its type has to be established before menu methods are used.
  virtual bool ShowPopupMenu(TComponent* menu, Integer x, Integer y);
  virtual TcxCustomLookAndFeelPainterClass PainterClass();
  virtual bool UsesSystemPaint() { return false; }
  virtual TSize PreferredSize();
  // The constructor of the glyph object the button draws its picture with.
  virtual TcxButtonGlyph::TFactory GlyphClass() { return &TcxButtonGlyph::CreateGlyph; }

  void DropDown();
  void DrawButton();
  TRect ContentRect(TcxButtonState state);
  // Changes r in place; a caller that still needs the full rectangle must keep a copy.
  void ExcludeArrowPart(TRect& r);
  TPoint DropDownMenuPosition(TPopupMenu* menu);
  TPopupAlignment DropDownMenuAlignment(const TPoint& p, TPopupAlignment a);
  bool HotTrackingAllowed();
  // The state the face is drawn in now.
  TcxButtonState CurrentState();

  TcxButtonColors* Colors() const { return colors_.get(); }
  // Copies the values into the button's own object. The pointer returned by Colors stays the same,
  // and v remains the caller's.
  void SetColors(TcxButtonColors* v) { colors_->Assign(v); }
  TcxLookAndFeel* LookAndFeel() const { return lookAndFeel_.get(); }
  void SetLookAndFeel(TcxLookAndFeel* v) { lookAndFeel_->Assign(v); }
  // Made on first use through GlyphClass, so that a descendant's class counts.
  TcxButtonGlyph* ButtonGlyph() const;
  // Even this read can create the glyph object. In a base constructor it would use the base
  // GlyphClass, since virtual calls there do not reach a descendant's override.
  TBitmap* Glyph() const { return ButtonGlyph()->Glyph(); }
  void SetGlyph(TBitmap* v);
  Integer NumGlyphs() const { return ButtonGlyph()->NumGlyphs(); }
  void SetNumGlyphs(Integer v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  Integer Margin() const { return margin_; }
  void SetMargin(Integer v);
  Integer Spacing() const { return spacing_; }
  void SetSpacing(Integer v);
  TcxButtonKind Kind() const { return kind_; }
  void SetKind(TcxButtonKind v);
  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* v);
  TPopupAlignment PopupAlignment() const { return popupAlignment_; }
  void SetPopupAlignment(TPopupAlignment v) { popupAlignment_ = v; }
  TComponent* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TComponent* v);
  bool UseSystemPaint() const { return useSystemPaint_; }
  void SetUseSystemPaint(bool v) { useSystemPaint_ = v; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool MenuVisible() const { return menuVisible_; }
  bool MouseInControl() const { return mouseInControl_; }
  bool LockDown() const { return lockDown_; }
  TcxCanvas* cxCanvas() const { return canvas_.get(); }

  TcxButtonDropDownMenuPopupEvent OnDropDownMenuPopup;
  // The colour is a reference and the font a pointer, so a handler assigns a new colour but alters
  // the font object itself.
  TcxButtonGetDrawParamsEvent OnGetDrawParams;

  void WndProc(TMessage& m) override;
  void Click() override;
  void CMMouseEnter(TMessage& m) override;
  void CMMouseLeave(TMessage& m) override;
  void CMEnabledChanged(TMessage& m) override;
  void CMFontChanged(TMessage& m) override;
  void WMContextMenu(TMessage& m) override { HandleContextMenu(m); }
  void WMLButtonDown(TMessage& m) override;
  void WMLButtonUp(TMessage& m) override;
  void WMLButtonDblClk(TMessage& m) override;
  // A result of 1 tells Windows the background is done, and the inherited handler is not called.
  // This avoids flicker, but the painting must then cover the whole client area.
  void WMEraseBkgnd(TMessage& m) override { m.Result = 1; }

 protected:
  void Paint() override { DrawOwnerItem(); }
  // Draws the face in the pressed and focus state of the moment.
  void DrawOwnerItem();
  void HandleContextMenu(TMessage& m);
  void HandleCaptureChanged(TMessage& m);
  // The window can be destroyed and created again during the button's life, so anything tied to
  // the handle belongs here and in DestroyWnd, not in the constructor.
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notification(TComponent* c, TOperation op) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void HandleDropDownRequest();
  void HandleDropDownClosed();
  bool InArrowZone(const TPoint& p);

  bool isDown_ = false;
  bool focusedWhenDrawn_ = false;
  TOwnedPtr<TcxCanvas> canvas_;
  TOwnedPtr<TcxButtonColors> colors_;
  bool lockDown_ = false;
  // A plain pointer to a component the button does not own. Notification is where removal of a
  // component is reported; a pointer kept past that point would dangle. The same holds for
  // popupMenu_.
  TPopupMenu* dropDownMenu_ = nullptr;
  bool isMouseClick_ = false;
  TcxButtonKind kind_ = cxbkStandard;
  TOwnedPtr<TcxLookAndFeel> lookAndFeel_;
  TPopupAlignment popupAlignment_ = paLeft;
  TComponent* popupMenu_ = nullptr;
  bool useSystemPaint_ = false;
  // Mutable because ButtonGlyph is const yet fills this on first use. Read it through ButtonGlyph,
  // since it can still be empty.
  mutable TOwnedPtr<TcxButtonGlyph> glyph_;
  TButtonLayout layout_ = blGlyphLeft;
  Integer margin_ = -1;
  bool menuVisible_ = false;
  bool mouseInControl_ = false;
  Integer spacing_ = 4;
  bool wordWrap_ = false;
};

// Adds no state or behaviour and inherits the constructors, so changes made in TcxCustomButton
// apply here directly.
class TcxButton : public TcxCustomButton {
  KORVAN_CLASS(TcxButton, TcxCustomButton)

 public:
  using TcxCustomButton::TcxCustomButton;
};

void InitializeCxButtons();

}  // namespace korvan

// Push button, button glyph and glyph cache.
#include "foundation/cxButtons.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "foundation/dxThemeManager.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"

namespace korvan {

// Settles which painter draws a button. Without a look and feel, or when it has no effective
// painter, the standard painter is used. The Office 11 style has no button of its own here: it
// becomes the Windows XP painter when the button theme class is available and the standard one
// otherwise. Other painters are returned as they are.
TcxCustomLookAndFeelPainterClass ButtonPainterClass(TcxLookAndFeel* lookAndFeel) {
  TcxCustomLookAndFeelPainterClass p = lookAndFeel ? lookAndFeel->EffectivePainter() : nullptr;
  if (!p) return TcxStandardLookAndFeelPainter::Class();
  if (p->PainterStyle() == lfsOffice11) {
    if (IsThemeClassAvailable(tcButton)) return TcxWinXPLookAndFeelPainter::Class();
    return TcxStandardLookAndFeelPainter::Class();
  }
  return p;
}

// ---- colours ---------------------------------------------------------------------------------

// A face colour is stored when assigned (clDefault is the unassigned value).
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxButtonColors) {
  using C = TcxButtonColors;
  p.Int("Default", &C::Default, &C::SetDefault).Default(clDefault);
  p.Int("Normal", &C::Normal, &C::SetNormal).Default(clDefault);
  p.Int("Hot", &C::Hot, &C::SetHot).Default(clDefault);
  p.Int("Pressed", &C::Pressed, &C::SetPressed).Default(clDefault);
  p.Int("Disabled", &C::Disabled, &C::SetDisabled).Default(clDefault);
}

// The fallback is a single step and reads the stored value, not another ColorOf call. With Normal
// as the one assigned colour, the hot, pressed, disabled and default states all give that colour.
TColor TcxButtonColors::ColorOf(TcxButtonState state) const {
  if (assigned_.Contains(state)) return colors_[state];
  // An unassigned normal face follows the default one; the others follow the normal one.
  return state == cxbsNormal ? colors_[cxbsDefault] : colors_[cxbsNormal];
}

void TcxButtonColors::Changed() {
  if (button_) button_->Invalidate();
}

// clNone and clDefault both mean "unassign": the slot goes back to clDefault and leaves the set,
// so an unassigned state does not keep an old colour that ColorOf could pick up as a fallback.
void TcxButtonColors::SetColor(TcxButtonState index, TColor value) {
  if (value == clNone || value == clDefault) {
    colors_[index] = clDefault;
    assigned_.Exclude(index);
    Changed();
    return;
  }
  if (value == colors_[index] && assigned_.Contains(index)) return;
  colors_[index] = value;
  assigned_.Include(index);
  Changed();
}

// Takes effect at design time and with an owning button only. A state taken out of the set loses
// its colour; a state put in without a stored colour is dropped again. With just Hot coloured, a
// request for Hot and Pressed ends as Hot alone.
void TcxButtonColors::SetAssignedColors(const TcxButtonAssignedColors& v) {
  if (v == assigned_ || !button_ || !button_->ComponentState().Contains(csDesigning)) return;
  TcxButtonAssignedColors value = v;
  for (auto s : {cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled}) {
    if (!value.Contains(s)) colors_[s] = clDefault;
    else if (colors_[s] == clDefault) value.Exclude(s);
  }
  assigned_ = value;
  Changed();
}

// Copies colours and set together, so they stay consistent and the button is invalidated once. The
// owning button_ is left alone; sources of another class go to the inherited Assign.
void TcxButtonColors::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxButtonColors*>(source)) {
    std::copy(std::begin(s->colors_), std::end(s->colors_), colors_);
    assigned_ = s->assigned_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// ---- glyph list and cache --------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxGlyphList)
KORVAN_IMPLEMENT_CLASS(TcxGlyphCache)

TcxGlyphCache* GlyphCache = nullptr;

namespace {
// A mask of the image: white where the pixel has the mask colour (clDefault: the colour of
// the bottom-left pixel, the image list's automatic choice).
std::unique_ptr<TBitmap> BuildMask(TBitmap* image, TColor maskColor) {
  auto mask = std::make_unique<TBitmap>(kStandalone);
  mask->SetSize(image->Width(), image->Height());
  TCanvas* src = image->Canvas();
  TCanvas* dst = mask->Canvas();
  // The bottom-left pixel is read at Height - 1, so the image must have at least one row;
  // BuildStateImage returns early for empty sizes.
  TColor key = maskColor == clDefault ? src->Pixels(0, image->Height() - 1) : maskColor;
  // Both sides of the comparison go through ColorToRGB, so a system colour used as the key matches
  // pixels holding its actual RGB value.
  COLORREF keyRgb = ColorToRGB(key);
  for (Integer y = 0; y < image->Height(); ++y)
    for (Integer x = 0; x < image->Width(); ++x)
      dst->SetPixels(x, y, ColorToRGB(src->Pixels(x, y)) == keyRgb ? clWhite : clBlack);
  return mask;
}
}  // namespace

// Finds a slot for an image. OpenBit gives the first free bit, or one past the end when none is
// free; only then does the image list grow, and the bit set is resized to index + 1 to keep one
// bit per image. A reused slot still holds its old picture until the caller replaces it.
Integer TcxGlyphList::AllocateIndex(TBitmap* image) {
  Integer index = used_.OpenBit();
  if (index >= used_.Size()) {
    index = Add(image, nullptr);
    used_.SetSize(index + 1);
  }
  used_.SetBits(index, true);
  return index;
}

Integer TcxGlyphList::AddMasked(TBitmap* image, TColor maskColor) {
  Integer index = AllocateIndex(image);
  auto mask = BuildMask(image, maskColor);
  // Needed for both kinds of slot: a reused one holds a stale image, and a new one was added
  // without a mask.
  Replace(index, image, mask.get());
  ++count_;
  return index;
}

// Only marks the slot free. The image stays in the list, so the indexes held by other glyphs do
// not shift. The check on the bit makes a second delete of the same index harmless to count_.
void TcxGlyphList::Delete(Integer index) {
  if (index < 0 || index >= used_.Size() || !used_.Bits(index)) return;
  --count_;
  used_.SetBits(index, false);
}

TcxGlyphCache::~TcxGlyphCache() {
  for (auto* l : lists_) l->Free();
}

// Lists are shared by glyphs of equal image size; the search runs from the newest list back. A new
// list belongs to the cache until ReturnList or the cache's destructor frees it.
TcxGlyphList* TcxGlyphCache::GetList(Integer width, Integer height) {
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
    if ((*it)->Width() == width && (*it)->Height() == height) return *it;
  auto* l = new TcxGlyphList(width, height);
  lists_.push_back(l);
  return l;
}

// Frees a list once no glyph holds an image in it; while others still use it, or for a null list,
// nothing happens. The list is taken out of lists_ before it is freed, so the cache keeps no
// dangling pointer.
void TcxGlyphCache::ReturnList(TcxGlyphList* list) {
  if (!list || list->UsedCount() != 0) return;
  auto it = std::find(lists_.begin(), lists_.end(), list);
  if (it != lists_.end()) lists_.erase(it);
  list->Free();
}

// ---- glyph -----------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxButtonGlyph)

TcxButtonGlyph::TcxButtonGlyph(TObject* button) : TSubObject(TEnclosure::OrStandalone(button)) {
  glyph_ = MakeOwned<TBitmap>(*this);
  // Any edit of the bitmap, not just AssignGlyph, passes through this handler, which discards the
  // state images built from the old pixels.
  glyph_->OnChange = [this](TObject* s) { HandleBitmapChange(s); };
  if (!GlyphCache) GlyphCache = new TcxGlyphCache();
}

TcxButtonGlyph::~TcxButtonGlyph() {
  // The handler is detached first so that tearing down the bitmap cannot call back into a glyph
  // that is being destroyed.
  glyph_->OnChange = nullptr;
  glyph_.reset();
  // Has to run before the IsEmpty test: giving back the last image may remove the last list, and
  // only an empty cache is deleted.
  ReleaseStateImages();
  if (GlyphCache && GlyphCache->IsEmpty()) {
    delete GlyphCache;
    GlyphCache = nullptr;
  }
}

// Frees this glyph's slots first and returns the list afterwards, because ReturnList keeps a list
// that still has used images. Clearing glyphList_ makes the next build ask for a list again, which
// matters when the image size has changed.
void TcxButtonGlyph::ReleaseStateImages() {
  for (Integer& i : indexes_) {
    if (i != -1 && glyphList_) glyphList_->Delete(i);
    i = -1;
  }
  if (GlyphCache) GlyphCache->ReturnList(glyphList_);
  glyphList_ = nullptr;
}

// Brings the derived data in line with the bitmap: the transparent colour is read again, the state
// images are dropped to be rebuilt on demand, and the owner is told last, when the glyph is
// consistent.
void TcxButtonGlyph::HandleBitmapChange(TObject* sender) {
  if (sender != glyph_.get()) return;
  transparentColor_ = glyph_->TransparentColor();
  ReleaseStateImages();
  if (OnChange) OnChange(this);
}

// Copies the bitmap and guesses the number of images from its shape, taking them as squares side
// by side. A 64x16 bitmap gives 4 images; 80x16 would give 5 and is taken as one wide image. If
// the width is no multiple of the height, as in 40x16, the former count stays. Null empties the
// glyph.
void TcxButtonGlyph::AssignGlyph(TBitmap* value) {
  ReleaseStateImages();
  if (!value) {
    glyph_->SetSize(0, 0);
    return;
  }
  glyph_->Assign(value);
  // Also keeps the division below from running with a height of 0.
  if (value->Height() >= 1) {
    transparentColor_ = value->TransparentColor();
    if (value->Width() % value->Height() == 0) {
      Integer n = value->Width() / value->Height();
      if (n >= 5) n = 1;
      ChangeNumGlyphs(n);
    }
  }
}

void TcxButtonGlyph::ChangeNumGlyphs(Integer n) {
  // Zero is refused because the count is a divisor in BuildStateImage and LayoutContent. It can
  // arrive from AssignGlyph when the bitmap has a height but no width.
  if (n == numGlyphs_ || n == 0) return;
  ReleaseStateImages();
  numGlyphs_ = n;
  HandleBitmapChange(glyph_.get());
}

// Gives the list index for a state, building the image at first use, or -1 without a glyph. The
// table is indexed by the enum's value, so its order must follow TcxButtonState. Several states
// share kind 0, so at most three images are kept per glyph.
Integer TcxButtonGlyph::StateImageIndex(TcxButtonState state) {
  static const Integer kinds[] = {0, 0, 0, 2, 1};
  Integer kind = kinds[state];
  // The pressed picture is the third in the strip. With one or two images the pressed state shares
  // the normal picture and its cached index.
  if (kind == 2 && numGlyphs_ < 3) kind = 0;
  if (indexes_[kind] != -1) return indexes_[kind];
  if (IsEmptyGlyph()) return -1;
  return BuildStateImage(kind);
}

// Cuts one image out of the strip and stores it with a mask in the shared list. For a 32x16 bitmap
// with two images, w is 16 and kind 1 copies the columns from 16 up to 32. A kind the strip does
// not have falls back to image 0.
Integer TcxButtonGlyph::BuildStateImage(Integer kind) {
  Integer w = glyph_->Width() / numGlyphs_, h = glyph_->Height();
  if (w <= 0 || h <= 0) return -1;
  Integer source = kind < numGlyphs_ ? kind : 0;
  TRect sourceRect(source * w, 0, source * w + w, h);
  if (!glyphList_) {
    // The cache may be gone although this glyph exists: another glyph's destructor deletes it when
    // it is empty, and a glyph with no built images does not keep it filled.
    if (!GlyphCache) GlyphCache = new TcxGlyphCache();
    glyphList_ = GlyphCache->GetList(w, h);
  }
  std::unique_ptr<TBitmap> tmp(CreateSizedBitmap(w, h));
  // The background gets the transparent colour so that the area around the generated disabled
  // picture matches the mask key and drops out.
  tmp->Canvas()->Brush()->SetColor(transparentColor_);
  TRect whole(0, 0, w, h);
  if (kind == 1 && numGlyphs_ == 1) {
    // The disabled image made from the only image.
    tmp->Canvas()->FillRect(whole);
    DrawImageWithState(tmp->Canvas()->Handle(), whole, whole, glyph_.get(), nullptr, -1, 1, false, nullptr,
                       transparentColor_, false);
  } else {
    tmp->Canvas()->CopyRect(whole, glyph_->Canvas(), sourceRect);
  }
  // A fixed transparent colour is used as it is; otherwise clDefault makes BuildMask take the
  // bottom-left pixel of this one image, not of the whole strip.
  TColor mask = glyph_->TransparentMode() == tmFixed ? transparentColor_ : clDefault;
  indexes_[kind] = glyphList_->AddMasked(tmp.get(), mask);
  glyph_->Dormant();
  return indexes_[kind];
}

// A caption without a glyph is inset by 1 pixel on the left and 2 on the right; beside a glyph it
// gets no inset.
TRect TcxButtonGlyph::CaptionMargins(TButtonLayout) {
  if (glyph_->Width() > 0 && glyph_->Height() > 0) return TRect(0, 0, 0, 0);
  return TRect(1, 0, 2, 0);
}

// Captions wrap only when there is no glyph. Measuring in LayoutContent and drawing in
// PaintCaption both ask here, so the measured height fits the drawn lines.
bool TcxButtonGlyph::WrapsCaption(bool wordWrap) const {
  return wordWrap && (glyph_->Width() == 0 || glyph_->Height() == 0);
}

// Works out the glyph's position and the caption's rectangle in canvas coordinates. The caption is
// measured, both parts are centred across the layout axis, margin and spacing are resolved along
// it, and the client origin and the pressed shift are added at the end.
void TcxButtonGlyph::LayoutContent(TCanvas* canvas, const TRect& client, Integer shift, const String& caption,
                                   TButtonLayout layout, Integer margin, Integer spacing, UINT biDiFlags,
                                   bool wordWrap, TPoint& glyphPos, TRect& textBounds) {
  // Right-aligned reading swaps the left and right layouts, mirroring the button; top and bottom
  // are not affected.
  if (biDiFlags & DT_RIGHT) {
    if (layout == blGlyphLeft) layout = blGlyphRight;
    else if (layout == blGlyphRight) layout = blGlyphLeft;
  }
  TPoint textSize(0, 0);
  if (caption.empty()) {
    textBounds = TRect(0, 0, 0, 0);
  } else {
    textBounds = TRect(0, 0, client.Width(), 0);
    TRect m = CaptionMargins(layout);
    textBounds = TRect(textBounds.Left + m.Left, textBounds.Top + m.Top, textBounds.Right - m.Right,
                       textBounds.Bottom - m.Bottom);
    // DT_CALCRECT draws nothing and changes textBounds to the size needed, within the width left
    // by the margins.
    canvas->DrawText(caption, textBounds, DT_CALCRECT | biDiFlags | (WrapsCaption(wordWrap) ? DT_WORDBREAK : 0));
    // The margins are added back, so centring treats them as part of the text. textBounds keeps
    // its left inset, which the shift at the end preserves.
    textSize = TPoint(textBounds.Width() + m.Left + m.Right, textBounds.Height() + m.Top + m.Bottom);
  }
  TPoint clientSize(client.Width(), client.Height());
  TPoint glyphSize = IsEmptyGlyph() ? TPoint(0, 0) : TPoint(glyph_->Width() / numGlyphs_, glyph_->Height());
  TPoint glyph(0, 0), text(0, 0);
  bool horz = layout == blGlyphLeft || layout == blGlyphRight;
  if (horz) {
    glyph.Y = (clientSize.Y - glyphSize.Y) / 2;
    text.Y = (clientSize.Y - textSize.Y - 1) / 2;
  } else {
    glyph.X = (clientSize.X - glyphSize.X) / 2;
    text.X = (clientSize.X - textSize.X) / 2;
  }
  // There is no gap to keep with only one part. This must come before the -1 tests: a lone caption
  // with both values at -1 is then centred by halves instead of placed at a third.
  if (textSize.X == 0 || glyphSize.X == 0) spacing = 0;
  Integer cs = horz ? clientSize.X : clientSize.Y, gs = horz ? glyphSize.X : glyphSize.Y,
          ts = horz ? textSize.X : textSize.Y;
  // Both automatic: the free space is split into three equal parts. With 100 pixels, a 16 pixel
  // glyph and a 40 pixel text, margin and spacing are 44 / 3 = 14.
  if (margin == -1 && spacing == -1) {
    margin = (cs - (gs + ts)) / 3;
    spacing = margin;
  } else if (margin == -1) {
    // Automatic margin centres glyph, gap and text as one block. With a spacing of 4 in the same
    // 100 pixels the margin is (100 - 60) / 2 = 20, and the text starts at 40.
    margin = (cs - (gs + spacing + ts)) / 2;
  } else if (spacing == -1) {
    // Automatic spacing centres the text in what the margin and glyph leave. With a margin of 10
    // in the same example it is (100 - 26 - 40) / 2 = 17.
    spacing = ((cs - (margin + gs)) - ts) / 2;
  }
  switch (layout) {
    case blGlyphLeft:
      glyph.X = margin;
      text.X = margin + glyphSize.X + spacing;
      break;
    case blGlyphRight:
      glyph.X = clientSize.X - margin - glyphSize.X;
      text.X = glyph.X - spacing - textSize.X;
      break;
    case blGlyphTop:
      glyph.Y = margin;
      text.Y = margin + glyphSize.Y + spacing;
      break;
    case blGlyphBottom:
      glyph.Y = clientSize.Y - margin - glyphSize.Y;
      text.Y = glyph.Y - spacing - textSize.Y;
      break;
  }
  glyphPos = TPoint(glyph.X + client.Left + shift, glyph.Y + client.Top + shift);
  textBounds = ShiftedRect(textBounds, client.Left + text.X + shift, client.Top + text.Y + shift);
}

void TcxButtonGlyph::PaintGlyphImage(TCanvas* canvas, const TPoint& glyphPos, TcxButtonState state) {
  if (glyph_->Width() == 0 || glyph_->Height() == 0) return;
  Integer index = StateImageIndex(state);
  if (index < 0 || !glyphList_) return;
  glyphList_->Draw(canvas, glyphPos.X, glyphPos.Y, index, true);
}

void TcxButtonGlyph::PaintCaption(TCanvas* canvas, const String& caption, const TRect& textBounds,
                                  TcxButtonState state, UINT biDiFlags, bool wordWrap) {
  if (caption.empty()) return;
  TBrushStyle old = canvas->Brush()->Style();
  // A clear brush keeps the text from painting a filled box over the button face; the former style
  // comes back on every way out.
  canvas->Brush()->SetStyle(bsClear);
  Finally restore{[canvas, old] { canvas->Brush()->SetStyle(old); }};
  UINT flags = biDiFlags | DT_CENTER | DT_VCENTER | (WrapsCaption(wordWrap) ? DT_WORDBREAK : 0);
  // The disabled look is two passes: a highlight copy one pixel right and down, then the caption
  // in its own colour on top, which gives an engraved effect.
  if (state == cxbsDisabled) {
    TColor c = canvas->Font()->Color();
    canvas->Font()->SetColor(clBtnHighlight);
    TRect r = ShiftedRect(textBounds, 1, 1);
    canvas->DrawText(caption, r, flags);
    canvas->Font()->SetColor(c);
  }
  TRect r = textBounds;
  canvas->DrawText(caption, r, flags);
}

void TcxButtonGlyph::PaintContent(TCanvas* canvas, const TRect& client, Integer shift, const String& caption,
                                  TButtonLayout layout, Integer margin, Integer spacing, TcxButtonState state,
                                  UINT biDiFlags, bool wordWrap) {
  TPoint glyphPos;
  TRect textBounds;
  LayoutContent(canvas, client, shift, caption, layout, margin, spacing, biDiFlags, wordWrap, glyphPos, textBounds);
  PaintGlyphImage(canvas, glyphPos, state);
  PaintCaption(canvas, caption, textBounds, state, biDiFlags, wordWrap);
}

// ---- button ----------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomButton) {
  p.Bool("UseSystemPaint", &TcxCustomButton::UseSystemPaint, &TcxCustomButton::SetUseSystemPaint).Default(false);
  p.Int("Margin", &TcxCustomButton::Margin, &TcxCustomButton::SetMargin).Default(-1);
  p.Int("Spacing", &TcxCustomButton::Spacing, &TcxCustomButton::SetSpacing).Default(4);
  p.Object("Colors", &TcxCustomButton::Colors, &TcxCustomButton::SetColors, TcxButtonColors::StaticClass());
  p.Object("Glyph", &TcxCustomButton::Glyph, &TcxCustomButton::SetGlyph, TBitmap::StaticClass());
  p.Enum("Layout", &TcxCustomButton::Layout, &TcxCustomButton::SetLayout,
         EnumTypeInfo("TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}))
      .Default(blGlyphLeft);
  p.Object("LookAndFeel", &TcxCustomButton::LookAndFeel, &TcxCustomButton::SetLookAndFeel,
           TcxLookAndFeel::StaticClass());
  p.Int("NumGlyphs", &TcxCustomButton::NumGlyphs, &TcxCustomButton::SetNumGlyphs).Default(1);
}
KORVAN_IMPLEMENT_CLASS(TcxButton)

TcxButtonGlyph* TcxCustomButton::ButtonGlyph() const {
  // The glyph object is made at first use through GlyphClass, hence the const_cast in a const
  // getter. Code here should go through this getter, since glyph_ may still be null.
  if (!glyph_) {
    auto* self = const_cast<TcxCustomButton*>(this);
    glyph_.reset(self->GlyphClass()(self));
    glyph_->OnChange = [self](TObject*) { self->Invalidate(); };
  }
  return glyph_.get();
}

TcxCustomButton::TcxCustomButton(TComponent* owner) : TButton(owner) {
  colors_ = MakeOwned<TcxButtonColors>(this);
  canvas_ = MakeOwned<TcxCanvas>(TButton::Canvas());
  lookAndFeel_ = MakeOwned<TcxLookAndFeel>(this);
  lookAndFeel_->OnLookAndFeelChanged = [this](TcxLookAndFeel*, const TcxLookAndFeelValues&) { Invalidate(); };
  SetDoubleBuffered(true);
  // An opaque control promises to cover its whole client area, so DrawButton must also paint the
  // parent's background where the themed frame leaves it visible.
  ControlStyle() += csOpaque;
}

TcxCustomButton::~TcxCustomButton() {
  // Ends the tracking that CMMouseEnter may have started before any member is released.
  EndMouseTracking(this);
  lookAndFeel_.reset();
  colors_.reset();
}

void TcxCustomButton::MouseLeave() { Perform(CM_MOUSELEAVE, 0, 0); }

// The handler may replace the menu through the reference, or set handled to report that it has
// dealt with the request itself.
bool TcxCustomButton::RaiseDropDownMenuPopup(TPopupMenu*& menu) {
  bool handled = false;
  if (OnDropDownMenuPopup) OnDropDownMenuPopup(this, menu, handled);
  return handled;
}

bool TcxCustomButton::ShowPopupMenu(TComponent* menu, Integer x, Integer y) { return InvokePopupMenu(this, menu, x, y); }

TcxCustomLookAndFeelPainterClass TcxCustomButton::PainterClass() { return ButtonPainterClass(lookAndFeel_.get()); }

// Measures the caption without its accelerator marks. The width adds three letters "R" and the
// height is 14/8 of a text line: a 50 pixel caption with an 8 pixel "R" and a 16 pixel line gives
// 74 by 28. An empty caption is measured as a space.
TSize TcxCustomButton::PreferredSize() {
  TcxScreenCanvas* c = LazyScreenCanvas();
  c->ApplyFont(Font());
  String t = StripAccelChars(Caption());
  if (t.empty()) t = " ";
  return TSize(c->MeasureTextWidth(t) + 3 * c->MeasureTextWidth("R"), MulDiv(c->MeasureTextHeight("Wg"), 14, 8));
}

void TcxCustomButton::CreateWnd() {
  bool enabled = Enabled();
  TButton::CreateWnd();
  // The returned index is not needed: the call builds the image for the initial state, so the
  // first paint finds it ready.
  ButtonGlyph()->StateImageIndex(enabled ? cxbsNormal : cxbsDisabled);
}

void TcxCustomButton::DestroyWnd() {
  // Sent, not posted: a posted message would be lost with the window, and menuVisible_ and
  // lockDown_ would stay set for the next one.
  if (menuVisible_ && HandleAllocated()) SendMessage(Handle(), CM_CLOSEUPPOPUPMENU, 0, 0);
  TButton::DestroyWnd();
}

// Drops the references to menus that are being destroyed. The menus are not owned, so both setters
// register for this notification.
void TcxCustomButton::Notification(TComponent* c, TOperation op) {
  TButton::Notification(c, op);
  if (op != opRemove) return;
  if (c == dropDownMenu_) dropDownMenu_ = nullptr;
  if (c == popupMenu_) SetPopupMenu(nullptr);
}

void TcxCustomButton::SetDropDownMenu(TPopupMenu* v) {
  if (v == dropDownMenu_) return;
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = v;
  if (v) v->FreeNotification(this);
}

void TcxCustomButton::SetPopupMenu(TComponent* v) {
  // A component that is neither kind of popup menu counts as null, so assigning one clears the
  // current menu.
  if (v && !dynamic_cast<TPopupMenu*>(v) && !dynamic_cast<IcxPopupMenu*>(v)) v = nullptr;
  if (v == popupMenu_) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = v;
  if (v) v->FreeNotification(this);
}

void TcxCustomButton::SetGlyph(TBitmap* v) {
  ButtonGlyph()->AssignGlyph(v);
  Invalidate();
}

void TcxCustomButton::SetNumGlyphs(Integer v) {
  // Caps the count at 4; ChangeNumGlyphs ignores 0.
  v = std::min(v, 4);
  if (v == ButtonGlyph()->NumGlyphs()) return;
  ButtonGlyph()->ChangeNumGlyphs(v);
  Invalidate();
}

void TcxCustomButton::SetLayout(TButtonLayout v) {
  if (v == layout_) return;
  layout_ = v;
  Invalidate();
}

void TcxCustomButton::SetMargin(Integer v) {
  // -1 is the automatic margin; anything lower is ignored.
  if (v == margin_ || v < -1) return;
  margin_ = v;
  Invalidate();
}

void TcxCustomButton::SetSpacing(Integer v) {
  if (v == spacing_) return;
  spacing_ = v;
  Invalidate();
}

void TcxCustomButton::SetKind(TcxButtonKind v) {
  if (v == kind_) return;
  kind_ = v;
  Invalidate();
}

void TcxCustomButton::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  Invalidate();
}

// Drawing.

void TcxCustomButton::ExcludeArrowPart(TRect& r) {
  // The main part ends 2 pixels inside the arrow part, so the two frames overlap instead of
  // showing a double edge.
  if (kind_ == cxbkDropDownButton) r.Right -= cxDropDownButtonWidth - 2;
}

TRect TcxCustomButton::ContentRect(TcxButtonState state) {
  Integer w = PainterClass()->ButtonFrameWidth(state);
  TRect r = GrowRect(ClientRect(), -w, -w);
  ExcludeArrowPart(r);
  return r;
}

// The order of the tests is the priority: disabled beats pressed, pressed beats hot, and hot beats
// focused. An open menu counts as pressed.
TcxButtonState TcxCustomButton::CurrentState() {
  if (!Enabled()) return cxbsDisabled;
  if (isDown_ || menuVisible_) return cxbsPressed;
  if (mouseInControl_) return cxbsHot;
  if (focusedWhenDrawn_ || Active()) return cxbsDefault;
  return cxbsNormal;
}

void TcxCustomButton::DrawOwnerItem() {
  if (ComponentState().Contains(csDestroying) || UsesSystemPaint()) return;
  // A press that belongs to the drop-down does not show as a pressed button while lockDown_ is
  // set.
  isDown_ = lockDown_ ? false : pressed_;
  focusedWhenDrawn_ = Focused() || (Default() && ComponentState().Contains(csDesigning));
  DrawButton();
}

// Paints from back to front: parent background, frame, clipped glyph and caption, arrow part,
// focus frame. The painter gets an empty caption because the glyph object lays out and draws the
// text itself.
void TcxCustomButton::DrawButton() {
  if (UsesSystemPaint()) return;
  TcxCustomLookAndFeelPainterClass painter = PainterClass();
  TRect r = ClientRect();
  if (painter == TcxWinXPLookAndFeelPainter::Class() && OpenThemeCached(tcButton))
    PaintControlParentBackground(this, canvas_.get(), r);
  TRect arrowR;
  if (kind_ == cxbkDropDown) {
    // A pure drop-down button looks pressed exactly while its menu is open, whatever the mouse
    // button does.
    isDown_ = menuVisible_;
  } else if (kind_ == cxbkDropDownButton) {
    arrowR = TRect(r.Right - cxDropDownButtonWidth, r.Top, r.Right, r.Bottom);
    ExcludeArrowPart(r);
    if (lockDown_) isDown_ = false;
  }
  TcxButtonState state = CurrentState();
  TCanvas* c = TButton::Canvas();
  c->Font()->Assign(Font());
  TColor face = colors_->ColorOf(state);
  c->Font()->SetColor(painter->ButtonGlyphColor(state, c->Font()->Color()));
  // Runs after the colours are settled and before anything uses them, so the handler can change
  // the face colour and the font.
  if (OnGetDrawParams) OnGetDrawParams(this, state, face, c->Font());
  painter->PaintButton(canvas_.get(), r, "", state, true, face, c->Font()->Color());
  Integer shift = state == cxbsPressed ? painter->ButtonPressedTextShift() : 0;
  TcxRegion* saved = canvas_->CopyClipRegion(true);
  {
    // The saved clip region is put back even if drawing the content raises; otherwise the arrow
    // part and focus frame would stay clipped to the content area.
    Finally restore{[this, saved] { canvas_->ApplyClipRegion(saved, roSet, true, true); }};
    canvas_->IntersectClip(ContentRect(state));
    // The layout uses the default state's rectangle while the clip uses the current one. A frame
    // width that differs between states thus does not move the content; only the pressed shift
    // does.
    ButtonGlyph()->PaintContent(c, ContentRect(cxbsDefault), shift, Caption(), layout_, margin_, spacing_, state, 0,
                         wordWrap_);
  }
  if (kind_ == cxbkDropDownButton) {
    painter->PaintButton(canvas_.get(), arrowR, "", state, true, face, c->Font()->Color());
    painter->PaintStateArrow(canvas_.get(), arrowR, state, adDown);
  }
  if (Focused() && !menuVisible_) canvas_->DrawFocusFrame(painter->ButtonFocusBounds(canvas_.get(), r));
}

// Drop-down.

void TcxCustomButton::DropDown() {
  // Keeps the button from looking pressed until HandleDropDownClosed or a mouse release clears it.
  // The menu is opened by a posted message, so the current mouse or key handling finishes before
  // the menu's own loop starts.
  lockDown_ = true;
  if (HandleAllocated()) PostMessage(Handle(), CM_DROPDOWNPOPUPMENU, 0, 0);
}

TPoint TcxCustomButton::DropDownMenuPosition(TPopupMenu* menu) {
  Integer x = popupAlignment_ == paLeft ? 0 : popupAlignment_ == paRight ? Width() : Width() / 2;
  TPoint p = ClientToScreen(TPoint(x, Height()));
  Integer h = EstimatePopupMenuHeight(menu);
  TRect wa;
  MonitorWorkAreaAt(p, wa);
  // Flips the menu above the button when it does not fit below. With the button's bottom at 1000,
  // its height 25, a work area ending at 1040 and a menu of 200, the top becomes 773 and the menu
  // ends at 973, 2 pixels above the button.
  if (wa.Bottom < p.Y + h) p.Y -= h + Height() + 2;
  return p;
}

TPopupAlignment TcxCustomButton::DropDownMenuAlignment(const TPoint& p, TPopupAlignment a) {
  TRect wa;
  MonitorWorkAreaAt(p, wa);
  if (p.X > wa.Left && p.X < wa.Right) return a;
  // At or beyond an edge the menu opens towards the work area.
  return p.X <= wa.Left ? paLeft : paRight;
}

// Opens the menu and stays in Popup while it is shown. Handlers running meanwhile may destroy the
// button or the menu, so both are held by weak references and tested before further use.
void TcxCustomButton::HandleDropDownRequest() {
  if (kind_ == cxbkStandard) return;
  // A local copy: a menu substituted by the event handler serves this one opening and is not
  // stored in dropDownMenu_.
  TPopupMenu* menu = dropDownMenu_;
  if (RaiseDropDownMenuPopup(menu) || !menu) return;
  TWeakRef<TcxCustomButton> self(this);
  menuVisible_ = true;
  Repaint();
  TPoint p = DropDownMenuPosition(menu);
  TPopupAlignment saved = menu->Alignment();
  menu->SetAlignment(DropDownMenuAlignment(p, popupAlignment_));
  menu->SetPopupComponent(this);
  {
    TWeakRef<TPopupMenu> ms(menu);
    Finally restore{[ms, saved] {
      if (ms) ms->SetAlignment(saved);
    }};
    menu->Popup(p.X, p.Y);
  }
  // Posted, so menuVisible_ stays true until the message is handled. A press that arrives before
  // that takes the closing branch in MouseDown and does not open the menu again.
  if (self && !IsFreed() && HandleAllocated()) PostMessage(Handle(), CM_CLOSEUPPOPUPMENU, 0, 0);
}

void TcxCustomButton::HandleDropDownClosed() {
  TPoint p;
  POINT pt{};
  GetCursorPos(&pt);
  p = TPoint(pt.X, pt.Y);
  // The menu held the mouse, so enter and leave messages may have been missed; the hot state is
  // taken afresh from the window under the cursor.
  mouseInControl_ = HotTrackingAllowed() && HandleAllocated() && WindowFromPoint(pt) == Handle();
  menuVisible_ = false;
  Repaint();
  lockDown_ = false;
}

// Mouse and keys.

bool TcxCustomButton::InArrowZone(const TPoint& p) {
  TRect r = ClientRect();
  r.Left = r.Right - cxDropDownButtonWidth;
  return r.Contains(p);
}

void TcxCustomButton::WMLButtonDown(TMessage& m) {
  TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  // Set before the inherited handling, which may repaint: a press on the arrow must not show the
  // main part as pressed.
  if (kind_ == cxbkDropDownButton && InArrowZone(p)) lockDown_ = true;
  TButton::WMLButtonDown(m);
}

void TcxCustomButton::WMLButtonUp(TMessage& m) {
  lockDown_ = false;
  TButton::WMLButtonUp(m);
}

// Treats the second press of a double click as an ordinary press, so fast clicking counts each
// time.
void TcxCustomButton::WMLButtonDblClk(TMessage& m) { Perform(WM_LBUTTONDOWN, m.WParam, m.LParam); }

void TcxCustomButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == mbLeft && kind_ != cxbkStandard) {
    if (menuVisible_) {
      // This press only closes the menu. The flag lets Click swallow the click that follows, which
      // would otherwise open the menu again or fire the button's action.
      isMouseClick_ = true;
      menuVisible_ = false;
      isDown_ = false;
      Repaint();
    } else if ((kind_ == cxbkDropDownButton && InArrowZone(TPoint(x, y))) || kind_ == cxbkDropDown) {
      DropDown();
      // The menu takes the mouse: this press does not end in a click of the button.
      tracking_ = false;
      pressed_ = false;
      SetMouseCapture(false);
    }
  }
  TButton::MouseDown(button, shift, x, y);
}

// For a drop-down button the mouse opens the menu in MouseDown, so a click arriving here with the
// menu closed comes from elsewhere, such as the keyboard, and opens it. The button with a separate
// arrow runs its normal click unless the press was spent on closing the menu.
void TcxCustomButton::Click() {
  if (kind_ == cxbkStandard) {
    TButton::Click();
    return;
  }
  if (kind_ == cxbkDropDown && !menuVisible_) {
    if (!isMouseClick_) DropDown();
    isMouseClick_ = false;
    return;
  }
  if (isMouseClick_) {
    isMouseClick_ = false;
    return;
  }
  TButton::Click();
}

void TcxCustomButton::KeyDown(Word& key, TShiftState shift) {
  if (kind_ == cxbkDropDownButton && (key == VK_UP || key == VK_DOWN) &&
      (shift.Contains(ssShift) || shift.Contains(ssAlt))) {
    if (!menuVisible_) DropDown();
    // A zeroed key counts as consumed and is not processed further.
    key = 0;
    return;
  }
  TButton::KeyDown(key, shift);
}

void TcxCustomButton::MouseMove(TShiftState shift, Integer x, Integer y) {
  // An OnMouseMove handler may free the button, so the reference is tested before any member is
  // touched.
  TWeakRef<TcxCustomButton> self(this);
  TButton::MouseMove(shift, x, y);
  if (!self || IsFreed()) return;
  // Makes up for an enter message that CMMouseEnter turned down, for example because some window
  // held the capture at the time.
  if (!mouseInControl_ && HotTrackingAllowed() && ClientRect().Contains(TPoint(x, y)) && !GetCapture())
    Perform(CM_MOUSEENTER, 0, 0);
}

bool TcxCustomButton::HotTrackingAllowed() { return !UsesSystemPaint() && PainterClass()->ButtonHotTracks() && Enabled(); }

void TcxCustomButton::CMMouseEnter(TMessage& m) {
  TButton::CMMouseEnter(m);
  if (ComponentState().Contains(csDesigning) || mouseInControl_ || !HotTrackingAllowed() || GetCapture()) return;
  BeginMouseTracking(this, TRect(0, 0, Width(), Height()), this);
  mouseInControl_ = true;
  Repaint();
}

void TcxCustomButton::CMMouseLeave(TMessage& m) {
  TButton::CMMouseLeave(m);
  if (ComponentState().Contains(csDesigning)) return;
  EndMouseTracking(this);
  // This test fails for a disabled button, which is why CMEnabledChanged clears the hot flag
  // itself.
  if (mouseInControl_ && HotTrackingAllowed()) {
    mouseInControl_ = false;
    Invalidate();
  }
}

void TcxCustomButton::CMEnabledChanged(TMessage& m) {
  TButton::CMEnabledChanged(m);
  if (!Enabled()) mouseInControl_ = false;
  Invalidate();
}

void TcxCustomButton::CMFontChanged(TMessage& m) {
  TButton::CMFontChanged(m);
  Invalidate();
}

void TcxCustomButton::HandleContextMenu(TMessage& m) {
  if (m.Result != 0) return;
  if (ComponentState().Contains(csDesigning)) {
    TButton::WMContextMenu(m);
    return;
  }
  TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  // Windows sends (-1, -1) when the context menu is asked for by keyboard. That value must not be
  // converted to client coordinates or tested against the client area.
  if (p != TPoint(-1, -1)) {
    p = ScreenToClient(p);
    if (!ClientRect().Contains(p)) {
      TButton::WMContextMenu(m);
      return;
    }
  }
  bool handled = false;
  TWeakRef<TcxCustomButton> self(this);
  DoContextPopup(p, handled);
  if (!self || IsFreed()) return;
  if (!handled && popupMenu_) {
    // A keyboard request has no position, so the menu opens at the button's top-left corner.
    TPoint q = p == TPoint(-1, -1) ? TPoint(0, 0) : p;
    q = ClientToScreen(q);
    handled = ShowPopupMenu(popupMenu_, q.X, q.Y);
  }
  m.Result = handled ? 1 : 0;
  if (!handled && self) TButton::WMContextMenu(m);
}

// Handles the two drop-down messages completely and routes capture changes to
// HandleCaptureChanged. The key messages are matched both directly and in their CN_BASE form, the
// one a control receives before dialog navigation.
void TcxCustomButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_DROPDOWNPOPUPMENU:
      HandleDropDownRequest();
      return;
    case CM_CLOSEUPPOPUPMENU:
      HandleDropDownClosed();
      return;
    case CN_BASE + WM_KEYDOWN:
    case CN_BASE + WM_SYSKEYDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Shift or Alt with an arrow opens the menu before dialog navigation sees the arrow.
      if (kind_ == cxbkDropDownButton && (m.WParam == VK_UP || m.WParam == VK_DOWN) &&
          (m.Msg == WM_SYSKEYDOWN || m.Msg == CN_BASE + WM_SYSKEYDOWN || (GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000))) {
        if (!menuVisible_) DropDown();
        m.Result = 0;
        return;
      }
      break;
    case WM_CAPTURECHANGED: HandleCaptureChanged(m); return;
    default: break;
  }
  TButton::WndProc(m);
}

// The hot state follows the cursor once the capture is gone (no repaint).
void TcxCustomButton::HandleCaptureChanged(TMessage& m) {
  // The inherited handling comes first, because the hot state is to reflect the situation after
  // the capture has been released. The inherited WndProc is called directly, since going through
  // this class's own would end up here again.
  TButton::WndProc(m);
  if (!ComponentState().Contains(csDestroying) && !ComponentState().Contains(csDesigning) && HandleAllocated()) {
    POINT pt{};
    GetCursorPos(&pt);
    mouseInControl_ = HotTrackingAllowed() && WindowFromPoint(pt) == Handle();
  }
}

void InitializeCxButtons() {
  // The units this one builds on are initialized before the class is registered, which lets form
  // streaming find TcxButton by name.
  InitUnit("cxButtons", [] {
    InitializeCxControls();
    InitializeCxLookAndFeelPainters();
    RegisterClass(TcxButton::StaticClass());
  });
}

}  // namespace korvan

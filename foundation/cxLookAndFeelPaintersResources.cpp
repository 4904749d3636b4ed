// The painter unit's shared resources (skin registry, indicator glyphs, scroll-bar patterns,
// check-box size), the pre-rendered radio-button images and the unit's start and end.
#include <algorithm>
#include <memory>

#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeelPaintersInternal.h"
#include "foundation/dxOffice11.h"
#include "rtl/SysUtils.h"
#include "vcl/Resources.h"

namespace korvan {

// Generated at build time from foundation/resources/*.png.
void RegisterFoundationPainterResources();

// Holds what the painters share: a registry of named skins, indicator images, scroll-bar patterns,
// the check-box size and ready-made radio-button images. The resources live in one state object
// that the unit's start fills and its end empties, while the radio measurements and the index map
// are separate statics. Radio images are made on first request: the system's radio button is
// measured, turned into a map of numbered regions, then coloured once per combination of look,
// state and flags. The check-box size must be known before that measurement, because it sets the
// size of the cell examined.
KORVAN_IMPLEMENT_CLASS(TcxExtendedStylePainterEntry)
KORVAN_IMPLEMENT_CLASS(TcxRadioButtonImageList)

namespace {

// Rebuilds the shared radio images when the system colours change.
class TSystemPaletteChangedNotifier : public TcxSystemPaletteChangedNotifier {
 public:
  TSystemPaletteChangedNotifier() : TcxSystemPaletteChangedNotifier(nullptr, true) {}
  void Fire() override;
};

// Owns the shared objects; the accessors further down hand out plain pointers that callers must
// not delete. The 13 x 13 check-box size stays in force when the system sheet cannot be read.
struct TUnitState {
  std::unique_ptr<TcxExtendedStylePainters> skins;
  TFreePtr<TCustomImageList> indicators;
  std::unique_ptr<TBitmap> normalPattern, pressedPattern;
  TSize checkBoxSize{13, 13};
  std::unique_ptr<TcxRadioButtonImageList> radioImages;
  std::unique_ptr<TSystemPaletteChangedNotifier> notifier;
};

TUnitState& State() {
  static TUnitState state;
  return state;
}

// Radio images that nobody has requested yet are not built here, since they will pick up the new
// colours on first use. Existing ones are rebuilt before the base class carries on with its own
// handling.
void TSystemPaletteChangedNotifier::Fire() {
  if (State().radioImages) State().radioImages->Rebuild();
  TcxSystemPaletteChangedNotifier::Fire();
}

// The cell of one check box in the platform's sheet of 4 x 3 check boxes.
void MeasureSystemCheckBox() {
  // A sheet of 52 x 39 pixels, for example, gives a cell of 13 x 13. The loaded bitmap belongs to
  // this function, so it is deleted even if reading its size failed.
  HBITMAP sheet = LoadSystemBitmap(OBM_CHECKBOXES);
  BITMAP info{};
  if (sheet != nullptr && GetObject(sheet, sizeof(info), &info) != 0)
    State().checkBoxSize = TSize(info.bmWidth / 4, info.bmHeight / 3);
  if (sheet != nullptr) DeleteObject(sheet);
}

// An image's position in the list follows the order of these names, so reordering them changes the
// indices. A missing resource is skipped and moves the later ones down by one.
void LoadIndicatorImages() {
  static const char* const names[] = {"CX_ARROWBITMAP",    "CX_EDITBITMAP",       "CX_INSERTBITMAP",
                                      "CX_MULTIDOTBITMAP", "CX_MULTIARROWBITMAP", "CX_FILTERBITMAP"};
  for (const char* name : names) {
    if (!ResourceExists(name, RT_BITMAP_NAME)) continue;
    TBitmap bitmap(kStandalone);
    LoadBitmapResource(&bitmap, name);
    // The first bitmap found sets the image size of the whole list. If none is found the list
    // stays null, and cxIndicatorImages returns null.
    if (!State().indicators)
      State().indicators = MakeFreePtr<TImageList>(nullptr, bitmap.Width(), bitmap.Height());
    State().indicators->AddMasked(&bitmap, clWhite);
  }
}

// ---- radio-button measurements and pattern -------------------------------------------------

struct TRadioMetrics {
  bool measured = false;
  Integer w = 0, h = 0, left0 = 0, top0 = 0;
  TRect dot;
  std::vector<Byte> pattern;  // one code per pixel, w x h
};

TRadioMetrics& Radio() {
  static TRadioMetrics m;
  return m;
}

// The variant number -> image index map.
std::vector<Integer>& IndexMap() {
  static std::vector<Integer> map;
  return map;
}

// The top byte of a 32-bit pixel is not part of the colour, so it is masked off before comparing.
bool IsBlack(TSurface* s, Integer x, Integer y) { return (s->At(x, y) & 0x00FFFFFFu) == 0; }

// Finds the circle and its dot by letting the system draw a radio button into an off-screen cell
// and reading the pixels back.
void MeasureSystemRadioButton() {
  TRadioMetrics& m = Radio();
  Integer cw = State().checkBoxSize.cx, ch = State().checkBoxSize.cy;
  TBitmap cell(kStandalone);
  cell.SetPixelFormat(pf32bit);
  cell.SetSize(cw, ch);
  HDC dc = cell.Canvas()->Handle();
  TRect r(0, 0, cw, ch);
  // The cell starts black and the mask is drawn over it; pixels that are black afterwards count as
  // the circle. The width is the number of columns holding a black pixel, and left0 is the first
  // of them; rows work the same way.
  FillRectWithColor(dc, r, 0x000000);
  TRect rr = r;
  DrawFrameControl(dc, &rr, DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_FLAT);
  TSurface* s = cell.Surface();
  m.w = m.h = 0;
  m.left0 = m.top0 = -1;
  for (Integer x = 0; x < cw; ++x) {
    bool any = false;
    for (Integer y = 0; y < ch && !any; ++y) any = IsBlack(s, x, y);
    if (any) {
      ++m.w;
      if (m.left0 < 0) m.left0 = x;
    }
  }
  for (Integer y = 0; y < ch; ++y) {
    bool any = false;
    for (Integer x = 0; x < cw && !any; ++x) any = IsBlack(s, x, y);
    if (any) {
      ++m.h;
      if (m.top0 < 0) m.top0 = y;
    }
  }
  // When no black pixel was found the offsets are still -1 and become 0, while the width or height
  // stays 0. BuildRadioPattern and BuildImages check for that case.
  m.left0 = std::max<Integer>(m.left0, 0);
  m.top0 = std::max<Integer>(m.top0, 0);

  FillRectWithColor(dc, r, 0x000000);
  rr = r;
  DrawFrameControl(dc, &rr, DFC_BUTTON, DFCS_BUTTONRADIOIMAGE | DFCS_CHECKED | DFCS_FLAT);
  uint32_t dotPixel = ColorRefToPixel(ColorToRGB(clWindowText)) & 0x00FFFFFFu;
  // The searches stay inside the cell whatever the colours are.
  auto isDot = [&](Integer x, Integer y) {
    return x >= 0 && y >= 0 && x < cw && y < ch && (s->At(x, y) & 0x00FFFFFFu) == dotPixel;
  };
  // The search starts just above and left of the centre and spreads out while the pixels have the
  // dot's colour. With a 12 x 12 circle at (0, 0) it starts in column 5 at row 4; a dot on rows 4
  // to 7 gives Top 4 and Bottom 8, the bottom being exclusive. If neither the start pixel nor the
  // one above it matches, Top equals Bottom and the dot counts as empty.
  Integer cx = m.left0 + m.w / 2 - 1, y = m.top0 + m.h / 2 - 2;
  while (isDot(cx, y - 1)) --y;
  m.dot.Top = y;
  while (isDot(cx, y)) ++y;
  m.dot.Bottom = y;
  Integer cy = m.top0 + m.h / 2 - 1, x = m.left0 + m.w / 2 - 2;
  while (isDot(x - 1, cy)) --x;
  m.dot.Left = x;
  while (isDot(x, cy)) ++x;
  m.dot.Right = x;
}

// Draws an ellipse filling r (black pen; black or white brush) on a white w x h bitmap and
// calls mark(x, y) for every black pixel.
template <class F>
void TraceEllipse(Integer w, Integer h, const TRect& r, bool filled, F mark) {
  TBitmap b(kStandalone);
  b.SetPixelFormat(pf32bit);
  b.SetSize(w, h);
  HDC dc = b.Canvas()->Handle();
  FillRectWithColor(dc, TRect(0, 0, w, h), 0xFFFFFF);
  TCanvas* c = b.Canvas();
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(filled ? clBlack : clWhite);
  // The corner ellipses are almost as large as the rectangle, so the rounded rectangle comes out
  // as an ellipse. The image list's mask is drawn with the same arguments; change both together or
  // the mask will no longer fit the outline.
  c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, r.Width() - 1, r.Height() - 1);
  TSurface* s = b.Surface();
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      if (IsBlack(s, x, y)) mark(x, y);
}

// Fills the code map in a fixed order: outline, body, ring, dot. The body and ring steps use the
// outline as their stop mark, and later steps overwrite earlier codes, so the steps cannot be
// swapped.
void BuildRadioPattern() {
  TRadioMetrics& m = Radio();
  Integer w = m.w, h = m.h;
  m.pattern.assign(size_t(w) * size_t(h), 0);
  if (w <= 0 || h <= 0) return;
  auto at = [&](Integer x, Integer y) -> Byte& { return m.pattern[size_t(y) * size_t(w) + size_t(x)]; };
  // Outline: the half below the diagonal from the top-right to the bottom-left corner is 2.
  TraceEllipse(w, h, TRect(0, 0, w, h), false, [&](Integer x, Integer y) {
    // Compares against the diagonal by cross-multiplying, which avoids division and also works for
    // unequal width and height. In a 12 x 12 circle, pixels with x + y above 11 get 2 and the
    // rest, including the diagonal itself, get 1.
    at(x, y) = (h - 1) * (w - 1 - x) < y * (w - 1) ? 2 : 1;
  });
  Integer mid = w / 2;
  // Body: from the middle outward until the outline.
  for (Integer y = 1; y <= h - 2; ++y) {
    // Stopping at the first non-zero code keeps the corners outside the circle at 0, which is why
    // the fill runs outward from the middle and not in from the edges.
    for (Integer x = mid - 1; x >= 0 && at(x, y) == 0; --x) at(x, y) = 5;
    for (Integer x = mid; x < w && at(x, y) == 0; ++x) at(x, y) = 5;
  }
  auto ring = [&](Integer x, Integer y) {
    Integer lhs = (w - 1 - x) * (h - 1), rhs = (w - 1) * y;
    // Pixels exactly on the diagonal are split by side: in a 12 x 12 circle, (10, 1) becomes 4 and
    // (1, 10) becomes 3.
    at(x, y) = lhs < rhs ? 4 : lhs > rhs ? 3 : (x > mid - 1 ? 4 : 3);
  };
  auto isOutline = [&](Integer x, Integer y) { return at(x, y) == 1 || at(x, y) == 2; };
  // Walks from (x, y) by (dx, dy) up to the outline; marks the whole walk when `whole`,
  // else only the last pixel before the outline.
  auto walk = [&](Integer x, Integer y, Integer dx, Integer dy, bool whole) {
    Integer lastX = -1, lastY = -1;
    while (x >= 0 && y >= 0 && x < w && y < h && !isOutline(x, y)) {
      if (whole) ring(x, y);
      lastX = x;
      lastY = y;
      x += dx;
      y += dy;
    }
    // The last pixel is marked only if the walk stopped at the outline. A walk that left the
    // bitmap has no outline pixel beside it, and one that started on the outline has no last
    // pixel.
    if (lastX >= 0 && x >= 0 && y >= 0 && x < w && y < h) ring(lastX, lastY);
  };
  // Both rows and columns are walked because one direction alone leaves gaps: where the outline
  // runs nearly level, a row walk marks just its end pixels. The first and last inner rows and
  // columns lie along the outline and are therefore marked over their whole length.
  for (Integer y = 1; y <= h - 2; ++y) {
    bool whole = y == 1 || y == h - 2;
    walk(mid - 1, y, -1, 0, whole);
    walk(mid, y, 1, 0, whole);
  }
  for (Integer x = 1; x <= w - 2; ++x) {
    bool whole = x == 1 || x == w - 2;
    walk(x, h / 2 - 1, 0, -1, whole);
    walk(x, h / 2, 0, 1, whole);
  }
  // The dot was measured in the cell, so it is moved into the circle's coordinates. It is drawn
  // last and filled, replacing the body codes beneath it.
  TRect dot = ShiftedRect(m.dot, -m.left0, -m.top0);
  if (!dot.IsEmpty()) TraceEllipse(w, h, dot, true, [&](Integer x, Integer y) { at(x, y) = 6; });
}

// Measures once and keeps the result until the unit's end resets it. A first call made before the
// check-box size is known would fix the metrics to the default 13 x 13 cell.
void EnsureRadioMetrics() {
  TRadioMetrics& m = Radio();
  if (m.measured) return;
  m.measured = true;
  MeasureSystemRadioButton();
  BuildRadioPattern();
}

}  // namespace

// ---- skin registry -------------------------------------------------------------------------

void TcxExtendedStylePainters::Register(const String& name, TcxCustomLookAndFeelPainterClass painter) {
  Add(new TcxExtendedStylePainterEntry(name, painter));
}

// Compares names without regard to case. The entry parameter is overwritten during the search, so
// after a result of -1 it may point to an entry that does not match; use it only when the index is
// 0 or higher.
Integer TcxExtendedStylePainters::IndexOfName(const String& name, TcxExtendedStylePainterEntry*& entry) const {
  for (Integer i = 0; i < Count(); ++i) {
    entry = ItemAt(i);
    if (AnsiSameText(entry->Name(), name)) return i;
  }
  return -1;
}

// Leaves the painter argument unchanged when the name is unknown, so a caller can preset a
// fallback.
bool TcxExtendedStylePainters::PainterByName(const String& name, TcxCustomLookAndFeelPainterClass& painter) const {
  TcxExtendedStylePainterEntry* entry = nullptr;
  if (IndexOfName(name, entry) < 0) return false;
  painter = entry->Painter();
  return true;
}

TcxExtendedStylePainters* ExtendedStylePainters() { return State().skins.get(); }
TCustomImageList* cxIndicatorImages() { return State().indicators.get(); }
TBitmap* cxScrollBarNormalPattern() { return State().normalPattern.get(); }
TBitmap* cxScrollBarPressedPattern() { return State().pressedPattern.get(); }
TSize SystemCheckBoxSize() { return State().checkBoxSize; }
TRect CellTextBounds(const TRect& r) { return painters_detail::Deflated(r, 2); }

// Creates the two bitmaps once and afterwards repaints them in place, so pointers obtained earlier
// stay valid. System colours are resolved during the call, and the patterns keep those values
// until the next call.
void RefreshScrollBarPatterns() {
  TUnitState& st = State();
  for (auto* p : {&st.normalPattern, &st.pressedPattern}) {
    if (!*p) {
      *p = std::make_unique<TBitmap>(kStandalone);
      (*p)->SetPixelFormat(pf32bit);
      (*p)->SetSize(8, 8);
    }
  }
  COLORREF face = ColorToRGB(clBtnFace), light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(cl3DDkShadow);
  TSurface* normal = st.normalPattern->Surface();
  TSurface* pressed = st.pressedPattern->Surface();
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) {
      // Pixels whose x and y are both even or both odd take the first colour, which makes a
      // checkerboard: (0, 0) is face and (1, 0) is light. The even size of 8 lets the pattern
      // repeat without a visible seam.
      bool same = (x % 2) == (y % 2);
      normal->At(x, y) = ColorRefToPixel(same ? face : light);
      pressed->At(x, y) = ColorRefToPixel(same ? COLORREF(0) : dark);
    }
}

// ---- radio-button images -------------------------------------------------------------------

TcxRadioButtonImageList::TcxRadioButtonImageList() {
  EnsureRadioMetrics();
  const TRadioMetrics& m = Radio();
  images_ = MakeFreePtr<TImageList>(nullptr, std::max<Integer>(m.w, 1), std::max<Integer>(m.h, 1));
  mask_ = MakeOwned<TBitmap>(*this);
  mask_->SetMonochrome(true);
  mask_->SetSize(m.w, m.h);
  TCanvas* c = mask_->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, m.w, m.h));
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clBlack);
  c->RoundRect(0, 0, m.w, m.h, m.w - 1, m.h - 1);
}

TcxRadioButtonImageList::~TcxRadioButtonImageList() = default;

TSize TcxRadioButtonImageList::ImageSize() const { return TSize(Radio().w, Radio().h); }

// Packs the five properties into one number, with weights that keep the combinations apart. With s
// = 2, k = 3, checked and focused but not designing, the result is 1 + 4 + 24 + 64 = 93. Values
// outside the two ranges are clamped, so a look beyond lfOffice11 uses the Office11 images.
Integer TcxRadioButtonImageList::VariantNumber(TcxLookAndFeelKind kind, TcxButtonState state, bool checked,
                                               bool focused, bool isDesigning) {
  // The images start at the normal state: a default button's radio is drawn as a normal one.
  Integer s = std::clamp<Integer>(Integer(state), cxbsNormal, cxbsDisabled);
  Integer k = std::clamp<Integer>(Integer(kind), lfFlat, lfOffice11);
  return (s - 1) + 4 * (checked ? 1 : 0) + 8 * k + 32 * (isDesigning ? 1 : 0) + 64 * (focused ? 1 : 0);
}

// Returns -1 for a variant that has no image yet, for example before BuildImages has run.
Integer TcxRadioButtonImageList::ImageIndexOf(TcxLookAndFeelKind kind, TcxButtonState state, bool isDesigning,
                                              bool focused, bool checked) const {
  Integer v = VariantNumber(kind, state, checked, focused, isDesigning);
  const std::vector<Integer>& map = IndexMap();
  return v < Integer(map.size()) ? map[size_t(v)] : -1;
}

// Fills one colour per pattern code, so the array index is the code itself. The kind must be one
// of the four in the switch, as there is no branch that would set entries 1 to 4 for another
// value.
void TcxRadioButtonImageList::BuildColorMap(TcxLookAndFeelKind kind, TcxButtonState state, bool checked,
                                            bool focused, bool isDesigning, TColor colors[7]) {
  if (state == cxbsDefault) state = cxbsNormal;
  bool hot = state == cxbsHot, pressed = state == cxbsPressed, disabled = state == cxbsDisabled;
  // Later lines override earlier ones. A disabled ultra-flat button keeps the button face colour,
  // while Office11 replaces the colour for every state but normal.
  TColor body = clWindow;
  if (pressed || disabled) body = clBtnFace;
  if (kind == lfUltraFlat && (hot || pressed)) body = hot ? HotTrackBlendColor() : PressedBlendColor();
  if (kind == lfOffice11 && state != cxbsNormal)
    body = TcxOffice11LookAndFeelPainter::Class()->ButtonFaceColor(state);
  // Pixels outside the circle are black and hidden by the mask.
  colors[0] = 0x000000;
  switch (kind) {
    case lfFlat:
      colors[1] = clBtnShadow, colors[2] = clBtnHighlight, colors[3] = cl3DLight, colors[4] = cl3DLight;
      break;
    case lfStandard:
      colors[1] = clBtnShadow, colors[2] = clBtnHighlight, colors[3] = cl3DDkShadow, colors[4] = cl3DLight;
      break;
    case lfUltraFlat: {
      // Focus highlights the outline even when the button is disabled, but design mode does not.
      // In the Office11 branch the disabled colour comes first and wins over both. Both looks give
      // the ring the body colour, so it disappears.
      TColor f = focused || hot || pressed || (isDesigning && !disabled) ? clHighlight : clBtnShadow;
      colors[1] = colors[2] = f;
      colors[3] = colors[4] = body;
      break;
    }
    case lfOffice11: {
      TColor g = disabled ? Office11DisabledGlyphColor
                 : focused || hot || pressed || isDesigning ? Office11HighlightFrameColor
                                                            : clBtnText;
      colors[1] = colors[2] = g;
      colors[3] = colors[4] = body;
      break;
    }
  }
  colors[5] = body;
  // An unchecked button paints the dot in the body colour, which lets one pattern serve both
  // cases.
  if (!checked)
    colors[6] = body;
  else if (disabled)
    colors[6] = kind == lfOffice11 ? Office11DisabledGlyphColor : clBtnShadow;
  else
    colors[6] = clWindowText;
}

const std::vector<Byte>& TcxRadioButtonImageList::Pattern() {
  EnsureRadioMetrics();
  return Radio().pattern;
}

// Given relative to the check-box cell, as is DotRect; Pattern starts at the circle's own corner
// instead.
TPoint TcxRadioButtonImageList::CircleOrigin() {
  EnsureRadioMetrics();
  return TPoint(Radio().left0, Radio().top0);
}

TRect TcxRadioButtonImageList::DotRect() {
  EnsureRadioMetrics();
  return Radio().dot;
}

// Does nothing if the list already holds images, so a recolouring has to go through Rebuild.
void TcxRadioButtonImageList::BuildImages() {
  if (images_->Count() > 0) return;
  const TRadioMetrics& m = Radio();
  if (m.w <= 0 || m.h <= 0) return;
  TBitmap bitmap(kStandalone);
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(m.w, m.h);
  std::vector<Integer>& map = IndexMap();
  // The loops run from the heaviest to the lightest weight in VariantNumber, so v rises by one
  // from image to image. They produce 2 x 2 x 4 x 2 x 4 = 128 images.
  for (int focused = 0; focused < 2; ++focused)
    for (int designing = 0; designing < 2; ++designing)
      for (int kind = lfFlat; kind <= lfOffice11; ++kind)
        for (int checked = 0; checked < 2; ++checked)
          for (int state = cxbsNormal; state <= cxbsDisabled; ++state) {
            TColor colors[7];
            BuildColorMap(TcxLookAndFeelKind(kind), TcxButtonState(state), checked, focused, designing, colors);
            uint32_t pixels[7];
            for (int i = 0; i < 7; ++i) pixels[i] = ColorRefToPixel(ColorToRGB(colors[i])) & 0x00FFFFFFu;
            TSurface* s = bitmap.Surface();
            for (Integer y = 0; y < m.h; ++y)
              for (Integer x = 0; x < m.w; ++x)
                s->At(x, y) = pixels[m.pattern[size_t(y) * size_t(m.w) + size_t(x)]];
            Integer index = images_->Add(&bitmap, mask_.get());
            Integer v = VariantNumber(TcxLookAndFeelKind(kind), TcxButtonState(state), checked, focused, designing);
            // New places start at -1, which ImageIndexOf passes on as having no image.
            if (Integer(map.size()) < v + 1) map.resize(size_t(v) + 1, -1);
            map[size_t(v)] = index;
          }
}

// Clearing first is required, since BuildImages returns early on a list with images. The mask and
// the measured shape are kept; just the colours are worked out again.
void TcxRadioButtonImageList::Rebuild() {
  images_->Clear();
  BuildImages();
}

void TcxRadioButtonImageList::DrawImage(TcxCanvas* canvas, Integer x, Integer y, TColor bkColor,
                                        TcxLookAndFeelKind kind, TcxButtonState state, bool checked, bool focused,
                                        bool isDesigning) {
  Integer index = ImageIndexOf(kind, state, isDesigning, focused, checked);
  if (index < 0 || index >= images_->Count()) return;
  // With clDefault the image goes straight onto the canvas and the area around the circle keeps
  // what was there.
  if (bkColor == clDefault) {
    images_->Draw(canvas->Canvas(), x, y, index, true);
    return;
  }
  TSize size = ImageSize();
  TBitmap temp(kStandalone);
  temp.SetPixelFormat(pf32bit);
  temp.SetSize(size.cx, size.cy);
  TCanvas* tc = temp.Canvas();
  // With a given background the image is put together off screen and copied in one step, so the
  // bare background does not flash up. This overwrites the full image rectangle, corners included.
  tc->Brush()->SetColor(TColor(ColorToRGB(bkColor)));
  tc->Brush()->SetStyle(bsSolid);
  tc->FillRect(TRect(0, 0, size.cx, size.cy));
  images_->Draw(tc, 0, 0, index, true);
  BitBlt(canvas->DeviceContext(), x, y, size.cx, size.cy, tc->Handle(), 0, 0, SRCCOPY);
}

// Builds the list on first request. The unit state owns it and deletes it at the unit's end, so
// callers must not keep the pointer beyond that.
TcxRadioButtonImageList* SharedRadioButtonImages() {
  TUnitState& st = State();
  if (!st.radioImages) {
    st.radioImages.reset(TcxRadioButtonImageList::CreateList());
    st.radioImages->BuildImages();
  }
  return st.radioImages.get();
}

// ---- unit start and end --------------------------------------------------------------------

void InitializeCxLookAndFeelPainters() {
  InitUnit(
      "cxLookAndFeelPainters",
      [] {
        InitializeCxGraphics();
        InitializeCxLookAndFeels();
        // The resources have to be registered before LoadIndicatorImages looks them up, because it
        // skips names it cannot find.
        RegisterFoundationPainterResources();
        RegisterLookAndFeelPainter(lpsFlat, TcxFlatLookAndFeelPainter::Class());
        RegisterLookAndFeelPainter(lpsStandard, TcxStandardLookAndFeelPainter::Class());
        RegisterLookAndFeelPainter(lpsUltraFlat, TcxUltraFlatLookAndFeelPainter::Class());
        RegisterLookAndFeelPainter(lpsOffice11, TcxOffice11LookAndFeelPainter::Class());
        RegisterLookAndFeelPainter(lpsNative, TcxWinXPLookAndFeelPainter::Class());
        TUnitState& st = State();
        st.skins = std::make_unique<TcxExtendedStylePainters>();
        LoadIndicatorImages();
        RefreshScrollBarPatterns();
        st.notifier = std::make_unique<TSystemPaletteChangedNotifier>();
        MeasureSystemCheckBox();
      },
      [] {
        TUnitState& st = State();
        // The notifier goes first, so that a palette change can no longer reach the radio images
        // while they are being released.
        st.notifier.reset();
        st.normalPattern.reset();
        st.pressedPattern.reset();
        st.indicators.reset();
        st.radioImages.reset();
        st.skins.reset();
        // Clearing the measured flag and the index map makes a later start measure again, and no
        // old index can point into a new list.
        Radio() = TRadioMetrics();
        IndexMap().clear();
      });
}

}  // namespace korvan

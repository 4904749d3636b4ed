/*
 * Holds small pictures of one size as separate 32-bit bitmaps with premultiplied alpha, and paints
 * them normal, greyed or as a dragged image. The adding methods differ in how they find a pixel's
 * opacity; Cells then cuts the strip, Premultiply builds the pixels, and the new bitmaps join
 * images_. Edits end in Change, which tells the registered links first and then the list's own
 * OnChange. Links and lists point at each other, so whichever is destroyed first clears the
 * other's pointer. A drag runs BeginDrag, DragMove, EndDrag and relies on paints coming in pairs.
 */
#include "vcl/ImgList.h"

#include <algorithm>
#include <cstring>

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Consts.h"

namespace korvan {

namespace {
PTypeInfo DrawingStyleType() {
  return EnumTypeInfo("TDrawingStyle", {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"});
}
PTypeInfo ImageTypeType() { return EnumTypeInfo("TImageType", {"itImage", "itMask"}); }

// Premultiplied alpha from a pixel's colour and its opacity.
uint32_t Premultiply(uint32_t rgb, uint32_t a) {
  // The division rounds down, so no channel exceeds the alpha. Colour 0xFF8000 at opacity 128
  // gives r 128, g 64, b 0 and so 0x80804000; opacity 0 gives 0 whatever the colour.
  uint32_t r = ((rgb >> 16) & 0xFF) * a / 255, g = ((rgb >> 8) & 0xFF) * a / 255, b = (rgb & 0xFF) * a / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}
}  // namespace

// Each Default repeats the field's initial value from the header; change the two together. A Width
// or Height that differs from the current one clears the images, so the size has to be set before
// the images are read.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCustomImageList) {
  p.Int("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy).Default(4);
  p.Int("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor).Default(clNone);
  p.Int("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor).Default(clNone);
  p.Enum("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle, DrawingStyleType()).Default(dsNormal);
  p.Int("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
  p.Enum("ImageType", &TCustomImageList::ImageType, &TCustomImageList::SetImageType, ImageTypeType()).Default(itImage);
  p.Bool("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked).Default(true);
  p.Int("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
  p.Event("OnChange", &TCustomImageList::OnChange);
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::TCustomImageList(TComponent* owner, Integer w, Integer h) : TComponent(owner), width_(w), height_(h) {
  if (w <= 0 || h <= 0) throw EInvalidOperation(vcl_consts::SInvalidImageSize);
}
TCustomImageList::~TCustomImageList() {
  for (TChangeLink* link : links_) link->SetSender(nullptr);
  links_.clear();
}

TChangeLink::~TChangeLink() {
  if (sender_) sender_->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  // Raised from the image list (the handler's sender), on behalf of the link's client.
  if (OnChange && MayRaise()) OnChange(sender_);
}

void TCustomImageList::RegisterChanges(TChangeLink* link) {
  if (!link || std::find(links_.begin(), links_.end(), link) != links_.end()) return;
  links_.push_back(link);
  link->SetSender(this);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
  auto it = std::find(links_.begin(), links_.end(), link);
  if (it == links_.end()) return;
  links_.erase(it);
  link->SetSender(nullptr);
}

// Another image list is copied deeply, each bitmap into a new one owned here. Size, Masked and
// BkColor come along, while the links and OnChange stay this list's own. Any other source goes to
// the inherited method.
void TCustomImageList::Assign(TPersistent* source) {
  if (auto* l = dynamic_cast<TCustomImageList*>(source)) {
    width_ = l->width_;
    height_ = l->height_;
    masked_ = l->masked_;
    bkColor_ = l->bkColor_;
    images_.clear();
    for (auto& i : l->images_) {
      auto b = MakeOwned<TBitmap>(*this);
      b->Assign(i.get());
      b->SetPixelFormat(pf32bit);
      images_.push_back(std::move(b));
    }
    Change();
    return;
  }
  TComponent::Assign(source);
}

void TCustomImageList::SetWidth(Integer v) {
  // The early return matters: setting the present width again must keep the images. A new width
  // drops them all, since their cells were cut to the old one.
  if (v == width_) return;
  if (v <= 0) throw EInvalidOperation(vcl_consts::SInvalidImageSize);
  width_ = v;
  Clear();
}

void TCustomImageList::SetHeight(Integer v) {
  if (v == height_) return;
  if (v <= 0) throw EInvalidOperation(vcl_consts::SInvalidImageSize);
  height_ = v;
  Clear();
}

void TCustomImageList::Change() {
  // A link's handler may unregister links: walk a copy and skip those gone meanwhile.
  std::vector<TChangeLink*> links = links_;
  for (TChangeLink* link : links)
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->Change();
  if (OnChange) OnChange(this);
}

void TCustomImageList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) throw EInvalidImageListOperation(vcl_consts::SImageIndexError);
}

TBitmap* TCustomImageList::Image(Integer index) const {
  CheckIndex(index);
  return images_[size_t(index)].get();
}

namespace {
// Splits a strip into cells; `opacity(x, y, pixel)` gives each source pixel's alpha.
template <class F>
std::vector<TOwnedPtr<TBitmap>> Cells(TBitmap* image, Integer w, Integer h, F opacity) {
  std::vector<TOwnedPtr<TBitmap>> out;
  if (!image || image->Empty()) return out;
  // Only whole cells count: a strip 40 wide with w = 16 gives 2 cells and its last 8 columns are
  // left out. One narrower than w still gives 1 cell, filled up with transparent pixels.
  Integer n = std::max(1, image->Width() / w);
  for (Integer k = 0; k < n; ++k) {
    auto b = MakeOwned<TBitmap>(kStandalone);
    b->SetPixelFormat(pf32bit);
    b->SetSize(w, h);
    for (Integer y = 0; y < h; ++y) {
      auto* dst = static_cast<uint32_t*>(b->ScanLine(y));
      if (y >= image->Height()) {
        std::memset(dst, 0, size_t(w) * 4);
        continue;
      }
      auto* src = static_cast<const uint32_t*>(image->ScanLine(y));
      for (Integer x = 0; x < w; ++x) {
        // The callback gets strip coordinates, not cell coordinates, so a mask laid out like the
        // strip can be read with the same x: with k = 2 and w = 16, column 3 is 35.
        Integer sx = k * w + x;
        if (sx >= image->Width()) { dst[x] = 0; continue; }
        uint32_t px = src[sx];
        dst[x] = Premultiply(px & 0xFFFFFF, opacity(sx, y, px));
      }
    }
    out.push_back(std::move(b));
  }
  return out;
}
}  // namespace

// Returns the index the first new image gets. An empty or null image adds nothing, but the present
// Count() is still returned and Change still runs.
Integer TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  Integer first = Count();
  auto cells = Cells(image, width_, height_, [&](Integer x, Integer y, uint32_t) -> uint32_t {
    if (!mask || mask->Empty() || x >= mask->Width() || y >= mask->Height()) return 255;
    uint32_t m = static_cast<const uint32_t*>(mask->ScanLine(y))[x] & 0xFFFFFF;
    return m == 0xFFFFFF ? 0 : 255;
  });
  for (auto& c : cells) images_.push_back(std::move(c));
  Change();
  return first;
}

Integer TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  Integer first = Count();
  // clDefault: the bitmap's own transparent colour (its bottom-left pixel unless fixed).
  if (maskColor == clDefault) maskColor = image->TransparentColor();
  uint32_t key = ColorRefToPixel(ColorToRGB(maskColor));
  auto cells = Cells(image, width_, height_, [&](Integer, Integer, uint32_t px) -> uint32_t {
    return (px & 0xFFFFFF) == key ? 0 : 255;
  });
  for (auto& c : cells) images_.push_back(std::move(c));
  Change();
  return first;
}

Integer TCustomImageList::AddAlpha(TBitmap* image) {
  Integer first = Count();
  auto cells = Cells(image, width_, height_, [&](Integer, Integer, uint32_t px) -> uint32_t { return px >> 24; });
  for (auto& c : cells) images_.push_back(std::move(c));
  Change();
  return first;
}

Integer TCustomImageList::AddIcon(TIcon* icon) {
  if (!icon || icon->Empty()) return -1;
  TBitmap scaled(kStandalone);
  scaled.SetPixelFormat(pf32bit);
  scaled.SetSize(width_, height_);
  // Keep the icon's alpha: copy pixel by pixel (scaled to the list's size).
  TBitmap* src = icon->Bitmap();
  for (Integer y = 0; y < height_; ++y) {
    auto* d = static_cast<uint32_t*>(scaled.ScanLine(y));
    // Takes the nearest source row without blending: a 32-pixel icon in a 16-pixel list uses rows
    // 0, 2, 4 and so on, as row 5 reads 5 * 32 / 16 = 10.
    auto* s = static_cast<const uint32_t*>(src->ScanLine(y * src->Height() / height_));
    for (Integer x = 0; x < width_; ++x) d[x] = s[x * src->Width() / width_];
  }
  return AddAlpha(&scaled);
}

void TCustomImageList::Replace(Integer index, TBitmap* image, TBitmap* mask) {
  CheckIndex(index);
  // A temporary list of the same size does the cutting and masking. Only its first cell is used,
  // and if there is none the old image stays and no change is reported.
  TFreePtr<TCustomImageList> tmp = MakeFreePtr<TCustomImageList>(nullptr, width_, height_);
  tmp->Add(image, mask);
  if (tmp->Count() == 0) return;
  images_[size_t(index)] = std::move(tmp->images_[0]);
  Change();
}

void TCustomImageList::Delete(Integer index) {
  if (index == -1) {
    Clear();
    return;
  }
  CheckIndex(index);
  images_.erase(images_.begin() + index);
  Change();
}

void TCustomImageList::Clear() {
  images_.clear();
  Change();
}

void TCustomImageList::Move(Integer cur, Integer to) {
  CheckIndex(cur);
  CheckIndex(to);
  auto b = std::move(images_[size_t(cur)]);
  images_.erase(images_.begin() + cur);
  // `to` counts in the list after the removal: moving 0 to 2 in A B C D gives B C A D. As it was
  // checked against the full list, it is at most the end of the shortened one.
  images_.insert(images_.begin() + to, std::move(b));
  Change();
}

void TCustomImageList::Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled) {
  // Unlike Image and GetBitmap, an index out of range draws nothing instead of raising, so
  // DrawOverlay can be given -1 for no overlay.
  if (index < 0 || index >= Count()) return;
  TBitmap* img = images_[size_t(index)].get();
  TBitmap* draw = img;
  TBitmap grey(kStandalone);
  if (!enabled) {
    // Disabled: a lighter grey image of the same shape.
    grey.SetPixelFormat(pf32bit);
    grey.SetSize(width_, height_);
    for (Integer yy = 0; yy < height_; ++yy) {
      auto* s = static_cast<const uint32_t*>(img->ScanLine(yy));
      auto* d = static_cast<uint32_t*>(grey.ScanLine(yy));
      for (Integer xx = 0; xx < width_; ++xx) {
        uint32_t a = s[xx] >> 24;
        // The channels are already multiplied by alpha, so lum is too. Mixing it half and half
        // with alpha lightens it: opaque black gives 127, opaque white 254. The limit to a keeps
        // the pixel a valid premultiplied one.
        uint32_t lum = (((s[xx] >> 16) & 0xFF) * 30 + ((s[xx] >> 8) & 0xFF) * 59 + (s[xx] & 0xFF) * 11) / 100;
        uint32_t v = std::min<uint32_t>(a, lum / 2 + a / 2);
        d[xx] = (a << 24) | (v << 16) | (v << 8) | v;
      }
    }
    draw = &grey;
  }
  if (bkColor_ != clNone) {
    canvas->Brush()->SetColor(bkColor_);
    canvas->FillRect(Bounds(x, y, width_, height_));
  }
  draw->Draw(canvas, Bounds(x, y, width_, height_));
}

void TCustomImageList::DrawOverlay(TCanvas* canvas, Integer x, Integer y, Integer index, Integer overlay, bool enabled) {
  Draw(canvas, x, y, index, enabled);
  Draw(canvas, x, y, overlay, enabled);
}

void TCustomImageList::GetBitmap(Integer index, TBitmap* image) {
  CheckIndex(index);
  image->SetPixelFormat(pfDevice);
  image->SetSize(width_, height_);
  image->Canvas()->Brush()->SetColor(clBtnFace);
  image->Canvas()->FillRect(Rect(0, 0, width_, height_));
  Draw(image->Canvas(), 0, 0, index);
}

void TCustomImageList::ReadData(TStream& s) {
  // Count, then each image as a 32-bit BMP with alpha.
  Integer n = s.ReadInt32();
  if (n < 0) throw EReadError(vcl_consts::SInvalidImage);
  images_.clear();
  for (Integer i = 0; i < n; ++i) {
    auto b = MakeOwned<TBitmap>(*this);
    b->ReadData(s);
    b->SetPixelFormat(pf32bit);
    images_.push_back(std::move(b));
  }
  Change();
}

void TCustomImageList::WriteData(TStream& s) {
  s.WriteInt32(Count());
  for (auto& b : images_) b->WriteData(s);
}

void TCustomImageList::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  filer->DefineBinaryProperty(
      "Bitmap", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, Count() > 0);
}

// ---- drag images ---------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TChangeLink)
KORVAN_IMPLEMENT_CLASS(TDragImageList)

TDragImageList::~TDragImageList() {
  // Has to happen in this destructor: erasing the image needs images_, which the base class still
  // holds at this point.
  if (dragging_) EndDrag();
}

// Choose the image before the drag starts: hiding paints the current image with the current hot
// spot again, and only the same picture at the same place removes the old one.
bool TDragImageList::SetDragImage(Integer index, Integer hx, Integer hy) {
  if (index < 0 || index >= Count()) return false;
  dragIndex_ = index;
  hotSpot_ = {hx, hy};
  return true;
}

void TDragImageList::Paint(TPoint screen) {
  if (dragIndex_ < 0 || dragIndex_ >= Count()) return;
  // Exclusive-or onto the screen: drawing at the same place again removes it.
  HDC dc = GetDC(nullptr);
  TBitmap* img = images_[size_t(dragIndex_)].get();
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, img->Handle());
  BitBlt(dc, screen.X - hotSpot_.X, screen.Y - hotSpot_.Y, width_, height_, mem, 0, 0, SRCINVERT);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, dc);
}

bool TDragImageList::BeginDrag(HWND window, Integer x, Integer y) {
  if (dragging_) EndDrag();
  window_ = window;
  POINT p{x, y};
  if (window) ClientToScreen(window, &p);
  pos_ = p;
  dragging_ = true;
  ShowDragImage();
  return true;
}

bool TDragImageList::DragMove(Integer x, Integer y) {
  if (!dragging_) return false;
  POINT p{x, y};
  if (window_) ClientToScreen(window_, &p);
  bool wasShown = shown_;
  // The image is removed at the old position before pos_ changes, then drawn at the new one. While
  // it is hidden, only the position is followed.
  if (wasShown) HideDragImage();
  pos_ = p;
  if (wasShown) ShowDragImage();
  return true;
}

bool TDragImageList::EndDrag() {
  if (!dragging_) return false;
  HideDragImage();
  dragging_ = false;
  window_ = nullptr;
  return true;
}

void TDragImageList::HideDragImage() {
  if (!shown_) return;
  Paint(pos_);
  shown_ = false;
}

void TDragImageList::ShowDragImage() {
  // The shown_ test keeps paints in pairs, as a second exclusive-or at the same place would wipe
  // the image out.
  if (!dragging_ || shown_) return;
  Paint(pos_);
  shown_ = true;
}

KORVAN_IMPLEMENT_CLASS(TImageList)

void InitializeImgList() {
  InitUnit("ImgList", [] {
    InitializeControls();
    for (TClass c : {TCustomImageList::StaticClass(), TDragImageList::StaticClass(), TImageList::StaticClass()})
      RegisterClass(c);
  });
}

}  // namespace korvan

/*
 * Implements an image edit control, together with the properties, view info and view data that let
 * the same picture be drawn in a cell that has no control. The edit value is a string holding the
 * bytes of a graphic, or Null when there is no picture; LoadPictureFromValue and
 * SavePictureToString convert between the two. A change to the control's picture arrives in
 * PictureChanged, which applies transparency, resets scrolling, sends notifications and may post
 * the value. The flags loadingValue_ and userCommand_ tell it whether the change came from a value
 * being set or from a menu or key command. The view info's Offset mirrors the scroll bar positions
 * and decides which part of the picture DrawEditor shows.
 */
#include "editors-extra/cxImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "gdi/Gdi.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Resources.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomImageProperties)
KORVAN_IMPLEMENT_CLASS(TcxImageViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxImageViewData)
KORVAN_IMPLEMENT_CLASS(TcxCustomImage)
KORVAN_IMPLEMENT_CLASS(TcxEditRepositoryImageItem)

namespace {
using TImageProps = TcxCustomImageProperties;
// The property accessors below receive a const object, while the PopupMenuLayout and ReadOnly
// getters are not const, hence the cast.
TImageProps* MutableImageProps(const TImageProps* p) { return const_cast<TImageProps*>(p); }
}  // namespace

const TTypeInfo* ImageTransparencyTypeInfo() {
  // The names are tied to the enum values by position alone, so they have to stay in the order of
  // the enum.
  static PTypeInfo t = EnumTypeInfo("TcxImageTransparency", {"gtDefault", "gtOpaque", "gtTransparent"});
  return t;
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPopupMenuLayout) {
  using L = TcxPopupMenuLayout;
  static PTypeInfo items = SetTypeInfo(
      "TcxPopupMenuItems",
      EnumTypeInfo("TcxPopupMenuItem", {"pmiCut", "pmiCopy", "pmiPaste", "pmiDelete", "pmiLoad", "pmiSave", "pmiCustom"}));
  // The custom item is left out of the default set, so it shows only where a layout asks for it.
  p.Set("MenuItems", &L::MenuItems, &L::SetMenuItems, items)
      .Default(Int64(TcxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave}.ToMask()));
  p.Str("CustomMenuItemCaption", &L::CustomMenuItemCaption, &L::SetCustomMenuItemCaption);
}

// A property equal to its declared default is skipped when a form is streamed, so each default
// here has to match the value a new object starts with; otherwise a saved form would load back
// differently.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxImageProperties) {
  p.Object("AssignedValues", &TImageProps::AssignedValues, &TImageProps::SetAssignedValues,
           TcxCustomEditPropertiesValues::StaticClass());
  p.Str("Caption", &TImageProps::Caption, &TImageProps::SetCaption);
  p.Bool("Center", &TImageProps::Center, &TImageProps::SetCenter).Default(true);
  p.Int("ClearKey", &TImageProps::ClearKey, &TImageProps::SetClearKey).Default(0);
  p.Str("CustomFilter", &TImageProps::CustomFilter, &TImageProps::SetCustomFilter);
  p.Str("GraphicClassName", &TImageProps::GraphicClassName, &TImageProps::SetGraphicClassName)
      .Stored(&TImageProps::IsGraphicClassNameStored);
  p.Enum("GraphicTransparency", &TImageProps::GraphicTransparency, &TImageProps::SetGraphicTransparency,
         ImageTransparencyTypeInfo())
      .Default(gtDefault);
  p.Bool("ImmediatePost", &TImageProps::ImmediatePost, &TImageProps::SetImmediatePost).Default(false);
  p.Object("PopupMenuLayout", [](const TImageProps* o) { return MutableImageProps(o)->PopupMenuLayout(); },
           &TImageProps::SetPopupMenuLayout, TcxPopupMenuLayout::StaticClass());
  // There is no fixed default to compare with: IsReadOnlyStored alone decides whether the value is
  // written.
  p.Bool("ReadOnly", [](const TImageProps* o) { return MutableImageProps(o)->ReadOnly(); }, &TImageProps::SetReadOnly)
      .NoDefault()
      .Stored(&TImageProps::IsReadOnlyStored);
  p.Bool("ShowFocusRect", &TImageProps::ShowFocusRect, &TImageProps::SetShowFocusRect).Default(true);
  p.Bool("Stretch", &TImageProps::Stretch, &TImageProps::SetStretch).Default(false);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxImage) {
  p.Object("Picture", &TcxCustomImage::Picture, &TcxCustomImage::SetPicture, TPicture::StaticClass());
  p.Object("Properties", &TcxImage::Properties, &TcxImage::SetProperties, TcxImageProperties::StaticClass());
}

// ---- picture values ------------------------------------------------------------------------------

bool PictureHasNoImage(TPicture* picture) {
  // Covers three cases: no picture object, a picture without a graphic, and a graphic that holds
  // nothing. Callers can pass null.
  return !picture || !picture->Graphic() || picture->Graphic()->Empty();
}

// Turns an edit value into a picture. A value that is not a string, is shorter than 8 bytes or
// cannot be read as the wanted graphic clears the picture instead of raising, so a bad field value
// shows as empty.
void LoadPictureFromValue(TPicture* picture, TGraphicClass graphic_class, const Variant& value) {
  if (!VarIsStr(value)) {
    picture->Assign(nullptr);
    return;
  }
  const String bytes = VarToStr(value);
  size_t start = 0;
  // Stored pictures may begin with an 8-byte header: the words 1 and 0x100, then the length of
  // what follows. All three have to match before it is skipped. A 108-byte string whose size field
  // says 100 is read from byte 8; with any other size it is read from byte 0.
  if (bytes.size() >= 8) {
    uint16_t w1, w2;
    uint32_t size;
    memcpy(&w1, bytes.data(), 2);
    memcpy(&w2, bytes.data() + 2, 2);
    memcpy(&size, bytes.data() + 4, 4);
    if (w1 == 1 && w2 == 0x100 && size == bytes.size() - 8) start = 8;
  }
  // A header with nothing after it (8 bytes, size 0) gives start = 8 and ends up here as an empty
  // picture.
  if (bytes.size() < 8 || start >= bytes.size()) {
    picture->Assign(nullptr);
    return;
  }
  try {
    TStringStream stream(bytes.substr(start));
    if (graphic_class && graphic_class->InheritsFrom(TGraphic::StaticClass())) {
      // The temporary graphic is freed at the end of this block, so the code relies on SetGraphic
      // taking a copy and not the pointer.
      std::unique_ptr<TGraphic> graphic(static_cast<TGraphic*>(graphic_class->Create()));
      graphic->LoadFromStream(&stream);
      picture->SetGraphic(graphic.get());
    } else {
      // Without a usable graphic class the bytes are read as a bitmap.
      picture->Bitmap()->LoadFromStream(&stream);
    }
  } catch (const Exception&) {
    picture->Assign(nullptr);
  }
}

// Writes the bare graphic without the 8-byte header. LoadPictureFromValue accepts both forms.
String SavePictureToString(TPicture* picture) {
  if (PictureHasNoImage(picture)) return {};
  TStringStream stream;
  picture->Graphic()->SaveToStream(&stream);
  return stream.DataString();
}

// Returns the largest rectangle with the picture's proportions that fits in r, placed at its top
// left corner. The early return gives an empty rectangle and also keeps the divisions below from
// meeting a zero.
TRect FitRectProportionally(const TRect& r, Integer picture_width, Integer picture_height) {
  if (picture_width <= 0 || picture_height <= 0 || r.Height() <= 0) return TRect(r.Left, r.Top, r.Left, r.Top);
  const Integer w = r.Width(), h = r.Height();
  // When r is relatively wider than the picture, the height is the limit: a 100x100 picture in
  // 200x100 becomes 100x100. Otherwise the width is: a 200x100 picture in 100x100 becomes 100x50.
  if (double(w) / double(h) >= double(picture_width) / double(picture_height))
    return Bounds(r.Left, r.Top, h * picture_width / picture_height, h);
  return Bounds(r.Left, r.Top, w, w * picture_height / picture_width);
}

void ApplyGraphicTransparency(TPicture* picture, TcxImageTransparency transparency) {
  // With gtDefault the graphic keeps whatever transparency it was loaded with.
  if (transparency == gtDefault || PictureHasNoImage(picture)) return;
  TGraphic* g = picture->Graphic();
  // The picture's change handler is detached meanwhile, and comes back also when the
  // graphic raises.
  Finally restore{[picture, saved = picture->OnChange] { picture->OnChange = saved; }};
  // For a control's picture this handler leads to PictureChanged, which calls this function again,
  // so leaving it attached could make the two call each other.
  picture->OnChange = nullptr;
  g->SetTransparent(transparency == gtTransparent);
}

// ---- menu layout and properties --------------------------------------------------------------------

void TcxPopupMenuLayout::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxPopupMenuLayout*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  menuItems_ = s->menuItems_;
  customCaption_ = s->customCaption_;
  // The source's field is read directly, since its CustomMenuItemGlyph getter would create an
  // empty bitmap there. A source without a glyph therefore drops the glyph here too.
  SetCustomMenuItemGlyph(s->glyph_.get());
}

TBitmap* TcxPopupMenuLayout::CustomMenuItemGlyph() {
  if (!glyph_) glyph_ = MakeOwned<TBitmap>(*this);
  return glyph_.get();
}

// Copies v into a bitmap this layout owns; the caller keeps v. Null removes the glyph.
void TcxPopupMenuLayout::SetCustomMenuItemGlyph(TBitmap* v) {
  if (!v) {
    glyph_.reset();
    return;
  }
  CustomMenuItemGlyph()->Assign(v);
}

TcxCustomImageProperties::TcxCustomImageProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner), graphicClass_(DefaultGraphicClass()) {
  InitializeCxImage();
}

TGraphicClass TcxCustomImageProperties::DefaultGraphicClass() {
  // The first registered class is the default, or null when none is registered.
  return GraphicClassList().empty() ? nullptr : GraphicClassList().front();
}

void TcxCustomImageProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomImageProperties*>(source);
  if (!s) {
    TcxCustomEditProperties::Assign(source);
    return;
  }
  // The setters run between BeginUpdate and EndUpdate so that the copy counts as one change, and
  // EndUpdate is reached even when one of them raises.
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    TcxCustomEditProperties::Assign(source);
    SetCaption(s->caption_);
    SetCenter(s->center_);
    SetCustomFilter(s->customFilter_);
    SetGraphicClass(s->graphicClass_);
    SetGraphicTransparency(s->transparency_);
    layout_.Assign(&s->layout_);
    SetShowFocusRect(s->showFocusRect_);
    SetStretch(s->stretch_);
    OnAssignPicture = s->OnAssignPicture;
    OnCustomClick = s->OnCustomClick;
    OnGetGraphicClass = s->OnGetGraphicClass;
  }
}

// An empty name is valid and gives a null class. An unknown name returns false and leaves
// graphic_class untouched, so the caller must not read it then.
bool GraphicClassOfName(const String& name, TGraphicClass& graphic_class) {
  TGraphicClass c = name.empty() ? nullptr : FindGraphicClassByName(name);
  if (!name.empty() && !c) return false;
  graphic_class = c;
  return true;
}

// Stores a null graphic class as a boolean of its own. The constructor starts with
// DefaultGraphicClass, so without this mark a class cleared on purpose could come back as the
// default after loading. The mark is written only when is_empty holds, and reading false changes
// nothing.
void DefineEmptyGraphicClassProperty(TFiler* filer, const String& name, bool is_empty,
                                     const std::function<void()>& clear) {
  filer->DefineProperty(
      name,
      [clear](TReader& reader) {
        if (reader.ReadBoolean()) clear();
      },
      [](TWriter& writer) { writer.WriteBoolean(true); }, is_empty);
}

void TcxCustomImageProperties::SetGraphicClassName(const String& v) {
  TGraphicClass c;
  // A name that matches no registered class is ignored and the current class stays.
  if (GraphicClassOfName(v, c)) SetGraphicClass(c);
}

void TcxCustomImageProperties::DefineProperties(TFiler* filer) {
  TcxCustomEditProperties::DefineProperties(filer);
  DefineEmptyGraphicClassProperty(filer, "IsGraphicClassNameEmpty", graphicClass_ == nullptr,
                                  [this] { SetGraphicClass(nullptr); });
}

// A fixed graphicClass_ wins and the event is not fired. Otherwise the event gets a starting
// value, TBitmap when pasting and null when not, and may replace it.
TGraphicClass TcxCustomImageProperties::GetGraphicClass(TObject* item, Integer record_index, bool pasting) {
  if (graphicClass_) return graphicClass_;
  TGraphicClass c = pasting ? TBitmap::StaticClass() : nullptr;
  if (OnGetGraphicClass) OnGetGraphicClass(item, record_index, pasting, c);
  return c;
}

// Gives the OnAssignPicture handlers a chance to fill the picture before validation goes on. The
// value, the error text and the error flag are left as they came in.
void TcxCustomImageProperties::ValidateDisplayValue(Variant&, String&, bool&, IcxEditValidator* edit) {
  auto* image = dynamic_cast<TcxCustomImage*>(edit);
  if (!image) return;
  image->LockEditValueChanges(true);
  {
    Finally unlock{[&] { image->LockEditValueChanges(false); }};
    image->FireAssignPicture();
  }
  // CanModify runs the editing handler, which may raise: the modified state comes back.
  image->PushModifiedState();
  // Registered before the flag is cleared, so that the state pushed above is popped on every way
  // out.
  Finally pop{[image] { image->PopModifiedState(); }};
  image->SetModifiedFlag(false);
  // Called for the handler it runs; its answer is not used here.
  image->CanModify();
}

TClass TcxCustomImageProperties::GetContainerClass() { return TcxImage::StaticClass(); }

TcxCustomEditViewData* TcxCustomImageProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                bool hide_display_text) {
  auto* data = new TcxImageViewData(this, style, is_inplace);
  data->InitFromProperties();
  data->HideDisplayText = hide_display_text;
  return data;
}

TcxCustomEditViewInfo* TcxCustomImageProperties::CreateViewInfo() { return new TcxImageViewInfo(); }

// ---- view info ------------------------------------------------------------------------------------

TcxImageViewInfo::~TcxImageViewInfo() = default;

// Picture is a plain pointer to whatever is to be drawn. For a cell it is set here to a picture
// this object owns, made on first use; for a control, CalculateViewInfo points it at the control's
// own picture.
TPicture* TcxImageViewInfo::CellPicture() {
  if (!ownPicture_) ownPicture_ = MakeOwned<TPicture>(*this);
  Picture = ownPicture_.get();
  return Picture;
}

// Places the picture in r, and the result may be larger than r. Picture must not be null;
// DrawEditor checks that first.
TRect TcxImageViewInfo::PictureRect(const TRect& r) const {
  const Integer pw = Picture->Width(), ph = Picture->Height();
  TRect p;
  if (Stretch) {
    p = FitRectProportionally(r, pw, ph);
    // The fitted rectangle is never larger than r, so these shifts are not negative. Without
    // Center the picture stays at the top left.
    if (Center) OffsetRect(&p, (r.Width() - p.Width()) / 2, (r.Height() - p.Height()) / 2);
  } else {
    p = Bounds(r.Left, r.Top, pw, ph);
    // Centring a picture larger than r gives a negative shift: 300 wide in 100 moves it by -100,
    // so its middle third shows. Without Center, the scroll offset moves it instead: an Offset of
    // (40, 10) puts its corner 40 left of and 10 above that of r.
    if (Center)
      OffsetRect(&p, (r.Width() - pw) / 2, (r.Height() - ph) / 2);
    else
      OffsetRect(&p, -Offset.X, -Offset.Y);
  }
  return p;
}

void TcxImageViewInfo::DrawEditor(TcxCanvas* canvas) {
  TRect r = ClientArea;
  if (PictureHasNoImage(Picture)) {
    PaintEditViewBackground(canvas, this, true, 0);
    canvas->SetBrushColor(FillColor);
    if (!Caption.empty()) {
      canvas->ApplyFont(Font);
      canvas->CurrentFont()->SetColor(TextColor);
      canvas->CurrentBrush()->SetStyle(bsClear);
      canvas->OutputText(Caption, r, ctfHCenter | ctfVCenter | ctfSingleLine);
      canvas->CurrentBrush()->SetStyle(bsSolid);
    }
    if (ShowFocusRect) {
      canvas->CurrentBrush()->SetStyle(bsClear);
      canvas->Canvas()->Rectangle(r);
      canvas->CurrentBrush()->SetStyle(bsSolid);
    }
    return;
  }
  // Computed before r is shrunk for the focus rectangle, so the picture does not move when the
  // control gains or loses focus.
  const TRect p = PictureRect(r);
  canvas->PushDeviceState();
  // The background is painted only outside the client area. Painting it under the picture as well
  // would make the picture flicker on each repaint.
  canvas->ExcludeFromClip(r);
  PaintEditViewBackground(canvas, this, false, 0);
  canvas->PopDeviceState();
  canvas->PushDeviceState();
  if (ShowFocusRect) {
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->Canvas()->Rectangle(r);
    canvas->CurrentBrush()->SetStyle(bsSolid);
    // Keeps the picture and the fill below from painting over the one-pixel focus rectangle.
    InflateRect(&r, -1, -1);
  }
  canvas->IntersectClip(r);
  TGraphic* g = Picture->Graphic();
  // Direct drawing is enough when the view itself is transparent or the graphic covers its whole
  // rectangle.
  if (Transparent || !g->Transparent()) {
    canvas->Canvas()->StretchDraw(p, g);
  } else {
    // A transparent graphic over the background colour, drawn at once.
    if (!tempBitmap_) tempBitmap_ = MakeOwned<TBitmap>(*this);
    // The bitmap is kept between paints, so its size and background have to be set anew each time;
    // otherwise traces of the last picture would show through.
    tempBitmap_->SetSize(p.Width(), p.Height());
    tempBitmap_->Canvas()->Brush()->SetColor(FillColor);
    tempBitmap_->Canvas()->FillRect(TRect(0, 0, p.Width(), p.Height()));
    tempBitmap_->Canvas()->StretchDraw(TRect(0, 0, p.Width(), p.Height()), g);
    canvas->Canvas()->Draw(p.Left, p.Top, tempBitmap_.get());
  }
  TRect covered;
  // Fills what the picture leaves free, unless it covers all of r. The picture's rectangle is
  // clipped out first so that the fill cannot overwrite it.
  if (!Transparent && !(IntersectRect(&covered, &p, &r) && covered == r)) {
    canvas->ExcludeFromClip(p);
    canvas->FillRectColor(r, FillColor);
  }
  canvas->PopDeviceState();
}

// ---- view data ------------------------------------------------------------------------------------

void TcxImageViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, Integer button,
                                         TShiftState shift, TcxCustomEditViewInfo* view_info, bool is_mouse_event) {
  TcxCustomEditViewData::CalculateViewInfo(canvas, bounds, p, button, shift, view_info, is_mouse_event);
  // Empty bounds leave the image fields of the view info as they were.
  if (bounds.IsEmpty()) return;
  auto* vi = static_cast<TcxImageViewInfo*>(view_info);
  TcxCustomImageProperties* props = ImageProperties();
  vi->Caption = props->Caption();
  vi->Center = props->Center();
  // Only a standalone control that has the focus shows the rectangle, never a cell.
  vi->ShowFocusRect = props->ShowFocusRect() && Focused && !IsInplace;
  vi->Stretch = props->Stretch();
  // Centred and stretched pictures do not scroll, so an offset left from an earlier mode must not
  // linger.
  if (vi->Center || vi->Stretch) vi->Offset = TPoint(0, 0);
  // The client area leaves out the control's scroll bars.
  vi->FullClientArea = vi->ClientArea;
  vi->FullClientArea.Bottom += HScrollBarHeight;
  vi->FullClientArea.Right += VScrollBarWidth;
  // The control shows its own picture.
  if (auto* image = dynamic_cast<TcxCustomImage*>(Edit)) vi->Picture = image->Picture();
}

// Loads a cell's value into the view info's own picture. There is no item or record at hand, so
// the graphic class is asked for with null and -1.
void TcxImageViewData::FillDisplayText(TcxCanvas*, const Variant& edit_value, TcxCustomEditViewInfo* view_info) {
  auto* vi = static_cast<TcxImageViewInfo*>(view_info);
  TPicture* picture = vi->CellPicture();
  if (VarIsStr(edit_value) && !VarToStr(edit_value).empty()) {
    LoadPictureFromValue(picture, ImageProperties()->GetGraphicClass(nullptr, -1, false), edit_value);
    ApplyGraphicTransparency(picture, ImageProperties()->GraphicTransparency());
  } else {
    picture->Assign(nullptr);
  }
}

void TcxImageViewData::GetEditContentSize(TcxCanvas* canvas, const Variant& edit_value,
                                          const TcxEditSizeProperties& request, TSize& size) {
  auto* image = dynamic_cast<TcxCustomImage*>(Edit);
  // A standalone control takes the size of its picture, without regard to Stretch or to the
  // request.
  if (!IsInplace) {
    size = image ? TSize(image->Picture()->Width(), image->Picture()->Height()) : TSize(0, 0);
    return;
  }
  // An in-place control reports the client size it already has, so its content does not resize the
  // cell being edited.
  if (image) {
    TRect extent;
    GetClientExtent(extent);
    size = TSize(image->Width() - extent.Left - extent.Right, image->Height() - extent.Top - extent.Bottom);
    return;
  }
  size = TSize(0, TcxCustomImageProperties::EmptyCellHeight);
  if (VarIsStr(edit_value)) {
    // The value is decoded into a local picture just to measure it, which leaves the picture on
    // display alone.
    TPicture picture(kStandalone);
    LoadPictureFromValue(&picture, ImageProperties()->GetGraphicClass(nullptr, -1, false), edit_value);
    size = TSize(picture.Width(), picture.Height());
    if (ImageProperties()->Stretch()) {
      // A stretched picture follows the requested width first, and the requested height only when
      // no width is given. A 200x100 picture with a requested width of 50 measures 50x25.
      if (request.Width > 0 && picture.Width() > 0)
        size = TSize(request.Width, Integer(std::lround(double(request.Width) * picture.Height() / picture.Width())));
      else if (request.Height > 0 && picture.Height() > 0)
        size = TSize(Integer(std::lround(double(request.Height) * picture.Width() / picture.Height())), request.Height);
    }
  } else if (!ImageProperties()->Caption().empty()) {
    if (TFont* font = StyleFont()) canvas->ApplyFont(font);
    size = canvas->MeasureTextSize(ImageProperties()->Caption());
  }
}

// ---- menu images ------------------------------------------------------------------------------------

// The pictures of editors-extra/resources, embedded at build time.
void RegisterEditorsExtraResources();

// Returns null when the first resource is absent. The first bitmap sets the image size for the
// whole list, and the order of the names gives the image indexes. The list has no owner, so the
// caller has to free it.
TCustomImageList* CreateImageListFromResources(const std::vector<const char*>& names, TColor mask) {
  if (names.empty() || !ResourceExists(names[0], RT_BITMAP_NAME)) return nullptr;
  TBitmap first(kStandalone);
  LoadBitmapResource(&first, names[0]);
  auto* list = new TCustomImageList(nullptr, first.Width(), first.Height());
  for (const char* name : names) {
    TBitmap b(kStandalone);
    LoadBitmapResource(&b, name);
    list->AddMasked(&b, mask);
  }
  return list;
}

namespace {
TCustomImageList* menuImages = nullptr;

void CreateMenuImages() {
  // The order has to match kImages in PreparePopupMenu, which refers to these pictures by index.
  menuImages = CreateImageListFromResources({"CXMENUIMAGE_CUT", "CXMENUIMAGE_COPY", "CXMENUIMAGE_PASTE",
                                             "CXMENUIMAGE_DELETE", "CXMENUIMAGE_LOAD", "CXMENUIMAGE_SAVE"},
                                            clDefault);
}
}  // namespace

TCustomImageList* MenuImages() {
  // Makes sure the list has been created before it is handed out.
  InitializeCxImage();
  return menuImages;
}

// ---- the control ----------------------------------------------------------------------------------

TcxCustomImage::TcxCustomImage(TComponent* owner, TClass properties_class)
    : TcxCustomEdit(owner, false, properties_class) {
  InitializeCxImage();
  picture_ = MakeOwned<TPicture>(*this);
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  ChangeAutoSize(false);
  SetBounds(Left(), Top(), 140, 100);
}

TcxCustomImage::~TcxCustomImage() {
  // The menu is created without an owner, so it is freed here.
  if (menu_) menu_->Free();
  // The picture outlives this body, and a late change must not call PictureChanged on a control
  // that is being destroyed.
  picture_->OnChange = nullptr;
}

Variant TcxCustomImage::ReadEditValue() {
  if (PictureHasNoImage(picture_.get())) return Null();
  return Variant(SavePictureToString(picture_.get()));
}

void TcxCustomImage::InternalSetEditValue(const Variant& value, bool) {
  // While this is set, PictureChanged sends no change notifications and does not post, since a
  // value coming from outside is not an edit.
  loadingValue_ = true;
  {
    // Runs also when loading raises, so the control never stays in the loading state. The modified
    // flag is cleared because the picture now equals the value it was given.
    Finally restore{[&] { SetModifiedFlag(false); loadingValue_ = false; }};
    if (VarIsStr(value))
      LoadPictureFromValue(picture_.get(), GetGraphicClass(false), value);
    else
      picture_->Assign(nullptr);
  }
}

void TcxCustomImage::PropertiesChanged(TcxCustomEditProperties* properties) {
  // picture_ is null until the constructor has made it.
  if (picture_) PictureChanged();  // which refreshes the scroll bars
  TcxCustomEdit::PropertiesChanged(properties);
}

// ---- scroll bars ------------------------------------------------------------------------------------

void TcxCustomImage::ContentBounds(TRect& r) {
  auto* vi = dynamic_cast<TcxImageViewInfo*>(GetEditViewInfo());
  r = vi ? vi->FullClientArea : ClientRect();
  if (IsHScrollBarShown()) r.Bottom -= HorizontalBar()->Height();
  if (IsVScrollBarShown()) r.Right -= VerticalBar()->Width();
}

void TcxCustomImage::ComputeScrollBarData() {
  if (!picture_) return;
  TcxCustomImageProperties* props = EffectiveImageProperties();
  TRect r;
  ContentBounds(r);
  // Bars are allowed only for a standalone control of fixed size that shows a picture at its
  // natural size from the top left; in the other modes the Offset stays zero.
  const bool allowed = !IsInplace() && !AutoSize() && !r.IsEmpty() && !PictureHasNoImage(picture_.get()) &&
                       !props->Center() && !props->Stretch();
  auto* vi = dynamic_cast<TcxImageViewInfo*>(GetEditViewInfo());
  const TPoint offset = vi ? vi->Offset : TPoint(0, 0);
  // The range ends at the last pixel and the page is the visible extent. For a picture 300 wide in
  // an area of 100 that is 0 to 299 with a page of 100, so the furthest position is 200.
  StoreScrollBarParams(sbHorizontal, 0, picture_->Width() - 1, 8, r.Width(), offset.X, allowed, true);
  StoreScrollBarParams(sbVertical, 0, picture_->Height() - 1, 8, r.Height(), offset.Y, allowed, true);
}

void TcxCustomImage::PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (!picture_) return;
  if (code == scLineUp) position -= 8;
  if (code == scLineDown) position += 8;
  TcxControlScrollBar* bar = kind == sbHorizontal ? HorizontalBar() : VerticalBar();
  if (bar) {
    const Integer extent = kind == sbHorizontal ? picture_->Width() : picture_->Height();
    // The upper limit is applied first and zero last, so a picture smaller than the page gives 0
    // and not a negative position. With an extent of 300 and a page of 100, a position of 250
    // becomes 200.
    position = std::max(0, std::min(position, extent - bar->PageSize()));
    bar->SetPosition(position);
    // The bar has the final say, so the caller gets back the position it really took.
    position = bar->Position();
  }
  UpdateScrollOffset();
}

void TcxCustomImage::RefreshScrollBars() {
  TcxControl::RefreshScrollBars();
  // The base call may show or hide bars, which changes the offset that counts.
  UpdateScrollOffset();
}

// Copies the bar positions into the view info, where PictureRect reads them; a hidden bar counts
// as 0. Every path that moves or toggles a bar has to end here, or the picture is drawn at the old
// place.
void TcxCustomImage::UpdateScrollOffset() {
  auto* vi = dynamic_cast<TcxImageViewInfo*>(GetEditViewInfo());
  if (!HandleAllocated() || !vi) return;
  vi->Offset = TPoint(IsHScrollBarShown() ? HorizontalBar()->Position() : 0,
                      IsVScrollBarShown() ? VerticalBar()->Position() : 0);
  UpdateViewInfoAtCursor();
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TcxCustomImage::ResetScrollPosition() {
  for (TcxControlScrollBar* bar : {HorizontalBar(), VerticalBar()})
    if (bar) bar->SetPosition(0);
  UpdateScrollOffset();
}

void TcxCustomImage::Resize() {
  TcxCustomEdit::Resize();
  // The bars follow the client area of the new size.
  RefreshScrollBars();
}

// The central reaction to a new or altered picture, and also to changed properties. Transparency
// comes first so that the notifications and a possible post see the graphic in its final state.
void TcxCustomImage::PictureChanged() {
  LockChangeEvents(true);
  {
    Finally unlock{[&] { LockChangeEvents(false); }};
    TcxCustomImageProperties* props = EffectiveImageProperties();
    ApplyGraphicTransparency(picture_.get(), props->GraphicTransparency());
    if (!ComponentState().Contains(csLoading)) {
      ResetScrollPosition();
      AlignInnerControl();
    }
    if (!loadingValue_) {
      // Only a menu or key command counts as a change by the user since entering; a picture
      // assigned in code is notified without it.
      if (userCommand_) SetChangedSinceEnter(true);
      NotifyChange();
      NotifyEditValueChanged();
      RefreshStateAtCursor(false);
    }
    // The tests run from left to right, so validation is reached only when posting is wanted and
    // possible, and the value is posted only if it passes.
    if (props->ImmediatePost() && !loadingValue_ && CanPostEditValue() && ValidateEdit(true)) PostEditValue();
  }
  RefreshScrollBars();
  Invalidate();
}

TGraphicClass TcxCustomImage::GetGraphicClass(bool pasting) {
  // An in-place control leaves the choice to the properties and their event. A standalone one uses
  // the control's own event, which fires even when a fixed class is set and may replace it.
  if (IsInplace()) return EffectiveImageProperties()->GetGraphicClass(nullptr, -1, pasting);
  TGraphicClass c = EffectiveImageProperties()->GraphicClass();
  if (!c) c = pasting ? TBitmap::StaticClass() : nullptr;
  if (OnGetGraphicClass) OnGetGraphicClass(this, pasting, c);
  return c;
}

void TcxCustomImage::CustomClick() {
  if (ImageProperties()->OnCustomClick) ImageProperties()->OnCustomClick(this);
  // With a repository item, the control's own properties and the effective ones can both hold a
  // handler, and both run. Without one, only the first call is made, so the same handler does not
  // run twice.
  if (RepositoryItem() && EffectiveImageProperties()->OnCustomClick) EffectiveImageProperties()->OnCustomClick(this);
}

void TcxCustomImage::FireAssignPicture() {
  if (ImageProperties()->OnAssignPicture) ImageProperties()->OnAssignPicture(this, picture_.get());
  if (RepositoryItem() && EffectiveImageProperties()->OnAssignPicture)
    EffectiveImageProperties()->OnAssignPicture(this, picture_.get());
}

void TcxCustomImage::ClearValue() {
  if (CanModify()) picture_->Assign(nullptr);
}

void TcxCustomImage::CopyTextOut() {
  if (picture_->Graphic()) Clipboard()->Assign(picture_.get());
}

void TcxCustomImage::CutToClipboard() {
  // The copy has to come first, since clearing removes the picture. It is made even if ClearValue
  // is then refused by CanModify.
  CopyTextOut();
  ClearValue();
}

// Decides by the class wanted for pasting, not by that of the current picture. JPEG accepts a
// plain bitmap because PasteFromClipboard compresses it, and icons cannot be pasted.
bool TcxCustomImage::CanPasteFromClipboard() {
  TGraphicClass c = GetGraphicClass(true);
  if (c == TBitmap::StaticClass() || c == TJPEGImage::StaticClass()) return Clipboard()->HasFormat(CF_BITMAP);
  if (c == TIcon::StaticClass()) return false;
  if (c == TMetafile::StaticClass()) return Clipboard()->HasFormat(CF_METAFILEPICT);
  return Clipboard()->HasFormat(CF_PICTURE());
}

void TcxCustomImage::PasteFromClipboard() {
  // The clipboard is checked first, so the editing handler behind CanModify does not run when
  // there is nothing to paste.
  if (!CanPasteFromClipboard() || !CanModify()) return;
  // The format taken is the one the graphic class asks for (as CanPasteFromClipboard checks):
  // the clipboard holds every picture as a bitmap too, and taking that bitmap first would
  // turn a copied metafile or a picture of another class into a bitmap.
  const TGraphicClass c = GetGraphicClass(true);
  if (c == TMetafile::StaticClass()) {
    TMetafile metafile(kStandalone);
    Clipboard()->AssignTo(&metafile);
    picture_->SetGraphic(&metafile);
  } else if (c != TBitmap::StaticClass() && c != TJPEGImage::StaticClass()) {
    Clipboard()->AssignTo(picture_.get());
  } else if (c == TJPEGImage::StaticClass()) {
    TJPEGImage jpeg(kStandalone);
    Clipboard()->AssignTo(jpeg.Bitmap());
    // Compressed as a JPEG is stored: the picture holds what its bytes give back.
    TStringStream s;
    jpeg.SaveToStream(&s);
    // Saving leaves the stream at its end, so it has to be rewound before the bytes can be read
    // back.
    s.SetPosition(0);
    jpeg.LoadFromStream(&s);
    picture_->SetGraphic(&jpeg);
  } else {
    TBitmap b(kStandalone);
    Clipboard()->AssignTo(&b);
    picture_->SetGraphic(&b);
  }
}

// dialogOpen_ is true just while the modal dialog runs, and is cleared also when the dialog
// raises.
bool TcxCustomImage::ExecuteDialog(TOpenDialog& dialog) {
  dialogOpen_ = true;
  bool accepted;
  {
    Finally restore{[&] { dialogOpen_ = false; }};
    accepted = dialog.Execute();
  }
  return accepted;
}

void TcxCustomImage::LoadPictureFromFile() {
  if (!IsEditableEffective()) return;
  TFreePtr<TOpenPictureDialog> dialog = MakeFreePtr<TOpenPictureDialog>(nullptr);
  const String custom = EffectiveImageProperties()->CustomFilter();
  TGraphicClass c = GetGraphicClass(false);
  // A custom filter comes before the one of the graphic class. If neither exists, the dialog keeps
  // its own filter.
  if (!custom.empty())
    dialog->SetFilter(custom);
  else if (c && !GraphicFilter(c).empty())
    dialog->SetFilter(GraphicFilter(c));
  const bool accepted = ExecuteDialog(*dialog);
  // CanModify is asked only after a file was chosen, so cancelling the dialog does not start an
  // edit.
  if (accepted && CanModify()) {
    picture_->LoadFromFile(dialog->FileName());
    NotifyPopupClosed(4);
  } else {
    NotifyPopupClosed(3);
  }
}

void TcxCustomImage::SavePictureToFile() {
  if (!picture_->Graphic()) return;
  TFreePtr<TSavePictureDialog> dialog = MakeFreePtr<TSavePictureDialog>(nullptr);
  const String custom = EffectiveImageProperties()->CustomFilter();
  // The class of the picture actually held decides the filter and extension, since it can differ
  // from the class set in the properties. Saving does not need the control to be editable.
  TGraphicClass c = picture_->Graphic()->ClassType();
  dialog->SetFilter(!custom.empty() ? custom : GraphicFilter(c));
  dialog->SetDefaultExt(GraphicExtension(c));
  const bool accepted = ExecuteDialog(*dialog);
  if (accepted) picture_->SaveToFile(dialog->FileName());
}

// Marks the changes made by command as the user's, for PictureChanged. The former value is
// restored and not simply false, so that a command run inside another does not end the outer one's
// mark.
void TcxCustomImage::UserCommand(const std::function<void()>& command) {
  const bool saved = userCommand_;
  userCommand_ = true;
  {
    Finally restore{[&] { userCommand_ = saved; }};
    command();
  }
}

void TcxCustomImage::ExecuteMenuCommand(Integer tag) {
  UserCommand([this, tag] {
    // The cases are the tags given out by kTags in PreparePopupMenu, not menu positions.
    switch (tag) {
      case 0: CutToClipboard(); break;
      case 1: CopyTextOut(); break;
      case 2: PasteFromClipboard(); break;
      case 3: ClearValue(); break;
      case 4: LoadPictureFromFile(); break;
      case 5: SavePictureToFile(); break;
      case 6: CustomClick(); break;
      default: break;
    }
  });
}

// Builds the menu on first use and then brings captions, visibility and enabled states up to date
// on each call, since the layout, picture and clipboard may have changed in between.
void TcxCustomImage::PreparePopupMenu() {
  // The three arrays run in parallel by menu position. The separators at 4 and 7 have neither
  // image nor tag, so positions and tags part after the first: Load stands at position 5 but has
  // image 4 and tag 4.
  static const char* const kCaptions[] = {"Cu&t", "&Copy", "&Paste", "&Delete", "-", "&Load...", "Save &As...", "-", ""};
  static const Integer kImages[] = {0, 1, 2, 3, -1, 4, 5, -1, -1};
  static const Integer kTags[] = {0, 1, 2, 3, -1, 4, 5, -1, 6};
  TcxPopupMenuLayout* layout = EffectiveImageProperties()->PopupMenuLayout();
  if (!menu_) {
    menu_ = new TPopupMenu(nullptr);
    menu_->SetImages(MenuImages());
    for (Integer i = 0; i < 9; ++i) {
      auto* item = new TMenuItem(menu_);
      item->SetCaption(kCaptions[i]);
      item->SetImageIndex(kImages[i]);
      item->SetTag(kTags[i]);
      // Captured by value, so each item keeps its own tag after the loop moves on. Separators get
      // no handler.
      const Integer tag = kTags[i];
      if (tag >= 0) item->OnClick = [this, tag](TObject*) { ExecuteMenuCommand(tag); };
      menu_->Items()->Add(item);
    }
  }
  TMenuItem* items = menu_->Items();
  for (Integer i : {0, 1, 2, 3, 5, 6}) items->Items(i)->SetCaption(kCaptions[i]);
  const TcxPopupMenuItems shown = layout->MenuItems();
  const TcxPopupMenuItem kinds[] = {pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};
  // Skips position 4, the separator, so that each entry lines up with its kind in kinds.
  const Integer positions[] = {0, 1, 2, 3, 5, 6};
  for (Integer k = 0; k < 6; ++k) items->Items(positions[k])->SetVisible(shown.Contains(kinds[k]));
  items->Items(8)->SetVisible(shown.Contains(pmiCustom));
  // Each separator shows only when something in the group after it does.
  items->Items(4)->SetVisible(shown.Contains(pmiLoad) || shown.Contains(pmiSave));
  items->Items(7)->SetVisible(shown.Contains(pmiCustom));
  items->Items(8)->SetCaption(layout->CustomMenuItemCaption());
  // The custom item shows the layout's glyph, drawn transparent.
  TBitmap* glyph = layout->CustomMenuItemGlyphIfAny();
  items->Items(8)->SetBitmap(glyph && !glyph->Empty() ? glyph : nullptr);
  if (items->Items(8)->HasBitmap()) items->Items(8)->Bitmap()->SetTransparent(true);
  const bool empty = PictureHasNoImage(picture_.get());
  const bool editable = IsEditableEffective();
  // Icons can be neither cut nor copied here, just as CanPasteFromClipboard refuses them, but they
  // can still be deleted, loaded and saved.
  const bool icon = GetGraphicClass(false) == TIcon::StaticClass();
  items->Items(0)->SetEnabled(!empty && editable && !icon);
  items->Items(1)->SetEnabled(!empty && !icon);
  items->Items(2)->SetEnabled(editable && CanPasteFromClipboard());
  items->Items(3)->SetEnabled(!empty && editable);
  items->Items(5)->SetEnabled(editable);
  items->Items(6)->SetEnabled(!empty);
  items->Items(8)->SetEnabled(true);
}

void TcxCustomImage::DoContextPopup(TPoint mouse_pos, bool& handled) {
  // A menu assigned to the control takes precedence, and a layout without items turns the built-in
  // menu off; both go the inherited way.
  if (PopupMenu() || EffectiveImageProperties()->PopupMenuLayout()->MenuItems().Empty()) {
    TcxCustomEdit::DoContextPopup(mouse_pos, handled);
    return;
  }
  handled = true;
  // A position of (-1, -1) means the menu was called from the keyboard, so it opens near the top
  // left corner of the control.
  const TPoint p = mouse_pos == TPoint(-1, -1) ? TPoint(10, 10) : mouse_pos;
  PreparePopupMenu();
  const TPoint screen = ClientToScreen(p);
  menu_->SetPopupComponent(this);
  menu_->Popup(screen.X, screen.Y);
}

void TcxCustomImage::KeyDown(Word& key, TShiftState shift) {
  TcxCustomEdit::KeyDown(key, shift);
  // The base class sets the key to 0 when it has dealt with it.
  if (key == 0) return;
  UserCommand([&] {
    // The shift state has to match exactly, so Ctrl+Shift+Insert does nothing here. A handled key
    // is set to 0 so that it is not processed further.
    if (key == VK_INSERT && shift == TShiftState{ssShift}) {
      PasteFromClipboard();
      key = 0;
    } else if (key == VK_INSERT && shift == TShiftState{ssCtrl}) {
      CopyTextOut();
      key = 0;
    } else if (key == VK_DELETE && shift == TShiftState{ssShift}) {
      CutToClipboard();
      key = 0;
    }
  });
}

void TcxCustomImage::KeyPress(char32_t& key) {
  TcxCustomEdit::KeyPress(key);
  UserCommand([&] {
    // Ctrl with a letter arrives as the letter's place in the alphabet: 3 is Ctrl+C, 22 is Ctrl+V
    // and 24 is Ctrl+X.
    switch (key) {
      case 3: CopyTextOut(); key = 0; break;
      case 22: PasteFromClipboard(); key = 0; break;
      case 24: CutToClipboard(); key = 0; break;
      default: break;
    }
  });
}

// ---- unit start -------------------------------------------------------------------------------------

void InitializeCxImage() {
  // The constructors and MenuImages each call this, so it relies on InitUnit running the first
  // function once only. The second function undoes its work at shutdown.
  InitUnit(
      "cxImage",
      [] {
        RegisterEditorClasses(TcxImage::StaticClass(), TcxImageProperties::StaticClass(),
                              TcxEditRepositoryImageItem::StaticClass(), "Image|Represents an image editor");
        // Has to come before CreateMenuImages, which looks the bitmaps up by name and would leave
        // the list null if they were not registered yet.
        RegisterEditorsExtraResources();
        CreateMenuImages();
      },
      [] {
        UnregisterEditorClasses(TcxImageProperties::StaticClass());
        FreeAndNil(menuImages);
      });
}

}  // namespace korvan

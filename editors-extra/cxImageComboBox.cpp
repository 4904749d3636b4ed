/*
 * Shows an edit value as the image and description of the item whose value matches it, in cells,
 * in the editor and in its drop-down list. The properties own the items and refer to up to two
 * image lists; the view data asks them for a value's text and image index and splits the client
 * area between the two, and the view info paints the image ahead of the inherited drawing. The
 * drop-down list reads the same items through its owner editor and uses an item's index as its
 * key. A picked key becomes that item's value, and a new edit value is looked up again to set the
 * key. Changes to items or image lists reach the users through NotifyPropertiesChanged.
 */
#include "editors-extra/cxImageComboBox.h"

#include <algorithm>

#include "data/cxVariants.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

// ---- items ---------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxImageComboBoxItem) {
  using I = TcxImageComboBoxItem;
  p.Str("Description", &I::Description, &I::SetDescription);
  // -1 stands for no image: the painting code draws an index only from 0 up to the list's count.
  p.Int("ImageIndex", &I::ImageIndex, &I::SetImageIndex).Default(-1);
  p.Int("Tag", &I::Tag, &I::SetTag).Default(0);
  p.Var("Value", &I::Value, &I::SetValue).Stored(&I::IsValueStored);
}
KORVAN_IMPLEMENT_CLASS(TcxImageComboBoxItems)

TcxImageComboBoxItem::TcxImageComboBoxItem(TCollection* collection) : TCollectionItem(nullptr) {
  // Joined here, not by the base: the collection reports the new item, which must be whole.
  if (!collection) return;
  // Count() does not include the new item yet, so it is the position the item will get. With three
  // items and a list of four images, 4 >= 3 + 1 holds and the item starts with image 3; with three
  // images it keeps its initial index. Reading the count after joining would be off by one.
  auto* properties = dynamic_cast<TcxCustomImageComboBoxProperties*>(collection->Owner());
  if (properties && properties->Images() && properties->Images()->Count() >= collection->Count() + 1)
    imageIndex_ = collection->Count();
  SetCollection(collection);
}

// The description, image and value go through their setters, so a real difference is reported to
// the collection. The tag is written directly, and a change of the tag alone reports nothing. A
// source of another class is left to the base.
void TcxImageComboBoxItem::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxImageComboBoxItem*>(source);
  if (!s) {
    TCollectionItem::Assign(source);
    return;
  }
  SetDescription(s->description_);
  SetImageIndex(s->imageIndex_);
  tag_ = s->tag_;
  SetValue(s->value_);
}

// An equal text returns early, which spares the owner's views a needless refresh: Changed leads to
// the collection's Update and from there to NotifyPropertiesChanged.
void TcxImageComboBoxItem::SetDescription(const String& v) {
  if (description_ == v) return;
  description_ = v;
  Changed(false);
}

void TcxImageComboBoxItem::SetImageIndex(Integer v) {
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  Changed(false);
}

// Uses the strict comparison, not the SameVariantValues that lookups use, to decide whether the
// value has changed.
void TcxImageComboBoxItem::SetValue(const Variant& v) {
  if (VariantsEqualStrict(value_, v)) return;
  value_ = v;
  Changed(false);
}

void TcxImageComboBoxItems::Update(TCollectionItem* item) {
  TOwnedCollection::Update(item);
  // While the collection is being torn down the owner is not told, since the properties may be in
  // their own destructor at that moment.
  if (destroying_) return;
  if (auto* properties = dynamic_cast<TcxCustomEditProperties*>(Owner())) properties->NotifyPropertiesChanged();
}

// ---- properties ------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomImageComboBoxProperties)
namespace {
using TImageComboProps = TcxImageComboBoxProperties;
}  // namespace
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxImageComboBoxProperties) {
  using P = TImageComboProps;
  static PTypeInfo image_align = EnumTypeInfo("TcxImageAlign", {"iaLeft", "iaRight"});
  p.Str("DefaultDescription", &P::DefaultDescription, &P::SetDefaultDescription);
  // A property equal to its declared default is left out of the stream, so a default here has to
  // agree with the value a new object starts with; otherwise loading would bring back a different
  // setting.
  p.Int("DefaultImageIndex", &P::DefaultImageIndex, &P::SetDefaultImageIndex).Default(-1);
  p.Int("DropDownRows", &P::DropDownRows, &P::SetDropDownRows).Default(8);
  p.Enum("ImageAlign", &P::ImageAlign, &P::SetImageAlign, image_align).Default(iaLeft);
  p.Object("Images", &P::Images, &P::SetImages, TCustomImageList::StaticClass());
  p.Bool("ImmediateDropDown", &P::ImmediateDropDown, &P::SetImmediateDropDown).Default(true);
  p.Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost).Default(false);
  p.Bool("ImmediateUpdateText", &P::ImmediateUpdateText, &P::SetImmediateUpdateText).Default(false);
  p.Object("Items", &P::Items, &P::SetItems, TcxImageComboBoxItems::StaticClass());
  p.Object("LargeImages", &P::LargeImages, &P::SetLargeImages, TCustomImageList::StaticClass());
  p.Bool("MultiLineText", &P::MultiLineText, &P::SetMultiLineText).Default(false);
  p.Bool("PostPopupValueOnTab", &P::PostPopupValueOnTab, &P::SetPostPopupValueOnTab).Default(false);
  p.Bool("Revertable", &P::Revertable, &P::SetRevertable).Default(false);
  p.Bool("ShowDescriptions", &P::ShowDescriptions, &P::SetShowDescriptions).Default(true);
}

TcxCustomImageComboBoxProperties::TcxCustomImageComboBoxProperties(TPersistent* owner)
    : TcxCustomComboBoxProperties(owner),
      imagesLink_(MakeOwned<TChangeLink>(this)),
      largeImagesLink_(MakeOwned<TChangeLink>(this)),
      items_(MakeOwned<TcxImageComboBoxItems>(this)) {
  // Runs for each properties object, as it does for each control, so the unit start has to
  // tolerate repeated calls.
  InitializeCxImageComboBox();
  // The handlers capture this without owning it. That holds because the links are members and go
  // away with the properties.
  imagesLink_->OnChange = [this](TObject*) { NotifyPropertiesChanged(); };
  largeImagesLink_->OnChange = [this](TObject*) { NotifyPropertiesChanged(); };
  SetDropDownListStyle(lsFixedList);
}

TcxCustomImageComboBoxProperties::~TcxCustomImageComboBoxProperties() {
  // Let go of the lists without reporting changes: the properties' users may be going too.
  // (The change links leave their lists as they are freed.)
  for (TCustomImageList* list : {images_, largeImages_})
    if (list && FreeNotificator()) FreeNotificator()->UnwatchComponent(list);
  // Freed in the destructor's body, while the other members still exist, as the items refer back
  // to these properties through their collection's owner.
  items_.reset();
}

// Serves both image list properties: field is a reference to images_ or largeImages_, and link is
// the change link belonging to it. The old list is released before the new one is joined, and
// users are notified once at the end.
void TcxCustomImageComboBoxProperties::SetImageList(TCustomImageList*& field, TChangeLink* link,
                                                    TCustomImageList* v) {
  if (field == v) return;
  // The comparison of the two fields works because field still holds the old list. If both are
  // list A and Images becomes B, they are equal, so A stays watched for LargeImages. If
  // LargeImages then becomes nil, they differ and A is unwatched. Assigning field first would
  // break this.
  if (field) {
    field->UnRegisterChanges(link);
    // The other list may still be the same one, watched for its freeing.
    if (images_ != largeImages_) FreeNotificator()->UnwatchComponent(field);
  }
  field = v;
  if (field) {
    field->RegisterChanges(link);
    FreeNotificator()->WatchComponent(field);
  }
  NotifyPropertiesChanged();
}

void TcxCustomImageComboBoxProperties::ComponentFreed(TComponent* component) {
  TcxCustomComboBoxProperties::ComponentFreed(component);
  // The freed list has already cleared its links.
  if (component == images_) {
    images_ = nullptr;
    NotifyPropertiesChanged();
  }
  // Tested separately and not as an else, because one list may fill both roles and then both
  // pointers have to be cleared.
  if (component == largeImages_) {
    largeImages_ = nullptr;
    NotifyPropertiesChanged();
  }
}

void TcxCustomImageComboBoxProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomImageComboBoxProperties*>(source);
  if (!s) {
    TcxCustomComboBoxProperties::Assign(source);
    return;
  }
  // The setters below each may notify; the update bracket gathers them, and Finally closes it even
  // if one of them raises.
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  TcxCustomComboBoxProperties::Assign(source);
  SetDefaultDescription(s->defaultDescription_);
  SetDefaultImageIndex(s->defaultImageIndex_);
  SetImageAlign(s->imageAlign_);
  SetImages(s->images_);
  items_->Assign(s->items_.get());
  SetLargeImages(s->largeImages_);
  SetMultiLineText(s->multiLineText_);
  SetShowDescriptions(s->showDescriptions_);
}

// Searches from the front, so of several items with the same value the first one wins. Null tells
// the callers to fall back on the default description and image.
TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByValue(const Variant& value) {
  for (Integer i = 0; i < items_->Count(); ++i)
    if (SameVariantValues(items_->Item(i)->Value(), value)) return items_->Item(i);
  return nullptr;
}

// The comparison ignores case, so "red" finds an item described as "Red", and the first match
// wins. With descriptions hidden no text can match, as there is none to see.
TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByDescription(const String& text) {
  if (!showDescriptions_) return nullptr;
  for (Integer i = 0; i < items_->Count(); ++i)
    if (AnsiCompareText(items_->Item(i)->Description(), text) == 0) return items_->Item(i);
  return nullptr;
}

void TcxCustomImageComboBoxProperties::GetItemTextAndImage(TcxImageComboBoxItem* item, String& text,
                                                           Integer& image_index) {
  text = item ? item->Description() : defaultDescription_;
  image_index = item ? item->ImageIndex() : defaultImageIndex_;
  // Cleared last and without touching the image index: with descriptions hidden the image still
  // identifies the item.
  if (!showDescriptions_) text.clear();
}

void TcxCustomImageComboBoxProperties::GetValueTextAndImage(const Variant& value, String& text, Integer& image_index) {
  GetItemTextAndImage(FindItemByValue(value), text, image_index);
}

// Gives the description even when ShowDescriptions is off, unlike GetItemTextAndImage. The display
// value and display text therefore stay meaningful for a cell that paints just an image.
String TcxCustomImageComboBoxProperties::DescriptionOfValue(const Variant& value) {
  TcxImageComboBoxItem* item = FindItemByValue(value);
  return item ? item->Description() : defaultDescription_;
}

void TcxCustomImageComboBoxProperties::PrepareDisplayValue(const Variant& edit_value, Variant& display_value, bool) {
  display_value = Variant(DescriptionOfValue(edit_value));
}

String TcxCustomImageComboBoxProperties::ValueToDisplayText(const Variant& edit_value, bool, bool) {
  return DescriptionOfValue(edit_value);
}

// Two values are equal here when they look the same. Values 1 and 2, both described as "Open" but
// with images 3 and 4, differ while an image list is set and are equal without one. With
// descriptions hidden the texts are both empty, so the image alone decides.
bool TcxCustomImageComboBoxProperties::DisplayValuesEqual(const Variant& a, const Variant& b) {
  String text_a, text_b;
  Integer image_a, image_b;
  GetValueTextAndImage(a, text_a, image_a);
  GetValueTextAndImage(b, text_b, image_b);
  return text_a == text_b && (!images_ || image_a == image_b);
}

Word TcxCustomImageComboBoxProperties::GetSupportedOperations() {
  // The numbers are sums of bits. 828 is 796 plus 32, and 64 is clear in both, so adding it merely
  // sets one more bit: 892 with buttons and descriptions, 860 with descriptions but no buttons.
  return (Buttons()->Count() > 0 ? 828 : 796) + (showDescriptions_ ? 64 : 0);
}

TClass TcxCustomImageComboBoxProperties::GetLookupDataClass() { return TcxImageComboBoxLookupData::StaticClass(); }

TClass TcxCustomImageComboBoxProperties::GetContainerClass() { return TcxImageComboBox::StaticClass(); }

TcxCustomEditViewData* TcxCustomImageComboBoxProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                        bool hide_display_text) {
  auto* data = new TcxImageComboBoxViewData(this, style, is_inplace);
  data->InitFromProperties();
  // Set after InitFromProperties, so the caller's choice stands whatever the initialization does.
  data->HideDisplayText = hide_display_text;
  return data;
}

TcxCustomEditViewInfo* TcxCustomImageComboBoxProperties::CreateViewInfo() { return new TcxImageComboBoxViewInfo(); }

// ---- view data and view info -------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxImageComboBoxViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxImageComboBoxViewData)

void TcxImageComboBoxViewData::FillDisplayText(TcxCanvas* canvas, const Variant& edit_value,
                                               TcxCustomEditViewInfo* view_info) {
  // The inherited method goes first; its text is then replaced by the matched item's, which may be
  // empty, and the image index is added. The cast relies on the view info coming from
  // CreateViewInfo of these properties.
  TcxCustomComboBoxViewData::FillDisplayText(canvas, edit_value, view_info);
  auto* vi = static_cast<TcxImageComboBoxViewInfo*>(view_info);
  ImageComboProperties()->GetValueTextAndImage(edit_value, vi->Text, vi->ImageIndex);
}

void TcxImageComboBoxViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                                 Integer button, TShiftState shift,
                                                 TcxCustomEditViewInfo* view_info, bool is_mouse_event) {
  // The inherited calculation has to run first, as it sets the ClientArea that is divided below.
  TcxCustomComboBoxViewData::CalculateViewInfo(canvas, bounds, p, button, shift, view_info, is_mouse_event);
  auto* vi = static_cast<TcxImageComboBoxViewInfo*>(view_info);
  TcxCustomImageComboBoxProperties* props = ImageComboProperties();
  vi->ImageAlign = props->ImageAlign();
  vi->Images = props->Images();
  vi->ShowDescriptions = props->ShowDescriptions();
  // The editor control shows its current item (or the item of its value).
  if (auto* combo = dynamic_cast<TcxCustomImageComboBox*>(Edit)) {
    // This text is dropped: only the image index is taken from the shown item. For a cell Edit is
    // no image combo box, and the index set by FillDisplayText stays.
    String text;
    props->GetItemTextAndImage(combo->ShownItem(), text, vi->ImageIndex);
  }
  const TRect c = vi->ClientArea;
  // t is what remains for the text. It starts as the whole client area and stays so without an
  // image list.
  TRect t = c;
  vi->ImageRect = TRect();
  if (vi->Images) {
    // Two pixels are kept free on the left and right. For a client area from 0 to 100 and a
    // 16-pixel image, the area is 2 to 98. Aligned left, the image starts at 2 and the text area
    // at 20; aligned right, the image starts at 82 and the text area ends at 80; without
    // descriptions the image is centred at 42.
    const TRect area(c.Left + 2, c.Top, c.Right - 2, c.Bottom);
    const Integer w = vi->Images->Width(), h = vi->Images->Height();
    Integer left;
    // An image that fills the width leaves no room for text, so the text area shrinks to zero
    // width.
    if (w >= area.Width()) {
      left = area.Left;
      t.Right = t.Left;
    } else if (!vi->ShowDescriptions) {
      left = area.Left + (area.Width() - w) / 2;
    } else if (vi->ImageAlign == iaRight) {
      left = area.Right - w;
      t.Right = left - 2;
    } else {
      left = area.Left;
      t.Left = area.Left + w + 2;
    }
    // A lower image is centred, for example 2 pixels down for 16 in a height of 20. A taller one
    // starts at the top, and DrawEditor clips what sticks out of the outer rectangle.
    const Integer top = h < area.Height() ? area.Top + (area.Height() - h) / 2 : area.Top;
    vi->ImageRect = ::korvan::Bounds(left, top, w, h);
  }
  // The inner text control of an editor sits beside the image.
  if (!IsInplace) vi->ClientArea = t;
  vi->PaintsAsSelection = false;
  // Taken from t and not from ClientArea, because an in-place cell keeps its full client area yet
  // its text still has to avoid the image.
  vi->TextRect = TRect(t.Left + 2, t.Top + 1, t.Right - 2, t.Bottom - 1);
  if (!vi->ShowDescriptions) vi->Text.clear();
  // The inherited calculation may have prepared the text output for the old rectangle and text;
  // both have changed, so it has to be prepared again.
  vi->TextOutData.Prepared = false;
}

void TcxImageComboBoxViewData::GetEditSize(TcxCanvas* canvas, bool is_inplace, const TcxEditSizeProperties& request,
                                           TSize& min_content_size, TcxCustomEditViewInfo* view_info, TSize& size) {
  TCustomImageList* images = ImageComboProperties()->Images();
  // The height is raised before the inherited call, which takes it as a minimum, while the width
  // is added to its result. A 16-pixel image adds 21 to the width; without images 1 is added.
  if (images) min_content_size.cy = std::max<Integer>(min_content_size.cy, images->Height());
  TcxCustomComboBoxViewData::GetEditSize(canvas, is_inplace, request, min_content_size, view_info, size);
  size.cx += images ? images->Width() + 5 : 1;
}

void TcxImageComboBoxViewInfo::TranslateBy(Integer dx, Integer dy) {
  TcxCustomComboBoxViewInfo::TranslateBy(dx, dy);
  // The base does not know ImageRect, so without this the image would stay behind when the cell's
  // layout is moved.
  OffsetRect(&ImageRect, dx, dy);
}

void TcxImageComboBoxViewInfo::DrawEditor(TcxCanvas* canvas) {
  // The outer state pair undoes the clip exclusion made below once the inherited drawing is done,
  // even if that raises.
  canvas->PushDeviceState();
  Finally restore{[canvas] { canvas->PopDeviceState(); }};
  // An index of -1 or one past the end paints no image, though the place laid out for it stays
  // free.
  if (Images && ImageIndex >= 0 && ImageIndex < Images->Count()) {
    TRect clip;
    IntersectRect(&clip, &ImageRect, &OuterRect);
    // The inner pair confines the clipping to the image. The exclusion has to follow its pop, or
    // it would be undone at once; it keeps the inherited drawing from painting over an opaque
    // image. A transparent image is drawn straight onto the canvas and is not excluded.
    canvas->PushDeviceState();
    canvas->IntersectClip(clip);
    if (Transparent)
      Images->Draw(canvas->Canvas(), ImageRect.Left, ImageRect.Top, ImageIndex, Enabled);
    else
      DrawImageViaBitmap(canvas, Images, ImageIndex, ImageRect, FillColor, Enabled);
    canvas->PopDeviceState();
    if (!Transparent) canvas->ExcludeFromClip(clip);
  }
  TcxCustomComboBoxViewInfo::DrawEditor(canvas);
}

// ---- drop-down list ----------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxImageComboBoxListBox)
KORVAN_IMPLEMENT_CLASS(TcxImageComboBoxLookupData)

TcxCustomImageComboBox* TcxImageComboBoxListBox::ImageCombo() const {
  return dynamic_cast<TcxCustomImageComboBox*>(GetComboBox());
}

// Null when the list's combo box is not an image combo box; the methods below check for that.
TcxCustomImageComboBoxProperties* TcxImageComboBoxListBox::ImageComboProperties() const {
  TcxCustomImageComboBox* combo = ImageCombo();
  return combo ? combo->EffectiveImageComboProperties() : nullptr;
}

TCustomImageList* TcxImageComboBoxListBox::GetImages() const {
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  if (!p) return nullptr;
  // The large images take precedence in the list, whereas the edit itself shows Images.
  return p->LargeImages() ? p->LargeImages() : p->Images();
}

// The image column of a row, four pixels wider than the images and empty without a list. For a row
// from 2 to 100 and 16-pixel images it is 2 to 22 on the left or 80 to 100 on the right.
TRect TcxImageComboBoxListBox::GetImageRect(const TRect& r) const {
  TCustomImageList* images = GetImages();
  const Integer w = images ? images->Width() + 4 : 0;
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  if (p && p->ImageAlign() == iaRight) return TRect(r.Right - w, r.Top, r.Right, r.Bottom);
  return TRect(r.Left, r.Top, r.Left + w, r.Bottom);
}

// A row's height is the larger of the image height plus 2 and the text height plus 2. With a wrap
// width of 120 and 16-pixel images, 120 - 2 - 20 = 98 pixels are left for text; a description that
// wraps to a height of 26 there gives a row of 28. DrawItem takes off the same margin and column,
// so the two have to change together.
Integer TcxImageComboBoxListBox::MeasureItemHeight(Integer index) {
  TCustomImageList* images = GetImages();
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  Integer available = wrapWidth_ - 2;
  Integer min_height = 0;
  if (images) {
    available -= images->Width() + 4;
    min_height = images->Height() + 2;
  }
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  if (p && p->MultiLineText() && available > 0 && index >= 0 && index < p->Items()->Count()) {
    // With tfCalcRect TextRect draws nothing and instead grows r to the wrapped text's size. The
    // other flags match the multi-line format in DrawItem; different ones would cut rows off or
    // leave gaps.
    TRect r(0, 0, available, 0);
    String text = p->Items()->Item(index)->Description();
    c->TextRect(r, text, TTextFormat{tfCalcRect, tfWordBreak, tfExpandTabs, tfNoPrefix});
    return std::max(min_height, r.Height() + 2);
  }
  return std::max(c->TextHeight("Wg") + 2, min_height);
}

// Adds up the heights of the first rows, stopping at the item count.
Integer TcxImageComboBoxListBox::RowsHeight(Integer rows, Integer max_height) {
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  const Integer count = p ? p->Items()->Count() : 0;
  auto sum = [&] {
    Integer total = 0;
    for (Integer i = 0; i < rows && i < count; ++i) total += MeasureItemHeight(i);
    return total;
  };
  Integer total = sum();
  // A scroll bar will take part of the width, so the descriptions wrap sooner and have to be
  // measured again: a wrap width of 120 becomes 103 with a 17-pixel bar. The reduced width is kept
  // in wrapWidth_, so the caller has to set it anew before each call, as GetListContentSize does,
  // or it would shrink further each time.
  if (p && p->MultiLineText() && (total > max_height || count > rows)) {
    wrapWidth_ -= GetSystemMetrics(SM_CXVSCROLL);
    total = sum();
  }
  return total;
}

// Measures all descriptions, including those below the visible rows, so that scrolling reveals no
// cut text. With 16-pixel images and a widest text of 60 the result is 84, plus the scroll bar
// when there are more items than rows.
Integer TcxImageComboBoxListBox::GetPreferredWidth() {
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  if (!p) return 0;
  TCustomImageList* images = GetImages();
  const Integer base = images ? images->Width() + 8 : 4;
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  Integer widest = 0;
  for (Integer i = 0; i < p->Items()->Count(); ++i)
    widest = std::max(widest, c->TextWidth(p->Items()->Item(i)->Description()));
  Integer width = base + widest;
  if (p->Items()->Count() > p->DropDownRows()) width += GetSystemMetrics(SM_CXVSCROLL);
  return width;
}

void TcxImageComboBoxListBox::RefreshItemHeights() {
  // A list box with variable row heights asks for a height when an item is added and then
  // remembers it, so the window is made anew to have the rows measured again. Without a window
  // there is nothing to renew.
  if (HandleAllocated()) RecreateWnd();
}

void TcxImageComboBoxListBox::DrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  // A handler replaces the whole drawing of the row, background included.
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  TCanvas* c = Canvas();
  c->FillRect(rect);
  if (!p || index < 0 || index >= p->Items()->Count()) return;
  TcxImageComboBoxItem* item = p->Items()->Item(index);
  TTextFormat format = p->MultiLineText() ? TTextFormat{tfNoPrefix, tfExpandTabs, tfWordBreak}
                                          : TTextFormat{tfNoPrefix, tfSingleLine, tfVerticalCenter};
  TRect r = rect;
  r.Left += 2;
  if (TCustomImageList* images = GetImages()) {
    // The column is set aside even for an item without a valid image, which keeps the descriptions
    // aligned.
    const TRect column = GetImageRect(r);
    if (item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
      images->Draw(c, column.Left + 1, column.Top + (column.Height() - images->Height()) / 2, item->ImageIndex(),
                   Enabled());
    if (p->ImageAlign() == iaRight)
      r.Right = column.Left;
    else
      r.Left = column.Right;
  }
  if (r.IsEmpty()) return;
  String text = item->Description();
  // The clear brush lets the text go over the row's background without a box of its own. It is set
  // back to solid for the next row's FillRect.
  c->Brush()->SetStyle(bsClear);
  c->TextRect(r, text, format);
  c->Brush()->SetStyle(bsSolid);
}

// The lookup data is made and used while its editor's constructors run, before the editor is an
// image combo box: the items are read from the editor's properties, which are whole by then.
TcxCustomImageComboBoxProperties* TcxImageComboBoxLookupData::ImageComboProperties() const {
  return dynamic_cast<TcxCustomImageComboBoxProperties*>(OwnerEdit()->GetEffectiveProperties());
}

Integer TcxImageComboBoxLookupData::GetItemCount() {
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  return p ? p->Items()->Count() : 0;
}

// An index out of range, such as the -1 of no selection, gives an empty text.
String TcxImageComboBoxLookupData::GetItemText(Integer index) {
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  if (!p) return {};
  TcxImageComboBoxItems* items = p->Items();
  return index >= 0 && index < items->Count() ? items->Item(index)->Description() : String();
}

void TcxImageComboBoxLookupData::DoCreateListIn(TWinControl* parent) {
  TcxComboBoxLookupData::DoCreateListIn(parent);
  // Item heights differ with the images and the wrapped descriptions.
  if (list_) list_->SetStyle(lbOwnerDrawVariable);
}

// The key follows the edit value and not the text, so items sharing a description but not a value
// are told apart. A value without an item sets the key to -1. While the editor reports that it is
// synchronizing its display, the key is left alone.
void TcxImageComboBoxLookupData::DoSyncWithEditText() {
  if (OwnerEdit()->SynchronizingDisplay()) return;
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  if (!p) return;
  TcxImageComboBoxItem* item = p->FindItemByValue(OwnerEdit()->EditValue());
  SetCurrentKeyIndex(item ? item->Index() : -1);
}

// On entry size.cy is the height available; on return size holds the list's wish. Without a list
// the result is 0 by 0.
void TcxImageComboBoxLookupData::GetListContentSize(TSize& size) {
  auto* list = static_cast<TcxImageComboBoxListBox*>(list_);
  if (!list) {
    size = TSize(0, 0);
    return;
  }
  auto* combo = static_cast<TcxCustomImageComboBox*>(OwnerEdit());
  TcxCustomImageComboBoxProperties* p = combo->EffectiveImageComboProperties();
  const Integer rows = std::min(p->DropDownRows(), GetItemCount());
  Integer wrap = 0;
  if (p->MultiLineText()) {
    // The popup is as wide as the editor (or its set width): the descriptions wrap in it.
    TRect extent;
    combo->PopupWindow()->GetPopupViewInfo()->GetBorderExtent(extent);
    // A set popup width goes before the editor's. An editor 150 wide with borders of 1 on each
    // side gives a wrap width of 148.
    const Integer popup_width = p->PopupWidth() > 0 ? p->PopupWidth() : combo->Width();
    wrap = popup_width - extent.Left - extent.Right;
  }
  const Integer old_wrap = list->WrapWidth();
  list->SetWrapWidth(wrap);
  const Integer height = list->RowsHeight(rows, size.cy > 0 ? size.cy : 0);
  // Compared only after RowsHeight, which may itself have narrowed the width for a scroll bar. If
  // the final width is the same as last time, the window need not be made again.
  if (list->WrapWidth() != old_wrap) list->RefreshItemHeights();
  size = TSize(p->MultiLineText() ? 0 : list->GetPreferredWidth(), height);
}

// ---- the control -----------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomImageComboBox)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxImageComboBox) {
  p.Bool("BeepOnEnter", &TcxCustomTextEdit::BeepOnEnter, &TcxCustomTextEdit::SetBeepOnEnter).Default(true);
  p.Object("Properties", &TcxImageComboBox::ActiveProperties, &TcxImageComboBox::SetProperties,
           TcxImageComboBoxProperties::StaticClass());
  // Not stored, since the index follows from the edit value and the items.
  p.Int("ItemIndex", [](const TcxImageComboBox* o) { return const_cast<TcxImageComboBox*>(o)->ItemIndex(); },
        &TcxCustomTextEdit::SetItemIndex)
      .Stored(false);
}
KORVAN_IMPLEMENT_CLASS(TcxEditRepositoryImageComboBoxItem)

TcxCustomImageComboBox::TcxCustomImageComboBox(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomComboBox(owner, in_place, properties_class) {
  InitializeCxImageComboBox();
}

// The list's current key comes first, so a choice shows before it has become the edit value.
// Failing that, the value's own item is taken; null means the defaults are shown.
TcxImageComboBoxItem* TcxCustomImageComboBox::ShownItem() {
  TcxImageComboBoxItems* items = EffectiveImageComboProperties()->Items();
  const Integer key = ItemIndex();
  if (key >= 0 && key < items->Count()) return items->Item(key);
  return EffectiveImageComboProperties()->FindItemByValue(EditValue());
}

// Ignores the display text, since several items may share a description, and goes by the list's
// key. Without lookup data the key is -1, which KeyToEditValue turns into Null.
void TcxCustomImageComboBox::DisplayToEditValue(const Variant&, Variant& edit_value, bool) {
  edit_value = KeyToEditValue(LookupData() ? LookupData()->ReadCurrentKey() : Variant(-1));
}

// With the item values 10, 20 and 30, key 1 gives 20; a key outside 0 to 2 gives Null.
Variant TcxCustomImageComboBox::KeyToEditValue(const Variant& key) {
  const Integer index = KeyToItemIndex(key);
  TcxImageComboBoxItems* items = EffectiveImageComboProperties()->Items();
  return index >= 0 && index < items->Count() ? items->Item(index)->Value() : Null();
}

void TcxCustomImageComboBox::SynchronizeDisplayValue() {
  if (IsInnerEditUnavailable() || !LookupData()) {
    TcxCustomComboBox::SynchronizeDisplayValue();
    return;
  }
  // Read before the lookup below moves the key, so that the two can be compared afterwards.
  const Variant old_key = LookupData()->ReadCurrentKey();
  // ModifiedByUser runs between the push and the pop because this change comes from a new value
  // and not from typing; Finally makes sure of the pop if something raises.
  PushModifiedState();
  {
    Finally pop{[this] { PopModifiedState(); }};
    LookupData()->DoSyncWithEditText();
    // Another item shown: the control tells it as a click.
    if (!SameVariantValues(old_key, LookupData()->ReadCurrentKey())) ModifiedByUser();
  }
  // The text shows the description of the value.
  TcxCustomComboBox::SynchronizeDisplayValue();
}

// Both callers run this after the inherited refresh, which may have put the description back into
// the view info. There may be no view info yet.
void TcxCustomImageComboBox::HideTextWithoutDescriptions() {
  TcxCustomTextEditViewInfo* vi = GetTextEditViewInfo();
  if (vi && !EffectiveImageComboProperties()->ShowDescriptions()) {
    vi->Text.clear();
    vi->TextOutData.Prepared = false;
  }
}

void TcxCustomImageComboBox::RefreshDisplayText() {
  TcxCustomComboBox::RefreshDisplayText();
  HideTextWithoutDescriptions();
}

bool TcxCustomImageComboBox::RefreshState(const TPoint& p, Integer button, TShiftState shift, bool is_mouse_event) {
  const bool result = TcxCustomComboBox::RefreshState(p, button, shift, is_mouse_event);
  HideTextWithoutDescriptions();
  return result;
}

void TcxCustomImageComboBox::PopupContentSize(TSize& size) {
  TcxCustomComboBox::PopupContentSize(size);
  // Wrapped descriptions: the popup is as wide as the editor.
  if (EffectiveImageComboProperties()->MultiLineText()) size.cx = 0;
}

// ---- filter helper -------------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxFilterImageComboBoxHelper)

TClass TcxFilterImageComboBoxHelper::ValueEditClass() const { return TcxImageComboBox::StaticClass(); }

void TcxFilterImageComboBoxHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                           TcxCustomEditProperties* source,
                                                           bool keep_buttons) const {
  // The inherited preparation goes first so that the settings below have the last word.
  // Descriptions are turned on even if the source hides them, which keeps the filter's values
  // readable.
  TcxFilterComboBoxHelper::PrepareFilterProperties(properties, source, keep_buttons);
  auto* p = dynamic_cast<TcxCustomImageComboBoxProperties*>(properties);
  if (!p) return;
  p->SetDropDownListStyle(lsFixedList);
  p->SetImmediateDropDown(true);
  p->SetShowDescriptions(true);
}

void TcxFilterImageComboBoxHelper::SupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                                      TcxFilterControlOperators& operators, bool extended) const {
  // Replaces whatever the caller's list held; extended adds two more entries, for six in all.
  operators = {1, 2, 9, 10};
  if (extended) operators.insert(operators.end(), {13, 14});
}

// ---- unit start -------------------------------------------------------------------------------------------

void InitializeCxImageComboBox() {
  InitUnit(
      "cxImageComboBox",
      [] {
        // The plain combo box comes first, as this editor's classes build on it.
        InitializeCxComboBox();
        RegisterEditorClasses(
            TcxImageComboBox::StaticClass(), TcxImageComboBoxProperties::StaticClass(),
            TcxEditRepositoryImageComboBoxItem::StaticClass(),
            "ImageComboBox|Represents an editor displaying the list of images and text strings within the dropdown "
            "window",
            TcxFilterImageComboBoxHelper::StaticClass());
        // Lets streaming find the item class by its name.
        RegisterClass(TcxImageComboBoxItem::StaticClass());
      },
      [] {
        UnregisterEditorClasses(TcxImageComboBoxProperties::StaticClass(), TcxFilterImageComboBoxHelper::StaticClass());
      });
}

}  // namespace korvan

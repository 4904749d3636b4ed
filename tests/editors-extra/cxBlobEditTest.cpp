// The BLOB kind: the kind resolved from the data field, the texts of each paint style, the
// icon of each kind with and without data, the default editors of BLOB and picture fields,
// and a PNG sheet of BLOB cells in the three paint styles.
#include <gtest/gtest.h>
#include <memory>

#include <functional>

#include "editors-extra/cxBlobEdit.h"
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors-extra/cxImageComboBox.h"
#include "rtl/TypInfo.h"
#include "editors/cxEditPaintUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// A provider with a BLOB kind and data that may be missing.
class TFakeBlobProvider : public TcxCustomEditDefaultValuesProvider {
 public:
  // The provider answers with fixed values, so a test chooses the kind and the availability apart
  // from each other. A kind of 3 with available false describes a memo field whose data cannot be
  // read yet.
  TFakeBlobProvider(Integer kind, bool available)
      : TcxCustomEditDefaultValuesProvider(nullptr), kind_(kind), available_(available) {}
  Integer DefaultBlobKind() override { return kind_; }
  bool IsDataAvailable() override { return available_; }

 private:
  Integer kind_;
  bool available_;
};

// Each case gets fresh properties, attaches a provider when one is wanted and asks for the kind to
// be resolved. The expected kind shows how the provider's integer maps to the enumeration and when
// the kind stays open.
TEST(BlobEdit, KindResolvedFromTheProvider) {
  struct Case {
    Integer ProviderKind;  // -1: no provider
    bool Available;
    TcxBlobEditKind Kind;
  };
  // Without a provider the kind falls back to bekBlob, as it does for 0 and 1. The last case gives
  // 3, which means bekMemo when data is available, but with no data available the kind stays
  // bekAuto.
  const Case cases[] = {{-1, true, bekBlob},  {0, true, bekBlob}, {1, true, bekBlob}, {2, true, bekPict},
                        {3, true, bekMemo},   {4, true, bekOle},  {3, false, bekAuto}};
  for (const Case& c : cases) {
    TcxBlobEditProperties p(nullptr);
    TFakeBlobProvider provider(c.ProviderKind, c.Available);
    if (c.ProviderKind >= 0) p.AttachDefaultValuesProvider(&provider);
    int changes = 0;
    // Resolving fills in the kind silently: the handler must not be called, or working out a kind
    // would look like a change of settings to whoever listens.
    p.PropertiesChangedHandler = [&](TObject*) { ++changes; };
    p.ResolveBlobEditKind();
    EXPECT_EQ(p.BlobEditKind(), c.Kind) << c.ProviderKind << c.Available;
    EXPECT_EQ(changes, 0);
    // The provider is declared after the properties and so is destroyed before them. Detaching it
    // here, while both are alive, keeps the properties from holding a pointer to a dead provider.
    p.ClearDefaultValuesProvider();
  }
  // A kind already set is kept; setting one turns the button into a drop-down or an ellipsis.
  TcxBlobEditProperties p(nullptr);
  p.SetBlobEditKind(bekOle);
  EXPECT_EQ(static_cast<TcxEditButton*>(p.Buttons()->Items(0))->Kind(), bkEllipsis);
  p.SetBlobEditKind(bekMemo);
  EXPECT_EQ(static_cast<TcxEditButton*>(p.Buttons()->Items(0))->Kind(), bkDown);
  // This provider would resolve to bekPict, as 2 does in the table above, so a result of bekMemo
  // shows that the kind set by hand wins.
  TFakeBlobProvider pict(2, true);
  p.AttachDefaultValuesProvider(&pict);
  p.ResolveBlobEditKind();
  EXPECT_EQ(p.BlobEditKind(), bekMemo);
  p.ClearDefaultValuesProvider();
  EXPECT_EQ(p.PopupMinWidth(), 160);
  EXPECT_EQ(p.PictureGraphicClassName(), "TBitmap");
  // A class name that is not known does not leave the properties without a class: the graphic
  // class is still TBitmap.
  p.SetPictureGraphicClassName("TNoSuch");
  EXPECT_EQ(p.PictureGraphicClass(), TBitmap::StaticClass());
}

// Two different texts are checked. GetBlobText gives what a cell paints and depends on the paint
// style, while ValueToDisplayText gives the whole text of the value. For the same memo the first
// yields "first line" with bpsText and the second yields both lines.
TEST(BlobEdit, TextsOfEachPaintStyleAndDisplayTexts) {
  const Variant memo(String("first line\r\nsecond line"));
  struct Case {
    TcxBlobEditKind Kind;
    TcxBlobPaintStyle Style;
    Variant Value;
    const char* Text;
  };
  // The label's case tells whether there is data: "(MEMO)" for a value and "(memo)" for Null, and
  // likewise for pictures. OLE and plain BLOB cells have no label even with bpsDefault, and
  // bpsText gives text to a memo but none to a picture.
  const Case cases[] = {
      {bekMemo, bpsDefault, memo, "(MEMO)"},     {bekMemo, bpsDefault, Null(), "(memo)"},
      {bekMemo, bpsText, memo, "first line"},    {bekMemo, bpsIcon, memo, ""},
      {bekPict, bpsDefault, Variant(String("x")), "(PICTURE)"},
      {bekPict, bpsDefault, Null(), "(picture)"}, {bekPict, bpsText, Variant(String("x")), ""},
      {bekOle, bpsDefault, Variant(String("x")), ""}, {bekBlob, bpsDefault, Variant(String("x")), ""},
  };
  for (const Case& c : cases) {
    TcxBlobEditProperties p(nullptr);
    p.SetBlobEditKind(c.Kind);
    p.SetBlobPaintStyle(c.Style);
    EXPECT_EQ(GetBlobText(c.Value, &p, false), c.Text) << c.Kind << " " << c.Style;
  }
  struct Display {
    TcxBlobEditKind Kind;
    Variant Value;
    String Text;
  };
  // Here OLE and BLOB values do have a text, unlike in the painted cells above, and a Null BLOB
  // gives an empty one.
  const Display displays[] = {{bekMemo, memo, "first line\r\nsecond line"}, {bekPict, Variant(String("x")), "(PICTURE)"},
                              {bekOle, Variant(String("x")), "OLE"},        {bekBlob, Variant(String("x")), "BLOB"},
                              {bekBlob, Null(), ""}};
  for (const Display& d : displays) {
    TcxBlobEditProperties p(nullptr);
    p.SetBlobEditKind(d.Kind);
    EXPECT_EQ(p.ValueToDisplayText(d.Value, true, true), d.Text) << d.Kind;
  }
  // Only memo texts shown as text compare equal; other BLOB cells always count as changed.
  TcxBlobEditProperties p(nullptr);
  p.SetBlobEditKind(bekMemo);
  p.SetBlobPaintStyle(bpsText);
  EXPECT_TRUE(p.DisplayValuesEqual(memo, memo));
  // The comparison is case-sensitive: the two memos differ in nothing but the first letter, "f"
  // against "F".
  EXPECT_FALSE(p.DisplayValuesEqual(memo, Variant(String("First line\r\nsecond line"))));
  p.SetBlobPaintStyle(bpsIcon);
  // The very same value counts as different once the cell shows an icon, so a caller must not take
  // false here as proof that the data changed.
  EXPECT_FALSE(p.DisplayValuesEqual(memo, memo));
  EXPECT_TRUE(p.CanValidate());
  EXPECT_EQ(p.GetSupportedOperations(), 36);
}

TEST(BlobEdit, DefaultEditorsOfBlobAndPictureFields) {
  TcxEditDBRegisteredRepositoryItems* r = GetDefaultEditDBRepositoryItems();
  EXPECT_EQ(r->GetItemByDataType(ftGraphic)->ClassType(), TcxEditRepositoryImageItem::StaticClass());
  // ClassType is compared for identity, so an item of a class derived from the BLOB item would
  // fail here too.
  for (TFieldType t : {ftBytes, ftVarBytes, ftBlob, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary})
    EXPECT_EQ(r->GetItemByDataType(t)->ClassType(), TcxEditRepositoryBlobItem::StaticClass()) << int(t);
}

// Paints BLOB cells into a bitmap without a form or a window. The bitmap gets its format and size
// first, then a canvas is wrapped around the bitmap's own canvas, and the tests lay out cells with
// Cell and paint them there.
class BlobCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bitmap_.SetPixelFormat(pf32bit);
    bitmap_.SetSize(420, 110);
    canvas_ = std::make_unique<TcxCanvas>(bitmap_.Canvas());
    FillRectWithColor(canvas_.get(), TRect(0, 0, 420, 110), clBtnFace);
    style_.SetColor(clWindow);
  }
  // Builds the view info of one cell the way a container would: view data from the properties and
  // the shared style, then the display text, then the layout within r. The view data is released
  // on return and the caller owns the view info, which can be checked before it is painted.
  std::unique_ptr<TcxBlobEditViewInfo> Cell(TcxBlobEditProperties& p, const Variant& value, const TRect& r) {
    std::unique_ptr<TcxCustomEditViewData> data(p.CreateViewData(&style_, true));
    data->InplaceEditContentOffsets = TRect(1, 1, 1, 1);
    std::unique_ptr<TcxBlobEditViewInfo> vi(static_cast<TcxBlobEditViewInfo*>(p.CreateViewInfo()));
    data->FillDisplayText(canvas_.get(), value, vi.get());
    // The point (-1, -1) lies outside all the cells drawn here, so none of them is laid out with
    // the point over it.
    data->CalculateViewInfo(canvas_.get(), r, TPoint(-1, -1), 0, {}, vi.get(), false);
    return vi;
  }
  TcxEditStyle style_{nullptr, false};
  TBitmap bitmap_{kStandalone};
  // Declared after the bitmap so that it is destroyed first, since it wraps the bitmap's canvas.
  std::unique_ptr<TcxCanvas> canvas_;
};

// First the icon index of each kind is checked in a row of narrow cells, then a grid of three
// paint styles by three values is drawn below it. Both end up on one PNG sheet.
TEST_F(BlobCellTest, IconIndexesAndSheetOfThreePaintStyles) {
  ASSERT_NE(BlobImages(), nullptr);
  EXPECT_EQ(BlobImages()->Count(), 8);
  const Variant memo(String("first line\r\nsecond line"));
  struct Case {
    TcxBlobEditKind Kind;
    Variant Value;
    Integer Index;
  };
  // The icons come in pairs, one pair for each kind: the even index is the one without data and
  // the next odd index the one with data. A picture has 4 and 5, for example, and four kinds make
  // the eight images counted above. An empty memo string counts as no data, just as Null does for
  // the other kinds.
  const Case cases[] = {{bekBlob, Null(), 0}, {bekBlob, Variant(String("x")), 1}, {bekMemo, Variant(String()), 2},
                        {bekMemo, memo, 3},   {bekPict, Null(), 4},               {bekPict, Variant(String("x")), 5},
                        {bekOle, Null(), 6},  {bekOle, Variant(String("x")), 7}};
  Integer x = 6;
  for (const Case& c : cases) {
    // The paint style is left as constructed, and the cell then shows its icon and has no text.
    TcxBlobEditProperties p(nullptr);
    p.SetBlobEditKind(c.Kind);
    auto vi = Cell(p, c.Value, TRect(x, 6, x + 46, 26));
    EXPECT_EQ(vi->ImageIndex, c.Index) << c.Kind;
    EXPECT_TRUE(vi->Text.empty());
    vi->PaintTo(canvas_.get());
    // Cells are 46 wide and 50 apart, so the eighth one runs from 356 to 402 and still fits the
    // sheet's width of 420.
    x += 50;
  }
  // A cell of each style for a memo, a picture and a Null memo.
  Integer y = 36;
  for (TcxBlobPaintStyle s : {bpsDefault, bpsIcon, bpsText}) {
    Integer cx = 6;
    for (auto [kind, value] : {std::pair{bekMemo, memo}, std::pair{bekPict, Variant(String("x"))},
                               std::pair{bekMemo, Null()}}) {
      TcxBlobEditProperties p(nullptr);
      p.SetBlobEditKind(kind);
      p.SetBlobPaintStyle(s);
      auto vi = Cell(p, value, TRect(cx, y, cx + 120, y + 20));
      // A cell has either an icon or none at all: the index is -1 for bpsDefault and bpsText,
      // whatever the kind and even for a Null memo.
      EXPECT_EQ(vi->ImageIndex == -1, s != bpsIcon);
      vi->PaintTo(canvas_.get());
      cx += 130;
    }
    // The rows start at 36, 60 and 84, so the last one ends at 104, within the sheet's height of
    // 110.
    y += 24;
  }
  bitmap_.SaveToPngFile(testing_support::SheetPath("editors_extra_blob_cells.png"));
}

}  // namespace

namespace {

// Puts one memo BLOB on a shown, focused form and lets the tests drive its popup with simulated
// keys and clicks. Tests change the kind and settings through Properties before dropping the popup
// down, and mostly close it with Esc so that the next case starts from a closed editor.
class BlobPopupTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    form_ = new TForm(Application);
    form_->SetBounds(50, 50, 640, 420);
    edit_ = new TcxBlobEdit(form_);
    edit_->SetBounds(10, 10, 150, 21);
    edit_->SetParent(form_);
    edit_->Properties()->SetBlobEditKind(bekMemo);
    // With a modal loop the call that drops the popup down would not come back until the popup
    // closed. Turned off, SetDroppedDown returns and the test can type into the popup and look at
    // it.
    if (edit_->PopupWindow()) edit_->PopupWindow()->SetRunsModalLoop(false);
    form_->Show();
    Pump();
    edit_->SetFocus();
    Pump();
  }
  void TearDown() override {
    // The form owns the editor, so freeing it releases both. It goes before the base fixture takes
    // down the environment they live in.
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  // Opens the memo popup on "abc" and types one character into it. The typing matters: it makes
  // the popup's text differ from the editor's value, so that a saved popup can be told from a
  // dropped one.
  void Open() {
    edit_->SetEditValue(Variant(String("abc")));
    edit_->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(edit_->DroppedDown());
    ASSERT_NE(edit_->PopupMemo(), nullptr);
    edit_->PopupMemo()->SetFocus();
    Pump();
    S().TypeText("x");
  }
  // A picture BLOB's popup opened, the picture of the bytes pasted into it (from the
  // clipboard, Ctrl+V) and accepted with Enter.
  void PasteIntoPopupAndAccept(const String& bytes) {
    TPicture copied{kStandalone};
    // The bytes are turned into a real picture first, because the clipboard takes a picture and
    // not the field's raw value.
    LoadPictureFromValue(&copied, TBitmap::StaticClass(), Variant(bytes));
    Clipboard()->Assign(&copied);
    edit_->SetDroppedDown(true);
    Pump();
    edit_->PopupImage()->SetFocus();
    Pump();
    // The flags after the key are Shift, Ctrl and Alt, in that order, so this is Ctrl+V.
    S().PressKey('V', false, true);
    S().PressKey(VK_RETURN);
    Pump();
  }
  TForm* form_ = nullptr;
  TcxBlobEdit* edit_ = nullptr;
};

TEST_F(BlobPopupTest, MemoPopupSavesByOkAndKeysAndAlwaysSaveData) {
  struct Case {
    const char* What;
    bool AlwaysSave;
    int Key;  // 0: click OK, -1: click Cancel
    bool Ctrl, Alt;
    bool Saved;
  };
  // Esc and Cancel drop the text even with AlwaysSaveData on, and OK saves it. F4 appears twice
  // because its result depends on the setting: it saves with it and drops without it. Ctrl+Enter
  // saves although the setting is off.
  const Case cases[] = {
      {"OK", true, 0, false, false, true},          {"Cancel", true, -1, false, false, false},
      {"Esc", true, VK_ESCAPE, false, false, false}, {"F4 saving", true, VK_F4, false, false, true},
      {"F4", false, VK_F4, false, false, false},    {"Alt+Up", true, VK_UP, false, true, true},
      {"Ctrl+Enter", false, VK_RETURN, true, false, true},
  };
  for (const Case& c : cases) {
    edit_->Properties()->SetAlwaysSaveData(c.AlwaysSave);
    Open();
    ASSERT_NE(edit_->OkButton(), nullptr);
    EXPECT_TRUE(edit_->OkButton()->Enabled()) << c.What;  // typing enabled OK
    if (c.Key == 0)
      S().Click(edit_->OkButton()->Handle(), {5, 5});
    else if (c.Key == -1)
      S().Click(edit_->CloseButton()->Handle(), {5, 5});
    else
      S().PressKey(c.Key, false, c.Ctrl, c.Alt);
    Pump();
    EXPECT_FALSE(edit_->DroppedDown()) << c.What;
    const String value = VarToStr(edit_->EditValue());
    // The value is only compared with "abc", since where the "x" lands depends on the caret. Any
    // other value means that the popup's text was taken over.
    EXPECT_EQ(value != "abc", c.Saved) << c.What << " " << value;
  }
  // Enter breaks the line while returns are wanted.
  Open();
  // Plain Enter belongs to the memo: it adds "\r\n" and leaves the popup open, where Ctrl+Enter in
  // the table above closes it and saves.
  S().PressKey(VK_RETURN);
  EXPECT_TRUE(edit_->DroppedDown());
  EXPECT_NE(edit_->PopupMemo()->Text().find("\r\n"), String::npos) << edit_->PopupMemo()->Text();
  S().PressKey(VK_ESCAPE);
  EXPECT_FALSE(edit_->DroppedDown());
}

// The key goes to the closed editor, not to a memo. The popup must open by itself and still
// receive that character, either in place of the old text or inserted into it.
TEST_F(BlobPopupTest, TypingOpensThePopupAndMemoAutoReplaceTakesTheCharacter) {
  for (bool replace : {true, false}) {
    edit_->Properties()->SetMemoAutoReplace(replace);
    edit_->SetEditValue(Variant(String("old text")));
    edit_->SetFocus();
    Pump();
    S().TypeText("x");
    Pump();
    ASSERT_TRUE(edit_->DroppedDown()) << replace;
    const String text = edit_->PopupMemo()->Text();
    if (replace) {
      EXPECT_EQ(text, "x");
      EXPECT_TRUE(edit_->OkButton()->Enabled());
    } else {
      // The character is typed into the old text.
      EXPECT_EQ(text.size(), 9u) << text;
      EXPECT_NE(text.find('x'), String::npos) << text;
    }
    S().PressKey(VK_ESCAPE);
    Pump();
    // Esc restores nothing by itself: the editor's value was never touched while the popup was
    // open, even when the character replaced the whole text there.
    EXPECT_EQ(VarToStr(edit_->EditValue()), "old text");
  }
}

// A picture of red, green and blue bands, as the bytes of a bitmap.
String BandsPicture(Integer w, Integer h) {
  TBitmap b{kStandalone};
  b.SetSize(w, h);
  const TColor colours[] = {clRed, clLime, clBlue};
  for (Integer k = 0; k < 3; ++k) {
    b.Canvas()->Brush()->SetColor(colours[k]);
    // Multiplying before dividing keeps the bands free of gaps and ends the last one exactly at w.
    // A width of 100 gives edges at 0, 33, 66 and 100, and 120 gives 0, 40, 80 and 120.
    b.Canvas()->FillRect(TRect(k * w / 3, 0, (k + 1) * w / 3, h));
  }
  TStringStream s;
  b.SaveToStream(&s);
  return s.DataString();
}

TEST_F(BlobPopupTest, PicturePopupSavesByOkAndKeysAndAlwaysSaveData) {
  edit_->Properties()->SetBlobEditKind(bekPict);
  const String bands = BandsPicture(120, 60);
  int assigned = 0;
  edit_->Properties()->OnAssignPicture = [&](TObject* sender, TPicture* picture) {
    // Counts a call only when it comes from this editor and hands over the popup's own picture, so
    // a call with any other sender or picture shows up as a missing one.
    assigned += sender == edit_ && picture == edit_->PopupImage()->Picture();
  };
  struct Case {
    const char* What;
    bool AlwaysSave;
    int Key;  // 0: click OK, -1: click Cancel
    bool Saved;
  };
  // Enter saves a picture, even with AlwaysSaveData off, because a picture has no line to break.
  // The other keys and buttons act as they do for a memo.
  const Case cases[] = {
      {"OK", true, 0, true},           {"Cancel", true, -1, false},    {"Esc", true, VK_ESCAPE, false},
      {"F4 saving", true, VK_F4, true}, {"F4", false, VK_F4, false},    {"Enter", false, VK_RETURN, true},
  };
  for (const Case& c : cases) {
    edit_->Properties()->SetAlwaysSaveData(c.AlwaysSave);
    edit_->SetEditValue(Variant(bands));
    // Reset after the value is set, so that the count covers just what happens from opening the
    // popup to closing it.
    assigned = 0;
    edit_->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(edit_->DroppedDown()) << c.What;
    ASSERT_NE(edit_->PopupImage(), nullptr);
    EXPECT_EQ(edit_->PopupMemo(), nullptr);
    EXPECT_EQ(edit_->PopupImage()->Picture()->Width(), 120);
    // A freshly opened popup has nothing to save, so OK stays disabled until the picture is
    // changed.
    EXPECT_FALSE(edit_->OkButton()->Enabled()) << c.What;
    // Shift+Delete cuts the picture inside the popup: OK becomes available.
    edit_->PopupImage()->SetFocus();
    Pump();
    S().PressKey(VK_DELETE, true, false);
    Pump();
    EXPECT_TRUE(PictureHasNoImage(edit_->PopupImage()->Picture())) << c.What;
    EXPECT_TRUE(edit_->OkButton()->Enabled()) << c.What;
    if (c.Key == 0)
      S().Click(edit_->OkButton()->Handle(), {5, 5});
    else if (c.Key == -1)
      S().Click(edit_->CloseButton()->Handle(), {5, 5});
    else
      S().PressKey(c.Key);
    Pump();
    EXPECT_FALSE(edit_->DroppedDown()) << c.What;
    // The picture was cut in the popup, so here a saved popup leaves Null in the editor and a
    // dropped one keeps the bytes of the bands.
    EXPECT_EQ(VarIsNull(edit_->EditValue()), c.Saved) << c.What;
    EXPECT_EQ(assigned, c.Saved ? 1 : 0) << c.What;
  }
  // A picture copied in and pasted into the popup is saved as its bytes.
  edit_->SetEditValue(Null());
  PasteIntoPopupAndAccept(bands);
  // The bytes must survive the whole way round: from a picture to the clipboard, into the popup
  // image and back to a value. They are compared in full, not just by size.
  EXPECT_EQ(VarToStr(edit_->EditValue()), bands);
  EXPECT_EQ(edit_->LastPictureClass(), TBitmap::StaticClass());
}

TEST_F(BlobPopupTest, PicturePopupTakesThePictureSizeWithPictureAutoSize) {
  edit_->Properties()->SetBlobEditKind(bekPict);
  edit_->SetEditValue(Variant(BandsPicture(210, 150)));
  for (bool auto_size : {false, true}) {
    edit_->Properties()->SetPictureAutoSize(auto_size);
    edit_->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(edit_->DroppedDown());
    TSize content;
    edit_->PopupContentSize(content);
    const TRect client = edit_->PopupWindow()->GetPopupViewInfo()->ClientArea;
    if (auto_size) {
      // The content is the picture plus 4 in each direction: 210 becomes 214 and 150 becomes 154.
      // The popup's client area must match it exactly. Without the auto size, the window is 250
      // wide whatever the picture measures.
      EXPECT_EQ(content.cx, 214);
      EXPECT_EQ(content.cy, 154);
      EXPECT_EQ(client.Width(), 214);
      EXPECT_EQ(client.Height(), 154);
      // The stretched picture in the popup, with OK and Cancel below it.
      S().Snapshot(edit_->PopupWindow()->Handle(), "editors_extra_blob_popup_picture.png");
    } else {
      EXPECT_EQ(edit_->PopupWindow()->Width(), 250);
    }
    S().PressKey(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(edit_->DroppedDown());
  }
}

// Each case reads the menu layout first, then right-clicks the image to see whether a menu really
// opens. ShowExPopupItems merely adds Load and Save to the menu: with ShowPicturePopup off it
// brings up nothing.
TEST_F(BlobPopupTest, PicturePopupMenuByRightClickAndItsItemsBySettings) {
  edit_->Properties()->SetBlobEditKind(bekPict);
  struct Case {
    bool ShowPopup, ShowEx;
    bool Menu, LoadAndSave;
  };
  for (const Case& c : {Case{true, true, true, true}, Case{true, false, true, false}, Case{false, true, false, false}}) {
    edit_->Properties()->SetShowPicturePopup(c.ShowPopup);
    edit_->Properties()->SetShowExPopupItems(c.ShowEx);
    edit_->SetEditValue(Variant(BandsPicture(120, 60)));
    edit_->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(edit_->DroppedDown());
    TcxPopupImage* image = edit_->PopupImage();
    const TcxPopupMenuItems items = image->Properties()->PopupMenuLayout()->MenuItems();
    EXPECT_EQ(!items.Empty(), c.Menu);
    EXPECT_EQ(items.Contains(pmiLoad) && items.Contains(pmiSave), c.LoadAndSave);
    int opened = 0;
    if (c.Menu) {
      image->PreparePopupMenu();
      image->ContextMenu()->OnPopup = [&](TObject*) { ++opened; };
      // Delete from the menu: the popup stays open and OK becomes available.
      S().Backend().OnIdle([&] {
        image->ContextMenu()->Items()->Items(3)->Click();
        image->ContextMenu()->CloseMenu();
      });
    }
    S().Click(image->Handle(), {30, 30}, kMouseRight);
    Pump();
    EXPECT_EQ(opened, c.Menu ? 1 : 0);
    EXPECT_TRUE(edit_->DroppedDown());
    // The picture disappears only through the menu's Delete, so a case without a menu must still
    // have its picture, with OK disabled.
    EXPECT_EQ(PictureHasNoImage(image->Picture()), c.Menu);
    EXPECT_EQ(edit_->OkButton()->Enabled(), c.Menu);
    S().PressKey(VK_ESCAPE);
    Pump();
    // Esc gives up the deletion made in the popup, so the editor's value is still there in all
    // three cases.
    EXPECT_FALSE(VarIsNull(edit_->EditValue()));
  }
}

TEST_F(BlobPopupTest, ButtonsStandInTheSystemPanelAboveOrBelow) {
  // Near the bottom of the screen the popup opens upwards, with its system panel on top.
  for (Integer top : {50, 560}) {
    form_->SetBounds(50, top, 640, 240);
    Pump();
    edit_->SetEditValue(Variant(String("abc")));
    edit_->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(edit_->DroppedDown()) << top;
    TcxCustomEditPopupWindowViewInfo* vi = edit_->PopupWindow()->GetPopupViewInfo();
    const bool upwards = edit_->PopupWindow()->Top() < edit_->ClientToScreen(TPoint(0, 0)).Y;
    EXPECT_EQ(upwards, top > 300) << top;
    EXPECT_EQ(vi->PanelAtBottom(), !upwards) << top;
    for (TcxButton* b : {edit_->OkButton(), edit_->CloseButton()}) {
      const TRect r = b->BoundsRect();
      // Inside the system panel, clear of the memo and of the size grip.
      if (upwards)
        EXPECT_LE(r.Bottom, vi->ClientArea.Top) << top;
      else
        EXPECT_GE(r.Top, vi->ClientArea.Bottom) << top;
      // The size grip takes the right end of the panel, so both buttons must end to the left of
      // it. The checks after it keep them from being cut off at the window's top or bottom edge.
      EXPECT_LE(r.Right, vi->SizeGripRect.Left) << top;
      EXPECT_GE(r.Top, 0);
      EXPECT_LE(r.Bottom, edit_->PopupWindow()->Height());
    }
    EXPECT_LT(edit_->OkButton()->Left(), edit_->CloseButton()->Left());
    if (upwards) S().Snapshot(edit_->PopupWindow()->Handle(), "editors_extra_blob_popup_upwards.png");
    S().PressKey(VK_ESCAPE);
    Pump();
  }
}

TEST_F(BlobPopupTest, ReadOnlyShowsOnlyClose) {
  edit_->Properties()->SetReadOnly(true);
  edit_->SetEditValue(Variant(String("abc")));
  edit_->SetDroppedDown(true);
  Pump();
  ASSERT_TRUE(edit_->DroppedDown());
  // With nothing to accept there is no OK button at all, not a disabled one, so code that uses
  // OkButton must expect a null pointer for a read-only editor. The popup is still open when the
  // test ends, and TearDown frees the form with it.
  EXPECT_EQ(edit_->OkButton(), nullptr);
  EXPECT_EQ(edit_->CloseButton()->Caption(), "&Close");
  EXPECT_TRUE(edit_->PopupMemo()->Properties()->ReadOnly());
  Pump();
  const TRect b = edit_->CloseButton()->BoundsRect();
  EXPECT_LE(b.Bottom, edit_->PopupWindow()->Height());
  EXPECT_TRUE(edit_->PopupWindow()->GetPopupViewInfo()->SysPanelHeight > 0);
  S().Snapshot(edit_->PopupWindow()->Handle(), "editors_extra_blob_popup_readonly.png");
}

}  // namespace

// Settings of the BLOB, image and image combo properties: stored only away from their defaults.
TEST(BlobEdit, PublishedSettingsAreStoredOnlyWhenChanged) {
  TcxBlobEditProperties blob(nullptr);
  TcxImageProperties image(nullptr);
  TcxImageComboBoxProperties combo(nullptr);
  EXPECT_TRUE(blob.ImmediatePopup());
  struct Case {
    TObject* Object;
    const char* Name;
    std::function<void()> Change;
  };
  TImageList list(nullptr);
  // The cases share one object for each class and never undo their change. That works because each
  // case looks at a different property, which no earlier case has touched.
  const Case cases[] = {
      {&blob, "ImmediatePopup", [&] { blob.SetImmediatePopup(false); }},
      {&blob, "MemoCharCase", [&] { blob.SetMemoCharCase(ecUpperCase); }},
      {&blob, "MemoOEMConvert", [&] { blob.SetMemoOEMConvert(true); }},
      {&blob, "MemoScrollBars", [&] { blob.SetMemoScrollBars(ssBoth); }},
      {&blob, "PictureGraphicClassName", [&] { blob.SetPictureGraphicClassName("TJPEGImage"); }},
      {&image, "Center", [&] { image.SetCenter(false); }},
      {&image, "GraphicClassName", [&] { image.SetGraphicClassName("TJPEGImage"); }},
      {&image, "GraphicTransparency", [&] { image.SetGraphicTransparency(gtOpaque); }},
      {&image, "Stretch", [&] { image.SetStretch(true); }},
  };
  for (const Case& c : cases) {
    PPropInfo info = GetPropInfo(c.Object, c.Name);
    ASSERT_NE(info, nullptr) << c.Name;
    // A property is written when it is stored and differs from its default. Checking this both
    // before and after the change catches a declared default that does not match the constructed
    // value, as well as a change that would be lost.
    auto written = [&] { return IsStoredProp(c.Object, info) && !IsDefaultPropValue(c.Object, info); };
    EXPECT_FALSE(written()) << c.Name;
    c.Change();
    EXPECT_TRUE(written()) << c.Name;
  }
  // The image lists are references: written when set.
  combo.SetImages(&list);
  combo.SetLargeImages(&list);
  // Read back by name through the type information, which shows that the properties are published
  // under these names.
  EXPECT_EQ(GetObjectProp(&combo, "Images"), &list);
  EXPECT_EQ(GetObjectProp(&combo, "LargeImages"), &list);
  // The list is declared after the combo properties and so is destroyed before them. Taking the
  // references out first leaves no pointer to a dead list.
  combo.SetImages(nullptr);
  combo.SetLargeImages(nullptr);
}

// The settings are made on the BLOB's properties while the popup is closed, and must be found on
// the popup memo's own properties after it opens. Typing then shows that the case setting really
// acts on the text, for letters outside ASCII too.
TEST_F(BlobPopupTest, MemoSettingsReachThePopupMemoAndCharCaseCasesTypedText) {
  struct Case {
    TEditCharCase CharCase;
    TScrollStyle Bars;
    const char* Typed;
    const char* Expected;
  };
  const Case cases[] = {
      {ecUpperCase, ssBoth, "äbc", "ÄBC"},
      {ecLowerCase, ssVertical, "ÄBC", "äbc"},
      {ecNormal, ssNone, "ÄbC", "ÄbC"},
  };
  for (const Case& c : cases) {
    edit_->Properties()->SetMemoCharCase(c.CharCase);
    edit_->Properties()->SetMemoScrollBars(c.Bars);
    edit_->Properties()->SetMemoOEMConvert(true);
    // Starting from an empty value leaves just the typed characters in the memo, so the whole text
    // can be compared.
    edit_->SetEditValue(Variant(String()));
    edit_->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(edit_->DroppedDown());
    TcxMemoProperties* mp = edit_->PopupMemo()->Properties();
    EXPECT_EQ(mp->CharCase(), c.CharCase);
    EXPECT_EQ(mp->ScrollBars(), c.Bars);
    EXPECT_TRUE(mp->OEMConvert());
    edit_->PopupMemo()->SetFocus();
    Pump();
    S().TypeText(c.Typed);
    Pump();
    EXPECT_EQ(edit_->PopupMemo()->Text(), c.Expected);
    S().PressKey(VK_ESCAPE);
    Pump();
  }
}

namespace {

// The Text property of each kind, with and without the popup shown, and at design time.
TEST_F(BlobPopupTest, TextIsAMemosTextOnlyAndGoesToThePopupMemoWhileShown) {
  const Variant memo(String("abc"));
  const Variant picture(BandsPicture(30, 18));
  const Variant other(String("x"));
  // Each case reads Text, writes "new" to it and looks where the text went: into the popup memo,
  // into the editor's value, or nowhere. Popup is set for the shown memo alone and selects the
  // first of these checks.
  struct Case {
    const char* What;
    TcxBlobEditKind Kind;
    Variant Value;
    bool Shown;
    const char* Text;     // read
    bool Accepts;         // writing "new" is taken
    const char* Popup;    // the popup memo's text after writing (shown memo only)
  };
  const Case cases[] = {
      {"memo", bekMemo, memo, false, "abc", true, nullptr},
      {"memo shown", bekMemo, memo, true, "in popup", true, "new"},
      {"Null memo", bekMemo, Null(), false, "", true, nullptr},
      {"picture", bekPict, picture, false, "", false, nullptr},
      {"picture shown", bekPict, picture, true, "", false, nullptr},
      {"OLE", bekOle, other, false, "", false, nullptr},
      {"BLOB", bekBlob, other, false, "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    edit_->Properties()->SetBlobEditKind(c.Kind);
    edit_->SetEditValue(c.Value);
    if (c.Shown) {
      edit_->SetDroppedDown(true);
      Pump();
      ASSERT_TRUE(edit_->DroppedDown());
      // The memo gets a text that differs from the editor's "abc", so reading Text tells which of
      // the two it comes from.
      if (c.Kind == bekMemo) edit_->PopupMemo()->SetEditValue(Variant(String("in popup")));
    }
    EXPECT_EQ(edit_->Text(), c.Text);
    edit_->SetText("new");
    if (c.Popup) {
      EXPECT_EQ(edit_->PopupMemo()->Text(), c.Popup);
      EXPECT_EQ(edit_->Text(), c.Popup);
      EXPECT_EQ(VarToStr(edit_->EditValue()), "abc");  // the editor's value waits for OK
    } else if (c.Accepts) {
      EXPECT_EQ(VarToStr(edit_->EditValue()), "new");
      EXPECT_EQ(edit_->Text(), "new");
    } else {
      // A refused write raises nothing and changes nothing: the picture, OLE or BLOB data stays as
      // it was, since a text in its place would destroy it.
      EXPECT_TRUE(VarSameValue(edit_->EditValue(), c.Value));
      EXPECT_EQ(edit_->Text(), "");
    }
    if (c.Shown) {
      S().PressKey(VK_ESCAPE);
      Pump();
      EXPECT_FALSE(edit_->DroppedDown());
    }
  }
  // At design time every kind reads and writes its edit value as a string.
  edit_->Properties()->SetBlobEditKind(bekOle);
  edit_->SetEditValue(Variant(String("ole bytes")));
  // An OLE value is used because its Text is empty at run time, as the table shows. Any text read
  // or written now is therefore due to the design state, and with that state switched off the same
  // value reads as empty again.
  edit_->SetDesigning(true);
  EXPECT_EQ(edit_->Text(), "ole bytes");
  edit_->SetText("other bytes");
  EXPECT_EQ(VarToStr(edit_->EditValue()), "other bytes");
  edit_->SetDesigning(false);
  EXPECT_EQ(edit_->Text(), "");
}

// The value a caller reads while editing: the popup's while it is shown.
TEST_F(BlobPopupTest, CurrentValueIsThePopupsWhileShown) {
  edit_->SetEditValue(Variant(String("abc")));
  EXPECT_EQ(VarToStr(edit_->GetCurrentValue()), "abc");
  edit_->SetDroppedDown(true);
  Pump();
  edit_->PopupMemo()->SetFocus();
  Pump();
  S().TypeText("x");
  EXPECT_EQ(VarToStr(edit_->GetCurrentValue()), edit_->PopupMemo()->Text());
  // Guards the check before it: had the typed character not arrived, both sides would still be
  // "abc" and would compare equal.
  EXPECT_NE(VarToStr(edit_->GetCurrentValue()), "abc");
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(VarToStr(edit_->GetCurrentValue()), "abc");

  const String old_picture = BandsPicture(30, 18), new_picture = BandsPicture(12, 9);
  edit_->Properties()->SetBlobEditKind(bekPict);
  edit_->SetEditValue(Variant(old_picture));
  edit_->SetDroppedDown(true);
  Pump();
  ASSERT_NE(edit_->PopupImage(), nullptr);
  // The new picture is set on the popup image directly, without keys. The editor must report it as
  // the current value although nothing has been accepted.
  edit_->PopupImage()->SetEditValue(Variant(new_picture));
  EXPECT_TRUE(VarSameValue(edit_->GetCurrentValue(), edit_->PopupImage()->EditValue()));
  EXPECT_FALSE(VarSameValue(edit_->GetCurrentValue(), Variant(old_picture)));
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(VarToStr(edit_->GetCurrentValue()), old_picture);

  // Setting the text where the value can be changed: a memo only.
  edit_->SetTextIfModifiable("typed");
  EXPECT_EQ(VarToStr(edit_->EditValue()), old_picture);
  edit_->Properties()->SetBlobEditKind(bekMemo);
  edit_->SetEditValue(Variant(String("abc")));
  edit_->Properties()->SetReadOnly(true);
  edit_->SetTextIfModifiable("refused");
  EXPECT_EQ(VarToStr(edit_->EditValue()), "abc");
  edit_->Properties()->SetReadOnly(false);
  edit_->SetTextIfModifiable("typed");
  EXPECT_EQ(VarToStr(edit_->EditValue()), "typed");
}

// OnInitPopup runs before the popup memo takes the value: a value it sets is the one shown.
TEST_F(BlobPopupTest, ValueSetOnInitPopupIsShownInThePopup) {
  // The handler changes the value while the popup is already on its way to opening. If the memo
  // were filled before the handler ran, it would show the outdated "abc".
  edit_->Properties()->OnInitPopup = [this](TObject*) { edit_->SetEditValue(Variant(String("loaded late"))); };
  edit_->SetEditValue(Variant(String("abc")));
  edit_->SetDroppedDown(true);
  Pump();
  ASSERT_TRUE(edit_->DroppedDown());
  EXPECT_EQ(edit_->PopupMemo()->Text(), "loaded late");
  S().PressKey(VK_ESCAPE);
  Pump();
}

// The popup memo and the buttons take the editor's font and colour, also while shown.
TEST_F(BlobPopupTest, PopupMemoAndButtonsFollowTheEditorsFontAndColour) {
  edit_->Style()->Font()->SetSize(13);
  edit_->Style()->SetColor(clInfoBk);
  edit_->SetEditValue(Variant(String("abc")));
  edit_->SetDroppedDown(true);
  Pump();
  ASSERT_TRUE(edit_->DroppedDown());
  // Reads the sizes afresh on each call, so the same check serves before and after the style
  // changes under the open popup.
  auto sizes = [this] {
    return std::vector<Integer>{edit_->PopupMemo()->Style()->Font()->Size(), edit_->OkButton()->Font()->Size(),
                                edit_->CloseButton()->Font()->Size()};
  };
  EXPECT_EQ(sizes(), (std::vector<Integer>{13, 13, 13}));
  EXPECT_EQ(edit_->PopupMemo()->Style()->Color(), clInfoBk);
  edit_->Style()->Font()->SetSize(15);
  edit_->Style()->SetColor(clYellow);
  Pump();
  EXPECT_EQ(sizes(), (std::vector<Integer>{15, 15, 15}));
  EXPECT_EQ(edit_->PopupMemo()->Style()->Color(), clYellow);
  S().PressKey(VK_ESCAPE);
  Pump();
}

// The BLOB's own painting shows, focused or not: the inner edit never covers it with the
// value's text.
TEST_F(BlobPopupTest, InnerEditNeverCoversThePaintedTextOrIcon) {
  edit_->SetBounds(10, 10, 220, 24);
  // A second editor to take the focus, so that the BLOB can be looked at unfocused as well.
  auto* other = new TcxTextEdit(form_);
  other->SetBounds(10, 60, 100, 21);
  other->SetParent(form_);
  edit_->SetEditValue(Variant(String("first line\r\nsecond line")));
  for (TcxBlobPaintStyle style : {bpsText, bpsIcon}) {
    for (bool focused : {true, false}) {
      SCOPED_TRACE(String(style == bpsText ? "text" : "icon") + (focused ? ", focused" : ""));
      edit_->Properties()->SetBlobPaintStyle(style);
      if (focused)
        edit_->SetFocus();
      else
        other->SetFocus();
      Pump();
      EXPECT_EQ(edit_->Focused(), focused);
      TRect area = edit_->GetEditViewInfo()->ClientArea;
      area = TRect(area.Left + 3, area.Top + 3, area.Right - 3, area.Bottom - 3);  // inside the focus frame
      const TRect ink = testing_support::InkBox(edit_->Handle(), area);
      EXPECT_FALSE(ink.IsEmpty());
      // Without any ink the widths and margins below mean nothing, so the failure is reported once
      // and the next combination is tried.
      if (ink.IsEmpty()) continue;
      if (style == bpsText) {
        // The first line alone, where the text is painted.
        edit_->Canvas()->ApplyFont(edit_->Style()->Font());
        EXPECT_LE(ink.Width(), edit_->Canvas()->MeasureTextWidth("first line"));
        // Painted letters are usually a little narrower than their measured advance width, hence
        // the allowance of 4. The upper limit fails if more than the first line is painted, the
        // lower one if the line is cut off.
        EXPECT_GE(ink.Width(), edit_->Canvas()->MeasureTextWidth("first line") - 4);
      } else {
        // The icon, centred in the client area.
        EXPECT_LE(ink.Width(), BlobImages()->Width());
        // Compares the free space on both sides of the icon. Moving the icon by one pixel changes
        // the difference by two, so margins of 38 and 42 mean that it stands 2 pixels off the
        // centre.
        EXPECT_LE(std::abs((ink.Left - area.Left) - (area.Right - ink.Right)), BlobImages()->Width() / 2);
      }
    }
  }
}

// A value saved from the popup and posted at once (ImmediatePost) is validated first: a picture
// keeps its bytes (its display text is no value), a memo takes the text OnValidate gives.
TEST_F(BlobPopupTest, ImmediatePostValidatesWithoutTurningTheDisplayTextIntoTheValue) {
  edit_->Properties()->SetImmediatePost(true);
  // Turning the text into capitals leaves a visible trace: a memo has to show it in its value, and
  // a picture must not, because what is validated there is its display text and not its bytes.
  edit_->Properties()->OnValidate = [](TObject*, Variant& display_value, String&, bool&) {
    display_value = Variant(UpperCase(VarToStr(display_value)));
  };
  const String bands = BandsPicture(60, 30);
  edit_->Properties()->SetBlobEditKind(bekPict);
  edit_->SetEditValue(Null());
  PasteIntoPopupAndAccept(bands);
  EXPECT_FALSE(edit_->DroppedDown());
  // The comparison is made inside EXPECT_TRUE, so a failure prints the size of the wrong value
  // instead of its binary content.
  EXPECT_TRUE(VarToStr(edit_->EditValue()) == bands)
      << "the picture's bytes became " << VarToStr(edit_->EditValue()).size() << " bytes of text";

  edit_->Properties()->SetBlobEditKind(bekMemo);
  edit_->SetEditValue(Variant(String("abc")));
  edit_->SetDroppedDown(true);
  Pump();
  edit_->PopupMemo()->SetFocus();
  Pump();
  S().TypeText("d");
  // Ctrl+Enter accepts the memo; plain Enter would add a line and leave the popup open.
  S().PressKey(VK_RETURN, false, true);
  Pump();
  EXPECT_FALSE(edit_->DroppedDown());
  EXPECT_EQ(UpperCase(VarToStr(edit_->EditValue())), VarToStr(edit_->EditValue()));
  // The check before it would also pass with "ABC", so this one makes sure that the typed "d" was
  // saved and validated as well.
  EXPECT_NE(VarToStr(edit_->EditValue()).find('D'), String::npos) << VarToStr(edit_->EditValue());
}

}  // namespace

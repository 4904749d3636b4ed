// Styles: resolving view parameters (explicit style, role style, style sheet, default),
// change propagation through style sheets, teardown, and streaming through form text.
#include <gtest/gtest.h>
#include <memory>

#include "foundation/cxStyles.h"
#include "rtl/TypInfo.h"
#include "tests/foundation/ControlTestSupport.h"
#include "vcl/FormReader.h"

using namespace korvan;

namespace {

// The role index is added to the default colour, so a result shows which role it came from: role 2
// would answer 0x111113.
constexpr TColor kDefaultColor = 0x111111, kDefaultText = 0x222222;

// A styles object with two roles whose defaults come from its own font and two colours.
class TTestStyles : public TcxStyles {
  KORVAN_CLASS(TTestStyles, TcxStyles)

 public:
  using CreateArgType = TPersistent*;
  explicit TTestStyles(TPersistent* owner) : TcxStyles(owner) {}
  // ResolveViewParams can hand out this font's address, so resolved parameters must not outlive
  // the styles object.
  TFont DefaultFont{kStandalone};
  // The role indexes reported through IndexChanged, in order. Tests clear it before the step they
  // want to observe.
  std::vector<Integer> Changes;
  void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) override {
    // The base class fills everything first, and the lines below then replace colour, text colour
    // and font. The bitmap stays as the base class leaves it.
    TcxStyles::DefaultViewParams(index, data, params);
    params.Color = kDefaultColor + index;
    params.TextColor = kDefaultText;
    params.Font = &DefaultFont;
  }
  void IndexChanged(Integer index) override { Changes.push_back(index); }
  TcxStyle* Content() { return GetIndexedStyle(0); }
  void SetContent(TcxStyle* s) { SetIndexedStyle(0, s); }
  TcxStyle* Header() { return GetIndexedStyle(1); }
  void SetHeader(TcxStyle* s) { SetIndexedStyle(1, s); }
};
KORVAN_IMPLEMENT_CLASS(TTestStyles)

class TTestStyleSheet : public TcxCustomStyleSheet {
  KORVAN_CLASS(TTestStyleSheet, TcxCustomStyleSheet)

 public:
  explicit TTestStyleSheet(TComponent* owner) : TcxCustomStyleSheet(owner) {}
  // Names the styles class that this sheet holds. The cast in Styles() depends on it, and so does
  // being accepted by a TTestStyles, as UnusableSheetsAreIgnored shows.
  TClass StylesClass() override { return TTestStyles::StaticClass(); }
  TTestStyles* Styles() { return static_cast<TTestStyles*>(OwnedStyles()); }
};
KORVAN_IMPLEMENT_CLASS(TTestStyleSheet)

class StylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeCxStyles();
    owner_ = new TComponent(nullptr);
    repo_ = new TcxStyleRepository(owner_);
    // Created last, because the owner is passed to its constructor.
    styles_ = std::make_unique<TTestStyles>(owner_);
  }
  void TearDown() override {
    // The styles object goes first, while its owner and the styles and sheets it may refer to
    // still exist. Freeing the owner then takes the repository with it.
    styles_.reset();
    owner_->Free();
  }
  // The cast is sound because the repository is asked for exactly this class.
  TcxStyle* NewStyle() { return static_cast<TcxStyle*>(repo_->NewStyle(TcxStyle::StaticClass())); }
  TTestStyleSheet* NewSheet() {
    return static_cast<TTestStyleSheet*>(repo_->NewStyleSheet(TTestStyleSheet::StaticClass()));
  }
  TComponent* owner_ = nullptr;
  TcxStyleRepository* repo_ = nullptr;
  std::unique_ptr<TTestStyles> styles_;
};

TEST_F(StylesTest, ValuesResolveFromExplicitStyleThenRoleThenDefault) {
  TcxStyle* role = NewStyle();
  TcxStyle* expl = NewStyle();
  TFont roleFont{kStandalone};
  roleFont.SetSize(14);
  // The rows build on each other, since both styles live through the whole loop: clRed from the
  // second row is still expected in the third and fourth. Reordering or removing a row changes
  // what the later ones must expect.
  struct Case {
    const char* name;
    std::function<void()> setup;
    TColor color, textColor;
    bool roleFontUsed;
  } cases[] = {
      {"nothing", [] {}, kDefaultColor, kDefaultText, false},
      {"role colour only", [&] { role->SetColor(clRed); }, clRed, kDefaultText, false},
      {"role font", [&] { role->SetFont(&roleFont); }, clRed, kDefaultText, true},
      {"explicit text colour only", [&] { expl->SetTextColor(clBlue); }, clRed, clBlue, true},
      {"explicit colour wins", [&] { expl->SetColor(clGreen); }, clGreen, clBlue, true},
      {"role colour back to default", [&] { role->SetColor(clDefault); }, clGreen, clBlue, true},
  };
  // The role style sits at index 0 of the styles object, while expl is only passed along with each
  // call.
  styles_->SetContent(role);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    TcxStyleParams p;
    styles_->ResolveViewParams(0, nullptr, expl, p);
    EXPECT_EQ(p.Color, c.color);
    EXPECT_EQ(p.TextColor, c.textColor);
    // Fonts are compared by address. A role without a font must yield the default font object
    // itself, and one with a font yields the style's Font().
    EXPECT_EQ(p.Font, c.roleFontUsed ? role->Font() : &styles_->DefaultFont);
    EXPECT_EQ(p.Bitmap, nullptr);
  }
  // Setting clDefault in the last row took the colour out of the assigned values; it was not
  // stored as a colour.
  EXPECT_FALSE(role->AssignedValues().Contains(TcxStyleValue::svColor));
  // Only index 0 was ever asked for its defaults, so it is the highest one known.
  // DefaultFontChangeReportsRolesWithoutOwnFont relies on this record.
  EXPECT_EQ(styles_->MaxDefaultIndex(), 0);
}

TEST_F(StylesTest, AssignedValuesFollowTheValuesSet) {
  TcxStyle* s = NewStyle();
  s->SetColor(clRed);
  EXPECT_EQ(s->AssignedValues(), TcxStyleValues{TcxStyleValue::svColor});
  s->SetColor(clDefault);
  EXPECT_EQ(s->AssignedValues(), TcxStyleValues{});
  TFont f{kStandalone};
  // Setting a font counts as assigning it even when nothing in it was changed. Bitmaps differ: an
  // empty one, as below, withdraws the assignment.
  s->SetFont(&f);
  EXPECT_TRUE(s->AssignedValues().Contains(TcxStyleValue::svFont));
  TBitmap b{kStandalone};
  b.SetSize(4, 4);
  s->SetBitmap(&b);
  EXPECT_TRUE(s->AssignedValues().Contains(TcxStyleValue::svBitmap));
  TBitmap empty{kStandalone};
  s->SetBitmap(&empty);
  EXPECT_FALSE(s->AssignedValues().Contains(TcxStyleValue::svBitmap));
  s->ResetValues();
  EXPECT_EQ(s->AssignedValues(), TcxStyleValues{});
}

TEST_F(StylesTest, StyleSheetSuppliesRolesAndItsChangesReachEveryUser) {
  TTestStyleSheet* sheet = NewSheet();
  TcxStyle* header = NewStyle();
  header->SetColor(clYellow);
  sheet->Styles()->SetHeader(header);
  TTestStyles other(owner_);
  styles_->SetStyleSheet(sheet);
  other.SetStyleSheet(sheet);
  // Attaching the sheet reports role 1 alone, the one whose style changed. Role 0 had no style
  // before and has none now.
  EXPECT_EQ(styles_->Changes, (std::vector<Integer>{1}));
  EXPECT_EQ(styles_->Header(), header);
  // The sheet's style is looked up when needed and never copied into the user's own items.
  EXPECT_EQ(styles_->ItemCount(), 0);
  // Storing the style the sheet supplies, or clearing a role only the sheet fills, stores nothing.
  styles_->Changes.clear();
  styles_->SetHeader(header);
  styles_->SetHeader(nullptr);
  EXPECT_EQ(styles_->ItemCount(), 0);
  EXPECT_TRUE(styles_->Changes.empty());
  // The change travels from the style to the sheet's styles object, and from there to both users
  // under the same index 1.
  header->SetTextColor(clNavy);
  EXPECT_EQ(styles_->Changes, (std::vector<Integer>{1}));
  EXPECT_EQ(other.Changes.back(), 1);
  TcxStyleParams p;
  styles_->ResolveViewParams(1, nullptr, nullptr, p);
  EXPECT_EQ(p.Color, clYellow);
  // The local object ends with this test, before TearDown frees the sheet, so the link is cut
  // while both still exist.
  other.SetStyleSheet(nullptr);
}

TEST_F(StylesTest, UnusableSheetsAreIgnored) {
  TTestStyleSheet* a = NewSheet();
  TTestStyleSheet* b = NewSheet();
  // A plain sheet does not hold TTestStyles, so it is turned down without an exception and
  // StyleSheet() stays null.
  auto* wrongClass = static_cast<TcxCustomStyleSheet*>(repo_->NewStyleSheet(TcxCustomStyleSheet::StaticClass()));
  styles_->SetStyleSheet(wrongClass);
  EXPECT_EQ(styles_->StyleSheet(), nullptr);
  a->Styles()->SetStyleSheet(a);  // its own host
  EXPECT_EQ(a->Styles()->StyleSheet(), nullptr);
  a->Styles()->SetStyleSheet(b);
  // Since a already falls back to b, accepting this would send a lookup for an unfilled role round
  // in circles.
  b->Styles()->SetStyleSheet(a);  // would form a cycle
  EXPECT_EQ(b->Styles()->StyleSheet(), nullptr);
  // Fallback follows the chain of sheets.
  TcxStyle* s = NewStyle();
  b->Styles()->SetContent(s);
  styles_->SetStyleSheet(a);
  // The lookup goes from styles_ to a and on to b, where the style is found.
  EXPECT_EQ(styles_->Content(), s);
}

TEST_F(StylesTest, DestroyingAStyleRemovesItEverywhere) {
  TTestStyleSheet* sheet = NewSheet();
  TcxStyle* s = NewStyle();
  styles_->SetContent(s);
  // The style is now used directly in role 0 and through the sheet in role 1, so each path can be
  // told apart by its index.
  sheet->Styles()->SetHeader(s);
  TTestStyles user(owner_);
  user.SetStyleSheet(sheet);
  // Setting up has reported changes already. They are dropped so that only those caused by freeing
  // the style are compared.
  styles_->Changes.clear();
  user.Changes.clear();
  s->Free();
  // The stored entries are removed, not left pointing at the freed style, and each user hears of
  // it exactly once.
  EXPECT_EQ(styles_->ItemCount(), 0);
  EXPECT_EQ(sheet->Styles()->ItemCount(), 0);
  EXPECT_EQ(styles_->Changes, (std::vector<Integer>{0}));
  EXPECT_EQ(user.Changes, (std::vector<Integer>{1}));
  EXPECT_EQ(repo_->StyleCount(), 0);
  user.SetStyleSheet(nullptr);
}

TEST_F(StylesTest, DestroyingASheetDetachesItsUsers) {
  TTestStyleSheet* sheet = NewSheet();
  styles_->SetStyleSheet(sheet);
  sheet->Free();
  // Freeing a sheet clears the link in its users, so they need not detach beforehand.
  EXPECT_EQ(styles_->StyleSheet(), nullptr);
  EXPECT_EQ(repo_->StyleSheetCount(), 0);
}

TEST_F(StylesTest, CaptionEqualToTheNameIsNotStored) {
  TTestStyleSheet* sheet = NewSheet();
  sheet->SetName("GridSheet");
  EXPECT_EQ(sheet->Caption(), "GridSheet");
  sheet->SetCaption("Blue rows");
  EXPECT_EQ(sheet->Caption(), "Blue rows");
  EXPECT_TRUE(sheet->IsCaptionStored());
  // The comparison with the name ignores case. An equal caption is dropped, and Caption() then
  // answers with the name in its own spelling.
  sheet->SetCaption("gridsheet");
  EXPECT_FALSE(sheet->IsCaptionStored());
  EXPECT_EQ(sheet->Caption(), "GridSheet");
}

TEST_F(StylesTest, DefaultFontChangeReportsRolesWithoutOwnFont) {
  TcxStyle* s = NewStyle();
  TFont f{kStandalone};
  s->SetFont(&f);
  styles_->SetHeader(s);
  TcxStyleParams p;
  // Asking for index 2 raises the highest known index to 2, so the font change below considers
  // roles 0 to 2.
  styles_->ResolveViewParams(2, nullptr, nullptr, p);  // asks defaults up to index 2
  styles_->Changes.clear();
  styles_->FontChanged(nullptr, &styles_->DefaultFont);
  // Role 1 has a font of its own and does not depend on the default, so it is passed over.
  EXPECT_EQ(styles_->Changes, (std::vector<Integer>{0, 2}));
}

// ---- form descriptions ---------------------------------------------------------------------

class StylesFormTest : public controltest::ControlFixture {};

TEST_F(StylesFormTest, RepositoryWithStylesAndSheetsRoundTripsThroughFormText) {
  // The reader finds classes by the name written in the text, so the sheet's class has to be
  // registered before the form is read back.
  RegisterClass(TTestStyleSheet::StaticClass());
  InitializeCxStyles();
  auto* form = new TForm(Application);
  form->SetName("StyleForm");
  auto* repo = new TcxStyleRepository(form);
  repo->SetName("Repository");
  // The form owns the style while the repository holds it in its list, so the style is named and
  // streamed as a component of the form.
  auto* style = static_cast<TcxStyle*>(repo->NewStyleOwnedBy(TcxStyle::StaticClass(), form));
  style->SetName("RedRows");
  style->SetColor(clRed);
  // Changing the style's own font object is enough to mark the font as assigned; SetFont is not
  // needed. The check of AssignedValues on the copy depends on this.
  style->Font()->SetSize(12);
  auto* plain = static_cast<TcxStyle*>(repo->NewStyleOwnedBy(TcxStyle::StaticClass(), form));
  plain->SetName("Plain");
  auto* sheet = static_cast<TTestStyleSheet*>(repo->NewStyleSheetOwnedBy(TTestStyleSheet::StaticClass(), form));
  sheet->SetName("Sheet");
  sheet->SetCaption("Report look");
  String text = WriteComponentToText(form);
  EXPECT_NE(text.find("object RedRows: TcxStyle"), String::npos) << text;
  EXPECT_NE(text.find("BuiltIn = False"), String::npos) << text;
  EXPECT_EQ(text.find("TextColor"), String::npos) << text;  // unassigned values are not written
  // The original is gone before the text is read, so whatever the copy holds must come from the
  // text.
  form->Free();

  auto* copy = new TForm(Application);
  ReadComponentFromText(copy, text);
  auto* repo2 = dynamic_cast<TcxStyleRepository*>(copy->FindComponent("Repository"));
  // The lines below use the pointer and index into the lists, so these checks are ASSERTs that
  // stop the test.
  ASSERT_NE(repo2, nullptr);
  ASSERT_EQ(repo2->StyleCount(), 2);
  ASSERT_EQ(repo2->StyleSheetCount(), 1);
  auto* red = dynamic_cast<TcxStyle*>(repo2->Styles(0));
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->Name(), "RedRows");
  EXPECT_EQ(red->Color(), clRed);
  // Exactly the two values set before writing come back, while the plain style returns with none.
  EXPECT_EQ(red->AssignedValues(), (TcxStyleValues{TcxStyleValue::svColor, TcxStyleValue::svFont}));
  EXPECT_EQ(red->Font()->Size(), 12);
  EXPECT_EQ(dynamic_cast<TcxStyle*>(repo2->Styles(1))->AssignedValues(), TcxStyleValues{});
  EXPECT_EQ(repo2->StyleSheets(0)->Caption(), "Report look");
  copy->Free();
}

TEST_F(StylesFormTest, StyleParentMustBeARepository) {
  auto* style = new TcxStyle(form_);
  // A form is not a repository, so the call throws, and the style is left without a parent, not
  // half attached.
  EXPECT_THROW(style->SetParentComponent(form_), EInvalidCast);
  EXPECT_EQ(style->GetParentComponent(), nullptr);
}

}  // namespace

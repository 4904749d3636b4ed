// The hyperlink edit: prefixing by UsePrefix (case-sensitive), AutoComplete, validation, the
// start by Ctrl+Enter, a double click or a single click (recorded by the open hook),
// OnStartClick, the stored empty Prefix, the link style, and sheets in each look and feel.
#include <gtest/gtest.h>

#include "editors-extra/cxHyperLinkEdit.h"
#include "editors/cxEditPaintUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "user/ShellOpen.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// Two edits share a form. The focus starts in other_, so edit_ begins unfocused and a test decides
// when it is entered.
class HyperLinkEditTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    InitializeCxHyperLinkEdit();
    // Takes the place of the desktop's opener, so a start only adds its target to the list.
    SetShellOpenHook([this](const String& target) { opened_.push_back(target); });
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 420, 300);
    other_ = new TcxHyperLinkEdit(form_);
    other_->SetBounds(10, 60, 160, 21);
    other_->SetParent(form_);
    edit_ = new TcxHyperLinkEdit(form_);
    edit_->SetName("Link");
    edit_->SetBounds(10, 10, 160, 21);
    edit_->SetParent(form_);
    form_->Show();
    other_->SetFocus();
    Pump();
  }
  void TearDown() override {
    SetShellOpenHook(nullptr);
    // The form owns the edits, including one that a test creates later, so freeing it frees them
    // too.
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  void TypeInto(const String& text) {
    edit_->SetFocus();
    Pump();
    // Selects the old text so that typing replaces it; a loop over cases would otherwise add to
    // the text of the case before.
    edit_->SelectRange(0, CharCount(edit_->Text()));
    S().TypeText(text);
  }
  // A point 5 pixels into the text at half its height, in edit_'s coordinates and not those of the
  // inner edit.
  POINT TextPoint() {
    const TRect r = edit_->InnerTextEdit()->BoundsRect();
    return POINT{r.Left + 5, (r.Top + r.Bottom) / 2};
  }
  std::vector<String> opened_;
  TForm* form_ = nullptr;
  TcxHyperLinkEdit* edit_ = nullptr;
  TcxHyperLinkEdit* other_ = nullptr;
};

TEST_F(HyperLinkEditTest, AddPrefix) {
  struct Case {
    const char* Prefix;
    const char* Text;
    const char* Result;
  };
  const Case cases[] = {
      {"http://", "example.org", "http://example.org"},
      {"http://", "  example.org  ", "http://example.org"},
      {"http://", "http://example.org", "http://example.org"},  // not twice
      {"http://", "HTTP://example.org", "http://HTTP://example.org"},  // case-sensitive
      {"http://", "   ", ""},
      {"", " example.org ", "example.org"},  // no prefix: the trimmed text
      {"mailto:", "a@b.c", "mailto:a@b.c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    edit_->Properties()->SetPrefix(c.Prefix);
    EXPECT_EQ(edit_->Properties()->AddPrefix(c.Text), c.Result);
  }
}

TEST_F(HyperLinkEditTest, UsePrefixOnValidationAndStart) {
  struct Case {
    TcxHyperLinkEditUsePrefix UsePrefix;
    const char* Typed;
    const char* Stored;
    const char* Opened;
  };
  // Stored is the value after leaving the edit, Opened is what Ctrl+Enter hands to the opener.
  // With upOnlyOnExecute the two differ: "example.org" stays as typed and the prefix is added only
  // for the start.
  const Case cases[] = {
      {upAlways, "example.org", "http://example.org", "http://example.org"},
      {upOnlyOnExecute, "example.org", "example.org", "http://example.org"},
      {upNever, "example.org", "example.org", "example.org"},
      {upAlways, "http://x.y", "http://x.y", "http://x.y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    edit_->Properties()->SetUsePrefix(c.UsePrefix);
    TypeInto(c.Typed);
    S().PressKey(VK_TAB);  // validates
    EXPECT_EQ(VarToStr(edit_->EditValue()), c.Stored);
    opened_.clear();
    // Tab moved the focus away, and the start key works only in the focused edit.
    edit_->SetFocus();
    Pump();
    S().PressKey(VK_RETURN, false, true);  // Ctrl+Enter
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], c.Opened);
  }
}

// AutoComplete is a two-valued view of UsePrefix. Setting it false gives upNever and true gives
// upAlways, but it reads true for upOnlyOnExecute as well, so writing back the value just read can
// change UsePrefix.
TEST_F(HyperLinkEditTest, AutoCompleteFollowsUsePrefix) {
  TcxHyperLinkEditProperties* p = edit_->Properties();
  EXPECT_TRUE(p->AutoComplete());
  p->SetAutoComplete(false);
  EXPECT_EQ(p->UsePrefix(), upNever);
  p->SetUsePrefix(upOnlyOnExecute);
  EXPECT_TRUE(p->AutoComplete());
  p->SetAutoComplete(true);
  EXPECT_EQ(p->UsePrefix(), upAlways);
  EXPECT_FALSE(p->AutoSelect());
  // Ctrl+Enter as a VCL shortcut: 16384 for Ctrl plus 13 for the Enter key.
  EXPECT_EQ(p->StartKey(), 16397);
  EXPECT_EQ(p->Prefix(), "http://");
}

TEST_F(HyperLinkEditTest, StartByKeyDoubleClickAndSingleClick) {
  edit_->SetEditValue(Variant("example.org"));
  Pump();
  // A double click starts; a single click does not.
  S().Click(edit_->Handle(), TextPoint());
  EXPECT_TRUE(opened_.empty());
  S().DoubleClick(edit_->InnerTextEdit()->Handle(), POINT{5, 5});
  // Exactly one start, although a double click also contains single clicks.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], "http://example.org");
  // With SingleClick a click starts, but not when it leaves text selected; a double click
  // then starts nothing of its own.
  opened_.clear();
  edit_->Properties()->SetSingleClick(true);
  // A selection left by the double click would keep the single click from starting.
  edit_->SelectRange(0, 0);
  Advance(1000);  // past the double-click time
  S().Click(edit_->InnerTextEdit()->Handle(), POINT{5, 5});
  EXPECT_EQ(opened_.size(), 1u);
  edit_->SelectRange(0, 4);
  opened_.clear();
  // Only the release is sent, because a press would clear the four selected characters before the
  // check.
  S().MouseUp(edit_->InnerTextEdit()->Handle(), POINT{5, 5});
  EXPECT_TRUE(opened_.empty());
  // Another start key; the old one types nothing and opens nothing.
  edit_->Properties()->SetStartKey(ShortCut(VK_F5, TShiftState()));
  edit_->SetFocus();
  Pump();
  S().PressKey(VK_RETURN, false, true);
  EXPECT_TRUE(opened_.empty());
  S().PressKey(VK_F5);
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(HyperLinkEditTest, StartClickHandlersAndEmptyTexts) {
  int own = 0;
  edit_->Properties()->OnStartClick = [&](TObject* sender) {
    // The sender is the edit, not the properties object that holds the handler.
    EXPECT_EQ(sender, edit_);
    ++own;
  };
  edit_->SetEditValue(Variant("example.org"));
  edit_->DoStart();
  EXPECT_EQ(own, 1);
  EXPECT_TRUE(opened_.empty());  // the handler replaces opening
  edit_->Properties()->OnStartClick = nullptr;
  // Neither text may open the default prefix on its own.
  for (const char* blank : {"", "   "}) {
    edit_->SetEditValue(Variant(String(blank)));
    edit_->DoStart();
  }
  EXPECT_TRUE(opened_.empty());
}

// Starts the desktop's opener for real (run by hand): a link it cannot open fails silently.
TEST_F(HyperLinkEditTest, DISABLED_DesktopOpenerFailsSilently) {
  // Removes the recording hook set in SetUp, so the start reaches the real opener.
  SetShellOpenHook(nullptr);
  edit_->Properties()->SetPrefix("no-such-scheme-for-korvan:");
  edit_->SetEditValue(Variant("x"));
  EXPECT_NO_THROW(edit_->DoStart());
}

TEST_F(HyperLinkEditTest, StoredEmptyPrefixLoadsBackEmpty) {
  edit_->Properties()->SetPrefix("");
  const String text = WriteComponentToText(edit_);
  EXPECT_NE(text.find("Prefix = ''"), String::npos) << text;
  auto* loaded = new TcxHyperLinkEdit(form_);
  ReadComponentFromText(loaded, "object Loaded: TcxHyperLinkEdit\n  Properties.Prefix = ''\nend\n");
  EXPECT_EQ(loaded->Properties()->Prefix(), "");
  // The default prefix is not written.
  edit_->Properties()->SetPrefix(HyperLinkDefaultPrefix());
  EXPECT_EQ(WriteComponentToText(edit_).find("Properties.Prefix"), String::npos);
}

TEST_F(HyperLinkEditTest, LinkStyleAndSheets) {
  TFont* font = edit_->InnerTextEdit()->Font();
  EXPECT_EQ(font->Color(), clBlue);
  EXPECT_TRUE(font->Style().Contains(fsUnderline));
  // The new colour must reach the inner edit's font at once, without setting the value again.
  edit_->Properties()->SetLinkColor(clRed);
  EXPECT_EQ(edit_->InnerTextEdit()->Font()->Color(), clRed);
  // The edit's style answers the link look: the link colour, underlined; disabled stays grey.
  ASSERT_TRUE(edit_->Style()->InheritsFrom(TcxHyperLinkStyle::StaticClass()));
  EXPECT_EQ(edit_->Style()->EffectiveTextColor(), clRed);
  EXPECT_EQ(edit_->StyleHot()->EffectiveTextColor(), clRed);
  EXPECT_TRUE(edit_->Style()->EffectiveTextStyle().Contains(fsUnderline));
  EXPECT_EQ(edit_->StyleDisabled()->EffectiveTextColor(), clBtnShadow);
  // Back to blue, so that the sheets show the usual link colour.
  edit_->Properties()->SetLinkColor(clBlue);
  edit_->SetEditValue(Variant("http://example.org"));
  other_->SetEditValue(Variant("focused.example"));
  for (TcxLookAndFeelKind kind : {lfFlat, lfStandard, lfUltraFlat, lfOffice11}) {
    // Indexed by the kind's numeric value and not by the loop's position, so the order must match
    // the constants.
    static const char* names[] = {"flat", "standard", "ultraflat", "office11"};
    for (TcxHyperLinkEdit* e : {edit_, other_}) {
      e->Style()->LookAndFeel()->SetKind(kind);
      // Native style is switched off so that each sheet shows the look of its kind and not the
      // platform's theme.
      e->Style()->LookAndFeel()->SetNativeStyle(false);
    }
    Pump();
    S().Snapshot(form_->Handle(), String("editors_extra_hyperlink_edit_") + names[kind] + ".png", true);
  }
}

}  // namespace

// The most-recently-used edit: insertion, moving and trimming with OnDeleteLookupItem, texts
// compared without regard to case, MaxItemCount, the ellipsis button and its glyph, a list
// shared through a repository item, typing and Enter through the backend, and sheets.
#include <gtest/gtest.h>

#include "editors-extra/cxMRUEdit.h"
#include "editors/cxEditPaintUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// Joins the items with commas and puts none before the first, so a list of D, C and B gives
// "D,C,B" and an empty list gives an empty string. The tests compare order and content in one
// string.
String ListOf(TStringList* items) {
  String s;
  for (Integer i = 0; i < items->Count(); ++i) s += (i ? "," : "") + items->Strings(i);
  return s;
}

// Two MRU edits sit on one shown form. Most tests use edit_ alone; other_ is for the shared list
// and the sheets. The form owns both edits, so freeing it frees them too.
class MRUEditTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    InitializeCxMRUEdit();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 420, 300);
    edit_ = new TcxMRUEdit(form_);
    edit_->SetBounds(10, 10, 160, 21);
    edit_->SetParent(form_);
    other_ = new TcxMRUEdit(form_);
    other_->SetBounds(10, 60, 160, 21);
    other_->SetParent(form_);
    form_->Show();
    Pump();
  }
  // The form goes first, while the base fixture is still up; its edits must not outlive that.
  void TearDown() override {
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  // Reads through MRUProperties, which both edits resolve to the same object while they share a
  // repository item.
  String List() { return ListOf(edit_->MRUProperties()->LookupItems()); }
  TForm* form_ = nullptr;
  TcxMRUEdit* edit_ = nullptr;
  TcxMRUEdit* other_ = nullptr;
};

TEST_F(MRUEditTest, InsertionMovingAndTrimming) {
  struct Case {
    Integer MaxItemCount;
    const char* Entered;  // texts separated by spaces
    const char* List;
    // Indexes are appended without a separator, so "3" is one deletion at index 3.
    const char* Deleted;  // indexes OnDeleteLookupItem saw
    const char* NewTexts;  // texts OnNewLookupDisplayText saw
  };
  // In the first case D makes the list D,C,B,A, one over the limit of 3, so index 3 (A) is
  // deleted. A limit of 0 trims nothing. In the "abc ABC" case the first spelling stays.
  const Case cases[] = {
      {3, "A B C D", "D,C,B", "3", "ABCD"},
      {3, "A B C D B", "B,D,C", "3", "ABCD"},  // a known text moves up, no new-text event
      {3, "A B B", "B,A", "", "AB"},            // already first: nothing
      {0, "A B C D E F", "F,E,D,C,B,A", "", "ABCDEF"},
      {2, "abc ABC", "abc", "", "a"},           // one entry regardless of case
      {1, "A B", "B", "1", "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entered);
    TcxMRUEditProperties* p = edit_->Properties();
    // The edit is reused by each case. Emptying the list before the new limit is set leaves
    // SetMaxItemCount nothing to trim, so it does not call the previous case's handler, which
    // refers to that pass's local strings.
    p->LookupItems()->Clear();
    p->SetMaxItemCount(c.MaxItemCount);
    String deleted, news;
    p->OnDeleteLookupItem = [&](TcxCustomMRUEditProperties* sender, Integer index) {
      EXPECT_EQ(sender, p);
      deleted += IntToStr(index);
    };
    // Only the first letter is logged, which is why "abc" shows up as "a".
    p->OnNewLookupDisplayText = [&](TObject*, const String& text) { news += text.substr(0, 1); };
    String entered = c.Entered;
    size_t at = 0;
    while (at <= entered.size()) {
      // For the last word find returns npos, and min cuts that to the length. With "A B" the words
      // end at 1 and 3, then at becomes 4, past the size of 3, and the loop stops.
      const size_t end = std::min(entered.find(' ', at), entered.size());
      edit_->InsertMRUItem(entered.substr(at, end - at));
      at = end + 1;
    }
    edit_->InsertMRUItem("");  // an empty text: nothing
    EXPECT_EQ(List(), c.List);
    EXPECT_EQ(deleted, c.Deleted);
    EXPECT_EQ(news, c.NewTexts);
  }
}

TEST_F(MRUEditTest, MaxItemCountTrimsFromTheEnd) {
  TcxMRUEditProperties* p = edit_->Properties();
  // Each insertion goes to the top, so entering e to a gives a,b,c,d,e.
  for (const char* t : {"e", "d", "c", "b", "a"}) edit_->InsertMRUItem(t);
  String deleted;
  p->OnDeleteLookupItem = [&](TcxCustomMRUEditProperties*, Integer index) { deleted += IntToStr(index); };
  p->SetMaxItemCount(2);
  // Trimming five items to two removes 4, 3 and 2 in that order; going from the end leaves the
  // remaining indexes unchanged.
  EXPECT_EQ(deleted, "432");
  EXPECT_EQ(List(), "a,b");
  p->SetMaxItemCount(-5);
  // A negative limit is stored as 0.
  EXPECT_EQ(p->MaxItemCount(), 0);
}

TEST_F(MRUEditTest, EllipsisButtonAndGlyph) {
  TcxMRUEditProperties* p = edit_->Properties();
  ASSERT_EQ(p->Buttons()->Count(), 2);
  auto button = [&](Integer i) { return static_cast<TcxEditButton*>(p->Buttons()->Items(i)); };
  EXPECT_EQ(button(1)->Kind(), bkEllipsis);
  EXPECT_TRUE(button(1)->Default());
  EXPECT_EQ(p->DropDownListStyle(), lsEditList);
  int own = 0, item_clicks = 0;
  p->OnButtonClick = [&](TObject* sender) {
    EXPECT_EQ(sender, edit_);
    ++own;
  };
  edit_->DoButtonClick(1);
  EXPECT_EQ(own, 1);
  edit_->DoButtonClick(0);  // the drop-down button opens the list, no ellipsis event
  EXPECT_EQ(own, 1);
  // Closes the list that the click on button 0 opened, before the buttons are changed.
  edit_->SetDroppedDown(false);
  // A glyph goes to the ellipsis button, and to the drop-down button without the ellipsis.
  auto* glyph = new TBitmap(kStandalone);
  glyph->SetSize(8, 8);
  p->SetButtonGlyph(glyph);
  EXPECT_EQ(button(1)->Kind(), bkGlyph);
  // The hidden ellipsis button keeps its place in the collection, so index 1 stays valid while the
  // glyph moves to button 0.
  p->SetShowEllipsis(false);
  EXPECT_FALSE(button(1)->Visible());
  EXPECT_EQ(button(0)->Kind(), bkGlyph);
  EXPECT_TRUE(button(0)->HasGlyph());
  // The glyph is taken back before the test deletes its bitmap, and the buttons return to their
  // ellipsis and down kinds.
  p->SetButtonGlyph(nullptr);
  p->SetShowEllipsis(true);
  EXPECT_TRUE(button(1)->Visible());
  EXPECT_EQ(button(1)->Kind(), bkEllipsis);
  EXPECT_EQ(button(0)->Kind(), bkDown);
  delete glyph;
  // The repository item's handler runs after the edit's own.
  TcxEditRepository repo(nullptr);
  auto* item = static_cast<TcxEditRepositoryMRUItem*>(repo.CreateItem(TcxEditRepositoryMRUItem::StaticClass()));
  item->Properties()->OnButtonClick = [&](TObject*) { ++item_clicks; };
  edit_->SetRepositoryItem(item);
  edit_->DoButtonClick(1);
  EXPECT_EQ(own, 2);
  EXPECT_EQ(item_clicks, 1);
  // The edit lets go of the item before the local repository is destroyed at the end of the test.
  edit_->SetRepositoryItem(nullptr);
}

TEST_F(MRUEditTest, ListSharedThroughARepositoryItem) {
  TcxEditRepository repo(nullptr);
  auto* item = static_cast<TcxEditRepositoryMRUItem*>(repo.CreateItem(TcxEditRepositoryMRUItem::StaticClass()));
  edit_->SetRepositoryItem(item);
  other_->SetRepositoryItem(item);
  edit_->InsertMRUItem("one");
  other_->InsertMRUItem("two");
  EXPECT_EQ(ListOf(item->Properties()->LookupItems()), "two,one");
  EXPECT_EQ(edit_->MRUProperties(), other_->MRUProperties());
  // Update hands a copy of the list to other MRU properties.
  TcxMRUEditProperties copy(nullptr);
  item->Properties()->Update(&copy);
  EXPECT_EQ(ListOf(copy.LookupItems()), "two,one");
  edit_->SetRepositoryItem(nullptr);
  other_->SetRepositoryItem(nullptr);
}

TEST_F(MRUEditTest, TypingAndEnterThroughTheBackend) {
  edit_->SetFocus();
  Pump();
  S().TypeText("alpha");
  S().PressKey(VK_RETURN);
  S().TypeText(" beta");  // appended to the text
  S().PressKey(VK_RETURN, false, false, true);  // Alt+Enter adds nothing
  EXPECT_EQ(List(), "alpha");
  S().PressKey(VK_RETURN);
  EXPECT_EQ(List(), "alpha beta,alpha");
  // Choosing an item with the mouse from the open list moves it to the top.
  S().PressKey(VK_F4);
  ASSERT_TRUE(edit_->DroppedDown());
  // Index 1 is "alpha" in "alpha beta,alpha". The selection handler is called directly, without a
  // mouse message.
  edit_->SetItemIndex(1);
  edit_->LookupItemSelected(nullptr);
  EXPECT_EQ(edit_->Text(), "alpha");
  EXPECT_EQ(List(), "alpha,alpha beta");
  edit_->SetDroppedDown(false);
}

TEST_F(MRUEditTest, CyclingByDoubleClickLeavesTheListInItsOrder) {
  for (const char* t : {"c", "b", "a"}) edit_->InsertMRUItem(t);
  edit_->Properties()->SetRevertable(true);
  edit_->SetItemIndex(0);
  edit_->SetFocus();
  Pump();
  // The double click steps from item 0, "a", to "b". Unlike a choice from the list, this must not
  // move "b" to the top.
  S().DoubleClick(edit_->Handle(), POINT{20, 10});
  Pump();
  if (edit_->DroppedDown()) edit_->CloseUp(crCancel);
  EXPECT_EQ(edit_->Text(), "b");
  EXPECT_EQ(List(), "a,b,c");
}

TEST_F(MRUEditTest, RegistrationAndSheets) {
  EXPECT_EQ(EditPropertiesRegistry()->FindByClassName("TcxMRUEditProperties"), TcxMRUEditProperties::StaticClass());
  EXPECT_EQ(FilterEditsController()->LookupHelper(TcxMRUEditProperties::StaticClass()),
            TcxFilterTextEditHelper::StaticClass());
  for (const char* t : {"third", "second", "first"}) edit_->InsertMRUItem(t);
  edit_->SetEditValue(Variant("first"));
  other_->Properties()->SetShowEllipsis(false);
  other_->SetEditValue(Variant("no ellipsis"));
  for (TcxLookAndFeelKind kind : {lfFlat, lfStandard, lfUltraFlat, lfOffice11}) {
    // Indexed by the enum's value and not by the loop's position, so the order here must match the
    // declaration of TcxLookAndFeelKind.
    static const char* names[] = {"flat", "standard", "ultraflat", "office11"};
    for (TcxMRUEdit* e : {edit_, other_}) {
      e->Style()->LookAndFeel()->SetKind(kind);
      // With native style on, the system theme could be painted in place of the chosen kind.
      e->Style()->LookAndFeel()->SetNativeStyle(false);
    }
    Pump();
    S().Snapshot(form_->Handle(), String("editors_extra_mru_edit_") + names[kind] + ".png", true);
  }
}

}  // namespace

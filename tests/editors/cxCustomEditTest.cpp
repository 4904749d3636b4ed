// The editor control base through the test kind on a headless form: the change sequence,
// validation, posting, held change events, the repository item, keys and focus.
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "editors/cxEdit.h"
#include "editors/cxCheckBox.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxGroupBox.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxTextEdit.h"
#include "foundation/dxUxTheme.h"
#include "foundation/dxUxThemeScript.h"
#include "tests/editors/TestEdit.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "backend/Headless.h"
#include "vcl/ControlMessages.h"
#include "vcl/FormReader.h"  // WriteComponentToText
#include "vcl/Forms.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

using editors_test::TTestEdit;
using editors_test::TTestEditProperties;

// Drives an edit control base with synthesized keys, mouse and focus changes on a headless form,
// then checks events, values, geometry and pixels. The fixture puts the edit under test beside a
// plain edit that has the focus first, so a test enters the edit with Focus() and leaves it by
// focusing the other. Handlers append lines to a shared log that is compared whole, so both the
// order and the number of events count. Small subclasses override single virtuals to force one
// condition. In-place tests that put a list's editor on the form take it off again before the list
// goes.
KORVAN_IMPLEMENT_CLASS(editors_test::TTestEditProperties)
KORVAN_IMPLEMENT_CLASS(editors_test::TTestEdit)
TClass editors_test::TTestEditProperties::GetContainerClass() { return TTestEdit::StaticClass(); }

namespace {

// A text helper whose value editor is the test kind.
class TTestFilterHelper : public TcxFilterTextEditHelper {
  KORVAN_CLASS(TTestFilterHelper, TcxFilterTextEditHelper)

 public:
  // Decides which control CreateFilterEdit makes. With this override the last test gets a
  // TTestEdit, while the plain text helper gives a TcxTextEdit for the same source properties.
  TClass ValueEditClass() const override { return TTestEdit::StaticClass(); }
};

}  // namespace

KORVAN_IMPLEMENT_CLASS(TTestFilterHelper)

namespace {

// A binding over a data storage whose stored value is fixed.
class TStorageProvider : public TcxCustomEditDefaultValuesProvider {
 public:
  using TcxCustomEditDefaultValuesProvider::TcxCustomEditDefaultValuesProvider;
  bool IsDataStorage() override { return true; }
};

class TStorageBinding : public TcxEditDataBinding {
 public:
  using TcxEditDataBinding::TcxEditDataBinding;
  // The provider is built over a null argument. It claims a data storage only through
  // IsDataStorage, so no real data source is needed.
  TcxCustomEditDefaultValuesProvider* CreateDefaultValuesProvider() override {
    return new TStorageProvider(nullptr);
  }
  // Six wide letters leave plenty of dark pixels, which is how
  // CopiesOfADataBoundEditShowTheStoredValue tells whether the stored value was painted.
  void GetStoredValue(Variant& value) override { value = Variant(String("WWWWWW")); }
};

// A text kind over a data storage: its copies show the stored value.
class TStorageTextEdit : public TcxCustomEdit {
  KORVAN_CLASS(TStorageTextEdit, TcxCustomEdit)

 public:
  // Standalone (the false) and bound to the text properties class without being a TcxTextEdit, so
  // the painting under test is that of the base control.
  explicit TStorageTextEdit(TComponent* owner)
      : TcxCustomEdit(owner, false, TcxTextEditProperties::StaticClass()) {}
  TcxEditDataBinding* CreateDataBinding() override { return new TStorageBinding(this); }
};

// View data whose content metrics differ at every making (to see which ones an edit uses).
class TCountingViewData : public TcxCustomEditViewData {
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;
  // The base runs first and fills the metrics, then one field is replaced by a running number. The
  // counter is a function static shared by every view data and is never reset, so its value
  // depends on what ran before: compare two results with each other, not with a constant.
  void InitContentMetrics(TcxEditContentMetrics& metrics) override {
    TcxCustomEditViewData::InitContentMetrics(metrics);
    static Integer made = 0;
    metrics.ExtraTextWidth = ++made;
  }
};

class TCountingProperties : public TTestEditProperties {
  KORVAN_CLASS(TCountingProperties, TTestEditProperties)

 public:
  explicit TCountingProperties(TPersistent* owner) : TTestEditProperties(owner) {}
  // Swaps in the counting view data and fills it from the properties before handing it out. The
  // caller owns the result; the tests hold it in a unique_ptr.
  TcxCustomEditViewData* CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                        bool hide_display_text) override {
    auto* data = new TCountingViewData(this, style, is_inplace);
    data->InitFromProperties();
    return data;
  }
};

// The test kind under a name that form text can hold.
class TFormTextEdit : public TTestEdit {
  KORVAN_CLASS(TFormTextEdit, TTestEdit)

 public:
  explicit TFormTextEdit(TComponent* owner) : TTestEdit(owner) {}
};

class TThemedBackgroundEdit : public TTestEdit {
 public:
  using TTestEdit::TTestEdit;
  // Enough by itself to turn the background mode to 5 in
  // TransparentEditBackgroundIsTheParentUnderIt, where no theme library is installed.
  bool UsesParentThemeBackground() override { return true; }
};

class TCountingEdit : public TcxCustomEdit {
 public:
  // The in-place flag is left to the caller, since one test compares both settings: an in-place
  // edit keeps its first metrics, a standalone one makes new ones for each view data.
  TCountingEdit(TComponent* owner, bool in_place)
      : TcxCustomEdit(owner, in_place, TCountingProperties::StaticClass()) {}
};

}  // namespace

KORVAN_IMPLEMENT_CLASS(TStorageTextEdit)
KORVAN_IMPLEMENT_CLASS(TCountingProperties)
KORVAN_IMPLEMENT_CLASS(TFormTextEdit)

namespace {

using Log = std::vector<String>;

// The form owns both edits, so freeing it in TearDown frees them too. A test that frees edit_
// itself has to clear or replace the pointer, as two tests do.
class CustomEditTest : public testing_support::THeadlessFixture {
 protected:
  // The library is initialized before the first edit is made. The form is shown before the focus
  // is set, and the focus goes to the plain edit so that a later Focus() is a real entering, which
  // saves the value Esc restores. The final Pump handles pending messages before the test body
  // starts.
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxEdit();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 400, 300);
    edit_ = new TTestEdit(form_);
    edit_->SetBounds(10, 10, 120, 21);
    edit_->SetParent(form_);
    other_ = new TEdit(form_);
    other_->SetBounds(10, 60, 120, 21);
    other_->SetParent(form_);
    form_->Show();
    other_->SetFocus();
    // Exceptions that reach the application become log lines starting with "error: ". The tests of
    // leaving with invalid text and of the modal dialog look for that prefix, so changing it would
    // make the dialog test pass for nothing.
    Application->OnException = [this](TObject*, const Exception& e) {
      log_.push_back("error: " + e.Message());
    };
    Pump();
  }
  // The exception handler captures the fixture, so it is detached before anything is torn down.
  // The form goes before the base fixture does.
  void TearDown() override {
    Application->OnException = nullptr;
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  // Logs the events of the change sequence, the own properties' and an item's.
  void LogEvents(TcxCustomEditProperties* p, const String& who) {
    p->OnChange = [this, who](TObject*) { log_.push_back(who + "change"); };
    p->OnEditValueChanged = [this, who](TObject*) { log_.push_back(who + "value changed"); };
    // Logs the value as it comes in, which lets a test see the text that was validated and how
    // many times it was asked.
    p->OnValidate = [this, who](TObject*, Variant& v, String&, bool& error) {
      log_.push_back(who + "validate " + VarToStr(v));
      // An error that is already set stays set. Only the exact text "bad" adds one, so "badx"
      // passes, which ValidationRunsOncePerChangeAndOnlyAfterAChange relies on.
      error = error || VarToStr(v) == "bad";
    };
  }
  using THeadlessFixture::Focus;
  void Focus() { Focus(edit_); }
  void Type(const String& text) { S().TypeText(text); }

  TForm* form_ = nullptr;
  TTestEdit* edit_ = nullptr;
  TEdit* other_ = nullptr;
  // Collects the lines of all handlers in the order they fire. Tests clear it just before the step
  // they examine, so that typing noise stays out of the comparison.
  Log log_;
};

// Uses an item and the edit's own properties together: both OnChange handlers must fire for each
// character, the own one first, although the item supplies the properties in effect.
TEST_F(CustomEditTest, ChangeSequenceFromTypingToLeaving) {
  auto* item = new TcxEditRepositoryItem(form_, TTestEditProperties::StaticClass());
  edit_->SetRepositoryItem(item);
  LogEvents(edit_->Properties(), "");
  item->Properties()->OnChange = [this](TObject*) { log_.push_back("item change"); };
  edit_->OnKeyDown = [this](TObject*, Word&, TShiftState) { log_.push_back("key down"); };
  edit_->OnEditing = [this](TObject*, bool&) { log_.push_back("editing"); };
  edit_->OnExit = [this](TObject*) { log_.push_back("exit"); };
  Focus();
  Type("ab");
  EXPECT_EQ(edit_->text, "ab");
  EXPECT_TRUE(edit_->ChangedSinceEnter());
  other_->SetFocus();
  Pump();
  // Typing "a" gives key down, editing, change, item change. Typing "b" gives the same without
  // editing, since permission to edit is asked once and not per character. Leaving validates the
  // whole text "ab" once, then posts it (value changed), and only then reports exit, so an exit
  // handler already sees the new value.
  EXPECT_EQ(log_, (Log{"key down", "editing", "change", "item change", "key down", "change",
                       "item change", "validate ab", "value changed", "exit"}));
  EXPECT_EQ(VarToStr(edit_->EditValue()), "ab");
  // Posting on leaving resets the mark. Without that, a later validation would run again for text
  // that has already been accepted.
  EXPECT_FALSE(edit_->ChangedSinceEnter());
}

TEST_F(CustomEditTest, ValidationRunsOncePerChangeAndOnlyAfterAChange) {
  LogEvents(edit_->Properties(), "");
  Focus();
  // Unchanged since entering: valid whatever the text says.
  edit_->text = "bad";
  EXPECT_TRUE(edit_->ValidateEdit(true));
  EXPECT_TRUE(log_.empty());
  Type("x");
  // Drops the "change" line of the typed character, so what remains is caused by validation alone.
  log_.clear();
  EXPECT_TRUE(edit_->ValidateEdit(true));
  // The second call returns true without asking the handler again, because the first one validated
  // and posted the text. The log therefore holds one pair of lines, not two.
  EXPECT_TRUE(edit_->ValidateEdit(true));
  EXPECT_EQ(log_, (Log{"validate badx", "value changed"}));
}

TEST_F(CustomEditTest, FailedValidationRaisesTheTextAndKeepsTheFocusOnLeaving) {
  LogEvents(edit_->Properties(), "");
  Focus();
  Type("bad");
  log_.clear();
  edit_->text = "bad";
  try {
    // The argument chooses how a failure is told: true raises the error with its text, false just
    // returns false. An error whose text was emptied by the handler is not raised even with true,
    // as the next test shows.
    edit_->ValidateEdit(true);
    ADD_FAILURE() << "no error";
  } catch (const EcxEditValidationError& e) {
    EXPECT_EQ(e.Message(), "Invalid input value. Use escape key to abandon changes");
  }
  EXPECT_FALSE(edit_->ValidateEdit(false));
  log_.clear();
  // Leaving with invalid text gives the focus back to the edit, and the error goes through the
  // application's handler, which is why it is found as the last log line and not caught here.
  other_->SetFocus();
  Pump();
  EXPECT_TRUE(edit_->Focused());
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "error: Invalid input value. Use escape key to abandon changes");
}

TEST_F(CustomEditTest, EditFreedWhileTheValidationErrorLetsMessagesRunIsLeftAlone) {
  bool destroyed = false;
  // Sets a local flag, because after the free nothing of the edit may be read to find out whether
  // it is gone.
  edit_->OnDestroyed = [&] { destroyed = true; };
  // The handler keeps the error silent (no text), so messages run; one of them frees the edit.
  HWND helper = AllocateHWnd([this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) edit_->Free();
    return 0;
  });
  edit_->Properties()->OnValidate = [&](TObject*, Variant&, String& text, bool& error) {
    error = true;
    text.clear();
    // Posted, not sent: the edit must still exist when this handler returns. The message is
    // delivered later, when ValidateEdit lets messages run after the silent error, and that is the
    // moment the edit is freed.
    PostMessage(helper, WM_USER + 1, 0, 0);
  };
  Focus();
  Type("q");
  // The call returns false although its own object was destroyed on the way. Code in ValidateEdit
  // that runs after messages were processed must not touch the edit before checking that it still
  // exists.
  EXPECT_FALSE(edit_->ValidateEdit(true));
  EXPECT_TRUE(destroyed);
  // The form no longer has this edit; the pointer is cleared so that nothing uses it by mistake.
  edit_ = nullptr;
  DeallocateHWnd(helper);
}

TEST_F(CustomEditTest, HeldChangeEventsFireOnceAtTheLastUnlockThatAsks) {
  LogEvents(edit_->Properties(), "");
  // Validation would add its own lines to the log, and only the change events are of interest
  // here.
  edit_->Properties()->OnValidate = nullptr;
  // Two locks need two unlocks. The inner unlock leaves one lock in place, so nothing fires. The
  // outer one decides: with notify false the two assignments "b" and "d" stay silent for good,
  // with notify true "a" and "c" together give a single "value changed".
  for (bool notify : {false, true}) {
    log_.clear();
    edit_->LockChangeEvents(true);
    edit_->LockChangeEvents(true);
    edit_->SetEditValue(Variant(String(notify ? "a" : "b")));
    edit_->SetEditValue(Variant(String(notify ? "c" : "d")));
    edit_->LockChangeEvents(false);
    EXPECT_TRUE(log_.empty());
    edit_->LockChangeEvents(false, notify);
    EXPECT_EQ(log_, notify ? Log{"value changed"} : Log{});
  }
}

TEST_F(CustomEditTest, UserChangesRefusedByReadOnlyOrEditingHandler) {
  struct Case {
    const char* name;
    bool read_only;
    bool refuse;
  };
  for (const Case& c : {Case{"read-only", true, false}, Case{"OnEditing refuses", false, true}}) {
    SCOPED_TRACE(c.name);
    edit_->SetEditValue(Variant(String("keep")));
    edit_->Properties()->SetReadOnly(c.read_only);
    // Keeps a refusal that is already in the flag and adds its own only in the second case. In the
    // read-only case the handler changes nothing, so the refusal there comes from the property
    // alone.
    edit_->OnEditing = [&](TObject*, bool& can) { can = can && !c.refuse; };
    // Makes Delete the clear key, so three ways of changing are tried: a character, Backspace and
    // clearing the value.
    edit_->Properties()->SetClearKey(ShortCut(VK_DELETE, {}));
    Focus();
    Type("z");
    S().PressKey(VK_BACK);
    S().PressKey(VK_DELETE);
    EXPECT_EQ(edit_->text, "keep");
    EXPECT_EQ(VarToStr(edit_->EditValue()), "keep");
    EXPECT_FALSE(edit_->ChangedSinceEnter());
    // Undone, and the edit left, so that the next case begins with an editable control and a fresh
    // entering.
    edit_->Properties()->SetReadOnly(false);
    other_->SetFocus();
    Pump();
  }
}

TEST_F(CustomEditTest, AssignmentDuringOnEditingIsIgnored) {
  // The assignment is made from inside the question whether editing may begin. If it took effect,
  // the text would not be just the typed "a".
  edit_->OnEditing = [&](TObject*, bool&) { edit_->SetEditValue(Variant(String("from handler"))); };
  Focus();
  Type("a");
  EXPECT_EQ(edit_->text, "a");
}

TEST_F(CustomEditTest, ClearKeyAndEscape) {
  edit_->SetEditValue(Variant(String("start")));
  edit_->Properties()->SetClearKey(ShortCut(VK_DELETE, {}));
  char32_t delivered = 0;
  // Records the last character that reached OnKeyPress. It is set back to 0 before Esc is pressed,
  // so a 0 afterwards proves that Esc's character was not delivered.
  edit_->OnKeyPress = [&](TObject*, char32_t& c) { delivered = c; };
  Focus();
  S().PressKey(VK_DELETE);
  // The clear key stores Null and not an empty string; the text shows empty in both cases, so the
  // value has to be checked by itself.
  EXPECT_TRUE(edit_->EditValue().IsNull());
  EXPECT_EQ(edit_->text, "");
  // Esc brings back the value saved on entering and its character is swallowed.
  Type("x");
  delivered = 0;
  S().PressKey(VK_ESCAPE);
  EXPECT_EQ(VarToStr(edit_->EditValue()), "start");
  EXPECT_EQ(edit_->text, "start");
  // Going back to "start" is not the same as never having changed: the modified flag stays set
  // after Esc.
  EXPECT_TRUE(edit_->ModifiedFlag());
  EXPECT_EQ(delivered, 0u);
}

TEST_F(CustomEditTest, EnterValidatesAndPostsWithValidateOnEnter) {
  LogEvents(edit_->Properties(), "");
  edit_->Properties()->SetValidateOnEnter(true);
  Focus();
  Type("v");
  log_.clear();
  // Enter takes the validate and post steps that leaving would take, but the focus stays, so the
  // handlers run while the edit is still active.
  S().PressKey(VK_RETURN);
  EXPECT_EQ(log_, (Log{"validate v", "value changed"}));
  EXPECT_EQ(VarToStr(edit_->EditValue()), "v");
  EXPECT_TRUE(edit_->Focused());
}

TEST_F(CustomEditTest, NavigationKeysGoToTheTrailingKeyEventAndTabMovesOn) {
  // In place every key reaches the edit: navigation keys and Tab go to the trailing event,
  // and Tab moves the focus on.
  auto* in_place = new TTestEdit(form_, true);
  in_place->SetBounds(10, 100, 120, 21);
  in_place->SetParent(form_);
  Log keys;
  // Logs virtual key codes as text: 33 is Page Up, 36 Home, 37 Left, 40 Down and 9 Tab.
  in_place->OnAfterKeyDown = [&](TObject*, Word& key, TShiftState) { keys.push_back(IntToStr(key)); };
  in_place->SetFocus();
  Pump();
  for (int vk : {VK_PRIOR, VK_HOME, VK_LEFT, VK_DOWN}) S().PressKey(vk);
  EXPECT_EQ(keys, (Log{"33", "36", "37", "40"}));
  EXPECT_TRUE(in_place->Focused());
  keys.clear();
  S().PressKey(VK_TAB);
  EXPECT_EQ(keys, (Log{"9"}));
  EXPECT_FALSE(in_place->Focused());
  in_place->Free();
}

TEST_F(CustomEditTest, ClickKeyClicksTheDefaultButtonOnce) {
  Log clicks;
  TcxEditButton* button = edit_->Properties()->Buttons()->AddButton();
  button->SetDefault(true);
  edit_->Properties()->OnButtonClick = [&](TObject*, Integer i) { clicks.push_back(IntToStr(i)); };
  Focus();
  // The key is used up by the click: one click of button 0 is logged and no character gets into
  // the text.
  S().PressKey(VK_RETURN, false, true);  // Ctrl+Enter, the default click key
  EXPECT_EQ(clicks, (Log{"0"}));
  EXPECT_EQ(edit_->text, "");
}

TEST_F(CustomEditTest, InPlacePostingFiresThePostEventOnly) {
  auto* in_place = new TTestEdit(form_, true);
  EXPECT_FALSE(in_place->AutoSize());
  Integer posts = 0;
  in_place->OnPostEditValue = [&](TObject*) { ++posts; };
  // Set by hand because nothing was typed. Posting must clear it and fire OnPostEditValue exactly
  // once.
  in_place->SetModifiedFlag(true);
  in_place->PostEditValue(false);
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(in_place->ModifiedFlag());
  in_place->Free();
}

TEST_F(CustomEditTest, RepositoryItemAcceptanceAndRemoval) {
  auto* wrong = new TcxEditRepositoryItem(form_);  // base properties: not a test kind
  try {
    // Refused because its properties are of the base class. The check has to come before the edit
    // changes anything: afterwards there is no item on the edit and no listener left on the
    // refused item, which would otherwise keep a reference to the edit.
    edit_->SetRepositoryItem(wrong);
    ADD_FAILURE() << "accepted";
  } catch (const EcxEditError& e) {
    EXPECT_EQ(e.Message(), "The repository item is not acceptable");
  }
  EXPECT_EQ(edit_->RepositoryItem(), nullptr);
  EXPECT_EQ(wrong->ListenerCount(), 0);
  auto* item = new TcxEditRepositoryItem(form_, TTestEditProperties::StaticClass());
  edit_->SetRepositoryItem(item);
  EXPECT_EQ(edit_->GetEffectiveProperties(), item->Properties());
  // While an item is in effect the edit's own properties have no default values provider.
  EXPECT_EQ(edit_->Properties()->DefaultValuesProvider(), nullptr);
  // Freeing an item that is in use must detach it from its listeners. The edit falls back to its
  // own properties and is not left pointing at the freed ones.
  item->Free();
  EXPECT_EQ(edit_->RepositoryItem(), nullptr);
  EXPECT_EQ(edit_->GetEffectiveProperties(), edit_->Properties());
}

TEST_F(CustomEditTest, ModalDialogClosedWithOkValidatesItsFocusedEditSilently) {
  for (const String& typed : {String("fine"), String("bad")}) {
    SCOPED_TRACE(typed);
    log_.clear();
    auto* dialog = new TForm(Application);
    dialog->SetBounds(150, 150, 200, 120);
    auto* edit = new TTestEdit(dialog);
    edit->SetBounds(10, 10, 100, 21);
    edit->SetParent(dialog);
    LogEvents(edit->Properties(), "");
    // ShowModal does not return until the dialog closes, so the typing is done from a message
    // posted beforehand and handled in the modal loop. The log is cleared just before the result
    // is set, so its first line must come from the closing.
    HWND helper = AllocateHWnd([&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
      if (msg == WM_USER + 2) {
        edit->SetFocus();
        S().TypeText(typed);
        log_.clear();
        dialog->SetModalResult(mrOk);
      }
      return 0;
    });
    PostMessage(helper, WM_USER + 2, 0, 0);
    // The dialog closes with mrOk for the invalid text as well. Closing validates once, keeps
    // "bad" out of the edit value (it stays empty) and raises nothing, so no "error" line may
    // appear.
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "validate " + typed);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "validate " + typed), 1);
    EXPECT_EQ(VarToStr(edit->EditValue()), typed == "bad" ? "" : typed);
    for (const String& line : log_) EXPECT_EQ(line.find("error"), String::npos) << line;
    DeallocateHWnd(helper);
    dialog->Free();
  }
}

TEST_F(CustomEditTest, ButtonPressedAndReleasedOverItselfClicksOnce) {
  Log events;
  edit_->ChangeAutoSize(false);  // the test kind measures no content
  edit_->SetBounds(10, 10, 120, 21);
  edit_->Properties()->Buttons()->AddButton()->SetKind(bkEllipsis);
  edit_->Properties()->OnButtonClick = [&](TObject*, Integer i) { events.push_back("click " + IntToStr(i)); };
  // Recalculates the view info so that the new button has bounds; the test takes its click point
  // from them.
  edit_->RefreshStateAtCursor(false);
  Pump();
  TcxCustomEditViewInfo* view_info = edit_->GetEditViewInfo();
  ASSERT_NE(view_info, nullptr);
  ASSERT_EQ(view_info->Buttons.size(), 1u);
  const TRect r = view_info->Buttons[0]->Bounds;
  ASSERT_FALSE(r.IsEmpty());
  const POINT inside{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  S().Snapshot(form_->Handle(), "editors_custom_edit_button.png", true);
  S().MouseDown(edit_->Handle(), inside);
  // The press only marks button 0. The click event comes with the release over the same button.
  EXPECT_EQ(edit_->PressedButton(), 0);
  EXPECT_TRUE(events.empty());
  S().MouseUp(edit_->Handle(), inside);
  EXPECT_EQ(events, (Log{"click 0"}));
  // Released away from the button: no click.
  events.clear();
  // Moves the clock past the double-click time. Without it the second press would count as the
  // second half of a double click, which takes another path.
  Advance(GetDoubleClickTime() + 10);
  S().MouseDown(edit_->Handle(), inside);
  // The point (2, 2) is within the edit but off the button, so the release reaches the edit and
  // still must not click. The pressed index goes back to -1, meaning none.
  S().MoveMouse(edit_->Handle(), POINT{2, 2});
  S().MouseUp(edit_->Handle(), POINT{2, 2});
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(edit_->PressedButton(), -1);
}

TEST_F(CustomEditTest, AutoSizeTakesTheMeasuredHeightAsTheAlignmentAllows) {
  edit_->SetBounds(10, 10, 120, 50);
  // The height that replaced the requested 50. It is read and not written as a constant because it
  // depends on the measured content.
  const Integer measured = edit_->Height();
  EXPECT_NE(measured, 50);
  edit_->SetBounds(10, 10, 120, 80);
  EXPECT_EQ(edit_->Height(), measured);
  EXPECT_EQ(edit_->Width(), 120);
  // Aligned to a side, or without auto size, the requested height stands.
  edit_->SetAlign(alLeft);
  edit_->SetBounds(10, 10, 120, 80);
  EXPECT_NE(edit_->Height(), measured);
  edit_->SetAlign(alNone);
  edit_->ChangeAutoSize(false);
  edit_->SetBounds(10, 10, 120, 50);
  EXPECT_EQ(edit_->Height(), 50);
  // Switching auto size on measures at once; no new SetBounds is needed to get from 50 back to the
  // measured height.
  edit_->ChangeAutoSize(true);
  EXPECT_EQ(edit_->Height(), measured);
}

TEST_F(CustomEditTest, HeightAndWidthInFormTextLeaveOutWhatAutoSizeDecides) {
  edit_->SetName("Edit1");
  edit_->SetBounds(10, 10, 130, 40);
  String text = WriteComponentToText(edit_);
  // The line break and two spaces pin the search to a property line of the component itself, so a
  // longer name ending in "Height" does not match. The width is written in both cases, because
  // auto size decides the height only.
  EXPECT_EQ(text.find("\n  Height ="), String::npos) << text;
  EXPECT_NE(text.find("\n  Width = 130"), String::npos) << text;
  edit_->ChangeAutoSize(false);
  edit_->SetBounds(10, 10, 130, 40);
  text = WriteComponentToText(edit_);
  EXPECT_NE(text.find("\n  Height = 40"), String::npos) << text;
}

TEST_F(CustomEditTest, DialogCharacterClicksTheButtonOfItsAccelerator) {
  Log clicks;
  TcxEditButtons* buttons = edit_->Properties()->Buttons();
  buttons->AddButton()->SetCaption("&Go");
  TcxEditButton* disabled = buttons->AddButton();
  disabled->SetCaption("&Stop");
  disabled->SetEnabled(false);
  edit_->Properties()->OnButtonClick = [&](TObject*, Integer i) { clicks.push_back(IntToStr(i)); };
  // The lower-case "g" matches the accelerator of "&Go". The answer 1 tells the sender that the
  // character was used; the disabled "&Stop" gives 0, so the search for a taker can go on.
  EXPECT_EQ(SendMessage(edit_->Handle(), CM_DIALOGCHAR, 'g', 0), 1);
  EXPECT_EQ(SendMessage(edit_->Handle(), CM_DIALOGCHAR, 's', 0), 0);
  EXPECT_EQ(clicks, (Log{"0"}));
}

// ---- in place ----------------------------------------------------------------------------------------

TEST_F(CustomEditTest, InplaceCacheKeepsOneEditorPerPropertiesAndReusesFreeOnes) {
  TcxInplaceEditList list;
  // Locals are destroyed in reverse order, so these properties go while the list still exists. The
  // list has to notice each one going and free the editor that was bound to it.
  TTestEditProperties shared(nullptr), other(nullptr);
  TcxCustomEdit* a = list.ObtainEdit(&shared);
  EXPECT_EQ(list.ObtainEdit(&shared), a);  // two columns, one properties object
  EXPECT_TRUE(a->InPlace());
  EXPECT_FALSE(a->Visible());
  EXPECT_NE(dynamic_cast<TTestEdit*>(a), nullptr);
  TcxCustomEdit* b = list.ObtainEdit(&other);
  EXPECT_NE(b, a);
  // A properties object that goes leaves a free editor, re-bound to the next of its class.
  {
    TTestEditProperties passing(nullptr);
    // Editor b loses its owner here and is taken over by "passing". When "passing" leaves the
    // block b becomes free again, and "next" finds it without a new editor being made.
    list.UnbindProperties(&other);
    EXPECT_EQ(list.ObtainEdit(&passing), b);
  }
  TTestEditProperties next(nullptr);
  EXPECT_EQ(list.FindBoundEdit(&next), b);
  EXPECT_EQ(list.ObtainEditOfClass(TTestEditProperties::StaticClass())->ClassType(),
            TTestEdit::StaticClass());
  // The editors are a for "shared", b for "next", and a third one, made because neither of the two
  // was free when an editor was asked for by class. Releasing the one of "next" leaves two.
  EXPECT_EQ(list.Count(), 3);
  list.ReleaseEdit(&next);
  EXPECT_EQ(list.Count(), 2);
  // Properties are copied into the editor at every obtaining, without change events.
  Integer changes = 0;
  a->Properties()->OnChange = [&](TObject*) { ++changes; };
  // Changing the shared object does not reach the editor by itself; the next ObtainEdit copies the
  // flag over, and the handler on the editor's properties must stay quiet while it does.
  shared.SetReadOnly(true);
  list.ObtainEdit(&shared);
  EXPECT_TRUE(a->Properties()->ReadOnly());
  EXPECT_EQ(changes, 0);
}

TEST_F(CustomEditTest, HostSequenceOverManyCellsUsesOneEditor) {
  TcxInplaceEditList list;
  TTestEditProperties properties(nullptr);
  Log events;
  properties.OnChange = [&](TObject*) { events.push_back("change"); };
  properties.OnEditValueChanged = [&](TObject*) { events.push_back("value changed"); };
  TcxCustomEdit* first = nullptr;
  TcxCustomEditData* data = nullptr;
  for (Integer cell = 0; cell < 2000; ++cell) {
    TcxCustomEdit* edit = list.ObtainEdit(&properties);
    if (!first) first = edit;
    ASSERT_EQ(edit, first);
    edit->SetParent(form_);
    edit->SetBounds(10, 150, 100, 20);
    // The lock goes on before the value is written and comes off without notice, so loading a cell
    // looks different from a user's change. With a notifying unlock the events list would fill
    // with "value changed" lines.
    edit->LockChangeEvents(true, true);
    edit->WriteEditValue(Variant(IntToStr(cell)));
    edit->LockChangeEvents(false, false);
    edit->SelectWholeText();
    // Cells 0, 500, 1000 and 1500 are also activated and left, to show that taking the focus
    // between loads neither makes a second editor nor fires events.
    if (cell % 500 == 0) {
      edit->ActivateInPlace(data);
      EXPECT_TRUE(edit->Focused());
      EXPECT_TRUE(edit->DeactivateInPlace());
    }
    edit->SetParent(nullptr);
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(events.empty());  // loading a cell fires no change events
}

TEST_F(CustomEditTest, ActivatingCharacterIsTypedOnce) {
  TcxInplaceEditList list;
  TTestEditProperties properties(nullptr);
  // The cast holds because the container class of TTestEditProperties is TTestEdit. It is needed
  // to read the "text" member of the test kind.
  auto* edit = static_cast<TTestEdit*>(list.ObtainEdit(&properties));
  edit->SetParent(form_);
  edit->SetBounds(10, 150, 100, 20);
  edit->WriteEditValue(Variant(String("")));
  TcxCustomEditData* data = nullptr;
  // The character that opens the cell has to arrive in the editor after it got the focus. Exactly
  // "k" is expected: an empty text means it was lost, "kk" that it was typed twice.
  edit->ActivateByKey(U'k', data);
  Pump();
  EXPECT_EQ(edit->text, "k");
  EXPECT_TRUE(edit->Focused());
  edit->SetParent(nullptr);
}

TEST_F(CustomEditTest, ActivatingClickAndTheNextFormADoubleClick) {
  TcxInplaceEditList list;
  TTestEditProperties properties(nullptr);
  TcxCustomEdit* edit = list.ObtainEdit(&properties);
  edit->SetParent(form_);
  edit->SetBounds(10, 150, 100, 20);
  Integer double_clicks = 0;
  edit->OnDblClick = [&](TObject*) { ++double_clicks; };
  TcxCustomEditData* data = nullptr;
  // The edit stands at (10, 150), so (20, 155) is the point (10, 5) inside it, the same one that
  // is clicked next. The click that activated the cell went to the host, so the edit has to count
  // it as the first of a pair.
  edit->ActivateByMouse(TShiftState{}, 20, 155, data);  // the button is already up
  EXPECT_TRUE(edit->DoubleClickTimer()->Enabled());
  S().Click(edit->Handle(), POINT{10, 5});
  EXPECT_EQ(double_clicks, 1);
  // Once the double-click time is over, a click is a click.
  edit->ActivateByMouse(TShiftState{}, 20, 155, data);
  Advance(GetDoubleClickTime() + 10);
  S().Click(edit->Handle(), POINT{10, 5});
  EXPECT_EQ(double_clicks, 1);
  edit->SetParent(nullptr);
}

TEST_F(CustomEditTest, DeactivationRefusedOnInvalidText) {
  TcxInplaceEditList list;
  TTestEditProperties properties(nullptr);
  auto* edit = static_cast<TTestEdit*>(list.ObtainEdit(&properties));
  // Set on the editor's own properties after it was obtained, so it applies to this editor without
  // touching the properties object of the caller.
  edit->Properties()->OnValidate = [](TObject*, Variant& v, String& text, bool& error) {
    error = VarToStr(v) == "bad";
    text.clear();  // a silent refusal
  };
  edit->SetParent(form_);
  edit->SetBounds(10, 150, 100, 20);
  TcxCustomEditData* data = nullptr;
  // The opening "b" and the typed "ad" make "bad", so the refused text comes partly from the
  // activation.
  edit->ActivateByKey(U'b', data);
  S().TypeText("ad");
  EXPECT_EQ(edit->text, "bad");
  // A refusal leaves the editor active with its focus, which lets the user correct the text. After
  // the correction the same call succeeds and the value read back is "ok" alone.
  EXPECT_FALSE(edit->DeactivateInPlace());
  EXPECT_TRUE(edit->Focused());
  S().PressKey(VK_BACK);
  S().TypeText("ok");
  EXPECT_TRUE(edit->DeactivateInPlace());
  EXPECT_EQ(VarToStr(edit->ReadEditValue()), "ok");
  edit->SetParent(nullptr);
}

// ---- the editor control's view data, loading and input -----------------------------------------

TEST_F(CustomEditTest, ViewDataOfAnEditorLaysOutWithItsActiveStyleAndState) {
  edit_->ChangeAutoSize(false);  // the test kind measures no content
  edit_->SetBounds(10, 10, 120, 21);
  edit_->Style()->SetColor(clAqua);
  edit_->StyleFocused()->SetColor(clYellow);
  // A view data made for the normal style takes the edit's style of its current state.
  std::unique_ptr<TcxCustomEditViewData> data(edit_->Properties()->CreateViewData(
      static_cast<TcxCustomEditStyle*>(edit_->Style()), false));
  data->Edit = edit_;
  TcxCustomEditViewInfo vi;
  Focus();
  data->CalculateViewInfo(SharedScreenCanvas(), edit_->ClientRect(), TPoint(-1, -1), 0, {}, &vi, false);
  EXPECT_EQ(vi.FillColor, clYellow);
  EXPECT_EQ(vi.Edit, edit_);
  EXPECT_TRUE(data->IsFocusedState());
  // The edit's own view info follows its focus.
  EXPECT_EQ(edit_->GetEditViewInfo()->FillColor, clYellow);
  other_->SetFocus();
  Pump();
  EXPECT_EQ(edit_->GetEditViewInfo()->FillColor, clAqua);
  // The same object answers differently without being recalculated, so the focused state is read
  // from the edit at the time of asking.
  EXPECT_FALSE(data->IsFocusedState());
  // A held mouse button keeps the edit hot only while the edit has the capture.
  std::unique_ptr<TcxCustomEditViewData> own(edit_->CreateViewData());
  // The point (5, 5) lies inside the edit and the left button is down, but nothing has captured
  // the mouse. The press may have begun in another control, so the edit is not hot until
  // SetCapture makes it the owner of the drag.
  own->CalculateViewInfo(SharedScreenCanvas(), edit_->ClientRect(), TPoint(5, 5), 0,
                         TShiftState{ssLeft}, &vi, false);
  EXPECT_FALSE(vi.StateFlags.Contains(csfHot));
  SetCapture(edit_->Handle());
  own->CalculateViewInfo(SharedScreenCanvas(), edit_->ClientRect(), TPoint(5, 5), 0,
                         TShiftState{ssLeft}, &vi, false);
  EXPECT_TRUE(vi.StateFlags.Contains(csfHot));
  // Capture is shared by the whole thread, so it is given back before the edit and the form are
  // torn down.
  ReleaseCapture();
}

// A mouse move that only changes a button's state repaints that button alone.
TEST_F(CustomEditTest, MouseRefreshRepaintsOnlyWhatChanged) {
  edit_->ChangeAutoSize(false);
  edit_->SetBounds(10, 10, 120, 21);
  edit_->Properties()->Buttons()->AddButton()->SetKind(bkEllipsis);
  edit_->Properties()->SetClearKey(ShortCut(VK_DELETE, TShiftState{ssCtrl}));
  EXPECT_TRUE(edit_->IsEditorKey(VK_DELETE, TShiftState{ssCtrl}));
  EXPECT_FALSE(edit_->IsEditorKey(VK_DELETE, {}));
  // Sets the starting state, mouse over the edit but off the button, so that the next refresh
  // differs only in the button.
  edit_->RefreshState(TPoint(5, 5), 0, {}, true);
  Pump();
  const TRect button = edit_->GetEditViewInfo()->Buttons[0]->Bounds;
  // Empties the update region. What GetUpdateRgn returns later was then invalidated by the refresh
  // that follows and not by earlier painting.
  ValidateRect(edit_->Handle(), nullptr);
  edit_->RefreshState(TPoint(button.Left + 2, 5), 0, {}, true);
  // GetUpdateRgn fills an existing region and does not create one, so an empty one is made here.
  // It is used for both checks and deleted at the end.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(edit_->Handle(), rgn, FALSE);
  RECT box;
  GetRgnBox(rgn, &box);
  EXPECT_EQ(TRect(box), button);
  // Nothing changed: nothing repainted.
  ValidateRect(edit_->Handle(), nullptr);
  // One pixel further but still over the same button: no state changes, so nothing may be
  // invalidated. A repaint per mouse move would show here as a non-empty region.
  edit_->RefreshState(TPoint(button.Left + 3, 6), 0, {}, true);
  GetUpdateRgn(edit_->Handle(), rgn, FALSE);
  EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
  DeleteObject(rgn);
}

TEST_F(CustomEditTest, FrameStylesStreamingAndThemesFollowTheEditsKind) {
  edit_->ChangeAutoSize(false);
  edit_->SetBounds(10, 10, 120, 30);
  edit_->Style()->SetTransparentBorder(false);
  edit_->Style()->SetBorderStyle(ebs3D);
  edit_->Style()->SetEdges(TcxBorders{bLeft, bBottom});
  edit_->RefreshStateAtCursor(false);
  TRect extent;
  edit_->FrameExtent(extent);
  // The 3D border is two pixels wide and only the left and bottom edges are on, so the extent is 2
  // at the left, 0 at the top and right, and 2 at the bottom.
  EXPECT_EQ(extent, TRect(2, 0, 0, 2));
  // The button and popup values are not written with an edit's style.
  auto* style = static_cast<TcxCustomEditStyle*>(edit_->Style());
  style->SetButtonStyle(btsFlat);
  EXPECT_FALSE(style->IsValueStored(svButtonStyle));
  EXPECT_TRUE(style->IsValueStored(svBorderStyle));
  // Themes: only with a native look whose edit visual style opens.
  EXPECT_FALSE(edit_->UsesThemes());
  edit_->Style()->LookAndFeel()->SetNativeStyle(true);
  EXPECT_FALSE(edit_->UsesThemes());  // no visual styles installed
  TdxScriptedThemeLibrary engine;
  InstallThemeLibrary(&engine);
  EXPECT_TRUE(edit_->UsesThemes());
  // The library is a local object, so it is uninstalled before it goes out of scope; otherwise
  // later painting would use a destroyed engine.
  InstallThemeLibrary(nullptr);
}

TEST_F(CustomEditTest, MeasuringObeysAStandaloneEditorsConstraints) {
  edit_->Constraints()->SetMinHeight(40);
  edit_->Constraints()->SetMinWidth(60);
  std::unique_ptr<TcxCustomEditViewData> data(edit_->CreateViewData());
  TSize size;
  MeasureEditValueExtent(data.get(), SharedScreenCanvas(), Variant(), TcxEditSizeProperties{},
                         nullptr, size);
  // The empty value measures smaller than both minimums, so the result is exactly the constraints,
  // 60 by 40. The second measuring without an edit falls below both, which proves that the numbers
  // came from the control.
  EXPECT_EQ(size, TSize(60, 40));
  // A cell's view data (no editor control) is not constrained.
  data->Edit = nullptr;
  MeasureEditValueExtent(data.get(), SharedScreenCanvas(), Variant(), TcxEditSizeProperties{},
                         nullptr, size);
  EXPECT_LT(size.cx, 60);
  EXPECT_LT(size.cy, 40);
}

// The dots of a pressed ellipsis button move one pixel right and down in an editor control
// (its content metrics ask for it), never in a cell.
TEST_F(CustomEditTest, PressedButtonSymbolShiftsOnlyInAnEditorControl) {
  TBitmap bitmap{kStandalone};
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(30, 30);
  TcxCanvas canvas(bitmap.Canvas());
  TcxCustomEditViewInfo vi;
  vi.SetButtonCount(1);
  auto& b = *vi.Buttons[0];
  b.Kind = bkEllipsis;
  b.Style = bts3D;
  b.State = ebsPressed;
  b.Bounds = b.VisibleBounds = TRect(0, 0, 20, 20);
  ASSERT_TRUE(edit_->CachedContentMetrics().Flags & 2);
  const COLORREF dot = ColorToRGB(clBtnText);
  for (TcxCustomEdit* edit : {static_cast<TcxCustomEdit*>(nullptr), static_cast<TcxCustomEdit*>(edit_)}) {
    // Both passes draw on the same bitmap, so the dots of the first must be wiped before the
    // second.
    FillRectWithColor(&canvas, TRect(0, 0, 30, 30), clWhite);
    vi.Edit = edit;
    vi.DrawButtons(&canvas);
    // Content (2, 2, 18, 18): dots of side 2 from x 5, y 9; shifted from x 6, y 10.
    const Integer shift = edit ? 1 : 0;
    EXPECT_EQ(GetPixel(canvas.DeviceContext(), 5 + shift, 9 + shift), dot) << shift;
    // Checks a pixel that is dark only with the other shift. Without a shift it is (6, 11), below
    // dots that end at y 10; with the shift it is (5, 10), left of dots that begin at x 6. The
    // first check alone could pass for both positions, as the two sets of dots overlap.
    EXPECT_NE(GetPixel(canvas.DeviceContext(), 5 + 1 - shift, 9 + 1 - shift + 1), dot) << shift;
  }
}

TEST_F(CustomEditTest, InplaceEditMeasuresItsContentMetricsOnce) {
  TFreePtr<TCountingEdit> in_place(new TCountingEdit(nullptr, true));
  std::unique_ptr<TcxCustomEditViewData> a(in_place->CreateViewData()), b(in_place->CreateViewData());
  // The counter gives a new number at each making, so equal numbers mean that the metrics were
  // taken from the edit's cache and not measured again.
  EXPECT_EQ(a->ContentMetrics.ExtraTextWidth, in_place->CachedContentMetrics().ExtraTextWidth);
  EXPECT_EQ(b->ContentMetrics.ExtraTextWidth, a->ContentMetrics.ExtraTextWidth);
  // A standalone edit lays out with fresh metrics.
  TFreePtr<TCountingEdit> standalone(new TCountingEdit(nullptr, false));
  std::unique_ptr<TcxCustomEditViewData> c(standalone->CreateViewData()), d(standalone->CreateViewData());
  EXPECT_NE(c->ContentMetrics.ExtraTextWidth, d->ContentMetrics.ExtraTextWidth);
}

TEST_F(CustomEditTest, MouseWheelInPlaceNeedsCtrlUnlessThePropertiesAllowIt) {
  TcxInplaceEditList list;
  TTestEditProperties properties(nullptr);
  properties.SetUseMouseWheel(false);
  TcxCustomEdit* in_place = list.ObtainEdit(&properties);
  const TShiftState ctrl{ssCtrl};
  EXPECT_FALSE(in_place->AcceptsMouseWheel({}));
  EXPECT_TRUE(in_place->AcceptsMouseWheel(ctrl));
  properties.SetUseMouseWheel(true);
  // The editor works on a copy of the properties. Obtaining it again brings the changed flag over;
  // the editor itself stays the same.
  list.ObtainEdit(&properties);
  EXPECT_TRUE(in_place->AcceptsMouseWheel({}));
  // For a standalone edit the property does not matter: it takes the wheel without Ctrl even when
  // the flag is off.
  edit_->Properties()->SetUseMouseWheel(false);
  EXPECT_TRUE(edit_->AcceptsMouseWheel({}));
  // The unit start put the wheel cursor at its number.
  EXPECT_NE(Screen->Cursors(crcxEditMouseWheel), Screen->Cursors(crDefault));
}

TEST_F(CustomEditTest, DoubleClickOverAButtonPressesItAgain) {
  Log events;
  edit_->ChangeAutoSize(false);
  edit_->SetBounds(10, 10, 120, 21);
  edit_->Properties()->Buttons()->AddButton()->SetKind(bkEllipsis);
  edit_->Properties()->OnButtonClick = [&](TObject*, Integer i) { events.push_back("button " + IntToStr(i)); };
  edit_->OnDblClick = [&](TObject*) { events.push_back("double click"); };
  edit_->RefreshStateAtCursor(false);
  Pump();
  const TRect r = edit_->GetEditViewInfo()->Buttons[0]->Bounds;
  const POINT inside{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  EXPECT_EQ(edit_->ButtonAt(TPoint(inside.X, inside.Y)), 0);
  EXPECT_EQ(edit_->ButtonAt(TPoint(2, 2)), -1);
  S().DoubleClick(edit_->Handle(), inside);
  // The second press of a fast pair arrives as a double click. Over a button it counts as another
  // press, so quick clicking loses none, and OnDblClick stays silent.
  EXPECT_EQ(events, (Log{"button 0", "button 0"}));
  events.clear();
  // Separates the two pairs in time, so that the first click at (2, 2) is not joined to the clicks
  // on the button.
  Advance(GetDoubleClickTime() + 10);
  S().DoubleClick(edit_->Handle(), POINT{2, 2});
  EXPECT_EQ(events, (Log{"double click"}));
}

TEST_F(CustomEditTest, HeightAndWidthRoundTripThroughFormText) {
  RegisterClass(TFormTextEdit::StaticClass());
  // The fixture's edit is replaced by one of the registered class, and edit_ is pointed at the new
  // one at once so that it never refers to a freed control.
  edit_->Free();
  edit_ = new TFormTextEdit(form_);
  edit_->SetParent(form_);
  edit_->SetName("Edit1");
  edit_->ChangeAutoSize(false);
  edit_->SetBounds(10, 10, 130, 40);
  const String fixed = WriteComponentToText(edit_);
  edit_->ChangeAutoSize(true);
  edit_->SetBounds(10, 10, 140, 40);
  const Integer measured = edit_->Height();
  // This text holds the width 140 but no height, so an edit loaded from it has to measure its own
  // and arrive at the same number as the original. The text called "fixed" carries both 130 and
  // 40.
  const String automatic = WriteComponentToText(edit_);
  auto* copy = new TFormTextEdit(form_);
  copy->ChangeAutoSize(false);
  ReadComponentFromText(copy, fixed);
  EXPECT_EQ(copy->Width(), 130);
  EXPECT_EQ(copy->Height(), 40);
  auto* sized = new TFormTextEdit(form_);
  sized->SetParent(form_);
  ReadComponentFromText(sized, automatic);
  EXPECT_EQ(sized->Width(), 140);
  EXPECT_EQ(sized->Height(), measured);
  // Loaded hooks the own properties again: their changes reach the edit.
  EXPECT_FALSE(sized->Transparent());
  sized->Properties()->SetTransparent(true);
  EXPECT_TRUE(sized->Transparent());
}

TEST_F(CustomEditTest, ShownAgainAnAutoSizedEditMeasuresWhatChangedMeanwhile) {
  auto* hidden = new TForm(Application);
  auto* edit = new TTestEdit(hidden);
  edit->SetParent(hidden);
  edit->SetBounds(0, 0, 100, 20);
  const Integer before = edit->Height();
  TcxEditButton* button = edit->Properties()->Buttons()->AddButton();
  button->SetKind(bkGlyph);
  // The glyph alone is 20 pixels higher than the whole edit was, so the edit must grow past that
  // once it is shown. The change is made while the form is hidden, and the measuring has to be
  // made up for on showing.
  button->Glyph()->SetSize(10, before + 20);
  hidden->Show();
  Pump();
  EXPECT_GT(edit->Height(), before + 20);
  hidden->Free();
}

TEST_F(CustomEditTest, ShownInPlaceEditStandsForItsHostInTheTabOrder) {
  auto* host = new TPanel(form_);
  host->SetParent(form_);
  host->SetBounds(200, 10, 150, 100);
  TcxInplaceEditList list;
  TTestEditProperties properties(nullptr);
  TcxCustomEdit* in_place = list.ObtainEdit(&properties);
  in_place->SetParent(host);
  std::vector<TWinControl*> order;
  form_->GetTabOrderList(order);
  EXPECT_NE(std::find(order.begin(), order.end(), host), order.end());  // hidden: the host stays
  in_place->SetVisible(true);
  // Emptied first, so the second check sees only the new listing and not the host left over from
  // the first.
  order.clear();
  form_->GetTabOrderList(order);
  EXPECT_EQ(std::find(order.begin(), order.end(), host), order.end());
  EXPECT_NE(std::find(order.begin(), order.end(), in_place), order.end());
  in_place->SetParent(nullptr);
}

// A transparent standalone edit's background is what lies under it; one that uses its
// parent's themed background asks the parent for it.
TEST_F(CustomEditTest, TransparentEditBackgroundIsTheParentUnderIt) {
  form_->SetColor(clLime);
  edit_->RefreshStateAtCursor(false);
  TcxCustomEditViewInfo* vi = edit_->GetEditViewInfo();
  // The mode follows the edit's settings: 1 while it paints its own background, 4 when it is
  // transparent, 5 for the themed kind. The same view info pointer is used across the change, so
  // SetTransparent has to update it in place.
  EXPECT_EQ(vi->GetBackgroundMode(), 1);
  edit_->SetTransparent(true);
  EXPECT_EQ(vi->GetBackgroundMode(), 4);
  TBitmap bitmap{kStandalone};
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(40, 20);
  TcxCanvas canvas(bitmap.Canvas());
  // Red is neither the edit's nor the form's color, so a lime pixel afterwards can only come from
  // the background that was drawn.
  FillRectWithColor(&canvas, TRect(0, 0, 40, 20), clRed);
  vi->DrawBackgroundPart(&canvas, TRect(0, 0, 40, 20), TRect(), false);
  EXPECT_EQ(GetPixel(canvas.DeviceContext(), 20, 10), ColorToRGB(clLime));
  edit_->SetTransparent(false);
  auto* themed = new TThemedBackgroundEdit(form_);
  themed->SetParent(form_);
  themed->RefreshStateAtCursor(false);
  EXPECT_EQ(themed->GetEditViewInfo()->GetBackgroundMode(), 5);
}

// Transparent check boxes, radio buttons and group boxes show their parent under them.
TEST_F(CustomEditTest, TransparentBoxesShowTheParentUnderThem) {
  // The fixture initializes the edit library only; the radio button is made further down, so its
  // unit is started here first.
  InitializeCxRadioGroup();
  auto* panel = new TPanel(form_);
  panel->SetBounds(10, 200, 360, 120);
  // The panel would otherwise take its background from its parent, and the red that the
  // transparent cases look for might not be there.
  panel->SetParentBackground(false);
  panel->SetColor(clRed);
  panel->SetParent(form_);
  struct Kind {
    const char* name;
    std::function<TWinControl*(bool)> make;
  };
  const Kind kinds[] = {
      {"check box",
       [&](bool transparent) -> TWinControl* {
         auto* c = new TcxCheckBox(form_);
         c->SetCaption("box");
         c->Style()->SetColor(clLime);
         c->SetTransparent(transparent);
         return c;
       }},
      {"radio button",
       [&](bool transparent) -> TWinControl* {
         auto* c = new TcxRadioButton(form_);
         c->SetCaption("button");
         c->SetColor(clLime);
         c->SetTransparent(transparent);
         return c;
       }},
      {"group box",
       [&](bool transparent) -> TWinControl* {
         auto* c = new TcxGroupBox(form_);
         c->SetCaption("group");
         c->Style()->SetColor(clLime);
         c->SetTransparent(transparent);
         return c;
       }},
  };
  for (const Kind& k : kinds)
    for (bool transparent : {false, true}) {
      SCOPED_TRACE(String(k.name) + (transparent ? ", transparent" : ""));
      TWinControl* c = k.make(transparent);
      c->SetBounds(10, 10, 150, 60);
      c->SetParent(panel);
      Pump();
      TSurface pixels;
      ASSERT_TRUE(THeadlessBackend::CopyWindowPixels(c->Handle(), pixels, true));
      // Bottom right: clear of the mark, the caption and the frame.
      const COLORREF at = PixelToColorRef(pixels.At(c->ClientWidth() - 5, c->ClientHeight() - 5) & 0xFFFFFF);
      EXPECT_EQ(at, ColorToRGB(transparent ? clRed : clLime));
      // Freed at once, because the next control is placed at the same spot on the panel and must
      // have nothing but the panel under it.
      c->Free();
    }
  panel->Free();
}

TEST_F(CustomEditTest, CopiesOfADataBoundEditShowTheStoredValue) {
  auto* edit = new TStorageTextEdit(form_);
  edit->SetParent(form_);
  edit->ChangeAutoSize(false);
  edit->SetBounds(10, 120, 120, 24);
  edit->Style()->SetColor(clWhite);
  Pump();
  TBitmap bitmap{kStandalone};
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(120, 24);
  // Counts pixels whose three channels add up to less than 200, leaving out a margin of 3 on each
  // side so that the border does not count. That is 18 rows of 114 pixels; on the white background
  // only text is dark.
  auto dark_pixels = [&] {
    Integer count = 0;
    for (Integer y = 3; y < 21; ++y)
      for (Integer x = 3; x < 117; ++x) {
        const COLORREF c = GetPixel(bitmap.Canvas()->Handle(), x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++count;
      }
    return count;
  };
  TcxCanvas canvas(bitmap.Canvas());
  FillRectWithColor(&canvas, TRect(0, 0, 120, 24), clWhite);
  edit->PaintTo(bitmap.Canvas()->Handle(), 0, 0);
  EXPECT_EQ(dark_pixels(), 0);  // the live edit shows no value of its own
  // Marks the painting as a copy, which makes the edit ask its binding for the stored value. The
  // flag is taken off right after, or the live edit would go on painting like a copy.
  edit->ControlState().Include(csPaintCopy);
  edit->PaintTo(bitmap.Canvas()->Handle(), 0, 0);
  edit->ControlState().Exclude(csPaintCopy);
  EXPECT_GT(dark_pixels(), 20);
  bitmap.SaveToPngFile(testing_support::SheetPath("editors_paint_copy.png"));
  // A copy paints every part of an edit, the inner edit of a text edit too.
  auto* text_edit = new TcxTextEdit(form_);
  text_edit->SetParent(form_);
  EXPECT_TRUE(text_edit->ControlStyle().Contains(csReplicatable));
  ASSERT_TRUE(text_edit->InnerControl());
  EXPECT_TRUE(text_edit->InnerControl()->ControlStyle().Contains(csReplicatable));
}

TEST_F(CustomEditTest, FilterValueEditorsArePreparedForTheirProperties) {
  TTestEditProperties source(nullptr);
  // Read-only, a button and a change handler are the things a filter's value editor must not
  // inherit. The loop below checks that each is gone and that Enter validates, for the editor made
  // alone and for the listed one.
  source.SetReadOnly(true);
  source.Buttons()->AddButton();
  source.OnChange = [](TObject*) {};
  // Without a list: a new editor; with one: the list's free editor of the class, kept.
  TcxInplaceEditList list;
  // Made without a list, so it belongs to the caller and is freed at the end. The editor obtained
  // with the list stays the list's own and must not be freed here.
  TcxCustomEdit* own = CreateFilterEdit(TTestFilterHelper::StaticClass(), &source);
  TcxCustomEdit* listed = CreateFilterEdit(TTestFilterHelper::StaticClass(), &source, &list);
  EXPECT_EQ(CreateFilterEdit(TTestFilterHelper::StaticClass(), &source, &list), listed);
  EXPECT_EQ(list.Count(), 1);
  TcxCustomEdit* text_edit = CreateFilterEdit(TcxFilterTextEditHelper::StaticClass(), &source);
  EXPECT_EQ(text_edit->ClassType(), TcxTextEdit::StaticClass());
  text_edit->Free();
  for (TcxCustomEdit* edit : {own, listed}) {
    ASSERT_NE(dynamic_cast<TTestEdit*>(edit), nullptr);
    TcxCustomEditProperties* p = edit->GetEffectiveProperties();
    EXPECT_FALSE(p->ReadOnly());
    EXPECT_TRUE(p->ValidateOnEnter());
    EXPECT_EQ(p->Buttons()->Count(), 0);
    EXPECT_FALSE(bool(p->OnChange));
  }
  // The text helper writes the value into the editor and reads it back with its text.
  TcxTextEditProperties text_properties(nullptr);
  const TcxCustomFilterEditHelper* helper = FilterEditHelper(TTestFilterHelper::StaticClass());
  // The number goes in as an Integer and is compared as text on the way out, since a text editor
  // may hand back a string.
  helper->ApplyFilterValue(own, &text_properties, Variant(Integer(42)));
  Variant value;
  String display;
  helper->GetFilterValue(own, &text_properties, value, display);
  EXPECT_EQ(VarToStr(value), "42");
  EXPECT_EQ(display, "42");
  own->Free();
}

}  // namespace

// The editor model: content alignment, edit buttons, edit styles and the editor properties
// with the default-values provider.
#include "editors/cxEdit.h"

#include "data/cxFilterConsts.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korvan;

namespace {

// A horizontal value is kept apart from the fact that it was assigned. Setting the current value
// therefore counts as a change the first time, and again after the assignment is cleared, but not
// in between: the counter goes 1, 1, 2, 3.
TEST(EditAlignmentTest, HorzAssignmentAndNotifications) {
  TcxEditAlignment a(nullptr);
  int changes = 0;
  a.OnChanged = [&](TObject*) { ++changes; };
  EXPECT_FALSE(a.ShouldStoreHorz());
  a.SetHorz(taLeftJustify);  // the current value, but not assigned yet: assigns
  EXPECT_TRUE(a.ShouldStoreHorz());
  EXPECT_EQ(changes, 1);
  a.SetHorz(taLeftJustify);
  EXPECT_EQ(changes, 1);
  a.ClearHorzAssignment();
  EXPECT_FALSE(a.ShouldStoreHorz());
  EXPECT_EQ(changes, 2);
  a.SetHorz(taLeftJustify);
  EXPECT_EQ(changes, 3);
  // The vertical side differs: setting its current value reports nothing.
  a.SetVert(taTopJustify);
  EXPECT_EQ(changes, 3);
  a.SetVert(taVCenter);
  EXPECT_TRUE(a.ShouldStoreVert());
  TcxEditAlignment b(nullptr);
  // The copy takes the assigned state as well as the value. Here left is also the unassigned
  // value, so only the flag can show it.
  b.Assign(&a);
  EXPECT_TRUE(b.IsHorzAssigned());
  EXPECT_EQ(b.Vert(), taVCenter);
}

// Follows two buttons through one collection that reports each change of a button through its own
// OnChange.
TEST(EditButtonsTest, DefaultWidthAssignAndChanges) {
  TcxEditButtons buttons(nullptr);
  int changes = 0;
  buttons.OnChange = [&](TObject*) { ++changes; };
  TcxEditButton* a = buttons.AddButton();
  TcxEditButton* b = buttons.AddButton();
  EXPECT_EQ(a->Kind(), bkDown);
  EXPECT_EQ(a->ContentAlignment(), taCenter);
  // Adding the buttons may have reported changes too, so the count starts again here.
  changes = 0;
  a->SetDefault(true);
  // At most one button is the default. Making b the default clears a within the same report, so
  // the three calls on Default give three reports, not four.
  b->SetDefault(true);
  EXPECT_FALSE(a->Default());
  EXPECT_TRUE(b->Default());
  // Clearing b does not hand the default back to a.
  b->SetDefault(false);
  EXPECT_FALSE(a->Default());
  EXPECT_EQ(changes, 3);
  // A negative width is raised to 0.
  a->SetWidth(-5);
  EXPECT_EQ(a->Width(), 0);
  a->SetWidth(20);
  // A single ampersand marks the access key and is dropped from the visible text, while a doubled
  // one shows as one: "&Open && go" reads "Open & go".
  a->SetCaption("&Open && go");
  EXPECT_EQ(a->VisibleCaption(), "Open & go");
  b->SetVisible(false);
  EXPECT_EQ(buttons.VisibleCount(), 1);
  EXPECT_FALSE(a->HasGlyph());
  // The glyph object can be reached before there is a glyph; it counts as one once it has a size.
  a->Glyph()->SetSize(8, 8);
  EXPECT_TRUE(a->HasGlyph());
  changes = 0;
  b->Assign(a);
  EXPECT_EQ(changes, 1);  // one report for the whole copy
  EXPECT_EQ(b->Width(), 20);
  EXPECT_EQ(b->Caption(), "&Open && go");
  // b was hidden above, so being visible now shows that the copy took that value over as well.
  EXPECT_TRUE(b->Visible());
  EXPECT_EQ(b->Glyph()->Width(), 8);
  // Assigning null empties the glyph.
  b->SetGlyph(nullptr);
  EXPECT_FALSE(b->HasGlyph());
}

// A state style looks for a value in itself first and then in its parent. Setting the button style
// on hot therefore leaves base at bts3D.
TEST(EditStyleTest, ValuesResolveThroughStylesAndController) {
  TcxEditStyle base(nullptr, false);
  TcxEditStyle hot(nullptr, false, &base, cssHot);
  EXPECT_EQ(base.ButtonStyle(), btsDefault);
  base.SetButtonStyle(bts3D);
  EXPECT_EQ(hot.ButtonStyle(), bts3D);  // the parent's value
  hot.SetButtonStyle(btsFlat);
  EXPECT_EQ(hot.ButtonStyle(), btsFlat);
  EXPECT_EQ(base.ButtonStyle(), bts3D);
  // Base-only values set on a state style land in the base style.
  hot.SetButtonTransparency(ebtAlways);
  EXPECT_EQ(base.ButtonTransparency(), ebtAlways);
  EXPECT_TRUE(base.AssignedValues().Contains(svButtonTransparency));
  EXPECT_FALSE(hot.AssignedValues().Contains(svButtonTransparency));
  hot.SetPopupBorderStyle(epbsFlat);
  EXPECT_EQ(base.PopupBorderStyle(), epbsFlat);
  hot.SetGradientButtons(true);
  EXPECT_TRUE(base.GradientButtons());
  // Nothing has set this one yet, so true is its default.
  EXPECT_TRUE(hot.PopupCloseButton());
  hot.SetPopupCloseButton(false);
  EXPECT_FALSE(base.PopupCloseButton());
  String name;
  // The numbers run from 0 to 13 and include those of the inherited values, such as Color at 2.
  // For 14 the call returns false, which agrees with the count of 14.
  EXPECT_TRUE(base.StyleValueNameOf(13, name));
  EXPECT_EQ(name, "GradientButtons");
  EXPECT_TRUE(base.StyleValueNameOf(2, name));
  EXPECT_EQ(name, "Color");
  EXPECT_FALSE(base.StyleValueNameOf(14, name));
  EXPECT_EQ(base.StyleValueCount(), 14);
  // The button style may differ per state; the other three values are the base style's.
  EXPECT_TRUE(hot.IsStateSpecificProperty("ButtonStyle"));
  EXPECT_FALSE(hot.IsStateSpecificProperty("ButtonTransparency"));
  EXPECT_FALSE(hot.IsStateSpecificProperty("GradientButtons"));
  EXPECT_FALSE(hot.IsStateSpecificProperty("Font"));
  EXPECT_TRUE(base.ReadStyleValue(10));
  EXPECT_TRUE(hot.ReadStyleValue(11));
  TcxEditStyle copy(nullptr, false);
  // The copy has no parent, so btsFlat, the value hot holds itself, must have been copied into it.
  copy.Assign(&hot);
  EXPECT_EQ(copy.ButtonStyle(), btsFlat);
  // A detached style reads its own values only.
  TcxEditStyle detached(nullptr, true);
  EXPECT_EQ(detached.ButtonStyle(), btsDefault);
  EXPECT_EQ(detached.StyleController(), nullptr);
}

// Checks what the unit's start call leaves in place for the whole program: the hook, the global
// controller and the cursor.
TEST(EditUnitTest, StartInstallsTheFilterTextHook) {
  InitializeCxEdit();
  EXPECT_EQ(FilterResourceTextHook(), &ReplaceResourceText);
  EXPECT_NE(GlobalStyleController, nullptr);
  // The mouse-wheel cursor is in the screen's table at its number.
  ASSERT_NE(Screen, nullptr);
  // Being neither the default cursor nor null shows that a cursor of its own was loaded for this
  // number.
  EXPECT_NE(Screen->Cursors(crcxEditMouseWheel), Screen->Cursors(crDefault));
  EXPECT_NE(Screen->Cursors(crcxEditMouseWheel), HCURSOR(nullptr));
}

// The controller is set on base alone, and the state styles reach it through their parent. Each
// looks up the controller's style for its own state, so hot reads btsUltraFlat where base reads
// btsFlat.
TEST(EditStyleTest, ValuesResolveThroughTheController) {
  TcxEditStyleController controller(nullptr);
  // The state styles are handed out as a more general type; the cast shows that this controller
  // makes edit styles.
  ASSERT_NE(dynamic_cast<TcxEditStyle*>(controller.StyleOfState(cssHot)), nullptr);
  controller.Style()->SetButtonStyle(btsFlat);
  controller.StyleHot()->SetButtonStyle(btsUltraFlat);
  controller.Style()->SetGradientButtons(true);
  TcxEditStyle base(nullptr, false);
  TcxEditStyle hot(nullptr, false, &base, cssHot);
  TcxEditStyle focused(nullptr, false, &base, cssFocused);
  base.SetStyleController(&controller);
  // A style with nothing assigned reads its controller's style of the same state.
  EXPECT_EQ(base.ButtonStyle(), btsFlat);
  EXPECT_EQ(hot.ButtonStyle(), btsUltraFlat);
  EXPECT_EQ(focused.ButtonStyle(), btsFlat);  // the controller's focused style: its parent's
  EXPECT_TRUE(base.GradientButtons());
  EXPECT_TRUE(hot.ReadStyleValue(10));
  // Number 13 is GradientButtons, which the controller's base style has set. Number 11 was set
  // nowhere, so it reads as false.
  EXPECT_TRUE(base.ReadStyleValue(13));
  EXPECT_FALSE(base.ReadStyleValue(11));
  // Own values win.
  hot.SetButtonStyle(bts3D);
  EXPECT_EQ(hot.ButtonStyle(), bts3D);
  // base never had a button style of its own, so without the controller it is back at the default.
  base.SetStyleController(nullptr);
  EXPECT_EQ(base.ButtonStyle(), btsDefault);
}

// A style that was given no controller uses the default one, which must exist by the time it is
// asked for.
TEST(EditStyleTest, DefaultControllerOfEditStyles) {
  TcxEditStyle style(nullptr, false);
  EXPECT_EQ(style.StyleController(), DefaultEditStyleController());
  ASSERT_NE(DefaultEditStyleController(), nullptr);
}

// ---- properties -----------------------------------------------------------------------------------

class TTestProvider : public TcxCustomEditDefaultValuesProvider {
 public:
  TTestProvider() : TcxCustomEditDefaultValuesProvider(nullptr) {}
  // Returns the field at the time of the call, so a test can change the provider's answers while
  // it is attached.
  bool DefaultReadOnly() override { return readOnly; }
  TAlignment DefaultAlignment() override { return taRightJustify; }
  bool DefaultCanModify() override { return canModify; }
  bool readOnly = false;
  bool canModify = true;
};

// Turns validation on, which the base kind leaves off; without this ValidateDisplayValue would do
// nothing.
class TValidatingProperties : public TcxCustomEditProperties {
 public:
  using TcxCustomEditProperties::TcxCustomEditProperties;
  bool CanValidate() override { return true; }
};

// Stands in for an editor, with a handler that each step of a test can replace.
class TStubEditor : public IcxEditValidator {
 public:
  bool HasValidateHandler() override { return bool(handler); }
  // Calls the handler without a check, and an empty std::function throws when called. It may be
  // called only after HasValidateHandler has returned true.
  void FireValidateEvents(Variant& v, String& text, bool& error) override { handler(v, text, error); }
  Variant CurrentDisplayText() override { return Variant("current"); }
  std::function<void(Variant&, String&, bool&)> handler;
};

// Counts the notifications of one properties object and checks that the object names itself as the
// sender.
struct PropertiesFixture : ::testing::Test {
  TcxCustomEditProperties props{nullptr};
  int notifications = 0;
  void SetUp() override {
    props.PropertiesChangedHandler = [this](TObject* sender) {
      EXPECT_EQ(sender, &props);
      ++notifications;
    };
  }
};

// Brackets nest, and the changes inside them are gathered: three setters and an inner end report
// nothing, and the outer end reports once.
TEST_F(PropertiesFixture, OneNotificationPerOutermostBracket) {
  props.BeginUpdate();
  props.BeginUpdate();
  props.SetAutoSelect(false);
  props.SetTransparent(true);
  props.SetReadOnly(true);
  props.EndUpdate(true);
  EXPECT_EQ(notifications, 0);
  props.EndUpdate(true);
  EXPECT_EQ(notifications, 1);
  // An end too many is ignored and must not leave the nesting count off for the brackets that
  // follow.
  props.EndUpdate(true);  // no matching begin
  EXPECT_EQ(notifications, 1);
  // An outermost bracket without changes notifies nothing; ending without notify drops it.
  props.BeginUpdate();
  props.EndUpdate(true);
  props.BeginUpdate();
  props.SetTransparent(false);
  props.EndUpdate(false);
  EXPECT_EQ(notifications, 1);
  props.SetAutoSelect(true);
  EXPECT_EQ(notifications, 2);
  props.SetReadOnly(false);
  EXPECT_EQ(notifications, 3);  // one notification for one setter
  // A change in the button collection is passed on as a change of the properties.
  props.Buttons()->AddButton();
  EXPECT_EQ(notifications, 4);
  // The button just added accounts for this; properties without buttons support no operations.
  EXPECT_EQ(props.GetSupportedOperations(), esoHotTrack);
}

// While changes are suppressed, a setter reports nothing but leaves a mark that something changed.
TEST_F(PropertiesFixture, SuppressedChangesOnlyMarkPending) {
  props.SuppressChanges(true);
  props.SetTransparent(true);
  EXPECT_EQ(notifications, 0);
  EXPECT_TRUE(props.ChangedWhileUpdating());
  EXPECT_TRUE(props.IsLockedOrUpdating());
  props.SuppressChanges(false);
  // Lifting the suppression and this setter give one notification together, so the suppressed
  // change does not get a report of its own.
  props.SetTransparent(false);
  EXPECT_EQ(notifications, 1);
}

// A value assigned to the properties comes first, then the provider's, then the built-in default.
// The provider lives in an inner block so that it ends while the properties still exist.
TEST_F(PropertiesFixture, ReadOnlyAlignmentAndProviderFallbacks) {
  EXPECT_FALSE(props.ReadOnly());
  EXPECT_TRUE(props.CanModifyEditValue());
  EXPECT_EQ(props.Alignment()->Horz(), taLeftJustify);
  {
    TTestProvider provider;
    provider.readOnly = true;
    props.AttachDefaultValuesProvider(&provider);
    EXPECT_TRUE(props.ReadOnly());
    // The provider itself allows modifying at this point; being read-only is enough to forbid it.
    EXPECT_FALSE(props.CanModifyEditValue());
    EXPECT_EQ(props.Alignment()->Horz(), taRightJustify);
    // A value that merely comes from the provider is not stored.
    EXPECT_FALSE(props.IsAlignmentStored());
    // False set explicitly now outweighs the provider's true.
    props.SetReadOnly(false);
    EXPECT_FALSE(props.ReadOnly());
    EXPECT_TRUE(props.CanModifyEditValue());
    // This clears the assigned flag, not the value, and so puts the provider back in charge.
    props.AssignedValues()->SetReadOnly(false);
    provider.readOnly = false;
    // Neither side is read-only any more, so the refusal below comes from this answer alone.
    provider.canModify = false;
    EXPECT_FALSE(props.CanModifyEditValue());
    // Assigning the alignment makes it stored and fixed.
    props.Alignment()->SetHorz(taCenter);
    EXPECT_TRUE(props.IsAlignmentStored());
    EXPECT_EQ(props.Alignment()->Horz(), taCenter);
    // Another properties object that copied the provider loses it with the provider too.
    TcxCustomEditProperties copy(nullptr);
    copy.Assign(&props);
    EXPECT_EQ(copy.DefaultValuesProvider(), &provider);
  }
  // The provider's end clears the reference to it, while the alignment assigned above stays.
  EXPECT_EQ(props.DefaultValuesProvider(), nullptr);
  EXPECT_EQ(props.Alignment()->Horz(), taCenter);
}

// The source differs from a new object in several settings, so each check below can tell a copied
// value from a default.
TEST_F(PropertiesFixture, AssignCopiesSettingsNotTheOwnersHandlers) {
  TcxCustomEditProperties source(nullptr);
  source.SetAutoSelect(false);
  source.SetClickKey(0);
  source.SetReadOnly(true);
  source.Buttons()->AddButton()->SetKind(bkEllipsis);
  source.Alignment()->SetVert(taVCenter);
  int events = 0;
  source.OnChange = [&](TObject*) { ++events; };
  source.OnPopupClosed = [&](TObject*, Integer) { ++events; };
  source.PropertiesChangedHandler = [&](TObject*) { ++events; };
  props.Assign(&source);
  // However many settings differ, the whole copy is reported once.
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(props.AutoSelect());
  EXPECT_EQ(props.ClickKey(), 0);
  EXPECT_TRUE(props.ReadOnly());
  EXPECT_EQ(props.Buttons()->Count(), 1);
  EXPECT_EQ(props.Buttons()->GetButton(0)->Kind(), bkEllipsis);
  EXPECT_EQ(props.Alignment()->Vert(), taVCenter);
  // Among the handlers, OnChange is copied and OnPopupClosed is not.
  EXPECT_TRUE(bool(props.OnChange));
  EXPECT_FALSE(bool(props.OnPopupClosed));
  // The handler stays the fixture's.
  props.SetTransparent(true);
  EXPECT_EQ(notifications, 2);
  // Neither the copy nor the later change ran any handler of the source, not even through the
  // copied OnChange.
  EXPECT_EQ(events, 0);
}

// The value and the text go in by reference, and the handler may rewrite both. What is left of the
// value afterwards depends on whether the handler rejected it and whether it changed it.
TEST(EditPropertiesTest, ValidationThroughAStubEditor) {
  TValidatingProperties props(nullptr);
  TStubEditor editor;
  Variant value("typed");
  String text;
  bool error = false;
  // Without a handler only the default text is filled in.
  props.ValidateDisplayValue(value, text, error, &editor);
  EXPECT_EQ(text, "Invalid input value. Use escape key to abandon changes");
  EXPECT_FALSE(error);
  // A handler that rejects without changing the value gets the editor's current text.
  editor.handler = [](Variant&, String& t, bool& e) {
    e = true;
    t = "no";
  };
  // The first call left the default message here; clearing it lets the handler's text stand alone.
  text.clear();
  props.ValidateDisplayValue(value, text, error, &editor);
  EXPECT_TRUE(error);
  EXPECT_EQ(text, "no");
  EXPECT_EQ(value.AsString(), "current");
  // A handler that changes the value keeps its value.
  editor.handler = [](Variant& v, String&, bool& e) {
    v = Variant("fixed");
    e = true;
  };
  // The step before replaced the value with the editor's text, so it is reset to start again from
  // typed input.
  value = Variant("typed");
  props.ValidateDisplayValue(value, text, error, &editor);
  EXPECT_EQ(value.AsString(), "fixed");
  // Kinds that do not validate do nothing.
  TcxCustomEditProperties plain(nullptr);
  // Starts empty, so it would show the default message if this kind validated at all. The editor
  // still has its rejecting handler.
  String none;
  plain.ValidateDisplayValue(value, none, error, &editor);
  EXPECT_EQ(none, "");
}

// Each properties object enters the global list when it is made and leaves it when it ends. Others
// may exist already, so the sizes are compared with the one at the start.
TEST(EditPropertiesTest, GlobalListAndDisplayValues) {
  const size_t before = TcxCustomEditProperties::PropertiesList().size();
  {
    TcxCustomEditProperties a(nullptr);
    EXPECT_EQ(TcxCustomEditProperties::PropertiesList().size(), before + 1);
    EXPECT_TRUE(a.DisplayValuesEqual(Variant(1), Variant(1)));
    EXPECT_FALSE(a.DisplayValuesEqual(Variant(1), Variant(2)));
    // The new object has the same class but no owner, so the caller has to free it. It ends with
    // the block, before the size is compared again.
    std::unique_ptr<TcxCustomEditProperties> b(a.CreateInstance());
    EXPECT_EQ(b->ClassType(), TcxCustomEditProperties::StaticClass());
    EXPECT_EQ(b->Owner(), nullptr);
    EXPECT_EQ(a.GetSupportedOperations(), 0);
  }
  EXPECT_EQ(TcxCustomEditProperties::PropertiesList().size(), before);
}

}  // namespace

// The custom filter dialog: which filters fit it, the trees it leaves after OK (like and its
// wildcard hints, blanks, two conditions joined by AND or OR, other items' conditions kept),
// the conditions it shows when it opens, Cancel, a rejected value, and its sheet.
#include <gtest/gtest.h>

#include "editors-extra/cxFilterDialog.h"
#include "editors/cxTextEdit.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Dialogs.h"

using namespace korvan;

namespace {

// Serves as the link object of a criteria item. The criteria hand it back as a plain object, and
// Dump casts it to TItem to read the name.
class TItem : public TObject {
 public:
  explicit TItem(const char* name) : Name(name) {}
  String Name;
};

// A compact text of a criteria tree: groups as OP[...], conditions as "item kind value 'text'".
String Dump(TcxCustomFilterCriteriaItem* node) {
  // The node has to be asked for its kind first, because both casts below are unchecked.
  if (node->IsItemList()) {
    auto* group = static_cast<TcxFilterCriteriaItemList*>(node);
    // Indexed by the group's operator kind, so the order here must match the numeric order of the
    // fbo constants.
    static const char* const ops[] = {"AND", "OR", "NOTAND", "NOTOR"};
    String s = String(ops[group->BoolOperatorKind()]) + "[";
    for (Integer i = 0; i < group->ItemCount(); ++i) s += (i ? ", " : "") + Dump(group->Items(i));
    return s + "]";
  }
  auto* item = static_cast<TcxFilterCriteriaItem*>(node);
  const Variant& v = item->Value();
  // Text is quoted and other values are not, so the text "12" and the number 12 give different
  // dumps.
  String value = VarIsNull(v) ? String("Null") : v.IsString() ? "\"" + VarToStr(v) + "\"" : VarToStr(v);
  // The operator is printed as the criteria's own number, which differs from the dialog's: "like"
  // is 6 here and 7 in the dialog's boxes. The cast holds because the trees dumped in these tests
  // link only to TItem objects.
  return static_cast<TItem*>(item->ItemLink())->Name + " " + IntToStr(item->OperatorKind()) + " " + value +
         " '" + item->DisplayValue() + "'";
}

// Each test gets its own criteria, items and message list. Dialogs run modally, so a test queues
// its actions through the show hook before it calls ShowFilterDialog.
class FilterDialogTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxFilterDialog();
    // Message boxes are recorded and answered with OK at once, so a rejected value can't leave a
    // test waiting.
    Application->SetMessageBoxHook([this](const String& text, const String&, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The hooks hold references to the test and its locals, so they are cleared before the fixture
    // goes.
    SetDialogShowHook(nullptr);
    Application->SetMessageBoxHook(nullptr);
    THeadlessFixture::TearDown();
  }
  void Click(TWinControl* c) { S().Click(c->Handle(), {c->Width() / 2, c->Height() / 2}); }
  // Types into a value editor as the user would.
  void Type(TcxCustomEdit* edit, const String& text) {
    edit->SetFocus();
    Pump();
    S().TypeText(text);
  }
  // Runs the dialog for `item`; `act` drives it once it is up (it must close it).
  bool Run(TItem& item, TcxValueTypeClass type, const std::function<void(TcxFilterDialog*)>& act) {
    SetDialogShowHook([&](TCustomForm* d) {
      auto* dialog = static_cast<TcxFilterDialog*>(d);
      // `dialog` is captured by value because the hook has returned by the time this runs; `act`
      // may be held by reference because Run is still on the stack.
      S().Backend().OnIdle([&, dialog] { act(dialog); });
    });
    const bool applied = ShowFilterDialog(&criteria, &item, &properties, item.Name, type, nullptr, nullptr);
    SetDialogShowHook(nullptr);
    return applied;
  }

  TcxFilterCriteria criteria{nullptr};
  TcxTextEditProperties properties{nullptr};
  TItem name{"Name"}, city{"City"}, age{"Age"};
  std::vector<String> messages;
};

// A filter fits when the root joins by AND and each item has one entry there: a single condition,
// or a flat group of two conditions on that item joined by AND or OR. The operators must also be
// ones the dialog offers, which leaves out between, in-list and date ranges. Even foIsNull doesn't
// fit, since the dialog expresses a blank as foEqual with Null.
TEST(FilterDialogFit, FiltersTooComplexForTheDialog) {
  TItem a("A"), b("B");
  struct Case {
    const char* name;
    std::function<void(TcxFilterCriteria&)> build;
    bool tooComplex;
  };
  const Case cases[] = {
      {"empty", [](TcxFilterCriteria&) {}, false},
      {"two items joined by AND at the root",
       [&](TcxFilterCriteria& c) {
         c.Root()->AddItem(&a, foEqual, 1, "1");
         c.Root()->AddItem(&b, foLike, "x%", "x%");
       },
       false},
      {"the same two joined by OR",
       [&](TcxFilterCriteria& c) {
         // Only the root operator differs from the case above. OK always leaves an AND root, which
         // would change the meaning of this filter.
         c.Root()->ChangeBoolOperator(fboOr);
         c.Root()->AddItem(&a, foEqual, 1, "1");
         c.Root()->AddItem(&b, foLike, "x%", "x%");
       },
       true},
      {"an item twice at the root",
       [&](TcxFilterCriteria& c) {
         // The same pair inside a group of its own would fit; as two separate root entries it
         // doesn't.
         c.Root()->AddItem(&a, foGreater, 1, "1");
         c.Root()->AddItem(&a, foLess, 5, "5");
       },
       true},
      {"a group of two on one item, OR, beside another item",
       [&](TcxFilterCriteria& c) {
         // The group may use OR although the root uses AND, because the dialog's radio buttons set
         // only the group's operator.
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboOr);
         g->AddItem(&a, foEqual, 1, "1");
         g->AddItem(&a, foNotLike, "2%", "2%");
         c.Root()->AddItem(&b, foEqual, Null(), "blank");
       },
       false},
      {"a group of two joined by NOT AND",
       [&](TcxFilterCriteria& c) {
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboNotAnd);
         g->AddItem(&a, foEqual, 1, "1");
         g->AddItem(&a, foEqual, 2, "2");
       },
       true},
      {"a group on two items",
       [&](TcxFilterCriteria& c) {
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboAnd);
         g->AddItem(&a, foEqual, 1, "1");
         g->AddItem(&b, foEqual, 2, "2");
       },
       true},
      {"a group of three",
       [&](TcxFilterCriteria& c) {
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboAnd);
         // One more condition than the dialog has operator boxes.
         for (int i = 0; i < 3; ++i) g->AddItem(&a, foNotEqual, i, IntToStr(i));
       },
       true},
      {"a group holding a group",
       [&](TcxFilterCriteria& c) {
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboAnd);
         g->AddItem(&a, foEqual, 1, "1");
         g->AddItemList(fboOr)->AddItem(&a, foEqual, 2, "2");
       },
       true},
      {"the item of a group again at the root",
       [&](TcxFilterCriteria& c) {
         // The group alone would fit; the third condition on the same item beside it is what makes
         // the filter too complex.
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboAnd);
         g->AddItem(&a, foGreater, 1, "1");
         g->AddItem(&a, foLess, 9, "9");
         c.Root()->AddItem(&a, foNotEqual, 5, "5");
       },
       true},
      {"between", [&](TcxFilterCriteria& c) { c.Root()->AddItem(&a, foBetween, VarArrayOf({1, 2}), "1;2"); },
       true},
      {"in a list", [&](TcxFilterCriteria& c) { c.Root()->AddItem(&a, foInList, VarArrayOf({1}), "1"); }, true},
      {"a date range", [&](TcxFilterCriteria& c) { c.Root()->AddItem(&a, foToday, Null(), ""); }, true},
      {"the criteria's own null kind", [&](TcxFilterCriteria& c) { c.Root()->AddItem(&a, foIsNull, Null(), ""); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TcxFilterCriteria criteria(nullptr);
    c.build(criteria);
    EXPECT_EQ(IsFilterTooComplexForDialog(&criteria), c.tooComplex);
  }
  // No criteria at all counts as not too complex.
  EXPECT_FALSE(IsFilterTooComplexForDialog(nullptr));
}

TEST_F(FilterDialogTest, TheTreesLeftAfterOk) {
  struct Case {
    const char* name;
    // Numbers of the dialog's own list, starting at 1 for "equals". From 1 to 8 the criteria kind
    // in the tree is one less, so 6 gives 5 and 8 gives 7. The blank pair has no kind of its own:
    // 9 becomes kind 0 with Null, and 10 becomes kind 1 with Null.
    TcxFilterControlOperator op1;
    const char* text1;
    TcxFilterControlOperator op2;  // 0: the empty entry
    const char* text2;
    bool useOr;
    const char* tree;
  };
  // One condition goes straight under the AND root, two get a group of their own. In "equals OR
  // like", 1 with "x" and 7 with "y_" become kinds 0 and 6 inside OR[...]. An empty value is
  // stored as Null with the text 'blank', so "does not equal" nothing leaves the same tree as "is
  // not blank".
  const Case cases[] = {
      {"like", 7, "a%", 0, "", false, R"(AND[Name 6 "a%" 'a%'])"},
      {"not like with the single wildcard", 8, "b_", 0, "", false, R"(AND[Name 7 "b_" 'b_'])"},
      {"equals OR like", 1, "x", 7, "y_", true, R"(AND[OR[Name 0 "x" 'x', Name 6 "y_" 'y_']])"},
      {"is blank", 9, "", 0, "", false, "AND[Name 0 Null 'blank']"},
      // A value typed before choosing "is not blank" is dropped.
      {"is not blank AND equals", 10, "kept?", 1, "b", false, R"(AND[AND[Name 1 Null 'blank', Name 0 "b" 'b']])"},
      {"greater than or equal to", 6, "m", 0, "", false, R"(AND[Name 5 "m" 'm'])"},
      {"an empty value", 2, "", 0, "", false, "AND[Name 1 Null 'blank']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one criteria, and the dialog would otherwise open with the conditions of the
    // case before.
    criteria.RemoveAllItems();
    const bool applied = Run(name, TcxStringValueType::Class(), [&](TcxFilterDialog* d) {
      TcxFilterDialog::SelectOperator(d->cbOperator1, c.op1);
      Type(d->Edit1(), c.text1);
      TcxFilterDialog::SelectOperator(d->cbOperator2, c.op2);
      if (c.op2) Type(d->Edit2(), c.text2);
      // The cast gives both branches one type, as the conditional operator needs. AND is clicked
      // explicitly too, so no case depends on the button's initial state.
      Click(c.useOr ? static_cast<TWinControl*>(d->rbOr) : d->rbAnd);
      Click(d->btnOK);
    });
    EXPECT_TRUE(applied);
    EXPECT_EQ(Dump(criteria.Root()), c.tree);
  }
  EXPECT_TRUE(messages.empty());
}

// City and Age keep their order, the old Name group disappears, and the new Name condition is
// added at the end.
TEST_F(FilterDialogTest, OkReplacesOnlyThisItemsConditionsAndTheRootBecomesAnd) {
  criteria.Root()->ChangeBoolOperator(fboOr);
  criteria.Root()->AddItem(&city, foEqual, "Oslo", "Oslo");
  // The dialog opens with both halves of this range, above "a" and below "k".
  TcxFilterCriteriaItemList* g = criteria.Root()->AddItemList(fboAnd);
  g->AddItem(&name, foGreater, "a", "a");
  g->AddItem(&name, foLess, "k", "k");
  criteria.Root()->AddItem(&age, foEqual, 3, "3");
  EXPECT_TRUE(Run(name, TcxStringValueType::Class(), [&](TcxFilterDialog* d) {
    TcxFilterDialog::SelectOperator(d->cbOperator2, 0);
    // The first entry of the second box is the empty one. Choosing it drops the "k" half, and the
    // condition left over is stored without a group.
    d->cbOperator2->SetItemIndex(0);
    Click(d->btnOK);
  }));
  EXPECT_EQ(Dump(criteria.Root()), R"(AND[City 0 "Oslo" 'Oslo', Age 0 3 '3', Name 4 "a" 'a'])");
}

TEST_F(FilterDialogTest, OpensWithTheItemsConditionsAndCancelChangesNothing) {
  criteria.Root()->AddItem(&city, foEqual, "Oslo", "Oslo");
  TcxFilterCriteriaItemList* g = criteria.Root()->AddItemList(fboOr);
  g->AddItem(&name, foEqual, Null(), "blank");
  g->AddItem(&name, foLike, "y_", "y_");
  // Comparing dumps covers the whole tree, including the order of the conditions and the other
  // item's entry.
  const String before = Dump(criteria.Root());
  TcxFilterControlOperator op1 = 0, op2 = 0;
  String text2, caption, single, series;
  bool orChecked = false, hints = false;
  EXPECT_FALSE(Run(name, TcxStringValueType::Class(), [&](TcxFilterDialog* d) {
    op1 = TcxFilterDialog::SelectedOperator(d->cbOperator1);
    op2 = TcxFilterDialog::SelectedOperator(d->cbOperator2);
    text2 = VarToStr(d->Edit2()->EditValue());
    orChecked = d->rbOr->Checked();
    caption = d->Caption() + "|" + d->lblTitle->Caption() + "|" + d->lblColumnCaption->Caption();
    // The form's face name resolves through the platform's font substitution.
    EXPECT_EQ(d->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(GetFontFamilyName(d->Font()->Handle()), "Liberation Sans");
    // Only the second operator is "like" here, and one is enough to show both hints.
    hints = d->lblSingle->Visible() && d->lblSeries->Visible();
    single = d->lblSingle->Caption();
    series = d->lblSeries->Caption();
    // The first operator becomes "equals": the hints stay for the second's "like".
    TcxFilterDialog::SelectOperator(d->cbOperator1, 1);
    Pump();
    EXPECT_TRUE(d->lblSingle->Visible());
    // With "equals" and "does not equal" chosen, neither operator takes wildcards, so both hints
    // go.
    TcxFilterDialog::SelectOperator(d->cbOperator2, 2);
    Pump();
    EXPECT_FALSE(d->lblSingle->Visible());
    EXPECT_FALSE(d->lblSeries->Visible());
    Click(d->btnCancel);
  }));
  EXPECT_EQ(op1, 9);  // equals with a Null value reads as "is blank"
  EXPECT_EQ(op2, 7);
  EXPECT_EQ(text2, "y_");
  EXPECT_TRUE(orChecked);
  // The column caption is the item's name followed by a space, hence the blank at the end.
  EXPECT_EQ(caption, "Custom Filter|Show rows where:|Name ");
  EXPECT_TRUE(hints);
  EXPECT_EQ(single, "Use _ to represent any single character");
  EXPECT_EQ(series, "Use % to represent any series of characters");
  // Both operators were changed before Cancel, so an equal dump shows that those changes were
  // dropped.
  EXPECT_EQ(Dump(criteria.Root()), before);
}

// "like" and "not like" are offered only when the value type is string and the criteria support
// them. With an empty filter the first box starts on "like" (7) if it is there, otherwise on
// "equals" (1).
TEST_F(FilterDialogTest, OperatorsOfTheItemAndTheFirstChoice) {
  struct Case {
    const char* name;
    TcxValueTypeClass type;
    bool supportsLike;
    std::vector<String> captions;
    TcxFilterControlOperator first;
  };
  const std::vector<String> all = {"equals", "does not equal", "is less than", "is less than or equal to",
                                   "is greater than", "is greater than or equal to", "like", "not like",
                                   "is blank", "is not blank"};
  std::vector<String> noLike = all;
  // Removes positions 6 and 7, "like" and "not like"; the end of the range is exclusive.
  noLike.erase(noLike.begin() + 6, noLike.begin() + 8);
  const Case cases[] = {
      {"string", TcxStringValueType::Class(), true, all, 7},
      {"integer", TcxIntegerValueType::Class(), true, noLike, 1},
      {"string, the criteria without like", TcxStringValueType::Class(), false, noLike, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    criteria.SetSupportedLike(c.supportsLike);
    std::vector<String> captions, captions2;
    // Not an operator number, so the check below fails if the dialog never came up.
    TcxFilterControlOperator first = -1;
    Integer rows = 0;
    Run(age, c.type, [&](TcxFilterDialog* d) {
      TStringList* items = d->cbOperator1->ComboProperties()->Items();
      for (Integer i = 0; i < items->Count(); ++i) captions.push_back(items->Strings(i));
      items = d->cbOperator2->ComboProperties()->Items();
      for (Integer i = 0; i < items->Count(); ++i) captions2.push_back(items->Strings(i));
      rows = d->cbOperator1->ComboProperties()->DropDownRows();
      first = TcxFilterDialog::SelectedOperator(d->cbOperator1);
      Click(d->btnCancel);
    });
    EXPECT_EQ(captions, c.captions);
    // The second box has the empty entry in front; without it both lists must be equal.
    captions2.erase(captions2.begin());
    EXPECT_EQ(captions2, c.captions);
    // The drop-down has a row for each entry, 10 with the like pair and 8 without it.
    EXPECT_EQ(rows, Integer(c.captions.size()));
    EXPECT_EQ(first, c.first);
  }
}

TEST_F(FilterDialogTest, LikeLetsTheValueEditorTakeTheWildcards) {
  // With no condition on the item, a string dialog opens on "like", so the first editor takes the
  // wildcards from the start.
  Run(name, TcxStringValueType::Class(), [&](TcxFilterDialog* d) {
    // The pointer is used again after the operator changes, so the test relies on the editor
    // keeping this properties object and updating it in place.
    auto* p = static_cast<TcxCustomTextEditProperties*>(d->Edit1()->GetEffectiveProperties());
    EXPECT_TRUE(p->IsExtraValidChar('%'));
    EXPECT_TRUE(p->IsExtraValidChar('_'));
    TcxFilterDialog::SelectOperator(d->cbOperator1, 1);
    Pump();
    EXPECT_FALSE(p->IsExtraValidChar('%'));
    EXPECT_FALSE(p->IsExtraValidChar('_'));
    auto* p2 = static_cast<TcxCustomTextEditProperties*>(d->Edit2()->GetEffectiveProperties());
    // The second box starts on its empty entry, so its editor doesn't take wildcards until "not
    // like" is chosen.
    EXPECT_FALSE(p2->IsExtraValidChar('%'));
    TcxFilterDialog::SelectOperator(d->cbOperator2, 8);
    Pump();
    EXPECT_TRUE(p2->IsExtraValidChar('%'));
    Click(d->btnCancel);
  });
}

// Sets its own hook instead of calling Run, because it needs two idle steps: one for the rejected
// OK and one for the corrected value.
TEST_F(FilterDialogTest, ARejectedValueKeepsTheDialogOpenWithItsValues) {
  bool openAfterFirstOk = false;
  String kept;
  SetDialogShowHook([&](TCustomForm* d) {
    auto* dialog = static_cast<TcxFilterDialog*>(d);
    S().Backend().OnIdle([&, dialog] {
      Type(dialog->Edit1(), "abc");
      Click(dialog->btnOK);
    });
    // The modal loop has seen the first OK by the next wait.
    S().Backend().OnIdle([&, dialog] {
      openAfterFirstOk = dialog->Visible();
      kept = VarToStr(dialog->Edit1()->EditValue());
      dialog->Edit1()->SetFocus();
      Pump();
      // Ctrl+A selects the rejected "abc", so that "12" replaces it instead of being added to it.
      S().PressKey('A', false, true);
      S().TypeText("12");
      Click(dialog->btnOK);
    });
  });
  EXPECT_TRUE(ShowFilterDialog(&criteria, &age, &properties, "Age", TcxIntegerValueType::Class(), nullptr, nullptr));
  EXPECT_TRUE(openAfterFirstOk);
  // Exactly one message, so the second OK raised none. The assert stops the test before
  // messages[0] is read from an empty list.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Invalid value.");
  EXPECT_EQ(kept, "abc");
  // The 12 has no quotes: the typed text was converted to a number before it was stored.
  EXPECT_EQ(Dump(criteria.Root()), "AND[Age 0 12 '12']");
}

TEST_F(FilterDialogTest, NoDialogWithoutFilterOrHelper) {
  bool shown = false;
  // Closes the dialog if it does come up, so that a failure is reported instead of hanging the
  // test.
  SetDialogShowHook([&](TCustomForm* d) {
    shown = true;
    d->Close();
  });
  EXPECT_FALSE(ShowFilterDialog(nullptr, &name, &properties, "Name", TcxStringValueType::Class(), nullptr, nullptr));
  EXPECT_FALSE(ShowFilterDialog(&criteria, &name, nullptr, "Name", TcxStringValueType::Class(), nullptr, nullptr));
  // The base properties class is refused like null properties, while the text edit's properties
  // used elsewhere in these tests are accepted.
  TcxCustomEditProperties plain(nullptr);
  EXPECT_FALSE(ShowFilterDialog(&criteria, &name, &plain, "Name", TcxStringValueType::Class(), nullptr, nullptr));
  EXPECT_FALSE(shown);
}

TEST_F(FilterDialogTest, Sheet) {
  criteria.Root()->AddItem(&name, foLike, "Ber%", "Ber%");
  // The look and feel and the font are locals that outlive the modal call, so the dialog can use
  // them for as long as it is open.
  TcxLookAndFeel lookAndFeel(nullptr);
  lookAndFeel.SetKind(lfFlat);
  SetDialogShowHook([&](TCustomForm* d) {
    auto* dialog = static_cast<TcxFilterDialog*>(d);
    S().Backend().OnIdle([&, dialog] {
      TcxFilterDialog::SelectOperator(dialog->cbOperator2, 1);
      Type(dialog->Edit2(), "Bern");
      Click(dialog->rbOr);
      Pump();
      S().Snapshot(dialog->Handle(), "editors_extra_filter_dialog.png");
      Click(dialog->btnCancel);
    });
  });
  TFont font{kStandalone};
  font.SetName("Tahoma");
  // A negative height in the VCL means the character height in pixels, here 11, without the
  // internal leading.
  font.SetHeight(-11);
  EXPECT_FALSE(ShowFilterDialog(&criteria, &name, &properties, "City name", TcxStringValueType::Class(), &font,
                                &lookAndFeel));
}

// Alt+F4 closes the dialog as it comes up, its first combo box focused (which took every key
// with Alt), as Cancel does.
TEST_F(FilterDialogTest, AltF4ClosesItWithTheFirstComboBoxFocused) {
  bool comboFocused = false, open = false;
  const bool applied = Run(age, TcxIntegerValueType::Class(), [&](TcxFilterDialog* dialog) {
    TControl* f = FindControl(GetFocus());
    // The focus sits in a child window of the combo box, so the parent is compared and not the
    // control itself.
    comboFocused = f && f->Parent() == dialog->cbOperator1;
    S().PressKey(VK_F4, false, false, true);
    // Still open: Cancel, so that the check goes on.
    S().Backend().OnIdle([&, d = TWeakRef<TcxFilterDialog>(dialog)] {
      open = d && d->Visible();
      // Without this Cancel a dialog that ignored Alt+F4 would keep the modal loop running for
      // good.
      if (open) Click(d->btnCancel);
    });
  });
  EXPECT_TRUE(comboFocused);
  EXPECT_FALSE(open);
  EXPECT_FALSE(applied);
}

}  // namespace

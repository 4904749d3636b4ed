/*
 * Exercises the filter criteria: a tree of groups and conditions that is evaluated against
 * records, turned into filter text and caption, streamed, copied and listed as drop-down values.
 * Most tests build a tree through AddItem and AddItemList on a TTestCriteria, then compare its
 * text, which serves as a compact picture of the tree. TTestCriteria also counts change
 * notifications, so tests set changes to zero just before the action they measure. The stream
 * tests rewind the memory stream between writing and reading, and check that a failed read leaves
 * the old tree, lock count and change count as they were.
 */
#include <gtest/gtest.h>
#include <memory>

#include <random>

#include "FilterFixture.h"
#include "rtl/TypInfo.h"
#include "tests/support/TestSupport.h"

using namespace filter_fixture;

namespace {

// Adds nothing to FilterTest but the suite name. GoogleTest makes a new fixture object for each
// test, so field objects held by it are not shared between tests.
class CriteriaTest : public FilterTest {};

TEST_F(CriteriaTest, GroupsCombineTheirChildren) {
  // A: Amount = 1, B: Name = 'x'; records (a, b) give the truth values of A and B.
  struct Case {
    // One truth table per operator, with the columns in the order A false and B false, B alone
    // true, A alone true, both true. The negated kinds are the exact inverse of the plain ones.
    TcxFilterBoolOperatorKind op;
    bool ff, ft, tf, tt;
  } cases[] = {
      {fboAnd, false, false, false, true},
      {fboOr, false, true, true, true},
      {fboNotAnd, true, true, true, false},
      {fboNotOr, true, false, false, false},
  };
  for (const auto& c : cases) {
    TTestCriteria crit(Fields());
    crit.Root()->ChangeBoolOperator(c.op);
    crit.AddItem(nullptr, &amount, foEqual, 1, "1");
    crit.AddItem(nullptr, &name, foEqual, "x", "x");
    EXPECT_EQ(crit.Matches({0, "y", Null()}), c.ff) << int(c.op);
    EXPECT_EQ(crit.Matches({0, "x", Null()}), c.ft) << int(c.op);
    EXPECT_EQ(crit.Matches({1, "y", Null()}), c.tf) << int(c.op);
    EXPECT_EQ(crit.Matches({1, "x", Null()}), c.tt) << int(c.op);
  }
  for (auto op : {fboAnd, fboOr, fboNotAnd, fboNotOr}) {
    TTestCriteria empty(Fields());
    empty.Root()->ChangeBoolOperator(op);
    // A root without conditions lets the record through even when its operator is negated. If the
    // negation were applied to an empty result, fboNotAnd and fboNotOr would reject the whole data
    // set.
    EXPECT_TRUE(empty.Matches({0, "y", Null()})) << int(op);
    // An empty subgroup adds nothing, as it adds nothing to the filter text.
    empty.Root()->AddItemList(op)->AddItemList(fboNotOr);
    EXPECT_TRUE(empty.Matches({0, "y", Null()})) << int(op);
    empty.AddItem(nullptr, &amount, foEqual, 1, "1");
    // With one condition, And and Or give its own value and the negated kinds its opposite. For
    // fboNotAnd, Amount 1 meets the condition, so the group is false and a is false; Amount 0 then
    // matches.
    bool a = op == fboAnd || op == fboOr;
    EXPECT_EQ(empty.Matches({1, "y", Null()}), a) << int(op);
    EXPECT_EQ(empty.Matches({0, "y", Null()}), !a) << int(op);
  }
}

TEST_F(CriteriaTest, OptionsGovernNullsCaseAndComparisonErrors) {
  struct Case {
    const char* name;
    TcxFilterCriteriaOptions options;
    // Held as int and cast to the operator kind at the call below.
    int kind;
    Variant value;
    Variant record;
    bool expected;
  } cases[] = {
      {"ignore null: equals", {fcoIgnoreNull}, foEqual, 5, Null(), false},
      {"ignore null: not equals", {fcoIgnoreNull}, foNotEqual, 5, Null(), false},
      {"no ignore null: not equals", {}, foNotEqual, 5, Null(), true},
      {"ignore null: is blank unaffected", {fcoIgnoreNull}, foIsNull, Null(), Null(), true},
      {"soft null: empty text is blank", {fcoSoftNull}, foIsNull, Null(), "", true},
      {"hard null: empty text is not blank", {}, foIsNull, Null(), "", false},
      {"soft null with ignore null", {fcoSoftNull, fcoIgnoreNull}, foNotEqual, "a", "", false},
      {"case insensitive equals", {fcoCaseInsensitive}, foEqual, "abc", "ABC", true},
      {"case sensitive equals", {}, foEqual, "abc", "ABC", false},
      {"case insensitive like", {fcoCaseInsensitive}, foLike, "%b%", "ABC", true},
      {"case insensitive non-ASCII", {fcoCaseInsensitive}, foEqual, "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},
      {"currency against double", {}, foEqual, Currency(1.5), 1.5, true},
      {"soft compare", {fcoSoftCompare}, foInList, VarArrayOf({1, 2}), "abc", false},
  };
  // Only the Name column takes part; the other two are Null. The pairs of rows show one option
  // switched at a time: "not equals 5" against Null is true without fcoIgnoreNull and false with
  // it, while the explicit blank test does not change.
  for (const auto& c : cases) {
    TTestCriteria crit(Fields());
    crit.SetOptions(c.options);
    crit.AddItem(nullptr, &name, TcxFilterOperatorKind(c.kind), c.value, "");
    EXPECT_EQ(crit.Matches({Null(), c.record, Null()}), c.expected) << c.name;
  }
  // The counterpart of the "soft compare" row: the text "abc" cannot be compared with the numbers
  // in the list. Without fcoSoftCompare the comparison error reaches the caller, with it the
  // condition is just false.
  TTestCriteria hard(Fields());
  hard.AddItem(nullptr, &name, foInList, VarArrayOf({1, 2}), "");
  EXPECT_THROW(hard.Matches({Null(), "abc", Null()}), EVariantError);
}

TEST_F(CriteriaTest, FilterAndDisplayTexts) {
  TTestCriteria crit(Fields());
  crit.Root()->ChangeBoolOperator(fboOr);
  crit.AddItem(nullptr, &amount, foEqual, 1, "1");
  crit.AddItem(nullptr, &name, foLike, "x%", "x%");
  // The filter text uses field names, quoted literals and upper-case operators; the caption uses
  // the column captions, the display texts passed to AddItem and lower-case operators. This is why
  // Amount shows as Sum, and x% loses its quotes in the caption.
  EXPECT_EQ(crit.FilterTextValue(), "(Amount = 1) OR (Name LIKE 'x%')");
  EXPECT_EQ(crit.FilterCaptionText(), "(Sum = 1) or (Customer LIKE x%)");

  TcxFilterCriteriaItemList* g = crit.Root()->AddItemList(fboNotAnd);
  g->AddItem(&amount, foGreater, 2, "2");
  g->AddItem(&name, foEqual, "y", "y");
  crit.Root()->AddItemList(fboNotOr);  // empty: adds nothing
  // A nested group gets its own parentheses, and a negated one is written as NOT around the plain
  // combination. The empty fboNotOr group leaves no trace, not even a dangling OR.
  EXPECT_EQ(crit.FilterTextValue(),
            "(Amount = 1) OR (Name LIKE 'x%') OR (NOT ((Amount > 2) AND (Name = 'y')))");
  EXPECT_EQ(crit.FilterCaptionText(),
            "(Sum = 1) or (Customer LIKE x%) or (not ((Sum > 2) and (Customer = y)))");

  TTestCriteria empty(Fields());
  empty.Root()->ChangeBoolOperator(fboNotAnd);
  EXPECT_EQ(empty.FilterTextValue(), "");
  // The nested groups hold no condition at any depth, so the whole tree counts as empty for the
  // text and the root's NOT is left out too.
  TcxFilterCriteriaItemList* nested = empty.Root()->AddItemList(fboAnd);
  nested->AddItemList(fboNotOr);
  EXPECT_EQ(empty.FilterTextValue(), "");
  nested->AddItem(&amount, foEqual, 3, "3");
  // Three pairs of parentheses: one from the condition itself, one from the nested fboAnd group
  // and one from the root's NOT. The empty fboNotOr group beside the condition still adds nothing.
  EXPECT_EQ(empty.FilterTextValue(), "NOT (((Amount = 3)))");
}

TEST_F(CriteriaTest, TreeQueriesAndDefaults) {
  TTestCriteria crit(Fields());
  EXPECT_TRUE(crit.IsEmpty());
  EXPECT_FALSE(crit.HasData());
  crit.Root()->ChangeBoolOperator(fboOr);
  // A changed root operator alone counts as data, although the tree still has no items.
  EXPECT_TRUE(crit.HasData());
  TcxFilterCriteriaItemList* g = crit.Root()->AddItemList(fboAnd);
  TcxFilterCriteriaItem* inner = g->AddItem(&name, foEqual, "a", "a");
  crit.AddItem(nullptr, &name, foEqual, "b", "b");
  // Two conditions share the Name link. The search goes into the group at index 0 before it
  // reaches the later condition in the root, so the inner one is returned.
  EXPECT_EQ(crit.ItemByItemLink(&name), inner);
  EXPECT_EQ(crit.ItemByItemLink(&when), nullptr);
  EXPECT_EQ(crit.Root()->ItemOrNil(5), nullptr);
  EXPECT_EQ(crit.Root()->ItemOrNil(0), g);
  EXPECT_EQ(inner->GetCriteria(), &crit);

  // 40 is outside the known operator kinds. The refused call must leave neither a half-made node
  // in the root nor a change lock behind, or later edits would no longer notify.
  EXPECT_THROW(crit.AddItem(nullptr, &name, TcxFilterOperatorKind(40), 1, ""), EcxFilterError);
  EXPECT_EQ(crit.Root()->ItemCount(), 2);
  EXPECT_EQ(crit.LockCount(), 0);

  crit.SetOptions({fcoSoftNull});
  crit.SetPercentWildcard('*');
  crit.SetTranslateIn(true);
  // Resets the settings only. The conditions stay, as the count of 2 below shows, whereas
  // RemoveAllItems further down clears the tree and also puts the root operator back to fboAnd.
  crit.RestoreDefaults();
  EXPECT_TRUE(crit.Options().Empty());
  EXPECT_EQ(crit.PercentWildcard(), '%');
  EXPECT_FALSE(crit.TranslateIn());
  EXPECT_EQ(crit.Root()->ItemCount(), 2);

  crit.RemoveAllItems();
  EXPECT_TRUE(crit.IsEmpty());
  EXPECT_EQ(crit.Root()->BoolOperatorKind(), fboAnd);
}

TEST_F(CriteriaTest, ChangeNotification) {
  TTestCriteria crit(Fields());
  // The steps run in order on the same criteria, so each starts from the tree and options the
  // earlier ones left. Moving a step can change its expected count: "same options" gives 0 only
  // while the options are still empty.
  struct Step {
    const char* name;
    std::function<void()> action;
    int changes;
  } steps[] = {
      {"add", [&] { crit.AddItem(nullptr, &amount, foEqual, 1, "1"); }, 1},
      {"same options", [&] { crit.SetOptions({}); }, 0},
      {"options", [&] { crit.SetOptions({fcoCaseInsensitive}); }, 1},
      {"locked batch",
       [&] {
         // The three edits are held back while the lock is on and give a single notification at
         // the unlock.
         crit.LockChanges();
         crit.AddItem(nullptr, &amount, foEqual, 2, "2");
         crit.Root()->AddItemList(fboOr);
         crit.SetPercentWildcard('*');
         crit.UnlockChanges();
       },
       1},
      {"silent unlock",
       [&] {
         crit.LockChanges();
         crit.AddItem(nullptr, &amount, foEqual, 3, "3");
         // Releases the lock but discards the pending notification, so the added condition is in
         // the tree without having been announced.
         crit.UnlockChangesSilently();
       },
       0},
      {"remove all", [&] { crit.RemoveAllItems(); }, 1},
      {"remove missing link", [&] { crit.RemoveItemsByItemLink(&when); }, 0},
      {"delete a node",
       [&] {
         TcxFilterCriteriaItem* item = crit.AddItem(nullptr, &amount, foEqual, 1, "1");
         // Deleting a node directly is allowed: it leaves its parent group and notifies. The
         // expected 2 is one change for the add and one for the delete.
         delete item;
       },
       2},
  };
  for (auto& s : steps) {
    crit.changes = 0;
    s.action();
    EXPECT_EQ(crit.changes, s.changes) << s.name;
  }
  TMemoryStream m;
  crit.AddItem(nullptr, &amount, foEqual, 1, "1");
  crit.WriteData(m);
  m.SetPosition(0);
  crit.changes = 0;
  // The read replaces the whole tree, yet reports one change rather than one per node.
  crit.ReadData(m);
  EXPECT_EQ(crit.changes, 1);
}

TEST_F(CriteriaTest, RemovingAColumnsConditionsTidiesTheTree) {
  // Each row builds a tree, removes the conditions on Amount and compares the text before and
  // after. The removal also tidies up: emptied groups vanish, and a plain group left with one
  // child gives way to that child. A negated group with one child must stay, because dropping it
  // would drop the NOT.
  struct Case {
    const char* name;
    std::function<void(TTestCriteria&)> build;
    const char* before;
    const char* after;
  } cases[] = {
      {"negated group keeps its negation",
       [&](TTestCriteria& c) {
         c.AddItem(nullptr, &amount, foEqual, 1, "1");
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboNotAnd);
         g->AddItem(&amount, foEqual, 2, "2");
         g->AddItem(&name, foEqual, "x", "x");
       },
       "(Amount = 1) AND (NOT ((Amount = 2) AND (Name = 'x')))", "(NOT ((Name = 'x')))"},
      {"group of one is replaced by its child at the end",
       [&](TTestCriteria& c) {
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboOr);
         g->AddItem(&amount, foEqual, 2, "2");
         g->AddItem(&name, foEqual, "x", "x");
         // When the Or group shrinks to Name = 'x', that condition is appended to the root rather
         // than put in the group's old place. It therefore ends up after Name = 'y'.
         c.AddItem(nullptr, &name, foEqual, "y", "y");
       },
       "((Amount = 2) OR (Name = 'x')) AND (Name = 'y')", "(Name = 'y') AND (Name = 'x')"},
      {"emptied groups go up to the root",
       [&](TTestCriteria& c) {
         TcxFilterCriteriaItemList* g = c.Root()->AddItemList(fboOr);
         // Removing the condition empties the inner group, whose removal empties the outer one.
         // The tidying has to climb until it meets a group that still has children, here the root
         // with Name = 'y'.
         g->AddItemList(fboAnd)->AddItem(&amount, foEqual, 2, "2");
         c.AddItem(nullptr, &name, foEqual, "y", "y");
       },
       "(((Amount = 2))) AND (Name = 'y')", "(Name = 'y')"},
      {"every condition of the column goes",
       [&](TTestCriteria& c) {
         c.AddItem(nullptr, &amount, foEqual, 1, "1");
         c.AddItem(nullptr, &amount, foEqual, 2, "2");
       },
       "(Amount = 1) AND (Amount = 2)", ""},
  };
  for (const auto& c : cases) {
    TTestCriteria crit(Fields());
    c.build(crit);
    EXPECT_EQ(crit.FilterTextValue(), c.before) << c.name;
    crit.changes = 0;
    crit.RemoveItemsByItemLink(&amount);
    EXPECT_EQ(crit.FilterTextValue(), c.after) << c.name;
    // However many conditions and groups go, listeners hear of it once.
    EXPECT_EQ(crit.changes, 1) << c.name;
    EXPECT_EQ(crit.ItemByItemLink(&amount), nullptr) << c.name;
  }
  // The negation still decides the evaluation.
  TTestCriteria crit(Fields());
  // The group is left as NOT (Name = 'x'), so a record with x fails and one with y passes.
  // Replacing the group by its child would swap the two results.
  TcxFilterCriteriaItemList* g = crit.Root()->AddItemList(fboNotAnd);
  g->AddItem(&amount, foEqual, 2, "2");
  g->AddItem(&name, foEqual, "x", "x");
  crit.RemoveItemsByItemLink(&amount);
  EXPECT_FALSE(crit.Matches({0, "x", Null()}));
  EXPECT_TRUE(crit.Matches({0, "y", Null()}));
}

// Pins the exact bytes of the same tree in both written versions. A round trip alone would not
// notice a format change made equally in the writer and the reader; the fixed bytes do.
TEST_F(CriteriaTest, StreamBytesOfVersionsTwoAndThree) {
  struct Case {
    int version;
    const char* bytes;
  } cases[] = {
      {2, "FF FF FF FF 01 02 00 00 00 00 00 01 00 00 00 35 0A 00 00 00 02 05 01 02 01 00 00 00 00 07 00 00 00 00 0B 00 "
          "00 00 06 01 78"},
      {3, "FE FF FF FF 01 02 00 00 00 00 00 01 00 00 00 35 0A 00 00 00 06 00 00 00 41 6D 6F 75 6E 74 02 05 01 02 01 "
          "00 00 00 00 07 00 00 00 00 0B 00 00 00 04 00 00 00 4E 61 6D 65 06 01 78"},
  };
  for (const auto& c : cases) {
    TTestCriteria crit(Fields(), c.version);
    crit.Root()->ChangeBoolOperator(fboOr);
    crit.AddItem(nullptr, &amount, foEqual, 5, "5");
    crit.Root()->AddItemList(fboNotAnd)->AddItem(&name, foNotLike, "x", "");
    TMemoryStream m;
    crit.StoreToStream(m);
    // The saved version is known only after a write and the loaded version only after a read, so
    // each is checked on the criteria that did that step.
    EXPECT_EQ(crit.SavedVersion(), c.version);
    EXPECT_EQ(testing_support::HexBytes(m.Memory(), size_t(m.Size())), c.bytes) << c.version;

    TTestCriteria back(Fields(), c.version);
    m.SetPosition(0);
    back.ReadData(m);
    EXPECT_EQ(back.LoadedVersion(), c.version);
    EXPECT_EQ(back.FilterTextValue(), crit.FilterTextValue());
    EXPECT_TRUE(back.SameItemsAs(&crit));
  }
  // A cap below the format version writes the older version; never version 1.
  TTestCriteria v3(Fields(), 3);
  // The criteria use version 3. A cap of 2 lowers the output to version 2, and a cap of 1 gives 2
  // as well, because version 1 can be read but is not written.
  TMemoryStream m;
  v3.WriteData(m, 2);
  EXPECT_EQ(v3.SavedVersion(), 2);
  v3.WriteData(m, 1);
  EXPECT_EQ(v3.SavedVersion(), 2);
}

TEST_F(CriteriaTest, ReadsVersionOneStreams) {
  TMemoryStream m;
  // Version 1 starts straight with the count, with no negative marker in front and no root
  // operator. A reader tells the formats apart by the sign of this first number.
  m.WriteInt32(2);  // version 1: the root's child count
  // A node starts with 0 for a condition or 1 for a group. A condition then holds its operator
  // kind, display text, field ID and value; a group holds its operator and its child count,
  // followed by the children.
  m.WriteByte(0);
  m.WriteByte(foGreater);
  m.WriteLString("3");
  m.WriteInt32(10);
  m.WriteByte(2);
  m.WriteByte(3);
  m.WriteByte(1);  // a group
  m.WriteByte(fboOr);
  m.WriteInt32(1);
  m.WriteByte(0);
  m.WriteByte(foEqual);
  m.WriteLString("a");
  m.WriteInt32(11);
  m.WriteByte(6);
  m.WriteByte(1);
  m.WriteByte('a');
  m.SetPosition(0);
  TTestCriteria crit(Fields(), 3);
  // Set to something other than fboAnd first, so that the check below proves the read puts the
  // root operator back. Version 1 has no operator for the root, and keeping the old fboNotOr would
  // invert the loaded filter.
  crit.Root()->ChangeBoolOperator(fboNotOr);
  crit.ReadData(m);
  EXPECT_EQ(crit.LoadedVersion(), 1);
  EXPECT_EQ(crit.Root()->BoolOperatorKind(), fboAnd);
  EXPECT_EQ(crit.FilterTextValue(), "(Amount > 3) AND ((Name = 'a'))");
}

TEST_F(CriteriaTest, VersionThreeResolvesConditionsByName) {
  // The three fields cover the lookup order of version 3: the name decides first, and the ID is
  // used only for a field that has no name. A matching ID on a field with a different name must
  // not be taken, as the condition would then move to another column.
  TTestField renamed{0, 99, "Amount", "Sum"};   // same name, other ID
  TTestField unnamed{1, 11, "", "Customer"};     // no name: found by ID
  TTestField named{2, 12, "Other", "Date"};      // has a name of its own: not taken by ID
  TTestCriteria writer(Fields(), 3);
  writer.AddItem(nullptr, &amount, foEqual, 1, "1");
  writer.AddItem(nullptr, &name, foEqual, "x", "x");
  writer.AddItem(nullptr, &when, foIsNull, Null(), "");
  writer.Root()->AddItemList(fboOr)->AddItem(&when, foEqual, 2, "2");
  TMemoryStream m;
  writer.StoreToStream(m);

  TTestCriteria reader({&renamed, &unnamed, &named}, 3);
  m.SetPosition(0);
  reader.ReadData(m);
  // Four nodes were written under the root. The Amount condition finds renamed by name despite ID
  // 99, Name finds unnamed through ID 11, and the condition on when is dropped because the field
  // with ID 12 is called Other.
  ASSERT_EQ(reader.Root()->ItemCount(), 3);  // the day conditions were dropped, their group kept
  EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(reader.Root()->Items(0))->ItemLink(), &renamed);
  EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(reader.Root()->Items(1))->ItemLink(), &unnamed);
  EXPECT_TRUE(reader.Root()->Items(2)->IsItemList());
  EXPECT_EQ(static_cast<TcxFilterCriteriaItemList*>(reader.Root()->Items(2))->ItemCount(), 0);

  // A version-2 stream of a base criteria reads into a version-3 criteria by ID.
  TTestCriteria v2(Fields(), 2);
  v2.AddItem(nullptr, &amount, foLess, 4, "4");
  TMemoryStream m2;
  v2.StoreToStream(m2);
  // Version 2 carries no names, so only the ID counts. The reader knows 99, 11 and 12 but not 10,
  // and the condition is dropped without an exception, even though renamed bears the right name.
  TTestCriteria v3({&renamed, &unnamed, &named}, 3);
  m2.SetPosition(0);
  v3.ReadData(m2);
  EXPECT_EQ(v3.Root()->ItemCount(), 0);  // ID 10 is unknown there
  TTestCriteria v3b(Fields(), 3);
  m2.SetPosition(0);
  v3b.ReadData(m2);
  EXPECT_EQ(v3b.FilterTextValue(), "(Amount < 4)");
}

TEST_F(CriteriaTest, CorruptStreamsRaiseAndLeaveTheCriteria) {
  TTestCriteria good(Fields(), 2);
  good.AddItem(nullptr, &amount, foEqual, 1, "1");
  good.AddItem(nullptr, &name, foEqual, "x", "x");
  TMemoryStream full;
  good.StoreToStream(full);
  const Byte* bytes = static_cast<const Byte*>(full.Memory());
  // Both helpers return a new stream, rewound and owned by the caller. Prefix copies the first n
  // bytes of the valid stream, so full must stay alive and unchanged until the table is built.
  auto Prefix = [&](Int64 n) {
    auto* m = new TMemoryStream;
    m->WriteBuffer(bytes, n);
    m->SetPosition(0);
    return m;
  };
  auto Custom = [](std::initializer_list<int> b) {
    auto* m = new TMemoryStream;
    for (int x : b) m->WriteByte(Byte(x));
    m->SetPosition(0);
    return m;
  };
  struct Case {
    const char* name;
    TMemoryStream* stream;
  } cases[] = {
      {"truncated in the second condition", Prefix(full.Size() - 2)},
      {"truncated header", Prefix(3)},
      {"unknown operator kind", Custom({0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 40, 0, 0, 0, 0, 10, 0, 0, 0, 0})},
      {"unknown group operator", Custom({0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0})},
      {"huge root count", Custom({0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0})},
      {"negative version-1 count", Custom({0xF0, 0xFF, 0xFF, 0xFF, 0})},
      {"bad value tag", Custom({0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 7})},
  };
  // Nothing of a stream that fails is kept, and the criteria announce no change.
  for (const auto& c : cases) {
    // Takes over the raw pointer from the table, so the stream is released even if a check in this
    // round leaves the loop early.
    std::unique_ptr<TMemoryStream> owned(c.stream);
    TTestCriteria crit(Fields(), 2);
    // The criteria get an operator and a condition of their own before the read, so that a partly
    // applied stream would show. The checks after the throw expect exactly this state, and
    // LoadedVersion still at 0.
    crit.Root()->ChangeBoolOperator(fboOr);
    crit.AddItem(nullptr, &when, foEqual, 9, "9");
    crit.changes = 0;
    EXPECT_THROW(crit.ReadData(*c.stream), EReadError) << c.name;
    EXPECT_EQ(crit.LockCount(), 0) << c.name;
    EXPECT_EQ(crit.FilterTextValue(), "(Day = 9)") << c.name;
    EXPECT_EQ(crit.Root()->BoolOperatorKind(), fboOr) << c.name;
    EXPECT_EQ(crit.LoadedVersion(), 0) << c.name;
    EXPECT_EQ(crit.changes, 0) << c.name;
  }
  // Groups nested without end.
  TMemoryStream deep;
  deep.WriteInt32(-1);
  deep.WriteByte(0);
  deep.WriteInt32(1);
  // Each group announces a single child, so the counts look reasonable at nearly all of the 5000
  // levels. The read must end in EReadError rather than exhaust the call stack.
  for (int i = 0; i < 5000; ++i) {
    deep.WriteByte(1);
    deep.WriteByte(0);
    deep.WriteInt32(1);
  }
  deep.SetPosition(0);
  TTestCriteria crit(Fields(), 2);
  EXPECT_THROW(crit.ReadData(deep), EReadError);
  EXPECT_EQ(crit.LockCount(), 0);
}

TEST_F(CriteriaTest, NestedGroupCountsMustFitBesideTheNodesStillOwed) {
  // A root of 100 groups whose first group announces 100 nodes of its own: with at least six
  // bytes a node, the second count cannot fit beside the first in what is left.
  TMemoryStream m;
  m.WriteInt32(-1);
  m.WriteByte(0);
  m.WriteInt32(100);
  m.WriteByte(1);
  m.WriteByte(0);
  m.WriteInt32(100);
  // 700 bytes remain after the second count. Its 100 nodes alone need at least 600 bytes and would
  // fit, but with the 99 groups the root is still owed it is 199 nodes and 1194 bytes.
  for (int i = 0; i < 700; ++i) m.WriteByte(0);
  m.SetPosition(0);
  TTestCriteria crit(Fields(), 2);
  EXPECT_THROW(crit.ReadData(m), EReadError);
  // The root header takes 9 bytes and the first group's header 6. Position 15 therefore shows that
  // the second count was refused as soon as it was read, before any child was.
  EXPECT_EQ(m.Position(), 15);
}

TEST_F(CriteriaTest, StreamedValuesMustFitTheirOperator) {
  // A field over two key fields, A and B. Equality on it takes either a single value or an array
  // with one entry per key field, so an array of two reads and an array of one is refused.
  TTestField key{3, 13, "A;B", "Key"};
  const std::vector<TTestField*> fields = {&amount, &name, &when, &key};
  // Begins with the quote that closes the condition text in the expected message; the part from
  // takes follows it.
  const String wrong = "\" has a value of the wrong shape: ";
  struct Case {
    TcxFilterOperatorKind kind;
    TTestField* field;
    Variant value;
    const char* condition;  // as the refusal names it; nullptr: the stream reads
    const char* takes;
  } cases[] = {
      {foLike, &name, VarArrayOf({"a", "b"}), "Customer LIKE ('a', 'b')", "LIKE takes one value"},
      {foNotLike, &name, VarArrayOf({"a"}), "Customer NOT LIKE ('a')", "NOT LIKE takes one value"},
      {foEqual, &name, VarArrayOf({"a"}), "Customer = ('a')", "= takes one value"},
      {foLess, &amount, VarArrayOf({}), "Sum < ()", "< takes one value"},
      {foBetween, &amount, 1, "Sum BETWEEN 1", "BETWEEN takes two values"},
      {foBetween, &amount, VarArrayOf({1, 2, 3}), "Sum BETWEEN (1, 2, 3)", "BETWEEN takes two values"},
      {foNotBetween, &amount, VarArrayOf({1, VarArrayOf({2, 3})}),
       "Sum NOT BETWEEN (1, (2, 3))", "NOT BETWEEN takes two values"},
      {foInList, &name, VarArrayOf({}), "Customer IN ()", "IN takes one value or a list of values"},
      {foNotInList, &name, VarArrayOf({"a", VarArrayOf({"b"})}),
       "Customer NOT IN ('a', ('b'))", "NOT IN takes one value or a list of values"},
      {foEqual, &key, VarArrayOf({1}), "Key = (1)", "= takes one value per key field"},
      {foBetween, &amount, Pair(1, 5), nullptr, nullptr},
      {foInList, &name, "a", nullptr, nullptr},
      {foNotInList, &name, VarArrayOf({"a", "b"}), nullptr, nullptr},
      {foNotEqual, &key, Pair(1, "x"), nullptr, nullptr},
      {foEqual, &key, 1, nullptr, nullptr},
      {foLike, &name, "a%", nullptr, nullptr},
      {foIsNull, &name, Null(), nullptr, nullptr},
      {foIsNotNull, &name, Null(), nullptr, nullptr},
      // Read, their filter text said "Customer = 'Rome'" while they tested for Null.
      {foIsNull, &name, "Rome", "Customer IS NULL 'Rome'", "IS NULL takes no value"},
      {foIsNotNull, &amount, 0, "Sum IS NOT NULL 0", "IS NOT NULL takes no value"},
      {foToday, &when, Null(), nullptr, nullptr},
      {foLast7Days, &when, Null(), nullptr, nullptr},
      {foInFuture, &when, Null(), nullptr, nullptr},
      // Read, the value stood in the criteria unseen: the date periods test the range they make.
      {foToday, &when, "Rome", "Date is today 'Rome'", "is today takes no value"},
      {foYesterday, &amount, 3, "Sum is yesterday 3", "is yesterday takes no value"},
      {foLast30Days, &when, VarArrayOf({1, 2}), "Date is last 30 days (1, 2)", "is last 30 days takes no value"},
      {foInFuture, &when, "", "Date is future ''", "is future takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // AddItem and the writer accept a value of the wrong shape, which is how the bad streams are
    // made here. The check under test belongs to reading.
    TTestCriteria src(fields, 3);
    src.AddItem(nullptr, c.field, c.kind, c.value, "shown");
    TMemoryStream m;
    src.StoreToStream(m);
    m.SetPosition(0);
    TTestCriteria crit(fields, 3);
    // This condition tells the two outcomes apart. A good stream replaces it and notifies once; a
    // refused one leaves it in place with no notification and no lock held.
    crit.AddItem(nullptr, &amount, foGreater, 7, "7");
    crit.changes = 0;
    if (c.condition == nullptr) {
      crit.ReadData(m);
      ASSERT_EQ(crit.Root()->ItemCount(), 1);
      EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(crit.Root()->Items(0))->OperatorKind(), c.kind);
      EXPECT_EQ(crit.changes, 1);
      continue;
    }
    try {
      crit.ReadData(m);
      ADD_FAILURE() << "read";
    } catch (const EcxFilterError& e) {
      EXPECT_EQ(e.Message(), "The filter condition \"" + String(c.condition) + wrong + c.takes);
    }
    EXPECT_EQ(crit.FilterTextValue(), "(Amount > 7)");
    EXPECT_EQ(crit.changes, 0);
    EXPECT_EQ(crit.LockCount(), 0);
  }
}

// Every operator with the value the program gives it (a pair for BETWEEN, a list for IN, none
// for the null tests and the date periods, one value for the others) reads back from the
// stream the criteria write, and copies through Assign: the shape check refuses none of them.
TEST_F(CriteriaTest, EveryOperatorReadsBackWithTheValueItTakes) {
  for (int k = 0; k < cxFilterOperatorKindCount; ++k) {
    const auto kind = TcxFilterOperatorKind(k);
    SCOPED_TRACE(k);
    // Relies on the date periods lying together in the enum, from foYesterday to foInFuture. A
    // kind added inside that range is tested without a value, one added elsewhere with the single
    // value 5 unless it is named here.
    const bool none = kind == foIsNull || kind == foIsNotNull || (kind >= foYesterday && kind <= foInFuture);
    const Variant value = none                                          ? Null()
                          : kind == foBetween || kind == foNotBetween   ? Pair(1, 5)
                          : kind == foInList || kind == foNotInList     ? VarArrayOf({1, 2, 3})
                                                                        : Variant(5);
    TTestCriteria src(Fields(), 3);
    src.AddItem(nullptr, &when, kind, value, "shown");
    TMemoryStream m;
    src.WriteData(m, 0);
    m.SetPosition(0);
    TTestCriteria back(Fields(), 3);
    ASSERT_NO_THROW(back.ReadData(m));
    EXPECT_TRUE(back.SameItemsAs(&src));
    TTestCriteria copy(Fields(), 3);
    // Assign gets its own check because it builds the items by another route than the ReadData
    // call above, and the shape check must not refuse valid values there either.
    ASSERT_NO_THROW(copy.Assign(&src));
    EXPECT_TRUE(copy.SameItemsAs(&src));
  }
}

TEST_F(CriteriaTest, StreamedArrayValuesNeverBreakTheFilterText) {
  // An array value where the operator takes one value: the stream is refused or its text
  // shown, but the texts never raise afterwards.
  const Variant values[] = {VarArrayOf({1, 2}), VarArrayOf({1, VarArrayOf({2, 3})}), VarArrayOf({})};
  for (int kind = 0; kind < cxFilterOperatorKindCount; ++kind) {
    for (const Variant& value : values) {
      TTestCriteria src(Fields(), 3);
      src.AddItem(nullptr, &amount, TcxFilterOperatorKind(kind), value, "shown");
      TMemoryStream m;
      src.StoreToStream(m);
      m.SetPosition(0);
      TTestCriteria back(Fields(), 3);
      // Either exception is an accepted outcome, since it depends on the operator whether an array
      // fits: the pair (1, 2) suits BETWEEN and IN but not LIKE. Only streams that do read go on
      // to the text checks.
      try {
        back.ReadData(m);
      } catch (const EReadError&) {
        continue;
      } catch (const EcxFilterError&) {
        continue;
      }
      String text, caption;
      EXPECT_NO_THROW(back.FilterText(text)) << kind;
      EXPECT_NO_THROW(back.FilterCaption(caption)) << kind;
    }
  }
}

TEST_F(CriteriaTest, AssignCopiesSettingsAndItems) {
  TTestCriteria src(Fields(), 3);
  src.SetOptions({fcoCaseInsensitive, fcoIgnoreNull});
  src.SetPercentWildcard('*');
  src.SetMaxValueListCount(7);
  // Makes BETWEEN come out as two comparisons. The text (Amount >= 1) AND (Amount <= 2) checked
  // below thus proves that both the setting and the condition were copied.
  src.SetTranslateBetween(true);
  src.SetDateTimeFormat("yyyy");
  src.AddItem(nullptr, &amount, foBetween, Pair(1, 2), "1;2");
  TTestCriteria dst(Fields(), 3);
  dst.AddItem(nullptr, &name, foEqual, "old", "old");
  dst.changes = 0;
  src.changes = 0;
  dst.Assign(&src);
  // The events come along: the one notification goes to the source's handler.
  EXPECT_EQ(dst.changes + src.changes, 1);
  EXPECT_TRUE(dst.Options() == src.Options());
  EXPECT_EQ(dst.PercentWildcard(), '*');
  EXPECT_EQ(dst.MaxValueListCount(), 7);
  EXPECT_TRUE(dst.TranslateBetween());
  EXPECT_EQ(dst.DateTimeFormat(), "yyyy");
  EXPECT_EQ(dst.FilterTextValue(), "((Amount >= 1) AND (Amount <= 2))");
  EXPECT_TRUE(dst.SameItemsAs(&src));
  TcxFilterCriteriaItem* kept = static_cast<TcxFilterCriteriaItem*>(dst.Root()->Items(0));
  // Equal trees are left alone, so a pointer to an existing node, such as kept, stays valid across
  // the call.
  dst.AssignItems(&src);  // the same items: nothing is rebuilt
  EXPECT_EQ(dst.Root()->Items(0), kept);
  TObject other;
  EXPECT_THROW(dst.Assign(nullptr), EConvertError);
}

TEST_F(CriteriaTest, ValueList) {
  TTestCriteria crit(Fields());
  TcxFilterValueList list(&crit);
  // Renders the list as one string: plain values as text, other entries as k and the number of
  // their kind. One comparison then checks both content and order.
  auto kinds = [&] {
    String r;
    for (int i = 0; i < list.ValueCount(); ++i) {
      const TcxFilterValueItem* it = list.ValueItemAt(i);
      r += it->Kind == fviValue ? VarToStr(it->Value) : "k" + IntToStr(int(it->Kind));
      r += " ";
    }
    return r;
  };
  list.AddValue(fviValue, 3, "3");
  list.AddValue(fviValue, 1, "1");
  list.AddValue(fviValue, 2, "2");
  list.AddValue(fviValue, 2, "2");
  // Values are kept sorted, and the second 2 is dropped as a duplicate.
  EXPECT_EQ(kinds(), "1 2 3 ");
  list.AddValue(fviAll, Null(), "(All)");
  list.AddValue(fviBlanks, Null(), "(Blanks)");
  EXPECT_EQ(kinds(), "k0 k2 1 2 3 ");
  list.AddValue(fviMRU, 3, "3");
  // The first recent value brings its separator (k7) with it, and both go ahead of the special
  // entries. The value 3 stays in the main part as well, so it is listed twice.
  EXPECT_EQ(kinds(), "k6 k7 k0 k2 1 2 3 ");
  list.AddValue(fviMRU, 9, "9");
  EXPECT_EQ(kinds(), "k6 k6 k7 k0 k2 1 2 3 ");
  EXPECT_EQ(list.RecentSeparatorIndex(), 2);
  // Two recent values, the separator, All and Blanks take indexes 0 to 4, so the sorted values
  // begin at 5.
  EXPECT_EQ(list.FirstValueIndex(), 5);
  list.AddValue(fviValue, 9, "9");  // already a recent value
  EXPECT_EQ(list.ValueCount(), 8);
  // The last argument appends the value instead of sorting it in; sorted, 0 would stand before 1.
  list.AddValue(fviValue, 0, "0", true);
  EXPECT_EQ(kinds(), "k6 k6 k7 k0 k2 1 2 3 0 ");
  EXPECT_EQ(list.IndexOfKindValue(fviMRU, 9), 1);
  // Null asks for the first entry of the kind, whatever its value.
  EXPECT_EQ(list.IndexOfKindValue(fviMRU, Null()), 0);
  EXPECT_EQ(list.IndexOfKind(fviCustom), -1);
  // Removes the appended 0, the last of nine entries. Index 8 is then out of range, so the same
  // call raises.
  list.DeleteValue(8);
  EXPECT_THROW(list.DeleteValue(8), EListError);

  // Conditions map to entries.
  list.AddValue(fviNonBlanks, Null(), "(NonBlanks)");
  list.AddValue(fviCustom, Null(), "(Custom...)");
  TcxFilterCriteriaItem* blank = crit.AddItem(nullptr, &amount, foEqual, Null(), "");
  TcxFilterCriteriaItem* nonBlank = crit.AddItem(nullptr, &amount, foNotEqual, Null(), "");
  TcxFilterCriteriaItem* two = crit.AddItem(nullptr, &amount, foEqual, 2, "2");
  TcxFilterCriteriaItem* missing = crit.AddItem(nullptr, &amount, foEqual, 42, "42");
  TcxFilterCriteriaItem* greater = crit.AddItem(nullptr, &amount, foGreater, 2, "2");
  // No condition maps to All, and equality or inequality with Null to the two blank entries. An
  // equality maps to its value if that is listed; 42 is not, and "greater than" has no entry of
  // its own, so both fall back to Custom.
  EXPECT_EQ(list.IndexOfCondition(nullptr), list.IndexOfKind(fviAll));
  EXPECT_EQ(list.IndexOfCondition(blank), list.IndexOfKind(fviBlanks));
  EXPECT_EQ(list.IndexOfCondition(nonBlank), list.IndexOfKind(fviNonBlanks));
  EXPECT_EQ(list.IndexOfCondition(two), list.IndexOfKindValue(fviValue, 2));
  EXPECT_EQ(list.IndexOfCondition(missing), list.IndexOfKind(fviCustom));
  EXPECT_EQ(list.IndexOfCondition(greater), list.IndexOfKind(fviCustom));

  // A full list takes no more values.
  TTestCriteria small(Fields());
  small.SetMaxValueListCount(2);
  TcxFilterValueList limited(&small);
  limited.AddValue(fviAll, Null(), "(All)");
  limited.AddValue(fviCustom, Null(), "(Custom...)");
  // The two special entries already fill the limit of 2, so this value is ignored without an
  // exception.
  limited.AddValue(fviValue, 1, "1");
  EXPECT_EQ(limited.ValueCount(), 2);

  // By display text, case-insensitively.
  TTestCriteria ci(Fields());
  ci.SetOptions({fcoCaseInsensitive});
  // The class getter yields a factory, and the caller owns the list it makes.
  std::unique_ptr<TcxFilterValueList> texts(ci.GetValueListClass()(&ci));
  texts->SetSortByDisplayText(true);
  texts->AddValue(fviValue, 1, "abc");
  // Sorted by display text and ignoring case, ABC equals abc, so it is dropped although its value
  // differs. The search below likewise finds the entry by text alone, with Null as the value.
  texts->AddValue(fviValue, 2, "ABC");
  texts->AddValue(fviValue, 3, "Abd");
  EXPECT_EQ(texts->ValueCount(), 2);
  int index = -1;
  EXPECT_TRUE(texts->FindValue(Null(), "aBc", index));
  EXPECT_EQ(index, 0);
}

}  // namespace

namespace {

// Damaged copies of a valid stream read either completely or with an exception of the
// library, never with a crash or a runaway allocation.
TEST_F(CriteriaTest, DamagedStreamsNeverCrash) {
  TTestCriteria good(Fields(), 3);
  good.Root()->ChangeBoolOperator(fboNotOr);
  // The tree mixes a pair with a fraction, a list holding text, number and Null, a condition
  // without a value and a nested group, so the damage can strike many parts of the format.
  good.AddItem(nullptr, &amount, foBetween, Pair(1, 2.5), "1;2.5");
  TcxFilterCriteriaItemList* g = good.Root()->AddItemList(fboOr);
  g->AddItem(&name, foInList, VarArrayOf({"a", 1, Null()}), "a");
  g->AddItem(&when, foToday, Null(), "");
  TMemoryStream m;
  good.StoreToStream(m);
  const Byte* src = static_cast<const Byte*>(m.Memory());
  // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 rng(11);
  int completed = 0, raised = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<Byte> bytes(src, src + m.Size());
    int flips = 1 + int(rng() % 4);
    for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = Byte(rng());
    // One round in four on average is also cut short. The new length may be 0, hence the check for
    // an empty buffer before writing.
    if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
    TMemoryStream damaged;
    if (!bytes.empty()) damaged.WriteBuffer(bytes.data(), Int64(bytes.size()));
    damaged.SetPosition(0);
    TTestCriteria crit(Fields(), 3);
    try {
      crit.ReadData(damaged);
      // Counted before the texts are built. If a text raises after a completed read, the round
      // counts in both totals, so they need not add up to 3000.
      ++completed;
      crit.FilterTextValue();
      crit.FilterCaptionText();
    } catch (const Exception&) {
      ++raised;
    }
    EXPECT_EQ(crit.LockCount(), 0);
  }
  EXPECT_GT(raised, 0);
  EXPECT_GT(completed, 0);
}

}  // namespace

namespace {

TEST_F(CriteriaTest, PublishedProperties) {
  TTestCriteria crit(Fields());
  std::vector<String> names;
  for (PPropInfo p : GetPropList(&crit)) names.push_back(p->Name);
  // Compares the names and their order, so adding, removing or moving a published property needs a
  // change here.
  EXPECT_EQ(names, (std::vector<String>{"MaxValueListCount", "Options", "PercentWildcard", "UnderscoreWildcard",
                                        "OnChanged"}));
  // Set properties are exchanged as a bit mask, one bit per option: 0x05 has bits 0 and 2 set,
  // which are fcoCaseInsensitive and fcoSoftNull.
  SetOrdProp(&crit, "Options", 0x05);
  EXPECT_TRUE(crit.Options() == (TcxFilterCriteriaOptions{fcoCaseInsensitive, fcoSoftNull}));
  EXPECT_EQ(GetOrdProp(&crit, "PercentWildcard"), '%');
  SetOrdProp(&crit, "UnderscoreWildcard", '?');
  EXPECT_EQ(crit.UnderscoreWildcard(), '?');
  EXPECT_EQ(GetPropInfo(&crit, "PercentWildcard")->Default, '%');

  TFilterWrapper wrapper(nullptr);
  wrapper.SetFilter(&crit);
  // The object property hands back the very criteria that were set, not a copy.
  EXPECT_EQ(GetObjectProp(&wrapper, "Filter"), &crit);
}

}  // namespace

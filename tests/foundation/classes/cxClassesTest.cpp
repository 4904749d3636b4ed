#include <gtest/gtest.h>
#include <tuple>

#include <map>
#include <set>

#include "foundation/cxClasses.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

// A small hierarchy standing in for controls: Control <- WinControl <- Button,
// Control <- GraphicControl.
class TCtl : public TObject {
  KORVAN_CLASS(TCtl, TObject)
};
class TWinCtl : public TCtl {
  KORVAN_CLASS(TWinCtl, TCtl)
};
class TBtn : public TWinCtl {
  KORVAN_CLASS(TBtn, TWinCtl)
};
// A sibling of TWinCtl rather than a descendant, so a mapping made for TWinCtl must not reach it;
// only one made for TCtl does.
class TGraphicCtl : public TCtl {
  KORVAN_CLASS(TGraphicCtl, TCtl)
};
// The painters are the values that controls are mapped to. They share only TObject with the
// controls, so no lookup by inheritance can take a painter for a control.
class TPainterA : public TObject {
  KORVAN_CLASS(TPainterA, TObject)
};
class TPainterB : public TObject {
  KORVAN_CLASS(TPainterB, TObject)
};
class TPainterC : public TObject {
  KORVAN_CLASS(TPainterC, TObject)
};
KORVAN_IMPLEMENT_CLASS(TCtl)
KORVAN_IMPLEMENT_CLASS(TWinCtl)
KORVAN_IMPLEMENT_CLASS(TBtn)
KORVAN_IMPLEMENT_CLASS(TGraphicCtl)
KORVAN_IMPLEMENT_CLASS(TPainterA)
KORVAN_IMPLEMENT_CLASS(TPainterB)
KORVAN_IMPLEMENT_CLASS(TPainterC)

TEST(RegisteredClassList, LooksUpMostSpecificRegisteredAncestor) {
  TcxRegisteredClassList list;
  // The descendant is added first on purpose: the list must place TCtl ahead of TWinCtl by
  // ancestry, not by order of insertion.
  list.AddMapping(TWinCtl::StaticClass(), TPainterB::StaticClass());
  list.AddMapping(TCtl::StaticClass(), TPainterA::StaticClass());
  // The ancestor's entry was inserted before the descendant's.
  ASSERT_EQ(list.MappingCount(), 2);
  EXPECT_EQ(list.EntryAt(0).ItemClass, TCtl::StaticClass());
  EXPECT_EQ(list.EntryAt(1).ItemClass, TWinCtl::StaticClass());

  // TBtn has no entry of its own and descends from both mapped classes, so the nearer TWinCtl
  // decides and gives TPainterB. TObject lies above every entry and therefore yields nullptr, not
  // the closest mapping below it.
  struct Case {
    TClass item;
    TClass expected;
  } cases[] = {
      {TBtn::StaticClass(), TPainterB::StaticClass()},
      {TWinCtl::StaticClass(), TPainterB::StaticClass()},
      {TGraphicCtl::StaticClass(), TPainterA::StaticClass()},
      {TCtl::StaticClass(), TPainterA::StaticClass()},
      {TObject::StaticClass(), nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(list.LookupRegisteredClass(c.item), c.expected) << c.item->Name();
}

TEST(RegisteredClassList, NewerMappingWinsAndRemovalRestoresOlder) {
  TcxRegisteredClassList list;
  list.AddMapping(TCtl::StaticClass(), TPainterA::StaticClass());
  // A second mapping for the same item class is kept beside the first instead of replacing it,
  // which is what lets the removal below bring TPainterA back.
  list.AddMapping(TCtl::StaticClass(), TPainterC::StaticClass());
  EXPECT_EQ(list.LookupRegisteredClass(TBtn::StaticClass()), TPainterC::StaticClass());
  list.RemoveMapping(TCtl::StaticClass(), TPainterC::StaticClass());
  EXPECT_EQ(list.LookupRegisteredClass(TBtn::StaticClass()), TPainterA::StaticClass());
  // Removal needs both halves of the pair to match. TCtl is mapped, but not to TPainterB, so the
  // TPainterA entry stays and the count remains 1.
  list.RemoveMapping(TCtl::StaticClass(), TPainterB::StaticClass());  // no such pair
  EXPECT_EQ(list.MappingCount(), 1);
  list.ClearEntries();
  EXPECT_EQ(list.LookupRegisteredClass(TBtn::StaticClass()), nullptr);
}

TEST(RegisteredClasses, DescriptionsSortingAndLookup) {
  TcxRegisteredClasses reg;
  // Only the text before the separator is the description, so index 0 reads "beta" below.
  reg.AddDescribedClass(TPainterB::StaticClass(), "beta|second");
  reg.AddDescribedClass(TPainterA::StaticClass(), "Alpha");
  reg.AddDescribedClass(TPainterB::StaticClass(), "again");  // already present: ignored
  ASSERT_EQ(reg.Count(), 2);
  EXPECT_EQ(reg.DescriptionAt(0), "beta");
  // Turning sorting on reorders the entries already present: "Alpha" moves ahead of "beta".
  reg.SetSortedFlag(true);
  EXPECT_EQ(reg.ClassAt(0), TPainterA::StaticClass());
  // An addition to a sorted registry goes straight to its place. Case is ignored: Alpha, ALPHA2,
  // beta. An ordinal comparison would put "ALPHA2" first, because 'L' is below 'l'.
  reg.AddDescribedClass(TPainterC::StaticClass(), "ALPHA2");
  EXPECT_EQ(reg.ClassAt(1), TPainterC::StaticClass());
  // Turning sorting off keeps the current order and does not restore the order of insertion, so
  // TPainterB, added first, is still at index 2.
  reg.SetSortedFlag(false);
  EXPECT_EQ(reg.IndexOfClass(TPainterB::StaticClass()), 2);
  EXPECT_EQ(reg.FindByClassName("TPainterC"), TPainterC::StaticClass());
  // Unlike the sort order, lookup by class name is case-sensitive.
  EXPECT_EQ(reg.FindByClassName("tpainterc"), nullptr);
  reg.RemoveClass(TPainterA::StaticClass());
  EXPECT_EQ(reg.IndexOfClass(TPainterA::StaticClass()), -1);
}

// A registry that orders by the text after the separator: sorting asks the registry's own
// comparison, so a descendant decides the order.
class TRegistryByDetail : public TcxRegisteredClasses {
 protected:
  // Compares the texts in detail_, not the descriptions. The at() calls throw for a class without
  // an entry, so detail_ must be filled before anything makes the registry compare.
  int CompareDescriptions(int i, int j) const override {
    return CompareText(detail_.at(ClassAt(i)), detail_.at(ClassAt(j)));
  }

 public:
  // Sort key for each class, public so that the test can fill it directly.
  std::map<TClass, String> detail_;
};

TEST(RegisteredClasses, SortingUsesTheRegistrysComparison) {
  TRegistryByDetail reg;
  // The keys run against the descriptions: by "a", "b", "c" the order would be A, B, C, but by
  // "3", "1", "2" it is B, C, A.
  reg.detail_ = {{TPainterA::StaticClass(), "3"}, {TPainterB::StaticClass(), "1"}, {TPainterC::StaticClass(), "2"}};
  reg.AddDescribedClass(TPainterA::StaticClass(), "a");
  reg.AddDescribedClass(TPainterB::StaticClass(), "b");
  reg.AddDescribedClass(TPainterC::StaticClass(), "c");
  reg.SetSortedFlag(true);
  EXPECT_EQ(reg.ClassAt(0), TPainterB::StaticClass());
  EXPECT_EQ(reg.ClassAt(1), TPainterC::StaticClass());
  EXPECT_EQ(reg.ClassAt(2), TPainterA::StaticClass());
  // The description travels with its class when entries move.
  EXPECT_EQ(reg.DescriptionAt(2), "a");
}

TEST(RegisteredClasses, RegistersWithStreamingRegistryWhenAsked) {
  // With true, adding a class also makes it known to GetClass, which finds it by its class name
  // and not by the description "graphic".
  TcxRegisteredClasses reg(true);
  reg.AddDescribedClass(TGraphicCtl::StaticClass(), "graphic");
  EXPECT_EQ(GetClass("TGraphicCtl"), TGraphicCtl::StaticClass());
  // The streaming registry outlives reg, so the class is taken out by hand; otherwise it would
  // still be found by tests that run later.
  UnRegisterClass(TGraphicCtl::StaticClass());
}

// One row of the distribution table. The entries of expected stand in the same order as items, one
// width for each.
struct AutoWidthCase {
  const char* name;
  Integer space;
  std::vector<std::tuple<Integer, Integer, bool>> items;  // base, minimum, keep
  std::vector<Integer> expected;
};

TEST(AutoWidthObject, Distribute) {
  // Shares are rounded on their running total, not one by one. For 100 over three equal items the
  // edges fall at 33.3, 66.7 and 100, rounded to 33, 67 and 100, so the widths are 33, 34, 33 and
  // no pixel is lost. For 101 over four, the edge at 50.5 goes up to 51, giving 25, 26, 25, 25.
  // Items at their minimum or kept leave the sharing with their width: in the cascade 60 - 25 - 25
  // leaves 10. Kept widths may exceed the space, as 30 + 40 does with 50.
  const AutoWidthCase cases[] = {
      {"cumulative rounding", 100, {{10, 0, false}, {10, 0, false}, {10, 0, false}}, {33, 34, 33}},
      {"clamped to minimum", 100, {{50, 70, false}, {50, 0, false}}, {70, 30}},
      {"kept width", 100, {{40, 0, true}, {20, 0, false}, {40, 0, false}}, {40, 20, 40}},
      {"all kept", 50, {{30, 0, true}, {40, 0, true}}, {30, 40}},
      {"clamp cascades", 60, {{10, 25, false}, {10, 25, false}, {40, 0, false}}, {25, 25, 10}},
      {"widths add up", 101, {{1, 0, false}, {1, 0, false}, {1, 0, false}, {1, 0, false}}, {25, 26, 25, 25}},
  };
  for (const auto& c : cases) {
    TcxAutoWidthObject obj(int(c.items.size()));
    for (const auto& [base, minimum, keep] : c.items) {
      TcxAutoWidthItem* it = obj.AppendItem();
      // -1 marks a width that has not been computed yet; Distribute replaces it.
      EXPECT_EQ(it->ResultWidth, -1);
      it->BaseWidth = base;
      it->MinimumWidth = minimum;
      it->KeepWidth = keep;
    }
    // The space and all items must be set before Distribute, which leaves its answers in
    // ResultWidth.
    obj.AvailableSpace = c.space;
    obj.Distribute();
    std::vector<Integer> got;
    for (int i = 0; i < obj.ItemCount(); ++i) got.push_back(obj.ItemAt(i)->ResultWidth);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// An MRU item holding an integer, recording its destruction.
class TIntItem : public TcxMRUItem {
 public:
  TIntItem(int v, std::set<int>* freed) : value(v), freed_(freed) {}
  // Records value and serial as one key, so two equal items can be told apart after they are gone:
  // value 2 with serial 1 gives 201. The key is unique only while serials stay below 100.
  ~TIntItem() override { freed_->insert(value * 100 + serial_); }
  // Compares values only and leaves out serial_, so a copy with another serial still counts as the
  // same item. An item of a different type makes the cast give null and is unequal.
  bool IsEqual(const TcxMRUItem* item) const override {
    auto* other = dynamic_cast<const TIntItem*>(item);
    return other && other->value == value;
  }
  int value;
  int serial_ = 0;

 private:
  std::set<int>* freed_;
};

TEST(MRUItems, LimitMovesAndFrees) {
  // Declared before mru so that it is destroyed after it; an item that dies with the list could
  // still write its key here.
  std::set<int> freed;
  TcxMRUItems mru;
  mru.SetCapacityLimit(3);
  // Each item goes on top, so after 4 the order is 4, 3, 2, 1 and the limit of 3 pushes out item
  // 1, whose key is 1 * 100 + 0 = 100.
  for (int v = 1; v <= 4; ++v) mru.AddToTop(new TIntItem(v, &freed));
  ASSERT_EQ(mru.ItemCount(), 3);
  EXPECT_EQ(freed, std::set<int>{100});  // the oldest item went
  auto values = [&] {
    std::vector<int> r;
    for (int i = 0; i < mru.ItemCount(); ++i) r.push_back(static_cast<TIntItem*>(mru.ItemAt(i))->value);
    return r;
  };
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(values(), (std::vector<int>{4, 3, 2}));

  // Equal to the item at the bottom but a different object, with a serial that gives it its own
  // key.
  auto* copy = new TIntItem(2, &freed);
  copy->serial_ = 1;
  TcxMRUItem* original = mru.ItemAt(2);
  // An equal item already in the list is moved to the top and the one passed in is freed, so copy
  // must not be used after this call. Pointers held to the original stay valid.
  mru.AddToTop(copy);
  EXPECT_EQ(values(), (std::vector<int>{2, 4, 3}));
  EXPECT_EQ(mru.ItemAt(0), original);
  EXPECT_TRUE(freed.count(201));  // the new copy was freed

  // A negative limit is stored as 0, meaning no limit, so the next addition grows the list to 4.
  mru.SetCapacityLimit(-5);  // unlimited
  EXPECT_EQ(mru.MaxCount(), 0);
  mru.AddToTop(new TIntItem(9, &freed));
  EXPECT_EQ(mru.ItemCount(), 4);
  // Trimming keeps the top of the list, here the 9 just added.
  mru.TrimTo(1);
  EXPECT_EQ(values(), (std::vector<int>{9}));
  mru.RemoveAll();
  EXPECT_EQ(mru.ItemCount(), 0);
}

TEST(ObjectLinks, TargetClearedOnDestructionAnnouncement) {
  TObject a, b;
  EXPECT_EQ(ObjectLinkCount(), 0);
  // Every call makes a link of its own, even for the same target, so a counts twice and the total
  // is 3.
  TcxObjectLink* la1 = AcquireObjectLink(&a);
  TcxObjectLink* la2 = AcquireObjectLink(&a);
  TcxObjectLink* lb = AcquireObjectLink(&b);
  EXPECT_EQ(ObjectLinkCount(), 3);
  // Clears the target of both links to a but releases neither: their holders still have to call
  // ReleaseObjectLink, as happens for la1 here and la2 at the end.
  ClearObjectLinksTo(&a);
  EXPECT_EQ(la1->Target, nullptr);
  EXPECT_EQ(la2->Target, nullptr);
  EXPECT_EQ(lb->Target, &b);
  ReleaseObjectLink(la1);
  ReleaseObjectLink(lb);
  {
    // The guard holds its own link to b, since lb is already released. It gives that link back at
    // the end of the block, so the count can reach 0 below.
    TcxObjectLinkGuard guard(&b);
    EXPECT_TRUE(guard.Alive());
    ClearObjectLinksTo(&b);
    EXPECT_FALSE(guard.Alive());
  }
  ReleaseObjectLink(la2);
  EXPECT_EQ(ObjectLinkCount(), 0);
  ClearObjectLinksTo(&a);  // no controller: nothing happens
}

TEST(ResourceText, PassesTextThrough) {
  EXPECT_EQ(ReplaceResourceText("equals"), "equals");
  TcxResourceStringRec rec{"cxSFilterOperatorEqual", "equals"};
  EXPECT_EQ(LoadReplaceableResString(rec), "equals");
}

TEST(ClassUtilities, IntegerHelpers) {
  // DivRoundUp rounds an inexact quotient up, 7 / 2 to 4, and leaves an exact one alone.
  // RangeMidpoint of 0 and 5 is 2, the half dropped.
  struct {
    Integer a, b, divUp, mid;
  } cases[] = {{7, 2, 4, 4}, {6, 2, 3, 4}, {-3, 1, -3, -1}, {0, 5, 0, 2}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(DivRoundUp(c.a, c.b), c.divUp) << c.a << "," << c.b;
    EXPECT_EQ(RangeMidpoint(c.a, c.b), c.mid) << c.a << "," << c.b;
  }
  // The midpoint rounds towards minus infinity, not towards zero: -1.5 becomes -2 and -0.5 becomes
  // -1.
  EXPECT_EQ(RangeMidpoint(-3, 0), -2);
  EXPECT_EQ(RangeMidpoint(-1, 0), -1);
  // Adding the two ends in 32 bits would overflow; the midpoint of two equal ends must still be
  // that end.
  EXPECT_EQ(RangeMidpoint(2147483647, 2147483647), 2147483647);
  Integer x = 1, y = 2;
  ExchangeIntegers(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(MakeSize(3, 4), TSize(3, 4));
}

TEST(ClassUtilities, TextHelpers) {
  // The last escape ends before the z because z is not a hex digit; a letter from a to f there
  // would be read as part of it.
  const String s = "a\xC3\xA9\xE3\x81\x82z";  // a, e-acute (2 bytes), hiragana a (3 bytes), z
  // Positions count bytes from 1. Position 3 is the second byte of the two-byte character and
  // counts as a single byte, while 0 and 8 lie outside the seven bytes and give 0.
  struct {
    Integer pos, len;
  } cases[] = {{1, 1}, {2, 2}, {4, 3}, {7, 1}, {8, 0}, {0, 0}, {3, 1}};
  for (const auto& c : cases) EXPECT_EQ(CharByteLengthAt(s, c.pos), c.len) << c.pos;
  EXPECT_EQ(CharByteLengthAt("\xE3\x81", 1), 1);  // truncated sequence

  EXPECT_EQ(BeforeDescriptionSeparator("Text|more|x"), "Text");
  EXPECT_EQ(BeforeDescriptionSeparator("Whole"), "Whole");
  // Blanks, hyphens and non-ASCII bytes are dropped, not replaced; letters, digits and the
  // underscore stay.
  EXPECT_EQ(SanitizeIdentifier("My col-\xC3\xA9_1"), "Mycol_1");
}

TEST(ClassUtilities, ComponentNames) {
  // The name is prefix, then class part or base, then number. Stripping "TcxGrid" in any case
  // leaves "Column"; with nothing to strip only the leading T goes. A base replaces the class
  // part, except that one starting with a digit, "9x", is put after it. A number of 0 is not
  // written.
  struct {
    const char *prefix, *cls, *strip, *base;
    Integer n;
    const char* expected;
  } cases[] = {
      {"Grid1View1", "TcxGridColumn", "TcxGrid", "", 1, "Grid1View1Column1"},
      {"", "TcxGridColumn", "", "", 2, "cxGridColumn2"},
      {"V", "TcxGridColumn", "TcxGrid", "Amount", 0, "VAmount"},
      {"V", "TcxGridColumn", "tcxgrid", "9x", 0, "VColumn9x"},
      {"", "TcxGridColumn", "", "a b!", 3, "ab3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComposeComponentName(c.prefix, c.cls, c.strip, c.base, c.n), c.expected) << c.expected;

  std::set<String> taken = {"Grid1View1Column1", "Grid1View1Column2"};
  auto isFree = [&](const String& n) { return taken.count(n) == 0; };
  // Without a base the number counts up from 1 until the callback accepts a name: 1 and 2 are
  // taken, so 3.
  EXPECT_EQ(GenerateUniqueName("Grid1View1", "TcxGridColumn", "TcxGrid", "", isFree), "Grid1View1Column3");
  // With a base the bare name is tried first and needs no number when it is free.
  EXPECT_EQ(GenerateUniqueName("", "TcxGridColumn", "", "Amount", isFree), "Amount");
}

}  // namespace

namespace {

// A component that links to the components it was given.
class TLinking : public TcxComponent {
 public:
  using TcxComponent::TcxComponent;
  std::vector<TComponent*> linked;

 protected:
  // Supplies the components that RefreshFakeLinks spreads over the fake link slots.
  void ListLinkedComponents(std::vector<TComponent*>& list) override { list = linked; }
};

// An object that counts its destruction.
class TCounted : public TObject {
 public:
  explicit TCounted(int* freed) : freed_(freed) {}
  ~TCounted() override { ++*freed_; }

 private:
  int* freed_;
};

TEST(ClassComponents, ComponentClearsLinksWhenFreedEitherWay) {
  auto* viaFree = new TcxComponent(nullptr);
  // Held as TObject so that delete goes through the virtual destructor; the link must be cleared
  // on this path just as on Free().
  TObject* viaDelete = new TcxComponent(nullptr);  // a delete the compiler lets through
  TcxObjectLink* a = AcquireObjectLink(viaFree);
  TcxObjectLink* b = AcquireObjectLink(viaDelete);
  viaFree->Free();
  delete viaDelete;
  EXPECT_EQ(a->Target, nullptr);
  EXPECT_EQ(b->Target, nullptr);
  ReleaseObjectLink(a);
  ReleaseObjectLink(b);
  EXPECT_EQ(ObjectLinkCount(), 0);
}

TEST(ClassComponents, FakeLinksFollowTheLinkedComponentsAtDesignTime) {
  TComponent owner(nullptr);
  auto* x = new TComponent(&owner);
  auto* y = new TComponent(&owner);
  auto* c = new TLinking(&owner);
  // Duplicates are not merged: the slots take the list in order, so the third holds x again.
  c->linked = {x, y, x, y};
  c->RefreshFakeLinks();
  EXPECT_EQ(c->FakeComponentLink1(), nullptr);  // not designing
  // Set on the owner, yet it also reaches the components it already owns, c among them.
  owner.SetDesigning(true);
  EXPECT_TRUE(c->InDesigner());
  c->RefreshFakeLinks();
  EXPECT_EQ(c->FakeComponentLink1(), x);
  EXPECT_EQ(c->FakeComponentLink2(), y);
  EXPECT_EQ(c->FakeComponentLink3(), x);
  c->linked = {y};
  // Completing a load refreshes the links without an explicit call, and slots beyond the shorter
  // list go back to null.
  c->Loading();
  c->Loaded();
  EXPECT_EQ(c->FakeComponentLink1(), y);
  EXPECT_EQ(c->FakeComponentLink2(), nullptr);
}

TEST(ClassComponents, FreeNotificatorReportsFreedComponents) {
  TcxFreeNotificator watcher;
  // Keeps addresses of components that are already gone; they may be compared but not
  // dereferenced.
  std::vector<TComponent*> freed;
  watcher.OnComponentFreed = [&](TcxFreeNotificator*, TComponent* c) { freed.push_back(c); };
  auto* a = new TComponent(nullptr);
  auto* b = new TComponent(nullptr);
  watcher.WatchComponent(a);
  watcher.WatchComponent(b);
  watcher.WatchComponent(nullptr);
  watcher.UnwatchComponent(b);
  a->Free();
  b->Free();
  EXPECT_EQ(freed, std::vector<TComponent*>{a});
  // A component ended while its owner is withdrawn (freed while in use, as a data set a handler
  // of its own close frees, which ends its fields as the close ends) is reported too. (The
  // component was the event's sender, so the event was refused and the watcher kept it.)
  auto* owner = new TComponent(nullptr);
  auto* child = new TComponent(owner);
  watcher.WatchComponent(child);
  {
    // While use exists, Free() only withdraws owner. ReleaseHeldObjects therefore comes after the
    // block, when nothing holds it any more.
    TInUse use(owner);
    owner->Free();
    child->Free();
  }
  ReleaseHeldObjects();
  EXPECT_EQ(freed, (std::vector<TComponent*>{a, child}));
}

TEST(ClassComponents, ListsOwnOrExtend) {
  int freed = 0;
  {
    // The list owns its objects: Clear frees two, and the end of the block frees the third.
    TcxObjectList list;
    list.Add(new TCounted(&freed));
    list.Add(new TCounted(&freed));
    EXPECT_NE(list.ObjectAt(1), nullptr);
    list.Clear();
    EXPECT_EQ(freed, 2);
    list.Add(new TCounted(&freed));
  }
  EXPECT_EQ(freed, 3);

  TcxOpenList open;
  int marker = 0;
  // Writing at index 3 of an empty list grows it to 4 and fills the gap with null; a write at an
  // existing index changes no count. This list does not own its items, so the address of a local
  // is fine.
  open.PutExtending(3, &marker);
  EXPECT_EQ(open.Count(), 4);
  EXPECT_EQ(open.ItemAt(0), nullptr);
  EXPECT_EQ(open.ItemAt(3), &marker);
  open.PutExtending(1, &marker);
  EXPECT_EQ(open.Count(), 4);
}

TEST(ClassComponents, StreamsOwnersAndNames) {
  TMemoryStream a, b;
  EXPECT_TRUE(MemoryStreamsEqual(&a, &b));
  a.WriteInt32(5);
  b.WriteInt32(5);
  EXPECT_TRUE(MemoryStreamsEqual(&a, &b));
  // Going back to the start overwrites the four bytes, so the lengths match and only the content
  // differs. The byte written afterwards makes the lengths differ as well.
  b.SetPosition(0);
  b.WriteInt32(6);
  EXPECT_FALSE(MemoryStreamsEqual(&a, &b));
  b.WriteByte(0);
  EXPECT_FALSE(MemoryStreamsEqual(&a, &b));

  TComponent owner(nullptr);
  TcxInterfacedPersistent p(&owner);
  EXPECT_EQ(PersistentOwnerOf(&p), &owner);
  EXPECT_EQ(p.Owner(), &owner);
  auto* child = new TComponent(&owner);
  EXPECT_EQ(PersistentOwnerOf(child), &owner);

  // Names of children follow a renamed container; a taken name is skipped.
  TComponent form(nullptr);
  // The container has no owner, so its name does not clash with the child of form that is also
  // called "Grid1View1".
  TcxComponent containerObj(nullptr);
  TcxComponent* container = &containerObj;
  container->SetName("Grid1View1");
  std::vector<TComponent*> kids;
  for (const char* n : {"Grid1View1Column1", "Grid1View1Column2", "OtherColumn", "Grid1View1"}) {
    kids.push_back(new TComponent(&form));
    kids.back()->SetName(n);
  }
  auto* taken = new TComponent(&form);
  taken->SetName("Grid2View1Column2");
  TComponent stranger(nullptr);
  stranger.SetName("Grid1View1Column7");
  kids.push_back(&stranger);  // another owner: left alone
  // The old prefix is matched without regard to case, and the callback supplies each child by
  // index. Only children owned by form are renamed, and only if the new name is free there. The
  // container keeps its own name.
  RenameChildrenByPrefix(container, &form, "Grid2View1", "grid1view1", int(kids.size()),
                         [&](TComponent*, int i) { return kids[std::size_t(i)]; });
  EXPECT_EQ(kids[0]->Name(), "Grid2View1Column1");
  EXPECT_EQ(kids[1]->Name(), "Grid1View1Column2");  // taken
  EXPECT_EQ(kids[2]->Name(), "OtherColumn");
  EXPECT_EQ(kids[3]->Name(), "Grid1View1");          // not longer than the prefix
  EXPECT_EQ(stranger.Name(), "Grid1View1Column7");

  auto* column = new TcxComponent(&form);
  EXPECT_EQ(GenerateUniqueComponentName(&form, container, column, "Tcx", ""), "Grid1View1Component1");
  column->SetName("Grid1View1Component1");
  // The component being named does not block its own current name, so asking again gives the same
  // answer; another component gets the next number.
  EXPECT_EQ(GenerateUniqueComponentName(&form, container, column, "Tcx", ""), "Grid1View1Component1");
  auto* another = new TcxComponent(&form);
  EXPECT_EQ(GenerateUniqueComponentName(&form, container, another, "Tcx", ""), "Grid1View1Component2");
  EXPECT_TRUE(IsComponentNameFree(&form, nullptr, "Nothing"));
  // Names are compared without regard to case, and kids[0] already has this one.
  EXPECT_FALSE(IsComponentNameFree(&form, nullptr, "grid2view1column1"));
}

}  // namespace

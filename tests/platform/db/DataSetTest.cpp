// The data set over the in-memory storage: navigation, bookmarks, editing, searching,
// filtering, calculated and lookup fields, and opening that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "db/MemDataSet.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

// People: id, name, city; five records.
struct People {
  // The fixture holds the data set by value, so every test builds its own five records and no
  // change reaches another test.
  TMemDataSet ds{nullptr};
  // Fields and rows are defined while the data set is still closed. Passing false leaves it
  // closed, so that a test can attach handlers or persistent fields before it calls Open itself.
  explicit People(bool open = true) {
    ds.AddFieldDef("id", ftInteger);
    ds.AddFieldDef("name", ftString, 20);
    ds.AddFieldDef("city", ftString, 20);
    const char* names[] = {"Ann", "bob", "Cid", "Dee", "Eve"};
    const char* cities[] = {"Oslo", "Rome", "Oslo", nullptr, "Lima"};
    // The id is the record's position plus one, so id and RecNo agree until a test changes the
    // order. The null pointer for Dee becomes Null(), which makes record 4 the one without a city.
    for (int i = 0; i < 5; ++i) ds.AppendRow({i + 1, names[i], cities[i] ? Variant(cities[i]) : Null()});
    if (open) ds.Open();
  }
  Integer Id() { return ds.FieldByName("id")->AsInteger(); }
  String Name() { return ds.FieldByName("name")->AsString(); }
  // The ids in data-set order, the cursor left where it was.
  std::vector<Integer> Ids() {
    std::vector<Integer> ids;
    // The walk below moves the cursor, so the position is saved first as a bookmark; a record
    // number could name another record after a change.
    String bm = ds.Bookmark();
    ds.First();
    while (!ds.Eof()) {
      ids.push_back(Id());
      ds.Next();
    }
    // SetBookmark raises for a bookmark that is not valid, so the position is put back only if one
    // was taken and its record is still in view. A filter that accepts no record simply yields an
    // empty list.
    if (!bm.empty() && ds.BookmarkValid(bm)) ds.SetBookmark(bm);
    return ids;
  }
};

TEST(DataSetNavigation, PositionsAndEnds) {
  People p;
  EXPECT_TRUE(p.ds.Bof());
  EXPECT_FALSE(p.ds.Eof());
  EXPECT_EQ(p.ds.RecordCount(), 5);
  EXPECT_EQ(p.ds.RecNo(), 1);
  // MoveBy returns the distance really covered: from record 1 only four of the ten steps are
  // possible. Trying to pass the last record sets Eof while the cursor stays on id 5.
  EXPECT_EQ(p.ds.MoveBy(10), 4);
  EXPECT_TRUE(p.ds.Eof());
  EXPECT_EQ(p.Id(), 5);
  // Moving backwards counts negatively and clears Eof: from record 5 two steps back lead to record
  // 3.
  EXPECT_EQ(p.ds.MoveBy(-2), -2);
  EXPECT_FALSE(p.ds.Eof());
  EXPECT_EQ(p.ds.RecNo(), 3);
  p.ds.SetRecNo(5);
  EXPECT_EQ(p.Id(), 5);
  p.ds.Prior();
  p.ds.Prior();
  p.ds.Prior();
  p.ds.Prior();
  // Four Prior calls bring the cursor from record 5 to record 1, but Bof is still false there. It
  // becomes true with the fifth call, which tries to go past the first record and stays on it.
  EXPECT_FALSE(p.ds.Bof());
  p.ds.Prior();
  EXPECT_TRUE(p.ds.Bof());
  EXPECT_EQ(p.Id(), 1);
  EXPECT_TRUE(p.ds.IsSequenced());
  EXPECT_FALSE(p.ds.IsEmpty());
}

TEST(DataSetBookmarks, SurviveChangesOfOtherRecordsAndCompareInOrder) {
  People p;
  p.ds.SetRecNo(4);
  String dee = p.ds.Bookmark();
  p.ds.SetRecNo(2);
  String bob = p.ds.Bookmark();
  EXPECT_LT(p.ds.CompareBookmarks(bob, dee), 0);
  EXPECT_GT(p.ds.CompareBookmarks(dee, bob), 0);
  EXPECT_EQ(p.ds.CompareBookmarks(dee, dee), 0);
  // An empty bookmark stands for no record: it compares before a real one and equal to another
  // empty one.
  EXPECT_LT(p.ds.CompareBookmarks("", dee), 0);
  EXPECT_EQ(p.ds.CompareBookmarks("", ""), 0);

  // Records inserted before and deleted between leave both bookmarks on their records.
  p.ds.First();
  // The new record goes before Ann, so the order is New, Ann, bob, Cid, Dee, Eve and Cid has
  // become number 4. Dee was number 4 when its bookmark was taken, so a bookmark that stored the
  // number would now lead to Cid.
  p.ds.InsertRecord({10, "New"});
  p.ds.SetRecNo(4);  // Cid
  p.ds.Delete();
  p.ds.SetBookmark(dee);
  EXPECT_EQ(p.Name(), "Dee");
  p.ds.SetBookmark(bob);
  EXPECT_EQ(p.Name(), "bob");

  // The cursor is on bob after the last SetBookmark, so this deletes the record that the bookmark
  // names.
  p.ds.Delete();
  EXPECT_FALSE(p.ds.BookmarkValid(bob));
  EXPECT_FALSE(p.ds.BookmarkValid("garbage"));
  p.ds.SetBookmark(dee);
  // Going to a deleted record's bookmark raises and must not move the cursor, which was put on Dee
  // just before to show it.
  EXPECT_THROW(p.ds.SetBookmark(bob), EDatabaseError);
  EXPECT_EQ(p.Name(), "Dee");
  p.ds.Close();
  // Closing ends the validity even of a bookmark whose record still exists, and a closed data set
  // hands out an empty one.
  EXPECT_FALSE(p.ds.BookmarkValid(dee));
  EXPECT_EQ(p.ds.Bookmark(), "");
}

// One editing operation and the result expected of it. The action gets a freshly opened data set
// standing on record 1 and must end in browse state, which the test checks.
struct EditCase {
  const char* name;
  std::function<void(People&)> action;
  std::vector<Integer> ids;  // ids afterwards, in order
  Integer current;           // the current record's id afterwards
};

const EditCase kEditCases[] = {
    {"edit and post",
     [](People& p) {
       // The edited record keeps its place in the order: 20 stands where 2 stood, and the cursor
       // stays on it.
       p.ds.SetRecNo(2);
       p.ds.Edit();
       p.ds.FieldByName("id")->SetAsInteger(20);
       p.ds.Post();
     },
     {1, 20, 3, 4, 5}, 20},
    {"edit and cancel",
     [](People& p) {
       p.ds.SetRecNo(2);
       p.ds.Edit();
       p.ds.FieldByName("id")->SetAsInteger(20);
       p.ds.Cancel();
     },
     {1, 2, 3, 4, 5}, 2},
    {"insert goes before the current record",
     [](People& p) {
       p.ds.SetRecNo(3);
       // The cursor is on id 3, so the new record lands between 2 and 3 and is current after Post.
       p.ds.Insert();
       p.ds.FieldByName("id")->SetAsInteger(30);
       p.ds.Post();
     },
     {1, 2, 30, 3, 4, 5}, 30},
    {"append goes to the end",
     [](People& p) {
       p.ds.SetRecNo(2);
       p.ds.Append();
       p.ds.FieldByName("id")->SetAsInteger(60);
       p.ds.Post();
     },
     {1, 2, 3, 4, 5, 60}, 60},
    {"cancelled insert leaves the cursor where it was",
     [](People& p) {
       p.ds.SetRecNo(3);
       p.ds.Insert();
       p.ds.Cancel();
     },
     {1, 2, 3, 4, 5}, 3},
    {"cancelled append shows the last record",
     [](People& p) {
       p.ds.SetRecNo(2);
       p.ds.Append();
       // Unlike a cancelled insert, this does not return to record 2: Append had already moved to
       // the end, so the cursor stays on the last record, 5.
       p.ds.Cancel();
     },
     {1, 2, 3, 4, 5}, 5},
    {"delete moves to the next record",
     [](People& p) {
       p.ds.SetRecNo(2);
       // Record 3 moves up into the place of the deleted record 2 and becomes current, with no
       // call of Next.
       p.ds.Delete();
     },
     {1, 3, 4, 5}, 3},
    {"delete of the last moves to the new last",
     [](People& p) {
       p.ds.Last();
       p.ds.Delete();
     },
     {1, 2, 3, 4}, 4},
    {"moving posts a modified record",
     [](People& p) {
       // The cursor is still on record 1 from opening. Next first posts id 11 and then moves, so
       // the change is kept and record 2 is current.
       p.ds.Edit();
       p.ds.FieldByName("id")->SetAsInteger(11);
       p.ds.Next();
     },
     {11, 2, 3, 4, 5}, 2},
    {"moving cancels an unmodified insert",
     [](People& p) {
       p.ds.SetRecNo(2);
       p.ds.Insert();
       // Nothing was assigned to the new record, so Next drops it, which puts the cursor back on
       // 2, and then moves on to 3.
       p.ds.Next();
     },
     {1, 2, 3, 4, 5}, 3},
    {"deleting while inserting cancels",
     [](People& p) {
       p.ds.Insert();
       // The record being inserted is the one given up; record 1, before which it was to go, is
       // not deleted.
       p.ds.Delete();
     },
     {1, 2, 3, 4, 5}, 1},
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter,
// so a failure shows the case's name instead of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class DataSetEditing : public testing::TestWithParam<EditCase> {};

TEST_P(DataSetEditing, RecordsAndCursorAfterwards) {
  // Each case runs with a linked window smaller than the five records, of one and of three, and
  // with one that is larger. The outcome must not depend on how many records the link buffers.
  for (Integer buffers : {1, 3, 10}) {
    People p;
    TDataSource src(nullptr);
    src.SetDataSet(&p.ds);
    TDataLink link;
    // The buffer count is set before the link is attached to the source, so the window has its
    // size from the first moment and is in place while the action runs.
    link.SetBufferCount(buffers);
    link.SetDataSource(&src);
    GetParam().action(p);
    EXPECT_EQ(p.ds.State(), dsBrowse);
    // The current record is checked before Ids walks the data set, so that the check sees the
    // cursor just as the action left it.
    EXPECT_EQ(p.Id(), GetParam().current) << "window of " << buffers;
    EXPECT_EQ(p.Ids(), GetParam().ids) << "window of " << buffers;
    EXPECT_EQ(p.ds.RecordCount(), Integer(GetParam().ids.size()));
    link.SetDataSource(nullptr);
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, so any other character
// becomes an underscore: "edit and post" turns into "edit_and_post". The cast is needed because
// std::isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Operations, DataSetEditing, testing::ValuesIn(kEditCases), [](const auto& p) {
  String n;
  for (char ch : String(p.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

TEST(DataSetEditing, EditingKeepsValuesOfColumnsWithoutFields) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("a", ftInteger);
  ds.AddFieldDef("b", ftString, 10);
  ds.AppendRow({1, "keep"});
  TIntegerField a(&ds);  // a persistent field for "a" only
  a.SetFieldName("a");
  a.SetDataSet(&ds);
  // With a persistent field present, Open creates no default ones, so column "b" has no field
  // during the edit. Post must carry its stored value over rather than write an empty one.
  ds.Open();
  ds.Edit();
  a.SetAsInteger(2);
  ds.Post();
  ds.Close();
  // Once the persistent field is detached, the next Open creates default fields for both columns,
  // which makes "b" readable again. The rows outlive the Close in between.
  a.SetDataSet(nullptr);
  ds.Open();
  EXPECT_EQ(ds.FieldByName("b")->AsString(), "keep");
  EXPECT_EQ(ds.FieldByName("a")->AsInteger(), 2);
}

TEST(DataSetEditing, RefusedOperationsRaiseAndChangeNothing) {
  People p;
  TField* id = p.ds.FieldByName("id");
  // Assigning to a field needs edit or insert state; while browsing it raises instead of starting
  // an edit by itself.
  EXPECT_THROW(id->SetAsInteger(9), EDatabaseError);  // browsing
  p.ds.SetReadOnly(true);
  EXPECT_THROW(p.ds.Edit(), EDatabaseError);
  EXPECT_THROW(p.ds.Insert(), EDatabaseError);
  EXPECT_FALSE(p.ds.CanModify());
  p.ds.SetReadOnly(false);

  // A required field refuses an empty record and keeps it in insert state.
  p.ds.Close();
  TMemDataSet req(nullptr);
  req.AddFieldDef("code", ftString, 5);
  req.Open();
  // The default field for "code" comes into being with Open, so it can be marked as required only
  // after that.
  req.FieldByName("code")->SetRequired(true);
  req.Append();
  EXPECT_THROW(req.Post(), EDatabaseError);
  // The refused Post leaves the new record pending, so the user can fill in the missing value and
  // post again, as the next steps do.
  EXPECT_EQ(req.State(), dsInsert);
  req.FieldByName("code")->SetAsString("X");
  req.Post();
  EXPECT_EQ(req.RecordCount(), 1);

  // OnValidate sees the new value and may refuse it; the old one stays.
  req.Edit();
  req.FieldByName("code")->OnValidate = [](TField* f) {
    if (f->AsString() == "bad") throw EDatabaseError("no");
  };
  // The handler's exception passes through SetAsString to the caller. The record stays in edit
  // state, so another value can be assigned and posted right away.
  EXPECT_THROW(req.FieldByName("code")->SetAsString("bad"), EDatabaseError);
  EXPECT_EQ(req.FieldByName("code")->AsString(), "X");
  req.FieldByName("code")->SetAsString("ok");
  req.Post();
  EXPECT_EQ(req.FieldByName("code")->AsString(), "ok");

  // A handler that aborts BeforePost leaves the record being edited.
  req.BeforePost = [](TDataSet*) { Abort(); };
  req.Edit();
  req.FieldByName("code")->SetAsString("no");
  // Abort raises EAbort, which leaves Post before anything is stored. The assigned "no" therefore
  // lives only in the edit buffer, and Cancel brings "ok" back.
  EXPECT_THROW(req.Post(), EAbort);
  EXPECT_EQ(req.State(), dsEdit);
  req.Cancel();
  EXPECT_EQ(req.FieldByName("code")->AsString(), "ok");
}

TEST(DataSetEvents, BeforeAndAfterHandlersInOrder) {
  // The data set starts closed so that the handlers are in place before Open, whose own events are
  // the first to be recorded.
  People p(false);
  std::vector<String> log;
  // The returned handler captures the log by reference but the name by value, because n is a
  // parameter of the outer lambda and is gone when the handler runs.
  auto note = [&](const char* n) { return [&log, n](TDataSet*) { log.push_back(n); }; };
  p.ds.BeforeOpen = note("BeforeOpen");
  p.ds.AfterOpen = note("AfterOpen");
  p.ds.BeforeScroll = note("BeforeScroll");
  p.ds.AfterScroll = note("AfterScroll");
  p.ds.BeforeEdit = note("BeforeEdit");
  p.ds.AfterEdit = note("AfterEdit");
  p.ds.BeforePost = note("BeforePost");
  p.ds.AfterPost = note("AfterPost");
  p.ds.BeforeInsert = note("BeforeInsert");
  p.ds.AfterInsert = note("AfterInsert");
  p.ds.OnNewRecord = note("OnNewRecord");
  p.ds.BeforeCancel = note("BeforeCancel");
  p.ds.AfterCancel = note("AfterCancel");
  p.ds.BeforeDelete = note("BeforeDelete");
  p.ds.AfterDelete = note("AfterDelete");
  p.ds.BeforeClose = note("BeforeClose");
  p.ds.AfterClose = note("AfterClose");
  // The steps build on each other: each one starts from the state the step before it left, so
  // their order matters. Cancel, for example, needs the insert begun just before it, and it fires
  // no scroll events although Insert did.
  struct Step {
    std::function<void()> op;
    std::vector<String> expected;
  } steps[] = {
      {[&] { p.ds.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
      {[&] { p.ds.Next(); }, {"BeforeScroll", "AfterScroll"}},
      {[&] { p.ds.Edit(); }, {"BeforeEdit", "AfterEdit"}},
      {[&] { p.ds.FieldByName("name")->SetAsString("Zed"); p.ds.Post(); }, {"BeforePost", "AfterPost"}},
      {[&] { p.ds.Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
      {[&] { p.ds.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
      {[&] { p.ds.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {[&] { p.ds.Close(); }, {"BeforeClose", "AfterClose"}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // The log is cleared before each step, so the comparison covers that step's events alone, in
    // their exact order.
    log.clear();
    steps[i].op();
    EXPECT_EQ(log, steps[i].expected) << "step " << i;
  }
}

// A call of Locate and the record it should find. Ids start at 1, so 0 is free to mean that
// nothing matches.
struct LocateCase {
  const char* fields;
  Variant values;
  TLocateOptions options;
  Integer found;  // id of the record found, 0 for none
};

TEST(DataSetSearching, LocateByFieldListsAndOptions) {
  // The cases also fix how values are compared: Null finds the record without a city, the text "5"
  // and the float 2.0 match integer ids, and every listed field must match. Cid with Rome finds
  // nothing, since Cid's city is Oslo. A blank after the semicolon in a field list is accepted.
  const LocateCase cases[] = {
      {"name", "Cid", {}, 3},
      {"name", "cid", {}, 0},
      {"name", "cid", {loCaseInsensitive}, 3},
      {"name", "De", {loPartialKey}, 4},
      {"name", "de", {loPartialKey, loCaseInsensitive}, 4},
      {"city", "Oslo", {}, 1},
      {"city", Null(), {}, 4},
      {"name;city", VarArrayOf({"Cid", "Oslo"}), {}, 3},
      {"name; city", VarArrayOf({"Cid", "Rome"}), {}, 0},
      {"id", "5", {}, 5},
      {"id", 2.0, {}, 2},
  };
  for (const LocateCase& c : cases) {
    People p;
    // Starting on record 2 makes two things visible: a failed Locate leaves the cursor there, and
    // a search begins at the first record and not at the cursor, since "Oslo" finds record 1.
    p.ds.SetRecNo(2);
    bool ok = p.ds.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(ok, c.found != 0) << c.fields << " " << VarToStr(c.values);
    EXPECT_EQ(p.Id(), c.found != 0 ? c.found : 2) << c.fields << " " << VarToStr(c.values);
  }
  People p;
  // An unknown field is an error and not a search without a result, so it raises instead of
  // returning false.
  EXPECT_THROW(p.ds.Locate("nope", 1, {}), EDatabaseError);
}

TEST(DataSetSearching, LookupAndFieldValuesLeaveTheCursorAlone) {
  People p;
  p.ds.SetRecNo(2);
  EXPECT_EQ(VarToStr(p.ds.Lookup("id", 4, "name")), "Dee");
  // With more than one result field Lookup returns an array, its elements in the order of the
  // field list; with one field it returns the plain value.
  Variant both = p.ds.Lookup("name", "Eve", "id;city");
  ASSERT_TRUE(VarIsArray(both));
  EXPECT_EQ(both.GetElement(0).AsInteger(), 5);
  EXPECT_EQ(VarToStr(both.GetElement(1)), "Lima");
  // No match gives Null, so a caller cannot tell it apart from a found record whose result field
  // is null.
  EXPECT_TRUE(VarIsNull(p.ds.Lookup("id", 99, "name")));
  EXPECT_EQ(p.Id(), 2);

  Variant v = p.ds.FieldValues("id;name");
  EXPECT_EQ(v.GetElement(0).AsInteger(), 2);
  EXPECT_EQ(VarToStr(v.GetElement(1)), "bob");
  p.ds.Edit();
  // Values are paired with the listed names by position, and a Null element clears its field.
  p.ds.SetFieldValues("name;city", VarArrayOf({"Bo", Null()}));
  p.ds.Post();
  EXPECT_EQ(p.Name(), "Bo");
  EXPECT_TRUE(p.ds.FieldByName("city")->IsNull());
  std::vector<TField*> list;
  p.ds.GetFieldList(list, "city; id");
  ASSERT_EQ(list.size(), 2u);
  // The list keeps the order asked for and not the order of the columns, and the blank before "id"
  // is not part of the name.
  EXPECT_EQ(list[1]->FieldName(), "id");
}

TEST(DataSetFilter, FilterTextsAndOptions) {
  // Nulls need care here: <> leaves out Dee, who has no city, while NOT (city = 'Oslo') and NOT IN
  // include her, and = NULL works like IS NULL. A star at the end of a text matches by prefix
  // unless foNoPartialCompare is set. LIKE respects case: 'Oslo' has one small o, so '%o%o%' finds
  // nothing. AND binds tighter than OR.
  struct Case {
    const char* filter;
    TFilterOptions options;
    std::vector<Integer> ids;
  } cases[] = {
      {"city = 'Oslo'", {}, {1, 3}},
      {"[city] <> 'Oslo'", {}, {2, 5}},
      {"city IS NULL", {}, {4}},
      {"city = NULL", {}, {4}},
      {"city IS NOT NULL AND id > 2", {}, {3, 5}},
      {"(id < 2) OR (name = 'Eve')", {}, {1, 5}},
      {"NOT (city = 'Oslo')", {}, {2, 4, 5}},
      {"name = 'BOB'", {}, {}},
      {"name = 'BOB'", {foCaseInsensitive}, {2}},
      {"name = 'D*'", {}, {4}},
      {"name = 'D*'", {foNoPartialCompare}, {}},
      {"name LIKE '%e'", {}, {4, 5}},
      {"name NOT LIKE '_o_'", {}, {1, 3, 4, 5}},
      {"name LIKE '%%e%'", {}, {4, 5}},
      {"name LIKE 'E_e'", {}, {5}},
      {"city LIKE '%o%o%'", {}, {}},
      {"city LIKE '%o'", {}, {1, 3}},
      {"id BETWEEN 2 AND 4", {}, {2, 3, 4}},
      {"id NOT BETWEEN 2 AND 4", {}, {1, 5}},
      {"name IN ('Ann', 'Eve', 'nobody')", {}, {1, 5}},
      {"city NOT IN ('Oslo')", {}, {2, 4, 5}},
      {"(id >= 2) AND (id <= 3) OR NOT (id <> 5)", {}, {2, 3, 5}},
      {"id >= 4", {}, {4, 5}},
      {"", {}, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    People p;
    p.ds.SetFilter(c.filter);
    p.ds.SetFilterOptions(c.options);
    // The text and the options are set first and the filter is switched on last, on an open data
    // set, so the view is rebuilt under the complete condition.
    p.ds.SetFiltered(true);
    EXPECT_EQ(p.Ids(), c.ids) << c.filter;
    EXPECT_EQ(p.ds.RecordCount(), Integer(c.ids.size())) << c.filter;
  }
  // A pattern of many runs against a long text ends at once.
  TMemDataSet big(nullptr);
  big.AddFieldDef("t", ftMemo);
  big.AppendRow({String(20000, 'a')});
  big.Open();
  // The text holds no b, so the pattern cannot match. A matcher that went back over every way to
  // share the letters among the runs would practically never finish on 20,000 of them.
  big.SetFilter("t LIKE '%a%a%a%a%a%a%a%a%a%a%b'");
  big.SetFiltered(true);
  EXPECT_EQ(big.RecordCount(), 0);

  People p;
  // The text is parsed when it is set, so a malformed filter raises here even though filtering is
  // not switched on.
  EXPECT_THROW(p.ds.SetFilter("id = = 3"), EDatabaseError);
  EXPECT_THROW(p.ds.SetFilter("name = 'open"), EDatabaseError);
  EXPECT_THROW(p.ds.SetFilter("id IN (1, 2"), EDatabaseError);
  EXPECT_THROW(p.ds.SetFilter("id BETWEEN 1"), EDatabaseError);
}

TEST(DataSetFilter, OnFilterRecordAndEditsOutsideTheFilter) {
  People p;
  // The handler judges a record by reading its fields through the data set it is given; this one
  // accepts odd ids.
  p.ds.OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("id")->AsInteger() % 2 == 1; };
  p.ds.SetFiltered(true);
  EXPECT_EQ(p.Ids(), (std::vector<Integer>{1, 3, 5}));
  // A record edited out of the filter leaves the view.
  p.ds.SetRecNo(2);
  // Record numbers count the visible records, so number 2 of 1, 3, 5 is id 3. The new id 4 is
  // even, and the record drops out of view with Post.
  p.ds.Edit();
  p.ds.FieldByName("id")->SetAsInteger(4);
  p.ds.Post();
  EXPECT_EQ(p.Ids(), (std::vector<Integer>{1, 5}));
  p.ds.SetFiltered(false);
  // The record was hidden and not removed: without the filter it is back in its old third place,
  // next to Dee, who also has id 4. Ids need not be unique.
  EXPECT_EQ(p.Ids(), (std::vector<Integer>{1, 2, 4, 4, 5}));
}

TEST(DataSetFields, CalculatedAndLookupFields) {
  // This is the table the lookup field reads from. It is open before the other data set is, and it
  // has no row for Lima, so that one lookup fails for want of a match.
  TMemDataSet cities(nullptr);
  cities.AddFieldDef("city", ftString, 20);
  cities.AddFieldDef("country", ftString, 20);
  cities.AppendRow({"Oslo", "Norway"});
  cities.AppendRow({"Rome", "Italy"});
  cities.Open();

  People p(false);
  // Persistent fields: the data fields, a calculated one and a lookup one.
  TIntegerField id(&p.ds);
  id.SetFieldName("id");
  id.SetDataSet(&p.ds);
  TStringField city(&p.ds);
  city.SetFieldName("city");
  city.SetDataSet(&p.ds);
  TIntegerField twice(&p.ds);
  twice.SetFieldName("twice");
  twice.SetFieldKind(fkCalculated);
  twice.SetDataSet(&p.ds);
  TStringField country(&p.ds);
  country.SetFieldName("country");
  country.SetFieldKind(fkLookup);
  country.SetLookupDataSet(&cities);
  country.SetKeyFields("city");
  country.SetLookupKeyFields("city");
  country.SetLookupResultField("country");
  // The kind, the lookup data set and the key names are set before the field joins the data set,
  // which is still closed at this point.
  country.SetDataSet(&p.ds);
  // The calculated field is assigned from within the handler although the record is only being
  // browsed, when an ordinary assignment would raise.
  p.ds.OnCalcFields = [&](TDataSet*) { twice.SetAsInteger(id.AsInteger() * 2); };
  p.ds.Open();
  EXPECT_FALSE(p.ds.DefaultFields());
  // Persistent fields replace the default ones altogether, so the column "name" exists in the
  // storage but has no field.
  EXPECT_EQ(p.ds.FindField("name"), nullptr);

  std::vector<String> seen;
  p.ds.First();
  while (!p.ds.Eof()) {
    seen.push_back(twice.AsString() + ":" + (country.IsNull() ? String("-") : country.AsString()));
    p.ds.Next();
  }
  // Ids 1 and 3 live in Oslo and id 2 in Rome. Dee has no city and Eve's Lima is missing from the
  // lookup table, so both show a dash.
  EXPECT_EQ(seen, (std::vector<String>{"2:Norway", "4:Italy", "6:Norway", "8:-", "10:-"}));
  EXPECT_FALSE(country.CanModify());
  // Locate works on calculated values too: 6 is twice the id 3.
  EXPECT_TRUE(p.ds.Locate("twice", 6, {}));
  EXPECT_EQ(id.AsInteger(), 3);

  // Values change as the record is edited.
  p.ds.Edit();
  city.SetAsString("Rome");
  id.SetAsInteger(7);
  // Both derived fields follow the assigned values before any Post: Rome looks up Italy, and twice
  // 7 is 14.
  EXPECT_EQ(country.AsString(), "Italy");
  EXPECT_EQ(twice.AsInteger(), 14);
  p.ds.Cancel();
  // Cancel restores the city Oslo, and the lookup field has to follow it back.
  EXPECT_EQ(country.AsString(), "Norway");
  p.ds.Close();
}

TEST(DataSetOpening, FailureLeavesTheDataSetClosedAndUsable) {
  People p(false);
  // A persistent field that names no column of the data set makes Open fail after it has begun,
  // which is the case to undo.
  TIntegerField missing(&p.ds);
  missing.SetFieldName("nothere");
  missing.SetDataSet(&p.ds);
  int afterOpen = 0;
  p.ds.AfterOpen = [&](TDataSet*) { ++afterOpen; };
  try {
    p.ds.Open();
    // ADD_FAILURE records the failure but does not end the test, so the checks after the handler
    // still run.
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("Field 'nothere' not found"), String::npos) << e.Message();
  }
  EXPECT_FALSE(p.ds.Active());
  EXPECT_EQ(p.ds.State(), dsInactive);
  EXPECT_EQ(afterOpen, 0);
  EXPECT_EQ(p.ds.FieldCount(), 1);  // the persistent field stays
  // With the stray field detached no persistent field is left, so the same data set opens with its
  // three default fields. AfterOpen has then run once, for this success alone.
  missing.SetDataSet(nullptr);
  p.ds.Open();
  EXPECT_EQ(p.ds.FieldCount(), 3);
  EXPECT_EQ(p.ds.RecordCount(), 5);
  EXPECT_EQ(afterOpen, 1);
}

TEST(DataSetOpening, DefaultFieldsComeAndGoWithTheCursor) {
  People p(false);
  EXPECT_EQ(p.ds.FieldCount(), 0);
  p.ds.Open();
  EXPECT_TRUE(p.ds.DefaultFields());
  EXPECT_EQ(p.ds.FieldCount(), 3);
  std::vector<String> names;
  p.ds.GetFieldNames(names);
  EXPECT_EQ(names, (std::vector<String>{"id", "name", "city"}));
  // Field names are found without regard to case, and the field keeps the spelling of its
  // definition.
  EXPECT_EQ(p.ds.FieldByName("NAME")->FieldName(), "name");
  EXPECT_THROW(p.ds.FieldByName("nope"), EDatabaseError);
  p.ds.Close();
  // Closing destroys the default fields, so a TField pointer taken while the data set was open
  // must not be used afterwards. The rows stay: the count is 0 while closed and 5 again after
  // reopening.
  EXPECT_EQ(p.ds.FieldCount(), 0);
  EXPECT_EQ(p.ds.RecordCount(), 0);
  p.ds.Open();
  EXPECT_EQ(p.ds.RecordCount(), 5);
}

TEST(DataSetOpening, DestroyingAnOpenDataSetCallsNoHandlersAndDetachesLinks) {
  // The object is created with new because Free destroys it, and the source and link on the stack
  // must outlive it.
  auto* ds = new TMemDataSet(nullptr);
  ds->AddFieldDef("a", ftInteger);
  ds->Open();
  int calls = 0;
  ds->BeforeClose = [&](TDataSet*) { ++calls; };
  ds->AfterClose = [&](TDataSet*) { ++calls; };
  TDataSource src(nullptr);
  src.SetDataSet(ds);
  TDataLink link;
  link.SetDataSource(&src);
  EXPECT_TRUE(link.Active());
  ds->Free();
  // The handlers would run on a half-destroyed object, so destruction must not call them even
  // though the data set was open.
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(link.Active());
  // The source drops its pointer when the data set goes, so neither it nor the link behind it is
  // left with a dangling one.
  EXPECT_EQ(src.DataSet(), nullptr);
  EXPECT_EQ(link.RecordCount(), 0);
}

TEST(Params, ByNameAndLists) {
  TMemQuery q(nullptr);
  // A parameter created as ftUnknown takes its type from the first value, here ftInteger from 5.
  // Names are matched without regard to case.
  q.Params()->CreateParam(ftUnknown, "Id", ptInput)->SetValue(5);
  q.Params()->CreateParam(ftString, "city", ptInput)->SetAsString("Oslo");
  EXPECT_EQ(q.Params()->ParamByName("ID")->AsInteger(), 5);
  EXPECT_EQ(q.Params()->ParamByName("id")->DataType(), ftInteger);
  // FindParam reports an unknown name with a null pointer, while ParamByName raises, so the
  // latter's result can be used unchecked.
  EXPECT_EQ(q.Params()->FindParam("x"), nullptr);
  EXPECT_THROW(q.Params()->ParamByName("x"), EDatabaseError);
  q.Params()->SetParamValues("id;city", VarArrayOf({7, "Rome"}));
  Variant v = q.Params()->ParamValues("id;city");
  EXPECT_EQ(v.GetElement(0).AsInteger(), 7);
  EXPECT_EQ(VarToStr(v.GetElement(1)), "Rome");
  TParams copy;
  copy.Assign(q.Params());
  EXPECT_EQ(copy.Count(), 2);
  // Assign takes over names and values alike, as they stand after the change to Rome.
  EXPECT_EQ(copy.ParamByName("city")->AsString(), "Rome");
}

TEST(FieldNameLists, SplitAsDataSetsDo) {
  // An empty text gives no names at all, while an empty part between or after semicolons counts as
  // an empty name: "a;" yields "a" and "". Blanks around a name are dropped.
  EXPECT_EQ(SplitFieldNames(""), std::vector<String>{});
  EXPECT_EQ(SplitFieldNames("a"), std::vector<String>{"a"});
  EXPECT_EQ(SplitFieldNames(" a ; b;;c "), (std::vector<String>{"a", "b", "", "c"}));
  EXPECT_EQ(SplitFieldNames("a;"), (std::vector<String>{"a", ""}));
}

}  // namespace

// An owner frees its data source and the data set it names in either order (a form that lists
// the source first frees the data set while the source still names it).
TEST(DataSetOwnership, AnOwnerFreesASourceAndItsDataSetInEitherOrder) {
  for (bool sourceFirst : {true, false}) {
    auto* owner = new TComponent(nullptr);
    // The order of construction decides the order in the owner's list, so the source is created
    // either here or after the data set.
    TDataSource* source = sourceFirst ? new TDataSource(owner) : nullptr;
    auto* ds = new TMemDataSet(owner);
    if (!source) source = new TDataSource(owner);
    ds->AddFieldDef("A", ftInteger);
    ds->Open();
    source->SetDataSet(ds);
    // There is nothing left to compare after this call; the test passes if the owner can destroy
    // both, still linked and with the data set open, without touching freed memory.
    owner->Free();
  }
}

namespace {

// A record of the model: its values follow from its id and how often it was edited. Names are
// all different (the name column holds more distinct texts than a quarter of its rows, so it
// lays its texts out plainly); cities repeat (coded); amounts pass 32 bits for every fourth id;
// the extra column (a variant field) is kept by the data set outside its typed columns.
struct ModelRec {
  // Id and Version are all the model has to store: every other value is computed from them, so one
  // increment of Version stands for a whole edit.
  Integer Id = 0;
  int Version = 0;
  // The version is part of the name, so an edit gives a text no other record has or had: id 12
  // after three edits is "n12.3".
  String Name() const { return "n" + std::to_string(Id) + "." + std::to_string(Version); }
  bool CityNull() const { return (Id + Version) % 7 == 0; }
  String City() const {
    static const char* cities[] = {"Oslo", "Rome", "Lima", "Kyiv", "Bern"};
    return cities[(Id + Version) % 5];
  }
  // Id 4 in version 1 gives 4 * 2^33 + 1 = 34359738369, past 32 bits, while id 5 in version 1
  // gives 51. Wide and narrow values thus stand in one column.
  Int64 Amount() const { return Id % 4 == 0 ? (Int64(Id) << 33) + Version : Int64(Id) * 10 + Version; }
  // Halves and small whole numbers are exact in a double, which is why the checks can compare
  // weights with plain inequality.
  double Weight() const { return Id * 0.5 + Version; }
  bool ExtraNull() const { return Id % 5 == 0; }
  Integer Extra() const { return Id * 3 + Version; }
};

// The order of these definitions is the order in which ModelValues lists its values; AppendRow
// pairs the two by position, so they must change together.
void DefineModelFields(TMemDataSet& ds) {
  ds.AddFieldDef("id", ftInteger);
  ds.AddFieldDef("name", ftString, 20);
  ds.AddFieldDef("city", ftString, 20);
  ds.AddFieldDef("amount", ftLargeint);
  ds.AddFieldDef("weight", ftFloat);
  ds.AddFieldDef("extra", ftVariant);
}

std::vector<Variant> ModelValues(const ModelRec& r) {
  return {r.Id, r.Name(), r.CityNull() ? Null() : Variant(r.City()), Variant(r.Amount()), r.Weight(),
          r.ExtraNull() ? Null() : Variant(r.Extra())};
}

void WriteModelFields(TDataSet& ds, const ModelRec& r) {
  const std::vector<Variant> values = ModelValues(r);
  // The names repeat the order of ModelValues, since the loop pairs names and values by index.
  const char* names[] = {"id", "name", "city", "amount", "weight", "extra"};
  for (std::size_t i = 0; i < values.size(); ++i) ds.FieldByName(names[i])->SetValue(values[i]);
}

// The current record's fields are the model record's.
testing::AssertionResult CurrentIs(TDataSet& ds, const ModelRec& r) {
  auto fail = [&](const char* what) {
    return testing::AssertionFailure() << what << " of record " << r.Id << " (current id "
                                       << ds.FieldByName("id")->AsInteger() << ")";
  };
  if (ds.FieldByName("id")->AsInteger() != r.Id) return fail("id");
  if (ds.FieldByName("name")->AsString() != r.Name()) return fail("name");
  TField* city = ds.FieldByName("city");
  // The null flags are compared first and the texts only if the model has a city, because City()
  // returns a name even for a record whose city counts as null.
  if (city->IsNull() != r.CityNull() || (!r.CityNull() && city->AsString() != r.City())) return fail("city");
  if (ds.FieldByName("amount")->AsLargeInt() != r.Amount()) return fail("amount");
  if (ds.FieldByName("weight")->AsFloat() != r.Weight()) return fail("weight");
  TField* extra = ds.FieldByName("extra");
  if (extra->IsNull() != r.ExtraNull() || (!r.ExtraNull() && extra->Value().AsInteger() != r.Extra()))
    return fail("extra");
  return testing::AssertionSuccess();
}

// The whole columns a reader takes (GetStoredRecords and StoredColumn) are the model's
// visible records, in order.
testing::AssertionResult StoredColumnsAre(TDataSet& ds, const std::vector<const ModelRec*>& visible, bool recordsFirst) {
  TStoredRecords records;
  // The flag decides whether the records are requested before or after the columns, since a reader
  // may do it in either order and both must give matching rows.
  if (recordsFirst && !ds.GetStoredRecords(records)) return testing::AssertionFailure() << "no stored records";
  const TMemColumn* id = ds.StoredColumn(ds.FieldByName("id"));
  const TMemColumn* name = ds.StoredColumn(ds.FieldByName("name"));
  const TMemColumn* city = ds.StoredColumn(ds.FieldByName("city"));
  const TMemColumn* amount = ds.StoredColumn(ds.FieldByName("amount"));
  const TMemColumn* weight = ds.StoredColumn(ds.FieldByName("weight"));
  if (!id || !name || !city || !amount || !weight) return testing::AssertionFailure() << "a typed column missing";
  if (ds.StoredColumn(ds.FieldByName("extra")) != nullptr) return testing::AssertionFailure() << "extra column handed out";
  if (!recordsFirst && !ds.GetStoredRecords(records)) return testing::AssertionFailure() << "no stored records";
  if (records.Count != visible.size())
    return testing::AssertionFailure() << records.Count << " stored records, " << visible.size() << " visible";
  for (std::size_t k = 0; k < visible.size(); ++k) {
    const ModelRec& r = *visible[k];
    // Without a row list the records lie in the columns in their own order, so record k is row k.
    // Otherwise, after deletions or under a filter for example, Rows[k] says where it lies.
    const std::size_t row = records.Rows ? records.Rows[k] : k;
    // The row is checked against the column lengths before anything is read, so a wrong mapping is
    // reported as a failure and not read out of bounds.
    if (row >= id->Count() || id->Count() != name->Count() || id->Count() != city->Count())
      return testing::AssertionFailure() << "row " << row << " past the columns (" << id->Count() << ")";
    if (id->Int(row) != r.Id || name->Text(row) != r.Name() || city->IsNull(row) != r.CityNull() ||
        (!r.CityNull() && city->Text(row) != r.City()) || amount->Int(row) != r.Amount() ||
        weight->Float(row) != r.Weight())
      return testing::AssertionFailure() << "record " << k << " (id " << r.Id << ") in row " << row << " reads id "
                                         << id->Int(row) << " name " << name->Text(row);
  }
  return testing::AssertionSuccess();
}

// Columns a reader held, with the rows and the values they had then.
struct HeldNames {
  TMemColumnHold Names, Amounts;
  std::vector<std::size_t> Rows;
  // The model records are copied, because the test goes on editing and erasing the originals while
  // the columns are held.
  std::vector<ModelRec> Records;
  // Reads the held columns at the row numbers of the time they were taken. Whatever has been done
  // to the data set since then, the values there must be the old ones.
  testing::AssertionResult Unchanged() const {
    for (std::size_t k = 0; k < Rows.size(); ++k)
      if (Rows[k] >= Names.Column->Count() || Names.Column->Text(Rows[k]) != Records[k].Name() ||
          Amounts.Column->Int(Rows[k]) != Records[k].Amount())
        return testing::AssertionFailure() << "held record " << k << " (id " << Records[k].Id << ") changed";
    return testing::AssertionSuccess();
  }
};

}  // namespace

// Random deletions (of the current, first, last or a numbered record), inserts, appends, edits
// and moves (First, Next, Prior, RecNo, Locate by a number or a text, bookmarks), the filter
// turned on and off, closing and opening, checked after each against a list of the records:
// the data set's current record, its record count and number, and now and then its whole walk,
// Lookup, its bookmarks (a deleted record's invalid and before all others, the others still at
// their records) and the whole columns a reader takes, and held columns keep what they held.
// Each seed starts from 1,500 records and deletes most of them first, so that the name column
// lays its texts out plainly while the city column stays coded; integer, float and variant
// columns come along.
TEST(DataSetModel, RandomEditsAndMovesMatchAListOfTheRecords) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Even seeds start with the filter on and odd ones with it off; later steps switch it back and
    // forth.
    bool filtered = seed % 2 == 0;
    TMemDataSet ds{nullptr};
    DefineModelFields(ds);
    std::vector<ModelRec> rows;  // every record, in the data set's order
    // Captured by reference, the flag follows each switch of the filter. The rule must stay the
    // same as in the OnFilterRecord handler below, or model and data set would disagree on what is
    // visible.
    auto passes = [&filtered](Integer id) { return !filtered || id % 3 != 0; };
    Integer nextId = 1;
    for (; nextId <= 1500; ++nextId) {
      rows.push_back({nextId, 0});
      ds.AppendRow(ModelValues(rows.back()));
    }
    ds.OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("id")->AsInteger() % 3 != 0; };
    ds.SetFiltered(filtered);
    ds.Open();
    {
      const TMemColumn* name = ds.StoredColumn(ds.FieldByName("name"));
      const TMemColumn* city = ds.StoredColumn(ds.FieldByName("city"));
      // These checks hold the run to its premise: if the names were coded or the cities plain, the
      // steps would no longer exercise both layouts.
      ASSERT_TRUE(name && city);
      ASSERT_FALSE(name->TextsCoded());
      ASSERT_TRUE(city->TextsCoded());
    }
    // Lists the positions in rows of the visible records. Element i of the result is the record
    // with RecNo i + 1, which links cursor positions to the full list.
    auto visible = [&] {
      std::vector<std::size_t> v;
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (passes(rows[i].Id)) v.push_back(i);
      return v;
    };
    // Gives a record's zero-based place in the view, or -1 if it is deleted or hidden by the
    // filter.
    auto visibleIndexOf = [&](Integer id) {
      const std::vector<std::size_t> now = visible();
      for (std::size_t i = 0; i < now.size(); ++i)
        if (rows[now[i]].Id == id) return Integer(i);
      return Integer(-1);
    };
    auto exists = [&](Integer id) {
      return std::any_of(rows.begin(), rows.end(), [&](const ModelRec& r) { return r.Id == id; });
    };
    std::vector<std::pair<TBookmarkStr, Integer>> bookmarks;  // saved bookmarks and their records' ids
    std::unique_ptr<HeldNames> held;
    // Counted from zero, so RecNo is expected to be pos + 1. It is 0 as well when nothing is
    // visible.
    Integer pos = 0;  // the cursor, among the visible records
    for (int step = 0; step < 2000; ++step) {
      // This is the view before the step. Its indices into rows hold only until the step inserts
      // or erases something, so the checks at the end work out the view afresh.
      const std::vector<std::size_t> vis = visible();
      const Integer count = Integer(vis.size());
      // While many records are left most steps delete one.
      const int op = rows.size() > 150 && rng() % 5 != 0 ? int(rng() % 4) : int(rng() % 16);
      // Above 150 records four steps in five draw one of the deletions directly, and the fifth
      // draws from all sixteen operations, four of which delete too, so about 85 percent of the
      // steps delete. Operation 0 deletes wherever the cursor stands.
      if (op <= 3) {
        if (count == 0) continue;
        if (op == 1) {
          ds.First();
          pos = 0;
        } else if (op == 2) {
          ds.Last();
          pos = count - 1;
        } else if (op == 3) {
          pos = Integer(rng() % unsigned(count));
          ds.SetRecNo(pos + 1);
        }
        ds.Delete();
        // The cursor position is translated through vis, because under the filter the record's
        // place in rows is further on than its place in the view.
        rows.erase(rows.begin() + std::ptrdiff_t(vis[std::size_t(pos)]));
        // The next record moves into the freed place, so pos stays, except at the end: with 5
        // records and pos 4 it becomes 3. Deleting the sole record gives min(0, -1), which is
        // raised to 0.
        pos = std::max<Integer>(0, std::min(pos, count - 2));
      } else if (op == 4 || op == 5) {
        while (!passes(nextId)) ++nextId;
        // Ids the filter would hide were skipped above, so the new record is still visible after
        // Post and can be the current one.
        const ModelRec rec{nextId++, 0};
        // An empty view has no current record to insert before, so the model expects the record at
        // the end, behind any hidden ones.
        const bool append = op == 5 || count == 0;
        if (append) ds.Append(); else ds.Insert();
        WriteModelFields(ds, rec);
        ds.Post();
        // The place is taken in the full list: with ids 1, 2, 3, 4, where 3 is hidden and 4
        // current, pos is 2 and vis[2] is 3, so the record goes between 3 and 4.
        const std::size_t at = append ? rows.size() : vis[std::size_t(pos)];
        rows.insert(rows.begin() + std::ptrdiff_t(at), rec);
        pos = visibleIndexOf(rec.Id);
      } else if (op == 6) {
        if (count == 0) continue;
        ModelRec& rec = rows[vis[std::size_t(pos)]];
        // The model is moved to the new version first and then written to the data set. The id
        // stays the same, so the record stays in view and pos is unchanged.
        ++rec.Version;
        ds.Edit();
        WriteModelFields(ds, rec);
        ds.Post();
      } else if (op == 7) {
        ds.First();
        pos = 0;
      } else if (op == 8) {
        ds.Next();
        // Next on the last record stays there, and on an empty view min(1, -1) is raised to 0.
        pos = std::max<Integer>(0, std::min(pos + 1, count - 1));
      } else if (op == 9) {
        ds.Prior();
        pos = std::max<Integer>(pos - 1, 0);
      } else if (op == 10) {
        if (count == 0) continue;
        const ModelRec& rec = rows[vis[rng() % vis.size()]];
        const bool byId = rng() % 2 != 0;
        // Ids and names are both unique, so either search can end only at the chosen record.
        ASSERT_TRUE(byId ? ds.Locate("id", Variant(rec.Id), {}) : ds.Locate("name", Variant(rec.Name()), {}));
        pos = visibleIndexOf(rec.Id);
      } else if (op == 11) {
        // Lookup leaves the cursor: a visible record's name, none for a deleted or hidden id.
        const Integer id = Integer(rng() % unsigned(nextId + 1));
        const Variant name = ds.Lookup("id", Variant(id), "name");
        // The id was drawn from 0 up to nextId, so it may belong to a visible, hidden or deleted
        // record or to none so far. All but the first give -1 here.
        const Integer at = visibleIndexOf(id);
        if (at < 0) {
          ASSERT_TRUE(VarIsNull(name)) << "id " << id;
        } else {
          ASSERT_EQ(VarToStr(name), rows[vis[std::size_t(at)]].Name()) << "id " << id;
        }
      } else if (op == 12) {
        if (count == 0) continue;
        pos = Integer(rng() % unsigned(count));
        ds.SetRecNo(pos + 1);
      } else if (op == 13) {
        // Half of these steps switch the filter and the others close and reopen. Both leave the
        // cursor on the first visible record.
        if (rng() % 2) {
          filtered = !filtered;
          ds.SetFiltered(filtered);
        } else {
          ds.Close();
          ds.Open();
        }
        pos = 0;
      } else if (op == 14) {
        // Bookmarks: the current record's saved; each saved one valid while its record is
        // there and visible; a valid one leads back to its record, and two compare in order.
        if (count > 0) {
          bookmarks.emplace_back(ds.Bookmark(), rows[vis[std::size_t(pos)]].Id);
          // Only the newest eight are kept, enough for some of their records to be deleted or
          // hidden in the meantime.
          if (bookmarks.size() > 8) bookmarks.erase(bookmarks.begin());
        }
        std::vector<std::size_t> valid;
        for (std::size_t b = 0; b < bookmarks.size(); ++b) {
          const bool expected = exists(bookmarks[b].second) && passes(bookmarks[b].second);
          ASSERT_EQ(ds.BookmarkValid(bookmarks[b].first), expected) << "bookmark of " << bookmarks[b].second;
          if (expected) valid.push_back(b);
        }
        // A deleted record's bookmark compares before every record's, as no record's.
        for (const auto& [bm, id] : bookmarks) {
          // Bookmarks of records that exist but are hidden are left out here: they are invalid for
          // now, yet the comparison expected below holds only for deleted ones.
          if (!exists(id) && !valid.empty()) {
            ASSERT_LT(ds.CompareBookmarks(bm, bookmarks[valid[0]].first), 0) << "bookmark of deleted " << id;
          }
        }
        if (valid.size() >= 2) {
          const auto& a = bookmarks[valid[0]];
          const auto& b = bookmarks[valid[1]];
          const Integer ia = visibleIndexOf(a.second), ib = visibleIndexOf(b.second);
          // The same record may have been saved twice, and then the result must be 0; otherwise
          // the sign follows the order in the view.
          ASSERT_EQ(ds.CompareBookmarks(a.first, b.first), ia < ib ? -1 : ia == ib ? 0 : 1);
        }
        if (!valid.empty()) {
          const auto& b = bookmarks[valid[rng() % valid.size()]];
          ds.SetBookmark(b.first);
          pos = visibleIndexOf(b.second);
        }
      } else {
        // A reader asks which kinds the columns are (the answers those it gets when it takes
        // them), then takes the whole columns, and holds two of them from now on.
        std::vector<std::pair<TField*, TMemColumnKind>> kinds;
        for (Integer f = 0; f < ds.FieldCount(); ++f) {
          TMemColumnKind kind;
          if (ds.StoredColumnKind(ds.Fields()->Fields(f), kind)) kinds.emplace_back(ds.Fields()->Fields(f), kind);
        }
        // The variant column is kept outside the typed columns, so five of the six fields have a
        // kind.
        ASSERT_EQ(kinds.size(), 5u) << "every field but the variant one";
        for (const auto& [field, kind] : kinds) ASSERT_EQ(ds.StoredColumn(field)->Kind(), kind) << field->FieldName();
        std::vector<const ModelRec*> seen;
        for (std::size_t i : vis) seen.push_back(&rows[i]);
        ASSERT_TRUE(StoredColumnsAre(ds, seen, step % 2 == 0));
        // The columns held since the previous such step are checked once more before new ones take
        // their place.
        if (held) {
          ASSERT_TRUE(held->Unchanged());
        }
        held = std::make_unique<HeldNames>();
        ASSERT_TRUE(ds.HoldStoredColumn(ds.FieldByName("name"), held->Names));
        ASSERT_TRUE(ds.HoldStoredColumn(ds.FieldByName("amount"), held->Amounts));
        TStoredRecords records;
        ASSERT_TRUE(ds.GetStoredRecords(records));
        // Row numbers are noted along with the hold, as a later deletion or insertion may change
        // where the data set keeps its records.
        for (std::size_t k = 0; k < records.Count; ++k) held->Rows.push_back(records.Rows ? records.Rows[k] : k);
        for (std::size_t i : vis) held->Records.push_back(rows[i]);
      }
      const std::vector<std::size_t> now = visible();
      ASSERT_EQ(ds.RecordCount(), Integer(now.size())) << "step " << step << " op " << op;
      // RecordCount follows the filter, while RowCount counts the hidden records too.
      ASSERT_EQ(ds.RowCount(), Integer(rows.size())) << "step " << step << " op " << op;
      if (now.empty()) {
        ASSERT_TRUE(ds.IsEmpty());
        // Without a visible record there is no current one to compare, so the remaining checks are
        // skipped.
        continue;
      }
      ASSERT_TRUE(CurrentIs(ds, rows[now[std::size_t(pos)]])) << "step " << step << " op " << op;
      ASSERT_EQ(ds.RecNo(), pos + 1) << "step " << step;
      if (step % 50 == 0) {
        // The walk ends at the last record, so the cursor is put back by bookmark afterwards;
        // otherwise pos would be wrong for the next step.
        const TBookmarkStr bm = ds.Bookmark();
        std::vector<Integer> walked, expected;
        for (ds.First(); !ds.Eof(); ds.Next()) walked.push_back(ds.FieldByName("id")->AsInteger());
        for (std::size_t i : now) expected.push_back(rows[i].Id);
        ASSERT_EQ(walked, expected) << "step " << step;
        ds.SetBookmark(bm);
        if (held) {
          ASSERT_TRUE(held->Unchanged()) << "step " << step;
        }
      }
    }
    held.reset();
    // Emptied, the data set takes records again from the start.
    ds.EmptyDataSet();
    ASSERT_TRUE(ds.IsEmpty());
    // Id 1 passes the filter, so the one new record is visible whether the run ended filtered or
    // not.
    ds.AppendRow(ModelValues({1, 0}));
    ds.Refresh();
    ASSERT_EQ(ds.RecordCount(), 1);
    ASSERT_TRUE(CurrentIs(ds, {1, 0}));
  }
}

// Items bound to data-set fields (value types, stored texts, shared and compound fields), the
// controller's filter written into the data set's filter, field-name lists and the adapter
// registries.
#include <algorithm>

#include "tests/data/DBDataFixture.h"

using namespace korvan;

using namespace dbdata_fixture;

// A single data set carries one field per row of the table, and column i is bound to field i
// through the generated name "f" plus i. Adding a type to the table therefore needs no other
// change, as the three loops run over its size.
TEST(DBDataFields, ValueTypeFollowsTheFieldType) {
  struct Case {
    TFieldType type;
    TcxValueTypeClass expected;
  };
  // The pairs that are easy to get wrong: ftCurrency maps to the float value type while ftBCD maps
  // to the currency one, and ftFixedChar is handled as a variant, like ftMemo, and not as a
  // string.
  const Case cases[] = {
      {ftString, TcxStringValueType::Class()},     {ftSmallint, TcxSmallintValueType::Class()},
      {ftInteger, TcxIntegerValueType::Class()},   {ftAutoInc, TcxIntegerValueType::Class()},
      {ftWord, TcxWordValueType::Class()},         {ftBoolean, TcxBooleanValueType::Class()},
      {ftFloat, TcxFloatValueType::Class()},       {ftCurrency, TcxFloatValueType::Class()},
      {ftBCD, TcxCurrencyValueType::Class()},      {ftDate, TcxDateTimeValueType::Class()},
      {ftTime, TcxDateTimeValueType::Class()},     {ftDateTime, TcxDateTimeValueType::Class()},
      {ftWideString, TcxWideStringValueType::Class()}, {ftLargeint, TcxLargeIntValueType::Class()},
      {ftFMTBcd, TcxFMTBcdValueType::Class()},     {ftMemo, TcxVariantValueType::Class()},
      {ftFixedChar, TcxVariantValueType::Class()}, {ftVariant, TcxVariantValueType::Class()},
  };
  TMemDataSet ds(nullptr);
  for (std::size_t i = 0; i < std::size(cases); ++i) ds.AddFieldDef("f" + std::to_string(i), cases[i].type, 20);
  TDataSource src(nullptr);
  src.SetDataSet(&ds);
  ds.Open();
  TTestDBController c;
  for (std::size_t i = 0; i < std::size(cases); ++i) c.AddColumn("f" + std::to_string(i));
  c.SetDataSource(&src);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(c.ItemValueTypeClass(int(i)), cases[i].expected) << FieldTypeName(cases[i].type);
    // The index works on both sides because fields and columns were added in the same order.
    EXPECT_EQ(c.ItemDataSetField(int(i)), ds.Fields()->Fields(Integer(i)));
  }
  // Without a data source there is no data set in which to look up a name, so the renamed item
  // must end up with no field and not keep the pointer to "f0".
  c.SetDataSource(nullptr);
  c.ChangeItemFieldName(0, "nothing");
  EXPECT_EQ(c.ItemDataSetField(0), nullptr);
}

// Follows two fields through a change of their settings while they are bound: the money field
// loses its currency status once it has a display format, and the memo field gets its text from an
// OnGetText handler. In both cases the stored value must stay what the record holds.
TEST(DBDataFields, CurrencyAndStoredTexts) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("money", ftCurrency);
  ds.AddFieldDef("memo", ftMemo);
  ds.AppendRow({Variant(2.5), "long text"});
  TDataSource src(nullptr);
  src.SetDataSet(&ds);
  ds.Open();
  TTestDBController c;
  int money = c.AddColumn("money");
  int memo = c.AddColumn("memo");
  c.SetDataSource(&src);
  auto* moneyField = static_cast<TcxDBDataField*>(c.Fields()->Items(money));
  EXPECT_TRUE(moneyField->IsCurrency());
  EXPECT_FALSE(c.IsItemTextStored(money, true)) << "a currency field is edited by value";
  static_cast<TFloatField*>(ds.FieldByName("money"))->SetDisplayFormat("0.00");
  // The format and the handler are set on fields that the controller has already bound, so the
  // forced update comes before the checks that expect the new behaviour.
  ds.FieldByName("memo")->OnGetText = [](TField*, String& text, bool) { text = "memo!"; };
  c.UpdateItems(true);
  EXPECT_FALSE(moneyField->IsCurrency()) << "a display format makes it a plain number";
  EXPECT_TRUE(c.GetItemTextStored(memo));
  EXPECT_EQ(c.GetDisplayText(0, memo), "memo!");
  // The display format affects only text: the value is still the number 2.5, as the memo's value
  // below is still "long text" although its cell shows "memo!".
  EXPECT_EQ(c.GetValue(0, money), Variant(2.5));
  // Reloading frees the texts and memo values it replaces (the sanitizer run sees any left).
  const int loads = c.LoadCount();
  // Each refresh of the data set must cause exactly one load in the controller, hence loads + 2
  // after two rounds. The second round replaces texts and values that the first one produced.
  for (int i = 0; i < 2; ++i) ds.Refresh();
  EXPECT_EQ(c.LoadCount(), loads + 2);
  EXPECT_EQ(c.GetDisplayText(0, memo), "memo!");
  EXPECT_EQ(c.GetValue(0, memo), Variant("long text"));
}

// Two items whose names differ only in case read one field, so the second refers to the first and
// holds no storage itself. Renaming the first must pass the role of owner to the second without
// losing its values.
TEST(DBDataFields, ItemsOfOneFieldShareStorageAndRenamingHandsItOn) {
  People p(3);
  TTestDBController c;
  int a = c.AddColumn("name");
  int b = c.AddColumn("NAME");
  c.SetDataSource(&p.src);
  EXPECT_EQ(c.Fields()->Items(b)->ReferenceField(), c.Fields()->Items(a));
  EXPECT_EQ(c.Column(b), (std::vector<String>{"n1", "n2", "n3"}));
  c.ChangeItemFieldName(a, "city");
  // A null reference means that the item holds its own storage. Item b has to have become an owner
  // here, because item a now reads "city" and b would otherwise show cities.
  EXPECT_EQ(c.Fields()->Items(b)->ReferenceField(), nullptr);
  EXPECT_EQ(c.Column(b), (std::vector<String>{"n1", "n2", "n3"}));
  EXPECT_EQ(c.Column(a), (std::vector<String>{"Oslo", "Rome", "Lima"}));
  EXPECT_EQ(c.ItemFieldName(a), "city");
}

// An item shares the storage of the first item of the same name (any case) that holds its
// own, also after items are removed and renamed.
TEST(DBDataFields, SharingFollowsRemovalsAndRenames) {
  People p(3);
  TTestDBController c;
  c.AddColumn("name");
  c.AddColumn("NAME");
  c.AddColumn("Name");
  c.SetDataSource(&p.src);
  // Both lambdas look the field up by its present index on each call. Removing an item shifts the
  // indexes after it, so a field pointer or index kept from before the removal would mean
  // something else.
  auto ref = [&c](int i) { return c.Fields()->Items(i)->ReferenceField(); };
  auto field = [&c](int i) { return c.Fields()->Items(i); };
  // Items 1 and 2 both referred to item 0. After the removal they are items 0 and 1: the former
  // "NAME" owns the storage and the former "Name" refers to it.
  c.RemoveItem(c.GetItem(0));
  EXPECT_EQ(ref(0), nullptr);
  EXPECT_EQ(ref(1), field(0));
  int added = c.AddColumn("nAmE");
  EXPECT_EQ(ref(added), field(0));
  // Item 0 leaves the name group, so ownership moves to the next item in order: item 1 becomes the
  // owner and item 2, the added one, is pointed at it. Item 0 owns the storage for "city".
  c.ChangeItemFieldName(0, "city");
  EXPECT_EQ(ref(0), nullptr);
  EXPECT_EQ(ref(1), nullptr);
  EXPECT_EQ(ref(added), field(1));
  int city = c.AddColumn("CITY");
  EXPECT_EQ(ref(city), field(0));
  // The new item must skip item 0, which was once the owner for this name but now reads "city",
  // and find item 1.
  int again = c.AddColumn("name");
  EXPECT_EQ(ref(again), field(1));
  EXPECT_EQ(c.Column(added), (std::vector<String>{"n1", "n2", "n3"}));
  EXPECT_EQ(c.Column(city), (std::vector<String>{"Oslo", "Rome", "Lima"}));
}

// An item bound again to another field reads that field's values in all that is made of them: the
// footer total, the order, the groups, whether another item holds the field (the item shares its
// storage) or none does (the records are read again). Shared, the footer kept the old field's
// total, and the order and the groups stayed those of the old values.
TEST(DBDataFields, AnItemBoundToAnotherFieldIsSummedSortedAndGroupedByIt) {
  // Each of the six combinations builds its own data set and controller, so a footer, order or
  // grouping left from one run cannot hide a stale result in the next.
  for (bool shared : {true, false})
    for (const char* made : {"footer", "sort", "groups"}) {
      SCOPED_TRACE(std::string(made) + (shared ? ", ID held by another item" : ", ID held by no item"));
      TMemDataSet ds(nullptr);
      ds.AddFieldDef("ID", ftInteger);
      ds.AddFieldDef("A", ftInteger);
      // The two columns are chosen to give different sums and orders. A is 7 * i modulo 10, which
      // takes each digit 0 to 9 three times over 30 records: 3 * 45 = 135. The IDs sum to 30 *
      // 1000 + 7 * 435 = 33045.
      for (int i = 0; i < 30; ++i) ds.AppendRow({1000 + 7 * i, (7 * i) % 10});
      TDataSource src(nullptr);
      src.SetDataSet(&ds);
      ds.Open();
      TTestDBController c;
      if (shared) c.AddColumn("ID");
      const int a = c.AddColumn("A");
      c.SetDataSource(&src);
      // The summary is linked to the item and not to a field, so it is expected to follow the item
      // when its field name changes.
      c.Summary()->FooterSummaryItems()->AddLinked(c.ItemObject(a), spFooter, "", skSum);
      if (std::string(made) == "sort") c.ChangeItemSortOrder(a, soDescending);
      if (std::string(made) == "groups") c.Groups()->ChangeItemGroupIndex(a, 0);
      ASSERT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 135);
      c.ChangeItemFieldName(a, "ID");
      EXPECT_EQ(c.Summary()->FooterSummaryValueAt(0).AsInteger(), 33045);
      std::vector<int> shown;
      // Rows are translated to records through RowInfoAt, since row order differs from record
      // order when sorted. When grouped, A gives 10 group rows but ID gives 30, one per distinct
      // value, so the list has 30 entries in every variant.
      for (int r = 0; r < c.RowCount(); ++r) shown.push_back(c.GetValue(c.RowInfoAt(r).RecordIndex, a).AsInteger());
      std::vector<int> ids;
      for (int i = 0; i < 30; ++i) ids.push_back(1000 + 7 * i);
      // Only the "sort" variant is descending. The footer variant keeps record order and the
      // groups come in ascending order, and both equal the order in which the IDs were appended.
      if (std::string(made) == "sort") std::reverse(ids.begin(), ids.end());
      EXPECT_EQ(shown, ids) << "a row per record (a group row per value), in the order of the IDs";
    }
}

// Key field names that name the field an item shows share its storage and change no row: the
// groups stay as they are, also where the expansion is not saved across a run of the records.
TEST(DBDataFields, KeyFieldNamesOfAShownFieldLeaveTheRowsAlone) {
  People p(8);
  TTestDBController c;
  c.AddColumn("id");
  const int city = c.AddColumn("city");
  // With the saving of expansion switched off, a needless regrouping would collapse the first
  // group and the row count would drop from 6 to 4. This is what lets the checks below notice one.
  c.SetOptions(c.GetOptions() - dcoSaveExpanding);
  c.SetDataSource(&p.src);
  c.Groups()->ChangeItemGroupIndex(city, 0);
  c.Groups()->ChangeRowExpanding(0, true, false);
  const int rows = c.RowCount();
  // Four city groups, plus the two records of the first group, which is the only one expanded.
  ASSERT_EQ(rows, 4 + 2);
  c.SetKeyFieldNames("id");
  EXPECT_EQ(c.RowCount(), rows);
  EXPECT_TRUE(c.RowInfoAt(0).Expanded);
}

// A field name holding a list gives the item one sub-field per name, in list order, and its
// grouping and filter values become arrays with one element per sub-field.
TEST(DBDataFields, FieldNameListMakesSubFieldsWithArrayValues) {
  People p(3);
  TTestDBController c;
  int both = c.AddColumn("id; city");
  c.SetDataSource(&p.src);
  auto* f = static_cast<TcxDBDataField*>(c.Fields()->Items(both));
  ASSERT_EQ(f->SubFieldCount(), 2);
  EXPECT_EQ(f->SubField(0)->SourceField(), p.ds.FieldByName("id"));
  EXPECT_EQ(f->SubField(1)->SourceField(), p.ds.FieldByName("city"));
  // Record 1 is the second person, so the array holds the id 2 and then "Rome".
  Variant g = c.GetValueForGrouping(1, f);
  ASSERT_TRUE(g.IsArray());
  EXPECT_EQ(VarArrayGet(g, {0}), Variant(2));
  EXPECT_EQ(VarArrayGet(g, {1}), Variant("Rome"));
  EXPECT_TRUE(c.GetFilterDataValue(2, f).IsArray());
  // Only one column exists, so index 5 is out of range and must raise the controller's exception.
  EXPECT_THROW(c.ItemFieldName(5), EcxInvalidDataControllerOperation);
}

// A lookup item binds a sub-field to its key field. While the lookup field takes the key
// field's name for that, the sub-field must not take it for an item of that name and share the
// lookup field's storage (it read the lookup's values): when the lookup item was taken out, the
// sub-field inherited that storage with the sub-fields in it, itself among them, and the next
// rebind (a reload) freed it while it was being bound.
TEST(DBDataFields, ALookupItemsKeySubFieldReadsTheKeyFieldWhateverItemsGo) {
  struct Case {
    std::vector<const char*> columns;  // item field names, in order
    int removed;                       // the item that goes before the data set reloads
    bool takenOut;                     // taken out (its field deleted after the reload), or removed
  };
  const Case cases[] = {
      {{"code"}, 0, true},
      {{"code"}, 0, false},
      {{"code", "city"}, 0, true},
      {{"city", "code"}, 0, true},
      {{"city", "code"}, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.columns[0]) + (k.columns.size() > 1 ? std::string(", ") + k.columns[1] : "") +
                 (k.takenOut ? " taking out " : " removing ") + std::to_string(k.removed));
    TMemDataSet codes(nullptr);
    codes.AddFieldDef("town", ftString, 20);
    codes.AddFieldDef("code", ftString, 5);
    // Each town's code is its first two letters, for example "Rome" gives "Ro". The values differ
    // from the towns, so a sub-field reading the lookup's result in place of the key can be told
    // apart.
    for (const char* t : {"Oslo", "Rome", "Lima"}) codes.AppendRow({Variant(t), Variant(String(t).substr(0, 2))});
    codes.Open();
    TMemDataSet ds(nullptr);
    ds.AddFieldDef("city", ftString, 20);
    auto* city = new TStringField(&ds);
    city->SetFieldName("city");
    city->SetSize(20);
    city->SetDataSet(&ds);
    // The lookup field takes the record's "city", finds the row of the codes table whose "town"
    // equals it and returns that row's "code". It stores nothing in the record, which is why the
    // rows appended below hold a city only.
    auto* code = new TStringField(&ds);
    code->SetFieldName("code");
    code->SetSize(5);
    code->SetFieldKind(fkLookup);
    code->SetKeyFields("city");
    code->SetLookupDataSet(&codes);
    code->SetLookupKeyFields("town");
    code->SetLookupResultField("code");
    code->SetDataSet(&ds);
    for (const char* t : {"Rome", "Lima"}) ds.AppendRow({Variant(t)});
    ds.Open();
    TDataSource src(nullptr);
    src.SetDataSet(&ds);

    TTestDBController c;
    for (const char* name : k.columns) c.AddColumn(name);
    c.SetDataSource(&src);
    // The comparison goes through std::string so that it compares the characters and not the two
    // pointers.
    const int lookupAt = k.columns[0] == std::string("code") ? 0 : 1;
    auto* lookup = static_cast<TcxDBDataField*>(c.Fields()->Items(lookupAt));
    ASSERT_EQ(lookup->SubFieldCount(), 1);
    EXPECT_NE(lookup->SubField(0)->ReferenceField(), lookup) << "the key sub-field shares the lookup field's storage";
    // The sub-field must be bound to the key field "city" itself, also in the cases where another
    // column shows "city".
    EXPECT_EQ(lookup->SubField(0)->SourceField(), city);
    EXPECT_EQ(c.Column(lookupAt), (std::vector<String>{"Ro", "Li"}));

    // Stays null when the item is removed the ordinary way, and deleting a null pointer does
    // nothing, so both ways share the code below.
    TcxCustomDataField* taken = nullptr;
    if (k.takenOut)
      taken = c.TakeItemOut(c.GetItem(k.removed));
    else
      c.RemoveItem(c.GetItem(k.removed));
    // The refresh makes the controller bind its fields again. It has to run before the delete, so
    // that the rebind happens while the field taken out still exists but no longer belongs to an
    // item.
    ds.Refresh();
    delete taken;
    if (k.columns.size() > 1) {
      // Picks the column that is left, which is now column 0: the second if the first went,
      // otherwise the first. Single-column cases have nothing left to read and pass by getting
      // through the refresh.
      const bool keptLookup = k.columns[k.removed == 0 ? 1 : 0] == std::string("code");
      EXPECT_EQ(c.Column(0), keptLookup ? (std::vector<String>{"Ro", "Li"}) : (std::vector<String>{"Rome", "Lima"}));
    }
    c.ClearColumns();
  }
}

// The three functions must agree on what counts as a name. Blanks around a name are dropped, an
// empty name between two separators is kept, and a trailing separator adds none, so "a;" is one
// name and does not count as several.
TEST(DBDataFields, FieldNameUtilities) {
  struct Case {
    const char* names;
    int count;
    std::vector<String> split;
  };
  const Case cases[] = {
      {"", 0, {}},
      {"id", 1, {"id"}},
      {"id; name ;city", 3, {"id", "name", "city"}},
      {"a;;b", 3, {"a", "", "b"}},
      {"a;", 1, {"a"}},
  };
  for (const Case& k : cases) {
    std::vector<String> split;
    SplitFieldNames(k.names, split);
    EXPECT_EQ(split, k.split) << k.names;
    EXPECT_EQ(FieldNameCount(k.names), k.count) << k.names;
    EXPECT_EQ(HasSeveralFieldNames(k.names), k.count > 1) << k.names;
  }
  struct Bracket {
    const char* in;
    const char* out;
  };
  // The name is changed in place. A blank inside it or a digit at its start brings brackets, while
  // a leading underscore does not.
  for (Bracket b : {Bracket{"city", "city"}, Bracket{"_x1", "_x1"}, Bracket{"my city", "[my city]"},
                    Bracket{"1st", "[1st]"}}) {
    String s = b.in;
    BracketFieldName(s);
    EXPECT_EQ(s, b.out);
  }
}

// ---------------------------------------------------------------------------------------------
// The data set's filter

namespace {

// Five records shared by the filter tests, on either a plain memory data set or a query, because
// the two write null conditions differently. The data set is declared first so that it is
// destroyed last, after the controller and the data source that point to it.
struct FilterScene {
  TFreePtr<TMemDataSet> ds;
  TDataSource src{nullptr};
  TTestDBController c;
  int id, name, city;
  explicit FilterScene(bool query) {
    ds.reset(query ? new TMemQuery(nullptr) : new TMemDataSet(nullptr));
    ds->AddFieldDef("id", ftInteger);
    ds->AddFieldDef("name", ftString, 20);
    // The blank in the name forces brackets in the filter text. Record 3 has a null city, and
    // "Oslo" occurs twice, in records 1 and 4.
    ds->AddFieldDef("my city", ftString, 20);
    const char* cities[] = {"Oslo", "Rome", nullptr, "Oslo", "Lima"};
    for (int i = 0; i < 5; ++i)
      ds->AppendRow({i + 1, "n" + std::to_string(i + 1), cities[i] ? Variant(cities[i]) : Null()});
    src.SetDataSet(ds.get());
    ds->Open();
    id = c.AddColumn("id");
    name = c.AddColumn("name");
    city = c.AddColumn("my city");
    c.SetDataSource(&src);
    // Makes the controller hand its criteria to the data set as filter text, which the tests below
    // rely on unless something prevents it.
    c.DBFilter()->SetAutoDataSetFilter(true);
  }
  TObject* Item(int i) { return c.ItemObject(i); }
};

}  // namespace

TEST(DBDataFilter, CriteriaBecomeTheDataSetsFilterText) {
  FilterScene s(false);
  TcxDBDataFilterCriteria* f = s.c.DBFilter();
  // Items and the active flag are set between lock and unlock, so the data set is checked against
  // the finished criteria and not a half-built one.
  f->LockChanges();
  f->AddItem(f->Root(), s.Item(s.city), foEqual, "Oslo", "Oslo");
  f->AddItem(f->Root(), s.Item(s.id), foGreater, 1, "1");
  f->SetActive(true);
  f->UnlockChanges();
  EXPECT_EQ(s.ds->Filter(), "([my city] = 'Oslo') AND (id > 1)");
  EXPECT_TRUE(s.ds->Filtered());
  EXPECT_FALSE(f->IsFiltering()) << "the data set filters, the controller does not filter again";
  // Records 1 and 4 are in Oslo, and id > 1 leaves only record 4.
  EXPECT_EQ(s.c.Column(s.id), (std::vector<String>{"4"}));
  f->SetActive(false);
  // Deactivating the criteria must also switch off the data set's own filter, or the controller
  // would go on seeing one record instead of five.
  EXPECT_FALSE(s.ds->Filtered());
  EXPECT_EQ(s.c.RowCount(), 5);
}

// A comparison with null is written as "= NULL" for a plain data set and as "IS NULL" for a query,
// and either form must find record 3. Groups without conditions must leave no trace in the text,
// such as empty parentheses or a dangling operator.
TEST(DBDataFilter, NullConditionsAndEmptyGroups) {
  struct Case {
    bool query;
    bool withEmptyGroups;
    const char* text;
    std::vector<String> ids;
  };
  const Case cases[] = {
      {false, false, "([my city] = NULL)", {"3"}},
      {true, false, "([my city] IS NULL)", {"3"}},
      {false, true, "([my city] = NULL)", {"3"}},
      {true, true, "([my city] IS NULL)", {"3"}},
  };
  for (const Case& k : cases) {
    FilterScene s(k.query);
    TcxDBDataFilterCriteria* f = s.c.DBFilter();
    f->LockChanges();
    if (k.withEmptyGroups) {
      f->Root()->AddItemList(fboOr);
      // Nests an empty group within another, so a group whose only content is an empty group has
      // to be skipped too.
      f->Root()->AddItemList(fboAnd)->AddItemList(fboNotOr);
    }
    f->AddItem(f->Root(), s.Item(s.city), foEqual, Null(), "");
    f->SetActive(true);
    f->UnlockChanges();
    EXPECT_EQ(s.ds->Filter(), k.text) << k.query << k.withEmptyGroups;
    EXPECT_EQ(s.c.Column(s.id), k.ids) << k.text;
  }
  // Nothing but empty groups: no filter at all.
  FilterScene s(true);
  TcxDBDataFilterCriteria* f = s.c.DBFilter();
  f->LockChanges();
  f->Root()->AddItemList(fboOr);
  f->SetActive(true);
  f->UnlockChanges();
  EXPECT_EQ(s.ds->Filter(), "");
  // The criteria are active but yield no text, so the data set must not be switched to filtering.
  EXPECT_FALSE(s.ds->Filtered());
  EXPECT_EQ(s.c.RowCount(), 5);
}

// The criteria are never activated here: the text can be asked for without applying it. Switching
// IgnoreOrigin changes the next text returned, with no need to add the item again.
TEST(DBDataFilter, OriginNamesTheFieldWhenNotIgnored) {
  FilterScene s(false);
  s.ds->FieldByName("name")->SetOrigin("people.name");
  TcxDBDataFilterCriteria* f = s.c.DBFilter();
  f->LockChanges();
  f->AddItem(f->Root(), s.Item(s.name), foEqual, "n2", "n2");
  f->SetIgnoreOrigin(false);
  f->UnlockChanges();
  EXPECT_EQ(f->FilterTextValue(), "(people.name = 'n2')");
  f->SetIgnoreOrigin(true);
  EXPECT_EQ(f->FilterTextValue(), "(name = 'n2')");
}

TEST(DBDataFilter, ValueHookAndBeforeChangeEvent) {
  FilterScene s(false);
  TcxDBDataFilterCriteria* f = s.c.DBFilter();
  String told;
  f->OnBeforeChange = [&](TcxDBDataFilterCriteria*, TDataSet*, const String& text) { told = text; };
  // The hook replaces the literal as it will stand in the filter text, so it has to supply the
  // quotes itself.
  f->OnFormatFilterTextValue = [](TcxDBDataFilterCriteria*, const Variant&, String& text) { text = "'Rome'"; };
  f->LockChanges();
  f->AddItem(f->Root(), s.Item(s.city), foEqual, "anything", "anything");
  f->SetActive(true);
  f->UnlockChanges();
  // The event receives the text after the hook has run. The city compared is therefore "Rome",
  // which selects record 2, and not the value given to AddItem.
  EXPECT_EQ(told, "([my city] = 'Rome')");
  EXPECT_EQ(s.c.Column(s.id), (std::vector<String>{"2"}));
}

// Smart refresh overrides the automatic data set filter that the scene turns on: the data set
// stays unfiltered, and the controller picks records 1 and 4 itself.
TEST(DBDataFilter, SmartRefreshKeepsFilteringInTheController) {
  FilterScene s(false);
  s.c.SetKeyFieldNames("id");
  s.c.DataModeController()->SetSmartRefresh(true);
  TcxDBDataFilterCriteria* f = s.c.DBFilter();
  f->LockChanges();
  f->AddItem(f->Root(), s.Item(s.city), foEqual, "Oslo", "Oslo");
  f->SetActive(true);
  f->UnlockChanges();
  EXPECT_FALSE(s.ds->Filtered());
  EXPECT_TRUE(f->IsFiltering());
  EXPECT_EQ(s.c.Column(s.id), (std::vector<String>{"1", "4"}));
}

// ---------------------------------------------------------------------------------------------
// Adapters

TEST(DBDataAdapters, MostSpecificRegistrationWins) {
  TcxDBAdapterList list;
  list.RegisterAdapter(TDataSet::StaticClass(), "A", [](TClass c) { return new TcxDBAdapterItem(c); });
  list.RegisterAdapter(TMemQuery::StaticClass(), "B", [](TClass c) { return new TcxDBAdapterItem(c); });
  list.RegisterAdapter(TMemDataSet::StaticClass(), "C", [](TClass c) { return new TcxDBAdapterItem(c); });
  struct Case {
    TClass cls;
    TClass found;
  };
  for (Case k : {Case{TMemQuery::StaticClass(), TMemQuery::StaticClass()},
                 Case{TADOQuery::StaticClass(), TMemDataSet::StaticClass()},
                 Case{TMemDataSet::StaticClass(), TMemDataSet::StaticClass()},
                 Case{TDataSet::StaticClass(), TDataSet::StaticClass()}}) {
    int index = -1;
    ASSERT_TRUE(list.FindItem(k.cls, index)) << k.cls->ClassName();
    EXPECT_EQ(list.Items(index)->DataSetClass(), k.found) << k.cls->ClassName();
  }
  // TADOQuery was served by the TMemDataSet entry. With that gone, the search must go on up to
  // TDataSet and must not settle on the TMemQuery entry, which is no ancestor of it.
  list.UnregisterAdapter(TMemDataSet::StaticClass(), "C");
  int index = -1;
  ASSERT_TRUE(list.FindItem(TADOQuery::StaticClass(), index));
  EXPECT_EQ(list.Items(index)->DataSetClass(), TDataSet::StaticClass());
}

TEST(DBDataAdapters, DetailAdapterReopensAQueryOnlyForOtherKeyValues) {
  TMemQuery q(nullptr);
  q.AddFieldDef("id", ftInteger);
  q.AppendRow({1});
  q.AppendRow({2});
  q.Params()->CreateParam(ftInteger, "master", ptInput)->SetValue(1);
  q.Open();
  // Moves to the second record, so that the later check of RecNo 1 proves that the adapter went
  // back to the first one.
  q.Next();
  int index = -1;
  ASSERT_TRUE(cxDetailFilterAdapters()->FindItem(TMemQuery::StaticClass(), index));
  // The registry returns the general adapter type, while the calls below need the detail-filter
  // interface, so the cast is checked before use.
  auto* a = dynamic_cast<TcxDBProviderDetailFilterAdapter*>(cxDetailFilterAdapters()->Items(index));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsCurrentQuery(&q, "master", 1));
  bool reopened = false;
  a->ReopenSQL(&q, "master", 1, reopened);
  EXPECT_FALSE(reopened);
  EXPECT_EQ(q.RecNo(), 1) << "the same values only move to the first record";
  // The key differs from the parameter's present value 1, so the adapter has to write 7 to the
  // parameter and leave the query open again.
  a->ReopenSQL(&q, "master", 7, reopened);
  EXPECT_TRUE(reopened);
  EXPECT_EQ(q.Params()->ParamByName("master")->AsInteger(), 7);
  EXPECT_TRUE(q.Active());
  TMemDataSet plain(nullptr);
  EXPECT_FALSE(a->IsCurrentQuery(&plain, "master", 7)) << "a data set without parameters";
}

// A focus request made on a data set field travels through the data source to the controller,
// which translates the field into the index of the item bound to it. The override records that
// index in place of focusing a real control.
TEST(DBDataFields, FocusingADataSetFieldReachesTheItemShowingIt) {
  struct TFocusing : TTestDBController {
    void FocusItemControl(int itemIndex, bool& done) override {
      Focused.push_back(itemIndex);
      done = true;
    }
    std::vector<int> Focused;
  };
  People p(2);
  TFocusing c;
  c.AddColumn("id");
  c.AddColumn("city");
  c.SetDataSource(&p.src);
  p.ds.FieldByName("city")->FocusControl();
  p.ds.FieldByName("name")->FocusControl();
  // City is item 1, the second column added. The request for "name" must add no entry, so the list
  // holds a single index.
  EXPECT_EQ(c.Focused, std::vector<int>{1}) << "a field no item shows focuses nothing";
}

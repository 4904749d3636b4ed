// The field family: the classes made for each type, their values, texts, defaults and
// conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/MemDataSet.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

// Pins how data set fields behave, driving them through an in-memory data set. Each test defines
// fields, adds rows where it needs values and opens the data set where it needs field objects made
// from the definitions; it then reads or writes through those objects. The tests share no state,
// but inside one the order of steps matters, because later expectations build on values, names or
// fields left by earlier steps. Together they cover conversion and formatting, refused input,
// lifetime against the data set, lookup by name and typed characters.
struct FieldCase {
  TFieldType type;
  Variant stored;
  const char* className;
  // Type of the value as the field returns it, which can differ from what was stored: the ftBCD
  // row stores the double 2.25 and reads back varCurrency.
  TVarType varType;
  const char* displayText;
  // Expected from Text(). It differs from displayText only in the currency row, where "$1,234.50"
  // is edited as "1234.50", without sign or grouping.
  const char* editText;
  TAlignment alignment;
  // For the two string types this is the declared size of 20. The other types are declared with
  // size 0, so theirs is the default width of the class.
  Integer width;
};

TEST(Fields, ClassesValuesTextsAndDefaultsByType) {
  const TDateTime when = EncodeDate(2024, 3, 31) + EncodeTime(13, 45, 0, 0);
  const FieldCase cases[] = {
      {ftString, "abc", "TStringField", varString, "abc", "abc", taLeftJustify, 20},
      {ftWideString, "日本", "TWideStringField", varString, "日本", "日本", taLeftJustify, 20},
      {ftSmallint, -12, "TSmallintField", varInteger, "-12", "-12", taRightJustify, 6},
      {ftInteger, 123456, "TIntegerField", varInteger, "123456", "123456", taRightJustify, 11},
      {ftWord, 65535, "TWordField", varInteger, "65535", "65535", taRightJustify, 5},
      {ftAutoInc, 7, "TAutoIncField", varInteger, "7", "7", taRightJustify, 11},
      {ftLargeint, Int64(1) << 40, "TLargeintField", varInt64, "1099511627776", "1099511627776", taRightJustify, 15},
      {ftBoolean, true, "TBooleanField", varBoolean, "True", "True", taLeftJustify, 5},
      {ftFloat, 1.5, "TFloatField", varDouble, "1.5", "1.5", taRightJustify, 10},
      {ftCurrency, 1234.5, "TCurrencyField", varDouble, "$1,234.50", "1234.50", taRightJustify, 10},
      {ftBCD, 2.25, "TBCDField", varCurrency, "2.25", "2.25", taRightJustify, 10},
      {ftDate, VarFromDateTime(EncodeDate(2024, 3, 31)), "TDateField", varDate, "3/31/2024", "3/31/2024", taLeftJustify, 10},
      {ftDateTime, VarFromDateTime(when), "TDateTimeField", varDate, "3/31/2024 1:45:00 PM", "3/31/2024 1:45:00 PM",
       taLeftJustify, 18},
      // A time of day alone (no date part) reads as the grid and a variant show it.
      {ftDateTime, VarFromDateTime(EncodeTime(23, 1, 0, 0)), "TDateTimeField", varDate, "11:01:00 PM", "11:01:00 PM",
       taLeftJustify, 18},
      {ftMemo, "long text", "TMemoField", varString, "(MEMO)", "(MEMO)", taLeftJustify, 10},
      {ftBlob, "\x01\x02", "TBlobField", varString, "(BLOB)", "(BLOB)", taLeftJustify, 10},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(FieldTypeName(c.type));
    TMemDataSet ds(nullptr);
    ds.AddFieldDef("f", c.type, c.type == ftString || c.type == ftWideString ? 20 : 0);
    ds.AppendRow({c.stored});
    // The second record holds null, so one field object can be checked with a value first and
    // without one after Next().
    ds.AppendRow({Null()});
    ds.Open();
    TField* f = ds.Fields()->Fields(0);
    EXPECT_EQ(f->ClassName(), c.className);
    EXPECT_EQ(f->DataType(), c.type);
    EXPECT_EQ(VarType(f->Value()), c.varType);
    EXPECT_EQ(f->DisplayText(), c.displayText);
    EXPECT_EQ(f->Text(), c.editText);
    EXPECT_EQ(f->Alignment(), c.alignment);
    EXPECT_EQ(f->DisplayWidth(), c.width);
    EXPECT_EQ(f->DisplayLabel(), "f");
    EXPECT_EQ(f->FieldNo(), 1);
    EXPECT_EQ(f->FieldKind(), fkData);
    EXPECT_EQ(f->IsBlob(), c.type == ftMemo || c.type == ftBlob);
    ds.Next();
    EXPECT_TRUE(f->IsNull());
    EXPECT_TRUE(VarIsNull(f->Value()));
    EXPECT_EQ(f->DisplayText(), "");
    // A null reads as 0 whatever the type, text and blob fields included; no conversion error is
    // raised.
    EXPECT_EQ(f->AsInteger(), 0);
  }
}

TEST(Fields, FormatsLabelsAndTextHandlers) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("amount", ftFloat);
  ds.AddFieldDef("flag", ftBoolean);
  ds.AddFieldDef("day", ftDateTime);
  // The fraction .5555 shows the rounding: two decimals give .56, one decimal gives .6.
  ds.AppendRow({9999999.5555, false, VarFromDateTime(EncodeDate(2024, 1, 2))});
  ds.Open();
  // The cast is unchecked. It relies on ftFloat producing a TFloatField, which the test above pins
  // by class name.
  auto* amount = static_cast<TFloatField*>(ds.FieldByName("amount"));
  amount->SetDisplayFormat("#,##0.00");
  EXPECT_EQ(amount->DisplayText(), "9,999,999.56");
  // Without an edit format the edit text uses the display format too.
  EXPECT_EQ(amount->Text(), "9,999,999.56");
  amount->SetEditFormat("0.0");
  EXPECT_EQ(amount->Text(), "9999999.6");
  EXPECT_EQ(amount->DisplayText(), "9,999,999.56");
  amount->SetDisplayLabel("Amount (USD)");
  EXPECT_EQ(amount->DisplayName(), "Amount (USD)");
  amount->SetDisplayWidth(4);
  EXPECT_EQ(amount->DisplayWidth(), 4);

  auto* flag = static_cast<TBooleanField*>(ds.FieldByName("flag"));
  // The text for true comes first, the one for false second, so the stored false shows "No".
  flag->SetDisplayValues("Yes;No");
  EXPECT_EQ(flag->DisplayText(), "No");
  EXPECT_THROW(flag->SetDisplayValues(";"), EDatabaseError);

  auto* day = static_cast<TDateTimeField*>(ds.FieldByName("day"));
  day->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(day->DisplayText(), "2024-01-02");
  // Unlike the float field above, a date field's edit text does not take over the display format.
  // The time is midnight, so only the date appears.
  EXPECT_EQ(day->Text(), "1/2/2024");

  String seen;
  amount->OnGetText = [](TField*, String& text, bool display) { text = display ? "shown" : "edited"; };
  // The handler replaces the normal parsing: "typed" is no number, yet the field ends up as 1
  // because the handler stores that itself.
  amount->OnSetText = [&](TField* f, const String& text) { seen = text; f->SetAsFloat(1); };
  EXPECT_EQ(amount->DisplayText(), "shown");
  EXPECT_EQ(amount->Text(), "edited");
  ds.Edit();
  amount->SetText("typed");
  EXPECT_EQ(seen, "typed");
  EXPECT_EQ(amount->AsFloat(), 1.0);
  ds.Cancel();
}

TEST(Fields, SettingTextsAndValuesConvertsOrRefuses) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("i", ftInteger);
  ds.AddFieldDef("s", ftSmallint);
  ds.AddFieldDef("f", ftFloat);
  ds.AddFieldDef("b", ftBoolean);
  ds.AddFieldDef("d", ftDateTime);
  ds.AddFieldDef("t", ftString, 10);
  // The row gives no values, so each field starts out null and its text is empty.
  ds.AppendRow({});
  ds.Open();
  ds.Edit();
  struct Case {
    const char* field;
    const char* text;
    bool ok;
    // The cases run in order on one record that stays in edit, so a refused text must leave what
    // the previous case for that field left. "4.5" is refused for "i" and 42 remains; "40000"
    // exceeds a smallint and "s" is still empty.
    const char* shown;  // the field's text afterwards
  } cases[] = {
      {"i", " 42 ", true, "42"},
      {"i", "4.5", false, "42"},
      {"i", "abc", false, "42"},
      {"i", "", true, ""},
      {"s", "40000", false, ""},
      {"s", "-300", true, "-300"},
      {"f", "2.5e3", true, "2500"},
      {"f", "x1", false, "2500"},
      {"b", "y", false, ""},
      {"b", "t", true, "True"},
      {"b", "FALSE", true, "False"},
      {"d", "12/24/2023 10:30:00 PM", true, "12/24/2023 10:30:00 PM"},
      {"d", "24.12.2023", false, "12/24/2023 10:30:00 PM"},
      {"t", "free text", true, "free text"},
  };
  for (const Case& c : cases) {
    TField* f = ds.FieldByName(c.field);
    if (c.ok) { EXPECT_NO_THROW(f->SetText(c.text)) << c.field << " " << c.text; }
    else EXPECT_THROW(f->SetText(c.text), Exception) << c.field << " " << c.text;
    EXPECT_EQ(f->Text(), c.shown) << c.field << " " << c.text;
  }
  // Values of other types convert to the field's own.
  ds.FieldByName("i")->SetValue("17");
  EXPECT_EQ(VarType(ds.FieldByName("i")->Value()), varInteger);
  ds.FieldByName("t")->SetValue(3.5);
  EXPECT_EQ(ds.FieldByName("t")->AsString(), "3.5");
  ds.FieldByName("f")->SetAsInteger(3);
  EXPECT_EQ(VarType(ds.FieldByName("f")->Value()), varDouble);
  ds.FieldByName("t")->SetReadOnly(true);
  EXPECT_THROW(ds.FieldByName("t")->SetAsString("no"), EDatabaseError);
  // The values must survive posting: 17 from the conversion above, -300 from the last accepted
  // case for "s".
  ds.Post();
  EXPECT_EQ(ds.FieldByName("i")->AsInteger(), 17);
  EXPECT_EQ(ds.FieldByName("s")->AsInteger(), -300);
}

TEST(Fields, OwnershipAndFieldDefinitions) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("a", ftInteger);
  ds.AddFieldDef("b", ftMemo);
  EXPECT_THROW(ds.AddFieldDef("A", ftString), EDatabaseError);
  ds.Open();
  EXPECT_EQ(ds.FieldDefs()->Count(), 2);
  // The lookup ignores case. An unknown name raises here, whereas FindField on the data set
  // returns nullptr.
  EXPECT_EQ(ds.FieldDefs()->Find("B")->DataType(), ftMemo);
  EXPECT_THROW(ds.FieldDefs()->Find("c"), EDatabaseError);
  // While the data set is open, neither its field names nor its definitions may change.
  EXPECT_THROW(ds.FieldByName("a")->SetFieldName("x"), EDatabaseError);
  EXPECT_THROW(ds.AddFieldDef("c", ftInteger), EDatabaseError);
  ds.Close();

  // A persistent field destroyed before its data set leaves the list.
  auto* f = new TIntegerField(nullptr);
  f->SetFieldName("a");
  f->SetDataSet(&ds);
  // Closing dropped the fields made by Open(), so only the persistent one counts.
  EXPECT_EQ(ds.FieldCount(), 1);
  f->Free();
  EXPECT_EQ(ds.FieldCount(), 0);
  // With no persistent field left, opening makes one field per definition again.
  ds.Open();
  EXPECT_EQ(ds.FieldCount(), 2);

  // A field owned by a data set that is destroyed first goes with it; one owned elsewhere
  // survives, detached.
  TComponent owner(nullptr);
  auto* other = new TMemDataSet(nullptr);
  other->AddFieldDef("a", ftInteger);
  auto* kept = new TIntegerField(&owner);
  kept->SetFieldName("a");
  kept->SetDataSet(other);
  other->Open();
  other->Free();
  EXPECT_EQ(kept->DataSet(), nullptr);
  // A detached field has no record to read and reports null.
  EXPECT_TRUE(kept->IsNull());
}

// Wide field lists are searched through an index of names: it follows additions, renames
// and removals, and ignores case as the direct comparison does.
TEST(Fields, FindFieldInWideListFollowsRenamesAndRemovals) {
  TMemDataSet ds(nullptr);
  std::vector<TField*> fields;
  for (int i = 0; i < 12; ++i) {
    auto* f = new TIntegerField(&ds);
    f->SetFieldName("Field " + std::to_string(i));
    f->SetDataSet(&ds);
    // The data set owns the fields and the vector only points at them, so fields[7] must not be
    // used once it is freed below.
    fields.push_back(f);
  }
  fields[5]->SetFieldName("Ärger");
  EXPECT_EQ(ds.FindField("field 3"), fields[3]);
  EXPECT_EQ(ds.FindField("äRGER"), fields[5]);
  EXPECT_EQ(ds.FindField("Field 5"), nullptr);
  // The name is still held by fields[3], and the clash is found regardless of case. Once fields[3]
  // is renamed, the same field may take it.
  EXPECT_THROW(fields[4]->SetFieldName("FIELD 3"), EDatabaseError);
  fields[3]->SetFieldName("Renamed");
  EXPECT_EQ(ds.FindField("Field 3"), nullptr);
  EXPECT_EQ(ds.FindField("RENAMED"), fields[3]);
  fields[4]->SetFieldName("Field 3");
  EXPECT_EQ(ds.FindField("field 3"), fields[4]);
  fields[7]->Free();
  EXPECT_EQ(ds.FindField("Field 7"), nullptr);
  EXPECT_EQ(ds.FindField("Field 8"), fields[8]);
  // The name of the freed field can be used again and must lead to the new object.
  auto* late = new TIntegerField(&ds);
  late->SetFieldName("Field 7");
  late->SetDataSet(&ds);
  EXPECT_EQ(ds.FindField("field 7"), late);
}

}  // namespace

namespace {

// Typed characters each field class takes; non-ASCII code points go only into text fields.
TEST(Fields, ValidCharactersByClass) {
  struct Case {
    TFieldType type;
    // UTF-32 literals make é and 日 one element each, so the loops below test whole code points up
    // to the terminating zero.
    const char32_t* valid;
    const char32_t* invalid;
  } cases[] = {
      {ftString, U"a1.-é日", U""},
      {ftInteger, U"0123456789+-", U".eé a"},
      {ftFloat, U"09+-.eE", U",xé "},
      {ftBCD, U"09+-.", U"eE,é"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FieldTypeName(c.type));
    TMemDataSet ds(nullptr);
    ds.AddFieldDef("f", c.type, c.type == ftString ? 5 : 0);
    ds.Open();
    TField* f = ds.Fields()->Fields(0);
    for (const char32_t* p = c.valid; *p; ++p) EXPECT_TRUE(f->IsValidChar(*p)) << uint32_t(*p);
    for (const char32_t* p = c.invalid; *p; ++p) EXPECT_FALSE(f->IsValidChar(*p)) << uint32_t(*p);
  }
}

}  // namespace

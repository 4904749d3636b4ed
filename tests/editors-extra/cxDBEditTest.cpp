// The data-set field's editor defaults and the default editor per field.
#include <gtest/gtest.h>

#include "db/MemDataSet.h"
#include "editors-extra/cxCurrencyEdit.h"
#include "editors-extra/cxDBEdit.h"
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors/cxCheckBox.h"
#include "editors/cxEditRepositoryItems.h"

using namespace korvan;

namespace {

// A data set with persistent fields of the given classes, opened or not.
struct FieldFixture {
  // The data set is declared first and the provider last. Members are destroyed in reverse, so the
  // provider goes before the source and the data set it refers to.
  TMemDataSet ds{nullptr};
  TDataSource source{nullptr};
  TcxCustomDBEditDefaultValuesProvider provider{nullptr};

  template <class F>
  F* Add(const char* name, TFieldType type, Integer size = 0) {
    ds.AddFieldDef(name, type, size);
    // The data set owns the field, so the tests do not free what Add returns unless the freeing
    // itself is under test.
    auto* f = new F(&ds);
    f->SetFieldName(name);
    // A size of 0 leaves the field class's own default in place.
    if (size) f->SetSize(size);
    // Attached last, when the name that ties the field to its definition is known. The tests add
    // their fields before opening the data set.
    f->SetDataSet(&ds);
    return f;
  }
  // Can be called again to point the same provider at another field, which the tests do to compare
  // fields within one open data set.
  void Bind(TField* f) {
    source.SetDataSet(&ds);
    provider.SetDataSource(&source);
    provider.SetField(f);
  }
};

TEST(DBEditDefaults, AnswersWithAndWithoutData) {
  FieldFixture x;
  auto* s = x.Add<TStringField>("s", ftString, 20);
  // These settings are made before the first checks, so the neutral answers of the closed state
  // cannot come from a field that has nothing to report.
  s->SetReadOnly(true);
  s->SetRequired(true);
  s->SetEditMask("000");
  x.Bind(s);
  // Closed: the neutral answers, with no BLOB kind.
  EXPECT_FALSE(x.provider.IsDataAvailable());
  EXPECT_EQ(x.provider.DefaultMaxLength(), 0);
  EXPECT_EQ(x.provider.DefaultBlobKind(), 0);
  EXPECT_FALSE(x.provider.DefaultReadOnly());
  EXPECT_FALSE(x.provider.DefaultCanModify());
  EXPECT_EQ(x.provider.DefaultEditMask(), "");
  EXPECT_TRUE(x.provider.IsValidChar(U'x'));
  EXPECT_TRUE(x.provider.IsDataStorage());
  // Opening is the only change between the two groups of checks, so every different answer below
  // comes from data being available.
  x.ds.Open();
  EXPECT_TRUE(x.provider.IsDataAvailable());
  EXPECT_EQ(x.provider.DefaultMaxLength(), 20);
  EXPECT_TRUE(x.provider.DefaultReadOnly());
  EXPECT_TRUE(x.provider.DefaultRequired());
  // False again, but now because the field is read-only and no longer because the data set is
  // closed.
  EXPECT_FALSE(x.provider.DefaultCanModify());
  EXPECT_EQ(x.provider.DefaultEditMask(), "000");
  EXPECT_EQ(x.provider.DefaultAlignment(), taLeftJustify);
  EXPECT_FALSE(x.provider.DefaultIsFloatValue());
}

TEST(DBEditDefaults, NumericRangesPrecisionAndCurrency) {
  FieldFixture x;
  auto* i = x.Add<TIntegerField>("i", ftInteger);
  auto* f = x.Add<TFloatField>("f", ftFloat);
  auto* b = x.Add<TBCDField>("b", ftBCD);
  i->SetMinValue(-5);
  i->SetMaxValue(99);
  f->SetMaxValue(1234.5678);
  f->SetMinValue(-0.123456);
  // The limits are rounded to this many significant digits: with 5, 1234.5678 becomes 1234.6 and
  // -0.123456 becomes -0.12346.
  f->SetPrecision(5);
  // Currency keeps four decimals, so 12.3456 is held exactly, and a precision of 9 leaves it
  // unrounded. The minimum is not set and is expected as 0.
  b->SetMaxValue(Currency(12.3456));
  b->SetPrecision(9);
  b->SetCurrency(true);
  x.ds.Open();
  struct Case {
    TField* field;
    double min, max;
    Integer precision;
    // The two format columns differ only for the currency field, which counts as having a display
    // format just when the caller asks for currency to be included.
    bool isFloat, currency, formatWithCurrency, formatWithout;
  } cases[] = {
      {i, -5, 99, 15, false, false, false, false},
      {f, -0.12346, 1234.6, 5, true, false, false, false},
      {b, 0, 12.3456, 9, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field->FieldName());
    x.Bind(c.field);
    EXPECT_DOUBLE_EQ(x.provider.DefaultMinValue(), c.min);
    EXPECT_DOUBLE_EQ(x.provider.DefaultMaxValue(), c.max);
    EXPECT_EQ(x.provider.DefaultPrecision(), c.precision);
    EXPECT_EQ(x.provider.DefaultIsFloatValue(), c.isFloat);
    EXPECT_EQ(x.provider.IsCurrency(), c.currency);
    EXPECT_EQ(x.provider.IsDisplayFormatDefined(true), c.formatWithCurrency);
    EXPECT_EQ(x.provider.IsDisplayFormatDefined(false), c.formatWithout);
    EXPECT_EQ(x.provider.DefaultAlignment(), taRightJustify);
  }
  // Typed characters: the numeric field's own set.
  x.Bind(i);
  EXPECT_TRUE(x.provider.IsValidChar(U'7'));
  // An integer field takes no decimal separator, while the float field below even takes the
  // exponent letter.
  EXPECT_FALSE(x.provider.IsValidChar(U'.'));
  EXPECT_FALSE(x.provider.IsValidChar(U'é'));
  x.Bind(f);
  EXPECT_TRUE(x.provider.IsValidChar(U'e'));
  // Display and edit formats of a numeric field.
  i->SetDisplayFormat("#,##0");
  i->SetEditFormat("0");
  x.Bind(i);
  EXPECT_EQ(x.provider.DefaultDisplayFormat(), "#,##0");
  EXPECT_EQ(x.provider.DefaultEditFormat(), "0");
  // True even with currency left out, because the field now has a format string of its own.
  EXPECT_TRUE(x.provider.IsDisplayFormatDefined(false));
  // A format on a numeric field does not count here. The next test shows what does: text handlers,
  // or a format on a date field.
  EXPECT_FALSE(x.provider.IsNonNumericDisplayFormatDefined());
}

TEST(DBEditDefaults, TextHandlersBlobKindsAndDateFormats) {
  FieldFixture x;
  auto* s = x.Add<TStringField>("s", ftString, 10);
  auto* m = x.Add<TMemoField>("m", ftMemo);
  auto* g = x.Add<TGraphicField>("g", ftGraphic);
  auto* d = x.Add<TDateTimeField>("d", ftDateTime);
  x.ds.Open();
  x.Bind(s);
  EXPECT_FALSE(x.provider.IsNonNumericDisplayFormatDefined());
  // Empty handlers are enough, since the checks ask whether they are assigned and do not depend on
  // what they do.
  s->OnGetText = [](TField*, String&, bool) {};
  s->OnSetText = [](TField*, const String&) {};
  EXPECT_TRUE(x.provider.IsNonNumericDisplayFormatDefined());
  EXPECT_TRUE(x.provider.IsOnSetTextAssigned());
  EXPECT_TRUE(x.provider.DefaultCanModify());
  x.Bind(m);
  EXPECT_EQ(x.provider.DefaultBlobKind(), 3);
  EXPECT_TRUE(x.provider.IsBlob());
  x.Bind(g);
  // The kind differs by field class, and both differ from the 0 that the closed data set gave in
  // the first test.
  EXPECT_EQ(x.provider.DefaultBlobKind(), 2);
  x.Bind(d);
  EXPECT_FALSE(x.provider.IsDisplayFormatDefined(true));
  d->SetDisplayFormat("yyyy");
  // The provider was not bound again after the format changed, so it has to read the field at the
  // time of the call.
  EXPECT_TRUE(x.provider.IsNonNumericDisplayFormatDefined());
}

TEST(DBEditDefaults, EditModeFollowsTheDataSource) {
  FieldFixture x;
  auto* s = x.Add<TStringField>("s", ftString, 10);
  // Gives Edit an existing record to work on.
  x.ds.AppendRow({"a"});
  EXPECT_FALSE(x.provider.CanSetEditMode());  // no data source
  x.Bind(s);
  // With AutoEdit off, a browsing data set may not be switched to editing through the provider, so
  // the answer turns true only after the explicit Edit below.
  x.source.SetAutoEdit(false);
  x.ds.Open();
  EXPECT_FALSE(x.provider.CanSetEditMode());
  x.ds.Edit();
  EXPECT_TRUE(x.provider.CanSetEditMode());
  // Back to browsing, so the last check rests on AutoEdit alone.
  x.ds.Cancel();
  x.source.SetAutoEdit(true);
  EXPECT_TRUE(x.provider.CanSetEditMode());
}

TEST(DBEditDefaults, FreedFieldAndDataSourceAreForgotten) {
  FieldFixture x;
  auto* s = x.Add<TStringField>("s", ftString, 20);
  x.ds.Open();
  x.Bind(s);
  EXPECT_EQ(x.provider.DefaultMaxLength(), 20);
  // Closed first, so that the field is not taken out of an open data set.
  x.ds.Close();
  s->Free();
  // The provider has to drop its pointer when the field dies; otherwise the calls below would read
  // freed memory. The maximum length falls from 20 back to 0.
  EXPECT_EQ(x.provider.Field(), nullptr);
  EXPECT_FALSE(x.provider.IsDataAvailable());
  EXPECT_EQ(x.provider.DefaultMaxLength(), 0);
  auto* other = new TDataSource(nullptr);
  // Replaces the fixture's source with one that can be freed while the provider is still alive.
  x.provider.SetDataSource(other);
  other->Free();
  EXPECT_EQ(x.provider.DataSource(), nullptr);
}

TEST(DBEditDefaults, LookupFieldModifiableThroughItsKeys) {
  FieldFixture x;
  auto* key = x.Add<TIntegerField>("k", ftInteger);
  TMemDataSet list(nullptr);
  list.AddFieldDef("id", ftInteger);
  list.AddFieldDef("name", ftString, 10);
  // Built by hand instead of through Add, because a lookup field takes its value from the other
  // data set and needs no field definition in this one.
  auto* lookup = new TStringField(&x.ds);
  lookup->SetFieldName("l");
  lookup->SetFieldKind(fkLookup);
  lookup->SetLookupDataSet(&list);
  lookup->SetKeyFields("k");
  lookup->SetLookupKeyFields("id");
  lookup->SetLookupResultField("name");
  lookup->SetDataSet(&x.ds);
  list.Open();
  x.ds.Open();
  x.Bind(lookup);
  EXPECT_TRUE(x.provider.DefaultCanModify());
  // A lookup field is changed by writing its key, so a read-only key makes it unmodifiable
  // although its own settings stay the same.
  key->SetReadOnly(true);
  EXPECT_FALSE(x.provider.DefaultCanModify());
  lookup->SetKeyFields("");
  // The key is writable again, so the refusal below comes only from the lookup field naming no
  // key.
  key->SetReadOnly(false);
  EXPECT_FALSE(x.provider.DefaultCanModify());
}

TEST(DBEditorRegistry, ItemByFieldClassAndSettings) {
  // The registry is shared by the whole process, so whatever is registered here has to be gone
  // again by the end of the test.
  TcxEditDBRegisteredRepositoryItems* r = GetDefaultEditDBRepositoryItems();
  TcxEditRepositoryItem* text = r->GetItemByField(nullptr);
  ASSERT_NE(text, nullptr);
  // (What an earlier test left registered: the lookup combo box's own item, say.)
  const TcxEditRegisteredRepositoryItemsDataArray lookupBefore = r->LookupEntries();
  TcxEditRepositoryItem* lookupDefault = lookupBefore.empty() ? text : lookupBefore.front().Item;
  EXPECT_TRUE(text->InheritsFrom(TcxEditRepositoryMaskItem::StaticClass()));
  FieldFixture x;
  auto* s = x.Add<TStringField>("s", ftString, 10);
  auto* f = x.Add<TFloatField>("f", ftFloat);
  auto* b = x.Add<TBooleanField>("b", ftBoolean);
  // Strings and floats get the default item, open or closed; Booleans the check box.
  for (TField* field : {static_cast<TField*>(s), static_cast<TField*>(f)})
    EXPECT_EQ(r->GetItemByField(field), text);
  TcxEditRepositoryItem* checkBox = r->GetItemByField(b);
  EXPECT_EQ(checkBox->ClassType(), TcxEditRepositoryCheckBoxItem::StaticClass());
  x.ds.Open();
  EXPECT_EQ(r->GetItemByField(f), text);

  // Entries registered per type, for currency and for lookup fields.
  TcxEditRepository repo(nullptr);
  // Three items of the same plain class. The checks compare pointers, so only their identity
  // matters.
  TcxEditRepositoryItem* boolItem = repo.CreateItem(TcxEditRepositoryTextItem::StaticClass());
  TcxEditRepositoryItem* currencyItem = repo.CreateItem(TcxEditRepositoryTextItem::StaticClass());
  TcxEditRepositoryItem* lookupItem = repo.CreateItem(TcxEditRepositoryTextItem::StaticClass());
  r->RegisterItem(TFieldType(ftBoolean | 0x80), 1, boolItem);  // the high bit is ignored
  r->RegisterCurrencyItem(1, currencyItem);
  EXPECT_EQ(r->RegisterLookupItem(1, lookupItem), 0);
  // The call returns the existing position but does not replace the item, which the lookup of the
  // string field further down confirms by finding the first one.
  EXPECT_EQ(r->RegisterLookupItem(1, currencyItem), 0);  // same key and version: kept
  EXPECT_EQ(r->GetItemByField(b), boolItem);
  EXPECT_EQ(r->GetItemByDataType(TFieldType(ftBoolean | 0x80)), boolItem);  // an ordinal no field type has
  EXPECT_EQ(r->GetItemByDataType(ftUnknown), text);
  // Registering a currency item does not affect a float field until its currency flag is set.
  EXPECT_EQ(r->GetItemByField(f), text);
  f->SetCurrency(true);
  EXPECT_EQ(r->GetItemByField(f), currencyItem);
  // The field kind is changed while the data set is closed, since a field's kind is not meant to
  // change under an open one.
  x.ds.Close();
  s->SetFieldKind(fkLookup);
  EXPECT_EQ(r->GetItemByField(s), lookupItem);
  // A freed item leaves every list.
  lookupItem->Free();
  EXPECT_EQ(r->LookupEntries().size(), lookupBefore.size());
  EXPECT_EQ(r->GetItemByField(s), lookupDefault);
  // The other way out: the entry is removed by type and version while the item lives on in the
  // repository, and Booleans get the check box again.
  r->UnregisterItem(ftBoolean, 1);
  EXPECT_EQ(r->GetItemByField(b), checkBox);
  currencyItem->Free();
  // Only the currency edit's own entry is left.
  ASSERT_EQ(r->CurrencyEntries().size(), 1u);
  EXPECT_TRUE(r->GetItemByField(f)->InheritsFrom(TcxEditRepositoryCurrencyItem::StaticClass()));
}

}  // namespace

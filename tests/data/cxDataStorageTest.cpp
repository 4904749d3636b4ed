#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/cxDataStorage.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

class StorageTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = FormatSettings;
    FormatSettings = TFormatSettings::EnglishUS();
  }
  void TearDown() override { FormatSettings = saved_; }
  TFormatSettings saved_;
};

// An object that records its destruction.
class TTracked : public TObject {
 public:
  explicit TTracked(int* freed) : freed_(freed) {}
  ~TTracked() override { ++*freed_; }

 private:
  int* freed_;
};

struct TypeCase {
  TcxValueTypeClass type;
  const char* caption;
  TVarType code;
  int dataSize;
  Variant low, high;  // low orders before high
};

TEST_F(StorageTest, ValueTypesStoreCompareAndStreamTheirValues) {
  const int ptr = int(sizeof(void*));
  const TypeCase cases[] = {
      {TcxStringValueType::Class(), "String", varString, ptr, "Abc", "abc"},
      {TcxWideStringValueType::Class(), "WideString", varOleStr, ptr, "\xC3\xA9t\xC3\xA9", "\xE3\x81\x82"},
      {TcxSmallintValueType::Class(), "Smallint", varSmallint, 2, SmallInt(-32768), SmallInt(32767)},
      {TcxIntegerValueType::Class(), "Integer", varInteger, 4, -2147483647 - 1, 2147483647},
      {TcxWordValueType::Class(), "Word", varWord, 2, Word(1), Word(65535)},
      {TcxBooleanValueType::Class(), "Boolean", varBoolean, 1, false, true},
      {TcxFloatValueType::Class(), "Float", varDouble, 8, -0.5, 1e300},
      {TcxCurrencyValueType::Class(), "Currency", varCurrency, 8, Currency(-1.5), Currency(12.3456)},
      {TcxDateTimeValueType::Class(), "DateTime", varDate, 8, VarFromDateTime(1.5), VarFromDateTime(45000.75)},
      {TcxLargeIntValueType::Class(), "LargeInt", varInt64, 8, Int64(-1) << 62, Int64(1) << 62},
      {TcxFMTBcdValueType::Class(), "FMTBcd", varDouble, 34, -12.25, 9.5},
      {TcxSQLTimeStampValueType::Class(), "SQLTimeStamp", varDate, 16, VarFromDateTime(40000.25),
       VarFromDateTime(40000.5)},
      {TcxVariantValueType::Class(), "Variant", varVariant, ptr, 5, 7.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.type->Caption(), c.caption);
    EXPECT_EQ(c.type->VariantTypeCode(), c.code);
    EXPECT_EQ(c.type->DataSize(), c.dataSize);
    EXPECT_EQ(GetValueTypeClassList().ItemByCaption(c.caption), c.type);

    TcxDataStorage st{kStandalone};
    TcxValueDef* def = st.ValueDefs()->Add(c.type, true, nullptr, false);
    st.ChangeRecordsCount(3);
    st.SetRecordValue(0, def, c.high);
    st.SetRecordValue(1, def, c.low);
    EXPECT_EQ(CompareVariantValues(st.RecordValue(0, def), c.high), 0);
    EXPECT_EQ(CompareVariantValues(st.RecordValue(1, def), c.low), 0);
    EXPECT_TRUE(st.RecordValue(2, def).IsNull());
    EXPECT_GT(st.CompareRecordsOn(0, 1, def), 0);
    EXPECT_LT(st.CompareRecordsOn(1, 0, def), 0);
    EXPECT_LT(st.CompareRecordsOn(2, 1, def), 0);  // null first
    EXPECT_EQ(st.CompareRecordsOn(0, 0, def), 0);

    const void* p0 = nullptr;
    const void* p1 = nullptr;
    EXPECT_FALSE(st.PreparedValueOf(0, def, p0));
    EXPECT_FALSE(st.PreparedValueOf(1, def, p1));
    EXPECT_GT(def->CompareWithNullFlags(false, false, p0, p1), 0);
    Variant back;
    c.type->PreparedToVariant(p0, back);
    EXPECT_EQ(CompareVariantValues(back, c.high), 0);
    EXPECT_TRUE(st.PreparedValueOf(2, def, p0));

    TMemoryStream m;
    for (int i = 0; i < 3; ++i) st.SaveRecordToStream(i, m);
    TcxDataStorage copy{kStandalone};
    TcxValueDef* def2 = copy.ValueDefs()->Add(c.type, true, nullptr, false);
    copy.ChangeRecordsCount(3);
    m.SetPosition(0);
    for (int i = 0; i < 3; ++i) copy.LoadRecordFromStream(i, m);
    EXPECT_EQ(m.Position(), m.Size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CompareVariantValues(copy.RecordValue(i, def2), st.RecordValue(i, def)), 0) << i;
  }
  EXPECT_EQ(GetValueTypeClassList().ItemByCaption("datetime"), nullptr);
  EXPECT_EQ(GetValueTypeClassList().Count(), 14);
  EXPECT_TRUE(TcxWideStringValueType::Class()->InheritsFrom(TcxStringValueType::Class()));
  EXPECT_TRUE(TcxObjectValueType::Class()->InheritsFrom(TcxIntegerValueType::Class()));
  EXPECT_FALSE(TcxIntegerValueType::Class()->InheritsFrom(TcxObjectValueType::Class()));
}

TEST_F(StorageTest, ValueTypeDetails) {
  // String holders: none before any, two missing holders equal.
  TcxDataStorage st{kStandalone};
  TcxValueDef* s = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  st.ChangeRecordsCount(2);
  st.SetRecordValue(0, s, "x");
  const void* held = nullptr;
  ASSERT_FALSE(st.PreparedValueOf(0, s, held));
  void* none = nullptr;
  EXPECT_LT(TcxStringValueType::Class()->ComparePrepared(nullptr, held), 0);
  EXPECT_EQ(TcxStringValueType::Class()->ComparePrepared(none, none), 0);
  String empty;
  EXPECT_LT(TcxStringValueType::Class()->ComparePrepared(nullptr, &empty), 0);

  struct ValidCase {
    TcxValueTypeClass type;
    Variant in;
    bool valid;
    Variant out;
  } valid[] = {
      {TcxIntegerValueType::Class(), "12", true, 12},
      {TcxIntegerValueType::Class(), "abc", false, "abc"},
      {TcxIntegerValueType::Class(), Null(), true, Null()},
      {TcxVariantValueType::Class(), "abc", true, "abc"},
      {TcxFloatValueType::Class(), "1.5", true, 1.5},
      {TcxBooleanValueType::Class(), "True", true, true},
  };
  for (auto& c : valid) {
    Variant v = c.in;
    EXPECT_EQ(c.type->IsValueValid(v), c.valid) << c.type->Caption();
    if (c.valid) {
      EXPECT_EQ(CompareVariantValues(v, c.out), 0) << c.type->Caption();
      if (!v.IsNull() && c.type->VariantTypeCode() != varVariant) { EXPECT_EQ(v.VarType(), c.type->VariantTypeCode()); }
    }
  }
  // A value that does not convert raises and leaves the old value.
  TcxValueDef* i = st.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  st.SetRecordValue(0, i, 7);
  EXPECT_THROW(st.SetRecordValue(0, i, "abc"), EVariantError);
  EXPECT_EQ(st.RecordValue(0, i).AsInteger(), 7);
  EXPECT_THROW(st.SetRecordValue(1, i, "abc"), EVariantError);
  EXPECT_TRUE(st.RecordValue(1, i).IsNull());

  // Display texts.
  TcxValueDef* flag = st.ValueDefs()->Add(TcxBooleanValueType::Class(), true, nullptr, false);
  TcxValueDef* bcd = st.ValueDefs()->Add(TcxFMTBcdValueType::Class(), true, nullptr, false);
  st.SetRecordValue(0, flag, true);
  st.SetRecordValue(0, bcd, "-0012.50");
  EXPECT_EQ(st.RecordText(0, flag), "True");
  EXPECT_EQ(st.RecordText(0, bcd), "-12.5");
  EXPECT_EQ(st.RecordText(1, flag), "");
}

TEST_F(StorageTest, BcdValuesKeepEveryDigitThroughTheStream) {
  TcxDataStorage st{kStandalone};
  TcxValueDef* d = st.ValueDefs()->Add(TcxFMTBcdValueType::Class(), true, nullptr, false);
  st.ChangeRecordsCount(2);
  const String digits = "-123456789012345678901234.5678";
  st.SetRecordValue(0, d, digits);
  TMemoryStream m;
  st.SaveRecordToStream(0, m);
  EXPECT_EQ(static_cast<const Byte*>(m.Memory())[2], 6);  // a string item
  m.SetPosition(0);
  st.LoadRecordFromStream(1, m);
  EXPECT_EQ(st.RecordText(1, d), digits);
  EXPECT_EQ(st.CompareRecordsOn(0, 1, d), 0);
  FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(st.RecordText(1, d), "-123456789012345678901234,5678");
}

TEST_F(StorageTest, WideStringsOrderByUtf16Units) {
  struct Case {
    const char *a, *b;
    int order;
  } cases[] = {
      {"a", "b", -1},
      {"ab", "a", 1},
      {"x\xF0\x9F\x98\x80", "x\xEF\xBC\xA1", -1},  // U+1F600 (surrogates) before U+FF21
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1},
      {"\xC3\xA9", "\xC3\xA9", 0},
  };
  for (const auto& c : cases) {
    String a = c.a, b = c.b;
    int r = TcxWideStringValueType::Class()->ComparePrepared(&a, &b);
    EXPECT_EQ((r > 0) - (r < 0), c.order) << c.a << " / " << c.b;
  }
  String a = "\xF0\x9F\x98\x80", b = "\xEF\xBC\xA1";
  EXPECT_GT(TcxStringValueType::Class()->ComparePrepared(&a, &b), 0);  // byte order differs
}

TEST_F(StorageTest, WideStringsKeepEveryCharacterThroughTheStream) {
  TcxDataStorage st{kStandalone};
  TcxValueDef* w = st.ValueDefs()->Add(TcxWideStringValueType::Class(), true, nullptr, false);
  st.AddRecord();
  const String text = "plain \xE3\x81\x82\xF0\x9F\x98\x80";
  st.SetRecordValue(0, w, text);
  TMemoryStream m;
  st.SaveRecordToStream(0, m);
  m.SetPosition(0);
  st.LoadRecordFromStream(0, m);
  EXPECT_EQ(st.RecordValue(0, w).AsString(), text);
  EXPECT_EQ(st.RecordValue(0, w).VarType(), varOleStr);
}

TEST_F(StorageTest, ObjectColumnsOwnTheirObjects) {
  int freed = 0;
  {
    TcxDataStorage st{kStandalone};
    TcxValueDef* o = st.ValueDefs()->Add(TcxObjectValueType::Class(), true, nullptr, false);
    st.ChangeRecordsCount(3);
    auto* a = new TTracked(&freed);
    st.SetRecordValue(0, o, Int64(reinterpret_cast<intptr_t>(a)));
    st.SetRecordValue(1, o, Int64(reinterpret_cast<intptr_t>(new TTracked(&freed))));
    st.SetRecordValue(2, o, Int64(reinterpret_cast<intptr_t>(new TTracked(&freed))));
    EXPECT_EQ(st.RecordValue(0, o).AsInt64(), reinterpret_cast<intptr_t>(a));
    st.SetRecordValue(0, o, Null());
    EXPECT_EQ(freed, 1);
    TMemoryStream m;
    st.SaveRecordToStream(1, m);
    EXPECT_EQ(m.Size(), 2);  // record marker and value marker, no payload
    m.SetPosition(0);
    st.LoadRecordFromStream(0, m);
    EXPECT_EQ(st.RecordValue(0, o).AsInt64(), 0);  // read back as nil
    st.RemoveRecord(1);
    EXPECT_EQ(freed, 2);
  }
  EXPECT_EQ(freed, 3);
}

TEST_F(StorageTest, RecordLayoutAndIDs) {
  const int ptr = int(sizeof(void*));
  struct Case {
    bool ids, text;
    int size;
  } cases[] = {{true, false, 10}, {true, true, 10 + ptr}, {false, false, 6}, {false, true, 6 + ptr}};
  for (const auto& c : cases) {
    TcxDataStorage st{kStandalone};
    st.SetRecordIDsUsed(c.ids);
    st.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, c.text);
    EXPECT_EQ(st.ValueDefs()->RecordSize(), c.size) << c.ids << c.text;
  }

  TcxDataStorage st{kStandalone};
  st.SetRecordIDsUsed(true);
  TcxValueDef* def = st.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  st.ChangeRecordsCount(3);
  EXPECT_EQ(st.RecordIDOf(0), 1);
  EXPECT_EQ(st.RecordIDOf(1), 2);
  EXPECT_EQ(st.RecordIDOf(2), 3);
  st.InsertRecordAt(1);
  EXPECT_EQ(st.RecordIDOf(1), 4);
  st.ChangeRecordsCount(0);
  st.AddRecord();
  EXPECT_EQ(st.RecordIDOf(0), 1);

  // Loading a record with ID 41 moves the counter past it.
  TcxDataStorage src{kStandalone};
  src.SetRecordIDsUsed(true);
  TcxValueDef* srcDef = src.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  src.AddRecord();
  src.AssignRecordID(0, 41);
  src.SetRecordValue(0, srcDef, 5);
  TMemoryStream m;
  src.SaveRecordToStream(0, m);
  m.SetPosition(0);
  st.LoadRecordFromStream(0, m);
  EXPECT_EQ(st.RecordIDOf(0), 41);
  EXPECT_EQ(st.RecordValue(0, def).AsInteger(), 5);
  int added = st.AddRecord();
  EXPECT_EQ(st.RecordIDOf(added), 42);

  // Switching record IDs off releases the buffers; switching on numbers every record anew.
  st.SetRecordIDsUsed(false);
  EXPECT_TRUE(st.RecordValue(0, def).IsNull());
  EXPECT_EQ(st.ValueDefs()->RecordSize(), 6);
  st.SetRecordIDsUsed(true);
  EXPECT_EQ(st.RecordIDOf(0), 43);
  EXPECT_EQ(st.RecordIDOf(1), 44);

  // Indexes outside the records raise the list's index error.
  EXPECT_THROW(st.RecordValue(2, def), EListError);
  EXPECT_THROW(st.SetRecordValue(-7, def, 1), EListError);
  EXPECT_THROW(st.RemoveRecord(5), EListError);
  EXPECT_THROW(st.InsertRecordAt(3), EListError);
  EXPECT_TRUE(st.RecordValue(-7, def).IsNull());  // a free internal slot reads as null
}

TEST_F(StorageTest, InternalRecordsMirrorOrdinaryColumns) {
  TcxDataStorage st{kStandalone};
  TcxValueDef* a = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, true);
  EXPECT_EQ(st.InternalValueDefs()->DefCount(), 1);
  EXPECT_EQ(st.InternalValueDefs()->FindByMirrored(a)->MirroredDef(), a);
  EXPECT_EQ(st.NewInternalRecord(), -1);
  EXPECT_EQ(st.NewInternalRecord(), -2);
  st.RemoveInternalRecord(-1);
  EXPECT_EQ(st.NewInternalRecord(), -1);
  st.SetRecordValue(-2, a, "internal");
  st.SetRecordText(-2, a, "shown");
  EXPECT_EQ(st.RecordValue(-2, a).AsString(), "internal");
  EXPECT_EQ(st.RecordText(-2, a), "shown");
  EXPECT_EQ(st.RecordValue(-2, st.InternalValueDefs()->DefAt(0)).AsString(), "internal");
  EXPECT_TRUE(st.RecordValue(-1, a).IsNull());
  st.AddRecord();
  st.SetRecordValue(0, a, "ordinary");
  EXPECT_LT(st.CompareRecordsOn(-2, 0, a), 0);  // "internal" < "ordinary"
  EXPECT_GT(st.CompareRecordsOn(0, -2, a), 0);
  EXPECT_LT(st.CompareRecordsOn(-1, 0, a), 0);  // null first
  st.RemoveRecord(-2);
  EXPECT_FALSE(st.HasBuffer(-2));

  int cleared = 0;
  st.OnClearInternalRecords = [&](TcxDataStorage*) { ++cleared; };
  st.ClearInternal();
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(st.InternalRecordsCount(), 0);
}

TEST_F(StorageTest, TextColumnsPoolEachDistinctTextAndKeepThePoolRight) {
  TcxDataStorage st{kStandalone};
  TcxValueDef* a = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  TcxValueDef* n = st.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  EXPECT_TRUE(a->IsPooled());
  EXPECT_FALSE(n->IsPooled());
  const String zero("a\0b", 3);
  const Variant values[] = {"b", "a", "b", "", Null(), "\xE3\x81\x82", zero, "b"};
  st.ChangeRecordsCount(int(std::size(values)));
  for (int r = 0; r < int(std::size(values)); ++r) st.SetRecordValue(r, a, values[r]);
  EXPECT_EQ(a->PooledTextCount(), 5) << "b, a, the empty text, the multibyte text, the text with a zero byte";
  // Values read back byte for byte; the empty text is a value, not Null.
  for (int r = 0; r < int(std::size(values)); ++r) {
    Variant v = st.RecordValue(r, a);
    ASSERT_EQ(v.IsNull(), values[r].IsNull()) << r;
    if (!v.IsNull()) {
      EXPECT_EQ(v.AsString(), values[r].AsString()) << r;
    }
  }
  EXPECT_EQ(st.RecordValue(6, a).AsString().size(), 3u);
  EXPECT_EQ(st.CompareRecordsOn(0, 2, a), 0);
  EXPECT_LT(st.CompareRecordsOn(4, 3, a), 0) << "Null before the empty text";

  struct Step {
    const char* what;
    std::function<void()> change;
    int texts;  // distinct texts after the change
  };
  const Step steps[] = {
      {"an edit to a new text", [&] { st.SetRecordValue(0, a, "c"); }, 6},
      {"an edit to the same text", [&] { st.SetRecordValue(1, a, "a"); }, 6},
      {"the last holders of b change", [&] { st.SetRecordValue(2, a, "a"); st.SetRecordValue(7, a, "c"); }, 5},
      {"a value made Null", [&] { st.SetRecordValue(6, a, Null()); }, 4},
      {"the record with the empty text deleted", [&] { st.RemoveRecord(3); }, 3},
      {"a record inserted with a new text", [&] { st.InsertRecordAt(0); st.SetRecordValue(0, a, "z"); }, 4},
      {"another column removed", [&] { delete n; }, 4},
      {"every record cleared", [&] { st.ClearAll(); }, 0},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(a->PooledTextCount(), step.texts) << step.what;
  }
}

TEST_F(StorageTest, APoolOfManyTextsFindsEachTextOnceAfterRemovals) {
  // Enough texts that lookups collide and the pool grows; removing scattered texts must leave
  // every other text findable. Each text has two holders, so writing one of them again adds a
  // second entry if the lookup misses.
  TcxDataStorage st{kStandalone};
  TcxValueDef* a = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  const int n = 5000;
  st.ChangeRecordsCount(2 * n);
  auto text = [](int i) { return "customer " + std::to_string(i); };
  for (int r = 0; r < 2 * n; ++r) st.SetRecordValue(r, a, text(r % n));
  ASSERT_EQ(a->PooledTextCount(), n);
  int kept = n;
  for (int i = 0; i < n; i += 3) {
    st.SetRecordValue(i, a, Null());
    st.SetRecordValue(i + n, a, Null());
    --kept;
  }
  EXPECT_EQ(a->PooledTextCount(), kept);
  for (int r = 0; r < n; ++r)
    if (r % 3 != 0) st.SetRecordValue(r, a, text(r));
  EXPECT_EQ(a->PooledTextCount(), kept) << "a text written again is found, not pooled twice";
  for (int r = 0; r < n; ++r) {
    ASSERT_EQ(st.RecordValue(r, a).IsNull(), r % 3 == 0) << r;
    if (r % 3 != 0) {
      ASSERT_EQ(st.CompareRecordsOn(r, r + n, a), 0) << r;
    }
  }
}

TEST_F(StorageTest, TextsTheirRecordsLeftComeBackOnceAndKeepTheirOrder) {
  // Records deleted one by one in a random order leave their texts; the texts left since the
  // pool last dropped its unheld ones, and those dropped, are written again (twice each): each
  // counts once, is found by its second writer, and ranks in its place among the others.
  TcxDataStorage st{kStandalone};
  TcxValueDef* a = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  const int n = 600, kept = 100;
  auto text = [](int i) {
    std::string s = std::to_string(i);
    return "text " + std::string(4 - s.size(), '0') + s;
  };
  st.ChangeRecordsCount(n);
  for (int r = 0; r < n; ++r) st.SetRecordValue(r, a, text(r));
  a->RankPooledTexts();
  std::vector<int> held(n);
  for (int r = 0; r < n; ++r) held[std::size_t(r)] = r;
  std::vector<int> left;
  std::mt19937 rng(7);
  while (int(held.size()) > kept) {
    const std::size_t at = rng() % held.size();
    left.push_back(held[at]);
    held.erase(held.begin() + std::ptrdiff_t(at));
    st.RemoveRecord(int(at));
    ASSERT_EQ(a->PooledTextCount(), int(held.size())) << "after " << left.size() << " deletions";
  }
  // The last texts left are written first: those are still in the table, unheld.
  std::reverse(left.begin(), left.end());
  int count = kept;
  for (int i : left) {
    const int first = st.AddRecord(), second = st.AddRecord();
    st.SetRecordValue(first, a, text(i));
    EXPECT_EQ(a->PooledTextCount(), ++count) << text(i);
    st.SetRecordValue(second, a, text(i));
    ASSERT_EQ(a->PooledTextCount(), count) << text(i) << " pooled twice";
    ASSERT_EQ(st.CompareRecordsOn(first, second, a), 0) << text(i);
  }
  a->RankPooledTexts();
  auto rank = [&](int r) {
    const void* p = nullptr;
    EXPECT_FALSE(st.PreparedValueOf(r, a, p));
    return static_cast<const TcxPooledText*>(p)->Rank;
  };
  std::vector<std::pair<std::string, uint32_t>> byText;
  for (int r = 0; r < st.RecordsCount(); ++r) byText.push_back({st.RecordValue(r, a).AsString(), rank(r)});
  std::sort(byText.begin(), byText.end());
  for (std::size_t k = 1; k < byText.size(); ++k)
    ASSERT_EQ(byText[k - 1].first < byText[k].first, byText[k - 1].second < byText[k].second)
        << byText[k - 1].first << " and " << byText[k].first;
}

TEST_F(StorageTest, TextsComingAndGoingInWavesAreCountedAndFoundWaveAfterWave) {
  // Waves of new texts, each written to records most of which are then deleted: the pool drops
  // the texts left as it goes, and still counts the held ones and finds each of them.
  TcxDataStorage st{kStandalone};
  TcxValueDef* a = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  const int wave = 3000, kept = 10;
  for (int w = 0; w < 12; ++w) {
    const int first = st.RecordsCount();
    st.ChangeRecordsCount(first + wave);
    for (int i = 0; i < wave; ++i) st.SetRecordValue(first + i, a, "wave " + std::to_string(w) + " text " + std::to_string(i));
    while (st.RecordsCount() > first + kept) st.RemoveRecord(st.RecordsCount() - 1);
    ASSERT_EQ(a->PooledTextCount(), (w + 1) * kept) << "wave " << w;
  }
  for (int r = 0; r < st.RecordsCount(); ++r) {
    const int again = st.AddRecord();
    st.SetRecordValue(again, a, st.RecordValue(r, a));
    ASSERT_EQ(st.CompareRecordsOn(r, again, a), 0) << r;
    st.RemoveRecord(again);
  }
  EXPECT_EQ(a->PooledTextCount(), 12 * kept) << "a text written again is found, not pooled twice";
}

TEST_F(StorageTest, PooledTextsRankInTheirTypesOrderAndSurviveTheStream) {
  // U+FF21 before U+1F600 in UTF-8 bytes, after it in UTF-16 units.
  const String fullwidth = "\xEF\xBC\xA1", emoji = "\xF0\x9F\x98\x80";
  for (TcxValueTypeClass type : {TcxStringValueType::Class(), TcxWideStringValueType::Class()}) {
    SCOPED_TRACE(type->Caption());
    TcxDataStorage st{kStandalone};
    TcxValueDef* a = st.ValueDefs()->Add(type, true, nullptr, false);
    st.ChangeRecordsCount(3);
    st.SetRecordValue(0, a, emoji);
    st.SetRecordValue(1, a, fullwidth);
    st.SetRecordValue(2, a, emoji);
    auto rank = [&](int r) {
      const void* p = nullptr;
      EXPECT_FALSE(st.PreparedValueOf(r, a, p));
      return static_cast<const TcxPooledText*>(p)->Rank;
    };
    a->RankPooledTexts();
    bool wide = type == TcxWideStringValueType::Class();
    EXPECT_EQ(rank(0), wide ? 1u : 2u);
    EXPECT_EQ(rank(1), wide ? 2u : 1u);
    EXPECT_EQ(rank(2), rank(0));
    // A text added after the ranking is ranked on the next call, before the others.
    st.AddRecord();
    st.SetRecordValue(3, a, "0");
    a->RankPooledTexts();
    EXPECT_EQ(rank(3), 1u);
    EXPECT_EQ(rank(0), wide ? 2u : 3u);

    TMemoryStream m;
    st.SaveRecordToStream(0, m);
    m.SetPosition(0);
    st.LoadRecordFromStream(3, m);
    EXPECT_EQ(st.RecordValue(3, a).AsString(), emoji);
    EXPECT_EQ(a->PooledTextCount(), 2) << "the read text joins its pooled twin";
  }
}

TEST_F(StorageTest, AddingAndRemovingColumnsReshapesRecords) {
  TcxDataStorage st{kStandalone};
  TcxValueDef* a = st.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  st.ChangeRecordsCount(2);
  st.SetRecordValue(0, a, 1);
  int internal = st.NewInternalRecord();
  st.SetRecordValue(internal, a, 9);
  TcxValueDef* b = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, true);
  EXPECT_TRUE(st.RecordValue(0, b).IsNull());
  EXPECT_EQ(st.RecordValue(0, a).AsInteger(), 1);
  EXPECT_EQ(st.RecordValue(internal, a).AsInteger(), 9);
  st.SetRecordValue(0, b, "text");
  st.SetRecordText(0, b, "T");
  TcxValueDef* c = st.ValueDefs()->Add(TcxFloatValueType::Class(), true, nullptr, false);
  st.SetRecordValue(0, c, 2.5);

  delete a;  // the middle of the record moves down
  EXPECT_EQ(st.ValueDefs()->DefCount(), 2);
  EXPECT_EQ(st.InternalValueDefs()->DefCount(), 2);
  EXPECT_EQ(st.RecordValue(0, b).AsString(), "text");
  EXPECT_EQ(st.RecordText(0, b), "T");
  EXPECT_EQ(st.RecordValue(0, c).AsDouble(), 2.5);

  // Settings take effect at once and keep the values.
  b->SetHoldsText(false);
  EXPECT_EQ(st.RecordText(0, b), "text");
  EXPECT_EQ(st.RecordValue(0, c).AsDouble(), 2.5);
  b->SetHoldsText(true);
  EXPECT_EQ(st.RecordText(0, b), "");
  EXPECT_EQ(st.RecordValue(0, b).AsString(), "text");

  delete c;
  delete b;  // the only column in the record: buffers go, records stay
  EXPECT_EQ(st.RecordsCount(), 2);
  EXPECT_FALSE(st.HasBuffer(0));
  EXPECT_EQ(st.InternalValueDefs()->DefCount(), 0);
}

// Columns removed one by one in any order, text columns sharing their pooled texts among the
// records and integer columns between them: a removed column leaves a gap in each record, the
// records are laid out anew once the gaps make up half of them, and the last column takes the
// buffers with it. After each removal every column left reads back what was set, and the
// removed texts go with their pools (the checked build finds any left or read after).
TEST_F(StorageTest, ColumnsRemovedInAnyOrderKeepTheOthersValues) {
  constexpr int kColumns = 12, kRecords = 5;
  for (unsigned seed : {1u, 2u, 3u}) {
    TcxDataStorage st{kStandalone};
    std::vector<TcxValueDef*> defs;
    for (int c = 0; c < kColumns; ++c)
      defs.push_back(st.ValueDefs()->Add(c % 3 == 1 ? TcxIntegerValueType::Class() : TcxStringValueType::Class(), true,
                                         nullptr, c % 4 == 0));
    st.ChangeRecordsCount(kRecords);
    auto expected = [](int c, int r) -> Variant {
      if (c % 3 == 1) return c * 100 + r;
      return "t" + IntToStr(c) + "-" + IntToStr(r % 2);  // two texts a column, shared
    };
    for (int c = 0; c < kColumns; ++c)
      for (int r = 0; r < kRecords; ++r)
        if (r != 3) st.SetRecordValue(r, defs[std::size_t(c)], expected(c, r));  // record 3 stays null
    std::vector<int> order(kColumns);
    for (int c = 0; c < kColumns; ++c) order[std::size_t(c)] = c;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    std::vector<bool> gone(kColumns, false);
    for (int step = 0; step < kColumns; ++step) {
      const int removed = order[std::size_t(step)];
      delete defs[std::size_t(removed)];
      gone[std::size_t(removed)] = true;
      ASSERT_EQ(st.ValueDefs()->DefCount(), kColumns - step - 1);
      int place = 0;
      for (int c = 0; c < kColumns; ++c) {
        if (gone[std::size_t(c)]) continue;
        TcxValueDef* d = defs[std::size_t(c)];
        ASSERT_EQ(st.ValueDefs()->IndexOf(d), place++) << "seed " << seed << ", column " << c;
        for (int r = 0; r < kRecords; ++r) {
          const Variant v = st.RecordValue(r, d);
          if (r == 3) {
            EXPECT_TRUE(v.IsNull()) << "seed " << seed << ", column " << c << ", record " << r;
          } else {
            EXPECT_EQ(VarToStr(v), VarToStr(expected(c, r)))
                << "seed " << seed << ", after removing " << removed << ": column " << c << ", record " << r;
          }
        }
        if (c % 3 != 1) {
          EXPECT_EQ(d->PooledTextCount(), 2) << "seed " << seed << ", column " << c;
        }
      }
    }
    EXPECT_EQ(st.RecordsCount(), kRecords);
  }
}

// A record's removal frees the values of the columns there are at that moment: a text column added
// after an earlier removal lets its text go with the record, and one removed since is not touched
// (the checked build finds a column read after it went).
TEST_F(StorageTest, ARecordRemovedAfterColumnsCameAndWentReleasesTheColumnsThereAreNow) {
  TcxDataStorage st{kStandalone};
  TcxValueDef* number = st.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  TcxValueDef* first = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  st.ChangeRecordsCount(4);
  for (int r = 0; r < 4; ++r) {
    st.SetRecordValue(r, number, r);
    st.SetRecordValue(r, first, "a" + IntToStr(r));
  }
  st.RemoveRecord(0);
  ASSERT_EQ(first->PooledTextCount(), 3);
  TcxValueDef* second = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  for (int r = 0; r < 3; ++r) st.SetRecordValue(r, second, "b" + IntToStr(r));
  st.RemoveRecord(0);
  EXPECT_EQ(first->PooledTextCount(), 2);
  EXPECT_EQ(second->PooledTextCount(), 2) << "the column added after the first removal kept the text of its record";
  delete first;
  st.RemoveRecord(0);
  EXPECT_EQ(second->PooledTextCount(), 1);
  ASSERT_EQ(st.RecordsCount(), 1);
  EXPECT_EQ(st.RecordValue(0, number).AsInteger(), 3);
  EXPECT_EQ(st.RecordValue(0, second).AsString(), "b2");

  // The same after every record went: a column appended to no buffer keeps the others' places.
  TcxDataStorage bare{kStandalone};
  TcxValueDef* count = bare.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  bare.ChangeRecordsCount(2);
  bare.SetRecordValue(0, count, 1);
  bare.RemoveRecord(0);
  bare.ChangeRecordsCount(0);
  TcxValueDef* text = bare.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  bare.ChangeRecordsCount(2);
  for (int r = 0; r < 2; ++r) bare.SetRecordValue(r, text, "c" + IntToStr(r));
  bare.RemoveRecord(0);
  EXPECT_EQ(text->PooledTextCount(), 1) << "the column appended after the records went kept the text of its record";
}

TEST_F(StorageTest, InRecordValuesOnly) {
  TcxDataStorage st{kStandalone};
  TcxValueDef* a = st.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  TcxValueDef* b = st.ValueDefs()->Add(TcxIntegerValueType::Class(), false, nullptr, true);
  EXPECT_TRUE(b->IsInRecord());  // the setting is off: every column is in the record
  EXPECT_EQ(st.ValueDefs()->InRecordCount(), 2);
  st.AddRecord();
  st.SetRecordValue(0, a, 1);
  st.SetInRecordValuesOnly(true);
  EXPECT_FALSE(b->IsInRecord());
  EXPECT_FALSE(b->HoldsText());
  EXPECT_EQ(st.ValueDefs()->RecordSize(), 6);
  EXPECT_TRUE(st.RecordValue(0, a).IsNull());
  st.SetRecordValue(0, b, 5);  // nowhere to keep it
  EXPECT_TRUE(st.RecordValue(0, b).IsNull());
  st.SetRecordValue(0, a, 3);
  EXPECT_EQ(st.RecordValue(0, a).AsInteger(), 3);
  // Internal records keep every column, so their layout differs from the ordinary one.
  int in = st.NewInternalRecord();
  st.SetRecordValue(in, b, 5);
  st.SetRecordValue(in, a, 3);
  EXPECT_EQ(st.RecordValue(in, b).AsInteger(), 5);
  EXPECT_EQ(st.CompareRecordsOn(in, 0, a), 0);
  st.SetRecordValue(in, a, 4);
  EXPECT_GT(st.CompareRecordsOn(in, 0, a), 0);
}

// A reader giving "value N" and text "text N" for column N, skipping column 1.
class TTestReader : public TcxValueDefReader {
 public:
  explicit TTestReader(TcxDataStorage* st) : st_(st) {}
  String ReadDisplayText(TcxValueDef* def) override { return "text " + IntToStr(st_->ValueDefs()->IndexOf(def)); }
  Variant ReadValue(TcxValueDef* def) override {
    int i = st_->ValueDefs()->IndexOf(def);
    if (def->ValueType() == TcxIntegerValueType::Class()) return i;
    return "value " + IntToStr(i);
  }
  bool IsSkipped(TcxValueDef* def) override { return st_->ValueDefs()->IndexOf(def) == 1; }

 private:
  TcxDataStorage* st_;
};

TEST_F(StorageTest, RecordStreamAndReaders) {
  TcxDataStorage st{kStandalone};
  st.SetRecordIDsUsed(true);
  TcxValueDef* d0 = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, true);
  TcxValueDef* d1 = st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  TcxValueDef* d2 = st.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  d2->SetStreamed(false);
  st.ChangeRecordsCount(2);
  TTestReader reader(&st);
  st.LoadRecordFromReader(0, &reader);
  EXPECT_EQ(st.RecordValue(0, d0).AsString(), "value 0");
  EXPECT_EQ(st.RecordText(0, d0), "text 0");
  EXPECT_TRUE(st.RecordValue(0, d1).IsNull());
  EXPECT_EQ(st.RecordValue(0, d2).AsInteger(), 2);

  int visited = 0;
  st.ForEachValueDefOf(0, &visited, [](TObject*, TcxValueDef*, int, TcxValueDefReader*, void* arg) {
    ++*static_cast<int*>(arg);
  }, nullptr, nullptr);
  EXPECT_EQ(visited, 3);

  // A nil record writes the single byte 1.
  TcxDataStorage plain{kStandalone};
  plain.ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  plain.AddRecord();
  TMemoryStream nil;
  plain.SaveRecordToStream(0, nil);
  EXPECT_EQ(nil.Size(), 1);
  EXPECT_EQ(static_cast<const Byte*>(nil.Memory())[0], 1);

  // Record 0: marker, ID, d0 (null byte, payload, text), d1 (null). d2 is not streamed.
  TMemoryStream m;
  st.SaveRecordToStream(0, m);
  EXPECT_EQ(m.Size(), 1 + 4 + (1 + 4 + 7 + 4 + 6) + 1);
  // Streaming order puts d1 before d0.
  st.StartStreaming([&](const TcxValueDef* x, const TcxValueDef* y) { return x == d1 && y != d1; });
  EXPECT_EQ(st.ValueDefs()->DefAt(0), d1);
  TMemoryStream ordered;
  st.SaveRecordToStream(0, ordered);
  st.FinishStreaming();
  EXPECT_EQ(static_cast<const Byte*>(ordered.Memory())[5], 1);  // d1's null marker first
  EXPECT_EQ(st.ValueDefs()->DefAt(0), d0);

  m.SetPosition(0);
  st.LoadRecordFromStream(1, m);
  EXPECT_EQ(st.RecordValue(1, d0).AsString(), "value 0");
  EXPECT_EQ(st.RecordText(1, d0), "text 0");
  EXPECT_EQ(st.RecordIDOf(1), st.RecordIDOf(0));
  EXPECT_TRUE(st.RecordValue(1, d2).IsNull());

  // A truncated record stream raises the read error.
  TMemoryStream cut;
  cut.CopyFrom(&m, 0);
  cut.SetSize(cut.Size() - 3);
  cut.SetPosition(0);
  EXPECT_THROW(st.LoadRecordFromStream(1, cut), EReadError);
}

TEST_F(StorageTest, LookupList) {
  TcxLookupList list;
  int index = -1;
  for (int v : {5, 1, 3}) {
    EXPECT_FALSE(list.Locate(v, index));
    list.InsertAt(index, v, "t" + IntToStr(v));
  }
  EXPECT_EQ(list.ItemAt(0).Value.AsInteger(), 1);
  EXPECT_EQ(list.ItemAt(2).DisplayText, "t5");
  EXPECT_TRUE(list.Locate(3, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Locate(4, index));
  EXPECT_EQ(index, 2);
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);
}

TEST(Bcd, TextAndOrder) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {{"1.5", "1.50", 0}, {"-2", "1", -1}, {"10", "9.99", 1}, {"-10", "-9", -1},
               {"0", "-0", 0},     {"0.001", "0.01", -1}, {"123456789012345678901234567890", "1e0", 0}};
  for (const auto& c : cases) {
    if (String(c.b) == "1e0") {
      EXPECT_EQ(BcdToStr(StrToBcd(c.a)), c.a);
      continue;
    }
    int r = BcdCompare(StrToBcd(c.a), StrToBcd(c.b));
    EXPECT_EQ((r > 0) - (r < 0), c.order) << c.a << " vs " << c.b;
  }
  EXPECT_THROW(StrToBcd("12a"), EConvertError);
  EXPECT_THROW(StrToBcd(""), EConvertError);
  EXPECT_EQ(BcdToStr(DoubleToBcd(-0.25)), "-0.25");
}

}  // namespace

namespace {

// Damaged record streams load or raise a library exception, never crash or over-allocate.
TEST_F(StorageTest, DamagedRecordStreamsNeverCrash) {
  auto MakeStorage = [](TcxDataStorage& st) {
    st.SetRecordIDsUsed(true);
    st.ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, true);
    st.ValueDefs()->Add(TcxWideStringValueType::Class(), true, nullptr, false);
    st.ValueDefs()->Add(TcxVariantValueType::Class(), true, nullptr, false);
    st.ValueDefs()->Add(TcxFloatValueType::Class(), true, nullptr, false);
    st.ValueDefs()->Add(TcxFMTBcdValueType::Class(), true, nullptr, false);
    st.ChangeRecordsCount(2);
  };
  TcxDataStorage src{kStandalone};
  MakeStorage(src);
  for (int i = 0; i < src.ValueDefs()->DefCount(); ++i) {
    TcxValueDef* d = src.ValueDefs()->DefAt(i);
    src.SetRecordValue(0, d, i == 2 ? Variant(VarArrayOf({1, "x"})) : Variant("12.5"));
  }
  src.SetRecordText(0, src.ValueDefs()->DefAt(0), "shown");
  TMemoryStream m;
  src.SaveRecordToStream(0, m);
  src.SaveRecordToStream(1, m);
  const Byte* bytes = static_cast<const Byte*>(m.Memory());
  std::mt19937 rng(5);
  int raised = 0;
  for (int round = 0; round < 2000; ++round) {
    std::vector<Byte> b(bytes, bytes + m.Size());
    for (int f = 0; f < 3; ++f) b[rng() % b.size()] = Byte(rng());
    TMemoryStream damaged;
    damaged.WriteBuffer(b.data(), Int64(b.size()));
    damaged.SetPosition(0);
    TcxDataStorage st{kStandalone};
    MakeStorage(st);
    try {
      st.LoadRecordFromStream(0, damaged);
      st.LoadRecordFromStream(1, damaged);
      for (int i = 0; i < st.ValueDefs()->DefCount(); ++i) st.RecordText(0, st.ValueDefs()->DefAt(i));
    } catch (const Exception&) {
      ++raised;
    }
  }
  EXPECT_GT(raised, 0);
}

}  // namespace

// Arrays on either side of the large-block size: values survive growth across it (blocks move
// from the heap to their own mapping and between mappings), shrinking, swapping and copying.
TEST(LargeArrays, KeepValuesAcrossTheBlockSize) {
  const std::size_t large = cxLargeBlockBytes / sizeof(int);
  for (std::size_t n : {std::size_t(0), std::size_t(1), large - 1, large, large + 1, 3 * large + 7}) {
    SCOPED_TRACE(n);
    TcxRecordIndexList a;
    for (std::size_t i = 0; i < n; ++i) a.push_back(int(i * 7));
    TcxRecordIndexList b(a);
    TcxRecordIndexList c;
    c.swap(b);
    ASSERT_EQ(c.size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(c[i], int(i * 7));
    c.resize(n / 2);
    c.shrink_to_fit();
    for (std::size_t i = 0; i < n / 2; ++i) ASSERT_EQ(c[i], int(i * 7));
    c.assign(n, -1);
    EXPECT_EQ(std::count(c.begin(), c.end(), -1), std::ptrdiff_t(n));
  }
}

namespace {

// How many pages of [p, p + bytes) are resident (an unmapped range holds none).
std::size_t ResidentPages(void* p, std::size_t bytes) {
  std::vector<unsigned char> pages((bytes + 4095) / 4096);
  if (mincore(p, bytes, pages.data()) != 0) return 0;
  return std::size_t(std::count_if(pages.begin(), pages.end(), [](unsigned char v) { return (v & 1) != 0; }));
}

}  // namespace

// A freed large block is kept for the next request of its size with its pages, which that
// request finds filled as they were (no fault, no zeroes); the kept blocks stay few next to
// those in use (one block of 64 MB freed, then 64 MB taken in 2 MB blocks, never keep the
// 64 MB beside them), and all of them go back to the system when released.
TEST(LargeArrays, KeptBlocksKeepTheirPagesStayFewAndGoWhenReleased) {
  constexpr std::size_t kMB = std::size_t(1) << 20, kBig = 64 * kMB, kSmall = 2 * kMB, kArray = 3 * kMB;
  cxReleaseKeptLargeBlocks();
  std::size_t before = cxLargeBlockUsage().InUse;
  auto* array = static_cast<unsigned char*>(cxAllocateLarge(kArray));
  if (cxLargeBlockUsage().InUse == before) {
    cxFreeLarge(array, kArray);
    GTEST_SKIP() << "large arrays come from the heap on this system";
  }
  for (std::size_t i = 0; i < kArray; i += 4096) array[i] = static_cast<unsigned char>(i >> 12 | 1);
  const std::size_t pages = ResidentPages(array, kArray);
  ASSERT_EQ(pages, kArray / 4096);
  cxFreeLarge(array, kArray);
  EXPECT_GE(cxLargeBlockUsage().Kept, kArray) << "a freed block is not kept";
  EXPECT_EQ(ResidentPages(array, kArray), pages) << "a kept block gave its pages back";
  auto* again = static_cast<unsigned char*>(cxAllocateLarge(kArray));
  EXPECT_EQ(again, array) << "the next array of its size took another block";
  std::size_t kept = 0;
  for (std::size_t i = 0; i < kArray; i += 4096) kept += again[i] == static_cast<unsigned char>(i >> 12 | 1);
  EXPECT_EQ(kept, kArray / 4096) << "the kept block came back without its contents";
  cxFreeLarge(again, kArray);

  auto bounded = [&](const char* when) {
    TcxLargeBlockUsage u = cxLargeBlockUsage();
    EXPECT_LE(u.Kept, 16 * kMB + u.InUse / 4) << when << ": " << u.Kept / kMB << " MB kept beside "
                                              << u.InUse / kMB << " MB in use";
  };
  void* big = cxAllocateLarge(kBig);
  std::memset(big, 1, kBig);
  cxFreeLarge(big, kBig);
  bounded("after the large block");
  std::vector<void*> small;
  for (std::size_t taken = 0; taken < kBig; taken += kSmall) {
    small.push_back(cxAllocateLarge(kSmall));
    std::memset(small.back(), 2, kSmall);
    bounded("while taking small blocks");
  }
  for (void* p : small) cxFreeLarge(p, kSmall);
  bounded("after every block went");

  EXPECT_GT(cxLargeBlockUsage().Kept, 0u);
  cxReleaseKeptLargeBlocks();
  EXPECT_EQ(cxLargeBlockUsage().Kept, 0u) << "kept blocks left after the release";
  std::size_t resident = ResidentPages(array, kArray) + ResidentPages(big, kBig);
  for (void* p : small) resident += ResidentPages(p, kSmall);
  EXPECT_EQ(resident, 0u) << "released blocks kept pages";
}

// A block given back to the system leaves its addresses as it found them: memory mapped there
// afterwards (by the program, or any library) reads and writes as any other, under the address
// checker too.
TEST(LargeArrays, AddressesGivenBackServeAnyMappingAfterwards) {
  constexpr std::size_t kArray = 3 * cxLargeBlockBytes, kBlock = 2 * cxLargePageBytes;
  cxReleaseKeptLargeBlocks();
  void* block = cxAllocateLarge(kArray);
  cxFreeLarge(block, kArray);
  cxReleaseKeptLargeBlocks();
  void* m = mmap(block, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (m != block) {
    if (m != MAP_FAILED) munmap(m, kBlock);
    GTEST_SKIP() << "the block's addresses were not given back, or were taken again";
  }
  auto* bytes = static_cast<volatile unsigned char*>(m);
  for (std::size_t at : {std::size_t(0), kArray / 2, kArray + 5, kBlock - 1}) {
    bytes[at] = 7;
    EXPECT_EQ(bytes[at], 7) << at;
  }
  munmap(m, kBlock);
}

// The leak checker's own entry, present where it runs (under AddressSanitizer).
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

// What a large block in use points to is no leak: the leak checker searches the blocks as it
// searches the heap's.
TEST(LargeArrays, WhatABlockInUsePointsToIsNoLeak) {
  if (__lsan_do_recoverable_leak_check == nullptr) GTEST_SKIP() << "no leak checker in this build";
  auto** block = static_cast<void**>(cxAllocateLarge(cxLargeBlockBytes));
  // The only pointer to a new heap object goes into the block, as a record holds its text: made
  // on a thread of its own, whose stack and registers go with it.
  std::thread([block] { block[7] = new std::string(40, 'x'); }).join();
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a heap object a large block points to counted as a leak";
  delete static_cast<std::string*>(block[7]);
  cxFreeLarge(block, cxLargeBlockBytes);
}

namespace {

constexpr std::size_t kKiB = 1024, kMiB = kKiB * kKiB;

// Under AddressSanitizer the heap is the checker's own, which ignores the allocator's settings.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCheckedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCheckedHeap = true;
#else
constexpr bool kCheckedHeap = false;
#endif
#else
constexpr bool kCheckedHeap = false;
#endif

// What the heap's settings do, seen from outside. Each probe prints what it saw when it is not
// what was asked and answers whether it was.
// A block of 512 KiB comes mapped on its own (`mapped`: the mapping threshold is below it) or
// from the heap. A block the heap already has room for (at its top or in its free lists) comes
// from there whatever the threshold, so blocks are taken until one needs new memory: that one is
// mapped, or the heap grows for it. Each block is stored where the compiler must assume it is
// read, so that it cannot drop the allocation.
void* volatile gProbedBlock = nullptr;
bool MmapThresholdBelow512KiB(bool mapped, const char* when) {
  std::vector<void*> blocks;
  const std::size_t most = mallinfo2().fordblks / (512 * kKiB) + 2;
  blocks.reserve(most);
  bool was = false, seen = false;
  while (!seen && blocks.size() < most) {
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(512 * kKiB);
    gProbedBlock = block;
    blocks.push_back(block);
    const struct mallinfo2 after = mallinfo2();
    was = after.hblkhd > before.hblkhd;
    seen = was || after.arena > before.arena;
  }
  for (void* p : blocks) std::free(p);
  if (!seen) std::fprintf(stderr, "%s: %zu blocks of 512 KiB took no new memory\n", when, blocks.size());
  else if (was != mapped) std::fprintf(stderr, "%s: a block of 512 KiB came %s\n", when, was ? "mapped" : "from the heap");
  return seen && was == mapped;
}

// 4 MiB of heap blocks freed at its top: the top keeps at least `least` and at most `most` bytes
// free afterwards (below the trim threshold: all of them; above it: the pad).
bool TopKeptAfterFreeing4MiB(std::size_t least, std::size_t most, const char* when) {
  std::vector<void*> blocks;
  for (std::size_t taken = 0; taken < 4 * kMiB; taken += 64 * kKiB) {
    blocks.push_back(std::malloc(64 * kKiB));
    std::memset(blocks.back(), 1, 64 * kKiB);
  }
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
  const std::size_t kept = mallinfo2().keepcost;
  if (kept < least || kept > most)
    std::fprintf(stderr, "%s: %zu KiB free at the heap's top after freeing 4 MiB\n", when, kept / kKiB);
  return kept >= least && kept <= most;
}

// A large data set (96 MiB of large blocks) made and let go.
void LargeDataSetComesAndGoes() {
  void* p = cxAllocateLarge(96 * kMiB);
  std::memset(p, 1, 96 * kMiB);
  cxFreeLarge(p, 96 * kMiB);
}

// The program's own settings (a mapping threshold of 256 KiB, a trim threshold of 128 KiB)
// hold before the library's first large block, while it is in use and after it went; a program
// that keeps its heap's free top (a trim threshold of 64 MiB) keeps it after a large data set
// went. Exits 0 when all held.
void ProgramsHeapSettingsHold() {
  mallopt(M_MMAP_THRESHOLD, int(256 * kKiB));
  mallopt(M_TRIM_THRESHOLD, int(128 * kKiB));
  bool held = MmapThresholdBelow512KiB(true, "before") && TopKeptAfterFreeing4MiB(0, 512 * kKiB, "before");
  void* inUse = cxAllocateLarge(64 * kMiB);
  std::memset(inUse, 1, 64 * kMiB);
  held &= MmapThresholdBelow512KiB(true, "during") && TopKeptAfterFreeing4MiB(0, 512 * kKiB, "during");
  cxFreeLarge(inUse, 64 * kMiB);
  held &= MmapThresholdBelow512KiB(true, "after") && TopKeptAfterFreeing4MiB(0, 512 * kKiB, "after");
  mallopt(M_TRIM_THRESHOLD, int(64 * kMiB));
  held &= TopKeptAfterFreeing4MiB(4 * kMiB, 64 * kMiB, "a heap kept by the program");
  LargeDataSetComesAndGoes();
  if (mallinfo2().keepcost < 4 * kMiB) {
    std::fprintf(stderr, "the program's heap was trimmed when a large data set went\n");
    held = false;
  }
  if (cxProcessHeapTuned()) {
    std::fprintf(stderr, "tuned without the program asking\n");
    held = false;
  }
  std::exit(held ? 0 : 1);
}

// A program that asks the library to tune its heap: blocks below 1 MiB come from the heap, whose
// top keeps up to 8 MiB free, and the heap's free pages go back when a large data set went; with
// MALLOC_MMAP_THRESHOLD_ in the environment, the user's mapping threshold stays.
void TunedHeap(bool userThreshold) {
  cxTuneProcessHeap();
  bool held = cxProcessHeapTuned() && MmapThresholdBelow512KiB(userThreshold, "tuned") &&
              TopKeptAfterFreeing4MiB(4 * kMiB, 9 * kMiB, "tuned");
  LargeDataSetComesAndGoes();
  if (mallinfo2().keepcost >= kMiB) {
    std::fprintf(stderr, "tuned: the heap was not trimmed when a large data set went\n");
    held = false;
  }
  std::exit(held ? 0 : 1);
}

}  // namespace

// The process's heap is the program's: its allocator settings are what it set, before, during
// and after the library's use, unless it asks the library to tune them (each case in a process
// of its own, where the settings start as the C library sets them).
TEST(ProcessHeap, TheProgramsSettingsHoldUnlessItAsksForTuning) {
  if (kCheckedHeap) GTEST_SKIP() << "the heap is AddressSanitizer's in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ProgramsHeapSettingsHold(), testing::ExitedWithCode(0), "") << "the program's settings";
  EXPECT_EXIT(TunedHeap(false), testing::ExitedWithCode(0), "") << "tuned";
  setenv("MALLOC_MMAP_THRESHOLD_", "262144", 1);
  EXPECT_EXIT(TunedHeap(true), testing::ExitedWithCode(0), "") << "tuned, with the user's mapping threshold";
  unsetenv("MALLOC_MMAP_THRESHOLD_");
}

/*
 * Checks the data helpers for week starts, currency patterns, float parts and text matching, then
 * collection copying and the data binding. The week and currency helpers read the global
 * FormatSettings, so the fixture installs US English settings and puts the saved ones back after
 * each test. The later tests build their objects on the stack and check identity, counts and
 * handler calls.
 */
#include <gtest/gtest.h>

#include "data/cxDataUtils.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

class DataUtilsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = FormatSettings;
    FormatSettings = TFormatSettings::EnglishUS();
  }
  void TearDown() override { FormatSettings = saved_; }
  TFormatSettings saved_;
};

// The result is the nearest configured first day on or before the date, without its time. With 2
// (Wednesday) and Tuesday 9 January 2024, the search goes back six days to 3 January.
TEST_F(DataUtilsTest, WeekStart) {
  struct Case {
    int localeFirstDay;  // 0 = Monday ... 6 = Sunday
    TDateTime date;
    TDateTime expected;
  } cases[] = {
      {0, EncodeDate(2024, 1, 14) + 0.7, EncodeDate(2024, 1, 8)},   // a Sunday, Monday first
      {6, EncodeDate(2024, 1, 14) + 0.7, EncodeDate(2024, 1, 14)},  // a Sunday, Sunday first
      {0, EncodeDate(2024, 1, 8), EncodeDate(2024, 1, 8)},          // the Monday itself
      {2, EncodeDate(2024, 1, 9), EncodeDate(2024, 1, 3)},          // Wednesday first, a Tuesday
      {5, EncodeDate(2024, 1, 1), EncodeDate(2023, 12, 30)},        // Saturday first, a Monday
  };
  for (const auto& c : cases) {
    FormatSettings.FirstDayOfWeek = Byte(c.localeFirstDay);
    EXPECT_EQ(WeekStartOf(c.date), c.expected) << c.localeFirstDay;
  }
  // The locale counts from Monday = 0 but GetFirstWeekDay from Sunday = 0, so 0 becomes 1 and 6
  // wraps to 0.
  FormatSettings.FirstDayOfWeek = 0;
  EXPECT_EQ(GetFirstWeekDay(), 1);
  FormatSettings.FirstDayOfWeek = 6;
  EXPECT_EQ(GetFirstWeekDay(), 0);
  FormatSettings.FirstDayOfWeek = 9;  // unreadable: Monday
  EXPECT_EQ(GetFirstWeekDay(), 1);
}

// Format 0 puts the symbol before the number, 1 after it, 2 and 3 do the same with a space. A
// point or comma inside the symbol is quoted, as a bare one would act as a separator in the
// pattern.
TEST_F(DataUtilsTest, CurrencyDisplayFormat) {
  struct Case {
    const char* symbol;
    int decimals, format;
    const char* expected;
  } cases[] = {
      {"$", 2, 0, "$,0.00"},   {"$", 2, 2, "$ ,0.00"},  {"EUR", 2, 1, ",0.00EUR"},
      {"kr.", 0, 3, ",0. kr'.'"}, {"", 3, 0, ",0.000"}, {"a,b", 1, 0, "a','b,0.0"},
  };
  for (const auto& c : cases) {
    FormatSettings.CurrencyString = c.symbol;
    FormatSettings.CurrencyDecimals = Byte(c.decimals);
    FormatSettings.CurrencyFormat = Byte(c.format);
    EXPECT_EQ(CurrencyDisplayFormat(), c.expected) << c.symbol << c.format;
  }
}

// Truncation goes towards zero and the fraction keeps the sign: -2.75 splits into -2 and -0.75.
// 1e20 does not fit a 64-bit integer, yet must come back unchanged.
TEST_F(DataUtilsTest, FloatPartsAndTextMatches) {
  EXPECT_EQ(TruncAsFloat(2.75), 2.0);
  EXPECT_EQ(TruncAsFloat(-2.75), -2.0);
  EXPECT_EQ(FracAsFloat(-2.75), -0.75);
  EXPECT_EQ(TruncAsFloat(1e20), 1e20);
  struct Case {
    const char *text, *sub;
    bool partial, expected;
  } cases[] = {
      {"abc", "AB", true, true},    {"ab", "abc", true, false}, {"abc", "", true, false},
      {"", "", false, true},        {"abc", "ABC", false, true}, {"abc", "ab", false, false},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T", true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(TextMatches(c.text, c.sub, c.partial), c.expected) << c.text << "/" << c.sub;
}

class TNamedItem : public TCollectionItem {
  KORVAN_CLASS(TNamedItem, TCollectionItem)

 public:
  explicit TNamedItem(TCollection* c) : TCollectionItem(c) {}
  String Text;
  void Assign(TPersistent* source) override {
    if (auto* s = dynamic_cast<TNamedItem*>(source)) Text = s->Text;
    else TCollectionItem::Assign(source);
  }
};
KORVAN_IMPLEMENT_CLASS(TNamedItem)

TEST_F(DataUtilsTest, CollectionAssignKeepsItemObjects) {
  TcxCollection dst(TNamedItem::StaticClass());
  TCollection src(TNamedItem::StaticClass());
  std::vector<TCollectionItem*> before;
  for (int i = 0; i < 5; ++i) before.push_back(dst.Add());
  for (const char* t : {"a", "b", "c"}) static_cast<TNamedItem*>(src.Add())->Text = t;
  // Five items shrink to three: the first three objects are reused, so pointers to them stay
  // valid, and the second Assign adds a fourth.
  dst.Assign(&src);
  ASSERT_EQ(dst.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dst.Items(i), before[std::size_t(i)]);
    EXPECT_EQ(static_cast<TNamedItem*>(dst.Items(i))->Text, static_cast<TNamedItem*>(src.Items(i))->Text);
  }
  static_cast<TNamedItem*>(src.Add())->Text = "d";
  dst.Assign(&src);
  EXPECT_EQ(dst.Count(), 4);
  EXPECT_EQ(static_cast<TNamedItem*>(dst.Items(3))->Text, "d");
  EXPECT_EQ(dst.UpdateCount(), 0);
}

TEST_F(DataUtilsTest, DataBindingDefaults) {
  TComponent owner(nullptr), data(nullptr), control(nullptr);
  TcxCustomDataBinding binding(&owner, &data);
  int changed = 0, setChanged = 0, update = 0;
  binding.OnDataChange = [&] { ++changed; };
  binding.OnDataSetChange = [&] { ++setChanged; };
  binding.OnUpdateData = [&] { ++update; };
  binding.DoDataChanged();
  binding.DoDataSetChanged();
  binding.DoUpdateData();
  EXPECT_EQ(changed + setChanged + update, 3);
  EXPECT_TRUE(binding.CanModify());
  // Read-only blocks editing and modifying, but the data still counts as available.
  binding.SetReadOnly(true);
  EXPECT_FALSE(binding.IsEditable());
  EXPECT_FALSE(binding.CanModify());
  EXPECT_TRUE(binding.IsDataAvailable());
  EXPECT_FALSE(binding.ExecuteBoundAction(nullptr));
  binding.SetVisualControl(&control);
  EXPECT_EQ(binding.VisualControl(), &control);
  EXPECT_EQ(binding.DataComponent(), &data);
}

}  // namespace

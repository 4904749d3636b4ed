// Column storage: random appends, inserts, erases (one row, or several at once) and changes
// against a plain model, for text (short, empty, long and null values across several blocks;
// texts read in order across changes of their places), coded while few texts repeat and plain
// once many differ, integers that widen, and the null bits.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/MemStorage.h"

using namespace korvan;

namespace {

// The values the model test writes: which texts, and the form the column should end in.
struct TextMix {
  const char* name;
  int kinds;        // distinct short texts (0: short texts of random letters)
  bool longTexts;   // one in five values beyond a length byte
  bool unique;      // every text new
  bool endsCoded;
};

class MemColumnTexts : public testing::TestWithParam<TextMix> {};

TEST_P(MemColumnTexts, MatchAPlainModelThroughEveryChange) {
  const TextMix mix = GetParam();
  uint32_t seed = 7;
  auto rnd = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  int serial = 0;
  auto value = [&]() -> std::optional<std::string> {
    switch (rnd(5)) {
      case 0: return std::nullopt;
      case 1: return std::string();
      case 2:
        if (mix.longTexts) return std::string(300 + rnd(200), char('a' + rnd(26)));  // beyond a length byte
        [[fallthrough]];
      default:
        if (mix.unique) return "u" + std::to_string(serial++);
        if (mix.kinds > 0) return "k" + std::to_string(rnd(uint32_t(mix.kinds)));
        return std::string(1 + rnd(4), char('a' + rnd(26)));
    }
  };
  TMemColumn c(TMemColumnKind::Text);
  std::vector<std::optional<std::string>> model;
  // Enough steps for the unique texts to outnumber a quarter of the rows (beyond the first
  // 4096) and for the long texts to pass 16 bytes a row: both columns end plain.
  for (int step = 0; step < 6000; ++step) {
    std::size_t n = model.size();
    uint32_t op = rnd(10);
    if (op < 5 || n == 0) {
      auto v = value();
      if (v) c.AppendText(*v);
      else c.AppendNull();
      model.push_back(v);
    } else if (op == 5) {
      std::size_t r = rnd(uint32_t(n + 1));
      c.InsertNull(r);
      model.insert(model.begin() + std::ptrdiff_t(r), std::nullopt);
    } else if (op == 6 && rnd(4) != 0) {
      std::size_t r = rnd(uint32_t(n));
      c.Erase(r);
      model.erase(model.begin() + std::ptrdiff_t(r));
    } else if (op == 6) {
      // Rows here and there erased together (a data set's deleted records).
      TMemBits gone;
      std::vector<std::optional<std::string>> kept;
      for (std::size_t r = 0; r < n; ++r) {
        gone.push_back(rnd(8) == 0);
        if (!gone[r]) kept.push_back(model[r]);
      }
      c.EraseRows(gone);
      model = std::move(kept);
    } else if (op == 7) {
      std::size_t r = rnd(uint32_t(n));
      c.SetNull(r);
      model[r].reset();
    } else {
      std::size_t r = rnd(uint32_t(n));
      auto v = value();
      if (!v) v = "x";
      c.SetText(r, *v);
      model[r] = v;
    }
    ASSERT_EQ(c.Count(), model.size()) << step;
    if (step % 50 == 0 || step > 5980)
      for (std::size_t r = 0; r < model.size(); ++r) {
        ASSERT_EQ(c.IsNull(r), !model[r].has_value()) << step << " row " << r;
        if (model[r]) {
          ASSERT_EQ(std::string(c.Text(r)), *model[r]) << step << " row " << r;
        }
      }
  }
  EXPECT_EQ(c.TextsCoded(), mix.endsCoded);
  // Stale bytes are dropped from time to time: the arena stays near what the rows hold.
  std::size_t live = 0;
  for (auto& v : model) live += v ? v->size() : 0;
  EXPECT_LE(c.TextBytes(), 2 * live + 70000);
}

const TextMix kTextMixes[] = {
    {"few_texts", 20, false, false, true},
    {"more_texts_than_a_byte_codes", 400, false, false, true},
    {"unique_texts", 0, false, true, false},
    {"short_and_long_texts", 0, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Mixes, MemColumnTexts, testing::ValuesIn(kTextMixes),
                         [](const auto& p) { return std::string(p.param.name); });

// Each text four times in a row keeps the distinct texts a quarter of the rows: coded up to
// 16,384 of them, plain past that; either way every row reads its text.
TEST(MemColumn, CodedTextsUpToTheirMostAndPlainPastIt) {
  for (int kinds : {16000, 17000}) {
    TMemColumn c(TMemColumnKind::Text);
    const int rows = 4 * kinds;
    auto text = [](int i) { return "t" + std::to_string(i / 4); };
    for (int i = 0; i < rows; ++i) c.AppendText(text(i));
    c.InsertNull(5);
    c.Erase(0);
    c.SetText(7, text(rows - 1));
    EXPECT_EQ(c.TextsCoded(), kinds < 16384) << kinds;
    ASSERT_EQ(c.Count(), std::size_t(rows));
    EXPECT_TRUE(c.IsNull(4));
    for (int r : {3, 5, 7, 1000, rows - 1}) {
      String expected = r == 7 ? text(rows - 1) : text(r < 4 ? r + 1 : r);
      EXPECT_EQ(c.Text(std::size_t(r)), expected) << kinds << " row " << r;
    }
  }
}

// The codes widen to two and four bytes as the distinct texts pass what a byte and two hold.
TEST(MemTextCodes, CodesWidenWithTheTexts) {
  TMemTextCodes codes;
  const uint32_t kinds = 70000;
  for (uint32_t i = 0; i < 2 * kinds; ++i) codes.Push(codes.Intern("t" + std::to_string(i % kinds)));
  codes.Insert(3, codes.Intern("t5"));
  codes.Erase(0);
  ASSERT_EQ(codes.DistinctCount(), std::size_t(kinds) + 1) << "the texts and the empty one";
  ASSERT_EQ(codes.Count(), std::size_t(2 * kinds));
  EXPECT_EQ(codes.Distinct(codes.Code(0)), "t1");
  EXPECT_EQ(codes.Distinct(codes.Code(2)), "t5");
  EXPECT_EQ(codes.Distinct(codes.Code(3)), "t3");
  EXPECT_EQ(codes.Distinct(codes.Code(2 * kinds - 1)), "t" + std::to_string(kinds - 1));
  // Every second run of 300 rows erased at once: the others close up, four bytes each, over
  // rows whose codes differ in every byte.
  TMemBits gone;
  std::vector<std::string_view> kept;
  for (std::size_t r = 0; r < codes.Count(); ++r) {
    gone.push_back(r / 300 % 2 == 1);
    if (!gone[r]) kept.push_back(codes.Distinct(codes.Code(r)));
  }
  codes.EraseRows(gone);
  ASSERT_EQ(codes.Count(), kept.size());
  for (std::size_t r = 0; r < kept.size(); ++r) ASSERT_EQ(codes.Distinct(codes.Code(r)), kept[r]) << "row " << r;
}

TEST(MemColumn, TextsReadInOrderAcrossChangesOfTheirPlaces) {
  TMemColumn c(TMemColumnKind::Text);
  for (const char* t : {"a", "bb", "ccc", "dddd"}) c.AppendText(t);
  EXPECT_EQ(c.Text(2), "ccc");
  EXPECT_EQ(c.Text(3), "dddd");
  c.InsertNull(0);  // every text moves one row down
  EXPECT_EQ(c.Text(3), "ccc");
  EXPECT_EQ(c.Text(4), "dddd");
  c.SetText(4, "ee");  // the last row: changed where it is
  EXPECT_EQ(c.Text(4), "ee");
  c.SetText(3, "ffffff");  // longer: the block moves
  EXPECT_EQ(c.Text(4), "ee");
  EXPECT_EQ(c.Text(3), "ffffff");
  c.Erase(1);
  EXPECT_EQ(c.Text(2), "ffffff");
  EXPECT_EQ(c.Text(3), "ee");
}

TEST(MemColumn, IntegersWidenAndNullBitsShift) {
  TMemBits bits;
  bits.assign(3, true);
  bits.push_back(false);  // after bits set in bulk
  EXPECT_TRUE(bits[2]);
  EXPECT_FALSE(bits[3]);
  TMemColumn c(TMemColumnKind::Int);
  for (int i = 0; i < 200; ++i) {
    if (i % 3 == 0) c.AppendNull();
    else c.AppendInt(i);
  }
  c.InsertNull(0);
  c.Erase(100);
  c.SetInt(5, int64_t(1) << 40);
  c.AppendInt(-(int64_t(1) << 35));
  ASSERT_EQ(c.Count(), 201u);
  EXPECT_TRUE(c.IsNull(0));
  EXPECT_EQ(c.Int(5), int64_t(1) << 40);
  EXPECT_EQ(c.Int(200), -(int64_t(1) << 35));
  for (int i = 1; i < 200; ++i) {
    if (i == 5) continue;
    int orig = i < 100 ? i - 1 : i;  // row 100 (original 99) was erased
    EXPECT_EQ(c.IsNull(std::size_t(i)), orig % 3 == 0) << i;
    if (orig % 3 != 0) {
      EXPECT_EQ(c.Int(std::size_t(i)), orig) << i;
    }
  }
}

}  // namespace

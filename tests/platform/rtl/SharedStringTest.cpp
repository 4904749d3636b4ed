// TSharedString: a long text is kept once for every copy and lives as long as any holder; a
// short one is held in place; assigning gives a holder another text and leaves the others'.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "rtl/SharedString.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

TEST(SharedString, CopiesOfALongTextShareOneBufferThatOutlivesItsSource) {
  const String longText(TSharedString::ShareFrom, 'n');
  const String shortText(TSharedString::ShareFrom - 1, 's');
  const String empty;
  const struct {
    const char* Name;
    const String& Text;
    bool Shared;
  } cases[] = {{"long", longText, true}, {"short", shortText, false}, {"empty", empty, false}};
  for (const auto& c : cases) {
    auto source = std::make_unique<TSharedString>(c.Text);
    EXPECT_EQ(source->IsShared(), c.Shared) << c.Name;
    TSharedString copy = *source;
    EXPECT_EQ(copy.Get().data() == source->Get().data(), c.Shared) << c.Name;
    source.reset();
    EXPECT_EQ(copy, c.Text) << c.Name;
  }
}

TEST(SharedString, AMovedInTextIsTakenWithoutACopy) {
  String text(1000, 'm');
  const char* buffer = text.data();
  TSharedString shared(std::move(text));
  EXPECT_EQ(shared.Get().data(), buffer);
}

TEST(SharedString, AssigningGivesOneHolderAnotherTextAndLeavesTheOthers) {
  const String first(300, 'a'), second(300, 'b');
  TSharedString a(first);
  TSharedString b = a;
  a = second;
  EXPECT_EQ(a, second);
  EXPECT_EQ(b, first);
  a = "short";
  EXPECT_FALSE(a.IsShared());
  EXPECT_EQ(a, "short");
  EXPECT_EQ(b, first);
}

// The holders of a long text count themselves: moves hand the text over, assigning a holder
// its own text keeps it, and the text lives until the last holder, whichever that is, lets go
// (the sanitizer build sees a text freed too early, twice or never).
TEST(SharedString, TheTextLivesUntilItsLastHolderLetsGo) {
  const String text(300, 't');
  TSharedString a(text);
  const char* buffer = a.Get().data();
  TSharedString& same = a;
  a = same;
  a = std::move(same);
  EXPECT_EQ(a.Get().data(), buffer);
  TSharedString b(std::move(a));
  TSharedString c;
  c = std::move(b);
  EXPECT_EQ(c.Get().data(), buffer);
  std::vector<TSharedString> holders(4, c);
  c = TSharedString(String(300, 'u'));
  for (size_t drop : {size_t(1), size_t(0), size_t(1)}) {
    holders.erase(holders.begin() + std::ptrdiff_t(drop));
    EXPECT_EQ(holders.front().Get().data(), buffer);
  }
  EXPECT_EQ(holders.front(), text);
}

TEST(SharedString, ComparesAndJoinsByText) {
  const String text(400, 'x');
  TSharedString a(text), b(text), c = a;
  EXPECT_EQ(a, b);  // two buffers, one text
  EXPECT_EQ(a, c);  // one buffer
  EXPECT_NE(a, TSharedString(text + "y"));
  EXPECT_EQ(TSharedString("ab") + "c", "abc");
  EXPECT_EQ("z" + TSharedString("ab"), "zab");
  EXPECT_EQ(TSharedString("a") + TSharedString("b"), "ab");
}

// The key under SameText of a shared text is its text's, worked out once for every copy; a
// copy made from the same characters in another case finds it.
TEST(SharedString, CarriesItsSameTextKey) {
  for (const String& text : {String(400, 'n'), String("Name")}) {
    TSharedString a(text);
    TSharedString copy = a;
    TSameTextKey key = a.SameTextKey();
    EXPECT_EQ(key.Hash, TSameTextHash()(text));
    EXPECT_EQ(key.Text.data(), a.Get().data()) << "a view of the held text";
    EXPECT_TRUE(copy.SameTextKey() == key);
    EXPECT_TRUE(TSameTextKey(UpperCase(text)) == key);
  }
}

}  // namespace

// TSharedString: a long text is kept once for every copy and lives as long as any holder; a
// short one is held in place; assigning gives a holder another text and leaves the others'.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "rtl/SharedString.h"
#include "rtl/SysUtils.h"

using namespace korvan;

namespace {

// While set, the next allocation of this thread fails as it would without memory.
thread_local bool failNextAllocation = false;

}  // namespace

// The program's allocation, which a test can make fail once. Not inlined: the compiler would pair
// a `new` it sees with the `free` inside and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (failNextAllocation) {
    failNextAllocation = false;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The forms that do not throw (a stable sort's temporary buffer) come from the same heap, since
// the delete above frees what any of them gave.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failNextAllocation) {
    failNextAllocation = false;
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

// A copy that fails for want of memory leaves the holder as it was: it still holds its long text,
// which lives as long as the holder, whichever holder lets go first.
TEST(SharedString, ACopyThatFailsLeavesTheHolderWithItsText) {
  const String text(300, 'k');
  const TSharedString shortText(String(100, 's'));
  TSharedString holder(text);
  {
    TSharedString other = holder;
    failNextAllocation = true;
    EXPECT_THROW(holder = shortText, std::bad_alloc);
    failNextAllocation = false;
  }
  EXPECT_TRUE(holder.IsShared());
  EXPECT_EQ(holder, text);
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

// Copies of one text on several threads ask for its key at once: each gets the text's own hash
// (built with -fsanitize=thread, which no build here does, it shows the cached hash written and
// read without a race).
TEST(SharedString, CopiesOnSeveralThreadsGetTheSameKey) {
  for (int round = 0; round < 20; ++round) {
    const TSharedString text(String(300, 'h') + IntToStr(round));
    const size_t expected = TSameTextHash()(text.Get());
    std::vector<size_t> seen(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&seen, t, copy = text] { seen[t] = copy.SameTextKey().Hash; });
    for (std::thread& t : threads) t.join();
    for (size_t hash : seen) EXPECT_EQ(hash, expected);
  }
}

}  // namespace

#include "data/cxDataStorage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KORVAN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVAN_ASAN 1
#endif
#endif
#ifdef KORVAN_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#include "db/MemStorage.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace korvan {

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
#define KORVAN_LARGE_BLOCKS 1

std::size_t LargeBlockSize(std::size_t bytes) {
  return (bytes + cxLargePageBytes - 1) / cxLargePageBytes * cxLargePageBytes;
}

// Freed blocks kept for the next request of their size (a sort's or a list's array freed and
// asked for again, a controller made again over the same data): at most a few blocks, or an
// eighth of the bytes in use, whichever is more, checked whenever a block is freed. A kept
// block keeps its pages, so the array that takes it next is filled without a fault; every kept
// block goes back to the system when a data set's records go (cxReleaseKeptLargeBlocks).
constexpr std::size_t kKeptBlocksFloor = std::size_t(8) << 20;
// Room for the allocator's header above a block of a large block's size, in the mapping
// threshold of a tuned heap (a page: the allocator rounds its mappings to pages).
constexpr std::size_t kHeapHeaderRoom = 4096;
// When the bytes in use fall to a quarter of the most in use since the heap was last trimmed,
// and that most was at least this much (a large data set, its controllers and grids went), the
// heap's free pages go back to the system as well, where the program asked for it
// (cxTuneProcessHeap): the allocator keeps them otherwise, below the top of its heap, after the
// texts and small arrays that went with the data.
constexpr std::size_t kTrimAfterBytes = std::size_t(64) << 20;

struct TLargeBlocks {
  std::mutex Lock;
  std::vector<std::pair<void*, std::size_t>> Kept;
  std::size_t InUse = 0, KeptBytes = 0;
  std::size_t MostSinceTrim = 0, Most = 0;
  // cxTuneProcessHeap was called; inside TcxHeapTrimScope a due trim waits for its end.
  bool Tuned = false;
  int TrimScopes = 0;
  bool TrimDue = false;
  std::size_t KeptLimit() const { return std::max(kKeptBlocksFloor, InUse / 8); }
};

TLargeBlocks& LargeBlocks() {
  // Never destroyed: containers in static objects may free their blocks during exit.
  static TLargeBlocks* blocks = new TLargeBlocks;
  return *blocks;
}

// Under AddressSanitizer the blocks are checked as the heap's are: the bytes of a block that
// its array did not ask for, and a kept block's, are poisoned (a read past an array, or after
// its free while the block waits, is seen), and a block in use is a root of the leak checker's
// search (the texts its records point to are reachable through it, as through a heap block).
void BlockTaken([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes, [[maybe_unused]] std::size_t size) {
#ifdef KORVAN_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
  ASAN_POISON_MEMORY_REGION(static_cast<Byte*>(p) + bytes, size - bytes);
  __lsan_register_root_region(p, bytes);
#endif
}

void BlockLetGo([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes, [[maybe_unused]] std::size_t size) {
#ifdef KORVAN_ASAN
  __lsan_unregister_root_region(p, bytes);
  ASAN_POISON_MEMORY_REGION(p, size);
#endif
}

void UnmapLargeBlock(void* p, std::size_t size) {
#ifdef KORVAN_ASAN
  // The addresses may be mapped again by anyone: their shadow says nothing of them.
  ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
  munmap(p, size);
}

void* MapLargeBlock(std::size_t size) {
  // Mapped with room to spare, the part outside the aligned block given back.
  std::size_t mapped = size + cxLargePageBytes;
  void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  auto begin = reinterpret_cast<std::uintptr_t>(m);
  std::uintptr_t block = (begin + cxLargePageBytes - 1) / cxLargePageBytes * cxLargePageBytes;
  if (block > begin) munmap(m, block - begin);
  std::size_t tail = begin + mapped - (block + size);
  if (tail > 0) munmap(reinterpret_cast<void*>(block + size), tail);
  // Only advice: without large pages the block fills page by page as any other.
  madvise(reinterpret_cast<void*>(block), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(block);
}

// Unmaps the kept blocks from the oldest on while they hold more than `limit` bytes (under the
// lock).
void DropKeptBlocks(TLargeBlocks& blocks, std::size_t limit) noexcept {
  std::size_t dropped = 0;
  while (dropped < blocks.Kept.size() && blocks.KeptBytes > limit) {
    UnmapLargeBlock(blocks.Kept[dropped].first, blocks.Kept[dropped].second);
    blocks.KeptBytes -= blocks.Kept[dropped].second;
    ++dropped;
  }
  blocks.Kept.erase(blocks.Kept.begin(), blocks.Kept.begin() + std::ptrdiff_t(dropped));
}
#endif

// The bytes a block asked for with cxAllocateLarge holds: a mapped one its whole large pages.
std::size_t LargeBlockRoom(std::size_t bytes) {
#ifdef KORVAN_LARGE_BLOCKS
  if (bytes >= cxLargeBlockBytes) return LargeBlockSize(bytes);
#endif
  return bytes;
}

}  // namespace

void* cxAllocateLarge(std::size_t bytes) {
#ifdef KORVAN_LARGE_BLOCKS
  if (bytes >= cxLargeBlockBytes) {
    std::size_t size = LargeBlockSize(bytes);
    TLargeBlocks& blocks = LargeBlocks();
    {
      std::lock_guard<std::mutex> hold(blocks.Lock);
      blocks.InUse += size;
      blocks.MostSinceTrim = std::max(blocks.MostSinceTrim, blocks.InUse);
      blocks.Most = std::max(blocks.Most, blocks.InUse);
      for (std::size_t i = blocks.Kept.size(); i-- > 0;) {
        if (blocks.Kept[i].second != size) continue;
        void* p = blocks.Kept[i].first;
        blocks.Kept.erase(blocks.Kept.begin() + std::ptrdiff_t(i));
        blocks.KeptBytes -= size;
        BlockTaken(p, bytes, size);
        return p;
      }
    }
    if (void* p = MapLargeBlock(size)) {
      BlockTaken(p, bytes, size);
      return p;
    }
    std::lock_guard<std::mutex> hold(blocks.Lock);
    blocks.InUse -= size;
    throw std::bad_alloc();
  }
#endif
  return ::operator new(bytes);
}

void cxFreeLarge(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
#ifdef KORVAN_LARGE_BLOCKS
  if (bytes >= cxLargeBlockBytes) {
    std::size_t size = LargeBlockSize(bytes);
    TLargeBlocks& blocks = LargeBlocks();
    BlockLetGo(p, bytes, size);
    bool trim = false;
    {
      std::lock_guard<std::mutex> hold(blocks.Lock);
      blocks.InUse -= size;
      // Fewer bytes in use leave less room for kept blocks: the oldest go first.
      DropKeptBlocks(blocks, blocks.KeptLimit());
      bool kept = false;
      if (blocks.KeptBytes + size <= blocks.KeptLimit()) {
        try {
          blocks.Kept.emplace_back(p, size);
          blocks.KeptBytes += size;
          kept = true;
        } catch (...) {
          // No room to note it: the block goes back to the system.
        }
      }
      if (!kept) UnmapLargeBlock(p, size);
      if (blocks.Tuned && blocks.MostSinceTrim >= kTrimAfterBytes && blocks.InUse <= blocks.MostSinceTrim / 4) {
        blocks.MostSinceTrim = blocks.InUse;
        trim = blocks.TrimScopes == 0;
        blocks.TrimDue = !trim;
      }
    }
#if defined(__GLIBC__)
    if (trim) malloc_trim(0);
#endif
    return;
  }
#endif
  ::operator delete(p);
}

void cxReleaseKeptLargeBlocks() noexcept {
#ifdef KORVAN_LARGE_BLOCKS
  TLargeBlocks& blocks = LargeBlocks();
  std::lock_guard<std::mutex> hold(blocks.Lock);
  DropKeptBlocks(blocks, 0);
#endif
}

namespace {

// The allocator's settings are the program's to tune, with glibc; under AddressSanitizer the
// heap is the checker's own.
#if defined(__GLIBC__) && defined(KORVAN_LARGE_BLOCKS) && !defined(KORVAN_ASAN)
#define KORVAN_TUNED_HEAP 1
#endif

#ifdef KORVAN_TUNED_HEAP
// Whether the user set the allocator's threshold in the environment: the variable of its own,
// or the tunable (glibc.malloc.<name>) in GLIBC_TUNABLES.
bool SetInEnvironment(const char* variable, const char* tunable) {
  if (std::getenv(variable) != nullptr) return true;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables != nullptr && std::strstr(tunables, tunable) != nullptr;
}
#endif

}  // namespace

void cxTuneProcessHeap() {
#ifdef KORVAN_TUNED_HEAP
  TLargeBlocks& blocks = LargeBlocks();
  {
    std::lock_guard<std::mutex> hold(blocks.Lock);
    if (blocks.Tuned) return;
    blocks.Tuned = true;
  }
  // The allocator raises its thresholds as large chunks come and go through it, and so kept the
  // heap of a freed grid for the next one; the large arrays no longer pass through it, so they
  // would stay at their start (128 KB) and the heap's top would go back to the system at every
  // free, to be faulted in again by the next grid. They go where that rule took them: blocks up
  // to a large block's size (the allocator's own header on top: the CSV reader's 1 MB slice
  // buffer, which would otherwise be a fresh mapping at every read) come from the heap, whose
  // top keeps up to 8 MB free.
  if (!SetInEnvironment("MALLOC_MMAP_THRESHOLD_", "glibc.malloc.mmap_threshold"))
    mallopt(M_MMAP_THRESHOLD, int(cxLargeBlockBytes + kHeapHeaderRoom));
  if (!SetInEnvironment("MALLOC_TRIM_THRESHOLD_", "glibc.malloc.trim_threshold"))
    mallopt(M_TRIM_THRESHOLD, int(kKeptBlocksFloor));
#endif
}

bool cxProcessHeapTuned() {
#ifdef KORVAN_LARGE_BLOCKS
  TLargeBlocks& blocks = LargeBlocks();
  std::lock_guard<std::mutex> hold(blocks.Lock);
  return blocks.Tuned;
#else
  return false;
#endif
}

TcxHeapTrimScope::TcxHeapTrimScope() {
#ifdef KORVAN_LARGE_BLOCKS
  TLargeBlocks& blocks = LargeBlocks();
  std::lock_guard<std::mutex> hold(blocks.Lock);
  ++blocks.TrimScopes;
#endif
}

TcxHeapTrimScope::~TcxHeapTrimScope() {
#ifdef KORVAN_LARGE_BLOCKS
  TLargeBlocks& blocks = LargeBlocks();
  bool trim = false;
  {
    std::lock_guard<std::mutex> hold(blocks.Lock);
    trim = --blocks.TrimScopes == 0 && blocks.TrimDue;
    if (trim) blocks.TrimDue = false;
  }
#if defined(__GLIBC__)
  if (trim) malloc_trim(0);
#endif
#endif
}

TcxLargeBlockUsage cxLargeBlockUsage(bool restartMost) {
  TcxLargeBlockUsage usage;
#ifdef KORVAN_LARGE_BLOCKS
  TLargeBlocks& blocks = LargeBlocks();
  std::lock_guard<std::mutex> hold(blocks.Lock);
  usage.InUse = blocks.InUse;
  usage.Kept = blocks.KeptBytes;
  usage.Most = blocks.Most;
  if (restartMost) blocks.Most = blocks.InUse;
#else
  (void)restartMost;
#endif
  return usage;
}

// ---------------------------------------------------------------------------------------------
// BCD numbers and time stamps

namespace {

int BcdDigit(const TBcd& b, int i) {
  Byte v = b.Fraction[i / 2];
  return (i % 2 == 0) ? (v >> 4) : (v & 0x0F);
}

// Digits of a BCD as (negative, integer digits without leading zeros, fraction digits without
// trailing zeros).
void BcdParts(const TBcd& b, bool& neg, String& whole, String& frac) {
  int scale = b.SignSpecialPlaces & 0x3F;
  int prec = std::min<int>(b.Precision, 64);
  if (scale > prec) scale = prec;
  whole.clear();
  frac.clear();
  for (int i = 0; i < prec - scale; ++i) whole += char('0' + BcdDigit(b, i));
  for (int i = prec - scale; i < prec; ++i) frac += char('0' + BcdDigit(b, i));
  std::size_t nz = whole.find_first_not_of('0');
  whole = nz == String::npos ? String() : whole.substr(nz);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  neg = (b.SignSpecialPlaces & 0x80) != 0 && !(whole.empty() && frac.empty());
}

}  // namespace

TBcd StrToBcd(const String& text) {
  String t = Trim(text);
  TBcd r;
  bool neg = false;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  String digits;
  int scale = 0;
  bool point = false, any = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      any = true;
      if (point) ++scale;
    } else if ((c == '.' || c == FormatSettings.DecimalSeparator) && !point) {
      point = true;
    } else {
      throw EConvertError("'" + text + "' is not a valid BCD value");
    }
  }
  if (!any) throw EConvertError("'" + text + "' is not a valid BCD value");
  // Leading zeros of the whole part carry nothing.
  while (digits.size() > std::size_t(scale) + 1 && digits[0] == '0') digits.erase(0, 1);
  if (digits.size() > 64 || scale > 63) throw EConvertError("'" + text + "' is not a valid BCD value");
  r.Precision = Byte(digits.size());
  r.SignSpecialPlaces = Byte(scale | (neg ? 0x80 : 0));
  for (std::size_t k = 0; k < digits.size(); ++k) {
    Byte d = Byte(digits[k] - '0');
    r.Fraction[k / 2] |= (k % 2 == 0) ? Byte(d << 4) : d;
  }
  return r;
}

String BcdToStr(const TBcd& bcd) {
  bool neg;
  String whole, frac;
  BcdParts(bcd, neg, whole, frac);
  String r = whole.empty() ? String("0") : whole;
  if (!frac.empty()) r += "." + frac;
  return neg ? "-" + r : r;
}

TBcd DoubleToBcd(double v) {
  if (!std::isfinite(v)) throw EConvertError("Invalid BCD value");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  String s = buf;
  if (s.find('e') != String::npos) {
    std::snprintf(buf, sizeof buf, "%.20f", v);
    s = buf;
  }
  // snprintf uses '.', which StrToBcd accepts.
  return StrToBcd(s);
}

double BcdToDouble(const TBcd& bcd) { return std::strtod(BcdToStr(bcd).c_str(), nullptr); }

int BcdCompare(const TBcd& a, const TBcd& b) {
  bool na, nb;
  String wa, fa, wb, fb;
  BcdParts(a, na, wa, fa);
  BcdParts(b, nb, wb, fb);
  if (na != nb) return na ? -1 : 1;
  int mag;
  if (wa.size() != wb.size()) {
    mag = wa.size() < wb.size() ? -1 : 1;
  } else {
    int c = wa.compare(wb);
    if (c == 0) c = fa.compare(fb);  // trailing zeros are gone, so text order is digit order
    mag = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return na ? -mag : mag;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime dt) {
  Word y, mo, d, h, mi, s, ms;
  DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
  TSQLTimeStamp r;
  r.Year = SmallInt(y);
  r.Month = mo;
  r.Day = d;
  r.Hour = h;
  r.Minute = mi;
  r.Second = s;
  r.Fractions = ms;
  return r;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& ts) {
  if (ts.Year == 0 && ts.Month == 0 && ts.Day == 0) return 0;
  return EncodeDateTime(Word(ts.Year), ts.Month, ts.Day, ts.Hour, ts.Minute, ts.Second, Word(ts.Fractions));
}

// ---------------------------------------------------------------------------------------------
// Value types: base behaviour

namespace {
template <class T>
T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}
template <class T>
void Store(void* p, T v) {
  std::memcpy(p, &v, sizeof(T));
}
template <class T>
int OrderOf(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

int TcxValueType::CompareBuffers(const void* p1, const void* p2) const { return ComparePrepared(p1, p2); }

void TcxValueType::FreeTextBuffer(void* textSlot) const {
  auto* holder = Load<String*>(textSlot);
  if (holder != nullptr) {
    Store<String*>(textSlot, nullptr);
    delete holder;
  }
}

void TcxValueType::GetDisplayText(const void* p, String& s) const {
  Variant v;
  DataToVariant(p, v);
  try {
    s = VarToStr(v);
  } catch (const EVariantError&) {
    s.clear();
  }
}

void TcxValueType::GetDisplayTextFromBuffer(const void* textSlot, String& s) const {
  auto* holder = Load<String*>(textSlot);
  s = holder ? *holder : String();
}

void TcxValueType::ReadPayload(void* p, TStream& stream) const {
  Variant v;
  ReadVariantFromStream(stream, v);
  VariantToData(p, v);
}

void TcxValueType::ReadDisplayText(void* textSlot, TStream& stream) const {
  SetDisplayText(textSlot, StreamReadAnsiText(stream));
}

void TcxValueType::SetDisplayText(void* textSlot, const String& s) const {
  auto* holder = Load<String*>(textSlot);
  if (holder == nullptr) {
    holder = new String;
    Store<String*>(textSlot, holder);
  }
  *holder = s;
}

void TcxValueType::WritePayload(const void* p, TStream& stream) const {
  Variant v;
  DataToVariant(p, v);
  WriteVariantToStream(stream, v);
}

void TcxValueType::WriteDisplayText(const void* textSlot, TStream& stream) const {
  String s;
  GetDisplayTextFromBuffer(textSlot, s);
  StreamWriteAnsiText(stream, s);
}

String TcxValueType::Caption() const {
  String name = ClassName();
  if (name.compare(0, 3, "Tcx") == 0) name.erase(0, 3);
  auto pos = name.find("ValueType");
  if (pos != String::npos) name.erase(pos, 9);
  return name;
}

int TcxValueType::ComparePrepared(const void* a, const void* b) const {
  Variant va, vb;
  DataToVariant(a, va);
  DataToVariant(b, vb);
  return CompareVariantValues(va, vb);
}

bool TcxValueType::IsValueValid(Variant& v) const {
  if (v.IsNull()) return true;
  TVarType code = VariantTypeCode();
  if (code == varVariant) return true;
  try {
    v = VarAsType(v, code);
    return true;
  } catch (const EVariantError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  }
}

#define CX_IMPLEMENT_VALUE_TYPE(TThis)   \
  TcxValueTypeClass TThis::Class() {     \
    static const TThis instance;         \
    return &instance;                    \
  }

CX_IMPLEMENT_VALUE_TYPE(TcxStringValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxWideStringValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxSmallintValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxIntegerValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxWordValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxBooleanValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxFloatValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxCurrencyValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxDateTimeValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxLargeIntValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxFMTBcdValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxSQLTimeStampValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxVariantValueType)
CX_IMPLEMENT_VALUE_TYPE(TcxObjectValueType)

// ---------------------------------------------------------------------------------------------
// String and WideString: the data area holds a String* (nullptr: no holder).

int TcxStringValueType::CompareBuffers(const void* p1, const void* p2) const {
  return ComparePrepared(Load<String*>(p1), Load<String*>(p2));
}

void TcxStringValueType::ReleaseData(void* p) const {
  auto* holder = Load<String*>(p);
  Store<String*>(p, nullptr);
  delete holder;
}

void TcxStringValueType::DataToVariant(const void* p, Variant& v) const { PreparedToVariant(Load<String*>(p), v); }

void TcxStringValueType::PreparedToVariant(const void* a, Variant& v) const {
  auto* holder = static_cast<const String*>(a);
  if (holder) v = Variant(*holder);
  else v = Null();
}

void TcxStringValueType::VariantToData(void* p, const Variant& v) const {
  String text = VarToStr(v);
  auto* holder = Load<String*>(p);
  if (holder == nullptr) {
    holder = new String(std::move(text));
    Store<String*>(p, holder);
  } else {
    *holder = std::move(text);
  }
}

void TcxStringValueType::ReadPayload(void* p, TStream& stream) const { VariantToData(p, Variant(StreamReadAnsiText(stream))); }

void TcxStringValueType::WritePayload(const void* p, TStream& stream) const {
  auto* holder = Load<String*>(p);
  StreamWriteAnsiText(stream, holder ? *holder : String());
}

int TcxStringValueType::ComparePrepared(const void* a, const void* b) const {
  auto* x = static_cast<const String*>(a);
  auto* y = static_cast<const String*>(b);
  if (x == y) return 0;  // one holder, or one pooled text
  if (x == nullptr || y == nullptr) return x == nullptr ? -1 : 1;
  int c = x->compare(*y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TcxStringValueType::PrepareDataPointer(const void*& p) const { p = Load<String*>(p); }

void TcxWideStringValueType::DataToVariant(const void* p, Variant& v) const { PreparedToVariant(Load<String*>(p), v); }

void TcxWideStringValueType::PreparedToVariant(const void* a, Variant& v) const {
  auto* holder = static_cast<const String*>(a);
  if (holder) v = VarAsType(Variant(*holder), varOleStr);
  else v = Null();
}

namespace {
// The first UTF-16 code unit of a code point.
uint32_t FirstUnit(char32_t c) { return c < 0x10000 ? uint32_t(c) : 0xD800 + ((uint32_t(c) - 0x10000) >> 10); }
}  // namespace

int TcxWideStringValueType::ComparePrepared(const void* a, const void* b) const {
  auto* x = static_cast<const String*>(a);
  auto* y = static_cast<const String*>(b);
  if (x == y) return 0;
  if (x == nullptr || y == nullptr) return x == nullptr ? -1 : 1;
  // UTF-8 byte order is code-point order; it differs from UTF-16 order only where a character
  // beyond U+FFFF meets one in U+E000..U+FFFF. Decide at the first differing character.
  std::size_t n = std::min(x->size(), y->size()), i = 0;
  while (i < n && (*x)[i] == (*y)[i]) ++i;
  if (i == x->size() || i == y->size()) return x->size() == y->size() ? 0 : (i == x->size() ? -1 : 1);
  while (i > 0 && (static_cast<unsigned char>((*x)[i]) & 0xC0) == 0x80) --i;
  std::size_t ix = i, iy = i;
  char32_t cx = DecodeUtf8(*x, ix), cy = DecodeUtf8(*y, iy);
  uint32_t ux = FirstUnit(cx), uy = FirstUnit(cy);
  if (ux != uy) return ux < uy ? -1 : 1;
  return cx < cy ? -1 : (cx > cy ? 1 : 0);
}

void TcxWideStringValueType::ReadPayload(void* p, TStream& stream) const {
  VariantToData(p, Variant(StreamReadWideText(stream)));
}

void TcxWideStringValueType::WritePayload(const void* p, TStream& stream) const {
  auto* holder = Load<String*>(p);
  StreamWriteWideText(stream, holder ? *holder : String());
}

// ---------------------------------------------------------------------------------------------
// Fixed-size types

void TcxSmallintValueType::DataToVariant(const void* p, Variant& v) const { v = Load<SmallInt>(p); }
void TcxSmallintValueType::VariantToData(void* p, const Variant& v) const { Store<SmallInt>(p, SmallInt(v.AsInteger())); }
void TcxSmallintValueType::ReadPayload(void* p, TStream& s) const { VariantToData(p, StreamReadInt16(s)); }
void TcxSmallintValueType::WritePayload(const void* p, TStream& s) const { StreamWriteInt16(s, Load<SmallInt>(p)); }
int TcxSmallintValueType::ComparePrepared(const void* a, const void* b) const {
  return int(Load<SmallInt>(a)) - int(Load<SmallInt>(b));
}

void TcxIntegerValueType::DataToVariant(const void* p, Variant& v) const { v = Load<Integer>(p); }
void TcxIntegerValueType::VariantToData(void* p, const Variant& v) const { Store<Integer>(p, v.AsInteger()); }
void TcxIntegerValueType::ReadPayload(void* p, TStream& s) const { VariantToData(p, StreamReadInt32(s)); }
void TcxIntegerValueType::WritePayload(const void* p, TStream& s) const { StreamWriteInt32(s, Load<Integer>(p)); }
int TcxIntegerValueType::ComparePrepared(const void* a, const void* b) const {
  return OrderOf(Load<Integer>(a), Load<Integer>(b));
}

void TcxWordValueType::DataToVariant(const void* p, Variant& v) const { v = Load<Word>(p); }
void TcxWordValueType::VariantToData(void* p, const Variant& v) const { Store<Word>(p, Word(v.AsInteger())); }
void TcxWordValueType::ReadPayload(void* p, TStream& s) const { VariantToData(p, StreamReadWord(s)); }
void TcxWordValueType::WritePayload(const void* p, TStream& s) const { StreamWriteWord(s, Load<Word>(p)); }
int TcxWordValueType::ComparePrepared(const void* a, const void* b) const {
  return int(Load<Word>(a)) - int(Load<Word>(b));
}

void TcxBooleanValueType::DataToVariant(const void* p, Variant& v) const { v = Load<Byte>(p) != 0; }
void TcxBooleanValueType::VariantToData(void* p, const Variant& v) const { Store<Byte>(p, v.AsBoolean() ? 1 : 0); }
void TcxBooleanValueType::GetDisplayText(const void* p, String& s) const { s = Load<Byte>(p) ? "True" : "False"; }
void TcxBooleanValueType::ReadPayload(void* p, TStream& s) const { VariantToData(p, StreamReadByte(s) != 0); }
void TcxBooleanValueType::WritePayload(const void* p, TStream& s) const { StreamWriteByte(s, Load<Byte>(p) ? 1 : 0); }
int TcxBooleanValueType::ComparePrepared(const void* a, const void* b) const {
  return int(Load<Byte>(a)) - int(Load<Byte>(b));
}

namespace {
int CompareDoubles(double x, double y) { return x == y ? 0 : (x > y ? 1 : -1); }
}  // namespace

void TcxFloatValueType::DataToVariant(const void* p, Variant& v) const { v = Load<double>(p); }
void TcxFloatValueType::VariantToData(void* p, const Variant& v) const { Store<double>(p, v.AsDouble()); }
void TcxFloatValueType::ReadPayload(void* p, TStream& s) const { Store<double>(p, StreamReadExtended(s)); }
void TcxFloatValueType::WritePayload(const void* p, TStream& s) const { StreamWriteExtended(s, Load<double>(p)); }
int TcxFloatValueType::ComparePrepared(const void* a, const void* b) const {
  return CompareDoubles(Load<double>(a), Load<double>(b));
}

void TcxCurrencyValueType::DataToVariant(const void* p, Variant& v) const { v = Currency::FromRaw(Load<Int64>(p)); }
void TcxCurrencyValueType::VariantToData(void* p, const Variant& v) const { Store<Int64>(p, v.AsCurrency().Raw()); }
void TcxCurrencyValueType::ReadPayload(void* p, TStream& s) const { VariantToData(p, StreamReadCurrency(s)); }
void TcxCurrencyValueType::WritePayload(const void* p, TStream& s) const {
  StreamWriteCurrency(s, Currency::FromRaw(Load<Int64>(p)));
}
int TcxCurrencyValueType::ComparePrepared(const void* a, const void* b) const {
  return OrderOf(Load<Int64>(a), Load<Int64>(b));
}

void TcxDateTimeValueType::DataToVariant(const void* p, Variant& v) const { v = VarFromDateTime(Load<double>(p)); }
void TcxDateTimeValueType::VariantToData(void* p, const Variant& v) const { Store<double>(p, VarToDateTime(v)); }
void TcxDateTimeValueType::GetDisplayText(const void* p, String& s) const {
  try {
    s = VarToStr(VarFromDateTime(Load<double>(p)));
  } catch (const EVariantError&) {
    s = DateTimeToStr(Load<double>(p));
  }
}
void TcxDateTimeValueType::ReadPayload(void* p, TStream& s) const {
  VariantToData(p, VarFromDateTime(StreamReadDateTime(s)));
}
void TcxDateTimeValueType::WritePayload(const void* p, TStream& s) const { StreamWriteDateTime(s, Load<double>(p)); }
int TcxDateTimeValueType::ComparePrepared(const void* a, const void* b) const {
  return CompareDoubles(Load<double>(a), Load<double>(b));
}

void TcxLargeIntValueType::DataToVariant(const void* p, Variant& v) const { v = Load<Int64>(p); }
void TcxLargeIntValueType::VariantToData(void* p, const Variant& v) const { Store<Int64>(p, v.AsInt64()); }
void TcxLargeIntValueType::ReadPayload(void* p, TStream& s) const { VariantToData(p, StreamReadInt64(s)); }
void TcxLargeIntValueType::WritePayload(const void* p, TStream& s) const { StreamWriteInt64(s, Load<Int64>(p)); }
int TcxLargeIntValueType::ComparePrepared(const void* a, const void* b) const {
  return OrderOf(Load<Int64>(a), Load<Int64>(b));
}

void TcxFMTBcdValueType::DataToVariant(const void* p, Variant& v) const { v = BcdToDouble(Load<TBcd>(p)); }
void TcxFMTBcdValueType::GetDisplayText(const void* p, String& s) const {
  s = BcdToStr(Load<TBcd>(p));
  auto dot = s.find('.');
  if (dot != String::npos) s[dot] = FormatSettings.DecimalSeparator;
}
void TcxFMTBcdValueType::WritePayload(const void* p, TStream& stream) const {
  WriteVariantToStream(stream, Variant(BcdToStr(Load<TBcd>(p))));
}
void TcxFMTBcdValueType::VariantToData(void* p, const Variant& v) const {
  TBcd b;
  switch (v.VarType()) {
    case varString: case varOleStr: b = StrToBcd(v.StrRef()); break;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
      b = StrToBcd(IntToStr(v.AsInt64()));
      break;
    case varCurrency: {
      Int64 raw = v.AsCurrency().Raw();
      b = StrToBcd(IntToStr(raw / 10000) + "." + IntToStr(10000 + std::llabs(raw % 10000)).substr(1));
      if (raw < 0 && raw > -10000) b.SignSpecialPlaces |= 0x80;
      break;
    }
    default: b = DoubleToBcd(v.AsDouble()); break;
  }
  Store<TBcd>(p, b);
}
int TcxFMTBcdValueType::ComparePrepared(const void* a, const void* b) const {
  return BcdCompare(Load<TBcd>(a), Load<TBcd>(b));
}

void TcxSQLTimeStampValueType::DataToVariant(const void* p, Variant& v) const {
  v = VarFromDateTime(SQLTimeStampToDateTime(Load<TSQLTimeStamp>(p)));
}
void TcxSQLTimeStampValueType::VariantToData(void* p, const Variant& v) const {
  Store<TSQLTimeStamp>(p, DateTimeToSQLTimeStamp(VarToDateTime(v)));
}
int TcxSQLTimeStampValueType::ComparePrepared(const void* a, const void* b) const {
  auto x = Load<TSQLTimeStamp>(a), y = Load<TSQLTimeStamp>(b);
  if (x.Year != y.Year) return int(x.Year) - int(y.Year);
  if (x.Month != y.Month) return int(x.Month) - int(y.Month);
  if (x.Day != y.Day) return int(x.Day) - int(y.Day);
  if (x.Hour != y.Hour) return int(x.Hour) - int(y.Hour);
  if (x.Minute != y.Minute) return int(x.Minute) - int(y.Minute);
  if (x.Second != y.Second) return int(x.Second) - int(y.Second);
  return OrderOf(x.Fractions, y.Fractions);
}

// ---------------------------------------------------------------------------------------------
// Variant and Object

int TcxVariantValueType::CompareBuffers(const void* p1, const void* p2) const {
  return ComparePrepared(Load<Variant*>(p1), Load<Variant*>(p2));
}
void TcxVariantValueType::ReleaseData(void* p) const {
  auto* holder = Load<Variant*>(p);
  Store<Variant*>(p, nullptr);
  delete holder;
}
void TcxVariantValueType::DataToVariant(const void* p, Variant& v) const { PreparedToVariant(Load<Variant*>(p), v); }
void TcxVariantValueType::PreparedToVariant(const void* a, Variant& v) const {
  auto* holder = static_cast<const Variant*>(a);
  if (holder) v = *holder;
  else v = Null();
}
void TcxVariantValueType::VariantToData(void* p, const Variant& v) const {
  auto* holder = Load<Variant*>(p);
  if (holder == nullptr) Store<Variant*>(p, new Variant(v));
  else *holder = v;
}
int TcxVariantValueType::ComparePrepared(const void* a, const void* b) const {
  auto* x = static_cast<const Variant*>(a);
  auto* y = static_cast<const Variant*>(b);
  if (x == nullptr || y == nullptr) return x == y ? 0 : (x == nullptr ? -1 : 1);
  return CompareVariantValues(*x, *y);
}
void TcxVariantValueType::PrepareDataPointer(const void*& p) const { p = Load<Variant*>(p); }

void TcxObjectValueType::ReleaseData(void* p) const {
  auto* obj = Load<TObject*>(p);
  Store<TObject*>(p, nullptr);
  delete obj;
}
void TcxObjectValueType::DataToVariant(const void* p, Variant& v) const {
  v = Int64(reinterpret_cast<intptr_t>(Load<TObject*>(p)));
}
void TcxObjectValueType::VariantToData(void* p, const Variant& v) const {
  Store<TObject*>(p, reinterpret_cast<TObject*>(intptr_t(v.AsInt64())));
}
int TcxObjectValueType::ComparePrepared(const void* a, const void* b) const {
  return OrderOf(reinterpret_cast<uintptr_t>(Load<TObject*>(a)), reinterpret_cast<uintptr_t>(Load<TObject*>(b)));
}

// ---------------------------------------------------------------------------------------------
// Registry

void TcxValueTypeClassList::Register(TcxValueTypeClass c) {
  if (c && std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
}

void TcxValueTypeClassList::Unregister(TcxValueTypeClass c) {
  items_.erase(std::remove(items_.begin(), items_.end(), c), items_.end());
}

TcxValueTypeClass TcxValueTypeClassList::ItemByCaption(const String& caption) const {
  for (auto c : items_)
    if (c->Caption() == caption) return c;
  return nullptr;
}

namespace {
TcxValueTypeClassList* valueTypeList = nullptr;

const std::vector<TcxValueTypeClass>& StandardValueTypes() {
  static const std::vector<TcxValueTypeClass> types = {
      TcxStringValueType::Class(),   TcxWideStringValueType::Class(), TcxSmallintValueType::Class(),
      TcxIntegerValueType::Class(),  TcxWordValueType::Class(),       TcxBooleanValueType::Class(),
      TcxFloatValueType::Class(),    TcxCurrencyValueType::Class(),   TcxDateTimeValueType::Class(),
      TcxLargeIntValueType::Class(), TcxFMTBcdValueType::Class(),     TcxSQLTimeStampValueType::Class(),
      TcxVariantValueType::Class(),  TcxObjectValueType::Class()};
  return types;
}
}  // namespace

void InitializeCxDataStorage() {
  InitUnit(
      "cxDataStorage",
      [] {
        valueTypeList = new TcxValueTypeClassList;
        for (auto c : StandardValueTypes()) valueTypeList->Register(c);
      },
      [] {
        const auto& types = StandardValueTypes();
        for (auto it = types.rbegin(); it != types.rend(); ++it) valueTypeList->Unregister(*it);
        delete valueTypeList;
        valueTypeList = nullptr;
      });
}

TcxValueTypeClassList& GetValueTypeClassList() {
  if (valueTypeList == nullptr) {
    InitializeCxDataStorage();
    // After the unit ended, a late caller still gets a usable list.
    if (valueTypeList == nullptr) {
      valueTypeList = new TcxValueTypeClassList;
      for (auto c : StandardValueTypes()) valueTypeList->Register(c);
    }
  }
  return *valueTypeList;
}

// ---------------------------------------------------------------------------------------------
// Record buffers: slices of a few large zeroed blocks, one arena per record size. A released
// buffer is cleared and handed out again; the blocks go when the arena is cleared.

class TcxRecordArena {
 public:
  explicit TcxRecordArena(int recordSize) : size_(std::size_t(std::max(1, recordSize))) {}
  std::size_t Size() const { return size_; }

  Byte* Allocate() {
    if (!free_.empty()) {
      Byte* b = free_.back();
      free_.pop_back();
      std::memset(b, 0, size_);
      return b;
    }
    if (used_ == blockRecords_) {
      // Blocks grow with the store: small stores stay small, large ones need few blocks. A block
      // mapped in large pages holds as many records as its whole pages do (its last page fills
      // as it is cleared).
      std::size_t n = reserved_ != 0 ? reserved_ : blocks_.empty() ? 16 : std::min<std::size_t>(blockRecords_ * 2, 65536);
      n = LargeBlockRoom(n * size_) / size_;
      // A large block (a load) on large pages, filled with a fault per 2 MB; cleared here, as a
      // kept block comes back with the values of before.
      Byte* block;
      try {
        block = static_cast<Byte*>(cxAllocateLarge(n * size_));
      } catch (const std::bad_alloc&) {
        throw EOutOfResources("Out of memory");
      }
      std::memset(block, 0, n * size_);
      blocks_.emplace_back(block, TFree{n * size_});
      blockRecords_ = n;
      reserved_ = 0;
      used_ = 0;
    }
    return blocks_.back().get() + size_ * used_++;
  }

  void Release(Byte* b) { free_.push_back(b); }

  // Makes the next `count` buffers come from one block (a load of many records at once).
  void Reserve(std::size_t count) {
    std::size_t left = free_.size() + (blockRecords_ - used_);
    reserved_ = count > left ? count - left : 0;
  }

  // Only when no buffer of the arena is in use any more.
  void Clear() {
    blocks_.clear();
    free_.clear();
    blockRecords_ = used_ = reserved_ = 0;
  }

 private:
  struct TFree {
    std::size_t Bytes = 0;
    void operator()(Byte* b) const { cxFreeLarge(b, Bytes); }
  };
  std::size_t size_;
  std::size_t blockRecords_ = 0;
  std::size_t used_ = 0;
  std::size_t reserved_ = 0;  // the records of the next block, when a load asked for them
  std::vector<std::unique_ptr<Byte, TFree>> blocks_;
  std::vector<Byte*> free_;
};

// ---------------------------------------------------------------------------------------------
// The text pool of a string column

static_assert(std::is_standard_layout_v<TcxPooledText>, "a pooled entry must share its address with its text");
static_assert(alignof(TcxPooledText) <= alignof(std::max_align_t) && sizeof(TcxPooledText) % alignof(TcxPooledText) == 0,
              "pooled entries lie one after another in the blocks of an arena");

// The entries come from an arena of their own: a text that goes is one entry handed back, not a
// block freed on the heap (whose frees, one per text, make it sort its free lists over and over).
class TcxTextPool {
 public:
  TcxTextPool() = default;
  TcxTextPool(const TcxTextPool&) = delete;
  TcxTextPool& operator=(const TcxTextPool&) = delete;
  ~TcxTextPool() { Clear(); }

  TcxPooledText* Acquire(std::string_view text, uint32_t refs = 1) {
    uint64_t h = HashOf(text);
    std::size_t i = Find(text, h);
    TcxPooledText* e = slots_.empty() ? nullptr : slots_[i].Entry;
    if (e == nullptr) {
      if ((count_ + 1) * 2 > slots_.size()) {
        Grow();
        i = Find(text, h);
      }
      e = ::new (static_cast<void*>(entries_.Allocate())) TcxPooledText{String(text)};
      slots_[i] = {h, e};
      ++count_;
      ++unheld_;
      ranked_ = false;
    }
    // A text no record held any more comes back with its rank (see Release).
    if (e->Refs == 0 && refs != 0) --unheld_;
    e->Refs += refs;
    return e;
  }

  // A text no record holds stays in the table, unheld, until the unheld ones are as many as the
  // held: then one pass over the table drops them all. Records deleted one by one in any order
  // so touch no slot of the table each (its slots are as scattered as the texts' hashes).
  void Release(TcxPooledText* e) {
    if (--e->Refs != 0) return;
    ++unheld_;
    // The last text gone (the records went): the table goes with them.
    if (unheld_ == count_) {
      Clear();
    } else if (unheld_ * 2 >= count_ && unheld_ >= kDropFrom) {
      DropUnheld();
    }
  }

  int Count() const { return int(count_ - unheld_); }

  void Rank(TcxValueTypeClass type) {
    if (ranked_) return;
    std::vector<TcxPooledText*> order;
    order.reserve(count_);
    for (const Slot& s : slots_)
      if (s.Entry) order.push_back(s.Entry);
    std::sort(order.begin(), order.end(), [type](const TcxPooledText* a, const TcxPooledText* b) {
      return type->ComparePrepared(&a->Text, &b->Text) < 0;
    });
    for (std::size_t i = 0; i < order.size(); ++i) order[i]->Rank = uint32_t(i + 1);
    topRank_ = uint32_t(order.size());
    ranked_ = true;
  }
  // The largest rank given: texts removed since keep theirs, so it may exceed the count.
  uint32_t TopRank() const { return topRank_; }

 private:
  // An open-addressed table (linear probing, at most half full) keeping each entry's hash: a
  // load looks up every text of a column, and a probe compares texts only on equal hashes.
  struct Slot {
    uint64_t Hash = 0;
    TcxPooledText* Entry = nullptr;
  };
  static uint64_t HashOf(std::string_view s) { return HashStr(s); }
  // The slot holding `text`, or the empty slot where it goes.
  std::size_t Find(std::string_view text, uint64_t h) const {
    if (slots_.empty()) return 0;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.Entry == nullptr || (s.Hash == h && std::string_view(s.Entry->Text) == text)) return i;
    }
  }
  void Grow() {
    std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
    old.swap(slots_);
    std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.Entry == nullptr) continue;
      std::size_t i = s.Hash & mask;
      while (slots_[i].Entry != nullptr) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  void Clear() {
    for (const Slot& s : slots_)
      if (s.Entry != nullptr) s.Entry->~TcxPooledText();
    std::vector<Slot>().swap(slots_);
    entries_.Clear();
    count_ = unheld_ = 0;
  }
  void Drop(TcxPooledText* e) {
    e->~TcxPooledText();
    entries_.Release(reinterpret_cast<Byte*>(e));
  }
  // The unheld texts leave; the held ones take their places anew in a table at most half full
  // (a quarter at least but where it starts), so that passes over tables halved one after another
  // cost what the texts dropped do. Removing texts keeps the order of the others: the ranks stay
  // valid.
  void DropUnheld() {
    std::vector<Slot> old(std::max<std::size_t>(16, std::bit_ceil((count_ - unheld_ + 1) * 2)));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.Entry == nullptr) continue;
      if (s.Entry->Refs == 0) {
        Drop(s.Entry);
        continue;
      }
      std::size_t i = s.Hash & mask;
      while (slots_[i].Entry != nullptr) i = (i + 1) & mask;
      slots_[i] = s;
    }
    count_ -= unheld_;
    unheld_ = 0;
  }
  // Fewer unheld texts than this wait however few are held.
  static constexpr std::size_t kDropFrom = 64;
  std::vector<Slot> slots_;
  TcxRecordArena entries_{int(sizeof(TcxPooledText))};
  std::size_t count_ = 0;   // texts in the table
  std::size_t unheld_ = 0;  // of them, those no record holds
  uint32_t topRank_ = 0;
  bool ranked_ = false;
};

// ---------------------------------------------------------------------------------------------
// TcxValueDef

TcxValueDef::TcxValueDef(TcxValueDefs* owner, TcxValueTypeClass valueType) : owner_(owner), valueType_(valueType) {
  dataSize_ = valueType_->DataSize();
  // Only the two standard text types: their holders are plain texts converted by VarToStr.
  if (valueType_ == TcxStringValueType::Class() || valueType_ == TcxWideStringValueType::Class())
    pool_ = MakeOwned<TcxTextPool>();
  releasesArea_ = pool_ != nullptr || valueType_->ReleasesData();
}

TcxValueDef::~TcxValueDef() {
  if (owner_ != nullptr) owner_->storage_->RemoveValueDefFromRecords(this);
}

int TcxValueDef::PooledTextCount() const { return pool_ ? pool_->Count() : 0; }

uint32_t TcxValueDef::PooledTextTopRank() const { return pool_ ? pool_->TopRank() : 0; }

void TcxValueDef::RankPooledTexts() const {
  if (pool_) pool_->Rank(valueType_);
}

void TcxValueDef::ReleaseArea(Byte* area) const {
  if (pool_ == nullptr) {
    valueType_->ReleaseData(area);
    return;
  }
  auto* e = Load<TcxPooledText*>(area);
  Store<TcxPooledText*>(area, nullptr);
  if (e != nullptr) pool_->Release(e);
}

void TcxValueDef::ReleaseRemovedValue(Byte* b) const {
  // A pooled column's texts go with its pool, whole, when the column goes.
  if (b[offset_] != 0 && pool_ == nullptr) valueType_->ReleaseData(DataArea(b));
  if (laidText_) valueType_->FreeTextBuffer(TextSlot(b));
}

void TcxValueDef::NoteChange() const {
  if (owner_ != nullptr) owner_->storage_->NoteChange();
}

TcxPooledText* TcxValueDef::AcquirePooledText(std::string_view text, uint32_t refs) const {
  return pool_->Acquire(text, refs);
}

void TcxValueDef::SetRecordPooledText(Byte* b, std::string_view text) const {
  if (bufferSize_ == 0) return;
  Byte* area = DataArea(b);
  TcxPooledText* e = pool_->Acquire(text);
  if (b[offset_] != 0) ReleaseArea(area);
  Store<TcxPooledText*>(area, e);
  b[offset_] = 1;
  NoteChange();
}

bool TcxValueDef::IsInRecord() const {
  return inRecord_ || owner_ == nullptr || !owner_->storage_->InRecordValuesOnly();
}

void TcxValueDef::AssignSettings(const TcxValueDef* other) {
  SetInRecord(other->IsInRecord());
  SetHoldsText(other->HoldsText());
}

void TcxValueDef::SetInRecord(bool value) {
  if (inRecord_ == value) return;
  inRecord_ = value;
  if (owner_) owner_->NotifyDefChange(this, false);
}

void TcxValueDef::SetHoldsText(bool value) {
  if (holdsText_ == value) return;
  holdsText_ = value;
  if (owner_) owner_->NotifyDefChange(this, true);
}

void TcxValueDef::RecordValue(const Byte* b, Variant& v) const {
  if (b == nullptr || bufferSize_ == 0 || b[offset_] == 0) {
    v = Null();
    return;
  }
  valueType_->DataToVariant(DataArea(b), v);
}

void TcxValueDef::SetRecordValue(Byte* b, const Variant& v) const {
  if (bufferSize_ == 0) return;
  NoteChange();
  if (v.IsNull()) {
    MarkNull(b, true);
  } else if (pool_ != nullptr) {
    // The text first: a value that fails to convert leaves the old value in place.
    SetRecordPooledText(b, VarToStr(v));
  } else {
    // Convert first, so that a value that fails to convert leaves the old value in place.
    Byte* area = DataArea(b);
    bool wasNull = b[offset_] == 0;
    try {
      valueType_->VariantToData(area, v);
    } catch (...) {
      if (wasNull) {
        valueType_->ReleaseData(area);
        std::memset(area, 0, std::size_t(dataSize_));
      }
      throw;
    }
    MarkNull(b, false);
  }
}

void TcxValueDef::MarkNull(Byte* b, bool isNull) const {
  if (bufferSize_ == 0) return;
  if (isNull) {
    if (b[offset_] != 0) {
      ReleaseArea(DataArea(b));
      std::memset(DataArea(b), 0, std::size_t(dataSize_));
      NoteChange();
    }
    b[offset_] = 0;
  } else {
    b[offset_] = 1;
  }
}

void TcxValueDef::RecordText(const Byte* b, String& s) const {
  if (b == nullptr || bufferSize_ == 0) {
    s.clear();
  } else if (laidText_) {
    valueType_->GetDisplayTextFromBuffer(TextSlot(b), s);
  } else if (b[offset_] == 0) {
    s.clear();
  } else {
    valueType_->GetDisplayText(DataArea(b), s);
  }
}

void TcxValueDef::SetRecordText(Byte* b, const String& s) const {
  if (laidText_) valueType_->SetDisplayText(TextSlot(b), s);
}

int TcxValueDef::CompareRecordValues(const Byte* b1, const Byte* b2) const {
  bool n1 = IsNullIn(b1) || bufferSize_ == 0, n2 = IsNullIn(b2) || bufferSize_ == 0;
  if (n1 || n2) return n1 == n2 ? 0 : (n1 ? -1 : 1);
  return valueType_->CompareBuffers(DataArea(b1), DataArea(b2));
}

int TcxValueDef::CompareWithNullFlags(bool null1, bool null2, const void* p1, const void* p2) const {
  if (null1 || null2) return null1 == null2 ? 0 : (null1 ? -1 : 1);
  return valueType_->ComparePrepared(p1, p2);
}

void TcxValueDef::ReleaseRecordValue(Byte* b) const {
  if (b == nullptr || bufferSize_ == 0) return;
  if (b[offset_] != 0 && releasesArea_) ReleaseArea(DataArea(b));
  if (laidText_) valueType_->FreeTextBuffer(TextSlot(b));
}

inline void TcxValueDef::ReleaseLeaving(Byte* b) const {
  if (pool_ == nullptr || laidText_) {
    ReleaseRecordValue(b);
  } else if (b[offset_] != 0) {
    if (auto* e = Load<TcxPooledText*>(DataArea(b))) pool_->Release(e);
  }
}

void TcxValueDef::WriteRecordValue(const Byte* b, TStream& s) const {
  if (IsNullIn(b) || bufferSize_ == 0) {
    StreamWriteByte(s, 1);
  } else {
    StreamWriteByte(s, 0);
    valueType_->WritePayload(DataArea(b), s);
  }
}

void TcxValueDef::ReadRecordValue(Byte* b, TStream& s) const {
  Byte isNull = StreamReadByte(s);
  if (bufferSize_ == 0) {
    // A column outside the record cannot keep the value; read it past.
    if (isNull == 0) {
      Byte scratch[64] = {};
      valueType_->ReadPayload(scratch, s);
      valueType_->ReleaseData(scratch);
    }
    return;
  }
  NoteChange();
  if (isNull != 0) {
    MarkNull(b, true);
  } else if (pool_ != nullptr) {
    // Read into a holder of its own, then share the pooled text.
    Byte scratch[sizeof(void*)] = {};
    valueType_->ReadPayload(scratch, s);
    auto* holder = Load<String*>(scratch);
    std::unique_ptr<String> owned(holder);
    SetRecordPooledText(b, holder ? std::string_view(*holder) : std::string_view());
  } else {
    MarkNull(b, false);
    valueType_->ReadPayload(DataArea(b), s);
  }
}

void TcxValueDef::WriteRecordText(const Byte* b, TStream& s) const {
  if (b == nullptr || !laidText_) StreamWriteAnsiText(s, String());
  else valueType_->WriteDisplayText(TextSlot(b), s);
}

void TcxValueDef::ReadRecordText(Byte* b, TStream& s) const {
  if (!laidText_) {
    StreamReadAnsiText(s);
    return;
  }
  valueType_->ReadDisplayText(TextSlot(b), s);
}

// ---------------------------------------------------------------------------------------------
// TcxValueDefs

TcxValueDefs::~TcxValueDefs() { RemoveAll(); }

void TcxValueDefs::NotifyDefChange(TcxValueDef* def, bool resync) {
  storage_->NoteValueDefChange(def, resync);
  // Records follow the new settings at once, keeping their values.
  storage_->Relayout(this);
}

int TcxValueDefs::LayOut(TcxValueDef* d, int pos) {
  d->offset_ = pos;
  d->laidText_ = d->HoldsText();
  if (d->IsInRecord()) {
    d->bufferSize_ = 1 + d->dataSize_ + (d->laidText_ ? int(sizeof(void*)) : 0);
  } else {
    d->bufferSize_ = 0;
    d->laidText_ = false;
  }
  return pos + d->bufferSize_;
}

void TcxValueDefs::LayoutFrom(int start) {
  recordOffset_ = start;
  int pos = start;
  for (TcxValueDef* d : items_) pos = LayOut(d, pos);
  recordSize_ = pos;
  gapSize_ = 0;
  releasingKnown_ = false;
}

void TcxValueDefs::LayoutLast() {
  recordSize_ = LayOut(items_.back(), recordSize_);
  releasingKnown_ = false;
}

void TcxValueDefs::FindReleasing() {
  releasing_.clear();
  for (TcxValueDef* d : items_)
    if (d->HoldsReleasable()) releasing_.push_back(d);
  releasingKnown_ = true;
}

TcxValueDefClass TcxValueDefs::DefClass() {
  return [](TcxValueDefs* owner, TcxValueTypeClass type) -> TcxValueDef* { return new TcxValueDef(owner, type); };
}

TcxValueDef* TcxValueDefs::Add(TcxValueTypeClass valueType, bool inRecord, TObject* link, bool holdsText) {
  TcxValueDef* def = DefClass()(this, valueType);
  def->link_ = link;
  def->inRecord_ = inRecord;
  def->holdsText_ = holdsText;
  storage_->AddValueDefToRecords(def, int(items_.size()));
  return def;
}

TcxValueDef* TcxValueDefs::DefAt(int i) const {
  if (!IsInternal() && storage_->streaming_) return storage_->streamingOrder_.at(std::size_t(i));
  return items_.at(std::size_t(i));
}

int TcxValueDefs::IndexOf(const TcxValueDef* def) const {
  return def == nullptr ? -1 : int(places_.PlaceIn(items_, def, def->numbered_));
}

void TcxValueDefs::Renumber(std::size_t from) { places_.Number(items_, from, &TcxValueDef::numbered_); }

void TcxValueDefs::TakeOut(TcxValueDef* def, std::size_t at) {
  places_.TakeOut(items_, at, def, &TcxValueDef::numbered_);
  releasingKnown_ = false;
}

int TcxValueDefs::InRecordCount() const {
  int n = 0;
  for (auto* d : items_)
    if (d->IsInRecord()) ++n;
  return n;
}

void TcxValueDefs::RemoveAll() {
  while (!items_.empty()) delete items_.back();
}

void TcxInternalValueDefs::RemoveByMirrored(TcxValueDef* def) {
  TcxInternalValueDef* mirror = def->mirror_;
  def->mirror_ = nullptr;
  delete mirror;
}

TcxValueDefClass TcxInternalValueDefs::DefClass() {
  return [](TcxValueDefs* owner, TcxValueTypeClass type) -> TcxValueDef* {
    return new TcxInternalValueDef(owner, type);
  };
}

// ---------------------------------------------------------------------------------------------
// TcxDataStorage

TcxRecordArena& TcxDataStorage::ArenaOf(TcxValueDefs* defs) {
  auto& arena = defs == valueDefs_ ? recordArena_ : internalArena_;
  // The first buffer of the columns (no arena holds any): the gaps that removed columns left in
  // the layout close first, at no cost, so that no record carries them (columns whose type
  // changed before the records came).
  if (arena == nullptr && defs->gapSize_ > 0) LayoutValueDefs(defs);
  std::size_t size = std::size_t(std::max(1, defs->RecordSize()));
  if (arena == nullptr || arena->Size() != size) {
    // Every layout change moves or frees the buffers first (Relayout), so no buffer of the old
    // size is left in use here.
    arena = MakeOwned<TcxRecordArena>(int(size));
  }
  return *arena;
}

void TcxDataStorage::NoteChange() {
  static uint64_t stamps = 0;  // UI thread only, as the storage
  changeStamp_ = ++stamps;
}

TcxDataStorage::TcxDataStorage(TEnclosure enclosing) : TSubObject(enclosing) {
  NoteChange();
  internalDefs_ = new TcxInternalValueDefs(this);
  valueDefs_ = new TcxValueDefs(this);
  LayoutValueDefs(valueDefs_);
  LayoutValueDefs(internalDefs_);
}

TcxDataStorage::~TcxDataStorage() {
  destroying_ = true;
  ClearAll(false);
  delete valueDefs_;
  valueDefs_ = nullptr;
  delete internalDefs_;
  internalDefs_ = nullptr;
}

TcxValueDefs* TcxDataStorage::ValueDefsOf(int recordIndex) const {
  return recordIndex < 0 ? static_cast<TcxValueDefs*>(internalDefs_) : valueDefs_;
}

Byte* TcxDataStorage::OtherBufferOf(int index) const {
  if (index >= 0 && index < RecordsCount()) return nullptr;  // a borrowed record
  if (index >= 0) TList::Error("List index out of bounds (%d)", index);
  std::size_t slot = std::size_t(-(int64_t(index) + 1));
  return slot < internalRecords_.size() ? internalRecords_[slot] : nullptr;
}

Byte*& TcxDataStorage::SlotOf(int index) {
  if (index >= 0) {
    // A record's buffer is wanted for writing.
    CopyBorrowedRecords();
    if (index >= RecordsCount()) TList::Error("List index out of bounds (%d)", index);
    return records_[std::size_t(index)];
  }
  std::size_t slot = std::size_t(-(int64_t(index) + 1));
  if (slot >= internalRecords_.size()) TList::Error("List index out of bounds (%d)", index);
  return internalRecords_[slot];
}

Byte* TcxDataStorage::EnsureBuffer(int index) {
  Byte*& slot = SlotOf(index);
  if (slot == nullptr) slot = ArenaOf(ValueDefsOf(index)).Allocate();
  return slot;
}

void TcxDataStorage::FreeBuffer(Byte* b, TcxValueDefs* defs) {
  for (TcxValueDef* d : defs->Releasing()) d->ReleaseLeaving(b);
  // The buffer came from the arena of the current layout: a layout change moves or frees every
  // buffer (Relayout), and an arena is made anew only then.
  (defs == valueDefs_ ? recordArena_ : internalArena_)->Release(b);
}

void TcxDataStorage::FreeAllBuffers(TcxValueDefs* defs) {
  const std::vector<TcxValueDef*>& releasing = defs->Releasing();
  for (Byte*& slot : BuffersOf(defs)) {
    if (slot == nullptr) continue;
    for (TcxValueDef* d : releasing) d->ReleaseLeaving(slot);
    slot = nullptr;
  }
  (defs == valueDefs_ ? recordArena_ : internalArena_).reset();
}

void TcxDataStorage::ReleaseBuffer(int index) {
  NoteChange();
  Byte*& slot = SlotOf(index);
  if (slot == nullptr) return;
  Byte* b = slot;
  slot = nullptr;
  FreeBuffer(b, ValueDefsOf(index));
}

TcxValueDef* TcxDataStorage::Resolve(int index, TcxValueDef* def) const {
  if (def == nullptr) return nullptr;
  if (index < 0 && def->owner_ == valueDefs_) return internalDefs_->FindByMirrored(def);
  return def->owner_ == ValueDefsOf(index) ? def : nullptr;
}

void TcxDataStorage::ChangeRecordsCount(int n) {
  if (n < 0) n = 0;
  while (RecordsCount() < n) AddRecord();
  while (RecordsCount() > n) RemoveRecord(RecordsCount() - 1);
}

void TcxDataStorage::EnsureRecordID(int index) {
  if (!recordIDsUsed_) return;
  Byte* b = EnsureBuffer(index);
  if (Load<Integer>(b + 1) == 0) Store<Integer>(b + 1, recordIDCounter_++);
}

int TcxDataStorage::AddRecord() {
  CopyBorrowedRecords();
  NoteChange();
  records_.push_back(nullptr);
  int index = RecordsCount() - 1;
  EnsureRecordID(index);
  return index;
}

int TcxDataStorage::AddRecords(int count) {
  CopyBorrowedRecords();
  NoteChange();
  int first = RecordsCount();
  records_.reserve(records_.size() + std::size_t(count));
  TcxRecordArena& arena = ArenaOf(valueDefs_);
  arena.Reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    records_.push_back(arena.Allocate());
    EnsureRecordID(first + i);
  }
  return first;
}

void TcxDataStorage::InsertRecordAt(int index) {
  CopyBorrowedRecords();
  NoteChange();
  if (index < 0 || index > RecordsCount()) TList::Error("List index out of bounds (%d)", index);
  records_.insert(records_.begin() + index, nullptr);
  EnsureRecordID(index);
}

void TcxDataStorage::RemoveRecord(int index) {
  NoteChange();
  if (index < 0) {
    RemoveInternalRecord(index);
    return;
  }
  if (borrowedCount_ != 0) CopyBorrowedRecords();
  if (index >= RecordsCount()) TList::Error("List index out of bounds (%d)", index);
  // The record's slot is found once, as it leaves the list.
  if (Byte* b = records_.take(std::size_t(index))) FreeBuffer(b, valueDefs_);
  if (records_.empty()) recordIDCounter_ = 1;
}

int TcxDataStorage::NewInternalRecord() {
  std::size_t slot = 0;
  while (slot < internalRecords_.size() && internalRecords_[slot] != nullptr && (internalRecords_[slot][0] & 1) != 0)
    ++slot;
  if (slot == internalRecords_.size()) internalRecords_.push_back(nullptr);
  int index = -int(slot) - 1;
  Byte* b = EnsureBuffer(index);
  b[0] |= 1;
  return index;
}

void TcxDataStorage::RemoveInternalRecord(int index) {
  if (index >= 0) return;
  std::size_t slot = std::size_t(-(index + 1));
  if (slot >= internalRecords_.size() || internalRecords_[slot] == nullptr) return;
  Byte* b = internalRecords_[slot];
  internalRecords_[slot] = nullptr;
  FreeBuffer(b, internalDefs_);
}

// A borrowed record's value in the form of its definition's data area (a pooled text's area
// points at a holder whose first member is the text; here the text itself).
struct TcxDataStorage::TBorrowedArea {
  alignas(8) Byte Data[8] = {};
  String Text;
  const String* Holder = nullptr;
};

bool TcxDataStorage::BorrowedArea(int index, const TcxValueDef* def, TBorrowedArea& area) const {
  const TcxBorrowedColumn* c = BorrowedColumnOf(def);
  if (c == nullptr || def->bufferSize_ == 0) return false;
  const TMemColumn& values = *c->Values;
  const std::size_t row = std::size_t(index);
  if (values.IsNull(row)) return false;
  switch (c->Kind) {
    case TcxBorrowedKind::Int32: Store<int32_t>(area.Data, int32_t(values.Int(row))); break;
    case TcxBorrowedKind::Int64: Store<int64_t>(area.Data, int64_t(values.Int(row))); break;
    case TcxBorrowedKind::Double: Store<double>(area.Data, values.Float(row)); break;
    case TcxBorrowedKind::Text:
      area.Text = String(values.Text(row));
      area.Holder = &area.Text;
      Store<const String*>(area.Data, area.Holder);
      break;
  }
  return true;
}

const TcxBorrowedColumn* TcxDataStorage::BorrowedColumnOf(const TcxValueDef* def) const {
  if (borrowedCount_ == 0) return nullptr;
  for (const TcxBorrowedColumn& c : borrowedColumns_)
    if (c.Def == def) return &c;
  return nullptr;
}

void TcxDataStorage::BorrowRecords(TOwnedPtr<TcxBorrowedRecords> owner, std::vector<TcxBorrowedColumn> columns,
                                   int count) {
  if (RecordsCount() != 0) TList::Error("List index out of bounds (%d)", RecordsCount());
  NoteChange();
  if (count <= 0) return;
  borrowedOwner_ = std::move(owner);
  borrowedColumns_ = std::move(columns);
  borrowedCount_ = count;
}

void TcxDataStorage::CopyBorrowedRecords() {
  if (borrowedCount_ == 0) return;
  const int n = borrowedCount_;
  borrowedCount_ = 0;
  try {
    AddRecords(n);
    borrowedOwner_->Fill(records_.data(), std::size_t(n), borrowedColumns_);
  } catch (...) {
    FreeAllBuffers(valueDefs_);
    TBufferList().swap(records_);
    borrowedCount_ = n;
    throw;
  }
  // The columns stay alive until ClearAll: a pass that reads them may be under way.
  copiedOwners_.push_back(std::move(borrowedOwner_));
  borrowedColumns_.clear();
}

Variant TcxDataStorage::RecordValue(int index, TcxValueDef* def) const {
  Variant v = Null();
  if (index >= 0 && index < borrowedCount_) {
    TBorrowedArea area;
    if (BorrowedArea(index, def, area)) def->valueType_->DataToVariant(area.Data, v);
    return v;
  }
  Byte* b = BufferOf(index);
  TcxValueDef* d = Resolve(index, def);
  if (b != nullptr && d != nullptr) d->RecordValue(b, v);
  return v;
}

void TcxDataStorage::SetRecordValue(int index, TcxValueDef* def, const Variant& v) {
  TcxValueDef* d = Resolve(index, def);
  if (d == nullptr) return;
  d->SetRecordValue(EnsureBuffer(index), v);
}

String TcxDataStorage::RecordText(int index, TcxValueDef* def) const {
  if (index >= 0 && index < borrowedCount_) {
    // A display text slot of a borrowed record was never written: empty, as in a copy.
    String s;
    TBorrowedArea area;
    if (!def->laidText_ && BorrowedArea(index, def, area))
      def->valueType_->GetDisplayText(area.Data, s);
    return s;
  }
  Byte* b = BufferOf(index);
  TcxValueDef* d = Resolve(index, def);
  String s;
  if (b != nullptr && d != nullptr) d->RecordText(b, s);
  return s;
}

void TcxDataStorage::SetRecordText(int index, TcxValueDef* def, const String& s) {
  TcxValueDef* d = Resolve(index, def);
  if (d == nullptr || !d->laidText_) return;
  d->SetRecordText(EnsureBuffer(index), s);
}

int TcxDataStorage::CompareRecordsOn(int index1, int index2, TcxValueDef* def) const {
  if ((index1 >= 0 && index1 < borrowedCount_) || (index2 >= 0 && index2 < borrowedCount_)) {
    // Each side's data area: a borrowed record's from its column, an internal record's from
    // its buffer through its own layout.
    TBorrowedArea a1, a2;
    auto areaOf = [&](int index, TBorrowedArea& a, const void*& p) {
      if (index >= 0) {
        if (index >= borrowedCount_) BufferOf(index);  // out of bounds: raises
        p = a.Data;
        return BorrowedArea(index, def, a);
      }
      TcxValueDef* d = Resolve(index, def);
      const Byte* b = BufferOf(index);
      if (d == nullptr || d->bufferSize_ == 0 || d->IsNullIn(b)) return false;
      p = d->DataArea(b);
      return true;
    };
    const void* p1 = nullptr;
    const void* p2 = nullptr;
    bool n1 = !areaOf(index1, a1, p1), n2 = !areaOf(index2, a2, p2);
    if (n1 || n2) return n1 == n2 ? 0 : (n1 ? -1 : 1);
    return def->valueType_->CompareBuffers(p1, p2);
  }
  TcxValueDef* d1 = Resolve(index1, def);
  TcxValueDef* d2 = Resolve(index2, def);
  if (d1 == def && d2 == def) return def->CompareRecordValues(BufferOf(index1), BufferOf(index2));
  // An internal record against another record: each buffer is read through its own layout.
  const Byte* b1 = BufferOf(index1);
  const Byte* b2 = BufferOf(index2);
  bool n1 = d1 == nullptr || d1->bufferSize_ == 0 || d1->IsNullIn(b1);
  bool n2 = d2 == nullptr || d2->bufferSize_ == 0 || d2->IsNullIn(b2);
  if (n1 || n2) return n1 == n2 ? 0 : (n1 ? -1 : 1);
  return def->valueType_->CompareBuffers(d1->DataArea(b1), d2->DataArea(b2));
}

bool TcxDataStorage::PreparedValueOf(int index, TcxValueDef* def, const void*& p) const {
  // Asked for internal records (a provider's comparison); a borrowed record has no area to point at.
  if (index >= 0 && index < borrowedCount_) const_cast<TcxDataStorage*>(this)->CopyBorrowedRecords();
  Byte* b = BufferOf(index);
  TcxValueDef* d = Resolve(index, def);
  if (d == nullptr || d->IsNullIn(b) || d->bufferSize_ == 0) return true;
  p = d->DataArea(b);
  d->valueType_->PrepareDataPointer(p);
  return false;
}

Integer TcxDataStorage::RecordIDOf(int index) {
  if (!recordIDsUsed_) return 0;
  return Load<Integer>(EnsureBuffer(index) + 1);
}

void TcxDataStorage::AssignRecordID(int index, Integer id) {
  if (!recordIDsUsed_) return;
  Store<Integer>(EnsureBuffer(index) + 1, id);
}

KORVAN_IMPLEMENT_CLASS(TcxValueDefReader)

void TcxDataStorage::LoadRecordFromReader(int index, TcxValueDefReader* reader) {
  EnsureBuffer(index);
  TcxValueDefs* defs = ValueDefsOf(index);
  for (int i = 0; i < defs->DefCount(); ++i) {
    TcxValueDef* d = defs->items_[std::size_t(i)];
    if (reader->IsSkipped(d)) continue;
    SetRecordValue(index, d, reader->ReadValue(d));
    if (d->HoldsText()) SetRecordText(index, d, reader->ReadDisplayText(d));
  }
}

void TcxDataStorage::ForEachValueDefOf(int index, void* argument, const TForEachMethod& method, TObject* target,
                                       TcxValueDefReader* reader) {
  TcxValueDefs* defs = ValueDefsOf(index);
  for (int i = 0; i < defs->DefCount(); ++i) method(target, defs->items_[std::size_t(i)], index, reader, argument);
}

void TcxDataStorage::ClearAll(bool keepInternal) {
  NoteChange();
  clearStamp_ = changeStamp_;
  if (!keepInternal) ClearInternal();
  borrowedCount_ = 0;
  borrowedColumns_.clear();
  borrowedOwner_.reset();
  copiedOwners_.clear();
  FreeAllBuffers(valueDefs_);
  // The list's room goes with the records (a million records: 8 MB).
  TBufferList().swap(records_);
  recordIDCounter_ = 1;
}

void TcxDataStorage::ClearInternal() {
  FreeAllBuffers(internalDefs_);
  internalRecords_.clear();
  if (OnClearInternalRecords && !destroying_) OnClearInternalRecords(this);
}

void TcxDataStorage::SetInRecordValuesOnly(bool value) {
  NoteChange();
  if (inRecordValuesOnly_ == value) return;
  CopyBorrowedRecords();
  FreeAllBuffers(valueDefs_);
  inRecordValuesOnly_ = value;
  LayoutValueDefs(valueDefs_);
  Relayout(internalDefs_);
  for (int i = 0; i < RecordsCount(); ++i) EnsureRecordID(i);
}

void TcxDataStorage::SetRecordIDsUsed(bool value) {
  NoteChange();
  if (recordIDsUsed_ == value) return;
  CopyBorrowedRecords();
  FreeAllBuffers(valueDefs_);
  recordIDsUsed_ = value;
  LayoutValueDefs(valueDefs_);
  Relayout(internalDefs_);
  for (int i = 0; i < RecordsCount(); ++i) EnsureRecordID(i);
}

void TcxDataStorage::StartStreaming(const TDefCompare& less) {
  streamingOrder_ = valueDefs_->items_;
  if (less) std::sort(streamingOrder_.begin(), streamingOrder_.end(), less);
  streaming_ = true;
}

void TcxDataStorage::FinishStreaming() {
  streaming_ = false;
  streamingOrder_.clear();
}

void TcxDataStorage::SaveRecordToStream(int index, TStream& s) {
  if (index >= 0) CopyBorrowedRecords();
  Byte* b = BufferOf(index);
  if (b == nullptr) {
    StreamWriteByte(s, 1);
    return;
  }
  StreamWriteByte(s, 0);
  if (recordIDsUsed_) StreamWriteInt32(s, Load<Integer>(b + 1));
  const auto& order = streaming_ ? streamingOrder_ : valueDefs_->items_;
  for (TcxValueDef* d : order) {
    if (!d->streamed_) continue;
    d->WriteRecordValue(b, s);
    if (d->laidText_) d->WriteRecordText(b, s);
  }
}

void TcxDataStorage::LoadRecordFromStream(int index, TStream& s) {
  NoteChange();
  if (StreamReadByte(s) == 1) {
    ReleaseBuffer(index);
    return;
  }
  Byte* b = EnsureBuffer(index);
  if (recordIDsUsed_) {
    Integer id = StreamReadInt32(s);
    Store<Integer>(b + 1, id);
    if (id >= recordIDCounter_ && id < INT32_MAX) recordIDCounter_ = id + 1;
  }
  const auto& order = streaming_ ? streamingOrder_ : valueDefs_->items_;
  for (TcxValueDef* d : order) {
    if (!d->streamed_) continue;
    d->ReadRecordValue(b, s);
    if (d->laidText_) d->ReadRecordText(b, s);
  }
}

void TcxDataStorage::AddValueDefToRecords(TcxValueDef* def, int position) {
  NoteChange();
  TcxValueDefs* defs = def->owner_;
  if (defs == valueDefs_) {
    TcxValueDef* mirror = internalDefs_->Add(def->valueType_, true, nullptr, def->holdsText_);
    static_cast<TcxInternalValueDef*>(mirror)->mirrored_ = def;
    def->mirror_ = static_cast<TcxInternalValueDef*>(mirror);
  }
  defs->items_.insert(defs->items_.begin() + position, def);
  defs->Renumber(std::size_t(position));
  if (BuffersOf(defs).empty() && position + 1 == int(defs->items_.size()) &&
      defs->recordOffset_ == ValueDefsStart() && defs->items_.size() > 1) {
    // A column appended before any record exists (binding columns one by one): the others keep
    // their places, so binding n columns stays linear.
    defs->LayoutLast();
    return;
  }
  Relayout(defs);
}

void TcxDataStorage::RemoveValueDefFromRecords(TcxValueDef* def) {
  NoteChange();
  // A borrowed column goes with its definition, as its values would.
  std::erase_if(borrowedColumns_, [def](const TcxBorrowedColumn& c) { return c.Def == def; });
  TcxValueDefs* defs = def->owner_;
  // Found from its index: n columns removed, the last first among them, stay linear.
  const int at = defs->IndexOf(def);
  if (at < 0) return;
  if (defs == valueDefs_ && internalDefs_ != nullptr) internalDefs_->RemoveByMirrored(def);
  if (destroying_) {
    defs->TakeOut(def, std::size_t(at));
    return;
  }
  // The columns in the record fill it from its offset, but for the gaps.
  const bool onlyInRecord =
      def->bufferSize_ > 0 && defs->recordSize_ - defs->recordOffset_ - defs->gapSize_ == def->bufferSize_;
  if (onlyInRecord) {
    // The last column in the record goes: the records keep no buffer at all.
    FreeAllBuffers(defs);
    defs->TakeOut(def, std::size_t(at));
    LayoutValueDefs(defs);
    return;
  }
  defs->TakeOut(def, std::size_t(at));
  // The other columns keep their places: the removed one's values are released and its bytes
  // stay a gap in each record (or in the layout, before the first record) until the next
  // layout, which closes every gap; so does this one once the gaps make up half the record.
  // Removing n columns stays linear.
  defs->gapSize_ += def->bufferSize_;
  if (2 * defs->gapSize_ > defs->recordSize_) {
    Relayout(defs, def);
    return;
  }
  if (def->bufferSize_ == 0) return;
  for (Byte* b : BuffersOf(defs))
    if (b != nullptr) def->ReleaseRemovedValue(b);
}

void TcxDataStorage::Relayout(TcxValueDefs* defs, TcxValueDef* removed) {
  NoteChange();
  if (BuffersOf(defs).empty()) {
    // No record yet (columns bound before loading): only the offsets change.
    LayoutValueDefs(defs);
    return;
  }
  struct Old {
    int offset, size;
    bool text;
  };
  std::vector<Old> old;
  old.reserve(defs->items_.size());
  for (TcxValueDef* d : defs->items_) old.push_back({d->offset_, d->bufferSize_, d->laidText_});
  int oldStart = defs->recordOffset_;
  // The old buffers stay in their arena until every record has moved to a fresh one.
  TOwnedPtr<TcxRecordArena> oldArena = std::move(defs == valueDefs_ ? recordArena_ : internalArena_);
  LayoutValueDefs(defs);
  int newStart = defs->recordOffset_;
  TcxRecordArena& arena = ArenaOf(defs);
  for (Byte*& slot : BuffersOf(defs)) {
    Byte* ob = slot;
    if (ob == nullptr) continue;
    Byte* nb = arena.Allocate();
    nb[0] = ob[0];
    if (oldStart == 5 && newStart == 5) std::memcpy(nb + 1, ob + 1, 4);
    for (std::size_t i = 0; i < defs->items_.size(); ++i) {
      TcxValueDef* d = defs->items_[i];
      const Old& o = old[i];
      if (o.size == 0) continue;
      if (d->bufferSize_ > 0) {
        std::memcpy(nb + d->offset_, ob + o.offset, std::size_t(1 + d->dataSize_));
        if (o.text && d->laidText_) {
          std::memcpy(nb + d->offset_ + 1 + d->dataSize_, ob + o.offset + 1 + d->dataSize_, sizeof(void*));
        } else if (o.text) {
          d->valueType_->FreeTextBuffer(ob + o.offset + 1 + d->dataSize_);
        }
      } else {
        if (ob[o.offset] != 0) d->ReleaseArea(ob + o.offset + 1);
        if (o.text) d->valueType_->FreeTextBuffer(ob + o.offset + 1 + d->dataSize_);
      }
    }
    // The removed column still carries its old layout.
    if (removed != nullptr && removed->bufferSize_ > 0) removed->ReleaseRemovedValue(ob);
    slot = nb;
  }
}

// ---------------------------------------------------------------------------------------------
// TcxLookupList

bool TcxLookupList::Locate(const Variant& v, int& index) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareVariantValues(items_[std::size_t(mid)].Value, v);
    if (c == 0) {
      index = mid;
      return true;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  index = lo;
  return false;
}

void TcxLookupList::InsertAt(int index, const Variant& v, const String& text) {
  if (index < 0 || index > Count()) TList::Error("List index out of bounds (%d)", index);
  items_.insert(items_.begin() + index, TcxLookupListItem{v, text});
}

}  // namespace korvan

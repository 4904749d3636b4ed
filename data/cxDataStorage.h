// Record storage of the data controller: value types (how one kind of value lives in a record
// buffer), stored columns (value definitions), the record store with ordinary and internal
// records, record IDs and display texts, the record stream, value readers and lookup lists.
//
// Value types are never instantiated by callers: each class has one immutable instance and a
// "value type class" (TcxValueTypeClass) is a pointer to it, e.g.
// `TcxIntegerValueType::Class()` or `GetValueTypeClassList().ItemByCaption("Integer")`.
//
// A data area is DataSize() bytes inside a record buffer. String, WideString and Variant areas
// hold a pointer to a heap holder (nullptr: no holder yet); Object areas hold the object
// pointer; the others hold the value. Pointers take pointer-sized slots, so the sizes of the
// holder types are sizeof(void*). A display-text slot is a pointer to a String holder.
//
// String and WideString columns keep each distinct text once, in the column's text pool: the
// data area points at the pooled entry, whose first member is the text, so whatever reads a
// holder reads a pooled text the same way. Writing and releasing go through the column
// (TcxValueDef), which keeps the pool's reference counts.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <string_view>
#include <vector>

#include "data/cxVariants.h"
#include "foundation/cxClasses.h"
#include "rtl/GapList.h"
#include "rtl/StdParts.h"

namespace korvan {

// ---------------------------------------------------------------------------------------------
// Memory for large arrays (record lists, sort keys, positions, groups)

// Blocks of at least cxLargeBlockBytes are mapped on their own, in whole large pages of 2 MB on
// their boundaries, which the system is asked to give: a fresh block is then filled at a fault
// per 2 MB rather than one per 4 KB page, and each such fault costs about as much as writing the
// page several times over. Smaller blocks come from the ordinary heap.
constexpr std::size_t cxLargeBlockBytes = std::size_t(1) << 20;
constexpr std::size_t cxLargePageBytes = std::size_t(2) << 20;
void* cxAllocateLarge(std::size_t bytes);
void cxFreeLarge(void* p, std::size_t bytes) noexcept;
// A few freed blocks are kept, with their pages, for the next request of their size; this gives
// every kept block back to the system. A data controller calls it when its records go (the data
// set closed, the source unbound, the controller freed), so that what they took goes with them.
void cxReleaseKeptLargeBlocks() noexcept;
// The bytes of the mapped blocks: in use, freed but kept for a later request (their pages
// with them), and the most in use at once since the last call with `restartMost`, which starts
// that count again once it is read. All 0 where every block comes from the heap (a system
// without anonymous mappings in large pages).
struct TcxLargeBlockUsage {
  std::size_t InUse = 0, Kept = 0, Most = 0;
};
TcxLargeBlockUsage cxLargeBlockUsage(bool restartMost = false);

// The process's heap (the C library's allocator) is the program's: by default the library sets
// none of its settings and never trims it. A program that holds large data sets may let the
// library tune it for them, with one call at its start (before or after InitializeKorvan):
// - the heap's thresholds go where the allocator's own rule took them while the large arrays
//   still came from it: blocks up to 1 MB from the heap, up to 8 MB kept free at its top
//   (M_MMAP_THRESHOLD, M_TRIM_THRESHOLD), so that a grid freed and the next one made do not
//   give the heap back and fault it in again; a threshold the user set in the environment
//   (MALLOC_MMAP_THRESHOLD_, MALLOC_TRIM_THRESHOLD_, GLIBC_TUNABLES) stays;
// - when a large data set went (the large blocks in use fell to a quarter of the most in use
//   since the last time, which was 64 MB or more), the heap's free pages go back to the system
//   too (malloc_trim), where the allocator keeps them otherwise, below the top of its heap.
// Without it the large arrays still go back to the system when they are freed (they never come
// from the heap). Only with glibc, and not under AddressSanitizer (whose heap is its own).
void cxTuneProcessHeap();
// Whether the program asked for cxTuneProcessHeap.
bool cxProcessHeapTuned();
// While one lives (the arrays of a data set's records let go one after another), a trim the
// frees of large blocks make due waits for its end: one trim after all of them, which also
// gives back what was freed on the heap between them.
class TcxHeapTrimScope {
 public:
  TcxHeapTrimScope();
  ~TcxHeapTrimScope();
  TcxHeapTrimScope(const TcxHeapTrimScope&) = delete;
  TcxHeapTrimScope& operator=(const TcxHeapTrimScope&) = delete;
};

// An allocator over cxAllocateLarge. Elements are default-initialised: a vector of numbers
// grown by resize() holds unset values, which its owner writes (pass an explicit value to
// assign or resize where zeroes are meant).
template <class T>
struct TcxLargeAllocator {
  using value_type = T;
  TcxLargeAllocator() = default;
  template <class U>
  TcxLargeAllocator(const TcxLargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(cxAllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { cxFreeLarge(p, n * sizeof(T)); }
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  friend bool operator==(const TcxLargeAllocator&, const TcxLargeAllocator<U>&) noexcept {
    return true;
  }
};

// The record list of a controller and the like: record indexes, one per record.
using TcxRecordIndexList = std::vector<int, TcxLargeAllocator<int>>;

// ---------------------------------------------------------------------------------------------
// The two platform value kinds without a Variant form of their own.

// A packed decimal number: Precision digits, scale and sign in SignSpecialPlaces (bit 7 the
// sign, bits 0-5 the number of decimals), digits two per byte, high nibble first.
struct TBcd {
  Byte Precision = 0;
  Byte SignSpecialPlaces = 0;
  Byte Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34);

// Raises EConvertError for text that is no decimal number or has more than 64 digits.
TBcd StrToBcd(const String& text);
// Decimal text with '.' as the separator, no exponent ("-12.5", "0").
String BcdToStr(const TBcd& bcd);
TBcd DoubleToBcd(double v);
double BcdToDouble(const TBcd& bcd);
int BcdCompare(const TBcd& a, const TBcd& b);

struct TSQLTimeStamp {
  SmallInt Year = 0;
  Word Month = 0;
  Word Day = 0;
  Word Hour = 0;
  Word Minute = 0;
  Word Second = 0;
  Cardinal Fractions = 0;  // milliseconds
};
static_assert(sizeof(TSQLTimeStamp) == 16);

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime dt);
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& ts);

// ---------------------------------------------------------------------------------------------
// Value types

class TcxValueType;
using TcxValueTypeClass = const TcxValueType*;

class TcxValueType {
 public:
  virtual ~TcxValueType() = default;
  TcxValueType(const TcxValueType&) = delete;
  TcxValueType& operator=(const TcxValueType&) = delete;

  // The class name ("TcxIntegerValueType").
  virtual const char* ClassName() const = 0;
  // Whether this type is `ancestor` or descends from it.
  virtual bool InheritsFrom(TcxValueTypeClass ancestor) const { return ancestor == this; }

  virtual int CompareBuffers(const void* p1, const void* p2) const;
  virtual void ReleaseData(void* p) const {}
  // Whether ReleaseData frees anything: a type whose values live whole in their data area says
  // no, and a record's removal passes its column by. Yes unless a type says otherwise.
  virtual bool ReleasesData() const { return true; }
  // Disposes the text holder a display-text slot refers to and clears the slot.
  virtual void FreeTextBuffer(void* textSlot) const;
  virtual int DataSize() const { return 0; }
  virtual void DataToVariant(const void* p, Variant& v) const { v = Null(); }
  virtual void GetDisplayText(const void* p, String& s) const;
  virtual void GetDisplayTextFromBuffer(const void* textSlot, String& s) const;
  virtual void ReadPayload(void* p, TStream& stream) const;
  virtual void ReadDisplayText(void* textSlot, TStream& stream) const;
  // Raises the variant type's conversion error when `v` does not convert.
  virtual void VariantToData(void* p, const Variant& v) const {}
  virtual void SetDisplayText(void* textSlot, const String& s) const;
  virtual void WritePayload(const void* p, TStream& stream) const;
  virtual void WriteDisplayText(const void* textSlot, TStream& stream) const;
  // The class name without a leading "Tcx" and without its first "ValueType".
  virtual String Caption() const;
  // Compares two prepared values (see PrepareDataPointer); only the sign counts.
  virtual int ComparePrepared(const void* a, const void* b) const;
  virtual void PreparedToVariant(const void* a, Variant& v) const { DataToVariant(a, v); }
  virtual TVarType VariantTypeCode() const { return varVariant; }
  // Null is valid; otherwise `v` is converted in place to the type's code (false when it
  // does not convert).
  virtual bool IsValueValid(Variant& v) const;
  virtual bool IsString() const { return false; }
  // For the holder types the data-area pointer becomes the holder pointer stored there.
  virtual void PrepareDataPointer(const void*& p) const {}

 protected:
  TcxValueType() = default;
};

// Declares a concrete value type class with its one instance.
#define CX_VALUE_TYPE(TThis, TBase)                                                    \
 public:                                                                               \
  static TcxValueTypeClass Class();                                                    \
  const char* ClassName() const override { return #TThis; }                            \
  bool InheritsFrom(TcxValueTypeClass ancestor) const override {                       \
    return ancestor == TThis::Class() || TBase::InheritsFrom(ancestor);               \
  }                                                                                    \
                                                                                       \
 protected:                                                                            \
  TThis() = default;                                                                   \
  friend struct ValueTypeInstances;                                                    \
                                                                                       \
 public:

class TcxStringValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxStringValueType, TcxValueType)
  int CompareBuffers(const void* p1, const void* p2) const override;
  void ReleaseData(void* p) const override;
  int DataSize() const override { return int(sizeof(void*)); }
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  void PreparedToVariant(const void* a, Variant& v) const override;
  TVarType VariantTypeCode() const override { return varString; }
  bool IsString() const override { return true; }
  void PrepareDataPointer(const void*& p) const override;
};

// Wide strings hold UTF-8 text in memory and UTF-16 on the stream; every character survives.
class TcxWideStringValueType : public TcxStringValueType {
  CX_VALUE_TYPE(TcxWideStringValueType, TcxStringValueType)
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  // Ordinal order of the UTF-16 code units.
  int ComparePrepared(const void* a, const void* b) const override;
  void PreparedToVariant(const void* a, Variant& v) const override;
  TVarType VariantTypeCode() const override { return varOleStr; }
};

class TcxSmallintValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxSmallintValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return 2; }
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varSmallint; }
};

class TcxIntegerValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxIntegerValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return 4; }
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varInteger; }
};

class TcxWordValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxWordValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return 2; }
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varWord; }
};

class TcxBooleanValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxBooleanValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return 1; }
  void DataToVariant(const void* p, Variant& v) const override;
  void GetDisplayText(const void* p, String& s) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varBoolean; }
};

class TcxFloatValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxFloatValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return 8; }
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varDouble; }
};

class TcxCurrencyValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxCurrencyValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return 8; }
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varCurrency; }
};

class TcxDateTimeValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxDateTimeValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return 8; }
  void DataToVariant(const void* p, Variant& v) const override;
  void GetDisplayText(const void* p, String& s) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varDate; }
};

class TcxLargeIntValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxLargeIntValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return 8; }
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override;
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varInt64; }
};

// BCD values cross as doubles (the platform's Variant has no BCD kind); the stored record
// keeps every digit, and comparison works on the digits.
class TcxFMTBcdValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxFMTBcdValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return int(sizeof(TBcd)); }
  void DataToVariant(const void* p, Variant& v) const override;
  void GetDisplayText(const void* p, String& s) const override;
  void VariantToData(void* p, const Variant& v) const override;
  // The record stream holds the number's text, so that every digit survives.
  void WritePayload(const void* p, TStream& stream) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varDouble; }
};

// Time stamps cross as dates.
class TcxSQLTimeStampValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxSQLTimeStampValueType, TcxValueType)
  bool ReleasesData() const override { return false; }
  int DataSize() const override { return int(sizeof(TSQLTimeStamp)); }
  void DataToVariant(const void* p, Variant& v) const override;
  void VariantToData(void* p, const Variant& v) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varDate; }
};

class TcxVariantValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxVariantValueType, TcxValueType)
  int CompareBuffers(const void* p1, const void* p2) const override;
  void ReleaseData(void* p) const override;
  int DataSize() const override { return int(sizeof(void*)); }
  void DataToVariant(const void* p, Variant& v) const override;
  void VariantToData(void* p, const Variant& v) const override;
  int ComparePrepared(const void* a, const void* b) const override;
  void PreparedToVariant(const void* a, Variant& v) const override;
  void PrepareDataPointer(const void*& p) const override;
};

// An owned object pointer (the storage frees it). Crosses as a pointer-sized integer and takes
// no part in the record stream.
class TcxObjectValueType : public TcxIntegerValueType {
  CX_VALUE_TYPE(TcxObjectValueType, TcxIntegerValueType)
  void ReleaseData(void* p) const override;
  bool ReleasesData() const override { return true; }
  int DataSize() const override { return int(sizeof(void*)); }
  void DataToVariant(const void* p, Variant& v) const override;
  void ReadPayload(void* p, TStream& stream) const override {}
  void VariantToData(void* p, const Variant& v) const override;
  void WritePayload(const void* p, TStream& stream) const override {}
  int ComparePrepared(const void* a, const void* b) const override;
  TVarType VariantTypeCode() const override { return varInt64; }
};
#undef CX_VALUE_TYPE

// The registry of value types by caption.
class TcxValueTypeClassList {
 public:
  void Register(TcxValueTypeClass c);
  void Unregister(TcxValueTypeClass c);
  // Exact, case-sensitive caption; nullptr when none.
  TcxValueTypeClass ItemByCaption(const String& caption) const;
  int Count() const { return int(items_.size()); }
  TcxValueTypeClass Items(int i) const { return items_.at(std::size_t(i)); }

 private:
  std::vector<TcxValueTypeClass> items_;
};

// The registry, created on first use with the fourteen standard types.
TcxValueTypeClassList& GetValueTypeClassList();
// Unit start: registers the standard types (GetValueTypeClassList calls it).
void InitializeCxDataStorage();

// ---------------------------------------------------------------------------------------------
// Value definitions (stored columns)

class TcxDataStorage;
class TcxValueDefs;
class TcxValueDef;
class TcxInternalValueDef;
class TcxTextPool;
class TcxRecordArena;

// One distinct text of a column's pool. Text comes first: a pointer to the entry is a pointer
// to its text (the data area of a pooled column holds it as a String holder).
struct TcxPooledText {
  String Text;
  uint32_t Refs = 0;  // data areas that point here
  uint32_t Rank = 0;  // 1, 2 ... in the column's order of its distinct texts (see RankPooledTexts)
  // Scratch of a filter pass that tests each distinct text once: the pass's serial shifted left
  // by one, or-ed with the text's result.
  uint32_t FilterMemo = 0;
};
// A factory standing for a definition class.
using TcxValueDefClass = TcxValueDef* (*)(TcxValueDefs* owner, TcxValueTypeClass valueType);

class TcxValueDef : public TObject {
 public:
  TcxValueDef(TcxValueDefs* owner, TcxValueTypeClass valueType);
  // Detaches from the owner list, reshaping the records (see TcxDataStorage).
  ~TcxValueDef() override;

  virtual TObject* LinkedObject() const { return link_; }
  virtual bool IsInRecord() const;
  virtual void SetLinkedObject(TObject* obj) { link_ = obj; }
  // Takes over the other definition's effective in-record and text settings.
  virtual void AssignSettings(const TcxValueDef* other);

  bool HoldsText() const { return holdsText_ && IsInRecord(); }
  void SetInRecord(bool value);
  void SetHoldsText(bool value);
  bool TypeIsString() const { return valueType_->IsString(); }
  bool Streamed() const { return streamed_; }
  void SetStreamed(bool value) { streamed_ = value; }
  TcxValueTypeClass ValueType() const { return valueType_; }
  int BufferSize() const { return bufferSize_; }
  int DataSize() const { return dataSize_; }
  int Offset() const { return offset_; }
  TcxValueDefs* Owner() const { return owner_; }

  // Operations on a record buffer B (the definition's offset is applied here).
  void RecordValue(const Byte* b, Variant& v) const;
  void SetRecordValue(Byte* b, const Variant& v) const;
  void MarkNull(Byte* b, bool isNull) const;
  bool IsNullIn(const Byte* b) const { return b == nullptr || b[offset_] == 0; }
  void RecordText(const Byte* b, String& s) const;
  void SetRecordText(Byte* b, const String& s) const;
  int CompareRecordValues(const Byte* b1, const Byte* b2) const;
  int CompareWithNullFlags(bool null1, bool null2, const void* p1, const void* p2) const;
  void ReleaseRecordValue(Byte* b) const;
  void WriteRecordValue(const Byte* b, TStream& s) const;
  void ReadRecordValue(Byte* b, TStream& s) const;
  void WriteRecordText(const Byte* b, TStream& s) const;
  void ReadRecordText(Byte* b, TStream& s) const;
  // Whether the column keeps its texts in a pool (String and WideString columns).
  bool IsPooled() const { return pool_ != nullptr; }
  // The number of distinct texts the pool holds (0 for other columns).
  int PooledTextCount() const;
  // Gives every pooled text its Rank in the order of the value type's comparison; the order
  // is computed again only after texts were added since the last call. Ranks of equal texts
  // are equal (a pool holds each text once).
  void RankPooledTexts() const;
  // The largest rank of the last RankPooledTexts (a text removed since keeps its rank, so this
  // may exceed the count; 0 for other columns).
  uint32_t PooledTextTopRank() const;
  // Stores a text value (not null) into a pooled column's record buffer without a Variant.
  void SetRecordPooledText(Byte* b, std::string_view text) const;
  // Stores a value (not null) of a fixed-size type, given in the type's own layout (int32_t
  // for Integer, double for Float and DateTime ...), without a Variant.
  template <class T>
  void SetRecordFixed(Byte* b, T value) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (bufferSize_ == 0 || int(sizeof(T)) != dataSize_) return;
    std::memcpy(DataArea(b), &value, sizeof(T));
    b[offset_] = 1;
    NoteChange();
  }
  // A load that fills fresh records (TcxDataStorage::AddRecords) column by column writes without
  // noting each change (the storage notes the load once): a value of a fixed-size type in the
  // type's own layout, and a pooled text entry taken for the records beforehand.
  template <class T>
  void StoreLoadedFixed(Byte* b, T value) const {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(DataArea(b), &value, sizeof(T));
    b[offset_] = 1;
  }
  void StoreLoadedPooledText(Byte* b, TcxPooledText* e) const {
    std::memcpy(DataArea(b), &e, sizeof(e));
    b[offset_] = 1;
  }
  // The pooled entry of `text` (added when new) with `refs` more references, for as many
  // StoreLoadedPooledText calls.
  TcxPooledText* AcquirePooledText(std::string_view text, uint32_t refs) const;
  // The data area and the text slot inside a record buffer.
  Byte* DataArea(Byte* b) const { return b + offset_ + 1; }
  const Byte* DataArea(const Byte* b) const { return b + offset_ + 1; }
  Byte* TextSlot(Byte* b) const { return b + offset_ + 1 + dataSize_; }
  const Byte* TextSlot(const Byte* b) const { return b + offset_ + 1 + dataSize_; }

 private:
  friend class TcxValueDefs;
  friend class TcxInternalValueDefs;
  friend class TcxDataStorage;
  // Releases the value a data area holds (a pooled text or the value type's holder).
  void ReleaseArea(Byte* area) const;
  // Releases the value and the text of record buffer `b` of this column, which is being removed
  // (its destructor runs): the texts of a pooled column are not released one by one, as they go
  // with its pool.
  void ReleaseRemovedValue(Byte* b) const;
  // Whether a record's value of this column holds anything to release (ReleaseRecordValue).
  bool HoldsReleasable() const { return bufferSize_ != 0 && (releasesArea_ || laidText_); }
  // ReleaseRecordValue for a buffer that leaves (its record removed or all of them let go): a
  // pooled text goes straight back to the pool, its area left as it is (a buffer handed out
  // again is cleared).
  void ReleaseLeaving(Byte* b) const;
  void NoteChange() const;
  TOwnedPtr<TcxTextPool> pool_;
  bool releasesArea_ = true;  // a pooled text or a value type that releases its data
  int bufferSize_ = 0;
  int dataSize_ = 0;
  bool inRecord_ = true;
  TObject* link_ = nullptr;
  int offset_ = 0;
  bool streamed_ = true;
  bool holdsText_ = false;
  bool laidText_ = false;  // whether the current layout gives this column a text slot
  TcxInternalValueDef* mirror_ = nullptr;  // its column in the internal records (ordinary columns)
  int numbered_ = -1;  // its index in its owner's list at the last numbering, -1 out of it
  TcxValueDefs* owner_;
  TcxValueTypeClass valueType_;
};

// A column of the internal records, mirroring an ordinary column.
class TcxInternalValueDef : public TcxValueDef {
 public:
  using TcxValueDef::TcxValueDef;
  TcxValueDef* MirroredDef() const { return mirrored_; }
  TObject* LinkedObject() const override { return mirrored_ ? mirrored_->LinkedObject() : nullptr; }
  bool IsInRecord() const override { return true; }

 private:
  friend class TcxInternalValueDefs;
  friend class TcxDataStorage;
  TcxValueDef* mirrored_ = nullptr;
};

class TcxValueDefs : public TObject {
 public:
  explicit TcxValueDefs(TcxDataStorage* storage) : storage_(storage) {}
  ~TcxValueDefs() override;

  virtual void NotifyDefChange(TcxValueDef* def, bool resync);
  virtual bool IsInternal() const { return false; }
  virtual void LayoutFrom(int start);
  // Places the last column after the others (which keep their places).
  void LayoutLast();
  // Places one column at `pos` of the record; answers the position after it.
  static int LayOut(TcxValueDef* d, int pos);

  TcxValueDef* Add(TcxValueTypeClass valueType, bool inRecord, TObject* link, bool holdsText);
  int DefCount() const { return int(items_.size()); }
  // While the storage streams, indexes refer to the streaming order.
  TcxValueDef* DefAt(int i) const;
  int IndexOf(const TcxValueDef* def) const;
  int InRecordCount() const;
  void RemoveAll();
  int RecordOffset() const { return recordOffset_; }
  int RecordSize() const { return recordSize_; }
  TcxDataStorage* Storage() const { return storage_; }

 protected:
  // The class of new definitions (TcxValueDef here).
  virtual TcxValueDefClass DefClass();

 private:
  friend class TcxValueDef;
  friend class TcxDataStorage;
  friend class TcxInternalValueDefs;
  // The columns from `from` on have moved (inserted): their indexes are set anew.
  void Renumber(std::size_t from);
  // Takes the column at `at` out of the list.
  void TakeOut(TcxValueDef* def, std::size_t at);
  // The columns whose values hold something to release (HoldsReleasable), in their order: a
  // record's removal passes only those. Made again after the layout or the columns changed.
  const std::vector<TcxValueDef*>& Releasing() {
    if (!releasingKnown_) FindReleasing();
    return releasing_;
  }
  void FindReleasing();
  TcxDataStorage* storage_;
  TGapList<TcxValueDef*> items_;  // n columns removed in any order move no others
  std::vector<TcxValueDef*> releasing_;
  bool releasingKnown_ = false;
  TcxListPlaces places_;  // the columns' places from their indexes as columns leave
  int recordOffset_ = 0;
  int recordSize_ = 0;
  // The bytes of removed columns left in each record (TcxDataStorage::RemoveValueDefFromRecords).
  int gapSize_ = 0;
};

class TcxInternalValueDefs : public TcxValueDefs {
 public:
  using TcxValueDefs::TcxValueDefs;
  bool IsInternal() const override { return true; }
  // The last definition mirroring `def`; nullptr when none.
  TcxInternalValueDef* FindByMirrored(const TcxValueDef* def) const { return def->mirror_; }
  void RemoveByMirrored(TcxValueDef* def);

 protected:
  TcxValueDefClass DefClass() override;
};

// The source a whole record is filled from.
class TcxValueDefReader : public TObject {
  KORVAN_CLASS(TcxValueDefReader, TObject)

 public:
  virtual String ReadDisplayText(TcxValueDef* def) { return String(); }
  virtual Variant ReadValue(TcxValueDef* def) { return Null(); }
  virtual bool IsSkipped(TcxValueDef* def) { return false; }
};

// ---------------------------------------------------------------------------------------------
// Records borrowed from a data set's typed columns (TcxDataStorage::BorrowRecords)

class TMemColumn;

// How a borrowed column's values would lie in the data area of its definition: a 32-bit or
// 64-bit integer, a double (floats and dates) or a pooled text.
enum class TcxBorrowedKind : uint8_t { Int32, Int64, Double, Text };

// The values of one column definition for every borrowed record: record r is row r of Values.
struct TcxBorrowedColumn {
  const TcxValueDef* Def = nullptr;
  const TMemColumn* Values = nullptr;
  TcxBorrowedKind Kind = TcxBorrowedKind::Int32;
};

// What keeps borrowed columns as they were when borrowed (the data set changes copies of
// columns that are held), and writes them into record buffers as a load would.
class TcxBorrowedRecords {
 public:
  virtual ~TcxBorrowedRecords() = default;
  // Writes the values of `columns` for records 0 .. count - 1 into `buffers` (fresh, all null).
  virtual void Fill(Byte* const* buffers, std::size_t count, const std::vector<TcxBorrowedColumn>& columns) const = 0;
};

// ---------------------------------------------------------------------------------------------
// The record store. Ordinary records count from 0; internal records have the indexes -1, -2 ...
// A record without a buffer reads as all null.
//
// Borrowed records: a store may hold its records as a data set's typed columns instead of
// copies in its buffers (BorrowRecords, into an empty store). They read as the copy would
// (RecordValue, RecordText, CompareRecordsOn); they have no buffers (BufferOf answers nullptr,
// Buffers() must not be read), so code that reads buffers in place asks IsBorrowed first and
// takes the values through the store, or reads the columns themselves (BorrowedColumnOf).
// Whatever changes a record (a value written, a record added, inserted or removed, a stream
// read, the record IDs or in-record setting changed) first copies every borrowed record into
// buffers, as a load from the columns would have (CopyBorrowedRecords), so from then on the
// store is as if it had copied them at the start. Columns added meanwhile read as null, removed
// ones go; ClearAll lets the records go.

// Made with what it stores the records of (a data controller; kStandalone: a store alone), which
// encloses it.
class TcxDataStorage : public TSubObject<TObject> {
 public:
  explicit TcxDataStorage(TEnclosure enclosing);
  ~TcxDataStorage() override;

  virtual void LayoutValueDefs(TcxValueDefs* defs) { defs->LayoutFrom(ValueDefsStart()); }
  virtual void NoteValueDefChange(TcxValueDef* def, bool resync) {}
  virtual TcxValueDefs* ValueDefsOf(int recordIndex) const;

  TcxValueDefs* ValueDefs() const { return valueDefs_; }
  TcxInternalValueDefs* InternalValueDefs() const { return internalDefs_; }
  int ValueDefsStart() const { return recordIDsUsed_ ? 5 : 1; }

  int RecordsCount() const { return int(records_.size()) + borrowedCount_; }
  void ChangeRecordsCount(int n);
  int AddRecord();
  // Appends `count` records with buffers, every value null, for a load that fills them column
  // by column; answers the index of the first.
  int AddRecords(int count);
  void InsertRecordAt(int index);
  void RemoveRecord(int index);
  int NewInternalRecord();
  void RemoveInternalRecord(int index);
  int InternalRecordsCount() const { return int(internalRecords_.size()); }
  bool HasBuffer(int index) const { return BufferOf(index) != nullptr; }
  // The record's buffer for writing through its columns, created (all null) when it has none.
  Byte* RecordBuffer(int index) { return EnsureBuffer(index); }

  Variant RecordValue(int index, TcxValueDef* def) const;
  void SetRecordValue(int index, TcxValueDef* def, const Variant& v);
  String RecordText(int index, TcxValueDef* def) const;
  void SetRecordText(int index, TcxValueDef* def, const String& s);
  // Internal records are compared through the columns that mirror `def`.
  int CompareRecordsOn(int index1, int index2, TcxValueDef* def) const;
  // True when the value is null; otherwise `p` receives the prepared value.
  bool PreparedValueOf(int index, TcxValueDef* def, const void*& p) const;
  Integer RecordIDOf(int index);
  void AssignRecordID(int index, Integer id);
  void LoadRecordFromReader(int index, TcxValueDefReader* reader);
  using TForEachMethod = std::function<void(TObject* target, TcxValueDef* def, int index, TcxValueDefReader* reader,
                                            void* argument)>;
  void ForEachValueDefOf(int index, void* argument, const TForEachMethod& method, TObject* target,
                         TcxValueDefReader* reader);
  void ClearAll(bool keepInternal = false);
  void ClearInternal();
  bool InRecordValuesOnly() const { return inRecordValuesOnly_; }
  void SetInRecordValuesOnly(bool value);
  bool RecordIDsUsed() const { return recordIDsUsed_; }
  void SetRecordIDsUsed(bool value);
  using TDefCompare = std::function<bool(const TcxValueDef* a, const TcxValueDef* b)>;
  // Sets the streaming order: the definitions sorted by `less`.
  void StartStreaming(const TDefCompare& less);
  void FinishStreaming();
  bool Streaming() const { return streaming_; }
  void SaveRecordToStream(int index, TStream& s);
  void LoadRecordFromStream(int index, TStream& s);
  void StartLoad() {}
  void FinishLoad() {}
  bool Destroying() const { return destroying_; }
  // A stamp that changes with every change of stored values, of the record list or of the
  // layout, and never repeats within the process (not even in another storage): while it
  // stays, what was computed from the stored values is still valid.
  uint64_t ChangeStamp() const { return changeStamp_; }
  // The change stamp of the last ClearAll: it moves whenever the records are let go whole.
  uint64_t ClearStamp() const { return clearStamp_; }
  void NoteChange();

  TEvent<void(TcxDataStorage*)> OnClearInternalRecords;

  // Takes `count` records whose values are `columns` (every other column null) into the empty
  // store, kept alive by `owner` until the store lets the records go.
  void BorrowRecords(TOwnedPtr<TcxBorrowedRecords> owner, std::vector<TcxBorrowedColumn> columns, int count);
  bool IsBorrowed() const { return borrowedCount_ != 0; }
  // The borrowed column of `def` (nullptr when the records are not borrowed or hold no column
  // of it). Valid until the store lets the records go (ClearAll): copying them keeps it.
  const TcxBorrowedColumn* BorrowedColumnOf(const TcxValueDef* def) const;
  // Copies the borrowed records into buffers of the store's own (see above).
  void CopyBorrowedRecords();

  // The buffers of the records 0 .. RecordsCount() - 1 (nullptr for a record without one); not
  // while the records are borrowed. Valid until a record is added or removed.
  Byte* const* Buffers() { return records_.data(); }
  // The record buffer (nullptr when none); for internal records the slot's buffer.
  Byte* BufferOf(int index) const {
    return index >= 0 && std::size_t(index) < records_.size() ? records_[std::size_t(index)] : OtherBufferOf(index);
  }

 private:
  friend class TcxValueDefs;
  friend class TcxValueDef;
  Byte*& SlotOf(int index);
  // BufferOf for an internal record or an index past the records.
  Byte* OtherBufferOf(int index) const;
  Byte* EnsureBuffer(int index);
  void ReleaseBuffer(int index);
  // Releases the values of buffer `b` (taken out of its slot) of a record of `defs` and hands
  // it back to their arena.
  void FreeBuffer(Byte* b, TcxValueDefs* defs);
  // Frees every buffer of the records of `defs` and their arena with them (no buffer goes onto
  // the arena's free list, which would grow by a pointer a record while the store is freed).
  void FreeAllBuffers(TcxValueDefs* defs);
  // The definition to use for a record: internal records use the mirror of an ordinary one.
  TcxValueDef* Resolve(int index, TcxValueDef* def) const;
  void AddValueDefToRecords(TcxValueDef* def, int position);
  void RemoveValueDefFromRecords(TcxValueDef* def);
  void EnsureRecordID(int index);
  // Lays `defs` out again and moves every buffer of its records to the new layout, keeping
  // the values of the columns that stay in the record; `removed` is a column that left it.
  void Relayout(TcxValueDefs* defs, TcxValueDef* removed = nullptr);
  // The record lists of a store of a million records fill on large pages (see cxAllocateLarge);
  // records deleted one by one, in any order, leave gaps that move no others, and records inserted
  // one near another take gaps moved along with them (TGapList).
  using TBufferList = TGapList<Byte*, TcxLargeAllocator<Byte*>>;
  TBufferList& BuffersOf(TcxValueDefs* defs) { return defs == valueDefs_ ? records_ : internalRecords_; }
  // Record buffers of a list of columns come from one arena of their record size.
  TcxRecordArena& ArenaOf(TcxValueDefs* defs);
  TOwnedPtr<TcxRecordArena> recordArena_, internalArena_;

  bool destroying_ = false;
  TBufferList internalRecords_;
  TcxInternalValueDefs* internalDefs_;
  bool inRecordValuesOnly_ = false;
  TBufferList records_;
  Integer recordIDCounter_ = 1;
  bool recordIDsUsed_ = false;
  TcxValueDefs* valueDefs_;
  bool streaming_ = false;
  TGapList<TcxValueDef*> streamingOrder_;
  uint64_t changeStamp_ = 0;
  uint64_t clearStamp_ = 0;
  // Borrowed records (see above): their count, columns and owner; owners of records copied
  // since stay until ClearAll, as buffers would (a reader in the middle of a pass keeps them).
  int borrowedCount_ = 0;
  std::vector<TcxBorrowedColumn> borrowedColumns_;
  TOwnedPtr<TcxBorrowedRecords> borrowedOwner_;
  std::vector<TOwnedPtr<TcxBorrowedRecords>> copiedOwners_;
  // A borrowed record's value of `def` as its data area would hold it, in `area`; false for
  // Null.
  struct TBorrowedArea;
  bool BorrowedArea(int index, const TcxValueDef* def, TBorrowedArea& area) const;
};

// ---------------------------------------------------------------------------------------------
// A list of (value, display text) pairs kept in ascending value order by its callers.

struct TcxLookupListItem {
  Variant Value;
  String DisplayText;
};

class TcxLookupList : public TObject {
 public:
  // Binary search by CompareVariantValues: true with the item's index when found, else false
  // with the insertion index.
  bool Locate(const Variant& v, int& index) const;
  void InsertAt(int index, const Variant& v, const String& text);
  const TcxLookupListItem& ItemAt(int index) const { return items_.at(std::size_t(index)); }
  int Count() const { return int(items_.size()); }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<TcxLookupListItem> items_;
};

}  // namespace korvan

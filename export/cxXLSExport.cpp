/*
 * Turns a sheet of cells held in memory into a BIFF8 workbook inside a compound document file. The
 * setters fill a cell array, label text, a shared string table, merged ranges, and column widths
 * and row heights; fonts, cell formats and palette entries are created on demand as styles are
 * resolved. Commit resolves the remaining cell formats, computes the exact stream size, writes the
 * compound document head for that size, then the records, and renames the temporary file to the
 * export name. SetRange has to come before any cell call, and the size computation has to agree
 * byte for byte with the record writer, because the head and several offsets are written before
 * the data they describe.
 */
#include "export/cxXLSExport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

namespace korvan {

namespace {

// Record ids.
constexpr Word kBOF = 0x0809, kEOF = 0x000A, kTABID = 0x013D, kWINDOW1 = 0x003D, kFONT = 0x0031, kXF = 0x00E0,
               kPALETTE = 0x0092, kSTYLE = 0x0293, kBOUNDSHEET = 0x0085, kSUPBOOK = 0x01AE, kEXTERNSHEET = 0x0017,
               kNAME = 0x0018, kDIMENSIONS = 0x0200, kWINDOW2 = 0x023E, kCOLINFO = 0x007D, kROW = 0x0208,
               kMERGEDCELLS = 0x00E5, kSST = 0x00FC, kCONTINUE = 0x003C, kEXTSST = 0x00FF;
// Ids a cell can carry in its id field; WriteRecords switches on them to choose what follows the
// row, column and XF of the cell.
constexpr Word kBLANK = 0x0201, kBOOLERR = 0x0205, kNUMBER = 0x0203, kLABEL = 0x0204, kLABELSST = 0x00FD;

constexpr Integer kMaxColumns = 256;
constexpr Integer kMaxRows = 65536;
// With a 4-byte header a full record stays below the 8224 data bytes that BIFF8 allows in one
// record.
constexpr size_t kSSTDataSize = 8192;
constexpr Integer kSSTMaxChars = 4096;
constexpr Integer kCOLINFOLength = 11;  // the last reserved byte is not written
constexpr Integer kROWLength = 16;
// A full record takes 2 + 8 x 1024 = 8194 data bytes, again below the BIFF8 record limit.
constexpr Integer kMergedPerRecord = 1024;
// The records of a workbook that do not depend on its content (globals and worksheet).
constexpr Int64 kFixedRecordsSize = 984;
// Added to a style number for a provisional XF: style -1 gives 15, the default cell XF. For styled
// cells that are not merged, Commit replaces the value with the real index from BuildXF.
constexpr Integer kFirstStyleXF = 16;
constexpr Word kDefaultCellXF = 15;
// WriteRecords puts five fixed fonts first and BIFF never uses font index 4, so these five are 0,
// 1, 2, 3 and 5 and the first font of a style is 6.
constexpr Integer kStyleFontBase = 6;
// WriteRecords puts 17 fixed XF records (0 to 16) first. Changing their number there means
// changing this base too.
constexpr Integer kStyleXFBase = 17;

// Little-endian writers into a byte string.
inline void Put8(String& out, unsigned v) { out += char(v & 0xFF); }
inline void Put16(String& out, unsigned v) {
  char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
  out.append(b, 2);
}
inline void Put32(String& out, uint32_t v) {
  char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  out.append(b, 4);
}
// The bits go through an integer, low half first, so the byte order of the output does not depend
// on the machine.
inline void PutDouble(String& out, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  Put32(out, uint32_t(u));
  Put32(out, uint32_t(u >> 32));
}
inline void PutWide(String& out, const WideString& w) {
  for (char16_t c : w) Put16(out, c);
}
inline void Set16(String& out, size_t at, unsigned v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char((v >> 8) & 0xFF);
}
inline void Set32(String& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// At most `count` units of `text` from `from`, one less when that would split a surrogate pair.
size_t WholeUnits(const WideString& text, size_t from, size_t count) {
  // `from` must not lie beyond the end of the text, since the subtraction is unsigned.
  size_t n = std::min(count, text.size() - from);
  // The last unit is given back only when text follows it: a high surrogate that ends the whole
  // text has no partner to be split from.
  if (n > 0 && n < text.size() - from && IsHighSurrogate(text[from + n - 1])) --n;
  return n;
}

// The result can be one unit shorter than `count`, when unit number `count` is the first half of a
// surrogate pair.
void CutUnits(WideString& text, size_t count) {
  if (text.size() > count) text.resize(WholeUnits(text, 0, count));
}

// Buffers record bytes and passes them on to the stream in large blocks, counting what it
// passed and holds.
class TXLSOut {
 public:
  // The extra 512 bytes leave room for the record that takes the buffer past the block size, so
  // small records do not make it grow before Check passes it on.
  explicit TXLSOut(TStream* stream) : stream_(stream) { buffer_.reserve(kBlock + 512); }
  String& Buffer() { return buffer_; }
  // Writes the 4-byte header only. The caller must append exactly `length` bytes; a difference
  // shows up only in the size comparison at the end of WriteRecords, or not at all if the declared
  // length alone is wrong.
  void Record(Word id, size_t length) {
    Put16(buffer_, id);
    Put16(buffer_, unsigned(length));
  }
  void Check() {
    if (buffer_.size() >= kBlock) Flush();
  }
  // Clears the buffer without replacing it, so the reference WriteRecords holds from Buffer()
  // stays usable after each flush.
  void Flush() {
    if (buffer_.empty()) return;
    stream_->WriteBuffer(buffer_.data(), Int64(buffer_.size()));
    passed_ += Int64(buffer_.size());
    buffer_.clear();
  }
  // After someone else wrote `count` bytes straight to the stream (Flush first).
  void Passed(Int64 count) { passed_ += count; }
  // Counts from the start of the Workbook stream, not of the file: the compound document head is
  // not included. The sheet offset and the string index need exactly this origin.
  Int64 Position() const { return passed_ + Int64(buffer_.size()); }
  TStream* Stream() const { return stream_; }

 private:
  static constexpr size_t kBlock = 1 << 16;
  TStream* stream_;
  String buffer_;
  Int64 passed_ = 0;
};

// The BIFF8 default palette (colour indexes 8 to 63) as red | green << 8 | blue << 16.
constexpr uint32_t kDefaultPalette[56] = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000080, 0x008000,
    0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x808080, 0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC,
    0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC, 0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080,
    0x808000, 0xFF0000, 0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x99FFFF, 0xFFCC99, 0xCC99FF, 0xFF99CC, 0x99CCFF,
    0xFF6633, 0xCCCC33, 0x00CC99, 0x00CCFF, 0x0099FF, 0x0066FF, 0x996666, 0x969696, 0x663300, 0x669933,
    0x003300, 0x003333, 0x003399, 0x663399, 0x993333, 0x333333};

// Screen resolution relative to 96 pixels per inch, never below 1: 120 gives 1.25, 72 gives 1. It
// is computed at the first call and kept, so a later change of the screen has no effect.
double PixelScale() {
  static const double scale = [] {
    Integer ppi = Screen ? Screen->PixelsPerInch() : 96;
    return std::max(1.0, double(ppi) / 96.0);
  }();
  return scale;
}

Word ClampWord(long long v) { return Word(std::clamp<long long>(v, 0, 0xFFFF)); }

// A bare file name yields "./", so the temporary file is always placed in the folder of the
// target.
String FileDir(const String& fileName) {
  String dir = ExtractFilePath(fileName);
  return dir.empty() ? String("./") : dir;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records list

Integer TcxXLSRecordsList::Add(const String& data) {
  // Equal records are stored once. The hash only finds candidates; the callback compares the
  // bytes, so two records with the same hash still get their own indexes.
  uint64_t hash = TcxContentIndex::Hash(data.data(), data.size());
  Integer found = index_.Find(hash, [&](Integer i) { return Data(i) == std::string_view(data); });
  if (found >= 0) return found;
  Integer index = Count();
  bytes_ += data;
  // Pushed after the bytes are appended, so the value is the end of this record and thereby the
  // start of the next one.
  starts_.push_back(bytes_.size());
  index_.Add(hash, index);
  // The running size includes the 4-byte header that Write puts before each record; both have to
  // change together.
  size_ += 4 + Int64(data.size());
  return index;
}

// Records go out in the order they were added, which is what makes the index from Add, plus the
// base for the fixed records, valid in the file. An empty list writes nothing.
void TcxXLSRecordsList::Write(TStream* stream) const {
  String out;
  out.reserve(size_t(size_));
  for (Integer i = 0; i < Count(); ++i) {
    std::string_view r = Data(i);
    Put16(out, id_);
    Put16(out, unsigned(r.size()));
    out += r;
  }
  if (!out.empty()) stream->WriteBuffer(out.data(), Int64(out.size()));
}

// ---------------------------------------------------------------------------------------------
// Shared string table

TcxXLSSharedStringTable::TBuffer& TcxXLSSharedStringTable::NewBuffer(Word id) {
  buffers_.emplace_back();
  TBuffer& b = buffers_.back();
  b.id = id;
  b.data.reserve(kSSTDataSize);
  return b;
}

// Appends a string and answers its index; equal texts are not merged, so each call adds an entry.
// Texts longer than 4096 units are cut. A string that does not fit the current record runs on into
// CONTINUE records.
Integer TcxXLSSharedStringTable::Add(const WideString& text) {
  WideString w = text;
  CutUnits(w, size_t(kSSTMaxChars));
  auto index = Integer(strings_.size());
  // The first 8 data bytes of the SST record are reserved for the two string counts, which are
  // patched at the end of each call.
  if (buffers_.empty()) NewBuffer(kSST).data.assign(8, '\0');
  // The 3-byte string header must not be split between records. With exactly 4 bytes free the
  // header still fits but no character does, and the text then begins in the next record.
  if (buffers_.back().data.size() > kSSTDataSize - 4) NewBuffer(kCONTINUE);
  TBuffer* b = &buffers_.back();
  TStringInfo info{};
  info.hash = Word(cxHashBytes(w.data(), w.size() * 2));
  info.byteLength = Integer(w.size() * 2);
  info.buffer = Integer(buffers_.size()) - 1;
  info.offset = Integer(b->data.size());
  if (b->startCount++ == 0) b->firstOffset = Word(info.offset);
  strings_.push_back(info);
  Put16(b->data, unsigned(w.size()) & 0x7FFF);
  // The flag 1 announces 16-bit characters.
  Put8(b->data, 1);
  size_t done = 0;
  for (;;) {
    // Fills the rest of the record with whole units. For a 4096-unit text as the first string, 8 +
    // 3 bytes are taken, so 4090 units fit and 6 follow in a CONTINUE record, unless a surrogate
    // pair sits on the boundary.
    size_t n = WholeUnits(w, done, (kSSTDataSize - b->data.size()) / 2);
    for (size_t i = done; i < done + n; ++i) Put16(b->data, w[i]);
    done += n;
    if (done >= w.size()) break;
    b = &NewBuffer(kCONTINUE);
    // A CONTINUE record that resumes the characters of a string has to repeat the flag byte;
    // without it a reader would take the first text byte for the flag.
    Put8(b->data, 1);
  }
  auto count = uint32_t(strings_.size());
  // Total and unique count are equal because duplicates are kept. Patching them at each call
  // leaves the table ready for Write at any moment.
  Set32(buffers_.front().data, 0, count);
  Set32(buffers_.front().data, 4, count);
  return index;
}

// Chooses how many strings share one EXTSST entry, growing the bucket by 8 together with the
// number of buckets. For 20 strings the loop ends with size 16 and n = 2; n drops to 1, and
// strings 0 and 16 begin buckets, so perBucket is 16 and entries is 2. The cap on n keeps the
// entries at 127 or fewer, which fit in one record.
void TcxXLSSharedStringTable::Buckets(Integer& perBucket, Integer& entries) const {
  auto count = Integer(strings_.size());
  Integer n = 1, size = 8;
  while (n * size < count) {
    size += 8;
    if (n < 127 && n * size < count) ++n;
  }
  --n;
  while (n > 0 && n * size > count) --n;
  perBucket = size;
  entries = 0;
  for (Integer j = 0; j <= n; ++j)
    if (j * size < count) ++entries;
}

// Must equal what Write puts out, since the sheet offset and the stream size are computed from it
// before the table is written. The EXTSST part is a 4-byte header, 2 bytes for the bucket size and
// 8 per entry; an empty table has neither record.
Int64 TcxXLSSharedStringTable::GetSize() const {
  if (strings_.empty()) return 0;
  Int64 size = 0;
  for (const TBuffer& b : buffers_) size += 4 + Int64(b.data.size());
  Integer perBucket, entries;
  Buckets(perBucket, entries);
  return size + 4 + 2 + 8 * Int64(entries);
}

void TcxXLSSharedStringTable::Write(TStream* stream, Int64 position) const {
  if (strings_.empty()) return;
  // The index needs offsets within the Workbook stream. WriteRecords therefore passes its own
  // position, as the stream's position would also count the compound document head.
  if (position < 0) position = stream->Position();
  std::vector<Int64> starts;  // stream offset of each record
  starts.reserve(buffers_.size());
  String out;
  Int64 at = position;
  for (const TBuffer& b : buffers_) {
    starts.push_back(at);
    Put16(out, b.id);
    Put16(out, unsigned(b.data.size()));
    out += b.data;
    at += 4 + Int64(b.data.size());
    // Only the output is passed on in blocks; the record offsets stay in `starts`, because the
    // index after the loop needs them.
    if (out.size() >= (1 << 16)) {
      stream->WriteBuffer(out.data(), Int64(out.size()));
      out.clear();
    }
  }
  Integer perBucket, entries;
  Buckets(perBucket, entries);
  Put16(out, kEXTSST);
  Put16(out, unsigned(2 + 8 * entries));
  Put16(out, unsigned(perBucket));
  for (Integer j = 0; j < entries; ++j) {
    const TStringInfo& s = strings_[size_t(j * perBucket)];
    // Each entry gives the first string of a bucket twice: its offset in the stream and its offset
    // in its record, both counting the 4-byte record header. The very first string, at data offset
    // 8, gets the record's start + 12 and 12.
    Put32(out, uint32_t(starts[size_t(s.buffer)] + 4 + s.offset));
    Put16(out, unsigned(4 + s.offset));
    Put16(out, 0);
  }
  stream->WriteBuffer(out.data(), Int64(out.size()));
}

// ---------------------------------------------------------------------------------------------
// Compound document

namespace {

constexpr Integer kSectorSize = 512;
// A stream shorter than this has to live in the mini stream, divided into 64-byte sectors, which
// is why BuildHead has two layouts.
constexpr Int64 kMiniStreamCutoff = 4096;
constexpr int32_t kFreeSector = -1, kEndOfChain = -2, kFatSector = -3, kDifatSector = -4;
constexpr Integer kHeaderDifatCount = 109;
// Sector 0 is a FAT sector, 1 the directory and 2 to 110 hold further FAT sectors. That makes 110,
// one more than the header can list, so a DIFAT sector is present whenever sector 110 is used for
// the FAT.
constexpr Integer kFirstDifatSector = 111;

// A head buffer addressed by sector: sector n starts at byte (n + 1) x 512.
struct THead {
  String bytes;
  // The header occupies the first 512 bytes, hence one block more than there are sectors. Bytes
  // not set later stay zero.
  explicit THead(Integer sectors) : bytes(size_t(sectors + 1) * kSectorSize, '\0') {}
  void SetEntry(Integer sector, Integer entry, int32_t value) {
    Set32(bytes, size_t(sector + 1) * kSectorSize + size_t(entry) * 4, uint32_t(value));
  }
  // Filling with 0xFF makes each of the 128 entries -1, the mark of a free sector. It erases the
  // sector, so it has to come before SetEntry.
  void FillFree(Integer sector) { std::memset(&bytes[size_t(sector + 1) * kSectorSize], 0xFF, kSectorSize); }
  void DirEntry(Integer index, const char16_t* name, Byte type, Byte colour, int32_t child, int32_t start,
                uint32_t size) {
    size_t at = size_t(2) * kSectorSize + size_t(index) * 128;  // the directory is sector 1
    size_t len = 0;
    for (; name[len]; ++len) Set16(bytes, at + len * 2, name[len]);
    // The length field counts bytes including the terminating zero, which is already there from
    // the zeroed buffer: "Root Entry" gives 22.
    Set16(bytes, at + 64, unsigned((len + 1) * 2));
    bytes[at + 66] = char(type);
    bytes[at + 67] = char(colour);
    // Left and right sibling are both absent; the only link between the two entries is the root's
    // child.
    Set32(bytes, at + 68, uint32_t(kFreeSector));
    Set32(bytes, at + 72, uint32_t(kFreeSector));
    Set32(bytes, at + 76, uint32_t(child));
    Set32(bytes, at + 116, uint32_t(start));
    Set32(bytes, at + 120, size);
  }
};

}  // namespace

// Finds how many FAT and DIFAT sectors a stream of `sectors` sectors needs. These sectors need FAT
// entries themselves, so the estimate is checked and raised until all are covered. For 10000
// sectors the estimate is 79, and 79 x 128 = 10112 entries cover 10000 + 1 + 79 = 10080.
void TcxXLSWorkBookWriter::FatSectorCounts(Int64 sectors, Integer& fatCount, Integer& difatCount) {
  fatCount = Integer((sectors + 3 + 126) / 127);
  for (;;) {
    // The header lists 109 FAT sectors; each DIFAT sector lists 127 more, its last entry being the
    // link to the next one. 110 FAT sectors need one DIFAT sector, 237 need two.
    difatCount = fatCount >= kHeaderDifatCount + 1 ? (fatCount - kHeaderDifatCount + 126) / 127 : 0;
    // Every sector of the file needs its FAT entry: FAT, directory, DIFAT and stream sectors.
    if (Int64(fatCount) * 128 >= sectors + 1 + fatCount + difatCount) return;
    ++fatCount;
  }
}

// Builds everything that precedes the stream data: the header, FAT, directory and, where needed,
// DIFAT or mini FAT. The stream's bytes must follow directly, and their number must be `size`,
// because all chains are laid out for it. Sizes outside 1 to 0x7FFFFFFF are an error.
String TcxXLSWorkBookWriter::BuildHead(Int64 size) {
  if (size <= 0 || size > 0x7FFFFFFF) cxExportError(scxWorkbookWrite);
  const auto k = Integer((size + kSectorSize - 1) / kSectorSize);
  const bool small = size < kMiniStreamCutoff;
  Integer fatCount = 1, difatCount = 0;
  if (!small) FatSectorCounts(k, fatCount, difatCount);
  // The small layout has three sectors: FAT, directory and mini FAT. The large one has the
  // directory plus all FAT and DIFAT sectors.
  THead head(small ? 3 : fatCount + difatCount + 1);
  String& h = head.bytes;

  // Header.
  static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(h.data(), signature, 8);
  Set16(h, 24, 0x003E);
  Set16(h, 26, 3);
  Set16(h, 28, 0xFFFE);
  // Sector sizes are stored as powers of two: 2^9 = 512 here and 2^6 = 64 for mini sectors in the
  // next field.
  Set16(h, 30, 9);
  Set16(h, 32, 6);
  Set32(h, 44, uint32_t(fatCount));
  Set32(h, 48, 1);
  Set32(h, 56, uint32_t(kMiniStreamCutoff));
  Set32(h, 60, uint32_t(small ? 2 : kEndOfChain));
  Set32(h, 64, small ? 1 : 0);
  Set32(h, 68, uint32_t(difatCount > 0 ? kFirstDifatSector : kEndOfChain));
  Set32(h, 72, uint32_t(difatCount));
  // Marks all 109 header slots for FAT sectors (436 bytes) as free; the used ones are filled in
  // afterwards.
  std::memset(&h[76], 0xFF, 436);

  // Directory.
  head.DirEntry(0, u"Root Entry", 5, 0, 1, small ? 3 : kEndOfChain, small ? uint32_t(k) * kSectorSize : 0);
  // A small stream starts at mini sector 0, counted inside the mini stream that the root entry
  // places at sector 3. A large one starts at the first sector after the head, for example sector
  // 2 with a single FAT sector.
  const Integer streamStart = small ? 0 : fatCount + difatCount + 1;
  head.DirEntry(1, u"Workbook", 2, 1, kFreeSector, streamStart, uint32_t(size));

  if (small) {
    Set32(h, 76, 0);
    head.FillFree(0);
    head.SetEntry(0, 0, kFatSector);
    head.SetEntry(0, 1, kEndOfChain);
    head.SetEntry(0, 2, kEndOfChain);
    // Chains the 512-byte sectors that carry the mini stream. For 1000 bytes k is 2, so entry 3
    // points to 4 and 4 ends the chain. At most 8 sectors occur here, so one FAT sector is enough.
    for (Integer i = 0; i < k; ++i) head.SetEntry(0, 3 + i, i + 1 < k ? 3 + i + 1 : kEndOfChain);
    // The same bytes counted in 64-byte sectors, 16 for 1000 bytes. Below the cutoff there are at
    // most 64, which fit in the single mini FAT sector.
    const auto m = Integer((size + 63) / 64);
    head.FillFree(2);
    for (Integer i = 0; i < m; ++i) head.SetEntry(2, i, i + 1 < m ? i + 1 : kEndOfChain);
    return h;
  }

  // The FAT sectors in order (sector 0, then the head sectors from 2 that hold no DIFAT).
  std::vector<Integer> fatSectors{0};
  std::vector<Integer> difatSectors;
  // Starts at 2 to leave out the directory. From sector 111 on, every 128th sector is a DIFAT
  // sector, followed by the 127 FAT sectors it can list. Both lists come out in ascending order,
  // which the binary search below relies on.
  for (Integer s = 2; s <= fatCount + difatCount; ++s) {
    if (s >= kFirstDifatSector && (s - kFirstDifatSector) % 128 == 0)
      difatSectors.push_back(s);
    else
      fatSectors.push_back(s);
  }
  for (Integer j = 0; j < std::min(fatCount, kHeaderDifatCount); ++j)
    Set32(h, 76 + size_t(j) * 4, uint32_t(fatSectors[size_t(j)]));
  for (size_t d = 0; d < difatSectors.size(); ++d) {
    Integer sector = difatSectors[d];
    head.FillFree(sector);
    for (Integer e = 0; e < 127; ++e) {
      // Continues the list where the header stops: entry 0 of the first DIFAT sector is
      // fatSectors[109], which is sector 110. Slots beyond the last FAT sector stay free.
      size_t j = size_t(kHeaderDifatCount) + d * 127 + size_t(e);
      if (j < fatSectors.size()) head.SetEntry(sector, e, fatSectors[j]);
    }
    head.SetEntry(sector, 127, d + 1 < difatSectors.size() ? difatSectors[d + 1] : kEndOfChain);
  }
  // The FAT: one entry for every sector of the file, 128 to a FAT sector.
  auto setFat = [&](Integer entry, int32_t value) {
    // FAT sectors are not contiguous, so the entry number goes through the list: entry 130 is slot
    // 2 of fatSectors[1], which is sector 2.
    head.SetEntry(fatSectors[size_t(entry / 128)], entry % 128, value);
  };
  // Has to precede the setFat calls, which it would otherwise erase. Entries beyond the end of the
  // file keep the free mark.
  for (Integer f : fatSectors) head.FillFree(f);
  setFat(0, kFatSector);
  setFat(1, kEndOfChain);
  for (Integer s = 2; s <= fatCount + difatCount; ++s)
    setFat(s, std::binary_search(difatSectors.begin(), difatSectors.end(), s) ? kDifatSector : kFatSector);
  // Links the stream's sectors in one consecutive run, so the record bytes can simply be written
  // after the head.
  for (Integer i = 0; i < k; ++i) setFat(streamStart + i, i + 1 < k ? streamStart + i + 1 : kEndOfChain);
  return h;
}

void TcxXLSWorkBookWriter::WriteHead(Int64 size, TStream* stream) {
  if (stream == nullptr) cxExportError(scxWorkbookWrite);
  String head = BuildHead(size);
  stream->WriteBuffer(head.data(), Int64(head.size()));
}

// ---------------------------------------------------------------------------------------------
// Workbook writer

namespace {

// Together with the process id this keeps the temporary names of several providers for the same
// file apart, also when they are created on different threads.
std::atomic<unsigned> tempCounter{0};

// "dir/name.xls" -> "dir/.name.xls.<process>.<n>.tmp"
String TempNameFor(const String& fileName) {
  // The name stays in the target's folder, so that the rename in Commit does not have to cross
  // file systems, which it could not do.
  return FileDir(fileName) + "." + ExtractFileName(fileName) + "." + std::to_string(getpid()) + "." +
         std::to_string(tempCounter++) + ".tmp";
}

// Without CR characters; characters a sheet name may not hold become "_"; at most 31 units;
// "Sheet1" when nothing is left.
WideString CleanSheetName(WideString w) {
  std::erase(w, u'\r');
  for (char16_t& c : w)
    if (c == u'[' || c == u']' || c == u':' || c == u'*' || c == u'?' || c == u'/' || c == u'\\') c = u'_';
  // The cut can leave 30 units when a surrogate pair would be split. The test for an empty name
  // comes last, so a name made only of CR characters also falls back.
  CutUnits(w, 31);
  return w.empty() ? WideString(u"Sheet1") : w;
}

}  // namespace

// The default palette is copied because ColorIndex reorders and overwrites its entries. The
// temporary file is created here already, while the export file itself is untouched until Commit
// renames over it.
TcxXLSExportProvider::TcxXLSExportProvider(const String& fileName) : TcxCustomExportProvider(fileName) {
  std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), palette_);
  sheetName_ = CleanSheetName(UTF8Decode(ChangeFileExt(ExtractFileName(fileName), "")));
  tempFileName_ = TempNameFor(fileName);
  stream_ = MakeOwned<TFileStreamEx>(tempFileName_, fmCreate);
  styleManager_ = TcxExportStyleManager::GetInstance(fileName);
}

TcxXLSExportProvider::~TcxXLSExportProvider() {
  CloseAndRemoveTemp();
  styleManager_->Release();
}

void TcxXLSExportProvider::CloseAndRemoveTemp() {
  // The file is closed before it is removed. After a successful Commit the name is empty and
  // nothing is deleted; after a failed or missing one this removes the unfinished file.
  stream_.reset();
  if (!tempFileName_.empty()) std::remove(tempFileName_.c_str());
  tempFileName_.clear();
}

// Cells are stored column by column: with 3 rows, column 2 row 1 is at 2 x 3 + 1 = 7. Outside the
// sheet the answer is nullptr, which the setters take as a call to ignore. Negative counts are an
// error; SetRange cannot store them, as it clamps to 0.
TcxXLSExportProvider::TCell* TcxXLSExportProvider::Cell(Integer col, Integer row) {
  if (colCount_ < 0 || rowCount_ < 0) cxExportError(scxInvalidCellDimension);
  if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) return nullptr;
  return &cells_[size_t(col) * size_t(rowCount_) + size_t(row)];
}

void TcxXLSExportProvider::SetRange(Integer colCount, Integer rowCount, bool visibleGrid) {
  // The counts asked for are kept beside the clamped ones, so that Commit can report how many rows
  // and columns were left out.
  rangeColCount_ = std::max(colCount, 0);
  rangeRowCount_ = std::max(rowCount, 0);
  colCount_ = std::min(rangeColCount_, kMaxColumns);
  rowCount_ = std::min(rangeRowCount_, kMaxRows);
  visibleGrid_ = visibleGrid;
  TCell blank{};
  blank.id = kBLANK;
  blank.xf = Word(kFirstStyleXF);
  blank.style = 0;
  // Row, column and XF index, two bytes each: the part common to all cell records and the whole of
  // a BLANK record.
  blank.dataLength = 6;
  blank.kind = xnkNone;
  blank.merged = false;
  cells_.assign(size_t(colCount_) * size_t(rowCount_), blank);
  // The label bytes are addressed by offsets held in the cells, so they are dropped together with
  // the cells.
  labels_.clear();
}

void TcxXLSExportProvider::SetColumnWidth(Integer col, Integer width) {
  if (col < 0 || col >= kMaxColumns) return;
  // Converts pixels to 1/256 of a character width: 100 pixels give 3660 at a scale of 1 and 2928
  // at 1.25. The check above is against the format's limit, not the range, so a width may be set
  // for a column without cells.
  columnWidths_[col] = ClampWord(std::llround(double(width) * 36.6 / PixelScale()));
}

void TcxXLSExportProvider::SetRowHeight(Integer row, Integer height) {
  if (row < 0 || row > kMaxRows - 2) return;
  // Converts pixels to twentieths of a point: 20 pixels give 400 / 1.325, rounded to 302, at a
  // scale of 1. The cap at 0x7FFF keeps the top bit of the height field clear.
  rowHeights_[row] = Word(std::clamp<long long>(std::llround(double(height) * 20 / (1.325 * PixelScale())), 0, 0x7FFF));
}

Integer TcxXLSExportProvider::RegisterStyle(const TcxCacheCellStyle& style) {
  TcxCacheCellStyle copy = style;
  return styleManager_->RegisterStyle(copy);
}

const TcxCacheCellStyle* TcxXLSExportProvider::GetStyle(Integer styleIndex) {
  return styleManager_->GetStyle(styleIndex);
}

// The style's index is not kept. It acts as a default only if it becomes style 0, the style
// SetRange gives to each cell.
void TcxXLSExportProvider::SetDefaultStyle(const TcxCacheCellStyle& style) { RegisterStyle(style); }

const TcxCacheCellStyle* TcxXLSExportProvider::GetCellStyle(Integer col, Integer row) {
  TCell* cell = Cell(col, row);
  if (cell == nullptr) return nullptr;
  // A cell with style -1 is answered with style 0 here, whereas BuildXF gives it the default cell
  // XF. nullptr means a cell outside the sheet or a style 0 that is not registered yet.
  Integer style = std::max(cell->style, 0);
  return style < styleManager_->GetStyleCount() ? styleManager_->GetStyle(style) : nullptr;
}

void TcxXLSExportProvider::SetCellStyle(Integer col, Integer row, Integer styleIndex) {
  TCell* cell = Cell(col, row);
  // Cells merged by SetCellStyleEx keep their common look; a later style for a single one of them
  // is ignored.
  if (cell == nullptr || cell->merged) return;
  if (styleIndex >= 0) styleManager_->GetStyle(styleIndex);  // raises for an unknown style
  cell->style = std::max(styleIndex, -1);
  cell->xf = Word(cell->style + kFirstStyleXF);
}

void TcxXLSExportProvider::SetCellStyle(Integer col, Integer row, Integer exampleCol, Integer exampleRow) {
  if (Cell(col, row) == nullptr) return;
  const TcxCacheCellStyle* example = GetCellStyle(exampleCol, exampleRow);
  if (example == nullptr) return;
  TcxCacheCellStyle copy = *example;
  SetCellStyle(col, row, RegisterStyle(copy));
}

void TcxXLSExportProvider::SetCellStyle(Integer col, Integer row, const TcxCacheCellStyle& style) {
  // Tested before registering, so that a call for a cell outside the sheet does not add a style.
  if (Cell(col, row) == nullptr) return;
  SetCellStyle(col, row, RegisterStyle(style));
}

void TcxXLSExportProvider::SetCellUnion(Integer col, Integer row, Integer height, Integer width) {
  if (Cell(col, row) == nullptr || height < 1 || width < 1) return;
  // The height is limited before it is added, so a huge value cannot overflow: row 65530 with
  // height 10 is cut to 6 and ends at row 65535. The limit is the format's, not the range's.
  Integer lastRow = row + std::min(height, kMaxRows - row) - 1;
  Integer lastCol = col + std::min(width, kMaxColumns - col) - 1;
  mergedRanges_.push_back({Word(row), Word(lastRow), Word(col), Word(lastCol)});
}

// Merges a block and gives its cells one style. A 1 x 1 block is an ordinary SetCellStyle and
// stays unmerged. The cells are marked merged, which makes SetCellStyle and Commit pass them over,
// so their XF has to be final here.
void TcxXLSExportProvider::SetCellStyleEx(Integer col, Integer row, Integer height, Integer width, Integer styleIndex) {
  TCell* origin = Cell(col, row);
  if (origin == nullptr || col > kMaxColumns - 2 || row > kMaxRows - 2) return;
  if (height == 1 && width == 1) {
    SetCellStyle(col, row, styleIndex);
    return;
  }
  if (height < 1 || width < 1) return;
  SetCellUnion(col, row, height, width);
  Integer style = std::max(styleIndex, -1);
  // Built from the origin's number kind, so a date set before the merge keeps its format; for
  // values set afterwards SetNumber rebuilds the XF.
  Word xf = BuildXF(style, origin->kind, true);
  // Clipped to the range as well, because cells exist only there, while the recorded union may
  // reach beyond it.
  Integer lastRow = std::min({row + height, kMaxRows, rowCount_});
  Integer lastCol = std::min({col + width, kMaxColumns, colCount_});
  for (Integer c = col; c < lastCol; ++c)
    for (Integer r = row; r < lastRow; ++r) {
      TCell& cell = cells_[size_t(c) * size_t(rowCount_) + size_t(r)];
      cell.merged = true;
      cell.style = style;
      cell.xf = xf;
    }
}

// ---------------------------------------------------------------------------------------------
// Cell values

void TcxXLSExportProvider::SetNumber(Integer col, Integer row, double value, TcxXLSNumberKind kind) {
  TCell* cell = Cell(col, row);
  if (cell == nullptr) return;
  cell->id = kNUMBER;
  // 6 common bytes and an 8-byte double.
  cell->dataLength = 14;
  cell->number = value;
  cell->kind = kind;
  // A merged cell keeps its XF; one that gets a date or currency value now gets the format too.
  if (cell->merged && kind != xnkNone) cell->xf = BuildXF(cell->style, kind, true);
}

void TcxXLSExportProvider::SetCellDataDouble(Integer col, Integer row, double value) {
  SetNumber(col, row, value, xnkNone);
}

void TcxXLSExportProvider::SetCellDataInteger(Integer col, Integer row, Integer value) {
  SetNumber(col, row, double(value), xnkNone);
}

void TcxXLSExportProvider::SetCellDataCurrency(Integer col, Integer row, Currency value) {
  // The raw value counts ten-thousandths: 123456 becomes 12.3456.
  SetNumber(col, row, double((long double)value.Raw() / 10000.0L), xnkCurrency);
}

void TcxXLSExportProvider::SetCellDataDateTime(Integer col, Integer row, TDateTime value) {
  // The sheet's serial numbers count a 29 February 1900 that the platform's calendar does not.
  double whole = std::trunc(value);
  // Day 2 of the platform's calendar, 1 January 1900, is serial 1 in the sheet, and day 60, 28
  // February, is 59. From day 61, 1 March 1900, both agree. Whole day 0 is a pure time and is not
  // shifted.
  if (whole != 0 && whole <= 60) value -= 1;
  // Taken again after the shift, since the number format is chosen from the value that is actually
  // stored.
  whole = std::trunc(value);
  double fraction = value - whole;
  TcxXLSNumberKind kind = whole == 0 ? xnkTime : fraction == 0 ? xnkDate : xnkDateTime;
  SetNumber(col, row, value, kind);
}

void TcxXLSExportProvider::SetCellDataBoolean(Integer col, Integer row, bool value) {
  TCell* cell = Cell(col, row);
  if (cell == nullptr) return;
  cell->id = kBOOLERR;
  // 6 common bytes, the value and a byte that tells a boolean from an error code; WriteRecords
  // writes the latter as 0.
  cell->dataLength = 8;
  cell->boolean = value ? 1 : 0;
  cell->kind = xnkNone;
}

// Stores the text in its final record form in labels_: length, flag, characters. The 9 bytes are
// the 6 common ones and this 3-byte prefix, so "Abc" gives 15. A cell set again gets new bytes at
// a new offset. The length is a 16-bit value, so callers send long texts to the string table
// instead.
void TcxXLSExportProvider::SetLabel(TCell& cell, const WideString& text) {
  cell.id = kLABEL;
  cell.kind = xnkNone;
  cell.labelOffset = labels_.size();
  cell.dataLength = Word(9 + text.size() * 2);
  Put16(labels_, unsigned(text.size()));
  Put8(labels_, 1);
  PutWide(labels_, text);
}

// The form with one byte per character, flag 0: "Abc" gives 12. It is used for ASCII text only.
void TcxXLSExportProvider::SetLabel8(TCell& cell, const String& text) {
  cell.id = kLABEL;
  cell.kind = xnkNone;
  cell.labelOffset = labels_.size();
  cell.dataLength = Word(9 + text.size());
  Put16(labels_, unsigned(text.size()));
  Put8(labels_, 0);
  labels_ += text;
}

void TcxXLSExportProvider::SetCellDataString(Integer col, Integer row, const String& value) {
  TCell* cell = Cell(col, row);
  // An empty string leaves the cell as it was, unlike SetCellDataWideString, which stores an empty
  // label.
  if (cell == nullptr || value.empty()) return;
  bool wide = std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
  if (wide) {
    WideString w = UTF8Decode(value);
    // Counted before the CR characters are removed, so a text of 128 units goes to the string
    // table even if it then becomes shorter. The ASCII branch below and SetCellDataWideString
    // count after the removal.
    size_t count = w.size();
    std::erase(w, u'\r');
    if (count < 128) {
      SetLabel(*cell, w);
    } else {
      cell->sstIndex = uint32_t(sst_.Add(w));
      cell->id = kLABELSST;
      cell->dataLength = 10;
      cell->kind = xnkNone;
    }
    return;
  }
  String text = value;
  std::erase(text, '\r');
  if (text.size() < 256) {
    SetLabel8(*cell, text);
    return;
  }
  // Every byte is below 128 here, so widening each one separately gives the right characters
  // without decoding.
  cell->sstIndex = uint32_t(sst_.Add(WideString(text.begin(), text.end())));
  cell->id = kLABELSST;
  cell->dataLength = 10;
  cell->kind = xnkNone;
}

void TcxXLSExportProvider::SetCellDataWideString(Integer col, Integer row, const WideString& value) {
  TCell* cell = Cell(col, row);
  if (cell == nullptr) return;
  WideString w = value;
  std::erase(w, u'\r');
  if (w.size() < 128) {
    SetLabel(*cell, w);
    return;
  }
  cell->sstIndex = uint32_t(sst_.Add(w));
  cell->id = kLABELSST;
  cell->dataLength = 10;
  cell->kind = xnkNone;
}

void TcxXLSExportProvider::SetCellValue(Integer col, Integer row, const Variant& value) {
  // Variant types without a case below leave the cell unchanged.
  if (Cell(col, row) == nullptr) return;
  switch (value.VarType()) {
    case varOleStr:
      SetCellDataWideString(col, row, UTF8Decode(value.StrRef()));
      break;
    case varString:
      SetCellDataString(col, row, value.StrRef());
      break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
      SetCellDataInteger(col, row, value.AsInteger());
      break;
    case varLongWord:  // may not fit a signed 32-bit integer
    case varSingle:
    case varDouble:
    case varInt64:
      SetCellDataDouble(col, row, value.AsDouble());
      break;
    case varCurrency:
      SetCellDataCurrency(col, row, value.AsCurrency());
      break;
    case varDate:
      SetCellDataDateTime(col, row, value.AsDateTime());
      break;
    case varBoolean:
      SetCellDataBoolean(col, row, value.AsBoolean());
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Sheet and range names

void TcxXLSExportProvider::SetSheetName(const String& name) { sheetName_ = CleanSheetName(UTF8Decode(name)); }

void TcxXLSExportProvider::SetRangeName(const String& name, const TRect& range) {
  // A new call replaces the previous name, and an empty one removes it. The record is built
  // complete with its header, so WriteRecords copies it as it stands and GetStreamSize adds just
  // its length.
  nameRecord_.clear();
  if (name.empty()) return;
  WideString w = UTF8Decode(name);
  CutUnits(w, 255);
  bool wide = std::any_of(w.begin(), w.end(), [](char16_t c) { return c > 127; });
  size_t nameBytes = w.size() * (wide ? 2 : 1);
  String& r = nameRecord_;
  Put16(r, kNAME);
  // The 26 bytes are 14 fixed ones, the character flag and the 11-byte formula: a token, the sheet
  // reference and four coordinates of two bytes each.
  Put16(r, unsigned(nameBytes + 26));
  Put16(r, 0);  // options
  Put8(r, 0);   // keyboard shortcut
  Put8(r, unsigned(w.size()));
  Put16(r, 11);  // formula length
  Put16(r, 0);
  Put16(r, 0);  // sheet index: a workbook-global name
  Put32(r, 0);  // menu, description, help and status text lengths
  Put8(r, wide ? 1 : 0);
  for (char16_t c : w) wide ? Put16(r, c) : Put8(r, c);
  Put8(r, 0x3B);  // area with a sheet reference
  Put16(r, 0);    // EXTERNSHEET index
  Put16(r, unsigned(range.Top));
  Put16(r, unsigned(range.Bottom));
  // Only the low byte is kept: the top two bits of the field would mark row and column as
  // relative, and here the reference has to be absolute.
  Put16(r, unsigned(range.Left) & 0xFF);
  Put16(r, unsigned(range.Right) & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Palette, fonts and XF records

Word TcxXLSExportProvider::ColorIndex(Integer color, int kind) {
  // Answers the index for a colour and claims a palette entry if needed. Black text and borders
  // and the window colour as a fill get the system indexes instead, and so does any new colour
  // once all 56 entries are claimed. Entries above lastUnclaimed_ are claimed and must not move,
  // since records already refer to them.
  enum { kFont, kFill, kBorder };
  const Word fallback = kind == kFont ? 0x7FFF : 64;
  if (kind == kFont && color == 0) return 0x7FFF;
  if (kind == kFill && color == ExportColor(clWindow)) return 64;
  if (kind == kBorder && color == 0) return 64;
  auto rgb = uint32_t(color) & 0xFFFFFF;
  for (Integer e = 55; e >= 0; --e) {
    if (palette_[e] != rgb) continue;
    if (e > lastUnclaimed_) return Word(e + 8);
    // A default colour in use is swapped to the end of the unclaimed part, so that later colours
    // do not overwrite it. With lastUnclaimed_ at 55, red (0x0000FF) moves from entry 2 to 55 and
    // gets index 63; the next colour then claims entry 54, index 62.
    std::swap(palette_[e], palette_[lastUnclaimed_]);
    return Word(lastUnclaimed_-- + 8);
  }
  if (lastUnclaimed_ < 0) return fallback;
  palette_[lastUnclaimed_] = rgb;
  return Word(lastUnclaimed_-- + 8);
}

Word TcxXLSExportProvider::FontIndex(const TcxCacheCellStyle& style) {
  WideString name = UTF8Decode(cxStyleFontName(style));
  String r;
  r.reserve(16 + name.size() * 2);
  // Font heights are in twentieths of a point: size 10 is stored as 200.
  Put16(r, ClampWord((long long)style.FontSize * 20));
  Put16(r, ((style.FontStyle & cfsItalic) ? 2 : 0) | ((style.FontStyle & cfsStrikeOut) ? 8 : 0));
  Put16(r, ColorIndex(style.FontColor, 0));
  Put16(r, (style.FontStyle & cfsBold) ? 700 : 400);
  Put16(r, 0);  // escapement
  Put8(r, (style.FontStyle & cfsUnderline) ? 1 : 0);
  Put8(r, 0);  // family
  Put8(r, unsigned(style.FontCharset));
  Put8(r, 0);
  Put8(r, unsigned(name.size()));
  Put8(r, 1);
  PutWide(r, name);
  // Equal fonts share a record, so styles that differ only in borders or fill get the same index.
  return Word(fonts_.Add(r) + kStyleFontBase);
}

// Memoised per style, kind and merge flag: the records are equal each time.
Word TcxXLSExportProvider::BuildXF(Integer styleIndex, TcxXLSNumberKind kind, bool merge) {
  // Built-in number format ids, so no format records are written. The array is indexed by
  // TcxXLSNumberKind and has to follow its order.
  static constexpr Word kFormats[] = {0, 22, 14, 21, 7};
  const bool known = styleIndex >= 0 && styleIndex < styleManager_->GetStyleCount();
  if (!known && kind == xnkNone) return kDefaultCellXF;
  size_t slot = size_t(kind) * 2 + (merge ? 1 : 0);
  if (known) {
    // Styles may be registered after the memo was last sized, so it grows on demand. A slot of 0
    // means not built yet, which works because the indexes returned start at 17.
    if (size_t(styleIndex) >= xfMemo_.size()) xfMemo_.resize(size_t(styleManager_->GetStyleCount()));
    if (xfMemo_[size_t(styleIndex)][slot] != 0) return xfMemo_[size_t(styleIndex)][slot];
  }
  String r(20, '\0');
  Set16(r, 2, kFormats[kind]);
  Set16(r, 4, 0x0001);  // a locked cell XF
  r[6] = char(0x20);
  Set16(r, 18, 0x20C0);
  if (!known) {
    // The format's default cell look with the number format only.
    r[9] = char(0x04);
    return Word(xfs_.Add(r) + kStyleXFBase);
  }
  const TcxCacheCellStyle& s = *styleManager_->GetStyle(styleIndex);
  Set16(r, 0, FontIndex(s));
  // The low three bits are the horizontal alignment, where 1 is left, so the style's value is
  // raised by one; 0x08 turns on text wrapping.
  r[6] = char(0x08 | ((s.AlignText + 1) & 0x07));
  r[8] = char(merge ? 0x20 : 0);
  r[9] = char(0xFC);
  uint32_t lines = 0;
  // The record wants left, right, top, bottom, while the style's array is indexed in another
  // order; this maps one to the other.
  static constexpr int kStyleBorder[4] = {0, 2, 1, 3};  // left, right, top, bottom
  static constexpr int kColourBit[4] = {16, 23, 32, 39};
  uint64_t packed = 0;
  for (int i = 0; i < 4; ++i) {
    const TcxCellBorders& b = s.Borders[kStyleBorder[i]];
    if (b.IsDefault || b.Width <= 0) continue;
    // Width 1 becomes a thin line, 2 a medium one and anything wider a thick one.
    uint32_t line = b.Width == 1 ? 1 : b.Width == 2 ? 2 : 5;
    lines |= line << (4 * i);
    // Each side has 4 bits of line style in the low 16 bits and a 7-bit colour above them. The 64
    // bits are written as two halves at offsets 10 and 14, and the fill pattern uses the top 6
    // bits.
    packed |= uint64_t(ColorIndex(b.Color, 2) & 0x7F) << kColourBit[i];
  }
  packed |= lines;
  Word patternColours = 0x20C0;
  if (s.BrushStyle != 0) {
    Word index = ColorIndex(s.BrushBkColor, 1);
    // A fill in the window colour is written as no pattern, so the grid lines stay visible. Other
    // fills store the colour index in the low 7 bits and 65 above it: index 63 gives 0x20BF.
    uint64_t pattern = index == 64 ? 0 : s.BrushStyle;
    packed |= (pattern & 0x3F) << 58;
    patternColours = Word((index & 0x7F) | (65 << 7));
  }
  Set32(r, 10, uint32_t(packed));
  Set32(r, 14, uint32_t(packed >> 32));
  Set16(r, 18, patternColours);
  Word xf = Word(xfs_.Add(r) + kStyleXFBase);
  xfMemo_[size_t(styleIndex)][slot] = xf;
  return xf;
}

// ---------------------------------------------------------------------------------------------
// Commit

Int64 TcxXLSExportProvider::GetStreamSize() const {
  // Only valid once all XF and font records exist, so Commit resolves the cells first. The fixed
  // 984 bytes are the records WriteRecords puts out for any workbook, including headers: 920 for
  // the globals without sheet name, strings and range name, and 64 for the worksheet. A record
  // added there has to be added here.
  Int64 size = xfs_.GetSize() + fonts_.GetSize() + Int64(nameRecord_.size()) + 2 * Int64(sheetName_.size()) +
               sst_.GetSize() + Int64(columnWidths_.size()) * (4 + kCOLINFOLength) +
               Int64(rowHeights_.size()) * (4 + kROWLength) + kFixedRecordsSize;
  for (const TCell& c : cells_) size += 4 + c.dataLength;
  auto merged = Int64(mergedRanges_.size());
  // Each MERGEDCELLS record has a 4-byte header and a 2-byte count: 1500 ranges need two records,
  // 12000 + 12 bytes.
  size += 8 * merged + 6 * ((merged + kMergedPerRecord - 1) / kMergedPerRecord);
  return size;
}

void TcxXLSExportProvider::Commit() {
  // The stream is gone after the first successful Commit, so a second one is an error.
  if (!stream_) cxExportError(scxWorkbookWrite);
  // Merged cells already have their XF, and cells with neither style nor number kind keep the
  // default one. This also claims the palette entries, so it has to be finished before the palette
  // is written.
  for (TCell& cell : cells_)
    if (!cell.merged && (cell.style >= 0 || cell.kind != xnkNone)) cell.xf = BuildXF(cell.style, cell.kind, false);
  Int64 size = GetStreamSize();
  TcxXLSWorkBookWriter::WriteHead(size, stream_.get());
  WriteRecords(stream_.get(), size);
  // Closes the file before the rename. If the rename fails, the temporary name is kept so that the
  // destructor can remove the file.
  stream_.reset();
  if (std::rename(tempFileName_.c_str(), FileName().c_str()) != 0) cxExportError(scxWorkbookWrite);
  tempFileName_.clear();
  // The cells beyond the sheet were dropped: the caller learns it, with the file written.
  String leftOut;
  auto report = [&](const TcxResourceStringRec& text, Integer limit, Integer asked) {
    // For 70000 rows the message gets the limit 65536, the 70000 asked for and the 4464 left out.
    if (asked <= limit) return;
    if (!leftOut.empty()) leftOut += ' ';
    leftOut += Format(cxGetResString(text), {limit, limit, asked, asked - limit});
  };
  report(scxXLSRowsLeftOut, kMaxRows, rangeRowCount_);
  report(scxXLSColumnsLeftOut, kMaxColumns, rangeColCount_);
  if (!leftOut.empty()) throw EcxExportData(leftOut);
}

void TcxXLSExportProvider::WriteRecords(TStream* stream, Int64 streamSize) {
  TXLSOut out(stream);
  String& b = out.Buffer();
  auto bof = [&](unsigned type) {
    out.Record(kBOF, 16);
    Put16(b, 0x0600);
    Put16(b, type);
    Put16(b, 0x0DBB);
    Put16(b, 0x07CC);
    Put32(b, 0);
    Put32(b, 6);
  };
  // Workbook globals.
  bof(0x0005);
  out.Record(kTABID, 2);
  Put16(b, 0);
  out.Record(kWINDOW1, 18);
  for (unsigned v : {480u, 105u, 17100u, 9855u, 0x0038u, 0u, 0u, 1u, 600u}) Put16(b, v);
  // Each record has 16 bytes of attributes and the five letters of the name in 16 bits, 26 in all.
  for (int i = 0; i < 5; ++i) {
    out.Record(kFONT, 26);
    for (unsigned v : {200u, 0u, 0x7FFFu, 400u, 0u}) Put16(b, v);
    for (unsigned v : {0u, 0u, 0u, 0u, 5u, 1u}) Put8(b, v);
    PutWide(b, u"Arial");
  }
  // The list writes straight to the stream, so the buffered records must go first and the list's
  // size must be reported afterwards; otherwise the order of the records or the later offsets
  // would be wrong.
  out.Flush();
  fonts_.Write(stream);
  out.Passed(fonts_.GetSize());
  for (int i = 0; i < 17; ++i) {
    unsigned font = i == 1 || i == 2 || i == 16 ? 1 : i == 3 || i == 4 ? 2 : 0;
    // XF 15 is the default cell format, type 0x0001; the others are style formats, type 0xFFF5.
    unsigned type = i == 15 ? 0x0001 : 0xFFF5;
    unsigned used = i == 0 || i == 15 ? 0 : i == 16 ? 0xF8 : 0xF4;
    out.Record(kXF, 20);
    Put16(b, font);
    Put16(b, i == 16 ? 43 : 0);
    Put16(b, type);
    Put8(b, 0x20);
    Put8(b, 0);
    Put8(b, 0);
    Put8(b, used);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, 0x20C0);
  }
  out.Flush();
  xfs_.Write(stream);
  out.Passed(xfs_.GetSize());
  out.Record(kPALETTE, 226);
  Put16(b, 56);
  for (uint32_t c : palette_) Put32(b, c);
  // The built-in styles all refer to style XF 16 (XF 17 is a cell XF or does not exist).
  for (unsigned id : {3u, 6u, 4u, 7u, 0u, 5u}) {
    out.Record(kSTYLE, 4);
    // The top bit marks a built-in style. Id 0 refers to XF 0, the other five to XF 16.
    Put16(b, id == 0 ? 0x8000 : 0x8010);
    Put8(b, id);
    Put8(b, 0xFF);
  }
  // The sheet's BOF follows the rest of the globals, whose sizes are known.
  Int64 sstSize = sst_.GetSize();
  // Adds up, headers included, the BOUNDSHEET record, the string table, SUPBOOK (8), EXTERNSHEET
  // (12), the range name and EOF (4). A record inserted between here and the worksheet must be
  // added to this sum.
  Int64 sheetOffset =
      out.Position() + 4 + 8 + 2 * Int64(sheetName_.size()) + sstSize + 8 + 12 + Int64(nameRecord_.size()) + 4;
  out.Record(kBOUNDSHEET, 8 + 2 * sheetName_.size());
  Put32(b, uint32_t(sheetOffset));
  Put16(b, 0);
  Put8(b, unsigned(sheetName_.size()));
  Put8(b, 1);
  PutWide(b, sheetName_);
  out.Flush();
  sst_.Write(stream, out.Position());
  out.Passed(sstSize);
  out.Record(kSUPBOOK, 4);
  Put16(b, 1);
  Put16(b, 0x0401);
  // One reference, to the first sheet of this workbook; the formula of the range name uses it as
  // index 0.
  out.Record(kEXTERNSHEET, 8);
  for (unsigned v : {1u, 0u, 0u, 0u}) Put16(b, v);
  b += nameRecord_;
  out.Record(kEOF, 0);

  // The worksheet.
  bof(0x0010);
  out.Record(kDIMENSIONS, 14);
  Put32(b, 0);
  Put32(b, uint32_t(std::max(rowCount_, 0)));
  Put16(b, 0);
  Put16(b, unsigned(std::max(colCount_, 0)));
  Put16(b, 0);
  out.Record(kWINDOW2, 18);
  // The two values differ only in bit 0x0002, which shows the grid lines.
  Put16(b, visibleGrid_ ? 0x06B6 : 0x06B4);
  for (unsigned v : {0u, 0u}) Put16(b, v);
  Put32(b, 64);
  Put16(b, 0);
  Put16(b, 0);
  Put32(b, 0);
  for (auto [col, width] : columnWidths_) {
    out.Record(kCOLINFO, kCOLINFOLength);
    for (unsigned v : {unsigned(col), unsigned(col), unsigned(width), unsigned(kDefaultCellXF), 0u}) Put16(b, v);
    Put8(b, 0);
    out.Check();
  }
  for (auto [row, height] : rowHeights_) {
    out.Record(kROW, kROWLength);
    for (unsigned v : {unsigned(row), 0u, 256u, unsigned(height), 0u, 0u}) Put16(b, v);
    Put32(b, 0x01C0 | (uint32_t(kDefaultCellXF) << 16));
    out.Check();
  }
  // Runs along with the two loops, which visit the cells in their storage order, column by column;
  // swapping the loops would pair cells with the wrong coordinates.
  size_t i = 0;
  for (Integer col = 0; col < colCount_; ++col)
    for (Integer row = 0; row < rowCount_; ++row, ++i) {
      const TCell& c = cells_[i];
      out.Record(c.id, c.dataLength);
      Put16(b, unsigned(row));
      Put16(b, unsigned(col));
      Put16(b, c.xf);
      switch (c.id) {
        case kNUMBER:
          PutDouble(b, c.number);
          break;
        case kLABELSST:
          Put32(b, c.sstIndex);
          break;
        case kBOOLERR:
          Put8(b, c.boolean);
          Put8(b, 0);
          break;
        case kLABEL:
          // The bytes were laid out by SetLabel or SetLabel8; the 6 subtracted are the row, column
          // and XF written above.
          b.append(labels_, size_t(c.labelOffset), size_t(c.dataLength) - 6);
          break;
        default:
          break;
      }
      out.Check();
    }
  // Splits the ranges into records of at most 1024, the same division GetStreamSize counts with.
  for (size_t first = 0; first < mergedRanges_.size(); first += kMergedPerRecord) {
    size_t count = std::min(mergedRanges_.size() - first, size_t(kMergedPerRecord));
    out.Record(kMERGEDCELLS, 2 + 8 * count);
    Put16(b, unsigned(count));
    for (size_t r = first; r < first + count; ++r)
      for (Word v : mergedRanges_[r]) Put16(b, v);
    out.Check();
  }
  out.Record(kEOF, 0);
  // TXLSOut does not flush by itself when it goes out of scope, so the last block would be lost
  // without this call.
  out.Flush();
  // The head announced this many bytes: anything else would be a broken file.
  if (out.Position() != streamSize) cxExportError(scxWorkbookWrite);
}

void InitializeCxXLSExport() {
  InitUnit("cxXLSExport", [] {
    // The base export unit is initialised before the provider class is registered with TcxExport.
    InitializeCxExport();
    TcxExport::RegisterProviderClass(TcxXLSExportProvider::Class());
  });
}

}  // namespace korvan

// Streams (memory, file, string) and the filer base classes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "rtl/Classes.h"

namespace korvan {

namespace {
[[noreturn]] void ReadError() { throw EReadError("Stream read error"); }
[[noreturn]] void WriteError() { throw EWriteError("Stream write error"); }

// Little-endian bytes of an integer of any width.
template <class T>
void PutLE(TStream& s, T v) {
  using U = std::make_unsigned_t<T>;
  // Shifting the unsigned copy keeps negative values well defined: an Integer of -2 goes out as FE
  // FF FF FF. Taking bytes by shift, not by memory layout, gives the same stream on any host.
  U u = static_cast<U>(v);
  unsigned char b[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
  s.WriteBuffer(b, sizeof(T));
}
template <class T>
T GetLE(TStream& s) {
  using U = std::make_unsigned_t<T>;
  unsigned char b[sizeof(T)];
  s.ReadBuffer(b, sizeof(T));
  U u = 0;
  // Each byte is widened to U before the shift, since the last byte of a 64-bit value moves by 56
  // bits, too far for an int. The outer cast undoes integer promotion for the narrow types.
  for (size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (U(b[i]) << (8 * i)));
  return static_cast<T>(u);
}

// The position a seek in a stream held in memory moves to (not clamped: reads and writes treat
// a position outside the data themselves).
Int64 SeekTarget(Int64 position, Int64 size, Int64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning:
      return offset;
    case soCurrent:
      return position + offset;
    case soEnd:
      return size + offset;
  }
  // Reached only with an origin outside the three cases; the position then stays where it is.
  return position;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TStream

KORVAN_IMPLEMENT_CLASS(TStream)

void TStream::ReadBuffer(void* buffer, Int64 count) {
  if (count < 0) ReadError();
  // Read may return fewer bytes than asked; here a short count becomes an exception. The bytes
  // that did arrive are already consumed, so the position has moved by the time EReadError is
  // raised. A zero count never reaches Read.
  if (count != 0 && Read(buffer, count) != count) ReadError();
}

void TStream::WriteBuffer(const void* buffer, Int64 count) {
  if (count < 0) WriteError();
  if (count != 0 && Write(buffer, count) != count) WriteError();
}

Int64 TStream::CopyFrom(TStream* source, Int64 count) {
  // A count of 0 means the whole source from its start, wherever it stood before. Any other count
  // copies from the current position, and a negative one copies nothing and is returned unchanged.
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  Int64 result = count;
  constexpr Int64 kChunk = 64 * 1024;
  std::vector<char> buffer(size_t(count < kChunk ? (count > 0 ? count : 1) : kChunk));
  while (count > 0) {
    Int64 n = count < kChunk ? count : kChunk;
    // ReadBuffer raises if the source ends early, after earlier chunks have already been written
    // to this stream. A count of 150000 moves as 65536, 65536 and 18928 bytes.
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

Int64 TStream::Position() { return Seek(0, soCurrent); }

Int64 TStream::Size() {
  // The size is found by seeking to the end, so the old position is saved first and restored
  // afterwards; callers see no movement.
  Int64 pos = Seek(0, soCurrent);
  Int64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(Int64) {}

Byte TStream::ReadByte() { return GetLE<Byte>(*this); }
void TStream::WriteByte(Byte v) { PutLE(*this, v); }
bool TStream::ReadBool() { return ReadByte() != 0; }
void TStream::WriteBool(bool v) { WriteByte(v ? 1 : 0); }
Word TStream::ReadWord() { return GetLE<Word>(*this); }
void TStream::WriteWord(Word v) { PutLE(*this, v); }
SmallInt TStream::ReadSmallInt() { return GetLE<SmallInt>(*this); }
void TStream::WriteSmallInt(SmallInt v) { PutLE(*this, v); }
Integer TStream::ReadInt32() { return GetLE<Integer>(*this); }
void TStream::WriteInt32(Integer v) { PutLE(*this, v); }
Cardinal TStream::ReadUInt32() { return GetLE<Cardinal>(*this); }
void TStream::WriteUInt32(Cardinal v) { PutLE(*this, v); }
Int64 TStream::ReadInt64() { return GetLE<Int64>(*this); }
void TStream::WriteInt64(Int64 v) { PutLE(*this, v); }
// The floating-point bits travel through an unsigned integer of the same width, so they get the
// fixed byte order and come back bit for bit.
Single TStream::ReadSingle() { return std::bit_cast<Single>(GetLE<uint32_t>(*this)); }
void TStream::WriteSingle(Single v) { PutLE(*this, std::bit_cast<uint32_t>(v)); }
double TStream::ReadDouble() { return std::bit_cast<double>(GetLE<uint64_t>(*this)); }
void TStream::WriteDouble(double v) { PutLE(*this, std::bit_cast<uint64_t>(v)); }

String TStream::ReadLString() {
  Integer len = ReadInt32();
  if (len < 0) ReadError();
  return ReadRawString(len);
}

void TStream::WriteLString(const String& s) {
  // The length prefix is a signed 32-bit integer and ReadLString rejects negative ones, so longer
  // strings must fail before anything is written. "abc" is stored as 03 00 00 00 61 62 63, with no
  // terminator.
  if (s.size() > size_t(INT32_MAX)) WriteError();
  WriteInt32(Integer(s.size()));
  WriteRawString(s);
}

// Reads in chunks so that a corrupt length cannot allocate more than the stream holds.
String TStream::ReadRawString(Int64 count) {
  if (count < 0) ReadError();
  String r;
  constexpr Int64 kChunk = 1 << 20;
  while (count > 0) {
    Int64 n = count < kChunk ? count : kChunk;
    size_t old = r.size();
    r.resize(old + size_t(n));
    ReadBuffer(r.data() + old, n);
    count -= n;
  }
  return r;
}

void TStream::WriteRawString(const String& s) { WriteBuffer(s.data(), Int64(s.size())); }

// ---------------------------------------------------------------------------------------------
// TCustomMemoryStream / TMemoryStream

KORVAN_IMPLEMENT_CLASS(TCustomMemoryStream)

Int64 TCustomMemoryStream::Read(void* buffer, Int64 count) {
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  // Near the end the count is cut to what is left: with size 10 and position 8, a request for 5
  // returns 2.
  Int64 n = size_ - position_;
  if (n > count) n = count;
  std::memcpy(buffer, static_cast<char*>(memory_) + position_, size_t(n));
  position_ += n;
  return n;
}

Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
  position_ = SeekTarget(position_, size_, offset, origin);
  return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* stream) {
  // Writes the whole block from its first byte, whatever the current position, and leaves that
  // position alone.
  if (size_ != 0) stream->WriteBuffer(memory_, size_);
}

void TCustomMemoryStream::SaveToFile(const String& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

void TCustomMemoryStream::SetPointer(void* ptr, Int64 size) {
  // Just stores the pointer: nothing is copied, the previous block is not freed and the position
  // is not adjusted. TMemoryStream releases memory_ with std::free, so a block it holds must come
  // from the malloc family.
  memory_ = ptr;
  size_ = size;
}

KORVAN_IMPLEMENT_CLASS(TMemoryStream)

TMemoryStream::~TMemoryStream() { std::free(memory_); }

void TMemoryStream::SetCapacity(Int64 value) {
  // Capacity may not drop below the size, so a request that is too small trims the block to the
  // data without losing any.
  if (value < size_) value = size_;
  if (value == capacity_) return;
  if (value == 0) {
    std::free(memory_);
    memory_ = nullptr;
  } else {
    // The result goes to a separate pointer because a failed realloc leaves the old block valid;
    // memory_ and capacity_ still describe it when the exception leaves.
    void* p = std::realloc(memory_, size_t(value));
    if (p == nullptr) throw EOutOfResources("Out of memory while expanding memory stream");
    memory_ = p;
  }
  capacity_ = value;
}

void TMemoryStream::SetSize(Int64 newSize) {
  if (newSize < 0) newSize = 0;
  Int64 oldPos = position_;
  if (newSize > capacity_) {
    // Grow in steps so that many small writes stay cheap.
    Int64 cap = capacity_ < 256 ? 256 : capacity_;
    while (cap < newSize) cap += cap / 2;
    // Growth is by half: from a capacity of 256, a size of 1000 passes through 384, 576 and 864 to
    // 1296.
    SetCapacity(cap);
  }
  // Clears the added range, which may hold uninitialised memory or bytes left from before an
  // earlier shrink.
  if (newSize > size_) std::memset(static_cast<char*>(memory_) + size_, 0, size_t(newSize - size_));
  size_ = newSize;
  if (oldPos > newSize) position_ = newSize;
}

Int64 TMemoryStream::Write(const void* buffer, Int64 count) {
  if (count <= 0 || position_ < 0) return 0;
  Int64 end = position_ + count;
  if (end > size_) {
    Int64 pos = position_;
    // Growing also covers a position beyond the end: with size 10 and position 15, writing 5 bytes
    // gives size 20, and bytes 10 to 14 read as zero.
    SetSize(end);
    position_ = pos;
  }
  std::memcpy(static_cast<char*>(memory_) + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  size_ = 0;
  position_ = 0;
  // This second call releases the block. The first could not go below size_, which was still set
  // for a stream with data.
  SetCapacity(0);
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  Int64 count = stream->Size();
  // Sizing first gives ReadBuffer room for everything. Old contents are overwritten, and a larger
  // existing capacity is kept.
  SetSize(count);
  if (count != 0) stream->ReadBuffer(memory_, count);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

// ---------------------------------------------------------------------------------------------
// THandleStream / TFileStream

KORVAN_IMPLEMENT_CLASS(THandleStream)

Int64 THandleStream::Read(void* buffer, Int64 count) {
  if (count <= 0) return 0;
  Int64 total = 0;
  auto* p = static_cast<char*>(buffer);
  while (total < count) {
    // One read may deliver only part of the request, so the loop continues until count is met, the
    // data ends or an error occurs. An interrupted call is retried; another error just ends the
    // loop with the bytes so far.
    ssize_t n = ::read(handle_, p + total, size_t(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

Int64 THandleStream::Write(const void* buffer, Int64 count) {
  if (count <= 0) return 0;
  Int64 total = 0;
  auto* p = static_cast<const char*>(buffer);
  while (total < count) {
    ssize_t n = ::write(handle_, p + total, size_t(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

Int64 THandleStream::Seek(Int64 offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(handle_, off_t(offset), whence);
  // A failed lseek shows up as -1 in the result; no exception is raised here.
  return Int64(r);
}

void THandleStream::SetSize(Int64 newSize) {
  // ftruncate does not move the file offset, so this seek is what leaves the position at the new
  // end.
  Seek(newSize, soBeginning);
  if (::ftruncate(handle_, off_t(newSize)) != 0) WriteError();
}

KORVAN_IMPLEMENT_CLASS(TFileStream)

TFileStream::TFileStream(const String& fileName, Word mode) : THandleStream(-1), fileName_(fileName) {
  // All bits of fmCreate must be present, so a mode sharing just some of them takes the open path.
  // Creating empties an existing file.
  if ((mode & fmCreate) == fmCreate) {
    handle_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle_ < 0)
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  } else {
    // The low two bits choose the access; a value matching neither write mode opens read-only.
    int access = mode & 0x0003;
    int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    handle_ = ::open(fileName.c_str(), flags | O_CLOEXEC);
    if (handle_ < 0)
      throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    // Opening a directory read-only succeeds on POSIX and would fail only at the first read, so it
    // is refused here. The descriptor is closed by hand because ~TFileStream does not run when its
    // constructor throws.
    struct stat st {};
    if (::fstat(handle_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(handle_);
      handle_ = -1;
      throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(EISDIR));
    }
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

// ---------------------------------------------------------------------------------------------
// TStringStream

KORVAN_IMPLEMENT_CLASS(TStringStream)

Int64 TStringStream::Read(void* buffer, Int64 count) {
  Int64 size = Int64(data_.size());
  if (count <= 0 || position_ < 0 || position_ >= size) return 0;
  Int64 n = size - position_;
  if (n > count) n = count;
  std::memcpy(buffer, data_.data() + position_, size_t(n));
  position_ += n;
  return n;
}

Int64 TStringStream::Write(const void* buffer, Int64 count) {
  if (count <= 0 || position_ < 0) return 0;
  Int64 end = position_ + count;
  // The string grows only when the write ends past its end; otherwise bytes are replaced in place
  // and the tail stays.
  if (end > Int64(data_.size())) data_.resize(size_t(end));
  std::memcpy(data_.data() + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

Int64 TStringStream::Seek(Int64 offset, TSeekOrigin origin) {
  position_ = SeekTarget(position_, Int64(data_.size()), offset, origin);
  return position_;
}

void TStringStream::SetSize(Int64 newSize) {
  data_.resize(size_t(newSize < 0 ? 0 : newSize));
  // A negative size empties the string, and the position follows the actual length: SetSize(-5) at
  // position 3 ends at 0.
  if (position_ > newSize) position_ = Int64(data_.size());
}

String TStringStream::ReadString(Int64 count) {
  Int64 size = Int64(data_.size());
  // Unlike ReadRawString, running out of data gives a shorter or empty string instead of an
  // exception.
  if (count <= 0 || position_ < 0 || position_ >= size) return String();
  Int64 n = size - position_;
  if (n > count) n = count;
  String r = data_.substr(size_t(position_), size_t(n));
  position_ += n;
  return r;
}

void TStringStream::WriteString(const String& s) { Write(s.data(), Int64(s.size())); }

// ---------------------------------------------------------------------------------------------
// Filers

KORVAN_IMPLEMENT_CLASS(TFiler)

void TFiler::SetComponentStateFlag(TComponent* c, TComponentStateItem item, bool on) {
  TComponentState state = c->ComponentState();
  if (on) {
    state.Include(item);
  } else {
    state.Exclude(item);
  }
  c->SetComponentState(state);
}
KORVAN_IMPLEMENT_CLASS(TReader)
KORVAN_IMPLEMENT_CLASS(TWriter)

Integer TReader::ReadInteger() {
  Int64 v = ReadInt64();
  // Checked before narrowing, so 2147483648 raises instead of wrapping to a negative number.
  if (v < INT32_MIN || v > INT32_MAX) throw EReadError("Integer value out of range");
  return Integer(v);
}

void TReader::DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc&, bool) {
  // The object offers its property names one by one, and only the first match for propName_,
  // ignoring case, runs its callback. Lengths are compared first because strncasecmp over
  // name.size() characters would accept "Left" for "LeftMargin".
  if (!handled_ && readData && name.size() == propName_.size() &&
      strncasecmp(name.c_str(), propName_.c_str(), name.size()) == 0) {
    readData(*this);
    handled_ = true;
  }
}

void TReader::DefineBinaryProperty(const String& name, const TStreamProc& readData, const TStreamProc&,
                                   bool) {
  if (!handled_ && readData && name.size() == propName_.size() &&
      strncasecmp(name.c_str(), propName_.c_str(), name.size()) == 0) {
    // The whole block is taken from the reader before the callback runs, so a callback that reads
    // too little does not leave the reader in mid-value.
    TStringStream stream(ReadBinary());
    readData(stream);
    handled_ = true;
  }
}

void TWriter::DefineProperty(const String& name, const TReaderProc&, const TWriterProc& writeData,
                             bool hasData) {
  // Without data not even the name is written.
  if (!hasData || !writeData) return;
  BeginDefined(name);
  writeData(*this);
  EndDefined();
}

void TWriter::DefineBinaryProperty(const String& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  if (!hasData || !writeData) return;
  TMemoryStream stream;
  // The callback fills a buffer before BeginDefined, so if it throws, no half-written property is
  // left in the output.
  writeData(stream);
  BeginDefined(name);
  WriteBinary(String(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
  EndDefined();
}

}  // namespace korvan

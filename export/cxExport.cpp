/*
 * Shared services for the export providers: a registry of provider classes by export type, cell
 * styles kept once per target file, colour and picture conversion, and buffered text output.
 * Process-wide settings sit in one state object, which InitializeCxExport fills before the
 * registry, style managers and defaults are used; cxExportInit can later set it anew. Providers
 * for the same file name share one style manager, which turns a style record into an index by its
 * raw bytes through a hash table. Pictures travel as one string holding a file name and the
 * picture's bytes.
 */
#include "export/cxExport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "vcl/Graphics.h"

namespace korvan {

// ---------------------------------------------------------------------------------------------
// Style record

uint32_t cxHashBytes(const void* data, size_t size) {
  const auto* bytes = static_cast<const Byte*>(data);
  // Each step rotates the hash left by 5 bits and mixes in a byte: for bytes 1 and 2 it goes 0, 1,
  // then 32 ^ 2 = 34.
  uint32_t h = 0;
  for (size_t i = 0; i < size; ++i) h = ((h << 5) | (h >> 27)) ^ bytes[i];
  return h;
}

// Only the first cxStyleKeySize bytes count, the same range RegisterStyle compares.
Integer cxStyleHash(const TcxCacheCellStyle& style) { return Integer(cxHashBytes(&style, cxStyleKeySize)); }

namespace {
// The 128-bit product of a and b, its halves folded into one.
inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
  unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  // Folding lets the high bits of the product reach the result: 2^63 times 6 is 3 * 2^64, whose
  // low half is 0 and high half 3, giving 3.
  return uint64_t(r) ^ uint64_t(r >> 64);
}
}  // namespace

uint64_t TcxContentIndex::Hash(const void* data, size_t size) {
  // Each 16 bytes are mixed on their own, keyed by their place, so the parts of a record are
  // worked out side by side rather than one after the other; the size and a last product mix
  // the parts together.
  constexpr uint64_t k0 = 0xA0761D6478BD642FULL, k1 = 0xE7037ED1A0B428DBULL, k2 = 0x8EBC6AF09C88C6E3ULL,
                     k3 = 0x589965CC75374CC3ULL;
  const auto* p = static_cast<const Byte*>(data);
  uint64_t acc = 0, place = k0;
  size_t i = 0;
  for (; i + 16 <= size; i += 16, place += k2) {
    uint64_t a, b;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, p + i + 8, 8);
    acc ^= FoldedProduct(a ^ place, b ^ k1);
  }
  if (i < size) {
    // The rest is read in whole words that may overlap bytes already read (a partial word
    // copied into a zeroed one would stall the load that follows it); the size tells records
    // of different lengths apart.
    auto read64 = [p](size_t at) {
      uint64_t w;
      std::memcpy(&w, p + at, 8);
      return w;
    };
    auto read32 = [p](size_t at) {
      uint32_t w;
      std::memcpy(&w, p + at, 4);
      return uint64_t(w);
    };
    uint64_t a, b;
    // With 20 bytes the loop takes 0 to 15 and this reads 4 to 11 and 12 to 19. With 5 bytes the
    // two 32-bit reads start at 0 and 1; with a single byte, that byte is used three times. No
    // read leaves the record.
    if (size >= 16) {
      a = read64(size - 16);
      b = read64(size - 8);
    } else if (size >= 8) {
      a = read64(0);
      b = read64(size - 8);
    } else if (size >= 4) {
      a = read32(0);
      b = read32(size - 4);
    } else {
      a = uint64_t(p[0]) << 16 | uint64_t(p[size / 2]) << 8 | p[size - 1];
      b = 0;
    }
    acc ^= FoldedProduct(a ^ place, b ^ k1);
  }
  return FoldedProduct(acc ^ k2, uint64_t(size) ^ k3);
}

// Does not look for an equal record, so the caller must have tried Find first. The index must not
// be negative, since that marks a free slot.
void TcxContentIndex::Add(uint64_t hash, Integer index) {
  // The table stays at most half full, so the probe below always meets a free slot. With 16 slots
  // the eighth entry still fits and the ninth doubles the table to 32.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  size_t i = size_t(uint32_t(hash)) & mask_;
  while (slots_[i].Index >= 0) i = (i + 1) & mask_;
  slots_[i] = {uint32_t(hash), index};
  ++count_;
}

void TcxContentIndex::Grow() {
  // A slot's place comes from the hash's low half, which the tag keeps: the entries move to
  // the larger table without their records being hashed again.
  std::vector<TSlot> old;
  old.swap(slots_);
  // The size starts at 16 and only doubles, so it stays a power of two and size - 1 works as the
  // mask for wrapping a probe.
  size_t size = old.empty() ? 16 : old.size() * 2;
  slots_.assign(size, TSlot{0, -1});
  mask_ = size - 1;
  for (const TSlot& s : old) {
    if (s.Index < 0) continue;
    size_t i = size_t(s.Tag) & mask_;
    while (slots_[i].Index >= 0) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

void cxSetStyleFontName(TcxCacheCellStyle& style, const String& name) {
  // Styles are compared byte by byte, so leftovers of a longer earlier name would make two equal
  // styles look different.
  std::memset(style.FontName, 0, sizeof(style.FontName));
  size_t n = 0;
  while (n < name.size()) {
    size_t next = n;
    DecodeUtf8(name, next);
    // The name is cut before the first character that does not fit whole, so a multi-byte UTF-8
    // character is never split.
    if (next > size_t(cxExportFontNameSize)) break;
    n = next;
  }
  std::memcpy(style.FontName, name.data(), n);
}

String cxStyleFontName(const TcxCacheCellStyle& style) {
  // The length is bounded by the field because a name that fills it has no closing zero.
  return String(style.FontName, strnlen(style.FontName, sizeof(style.FontName)));
}

// ---------------------------------------------------------------------------------------------
// Process-wide state

namespace {

struct TcxExportState {
  TcxGetResourceStringProc getResString;
  TcxColorToRGBProc colorToRGB;
  bool isNativeColor = true;
  std::vector<TcxExportProviderClass> providers;
  // Managers by upper-cased file name. The list does not own them: each lives while a
  // provider holds it.
  std::map<String, TcxExportStyleManager*> managers;
  TcxCacheCellStyle defaultStyle{};
  String currencyFormat;
  TGraphicClass graphicClass = nullptr;
  Integer pictureCounter = 0;
  Integer textProviderCount = 0;
};

TcxExportState& State() {
  static TcxExportState state;
  return state;
}

// Names that differ only in case share a manager. The path is not resolved, so a relative and a
// full path to one file give two keys.
String ManagerKey(const String& fileName) { return AnsiUpperCase(fileName); }

}  // namespace

String cxGetResString(const TcxResourceStringRec& rec) {
  InitializeCxExport();
  auto& s = State();
  return s.getResString ? s.getResString(rec) : LoadReplaceableResString(rec);
}

void cxExportError(const TcxResourceStringRec& rec) { throw EcxExportData(cxGetResString(rec)); }

void cxExportError(const TcxResourceStringRec& rec, Integer value) {
  throw EcxExportData(Format(cxGetResString(rec), {value}));
}

// ---------------------------------------------------------------------------------------------
// Registry

bool TcxExport::RegisterProviderClass(TcxExportProviderClass providerClass) {
  InitializeCxExport();
  if (providerClass == nullptr) return false;
  auto& list = State().providers;
  // The first class registered for an export type keeps it; a later one for that type is refused
  // with false.
  for (TcxExportProviderClass c : list)
    if (c == providerClass || c->ExportType() == providerClass->ExportType()) return false;
  list.push_back(providerClass);
  return true;
}

TcxExportProviderClass TcxExport::GetProviderClassByType(Integer exportType) {
  InitializeCxExport();
  for (TcxExportProviderClass c : State().providers)
    if (c->ExportType() == exportType) return c;
  // This message marks its place with "%1", which is replaced as text instead of going through
  // Format.
  throw EcxExportData(StringReplace(cxGetResString(scxUnsupportedExport), "%1", IntToStr(exportType)));
}

std::shared_ptr<TcxCustomExportProvider> TcxExport::Provider(Integer exportType, const String& fileName) {
  return GetProviderClassByType(exportType)->Create(fileName);
}

// ---------------------------------------------------------------------------------------------
// Style manager

TcxExportStyleManager* TcxExportStyleManager::GetInstance(const String& fileName) {
  InitializeCxExport();
  auto& managers = State().managers;
  String key = ManagerKey(fileName);
  auto it = managers.find(key);
  if (it != managers.end()) {
    // A copy is registered because RegisterStyle writes HashCode into its argument, and the shared
    // default must stay as it is. The reference taken here is given back with Release.
    TcxCacheCellStyle style = State().defaultStyle;
    it->second->RegisterStyle(style);
    ++it->second->refCount_;
    return it->second;
  }
  auto* manager = new TcxExportStyleManager(fileName);
  managers[key] = manager;
  return manager;
}

Integer TcxExportStyleManager::RegisterStyle(TcxCacheCellStyle& style) {
  // The slot is fetched while the style's own hash is worked out: with many styles the table
  // is larger than the caches, and the wait is hidden behind that work.
  uint64_t hash = TcxContentIndex::Hash(&style, cxStyleKeySize);
  index_.Prefetch(hash);
  // Written before the style is stored, so the kept copy and the caller's record both carry the
  // hash, whether or not the style is new.
  style.HashCode = cxStyleHash(style);
  // The hash only narrows the search; the byte comparison decides, since different styles can
  // share a hash.
  Integer found = index_.Find(
      hash, [&](Integer i) { return std::memcmp(&styles_[size_t(i)], &style, cxStyleKeySize) == 0; });
  if (found >= 0) return found;
  // A new style's index is the count before it is added: with two styles held, the next gets 2.
  Integer index = Integer(styles_.size());
  styles_.push_back(style);
  index_.Add(hash, index);
  return index;
}

const TcxCacheCellStyle* TcxExportStyleManager::GetStyle(Integer index) const {
  if (index < 0 || index >= GetStyleCount()) cxExportError(scxInvalidStyleIndex, index);
  // The pointer leads into the manager's own list, so it must not be used after the manager is
  // gone.
  return &styles_[size_t(index)];
}

void TcxExportStyleManager::Release() {
  // The last release deletes the manager, so the caller must not touch it afterwards.
  if (--refCount_ > 0) return;
  auto& managers = State().managers;
  auto it = managers.find(ManagerKey(fileName_));
  // A set-up since this manager was made has emptied the list: then it is not there.
  if (it != managers.end() && it->second == this) managers.erase(it);
  delete this;
}

// ---------------------------------------------------------------------------------------------
// Set-up

String BuildCurrencyFormat(const TFormatSettings& settings) { return CurrencyFormatPattern(settings); }

void cxExportInit(TcxGetResourceStringProc getResString, TcxColorToRGBProc colorToRGB, bool isNativeColor) {
  InitializeCxExport();  // the unit start (its own call of this returns at once)
  auto& s = State();
  // The colour settings must be in place before the default style is built, because ExportColor
  // reads them.
  s.getResString = std::move(getResString);
  s.colorToRGB = std::move(colorToRGB);
  s.isNativeColor = isNativeColor;
  // Only the list is emptied. Managers still held by providers live on until their last Release,
  // while a new GetInstance for the same name makes a fresh one.
  s.managers.clear();

  TcxCacheCellStyle& d = s.defaultStyle;
  // Clears padding and unused bytes too, as they may take part in the byte comparison of styles.
  std::memset(&d, 0, sizeof(d));
  d.AlignText = catCenter;
  cxSetStyleFontName(d, "Tahoma");
  d.FontStyle = 0;
  d.FontColor = ExportColor(clBtnText);
  d.FontSize = 8;
  d.FontCharset = 0;
  for (TcxCellBorders& b : d.Borders) {
    b.IsDefault = 0;
    b.Width = 1;
    b.Color = ExportColor(clBtnShadow);
  }
  d.BrushStyle = cbsSolid;
  d.BrushBkColor = ExportColor(clWindow);
  d.BrushFgColor = 0;

  s.currencyFormat = BuildCurrencyFormat(FormatSettings);
}

void InitializeCxExport() {
  InitUnit(
      "cxExport",
      [] {
        State().graphicClass = TBitmap::StaticClass();
        cxExportInit(&LoadReplaceableResString, [](Integer c) { return Integer(ColorToRGB(c)); }, true);
      },
      [] {
        auto& s = State();
        s.providers.clear();
        s.managers.clear();
        s.currencyFormat.clear();
      });
}

Integer ExportColor(Integer color) {
  auto& s = State();
  Integer rgb = s.colorToRGB ? s.colorToRGB(color) : color;
  // The test is on the colour as given: only negative values, the system colours, have red and
  // blue swapped. A converted value of 0x123456 becomes 0x563412.
  if (!s.isNativeColor && color < 0)
    rgb = (rgb & Integer(0xFF00FF00)) | ((rgb & 0xFF) << 16) | ((rgb >> 16) & 0xFF);
  return rgb;
}

Integer CharsetToCodePage(Integer charset) {
  // Maps Windows font charsets to code pages, such as 204 (Russian) to 1251. Charsets not listed,
  // including 0, give 0, so callers must treat that as no particular code page.
  switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 130: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
  }
}

bool NeedsEncoding(const String& s, bool strict) {
  for (char ch : s) {
    // Plain char may be signed; without the cast, bytes above 127 could turn negative and slip
    // past the test.
    auto c = static_cast<unsigned char>(ch);
    if (c > 127) return true;
    if (strict) {
      // The range from '(' to ';' takes in the digits and common punctuation. Quotes, '&', '<',
      // '>' and '=' fall outside, so "a<b" needs encoding only when strict is set.
      bool safe = c == ' ' || c == '!' || (c >= '(' && c <= ';') || (c >= 'A' && c <= 'Z') || c == '_' ||
                  (c >= 'a' && c <= 'z');
      if (!safe) return true;
    }
  }
  return false;
}

const TcxCacheCellStyle& DefaultCellStyle() {
  InitializeCxExport();
  return State().defaultStyle;
}

const String& CurrencyFormat() {
  InitializeCxExport();
  return State().currencyFormat;
}

// ---------------------------------------------------------------------------------------------
// Pictures

TGraphicClass ExportGraphicClass() {
  InitializeCxExport();
  return State().graphicClass;
}

void SetExportGraphicClass(TGraphicClass graphicClass) {
  InitializeCxExport();
  State().graphicClass = graphicClass ? graphicClass : TBitmap::StaticClass();
}

void ConvertGraphic(TGraphic*& graphic) {
  TGraphicClass cls = ExportGraphicClass();
  // The check is on the export class, not the picture's own: with a bitmap or metafile class set,
  // pictures pass unconverted.
  if (graphic == nullptr || cls->InheritsFrom(TBitmap::StaticClass()) || cls->InheritsFrom(TMetafile::StaticClass()))
    return;
  std::unique_ptr<TGraphic> converted(static_cast<TGraphic*>(cls->Create()));
  try {
    converted->Assign(graphic);
  } catch (const Exception&) {
    return;  // the given picture stays
  }
  // The old picture is deleted only once the copy has succeeded. The caller must own it and go on
  // with the changed pointer.
  delete graphic;
  graphic = converted.release();
}

String GetCellGraphicFileName(const String& fileName, const String& ext) {
  auto& s = State();
  // For "out/report.html", extension "png" and counter 0 the name is
  // "out/report.images/report_0.png", with the platform's path delimiter before the last part.
  String name = ChangeFileExt(fileName, ".images") + PathDelim + ChangeFileExt(ExtractFileName(fileName), "") + "_" +
                IntToStr(s.pictureCounter) + "." + ext;
  ++s.pictureCounter;
  return name;
}

String GraphicToData(const String& fileName, TGraphic*& graphic) {
  ConvertGraphic(graphic);
  // Taken after the conversion so that the extension matches the format saved below. The picture
  // must not be null here.
  String name = GetCellGraphicFileName(fileName, GraphicExtension(graphic->ClassType()));
  TMemoryStream stream;
  graphic->SaveToStream(&stream);
  String data;
  data.reserve(4 + name.size() + size_t(stream.Size()));
  auto len = uint32_t(name.size());
  // The name's length goes first as four bytes, lowest first: 300 is stored as 2C 01 00 00.
  // DataToGraphic reads it back in the same order.
  for (int i = 0; i < 4; ++i) data += char((len >> (8 * i)) & 0xFF);
  data += name;
  data.append(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
  return data;
}

void DataToGraphic(const String& data, String& pictureFileName, String& bytes) {
  pictureFileName.clear();
  bytes.clear();
  if (data.size() < 4) return;
  uint32_t len = 0;
  for (int i = 0; i < 4; ++i) len |= uint32_t(static_cast<unsigned char>(data[size_t(i)])) << (8 * i);
  // A length beyond the data is cut to what is there: 10 bytes claiming a name of 50 give a name
  // of 6 and no picture bytes.
  len = std::min<uint32_t>(len, uint32_t(data.size() - 4));
  pictureFileName = data.substr(4, len);
  bytes = data.substr(4 + len);
}

void cxExportTextProviderCreated() {
  InitializeCxExport();
  ++State().textProviderCount;
}

void cxExportTextProviderDestroyed() {
  auto& s = State();
  // Picture numbers start again at 0 only when the last text provider is gone, so providers alive
  // together do not reuse each other's numbers.
  if (--s.textProviderCount <= 0) {
    s.textProviderCount = 0;
    s.pictureCounter = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Output

KORVAN_IMPLEMENT_CLASS(TFileStreamEx)

Int64 TcxBufferedStream::Write(const void* buffer, Int64 count) {
  Put(std::string_view(static_cast<const char*>(buffer), size_t(count)));
  return count;
}

Int64 TcxBufferedStream::Seek(Int64 offset, TSeekOrigin origin) {
  // Held bytes belong at the old position, so they must reach the target before it moves.
  Flush();
  return target_->Seek(offset, origin);
}

void TcxBufferedStream::Flush() {
  if (buffer_.empty()) return;
  target_->WriteBuffer(buffer_.data(), Int64(buffer_.size()));
  // Emptied only after the write returns; if that throws, the bytes are still held.
  buffer_.clear();
}

void cxWriteText(TStream* stream, std::string_view s) {
  // A buffered stream takes the text straight into its buffer; any other stream gets it through
  // WriteBuffer at once.
  if (auto* b = dynamic_cast<TcxBufferedStream*>(stream)) b->Put(s);
  else stream->WriteBuffer(s.data(), Int64(s.size()));
}

}  // namespace korvan

/*
 * Keeps the program's resources in one in-memory table, keyed by upper-cased name and type, and
 * builds streams, bitmaps and cursors from it. Entries must be registered before they are looked
 * up; the loaders open a TResourceStream, which raises EResNotFound for a missing one.
 */
#include "vcl/Resources.h"

#include <algorithm>
#include <map>
#include <vector>

#include "rtl/SysUtils.h"
#include "vcl/Consts.h"
#include "vcl/Graphics.h"

namespace korvan {

namespace {
std::map<std::pair<String, String>, String>& Table() {
  // Created on first use, so a registration during static initialisation works whatever the order
  // of the source files.
  static std::map<std::pair<String, String>, String> t;
  return t;
}
}  // namespace

void RegisterResource(const String& name, const String& type, const void* data, size_t size) {
  // The bytes are copied, zeros included. Registering the same name and type again replaces the
  // entry.
  Table()[{UpperCase(name), UpperCase(type)}] = String(static_cast<const char*>(data), size);
}

bool FindResourceData(const String& name, const String& type, String& bytes) {
  auto it = Table().find({UpperCase(name), UpperCase(type)});
  if (it == Table().end()) return false;
  bytes = it->second;
  return true;
}

bool ResourceExists(const String& name, const String& type) { return Table().count({UpperCase(name), UpperCase(type)}) != 0; }

KORVAN_IMPLEMENT_CLASS(TResourceStream)

TResourceStream::TResourceStream(const String& name, const String& type) {
  if (!FindResourceData(name, type, data_)) throw EResNotFound(Format(vcl_consts::SResNotFound, {name}));
  // The stream reads from its own copy, so data_ must stay unchanged for the stream's lifetime.
  SetPointer(data_.data(), Int64(data_.size()));
}

Int64 TResourceStream::Write(const void*, Int64) { throw EStreamError("Can't write to a read-only resource stream"); }

void LoadBitmapResource(TBitmap* bitmap, const String& name) {
  TResourceStream s(name, RT_BITMAP_NAME);
  bitmap->LoadFromStream(&s);
}

HCURSOR LoadCursorResource(const String& name, Integer hotX, Integer hotY) {
  TResourceStream s(name, RT_CURSOR_NAME);
  TBitmap b(kStandalone);
  b.LoadFromStream(&s);
  std::vector<uint32_t> pixels(size_t(b.Width()) * size_t(b.Height()));
  for (Integer y = 0; y < b.Height(); ++y) {
    auto* row = static_cast<const uint32_t*>(b.ScanLine(y));
    // Rows are copied one by one into a tightly packed array, four bytes per pixel.
    std::copy(row, row + b.Width(), pixels.begin() + ptrdiff_t(y) * b.Width());
  }
  return CreateCursorFromPixels(b.Width(), b.Height(), pixels.data(), hotX, hotY);
}

}  // namespace korvan

// Global memory blocks and the clipboard. Text is UTF-8 in CF_TEXT and UTF-16 in
// CF_UNICODETEXT; the backend's clipboard carries the text to other programs.
#include <cstring>
#include <map>
#include <unordered_set>

#include "rtl/SysUtils.h"
#include "rtl/System.h"
#include "user/WinInternal.h"

namespace korvan {

namespace {

// A memory block. Its HGLOBAL is the address of this record, not of the bytes, which GlobalLock
// hands out.
struct TGlobal {
  std::vector<uint8_t> data;
  int locks = 0;
};

std::unordered_set<TGlobal*>& Globals() {
  static std::unordered_set<TGlobal*> s;
  return s;
}

// Looks the handle up by address among the live blocks before anything is read through it, so a
// freed or foreign handle gives null.
TGlobal* G(HGLOBAL h) {
  auto* g = static_cast<TGlobal*>(h);
  return Globals().count(g) ? g : nullptr;
}

struct TClipboard {
  bool open = false;
  HWND openedBy = nullptr;
  HWND owner = nullptr;
  // Set by EmptyClipboard and SetClipboardData; tells CloseClipboard that the backend's clipboard
  // needs the new text.
  bool changed = false;
  std::map<UINT, HANDLE> data;
  std::map<String, UINT> formats;
};

TClipboard& CB() {
  static TClipboard c;
  return c;
}

// Bitmaps are GDI objects and go to DeleteObject; data of every other format is treated as a
// global block.
void FreeData(UINT format, HANDLE h) {
  if (!h) return;
  if (format == CF_BITMAP)
    DeleteObject(static_cast<HGDIOBJ>(h));
  else
    GlobalFree(h);
}

// At the end of the program the data still on the clipboard is freed, so that leak
// checkers see nothing left; later use starts the unit again.
void FreeClipboardAtEnd() {
  auto& c = CB();
  for (auto& p : c.data) FreeData(p.first, p.second);
  c.data.clear();
  c.open = false;
  c.openedBy = c.owner = nullptr;
  c.changed = false;
}

// Called whenever the clipboard takes data.
void StartClipboardUnit() { InitUnit("user.Clipboard", [] {}, FreeClipboardAtEnd); }

HGLOBAL MakeGlobal(const void* bytes, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  if (h && n) memcpy(G(h)->data.data(), bytes, n);
  return h;
}

// The text on the clipboard as UTF-8, from whichever text format is there.
bool TextOnClipboard(String& out) {
  auto& c = CB();
  auto it = c.data.find(CF_TEXT);
  if (it != c.data.end() && G(it->second)) {
    TGlobal* g = G(it->second);
    // The text ends at the first zero byte, or at the end of the block if it holds none.
    out.assign(reinterpret_cast<const char*>(g->data.data()), strnlen(reinterpret_cast<const char*>(g->data.data()), g->data.size()));
    return true;
  }
  it = c.data.find(CF_UNICODETEXT);
  if (it != c.data.end() && G(it->second)) {
    TGlobal* g = G(it->second);
    // Halving the size drops an odd last byte. The zero added next ends the text even when the
    // block has no terminator, and the conversion stops at the first zero.
    std::u16string s(reinterpret_cast<const char16_t*>(g->data.data()), g->data.size() / 2);
    s.push_back(0);
    out = UTF8Encode(WideString(s.c_str()));
    return true;
  }
  // Other programs' text counts only while nothing is held here: with just a bitmap on the
  // clipboard there is no text.
  if (c.data.empty() && Backend()) return Backend()->GetClipboardText(out);
  return false;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  if (bytes > (size_t(1) << 31)) return nullptr;
  auto* g = new TGlobal;
  g->data.assign(bytes, 0);
  (void)flags;
  Globals().insert(g);
  return g;
}

void* GlobalLock(HGLOBAL mem) {
  TGlobal* g = G(mem);
  if (!g) return nullptr;
  ++g->locks;
  // An empty block has no bytes to point at, so the record's own address stands in to tell success
  // from failure. Nothing may be written through it.
  return g->data.empty() ? static_cast<void*>(g) : g->data.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  TGlobal* g = G(mem);
  if (!g || g->locks == 0) return FALSE;
  // TRUE means the block is still locked. After two locks the first unlock gives TRUE and the
  // second FALSE, the same answer as for a block that was not locked.
  return --g->locks > 0;
}

size_t GlobalSize(HGLOBAL mem) {
  TGlobal* g = G(mem);
  return g ? g->data.size() : 0;
}

// Null means success; an unknown handle is returned unchanged.
HGLOBAL GlobalFree(HGLOBAL mem) {
  TGlobal* g = G(mem);
  if (!g) return mem;
  Globals().erase(g);
  delete g;
  return nullptr;
}

BOOL OpenClipboard(HWND owner) {
  auto& c = CB();
  if (c.open) return FALSE;
  c.open = true;
  c.openedBy = owner;
  c.changed = false;
  return TRUE;
}

BOOL CloseClipboard() {
  auto& c = CB();
  if (!c.open) return FALSE;
  c.open = false;
  // Only text goes to the backend, once per open and close, however many formats were set.
  if (c.changed && Backend()) {
    String text;
    if (TextOnClipboard(text)) Backend()->SetClipboardText(text);
  }
  c.changed = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  auto& c = CB();
  if (!c.open) return FALSE;
  for (auto& p : c.data) FreeData(p.first, p.second);
  c.data.clear();
  // Emptying, not opening, is what makes the opening window the owner.
  c.owner = c.openedBy;
  c.changed = true;
  return TRUE;
}

// On success the clipboard owns the data: replacing it, emptying the clipboard or the end of the
// program frees it, so the caller must not. Setting the same handle again under its format does
// not free it.
HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto& c = CB();
  if (!c.open || !format) return nullptr;
  auto it = c.data.find(format);
  if (it != c.data.end() && it->second != data) FreeData(format, it->second);
  StartClipboardUnit();
  c.data[format] = data;
  // One text format stands for the other.
  if (format == CF_TEXT) {
    // The other format would hold the previous text, so it is dropped; GetClipboardData makes it
    // again from the new text on request.
    auto u = c.data.find(CF_UNICODETEXT);
    if (u != c.data.end()) FreeData(CF_UNICODETEXT, u->second), c.data.erase(u);
  } else if (format == CF_UNICODETEXT) {
    auto t = c.data.find(CF_TEXT);
    if (t != c.data.end()) FreeData(CF_TEXT, t->second), c.data.erase(t);
  }
  c.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  auto& c = CB();
  if (!c.open) return nullptr;
  auto it = c.data.find(format);
  if (it != c.data.end()) return it->second;
  if (format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT) {
    String text;
    if (!TextOnClipboard(text)) return nullptr;
    HGLOBAL h;
    if (format == CF_UNICODETEXT) {
      std::u16string w = UTF8Decode(text);
      w.push_back(0);
      // The size includes the terminator: "ab" is three units, 6 bytes.
      h = MakeGlobal(w.data(), w.size() * 2);
    } else {
      h = MakeGlobal(text.c_str(), text.size() + 1);
    }
    // Kept with the clipboard so that it is freed with the rest.
    if (h) {
      StartClipboardUnit();
      c.data[format] = h;
    }
    return h;
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  auto& c = CB();
  if (c.data.count(format)) return TRUE;
  bool text = format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
  if (text && (c.data.count(CF_TEXT) || c.data.count(CF_UNICODETEXT))) return TRUE;
  if (text && c.data.empty() && Backend()) {
    String s;
    return Backend()->GetClipboardText(s) && !s.empty();
  }
  return FALSE;
}

int CountClipboardFormats() { return int(CB().data.size()); }

UINT EnumClipboardFormats(UINT format) {
  auto& c = CB();
  if (!c.open) return 0;
  // The map is ordered by format number, so 0 starts at the lowest and each answer passed back
  // gives the next higher one.
  auto it = format ? c.data.upper_bound(format) : c.data.begin();
  return it == c.data.end() ? 0 : it->first;
}

UINT RegisterClipboardFormat(const char* name) {
  if (!name || !*name) return 0;
  auto& f = CB().formats;
  auto it = f.find(name);
  if (it != f.end()) return it->second;
  // Names are not removed, so the count gives a new number each time: the first name gets 0xC000,
  // the third 0xC002.
  UINT id = UINT(0xC000 + f.size());
  f[name] = id;
  return id;
}

HWND GetClipboardOwner() { return wm::Valid(CB().owner); }

bool SetClipboardText(const String& utf8) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL h = MakeGlobal(utf8.c_str(), utf8.size() + 1);
  bool ok = h && SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  return ok;
}

bool GetClipboardText(String& utf8) {
  if (!OpenClipboard(nullptr)) return false;
  String s;
  bool ok = TextOnClipboard(s);
  CloseClipboard();
  // The caller's string is left alone when there is no text.
  if (ok) utf8 = s;
  return ok;
}

}  // namespace korvan

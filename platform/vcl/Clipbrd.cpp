/*
 * Puts text and pictures on the system clipboard and reads them back through one shared object.
 * Assign offers a graphic in several formats within one open, and AssignTo tries those that suit
 * the destination in turn, with the plain bitmap last. Open and Close nest by a counter, so each
 * Open needs its Close; AssignTo closes before it throws its own exceptions.
 */
#include "vcl/Clipbrd.h"

#include <cstring>

#include "vcl/Consts.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TClipboard)

TClipboard* Clipboard() {
  static TClipboard c;
  return &c;
}

void TClipboard::Open() {
  // Only the outermost call reaches the system: Open, Open, Close, Close opens once and closes
  // once.
  if (openCount_++ == 0) OpenClipboard(nullptr);
}

void TClipboard::Close() {
  // A surplus Close is ignored, so the count cannot fall below zero.
  if (openCount_ > 0 && --openCount_ == 0) CloseClipboard();
}

String TClipboard::AsText() {
  String s;
  if (!GetClipboardText(s)) return {};
  return s;
}

void TClipboard::SetAsText(const String& v) { SetClipboardText(v); }

bool TClipboard::HasFormat(UINT format) { return IsClipboardFormatAvailable(format) != FALSE; }

Integer TClipboard::FormatCount() { return CountClipboardFormats(); }

void TClipboard::Clear() {
  Open();
  EmptyClipboard();
  Close();
}

UINT CF_PICTURE() {
  // The system returns the same number for the same name, so programs that register this name
  // share the format.
  static const UINT format = RegisterClipboardFormat("Korvan Picture");
  return format;
}

namespace {
HGLOBAL GlobalOf(const String& bytes) {
  // SetClipboardData needs movable memory, which has to be locked to get a pointer. The system
  // owns the block once it accepts it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (h && !bytes.empty()) {
    memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  return h;
}
bool BytesOf(UINT format, String& bytes) {
  // The handle stays the clipboard's: its bytes are copied out while the clipboard is open, and it
  // is not freed.
  HGLOBAL h = GetClipboardData(format);
  if (!h) return false;
  const size_t n = GlobalSize(h);
  const void* p = GlobalLock(h);
  bytes.assign(static_cast<const char*>(p), n);
  GlobalUnlock(h);
  return true;
}
}  // namespace

void TClipboard::Assign(TPersistent* source) {
  TBitmap copy(kStandalone);
  TGraphic* graphic = nullptr;
  if (auto* p = dynamic_cast<TPicture*>(source)) {
    // A picture without a graphic leaves the clipboard as it was.
    if (!p->Graphic()) return;
    graphic = p->Graphic();
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    graphic = g;
  } else {
    TPersistent::Assign(source);
    return;
  }
  copy.Assign(graphic);
  TPicture picture(kStandalone);
  picture.SetGraphic(graphic);
  TStringStream data;
  // Written before the clipboard is opened, so an exception here leaves the old content in place.
  picture.WriteData(data);
  auto* metafile = dynamic_cast<TMetafile*>(graphic);
  Open();
  EmptyClipboard();
  // The handle is released from the copy because the system takes it over; otherwise the copy's
  // destructor would delete a bitmap the clipboard uses.
  SetClipboardData(CF_BITMAP, copy.ReleaseHandle());
  SetClipboardData(CF_PICTURE(), GlobalOf(data.DataString()));
  if (metafile && !metafile->FileBytes().empty())
    SetClipboardData(CF_METAFILEPICT, GlobalOf(metafile->FileBytes()));
  Close();
}

void TClipboard::AssignTo(TPersistent* dest) {
  auto* picture = dynamic_cast<TPicture*>(dest);
  Open();
  String bytes;
  if (picture && BytesOf(CF_PICTURE(), bytes)) {
    Close();
    TStringStream s(bytes);
    picture->ReadData(s);
    return;
  }
  auto* metafile = dynamic_cast<TMetafile*>(dest);
  if ((picture || metafile) && BytesOf(CF_METAFILEPICT, bytes)) {
    Close();
    if (metafile) {
      metafile->LoadFromBytes(bytes);
      return;
    }
    TMetafile m(kStandalone);
    m.LoadFromBytes(bytes);
    picture->SetGraphic(&m);
    return;
  }
  // A bitmap can't fill a metafile, so the search ends here for one.
  if (metafile) {
    Close();
    throw EInvalidGraphic(vcl_consts::SUnknownClipboardFormat);
  }
  auto bmp = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  TBitmap tmp(kStandalone);
  if (bmp) {
    // The clipboard keeps its bitmap: draw a copy.
    BITMAP info;
    GetObject(bmp, sizeof info, &info);
    tmp.SetSize(info.bmWidth, info.bmHeight);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ o = SelectObject(src, bmp);
    BitBlt(tmp.Canvas()->Handle(), 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
    // The clipboard's bitmap has to be out of the device context before that is deleted.
    SelectObject(src, o);
    DeleteDC(src);
  }
  Close();
  if (!bmp) throw EInvalidGraphic(vcl_consts::SUnknownClipboardFormat);
  if (picture) picture->SetGraphic(&tmp);
  else if (auto* b = dynamic_cast<TBitmap*>(dest)) b->Assign(&tmp);
  else TPersistent::AssignTo(dest);
}

}  // namespace korvan

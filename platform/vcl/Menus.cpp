/*
 * Implements a tree of menu items, the menu component that holds its root item, and a popup menu
 * that runs its own modal message loop. Popup opens one TMenuWindow per open level, keeps them in
 * a stack from the top level to the deepest submenu, and handles mouse and keyboard messages
 * itself instead of dispatching them. Closing is a request: windows and handlers only set
 * closeRequested_, and the loop ends when it reads that flag. The chosen item is clicked after the
 * windows are gone. Weak references guard the steps that follow handlers, since a handler may free
 * the menu.
 */
#include "vcl/Menus.h"

#include <algorithm>

#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Consts.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

namespace korvan {

// ---- hotkeys -------------------------------------------------------------------------------

String StripHotkey(const String& caption) {
  // Drops a single '&' and turns '&&' into one '&', so "Save && E&xit" becomes "Save & Exit". An
  // '&' at the very end has nothing to mark and is dropped as well.
  String r;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        r += '&';
        ++i;
      }
      continue;
    }
    r += caption[i];
  }
  return r;
}

// The first '&' that is not doubled decides: "Save && E&xit" gives 'x', and "A && B" gives 0. The
// loop stops one byte before the end, so a trailing '&' yields no hotkey. The character is decoded
// from UTF-8, and only ASCII is lowered.
char32_t GetHotkey(const String& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    size_t pos = i + 1;
    char32_t c = DecodeUtf8(caption, pos);
    if (c < 128) c = char32_t(std::tolower(int(c)));
    return c;
  }
  return 0;
}

// Both sides are lowered within ASCII only, so a hotkey beyond ASCII must match exactly. The test
// for 0 keeps a caption without a hotkey from matching character 0.
bool IsAccel(char32_t ch, const String& caption) {
  char32_t h = GetHotkey(caption);
  if (ch < 128) ch = char32_t(std::tolower(int(ch)));
  return h != 0 && h == ch;
}

// ---- menu items ----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TMenuItem) {
  p.Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck);
  // Reading Bitmap creates an empty picture, so whether it is stored is asked of HasBitmap, which
  // looks without creating one.
  p.Object("Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap, TBitmap::StaticClass()).Stored(&TMenuItem::HasBitmap);
  p.Str("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked);
  p.Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault);
  // The Default values here and below repeat the member initialisers in the class (enabled and
  // visible true, image index -1, the rest 0). Change both together.
  p.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  p.Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  p.Str("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  p.Int("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  p.Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem);
  p.Int("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  p.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
  p.Event("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Made on first read, also on a const item, which is why bitmap_ is mutable. Code that only wants
// to know whether there is a picture should call HasBitmap.
TBitmap* TMenuItem::Bitmap() const {
  if (!bitmap_) bitmap_ = MakeOwned<TBitmap>(*const_cast<TMenuItem*>(this));
  return bitmap_.get();
}

void TMenuItem::SetBitmap(TBitmap* v) {
  if (!v) {
    bitmap_.reset();
    return;
  }
  Bitmap()->Assign(v);
}

// Frees the children from the back. Each child is taken out of items_ and loses its parent_ before
// Free, so its own destructor does not call Remove on the list being emptied here. Last, the item
// leaves its own parent, so no dangling pointer stays in that list.
TMenuItem::~TMenuItem() {
  while (!items_.empty()) {
    TMenuItem* i = items_.back();
    items_.pop_back();
    i->parent_ = nullptr;
    i->Free();
  }
  if (parent_) parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(Integer i) const {
  if (i < 0 || i >= Count()) throw EMenuError(vcl_consts::SMenuIndexError);
  return items_[size_t(i)];
}

// An item can sit under one parent only, so one that still has a parent is refused; take it out
// with Remove or Delete first. An index outside 0..Count() appends instead of raising an error.
void TMenuItem::Insert(Integer index, TMenuItem* item) {
  if (item->parent_) throw EMenuError(vcl_consts::SMenuReinserted);
  if (index < 0 || index > Count()) index = Count();
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// Only detaches the item: it is not freed and may be inserted elsewhere. Clear, by contrast, frees
// the children. Items() raises EMenuError for a bad index before the erase.
void TMenuItem::Delete(Integer index) {
  TMenuItem* i = Items(index);
  items_.erase(items_.begin() + index);
  i->parent_ = nullptr;
}

void TMenuItem::Remove(TMenuItem* item) {
  Integer i = IndexOf(item);
  if (i < 0) throw EMenuError(vcl_consts::SMenuNotFound);
  Delete(i);
}

void TMenuItem::Clear() {
  while (!items_.empty()) {
    TMenuItem* i = items_.back();
    items_.pop_back();
    i->parent_ = nullptr;
    i->Free();
  }
}

Integer TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : Integer(it - items_.begin());
}

// Looks at direct children only, not at submenus. Hotkey marks are stripped from both captions and
// case is ignored, so "open" finds "&Open". With duplicates the first one wins.
TMenuItem* TMenuItem::Find(const String& caption) const {
  String want = StripHotkey(caption);
  for (TMenuItem* i : items_)
    if (SameText(StripHotkey(i->caption_), want)) return i;
  return nullptr;
}

// Only the root item of a menu has menu_ set, so the walk goes up to the item without a parent. An
// item in a tree that belongs to no menu gives nullptr.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // Checking a radio item unchecks the siblings with the same GroupIndex. Their fields are written
  // directly, which avoids a recursive call for each. Unchecking a radio item checks no other, so
  // a group can end up with none checked.
  if (v && radioItem_ && parent_) {
    for (TMenuItem* s : parent_->items_)
      if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_) s->checked_ = false;
  }
}

// A disabled item ignores the click. AutoCheck flips the mark before OnClick runs, so the handler
// already sees the new state.
void TMenuItem::Click() {
  if (!enabled_) return;
  if (autoCheck_) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

// The root item is an internal detail of the menu, so a top-level item reports the menu itself as
// its parent component. SetParentComponent does the reverse and adds to the menu's root item.
TComponent* TMenuItem::GetParentComponent() const {
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* value) {
  // The item has to leave its old parent first, as Insert refuses an item that still has one. A
  // value that is neither a menu nor a menu item, nullptr included, leaves the item detached.
  if (parent_) parent_->Remove(this);
  if (auto* m = dynamic_cast<TMenu*>(value)) m->Items()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(value)) i->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TMenuItem* i : items_)
    if (i->Owner() == root) proc(i);
}

// ---- menus ---------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TMenu) {
  p.Object("Images", &TMenu::Images, &TMenu::SetImages, TCustomImageList::StaticClass());
}

// The root item has no owner component, so the menu frees it itself in its destructor. Setting
// menu_ on it is what lets GetParentMenu find the menu from any depth.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() { items_->Free(); }

// The free notification tells the menu when the image list goes away, and Notification then clears
// images_. The old list is deregistered first.
void TMenu::SetImages(TCustomImageList* v) {
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v) v->FreeNotification(this);
}

void TMenu::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op == opRemove && c == images_) images_ = nullptr;
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) { items_->GetChildren(proc, root); }

// Searches the whole tree with an explicit stack. The children of one item are compared before any
// of their submenus is entered. Shortcut 0 means none and is the default of each item, so a search
// for 0 finds nothing.
TMenuItem* TMenu::FindItemByShortCut(TShortCut sc) const {
  std::vector<TMenuItem*> stack{items_};
  while (!stack.empty()) {
    TMenuItem* i = stack.back();
    stack.pop_back();
    for (Integer k = 0; k < i->Count(); ++k) {
      TMenuItem* c = i->Items(k);
      if (c->ShortCut() == sc && sc != 0) return c;
      stack.push_back(c);
    }
  }
  return nullptr;
}

bool TMenu::IsShortCut(Word key, TShiftState shift) {
  TShortCut sc = ::korvan::ShortCut(key, shift);
  TMenuItem* i = FindItemByShortCut(sc);
  if (!i) return false;
  // The item and each of its ancestors must be enabled and visible: a shortcut inside a disabled
  // submenu does nothing. Only the item found first is considered.
  for (TMenuItem* p = i; p; p = p->Parent())
    if (!p->Enabled() || !p->Visible()) return false;
  i->Click();
  return true;
}

// ---- menu window ---------------------------------------------------------------------------

// One level of an open popup menu.
class TMenuWindow : public TCustomControl {
 public:
  TMenuWindow(TPopupMenu* menu, TMenuItem* item) : TCustomControl(nullptr), menu_(menu), menuAlive_(menu), item_(item) {
    color_ = clMenu;
    brush_->SetColor(color_);
    parentFont_ = false;
    visible_ = false;
  }

  TMenuItem* Item() const { return item_; }
  Integer Selected() const { return selected_; }

  // Text of height 13 gives max(13 + 6, 19) = 19 pixels, and a bitmap 20 high raises that to 24.
  // Measure and ItemRect both use this height, so the window size and the rows agree.
  static Integer ItemHeight(TMenuItem* i, Integer textHeight) {
    if (i->IsLine()) return 8;
    return std::max({textHeight + 6, 19, i->HasBitmap() ? i->Bitmap()->Height() + 4 : 0});
  }

  void Measure() {
    Integer textH = MeasureText("Xg").cy;
    Integer w = 0, h = 0, scW = 0;
    for (Integer k = 0; k < item_->Count(); ++k) {
      TMenuItem* i = item_->Items(k);
      if (!i->Visible()) continue;
      h += ItemHeight(i, textH);
      w = std::max(w, MeasureText(StripHotkey(i->Caption())).cx);
      if (i->ShortCut()) scW = std::max(scW, MeasureText(ShortCutToText(i->ShortCut())).cx);
    }
    // The extra width is 24 pixels before the text, 20 after it for the submenu arrow, and 4 for
    // the edges. With a widest caption of 80 and a widest shortcut of 40 the window is 80 + 56 +
    // 24 + 20 + 4 = 184 wide. The 4 added to the height are the 2 pixels above the first row and
    // below the last.
    SetBounds(left_, top_, w + (scW ? scW + 16 : 0) + 24 + 20 + 4, h + 4);
  }

  // The index counts hidden items too, as TMenuItem::Items does, but hidden ones take no space. A
  // hidden or unknown index gives an empty rectangle.
  TRect ItemRect(Integer index) {
    Integer textH = MeasureText("Xg").cy;
    Integer y = 2;
    for (Integer k = 0; k < item_->Count(); ++k) {
      TMenuItem* i = item_->Items(k);
      if (!i->Visible()) continue;
      Integer ih = ItemHeight(i, textH);
      if (k == index) return Rect(2, y, width_ - 2, y + ih);
      y += ih;
    }
    return {};
  }

  Integer ItemAt(TPoint client) {
    for (Integer k = 0; k < item_->Count(); ++k)
      if (item_->Items(k)->Visible() && ItemRect(k).Contains(client)) return k;
    return -1;
  }

  void Select(Integer index) {
    if (index == selected_) return;
    selected_ = index;
    Invalidate();
  }

  // The next selectable item after `from` in a direction, wrapping around.
  Integer NextSelectable(Integer from, int dir) {
    Integer n = item_->Count();
    if (n == 0) return -1;
    Integer i = from;
    for (Integer k = 0; k < n; ++k) {
      i = (i + dir + n) % n;
      // With nothing selected, Down starts at the first item and Up at the last. For three items,
      // Up from -1 would otherwise compute (-1 - 1 + 3) % 3 = 1 and start in the middle. Disabled
      // items can be selected; lines and hidden items are skipped.
      if (from < 0 && k == 0) i = dir > 0 ? 0 : n - 1;
      TMenuItem* it = item_->Items(i);
      if (it->Visible() && !it->IsLine()) return i;
    }
    return -1;
  }

  void ShowAt(TPoint p) {
    Measure();
    TRect area = Screen->WorkAreaRect();
    // Shifts the menu back into the work area: with a right edge of 1920 and a width of 184, x =
    // 1800 becomes 1736. The max keeps the left and top edges on screen when the menu is larger
    // than the area.
    if (p.X + width_ > area.Right) p.X = std::max(area.Left, area.Right - width_);
    if (p.Y + height_ > area.Bottom) p.Y = std::max(area.Top, area.Bottom - height_);
    SetBounds(p.X, p.Y, width_, height_);
    HWND h = Handle();
    // Shown without activation, so the window the user was working in stays the active one.
    SetWindowPos(h, HWND_TOPMOST, p.X, p.Y, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    visible_ = true;
    // While open the menu has the keyboard: Alt+F4 and a close of a window of the program close it.
    HoldKeyboard(h);
    UpdateWindow(h);
  }

 protected:
  // Another program became active (a click on it, the window manager's activation): the menu
  // closes, as on Escape, and lets go of the keyboard.
  void WndProc(TMessage& m) override {
    // CloseMenu only sets a flag for Popup's loop, so this window still exists for the inherited
    // call below. The weak reference covers a menu that was freed while its windows were open.
    if (m.Msg == WM_ACTIVATEAPP && m.WParam == 0)
      if (TPopupMenu* menu = menuAlive_.Get()) menu->CloseMenu();
    TCustomControl::WndProc(m);
  }

  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    p.WndParent = nullptr;
    p.WinClassName = "TMenuWindow";
  }

  void Paint() override {
    TCanvas* c = Canvas();
    c->Font()->Assign(Screen->MenuFont());
    TRect all = ClientRect();
    c->Brush()->SetColor(clMenu);
    c->FillRect(all);
    for (Integer k = 0; k < item_->Count(); ++k) {
      TMenuItem* i = item_->Items(k);
      if (!i->Visible()) continue;
      TRect r = ItemRect(k);
      if (i->IsLine()) {
        TRect line(r.Left + 1, r.Top + 3, r.Right - 1, r.Top + 5);
        DrawEdge(c->Handle(), &line, EDGE_ETCHED, BF_TOP);
        continue;
      }
      bool sel = k == selected_;
      c->Brush()->SetColor(sel ? clHighlight : clMenu);
      c->FillRect(r);
      c->Brush()->SetStyle(bsClear);
      c->Font()->SetColor(!i->Enabled() ? clGrayText : sel ? clHighlightText : clMenuText);
      if (i->Default()) c->Font()->SetStyle({fsBold});
      else c->Font()->SetStyle({});
      // Taken after the colour was chosen for a disabled, selected or plain item, so the mark and
      // the arrow match the text.
      TColor ink = c->Font()->Color();
      // One indicator is drawn at most: the check mark or bullet first, then an image from the
      // menu's list, then the item's own bitmap.
      if (i->Checked()) {
        // A check mark or a bullet in the item's text colour.
        Integer cx = r.Left + 10, cy = r.Top + r.Height() / 2;
        c->Pen()->SetColor(ink);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(ink);
        if (i->RadioItem()) {
          c->Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
        } else {
          // The same three-point line is drawn twice, one pixel apart, which makes the check mark
          // two pixels thick.
          for (Integer d = 0; d < 2; ++d) c->Polyline({{cx - 4, cy - 1 + d}, {cx - 2, cy + 1 + d}, {cx + 3, cy - 4 + d}});
        }
        c->Brush()->SetStyle(bsClear);
      } else if (i->ImageIndex() >= 0 && menu_->Images()) {
        menu_->Images()->Draw(c, r.Left + 2, r.Top + (r.Height() - menu_->Images()->Height()) / 2, i->ImageIndex(), i->Enabled());
      } else if (i->HasBitmap()) {
        TBitmap* b = i->Bitmap();
        c->Draw(r.Left + 2, r.Top + (r.Height() - b->Height()) / 2, b);
      }
      TRect tr(r.Left + 22, r.Top, r.Right - 20, r.Bottom);
      String text = i->Caption();
      c->TextRect(tr, text, {tfLeft, tfVerticalCenter, tfSingleLine});
      if (i->ShortCut()) {
        String sc = ShortCutToText(i->ShortCut());
        c->TextRect(tr, sc, {tfRight, tfVerticalCenter, tfSingleLine});
      }
      if (i->Count() > 0) {
        // The submenu arrow, in the item's text colour.
        Integer ax = r.Right - 10, ay = r.Top + r.Height() / 2;
        c->Pen()->SetColor(ink);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(ink);
        c->Polygon({{ax - 2, ay - 4}, {ax + 2, ay}, {ax - 2, ay + 4}});
      }
      // The text was drawn with a clear brush. It must be solid again before the next row fills
      // its background.
      c->Brush()->SetStyle(bsSolid);
    }
  }

  // The whole window, border included, counts as client area, so the system starts no moving or
  // sizing of its own on it.
  void WMNCHitTest(TMessage& m) override { m.Result = HTCLIENT; }

 private:
  TSize MeasureText(const String& s) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Screen->MenuFont()->Handle());
    SIZE sz;
    GetTextExtentPoint32(dc, s.data(), int(s.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return sz;
  }

  TPopupMenu* menu_;
  TWeakRef<TPopupMenu> menuAlive_;  // (a handler may free the menu while its windows are open)
  TMenuItem* item_;
  Integer selected_ = -1;
};

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TPopupMenu) {
  p.Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
  p.Event("OnPopup", &TPopupMenu::OnPopup);
  p.Event("OnClose", &TPopupMenu::OnClose);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

void TPopupMenu::CloseMenu() { closeRequested_ = true; }

void TPopupMenu::Popup(Integer x, Integer y) {
  // A second call while the menu is open, for example from a handler run by the loop, does
  // nothing. OnPopup comes next and may add or hide items, which is why visibility is checked
  // after it.
  if (tracking_) return;
  if (OnPopup) OnPopup(this);
  bool anyVisible = false;
  for (Integer k = 0; k < items_->Count(); ++k) anyVisible |= items_->Items(k)->Visible();
  if (!anyVisible) return;

  TWeakRef<TPopupMenu> self(this);
  tracking_ = true;
  closeRequested_ = false;
  TMenuItem* chosen = nullptr;
  std::vector<TMenuWindow*> levels;
  // levels and windows_ hold the same windows in the same order and must shrink together. A window
  // leaves both lists before it is freed.
  auto closeFrom = [&](size_t level) {
    while (levels.size() > level) {
      TMenuWindow* w = levels.back();
      levels.pop_back();
      windows_.pop_back();
      w->Free();
    }
  };
  // The windows go with the menu, or on their own when a handler freed the menu meanwhile.
  auto closeAll = [&] {
    if (self && !IsFreed()) {
      closeFrom(0);
      tracking_ = false;
      return;
    }
    // The menu is gone, and windows_ with it, so only the local list may be used here.
    while (!levels.empty()) {
      levels.back()->Free();
      levels.pop_back();
    }
  };
  auto openLevel = [&](TMenuItem* item, TPoint at) {
    auto* w = new TMenuWindow(this, item);
    levels.push_back(w);
    windows_.push_back(w);
    w->ShowAt(at);
    // The capture stays with the top-level window, because deeper ones come and go. With it,
    // clicks outside the menu also reach the loop and can close it.
    SetCapture(levels.front()->Handle());
  };
  auto openSub = [&](size_t level, Integer index) {
    TMenuWindow* w = levels[level];
    TMenuItem* it = w->Item()->Items(index);
    // Deeper levels are closed even if the new item has no submenu, so moving to a plain item
    // folds the submenu next to it. The new window starts 2 pixels above the row, which makes up
    // for the margin above its own first row.
    closeFrom(level + 1);
    if (it->Count() == 0 || !it->Enabled()) return;
    TRect r = w->ItemRect(index);
    TPoint p = w->ClientToScreen({r.Right, r.Top - 2});
    openLevel(it, p);
  };
  // Only an enabled item without children can be chosen. For a line, a disabled item or a submenu
  // nothing is set and the menu stays open.
  auto choose = [&](TMenuItem* it) {
    if (it->Enabled() && !it->IsLine() && it->Count() == 0) {
      chosen = it;
      closeRequested_ = true;
    }
  };

  if (Application) {
    Application->ModalStarted();
    Application->SetMenuTracking(true);
  }
  {
    // The cleanup runs however the loop is left, also by an exception. It releases the capture and
    // ends the modal state before the windows are freed.
    Finally end{[&] {
      ReleaseCapture();
      if (Application) {
        Application->SetMenuTracking(false);
        Application->ModalFinished();
      }
      closeAll();
    }};
    openLevel(items_, {x, y});
    bool altAlone = false;
    while (self && !closeRequested_ && !levels.empty()) {
      MSG msg;
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        bool done = Application ? Application->DoIdle() : true;
        // Idle handlers may have closed or freed the menu, so both are tested again. Otherwise
        // WaitMessage would sleep until the next message with the menu still on screen.
        if (done && !closeRequested_ && self) WaitMessage();
        continue;
      }
      if (msg.message == WM_QUIT) {
        // The quit message was removed from the queue, so it is posted again for the loop that
        // called Popup.
        PostQuitMessage(int(msg.wParam));
        break;
      }
      bool isMouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
      if (isMouse) {
        // Which level is under the mouse?
        int level = -1;
        // The deepest level is tested first, as a submenu may overlap its parent. The screen
        // position msg.pt is used because the message's own coordinates are relative to the window
        // with the capture.
        for (int l = int(levels.size()) - 1; l >= 0; --l)
          if (levels[size_t(l)]->BoundsRect().Contains(msg.pt)) {
            level = l;
            break;
          }
        // A press outside the menu closes it and is swallowed, so the window below does not get
        // that click.
        if (level < 0) {
          if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN)
            closeRequested_ = true;
          continue;
        }
        TMenuWindow* w = levels[size_t(level)];
        Integer idx = w->ItemAt(w->ScreenToClient(msg.pt));
        if (msg.message == WM_MOUSEMOVE) {
          if (idx >= 0 && idx != w->Selected()) {
            w->Select(idx);
            openSub(size_t(level), idx);
          }
        } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
          // The choice is made when the button goes up, so one can press, drag to an item and let
          // go.
          if (idx >= 0) choose(w->Item()->Items(idx));
        } else if (msg.message == WM_LBUTTONDOWN && idx >= 0) {
          w->Select(idx);
          openSub(size_t(level), idx);
        }
        continue;
      }
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        TMenuWindow* w = levels.back();
        switch (msg.wParam) {
          case VK_DOWN: w->Select(w->NextSelectable(w->Selected(), 1)); break;
          case VK_UP: w->Select(w->NextSelectable(w->Selected(), -1)); break;
          case VK_RIGHT:
            if (w->Selected() >= 0 && w->Item()->Items(w->Selected())->Count() > 0) {
              openSub(levels.size() - 1, w->Selected());
              levels.back()->Select(levels.back()->NextSelectable(-1, 1));
            }
            break;
          case VK_LEFT:
            if (levels.size() > 1) closeFrom(levels.size() - 1);
            break;
          case VK_ESCAPE:
            if (levels.size() > 1) closeFrom(levels.size() - 1);
            else closeRequested_ = true;
            break;
          case VK_RETURN:
            if (w->Selected() >= 0) {
              TMenuItem* it = w->Item()->Items(w->Selected());
              if (it->Count() > 0) {
                openSub(levels.size() - 1, w->Selected());
                levels.back()->Select(levels.back()->NextSelectable(-1, 1));
              } else {
                choose(it);
              }
            }
            break;
          case VK_F10:
            closeRequested_ = true;
            break;
          case VK_F4:
            // Alt+F4 closes the menu, and nothing else.
            if (msg.message == WM_SYSKEYDOWN) closeRequested_ = true;
            break;
          default: {
            // Makes the WM_CHAR that the hotkey search below relies on. The navigation keys
            // handled above do not need one.
            TranslateMessage(&msg);
            break;
          }
        }
        // A fresh press of Alt arms the flag, and any other key clears it. Auto-repeat of a held
        // Alt is ignored, so Alt, then another key, then more repeats do not count as Alt alone.
        if (msg.wParam != VK_MENU) altAlone = false;
        else if (!(msg.lParam & KF_REPEAT_BIT)) altAlone = true;
        continue;
      }
      if (msg.message == WM_CHAR) {
        TMenuWindow* w = levels.back();
        for (Integer k = 0; k < w->Item()->Count(); ++k) {
          TMenuItem* it = w->Item()->Items(k);
          // The first visible, enabled item of the deepest level with this hotkey wins.
          if (it->Visible() && it->Enabled() && IsAccel(char32_t(msg.wParam), it->Caption())) {
            w->Select(k);
            if (it->Count() > 0) openSub(levels.size() - 1, k);
            else choose(it);
            break;
          }
        }
        continue;
      }
      if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
        // Alt alone (let go with no other key since its press) closes the menu.
        if (msg.wParam == VK_MENU && altAlone) closeRequested_ = true;
        altAlone = false;
        continue;
      }
      // The window system asks a window of the menu to end (a close request, or another client
      // destroyed it): the menu closes, as on Escape.
      if (msg.message == WM_NATIVECLOSE &&
          std::any_of(levels.begin(), levels.end(), [&](TMenuWindow* w) { return w->HandleAllocated() && w->Handle() == msg.hwnd; })) {
        closeRequested_ = true;
        continue;
      }
      // Whatever is not menu input, such as painting and timers, is still dispatched, so the
      // program stays alive. Its handlers may free the menu, hence the test of self in the loop
      // condition.
      DispatchMessage(&msg);
    }
  }
  if (!self || IsFreed()) return;
  // Windows and modal state are already gone here, so OnClose and then the item's Click may open
  // dialogs or another menu.
  if (OnClose) OnClose(this);
  if (chosen) chosen->Click();
}

void InitializeMenus() {
  InitUnit("Menus", [] {
    InitializeControls();
    for (TClass c : {TMenuItem::StaticClass(), TMenu::StaticClass(), TPopupMenu::StaticClass()}) RegisterClass(c);
  });
}

}  // namespace korvan

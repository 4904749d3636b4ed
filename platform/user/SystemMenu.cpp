// The system menu of a window: the frame's commands as entries that a program may delete.
#include <memory>
#include <unordered_set>

#include "user/WinInternal.h"

namespace korvan {

namespace {

// Each HMENU__ enters this set when constructed and leaves it when destroyed, so ValidMenu can
// test a handle by address without reading freed memory. GetSystemMenu builds a window's menu on
// first request and returns a pointer the window still owns; the remaining calls validate that
// pointer, then edit or read its entries.
std::unordered_set<HMENU>& LiveMenus() {
  static std::unordered_set<HMENU> menus;
  return menus;
}

HMENU ValidMenu(HMENU menu) { return menu && LiveMenus().count(menu) ? menu : nullptr; }

void FillStandard(HMENU__& menu) {
  menu.entries = {{UINT(SC_RESTORE), 0}, {UINT(SC_MOVE), 0},     {UINT(SC_SIZE), 0}, {UINT(SC_MINIMIZE), 0},
                  {UINT(SC_MAXIMIZE), 0}, {0, MF_SEPARATOR}, {UINT(SC_CLOSE), 0}};
}

}  // namespace

HMENU__::HMENU__() { LiveMenus().insert(this); }
HMENU__::~HMENU__() { LiveMenus().erase(this); }

HMENU GetSystemMenu(HWND wnd, BOOL revert) {
  HWND w = wm::Valid(wnd);
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  if (revert) {
    // Refilled in place, so handles given out earlier stay valid. A window without a menu needs
    // nothing: creation fills in the standard entries.
    if (w->systemMenu) FillStandard(*w->systemMenu);
    return nullptr;
  }
  if (!w->systemMenu) {
    w->systemMenu = std::make_unique<HMENU__>();
    FillStandard(*w->systemMenu);
  }
  return w->systemMenu.get();
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU m = ValidMenu(menu);
  if (!m) return FALSE;
  auto& e = m->entries;
  if (flags & MF_BYPOSITION) {
    if (position >= e.size()) return FALSE;
    e.erase(e.begin() + std::ptrdiff_t(position));
    return TRUE;
  }
  // Separators carry command 0, so without the flag test deleting command 0 would remove one.
  for (auto it = e.begin(); it != e.end(); ++it)
    if (!(it->flags & MF_SEPARATOR) && it->command == position) {
      e.erase(it);
      return TRUE;
    }
  return FALSE;
}

int GetMenuItemCount(HMENU menu) {
  HMENU m = ValidMenu(menu);
  return m ? int(m->entries.size()) : -1;
}

// On a fresh menu, position 5 gives 0 (the separator) and 6 gives SC_CLOSE.
UINT GetMenuItemID(HMENU menu, int position) {
  HMENU m = ValidMenu(menu);
  if (!m || position < 0 || position >= int(m->entries.size())) return UINT(-1);
  const auto& entry = m->entries[std::size_t(position)];
  return (entry.flags & MF_SEPARATOR) ? 0 : entry.command;
}

}  // namespace korvan

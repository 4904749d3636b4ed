/*
 * Keeps one theme handle per visual-style class, opened on first use and reused until the theme
 * changes, another class list is asked for or the manager stops. Openings and the single-class
 * close pass through the availability test, which combines the stored active flag with the
 * presence of a bound library. A hidden window hears WM_THEMECHANGED, drops the handles, refreshes
 * the flag and then tells the registered notificators, so their handlers already see the new
 * theme. The library must be bound before the manager starts and stay bound until it has stopped,
 * because handles are closed through it.
 */
#include "foundation/dxThemeManager.h"

#include <algorithm>
#include <vector>

#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

namespace korvan {

namespace {
// Indexed by TdxThemeClass, so the order must follow the enum exactly; a name out of place would
// open another class's theme.
const char* const classTexts[dxThemeClassCount] = {
    "Button", "Clock", "ComboBox", "Edit", "ExplorerBar", "Header", "ListView", "Menu",
    "Page", "Progress", "Rebar", "ScrollBar", "Spin", "StartPanel", "Status", "Tab",
    "TaskBand", "TaskBar", "ToolBar", "ToolTip", "TrackBar", "TrayNotify", "TreeView", "Window"};

// Handle 0 marks a closed entry. ClassList can outlive the handle, and is then the list used for
// the next opening.
TdxThemeData cache[dxThemeClassCount];
bool themesActive = false;
// Null unless the manager is started, so each use tests it first.
std::vector<TdxThemeChangedNotificator*>* notificators = nullptr;

// The file name part of a path written with either delimiter.
String ThemeFileNamePart(const String& path) {
  // With "C:\Themes/Luna.msstyles" the last delimiter is the slash, and "Luna.msstyles" is
  // returned. A path without a delimiter comes back whole.
  size_t p = path.find_last_of("\\/");
  return p == String::npos ? path : path.substr(p + 1);
}

}  // namespace

// The hidden window that hears of theme changes: the cached handles are closed, ThemesActive
// is read again and the notificators are told. ThemesActive is cleared when it goes.
class TdxThemeChangedEventReceiver {
 public:
  TdxThemeChangedEventReceiver() : handle_(AllocateHWnd(&HandleMessage)) {}
  ~TdxThemeChangedEventReceiver() {
    // The window may already have been destroyed from outside, so it is tested before it is
    // released.
    if (IsWindow(handle_)) DeallocateHWnd(handle_);
    themesActive = false;
  }
  // Made again when something destroyed it (a test session closes every top-level window).
  HWND Handle() {
    if (!IsWindow(handle_)) handle_ = AllocateHWnd(&HandleMessage);
    return handle_;
  }

 private:
  // Static, because AllocateHWnd is given a plain function pointer; the handler therefore works on
  // the file's shared state and not on an object.
  static LRESULT HandleMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND handle_;
};

namespace {
TdxThemeChangedEventReceiver* receiver = nullptr;
}  // namespace

LRESULT TdxThemeChangedEventReceiver::HandleMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_THEMECHANGED) return DefWindowProc(wnd, msg, wParam, lParam);
  try {
    // Handles of the old theme go first, while their class lists stay, so a handler that calls
    // OpenThemeCached below gets a fresh handle for the same list.
    CloseAllThemeHandles();
    DefWindowProc(wnd, msg, wParam, lParam);
    themesActive = UxIsThemeActive();
    if (notificators) {
      // A notificator may free itself or others while it is told: the index advances only
      // when the call left the list's length unchanged.
      size_t i = 0;
      // The list pointer is read again in each round because a handler may stop the manager, which
      // deletes the list. With A, B, C registered and A freeing itself, the size falls from 3 to
      // 2, the index stays 0 and B is next. After the call nf may be gone and must not be touched.
      while (notificators && i < notificators->size()) {
        size_t n = notificators->size();
        TdxThemeChangedNotificator* nf = (*notificators)[i];
        if (nf->OnThemeChanged && nf->MayRaise()) nf->OnThemeChanged();
        if (notificators && notificators->size() == n) ++i;
      }
    }
  } catch (...) {
    // Exceptions end here instead of leaving the window procedure. Notificators after the one that
    // threw are not told of this change.
    if (Application) Application->HandleException(nullptr);
  }
  return 0;
}

KORVAN_IMPLEMENT_CLASS(TdxThemeChangedNotificator)

const char* ThemeClassText(TdxThemeClass c) {
  // The range test also covers integers cast to the enum; those give an empty text.
  int i = int(c);
  return i >= 0 && i < dxThemeClassCount ? classTexts[i] : "";
}

const TdxThemeData& ThemeCacheEntry(TdxThemeClass c) { return cache[int(c)]; }

bool ThemesActive() { return themesActive; }

// Has a side effect: each class asked for is opened and stays in the cache, and the first that
// fails to open ends the test. OpenThemeCached calls back here with the empty set, which opens
// nothing, so the recursion stops after one level.
bool AreThemesAvailable(const TdxThemeClasses& classes) {
  if (!themesActive || !ThemeLibraryLoaded()) return false;
  for (int i = 0; i < dxThemeClassCount; ++i)
    if (classes.Contains(TdxThemeClass(i)) && OpenThemeCached(TdxThemeClass(i)) == 0) return false;
  return true;
}

bool IsThemeClassAvailable(TdxThemeClass c) { return AreThemesAvailable(TdxThemeClasses{c}); }

namespace {
// A null classList means the caller accepts whatever list the cached handle was opened with.
HTHEME OpenCached(TdxThemeClass c, const String* classList) {
  if (!AreThemesAvailable()) return 0;
  TdxThemeData& e = cache[int(c)];
  if (e.Handle) {
    if (!classList || SameText(*classList, e.ClassList)) return e.Handle;
    CloseThemeClass(c);
  }
  // The order is the caller's list, the remembered one, then the default text. A tcButton entry
  // opened with "Button;Edit" is thus reopened with that list after a theme change. A failed
  // opening clears the memory, so the next plain request tries "Button".
  String list = classList ? *classList : (!e.ClassList.empty() ? e.ClassList : String(classTexts[int(c)]));
  e.Handle = UxOpenThemeData(nullptr, list);
  if (e.Handle)
    e.ClassList = list;
  else
    e.ClassList.clear();
  return e.Handle;
}
}  // namespace

HTHEME OpenThemeCached(TdxThemeClass c) { return OpenCached(c, nullptr); }
HTHEME OpenThemeCached(TdxThemeClass c, const String& classList) { return OpenCached(c, &classList); }

HRESULT CloseThemeClass(TdxThemeClass c) {
  if (!AreThemesAvailable()) return 1;
  TdxThemeData& e = cache[int(c)];
  if (!e.Handle) return 0;
  // The entry is emptied even when the library reports a failure, and the class list is forgotten
  // too, unlike in CloseAllThemeHandles.
  HRESULT r = UxCloseThemeData(e.Handle);
  e.Handle = 0;
  e.ClassList.clear();
  return r;
}

// Does not ask whether themes are active: handles must also be released after themes were switched
// off, when CloseThemeClass would return 1 and leave them open.
void CloseAllThemeHandles() {
  for (TdxThemeData& e : cache)
    if (e.Handle) {
      UxCloseThemeData(e.Handle);
      e.Handle = 0;
    }
}

bool UsesLunaOrRoyaleTheme() {
  if (!AreThemesAvailable()) return false;
  String file, color, size;
  if (FAILED(UxGetCurrentThemeName(file, 1024, color, 1024, size, 1024))) return false;
  // Upper case makes the comparison independent of how the file name is written.
  String name = UpperCase(ThemeFileNamePart(file));
  return name == "LUNA.MSSTYLES" || name == "ROYALE.MSSTYLES";
}

// Handle() may create a new window, so callers should ask again and not keep the result.
HWND ThemeChangedReceiverWindow() { return receiver ? receiver->Handle() : nullptr; }

TdxThemeChangedNotificator::TdxThemeChangedNotificator(TObject* enclosing) : TSubObject(TEnclosure::OrStandalone(enclosing)) {
  if (ThemeLibraryLoaded() && notificators) notificators->push_back(this);
}

// Not being in the list is normal for an object made while no list existed, or whose list has been
// replaced since.
TdxThemeChangedNotificator::~TdxThemeChangedNotificator() {
  if (notificators) {
    auto it = std::find(notificators->begin(), notificators->end(), this);
    if (it != notificators->end()) notificators->erase(it);
  }
}

// Call it only when stopped, since the receiver and list pointers are overwritten. Without a
// library both stay null.
void StartThemeManager() {
  if (!ThemeLibraryLoaded()) return;
  themesActive = UxIsThemeActive();
  receiver = new TdxThemeChangedEventReceiver();
  notificators = new std::vector<TdxThemeChangedNotificator*>();
}

// The receiver goes first so that no theme message arrives during the teardown. The handles are
// closed while the library is still bound. Class lists are cleared as well, so a later start
// begins with the default texts.
void StopThemeManager() {
  delete receiver;
  receiver = nullptr;
  themesActive = false;
  if (ThemeLibraryLoaded()) CloseAllThemeHandles();
  delete notificators;
  notificators = nullptr;
  for (TdxThemeData& e : cache) {
    e.Handle = 0;
    e.ClassList.clear();
  }
}

// Binding comes first because StartThemeManager does nothing without a bound library, and
// unbinding comes last because closing the handles needs the bound entry.
void InitializeDxThemeManager() {
  InitUnit(
      "dxThemeManager",
      [] {
        BindThemeLibrary();
        StartThemeManager();
      },
      [] {
        StopThemeManager();
        UnbindThemeLibrary();
      });
}

}  // namespace korvan

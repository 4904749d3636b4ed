// The SDL2 backend: every top-level window is a desktop window showing its backing store;
// SDL's mouse, keyboard, text, window, clipboard and cursor services are turned into the
// window manager's input. The only unit that includes SDL (and through it X11) headers.
#pragma once

#include <memory>

#include "rtl/StdParts.h"
#include "user/Backend.h"

namespace korvan {

class TSdlBackend : public TBackend {
 public:
  // Initialises SDL's video (the driver comes from SDL_VIDEODRIVER); throws EOSError with
  // SDL's message when no display can be opened.
  TSdlBackend();
  ~TSdlBackend() override;

  void CreateNativeWindow(HWND wnd, const TNativeWindowParams& params) override;
  void DestroyNativeWindow(HWND wnd) override;
  void SetNativeBounds(HWND wnd, const RECT& bounds) override;
  void ShowNativeWindow(HWND wnd, bool show, bool activate) override;
  void SetNativeTitle(HWND wnd, const String& title) override;
  void RaiseNativeWindow(HWND wnd) override;
  void StackNativeWindowInFront(HWND wnd) override;
  void SetNativeMinimized(HWND wnd, bool minimized) override;
  void SetNativeMaximized(HWND wnd, bool maximized) override;
  bool NativeMovesAndSizes(HWND wnd) override;
  bool BeginNativeMoveSize(HWND wnd, LRESULT hit, POINT screen) override;
  void Present(HWND wnd, const TSurface& pixels, const RECT& source, const RECT& dirty) override;
  void WaitForEvents(int timeoutMs) override;
  void PollEvents() override;
  void SetCursorImage(HCURSOR cursor) override;
  void SetMouseCapture(bool captured) override;
  void WarpMouse(POINT screen) override;
  bool GetClipboardText(String& utf8) override;
  void SetClipboardText(const String& utf8) override;
  std::vector<TMonitorInfo> Monitors() override;
  void HoldNativeKeyboard(bool hold) override;
  void SetNativeModal(HWND wnd, bool modal) override;

  // The X window that shows a top-level window (0: none: not shown yet, gone, or another video
  // driver), for requests of the program's own (or a check's) to the display about it.
  unsigned long NativeWindowId(HWND wnd) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace korvan

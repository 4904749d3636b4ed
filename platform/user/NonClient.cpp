// The non-client area: frames and captions, window scroll bars, default hit testing and the
// mouse loops for moving, sizing, the caption buttons and scroll-bar tracking.
#include <algorithm>
#include <cstdlib>

#include "user/WinInternal.h"

namespace korvan {

namespace {

// Lays out, paints and tracks everything of a window outside its client area, and keeps the range,
// page and position of its two scroll bars. Painting, hit testing and mouse tracking take their
// rectangles from the same helpers, so what is drawn and what reacts to a press stay in step. A
// press comes in as a hit code, and NcMouseDown then runs a nested message loop that holds the
// mouse capture until the drag ends. Those loops send messages whose handlers may destroy the
// window or change its bars, so validity is asked again and bar geometry is worked out afresh at
// each step. The bars' state lives in the window and is shared by the tracking loops and the
// scroll functions at the end.
constexpr UINT_PTR kScrollRepeatTimer = 0xFFFFFF01;

// Window coordinates. The caption bits are masked out before asking for the insets, so a captioned
// window without a sizing frame takes its border from SM_CXDLGFRAME instead. The bottom stops one
// row short of the caption height, and DrawDefaultFrame fills that row with a separator line. With
// a border of 3 and a caption height of 19, the caption runs from row 3 to 21, bottom excluded.
RECT CaptionRect(HWND w) {
  RECT in = wm::FrameInsets(w->style & ~WS_CAPTION, w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
  int b = in.Left;
  if ((w->style & WS_CAPTION) == WS_CAPTION && !(w->style & WS_THICKFRAME))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  int h = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  return {b, b, w->rect.Width() - b, b + h - 1};
}

// Sized from the caption's height, with a gap of 2 at the top, bottom and right. In a window 200
// wide with a border of 3 and a caption 18 high, the button is 14 high and 16 wide and spans
// columns 179 to 195.
RECT CloseButtonRect(HWND w) {
  RECT c = CaptionRect(w);
  int bh = c.Height() - 4;
  int bw = bh + 2;
  return {c.Right - 2 - bw, c.Top + 2, c.Right - 2, c.Top + 2 + bh};
}

// Minimize and maximize (restore) sit left of the close button, side by side, when the window
// has either box (the one it lacks is drawn unavailable); tool windows have only the close box.
bool HasSizeButtons(HWND w) {
  return (w->style & WS_SYSMENU) && (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) &&
         !(w->exStyle & WS_EX_TOOLWINDOW);
}

// Built from the close button, 2 pixels to its left: a close button at 179 to 195 puts this one at
// 161 to 177, and the minimize button touches it at 145 to 161.
RECT MaxButtonRect(HWND w) {
  RECT c = CloseButtonRect(w);
  return {c.Left - 2 - c.Width(), c.Top, c.Left - 2, c.Bottom};
}

RECT MinButtonRect(HWND w) {
  RECT m = MaxButtonRect(w);
  return {m.Left - m.Width(), m.Top, m.Left, m.Bottom};
}

// Any hit code other than the minimize and maximize ones yields the close button, so callers must
// pass only caption button codes.
RECT CaptionButtonRect(HWND w, LRESULT hit) {
  return hit == HTMINBUTTON ? MinButtonRect(w) : hit == HTMAXBUTTON ? MaxButtonRect(w) : CloseButtonRect(w);
}

// The caption button being pressed (one at a time): drawn pushed while the pointer is on it.
HWND g_pressedWnd = nullptr;
// Has a meaning only while g_pressedWnd is set; DrawCaptionButton compares both.
LRESULT g_pressedHit = HTNOWHERE;

// An unavailable button is never drawn pushed, as the pressed state is looked at only for
// available ones.
void DrawCaptionButton(HWND w, HDC dc, LRESULT hit, UINT kind, bool available) {
  RECT r = CaptionButtonRect(w, hit);
  UINT state = kind;
  if (!available) state |= DFCS_INACTIVE;
  else if (g_pressedWnd == w && g_pressedHit == hit) state |= DFCS_PUSHED;
  DrawFrameControl(dc, &r, DFC_CAPTION, state);
}

// Offsets along the bar count from its outer end, arrow included, so the same numbers serve both
// directions; Part turns them into rectangles.
struct TBarGeometry {
  RECT bar;       // window coordinates
  int arrow = 0;  // length of each arrow button
  int thumbStart = 0, thumbEnd = 0;  // along the bar, from its start; equal: no thumb
  bool vertical = true;
};

TScrollBarState& BarState(HWND w, int bar) { return bar == SB_VERT ? w->vbar : w->hbar; }

// A bar with nothing to scroll counts as disabled. The range holds nMax - nMin + 1 positions, so
// for 0 to 99 a page of 99 still scrolls, while a page of 100 shows everything and disables the
// bar.
bool BarEnabled(HWND w, int bar) {
  TScrollBarState& s = BarState(w, bar);
  if (s.disabledArrows == ESB_DISABLE_BOTH) return false;
  int range = s.info.nMax - s.info.nMin;
  return range > 0 && (s.info.nPage == 0 || int(s.info.nPage) <= range);
}

// Example: a vertical bar 200 long and 16 thick, range 0 to 99, page 10, position 45. The arrows
// take 16 each and leave a track of 168; the thumb is 168 * 10 / 100 = 16 long; the last position
// is 90, so the offset is 152 * 45 / 90 = 76 and the thumb runs from 92 to 108.
TBarGeometry Geometry(HWND w, int bar) {
  TBarGeometry g;
  g.vertical = bar == SB_VERT;
  g.bar = wm::ScrollBarRect(w, bar);
  int len = g.vertical ? g.bar.Height() : g.bar.Width();
  int thick = g.vertical ? g.bar.Width() : g.bar.Height();
  // On a bar too short for two full arrows, each gets half the length and no track is left.
  g.arrow = std::min(thick, len / 2);
  int track = len - 2 * g.arrow;
  TScrollBarState& s = BarState(w, bar);
  if (!BarEnabled(w, bar) || track <= 0) {
    g.thumbStart = g.thumbEnd = g.arrow;
    return g;
  }
  int range = s.info.nMax - s.info.nMin + 1;
  // The product is taken in 64 bits because track times page can exceed an int with large ranges.
  // Without a page size the thumb has the system's fixed length.
  int thumb = s.info.nPage ? int(int64_t(track) * s.info.nPage / range)
                           : GetSystemMetrics(g.vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  thumb = std::max(thumb, 8);
  if (thumb > track) {
    g.thumbStart = g.thumbEnd = g.arrow;
    return g;
  }
  // The last position that still shows a full page. A page of 0 acts like a page of 1, so nMax
  // itself can be reached.
  int maxPos = s.info.nMax - std::max(int(s.info.nPage) - 1, 0);
  int span = maxPos - s.info.nMin;
  // The upper bound is raised to nMin when needed, since std::clamp requires its bounds in order.
  int pos = std::clamp(s.info.nPos, s.info.nMin, std::max(maxPos, s.info.nMin));
  int off = span > 0 ? int(int64_t(track - thumb) * (pos - s.info.nMin) / span) : 0;
  g.thumbStart = g.arrow + off;
  g.thumbEnd = g.thumbStart + thumb;
  return g;
}

RECT Part(const TBarGeometry& g, int from, int to) {
  if (g.vertical) return {g.bar.Left, g.bar.Top + from, g.bar.Right, g.bar.Top + to};
  return {g.bar.Left + from, g.bar.Top, g.bar.Left + to, g.bar.Bottom};
}

POINT ScreenToWindow(HWND w, POINT screen) {
  POINT o = wm::WindowOriginScreen(w);
  return {screen.X - o.X, screen.Y - o.Y};
}

// Runs a capture loop until the left button goes up; calls step for every mouse move and
// timer tick of the loop, with the cursor in screen coordinates.
template <class F>
void CaptureLoop(HWND w, F step, UINT_PTR timer = 0) {
  // The capture doubles as the loop's running flag: a step or a handler that releases it, or
  // another window that takes it, ends the loop at the next check. The step sees up = true only on
  // a button release; Escape, a lost capture or a quit end the loop without that call.
  SetCapture(w);
  MSG m;
  while (wm::Valid(w) && GetCapture() == w) {
    BOOL r = GetMessage(&m, nullptr, 0, 0);
    if (r == 0) {
      // GetMessage has taken the quit message off the queue, so it is posted again for the outer
      // message loop to see; otherwise the program would go on running.
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (r < 0) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      // Mouse moves are consumed here and not dispatched, so the window gets no ordinary move
      // messages during the loop.
      step(m.pt, false);
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      step(m.pt, true);
      break;
    }
    // Only this loop's own timer reaches the step; other timers are dispatched below and keep
    // running during a drag.
    if (m.message == WM_TIMER && m.hwnd == w && m.wParam == timer && timer) {
      step(m.pt, false);
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == WPARAM(VK_ESCAPE)) break;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // If the capture has gone elsewhere by now, it belongs to its new holder and must not be
  // released.
  if (wm::Valid(w) && GetCapture() == w) ReleaseCapture();
}

// Whether the pointer leaves the drag rectangle around the press before the button goes up
// (the release may already be waiting as a non-client message).
bool DraggedAway(HWND w, POINT press) {
  const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  bool away = false;
  CaptureLoop(w, [&](POINT p, bool up) {
    // The limits are inclusive: with a drag width of 4 and a press at x = 100, 104 is still a
    // click and 105 a drag.
    if (up || (std::abs(p.X - press.X) <= cx && std::abs(p.Y - press.Y) <= cy)) return;
    away = true;
    // Dropping the capture ends CaptureLoop before the button goes up, so that the caller can
    // start the drag while it is still held.
    ReleaseCapture();
  });
  return away;
}

// Sends scroll messages until the button goes up. The thumb is dragged, while the arrows and the
// track on either side of it repeat on a timer. The bar's nPos is not changed here: the bar moves
// only when the window's handler sets a new position.
void ScrollTrack(HWND w, int bar, POINT start) {
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  TBarGeometry g = Geometry(w, bar);
  POINT p = ScreenToWindow(w, start);
  int along = g.vertical ? p.Y - g.bar.Top : p.X - g.bar.Left;
  int len = g.vertical ? g.bar.Height() : g.bar.Width();
  if (!BarEnabled(w, bar)) return;
  int code;
  bool thumb = false;
  // The arrows are tested first, so the thumb and page tests deal only with the track between
  // them.
  if (along < g.arrow) code = SB_LINEUP;
  else if (along >= len - g.arrow) code = SB_LINEDOWN;
  else if (g.thumbEnd > g.thumbStart && along >= g.thumbStart && along < g.thumbEnd) thumb = true, code = SB_THUMBTRACK;
  else code = along < g.thumbStart ? SB_PAGEUP : SB_PAGEDOWN;
  if (thumb) {
    // The distance from the thumb's start to the pointer, kept for the whole drag so that the
    // thumb does not jump to the pointer at the first move.
    int grab = along - g.thumbStart;
    TScrollBarState& s = BarState(w, bar);
    int lastPos = s.info.nPos;
    CaptureLoop(w, [&](POINT screen, bool up) {
      if (!wm::Valid(w)) return;
      TBarGeometry g2 = Geometry(w, bar);
      POINT q = ScreenToWindow(w, screen);
      int a = (g2.vertical ? q.Y - g2.bar.Top : q.X - g2.bar.Left) - grab;
      int track = len - 2 * g2.arrow - (g2.thumbEnd - g2.thumbStart);
      int maxPos = s.info.nMax - std::max(int(s.info.nPage) - 1, 0);
      // The inverse of the thumb placement in Geometry. With a bar of 200, arrows and thumb of 16
      // each and positions 0 to 90, the free travel is 152, and a thumb start of 92 gives (92 -
      // 16) * 90 / 152 = 45.
      int pos = track > 0 ? s.info.nMin + int(int64_t(a - g2.arrow) * (maxPos - s.info.nMin) / track)
                          : s.info.nMin;
      pos = std::clamp(pos, s.info.nMin, std::max(maxPos, s.info.nMin));
      // The message carries only the low 16 bits of the position, so 70000 arrives as 4464. A
      // handler gets the full value through GetScrollInfo with SIF_TRACKPOS, which is why it is
      // stored before sending.
      s.info.nTrackPos = pos;
      if (up) {
        // Sent at every release, even if the position equals the last one tracked.
        wm::Send(w, msg, MAKEWPARAM(SB_THUMBPOSITION, WORD(pos)), 0);
      } else if (pos != lastPos) {
        lastPos = pos;
        wm::Send(w, msg, MAKEWPARAM(SB_THUMBTRACK, WORD(pos)), 0);
      }
    });
  } else {
    // The first scroll happens at the press itself. The timer then waits 400 ms before repeating,
    // and the step shortens it to 50 ms.
    wm::Send(w, msg, WPARAM(code), 0);
    SetTimer(w, kScrollRepeatTimer, 400, nullptr);
    bool first = true;
    CaptureLoop(
        w,
        [&](POINT screen, bool up) {
          if (up || !wm::Valid(w)) return;
          TBarGeometry g2 = Geometry(w, bar);
          POINT q = ScreenToWindow(w, screen);
          // The pressed part is measured again at each step. As paging moves the thumb towards the
          // pointer, the page area shrinks, and the repeat stops once the pointer is no longer in
          // it.
          RECT part = code == SB_LINEUP     ? Part(g2, 0, g2.arrow)
                      : code == SB_LINEDOWN ? Part(g2, len - g2.arrow, len)
                      : code == SB_PAGEUP   ? Part(g2, g2.arrow, g2.thumbStart)
                                            : Part(g2, g2.thumbEnd, len - g2.arrow);
          if (part.Contains(q)) {
            if (first) {
              first = false;
              // Setting a timer with the same window and id replaces the old one, so just one
              // needs killing afterwards.
              SetTimer(w, kScrollRepeatTimer, 50, nullptr);
            }
            wm::Send(w, msg, WPARAM(code), 0);
          }
        },
        kScrollRepeatTimer);
    if (wm::Valid(w)) KillTimer(w, kScrollRepeatTimer);
  }
  // Closes both kinds of tracking, also when Escape or a lost capture ended the loop. A disabled
  // bar returned earlier and sends nothing.
  if (wm::Valid(w)) wm::Send(w, msg, SB_ENDSCROLL, 0);
}

// A visible, enabled horizontal scroll-bar control (one that describes itself as a scroll bar).
bool IsHorizontalScrollBarControl(HWND c) {
  if (!(c->style & WS_VISIBLE) || (c->style & (WS_DISABLED | SBS_VERT))) return false;
  SCROLLBARINFO info;
  // The control is asked by message, and an ordinary window that does not handle it answers zero,
  // which rules it out.
  return GetScrollBarInfo(c, OBJID_CLIENT, &info) && !(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
}

// The horizontal scroll bar of a window: its own (the window itself is answered) when it can
// scroll, else the first horizontal scroll-bar control among its children, else none.
HWND HorizontalBarOf(HWND w) {
  if ((w->style & WS_HSCROLL) && BarEnabled(w, SB_HORZ)) return w;
  for (HWND c : w->children)
    if (IsHorizontalScrollBarControl(c)) return c;
  return nullptr;
}

}  // namespace

namespace wm {

// Climbs from the window through its parents and stops after the first that is not a child window
// or sits directly on the desktop, so the owner of a popup is not searched.
bool HasSidewaysScrollingOnTheWay(HWND w) {
  for (; w && Valid(w); w = w->parent) {
    if (HorizontalBarOf(w)) return true;
    if (!(w->style & WS_CHILD) || !w->parent || w->parent->isDesktop) break;
  }
  return false;
}

bool ScrollSideways(HWND w, int delta) {
  HWND bar = HorizontalBarOf(w);
  if (!bar) return false;
  // A window's own bar sends no control handle with its notifications.
  const LPARAM control = bar == w ? 0 : reinterpret_cast<LPARAM>(bar);
  // Stays at 3 if the system setting cannot be read.
  UINT chars = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLCHARS, 0, &chars, 0);
  // At least one notch is counted, however small the delta: 60 gives 1 * 3 = 3 lines and 240 gives
  // 2 * 3 = 6.
  const int steps = std::max(1, std::abs(delta) / WHEEL_DELTA) * int(chars);
  const WPARAM code = delta > 0 ? SB_LINERIGHT : SB_LINELEFT;
  // The messages go to the window even when the bar is a child control, as the control's own
  // notifications to its parent would. Validity is checked each time because a handler may destroy
  // the window.
  for (int i = 0; i < steps && Valid(w); ++i) Send(w, WM_HSCROLL, code, control);
  if (Valid(w)) Send(w, WM_HSCROLL, SB_ENDSCROLL, control);
  return true;
}

// The bars lie just outside the client area, along its right and bottom edges. Without the style
// bit the rectangle is empty, which hit testing and drawing take as no bar.
RECT ScrollBarRect(HWND w, int bar) {
  if (bar == SB_VERT) {
    if (!(w->style & WS_VSCROLL)) return RECT{};
    return {w->client.Right, w->client.Top, w->client.Right + GetSystemMetrics(SM_CXVSCROLL), w->client.Bottom};
  }
  if (!(w->style & WS_HSCROLL)) return RECT{};
  return {w->client.Left, w->client.Bottom, w->client.Right, w->client.Bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

// The order of the tests decides where areas overlap: client area and bars first, then the sizing
// frame, then the caption. What is left over, such as the frame of a maximized window, is
// HTBORDER.
LRESULT NcHitTest(HWND w, POINT screen) {
  RECT wr;
  GetWindowRect(w, &wr);
  if (!wr.Contains(screen)) return HTNOWHERE;
  POINT p{screen.X - wr.Left, screen.Y - wr.Top};
  if (w->client.Contains(p)) return HTCLIENT;
  if (ScrollBarRect(w, SB_VERT).Contains(p)) return HTVSCROLL;
  if (ScrollBarRect(w, SB_HORZ).Contains(p)) return HTHSCROLL;
  int width = wr.Width(), height = wr.Height();
  // A maximized window is not sized by its frame.
  if ((w->style & WS_THICKFRAME) && !w->maximized) {
    int f = GetSystemMetrics(SM_CXFRAME);
    // Corners reach further along the edges than the frame is thick, to be easier to grab. With a
    // frame of 4 and a size of 18 the reach is 22, so (10, 2) is the top left corner and (30, 2)
    // the top edge.
    int corner = GetSystemMetrics(SM_CXSIZE) + f;
    bool left = p.X < f, right = p.X >= width - f, topE = p.Y < f, bottom = p.Y >= height - f;
    if (left || right || topE || bottom) {
      bool nearLeft = p.X < corner, nearRight = p.X >= width - corner;
      bool nearTop = p.Y < corner, nearBottom = p.Y >= height - corner;
      if ((topE && nearLeft) || (left && nearTop)) return HTTOPLEFT;
      if ((topE && nearRight) || (right && nearTop)) return HTTOPRIGHT;
      if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
      if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
      if (left) return HTLEFT;
      if (right) return HTRIGHT;
      if (topE) return HTTOP;
      return HTBOTTOM;
    }
  }
  if (HasCaption(w) && CaptionRect(w).Contains(p)) {
    if ((w->style & WS_SYSMENU) && CloseButtonRect(w).Contains(p)) return HTCLOSE;
    // A button whose box the window lacks is still reported; NcMouseDown swallows the press on it,
    // so it does not start a move of the window.
    if (HasSizeButtons(w) && MaxButtonRect(w).Contains(p)) return HTMAXBUTTON;
    if (HasSizeButtons(w) && MinButtonRect(w).Contains(p)) return HTMINBUTTON;
    return HTCAPTION;
  }
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT corner{w->client.Right, w->client.Bottom, w->client.Right + GetSystemMetrics(SM_CXVSCROLL),
                w->client.Bottom + GetSystemMetrics(SM_CYHSCROLL)};
    if (corner.Contains(p)) return (w->style & WS_THICKFRAME) ? HTGROWBOX : HTNOWHERE;
  }
  return HTBORDER;
}

void DrawScrollBar(HWND w, HDC dc, int bar) {
  TBarGeometry g = Geometry(w, bar);
  if (g.bar.IsEmpty()) return;
  int len = g.vertical ? g.bar.Height() : g.bar.Width();
  bool enabled = BarEnabled(w, bar);
  UINT inactive = enabled ? 0 : DFCS_INACTIVE;
  RECT a1 = Part(g, 0, g.arrow), a2 = Part(g, len - g.arrow, len);
  DrawFrameControl(dc, &a1, DFC_SCROLL, (g.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  DrawFrameControl(dc, &a2, DFC_SCROLL, (g.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  RECT track = Part(g, g.arrow, len - g.arrow);
  // The whole track is filled before the thumb is drawn on top; a disabled bar has no thumb and
  // shows only the track.
  if (!track.IsEmpty()) FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
  if (g.thumbEnd > g.thumbStart) {
    RECT th = Part(g, g.thumbStart, g.thumbEnd);
    FillRect(dc, &th, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
  }
}

// Works from the outside in: each border drawn shrinks r, and caption, buttons, inner edge and
// scroll bars follow at their own rectangles.
void DrawDefaultFrame(HWND w, HDC dc) {
  RECT r{0, 0, w->rect.Width(), w->rect.Height()};
  DWORD style = w->style, ex = w->exStyle;
  if (style & WS_THICKFRAME) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge has already used 2 pixels of the frame, so with a frame of 4 two rings
    // remain to fill.
    int f = GetSystemMetrics(SM_CXFRAME) - 2;
    for (int i = 0; i < f; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_ACTIVEBORDER));
      InflateRect(&r, -1, -1);
    }
  } else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    InflateRect(&r, -1, -1);
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (HasCaption(w)) {
    RECT c = CaptionRect(w);
    bool active = w->ncActive;
    COLORREF c1 = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF c2 = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    GradientFillRect(dc, c, c1, c2, false);
    RECT line{c.Left, c.Bottom, c.Right, c.Bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    HFONT font = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT tr = c;
    tr.Left += 4;
    // The title ends 2 pixels before the leftmost button shown, so long text gets its ellipsis
    // there and does not run under the buttons.
    if (w->style & WS_SYSMENU) tr.Right = (HasSizeButtons(w) ? MinButtonRect(w) : CloseButtonRect(w)).Left - 2;
    DrawText(dc, w->text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The font must be out of the DC before it is deleted, as a selected GDI object cannot be
    // deleted properly.
    SelectObject(dc, old);
    DeleteObject(font);
    if (w->style & WS_SYSMENU) DrawCaptionButton(w, dc, HTCLOSE, DFCS_CAPTIONCLOSE, true);
    if (HasSizeButtons(w)) {
      DrawCaptionButton(w, dc, HTMINBUTTON, DFCS_CAPTIONMIN, (w->style & WS_MINIMIZEBOX) != 0);
      DrawCaptionButton(w, dc, HTMAXBUTTON, w->maximized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX,
                        (w->style & WS_MAXIMIZEBOX) != 0);
    }
  }
  RECT in = FrameInsets(style, ex, false);
  RECT inner{in.Left, in.Top, w->rect.Width() - in.Right, w->rect.Height() - in.Bottom};
  if (ex & WS_EX_CLIENTEDGE) {
    // The edge is drawn outwards from the inner rectangle, 2 pixels for a client edge and 1 for a
    // static edge, into space that the insets set aside.
    RECT e{inner.Left - 2, inner.Top - 2, inner.Right + 2, inner.Bottom + 2};
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
  } else if (ex & WS_EX_STATICEDGE) {
    RECT e{inner.Left - 1, inner.Top - 1, inner.Right + 1, inner.Bottom + 1};
    DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
  }
  if (style & WS_VSCROLL) DrawScrollBar(w, dc, SB_VERT);
  if (style & WS_HSCROLL) DrawScrollBar(w, dc, SB_HORZ);
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    // The square where the two bars meet belongs to neither, so it is filled separately.
    RECT corner{w->client.Right, w->client.Bottom, w->client.Right + GetSystemMetrics(SM_CXVSCROLL),
                w->client.Bottom + GetSystemMetrics(SM_CYHSCROLL)};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
}

void NcPaint(HWND w) {
  HDC dc = GetWindowDC(w);
  if (!dc) return;
  // Only the frame: the client area is left to WM_PAINT.
  ExcludeClipRect(dc, w->client.Left, w->client.Top, w->client.Right, w->client.Bottom);
  DrawDefaultFrame(w, dc);
  ReleaseDC(w, dc);
}

// Returns true when the press is dealt with, which for a drag is only after its loop has ended,
// and false to leave it to the caller. Scroll bars and caption buttons work in child windows too;
// moving and sizing are for top-level windows only.
bool NcMouseDown(HWND w, LRESULT hit, POINT screen) {
  if (hit == HTVSCROLL || hit == HTHSCROLL) {
    ScrollTrack(w, hit == HTVSCROLL ? SB_VERT : SB_HORZ, screen);
    return true;
  }
  if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) {
    // Pushed while the pointer is on it; the command goes when the button is released there.
    const DWORD box = hit == HTMINBUTTON ? WS_MINIMIZEBOX : hit == HTMAXBUTTON ? WS_MAXIMIZEBOX : WS_SYSMENU;
    // The press on an unavailable button is consumed without any effect.
    if (!(w->style & box)) return true;
    auto press = [&](bool down) {
      // Repaints only when the pointer crosses the button's border, not at every move.
      if (down == (g_pressedWnd == w)) return;
      g_pressedWnd = down ? w : nullptr;
      g_pressedHit = down ? hit : HTNOWHERE;
      NcPaint(w);
    };
    press(true);
    bool inside = true;
    CaptureLoop(w, [&](POINT p, bool) {
      if (!Valid(w)) return;
      inside = CaptionButtonRect(w, hit).Contains(ScreenToWindow(w, p));
      press(inside);
    });
    if (!Valid(w)) {
      // The window died during the loop, so the global must not keep its handle, and nothing may
      // be painted or sent.
      if (g_pressedWnd == w) g_pressedWnd = nullptr;
      return true;
    }
    // The button is drawn raised before the command goes out, since the command may destroy the
    // window.
    press(false);
    if (inside) {
      const WPARAM command = hit == HTMINBUTTON ? SC_MINIMIZE
                             : hit == HTMAXBUTTON ? (w->maximized ? SC_RESTORE : SC_MAXIMIZE)
                                                  : SC_CLOSE;
      Send(w, WM_SYSCOMMAND, command, 0);
    }
    return true;
  }
  if (!IsTopLevel(w)) return false;
  // A maximized window stays where it is.
  if (hit == HTCAPTION && w->maximized) return true;
  // Under a window manager that moves and sizes windows itself, a drag by the caption or the
  // sizing frame is its own (its edges, keys and placement apply); a click stays a click.
  if ((hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) && Backend() && Backend()->NativeMovesAndSizes(w)) {
    if (DraggedAway(w, screen) && Valid(w)) Backend()->BeginNativeMoveSize(w, hit, screen);
    return true;
  }
  if (hit == HTCAPTION) {
    // Each step places the window from this starting rectangle and the total distance from the
    // press, so no error adds up: from left 100 and a press at 150, a pointer at 170 gives left
    // 120.
    RECT start = w->rect;
    Send(w, WM_ENTERSIZEMOVE, 0, 0);
    CaptureLoop(w, [&](POINT p, bool) {
      if (!Valid(w)) return;
      SetWindowPos(w, nullptr, start.Left + p.X - screen.X, start.Top + p.Y - screen.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    if (Valid(w)) Send(w, WM_EXITSIZEMOVE, 0, 0);
    return true;
  }
  // Relies on the eight sizing hit codes being consecutive numbers.
  if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
    RECT start = w->rect;
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    Send(w, WM_ENTERSIZEMOVE, 0, 0);
    CaptureLoop(w, [&](POINT p, bool) {
      if (!Valid(w)) return;
      int dx = p.X - screen.X, dy = p.Y - screen.Y;
      RECT r = start;
      if (left) r.Left += dx;
      if (right) r.Right += dx;
      if (top) r.Top += dy;
      if (bottom) r.Bottom += dy;
      int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
      // The dragged side gives way and the opposite one stays put. With left 100, right 300 and a
      // minimum of 112, dragging the left side by 150 would leave a width of 50, so left becomes
      // 300 - 112 = 188.
      if (r.Width() < minW) (left ? r.Left : r.Right) = left ? r.Right - minW : r.Left + minW;
      if (r.Height() < minH) (top ? r.Top : r.Bottom) = top ? r.Bottom - minH : r.Top + minH;
      SetWindowPos(w, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    });
    if (Valid(w)) Send(w, WM_EXITSIZEMOVE, 0, 0);
    return true;
  }
  return false;
}

}  // namespace wm

// ---- scroll-bar information ----------------------------------------------------------------

namespace {
// Accepts only the two bars of a window itself; SB_CTL and SB_BOTH give null, so the functions
// below fail for them.
HWND BarWindow(HWND wnd, int bar) {
  HWND w = wm::Valid(wnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return w;
}

// Repaints the whole frame at once, not just the one bar, and skips windows that are not visible.
void RedrawBar(HWND w) {
  if (IsWindowVisible(w)) wm::NcPaint(w);
}
}  // namespace

// Changes only the fields named in fMask and returns the position actually in force, not the one
// asked for. With range 0 to 99 and page 10, asking for 95 stores and returns 90. No scroll
// message is sent.
int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO* si, BOOL redraw) {
  HWND w = BarWindow(wnd, bar);
  if (!w || !si) return 0;
  SCROLLINFO& s = BarState(w, bar).info;
  if (si->fMask & SIF_RANGE) {
    s.nMin = si->nMin;
    s.nMax = std::max(si->nMax, si->nMin);
  }
  // The range is updated first because the page is capped at the number of positions in it.
  if (si->fMask & SIF_PAGE) s.nPage = std::min<UINT>(si->nPage, UINT(s.nMax - s.nMin + 1));
  if (si->fMask & SIF_POS) s.nPos = si->nPos;
  int maxPos = s.nMax - std::max(int(s.nPage) - 1, 0);
  // Done whatever the mask says, so a smaller range or larger page also pulls the position back
  // into bounds.
  s.nPos = std::clamp(s.nPos, s.nMin, std::max(maxPos, s.nMin));
  if (redraw) RedrawBar(w);
  return s.nPos;
}

// Fills only the fields named in fMask and leaves the others untouched. The track position is the
// one stored by the latest thumb drag and stays after it ends.
BOOL GetScrollInfo(HWND wnd, int bar, SCROLLINFO* si) {
  HWND w = BarWindow(wnd, bar);
  if (!w || !si) return FALSE;
  const SCROLLINFO& s = BarState(w, bar).info;
  if (si->fMask & SIF_RANGE) si->nMin = s.nMin, si->nMax = s.nMax;
  if (si->fMask & SIF_PAGE) si->nPage = s.nPage;
  if (si->fMask & SIF_POS) si->nPos = s.nPos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND wnd, int bar, int pos, BOOL redraw) {
  HWND w = BarWindow(wnd, bar);
  if (!w) return 0;
  // Read before the change, as the function returns the previous position; 0 may also mean an
  // invalid window or bar.
  int old = BarState(w, bar).info.nPos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(w, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND wnd, int bar) {
  HWND w = BarWindow(wnd, bar);
  return w ? BarState(w, bar).info.nPos : 0;
}

// Leaves the page alone, but the position may move, as SetScrollInfo fits it to the new range.
BOOL SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, BOOL redraw) {
  HWND w = BarWindow(wnd, bar);
  if (!w) return FALSE;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(w, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND wnd, int bar, int* minPos, int* maxPos) {
  HWND w = BarWindow(wnd, bar);
  if (!w) return FALSE;
  if (minPos) *minPos = BarState(w, bar).info.nMin;
  if (maxPos) *maxPos = BarState(w, bar).info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND wnd, int bar, BOOL show) {
  HWND w = wm::Valid(wnd);
  if (!w) return FALSE;
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
  if (!bits) return FALSE;
  DWORD ns = show ? (w->style | bits) : (w->style & ~bits);
  // When nothing changes, the frame is not recalculated or redrawn.
  if (ns == w->style) return TRUE;
  w->style = ns;
  // Changing the style bits alone does not resize the client area; SWP_FRAMECHANGED has it worked
  // out again, which makes or takes back the room for the bar.
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL EnableScrollBar(HWND wnd, UINT bar, UINT arrows) {
  HWND w = wm::Valid(wnd);
  if (!w) return FALSE;
  // The new value replaces the former one and is not merged with it, so passing ESB_ENABLE_BOTH
  // enables the bar again.
  if (bar == UINT(SB_HORZ) || bar == UINT(SB_BOTH)) w->hbar.disabledArrows = arrows;
  if (bar == UINT(SB_VERT) || bar == UINT(SB_BOTH)) w->vbar.disabledArrows = arrows;
  RedrawBar(w);
  return TRUE;
}

// The caller must set cbSize before the call. The bar's rectangle is returned in screen
// coordinates, while the thumb's ends stay relative to the start of the bar.
BOOL GetScrollBarInfo(HWND wnd, LONG object, SCROLLBARINFO* info) {
  HWND w = wm::Valid(wnd);
  if (!w || !info || info->cbSize != sizeof(SCROLLBARINFO)) return FALSE;
  // A scroll-bar control describes itself; any other window answers no.
  if (object == OBJID_CLIENT) return BOOL(wm::Send(w, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (object != OBJID_HSCROLL && object != OBJID_VSCROLL) return FALSE;
  int bar = object == OBJID_VSCROLL ? SB_VERT : SB_HORZ;
  DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  *info = SCROLLBARINFO{};
  RECT r;
  if (w->style & bit) {
    TBarGeometry g = Geometry(w, bar);
    POINT o = wm::WindowOriginScreen(w);
    r = g.bar;
    OffsetRect(&r, o.X, o.Y);
    info->dxyLineButton = g.arrow;
    info->xyThumbTop = g.thumbStart;
    info->xyThumbBottom = g.thumbEnd;
  } else {
    // A hidden bar still reports where it would be.
    POINT o = wm::WindowOriginScreen(w);
    // Worked out here because ScrollBarRect gives an empty rectangle for a bar without its style
    // bit.
    if (bar == SB_VERT)
      r = {w->client.Right, w->client.Top, w->client.Right + GetSystemMetrics(SM_CXVSCROLL), w->client.Bottom};
    else
      r = {w->client.Left, w->client.Bottom, w->client.Right, w->client.Bottom + GetSystemMetrics(SM_CYHSCROLL)};
    OffsetRect(&r, o.X, o.Y);
  }
  info->rcScrollBar = r;
  // The flags are independent: a hidden bar with nothing to scroll is reported as both invisible
  // and unavailable. Only the entry for the bar as a whole is set.
  DWORD state = 0;
  if (!(w->style & bit)) state |= STATE_SYSTEM_INVISIBLE;
  if (!IsWindowVisible(w)) state |= STATE_SYSTEM_OFFSCREEN;
  if (!BarEnabled(w, bar)) state |= STATE_SYSTEM_UNAVAILABLE;
  info->rgstate[0] = state;
  return TRUE;
}

}  // namespace korvan

// Drag and drop of TcxControl: the internal drag with its drag-and-drop object, the
// framework drag (drag object, drag images) and the drag-detection loop.
#include "foundation/cxControls.h"
#include "foundation/cxControlsInternal.h"
#include "rtl/Finally.h"

namespace korvan {

namespace {
// Observed: the drag may end, and its object go, without a drag-leave here.
TWeakRef<TDragObject> gCurrentVclDragObject;
}  // namespace

TDragObject* cxcontrols_internal::CurrentVclDragObject() { return gCurrentVclDragObject.Get(); }

// ---- the drag-and-drop object --------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxDragAndDropObject)

TcxDragAndDropObject::TcxDragAndDropObject(TcxControl* control)
    : feedbackCanvas_(control ? control->Canvas() : nullptr), ownerControl_(control) {}

// Clears the flag directly, not through UpdateDirty, so DirtyToggled doesn't run here. The cursor
// follows accepted as the caller passed it in.
void TcxDragAndDropObject::MoveDrag(const TPoint&, bool& accepted) {
  dirtyState_ = false;
  Screen->SetCursor(CursorFor(accepted));
}

void TcxDragAndDropObject::UpdateDirty(bool value) {
  if (value == dirtyState_) return;
  // Stored before the call, so DirtyToggled already sees the new state; an unchanged value never
  // gets this far.
  dirtyState_ = value;
  DirtyToggled();
}

void TcxDragAndDropObject::BeginAtCursor() {
  TPoint p;
  QueryCursorPos(p);
  if (ownerControl_) p = ownerControl_->ScreenToClient(p);
  // Both points start equal, so the first MoveTo reports the starting point as the previous one:
  // begun at (10, 10) and moved to (14, 10), previousPoint_ is (10, 10). Without an owner control
  // they stay in screen coordinates.
  lastPoint_ = previousPoint_ = p;
  StartDrag();
}

void TcxDragAndDropObject::MoveTo(const TPoint& p, bool& accepted) {
  previousPoint_ = lastPoint_;
  lastPoint_ = p;
  MoveDrag(p, accepted);
}

void TcxDragAndDropObject::EndWith(bool accepted) {
  BeforeFinishDrag(accepted);
  FinishDrag(accepted);
}

// ---- the framework drag object -------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxDragControlObject)
KORVAN_IMPLEMENT_CLASS(TcxDragImageList)

TCursor TcxDragControlObject::GetDragCursor(bool accepted, Integer x, Integer y) {
  auto* source = dynamic_cast<TcxControl*>(Control());
  if (accepted && source && source->IsCopyDrag()) return crDragCopy;
  return TDragControlObject::GetDragCursor(accepted, x, y);
}

// ---- the internal drag ---------------------------------------------------------------------

TcxDragAndDropObjectClass TcxControl::DragObjectClass() {
  if (dragOperationClass_) return dragOperationClass_;
  return [](TcxControl* control) { return new TcxDragAndDropObject(control); };
}

TcxDragAndDropObject* TcxControl::EnsureDragAndDropObject() {
  // Made on first use and kept until CompleteDragAndDrop takes it away, so callers within one drag
  // share the same object.
  if (!dragOperation_) dragOperation_ = DragObjectClass()(this);
  return dragOperation_;
}

void TcxControl::SetDragPhase(TcxDragPhase v) {
  if (v == dragPhase_) return;
  dragPhase_ = v;
  // Dropping to dphNone outside CompleteDragAndDrop counts as a cancel. During it, endingDrag_
  // blocks this call, since the drag is already being wound up.
  if (v == dphNone && !endingDrag_) CancelMouseOperation();
}

void TcxControl::BeginDragAndDropMode() {
  EnsureDragAndDropObject()->BeginAtCursor();
  SetMouseCapture(true);
  cursorBeforeDrag_ = Screen->Cursor();
  SetDragPhase(dphActive);
}

void TcxControl::TrackDragAndDrop(const TPoint& p, bool& accepted) {
  if (dragOperation_) dragOperation_->MoveTo(p, accepted);
}

void TcxControl::StopDragAndDrop(bool accepted) {
  // The phase falls first, so code reached through the cursor and capture changes no longer finds
  // an active drag. EndWith comes last, with cursor and capture already given back.
  SetDragPhase(dphNone);
  Screen->SetCursor(cursorBeforeDrag_);
  SetMouseCapture(false);
  SetMouseCaptureHolder(nullptr);
  if (dragOperation_) dragOperation_->EndWith(accepted);
}

void TcxControl::CompleteDragAndDrop(bool accepted) {
  if (endingDrag_) return;
  endingDrag_ = true;
  // Ending the drag runs overridable code that may destroy this control; the link tells whether
  // members can still be touched, both in the finalizer and after the stop.
  TcxObjectLinkGuard link(this);
  Finally reset{[&] {
    if (link.Alive()) endingDrag_ = false;
  }};
  if (dragPhase_ == dphActive) StopDragAndDrop(accepted);
  else SetDragPhase(dphNone);
  if (!link.Alive()) return;
  TcxDragAndDropObject* object = dragOperation_;
  // Detached before Free, so code running during the destruction can't reach the dying object
  // through the field. A drag that never became active also loses its object here, without
  // EndWith.
  dragOperation_ = nullptr;
  if (object) object->Free();
}

// ---- the framework drag --------------------------------------------------------------------

void TcxControl::HandleStartDrag(TDragObject*& dragObject) {
  Update();
  TCustomControl::DoStartDrag(dragObject);
  // The class a descendant names is made through its registered constructor; a class that is
  // no control drag object cannot take the control and gives no object.
  TClass cls = VclDragObjectClass();
  // An object supplied by the inherited start takes precedence. The InheritsFrom test is what
  // makes the static_cast valid.
  if (!dragObject && cls && cls->InheritsFrom(TcxDragControlObject::StaticClass()) && !cls->IsAbstract())
    dragObject = static_cast<TcxDragControlObject*>(cls->Create(this));
  if (dragObject && !AllowsVclDragObject(dragObject)) {
    dragObject->Free();
    dragObject = nullptr;
    TDragManager::Instance().Finish(false);
  }
}

void TcxControl::HandleEndDrag(TObject* target, Integer x, Integer y) {
  TCustomControl::DoEndDrag(target, x, y);
  // Dropping the list makes the next drag draw its images afresh.
  dragImageList_.reset();
}

void TcxControl::HandleDragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  if (auto* drag = dynamic_cast<TDragObject*>(source))
    gCurrentVclDragObject = state == dsDragLeave ? nullptr : drag;
  TCustomControl::DragOver(source, x, y, state, accept);
}

TDragImageList* TcxControl::ProvideDragImages() {
  if (!UsesDragImages()) return nullptr;
  if (!dragImageList_) {
    auto* list = dynamic_cast<TDragImageList*>(DragImagesClass()->Create(nullptr));
    if (!list) return nullptr;
    dragImageList_.reset(list);
    FillDragImages(list);
  }
  // An empty list is kept too, so later calls in the same drag return null without drawing again.
  return dragImageList_->Count() > 0 ? dragImageList_.get() : nullptr;
}

void TcxControl::FillDragImages(TDragImageList* list) {
  TSize size;
  DragImagesExtent(size);
  // The image list refuses an empty size: without both extents it keeps its own and stays
  // empty.
  if (size.cx <= 0 || size.cy <= 0) return;
  list->SetWidth(size.cx);
  list->SetHeight(size.cy);
  TBitmap bitmap(kStandalone);
  bitmap.SetSize(size.cx, size.cy);
  {
    // The inner scope destroys the canvas wrapper before the bitmap is handed to the image list.
    TcxCanvas canvas(bitmap.Canvas());
    DrawDragImage(&canvas, TRect(0, 0, size.cx, size.cy));
  }
  list->AddMasked(&bitmap, bitmap.TransparentColor());
}

void TcxControl::HideVclDragImage() {
  if (TDragObject* drag = gCurrentVclDragObject.Get()) drag->HideDragImage();
}

void TcxControl::ShowVclDragImage() {
  if (TDragObject* drag = gCurrentVclDragObject.Get()) drag->ShowDragImage();
}

// ---- drag detection ------------------------------------------------------------------------

Integer DetectDragStart(HWND wnd) {
  // Returns 1 when the mouse leaves the square, 0 when a button is released first, and 2 when
  // Escape, lost capture, a quit message or a failed GetMessage ends the wait.
  Integer result = 2;
  TPoint cursor;
  QueryCursorPos(cursor);
  Integer t = GetSystemMetrics(SM_CXDRAG);
  // In screen coordinates: with t at 4 and the cursor at (100, 100), it spans 96 to 104 both ways.
  TRect square(cursor.X - t, cursor.Y - t, cursor.X + t, cursor.Y + t);
  SetCapture(wnd);
  Finally release{[wnd] {
    // Capture that has meanwhile passed to another window is left alone.
    if (GetCapture() == wnd) ReleaseCapture();
  }};
  while (GetCapture() == wnd) {
    MSG msg;
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // This loop has consumed the quit message, so it is posted again for the outer message loop
      // to end on.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    bool leave = false;
    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_ESCAPE) {
      leave = true;
    } else if (msg.message == WM_MOUSEMOVE && msg.hwnd == wnd) {
      // Under capture the position may lie left of or above the window, so the words are read as
      // signed: 0xFFFB is -5, not 65531.
      TPoint p(SHORT(LOWORD(uintptr_t(msg.lParam))), SHORT(HIWORD(uintptr_t(msg.lParam))));
      ClientToScreen(wnd, &p);
      if (!square.Contains(p)) {
        result = 1;
        leave = true;
      }
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_MBUTTONUP) {
      result = 0;
      leave = true;
    }
    // The deciding message is dispatched too, before the loop ends, so the window still receives
    // its button release or key.
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    if (leave) break;
  }
  return result;
}

}  // namespace korvan

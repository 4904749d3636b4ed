// A column header dragged (moved or sized) while program code, a timer or a handler frees the
// dragged column, another column, the view, the grid or the form: the drag ends cleanly, nothing
// freed is touched, and what is left works.
#include <gtest/gtest.h>

#include <functional>

#include "TableViewTestSupport.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "tests/support/RunOnce.h"
#include "vcl/ExtCtrls.h"

using namespace korvan;

namespace {

using gridviewstest::TShownView;

class MovingObjectHandlerFreesTest : public testing_support::THeadlessFixture {};

enum Drag { kMoveHeader, kSizeColumn };
enum What { kDragged, kOtherColumn, kView, kGrid, kForm };
enum When { kCodeBetweenMoves, kTimerBetweenMoves, kPaintHandler, kDropHandler };
const char* const kDragNames[] = {"a header moved", "a column sized"};
const char* const kWhatNames[] = {"the dragged column", "another column", "the view", "the grid", "the form"};
const char* const kWhenNames[] = {"code between two moves", "a timer between two moves",
                                  "a header's custom draw during the drag", "the handler of the drop's change"};

// (The header's moving object kept the column it was given: a column freed between two mouse
// moves was read again by the next move.)
TEST_F(MovingObjectHandlerFreesTest, AHeaderDragEndsCleanlyWhateverIsFreedOnTheWay) {
  for (Drag drag : {kMoveHeader, kSizeColumn})
    for (What what : {kDragged, kOtherColumn, kView, kGrid, kForm})
      for (When when : {kCodeBetweenMoves, kTimerBetweenMoves, kPaintHandler, kDropHandler}) {
        SCOPED_TRACE(String(kDragNames[drag]) + ", " + kWhatNames[what] + " freed by " + kWhenNames[when]);
        TShownView s;
        TcxGridDBTableView* v = s.view;
        Pump();
        Advance(1000);
        auto* info = static_cast<TcxGridTableViewInfo*>(v->ViewInfo());
        const TRect first = info->HeaderViewInfo()->GetItemViewInfo(0)->Bounds;
        const TRect last = info->HeaderViewInfo()->GetItemViewInfo(2)->Bounds;
        const Integer midY = (first.Top + first.Bottom) / 2;
        // Moving drags the last header to the front; sizing drags the first header's right edge.
        const POINT from = drag == kMoveHeader ? POINT{last.Left + 10, midY} : POINT{first.Right - 1, midY};
        const POINT to = drag == kMoveHeader ? POINT{first.Left + 3, midY} : POINT{first.Right + 40, midY};
        TcxGridColumn* dragged = v->GetColumn(drag == kMoveHeader ? 2 : 0);
        TcxGridColumn* other = v->GetColumn(1);
        TWeakRef<TcxGridDBTableView> viewAlive(v);
        testing_support::TRunOnce freeIt([&] {
          switch (what) {
            case kDragged: dragged->Free(); break;
            case kOtherColumn: other->Free(); break;
            case kView: v->Free(); break;
            case kGrid: v->Control()->Free(); break;
            case kForm: s.form->Free(); break;
          }
        });
        // A timer that frees between two moves when the case enables it.
        TFreePtr<TTimer> timer(new TTimer(nullptr));
        timer->SetEnabled(false);
        timer->SetInterval(10);
        timer->SetOnTimer([&](TObject*) { freeIt(); });
        bool armed = false;
        v->OnCustomDrawColumnHeader = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
          if (armed && when == kPaintHandler) freeIt();
        };
        v->OnColumnPosChanged = [&](TcxGridTableView*, TcxGridColumn*) {
          if (when == kDropHandler) freeIt();
        };
        v->OnColumnSizeChanged = [&](TcxGridTableView*, TcxGridColumn*) {
          if (when == kDropHandler) freeIt();
        };
        HWND site = v->Site()->Handle();
        auto step = [&](Integer i) {
          S().MoveMouse(site, TPoint(from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4));
        };
        S().MouseDown(site, from);
        step(1);
        step(2);
        Pump();
        switch (when) {
          case kCodeBetweenMoves: freeIt(); break;
          case kTimerBetweenMoves:
            timer->SetEnabled(true);
            Advance(15);
            break;
          case kPaintHandler:
            armed = true;
            if (viewAlive) v->Site()->Invalidate();
            Pump();
            break;
          case kDropHandler: break;
        }
        if (s.alive && viewAlive && v->Control()) {
          step(3);
          step(4);
          S().MouseUp(site, to);
        }
        Pump();
        EXPECT_TRUE(freeIt.Ran());
        if (viewAlive && v->Control()) {
          EXPECT_EQ(v->Site()->DragOperation(), nullptr);
          EXPECT_EQ(v->GetController()->MovingItem, nullptr);
          // The drag of a column that stays is applied.
          if (what == kOtherColumn && when != kDropHandler) {
            if (drag == kMoveHeader) EXPECT_EQ(dragged->VisibleIndex(), 0);
            else EXPECT_GT(dragged->Width(), 70);
          }
          s.form->Invalidate();
          Pump();
        }
      }
}

}  // namespace

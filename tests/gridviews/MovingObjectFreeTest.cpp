// A column header dragged (moved or sized) while program code, a timer or a handler frees the
// dragged column, another column, the view, the grid or the form: the drag ends cleanly, nothing
// freed is touched, and what is left works.
#include <gtest/gtest.h>

#include <functional>

#include "TableViewTestSupport.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridBandedTableViewInfo.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "tests/support/RunOnce.h"
#include "vcl/ExtCtrls.h"

using namespace korvan;

namespace {

using gridviewstest::TShownView;

class MovingObjectHandlerFreesTest : public testing_support::THeadlessFixture {
 protected:
  // The n-th of four equal moves from `from` to `to` on the site.
  void Step(HWND site, POINT from, POINT to, Integer n) {
    S().MoveMouse(site, TPoint(from.X + (to.X - from.X) * n / 4, from.Y + (to.Y - from.Y) * n / 4));
  }
  // A timer, stopped, that runs `action` when a case starts it between two moves.
  static TFreePtr<TTimer> TimerRunning(testing_support::TRunOnce& action) {
    TFreePtr<TTimer> timer(new TTimer(nullptr));
    timer->SetEnabled(false);
    timer->SetInterval(10);
    timer->SetOnTimer([&action](TObject*) { action(); });
    return timer;
  }
};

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
        TFreePtr<TTimer> timer = TimerRunning(freeIt);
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
        auto step = [&](Integer n) { Step(site, from, to, n); };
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
            if (drag == kMoveHeader) {
              EXPECT_EQ(dragged->VisibleIndex(), 0);
            } else {
              EXPECT_GT(dragged->Width(), 70);
            }
          }
          s.form->Invalidate();
          Pump();
        }
      }
}

// A band header or a card row caption dragged while code or a timer, between two moves, frees the
// dragged band or row, or empties the data (the cards' records are made anew): the next move reads
// none of it (the moving objects kept the band, the row and the record they were given).
TEST_F(MovingObjectHandlerFreesTest, ABandOrCardRowDragOutlivesWhatGoesBetweenTwoMoves) {
  enum Kind { kBand, kCardRow };
  enum Gone { kDraggedItem, kRecords };
  const char* const kindNames[] = {"a band header", "a card row"};
  const char* const goneNames[] = {"the dragged item freed", "the data emptied"};
  InitializeCxGridBandedTableView();
  InitializeCxGridCardView();
  for (Kind kind : {kBand, kCardRow})
    for (Gone gone : {kDraggedItem, kRecords})
      for (bool byTimer : {false, true}) {
        SCOPED_TRACE(String(kindNames[kind]) + " dragged, " + goneNames[gone] + (byTimer ? " by a timer" : " by code"));
        auto* form = new TForm(Application);
        TWeakRef<TForm> formAlive(form);
        form->SetBounds(40, 40, 700, 460);
        auto* grid = new TcxGrid(form);
        grid->SetBounds(10, 10, 640, 380);
        grid->SetParent(form);
        TClass cls = kind == kBand ? TcxGridBandedTableView::StaticClass() : TcxGridCardView::StaticClass();
        auto* view = static_cast<TcxCustomGridTableView*>(grid->CreateView(cls));
        grid->Levels()->Add()->SetGridView(view);
        auto* banded = dynamic_cast<TcxGridBandedTableView*>(view);
        auto* cards = dynamic_cast<TcxGridCardView*>(view);
        for (Integer i = 0; i < 3; ++i) {
          const String caption = "Item" + IntToStr(i);
          if (banded) {
            banded->Bands()->Add()->SetCaption(caption);
            TcxGridBandedColumn* column = banded->CreateColumn();
            column->SetCaption(caption);
            column->SetWidth(60);
            column->Position()->SetBandIndex(i);
          } else {
            cards->CreateRow()->SetCaption(caption);
          }
        }
        if (cards) cards->GetOptionsCustomize()->SetItemMoving(true);
        TcxCustomDataController* dc = view->DataController();
        dc->SetRecordCount(3);
        for (Integer r = 0; r < 3; ++r)
          for (Integer i = 0; i < 3; ++i) dc->SetValue(r, i, Variant(IntToStr(r * 10 + i)));
        form->Show();
        Pump();
        Advance(1000);
        POINT from{}, to{};
        if (banded) {
          TcxGridBandsViewInfo* bands = banded->GetViewInfo()->GetBandsViewInfo();
          const TRect last = bands->GetItem(2)->GetHeaderViewInfo()->Bounds;
          const TRect first = bands->GetItem(0)->GetHeaderViewInfo()->Bounds;
          from = POINT{(last.Left + last.Right) / 2, (last.Top + last.Bottom) / 2};
          to = POINT{first.Left + 3, (first.Top + first.Bottom) / 2};
        } else {
          auto* card = static_cast<TcxGridCardViewInfo*>(cards->GetViewInfo()->GetCardsViewInfo()->Items(0));
          const TRect caption = card->CaptionBounds(2);
          const TRect top = card->RowBounds(0);
          from = POINT{caption.Left + 8, (caption.Top + caption.Bottom) / 2};
          to = POINT{top.Left + 20, top.Top + 2};
        }
        TObject* dragged = banded ? static_cast<TObject*>(banded->Bands()->GetBand(2)) : cards->GetRow(2);
        testing_support::TRunOnce goAway([&] {
          if (gone == kRecords) dc->SetRecordCount(0);
          else dragged->Free();
        });
        TFreePtr<TTimer> timer = TimerRunning(goAway);
        HWND site = view->Site()->Handle();
        auto step = [&](Integer n) { Step(site, from, to, n); };
        S().MouseDown(site, from);
        step(1);
        step(2);
        Pump();
        ASSERT_NE(view->Site()->DragOperation(), nullptr);
        if (byTimer) {
          timer->SetEnabled(true);
          Advance(15);
        } else {
          goAway();
        }
        step(3);
        step(4);
        S().MouseUp(site, to);
        Pump();
        EXPECT_TRUE(goAway.Ran());
        EXPECT_EQ(view->Site()->DragOperation(), nullptr);
        form->Invalidate();
        Pump();
        if (formAlive) formAlive->Free();
      }
}

}  // namespace

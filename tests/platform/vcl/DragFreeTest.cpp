// A drag whose handlers (or code, or a timer, between two mouse moves) free what the drag
// holds: the dragged control, the control under the pointer, the form of either. The drag ends
// cleanly: nothing freed is touched, no event is raised on a freed control, and the manager is
// free for the next drag.
#include <gtest/gtest.h>

#include <functional>

#include "VclTestSupport.h"
#include "tests/support/RunOnce.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"

namespace {

class DragHandlerFreesTest : public VclFixture {};

enum What { kSource, kTarget, kForm, kSourceForm };
enum When { kEnter, kOver, kDrop, kEnd, kCodeBetweenMoves, kTimerBetweenMoves };
const char* const kWhatNames[] = {"the dragged panel", "the target panel", "the form of both",
                                  "the dragged panel's own form"};
const char* const kWhenNames[] = {"the drag-over handler on entering", "the drag-over handler on a move",
                                  "the drop handler", "the end-drag handler", "code between two moves",
                                  "a timer between two moves"};

// Two panels, the source automatically dragged; the user drags it onto the target and drops it
// there, and something frees one of the drag's controls on the way. (A drop handler that freed
// the source left the drag manager raising OnEndDrag on it afterwards; a drag-over handler that
// freed it left the manager without its drag object, which the handler was still using.)
TEST_F(DragHandlerFreesTest, ADragEndsCleanlyWhateverIsFreedOnTheWay) {
  for (What what : {kSource, kTarget, kForm, kSourceForm})
    for (When when : {kEnter, kOver, kDrop, kEnd, kCodeBetweenMoves, kTimerBetweenMoves}) {
      SCOPED_TRACE(String(kWhatNames[what]) + " freed by " + kWhenNames[when]);
      auto* form = new TForm(Application);
      form->SetBounds(50, 50, 400, 200);
      // The source on a form of its own for kSourceForm, beside the target's.
      auto* sourceForm = what == kSourceForm ? new TForm(Application) : form;
      if (sourceForm != form) sourceForm->SetBounds(50, 300, 200, 150);
      auto* source = new TPanel(sourceForm);
      source->SetBounds(10, 10, 80, 60);
      source->SetParent(sourceForm);
      source->SetDragMode(dmAutomatic);
      auto* target = new TPanel(form);
      target->SetBounds(200, 10, 120, 120);
      target->SetParent(form);
      TWeakRef<TForm> formAlive(form), sourceFormAlive(sourceForm);
      TWeakRef<TPanel> sourceAlive(source), targetAlive(target);
      form->Show();
      if (sourceForm != form) sourceForm->Show();
      Pump();
      testing_support::TRunOnce freeIt([&] {
        switch (what) {
          case kSource: source->Free(); break;
          case kTarget: target->Free(); break;
          case kForm: form->Free(); break;
          case kSourceForm: sourceForm->Free(); break;
        }
      });
      // A timer that frees between two moves when the case enables it.
      TFreePtr<TTimer> timer(new TTimer(nullptr));
      timer->SetEnabled(false);
      timer->SetInterval(10);
      timer->SetOnTimer([&](TObject*) { freeIt(); });
      int ends = 0, endsAfterFree = 0;  // OnEndDrag raised, and raised on a freed source
      target->OnDragOver = [&](TObject*, TObject*, Integer, Integer, TDragState state, bool& accept) {
        accept = true;
        if ((when == kEnter && state == dsDragEnter) || (when == kOver && state == dsDragMove)) freeIt();
      };
      target->OnDragDrop = [&](TObject*, TObject*, Integer, Integer) {
        if (when == kDrop) freeIt();
      };
      source->OnEndDrag = [&](TObject* sender, TObject*, Integer, Integer) {
        ++ends;
        if (sender->IsFreed()) ++endsAfterFree;
        if (when == kEnd) freeIt();
      };
      HWND sourceWindow = source->Handle();
      const TPoint onTarget = form->ClientToScreen(TPoint(240, 40));
      S().MouseDown(sourceWindow, {20, 20});
      S().MoveMouseTo(onTarget);
      if (when == kCodeBetweenMoves) freeIt();
      if (when == kTimerBetweenMoves) {
        timer->SetEnabled(true);
        Advance(15);
      }
      S().MoveMouseTo(TPoint(onTarget.X + 10, onTarget.Y + 10));
      S().MouseUpAt(TPoint(onTarget.X + 10, onTarget.Y + 10));
      Pump();
      EXPECT_TRUE(freeIt.Ran());
      EXPECT_FALSE(TDragManager::Instance().Active());
      EXPECT_EQ(endsAfterFree, 0) << "OnEndDrag raised on a freed control";
      // The source hears of its drag's end once while it lives.
      if (sourceAlive) {
        EXPECT_EQ(ends, 1);
      }
      // The manager is free for a new drag of what is left.
      if (sourceAlive && targetAlive) {
        int drops = 0;
        target->OnDragDrop = [&](TObject*, TObject*, Integer, Integer) { ++drops; };
        S().MouseDown(sourceWindow, {20, 20});
        S().MoveMouseTo(onTarget);
        S().MoveMouseTo(TPoint(onTarget.X + 10, onTarget.Y + 10));
        S().MouseUpAt(TPoint(onTarget.X + 10, onTarget.Y + 10));
        Pump();
        EXPECT_EQ(drops, 1);
      }
      if (formAlive) formAlive->Free();
      if (sourceFormAlive) sourceFormAlive->Free();
      Pump();
    }
}

}  // namespace

// The events of parts: an object that is not a component (a control's font, a view's diagram, a
// data controller's filter) raises its events only while what encloses it lives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rtl/Classes.h"

namespace testing_support {

// One part with an event. `make` makes the object that encloses the part, points the part's event
// at `raised`, sets `raise` to the call that raises the event through the part's own code, and
// answers the enclosing object.
struct TPartEvent {
  const char* part;  // the part's class, as a strict run's message names it
  std::function<korvan::TObject*(const std::function<void()>& raised, std::function<void()>& raise)> make;
};

// Points a part's change event at `raised` and keeps the handler it had (its owner's own hook)
// after it, so that the steps show the owner's code running for a freed owner.
inline void CountAlongsideTheOwnersHook(korvan::TNotifyEvent& event, const std::function<void()>& raised) {
  event = [raised, hook = event](korvan::TObject* sender) {
    raised();
    if (hook) hook(sender);
  };
}

// For each part: its event runs while its enclosing object lives; once that object is freed while
// in use (code under way holds it whole) the event runs no more, and in a strict run raising it
// ends the program with a message naming the part's class.
inline void ExpectNoEventFromPartsOfAFreedObject(const std::vector<TPartEvent>& parts) {
  for (const TPartEvent& p : parts) {
    SCOPED_TRACE(p.part);
    int raised = 0;
    std::function<void()> raise;
    korvan::TObject* enclosing = p.make([&raised] { ++raised; }, raise);
    raise();
    ASSERT_EQ(raised, 1) << "the call does not reach the part's event";
    {
      korvan::TInUse underWay(enclosing);
      enclosing->Free();
      korvan::SetStrictLifetime(false);
      raise();
      korvan::SetStrictLifetime(true);
      EXPECT_EQ(raised, 1) << "the part of a freed object raised its event";
      EXPECT_DEATH(raise(), std::string("raises an event on a ") + p.part + " enclosed by a withdrawn ");
    }
    korvan::ReleaseHeldObjects();
  }
}

}  // namespace testing_support

// The parts of a freed data controller raise no event into it: its storage, whose clearing of
// the internal records the controller hears.
#include <gtest/gtest.h>

#include "data/cxCustomData.h"
#include "data/cxDataStorage.h"
#include "tests/support/PartEvents.h"

using namespace korvan;

namespace {

using TRaised = std::function<void()>;

TEST(DataControllerPartsHandlerFreesTest, ThePartsOfAFreedControllerRaiseNoEvent) {
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TcxDataStorage",
       [](const TRaised& raised, TRaised& raise) {
         auto* controller = new TcxDataController(nullptr);
         TcxDataStorage* storage = controller->Storage();
         // The controller's own hook runs after the count.
         storage->OnClearInternalRecords = [raised, hook = storage->OnClearInternalRecords](TcxDataStorage* s) {
           raised();
           if (hook) hook(s);
         };
         raise = [storage] { storage->ClearInternal(); };
         return controller;
       }},
  });
}

}  // namespace

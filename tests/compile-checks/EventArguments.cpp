// What an event may hand its handler, each compiled alone by check-cases.cmake: an ACCEPT_ case
// must compile, a REFUSE_ case must fail at the event's check that the handed class is defined
// (an object or a structure of objects handed as a class only declared would not be kept whole).
#include "gdi/WinDef.h"
#include "rtl/Classes.h"

using namespace korvan;

namespace {

class TDeclaredOnly;
struct TDeclaredArguments;

struct THanded {
  TComponent* item = nullptr;
  template <class Mark>
  void HandedObjects(Mark& mark) const {
    mark(item);
  }
};

[[maybe_unused]] void Case(TComponent* sender) {
#if defined(ACCEPT_OBJECTS_AND_VALUES)
  TEvent<void(TObject*, int, const String&)> event;
  if (event) event(sender, 1, String());
#elif defined(ACCEPT_HANDLES)
  TEvent<void(TObject*, HDC, HWND)> event;
  if (event) event(sender, nullptr, nullptr);
#elif defined(ACCEPT_A_STRUCTURE_OF_OBJECTS)
  TEvent<void(TObject*, THanded&, const THanded*)> event;
  THanded handed;
  if (event) event(sender, handed, &handed);
#elif defined(REFUSE_A_DECLARED_CLASS)
  TEvent<void(TObject*, TDeclaredOnly*)> event;
  if (event) event(sender, nullptr);
#elif defined(REFUSE_A_DECLARED_STRUCTURE)
  TEvent<void(TObject*, TDeclaredArguments&)> event;
  if (event) event(sender, *static_cast<TDeclaredArguments*>(nullptr));
#endif
}

}  // namespace

// What an event may hand its handler, each compiled alone by check-cases.cmake: an ACCEPT_ case
// must compile (the raise finds every object it hands: LifetimeTest shows them kept whole), a
// REFUSE_ case must fail at the raise's check of the argument it cannot find the objects of.
#include <functional>
#include <span>
#include <vector>

#include "gdi/WinDef.h"
#include "rtl/Classes.h"
#include "rtl/Variants.h"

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

// Carries objects and says nothing of them.
struct TUnlisted {
  TComponent* item = nullptr;
  int index = 0;
};
class TUnlistedClass {
 public:
  TComponent* Item() const { return item_; }

 private:
  TComponent* item_ = nullptr;
};

// A value of the program's own that carries no object.
struct TRange {
  int from = 0, to = 0;
};
KORVAN_HANDS_NO_OBJECTS(TRange);
enum TFlag { fOne, fTwo };
using TFlags = TSet<TFlag, 2>;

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
#elif defined(ACCEPT_OBJECTS_BY_REFERENCE)
  TEvent<void(TComponent&, const TComponent&, TComponent*&)> event;
  TComponent* pointer = sender;
  if (event) event(*sender, *sender, pointer);
#elif defined(ACCEPT_CONTAINERS_OF_OBJECTS)
  TEvent<void(TObject*, std::vector<TComponent*>&, std::span<TComponent* const>, TComponent* const (&)[1],
              const std::vector<THanded>&, const TFreePtr<TComponent>&)>
      event;
  std::vector<TComponent*> objects{sender};
  TComponent* const array[] = {sender};
  if (event) event(sender, objects, objects, array, std::vector<THanded>{}, nullptr);
#elif defined(ACCEPT_VALUES_THAT_SAY_SO)
  TEvent<void(TObject*, const TRect&, const Variant&, TFlags, const Exception&, TRange, TClass&,
              const std::vector<Variant>&)>
      event;
  TClass c = nullptr;
  if (event) event(sender, TRect(), Variant(), TFlags(), Exception(""), TRange(), c, std::vector<Variant>{});
#elif defined(ACCEPT_FUNCTIONS)
  TEvent<void(TObject*, const TNotifyEvent&, const std::function<void()>&)> event;
  if (event) event(sender, TNotifyEvent(), [] {});
#elif defined(REFUSE_A_DECLARED_CLASS)  // refused by: is not defined here
  TEvent<void(TObject*, TDeclaredOnly*)> event;
  if (event) event(sender, nullptr);
#elif defined(REFUSE_A_DECLARED_STRUCTURE)  // refused by: is not defined here
  TEvent<void(TObject*, TDeclaredArguments&)> event;
  if (event) event(sender, *static_cast<TDeclaredArguments*>(nullptr));
#elif defined(REFUSE_A_STRUCTURE_THAT_LISTS_NOTHING)
  TEvent<void(TObject*, TUnlisted&)> event;
  TUnlisted unlisted;
  if (event) event(sender, unlisted);
#elif defined(REFUSE_A_CLASS_THAT_LISTS_NOTHING)
  TEvent<void(TObject*, const TUnlistedClass*)> event;
  if (event) event(sender, nullptr);
#elif defined(REFUSE_A_CONTAINER_OF_STRUCTURES_THAT_LIST_NOTHING)
  TEvent<void(TObject*, const std::vector<TUnlisted>&)> event;
  if (event) event(sender, std::vector<TUnlisted>{});
#elif defined(REFUSE_A_POINTER_TO_POINTERS)  // refused by: a pointer to pointers to objects
  TEvent<void(TObject*, TComponent**)> event;
  if (event) event(sender, nullptr);
#endif
}

}  // namespace

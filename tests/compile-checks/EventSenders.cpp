// What an event may be raised from, each compiled alone by check-cases.cmake: an ACCEPT_ case must
// compile, a REFUSE_ case must fail at the event's check that the object it is raised from answers
// what encloses it (else the event of a part of a freed object would still run).
#include "rtl/Classes.h"

using namespace korvan;

namespace {

// A part made with what encloses it.
class TPart : public TSubObject<TPersistent> {
 public:
  using TSubObject::TSubObject;
  TNotifyEvent OnChange;
  void Changed() {
    if (OnChange) OnChange(this);
  }
};

[[maybe_unused]] void Case(TComponent* owner) {
#if defined(ACCEPT_A_COMPONENT)
  TNotifyEvent event;
  if (event) event(owner);
#elif defined(ACCEPT_A_PART)
  TPart part(owner);
  part.Changed();
#elif defined(ACCEPT_A_SENDER_HANDED_ON)
  TNotifyEvent event;
  TObject* sender = owner;
  if (event) event(sender);
#elif defined(REFUSE_A_PART_THAT_ANSWERS_NOTHING)
  // A part that says nothing of what encloses it.
  struct TForgetfulPart : TPersistent {
    TNotifyEvent OnChange;
    void Changed() {
      if (OnChange) OnChange(this);
    }
  } part;
  part.Changed();
#endif
}

}  // namespace

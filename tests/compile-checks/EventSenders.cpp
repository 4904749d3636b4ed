// What an event may be raised from, each compiled alone by check-cases.cmake: an ACCEPT_ case must
// compile, a REFUSE_ case must fail at the event's check that the object it is raised from (its
// sender: the first object it is handed, wherever it stands, by pointer or by reference) answers
// what encloses it (else the event of a part of a freed object would still run).
// A part that hands `this` as a plain TObject* shows the raise no class at all: the check of the
// headers refuses such a part where it holds the event (tests/scripts/check_events_test.py).
#include "rtl/Classes.h"

using namespace korvan;

namespace {

// A part made with what encloses it.
class TPart : public TSubObject<TPersistent> {
 public:
  using TSubObject::TSubObject;
  TNotifyEvent OnChange;
  TEvent<void(TPersistent&)> OnChangeOf;
  TEvent<void(int, TObject*)> OnIndexChange;
  void Changed() {
    if (OnChange) OnChange(this);
    if (OnChangeOf) OnChangeOf(*this);
    if (OnIndexChange) OnIndexChange(0, this);
  }
};

// A part that says nothing of what encloses it, and the ways it may raise its events.
class TForgetfulPart : public TPersistent {
 public:
  TNotifyEvent OnChange;
  TEvent<void(TPersistent&)> OnChangeOf;
  TEvent<void(int, TObject*)> OnIndexChange;
  TEvent<void(TObject*, TObject*)> OnPairChange;
  void Changed([[maybe_unused]] TComponent* owner) {
#if defined(REFUSE_A_PART_THAT_ANSWERS_NOTHING)
    if (OnChange) OnChange(this);
#elif defined(REFUSE_A_PART_THAT_ANSWERS_NOTHING_BY_REFERENCE)
    if (OnChangeOf) OnChangeOf(*this);
#elif defined(REFUSE_A_PART_THAT_ANSWERS_NOTHING_AFTER_A_VALUE)
    if (OnIndexChange) OnIndexChange(0, this);
#elif defined(REFUSE_A_PART_THAT_ANSWERS_NOTHING_AFTER_A_NULL_SENDER)
    if (OnPairChange) OnPairChange(nullptr, this);
#elif defined(REFUSE_A_PART_THAT_ANSWERS_NOTHING_HANDED_ON_AS_ITSELF)
    const TForgetfulPart* self = this;
    if (OnChange) OnChange(const_cast<TForgetfulPart*>(self));
#elif defined(ACCEPT_A_PART_THAT_ANSWERS_NOTHING_HANDED_AFTER_ITS_SENDER)
    if (OnPairChange) OnPairChange(owner, this);
#endif
  }
};

[[maybe_unused]] void Case(TComponent* owner) {
#if defined(ACCEPT_A_COMPONENT)
  TNotifyEvent event;
  if (event) event(owner);
#elif defined(ACCEPT_A_PART)
  TPart part(*owner);
  part.Changed();
#elif defined(ACCEPT_A_SENDER_HANDED_ON)
  TNotifyEvent event;
  TObject* sender = owner;
  if (event) event(sender);
#elif defined(ACCEPT_AN_OBJECT_HANDED_AFTER_A_VALUE)
  TEvent<void(int, TComponent&)> event;
  if (event) event(0, *owner);
#else
  TForgetfulPart part;
  part.Changed(owner);
#endif
}

}  // namespace

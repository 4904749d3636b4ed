// What may be published or raised as an event, each compiled alone by check-cases.cmake: an
// ACCEPT_ case must compile, a REFUSE_ case (a handler slot that is no TEvent, which would run
// its handler without the lifetime rule) must fail where it is published or raised.
#include <functional>

#include "pivotgrid/cxCustomPivotGrid.h"
#include "rtl/TypInfo.h"

using namespace korvan;

namespace {

using TClickFunction = std::function<void(TObject* sender)>;

class TSlots : public TComponent {
  KORVAN_CLASS(TSlots, TComponent)

 public:
  using TComponent::TComponent;
  TNotifyEvent OnClick;
  const TNotifyEvent& OnGuarded() const { return guarded_; }
  void SetOnGuarded(const TNotifyEvent& e) { guarded_ = e; }
  std::function<void(TObject* sender)> OnRawClick;
  TClickFunction OnAliasedClick;
  std::function<void(TObject* sender)> clickHandler;
  void (*OnClickFunction)(TObject* sender) = nullptr;
  void (TSlots::*OnClickMember)(TObject* sender) = nullptr;
  const std::function<void(TObject*)>& OnRawGuarded() const { return rawGuarded_; }
  void SetOnRawGuarded(const std::function<void(TObject*)>& e) { rawGuarded_ = e; }

 private:
  TNotifyEvent guarded_;
  std::function<void(TObject*)> rawGuarded_;
};

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TSlots) {
#if defined(ACCEPT_A_PUBLISHED_EVENT)
  p.Event("OnClick", &TSlots::OnClick);
  p.Event("OnGuarded", &TSlots::OnGuarded, &TSlots::SetOnGuarded, "TNotifyEvent");
#elif defined(REFUSE_A_PUBLISHED_FUNCTION)
  p.Event("OnClick", &TSlots::OnRawClick);
#elif defined(REFUSE_A_PUBLISHED_ALIAS_OF_A_FUNCTION)
  p.Event("OnClick", &TSlots::OnAliasedClick);
#elif defined(REFUSE_A_PUBLISHED_FUNCTION_OF_ANOTHER_NAME)
  p.Event("OnClick", &TSlots::clickHandler);
#elif defined(REFUSE_A_PUBLISHED_FUNCTION_POINTER)
  p.Event("OnClick", &TSlots::OnClickFunction);
#elif defined(REFUSE_A_PUBLISHED_MEMBER_POINTER)
  p.Event("OnClick", &TSlots::OnClickMember);
#elif defined(REFUSE_A_PUBLISHED_FUNCTION_BEHIND_A_GETTER)
  p.Event("OnClick", &TSlots::OnRawGuarded, &TSlots::SetOnRawGuarded, "TNotifyEvent");
#endif
}

// Raised through the pivot grid's helper, which raises its events with the grid in use.
[[maybe_unused]] void Raise(TcxCustomPivotGrid* grid, TSlots* slots) {
#if defined(ACCEPT_A_RAISED_EVENT)
  grid->RaiseEvent(slots->OnClick, grid);
#elif defined(REFUSE_A_RAISED_FUNCTION)
  grid->RaiseEvent(slots->OnRawClick, grid);
#elif defined(REFUSE_A_RAISED_ALIAS_OF_A_FUNCTION)
  grid->RaiseEvent(slots->OnAliasedClick, grid);
#elif defined(REFUSE_A_RAISED_FUNCTION_POINTER)
  grid->RaiseEvent(slots->OnClickFunction, grid);
#endif
}

}  // namespace

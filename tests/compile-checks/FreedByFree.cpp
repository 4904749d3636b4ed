// Ways to end a component, each compiled alone by check-cases.cmake: an ACCEPT_ case must
// compile, a REFUSE_ case must fail at the component's delete operator.
#include <memory>
#include <vector>

#include "rtl/Classes.h"

using namespace korvan;

namespace {

class IShape {
 public:
  virtual ~IShape() = default;
};

// A component with a second base, so that its TComponent part may not start the object.
class TPart : public TComponent, public IShape {
 public:
  using TComponent::TComponent;
};

// Not a component, but with a step of its own before its destructors.
class TTracked : public TObject {
  KORVAN_FREED_BY_FREE(TTracked)

 public:
  void BeforeDestruction() override {}
};

[[maybe_unused]] void Case(TComponent* owner) {
#if defined(ACCEPT_OWNER)
  new TPart(owner);
#elif defined(ACCEPT_FREE)
  (new TPart(nullptr))->Free();
#elif defined(ACCEPT_FREE_AND_NIL)
  TPart* part = new TPart(nullptr);
  FreeAndNil(part);
#elif defined(ACCEPT_FREE_PTR)
  TFreePtr<TPart> part(new TPart(nullptr));
  std::vector<TFreePtr<TComponent>> parts;
  parts.emplace_back(new TPart(owner));
#elif defined(ACCEPT_FREE_OF_OTHER_CLASS)
  (new TTracked)->Free();
  TFreePtr<TTracked> tracked(new TTracked);
#elif defined(REFUSE_DELETE)
  delete new TPart(owner);
#elif defined(REFUSE_DELETE_AS_COMPONENT)
  TComponent* part = new TPart(owner);
  delete part;
#elif defined(REFUSE_UNIQUE_PTR)
  std::unique_ptr<TPart> part(new TPart(nullptr));
#elif defined(REFUSE_MAKE_UNIQUE)
  auto part = std::make_unique<TComponent>(nullptr);
#elif defined(REFUSE_SHARED_PTR_OF_NEW)
  std::shared_ptr<TPart> part(new TPart(nullptr));
#elif defined(REFUSE_DELETE_OF_OTHER_CLASS)
  delete new TTracked;
#elif defined(REFUSE_UNIQUE_PTR_OF_OTHER_CLASS)
  auto tracked = std::make_unique<TTracked>();
#endif
}

}  // namespace

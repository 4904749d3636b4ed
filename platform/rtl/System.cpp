#include "rtl/System.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace korvan {

void Abort() { throw EAbort("Operation aborted"); }

bool TClassInfo::InheritsFrom(TClass ancestor) const {
  for (TClass c = this; c != nullptr; c = c->parent_)
    if (c == ancestor) return true;
  return false;
}

TObject* TClassInfo::Create(TObject* arg) const {
  if (factory_ == nullptr) throw EAbstractError(String("Abstract class ") + name_ + " cannot be created");
  return factory_(arg);
}

// ---- lifetime ---------------------------------------------------------------------------------

namespace {
// The objects Free() kept whole for code under way, in the order they were freed.
std::vector<TObject*>& HeldObjects() {
  static std::vector<TObject*> held;
  return held;
}
// The uses under way (TInUse), innermost last.
std::vector<rtl_detail::WeakBlock*>& Uses() {
  static std::vector<rtl_detail::WeakBlock*> uses;
  return uses;
}
// ReleaseHeldObjects runs: what the held objects free as they end goes at once, as in any
// destructor.
bool releasing = false;
// Where KeepDestructionFailure puts a failure: the Free or release whose destructors run.
std::exception_ptr* destructionFailure = nullptr;

// Runs an object's destructors and returns the first failure its owned components raised.
std::exception_ptr DestroyKeepingFailure(TObject* object, void (*destroy)(TObject*)) {
  std::exception_ptr failure;
  std::exception_ptr* outer = destructionFailure;
  destructionFailure = &failure;
  destroy(object);
  destructionFailure = outer;
  return failure;
}

void ReleaseBlock(rtl_detail::WeakBlock* block) noexcept {
  if (--block->refs == 0) delete block;
}
}  // namespace

TObject::~TObject() {
  if (rtl_detail::WeakBlock* block = WeakBlock()) {
    block->target = nullptr;
    block->object = nullptr;
    ReleaseBlock(block);
  }
}

rtl_detail::WeakBlock* TObject::EnsureWeakBlock() {
  if (rtl_detail::WeakBlock* block = WeakBlock()) return block;
  auto* block = new rtl_detail::WeakBlock{FreeBegan() ? nullptr : this, 1, this, 0};
  weak_ = reinterpret_cast<uintptr_t>(block) | (weak_ & kFreedBit);
  return block;
}

TInUse::TInUse(const TObject* object, TScope scope) : contents_(scope == kWithContents) {
  if (object == nullptr) return;
  block_ = const_cast<TObject*>(object)->EnsureWeakBlock();
  ++block_->refs;
  ++block_->uses;
  if (contents_) ++block_->contentUses;
  Uses().push_back(block_);
}

TInUse::~TInUse() {
  if (block_ == nullptr) return;
  --block_->uses;
  if (contents_) --block_->contentUses;
  std::vector<rtl_detail::WeakBlock*>& uses = Uses();
  // Usually the last one; scopes end in reverse order.
  for (size_t i = uses.size(); i-- > 0;)
    if (uses[i] == block_) {
      uses.erase(uses.begin() + std::ptrdiff_t(i));
      break;
    }
  ReleaseBlock(block_);
}

bool TObject::InUse() const {
  const std::vector<rtl_detail::WeakBlock*>& uses = Uses();
  if (uses.empty()) return false;
  if (rtl_detail::WeakBlock* block = WeakBlock())
    if (block->uses > 0) return true;
  for (rtl_detail::WeakBlock* use : uses) {
    // What encloses an object in use (its view, grid, form) stays for it.
    for (const TObject* o = use->object; o != nullptr; o = o->EnclosingObject())
      if (o == this) return true;
  }
  // What an object in use with its contents encloses (a view's items, records and cells)
  // stays for it.
  for (const TObject* o = EnclosingObject(); o != nullptr; o = o->EnclosingObject())
    if (rtl_detail::WeakBlock* block = o->WeakBlock())
      if (block->contentUses > 0) return true;
  return false;
}

bool TObject::IsFreed() const noexcept {
  for (const TObject* o = this; o != nullptr; o = o->EnclosingObject())
    if (o->FreeBegan()) return true;
  return false;
}

void TObject::Free() {
  if (FreeBegan()) return;
  const bool hold = InUse();
  // What is held may still point to this object: it goes first.
  if (!hold) ReleaseHeldObjects();
  ClearWeakRefs();
  weak_ |= kFreedBit;
  try {
    if (hold) {
      Withdraw();
      HeldObjects().push_back(this);
      return;
    }
    BeforeDestruction();
  } catch (...) {
    // A step that raises (an object that refuses to go) leaves the object alive, its weak
    // references reaching it again.
    weak_ &= ~kFreedBit;
    if (rtl_detail::WeakBlock* block = WeakBlock()) block->target = this;
    throw;
  }
  if (std::exception_ptr failure = DestroyKeepingFailure(this, [](TObject* o) { o->Destroy(); }))
    std::rethrow_exception(failure);
}

void rtl_detail::KeepDestructionFailure(std::exception_ptr failure) noexcept {
  if (destructionFailure != nullptr && !*destructionFailure) *destructionFailure = failure;
}

void TObject::Destroy() noexcept {
  // Not `delete this`, which for a class with KORVAN_FREED_BY_FREE comes back to Free.
  void* memory = dynamic_cast<void*>(this);  // the start of the whole object
  this->~TObject();                          // virtual: the whole object's destructors
  ::operator delete(memory);
}

void ReleaseHeldObjects() {
  if (TFreeHold::Active() || releasing) return;
  std::vector<TObject*>& held = HeldObjects();
  if (held.empty()) return;
  releasing = true;
  std::exception_ptr first;
  // In turns until none is left (ending one may run a handler that frees and holds more).
  // Each turn first runs every object's BeforeDestruction, while all of them are whole, then
  // every destructor: after BeforeDestruction an object touches nothing outside what it owns,
  // so the order among the held does not matter. A step that raises keeps nothing alive; the
  // first failure is raised when all are gone.
  std::vector<TObject*> kept;
  while (!held.empty()) {
    std::vector<TObject*> batch;
    batch.swap(held);
    // What code under way still marks in use (it called out with no message handled, and
    // goes on) stays held for a later turn.
    batch.erase(std::remove_if(batch.begin(), batch.end(),
                               [&kept](TObject* object) {
                                 if (!object->InUse()) return false;
                                 kept.push_back(object);
                                 return true;
                               }),
                batch.end());
    for (TObject* object : batch) {
      try {
        object->BeforeDestruction();
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    for (TObject* object : batch)
      if (std::exception_ptr failure = DestroyKeepingFailure(object, [](TObject* o) { o->Destroy(); }))
        if (!first) first = failure;
  }
  held.swap(kept);
  releasing = false;
  if (first) std::rethrow_exception(first);
}

size_t HeldObjectCount() { return HeldObjects().size(); }

TClass TObject::StaticClass() {
  static const TClassInfo info("TObject", nullptr, nullptr);
  return &info;
}

namespace {
std::map<String, TClass>& ClassMap() {
  static std::map<String, TClass> m;
  return m;
}

String Lower(const String& s) {
  String r = s;
  for (char& ch : r)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return r;
}

struct UnitEntry {
  String name;
  std::function<void()> fini;
};
std::vector<UnitEntry>& Units() {
  static std::vector<UnitEntry> u;
  return u;
}
std::set<String>& UnitNames() {
  static std::set<String> s;
  return s;
}
}  // namespace

// Class names compare without regard to case, as identifiers of the platform's language do.
void RegisterClass(TClass c) {
  if (c) ClassMap()[Lower(c->Name())] = c;
}

void UnRegisterClass(TClass c) {
  if (!c) return;
  auto it = ClassMap().find(Lower(c->Name()));
  if (it != ClassMap().end() && it->second == c) ClassMap().erase(it);
}

TClass GetClass(const String& name) {
  auto it = ClassMap().find(Lower(name));
  return it == ClassMap().end() ? nullptr : it->second;
}

TClass FindClass(const String& name) {
  TClass c = GetClass(name);
  if (!c) throw EClassNotFound("Class " + name + " not found");
  return c;
}

bool InitUnit(const char* name, const std::function<void()>& init, std::function<void()> fini) {
  if (!UnitNames().insert(name).second) return false;
  if (init) {
    try {
      init();
    } catch (...) {
      UnitNames().erase(name);
      throw;
    }
  }
  Units().push_back({name, std::move(fini)});
  return true;
}

bool UnitInitialized(const char* name) { return UnitNames().count(name) != 0; }

void RaiseNotInitialized(const String& what, const char* unitStart) {
  throw ENotInitialized(what + " does not exist: the components are not started. Call InitializeKorvan() "
                        "(korvan/Korvan.h) at program start, or " + unitStart + "() first");
}

void FinalizeUnits() {
  ReleaseHeldObjects();
  while (!Units().empty()) {
    UnitEntry e = std::move(Units().back());
    Units().pop_back();
    UnitNames().erase(e.name);
    try {
      if (e.fini) e.fini();
    } catch (...) {
      // A failing unit end must not keep the others from running.
    }
    ReleaseHeldObjects();
  }
}

}  // namespace korvan

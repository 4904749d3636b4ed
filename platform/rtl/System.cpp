#include "rtl/System.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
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
// The object's own class, for a message: a class of the library that declares no class of its
// own in the object system answers ClassName() with its nearest ancestor's name.
String DynamicClassName(const TObject* object) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status),
                                              std::free);
  if (status != 0 || !name) return object->ClassName();
  // The name without its namespaces (the part after the last "::" outside template arguments).
  const String text = name.get();
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '<' || text[i] == '(') ++depth;
    else if (text[i] == '>' || text[i] == ')') --depth;
    else if (depth == 0 && text[i] == ':' && text[i + 1] == ':') start = i + 2;
  }
  return text.substr(start);
}

// The objects Free() withdrew and keeps whole for code under way, in the order they were freed,
// each with what enclosed it then (its owner, parent, view, grid, up to the form): an object that
// encloses a held one is held in its turn when freed, since the held one may still point to it.
struct THeld {
  TObject* object;
  std::vector<const TObject*> enclosing;
};
std::vector<THeld>& HeldObjects() {
  static std::vector<THeld> held;
  return held;
}
// How many held objects each object encloses: whether a freed object encloses a held one is
// asked at every Free, and n objects freed in one handler would each look through the others.
std::unordered_map<const TObject*, size_t>& HeldEnclosing() {
  static std::unordered_map<const TObject*, size_t> enclosing;
  return enclosing;
}
void Hold(THeld held) {
  for (const TObject* o : held.enclosing) ++HeldEnclosing()[o];
  HeldObjects().push_back(std::move(held));
}
// ReleaseHeldObjects runs: what the held objects free as they end goes at once, as in any
// destructor.
bool releasing = false;
bool strictLifetime = false;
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

bool EnclosesHeld(const TObject* object) { return HeldEnclosing().count(object) != 0; }
}  // namespace

void rtl_detail::UseStack::Grow() {
  size_t grown = capacity == 0 ? 64 : capacity * 2;
  auto* bigger = static_cast<Use*>(::operator new(grown * sizeof(Use)));
  for (size_t i = 0; i < size; ++i) bigger[i] = data[i];
  ::operator delete(data);
  data = bigger;
  capacity = grown;
}

void rtl_detail::UseStack::PopOutOfOrder(const void* scope) noexcept {
  size_t kept = 0;
  for (size_t i = 0; i < size; ++i)
    if (data[i].scope != scope) data[kept++] = data[i];
  size = kept;
}

bool rtl_detail::HandlerRunning(const void* handler) noexcept {
  for (const EventCall* call = gEventCalls; call != nullptr; call = call->outer)
    if (call->handler == handler) return true;
  return false;
}

void SetStrictLifetime(bool strict) noexcept { strictLifetime = strict; }

bool rtl_detail::ActsOnWithdrawn(const TObject* object, const char* what) {
  for (const TObject* o = object; o != nullptr; o = o->EnclosingObject()) {
    if ((o->weak_ & TObject::kWithdrawnBit) == 0) continue;
    if (strictLifetime) {
      std::fprintf(stderr,
                   "lifetime: code %s on a %s%s, which was freed while in use and is withdrawn; "
                   "code that called out must test IsFreed() before it goes on\n",
                   what, DynamicClassName(object).c_str(),
                   o == object ? "" : (String(" enclosed by a withdrawn ") + DynamicClassName(o)).c_str());
      std::fflush(stderr);
      std::abort();
    }
    return true;
  }
  return false;
}

TObject::~TObject() {
  if (FreeBegan()) --rtl_detail::gFreed;
  // An object destroyed while marked in use (a part its owner deletes outright) is no longer
  // asked what encloses it.
  rtl_detail::UseStack& uses = rtl_detail::gUses;
  for (size_t i = 0; i < uses.size; ++i)
    if (uses.data[i].object == this) uses.data[i].object = nullptr;
  for (const rtl_detail::EventCall* call = rtl_detail::gEventCalls; call != nullptr; call = call->outer)
    for (size_t i = 0; i < call->count; ++i)
      if (call->objects[i] == this) call->objects[i] = nullptr;
  if (rtl_detail::WeakBlock* block = WeakBlock()) {
    block->target = nullptr;
    if (--block->refs == 0) delete block;
  }
}

rtl_detail::WeakBlock* TObject::EnsureWeakBlock() {
  if (rtl_detail::WeakBlock* block = WeakBlock()) return block;
  auto* block = new rtl_detail::WeakBlock{FreeBegan() ? nullptr : this, 1};
  weak_ = reinterpret_cast<uintptr_t>(block) | (weak_ & kBits);
  return block;
}

bool TObject::InUse() const {
  // The object itself, and what encloses an object in use (its view, grid, form), stays.
  auto keptBy = [this](const TObject* used) {
    for (const TObject* o = used; o != nullptr; o = o->EnclosingObject())
      if (o == this) return true;
    return false;
  };
  const rtl_detail::UseStack& uses = rtl_detail::gUses;
  for (size_t i = 0; i < uses.size; ++i) {
    const rtl_detail::Use& use = uses.data[i];
    if (use.object == nullptr) continue;
    if (keptBy(use.object)) return true;
    // What an object in use with its contents encloses (a view's items, records and cells)
    // stays for it.
    if (use.contents)
      for (const TObject* o = EnclosingObject(); o != nullptr; o = o->EnclosingObject())
        if (o == use.object) return true;
  }
  for (const rtl_detail::EventCall* call = rtl_detail::gEventCalls; call != nullptr; call = call->outer)
    for (size_t i = 0; i < call->count; ++i)
      if (call->objects[i] != nullptr && keptBy(call->objects[i])) return true;
  return false;
}

bool TObject::EnclosedByFreed() const noexcept {
  for (const TObject* o = EnclosingObject(); o != nullptr; o = o->EnclosingObject())
    if (o->FreeBegan()) return true;
  return false;
}

void TObject::Free() {
  if (FreeBegan()) return;
  ClearWeakRefs();
  weak_ |= kFreedBit;
  ++rtl_detail::gFreed;
  // The user's work on the object or on what it encloses ends first, while all of it is whole.
  if (rtl_detail::gFreeWatches != 0) [[unlikely]]
    rtl_detail::EndFreeWatches(this);
  // Held: in use by code under way, or enclosing what is held (which may still point to it).
  // Nothing held is released here: code that runs on it may be under way, a program's own call
  // into the library included; the message loop releases it.
  const bool hold = InUse() || (!releasing && EnclosesHeld(this));
  try {
    if (hold) {
      THeld held{this, {}};
      for (const TObject* o = EnclosingObject(); o != nullptr; o = o->EnclosingObject())
        held.enclosing.push_back(o);
      Withdraw();
      Hold(std::move(held));
      weak_ |= kWithdrawnBit;
      ++rtl_detail::gWithdrawn;
      return;
    }
    BeforeDestruction();
  } catch (...) {
    // A step that raises (an object that refuses to go) leaves the object alive, its weak
    // references reaching it again.
    weak_ &= ~kFreedBit;
    --rtl_detail::gFreed;
    if (rtl_detail::WeakBlock* block = WeakBlock()) block->target = this;
    throw;
  }
  if (std::exception_ptr failure = DestroyKeepingFailure(this, [](TObject* o) { o->Destroy(); }))
    std::rethrow_exception(failure);
}

namespace {
// The started watches, in the order they started.
std::vector<TFreeWatch*>& FreeWatches() {
  static std::vector<TFreeWatch*> watches;
  return watches;
}
}  // namespace

void TFreeWatch::Start() {
  if (started_) return;
  FreeWatches().push_back(this);
  started_ = true;
  ++rtl_detail::gFreeWatches;
}

void TFreeWatch::Stop() noexcept {
  if (!started_) return;
  std::vector<TFreeWatch*>& watches = FreeWatches();
  watches.erase(std::find(watches.begin(), watches.end(), this));
  started_ = false;
  --rtl_detail::gFreeWatches;
}

bool TFreeWatch::Encloses(const TObject* object, const TObject* inner) noexcept {
  for (const TObject* o = inner; o != nullptr; o = o->EnclosingObject())
    if (o == object) return true;
  return false;
}

void rtl_detail::EndFreeWatches(const TObject* freed) noexcept {
  // Ending one may stop, start or end others (a free inside it): the list is read anew each time,
  // and each watch is stopped before it ends, so each ends once.
  for (;;) {
    std::vector<TFreeWatch*>& watches = FreeWatches();
    auto it = std::find_if(watches.begin(), watches.end(), [freed](TFreeWatch* w) { return w->DependsOn(freed); });
    if (it == watches.end()) return;
    TFreeWatch* watch = *it;
    watch->Stop();
    watch->EndForFree(freed);
  }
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
  std::vector<THeld>& held = HeldObjects();
  if (held.empty()) return;
  releasing = true;
  std::exception_ptr first;
  // In turns until none is left (ending one may run a handler that frees more). Each turn first
  // runs every object's BeforeDestruction, while all of them are whole, then every destructor:
  // after BeforeDestruction an object touches nothing outside what it owns, so the order among
  // the held does not matter. A step that raises keeps nothing alive; the first failure is
  // raised when all are gone.
  std::vector<THeld> kept;
  while (!held.empty()) {
    std::vector<THeld> batch;
    batch.swap(held);
    // What code under way still marks in use (it called out with no message handled, and
    // goes on) stays held for a later turn.
    batch.erase(std::remove_if(batch.begin(), batch.end(),
                               [&kept](THeld& h) {
                                 if (!h.object->InUse()) return false;
                                 kept.push_back(std::move(h));
                                 return true;
                               }),
                batch.end());
    // Ending is no more acting on its own: the object's end may raise its events as any end.
    for (THeld& h : batch) {
      h.object->weak_ &= ~TObject::kWithdrawnBit;
      --rtl_detail::gWithdrawn;
    }
    for (THeld& h : batch) {
      try {
        h.object->BeforeDestruction();
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    for (THeld& h : batch)
      if (std::exception_ptr failure = DestroyKeepingFailure(h.object, [](TObject* o) { o->Destroy(); }))
        if (!first) first = failure;
  }
  held.clear();
  HeldEnclosing().clear();
  for (THeld& h : kept) Hold(std::move(h));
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
// The addresses of names (their callers' literals) of units found started: a start asked for
// again, as paints and layouts do, is told apart without building and comparing the name. Emptied
// whenever a name leaves the started ones.
std::unordered_set<const char*>& StartedNameAddresses() {
  static std::unordered_set<const char*> s;
  return s;
}
void UnitLeft(const String& name) {
  UnitNames().erase(name);
  StartedNameAddresses().clear();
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
  if (StartedNameAddresses().count(name)) return false;
  if (!UnitNames().insert(name).second) {
    StartedNameAddresses().insert(name);
    return false;
  }
  if (init) {
    try {
      init();
    } catch (...) {
      UnitLeft(name);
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
    // The unit counts as started until its end has run: what the end frees may ask for the
    // unit's objects again (a style whose controller goes falls back to the unit's default
    // controller), and a start from there would make them anew, to be ended again, and so on
    // without end.
    try {
      if (e.fini) e.fini();
    } catch (...) {
      // A failing unit end must not keep the others from running.
    }
    UnitLeft(e.name);
    ReleaseHeldObjects();
  }
}

}  // namespace korvan

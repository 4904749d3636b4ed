// The object model of the run-time library: TObject with runtime class descriptors, the
// exception classes, and unit initialisation and finalisation in a fixed order.
#pragma once

#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "rtl/StdParts.h"
#include "rtl/Types.h"

namespace korvan {

// ---------------------------------------------------------------------------------------------
// Exceptions. Every error of the platform layer and the library derives from Exception.

class Exception : public std::exception {
 public:
  explicit Exception(String message) : message_(std::move(message)) {}
  const String& Message() const { return message_; }
  void SetMessage(const String& m) { message_ = m; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
};

#define KORVAN_EXCEPTION(Name, Base)             \
  class Name : public Base {                     \
   public:                                       \
    using Base::Base;                            \
  }

KORVAN_EXCEPTION(EAbort, Exception);              // silent exception: not shown to the user
KORVAN_EXCEPTION(EConvertError, Exception);
KORVAN_EXCEPTION(EVariantError, Exception);
KORVAN_EXCEPTION(EVariantTypeCastError, EVariantError);  // a value that cannot be converted
KORVAN_EXCEPTION(EVariantOverflowError, EVariantError);
KORVAN_EXCEPTION(EVariantBadIndexError, EVariantError);
KORVAN_EXCEPTION(EVariantArrayCreateError, EVariantError);
KORVAN_EXCEPTION(EVariantInvalidOpError, EVariantError);
KORVAN_EXCEPTION(EInvalidOperation, Exception);
KORVAN_EXCEPTION(EComponentError, Exception);
KORVAN_EXCEPTION(EInvalidCast, Exception);
KORVAN_EXCEPTION(EListError, Exception);
KORVAN_EXCEPTION(EStringListError, Exception);
KORVAN_EXCEPTION(EStreamError, Exception);
KORVAN_EXCEPTION(EFCreateError, EStreamError);
KORVAN_EXCEPTION(EFOpenError, EStreamError);
KORVAN_EXCEPTION(EFilerError, EStreamError);
KORVAN_EXCEPTION(EReadError, EFilerError);
KORVAN_EXCEPTION(EWriteError, EFilerError);
KORVAN_EXCEPTION(EClassNotFound, EFilerError);
KORVAN_EXCEPTION(EPropertyError, Exception);
// A stored property text that does not convert to the property's type.
KORVAN_EXCEPTION(EPropertyConvertError, EPropertyError);
KORVAN_EXCEPTION(EAbstractError, Exception);
KORVAN_EXCEPTION(EInvalidPointer, Exception);
KORVAN_EXCEPTION(EOutOfResources, Exception);
KORVAN_EXCEPTION(EInOutError, Exception);
KORVAN_EXCEPTION(EMathError, Exception);
KORVAN_EXCEPTION(EIntOverflow, EMathError);
KORVAN_EXCEPTION(EZeroDivide, EMathError);
KORVAN_EXCEPTION(EInvalidOp, EMathError);
KORVAN_EXCEPTION(ERangeError, Exception);
KORVAN_EXCEPTION(EOSError, Exception);

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();

// ---------------------------------------------------------------------------------------------
// Runtime class descriptors. A class that takes part declares itself with
// KORVAN_CLASS(TThis, TBase) in its body and KORVAN_IMPLEMENT_CLASS(TThis) in its .cpp.
// A "class value" (TClass) is a pointer to the class's one descriptor.

class TObject;
class TClassInfo;
class TPropertyTableBuilder;
using TClass = const TClassInfo*;

class TClassInfo {
 public:
  // The factory makes an instance; `arg` is the class's creation argument (the owner of a
  // component, the collection of a collection item) or nullptr.
  using Factory = TObject* (*)(TObject* arg);

  // Declares the class's own published properties (rtl/TypInfo.h); nullptr when it has none.
  using Publisher = void (*)(TPropertyTableBuilder& builder);

  TClassInfo(const char* name, TClass parent, Factory factory, Publisher publisher = nullptr)
      : name_(name), parent_(parent), factory_(factory), publisher_(publisher) {}

  const char* Name() const { return name_; }
  String ClassName() const { return name_; }
  TClass Parent() const { return parent_; }
  bool InheritsFrom(TClass ancestor) const;
  bool IsAbstract() const { return factory_ == nullptr; }
  // The virtual constructor: raises EAbstractError for an abstract class.
  TObject* Create(TObject* arg = nullptr) const;
  Publisher GetPublisher() const { return publisher_; }

 private:
  const char* name_;
  TClass parent_;
  Factory factory_;
  Publisher publisher_;
};
// A class descriptor is no object: an event may hand one (a graphic class to make).
KORVAN_HANDS_NO_OBJECTS(TClassInfo);

// The tag of a part that truly stands alone (a painter's scratch bitmap, a function's list of
// strings): nothing encloses it, so its events run whatever else is freed (TEnclosure,
// rtl/Classes.h).
struct TStandalone {
  explicit constexpr TStandalone() = default;
};
inline constexpr TStandalone kStandalone{};

namespace rtl_detail {
template <class T>
TObject* CreateInstance(TObject* arg) {
  using Arg = typename T::CreateArgType;
  if constexpr (std::is_void_v<Arg>) {
    return new T();
  } else if constexpr (std::is_reference_v<Arg>) {
    // A part made by class takes what encloses it; made by class with none (a graphic converted
    // for a file, a copy a recording keeps) it stands alone, as its class's kStandalone says.
    if (arg) return new T(static_cast<Arg>(*arg));
    if constexpr (std::is_constructible_v<T, TStandalone>) return new T(kStandalone);
    else throw EInvalidOperation("a part made by class needs the object that encloses it");
  } else {
    return new T(static_cast<Arg>(arg));
  }
}
template <class T>
constexpr TClassInfo::Factory FactoryOf() {
  using Arg = typename T::CreateArgType;
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (std::is_void_v<Arg>) {
    if constexpr (std::is_default_constructible_v<T>) return &CreateInstance<T>;
    else return nullptr;
  } else {
    if constexpr (std::is_constructible_v<T, Arg>) return &CreateInstance<T>;
    else return nullptr;
  }
}
}  // namespace rtl_detail

#define KORVAN_CLASS(TThis, TBase)                                             \
 public:                                                                       \
  using Inherited = TBase;                                                     \
  static ::korvan::TClass StaticClass();                                       \
  ::korvan::TClass ClassType() const override { return TThis::StaticClass(); } \
                                                                               \
 private:

#define KORVAN_IMPLEMENT_CLASS(TThis)                                                   \
  ::korvan::TClass TThis::StaticClass() {                                               \
    static const ::korvan::TClassInfo info(#TThis, TThis::Inherited::StaticClass(),     \
                                           ::korvan::rtl_detail::FactoryOf<TThis>());   \
    return &info;                                                                       \
  }

// In a class whose objects end through Free() (it has a BeforeDestruction step, or is a
// component): `delete` of such an object does not compile outside the class and its
// descendants, so it cannot skip that step. The delete operator taking the class is protected,
// and it frees: a `delete` inside the class tree, or through a base class that does not see
// the operator (TObject*, an interface), does what Free() does. The plain pair of operators
// serves `new` and frees the memory when a constructor throws.
#define KORVAN_FREED_BY_FREE(TThis)                                                       \
 public:                                                                                  \
  static void* operator new(std::size_t size) { return ::operator new(size); }            \
  static void operator delete(void* memory) noexcept { ::operator delete(memory); }       \
                                                                                          \
 protected:                                                                               \
  static void operator delete(TThis* obj, std::destroying_delete_t) { obj->Free(); }      \
                                                                                          \
 private:

namespace rtl_detail {
// The shared state of the weak references to one object: the target (nullptr from Free on) and
// the number of references plus one for the object while it lives.
struct WeakBlock {
  TObject* target;
  long refs;
};
// A failure raised while an object's destructors ran (an owned component that refused to go,
// freed by its owner's destructor, which cannot raise it): kept for the Free or the release that
// ran those destructors, which raises it when the object is gone. Dropped where no Free or
// release runs them (the destructor of a local object).
void KeepDestructionFailure(std::exception_ptr failure) noexcept;

// The objects code under way marks in use (TInUse, the objects a raised event hands inside a
// structure; those it hands as arguments are in its EventCall below), innermost last.
// Marking pushes a pointer and allocates nothing once the stack has grown to its depth; the
// scope that marked takes its entries off when it ends. The stack is read only by Free.
struct Use {
  const TObject* object;  // nullptr once the object was destroyed while marked
  const void* scope;      // the scope that marked it
  bool contents;          // what the object encloses counts as in use too
};
struct UseStack {
  Use* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  void Push(const TObject* object, const void* scope, bool contents) {
    if (size == capacity) Grow();
    data[size++] = Use{object, scope, contents};
  }
  // Takes off the entries `scope` pushed: usually the top ones, as scopes end in reverse order.
  void Pop(const void* scope) noexcept {
    if (size > 0 && data[size - 1].scope == scope) {
      do --size;
      while (size > 0 && data[size - 1].scope == scope);
      return;
    }
    PopOutOfOrder(scope);
  }
  // Takes off what `scope` pushed from `base` on: the top entries, as the scopes of the
  // handler's call have all ended.
  void Truncate(size_t base, const void* scope) noexcept {
    if (size == base) return;
    if (size > base && data[base].scope == scope) size = base;
    else PopOutOfOrder(scope);
  }
  void Grow();
  void PopOutOfOrder(const void* scope) noexcept;
};
inline UseStack gUses;
// A raised event's call under way (TEvent), kept on the stack of the code that raised it and
// linked innermost first: the handler's block, which stays for its own call, and the objects
// handed to it as arguments, in use for the call. Raising links one and unlinks it when the
// handler returns: one global store each way, where a hold counter, a reference count and a
// push per object would each be read and written twice in a row by every raise, and the next
// raise would wait for each. (`outer` comes last so that the compiler writes it alone: merged
// into a vector store with its neighbour, reading it back costs the next raise a stall.)
struct EventCall {
  const void* handler;
  const TObject** objects;  // an entry is nullptr once its object was destroyed while marked
  size_t count;
  const EventCall* outer;
};
inline const EventCall* gEventCalls = nullptr;
// Whether a call of the handler block `handler` is under way.
bool HandlerRunning(const void* handler) noexcept;
// The number of objects whose Free began and that are not destroyed yet (withdrawn and held, or
// going through their steps and destructors): while it is zero no object is freed, and IsFreed
// need not ask what encloses an object.
inline size_t gFreed = 0;
// The number of objects withdrawn by Free and not yet ended (held for code under way): while it
// is zero no event needs to ask whether its sender was withdrawn.
inline size_t gWithdrawn = 0;
// Whether `object` (or what encloses it) was withdrawn; in a strict run (SetStrictLifetime) the
// use of a withdrawn object that `what` names ends the program with a message instead.
bool ActsOnWithdrawn(const TObject* object, const char* what);
// The number of started TFreeWatch objects: while it is zero Free asks none.
inline size_t gFreeWatches = 0;
// Ends the started watches that depend on `freed`, whose Free began (TFreeWatch).
void EndFreeWatches(const TObject* freed) noexcept;
}  // namespace rtl_detail

// Work under way that has called out to code it does not control: an event handler running
// (TEvent), a window message being handled. While one lives, the message loop releases nothing
// (ReleaseHeldObjects), so a modal loop inside a handler keeps what the handler's callers hold.
// UI thread only; nests.
class TFreeHold {
 public:
  TFreeHold() noexcept { ++depth_; }
  ~TFreeHold() { --depth_; }
  TFreeHold(const TFreeHold&) = delete;
  TFreeHold& operator=(const TFreeHold&) = delete;
  // A hold, or an event's call under way (which holds as well).
  static bool Active() noexcept { return depth_ > 0 || rtl_detail::gEventCalls != nullptr; }

 private:
  static inline int depth_ = 0;
};

// Ends the objects that Free() kept whole for code under way (withdrawn, held), in turns (and what
// their ends free in turn). Only where no code of the library can still run on them: the message
// loop calls it (GetMessage, PeekMessage with PM_REMOVE), so does FinalizeUnits, and the tests
// after each test; it does nothing while work is under way (TFreeHold). A program that runs no
// loop may call it where its own code holds no freed object. A Free never calls it.
void ReleaseHeldObjects();
// The number of objects kept whole for code under way (tests, diagnostics).
size_t HeldObjectCount();
// Tests: an event raised from a withdrawn object (or one it encloses), or a paint, focus or post
// on one, ends the program at once with a message naming it, instead of being skipped, so code
// that acts on what a handler freed without testing IsFreed() fails the run.
void SetStrictLifetime(bool strict) noexcept;

class TObject {
 public:
  // The argument a virtual constructor passes on; descendants with a creation argument
  // (TComponent: its owner) redeclare it.
  using CreateArgType = void;

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->ClassName(); }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
  template <class T>
  bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }

  // Frees the object, the platform's Free, with one meaning everywhere: the object is gone at
  // once for every observer. Its weak references read nullptr and IsFreed() turns true.
  // Usually BeforeDestruction runs while the object is whole (components leave their
  // owner's list and name index, controls their parent, items their view), then the
  // destructors, and the memory goes. An object in use by code under way (TInUse: handed to
  // a handler, used by the view that lays out, or holding or held by such an object), or one
  // that encloses an object already held, instead leaves every list, link and name through
  // which others reach it (Withdraw; components are csDestroying from here on) and stays whole,
  // withdrawn: it raises no event, paints, takes the focus or posts no more, and ends when the
  // program is back in its message loop (ReleaseHeldObjects). Code under way that called out
  // tests IsFreed() (or csDestroying) of what it goes on with and stops when it is set. A
  // second Free of a freed object does nothing. Free never raises what a step of the object's
  // own refused (that leaves the object alive and is raised) on behalf of another object.
  void Free();
  // True from the start of Free() of the object, or of an object that encloses it (its view,
  // grid or form: EnclosingObject), on: the object is gone for every observer, though code
  // under way may still hold it whole.
  bool IsFreed() const noexcept {
    if (FreeBegan()) return true;
    return rtl_detail::gFreed != 0 && EnclosedByFreed();
  }
  // Called by Free before the destructors run (TComponent marks itself csDestroying here,
  // so that the destructors of its descendants see it).
  virtual void BeforeDestruction() {}
  // The object that contains this one and ends it when it goes (a control's parent, an item's
  // view, a component's owner): an object in use keeps what contains it and what it contains
  // whole when they are freed. Components answer their parent component, else their owner.
  virtual TObject* EnclosingObject() const { return nullptr; }

  // Makes every weak reference to this object read nullptr (done by Free and on
  // destruction; an object may call it earlier when it starts tearing down).
  void ClearWeakRefs() noexcept {
    if (rtl_detail::WeakBlock* block = WeakBlock()) block->target = nullptr;
  }

 protected:
  // Called by Free instead of BeforeDestruction when the object is kept whole for work under
  // way: it leaves every list, link and name through which other objects reach it (its
  // owner's and parent's lists, free notifications both ways, a view's or a grid's lists, data
  // links), and stops what would act on its own (timers), without taking apart what it owns,
  // which code under way may still use. What it leaves here its BeforeDestruction and
  // destructors, run later, find left. Overrides call the inherited step.
  virtual void Withdraw() {}

 private:
  template <class T>
  friend class TWeakRef;
  friend class TInUse;
  friend void ReleaseHeldObjects();
  friend bool rtl_detail::ActsOnWithdrawn(const TObject* object, const char* what);
  static constexpr uintptr_t kFreedBit = 1;
  static constexpr uintptr_t kWithdrawnBit = 2;
  static constexpr uintptr_t kBits = kFreedBit | kWithdrawnBit;
  bool FreeBegan() const noexcept { return (weak_ & kFreedBit) != 0; }
  // Whether Free of what encloses the object began (IsFreed).
  bool EnclosedByFreed() const noexcept;
  rtl_detail::WeakBlock* WeakBlock() const noexcept {
    return reinterpret_cast<rtl_detail::WeakBlock*>(weak_ & ~kBits);
  }
  // The block, made on first need.
  rtl_detail::WeakBlock* EnsureWeakBlock();
  // In use by code under way: used itself, or enclosing or enclosed by what is used.
  bool InUse() const;
  // Runs the destructors and frees the memory.
  void Destroy() noexcept;
  // The weak block's address, with kFreedBit once Free() began and kWithdrawnBit while the object
  // is withdrawn and held.
  uintptr_t weak_ = 0;
};

// Frees the object (through Free for TObject descendants) and sets the pointer to nullptr
// first; safe on nullptr.
template <class T>
void FreeAndNil(T*& p) {
  T* q = p;
  p = nullptr;
  if (q == nullptr) return;
  if constexpr (std::is_base_of_v<TObject, T>) {
    q->Free();
  } else {
    delete q;
  }
}

// The deleter that ends an object through Free() (TFreePtr below).
struct TFreeObject {
  void operator()(TObject* obj) const { obj->Free(); }
};
// The sole owner of an object, with std::unique_ptr's everyday interface (get, reset, release,
// ->, *, tests and moves; a unique_ptr hands its object over by release()). Deleter void deletes
// the object as std::unique_ptr<T> does; otherwise Deleter()(object) ends it. Headers hold their
// owned parts in it: each distinct std::unique_ptr<T> costs every file that includes the header
// a deep template instantiation, this class a shallow one.
template <class T, class Deleter = void>
class TOwnedPtr {
 public:
  using element_type = T;
  using pointer = T*;

  constexpr TOwnedPtr() noexcept = default;
  constexpr TOwnedPtr(std::nullptr_t) noexcept {}
  explicit TOwnedPtr(T* p) noexcept : ptr_(p) {}
  TOwnedPtr(TOwnedPtr&& other) noexcept : ptr_(other.release()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  TOwnedPtr(TOwnedPtr<U, Deleter>&& other) noexcept : ptr_(other.release()) {}
  TOwnedPtr(const TOwnedPtr&) = delete;
  TOwnedPtr& operator=(const TOwnedPtr&) = delete;
  ~TOwnedPtr() { End(ptr_); }

  TOwnedPtr& operator=(TOwnedPtr&& other) noexcept {
    reset(other.release());
    return *this;
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  TOwnedPtr& operator=(TOwnedPtr<U, Deleter>&& other) noexcept {
    reset(other.release());
    return *this;
  }
  TOwnedPtr& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  T* get() const noexcept { return ptr_; }
  T* operator->() const noexcept { return ptr_; }
  T& operator*() const noexcept { return *ptr_; }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  T* release() noexcept {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }
  // Ends the object held before, after the new one is in place (as unique_ptr::reset).
  void reset(T* p = nullptr) noexcept {
    T* old = ptr_;
    ptr_ = p;
    End(old);
  }
  void swap(TOwnedPtr& other) noexcept {
    T* p = ptr_;
    ptr_ = other.ptr_;
    other.ptr_ = p;
  }
  friend bool operator==(const TOwnedPtr& a, std::nullptr_t) noexcept { return a.ptr_ == nullptr; }
  friend bool operator==(const TOwnedPtr& a, const TOwnedPtr& b) noexcept {
    return a.ptr_ == b.ptr_;
  }

 private:
  static void End(T* p) noexcept {
    if constexpr (std::is_void_v<Deleter>) {
      static_assert(sizeof(T) > 0, "TOwnedPtr deletes a complete type only");
      delete p;
    } else if (p != nullptr) {
      Deleter()(p);
    }
  }

  T* ptr_ = nullptr;
};

// make_unique for TOwnedPtr.
template <class T, class... Args>
TOwnedPtr<T> MakeOwned(Args&&... args) {
  return TOwnedPtr<T>(new T(std::forward<Args>(args)...));
}

// The owner of a component (or of an object whose class has a BeforeDestruction step), which it
// ends through Free().
template <class T>
using TFreePtr = TOwnedPtr<T, TFreeObject>;
// make_unique for TFreePtr.
template <class T, class... Args>
TFreePtr<T> MakeFreePtr(Args&&... args) {
  return TFreePtr<T>(new T(std::forward<Args>(args)...));
}

// A weak reference to an object: Get() gives the object while it lives and nullptr once it
// has been freed. Code that calls out (event handlers, notifications) holds one to learn
// whether the object survived the call. UI thread only.
template <class T>
class TWeakRef {
 public:
  TWeakRef() = default;
  explicit TWeakRef(T* obj) { Attach(obj); }
  TWeakRef(const TWeakRef& o) : block_(o.block_) {
    if (block_) ++block_->refs;
  }
  TWeakRef& operator=(const TWeakRef& o) {
    if (this != &o) {
      Release();
      block_ = o.block_;
      if (block_) ++block_->refs;
    }
    return *this;
  }
  TWeakRef& operator=(T* obj) {
    Release();
    Attach(obj);
    return *this;
  }
  ~TWeakRef() { Release(); }

  T* Get() const { return block_ && block_->target ? static_cast<T*>(block_->target) : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { Release(); }

 private:
  void Attach(T* obj) {
    if (obj == nullptr) return;
    TObject* o = obj;
    // A freed object kept whole for code under way is gone: its references read nullptr.
    if (o->FreeBegan()) return;
    block_ = o->EnsureWeakBlock();
    ++block_->refs;
  }
  // The object and every reference share the block; the last one to let go frees it. GCC 12
  // cannot see that the count keeps the block alive here and warns of a use after free.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
  void Release() {
    if (block_ && --block_->refs == 0) delete block_;
    block_ = nullptr;
  }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
  rtl_detail::WeakBlock* block_ = nullptr;
};

// Marks an object in use by the code under way for the scope (nullptr: none): freed meanwhile,
// by a handler or by anything the code calls, it stays whole until the program is back in its
// message loop, and so does what encloses it, and with kWithContents what it encloses
// (TObject::Free). Raising an event marks every object it hands the handler; a control marks
// itself while it handles a message, a view itself and its contents (items, records, cells)
// while it lays out, paints or handles a message. Allocates nothing and leaves nothing behind.
// UI thread only.
class TInUse {
 public:
  enum TScope { kObject, kWithContents };
  explicit TInUse(const TObject* object, TScope scope = kObject) {
    if (object != nullptr) rtl_detail::gUses.Push(object, this, scope == kWithContents);
    else marked_ = false;
  }
  ~TInUse() {
    if (marked_) rtl_detail::gUses.Pop(this);
  }
  TInUse(const TInUse&) = delete;
  TInUse& operator=(const TInUse&) = delete;

 private:
  bool marked_ = true;
};

// Work of the user's that must end as part of the free of what it works on, before that goes:
// an open in-place editor closes (its value written when it converts, dropped when not) when its
// item, its view, the view's level or anything enclosing them is freed, by whatever road. Free
// asks every started watch whether it depends on the object being freed (with the object and
// everything it encloses already IsFreed(), all of it still whole) and ends those that do, first
// stopping them, before the object is withdrawn or destroyed. So no object that encloses the
// work can miss it, and what goes on after the free finds the work ended. UI thread only.
class TFreeWatch {
 public:
  TFreeWatch() = default;
  TFreeWatch(const TFreeWatch&) = delete;
  TFreeWatch& operator=(const TFreeWatch&) = delete;
  virtual ~TFreeWatch() { Stop(); }
  // Starts watching the frees (again: nothing).
  void Start();
  void Stop() noexcept;
  bool Started() const { return started_; }
  // Whether `object` is `inner` or encloses it (EnclosingObject).
  static bool Encloses(const TObject* object, const TObject* inner) noexcept;

 protected:
  // Whether the work depends on `freed`, whose Free began.
  virtual bool DependsOn(const TObject* freed) const noexcept = 0;
  // Ends the work for the free of `freed` (the watch is stopped already); raises nothing, as
  // the free of another object is no place to raise the work's failure.
  virtual void EndForFree(const TObject* freed) noexcept = 0;

 private:
  friend void rtl_detail::EndFreeWatches(const TObject* freed) noexcept;
  bool started_ = false;
};

// What a class an event hands lists the objects it carries to (its HandedObjects member, which
// takes this mark or any type of mark, and may be virtual when it takes this one): each object
// marked (nullptr: none) is in use for the handler's call, as TInUse marks it.
class TMarkHanded {
 public:
  explicit TMarkHanded(const void* scope) noexcept : scope_(scope) {}
  void operator()(const TObject* object) const {
    if (object != nullptr) rtl_detail::gUses.Push(object, scope_, false);
  }

 private:
  const void* scope_;  // the raise whose call the marks last for
};

// Whether the object was freed since the work began, for work that calls out and ends when a
// handler frees the object. An object whose Free began before (a control being freed still
// places its children, leaves its layout) goes on with its work.
class TFreedMeanwhile {
 public:
  explicit TFreedMeanwhile(const TObject* o) : o_(o), before_(o->IsFreed()) {}
  explicit operator bool() const { return !before_ && o_->IsFreed(); }

 private:
  const TObject* o_;
  bool before_;
};

template <class Sig>
class TEvent;
// Whether F is an event (a TEvent). What publishes or raises an event (the published-property
// table, a helper that raises events) takes nothing else: a handler slot of another type (a
// std::function, an alias of one, a function or member pointer) would run its handler without
// the lifetime rule, so it does not compile there.
template <class F>
inline constexpr bool kIsEvent = false;
template <class Sig>
inline constexpr bool kIsEvent<TEvent<Sig>> = true;

namespace rtl_detail {
// What an event's argument hands the handler, told by its type where the event is raised: each
// object the raise finds is in use for the handler's call, and a type whose objects it could not
// find does not compile.
//   - An object (a TObject descendant), by pointer, by reference or as a reference to a pointer
//     (the object it points to when the event is raised): the object.
//   - A structure or class that lists the objects it carries in a member
//     `template <class Mark> void HandedObjects(Mark& mark) const`, calling mark(object) for
//     each (a null object is skipped): those objects.
//   - A container (begin() and end(): a vector, a span, an array) or an owning pointer (get()):
//     what each element hands.
//   - A number, an enumeration, a function (an event, a std::function), a handle, an
//     exception, a text, and a class that says so beside its definition
//     (KORVAN_HANDS_NO_OBJECTS, rtl/Types.h): nothing.
// Refused: a class only declared where the event is raised (it cannot be told apart from an
// object), a class that says neither which objects it carries nor that it carries none, and a
// pointer to pointers to objects (how many it points to is unknown: hand a container, or a
// reference to the pointer).
template <class T>
concept Complete = requires { sizeof(T); };

template <class T>
concept ListsHandedObjects = requires(const T& t, TMarkHanded& mark) { t.HandedObjects(mark); };
template <class T>
concept SaysHandsNoObjects = requires { HandsNoObjects(std::type_identity<T>()); };
template <class T>
concept OwningPointer = requires(const T& t) { requires std::is_pointer_v<decltype(t.get())>; };
template <class T>
concept Container = requires(const T& t) {
  t.begin();
  t.end();
};
template <class T>
using ElementOf = std::remove_cvref_t<decltype(*std::declval<const T&>().begin())>;

enum class THanding {
  kNothing,  // hands no object
  kObject,   // is an object: the raise keeps it in its call's record
  kInside,   // carries objects: the raise marks them on the use stack
};
template <class T>
consteval THanding HandingOfClass();
// T: an argument's type without reference and const.
template <class T>
consteval THanding HandingOf() {
  if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_pointer_v<P>) {
      static_assert(HandingOf<P>() == THanding::kNothing,
                    "an event hands a pointer to pointers to objects, whose number it cannot know: "
                    "hand a container, or a reference to the pointer");
      return THanding::kNothing;
    } else if constexpr (!std::is_class_v<P> || IsOpaqueHandle<P>::value) {
      return THanding::kNothing;
    } else if constexpr (!Complete<P>) {
      static_assert(Complete<P>, "an event hands a pointer to a class that is not defined here: "
                                 "include its header where the event is raised");
      return THanding::kNothing;
    } else {
      return HandingOfClass<P>();
    }
  } else if constexpr (std::is_array_v<T>) {
    return HandingOf<std::remove_cv_t<std::remove_all_extents_t<T>>>() == THanding::kNothing ? THanding::kNothing
                                                                                          : THanding::kInside;
  } else if constexpr (std::is_class_v<T> && !Complete<T>) {
    static_assert(Complete<T>, "an event hands a class that is not defined here: include its "
                               "header where the event is raised");
    return THanding::kNothing;
  } else if constexpr (std::is_class_v<T>) {
    return HandingOfClass<T>();
  } else {
    return THanding::kNothing;
  }
}
template <class T>
consteval THanding HandingOfClass() {
  if constexpr (std::is_base_of_v<TObject, T>) {
    return THanding::kObject;
  } else if constexpr (ListsHandedObjects<T>) {
    return THanding::kInside;
  } else if constexpr (SaysHandsNoObjects<T> || std::is_base_of_v<std::exception, T> || kIsEvent<T> ||
                       requires(const T& t) { t.target_type(); }) {
    return THanding::kNothing;
  } else if constexpr (OwningPointer<T>) {
    using P = std::remove_cv_t<decltype(std::declval<const T&>().get())>;
    return HandingOf<P>() == THanding::kNothing ? THanding::kNothing : THanding::kInside;
  } else if constexpr (Container<T>) {
    return HandingOf<ElementOf<T>>() == THanding::kNothing ? THanding::kNothing : THanding::kInside;
  } else {
    static_assert(SaysHandsNoObjects<T>,
                  "an event hands a class that says neither which objects it carries nor that it "
                  "carries none: list them in a member HandedObjects(mark), or declare "
                  "KORVAN_HANDS_NO_OBJECTS(the class) beside it");
    return THanding::kNothing;
  }
}
template <class A>
inline constexpr THanding kHandingOf = HandingOf<std::remove_cvref_t<A>>();

// Marks the objects `value` carries (HandingOf: an object inside a container or a structure,
// what a structure lists, what each element of a container hands).
template <class T>
void MarkHanded(const T& value, TMarkHanded& mark) {
  if constexpr (HandingOf<T>() == THanding::kNothing) {
  } else if constexpr (std::is_pointer_v<T>) {
    if (value != nullptr) MarkHanded(*value, mark);
  } else if constexpr (std::is_base_of_v<TObject, T>) {
    mark(static_cast<const TObject*>(&value));
  } else if constexpr (ListsHandedObjects<T>) {
    value.HandedObjects(mark);
  } else if constexpr (OwningPointer<T>) {
    MarkHanded(value.get(), mark);
  } else {
    for (const auto& element : value) MarkHanded(element, mark);
  }
}

// The object an argument that is an object (THanding::kObject) hands: the object it points to,
// or the one it refers to.
template <class T>
const TObject* HandedObject(const T& argument) {
  if constexpr (std::is_pointer_v<T>) return argument;
  else return &argument;
}

// The object an argument of type T hands when it is an object (THanding::kObject), else nullptr.
template <class T>
const TObject* ObjectOf(const T& argument) {
  if constexpr (kHandingOf<T> == THanding::kObject) return HandedObject(argument);
  else return nullptr;
}
// The object an event is raised from, its sender: the first object among its arguments,
// wherever it stands (an event of a part that hands a value first is raised from the part).
template <class... A>
const TObject* SenderOf(const A&... arguments) {
  const TObject* sender = nullptr;
  ((sender = sender != nullptr ? sender : ObjectOf(arguments)), ...);
  return sender;
}

// Whether objects of class T answer what encloses them: T or a base overrides EnclosingObject (a
// component answers its parent or owner, a part the object it was made with: TSubObject).
template <class T>
concept AnswersEnclosing = !std::is_same_v<decltype(&T::EnclosingObject), TObject* (TObject::*)() const>;
// The class of the object an argument of type A (as written where the event is raised) hands, by
// pointer, by reference or as a reference to a pointer; void when it hands no object of a class
// defined there (a null pointer literal, a value).
template <class P>
consteval bool IsObjectClass() {
  if constexpr (std::is_class_v<P> && !IsOpaqueHandle<P>::value && Complete<P>) return std::is_base_of_v<TObject, P>;
  else return false;
}
template <class A, class T = std::remove_cvref_t<A>,
          class P = std::remove_cv_t<std::conditional_t<std::is_pointer_v<T>, std::remove_pointer_t<T>, T>>>
using ObjectClassOf = std::conditional_t<IsObjectClass<P>(), P, void>;
// The class of the sender of an event raised with arguments of types A...: the first of them
// that hands an object (void: none does).
template <class... A>
struct TSenderClass {
  using type = void;
};
template <class A0, class... A>
struct TSenderClass<A0, A...> {
  using type = std::conditional_t<std::is_void_v<ObjectClassOf<A0>>, typename TSenderClass<A...>::type,
                                  ObjectClassOf<A0>>;
};
// Whether an event may be raised with arguments of types A... as written where it is raised: its
// sender, by pointer or by reference and in whatever place, is of a class that answers what
// encloses it, so that the event does not run once that is freed (ActingOnWithdrawn); or it is a
// plain TObject handed on, or there is none. The static type is all the raise sees: a class whose
// events are raised with `this` handed as a plain TObject answers what encloses it by the check
// of the headers (scripts/check-events.py).
template <class P>
constexpr bool RaisableFrom() {
  if constexpr (std::is_void_v<P> || std::is_same_v<P, TObject>) return true;
  else return AnswersEnclosing<P>;
}
template <class... A>
inline constexpr bool kRaisable = RaisableFrom<typename TSenderClass<A...>::type>();
}  // namespace rtl_detail

// Whether code is about to act on a withdrawn object: an object that Free withdrew and holds for
// code under way, or one such an object encloses (a column of a freed view). Such an object does
// nothing on its own any more; the few entry points (raising an event, painting, taking the
// focus, posting) test it and do nothing. In a strict run (the tests) the test ends the program
// with a message naming `what` instead, so a forgotten IsFreed() test after a call out fails,
// whether the code acts on the freed object itself or on one it encloses (an event of a column of
// a freed view). Costs one load and a branch while no object is withdrawn.
inline bool ActingOnWithdrawn(const TObject* object, const char* what) {
  if (rtl_detail::gWithdrawn == 0 || object == nullptr) [[likely]]
    return false;
  return rtl_detail::ActsOnWithdrawn(object, what);
}

// An event: the handler a program assigns (the platform's method pointer), a function of any
// kind. Raising it runs the handler as work under way (TFreeHold) with every object it is handed
// in use (TInUse; objects inside a structure as HandedObjects lists them): whatever of those the
// handler frees, the sender and what encloses it included, stays whole for the code that raised
// the event, which tests IsFreed() before it goes on. An event raised from a withdrawn object
// (its first argument) does not run its handler (ActingOnWithdrawn) and answers R's default; so
// the class of an object an event is raised from must answer what encloses it (a component, or a
// part made with its enclosing object: TSubObject), or the raise does not compile.
// The handler may also assign or clear the event itself while it runs. Test it before raising
// it: `if (OnClick) OnClick(this);`.
template <class R, class... A>
class TEvent<R(A...)> {
 public:
  using Function = std::function<R(A...)>;

  TEvent() noexcept = default;
  TEvent(std::nullptr_t) noexcept {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, TEvent> &&
             !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
             std::is_invocable_r_v<R, std::remove_cvref_t<F>&, A...>)
  TEvent(F&& f) {
    using D = std::decay_t<F>;
    // An empty function or a null pointer is no handler (a function itself never is one).
    if constexpr (std::is_same_v<std::remove_cvref_t<F>, D> &&
                  (std::is_pointer_v<D> || std::is_member_pointer_v<D> || requires { typename D::result_type; }))
      if (!f) return;
    block_ = new BlockOf<D>(std::forward<F>(f));
  }
  TEvent(const TEvent& o) noexcept : block_(o.block_) {
    if (block_) ++block_->refs;
  }
  TEvent(TEvent&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  TEvent& operator=(TEvent o) noexcept {
    Block* b = block_;
    block_ = o.block_;
    o.block_ = b;
    return *this;
  }
  ~TEvent() { Release(block_); }

  explicit operator bool() const noexcept { return block_ != nullptr; }
  friend bool operator==(const TEvent& e, std::nullptr_t) noexcept { return e.block_ == nullptr; }
  // The handler as a plain function that raises this event's handler of now.
  operator Function() const {
    if (!block_) return Function();
    return [event = *this](A... args) -> R { return event(std::forward<A>(args)...); };
  }

  template <class... B>
    requires(sizeof...(B) == sizeof...(A))
  R operator()(B&&... args) const {
    static_assert(rtl_detail::kRaisable<B...>,
                  "an event is raised from an object whose class does not answer what encloses it: "
                  "derive the class from TSubObject, made with the object that encloses it");
    return Raise(std::forward<B>(args)...);
  }

 private:
  R Raise(A... args) const {
    Block* b = block_;
    if (!b) [[unlikely]]
      throw std::bad_function_call();
    if (ActingOnWithdrawn(rtl_detail::SenderOf(args...), "raises an event")) [[unlikely]] {
      if constexpr (!std::is_void_v<R>) return R();
      else return;
    }
    // The call is work under way (TFreeHold::Active) and keeps the handler for itself, whatever
    // the handler assigns to the event (a block let go while its call runs is deleted by the
    // call). What the handler is handed stays whole for the code that raised the event: the
    // objects handed as arguments in the call's record, the objects a container or a structure
    // carries on the use stack; the marks go with the call.
    // Told here, where the event is raised and its argument classes must be defined, not where
    // the event is declared (a concept's answer for a class only declared there would stay for
    // the unit).
    using rtl_detail::THanding;
    constexpr size_t kObjects = (size_t(rtl_detail::kHandingOf<A> == THanding::kObject) + ... + 0);
    constexpr bool kInside = ((rtl_detail::kHandingOf<A> == THanding::kInside) || ...);
    struct Call : rtl_detail::EventCall {
      const TObject* handed[kObjects > 0 ? kObjects : 1];
    } call;
    // What the call's end restores, kept apart from the record (whose address Free reaches) so
    // that it stays in registers across the handler's call instead of being read back from the
    // record (which costs the next raise a wait for the store).
    struct End {
      const rtl_detail::EventCall* outer;
      size_t base;
      const void* scope;
      Block* b;
      ~End() {
        rtl_detail::gEventCalls = outer;
        if constexpr (kInside) rtl_detail::gUses.Truncate(base, scope);
        if (b->refs == 0) [[unlikely]]
          if (!rtl_detail::HandlerRunning(b)) b->destroy(b);
      }
    };
    call.outer = rtl_detail::gEventCalls;
    call.handler = b;
    call.objects = call.handed;
    call.count = kObjects;
    End end{call.outer, kInside ? rtl_detail::gUses.size : 0, &call, b};
    [[maybe_unused]] size_t i = 0;
    (Hand(args, call, i), ...);
    rtl_detail::gEventCalls = &call;
    return b->invoke(b, std::forward<A>(args)...);
  }

  // An argument as the raise passes it on to the handler: a number or a pointer by value, as it
  // came, anything else by reference.
  template <class T>
  using Pass = std::conditional_t<std::is_scalar_v<T> || std::is_reference_v<T>, T, T&&>;
  // The handler, shared by the copies of the event and by each call of it under way: one
  // allocation that holds the function, called through one pointer.
  struct Block {
    R (*invoke)(Block*, Pass<A>...);
    void (*destroy)(Block*) noexcept;
    long refs = 1;
  };
  template <class F>
  struct BlockOf : Block {
    template <class G>
    explicit BlockOf(G&& g) : Block{&Invoke, &Destroy}, f(std::forward<G>(g)) {}
    static R Invoke(Block* b, Pass<A>... args) {
      if constexpr (std::is_void_v<R>) static_cast<BlockOf*>(b)->f(std::forward<A>(args)...);
      else return static_cast<BlockOf*>(b)->f(std::forward<A>(args)...);
    }
    static void Destroy(Block* b) noexcept { delete static_cast<BlockOf*>(b); }
    F f;
  };
  template <class Arg, class Call>
  static void Hand(const Arg& argument, Call& call, size_t& i) {
    if constexpr (rtl_detail::kHandingOf<Arg> == rtl_detail::THanding::kObject)
      call.handed[i++] = rtl_detail::HandedObject(argument);
    else if constexpr (rtl_detail::kHandingOf<Arg> == rtl_detail::THanding::kInside) {
      TMarkHanded mark(&call);
      rtl_detail::MarkHanded(argument, mark);
    }
  }
  static void Release(Block* b) noexcept {
    if (b && --b->refs == 0 && !rtl_detail::HandlerRunning(b)) b->destroy(b);
  }
  Block* block_ = nullptr;
};

// Checked cast, the platform's "as": raises EInvalidCast.
template <class T, class U>
T* As(U* obj) {
  if (obj == nullptr) return nullptr;
  T* r = dynamic_cast<T*>(obj);
  if (r == nullptr) throw EInvalidCast("Invalid class typecast");
  return r;
}

// Class registration by name (form descriptions and stored layouts create objects by name).
void RegisterClass(TClass c);
void UnRegisterClass(TClass c);
TClass GetClass(const String& name);   // nullptr when unknown
TClass FindClass(const String& name);  // raises EClassNotFound "Class X not found"

// ---------------------------------------------------------------------------------------------
// Unit initialisation and finalisation. Every library unit with start-up work has an
// Initialize function that calls InitUnit; the first call runs the unit's start and queues
// its end; FinalizeUnits runs the ends in reverse order of the starts. A unit's start calls
// the Initialize functions of the units it uses before its own work, which gives dependency
// order.

// Runs `init` once for `name` and remembers `fini` for FinalizeUnits. Returns false when the
// unit was already initialised.
bool InitUnit(const char* name, const std::function<void()>& init, std::function<void()> fini = {});
bool UnitInitialized(const char* name);
// Runs every queued unit end, newest first. An exception from one end does not skip the rest.
void FinalizeUnits();

// Raised when code needs what a unit's start makes and the unit was never started. The message
// names the calls that start it: InitializeKorvan() (korvan/Korvan.h) for a program, or the
// unit's own start.
KORVAN_EXCEPTION(ENotInitialized, Exception);
// Raises ENotInitialized: "<what> ...: call InitializeKorvan() ... or <unitStart>() first".
[[noreturn]] void RaiseNotInitialized(const String& what, const char* unitStart);

// A global object that a unit's start makes and its end frees (Application, Screen). It reads
// as a pointer (null before the start and after the end); `->` and `*` raise ENotInitialized
// while it is null instead of following a null pointer.
template <class T>
class TUnitObject {
 public:
  constexpr TUnitObject(const char* name, const char* unitStart) noexcept : name_(name), unitStart_(unitStart) {}
  TUnitObject(const TUnitObject&) = delete;
  TUnitObject& operator=(const TUnitObject&) = delete;
  TUnitObject& operator=(T* object) noexcept {
    object_ = object;
    return *this;
  }
  operator T*() const noexcept { return object_; }
  T* operator->() const { return &**this; }
  T& operator*() const {
    if (!object_) RaiseNotInitialized(name_, unitStart_);
    return *object_;
  }

 private:
  T* object_ = nullptr;
  const char* name_;
  const char* unitStart_;
};

}  // namespace korvan

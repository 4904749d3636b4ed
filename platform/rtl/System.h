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

namespace rtl_detail {
template <class T>
TObject* CreateInstance(TObject* arg) {
  using Arg = typename T::CreateArgType;
  if constexpr (std::is_void_v<Arg>) {
    return new T();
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
// The shared state of the weak references to one object: the target, cleared when the
// object is destroyed, and the number of references plus one for the object while it lives.
struct WeakBlock {
  TObject* target;
  long refs;
};
}  // namespace rtl_detail

class TObject {
 public:
  // The argument a virtual constructor passes on; descendants with a creation argument
  // (TComponent: its owner) redeclare it.
  using CreateArgType = void;

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() { ClearWeakRefs(); }

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->ClassName(); }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
  template <class T>
  bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }

  // Frees the object, the platform's Free: weak references see nullptr from here on, then
  // BeforeDestruction runs while the object is whole, then the destructors. Who frees what
  // (owners, TFreePtr, unique_ptr, plain delete) is the ownership table of
  // docs/ARCHITECTURE.md: components and classes with a BeforeDestruction step end here
  // (KORVAN_FREED_BY_FREE refuses their `delete`); other objects may be deleted.
  void Free() {
    if (DefersFree()) return;
    ClearWeakRefs();
    BeforeDestruction();
    // Not `delete this`, which for a class with KORVAN_FREED_BY_FREE comes back here.
    void* memory = dynamic_cast<void*>(this);  // the start of the whole object
    this->~TObject();                          // virtual: the whole object's destructors
    ::operator delete(memory);
  }
  // Called by Free before the destructors run (TComponent marks itself csDestroying here,
  // so that the destructors of its descendants see it).
  virtual void BeforeDestruction() {}
  // Asked by Free first: an object that work under way still uses answers true, stays whole
  // (its weak references too) and is freed when that work is over (a grid item that a handler
  // frees while its view lays out, paints or handles a message).
  virtual bool DefersFree() { return false; }

  // Makes every weak reference to this object read nullptr (done by Free and on
  // destruction; an object may call it earlier when it starts tearing down).
  void ClearWeakRefs() {
    if (weak_ != nullptr) {
      weak_->target = nullptr;
      if (--weak_->refs == 0) delete weak_;
      weak_ = nullptr;
    }
  }

 private:
  template <class T>
  friend class TWeakRef;
  rtl_detail::WeakBlock* weak_ = nullptr;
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
    if (o->weak_ == nullptr) o->weak_ = new rtl_detail::WeakBlock{o, 1};
    block_ = o->weak_;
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

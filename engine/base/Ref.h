#pragma once
// Intrusive reference counting for everything that lives in the scene graph.
//
// A new Ref starts with a count of 1 owned by its creator. `create(...)` functions hand that
// reference to the autorelease pool, which gives it up when the pool drains once per frame;
// whoever wants the object longer retains it (RefPtr does this for you). No raw delete of a Ref.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain();
  // Drops one reference; deletes the object when none remain.
  void release();
  // Hands one reference to the current autorelease pool; returns this for chaining.
  Ref* autorelease();
  unsigned referenceCount() const { return refCount_; }

  // Refs come from the small-object pool (engine/base/SmallObjectPool.h). The virtual
  // destructor hands the most-derived size back.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  unsigned refCount_ = 1;
};

// Holds the references that `autorelease` handed over until the next drain.
class AutoreleasePool {
 public:
  static AutoreleasePool& current();
  void add(Ref* object) { objects_.push_back(object); }
  // Releases every object added so far, including ones added while draining.
  void drain();
  std::size_t size() const { return objects_.size(); }
  bool contains(const Ref* object) const;

 private:
  std::vector<Ref*> objects_;
};

// Allocates a T, runs its init(args...) and returns it autoreleased, or null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
  T* object = new T();
  if (!object->init(std::forward<Args>(args)...)) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

// The same with another initialiser, given as a call on the new object:
// createAutoreleasedWith<LayerColor>([&](LayerColor& l) { return l.initWithColor(c); }).
template <class T, class Init>
T* createAutoreleasedWith(Init&& init) {
  T* object = new T();
  if (!init(*object)) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

// Shared ownership of a Ref: retains on acquire, releases on drop.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
  ~RefPtr() { if (p_) p_->release(); }

  RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
  RefPtr& operator=(RefPtr&& o) noexcept {
    if (this != &o) {
      T* old = p_;
      p_ = o.p_;
      o.p_ = nullptr;
      if (old) old->release();
    }
    return *this;
  }
  RefPtr& operator=(T* p) { reset(p); return *this; }

  // Retains the new object before releasing the old, so self-assignment is safe.
  void reset(T* p = nullptr) {
    if (p) p->retain();
    T* old = p_;
    p_ = p;
    if (old) old->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }
  bool operator==(const T* o) const { return p_ == o; }

 private:
  T* p_ = nullptr;
};

}  // namespace engine

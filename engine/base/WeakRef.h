#pragma once
// Weak handles: a reference that notices when the object it points to is destroyed.
//
// An object that others may point to without owning it (a delegate, a target) derives from
// WeakTarget. A WeakPtr<T> taken from it answers null from the moment the object's
// WeakTarget part is destroyed, so a long-lived holder can ask before every call instead of
// trusting that the object cleared itself. Single-threaded, like the rest of the scene graph.
//
// The handle turns null when ~WeakTarget runs, that is after the destructors of the classes
// derived from it; a class whose teardown must not be reached through its handles calls
// invalidateWeakReferences() first thing in its own destructor.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
// Shared by a target and every handle to it; outlives the target while handles remain.
struct WeakAnchor {
  bool alive = true;
};
}  // namespace detail

class WeakTarget {
 public:
  // Every handle to this object turns null; later handles taken from it work as usual.
  virtual ~WeakTarget();

  // Empties every handle taken so far, now; handles taken afterwards track the object again.
  // For destructors that want their handles gone before their own teardown starts.
  void invalidateWeakReferences();
  // The number of handles alive that point to this object (for tests and diagnostics).
  long weakReferenceCount() const;

 protected:
  WeakTarget() = default;
  // A copy is another object: handles to the original never point to the copy.
  WeakTarget(const WeakTarget&) {}
  // Assignment changes the contents, not the identity: each side keeps its own handles.
  WeakTarget& operator=(const WeakTarget&) { return *this; }

 private:
  template <class T>
  friend class WeakPtr;
  // The anchor shared with handles, made on first use.
  const std::shared_ptr<detail::WeakAnchor>& anchor() const;

  mutable std::shared_ptr<detail::WeakAnchor> anchor_;
};

// A non-owning handle to a T that derives from WeakTarget.
template <class T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(std::nullptr_t) {}
  // Points to `object` (may be null); T must derive from WeakTarget.
  WeakPtr(T* object) { assign(object); }
  // A handle to a derived class converts to one to its base, tracking the same object.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  WeakPtr(const WeakPtr<U>& other) : object_(other.object_), anchor_(other.anchor_) {}

  WeakPtr& operator=(T* object) {
    assign(object);
    return *this;
  }
  WeakPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // The object, or null when none was given or it has been destroyed since.
  T* get() const { return anchor_ && anchor_->alive ? object_ : nullptr; }
  // Forgets the object; the handle is null afterwards.
  void reset() {
    object_ = nullptr;
    anchor_.reset();
  }
  // True when the handle was given an object that has been destroyed since.
  bool expired() const { return anchor_ && !anchor_->alive; }

  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  template <class U>
  friend class WeakPtr;

  void assign(T* object) {
    static_assert(std::is_base_of_v<WeakTarget, std::remove_cv_t<T>>,
                  "WeakPtr<T> needs a T that derives from engine::WeakTarget");
    object_ = object;
    if (object) {
      anchor_ = static_cast<const WeakTarget*>(object)->anchor();
    } else {
      anchor_.reset();
    }
  }

  T* object_ = nullptr;
  std::shared_ptr<const detail::WeakAnchor> anchor_;
};

}  // namespace engine

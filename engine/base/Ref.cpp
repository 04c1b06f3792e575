#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

#include "engine/base/SmallObjectPool.h"

namespace engine {

Ref::~Ref() = default;

void* Ref::operator new(std::size_t bytes) { return pool::allocate(bytes); }

void Ref::operator delete(void* p, std::size_t bytes) noexcept { pool::deallocate(p, bytes); }

void Ref::retain() {
  assert(refCount_ > 0);
  ++refCount_;
}

void Ref::release() {
  assert(refCount_ > 0);
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::current() {
  // Never destroyed: objects still waiting at exit stay reachable instead of being dropped
  // half-way through the static destructors.
  static AutoreleasePool* pool = new AutoreleasePool();
  return *pool;
}

void AutoreleasePool::drain() {
  // Releasing can destroy objects whose destructors autorelease more; take them in rounds.
  while (!objects_.empty()) {
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
  }
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine

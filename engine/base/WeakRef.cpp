#include "engine/base/WeakRef.h"

namespace engine {

WeakTarget::~WeakTarget() {
  if (anchor_) anchor_->alive = false;
}

void WeakTarget::invalidateWeakReferences() {
  if (!anchor_) return;
  anchor_->alive = false;
  // Handles keep the dead anchor; the object starts a fresh one when asked again.
  anchor_.reset();
}

long WeakTarget::weakReferenceCount() const { return anchor_ ? anchor_.use_count() - 1 : 0; }

const std::shared_ptr<detail::WeakAnchor>& WeakTarget::anchor() const {
  if (!anchor_) anchor_ = std::make_shared<detail::WeakAnchor>();
  return anchor_;
}

}  // namespace engine

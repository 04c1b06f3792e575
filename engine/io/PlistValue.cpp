#include "engine/io/PlistValue.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/io/TextReading.h"

namespace engine {
namespace {

template <class T>
T* autoreleased(T* object) {
  object->autorelease();
  return object;
}

// Truncation toward zero that never overflows: NaN gives 0, out-of-range values clamp.
int64_t clampToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return int64_t(value);
}

#if defined(__SANITIZE_ADDRESS__)
#define LUMARET_PLIST_NO_CACHE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMARET_PLIST_NO_CACHE 1
#endif
#endif

// Keeps freed blocks of each small size (16-byte steps) for reuse, up to a bound per size, so
// that reading a file again does not go back to malloc for every value (and does not leave
// malloc thousands of small chunks to merge). Per thread, so without locks. The address
// sanitizer build goes straight to operator new, so that a use after free is still caught.
#ifndef LUMARET_PLIST_NO_CACHE
class BlockCache {
 public:
  static constexpr size_t kStep = 16;
  static constexpr size_t kClasses = 8;  // blocks up to 128 bytes
  static constexpr size_t kKeepPerClass = 1 << 15;

  ~BlockCache();
  void* take(size_t size) {
    size_t c = (size - 1) / kStep;
    if (c >= kClasses) return ::operator new(size);
    if (Free* block = heads_[c]) {
      heads_[c] = block->next;
      --counts_[c];
      return block;
    }
    return ::operator new((c + 1) * kStep);
  }
  void give(void* block, size_t size) {
    size_t c = (size - 1) / kStep;
    if (c >= kClasses || counts_[c] >= kKeepPerClass) {
      ::operator delete(block);
      return;
    }
    heads_[c] = new (block) Free{heads_[c]};
    ++counts_[c];
  }

 private:
  struct Free {
    Free* next;
  };
  Free* heads_[kClasses] = {};
  size_t counts_[kClasses] = {};
};

// Trivially destructible, so still readable while the thread's other objects are destroyed:
// values freed after the cache itself go straight back to operator delete.
thread_local bool cacheGone = false;

BlockCache::~BlockCache() {
  for (Free* head : heads_) {
    while (head) {
      Free* next = head->next;
      ::operator delete(head);
      head = next;
    }
  }
  cacheGone = true;
}

BlockCache* blockCache() {
  if (cacheGone) return nullptr;
  static thread_local BlockCache cache;
  return &cache;
}
#endif

}  // namespace

#ifdef LUMARET_PLIST_NO_CACHE
void* PlistValue::operator new(size_t size) { return ::operator new(size); }
void PlistValue::operator delete(void* block, size_t) { ::operator delete(block); }
#else
void* PlistValue::operator new(size_t size) {
  BlockCache* cache = blockCache();
  return cache ? cache->take(size) : ::operator new(size);
}

// Blocks that came from the cache are plain operator new blocks of the rounded size, so either
// path may free a block taken by the other.
void PlistValue::operator delete(void* block, size_t size) {
  BlockCache* cache = blockCache();
  if (cache) {
    cache->give(block, size);
  } else {
    ::operator delete(block);
  }
}
#endif

// --- PlistValue -------------------------------------------------------------------------------

int64_t PlistValue::intValue() const {
  switch (type_) {
    case Type::Integer: return static_cast<const PlistInteger*>(this)->value();
    case Type::Real: return clampToInt64(static_cast<const PlistReal*>(this)->value());
    case Type::Boolean: return static_cast<const PlistBoolean*>(this)->value() ? 1 : 0;
    case Type::String: return textToInt(static_cast<const PlistString*>(this)->value());
    default: return 0;
  }
}

double PlistValue::doubleValue() const {
  switch (type_) {
    case Type::Integer: return double(static_cast<const PlistInteger*>(this)->value());
    case Type::Real: return static_cast<const PlistReal*>(this)->value();
    case Type::Boolean: return static_cast<const PlistBoolean*>(this)->value() ? 1.0 : 0.0;
    case Type::String: return textToDouble(static_cast<const PlistString*>(this)->value());
    default: return 0;
  }
}

bool PlistValue::boolValue() const {
  switch (type_) {
    case Type::Integer: return static_cast<const PlistInteger*>(this)->value() != 0;
    case Type::Real: return static_cast<const PlistReal*>(this)->value() != 0;
    case Type::Boolean: return static_cast<const PlistBoolean*>(this)->value();
    case Type::String: return textToBool(static_cast<const PlistString*>(this)->value());
    default: return false;
  }
}

bool PlistValue::equals(const PlistValue* other) const {
  if (!other || other->type_ != type_) return false;
  if (other == this) return true;
  switch (type_) {
    case Type::String:
      return as<PlistString>()->value() == other->as<PlistString>()->value();
    case Type::Integer:
      return as<PlistInteger>()->value() == other->as<PlistInteger>()->value();
    case Type::Real: {
      double a = as<PlistReal>()->value(), b = other->as<PlistReal>()->value();
      return a == b || (std::isnan(a) && std::isnan(b));
    }
    case Type::Boolean:
      return as<PlistBoolean>()->value() == other->as<PlistBoolean>()->value();
    case Type::Date: {
      const PlistDate* a = as<PlistDate>();
      const PlistDate* b = other->as<PlistDate>();
      return a->secondsSinceEpoch() == b->secondsSinceEpoch() &&
             a->microseconds() == b->microseconds();
    }
    case Type::Data:
      return as<PlistData>()->bytes() == other->as<PlistData>()->bytes();
    case Type::Array: {
      const PlistArray* a = as<PlistArray>();
      const PlistArray* b = other->as<PlistArray>();
      if (a->count() != b->count()) return false;
      for (size_t i = 0; i < a->count(); ++i) {
        if (!a->objectAtIndex(i)->equals(b->objectAtIndex(i))) return false;
      }
      return true;
    }
    case Type::Dictionary: {
      const PlistDictionary* a = as<PlistDictionary>();
      const PlistDictionary* b = other->as<PlistDictionary>();
      if (a->count() != b->count()) return false;
      for (size_t i = 0; i < a->count(); ++i) {
        const auto& x = a->entryAt(i);
        const auto& y = b->entryAt(i);
        if (x.key != y.key || !x.value->equals(y.value.get())) return false;
      }
      return true;
    }
  }
  return false;
}

// --- scalars ----------------------------------------------------------------------------------

PlistString* PlistString::create(std::string value) {
  return autoreleased(new PlistString(std::move(value)));
}
PlistInteger* PlistInteger::create(int64_t value) { return autoreleased(new PlistInteger(value)); }
PlistReal* PlistReal::create(double value) { return autoreleased(new PlistReal(value)); }
PlistBoolean* PlistBoolean::create(bool value) { return autoreleased(new PlistBoolean(value)); }
PlistDate* PlistDate::create(int64_t secondsSinceEpoch, int32_t microseconds) {
  return autoreleased(new PlistDate(secondsSinceEpoch, microseconds));
}
PlistData* PlistData::create(std::vector<uint8_t> bytes) {
  return autoreleased(new PlistData(std::move(bytes)));
}

// --- PlistArray -------------------------------------------------------------------------------

PlistArray* PlistArray::create() { return autoreleased(new PlistArray()); }

PlistValue* PlistArray::objectAtIndex(size_t index) const {
  return index < items_.size() ? items_[index].get() : nullptr;
}

void PlistArray::addObject(PlistValue* value) {
  if (value) items_.emplace_back(value);
}

void PlistArray::removeObjectAtIndex(size_t index) {
  if (index < items_.size()) items_.erase(items_.begin() + std::ptrdiff_t(index));
}

// --- PlistDictionary --------------------------------------------------------------------------

PlistDictionary* PlistDictionary::create() { return autoreleased(new PlistDictionary()); }

size_t PlistDictionary::find(std::string_view key) const {
  if (!indexed_) {
    index_.clear();
    index_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
    indexed_ = true;
  }
  auto it = index_.find(key);
  return it == index_.end() ? std::string::npos : it->second;
}

PlistValue* PlistDictionary::objectForKey(std::string_view key) const {
  size_t i = find(key);
  return i == std::string::npos ? nullptr : entries_[i].value.get();
}

std::string PlistDictionary::valueForKey(std::string_view key) const {
  const PlistString* text = objectForKey<PlistString>(key);
  return text ? text->value() : std::string();
}

std::vector<std::string> PlistDictionary::allKeys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const Entry& e : entries_) keys.push_back(e.key);
  return keys;
}

void PlistDictionary::setObject(PlistValue* value, std::string_view key) {
  if (!value) return;
  size_t i = find(key);
  if (i != std::string::npos) {
    entries_[i].value = value;
    return;
  }
  // A push that reallocates moves the keys the index points into.
  bool moves = entries_.size() == entries_.capacity();
  entries_.push_back(Entry{std::string(key), RefPtr<PlistValue>(value)});
  if (moves) {
    index_.clear();
    indexed_ = false;
  } else {
    index_.emplace(entries_.back().key, entries_.size() - 1);
  }
}

// These build without the autorelease pool: settings set values in loops outside any frame.
template <class T, class V>
static void setOwned(PlistDictionary& dict, std::string_view key, V&& value) {
  T* object = new T(std::forward<V>(value));
  dict.setObject(object, key);
  object->release();
}

void PlistDictionary::setString(std::string_view key, std::string value) {
  setOwned<PlistString>(*this, key, std::move(value));
}
void PlistDictionary::setInteger(std::string_view key, int64_t value) {
  setOwned<PlistInteger>(*this, key, value);
}
void PlistDictionary::setReal(std::string_view key, double value) {
  setOwned<PlistReal>(*this, key, value);
}
void PlistDictionary::setBoolean(std::string_view key, bool value) {
  setOwned<PlistBoolean>(*this, key, value);
}

bool PlistDictionary::removeObjectForKey(std::string_view key) {
  size_t i = find(key);
  if (i == std::string::npos) return false;
  entries_.erase(entries_.begin() + std::ptrdiff_t(i));
  index_.clear();
  indexed_ = false;
  return true;
}

void PlistDictionary::removeAllObjects() {
  entries_.clear();
  index_.clear();
  indexed_ = false;
}

}  // namespace engine

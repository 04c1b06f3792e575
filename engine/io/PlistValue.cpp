/*
 * Implements the behaviour of property-list values: conversion between scalar kinds, deep
 * comparison, pooled creation, and editing of arrays and dictionaries. Conversions and comparison
 * switch on the stored type tag and cast to the matching class; containers compare by recursing
 * into their children. A dictionary keeps its entries in a vector, which fixes their order, beside
 * a hash index from key to position. Lookups build that index when it is marked stale, and the
 * methods that add or remove entries either extend it or mark it stale again.
 */
#include "engine/io/PlistValue.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/io/TextReading.h"

namespace engine {
namespace {

// Hands the creation reference to the autorelease pool, so a caller of a create() method must
// retain the object to keep it beyond the pool's next drain.
template <class T>
T* autoreleased(T* object) {
  object->autorelease();
  return object;
}

// Truncation toward zero that never overflows: NaN gives 0, out-of-range values clamp.
int64_t clampToInt64(double value) {
  if (std::isnan(value)) return 0;
  // As a double this literal rounds up to 2^63, so the test catches every value too large for
  // int64_t; the largest double below it, 9223372036854774784, still converts. The lower bound,
  // -2^63, is exact.
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return int64_t(value);
}

}  // namespace

// --- PlistValue -------------------------------------------------------------------------------

int64_t PlistValue::intValue() const {
  switch (type_) {
    case Type::Integer: return static_cast<const PlistInteger*>(this)->value();
    // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    case Type::Real: return clampToInt64(static_cast<const PlistReal*>(this)->value());
    case Type::Boolean: return static_cast<const PlistBoolean*>(this)->value() ? 1 : 0;
    case Type::String: return textToInt(static_cast<const PlistString*>(this)->value());
    // Dates, data and containers have no numeric reading and give 0.
    default: return 0;
  }
}

double PlistValue::doubleValue() const {
  switch (type_) {
    // Integers beyond 2^53 in magnitude may round: 9007199254740993 comes back as
    // 9007199254740992.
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
    // Tests the real itself, not its truncation: 0.5 is true here although intValue() gives 0. NaN
    // is true as well.
    case Type::Real: return static_cast<const PlistReal*>(this)->value() != 0;
    case Type::Boolean: return static_cast<const PlistBoolean*>(this)->value();
    case Type::String: return textToBool(static_cast<const PlistString*>(this)->value());
    default: return false;
  }
}

bool PlistValue::equals(const PlistValue* other) const {
  // Kinds are not converted before comparing, so Integer 1 and Real 1.0 differ.
  if (!other || other->type_ != type_) return false;
  if (other == this) return true;
  switch (type_) {
    case Type::String:
      return as<PlistString>()->value() == other->as<PlistString>()->value();
    case Type::Integer:
      return as<PlistInteger>()->value() == other->as<PlistInteger>()->value();
    case Type::Real: {
      double a = as<PlistReal>()->value(), b = other->as<PlistReal>()->value();
      // NaN counts as equal to NaN, so a tree holding one still equals a copy of itself.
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
        // Needs no null check: the counts match, and addObject() keeps nulls out of the array.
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
        // Entries are compared by position, so order matters: {a, b} and {b, a} differ even with
        // the same values.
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
  // A null is dropped silently and the count stays as it was.
  if (value) items_.emplace_back(value);
}

void PlistArray::removeObjectAtIndex(size_t index) {
  // Later items move down by one; an index past the end does nothing.
  if (index < items_.size()) items_.erase(items_.begin() + std::ptrdiff_t(index));
}

// --- PlistDictionary --------------------------------------------------------------------------

PlistDictionary* PlistDictionary::create() { return autoreleased(new PlistDictionary()); }

// Gives the position of the key in entries_, or npos. Though const, it rewrites index_ and
// indexed_ when the index is stale, so even lookups change shared state.
size_t PlistDictionary::find(std::string_view key) const {
  if (!indexed_) {
    index_.clear();
    index_.reserve(entries_.size());
    // emplace keeps the position already stored for a key, so if entries_ held a duplicate the
    // first one would be found.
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
  // An empty result does not tell an absent key from a stored empty string.
  return text ? text->value() : std::string();
}

std::vector<std::string> PlistDictionary::allKeys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const Entry& e : entries_) keys.push_back(e.key);
  return keys;
}

void PlistDictionary::setObject(PlistValue* value, std::string_view key) {
  // A null value leaves an existing entry in place; it does not remove the key.
  if (!value) return;
  // This call also leaves the index current, which the emplace further down relies on.
  size_t i = find(key);
  if (i != std::string::npos) {
    // Replacing a value moves no entry, so the key keeps its place and the index stays valid.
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
    // With 3 entries and room for 4, the new key is indexed at position 3. The stored key is used,
    // not the argument, whose text may not outlive the call.
    index_.emplace(entries_.back().key, entries_.size() - 1);
  }
}

// These build without the autorelease pool: settings set values in loops outside any frame.
template <class T, class V>
static void setOwned(PlistDictionary& dict, std::string_view key, V&& value) {
  T* object = new T(std::forward<V>(value));
  dict.setObject(object, key);
  // Drops the creation reference; the dictionary's own reference keeps the object alive.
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
  // Erasing shifts the later entries: removing position 1 of 4 moves 2 and 3 to 1 and 2. The old
  // positions are therefore useless, and the next find() rebuilds them.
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

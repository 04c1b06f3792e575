#pragma once
// The property-list value tree: dictionary, array, string, integer, real, boolean, date, data.
//
// Every value is a Ref, so other code can retain a dictionary (RefPtr) across reloads. Scalars
// are immutable; containers hold their children with RefPtr. Every accessor checks the type:
// a wrong type or a missing entry gives null, an empty text or zero, never a crash.
//
// A dictionary keeps its entries in the order they were read or first set; lookups by key go
// through a hash index built on the first lookup (so even const lookups write: use a tree from
// one thread at a time). A container must not hold itself: it would never be freed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

struct PlistBuilder;  // the reader's fast path into the containers (Plist.cpp)

class PlistValue : public Ref {
 public:
  enum class Type : uint8_t { Dictionary, Array, String, Integer, Real, Boolean, Date, Data };

  Type type() const { return type_; }
  template <class T>
  bool is() const { return type_ == T::kType; }
  // This value as a T, or null when it is another type.
  template <class T>
  T* as() { return is<T>() ? static_cast<T*>(this) : nullptr; }
  template <class T>
  const T* as() const { return is<T>() ? static_cast<const T*>(this) : nullptr; }

  // Readings across types: integers, reals and booleans convert; a string is read with the
  // text readings (textToInt, textToDouble, textToBool); anything else gives 0 / false.
  int64_t intValue() const;
  double doubleValue() const;
  bool boolValue() const;

  // Deep comparison: same types, same values, dictionaries in the same order.
  bool equals(const PlistValue* other) const;

  // Values come from Ref's small-object pool: reading a file makes thousands of them, and
  // reading it again reuses the blocks the last tree gave back.

 protected:
  explicit PlistValue(Type type) : type_(type) {}

 private:
  Type type_;
};

// `value` as a T; null when `value` is null or another type.
template <class T>
T* plistCast(PlistValue* value) { return value ? value->as<T>() : nullptr; }
template <class T>
const T* plistCast(const PlistValue* value) { return value ? value->as<T>() : nullptr; }

class PlistString final : public PlistValue {
 public:
  static constexpr Type kType = Type::String;
  static PlistString* create(std::string value);
  // Use create(); public for the reader and createAutoreleased.
  explicit PlistString(std::string value) : PlistValue(kType), value_(std::move(value)) {}
  const std::string& value() const { return value_; }

 private:
  std::string value_;
};

// A signed 64-bit integer (a stored unsigned value above INT64_MAX reads as negative).
class PlistInteger final : public PlistValue {
 public:
  static constexpr Type kType = Type::Integer;
  static PlistInteger* create(int64_t value);
  explicit PlistInteger(int64_t value) : PlistValue(kType), value_(value) {}
  int64_t value() const { return value_; }

 private:
  int64_t value_;
};

class PlistReal final : public PlistValue {
 public:
  static constexpr Type kType = Type::Real;
  static PlistReal* create(double value);
  explicit PlistReal(double value) : PlistValue(kType), value_(value) {}
  double value() const { return value_; }

 private:
  double value_;
};

class PlistBoolean final : public PlistValue {
 public:
  static constexpr Type kType = Type::Boolean;
  static PlistBoolean* create(bool value);
  explicit PlistBoolean(bool value) : PlistValue(kType), value_(value) {}
  bool value() const { return value_; }

 private:
  bool value_;
};

// A moment in UTC: seconds since the Unix epoch (as engine::Clock counts) plus microseconds.
// Files hold dates between 1933 and 2069; XML keeps whole seconds, binary keeps microseconds.
class PlistDate final : public PlistValue {
 public:
  static constexpr Type kType = Type::Date;
  static PlistDate* create(int64_t secondsSinceEpoch, int32_t microseconds = 0);
  PlistDate(int64_t secondsSinceEpoch, int32_t microseconds)
      : PlistValue(kType), seconds_(secondsSinceEpoch), microseconds_(microseconds) {}
  int64_t secondsSinceEpoch() const { return seconds_; }
  int32_t microseconds() const { return microseconds_; }

 private:
  int64_t seconds_;
  int32_t microseconds_;
};

class PlistData final : public PlistValue {
 public:
  static constexpr Type kType = Type::Data;
  static PlistData* create(std::vector<uint8_t> bytes);
  explicit PlistData(std::vector<uint8_t> bytes) : PlistValue(kType), bytes_(std::move(bytes)) {}
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class PlistArray final : public PlistValue {
 public:
  static constexpr Type kType = Type::Array;
  static PlistArray* create();
  PlistArray() : PlistValue(kType) {}

  size_t count() const { return items_.size(); }
  // Null out of range.
  PlistValue* objectAtIndex(size_t index) const;
  // The item as a T; null out of range or when it is another type.
  template <class T>
  T* objectAtIndex(size_t index) const { return plistCast<T>(objectAtIndex(index)); }
  // Appends (and retains) `value`; null is ignored.
  void addObject(PlistValue* value);
  void removeObjectAtIndex(size_t index);
  void removeAllObjects() { items_.clear(); }
  void reserve(size_t n) { items_.reserve(n); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  friend struct PlistBuilder;
  std::vector<RefPtr<PlistValue>> items_;
};

class PlistDictionary final : public PlistValue {
 public:
  struct Entry {
    std::string key;
    RefPtr<PlistValue> value;
  };

  static constexpr Type kType = Type::Dictionary;
  static PlistDictionary* create();
  PlistDictionary() : PlistValue(kType) {}

  size_t count() const { return entries_.size(); }
  // Null when absent.
  PlistValue* objectForKey(std::string_view key) const;
  // The value as a T; null when absent or another type.
  template <class T>
  T* objectForKey(std::string_view key) const { return plistCast<T>(objectForKey(key)); }
  PlistDictionary* dictionaryForKey(std::string_view key) const {
    return objectForKey<PlistDictionary>(key);
  }
  PlistArray* arrayForKey(std::string_view key) const { return objectForKey<PlistArray>(key); }
  // The text of a string value; empty when absent or not a string.
  std::string valueForKey(std::string_view key) const;
  // Keys in file order (then in order of first setting).
  std::vector<std::string> allKeys() const;

  // Sets (and retains) `value`; replacing keeps the key's position, a new key goes last. Null
  // is ignored.
  void setObject(PlistValue* value, std::string_view key);
  void setString(std::string_view key, std::string value);
  void setInteger(std::string_view key, int64_t value);
  void setReal(std::string_view key, double value);
  void setBoolean(std::string_view key, bool value);
  // True when the key was there.
  bool removeObjectForKey(std::string_view key);
  void removeAllObjects();
  void reserve(size_t n) {
    entries_.reserve(n);
    index_.clear();
    indexed_ = false;
  }

  // Entries in order, for range-for: `for (const auto& [key, value] : *dict)`.
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  // The entry at `index`, which must be below count().
  const Entry& entryAt(size_t index) const { return entries_[index]; }

 private:
  friend struct PlistBuilder;
  // Index of the key's entry, or npos.
  size_t find(std::string_view key) const;

  std::vector<Entry> entries_;
  // Views into entries_' keys; dropped whenever entries_ moves or shrinks, rebuilt on demand.
  mutable std::unordered_map<std::string_view, size_t> index_;
  mutable bool indexed_ = false;
};

}  // namespace engine

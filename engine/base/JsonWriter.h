#pragma once
// A small streaming JSON writer for dumps and reports; it escapes every text it is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // Inside an object: the next value's key.
  JsonWriter& key(std::string_view k);
  JsonWriter& value(std::string_view s);
  JsonWriter& value(const char* s) { return value(std::string_view(s)); }
  JsonWriter& value(const std::string& s) { return value(std::string_view(s)); }
  JsonWriter& value(bool b);
  JsonWriter& value(int64_t n);
  JsonWriter& value(int n) { return value(int64_t(n)); }
  // Non-finite numbers are written as null.
  JsonWriter& value(double d);
  JsonWriter& null();
  // Inserts already formed JSON text as one value.
  JsonWriter& raw(std::string_view json);

  const std::string& str() const { return out_; }
  static std::string quote(std::string_view s);

 private:
  void separate();
  std::string out_;
  std::vector<bool> first_;  // per open container: no element written yet
  bool afterKey_ = false;
};

}  // namespace engine

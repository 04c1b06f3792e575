/*
 * Parses one field definition with cJSON and copies what it finds into a FieldDefinition. Size,
 * syntax, trailing bytes, array type and element count are checked in that order, so elements are
 * read only from an array of two or more. The parsed tree is freed on every return, and the
 * results are copies that outlive it.
 */
#include "source/exercise/PreschoolFieldDefinition.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cmath>
#include <memory>

#include "engine/io/TextReading.h"

namespace {

struct JsonDeleter {
  void operator()(cJSON* json) const { cJSON_Delete(json); }
};

// The text cJSON returns belongs to the caller and goes back through cJSON_free. A failed print
// gives an empty string.
std::string printed(const cJSON* value) {
  char* text = cJSON_PrintUnformatted(value);
  if (!text) return {};
  std::string out(text);
  cJSON_free(text);
  return out;
}

int integerPart(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

}  // namespace

std::string innerText(const std::string& json) { return json.size() < 2 ? std::string() : json.substr(1, json.size() - 2); }

bool readFieldDefinition(std::string_view json, FieldDefinition& out, std::string* reason) {
  out = FieldDefinition();
  auto fail = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (json.size() > kMaxFieldDefinitionBytes) return fail("longer than a definition can be");
  // One whole JSON value: no bytes after it.
  const char* end = nullptr;
  // A string_view need not end in a null byte, so the length bounds the parse and end receives
  // where it stopped.
  std::unique_ptr<cJSON, JsonDeleter> root(cJSON_ParseWithLengthOpts(json.data(), json.size(), &end, false));
  if (!root) return fail("not JSON");
  while (end && end < json.data() + json.size() && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
  if (end != json.data() + json.size()) return fail("more than one JSON value");
  if (!cJSON_IsArray(root.get())) return fail("not a JSON array");
  out.elements = std::size_t(cJSON_GetArraySize(root.get()));
  if (out.elements < 2) return fail("fewer than two elements");
  out.kind = innerText(printed(cJSON_GetArrayItem(root.get(), 0)));
  out.value = printed(cJSON_GetArrayItem(root.get(), 1));
  // cJSON_GetArrayItem gives null past the end, which leaves the defaults in place.
  if (const cJSON* third = cJSON_GetArrayItem(root.get(), 2)) {
    out.third = printed(third);
    if (cJSON_IsNumber(third)) {
      out.orientation = integerPart(third->valuedouble);
    } else if (cJSON_IsString(third) && third->valuestring) {
      out.orientation = engine::textToInt(third->valuestring);
    }
  }
  if (const cJSON* fourth = cJSON_GetArrayItem(root.get(), 3)) {
    out.upDown = (cJSON_IsString(fourth) && fourth->valuestring && std::string_view(fourth->valuestring) == "1") ||
                 (cJSON_IsNumber(fourth) && fourth->valuedouble == 1);
  }
  return true;
}

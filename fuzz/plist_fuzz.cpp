// The property-list reader over arbitrary bytes (XML or binary). Whatever it accepts must
// survive the rest of the engine's handling: walking, lookups, the text readings, and being
// written out and read back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "engine/io/TextReading.h"

using namespace engine;

namespace {

void walk(const PlistValue* value, size_t& strings) {
  if (const auto* dict = value->as<PlistDictionary>()) {
    for (const auto& [key, item] : *dict) {
      // Every key is found, and finds its own entry: keys given twice were merged.
      if (dict->objectForKey(key) != item.get()) __builtin_trap();
      (void)dict->valueForKey(key);
      walk(item.get(), strings);
    }
  } else if (const auto* array = value->as<PlistArray>()) {
    for (size_t i = 0; i < array->count(); ++i) walk(array->objectAtIndex(i), strings);
    if (array->objectAtIndex(array->count()) != nullptr) __builtin_trap();
  } else if (const auto* text = value->as<PlistString>()) {
    ++strings;
    (void)textToSize(text->value());
    (void)textToInt(text->value());
    (void)textToDouble(text->value());
  }
  (void)value->intValue();
  (void)value->boolValue();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (setLogSink([](const std::string&) {}), true);
  (void)quiet;

  RefPtr<PlistValue> value = readPlist(data, size);
  if (!value) return 0;
  size_t strings = 0;
  walk(value.get(), strings);

  // What we read, we can write, and what we write, we read back.
  std::string xml = writePlistXml(value.get());
  if (xml.empty() || !parsePlist(xml.data(), xml.size())) __builtin_trap();
  // Binary refuses texts that are not UTF-8 (empty result); anything it writes reads back.
  std::vector<uint8_t> bin = writePlistBinary(value.get());
  if (!bin.empty() && !parsePlist(bin.data(), bin.size())) __builtin_trap();
  return 0;
}

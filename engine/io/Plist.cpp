#include "engine/io/Plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {
namespace {

// Property-list dates count from 2001-01-01T00:00:00Z.
constexpr int64_t kAppleEpochOffset = 978307200;

enum class Status { Ok, Malformed, TooDeep, TooLarge };

const char* describe(Status status) {
  switch (status) {
    case Status::Ok: return "ok";
    case Status::Malformed: return "malformed";
    case Status::TooDeep: return "nested too deep";
    case Status::TooLarge: return "too large";
  }
  return "malformed";
}

template <class T>
RefPtr<T> adopt(T* object) {
  RefPtr<T> held(object);
  object->release();  // the creation reference; `held` owns it now
  return held;
}

struct PlistFree {
  void operator()(plist_t node) const { if (node) plist_free(node); }
};

// --- checks before libplist sees the bytes -----------------------------------------------------
// libplist recurses once per nesting level while parsing and freeing; a hostile file a few
// hundred kilobytes long would exhaust the stack inside it.

// `word` followed by the end of a tag name.
bool isTagName(const char* p, const char* end, const char* word, size_t n) {
  if (size_t(end - p) < n + 1 || std::memcmp(p, word, n) != 0) return false;
  char c = p[n];
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isContainerTag(const char* p, const char* end) {
  return (*p == 'a' && isTagName(p, end, "array", 5)) || (*p == 'd' && isTagName(p, end, "dict", 4));
}

// Runs once over every '<' of the text: cheap beside libplist's own parse.
bool xmlTooDeep(const char* data, size_t size, int limit) {
  const char* p = data;
  const char* end = data + size;
  int depth = 0;
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
    if (!p || ++p >= end) return false;
    if (*p == '/') {
      if (p + 1 < end && isContainerTag(p + 1, end) && depth > 0) --depth;
      continue;
    }
    if (*p != 'a' && *p != 'd') continue;
    if (!isContainerTag(p, end)) continue;
    const char* close = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
    if (!close) return false;  // unterminated tag: libplist rejects it
    p = close;
    if (close[-1] == '/') continue;  // <array/> opens nothing
    if (++depth > limit) return true;
  }
  return false;
}

uint64_t readBigEndian(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Walks the object graph of a binary property list from its top object, measuring the
// longest chain of containers (shared objects measured once); reference cycles count as too
// deep. It also refuses dictionary keys holding a NUL character, on which libplist 2.2 stops
// the program with a failed assertion. Anything else it cannot make sense of is left for
// libplist to reject.
Status checkBinary(const uint8_t* data, size_t size, int limit) {
  if (size < 8 + 32) return Status::Ok;
  const uint8_t* trailer = data + size - 32;
  size_t offsetSize = trailer[6], refSize = trailer[7];
  uint64_t count = readBigEndian(trailer + 8, 8);
  uint64_t top = readBigEndian(trailer + 16, 8);
  uint64_t table = readBigEndian(trailer + 24, 8);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return Status::Ok;
  if (count == 0 || top >= count || table < 8 || table > size - 32) return Status::Ok;
  if (count > (size - 32 - table) / offsetSize) return Status::Ok;

  // Object `i`: its kind (high nibble of the marker) and the span of its payload, where the
  // length counts references, characters or bytes as the kind says.
  struct Object {
    uint8_t kind;
    uint64_t at;      // offset of the payload
    uint64_t length;  // number of items in the payload
  };
  auto objectAt = [&](uint64_t i, Object& out) {
    uint64_t offset = readBigEndian(data + table + i * offsetSize, offsetSize);
    // libplist reads objects anywhere before the offset table, the header's bytes included.
    if (offset >= table) return false;
    uint8_t marker = data[offset];
    uint64_t n = marker & 0x0F;
    uint64_t at = offset + 1;
    if (n == 0x0F) {
      if (at >= table) return false;
      uint8_t intMarker = data[at];
      if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return false;
      size_t bytes = size_t(1) << (intMarker & 0x0F);
      if (at + 1 + bytes > table) return false;
      n = readBigEndian(data + at + 1, bytes);
      at += 1 + bytes;
    }
    out = {uint8_t(marker >> 4), at, n};
    return true;
  };
  auto isContainer = [](uint8_t kind) { return kind == 0xA || kind == 0xB || kind == 0xC || kind == 0xD; };
  // The references of a container, when they lie inside the object area.
  auto slotsOf = [&](const Object& o, uint64_t& slots) {
    slots = o.length;
    if (o.kind == 0xD) {
      if (slots > std::numeric_limits<uint64_t>::max() / 2) return false;
      slots *= 2;  // keys, then values
    }
    return slots <= (table - o.at) / refSize;
  };
  auto refAt = [&](uint64_t at, uint64_t slot) {
    return readBigEndian(data + at + slot * refSize, refSize);
  };
  auto keyHasNul = [&](uint64_t i) {
    Object key;
    if (i >= count || !objectAt(i, key)) return false;
    if (key.kind == 0x5) {  // ASCII
      return key.length <= table - key.at && std::memchr(data + key.at, 0, key.length) != nullptr;
    }
    if (key.kind == 0x6) {  // UTF-16
      if (key.length > (table - key.at) / 2) return false;
      for (uint64_t c = 0; c < key.length; ++c) {
        if (data[key.at + 2 * c] == 0 && data[key.at + 2 * c + 1] == 0) return true;
      }
    }
    return false;
  };

  struct Frame {
    uint64_t object, at, slots, next;
    uint64_t values;  // this container and everything below it, as libplist copies it out
  };
  enum : uint8_t { kNew, kOpen, kDone };
  std::vector<uint8_t> state(count, kNew);
  std::vector<Frame> stack;
  // Opens container `i`: false when it is not one (or is unreadable), so there is no frame.
  auto open = [&](uint64_t i, Status& status) {
    Object o;
    uint64_t slots = 0;
    if (!objectAt(i, o) || !isContainer(o.kind) || !slotsOf(o, slots)) return false;
    if (o.kind == 0xD) {
      for (uint64_t k = 0; k < o.length; ++k) {
        if (keyHasNul(refAt(o.at, k))) {
          status = Status::Malformed;
          return false;
        }
      }
    }
    if (int(stack.size()) >= limit) {
      status = Status::TooDeep;
      return false;
    }
    state[i] = kOpen;
    stack.push_back({i, o.at, slots, 0, 1});
    return true;
  };

  // An object referred to many times is copied out once per reference: a few hundred bytes of
  // shared references can stand for billions of values. Such a file is refused by the size of
  // the tree it would become.
  const uint64_t mostValues = 1'000'000 + 4 * count;
  std::vector<uint64_t> values(count, 1);
  auto add = [&](uint64_t& to, uint64_t more) { to = to > mostValues - std::min(more, mostValues) ? mostValues + 1 : to + more; };

  Status status = Status::Ok;
  open(top, status);
  while (status == Status::Ok && !stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.slots) {
      state[f.object] = kDone;
      values[f.object] = f.values;
      const uint64_t done = f.values;
      stack.pop_back();
      if (!stack.empty()) add(stack.back().values, done);
      if (done > mostValues) return Status::TooLarge;
      continue;
    }
    uint64_t child = refAt(f.at, f.next++);
    if (child >= count) continue;
    if (state[child] == kDone) {
      add(f.values, values[child]);
      if (f.values > mostValues) return Status::TooLarge;
      continue;
    }
    if (state[child] == kOpen) return Status::TooDeep;  // a cycle
    if (!open(child, status)) {
      state[child] = kDone;
      add(stack.back().values, 1);
    }
  }
  return status;
}

// --- libplist tree to ours ---------------------------------------------------------------------

}  // namespace

// Fills containers directly (no duplicate checks, no autorelease pool): libplist's dictionary
// keys are already unique, and a large file makes many objects.
struct PlistBuilder {
  bool tooDeep = false;
  // libplist merges a key given twice in XML, but keeps both in binary.
  bool mergeDuplicates = false;

  RefPtr<PlistValue> convert(plist_t node, int depth) {
    switch (plist_get_node_type(node)) {
      case PLIST_DICT: return convertDictionary(node, depth + 1);
      case PLIST_ARRAY: return convertArray(node, depth + 1);
      case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return adopt<PlistValue>(new PlistString(text ? std::string(text, length) : std::string()));
      }
      case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return adopt<PlistValue>(new PlistInteger(int64_t(value)));
      }
      case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return adopt<PlistValue>(new PlistInteger(int64_t(value)));
      }
      case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return adopt<PlistValue>(new PlistReal(value));
      }
      case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return adopt<PlistValue>(new PlistBoolean(value != 0));
      }
      case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        int64_t seconds = int64_t(sec) + kAppleEpochOffset;
        if (usec < 0) {
          usec += 1000000;
          seconds -= 1;
        }
        return adopt<PlistValue>(new PlistDate(seconds, usec));
      }
      case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        std::vector<uint8_t> copy;
        if (bytes && length) copy.assign(bytes, bytes + length);
        return adopt<PlistValue>(new PlistData(std::move(copy)));
      }
      default:
        return nullptr;  // keys and unknown nodes carry no value of their own
    }
  }

  // Dictionaries at one depth mostly repeat their keys in the same order (records in an
  // array). Comparing with the keys seen last at that depth spares libplist's copy of each key.
  std::vector<std::vector<std::string>> keysAtDepth;

  const std::string& keyOf(plist_t item, int depth, size_t position) {
    if (keysAtDepth.size() <= size_t(depth)) keysAtDepth.resize(size_t(depth) + 1);
    std::vector<std::string>& seen = keysAtDepth[size_t(depth)];
    if (seen.size() <= position) seen.resize(position + 1);
    plist_t keyNode = plist_dict_item_get_key(item);
    if (plist_key_val_compare(keyNode, seen[position].c_str()) != 0) {
      char* key = nullptr;
      plist_get_key_val(keyNode, &key);
      seen[position] = key ? key : "";
      std::free(key);
    }
    return seen[position];
  }

  RefPtr<PlistValue> convertDictionary(plist_t node, int depth) {
    if (depth > kPlistMaxDepth) {
      tooDeep = true;
      return nullptr;
    }
    RefPtr<PlistDictionary> dict = adopt(new PlistDictionary());
    dict->entries_.reserve(plist_dict_get_size(node));
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    if (!it) return dict;
    for (size_t position = 0;; ++position) {
      plist_t item = nullptr;
      plist_dict_next_item(node, it, nullptr, &item);
      if (!item) break;
      RefPtr<PlistValue> value = convert(item, depth);
      if (tooDeep) break;
      if (value) dict->entries_.push_back({keyOf(item, depth, position), std::move(value)});
    }
    std::free(it);
    if (mergeDuplicates && dict->entries_.size() > 1) merge(*dict);
    return dict;
  }

  // A key given twice keeps its first place and takes its last value, as setObject would.
  static void merge(PlistDictionary& dict) {
    auto& entries = dict.entries_;
    bool merged = false;
    {
      std::unordered_map<std::string_view, size_t> first;
      first.reserve(entries.size());
      for (size_t i = 0; i < entries.size(); ++i) {
        auto [at, inserted] = first.emplace(entries[i].key, i);
        if (!inserted) {
          entries[at->second].value = std::move(entries[i].value);
          merged = true;
        }
      }
    }
    if (!merged) return;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const PlistDictionary::Entry& e) { return !e.value; }),
                  entries.end());
  }

  RefPtr<PlistValue> convertArray(plist_t node, int depth) {
    if (depth > kPlistMaxDepth) {
      tooDeep = true;
      return nullptr;
    }
    RefPtr<PlistArray> array = adopt(new PlistArray());
    array->items_.reserve(plist_array_get_size(node));
    plist_array_iter it = nullptr;
    plist_array_new_iter(node, &it);
    if (!it) return array;
    for (;;) {
      plist_t item = nullptr;
      plist_array_next_item(node, it, &item);
      if (!item) break;
      RefPtr<PlistValue> value = convert(item, depth);
      if (value) array->items_.push_back(std::move(value));
      if (tooDeep) break;
    }
    std::free(it);
    return array;
  }
};

namespace {

Status parse(const void* data, size_t size, RefPtr<PlistValue>& out) {
  out = nullptr;
  if (!data || size == 0) return Status::Malformed;
  if (size > std::numeric_limits<uint32_t>::max()) return Status::TooLarge;
  const char* bytes = static_cast<const char*>(data);
  uint32_t length = uint32_t(size);
  plist_t raw = nullptr;
  if (plist_is_binary(bytes, length)) {
    Status check = checkBinary(static_cast<const uint8_t*>(data), size, kPlistMaxDepth);
    if (check != Status::Ok) return check;
    plist_from_bin(bytes, length, &raw);
  } else {
    if (xmlTooDeep(bytes, size, kPlistMaxDepth)) return Status::TooDeep;
    plist_from_xml(bytes, length, &raw);
  }
  std::unique_ptr<void, PlistFree> tree(raw);
  if (!raw) return Status::Malformed;
  PlistBuilder builder;
  builder.mergeDuplicates = plist_is_binary(bytes, length) != 0;
  RefPtr<PlistValue> value = builder.convert(raw, 0);
  if (builder.tooDeep) return Status::TooDeep;
  if (!value) return Status::Malformed;
  out = std::move(value);
  return Status::Ok;
}

// --- our tree to libplist's --------------------------------------------------------------------

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* end = p + text.size();
  while (p < end) {
    uint8_t c = *p++;
    if (c < 0x80) continue;
    int more;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += more;
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
  }
  return true;
}

enum class WriteFailure { None, TooDeep, NotUtf8 };

// libplist's binary writer garbles texts that are not UTF-8 (the file then does not read
// back), so the binary form refuses them; XML carries their bytes unchanged.
struct TreeWriter {
  bool binary;
  WriteFailure failure = WriteFailure::None;

  bool textOk(const std::string& text) {
    if (!binary || isUtf8(text)) return true;
    failure = WriteFailure::NotUtf8;
    return false;
  }

  plist_t convert(const PlistValue* value, int depth) {
    switch (value->type()) {
      case PlistValue::Type::Dictionary: {
        if (depth + 1 > kPlistMaxDepth) {
          failure = WriteFailure::TooDeep;
          return nullptr;
        }
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : *value->as<PlistDictionary>()) {
          plist_t child = textOk(key) ? convert(item.get(), depth + 1) : nullptr;
          if (!child) {
            plist_free(dict);
            return nullptr;
          }
          plist_dict_set_item(dict, key.c_str(), child);
        }
        return dict;
      }
      case PlistValue::Type::Array: {
        if (depth + 1 > kPlistMaxDepth) {
          failure = WriteFailure::TooDeep;
          return nullptr;
        }
        plist_t array = plist_new_array();
        for (const RefPtr<PlistValue>& item : *value->as<PlistArray>()) {
          plist_t child = convert(item.get(), depth + 1);
          if (!child) {
            plist_free(array);
            return nullptr;
          }
          plist_array_append_item(array, child);
        }
        return array;
      }
      case PlistValue::Type::String: {
        const std::string& text = value->as<PlistString>()->value();
        return textOk(text) ? plist_new_string(text.c_str()) : nullptr;
      }
      case PlistValue::Type::Integer:
        return plist_new_uint(uint64_t(value->as<PlistInteger>()->value()));
      case PlistValue::Type::Real:
        return plist_new_real(value->as<PlistReal>()->value());
      case PlistValue::Type::Boolean:
        return plist_new_bool(value->as<PlistBoolean>()->value() ? 1 : 0);
      case PlistValue::Type::Date: {
        const PlistDate* date = value->as<PlistDate>();
        int64_t sec = std::clamp<int64_t>(date->secondsSinceEpoch() - kAppleEpochOffset,
                                          std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max());
        return plist_new_date(int32_t(sec), std::clamp(date->microseconds(), 0, 999999));
      }
      case PlistValue::Type::Data: {
        const auto& bytes = value->as<PlistData>()->bytes();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      }
    }
    return nullptr;
  }
};

std::unique_ptr<void, PlistFree> toPlistLogged(const PlistValue* root, bool binary) {
  if (!root) return nullptr;
  TreeWriter writer{binary};
  std::unique_ptr<void, PlistFree> tree(writer.convert(root, 0));
  if (!tree && writer.failure == WriteFailure::NotUtf8) {
    log("plist: not written as binary: a text is not valid UTF-8");
  } else if (!tree) {
    log("plist: not written: nested deeper than %d levels", kPlistMaxDepth);
  }
  return tree;
}

}  // namespace

RefPtr<PlistValue> parsePlist(const void* data, size_t size) {
  RefPtr<PlistValue> value;
  parse(data, size, value);
  return value;
}

RefPtr<PlistValue> readPlist(const void* data, size_t size) {
  RefPtr<PlistValue> value;
  Status status = parse(data, size, value);
  if (status != Status::Ok) {
    log("plist: %zu bytes do not read as a property list (%s)", size, describe(status));
  }
  return value;
}

RefPtr<PlistValue> readPlist(std::string_view bytes) { return readPlist(bytes.data(), bytes.size()); }

RefPtr<PlistValue> readPlistFile(const std::string& filename) {
  std::vector<uint8_t> bytes;
  if (!FileUtils::instance().getFileData(filename, bytes)) return nullptr;  // logged
  RefPtr<PlistValue> value;
  Status status = parse(bytes.data(), bytes.size(), value);
  if (status != Status::Ok) {
    log("plist: %s does not read as a property list (%s)", filename.c_str(), describe(status));
  }
  return value;
}

RefPtr<PlistDictionary> readPlistDictionary(const void* data, size_t size) {
  RefPtr<PlistValue> value;
  Status status = parse(data, size, value);
  if (status != Status::Ok) {
    log("plist: %zu bytes do not read as a property list (%s)", size, describe(status));
    return nullptr;
  }
  if (!value->is<PlistDictionary>()) {
    log("plist: the root of %zu bytes is not a dictionary", size);
    return nullptr;
  }
  return RefPtr<PlistDictionary>(value->as<PlistDictionary>());
}

RefPtr<PlistDictionary> readPlistDictionary(std::string_view bytes) {
  return readPlistDictionary(bytes.data(), bytes.size());
}

RefPtr<PlistDictionary> readPlistDictionaryFile(const std::string& filename) {
  RefPtr<PlistValue> value = readPlistFile(filename);
  if (!value) return nullptr;  // logged
  if (!value->is<PlistDictionary>()) {
    log("plist: the root of %s is not a dictionary", filename.c_str());
    return nullptr;
  }
  return RefPtr<PlistDictionary>(value->as<PlistDictionary>());
}

std::string writePlistXml(const PlistValue* root) {
  auto tree = toPlistLogged(root, false);
  if (!tree) return {};
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(tree.get(), &xml, &length);
  std::string text = xml ? std::string(xml, length) : std::string();
  if (xml) plist_to_xml_free(xml);
  return text;
}

std::vector<uint8_t> writePlistBinary(const PlistValue* root) {
  auto tree = toPlistLogged(root, true);
  if (!tree) return {};
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(tree.get(), &bin, &length);
  std::vector<uint8_t> bytes;
  if (bin) bytes.assign(bin, bin + length);
  if (bin) plist_to_bin_free(bin);
  return bytes;
}

bool writePlistXmlFile(const PlistValue* root, const std::string& path) {
  if (!root) {
    log("plist: nothing to write to %s", path.c_str());
    return false;
  }
  std::string xml = writePlistXml(root);
  if (xml.empty()) return false;  // logged
  return FileUtils::writeFileAtomically(path, xml);
}

}  // namespace engine

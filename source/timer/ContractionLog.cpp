#include "source/timer/ContractionLog.h"

#include <charconv>
#include <cmath>

#include "engine/io/TextReading.h"

using namespace engine;

namespace {

// "reading<index>" into `buffer`, without a heap allocation: the loader makes one per entry.
std::string_view keyInto(char (&buffer)[32], std::size_t index) {
  static constexpr std::string_view prefix = "reading";
  prefix.copy(buffer, prefix.size());
  auto done = std::to_chars(buffer + prefix.size(), buffer + sizeof buffer, index);
  return std::string_view(buffer, std::size_t(done.ptr - buffer));
}

// Appends `value` as "%f" prints it in the C locale (to_chars gives the same digits, and
// "nan", "-nan", "inf" alike), whatever locale the host has set.
void appendFixed(std::string& out, double value) {
  char digits[400];  // the longest "%f" of a double is 317 characters
  auto done = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  out.append(digits, done.ptr);
}

// "{%f,%f}".
void appendReading(std::string& out, double start, double end) {
  out += '{';
  appendFixed(out, start);
  out += ',';
  appendFixed(out, end);
  out += '}';
}

// What libplist writes before a root dictionary.
constexpr std::string_view kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

}  // namespace

bool Reading::isSound() const {
  return ended && std::isfinite(start) && std::isfinite(end) && end >= start;
}

void ContractionLog::start(double now) {
  if (inProgress()) {
    readings_.back().start = now;
    return;
  }
  readings_.push_back(Reading{now, 0, false});
}

bool ContractionLog::end(double now) {
  if (!inProgress()) return false;
  Reading& open = readings_[std::size_t(completed_)];
  open.end = now;
  open.ended = true;
  ++completed_;
  return true;
}

void ContractionLog::append(double start, double end) {
  readings_.resize(std::size_t(completed_));
  readings_.push_back(Reading{start, end, true});
  ++completed_;
}

void ContractionLog::clear() {
  readings_.clear();
  completed_ = 0;
}

void ContractionLog::loadDictionary(const PlistDictionary* store) {
  clear();
  if (!store) return;
  const std::size_t count = store->count();
  readings_.reserve(count);
  char buffer[32];
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view key = keyInto(buffer, i);
    // Files we wrote hold reading<i> as their i-th entry: skip the lookup for those.
    const PlistValue* value =
        store->entryAt(i).key == key ? store->entryAt(i).value.get() : store->objectForKey(key);
    const PlistString* text = plistCast<PlistString>(value);
    double start = 0, end = 0;
    if (!text || !parseReading(text->value(), start, end)) continue;
    readings_.push_back(Reading{start, end, true});
  }
  completed_ = int(readings_.size());
}

bool ContractionLog::loadCanonicalXml(std::string_view bytes, RefPtr<PlistDictionary>& store) {
  if (bytes.substr(0, kXmlHead.size()) != kXmlHead) return false;
  std::string_view rest = bytes.substr(kXmlHead.size());
  auto take = [&rest](std::string_view word) {
    if (rest.substr(0, word.size()) != word) return false;
    rest.remove_prefix(word.size());
    return true;
  };
  // Texts that the XML reader gives back unchanged: no markup, no entity, one line.
  auto plainUpTo = [&rest](char stop, std::string_view& text) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(rest[i]);
      if (c == static_cast<unsigned char>(stop)) {
        text = rest.substr(0, i);
        rest.remove_prefix(i);
        return true;
      }
      if (c < 0x20 || c > 0x7E || c == '&' || c == '<' || c == '>') return false;
    }
    return false;
  };

  RefPtr<PlistDictionary> dict(new PlistDictionary());
  dict->release();  // the creation reference; `dict` holds it now
  std::vector<Reading> loaded;
  if (take("<dict/>\n")) {
    if (!take("</plist>\n") || !rest.empty()) return false;
  } else {
    if (!take("<dict>\n")) return false;
    const std::size_t estimate = rest.size() / 80 + 1;
    dict->reserve(estimate);
    loaded.reserve(estimate);
    char buffer[32];
    for (std::size_t i = 0; !take("</dict>\n"); ++i) {
      std::string_view text;
      if (!take("\t<key>") || !take(keyInto(buffer, i)) || !take("</key>\n\t<string>") ||
          !plainUpTo('<', text) || !take("</string>\n")) {
        return false;
      }
      double start = 0, end = 0;
      if (parseReading(text, start, end)) loaded.push_back(Reading{start, end, true});
      dict->setString(keyInto(buffer, i), std::string(text));
    }
    if (!take("</plist>\n") || !rest.empty()) return false;
  }
  store = std::move(dict);
  readings_ = std::move(loaded);
  completed_ = int(readings_.size());
  return true;
}

RefPtr<PlistDictionary> ContractionLog::toDictionary() const {
  // Not autoreleased: a save frees its tree as soon as it is written, not at the next frame.
  RefPtr<PlistDictionary> store(new PlistDictionary());
  store->release();  // the creation reference; `store` holds it now
  store->reserve(std::size_t(completed_));
  char buffer[32];
  for (std::size_t i = 0; i < std::size_t(completed_); ++i) {
    store->setString(keyInto(buffer, i), formatReading(readings_[i].start, readings_[i].end));
  }
  return store;
}

std::string ContractionLog::formatReading(double start, double end) {
  std::string text;
  text.reserve(40);
  appendReading(text, start, end);
  return text;
}

std::string ContractionLog::toXml() const {
  std::string xml(kXmlHead);
  if (completed_ == 0) return xml += "<dict/>\n</plist>\n";
  xml.reserve(xml.size() + std::size_t(completed_) * 80 + 32);
  xml += "<dict>\n";
  char buffer[32];
  for (std::size_t i = 0; i < std::size_t(completed_); ++i) {
    xml += "\t<key>";
    xml += keyInto(buffer, i);
    xml += "</key>\n\t<string>";
    appendReading(xml, readings_[i].start, readings_[i].end);
    xml += "</string>\n";
  }
  return xml += "</dict>\n</plist>\n";
}

// The rules of KivoNode::splitWithKivo (the first "{" and the first "}" around a non-empty
// text holding no brace, parts between commas), without building the parts: a history of
// thousands of readings loads at every home screen.
bool ContractionLog::parseReading(std::string_view text, double& start, double& end) {
  const std::size_t open = text.find('{'), close = text.find('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  const std::string_view inner = text.substr(open + 1, close - open - 1);
  if (inner.empty() || inner.find('{') != std::string_view::npos) return false;
  const std::size_t comma = inner.find(',');
  if (comma == std::string_view::npos) return false;  // one part only
  const std::string_view rest = inner.substr(comma + 1);
  start = readDecimal(inner.substr(0, comma));
  end = readDecimal(rest.substr(0, rest.find(',')));
  return true;
}

double ContractionLog::readDecimal(std::string_view part) {
  const char* p = part.data();
  const char* const e = p + part.size();
  const char* digits = p != e && *p == '-' ? p + 1 : p;
  if (digits != e && *digits >= '0' && *digits <= '9') {
    double value = 0;
    const auto done = std::from_chars(p, e, value);
    const bool hex = done.ptr != e && (*done.ptr == 'x' || *done.ptr == 'X');
    if (done.ec == std::errc() && !hex) return value;
  }
  return textToDouble(part);
}

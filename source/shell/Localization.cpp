#include "source/shell/Localization.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "engine/io/FileUtils.h"
#include "engine/platform/Device.h"

namespace {

using Table = std::unordered_map<std::string, std::string>;

// Never destroyed: texts may be asked for while statics are torn down.
Table& table() {
  static Table* strings = new Table();
  return *strings;
}

// Indexed by the engine's language number. 12 is never given by the device query, so Polish
// reads as English; the entry stays for a language number that may come some day.
constexpr const char* kLanguageCodes[] = {"en", "zh", "fr", "it", "de", "es", "ru",
                                          "kr", "jp", "hu", "pt", "ar", "pl"};

// The strings file the table was read from.
std::string& tableFile() {
  static std::string* name = new std::string();
  return *name;
}

LocalizedStringMissSink& missSink() {
  static LocalizedStringMissSink* sink = new LocalizedStringMissSink();
  return *sink;
}

// The key as the answer, told to the sink first.
const std::string& missing(const std::string& key, const std::string& file) {
  if (missSink()) missSink()(key, file);
  return key;
}

constexpr std::string_view kBlanks = " \t";

std::string_view trimBlanks(std::string_view s) {
  std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

std::string_view dropLeading(std::string_view s, char c) {
  while (!s.empty() && s.front() == c) s.remove_prefix(1);
  return s;
}

std::string_view dropTrailing(std::string_view s, char c) {
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

// Backslash followed by n becomes a line break; scanned left to right, without overlaps.
std::string expandLineBreaks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool isComment(std::string_view line) {
  return line.find("/*") != std::string_view::npos || line.find("//") != std::string_view::npos ||
         line.find("*/") != std::string_view::npos;
}

}  // namespace

std::string localizationNameForLanguage(int languageNumber) {
  constexpr int count = int(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]));
  if (languageNumber < 0 || languageNumber >= count) return "en";
  return kLanguageCodes[languageNumber];
}

std::string localizationName() {
  return localizationNameForLanguage(engine::Device::getLanguageNumber());
}

std::vector<std::pair<std::string, std::string>> parseStringsFile(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

    if (isComment(line)) continue;
    std::size_t eq = line.find('=');
    // With "=" first there is no character before it to leave out.
    if (eq == std::string_view::npos || eq == 0) continue;

    std::string_view key = trimBlanks(line.substr(0, eq - 1));
    key = dropTrailing(dropLeading(key, '"'), '"');
    std::string_view value = trimBlanks(line.substr(eq + 1));
    value = dropTrailing(dropTrailing(dropLeading(value, '"'), ';'), '"');
    pairs.emplace_back(std::string(key), expandLineBreaks(value));
  }
  return pairs;
}

std::string localizedString(const std::string& key, const std::string& /*comment*/) {
  Table& strings = table();
  if (!strings.empty()) {
    auto it = strings.find(key);
    return it == strings.end() ? missing(key, tableFile()) : it->second;
  }

  engine::FileUtils& files = engine::FileUtils::instance();
  std::string code = localizationName();
  std::string file = "Localized_" + code;
  std::vector<uint8_t> bytes;
  if (!files.getFileData(file, bytes)) {
    file = "Localized_en";
    if (code == "en" || !files.getFileData(file, bytes)) return missing(key, std::string());
  }

  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::optional<std::string> found;
  for (auto& [k, v] : parseStringsFile(text)) {
    if (k == key) found = v;
    strings.emplace(std::move(k), std::move(v));  // the first value of a key stays
  }
  tableFile() = file;
  return found ? *found : missing(key, file);
}

void resetLocalizedStrings() {
  table().clear();
  tableFile().clear();
}

void setLocalizedStringMissSink(LocalizedStringMissSink sink) { missSink() = std::move(sink); }

float kivoRandomFloatFromDraw(long r, float a, float b) {
  float value = a + float(r) * 0x1p-31f * (b - a);
  // float(r) rounds draws just below 2^31 up to 2^31, which would give b itself.
  if ((a < b && value >= b) || (a > b && value <= b)) value = std::nextafter(b, a);
  return value;
}

float kivoRandomFloat(float a, float b) { return kivoRandomFloatFromDraw(lrand48(), a, b); }

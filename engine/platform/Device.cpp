/*
 * Holds the device's density and locale as process-wide state that a host may override. The
 * density is a lone atomic; the locale is an optional string under a mutex, and while that
 * optional is empty the environment is read afresh on every call. A language number comes from
 * taking the current locale text, cutting it down to its language code and looking that up in a
 * table.
 */
#include "engine/platform/Device.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace engine {
namespace {
constexpr int kDefaultDpi = 160;

std::atomic<int> dpi{kDefaultDpi};

// The host may set the locale from its own thread; reads take the same lock.
std::mutex& localeMutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& setLocaleText() {
  static std::optional<std::string> text;
  return text;
}

std::string environmentLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

struct LanguageCode {
  std::string_view code;
  Language language;
};
// ISO 639-1 codes, as POSIX and Android locales spell them.
constexpr LanguageCode kCodes[] = {
    {"en", Language::English},   {"zh", Language::Chinese},    {"fr", Language::French},
    {"it", Language::Italian},   {"de", Language::German},     {"es", Language::Spanish},
    {"ru", Language::Russian},   {"ko", Language::Korean},     {"ja", Language::Japanese},
    {"hu", Language::Hungarian}, {"pt", Language::Portuguese}, {"ar", Language::Arabic},
};
}  // namespace

int Device::getDPI() { return dpi.load(); }

void Device::setDPI(int value) { dpi.store(value > 0 ? value : kDefaultDpi); }

int Device::getLanguageNumber() { return languageNumberForLocale(getLocale()); }

void Device::setLocale(const std::string& locale) {
  std::lock_guard lock(localeMutex());
  setLocaleText() = locale;
}

void Device::useEnvironmentLocale() {
  std::lock_guard lock(localeMutex());
  setLocaleText().reset();
}

std::string Device::getLocale() {
  {
    std::lock_guard lock(localeMutex());
    // A locale set to an empty string still counts as set, so it gives English and not the
    // environment's language.
    if (setLocaleText()) return *setLocaleText();
  }
  return environmentLocale();
}

int Device::languageNumberForLocale(std::string_view locale) {
  // Without a separator `end` is npos and substr keeps the whole text, so "fr" and "fr_FR" both
  // give "fr".
  std::size_t end = locale.find_first_of("_-.@");
  std::string_view code = locale.substr(0, end);
  std::string lower;
  for (char c : code) {
    // Folds ASCII by hand, so the result does not depend on the C locale.
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    lower.push_back(c);
  }
  for (const LanguageCode& entry : kCodes)
    if (entry.code == lower) return int(entry.language);
  return int(Language::English);
}

void Device::reset() {
  setDPI(kDefaultDpi);
  useEnvironmentLocale();
}

}  // namespace engine

#pragma once
// What the device tells the application about itself: its screen density and its language.
//
// Both come from the host. The desktop can pose as any phone or tablet by setting them; until
// it does, the density is 160 dpi and the language follows the locale of the environment
// (LC_ALL, then LC_MESSAGES, then LANG; the first that is set and not empty wins).

#include <string>
#include <string_view>

namespace engine {

// The language numbers the application's content is keyed by. Languages without a number here
// (Polish, Dutch, ...) read as English.
enum class Language : int {
  English = 0,
  Chinese = 1,
  French = 2,
  Italian = 3,
  German = 4,
  Spanish = 5,
  Russian = 6,
  Korean = 7,
  Japanese = 8,
  Hungarian = 9,
  Portuguese = 10,
  Arabic = 11,
};

class Device {
 public:
  // Screen density in dots per inch (160 until set).
  static int getDPI();
  // A value of 0 or less puts the default back.
  static void setDPI(int dpi);

  // The number of the system language (see Language).
  static int getLanguageNumber();
  // Poses as a device with this locale ("fr_FR.UTF-8", "pt-BR", "C", ...).
  static void setLocale(const std::string& locale);
  // Back to reading the environment.
  static void useEnvironmentLocale();
  // The locale in use: the one set, or the environment's.
  static std::string getLocale();

  // The language number of a locale text: the letters before the first '_', '-', '.' or '@',
  // case-insensitive ("fr_FR.UTF-8" -> 2, "pt-BR" -> 10, "C", "POSIX", "" and unknown -> 0).
  static int languageNumberForLocale(std::string_view locale);

  // Default density and the environment's locale (for tests).
  static void reset();
};

}  // namespace engine

#pragma once
// The language code, the localised texts of the strings files, and the random numbers of the
// animations. Main thread only.
//
// Strings file: "Localized_<code>" (no extension) through the resource search paths, with
// "Localized_en" as the fallback. One entry per line, `"key" = "value";`:
// - a line holding "/*", "//" or "*/" anywhere is a comment, even when it sits in a value;
// - otherwise it needs an "="; the key ends one character before the first "=" (the usual space
//   or closing quote there), so `key=value` gives the key "ke"; a line starting with "=" is
//   skipped; the value is everything after the first "=";
// - spaces and tabs are trimmed from both ends of key and value; then the key loses its quotes
//   at both ends, the value its leading quotes, then its trailing ";", then its trailing quotes;
// - "\n" (backslash, n) in the value becomes a line break.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The code of the device's language, as the strings files are named: "zh", "fr", "it", "de",
// "es", "ru", "kr", "jp", "hu", "pt", "ar", "pl"; "en" for any other language.
std::string localizationName();
// The language code for an engine language number (see engine::Language); "en" when unknown.
std::string localizationNameForLanguage(int languageNumber);

// The text for `key` in the strings file of the device's language; the key itself when the
// table has no such key or no strings file can be read. `comment` is for translators only.
// The table is read on the first call and kept; a file without a usable line is read again at
// the next call. On the call that reads the file, a key written twice gives its last value;
// later calls give the first, which is the one the table keeps.
std::string localizedString(const std::string& key, const std::string& comment);
// Forgets the table, so that the next lookup reads the strings file again (tests).
void resetLocalizedStrings();
// Told of every key localizedString answers with the key itself: the key and the strings file
// the table came from ("Localized_fr"), or an empty name when no strings file could be read.
// Empty by default (content checks set it); an empty function stops the reporting.
using LocalizedStringMissSink = std::function<void(const std::string& key, const std::string& stringsFile)>;
void setLocalizedStringMissSink(LocalizedStringMissSink sink);

// Every usable line of a strings file as (key, value), in file order, duplicates included.
std::vector<std::pair<std::string, std::string>> parseStringsFile(std::string_view text);

// A value from a (included) towards b (excluded unless a == b), from the C library's lrand48,
// which is not seeded here.
float kivoRandomFloat(float a, float b);
// The same for a given draw r (0 <= r < 2^31): a + r * 2^-31 * (b - a) in single precision,
// moved one step back towards a where rounding would reach b.
float kivoRandomFloatFromDraw(long r, float a, float b);

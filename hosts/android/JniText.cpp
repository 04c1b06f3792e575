/*
 * Converts text between the engine's UTF-8 and Java's UTF-16, and moves it across JNI. The two
 * conversions need no VM and never fail: what cannot be decoded becomes U+FFFD. newJavaString and
 * stringFromJava wrap them with the JNI calls and clear any exception those raise, so callers test
 * only the result.
 */
#include "hosts/android/JniText.h"

#include <limits>

#include "engine/base/Log.h"

namespace android {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Writes one code point as one to four bytes, six bits to each trailing byte. U+20AC takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC.
void appendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out.push_back(char(value));
  } else if (value < 0x800) {
    out.push_back(char(0xC0 | (value >> 6)));
    out.push_back(char(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(char(0xE0 | (value >> 12)));
    out.push_back(char(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(char(0x80 | (value & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (value >> 18)));
    out.push_back(char(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(char(0x80 | (value & 0x3F)));
  }
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input: no UTF-8 sequence yields more units than it has bytes, and a replacement
  // uses up at least one byte.
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(char16_t(lead));
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must fall in; the narrower
    // ranges shut out overlong forms, surrogates and values above U+10FFFF.
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t value = 0;
    // C0 and C1 could only begin overlong forms, so they fall through to the replacement branch,
    // as do stray continuation bytes and leads from F5 up.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
      // The limits at work: E0 A0 80 is U+0800, the first value that needs three bytes, and ED 9F
      // BF is U+D7FF, the last before the surrogates.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
      // Likewise F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF.
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 1; k < length; ++k, ++j) {
      if (j >= n) {
        complete = false;
        break;
      }
      const auto c = static_cast<unsigned char>(text[j]);
      const bool fits = k == 1 ? (c >= low && c <= high) : isContinuation(c);
      if (!fits) {
        complete = false;
        break;
      }
      value = (value << 6) | (c & 0x3F);
    }
    if (!complete) {
      // The bytes read so far are one maximal subpart; the byte that broke it starts anew.
      out.push_back(kReplacement);
      // j stands on the byte that did not fit, so that byte is read again as a lead. E2 82 41
      // gives one U+FFFD and then "A".
      i = j;
      continue;
    }
    if (value >= 0x10000) {
      // For U+1F600 the rest is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
      value -= 0x10000;
      out.push_back(char16_t(0xD800 + (value >> 10)));
      out.push_back(char16_t(0xDC00 + (value & 0x3FF)));
    } else {
      out.push_back(char16_t(value));
    }
    i = j;
  }
  return out;
}

jstring newJavaString(JNIEnv* env, std::string_view text) {
  std::u16string units = utf16FromUtf8(text);
  if (units.size() > std::size_t(std::numeric_limits<jsize>::max())) {
    engine::log("java: a text of %zu bytes is too long for a Java string", text.size());
    return nullptr;
  }
  static_assert(sizeof(jchar) == sizeof(char16_t));
  jstring made =
      env->NewString(reinterpret_cast<const jchar*>(units.data()), jsize(units.size()));
  if (!made || env->ExceptionCheck()) {
    env->ExceptionClear();
    engine::log("java: cannot make a string of %zu characters", units.size());
    return nullptr;
  }
  return made;
}

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // The bounds test makes a high surrogate at the very end count as unpaired.
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // The pair used two units; the loop's own step covers only one.
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::string stringFromJava(JNIEnv* env, jstring text) {
  if (!text) return {};
  const jsize length = env->GetStringLength(text);
  std::u16string units(std::size_t(length > 0 ? length : 0), u'\0');
  static_assert(sizeof(jchar) == sizeof(char16_t));
  // Copies the units into our buffer, so there is nothing to release afterwards.
  env->GetStringRegion(text, 0, jsize(units.size()), reinterpret_cast<jchar*>(units.data()));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    engine::log("java: cannot read a string of %zu characters", units.size());
    return {};
  }
  return utf8FromUtf16(units);
}

}  // namespace android

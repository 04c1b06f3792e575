// What the sign-up screens make of typed text: anything a keyboard or a paste can give.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "source/signup/FormEncoding.h"
#include "source/signup/KivoForms.h"

namespace {

bool allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_' || c == '+' || c == '%';
}

// The encoder emits only letters, digits, "*-._", "+" and "%XX", and its output decodes back.
void checkEncoding(std::string_view text) {
  const std::string encoded = urlEncode(text);
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (!allowed(encoded[i])) __builtin_trap();
    if (encoded[i] == '%') {
      if (encoded.size() - i < 3) __builtin_trap();
      for (std::size_t k = i + 1; k <= i + 2; ++k) {
        const char h = encoded[k];
        if (!((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F'))) __builtin_trap();
      }
    }
  }
  std::string back;
  if (!urlDecode(encoded, back) || back != text) __builtin_trap();
}

// Three texts cut at the first two NUL bytes make the address query: always six pairs, each
// text decoding back from its own value.
void checkAddressQuery(std::string_view data) {
  std::string_view parts[3];
  std::size_t n = 0;
  while (n < 2) {
    const std::size_t cut = data.find('\0');
    if (cut == data.npos) break;
    parts[n++] = data.substr(0, cut);
    data.remove_prefix(cut + 1);
  }
  parts[n] = data;
  const bool ticks = !data.empty() && (data.back() & 1);
  const std::string query = addressQuery(parts[0], parts[1], parts[2], ticks, !ticks, ticks);
  const char* const keys[] = {"city=", "postal=", "address="};
  std::string_view rest(query);
  for (int i = 0; i < 3; ++i) {
    if (rest.substr(0, std::string_view(keys[i]).size()) != keys[i]) __builtin_trap();
    rest.remove_prefix(std::string_view(keys[i]).size());
    const std::size_t end = rest.find('&');
    if (end == rest.npos) __builtin_trap();
    std::string value;
    if (!urlDecode(rest.substr(0, end), value) || value != parts[i]) __builtin_trap();
    rest.remove_prefix(end + 1);
  }
  if (rest.substr(0, 11) != "opts[lang]=") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkEncoding(text);
  checkAddressQuery(text);
  // The e-mail check answers for any text, and the same for the text with words around it (the
  // pattern is not anchored).
  const std::string email(text.substr(0, std::min<std::size_t>(text.size(), 512)));
  const bool valid = isEmailValid(email);
  if (email.find('\0') == std::string::npos && valid != isEmailValid("voir " + email + " merci")) __builtin_trap();
  return 0;
}

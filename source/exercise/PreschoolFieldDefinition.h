#pragma once
// Reading a field definition: a JSON array whose element 0 is the field's kind and element 1 its
// value; element 2 is a domino's orientation or a captioned picture's caption, element 3 a
// domino's up-down flag. Every element's type is checked before it is read.
//
// The kind is element 0 written out as JSON text without its first and last character (a JSON
// string loses its quotes). The value is element 1 written out as JSON text, unchanged: a
// string keeps its quotes and its escapes, so a value holding a double quote shows a backslash
// before it; the kinds that show the value or load it take it without its first and last
// character (innerText), which makes a number such as 7 an empty text.

#include <cstddef>
#include <string>
#include <string_view>

struct FieldDefinition {
  std::string kind;
  std::string value;        // element 1 as JSON text
  std::size_t elements = 0;
  std::string third;        // element 2 as JSON text; empty when absent
  // Element 2 read as a number: a number's integer part, a text's leading decimal integer
  // (0 when it has none); 0 when absent or of another type.
  int orientation = 0;
  // Element 3 is the text "1" or the number 1.
  bool upDown = false;
};

// Definitions longer than this are not read (a question holds a few hundred bytes each).
constexpr std::size_t kMaxFieldDefinitionBytes = 64 * 1024;

// False, with the reason, when `json` is not one JSON array of at least two elements.
bool readFieldDefinition(std::string_view json, FieldDefinition& out, std::string* reason = nullptr);
// `json` without its first and last character; empty under two characters.
std::string innerText(const std::string& json);

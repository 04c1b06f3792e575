#pragma once
// The texts the sign-up screens send: typed text percent-encoded as form-urlencoded bodies
// carry it, and the address picker's query. Pure functions, so the fuzz target reaches them.

#include <string>
#include <string_view>

// A space becomes "+"; ASCII letters, digits and "*-._" stay; every other byte (each byte of
// a UTF-8 character, "&", "=", "+", "%", controls) becomes "%XX" with upper-case hex digits.
std::string urlEncode(std::string_view text);

// The inverse of urlEncode for what it emits ("+" a space, "%XX" a byte); false, with `out`
// left unspecified, for a "%" not followed by two hex digits.
bool urlDecode(std::string_view text, std::string& out);

// The address picker's pairs: "city=C&postal=P&address=A&opts[lang]=L&opts[students]=S&
// opts[adults]=G" (no spaces), each typed text encoded, each option 1 when ticked, else 0.
std::string addressQuery(std::string_view city, std::string_view postal, std::string_view address,
                         bool linguistics, bool students, bool adults);

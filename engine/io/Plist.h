#pragma once
// Reading and writing property lists as PlistValue trees, through libplist.
//
// The readers take XML or binary (told apart by the binary header) and keep dictionaries in
// file order (a key given twice keeps its first place and its last value). Input that is
// truncated, malformed (a binary key holding a NUL is: libplist would abort on it), nested
// more than kPlistMaxDepth containers deep or larger than 4 GiB gives null, never a crash; the
// reading functions that log write one line for it.
//
// The writers go through libplist too: XML dates keep whole seconds, and a text holding a NUL
// is written up to the NUL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"

namespace engine {

// Deep enough for any file we write; shallow enough that neither libplist nor we run out of
// stack on hostile input.
constexpr int kPlistMaxDepth = 512;

// Never logs: for callers that report failures their own way (stored settings do).
RefPtr<PlistValue> parsePlist(const void* data, size_t size);

// The tree held in `data`; null with one log line when it does not parse.
RefPtr<PlistValue> readPlist(const void* data, size_t size);
RefPtr<PlistValue> readPlist(std::string_view bytes);
// The file found through FileUtils; null with one log line when missing, unreadable or
// malformed.
RefPtr<PlistValue> readPlistFile(const std::string& filename);
// As above, and null (one log line) when the root is not a dictionary.
RefPtr<PlistDictionary> readPlistDictionary(const void* data, size_t size);
RefPtr<PlistDictionary> readPlistDictionary(std::string_view bytes);
RefPtr<PlistDictionary> readPlistDictionaryFile(const std::string& filename);

// XML text of the tree; empty for null or for a tree nested deeper than kPlistMaxDepth (one
// log line; a container holding itself is such a tree).
std::string writePlistXml(const PlistValue* root);
// Binary form of the tree ("bplist00"); empty in the same cases, and (one log line) when a key
// or a string is not valid UTF-8, which libplist's binary writer cannot carry.
std::vector<uint8_t> writePlistBinary(const PlistValue* root);
// Writes the XML text to `path` with FileUtils::writeFileAtomically; false (one log line, old
// file untouched) on failure.
bool writePlistXmlFile(const PlistValue* root, const std::string& path);

}  // namespace engine

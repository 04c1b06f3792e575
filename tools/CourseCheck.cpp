/*
 * Walks one parsed course database and gathers its problems as text lines, asking a
 * caller-supplied finder whether the files it names exist. A Checker serves one walk: check()
 * collects the chapter numbers first, since the index is compared with them, then goes through the
 * settings, the index and the chapters' questions. Problems go through add(), which drops repeats
 * and stops listing at a limit, while spend() bounds the number of values visited. Within a
 * question, unreadLine() records the keys already reported, so that shapes(), which runs last,
 * does not report them again.
 */
#include "tools/CourseCheck.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/JsonWriter.h"
#include "source/course/CourseDatabase.h"
#include "source/exercise/QuestionData.h"

namespace tools {

using namespace engine;

namespace {

// Field definitions sit two or three arrays deep; nothing sensible is deeper.
constexpr int kMaxJsonDepth = 32;

// cJSON_Delete frees the whole tree, so child and next pointers taken from a Json are borrowed and
// must not be used once that Json is gone.
struct JsonDeleter {
  void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// The field kinds that show no picture (every kind not named anywhere shows "content/<value>").
bool showsNoPicture(std::string_view kind) {
  // The views point at string literals, which live as long as the program, so the set may hold
  // them without copies. Matching is exact, case included.
  static const std::unordered_set<std::string_view> kinds = {
      "placeholder", "newline", "dragplaceholder", "dragplaceholdershort", "empty", "word", "wordbig", "domino",
      "dominoplaceholder", "keysholder", "keysholderbig", "letter", "label", "draglabel", "draglabelsmall",
      "labelLeft", "labelRight", "longlabel", "wordselectable", "box", "box_1", "box_2", "box3_1", "box3_2", "box3_3"};
  return kinds.count(kind) > 0;
}

// Kinds whose picture is the value itself, found without the "content/" folder.
bool picturesByBareName(std::string_view kind) {
  return kind == "imgword" || kind == "imglabel" || kind == "imgdraglabel" || kind == "imglabelLeft" ||
         kind == "imglabelRight";
}

// "Review" reads its "questions" as plain text; these two do not read it at all.
bool readsQuestionsJson(const std::string& type) {
  // Works by exclusion: a kind added to courseQuestionKinds() is taken to hold JSON in both
  // "questions" and "answer" unless it is named here or in readsAnswer().
  return type != "Review" && type != "Listening" && type != "TypeOnKeyboard";
}
// Differs from readsQuestionsJson() for "TypeOnKeyboard", which has no JSON "questions" but does
// have an "answer" that must parse.
bool readsAnswer(const std::string& type) { return type != "Review" && type != "Listening"; }

// A decimal integer exactly as "%d" writes it.
bool canonicalInt(std::string_view text, int& out) {
  // Eleven characters is the longest 32-bit value, "-2147483648"; the size test also keeps
  // arbitrarily long text from being parsed.
  if (text.empty() || text.size() > 11) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Writing the number back and comparing rejects other spellings of it: "007" parses as 7 but
  // comes back as "7", and "-0" comes back as "0". By then `out` may already be set, so callers
  // must go by the return value.
  return ec == std::errc() && end == text.data() + text.size() && std::to_string(out) == text;
}

// Takes either a canonical integer text or a plist integer. Any other type, or a null value, is
// false.
bool integerValue(const PlistValue* value, int& out) {
  if (const PlistString* text = plistCast<PlistString>(value)) return canonicalInt(text->value(), out);
  if (const PlistInteger* number = plistCast<PlistInteger>(value)) {
    // The range is tested before the cast to int, so a wide plist integer is refused instead of
    // being cut down to some other number.
    if (number->value() < INT32_MIN || number->value() > INT32_MAX) return false;
    out = int(number->value());
    return true;
  }
  return false;
}

// A name from the file, safe to put inside a line: no control characters, not too long.
std::string shown(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  std::string out;
  // The cast keeps bytes of 128 and above, such as those of UTF-8 letters, from comparing as
  // negative and turning into '?' where char is signed.
  for (char c : text.substr(0, kLongest)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  if (text.size() > kLongest) out += "...";
  return out;
}

// A problem the question's reader tells, which may quote course text at any length.
std::string oneLine(std::string_view text) {
  constexpr std::size_t kLongest = 200;
  std::string out;
  for (char c : text.substr(0, kLongest)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  if (text.size() > kLongest) out += "...";
  return out;
}

std::string quoted(std::string_view text) {
  constexpr std::size_t kLongest = 100;
  // The text is cut before it is quoted, so the cut cannot fall inside an escape, and the dots
  // land after the quoted form.
  std::string out = JsonWriter::quote(text.substr(0, kLongest));
  if (text.size() > kLongest) out += "...";
  return out;
}

// A JSON string as the application takes a field's value: its JSON form without the quotes,
// escapes kept (the same escapes cJSON writes).
std::string valueText(const char* s) {
  // Looks character by character because the result becomes part of a file name: a name holding
  // a"b is looked up as a\"b, backslash included. The input ends at its first NUL.
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
    switch (*p) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (*p < 32) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", unsigned(*p));
          out += code;
        } else {
          out += char(*p);
        }
    }
  }
  return out;
}

// Compares whole path steps, not substrings: "a/../b" and "a/.." are caught, while "a..b/c"
// passes.
bool holdsParentStep(std::string_view name) {
  std::size_t start = 0;
  // The bound includes name.size() because a trailing slash leaves start at the end; substr there
  // gives an empty step and the loop ends.
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? name.size() : slash;
    if (name.substr(start, end - start) == "..") return true;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return false;
}

std::string chapterKey(int n) { return "chapter" + std::to_string(n); }

// Holds the state of a single walk: the lines, the two budgets and the lookup cache. run() moves
// the result out, so it is called once for each object.
class Checker {
 public:
  // Keeps references to all three arguments, which must outlive the object.
  Checker(const std::string& file, const CourseFileFinder& finder, const CourseCheckLimits& limits)
      : file_(file), finder_(finder), limits_(limits) {}

  CourseCheckResult run(const PlistValue* root) {
    check(root);
    // One line at most beyond the limit, whatever stopped.
    std::string end;
    // This closing line is pushed straight into the result, since add() would refuse it when the
    // list is already full. With both causes it reads as one line joined by "; ".
    if (exhausted_) end = "too large to check whole (stopped after " + std::to_string(limits_.maxValues) + " values)";
    if (unlisted_ > 0) {
      if (!end.empty()) end += "; ";
      end += std::to_string(unlisted_) + " more problems not listed";
    }
    if (!end.empty()) result_.lines.push_back(file_ + ": - / -: " + end);
    return std::move(result_);
  }

 private:
  void check(const PlistValue* root) {
    if (!root) {
      add("-", "-", "not a property list");
      return;
    }
    const PlistDictionary* db = root->as<PlistDictionary>();
    if (!db) {
      add("-", "-", "the root is not a dictionary");
      return;
    }
    // The chapters first: the index names them.
    std::vector<std::pair<int, const PlistValue*>> chapters;
    for (const auto& [key, value] : *db) {
      // Running out here leaves the whole check, because an incomplete set of chapter numbers
      // would make the index appear to name chapters the course lacks.
      if (!spend()) return;
      if (key.size() <= 7 || key.compare(0, 7, "chapter") != 0) continue;
      const std::string_view digits = std::string_view(key).substr(7);
      // Keys such as "chapterTypes" share the prefix but are not chapters, so they are passed over
      // without a line. "chapter01" and "chapter0" do reach the next test and are reported as
      // never read.
      if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
      int n = 0;
      if (canonicalInt(digits, n) && n >= 1) {
        // The number is recorded whatever the value is, so an index entry for a chapter of the
        // wrong type is not also reported as missing from the course; chapter() reports the type.
        if (chapterNumbers_.insert(n).second) chapters.emplace_back(n, value.get());
      } else {
        add(shown(key), "-", "never read (chapter keys are chapter1, chapter2, ...)");
      }
    }
    for (const char* key : {"answerstowin", "totaltowin"}) {
      int n = 0;
      if (const PlistValue* v = db->objectForKey(key); v && !integerValue(v, n)) add(key, "-", "not an integer text");
    }
    for (const char* key : {"ani-correct", "ani-bad"}) animations(key, db->objectForKey(key));
    chapterTypes(db->objectForKey("chapterTypes"));
    index(db->objectForKey("index"));
    for (const auto& [n, value] : chapters) chapter(n, value);
  }

  // --- lines and budget ---------------------------------------------------------------------

  bool spend() {
    // Once the budget is gone it stays gone, so the loops still to come end at their first step.
    // With a limit of 3, calls one to three succeed and the fourth sets the flag.
    if (exhausted_) return false;
    if (++spent_ > limits_.maxValues) {
      exhausted_ = true;
      return false;
    }
    return true;
  }

  void add(const std::string& where, const std::string& key, const std::string& what) {
    std::string line = file_ + ": " + where + " / " + key + ": " + what;
    // Tested before the limit, so a repeat of a listed line is not counted among the problems left
    // out.
    if (seen_.count(line)) return;
    if (seen_.size() >= limits_.maxLines) {
      ++unlisted_;
      return;
    }
    // The line is copied into the set before it is moved into the result; the other order would
    // record an emptied string.
    seen_.insert(line);
    result_.lines.push_back(std::move(line));
  }

  // --- the top level ------------------------------------------------------------------------

  void animations(const char* key, const PlistValue* value) {
    if (!value) return;
    const PlistArray* list = value->as<PlistArray>();
    if (!list) {
      add(key, "-", "not an array of animations");
      return;
    }
    for (std::size_t i = 0; i < list->count(); ++i) {
      if (!spend()) return;
      const PlistArray* entry = list->objectAtIndex<PlistArray>(i);
      int frames = 0, rate = 0, repeats = 0;
      // The entry and its count are tested first, so the elements are read only from an array of
      // exactly three. [12, 24, 0] passes, as zero repeats are allowed, while [0, 24, 1] fails the
      // next test.
      if (!entry || entry->count() != 3 || !integerValue(entry->objectAtIndex(0), frames) ||
          !integerValue(entry->objectAtIndex(1), rate) || !integerValue(entry->objectAtIndex(2), repeats)) {
        add(key, std::to_string(i), "not three integer texts [frames, frames per second, repeats]");
      } else if (frames < 1 || rate < 1) {
        add(key, std::to_string(i), "frames and frames per second must be above 0");
      } else if (repeats < 0) {
        add(key, std::to_string(i), "repeats must not be negative");
      }
    }
  }

  void chapterTypes(const PlistValue* value) {
    if (!value) return;
    const PlistDictionary* types = value->as<PlistDictionary>();
    if (!types) {
      add("chapterTypes", "-", "not a dictionary");
      return;
    }
    for (const auto& [key, mode] : *types) {
      if (!spend()) return;
      int n = 0;
      // Key and value are judged separately, so one entry can give two lines.
      if (!canonicalInt(key, n) || n < 1) add("chapterTypes", shown(key), "key is not a chapter number");
      if (!mode->is<PlistString>()) add("chapterTypes", shown(key), "not a text");
    }
  }

  void index(const PlistValue* value) {
    if (!value) {
      add("index", "-", "missing (no chapter belongs to a group)");
      return;
    }
    const PlistDictionary* groups = value->as<PlistDictionary>();
    if (!groups) {
      add("index", "-", "not a dictionary");
      return;
    }
    indexDictionary(groups, "", 1);
  }

  // `depth` as the application's walk counts it: the "index" dictionary is 1.
  void indexDictionary(const PlistDictionary* dict, const std::string& path, int depth) {
    for (const auto& [key, value] : *dict) {
      if (!spend()) return;
      // Builds the place shown in the line from the keys on the way down: group 2 inside group 1
      // is "1/2", and its first entry "1/2[0]".
      const std::string at = path.empty() ? shown(key) : path + "/" + shown(key);
      int group = 0;
      if (!canonicalInt(key, group)) add("index", at, "key is not a group number");
      if (const PlistArray* list = value->as<PlistArray>()) {
        // Sections count their depth from 1 again, however deep the dictionary holding the list
        // is; the same limit applies to the two separately.
        entries(list, at, 1);
      } else if (const PlistDictionary* nested = value->as<PlistDictionary>()) {
        if (depth + 1 > CourseDatabase::kMaxIndexDepth) {
          add("index", at,
              "nested deeper than " + std::to_string(CourseDatabase::kMaxIndexDepth) + " dictionaries (passed over)");
        } else {
          indexDictionary(nested, at, depth + 1);
        }
      } else {
        add("index", at, "not an entry list or a dictionary");
      }
    }
  }

  // The second element decides what the third must be: an entry list for "Section", otherwise a
  // chapter number as text. Elements beyond the third are ignored.
  void entries(const PlistArray* list, const std::string& path, int depth) {
    for (std::size_t i = 0; i < list->count(); ++i) {
      if (!spend()) return;
      const std::string at = path + "[" + std::to_string(i) + "]";
      const PlistArray* entry = list->objectAtIndex<PlistArray>(i);
      const PlistString* kind = entry ? entry->objectAtIndex<PlistString>(1) : nullptr;
      if (!entry || entry->count() < 3 || !entry->objectAtIndex<PlistString>(0) || !kind) {
        add("index", at, "entry is not [title, kind, chapter]");
        continue;
      }
      if (kind->value() == "Section") {
        const PlistArray* sub = entry->objectAtIndex<PlistArray>(2);
        if (!sub) {
          add("index", at, "section holds no entry list");
        } else if (depth + 1 > CourseDatabase::kMaxIndexDepth) {
          add("index", at,
              "sections nested deeper than " + std::to_string(CourseDatabase::kMaxIndexDepth) + " (passed over)");
        } else {
          entries(sub, at, depth + 1);
        }
        continue;
      }
      const PlistString* chapter = entry->objectAtIndex<PlistString>(2);
      int n = 0;
      if (!chapter) {
        add("index", at, "the chapter is not a text");
      } else if (!canonicalInt(chapter->value(), n) || n < 1) {
        add("index", at, quoted(chapter->value()) + " is not a chapter number");
      } else if (!chapterNumbers_.count(n)) {
        add("index", at, "chapter " + std::to_string(n) + " is not in the course");
      }
    }
  }

  // --- chapters and questions ---------------------------------------------------------------

  void chapter(int n, const PlistValue* value) {
    const PlistArray* list = plistCast<PlistArray>(value);
    if (!list) {
      add(chapterKey(n), "-", "not an array of question dictionaries");
      return;
    }
    ++result_.chapters;
    for (std::size_t q = 0; q < list->count(); ++q) {
      // One value is spent for each question, and fieldDefinitions() spends more for the JSON
      // nodes inside it.
      if (!spend()) return;
      // Chapters keep their own number but questions count from 0, so "question 3:0" is the first
      // one of chapter3.
      const std::string where = "question " + std::to_string(n) + ":" + std::to_string(q);
      const PlistDictionary* question = list->objectAtIndex<PlistDictionary>(q);
      if (!question) {
        add(where, "-", "not a dictionary");
        continue;
      }
      ++result_.questions;
      // The local variable hides the method of the same name, hence this->.
      this->question(where, *question);
    }
  }

  void question(const std::string& where, const PlistDictionary& q) {
    // The set belongs to one question; left uncleared, a key unreadable in one question would
    // silence shapes() for the next.
    unread_.clear();
    std::string type;
    bool known = false;
    if (const PlistValue* v = q.objectForKey("type"); !v) {
      unreadLine(where, "type", "missing");
    } else if (const PlistString* text = v->as<PlistString>(); !text) {
      unreadLine(where, "type", "not a text");
    } else {
      type = text->value();
      const auto& kinds = courseQuestionKinds();
      known = std::find(kinds.begin(), kinds.end(), type) != kinds.end();
      if (!known) unreadLine(where, "type", "unknown kind " + quoted(type));
    }

    const PlistValue* title = q.objectForKey("title");
    if (title && !title->is<PlistString>()) unreadLine(where, "title", "not a text");
    // A title that is not a text comes through here too and yields the same line again, which
    // add() drops.
    if (const PlistString* math = q.objectForKey<PlistString>("math"); math && math->value() == "1" && title)
      mathTitle(where, title);

    if (const PlistValue* image = q.objectForKey("image")) {
      if (const PlistString* name = image->as<PlistString>()) {
        if (!name->value().empty()) file(where, "image", "content/", name->value());
      } else {
        add(where, "image", "not a text");
      }
    }

    // With a missing or unknown type, "questions", "answer" and the shape checks are skipped, as
    // what they must hold depends on the kind. The title, image and sounds are checked regardless.
    if (known && type == "Review") {
      if (const PlistValue* v = q.objectForKey("questions"); v && !v->is<PlistString>())
        add(where, "questions", "not a text");
    } else if (known && readsQuestionsJson(type)) {
      if (Json fields = json(where, "questions", q.objectForKey("questions"), true)) {
        fieldDefinitions(where, fields.get(), 1);
        if (type == "Puzzle") puzzle(where, fields.get());
      }
    }
    // Only whether the text parses matters here; the tree is freed at once.
    if (known && readsAnswer(type)) json(where, "answer", q.objectForKey("answer"), true);
    sound(where, "sound", q.objectForKey("sound"));
    sound(where, "explanation_sound", q.objectForKey("explanation_sound"));
    if (known) shapes(where, q, type);
  }

  // What the question itself makes of its texts: a kind's shape not met, spaces in "answer".
  // A value already named as unreadable above is not named twice.
  void shapes(const std::string& where, const PlistDictionary& q, const std::string& type) {
    const QuestionData data = readQuestionData(q);
    for (const std::string& problem : data.problems) {
      // Splits at the first ": ", the key before it and the text after it. A problem without one
      // is listed under "-".
      const std::size_t colon = problem.find(": ");
      const std::string key = colon == std::string::npos ? std::string("-") : problem.substr(0, colon);
      const std::string what = colon == std::string::npos ? problem : problem.substr(colon + 2);
      if (unread_.count(key)) continue;
      // These kinds never compare their "answer".
      if (key == "answer" && !readsAnswer(type)) continue;
      add(where, shown(key), oneLine(what));
    }
  }

  // The check's own line for a value it could not read at all.
  void unreadLine(const std::string& where, const char* key, const std::string& what) {
    // Use this instead of add() when the value itself is unusable. A missing file goes through
    // add() alone, so shapes() may still report on that key.
    unread_.insert(key);
    add(where, key, what);
  }

  // The JSON text under `key`; null (with its line) when it is missing, not a text or not JSON.
  Json json(const std::string& where, const char* key, const PlistValue* value, bool required) {
    if (!value) {
      if (required) unreadLine(where, key, "missing");
      return nullptr;
    }
    const PlistString* text = value->as<PlistString>();
    if (!text) {
      unreadLine(where, key, "not a text");
      return nullptr;
    }
    const std::string& s = text->value();
    const char* end = nullptr;
    // The length is passed, so the text needs no terminator. The last argument lets text follow
    // the value, and `end` is left where parsing stopped or failed.
    Json parsed(cJSON_ParseWithLengthOpts(s.data(), s.size(), &end, false));
    if (parsed && end) {
      // Nothing but spaces may follow the value.
      while (end < s.data() + s.size() && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
      // `end` keeps pointing at the stray text after the tree is dropped, so the line below can
      // give its place: for "[1] x" it is offset 4, shown as character 5.
      if (end != s.data() + s.size()) parsed.reset();
    }
    if (!parsed) {
      if (s.empty()) {
        unreadLine(where, key, "not JSON (empty)");
      } else {
        const std::size_t at = end && end >= s.data() && end <= s.data() + s.size() ? std::size_t(end - s.data()) : 0;
        unreadLine(where, key, "not JSON (fails at character " + std::to_string(at + 1) + ")");
      }
    }
    return parsed;
  }

  void mathTitle(const std::string& where, const PlistValue* title) {
    Json parsed = json(where, "title", title, false);
    if (!parsed || !cJSON_IsArray(parsed.get())) return;
    const cJSON* first = parsed->child;
    // Any other array is an ordinary title and needs no picture. cJSON_IsString is false for a
    // null pointer, which covers an empty array.
    if (!cJSON_IsString(first) || std::strcmp(first->valuestring, "imagetitle") != 0) return;
    const cJSON* name = first->next;
    if (!cJSON_IsString(name) || !*name->valuestring) {
      unreadLine(where, "title", "the picture title names no picture");
      return;
    }
    file(where, "title", "content/", valueText(name->valuestring));
  }

  void sound(const std::string& where, const char* key, const PlistValue* value) {
    // An empty text or an empty array plays nothing, by rule.
    if (const PlistString* text = plistCast<PlistString>(value); text && text->value().empty()) return;
    Json parsed = json(where, key, value, false);
    if (!parsed) return;
    if (!cJSON_IsArray(parsed.get())) {
      unreadLine(where, key, "not an array [any, file, seconds]");
      return;
    }
    if (!parsed->child) {
      unread_.insert(key);  // settled: nothing to play
      return;
    }
    const cJSON* name = parsed->child->next;
    const cJSON* seconds = name ? name->next : nullptr;
    // Bad seconds do not end the check: in [0, "a.mp3", "x"] the shape is reported and
    // content/a.mp3 is still looked up.
    if (!cJSON_IsString(name) || !cJSON_IsNumber(seconds)) unreadLine(where, key, "not an array [any, file, seconds]");
    if (!cJSON_IsString(name)) return;
    if (!*name->valuestring) {
      add(where, key, "names no sound file");
      return;
    }
    file(where, key, "content/", valueText(name->valuestring));
  }

  // Every array whose first element is a text is a field definition [kind, value, ...].
  void fieldDefinitions(const std::string& where, const cJSON* node, int depth) {
    if (!node || depth > kMaxJsonDepth || !spend()) return;
    // A definition ends the descent, so arrays inside it are not taken for further fields. In
    // [["word", "cat"], ["label", "x"]] the outer array starts with an array and is walked, giving
    // two definitions.
    if (cJSON_IsArray(node) && cJSON_IsString(node->child)) {
      definition(where, node);
      return;
    }
    if (cJSON_IsArray(node) || cJSON_IsObject(node))
      for (const cJSON* child = node->child; child; child = child->next) fieldDefinitions(where, child, depth + 1);
  }

  void definition(const std::string& where, const cJSON* fields) {
    const std::string kind = fields->child->valuestring;
    const cJSON* value = fields->child->next;
    if (!value) {
      add(where, "questions", "field " + quoted(kind) + " has no value");
      return;
    }
    // Must come before the showsNoPicture() return, since both domino kinds are in that set.
    if ((kind == "domino" || kind == "dominoplaceholder") && !value->next)
      add(where, "questions", "field " + quoted(kind) + " has no orientation (element 2)");
    if (kind == "imagesound" && !value->next)
      add(where, "questions", "field " + quoted(kind) + " has no caption (element 2)");
    if (showsNoPicture(kind)) return;
    if (!cJSON_IsString(value) || !*value->valuestring) {
      add(where, "questions", "field " + quoted(kind) + " names no picture");
      return;
    }
    // ["imgword", "a.png"] looks up "a.png"; a kind in neither list looks up "content/a.png".
    file(where, "questions", picturesByBareName(kind) ? "" : "content/", valueText(value->valuestring));
  }

  void puzzle(const std::string& where, const cJSON* pieces) {
    int count = 0;
    // Counting stops at 7, enough to tell "more" from six without walking a long list.
    if (cJSON_IsArray(pieces))
      for (const cJSON* p = pieces->child; p && count <= 6; p = p->next) ++count;
    if (!cJSON_IsArray(pieces)) {
      unreadLine(where, "questions", "a puzzle's pieces are an array of six field definitions");
    } else if (count != 6) {
      unreadLine(where, "questions",
          "a puzzle has six pieces, not " + (count > 6 ? std::string("more") : std::to_string(count)));
    }
    // The places under the pieces are the puzzle's own pictures.
    for (int i = 0; i < 6; ++i) {
      char name[64];
      // Gives puzzleset6__0000s_0000_A1.png up to puzzleset6__0000s_0005_A6.png. They are listed
      // under "type" because the kind calls for them, not a text in the question.
      std::snprintf(name, sizeof name, "puzzleset6__0000s_000%d_A%d.png", i, i + 1);
      file(where, "type", "content/", name);
    }
  }

  // `name` as the file gives it, looked up as `folder` + name.
  void file(const std::string& where, const char* key, const char* folder, const std::string& name) {
    // Silent on an empty name: the callers for which it is a problem report it themselves.
    if (name.empty()) return;
    if (name.find('\0') != std::string::npos) {
      add(where, key, "file name " + quoted(name) + " holds a NUL character");
      return;
    }
    // Tested on the bare name, because with the folder in front the leading slash would no longer
    // show.
    if (name.front() == '/') {
      add(where, key, "file name " + quoted(name) + " is absolute");
      return;
    }
    if (holdsParentStep(name)) {
      add(where, key, "file name " + quoted(name) + " holds \"..\"");
      return;
    }
    // Without a finder the name rules above still apply, but existence is not checked.
    if (!finder_) return;
    const std::string lookup = folder + name;
    auto it = found_.find(lookup);
    if (it == found_.end()) {
      // The limit counts distinct paths, and names already in the cache are still answered after
      // it is reached. The flag keeps the notice from adding to the unlisted count each time when
      // the line list is full.
      if (found_.size() >= limits_.maxFileLookups) {
        if (!lookupsStopped_) {
          lookupsStopped_ = true;
          add("-", "-", "file lookups stopped after " + std::to_string(limits_.maxFileLookups) + " names");
        }
        return;
      }
      it = found_.emplace(lookup, finder_(lookup)).first;
    }
    if (!it->second) add(where, key, "file " + shown(lookup) + " (not found)");
  }

  const std::string& file_;
  const CourseFileFinder& finder_;
  const CourseCheckLimits& limits_;
  CourseCheckResult result_;
  std::set<std::string> seen_;
  std::unordered_set<int> chapterNumbers_;
  // Finder answers by full lookup path, so a picture shared by many questions is looked up once
  // yet reported for each question that lacks it.
  std::unordered_map<std::string, bool> found_;
  std::set<std::string> unread_;  // of the question being checked
  std::size_t spent_ = 0, unlisted_ = 0;
  bool exhausted_ = false, lookupsStopped_ = false;
};

}  // namespace

const std::vector<std::string>& courseQuestionKinds() {
  // Spellings are compared exactly with a question's "type". The list is built on first use and
  // lives to the end of the program, so the reference stays valid.
  static const std::vector<std::string> kinds = {
      "ConnectItems", "Review", "Domino", "PutInBox", "PutAroundBox", "PutInBlackHoleBox", "Puzzle", "Listening",
      "MarkCorrectWords", "FillEmptyPlaces", "PutOnPlace", "PutOnPlace[AnswerText]", "PutInOrder",
      "PutInOrder[AnswerText]", "TypeOnKeyboard", "MarkCorrectAnswers", "WeightQuestions"};
  return kinds;
}

CourseCheckResult checkCourseDatabase(const PlistValue* root, const std::string& file, const CourseFileFinder& finder,
                                      const CourseCheckLimits& limits) {
  // A new Checker for each call means that limits and cached lookups do not carry over between
  // databases. A null root is allowed and gives a "not a property list" line.
  return Checker(file, finder, limits).run(root);
}

}  // namespace tools

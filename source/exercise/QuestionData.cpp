/*
 * Turns the text fields of one question dictionary into a QuestionData, parsing the JSON held in
 * "questions", "answer", "title" and the two sound fields. The type text picks a kind, and the
 * kind decides which JSON shape is accepted. Reader first fills the lists from "questions", then
 * checks "answer" against the sizes of those lists, so that order is fixed. Bad input does not
 * stop the reading: each finding is added as a line to the shared problems list, and the affected
 * fields are left empty or at their defaults. JSON trees live only inside the function that parses
 * them; what outlasts them is copied into strings and numbers.
 */
#include "source/exercise/QuestionData.h"
#include "source/exercise/QuestionMedia.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string_view>

namespace {

// Deleting the root frees the whole tree, so a cJSON pointer taken from it may be used only while
// its Json owner is in scope.
struct JsonDeleter {
  void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

struct KindName {
  QuestionKind kind;
  const char* name;
};

// Searched in both directions, by exact text and by kind, with the first match winning. The
// bracketed names are complete type texts of their own, not a base name plus an option.
// QuestionKind::None has no row, which is why it serves as the result for an unknown type.
constexpr KindName kKindNames[] = {
    {QuestionKind::ConnectItems, "ConnectItems"},
    {QuestionKind::Review, "Review"},
    {QuestionKind::Domino, "Domino"},
    {QuestionKind::PutInBox, "PutInBox"},
    {QuestionKind::PutAroundBox, "PutAroundBox"},
    {QuestionKind::PutInBlackHoleBox, "PutInBlackHoleBox"},
    {QuestionKind::Puzzle, "Puzzle"},
    {QuestionKind::Listening, "Listening"},
    {QuestionKind::MarkCorrectWords, "MarkCorrectWords"},
    {QuestionKind::FillEmptyPlaces, "FillEmptyPlaces"},
    {QuestionKind::PutOnPlace, "PutOnPlace"},
    {QuestionKind::PutOnPlaceAnswerText, "PutOnPlace[AnswerText]"},
    {QuestionKind::PutInOrder, "PutInOrder"},
    {QuestionKind::PutInOrderAnswerText, "PutInOrder[AnswerText]"},
    {QuestionKind::TypeOnKeyboard, "TypeOnKeyboard"},
    {QuestionKind::MarkCorrectAnswers, "MarkCorrectAnswers"},
    {QuestionKind::WeightQuestions, "WeightQuestions"},
};

// Required of both sides of a Puzzle: the definitions in "questions" and the integers in "answer".
constexpr int kPuzzlePieces = 6;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One whole JSON value, nothing but white space after it; null otherwise.
Json parseWhole(const std::string& text) {
  if (text.empty()) return nullptr;
  const char* end = nullptr;
  // The false lets cJSON stop after the first value instead of demanding the end of the text;
  // `end` then shows where it stopped. For "[1] x" the loop below steps over the space, halts at
  // x, and the text is refused.
  Json root(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false));
  if (!root) return nullptr;
  while (end && end < text.data() + text.size() && isSpace(*end)) ++end;
  if (end != text.data() + text.size()) return nullptr;
  return root;
}

// Gives the value back as compact JSON text, without the spacing of the source. The buffer belongs
// to cJSON, so it is copied and then released with cJSON_free. A failed print yields an empty
// string.
std::string printed(const cJSON* value) {
  char* text = cJSON_PrintUnformatted(value);
  if (!text) return {};
  std::string out(text);
  cJSON_free(text);
  return out;
}

// Accepts only numbers that an int holds exactly: 3 and 3.0 pass, 2.5 and 3000000000 do not. The
// range is tested before the cast because converting an out-of-range double to int is undefined.
// On failure `out` keeps its old value.
bool readInteger(const cJSON* value, int& out) {
  if (!cJSON_IsNumber(value)) return false;
  double v = value->valuedouble;
  if (!std::isfinite(v) || v != std::floor(v) || v < double(INT_MIN) || v > double(INT_MAX)) return false;
  out = int(v);
  return true;
}

// cJSON's type tests return false for null, so an element or member that is missing fails here
// just like one of the wrong type, and `out` is left alone.
bool readString(const cJSON* value, std::string& out) {
  if (!cJSON_IsString(value) || !value->valuestring) return false;
  out = value->valuestring;
  return true;
}

// Each element as JSON text; elements that are no definition stay in place for the builder to
// refuse, so that the fields after them keep their index.
std::vector<std::string> definitions(const cJSON* array) {
  std::vector<std::string> out;
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, array) out.push_back(printed(item));
  return out;
}

const cJSON* member(const cJSON* object, const char* key) {
  return cJSON_GetObjectItemCaseSensitive(object, key);
}

// All or nothing for the caller's decision, but not for `out`: with [1, 2.5] it returns false
// while `out` already holds 1. Reader's answerFail clears such leftovers.
bool readIntegers(const cJSON* array, std::vector<int>& out) {
  if (!cJSON_IsArray(array)) return false;
  out.clear();
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, array) {
    int v = 0;
    if (!readInteger(item, v)) return false;
    out.push_back(v);
  }
  return true;
}

bool readStrings(const cJSON* array, std::vector<std::string>& out) {
  if (!cJSON_IsArray(array)) return false;
  out.clear();
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, array) {
    std::string s;
    if (!readString(item, s)) return false;
    out.push_back(std::move(s));
  }
  return true;
}

// White space outside the JSON strings of `text`: it makes a compared answer text differ from
// the one the question builds.
bool hasSpaceOutsideStrings(const std::string& text) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // A backslash also skips the character after it, so an escaped quote does not end the
      // string. Thus ["a b",1] has no outside space, while ["a", 1] has one after the comma.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (isSpace(c)) {
      return true;
    }
  }
  return false;
}

std::string count(size_t n) { return std::to_string(n); }

}  // namespace

// Empty text means no sound and is no problem. Otherwise `key` prefixes each line added to
// `problems`, which lets one function serve both sound fields.
QuestionSound readQuestionSound(const std::string& text, const char* key, std::vector<std::string>& problems) {
  QuestionSound sound;
  if (text.empty()) return sound;
  auto problem = [&](const std::string& what) { problems.push_back(std::string(key) + ": " + what); };
  Json root = parseWhole(text);
  if (!cJSON_IsArray(root.get())) {
    problem("not a JSON array");
    return sound;
  }
  if (cJSON_GetArraySize(root.get()) < 1) {
    problem("an empty array, not [any, \"file\", seconds]");
    return sound;
  }
  // Set before the elements are checked: a non-empty array counts as present even when its file
  // name or duration is then reported.
  sound.present = true;
  // One line for whatever is missing, so that the check names the value once.
  std::string wrong;
  if (!readString(cJSON_GetArrayItem(root.get(), 1), sound.file)) wrong = "element 1 is not a file name";
  const cJSON* seconds = cJSON_GetArrayItem(root.get(), 2);
  if (cJSON_IsNumber(seconds) && std::isfinite(seconds->valuedouble) && seconds->valuedouble >= 0) {
    sound.seconds = seconds->valuedouble;
  } else {
    // Joins both findings with a comma. For ["x"] the single line says that element 1 is not a
    // file name and element 2 is not a duration.
    wrong += std::string(wrong.empty() ? "" : ", ") + "element 2 is not a duration of 0 seconds or more";
  }
  if (!wrong.empty()) problem(wrong);
  const cJSON* file = cJSON_GetArrayItem(root.get(), 1);
  const bool named = cJSON_IsString(file) && file->valuestring;
  // Stands apart from the problem report. It needs three elements, a file text that
  // isCourseFileName accepts, and a number that is not NaN. The sign of the number is not tested
  // here, whereas the duration test above stores only finite values from 0 up.
  sound.playable = cJSON_GetArraySize(root.get()) >= 3 && named && isCourseFileName(sound.file) &&
                   cJSON_IsNumber(seconds) && !std::isnan(seconds->valuedouble);
  return sound;
}

namespace {

// Works in place on the QuestionData it is given, which must outlive it and must already have its
// kind, raw texts and isMath set. Call readQuestions before readAnswer and pass its result on.
class Reader {
 public:
  explicit Reader(QuestionData& data) : d_(data) {}

  // Only a math question can have a picture as title. A title that is not JSON, not an array, or
  // starts with another text is ordinary and passes silently; only ["imagetitle"] without a
  // following text is reported.
  void readTitle() {
    if (!d_.isMath) return;
    Json root = parseWhole(d_.title);
    if (!cJSON_IsArray(root.get())) return;
    std::string first;
    if (!readString(cJSON_GetArrayItem(root.get(), 0), first) || first != "imagetitle") return;
    if (!readString(cJSON_GetArrayItem(root.get(), 1), d_.mathPicture)) {
      problem("title", "[\"imagetitle\", name] without a picture name");
    }
  }

  // True when "questions" has the kind's shape (the lists filled).
  bool readQuestions() {
    QuestionKind k = d_.kind;
    if (k == QuestionKind::Review) {
      // Review text is taken as it stands and never parsed, so it counts as parsed whatever it
      // contains.
      d_.questionsParsed = true;
      d_.reviewText = d_.questionsText;
      return true;
    }
    Json root = parseWhole(d_.questionsText);
    d_.questionsParsed = root != nullptr;
    // These kinds need no lists from "questions", so even text that is not JSON gives true here;
    // questionsParsed still records whether it parsed.
    if (k == QuestionKind::None || k == QuestionKind::Listening || k == QuestionKind::TypeOnKeyboard) return true;
    if (!root) return fail("not JSON");
    const cJSON* q = root.get();
    switch (k) {
      case QuestionKind::ConnectItems: {
        if (!cJSON_IsArray(q) || cJSON_GetArraySize(q) != 2) return fail("not an array of two columns");
        const cJSON* left = cJSON_GetArrayItem(q, 0);
        const cJSON* right = cJSON_GetArrayItem(q, 1);
        if (!cJSON_IsArray(left)) return fail("the left column is not an array");
        if (!cJSON_IsArray(right)) return fail("the right column is not an array");
        d_.fixed = definitions(left);
        d_.items = definitions(right);
        return true;
      }
      case QuestionKind::Domino:
      case QuestionKind::PutOnPlace:
      case QuestionKind::PutOnPlaceAnswerText:
        return readObject(q, "format", true);
      case QuestionKind::PutInBox:
      case QuestionKind::PutAroundBox:
        if (!readObject(q, "boxes", true)) return false;
        // Runs after the lists are filled, and its findings do not change the result: a bad
        // "answerPositions" is reported while the boxes and items stay.
        readAnswerPositions(q);
        return true;
      case QuestionKind::PutInBlackHoleBox:
        return readObject(q, "boxes", false);
      case QuestionKind::Puzzle:
        if (!cJSON_IsArray(q)) return fail("not an array of definitions");
        if (cJSON_GetArraySize(q) != kPuzzlePieces) {
          return fail(count(size_t(cJSON_GetArraySize(q))) + " pieces, not " + count(kPuzzlePieces));
        }
        d_.fixed = definitions(q);
        return true;
      default:
        if (!cJSON_IsArray(q)) return fail("not an array of definitions");
        d_.fixed = definitions(q);
        return true;
    }
  }

  void readAnswer(bool questionsShaped) {
    QuestionKind k = d_.kind;
    if (k == QuestionKind::None) return;
    // This only adds a problem line and reading goes on. [1, 2] is reported for its space and can
    // still end with answerValid true.
    if (hasSpaceOutsideStrings(d_.answerText)) {
      problem("answer", "spaces in " + d_.answerText + " (compared as plain text: never right)");
    }
    // Nothing to compare: answered by reading, listening or placing (PutAroundBox judges its
    // "answerPositions").
    if (k == QuestionKind::Review || k == QuestionKind::Listening || k == QuestionKind::PutAroundBox) {
      d_.answerValid = true;
      return;
    }
    // No fields are built: nothing can be right, and "questions" is already named.
    if (!questionsShaped) return;
    Json root = parseWhole(d_.answerText);
    if (!root) return answerFail("not JSON");
    const cJSON* a = root.get();
    // Adds both list sizes because the kinds that call this fill just one of them, so the same
    // test serves integers and texts. On a mismatch it has already reported and cleared the
    // answer, and the caller only has to return.
    auto countIs = [&](size_t want, const char* what) {
      size_t have = d_.answerNumbers.size() + d_.answerStrings.size();
      if (have == want) return true;
      answerFail(count(have) + " entries for " + count(want) + " " + what);
      return false;
    };
    switch (k) {
      case QuestionKind::ConnectItems:
        if (!readIntegers(a, d_.answerNumbers)) return answerFail("not an array of integers");
        if (!countIs(d_.fixed.size(), "left fields")) return;
        break;
      case QuestionKind::Domino:
      case QuestionKind::MarkCorrectWords:
      case QuestionKind::MarkCorrectAnswers: {
        if (!readIntegers(a, d_.answerNumbers)) return answerFail("not an array of integers");
        // Domino selects among its "questions" items, the two Mark kinds among their definitions
        // in `fixed`. With 4 candidates, 1 to 4 indexes are accepted; none or 5 are refused.
        size_t candidates = k == QuestionKind::Domino ? d_.items.size() : d_.fixed.size();
        if (d_.answerNumbers.empty()) return answerFail("no index to select");
        if (d_.answerNumbers.size() > candidates) {
          return answerFail(count(d_.answerNumbers.size()) + " indexes for " + count(candidates) + " answers");
        }
        break;
      }
      case QuestionKind::WeightQuestions:
        if (!readIntegers(a, d_.answerNumbers)) return answerFail("not an array of integer weights");
        if (!countIs(d_.fixed.size(), "answers")) return;
        break;
      case QuestionKind::PutInBox:
      case QuestionKind::PutOnPlace:
        if (!readIntegers(a, d_.answerNumbers)) return answerFail("not an array of integers");
        if (!countIs(d_.items.size(), "answer fields")) return;
        break;
      case QuestionKind::Puzzle:
        if (!readIntegers(a, d_.answerNumbers)) return answerFail("not an array of integers");
        if (!countIs(kPuzzlePieces, "pieces")) return;
        break;
      case QuestionKind::PutInOrder:
        if (!readIntegers(a, d_.answerNumbers)) return answerFail("not an array of integers");
        if (!countIs(d_.fixed.size(), "fields")) return;
        break;
      case QuestionKind::PutInOrderAnswerText:
        if (!readStrings(a, d_.answerStrings)) return answerFail("not an array of texts");
        if (!countIs(d_.fixed.size(), "fields")) return;
        break;
      case QuestionKind::PutInBlackHoleBox: {
        if (!readIntegers(a, d_.answerNumbers)) return answerFail("not an array of integers");
        // The first count is for outside the boxes, hence the one extra entry. Two boxes need
        // three counts, such as [1,2,0], which makes 3 copies.
        if (!countIs(d_.fixed.size() + 1, "places (outside, then each box)")) return;
        int copies = 0;
        for (int n : d_.answerNumbers) {
          // Each count is checked before it is added, since a negative one could hide in the sum:
          // [3,-1] would total 2 and pass the limit below.
          if (n < 0 || n > kMaxQuestionCount) {
            return answerFail("a count outside 0 to " + std::to_string(kMaxQuestionCount));
          }
          copies += n;
        }
        if (copies > kMaxQuestionCount) {
          return answerFail(std::to_string(copies) + " copies, more than " + std::to_string(kMaxQuestionCount));
        }
        break;
      }
      case QuestionKind::PutOnPlaceAnswerText:
        if (!readString(a, d_.answerWord)) return answerFail("not a JSON text");
        break;
      case QuestionKind::TypeOnKeyboard:
      case QuestionKind::FillEmptyPlaces: {
        if (!cJSON_IsArray(a) || !readString(cJSON_GetArrayItem(a, 0), d_.answerWord)) {
          return answerFail("not [word, length, ...]");
        }
        int length = 0;
        if (!readInteger(cJSON_GetArrayItem(a, 1), length)) return answerFail("element 1 is not a length");
        if (length < 0 || length > kMaxQuestionCount) {
          return answerFail("length " + std::to_string(length) + " outside 0 to " + std::to_string(kMaxQuestionCount));
        }
        d_.answerLength = length;
        if (k == QuestionKind::TypeOnKeyboard) {
          // The letters are optional: without element 2 answerStrings stays empty and the answer
          // is still valid. ["cat",3,["c","a","t"]] gives the word, the length 3 and three
          // letters. FillEmptyPlaces does not look past element 1.
          const cJSON* letters = cJSON_GetArrayItem(a, 2);
          if (letters && !readStrings(letters, d_.answerStrings)) return answerFail("element 2 is not an array of letters");
        }
        break;
      }
      default:
        return;
    }
    // Reached only when the case for the kind has passed all its checks; every failure returns
    // earlier through answerFail.
    d_.answerValid = true;
  }

 private:
  void problem(const char* key, const std::string& what) { d_.problems.push_back(std::string(key) + ": " + what); }

  // Reports and empties the lists, so a refused "questions" leaves no half-filled fields. It
  // returns false so that callers can write `return fail(...)`. questionsParsed is kept, as the
  // text may be sound JSON of the wrong shape.
  bool fail(const std::string& what) {
    problem("questions", what);
    d_.fixed.clear();
    d_.items.clear();
    d_.answerPositions.clear();
    d_.hasAnswerPositions = false;
    return false;
  }

  // Undoes whatever the readers had stored before the failing element, so an invalid answer never
  // carries partial values.
  void answerFail(const std::string& what) {
    problem("answer", what);
    d_.answerValid = false;
    d_.answerNumbers.clear();
    d_.answerStrings.clear();
    d_.answerWord.clear();
    d_.answerLength = 0;
  }

  // {"<fixedKey>": [definitions], "questions": [definitions] or one definition}.
  bool readObject(const cJSON* q, const char* fixedKey, bool itemsArray) {
    if (!cJSON_IsObject(q)) return fail(std::string("not an object with \"") + fixedKey + "\" and \"questions\"");
    const cJSON* fixed = member(q, fixedKey);
    const cJSON* items = member(q, "questions");
    if (!cJSON_IsArray(fixed)) return fail(std::string("\"") + fixedKey + "\" is not an array");
    if (!cJSON_IsArray(items)) {
      return fail(itemsArray ? "\"questions\" is not an array" : "\"questions\" is not a definition");
    }
    d_.fixed = definitions(fixed);
    if (itemsArray) {
      d_.items = definitions(items);
    } else {
      d_.items.push_back(printed(items));
    }
    return true;
  }

  void readAnswerPositions(const cJSON* q) {
    const cJSON* positions = member(q, "answerPositions");
    if (!positions) {
      // Only PutAroundBox is judged by these positions, so their absence is a problem there and
      // passes silently for PutInBox.
      if (d_.kind == QuestionKind::PutAroundBox) problem("questions", "no \"answerPositions\": never right");
      return;
    }
    if (!cJSON_IsArray(positions)) {
      problem("questions", "\"answerPositions\" is not an array");
      return;
    }
    d_.hasAnswerPositions = true;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, positions) {
      int code = -1;
      // An element that is no integer becomes -1 instead of being dropped, so later positions keep
      // their index: [0,"x",2] is stored as 0, -1, 2.
      if (!readInteger(item, code)) code = -1;
      d_.answerPositions.push_back(code);
    }
  }

  QuestionData& d_;
};

std::string stringFor(const engine::PlistDictionary& dictionary, const char* key) {
  return dictionary.valueForKey(key);
}

}  // namespace

// The match is exact, including case and brackets. Empty or unknown text gives None, which
// readQuestionData then reports.
QuestionKind questionKind(const std::string& type) {
  for (const KindName& k : kKindNames) {
    if (type == k.name) return k.kind;
  }
  return QuestionKind::None;
}

// Inverse of questionKind for the kinds in the table; None gives an empty text, never a null
// pointer.
const char* questionKindName(QuestionKind kind) {
  for (const KindName& k : kKindNames) {
    if (kind == k.kind) return k.name;
  }
  return "";
}

QuestionData readQuestionData(const engine::PlistDictionary& dictionary) {
  QuestionData d;
  d.type = stringFor(dictionary, "type");
  d.kind = questionKind(d.type);
  d.title = stringFor(dictionary, "title");
  d.image = stringFor(dictionary, "image");
  d.clue = stringFor(dictionary, "clue");
  d.explanation = stringFor(dictionary, "explanation");
  d.explanationImage = stringFor(dictionary, "explanation_image");
  d.originalId = stringFor(dictionary, "originalId");
  d.questionsText = stringFor(dictionary, "questions");
  d.answerText = stringFor(dictionary, "answer");
  // Only the exact text "1" turns this on. It has to be set before readTitle, which returns at
  // once for other questions.
  d.isMath = stringFor(dictionary, "math") == "1";

  if (d.kind == QuestionKind::None) {
    d.problems.push_back(d.type.empty() ? std::string("type: missing")
                                        : "type: \"" + d.type + "\" is no kind of question");
  }
  // Reader writes into `d` by reference, so its findings join the same problems list, after the
  // type line and before those of the sounds.
  Reader reader(d);
  reader.readTitle();
  bool shaped = reader.readQuestions();
  reader.readAnswer(shaped);
  d.sound = readQuestionSound(stringFor(dictionary, "sound"), "sound", d.problems);
  d.explanationSound = readQuestionSound(stringFor(dictionary, "explanation_sound"), "explanation_sound", d.problems);
  return d;
}

// True when no character falls outside digits, comma and point: "3,14" passes, "-3" and "3 4" do
// not. It does not check for a well-formed number, so "1,,2" and an empty text are true as well.
bool answerTypesDigits(const std::string& text) {
  return text.find_first_not_of("0123456789,.") == std::string::npos;
}

// Reading question dictionaries: each kind's shape of "questions" and "answer", what a damaged
// dictionary leaves, the math title, the sound values and the keyboard's choice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "source/exercise/QuestionData.h"

using namespace engine;

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// One key with its text value. Plain C strings are enough, since the entries live only as long as
// the braced list of one call.
struct Entry {
  const char* key;
  const char* value;
};

// Stores each value as a string, so it cannot build a dictionary holding a number. QuestionTexts
// below fills its dictionaries by hand for that reason. The dictionary is local to this function,
// and the tests look at the returned data after it has gone out of scope.
QuestionData read(std::initializer_list<Entry> entries) {
  RefPtr<PlistDictionary> d(PlistDictionary::create());
  for (const Entry& e : entries) d->setString(e.key, e.value);
  return readQuestionData(*d);
}

// All three keys are set in each call, so the tables built on this overload do not cover a key
// that is absent. A test that has to leave keys out, such as the one for sounds, calls the list
// form instead.
QuestionData read(const char* type, const char* questions, const char* answer) {
  return read({{"type", type}, {"questions", questions}, {"answer", answer}});
}

// Used for failure messages: the problem lines are printed one per line, so an unexpected one can
// be read straight from the test output.
std::string joined(const Strings& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(QuestionKinds, EveryKindIsNamedByItsExactText) {
  // Written out by hand, so a kind added to the enum is covered only once it is added here too.
  const std::vector<QuestionKind> kinds = {
      QuestionKind::ConnectItems,     QuestionKind::Review,          QuestionKind::Domino,
      QuestionKind::PutInBox,         QuestionKind::PutAroundBox,    QuestionKind::PutInBlackHoleBox,
      QuestionKind::Puzzle,           QuestionKind::Listening,       QuestionKind::MarkCorrectWords,
      QuestionKind::FillEmptyPlaces,  QuestionKind::PutOnPlace,      QuestionKind::PutOnPlaceAnswerText,
      QuestionKind::PutInOrder,       QuestionKind::PutInOrderAnswerText, QuestionKind::TypeOnKeyboard,
      QuestionKind::MarkCorrectAnswers, QuestionKind::WeightQuestions};
  // A round trip: kind to name, then name back to kind. Two kinds sharing a name would fail here,
  // because the name could lead back to only one of them.
  for (QuestionKind k : kinds) {
    std::string name = questionKindName(k);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(questionKind(name), k) << name;
  }
  // The round trip would accept any distinct names. The dictionaries carry these exact texts, and
  // the bracketed ones differ from their enumerators, so they are spelled out.
  EXPECT_STREQ(questionKindName(QuestionKind::PutOnPlaceAnswerText), "PutOnPlace[AnswerText]");
  EXPECT_STREQ(questionKindName(QuestionKind::PutInOrderAnswerText), "PutInOrder[AnswerText]");
  // The match is on the whole text: lower case, a trailing space or a bracket part in the wrong
  // case all give None, with no trimming or folding.
  for (const char* other : {"", "putinbox", "PutInBox ", "PutOnPlace[answertext]", "Question"}) {
    EXPECT_EQ(questionKind(other), QuestionKind::None) << other;
  }
  EXPECT_STREQ(questionKindName(QuestionKind::None), "");
}

// --- shapes ---------------------------------------------------------------------------------

struct ShapeCase {
  // Becomes the last part of the test's name through the lambda at the end of the table.
  // GoogleTest needs these to be unique and made of letters, digits and underscores only, so
  // "PutOnPlace[AnswerText]" can be a type but not a name.
  const char* name;
  const char* type;
  const char* questions;
  const char* answer;
  // Expected sizes of the two definition lists. Kinds with two groups put the left column, the
  // boxes or the format in fixed and the fields to be matched or dragged in items; kinds with a
  // single list put it all in fixed and leave items at 0.
  size_t fixed, items;
  // Separate from problem: PutAroundBoxWithoutPlaces expects a "questions:" problem together with
  // a valid answer.
  bool answerValid;
  const char* problem;  // the start of the one problem line; "" for none
};

// Holds no state of its own; it only gives TEST_P its parameter type.
class QuestionShapes : public ::testing::TestWithParam<ShapeCase> {};

// Runs one dictionary through the reader and checks three things together: how many definitions
// were kept, whether the answer is usable, and that one fault gives one problem line. When the
// questions cannot be read the answer is invalid as well, but no second line is expected for it.
TEST_P(QuestionShapes, LeaveWhatDoesNotFitTheKindEmptyAndNamed) {
  const ShapeCase& c = GetParam();
  QuestionData d = read(c.type, c.questions, c.answer);
  EXPECT_EQ(d.fixed.size(), c.fixed);
  EXPECT_EQ(d.items.size(), c.items);
  EXPECT_EQ(d.answerValid, c.answerValid);
  if (std::string(c.problem).empty()) {
    EXPECT_TRUE(d.problems.empty()) << joined(d.problems);
  } else {
    // ASSERT rather than EXPECT, because the next line indexes the first problem and must not run
    // on an empty list.
    ASSERT_EQ(d.problems.size(), 1u) << joined(d.problems);
    // rfind with position 0 can match only at the very start, so this is a prefix test. The
    // wording after the prefix may change without breaking the table.
    EXPECT_EQ(d.problems[0].rfind(c.problem, 0), 0u) << d.problems[0];
  }
  // An invalid answer leaves nothing half read. In ["chat",4,[1,2,3,4]] the word and the length
  // are fine by themselves, but the letters are not texts, so the word must be empty and the
  // length 0 too.
  if (!d.answerValid) {
    EXPECT_TRUE(d.answerNumbers.empty());
    EXPECT_TRUE(d.answerStrings.empty());
    EXPECT_EQ(d.answerWord, "");
    EXPECT_EQ(d.answerLength, 0);
  }
}

// Two columns of two fields: the left one is read into fixed, the right one into items. The answer
// [1,0] has one number for each left field, which is why [1,0,2] is refused.
const char* const kTwoColumns = R"([[["labelLeft","un"],["labelLeft","deux"]],[["labelRight","2"],["labelRight","1"]]])";
// Two boxes and three labels. The answer needs one entry per label, so [0,1,-1] fits and [0,1] is
// one short; -1 is an accepted entry.
const char* const kBoxes = R"({"boxes":[["box_1","a"],["box_2","b"]],"questions":[["draglabel","x"],["draglabel","y"],["draglabel","z"]]})";
// Here "questions" is a single definition, not a list of them, so items has size 1. The answer
// holds one count more than there are boxes: three numbers for these two boxes.
const char* const kHole = R"({"boxes":[["box_1","a"],["box_2","b"]],"questions":["draglabelsmall","pomme"]})";
const char* const kSix = R"([["image","1.png"],["image","2.png"],["image","3.png"],["image","4.png"],["image","5.png"],["image","6.png"]])";
// One picture short of what Puzzle accepts. The whole list is then dropped, so fixed is expected
// to be 0, not 5.
const char* const kFive = R"([["image","1.png"],["image","2.png"],["image","3.png"],["image","4.png"],["image","5.png"]])";
// Shared by the kinds whose "questions" is a plain list. Its three fields set the answer's length
// for PutInOrder and WeightQuestions, and the upper limit for MarkCorrectAnswers, where [0,1,2,0]
// is one index too many.
const char* const kThree = R"([["label","a"],["label","b"],["label","c"]])";
// Two format fields go to fixed and two labels to items. The same dictionary serves both
// PutOnPlace kinds, which differ in the answer: a list of numbers for one, a single JSON string
// for the other.
const char* const kFormat = R"({"format":[["word","Le"],["dragplaceholder",""]],"questions":[["draglabel","chat"],["draglabel","chien"]]})";

// Several rows sit on either side of a limit. For PutInBlackHoleBox the counts are added up:
// [0,50,50] makes 100 and passes, while [0,60,60] makes 120 and fails although neither count is
// over 100. For TypeOnKeyboard a length of 100 passes, and -1 and 1000000 fail; its third element,
// the letters, may be left out. Review and Listening are valid whether the answer is an empty list
// or an empty text. Keep both sides of a limit when changing one.
INSTANTIATE_TEST_SUITE_P(
    Kinds, QuestionShapes,
    ::testing::Values(
        ShapeCase{"ConnectItems", "ConnectItems", kTwoColumns, "[1,0]", 2, 2, true, ""},
        ShapeCase{"ConnectItemsThreeColumns", "ConnectItems", R"([[],[],[]])", "[]", 0, 0, false, "questions:"},
        ShapeCase{"ConnectItemsRightNotArray", "ConnectItems", R"([[["labelLeft","un"]],{"a":1}])", "[0]", 0, 0, false,
                  "questions:"},
        ShapeCase{"ConnectItemsLeftNotArray", "ConnectItems", R"(["x",[["labelRight","1"]]])", "[0]", 0, 0, false,
                  "questions:"},
        ShapeCase{"ConnectItemsAnswerPerLeftField", "ConnectItems", kTwoColumns, "[1,0,2]", 2, 2, false, "answer:"},
        ShapeCase{"ConnectItemsAnswerNotNumbers", "ConnectItems", kTwoColumns, R"(["1","0"])", 2, 2, false, "answer:"},
        ShapeCase{"Domino", "Domino", R"({"format":[["domino","12",1]],"questions":[["domino","23",1],["domino","24",1]]})",
                  "[2]", 1, 2, true, ""},
        ShapeCase{"DominoWithoutFormat", "Domino", R"({"questions":[["domino","23",1]]})", "[1]", 0, 0, false,
                  "questions:"},
        ShapeCase{"DominoNothingToSelect", "Domino", R"({"format":[],"questions":[["domino","23",1]]})", "[]", 0, 1,
                  false, "answer:"},
        ShapeCase{"PutInBox", "PutInBox", kBoxes, "[0,1,-1]", 2, 3, true, ""},
        ShapeCase{"PutInBoxOneEntryShort", "PutInBox", kBoxes, "[0,1]", 2, 3, false, "answer:"},
        ShapeCase{"PutInBoxBoxesNotArray", "PutInBox", R"({"boxes":"a","questions":[]})", "[]", 0, 0, false,
                  "questions:"},
        ShapeCase{"PutInBoxAnArray", "PutInBox", kThree, "[0,0,0]", 0, 0, false, "questions:"},
        ShapeCase{"PutAroundBox", "PutAroundBox", R"({"boxes":[["box","a"]],"questions":[["draglabel","x"]],"answerPositions":[1]})",
                  "[0]", 1, 1, true, ""},
        ShapeCase{"PutAroundBoxWithoutPlaces", "PutAroundBox", R"({"boxes":[["box","a"]],"questions":[["draglabel","x"]]})",
                  "[0]", 1, 1, true, "questions:"},
        ShapeCase{"PutInBlackHoleBox", "PutInBlackHoleBox", kHole, "[1,2,0]", 2, 1, true, ""},
        ShapeCase{"PutInBlackHoleBoxCountPerBox", "PutInBlackHoleBox", kHole, "[1,2]", 2, 1, false, "answer:"},
        ShapeCase{"PutInBlackHoleBoxNegativeCount", "PutInBlackHoleBox", kHole, "[1,-1,2]", 2, 1, false, "answer:"},
        ShapeCase{"PutInBlackHoleBoxHugeCount", "PutInBlackHoleBox", kHole, "[0,1000000,0]", 2, 1, false, "answer:"},
        ShapeCase{"PutInBlackHoleBoxTooManyCopies", "PutInBlackHoleBox", kHole, "[0,60,60]", 2, 1, false, "answer:"},
        ShapeCase{"PutInBlackHoleBoxHundredCopies", "PutInBlackHoleBox", kHole, "[0,50,50]", 2, 1, true, ""},
        ShapeCase{"PutInBlackHoleBoxQuestionsNotADefinition", "PutInBlackHoleBox",
                  R"({"boxes":[["box_1","a"]],"questions":"pomme"})", "[1,0]", 0, 0, false, "questions:"},
        ShapeCase{"Puzzle", "Puzzle", kSix, "[0,1,2,3,4,5]", 6, 0, true, ""},
        ShapeCase{"PuzzleOfFive", "Puzzle", kFive, "[0,1,2,3,4]", 0, 0, false, "questions:"},
        ShapeCase{"PuzzleAnswerOfFive", "Puzzle", kSix, "[0,1,2,3,4]", 6, 0, false, "answer:"},
        ShapeCase{"MarkCorrectWords", "MarkCorrectWords", kThree, "[0,2]", 3, 0, true, ""},
        ShapeCase{"MarkCorrectWordsAnObject", "MarkCorrectWords", R"({"a":[]})", "[0]", 0, 0, false, "questions:"},
        ShapeCase{"MarkCorrectAnswers", "MarkCorrectAnswers", kThree, "[1]", 3, 0, true, ""},
        ShapeCase{"MarkCorrectAnswersFraction", "MarkCorrectAnswers", kThree, "[1.5]", 3, 0, false, "answer:"},
        ShapeCase{"MarkCorrectAnswersText", "MarkCorrectAnswers", kThree, R"(["1"])", 3, 0, false, "answer:"},
        ShapeCase{"MarkCorrectAnswersMoreIndexesThanAnswers", "MarkCorrectAnswers", kThree, "[0,1,2,0]", 3, 0, false,
                  "answer:"},
        ShapeCase{"MarkCorrectAnswersEmptyList", "MarkCorrectAnswers", "[]", "[0]", 0, 0, false, "answer:"},
        ShapeCase{"WeightQuestions", "WeightQuestions", kThree, "[20,5,0]", 3, 0, true, ""},
        ShapeCase{"WeightQuestionsWeightPerAnswer", "WeightQuestions", kThree, "[20,5]", 3, 0, false, "answer:"},
        ShapeCase{"FillEmptyPlaces", "FillEmptyPlaces", R"([["word","2"],["keysholder","5"]])", R"(["5",1])", 2, 0,
                  true, ""},
        ShapeCase{"FillEmptyPlacesWithoutLength", "FillEmptyPlaces", R"([["keysholder","5"]])", R"(["5"])", 1, 0,
                  false, "answer:"},
        ShapeCase{"PutOnPlace", "PutOnPlace", kFormat, "[1,-1]", 2, 2, true, ""},
        ShapeCase{"PutOnPlaceFormatNotArray", "PutOnPlace", R"({"format":"Le","questions":[]})", "[]", 0, 0, false,
                  "questions:"},
        ShapeCase{"PutOnPlaceAnswerText", "PutOnPlace[AnswerText]", kFormat, R"("chat")", 2, 2, true, ""},
        ShapeCase{"PutOnPlaceAnswerTextAnArray", "PutOnPlace[AnswerText]", kFormat, R"(["chat"])", 2, 2, false,
                  "answer:"},
        ShapeCase{"PutInOrder", "PutInOrder", kThree, "[2,0,1]", 3, 0, true, ""},
        ShapeCase{"PutInOrderIndexPerField", "PutInOrder", kThree, "[2,0]", 3, 0, false, "answer:"},
        ShapeCase{"PutInOrderAnswerText", "PutInOrder[AnswerText]", kThree, R"(["c","a","b"])", 3, 0, true, ""},
        ShapeCase{"PutInOrderAnswerTextNumbers", "PutInOrder[AnswerText]", kThree, "[2,0,1]", 3, 0, false, "answer:"},
        ShapeCase{"TypeOnKeyboard", "TypeOnKeyboard", "[]", R"(["chat",4,["c","h","a","t"]])", 0, 0, true, ""},
        ShapeCase{"TypeOnKeyboardWordAndLength", "TypeOnKeyboard", "", R"(["chat",4])", 0, 0, true, ""},
        ShapeCase{"TypeOnKeyboardLengthMinusOne", "TypeOnKeyboard", "[]", R"(["chat",-1])", 0, 0, false, "answer:"},
        ShapeCase{"TypeOnKeyboardLengthMillion", "TypeOnKeyboard", "[]", R"(["chat",1000000])", 0, 0, false,
                  "answer:"},
        ShapeCase{"TypeOnKeyboardLengthHundred", "TypeOnKeyboard", "[]", R"(["chat",100])", 0, 0, true, ""},
        ShapeCase{"TypeOnKeyboardLettersNotTexts", "TypeOnKeyboard", "[]", R"(["chat",4,[1,2,3,4]])", 0, 0, false,
                  "answer:"},
        ShapeCase{"TypeOnKeyboardWordNotText", "TypeOnKeyboard", "[]", R"([4,4])", 0, 0, false, "answer:"},
        ShapeCase{"Review", "Review", "Il était une fois.", "[]", 0, 0, true, ""},
        ShapeCase{"Listening", "Listening", "", "", 0, 0, true, ""},
        ShapeCase{"AnswerNotJson", "PutInOrder", kThree, "[2,0,1", 3, 0, false, "answer:"},
        ShapeCase{"AnswerMissing", "PutInOrder", kThree, "", 3, 0, false, "answer:"},
        ShapeCase{"QuestionsNotJson", "PutInOrder", R"([["label","a"])", "[0]", 0, 0, false, "questions:"},
        ShapeCase{"QuestionsFollowedByMore", "PutInOrder", R"([["label","a"]] [])", "[0]", 0, 0, false, "questions:"},
        ShapeCase{"QuestionsMissing", "MarkCorrectWords", "", "[0]", 0, 0, false, "questions:"},
        ShapeCase{"UnknownType", "Quiz", kThree, "[0]", 0, 0, false, "type:"},
        ShapeCase{"NoType", "", kThree, "[0]", 0, 0, false, "type:"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(QuestionDefinitions, AreKeptAsCompactJsonTextsInTheirPlaces) {
  // The spaces between elements go, while the text inside strings and the escaped quote stay as
  // they were.
  QuestionData d = read("MarkCorrectWords", R"([ ["word", "bébé"], "oops", 7, ["word","l\"a"] ])", "[0]");
  EXPECT_TRUE(d.questionsParsed);
  // What is not a definition stays where it was, so the fields after it keep their index.
  EXPECT_EQ(d.fixed, (Strings{R"(["word","bébé"])", R"("oops")", "7", R"(["word","l\"a"])"}));

  // The columns must not be swapped: left fields belong in fixed and right fields in items, each
  // in the order written.
  QuestionData connect = read("ConnectItems", kTwoColumns, "[1,0]");
  EXPECT_EQ(connect.fixed, (Strings{R"(["labelLeft","un"])", R"(["labelLeft","deux"])"}));
  EXPECT_EQ(connect.items, (Strings{R"(["labelRight","2"])", R"(["labelRight","1"])"}));

  // The lone definition becomes a list of one, so code that walks items needs no special case for
  // this kind.
  QuestionData hole = read("PutInBlackHoleBox", kHole, "[1,1,1]");
  EXPECT_EQ(hole.items, (Strings{R"(["draglabelsmall","pomme"])"}));
  EXPECT_EQ(hole.fixed.size(), 2u);

  // The array is cut off in the middle. An empty list alone could also mean that there were no
  // fields, so questionsParsed is what tells the two apart.
  QuestionData broken = read("MarkCorrectWords", "[[\"word\",", "[0]");
  EXPECT_FALSE(broken.questionsParsed);
}

// A page may begin with a bracket and still be plain text. Review must not pass it through the
// JSON parser: the text, its blank line included, comes back unchanged and still counts as parsed.
TEST(QuestionDefinitions, ReviewKeepsItsPageAsWritten) {
  QuestionData d = read("Review", "[not json] « Léa »\n\nfin", "[]");
  EXPECT_TRUE(d.questionsParsed);
  EXPECT_EQ(d.reviewText, "[not json] « Léa »\n\nfin");
  EXPECT_TRUE(d.fixed.empty());
}

TEST(QuestionDefinitions, AnswerPositionsAreCodesWithMinusOneForWhatIsNoInteger) {
  // Six entries give six codes. The string "5", the fraction 1.5 and null each turn into -1 in
  // place, so the 4 at the end keeps index 5 instead of sliding down.
  QuestionData d = read("PutInBox", R"({"boxes":[["box","a"]],"questions":[["draglabel","x"]],"answerPositions":[0,"5",6,1.5,null,4]})",
                        "[0]");
  EXPECT_TRUE(d.hasAnswerPositions);
  EXPECT_EQ(d.answerPositions, (Ints{0, -1, 6, -1, -1, 4}));

  // For PutInBox a dictionary without positions is normal and reports nothing, whereas the shape
  // table expects a problem for PutAroundBox in the same situation.
  QuestionData without = read("PutInBox", kBoxes, "[0,1,0]");
  EXPECT_FALSE(without.hasAnswerPositions);
  EXPECT_TRUE(without.answerPositions.empty());
  EXPECT_TRUE(without.problems.empty()) << joined(without.problems);

  // The single problem comes from the positions: empty boxes and empty questions with the answer
  // [] are accepted. It is filed under "questions:" because the positions are part of that text,
  // not of the answer.
  QuestionData notArray = read("PutInBox", R"({"boxes":[],"questions":[],"answerPositions":3})", "[]");
  EXPECT_FALSE(notArray.hasAnswerPositions);
  ASSERT_EQ(notArray.problems.size(), 1u);
  EXPECT_EQ(notArray.problems[0].rfind("questions:", 0), 0u);
}

// --- the answer's readings -------------------------------------------------------------------

TEST(QuestionAnswers, AreReadIntoTheKindsValues) {
  // The array's elements are the word, its length and its letters. The length counts characters:
  // "été" has 3 but takes 5 bytes in UTF-8, so answerLength cannot be compared with
  // answerWord.size().
  QuestionData type = read("TypeOnKeyboard", "[]", R"(["été",3,["é","t","é"]])");
  EXPECT_EQ(type.answerWord, "été");
  EXPECT_EQ(type.answerLength, 3);
  EXPECT_EQ(type.answerStrings, (Strings{"é", "t", "é"}));

  // Escapes are the word's characters, as the keyboard types them.
  QuestionData escaped = read("FillEmptyPlaces", R"([["keysholder","\u00e9"]])", R"(["\u00e9",1])");
  // The raw string hands the parser a backslash, a u and four digits, so the é can come only from
  // decoding the JSON escape.
  EXPECT_EQ(escaped.answerWord, "é");
  EXPECT_EQ(escaped.answerLength, 1);

  QuestionData hole = read("PutInBlackHoleBox", kHole, "[1,2,0]");
  EXPECT_EQ(hole.answerNumbers, (Ints{1, 2, 0}));

  // The quotes belong to the JSON and are not part of the word. "dortlit" matches neither label in
  // kFormat, which shows that the reader does not check the word against the definitions.
  QuestionData text = read("PutOnPlace[AnswerText]", kFormat, R"("dortlit")");
  EXPECT_EQ(text.answerWord, "dortlit");

  // None of these texts is a label in kThree; the list has the right number of texts and is read
  // as it stands.
  QuestionData order = read("PutInOrder[AnswerText]", kThree, R"(["Le chat","dort","là"])");
  EXPECT_EQ(order.answerStrings, (Strings{"Le chat", "dort", "là"}));

  // A weight may be negative, unlike a PutInBlackHoleBox count, where -1 makes the answer invalid.
  QuestionData weights = read("WeightQuestions", kThree, "[20,-5,0]");
  EXPECT_EQ(weights.answerNumbers, (Ints{20, -5, 0}));

  // The answer stays the text it was written as: that is what the question compares.
  QuestionData boxes = read("PutInBox", kBoxes, "[0,1,-1]");
  // Text and numbers are kept side by side, and reading the numbers must leave the text as it was.
  EXPECT_EQ(boxes.answerText, "[0,1,-1]");
  EXPECT_EQ(boxes.answerNumbers, (Ints{0, 1, -1}));
}

// An answer that is well formed JSON, and whether its spacing should be reported.
struct SpaceCase {
  const char* type;
  const char* questions;
  const char* answer;
  bool named;
};

class AnswerSpaces : public ::testing::TestWithParam<SpaceCase> {};

// Since the answer is compared as text, "[1, 0]" and "[1,0]" differ although both hold the same
// numbers. A space or line break outside a JSON string therefore has to be reported; one inside a
// string is part of the answer and is not.
TEST_P(AnswerSpaces, OutsideTextsAreNamedAsAnswerProblems) {
  const SpaceCase& c = GetParam();
  QuestionData d = read(c.type, c.questions, c.answer);
  bool named = false;
  for (const std::string& p : d.problems) {
    // The problem must also quote the answer exactly as written, so that the offending text can be
    // found from the message.
    if (p.rfind("answer: ", 0) == 0 && p.find(c.answer) != std::string::npos) named = true;
  }
  EXPECT_EQ(named, c.named) << joined(d.problems);
}

// The row with "a \" b" guards the tracking of strings: if the escaped quote were taken for the
// end of the string, the space after it would count as outside and be reported wrongly.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AnswerSpaces,
    ::testing::Values(SpaceCase{"ConnectItems", kTwoColumns, "[1, 0]", true},
                      SpaceCase{"PutInBox", kBoxes, " [0,1,-1]", true},
                      SpaceCase{"PutInBox", kBoxes, "[0,1,-1]\n", true},
                      SpaceCase{"PutInOrder[AnswerText]", kThree, R"(["Le chat","a \" b","c"])", false},
                      SpaceCase{"PutInOrder[AnswerText]", kThree, R"(["Le chat", "a","c"])", true},
                      SpaceCase{"PutOnPlace[AnswerText]", kFormat, R"("le chat")", false},
                      SpaceCase{"MarkCorrectAnswers", kThree, "[1]", false}));

// --- the title and the sounds -----------------------------------------------------------------

struct TitleCase {
  // Only the exact text "1" switches math on; both an empty text and "0" leave it off.
  const char* math;
  const char* title;
  const char* picture;
  bool problem;
};

class MathTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(MathTitles, NameAPictureOnlyInTheirForm) {
  const TitleCase& c = GetParam();
  // Review accepts empty questions and a dictionary without an answer, so a problem found here can
  // come only from the title.
  QuestionData d = read({{"type", "Review"}, {"questions", ""}, {"math", c.math}, {"title", c.title}});
  EXPECT_EQ(d.isMath, std::string(c.math) == "1");
  // The title stays as written even when it names a picture or is damaged; the picture is an extra
  // reading and does not replace it.
  EXPECT_EQ(d.title, c.title);
  EXPECT_EQ(d.mathPicture, c.picture);
  EXPECT_EQ(!d.problems.empty(), c.problem) << joined(d.problems);
  if (c.problem) {
    EXPECT_EQ(d.problems[0].rfind("title:", 0), 0u);
  }
}

// With math off, an "imagetitle" array is just text. With math on, plain text and arrays with
// another first element are still ordinary titles without a problem; only an "imagetitle" array
// lacking a text as its second element is reported. Further elements, such as the 3, are ignored.
INSTANTIATE_TEST_SUITE_P(Forms, MathTitles,
                         ::testing::Values(TitleCase{"1", R"(["imagetitle","math/eq.png"])", "math/eq.png", false},
                                           TitleCase{"1", R"(["imagetitle","eq.png",3])", "eq.png", false},
                                           TitleCase{"", R"(["imagetitle","eq.png"])", "", false},
                                           TitleCase{"0", R"(["imagetitle","eq.png"])", "", false},
                                           TitleCase{"1", "2 + 2 = ?", "", false},
                                           TitleCase{"1", R"(["other","eq.png"])", "", false},
                                           TitleCase{"1", R"(["imagetitle"])", "", true},
                                           TitleCase{"1", R"(["imagetitle",5])", "", true}));

// The expected reading of one sound text. A part that cannot be read is expected at its default,
// an empty file or 0 seconds.
struct SoundCase {
  const char* text;
  bool present;
  const char* file;
  double seconds;
  bool problem;
};

class SoundValues : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundValues, AreReadFromTheirArrays) {
  const SoundCase& c = GetParam();
  // Both keys go through the same cases, so the two readings cannot drift apart.
  for (const char* key : {"sound", "explanation_sound"}) {
    QuestionData d = read({{"type", "Listening"}, {key, c.text}});
    // The key is wrapped in std::string because == on two const char* would compare addresses
    // instead of text.
    const QuestionSound& s = std::string(key) == "sound" ? d.sound : d.explanationSound;
    const QuestionSound& other = std::string(key) == "sound" ? d.explanationSound : d.sound;
    EXPECT_EQ(s.present, c.present) << key;
    EXPECT_EQ(s.file, c.file) << key;
    EXPECT_DOUBLE_EQ(s.seconds, c.seconds) << key;
    // Only one key was set, so the other sound must stay absent; this catches a reading stored in
    // the wrong member.
    EXPECT_FALSE(other.present);
    // One line per damaged sound, however many parts are wrong: ["voix"] lacks both file and
    // seconds and still gives a single problem.
    ASSERT_EQ(d.problems.size(), c.problem ? 1u : 0u) << joined(d.problems);
    if (c.problem) {
      EXPECT_EQ(d.problems[0].rfind(std::string(key) + ": ", 0), 0u) << d.problems[0];
    }
  }
}

// Each part fails alone: ["voix",3,1] loses its file but keeps 1 second, and ["voix","a.mp3",-1]
// keeps its file with 0 seconds. The first element is not checked, so null passes. Zero seconds is
// a valid length, while an empty array or a bare file name gives no sound at all.
INSTANTIATE_TEST_SUITE_P(Forms, SoundValues,
                         ::testing::Values(SoundCase{"", false, "", 0, false},
                                           SoundCase{R"(["voix","ch1-q01.mp3",2.2])", true, "ch1-q01.mp3", 2.2, false},
                                           SoundCase{R"([null,"a.mp3",0])", true, "a.mp3", 0, false},
                                           SoundCase{R"(["voix","a.mp3"])", true, "a.mp3", 0, true},
                                           SoundCase{R"(["voix","a.mp3",-1])", true, "a.mp3", 0, true},
                                           SoundCase{R"(["voix","a.mp3","2"])", true, "a.mp3", 0, true},
                                           SoundCase{R"(["voix",3,1])", true, "", 1, true},
                                           SoundCase{R"(["voix"])", true, "", 0, true},
                                           SoundCase{"[]", false, "", 0, true},
                                           SoundCase{"a.mp3", false, "", 0, true}));

TEST(QuestionTexts, AreReadOnlyFromStrings) {
  RefPtr<PlistDictionary> d(PlistDictionary::create());
  d->setString("type", "Review");
  d->setString("image", "content/chat.png");
  d->setString("clue", "Regarde bien.");
  d->setString("explanation", "C'est un chat.");
  d->setString("explanation_image", "x.png");
  d->setString("originalId", "q-17");
  // Numbers are not turned into text: the title stays empty instead of becoming "5", and the
  // integer 1 does not switch math on as the string "1" would.
  d->setInteger("title", 5);
  d->setInteger("math", 1);
  QuestionData q = readQuestionData(*d);
  EXPECT_EQ(q.kind, QuestionKind::Review);
  EXPECT_EQ(q.image, "content/chat.png");
  EXPECT_EQ(q.clue, "Regarde bien.");
  EXPECT_EQ(q.explanation, "C'est un chat.");
  EXPECT_EQ(q.explanationImage, "x.png");
  EXPECT_EQ(q.originalId, "q-17");
  EXPECT_EQ(q.title, "");
  EXPECT_FALSE(q.isMath);

  // A type that is not a string is treated like an unknown one: the kind is None and no answer is
  // valid.
  RefPtr<PlistDictionary> wrongType(PlistDictionary::create());
  wrongType->setInteger("type", 3);
  QuestionData none = readQuestionData(*wrongType);
  EXPECT_EQ(none.kind, QuestionKind::None);
  EXPECT_FALSE(none.answerValid);
}

TEST(AnswerKeyboard, IsDigitsOnlyForNumbers) {
  struct Case {
    const char* text;
    bool digits;
  };
  // An empty text counts as digits, and both comma and point are accepted as decimal marks. A
  // minus sign or a space is enough to refuse the text, as is a single letter after digits, as in
  // "12a"; "é" covers bytes outside ASCII.
  for (const Case& c : {Case{"", true}, Case{"12", true}, Case{"3,5", true}, Case{"0.25", true}, Case{"12a", false},
                        Case{"chat", false}, Case{"-1", false}, Case{"1 2", false}, Case{"é", false}}) {
    EXPECT_EQ(answerTypesDigits(c.text), c.digits) << c.text;
  }
}

}  // namespace

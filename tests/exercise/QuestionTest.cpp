// The question: what each kind builds from its dictionary, the frame (title, picture, number
// label), damaged dictionaries, the buttons and the overlay it borrows, leaving the keyboard
// and the overlay behind when it goes, and every question of the shipped course on the screen at
// every device preset.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/JsonWriter.h"
#include "engine/input/Touch.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/FontCache.h"
#include "engine/ui/ScrollView.h"
#include "exercise/QuestionFixture.h"
#include "source/course/CourseDatabase.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/PreschoolFieldPuzzle.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/Question.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"
#include "source/signup/KivoForms.h"
#include "source/signup/PreschoolInfoCat.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/Localization.h"
#include "source/timer/Home.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;
using questiontest::QuestionTest;

namespace {

// --- what each kind builds ----------------------------------------------------------------------

struct KindCase {
  // Also the source of the test's name: the suite's name function keeps the letters and digits, so
  // "an unknown type" becomes anunknowntype.
  const char* name;
  // The value stored under "type" in the dictionary. It is separate from the name because a type
  // such as PutOnPlace[AnswerText] holds brackets, which a test name may not.
  const char* type;
  const char* questions;
  const char* answer;
  int fields;        // built under tags 200 on
  // In these rows the two add up to the number of fields, except for TypeOnKeyboard, where four
  // letter slots make up one answer. A box or format piece counts as fixed and a thing to drag as
  // an answer; Domino has 2 format pieces and 3 loose ones, hence 2 and 3.
  int fixed, answers;
  bool success;      // right before any touch
  int nodeZ;         // the question node's z-order
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would show up as a dump of the struct's bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Each row gives the question text and answer as the course stores them, JSON inside a string,
// followed by the expected counts. The black hole row has two boxes and one label, and its answer
// [1,2,0] agrees with three copies of that label, so 5 fields. The puzzle row has six pictures,
// which give six bases and six pieces, so 12.
const KindCase kKinds[] = {
    {"ConnectItems", "ConnectItems", R"([[["labelLeft","un"],["labelLeft","deux"]],[["labelRight","one"],["labelRight","two"]]])",
     "[1,0]", 4, 0, 4, false, 3},
    {"Review", "Review", "Lis le texte et passe à la suite.", "", 0, 0, 0, true, 3},
    {"Domino", "Domino", R"({"format":[["domino","12",0],["domino","3",0]],"questions":[["domino","45",0],["domino","6",0],["domino","78",0]]})",
     "[0]", 5, 2, 3, false, 3},
    {"PutInBox", "PutInBox", R"({"boxes":[["box","Fruits"],["box","Légumes"]],"questions":[["draglabel","pomme"],["draglabel","carotte"]]})",
     "[0,1]", 4, 2, 2, false, 3},
    {"PutAroundBox", "PutAroundBox", R"({"boxes":[["box","Maison"]],"questions":[["draglabel","chat"]],"answerPositions":[1]})",
     "[0]", 2, 1, 1, false, 3},
    {"PutInBlackHoleBox", "PutInBlackHoleBox", R"({"boxes":[["box","A"],["box","B"]],"questions":["draglabel","x"]})",
     "[1,2,0]", 5, 2, 3, false, 3},
    {"Puzzle", "Puzzle", R"([["image","p1.png"],["image","p2.png"],["image","p3.png"],["image","p4.png"],["image","p5.png"],["image","p6.png"]])",
     "[0,1,2,3,4,5]", 12, 6, 6, false, 3},
    {"Listening", "Listening", "", "", 0, 0, 0, true, 3},
    {"MarkCorrectWords", "MarkCorrectWords", R"([["wordselectable","Le"],["wordselectable","chat"],["word","dort"]])",
     "[1]", 3, 3, 0, false, 10},
    {"FillEmptyPlaces", "FillEmptyPlaces", R"([["word","Le"],["keysholder","chat"],["word","dort"],["keysholder","bien"]])",
     R"(["chatbien",8])", 4, 4, 0, false, 10},
    {"PutOnPlace", "PutOnPlace", R"({"format":[["word","Le"],["dragplaceholder",""],["word","dort"]],"questions":[["draglabel","chat"],["draglabel","chien"]]})",
     "[0,-1]", 5, 3, 2, false, 3},
    {"PutOnPlaceAnswerText", "PutOnPlace[AnswerText]", R"({"format":[["word","Le"],["dragplaceholder",""]],"questions":[["draglabel","chat"]]})",
     R"("chat")", 3, 2, 1, false, 3},
    {"PutInOrder", "PutInOrder", R"([["draglabel","un"],["draglabel","deux"],["draglabel","trois"]])", "[2,0,1]", 3, 0, 3,
     false, 3},
    {"PutInOrderAnswerText", "PutInOrder[AnswerText]", R"([["draglabel","un"],["draglabel","deux"]])",
     R"(["deux","un"])", 2, 0, 2, false, 3},
    {"TypeOnKeyboard", "TypeOnKeyboard", "", R"(["chat",4,["c","h","a","t"]])", 4, 0, 1, false, 10},
    {"MarkCorrectAnswers", "MarkCorrectAnswers", R"([["label","rouge"],["label","bleu"],["label","vert"]])", "[1]", 3,
     0, 3, false, 3},
    {"WeightQuestions", "WeightQuestions", R"([["label","peu"],["label","assez"],["label","beaucoup"]])", "[1,2,3]", 3,
     0, 3, true, 3},
    {"an unknown type", "Quiz", R"([["label","a"]])", "[0]", 0, 0, 0, false, 3},
};

// Joins the question fixture to the parameter interface, which TEST_P needs for GetParam().
class QuestionKindBuilds : public QuestionTest, public ::testing::WithParamInterface<KindCase> {};

// Opens one question per row and reads it back before anything is touched. It checks the fields
// first, then the counts, then the starting verdict and order list.
TEST_P(QuestionKindBuilds, BuildTheirFieldsUnderTagsFrom200WithTheirCounts) {
  const KindCase& c = GetParam();
  bootQuestion();
  Question* q = open({{"type", c.type}, {"title", "Une question"}, {"questions", c.questions}, {"answer", c.answer}});
  ASSERT_NE(q, nullptr);
  const std::vector<PreschoolField*> fields = fieldsOf(q);
  // An assertion and not an expectation, since the loop and the counts below mean little once the
  // number of fields is wrong.
  ASSERT_EQ(int(fields.size()), c.fields);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i]->getTag(), Question::kFirstFieldTag + int(i)) << "no index is skipped";
    // The cast selects the field delegate part of the question, so that both sides have the same
    // pointer type. With several bases that part may lie at another address than the object
    // itself.
    EXPECT_EQ(fields[i]->getDelegate(), static_cast<PreschoolFieldDelegate*>(q));
    EXPECT_EQ(fields[i]->getParent(), q->getQuestionNode());
  }
  EXPECT_EQ(q->getFixedCount(), c.fixed);
  EXPECT_EQ(q->getAnswerCount(), c.answers);
  EXPECT_EQ(q->getPlacedCount(), 0);
  // Nothing has been placed yet, so all answers are still outside. This expects the same number as
  // the answer count above for that reason.
  EXPECT_EQ(q->getOutsideCount(), c.answers);
  EXPECT_EQ(q->isSuccessful(), c.success);
  EXPECT_FALSE(q->isAnswered());
  EXPECT_EQ(q->getQuestionNode()->getZOrder(), c.nodeZ);
  EXPECT_GE(q->getOrderList().size(), fields.size()) << "one entry a field at least";
  // The two ordering kinds start with the identity list 0, 1, 2 and so on, while the list of the
  // other kinds is filled with zeros. The loop covers the whole list, including entries beyond the
  // last field.
  const bool ordered = q->getKind() == QuestionKind::PutInOrder || q->getKind() == QuestionKind::PutInOrderAnswerText;
  for (std::size_t j = 0; j < q->getOrderList().size(); ++j)
    EXPECT_EQ(q->getOrderList()[j], ordered ? int(j) : 0) << "entry " << j;
}

INSTANTIATE_TEST_SUITE_P(Question, QuestionKindBuilds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           // Test names allow letters, digits and underscores, so other characters
                           // of the row's name are dropped here. Two rows that differ in nothing
                           // but punctuation or spaces would end up with the same name, which
                           // GoogleTest refuses.
                           std::string name;
                           // The conversion to unsigned char is needed because std::isalnum is
                           // undefined for negative values, which a plain char can hold.
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// Uses columns of unequal length, two items on the left and one on the right. The fields come left
// column first, so indexes 0 and 1 are on the left and index 2 is on the right.
TEST_F(QuestionTest, ConnectColumnsDrawLinesTheLeftAboveTheRight) {
  bootQuestion();
  Question* q = open({{"type", "ConnectItems"},
                      {"questions", R"([[["labelLeft","un"],["labelLeft","deux"]],[["labelRight","one"]]])"},
                      {"answer", "[0,0]"}});
  ASSERT_NE(q, nullptr);
  const std::vector<PreschoolField*> f = fieldsOf(q);
  ASSERT_EQ(f.size(), 3u);
  // Items of both columns must be able to start a line, so the right one is tested along with the
  // left ones.
  for (PreschoolField* field : f) EXPECT_TRUE(field->isDrag() && field->drawsLine());
  EXPECT_EQ(f[0]->getZOrder(), 2);
  EXPECT_EQ(f[1]->getZOrder(), 2);
  EXPECT_EQ(f[2]->getZOrder(), 1);
  EXPECT_LT(f[0]->getPosition().x, f[2]->getPosition().x);
  // The y axis points up, so the first item of the column has the larger y.
  EXPECT_GT(f[0]->getPosition().y, f[1]->getPosition().y);
}

// The answer is [2,0,1] on purpose: slot numbers and the order list must follow the definitions as
// 0, 1, 2, and a question that started in the solved order would fail here.
TEST_F(QuestionTest, OrderFieldsRememberTheirPlaceAndTheListStartsInDefinitionOrder) {
  bootQuestion();
  Question* q = open({{"type", "PutInOrder"},
                      {"questions", R"([["draglabel","un"],["draglabel","deux"],["draglabel","trois"]])"},
                      {"answer", "[2,0,1]"}});
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->getOrderList(), (std::vector<int>{0, 1, 2}));
  for (int j = 0; j < 3; ++j) {
    ASSERT_NE(q->fieldAt(j), nullptr);
    EXPECT_EQ(q->fieldAt(j)->getSlotNumber(), j);
    EXPECT_TRUE(q->fieldAt(j)->isDrag());
  }
}

// Mixes words with both sizes of hole. Slot numbers count the holes alone, so the fields at 0 to 3
// give -1, 0, -1, 1, where -1 marks a field that is no hole.
TEST_F(QuestionTest, HolesAreNumberedInOrderAndWordsAreNot) {
  bootQuestion();
  Question* q = open({{"type", "FillEmptyPlaces"},
                      {"questions", R"([["word","Le"],["keysholder","chat"],["word","dort"],["keysholderbig","bien"]])"},
                      {"answer", R"(["chatbien",8])"}});
  ASSERT_NE(q, nullptr);
  const int expected[] = {-1, 0, -1, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q->fieldAt(i)->getSlotNumber(), expected[i]) << "field " << i;
  // Stays at -1 although there are holes. The typing kind, tested next, is the one that reports
  // 200 here.
  EXPECT_EQ(q->getFirstHoleTag(), -1);
}

// The question has no "questions" entry at all; the four slots come from the answer, whose second
// element is the length 4.
TEST_F(QuestionTest, TypedLettersAreEmptySlotsFromTag200) {
  bootQuestion();
  Question* q = open({{"type", "TypeOnKeyboard"}, {"answer", R"(["chat",4,["c","h","a","t"]])"}});
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->getFirstHoleTag(), 200);
  for (int j = 0; j < 4; ++j) {
    PreschoolField* f = q->fieldAt(j);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), "letter");
    // Values keep their JSON quotes, so an empty slot holds two quote characters and not a string
    // of length zero. The black hole copies below show the same with a letter between the quotes.
    EXPECT_EQ(f->getValue(), "\"\"");
    EXPECT_EQ(f->getSlotNumber(), j);
  }
}

// Covers two kinds whose z-orders matter while dragging. The copies are numbered from 0 in the
// order they were built, while the puzzle pieces are shuffled over a fixed range of values.
TEST_F(QuestionTest, BlackHoleCopiesTakeTheirOrderAsZAndPuzzlePiecesLieStackedAtRandom) {
  bootQuestion();
  Question* q = open({{"type", "PutInBlackHoleBox"},
                      {"questions", R"({"boxes":[["box","A"],["box","B"]],"questions":["draglabel","x"]})"},
                      {"answer", "[1,2,0]"}});
  ASSERT_NE(q, nullptr);
  for (int j = 0; j < 3; ++j) {
    // fieldAt() counts from the first field tag, and the two boxes take indexes 0 and 1, so the
    // copies start at index 2, which is tag 202.
    PreschoolField* copy = q->fieldAt(2 + j);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getZOrder(), j);
    EXPECT_EQ(copy->getValue(), "\"x\"");
    EXPECT_TRUE(copy->isDrag());
  }
  EXPECT_FALSE(q->fieldAt(0)->isClickable()) << "boxes take no touches";

  q = open({{"type", "Puzzle"},
            {"questions", R"([["image","p1.png"],["image","p2.png"],["image","p3.png"],["image","p4.png"],["image","p5.png"],["image","p6.png"]])"},
            {"answer", "[0,1,2,3,4,5]"}});
  ASSERT_NE(q, nullptr);
  // Collects the z-orders without regard to which piece has which, since that is random. A set
  // drops duplicates, so if two pieces shared a slot it would hold fewer than six values and the
  // comparison at the end would fail.
  std::set<int> slots;
  for (int i = 0; i < 6; ++i) {
    auto* base = dynamic_cast<PreschoolFieldPuzzle*>(q->fieldAt(i));
    // The six bases come first, so the piece that belongs to base i lies six fields further on.
    // Base 2 is tag 202 and its piece is tag 208.
    auto* piece = dynamic_cast<PreschoolFieldPuzzle*>(q->fieldAt(6 + i));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(base->getZOrder(), i);
    EXPECT_EQ(base->getNumber(), i);
    EXPECT_EQ(piece->getNumber(), 6 + i);
    EXPECT_TRUE(piece->isDrag());
    slots.insert(piece->getZOrder());
  }
  EXPECT_EQ(slots, (std::set<int>{100, 101, 102, 103, 104, 105})) << "each piece in a slot of its own";
}

// The shade is a plain child of the question node with a tag of its own, outside the field tags.
// It must be drawn before the format pieces, or it would darken them.
TEST_F(QuestionTest, DominoShadeLiesBehindTheFormatPieces) {
  bootQuestion();
  Question* q = open({{"type", "Domino"},
                      {"questions", R"({"format":[["domino","12",0]],"questions":[["domino","45",0],["domino","6",0]]})"},
                      {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  Node* shade = q->getQuestionNode()->getChildByTag(Question::kDominoLayerTag);
  ASSERT_NE(shade, nullptr);
  EXPECT_LT(shade->getZOrder(), q->fieldAt(0)->getZOrder());
  // On a scale to 255, so the shade is barely visible.
  EXPECT_EQ(shade->getOpacity(), 16);
  EXPECT_FALSE(q->fieldAt(0)->isClickable());
  // Slot numbers count the loose dominoes alone. The format piece at index 0 takes none, so index
  // 1 has slot 0 and index 2 has slot 1.
  EXPECT_EQ(q->fieldAt(1)->getSlotNumber(), 0);
  EXPECT_EQ(q->fieldAt(2)->getSlotNumber(), 1);
}

// The letters come from the position among the answers. All five are of type longlabel, each with
// a letter label of its own.
TEST_F(QuestionTest, TextAnswersAreLetteredFromA) {
  bootQuestion();
  Question* q = open({{"type", "MarkCorrectAnswers"},
                      {"questions", R"([["longlabel","un"],["longlabel","deux"],["longlabel","trois"],["longlabel","quatre"],["longlabel","cinq"]])"},
                      {"answer", "[1]"}});
  ASSERT_NE(q, nullptr);
  const char* letters[] = {"A", "B", "C", "D", "E"};
  for (int i = 0; i < 5; ++i) {
    KivoLabelNode* letter = q->fieldAt(i)->getLetterLabel();
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->getString(), letters[i]);
  }
}

// Three answers are used because their row is symmetric: the middle one must stand exactly at half
// the node's width, and its left neighbour one step away.
TEST_F(QuestionTest, PictureAnswersStandAtScaleOne) {
  bootQuestion();
  Question* q = open({{"type", "MarkCorrectAnswers"},
                      {"questions", R"([["image","pomme.png"],["image","pomme.png"],["image","pomme.png"]])"},
                      {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(q->fieldAt(i)->getScale(), 1.0f);
  // The three-answer row: 1.1 W apart, W = 200 on this tablet, centred on the node's middle.
  EXPECT_FLOAT_EQ(q->fieldAt(1)->getPosition().x - q->fieldAt(0)->getPosition().x, 220);
  EXPECT_FLOAT_EQ(q->fieldAt(1)->getPosition().x, q->getQuestionNode()->getContentSize().width / 2);
}

// Needs 28 answers to get two past the alphabet. Index 25 is the last single letter, Z, and 26 and
// 27 carry on with AA and AB, as columns in a spreadsheet do.
TEST_F(QuestionTest, PastZTheLettersGoOnInPairs) {
  bootQuestion();
  std::string answers = "[";
  // The comma goes before each element but the first, so the text stays valid JSON without a
  // trailing comma. The closing bracket is added where the question is opened.
  for (int i = 0; i < 28; ++i) answers += std::string(i ? "," : "") + R"(["longlabel","x"])";
  Question* q = open({{"type", "MarkCorrectAnswers"}, {"questions", answers + "]"}, {"answer", "[1]"}});
  ASSERT_NE(q, nullptr);
  const std::pair<int, const char*> expected[] = {{25, "Z"}, {26, "AA"}, {27, "AB"}};
  for (const auto& [index, letter] : expected) {
    ASSERT_NE(q->fieldAt(index), nullptr);
    ASSERT_NE(q->fieldAt(index)->getLetterLabel(), nullptr);
    EXPECT_EQ(q->fieldAt(index)->getLetterLabel()->getString(), letter);
  }
}

// --- the frame --------------------------------------------------------------------------------

TEST_F(QuestionTest, WithoutATitleTheNodeIsTheFullBoxAndRowsBreakAtItsWidth) {
  // Opens the same four labels with and without a title. The title's presence decides which layout
  // element the question node uses, box or boxfull, and the width at which the rows break.
  bootQuestion();
  const std::string fields = R"([["draglabel","un"],["draglabel","deux"],["draglabel","trois"],["draglabel","quatre"]])";
  Question* titled = open({{"type", "PutInOrder"}, {"title", "Dans l'ordre"}, {"questions", fields}, {"answer", "[0,1,2,3]"}});
  ASSERT_NE(titled, nullptr);
  ASSERT_NE(titled->getTitleNode(), nullptr);
  EXPECT_EQ(titled->getQuestionNode()->layoutElementName(), "box");
  // Row breaking is measured against the title's width, so no label may reach past it. The right
  // edge is taken as the position plus half the width, with half a unit of slack for rounding.
  const float titleWidth = titled->getTitleNode()->getContentSize().width;
  for (PreschoolField* f : fieldsOf(titled)) EXPECT_LE(f->getPosition().x + f->getContentSize().width / 2, titleWidth + 0.5f);

  // The dictionary differs from the first one in the missing title alone, so any change in the
  // rows comes from that.
  Question* bare = open({{"type", "PutInOrder"}, {"questions", fields}, {"answer", "[0,1,2,3]"}});
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getTitleNode(), nullptr);
  EXPECT_EQ(bare->getQuestionNode()->layoutElementName(), "boxfull");
  // Four labels fit the 900-wide node in one row, not the missing title's zero width.
  const std::vector<PreschoolField*> f = fieldsOf(bare);
  ASSERT_EQ(f.size(), 4u);
  for (PreschoolField* field : f) EXPECT_FLOAT_EQ(field->getPosition().y, f[0]->getPosition().y);
}

struct TitleCase {
  const char* name;
  const char* image;  // "" for none
  const char* title;
  const char* scene;  // of the label used
  // True when the picture is tall and the text is short enough for the narrow label. Failing
  // either condition leads back to the ordinary title label.
  bool shortTitle;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class QuestionTitles : public QuestionTest, public ::testing::WithParamInterface<TitleCase> {};

// Finds out which label was used through its layout scene name, since both hold the same text. The
// last expectation makes sure that a long title is moved to the other label and not cut.
TEST_P(QuestionTitles, UseTheShortLabelBesideATallPictureWhileTheTextFits) {
  const TitleCase& c = GetParam();
  bootQuestion();
  Question* q = open({{"type", "MarkCorrectAnswers"}, {"title", c.title}, {"image", c.image},
                      {"questions", R"([["label","a"]])"}, {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  ASSERT_NE(q->getTitleNode(), nullptr);
  // The title node may hold other children, such as its background, so the label is picked by its
  // type. If there were several, the last one would be kept.
  KivoLabelNode* label = nullptr;
  for (Node* child : q->getTitleNode()->getChildren())
    if (auto* l = dynamic_cast<KivoLabelNode*>(child)) label = l;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->layoutSceneName(), c.scene);
  EXPECT_EQ(q->hasShortTitle(), c.shortTitle);
  EXPECT_EQ(label->getString(), c.title);
}

// The cases keep just the pointer from c_str(), so this string has to outlive them. At namespace
// scope it lasts until the program ends; a temporary would leave the cases with a dangling
// pointer.
const std::string kLongTitle =
    "Relie chaque animal de la ferme à son petit, puis dis à voix haute le nom de chacun d'eux.";

INSTANTIATE_TEST_SUITE_P(
    Question, QuestionTitles,
    ::testing::Values(TitleCase{"tall", "tall.png", "Le chat", "question:titlelabelshort", true},
                      TitleCase{"tallLong", "tall.png", kLongTitle.c_str(), "question:titlelabel", false},
                      TitleCase{"wide", "wide.png", "Le chat", "question:titlelabel", false},
                      TitleCase{"none", "", "Le chat", "question:titlelabel", false}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// Tests both sides of the limit. The stored index counts from 0 and the label from 1, so 998 shows
// as 999 at full size and 999 shows as 1000 at half size.
TEST_F(QuestionTest, NumbersFrom1000ShowAtHalfTheFontSize) {
  bootQuestion();
  // Returns the first label among the direct children of the navigation bar, or null when there is
  // none.
  auto numberLabel = [](const Question* q) -> KivoLabelNode* {
    for (Node* child : q->getNavigationBar()->getChildren())
      if (auto* l = dynamic_cast<KivoLabelNode*>(child)) return l;
    return nullptr;
  };
  const std::string questions = R"([["label","a"]])";
  // Has to be set before the question is opened, because the number label takes its text from it
  // while the question is built.
  Application::currentQuestion = 998;
  Question* q = open({{"type", "MarkCorrectAnswers"}, {"questions", questions}, {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  ASSERT_NE(numberLabel(q), nullptr);
  EXPECT_EQ(numberLabel(q)->getString(), "999/0");
  // Keeps the size as a number and not the label, since opening the next question replaces this
  // one.
  const float full = numberLabel(q)->textLabel()->getFontSize();

  Application::currentQuestion = 999;
  q = open({{"type", "MarkCorrectAnswers"}, {"questions", questions}, {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(numberLabel(q)->getString(), "1000/0");
  EXPECT_FLOAT_EQ(numberLabel(q)->textLabel()->getFontSize(), full / 2);
}

// Presses the banner in both states of registration. The button's layout name tells which of the
// two was built, and the pushed scene tells where the press led.
TEST_F(QuestionTest, TheBannerOffersTheInfoPageOnceRegistered) {
  bootQuestion();
  // Looks through the question's direct children and returns the first button, so a button deeper
  // in the tree is not mistaken for the banner.
  auto banner = [](const Question* q) -> KivoButton* {
    for (Node* child : q->getChildren())
      if (auto* b = dynamic_cast<KivoButton*>(child)) return b;
    return nullptr;
  };
  Question* q = open({{"type", "Review"}, {"questions", "Lis."}});
  ASSERT_NE(banner(q), nullptr);
  EXPECT_EQ(banner(q)->layoutElementName(), "banner");
  // Calls the delegate method directly with the button's name. The handler gets neither a button
  // nor a touch, so it has to work from the name alone.
  q->touchFinished("banner", nullptr, nullptr);
  engine::Scene* pushed = KivoDirector::currentScene();
  // The page is looked up under tag 1 of the pushed scene, then checked by type. A missing scene
  // gives null here, and so fails the assertion below without a crash.
  auto* form = dynamic_cast<KivoForms*>(pushed ? pushed->getChildByTag(1) : nullptr);
  ASSERT_NE(form, nullptr) << "the sign-up form is pushed";
  EXPECT_EQ(form->getKind(), 2);
  EXPECT_EQ(form->getValue(), 1);

  // Stored before the next question is opened, since the banner is chosen while a question is
  // built.
  UserDefault::instance().setIntegerForKey("isRegistered", 1);
  q = open({{"type", "Review"}, {"questions", "Lis."}});
  EXPECT_EQ(banner(q)->layoutElementName(), "banner2");
  q->touchFinished("banner2", nullptr, nullptr);
  pushed = KivoDirector::currentScene();
  auto* page = dynamic_cast<PreschoolInfoCat*>(pushed ? pushed->getChildByTag(1) : nullptr);
  ASSERT_NE(page, nullptr) << "the information page is pushed";
  EXPECT_EQ(page->getPageName(), "info");
}

// --- damaged dictionaries ---------------------------------------------------------------------

struct DamagedCase {
  const char* name;
  // Type, question text and answer in dictionary form. They are std::string and not const char*
  // because some rows build their text at run time, and a pointer into such a temporary would
  // dangle.
  std::string type, questions, answer;
  // The default lets rows that need no picture leave it out. Likewise, a row that gives no tags
  // expects no field to be built.
  std::string image = "";
  std::vector<int> tags = {};  // the field tags built
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// Builds a JSON array of n draggable labels with distinct texts. For n = 2 it gives
// [["draglabel","m0"],["draglabel","m1"]], and for 0 an empty array.
std::string definitions(int n) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + R"(["draglabel","m)" + std::to_string(i) + R"("])";
  return out + "]";
}
// The expected tags of n fields without gaps: 3 gives 200, 201, 202, and 100 gives 200 to 299.
std::vector<int> tagsFrom200(int n) {
  std::vector<int> tags;
  for (int i = 0; i < n; ++i) tags.push_back(200 + i);
  return tags;
}

// Three kinds of damage meet here. Text of the wrong shape builds nothing. A refused entry leaves
// a gap, so the entries at 1 and 2 are skipped and the fourth keeps tag 203. Numbers out of range
// are cut or refused: 130 definitions stop after 100 fields, and copy counts of [100,100] or
// [-5,2] leave the box alone.
const DamagedCase kDamaged[] = {
    {"badJson", "MarkCorrectAnswers", R"([["label","a"],)", "[0]"},
    {"objectForAnArray", "PutInOrder", R"({"a":1})", "[0]"},
    {"arrayForAnObject", "PutInBox", R"([["box","a"]])", "[0]"},
    {"emptyArrays", "PutInBox", R"({"boxes":[],"questions":[]})", "[]"},
    {"emptyDefinitions", "MarkCorrectWords", "[]", "[0]"},
    {"emptyConnectColumns", "ConnectItems", "[[],[]]", "[]"},
    {"oneConnectColumn", "ConnectItems", R"([[["labelLeft","a"]]])", "[0]"},
    {"emptyFormat", "PutOnPlace", R"({"format":[],"questions":[]})", "[]"},
    {"emptyDomino", "Domino", R"({"format":[],"questions":[]})", "[0]"},
    {"fivePuzzlePieces", "Puzzle", R"([["image","a.png"],["image","b.png"],["image","c.png"],["image","d.png"],["image","e.png"]])",
     "[0,1,2,3,4]"},
    {"aRefusedDefinitionKeepsTheIndexes", "MarkCorrectAnswers", R"([["label","a"],["label"],7,["label","c"]])", "[0]",
     "", {200, 203}},
    {"130Definitions", "PutInOrder", definitions(130), "[0]", "", tagsFrom200(100)},
    {"lengthMinusOne", "TypeOnKeyboard", "", R"(["chat",-1])"},
    {"lengthAMillion", "TypeOnKeyboard", "", R"(["chat",1000000])"},
    {"lengthNotANumber", "TypeOnKeyboard", "", R"(["chat","4"])"},
    {"tooManyCopies", "PutInBlackHoleBox", R"({"boxes":[["box","A"]],"questions":["draglabel","x"]})", "[100,100]", "",
     {200}},
    {"negativeCopies", "PutInBlackHoleBox", R"({"boxes":[["box","A"]],"questions":["draglabel","x"]})", "[-5,2]", "",
     {200}},
    {"pictureOutsideTheContent", "MarkCorrectAnswers", R"([["label","a"]])", "[0]", "../x.png", {200}},
    {"absolutePicture", "MarkCorrectAnswers", R"([["label","a"]])", "[0]", "/etc/x.png", {200}},
    {"noType", "", R"([["label","a"]])", "[0]"},
};

class DamagedQuestions : public QuestionTest, public ::testing::WithParamInterface<DamagedCase> {};

// The question must still open, with exactly the listed tags. Afterwards it is put through layout,
// resuming, clearing and judging, since those methods walk the fields and the order list and have
// to cope with none at all.
TEST_P(DamagedQuestions, BuildWhatTheyCanAndNothingElse) {
  const DamagedCase& c = GetParam();
  bootQuestion();
  // The math flag is set while the title is plain text and no JSON definition, so each case tests
  // a damaged title as well.
  Question* q = open({{"type", c.type}, {"title", "Titre"}, {"questions", c.questions}, {"answer", c.answer},
                      {"image", c.image}, {"math", "1"}});
  ASSERT_NE(q, nullptr);
  std::vector<int> tags;
  for (PreschoolField* f : fieldsOf(q)) tags.push_back(f->getTag());
  EXPECT_EQ(tags, c.tags);
  // The order list must cover the fields that were built, because it is read by index. It may be
  // longer, for example where a refused entry leaves a gap.
  EXPECT_GE(q->getOrderList().size(), tags.size());
  // It lays out, runs and goes without a fault.
  q->renderPositions();
  q->resumeKivoNode();
  q->clearQuestions();
  step(1);
  q->checkAnswers();
  step(1);
}

// The row names are used as test names without filtering, so a new row's name must consist of
// letters, digits and underscores and differ from the others.
INSTANTIATE_TEST_SUITE_P(Question, DamagedQuestions, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// Tries one good name and three that lead out of the content folders. A refused name must still
// give a picture box with a picture in it, only of size zero, so that code reading the box needs
// no special case.
TEST_F(QuestionTest, PicturesFromCourseDataStayInsideTheContentFolders) {
  bootQuestion();
  writeRgbaPicture("content/sub/chat.png", 120, 60, [](int, int) { return Color4B(1, 2, 3, 255); });
  struct Case {
    const char* image;
    // Decides whether exactly one refusal is logged or none.
    bool refused;
    Size shown;
  };
  // The last name goes down one folder and up two, so it ends outside even though it starts with a
  // valid folder. A check of the first characters alone would let it through.
  for (const Case& c : {Case{"sub/chat.png", false, Size(120, 60)}, Case{"../chat.png", true, Size()},
                        Case{"/tmp/chat.png", true, Size()}, Case{"sub/../../chat.png", true, Size()}}) {
    SCOPED_TRACE(c.image);
    // Emptied on each pass, because the count of refusals below is exact and would otherwise
    // include those of earlier names.
    logLines.clear();
    Question* q = open({{"type", "Review"}, {"title", "Titre"}, {"image", c.image}, {"questions", "Lis."}});
    ASSERT_NE(q, nullptr);
    ASSERT_NE(q->getPictureBox(), nullptr);
    ASSERT_NE(q->getPictureBox()->getPicture(), nullptr);
    EXPECT_EQ(q->getPictureBox()->getPicture()->getContentSize(), c.shown);
    EXPECT_EQ(logsContaining("refused the picture name"), c.refused ? 1u : 0u);
    EXPECT_FALSE(q->hasShortTitle()) << "an empty picture is not tall";
  }
}

// With the math flag the title is a JSON definition, here of type imagetitle. Both names must give
// a title panel with a picture node; the size of that node shows whether the file was loaded.
TEST_F(QuestionTest, AMathTitleShowsItsPictureUnlessTheNameLeavesTheContent) {
  bootQuestion();
  writeRgbaPicture("titre.png", 300, 100, [](int, int) { return Color4B(1, 2, 3, 255); });
  struct Case {
    const char* name;
    bool shown;
  };
  for (const Case& c : {Case{"titre.png", true}, Case{"../titre.png", false}}) {
    SCOPED_TRACE(c.name);
    // For titre.png this gives ["imagetitle","titre.png"], the same form as a field definition.
    Question* q = open({{"type", "Review"}, {"math", "1"}, {"title", std::string(R"(["imagetitle",")") + c.name + "\"]"},
                        {"questions", "Lis."}});
    ASSERT_NE(q, nullptr);
    ASSERT_NE(q->getTitleNode(), nullptr);
    auto* panel = dynamic_cast<KivoSpriteNode*>(q->getTitleNode());
    ASSERT_NE(panel, nullptr);
    // The panel is itself drawn by a sprite, which is skipped in the loop. What is left is the
    // picture of the title.
    Sprite* picture = nullptr;
    for (Node* child : panel->getChildren())
      if (auto* s = dynamic_cast<Sprite*>(child); s && s != panel->sprite()) picture = s;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getContentSize().width > 0, c.shown);
    // The definition must not appear as text either, so no child of the title may be a label.
    for (Node* child : q->getTitleNode()->getChildren()) EXPECT_EQ(dynamic_cast<KivoLabelNode*>(child), nullptr);
  }
}

// --- the overlay, the keyboard and leaving -----------------------------------------------------

// Counts what reaches it from the keyboard.
class CountingQuestion : public Question {
 public:
  // Counts first and then passes the call on, so the question behaves just like the real class.
  // The same holds for the method below.
  void keyboardEnded() override {
    ++ended;
    Question::keyboardEnded();
  }
  void keyboardTyped(const std::vector<std::string>& typed, int index) override {
    ++typed_;
    Question::keyboardTyped(typed, index);
  }
  int ended = 0, typed_ = 0;
};

class QuestionLeaving : public QuestionTest {
 protected:
  // A typing question set up as the player does: the keyboard's type, length and delegate.
  RefPtr<CountingQuestion> typingQuestion() {
    RefPtr<PlistDictionary> d =
        dictionaryOf({{"type", "TypeOnKeyboard"}, {"answer", R"(["1234",4,["1","2","3","4"]])"}, {"clue", "Un indice"}});
    // The autorelease pool and the returned pointer both refer to the question. A test that wants
    // to see it destroyed has to drain the pool as well as let go of its own pointer.
    RefPtr<CountingQuestion> q = createAutoreleasedWith<CountingQuestion>(
        [&](CountingQuestion& c) { return c.init(player.get(), &buttons, d.get(), sound.get()); });
    if (!q) return nullptr;
    // The keyboard is set up before the question is added to the player, because entering the
    // scene is what brings it up, and by then it must know its type, length and delegate.
    keyboard()->setType(true);
    keyboard()->setLength(4);
    keyboard()->setDelegate(q.get());
    q->setKeyboard(keyboard());
    player->addChild(q.get());
    // Half a second for the keyboard to finish sliding in, so that tests can rely on it being
    // visible.
    step(0.5f);
    return q;
  }
};

// A keyboard that kept its delegate would call into a question that has left, or been freed. The
// first pass keeps the question alive and compares counters; the second destroys it, so that a
// stale pointer would be followed into freed memory.
TEST_F(QuestionLeaving, WithTheKeyboardUpThenAHideTheGoneQuestionIsNotCalled) {
  bootQuestion();
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "exited");
    RefPtr<CountingQuestion> q = typingQuestion();
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(keyboard()->isKeyboardVisible()) << "a typing question shows the keyboard on enter";
    q->removeFromParent();
    // Read after the exit, so calls made while the question was leaving do not count, only later
    // ones.
    const int endedBefore = q->ended, typedBefore = q->typed_;
    // A weak pointer does not keep the question alive. It turning null is the proof that the
    // object is really gone and that the second pass tests what it claims to.
    WeakPtr<PreschoolFieldDelegate> handle(q.get());
    if (destroyed) {
      q = nullptr;
      // The pool still holds a reference from the question's creation. Without draining it the
      // object would live on and the assertion below would fail.
      AutoreleasePool::current().drain();
      ASSERT_EQ(handle.get(), nullptr);
    }
    EXPECT_EQ(keyboard()->getDelegate(), nullptr);
    // Hiding and showing again are the moments at which the keyboard would report to its delegate.
    // The steps after them give the animations time to end, in case the report comes late.
    keyboard()->hideKeyboard();
    step(1);
    keyboard()->showKeyboard(0);
    step(0.5f);
    if (q) {
      EXPECT_EQ(q->ended, endedBefore);
      EXPECT_EQ(q->typed_, typedBefore);
    }
    // Leaves the keyboard down for the next pass, which asserts that the new question brings it up
    // by itself.
    keyboard()->hideKeyboard();
    step(1);
  }
}

// The keyboard and the overlay's buttons are shared by successive questions. An exiting question
// may clear a delegate just where it still points to itself; clearing without looking would cut
// off the question that has already entered.
TEST_F(QuestionLeaving, AnExitLeavesWhatTheNextQuestionHasTakenAlready) {
  bootQuestion();
  fillOverlay();
  RefPtr<CountingQuestion> first = typingQuestion();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(menu->getClueButton()->getDelegate(), static_cast<KivoButtonDelegate*>(first.get()));
  // The next question enters before the first one exits, as a transition does.
  RefPtr<CountingQuestion> second = typingQuestion();
  ASSERT_NE(second, nullptr);
  // The first question leaves while the second one owns the delegates, so all four must be
  // unchanged after this.
  first->removeFromParent();
  EXPECT_EQ(keyboard()->getDelegate(), static_cast<PreschoolKeyboardDelegate*>(second.get()));
  EXPECT_EQ(menu->getClueButton()->getDelegate(), static_cast<KivoButtonDelegate*>(second.get()));
  EXPECT_EQ(menu->getExplanationButton()->getDelegate(), static_cast<KivoButtonDelegate*>(second.get()));
  EXPECT_EQ(menu->getExplanationPanel()->getCloseButton()->getDelegate(), static_cast<KivoButtonDelegate*>(second.get()));

  // Now the owner itself leaves, and the same four delegates must become null. This rules out an
  // exit that passes the first half by never clearing anything.
  second->removeFromParent();
  EXPECT_EQ(keyboard()->getDelegate(), nullptr);
  EXPECT_EQ(menu->getClueButton()->getDelegate(), nullptr);
  EXPECT_EQ(menu->getExplanationButton()->getDelegate(), nullptr);
  EXPECT_EQ(menu->getExplanationPanel()->getCloseButton()->getDelegate(), nullptr);
}

// The question object is kept and not rebuilt, so what it gave up on exit has to be taken again on
// enter and not just once at creation.
TEST_F(QuestionLeaving, ComingBackFromAPagePushedOverItTakesTheKeyboardAndButtonsAgain) {
  bootQuestion();
  fillOverlay();
  RefPtr<CountingQuestion> q = typingQuestion();
  ASSERT_NE(q, nullptr);
  // Exit and enter are called directly, which is what happens to a question when a page is pushed
  // over it and popped again. It stays a child of the player throughout.
  q->onExit();
  ASSERT_EQ(keyboard()->getDelegate(), nullptr);
  q->onEnter();
  EXPECT_EQ(keyboard()->getDelegate(), static_cast<PreschoolKeyboardDelegate*>(q.get()));
  EXPECT_EQ(menu->getClueButton()->getDelegate(), static_cast<KivoButtonDelegate*>(q.get()));
  EXPECT_EQ(menu->getExplanationPanel()->getCloseButton()->getDelegate(), static_cast<KivoButtonDelegate*>(q.get()));
}

// Entering sets the overlay for the new question. The clue button depends on the dictionary, the
// explanation button starts hidden, and a question that needs no typing puts the keyboard away.
TEST_F(QuestionTest, OnEnterTheClueShowsOnlyWithAClueAndOtherKindsHideTheKeyboard) {
  bootQuestion();
  fillOverlay();
  // Brought up beforehand, so that finding it hidden later proves that the question did it.
  keyboard()->showKeyboard(0);
  step(0.5f);
  Question* q = open({{"type", "MarkCorrectAnswers"}, {"questions", R"([["label","a"]])"}, {"answer", "[0]"},
                      {"clue", "Regarde bien"}});
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(menu->getClueButton()->isVisible());
  EXPECT_FALSE(menu->getExplanationButton()->isVisible());
  EXPECT_FALSE(keyboard()->isKeyboardVisible());
  EXPECT_EQ(q->getClueButton(), menu->getClueButton());

  // The same question without a clue. The button was visible a moment ago, so it has to be hidden
  // actively and not just left alone.
  q = open({{"type", "MarkCorrectAnswers"}, {"questions", R"([["label","a"]])"}, {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(menu->getClueButton()->isVisible());
}

// The question reaches the keyboard, buttons and panel through the overlay. With no overlay each
// of these is missing, and every handler has to do without them; most of the calls here need only
// return.
TEST_F(QuestionTest, WithoutTheOverlaysPartsEveryButtonIsSkipped) {
  bootQuestion();
  // Taken away before the question is opened, so that building and entering are tested without it
  // too, and not just the button presses.
  director().setNotificationNode(nullptr);
  Question* q = open({{"type", "TypeOnKeyboard"}, {"answer", R"(["12",2,["1","2"]])"}, {"clue", "x"},
                      {"explanation", "y"}});
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->getKeyboard(), nullptr);
  for (const char* name : {"clue", "clueinfo", "clueicon", "explanationicon", "close", "close-button", "other"})
    q->touchFinished(name, nullptr, nullptr);
  // Judging works on the question's own state, so it must still mark the question as answered with
  // nothing around it to show that.
  q->checkAnswers();
  EXPECT_TRUE(q->isAnswered());
  q->placeQuestionNodeCallerAboveKeyboard(q->fieldAt(0));
  step(1);
  // Puts the overlay back in place for whatever runs after these steps.
  director().setNotificationNode(menu.get());
}

struct ButtonCase {
  const char* name;
  // Which of the two buttons is visible before the press. It matters because a press that comes
  // from a hidden button must do nothing.
  bool clueShown, explanationShown;
  const char* openAs;  // "" closed
  const char* press;
  // The name of the text open afterwards, or empty for a closed panel. The two flags that follow
  // are the expected visibility of the clue and explanation buttons.
  const char* expectOpen;
  bool expectClue, expectExplanation;
  // Last and with a default, so that only the rows about a missing explanation text have to give
  // it.
  const char* explanation = "La réponse";
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class QuestionButtons : public QuestionTest, public ::testing::WithParamInterface<ButtonCase> {};

// Puts the overlay in the row's starting state, presses one button by name and compares the state
// after it. A text and its button take turns: while the clue is open its button is hidden, and
// closing brings it back.
TEST_P(QuestionButtons, OpenAndCloseThePanelAndToggleTheButtons) {
  const ButtonCase& c = GetParam();
  bootQuestion();
  fillOverlay();
  Question* q = open({{"type", "Review"}, {"questions", "Lis."}, {"clue", "Un indice"}, {"explanation", c.explanation}});
  ASSERT_NE(q, nullptr);
  FoliaExplanation* panel = menu->getExplanationPanel();
  // Has to come after opening the question, since entering sets the visibility of both buttons
  // itself and would overwrite the row's state.
  menu->getClueButton()->setVisible(c.clueShown);
  menu->getExplanationButton()->setVisible(c.explanationShown);
  // Opens the panel directly and not by a press, so the button visibility set above is kept.
  if (*c.openAs) panel->open(c.openAs);
  q->touchFinished(c.press, nullptr, nullptr);
  EXPECT_EQ(panel->getOpenName(), c.expectOpen);
  EXPECT_EQ(menu->getClueButton()->isVisible(), c.expectClue);
  EXPECT_EQ(menu->getExplanationButton()->isVisible(), c.expectExplanation);
}

// The last rows show how the two close names differ. Closing the explanation with close brings its
// button back when there is a text and leaves it hidden when there is none; close-button shows it
// in both cases. An unknown name changes neither the panel nor the buttons.
INSTANTIATE_TEST_SUITE_P(
    Question, QuestionButtons,
    ::testing::Values(ButtonCase{"clueOpensTheClue", true, false, "", "clue", "clue", false, false},
                      ButtonCase{"clueinfoOpensTheClue", true, false, "", "clueinfo", "clue", false, false},
                      ButtonCase{"aHiddenClueButtonDoesNothing", false, false, "", "clue", "", false, false},
                      ButtonCase{"clueiconOverTheExplanation", true, false, "explanation", "clueicon", "clue", false, true},
                      ButtonCase{"explanationiconOverTheClue", false, true, "clue", "explanationicon", "explanation", true,
                                 false},
                      ButtonCase{"aHiddenExplanationButtonDoesNothing", false, false, "", "explanationicon", "", false,
                                 false},
                      ButtonCase{"closeTheClue", false, false, "clue", "close", "", true, false},
                      ButtonCase{"closeTheExplanation", false, false, "explanation", "close", "", false, true},
                      ButtonCase{"closeAnExplanationWithoutText", false, false, "explanation", "close", "", false, false,
                                 ""},
                      ButtonCase{"closeButtonShowsTheExplanationButton", false, false, "explanation", "close-button", "",
                                 false, true, ""},
                      ButtonCase{"anUnknownNameIsIgnored", true, true, "clue", "zoomin", "clue", true, true}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

struct NextCase {
  const char* type;
  const char* questions;
  // True for the kinds without a right or wrong answer, where the arrow goes straight to the next
  // question. For the others the first press judges the answer.
  bool movesOn;
};
void PrintTo(const NextCase& c, std::ostream* os) { *os << c.type; }

class QuestionNextArrow : public QuestionTest, public ::testing::WithParamInterface<NextCase> {};

// The two outcomes exclude each other. Moving on presses next in the navigation and gives the
// overlay up without marking the question as answered; judging marks it, hides the keyboard and
// keeps the buttons, which may still be needed.
TEST_P(QuestionNextArrow, MovesOnWhereAllowedAndJudgesOtherwise) {
  const NextCase& c = GetParam();
  bootQuestion();
  fillOverlay();
  Question* q = open({{"type", c.type}, {"questions", c.questions}, {"answer", "[1]"}, {"clue", "Un indice"}});
  ASSERT_NE(q, nullptr);
  // Shown here so that the judging branch has a keyboard to hide.
  keyboard()->showKeyboard(0);
  step(0.5f);
  // Pressing the arrow must not change the verdict, so it is read before and compared after. It is
  // true for the kinds that move on and false for the one with an unmarked answer.
  const bool before = q->isSuccessful();
  q->checkAnswers();
  // The move to the next question is observed through its log line, which has to appear exactly
  // once or not at all.
  EXPECT_EQ(logsContaining("button pressed navigation:next next"), c.movesOn ? 1u : 0u);
  EXPECT_EQ(q->isAnswered(), !c.movesOn);
  EXPECT_EQ(q->isSuccessful(), before) << "the verdict is the current one";
  if (c.movesOn) {
    EXPECT_FALSE(menu->getClueButton()->isVisible());
    EXPECT_FALSE(menu->getExplanationButton()->isVisible());
    EXPECT_EQ(menu->getClueButton()->getDelegate(), nullptr);
    EXPECT_EQ(menu->getExplanationPanel()->getCloseButton()->getDelegate(), nullptr);
  } else {
    EXPECT_FALSE(keyboard()->isKeyboardVisible());
    EXPECT_EQ(menu->getClueButton()->getDelegate(), static_cast<KivoButtonDelegate*>(q));
  }
}

INSTANTIATE_TEST_SUITE_P(Question, QuestionNextArrow,
                         ::testing::Values(NextCase{"Review", "Lis.", true},
                                           NextCase{"WeightQuestions", R"([["label","a"],["label","b"]])", true},
                                           NextCase{"MarkCorrectAnswers", R"([["label","a"],["label","b"]])", false}),
                         [](const ::testing::TestParamInfo<NextCase>& info) { return std::string(info.param.type); });

// Sixty fields carry the tags 200 to 259, so the last ten lie beyond the range that clearing and
// disabling go through. The test pins that limit for both methods at once.
TEST_F(QuestionTest, ClearingAndDisablingReachTheFields200To249Only) {
  bootQuestion();
  Question* q = open({{"type", "MarkCorrectWords"}, {"questions", definitions(60)}, {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  const std::vector<PreschoolField*> fields = fieldsOf(q);
  ASSERT_EQ(fields.size(), 60u);
  // All fields are checked first, so a field that is still checked afterwards was not reached.
  for (PreschoolField* f : fields) f->setCheck(true);
  q->clearQuestions();
  q->disableQuestions();
  EXPECT_TRUE(q->isAnswered());
  for (PreschoolField* f : fields) {
    // The tags 200 to 249 must be unchecked and disabled, and 250 to 259 still checked and
    // enabled. The two expectations are therefore opposites of each other.
    const bool reached = f->getTag() <= 249;
    EXPECT_EQ(f->getCheck(), !reached) << "tag " << f->getTag();
    EXPECT_EQ(f->isDisabled(), reached) << "tag " << f->getTag();
  }
}

// The offset is applied only when both of its parts differ from zero. An offset of (10, 20) moves
// the field by that much, while (10, 0) and (0, 20) are dropped entirely and leave it right under
// the finger.
TEST_F(QuestionTest, AFollowedFieldGoesUnderTheFingerShiftedOnlyByAFullOffset) {
  bootQuestion();
  Question* q = open({{"type", "PutInOrder"}, {"questions", R"([["draglabel","un"]])"}, {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  PreschoolField* f = q->fieldAt(0);
  Touch touch;
  touch.begin(Vec2(300, 200));
  // Touches are in screen coordinates and field positions in those of the question node, so the
  // expected point is converted first.
  const Vec2 under = q->getQuestionNode()->convertToNodeSpace(Vec2(300, 200));
  struct Case {
    Vec2 offset, expected;
  };
  for (const Case& c : {Case{Vec2(10, 20), under + Vec2(10, 20)}, Case{Vec2(10, 0), under}, Case{Vec2(0, 20), under}}) {
    q->moveMe(f->getTag(), &touch, c.offset);
    EXPECT_FLOAT_EQ(f->getPosition().x, c.expected.x);
    EXPECT_FLOAT_EQ(f->getPosition().y, c.expected.y);
  }
  // A tag without a field and a missing touch are both harmless: these calls need only return.
  q->moveMe(299, &touch, Vec2());  // no such field
  q->moveMe(f->getTag(), nullptr, Vec2());
}

// The question is lifted by as much as the field needs to clear the keyboard, and never lowered.
// The expected lift is the keyboard's height plus the field's height minus the field's screen
// position, or 0 if that is negative.
TEST_F(QuestionTest, AFieldUnderTheKeyboardLiftsTheQuestionAndOneAboveItDoesNot) {
  bootQuestion();
  Question* q = open({{"type", "MarkCorrectAnswers"}, {"questions", R"([["label","a"]])"}, {"answer", "[0]"}});
  ASSERT_NE(q, nullptr);
  q->setKeyboard(keyboard());
  // Lets any movement from opening end, so that the position read next is the resting place.
  step(1);
  const Vec2 home = q->getPosition();
  ASSERT_EQ(home, q->getHomePosition());
  PreschoolField* f = q->fieldAt(0);
  const float keyboardTop = keyboard()->actualHeight();
  struct Case {
    float screenY;  // where the field's position stands on the screen
    float lift;
  };
  const float h = f->worldBoundingBox().size.height;
  // With the field 50 above the limit the formula gives -50, so no lift. With it 30 below the
  // limit the lift is 30. The last case puts the field near the bottom of the screen, where nearly
  // the whole height is needed.
  for (const Case& c : {Case{keyboardTop + h + 50, 0}, Case{keyboardTop + h - 30, 30}, Case{20, keyboardTop + h - 20}}) {
    SCOPED_TRACE(c.screenY);
    // Converted anew on each pass, which works because the previous pass ended with the question
    // back at its place. With the question still lifted, the local point would come out too low.
    const Vec2 local = f->getParent()->convertToNodeSpace(Vec2(300, c.screenY));
    f->setPosition(local);
    q->placeQuestionNodeCallerAboveKeyboard(f);
    // Long enough for the movement to finish. Measured earlier, the position would be somewhere on
    // the way.
    step(0.6f);
    EXPECT_NEAR(q->getPosition().y - home.y, c.lift, 0.5f);
    q->normalizeQuestionNode();
    step(0.6f);
    EXPECT_NEAR(q->getPosition().y, home.y, 0.01f) << "back at its place";
  }
}

// The first layout gives every item its place. Later ones, for instance after a page was shown
// over the question, must not pull items out of the boxes the child has put them in.
TEST_F(QuestionTest, ALaterLayoutMovesBackOnlyTheItemsInNoBox) {
  bootQuestion();
  Question* q = open({{"type", "PutInBox"},
                      {"questions", R"({"boxes":[["box","A"]],"questions":[["draglabel","un"],["draglabel","deux"]]})"},
                      {"answer", "[0,0]"}});
  ASSERT_NE(q, nullptr);
  // Opening has already laid the question out once, so the call further down counts as a later
  // layout.
  EXPECT_FALSE(q->isFirstRender());
  PreschoolField* box = q->fieldAt(0);
  PreschoolField* inBox = q->fieldAt(1);
  PreschoolField* loose = q->fieldAt(2);
  const Vec2 loosePlace = loose->getPosition();
  inBox->moveInside(box, 0.0f, 0);
  step(1);
  // Read after the move into the box has ended. The later layout must leave it exactly here, so it
  // is compared without tolerance, while the loose item has to return to within a hundredth.
  const Vec2 boxed = inBox->getPosition();
  // Moved away without entering a box, as when a drag is dropped on empty space.
  loose->setPosition(loosePlace + Vec2(150, 90));
  q->renderPositions();
  step(1);
  EXPECT_NEAR(loose->getPosition().x, loosePlace.x, 0.01f);
  EXPECT_NEAR(loose->getPosition().y, loosePlace.y, 0.01f);
  EXPECT_EQ(inBox->getPosition(), boxed);
}

// A long text is shown in a scroll view. The test goes from the view to its container and on to
// the label, and checks that none of the text is cut and that reading starts at the first line.
TEST_F(QuestionTest, AReviewShowsItsWholePageFromTheTop) {
  bootQuestion();
  std::string page;
  while (page.size() < 5000) page += "Le renard court dans la forêt et cherche son terrier avant la nuit. ";
  Question* q = open({{"type", "Review"}, {"questions", page}});
  ASSERT_NE(q, nullptr);
  ScrollView* view = nullptr;
  for (Node* child : q->getQuestionNode()->getChildren())
    if (auto* v = dynamic_cast<ScrollView*>(child)) view = v;
  ASSERT_NE(view, nullptr);
  const Size node = q->getQuestionNode()->getContentSize();
  EXPECT_FLOAT_EQ(view->getViewSize().width, node.width * 0.9f);
  EXPECT_FLOAT_EQ(view->getViewSize().height, node.height);
  Node* pageNode = view->getContainer();
  ASSERT_NE(pageNode, nullptr);
  // If the page were no taller than the view there would be nothing to scroll, and the check of
  // the offset at the end would prove little.
  EXPECT_GT(pageNode->getContentSize().height, view->getViewSize().height) << "the whole text, taller than the view";
  KivoLabelNode* label = nullptr;
  for (Node* child : pageNode->getChildren())
    if (auto* l = dynamic_cast<KivoLabelNode*>(child)) label = l;
  ASSERT_NE(label, nullptr);
  // The label must be at least as tall as the text it draws, or the last lines would be clipped.
  // Half a unit allows for rounding.
  EXPECT_GE(label->getContentSize().height + 0.5f, label->textLabel()->getTextSize().height);
  // Its top at the view's top.
  EXPECT_FLOAT_EQ(view->getContentOffset().y + pageNode->getContentSize().height, view->getViewSize().height);
}

// Checks the state written for a question nobody has touched. The answer is [1,0], yet the list
// must read 0, 1, which shows that the dump gives the current order and not the solution.
TEST_F(QuestionTest, TheDumpCarriesTheQuestionsState) {
  bootQuestion();
  Question* q = open({{"type", "PutInOrder"}, {"questions", R"([["draglabel","un"],["draglabel","deux"]])"},
                      {"answer", "[1,0]"}});
  ASSERT_NE(q, nullptr);
  auto dump = dumpOf(q);
  ASSERT_NE(dump, nullptr);
  EXPECT_STREQ(cJSON_GetObjectItem(dump.get(), "type")->valuestring, "PutInOrder");
  for (const char* key : {"success", "answered", "touched"}) EXPECT_TRUE(cJSON_IsFalse(cJSON_GetObjectItem(dump.get(), key))) << key;
  EXPECT_STREQ(cJSON_GetObjectItem(dump.get(), "answerText")->valuestring, "");
  const cJSON* order = cJSON_GetObjectItem(dump.get(), "orderList");
  ASSERT_TRUE(cJSON_IsArray(order));
  EXPECT_EQ(cJSON_GetArraySize(order), 2);
  EXPECT_EQ(cJSON_GetArrayItem(order, 1)->valueint, 1);
  EXPECT_EQ(cJSON_GetObjectItem(dump.get(), "chosenWeight")->valueint, 0);
  EXPECT_EQ(cJSON_GetObjectItem(dump.get(), "placed")->valueint, 0);
  EXPECT_EQ(cJSON_GetObjectItem(dump.get(), "outside")->valueint, 2);
}

// --- the shipped course at every device preset ------------------------------------------------

// The devices the application is shown on (the host's presets).
struct Preset {
  const char* name;
  float width, height;
  int dpi;
};
// Gives the preset's name in failure messages, as for the other parameter structs.
void PrintTo(const Preset& p, std::ostream* os) { *os << p.name; }

// The build's content, beside the folder of the test programs (<build>/tests/ and <build>/content/).
std::string shippedContent() {
  std::error_code failed;
  // This link points to the running program on Linux. The path is found from there and not from
  // the working directory, so the tests can be started from anywhere.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  // An empty string stands for failure; the test asserts on it before it uses the path.
  if (failed) return "";
  // Two steps up from <build>/tests/program give <build>, and content lies beside tests. The
  // trailing slash is needed because file names are appended directly.
  return (program.parent_path().parent_path() / "content").string() + "/";
}

// Each question of the course the preset reads, opened as the course opens it: over the home
// screen (whose menu overlay holds the keyboard), launched afresh on the shipped content.
class ShippedCourse : public testsupport::AppTest, public ::testing::WithParamInterface<Preset> {
 protected:
  // The manual clock takes over before anything is launched, so all animations run on simulated
  // time. The log sink discards its lines, as opening the whole course would write a great many.
  void SetUp() override {
    AppTest::SetUp();
    engine::Clock::setCurrent(&clock);
    engine::setLogSink([](const std::string&) {});
    shipped = shippedContent();
  }
  // The director and the home screen go first, while the clock is still in place. The clock is a
  // member of the fixture, so the global pointer to it has to be cleared before the fixture is
  // destroyed.
  void TearDown() override {
    Director::reset();
    Home::resetState();
    engine::setLogSink(nullptr);
    engine::Clock::setCurrent(nullptr);
    AppTest::TearDown();
  }

  // Starts the application over within the same process. All global state is reset first and then
  // built up in order: resources and device, screen, search paths, layout and last the course
  // database. It runs again for each question, so none inherits anything from the one before.
  void launch() {
    const Preset& p = GetParam();
    Director::reset();
    Home::resetState();
    KivoDesigner::reset();
    resetLocalizedStrings();
    UserDefault::reset();
    // Releases objects that the old director and scenes left in the pool, before new ones are
    // created.
    AutoreleasePool::current().drain();
    Application::resetState();
    FileUtils::instance().setResourceRoot(shipped);
    // Must be set before the device is classified further down, as the classification is given
    // this density along with the frame size.
    Device::setDPI(p.dpi);
    Device::setLocale("en");
    Director& director = Director::instance();
    const Size frame(p.width, p.height);
    director.setFrameSize(frame);
    director.markHasView();
    director.setAnimationInterval(kFrame);
    director.setContentScaleFactor(1);
    Application::classifyDevice(frame, Device::getDPI());
    Application::applySearchPaths();
    // Cached textures and fonts outlive a reset. A picture loaded under other search paths could
    // otherwise be reused under the same name.
    TextureCache::instance().removeAll();
    FontCache::instance().purge();
    KivoDesigner::create(frame, Application::designSize, Application::designPositioningSize);
    Application::initiateDatabase();
  }

  // Runs whole frames at 60 a second, so one second is about 60 rounds. The clock moves before
  // each round by the same time the main loop is given, which keeps timers and animations in step.
  void advance(double seconds) {
    for (int i = 0; i < int(seconds / kFrame); ++i) {
      clock.advance(kFrame);
      Director::instance().mainLoop(float(kFrame));
    }
  }

  // The question `index` of chapter `chapter` (from 1), or null.
  Question* show(int chapter, int index) {
    // A full launch for each question is slow, but it makes the result independent of the order in
    // which questions are shown.
    launch();
    Director::instance().runWithScene(Home::scene());
    advance(1);
    // Chapters count from 0 here and from 1 in the course keys, hence the subtraction; the index
    // within the chapter counts from 0 in both. The second of home screen before it lets the
    // overlay with the keyboard settle.
    Application::loadScene("Questions", chapter - 1, index);
    advance(2);
    Question* found = nullptr;
    // A std::function, since a lambda cannot otherwise call itself by name. It searches depth
    // first and stops going down once a question is found.
    std::function<void(Node*)> walk = [&](Node* n) {
      if (!n || found) return;
      found = dynamic_cast<Question*>(n);
      for (Node* child : n->getChildren()) walk(child);
    };
    walk(Director::instance().getRunningScene());
    return found;
  }

  // The chapters of the course, in number order, each with its count of question dictionaries.
  static std::vector<std::pair<int, int>> chapters(const PlistDictionary* course) {
    std::vector<std::pair<int, int>> out;
    for (const auto& [key, value] : *course) {
      // The word chapter has 7 letters, so a key must be longer than that, start with it and go on
      // with a digit other than 0. This leaves out chapter alone, chapter0 and chapter01.
      if (key.size() <= 7 || key.compare(0, 7, "chapter") != 0 || key[7] == '0') continue;
      // Nothing but digits may follow, so chapter12 is taken and chapter1b is not. It also means
      // the conversion below always starts from a number.
      if (key.find_first_not_of("0123456789", 7) != std::string::npos) continue;
      const int n = std::stoi(key.substr(7));
      out.emplace_back(n, int(CourseDatabase::chapterQuestions(course, n)->count()));
    }
    // The dictionary's order need not be numeric, and as text 10 would come before 2. Pairs sort
    // by their first part, the chapter number.
    std::sort(out.begin(), out.end());
    return out;
  }

  // What a field shows in the question's space: its picture (a picture answer draws it around
  // its own corner), else its own box.
  static Rect shownBox(const Question* q, const PreschoolField* f) {
    // Used unless the field has a background picture with an actual size. An empty picture would
    // give a box without area, which would pass all the checks below and prove nothing.
    Rect box = f->boundingBox();
    if (const Node* picture = f->getChildByTag(PreschoolField::kBackgroundTag);
        picture && picture->getContentSize().width > 0 && picture->getContentSize().height > 0)
      box = f->nodeToParentTransform().applyToRect(picture->boundingBox());
    // Moves the box from the question node's space to the question's, the same space the title and
    // the screen rectangle are compared in.
    return q->getQuestionNode()->nodeToParentTransform().applyToRect(box);
  }

  static constexpr double kFrame = 1.0 / 60;
  engine::ManualClock clock{1700000000};
  std::string shipped;
};

// Goes through all questions of all chapters on one preset. Each visible field has to lie within
// the screen and under the title, and fields that react to a tap may not overlap, or a tap could
// pick the wrong one.
TEST_P(ShippedCourse, EveryFieldStandsOnTheScreenBelowTheTitleAndTapTargetsNeverCoverEachOther) {
  ASSERT_FALSE(shipped.empty());
  ASSERT_TRUE(std::filesystem::exists(shipped + "universal/Scenes2.plist")) << shipped;
  launch();
  ASSERT_NE(Application::db, nullptr);
  // Holds plain numbers and nothing that points into the database. That is needed because show()
  // launches again for each question and replaces the database while this list is being walked.
  const std::vector<std::pair<int, int>> course = chapters(Application::db.get());
  ASSERT_GE(course.size(), 9u) << "chapters 1 to 8 and the level test";
  int questions = 0;
  for (const auto& [chapter, count] : course) {
    for (int index = 0; index < count; ++index) {
      const std::string where = "question " + std::to_string(chapter) + ":" + std::to_string(index);
      Question* q = show(chapter, index);
      ASSERT_NE(q, nullptr) << where;
      ++questions;
      // In the question's own space, where it stands before any lift above the keyboard.
      const Rect screen(0, 0, GetParam().width, GetParam().height);
      const Node* title = q->getTitleNode();
      // Without a title the fields may use the height up to the top edge of the screen.
      const float below = title ? title->boundingBox().minY() : screen.maxY();
      std::vector<std::pair<const PreschoolField*, Rect>> targets;
      for (int i = 0; i <= Question::kLastFieldTag - Question::kFirstFieldTag; ++i) {
        const PreschoolField* f = q->fieldAt(i);
        // Gaps in the tags give null, and hidden fields cannot be in the way. A newline field just
        // breaks the row and shows nothing.
        if (!f || !f->isVisible() || f->getType() == "newline") continue;
        const Rect box = shownBox(q, f);
        const std::string what = where + " " + q->getType() + ", field " + std::to_string(f->getTag()) + " " +
                                 f->getType() + " at (" + std::to_string(box.minX()) + ", " +
                                 std::to_string(box.minY()) + ") " + std::to_string(box.size.width) + " x " +
                                 std::to_string(box.size.height);
        // Half a unit of slack on each side absorbs rounding in the layout, so a field exactly on
        // the edge does not fail.
        EXPECT_GE(box.minX(), screen.minX() - 0.5f) << what;
        EXPECT_LE(box.maxX(), screen.maxX() + 0.5f) << what;
        EXPECT_GE(box.minY(), screen.minY() - 0.5f) << what;
        EXPECT_LE(box.maxY(), below + 0.5f) << what << ", under the title from " << below;
        // Draggable fields are left out, as they may lie on each other by design, like the stacked
        // puzzle pieces. Fixed boxes take no touches and drop out by the first condition.
        if (f->isClickable() && !f->isDrag() && !f->isDisabled()) targets.emplace_back(f, box);
      }
      // What a tap chooses between: answers, words, dominoes, holes and slots.
      for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = i + 1; j < targets.size(); ++j) {
          // Neighbours may share an edge, and rounding can turn that into a thin strip, so the
          // overlap is measured by area. A strip 100 long and 0.01 wide has an area of 1 and still
          // passes.
          const Rect both = targets[i].second.intersection(targets[j].second);
          EXPECT_LE(both.size.width * both.size.height, 1.0f)
              << where << ": fields " << targets[i].first->getTag() << " and " << targets[j].first->getTag();
        }
    }
  }
  // Guards against an empty pass: if the chapters were found but held hardly any questions, the
  // loops above would check almost nothing and still succeed.
  EXPECT_GE(questions, 50);
}

// The sizes range from 800 x 480 to 1920 x 1200 and differ in density and proportions, so each
// preset can lead to another classification and layout of the same course.
INSTANTIATE_TEST_SUITE_P(Presets, ShippedCourse,
                         ::testing::Values(Preset{"tablet", 1024, 768, 160}, Preset{"tabletWide", 1024, 600, 160},
                                           Preset{"tabletHd", 1920, 1200, 320}, Preset{"phone", 960, 640, 240},
                                           Preset{"phoneHd", 1920, 1080, 440}, Preset{"phoneSmall", 800, 480, 240}),
                         [](const ::testing::TestParamInfo<Preset>& info) { return std::string(info.param.name); });

}  // namespace

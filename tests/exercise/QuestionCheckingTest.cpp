// Judging answers as the learner gives them: taps, drags and keys on a built question, each
// kind right and wrong, the corner cases of each rule, and the right answer once shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QuestionFixture.h"
#include "engine/input/Touch.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/PreschoolFieldPuzzle.h"
#include "source/exercise/PreschoolKey.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/QuestionData.h"

using namespace engine;

namespace {

// Plain pointers keep the constants below constexpr. They own nothing, so a text made at run time
// must outlive the call that reads it.
struct Entries {
  const char* type;
  const char* questions;
  const char* answer;
};

// --- the sample-like questions of each kind ------------------------------------------------------

constexpr Entries kConnect{"ConnectItems",
                           R"([[["labelLeft","un"],["labelLeft","deux"],["labelLeft","trois"]],)"
                           R"([["labelRight","2"],["labelRight","3"],["labelRight","1"]]])",
                           "[2,0,1]"};
// The format piece is field 0 and takes part in the numbering, so the answer [1,3] names the
// pieces "41" and "50".
constexpr Entries kDomino{"Domino",
                          R"({"format":[["domino","32",1]],"questions":[["domino","41",1],["domino","33",1],)"
                          R"(["domino","50",1],["domino","22",1]]})",
                          "[1,3]"};
// The boxes are fields 0 and 1 and the labels fields 2 to 5. The answer has one entry for each
// label, holding the index of its box: "chat" in box 0, "pomme" in box 1, and so on.
constexpr Entries kBox{"PutInBox",
                       R"({"boxes":[["box_1","animaux"],["box_2","fruits"]],"questions":[["draglabel","chat"],)"
                       R"(["draglabel","pomme"],["draglabel","chien"],["draglabel","poire"]],"answerPositions":[0,0,0,0]})",
                       "[0,1,0,1]"};
// The box is field 0 and the label field 1. This question and the next two differ in the code in
// "answerPositions", which says where around the box the label must be dropped, while the answer
// stays [0].
constexpr Entries kAbove{"PutAroundBox",
                         R"({"boxes":[["box","boîte"]],"questions":[["draglabel","chat"]],"answerPositions":[1]})", "[0]"};
constexpr Entries kBelow{"PutAroundBox",
                         R"({"boxes":[["box","boîte"]],"questions":[["draglabel","chat"]],"answerPositions":[2]})", "[0]"};
constexpr Entries kInside{"PutAroundBox",
                          R"({"boxes":[["box","boîte"]],"questions":[["draglabel","chat"]],"answerPositions":[0]})", "[0]"};
// One label stands for several copies. The answer adds up to 1 + 2 + 0 = 3, so the copies are
// fields 2, 3 and 4 after the two boxes: one must stay outside and two must lie in box 0.
constexpr Entries kHole{"PutInBlackHoleBox",
                        R"({"boxes":[["box_1","Léa"],["box_2","Tom"]],"questions":["draglabelsmall","pomme"]})",
                        "[1,2,0]"};
// Six places come first as fields 0 to 5, then the six pieces as fields 6 to 11. Piece 6 + n
// belongs on place n.
constexpr Entries kPuzzle{"Puzzle",
                          R"([["image","a.png"],["image","b.png"],["image","c.png"],["image","d.png"],)"
                          R"(["image","e.png"],["image","f.png"]])",
                          "[0,1,2,3,4,5]"};
constexpr Entries kListening{"Listening", "[]", "[]"};
constexpr Entries kReview{"Review", "Il était une fois.", "[]"};
constexpr Entries kWords{"MarkCorrectWords",
                         R"([["wordselectable","Le"],["wordselectable","ciel"],["wordselectable","est"],)"
                         R"(["wordselectable","bleu"]])",
                         "[1,3]"};
// The word "58" is shared out over two holes, one digit each. The line break counts as a field
// too, which is why the holes are fields 4 and 10.
constexpr Entries kFill{"FillEmptyPlaces",
                        R"([["word","2"],["word","+"],["word","3"],["word","="],["keysholder","5"],["newline",""],)"
                        R"(["word","4"],["word","+"],["word","4"],["word","="],["keysholder","8"]])",
                        R"(["58",2])"};
// The placeholders are fields 1 and 5 and the labels fields 7 to 9. The answer gives the field
// index of each label's placeholder, with -1 for a label that belongs nowhere: "chien" on 5,
// "poisson" on none, "chat" on 1.
constexpr Entries kPlace{"PutOnPlace",
                         R"({"format":[["word","Le"],["dragplaceholder",""],["word","miaule"],["word","et"],)"
                         R"(["word","le"],["dragplaceholder",""],["word","aboie."]],)"
                         R"("questions":[["draglabel","chien"],["draglabel","poisson"],["draglabel","chat"]]})",
                         "[5,-1,1]"};
// Here the answer is the joined text of the placeholders 2 and 5 in their order, and not a list of
// places. The labels are fields 6 to 8, so "dort" is 8 and "lit" is 6.
constexpr Entries kPlaceText{"PutOnPlace[AnswerText]",
                             R"({"format":[["word","Le"],["word","bébé"],["dragplaceholder","dort"],["word","et"],)"
                             R"(["word","maman"],["dragplaceholder","lit"]],)"
                             R"("questions":[["draglabel","lit"],["draglabel","mange"],["draglabel","dort"]]})",
                             R"("dortlit")"};
constexpr Entries kOrder{"PutInOrder", R"([["draglabel","dort"],["draglabel","Le chat"],["draglabel","ici"]])",
                         "[1,0,2]"};
// The same labels as above with the last one wanted first, so a single drag of field 2 to the
// front gives the right order. The drops beside the row use it.
constexpr Entries kOrder201{"PutInOrder", R"([["draglabel","dort"],["draglabel","Le chat"],["draglabel","ici"]])",
                            "[2,0,1]"};
// The order is given by the labels' texts instead of their indexes.
constexpr Entries kOrderText{"PutInOrder[AnswerText]",
                             R"([["draglabel","mercredi"],["draglabel","lundi"],["draglabel","jeudi"],)"
                             R"(["draglabel","mardi"]])",
                             R"(["lundi","mardi","mercredi","jeudi"])"};
// The entries are the word, the number of slots and the letter shown in each slot. The slots come
// from the count, as "questions" is empty.
constexpr Entries kType{"TypeOnKeyboard", "[]", R"(["chat",4,["c","h","a","t"]])"};
constexpr Entries kTypeAccents{"TypeOnKeyboard", "[]", R"(["été",3,["é","t","é"]])"};
constexpr Entries kTypeDigits{"TypeOnKeyboard", "[]", R"(["12",2,["1","2"]])"};
constexpr Entries kAnswers{"MarkCorrectAnswers", R"([["label","2"],["label","3"],["label","4"],["label","5"]])", "[1]"};
// One index makes the choice exclusive, so a second tap replaces the first. The two indexes of the
// next question let several fields stay marked.
constexpr Entries kAnswer2{"MarkCorrectAnswers", R"([["label","a"],["label","b"],["label","c"]])", "[2]"};
constexpr Entries kAnswers02{"MarkCorrectAnswers", R"([["label","a"],["label","b"],["label","c"]])", "[0,2]"};
constexpr Entries kWeights{"WeightQuestions", R"([["longlabel","Oui"],["longlabel","Un peu"],["longlabel","Non"]])",
                           "[3,2,1]"};

class CheckingTest : public questiontest::QuestionTest {
 protected:
  void SetUp() override {
    QuestionTest::SetUp();
    std::string places;
    // The place scenes are numbered from 1 while fields are numbered from 0. Their sizes must be
    // gathered before the boot below, which takes them as one text.
    for (int n = 1; n <= 6; ++n)
      places += dict(PreschoolFieldPuzzle::placeSceneName(n), dict("Sizes", str("puzzle", "{120,100}")));
    bootQuestion(1024, 768, 160, places);
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"})
      writeRgbaPicture(std::string("content/") + name, 120, 100, [](int, int) { return Color4B(20, 90, 20, 255); });
    // The places' own pictures, so that a drop aims at the middle of what a place shows.
    for (int i = 0; i < 6; ++i)
      writeRgbaPicture("content/puzzleset6__0000s_000" + std::to_string(i) + "_A" + std::to_string(i + 1) + ".png", 120,
                       100, [](int, int) { return Color4B(90, 90, 90, 255); });
  }

  // The question of `e` as the player builds it: the keyboard set for a typing kind first.
  Question* build(const Entries& e) {
    // The dictionary is held here until the end of the function, because `open` receives a bare
    // pointer to it.
    RefPtr<PlistDictionary> d = dictionaryOf({{"type", e.type}, {"questions", e.questions}, {"answer", e.answer}});
    const QuestionData data = readQuestionData(*d);
    // The data is read ahead of the opening just to learn the kind, the word and the length. The
    // keyboard may be absent, so it is tested before its settings are touched. Digits or letters
    // are chosen from the answer word.
    if (PreschoolKeyboard* k = keyboard(); k && (data.kind == QuestionKind::TypeOnKeyboard ||
                                                 data.kind == QuestionKind::FillEmptyPlaces)) {
      k->setType(answerTypesDigits(data.answerWord));
      k->setLength(data.answerLength);
    }
    Question* q = open(d.get());
    // Lets half a second pass so that the positions read by the next action are those of the
    // opened question.
    step(0.5f);
    return q;
  }

  // The window point at the middle of field `index`'s picture.
  Vec2 centre(const Question* q, int index) const { return backgroundCentre(q->fieldAt(index)); }

  // As the host's drag-field: down on the field, a few moves, up at the target (+ d). Then
  // `settle` seconds pass: by default every move and re-ordering ends before the next action.
  void drag(const Question* q, int index, Vec2 to, float settle = 1.0f) {
    // Taken once, before the finger goes down. The field follows the touch, so reading its centre
    // again during the drag would bend the path.
    const Vec2 from = centre(q, index);
    touchDown(from);
    // The steps end at 1/4, 2/4, 3/4 and 4/4 of the way, so the last move is already at the target
    // when the finger goes up.
    for (int i = 1; i <= 4; ++i) touchMove(from + (to - from) * (float(i) / 4));
    touchUp(to);
    step(settle);
  }
  void tap(const Question* q, int index) {
    tapAt(centre(q, index));
    step(0.6f);
  }
  // As the host's type: a press on the key of each character (UTF-8). Unless `strict`, a
  // character without a key is passed over.
  void type(const std::string& text, bool strict = true) {
    PreschoolKeyboard* k = keyboard();
    // An ASSERT in a helper returns from the helper alone. The calling test runs on with the
    // failure recorded, here and in `play`.
    ASSERT_NE(k, nullptr);
    for (size_t i = 0; i < text.size();) {
      size_t n = 1;
      // Plain char may be signed, and a lead byte such as 0xC3 would then be negative and fail the
      // comparison with 0xC0.
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      // The lead byte gives the length of the character: below 0xC0 one byte, from 0xC0 two, from
      // 0xE0 three, from 0xF0 four. "é" begins with 0xC3, so its two bytes are taken together and
      // compared with a key's name as one text.
      if (lead >= 0xC0) n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      const std::string c = text.substr(i, n);
      i += n;
      PreschoolKey* key = nullptr;
      // The search starts again for each character and stops at the first active key with that
      // name. A tag may have no active key, which gives null and is passed over.
      for (int tag = PreschoolKeyboard::kFirstKeyTag; tag <= PreschoolKeyboard::kLastKeyTag && !key; ++tag) {
        PreschoolKey* candidate = k->activeKey(tag);
        if (candidate && candidate->getName() == c) key = candidate;
      }
      if (!key && !strict) continue;
      ASSERT_NE(key, nullptr) << "no key " << c;
      // A key's position is relative to its parent, while a tap needs a point in the window, so
      // the parent does the conversion.
      const Vec2 at = key->getParent()->convertToWorldSpace(key->getPosition());
      tapAt(at);
    }
    step(0.6f);
  }

  // Runs the actions of `script`, one a line: "tap N", "drag N M [DX DY]" (onto field M's
  // middle moved by DX, DY window pixels, y up), "flick N M [DX DY]" (the same, the next action
  // a tenth of a second later, while the moves still run), "out N X Y" (field N let go at the
  // window point X, Y, where no field lies), "type TEXT", "wait S". Unless `strict`, an action on
  // a field or key that is missing is passed over.
  void play(const Question* q, const std::string& script, bool strict = true) {
    std::istringstream lines(script);
    std::string line;
    // The actions are parted by semicolons. The blank after one is skipped by the first
    // extraction, and an empty script runs no action at all.
    while (std::getline(lines, line, ';')) {
      std::istringstream words(line);
      std::string verb;
      words >> verb;
      if (verb == "tap") {
        int n = 0;
        words >> n;
        if (!strict && !q->fieldAt(n)) continue;
        ASSERT_NE(q->fieldAt(n), nullptr) << line;
        tap(q, n);
      } else if (verb == "drag" || verb == "flick") {
        int n = 0, m = 0;
        float dx = 0, dy = 0;
        words >> n >> m;
        // The offset is optional. When the line ends after the two field numbers the extraction
        // fails and leaves both values at 0, which aims at the middle of field M.
        words >> dx >> dy;
        // The lenient check must come before the assertions, which would otherwise report a
        // missing field that the caller allows.
        if (!strict && (!q->fieldAt(n) || !q->fieldAt(m))) continue;
        ASSERT_NE(q->fieldAt(n), nullptr) << line;
        ASSERT_NE(q->fieldAt(m), nullptr) << line;
        // Both centres are read when the action starts, so a field moved by an earlier action is
        // picked up where it now stands. After a flick they may be read in the middle of a move.
        drag(q, n, centre(q, m) + Vec2(dx, dy), verb == "flick" ? 0.1f : 1.0f);
      } else if (verb == "out") {
        int n = 0;
        float x = 0, y = 0;
        words >> n >> x >> y;
        if (!strict && !q->fieldAt(n)) continue;
        ASSERT_NE(q->fieldAt(n), nullptr) << line;
        drag(q, n, Vec2(x, y));
      } else if (verb == "type") {
        std::string text;
        // Extraction stops at a blank, so a typed text is one word.
        words >> text;
        type(text, strict);
      } else if (verb == "wait") {
        float s = 0;
        words >> s;
        step(s);
      } else if (!verb.empty()) {
        FAIL() << "unknown action " << line;
      }
    }
  }

  // Where each field stands, by tag.
  static std::map<int, Vec2> positionsOf(const Question* q) {
    std::map<int, Vec2> at;
    for (PreschoolField* f : fieldsOf(q)) at[f->getTag()] = f->getPosition();
    return at;
  }

  // What the fields show against their links, once the moves have ended: an answer in a box or
  // on a place stands on it (overlaps it: a full box's last row may reach past its edge); a
  // placeholder takes the width of the answer on it, or its own when
  // empty; with `start` (where the fields stood when the question opened), an answer linked to
  // nothing stands where it started.
  static void expectStandsAsLinked(const Question* q, const std::map<int, Vec2>* start = nullptr) {
    for (PreschoolField* f : fieldsOf(q)) {
      const int i = f->getTag() - Question::kFirstFieldTag;
      // The fixed fields come first: boxes, places and format words. Of these, the two placeholder
      // types alone change their width, so the others are skipped.
      if (i < q->getFixedCount()) {
        if (f->getType() != "dragplaceholder" && f->getType() != "dragplaceholdershort") continue;
        PreschoolField* on = f->getCovalue();
        // The link must hold both ways. A placeholder that still points to an answer which has
        // gone elsewhere counts as empty and is expected to have its saved width again.
        const bool holds = on && on->getCovalue() == f;
        EXPECT_FLOAT_EQ(f->getContentSize().width,
                        holds ? on->getContentSize().width : f->getSavedContentSize().width)
            << "place " << i << (holds ? " holding " : " empty");
        continue;
      }
      const Vec2 at = f->getPosition();
      // An answer that reports a box must have a link as well and must overlap that box. Both are
      // checked, since a broken release could leave one without the other.
      if (PreschoolField* place = f->getBox()) {
        EXPECT_NE(f->getCovalue(), nullptr) << "field " << i << " lies in place " << place->getTag() - 200
                                            << ", linked to nothing";
        EXPECT_TRUE(place->insideBounds().intersectsRect(f->insideBounds()))
            << "field " << i << " at (" << at.x << ", " << at.y << ") off its place " << place->getTag() - 200;
      } else if (!f->getCovalue() && start && start->count(f->getTag())) {
        const Vec2 from = start->at(f->getTag());
        EXPECT_EQ(at, from) << "field " << i << " at (" << at.x << ", " << at.y << "), linked to nothing, started at ("
                            << from.x << ", " << from.y << ")";
      }
    }
  }
};

// --- the judging table ---------------------------------------------------------------------------

struct JudgeCase {
  const char* name;
  Entries question;
  const char* actions;
  bool right;
};

// Found by the test library through the namespace of JudgeCase. Without it a failing case would be
// printed as raw bytes, including pointer values.
void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.name; }

class Judging : public CheckingTest, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(Judging, FollowsWhatTheLearnerDid) {
  const JudgeCase& c = GetParam();
  Question* q = build(c.question);
  ASSERT_NE(q, nullptr);
  play(q, c.actions);
  EXPECT_EQ(q->isSuccessful(), c.right) << "answer text " << q->getAnswerText() << " for " << c.question.answer;
  // The verdict is asked while the question is still open: actions alone must not finish it.
  EXPECT_FALSE(q->isAnswered());
}

// Numbers in the scripts are field indexes, so the right column of the connect question is 3 to 5
// and its answer index is the field less 3. In "ConnectAgainReleasesTheEarlierPartner", field 1
// takes 3 away from 0, then 0 goes to 5 and 2 to 4. The partners are then 2, 0 and 1, the answer
// [2,0,1]. Taps toggle where several fields may be marked, so "tap 3; tap 3" leaves field 3
// unmarked.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Judging,
    ::testing::Values(
        JudgeCase{"ConnectRight", kConnect, "drag 0 5; drag 1 3; drag 2 4", true},
        JudgeCase{"ConnectWrong", kConnect, "drag 0 3; drag 1 5; drag 2 4", false},
        JudgeCase{"ConnectFromTheRightColumn", kConnect, "drag 5 0; drag 3 1; drag 4 2", true},
        JudgeCase{"ConnectAgainReleasesTheEarlierPartner", kConnect, "drag 0 3; drag 1 3; drag 0 5; drag 2 4", true},
        JudgeCase{"ConnectOneLeftFieldUnconnected", kConnect, "drag 0 5; drag 1 3", false},
        JudgeCase{"ConnectUnconnectedEvenWhenTheAnswerSaysSo",
                  {"ConnectItems", kConnect.questions, "[2,0,-1]"}, "drag 0 5; drag 1 3", false},
        JudgeCase{"ConnectRightThenBroken", kConnect, "drag 0 5; drag 1 3; drag 2 4; drag 2 5", false},
        JudgeCase{"ReviewUntouched", kReview, "", true},
        JudgeCase{"ListeningUntouched", kListening, "", true},
        JudgeCase{"DominoRight", kDomino, "tap 1; tap 3", true},
        JudgeCase{"DominoWrong", kDomino, "tap 1; tap 2; tap 3", false},
        JudgeCase{"DominoUntapped", kDomino, "tap 1; tap 3; tap 3", false},
        JudgeCase{"DominoFormatPieceTakesNoPart", kDomino, "tap 0; tap 1; tap 3", true},
        JudgeCase{"PutInBoxRight", kBox, "drag 2 0; drag 3 1; drag 4 0; drag 5 1", true},
        JudgeCase{"PutInBoxWrong", kBox, "drag 2 1; drag 3 0; drag 4 0; drag 5 1", false},
        JudgeCase{"PutInBoxOneLeftOut", kBox, "drag 2 0; drag 3 1; drag 4 0", false},
        JudgeCase{"PutInBoxMovedToTheOtherBox", kBox, "drag 2 1; drag 3 1; drag 4 0; drag 5 1; drag 2 0", true},
        JudgeCase{"PutInBoxQuickDrops", kBox, "flick 2 0; flick 3 1; flick 4 0; flick 5 1", true},
        // An item that belongs in no box, put in one, is taken out again.
        JudgeCase{"PutInBoxTakenBackOut",
                  {"PutInBox", kBox.questions, "[0,1,0,-1]"}, "drag 2 0; drag 3 1; drag 4 0; drag 5 1; out 5 900 300",
                  true},
        JudgeCase{"PutInBoxLeftInABox", {"PutInBox", kBox.questions, "[0,1,0,-1]"}, "drag 2 0; drag 3 1; drag 4 0; drag 5 1",
                  false},
        JudgeCase{"PutAroundBoxAbove", kAbove, "drag 1 0 0 60", true},
        JudgeCase{"PutAroundBoxAboveNotBelow", kAbove, "drag 1 0 0 -60", false},
        JudgeCase{"PutAroundBoxBelow", kBelow, "drag 1 0 0 -60", true},
        JudgeCase{"PutAroundBoxBelowNotAbove", kBelow, "drag 1 0 0 60", false},
        JudgeCase{"PutAroundBoxInside", kInside, "drag 1 0", true},
        JudgeCase{"PutAroundBoxInsideNotFarAway", kInside, "drag 1 0 0 300", false},
        JudgeCase{"PutAroundBoxRightThenWrong", kAbove, "drag 1 0 0 60; drag 1 0 0 -60", false},
        JudgeCase{"BlackHoleTwoInBoxZeroOneOutside", kHole, "drag 2 0; drag 3 0", true},
        JudgeCase{"BlackHoleOneInEachBox", kHole, "drag 2 0; drag 3 1", false},
        JudgeCase{"BlackHoleAllInBoxZero", kHole, "drag 2 0; drag 3 0; drag 4 0", false},
        JudgeCase{"BlackHoleMovedBetweenBoxes", kHole, "drag 2 1; drag 3 0; drag 2 0", true},
        JudgeCase{"BlackHoleOneTakenBackOut", kHole, "drag 2 0; drag 3 0; drag 4 1; out 4 900 500", true},
        JudgeCase{"PuzzleRight", kPuzzle, "drag 6 0; drag 7 1; drag 8 2; drag 9 3; drag 10 4; drag 11 5", true},
        JudgeCase{"PuzzleTwoSwapped", kPuzzle, "drag 6 1; drag 7 0; drag 8 2; drag 9 3; drag 10 4; drag 11 5",
                  false},
        JudgeCase{"PuzzlePieceMovedOnFreesItsPlace",
                  kPuzzle, "drag 6 1; drag 6 0; drag 7 1; drag 8 2; drag 9 3; drag 10 4; drag 11 5", true},
        JudgeCase{"PuzzleOccupiedPlaceTakesNoOther",
                  kPuzzle, "drag 7 0; drag 6 0; drag 8 2; drag 9 3; drag 10 4; drag 11 5", false},
        // Every place taken, two pieces swapped: one comes out, and the two can be put right.
        JudgeCase{"PuzzleSwappedThenPutRight", kPuzzle,
                  "drag 6 1; drag 7 0; drag 8 2; drag 9 3; drag 10 4; drag 11 5; out 7 900 500; drag 6 0; drag 7 1", true},
        JudgeCase{"MarkCorrectWordsRight", kWords, "tap 1; tap 3", true},
        JudgeCase{"MarkCorrectWordsWrong", kWords, "tap 1; tap 2", false},
        JudgeCase{"MarkCorrectWordsOneMore", kWords, "tap 0; tap 1; tap 3", false},
        JudgeCase{"FillEmptyPlacesRight", kFill, "type 58", true},
        JudgeCase{"FillEmptyPlacesWrong", kFill, "type 57", false},
        JudgeCase{"PutOnPlaceRight", kPlace, "drag 7 5; drag 9 1", true},
        JudgeCase{"PutOnPlaceSwapped", kPlace, "drag 7 1; drag 9 5", false},
        JudgeCase{"PutOnPlaceOneMore", kPlace, "drag 7 5; drag 9 1; drag 8 5", true},
        JudgeCase{"PutOnPlaceMovedOn", kPlace, "drag 9 5; drag 9 1; drag 7 5", true},
        JudgeCase{"PutOnPlaceQuickDrops", kPlace, "flick 7 5; flick 9 1", true},
        // The answer that belongs nowhere, put on a place, is taken out for the right one.
        JudgeCase{"PutOnPlaceTakenBackOut", kPlace, "drag 8 5; out 8 900 400; drag 7 5; drag 9 1", true},
        JudgeCase{"PutOnPlaceTextTakenBackOut", kPlaceText, "drag 7 2; out 7 900 400; drag 8 2; drag 6 5", true},
        JudgeCase{"PutOnPlaceTextRight", kPlaceText, "drag 8 2; drag 6 5", true},
        JudgeCase{"PutOnPlaceTextWrong", kPlaceText, "drag 7 2; drag 6 5", false},
        JudgeCase{"PutOnPlaceTextHalf", kPlaceText, "drag 8 2", false},
        JudgeCase{"PutInOrderRight", kOrder, "drag 1 0 -20 0", true},
        JudgeCase{"PutInOrderWrong", kOrder, "drag 2 0 -20 0", false},
        JudgeCase{"PutInOrderUntouched", kOrder, "", false},
        JudgeCase{"PutInOrderDropJustBelowTheRow", kOrder201, "drag 2 0 -20 -17", true},
        JudgeCase{"PutInOrderDropNearerTheNextRow", kOrder201, "drag 2 0 -20 -30", false},
        JudgeCase{"PutInOrderTextRight", kOrderText, "drag 1 0 -20 0; drag 3 0 -20 0", true},
        JudgeCase{"PutInOrderTextWrong", kOrderText, "drag 1 0 -20 0", false},
        JudgeCase{"TypeOnKeyboardRight", kType, "type chat", true},
        JudgeCase{"TypeOnKeyboardWrong", kType, "type chas", false},
        JudgeCase{"TypeOnKeyboardAccentsRight", kTypeAccents, "type été", true},
        JudgeCase{"TypeOnKeyboardAccentsNotPlain", kTypeAccents, "type ete", false},
        JudgeCase{"TypeOnKeyboardDigitsRight", kTypeDigits, "type 12", true},
        JudgeCase{"TypeOnKeyboardDigitsWrong", kTypeDigits, "type 21", false},
        JudgeCase{"MarkCorrectAnswersRight", kAnswers, "tap 1", true},
        JudgeCase{"MarkCorrectAnswersWrong", kAnswers, "tap 2", false},
        JudgeCase{"MarkCorrectAnswersUntouched", kAnswers, "", false},
        JudgeCase{"MarkCorrectAnswersExclusiveChoice", kAnswer2, "tap 0; tap 2", true},
        JudgeCase{"MarkCorrectAnswersExclusiveChoiceWrong", kAnswer2, "tap 2; tap 0", false},
        JudgeCase{"MarkCorrectAnswersTwoOfThree", kAnswers02, "tap 0; tap 2", true},
        JudgeCase{"MarkCorrectAnswersAllThree", kAnswers02, "tap 0; tap 1; tap 2", false},
        JudgeCase{"WeightQuestionsUntouched", kWeights, "", true},
        JudgeCase{"WeightQuestionsTapped", kWeights, "tap 2", true}),
    [](const ::testing::TestParamInfo<JudgeCase>& info) { return std::string(info.param.name); });

// A mistyped answer is never right, however the fields are set.
TEST_P(Judging, IsNeverRightWithAMistypedAnswer) {
  const JudgeCase& c = GetParam();
  const std::string kind = c.question.type;
  // A case expected to be wrong would prove nothing here. The named kinds are left out because
  // their verdict does not come from comparing with the answer text.
  if (!c.right || kind == "Review" || kind == "Listening" || kind == "WeightQuestions" || kind == "PutAroundBox")
    GTEST_SKIP() << "nothing is compared";
  // Drops the closing bracket or quote: "[1,3]" becomes "[1,3" and "dortlit" loses its last quote.
  // The values inside stay the same, so a reader that tolerated the broken end would let the right
  // actions pass.
  const std::string answer = std::string(c.question.answer).substr(0, std::string(c.question.answer).size() - 1);
  // The shortened text lives until the end of the test, which keeps the pointer handed over here
  // valid.
  Question* q = build({c.question.type, c.question.questions, answer.c_str()});
  ASSERT_NE(q, nullptr);
  // The copies of a black hole come from the answer: a mistyped one builds none.
  play(q, c.actions, false);
  EXPECT_FALSE(q->isSuccessful()) << answer;
}

// --- what the drops leave ------------------------------------------------------------------------

struct DropCase {
  const char* name;
  Entries question;
  const char* actions;
  const char* answerText;
  // Placed counts the answers lying in a box or on a place and outside the rest. Fixed boxes and
  // places are in neither number.
  int placed, outside;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DropState : public CheckingTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropState, FollowsTheLinksWhicheverWayAFieldWent) {
  const DropCase& c = GetParam();
  Question* q = build(c.question);
  ASSERT_NE(q, nullptr);
  // Must be taken before the first action, as it is what an answer that goes back is compared
  // with.
  const std::map<int, Vec2> start = positionsOf(q);
  play(q, c.actions);
  // The text and the counts are read right after the last action, which may be a flick whose move
  // is still running. They must follow the links, not where the pictures have got to.
  EXPECT_EQ(q->getAnswerText(), c.answerText);
  EXPECT_EQ(q->getPlacedCount(), c.placed);
  EXPECT_EQ(q->getOutsideCount(), c.outside);
  // Gives the last moves time to end, because the check of the positions below holds for fields at
  // rest.
  step(1.0f);
  // The order kinds move every field on a drop.
  const bool ordered = q->getKind() == QuestionKind::PutInOrder || q->getKind() == QuestionKind::PutInOrderAnswerText;
  expectStandsAsLinked(q, ordered ? nullptr : &start);
}

// The first case reads: label 2 goes to box 1, so its entry is 1 and the three others are -1, with
// 1 placed and 3 outside. Connecting and ordering have no place to lie in, so "ConnectPairs"
// counts its six fields as outside although two pairs are linked.
// "BoxDropOnAnotherAnswerLeavesAll" shows that a drop on a label that is no box changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DropState,
    ::testing::Values(
        DropCase{"BoxOnce", kBox, "drag 2 1", "[1,-1,-1,-1]", 1, 3},
        DropCase{"BoxMovedToTheOtherBox", kBox, "drag 2 1; drag 2 0", "[0,-1,-1,-1]", 1, 3},
        DropCase{"BoxSameBoxTwice", kBox, "drag 2 0; drag 2 0", "[0,-1,-1,-1]", 1, 3},
        DropCase{"BoxDropOnAnotherAnswerLeavesAll", kBox, "drag 2 0; drag 3 4", "[0,-1,-1,-1]", 1, 3},
        DropCase{"BoxQuickSecondDrop", kBox, "flick 2 0; flick 3 1", "[0,1,-1,-1]", 2, 2},
        DropCase{"BoxQuickDropsIntoOneBox", kBox, "flick 2 0; flick 3 0; flick 4 0", "[0,0,0,-1]", 3, 1},
        DropCase{"BoxTakenBackOut", kBox, "drag 2 0; drag 3 0; out 2 900 300", "[-1,0,-1,-1]", 1, 3},
        DropCase{"BoxTakenBackOutQuickly", kBox, "flick 2 0; out 2 900 300", "[-1,-1,-1,-1]", 0, 4},
        DropCase{"BoxOutsideUnplacedStays", kBox, "out 2 900 300", "[-1,-1,-1,-1]", 0, 4},
        DropCase{"BlackHoleMoved", kHole, "drag 2 1; drag 2 0; drag 3 0", "[1,2,0]", 2, 1},
        DropCase{"BlackHoleAllInOneBox", kHole, "drag 2 1; drag 3 1; drag 4 1", "[0,0,3]", 3, 0},
        DropCase{"BlackHoleQuickDrops", kHole, "flick 2 1; flick 3 1; flick 4 0", "[0,1,2]", 3, 0},
        DropCase{"BlackHoleTakenBackOut", kHole, "drag 2 1; drag 3 1; out 2 900 500", "[2,0,1]", 1, 2},
        DropCase{"AroundPlacedTwice", kAbove, "drag 1 0 0 60; drag 1 0 0 70", "[0]", 1, 0},
        // Missed, it goes back where it started, not to the place it has left.
        DropCase{"AroundPlacedThenMissed", kAbove, "drag 1 0 0 60; drag 1 0 0 -60", "[-1]", 0, 1},
        DropCase{"AroundInsideThenMissed", kInside, "drag 1 0; drag 1 0 0 300", "[-1]", 0, 1},
        DropCase{"PuzzleMovedOn", kPuzzle, "drag 6 1; drag 6 0", "[0,-1,-1,-1,-1,-1]", 1, 5},
        DropCase{"PuzzleOccupied", kPuzzle, "drag 6 0; drag 7 0", "[0,-1,-1,-1,-1,-1]", 1, 5},
        DropCase{"PuzzleQuickDrops", kPuzzle, "flick 6 0; flick 7 1; flick 8 2", "[0,1,2,-1,-1,-1]", 3, 3},
        DropCase{"PuzzleTakenBackOut", kPuzzle, "drag 6 0; drag 7 1; out 6 900 500", "[-1,1,-1,-1,-1,-1]", 1, 5},
        DropCase{"PlaceMovedOn", kPlace, "drag 9 5; drag 9 1", "[-1,-1,1]", 1, 2},
        DropCase{"PlaceQuickDrops", kPlace, "flick 7 5; flick 9 1", "[5,-1,1]", 2, 1},
        DropCase{"PlaceQuicklyMovedOn", kPlace, "flick 9 5; flick 9 1", "[-1,-1,1]", 1, 2},
        DropCase{"PlaceTakenBackOut", kPlace, "drag 9 5; drag 7 1; out 9 900 400", "[1,-1,-1]", 1, 2},
        DropCase{"PlaceTakenBackOutQuickly", kPlace, "flick 9 5; out 9 900 400", "[-1,-1,-1]", 0, 3},
        DropCase{"PlaceTextQuickDrops", kPlaceText, "flick 8 2; flick 6 5", R"("dortlit")", 2, 1},
        DropCase{"PlaceTextEmptyPlaceholder", kPlaceText, "drag 6 5", R"("-1,lit")", 1, 2},
        DropCase{"ConnectPairs", kConnect, "drag 0 4; drag 2 3", "[1,-1,0]", 0, 6},
        DropCase{"OrderDropped", kOrder201, "drag 2 0 -20 0", "[2,0,1]", 0, 3}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(CheckingTest, ConnectedFieldsAreMarkedWithTheirPartnersOnly) {
  Question* q = build(kConnect);
  // The scripts of this kind have to keep one partner for each field. Taking field 5 must clear
  // both the link and the mark of field 0, or 0 would still show a connection.
  play(q, "drag 0 5; drag 1 5");  // 1 takes 0's partner: 0 is alone again
  EXPECT_FALSE(q->fieldAt(0)->getCheck());
  EXPECT_EQ(q->fieldAt(0)->getCovalue(), nullptr);
  EXPECT_TRUE(q->fieldAt(1)->getCheck());
  EXPECT_TRUE(q->fieldAt(5)->getCheck());
  EXPECT_EQ(q->fieldAt(1)->getCovalue(), q->fieldAt(5));
  EXPECT_EQ(q->fieldAt(5)->getCovalue(), q->fieldAt(1));
  // The left column alone is written: fields 0 and 2 have no partner, and field 1 is linked to 5,
  // which is index 2 of the right column.
  EXPECT_EQ(q->getAnswerText(), "[-1,2,-1]");
}

// --- typing ------------------------------------------------------------------------------------

TEST_F(CheckingTest, OnlyTheSlotTextsJoinedInOrderCount) {
  struct Case {
    Entries question;
    std::vector<std::string> typed;
    bool right;
  };
  const Case cases[] = {
      {kTypeDigits, {"1", "2"}, true},
      {kTypeDigits, {"12", ""}, true},
      {kTypeDigits, {"", "12"}, true},
      {kTypeDigits, {"1", "2", "3"}, true},  // more texts than slots: the extra one is no slot's
      {kTypeDigits, {"1"}, false},
      {kTypeDigits, {}, false},
      {kTypeAccents, {"é", "t", "é"}, true},
      {kTypeAccents, {"e", "t", "e"}, false},
      {kFill, {"5", "8"}, true},
      {kFill, {"58", ""}, true},
      {kFill, {"8", "5"}, false},
  };
  for (const Case& c : cases) {
    Question* q = build(c.question);
    ASSERT_NE(q, nullptr);
    // The verdict is first asked from the typed texts alone and then read from the question once
    // the keyboard has finished. Both ways must agree, for wrong answers and an empty list too.
    EXPECT_EQ(q->keyboardSuccessful(c.typed), c.right) << c.question.answer << " " << ::testing::PrintToString(c.typed);
    q->keyboardFinishes(c.typed);
    EXPECT_EQ(q->isSuccessful(), c.right) << c.question.answer << " " << ::testing::PrintToString(c.typed);
  }
}

TEST_F(CheckingTest, TypedTextsFillTheSlotsUpToTheShorter) {
  Question* q = build(kType);
  ASSERT_EQ(fieldsOf(q).size(), 4u);
  // Six texts arrive for four slots, and the last two must not reach any field. The second
  // argument is the index of the slot just typed in, so index 1 makes slot 2 the current one.
  q->keyboardTyped({"c", "h", "", "", "x", "y"}, 1);
  EXPECT_EQ(q->fieldAt(0)->getValue(), "c");
  EXPECT_EQ(q->fieldAt(1)->getValue(), "h");
  EXPECT_EQ(q->fieldAt(2)->getValue(), "");
  // The slot after the one just filled is the current one.
  EXPECT_TRUE(q->fieldAt(2)->getCheck());
  EXPECT_FALSE(q->fieldAt(0)->getCheck());
  EXPECT_FALSE(q->isSuccessful());
  q->keyboardTyped({"c", "h", "a", "t", "x", "y"}, 3);
  EXPECT_TRUE(q->isSuccessful());
  EXPECT_EQ(q->fieldAt(3)->getValue(), "t");
  // A shorter list leaves the later slots showing their old letters. The verdict follows the texts
  // given, here "c" alone, and not what the fields still show, which would read "chat".
  q->keyboardTyped({"c"}, 0);
  EXPECT_EQ(q->fieldAt(0)->getValue(), "c");
  EXPECT_EQ(q->fieldAt(1)->getValue(), "h");  // no text for it: it keeps its own
  EXPECT_FALSE(q->isSuccessful());
}

TEST_F(CheckingTest, TheFirstTouchOfALetterOpensTheKeyboardAtTheFirstSlot) {
  Question* q = build(kType);
  PreschoolKeyboard* k = keyboard();
  ASSERT_NE(k, nullptr);
  // The keyboard is put away and given a second to go, so that the tap below has to open it again.
  k->hideKeyboard();
  step(1);
  tap(q, 2);
  EXPECT_TRUE(k->isKeyboardVisible());
  // The tap was on slot 2, yet the cursor starts at 0 because the question had not been touched
  // before. After the second hiding the same tap goes to slot 2.
  EXPECT_EQ(k->getCursor(), 0);
  EXPECT_TRUE(q->isTouched());
  k->hideKeyboard();
  step(1);
  tap(q, 2);
  EXPECT_EQ(k->getCursor(), 2);
}

TEST_F(CheckingTest, AHoleOpensTheKeyboardAtItsNumber) {
  Question* q = build(kFill);
  PreschoolKeyboard* k = keyboard();
  ASSERT_NE(k, nullptr);
  k->hideKeyboard();
  step(1);
  tap(q, 10);  // the second hole
  EXPECT_TRUE(k->isKeyboardVisible());
  // The cursor counts the holes and not the fields: field 10 is the second hole after field 4, so
  // its number is 1.
  EXPECT_EQ(k->getCursor(), 1);
  EXPECT_TRUE(q->fieldAt(10)->getCheck());
}

// --- the right answer shown ----------------------------------------------------------------------

struct ShowCase {
  const char* name;
  Entries question;
  const char* before;  // actions before the answer is shown
  // The indexes of the fields that must be marked correct once the answer is shown. Fields left
  // out of the list must not be marked.
  std::vector<int> shownRight;
  // False for the kinds where showing the answer does not leave a state that spells it, for
  // example when fields are judged without being marked.
  bool comparesText;   // the fields as they stand then build the "answer" text
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class ShowingTheAnswer : public CheckingTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowingTheAnswer, LeavesTheFieldsRightAsTheyStand) {
  const ShowCase& c = GetParam();
  Question* q = build(c.question);
  ASSERT_NE(q, nullptr);
  play(q, c.before);
  // Kept before the answer is shown. Showing it moves and fills the fields, and that must not turn
  // a wrong answer into a right one.
  const bool verdict = q->isSuccessful();
  q->showCorrectAnswers();
  // Longer than a normal drag settles, since the shown answer may move several fields, even just
  // after a flick.
  step(1.5f);
  if (c.comparesText) {
    EXPECT_EQ(q->getAnswerText(), c.question.answer);
  }
  EXPECT_EQ(q->isSuccessful(), verdict) << "the verdict stays what the learner did";
  expectStandsAsLinked(q);
  for (PreschoolField* f : fieldsOf(q)) {
    const int i = f->getTag() - Question::kFirstFieldTag;
    // Compared in both directions, so a field marked right without being named fails as well as a
    // named one that is not.
    const bool named = std::find(c.shownRight.begin(), c.shownRight.end(), i) != c.shownRight.end();
    EXPECT_EQ(f->getCorrect(), named) << "field " << i;
  }
}

// The lists hold fields, not answer entries. In "BlackHole" the three copies are right, including
// the one that ends outside. In "PutOnPlace" label 8 belongs nowhere and stays out of the list.
// "Puzzle" expects no mark although its pieces end on their places, and an answer naming the
// missing field 7 marks nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShowingTheAnswer,
    ::testing::Values(
        ShowCase{"Connect", kConnect, "drag 0 3; drag 1 5", {0, 1, 2, 3, 4, 5}, true},
        ShowCase{"PutInBox", kBox, "drag 2 1; drag 3 0", {2, 3, 4, 5}, true},
        ShowCase{"PutInBoxUntouched", kBox, "", {2, 3, 4, 5}, true},
        ShowCase{"PutInBoxJustAfterADrop", kBox, "flick 2 1", {2, 3, 4, 5}, true},
        ShowCase{"BlackHole", kHole, "drag 2 1; drag 3 1; drag 4 1", {2, 3, 4}, true},
        ShowCase{"Puzzle", kPuzzle, "drag 6 1; drag 7 0", {}, true},
        ShowCase{"PutOnPlace", kPlace, "drag 7 1; drag 9 5", {7, 9}, true},
        ShowCase{"PutOnPlaceText", kPlaceText, "drag 6 2", {6, 8}, true},
        ShowCase{"PutInOrder", kOrder, "drag 2 0 -20 0", {0, 1, 2}, true},
        ShowCase{"PutInOrderText", kOrderText, "drag 3 0 -20 0", {0, 1, 2, 3}, true},
        ShowCase{"PutAroundBox", kAbove, "drag 1 0 0 -60", {1}, false},
        ShowCase{"Domino", kDomino, "tap 2", {1, 3}, false},
        ShowCase{"MarkCorrectWords", kWords, "tap 0", {1, 3}, false},
        ShowCase{"MarkCorrectAnswers", kAnswers, "tap 1", {1}, false},
        ShowCase{"MarkCorrectAnswersNamingNoField", {"MarkCorrectAnswers", kAnswers.questions, "[7]"}, "", {},
                 false},
        ShowCase{"WeightQuestions", kWeights, "tap 1", {1}, false},
        ShowCase{"TypeOnKeyboard", kType, "", {0, 1, 2, 3}, false},
        ShowCase{"FillEmptyPlaces", kFill, "", {4, 10}, false}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

TEST_F(CheckingTest, TheShownAnswerFillsSlotsAndHolesWithTheirLetters) {
  struct Case {
    Entries question;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {kType, {"c", "h", "a", "t"}},
      {kTypeAccents, {"é", "t", "é"}},
      // Letters missing from the answer leave their slots empty.
      {{"TypeOnKeyboard", "[]", R"(["chat",4,["c","h"]])"}, {"c", "h", "", ""}},
      {{"TypeOnKeyboard", "[]", R"(["chat",4])"}, {"", "", "", ""}},
  };
  // The values are collected in field order and compared as a whole, so the number of slots is
  // checked too. It stays four when the answer brings two letters or none.
  for (const Case& c : cases) {
    Question* q = build(c.question);
    ASSERT_NE(q, nullptr);
    q->showCorrectAnswers();
    std::vector<std::string> shown;
    for (PreschoolField* f : fieldsOf(q)) shown.push_back(f->getValue());
    EXPECT_EQ(shown, c.values) << c.question.answer;
  }

  Question* fill = build(kFill);
  // -1 stands for no hole yet. Showing the answer sets it to 204, the tag of field 4, where the
  // first digit goes.
  EXPECT_EQ(fill->getFirstHoleTag(), -1);
  fill->showCorrectAnswers();
  EXPECT_EQ(fill->fieldAt(4)->getValue(), "5");
  EXPECT_EQ(fill->fieldAt(10)->getValue(), "8");
  EXPECT_EQ(fill->getFirstHoleTag(), 204);
}

TEST_F(CheckingTest, TheShownAnswerMarksNothingAndRecordsTheChosenWeight) {
  Question* q = build(kAnswers);
  play(q, "tap 2");
  q->showCorrectAnswers();
  // The learner's mark is taken off the wrong choice, but the field stays judged and not correct,
  // so it can still be told from one that was never chosen.
  EXPECT_FALSE(q->fieldAt(2)->getCheck());
  EXPECT_TRUE(q->fieldAt(2)->isJudged()) << "the wrong choice is shown judged";
  EXPECT_FALSE(q->fieldAt(2)->getCorrect());
  EXPECT_TRUE(q->fieldAt(1)->getCorrect());

  Question* weights = build(kWeights);
  play(weights, "tap 2");
  weights->showCorrectAnswers();
  // The tapped field 2 has the third entry of [3,2,1], a weight of 1. It is recorded when the
  // answer is shown.
  EXPECT_EQ(weights->getChosenWeight(), 1);
}

TEST_F(CheckingTest, ABlackHolesCopiesLeftOutsideStandInOneRow) {
  Question* q = build(kHole);
  // Puts the three copies into boxes, which reads [0,2,1]. The answer wants one outside and none
  // in box 1, so showing it has to take copy 4 out.
  play(q, "drag 2 0; drag 3 0; drag 4 1");
  q->showCorrectAnswers();
  step(1.5f);
  EXPECT_EQ(q->getAnswerText(), "[1,2,0]");
  EXPECT_EQ(q->getOutsideCount(), 1);
  EXPECT_EQ(q->getPlacedCount(), 2);
  // The copy outside lies in no box any more: box 1 lets it go.
  EXPECT_EQ(q->fieldAt(4)->getCovalue(), nullptr);
  // The release must be seen from both ends: the copy has no link, and the box no longer counts
  // it. The copy also returns to full scale.
  EXPECT_EQ(q->fieldAt(1)->getAttachedCount(), 0);
  EXPECT_FLOAT_EQ(q->fieldAt(4)->getScale(), 1.0f);
  // Centred on the answer area's middle, as the copies were at the start.
  EXPECT_FLOAT_EQ(q->fieldAt(4)->getPosition().x, q->getQuestionNode()->getContentSize().width / 2);
}

// --- once answered ------------------------------------------------------------------------------

TEST_F(CheckingTest, AnAnsweredQuestionNoLongerReacts) {
  Question* q = build(kAnswers);
  // Ends the question before any action. The taps and drags that follow still run over existing
  // fields, so a missing reaction is the question's own refusal.
  q->operationFinal(false);
  play(q, "tap 1");
  EXPECT_FALSE(q->fieldAt(1)->getCheck());
  EXPECT_FALSE(q->isSuccessful());

  Question* box = build(kBox);
  box->operationFinal(false);
  play(box, "drag 2 0");
  EXPECT_EQ(box->getPlacedCount(), 0);
  // The text is empty and not "[-1,-1,-1,-1]": no drop was taken, so no answer text was ever
  // built.
  EXPECT_EQ(box->getAnswerText(), "");
}

TEST_F(CheckingTest, TheNextArrowGoesForwardAtTheFirstTouch) {
  Question* q = build(kAnswers);
  ASSERT_NE(q->getNextButton(), nullptr);
  EXPECT_FALSE(q->isTouched());
  // Field 3 is a wrong choice. The question counts as touched whether or not the choice is right.
  play(q, "tap 3");
  EXPECT_TRUE(q->isTouched());
}

TEST_F(CheckingTest, ATouchWhileThePanelIsOpenOnlyClosesIt) {
  RefPtr<FoliaExplanation> panel = FoliaExplanation::create(scene.get(), "explanation", "panel");
  ASSERT_NE(panel, nullptr);
  scene->addChild(panel.get());
  // The panel is handed to the menu before the question is built and then opened, so the question
  // meets it already open at the first tap.
  menu->setExplanationPanel(panel.get());
  Question* q = build(kAnswers);
  panel->setText("Regarde bien.", 1);
  panel->open("clue");
  ASSERT_TRUE(panel->isOpen());
  play(q, "tap 1");
  EXPECT_FALSE(panel->isOpen());
  EXPECT_FALSE(q->fieldAt(1)->getCheck());
  EXPECT_FALSE(q->isSuccessful());
  // The same tap as before now reaches the field, which shows that the first one was used up by
  // closing the panel and did no lasting harm to the question.
  play(q, "tap 1");
  EXPECT_TRUE(q->isSuccessful());
}

}  // namespace

#pragma once
// Reading a question dictionary of the course: the one place its texts are parsed. Every JSON
// text ("questions", "answer", "sound", "explanation_sound", a math title) is read once, its
// shape checked for the question's kind; what does not meet the kind's shape is left empty
// and named in `problems`, so a question built from it builds no fields (a broken "questions")
// or is never right (a broken "answer"), and the content check can say why.
//
// Field definitions are kept as the JSON texts of their arrays (PreschoolField::create reads
// them); a definition that is not an array stays in its place as written, so that the fields
// after it keep their index when it is refused.

#include <string>
#include <vector>

#include "engine/io/PlistValue.h"

// The sixteen kinds of question, and None for any other "type" text (it builds no fields).
enum class QuestionKind {
  None,
  ConnectItems,
  Review,
  Domino,
  PutInBox,
  PutAroundBox,
  PutInBlackHoleBox,
  Puzzle,
  Listening,
  MarkCorrectWords,
  FillEmptyPlaces,
  PutOnPlace,
  PutOnPlaceAnswerText,  // "PutOnPlace[AnswerText]"
  PutInOrder,
  PutInOrderAnswerText,  // "PutInOrder[AnswerText]"
  TypeOnKeyboard,
  MarkCorrectAnswers,
  WeightQuestions,
};

// The kind a "type" text names (exact spelling), None for anything else.
QuestionKind questionKind(const std::string& type);
// The "type" text of a kind; "" for None.
const char* questionKindName(QuestionKind kind);

// Counts from course data (letter slots, keyboard length, black-hole copies) lie in 0 to this;
// a count outside gives no letters, slots or copies.
constexpr int kMaxQuestionCount = 100;

// A "sound" or "explanation_sound" value: [any, "file", seconds].
struct QuestionSound {
  bool present = false;  // the text is a JSON array with at least one element
  std::string file;      // element 1 without its quotes; "" when not a string
  double seconds = 0;    // element 2; 0 when not a finite number of 0 or more
  // What is played: an array of 3 elements or more, element 1 a string that names a file
  // below the content folders (isCourseFileName), element 2 a number (a negative one counts
  // as 0 seconds).
  bool playable = false;
};

struct QuestionData {
  // --- plain texts (each "" when missing or not a string) ------------------------------------
  std::string type;
  QuestionKind kind = QuestionKind::None;
  std::string title;
  std::string image;
  std::string clue;
  std::string explanation;
  std::string explanationImage;
  std::string originalId;
  std::string questionsText;  // "questions" as written
  std::string answerText;     // "answer" as written: what answer texts are compared with
  bool isMath = false;        // "math" is "1"
  // A math title of the form ["imagetitle", name] (two elements or more, the second a string):
  // the name, used as written ("" otherwise: the title is shown as text).
  std::string mathPicture;

  // --- "questions", by kind ------------------------------------------------------------------
  // "questions" is JSON text (Review: always true; its text is the page).
  bool questionsParsed = false;
  // ConnectItems: left, then right column. Domino, PutOnPlace*: "format". PutInBox,
  // PutAroundBox, PutInBlackHoleBox: "boxes". MarkCorrectWords, FillEmptyPlaces, PutInOrder*,
  // Puzzle, MarkCorrectAnswers, WeightQuestions: the definitions of the array.
  std::vector<std::string> fixed;
  // ConnectItems: the right column. Domino, PutInBox, PutAroundBox, PutOnPlace*: "questions".
  // PutInBlackHoleBox: the one "questions" definition (one entry, copied by the question).
  std::vector<std::string> items;
  // PutInBox, PutAroundBox: "answerPositions" (an entry that is not an integer is -1).
  std::vector<int> answerPositions;
  bool hasAnswerPositions = false;
  // Review: "questions" as written.
  std::string reviewText;

  // --- "answer", by kind ---------------------------------------------------------------------
  // The answer has its kind's form (below); false: never right.
  bool answerValid = false;
  // ConnectItems, Domino, MarkCorrectWords, MarkCorrectAnswers, PutInBox, Puzzle, PutOnPlace,
  // PutInOrder: the indexes. WeightQuestions: the weights. PutInBlackHoleBox: [outside,
  // count of box 0, ...], each count 0 to kMaxQuestionCount.
  std::vector<int> answerNumbers;
  // PutInOrder[AnswerText]: the texts. TypeOnKeyboard: the slot letters (element 2).
  std::vector<std::string> answerStrings;
  // TypeOnKeyboard: the word; FillEmptyPlaces: the text of all holes; PutOnPlace[AnswerText]:
  // the string. Without quotes.
  std::string answerWord;
  // TypeOnKeyboard, FillEmptyPlaces: element 1, the number of slots (0 when outside 0 to
  // kMaxQuestionCount or not an integer).
  int answerLength = 0;

  QuestionSound sound;
  QuestionSound explanationSound;

  // What does not meet the kind's shape, one line each as "KEY: what is wrong" (KEY one of
  // "type", "questions", "answer", "title", "sound", "explanation_sound"); also spaces in
  // "answer" (compared as plain text, so they make it never right).
  std::vector<std::string> problems;
};

// One "sound" / "explanation_sound" text; `key` names it in `problems`.
QuestionSound readQuestionSound(const std::string& text, const char* key, std::vector<std::string>& problems);

// Reads `dictionary` (a question of a chapter's array). Never fails: what cannot be read is
// empty and named in `problems`.
QuestionData readQuestionData(const engine::PlistDictionary& dictionary);

// The typing kinds' keyboard: digits when `text` is made of "0123456789,." only (an empty text
// too), letters otherwise.
bool answerTypesDigits(const std::string& text);

// The course database check over a small course that is clean, over copies of it with one
// fault each, and over inputs no course would hold (it must stop, never crash).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/io/Plist.h"
#include "tools/CourseCheck.h"

using engine::PlistArray;
using engine::PlistDictionary;
using engine::PlistValue;
using engine::RefPtr;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Parses a fragment of property list XML, so a test can write the value alone. The fragment has to
// be one complete element. Callers that build larger trees assert that the result is not null
// before they use it.
RefPtr<PlistValue> value(const std::string& xml) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + xml + "</plist>";
  return engine::parsePlist(text.data(), text.size());
}

// Builds the XML of one question. `rest` is placed inside the dictionary as it is, so it must be
// made of whole key and value pairs, such as the results of text() joined together; an empty
// `rest` leaves a question with nothing but its type.
std::string question(const char* type, const std::string& rest) {
  return "<dict><key>type</key><string>" + std::string(type) + "</string>" + rest + "</dict>";
}

std::string text(const char* key, const std::string& s) {
  // The text goes into the XML without escaping, so it must not hold "<" or "&". Double quotes are
  // fine between tags, which is why the JSON texts can be written directly.
  return "<key>" + std::string(key) + "</key><string>" + s + "</string>";
}

// Builds one index entry: title, kind and a third element. The third is given as XML and not as a
// text, because it is a chapter number in a "Questions" entry but a nested list of entries in a
// "Section".
std::string entry(const char* title, const char* kind, const std::string& third) {
  return "<array><string>" + std::string(title) + "</string><string>" + kind + "</string>" + third + "</array>";
}

// Two chapters whose questions use every road to a file: a question picture, sounds, picture
// answers, a picture word and label (bare names), a captioned picture, a math picture title and
// a puzzle; and JSON texts that are not read ("Review", "Listening", "TypeOnKeyboard").
const std::string& cleanCourse() {
  // The faults below address the questions by their place. Chapter 1 holds, from 0: picture
  // answers, "Listening", "Review", the math picture title, the puzzle, the black hole boxes, the
  // domino, the captioned picture and "TypeOnKeyboard"; chapter 2 holds the weight question at 0.
  // A new question belongs at the end of its chapter, or these numbers shift.
  static const std::string xml =
      "<dict>" + text("answerstowin", "5") + text("totaltowin", "20") +
      "<key>ani-correct</key><array><array><string>12</string><string>24</string><string>1</string></array></array>"
      "<key>ani-bad</key><array><array><string>10</string><string>20</string><string>0</string></array></array>"
      "<key>chapterTypes</key><dict><key>2</key><string>Weight</string></dict>"
      "<key>index</key><dict>"
      "<key>1</key><array>" +
      entry("One", "Questions", "<string>1</string>") +
      entry("Revision", "Section", "<array>" + entry("Two", "Questions", "<string>2</string>") + "</array>") +
      "</array>"
      "<key>2</key><dict><key>3</key><array>" +
      entry("Two", "Questions", "<string>2</string>") +
      "</array></dict>"
      "</dict>"
      "<key>chapter1</key><array>" +
      question("MarkCorrectAnswers", text("image", "scene.png") +
                                         text("questions", "[[\"image\",\"apple.png\"],[\"image\",\"pear.png\"]]") +
                                         text("answer", "[1]") + text("sound", "[\"v\",\"q0.mp3\",2.5]")) +
      question("Listening", text("image", "") + text("questions", "[]") + text("answer", "[]") +
                                text("sound", "[\"v\",\"q1.mp3\",3]") +
                                text("explanation_sound", "[\"v\",\"q1-explanation.mp3\",1.5]")) +
      question("Review",
               text("questions", "Plain text, [not JSON") + text("answer", "not JSON either") + text("sound", "")) +
      question("FillEmptyPlaces",
               text("math", "1") + text("title", "[\"imagetitle\",\"sum.png\"]") +
                   text("questions", "[[\"imgword\",\"sun.png\"],[\"keysholder\",\"5\"],[\"newline\",\"\"]]") +
                   text("answer", "[\"5\",1]")) +
      question("Puzzle", text("questions",
                              "[[\"image\",\"piece1.png\"],[\"image\",\"piece2.png\"],[\"image\",\"piece3.png\"],"
                              "[\"image\",\"piece4.png\"],[\"image\",\"piece5.png\"],[\"image\",\"piece6.png\"]]") +
                             text("answer", "[0,1,2,3,4,5]")) +
      question("PutInBlackHoleBox",
               text("questions", "{\"boxes\":[[\"box_1\",\"A\"]],\"questions\":[\"draglabelsmall\",\"x\"]}") +
                   text("answer", "[0,1]")) +
      question("Domino",
               text("questions", "{\"format\":[[\"domino\",\"12\",1]],\"questions\":[[\"domino\",\"23\",1]]}") +
                   text("answer", "[1]")) +
      question("MarkCorrectAnswers",
               text("questions", "[[\"imagesound\",\"bird.png\",\"\\\"a bird\\\"\"],[\"imglabel\",\"sun.png\"]]") +
                   text("answer", "[0]") + text("title", "Which one sings?")) +
      question("TypeOnKeyboard", text("questions", "") + text("answer", "[\"chat\",4,[\"c\",\"h\",\"a\",\"t\"]]")) +
      "</array>"
      "<key>chapter2</key><array>" +
      question("WeightQuestions",
               text("questions", "[[\"longlabel\",\"yes\"],[\"longlabel\",\"no\"]]") + text("answer", "[1,0]")) +
      "</array></dict>";
  // The text is built once and shared, which is safe because it is constant. Tests parse it anew
  // and change their own tree, so a fault put into one cannot reach the next.
  return xml;
}

// Stands in for the content folder: these names exist, and others do not. It holds what the clean
// course refers to, and a test makes a file missing by erasing its name from its own copy.
std::set<std::string> existingFiles() {
  // "sun.png" has no folder in front because it is used by a picture word and a picture label. The
  // other names carry "content/", the folder the check puts before pictures and sounds.
  std::set<std::string> files = {"content/scene.png", "content/apple.png", "content/pear.png",
                                 "content/q0.mp3",    "content/q1.mp3",    "content/q1-explanation.mp3",
                                 "content/sum.png",   "sun.png",           "content/bird.png"};
  for (int i = 1; i <= 6; ++i) {
    files.insert("content/piece" + std::to_string(i) + ".png");
    // A puzzle needs the pictures of its places besides its pieces, and the two numbers in their
    // names differ by one: i = 1 gives puzzleset6__0000s_0000_A1.png and i = 6 gives
    // puzzleset6__0000s_0005_A6.png.
    files.insert("content/puzzleset6__0000s_000" + std::to_string(i - 1) + "_A" + std::to_string(i) + ".png");
  }
  return files;
}

// Runs the check under the name "db.plist", with which the expected lines begin. By default the
// files of the clean course exist and the limits are the check's own; passing {} for `files` means
// that no file exists, not the default set.
tools::CourseCheckResult check(const PlistValue* root, const std::set<std::string>& files = existingFiles(),
                               const tools::CourseCheckLimits& limits = {}) {
  // The lambda refers to `files` and does not copy it. That holds because the set, even when it is
  // the temporary of the default argument, lives until the call has returned its result.
  return tools::checkCourseDatabase(
      root, "db.plist", [&](const std::string& name) { return files.count(name) > 0; }, limits);
}

// Returns question `index`, counted from 0, of the given chapter, as a reference into the tree, so
// that changes made through it are what the check sees.
PlistDictionary& at(PlistDictionary& db, int chapter, int index) {
  PlistArray* list = db.arrayForKey("chapter" + std::to_string(chapter));
  PlistDictionary* q = list ? list->objectAtIndex<PlistDictionary>(std::size_t(index)) : nullptr;
  // GoogleTest's ASSERT macros cannot be used in a function that returns a reference. The
  // exception fails the test and says that the numbers in it no longer match the course.
  if (!q) throw std::runtime_error("the course has no such question");
  return *q;
}

// Returns the entry list of a group directly below "index", for adding a faulty entry to it. The
// database must still have its "index" dictionary. Group "2" of the clean course is a dictionary
// of further groups, so its list is reached by hand instead.
PlistArray& group(PlistDictionary& db, const char* key) {
  PlistArray* list = db.dictionaryForKey("index")->arrayForKey(key);
  if (!list) throw std::runtime_error("the index has no such group");
  return *list;
}

// The ground the fault tests stand on: they expect one line for one change, which means something
// only while the unchanged course gives none.
TEST(CourseCheckTest, TheCleanCourseHasNothingToSay) {
  RefPtr<PlistValue> db = value(cleanCourse());
  ASSERT_NE(db, nullptr);
  const tools::CourseCheckResult result = check(db.get());
  EXPECT_THAT(result.lines, IsEmpty());
  EXPECT_EQ(result.chapters, 2);
  // Nine questions in chapter 1 and one in chapter 2. The count shows that the check went through
  // the course and did not fall silent halfway.
  EXPECT_EQ(result.questions, 10);
}

// One change to the clean course and the single line it must cause. The fields are given by
// position in the table; a fault that lies in a missing file and not in the course has no change
// but names the file.
struct Fault {
  const char* name;
  // May be null, in which case the course stays as it is; the test asks before calling it. As a
  // plain function pointer it takes lambdas without captures.
  void (*change)(PlistDictionary& db);
  const char* line;
  // The full name as the check looks it up, including "content/" where that applies. With the null
  // default no file is taken away.
  const char* removedFile = nullptr;  // taken from the files that exist
};

// Found by GoogleTest through the type of the argument, so it has to stay in the namespace of
// Fault. It makes a failed case show its name.
void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

// Needs no folder and no files, so it can derive from TestWithParam directly; the files a course
// refers to are the names in a set.
class CourseFaultTest : public ::testing::TestWithParam<Fault> {};

// Demands exactly one line, which is more than finding the expected one among others: a fault must
// not draw further complaints after it. A question without a type, for instance, is reported for
// that and nothing else.
TEST_P(CourseFaultTest, IsTheOneLine) {
  const Fault& fault = GetParam();
  // A fresh tree for each fault. The RefPtr has to stay alive until the check is done, since the
  // changes and the check work on bare pointers into it.
  RefPtr<PlistValue> root = value(cleanCourse());
  ASSERT_NE(root, nullptr);
  if (fault.change) fault.change(*root->as<PlistDictionary>());
  std::set<std::string> files = existingFiles();
  // Erases from the local copy. A misspelt name would erase nothing, and the test would then fail
  // for want of its line.
  if (fault.removedFile) files.erase(fault.removedFile);
  EXPECT_THAT(check(root.get(), files).lines, ElementsAre(fault.line));
}

// Shortens the most common kind of fault, a text replaced in one question. Because it goes through
// at(), it throws if the question is not there; the key is created if the question lacked it.
void setText(PlistDictionary& db, int chapter, int index, const char* key, const char* s) {
  at(db, chapter, index).setString(key, s);
}

// Positions in the "not JSON" lines count from 1: "[1] [2]" fails at 5, the second opening
// bracket, after three characters and a space. A text that ends too early gives its length: the 22
// characters of [["image","apple.png"] fail at 22. The last argument turns the names into test
// names, so they must be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Course, CourseFaultTest,
    ::testing::Values(
        // The chapters and questions.
        Fault{"ChapterNotAnArray", [](PlistDictionary& db) { db.setString("chapter2", "x"); },
              "db.plist: chapter2 / -: not an array of question dictionaries"},
        Fault{"QuestionNotADictionary",
              [](PlistDictionary& db) { db.arrayForKey("chapter2")->addObject(value("<string>q</string>").get()); },
              "db.plist: question 2:1 / -: not a dictionary"},
        Fault{"ChapterKeyNeverRead", [](PlistDictionary& db) { db.setObject(value("<array/>").get(), "chapter01"); },
              "db.plist: chapter01 / -: never read (chapter keys are chapter1, chapter2, ...)"},
        Fault{"MissingType", [](PlistDictionary& db) { at(db, 1, 0).removeObjectForKey("type"); },
              "db.plist: question 1:0 / type: missing"},
        Fault{"TypeNotAText", [](PlistDictionary& db) { at(db, 1, 0).setInteger("type", 3); },
              "db.plist: question 1:0 / type: not a text"},
        Fault{"UnknownType", [](PlistDictionary& db) { setText(db, 2, 0, "type", "WeightQuestion"); },
              "db.plist: question 2:0 / type: unknown kind \"WeightQuestion\""},
        Fault{"TitleNotAText", [](PlistDictionary& db) { at(db, 1, 7).setInteger("title", 1); },
              "db.plist: question 1:7 / title: not a text"},
        // JSON texts.
        Fault{"QuestionsNotJson",
              [](PlistDictionary& db) { setText(db, 1, 0, "questions", "[[\"image\",\"apple.png\"]"); },
              "db.plist: question 1:0 / questions: not JSON (fails at character 22)"},
        Fault{"AnswerWithTrailingText", [](PlistDictionary& db) { setText(db, 1, 0, "answer", "[1] [2]"); },
              "db.plist: question 1:0 / answer: not JSON (fails at character 5)"},
        Fault{"AnswerEmpty", [](PlistDictionary& db) { setText(db, 2, 0, "answer", ""); },
              "db.plist: question 2:0 / answer: not JSON (empty)"},
        Fault{"AnswerMissing", [](PlistDictionary& db) { at(db, 1, 5).removeObjectForKey("answer"); },
              "db.plist: question 1:5 / answer: missing"},
        Fault{"QuestionsMissing", [](PlistDictionary& db) { at(db, 1, 6).removeObjectForKey("questions"); },
              "db.plist: question 1:6 / questions: missing"},
        Fault{"ReviewTextNotAText",
              [](PlistDictionary& db) { at(db, 1, 2).setObject(value("<array/>").get(), "questions"); },
              "db.plist: question 1:2 / questions: not a text"},
        Fault{"SoundNotJson", [](PlistDictionary& db) { setText(db, 1, 0, "sound", "v, q0.mp3, 2.5"); },
              "db.plist: question 1:0 / sound: not JSON (fails at character 1)"},
        Fault{"SoundFileNotAText", [](PlistDictionary& db) { setText(db, 1, 0, "sound", "[\"v\",2,2.5]"); },
              "db.plist: question 1:0 / sound: not an array [any, file, seconds]"},
        Fault{"SoundWithoutSeconds", [](PlistDictionary& db) { setText(db, 1, 0, "sound", "[\"v\",\"q0.mp3\"]"); },
              "db.plist: question 1:0 / sound: not an array [any, file, seconds]"},
        Fault{"MathTitleNotJson", [](PlistDictionary& db) { setText(db, 1, 3, "title", "imagetitle sum.png"); },
              "db.plist: question 1:3 / title: not JSON (fails at character 1)"},
        Fault{"MathTitleWithoutPicture", [](PlistDictionary& db) { setText(db, 1, 3, "title", "[\"imagetitle\"]"); },
              "db.plist: question 1:3 / title: the picture title names no picture"},
        // Field definitions.
        Fault{"FieldWithoutValue", [](PlistDictionary& db) { setText(db, 1, 0, "questions", "[[\"image\"]]"); },
              "db.plist: question 1:0 / questions: field \"image\" has no value"},
        Fault{"PictureNotAText", [](PlistDictionary& db) { setText(db, 1, 0, "questions", "[[\"image\",7]]"); },
              "db.plist: question 1:0 / questions: field \"image\" names no picture"},
        Fault{"CaptionMissing",
              [](PlistDictionary& db) { setText(db, 1, 7, "questions", "[[\"imagesound\",\"bird.png\"]]"); },
              "db.plist: question 1:7 / questions: field \"imagesound\" has no caption (element 2)"},
        Fault{"OrientationMissing",
              [](PlistDictionary& db) {
                // The tile under "format" lacks its third element, while the one under "questions"
                // is complete. The one line therefore shows that "format" is checked as well.
                // Elements are counted from 0, so the orientation is element 2.
                setText(db, 1, 6, "questions",
                        "{\"format\":[[\"domino\",\"12\"]],\"questions\":[[\"domino\",\"23\",1]]}");
              },
              "db.plist: question 1:6 / questions: field \"domino\" has no orientation (element 2)"},
        Fault{"PuzzleOfFivePieces",
              [](PlistDictionary& db) {
                // Five valid pieces whose pictures exist, so their number is the one fault left to
                // report. The check gives the count it found.
                setText(db, 1, 4, "questions",
                        "[[\"image\",\"piece1.png\"],[\"image\",\"piece2.png\"],[\"image\",\"piece3.png\"],"
                        "[\"image\",\"piece4.png\"],[\"image\",\"piece5.png\"]]");
              },
              "db.plist: question 1:4 / questions: a puzzle has six pieces, not 5"},
        // What the question makes of its texts: a kind's shape not met, spaces in "answer".
        Fault{"DefinitionsNotAnArray", [](PlistDictionary& db) { setText(db, 1, 7, "questions", "{\"a\":1}"); },
              "db.plist: question 1:7 / questions: not an array of definitions"},
        Fault{"DominoFormatNotAnArray",
              [](PlistDictionary& db) { setText(db, 1, 6, "questions", "{\"format\":1,\"questions\":[]}"); },
              "db.plist: question 1:6 / questions: \"format\" is not an array"},
        Fault{"BlackHoleCountsShort", [](PlistDictionary& db) { setText(db, 1, 5, "answer", "[0]"); },
              "db.plist: question 1:5 / answer: 1 entries for 2 places (outside, then each box)"},
        Fault{"WeightsForMoreAnswers", [](PlistDictionary& db) { setText(db, 2, 0, "answer", "[1,0,2]"); },
              "db.plist: question 2:0 / answer: 3 entries for 2 answers"},
        Fault{"SelectedIndexesNotIntegers", [](PlistDictionary& db) { setText(db, 1, 0, "answer", "[\"1\"]"); },
              "db.plist: question 1:0 / answer: not an array of integers"},
        Fault{"TypedLengthHuge", [](PlistDictionary& db) { setText(db, 1, 8, "answer", "[\"chat\",1000000]"); },
              "db.plist: question 1:8 / answer: length 1000000 outside 0 to 100"},
        Fault{"SpacesInAnswer", [](PlistDictionary& db) { setText(db, 1, 0, "answer", "[1, 0]"); },
              "db.plist: question 1:0 / answer: spaces in [1, 0] (compared as plain text: never right)"},
        // The course's own text quoted in a line stays on that line.
        Fault{"LineBreakInAnswer", [](PlistDictionary& db) { setText(db, 1, 0, "answer", "[1,\n0]"); },
              "db.plist: question 1:0 / answer: spaces in [1,?0] (compared as plain text: never right)"},
        Fault{"SoundOfNegativeLength", [](PlistDictionary& db) { setText(db, 1, 0, "sound", "[\"v\",\"q0.mp3\",-2]"); },
              "db.plist: question 1:0 / sound: element 2 is not a duration of 0 seconds or more"},
        // Files.
        Fault{"QuestionPictureMissing", nullptr, "db.plist: question 1:0 / image: file content/scene.png (not found)",
              "content/scene.png"},
        Fault{"SoundMissing", nullptr,
              "db.plist: question 1:1 / explanation_sound: file content/q1-explanation.mp3 (not found)",
              "content/q1-explanation.mp3"},
        Fault{"AnswerPictureMissing", nullptr, "db.plist: question 1:0 / questions: file content/pear.png (not found)",
              "content/pear.png"},
        Fault{"PuzzlePieceMissing", nullptr, "db.plist: question 1:4 / questions: file content/piece3.png (not found)",
              "content/piece3.png"},
        Fault{"PuzzlePlaceMissing", nullptr,
              "db.plist: question 1:4 / type: file content/puzzleset6__0000s_0003_A4.png (not found)",
              "content/puzzleset6__0000s_0003_A4.png"},
        Fault{"CaptionedPictureMissing", nullptr,
              "db.plist: question 1:7 / questions: file content/bird.png (not found)", "content/bird.png"},
        Fault{"MathPictureMissing", nullptr, "db.plist: question 1:3 / title: file content/sum.png (not found)",
              "content/sum.png"},
        // Picture words and labels are looked up by their bare names.
        Fault{"PictureLabelByItsBareName",
              [](PlistDictionary& db) { setText(db, 1, 7, "questions", "[[\"imglabel\",\"bird.png\"]]"); },
              "db.plist: question 1:7 / questions: file bird.png (not found)"},
        Fault{"AbsolutePicture", [](PlistDictionary& db) { setText(db, 1, 0, "image", "/etc/passwd"); },
              "db.plist: question 1:0 / image: file name \"/etc/passwd\" is absolute"},
        Fault{"PictureOutsideTheContent",
              [](PlistDictionary& db) { setText(db, 1, 0, "questions", "[[\"image\",\"a/../../secret.png\"]]"); },
              "db.plist: question 1:0 / questions: file name \"a/../../secret.png\" holds \"..\""},
        Fault{"SoundOutsideTheContent",
              [](PlistDictionary& db) { setText(db, 1, 1, "sound", "[\"v\",\"../q1.mp3\",3]"); },
              "db.plist: question 1:1 / sound: file name \"../q1.mp3\" holds \"..\""},
        // The index.
        Fault{"IndexMissing", [](PlistDictionary& db) { db.removeObjectForKey("index"); },
              "db.plist: index / -: missing (no chapter belongs to a group)"},
        Fault{"IndexNotADictionary", [](PlistDictionary& db) { db.setString("index", "1"); },
              "db.plist: index / -: not a dictionary"},
        Fault{"GroupKeyNotANumber",
              [](PlistDictionary& db) { db.dictionaryForKey("index")->setObject(value("<array/>").get(), "one"); },
              "db.plist: index / one: key is not a group number"},
        Fault{"GroupNotAList", [](PlistDictionary& db) { db.dictionaryForKey("index")->setString("4", "x"); },
              "db.plist: index / 4: not an entry list or a dictionary"},
        Fault{"ShortEntry",
              [](PlistDictionary& db) {
                // Group 1 has two entries in the clean course, "One" at 0 and "Revision" at 1, so
                // an added one is reported as 1[2]. This one has a title and a kind but no third
                // element.
                group(db, "1").addObject(value("<array><string>t</string><string>Questions</string></array>").get());
              },
              "db.plist: index / 1[2]: entry is not [title, kind, chapter]"},
        Fault{"EntryOfAChapterNotInTheCourse",
              [](PlistDictionary& db) {
                // The entry has the right form, and 9 is a proper number; what fails is that the
                // course holds chapters 1 and 2 and no "chapter9".
                group(db, "1").addObject(value(entry("Nine", "Questions", "<string>9</string>")).get());
              },
              "db.plist: index / 1[2]: chapter 9 is not in the course"},
        Fault{"EntryChapterNotANumber",
              [](PlistDictionary& db) {
                // "01" would convert to 1, which is in the course, but it is refused as written.
                // This agrees with the rule for the chapter keys, where "chapter01" is not read
                // either.
                group(db, "1").addObject(value(entry("One", "Questions", "<string>01</string>")).get());
              },
              "db.plist: index / 1[2]: \"01\" is not a chapter number"},
        Fault{"SectionWithoutList",
              [](PlistDictionary& db) {
                // The third element of a section has to be a list of entries. Here it is the text
                // "1", which would be right for a "Questions" entry.
                group(db, "1").addObject(value(entry("S", "Section", "<string>1</string>")).get());
              },
              "db.plist: index / 1[2]: section holds no entry list"},
        Fault{"FaultInsideASection",
              [](PlistDictionary& db) {
                // Goes to entry 1 of the group, the section "Revision", and to its element 2, the
                // nested list. That list already holds "Two" at 0, so the new entry is reported as
                // 1[1][1]: entry 1 of the group, then entry 1 inside it.
                group(db, "1").objectAtIndex<PlistArray>(1)->objectAtIndex<PlistArray>(2)->addObject(
                    value(entry("Nine", "Questions", "<string>9</string>")).get());
              },
              "db.plist: index / 1[1][1]: chapter 9 is not in the course"},
        Fault{"FaultInANestedGroup",
              [](PlistDictionary& db) {
                // Group 2 is a dictionary whose key "3" holds the list. Nested groups are joined
                // by a slash and places in a list are put in brackets, so the second entry there
                // becomes 2/3[1].
                db.dictionaryForKey("index")->dictionaryForKey("2")->arrayForKey("3")->addObject(
                    value(entry("Eight", "Questions", "<string>8</string>")).get());
              },
              "db.plist: index / 2/3[1]: chapter 8 is not in the course"},
        // Chapter modes, animations, numbers.
        Fault{"ChapterTypesNotADictionary", [](PlistDictionary& db) { db.setString("chapterTypes", "Weight"); },
              "db.plist: chapterTypes / -: not a dictionary"},
        Fault{"ChapterModeNotAText",
              [](PlistDictionary& db) { db.dictionaryForKey("chapterTypes")->setInteger("2", 1); },
              "db.plist: chapterTypes / 2: not a text"},
        Fault{"ChapterModeKeyNotANumber",
              [](PlistDictionary& db) { db.dictionaryForKey("chapterTypes")->setString("two", "Weight"); },
              "db.plist: chapterTypes / two: key is not a chapter number"},
        Fault{"AnimationsNotAnArray", [](PlistDictionary& db) { db.setString("ani-correct", "12,24,1"); },
              "db.plist: ani-correct / -: not an array of animations"},
        Fault{"AnimationOfTwoValues",
              [](PlistDictionary& db) {
                // Replaces the whole list of animations by one that lacks its third value, so the
                // fault is animation 0. Adding to the list would have made it number 1.
                db.setObject(value("<array><array><string>10</string><string>20</string></array></array>").get(),
                             "ani-bad");
              },
              "db.plist: ani-bad / 0: not three integer texts [frames, frames per second, repeats]"},
        Fault{"AnimationNotIntegers",
              [](PlistDictionary& db) {
                // Three values are there, but the middle one is no number. The line is the same as
                // for an animation of two values, since count and form are covered by one message.
                db.setObject(
                    value("<array><array><string>10</string><string>fast</string><string>0</string></array></array>")
                        .get(),
                    "ani-bad");
              },
              "db.plist: ani-bad / 0: not three integer texts [frames, frames per second, repeats]"},
        Fault{"AnimationWithoutFrameRate",
              [](PlistDictionary& db) {
                // Added behind the clean animation and so reported as number 1. The frame rate "0"
                // is an integer text and passes the test of form; it is the range that refuses it.
                db.arrayForKey("ani-correct")
                    ->addObject(value("<array><string>12</string><string>0</string><string>1</string></array>").get());
              },
              "db.plist: ani-correct / 1: frames and frames per second must be above 0"},
        Fault{"AnimationRepeatsNegative",
              [](PlistDictionary& db) {
                // "-1" is read as an integer, so the line is about the range and not about the
                // form. Zero repeats are allowed: the clean course has them in "ani-bad".
                db.arrayForKey("ani-correct")
                    ->addObject(
                        value("<array><string>12</string><string>24</string><string>-1</string></array>").get());
              },
              "db.plist: ani-correct / 1: repeats must not be negative"},
        Fault{"ScorePerItemNotAnInteger", [](PlistDictionary& db) { db.setString("answerstowin", "five"); },
              "db.plist: answerstowin / -: not an integer text"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// Pins the number of kinds. Adding one to the tools makes this test fail until the number and its
// name are brought in line.
TEST(CourseCheckTest, TheSeventeenKindsAreKnownAndNoOther) {
  const auto& kinds = tools::courseQuestionKinds();
  // Putting the names into a set drops duplicates, so a kind listed twice cannot make up for one
  // that is missing.
  EXPECT_EQ(std::set<std::string>(kinds.begin(), kinds.end()).size(), 17u);
  for (const std::string& kind : kinds) {
    // The question has its type and nothing more, and the course has no index, so other lines are
    // to be expected here. What counts is whether the kind is known.
    RefPtr<PlistValue> db = value("<dict><key>chapter1</key><array>" + question(kind.c_str(), "") + "</array></dict>");
    // Looks for complaints about the type alone and lets the rest pass. The line is printed on
    // failure, which also shows the kind in question.
    for (const std::string& line : check(db.get()).lines) EXPECT_EQ(line.find("/ type:"), std::string::npos) << line;
  }
}

// Values the question reads as nothing: no line, whatever their spaces or shape.
TEST(CourseCheckTest, WhatIsNeverComparedOrPlayedSaysNothing) {
  // A text to put under one key of one question in the clean course. The question is chosen by its
  // kind, since the kind decides whether the value is used at all.
  struct Case {
    int chapter, index;
    const char* key;
    const char* text;
  };
  const Case cases[] = {{1, 2, "answer", "[1, 2]"},   // "Review" compares no answer
                        {1, 1, "answer", "[ ]"},      // nor does "Listening"
                        {1, 0, "sound", "[]"},        // an empty sound plays nothing
                        {1, 1, "explanation_sound", "[]"}};
  for (const Case& c : cases) {
    // Parsed anew in each round, so a case is judged alone and not together with the ones before
    // it.
    RefPtr<PlistValue> root = value(cleanCourse());
    setText(*root->as<PlistDictionary>(), c.chapter, c.index, c.key, c.text);
    // No line at all is allowed. The same sort of text in question 1:0, which does compare its
    // answer, is a fault: "[1, 0]" there is reported for its spaces.
    EXPECT_THAT(check(root.get()).lines, IsEmpty()) << c.key << " = " << c.text;
  }
}

TEST(CourseCheckTest, WhatIsNotACourseAtAllIsOneLine) {
  // A null root stands for a file that could not be parsed. The check has to take it without
  // reading through it and say so in a single line, with "-" where the place and the key would be.
  EXPECT_THAT(check(nullptr).lines, ElementsAre("db.plist: - / -: not a property list"));
  RefPtr<PlistValue> array = value("<array/>");
  // An array is a valid property list but has no keys to look up. One line about the root is
  // wanted here, not a list of everything that is absent from it.
  EXPECT_THAT(check(array.get()).lines, ElementsAre("db.plist: - / -: the root is not a dictionary"));
}

// A null finder switches off the search for files but not the rules for their names, so a course
// can be checked without its content folder.
TEST(CourseCheckTest, WithoutAFinderOnlyTheNamesAreChecked) {
  RefPtr<PlistValue> root = value(cleanCourse());
  // An absolute name can be judged by its text alone. It is the one fault put in, so a line about
  // a file not found would show that files were looked up after all.
  at(*root->as<PlistDictionary>(), 1, 0).setString("image", "/abs.png");
  const tools::CourseCheckResult result = tools::checkCourseDatabase(root.get(), "db.plist", nullptr);
  EXPECT_THAT(result.lines, ElementsAre("db.plist: question 1:0 / image: file name \"/abs.png\" is absolute"));
}

// Any value of any kind where the course expects another: lines in the check's form, never a
// crash.
TEST(CourseCheckTest, EveryKeyHoldingEveryKindOfValueIsSurvived) {
  // One sample for each kind of value: text, integer, real number, boolean, date, data, array and
  // dictionary. The array and the dictionary are filled, so that code going one level deeper meets
  // a wrong value there too.
  const char* values[] = {"<string>x</string>",
                          "<integer>-7</integer>",
                          "<real>1.5</real>",
                          "<true/>",
                          "<date>2020-01-01T00:00:00Z</date>",
                          "<data>AAEC</data>",
                          "<array><array/></array>",
                          "<dict><key>1</key><dict/></dict>"};
  const char* topKeys[] = {"chapter1", "chapter2", "index", "chapterTypes", "ani-correct", "ani-bad", "answerstowin"};
  const char* questionKeys[] = {"type", "title", "math", "image", "questions", "answer", "sound", "explanation_sound"};
  // Accepts any number of lines and asks just that they begin with the name of the database. Which
  // lines come is not tested here; the point is that the check returns.
  auto expectWellFormed = [](const PlistValue* root) {
    for (const std::string& line : check(root).lines) EXPECT_EQ(line.rfind("db.plist: ", 0), 0u) << line;
  };
  for (const char* v : values) {
    for (const char* key : topKeys) {
      // Built again for each pair of value and key, so two wrong values do not meet in one tree.
      // In all the test makes 8 x (7 + 8 x 9) = 632 checks.
      RefPtr<PlistValue> root = value(cleanCourse());
      // The RefPtr that value() returns is gone at the end of this statement, so the dictionary
      // has to hold the value itself from here on.
      root->as<PlistDictionary>()->setObject(value(v).get(), key);
      expectWellFormed(root.get());
    }
    for (const char* key : questionKeys) {
      // The 9 is the number of questions in chapter 1 of the clean course. They differ in kind,
      // and the kind decides how a value is read, so the same wrong value is tried in each of
      // them.
      for (int q = 0; q < 9; ++q) {
        RefPtr<PlistValue> root = value(cleanCourse());
        // Sets the key even where the question did not have it: "math", for example, is in one
        // question of the clean course but is put into the others here.
        at(*root->as<PlistDictionary>(), 1, q).setObject(value(v).get(), key);
        expectWellFormed(root.get());
      }
    }
  }
}

// The three limits are tried one after the other, and two of them together. Where a limit stops
// the work, the result must say so, because a short list of lines could otherwise be read as a
// nearly clean course.
TEST(CourseCheckTest, TheWorkIsBounded) {
  // More values than the budget: the check stops and says so.
  std::string many = "<dict><key>chapter1</key><array>";
  // 200 questions are far more than the 50 values allowed below, so the check is bound to stop
  // inside the chapter.
  for (int i = 0; i < 200; ++i) many += question("Review", "");
  many += "</array><key>index</key><dict/></dict>";
  RefPtr<PlistValue> big = value(many);
  tools::CourseCheckLimits limits;
  // Just this limit is lowered. The others keep their defaults, so the closing line can come from
  // no other cause.
  limits.maxValues = 50;
  tools::CourseCheckResult result = check(big.get(), {}, limits);
  ASSERT_FALSE(result.lines.empty());
  // The note about stopping comes last, after whatever was found before. It names the limit that
  // was set and not the size of the course.
  EXPECT_EQ(result.lines.back(), "db.plist: - / -: too large to check whole (stopped after 50 values)");
  // The questions counted are those reached before the stop. They stay below 50, as the budget
  // covers values of the tree and not questions alone.
  EXPECT_LT(result.questions, 50);

  // More problems than lines: the rest are counted.
  std::string faulty = "<dict><key>index</key><dict/><key>chapter1</key><array>";
  // Ten entries that are texts and not dictionaries make ten problems, one for each, which are
  // easy to count against the limit.
  for (int i = 0; i < 10; ++i) faulty += "<string>not a question</string>";
  faulty += "</array></dict>";
  RefPtr<PlistValue> bad = value(faulty);
  // Puts the limits back to their defaults first. The 50 values from above would otherwise still
  // apply to this part.
  limits = {};
  limits.maxLines = 3;
  result = check(bad.get(), {}, limits);
  // Ten problems less the three listed leave seven. The closing line is not counted against the
  // limit, so four lines come back for maxLines = 3.
  EXPECT_THAT(
      result.lines,
      ElementsAre("db.plist: question 1:0 / -: not a dictionary", "db.plist: question 1:1 / -: not a dictionary",
                  "db.plist: question 1:2 / -: not a dictionary", "db.plist: - / -: 7 more problems not listed"));

  // Both at once: still one line beyond the listed ones.
  limits.maxValues = 8;
  // maxLines is still 3 from the part before, so both limits act in this run.
  result = check(bad.get(), {}, limits);
  // Six problems were met within the 8 values: three are listed and three counted. Both remarks
  // share the closing line, and the count covers what was found before the stop, not the ten
  // entries of the whole chapter.
  EXPECT_THAT(result.lines, ElementsAre("db.plist: question 1:0 / -: not a dictionary",
                                        "db.plist: question 1:1 / -: not a dictionary",
                                        "db.plist: question 1:2 / -: not a dictionary",
                                        "db.plist: - / -: too large to check whole (stopped after 8 values); "
                                        "3 more problems not listed"));

  // More file names than lookups: the lookups stop, once.
  std::string pictures = "<dict><key>index</key><dict/><key>chapter1</key><array>";
  // Five different names, p0.png to p4.png, so that no lookup could be spared by remembering an
  // earlier answer.
  for (int i = 0; i < 5; ++i) pictures += question("Review", text("image", "p" + std::to_string(i) + ".png"));
  pictures += "</array></dict>";
  RefPtr<PlistValue> named = value(pictures);
  // Back to the defaults once more; with maxValues still at 8 the check might stop before it came
  // to the third picture.
  limits = {};
  limits.maxFileLookups = 2;
  int asked = 0;
  // The check is called directly and not through the helper, because the finder has to count how
  // often it is asked. It answers false, so a file that is looked up gives a line.
  result = tools::checkCourseDatabase(
      named.get(), "db.plist",
      [&](const std::string&) {
        ++asked;
        return false;
      },
      limits);
  // Counts the calls themselves: the limit has to hold back the lookups, which cost time on a real
  // disk, and not just the lines about them.
  EXPECT_EQ(asked, 2);
  // p0 and p1 are reported as missing. For p2 to p4 there is no line, since nothing is known about
  // them, and the one closing line tells that the names after the first 2 were not looked up.
  EXPECT_THAT(result.lines, ElementsAre("db.plist: question 1:0 / image: file content/p0.png (not found)",
                                        "db.plist: question 1:1 / image: file content/p1.png (not found)",
                                        "db.plist: - / -: file lookups stopped after 2 names"));
}

TEST(CourseCheckTest, DeepNestingIsPassedOver) {
  // An index 40 dictionaries deep, and JSON far deeper than any parser should follow.
  std::string index;
  // Opens 40 dictionaries, one inside the other under the key "1"; the loop below closes them
  // again, so the XML stays well formed and depth is its one peculiarity.
  for (int i = 0; i < 40; ++i) index += "<key>1</key><dict>";
  for (int i = 0; i < 40; ++i) index += "</dict>";
  // The brackets are balanced, so this is correct JSON, 100000 arrays deep. A parser that calls
  // itself for each level could run out of stack on it, which is the crash this guards against.
  const std::string deepJson = std::string(100000, '[') + std::string(100000, ']');
  RefPtr<PlistValue> root =
      value("<dict><key>index</key><dict>" + index + "</dict><key>chapter1</key><array>" +
            question("MarkCorrectAnswers", text("questions", deepJson) + text("answer", "[0]")) + "</array></dict>");
  // The property list itself has to be read in full in spite of its depth. If it were not, the
  // check would get a null root and the limits on depth would not be tried.
  ASSERT_NE(root, nullptr);
  const tools::CourseCheckResult result = check(root.get());
  // The "index" dictionary is the first of the 32 the application walks.
  std::string path = "1";
  // Ends with 32 keys. "index" is dictionary 1 and the first "1" below it dictionary 2, so 31 keys
  // lead to dictionary 32, the last one walked, and the 32nd key names the first one that is
  // passed over.
  for (int i = 1; i < 32; ++i) path += "/1";
  EXPECT_THAT(result.lines,
              Contains("db.plist: index / " + path + ": nested deeper than 32 dictionaries (passed over)"));
  // Text that is nested too deep is reported like text that is not JSON. Only the start of the
  // line is compared, as the position in it depends on where the parser gives up.
  EXPECT_THAT(result.lines, Contains(::testing::StartsWith("db.plist: question 1:0 / questions: not JSON")));
}

}  // namespace

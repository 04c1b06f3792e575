// The content check over our own content and over copies of it with one thing taken away or
// broken: scene file, pictures, fonts, texts, the course stand-ins, the test scenes' samples and
// the course databases.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine/io/Plist.h"
#include "tools/ContentCheck.h"
#include "tools/ToolSession.h"
#include "tools/ToolsTestSupport.h"

using engine::PlistDictionary;
using ::testing::Contains;
using ::testing::IsEmpty;
using toolstest::read;

namespace {

// Reads the copy's scene file, lets `edit` change it, writes it back.
void editScenes(const std::string& content, void (*edit)(PlistDictionary& root)) {
  // The path is built by plain joining, so `content` has to end in a slash: "/tmp/x/" gives
  // "/tmp/x/universal/Scenes2.plist", while "/tmp/x" would give "/tmp/xuniversal/Scenes2.plist".
  const std::string path = content + "universal/Scenes2.plist";
  engine::RefPtr<PlistDictionary> root = engine::readPlistDictionary(toolstest::read(path));
  // A fatal assertion leaves just this helper, not the test that called it. It has to stand before
  // the edit, which dereferences the root; the test itself goes on and then fails on its own
  // expectations, as the scene file was not changed.
  ASSERT_NE(root, nullptr);
  // `edit` is a plain function pointer, so the lambdas passed in cannot capture anything. What
  // they need, such as a key or a new value, has to be written inside them.
  edit(*root);
  // The edited tree goes back over the file it came from. Nothing reaches the disk before this
  // line, so an edit that throws leaves the copy as it was.
  toolstest::write(path, engine::writePlistXml(root.get()));
}

// The same for the copy's course database of `device` ("tablet" or "phone").
void editCourse(const std::string& content, const char* device, void (*edit)(PlistDictionary& root)) {
  // The device name becomes part of the file name: "phone" gives universal/db-phone.plist. The
  // course of the other device stays as it was, which lets a test put a fault into one course
  // alone.
  const std::string path = content + "universal/db-" + device + ".plist";
  engine::RefPtr<PlistDictionary> root = engine::readPlistDictionary(toolstest::read(path));
  ASSERT_NE(root, nullptr);
  edit(*root);
  toolstest::write(path, engine::writePlistXml(root.get()));
}

// Finds a question by the number in its chapter key and its place in that chapter's list, counted
// from 0: question(db, 2, 3) is the fourth question of "chapter2". The reference points into the
// tree of `db`, so a change made through it is written back by editCourse.
PlistDictionary& question(PlistDictionary& db, int chapter, int index) {
  engine::PlistArray* list = db.arrayForKey("chapter" + std::to_string(chapter));
  PlistDictionary* q = list ? list->objectAtIndex<PlistDictionary>(std::size_t(index)) : nullptr;
  // An exception rather than an ASSERT, because the function returns a reference and GoogleTest's
  // fatal assertions need a function that returns void. It also names the cause when the content
  // has moved on and a gap below no longer finds its question.
  if (!q) throw std::runtime_error("the course has no such question");
  return *q;
}

// Walks down from `d` through one dictionary for each key and returns the last one. Callers name
// the dictionary that holds the entry and then remove or set the entry itself: at(r, {"baby",
// "Style", "start"}) followed by removeObjectForKey("size"). An empty path returns `d`.
PlistDictionary& at(PlistDictionary& d, std::initializer_list<const char*> path) {
  PlistDictionary* node = &d;
  for (const char* key : path) {
    node = node->dictionaryForKey(key);
    // The last key has to lead to a dictionary too, not to a text or a number. Throwing here keeps
    // a misspelt path from passing as an edit that changed nothing.
    if (!node) throw std::runtime_error(std::string("the content has no ") + key);
  }
  return *node;
}

// Fixture for the tests of the content check. check() fills in the options and runs the check
// inside the test process; the temporary folder and the copy of the content come from the base
// class, so a test can break its copy without touching the real content.
class ContentCheckTest : public toolstest::TempDirTest {
 protected:
  // `judged`: also the questions judged right and wrong; a gap that is not in a verdict's
  // pictures shows without them, in a third of the time. `screens`: only those (a gap shows on
  // the screens that look up what it takes away).
  tools::CheckResult check(const std::string& content, std::vector<std::string> devices = {}, bool judged = true,
                           std::vector<std::string> screens = {}) {
    tools::CheckOptions options;
    // Used as given, with the closing slash the callers put there. The check is pointed at this
    // folder alone, be it the real content or an edited copy.
    options.contentRoot = content;
    // The empty list that `devices` defaults to is handed on as it is and stands for the full set
    // of presets: the first test passes none and expects 6 presets.
    options.devices = std::move(devices);
    options.judged = judged;
    // An empty list here means no filter, so the screens are booted in full. A list with names
    // limits the run to those, which keeps the many gap tests short.
    options.screens = std::move(screens);
    return tools::runContentCheck(options);
  }
};

// The baseline for the gap tests: unchanged content must give no line at all. The counts that
// follow are there because an empty list of lines would also come from a check that had looked at
// nothing.
TEST_F(ContentCheckTest, OurContentHasEverythingItsScreensLookUp) {
  // This runs on the content folder itself, not on a copy, so the test must not edit anything
  // below it.
  const tools::CheckResult result = check(LUMARET_CONTENT_DIR);
  // Asserted before the lines are looked at: a run that stopped with an error has not judged the
  // content, and its lines and counts would say nothing about it.
  ASSERT_EQ(result.error, "");
  EXPECT_THAT(result.lines, IsEmpty());
  EXPECT_EQ(result.presets, 6);
  // Both courses hold the same questions, each booted as a screen.
  const engine::RefPtr<PlistDictionary> course =
      engine::readPlistDictionary(read(std::string(LUMARET_CONTENT_DIR) + "universal/db-tablet.plist"));
  // The course is read a second time here, apart from the check, to work out how many screens to
  // expect. Without it the calls below would have no tree to count in.
  ASSERT_NE(course, nullptr);
  // Each question as it opens, judged right and judged wrong.
  const std::size_t questionScreens = tools::questionScreens(course.get()).size();
  // Three screens belong to a question, so 63 question screens would mean 21 questions. The lower
  // bound on the next line guards against a course that reads as nearly empty and would make the
  // sums below agree at a tiny size.
  const std::size_t questions = questionScreens / 3;
  EXPECT_GT(questions, 20u);
  // The expected number is added up from the lists the tools themselves give out: the fixed
  // screens, those of the questions and those of the menus. New questions in the course therefore
  // raise both sides and need no change here.
  const int screens =
      int(tools::bootableScreens().size() + questionScreens + tools::menuScreens(course.get()).size());
  EXPECT_EQ(result.screens, screens);
  EXPECT_GT(result.nodes, 100);  // the screens were really built
  EXPECT_EQ(result.databases, 2);
  // Twice the number found in the tablet course, since the check reads both databases and they
  // hold the same questions. A question added to one of them alone breaks this sum.
  EXPECT_EQ(result.questions, 2 * int(questions));  // the courses were really read
  std::ostringstream out, err;
  // Printing also yields the program's exit code: 0 here for clean content, 1 in the gap tests
  // below and 2 where the check could not run.
  EXPECT_EQ(tools::printCheckResult(result, out, err), 0);
  // rfind with start position 0 tries the match at the beginning alone, so this asks whether the
  // output starts with the text. The tail of the summary is left open.
  EXPECT_EQ(out.str().rfind("content check: nothing missing (6 presets x " + std::to_string(screens) + " screens", 0),
            0u)
      << out.str();
  EXPECT_NE(out.str().find("; 2 course databases, "), std::string::npos) << out.str();
}

// Takes away entries for which the application has a second choice. A check that merely compared
// key lists would report these; one that follows the real lookups stays silent.
TEST_F(ContentCheckTest, LookupsWithADefinedFallbackAreNotReported) {
  const std::string content = copyContent();
  editScenes(content, [](PlistDictionary& root) {
    // The path ends at "start", whose keys are the devices. Taking out "tablet" leaves "phone",
    // and that is the entry the lookup then falls back on.
    at(root, {"baby", "Positions", "start"}).removeObjectForKey("tablet");  // tablets read "phone"
    at(root, {"baby", "Style"}).removeObjectForKey("label2");               // "*" stands in
    at(root, {"menu", "Style", "history", "size"}).removeObjectForKey("phone");  // phones use 32
    // "*" stands in for an element without its own position.
    PlistDictionary& positions = at(root, {"logo", "Positions"});
    // The RefPtr holds the value across the removal on the next line. With a bare pointer the
    // dictionary might drop the last reference, and the value put back under "*" would already be
    // gone.
    engine::RefPtr<engine::PlistValue> logo = positions.objectForKey("logo.png");
    positions.removeObjectForKey("logo.png");
    positions.setObject(logo.get(), "*");
  });
  // The home screens show the edited scenes; a filter that left them out would pass anyway.
  const tools::CheckResult result = check(content, {"tablet", "phone", "tablet-wide"}, true, {"home"});
  // A misspelt device or screen name would show up here as an error, before an empty list of lines
  // could be taken for success.
  ASSERT_EQ(result.error, "");
  EXPECT_THAT(result.lines, IsEmpty());
  // Five screens for three devices, and the filter test below also counts five for "home" on one
  // device. The number therefore counts screens, not pairs of screen and preset.
  EXPECT_EQ(result.screens, 5);
  // Proves that the three edited scenes were really looked up. Without it the test would also pass
  // if the home screens stopped using one of them.
  for (const char* scene : {"baby", "menu", "logo"}) EXPECT_THAT(result.scenes, Contains(scene));
}

// Checks how a name in the filter is matched: a name also takes in the screens that extend it with
// a dash and more text, but not those where its last number simply goes on with another digit.
TEST_F(ContentCheckTest, AScreenFilterBootsOnlyTheScreensItNames) {
  // One filter with the number of screens it should boot. `judged` matters for questions: the same
  // name boots three screens with it and one without.
  struct Case {
    std::vector<std::string> screens;
    bool judged;
    int booted;
  };
  const Case cases[] = {
      {{"home"}, true, 5},  // and home-history, home-about, home-reset, home-update
      {{"home-about"}, true, 1},
      {{"question-1-1"}, true, 3},  // as it opens and judged right and wrong, not question-1-10
      {{"question-1-1"}, false, 1},
      {{"chapter-results-1", "splash"}, true, 2},  // not chapter-results-177
  };
  for (const Case& c : cases) {
    // The vector is printed into the label because several cases share the same loop body;
    // "judged" is added since two of them name the same screen.
    const std::string name = ::testing::PrintToString(c.screens) + (c.judged ? " judged" : "");
    // One preset is enough here, as the count under test does not depend on the number of devices.
    const tools::CheckResult result = check(LUMARET_CONTENT_DIR, {"phone"}, c.judged, c.screens);
    ASSERT_EQ(result.error, "") << name;
    EXPECT_THAT(result.lines, IsEmpty()) << name;
    EXPECT_EQ(result.screens, c.booted) << name;
    EXPECT_EQ(result.databases, 2) << name;  // checked whatever the screens
  }
  // A name that is no screen checked fails the check, rather than passing it with nothing booted.
  for (const auto& [screens, judged] : {std::pair<std::vector<std::string>, bool>{{"hom"}, true},
                                        {{"home", "nowhere"}, true},
                                        {{"question-1-0-good"}, false}}) {
    const tools::CheckResult result = check(LUMARET_CONTENT_DIR, {"phone"}, judged, screens);
    // In each of these lists the unknown name stands last, so back() is the one the message has to
    // quote: for {"home", "nowhere"} that is 'nowhere'. The third case names a judged screen while
    // judged questions are switched off, so it is unknown in that run.
    EXPECT_NE(result.error.find("'" + screens.back() + "'"), std::string::npos) << result.error;
    std::ostringstream out, err;
    // Exit code 2 keeps a mistyped filter apart from a real gap, which gives 1. A script that runs
    // the check can tell the two apart by the code alone.
    EXPECT_EQ(tools::printCheckResult(result, out, err), 2) << result.error;
  }
}

// One way to break a copy of the content and the line the check has to print for it. The fields
// are filled by position in the table below, so their order matters; `judged` can be left out
// because it has a default.
struct Gap {
  const char* name;
  // Gets the folder of the copy, with its closing slash, and may change any file in it. It is a
  // plain function pointer, so the lambdas in the table capture nothing.
  void (*change)(const std::string& content);
  const char* device;
  // The full text of the line as it is expected, compared for equality. A change to the wording of
  // the check's output has to be made here as well.
  const char* line;
  std::vector<std::string> screens;  // those booted: where the line arises
  bool judged = false;  // shows only on a judged question
};

// The databases are checked whatever screens are booted: the splash stands in for none.
const std::vector<std::string> kNoScreenNeeded = {"splash"};

// Every question of chapter 1 judged wrong: each plays one of the two sad figures at random, so
// some of the 19 play the first.
std::vector<std::string> chapterOneJudgedWrong() {
  std::vector<std::string> screens;
  // Gives "question-1-0-bad" to "question-1-18-bad". The check refuses a screen name it does not
  // know, so the 19 must not exceed the number of questions in chapter 1 of the course.
  for (int q = 0; q < 19; ++q) screens.push_back("question-1-" + std::to_string(q) + "-bad");
  return screens;
}

// GoogleTest finds this overload by the type of its argument, so it has to stay in the same
// namespace as Gap. Failure messages then show the gap's name and not the raw bytes of the struct.
void PrintTo(const Gap& gap, std::ostream* os) { *os << gap.name; }

// Adds the parameter to the fixture above through WithParamInterface. TestWithParam would not fit,
// because it brings in ::testing::Test a second time beside the one ContentCheckTest already
// inherits.
class ContentGapTest : public ContentCheckTest, public ::testing::WithParamInterface<Gap> {};

// Each gap gets its own fresh copy, so the changes cannot add up or depend on the order in which
// the tests run.
TEST_P(ContentGapTest, IsFoundAndFailsTheCheck) {
  const Gap& gap = GetParam();
  const std::string content = copyContent();
  gap.change(content);
  // A gap is looked for on the one preset it names. That preset has to be one whose lookups reach
  // the broken entry, or the line does not arise.
  const tools::CheckResult result = check(content, {gap.device}, gap.judged, gap.screens);
  ASSERT_EQ(result.error, "");
  // Contains, not an exact list, since one change may raise several lines. Removing pomme.png, for
  // example, is used by two gaps: one expects the line of the tablet course, the other that of the
  // phone course, from the same kind of run.
  EXPECT_THAT(result.lines, Contains(gap.line));
  std::ostringstream out, err;
  EXPECT_EQ(tools::printCheckResult(result, out, err), 1);
  // The line break is part of the search, so the printed line must end where the expected one
  // does; a longer line that merely begins the same way does not count.
  EXPECT_NE(out.str().find(std::string(gap.line) + "\n"), std::string::npos);
}

// The names in this table become parts of test names through the lambda at its end. GoogleTest
// wants them unique and made of letters, digits and underscores, so a new gap needs a name of that
// form.
INSTANTIATE_TEST_SUITE_P(
    Content, ContentGapTest,
    ::testing::Values(
        Gap{"RemovedPosition",
            [](const std::string& c) {
              // Takes away the whole "label2" entry of the positions, for tablet and phone alike.
              // The line still speaks of the tablet, because that is the preset the check is run
              // for.
              editScenes(c, [](PlistDictionary& r) { at(r, {"baby", "Positions"}).removeObjectForKey("label2"); });
            },
            "tablet", "universal/Scenes2.plist: baby / label2: position for tablet", {"home"}},
        Gap{"MissingPicture", [](const std::string& c) { std::filesystem::remove(c + "universal/list.png"); },
            "phone", "list.png: menu / list.png: picture file (not found)", {"home"}},
        Gap{"UnreadablePicture",
            [](const std::string& c) { toolstest::write(c + "universal/check.png", "not a picture"); },
            "tablet", "check.png: window / check.png: picture file (not a PNG or JPEG picture)", {"home"}},
        Gap{"MissingFont",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) { at(r, {"baby", "Style", "start"}).setString("font", "Missing.ttf"); });
            },
            "tablet", "Missing.ttf: baby / start: font file (not found)", {"home"}},
        Gap{"MissingText",
            [](const std::string& c) {
              // The strings file is edited as plain text and not parsed, so the rest of it stays
              // exactly as it was.
              std::string text = toolstest::read(c + "universal/Localized_en");
              const std::size_t at = text.find("\"list.png\"");
              // This works inside the lambda because the lambda returns void. Without it, a
              // missing key would pass npos to erase(), which throws out_of_range and hides the
              // cause.
              ASSERT_NE(at, std::string::npos);
              // Removes from the key up to and including the line break: with the key at 100 and
              // the break at 130 the count is 130 + 1 - 100 = 31. Here `at` is the local position,
              // which hides the helper function of that name.
              text.erase(at, text.find('\n', at) + 1 - at);
              toolstest::write(c + "universal/Localized_en", text);
            },
            "phone-small", "Localized_en: menu / label: strings key \"list.png\"", {"home"}},
        Gap{"MissingScene",
            [](const std::string& c) { editScenes(c, [](PlistDictionary& r) { r.removeObjectForKey("menu"); }); },
            "tablet", "universal/Scenes2.plist: menu / -: scene", {"home"}},
        Gap{"MissingSize",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) { at(r, {"baby", "Sizes"}).removeObjectForKey("last"); });
            },
            "phone", "universal/Scenes2.plist: baby / last: size", {"home"}},
        Gap{"MissingColour",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) { at(r, {"baby", "Style", "label"}).removeObjectForKey("color"); });
            },
            "tablet-hd", "universal/Scenes2.plist: baby / label: style \"color\"", {"home"}},
        Gap{"TabletSize",
            [](const std::string& c) {
              // Looked for on the tablet, because phones have a default size for this lookup, as
              // the fallback test above shows, and would not report it.
              editScenes(c, [](PlistDictionary& r) { at(r, {"baby", "Style", "start"}).removeObjectForKey("size"); });
            },
            "tablet", "universal/Scenes2.plist: baby / start: style \"size\" for tablet", {"home"}},
        Gap{"WideVariant",
            [](const std::string& c) {
              // A wide variant replaces the scene whole: what it leaves out is missing there.
              editScenes(c, [](PlistDictionary& r) {
                // The new dictionary starts with a reference of its own besides the one the RefPtr
                // takes. The release() on the next line gives that first one back, so it does not
                // outlive its owners.
                engine::RefPtr<PlistDictionary> wide = new PlistDictionary();
                wide->release();
                // An empty "Positions" holds neither "logo.png" nor the "*" that could stand in
                // for it, so the position is missing in the variant although the plain "logo"
                // scene still has it.
                wide->setObject(PlistDictionary::create(), "Positions");
                r.setObject(wide.get(), "logo#wide");
              });
            },
            "tablet-wide", "universal/Scenes2.plist: logo#wide / logo.png: position for tablet", {"home"}},
        // A button the page's web view would cover, and so take its touches.
        Gap{"ButtonUnderWebView",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) {
                // Moves the button to the middle of the page. Read as x, y, width and height, the
                // reported button spans 402 to 622 and 308 to 383, which lies inside the web
                // view's 307 to 1023 and 115 to 575. Its centre, 512 by 345.5, fits 50% and 45% of
                // 1024 by 768.
                at(r, {"main:menubutton", "Positions", "parents"}).setString("tablet", "{50%,45%}");
              });
            },
            "tablet",
            "universal/Scenes2.plist: main:menubutton / parents: button under the web view ([402, 308, 220, 75] under "
            "[307, 115, 716, 460])",
            {"info"}},
        // The course's screens are booted like the others.
        Gap{"ResultsScene",
            [](const std::string& c) {
              // With the whole scene gone there is no element to name, so the line shows "-" in
              // its place. A missing entry inside a scene names the element.
              editScenes(c, [](PlistDictionary& r) { r.removeObjectForKey("resultBox:label"); });
            },
            "tablet", "universal/Scenes2.plist: resultBox:label / -: scene", {"chapter-results-177"}},
        // The feedback of a judged question: a frame of an animation, told once for them all.
        Gap{"FeedbackFrame", [](const std::string& c) { std::remove((c + "universal/no1/0003.png").c_str()); },
            "tablet", "no1/0003.png: <judged question> / -: picture file (not found)", chapterOneJudgedWrong(), true},
        Gap{"QuestionNumberSize",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) {
                at(r, {"question:numbermark", "Sizes"}).removeObjectForKey("label");
              });
            },
            "phone", "universal/Scenes2.plist: question:numbermark / label: size", {"question-1-0"}},
        Gap{"QuestionBackPosition",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) {
                // The "phone" entry is removed and the check run for "phone-small": the smaller
                // preset reads the same entry, and the line names the key that was looked up, not
                // the preset.
                at(r, {"navigation:back", "Positions", "qback"}).removeObjectForKey("phone");
              });
            },
            "phone-small", "universal/Scenes2.plist: navigation:back / qback: position for phone", {"question-1-0"}},
        // Every question of the course a preset reads is booted as the course shows it.
        Gap{"QuestionPicture", [](const std::string& c) { std::filesystem::remove(c + "universal/content/horloge.png"); },
            "tablet", "content/horloge.png: <question-8-1> / -: picture file (not found)", {"question-8-1"}},
        Gap{"QuestionTitleStyle",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) { at(r, {"question:titlelabel"}).removeObjectForKey("Style"); });
            },
            "phone", "universal/Scenes2.plist: question:titlelabel / label: style", {"question-1-0"}},
        Gap{"QuestionOfThePhoneCourseOnly",
            [](const std::string& c) {
              // Changes the phone course alone, so the new question exists for presets that read
              // that course. The run uses "phone-small" for this reason; a tablet would not know
              // the screen question-2-5.
              editCourse(c, "phone", [](PlistDictionary& db) {
                engine::RefPtr<PlistDictionary> added = new PlistDictionary();
                added->release();
                // Copies the entries of question 2:3 into a new dictionary, then replaces "image"
                // in the copy. The new question is complete but for its picture, and the one it
                // was copied from keeps its own.
                for (const auto& entry : question(db, 2, 3)) added->setObject(entry.value.get(), entry.key);
                added->setString("image", "nowhere.png");
                // Appended at the end, which makes it question-2-5: the course has five questions
                // in chapter 2, numbered 0 to 4. Should the chapter grow, the screen name and the
                // expected line have to move with it.
                db.arrayForKey("chapter2")->addObject(added.get());
              });
            },
            "phone-small", "content/nowhere.png: <question-2-5> / -: picture file (not found)", {"question-2-5"}},
        // The field samples are booted in the field test scene: what their fields load, the
        // scenes they read, entries that cannot be built and files that do not read.
        Gap{"FieldPicture", [](const std::string& c) { std::filesystem::remove(c + "universal/circleg.png"); },
            "phone", "circleg.png: <fields-sample> / -: picture file (not found)", {"fields-sample"}},
        Gap{"PuzzlePiece",
            [](const std::string& c) { std::filesystem::remove(c + "universal/content/puzzle-chat-A3.png"); },
            "tablet-wide", "content/puzzle-chat-A3.png: <fields-puzzle> / -: picture file (not found)",
            {"fields-puzzle"}},
        Gap{"PuzzlePlace",
            [](const std::string& c) { std::filesystem::remove(c + "universal/content/puzzleset6__0000s_0004_A5.png"); },
            "phone-hd", "content/puzzleset6__0000s_0004_A5.png: <fields-puzzle> / -: picture file (not found)",
            {"fields-puzzle"}},
        Gap{"FieldLabelStyle",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) { at(r, {"question:wordlabeljust"}).removeObjectForKey("Style"); });
            },
            "tablet", "universal/Scenes2.plist: question:wordlabeljust / justlabelbig: style", {"fields-sample"}},
        Gap{"FieldTestButton",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) { at(r, {"fieldtest", "Positions"}).removeObjectForKey("again"); });
            },
            "phone", "universal/Scenes2.plist: fieldtest / again: position for phone", {"fields-sample"}},
        Gap{"FieldEntry",
            [](const std::string& c) {
              // Replaces the sample by two entries, of which the first can be built. Entries are
              // counted from 0, so the faulty second one is reported as "entry 1".
              toolstest::write(c + "universal/fields-sample.json", R"([["word", "a"], ["imagesound", "oiseau.png"]])");
            },
            "tablet", "universal/fields-sample.json: fieldtest / entry 1: field cannot be built from "
                      "[\"imagesound\",\"oiseau.png\"]", {"fields-sample"}},
        Gap{"PuzzleEntry",
            [](const std::string& c) {
              // Six pieces, as a puzzle needs, so that the number of pieces is not the fault. The
              // fifth has a kind but no picture and is reported as entry 4.
              toolstest::write(c + "universal/fields-puzzle.json",
                               R"({"puzzle": [["image", "a.png"], ["image", "b.png"], ["image", "c.png"],)"
                               R"( ["image", "d.png"], ["image"], ["image", "f.png"]]})");
            },
            "tablet", "universal/fields-puzzle.json: fieldtest / entry 4: field cannot be built from [\"image\"]",
            {"fields-puzzle"}},
        Gap{"FieldFileMissing", [](const std::string& c) { std::filesystem::remove(c + "universal/fields-puzzle.json"); },
            "phone-small", "fields-puzzle: cannot be shown: the content has no fields-puzzle.json", {"fields-puzzle"}},
        Gap{"FieldFileUnreadable",
            [](const std::string& c) { toolstest::write(c + "universal/fields-sample.json", "[[\"word\", \"a\"]"); },
            "tablet", "fields-sample: cannot be shown: fields-sample.json: not JSON", {"fields-sample"}},
        // The companions sample is booted in the companions test scene and tapped into each
        // state: what its nodes load, the scenes they read, the file's sound, a file that does not
        // read and a state its taps do not reach.
        Gap{"CompanionsBoxPicture", [](const std::string& c) { std::filesystem::remove(c + "universal/content/potager.png"); },
            "tablet", "content/potager.png: <companions> / -: picture file (not found)", {"companions"}},
        Gap{"GirlFigure", [](const std::string& c) { std::filesystem::remove(c + "universal/mascots/MascotHappyGirl.png"); },
            "phone-small", "mascots/MascotHappyGirl.png: <companions> / -: picture file (not found)", {"companions"}},
        Gap{"PanelCardOnPhones", [](const std::string& c) { std::filesystem::remove(c + "universal/explanation.png"); },
            "phone", "explanation.png: explanation:bgphone / explanation.png: picture file (not found)",
            {"companions"}},
        Gap{"PictureExplanation",
            [](const std::string& c) { std::filesystem::remove(c + "universal/content/potager-explication.png"); },
            "tablet-wide", "content/potager-explication.png: <companions> / -: picture file (not found)",
            {"companions-picture"}},
        Gap{"PictureExplanationDoesNotOpen",
            [](const std::string& c) { std::filesystem::remove(c + "universal/content/potager-explication.png"); },
            "tablet-wide", "companions: cannot be shown: the explanation button did not open the panel with its picture",
            {"companions-picture"}},
        Gap{"ExplanationTextStyle",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) { at(r, {"explanationlabel"}).removeObjectForKey("Style"); });
            },
            "tablet-hd", "universal/Scenes2.plist: explanationlabel / label: style", {"companions"}},
        Gap{"ZoomButtonPosition",
            [](const std::string& c) {
              editScenes(c, [](PlistDictionary& r) {
                // The screen filter names question-1-7 because the zoom button's position has to
                // be looked up for the line to arise; a screen without that button would leave the
                // gap unseen.
                at(r, {"question:menubutton", "Positions", "zoomin"}).removeObjectForKey("phone");
              });
            },
            "phone-hd", "universal/Scenes2.plist: question:menubutton / zoomin: position for phone", {"question-1-7"}},
        Gap{"MascotHolderSize",
            [](const std::string& c) {
              // The entire scene is taken out, not just a size in it, and so the line reports a
              // missing scene with "-" for the element.
              editScenes(c, [](PlistDictionary& r) { r.removeObjectForKey("main:mascot:mascot"); });
            },
            "tablet", "universal/Scenes2.plist: main:mascot:mascot / -: scene", {"companions"}},
        Gap{"CompanionsSound", [](const std::string& c) { std::filesystem::remove(c + "universal/content/potager.mp3"); },
            "phone", "universal/companions-sample.json: companions / sound: file content/potager.mp3 (not found)",
            {"companions"}},
        Gap{"CompanionsFileMissing",
            [](const std::string& c) { std::filesystem::remove(c + "universal/companions-sample.json"); },
            "tablet", "companions: cannot be shown: the content has no companions-sample.json", {"companions"}},
        Gap{"CompanionsFileUnreadable",
            [](const std::string& c) { toolstest::write(c + "universal/companions-sample.json", R"(["potager.png"])"); },
            "phone-small", "companions: cannot be shown: companions-sample.json: not a JSON object", {"companions"}},
        // The course databases: both are checked whatever the device.
        Gap{"CoursePicture", [](const std::string& c) { std::filesystem::remove(c + "universal/content/pomme.png"); },
            "tablet", "universal/db-tablet.plist: question 1:15 / questions: file content/pomme.png (not found)",
            kNoScreenNeeded},
        Gap{"OtherDevicesCourse",
            [](const std::string& c) { std::filesystem::remove(c + "universal/content/pomme.png"); },
            "tablet", "universal/db-phone.plist: question 1:15 / questions: file content/pomme.png (not found)",
            kNoScreenNeeded},
        Gap{"CourseSound", [](const std::string& c) { std::filesystem::remove(c + "universal/content/ch3-q02.mp3"); },
            "phone", "universal/db-tablet.plist: question 3:1 / sound: file content/ch3-q02.mp3 (not found)",
            kNoScreenNeeded},
        Gap{"CourseKind",
            [](const std::string& c) {
              // The phone course is broken while the check runs for a tablet. The line must still
              // appear, since the databases are read whatever the device.
              editCourse(c, "phone", [](PlistDictionary& db) { question(db, 2, 0).setString("type", "MarkAnswers"); });
            },
            "tablet", "universal/db-phone.plist: question 2:0 / type: unknown kind \"MarkAnswers\"", kNoScreenNeeded},
        Gap{"CourseJson",
            [](const std::string& c) {
              // The text is 8 characters long and stops before its closing bracket, so the failure
              // is reported at character 8, the end of the text.
              editCourse(c, "tablet", [](PlistDictionary& db) { question(db, 4, 2).setString("answer", "[1,3,0,2"); });
            },
            "tablet", "universal/db-tablet.plist: question 4:2 / answer: not JSON (fails at character 8)",
            kNoScreenNeeded},
        Gap{"CourseChapter",
            [](const std::string& c) {
              // The key stays but holds a text in place of the list. This tests the shape of the
              // chapter; removing the key would be a different case.
              editCourse(c, "tablet", [](PlistDictionary& db) { db.setString("chapter3", ""); });
            },
            "tablet-hd", "universal/db-tablet.plist: chapter3 / -: not an array of question dictionaries",
            kNoScreenNeeded},
        Gap{"CourseMissing", [](const std::string& c) { std::filesystem::remove(c + "universal/db-phone.plist"); },
            "phone", "db-phone.plist: - / -: course database (not found)", kNoScreenNeeded},
        Gap{"CourseUnreadable", [](const std::string& c) { toolstest::write(c + "universal/db-tablet.plist", "junk"); },
            "phone", "universal/db-tablet.plist: - / -: not a property list", kNoScreenNeeded}),
    [](const ::testing::TestParamInfo<Gap>& info) { return std::string(info.param.name); });

TEST_F(ContentCheckTest, AMissingContentFolderCannotBeChecked) {
  // The folder is not created, so the check has no scene file to start from. That must be an error
  // and not a clean result with zero screens.
  const tools::CheckResult result = check(dir + "nothing-here/");
  EXPECT_NE(result.error, "");
  std::ostringstream out, err;
  EXPECT_EQ(tools::printCheckResult(result, out, err), 2);
}

// Runs the built program through the shell, to cover what the tests above leave out: reading the
// arguments, what goes to standard output and the exit code the process really returns.
TEST_F(ContentCheckTest, TheProgramExitsWithOneForAGap) {
  const std::string content = copyContent();
  std::filesystem::remove(content + "universal/list.png");
  const auto run = [&](const std::string& screen) {
    // The paths stand in single quotes so that spaces in them survive the shell. `screen` is not
    // quoted and has to be a plain word. Error output is thrown away, and out.txt is overwritten
    // by the next run.
    const std::string command = std::string("'") + LUMARET_TOOLS_BINARY + "' check --device tablet --screen " + screen +
                                " --content '" + content + "' > '" + dir + "out.txt' 2>/dev/null";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code. WEXITSTATUS has a meaning only if the
    // process ended by itself, not by a signal. EXPECT is used because the lambda returns a value,
    // which rules out ASSERT.
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status);
  };
  EXPECT_EQ(run("home"), 1);
  // Compared as a whole: the gap's line is the entire standard output, with no summary around it.
  // This has to be read before the second run writes to the same file.
  EXPECT_EQ(read(dir + "out.txt"), "list.png: menu / list.png: picture file (not found)\n");
  // The picture is still missing in this run, yet the result is 2 and not 1: an unknown screen
  // name stops the check before gaps count.
  EXPECT_EQ(run("nowhere"), 2);
}

}  // namespace

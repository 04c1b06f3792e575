// The list menu over small "index" dictionaries: which entries become rows (and which lists
// cannot be found), where the heading and the rows stand at two frame sizes, the rows' colours,
// which touches open a row (the 4 % rule), what a chapter row and a "Section" row open, the back
// arrow, and what the menu does on enter, on exit and when it goes. Then every list of the
// shipped course, row by row, into its chapter and back.

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <functional>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CourseTestSupport.h"
#include "ShippedCourse.h"
#include "engine/actions/Transitions.h"
#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/Log.h"
#include "engine/render/ImageLoader.h"
#include "engine/scene/TransitionScene.h"
#include "engine/text/Label.h"
#include "engine/ui/ScrollView.h"
#include "hosts/desktop/HostOptions.h"
#include "source/course/AlternanceLevelsMenu.h"
#include "source/course/CourseDatabase.h"
#include "source/course/CourseIndexRows.h"
#include "source/course/PreschoolQuestions.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoMenuButton.h"
#include "source/widgets/KivoSpriteNode.h"
#include "source/widgets/SpriteContainer.h"
#include "tools/ToolSession.h"

using namespace engine;
using namespace coursetest;
using Path = AlternanceLevelsMenu::Path;

namespace {

// The entries of the shipped scene file the menu reads, with the fallback font.
const char* const kScenes =
    "<key>navigation:back</key><dict><key>Positions</key><dict><key>qbackscroll</key><dict>"
    "<key>tablet</key><string>{#7%,#10%}</string><key>phone</key><string>{#8%,#12%}</string></dict></dict></dict>"
    "<key>main:bg</key><dict><key>Positions</key><dict><key>bg.jpg</key><dict>"
    "<key>tablet</key><string>{50%,50%}</string><key>phone</key><string>{50%,50%}</string></dict></dict></dict>"
    "<key>levels:selection</key><dict><key>Positions</key><dict><key>*</key><dict>"
    "<key>tablet</key><string>{50%,12%}</string><key>phone</key><string>{40%,12%}</string></dict></dict></dict>"
    "<key>main:levelssmall</key><dict><key>Positions</key><dict><key>*</key><dict>"
    "<key>tablet</key><string>{97%#,#4%}</string><key>phone</key><string>{97%#,#4%}</string></dict></dict></dict>"
    "<key>list:label</key><dict><key>Positions</key><dict><key>label</key><dict>"
    "<key>tablet</key><string>{50%,50%}</string><key>phone</key><string>{50%,50%}</string></dict></dict>"
    "<key>Sizes</key><dict><key>label</key><string>{960,110}</string></dict>"
    "<key>Style</key><dict><key>label</key><dict><key>color</key><array><string>1</string><string>2</string>"
    "<string>3</string></array><key>font</key><string>DejaVuSans.ttf</string><key>size</key><dict>"
    "<key>tablet</key><string>60</string><key>phone</key><string>60</string></dict></dict></dict></dict>";
// Both keys, each a scene name, "::" and a button name, give the GoHome command. The back arrow
// tests depend on the first: one tap must log "navigation:back back" and leave only the root
// scene.
const char* const kSelectors =
    "<key>navigation:back::back</key><string>GoHome</string>"
    "<key>question:menubutton::home</key><string>GoHome</string>";

// The row picture and the measured one differ in height, so that the list's height shows
// which one it was made from.
constexpr float kRowHeight = 140, kMeasuredHeight = 100, kHeadingHeight = 140;

PlistString* text(const std::string& t) { return PlistString::create(t); }
// Elements keep the order they are written in. An empty list is allowed and is used both as an
// entry with too few elements and as a section with no rows.
PlistArray* array(std::initializer_list<PlistValue*> items) {
  PlistArray* a = PlistArray::create();
  for (PlistValue* v : items) a->addObject(v);
  return a;
}
// The number is text and counts chapters from 1, so row("A", "1") opens chapter index 0. An
// integer value here would make the menu drop the entry.
PlistArray* row(const std::string& title, const std::string& number) {
  return entry(title, "Questions", text(number));
}
// The third element is the sub-list itself, though the tests also pass a text or an integer: the
// entry then still becomes a row, but its sub-list cannot be found.
PlistArray* section(const std::string& title, PlistValue* list) { return entry(title, "Section", list); }

// A list menu that writes down the rows it is asked to open instead of opening them.
class OpeningRecorder : public AlternanceLevelsMenu {
 public:
  // Runs the same initWithPath as a real menu, so rows, places and touch handling are the real
  // ones and only the opening is replaced.
  static OpeningRecorder* create(int chapter, Path path) {
    return createAutoreleasedWith<OpeningRecorder>(
        [&](OpeningRecorder& menu) { return menu.initWithPath(chapter, path); });
  }
  // The touch code reaches this override with the tag of the touched row. As nothing is pushed,
  // the menu stays the running scene and one test can send it several touches in a row.
  void loadElement(int tag) override { opened.push_back(tag); }
  std::vector<int> opened;
};

// The titles of the row labels, in order.
std::vector<std::string> rowTitles(const AlternanceLevelsMenu& menu) {
  std::vector<std::string> out;
  // A menu whose list was not found can be asked too and gives no titles, so the table test
  // compares both outcomes in the same way.
  if (!menu.getContentLayer()) return out;
  for (const Node* child : menu.getContentLayer()->getChildren())
    if (auto* label = dynamic_cast<const KivoLabelNode*>(child)) out.push_back(label->getString());
  return out;
}
// The row holders by tag, from 100 up to the first tag with none.
std::vector<SpriteContainer*> holders(const AlternanceLevelsMenu& menu) {
  std::vector<SpriteContainer*> out;
  // Row i carries tag 100 + i, so element i of the result is row i. A gap in the tags would cut
  // the result short, which is why the tests compare its size with the number of titles.
  for (int tag = AlternanceLevelsMenu::kFirstRowTag;; ++tag) {
    auto* holder = dynamic_cast<SpriteContainer*>(menu.getContentLayer()->getChildByTag(tag));
    if (!holder) break;
    out.push_back(holder);
  }
  return out;
}
// The label drawn over each holder (the label added right after it).
std::vector<KivoLabelNode*> labels(const AlternanceLevelsMenu& menu) {
  // Element i belongs to holder i only because labels are added in row order; the layout test
  // checks the pairing by comparing positions.
  std::vector<KivoLabelNode*> out;
  for (Node* child : menu.getContentLayer()->getChildren())
    if (auto* label = dynamic_cast<KivoLabelNode*>(child)) out.push_back(label);
  return out;
}

// Each test starts from a 1024x768 tablet frame, a small made-up course and an empty index that it
// fills through setGroup. Since menus read the index when they are created, a test must set its
// groups first and create the menu afterwards.
class ListMenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The scene file, the selectors and the pictures are written before the designer is made and
    // before any menu is built, so that they are in place whenever they are first looked up.
    writeContent("universal/Scenes2.plist", plist(kScenes));
    writeContent("universal/Selectors.plist", plist(kSelectors));
    // Picture 0 is the one the rows show, 140 high; picture 1 is the one the list height is
    // computed from, 100 high. Equal heights would let a mix-up of the two pass unnoticed.
    writePicture("questionbg0.png", 1200, int(kRowHeight));
    writePicture("questionbg1.png", 1200, int(kMeasuredHeight));
    // Only chapters 1, 2 and 7 get a heading picture. Chapter 4 has to stay without one, because
    // the missing-heading test is built on that.
    for (const char* name : {"chapter-1.png", "chapter-2.png", "chapter-7.png"})
      writePicture(name, 220, int(kHeadingHeight));
    writePicture("level1s.png", 300, 220);
    writePicture("level2s.png", 300, 220);
    writePicture("qback.png", 80, 80);
    KivoDesigner::create(Size(1024, 768), Application::designSize, Application::designPositioningSize);
    Application::db = database(std::vector<int>(12, 2));
    // The fixture keeps its own reference to the index and puts it into the database while still
    // empty. Later changes through setGroup are seen by menus because both hold the same
    // dictionary.
    index = PlistDictionary::create();
    Application::db->setObject(index.get(), "index");
    root = runRoot();
  }
  // Another frame size, with the device profile and scene store made for it.
  void useFrame(Size frame, int dpi) {
    // The director gets the new frame first and the designer is made last, from that same frame. A
    // menu built before this call keeps the layout of the old frame, so tests call it before
    // creating one.
    Director::instance().setFrameSize(frame);
    Application::classifyDevice(frame, dpi);
    Application::applySearchPaths();
    KivoDesigner::create(frame, Application::designSize, Application::designPositioningSize);
  }
  // Keys count from 1 while the menu's group index counts from 0: setGroup(3, ...) is what a menu
  // with path {2, -1} reads.
  void setGroup(int key, PlistValue* value) { index->setObject(value, std::to_string(key)); }
  // Pushes a new scene holding `menu` (tag 200), runs it and returns the menu.
  template <class Menu>
  Menu* show(Menu* menu) {
    // A fatal assertion cannot be used in a function that returns a value, so a null menu is only
    // reported here, and tests that go on to use the menu assert it again where it matters.
    EXPECT_NE(menu, nullptr);
    // The pushed scene becomes the running one only when a frame is run, so the single frame below
    // must come before touches or checks of what entering did.
    Director::instance().pushScene(KivoLayer::sceneWith(menu, AlternanceLevelsMenu::kLayerTag));
    frames(1);
    return menu;
  }
  static AlternanceLevelsMenu* runningMenu() {
    // During a page turn the running scene is the transition and not the menu's scene. Callers
    // therefore let the turn end before asking, or they would get null.
    Scene* running = Director::instance().getRunningScene();
    return running ? dynamic_cast<AlternanceLevelsMenu*>(running->getChildByTag(AlternanceLevelsMenu::kLayerTag))
                   : nullptr;
  }
  // Long enough for the 0.66 s page turn to end.
  void turnPage() { frames(45); }
  int clicks() const {
    // Counts since the last sound.clearCalls(), so a test clears the record just before the action
    // whose click it wants to see.
    int n = 0;
    for (const auto& call : sound.calls()) n += call.op == RecordingSoundEngine::Op::PlayEffect && call.name == "ClickLink.mp3";
    return n;
  }

  RefPtr<PlistDictionary> index;
};

// --- which entries become rows -----------------------------------------------------------------

TEST_F(ListMenuTest, TheRowsAreTheKeptEntriesOfTheListThePathNames) {
  // A path is a group and an entry; entry -1 means the group's top list and any other entry the
  // sub-list of that kept row. The table separates two empty results: a top list with nothing
  // usable is shown with no rows, while a sub-list that cannot be found is not shown at all.
  const struct {
    const char* name;
    // The values are made by a function instead of being stored in the table, so each case builds
    // its lists inside its own round, after the pool was drained for the previous one.
    std::function<PlistValue*()> group;  // group "1"'s value; null: none
    Path path;
    bool shown;
    std::vector<std::string> titles;
  } cases[] = {
      {"no group", []() -> PlistValue* { return nullptr; }, {0, -1}, true, {}},
      {"no group, a sub-list", []() -> PlistValue* { return nullptr; }, {0, 0}, false, {}},
      {"the top list", []() -> PlistValue* { return array({row("A", "1"), row("B", "2")}); }, {0, -1}, true,
       {"A", "B"}},
      {"a nested dictionary",
       []() -> PlistValue* {
         // The rows sit one level too deep, under a key of the nested dictionary. Only an array
         // directly under the group counts as a list, so the top list is shown empty.
         PlistDictionary* nested = PlistDictionary::create();
         nested->setObject(array({row("A", "1")}), "1");
         return nested;
       },
       {0, -1}, true, {}},
      {"a nested dictionary, a sub-list",
       []() -> PlistValue* {
         // The same nesting with a real section inside: even entry 0 is not found, as the search
         // does not go down into the dictionary.
         PlistDictionary* nested = PlistDictionary::create();
         nested->setObject(array({section("S", array({row("A", "1")}))}), "1");
         return nested;
       },
       {0, 0}, false, {}},
      {"a text for a list", []() -> PlistValue* { return text("1"); }, {0, -1}, true, {}},
      {"short entries and other values",
       []() -> PlistValue* {
         // Entries with fewer than three elements, and values that are not arrays, are dropped.
         // "A" stands at position 1 of the array but becomes row 0.
         return array({array({text("Deux"), text("Questions")}), row("A", "1"), array({text("Un")}),
                              array({}), text("pas une entrée"), row("B", "2")});
       },
       {0, -1}, true, {"A", "B"}},
      {"no text for a title or a chapter",
       []() -> PlistValue* {
         // A chapter entry needs text for its title and its chapter, so the integer 3, the title 7
         // and the empty array each lose their row. A section keeps its row whatever its value is:
         // "S" holds an integer and "T" a text, and the missing sub-list only shows when the row
         // is opened.
         return array({entry("x", "Questions", PlistInteger::create(3)), row("A", "1"),
                              array({PlistInteger::create(7), text("Questions"), text("3")}),
                              entry("y", "Questions", array({})), section("S", PlistInteger::create(3)),
                              section("T", text("4"))});
       },
       {0, -1}, true, {"A", "S", "T"}},
      {"a fourth element changes nothing",
       []() -> PlistValue* { return array({array({text("A"), text("Questions"), text("1"), text("?")})}); },
       {0, -1}, true, {"A"}},
      {"a sub-list",
       []() -> PlistValue* {
         // Entry 1 is the section "S", so the menu shows the rows of its list and none of the top
         // list.
         return array({row("A", "1"), section("S", array({row("C", "3"), row("D", "4")}))});
       },
       {0, 1}, true, {"C", "D"}},
      {"a sub-list counted in the kept entries",
       []() -> PlistValue* {
         // Positions are counted after dropping: "court" is gone, "A" is entry 0 and "S" is entry
         // 1, although "S" stands at position 2 in the array. The same filter then removes the
         // empty entry in front of "C".
         return array({array({text("court")}), row("A", "1"), section("S", array({array({}), row("C", "3")}))});
       },
       {0, 1}, true, {"C"}},
      {"a sub-list past the top list",
       []() -> PlistValue* { return array({row("A", "1"), section("S", array({row("C", "3")}))}); },
       {0, 2}, false, {}},
      {"a sub-list far past the top list",
       []() -> PlistValue* { return array({section("S", array({row("C", "3")}))}); }, {0, INT_MAX},
       false, {}},
      {"a section with a text value",
       []() -> PlistValue* { return array({section("S", text("3"))}); }, {0, 0}, false, {}},
      {"a chapter entry for a sub-list",
       []() -> PlistValue* { return array({row("A", "1")}); }, {0, 0}, false, {}},
      {"an empty sub-list",
       []() -> PlistValue* { return array({section("S", array({}))}); }, {0, 0}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Groups left from the case before would otherwise be found by the "no group" cases.
    index->removeAllObjects();
    if (PlistValue* group = c.group()) setGroup(1, group);
    AlternanceLevelsMenu* menu = AlternanceLevelsMenu::create(0, c.path);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->isListShown(), c.shown);
    EXPECT_EQ(rowTitles(*menu), c.titles);
    // Titles, holders and kept entries are counted separately, so a row with a label but no
    // picture, or an entry kept without a row, is noticed.
    EXPECT_EQ(holders(*menu).size(), c.titles.size());
    EXPECT_EQ(menu->getEntries()->count(), c.titles.size());
    ASSERT_NE(menu->getChildByTag(AlternanceLevelsMenu::kBackgroundTag), nullptr);
    ASSERT_NE(menu->getBackButton(), nullptr);
    EXPECT_EQ(menu->getChildByTag(AlternanceLevelsMenu::kBackTag), menu->getBackButton());
    if (c.shown) {
      EXPECT_EQ(menu->getChildren().size(), 4u) << "background, back arrow, level picture, scroll view";
      EXPECT_NE(menu->getScrollView(), nullptr);
      EXPECT_NE(menu->getSelectionPicture(), nullptr);
    } else {
      // A list that cannot be found still leaves a usable screen: the player sees the background
      // and can leave by the arrow.
      EXPECT_EQ(menu->getChildren().size(), 2u) << "only the background and the back arrow";
      EXPECT_EQ(menu->getScrollView(), nullptr);
      EXPECT_EQ(menu->getLevelPicture(), nullptr);
    }
    // These menus are never put in a scene, so the autorelease pool is their only owner and
    // draining it here ends each one before the next case.
    AutoreleasePool::current().drain();
  }
}

TEST_F(ListMenuTest, WhatEachRowOpens) {
  // The kind is compared exactly: only "Section" makes a section, and "Chapter", "section" or even
  // an integer is read as a chapter entry. The chapter is the leading number of the text minus 1,
  // so " 7 et plus" gives 6, and text with no number counts as 0 and gives -1. At the ends of int
  // nothing wraps: the smallest number stays INT_MIN, and a number that is too big is first held
  // at INT_MAX and then gives INT_MAX - 1.
  const struct {
    PlistArray* entry;
    bool section;
    int chapter;
  } cases[] = {
      {row("douze", "12"), false, 11},
      {entry("autre", "Chapter", text("12")), false, 11},
      {entry("minuscule", "section", text("5")), false, 4},
      {array({text("sans genre"), PlistInteger::create(1), text("3")}), false, 2},
      {row("espaces", " 7 et plus"), false, 6},
      {row("zéro", "0"), false, -1},
      {row("pas un nombre", "abc"), false, -1},
      {row("le plus petit", "-2147483648"), false, INT_MIN},
      {row("trop grand", "99999999999"), false, INT_MAX - 1},
      {section("S", array({})), true, 0},
  };
  for (const auto& c : cases) {
    RefPtr<PlistDictionary> idx = PlistDictionary::create();
    // The row "avant" takes position 0, so the tested entry stands at 1. The sub-list entry
    // checked below is then a real position and cannot be confused with a zero left unset. The key
    // is "3" because the group index is 2.
    idx->setObject(array({row("avant", "1"), c.entry}), "3");
    const CourseIndexRows::Rows rows = CourseIndexRows::read(idx.get(), 2, {2, -1});
    ASSERT_EQ(rows.rows.size(), 2u);
    const CourseIndexRows::Row& r = rows.rows[1];
    const std::string title = c.entry->objectAtIndex<PlistString>(0)->value();
    EXPECT_EQ(r.title, title);
    EXPECT_EQ(r.section, c.section) << title;
    // A section has no chapter, so the 0 in its table line is not compared; what counts is that it
    // leads to group 2, entry 1.
    if (c.section) {
      EXPECT_EQ(r.subList.group, 2) << title;
      EXPECT_EQ(r.subList.entry, 1) << title;
    } else {
      EXPECT_EQ(r.chapter, c.chapter) << title;
    }
  }
}

TEST_F(ListMenuTest, GroupIndicesAtTheEndsOfIntMakeNoOverflow) {
  // The key is the index plus 1, worked out in a type wider than int: INT_MAX gives 2147483648,
  // which an int cannot hold, and INT_MIN gives -2147483647.
  EXPECT_EQ(CourseIndexRows::groupKey(0), "1");
  EXPECT_EQ(CourseIndexRows::groupKey(-1), "0");
  EXPECT_EQ(CourseIndexRows::groupKey(INT_MAX), "2147483648");
  EXPECT_EQ(CourseIndexRows::groupKey(INT_MIN), "-2147483647");
  // No group exists for these indices, so each menu shows an empty top list. The heading's picture
  // name needs the same wide addition, and for chapter -1 it is chapter-0.png.
  for (int chapter : {INT_MAX, INT_MIN, -1}) {
    AlternanceLevelsMenu* menu = AlternanceLevelsMenu::create(chapter, {chapter, -1});
    ASSERT_NE(menu, nullptr) << chapter;
    EXPECT_TRUE(menu->isListShown()) << chapter;
    EXPECT_TRUE(rowTitles(*menu).empty()) << chapter;
    EXPECT_EQ(menu->getSelectionPicture()->layoutElementName(),
              "chapter-" + std::to_string(int64_t(chapter) + 1) + ".png");
  }
}

// --- where things stand --------------------------------------------------------------------------

TEST_F(ListMenuTest, TheListHeightAndTheRowPlacesFollowTheHeadingAndTheRowPictures) {
  // The canvas is fitted by height in both frames: 768 / 1536 is 0.5 and 640 / 1536 is about
  // 0.417. The x differs in kind as well, since the first frame uses the tablet entry, 50 % of
  // 1024 = 512, and the second the phone entry, 40 % of 960 = 384.
  const struct {
    Size frame;
    int dpi;
    float fit;  // the layout scale of the design canvas on this frame
    float x;    // the heading's x: its scene-file percent of the frame width
  } frames_[] = {{Size(1024, 768), 160, 0.5f, 512}, {Size(960, 640), 240, 640.0f / 1536, 384}};
  for (const auto& f : frames_) {
    SCOPED_TRACE(std::to_string(int(f.frame.width)) + "x" + std::to_string(int(f.frame.height)));
    useFrame(f.frame, f.dpi);
    // The section at the end is a row like the others, so the height and the places below are
    // worked out for four rows.
    setGroup(1, array({row("A", "1"), row("B", "2"), row("C", "3"), section("S", array({}))}));
    AlternanceLevelsMenu* menu = show(AlternanceLevelsMenu::create(0, {0, -1}));
    ASSERT_NE(menu, nullptr);
    const float W = f.frame.width, H = f.frame.height;

    KivoSpriteNode* heading = menu->getSelectionPicture();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->getParent(), menu->getContentLayer());
    EXPECT_EQ(heading->layoutSceneName(), "levels:selection");
    EXPECT_EQ(heading->layoutElementName(), "chapter-1.png");
    // The scale the heading was laid out with is the factor for everything that follows: the
    // heading's own height, the list height and the row height.
    const float s = heading->getLayoutScaleX();
    EXPECT_FLOAT_EQ(s, f.fit);
    const float headingHeight = heading->getContentSize().height;
    EXPECT_FLOAT_EQ(headingHeight, kHeadingHeight * s);

    // e x n x s in single precision, the rest in double.
    const float product = kMeasuredHeight * 4.0f * s;
    // The list is one frame high plus 1.2 measured heights per row. On the first frame that is 768
    // + 1.2 x 100 x 4 x 0.5 = 1008, on the second 640 + 200 = 840. The comparison below is exact,
    // so changing which steps are done in float and which in double can break it.
    const float T = float(double(H) + 1.2 * double(product));
    EXPECT_EQ(menu->getListHeight(), T);
    EXPECT_EQ(menu->getContentLayer()->getContentSize(), Size(0, T));
    EXPECT_FLOAT_EQ(heading->getPosition().x, f.x);
    // The heading's top edge touches the top of the list: its height is 70 on the first frame, so
    // its centre stands at 1008 - 35 = 973.
    EXPECT_NEAR(heading->getPosition().y, T - headingHeight * 0.5, 1e-3);

    const std::vector<SpriteContainer*> rows = holders(*menu);
    const std::vector<KivoLabelNode*> texts = labels(*menu);
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(texts.size(), 4u);
    const float r = kRowHeight * s;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i]->getAnchorPoint(), Vec2(0.5f, 0.5f));
      EXPECT_FLOAT_EQ(rows[i]->getScaleX(), texts[i]->getLayoutScaleX());
      // The holder keeps its unscaled height of 140 and is shrunk by its own scale, which is the
      // same as its label's, so picture and text shrink together.
      EXPECT_FLOAT_EQ(rows[i]->getContentSize().height, kRowHeight);
      // The first row hangs 1.2 heading heights plus half a row below the top, and each further
      // row 1.2 rows lower. On the first frame the heading and the rows are all 70 high, which
      // gives 1008 - 84 - 35 = 889 and then 805, 721 and 637.
      const double y = T - headingHeight * 1.2 - r * 0.5 - r * 1.2 * double(i);
      EXPECT_FLOAT_EQ(rows[i]->getPosition().x, f.x);
      EXPECT_NEAR(rows[i]->getPosition().y, y, 1e-3);
      EXPECT_EQ(texts[i]->getPosition(), rows[i]->getPosition());
      EXPECT_EQ(texts[i]->textLabel()->getHorizontalAlignment(), TextHAlignment::Center);
      // The label draws over its holder.
      const auto& children = menu->getContentLayer()->getChildren();
      // Siblings draw in the order of the child list, so a label placed before its holder would
      // vanish behind the picture.
      EXPECT_LT(std::find(children.begin(), children.end(), rows[i]),
                std::find(children.begin(), children.end(), texts[i]));
    }

    ScrollView* scroll = menu->getScrollView();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getParent(), menu);
    EXPECT_EQ(scroll->getContainer(), menu->getContentLayer());
    EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::Vertical);
    EXPECT_EQ(scroll->getViewSize(), Size(W, H));
    // The scroll view may still be moving after the scene is entered, so the offset is read only
    // once things are at rest.
    settle();
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, 0);
    // The offset is the place of the list's bottom edge in the view. On the first frame it is 768
    // - 1008 = -240, which lifts the list's top edge exactly to the top of the frame.
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, H - T) << "the top of the list in view";

    KivoSpriteNode* level = menu->getLevelPicture();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getParent(), menu) << "it does not scroll";
    EXPECT_EQ(level->layoutSceneName(), "main:levelssmall");
    // The scene is removed and the index emptied before the frame size changes, so that the second
    // round builds its menu wholly for the new frame.
    KivoDirector::popScene();
    settle();
    index->removeAllObjects();
  }
}

TEST_F(ListMenuTest, TheLevelPictureChangesFromChapterSixOn) {
  // Chapter indices count from 0, so the change between 5 and 6 lies between the pictures
  // chapter-6 and chapter-7. The values -3 and 40 show that it is a plain comparison with no lower
  // or upper end.
  const struct {
    int chapter;
    const char* level;
  } cases[] = {{0, "level1s.png"}, {5, "level1s.png"}, {6, "level2s.png"}, {-3, "level1s.png"}, {40, "level2s.png"}};
  for (const auto& c : cases) {
    AlternanceLevelsMenu* menu = AlternanceLevelsMenu::create(c.chapter, {c.chapter, -1});
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getLevelPicture(), nullptr);
    EXPECT_EQ(menu->getLevelPicture()->layoutElementName(), c.level) << c.chapter;
  }
}

TEST_F(ListMenuTest, AMissingHeadingPictureLeavesTheRowsInTheirColumn) {
  // chapter-4.png is not there: the heading is empty, and the rows stand as under a heading of
  // no height.
  setGroup(4, array({row("A", "1"), row("B", "2")}));
  AlternanceLevelsMenu* menu = AlternanceLevelsMenu::create(3, {3, -1});
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->getSelectionPicture(), nullptr);
  EXPECT_EQ(menu->getSelectionPicture()->sprite(), nullptr);
  // The layout scale comes from the frame and not from the picture, so it is still 0.5 with
  // nothing to draw, and the rows can go on using it.
  EXPECT_FLOAT_EQ(menu->getSelectionPicture()->getLayoutScaleX(), 0.5f);
  // Two rows give 768 + 1.2 x 100 x 2 x 0.5 = 888. The heading has no part in this sum, so its
  // absence does not change the list height.
  const float T = float(768 + 1.2 * double(kMeasuredHeight * 2.0f * 0.5f));
  EXPECT_EQ(menu->getListHeight(), T);
  const std::vector<SpriteContainer*> rows = holders(*menu);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FLOAT_EQ(rows[0]->getPosition().x, 512);
  // With a heading height of 0 only half a row is taken off: 888 - 35 = 853. The first row then
  // touches the top of the list.
  EXPECT_NEAR(rows[0]->getPosition().y, T - kRowHeight * 0.5f * 0.5f, 1e-3);
}

TEST_F(ListMenuTest, RowsZeroFourAndEightAreWhiteTheOthersBlue) {
  PlistArray* list = PlistArray::create();
  // Ten rows go one past the last white one, so row 9 shows that blue comes back. Nothing here
  // fixes the colour of a row beyond 9.
  for (int i = 0; i < 10; ++i) list->addObject(row("Ligne " + std::to_string(i), std::to_string(i + 1)));
  setGroup(1, list);
  AlternanceLevelsMenu* menu = AlternanceLevelsMenu::create(0, {0, -1});
  ASSERT_NE(menu, nullptr);
  const std::vector<KivoLabelNode*> texts = labels(*menu);
  ASSERT_EQ(texts.size(), 10u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Color3B want = i == 0 || i == 4 || i == 8 ? Color3B{255, 255, 255} : Color3B{28, 53, 116};
    EXPECT_EQ(texts[i]->textLabel()->getColor(), want) << i;
    EXPECT_EQ(texts[i]->getString(), "Ligne " + std::to_string(i));
  }
}

// --- touches ------------------------------------------------------------------------------------

TEST_F(ListMenuTest, ARowOpensWhenTheFingerMovedAtMostFourPercentOfTheFrameHeight) {
  // 4 % of 1000 pixels is 40.
  useFrame(Size(1250, 1000), 160);
  setGroup(1, array({row("A", "1"), row("B", "2"), row("C", "3")}));
  // Each of dx and dy is cut to whole pixels towards zero, and then their sizes are added. So
  // {20.9, 19.9} counts 20 + 19 = 39 and opens, {30.5, -10.5} counts exactly 40 and opens, and
  // {30.5, -11} counts 41 and does not. Rounding, or adding before cutting, would change several
  // of these results.
  const struct {
    float dx, dy;
    bool opens;
  } cases[] = {
      {0, 0, true},      {40, 0, true},     {41, 0, false},     {-40, 0, true},     {0, 40, true},
      {0, -40, true},    {0, 41, false},    {0, -41, false},    {20, 20, true},     {-20, 20, true},
      {20, 21, false},   {-21, -20, false}, {40.9f, 0, true},   {-40.9f, 0, true},  {0, 40.99f, true},
      {20.9f, 19.9f, true}, {30.5f, -10.5f, true}, {30.5f, -11, false}, {0.5f, 40.5f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
    // Every case gets a fresh menu, so the recorded list holds the result of this one touch only.
    OpeningRecorder* menu = show(OpeningRecorder::create(0, {0, -1}));
    const std::vector<SpriteContainer*> rows = holders(*menu);
    ASSERT_EQ(rows.size(), 3u);
    const Vec2 at = centreOf(rows[1]);
    Director& d = Director::instance();
    d.dispatchTouch(TouchPhase::Began, at);
    // No Moved phase is sent in between: the distance is taken from the two end points, and the
    // list does not scroll under the finger.
    d.dispatchTouch(TouchPhase::Ended, at + Vec2(c.dx, c.dy));
    EXPECT_EQ(menu->opened, c.opens ? std::vector<int>{101} : std::vector<int>{});
    KivoDirector::popScene();
    settle();
  }
}

TEST_F(ListMenuTest, TheRuleIsOnTheWholePixelsMoved) {
  // The limit is 4 % of the height, met or undercut: 24 pixels at 600, and 30.72 at 768, where 30
  // passes and 31 fails. A move of 3e9 does not fit an int and must still count as too far. With
  // height 0 only a touch that did not move is a tap, and a move that is not a number counts as no
  // move.
  const struct {
    float dx, dy, height;
    bool tap;
  } cases[] = {
      {24, 0, 600, true},         {25, 0, 600, false},        {12, 12, 600, true},    {12, 13, 600, false},
      {30, 0, 768, true},         {31, 0, 768, false},        {30.99f, 0, 768, true}, {-30.99f, -0.99f, 768, true},
      {3e9f, 0, 768, false},      {-3e9f, -3e9f, 768, false}, {0, 0, 0, true},        {1, 0, 0, false},
      {std::nanf(""), 0, 768, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AlternanceLevelsMenu::isTap(c.dx, c.dy, c.height), c.tap) << c.dx << ", " << c.dy << " on " << c.height;
}

TEST_F(ListMenuTest, ATouchOpensTheRowItEndsOnAndOnlyOneThatBeganOnARow) {
  setGroup(1, array({row("A", "1"), row("B", "2"), row("C", "3")}));
  OpeningRecorder* menu = show(OpeningRecorder::create(0, {0, -1}));
  const std::vector<SpriteContainer*> rows = holders(*menu);
  ASSERT_EQ(rows.size(), 3u);
  Director& d = Director::instance();
  const Vec2 first = centreOf(rows[0]), second = centreOf(rows[1]), third = centreOf(rows[2]);

  d.dispatchTouch(TouchPhase::Began, third);
  d.dispatchTouch(TouchPhase::Ended, third);
  EXPECT_EQ(menu->opened, std::vector<int>{102});
  // Two start values are kept: this one in the frame's coordinates, the other in the content
  // layer's, where it can be compared with row positions however far the list is scrolled.
  EXPECT_EQ(menu->getTouchStartLocation(), third);
  EXPECT_EQ(menu->getTouchStartPoint(), rows[2]->getPosition()) << "in the content layer's coordinates";

  // Rows stand 1.2 rows apart: a short move from the edge of one ends on the next.
  menu->opened.clear();
  // The bounding box gives the height as drawn, 70 at scale 0.5, with row centres 84 apart.
  const float r = rows[0]->boundingBox().size.height;
  // The finger goes down 31.5 below the first centre, inside that row, whose edge is at 35. It
  // comes up 31.5 above the second centre. That is a move of 84 - 63 = 21 pixels, under the limit
  // of 30, and the row it ends on is opened.
  d.dispatchTouch(TouchPhase::Began, first - Vec2(0, r * 0.45f));
  d.dispatchTouch(TouchPhase::Ended, second + Vec2(0, r * 0.45f));
  EXPECT_EQ(menu->opened, std::vector<int>{101});

  // Between rows, beside them, and from beside a row onto it: nothing.
  menu->opened.clear();
  // Rows leave a gap of 14 pixels: 0.55 of a height is 38.5 below the centre, past the row's edge
  // at 35 and short of the next row's edge at 49. In the same way 0.51 of the width lies just
  // beyond the side edge.
  for (const auto& [from, to] : {std::pair{first - Vec2(0, r * 0.55f), first - Vec2(0, r * 0.55f)},
                                 std::pair{first + Vec2(rows[0]->boundingBox().size.width * 0.51f, 0),
                                           first + Vec2(rows[0]->boundingBox().size.width * 0.51f, 0)},
                                 std::pair{first - Vec2(0, r * 0.55f), first}}) {
    d.dispatchTouch(TouchPhase::Began, from);
    d.dispatchTouch(TouchPhase::Ended, to);
  }
  EXPECT_TRUE(menu->opened.empty());
  // Down on a row, up between two: nothing either.
  d.dispatchTouch(TouchPhase::Began, first);
  d.dispatchTouch(TouchPhase::Ended, first - Vec2(0, r * 0.55f));
  EXPECT_TRUE(menu->opened.empty());
}

TEST_F(ListMenuTest, TheRowsAreFoundWhereTheListIsScrolledTo) {
  PlistArray* list = PlistArray::create();
  // Twenty rows make the list 768 + 1200 = 1968 high, much more than one frame, so most rows start
  // out of view. All open chapter 1, as only the tag matters here.
  for (int i = 0; i < 20; ++i) list->addObject(row("Ligne " + std::to_string(i), "1"));
  setGroup(1, list);
  OpeningRecorder* menu = show(OpeningRecorder::create(0, {0, -1}));
  ScrollView* scroll = menu->getScrollView();
  ASSERT_NE(scroll, nullptr);
  scroll->setContentOffset(Vec2(0, 0));  // the bottom of the list in view
  frames(1);
  Node* last = menu->getContentLayer()->getChildByTag(119);
  ASSERT_NE(last, nullptr);
  // At offset 0 the last row stands at 1968 - 84 - 35 - 19 x 84 = 253 and so inside the frame. At
  // the opening offset of -1200 it would be far below the lower edge.
  const Vec2 at = centreOf(last);
  ASSERT_GT(at.y, 0);
  ASSERT_LT(at.y, 768);
  Director::instance().dispatchTouch(TouchPhase::Began, at);
  Director::instance().dispatchTouch(TouchPhase::Ended, at);
  EXPECT_EQ(menu->opened, std::vector<int>{119});
}

// --- what a row opens ---------------------------------------------------------------------------

TEST_F(ListMenuTest, AChapterRowOpensItsChapterOverTheMenu) {
  setGroup(2, array({row("Un", "1"), entry("Douze", "Chapter", text("12"))}));
  std::vector<int> opened;
  // The factory replaces the building of the question scene, so the test sees what the menu asks
  // for: the chapter, question index 0 and a fresh start. The empty scene it returns is what gets
  // pushed.
  CourseScenes::setQuestionFactory([&](PlistDictionary*, int chapter, int index, int, bool fresh) {
    opened.push_back(chapter);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(fresh);
    return Scene::create();
  });
  AlternanceLevelsMenu* menu = show(AlternanceLevelsMenu::create(1, {1, -1}));
  // The menu sets its own chapter when entered, here 1. The row then has to change it to 11, the
  // number 12 in the entry minus 1.
  EXPECT_EQ(Application::currentChapter, 1);
  // Drops whatever was played while the menu was opening, so that the single click counted below
  // is the row's own.
  sound.clearCalls();
  menu->loadElement(101);
  EXPECT_EQ(opened, std::vector<int>{11});
  EXPECT_EQ(Application::currentChapter, 11);
  EXPECT_EQ(clicks(), 1);
  settle();
  EXPECT_EQ(scenes(), 3u) << "the question over the menu over the root";
  // The stored chapter counts from 1, the running one from 0: 12 and 11 are the same chapter.
  EXPECT_EQ(UserDefault::instance().getIntegerForKey("chapter", 0), 12);

  // Back from the chapter, the menu's enter gives the group its chapter again.
  KivoDirector::popScene();
  settle();
  EXPECT_EQ(runningMenu(), menu);
  EXPECT_EQ(Application::currentChapter, 1);
}

TEST_F(ListMenuTest, ATagOfNoRowOnlyClicks) {
  setGroup(1, array({row("Un", "1")}));
  int made = 0;
  CourseScenes::setQuestionFactory([&](PlistDictionary*, int, int, int, bool) {
    ++made;
    return Scene::create();
  });
  AlternanceLevelsMenu* menu = show(AlternanceLevelsMenu::create(0, {0, -1}));
  // The only row has tag 100, so 99 and 101 are its nearest misses. INT_MIN is there because
  // taking 100 from it would leave the range of int.
  for (int tag : {99, 101, 0, -1, INT_MIN, INT_MAX}) {
    sound.clearCalls();
    menu->loadElement(tag);
    EXPECT_EQ(clicks(), 1) << tag;
  }
  // A scene pushed by mistake would only take effect over the next frames, so they are run before
  // the count is checked.
  settle();
  EXPECT_EQ(made, 0);
  EXPECT_EQ(scenes(), 2u);
  EXPECT_EQ(Application::currentChapter, 0);
}

TEST_F(ListMenuTest, ASectionPushesItsSubListWithAPageTurn) {
  setGroup(1, array({row("Un", "1"), section("Révisions", array({row("Deux", "2"), row("Trois", "3")}))}));
  AlternanceLevelsMenu* menu = show(AlternanceLevelsMenu::create(0, {0, -1}));
  menu->loadElement(101);
  // One frame makes the pushed transition the running scene; before it the old menu would still be
  // found.
  frames(1);
  auto* turn = dynamic_cast<TransitionPageTurn*>(Director::instance().getRunningScene());
  ASSERT_NE(turn, nullptr);
  EXPECT_FLOAT_EQ(turn->getDuration(), 0.66f);
  frames(30);
  EXPECT_NE(dynamic_cast<TransitionPageTurn*>(Director::instance().getRunningScene()), nullptr) << "at 0.5 s";
  // 51 frames have now run in all, about 0.85 s at 60 per second. That is past the turn's 0.66 s,
  // so the sub-list's own scene is running.
  frames(20);
  AlternanceLevelsMenu* sub = runningMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(sub, menu);
  // The sub-list keeps the chapter of the menu it came from; only the path changes, from {0, -1}
  // to {0, 1}.
  EXPECT_EQ(sub->getChapter(), 0);
  EXPECT_EQ(sub->getPath().group, 0);
  EXPECT_EQ(sub->getPath().entry, 1);
  EXPECT_EQ(rowTitles(*sub), (std::vector<std::string>{"Deux", "Trois"}));
  EXPECT_EQ(scenes(), 3u);
}

TEST_F(ListMenuTest, ASectionInsideASubListOpensTheTopListEntryAtItsPosition) {
  // Group 2's top list, and the sub-list of its entry 1 ("B"); the short entries count in
  // neither list. "Y" stands at position 2 of B's list: it opens the list of the top list's
  // entry 2, "C".
  setGroup(2, array({array({text("court")}),
                     row("A", "1"),
                     section("B", array({row("X", "2"), array({}), row("K", "3"),
                                         section("Y", array({row("jamais", "9")}))})),
                     section("C", array({row("Z", "4")}))}));
  AlternanceLevelsMenu* top = show(AlternanceLevelsMenu::create(1, {1, -1}));
  EXPECT_EQ(rowTitles(*top), (std::vector<std::string>{"A", "B", "C"}));
  top->loadElement(101);
  turnPage();
  AlternanceLevelsMenu* b = runningMenu();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(rowTitles(*b), (std::vector<std::string>{"X", "K", "Y"}));
  b->loadElement(102);
  turnPage();
  AlternanceLevelsMenu* c = runningMenu();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getPath().group, 1);
  EXPECT_EQ(c->getPath().entry, 2);
  EXPECT_EQ(rowTitles(*c), std::vector<std::string>{"Z"});

  // Entry 0 of the top list ("A") has no sub-list: a section at position 0 of a sub-list shows
  // the empty menu.
  setGroup(3, array({row("A", "1"), section("S", array({section("T", array({row("U", "5")}))}))}));
  // The menu opens directly on the list of "S", entry 1. Its only row "T" is at position 0, so it
  // leads to {2, 0}, which is the chapter entry "A" and has no list.
  AlternanceLevelsMenu* s = show(AlternanceLevelsMenu::create(2, {2, 1}));
  s->loadElement(100);
  turnPage();
  AlternanceLevelsMenu* empty = runningMenu();
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(empty, s);
  EXPECT_FALSE(empty->isListShown());
  EXPECT_EQ(empty->getChildren().size(), 2u);
}

// --- the back arrow, enter and exit --------------------------------------------------------------

TEST_F(ListMenuTest, TheBackArrowRunsTheBackCommandFromAnyList) {
  setGroup(1, array({section("S", array({row("Deux", "2")}))}));
  // The three paths are a top list, a sub-list and a path that names nothing, so the arrow is also
  // tried on the empty menu.
  for (Path path : {Path{0, -1}, Path{0, 0}, Path{5, 3}}) {
    AlternanceLevelsMenu* menu = show(AlternanceLevelsMenu::create(0, path));
    KivoButton* back = menu->getBackButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->layoutSceneName(), "navigation:back");
    EXPECT_EQ(back->layoutElementName(), "qbackscroll");
    EXPECT_EQ(back->getDelegate(), static_cast<KivoButtonDelegate*>(menu));
    // Cleared in each round, or the log line of the round before would satisfy the check below.
    logLines.clear();
    const Vec2 at = centreOf(back);
    Director::instance().dispatchTouch(TouchPhase::Began, at);
    Director::instance().dispatchTouch(TouchPhase::Ended, at);
    settle();
    EXPECT_TRUE(logged("button pressed navigation:back back")) << path.entry;
    // The arrow goes all the way home, not one list up, and so each round begins again with the
    // root scene alone.
    EXPECT_EQ(scenes(), 1u) << "GoHome";
  }
  AlternanceLevelsMenu* menu = show(AlternanceLevelsMenu::create(0, {0, -1}));
  // The delegate call is made directly, with no button and no touch. Even "back" does nothing this
  // way: going home is the work of the button's command, found through the selectors.
  for (const char* name : {"back", "qback", "home", ""}) menu->touchFinished(name, nullptr, nullptr);
  settle();
  EXPECT_EQ(scenes(), 2u) << "other names do nothing";
}

TEST_F(ListMenuTest, EnterHidesTheKeyboardRestoresTheChapterAndTakesTouchesWithoutSwallowing) {
  RefPtr<RecordingMenu> overlay = createAutoreleased<RecordingMenu>();
  // The keyboard belongs to the overlay, which the director holds apart from the scenes. The menu
  // must therefore reach it through the director when it hides it.
  Director::instance().setNotificationNode(overlay.get());
  overlay->getKeyboard()->showKeyboard(1);
  ASSERT_TRUE(overlay->getKeyboard()->isKeyboardVisible());
  setGroup(3, array({row("A", "1")}));

  Scene* scene = AlternanceLevelsMenu::scene(2, {2, -1});
  ASSERT_NE(scene, nullptr);
  // Building the scene already sets the chapter. It is changed to 7 below so that finding 2 again
  // after the push can only come from entering the menu.
  EXPECT_EQ(Application::currentChapter, 2);
  auto* menu = dynamic_cast<AlternanceLevelsMenu*>(scene->getChildByTag(AlternanceLevelsMenu::kLayerTag));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(scene->getChildren().size(), 1u);
  Application::currentChapter = 7;
  Director::instance().pushScene(scene);
  frames(1);
  EXPECT_EQ(Application::currentChapter, 2);
  EXPECT_FALSE(overlay->getKeyboard()->isKeyboardVisible());
  // Entering calls the overlay exactly once; the equality also rules out a second call.
  EXPECT_EQ(overlay->calls, std::vector<std::string>{"switchView:on"});
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  EXPECT_TRUE(touches.isRegistered(menu));

  // A touch on a row is claimed and goes on to whoever comes after.
  Probe probe;
  // The probe is added after the menu with the swallowing flag set. It can only count a touch that
  // the menu before it has let through.
  touches.addTargetedDelegate(&probe, 0, true);
  const Vec2 at = centreOf(holders(*menu).at(0));
  Director::instance().dispatchTouch(TouchPhase::Began, at);
  EXPECT_EQ(probe.began, 1);
  // The touch is cancelled rather than ended, so the claimed row does not open and the scene count
  // stays as it was.
  Director::instance().dispatchTouch(TouchPhase::Cancelled, at);
  // The probe lives on the stack and has to leave the dispatcher before the function returns.
  touches.removeDelegate(&probe);

  KivoDirector::popScene();
  settle();
  EXPECT_FALSE(touches.isRegistered(menu));
}

TEST_F(ListMenuTest, AMenuThatGoesWhileRegisteredLeavesNoRegistration) {
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  const std::size_t before = touches.delegateCount();
  {
    // Draining the pool leaves this reference as the only owner, so the menu is destroyed at the
    // closing brace.
    RefPtr<AlternanceLevelsMenu> menu = AlternanceLevelsMenu::create(0, {0, -1});
    AutoreleasePool::current().drain();
    // Entering is called by hand, without a scene and with no matching exit. The registrations
    // must then be removed by the destruction itself, or the dispatcher would keep pointers to
    // objects that are gone.
    menu->onEnter();
    EXPECT_TRUE(touches.isRegistered(menu.get()));
    EXPECT_GT(touches.delegateCount(), before);
  }
  EXPECT_EQ(touches.delegateCount(), before) << "the menu and its buttons and scroll view";
}

// --- the shipped course --------------------------------------------------------------------------

class ShippedListMenus : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const host::DevicePreset* preset = host::findDevicePreset(GetParam());
    ASSERT_NE(preset, nullptr);
    std::string error;
    // Starts the application on the shipped course for the named device and brings it to its home
    // screen. A null session comes with the reason in error.
    session = coursetest::shippedAtHome(*preset, error);
    ASSERT_NE(session, nullptr) << error;
  }
  void TearDown() override { session.reset(); }
  void advance(double seconds) {
    // Runs the main loop in fixed steps of a sixtieth of a second without waiting, so the result
    // does not depend on the speed of the machine.
    for (double t = 0; t < seconds; t += 1.0 / 60) Director::instance().mainLoop(1.0f / 60);
  }
  static AlternanceLevelsMenu* runningMenu() {
    Scene* running = Director::instance().getRunningScene();
    return running ? dynamic_cast<AlternanceLevelsMenu*>(running->getChildByTag(AlternanceLevelsMenu::kLayerTag))
                   : nullptr;
  }
  // Taps the row at `tag` of the running menu, scrolled so that it is in view.
  static void tapRow(AlternanceLevelsMenu& menu, int tag) {
    Node* holder = menu.getContentLayer()->getChildByTag(tag);
    ASSERT_NE(holder, nullptr);
    const float H = Director::instance().getWinSize().height;
    ScrollView* scroll = menu.getScrollView();
    const float y = holder->getPosition().y;
    // This offset puts the row's centre at half the frame height: with H = 768 and y = 253 it is
    // 131, and 131 + 253 = 384. No frame runs between this and the touch, so the row is still
    // there when it is tapped.
    scroll->setContentOffset(Vec2(0, H * 0.5f - y));
    const Vec2 at = holder->getParent()->convertToWorldSpace(holder->getPosition());
    // A failed assertion here ends only this helper, not the test that called it; the caller then
    // fails on what it expects the tap to have opened.
    ASSERT_GT(at.y, 0);
    ASSERT_LT(at.y, H);
    Director::instance().dispatchTouch(TouchPhase::Began, at);
    Director::instance().dispatchTouch(TouchPhase::Ended, at);
  }
  std::unique_ptr<tools::Session> session;
};

TEST_P(ShippedListMenus, EveryRowOfEveryListReachesItsChapterAndTheBackArrowReturns) {
  // The chapters the lists reach, top lists and sub-lists, by tapping their rows.
  std::set<int> reached;
  const PlistDictionary* idx = Application::db->dictionaryForKey("index");
  ASSERT_NE(idx, nullptr);
  std::set<int> expected;
  for (const auto& item : *Application::db) {
    const std::string& key = item.key;
    // Takes keys that begin with "chapter" followed by a digit, so "chapter12" gives 12 and other
    // keys with that beginning are passed over. The length test comes first and protects the
    // access to key[7].
    if (key.rfind("chapter", 0) == 0 && key.size() > 7 && std::isdigit(static_cast<unsigned char>(key[7])))
      expected.insert(std::stoi(key.substr(7)));
  }
  for (int g = 0; g < 5; ++g) {
    SCOPED_TRACE("group " + std::to_string(g + 1));
    Application::pushNavigationScene(AlternanceLevelsMenu::scene(g, {g, -1}),
                                     Application::NavigationTransition::None);
    advance(0.5);
    AlternanceLevelsMenu* top = runningMenu();
    ASSERT_NE(top, nullptr);
    ASSERT_FALSE(top->getRows().empty());
    // The top menu stays on the scene stack under whatever its rows open, so the pointer and its
    // row list remain valid through the loop.
    for (std::size_t i = 0; i < top->getRows().size(); ++i) {
      const std::size_t before = KivoDirector::getSceneCount();
      tapRow(*top, AlternanceLevelsMenu::kFirstRowTag + int(i));
      // Longer than the 0.66 s page turn, so that the new scene and not the transition is running
      // when it is looked up.
      advance(1.5);
      if (!top->getRows()[i].section) {
        auto* player = dynamic_cast<PreschoolQuestions*>(Director::instance().getRunningScene()->getChildByTag(1));
        ASSERT_NE(player, nullptr) << "row " << i;
        // Chapters are kept counting from 1, like the numbers taken from the database keys, so the
        // two sets can be compared directly.
        reached.insert(Application::currentChapter + 1);
        // The first question's back arrow leads back to the menu.
        ASSERT_TRUE(Application::runCommand("GoBack", nullptr));
        advance(1.5);
        EXPECT_EQ(runningMenu(), top);
        // Opening the row changed the current chapter; it is the group's again because the menu
        // was entered once more.
        EXPECT_EQ(Application::currentChapter, g);
        continue;
      }
      AlternanceLevelsMenu* sub = runningMenu();
      ASSERT_NE(sub, nullptr);
      ASSERT_NE(sub, top);
      EXPECT_EQ(KivoDirector::getSceneCount(), before + 1);
      for (std::size_t j = 0; j < sub->getRows().size(); ++j) {
        // A section inside a sub-list would need a further level of this loop. The shipped lists
        // have none, and this stops the test if one is added.
        ASSERT_FALSE(sub->getRows()[j].section);
        tapRow(*sub, AlternanceLevelsMenu::kFirstRowTag + int(j));
        advance(1.5);
        reached.insert(Application::currentChapter + 1);
        ASSERT_TRUE(Application::runCommand("GoBack", nullptr));
        advance(1.5);
        EXPECT_EQ(runningMenu(), sub);
      }
      // The sub-list is left by popping its scene, since its own arrow would go home and take the
      // top list away too.
      KivoDirector::popScene();
      advance(0.5);
      EXPECT_EQ(runningMenu(), top);
    }
    // The back arrow goes home.
    KivoButton* back = top->getBackButton();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->getNormalPicture(), nullptr);
    // A picture that was not found leaves the node empty, which a mere null check on the node
    // would not show.
    ASSERT_GT(back->getNormalPicture()->getContentSize().width, 0) << "the arrow's picture";
    const Vec2 at = back->getParent()->convertToWorldSpace(back->getPosition());
    Director::instance().dispatchTouch(TouchPhase::Began, at);
    Director::instance().dispatchTouch(TouchPhase::Ended, at);
    advance(1);
    // Only the home scene is left, so the next group starts from the same state as the first.
    EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
  }
  // Equality works both ways: every chapter in the database can be reached from some row, and no
  // row leads to a chapter that is not there. Several rows may open the same chapter, as a set
  // counts it once.
  EXPECT_EQ(reached, expected);
}

// Each name runs the whole walk in a session of its own and must be one that findDevicePreset
// knows, or SetUp fails before the test begins.
INSTANTIATE_TEST_SUITE_P(Presets, ShippedListMenus, ::testing::Values("tablet", "phone-small", "tablet-wide"));

}  // namespace

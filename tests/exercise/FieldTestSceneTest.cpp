// The field test scene: its file reader, the fields it builds and skips, their layout, what taps,
// drops and the keyboard do to them, and the menu buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "engine/scene/Director.h"
#include "source/exercise/FieldTestScene.h"
#include "source/exercise/PreschoolFieldPuzzle.h"
#include "source/exercise/PreschoolKey.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;

namespace {

// Every row runs through the same loop, which checks the return value, the puzzle flag, the entry
// count and, for a rejected text, part of the reason. Two checks after the loop cover what the
// table leaves out: the exact text kept for each entry, and a path that cannot be read.
TEST(FieldTestFileReader, AcceptsAListOrASixPiecePuzzleAndSaysWhyNot) {
  // Six entries without the surrounding brackets, so that a row can wrap them as a complete puzzle
  // or append a seventh.
  const std::string six = R"(["image","a.png"],["image","b.png"],["image","c.png"],["image","d.png"],)"
                          R"(["image","e.png"],["image","f.png"])";
  struct Case {
    std::string json;
    bool ok;
    bool puzzle;
    std::size_t entries;
    // Only a part of the message, looked up with find, and only for rejected texts; the accepted
    // rows leave it empty.
    const char* reasonPart;
  };
  // A list is accepted whatever its entries are: the second row holds an array, a number, a string
  // and an object and counts 4. A puzzle must have exactly six, so both 1 and 7 fail. The last row
  // would be an empty list, but its two brackets on top of the allowed number of spaces put it two
  // bytes over the limit.
  const Case cases[] = {
      {"[]", true, false, 0, ""},
      {" [[\"word\", \"a\"], 7, \"x\", {}] \n", true, false, 4, ""},
      {"{\"puzzle\": [" + six + "], \"other\": 1}", true, true, 6, ""},
      {"{\"puzzle\": [[\"image\",\"a.png\"]]}", false, false, 0, "six definitions, got 1"},
      {"{\"puzzle\": [" + six + ", []]}", false, false, 0, "six definitions, got 7"},
      {"{\"puzzle\": \"pieces\"}", false, false, 0, "\"puzzle\""},
      {"{\"pieces\": []}", false, false, 0, "\"puzzle\""},
      {"7", false, false, 0, "neither an array"},
      {"\"text\"", false, false, 0, "neither an array"},
      {"", false, false, 0, "not JSON"},
      {"[1,", false, false, 0, "not JSON"},
      {"[1] [2]", false, false, 0, "more than one JSON value"},
      {"[" + std::string(kMaxFieldTestFileBytes, ' ') + "]", false, false, 0, "longer than"},
  };
  for (const Case& c : cases) {
    FieldTestFile file;
    // The output starts with an old entry, so the rows that expect 0 entries also show that the
    // reader empties what it was given, on failure as well as for an empty list.
    file.definitions = {"left over"};
    std::string reason;
    // The last row is as long as the size limit, so failure messages show only the first 60
    // characters.
    const std::string shown = c.json.substr(0, 60);
    EXPECT_EQ(readFieldTestFile(c.json, file, reason), c.ok) << shown;
    EXPECT_EQ(file.puzzle, c.puzzle) << shown;
    EXPECT_EQ(file.definitions.size(), c.entries) << shown;
    if (!c.ok) {
      EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << shown << " gave: " << reason;
    }
  }
  // Each entry as its own JSON text, for the definition reader.
  FieldTestFile file;
  std::string reason;
  ASSERT_TRUE(readFieldTestFile(R"([["word", "a\"b"], 7])", file, reason));
  // The space after the comma is gone while the escaped quote is still escaped: entries are
  // written out again as compact JSON, not cut from the input. The bare 7 is kept as an entry too,
  // and it is left to the scene to skip it.
  EXPECT_EQ(file.definitions, (std::vector<std::string>{R"(["word","a\"b"])", "7"}));

  EXPECT_FALSE(loadFieldTestFile("/nonexistent/fields.json", file, reason));
  EXPECT_NE(reason.find("cannot read"), std::string::npos) << reason;
}

class FieldSceneTest : public fieldtest::FieldTest {
 protected:
  static constexpr float kW = 2048, kH = 1536;

  void SetUp() override {
    FieldTest::SetUp();
    std::string places;
    // One scene entry for each of the six puzzle places, numbered from 1. They go into the scene
    // file through bootFields, so they have to be collected before it is called.
    for (int n = 1; n <= 6; ++n)
      places += dict(PreschoolFieldPuzzle::placeSceneName(n), dict("Sizes", str("puzzle", "{200,150}")));
    // The menu buttons in a row along the bottom, as the shipped scene file has them.
    std::string buttons;
    // The qualified name is needed because this class declares its own at(int), which hides the
    // inherited helper of that name.
    for (const char* b : {"home", "right", "wrong", "disable", "again"}) buttons += widgettest::WidgetTest::at(b, "{50%,95%}");
    bootFields(kW, kH, 160, places + dict(FieldTestScene::kSceneName, dict("Positions", buttons)));
    // A piece picture is 400 x 300, twice the 200 x 150 of a place in each direction, and has
    // another colour.
    writeRgbaPicture("content/piece.png", 400, 300, [](int, int) { return Color4B(10, 200, 10, 255); });
    for (int i = 0; i < 6; ++i) {
      // The two numbers in the name are one apart: i = 0 gives "_0000_A1" and i = 5 gives
      // "_0005_A6".
      const std::string base = "content/puzzleset6__0000s_000" + std::to_string(i) + "_A" + std::to_string(i + 1) + ".png";
      writeRgbaPicture(base, 200, 150, [](int, int) { return Color4B(200, 10, 10, 255); });
    }
  }
  void TearDown() override {
    // Let go of the layer before the base class drops the scenes, the menu and the clock, so the
    // test does not keep it alive past them.
    layer = nullptr;
    FieldTest::TearDown();
  }

  // Pushes the scene of `json` over the fixture's scene and enters it.
  FieldTestScene* open(const std::string& json) {
    // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function returning void.
    // Callers assert on the returned pointer instead.
    FieldTestFile file;
    std::string reason;
    EXPECT_TRUE(readFieldTestFile(json, file, reason)) << reason;
    Scene* s = FieldTestScene::scene(file);
    if (!s) return nullptr;
    director().pushScene(s);
    // A frame of zero length lets the director take up the pushed scene without moving time on.
    director().mainLoop(0);
    layer = dynamic_cast<FieldTestScene*>(s->getChildByTag(FieldTestScene::kLayerTag));
    return layer.get();
  }
  PreschoolField* field(int tag) const { return layer ? layer->fieldWithTag(tag) : nullptr; }
  // The picture's box of field `tag` on the page.
  Rect box(int tag) const { return FieldTestScene::pictureBox(field(tag)); }
  static Vec2 centre(const Rect& r) { return Vec2(r.midX(), r.midY()); }
  // The window point at the centre of field `tag`'s picture.
  Vec2 at(int tag) const { return layer->getPage()->convertToWorldSpace(centre(box(tag))); }
  // The point is worked out at the moment of the tap, so it follows a page that has been scaled or
  // lifted. No frame runs here; a test that waits for an effect has to step afterwards.
  void tap(int tag) { tapAt(at(tag)); }
  // Presses field `from`, drags it in steps to the window point `to` and lets go there.
  void drag(int from, Vec2 to) {
    // The start is read before the press, since the field moves with the finger. Five moves each
    // cover a fifth of the way: from x = 100 to x = 600 they report 200, 300, 400, 500 and 600, so
    // the last one is already at the drop point. The second of frames afterwards lets movements
    // come to rest before the test looks.
    const Vec2 start = at(from);
    touchDown(start);
    for (int i = 1; i <= 5; ++i) touchMove(start + (to - start) * (float(i) / 5));
    touchUp(to);
    step(1);
  }
  // The target's centre is taken before the press, so nothing the drag changes on the way can
  // shift the drop point.
  void drag(int from, int onto) { drag(from, at(onto)); }
  // Looks through the tags of the active keys and taps the first one with this name. The key's
  // window position is read now, so the keyboard has to be open and frames stepped before the
  // call. A missing key fails the test without stopping it.
  void tapKey(const std::string& name) {
    for (int tag = PreschoolKeyboard::kFirstKeyTag; tag <= PreschoolKeyboard::kLastKeyTag; ++tag) {
      PreschoolKey* key = keyboard()->activeKey(tag);
      if (key && key->getName() == name) return tapAt(key->getParent()->convertToWorldSpace(key->getPosition()));
    }
    ADD_FAILURE() << "no key " << name;
  }
  static bool overlap(const Rect& a, const Rect& b) { return a.intersectsRect(b); }

  RefPtr<FieldTestScene> layer;
};

// A field's tag is 200 plus the index of its entry in the list, not a count of the fields built.
// Entries 0 and 4 are good here, so the box is 204 although it is only the second field. The
// domino "34" is skipped for want of its third element; with one, the tap test below builds it.
TEST_F(FieldSceneTest, FieldsKeepTheTagOfTheirEntryAndDamagedOnesAreSkippedWithOneLine) {
  ASSERT_NE(open(R"([["word","un"], 7, ["domino"], ["domino","34"], ["box","deux"], ["imagesound","x.png"]])"),
            nullptr);
  std::vector<int> tags;
  for (const RefPtr<PreschoolField>& f : layer->getFields()) {
    tags.push_back(f->getTag());
    EXPECT_EQ(f->getParent(), layer->getPage());
    EXPECT_EQ(f->getDelegate(), static_cast<PreschoolFieldDelegate*>(layer.get()));
    EXPECT_EQ(f->getIdNumber(), f->getTag() - 200);
  }
  EXPECT_EQ(tags, (std::vector<int>{200, 204}));
  // Exactly one line for each skipped entry, and none for a good one.
  for (int entry : {1, 2, 3, 5})
    EXPECT_EQ(logsContaining("fieldtest: entry " + std::to_string(entry) + " skipped"), 1u) << entry;
  EXPECT_EQ(logsContaining("fieldtest: entry 0"), 0u);
}

TEST_F(FieldSceneTest, ConnectItemsStandInTwoColumnsAndTheRestFlowsBelowThem) {
  std::string json = R"([["labelLeft","a"], ["label","one"], ["labelRight","1"], ["labelLeft","b"],)"
                     R"(["labelRight","2"], ["labelRight","3"], ["newline","x"], ["box","deux"])";
  for (int i = 0; i < 12; ++i) json += R"(, ["draglabel","mot"])";
  json += "]";
  ASSERT_NE(open(json), nullptr);

  const Size page = layer->getPage()->getContentSize();
  EXPECT_EQ(layer->getPage()->getScale(), 1) << "these fit the page";
  // Tags follow the entries, so the columns are picked out of a mixed list: entries 0 and 3 go
  // left, entries 2, 4 and 5 go right, each side in list order.
  const int lefts[] = {200, 203}, rights[] = {202, 204, 205};
  // Both columns share one row height, taken from the tallest connect item on either side, so that
  // partners line up across the page.
  float tallest = 0;
  for (int tag : {200, 203, 202, 204, 205}) tallest = std::max(tallest, box(tag).size.height);
  ASSERT_GT(tallest, 0);
  // The margin is 4% of the page's width, at the top as well as at the left. Rows are 1.2 times
  // the tallest item high and items stand in their middle, so the centres lie 0.6, 1.8 and 3.0
  // item heights below this line.
  const float top = page.height - page.width * 0.04f;
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(box(lefts[k]).midX(), page.width * 0.25f) << lefts[k];
    EXPECT_NEAR(box(lefts[k]).midY(), top - tallest * 1.2f * (float(k) + 0.5f), 0.01) << lefts[k];
    EXPECT_EQ(field(lefts[k])->getZOrder(), 2);
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(box(rights[k]).midX(), page.width * 0.75f) << rights[k];
    EXPECT_NEAR(box(rights[k]).midY(), top - tallest * 1.2f * (float(k) + 0.5f), 0.01) << rights[k];
    EXPECT_EQ(field(rights[k])->getZOrder(), 1);
  }

  // The flowing fields: below the last connect row, on the page, none over another; the
  // newline puts the box at the start of a row of its own, and the labels wrap.
  const float connectBottom = box(205).minY();
  // Field 205 is the third item of the longer column and so the lowest of the connect items. Entry
  // 6 is the newline, which is why the list goes from 201 to 207; 208 to 219 are the twelve
  // labels.
  std::vector<int> flowing = {201, 207};
  for (int tag = 208; tag < 220; ++tag) flowing.push_back(tag);
  for (std::size_t i = 0; i < flowing.size(); ++i) {
    const Rect r = box(flowing[i]);
    EXPECT_LT(r.maxY(), connectBottom) << flowing[i];
    EXPECT_GE(r.minX(), 0) << flowing[i];
    EXPECT_LE(r.maxX(), page.width) << flowing[i];
    EXPECT_GE(r.minY(), 0) << flowing[i];
    // Comparing with the earlier ones only is enough to see every pair once.
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(r, box(flowing[j]))) << flowing[i] << " " << flowing[j];
  }
  EXPECT_FLOAT_EQ(box(207).minX(), page.width * 0.04f) << "the newline starts a row";
  EXPECT_LT(box(207).maxY(), box(201).minY());
  EXPECT_LT(box(219).midY(), box(208).midY()) << "the labels take more than one row";
  // Placed through the field's setPosition, which is where a dragged field returns to.
  for (const RefPtr<PreschoolField>& f : layer->getFields()) {
    EXPECT_EQ(f->getNewPosition(), f->getPosition()) << f->getTag();
    EXPECT_EQ(layer->placeOf(f->getTag()), f->getPosition()) << f->getTag();
  }
}

TEST_F(FieldSceneTest, AListTooLongForThePageIsShownSmallerAndStillAnswers) {
  std::string json = R"([["box","Fruits"])";
  // Entry 0 is the box, so round i makes tag 201 + i: even rounds are draggable labels and odd
  // ones plain labels. The last two are therefore 279, which can be dragged, and 280, which can be
  // selected.
  for (int i = 0; i < 80; ++i) json += i % 2 ? R"(, ["label","un"])" : R"(, ["draglabel","mot"])";
  ASSERT_NE(open(json + "]"), nullptr);
  Node* page = layer->getPage();
  EXPECT_LT(page->getScale(), 1);
  EXPECT_GE(page->getScale(), FieldTestScene::kSmallestPageScale);
  for (const RefPtr<PreschoolField>& f : layer->getFields()) {
    // This box is in the page's own units, before scaling, so it is compared with the page's
    // content size and not with the window.
    const Rect r = FieldTestScene::pictureBox(f.get());
    EXPECT_GE(r.minY(), 0) << f->getTag();
    EXPECT_LE(r.maxX(), page->getContentSize().width) << f->getTag();
  }
  tap(280);
  step(0.6f);
  EXPECT_TRUE(field(280)->getCheck());
  drag(279, 200);
  EXPECT_EQ(field(279)->getBox(), field(200)) << "the drop point is found on the scaled page";
}

// Tags 200 to 204 are the kinds a tap selects, 205 to 210 are kinds that are dragged, linked or
// only shown. Field 211 is a label like 200 but disabled, so there it is the flag and not the kind
// that stops the tap.
TEST_F(FieldSceneTest, ATapSelectsAndUnselectsOnlyTheKindsThatAreChosen) {
  ASSERT_NE(open(R"([["label","un"], ["image","pomme.png"], ["domino","34",1], ["empty","x"], ["longlabel","long"],)"
                 R"( ["draglabel","deux"], ["box","trois"], ["dragplaceholder","x"], ["labelLeft","a"],)"
                 R"( ["placeholder","x"], ["imgword","apple.png"], ["label","disabled"]])"),
            nullptr);
  field(211)->setDisabled(true);
  struct Case {
    int tag;
    bool toggles;
  };
  const Case cases[] = {{200, true},  {201, true},  {202, true},  {203, true},  {204, true},  {205, false},
                        {206, false}, {207, false}, {208, false}, {209, false}, {210, false}, {211, false}};
  for (const Case& c : cases) {
    tap(c.tag);
    step(0.6f);
    EXPECT_EQ(field(c.tag)->getCheck(), c.toggles) << c.tag;
  }
  // A separate pass, run while all five are still selected. If selecting one field unselected the
  // others, the second tap on 200 would select it again and fail here, so this also shows that
  // several fields can be chosen together.
  for (const Case& c : cases) {
    if (!c.toggles) continue;
    tap(c.tag);
    step(0.6f);
    EXPECT_FALSE(field(c.tag)->getCheck()) << c.tag << ": a second tap unselects";
  }
}

TEST_F(FieldSceneTest, ALetterSlotOpensTheNumericKeyboardAndTakesWhatIsTyped) {
  ASSERT_NE(open(R"([["letter",""], ["word","et"], ["keysholder",""], ["letter",""]])"), nullptr);
  // The letter and keysholder entries are slots, the word is not. Slots have their own numbering
  // from 0 in list order: 200, 202 and 203 are slots 0, 1 and 2.
  ASSERT_EQ(layer->getSlots().size(), 3u);
  EXPECT_EQ(field(202)->getSlotNumber(), 1);
  PreschoolKeyboard* kb = keyboard();
  ASSERT_NE(kb, nullptr);
  kb->setType(false);

  tap(202);
  step(0.3f);
  EXPECT_TRUE(kb->isKeyboardVisible());
  EXPECT_TRUE(kb->isNumeric());
  // The keyboard is given one character per slot, and its cursor starts at the slot that was
  // tapped, not at the first empty one.
  EXPECT_EQ(kb->getLength(), 3u);
  EXPECT_EQ(kb->getCursor(), 1);
  EXPECT_EQ(kb->getDelegate(), static_cast<PreschoolKeyboardDelegate*>(layer.get()));
  EXPECT_TRUE(field(202)->getCheck());
  EXPECT_FALSE(field(200)->getCheck());

  tapKey("7");
  EXPECT_EQ(field(202)->getValue(), "7");
  EXPECT_EQ(field(202)->getLabel()->textLabel()->getString(), "7");
  EXPECT_FALSE(field(202)->getCheck());
  EXPECT_TRUE(field(203)->getCheck()) << "the next key goes to the next slot";
  EXPECT_EQ(field(200)->getLabel()->textLabel()->getString(), "?") << "an empty slot still asks";
  // Slot 2 is still waiting for its key, so the keyboard stays; the next test sees it close after
  // the last slot.
  ASSERT_TRUE(kb->isKeyboardVisible());

  // Leaving the scene lets go of the keyboard: it hides and no longer reports here.
  director().popScene();
  // The fixture's reference keeps the layer alive after the pop, so the keyboard has to be
  // released on leaving the scene, not when the layer is destroyed.
  director().mainLoop(0);
  EXPECT_EQ(kb->getDelegate(), nullptr);
  EXPECT_FALSE(kb->isKeyboardVisible());
}

// Forty labels, 200 to 239, push the two slots 240 and 241 down to where the keyboard comes up.
TEST_F(FieldSceneTest, ASlotUnderTheKeyboardIsLiftedAboveItWhileItTypes) {
  std::string json = "[";
  for (int i = 0; i < 40; ++i) json += R"(["label","un"], )";
  ASSERT_NE(open(json + R"(["letter",""], ["letter",""]])"), nullptr);
  PreschoolKeyboard* kb = keyboard();
  Node* page = layer->getPage();
  const Vec2 home = page->getPosition();
  // Measured in the window on each call, so the result includes however far the page has been
  // lifted by then.
  const auto bottomOf = [&](int tag) { return page->convertToWorldSpace(box(tag).origin).y; };
  ASSERT_LT(bottomOf(241), kH / 3) << "the slot starts where the keyboard will be";

  tap(240);
  step(0.5f);
  ASSERT_TRUE(kb->isKeyboardVisible());
  EXPECT_GE(bottomOf(240), kb->actualHeight());
  tapKey("3");
  step(0.5f);
  EXPECT_GE(bottomOf(241), kb->actualHeight()) << "the next slot shows too";
  // This fills 241, the last slot, and so ends the typing.
  tapKey("5");
  step(1);
  EXPECT_FALSE(kb->isKeyboardVisible());
  EXPECT_EQ(page->getPosition(), home) << "the page goes back down with the keyboard";

  tap(240);
  step(0.5f);
  // No frame runs between the rebuild and the check, so the page must be put back at once, not by
  // a movement over time.
  layer->rebuild();
  EXPECT_EQ(page->getPosition(), home) << "and when the fields are built again";
}

TEST_F(FieldSceneTest, LabelsDropIntoBoxesAndHolesAndGoBackToTheirPlace) {
  ASSERT_NE(open(R"([["box","Fruits"], ["draglabel","pomme"], ["draglabel","poire"], ["dragplaceholder","x"]])"),
            nullptr);
  PreschoolField *boxField = field(200), *pomme = field(201), *poire = field(202), *hole = field(203);
  const Vec2 pommePlace = layer->placeOf(201);

  drag(201, 200);
  EXPECT_EQ(pomme->getBox(), boxField);
  EXPECT_EQ(boxField->attachedFields(), (std::vector<PreschoolField*>{pomme}));
  EXPECT_FLOAT_EQ(pomme->getInsideValue(), 1);

  drag(202, 203);
  EXPECT_EQ(poire->getBox(), hole);
  EXPECT_EQ(hole->getAttachedCount(), 1);

  // A hole holds one label: the one from the box stays in the box.
  drag(201, 203);
  // A refused drop returns a label to the holder it came from. Only a label dropped on nothing
  // leaves its holder and goes back to the place the scene gave it.
  EXPECT_EQ(pomme->getBox(), boxField);
  EXPECT_EQ(hole->attachedFields(), (std::vector<PreschoolField*>{poire}));

  // Dropped on nothing, a label in a box goes back to where the scene put it.
  drag(201, Vec2(kW - 10, 10));
  EXPECT_EQ(pomme->getBox(), nullptr);
  EXPECT_EQ(boxField->getAttachedCount(), 0);
  EXPECT_EQ(pomme->getPosition(), pommePlace);

  // From the hole into the box: the hole lets go of it.
  drag(202, 200);
  EXPECT_EQ(poire->getBox(), boxField);
  EXPECT_EQ(hole->getAttachedCount(), 0);
  EXPECT_EQ(hole->getContentSize().width, hole->getSavedContentSize().width) << "the hole has its width back";
}

// A link is kept on both sides, each item naming the other, while the line belongs only to the
// item that was dragged. A new link has to clear both of these on every earlier partner.
TEST_F(FieldSceneTest, ConnectItemsLinkAcrossTheColumnsAndLetGoOfEarlierPartners) {
  ASSERT_NE(open(R"([["labelLeft","a"], ["labelLeft","b"], ["labelRight","1"], ["labelRight","2"]])"), nullptr);
  PreschoolField *a = field(200), *b = field(201), *one = field(202), *two = field(203);

  drag(200, 202);
  EXPECT_EQ(a->getCovalue(), one);
  EXPECT_EQ(one->getCovalue(), a);
  EXPECT_NE(a->getConnectionLine(), nullptr) << "the dragged item draws the line";
  EXPECT_EQ(one->getConnectionLine(), nullptr);
  EXPECT_EQ(a->getPosition(), layer->placeOf(200)) << "a connect item stays where it is";

  // A drop that finds no partner leaves the existing link as it was.
  drag(200, 201);
  EXPECT_EQ(a->getCovalue(), one) << "an item of the same column is no partner";

  drag(201, 202);
  EXPECT_EQ(b->getCovalue(), one);
  EXPECT_EQ(one->getCovalue(), b);
  EXPECT_EQ(a->getCovalue(), nullptr);
  EXPECT_EQ(a->getConnectionLine(), nullptr);

  // From the right column: b's earlier partner lets go of it too.
  drag(203, 201);
  // Until now b held the line, having been dragged to one. This time two is dragged, so the line
  // is on two, b loses its own although it is still linked, and one is left without a partner.
  EXPECT_EQ(two->getCovalue(), b);
  EXPECT_EQ(b->getCovalue(), two);
  EXPECT_EQ(one->getCovalue(), nullptr);
  EXPECT_NE(two->getConnectionLine(), nullptr);
  EXPECT_EQ(b->getConnectionLine(), nullptr);
}

// The six definitions give twelve fields: places 200 to 205, numbered 0 to 5, then pieces 206 to
// 211, numbered 6 to 11.
TEST_F(FieldSceneTest, APuzzleShowsSixPlacesAndTakesOnePieceOnEach) {
  std::string pieces;
  for (int i = 0; i < 6; ++i) pieces += std::string(i ? "," : "") + R"(["image","piece.png"])";
  ASSERT_NE(open("{\"puzzle\": [" + pieces + "]}"), nullptr);
  ASSERT_EQ(layer->getFields().size(), 12u);
  for (int i = 0; i < 6; ++i) {
    auto* base = dynamic_cast<PreschoolFieldPuzzle*>(field(200 + i));
    auto* piece = dynamic_cast<PreschoolFieldPuzzle*>(field(206 + i));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(pictureOf(base->getBackground()),
              "puzzleset6__0000s_000" + std::to_string(i) + "_A" + std::to_string(i + 1) + ".png");
    EXPECT_EQ(base->getNumber(), i);
    EXPECT_EQ(piece->getNumber(), i + 6);
    EXPECT_EQ(pictureOf(piece->getBackground()), "piece.png");
    EXPECT_FALSE(base->isDrag());
    EXPECT_TRUE(piece->isDrag());
    // Three by two: the second row under the first, the pieces in a row below both.
    EXPECT_FLOAT_EQ(box(200 + i).midX(), box(200 + i % 3).midX());
    // Field 203 is the first place of the second row. The small allowance lets the row of pieces
    // touch it despite rounding.
    EXPECT_LT(box(206 + i).maxY(), box(203).minY() + 0.01f);
    EXPECT_FLOAT_EQ(box(206 + i).midY(), box(206).midY());
    // The first piece has none to its left: for i = 0, box(205) is the last place.
    if (i > 0) {
      EXPECT_GT(box(206 + i).midX(), box(205 + i).midX());
    }
  }
  EXPECT_LT(box(203).midY(), box(200).midY());

  tap(201);
  step(0.6f);
  EXPECT_FALSE(field(201)->getCheck()) << "a place is not selected by a tap";

  // The first piece goes onto the second place and stays there: a drop asks whether the place is
  // free, not whether the piece belongs on it.
  drag(206, 201);
  EXPECT_EQ(field(206)->getBox(), field(201));
  EXPECT_EQ(field(206)->getPosition(), field(201)->getPosition());
  drag(207, 201);
  EXPECT_EQ(field(207)->getBox(), nullptr) << "the place is taken";
  EXPECT_EQ(field(207)->getPosition(), layer->placeOf(207));
  drag(206, Vec2(10, 10));
  EXPECT_EQ(field(206)->getBox(), nullptr);
  EXPECT_EQ(field(206)->getPosition(), layer->placeOf(206));
}

TEST_F(FieldSceneTest, TheButtonsJudgeWhatIsChosenDisableAndBuildAgain) {
  ASSERT_NE(open(R"([["label","un"], ["label","deux"], ["box","b"], ["draglabel","x"], ["labelLeft","a"],)"
                 R"( ["labelRight","1"], ["labelLeft","c"], ["letter",""]])"),
            nullptr);
  tap(200);
  drag(203, 202);
  drag(204, 205);
  ASSERT_TRUE(field(200)->getCheck());
  ASSERT_NE(field(203)->getBox(), nullptr);

  // The button handler is called directly with the button's name, so this test does not depend on
  // where the buttons stand.
  layer->touchFinished("wrong", nullptr, nullptr);
  // What counts as an answer differs by kind: 200 is selected, 203 lies in a box, and 204 and 205
  // are the two ends of a link. The unselected label, the unlinked item and the empty slot below
  // are passed over.
  for (int tag : {200, 203, 204, 205}) {
    EXPECT_TRUE(field(tag)->isJudged()) << tag;
    EXPECT_FALSE(field(tag)->getCorrect()) << tag;
  }
  for (int tag : {201, 206, 207}) EXPECT_FALSE(field(tag)->isJudged()) << tag;
  layer->touchFinished("right", nullptr, nullptr);
  // A second judgement replaces the first one.
  EXPECT_TRUE(field(200)->getCorrect());

  layer->touchFinished("disable", nullptr, nullptr);
  for (const RefPtr<PreschoolField>& f : layer->getFields()) EXPECT_TRUE(f->isDisabled()) << f->getTag();

  tap(207);
  EXPECT_FALSE(keyboard()->isKeyboardVisible()) << "a disabled slot opens nothing";
  // Enabled again by hand so that the keyboard is open when "again" is pressed; otherwise the
  // checks that it gets closed would prove nothing.
  field(207)->setDisabled(false);
  tap(207);
  step(0.3f);
  ASSERT_TRUE(keyboard()->isKeyboardVisible());

  // The reference keeps the old field alive through the rebuild. Its parent can then still be
  // read, and no new field can be created at the same address, which would defeat the comparison
  // below.
  const RefPtr<PreschoolField> before = field(200);
  layer->touchFinished("again", nullptr, nullptr);
  ASSERT_EQ(layer->getFields().size(), 8u);
  EXPECT_NE(field(200), before.get());
  EXPECT_EQ(before->getParent(), nullptr);
  for (const RefPtr<PreschoolField>& f : layer->getFields()) {
    EXPECT_FALSE(f->getCheck() || f->isJudged() || f->isDisabled() || f->getBox() || f->getCovalue()) << f->getTag();
  }
  EXPECT_FALSE(keyboard()->isKeyboardVisible());
  EXPECT_EQ(keyboard()->getDelegate(), nullptr);
  // The slot list has to name the new field 207; one left from before the rebuild would point to a
  // field no longer on the page.
  EXPECT_EQ(layer->getSlots(), (std::vector<PreschoolField*>{field(207)}));
}

}  // namespace

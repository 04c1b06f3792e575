// The keys: where the numeric and the letter set put them for a frame size, their box, drawing,
// cap pictures and face.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"
#include "exercise/KeyboardFixture.h"
#include "source/shell/Application.h"

using namespace engine;
using keyboardtest::KeyboardTest;

namespace {

// One frame size with the key box and the ten key centres expected for it. Index 0 to 4 of upperX
// belongs to the digits 0 to 4, and the same indices of lowerX to 5 to 9, so digit 7 at 1024x768
// is expected at (511, 83).
struct GeometryCase {
  float w, h;
  int keyWidth, keyHeight;
  int upperX[5], lowerX[5];
  int upperY, lowerY;
};

// Worked out from the layout rule apart from the code under test. The lower row is counted on
// from a negative x (the start minus one pitch), which truncation toward zero rounds up where
// flooring would not; on the 1920 and 1366 wide frames the lower row ends one pixel right of
// the upper.
const GeometryCase kGeometry[] = {
    {1024, 768, 165, 88, {143, 327, 511, 695, 879}, {143, 327, 511, 695, 879}, 181, 83},
    {2048, 1536, 331, 176, {286, 654, 1022, 1390, 1758}, {286, 654, 1022, 1390, 1758}, 362, 166},
    {1920, 1080, 311, 123, {268, 613, 958, 1303, 1648}, {269, 614, 959, 1304, 1649}, 254, 116},
    {1366, 768, 221, 88, {190, 435, 680, 925, 1170}, {191, 436, 681, 926, 1171}, 181, 83},
    {1280, 800, 207, 91, {179, 409, 639, 869, 1099}, {179, 409, 639, 869, 1099}, 188, 86},
    {800, 1280, 129, 146, {112, 256, 400, 544, 688}, {112, 256, 400, 544, 688}, 302, 138},
    {480, 320, 77, 36, {67, 153, 239, 325, 411}, {67, 153, 239, 325, 411}, 75, 34},
};

// gtest finds this overload through the argument's type and uses it to name the parameter in
// failure messages. Without it the struct would be printed as raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class KeyGeometry : public KeyboardTest, public ::testing::WithParamInterface<GeometryCase> {};

// Builds a digit keyboard for the frame and looks the keys up by tag, 100 plus the digit, so that
// a key with the right name under the wrong tag fails as well.
TEST_P(KeyGeometry, NumericKeysStandInTwoRowsOfFive) {
  const GeometryCase& c = GetParam();
  // The frame size has to be set before create(), which is given no size of its own, only the key
  // set and the number of slots.
  director().setFrameSize(Size(c.w, c.h));
  RefPtr<PreschoolKeyboard> kb = PreschoolKeyboard::create(true, 1);
  ASSERT_TRUE(kb);
  for (int i = 0; i < 10; ++i) {
    // The cast gives null both for a missing child and for a child of another type, and the
    // assertion below it stops the test before the pointer is used.
    auto* key = dynamic_cast<PreschoolKey*>(kb->getNumericKeys()->getChildByTag(100 + i));
    ASSERT_NE(key, nullptr) << "key " << i;
    EXPECT_EQ(key->getName(), std::to_string(i));
    EXPECT_EQ(key->getWidth(), c.keyWidth);
    EXPECT_EQ(key->getHeight(), c.keyHeight);
    const int x = i < 5 ? c.upperX[i] : c.lowerX[i - 5];
    const int y = i < 5 ? c.upperY : c.lowerY;
    EXPECT_EQ(key->getPosition(), Vec2(float(x), float(y))) << c.w << "x" << c.h << " key " << i;
  }
  // Tag 110 would be an eleventh digit. The child count also catches a child added without a tag
  // in the range.
  EXPECT_EQ(kb->getNumericKeys()->getChildByTag(110), nullptr);
  EXPECT_EQ(kb->getNumericKeys()->getChildrenCount(), 10u);

  // The layer and its two backgrounds, below the screen.
  EXPECT_EQ(kb->getContentSize(), Size(c.w, c.h * 0.5f));
  // Parked a whole frame height below the origin, twice as far down as the layer is tall, so
  // nothing of it reaches the window before it is shown.
  EXPECT_EQ(kb->getPosition(), Vec2(0, -c.h));
  EXPECT_EQ(kb->getPanel()->getContentSize(), Size(c.w, c.h * 0.5f));
  // Although created for digits, the backgrounds start at the height of the letter set: on a 768
  // high frame the panel is 384 and the black frame 388, while the digit set's own height is 256.
  EXPECT_EQ(kb->getFrame()->getContentSize(), Size(c.w, c.h * 0.5f + 4));
  EXPECT_FLOAT_EQ(kb->getNumericHeight(), c.h / 3);
  EXPECT_FLOAT_EQ(kb->getLetterHeight(), c.h * 0.5f);
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, KeyGeometry, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                           // Test names may hold only letters, digits and underscores. The cast to
                           // int drops the fraction, as to_string on the float would give
                           // "1024.000000", whose dot is not allowed.
                           return std::to_string(int(info.param.w)) + "x" +
                                  std::to_string(int(info.param.h));
                         });

// The device presets of the desktop host, with their density for the size of a finger.
struct Preset {
  // Also becomes the suffix of the test's name, so it has to be unique in the table and free of
  // spaces and dashes.
  const char* name;
  float w, h, dpi;
};
const Preset kPresets[] = {
    {"tablet", 1024, 768, 160},   {"tablet_wide", 1024, 600, 160}, {"tablet_hd", 1920, 1200, 320},
    {"phone", 960, 640, 240},     {"phone_hd", 1920, 1080, 440},   {"phone_small", 800, 480, 240},
};
void PrintTo(const Preset& p, std::ostream* os) { *os << p.name; }

// The French letter set, row by row from the top, as the keys should read left to right.
const std::vector<std::vector<std::string>> kAzerty = {
    {"é", "è", "ê", "ë", "à", "â", "î", "ï", "ô", "û"},
    {"a", "z", "e", "r", "t", "y", "u", "i", "o", "p"},
    {"q", "s", "d", "f", "g", "h", "j", "k", "l", "m"},
    {"w", "x", "c", "v", "b", "n", "ç", "ù", "'", "-"},
};

// Pixels over dots per inch gives inches, and an inch is 25.4 mm. At 160 dpi the 7 mm asked of a
// key's width below come to 44.1 pixels, so a key 44 pixels wide fails and one of 45 passes.
double millimetres(float pixels, float dpi) { return pixels / dpi * 25.4; }

class LetterLayout : public KeyboardTest, public ::testing::WithParamInterface<Preset> {};

// Collects the letter keys by tag, then checks their reading order, that they stay inside the
// panel, their size under a finger and their spacing. The later checks index the list by row and
// column, so they rely on the count of forty asserted first.
TEST_P(LetterLayout, FortyKeysInFourRowsInsideThePanelNoneOverlapping) {
  const Preset& p = GetParam();
  director().setFrameSize(Size(p.w, p.h));
  RefPtr<PreschoolKeyboard> kb = PreschoolKeyboard::create(false, 1);
  ASSERT_TRUE(kb);
  Node* set = kb->getLetterKeys();
  // In the letter set's own space, the one the keys' boxes are given in: the full frame width and
  // half its height, with y growing upwards.
  const Rect panel(0, 0, p.w, p.h * 0.5f);

  // The tags run from 100 without a gap, within the 60 the touch handlers look at, and every
  // child is one of them.
  std::vector<PreschoolKey*> keys;
  // Stops at the first tag without a key, so a gap in the tags shortens the list and shows up as a
  // wrong count.
  for (int tag = 100; auto* key = dynamic_cast<PreschoolKey*>(set->getChildByTag(tag)); ++tag) keys.push_back(key);
  ASSERT_EQ(keys.size(), 40u);
  EXPECT_LE(keys.size(), 60u);
  EXPECT_EQ(set->getChildrenCount(), keys.size());

  std::vector<std::string> names;
  for (const PreschoolKey* key : keys) names.push_back(key->getName());
  std::vector<std::string> wanted;
  // Flattens the rows into one list in which index i stands for tag 100 + i. Index 12, for
  // instance, is the "e" of the second row.
  for (const auto& row : kAzerty) wanted.insert(wanted.end(), row.begin(), row.end());
  EXPECT_EQ(names, wanted) << "tags from 100 read the rows from the top, left to right";

  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Rect box = keys[i]->boundingBox();
    SCOPED_TRACE(keys[i]->getName());
    EXPECT_GE(box.minX(), panel.minX());
    EXPECT_LE(box.maxX(), panel.maxX());
    EXPECT_GE(box.minY(), panel.minY());
    EXPECT_LE(box.maxY(), panel.maxY());
    // Room for a fingertip on a key, at the device's density.
    EXPECT_GE(millimetres(float(keys[i]->getWidth()), p.dpi), 7.0);
    EXPECT_GE(millimetres(float(keys[i]->getHeight()), p.dpi), 5.0);
    // Starting at i + 1 compares each pair once, 780 pairs for forty keys, and keeps a key from
    // being compared with itself.
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      EXPECT_FALSE(box.intersectsRect(keys[j]->boundingBox())) << "overlaps " << keys[j]->getName();
    }
    // Same row: same height on screen; next row: lower.
    const std::size_t row = i / 10, column = i % 10;
    // Index 13 is row 1, column 3: it is compared with key 12 on its left and, below, with key 3
    // above it. The first column has no left neighbour and the first row none above, hence the two
    // conditions.
    if (column > 0) {
      EXPECT_EQ(keys[i]->getPosition().y, keys[i - 1]->getPosition().y);
      EXPECT_GT(keys[i]->getPosition().x, keys[i - 1]->getPosition().x);
    }
    if (row > 0) {
      EXPECT_LT(keys[i]->getPosition().y, keys[i - 10]->getPosition().y);
    }
  }
  // The four rows fill the set's height and the columns its width, apart from small margins.
  EXPECT_GT(keys.front()->boundingBox().maxY(), panel.maxY() * 0.9f);
  // The last key stands at the bottom right, so its lower edge has to lie in the lowest tenth of
  // the panel.
  EXPECT_LT(keys.back()->boundingBox().minY(), panel.maxY() * 0.1f);
  EXPECT_LT(keys.front()->boundingBox().minX(), p.w * 0.05f);
  // Index 9 ends the top row; its right edge has to lie in the last twentieth of the width.
  EXPECT_GT(keys[9]->boundingBox().maxX(), p.w * 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Presets, LetterLayout, ::testing::ValuesIn(kPresets),
                         [](const ::testing::TestParamInfo<Preset>& info) { return std::string(info.param.name); });

// Pins the order of the children and what setType() changes. The black frame comes before the
// white panel, which is a little lower, so that a strip of black is left along the top.
TEST_F(KeyboardTest, ChildrenStackFrameThenPanelThenLettersThenDigits) {
  startScene();
  addKeyboard(false, 1);
  const std::vector<Node*>& children = keyboard->getChildren();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0], keyboard->getFrame());
  EXPECT_EQ(children[1], keyboard->getPanel());
  EXPECT_EQ(children[2], keyboard->getLetterKeys());
  EXPECT_EQ(children[3], keyboard->getNumericKeys());
  EXPECT_EQ(keyboard->getFrame()->getColor(), Color3B::black());
  EXPECT_EQ(keyboard->getPanel()->getColor(), Color3B::white());
  EXPECT_TRUE(keyboard->getLetterKeys()->isVisible());
  EXPECT_FALSE(keyboard->getNumericKeys()->isVisible());

  // Switching resizes the backgrounds to the set shown: 768 / 3 = 256 for the digits with the
  // frame 2 higher, and 768 / 2 = 384 for the letters further down. actualHeight() follows the
  // same choice.
  keyboard->setType(true);
  EXPECT_TRUE(keyboard->isNumeric());
  EXPECT_FALSE(keyboard->getLetterKeys()->isVisible());
  EXPECT_TRUE(keyboard->getNumericKeys()->isVisible());
  EXPECT_EQ(keyboard->getPanel()->getContentSize(), Size(1024, 256));
  EXPECT_EQ(keyboard->getFrame()->getContentSize(), Size(1024, 258));
  EXPECT_FLOAT_EQ(keyboard->actualHeight(), 256);
  keyboard->setType(false);
  EXPECT_EQ(keyboard->getPanel()->getContentSize(), Size(1024, 384));
  EXPECT_EQ(keyboard->getFrame()->getContentSize(), Size(1024, 386));
  EXPECT_FLOAT_EQ(keyboard->actualHeight(), 384);
}

// The box's lower left corner is the centre minus half the size, halved as an integer. For 165x88
// at (143, 181) that is 143 - 82 = 61 and 181 - 44 = 137; the odd pixel goes to the right and, for
// an odd height, to the top.
TEST_F(KeyboardTest, KeyBoxHalvesInWholePixelsAroundItsCentre) {
  startScene();
  const struct {
    int w, h;
    Vec2 at;
    Rect box;
  } cases[] = {
      {165, 88, {143, 181}, {61, 137, 165, 88}},
      {7, 5, {10, 10}, {7, 8, 7, 5}},
      {0, 0, {3, 4}, {3, 4, 0, 0}},
  };
  for (const auto& c : cases) {
    PreschoolKey* key = PreschoolKey::create("5", c.w, c.h);
    ASSERT_NE(key, nullptr);
    key->setPosition(c.at);
    EXPECT_EQ(key->boundingBox(), c.box) << c.w << "x" << c.h;
    // The key keeps a zero content size, so its extent has to be read from boundingBox(),
    // getWidth() or getHeight() instead.
    EXPECT_EQ(key->getContentSize(), Size()) << "the position must stay the centre";
    EXPECT_TRUE(key->layoutSceneName().empty());
    EXPECT_TRUE(key->layoutElementName().empty());
  }
}

// Both rectangles are built from the halved size, 82 and 44 for a 165x88 key. The white face runs
// from -82 to 82, one pixel narrower than the key, and the black edge goes 2 further on every
// side, from -84 to 84.
TEST_F(KeyboardTest, KeyDrawsABlackEdgeThenAWhiteFaceHalfClearWhilePressed) {
  startScene();
  RecordingRenderer recorder;
  PreschoolKey* key = PreschoolKey::create("3", 165, 88);
  ASSERT_NE(key, nullptr);
  for (bool pressed : {false, true}) {
    // Drops the calls of the previous round; otherwise the second round would count four and
    // compare the first round's colours.
    recorder.clear();
    key->touched(pressed);
    key->draw(recorder, AffineTransform::identity());
    ASSERT_EQ(recorder.calls().size(), 2u);
    EXPECT_EQ(recorder.calls()[0].bounds(), Rect(-84, -46, 168, 92));
    EXPECT_EQ(recorder.calls()[0].vertices[0].color, Color4B(0, 0, 0, 255));
    EXPECT_EQ(recorder.calls()[1].bounds(), Rect(-82, -44, 164, 88));
    // Pressing halves the alpha of the face alone; the edge checked above stays opaque in both
    // rounds.
    EXPECT_EQ(recorder.calls()[1].vertices[0].color, Color4B(255, 255, 255, pressed ? 128 : 255));
  }
}

// Checks the label that shows the key's name and its fade. isPressed() changes at once with
// touched(), while the label's opacity follows over time.
TEST_F(KeyboardTest, KeyFaceIsTheCentredBlackNameThatDimsWhilePressed) {
  startScene();
  // Set before the key is created, since the font size of 60 expected below is the one for this
  // ratio.
  Application::scaleRatio = 0.5f;
  RefPtr<PreschoolKey> key = PreschoolKey::create("8", 165, 88);
  ASSERT_TRUE(key);
  // The key joins the running scene so that advance() moves its fade along.
  scene->addChild(key.get());
  Label* face = key->getFace();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(key->getChildByTag(1), face);
  EXPECT_EQ(face->getString(), "8");
  EXPECT_EQ(face->getFontName(), "SourceSansPro-Light.ttf");
  EXPECT_FLOAT_EQ(face->getFontSize(), 60);
  // The label spans the whole key, so the centre alignments checked below put the name in the
  // middle of it.
  EXPECT_EQ(face->getDimensions(), Size(165, 88));
  EXPECT_EQ(face->getHorizontalAlignment(), TextHAlignment::Center);
  EXPECT_EQ(face->getVerticalAlignment(), TextVAlignment::Center);
  EXPECT_EQ(face->getColor(), Color3B::black());
  EXPECT_FALSE(key->isPressed());

  key->touched(true);
  EXPECT_TRUE(key->isPressed());
  // Part of the way through the fade: the opacity has to be strictly between the two ends, which a
  // jump straight to 100 would fail. After 0.55 s in all it has to have arrived.
  advance(0.25f);
  EXPECT_GT(face->getOpacity(), 100);
  EXPECT_LT(face->getOpacity(), 255);
  advance(0.3f);
  EXPECT_EQ(face->getOpacity(), 100);
  // Releasing fades back to full.
  key->touched(false);
  advance(0.6f);
  EXPECT_EQ(face->getOpacity(), 255);
  EXPECT_FALSE(key->isPressed());
}

// A key with cap pictures draws them, in place of its rectangles, over exactly its box.
class KeyCaps : public KeyboardTest {
 protected:
  // A w x h picture of one colour below the resource root; its texture.
  Texture* picture(const std::string& name, int w, int h, uint8_t grey) {
    // Fills all four channels, alpha included, with the same value. The tests compare textures and
    // bounds, not colours, so the look of the picture does not matter.
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, grey);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns one.
    EXPECT_TRUE(ImageLoader::savePng(w, h, rgba.data(), content + name));
    return TextureCache::instance().addImage(name);
  }
  // The rectangle covered by what `node` and its children draw with `texture` (or with no
  // texture when null), in the key's space; empty when nothing is drawn with it.
  static Rect drawnWith(Node* node, const Texture* texture) {
    // visit() takes in the children, which draw() alone would leave out, and the identity
    // transform keeps the bounds in the key's own space.
    RecordingRenderer recorder;
    node->visit(recorder, AffineTransform::identity());
    Rect all;
    bool any = false;
    for (const auto& call : recorder.calls()) {
      if (call.texture != texture) continue;
      // The first match is taken as it is. A union with the empty starting rectangle could stretch
      // the result to the origin and hide a cap drawn off its place.
      all = any ? all.unionWithRect(call.bounds()) : call.bounds();
      any = true;
    }
    return all;
  }
};

TEST_F(KeyCaps, CapsCoverTheKeyAndSwapWhilePressed) {
  startScene();
  Texture* idle = picture("cap.png", 120, 120, 200);
  Texture* down = picture("cap-on.png", 120, 120, 100);
  ASSERT_TRUE(idle && down);
  const struct {
    int w, h;
  } shapes[] = {{88, 77}, {166, 109}, {69, 48}, {40, 200}};
  // The shapes are smaller than the 120x120 picture both ways, wider than it, or taller than it,
  // so a cap drawn at the picture's own size would fail for each of them.
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    RefPtr<PreschoolKey> key = PreschoolKey::create("é", shape.w, shape.h);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->setCapPictures(idle, down));
    EXPECT_TRUE(key->hasCapPictures());
    // Halved as floats, unlike the whole pixels of boundingBox(): a height of 77 gives -38.5 to
    // 38.5, and the cap has to reach both.
    const Rect box(float(-shape.w) / 2, float(-shape.h) / 2, float(shape.w), float(shape.h));
    const Rect drawn = drawnWith(key.get(), idle);
    EXPECT_NEAR(drawn.minX(), box.minX(), 0.01);
    EXPECT_NEAR(drawn.maxX(), box.maxX(), 0.01);
    EXPECT_NEAR(drawn.minY(), box.minY(), 0.01);
    EXPECT_NEAR(drawn.maxY(), box.maxY(), 0.01);
    EXPECT_EQ(drawnWith(key.get(), down), Rect()) << "the pressed cap waits";
    EXPECT_EQ(drawnWith(key.get(), nullptr), Rect()) << "no rectangles under the cap";

    key->touched(true);
    EXPECT_EQ(drawnWith(key.get(), idle), Rect());
    const Rect pressed = drawnWith(key.get(), down);
    EXPECT_NEAR(pressed.minX(), box.minX(), 0.01);
    EXPECT_NEAR(pressed.maxY(), box.maxY(), 0.01);
    key->touched(false);
    // No time is advanced after the release: the caps swap at once, without a fade.
    EXPECT_NE(drawnWith(key.get(), idle), Rect());
    EXPECT_EQ(drawnWith(key.get(), down), Rect());
  }
}

// An idle cap and a key with some size are both needed for setCapPictures() to take effect; a
// pressed cap is optional. The one picture serves in both roles here, as the cases only vary which
// of them is given.
TEST_F(KeyCaps, WithoutAnIdleCapTheKeyKeepsItsRectangles) {
  startScene();
  Texture* idle = picture("cap.png", 120, 120, 200);
  ASSERT_NE(idle, nullptr);
  const struct {
    const char* what;
    int w, h;
    bool withIdle, withPressed, caps;
  } cases[] = {
      {"both", 80, 60, true, true, true},
      {"idle only", 80, 60, true, false, true},
      {"no idle", 80, 60, false, true, false},
      {"no size", 0, 0, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<PreschoolKey> key = PreschoolKey::create("a", c.w, c.h);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->setCapPictures(c.withIdle ? idle : nullptr, c.withPressed ? idle : nullptr), c.caps);
    EXPECT_EQ(key->hasCapPictures(), c.caps);
    RecordingRenderer recorder;
    key->draw(recorder, AffineTransform::identity());
    // draw() covers the key itself without its children. With caps it draws nothing of its own,
    // and without them it draws the black edge and the white face.
    EXPECT_EQ(recorder.calls().size(), c.caps ? 0u : 2u);
    // Pressed without a pressed cap, the idle one stays.
    key->touched(true);
    if (c.caps && !c.withPressed) {
      EXPECT_NE(drawnWith(key.get(), idle), Rect());
    }
  }
}

// Builds one keyboard before the cap pictures exist and one after, so the second also shows that
// an earlier failed load does not keep the pictures from being found.
TEST_F(KeyCaps, LetterKeysWearTheCapsAndDigitsTheirRectangles) {
  startScene();
  std::vector<std::string> logs;
  setLogSink([&](const std::string& line) { logs.push_back(line); });
  // Without the pictures: rectangles, and one line for the missing cap, not one per key.
  RefPtr<PreschoolKeyboard> bare = PreschoolKeyboard::create(false, 1);
  // The sink refers to the local list, so it is taken off again as soon as the keyboard under test
  // is built.
  setLogSink(nullptr);
  ASSERT_TRUE(bare);
  std::size_t missing = 0;
  // The comparison adds 1 for a line that names the cap and 0 for any other.
  for (const std::string& line : logs) missing += line.find(PreschoolKeyboard::kLetterCap) != std::string::npos;
  EXPECT_EQ(missing, 1u);
  EXPECT_FALSE(bare->activeKey(100)->hasCapPictures());

  Texture* idle = picture(PreschoolKeyboard::kLetterCap, 120, 120, 200);
  Texture* down = picture(PreschoolKeyboard::kLetterCapPressed, 120, 120, 100);
  RefPtr<PreschoolKeyboard> kb = PreschoolKeyboard::create(false, 1);
  ASSERT_TRUE(kb && idle && down);
  for (int tag = 100; tag < 140; ++tag) {
    auto* key = dynamic_cast<PreschoolKey*>(kb->getLetterKeys()->getChildByTag(tag));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->hasCapPictures()) << key->getName();
  }
  // Both sets exist whichever is active, and both number their keys from 100, so the digits are
  // looked up in their own node.
  for (int tag = 100; tag < 110; ++tag) {
    auto* key = dynamic_cast<PreschoolKey*>(kb->getNumericKeys()->getChildByTag(tag));
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->hasCapPictures()) << key->getName();
  }
}

}  // namespace

// The keys: where the numeric set puts them for a frame size, their box, drawing and face.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/text/Label.h"
#include "exercise/KeyboardFixture.h"
#include "source/shell/Application.h"

using namespace engine;
using keyboardtest::KeyboardTest;

namespace {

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

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class KeyGeometry : public KeyboardTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(KeyGeometry, NumericKeysStandInTwoRowsOfFive) {
  const GeometryCase& c = GetParam();
  director().setFrameSize(Size(c.w, c.h));
  RefPtr<PreschoolKeyboard> kb = PreschoolKeyboard::create(true, 1);
  ASSERT_TRUE(kb);
  for (int i = 0; i < 10; ++i) {
    auto* key = dynamic_cast<PreschoolKey*>(kb->getNumericKeys()->getChildByTag(100 + i));
    ASSERT_NE(key, nullptr) << "key " << i;
    EXPECT_EQ(key->getName(), std::to_string(i));
    EXPECT_EQ(key->getWidth(), c.keyWidth);
    EXPECT_EQ(key->getHeight(), c.keyHeight);
    const int x = i < 5 ? c.upperX[i] : c.lowerX[i - 5];
    const int y = i < 5 ? c.upperY : c.lowerY;
    EXPECT_EQ(key->getPosition(), Vec2(float(x), float(y))) << c.w << "x" << c.h << " key " << i;
  }
  EXPECT_EQ(kb->getNumericKeys()->getChildByTag(110), nullptr);
  EXPECT_EQ(kb->getLetterKeys()->getChildrenCount(), 0u);

  // The layer and its two backgrounds, below the screen.
  EXPECT_EQ(kb->getContentSize(), Size(c.w, c.h * 0.5f));
  EXPECT_EQ(kb->getPosition(), Vec2(0, -c.h));
  EXPECT_EQ(kb->getPanel()->getContentSize(), Size(c.w, c.h * 0.5f));
  EXPECT_EQ(kb->getFrame()->getContentSize(), Size(c.w, c.h * 0.5f + 4));
  EXPECT_FLOAT_EQ(kb->getNumericHeight(), c.h / 3);
  EXPECT_FLOAT_EQ(kb->getLetterHeight(), c.h * 0.5f);
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, KeyGeometry, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                           return std::to_string(int(info.param.w)) + "x" +
                                  std::to_string(int(info.param.h));
                         });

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
    EXPECT_EQ(key->getContentSize(), Size()) << "the position must stay the centre";
    EXPECT_TRUE(key->layoutSceneName().empty());
    EXPECT_TRUE(key->layoutElementName().empty());
  }
}

TEST_F(KeyboardTest, KeyDrawsABlackEdgeThenAWhiteFaceHalfClearWhilePressed) {
  startScene();
  RecordingRenderer recorder;
  PreschoolKey* key = PreschoolKey::create("3", 165, 88);
  ASSERT_NE(key, nullptr);
  for (bool pressed : {false, true}) {
    recorder.clear();
    key->touched(pressed);
    key->draw(recorder, AffineTransform::identity());
    ASSERT_EQ(recorder.calls().size(), 2u);
    EXPECT_EQ(recorder.calls()[0].bounds(), Rect(-84, -46, 168, 92));
    EXPECT_EQ(recorder.calls()[0].vertices[0].color, Color4B(0, 0, 0, 255));
    EXPECT_EQ(recorder.calls()[1].bounds(), Rect(-82, -44, 164, 88));
    EXPECT_EQ(recorder.calls()[1].vertices[0].color, Color4B(255, 255, 255, pressed ? 128 : 255));
  }
}

TEST_F(KeyboardTest, KeyFaceIsTheCentredBlackNameThatDimsWhilePressed) {
  startScene();
  Application::scaleRatio = 0.5f;
  RefPtr<PreschoolKey> key = PreschoolKey::create("8", 165, 88);
  ASSERT_TRUE(key);
  scene->addChild(key.get());
  Label* face = key->getFace();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(key->getChildByTag(1), face);
  EXPECT_EQ(face->getString(), "8");
  EXPECT_EQ(face->getFontName(), "SourceSansPro-Light.ttf");
  EXPECT_FLOAT_EQ(face->getFontSize(), 60);
  EXPECT_EQ(face->getDimensions(), Size(165, 88));
  EXPECT_EQ(face->getHorizontalAlignment(), TextHAlignment::Center);
  EXPECT_EQ(face->getVerticalAlignment(), TextVAlignment::Center);
  EXPECT_EQ(face->getColor(), Color3B::black());
  EXPECT_FALSE(key->isPressed());

  key->touched(true);
  EXPECT_TRUE(key->isPressed());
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

}  // namespace

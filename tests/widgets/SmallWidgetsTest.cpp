// The small widgets: the loading bar, the loading indicator, the text field and the shadowed
// label.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "WidgetTestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "source/widgets/DVLabel.h"
#include "source/widgets/DairyTextField.h"
#include "source/widgets/KivoLoadingBar.h"
#include "source/widgets/KivoLoadingIndicator.h"

using namespace engine;

namespace {

using widgettest::WidgetTest;

// What a node and its subtree draw, laid out in the window.
std::vector<RecordingRenderer::DrawCall> drawOf(Node* node) {
  // Visits the node directly with an identity parent transform, so its own position is its place
  // in the window and it needs no scene. The calls are returned by value and outlive the local
  // renderer.
  RecordingRenderer r;
  r.beginFrame(Director::instance().getWinSize());
  node->visit(r, AffineTransform::identity());
  return r.calls();
}

// --- loading bar --------------------------------------------------------------------------------

class LoadingBarTest : public WidgetTest {
 protected:
  // Progress1.png serves the tests that call create(1). A test that wants another number has to
  // write that picture itself.
  void SetUp() override {
    WidgetTest::SetUp();
    boot(1024, 768, 160, "");
    writePicture("Progress1.png", 30, 36, Color4B(222, 136, 148, 255));
  }
};

TEST_F(LoadingBarTest, IsTheNumberedNineSlicePictureWithItsCapInsets) {
  writePicture("Progress3.png", 30, 36, Color4B(0, 0, 255, 255));
  KivoLoadingBar* bar = KivoLoadingBar::create(3);
  ASSERT_NE(bar, nullptr);
  NineSliceSprite* sprite = bar->getBar();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(Sprite::textureFileName(sprite->getTexture()), "Progress3.png");
  // The insets leave fixed borders in the 30 x 36 picture: 7 and 30 - 22 = 8 points across, 11 and
  // 36 - 26 = 10 points along the height. The 15 x 15 middle is the part that stretches.
  EXPECT_EQ(sprite->getCenterRect(), Rect(7, 11, 15, 15));
  EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_TRUE(drawOf(bar).empty()) << "nothing shows before drawRect";
}

TEST_F(LoadingBarTest, ShowsFromFifteenPointsWithItsLeftEdgeFixed) {
  // Comparisons with NaN are false, so a check written as "hide when below 15" would let it
  // through. The bar has to stay hidden for it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float fraction;
    bool shows;
  };
  // 12, 14.99, 15, 16, 500 and 1000 points of a 1000-point bar.
  const Case cases[] = {{0.012f, false}, {0.01499f, false}, {0.015f, true}, {0.016f, true},
                        {0.5f, true},    {1.0f, true},      {0, false},     {-0.5f, false},
                        {nan, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    // A fresh bar for each case keeps the result independent of the fractions drawn before it.
    KivoLoadingBar* bar = KivoLoadingBar::create(1);
    ASSERT_NE(bar, nullptr);
    bar->drawRect(c.fraction, Size(1000, 30));
    const auto calls = drawOf(bar);
    EXPECT_EQ(!calls.empty(), c.shows);
    // The size and position checks below hold just for a bar that is shown.
    if (!c.shows) continue;
    NineSliceSprite* sprite = bar->getBar();
    ASSERT_EQ(bar->getChildrenCount(), 1u);
    EXPECT_EQ(bar->getChildren()[0], sprite);
    const float x = c.fraction * 1000;
    EXPECT_FLOAT_EQ(sprite->getPreferredSize().width, x);
    EXPECT_FLOAT_EQ(sprite->getPreferredSize().height, 30);
    // The sprite is anchored at its centre, so it must shift as it grows to keep the left edge
    // still. At 0.5 it is 500 wide and centred at (500 - 1000) / 2 = -250, which puts its left
    // edge at -250 - 250 = -500.
    EXPECT_FLOAT_EQ(sprite->getPosition().x, (x - 1000) * 0.5f);
    EXPECT_FLOAT_EQ(sprite->getPosition().y, 0);
    EXPECT_NEAR(sprite->boundingBox().minX(), -500, 1e-3) << "the left edge stays at minus half the width";
    // The node adds nothing of its own: every call is a slice of the bar.
    EXPECT_EQ(calls.size(), sprite->slices().size());
  }
}

TEST_F(LoadingBarTest, LaterCallsResizeAndHideTheOneBar) {
  KivoLoadingBar* bar = KivoLoadingBar::create(1);
  ASSERT_NE(bar, nullptr);
  NineSliceSprite* sprite = bar->getBar();
  bar->drawRect(0.016f, Size(1000, 30));
  bar->drawRect(0.25f, Size(1000, 30));
  ASSERT_EQ(bar->getChildrenCount(), 1u) << "the bar is added once";
  EXPECT_EQ(bar->getChildren()[0], sprite);
  EXPECT_EQ(sprite->getPreferredSize(), Size(250, 30));
  // A quarter of 1000 is 250 points, centred at (250 - 1000) / 2 = -375.
  EXPECT_EQ(sprite->getPosition(), Vec2(-375, 0));

  bar->drawRect(0.012f, Size(1000, 30));
  // A bar that is too short is hidden but stays a child, so the next call can show the same sprite
  // again without adding a second one.
  EXPECT_EQ(bar->getChildrenCount(), 1u);
  EXPECT_FALSE(sprite->isVisible()) << "a bar that shrinks below the minimum disappears";
  EXPECT_TRUE(drawOf(bar).empty());

  bar->drawRect(0.5f, Size(1000, 30));
  EXPECT_EQ(bar->getChildrenCount(), 1u);
  EXPECT_TRUE(sprite->isVisible());
  EXPECT_EQ(sprite->getPreferredSize(), Size(500, 30));
}

// --- loading indicator --------------------------------------------------------------------------

class LoadingIndicatorTest : public WidgetTest {};

TEST_F(LoadingIndicatorTest, CoversTheScreenFrameSmallerOnPhones) {
  struct Case {
    const char* device;
    float w, h;
    int dpi;
    float scale;
  };
  const Case cases[] = {{"tablet", 1024, 768, 160, 1.0f}, {"phone", 960, 640, 320, 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    boot(c.w, c.h, c.dpi, "");
    writePicture("loading.png", 64, 48, Color4B(255, 255, 255, 255));
    KivoLoadingIndicator* indicator = KivoLoadingIndicator::create();
    ASSERT_NE(indicator, nullptr);
    // The indicator has not been added to any scene, so create itself must have entered it. Its
    // actions depend on that.
    EXPECT_TRUE(indicator->isRunning()) << "entered at once";
    ASSERT_EQ(indicator->getChildrenCount(), 1u);
    // The picture is found by its tag, 1. The cast below relies on that child being a Sprite.
    Node* picture = indicator->getChildByTag(1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Sprite::textureFileName(static_cast<Sprite*>(picture)->getTexture()), "loading.png");
    EXPECT_EQ(picture->getZOrder(), 0);
    EXPECT_EQ(picture->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(picture->getPosition(), Vec2(c.w / 2, c.h / 2));
    // The content size is the whole window, not the 64 x 48 of the file. The phone's 0.8 is
    // applied as a scale and leaves this size unchanged.
    EXPECT_EQ(picture->getContentSize(), Size(c.w, c.h));
    EXPECT_FLOAT_EQ(picture->getScale(), c.scale);
  }
}

TEST_F(LoadingIndicatorTest, ShowFadesThePictureInAndHideHidesTheLayer) {
  boot(1024, 768, 160, "");
  writePicture("loading.png", 64, 48, Color4B(255, 255, 255, 255));
  // No scene holds this layer, so the RefPtr keeps it alive while the test steps through frames.
  RefPtr<KivoLoadingIndicator> indicator = KivoLoadingIndicator::create();
  ASSERT_TRUE(indicator);
  // Hiding first makes the visibility check after show meaningful.
  indicator->hide();
  EXPECT_FALSE(indicator->isVisible());

  indicator->show();
  EXPECT_TRUE(indicator->isVisible());
  Node* picture = indicator->getChildByTag(1);
  // show must drop the picture to 0 at once, before a frame runs, or it would flash at full
  // opacity ahead of the fade.
  EXPECT_EQ(picture->getOpacity(), 0);
  // Not in any scene: the layer runs on its own, so the fade goes on.
  settle();
  seconds(0.25f);
  // The wide range proves that the fade is under way without fixing its exact curve or frame
  // timing. By 0.55 s in total it must be complete.
  EXPECT_GT(picture->getOpacity(), 60);
  EXPECT_LT(picture->getOpacity(), 200);
  seconds(0.3f);
  EXPECT_EQ(picture->getOpacity(), 255);

  indicator->hide();
  EXPECT_FALSE(indicator->isVisible());
  EXPECT_TRUE(drawOf(indicator.get()).empty());
}

TEST_F(LoadingIndicatorTest, AMissingPictureStillShowsAndHides) {
  boot(1024, 768, 160, "");
  // This test writes no loading.png. The layer must still be created, and 0.6 s is long enough to
  // run past the end of the fade seen in the test above.
  RefPtr<KivoLoadingIndicator> indicator = KivoLoadingIndicator::create();
  ASSERT_TRUE(indicator);
  indicator->show();
  settle();
  seconds(0.6f);
  EXPECT_TRUE(indicator->isVisible());
  indicator->hide();
  EXPECT_FALSE(indicator->isVisible());
}

// --- text field ---------------------------------------------------------------------------------

class TextFieldTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    boot(1024, 768, 160, "");
  }
  // Measures with the widget's own font, so the expected heights come from the same source as the
  // size the widget picks.
  static float textHeight(const std::string& text, float size) {
    return Label::measureText(text, DairyTextField::kFont, size).height;
  }
};

TEST_F(TextFieldTest, TheFontShrinksByHalvesUntilTheSampleFitsTheHeight) {
  struct Case {
    int maxChars;
    float height;
    const char* sample;
  };
  // The character count selects the sample but does not set its length: 1, 8 and 10 all measure
  // five Ws, while 0 and -3 measure a single A.
  const Case cases[] = {{10, 40, "WWWWW"}, {1, 60, "WWWWW"}, {0, 60, "A"}, {-3, 25, "A"}, {8, 300, "WWWWW"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.maxChars << " chars, " << c.height << " high");
    DairyTextField* field = DairyTextField::create(c.maxChars, c.height);
    ASSERT_NE(field, nullptr);
    Label* label = field->getLabel();
    ASSERT_NE(label, nullptr);
    const float size = label->getFontSize();
    // If no font were found the height could be 0, and the fit check below would pass for any
    // size.
    ASSERT_GT(textHeight(c.sample, 80), 0) << "a font is found";
    EXPECT_LE(textHeight(c.sample, size), c.height);
    // The search starts at 80, so a field still at 80 has no larger size that was tried and
    // rejected.
    if (size < 80) {
      EXPECT_GT(textHeight(c.sample, size + 0.5f), c.height) << "no larger half-size fits";
    }
    // Halves are exact in binary floating point, so the remainder can be compared with 0 directly.
    EXPECT_FLOAT_EQ(std::fmod(80 - size, 0.5f), 0);
    const Size sampleSize = Label::measureText(c.sample, DairyTextField::kFont, size);
    // The width comes from the sample at the chosen size, the height from the request. The field
    // is therefore wide enough for the sample, whatever text is set later.
    EXPECT_EQ(field->getFieldSize(), Size(sampleSize.width, c.height));
    EXPECT_EQ(field->getContentSize(), field->getFieldSize());
    EXPECT_EQ(label->getString(), "") << "the sample only measures";
    EXPECT_EQ(label->getParent(), field);
    // The label sits at the window's centre, raised by 1.1 field heights: for a height of 40, y is
    // 384 + 44 = 428.
    EXPECT_EQ(label->getPosition(), Vec2(512, 384 + c.height * 1.1f));
    EXPECT_EQ(label->getColor(), Color3B::white());
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Center);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::Center);
    EXPECT_EQ(label->getDimensions(), Size(0, c.height));
  }
}

TEST_F(TextFieldTest, AHeightNothingFitsStopsAfter151Steps) {
  DairyTextField* field = DairyTextField::create(5, 1);
  ASSERT_NE(field, nullptr);
  // No size fits a height of 1, so the step limit ends the search at 80 - 75.5 = 4.5. The size
  // stays positive and the field is still created.
  EXPECT_FLOAT_EQ(field->getLabel()->getFontSize(), 80 - 151 * 0.5f);
}

TEST_F(TextFieldTest, TheFaintBandIsDrawnBehindTheText) {
  DairyTextField* field = DairyTextField::create(5, 60);
  ASSERT_NE(field, nullptr);
  field->setText("Ala");
  EXPECT_EQ(field->getLabel()->getString(), "Ala");
  const auto calls = drawOf(field);
  ASSERT_GE(calls.size(), 2u);
  const Vec2 at = field->getLabel()->getPosition();
  const float w = field->getFieldSize().width;
  // The band is plain colour, so it has no texture, which is how it is told apart from the text.
  // Its alpha of 51 is one fifth of 255.
  EXPECT_EQ(calls[0].texture, nullptr);
  EXPECT_EQ(calls[0].vertices[0].color, Color4B(255, 255, 255, 51));
  // The band is twice the field's width and centred on the label. With a height of 60 the label is
  // at y = 384 + 66 = 450, so the band runs from 420 to 480.
  EXPECT_EQ(calls[0].bounds(), Rect(at.x - w, at.y - 30, 2 * w, 60));
  EXPECT_NE(calls[1].texture, nullptr) << "the text comes after the band";
}

// --- shadowed label -----------------------------------------------------------------------------

class ShadowLabelTest : public WidgetTest {};

TEST_F(ShadowLabelTest, TheShadowComesFirstMovedByItsOffset) {
  boot(1024, 768, 160, "");
  const Color3B red{200, 0, 0}, grey{40, 40, 40};
  // The arguments after the position describe the shadow: opacity 90, its colour, and an offset of
  // 3 to the right and 4 down.
  Layer* layer = DVLabel::create("Skurcz", "DejaVuSans.ttf", 30, red, Vec2(100, 600), 90, grey, Vec2(3, -4));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getPosition(), Vec2(100, 600));
  ASSERT_EQ(layer->getChildrenCount(), 2u);
  auto* shadow = dynamic_cast<Label*>(layer->getChildren()[0]);
  auto* label = dynamic_cast<Label*>(layer->getChildren()[1]);
  ASSERT_NE(shadow, nullptr);
  ASSERT_NE(label, nullptr);
  for (Label* l : {shadow, label}) {
    EXPECT_EQ(l->getString(), "Skurcz");
    EXPECT_EQ(l->getFontName(), "DejaVuSans.ttf");
    EXPECT_FLOAT_EQ(l->getFontSize(), 30);
    // Anchored at the top left, both texts hang to the right of and below the layer's position.
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0, 1));
    // With equal z orders the order of adding decides what is drawn first, so the shadow has to be
    // added before the label to end up behind it.
    EXPECT_EQ(l->getZOrder(), 0);
  }
  EXPECT_EQ(shadow->getColor(), grey);
  EXPECT_EQ(shadow->getOpacity(), 90);
  EXPECT_EQ(shadow->getPosition(), Vec2(3, -4));
  EXPECT_EQ(label->getColor(), red);
  EXPECT_EQ(label->getOpacity(), 255);
  EXPECT_EQ(label->getPosition(), Vec2(0, 0));

  // Drawn shadow first, the same picture moved by the offset, hanging from the layer's origin.
  const auto calls = drawOf(layer);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].vertices[0].color, Color4B(grey, 90));
  EXPECT_EQ(calls[1].vertices[0].color, Color4B(red, 255));
  const Rect s = calls[0].bounds(), t = calls[1].bounds();
  // Both labels draw the same glyphs, so comparing their edges cancels the font's own margins and
  // leaves exactly the offset.
  EXPECT_FLOAT_EQ(s.minX() - t.minX(), 3);
  EXPECT_FLOAT_EQ(s.maxY() - t.maxY(), -4);
  // Glyph edges need not touch the label's box, hence the 2 points of slack around the layer's
  // position.
  EXPECT_NEAR(t.minX(), 100, 2);
  EXPECT_NEAR(t.maxY(), 600, 2);
}

}  // namespace

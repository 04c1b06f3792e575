// Drawn offscreen, a laid-out picture and a styled label land inside the boxes the scene file
// gives them.

#include <gtest/gtest.h>

#include <string>

#include "WidgetTestSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

namespace {

class WidgetRenderTest : public widgettest::WidgetTest {};

// A matching pixel is counted once, on one side or the other, so the two add up to the matches in
// the whole picture.
struct Census {
  int inside = 0, outside = 0;
};

// Counts the pixels of the y-up picture `t` that `match`, inside and outside `box`.
template <class Match>
Census count(const Texture& t, const Rect& box, Match match) {
  Census c;
  for (int row = 0; row < t.height(); ++row)
    for (int x = 0; x < t.width(); ++x) {
      if (!match(t.pixel(x, row))) continue;
      // Row 0 is the top while boxes count up from the bottom: with 384 rows, row 0 has its centre
      // at 383.5 and row 383 at 0.5. Testing centres lets a box with whole-numbered edges hold
      // exactly width x height pixels.
      const float y = float(t.height() - 1 - row) + 0.5f;
      const bool in = float(x) + 0.5f >= box.minX() && float(x) + 0.5f <= box.maxX() && y >= box.minY() &&
                      y <= box.maxY();
      (in ? c.inside : c.outside)++;
    }
  return c;
}

TEST_F(WidgetRenderTest, PictureAndLabelLandInsideTheirLaidOutBoxes) {
  // 512 x 384 phone: fit 0.25.
  writePicture("card.png", 200, 120, Color4B(255, 0, 0, 255));
  // The fit turns 200 x 120 into 50 x 30, 800 x 200 into 200 x 50 and the font size 96 into 24.
  // Percentages are of the window with y from the top: 25% of 384 is 96, so the card's y is 384 -
  // 96 = 288.
  boot(512, 384, 160,
       dict("s", dict("Positions", at("card.png", "{25%,25%}") + at("title", "{60%,75%}")) +
                     dict("Sizes", str("title", "{800,200}")) +
                     dict("Style", dict("title", colour("color", {"0", "255", "0"}) +
                                                     str("font", "DejaVuSans.ttf") +
                                                     dict("size", str("phone", "96"))))));
  Node* root = Node::create();
  KivoSpriteNode* card = KivoSpriteNode::create(root, "s", "card.png", false);
  KivoLabelNode* title = KivoLabelNode::create(root, "s", "title", "Skurcze", TextHAlignment::Center);
  root->addChild(card);
  root->addChild(title);
  // These stop the test when the layout is wrong, since pixel counts mean nothing against a wrong
  // box.
  ASSERT_EQ(card->getContentSize(), Size(50, 30));
  ASSERT_EQ(card->getPosition(), Vec2(128, 288));
  ASSERT_EQ(title->getContentSize(), Size(200, 50));
  ASSERT_EQ(title->getPosition(), Vec2(307.2f, 96));
  ASSERT_FLOAT_EQ(title->textLabel()->getFontSize(), 24);

  RefPtr<RenderTexture> target = RenderTexture::create(512, 384);
  ASSERT_TRUE(target);
  target->renderNode(root);
  const Texture& picture = *target->getTexture();

  const Census red = count(picture, card->worldBoundingBox(), [](Color4B c) {
    return c.a > 200 && c.r > 200 && c.g < 60 && c.b < 60;
  });
  EXPECT_EQ(red.inside, 50 * 30) << "the whole box is the picture";
  EXPECT_EQ(red.outside, 0);

  const Rect box = title->worldBoundingBox();
  // The limits are lower than for the card because the smoothed edges of letters are partly
  // transparent.
  const Census green = count(picture, box, [](Color4B c) { return c.a > 100 && c.g > 100 && c.r < 60; });
  EXPECT_GT(green.inside, 100) << "the text is drawn";
  EXPECT_EQ(green.outside, 0);
  // Centred: the inked columns sit in the middle of the box, not at its left edge.
  int left = 512, right = -1;
  // left starts past the last column and right before the first, so the first inked pixel sets
  // both.
  for (int row = 0; row < picture.height(); ++row)
    for (int x = 0; x < picture.width(); ++x)
      if (Color4B c = picture.pixel(x, row); c.a > 100 && c.g > 100 && c.r < 60) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // Column right ends at right + 1, hence the added one: ink in columns 10 to 19 has its middle at
  // 15.
  EXPECT_NEAR((left + right + 1) / 2.0f, box.midX(), 3);
}

}  // namespace

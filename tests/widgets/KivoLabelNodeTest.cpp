// The styled label: sizes and colours from the style, malformed styles, the glow label, the
// measuring operations and the shrink to fit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "engine/base/JsonWriter.h"
#include "engine/text/Label.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;

namespace {

using widgettest::WidgetTest;

// Each test writes a scene as plist text, boots a screen of a chosen size and density on it,
// creates a label for one scene and element, and reads the node and its inner text label back. The
// scene text must be complete before boot(), because the label looks up its place, size and style
// by those two names when it is created.
class KivoLabelTest : public WidgetTest {
 protected:
  // Scene "s": element "e" at the centre, 400 x 100 design units, with the given style body.
  std::string sceneWithStyle(const std::string& style, const std::string& extra = "") {
    // The percentages put the element in the middle of whatever screen is booted, while the size
    // is in design units and is scaled. The extra text lands beside "Style", inside scene "s", so
    // it can carry keys of the scene itself such as "ScaleSize".
    return dict("s", dict("Positions", at("e", "{50%,50%}")) + dict("Sizes", str("e", "{400,100}")) +
                         dict("Style", dict("e", style)) + extra);
  }
  // Both device entries are 32, so the font size of a label with this style depends on the scale
  // alone and not on the device class. The argument is appended inside the style, which is how the
  // tests add glow, pressed and good colours.
  static std::string plainStyle(const std::string& more = "") {
    return colour("color", {"10", "20", "30"}) + str("font", "DejaVuSans.ttf") +
           dict("size", str("tablet", "32") + str("phone", "32")) + more;
  }
};

// --- font size ----------------------------------------------------------------------------------

struct FontSizeCase {
  const char* name;
  float w, h;
  int dpi;
  std::string size;   // the "size" entry's body; "-" for no entry at all
  std::string extra;  // more scene keys
  // The size after scaling, in screen units, not the number written in the style.
  float expected;
  // True where exactly one log line must name the label, false where none may. In the table a
  // tablet that ends up with the default 32 is logged, while a phone that does so stays silent.
  bool logged;
};

class KivoLabelFontSize : public KivoLabelTest, public ::testing::WithParamInterface<FontSizeCase> {};

// The style names a colour and a font in every case, so that a logged line can only come from the
// size entry.
TEST_P(KivoLabelFontSize, ScalesTheDeviceEntryByTheFitOfTheCanvas) {
  const FontSizeCase& c = GetParam();
  std::string style = colour("color", {"0", "0", "0"}) + str("font", "DejaVuSans.ttf");
  // An empty body still adds an empty "size" dictionary, which is a different input from leaving
  // the key out. The table covers both, and both must end at the default.
  if (c.size != "-") style += dict("size", c.size);
  boot(c.w, c.h, c.dpi, sceneWithStyle(style, c.extra));
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", "Hi");
  ASSERT_NE(label, nullptr);
  EXPECT_NEAR(label->getKivoLabelFontSize(), c.expected, 1e-3);
  // The size the node reports and the size its text label draws with have to agree, since either
  // could be scaled without the other.
  EXPECT_NEAR(label->textLabel()->getFontSize(), c.expected, 1e-3);
  EXPECT_EQ(logsContaining("label s / e"), c.logged ? 1u : 0u);
}

const std::string kBothSizes = "<key>tablet</key><string>40</string><key>phone</key><string>24</string>";

// The fit is the smaller of the two ratios of screen to canvas. For a 960 x 640 phone 640/1536 is
// below 960/2048, so 24 becomes 10 and the default 32 becomes about 13.33. The "ScaleSize" row
// replaces the canvas by 480 x 320: 960/480 is 2 and 480/320 is 1.5, so 32 becomes 48. An integer
// entry is read like a string one: 50 at fit 0.5 gives 25.
INSTANTIATE_TEST_SUITE_P(
    Rules, KivoLabelFontSize,
    ::testing::Values(
        // 2048 x 1536 tablet: fit 1. 1024 x 768 tablet: fit 0.5. 960 x 640 phone: fit 640/1536.
        FontSizeCase{"tabletTakesTablet", 2048, 1536, 160, kBothSizes, "", 40, false},
        FontSizeCase{"tabletTakesPhoneWithoutTablet", 1024, 768, 160, "<key>phone</key><string>20</string>", "", 10, false},
        FontSizeCase{"tabletWithNeitherIs32", 1024, 768, 160, "", "", 16, true},
        FontSizeCase{"tabletWithoutSizeIs32", 1024, 768, 160, "-", "", 16, true},
        FontSizeCase{"tabletNumberTypedEntry", 1024, 768, 160, "<key>tablet</key><integer>50</integer>", "", 25, false},
        FontSizeCase{"phoneTakesPhone", 960, 640, 240, kBothSizes, "", 24 * 640.0f / 1536, false},
        FontSizeCase{"phoneWithoutPhoneIs32", 960, 640, 240, "<key>tablet</key><string>40</string>", "", 32 * 640.0f / 1536, false},
        FontSizeCase{"phoneWithoutSizeIs32", 960, 640, 240, "-", "", 32 * 640.0f / 1536, false},
        FontSizeCase{"smallCanvasOnWideWindow", 960, 480, 240, "<key>phone</key><string>32</string>",
                     "<key>ScaleSize</key><string>{480,320}</string>", 48, false},
        FontSizeCase{"unreadableSizeIs32", 2048, 1536, 160, "<key>tablet</key><string>big</string>", "", 32, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- layout and colours -------------------------------------------------------------------------

TEST_F(KivoLabelTest, TextLabelFillsTheLaidOutBoxAtItsCentre) {
  // This screen has fit 0.5, so the 400 x 100 box becomes 200 x 50 and its centre falls on 512,
  // 384.
  boot(1024, 768, 160, sceneWithStyle(plainStyle()));
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", "Zażółć");
  Label* text = label->textLabel();
  EXPECT_EQ(label->getContentSize(), Size(200, 50));
  EXPECT_EQ(label->getPosition(), Vec2(512, 384));
  EXPECT_EQ(text->getParent(), label);
  EXPECT_EQ(text->getZOrder(), KivoLabelNode::kTextZ);
  EXPECT_EQ(text->getDimensions(), Size(200, 50));
  // The text label is placed in the node's own coordinates, so half of 200 x 50 is expected here
  // and not the place on the screen.
  EXPECT_EQ(text->getPosition(), Vec2(100, 25));
  EXPECT_EQ(text->getHorizontalAlignment(), TextHAlignment::Left);
  EXPECT_EQ(text->getVerticalAlignment(), TextVAlignment::Center);
  EXPECT_EQ(text->getFontName(), "DejaVuSans.ttf");
  EXPECT_EQ(label->getString(), "Zażółć");
  EXPECT_EQ(label->glowLabel(), nullptr);
  // Without a "glow" entry the text is the only child; a second one would mean that an unwanted
  // glow label had been made.
  EXPECT_EQ(label->getChildrenCount(), 1u);

  KivoLabelNode* right = KivoLabelNode::create(nullptr, "s", "e", "x", TextHAlignment::Right, TextVAlignment::Bottom);
  EXPECT_EQ(right->textLabel()->getHorizontalAlignment(), TextHAlignment::Right);
  EXPECT_EQ(right->textLabel()->getVerticalAlignment(), TextVAlignment::Bottom);
  // Only the inner text takes the new anchor. The node keeps its centre anchor, so the laid-out
  // box does not move.
  label->setLabelAnchorPoint(Vec2(0, 1));
  EXPECT_EQ(text->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// Parts are cut to eight bits, not clamped: 300 is 256 + 44 and reads 44, 256 reads 0, 511 reads
// 255, and -1 wraps to 255. A list that is too short, or empty, is filled up with zeros.
TEST_F(KivoLabelTest, ColourPartsKeepTheirLowByteAndMissingPartsReadZero) {
  const struct {
    std::vector<std::string> parts;
    Color3B expected;
  } cases[] = {
      {{"300", "20", "5"}, {44, 20, 5}},
      {{"-1", "256", "511"}, {255, 0, 255}},
      {{"7"}, {7, 0, 0}},
      {{"1", "2"}, {1, 2, 0}},
      {{}, {0, 0, 0}},
  };
  std::string styles;
  // Every case gets its own element, "e0" onwards, so a single boot serves all of them and the
  // index in a failure message names the case.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    styles += dict("e" + std::to_string(i), colour("color", cases[i].parts) + str("font", "DejaVuSans.ttf"));
  boot(2048, 1536, 160, dict("s", dict("Style", styles)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e" + std::to_string(i), "x");
    EXPECT_EQ(label->getKivoLabelColor(), cases[i].expected) << i;
    EXPECT_EQ(label->textLabel()->getColor(), cases[i].expected) << i;
  }
}

TEST_F(KivoLabelTest, PressedAndGoodColoursFallBackToTheNormalOne) {
  boot(2048, 1536, 160,
       dict("s", dict("Style", dict("on", plainStyle(colour("coloron", {"1", "2", "3"}) +
                                                     colour("colorgood", {"4", "5", "6"}))) +
                                   dict("off", plainStyle()))));
  KivoLabelNode* on = KivoLabelNode::create(nullptr, "s", "on", "x");
  // The tap state recolours the text label at once, with no animation to wait for, so the colour
  // can be read on the next line.
  on->changeTapState(true);
  EXPECT_EQ(on->textLabel()->getColor(), (Color3B{1, 2, 3}));
  on->changeTapState(false);
  EXPECT_EQ(on->textLabel()->getColor(), (Color3B{10, 20, 30}));
  EXPECT_EQ(on->getKivoLabelColorGood(), (Color3B{4, 5, 6}));

  KivoLabelNode* off = KivoLabelNode::create(nullptr, "s", "off", "x");
  off->changeTapState(true);
  EXPECT_EQ(off->textLabel()->getColor(), (Color3B{10, 20, 30}));
  EXPECT_EQ(off->getKivoLabelColorGood(), (Color3B{10, 20, 30}));
  // The second name is the fallback key. When neither key is in the style the result is black, not
  // the style's normal colour.
  EXPECT_EQ(off->getKivoLabelColor("nosuch", "nothing"), Color3B::black());
}

// A label must come out of every one of these styles, with text that can be seen, and its log must
// name it once however many parts are missing. The two half-filled styles show that a missing font
// does not discard the colour and the size, nor a missing colour the font and the size.
TEST_F(KivoLabelTest, MalformedStylesShowBlackFallbackTextAndSaySoOnce) {
  const struct {
    const char* scene;
    const char* element;
    bool hasColour;
    bool hasFont;
  } cases[] = {
      {"s", "nostyle", false, false},    // the scene has styles, but none for it and no "*"
      {"bare", "e", false, false},       // the scene has no "Style" at all
      {"nosuch", "e", false, false},     // no such scene
      {"s", "nothing", false, false},    // an empty style
      {"s", "colouronly", true, false},  // no "font"
      {"s", "fontonly", false, true},    // no "color"
  };
  boot(1024, 768, 160,
       dict("s", dict("Style", dict("nothing", "") +
                                   dict("colouronly", colour("color", {"9", "9", "9"}) +
                                                          dict("size", str("tablet", "40"))) +
                                   dict("fontonly", str("font", "SourceSansPro-Light.ttf") +
                                                        dict("size", str("tablet", "40"))))) +
           dict("bare", ""));
  for (const auto& c : cases) {
    // Cleared for each case so that the count below covers the creation of this label alone.
    logLines.clear();
    KivoLabelNode* label = KivoLabelNode::create(nullptr, c.scene, c.element, "Tekst");
    ASSERT_NE(label, nullptr) << c.element;
    EXPECT_EQ(label->textLabel()->getColor(), c.hasColour ? (Color3B{9, 9, 9}) : Color3B::black()) << c.element;
    EXPECT_EQ(label->getKivoLabelFont(), c.hasFont ? "SourceSansPro-Light.ttf" : KivoLabelNode::kFallbackFont);
    const bool sized = c.hasColour || c.hasFont;
    // A style with any usable part keeps its own size, 40 x 0.5 = 20. With no style, or an empty
    // one, the default applies: 32 x 0.5 = 16.
    EXPECT_FLOAT_EQ(label->getKivoLabelFontSize(), (sized ? 40 : 32) * 0.5f) << c.element;
    EXPECT_GT(label->textLabel()->getTextSize().width, 0) << "the fallback font draws: " << c.element;
    const std::string name = std::string("label ") + c.scene + " / " + c.element;
    EXPECT_EQ(logsContaining(name), 1u) << name;
    // These two calls carry no expectation. They run the pressed and the good colour lookup on
    // styles that hold neither entry, and in some cases no style exists at all.
    label->changeTapState(true);
    label->getKivoLabelColorGood();
  }
}

TEST_F(KivoLabelTest, DumpShowsTheText) {
  boot(1024, 768, 160, sceneWithStyle(plainStyle()));
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", "Skurcze \"regularne\"");
  // The quotes in the text matter: the dump must escape them, or the JSON would end the string
  // early.
  JsonWriter w;
  // The object is opened and closed here because describe() writes its members into an object that
  // is already open.
  w.beginObject();
  label->describe(w, 768);
  w.endObject();
  EXPECT_NE(w.str().find("\"class\":\"KivoLabelNode\""), std::string::npos) << w.str();
  EXPECT_NE(w.str().find("\"text\":\"Skurcze \\\"regularne\\\"\""), std::string::npos) << w.str();
  EXPECT_NE(w.str().find("\"element\":\"e\""), std::string::npos) << w.str();
}

// --- glow ---------------------------------------------------------------------------------------

TEST_F(KivoLabelTest, GlowLabelIsAStrokedCopyOffsetByHalfTheStroke) {
  boot(1024, 768, 160, sceneWithStyle(plainStyle(colour("glow", {"0", "0", "255"}))));
  // Asserted first because the stroke width and the offset below are both derived from this ratio.
  ASSERT_FLOAT_EQ(Application::scaleRatio, 0.5f);
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", "Glow", TextHAlignment::Center);
  Label* text = label->textLabel();
  Label* glow = label->glowLabel();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->getParent(), label);
  EXPECT_EQ(glow->getZOrder(), KivoLabelNode::kGlowZ);
  EXPECT_EQ(glow->getString(), text->getString());
  EXPECT_EQ(glow->getFontName(), text->getFontName());
  EXPECT_EQ(glow->getFontSize(), text->getFontSize());
  EXPECT_EQ(glow->getDimensions(), text->getDimensions());
  EXPECT_EQ(glow->getHorizontalAlignment(), TextHAlignment::Center);
  EXPECT_EQ(glow->getColor(), (Color3B{0, 0, 255}));
  EXPECT_TRUE(glow->isStrokeEnabled());
  EXPECT_EQ(glow->getStrokeColor(), (Color3B{0, 0, 255}));
  EXPECT_EQ(glow->getStrokeWidth(), 4) << "scale ratio 0.5 x 8";
  EXPECT_EQ(glow->getOpacity(), 123);
  // Half of the stroke width 4 is 2, so the copy sits 2 to the right of the text and 2 below it; y
  // grows upwards.
  EXPECT_EQ(glow->getPosition(), text->getPosition() + Vec2(2, -2));
  EXPECT_FALSE(text->isStrokeEnabled());
}

TEST_F(KivoLabelTest, GlowColourFallsBackToTheTextColour) {
  // The "glow" entry is a plain string here and not a set of colour parts, so its presence and its
  // readability are tested apart.
  boot(1024, 768, 160, sceneWithStyle(plainStyle("<key>glow</key><string>yes</string>")));
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", "Glow");
  ASSERT_NE(label->glowLabel(), nullptr) << "the key alone makes the glow label";
  // The fallback key holds 10, 20, 30, but it is not used while the first key is present. An entry
  // that cannot be read as a colour gives black.
  EXPECT_EQ(label->getKivoLabelColor("glow", "color"), Color3B::black()) << "present but not a colour";
}

// The pulse of the glow label starts with the label itself, with no call from the test. It has to
// be independent of the actions on the text, because stopAllActions() is used to end those and
// must not freeze the glow.
TEST_F(KivoLabelTest, SlowGlowPulsesTheGlowLabelAndStopAllActionsLeavesIt) {
  boot(1024, 768, 160, sceneWithStyle(plainStyle(colour("glow", {"0", "0", "255"}))));
  Scene* scene = running();
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", "Glow");
  scene->addChild(label);
  settle();
  seconds(1.0f);
  // The pulse has gone down to about 60 after one second; the next second, measured further below,
  // brings it back up to about 80.
  EXPECT_NEAR(label->glowLabel()->getOpacity(), 60, 2);
  EXPECT_EQ(label->textLabel()->getOpacity(), 255);
  label->glow(3.0f);
  label->stopAllActions();
  seconds(1.0f);
  EXPECT_NEAR(label->glowLabel()->getOpacity(), 80, 2) << "the glow pulse keeps running";
  EXPECT_EQ(label->textLabel()->getOpacity(), 255);
  // Full opacity alone could be a moment within a running flicker, so the number of actions is
  // checked as well.
  EXPECT_EQ(label->textLabel()->numberOfRunningActions(), 0u);
}

TEST_F(KivoLabelTest, WithoutGlowSlowGlowAndFlickerRunOnTheText) {
  boot(1024, 768, 160, sceneWithStyle(plainStyle()));
  Scene* scene = running();
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", "Plain");
  scene->addChild(label);
  EXPECT_EQ(label->textLabel()->numberOfRunningActions(), 0u) << "no pulse without glow";
  // The argument is the length of one leg of the pulse: after 0.5 s the text is at the low point,
  // 60.
  label->slowGlow(0.5f);
  settle();
  seconds(0.5f);
  EXPECT_NEAR(label->textLabel()->getOpacity(), 60, 2);
  label->stopAllActions();
  // Put back by hand so that the flicker below starts from full opacity, whatever value the
  // stopped pulse had reached.
  label->textLabel()->setOpacity(255);

  label->glow(3.0f);  // waits 1 s, then 200 in 0.1 s, back to 255 in 0.1 s, then waits 3 s
  settle();
  seconds(1.1f);
  EXPECT_NEAR(label->textLabel()->getOpacity(), 200, 3);
  seconds(0.1f);
  EXPECT_NEAR(label->textLabel()->getOpacity(), 255, 3);
  // 1.2 s have passed by now. The wait of 3 s ends at 4.2 s and a further 0.1 s brings the second,
  // deeper dip to its low point of 160.
  seconds(3.1f);
  EXPECT_NEAR(label->textLabel()->getOpacity(), 160, 3);
}

// --- measuring ----------------------------------------------------------------------------------

class KivoLabelMeasureTest : public KivoLabelTest {
 protected:
  // A 2048 x 1536 tablet: fit 1, so the node is 400 x 100 and the font 32.
  void SetUp() override {
    KivoLabelTest::SetUp();
    boot(2048, 1536, 160, sceneWithStyle(plainStyle()));
  }
  // Gives the tests sizes measured apart from the node, to compare its answers with. A wrap width
  // of 0 leaves the text on one line.
  static Size measure(const std::string& text, float size, float wrap = 0) {
    return Label::measureText(text, "DejaVuSans.ttf", size, wrap);
  }
  const std::string shortText = "Hi";
  const std::string longText =
      "Skurcze powtarzają się regularnie co pięć minut od ponad godziny, czas jechać";
};

// With true the question is whether the text fits the box's width on one line; with false, whether
// it fits the height once wrapped at that width.
TEST_F(KivoLabelMeasureTest, IsFittedComparesTheBoxWithTheTextsNaturalAndWrappedSize) {
  // These assertions guard the assumptions about the font. With other glyph widths the sample text
  // might fit, and the expectations below would then mean nothing.
  ASSERT_GT(measure(longText, 32).width, 400);
  ASSERT_GT(measure(longText, 32, 400).height, 100);
  KivoLabelNode* fits = KivoLabelNode::create(nullptr, "s", "e", shortText);
  EXPECT_TRUE(fits->isFitted(true));
  EXPECT_TRUE(fits->isFitted(false));
  KivoLabelNode* spills = KivoLabelNode::create(nullptr, "s", "e", longText);
  EXPECT_FALSE(spills->isFitted(true));
  EXPECT_FALSE(spills->isFitted(false));
  // Wider than the box on one line, but two wrapped lines fit its height.
  spills->textLabel()->setString("Skurcze co pięć minut, jedź już");
  // The text was changed through the inner label, so the node has to measure the string it shows
  // now and not the one it was created with.
  ASSERT_GT(measure(spills->getString(), 32).width, 400);
  ASSERT_LT(measure(spills->getString(), 32, 400).height, 100);
  EXPECT_FALSE(spills->isFitted(true));
  EXPECT_TRUE(spills->isFitted(false));
}

// The inset is scaled and taken off both sides before measuring. getPreferedSize() limits the
// height and divides its result by the scale, while getPreferedSizeVertical() limits the width and
// leaves the result undivided.
TEST_F(KivoLabelMeasureTest, PreferredSizesMeasureInTheInsetBox) {
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", longText);
  const Size natural = measure(longText, 32);
  EXPECT_EQ(label->getPreferedSize(), Size(natural.width, 100)) << "free width, the node's height";
  // Vertical inset 20 at scale 2: height 100 - 20 * 2 * 2 = 20, then divided by 2.
  EXPECT_EQ(label->getPreferedSize(Rect(10, 20, 0, 0), 2), Size(natural.width / 2, 10));
  // The height left would be 100 - 40 * 2 * 2 = -60. A negative limit cannot be met, so the text's
  // natural height is used and then divided by 2.
  EXPECT_EQ(label->getPreferedSize(Rect(0, 40, 0, 0), 2), Size(natural.width / 2, natural.height / 2))
      << "an inset larger than the node leaves the height free";
  EXPECT_EQ(label->getPreferedSize(Rect(), 0), label->getPreferedSize()) << "a zero scale divides by nothing";
  // Horizontal inset 50 at scale 1: wrapped at 300, the size not divided.
  EXPECT_EQ(label->getPreferedSizeVertical(Rect(50, 7, 0, 0), 1), Size(300, measure(longText, 32, 300).height));
  // 400 - 25 * 2 * 2 is again 300. The result matches the one at scale 1, which shows that the
  // scale acts on the inset only. The vertical inset of 7 in the case above had no effect either.
  EXPECT_EQ(label->getPreferedSizeVertical(Rect(25, 0, 0, 0), 2), Size(300, measure(longText, 32, 300).height));
}

// Shrinking goes down in whole sizes and stops at the first one whose wrapped height fits. The
// floor comes from the current size: 32 / 1.3 is about 24.6, cut to 24. If no size down to the
// floor fits, the label keeps the size it had.
TEST_F(KivoLabelMeasureTest, RefitShrinksToTheFirstSizeThatFitsNeverBelowTheFloor) {
  // Three lines at 32 in 400 x 100; the first size that fits wraps into two.
  const std::string text = "Skurcze co pięć minut od godziny, jedź już teraz";
  ASSERT_GT(measure(text, 32, 400).height, 100);
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", text);
  label->refitLabelSize();
  const float s = label->textLabel()->getFontSize();
  EXPECT_LT(s, 32);
  EXPECT_GE(s, 24) << "floor: 32 / 1.3 truncated";
  EXPECT_EQ(s, float(int(s)));
  EXPECT_LE(measure(text, s, 400).height, 100);
  // Checking the next size up as well rules out a search that shrinks too far, for instance
  // straight to the floor.
  EXPECT_GT(measure(text, s + 1, 400).height, 100) << "the largest size that fits";

  KivoLabelNode* fits = KivoLabelNode::create(nullptr, "s", "e", shortText);
  // A fractional size makes any rounding visible: refitting a text that already fits must not turn
  // 31.6 into 31.
  fits->textLabel()->setFontSize(31.6f);
  fits->refitLabelSize();
  EXPECT_EQ(fits->textLabel()->getFontSize(), 31.6f) << "a text that fits keeps its size";

  // Words added until the text no longer fits at the floor (24) though it would at 18.
  std::string belowFloor = "Skurcze";
  while (measure(belowFloor, 24, 400).height <= 100) belowFloor += " co pięć minut";
  // Confirms that a smaller font would have helped, so the unchanged size below is due to the
  // floor and not to a text that no size could fit.
  ASSERT_LE(measure(belowFloor, 18, 400).height, 100);
  KivoLabelNode* floored = KivoLabelNode::create(nullptr, "s", "e", belowFloor);
  floored->refitLabelSize();
  EXPECT_EQ(floored->textLabel()->getFontSize(), 32) << "fitting only below the floor: left as it was";

  // Three copies overflow even at the floor, the other way in which the search can end without a
  // result.
  const std::string tooLong = longText + " " + longText + " " + longText;
  ASSERT_GT(measure(tooLong, 24, 400).height, 100);
  KivoLabelNode* never = KivoLabelNode::create(nullptr, "s", "e", tooLong);
  never->refitLabelSize();
  EXPECT_EQ(never->textLabel()->getFontSize(), 32) << "never fits: left as it was";
}

TEST_F(KivoLabelMeasureTest, RefitOfABoxWithoutWidthLooksAtTheHeightOnly) {
  KivoLabelNode* label = KivoLabelNode::create(nullptr, "s", "e", longText);
  const float lineAt32 = measure("x", 32).height;
  // A width of 0 means no wrapping. The height is set 3 below that of one line at 32, so the
  // starting size is just too large and some shrinking is needed.
  label->textLabel()->setDimensions(Size(0, lineAt32 - 3));
  label->refitLabelSize();
  const float s = label->textLabel()->getFontSize();
  EXPECT_LT(s, 32);
  EXPECT_GE(s, 24);
  EXPECT_LE(measure(longText, s).height, lineAt32 - 3);
  // The line is still far wider than the element's 400. Had its width been compared with the box's
  // 0, no size would have fitted and the font would have stayed at 32.
  EXPECT_GT(measure(longText, s).width, 400) << "one long line: its width never counted";
}

}  // namespace

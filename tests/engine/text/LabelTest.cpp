#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "engine/text/TextLayout.h"

namespace engine {
namespace {

constexpr const char* kFont = "DejaVuSans.ttf";
constexpr float kSize = 24;

// Where glyph coverage lies in a texture (picture coordinates, y down).
struct Ink {
  // The bounds start inside out, so the first inked pixel sets all four. Without ink they stay
  // meaningless, so check count before using them.
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  int count = 0;
  float midX() const { return (minX + maxX) * 0.5f; }
  float midY() const { return (minY + maxY) * 0.5f; }
};

// Pixels with an alpha up to the threshold are ignored: 0 counts even the faintest edge, 250 only
// nearly solid ones. A label that draws nothing has a null texture, which gives an empty result.
Ink inkOf(const Texture* t, int threshold = 0) {
  Ink ink;
  if (!t) return ink;
  for (int y = 0; y < t->height(); ++y) {
    for (int x = 0; x < t->width(); ++x) {
      if (t->pixel(x, y).a <= threshold) continue;
      ++ink.count;
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxY = std::max(ink.maxY, y);
    }
  }
  return ink;
}

// A fresh folder under /tmp, removed with everything in it however the test ends.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/lumaret-text-XXXXXX";
    // mkdtemp replaces the X's in place. If it fails, path stays empty, which the tests check
    // before using the folder.
    if (mkdtemp(name)) path = name;
  }
  ~TempDir() {
    // The overload with an error code does not throw on a failed removal, which would be fatal in
    // a destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// The first fully covered pixel.
Vec2 solidPixel(const Texture* t) {
  // Searches row by row from the top. If nothing is found the test is marked as failed but goes on
  // with (0, 0).
  for (int y = 0; y < t->height(); ++y)
    for (int x = 0; x < t->width(); ++x)
      if (t->pixel(x, y).a == 255) return Vec2(float(x), float(y));
  ADD_FAILURE() << "no solid pixel";
  return {};
}

// Labels use DejaVu Sans for stable metrics: kFont names it, every other name is missing.
class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dejavu_ = FontCache::findSystemFont("DejaVu Sans");
    // A font lookup may answer with a substitute when the wanted font is not installed, so the
    // file name is checked; the later size comparisons rely on these metrics.
    ASSERT_NE(dejavu_.find("DejaVuSans"), std::string::npos) << "fonts-dejavu-core is needed";
    // Empties the cache of fonts and settings from earlier tests before the resolver goes in.
    FontCache::instance().reset();
    FontCache::instance().setResolver(
        [this](const std::string& name) { return name == kFont ? dejavu_ : std::string(); });
    setLogSink([this](const std::string& line) { logs_.push_back(line); });
  }
  void TearDown() override {
    // Labels made by the test are autoreleased, so they are let go before the fonts are dropped
    // from the cache. The sink and the resolver refer to this fixture and must be gone before it
    // is destroyed.
    AutoreleasePool::current().drain();
    setLogSink({});
    FontCache::instance().reset();
    FileUtils::reset();
  }

  // A maxWidth of 0 means that lines are not wrapped.
  static Size measure(const std::string& text, float maxWidth = 0) {
    return Label::measureText(text, kFont, kSize, maxWidth);
  }
  // A zero in the box leaves that side to the text, so the default box fits the text exactly.
  static Label* make(const std::string& text, Size box = {},
                     TextHAlignment h = TextHAlignment::Left,
                     TextVAlignment v = TextVAlignment::Top) {
    return Label::create(text, kFont, kSize, box, h, v);
  }

  std::string dejavu_;
  std::vector<std::string> logs_;
};

// --- measuring ----------------------------------------------------------------------------------

TEST_F(LabelTest, SingleLineWidthGrowsWithTextAndHeightIsOneLine) {
  // Each text begins with the one before it, so the width has to grow strictly at every step.
  const char* texts[] = {"i", "in", "inte", "interface", "interface builder"};
  float previous = 0;
  for (const char* text : texts) {
    Label* label = make(text);
    ASSERT_NE(label, nullptr);
    Size size = label->getContentSize();
    EXPECT_GT(size.width, previous) << text;
    // Label and measureText must agree, since a layout may be planned from the measured size
    // before the label exists.
    EXPECT_EQ(size, measure(text)) << text;
    EXPECT_EQ(label->getLines().size(), 1u);
    previous = size.width;
  }
  Size one = measure("Hg");
  // For size 24 the line must be between 21.6 and 36 high.
  EXPECT_GT(one.height, kSize * 0.9f);
  EXPECT_LT(one.height, kSize * 1.5f);
}

TEST_F(LabelTest, WrapsAtTheBoxWidthIntoLinesNoWiderThanTheBox) {
  const std::string text = "The quick brown fox jumps over the lazy dog and then runs far away";
  // The height of 0 lets the label grow downwards by as many lines as it needs.
  Label* label = make(text, Size(150, 0));
  const auto& lines = label->getLines();
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const TextLine& line : lines) {
    EXPECT_LE(measure(line.text).width, 150) << line.text;
    EXPECT_EQ(float(line.width), measure(line.text).width) << line.text;
    // A break swallows the space it falls on, so putting one back between lines must restore the
    // text.
    joined += (joined.empty() ? "" : " ") + line.text;
  }
  EXPECT_EQ(joined, text);
  float lineHeight = label->getLineHeight();
  EXPECT_GT(lineHeight, 0);
  // Each line but the last adds the line spacing and the last adds its own height: three lines
  // take twice the spacing plus one height.
  float expectedHeight = float(lines.size() - 1) * lineHeight + measure("x").height;
  // The width is the box's full 150, even though the lines are narrower.
  EXPECT_EQ(label->getContentSize(), Size(150, expectedHeight));
  EXPECT_EQ(measure(text, 150), label->getTextSize());
}

TEST_F(LabelTest, NewlineForcesABreakWithoutABox) {
  Label* label = make("ab\ncdef");
  ASSERT_EQ(label->getLines().size(), 2u);
  EXPECT_EQ(label->getLines()[0].text, "ab");
  EXPECT_EQ(label->getLines()[1].text, "cdef");
  // The widest line decides the width.
  EXPECT_EQ(label->getContentSize().width, measure("cdef").width);
  EXPECT_EQ(label->getContentSize().height, label->getLineHeight() + measure("ab").height);
}

TEST_F(LabelTest, LongWordBreaksByCharacter) {
  const std::string word = "Konstantynopolitańczykowianeczka";
  Label* label = make(word, Size(80, 0));
  ASSERT_GT(label->getLines().size(), 2u);
  std::string joined;
  for (const TextLine& line : label->getLines()) {
    EXPECT_LE(measure(line.text).width, 80) << line.text;
    // Joined without a space this time: a break inside a word must not drop anything.
    joined += line.text;
  }
  EXPECT_EQ(joined, word);
}

TEST_F(LabelTest, BoxSetsTheContentSizeWhereItGivesOne) {
  Size text = measure("Hello");
  struct Case {
    Size box;
    Size content;
  } cases[] = {
      {Size(200, 100), Size(200, 100)},
      {Size(200, 0), Size(200, text.height)},
      {Size(0, 100), Size(text.width, 100)},
      {Size(0, 0), text},
  };
  for (const Case& c : cases) {
    Label* label = make("Hello", c.box);
    EXPECT_EQ(label->getContentSize(), c.content) << c.box.width << "x" << c.box.height;
    // Without stroke or shadow the texture covers exactly the content box, including the empty
    // part around the text.
    Texture* t = label->getTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), c.content);
  }
}

TEST_F(LabelTest, SettersRelayoutAtOnce) {
  Label* label = make("Hi");
  Size small = label->getContentSize();
  label->setString("Hi there");
  EXPECT_EQ(label->getContentSize(), measure("Hi there"));
  label->setFontSize(48);
  // The size doubles from 24 to 48, and the factor of 1.8 leaves room for rounding to whole
  // pixels.
  EXPECT_GT(label->getContentSize().height, small.height * 1.8f);
  label->setDimensions(Size(60, 0));
  EXPECT_EQ(label->getContentSize().width, 60);
  EXPECT_GT(label->getLines().size(), 1u);
  label->setString("");
  // With no text there are no lines, so the open height falls to 0 while the fixed width stays.
  EXPECT_EQ(label->getContentSize(), Size(60, 0));
  EXPECT_EQ(label->getTexture(), nullptr);
}

// --- alignment ----------------------------------------------------------------------------------

struct HAlignCase {
  const char* name;
  TextHAlignment align;
};

class LabelHAlignTest : public LabelTest, public ::testing::WithParamInterface<HAlignCase> {};

TEST_P(LabelHAlignTest, PlacesInkInTheBox) {
  // The box is far wider than the text, so each alignment leaves a clearly different gap.
  Label* label = make("Hi", Size(300, 0), GetParam().align);
  Texture* t = label->getTexture();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->width(), 300);
  Ink ink = inkOf(t);
  ASSERT_GT(ink.count, 0);
  // The last column of the 300 is 299, so ink touching the right edge gives a gap of 0.
  int leftGap = ink.minX, rightGap = 299 - ink.maxX;
  switch (GetParam().align) {
    // A glyph carries a little empty space at its sides, so its ink need not start right at the
    // edge.
    case TextHAlignment::Left: EXPECT_LE(leftGap, 4); break;
    case TextHAlignment::Right: EXPECT_LE(rightGap, 4); break;
    case TextHAlignment::Center: EXPECT_NEAR(leftGap, rightGap, 3); break;
  }
}

INSTANTIATE_TEST_SUITE_P(Aligns, LabelHAlignTest,
                         ::testing::Values(HAlignCase{"Left", TextHAlignment::Left},
                                           HAlignCase{"Center", TextHAlignment::Center},
                                           HAlignCase{"Right", TextHAlignment::Right}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelTest, EachLineIsAlignedOnItsOwn) {
  // The box is empty, so the longer second line sets the width that the first is aligned in.
  Label* label = make("W\nWWWW", Size(0, 0), TextHAlignment::Right);
  Texture* t = label->getTexture();
  ASSERT_NE(t, nullptr);
  // The short first line ends at the right edge like the long one.
  int lastInkColumnOfFirstLine = -1;
  int firstInkColumnOfFirstLine = t->width();
  // Only the rows of the first line are scanned; going further would pick up the ink of the
  // second.
  for (int y = 0; y < int(label->getLineHeight()); ++y) {
    for (int x = 0; x < t->width(); ++x) {
      if (t->pixel(x, y).a == 0) continue;
      lastInkColumnOfFirstLine = std::max(lastInkColumnOfFirstLine, x);
      firstInkColumnOfFirstLine = std::min(firstInkColumnOfFirstLine, x);
    }
  }
  EXPECT_GE(lastInkColumnOfFirstLine, t->width() - 4);
  // One W is about a quarter of the width, so at the right edge it starts near three quarters.
  // Aligned as one block with the long line, it would start at the left.
  EXPECT_GT(firstInkColumnOfFirstLine, t->width() / 2);
}

TEST_F(LabelTest, VerticalAlignmentInATallBox) {
  struct Case {
    TextVAlignment align;
    // A line of this size is less than 36 high, so in a box of 200 ink at the top stays above row
    // 40 and ink at the bottom starts below row 160. The centre gets some slack because the ink is
    // not centred within its line.
    std::function<void(const Ink&)> check;
  } cases[] = {
      {TextVAlignment::Top, [](const Ink& ink) { EXPECT_LT(ink.maxY, 40); }},
      {TextVAlignment::Center, [](const Ink& ink) { EXPECT_NEAR(ink.midY(), 100, 6); }},
      {TextVAlignment::Bottom, [](const Ink& ink) { EXPECT_GT(ink.minY, 160); }},
  };
  for (const Case& c : cases) {
    Label* label = make("Hi", Size(100, 200), TextHAlignment::Left, c.align);
    Texture* t = label->getTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->height(), 200);
    Ink ink = inkOf(t);
    ASSERT_GT(ink.count, 0);
    c.check(ink);
  }
}

// --- letters ------------------------------------------------------------------------------------

std::vector<std::string> codePoints(const std::string& text) {
  std::vector<std::string> out;
  // The step is the length of the character at i: for "aż" it is 1 byte, then 2. A length of 0
  // would loop forever.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = utf8SequenceLength(text, i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

TEST_F(LabelTest, PolishAndFrenchTextsRenderEveryLetter) {
  // U+0378 is unassigned: its picture is the font's missing-glyph box.
  Label* missing = make("\xcd\xb8");
  ASSERT_NE(missing->getTexture(), nullptr);
  // Keeps a copy of the pixels, so comparing with it does not depend on the label.
  const std::vector<uint8_t> missingPixels = missing->getTexture()->pixels();

  for (const std::string text : {"Zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "Félicitations !",
                                 "éèàçêôùûîëïœ ÉÈÀÇÊÔ"}) {
    float sum = 0;
    for (const std::string& letter : codePoints(text)) {
      sum += measure(letter).width;
      // A space has a width but no ink.
      if (letter == " ") continue;
      Label* one = make(letter);
      Texture* t = one->getTexture();
      ASSERT_NE(t, nullptr) << letter;
      EXPECT_GT(inkOf(t).count, 0) << letter;
      EXPECT_NE(t->pixels(), missingPixels) << letter << " drew the missing-glyph box";
    }
    float whole = measure(text).width;
    // Kerning and rounding let the whole differ from the sum of its letters, but by no more than 4
    // percent.
    EXPECT_NEAR(whole, sum, whole * 0.04f) << text;
    EXPECT_GT(inkOf(make(text)->getTexture()).count, 0) << text;
  }
}

TEST_F(LabelTest, AccentsAddInkToTheirBaseLetter) {
  const char* pairs[][2] = {{"ą", "a"}, {"ę", "e"}, {"ł", "l"}, {"ń", "n"}, {"ó", "o"},
                            {"ś", "s"}, {"ź", "z"}, {"ż", "z"}, {"ć", "c"}, {"Ą", "A"},
                            {"Ł", "L"}, {"Ż", "Z"}, {"é", "e"}, {"è", "e"}, {"à", "a"},
                            {"ç", "c"}, {"ê", "e"}, {"ô", "o"}};
  for (auto& pair : pairs) {
    Ink accented = inkOf(make(pair[0])->getTexture());
    Ink base = inkOf(make(pair[1])->getTexture());
    // If the accent were lost and the base letter drawn instead, the two counts would be equal.
    EXPECT_GT(accented.count, base.count) << pair[0];
  }
}

// --- fonts --------------------------------------------------------------------------------------

TEST_F(LabelTest, MissingFontFallsBackWithOneLogLinePerName) {
  Size expected = measure("Bonjour");
  ASSERT_TRUE(logs_.empty());
  // The same size twice, then another one: the missing name is reported once, not for every label
  // or size.
  for (float size : {kSize, kSize, 12.0f}) {
    Label* label = Label::create("Bonjour", "NoSuchFont.ttf", size);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_NE(label->getTexture(), nullptr);
  }
  EXPECT_EQ(Label::measureText("Bonjour", "NoSuchFont.ttf", kSize), expected);
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("NoSuchFont.ttf"), std::string::npos);
  Label::create("Bonjour", "OtherMissing.ttf", kSize);
  EXPECT_EQ(logs_.size(), 2u);
}

TEST_F(LabelTest, WithoutAnyFontLabelsMeasureZeroAndDrawNothing) {
  FontCache::instance().setFallbackFinder([] { return std::string(); });
  RecordingRenderer renderer;
  renderer.beginFrame(Size(400, 300));
  for (int i = 0; i < 3; ++i) {
    Label* label = Label::create("Bonjour", "NoSuchFont.ttf", kSize);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(label->getTexture(), nullptr);
    // The effects work on rendered glyphs, so here they must cope with having none.
    label->enableStroke(Color3B::black(), 2);
    label->enableShadow(Vec2(2, -2), 0.5f, 2);
    label->visit(renderer, AffineTransform::identity());
  }
  EXPECT_TRUE(renderer.calls().empty());
  // A box still fixes the content size, so a layout keeps its shape without the text.
  EXPECT_EQ(Label::create("x", "NoSuchFont.ttf", kSize, Size(50, 20), TextHAlignment::Left)
                ->getContentSize(),
            Size(50, 20));
  EXPECT_EQ(Label::measureText("Bonjour", "NoSuchFont.ttf", kSize), Size());
  // Five uses of the one missing name in this test share a single log line.
  EXPECT_EQ(logs_.size(), 1u);
}

TEST_F(LabelTest, UnreadableFontFileFallsBack) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string path = dir.path + "/Broken.ttf";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a font", f);
  std::fclose(f);
  // Every name but kFont now leads to a file that exists but holds no font, so the failure comes
  // from opening it and not from finding it.
  FontCache::instance().setResolver(
      [&](const std::string& name) { return name == kFont ? dejavu_ : path; });

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Label::create("Bonjour", "Broken.ttf", kSize)->getContentSize(), measure("Bonjour"));
  }
  // One line for the file, one for the name standing in.
  EXPECT_EQ(logs_.size(), 2u);
}

TEST_F(LabelTest, DefaultResolverFindsFontsThroughTheSearchPaths) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  // The link has a name that differs from the font's own, so only a search by file name in this
  // folder can find it.
  ASSERT_EQ(symlink(dejavu_.c_str(), (dir.path + "/Body.ttf").c_str()), 0);
  // Takes out the fixture's resolver, which would refuse "Body.ttf", and brings back the default
  // one.
  FontCache::instance().reset();
  FileUtils::instance().setSearchPaths({dir.path});

  Label* label = Label::create("Bonjour", "Body.ttf", kSize);
  EXPECT_GT(label->getContentSize().width, 0);
  EXPECT_TRUE(logs_.empty()) << logs_.front();
}

TEST_F(LabelTest, OpenFontsAreSharedBySizeAndOutline) {
  make("a");
  make("b");
  Label::measureText("c", kFont, kSize);
  // Two labels and a measurement with the same name and size share one open font.
  EXPECT_EQ(FontCache::instance().openFontCount(), 1u);
  Label::create("d", kFont, 30);
  EXPECT_EQ(FontCache::instance().openFontCount(), 2u);
  Label* stroked = make("e");
  stroked->enableStroke(Color3B::black(), 2);
  // The outlined variant is counted once the stroked text has been rendered, which asking for the
  // texture ensures.
  stroked->getTexture();
  EXPECT_EQ(FontCache::instance().openFontCount(), 3u);
}

// --- effects ------------------------------------------------------------------------------------

TEST_F(LabelTest, StrokeGrowsTheTextureAndPaintsTheStrokeColour) {
  Label* label = make("Hi");
  Size plain = label->getTexture()->size();
  label->setColor(Color3B{0, 0, 255});
  label->enableStroke(Color3B{255, 0, 0}, 3);
  EXPECT_EQ(label->getContentSize(), plain);  // the stroke overhangs, layout stays
  Texture* t = label->getTexture();
  ASSERT_NE(t, nullptr);
  // A stroke of 3 on both sides adds 6 to each dimension.
  EXPECT_EQ(t->size(), Size(plain.width + 6, plain.height + 6));
  // In the label's own space the picture starts 3 to the left of and 3 below the content box.
  EXPECT_EQ(label->getTextureRect(), Rect(-3, -3, plain.width + 6, plain.height + 6));

  int red = 0, blue = 0;
  for (int y = 0; y < t->height(); ++y) {
    for (int x = 0; x < t->width(); ++x) {
      Color4B p = t->pixel(x, y);
      // Half-transparent edge pixels mix the colours, so only nearly solid ones are sorted into
      // red and blue.
      if (p.a < 200) continue;
      if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
      if (p.b > 200 && p.r < 60 && p.g < 60) ++blue;
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 20);
  // The stroke surrounds the plain glyphs evenly: their ink box grown by 3 on every side.
  Ink plainInk = inkOf(make("Hi")->getTexture());
  Ink strokeInk = inkOf(t);
  EXPECT_GT(strokeInk.count, plainInk.count);
  // The picture's edge and the ink both move out by 3, which cancels on the left and at the top.
  // On the right and at the bottom the shift and the growth add up to 6.
  EXPECT_NEAR(strokeInk.minX, plainInk.minX, 1);
  EXPECT_NEAR(strokeInk.maxX, plainInk.maxX + 6, 1);
  EXPECT_NEAR(strokeInk.minY, plainInk.minY, 1);
  EXPECT_NEAR(strokeInk.maxY, plainInk.maxY + 6, 1);

  label->disableStroke();
  EXPECT_EQ(label->getTexture()->size(), plain);
}

TEST_F(LabelTest, ShadowAddsDarkPixelsAtTheOffset) {
  Label* plainLabel = make("l");
  Texture* plain = plainLabel->getTexture();
  Ink plainInk = inkOf(plain);

  Label* label = make("l");
  // The offset has y pointing up while texture rows count downwards, so -4 puts the shadow 4 rows
  // lower.
  label->enableShadow(Vec2(6, -4), 1.0f, 0);  // right and down
  Texture* t = label->getTexture();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), plain->width() + 6);
  EXPECT_EQ(t->height(), plain->height() + 4);
  // The extra 4 rows hang below the content box, so the rectangle starts at y = -4; on the left
  // nothing is added.
  EXPECT_EQ(label->getTextureRect(), Rect(0, -4, t->width(), t->height()));
  Ink ink = inkOf(t);
  EXPECT_EQ(ink.minX, plainInk.minX);
  EXPECT_EQ(ink.maxX, plainInk.maxX + 6);
  EXPECT_EQ(ink.maxY, plainInk.maxY + 4);
  // The copy of a solid glyph pixel lands clear of the thin glyph: only black shadow there.
  Vec2 solid = solidPixel(plain);
  Color4B shadow = t->pixel(int(solid.x) + 6, int(solid.y) + 4);
  // Confirms that the glyph itself has no ink at this spot, so the colour checked next can come
  // from the shadow alone.
  EXPECT_EQ(plain->pixel(int(solid.x) + 6, int(solid.y) + 4).a, 0);
  EXPECT_EQ(shadow, Color4B(0, 0, 0, 255));

  Label* soft = make("l");
  soft->enableShadow(Vec2(6, -4), 1.0f, 3);
  Texture* blurredTexture = soft->getTexture();
  // The offset adds 6, and a blur of 3 spreads to both sides and adds another 6.
  EXPECT_EQ(blurredTexture->width(), plain->width() + 6 + 6);
  EXPECT_GT(inkOf(blurredTexture).count, ink.count);
  // The blur covers more pixels but leaves fewer of them nearly solid.
  EXPECT_LT(inkOf(blurredTexture, 250).count, ink.count);  // softer edges

  label->disableShadow();
  EXPECT_EQ(label->getTexture()->size(), plain->size());
}

TEST_F(LabelTest, ShadowOpacityScalesItsAlpha) {
  Label* label = make("l");
  label->enableShadow(Vec2(6, 0), 0.5f, 0);
  // Found in a plain label, which works because a shadow to the right does not move the glyph
  // within the picture.
  Vec2 solid = solidPixel(make("l")->getTexture());
  Color4B p = label->getTexture()->pixel(int(solid.x) + 6, int(solid.y));
  // Half of 255 is 127.5, so either way of rounding passes.
  EXPECT_NEAR(p.a, 128, 1);
}

// --- rendering on demand ------------------------------------------------------------------------

TEST_F(LabelTest, RendersAgainOnlyWhenTheTextureWouldChange) {
  // One setter call and whether it must lead to a new picture.
  struct Change {
    const char* name;
    std::function<void(Label*)> apply;
    bool rerenders;
  } changes[] = {
      {"same string", [](Label* l) { l->setString("Hello"); }, false},
      {"colour", [](Label* l) { l->setColor(Color3B{255, 0, 0}); }, false},
      {"opacity", [](Label* l) { l->setOpacity(100); }, false},
      {"position", [](Label* l) { l->setPosition(40, 40); }, false},
      {"same alignment", [](Label* l) { l->setHorizontalAlignment(TextHAlignment::Left); }, false},
      {"string", [](Label* l) { l->setString("Hello!"); }, true},
      {"font size", [](Label* l) { l->setFontSize(30); }, true},
      {"font name", [](Label* l) { l->setFontName("Other.ttf"); }, true},
      {"box", [](Label* l) { l->setDimensions(Size(200, 50)); }, true},
      {"alignment", [](Label* l) { l->setVerticalAlignment(TextVAlignment::Bottom); }, true},
      {"stroke", [](Label* l) { l->enableStroke(Color3B::black(), 2); }, true},
      {"shadow", [](Label* l) { l->enableShadow(Vec2(2, -2), 0.5f, 1); }, true},
  };
  for (const Change& c : changes) {
    // A fresh label for each change, so that they do not build on one another.
    Label* label = make("Hello");
    // Holding the old texture keeps its address from being reused, so a different pointer really
    // means a different texture.
    RefPtr<Texture> before = label->getTexture();
    ASSERT_TRUE(before);
    uint64_t version = before->version();
    c.apply(label);
    Texture* after = label->getTexture();
    // A new picture may come as another texture object or as new pixels in the same one, and the
    // second case shows only in the version.
    bool changed = after != before.get() || after->version() != version;
    EXPECT_EQ(changed, c.rerenders) << c.name;
  }
}

TEST_F(LabelTest, ColourWithAStrokeRecomposesTheFill) {
  Label* label = make("Hi");
  label->enableStroke(Color3B::white(), 2);
  label->setColor(Color3B{0, 255, 0});
  // The ink box is taken once and serves for both colours, as a colour change does not move the
  // text.
  Ink ink = inkOf(label->getTexture());
  auto greenPixels = [&] {
    int n = 0;
    // Fetched again on every call, since this is where a changed colour takes effect.
    Texture* t = label->getTexture();
    for (int y = ink.minY; y <= ink.maxY; ++y)
      for (int x = ink.minX; x <= ink.maxX; ++x) {
        Color4B p = t->pixel(x, y);
        // The white stroke is bright in green too; the limit on red keeps it out of the count.
        if (p.a > 200 && p.g > 200 && p.r < 60) ++n;
      }
    return n;
  };
  EXPECT_GT(greenPixels(), 10);
  label->setColor(Color3B{255, 0, 255});
  // With a stroke the picture holds two colours and cannot simply be tinted, so the old fill must
  // be gone from the pixels.
  EXPECT_EQ(greenPixels(), 0);
}

// --- drawing and inspection ---------------------------------------------------------------------

TEST_F(LabelTest, DrawsOneTexturedQuadAtTheNodesPlace) {
  Label* label = make("Hello");
  label->setPosition(100, 50);
  label->setColor(Color3B{10, 20, 30});
  label->setOpacity(128);
  RecordingRenderer renderer;
  renderer.beginFrame(Size(400, 300));
  label->visit(renderer, AffineTransform::identity());
  ASSERT_EQ(renderer.calls().size(), 1u);
  const auto& call = renderer.calls()[0];
  EXPECT_EQ(call.texture, label->getTexture());
  // A quad is two triangles of three vertices.
  EXPECT_EQ(call.vertices.size(), 6u);
  EXPECT_EQ(call.bounds(), label->worldBoundingBox());
  Size size = label->getContentSize();
  // A label is placed by its centre, so the quad starts half its size to the left of and below the
  // position.
  EXPECT_EQ(call.bounds().origin, Vec2(100 - size.width / 2, 50 - size.height / 2));
  // Colour and opacity travel in the vertices, which is why changing them on a plain label needs
  // no new picture.
  EXPECT_EQ(call.vertices[0].color, Color4B(10, 20, 30, 128));

  // Starting a new frame drops the call recorded above, so the emptiness below speaks for the
  // empty label alone.
  renderer.beginFrame(Size(400, 300));
  make("")->visit(renderer, AffineTransform::identity());
  EXPECT_TRUE(renderer.calls().empty());
}

TEST_F(LabelTest, DescribeAddsTextFontAndSize) {
  // The quotation marks and accented letters make the test depend on proper JSON escaping.
  const std::string text = "Zażółć \"gęślą\"";
  Label* label = make(text);
  JsonWriter out;
  // describe() writes only the members, so the caller opens and closes the object around them.
  out.beginObject();
  label->describe(out, 600);
  out.endObject();
  const std::string& json = out.str();
  // Searching for single members leaves their order and any further members open.
  EXPECT_NE(json.find("\"class\":\"Label\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"text\":" + JsonWriter::quote(text)), std::string::npos) << json;
  EXPECT_NE(json.find("\"font\":\"DejaVuSans.ttf\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"size\":24"), std::string::npos) << json;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// An icon font lacks letters and "+": those come from the stand-in at the same size, on the
// same baseline, while the icons stay the icon font's.
TEST_F(LabelTest, CharactersAFontLacksComeFromTheStandIn) {
  const std::string awesome = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
  if (!std::filesystem::exists(awesome)) GTEST_SKIP() << "fonts-font-awesome is needed";
  FontCache::instance().setResolver([&](const std::string& name) {
    return name == "icons.ttf" ? awesome : name == kFont ? dejavu_ : std::string();
  });
  Font* icons = FontCache::instance().font("icons.ttf", 40);
  Font* dejavu = FontCache::instance().font(kFont, 40);
  ASSERT_TRUE(icons && dejavu);
  EXPECT_FALSE(icons->provides(U'+'));
  EXPECT_TRUE(icons->provides(0xF015));  // the house
  ASSERT_NE(icons->fallback(), nullptr);
  EXPECT_EQ(dejavu->fallback(), nullptr) << "the stand-in has no stand-in";

  EXPECT_EQ(icons->textWidth("+"), dejavu->textWidth("+"));
  // The three bytes are U+F015 in UTF-8, the house checked above.
  const std::string house = "\xEF\x80\x95";
  // Each character is measured with the font that draws it, and the widths simply add up across
  // the change of font.
  EXPECT_EQ(icons->textWidth(house + "+"), icons->textWidth(house) + dejavu->textWidth("+"));
  for (const std::string& text : {std::string("+"), std::string("-"), house + "+"}) {
    Label* label = Label::create(text, "icons.ttf", 40);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(inkOf(label->getTexture()).count, 20) << "drawn: " << text;
  }
  // On one baseline: "+" sits where DejaVu puts it.
  const Ink own = inkOf(Label::create("+", kFont, 40)->getTexture());
  const Ink borrowed = inkOf(Label::create("+", "icons.ttf", 40)->getTexture());
  // Rows count from the top and the baseline lies one ascent down, so if the icon font's ascent is
  // larger by 3, the borrowed "+" sits 3 rows lower than in its own font.
  EXPECT_NEAR(borrowed.midY(), own.midY() + float(icons->ascent() - dejavu->ascent()), 1.5);
  // An equal width shows that the glyph was taken at the same size and not scaled to fit the
  // icons.
  EXPECT_NEAR(borrowed.maxX - borrowed.minX, own.maxX - own.minX, 1.0);
}

}  // namespace
}  // namespace engine

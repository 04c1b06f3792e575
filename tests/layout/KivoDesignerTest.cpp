/*
 * Each test writes a small scene property list into the fixture's content folder, boots a device
 * profile at a chosen screen size, and then queries the static KivoDesigner store. The store reads
 * its file when it is created or reloaded, so content has to be on disk before boot(), and a
 * dictionary pointer fetched earlier belongs to the earlier read. The cases cover scene and size
 * variants, scaling by a canvas, nine-slice rectangles and sizes written back into the dictionary.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/PlistValue.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/layout/KivoDesignerDimensions.h"
#include "source/shell/Application.h"
#include "support/AppFixture.h"

using namespace engine;

namespace {

class KivoDesignerTest : public testsupport::AppTest {
 protected:
  // A profile and search paths as the launch makes them, then the store.
  void boot(float w, float h, int dpi = 160) {
    // Keep this order: create() is handed values held by Application, so the device has to be
    // classified first, and the search paths must be set before the store looks for its file.
    Director::instance().setFrameSize(Size(w, h));
    Application::classifyDevice(Size(w, h), dpi);
    Application::applySearchPaths();
    KivoDesigner::create(Size(w, h), Application::designSize, Application::designPositioningSize);
  }
  // Call it before boot(); a file changed after that stays unseen until reloadSceneFile() or
  // another boot().
  void scenes(const std::string& body) { writeContent("universal/Scenes2.plist", plist(body)); }
  static std::string str(const char* key, const char* value) {
    return std::string("<key>") + key + "</key><string>" + value + "</string>";
  }
  static std::string dict(const char* key, const std::string& body) {
    return std::string("<key>") + key + "</key><dict>" + body + "</dict>";
  }
};

TEST_F(KivoDesignerTest, WideScreensReadTheWideVariantAndOthersNeverDo) {
  // The variant is a sibling entry with "#wide" added to the scene name. "menu" has none, so a
  // wide screen falls back to its plain entry.
  scenes(dict("baby", str("Size", "{100,40}")) + dict("baby#wide", str("Size", "{300,40}")) +
         dict("menu", str("Size", "{7,7}")));
  boot(1024, 600);  // wide tablet
  ASSERT_TRUE(Application::isWideScreen);
  EXPECT_EQ(KivoDesigner::sceneDictionary("baby")->valueForKey("Size"), "{300,40}");
  EXPECT_EQ(KivoDesigner::sceneDictionary("menu")->valueForKey("Size"), "{7,7}") << "no wide variant";
  // Booting again in the same test shows that the wide state is worked out afresh: 1024 x 600 is
  // wide, 1024 x 768 is not.
  boot(1024, 768);
  EXPECT_EQ(KivoDesigner::sceneDictionary("baby")->valueForKey("Size"), "{100,40}");
  EXPECT_EQ(KivoDesigner::sceneDictionary("nosuch"), nullptr);
  // An unknown scene still yields a dimensions object, so a missing scene shows in its null
  // dictionary and not in the returned pointer.
  KivoDesignerDimensions* d = KivoDesigner::getNodeDimensions(nullptr, "nosuch", "x");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getSceneDictionary(), nullptr);
}

TEST_F(KivoDesignerTest, AWritableCopyWinsAfterTheNextReload) {
  scenes(dict("baby", str("Size", "{1,1}")));
  // A selector's key is the scene name and the element name joined by "::"; a pair without an
  // entry reads as empty text.
  writeContent("universal/Selectors.plist", plist(str("menu::list.png", "GoToList")));
  boot(1024, 768);
  EXPECT_EQ(KivoDesigner::scene()->dictionaryForKey("baby")->valueForKey("Size"), "{1,1}");
  EXPECT_EQ(KivoDesigner::getPressSelector("menu", "list.png"), "GoToList");
  EXPECT_EQ(KivoDesigner::getPressSelector("menu", "nothing.png"), "");

  writeWritable("Scenes2.plist", plist(dict("baby", str("Size", "{2,2}"))));
  // The writable copy is already on disk here, yet the old size is still returned, because lookups
  // use the dictionary in memory.
  EXPECT_EQ(KivoDesigner::scene()->dictionaryForKey("baby")->valueForKey("Size"), "{1,1}");
  KivoDesigner::reloadSceneFile();
  EXPECT_EQ(KivoDesigner::scene()->dictionaryForKey("baby")->valueForKey("Size"), "{2,2}");
}

TEST_F(KivoDesignerTest, AReloadThatReadsNothingGivesAnEmptyStoreAndLiveNodesKeepTheirDictionary) {
  scenes(dict("baby", str("Size", "{10,20}")));
  boot(1024, 768);
  // The RefPtr keeps these dimensions alive across the reload, as a live node would, so their
  // dictionary can be read after the store has dropped it.
  RefPtr<KivoDesignerDimensions> held = KivoDesigner::getNodeDimensions(nullptr, "baby", "start");
  writeContent("universal/Scenes2.plist", "this is not a property list");
  KivoDesigner::reloadSceneFile();
  // A failed read replaces the store with an empty one: scene() stays non-null, the count is 0 and
  // sizes read as zero. The old entries are not kept as a fallback.
  ASSERT_NE(KivoDesigner::scene(), nullptr);
  EXPECT_EQ(KivoDesigner::scene()->count(), 0u);
  EXPECT_EQ(KivoDesigner::getNodeSize("baby", "start"), Size());
  // The old dictionary is still there for the node that reads it (a sanitizer build would
  // catch a read of freed memory here).
  ASSERT_NE(held->getSceneDictionary(), nullptr);
  EXPECT_EQ(held->getSceneDictionary()->valueForKey("Size"), "{10,20}");
}

struct NineCase {
  const char* name;
  const char* sizes9;
  const char* sizes;  // "" for none
  const char* size9Size;
  Rect expected;
};

class NineSliceRect : public KivoDesignerTest, public ::testing::WithParamInterface<NineCase> {};

// The origin is the inset itself. Per axis the expected extent equals the smaller of twice the
// inset and the full size less twice the inset, never below 0. For "usual" the width is min(20,
// 100 - 20) = 20 and the height min(24, 50 - 24) = 24; for "narrowPicture" the width is min(20, 30
// - 20) = 10.
TEST_P(NineSliceRect, CentreRectangleFromInsetsAndTheFullSize) {
  const NineCase& c = GetParam();
  std::string body = dict("Sizes9", str("box.png", c.sizes9));
  // An empty case text leaves the key out altogether, so these cases test an absent entry and not
  // an empty value.
  if (*c.sizes) body += dict("Sizes", str("box.png", c.sizes));
  if (*c.size9Size) body += str("Size9Size", c.size9Size);
  scenes(dict("win", body));
  boot(1024, 768);
  EXPECT_EQ(KivoDesigner::getNodeSprite9Rect("win", "box.png"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NineSliceRect,
    ::testing::Values(NineCase{"usual", "{10,12}", "{100,50}", "", Rect(10, 12, 20, 24)},
                      NineCase{"narrowPicture", "{10,12}", "{30,50}", "", Rect(10, 12, 10, 24)},
                      NineCase{"fromSize9Size", "{4,4}", "", "{100,100}", Rect(4, 4, 8, 8)},
                      NineCase{"insetsWiderThanHalfNeverGoNegative", "{40,30}", "{50,50}", "",
                               Rect(40, 30, 0, 0)},
                      NineCase{"noFullSize", "{5,5}", "", "", Rect(5, 5, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivoDesignerTest, NineSliceRectIsZeroWithoutAnEntry) {
  // The picture has a full size but no "Sizes9" entry, and without insets the whole rectangle is
  // zero, origin included.
  scenes(dict("win", dict("Sizes", str("box.png", "{100,50}"))));
  boot(1024, 768);
  EXPECT_EQ(KivoDesigner::getNodeSprite9Rect("win", "box.png"), Rect());
  EXPECT_EQ(KivoDesigner::getNodeSprite9Rect("nosuch", "box.png"), Rect());
}

TEST_F(KivoDesignerTest, NodeSizeScalesByTheFitFactorOfTheSceneCanvas) {
  scenes(dict("small", str("ScaleSize", "{1024,768}") + dict("Sizes", str("a", "{100,40}"))) +
         dict("plain", dict("Sizes", str("a", "{100,40}")) + str("Size", "{9,9}")) +
         dict("broken", str("ScaleSize", "{0,768}") + dict("Sizes", str("a", "{100,40}"))) +
         dict("junk", str("ScaleSize", "huge") + dict("Sizes", str("a", "{100,40}"))));
  // On this screen the "small" canvas of 1024 x 768 gives 2048 / 1024 = 2 and 1536 / 768 = 2, so
  // {100,40} becomes 200 x 80. Scenes without a usable canvas keep their sizes unscaled.
  boot(2048, 1536);
  EXPECT_EQ(KivoDesigner::getNodeSize("small", "a"), Size(200, 80));
  EXPECT_EQ(KivoDesigner::getNodeSize("plain", "a"), Size(100, 40));
  EXPECT_EQ(KivoDesigner::getNodeSize("plain", "other"), Size(9, 9)) << "the scene's default size";
  EXPECT_EQ(KivoDesigner::getNodeSize("broken", "a"), Size(100, 40)) << "a zero canvas counts as absent";
  EXPECT_EQ(KivoDesigner::getNodeSize("junk", "a"), Size(100, 40));
  EXPECT_EQ(KivoDesigner::getNodeSize("nosuch", "a"), Size());
}

TEST_F(KivoDesignerTest, DefaultSizeOnNarrowPhonesAndFactorsOfACanvas) {
  scenes(dict("s", str("Size", "{100,40}") + str("Size#narrowphone", "{80,40}") +
                       str("ScaleSize", "{1024,768}")));
  boot(960, 640, 240);  // a phone that is not wide
  PlistDictionary* s = KivoDesigner::sceneDictionary("s");
  EXPECT_EQ(KivoDesignerDimensions::getSize(s), "{80,40}");
  boot(1024, 768);
  s = KivoDesigner::sceneDictionary("s");  // a reload replaces the dictionaries
  EXPECT_EQ(KivoDesignerDimensions::getSize(s), "{100,40}");
  // On the 1024 x 768 canvas the axes give 1920 / 1024 = 1.875 and 1080 / 768 = 1.40625. The fit
  // factor is the smaller, the fill factor the larger.
  boot(1920, 1080, 440);  // wide phone
  s = KivoDesigner::sceneDictionary("s");
  EXPECT_EQ(KivoDesignerDimensions::getSize(s), "{100,40}");
  EXPECT_FLOAT_EQ(KivoDesignerDimensions::fitFactor(s), 1.40625f);
  EXPECT_FLOAT_EQ(KivoDesignerDimensions::fillFactor(s), 1.875f);
}

TEST_F(KivoDesignerTest, MeasuredSizesAreWrittenBackIntoTheSceneDictionary) {
  scenes(dict("noSize", str("ScaleSize", "{1024,768}")) + dict("withSize", str("Size", "{1,1}")));
  boot(1536, 1152);  // fit factor 1.5 on the 1024 x 768 canvas
  KivoDesignerDimensions* d = KivoDesigner::getNodeDimensions(nullptr, "noSize", "pic.png");
  d->setContentSize(Size(300, 120), true);
  // The measured size is divided by the fit factor before it is stored, 300 / 1.5 = 200 and 120 /
  // 1.5 = 80, so reading it back with scaling gives the measured size again. The text carries six
  // decimals.
  EXPECT_EQ(KivoDesigner::sceneDictionary("noSize")->dictionaryForKey("Sizes")->valueForKey("pic.png"),
            "{200.000000,80.000000}");
  KivoDesignerDimensions* e = KivoDesigner::getNodeDimensions(nullptr, "withSize", "pic.png");
  e->setContentSize(Size(240, 96));
  // This scene has no canvas, so the numbers are stored undivided. They replace the scene's own
  // "Size", and no "Sizes" dictionary is created.
  EXPECT_EQ(KivoDesigner::sceneDictionary("withSize")->valueForKey("Size"), "{240.000000,96.000000}");
  EXPECT_EQ(KivoDesigner::sceneDictionary("withSize")->dictionaryForKey("Sizes"), nullptr);
}

TEST_F(KivoDesignerTest, StretchReadsTheEnginesBooleanOfItsText) {
  const struct {
    const char* value;
    // Empty text, "0" and "false" read as false and the other texts as true, so even "no"
    // stretches the scene.
    bool stretched;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"false", false}, {"1", true},
               {"yes", true}, {"no", true}};
  for (const auto& c : cases) {
    std::string body = c.value ? str("Stretch", c.value) : std::string();
    scenes(dict("s", body));
    boot(1024, 768);
    EXPECT_EQ(KivoDesigner::getNodeDimensions(nullptr, "s", "e")->isStretched(), c.stretched)
        << (c.value ? c.value : "(absent)");
  }
}

}  // namespace

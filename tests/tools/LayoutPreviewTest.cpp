// The layout preview writes a picture per preset at the preset's size, and a contact sheet.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/io/Plist.h"
#include "engine/render/ImageLoader.h"
#include "hosts/desktop/HostOptions.h"
#include "tools/ContentCheck.h"
#include "tools/LayoutPreview.h"
#include "tools/ToolSession.h"
#include "tools/ToolsTestSupport.h"

namespace {

using toolstest::listing;
using toolstest::read;
using toolstest::write;

class LayoutPreviewTest : public toolstest::TempDirTest {
 protected:
  static engine::DecodedImage decode(const std::string& path) {
    std::vector<uint8_t> bytes;
    engine::DecodedImage image;
    EXPECT_TRUE(engine::ImageLoader::readFile(path, bytes)) << path;
    EXPECT_TRUE(engine::ImageLoader::decode(bytes.data(), bytes.size(), image)) << path;
    return image;
  }
  std::vector<std::string> preview(tools::PreviewOptions o) {
    o.contentRoot = LUMARET_CONTENT_DIR;
    std::ostringstream err;
    std::vector<std::string> files = tools::runPreview(o, err);
    EXPECT_EQ(err.str(), "");
    return files;
  }
};

TEST_F(LayoutPreviewTest, ASceneGivesOnePicturePerPresetAtItsSize) {
  tools::PreviewOptions o;
  o.outputDir = dir + "out";
  o.sceneName = "baby";
  const std::vector<std::string> files = preview(o);
  const auto& presets = host::devicePresets();
  ASSERT_EQ(files.size(), presets.size() + 1);
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const std::string expected = dir + "out/baby-" + presets[i].name + ".png";
    EXPECT_EQ(files[i], expected);
    const engine::DecodedImage image = decode(expected);
    EXPECT_EQ(image.width, presets[i].width) << presets[i].name;
    EXPECT_EQ(image.height, presets[i].height) << presets[i].name;
  }
  EXPECT_EQ(files.back(), dir + "out/contact-sheet.png");
  const engine::DecodedImage sheet = decode(files.back());
  // One row of six tiles, each wider than tall.
  EXPECT_GT(sheet.width, 6 * 300);
  EXPECT_GT(sheet.width, sheet.height);
}

TEST_F(LayoutPreviewTest, EveryScreenIsDrawnAndBoxesDrawOverIt) {
  tools::PreviewOptions o;
  o.devices = {"phone"};
  o.outputDir = dir + "plain";
  const std::vector<std::string> plain = preview(o);
  o.outputDir = dir + "boxes";
  o.boxes = true;
  // A few screens of each kind show the boxes drawn over what they draw.
  o.screens = {"home", "question-1-0", "results", "fields-sample", "companions-text", "list-1"};
  const std::vector<std::string> boxed = preview(o);
  // The home screens, then every question of the phone's course, then the rest.
  const engine::RefPtr<engine::PlistDictionary> course =
      engine::readPlistDictionary(read(std::string(LUMARET_CONTENT_DIR) + "universal/db-phone.plist"));
  ASSERT_NE(course, nullptr);
  std::vector<std::string> names = {"splash-phone.png", "home-phone.png", "home-history-phone.png",
                                    "home-about-phone.png", "home-reset-phone.png", "reset-dialog-opening-phone.png",
                                    "reset-dialog-phone.png", "home-update-phone.png"};
  const std::size_t firstQuestion = names.size();
  for (const tools::Screen& screen : tools::questionScreens(course.get())) names.push_back(screen.name + "-phone.png");
  const std::size_t questions = names.size() - firstQuestion;
  ASSERT_GT(questions, 20u);
  const std::size_t rest = names.size(), fieldsAt = rest + 4;
  for (const char* name : {"chapter-results-1-phone.png", "chapter-results-177-phone.png", "results-phone.png",
                           "fixed-results-phone.png", "fields-sample-phone.png", "fields-sample-selected-phone.png",
                           "fields-sample-judged-phone.png", "fields-puzzle-phone.png",
                           "fields-puzzle-selected-phone.png", "fields-puzzle-judged-phone.png", "companions-phone.png",
                           "companions-zoomed-phone.png", "companions-text-phone.png", "companions-picture-phone.png",
                           "companions-girl-phone.png", "showcase-widgets-phone.png", "showcase-alert-phone.png",
                           "signup-1-phone.png", "signup-2-phone.png", "signup-3-phone.png", "signup-4-phone.png",
                           "signup-5-phone.png", "signup-1-address-phone.png", "picker-dept-phone.png",
                           "picker-level-phone.png", "picker-optin-phone.png", "picker-address-phone.png",
                           "share-phone.png", "info-phone.png", "info-registered-phone.png",
                           "info-parents-phone.png", "glossary-phone.png"})
    names.push_back(name);
  for (const tools::Screen& screen : tools::menuScreens(course.get())) names.push_back(screen.name + "-phone.png");
  // Twelve rows a sheet.
  const std::size_t screens = names.size(), sheets = (screens + 11) / 12;
  names.push_back("contact-sheet.png");
  for (std::size_t i = 2; i <= sheets; ++i) names.push_back("contact-sheet-" + std::to_string(i) + ".png");
  ASSERT_EQ(plain.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(plain[i], dir + "plain/" + names[i]);
  // The boxed screens are named and ordered as the plain ones, and the boxes change each.
  std::vector<std::size_t> boxedAt;  // in `plain`
  for (std::size_t i = 0; i < screens; ++i) {
    const std::string screen = names[i].substr(0, names[i].size() - std::string("-phone.png").size());
    if (tools::screenIsSelected(screen, o.screens)) boxedAt.push_back(i);
  }
  ASSERT_GT(boxedAt.size(), o.screens.size());
  ASSERT_EQ(boxed.size(), boxedAt.size() + (boxedAt.size() + 11) / 12);
  for (std::size_t j = 0; j < boxedAt.size(); ++j) {
    EXPECT_EQ(boxed[j], dir + "boxes/" + names[boxedAt[j]]);
    EXPECT_NE(decode(boxed[j]).rgba, decode(plain[boxedAt[j]]).rgba) << names[boxedAt[j]];
  }
  EXPECT_EQ(boxed[boxedAt.size()], dir + "boxes/contact-sheet.png");
  // The home screen is more than its background.
  const engine::DecodedImage home = decode(plain[1]);
  ASSERT_EQ(home.width, 960);
  ASSERT_EQ(home.height, 640);
  EXPECT_NE(home.rgba, std::vector<uint8_t>(home.rgba.size(), home.rgba[0]));
  // The questions are drawn over the home screen, each its own, and are not the results.
  const engine::DecodedImage question = decode(plain[firstQuestion]), next = decode(plain[firstQuestion + 1]),
                             results = decode(plain[rest]);
  EXPECT_EQ(question.width, 960);
  EXPECT_NE(question.rgba, std::vector<uint8_t>(question.rgba.size(), question.rgba[0]));
  EXPECT_NE(question.rgba, home.rgba);
  EXPECT_NE(question.rgba, next.rgba) << "judged right, it shows its feedback";
  EXPECT_NE(next.rgba, decode(plain[firstQuestion + 2]).rgba) << "right and wrong look apart";
  EXPECT_NE(question.rgba, results.rgba);
  // The field sample is not the home screen it was opened over, and selecting and judging its
  // fields shows.
  const engine::DecodedImage fields = decode(plain[fieldsAt]), selected = decode(plain[fieldsAt + 1]),
                             judged = decode(plain[fieldsAt + 2]);
  EXPECT_EQ(fields.width, 960);
  EXPECT_NE(fields.rgba, home.rgba);
  EXPECT_NE(fields.rgba, selected.rgba);
  EXPECT_NE(selected.rgba, judged.rgba);
  EXPECT_NE(decode(plain[fieldsAt + 3]).rgba, fields.rgba);
  // The companions sample is not the home screen either, and each state it is tapped into shows
  // differently from every other.
  std::vector<engine::DecodedImage> companions;
  for (std::size_t i = fieldsAt + 6; i < fieldsAt + 11; ++i) companions.push_back(decode(plain[i]));
  EXPECT_NE(companions[0].rgba, home.rgba);
  for (std::size_t i = 0; i < companions.size(); ++i)
    for (std::size_t j = i + 1; j < companions.size(); ++j)
      EXPECT_NE(companions[i].rgba, companions[j].rgba) << names[fieldsAt + 6 + i] << " and " << names[fieldsAt + 6 + j];
  // The reset dialog over the home screen, opening and open; the form with its address picker.
  const std::size_t dialogAt = 5, signupAt = fieldsAt + 13;
  EXPECT_NE(decode(plain[dialogAt + 1]).rgba, home.rgba);
  EXPECT_NE(decode(plain[dialogAt]).rgba, decode(plain[dialogAt + 1]).rgba) << "opening is not yet open";
  EXPECT_NE(decode(plain[signupAt]).rgba, home.rgba);
  EXPECT_NE(decode(plain[signupAt + 5]).rgba, decode(plain[signupAt]).rgba) << "the picker over the form";
  // Full sheets but the last, one column of tiles each.
  const engine::DecodedImage first = decode(plain[screens]), last = decode(plain.back());
  if (screens % 12 != 0) {
    EXPECT_GT(first.height, last.height);
  }
  EXPECT_LT(first.height, 12 * 400);
  EXPECT_EQ(first.width, last.width);
}

TEST_F(LayoutPreviewTest, AnUnknownSceneOrPresetWritesNothing) {
  for (auto [scene, device] : {std::pair{"no-such-scene", "tablet"}, {"baby", "no-such-device"}}) {
    tools::PreviewOptions o;
    o.contentRoot = LUMARET_CONTENT_DIR;
    o.outputDir = dir + "out";
    o.sceneName = scene;
    o.devices = {device};
    std::ostringstream err;
    EXPECT_TRUE(tools::runPreview(o, err).empty()) << scene << " " << device;
    EXPECT_NE(err.str(), "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "out/contact-sheet.png"));
}

}  // namespace

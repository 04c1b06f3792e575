// The desktop host's stand-ins for a device: the web view's place (drawn over the frame, taking
// the touches that begin on it), the back key, and what the dump reports of the platform.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/actions/Transitions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/DesktopPlatformBridge.h"
#include "engine/platform/RecordingPlatformBridge.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/desktop/HeadlessRunner.h"
#include "hosts/desktop/Script.h"
#include "hosts/desktop/WebViewPlace.h"
#include "tests/hosts/HostProgram.h"

using namespace engine;

namespace {

// Log lines while alive.
struct Logs {
  // The sink holds this object's address, so a Logs must stay where it was built and must not be
  // copied while it listens.
  Logs() { setLogSink([this](const std::string& l) { lines.push_back(l); }); }
  // Without this, the next line logged after the test would be written into a destroyed object.
  // The sink is emptied, not put back to an earlier one, so two Logs can't be nested.
  ~Logs() { setLogSink({}); }
  bool any(const std::string& part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// A desktop bridge of its own for each test (the built-in one keeps what earlier tests did),
// headless so that nothing starts a browser.
class DesktopHost : public ::testing::Test {
 protected:
  // The bridge is made headless before it becomes the shared one, so no code reaches it through
  // the shared pointer while it could still launch something.
  void SetUp() override {
    Director::reset();
    bridge.setHeadless(true);
    PlatformBridge::setShared(&bridge);
  }
  void TearDown() override {
    Director::reset();
    // The bridge is a member and dies with the fixture right after this, so the shared pointer
    // must let go of it first.
    PlatformBridge::setShared(nullptr);
  }
  // Runs script lines against the director; the exit status.
  int run(const std::string& script) {
    std::istringstream in(script);
    // Cleared for each script, so the err.str() printed by a failed check belongs to the last run
    // only.
    out.str("");
    err.str("");
    // Each call gets a new runner, while the director, the bridge and the clock carry over. A test
    // can therefore split one story over several calls and look at the scenes in between.
    host::HeadlessRunner runner(clock, {}, out, err);
    return runner.run(in);
  }
  // The caller owns the document and must delete it; items read out of it die with it.
  cJSON* dump() { return cJSON_Parse(host::HeadlessRunner::dumpJson().c_str()); }

  DesktopPlatformBridge bridge;
  ManualClock clock{1000};
  std::ostringstream out, err;
};

// --- the bridge ---------------------------------------------------------------------------------

TEST_F(DesktopHost, HeadlessNeverLaunchesWhateverTheSwitchSays) {
  // Headless wins over the switch but doesn't erase it: once headless is taken off below, the
  // switch set here shows through as true.
  bridge.setLaunchEnabled(true);
  EXPECT_FALSE(bridge.isLaunchEnabled());
  Logs logs;
  // The call still reports success when the address is only logged, so code that opens a page
  // behaves the same in a headless run.
  EXPECT_TRUE(bridge.openUrl("https://example.org/terms"));
  EXPECT_TRUE(logs.any("would open https://example.org/terms"));
  bridge.setHeadless(false);
  EXPECT_TRUE(bridge.isLaunchEnabled());
}

TEST_F(DesktopHost, TheWebViewKeepsItsBoxAndLastOpenableAddressAndOpensOncePerShow) {
  EXPECT_FALSE(bridge.webView());
  bridge.updateWebViewUrl("https://example.org/early");  // none shown: nothing kept or opened
  // This view gets two openable addresses. The first, /one, is opened; /two only replaces the
  // stored address.
  bridge.showWebView(288, 96, 672, 384);
  ASSERT_TRUE(bridge.webView());
  EXPECT_EQ(bridge.webView()->address, "");
  bridge.updateWebViewUrl("javascript:alert(1)");
  EXPECT_EQ(bridge.webView()->address, "") << "a refused address is not the page's";
  bridge.updateWebViewUrl("https://example.org/one");
  bridge.updateWebViewUrl("https://example.org/two");
  EXPECT_EQ(bridge.webView()->x, 288);
  EXPECT_EQ(bridge.webView()->y, 96);
  EXPECT_EQ(bridge.webView()->width, 672);
  EXPECT_EQ(bridge.webView()->height, 384);
  EXPECT_EQ(bridge.webView()->address, "https://example.org/two");
  // Refused after a good address too: the view keeps /two and isn't blanked.
  bridge.updateWebViewUrl("data:text/html,x");
  EXPECT_EQ(bridge.webView()->address, "https://example.org/two");

  bridge.removeWebView();
  EXPECT_FALSE(bridge.webView());
  // A new show may open once more, which is why the file address below reaches the opened list
  // although the first view had already used its turn.
  bridge.showWebView(0, 0, 10, 10);
  bridge.updateWebViewUrl("file:///data/info.html");
  // A direct openUrl is recorded whatever the view has opened; the mail address is turned down and
  // leaves no entry.
  EXPECT_TRUE(bridge.openUrl("https://example.org/terms"));
  EXPECT_FALSE(bridge.openUrl("mailto:a@example.org"));
  // In order of opening: /one from the first view, the file from the second, then the direct call.
  // Neither /early nor /two may appear.
  EXPECT_EQ(bridge.opened(), (std::vector<std::string>{"https://example.org/one", "file:///data/info.html",
                                                       "https://example.org/terms"}));
}

TEST_F(DesktopHost, CoversItsBoxEdgesIncludedAndNothingOnceRemoved) {
  bridge.showWebView(100, 50, 200, 100);
  // The box spans x 100 to 300 and y 50 to 150. Two opposite corners count as inside, while half a
  // unit beyond the left edge (99.5) or the bottom one (150.5) is already outside.
  const struct {
    float x, y;
    bool covered;
  } cases[] = {{100, 50, true},  {300, 150, true}, {200, 100, true}, {99.5f, 100, false},
               {200, 150.5f, false}, {200, 49, false}, {301, 60, false}};
  for (const auto& c : cases) EXPECT_EQ(bridge.webViewCovers(c.x, c.y), c.covered) << c.x << "," << c.y;
  bridge.removeWebView();
  EXPECT_FALSE(bridge.webViewCovers(200, 100));
}

TEST_F(DesktopHost, VibrationsAreCountedAndEachLogged) {
  Logs logs;
  for (int i = 0; i < 3; ++i) bridge.vibrate();
  EXPECT_EQ(bridge.vibrations(), 3);
  EXPECT_EQ(logs.lines.size(), 3u);
}

TEST_F(DesktopHost, EverySocialCallIsRecordedByItsArgumentNamesAndStillNotAvailable) {
  std::vector<SocialStatus> answers;
  // Holds answers by reference and is called later from the main loop, so both must live until
  // that tick has run.
  const auto answer = [&](const SocialAnswer& a) { answers.push_back(a.status); };
  bridge.social().logIn(true, answer);
  bridge.social().postOnWall({"H", "C", "M", "D", "https://lumaret.example/b.png", "https://lumaret.example/l"},
                             answer);
  bridge.social().tweet("T", "", answer);
  bridge.social().sendEmail("S", "<b>B</b>", {"a@lumaret.example", "b@lumaret.example"}, answer);
  EXPECT_TRUE(answers.empty()) << "answers come at the next tick";
  // A step of zero time is enough to deliver the answers; they wait for a tick, not for a delay.
  Director::instance().mainLoop(0);
  EXPECT_EQ(answers, std::vector<SocialStatus>(4, SocialStatus::NotAvailable));

  using Texts = std::vector<std::pair<std::string, std::string>>;
  const std::vector<SocialCall>& calls = bridge.socialCalls();
  ASSERT_EQ(calls.size(), 4u);
  // The calls keep the order they were made in, and each one's texts are name and value pairs in
  // argument order.
  EXPECT_EQ(calls[0].op, "logIn");
  EXPECT_EQ(calls[0].interactive, true);
  EXPECT_EQ(calls[1].op, "postOnWall");
  EXPECT_EQ(calls[1].texts, (Texts{{"heading", "H"},
                                   {"caption", "C"},
                                   {"message", "M"},
                                   {"description", "D"},
                                   {"badgeIconUrl", "https://lumaret.example/b.png"},
                                   {"linkUrl", "https://lumaret.example/l"}}));
  EXPECT_EQ(calls[2].op, "tweet");
  // An empty picture path is still listed, so a reader sees that the argument was given as empty.
  EXPECT_EQ(calls[2].texts, (Texts{{"message", "T"}, {"picturePath", ""}}));
  EXPECT_EQ(calls[3].op, "sendEmail");
  EXPECT_EQ(calls[3].texts, (Texts{{"subject", "S"}, {"htmlBody", "<b>B</b>"}}));
  // Recipients are kept apart from the texts because they are a list.
  EXPECT_EQ(calls[3].recipients, (std::vector<std::string>{"a@lumaret.example", "b@lumaret.example"}));
  // For the wall post and the tweet, recipients must be unset: the test is for presence, so even
  // an empty list would fail.
  for (std::size_t i : {1u, 2u}) EXPECT_FALSE(calls[i].interactive || calls[i].recipients) << calls[i].op;
}

// --- the dump -----------------------------------------------------------------------------------

TEST_F(DesktopHost, TheDumpListsThePlatformCumulatively) {
  // This view is removed and replaced before the dump. Its box must not show, yet the address it
  // opened must stay in the list.
  bridge.showWebView(288, 96, 672, 384);
  bridge.updateWebViewUrl("https://example.org/a?page=info");
  bridge.vibrate();
  bridge.showMessageBox("Merci", "Partagé");
  // The quotes in the message have to survive JSON escaping and parsing. The null callbacks show
  // that a share may be made without anyone waiting for its answer.
  bridge.social().tweet("T \"q\"", "p.png", nullptr);
  bridge.social().sendEmail("S", "H", {"r@lumaret.example"}, nullptr);
  bridge.social().logIn(false, nullptr);
  bridge.removeWebView();
  bridge.showWebView(1, 2, 3, 4);

  cJSON* doc = dump();
  ASSERT_NE(doc, nullptr) << host::HeadlessRunner::dumpJson();
  const cJSON* platform = cJSON_GetObjectItemCaseSensitive(doc, "platform");
  const cJSON* view = cJSON_GetObjectItemCaseSensitive(platform, "webView");
  EXPECT_EQ(hosttest::DumpReading::numbers(view, "box"), (std::vector<double>{1, 2, 3, 4}));
  // The second view was given no address, and the first one's must not leak into it.
  EXPECT_EQ(hosttest::DumpReading::text(view, "address"), "");
  const cJSON* opened = cJSON_GetObjectItemCaseSensitive(platform, "opened");
  // The opened list outlives the view that caused the entry.
  ASSERT_EQ(cJSON_GetArraySize(opened), 1);
  EXPECT_STREQ(cJSON_GetArrayItem(opened, 0)->valuestring, "https://example.org/a?page=info");
  EXPECT_EQ(hosttest::DumpReading::number(platform, "vibrations"), 1);
  const cJSON* message = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(platform, "messages"), 0);
  EXPECT_STREQ(cJSON_GetArrayItem(message, 0)->valuestring, "Merci");
  EXPECT_STREQ(cJSON_GetArrayItem(message, 1)->valuestring, "Partagé");

  const cJSON* social = cJSON_GetObjectItemCaseSensitive(platform, "social");
  ASSERT_EQ(cJSON_GetArraySize(social), 3);
  const cJSON* tweet = cJSON_GetArrayItem(social, 0);
  EXPECT_EQ(hosttest::DumpReading::text(tweet, "op"), "tweet");
  EXPECT_EQ(hosttest::DumpReading::text(tweet, "message"), "T \"q\"");
  EXPECT_EQ(hosttest::DumpReading::text(tweet, "picturePath"), "p.png");
  const cJSON* mail = cJSON_GetArrayItem(social, 1);
  EXPECT_EQ(hosttest::DumpReading::text(mail, "op"), "sendEmail");
  const cJSON* recipients = cJSON_GetObjectItemCaseSensitive(mail, "recipients");
  ASSERT_EQ(cJSON_GetArraySize(recipients), 1);
  EXPECT_STREQ(cJSON_GetArrayItem(recipients, 0)->valuestring, "r@lumaret.example");
  const cJSON* logIn = cJSON_GetArrayItem(social, 2);
  EXPECT_EQ(hosttest::DumpReading::text(logIn, "op"), "logIn");
  // A false flag has to be written out: cJSON_IsFalse also fails on a missing item, so leaving the
  // field off wouldn't pass.
  EXPECT_TRUE(cJSON_IsFalse(cJSON_GetObjectItemCaseSensitive(logIn, "interactive")));
  cJSON_Delete(doc);

  bridge.removeWebView();
  doc = dump();
  // The key must be present with a null value, since cJSON_IsNull is false for an absent item.
  EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(doc, "platform"), "webView")));
  cJSON_Delete(doc);
}

TEST_F(DesktopHost, AnotherBridgeDumpsAnEmptyPlatform) {
  RecordingPlatformBridge recording;
  PlatformBridge::setShared(&recording);
  recording.showWebView(1, 2, 3, 4);
  recording.vibrate();
  const std::string json = host::HeadlessRunner::dumpJson();
  // This bridge was given a view and a vibration, yet the dump shows neither: it reports only what
  // a desktop bridge recorded. The text match also pins the member names, their order and the
  // compact form.
  EXPECT_NE(json.find("\"platform\":{\"webView\":null,\"opened\":[],\"vibrations\":0,\"messages\":[],\"social\":[]}"),
            std::string::npos)
      << json;
}

// --- touches on the web view --------------------------------------------------------------------

// Counts the touch events that reach the scene.
struct Catcher : Layer {
  int began = 0, moved = 0, ended = 0;
  // Returning true claims the touch, which is what lets its moves and its end arrive here and be
  // counted.
  bool ccTouchBegan(Touch*, Event*) override {
    ++began;
    return true;
  }
  void ccTouchMoved(Touch*, Event*) override { ++moved; }
  void ccTouchEnded(Touch*, Event*) override { ++ended; }
};

TEST_F(DesktopHost, TouchesBegunInsideTheWebViewNeverReachTheScene) {
  Director& d = Director::instance();
  d.setFrameSize(Size(1024, 768));
  Scene* s = Scene::create();
  auto* catcher = createAutoreleased<Catcher>();
  s->addChild(catcher);
  d.runWithScene(s);
  d.mainLoop(0);
  catcher->registerTouches();
  // In script coordinates the box covers x 288 to 960 and y 96 to 480.
  bridge.showWebView(288, 96, 672, 384);  // y-down: rows 96 to 480

  // Where a touch begins decides for all of it. Begun in the box at 500, it stays hidden even when
  // dragged out to 100; begun at 100, it is delivered whole, even over the box. The tap at y 600
  // also guards the axis: counted from the bottom it would be 768 - 600 = 168, inside the box, and
  // would be swallowed.
  const struct {
    const char* script;
    int began, moved, ended;
  } cases[] = {
      {"tap 500 300\n", 0, 0, 0},
      {"tap 100 300\n", 1, 0, 1},
      {"tap 500 600\n", 1, 0, 1},  // below the box: y is counted from the top
      {"down 500 300\nmove 100 300\nup 100 300\n", 0, 0, 0},
      {"down 100 300\nmove 500 300\nup 500 300\n", 1, 1, 1},
      // The next touch after a held one decides afresh.
      {"down 500 300\nup 500 300\ntap 100 300\n", 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The same catcher serves all rows, so its counts start again from zero for each.
    catcher->began = catcher->moved = catcher->ended = 0;
    ASSERT_EQ(run(c.script), 0) << err.str();
    EXPECT_EQ(catcher->began, c.began);
    EXPECT_EQ(catcher->moved, c.moved);
    EXPECT_EQ(catcher->ended, c.ended);
  }

  bridge.removeWebView();
  catcher->began = 0;
  // The same tap as in the first row, which the view had swallowed.
  ASSERT_EQ(run("tap 500 300\n"), 0);
  EXPECT_EQ(catcher->began, 1) << "nothing in the way once it is gone";
}

// --- the back key -------------------------------------------------------------------------------

TEST(BackCommand, ParsesAsTheBackKeyWithoutArguments) {
  host::ScriptCommand c;
  std::string error;
  ASSERT_TRUE(host::parseScriptLine("back", c, error)) << error;
  EXPECT_EQ(c.kind, host::ScriptCommand::Kind::Back);
  // A trailing word is refused, not ignored, and the message names the command.
  EXPECT_FALSE(host::parseScriptLine("back home", c, error));
  EXPECT_EQ(error, "back wants no arguments");
}

TEST_F(DesktopHost, BackPopsWhileAScenesRemainsBelowAndNeverTheLast) {
  Director& d = Director::instance();
  Scene* home = Scene::create();
  Scene* page = Scene::create();
  d.runWithScene(home);
  d.pushScene(page);
  // The pushed scene becomes the running one when the director draws, so the check needs this
  // frame first.
  d.drawScene();
  ASSERT_EQ(d.getRunningScene(), page);

  ASSERT_EQ(run("back\n"), 0) << err.str();
  EXPECT_EQ(d.getRunningScene(), home);
  EXPECT_EQ(d.getSceneCount(), 1u);
  // Two more backs with only home left: it stays the running scene, and the director isn't ended
  // either.
  ASSERT_EQ(run("back\nback\n"), 0) << err.str();
  EXPECT_EQ(d.getRunningScene(), home);
  EXPECT_FALSE(d.isEnded());
}

TEST_F(DesktopHost, BackWaitsForASceneChangeToEnd) {
  Director& d = Director::instance();
  Scene* home = Scene::create();
  // The test keeps its own reference, so the page can still be asked whether it runs after it has
  // been popped.
  RefPtr<Scene> page = Scene::create();
  d.runWithScene(home);
  d.drawScene();
  // The fade lasts one second, so after the single frame below the change is still under way.
  d.pushScene(TransitionFade::create(1, page.get()));
  d.drawScene();
  // Popped now, the page would stay entered on no stack.
  ASSERT_EQ(run("back\n"), 0) << err.str();
  // The back was dropped without an error: both scenes are still on the stack.
  EXPECT_EQ(d.getSceneCount(), 2u);
  // 1.5 seconds outlast the one-second fade, so the page itself is now the running scene and the
  // next back is obeyed.
  ASSERT_EQ(run("advance 1.5\n"), 0);
  ASSERT_EQ(d.getRunningScene(), page);
  ASSERT_EQ(run("back\n"), 0);
  EXPECT_EQ(d.getRunningScene(), home);
  // The page has truly left, which is what a pop in the middle of the fade would have broken.
  EXPECT_FALSE(page->isRunning());
}

// --- the web view's place -----------------------------------------------------------------------

TEST_F(DesktopHost, ThePlaceIsDrawnLastInTheBoxOnlyWhileShown) {
  Director& d = Director::instance();
  d.setFrameSize(Size(1024, 768));
  Scene* s = Scene::create();
  s->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
  d.runWithScene(s);
  d.drawScene();
  host::WebViewPlace place;
  d.setOverlayPainter(place.painter());

  // The baseline: how many draw calls the scene makes while no view is shown. The painter is
  // already set, so this also covers an overlay with nothing to draw.
  RecordingRenderer plain;
  d.drawTo(plain);
  const std::size_t sceneCalls = plain.calls().size();

  bridge.showWebView(288, 96, 672, 384);
  RecordingRenderer shown;
  d.drawTo(shown);
  // With calls counted from zero, index sceneCalls is the first one made after the scene's own.
  // This check keeps the lookup below within the list.
  ASSERT_GT(shown.calls().size(), sceneCalls);
  // The panel first after the scene, in y-up space: rows 96 to 480 from the top are 288 to 672.
  const Rect panel = shown.calls()[sceneCalls].bounds();
  // The bridge's box counts y from the top and the renderer from the bottom: 768 - 96 - 384 = 288
  // is the panel's lower edge.
  EXPECT_EQ(panel.origin, Vec2(288, 768 - 96 - 384));
  EXPECT_EQ(panel.size, Size(672, 384));

  bridge.removeWebView();
  RecordingRenderer gone;
  d.drawTo(gone);
  // Back to the baseline count exactly, so nothing of the panel lingers after the view is removed.
  EXPECT_EQ(gone.calls().size(), sceneCalls);
  // The painter came from the local place, so it is taken off the director before that object goes
  // out of scope.
  d.setOverlayPainter({});
}

TEST_F(DesktopHost, TheAddressIsCutAtThePanelsEdge) {
  // Where no offscreen renderer can be made, the test is skipped and not failed.
  std::unique_ptr<SdlRenderer> r = SdlRenderer::createOffscreen(400, 200);
  if (!r) GTEST_SKIP() << "no offscreen renderer";
  r->setClearColor(Color4B(0, 0, 0, 255));
  // Two hundred wide letters can't fit in a panel 120 wide, so uncut text would run far past its
  // right edge.
  DesktopWebView view{50, 40, 120, 60, "https://lumaret.example/" + std::string(200, 'W')};
  host::WebViewPlace place;
  r->beginFrame(Size(400, 200));
  // Drawn straight from a view made by hand; neither the bridge nor the director takes part.
  place.draw(*r, view, Size(400, 200));
  r->endFrame();
  const std::vector<uint8_t> px = r->readPixels();
  ASSERT_EQ(px.size(), std::size_t(400 * 200 * 4));
  // Four bytes a pixel, 400 pixels a row, the top row first. Pixel (50, 70) starts at byte (70 *
  // 400 + 50) * 4 = 112200.
  const auto at = [&](int x, int y) {  // top-left rows
    const uint8_t* p = &px[(std::size_t(y) * 400 + std::size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
  };
  EXPECT_EQ(at(50, 70), host::WebViewPlace::kBorder);
  // The panel starts at x 50 and is 120 wide, so its last column is 50 + 120 - 1 = 169. The border
  // lies inside the box, not around it.
  EXPECT_EQ(at(169, 70), host::WebViewPlace::kBorder);
  EXPECT_EQ(at(100, 40), host::WebViewPlace::kBorder);
  // The last row is 99, so row 95 is inside the lower border and below the line of text: plain
  // panel colour.
  EXPECT_EQ(at(100, 95), host::WebViewPlace::kPanel);
  bool text = false;
  // One pixel in row 55 that differs from the panel is enough; the letters' exact shapes depend on
  // the font and aren't checked.
  for (int x = 60; x < 160; ++x) text = text || at(x, 55) != host::WebViewPlace::kPanel;
  EXPECT_TRUE(text) << "the address shows in the panel";
  // Everything right of the panel must still be the clear colour. Every third pixel is sampled,
  // and ASSERT stops at the first stray one instead of reporting hundreds.
  for (int x = 171; x < 400; x += 3)
    for (int y = 30; y < 110; y += 3) ASSERT_EQ(at(x, y), Color4B(0, 0, 0, 255)) << x << "," << y;
  place.clear();
}

// --- the shipped program ------------------------------------------------------------------------

class DesktopProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  // The dumps of `out`, one a line, parsed; the caller deletes them.
  static std::vector<cJSON*> dumps(const std::string& out) {
    // A line that doesn't parse as JSON is skipped, so callers check the number of dumps before
    // they index into them.
    std::vector<cJSON*> all;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (cJSON* doc = cJSON_Parse(line.c_str())) all.push_back(doc);
    return all;
  }
  static std::string topClass(const cJSON* doc) {
    const cJSON* scene = cJSON_GetObjectItemCaseSensitive(doc, "scene");
    // Looks only at the scene's first child, which is where these tests expect the screen's own
    // layer.
    const cJSON* layer = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(scene, "children"), 0);
    return hosttest::DumpReading::text(layer, "class");
  }
};

TEST_F(DesktopProgram, TheDumpHasAnEmptyPlatformAtHomeAndBackPopsOnlyWhatIsAbove) {
  // Four dumps: home at the start, home again after a back with nothing below it, the levels menu,
  // and home once back has popped the menu. The advances give each scene change time to finish.
  const hosttest::RunResult r = run("advance 3\ndump\nback\ndump\nopen levels\nadvance 1\ndump\nback\nadvance 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<cJSON*> docs = dumps(r.out);
  ASSERT_EQ(docs.size(), 4u) << r.out;
  const cJSON* platform = cJSON_GetObjectItemCaseSensitive(docs[0], "platform");
  EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItemCaseSensitive(platform, "webView")));
  for (const char* list : {"opened", "messages", "social"}) {
    const cJSON* items = cJSON_GetObjectItemCaseSensitive(platform, list);
    // The list must be there and be empty; a missing key fails the array test.
    EXPECT_TRUE(cJSON_IsArray(items) && cJSON_GetArraySize(items) == 0) << list;
  }
  EXPECT_EQ(hosttest::DumpReading::number(platform, "vibrations"), 0);
  EXPECT_EQ(topClass(docs[0]), "Home");
  EXPECT_EQ(topClass(docs[1]), "Home") << "back on the last scene does nothing";
  EXPECT_EQ(topClass(docs[2]), "PreschoolLevelsMenu");
  EXPECT_EQ(topClass(docs[3]), "Home");
  for (cJSON* d : docs) cJSON_Delete(d);
}


// The pages and shares through the program: the web view's place and address in the dump, the
// back button taking it away, a launch payload on a phone, and the shares' calls and box.
TEST_F(DesktopProgram, PagesShowTheirWebViewAndSharesReachThePlugIn) {
  // Two ways to reach a page: a command given at home, and a launch payload that opens it with no
  // command in the script.
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string script;
    std::vector<int> box;  // empty: none shown at the first dump
    std::string page;
  } cases[] = {
      {"GoToInfo on the tablet", {"--device", "tablet"}, "advance 3\ncommand GoToInfo\nadvance 1\ndump\n",
       {307, 115, 716, 460}, "info"},
      {"a payload on the phone", {"--device", "phone", "--notification", "'{\"element\":\"verbes\"}'"},
       "advance 3\nadvance 1\ndump\n", {172, 0, 748, 640}, "verbes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each script ends with its own dump, taken while the page shows. The tap on the back button
    // and a second dump are appended here.
    const hosttest::RunResult r = run(c.script + "tap navigation:back back\nadvance 1\ndump\n", c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<cJSON*> docs = dumps(r.out);
    ASSERT_EQ(docs.size(), 2u) << r.out;
    const cJSON* platform = cJSON_GetObjectItemCaseSensitive(docs[0], "platform");
    const cJSON* view = cJSON_GetObjectItemCaseSensitive(platform, "webView");
    // A null or missing view stops the test here, before the box and address are read from it.
    ASSERT_TRUE(cJSON_IsObject(view)) << r.out;
    const cJSON* box = cJSON_GetObjectItemCaseSensitive(view, "box");
    ASSERT_EQ(cJSON_GetArraySize(box), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cJSON_GetArrayItem(box, i)->valueint, c.box[std::size_t(i)]) << i;
    const std::string address = hosttest::DumpReading::text(view, "address");
    // Only the path with the app name and the page field are checked, so other query fields may
    // change freely.
    EXPECT_NE(address.find("/V3/appdata/?app=Pebblet&"), std::string::npos) << address;
    EXPECT_NE(address.find("&page=" + c.page), std::string::npos) << address;
    EXPECT_EQ(topClass(docs[0]), "PreschoolInfoCat");
    // The back button takes the web view away with the page.
    EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(docs[1], "platform"),
                                                             "webView")));
    EXPECT_EQ(topClass(docs[1]), "Home");
    for (cJSON* d : docs) cJSON_Delete(d);
  }

  const hosttest::RunResult r =
      run("advance 3\ncommand ShareFacebook\ncommand ShareTwitter\ncommand ShareMail\nadvance 0.1\ndump\n",
          {"--device", "tablet"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<cJSON*> docs = dumps(r.out);
  ASSERT_EQ(docs.size(), 1u) << r.out;
  const cJSON* platform = cJSON_GetObjectItemCaseSensitive(docs[0], "platform");
  std::vector<std::string> ops;
  const cJSON* call = nullptr;
  cJSON_ArrayForEach(call, cJSON_GetObjectItemCaseSensitive(platform, "social")) ops.push_back(hosttest::DumpReading::text(call, "op"));
  // Three commands make four calls: the Facebook share logs in first and then posts, while the
  // tweet and the mail go out directly.
  EXPECT_EQ(ops, (std::vector<std::string>{"logIn", "postOnWall", "tweet", "sendEmail"}));
  // The box's two texts are stored as a pair, read here at index 0 and 1. They belong to the
  // Facebook share, the first command given.
  const cJSON* box = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(platform, "messages"), 0);
  ASSERT_TRUE(cJSON_IsArray(box)) << r.out;
  EXPECT_STREQ(cJSON_GetArrayItem(box, 0)->valuestring, "Partagé sur Facebook.");
  EXPECT_STREQ(cJSON_GetArrayItem(box, 1)->valuestring, "Merci beaucoup !");
  for (cJSON* d : docs) cJSON_Delete(d);
}

}  // namespace

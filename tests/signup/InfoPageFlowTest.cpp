// The information pages on the shipped content, through the recording bridge: when the web
// view shows and goes (only on top, after the enter transition, removed before every press and
// every pop), the buttons a registered user sees, the way to the parents page and back, the
// sign-up form and its return, and the commands and payloads that open pages.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/UserDefault.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/platform/RecordingPlatformBridge.h"
#include "engine/scene/Director.h"
#include "hosts/desktop/HostOptions.h"
#include "source/shell/Application.h"
#include "source/shell/KivoDirector.h"
#include "source/shell/KivoLayer.h"
#include "source/shell/ServiceSettings.h"
#include "source/signup/KivoForms.h"
#include "source/signup/PreschoolInfoCat.h"
#include "source/timer/Home.h"
#include "source/widgets/KivoButton.h"
#include "tools/ToolSession.h"
#include "tools/standin/Standin.h"

using engine::Director;
using engine::RecordingPlatformBridge;
using engine::UserDefault;
using Op = engine::RecordingPlatformBridge::Op;

namespace {

// Drives the whole application through a tools::Session and judges it by the calls logged on the
// recording bridge and by the page found in the running scene. boot() starts a session at Home
// with an empty log, open() or a direct push brings up a page, and advance() steps time, so a
// check before an advance sees what happens at once and a check after it what waits for a
// transition. The sign-up suite adds a local server, since its form sends a real request. The
// bridge, the director and the settings are reached through shared access, so what one step leaves
// there is seen by the next.
const std::string kCerts = LUMARET_STANDIN_CERTS_DIR;

class InfoPages : public ::testing::Test {
 protected:
  void SetUp() override { boot("tablet"); }
  void TearDown() override { session.reset(); }

  // May be called again within a test, to give each case of a loop its own session.
  void boot(const host::DevicePreset& preset) {
    // Ends the old session first; the assignment alone would build the new one while the old was
    // still alive.
    session.reset();
    session = std::make_unique<tools::Session>(LUMARET_CONTENT_DIR, false);
    ASSERT_TRUE(session->ok()) << session->error();
    session->launch(preset, "fr");
    tools::Screen home;
    home.kind = tools::Screen::Kind::Home;
    std::string error;
    ASSERT_TRUE(session->show(home, error)) << error;
    // Drops what was logged on the way to Home, so that the tests count from an empty log.
    bridge()->clearCalls();
  }
  void boot(const char* preset) { boot(*host::findDevicePreset(preset)); }

  static RecordingPlatformBridge* bridge() {
    return dynamic_cast<RecordingPlatformBridge*>(&engine::PlatformBridge::shared());
  }
  // Keeps the order of the calls and leaves out other operations, so a test can compare the whole
  // sequence.
  static std::vector<Op> webCalls() {
    std::vector<Op> out;
    for (const auto& c : bridge()->calls())
      if (c.op == Op::ShowWebView || c.op == Op::UpdateWebViewUrl || c.op == Op::RemoveWebView) out.push_back(c.op);
    return out;
  }
  // Null when no scene runs or when the running one holds no information page under that tag, as
  // at Home or under the form.
  static PreschoolInfoCat* runningPage() {
    engine::Scene* scene = Director::instance().getRunningScene();
    return scene ? dynamic_cast<PreschoolInfoCat*>(scene->getChildByTag(PreschoolInfoCat::kLayerTag)) : nullptr;
  }
  static bool shows(const signup::WebViewRect& r) {
    // The last show call stays in the log after a removal, so the view must also be up at this
    // moment. The rectangles are whole numbers, which floats of this size hold exactly.
    const auto* shown = bridge()->last(Op::ShowWebView);
    return bridge()->isWebViewShown() && shown && shown->x == float(r.x) && shown->y == float(r.y) &&
           shown->width == float(r.width) && shown->height == float(r.height);
  }
  // Half a second lets the enter transition end. A failure is noted without stopping and the
  // result may be null, so callers assert on it.
  PreschoolInfoCat* open(const char* command) {
    EXPECT_TRUE(Application::runCommand(command, nullptr));
    session->advance(0.5);
    return runningPage();
  }

  std::unique_ptr<tools::Session> session;
};

TEST_F(InfoPages, TheWebViewIsRemovedShownThenAddressedOnceThePageIsOnTop) {
  ASSERT_TRUE(Application::runCommand("GoToInfo", nullptr));
  EXPECT_TRUE(webCalls().empty()) << "nothing before the page has entered";
  // A single frame is enough for the page to enter and make all three calls.
  session->advance(1.0 / 60);
  EXPECT_EQ(webCalls(), (std::vector<Op>{Op::RemoveWebView, Op::ShowWebView, Op::UpdateWebViewUrl}));
  // On 1024 x 768: 0.3 * 1024 = 307.2, 0.15 * 768 = 115.2, 0.7 * 1024 = 716.8 and 0.6 * 768 =
  // 460.8, each cut to a whole number.
  EXPECT_TRUE(shows({307, 115, 716, 460}));
  EXPECT_TRUE(bridge()->last(Op::UpdateWebViewUrl)->address.ends_with("&page=info"));
  PreschoolInfoCat* page = runningPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getPageName(), "info");
  EXPECT_STREQ(page->className(), "PreschoolInfoCat");
  // The page sync it started lets go of itself once its moment has passed.
  session->advance(0.1);
}

TEST_F(InfoPages, EveryPresetPlacesTheViewByItsOwnRule) {
  std::vector<host::DevicePreset> presets = host::devicePresets();
  // Stands last in the list, so the tablet flag checked after the loop is the one this phone left.
  presets.push_back({"phone-1100", 1100, 700, 320, "a phone of 1100 x 700"});
  for (const host::DevicePreset& preset : presets) {
    SCOPED_TRACE(preset.name);
    boot(preset);
    // Read after boot(), since the flag follows the preset just launched.
    const bool tablet = Application::kivoEngineIsTablet != 0;
    for (const char* command : {"GoToInfo", "GoToGlossary"}) {
      PreschoolInfoCat* page = open(command);
      ASSERT_NE(page, nullptr);
      // Taken from the same function the page relies on, so this checks that the page passes its
      // name and screen on rightly; InfoPageTest checks the numbers themselves.
      const signup::WebViewRect expected =
          signup::webViewRect(tablet, page->getPageName(), double(preset.width), double(preset.height));
      EXPECT_TRUE(shows(expected)) << command;
      EXPECT_EQ(page->getWebViewRect(), expected);
      // No button lies under the view, which would take its touches.
      const float height = float(preset.height);
      // The view counts y from the top and the nodes from the bottom, so its lower edge is turned
      // over: for 115 + 460 on a height of 768 that is 768 - 575 = 193.
      const engine::Rect view(float(expected.x), height - float(expected.y + expected.height), float(expected.width),
                              float(expected.height));
      for (engine::Node* child : page->getChildren()) {
        auto* button = dynamic_cast<KivoButton*>(child);
        if (!button) continue;
        const engine::Rect box = button->worldBoundingBox();
        EXPECT_FALSE(box.intersectsRect(view))
            << button->layoutElementName();
      }
      // Back to Home, so the second page does not open on top of the first.
      Application::operationGoHome();
      session->advance(0.5);
    }
  }
  // The phone of 1100 x 700, as the table of the rule gives it.
  EXPECT_EQ(Application::kivoEngineIsTablet, 0);
  // 0.14 * 1100 = 154, 0.78 * 1100 = 858 and 0.75 * 700 = 525.
  EXPECT_EQ(signup::webViewRect(false, "info", 1100, 700), (signup::WebViewRect{154, 0, 858, 525}));
}

TEST_F(InfoPages, ASignUpButtonUntilRegisteredAndTheParentsButtonAlways) {
  const struct {
    const char* page;
    int registered;  // -1: never stored
    const char* signup;  // null: none
  } cases[] = {{"info", -1, "moreform"}, {"info", 0, "moreform"},    {"info", 1, nullptr},
               {"parents", -1, "moreform2"}, {"parents", 0, "moreform2"}, {"parents", 1, nullptr},
               {"glossary", 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.registered));
    // The parents case with -1 follows one that stored 1, so the table relies on boot() starting
    // without the stored number.
    boot("tablet");
    // Stored before the page is made, because the choice of buttons depends on it.
    if (c.registered >= 0) UserDefault::instance().setIntegerForKey(PreschoolInfoCat::kRegisteredKey, c.registered);
    Application::pushNavigationScene(PreschoolInfoCat::scene(c.page), Application::NavigationTransition::None);
    session->advance(0.5);
    PreschoolInfoCat* page = runningPage();
    ASSERT_NE(page, nullptr);
    KivoButton* signup = page->getButton(PreschoolInfoCat::kSignupTag);
    if (c.signup) {
      ASSERT_NE(signup, nullptr);
      // The element differs by page, "moreform" on info and "moreform2" on parents, while the tag
      // is the same.
      EXPECT_EQ(signup->layoutElementName(), c.signup);
    } else {
      EXPECT_EQ(signup, nullptr);
    }
    KivoButton* parents = page->getButton(PreschoolInfoCat::kParentsTag);
    // The glossary is the exception: it has neither a parents button nor a sign-up button, only
    // the way back.
    EXPECT_EQ(parents != nullptr, std::string(c.page) != "glossary");
    ASSERT_NE(page->getButton(PreschoolInfoCat::kBackTag), nullptr);
    EXPECT_EQ(page->getButton(PreschoolInfoCat::kBackTag)->layoutElementName(), "back");
  }
}

TEST_F(InfoPages, EveryPressRemovesTheWebViewBeforeItsAction) {
  for (const char* name : {"back", "qback", "moreform", "moreform2", "parents", "backhome", "catalog", "nothing"}) {
    SCOPED_TRACE(name);
    // Some of these names leave the page, so each one gets a new session.
    boot("tablet");
    PreschoolInfoCat* page = open("GoToInfo");
    ASSERT_NE(page, nullptr);
    // Opening the page logged a removal of its own, which could pass for the one the press must
    // make.
    bridge()->clearCalls();
    page->touchFinished(name, nullptr, nullptr);
    ASSERT_FALSE(bridge()->calls().empty());
    // The first call of all, so whatever else the action asks of the bridge comes after the view
    // is gone.
    EXPECT_EQ(bridge()->calls().front().op, Op::RemoveWebView);
    EXPECT_FALSE(bridge()->isWebViewShown());
  }
}

TEST_F(InfoPages, ATapOnTheParentsButtonOpensTheParentsPageAndBackShowsInfoAgain) {
  PreschoolInfoCat* info = open("GoToInfo");
  ASSERT_NE(info, nullptr);
  // Kept to compare once the page is back on top.
  const signup::WebViewRect infoRect = info->getWebViewRect();
  const std::string infoAddress = info->getAddress();
  KivoButton* parents = info->getButton(PreschoolInfoCat::kParentsTag);
  ASSERT_NE(parents, nullptr);
  const engine::Rect box = parents->worldBoundingBox();
  // Sent through the director at the button's centre, so finding the button under the finger is
  // tested too, unlike the direct touchFinished calls elsewhere.
  Director::instance().dispatchTouch(engine::TouchPhase::Began, {box.midX(), box.midY()});
  Director::instance().dispatchTouch(engine::TouchPhase::Ended, {box.midX(), box.midY()});
  session->advance(0.5);
  PreschoolInfoCat* page = runningPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getPageName(), "parents");
  EXPECT_TRUE(bridge()->webViewUrl().ends_with("&page=parents"));
  // Home, info and parents.
  EXPECT_EQ(KivoDirector::getSceneCount(), 3u);

  page->touchFinished("back", nullptr, nullptr);
  session->advance(0.2);
  EXPECT_FALSE(bridge()->isWebViewShown()) << "not while the page turns";
  session->advance(0.5);
  // The same object as before: info stayed on the stack under parents and was not made anew.
  EXPECT_EQ(runningPage(), info);
  EXPECT_TRUE(shows(infoRect));
  EXPECT_EQ(bridge()->webViewUrl(), infoAddress);
}

TEST_F(InfoPages, GoingHomeFromParentsOverInfoLeavesNoWebView) {
  PreschoolInfoCat* info = open("GoToInfo");
  ASSERT_NE(info, nullptr);
  info->touchFinished("parents", nullptr, nullptr);
  session->advance(0.5);
  ASSERT_TRUE(bridge()->isWebViewShown());
  bridge()->clearCalls();
  ASSERT_TRUE(Application::runCommand("GoHome", nullptr));
  // The pop itself lets go of the view, before the scenes switch.
  EXPECT_EQ(webCalls(), std::vector<Op>{Op::RemoveWebView});
  session->advance(1);
  EXPECT_FALSE(bridge()->isWebViewShown());
  // Info is passed on the way down and must not bring its view up again, not even for a moment.
  EXPECT_EQ(bridge()->count(Op::ShowWebView), 0u);
  EXPECT_EQ(KivoDirector::getSceneCount(), 1u);
}

// A layer that counts the pops' calls.
struct Finishing : KivoLayer {
  // The answer haveWillFinish() gives, set by the test before the layer is pushed.
  bool answers = false;
  int finished = 0;
  bool haveWillFinish() override { return answers; }
  void willFinish() override { ++finished; }
};

TEST_F(InfoPages, APopCallsWillFinishOnlyOnLayersThatAnswerTrue) {
  ASSERT_NE(open("GoToInfo"), nullptr);
  bridge()->clearCalls();
  ASSERT_TRUE(KivoDirector::popScene());
  EXPECT_EQ(webCalls(), std::vector<Op>{Op::RemoveWebView}) << "before the scenes switch";
  // Lets the pop's transition end before the next scene is pushed.
  session->advance(0.5);

  for (const bool answers : {false, true}) {
    auto* layer = engine::createAutoreleased<Finishing>();
    ASSERT_NE(layer, nullptr);
    layer->answers = answers;
    // Keeps the layer alive whatever the pop does to its scene, so that `finished` can still be
    // read.
    engine::RefPtr<Finishing> kept(layer);
    Application::pushNavigationScene(KivoLayer::sceneWith(layer), Application::NavigationTransition::None);
    session->advance(0.5);
    ASSERT_TRUE(KivoDirector::popScene());
    // Checked before time advances, so the call must come from within popScene() itself.
    EXPECT_EQ(layer->finished, answers ? 1 : 0);
    session->advance(0.5);
  }
}

TEST_F(InfoPages, BackWithNoSceneBelowDoesNothing) {
  // Takes the place of Home instead of going over it, which leaves the page as the only scene.
  Director::instance().replaceScene(PreschoolInfoCat::scene("glossary"));
  session->advance(0.5);
  PreschoolInfoCat* page = runningPage();
  ASSERT_NE(page, nullptr);
  page->touchFinished("back", nullptr, nullptr);
  session->advance(1);
  // Popping the last scene must not end the director either.
  EXPECT_FALSE(Director::instance().isEnded());
  EXPECT_EQ(runningPage(), page);
}

TEST_F(InfoPages, TheSignUpButtonPushesTheFormAndItsReturnRebuildsThePage) {
  PreschoolInfoCat* info = open("GoToInfo");
  ASSERT_NE(info, nullptr);
  info->touchFinished("moreform", nullptr, nullptr);
  session->advance(0.5);
  engine::Scene* scene = Director::instance().getRunningScene();
  // The cast gives null if something other than the form holds this tag, and the assertion then
  // stops the test.
  auto* form = scene ? dynamic_cast<KivoForms*>(scene->getChildByTag(1)) : nullptr;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->getKind(), 4);
  EXPECT_EQ(form->getValue(), 5);
  EXPECT_FALSE(bridge()->isWebViewShown());

  // From here the log holds only what cancelling the form causes.
  bridge()->clearCalls();
  form->touchFinished("cancel", nullptr, nullptr);
  // The call-back runs under the form still on top: the native page only.
  EXPECT_EQ(bridge()->count(Op::ShowWebView), 0u);
  session->advance(1);
  // The same page object returns; only when it is on top again does its view show.
  EXPECT_EQ(runningPage(), info);
  EXPECT_TRUE(bridge()->isWebViewShown());
  EXPECT_TRUE(bridge()->webViewUrl().ends_with("&page=info"));
}

TEST_F(InfoPages, CommandsAndPayloadsOpenTheirPages) {
  const struct {
    const char* command;  // or, with "{", a payload
    const char* page;     // null: no page, no bridge call
  } cases[] = {{"GoToInfo", "info"},
               {"GoToGlossary", "glossary"},
               {"GoToInfoExpressions", "expressions"},
               {"GoToInfoVerbes", "verbes"},
               {"GoToAgenda", "agenda"},
               {"GoToIntro", "intro"},
               {"GoToCatalog", "catalog"},
               {R"({"element":"info"})", "info"},
               {R"({"element":"expressions"})", "expressions"},
               {R"({"element":"verbes"})", "verbes"},
               {R"({"element":"catalog"})", "catalog"},
               {R"({"element":"Info"})", nullptr},
               {R"({"element":"link","link":"https://lumaret.example/"})", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    boot("phone");
    // A leading brace marks a notification payload; the rest are commands by name.
    if (c.command[0] == '{') {
      // Both members are set by hand, as a start from a notification would leave them, before the
      // redirection reads them.
      Application::isRanByNotification = true;
      Application::notificationPayload = std::string(c.command);
      Application::loadNotificationRedirection();
    } else {
      ASSERT_TRUE(Application::runCommand(c.command, nullptr));
    }
    session->advance(0.5);
    PreschoolInfoCat* page = runningPage();
    // "Info" fails because element names are compared exactly. The link entry must open no page
    // and make no bridge call at all, so its address goes nowhere by this path.
    if (!c.page) {
      EXPECT_EQ(page, nullptr);
      EXPECT_TRUE(bridge()->calls().empty());
      continue;
    }
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPageName(), c.page);
    EXPECT_TRUE(bridge()->webViewUrl().ends_with(std::string("&page=") + c.page)) << bridge()->webViewUrl();
  }
}

class InfoPagesSignUp : public InfoPages {
 protected:
  static void SetUpTestSuite() {
    standin::Options o;
    // The server gets the same pass the application's settings give, so the two agree.
    o.pass = ServiceSettings::pass();
    server_ = new standin::Server(o);
    std::string error;
    if (!server_->start(error)) {
      delete server_;
      // Left null on failure, so that the assertion in SetUp() stops each test before it uses the
      // server.
      server_ = nullptr;
      FAIL() << error;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server_, nullptr);
    InfoPages::SetUp();
    ServiceSettings::setServicesBase(server_->baseUrl());
    // Lets the client accept the local server's certificate. The file name is joined to kCerts as
    // it stands, without a separator.
    engine::HttpClient::shared().setCaFile(kCerts + "ca.pem");
  }
  void TearDown() override {
    // The client and the settings are shared beyond this test, so both are put back before the
    // session ends.
    engine::HttpClient::shared().reset();
    engine::HttpClient::shared().setCaFile("");
    ServiceSettings::reset();
    InfoPages::TearDown();
  }
  // Static because one server serves the whole suite; made in SetUpTestSuite() and deleted in
  // TearDownTestSuite().
  static standin::Server* server_;
};
standin::Server* InfoPagesSignUp::server_ = nullptr;

TEST_F(InfoPagesSignUp, AfterASignUpTheSignUpButtonIsGone) {
  PreschoolInfoCat* info = open("GoToInfo");
  ASSERT_NE(info, nullptr);
  // The button must be there first, or its absence at the end would prove nothing.
  ASSERT_NE(info->getButton(PreschoolInfoCat::kSignupTag), nullptr);
  info->touchFinished("moreform", nullptr, nullptr);
  session->advance(0.5);
  auto* form = dynamic_cast<KivoForms*>(Director::instance().getRunningScene()->getChildByTag(1));
  ASSERT_NE(form, nullptr);
  form->getField(KivoForms::kFirstNameTag)->setText("Marie");
  form->getField(KivoForms::kLastNameTag)->setText("Dupont");
  form->getField(KivoForms::kEmailTag)->setText("marie@example.fr");
  form->touchFinished("submit", nullptr, nullptr);
  // The answer comes from a real server in real time, which advance() does not move. The loop
  // therefore steps frames, sleeps a little for the reply to arrive, and gives up after five
  // seconds.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (runningPage() != info && std::chrono::steady_clock::now() < limit) {
    session->advance(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(runningPage(), info);
  // The page is already the running one; this lets its transition end and its view come up.
  session->advance(0.5);
  EXPECT_EQ(UserDefault::instance().getIntegerForKey(PreschoolInfoCat::kRegisteredKey), 1);
  EXPECT_EQ(info->getButton(PreschoolInfoCat::kSignupTag), nullptr);
  EXPECT_NE(info->getButton(PreschoolInfoCat::kParentsTag), nullptr);
  EXPECT_TRUE(bridge()->isWebViewShown());
}

}  // namespace

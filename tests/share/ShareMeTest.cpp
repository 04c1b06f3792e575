// The share page, the three shares read from the share dictionary, the plug-in's events and
// vibration: on content of the test's own (the dictionary's faults) and on the shipped content.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/platform/RecordingPlatformBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "hosts/desktop/HostOptions.h"
#include "source/share/ShareMe.h"
#include "source/share/Vibrate.h"
#include "source/shell/Application.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/widgets/KivoMenuButton.h"
#include "support/AppFixture.h"
#include "tools/ToolSession.h"

using namespace engine;
using Lines = std::vector<std::string>;
using BridgeOp = RecordingPlatformBridge::Op;
using SocialOp = RecordingSocialPlugin::Op;

namespace {

// The ten keys with texts of their own, each naming its key.
std::string fullDictionary(const std::string& tweetImage = "pic.png") {
  std::string body;
  for (const char* key : {"Facebook-Heading", "Facebook-Caption", "Facebook-Message", "Facebook-Description",
                          "Facebook-BadgeIcon", "Facebook-DeepLinkUrl", "Tweet-Message", "Mail-Subject", "Mail-Html"})
    body += std::string("<key>") + key + "</key><string>text of " + key + "</string>";
  // The picture name is kept out of the loop because it has to name a file, or be empty, for the
  // picture tests; the other nine values only need to be told apart.
  return body + "<key>Tweet-Image</key><string>" + tweetImage + "</string>";
}

// A menu overlay that writes down what the screens ask of it.
class RecordingMenu : public CollegeMenu {
 public:
  // Both overrides note the call and then pass it on, so the real overlay still changes state
  // while a test reads the order of the requests.
  void switchView(bool flag) override {
    calls.push_back(std::string("switchView:") + (flag ? "on" : "off"));
    CollegeMenu::switchView(flag);
  }
  void showBackButton(bool flag) override {
    calls.push_back(std::string("showBackButton:") + (flag ? "on" : "off"));
    CollegeMenu::showBackButton(flag);
  }
  std::vector<std::string> calls;
};

class ShareTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Director::instance().setFrameSize(Size(1024, 768));
    Application::classifyDevice(Size(1024, 768), 160);
    Application::applySearchPaths();
    // The bridge goes in after the device setup and before any test body, so whatever a test makes
    // the program ask of the platform is recorded.
    PlatformBridge::setShared(&bridge);
    setLogSink([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it is removed before the fixture's line list can go.
    setLogSink({});
    AppTest::TearDown();
    // The shared bridge is cleared last: screens that leave during the base TearDown() can still
    // reach it, and afterwards nothing points to a member of a destroyed fixture.
    PlatformBridge::setShared(nullptr);
  }

  RecordingSocialPlugin& social() { return bridge.recordingSocial(); }
  void writeShare(const std::string& body) { writeContent("universal/Share.plist", plist(body)); }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0f / 60);
  }
  Lines takeLines() {
    Lines l;
    // The swap hands over the collected lines and leaves the list empty, so the next call returns
    // only what was logged in between.
    l.swap(logLines);
    return l;
  }
  static std::size_t sceneCount() { return Director::instance().getSceneCount(); }
  // The share layer of the running scene, or null.
  static ShareMe* runningShareMe() {
    Scene* scene = Director::instance().getRunningScene();
    // The cast gives null when the tagged child is of another type, so a non-null result proves
    // that the running scene carries a share page.
    return scene ? dynamic_cast<ShareMe*>(scene->getChildByTag(ShareMe::kLayerTag)) : nullptr;
  }
  // Opens the share page as "ShareApp" does over one plain scene and lets it enter.
  ShareMe* openPage() {
    // The plain scene is pushed only on an empty stack. A second openPage() therefore stacks
    // another page over the first, which the test of two pages relies on.
    if (sceneCount() == 0) Director::instance().pushScene(Scene::create());
    // One frame makes the plain scene the running one; the frame after the command lets the pushed
    // page enter and register for events.
    frames();
    Application::operationShareApp();
    frames();
    return runningShareMe();
  }
  std::vector<SocialOp> socialOps() {
    std::vector<SocialOp> ops;
    for (const auto& call : social().calls()) ops.push_back(call.op);
    return ops;
  }

  // A bridge of the fixture's own starts each test with no recorded calls and no pending requests.
  RecordingPlatformBridge bridge;
  Lines logLines;
};

// --- the commands and the payloads ----------------------------------------------------------

struct EntryCase {
  const char* name;
  const char* command;  // run as a bound button runs it; null: `payload` redirects instead
  const char* payload;
  bool opensPage;
  // The plug-in calls expected, in order; empty when the entry opens the page or does nothing.
  std::vector<SocialOp> social;
  // The expected number of message boxes. It is also compared with the total of bridge calls, so a
  // call of any other kind fails the case.
  std::size_t boxes;
};

// GoogleTest finds this overload by the argument's type and prints the case name in a failure
// instead of the struct's bytes.
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class ShareEntries : public ShareTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ShareEntries, EachOpensThePageOrSharesAndNothingElse) {
  const EntryCase& c = GetParam();
  writeShare(fullDictionary());
  Director::instance().pushScene(Scene::create());
  frames();
  // Lines logged while the scene was set up are thrown away, so the page case can compare the log
  // exactly.
  takeLines();
  if (c.command) {
    ASSERT_TRUE(Application::runCommand(c.command, nullptr));
  } else {
    // The payload path has two inputs, the flag that a notification started the program and the
    // JSON text; both are set before the redirection runs.
    Application::isRanByNotification = true;
    Application::notificationPayload = c.payload;
    Application::loadNotificationRedirection();
  }
  frames();
  // The page is pushed over the plain scene, which gives two scenes on the stack. A direct share
  // leaves the one scene running.
  EXPECT_EQ(sceneCount(), c.opensPage ? 2u : 1u);
  EXPECT_EQ(runningShareMe() != nullptr, c.opensPage);
  if (c.opensPage) {
    EXPECT_EQ(takeLines(), Lines{"share app"});
  }
  EXPECT_EQ(socialOps(), c.social);
  EXPECT_EQ(bridge.count(BridgeOp::MessageBox), c.boxes);
  EXPECT_EQ(bridge.calls().size(), c.boxes) << "no other bridge call";
}

// Facebook alone expects a box, and two plug-in calls, because it signs in before it posts. The
// link payload is the counter-case: it must open no page, share nothing and, by the total of
// bridge calls, ask nothing of the platform.
INSTANTIATE_TEST_SUITE_P(
    Table, ShareEntries,
    ::testing::Values(
        EntryCase{"ShareApp", "ShareApp", nullptr, true, {}, 0},
        EntryCase{"ShareFacebook", "ShareFacebook", nullptr, false, {SocialOp::LogIn, SocialOp::PostOnWall}, 1},
        EntryCase{"ShareTwitter", "ShareTwitter", nullptr, false, {SocialOp::Tweet}, 0},
        EntryCase{"ShareMail", "ShareMail", nullptr, false, {SocialOp::SendEmail}, 0},
        EntryCase{"sharePayload", nullptr, R"({"element":"share"})", true, {}, 0},
        EntryCase{"linkPayload", nullptr, R"({"element":"link","link":"https://lumaret.example/x"})", false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the shares -----------------------------------------------------------------------------

TEST_F(ShareTest, FacebookSignsInPostsTheSixTextsInOrderAndThanksBeforeThePostAnswers) {
  writeShare(fullDictionary());
  ShareMe::operationShareOn(ShareMe::kFacebook);
  // The post is sent straight after the log-in request without waiting for its answer, so both
  // calls are recorded before either has been answered.
  ASSERT_EQ(socialOps(), (std::vector<SocialOp>{SocialOp::LogIn, SocialOp::PostOnWall}));
  EXPECT_TRUE(social().calls()[0].interactive);
  // Index 0 is the log-in and index 1 the post. Each value names its own key, so two swapped
  // fields would show.
  const WallPost& post = social().calls()[1].post;
  EXPECT_EQ(post.heading, "text of Facebook-Heading");
  EXPECT_EQ(post.caption, "text of Facebook-Caption");
  EXPECT_EQ(post.message, "text of Facebook-Message");
  EXPECT_EQ(post.description, "text of Facebook-Description");
  EXPECT_EQ(post.badgeIconUrl, "text of Facebook-BadgeIcon");
  EXPECT_EQ(post.linkUrl, "text of Facebook-DeepLinkUrl");
  // The box is up while both requests still wait for their answers.
  EXPECT_EQ(social().pendingCount(), 2u);
  const auto* box = bridge.last(BridgeOp::MessageBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title, "Partagé sur Facebook.");
  EXPECT_EQ(box->text, "Merci beaucoup !");
}

TEST_F(ShareTest, TheThankYouBoxStaysTheOnlyOneWhenThePluginAnswersFailed) {
  writeShare(fullDictionary());
  ShareMe::operationShareOn(ShareMe::kFacebook);
  takeLines();
  // Requests are answered oldest first: the first failure goes to the log-in and the second to the
  // post, which is why the log lines below come in that order.
  ASSERT_TRUE(social().answerNext({SocialStatus::Failed, "no session"}));
  ASSERT_TRUE(social().answerNext({SocialStatus::Failed, "refused"}));
  frames();
  // The box was shown when the share was sent. Failed answers add a log line each, but neither a
  // second box nor a correction of the first.
  EXPECT_EQ(bridge.count(BridgeOp::MessageBox), 1u);
  EXPECT_EQ(bridge.calls().size(), 1u);
  EXPECT_EQ(takeLines(), (Lines{"share: facebook log-in failed (no session)", "share: facebook post failed (refused)"}));
}

TEST_F(ShareTest, TwitterAndMailPassTheirTextsAndMailNamesNoRecipient) {
  // The empty picture name also keeps the log quiet, so the last check can demand that no line was
  // written at all.
  writeShare(fullDictionary(""));
  ShareMe::operationShareOn(ShareMe::kTwitter);
  ShareMe::operationShareOn(ShareMe::kMail);
  ASSERT_EQ(socialOps(), (std::vector<SocialOp>{SocialOp::Tweet, SocialOp::SendEmail}));
  EXPECT_EQ(social().calls()[0].message, "text of Tweet-Message");
  EXPECT_EQ(social().calls()[0].picturePath, "") << "an empty picture name attaches none";
  EXPECT_EQ(social().calls()[1].subject, "text of Mail-Subject");
  EXPECT_EQ(social().calls()[1].htmlBody, "text of Mail-Html");
  EXPECT_TRUE(social().calls()[1].recipients.empty());
  EXPECT_EQ(bridge.calls().size(), 0u) << "no box but Facebook's";
  EXPECT_TRUE(takeLines().empty());
}

TEST_F(ShareTest, TargetsOtherThanTheThreeDoNothingNotEvenRead) {
  writeShare(fullDictionary());
  // The values lie outside the three targets, among them both ends of int.
  for (int target : {0, 4, -1, INT_MIN, INT_MAX}) ShareMe::operationShareOn(target);
  EXPECT_TRUE(social().calls().empty());
  EXPECT_TRUE(bridge.calls().empty());
  EXPECT_TRUE(takeLines().empty());
}

// A share dictionary that cannot be read skips the share: no plug-in call, no box, one line.
struct DictionaryCase {
  const char* name;
  const char* bytes;  // null: no file
};

void PrintTo(const DictionaryCase& c, std::ostream* out) { *out << c.name; }

class UnreadableDictionary : public ShareTest, public ::testing::WithParamInterface<DictionaryCase> {};

TEST_P(UnreadableDictionary, SkipsEveryShareWithOneLine) {
  const DictionaryCase& c = GetParam();
  // A null leaves the file out while an empty text writes a file of no bytes; the two are
  // different cases.
  if (c.bytes) writeContent("universal/Share.plist", c.bytes);
  for (int target : {ShareMe::kFacebook, ShareMe::kTwitter, ShareMe::kMail}) {
    // Clearing the log for each target makes the count below mean one line per share, not one for
    // the whole loop.
    takeLines();
    ShareMe::operationShareOn(target);
    EXPECT_EQ(takeLines().size(), 1u) << target;
    // A failed read leaves no dictionary behind, so the next target cannot share texts from an
    // earlier one.
    EXPECT_EQ(ShareMe::social.get(), nullptr);
  }
  frames();
  EXPECT_TRUE(social().calls().empty());
  EXPECT_TRUE(bridge.calls().empty());
}

// The cases run from no file at all, through bytes that do not parse, to lists that parse but have
// an array or a string at the root, where no key can be looked up.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableDictionary,
    ::testing::Values(DictionaryCase{"noFile", nullptr}, DictionaryCase{"emptyFile", ""},
                      DictionaryCase{"broken", "<?xml version=\"1.0\"?><plist><dict><key>Tweet-Message"},
                      DictionaryCase{"notAPlist", "Tweet-Message = bonjour"},
                      DictionaryCase{"arrayRoot", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
                      DictionaryCase{"stringRoot", "<plist version=\"1.0\"><string>Tweet-Message</string></plist>"},
                      DictionaryCase{"truncatedBinary", "bplist00\xd1\x01\x02"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareTest, MissingKeysAndValuesThatAreNoTextReadEmpty) {
  // The values are a number, a dictionary, an array, a boolean and data. They must read like a
  // missing key, as empty text, and not be converted: the 5 does not become "5". The keys not
  // listed here cover the plain missing case.
  writeShare("<key>Facebook-Heading</key><integer>5</integer><key>Facebook-Caption</key><dict/>"
             "<key>Facebook-Message</key><array><string>m</string></array><key>Facebook-Description</key><true/>"
             "<key>Tweet-Image</key><data>cGljLnBuZw==</data>");
  for (int target : {ShareMe::kFacebook, ShareMe::kTwitter, ShareMe::kMail}) ShareMe::operationShareOn(target);
  // The dictionary itself is readable, so all three shares go ahead with empty texts. That differs
  // from an unreadable file, which stops them.
  ASSERT_EQ(socialOps(), (std::vector<SocialOp>{SocialOp::LogIn, SocialOp::PostOnWall, SocialOp::Tweet,
                                                SocialOp::SendEmail}));
  const WallPost& post = social().calls()[1].post;
  for (const std::string* text : {&post.heading, &post.caption, &post.message, &post.description, &post.badgeIconUrl,
                                  &post.linkUrl})
    EXPECT_EQ(*text, "");
  EXPECT_EQ(social().calls()[2].message, "");
  EXPECT_EQ(social().calls()[2].picturePath, "");
  EXPECT_EQ(social().calls()[3].subject, "");
  EXPECT_EQ(social().calls()[3].htmlBody, "");
  EXPECT_EQ(bridge.count(BridgeOp::MessageBox), 1u) << "the thank-you box all the same";
}

TEST_F(ShareTest, TheDictionaryIsReadAfreshAtEveryShare) {
  writeShare(fullDictionary());
  ShareMe::operationShareOn(ShareMe::kTwitter);
  // The file is overwritten between two shares without a reload call, so the second tweet can only
  // carry the new text if the share reads the file again.
  writeShare("<key>Tweet-Message</key><string>second</string>");
  ShareMe::operationShareOn(ShareMe::kTwitter);
  ::unlink((content + "universal/Share.plist").c_str());
  ShareMe::operationShareOn(ShareMe::kTwitter);
  // The third share finds no file and makes no call, which leaves the count at two.
  ASSERT_EQ(social().calls().size(), 2u);
  EXPECT_EQ(social().calls()[0].message, "text of Tweet-Message");
  EXPECT_EQ(social().calls()[1].message, "second");
  EXPECT_EQ(ShareMe::social.get(), nullptr) << "the texts of a file that has gone are not kept";
}

// "Tweet-Image" attaches a picture only when it is a bare file name the search paths find.
struct PictureCase {
  const char* name;
  std::string value;
  // The expected path without the content root; the test puts the root in front before it
  // compares.
  std::string attached;  // below the content root; empty: none
  bool logged;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class TweetPicture : public ShareTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(TweetPicture, IsAttachedOnlyWhenABareNameFindsAFile) {
  const PictureCase& c = GetParam();
  // Files are laid out so that the refused names would lead somewhere: "../x" from the search
  // folder reaches the file at the content root, and "sub/pic.png" exists too. A refusal therefore
  // comes from the form of the name and not from a missing file.
  writeContent("universal/pic.png", "picture");
  writeContent("universal/sub/pic.png", "picture");
  writeContent("x", "above the search folders");
  writeContent("universal/folder/inside", "a folder named like a picture");
  // Absolute names are given as the content root spells them.
  std::string value = c.value;
  // "ROOT/" is five characters long. The content path ends in a separator, so the rest is appended
  // directly, and the case becomes an absolute name of a file that does exist.
  if (value.rfind("ROOT/", 0) == 0) value = content + value.substr(5);
  writeShare(fullDictionary(value));
  takeLines();
  ShareMe::operationShareOn(ShareMe::kTwitter);
  ASSERT_EQ(social().calls().size(), 1u);
  EXPECT_EQ(social().calls()[0].message, "text of Tweet-Message") << "the tweet goes out either way";
  EXPECT_EQ(social().calls()[0].picturePath, c.attached.empty() ? "" : content + c.attached);
  // An empty name means no picture was wanted and passes silently; a name that is refused or not
  // found leaves one line.
  EXPECT_EQ(takeLines().size(), c.logged ? 1u : 0u);
}

// "folder" is a bare name that does exist but is a directory, so being found is not enough: it has
// to be a file. In "backslash" the value holds a single backslash, which is refused like a slash.
INSTANTIATE_TEST_SUITE_P(
    Table, TweetPicture,
    ::testing::Values(PictureCase{"found", "pic.png", "universal/pic.png", false},
                      PictureCase{"empty", "", "", false},
                      PictureCase{"parent", "../x", "", true},
                      PictureCase{"subfolder", "sub/pic.png", "", true},
                      PictureCase{"absolute", "ROOT/universal/pic.png", "", true},
                      PictureCase{"backslash", "sub\\pic.png", "", true},
                      PictureCase{"dotDot", "..", "", true},
                      PictureCase{"folder", "folder", "", true},
                      PictureCase{"missing", "nothing.png", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the page -------------------------------------------------------------------------------

TEST_F(ShareTest, ThePageIsAnEmptyLayerThatTurnsTheOverlayOffAndTakesTheEvents) {
  // The RefPtr keeps the autoreleased menu alive, so its calls can still be read after the frames
  // that openPage() runs.
  RefPtr<RecordingMenu> menu = createAutoreleased<RecordingMenu>();
  Director::instance().setNotificationNode(menu.get());
  ShareMe* page = openPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getChildrenCount(), 0u);
  EXPECT_EQ(page->getZOrder(), 0);
  // The exact list also shows that the page asks nothing about the back button.
  EXPECT_EQ(menu->calls, std::vector<std::string>{"switchView:off"});
  // The cast gives the address of the page's listener part, which is the pointer the plug-in
  // holds.
  EXPECT_EQ(social().eventListener(), static_cast<SocialEventListener*>(page));
  EXPECT_TRUE(bridge.calls().empty());
}

TEST_F(ShareTest, APostedPhotosAnswerShowsItsCodeAndText) {
  ShareMe* page = openPage();
  ASSERT_NE(page, nullptr);
  // emitEvent() returns true when a listener was there to receive the event, so the assertion
  // separates an event that was not delivered from one that was ignored.
  ASSERT_TRUE(social().emitEvent([](SocialEventListener& l) { l.fbPostPhotoCallback(404, "x"); }));
  // The lowest int checks that the code is printed with its sign and all its digits; the empty
  // text must still bring up a box.
  ASSERT_TRUE(social().emitEvent([](SocialEventListener& l) { l.fbPostPhotoCallback(INT_MIN, ""); }));
  ASSERT_EQ(bridge.count(BridgeOp::MessageBox), 2u);
  EXPECT_EQ(bridge.calls()[0].title, "Response Code = 404");
  EXPECT_EQ(bridge.calls()[0].text, "x");
  EXPECT_EQ(bridge.calls()[1].title, "Response Code = -2147483648");
}

struct PhotoCase {
  const char* name;
  std::string path;  // "ROOT/": the shipped content
  // Whether the picture can be read. The sprite is added in either case, but without a texture and
  // with no width when this is false.
  bool loads;
};

void PrintTo(const PhotoCase& c, std::ostream* out) { *out << c.name; }

class UserPhoto : public ShareTest, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(UserPhoto, IsShownFromItsTopLeftCornerAtTheCentreOfThePage) {
  const PhotoCase& c = GetParam();
  std::string path = c.path;
  // These cases use the shipped content folder and not the fixture's own, because a real picture
  // is needed for the texture to load.
  if (path.rfind("ROOT/", 0) == 0) path = LUMARET_CONTENT_DIR + path.substr(5);
  ShareMe* page = openPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(social().emitEvent([&](SocialEventListener& l) { l.fbUserPhotoCallback(path); }));
  ASSERT_EQ(social().calls().size(), 1u);
  // The page does not load the picture itself: it asks the plug-in for a sprite made from the
  // path, and the path arrives unchanged.
  EXPECT_EQ(social().calls()[0].op, SocialOp::SpriteFromPhoto);
  EXPECT_EQ(social().calls()[0].path, path);
  ASSERT_EQ(page->getChildrenCount(), 1u);
  auto* photo = dynamic_cast<Sprite*>(page->getChildren()[0]);
  ASSERT_NE(photo, nullptr);
  // Anchor (0, 1) is the top left corner. With the position at the middle of the 1024 x 768
  // screen, the photo extends right and down from the centre and is not centred on it.
  EXPECT_EQ(photo->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(photo->getPosition(), Vec2(512, 384));
  EXPECT_EQ(photo->getTexture() != nullptr, c.loads);
  EXPECT_EQ(photo->getContentSize().width > 0, c.loads);
}

// A missing file, a file that is no picture and an empty path all end the same way: an empty
// sprite on the page and no crash.
INSTANTIATE_TEST_SUITE_P(Table, UserPhoto,
                         ::testing::Values(PhotoCase{"picture", "ROOT/universal/logo.png", true},
                                           PhotoCase{"missing", "ROOT/universal/no-such-photo.png", false},
                                           PhotoCase{"notAPicture", "ROOT/universal/Share.plist", false},
                                           PhotoCase{"empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareTest, TheOtherEventsAndTouchFinishedChangeNothing) {
  ShareMe* page = openPage();
  ASSERT_NE(page, nullptr);
  const std::vector<std::function<void(SocialEventListener&)>> events = {
      [](SocialEventListener& l) { l.fbSessionCallback(1); },
      [](SocialEventListener& l) { l.fbMessageCallback(1, "message"); },
      [](SocialEventListener& l) { l.fbPageLikeCallback(1); },
      [](SocialEventListener& l) { l.fbSendRequestCallback(1); },
      [](SocialEventListener& l) { l.fbIncomingRequestCallback(1); },
  };
  // True means that the page did receive the event, so the unchanged state below is its own doing
  // and not a lost delivery.
  for (const auto& event : events) EXPECT_TRUE(social().emitEvent(event));
  // The null arguments are part of the check: the page must not follow them.
  page->touchFinished("share", nullptr, nullptr);
  EXPECT_EQ(page->getChildrenCount(), 0u);
  EXPECT_TRUE(bridge.calls().empty());
  EXPECT_TRUE(social().calls().empty());
  EXPECT_EQ(runningShareMe(), page);
}

// Run in the sanitizer build too: a page that has gone must not be reached.
TEST_F(ShareTest, AnEventAfterThePageLeftReachesNothing) {
  // Still alive (held here) but off the stack, then gone.
  RefPtr<ShareMe> page = openPage();
  ASSERT_NE(page, nullptr);
  KivoDirector::popScene();
  frames(2);
  // The first pass has the page off the stack but still held by the RefPtr, so only its leaving
  // can have removed it as listener. The second pass runs after its destruction.
  for (bool alive : {true, false}) {
    if (!alive) {
      page = nullptr;
      // Dropping the reference may not be enough while the pool still holds one; draining it
      // releases that too.
      AutoreleasePool::current().drain();
    }
    EXPECT_EQ(social().eventListener(), nullptr) << alive;
    EXPECT_FALSE(social().emitEvent([](SocialEventListener& l) { l.fbUserPhotoCallback(""); })) << alive;
    EXPECT_FALSE(social().emitEvent([](SocialEventListener& l) { l.fbPostPhotoCallback(500, "late"); })) << alive;
  }
  EXPECT_TRUE(bridge.calls().empty());
  EXPECT_TRUE(social().calls().empty());
}

TEST_F(ShareTest, APageDestroyedWithoutLeavingIsNotReachedEither) {
  ASSERT_NE(openPage(), nullptr);
  // The whole stack goes at once, as when the director is torn down.
  Director::reset();
  AutoreleasePool::current().drain();
  // The listener must be gone even though the page was never popped: the plug-in must not keep a
  // pointer to a destroyed page.
  EXPECT_EQ(social().eventListener(), nullptr);
  EXPECT_FALSE(social().emitEvent([](SocialEventListener& l) { l.fbPostPhotoCallback(500, "late"); }));
  EXPECT_TRUE(bridge.calls().empty());
}

TEST_F(ShareTest, APageLeavingDoesNotCutOffThePageBelowThatComesBack) {
  ShareMe* first = openPage();
  ASSERT_NE(first, nullptr);
  // The second page replaces the first as listener, since the plug-in holds one at a time.
  ShareMe* second = openPage();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  EXPECT_EQ(social().eventListener(), static_cast<SocialEventListener*>(second));
  KivoDirector::popScene();
  frames(2);
  EXPECT_EQ(runningShareMe(), first);
  // Whatever the order in which one page leaves and the other comes back, the first must end up
  // registered. This works because a removal takes effect only for the listener that is currently
  // set.
  EXPECT_EQ(social().eventListener(), static_cast<SocialEventListener*>(first));
}

// --- the plug-in's listener on its own -------------------------------------------------------

struct CountingListener : SocialEventListener {
  // One event is enough for these checks; the other callbacks keep the base's own bodies.
  void fbSessionCallback(int status) override { sessions.push_back(status); }
  std::vector<int> sessions;
};

TEST(SocialListener, IsHeldWithoutOwningAndOnlyItsOwnRemovalStopsIt) {
  RecordingSocialPlugin plugin;
  EXPECT_FALSE(plugin.emitEvent([](SocialEventListener& l) { l.fbSessionCallback(1); })) << "none set";
  CountingListener kept;
  plugin.setEventListener(&kept);
  {
    auto gone = std::make_unique<CountingListener>();
    // Setting a listener replaces the one before it, so from here on "kept" is no longer
    // registered and its removal below must not touch the new one.
    plugin.setEventListener(gone.get());
    plugin.removeEventListener(&kept);  // not the one set: changes nothing
    EXPECT_EQ(plugin.eventListener(), gone.get());
    EXPECT_TRUE(plugin.emitEvent([](SocialEventListener& l) { l.fbSessionCallback(2); }));
    EXPECT_EQ(gone->sessions, std::vector<int>{2});
  }
  // Leaving the block destroyed the listener while it was still registered. The plug-in must
  // notice this by itself, or the next event would call into freed memory.
  EXPECT_EQ(plugin.eventListener(), nullptr) << "destroyed without removing itself";
  EXPECT_FALSE(plugin.emitEvent([](SocialEventListener& l) { l.fbSessionCallback(3); }));
  // A copy is a listener of its own: the plug-in keeps sending to the original only.
  plugin.setEventListener(&kept);
  {
    // Copying a listener must not copy its registration: neither removing the copy nor destroying
    // it at the end of the block may unset the original.
    CountingListener copy = kept;
    plugin.removeEventListener(&copy);
    EXPECT_EQ(plugin.eventListener(), &kept);
  }
  EXPECT_EQ(plugin.eventListener(), &kept);
  plugin.removeEventListener(&kept);
  EXPECT_EQ(plugin.eventListener(), nullptr);
  // The only event that was delivered went to the other listener, so this one must have received
  // nothing.
  EXPECT_TRUE(kept.sessions.empty());
}

// --- vibration ------------------------------------------------------------------------------

TEST_F(ShareTest, VibrateAsksTheBridgeOnceACall) {
  Vibrate::vibrate();
  Vibrate::vibrate();
  EXPECT_EQ(bridge.count(BridgeOp::Vibrate), 2u);
  // The total equals the number of vibrations, so nothing else was asked of the bridge.
  EXPECT_EQ(bridge.calls().size(), 2u);
}

// --- the shipped content --------------------------------------------------------------------

TEST(ShippedShare, TheShippedTextsAreAllThereAndPointToOurOwnAddresses) {
  tools::Session session(LUMARET_CONTENT_DIR, false);
  ASSERT_TRUE(session.ok()) << session.error();
  for (const char* preset : {"tablet", "phone"}) {
    session.launch(*host::findDevicePreset(preset), "fr");
    // The session installs its own bridge, so the recorder is fetched from the shared one. The
    // cast to a reference throws if it is of another type, which fails the test at once.
    auto& bridge = dynamic_cast<RecordingPlatformBridge&>(PlatformBridge::shared());
    // Calls made during the launch are dropped, and so are those of the preset before, so the
    // indices below count from the first share.
    bridge.clearCalls();
    bridge.recordingSocial().clearCalls();
    for (int target : {ShareMe::kFacebook, ShareMe::kTwitter, ShareMe::kMail}) ShareMe::operationShareOn(target);
    const auto& calls = bridge.recordingSocial().calls();
    // Log-in, post, tweet and mail make four calls, at indices 0 to 3; the checks below rely on
    // these positions.
    ASSERT_EQ(calls.size(), 4u) << preset;
    const WallPost& post = calls[1].post;
    for (const std::string* text : {&post.heading, &post.caption, &post.message, &post.description,
                                    &calls[2].message, &calls[3].subject, &calls[3].htmlBody})
      EXPECT_FALSE(text->empty()) << preset;
    // rfind() with position 0 can match only at the very start, so this tests the beginning of the
    // address and not a match somewhere inside it.
    for (const std::string* address : {&post.badgeIconUrl, &post.linkUrl})
      EXPECT_EQ(address->rfind("https://lumaret.example/", 0), 0u) << *address;
    const std::string& picture = calls[2].picturePath;
    ASSERT_FALSE(picture.empty()) << "the shipped tweet carries a picture of the content";
    // The path must be absolute, already resolved through the search paths, and the file must
    // exist for both presets.
    EXPECT_EQ(picture.front(), '/');
    EXPECT_TRUE(FileUtils::instance().isFileExist(picture)) << picture;
    EXPECT_EQ(bridge.count(RecordingPlatformBridge::Op::MessageBox), 1u);
  }
}

}  // namespace

/*
 * Checks how the JNI bridge and its social plug-in behave in a process without a Java VM, along
 * with two pure conversions that need none. The fixture catches log lines and resets the Director
 * around each test, so a test can make a request, count the lines and then run the scheduler by
 * hand to deliver delayed answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "hosts/android/JavaVm.h"
#include "hosts/android/JniPlatformBridge.h"

namespace android {
namespace {

struct IntCase {
  float value;
  jint expected;
};

// Converting a float outside the int range is undefined in C++, so such values must be clamped
// first. 2147483520 is the largest float below 2^31 and must pass unchanged, while 3e9 becomes the
// largest jint. NaN becomes 0, as in Java's own cast.
TEST(JniPlatformBridge, TruncatesWebViewCoordinatesWithoutOverflow) {
  const float inf = std::numeric_limits<float>::infinity();
  const IntCase cases[] = {
      {10.9f, 10},  {-10.9f, -10}, {-0.5f, 0}, {0.0f, 0},
      {2147483520.0f, 2147483520}, {3e9f, std::numeric_limits<jint>::max()},
      {inf, std::numeric_limits<jint>::max()}, {-3e9f, std::numeric_limits<jint>::min()},
      {-inf, std::numeric_limits<jint>::min()}, {std::nanf(""), 0},
  };
  for (const IntCase& c : cases)
    EXPECT_EQ(JniPlatformBridge::toJavaInt(c.value), c.expected) << "value " << c.value;
}

// Before the library is loaded by a VM (or in a host without one) every request must be a
// logged no-op, and the social plug-in must still answer.
class BridgeWithoutVm : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the test body be skipped, so no test runs its checks with a VM
    // present.
    ASSERT_EQ(javaVM(), nullptr);
    engine::Director::reset();
    engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be removed before the fixture is destroyed.
    engine::setLogSink({});
    engine::Director::reset();
  }
  std::vector<std::string> lines;
  JniPlatformBridge& bridge = JniPlatformBridge::instance();
};

TEST_F(BridgeWithoutVm, EveryRequestLogsOneLineAndDoesNothing) {
  EXPECT_FALSE(bridge.openUrl("https://example.org/terms?token=secret"));
  bridge.showWebView(1, 2, 3, 4);
  bridge.updateWebViewUrl("https://example.org");
  bridge.removeWebView();
  bridge.vibrate();
  // One line per request, five in all. The word in the first address's query must not show up in
  // any of them.
  ASSERT_EQ(lines.size(), 5u);
  for (const std::string& line : lines) {
    EXPECT_NE(line.find("no Java virtual machine"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

TEST_F(BridgeWithoutVm, RefusedAddressesNeverGetAsFarAsJava) {
  EXPECT_FALSE(bridge.openUrl("javascript:alert(1)"));
  bridge.updateWebViewUrl("data:text/html,x");
  // One "refused" line per call shows that the address is rejected before the bridge looks for a
  // VM.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("refused"), std::string::npos) << lines[1];
}

TEST_F(BridgeWithoutVm, MessageBoxFallsBackToTheLog) {
  bridge.showMessageBox("Uwaga", "Brak sieci");
  ASSERT_FALSE(lines.empty());
  // Only the last line is compared, so other lines may come before it.
  EXPECT_EQ(lines.back(), "message box: Uwaga: Brak sieci");
}

TEST_F(BridgeWithoutVm, SocialRequestsAnswerNotAvailableOnTheNextTick) {
  std::vector<engine::SocialStatus> answers;
  auto record = [&](const engine::SocialAnswer& a) { answers.push_back(a.status); };
  engine::SocialPlugin& social = bridge.social();
  social.logIn(true, record);
  social.postOnWall(engine::WallPost{}, record);
  social.tweet("hello", "", record);
  social.sendEmail("subject", "<p>body</p>", {"a@example.org"}, record);
  // Callers rely on the callback not running inside their own request. An update with zero elapsed
  // time is enough to deliver all four answers.
  EXPECT_TRUE(answers.empty()) << "answered inside the request";
  EXPECT_EQ(lines.size(), 4u);
  engine::Director::instance().scheduler().update(0);
  EXPECT_EQ(answers, std::vector<engine::SocialStatus>(4, engine::SocialStatus::NotAvailable));
}

TEST(JniSocialPlugin, StatusesFromJavaOutsideTheKnownOnesCountAsFailed) {
  const std::pair<jint, engine::SocialStatus> cases[] = {
      {0, engine::SocialStatus::Done},         {1, engine::SocialStatus::Cancelled},
      {2, engine::SocialStatus::Failed},       {3, engine::SocialStatus::NotAvailable},
      {4, engine::SocialStatus::Failed},       {-1, engine::SocialStatus::Failed},
      {std::numeric_limits<jint>::min(), engine::SocialStatus::Failed},
  };
  // Only 0, 1 and 3 map to something other than Failed; 4, -1 and the smallest jint stand for
  // values outside the known set.
  for (const auto& [status, expected] : cases)
    EXPECT_EQ(JniSocialPlugin::statusFromJava(status), expected) << "status " << status;
}

// A request that never reached Java was answered already; Java cannot answer it a second time.
TEST_F(BridgeWithoutVm, AnswersForRequestsNothingWaitsForAreDropped) {
  JniSocialPlugin social;
  int calls = 0;
  social.logIn(true, [&](const engine::SocialAnswer&) { ++calls; });
  engine::Director::instance().scheduler().update(0);
  ASSERT_EQ(calls, 1);
  // Tries zero, small, negative and largest ids after the one request has been answered. Each must
  // be turned down, and the second update shows that no late callback was queued.
  for (jlong id : {jlong(0), jlong(1), jlong(2), jlong(-1), std::numeric_limits<jlong>::max()})
    EXPECT_FALSE(social.answer(id, 0, "late")) << "id " << id;
  engine::Director::instance().scheduler().update(0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace android

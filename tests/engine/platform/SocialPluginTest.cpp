/*
 * Checks that social requests are answered later, on the thread that runs the Director's main
 * loop, and never inside the request itself. The desktop plugin answers NotAvailable by itself at
 * the next tick, while the recording plugin keeps each request until answerNext supplies an
 * answer, which may come from another thread. In both cases the answer reaches the inbox only when
 * tick() runs the loop, so each test goes through request, optional answer, tick and check in that
 * order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "engine/platform/DesktopPlatformBridge.h"
#include "engine/platform/MediaTestSupport.h"
#include "engine/platform/RecordingPlatformBridge.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

// Answers seen by the callbacks, with the thread each one ran on.
struct Inbox {
  // The returned callback holds a pointer to this inbox, so the inbox must stay at the same
  // address for as long as a request is pending.
  SocialCallback callback() {
    return [this](const SocialAnswer& a) {
      answers.push_back(a);
      threads.push_back(std::this_thread::get_id());
    };
  }
  std::vector<SocialAnswer> answers;
  std::vector<std::thread::id> threads;
};

class SocialPluginTest : public ::testing::Test {
 protected:
  void SetUp() override { Director::reset(); }
  // This runs before the inbox member is destroyed, so the Director is reset while the callbacks'
  // target still exists.
  void TearDown() override { Director::reset(); }
  void tick() { Director::instance().mainLoop(0); }
  Inbox inbox;
};

using Request = std::function<void(SocialPlugin&, SocialCallback)>;

// Lets one test body run over four kinds of request. Each entry takes its callback by value and
// moves it on, so every call needs a new one.
const std::vector<Request>& everyRequest() {
  static const std::vector<Request> requests = {
      [](SocialPlugin& s, SocialCallback cb) { s.logIn(true, std::move(cb)); },
      [](SocialPlugin& s, SocialCallback cb) { s.postOnWall(WallPost{}, std::move(cb)); },
      [](SocialPlugin& s, SocialCallback cb) { s.tweet("hello", "", std::move(cb)); },
      [](SocialPlugin& s, SocialCallback cb) { s.sendEmail("s", "<p>b</p>", {"a@b"}, std::move(cb)); },
  };
  return requests;
}

TEST_F(SocialPluginTest, DesktopAnswersNotAvailableAtTheNextTickOnly) {
  DesktopSocialPlugin social;
  for (const Request& request : everyRequest()) {
    // Declared inside the loop so that the count of one log line applies to this request alone.
    media_test::LogCapture logs;
    request(social, inbox.callback());
    EXPECT_TRUE(inbox.answers.empty());  // never inside the request
    EXPECT_EQ(logs.lines.size(), 1u);
    tick();
    ASSERT_EQ(inbox.answers.size(), 1u);
    EXPECT_EQ(inbox.answers[0].status, SocialStatus::NotAvailable);
    EXPECT_EQ(inbox.threads[0], std::this_thread::get_id());
    tick();
    EXPECT_EQ(inbox.answers.size(), 1u);  // exactly once
    // Assigning empties the inbox in place, so its address stays valid and the next request again
    // expects index 0.
    inbox = Inbox{};
  }
  social.logIn(false, nullptr);  // a request without a callback is fine
  tick();
}

TEST_F(SocialPluginTest, RecordingKeepsRequestsUntilAnsweredFromAnyThread) {
  RecordingPlatformBridge bridge;
  // The same plugin that bridge.social() hands out, seen through its recording type: requests made
  // there show up in calls() here.
  RecordingSocialPlugin& social = bridge.recordingSocial();
  WallPost post{"Heading", "Caption", "Message", "Description", "https://example.org/badge.png",
                "lumaret://course/3"};
  bridge.social().postOnWall(post, inbox.callback());
  bridge.social().sendEmail("Week 30", "<b>hi</b>", {"a@example.org", "b@example.org"},
                            inbox.callback());

  ASSERT_EQ(social.calls().size(), 2u);
  const auto& wall = social.calls()[0];
  EXPECT_EQ(wall.op, RecordingSocialPlugin::Op::PostOnWall);
  EXPECT_EQ(wall.post.heading, "Heading");
  EXPECT_EQ(wall.post.caption, "Caption");
  EXPECT_EQ(wall.post.message, "Message");
  EXPECT_EQ(wall.post.description, "Description");
  EXPECT_EQ(wall.post.badgeIconUrl, "https://example.org/badge.png");
  EXPECT_EQ(wall.post.linkUrl, "lumaret://course/3");
  const auto& mail = social.calls()[1];
  EXPECT_EQ(mail.subject, "Week 30");
  EXPECT_EQ(mail.htmlBody, "<b>hi</b>");
  EXPECT_EQ(mail.recipients, (std::vector<std::string>{"a@example.org", "b@example.org"}));
  EXPECT_EQ(social.pendingCount(), 2u);

  tick();
  EXPECT_TRUE(inbox.answers.empty());  // nothing answered yet

  std::thread platform([&] {
    social.answerNext({SocialStatus::Done, "posted"});
    social.answerNext({SocialStatus::Cancelled, ""});
  });
  // Joining first means both answers are in before the check, and the inbox is not read while the
  // other thread runs.
  platform.join();
  EXPECT_TRUE(inbox.answers.empty());  // answered, but not yet delivered
  // Two requests were made and both are answered, so a third answer finds no request and is
  // refused.
  EXPECT_FALSE(social.answerNext({SocialStatus::Done, ""}));

  tick();
  ASSERT_EQ(inbox.answers.size(), 2u);
  // Answers go to requests oldest first: "posted" belongs to the wall post, the cancellation to
  // the email.
  EXPECT_EQ(inbox.answers[0].status, SocialStatus::Done);
  EXPECT_EQ(inbox.answers[0].detail, "posted");
  EXPECT_EQ(inbox.answers[1].status, SocialStatus::Cancelled);
  for (auto id : inbox.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(SocialPluginTest, RecordingRecordsLogInAndTweetArguments) {
  RecordingSocialPlugin social;
  social.logIn(true, nullptr);
  social.tweet("My streak", "/tmp/streak.png", nullptr);
  ASSERT_EQ(social.calls().size(), 2u);
  EXPECT_TRUE(social.calls()[0].interactive);
  EXPECT_EQ(social.calls()[1].message, "My streak");
  EXPECT_EQ(social.calls()[1].picturePath, "/tmp/streak.png");
  EXPECT_EQ(social.count(RecordingSocialPlugin::Op::Tweet), 1u);
  // The log-in is the older pending request and takes this answer. Having no callback does not
  // make answerNext report failure.
  EXPECT_TRUE(social.answerNext({SocialStatus::Failed, "x"}));  // null callback: dropped
  tick();
}

}  // namespace
}  // namespace engine

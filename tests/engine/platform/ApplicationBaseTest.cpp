#include "engine/platform/ApplicationBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/MediaTestSupport.h"

namespace engine {
namespace {

class CountingApp : public ApplicationBase {
 public:
  explicit CountingApp(bool answer = true) : answer_(answer) {}
  bool applicationDidFinishLaunching(const char* payload) override {
    payloads.push_back(payload ? payload : "<null>");
    return answer_;
  }
  std::vector<std::string> payloads;

 private:
  bool answer_;
};

TEST(ApplicationBase, RunLaunchesOnceAndPassesThePayload) {
  media_test::LogCapture logs;
  CountingApp app;
  EXPECT_FALSE(app.hasLaunched());
  EXPECT_EQ(app.run("{\"open\":\"timer\"}"), 0);
  EXPECT_EQ(app.run(nullptr), 0);
  EXPECT_EQ(app.payloads, std::vector<std::string>{"{\"open\":\"timer\"}"});
  EXPECT_TRUE(app.hasLaunched());
  EXPECT_EQ(logs.lines.size(), 1u);
}

TEST(ApplicationBase, RunReportsAFailedLaunchAndANullPayload) {
  CountingApp app(false);
  EXPECT_NE(app.run(), 0);
  EXPECT_NE(app.run(), 0);
  EXPECT_EQ(app.payloads, std::vector<std::string>{"<null>"});
}

TEST(ApplicationBase, SharedIsTheNewestLivingApplication) {
  EXPECT_EQ(ApplicationBase::shared(), nullptr);
  auto older = std::make_unique<CountingApp>();
  EXPECT_EQ(ApplicationBase::shared(), older.get());
  auto newer = std::make_unique<CountingApp>();
  EXPECT_EQ(ApplicationBase::shared(), newer.get());
  older.reset();  // an older one going away leaves the newer one current
  EXPECT_EQ(ApplicationBase::shared(), newer.get());
  newer.reset();
  EXPECT_EQ(ApplicationBase::shared(), nullptr);
}

}  // namespace
}  // namespace engine

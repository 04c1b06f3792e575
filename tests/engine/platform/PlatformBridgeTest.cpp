#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/platform/DesktopPlatformBridge.h"
#include "engine/platform/MediaTestSupport.h"
#include "engine/platform/RecordingPlatformBridge.h"

namespace engine {
namespace {

using media_test::LogCapture;
using media_test::ScopedEnv;
using media_test::TempDir;

struct AddressCase {
  const char* address;
  bool openable;
};

void PrintTo(const AddressCase& c, std::ostream* out) {
  *out << '"' << c.address << "\" -> " << (c.openable ? "openable" : "refused");
}

class AddressCheck : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressCheck, AcceptsOnlyWebAndFileAddresses) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(PlatformBridge::isOpenableAddress(c.address), c.openable);
  // Both bridges give the same verdict; the desktop one must not launch anything here.
  DesktopPlatformBridge desktop;
  desktop.setLaunchEnabled(false);
  LogCapture logs;
  EXPECT_EQ(desktop.openUrl(c.address), c.openable);
  EXPECT_EQ(logs.lines.size(), 1u);
  RecordingPlatformBridge recording;
  EXPECT_EQ(recording.openUrl(c.address), c.openable);
  ASSERT_EQ(recording.calls().size(), 1u);
  EXPECT_EQ(recording.calls()[0].address, c.address);
  EXPECT_EQ(recording.calls()[0].accepted, c.openable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressCheck,
    ::testing::Values(AddressCase{"https://example.org", true},
                      AddressCase{"http://example.org/a?b=c#d", true},
                      AddressCase{"HTTPS://EXAMPLE.ORG", true},
                      AddressCase{"file:///tmp/terms.html", true},
                      AddressCase{"javascript:alert(1)", false},
                      AddressCase{"data:text/html,<script>alert(1)</script>", false},
                      AddressCase{"ftp://example.org", false}, AddressCase{"", false},
                      AddressCase{"https:", false}, AddressCase{"https", false},
                      AddressCase{" https://example.org", false},
                      AddressCase{"httpsx://example.org", false},
                      AddressCase{"https://example.org/\nrm", false},
                      AddressCase{"mailto:a@example.org", false}));

TEST(DesktopBridgeLaunch, LoggedAddressLeavesOutQueryAndFragment) {
  DesktopPlatformBridge desktop;
  desktop.setLaunchEnabled(false);
  LogCapture logs;
  EXPECT_TRUE(desktop.openUrl("https://example.org/reset?token=s3cret#frag"));
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_TRUE(logs.any("https://example.org/reset"));
  EXPECT_FALSE(logs.any("s3cret"));
  EXPECT_FALSE(logs.any("frag"));
}

TEST(DesktopBridgeLaunch, EnvironmentSwitchesLaunchingOffAndTheSetterWins) {
  struct Case {
    std::optional<std::string> env;
    bool enabled;
  } cases[] = {{std::nullopt, true}, {"1", false}, {"yes", false}, {"0", true}, {"", true}};
  for (const Case& c : cases) {
    ScopedEnv env("LUMARET_NO_BROWSER", c.env);
    DesktopPlatformBridge desktop;
    EXPECT_EQ(desktop.isLaunchEnabled(), c.enabled) << c.env.value_or("<unset>");
    desktop.setLaunchEnabled(!c.enabled);
    EXPECT_EQ(desktop.isLaunchEnabled(), !c.enabled);
  }
}

// A stand-in xdg-open on PATH shows what the bridge really starts, without any browser.
class FakeLauncher : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  void installLauncher() {
    std::string script = dir.file("xdg-open");
    std::ofstream(script) << "#!/bin/sh\n"
                          << "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1)\n"
                          << "err=$(readlink /proc/$$/fd/2)\n"
                          << "printf '%s\\n' \"$#\" \"$1\" \"$in\" \"$out\" \"$err\" > '"
                          << dir.file("args.tmp") << "'\n"
                          << "mv '" << dir.file("args.tmp") << "' '" << dir.file("args") << "'\n";
    chmod(script.c_str(), 0700);
  }
  // The launcher runs detached, so its output is awaited rather than assumed.
  std::string awaitArguments() {
    for (int i = 0; i < 1000; ++i) {
      std::ifstream in(dir.file("args"));
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  TempDir dir;
  DesktopPlatformBridge desktop;
};

TEST_F(FakeLauncher, PassesTheAddressAsOneArgumentWithoutAShellDetachedAndReaped) {
  installLauncher();
  ScopedEnv path("PATH", dir.path() + ":/usr/bin:/bin");
  desktop.setLaunchEnabled(true);
  const std::string address =
      "https://example.org/a b;touch${IFS}" + dir.file("pwned") + "?q=$(id)&x='\"";
  LogCapture logs;
  ASSERT_TRUE(desktop.openUrl(address));
  EXPECT_EQ(awaitArguments(), "1\n" + address + "\n/dev/null\n/dev/null\n/dev/null\n");
  EXPECT_TRUE(logs.lines.empty());
  EXPECT_FALSE(std::ifstream(dir.file("pwned")).good());
  // The middle child was reaped; the launcher was never ours (unless we are init ourselves).
  if (getpid() != 1) {
    EXPECT_LE(waitpid(-1, nullptr, WNOHANG), 0);
  }
}

TEST_F(FakeLauncher, MissingLauncherLogsOneLineAndReportsFailure) {
  ScopedEnv path("PATH", dir.path());
  desktop.setLaunchEnabled(true);
  LogCapture logs;
  EXPECT_FALSE(desktop.openUrl("https://example.org"));
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_TRUE(logs.any("xdg-open"));
}

TEST(DesktopBridge, WebViewOpensTheFirstAddressAfterShowOnly) {
  DesktopPlatformBridge desktop;
  desktop.setLaunchEnabled(false);
  LogCapture logs;
  desktop.updateWebViewUrl("https://example.org/early");
  EXPECT_TRUE(logs.any("none is shown"));

  desktop.showWebView(0, 0, 320, 480);
  logs.lines.clear();
  desktop.updateWebViewUrl("javascript:alert(1)");  // refused: the next one still opens
  desktop.updateWebViewUrl("https://example.org/one");
  desktop.updateWebViewUrl("https://example.org/two");
  ASSERT_EQ(logs.lines.size(), 3u);
  EXPECT_NE(logs.lines[1].find("would open https://example.org/one"), std::string::npos);
  EXPECT_NE(logs.lines[2].find("now at https://example.org/two"), std::string::npos);

  desktop.removeWebView();
  desktop.showWebView(0, 0, 320, 480);
  logs.lines.clear();
  desktop.updateWebViewUrl("https://example.org/three");
  EXPECT_TRUE(logs.any("would open https://example.org/three"));
}

TEST(DesktopBridge, MessageBoxWithoutWindowAndVibrateAreOneLogLineEach) {
  DesktopPlatformBridge desktop;
  LogCapture logs;
  desktop.showMessageBox("Saved", "Your contraction was stored.");
  desktop.vibrate();
  ASSERT_EQ(logs.lines.size(), 2u);
  EXPECT_NE(logs.lines[0].find("Saved"), std::string::npos);
  EXPECT_NE(logs.lines[0].find("Your contraction was stored."), std::string::npos);
}

TEST(RecordingBridge, RecordsEveryCallWithItsArgumentsAndTheWebViewState) {
  RecordingPlatformBridge bridge;
  using Op = RecordingPlatformBridge::Op;
  bridge.showWebView(10, 20, 300, 400);
  bridge.updateWebViewUrl("https://example.org/terms");
  bridge.updateWebViewUrl("data:text/plain,x");
  EXPECT_TRUE(bridge.isWebViewShown());
  EXPECT_EQ(bridge.webViewUrl(), "https://example.org/terms");
  bridge.removeWebView();
  bridge.vibrate();
  bridge.showMessageBox("Title", "Text");

  ASSERT_EQ(bridge.calls().size(), 6u);
  const auto* show = bridge.last(Op::ShowWebView);
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->x, 10);
  EXPECT_EQ(show->y, 20);
  EXPECT_EQ(show->width, 300);
  EXPECT_EQ(show->height, 400);
  EXPECT_EQ(bridge.count(Op::UpdateWebViewUrl), 2u);
  EXPECT_FALSE(bridge.last(Op::UpdateWebViewUrl)->accepted);
  EXPECT_EQ(bridge.last(Op::MessageBox)->title, "Title");
  EXPECT_EQ(bridge.last(Op::MessageBox)->text, "Text");
  EXPECT_EQ(bridge.count(Op::Vibrate), 1u);
  EXPECT_FALSE(bridge.isWebViewShown());
  EXPECT_EQ(bridge.webViewUrl(), "");
}

TEST(PlatformBridgeShared, DefaultsToTheDesktopAndFollowsSetShared) {
  PlatformBridge::setShared(nullptr);
  PlatformBridge& desktop = PlatformBridge::shared();
  EXPECT_NE(dynamic_cast<DesktopPlatformBridge*>(&desktop), nullptr);
  RecordingPlatformBridge recording;
  PlatformBridge::setShared(&recording);
  EXPECT_EQ(&PlatformBridge::shared(), &recording);
  PlatformBridge::setShared(nullptr);
  EXPECT_EQ(&PlatformBridge::shared(), &desktop);
}

}  // namespace
}  // namespace engine

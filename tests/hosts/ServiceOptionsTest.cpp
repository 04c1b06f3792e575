// The host's service options (--services, --ca-file, --service-pass-file) and the headless
// `wait`, which holds a script until the HTTP client's answers have been delivered at frame time.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "hosts/desktop/HeadlessRunner.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/Script.h"
#include "source/shell/ServiceSettings.h"
#include "tools/standin/Standin.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

TEST(ServiceOptions, ParseOrGiveAReason) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string services, caFile, passFile, error;
  };
  // The expected fields stay empty in the refused rows, so a value that fails the check must not
  // be left behind in the options. The mixed-case address is kept exactly as typed, final slash
  // included; tidying it is not the parser's job.
  const Case cases[] = {
      {{"--services", "https://127.0.0.1:8443"}, true, "https://127.0.0.1:8443", "", "", ""},
      {{"--services", "HTTPS://Example.org/x/"}, true, "HTTPS://Example.org/x/", "", "", ""},
      {{"--services", "http://127.0.0.1:8443"}, false, "", "", "", "--services wants an https:// address"},
      {{"--services", "https://"}, false, "", "", "", "--services wants an https:// address"},
      {{"--services"}, false, "", "", "", "--services needs a value"},
      {{"--ca-file", "/tmp/ca.pem"}, true, "", "/tmp/ca.pem", "", ""},
      {{"--ca-file"}, false, "", "", "", "--ca-file needs a value"},
      {{"--service-pass-file", "/tmp/pass"}, true, "", "", "/tmp/pass", ""},
      {{"--service-pass-file"}, false, "", "", "", "--service-pass-file needs a value"},
  };
  for (const Case& c : cases) {
    host::HostOptions o;
    std::string error;
    // Each row starts from fresh options, so nothing carries over from the row before. The first
    // argument is the option's name and labels the failure.
    EXPECT_EQ(host::parseHostOptions(c.args, o, error), c.ok) << c.args[0];
    EXPECT_EQ(o.servicesBase, c.services) << c.args[0];
    EXPECT_EQ(o.caFile, c.caFile) << c.args[0];
    EXPECT_EQ(o.servicePassFile, c.passFile) << c.args[0];
    // Compares as much of the error as the row gives. For accepted rows that is nothing, so this
    // line checks the text of refusals only.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.args[0];
  }
}

class ServiceOptionsApplied : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/lumaret-services-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // The settings are shared by the whole process. Resetting before and after each test keeps an
    // override from reaching tests that expect the build's own values.
    ServiceSettings::reset();
  }
  void TearDown() override {
    ServiceSettings::reset();
    // Asks for an existing client so that the clean-up does not create one just to clear its CA
    // file.
    if (HttpClient* http = HttpClient::existing()) http->setCaFile("");
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  // Binary mode keeps "\r\n" exactly as given. The temporary stream closes at the end of its
  // statement, so the file is complete before its path is handed out.
  std::string file(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return dir + "/" + name;
  }
  std::string dir;
};

TEST_F(ServiceOptionsApplied, TheBaseAndThePassReplaceTheBuildsUntilReset) {
  // Taken before anything is overridden, as these are the values that the reset at the end must
  // bring back.
  const std::string buildSignup = ServiceSettings::signupAddress(), buildPass = ServiceSettings::pass();
  EXPECT_EQ(ServiceSettings::appName(), "Pebblet");
  EXPECT_EQ(ServiceSettings::appVersion(), "1.0");
  EXPECT_EQ(buildSignup.substr(buildSignup.size() - 5), "/reg/");
  EXPECT_FALSE(buildPass.empty());

  host::HostOptions o;
  o.servicesBase = "https://127.0.0.1:8443//";
  // The pass is the first line without its line ending, so the "\r" and the second line must not
  // show up in it, while the space inside it stays.
  o.servicePassFile = file("pass", "s3cret pass\r\nsecond line\n");
  // Applying the options needs a CA file that can be read but does not look at its contents, so
  // plain text will do here.
  o.caFile = file("ca.pem", "not checked here");
  std::string error;
  ASSERT_TRUE(host::applyServiceOptions(o, error)) << error;
  EXPECT_EQ(ServiceSettings::signupAddress(), "https://127.0.0.1:8443/reg/");
  EXPECT_EQ(ServiceSettings::contentAddress(), "https://127.0.0.1:8443");
  EXPECT_EQ(ServiceSettings::pass(), "s3cret pass");
  EXPECT_EQ(HttpClient::shared().caFile(), o.caFile);

  ServiceSettings::reset();
  EXPECT_EQ(ServiceSettings::signupAddress(), buildSignup);
  EXPECT_EQ(ServiceSettings::pass(), buildPass);
}

TEST_F(ServiceOptionsApplied, AFileThatCannotBeReadIsAnErrorAndChangesNoPass) {
  const std::string before = ServiceSettings::pass();
  struct Case {
    const char* name;
    std::string caFile, passFile;
    std::string error;
  };
  // Each row sets one of the two options and leaves the other empty, which counts as not given, so
  // the error can come from one source. The "empty" file does hold a newline: it is the first line
  // that is empty. A folder can be opened on some systems but yields no text.
  const Case cases[] = {
      {"no CA file", dir + "/missing.pem", "", "--ca-file: cannot read"},
      {"no pass file", "", dir + "/missing", "--service-pass-file: cannot read a pass"},
      {"an empty pass file", "", file("empty", "\n"), "--service-pass-file: cannot read a pass"},
      {"a folder", "", dir, "--service-pass-file: cannot read a pass"},
      {"far too long for a pass", "", file("long", std::string(5000, 'p')), "--service-pass-file: cannot read a pass"},
  };
  for (const Case& c : cases) {
    host::HostOptions o;
    o.caFile = c.caFile;
    o.servicePassFile = c.passFile;
    std::string error;
    EXPECT_FALSE(host::applyServiceOptions(o, error)) << c.name;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name;
  }
  // Checked once after the loop, so a pass changed by any of the refused rows would show.
  EXPECT_EQ(ServiceSettings::pass(), before);
}

TEST(WaitCommand, ParsesSecondsUpToTen) {
  struct Case {
    const char* line;
    bool ok;
    double seconds;
  };
  // A bare `wait` takes the upper limit, 10, and the limit itself is accepted while 10.5 is not.
  // "nan" has its own row because it reads as a number yet fails every comparison, so a plain
  // range check could let it through.
  const Case cases[] = {{"wait", true, 10},     {"wait 2.5", true, 2.5},  {"wait 0", true, 0},
                        {"wait 10", true, 10},  {"wait 10.5", false, 0},  {"wait -1", false, 0},
                        {"wait soon", false, 0}, {"wait 1 2", false, 0}, {"wait nan", false, 0}};
  for (const Case& c : cases) {
    host::ScriptCommand cmd;
    std::string error;
    // An ASSERT, since the command's fields mean nothing when the parse did not go as expected.
    ASSERT_EQ(host::parseScriptLine(c.line, cmd, error), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(cmd.kind, host::ScriptCommand::Kind::Wait) << c.line;
      // Exact comparison is fine here: 0, 2.5 and 10 have exact double values.
      EXPECT_EQ(cmd.value, c.seconds) << c.line;
    } else {
      EXPECT_EQ(error.rfind("wait wants [SECONDS]", 0), 0u) << error;
    }
  }
}

// The runner against the stand-in on the loopback, with a fresh director.
class WaitRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The director and the HTTP client are shared by the process, so both are reset before each
    // test. The server must be up before a request is built, because `request()` asks it for its
    // address.
    engine::Director::reset();
    standin::Options o;
    o.pass = "pass";
    o.log = [](const std::string&) {};
    server = std::make_unique<standin::Server>(o);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
    HttpClient::shared().reset();
    HttpClient::shared().setCaFile(std::string(LUMARET_STANDIN_CERTS_DIR) + "ca.pem");
  }
  void TearDown() override {
    // Also matters when a test ends with an exchange still open, as the held one does: its
    // callback refers to a local of that test. The server is a member and is destroyed only after
    // this has run.
    HttpClient::shared().reset();
    HttpClient::shared().setCaFile("");
    engine::Director::reset();
  }
  HttpRequest request() const {
    HttpRequest r;
    r.method = HttpRequest::Method::Post;
    r.url = server->baseUrl() + "/reg/";
    r.body = "pass=pass";
    return r;
  }
  // Returns the runner's status, 0 for a finished script and 2 for a failing line; the reason goes
  // to `err`.
  int run(const std::string& script) {
    std::istringstream in(script);
    return runner.run(in);
  }

  std::unique_ptr<standin::Server> server;
  // Starts at 1000 and moves only when it is told to, so `exact() - 1000` is the time the runner
  // has played. The clock and both streams are declared before the runner, which is built from
  // them, because members are initialised in order of declaration.
  engine::ManualClock clock{1000};
  std::ostringstream out, err;
  host::HeadlessRunner runner{clock, {}, out, err};
};

TEST_F(WaitRun, AnswersRunAtFrameTimeAndTheScriptGoesOnWhenAllAreIn) {
  // Both callbacks write to this local through a reference, so it has to outlive the run that
  // delivers the answers.
  std::vector<double> answeredAt;
  // An answer that asks again: the wait covers the second exchange too.
  HttpClient::shared().send(request(), [&](const HttpResponse& r) {
    answeredAt.push_back(clock.exact());
    EXPECT_TRUE(r.succeeded()) << r.error;
    HttpClient::shared().send(request(), [&](const HttpResponse&) { answeredAt.push_back(clock.exact()); });
  });
  ASSERT_EQ(run("wait 5\n"), 0) << err.str();
  // Two entries mean that the wait did not end with the first answer: the request sent from inside
  // the callback was out by then and counted as well.
  ASSERT_EQ(answeredAt.size(), 2u);
  EXPECT_FALSE(HttpClient::shared().busy());
  // One frame per delivery, the clock moved with it.
  const long long frames = std::llround((clock.exact() - 1000) / host::HeadlessRunner::kFrame);
  EXPECT_EQ(frames, 2);
  EXPECT_DOUBLE_EQ(answeredAt[0], 1000 + host::HeadlessRunner::kFrame);
}

TEST_F(WaitRun, NothingToWaitForGoesOnAtOnce) {
  // With no request out, even the bare `wait`, which could last 10 seconds, ends without playing a
  // frame, so the clock is still exactly 1000.
  ASSERT_EQ(run("wait\nwait 0\n"), 0) << err.str();
  EXPECT_EQ(clock.exact(), 1000);
}

TEST_F(WaitRun, AnAnswerStillHeldFailsTheLine) {
  standin::Mode hold;
  hold.mode = "hold";
  ASSERT_TRUE(server->setMode("signup", hold));
  bool answered = false;
  HttpClient::shared().send(request(), [&](const HttpResponse&) { answered = true; });
  ASSERT_TRUE(server->waitForHeld("signup", 1, 5000));
  // The limit cannot be measured on the test's clock, which must still read 1000 afterwards; no
  // frame is played while no answer comes.
  EXPECT_EQ(run("wait 0.2\n"), 2);
  EXPECT_EQ(err.str(), "line 1: wait: still busy after 0.2 s\n");
  EXPECT_FALSE(answered);
  EXPECT_EQ(clock.exact(), 1000) << "no frame without an answer";
}

}  // namespace

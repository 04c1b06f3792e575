// The sign-up form through the shipped program, against the local stand-in of the services: a
// script types into the fields, sends, waits for the answer, and the service has the record
// while the settings say "isRegistered".

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"
#include "source/shell/ServiceSettings.h"
#include "tools/standin/Standin.h"

namespace {

class SignupProgram : public hosttest::ProgramTest<::testing::Test> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    standin::Options o;
    o.pass = ServiceSettings::pass();
    server = std::make_unique<standin::Server>(o);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
  }
  void TearDown() override {
    server.reset();
    ProgramTest::TearDown();
  }
  std::vector<std::string> options() const {
    return {"--device", "tablet", "--services", server->baseUrl(), "--ca-file", std::string("'") + LUMARET_STANDIN_CERTS_DIR + "ca.pem'"};
  }
  int registered() const {
    engine::RefPtr<engine::PlistDictionary> s = engine::readPlistDictionaryFile(dir + "/data/UserDefault.plist");
    const auto* n = s ? s->objectForKey<engine::PlistInteger>("isRegistered") : nullptr;
    return n ? int(n->value()) : -999;
  }
  static constexpr const char* kFill =
      "advance 3\nopen signup 2 1\nadvance 1\n"
      "tap forms:halfinput lastname\ntype Dupont-Lévêque\n"
      "tap forms:halfinput firstname\ntype Marie Anne\n"
      "tap forms:input email\ntype marie@example.fr\n"
      "tap forms submit\nadvance 0.5\nwait\nadvance 1\n";
  std::unique_ptr<standin::Server> server;
};

TEST_F(SignupProgram, AScriptFillsTheFormAndTheServiceTakesIt) {
  const hosttest::RunResult r = run(kFill, options());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<standin::RecordedRequest> seen = server->requests();
  ASSERT_EQ(seen.size(), 1u) << r.err;
  EXPECT_TRUE(seen[0].passOk);
  EXPECT_EQ(seen[0].field("lname"), "Dupont-Lévêque");
  EXPECT_EQ(seen[0].field("fname"), "Marie Anne");
  EXPECT_EQ(seen[0].field("email"), "marie@example.fr");
  EXPECT_EQ(seen[0].field("s"), "2x1");
  EXPECT_EQ(registered(), 1);
  // What was typed never reaches the program's log.
  for (const char* typed : {"Dupont", "Marie Anne", "marie@example.fr"})
    EXPECT_EQ(r.err.find(typed), std::string::npos) << typed;
}

TEST_F(SignupProgram, AServerErrorIsNoSignUp) {
  standin::Mode error;
  error.mode = "status";
  error.status = 503;
  error.body = "<html>maintenance</html>";
  ASSERT_TRUE(server->setMode("signup", error));
  const hosttest::RunResult r = run(std::string(kFill) + "dump\n", options());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(server->requests().size(), 1u);
  EXPECT_NE(registered(), 1);
  EXPECT_NE(r.out.find("Pas de connexion Internet HTTP 503"), std::string::npos) << "the message box, in the dump";
}

}  // namespace

// The sign-up form through the shipped program, against the local stand-in of the services: a
// script types into the fields, sends, waits for the answer, and the service has the record
// while the settings say "isRegistered".

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"
#include "hosts/StandinProgram.h"
#include "hosts/desktop/HostOptions.h"
#include "hosts/desktop/Script.h"
#include "source/shell/ServiceSettings.h"
#include "tools/standin/Standin.h"

namespace {

class SignupProgram : public hosttest::StandinProgramTest {
 protected:
  std::vector<std::string> options() const {
    std::vector<std::string> o = {"--device", "tablet"};
    for (const std::string& option : serviceOptions()) o.push_back(option);
    return o;
  }
  // -999 covers both a missing settings file and a missing key, so "never registered" and "nothing
  // saved yet" look the same to the tests.
  int registered() const {
    engine::RefPtr<engine::PlistDictionary> s = engine::readPlistDictionaryFile(dir + "/data/UserDefault.plist");
    const auto* n = s ? s->objectForKey<engine::PlistInteger>("isRegistered") : nullptr;
    return n ? int(n->value()) : -999;
  }
  // Each `tap` picks the field that the following `type` fills, so the pairs must stay together.
  // The half second after submit comes before `wait` because a wait with no request out goes on at
  // once; the last second gives the screen time to react to the answer.
  static constexpr const char* kFill =
      "advance 3\nopen signup 2 1\nadvance 1\n"
      "tap forms:halfinput lastname\ntype Dupont-Lévêque\n"
      "tap forms:halfinput firstname\ntype Marie Anne\n"
      "tap forms:input email\ntype marie@example.fr\n"
      "tap forms submit\nadvance 0.5\nwait\nadvance 1\n";
};

TEST_F(SignupProgram, AScriptFillsTheFormAndTheServiceTakesIt) {
  const hosttest::RunResult r = run(kFill, options());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<standin::RecordedRequest> seen = server->requests();
  // Has to stop the test on failure, as the checks below index the first request. It also rules
  // out a form that is sent twice.
  ASSERT_EQ(seen.size(), 1u) << r.err;
  EXPECT_TRUE(seen[0].passOk);
  EXPECT_EQ(seen[0].field("lname"), "Dupont-Lévêque");
  EXPECT_EQ(seen[0].field("fname"), "Marie Anne");
  EXPECT_EQ(seen[0].field("email"), "marie@example.fr");
  // The two numbers of `open signup 2 1`, joined by an "x".
  EXPECT_EQ(seen[0].field("s"), "2x1");
  EXPECT_EQ(registered(), 1);
  // What was typed never reaches the program's log.
  for (const char* typed : {"Dupont", "Marie Anne", "marie@example.fr"})
    EXPECT_EQ(r.err.find(typed), std::string::npos) << typed;
}

TEST_F(SignupProgram, AServerErrorIsNoSignUp) {
  // An HTTP error is still a delivered answer, so `wait` ends normally and the run returns 0. The
  // failure has to be read from the settings and from the screen.
  standin::Mode error;
  error.mode = "status";
  error.status = 503;
  error.body = "<html>maintenance</html>";
  ASSERT_TRUE(server->setMode("signup", error));
  const hosttest::RunResult r = run(std::string(kFill) + "dump\n", options());
  ASSERT_EQ(r.status, 0) << r.err;
  // One request exactly: the form does not try again by itself after the error.
  EXPECT_EQ(server->requests().size(), 1u);
  // Compared with 1 and not with -999, so a missing key and any other stored value both count as
  // not registered.
  EXPECT_NE(registered(), 1);
  EXPECT_NE(r.out.find("Pas de connexion Internet HTTP 503"), std::string::npos) << "the message box, in the dump";
}

TEST(SignupScript, OpenSignupAndPickerParseOrGiveAReason) {
  const struct {
    const char* line;
    bool ok;
    const char* what;
    int kind, value;
    const char* file;
  } cases[] = {
      {"open signup 2 1", true, "signup", 2, 1, ""},  {"open signup 9 -3", true, "signup", 9, -3, ""},
      {"open signup 2", false, "", 0, 0, ""},         {"open signup two 1", false, "", 0, 0, ""},
      {"open picker dept", true, "picker", 2, 1, "dept"}, {"open picker address", true, "picker", 2, 1, "address"},
      {"open picker", false, "", 0, 0, ""},           {"open picker town", false, "", 0, 0, ""},
  };
  // Signup rows are checked on their two numbers, which may be negative, and picker rows on their
  // file name. For refused rows just the reason is checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    host::ScriptCommand cmd;
    std::string error;
    ASSERT_EQ(host::parseScriptLine(c.line, cmd, error), c.ok) << error;
    if (!c.ok) {
      // Takes the expected reason from the line itself: one that mentions "picker" must get "open
      // picker wants", the others "open signup wants".
      EXPECT_NE(error.find(std::string("open ") + (std::string(c.line).find("picker") != std::string::npos ? "picker" : "signup") + " wants"),
                std::string::npos)
          << error;
      continue;
    }
    EXPECT_EQ(cmd.open.what, c.what);
    if (cmd.open.what == "signup") {
      EXPECT_EQ(cmd.open.kind, c.kind);
      EXPECT_EQ(cmd.open.value, c.value);
    } else {
      EXPECT_EQ(cmd.open.file, c.file);
    }
  }
  for (const char* part : {"--open \"signup K V\"", "open picker dept|level|optin|address"})
    EXPECT_NE(host::hostUsage().find(part), std::string::npos) << part;
}

TEST_F(SignupProgram, APickerOnItsOwnReportsWhatIsChosen) {
  // The first row of the departments, then the picker asks to go.
  const hosttest::RunResult r = run("advance 3\nopen picker dept\nadvance 1\ntap question:select label\nadvance 1\ndump\n",
                                    {"--device", "tablet"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The dump is JSON, so the line break between the two reports appears as a backslash and an "n",
  // hence the doubled backslash. Their order matters: the choice is reported before the picker
  // asks to be removed.
  EXPECT_NE(r.out.find("selectedOption dept 01 - Ain\\nremovePicker"), std::string::npos) << r.out.substr(0, 2000);
}

}  // namespace

// The sign-up form on the shipped content, sending to the local stand-in: the e-mail rule and
// the order of the messages, the body of each kind as the service receives it, the address
// picker, and every way an answer can come back (or not) while the frames keep running.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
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
#include "source/signup/KivoOptinPickerAddress.h"
#include "source/timer/Home.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "tools/ToolSession.h"
#include "tools/standin/Standin.h"

using engine::Director;
using engine::EditBox;
using engine::HttpClient;
using engine::RecordingPlatformBridge;
using engine::UserDefault;

namespace {

const std::string kCerts = LUMARET_STANDIN_CERTS_DIR;

TEST(SignupEmail, ThePatternIsFoundAnywhereInAnyCase) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"marie@example.fr", true},     {"MARIE.DUPONT@EXAMPLE.COM", true}, {"a+b%c_d-e@x-y.info", true},
      {"  marie@example.fr  ", true}, {"écris à marie@example.fr stp", true}, {"marie@example.f", false},
      {"marie@example", false},       {"marie.example.fr", false},        {"@example.fr", false},
      {"", false},                    {"marie@.fr", false},  // one character at least before the last dot
      {"a@b.co.uk", true},            {"a@b.abcde", true},  // unanchored: "a@b.abcd" is in it
  };
  for (const auto& c : cases) EXPECT_EQ(isEmailValid(c.text), c.valid) << c.text;
}

// The server is static and outlives the tests; the session, the kept forms and the log lines
// belong to one test.
class SignupForm : public ::testing::Test {
 protected:
  // The server gets the same pass that the form sends, which is what lets passOk become true. If
  // the start fails, server_ goes back to null, and the assertion at the top of SetUp() then stops
  // each test before it uses the pointer.
  static void SetUpTestSuite() {
    standin::Options o;
    o.pass = ServiceSettings::pass();
    server_ = new standin::Server(o);
    std::string error;
    if (!server_->start(error)) {
      delete server_;
      server_ = nullptr;
      FAIL() << error;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // The order matters. Home has to be showing before a test pushes the form, because going back
  // must land on it. The recorded calls are cleared last, so that messages() does not pick up
  // anything from the launch.
  void SetUp() override {
    ASSERT_NE(server_, nullptr);
    server_->reset();
    session = std::make_unique<tools::Session>(LUMARET_CONTENT_DIR, false);
    ASSERT_TRUE(session->ok()) << session->error();
    session->launch(*host::findDevicePreset("tablet"), "fr");
    tools::Screen home;
    home.kind = tools::Screen::Kind::Home;
    std::string error;
    ASSERT_TRUE(session->show(home, error)) << error;
    ServiceSettings::setServicesBase(server_->baseUrl());
    // The client is shared by the whole process, so TearDown() has to undo this setting.
    HttpClient::shared().setCaFile(kCerts + "ca.pem");
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    bridge()->clearCalls();
  }
  // The kept forms are released first, while the session they were running in still exists; the
  // session itself goes last.
  void TearDown() override {
    kept.clear();
    HttpClient::shared().reset();
    HttpClient::shared().setCaFile("");
    ServiceSettings::reset();
    session.reset();
  }

  // Gives null if another kind of bridge is installed. The helpers dereference the result
  // directly, so the recording bridge must be in place before they run.
  static RecordingPlatformBridge* bridge() {
    return dynamic_cast<RecordingPlatformBridge*>(&engine::PlatformBridge::shared());
  }
  // Pushes the form over home as the banner does and lets it settle.
  KivoForms* open(int kind, int value = 1, engine::CallFunc* success = nullptr, engine::CallFunc* cancel = nullptr) {
    KivoForms* form = KivoForms::create(kind, value, success, cancel);
    // Callers assert on the returned pointer, so a kind that cannot be created ends the test
    // there.
    if (!form) return nullptr;
    // A form that signs up goes home and would be freed under the test's feet.
    kept.emplace_back(form);
    Application::pushNavigationScene(KivoLayer::sceneWith(form), Application::NavigationTransition::None);
    session->advance(0.5);
    return form;
  }
  // These three fields are expected in every kind the tests open, hence no null check, unlike the
  // birth date and phone fields.
  static void fill(KivoForms* form, const std::string& first, const std::string& last, const std::string& email) {
    form->getField(KivoForms::kFirstNameTag)->setText(first);
    form->getField(KivoForms::kLastNameTag)->setText(last);
    form->getField(KivoForms::kEmailTag)->setText(email);
  }
  // Frames of 1/60 s until `done` or about 5 s of real time.
  bool frames(const std::function<bool()>& done) {
    // The limit is on the steady clock, not on simulated time: at about 1 ms of sleep per 1/60 s
    // frame, simulated time can run well ahead of the network.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      // The condition is tested before the limit, so an answer that arrives in the last frame
      // still counts.
      if (std::chrono::steady_clock::now() > limit) return false;
      session->advance(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Submits and waits until the answer has come back.
  bool submit(KivoForms* form) {
    form->touchFinished("submit", nullptr, nullptr);
    // frames() tests its condition before the first step. If sending had not begun yet,
    // isSending() would be false and the wait would end at once, so the form gets 0.4 s first.
    session->advance(0.4);
    // True means that sending has ended, whether the sign-up was taken or not; false means that it
    // was still going on at the limit.
    return frames([&] { return !form->isSending(); });
  }
  // Lists the message boxes since the last clearCalls(), in call order, each as "title: text".
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& call : bridge()->calls())
      if (call.op == RecordingPlatformBridge::Op::MessageBox) out.push_back(call.title + ": " + call.text);
    return out;
  }

  static standin::Server* server_;
  std::vector<engine::RefPtr<KivoForms>> kept;
  std::unique_ptr<tools::Session> session;
  std::vector<std::string> logLines;
};
standin::Server* SignupForm::server_ = nullptr;

// Each row fills in one thing more than the row before, which shows the order of the checks:
// e-mail, then last name, then first name.
TEST_F(SignupForm, EachMissingFieldIsToldInTurnAndNothingIsSent) {
  KivoForms* form = open(2);
  ASSERT_NE(form, nullptr);
  const struct {
    const char *first, *last, *email, *message;
  } cases[] = {
      {"", "", "pas une adresse", "Form: Indique ton adresse email pour t'inscrire"},
      {"", "", "marie@example.fr", "Form: Indique ton nom pour t'inscrire"},
      {"", "Dupont", "marie@example.fr", "Form: Indique ton prénom pour t'inscrire"},
  };
  for (const auto& c : cases) {
    // The same form is used for all rows, so the earlier row's message must be forgotten first.
    bridge()->clearCalls();
    fill(form, c.first, c.last, c.email);
    form->touchFinished("submit", nullptr, nullptr);
    session->advance(0.5);
    // Comparing the whole list also proves that one message is shown at a time: the first row has
    // three faults but is told only about the e-mail.
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(form->getSubmitButton()->isVisible());
  }
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(SignupForm, EachKindSendsItsFieldsEncodedAsTheServiceReceivesThem) {
  // Holds the characters that have a meaning in a form body (&, =, +, %), a space and a letter
  // outside ASCII. Any of them left unencoded would split or change the field on arrival.
  const std::string odd = "a&b=c+d%e f é";
  const std::string longest(128, 'x');
  for (int kind = 1; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    // Clears the previous kind's request, so that exactly one is expected on each pass.
    server_->reset();
    KivoForms* form = open(kind, 7);
    ASSERT_NE(form, nullptr);
    // The last name is 129 characters long, and the final "y" must be cut off.
    fill(form, odd, longest + "y", "marie@example.fr");
    // getField() gives null for a field the kind does not have. The expectations below show which:
    // kind 5 sends an empty level and kind 4 an empty phone.
    if (EditBox* birth = form->getField(KivoForms::kBirthDateTag)) birth->setText("01/02/2003");
    if (EditBox* phone = form->getField(KivoForms::kPhoneTag)) phone->setText("+33 6 12");
    ASSERT_TRUE(submit(form));
    const std::vector<standin::RecordedRequest> seen = server_->requests();
    ASSERT_EQ(seen.size(), 1u);
    const standin::RecordedRequest& r = seen[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/reg/");
    EXPECT_TRUE(r.passOk);
    EXPECT_EQ(r.field("app"), "Pebblet");
    EXPECT_EQ(r.field("fname"), odd);
    EXPECT_EQ(r.field("lname"), longest) << "128 characters at most";
    EXPECT_EQ(r.field("email"), "marie@example.fr");
    EXPECT_EQ(r.field("department"), "");
    EXPECT_EQ(r.field("deviceToken"), "");
    EXPECT_EQ(r.field("device"), "tablet");
    EXPECT_EQ(r.field("version"), "1.0");
    EXPECT_EQ(r.field("dim"), "1024.000000x768.000000");
    // The kind and the value given to open(), joined by "x": kind 3 with value 7 arrives as "3x7".
    EXPECT_EQ(r.field("s"), std::to_string(kind) + "x7");
    EXPECT_EQ(r.field("level"), kind == 5 ? "" : "01/02/2003");
    EXPECT_EQ(r.field("phone"), kind == 4 ? "" : "+33 6 12");
    EXPECT_EQ(r.field("optin"), "0");
    EXPECT_EQ(r.field("optin2"), "0");
    // No address: nothing between the "&" after optin2 and AAA.
    EXPECT_NE(r.body.find("&optin2=0&AAA&phone="), std::string::npos) << r.body;
    EXPECT_EQ(UserDefault::instance().getIntegerForKey(KivoForms::kRegisteredKey), 1);
    // Put back to 0 so that the next kind has to set it itself.
    UserDefault::instance().setIntegerForKey(KivoForms::kRegisteredKey, 0);
    Application::operationGoHome();
    session->advance(1);
  }
}

TEST_F(SignupForm, TheAddressPickerOpensOnceAndItsQueryGoesBeforeAAA) {
  KivoForms* form = open(1);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->getOptinBox(), nullptr);
  // touchFinished() is called directly, without a real tap on the box, so its state is set by
  // hand.
  form->getOptinBox()->setState(true);
  form->touchFinished("optin", nullptr, nullptr);
  // The second touch comes before any frame has run and must not add another picker.
  form->touchFinished("optin", nullptr, nullptr);
  session->advance(0.5);
  ASSERT_TRUE(form->isPickerShown());
  int pickers = 0;
  for (engine::Node* child : form->getChildren()) pickers += dynamic_cast<KivoOptinPickerAddress*>(child) != nullptr;
  EXPECT_EQ(pickers, 1);
  // Dead meanwhile: the buttons and the fields.
  EXPECT_FALSE(form->isEnabled("submit"));
  EXPECT_FALSE(form->isEnabled("cancel"));
  EXPECT_FALSE(form->getField(KivoForms::kEmailTag)->isEnabled());

  auto* picker = dynamic_cast<KivoOptinPickerAddress*>(form->getChildByTag(KivoForms::kPickerTag));
  ASSERT_NE(picker, nullptr);
  // Child 11 is the city field: its text is what arrives as "city" below. The "&" and the accent
  // check that the address is encoded too.
  dynamic_cast<EditBox*>(picker->getChildByTag(11))->setText("Saint-Étienne & co");
  picker->touchFinished("ok", nullptr, nullptr);
  session->advance(0.5);
  EXPECT_FALSE(form->isPickerShown());
  EXPECT_TRUE(form->isEnabled("submit"));
  EXPECT_TRUE(form->getField(KivoForms::kEmailTag)->isEnabled());

  fill(form, "Marie", "Dupont", "marie@example.fr");
  ASSERT_TRUE(submit(form));
  ASSERT_EQ(server_->requests().size(), 1u);
  const standin::RecordedRequest r = server_->requests()[0];
  EXPECT_EQ(r.field("optin"), "1");
  EXPECT_EQ(r.field("city"), "Saint-Étienne & co");
  // With an address, AAA follows its last value with no "&" between them, unlike the "&AAA" of a
  // form sent without one.
  EXPECT_NE(r.body.find("&opts[adults]=0AAA&phone="), std::string::npos) << r.body;
}

// A sign-up counts when the answer is a success and has a body. An empty 200 leaves the form in
// place without a message, while an HTTP error or a dropped connection shows one.
TEST_F(SignupForm, OnlyATakenSignUpCounts) {
  struct Case {
    const char* name;
    standin::Mode mode;
    bool registered;
    const char* messagePart;  // null: no message
  };
  standin::Mode ok, empty, error, drop;
  empty.mode = "empty";
  error.mode = "status";
  error.status = 500;
  error.body = "<html><body>Internal error</body></html>";
  drop.mode = "drop";
  const Case cases[] = {
      {"2xx with a body", ok, true, nullptr},
      {"200 empty", empty, false, nullptr},
      {"500 with HTML", error, false, "Form: Pas de connexion Internet HTTP 500"},
      {"dropped connection", drop, false, "Form: Pas de connexion Internet "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->reset();
    ASSERT_TRUE(server_->setMode("signup", c.mode));
    // The first case sets the key to 1; without this, the later ones would find it already set.
    UserDefault::instance().setIntegerForKey(KivoForms::kRegisteredKey, 0);
    bridge()->clearCalls();
    KivoForms* form = open(2);
    ASSERT_NE(form, nullptr);
    fill(form, "Marie", "Dupont", "marie@example.fr");
    ASSERT_TRUE(submit(form));
    session->advance(1);
    EXPECT_EQ(UserDefault::instance().getIntegerForKey(KivoForms::kRegisteredKey), c.registered ? 1 : 0);
    const std::vector<std::string> shown = messages();
    if (c.messagePart) {
      ASSERT_EQ(shown.size(), 1u);
      // rfind() with position 0 can match only at the start, so this is a prefix test; the reason
      // that follows may vary.
      EXPECT_EQ(shown[0].rfind(c.messagePart, 0), 0u) << shown[0];
      EXPECT_GT(shown[0].size(), std::string("Form: Pas de connexion Internet ").size()) << "with its reason";
    } else {
      EXPECT_TRUE(shown.empty());
    }
    // Taken: the form has gone home ("navigation:back" / "back"); otherwise it stays, ready again.
    const bool formRuns = Director::instance().getRunningScene()->getChildByTag(1) == form;
    EXPECT_EQ(formRuns, !c.registered);
    if (!c.registered) {
      EXPECT_TRUE(form->getSubmitButton()->isVisible());
      EXPECT_EQ(form->getLoadingLabel()->textLabel()->getOpacity(), 0);
    }
    // Brings home back for the cases where the form stayed, so that the next form is again opened
    // over it.
    Application::operationGoHome();
    session->advance(1);
  }
}

TEST_F(SignupForm, ASuccessWithACallBackPopsTheFormThenRunsItOnce) {
  int calls = 0;
  engine::RefPtr<engine::CallFunc> done(engine::CallFunc::create([&] { ++calls; }));
  // The same call-back is given for success and for cancel, so a count of 1 also rules out that
  // both ran.
  KivoForms* form = open(4, 5, done.get(), done.get());
  ASSERT_NE(form, nullptr);
  fill(form, "Marie", "Dupont", "marie@example.fr");
  ASSERT_TRUE(submit(form));
  session->advance(1.5);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(dynamic_cast<Home*>(Director::instance().getRunningScene()->getChildByTag(Home::kTag)), nullptr);
}

TEST_F(SignupForm, WhileTheAnswerIsHeldFramesRunAndCancelStopsIt) {
  standin::Mode hold;
  hold.mode = "hold";
  ASSERT_TRUE(server_->setMode("signup", hold));
  int cancels = 0;
  engine::RefPtr<engine::CallFunc> cancelled(engine::CallFunc::create([&] { ++cancels; }));
  KivoForms* form = open(2, 1, nullptr, cancelled.get());
  ASSERT_NE(form, nullptr);
  fill(form, "Marie", "Dupont", "marie@example.fr");
  form->touchFinished("submit", nullptr, nullptr);
  session->advance(0.4);
  // Makes sure the request has reached the server before the cancel; otherwise the test might
  // cancel something that was never received.
  ASSERT_TRUE(server_->waitForHeld("signup", 1, 5000));
  // Frames go on, "Chargement" stays and submit stays hidden while the service holds the answer.
  for (int i = 0; i < 30; ++i) session->advance(1.0 / 60);
  EXPECT_TRUE(form->isSending());
  EXPECT_EQ(form->getLoadingLabel()->textLabel()->getOpacity(), 255);
  EXPECT_FALSE(form->getSubmitButton()->isVisible());
  // Cancel mid-send: the request goes, no answer reaches the form, the call-back runs once.
  form->touchFinished("cancel", nullptr, nullptr);
  EXPECT_FALSE(form->isSending());
  // The answer is let go only after the cancel, and the frames that follow give it time to arrive.
  // No message and an unset key then show that it was dropped.
  server_->release("signup");
  session->advance(1.5);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(UserDefault::instance().getIntegerForKey(KivoForms::kRegisteredKey), 0);
  EXPECT_NE(dynamic_cast<Home*>(Director::instance().getRunningScene()->getChildByTag(Home::kTag)), nullptr);
}

TEST_F(SignupForm, NothingTypedAndNotThePassReachesTheLog) {
  // Unusual values, so that a match in the log can hardly come from anything but the form.
  const std::string first = "Zéphyrine", last = "Quillebeuf", email = "zephyrine.q@example.fr", city = "Trouvilleville";
  KivoForms* form = open(1);
  ASSERT_NE(form, nullptr);
  form->getOptinBox()->setState(true);
  form->touchFinished("optin", nullptr, nullptr);
  // No frame runs after the touch, so the picker must already be a child when touchFinished()
  // returns.
  auto* picker = dynamic_cast<KivoOptinPickerAddress*>(form->getChildByTag(KivoForms::kPickerTag));
  ASSERT_NE(picker, nullptr);
  dynamic_cast<EditBox*>(picker->getChildByTag(11))->setText(city);
  picker->touchFinished("ok", nullptr, nullptr);
  fill(form, first, last, email);
  ASSERT_TRUE(submit(form));
  session->advance(1);
  // With an empty log the loop below would pass without checking anything.
  ASSERT_FALSE(logLines.empty());
  for (const std::string& line : logLines)
    for (const std::string& secret : {first, last, email, city, ServiceSettings::pass(), std::string("Zéphyrine")})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace

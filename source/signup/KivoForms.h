#pragma once
// The sign-up form: name, e-mail and, by kind, a birth date and a telephone number, opt-in
// boxes, sent to the sign-up service in one HTTPS POST. A sign-up that the service takes (HTTP
// 2xx with a non-empty answer) sets the stored integer "isRegistered" to 1 and runs the success
// call-back (by default the "back" command of "navigation:back").
//
// Kinds (title key; birth date; telephone element; opt-ins):
//   1 "forms_registration_title"       yes  "level"   "forms_optin" (box "optin"), "forms_optinsponsor" ("optin2")
//   2 "forms_sponsor_title"            yes  "level"   none
//   3 "forms_registrationextra_title"  yes  "level"   none
//   4 "forms_sponsor_title"            yes  none      "forms_optin_sponsorsmall1" (box "optin")
//   5 "forms_sponsor2_title"           no   "level2"  "forms_optin_sponsorsmall1" (box "optin")
// Any other kind is built as kind 2.
//
// Sending: the e-mail is checked first, then the last name, then the first name (a message box
// titled "Form" for the first that fails); then submit hides, "Chargement" shows and, 0.3 s later,
// the request goes out through the engine's HTTP client (5 s in all, 6 s to connect, names cached
// 3 s) without blocking the frame. Whatever comes back, submit returns and "Chargement" goes. A
// failed transfer or an answer other than 2xx shows "Pas de connexion Internet %s" (the reason,
// or "HTTP <status>") and stores nothing; an empty 2xx answer does nothing more. Leaving the form
// cancels a request in flight. Nothing typed and not the pass reach a log line.
//
// Ticking "optin" opens the address picker (tag 66) once; while it is shown every button and
// edit box of the form is dead and the form claims no touch. Return in a field moves the focus
// to the field tagged one higher, and never sends.

#include <cstdint>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "source/signup/KivoDeptPickerDelegate.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoButton;
class KivoLabelNode;
class KivoOptinPickerAddress;

// True when `text` holds an e-mail address somewhere (the pattern is not anchored, any case).
bool isEmailValid(const std::string& text);

// What the form sends, typed texts as typed (encoded when the body is built).
struct SignupFields {
  int kind = 2, value = 0;
  std::string firstName, lastName, email, birthDate, phone;
  bool optin = false, optin2 = false;
  std::string address;  // the address picker's query, as it gave it
};
// The POST body: the pass, the device, the fields urlencoded, the address as given then "AAA".
std::string signupBody(const SignupFields& fields);

class KivoForms : public engine::Layer,
                  public engine::EditBoxDelegate,
                  public KivoButtonDelegate,
                  public KivoDeptPickerDelegate {
 public:
  static constexpr int kBackgroundTag = 1;
  static constexpr int kLastNameTag = 10, kFirstNameTag = 11, kEmailTag = 12, kBirthDateTag = 13, kPhoneTag = 14;
  static constexpr int kOptinLabelTag = 55, kOptinBoxTag = 56, kOptin2BoxTag = 57, kPickerTag = 66;
  static constexpr float kSendDelay = 0.3f, kFadeSeconds = 0.5f, kCancelSeconds = 0.66f;
  static constexpr long kTotalTimeoutMs = 5000, kConnectTimeoutMs = 6000, kNameCacheSeconds = 3;
  static constexpr const char* kRegisteredKey = "isRegistered";
  static constexpr const char* kMessageTitle = "Form";
  static constexpr const char* kLoadingText = "Chargement";

  // Either call-back may be null; both are retained by the form.
  static engine::Scene* scene(int kind, int value, engine::CallFunc* success, engine::CallFunc* cancel);
  static KivoForms* create(int kind, int value, engine::CallFunc* success, engine::CallFunc* cancel);
  using engine::Layer::init;
  bool init(int kind, int value, engine::CallFunc* success, engine::CallFunc* cancel);
  ~KivoForms() override;
  const char* className() const override { return "KivoForms"; }

  // The "back" command of "navigation:back", run as the form's own press.
  virtual void close();
  virtual engine::EditBox* createField(const std::string& sceneName, const std::string& elementName,
                                       const std::string& placeholder);
  // Sends what the fields hold now.
  virtual void sendForm();
  SignupFields fields() const;

  int getKind() const { return kind_; }
  int getValue() const { return value_; }
  bool isPickerShown() const { return pickerShown_; }
  const std::string& getAddress() const { return address_; }
  bool isSending() const { return request_ != 0; }
  KivoLabelNode* getLoadingLabel() const;
  KivoButton* getSubmitButton() const;
  KivoButton* getCancelButton() const;
  KivoButton* getOptinBox() const { return optin_.get(); }
  KivoButton* getOptin2Box() const { return optin2_.get(); }
  engine::EditBox* getField(int tag) const;

  // KivoButtonDelegate
  bool isEnabled(const std::string& name) override;
  void kivoButtonTouchBegan(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  // KivoDeptPickerDelegate
  void selectedOption(const char* kind, const char* value) override;
  void deselectedOption(const char* kind, const char* value) override;
  void removePicker() override;
  // EditBoxDelegate
  void editBoxEditingDidBegin(engine::EditBox* box) override;
  void editBoxEditingDidEnd(engine::EditBox* box) override;
  void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
  void editBoxReturn(engine::EditBox* box) override;

  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onEnter() override;
  void onExit() override;

 private:
  void answered(const engine::HttpResponse& response);
  void showMessage(const std::string& text);
  // Pops the form as "cancel" does; false when no scene lies below.
  bool popForm();
  void setFieldsEnabled(bool enabled);
  void cancelRequest();

  int kind_ = 2, value_ = 0;
  bool pickerShown_ = false;
  std::string address_;
  engine::RefPtr<engine::CallFunc> success_, cancel_;
  engine::RefPtr<KivoLabelNode> loading_;
  engine::RefPtr<engine::EditBox> fields_[5];  // tags 10 to 14, null where the kind has none
  engine::RefPtr<KivoButton> optin_, optin2_, submit_, cancelButton_;
  engine::RefPtr<KivoLabelNode> optinLabel_;
  engine::HttpClient::Id request_ = 0;
};

/*
 * Runs a sign-up form from building its fields to handling the service's answer. The kind picks a
 * row of layout choices, and init builds the nodes from it, leaving null members for what the kind
 * lacks, so later code tests each one before use. A press on submit validates the fields, waits
 * briefly, then sends a body built from a snapshot of them; the answer restores the buttons before
 * it decides between a message, staying put and leaving. Two pieces of state steer the rest:
 * pickerShown_ blocks input while the address picker is open, and request_ is non-zero while a
 * request is in flight.
 */
#include "source/signup/KivoForms.h"

#include <regex.h>

#include <cstdio>
#include <mutex>

#include "engine/actions/Transitions.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/scene/Director.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/shell/KivoLayer.h"
#include "source/shell/Localization.h"
#include "source/shell/ServiceSettings.h"
#include "source/signup/FormEncoding.h"
#include "source/signup/FormField.h"
#include "source/signup/KivoOptinPickerAddress.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"

using engine::CallFunc;
using engine::Director;
using engine::EditBox;
using engine::FadeTo;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Node;
using engine::RefPtr;
using engine::Scene;
using engine::Size;
using engine::TextHAlignment;
using engine::Vec2;

// --- what is sent -------------------------------------------------------------------------------

bool isEmailValid(const std::string& text) {
  // The compiled pattern is static and kept for later calls; call_once makes the first caller
  // compile it, even when several threads arrive together. If compiling fails, ok stays false and
  // every text is reported as invalid.
  static regex_t pattern;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    ok = ::regcomp(&pattern, "[A-Za-z0-9\\._\\%\\+\\-]+@[A-Za-z0-9\\.\\-]+\\.[A-Za-z]{2,4}",
                   REG_EXTENDED | REG_ICASE | REG_NOSUB) == 0;
  });
  return ok && ::regexec(&pattern, text.c_str(), 0, nullptr, 0) == 0;
}

std::string signupBody(const SignupFields& f) {
  const Size frame = Director::instance().getFrameSize();
  char dim[96];
  // "%f" writes six decimals, so a 1136 by 640 frame is sent as "1136.000000x640.000000".
  std::snprintf(dim, sizeof dim, "%fx%f", double(frame.width), double(frame.height));
  char s[48];
  // Kind and value travel as one pair: kind 3 with value 7 gives "s=3x7".
  std::snprintf(s, sizeof s, "%dx%d", f.kind, f.value);
  std::string body;
  body += "app=" + ServiceSettings::appName();
  body += "&pass=" + ServiceSettings::pass();
  body += "&platform=" + Application::kivoPlatform;
  body += "&deviceToken=";
  body += std::string("&device=") + (Application::kivoEngineIsTablet ? "tablet" : "phone");
  body += "&version=" + ServiceSettings::appVersion();
  body += std::string("&dim=") + dim;
  body += "&fname=" + urlEncode(f.firstName);
  body += "&lname=" + urlEncode(f.lastName);
  body += "&email=" + urlEncode(f.email);
  body += "&department=";
  body += "&level=" + urlEncode(f.birthDate);
  body += std::string("&optin=") + (f.optin ? "1" : "0");
  body += std::string("&s=") + s;
  body += std::string("&optin2=") + (f.optin2 ? "1" : "0");
  // The picker's query already holds its own keys and encoded values, so it goes in as it is;
  // encoding it again would turn its "&" and "=" into "%26" and "%3D". With no address the body
  // has just "&AAA" here.
  body += "&" + f.address + "AAA";
  body += "&phone=" + urlEncode(f.phone);
  return body;
}

// --- building -----------------------------------------------------------------------------------

namespace {

// What differs between kinds. The titles and opt-ins are localization keys, while phoneElement
// names a layout element.
struct KindLayout {
  const char* title;
  bool birthDate;
  const char* phoneElement;  // null: no telephone field
  const char* optin;         // null: no opt-in
  bool sponsorOptin;         // the second opt-in, "optin2"
};

// Kind 2 has no case of its own: it shares the default row with unknown kinds, so a change to that
// row affects both.
KindLayout layoutOf(int kind) {
  switch (kind) {
    case 1: return {"forms_registration_title", true, "level", "forms_optin", true};
    case 3: return {"forms_registrationextra_title", true, "level", nullptr, false};
    case 4: return {"forms_sponsor_title", true, nullptr, "forms_optin_sponsorsmall1", false};
    case 5: return {"forms_sponsor2_title", false, "level2", "forms_optin_sponsorsmall1", false};
    default: return {"forms_sponsor_title", true, "level", nullptr, false};
  }
}

void runCallback(CallFunc* callback) {
  if (!callback) return;
  // The extra reference keeps the call-back alive while it runs, even if running it releases the
  // form that holds it.
  RefPtr<CallFunc> keep(callback);
  keep->update(1);
}

}  // namespace

Scene* KivoForms::scene(int kind, int value, CallFunc* success, CallFunc* cancel) {
  return KivoLayer::sceneWith(create(kind, value, success, cancel));
}

KivoForms* KivoForms::create(int kind, int value, CallFunc* success, CallFunc* cancel) {
  return engine::createAutoreleased<KivoForms>(kind, value, success, cancel);
}

// The response handler captures a bare `this`, so a request must not outlive the form.
KivoForms::~KivoForms() { cancelRequest(); }

bool KivoForms::init(int kind, int value, CallFunc* success, CallFunc* cancel) {
  if (!Layer::init()) return false;
  kind_ = kind;
  value_ = value;
  success_ = success;
  cancel_ = cancel;
  const KindLayout layout = layoutOf(kind);

  if (KivoSpriteNode* bg = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true)) addChild(bg, 0, kBackgroundTag);
  // The label is built now but made transparent, and is shown when submit is pressed. Its inner
  // text label has an opacity of its own to set, here and wherever the label is shown or hidden.
  loading_ = KivoLabelNode::create(this, "forms:top", "loading", kLoadingText, TextHAlignment::Left);
  if (loading_) {
    loading_->setOpacity(0);
    if (engine::Label* l = loading_->textLabel()) l->setOpacity(0);
    addChild(loading_.get());
  }
  if (KivoLabelNode* title =
          KivoLabelNode::create(this, "forms:top", "label", localizedString(layout.title, "form title"), TextHAlignment::Left))
    addChild(title);

  // Tags double as array positions: kEmailTag is 12, so the e-mail box lands in fields_[2]. A new
  // field needs a tag in the range from kLastNameTag to kPhoneTag, or a larger array and a wider
  // check in getField.
  const auto field = [&](int tag, const char* scene, const char* element, const char* placeholder) {
    EditBox* box = createField(scene, element, placeholder);
    if (!box) return;
    box->setTag(tag);
    addChild(box);
    fields_[tag - kLastNameTag] = box;
  };
  field(kLastNameTag, "forms:halfinput", "lastname", "NOM");
  field(kFirstNameTag, "forms:halfinput", "firstname", "PRÉNOM");
  field(kEmailTag, "forms:input", "email", "EMAIL");
  if (EditBox* email = getField(kEmailTag)) email->setInputMode(engine::EditBoxInputMode::EmailAddress);
  // Element names do not match the content here: the birth date stands on the element "department"
  // and is sent under the key "level", while the telephone stands on "level" or "level2" and is
  // sent as "phone".
  if (layout.birthDate) field(kBirthDateTag, "forms:halfinput", "department", "DATE DE NAISSANCE");
  if (layout.phoneElement) field(kPhoneTag, "forms:halfinput", layout.phoneElement, "TELEPHONE");

  if (layout.optin) {
    optinLabel_ = KivoLabelNode::create(this, "forms:inputlabel", "checkboxlabel",
                                        localizedString(layout.optin, "form opt-in"), TextHAlignment::Left);
    if (optinLabel_) {
      addChild(optinLabel_.get());
      if (kind == 1) optinLabel_->setTag(kOptinLabelTag);
      // The box is laid out against its label and added as the label's child, so it is placed
      // relative to the text.
      optin_ = KivoButton::create(optinLabel_.get(), "checkbox", "optin");
      if (optin_) {
        optin_->setDelegate(this);
        optinLabel_->addChild(optin_.get(), 0, kOptinBoxTag);
      }
    }
  }
  if (layout.sponsorOptin) {
    if (KivoLabelNode* second = KivoLabelNode::create(this, "forms:inputlabel", "checkboxlabel2",
                                                      localizedString("forms_optinsponsor", "form opt-in"),
                                                      TextHAlignment::Left)) {
      addChild(second);
      optin2_ = KivoButton::create(second, "checkbox", "optin2");
      if (optin2_) {
        optin2_->setDelegate(this);
        second->addChild(optin2_.get(), 0, kOptin2BoxTag);
      }
    }
  }

  const std::string buttons = Application::kivoEngineIsTablet ? "forms" : "forms@phone";
  submit_ = KivoButton::create(this, buttons, "submit");
  if (submit_) {
    submit_->setDelegate(this);
    addChild(submit_.get());
    submit_->wobble();
  }
  cancelButton_ = KivoButton::create(this, buttons, "cancel");
  if (cancelButton_) {
    cancelButton_->setDelegate(this);
    addChild(cancelButton_.get());
  }
  return true;
}

// Being virtual, this lets a subclass supply other boxes; init stores whatever it returns and
// skips null. The form is both layout parent and delegate.
EditBox* KivoForms::createField(const std::string& sceneName, const std::string& elementName,
                                const std::string& placeholder) {
  return signup::createFormField(this, sceneName, elementName, placeholder, this);
}

// --- reading --------------------------------------------------------------------------------------

EditBox* KivoForms::getField(int tag) const {
  // A tag outside 10 to 14 gives null instead of an index past the array. editBoxReturn relies on
  // this when it asks for the tag after the telephone's.
  return tag >= kLastNameTag && tag <= kPhoneTag ? fields_[tag - kLastNameTag].get() : nullptr;
}
KivoLabelNode* KivoForms::getLoadingLabel() const { return loading_.get(); }
KivoButton* KivoForms::getSubmitButton() const { return submit_.get(); }
KivoButton* KivoForms::getCancelButton() const { return cancelButton_.get(); }

// Takes a copy of the form's state, so the body is built from plain values. A field the kind lacks
// reads as an empty text, and a missing opt-in box as not ticked.
SignupFields KivoForms::fields() const {
  const auto text = [&](int tag) { return getField(tag) ? getField(tag)->getText() : std::string(); };
  SignupFields f;
  f.kind = kind_;
  f.value = value_;
  f.firstName = text(kFirstNameTag);
  f.lastName = text(kLastNameTag);
  f.email = text(kEmailTag);
  f.birthDate = text(kBirthDateTag);
  f.phone = text(kPhoneTag);
  f.optin = optin_ && optin_->getState();
  f.optin2 = optin2_ && optin2_->getState();
  f.address = address_;
  return f;
}

// --- buttons ------------------------------------------------------------------------------------

bool KivoForms::isEnabled(const std::string&) { return !pickerShown_; }

void KivoForms::kivoButtonTouchBegan(const std::string& name, engine::Touch*, engine::Event*) {
  // A checkbox has no press at touch end: its change is the press.
  if (name == "optin") touchFinished("optin", nullptr, nullptr);
}

void KivoForms::touchFinished(const std::string& name, engine::Touch*, engine::Event*) {
  if (name == "optin") {
    // getState is read after the box has changed, so ticking goes on to open the picker and
    // unticking stops here. The pickerShown_ test keeps a second picker from being opened over the
    // first.
    if (!optin_ || pickerShown_ || !optin_->getState()) return;
    KivoOptinPickerAddress* picker = KivoOptinPickerAddress::create();
    if (!picker) return;
    // From here isEnabled refuses the form's buttons and ccTouchBegan declines touches. The edit
    // boxes do not consult the flag, so they are disabled separately; removePicker undoes both.
    pickerShown_ = true;
    setFieldsEnabled(false);
    picker->setDelegate(this);
    addChild(picker, 0, kPickerTag);
  } else if (name == "submit") {
    const SignupFields f = fields();
    if (!isEmailValid(f.email)) return showMessage("Indique ton adresse email pour t'inscrire");
    if (f.lastName.empty()) return showMessage("Indique ton nom pour t'inscrire");
    if (f.firstName.empty()) return showMessage("Indique ton prénom pour t'inscrire");
    // Hiding the button keeps it from being pressed again during the delay, when request_ is still
    // 0. answered() brings it back.
    if (submit_) submit_->setVisible(false);
    if (loading_) {
      loading_->stopAllActions();
      loading_->setOpacity(255);
      if (engine::Label* l = loading_->textLabel()) l->setOpacity(255);
    }
    // The delay lets "Chargement" be drawn before the request goes.
    runAction(engine::Sequence::create(engine::DelayTime::create(kSendDelay), CallFunc::create([this] { sendForm(); })));
  } else if (name == "cancel") {
    // Cancelled before the pop, so no answer can arrive and pop a scene again while the page
    // turns.
    cancelRequest();
    popForm();
    runCallback(cancel_.get());
  }
}

bool KivoForms::popForm() {
  Scene* previous = KivoDirector::previousScene();
  // With nothing below, the form stays where it is. Both callers ignore the result, so their
  // call-back runs either way.
  if (!previous) return false;
  return KivoDirector::popScene(engine::TransitionPageTurn::create(kCancelSeconds, previous, true));
}

void KivoForms::close() { Application::buttonPressed("navigation:back", "back", nullptr, this); }

void KivoForms::showMessage(const std::string& text) {
  engine::PlatformBridge::shared().showMessageBox(kMessageTitle, text);
}

// --- sending ------------------------------------------------------------------------------------

void KivoForms::sendForm() {
  // One request at a time: a second would overwrite the id, and the first could then no longer be
  // cancelled.
  if (request_) return;
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.url = ServiceSettings::signupAddress();
  request.body = signupBody(fields());
  request.totalTimeoutMs = kTotalTimeoutMs;
  request.connectTimeoutMs = kConnectTimeoutMs;
  request.dnsCacheSeconds = kNameCacheSeconds;
  engine::log("signup: sending the form (%zu bytes)", request.body.size());
  // Leaving the form cancels the request, so no answer can reach a form that has gone.
  request_ = HttpClient::shared().send(std::move(request), [this](const HttpResponse& response) {
    // Cleared before the answer is handled, because handling it may leave the form, and
    // cancelRequest must then find nothing to cancel.
    request_ = 0;
    answered(response);
  });
  // Refused: nothing was sent; "Chargement" stays and cancel still works.
  if (!request_) engine::log("signup: the HTTP client refused the request");
}

void KivoForms::cancelRequest() {
  // May be called at any time and repeatedly: the cancel press, onExit and the destructor can all
  // reach it for the same form.
  if (!request_) return;
  HttpClient::shared().cancel(request_);
  request_ = 0;
}

// Restores the form first, whatever the outcome, so that after a failure or an empty answer the
// user can press submit again. Only then does it look at the result.
void KivoForms::answered(const HttpResponse& response) {
  engine::log("signup: answer HTTP %ld, %zu bytes", response.status, response.body.size());
  if (submit_) {
    submit_->setVisible(true);
    if (engine::Sprite* normal = submit_->getNormalPicture()) {
      // Ends what is still running on the picture, so that no earlier action competes with the
      // fade back to full opacity.
      normal->stopAllActions();
      normal->runAction(FadeTo::create(kFadeSeconds, 255));
    }
  }
  if (loading_) {
    loading_->setOpacity(0);
    if (engine::Label* l = loading_->textLabel()) {
      l->setOpacity(0);
      l->runAction(FadeTo::create(kFadeSeconds, 0));
    }
  }
  if (!response.transferOk || !response.succeeded()) {
    // A transfer that worked but was answered with 404 shows "HTTP 404"; one that did not work
    // shows the client's own error text.
    const std::string reason = response.transferOk ? "HTTP " + std::to_string(response.status) : response.error;
    showMessage("Pas de connexion Internet " + reason);
    return;
  }
  if (response.body.empty()) return;
  // Stored before leaving, so a success call-back that reads the key already finds 1.
  engine::UserDefault::instance().setIntegerForKey(kRegisteredKey, 1);
  if (success_) {
    // Popping the scene may drop the last other reference to the form, and success_ is still read
    // after it.
    RefPtr<KivoForms> keep(this);
    popForm();
    runCallback(success_.get());
  } else {
    close();
  }
}

// --- the picker -----------------------------------------------------------------------------------

void KivoForms::selectedOption(const char* kind, const char* value) {
  // Assigning to the string copies the text, which the picker guarantees only during this call. A
  // new query replaces the old one, and other kinds are ignored.
  if (kind && value && std::string(kind) == "optinAddress") address_ = value;
}

void KivoForms::deselectedOption(const char* kind, const char*) {
  if (kind && std::string(kind) == "optinAddress") address_.clear();
}

void KivoForms::removePicker() {
  // The picker does not remove itself, so the form takes it out by its tag before it accepts input
  // again.
  removeChildByTag(kPickerTag);
  pickerShown_ = false;
  setFieldsEnabled(true);
}

void KivoForms::setFieldsEnabled(bool enabled) {
  for (const RefPtr<EditBox>& box : fields_)
    if (box) box->setEnabled(enabled);
}

// --- edit boxes ---------------------------------------------------------------------------------

void KivoForms::editBoxEditingDidBegin(EditBox* box) { engine::log("signup: editing field %d", box ? box->getTag() : -1); }
void KivoForms::editBoxEditingDidEnd(EditBox* box) { engine::log("signup: done with field %d", box ? box->getTag() : -1); }
void KivoForms::editBoxTextChanged(EditBox*, const std::string&) {}
void KivoForms::editBoxReturn(EditBox* box) {
  if (!box) return;
  // The next box is found by tag alone, so the tag order is the order of travel: last name, first
  // name, e-mail. After the telephone, tag 15 gives null and the focus stays.
  if (EditBox* next = getField(box->getTag() + 1)) next->focus();
}

// --- touches and life -----------------------------------------------------------------------------

bool KivoForms::ccTouchBegan(engine::Touch* touch, engine::Event*) {
  // Makes the text of the first opt-in a touch target too, for kind 1. Returning false leaves the
  // touch unclaimed.
  if (pickerShown_ || kind_ != 1 || !optinLabel_ || !optin_ || !touch) return false;
  // The touch is converted into the space of the label's parent, the space in which the label's
  // bounding box is compared.
  if (!optinLabel_->kivoBoundingBox().containsPoint(optinLabel_->getParent()->convertTouchToNodeSpace(touch)))
    return false;
  // A touch on the box itself is left to the button; handling it here too would switch the state
  // twice and undo the tap.
  if (KivoButton::touchHitsPicture(optin_.get(), optin_->getNormalPicture(), touch)) return false;
  // The state is switched first because touchFinished reads it to decide whether to open the
  // picker.
  optin_->setState(!optin_->getState());
  touchFinished("optin", nullptr, nullptr);
  return true;
}

// Mirrors onExit, which detaches the boxes and shows the menu again, so a form that is entered a
// second time gets its delegates back.
void KivoForms::onEnter() {
  Layer::onEnter();
  registerTouches(0, true);
  for (const RefPtr<EditBox>& box : fields_)
    if (box) box->setDelegate(this);
  if (CollegeMenu* menu = Application::getMenu()) menu->setVisible(false);
}

void KivoForms::onExit() {
  cancelRequest();
  unregisterTouches();
  // Detached boxes send no editing events to a form that has left the stage; onEnter attaches them
  // again.
  for (const RefPtr<EditBox>& box : fields_)
    if (box) box->setDelegate(nullptr);
  if (CollegeMenu* menu = Application::getMenu()) menu->setVisible(true);
  Layer::onExit();
}

/*
 * Collects a postal address and three interests on one layer and hands them over as a single query
 * string. init builds everything from layout nodes, and the position of "ok" depends on the
 * "adults" label. Nothing is stored as the user types or ticks: query() reads the fields and boxes
 * at the moment "ok" is pressed. The fields point back to the picker as their delegate only while
 * it is of use to them, so the link is set on enter and cleared on exit and on destruction.
 */
#include "source/signup/KivoOptinPickerAddress.h"

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "source/signup/FormEncoding.h"
#include "source/signup/FormField.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

KivoOptinPickerAddress* KivoOptinPickerAddress::create() { return createAutoreleased<KivoOptinPickerAddress>(); }

// The fields are reference counted, so one held elsewhere can outlive the picker; clearing the
// delegate keeps it from calling a destroyed object.
KivoOptinPickerAddress::~KivoOptinPickerAddress() { bindFields(nullptr); }

bool KivoOptinPickerAddress::init() {
  if (!Layer::init()) return false;
  const Size frame = Director::instance().getFrameSize();
  const double w = frame.width, h = frame.height;

  if (KivoSpriteNode* background = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true))
    addChild(background, 0, kBackgroundTag);

  // The title stands as the list pickers' titles do at the top of their list: in a layer as
  // tall as their list, whose top is the top of the screen.
  inner_ = Layer::create();
  if (!inner_) return false;
  // Made only for its text height and not added to any layer.
  KivoLabelNode* measure =
      KivoLabelNode::create(inner_.get(), "question:select", "label", "test", TextHAlignment::Left, TextVAlignment::Top);
  title_ = KivoLabelNode::create(inner_.get(), "forms:top", "label", kTitle, TextHAlignment::Left, TextVAlignment::Center);
  if (!measure || !title_) return false;
  const double u = measure->textLabel()->getContentSize().height;
  const double t = title_->textLabel()->getContentSize().height;
  const float innerHeight = float(330.0 * u + 0.5 * t);
  inner_->setContentSize(Size(frame.width, innerHeight));
  title_->setPosition(Vec2(float(0.5 * w), float(innerHeight - 0.5 * t)));
  inner_->addChild(title_.get());
  // The inner height cancels out, so the title ends up half its text height below the top of the
  // screen. With h = 1000, u = 20 and t = 40, the layer is 6620 high and placed at -5620, and the
  // title at 6600 inside it appears at 980.
  inner_->setPosition(Vec2(0, float(h - innerHeight)));
  addChild(inner_.get());

  address_ = createField("forms:halfinput", "address", "Adresse");
  city_ = createField("forms:halfinput", "city", "Ville");
  postal_ = createField("forms:halfinput", "code2", "Code Postal");
  if (!address_ || !city_ || !postal_) return false;
  // The three tags must stay consecutive and in this order, because editBoxReturn finds the next
  // field by adding one.
  addChild(address_.get(), 0, kAddressTag);
  addChild(city_.get(), 0, kCityTag);
  addChild(postal_.get(), 0, kPostalTag);

  addCheckbox("linguistics", "checkboxlabellinguistics", "S\u00e9jours linguistiques (10-14 ans et 14-18 ans)",
              linguistics_);
  addCheckbox("students", "checkboxlabelstudents", "Jeunes et \u00e9tudiants (\u00e0 partir de 17 ans)", students_);
  KivoLabelNode* adultsLabel = addCheckbox("adults", "checkboxlabeladults", "Adultes", adults_);
  // Of the three labels only the "adults" one is required, since "ok" is placed from it; the other
  // two may be missing without failing init.
  if (!linguistics_ || !students_ || !adults_ || !adultsLabel) return false;

  ok_ = KivoButton::create(this, "forms", "ok");
  if (!ok_) return false;
  ok_->setDelegate(this);
  // Only y is replaced: a label at 200 with a text height of 30 puts the button at 170.
  ok_->setPosition(Vec2(ok_->getPosition().x,
                        adultsLabel->getPosition().y - adultsLabel->textLabel()->getContentSize().height));
  addChild(ok_.get());
  return true;
}

// Null can mean that either the box or the label was not created. `box` is filled before the label
// is tried, so the caller tells the two cases apart by testing the box.
KivoLabelNode* KivoOptinPickerAddress::addCheckbox(const std::string& element, const std::string& labelElement,
                                                   const std::string& text, RefPtr<KivoButton>& box) {
  box = KivoButton::create(this, KivoButton::kCheckboxScene, element);
  if (!box) return nullptr;
  box->setDelegate(this);
  addChild(box.get(), 0, kCheckboxTag);
  KivoLabelNode* label =
      KivoLabelNode::create(this, "forms:inputlabel", labelElement, text, TextHAlignment::Left, TextVAlignment::Center);
  if (label) addChild(label);
  return label;
}

// Called from init and not from the constructor, so an override in a subclass takes effect.
EditBox* KivoOptinPickerAddress::createField(const std::string& sceneName, const std::string& elementName,
                                             const std::string& placeholder) {
  return signup::createFormField(this, sceneName, elementName, placeholder, this);
}

// Fields can be null here, because the destructor also runs after an init that stopped early.
void KivoOptinPickerAddress::bindFields(EditBoxDelegate* delegate) {
  for (EditBox* field : {address_.get(), city_.get(), postal_.get()})
    if (field) field->setDelegate(delegate);
}

void KivoOptinPickerAddress::onEnter() {
  Layer::onEnter();
  // onExit clears the delegates, so a picker that enters a second time must set them again.
  bindFields(this);
  unregisterTouches();
  registerTouches(0, true);
}

void KivoOptinPickerAddress::onExit() {
  unregisterTouches();
  bindFields(nullptr);
  Layer::onExit();
}

bool KivoOptinPickerAddress::ccTouchBegan(Touch* touch, Event*) {
  if (touch) touchStart_ = convertTouchToNodeSpace(touch);
  return false;
}

// The city and postal code go before the address, unlike the order on screen. The three arguments
// have the same type, so the compiler would not notice a swap. A missing field reads as empty text
// and a missing box as not ticked.
std::string KivoOptinPickerAddress::query() const {
  auto text = [](const EditBox* field) { return field ? field->getText() : std::string(); };
  auto ticked = [](const KivoButton* box) { return box && box->getState(); };
  return addressQuery(text(city_.get()), text(postal_.get()), text(address_.get()), ticked(linguistics_.get()),
                      ticked(students_.get()), ticked(adults_.get()));
}

void KivoOptinPickerAddress::touchFinished(const std::string& name, Touch*, Event*) {
  // The checkboxes have the same delegate as "ok", so their names are filtered out here; their
  // state is read later by query().
  if (name != "ok" || !delegate_) return;
  // The delegate removes the picker, and may do so while it is being told.
  RefPtr<KivoOptinPickerAddress> keep(this);
  // The query is built before the delegate is told, while the fields are certain to be there.
  const std::string kind = kKind, value = query();
  delegate_->selectedOption(kind.c_str(), value.c_str());
  if (KivoDeptPickerDelegate* d = delegate_) d->removePicker();
}

void KivoOptinPickerAddress::editBoxEditingDidBegin(EditBox* box) {
  log("address picker: editing began (field %d)", box ? box->getTag() : kInvalidTag);
}

void KivoOptinPickerAddress::editBoxEditingDidEnd(EditBox* box) {
  log("address picker: editing ended (field %d)", box ? box->getTag() : kInvalidTag);
}

void KivoOptinPickerAddress::editBoxTextChanged(EditBox* box, const std::string&) {
  log("address picker: text changed (field %d)", box ? box->getTag() : kInvalidTag);
}

void KivoOptinPickerAddress::editBoxReturn(EditBox* box) {
  if (!box) return;
  const int tag = box->getTag();
  // Return in the address field (10) focuses the city (11). The postal field (12) passes this test
  // too, but tag 13 belongs to a checkbox, so the cast gives null and the focus stays put.
  if (tag < kAddressTag || tag > kPostalTag) return;
  if (auto* next = dynamic_cast<EditBox*>(getChildByTag(tag + 1))) next->focus();
}

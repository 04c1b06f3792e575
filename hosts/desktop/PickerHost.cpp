/*
 * Shows one sign-up picker on a plain layer and writes what it reports as text. pickerScene checks
 * the name against pickerNames() and wraps a PickerHostLayer in a new scene; the layer's init
 * makes the picker and sets the layer as its delegate. From then on control comes back through the
 * delegate calls, which add a line to the shared text and, for removePicker, take the picker off
 * the layer.
 */
#include "hosts/desktop/PickerHost.h"

#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "source/signup/KivoDeptPicker.h"
#include "source/signup/KivoDeptPickerDelegate.h"
#include "source/signup/KivoLevelPicker.h"
#include "source/signup/KivoOptinPicker.h"
#include "source/signup/KivoOptinPickerAddress.h"

using engine::Label;
using engine::Size;
using engine::Vec2;

namespace host {
namespace {

// removePicker finds the picker by this tag, so the layer keeps no pointer to it.
constexpr int kPickerTag = 66;

class PickerHostLayer : public engine::LayerColor, public KivoDeptPickerDelegate {
 public:
  bool init(const std::string& name) {
    const Size w = engine::Director::instance().getWinSize();
    if (!initWithColor(engine::Color4B{40, 44, 60, 255}, w.width, w.height)) return false;
    lines_ = Label::create("", "DejaVuSans.ttf", 18, Size(w.width - 40, 0), engine::TextHAlignment::Left);
    if (lines_) {
      // Above the picker, along the bottom edge, where no picker places anything.
      lines_->setAnchorPoint(Vec2(0, 0));
      // Anchored at its bottom left, the block grows upward as lines are added; the 40 taken off
      // the width leaves 20 on either side.
      lines_->setPosition(Vec2(20, 12));
      addChild(lines_, 3);
    }
    engine::Node* picker = nullptr;
    if (name == "dept") {
      auto* p = KivoDeptPicker::create();
      if (p) p->setDelegate(this);
      picker = p;
    } else if (name == "level") {
      auto* p = KivoLevelPicker::create();
      if (p) p->setDelegate(this);
      picker = p;
    } else if (name == "optin") {
      auto* p = KivoOptinPicker::create();
      if (p) p->setDelegate(this);
      picker = p;
    } else {
      // Takes every name but the first three; pickerScene has let only "address" through to here.
      auto* p = KivoOptinPickerAddress::create();
      if (p) p->setDelegate(this);
      picker = p;
    }
    if (picker) addChild(picker, 2, kPickerTag);
    return true;
  }
  const char* className() const override { return "PickerHost"; }

  void selectedOption(const char* kind, const char* value) override {
    // A null argument becomes an empty word, since adding a null char pointer to a std::string is
    // undefined.
    report(std::string("selectedOption ") + (kind ? kind : "") + " " + (value ? value : ""));
  }
  void deselectedOption(const char* kind, const char* value) override {
    report(std::string("deselectedOption ") + (kind ? kind : "") + " " + (value ? value : ""));
  }
  void removePicker() override {
    report("removePicker");
    removeChildByTag(kPickerTag);
  }

 private:
  void report(const std::string& line) {
    // The label holds one string, so the whole history is kept and set again; the line break goes
    // only between entries.
    text_ += (text_.empty() ? "" : "\n") + line;
    if (lines_) lines_->setString(text_);
  }
  Label* lines_ = nullptr;
  std::string text_;
};

}  // namespace

const std::vector<std::string>& pickerNames() {
  static const std::vector<std::string> names = {"dept", "level", "optin", "address"};
  return names;
}

engine::Scene* pickerScene(const std::string& name, std::string& error) {
  bool known = false;
  for (const std::string& n : pickerNames()) known = known || n == name;
  if (!known) {
    error = "no picker '" + name + "' (dept, level, optin, address)";
    return nullptr;
  }
  engine::Scene* scene = engine::Scene::create();
  if (auto* layer = engine::createAutoreleased<PickerHostLayer>(name)) scene->addChild(layer);
  return scene;
}

}  // namespace host

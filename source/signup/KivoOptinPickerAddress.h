#pragma once
// The address picker, a full-screen layer the sign-up form puts over itself when its opt-in box
// is ticked: the background "main:bg" / "bg.jpg" (tag 1), the title "Je souhaite recevoir une
// brochure gratuite KP" ("forms:top" / "label", left-aligned, in the inner layer), the fields
// address, city and postal code ("forms:halfinput" / "address", "city", "code2"; tags 10, 11,
// 12), the checkboxes "checkbox" / "linguistics", "students", "adults" (all tag 13), each
// followed by its label ("forms:inputlabel" / "checkboxlabel<name>"), and an "ok" button
// ("forms" / "ok") at its laid-out x, one label height below the "adults" label.
//
// "ok" reports selectedOption("optinAddress", addressQuery(city, postal, address, the three
// boxes)) then removePicker(); without a delegate nothing. The return key of a field moves the
// focus to the next field (tag + 1) when that is a field, and never submits.
//
// Touches: between enter and exit the picker is registered at priority 0, swallowing, but
// claims nothing, so every touch goes on to its fields (which come first) and buttons.

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "source/signup/KivoDeptPickerDelegate.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoButtonDelegate.h"
#include "source/widgets/KivoLabelNode.h"

class KivoOptinPickerAddress : public engine::Layer, public engine::EditBoxDelegate, public KivoButtonDelegate {
 public:
  static constexpr int kBackgroundTag = 1;
  static constexpr int kAddressTag = 10, kCityTag = 11, kPostalTag = 12;
  static constexpr int kCheckboxTag = 13;
  static constexpr const char* kKind = "optinAddress";
  static constexpr const char* kTitle = "Je souhaite recevoir une brochure gratuite KP";

  // Autoreleased, or null.
  static KivoOptinPickerAddress* create();
  bool init() override;
  ~KivoOptinPickerAddress() override;
  const char* className() const override { return "KivoOptinPickerAddress"; }

  // Not retained; null (the start) makes "ok" report to nobody.
  virtual void setDelegate(KivoDeptPickerDelegate* delegate) { delegate_ = delegate; }
  KivoDeptPickerDelegate* getDelegate() const { return delegate_; }
  // "ok": reports the query and asks to be removed; other names do nothing.
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  // A field at the layout node (scene, element) with the picker as its delegate (FormField.h);
  // the caller adds it.
  virtual engine::EditBox* createField(const std::string& sceneName, const std::string& elementName,
                                       const std::string& placeholder);
  // Began, ended and changed only log (never the text).
  void editBoxEditingDidBegin(engine::EditBox* box) override;
  void editBoxEditingDidEnd(engine::EditBox* box) override;
  void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
  void editBoxReturn(engine::EditBox* box) override;

  void onEnter() override;
  void onExit() override;
  // Keeps the start point and claims nothing.
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

  // The query "ok" would send now.
  std::string query() const;

  engine::EditBox* getAddressField() const { return address_.get(); }
  engine::EditBox* getCityField() const { return city_.get(); }
  engine::EditBox* getPostalField() const { return postal_.get(); }
  KivoButton* getLinguisticsBox() const { return linguistics_.get(); }
  KivoButton* getStudentsBox() const { return students_.get(); }
  KivoButton* getAdultsBox() const { return adults_.get(); }
  KivoButton* getOkButton() const { return ok_.get(); }
  engine::Layer* getInnerLayer() const { return inner_.get(); }
  KivoLabelNode* getTitle() const { return title_.get(); }
  engine::Vec2 getTouchStart() const { return touchStart_; }

 private:
  // The checkbox `element` (tag 13) and its label; returns the label.
  KivoLabelNode* addCheckbox(const std::string& element, const std::string& labelElement, const std::string& text,
                             engine::RefPtr<KivoButton>& box);
  // Sets (or with null clears) the fields' delegate.
  void bindFields(engine::EditBoxDelegate* delegate);

  KivoDeptPickerDelegate* delegate_ = nullptr;
  engine::RefPtr<engine::EditBox> address_, city_, postal_;
  engine::RefPtr<KivoButton> linguistics_, students_, adults_, ok_;
  engine::RefPtr<engine::Layer> inner_;
  engine::RefPtr<KivoLabelNode> title_;
  engine::Vec2 touchStart_;
};

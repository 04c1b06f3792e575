#pragma once
// The opt-in list picker (KivoListPicker, row step 2.3 u): the texts of the array "Optins" at
// the root of the scene file (in order; no key, or entries that are not texts, give fewer or
// no rows), each row toggled on and off, and an "ok" button ("forms" / "ok") under the last
// row, at its laid-out x and half a row unit below y after the last row step.
//
// Each row has a shadow layer of the same colour and size at (-2, 2) inside it (tag 1) and its
// label as tag 2; the row and its shadow start off, at opacity 100. A tap on row i reports
// deselectedOption("optin<i>", its text) and sets both back to 100 when the row is on (255),
// otherwise selectedOption with the same texts and sets both to 255; the picker stays. "ok"
// reports selectedOption("optinEND", "") then removePicker(). Without a delegate neither
// reports anything.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "source/signup/KivoListPicker.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoOptinPicker : public KivoListPicker, public KivoButtonDelegate {
 public:
  static constexpr const char* kTitle =
      "Cochez le ou les secteurs de formations qui vous int\u00e9ressent pour recevoir plus d\u2019info :";
  static constexpr const char* kListKey = "Optins";
  static constexpr const char* kEndKind = "optinEND";
  static constexpr int kShadowTag = 1;
  static constexpr int kLabelTag = 2;
  static constexpr uint8_t kOffOpacity = 100;
  static constexpr uint8_t kOnOpacity = 255;

  // Autoreleased, or null.
  static KivoOptinPicker* create();
  bool init() override;
  const char* className() const override { return "KivoOptinPicker"; }

  // "ok": the end of the choice; other names do nothing.
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;

  // The texts of the scene file's "Optins" (empty without it).
  static std::vector<std::string> optins();
  // "optin<index>".
  static std::string kindOf(int index);
  // Whether row `index` is on (its opacity 255).
  bool isRowOn(int index) const;
  KivoButton* getOkButton() const { return ok_.get(); }

 protected:
  void rowChosen(int index) override;
  void decorateRow(engine::LayerColor* row, int index) override;
  int rowLabelTag() const override { return kLabelTag; }
  void afterRows(float y) override;

 private:
  engine::RefPtr<KivoButton> ok_;
};

#pragma once
// The list picker of the six study levels (KivoListPicker, row step 3 u), titled
// "Choisi ton niveau d’études". A tap on a row reports selectedOption("level", its
// text), then removePicker().

#include <string>
#include <vector>

#include "source/signup/KivoListPicker.h"

class KivoLevelPicker : public KivoListPicker {
 public:
  static constexpr const char* kTitle = "Choisi ton niveau d’études";
  static constexpr const char* kKind = "level";

  // Autoreleased, or null.
  static KivoLevelPicker* create();
  bool init() override;
  const char* className() const override { return "KivoLevelPicker"; }

  // The rows, in order; each text is also the value sent.
  static const std::vector<std::string>& levels();

 protected:
  void rowChosen(int index) override;
};

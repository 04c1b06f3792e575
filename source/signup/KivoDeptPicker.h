#pragma once
// The list picker of the 107 French departments (KivoListPicker, row step 3 u), titled
// "Choisir un département". A tap on a row reports selectedOption("dept", its text), then
// removePicker().

#include <string>
#include <vector>

#include "source/signup/KivoListPicker.h"

class KivoDeptPicker : public KivoListPicker {
 public:
  static constexpr const char* kTitle = "Choisir un département";
  static constexpr const char* kKind = "dept";

  // Autoreleased, or null.
  static KivoDeptPicker* create();
  bool init() override;
  const char* className() const override { return "KivoDeptPicker"; }

  // The rows, in order; each text is also the value sent.
  static const std::vector<std::string>& departments();

 protected:
  void rowChosen(int index) override;
};

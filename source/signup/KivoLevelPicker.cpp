#include "source/signup/KivoLevelPicker.h"

using namespace engine;

KivoLevelPicker* KivoLevelPicker::create() { return createAutoreleased<KivoLevelPicker>(); }

bool KivoLevelPicker::init() { return initWithList(kTitle, levels(), 3.0); }

const std::vector<std::string>& KivoLevelPicker::levels() {
  static const std::vector<std::string> list = {"Terminale", "Bac +1", "Bac +2", "Bac +3", "Bac +4", "Bac +5"};
  return list;
}

void KivoLevelPicker::rowChosen(int index) {
  // Copies: the delegate may remove the picker, and its rows, while it is being told.
  const std::string kind = kKind, value = entries_[std::size_t(index)];
  delegate_->selectedOption(kind.c_str(), value.c_str());
  if (KivoDeptPickerDelegate* d = delegate_) d->removePicker();
}

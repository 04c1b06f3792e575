#pragma once
// What an option picker reports to the screen that opened it. The texts are valid only during
// the call (the picker passes copies it owns, so a delegate that removes the picker while it is
// being told still reads them); an owner that keeps one copies it.
//
// Kinds: "dept" and "level" (the chosen row's text), "optin<i>" (row i toggled, its text),
// "optinEND" (empty: the opt-in picker is done), "optinAddress" (the address picker's query).

class KivoDeptPickerDelegate {
 public:
  virtual ~KivoDeptPickerDelegate() = default;
  // A toggled entry was switched off.
  virtual void deselectedOption(const char* kind, const char* value) {
    (void)kind, (void)value;
  }
  // An entry was chosen or switched on, or the picker has its result.
  virtual void selectedOption(const char* kind, const char* value) {
    (void)kind, (void)value;
  }
  // The picker is done: the owner removes it from its parent (the picker never removes itself).
  virtual void removePicker() {}
};

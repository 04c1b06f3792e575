#pragma once
// A screen that holds one option picker of the sign-up form on its own, as `open picker
// dept|level|optin|address` shows it: what the picker reports appears as lines of text
// ("selectedOption dept 75 - Paris", "removePicker"), and the picker goes when it asks to.

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace host {

// "dept", "level", "optin", "address".
const std::vector<std::string>& pickerNames();

// The picker `name` over a plain layer; null with the reason for another name.
engine::Scene* pickerScene(const std::string& name, std::string& error);

}  // namespace host

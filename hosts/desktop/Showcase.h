#pragma once
// Screens that show the widgets no screen of the application places, so that they can be seen
// and checked: "widgets" (three progress bars, the loading indicator, a ring of slices, the wind,
// a text field, a shadowed label and the home screen blurred) and "alert" (the one-button modal
// alert with a long message over a layer half the window wide).

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace host {

// "widgets", "alert".
const std::vector<std::string>& showcaseNames();

// The showcase `name`, laid out for the window; null with the reason for another name. The
// widgets showcase blurs what the bottom scene shows (the home screen once it runs).
engine::Scene* showcaseScene(const std::string& name, std::string& error);

}  // namespace host

#pragma once
// One text field of the sign-up screens, made as the form and the address picker make theirs:
// an edit box as large as the laid-out node (scene, element) and standing where it stands
// (the node is made with `parent` as its layout parent, laid out at once, and not kept), on
// the nine-slice "green_edit.png". Font, size and colour of text and placeholder come from the
// style of "form" / "input"; at most 128 characters; the return key is "done". The box is
// bound to the node's names (so the host finds it by them) and not added anywhere.

#include <string>

#include "engine/ui/EditBox.h"

namespace signup {

constexpr const char* kFieldPicture = "green_edit.png";
constexpr int kFieldMaxLength = 128;

// The background of a field: "green_edit.png" with its corners kept at kFieldCorner picture
// pixels, so a low box keeps a thin, even border.
constexpr float kFieldCorner = 24;
engine::NineSliceSprite* fieldBackground();

// Autoreleased, or null when the engine cannot make the box.
engine::EditBox* createFormField(engine::Node* parent, const std::string& sceneName, const std::string& elementName,
                                 const std::string& placeholder, engine::EditBoxDelegate* delegate);

}  // namespace signup

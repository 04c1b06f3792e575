/*
 * Makes a sign-up text field from what the layout says instead of fixed numbers. A node laid out
 * under the parent lends the box its size, position and names, and a label that is not shown lends
 * it font and colour. The nine-slice background is built separately and handed over when the box
 * is created.
 */
#include "source/signup/FormField.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "source/layout/KivoNode.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;

namespace signup {

NineSliceSprite* fieldBackground() {
  NineSliceSprite* frame = NineSliceSprite::create(kFieldPicture);
  if (!frame || !frame->getTexture()) return frame;
  const float w = float(frame->getTexture()->width()), h = float(frame->getTexture()->height());
  const float cx = std::min(kFieldCorner, w * 0.5f), cy = std::min(kFieldCorner, h * 0.5f);
  // Only what the two corners leave is the centre: a picture 100 wide gives corners of 24 and a
  // centre of 52, one 30 wide gives corners of 15 and a centre of 0.
  frame->setCenterRect(Rect(cx, cy, std::max(0.0f, w - 2 * cx), std::max(0.0f, h - 2 * cy)));
  return frame;
}

EditBox* createFormField(Node* parent, const std::string& sceneName, const std::string& elementName,
                         const std::string& placeholder, EditBoxDelegate* delegate) {
  KivoNode* place = KivoNode::create(parent, sceneName, elementName, true);
  if (!place) return nullptr;
  EditBox* box = EditBox::create(place->getContentSize(), fieldBackground());
  if (!box) return nullptr;
  box->setPosition(place->getPosition());
  box->setLayoutNames(sceneName, elementName);
  // Never shown: it only carries the style.
  if (KivoLabelNode* style = KivoLabelNode::create(parent, "form", "input", placeholder)) {
    const std::string font = style->getKivoLabelFont();
    const float size = style->getKivoLabelFontSize();
    box->setFont(font, size);
    box->setPlaceholderFont(font, size);
    box->setFontColor(style->getKivoLabelColor());
    box->setPlaceholderFontColor(style->getKivoLabelColor());
  }
  box->setPlaceholder(placeholder);
  box->setMaxLength(kFieldMaxLength);
  box->setReturnType(EditBoxReturnType::Done);
  box->setDelegate(delegate);
  return box;
}

}  // namespace signup

#pragma once
// A message box drawn inside the scene: a dimming cover over a layer, a nine-slice box that
// springs open, a message, and one or two buttons. Touching a button closes the box (0.4 s)
// and then calls the button's member function on its target (JACCloseAndCallBlock.h).
//
// Opening, over `layer`:
//  - the cover: a window-sized black layer, tag kCoverTag, z the highest, fading from 0 to 80
//    in 0.4 s. While it exists it claims every touch its buttons do not (swallowing), so
//    nothing under the dialog reacts;
//  - the message, a KivoLabelNode "about:reset" / "label", wrapped at the narrowest of its
//    natural width, the layer's width and the window's width less the box's margins (40, and
//    40 more with a container), in the container when there is one (40 larger than the text);
//  - the buttons, engine control buttons titled by "about:reset" / "buttonLabel" labels, each
//    as big as its text plus the control button's margins;
//  - the box: the background stretched to the content plus 40, tag kBoxTag, centred at 0.68 of
//    the cover's width and height, scaling from 0 to 1 in 0.4 s with a back-out ease.
// With two buttons OK sits bottom left and cancel bottom right, 20 in from the box's edges;
// with one, OK is centred. The box is at least as wide as both buttons and 20 between them.
//
// A missing layer logs one line and opens nothing. A missing text or picture, and a target
// without selector, log an assertion line and the dialog opens anyway (such a button only
// closes the box).

#include <string>

#include "engine/scene/Scene.h"
#include "source/widgets/JACCloseAndCallBlock.h"

// The cover: a colour layer that swallows every touch while it lives.
class JACModalCover : public engine::LayerColor {
 public:
  static JACModalCover* create();
  bool init() override;
  void onEnter() override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  // Set by the first close block that runs.
  bool isClosing() const { return closing_; }
  void setClosing() { closing_ = true; }

 private:
  bool closing_ = false;
};

class JACModalAlert {
 public:
  static constexpr int kCoverTag = int(0xCEAEA999u - 0x100000000ll);  // -827414119
  static constexpr int kBoxTag = 14330265;                           // 0xDAA999
  static constexpr int kCoverZ = 2147483647;
  static constexpr uint8_t kCoverOpacity = 80;
  static constexpr float kSeconds = 0.4f;
  static constexpr float kBoxPlace = 0.68f;
  static constexpr float kMargin = 20, kPadding = 40;
  static constexpr const char* kScene = "about:reset";
  static constexpr const char* kLabel = "label";
  static constexpr const char* kButtonLabel = "buttonLabel";
  static constexpr const char* kBackground = "popupBackground.png";
  static constexpr const char* kContainer = "popupContainer.png";
  static constexpr const char* kButton = "popupButton.png";

  // Empty picture names mean none (the container, the pressed pictures, the cancel button).
  // Each returns the cover, or null when nothing opened.
  static JACModalCover* PopupOnLayer(engine::Node* layer, const std::string& message, const std::string& okText,
                                     const std::string& cancelText, const std::string& background,
                                     const std::string& container, const std::string& okBackground,
                                     const std::string& okPressedBackground, const std::string& cancelBackground,
                                     const std::string& cancelPressedBackground, engine::Ref* okTarget,
                                     JACSelector okSelector, engine::Ref* cancelTarget, JACSelector cancelSelector);
  static JACModalCover* PopupOnLayer(engine::Node* layer, const std::string& message, const std::string& okText,
                                     const std::string& background, const std::string& container,
                                     const std::string& okBackground, const std::string& okPressedBackground,
                                     engine::Ref* okTarget, JACSelector okSelector);
  static JACModalCover* PopupOnLayer(engine::Node* layer, const std::string& message, const std::string& okText,
                                     const std::string& cancelText, engine::Ref* okTarget, JACSelector okSelector,
                                     engine::Ref* cancelTarget, JACSelector cancelSelector);
  static JACModalCover* PopupOnLayer(engine::Node* layer, const std::string& message, const std::string& okText,
                                     engine::Ref* okTarget, JACSelector okSelector);
};

#pragma once
// A full-screen "please wait" layer: the picture "loading.png" stretched over the screen frame
// (a little smaller on phones), fading in when shown. The layer is running from creation, so
// show() fades in even before it is added to a scene.

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class KivoLoadingIndicator : public engine::Layer {
 public:
  static constexpr int kPictureTag = 1;
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kPhoneScale = 0.8f;

  // Autoreleased.
  static KivoLoadingIndicator* create();
  bool init() override;

  // The picture from transparent to opaque over kFadeSeconds; the layer visible.
  void show();
  void hide();

  engine::Sprite* getPicture() const;

  const char* className() const override { return "KivoLoadingIndicator"; }
};

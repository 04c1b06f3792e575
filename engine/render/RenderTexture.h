#pragma once
// Draws a subtree into an offscreen picture: a software SdlRenderer of a given size, read back
// into a Texture after each pass so a Sprite can show it or it can be saved as a PNG. Works
// headless. The target's space is y-up with its origin at the bottom-left pixel, like a window.

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

class Node;

class RenderTexture : public Ref {
 public:
  // Null (one log line) when the sizes are not positive or no offscreen renderer can be made.
  static RenderTexture* create(int width, int height);
  bool init(int width, int height);

  // What begin() clears to (transparent black unless set).
  void setClearColor(Color4B color);
  Color4B getClearColor() const { return renderer_->getClearColor(); }

  // One pass: begin() clears, visit() draws a node and its children (the node's own transform
  // places it in the target; `parent` goes on top of it), end() finishes and copies the pixels
  // into getTexture().
  void begin();
  void visit(Node* node, const AffineTransform& parent = AffineTransform::identity());
  void end();
  // begin(), visit(node), end().
  void renderNode(Node* node, const AffineTransform& parent = AffineTransform::identity());

  // The picture of the last pass (transparent until one ends). The same Texture object for the
  // life of the render texture; its version moves on with each pass.
  Texture* getTexture() const { return texture_.get(); }
  int width() const { return texture_->width(); }
  int height() const { return texture_->height(); }
  // The picture of the last pass as a PNG file; false with one log line on failure.
  bool saveToFile(const std::string& path) const;
  // The renderer drawn through, for drawing by hand between begin() and end().
  SdlRenderer& renderer() { return *renderer_; }

 protected:
  ~RenderTexture() override;

 private:
  std::unique_ptr<SdlRenderer> renderer_;
  RefPtr<Texture> texture_;
  bool drawing_ = false;
};

}  // namespace engine

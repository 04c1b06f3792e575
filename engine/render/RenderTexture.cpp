/*
 * Draws node trees through an offscreen renderer and copies the finished pixels into one texture.
 * The drawing_ flag ties the calls together: begin() sets it, visit() opens a pass if none is
 * open, and end() does nothing without one.
 */
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/ImageLoader.h"
#include "engine/scene/Node.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
  return createAutoreleased<RenderTexture>(width, height);
}

bool RenderTexture::init(int width, int height) {
  renderer_ = SdlRenderer::createOffscreen(width, height);
  if (!renderer_) return false;
  renderer_->setClearColor(Color4B(0, 0, 0, 0));
  // createOffscreen() has already refused sizes that are not positive, so the casts to size_t
  // cannot wrap.
  texture_ = Texture::createWithPixels(width, height,
                                       std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0),
                                       "RenderTexture");
  return texture_ != nullptr;
}

RenderTexture::~RenderTexture() = default;

void RenderTexture::setClearColor(Color4B color) { renderer_->setClearColor(color); }

void RenderTexture::begin() {
  renderer_->beginFrame(renderer_->logicalSize());
  drawing_ = true;
}

void RenderTexture::visit(Node* node, const AffineTransform& parent) {
  if (!node) return;
  if (!drawing_) begin();
  node->visit(*renderer_, parent);
}

void RenderTexture::end() {
  if (!drawing_) return;
  drawing_ = false;
  // Carries out a clear still pending when nothing was drawn, so an empty pass also gives a
  // cleared picture.
  renderer_->endFrame();
  std::vector<uint8_t> pixels = renderer_->readPixels();
  // A failed read keeps the previous picture.
  if (!pixels.empty()) texture_->replacePixels(std::move(pixels));
}

void RenderTexture::renderNode(Node* node, const AffineTransform& parent) {
  // Begins even for a null node, which visit() skips.
  begin();
  visit(node, parent);
  end();
}

bool RenderTexture::saveToFile(const std::string& path) const {
  return ImageLoader::savePng(*texture_, path);
}

}  // namespace engine

/*
 * Keeps the clip and opacity stacks and turns rectangles and lines into triangles for the
 * backend's drawTriangles(). Each stack entry holds the combined result down to its level, so a
 * pop only has to go back to the entry before. Group opacity goes into the vertex colours here, so
 * vertices handed straight to drawTriangles() do not get it.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Renderer::pushScissor(const Rect& windowRect) {
  Rect r = scissors_.empty() ? windowRect : scissors_.back().intersection(windowRect);
  scissors_.push_back(r);
  applyScissor(&scissors_.back());
}

void Renderer::popScissor() {
  if (scissors_.empty()) return;
  scissors_.pop_back();
  applyScissor(scissors_.empty() ? nullptr : &scissors_.back());
}

std::optional<Rect> Renderer::currentScissor() const {
  if (scissors_.empty()) return std::nullopt;
  return scissors_.back();
}

void Renderer::pushOpacity(float factor) {
  // Nested factors multiply: 0.5 inside 0.5 stores 0.25.
  opacity_.push_back(std::clamp(groupOpacity() * factor, 0.0f, 1.0f));
}

void Renderer::popOpacity() {
  if (!opacity_.empty()) opacity_.pop_back();
}

void Renderer::drawQuad(const AffineTransform& m, const Rect& r, Color4B color,
                        const Texture* texture, const Rect& uv, BlendMode blend) {
  float alpha = groupOpacity();
  // Adding 0.5 rounds to the nearest value: alpha 255 at opacity 0.5 becomes 128.
  if (alpha < 1.0f) color.a = uint8_t(float(color.a) * alpha + 0.5f);
  // uv v runs downwards in the picture while y runs upwards.
  Vertex bl{m.apply({r.minX(), r.minY()}), uv.minX(), uv.maxY(), color};
  Vertex br{m.apply({r.maxX(), r.minY()}), uv.maxX(), uv.maxY(), color};
  Vertex tl{m.apply({r.minX(), r.maxY()}), uv.minX(), uv.minY(), color};
  Vertex tr{m.apply({r.maxX(), r.maxY()}), uv.maxX(), uv.minY(), color};
  // The triangles share the br-tl diagonal; SdlRenderer looks for this order to treat the six
  // vertices as one quad.
  Vertex quad[6] = {bl, br, tl, tl, br, tr};
  drawTriangles(texture, quad, 6, blend);
}

void Renderer::drawLine(const AffineTransform& m, Vec2 from, Vec2 to, float width, Color4B color,
                        BlendMode blend) {
  const Vec2 along = to - from;
  const float length = along.length();
  // Written as !(x > 0) so that NaN is refused too.
  if (!(length > 0) || !std::isfinite(length) || !(width > 0) || !std::isfinite(width)) return;
  float alpha = groupOpacity();
  if (alpha < 1.0f) color.a = uint8_t(float(color.a) * alpha + 0.5f);
  // Perpendicular to the line and half the width long: (0,0) to (10,0) with width 4 gives (0, 2).
  const Vec2 side = Vec2(-along.y, along.x) * (width * 0.5f / length);
  Vertex a{m.apply(from - side), 0, 0, color};
  Vertex b{m.apply(to - side), 0, 0, color};
  Vertex c{m.apply(from + side), 0, 0, color};
  Vertex d{m.apply(to + side), 0, 0, color};
  Vertex quad[6] = {a, b, c, c, b, d};
  drawTriangles(nullptr, quad, 6, blend);
}

Rect RecordingRenderer::DrawCall::bounds() const {
  if (vertices.empty()) return {};
  float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
  for (const Vertex& v : vertices) {
    x0 = std::min(x0, v.position.x); x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y); y1 = std::max(y1, v.position.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void RecordingRenderer::beginFrame(Size frameSize) {
  calls_.clear();
  frameSize_ = frameSize;
  ++frames_;
}

void RecordingRenderer::drawTriangles(const Texture* texture, const Vertex* vertices,
                                      std::size_t count, BlendMode blend) {
  DrawCall call;
  call.texture = texture;
  // Copied because the caller's array may be a local, as in drawQuad(); the texture stays a bare
  // pointer.
  call.vertices.assign(vertices, vertices + count);
  call.blend = blend;
  call.scissor = currentScissor();
  calls_.push_back(std::move(call));
}

}  // namespace engine

#pragma once
// What nodes draw to. Vertices arrive already transformed into window space (y-up, pixels);
// backends only rasterise. The base class keeps the scissor and group-opacity stacks.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture;

enum class BlendMode { Normal, Additive };

struct Vertex {
  Vec2 position;
  float u = 0, v = 0;  // texture coordinates, 0..1, v = 0 at the picture's top
  Color4B color;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual void beginFrame(Size frameSize) = 0;
  virtual void endFrame() = 0;
  // `count` is a multiple of 3. A null texture draws plain colour.
  virtual void drawTriangles(const Texture* texture, const Vertex* vertices, std::size_t count,
                             BlendMode blend) = 0;

  // Clips further drawing to `windowRect` intersected with the current clip.
  void pushScissor(const Rect& windowRect);
  void popScissor();
  std::optional<Rect> currentScissor() const;

  // Multiplies the opacity of everything drawn until the matching pop (used by transitions).
  void pushOpacity(float factor);
  void popOpacity();
  float groupOpacity() const { return opacity_.empty() ? 1.0f : opacity_.back(); }

  // Two triangles covering `local` under `transform`; uv is a sub-rectangle of the texture.
  void drawQuad(const AffineTransform& transform, const Rect& local, Color4B color,
                const Texture* texture = nullptr, const Rect& uv = Rect(0, 0, 1, 1),
                BlendMode blend = BlendMode::Normal);
  // A solid band `width` wide along the segment (both in local units): two triangles whose
  // corners lie width / 2 either side of the ends. A zero-length segment or a width that is not
  // positive draws nothing, so no direction is ever made up from a zero vector.
  void drawLine(const AffineTransform& transform, Vec2 from, Vec2 to, float width, Color4B color,
                BlendMode blend = BlendMode::Normal);

 protected:
  // Called whenever the clip changes; null means no clip.
  virtual void applyScissor(const Rect* windowRect) = 0;

 private:
  std::vector<Rect> scissors_;
  std::vector<float> opacity_;
};

// Lists every draw call, for tests of the scene graph without a window.
class RecordingRenderer final : public Renderer {
 public:
  struct DrawCall {
    const Texture* texture = nullptr;
    std::vector<Vertex> vertices;
    BlendMode blend = BlendMode::Normal;
    std::optional<Rect> scissor;
    // Axis-aligned box of the vertices.
    Rect bounds() const;
  };

  void beginFrame(Size frameSize) override;
  void endFrame() override {}
  void drawTriangles(const Texture* texture, const Vertex* vertices, std::size_t count,
                     BlendMode blend) override;

  const std::vector<DrawCall>& calls() const { return calls_; }
  int frames() const { return frames_; }
  Size frameSize() const { return frameSize_; }
  void clear() { calls_.clear(); }

 protected:
  void applyScissor(const Rect*) override {}

 private:
  std::vector<DrawCall> calls_;
  int frames_ = 0;
  Size frameSize_;
};

}  // namespace engine

#pragma once
// The SDL2 drawing backend: textured and coloured triangles through SDL_RenderGeometry, on a
// window or offscreen on a software surface (no display needed, so it runs headless and in CI).
//
// Vertices arrive in y-up window pixels and are flipped to SDL's top-left space here. On a
// high-DPI window one window pixel covers several device pixels (outputSize / window size);
// vertices and the scissor are scaled by that factor so drawing stays sharp. Offscreen, window
// pixels and device pixels are the same.
//
// Each Texture gets a GPU copy the first time it is drawn; the copy is uploaded again when the
// texture's version changes and freed when the texture is destroyed. Textures that repeat and
// are drawn with uv outside 0..1 are cut into tiles, since SDL clamps uv to the edge.
//
// On SDL's software rasteriser (offscreen, or a window without acceleration) vertices are
// rounded to whole pixels and texel coordinates to whole texels, where SDL would truncate them;
// upright sprites there are copied texel for texel.
//
// Work that cannot change a pixel is left out, so the picture is the same as drawing it all:
// shapes that are fully transparent or lie outside the output and the clip are not drawn; in
// software, opaque shapes (opaque colour, and an opaque picture or none) are written without
// blending, and the clear waits for the first draw, which skips it when it covers the whole
// output that way. Output and GPU copies are ARGB8888, the format SDL's software blitters are
// fastest on (upright copies and fills come out exactly as in RGBA32; SDL's software triangles
// round blended pixels a level or two differently per format).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;

namespace engine {

class SdlRenderer final : public Renderer {
 public:
  // Draws into `window` (not owned): an accelerated renderer when there is one, else a software
  // one. Null (one log line) when neither can be made.
  static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync = true);
  // Draws into its own RGBA surface of width x height pixels. Null (one log line) when the
  // sizes are not positive or SDL cannot make the surface.
  static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Clears the whole output to the clear colour. The drawing space is the window (or the
  // offscreen surface); `frameSize` does not change it.
  void beginFrame(Size frameSize) override;
  // Shows the frame on a window; offscreen it only finishes the drawing.
  void endFrame() override;
  void drawTriangles(const Texture* texture, const Vertex* vertices, std::size_t count,
                     BlendMode blend) override;

  // Colour beginFrame clears to (opaque black unless set).
  void setClearColor(Color4B color) { clearColor_ = color; }
  Color4B getClearColor() const { return clearColor_; }
  // Linear (default) or nearest sampling of scaled textures; applies to later draws.
  void setLinearFiltering(bool linear);
  bool isLinearFiltering() const { return linear_; }

  bool isOffscreen() const { return surface_ != nullptr; }
  // The SDL pixel format of the offscreen surface and of every GPU copy.
  static uint32_t sdlPixelFormat();
  // The y-up drawing space in window pixels (the window's size, or the surface's).
  Size logicalSize() const { return logical_; }
  // Device pixels of the output.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // Device pixels per window pixel, per axis.
  Vec2 pixelScale() const { return scale_; }

  // The output as drawn so far (on a window: before endFrame shows it): RGBA, rows from the
  // top, pixelWidth * pixelHeight * 4 bytes; empty when SDL cannot read it (one log line).
  std::vector<uint8_t> readPixels() const;
  // One output pixel, top-left origin; transparent black outside.
  Color4B readPixel(int x, int y) const;
  // Writes the output as a PNG; false with one log line on failure.
  bool savePng(const std::string& path) const;

  // Forgets every GPU copy (after SDL reports a device or target reset); textures upload again
  // on their next draw.
  void dropTextureCopies();
  // How many textures hold a GPU copy now.
  std::size_t textureCopyCount() const { return copies_.size(); }

  SDL_Renderer* sdlRenderer() const { return renderer_; }

 protected:
  void applyScissor(const Rect* windowRect) override;

 private:
  struct GpuCopy {
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    bool opaque = false;  // every pixel has alpha 255
    // The picture repeated tilesX x tilesY times, for tiling with fewer cuts.
    SDL_Texture* tiled = nullptr;
    uint64_t tiledVersion = 0;
    int tilesX = 1, tilesY = 1;
  };
  // Size of the SDL texture being drawn, for snapping texel coordinates.
  struct TexelGrid {
    float width = 1, height = 1;
  };

  SdlRenderer() = default;
  bool initCommon();
  void updateSizes();
  GpuCopy* copyFor(const Texture& texture, bool tiled);
  void freeCopy(GpuCopy& copy);
  static void onTextureDestroyed(const Texture* texture, void* self);
  void setBlend(SDL_Texture* texture, BlendMode blend, bool opaque);
  // True when drawing the triangles would change no pixel: all transparent, or all on the far
  // side of one edge of the output or the clip.
  bool changesNothing(const Vertex* vertices, std::size_t count) const;
  // Does the clear beginFrame left pending, unless `covered` (the next draw writes every pixel).
  void clearIfPending(bool covered = false) const;
  // For software drawing: the upright rectangle a quad in drawQuad's order (after
  // appendVertex) covers, all four corners of one colour; false for any other shape.
  static bool plainRect(const SDL_Vertex* q, int& x, int& y, int& w, int& h);
  void appendVertex(const Vertex& v, const TexelGrid& grid);
  // Draws scratch_ and empties it; `opaque`: written without blending (software only).
  void submit(SDL_Texture* texture, BlendMode blend, bool opaque);
  void drawTiled(const Vertex* vertices, std::size_t count, const GpuCopy& copy,
                 const TexelGrid& grid);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen target, owned
  Color4B clearColor_{0, 0, 0, 255};
  bool linear_ = true;
  bool clipEmpty_ = false;
  bool clipped_ = false;  // a clip rectangle is set
  // beginFrame's clear, not done yet.
  mutable bool clearPending_ = false;
  Size logical_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  Vec2 scale_{1, 1};
  int maxTextureWidth_ = 0, maxTextureHeight_ = 0;  // 0: no limit
  std::unordered_map<const Texture*, GpuCopy> copies_;
  std::vector<SDL_Vertex> scratch_;
  std::vector<int> indices_;  // 0, 1, 2, ...: triangles SDL must not merge
  bool warnedTiles_ = false;
  // Software rasterising truncates positions and texel coordinates to whole numbers; they are
  // rounded first so that 23.9999 lands on 24.
  bool snap_ = false;
};

}  // namespace engine

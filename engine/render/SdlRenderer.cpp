#include "engine/render/SdlRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/base/Log.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
constexpr Uint32 kRgba = SDL_PIXELFORMAT_RGBA32;  // Texture pixels and readPixels
// The output and the GPU copies: SDL's software blitters blend and fill it about twice as fast
// as RGBA32, and GPU renderers take it natively.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
// A small repeating picture is copied side by side up to about this many pixels, so that a
// large tiled area needs few cuts.
constexpr int kTiledSpan = 256;
// More cells than this for one triangle is a broken uv rather than a pattern.
constexpr long kMaxCells = 1L << 16;
constexpr float kUvSlack = 1e-4f;

SDL_BlendMode sdlBlend(BlendMode blend) {
  return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// A vertex while a triangle is cut into tiles: everything interpolates linearly.
struct CutVertex {
  float x, y, u, v, r, g, b, a;
};

CutVertex lerp(const CutVertex& p, const CutVertex& q, float t) {
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t,
          p.v + (q.v - p.v) * t, p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t,
          p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

// Keeps the part of `in` where sign * (coordinate - limit) >= 0 (Sutherland-Hodgman, one edge).
template <bool kOnU>
int clipPolygon(const CutVertex* in, int n, float limit, float sign, CutVertex* out) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const CutVertex& p = in[i];
    const CutVertex& q = in[(i + 1) % n];
    float dp = sign * ((kOnU ? p.u : p.v) - limit);
    float dq = sign * ((kOnU ? q.u : q.v) - limit);
    if (dp >= 0) out[m++] = p;
    if ((dp >= 0) != (dq >= 0)) out[m++] = lerp(p, q, dp / (dp - dq));
  }
  return m;
}

uint8_t toByte(float c) { return uint8_t(std::clamp(c, 0.0f, 255.0f) + 0.5f); }

bool allOpaque(const uint8_t* rgba, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i)
    if (rgba[i * 4 + 3] != 255) return false;
  return true;
}
}  // namespace

uint32_t SdlRenderer::sdlPixelFormat() { return kFormat; }

// --- making -------------------------------------------------------------------------------------

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
  if (!window) {
    log("SdlRenderer: no window to draw on");
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->window_ = window;
  Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  r->renderer_ = SDL_CreateRenderer(window, -1, flags);
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) {
    log("SdlRenderer: cannot make a renderer for the window: %s", SDL_GetError());
    return nullptr;
  }
  if (!r->initCommon()) return nullptr;
  return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
  if (width <= 0 || height <= 0) {
    log("SdlRenderer: offscreen size must be positive, got %d x %d", width, height);
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat);
  if (r->surface_) r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
  if (!r->renderer_) {
    log("SdlRenderer: cannot make an offscreen renderer: %s", SDL_GetError());
    return nullptr;
  }
  if (!r->initCommon()) return nullptr;
  return r;
}

bool SdlRenderer::initCommon() {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureWidth_ = info.max_texture_width;
    maxTextureHeight_ = info.max_texture_height;
    snap_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  Texture::addDestroyListener(&SdlRenderer::onTextureDestroyed, this);
  updateSizes();
  return pixelWidth_ > 0 && pixelHeight_ > 0;
}

SdlRenderer::~SdlRenderer() {
  Texture::removeDestroyListener(&SdlRenderer::onTextureDestroyed, this);
  for (auto& [texture, copy] : copies_) freeCopy(copy);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void SdlRenderer::updateSizes() {
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 && surface_) {
    ow = surface_->w;
    oh = surface_->h;
  }
  int ww = ow, wh = oh;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  pixelWidth_ = ow;
  pixelHeight_ = oh;
  // A zero window size (minimised) never divides.
  scale_ = Vec2(ww > 0 ? float(ow) / float(ww) : 1.0f, wh > 0 ? float(oh) / float(wh) : 1.0f);
  logical_ = Size(ww > 0 ? float(ww) : float(ow), wh > 0 ? float(wh) : float(oh));
}

// --- frames -------------------------------------------------------------------------------------

void SdlRenderer::beginFrame(Size) {
  if (window_) updateSizes();
  clearPending_ = true;
}

void SdlRenderer::clearIfPending(bool covered) const {
  if (!clearPending_) return;
  clearPending_ = false;
  if (covered) return;
  SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
  SDL_RenderClear(renderer_);  // ignores the clip rectangle
}

void SdlRenderer::endFrame() {
  clearIfPending();
  if (window_)
    SDL_RenderPresent(renderer_);
  else
    SDL_RenderFlush(renderer_);
}

void SdlRenderer::setLinearFiltering(bool linear) {
  linear_ = linear;
  SDL_ScaleMode mode = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  for (auto& [texture, copy] : copies_) {
    if (copy.texture) SDL_SetTextureScaleMode(copy.texture, mode);
    if (copy.tiled) SDL_SetTextureScaleMode(copy.tiled, mode);
  }
}

void SdlRenderer::applyScissor(const Rect* r) {
  if (!r) {
    clipEmpty_ = false;
    clipped_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  // y-up window pixels to top-left device pixels.
  long x0 = std::lround(r->minX() * scale_.x);
  long x1 = std::lround(r->maxX() * scale_.x);
  long y0 = std::lround((logical_.height - r->maxY()) * scale_.y);
  long y1 = std::lround((logical_.height - r->minY()) * scale_.y);
  x0 = std::max(x0, 0L);
  y0 = std::max(y0, 0L);
  x1 = std::min(x1, long(pixelWidth_));
  y1 = std::min(y1, long(pixelHeight_));
  // SDL treats a zero-sized clip rectangle differently per backend; nothing is drawn instead.
  clipEmpty_ = x1 <= x0 || y1 <= y0;
  if (clipEmpty_) return;
  clipped_ = true;
  SDL_Rect clip{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
  SDL_RenderSetClipRect(renderer_, &clip);
}

// --- drawing ------------------------------------------------------------------------------------

void SdlRenderer::setBlend(SDL_Texture* texture, BlendMode blend, bool opaque) {
  const SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : sdlBlend(blend);
  if (texture)
    SDL_SetTextureBlendMode(texture, mode);
  else
    SDL_SetRenderDrawBlendMode(renderer_, mode);
}

bool SdlRenderer::changesNothing(const Vertex* vertices, std::size_t count) const {
  // Both modes add source colour times source alpha: alpha 0 leaves every pixel as it was.
  bool transparent = true;
  float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
  for (std::size_t i = 0; i < count; ++i) {
    const Vertex& v = vertices[i];
    transparent = transparent && v.color.a == 0;
    x0 = std::min(x0, v.position.x); x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y); y1 = std::max(y1, v.position.y);
  }
  if (transparent) return true;
  Rect area(0, 0, logical_.width, logical_.height);
  if (std::optional<Rect> clip = currentScissor()) area = area.intersection(*clip);
  // A shape that ends on an edge covers no pixel centre beyond it, rounded or not; a NaN
  // position fails every test and is drawn as before.
  return x1 <= area.minX() || x0 >= area.maxX() || y1 <= area.minY() || y0 >= area.maxY();
}

namespace {
// The coordinate nearest to `u` whose product with `size` (as SDL computes it, in float) is the
// whole texel number u * size rounds to.
float snapTexel(float u, float size) {
  float texel = std::nearbyint(u * size);
  float s = texel / size;
  while (s * size < texel) s = std::nextafter(s, std::numeric_limits<float>::infinity());
  return s;
}
}  // namespace

void SdlRenderer::appendVertex(const Vertex& v, const TexelGrid& grid) {
  SDL_Vertex& out = scratch_.emplace_back();
  out.position.x = v.position.x * scale_.x;
  out.position.y = (logical_.height - v.position.y) * scale_.y;
  out.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
  out.tex_coord.x = v.u;
  out.tex_coord.y = v.v;
  if (snap_) {
    out.position.x = std::floor(out.position.x + 0.5f);
    out.position.y = std::floor(out.position.y + 0.5f);
    // Software sampling never repeats; uv past the edge would read outside the picture.
    out.tex_coord.x = snapTexel(std::clamp(v.u, 0.0f, 1.0f), grid.width);
    out.tex_coord.y = snapTexel(std::clamp(v.v, 0.0f, 1.0f), grid.height);
  }
}

namespace {
bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y &&
         a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y &&
         a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
         a.color.a == b.color.a;
}

// SDL's software path turns two triangles that make an upright rectangle into a plain copy,
// which is exact, but it reads the picture's rectangle from the top-left and bottom-right
// corners alone: it recognises only rectangles whose triangles share that diagonal, and it gets
// a picture turned by 90 degrees wrong. A quad in drawQuad's order (a, b, c, c, b, d) that is
// upright with an upright picture is given that diagonal (true); any other quad must be drawn
// as separate triangles (false).
bool prepareUprightQuad(SDL_Vertex* q) {
  const SDL_Vertex corners[4] = {q[0], q[1], q[5], q[2]};  // around the quad
  float x0 = corners[0].position.x, y0 = corners[0].position.y, x1 = x0, y1 = y0;
  for (const SDL_Vertex& c : corners) {
    x0 = std::min(x0, c.position.x); x1 = std::max(x1, c.position.x);
    y0 = std::min(y0, c.position.y); y1 = std::max(y1, c.position.y);
  }
  int topLeft = -1;
  for (int k = 0; k < 4; ++k) {
    const SDL_Vertex& p = corners[k];
    const SDL_Vertex& next = corners[(k + 1) % 4];
    if ((p.position.x != x0 && p.position.x != x1) || (p.position.y != y0 && p.position.y != y1))
      return false;  // not upright
    // Along a vertical edge only v may change, along a horizontal one only u.
    bool vertical = p.position.x == next.position.x;
    if (vertical ? p.tex_coord.x != next.tex_coord.x : p.tex_coord.y != next.tex_coord.y)
      return false;
    if (p.position.x == x0 && p.position.y == y0) topLeft = k;
  }
  if (topLeft < 0) return false;
  if (topLeft % 2 == 0) {
    // Start one corner later so that the top-left corner is on the shared diagonal.
    q[0] = corners[1]; q[1] = corners[2]; q[2] = corners[0];
    q[3] = corners[0]; q[4] = corners[2]; q[5] = corners[3];
  }
  return true;
}
}  // namespace

bool SdlRenderer::plainRect(const SDL_Vertex* q, int& x, int& y, int& w, int& h) {
  const SDL_Vertex* corners[4] = {&q[0], &q[1], &q[5], &q[2]};  // around the quad
  float x0 = q[0].position.x, x1 = x0, y0 = q[0].position.y, y1 = y0;
  for (const SDL_Vertex* c : corners) {
    x0 = std::min(x0, c->position.x); x1 = std::max(x1, c->position.x);
    y0 = std::min(y0, c->position.y); y1 = std::max(y1, c->position.y);
  }
  if (!(x1 > x0 && y1 > y0)) return false;
  for (int k = 0; k < 4; ++k) {
    const SDL_Vertex& p = *corners[k];
    const SDL_Vertex& next = *corners[(k + 1) % 4];
    if ((p.position.x != x0 && p.position.x != x1) || (p.position.y != y0 && p.position.y != y1))
      return false;  // not upright (or NaN)
    // Around a rectangle each step changes exactly one coordinate.
    if ((p.position.x == next.position.x) == (p.position.y == next.position.y)) return false;
    if (p.color.r != q[0].color.r || p.color.g != q[0].color.g || p.color.b != q[0].color.b ||
        p.color.a != q[0].color.a)
      return false;
  }
  // Far corners are cut to just past the output (SDL clips there anyway) so they fit an int.
  constexpr float kLimit = 1 << 24;
  x0 = std::max(x0, -1.0f); y0 = std::max(y0, -1.0f);
  x1 = std::min(x1, kLimit); y1 = std::min(y1, kLimit);
  if (!(x1 > x0 && y1 > y0)) return false;
  x = int(x0);
  y = int(y0);
  w = int(x1) - x;
  h = int(y1) - y;
  return true;
}

void SdlRenderer::submit(SDL_Texture* texture, BlendMode blend, bool opaque) {
  const std::size_t n = scratch_.size();
  if (n == 0) return;
  // Whether the upright quad at `q` writes every output pixel (no clip, no blending).
  auto coversOutput = [&](const SDL_Vertex* q) {
    if (!opaque || clipped_) return false;
    float x0 = q[0].position.x, x1 = x0, y0 = q[0].position.y, y1 = y0;
    for (int k = 1; k < 6; ++k) {
      x0 = std::min(x0, q[k].position.x); x1 = std::max(x1, q[k].position.x);
      y0 = std::min(y0, q[k].position.y); y1 = std::max(y1, q[k].position.y);
    }
    return x0 <= 0 && y0 <= 0 && x1 >= float(pixelWidth_) && y1 >= float(pixelHeight_);
  };
  auto draw = [&](std::size_t begin, std::size_t end, bool separate) {
    if (end <= begin) return;
    const int count = int(end - begin);
    // A merged textured run is upright quads, which SDL copies as rectangles.
    clearIfPending(snap_ && texture && !separate && count >= 6 && coversOutput(&scratch_[begin]));
    if (separate) {
      while (indices_.size() < std::size_t(count)) indices_.push_back(int(indices_.size()));
      SDL_RenderGeometry(renderer_, texture, &scratch_[begin], count, indices_.data(), count);
    } else {
      SDL_RenderGeometry(renderer_, texture, &scratch_[begin], count, nullptr, 0);
    }
  };
  if (!snap_) {
    draw(0, n, false);
    scratch_.clear();
    return;
  }
  // SDL fills the rectangles it finds in plain triangles with blending whatever the mode, so
  // opaque plain rectangles are filled here, without.
  const bool fillsHere = !texture && opaque;
  // Software: runs of shapes SDL may merge into rectangles, and runs it must not, in order.
  // A plain rectangle is filled with normal blending whatever the mode, so additive plain
  // colour never merges.
  const bool plainMerges = !texture && blend == BlendMode::Normal;
  std::size_t runStart = 0;
  bool runMerges = true;
  for (std::size_t i = 0; i < n;) {
    std::size_t len = std::min<std::size_t>(3, n - i);
    bool merges = plainMerges;
    SDL_Vertex* q = &scratch_[i];
    if (i + 6 <= n && sameVertex(q[2], q[3]) && sameVertex(q[1], q[4])) {
      len = 6;
      int x, y, w, h;
      if (fillsHere && plainRect(q, x, y, w, h)) {
        draw(runStart, i, !runMerges);
        clearIfPending(coversOutput(q));
        SDL_SetRenderDrawColor(renderer_, q[0].color.r, q[0].color.g, q[0].color.b, q[0].color.a);
        const SDL_Rect rect{x, y, w, h};
        SDL_RenderFillRect(renderer_, &rect);
        i += 6;
        runStart = i;
        continue;
      }
      if (texture) merges = prepareUprightQuad(q);
    }
    if (merges != runMerges) {
      draw(runStart, i, !runMerges);
      runStart = i;
      runMerges = merges;
    }
    i += len;
  }
  draw(runStart, n, !runMerges);
  scratch_.clear();
}

void SdlRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, std::size_t count,
                                BlendMode blend) {
  count -= count % 3;
  if (!vertices || count == 0 || clipEmpty_ || changesNothing(vertices, count)) return;
  // In software, shapes that hide what is under them are written without blending: the
  // result is the same and the software blend is the slow part of a frame.
  bool opaque = snap_ && blend == BlendMode::Normal;
  for (std::size_t i = 0; i < count && opaque; ++i) opaque = vertices[i].color.a == 255;
  scratch_.clear();
  if (!texture) {
    setBlend(nullptr, blend, opaque);
    const TexelGrid none;
    for (std::size_t i = 0; i < count; ++i) appendVertex(vertices[i], none);
    submit(nullptr, blend, opaque);
    return;
  }

  bool tile = false;
  if (texture->repeats()) {
    for (std::size_t i = 0; i < count && !tile; ++i) {
      const Vertex& v = vertices[i];
      tile = v.u < -kUvSlack || v.u > 1 + kUvSlack || v.v < -kUvSlack || v.v > 1 + kUvSlack;
    }
  }
  GpuCopy* copy = copyFor(*texture, tile);
  if (!copy) return;
  SDL_Texture* sdl = tile && copy->tiled ? copy->tiled : copy->texture;
  opaque = opaque && copy->opaque;
  setBlend(sdl, blend, opaque);
  TexelGrid grid;
  if (snap_) {
    int w = 1, h = 1;
    SDL_QueryTexture(sdl, nullptr, nullptr, &w, &h);
    grid = {float(w), float(h)};
  }
  if (tile) {
    drawTiled(vertices, count, *copy, grid);
  } else {
    for (std::size_t i = 0; i < count; ++i) appendVertex(vertices[i], grid);
  }
  submit(sdl, blend, opaque);
}

void SdlRenderer::drawTiled(const Vertex* vertices, std::size_t count, const GpuCopy& copy,
                            const TexelGrid& grid) {
  // Each piece is cut along the cell lines of the repeated copy (a cell is tilesX x tilesY
  // pictures) so that it samples inside 0..1. A quad as drawQuad makes it is cut whole, so an
  // upright one stays a set of rectangles (which SDL's software path copies exactly).
  const float cellU = float(copy.tilesX), cellV = float(copy.tilesY);
  auto cut = [&](const Vertex& v) {
    return CutVertex{v.position.x, v.position.y, v.u / cellU, v.v / cellV,
                     float(v.color.r), float(v.color.g), float(v.color.b), float(v.color.a)};
  };
  auto same = [](const Vertex& a, const Vertex& b) {
    return a.position == b.position && a.u == b.u && a.v == b.v && a.color == b.color;
  };
  for (std::size_t t = 0; t + 2 < count;) {
    CutVertex poly[4];
    int corners = 3;
    const Vertex* q = vertices + t;
    // drawQuad's order: bl, br, tl, tl, br, tr; a parallelogram in both position and uv.
    if (t + 5 < count && same(q[2], q[3]) && same(q[1], q[4]) && q[0].color == q[5].color &&
        std::fabs(q[0].position.x + q[5].position.x - q[1].position.x - q[2].position.x) < 1e-3f &&
        std::fabs(q[0].position.y + q[5].position.y - q[1].position.y - q[2].position.y) < 1e-3f &&
        std::fabs(q[0].u + q[5].u - q[1].u - q[2].u) < 1e-5f &&
        std::fabs(q[0].v + q[5].v - q[1].v - q[2].v) < 1e-5f) {
      poly[0] = cut(q[0]);
      poly[1] = cut(q[1]);
      poly[2] = cut(q[5]);
      poly[3] = cut(q[2]);
      corners = 4;
      t += 6;
    } else {
      for (int k = 0; k < 3; ++k) poly[k] = cut(q[k]);
      t += 3;
    }
    float u0 = poly[0].u, u1 = u0, v0 = poly[0].v, v1 = v0;
    for (int k = 1; k < corners; ++k) {
      u0 = std::min(u0, poly[k].u); u1 = std::max(u1, poly[k].u);
      v0 = std::min(v0, poly[k].v); v1 = std::max(v1, poly[k].v);
    }
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1))
      continue;
    // Slack keeps a uv that ends exactly on a cell line from opening an empty cell.
    long i0 = long(std::floor(u0 + kUvSlack)), i1 = long(std::ceil(u1 - kUvSlack));
    long j0 = long(std::floor(v0 + kUvSlack)), j1 = long(std::ceil(v1 - kUvSlack));
    i1 = std::max(i1, i0 + 1);
    j1 = std::max(j1, j0 + 1);
    if ((i1 - i0) > kMaxCells || (j1 - j0) > kMaxCells || (i1 - i0) * (j1 - j0) > kMaxCells) {
      if (!warnedTiles_) log("SdlRenderer: too many repeats in one shape, skipped it");
      warnedTiles_ = true;
      continue;
    }
    // A convex polygon gains at most one corner per cut: 4 + 4.
    constexpr int kMax = 9;
    for (long j = j0; j < j1; ++j) {
      CutVertex a[kMax], b[kMax];
      int n = clipPolygon<false>(poly, corners, float(j), 1, a);
      n = clipPolygon<false>(a, n, float(j + 1), -1, b);
      if (n < 3) continue;
      for (long i = i0; i < i1; ++i) {
        CutVertex c[kMax], d[kMax];
        int m = clipPolygon<true>(b, n, float(i), 1, c);
        m = clipPolygon<true>(c, m, float(i + 1), -1, d);
        // Drop corners that a cut through a corner doubled.
        int kept = 0;
        for (int k = 0; k < m; ++k) {
          const CutVertex& p = d[k];
          const CutVertex& prev = kept ? d[kept - 1] : d[m - 1];
          bool dup = std::fabs(p.x - prev.x) < 1e-4f && std::fabs(p.y - prev.y) < 1e-4f;
          if (!dup || (kept == 0 && m == 1)) d[kept++] = p;
        }
        auto emit = [&](const CutVertex& p) {
          appendVertex(Vertex{Vec2(p.x, p.y), std::clamp(p.u - float(i), 0.0f, 1.0f),
                              std::clamp(p.v - float(j), 0.0f, 1.0f),
                              Color4B(toByte(p.r), toByte(p.g), toByte(p.b), toByte(p.a))},
                       grid);
        };
        if (kept == 4) {
          // Four corners in drawQuad's order (the diagonal from the second to the fourth
          // corner), the order SDL's software path recognises as a rectangle.
          for (int k : {0, 1, 3, 3, 1, 2}) emit(d[k]);
          continue;
        }
        for (int k = 1; k + 1 < kept; ++k) {
          emit(d[0]);
          emit(d[k]);
          emit(d[k + 1]);
        }
      }
    }
  }
}

// --- GPU copies ---------------------------------------------------------------------------------

namespace {
// Replaces the whole of `texture` (w x h, kFormat) with `rgba` (rows `pitch` bytes apart).
bool updateFromRgba(SDL_Texture* texture, int w, int h, const void* rgba, int pitch) {
  std::vector<uint32_t> converted(size_t(w) * size_t(h));
  if (SDL_ConvertPixels(w, h, kRgba, rgba, pitch, kFormat, converted.data(), w * 4) != 0)
    return false;
  return SDL_UpdateTexture(texture, nullptr, converted.data(), w * 4) == 0;
}

// Uploads `rgba` (w x h) as a static texture, shrinking it when the renderer's limit is lower.
SDL_Texture* upload(SDL_Renderer* renderer, int w, int h, const uint8_t* rgba, int maxW, int maxH,
                    bool linear) {
  SDL_Surface* src =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), w, h, 32, w * 4, kRgba);
  if (!src) return nullptr;
  SDL_Surface* pixels = src;
  if ((maxW > 0 && w > maxW) || (maxH > 0 && h > maxH)) {
    float f = std::min(maxW > 0 ? float(maxW) / float(w) : 1.0f, maxH > 0 ? float(maxH) / float(h) : 1.0f);
    int sw = std::max(1, int(float(w) * f)), sh = std::max(1, int(float(h) * f));
    pixels = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, kRgba);
    if (pixels && SDL_SoftStretchLinear(src, nullptr, pixels, nullptr) != 0) {
      SDL_FreeSurface(pixels);
      pixels = nullptr;
    }
  }
  SDL_Texture* texture = nullptr;
  if (pixels) {
    texture = SDL_CreateTexture(renderer, kFormat, SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h);
    if (texture && !updateFromRgba(texture, pixels->w, pixels->h, pixels->pixels, pixels->pitch)) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    }
  }
  if (texture) SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (pixels != src && pixels) SDL_FreeSurface(pixels);
  SDL_FreeSurface(src);
  return texture;
}
}  // namespace

SdlRenderer::GpuCopy* SdlRenderer::copyFor(const Texture& texture, bool tiled) {
  GpuCopy& copy = copies_[&texture];
  const uint64_t version = texture.version();
  const int w = texture.width(), h = texture.height();
  if (!copy.texture || copy.version != version) {
    if (copy.texture && copy.version != version) {
      // Same size always (a Texture never resizes), so update in place.
      if (updateFromRgba(copy.texture, w, h, texture.pixels().data(), w * 4)) {
        copy.version = version;
      } else {
        SDL_DestroyTexture(copy.texture);
        copy.texture = nullptr;
      }
    }
    if (!copy.texture) {
      copy.texture = upload(renderer_, w, h, texture.pixels().data(), maxTextureWidth_,
                            maxTextureHeight_, linear_);
      copy.version = version;
    }
    copy.opaque = allOpaque(texture.pixels().data(), size_t(w) * size_t(h));
    if (!copy.texture) {
      log("SdlRenderer: cannot upload texture %s: %s", texture.name().c_str(), SDL_GetError());
      copies_.erase(&texture);
      return nullptr;
    }
  }
  if (tiled && (!copy.tiled || copy.tiledVersion != version)) {
    if (copy.tiled) SDL_DestroyTexture(copy.tiled);
    copy.tiled = nullptr;
    copy.tilesX = std::max(1, kTiledSpan / w);
    copy.tilesY = std::max(1, kTiledSpan / h);
    if (copy.tilesX == 1 && copy.tilesY == 1) {
      copy.tiledVersion = version;
      return &copy;  // large enough: tiles of the picture itself
    }
    const int tw = w * copy.tilesX, th = h * copy.tilesY;
    std::vector<uint8_t> big(size_t(tw) * size_t(th) * 4);
    const uint8_t* src = texture.pixels().data();
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; x += w)
        std::memcpy(&big[(size_t(y) * size_t(tw) + size_t(x)) * 4],
                    src + size_t(y % h) * size_t(w) * 4, size_t(w) * 4);
    copy.tiled = upload(renderer_, tw, th, big.data(), maxTextureWidth_, maxTextureHeight_, linear_);
    copy.tiledVersion = version;
    if (!copy.tiled) {
      // Fall back to cutting at every picture edge.
      copy.tilesX = copy.tilesY = 1;
    }
  }
  return &copy;
}

void SdlRenderer::freeCopy(GpuCopy& copy) {
  if (copy.tiled) SDL_DestroyTexture(copy.tiled);
  if (copy.texture) SDL_DestroyTexture(copy.texture);
  copy = GpuCopy();
}

void SdlRenderer::dropTextureCopies() {
  for (auto& [texture, copy] : copies_) freeCopy(copy);
  copies_.clear();
}

void SdlRenderer::onTextureDestroyed(const Texture* texture, void* self) {
  auto* r = static_cast<SdlRenderer*>(self);
  auto it = r->copies_.find(texture);
  if (it == r->copies_.end()) return;
  r->freeCopy(it->second);
  r->copies_.erase(it);
}

// --- reading back -------------------------------------------------------------------------------

std::vector<uint8_t> SdlRenderer::readPixels() const {
  clearIfPending();
  std::vector<uint8_t> out(size_t(pixelWidth_) * size_t(pixelHeight_) * 4);
  if (out.empty()) return out;
  if (SDL_RenderReadPixels(renderer_, nullptr, kRgba, out.data(), pixelWidth_ * 4) != 0) {
    log("SdlRenderer: cannot read the pixels back: %s", SDL_GetError());
    out.clear();
  }
  return out;
}

Color4B SdlRenderer::readPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return Color4B(0, 0, 0, 0);
  clearIfPending();
  uint8_t p[4] = {0, 0, 0, 0};
  SDL_Rect one{x, y, 1, 1};
  if (SDL_RenderReadPixels(renderer_, &one, kRgba, p, 4) != 0) return Color4B(0, 0, 0, 0);
  return Color4B(p[0], p[1], p[2], p[3]);
}

bool SdlRenderer::savePng(const std::string& path) const {
  std::vector<uint8_t> pixels = readPixels();
  if (pixels.empty()) return false;
  return ImageLoader::savePng(pixelWidth_, pixelHeight_, pixels.data(), path);
}

}  // namespace engine

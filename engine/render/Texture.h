#pragma once
// A picture the renderer can sample. Pixels live on the CPU side (RGBA, 8 bits a channel,
// rows from the top, not premultiplied), so pictures load, measure and change headless;
// each renderer keeps its own GPU copy and refreshes it when the version changes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture : public Ref {
 public:
  // Takes `rgba` (width * height * 4 bytes); null when the sizes do not match or are not positive.
  static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                   std::string name = {});
  bool init(int width, int height, std::vector<uint8_t> rgba, std::string name);
  // Gives width * height * 4 bytes of RGBA into `rgba`, or false.
  using PixelSource = std::function<bool(std::vector<uint8_t>& rgba)>;
  // A texture whose size is known now and whose pixels come from `source` the first time
  // anything asks for them (drawing, pixel(), saving): a picture loaded but never shown costs
  // no decoding. A source that fails or gives the wrong size leaves the picture transparent.
  static Texture* createDeferred(int width, int height, PixelSource source, std::string name = {});
  bool initDeferred(int width, int height, PixelSource source, std::string name);
  ~Texture() override;

  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return Size(float(width_), float(height_)); }
  // Where the picture came from (full path), or a name given by its maker.
  const std::string& name() const { return name_; }

  const std::vector<uint8_t>& pixels() const {
    if (source_) takePixelsFromSource();
    return pixels_;
  }
  // False while a deferred texture's pixels have not been asked for yet.
  bool hasPixels() const { return !source_; }
  Color4B pixel(int x, int y) const;
  // Mutable textures: each change bumps the version so renderers upload again. replacePixels
  // takes width * height * 4 bytes (anything else is ignored), deferred or not.
  void setPixel(int x, int y, Color4B c);
  void replacePixels(std::vector<uint8_t> rgba);
  uint64_t version() const { return version_; }

  // Sampling outside 0..1 repeats the picture instead of clamping to its edge.
  void setRepeat(bool repeat) { repeat_ = repeat; }
  bool repeats() const { return repeat_; }

  // Renderers register to drop their GPU copy when a texture goes away.
  using DestroyListener = void (*)(const Texture*, void* context);
  static void addDestroyListener(DestroyListener fn, void* context);
  static void removeDestroyListener(DestroyListener fn, void* context);

 private:
  void takePixelsFromSource() const;

  int width_ = 0, height_ = 0;
  std::string name_;
  // Filled from source_ on first use; both change inside const accessors.
  mutable std::vector<uint8_t> pixels_;
  mutable PixelSource source_;
  uint64_t version_ = 1;
  bool repeat_ = false;
};

}  // namespace engine

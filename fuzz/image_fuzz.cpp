// The picture inspection and decoder over arbitrary bytes: pictures arrive in downloaded content packages.

#include <cstddef>
#include <cstdint>

#include <SDL2/SDL.h>

#include "engine/base/Log.h"
#include "engine/render/ImageLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogSink([](const std::string&) {});
  // SDL keeps its error text in a per-thread buffer made on first use; make it before the
  // leak checker starts counting.
  SDL_SetError("warm-up");
  SDL_ClearError();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  const bool whole = engine::ImageLoader::inspectPng(data, size, w, h);
  if (whole && (w <= 0 || h <= 0 || w > 8192 || h > 8192)) __builtin_trap();
  engine::DecodedImage image;
  if (engine::ImageLoader::decode(data, size, image)) {
    // A PNG that decodes is the size its inspection claimed.
    if (whole && (image.width != w || image.height != h)) __builtin_trap();
    // A decoded picture must hold exactly its pixels.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
      __builtin_trap();
  }
  return 0;
}

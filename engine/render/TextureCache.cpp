#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ImageLoader.h"

namespace engine {

TextureCache& TextureCache::instance() {
  // Never destroyed: textures released at exit would call into the already destroyed
  // listener list of Texture.
  static TextureCache* cache = new TextureCache();
  return *cache;
}

void TextureCache::setResolver(Resolver resolver) { resolver_ = std::move(resolver); }

void TextureCache::setFailureSink(FailureSink sink) { failureSink_ = std::move(sink); }

std::string TextureCache::fullPathFor(const std::string& fileName) const {
  if (fileName.empty()) return {};
  if (resolver_) return resolver_(fileName);
  return FileUtils::instance().fullPathForFilename(fileName);
}

Texture* TextureCache::addImage(const std::string& fileName) {
  std::string path = fullPathFor(fileName);
  if (path.empty()) {
    log("TextureCache: picture not found: %s", fileName.c_str());
    tell(fileName, "not found");
    return nullptr;
  }
  if (auto it = textures_.find(path); it != textures_.end()) return it->second.get();

  std::vector<uint8_t> bytes;
  DecodedImage image;
  if (!ImageLoader::readFile(path, bytes)) {
    log("TextureCache: cannot read picture %s", path.c_str());
    tell(fileName, "unreadable");
    return nullptr;
  }
  if (!ImageLoader::decode(bytes.data(), bytes.size(), image)) {
    log("TextureCache: not a PNG or JPEG picture: %s", path.c_str());
    tell(fileName, "not a PNG or JPEG picture");
    return nullptr;
  }
  Texture* texture = Texture::createWithPixels(image.width, image.height, std::move(image.rgba), path);
  if (!texture) {
    log("TextureCache: cannot make a texture of %s", path.c_str());
    tell(fileName, "no texture");
    return nullptr;
  }
  textures_.emplace(path, texture);
  return texture;
}

Texture* TextureCache::textureForKey(const std::string& fileName) const {
  auto it = textures_.find(fileName);
  if (it == textures_.end()) {
    std::string path = fullPathFor(fileName);
    if (path.empty()) return nullptr;
    it = textures_.find(path);
  }
  return it == textures_.end() ? nullptr : it->second.get();
}

bool TextureCache::contains(const Texture* texture) const {
  if (!texture) return false;
  auto it = textures_.find(texture->name());
  return it != textures_.end() && it->second.get() == texture;
}

void TextureCache::removeTexture(const Texture* texture) {
  if (contains(texture)) textures_.erase(texture->name());
}

void TextureCache::removeUnused() {
  // Releasing one texture never frees another, so a single pass is enough.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->referenceCount() == 1)
      it = textures_.erase(it);
    else
      ++it;
  }
}

void TextureCache::removeAll() {
  // Move out first: a texture's destruction may call back into listeners that look here.
  auto old = std::move(textures_);
  textures_.clear();
}

std::size_t TextureCache::reloadAll() {
  std::size_t reloaded = 0;
  for (auto& [path, texture] : textures_) {
    std::vector<uint8_t> bytes;
    DecodedImage image;
    if (!ImageLoader::readFile(path, bytes) ||
        !ImageLoader::decode(bytes.data(), bytes.size(), image)) {
      log("TextureCache: cannot reload picture %s", path.c_str());
      continue;
    }
    if (image.width != texture->width() || image.height != texture->height()) {
      log("TextureCache: picture changed size, kept the old one: %s", path.c_str());
      continue;
    }
    texture->replacePixels(std::move(image.rgba));
    ++reloaded;
  }
  return reloaded;
}

}  // namespace engine

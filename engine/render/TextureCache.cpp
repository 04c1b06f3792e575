/*
 * Turns file names into full paths and keeps one retained Texture for each path. A file that
 * passes the PNG inspection becomes a deferred texture whose source holds the file's bytes; other
 * files are decoded at once. Failures go to the log and the failure sink, and a failed deferred
 * decoding is also remembered by path so that later requests report it again. Removing a texture
 * through the cache clears that mark too.
 */
#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ImageLoader.h"

namespace engine {
namespace {
constexpr const char* kNotAPicture = "not a PNG or JPEG picture";
}  // namespace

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
  // Different names that resolve to one path share a texture. A hit is returned even if its
  // decoding failed, so the caller gets a transparent picture, not null.
  if (auto it = textures_.find(path); it != textures_.end()) {
    // Each ask for a picture that turned out broken is told, as when it fails at once.
    if (undecodable_.count(path)) tell(fileName, kNotAPicture);
    return it->second.get();
  }

  std::vector<uint8_t> bytes;
  DecodedImage image;
  // The file is read in full even when decoding is put off, so an unreadable file is reported
  // right away.
  if (!ImageLoader::readFile(path, bytes)) {
    log("TextureCache: cannot read picture %s", path.c_str());
    tell(fileName, "unreadable");
    return nullptr;
  }
  int width = 0, height = 0;
  if (ImageLoader::inspectPng(bytes.data(), bytes.size(), width, height)) {
    // The closure owns the compressed bytes until the pixels are taken. After this move `bytes`
    // must not be used again, which holds because both ways out of this branch return. The
    // captured `this` stays valid because the cache is never destroyed.
    auto decodeLater = [this, fileName, path, bytes = std::move(bytes)](std::vector<uint8_t>& rgba) {
      DecodedImage later;
      if (!ImageLoader::decode(bytes.data(), bytes.size(), later)) {
        log("TextureCache: not a PNG or JPEG picture: %s", path.c_str());
        tell(fileName, kNotAPicture);
        undecodable_.insert(path);
        return false;
      }
      rgba = std::move(later.rgba);
      return true;
    };
    Texture* texture = Texture::createDeferred(width, height, std::move(decodeLater), path);
    if (texture) {
      textures_.emplace(path, texture);
      return texture;
    }
    log("TextureCache: cannot make a texture of %s", path.c_str());
    tell(fileName, "no texture");
    return nullptr;
  }
  if (!ImageLoader::decode(bytes.data(), bytes.size(), image)) {
    log("TextureCache: not a PNG or JPEG picture: %s", path.c_str());
    tell(fileName, kNotAPicture);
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
  // The name is tried as a full path first, which spares a call to the resolver on a direct hit.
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
  // Names are not unique to the cache: a texture made elsewhere may carry the same path, so the
  // pointer has to match as well.
  return it != textures_.end() && it->second.get() == texture;
}

void TextureCache::removeTexture(const Texture* texture) {
  if (!contains(texture)) return;
  // The mark goes first, because erasing the map entry may free the texture and the name read
  // here.
  undecodable_.erase(texture->name());
  textures_.erase(texture->name());
}

std::size_t TextureCache::decodePending() {
  std::size_t decoded = 0;
  for (auto& [path, texture] : textures_) {
    if (texture->hasPixels()) continue;
    // Called only to make the source run. A failed decoding inserts into undecodable_, not
    // textures_, so it does not disturb this walk, and it is counted like a successful one.
    texture->pixels();
    ++decoded;
  }
  return decoded;
}

void TextureCache::removeUnused() {
  // Releasing one texture never frees another, so a single pass is enough.
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of 1 is the cache's own reference.
    if (it->second->referenceCount() == 1) {
      undecodable_.erase(it->first);
      it = textures_.erase(it);
    }
    else
      ++it;
  }
}

void TextureCache::removeAll() {
  // Move out first: a texture's destruction may call back into listeners that look here.
  auto old = std::move(textures_);
  // A moved-from map has unspecified contents, so it is emptied explicitly. The textures are
  // released when `old` goes out of scope, after both members are empty.
  textures_.clear();
  undecodable_.clear();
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
    // Comparing byte counts would not do: 2 x 8 and 4 x 4 pictures both take 64 bytes, and
    // replacePixels would accept either.
    if (image.width != texture->width() || image.height != texture->height()) {
      log("TextureCache: picture changed size, kept the old one: %s", path.c_str());
      continue;
    }
    // This also discards a pending source, so a picture not decoded before is decoded from now on.
    texture->replacePixels(std::move(image.rgba));
    ++reloaded;
  }
  return reloaded;
}

}  // namespace engine

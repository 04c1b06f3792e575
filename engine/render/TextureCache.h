#pragma once
// Pictures loaded from files, one Texture per full path. The cache retains what it hands out;
// a texture lives until the cache lets it go (removeUnused, removeAll) and nobody else holds it.

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

class TextureCache {
 public:
  static TextureCache& instance();

  // Turns a file name into a full path (empty when there is none). The default goes through
  // FileUtils' search paths; tests inject their own. An empty function restores the default.
  using Resolver = std::function<std::string(const std::string& fileName)>;
  void setResolver(Resolver resolver);
  // The full path `fileName` resolves to now (empty when none).
  std::string fullPathFor(const std::string& fileName) const;

  // Told of every picture addImage cannot give (the name as asked, and why: "not found",
  // "unreadable", "not a PNG or JPEG picture", "no texture"), besides the log line. Empty by
  // default (content checks set it); an empty function stops the reporting.
  using FailureSink = std::function<void(const std::string& fileName, const char* reason)>;
  void setFailureSink(FailureSink sink);

  // The texture of `fileName` (PNG or JPEG), named by its full path and cached by it; null with
  // one log line when the file is missing or not a picture. A whole PNG file (see
  // ImageLoader::inspectPng) is decoded only when its pixels are first needed, so what is loaded
  // but not drawn yet costs no decoding; should that decoding still fail, the picture stays
  // transparent, with the same log line and report as a failure here.
  Texture* addImage(const std::string& fileName);
  // Decodes every cached picture not decoded yet (so that content checks see every failure);
  // returns how many it decoded.
  std::size_t decodePending();
  // The cached texture for a full path or file name, without loading; null when not cached.
  Texture* textureForKey(const std::string& fileName) const;
  bool contains(const Texture* texture) const;
  std::size_t count() const { return textures_.size(); }

  // Drops one texture from the cache (others may still hold it).
  void removeTexture(const Texture* texture);
  // Drops every texture nobody but the cache holds.
  void removeUnused();
  void removeAll();
  // Decodes every cached picture again from its file into the same Texture (its version moves
  // on, so every renderer uploads it afresh): for a drawing context that was lost and
  // re-created. A file that is gone or changed size keeps the old pixels (one log line).
  // Returns how many textures were reloaded.
  std::size_t reloadAll();

 private:
  TextureCache() = default;
  void tell(const std::string& fileName, const char* reason) const {
    if (failureSink_) failureSink_(fileName, reason);
  }

  Resolver resolver_;
  FailureSink failureSink_;
  std::map<std::string, RefPtr<Texture>> textures_;  // by full path
  std::set<std::string> undecodable_;                 // full paths whose deferred decoding failed
};

}  // namespace engine

#pragma once
// A picture the renderer can sample. Backends derive from it to hold their own handle.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture : public Ref {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return Size(float(width_), float(height_)); }
  // Where the picture came from (full path), or a name given by its maker.
  const std::string& name() const { return name_; }

 protected:
  Texture(int w, int h, std::string name) : width_(w), height_(h), name_(std::move(name)) {}

  int width_, height_;
  std::string name_;
};

}  // namespace engine

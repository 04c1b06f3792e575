#include "source/widgets/SureSprite.h"

SureSprite* SureSprite::create(const std::string& fileName) {
  return engine::createAutoreleased<SureSprite>(fileName);
}

bool SureSprite::init(const std::string& fileName) {
  // initWithFile fails before touching the sprite, so the empty form starts clean.
  return initWithFile(fileName) || engine::Sprite::init();
}

/*
 * Plain data for one image element: a sprite string and a tint that stays white until set. Nothing
 * here loads or draws, and changing either value only stores it for a later read.
 */
#pragma once
// A picture of the interface, tinted by a colour.

#include <string>

#include "engine/media/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class Picture : public Copyable<Picture> {
 public:
  Picture() = default;
  explicit Picture(std::string sprite) : _sprite(std::move(sprite)) {}

  const std::string& Sprite() const { return _sprite; }
  void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
  const engine::Color& Color() const { return _color; }
  void SetColor(const engine::Color& color) { _color = color; }

 private:
  std::string _sprite;
  engine::Color _color = engine::Color::White();
};

} // namespace engine

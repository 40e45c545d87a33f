#pragma once
// Draws a picture on a scene object in the 3D scene: tinted by a colour and drawn
// above renderers of lower drawing order. Switching the component off hides it.

#include <string>
#include <vector>

#include "engine/media/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class SpriteRenderer : public Copyable<SpriteRenderer> {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::string sprite) : _sprite(std::move(sprite)) {}

  const std::string& Sprite() const { return _sprite; }
  void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
  const engine::Color& Color() const { return _color; }
  void SetColor(const engine::Color& color) { _color = color; }
  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string _sprite;
  engine::Color _color = engine::Color::White();
  int _sortingOrder = 0;
};

// The renderers that are enabled and active, so that drawing need not walk the scenes.
class LiveSpriteRenderers {
 public:
  const std::vector<SpriteRenderer*>& Renderers() const { return _renderers; }
  void Add(SpriteRenderer* renderer) { _renderers.push_back(renderer); }
  void Remove(SpriteRenderer* renderer) { std::erase(_renderers, renderer); }

 private:
  std::vector<SpriteRenderer*> _renderers;
};

} // namespace engine

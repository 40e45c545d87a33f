#pragma once
// A text label of the interface. Text is kept as given (UTF-8, display order).

#include <string>

#include "engine/media/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class Label : public Copyable<Label> {
 public:
  Label() = default;
  explicit Label(std::string text) : _text(std::move(text)) {}

  const std::string& Text() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }
  const engine::Color& Color() const { return _color; }
  void SetColor(const engine::Color& color) { _color = color; }

 private:
  std::string _text;
  engine::Color _color = engine::Color::White();
};

} // namespace engine

#pragma once
// How a label on an interface element is set: size in canvas units (so text scales with the
// window like the layout), alignment inside the element's rectangle, weight and wrapping.
// A label without a TextStyle is drawn at the default: 28 units, centred, regular.

#include "engine/scene/Component.h"

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

class TextStyle : public Copyable<TextStyle> {
 public:
  TextStyle() = default;
  explicit TextStyle(float size, TextAlign align = TextAlign::Center, bool bold = false)
      : Size(size), Align(align), Bold(bold) {}

  float Size = 28.0f;
  TextAlign Align = TextAlign::Center;
  bool Bold = false;
  TextVerticalAlign VerticalAlign = TextVerticalAlign::Middle;
  bool Wrap = false;
};

} // namespace engine

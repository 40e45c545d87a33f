#pragma once
// An RGBA colour with float channels in [0, 1].

namespace engine {

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  friend bool operator==(const Color&, const Color&) = default;

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  // A selected dialog button is exactly this colour.
  static constexpr Color Yellow() { return {1.0f, 0.92f, 0.016f, 1.0f}; }
  static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
};

} // namespace engine

#pragma once
// A small anti-aliased painter for the game's own art: shapes are given as signed
// distance functions in pixels (negative inside), so every edge gets one pixel of
// smooth coverage without supersampling.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/media/Art.h"

namespace trix::art {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
  static Rgba Hex(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
  }
  Rgba Scaled(float k) const { return {r * k, g * k, b * k, a}; }
  Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  engine::Color ToColor() const { return {r, g, b, a}; }
};

// Signed distances, in pixels.
float RoundRectDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius);
float EllipseDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 radii);
float CapsuleDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius);
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& points);
// p turned by -degrees about centre: paints a shape turned by +degrees.
glm::vec2 Turned(glm::vec2 p, glm::vec2 centre, float degrees);

class Canvas {
 public:
  explicit Canvas(engine::ArtImage& image) : _image(image) {}

  int Width() const { return _image.width; }
  int Height() const { return _image.height; }

  using Distance = std::function<float(glm::vec2)>;
  // Blends colour where distance < 0 inside the box [min, max) of pixels.
  void Fill(const Distance& distance, Rgba colour, glm::vec2 min, glm::vec2 max);
  // The same with a colour per pixel.
  void FillShaded(const Distance& distance, const std::function<Rgba(glm::vec2)>& shade, glm::vec2 min, glm::vec2 max);
  // A soft shadow: coverage falls off over blur pixels outside the shape.
  void Shadow(const Distance& distance, Rgba colour, float blur, glm::vec2 min, glm::vec2 max);

  void RoundRect(glm::vec2 centre, glm::vec2 half, float radius, Rgba colour);
  void RoundRectOutline(glm::vec2 centre, glm::vec2 half, float radius, float width, Rgba colour);
  void Ellipse(glm::vec2 centre, glm::vec2 radii, Rgba colour);
  void Ring(glm::vec2 centre, float radius, float width, Rgba colour);
  void Capsule(glm::vec2 a, glm::vec2 b, float radius, Rgba colour);
  void Polygon(const std::vector<glm::vec2>& points, Rgba colour);

  void Text(std::string text, glm::vec2 centre, float size, Rgba colour, bool bold = false);

 private:
  void Blend(int x, int y, Rgba colour, float coverage);
  engine::ArtImage& _image;
};

} // namespace trix::art

/*
 * Turns signed distances into blended pixels. A shape method such as RoundRect or Polygon wraps a
 * distance function in a lambda, picks a pixel box around the shape and hands both to Fill, which
 * goes through FillShaded and EachPixel to Blend. Blend writes straight into the image the canvas
 * refers to, so later calls paint over earlier ones and the order of calls is the layer order.
 * Text is the exception: it is only recorded in the image's list and touches no pixels.
 */
#include "presentation/art/Canvas.h"

#include <algorithm>
#include <cmath>

namespace trix::art {

float RoundRectDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius) {
  // Folds the point into one quadrant and measures from the centre of the corner arc. With half 10
  // x 10 and radius 4, a point 12 to the right of the centre gives q = (6, -6) and a distance of 6
  // - 4 = 2.
  const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float EllipseDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 radii) {
  // Scaled circle distance, corrected by the gradient: close enough for edges a pixel wide.
  const glm::vec2 d = (p - centre) / radii;
  const float k = glm::length(d);
  // At the centre the gradient below would divide by zero, so the depth to the nearer side is
  // returned directly.
  if (k < 1e-6f) return -std::min(radii.x, radii.y);
  const float gradient = glm::length(d / radii) / k;
  return (k - 1.0f) / std::max(gradient, 1e-6f);
}

float CapsuleDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius) {
  const glm::vec2 pa = p - a;
  const glm::vec2 ba = b - a;
  const float len2 = glm::dot(ba, ba);
  // h is the place of the nearest point along the segment, 0 at a and 1 at b. When both ends
  // coincide it stays 0 and the capsule becomes a circle around a.
  const float h = len2 > 0.0f ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(pa - ba * h) - radius;
}

// Needs at least one point; the outline closes itself from the last point to the first. Distances
// stay squared until the final root, and the sign flips at each edge crossed, so either winding
// works.
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float sign = 1.0f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const glm::vec2 e = v[j] - v[i];
    const glm::vec2 w = p - v[i];
    const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // Each edge covers a half-open range of y, so a ray through a shared vertex is not counted
    // twice.
    const bool c1 = p.y >= v[i].y;
    const bool c2 = p.y < v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

glm::vec2 Turned(glm::vec2 p, glm::vec2 centre, float degrees) {
  const float a = glm::radians(-degrees);
  const glm::vec2 d = p - centre;
  return centre + glm::vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
}

// Source-over blending with colours not premultiplied by alpha. White at half coverage on an empty
// pixel stays white with alpha 0.5, as the division by outA undoes the weighting. Coordinates are
// not checked here: EachPixel has already clipped them.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
  const float a = c.a * coverage;
  if (a <= 0.0f) return;
  std::uint8_t* px =
      &_image
           .rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(_image.width) + static_cast<std::size_t>(x)) *
                 4];
  const float da = static_cast<float>(px[3]) / 255.0f;
  const float outA = a + da * (1.0f - a);
  auto mix = [&](std::uint8_t dst, float src) {
    const float d = static_cast<float>(dst) / 255.0f;
    const float out = outA > 0.0f ? (src * a + d * da * (1.0f - a)) / outA : 0.0f;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, so this rounds half up
    return static_cast<std::uint8_t>(std::clamp(out, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  px[0] = mix(px[0], c.r);
  px[1] = mix(px[1], c.g);
  px[2] = mix(px[2], c.b);
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, so this rounds half up
  px[3] = static_cast<std::uint8_t>(std::clamp(outA, 0.0f, 1.0f) * 255.0f + 0.5f);
}

namespace {

// Calls visit(x, y, centre) for every pixel of the box [min, max) that lies inside the image.
template <class Visit>
void EachPixel(const engine::ArtImage& image, glm::vec2 min, glm::vec2 max, Visit&& visit) {
  const int x0 = std::max(0, static_cast<int>(std::floor(min.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(min.y)));
  const int x1 = std::min(image.width, static_cast<int>(std::ceil(max.x)));
  const int y1 = std::min(image.height, static_cast<int>(std::ceil(max.y)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) visit(x, y, glm::vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
  }
}

} // namespace

void Canvas::FillShaded(const Distance& distance, const std::function<Rgba(glm::vec2)>& shade, glm::vec2 min,
                        glm::vec2 max) {
  EachPixel(_image, min, max, [&](int x, int y, glm::vec2 p) {
    // Coverage runs from 1 at half a pixel inside to 0 at half a pixel outside, so a box must
    // reach slightly past its shape or the soft edge is cut.
    const float coverage = std::clamp(0.5f - distance(p), 0.0f, 1.0f);
    if (coverage > 0.0f) Blend(x, y, shade(p), coverage);
  });
}

void Canvas::Fill(const Distance& distance, Rgba colour, glm::vec2 min, glm::vec2 max) {
  FillShaded(
      distance, [colour](glm::vec2) { return colour; }, min, max);
}

void Canvas::Shadow(const Distance& distance, Rgba colour, float blur, glm::vec2 min, glm::vec2 max) {
  EachPixel(_image, min, max, [&](int x, int y, glm::vec2 p) {
    // Squaring makes the shadow fade quickly: halfway through the blur coverage is 0.25. blur must
    // be above zero, and the box has to include it.
    const float t = std::clamp(1.0f - distance(p) / blur, 0.0f, 1.0f);
    if (t > 0.0f) Blend(x, y, colour, t * t);
  });
}

void Canvas::RoundRect(glm::vec2 c, glm::vec2 half, float radius, Rgba colour) {
  Fill([=](glm::vec2 p) { return RoundRectDistance(p, c, half, radius); }, colour, c - half - 1.0f, c + half + 1.0f);
}

void Canvas::RoundRectOutline(glm::vec2 c, glm::vec2 half, float radius, float width, Rgba colour) {
  // The band lies wholly inside the shape, from distance -width to 0, so the box of the filled
  // shape is enough. Ring differs: its band straddles the radius.
  Fill([=](glm::vec2 p) { return std::abs(RoundRectDistance(p, c, half, radius) + width * 0.5f) - width * 0.5f; },
       colour, c - half - 1.0f, c + half + 1.0f);
}

void Canvas::Ellipse(glm::vec2 c, glm::vec2 radii, Rgba colour) {
  Fill([=](glm::vec2 p) { return EllipseDistance(p, c, radii); }, colour, c - radii - 1.0f, c + radii + 1.0f);
}

void Canvas::Ring(glm::vec2 c, float radius, float width, Rgba colour) {
  Fill([=](glm::vec2 p) { return std::abs(glm::length(p - c) - radius) - width * 0.5f; }, colour, c - radius - width,
       c + radius + width);
}

void Canvas::Capsule(glm::vec2 a, glm::vec2 b, float radius, Rgba colour) {
  Fill([=](glm::vec2 p) { return CapsuleDistance(p, a, b, radius); }, colour, glm::min(a, b) - radius - 1.0f,
       glm::max(a, b) + radius + 1.0f);
}

void Canvas::Polygon(const std::vector<glm::vec2>& points, Rgba colour) {
  glm::vec2 lo = points[0];
  glm::vec2 hi = points[0];
  for (const glm::vec2& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Fill([&points](glm::vec2 p) { return PolygonDistance(p, points); }, colour, lo - 1.0f, hi + 1.0f);
}

void Canvas::Text(std::string text, glm::vec2 centre, float size, Rgba colour, bool bold) {
  _image.texts.push_back({std::move(text), centre.x, centre.y, size, colour.ToColor(), bold});
}

} // namespace trix::art

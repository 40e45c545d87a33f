/*
 * Paints the table's pieces, chosen by sprite name in PaintTablePiece: the cloth, stretchable
 * boxes and buttons, rings, markers and the splash layers. Each branch sizes the image first and
 * then paints from back to front through a Canvas. The splash is the one piece built from other
 * art: PlaceCard paints a whole card face into a temporary image and copies it across, turned and
 * scaled, with its texts moved separately.
 */
#include "presentation/art/TableArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "presentation/art/Canvas.h"
#include "presentation/art/CardArt.h"

namespace trix::art {
namespace {

const Rgba kFelt = Rgba::Hex(0x0B5D3B);
const Rgba kGold = Rgba::Hex(0xE0B04A);

// A fixed hash for the cloth grain: the same pixels on every run.
float Grain(int x, int y) {
  // Unsigned arithmetic is needed here, as the products are meant to wrap. The result lies between
  // 0 and 1 inclusive.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

void Felt(engine::ArtImage& out) {
  constexpr int kSize = 512;
  out.Resize(kSize, kSize);
  out.pixelsPerUnit = kSize / 8.0f; // the table top is 8 x 8 units
  Canvas canvas(out);
  const glm::vec2 c{kSize * 0.5f, kSize * 0.5f};
  const glm::vec2 half{kSize * 0.5f - 2.0f, kSize * 0.5f - 2.0f};
  canvas.RoundRect(c, half, 60, Rgba::Hex(0x6B4423));
  canvas.RoundRectOutline(c, half - 10.0f, 52, 6, kGold);
  const glm::vec2 inner = half - 16.0f;
  canvas.FillShaded([=](glm::vec2 p) { return RoundRectDistance(p, c, inner, 46); },
                    [=](glm::vec2 p) {
                      // r is 1 at the middle of each side and larger towards the corners. The
                      // cloth keeps full brightness up to 0.45 and has dropped to about 0.74 at r
                      // = 1.
                      const float r = glm::length((p - c) / inner);
                      const float vignette = 1.0f - 0.45f * std::clamp((r - 0.45f) / 0.95f, 0.0f, 1.0f);
                      const float grain = 0.94f + 0.08f * Grain(static_cast<int>(p.x), static_cast<int>(p.y));
                      return kFelt.Scaled(vignette * grain);
                    },
                    c - inner - 1.0f, c + inner + 1.0f);
}

// A stretchable rounded box: drawn in nine pieces, the corners kept.
void Box(engine::ArtImage& out, Rgba fill, Rgba edge, float edgeWidth) {
  constexpr int kSize = 64;
  out.Resize(kSize, kSize);
  // The border has to exceed the 1 pixel margin plus the corner radius of 16, or stretching would
  // distort the curve.
  out.sliceBorder = 20;
  Canvas canvas(out);
  const glm::vec2 c{kSize * 0.5f, kSize * 0.5f};
  canvas.RoundRect(c, c - 1.0f, 16, fill);
  if (edgeWidth > 0) canvas.RoundRectOutline(c, c - 1.0f, 16, edgeWidth, edge);
}

void Solid(engine::ArtImage& out) {
  out.Resize(8, 8);
  // Sets all four channels, giving opaque white.
  for (std::size_t i = 0; i < out.rgba.size(); ++i) out.rgba[i] = 255;
}

// Sets a card face into out, turned by angle and scaled about its centre. Text is set over
// all pixels, so a card that others will cover keeps only its corner index (the part of
// it a fan leaves in view).
void PlaceCard(engine::ArtImage& out, int card, glm::vec2 centre, float angle, float scale, bool covered) {
  engine::ArtImage face;
  PaintCardFace(card, face);
  Canvas canvas(out);
  const glm::vec2 half = glm::vec2(face.width, face.height) * 0.5f;
  // Half the diagonal is the furthest a corner can get from the centre, so this box holds the card
  // at whatever angle.
  const float reach = glm::length(half) * scale + 2.0f;
  const int x0 = std::max(0, static_cast<int>(centre.x - reach));
  const int x1 = std::min(out.width, static_cast<int>(centre.x + reach));
  const int y0 = std::max(0, static_cast<int>(centre.y - reach));
  const int y1 = std::min(out.height, static_cast<int>(centre.y + reach));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      // Works backwards from each target pixel to the face pixel it shows, so enlarging leaves no
      // holes. The nearest pixel is taken without smoothing.
      const glm::vec2 q = (Turned(p, centre, angle) - centre) / scale + half;
      const int u = static_cast<int>(q.x);
      const int v = static_cast<int>(q.y);
      if (u < 0 || v < 0 || u >= face.width || v >= face.height) continue;
      const std::uint8_t* src = &face.rgba[(static_cast<std::size_t>(v) * static_cast<std::size_t>(face.width) +
                                            static_cast<std::size_t>(u)) *
                                           4];
      // A constant distance of -1 means full coverage and the box is exactly one pixel, so this
      // blends a single pixel with the face's own alpha.
      canvas.Fill([](glm::vec2) { return -1.0f; },
                  Rgba{src[0] / 255.0f, src[1] / 255.0f, src[2] / 255.0f, src[3] / 255.0f}, p - 0.5f, p + 0.5f);
    }
  }
  for (std::size_t i = 0; i < face.texts.size(); ++i) {
    // Relies on PaintCardFace adding the corner rank and suit before its other texts.
    if (covered && i >= 2) break;
    engine::ArtText text = face.texts[i];
    // Texts go forwards, from face to target, so the angle has the opposite sign to the pixel
    // lookup above.
    const glm::vec2 at = Turned(centre + (glm::vec2(text.x, text.y) - half) * scale, centre, -angle);
    text.x = at.x;
    text.y = at.y;
    text.size *= scale;
    text.degrees = angle;
    out.texts.push_back(text);
  }
}

void Splash(engine::ArtImage& out, bool kingForward) {
  constexpr int kWidth = 800;
  constexpr int kHeight = 520;
  out.Resize(kWidth, kHeight);
  // Makes the picture one unit tall.
  out.pixelsPerUnit = kHeight;
  // The four kings, fanned; on the second layer the king of hearts comes forward.
  for (int k = 0; k < 4; ++k) {
    // Gives the suits 2, 3, 0, 1 from left to right. The hearts king comes last and is the one
    // card left uncovered on the first layer.
    const int suit = (k + 2) % 4; // hearts ends on top
    if (kingForward && suit == 1) continue;
    const float angle = -27.0f + 18.0f * static_cast<float>(k);
    const glm::vec2 centre{kWidth * 0.5f + std::sin(glm::radians(angle)) * 160.0f,
                           350.0f - std::cos(glm::radians(angle)) * 40.0f};
    // Adding 11 to 13 * suit gives printed rank 13, the king. On the second layer the three
    // remaining kings count as covered, since the large one is set over them afterwards.
    PlaceCard(out, 13 * suit + 11, centre, angle, 1.0f, kingForward || k < 3);
  }
  if (kingForward) PlaceCard(out, 13 * 1 + 11, {kWidth * 0.5f, 330.0f}, 0.0f, 1.35f, false);
  Canvas(out).Text("TRIX", {kWidth * 0.5f, 80.0f}, 120.0f, kGold, true);
}

} // namespace

// An unknown name returns false and leaves out untouched.
bool PaintTablePiece(std::string_view name, engine::ArtImage& out) {
  if (name == "felt") {
    Felt(out);
  } else if (name == "button" || name == "button_pressed") {
    // White, so the picture's tint gives the colour; pressed is darker and lit from below.
    const bool pressed = name == "button_pressed";
    out.Resize(64, 64);
    out.sliceBorder = 20;
    Canvas canvas(out);
    const glm::vec2 c{32, 32};
    // The dark base lies exactly where the pressed face goes. The raised face sits 2 pixels
    // higher, so a dark lip shows below it and vanishes on pressing.
    canvas.RoundRect({32, 33}, {31, 30}, 16, Rgba{0, 0, 0, 0.45f});
    canvas.FillShaded(
        [=](glm::vec2 p) {
          return RoundRectDistance(p, c + glm::vec2(0, pressed ? 1.0f : -1.0f), {31, 30}, 16);
        },
        [=](glm::vec2 p) {
          const float t = p.y / 64.0f;
          // From top to bottom the raised face darkens from 1.0 to 0.78, while the pressed one
          // brightens from 0.62 to 0.74.
          const float k = pressed ? 0.62f + 0.12f * t : 1.0f - 0.22f * t;
          return Rgba{k, k, k, 1.0f};
        },
        {0, 0}, {64, 64});
    canvas.RoundRectOutline(c + glm::vec2(0, pressed ? 1.0f : -1.0f), {31, 30}, 16, 2.0f, Rgba{1, 1, 1, 0.5f});
  } else if (name == "panel") {
    Box(out, Rgba::Hex(0xFFFFFF), Rgba::Hex(0xFFFFFF), 0.0f);
  } else if (name == "field") {
    Box(out, Rgba::Hex(0xF5F5F5), Rgba::Hex(0x9AA0A6), 2.0f);
  } else if (name == "toggle_off") {
    Box(out, Rgba::Hex(0x22343F), kGold, 3.0f);
  } else if (name == "toggle_on") {
    out.Resize(64, 64);
    Canvas canvas(out);
    // The two strokes share the point (28, 46) and form a tick; the background stays transparent.
    canvas.Capsule({16, 34}, {28, 46}, 5, kGold);
    canvas.Capsule({28, 46}, {50, 18}, 5, kGold);
  } else if (name == "lock") {
    // A padlock: a shackle over a body with a keyhole; white, tinted by its picture.
    out.Resize(64, 76);
    Canvas canvas(out);
    canvas.Ring({32, 28}, 16, 6, Rgba{1, 1, 1, 1});
    // Covers the lower part of the ring, so only the arch of the shackle remains visible.
    canvas.RoundRect({32, 52}, {24, 20}, 5, Rgba{1, 1, 1, 1});
    canvas.Capsule({32, 48}, {32, 58}, 4, Rgba{0.1f, 0.13f, 0.17f, 1});
  } else if (name == "frame") {
    out.Resize(128, 128);
    Canvas(out).Ring({64, 64}, 58, 7, kGold);
  } else if (name == "turn_ring") {
    out.Resize(160, 160);
    Canvas canvas(out);
    // Six translucent rings, 4 to 24 pixels wide, overlap into a glow: about 54% opaque in the
    // middle and 12% at the rim. The widest reaches radius 80, the edge of the image.
    for (int i = 0; i < 6; ++i)
      canvas.Ring({80, 80}, 68, 4.0f + 4.0f * static_cast<float>(i), Rgba::Hex(0xFFE082, 0.12f));
    canvas.Ring({80, 80}, 68, 5, Rgba::Hex(0xFFF3C4));
  } else if (name == "marker_king_hearts" || name.starts_with("marker_queen_")) {
    out.Resize(64, 64);
    Canvas canvas(out);
    canvas.Ellipse({32, 32}, {29, 29}, Rgba::Hex(0xFFFFFF));
    canvas.Ring({32, 32}, 28, 3, kGold);
    const bool king = name == "marker_king_hearts";
    // A queen's suit is the last character of the name, taken as a digit.
    const int suit = king ? 1 : name.back() - '0';
    const Rgba colour = suit == 1 || suit == 2 ? Rgba::Hex(0xC62828) : Rgba::Hex(0x1A1A1A);
    static constexpr const char* kGlyph[] = {"\u2660", "\u2665", "\u2666", "\u2663"};
    canvas.Text(king ? "K" : "Q", {24, 33}, 30, colour, true);
    // A suit outside 0 to 3 would read past the table, so it shows the spade; its colour is
    // already black.
    canvas.Text(kGlyph[suit < 0 || suit > 3 ? 0 : suit], {44, 36}, 22, colour);
  } else if (name == "crown") {
    // The round's chooser: a gold crown with a dark outline, readable on cloth and on faces.
    out.Resize(96, 72);
    Canvas canvas(out);
    const std::vector<glm::vec2> outline{{8, 62}, {4, 14}, {28, 36}, {48, 6}, {68, 36}, {92, 14}, {88, 62}};
    // The larger dark shape goes first and the smaller gold one on top, which leaves the
    // difference as the outline. The band below is built the same way.
    canvas.Polygon(outline, Rgba::Hex(0x3A2A06));
    canvas.Polygon({{13, 58}, {10, 24}, {29, 42}, {48, 14}, {67, 42}, {86, 24}, {83, 58}}, kGold);
    canvas.RoundRect({48, 62}, {40, 6}, 3, Rgba::Hex(0x3A2A06));
    canvas.RoundRect({48, 61}, {36, 3.5f}, 2, kGold);
    for (const glm::vec2 jewel : {glm::vec2{4, 12}, glm::vec2{48, 5}, glm::vec2{92, 12}})
      canvas.Ellipse(jewel, {5, 5}, Rgba::Hex(0xC62828));
  } else if (name == "fader" || name == "white") {
    Solid(out);
  } else if (name == "splash_1") {
    Splash(out, false);
  } else if (name == "splash_2") {
    Splash(out, true);
  } else {
    return false;
  }
  return true;
}

} // namespace trix::art

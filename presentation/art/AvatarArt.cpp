/*
 * Paints the players' pictures from simple shapes and reads the sprite names that ask for them. A
 * name such as "body_3_win" is parsed into an avatar number and, for bodies, a pose; the matching
 * Paint function then resizes the image it is given and draws into it. Colours and hair style come
 * from one table, kLooks, so the same number gives matching portrait, backdrop, head and body.
 * Shapes are distance functions, negative inside, which makes std::max of two of them their
 * overlap. Y grows downwards, and later shapes cover earlier ones, so the order of the drawing
 * calls matters.
 */
#include "presentation/art/AvatarArt.h"

#include <array>
#include <charconv>
#include <cmath>

#include "presentation/art/Canvas.h"

namespace trix::art {
namespace {

enum class Hair { Short, Long, Bun, Beard, Curly, Scarf };

// The hair colour also paints the brows and, for Hair::Scarf, the scarf itself.
struct Look {
  std::uint32_t skin;
  std::uint32_t hair;
  Hair style;
  std::uint32_t clothes;
  std::uint32_t background;
};

// A row's position is the avatar number used in sprite names, so reordering rows changes who is
// drawn. Too many rows for kAvatarCount do not compile, but a missing one is silently filled with
// zeros.
constexpr std::array<Look, kAvatarCount> kLooks{{
    {0xF1C27D, 0x3B2314, Hair::Short, 0x1E88E5, 0x90CAF9},
    {0xE0AC69, 0x1A1A1A, Hair::Long, 0xD81B60, 0xF8BBD0},
    {0x8D5524, 0x111111, Hair::Curly, 0xFB8C00, 0xFFE0B2},
    {0xC68642, 0x4E342E, Hair::Beard, 0x43A047, 0xC8E6C9},
    {0xFFDBAC, 0xB71C1C, Hair::Bun, 0x5E35B1, 0xD1C4E9},
    {0xD2A07A, 0x00695C, Hair::Scarf, 0x00897B, 0xB2DFDB},
    {0x6B4226, 0x2B1B12, Hair::Short, 0xF4511E, 0xFFCCBC},
    {0xF5D0B0, 0xE0B04A, Hair::Long, 0x3949AB, 0xC5CAE9},
    {0xA0522D, 0x1A1A1A, Hair::Bun, 0xC0CA33, 0xF0F4C3},
    {0xEAC086, 0x8D6E63, Hair::Beard, 0x6D4C41, 0xD7CCC8},
}};

// Numbers past the end wrap round to the start of the table. The number must not be negative; the
// parsers below refuse such values.
const Look& LookOf(int avatar) { return kLooks[static_cast<std::size_t>(avatar % kAvatarCount)]; }

// A head centred at c with the face radii r; dy tilts the face down (a slump).
void Head(Canvas& canvas, const Look& look, glm::vec2 c, glm::vec2 r, float dy = 0.0f) {
  const Rgba hair = Rgba::Hex(look.hair);
  const Rgba skin = Rgba::Hex(look.skin);
  // Long hair, the scarf's back and the bun go down before the face, which then covers their
  // middle and leaves the rim showing.
  if (look.style == Hair::Long) canvas.RoundRect({c.x, c.y + r.y * 0.35f}, {r.x * 1.15f, r.y * 1.05f}, r.x, hair);
  if (look.style == Hair::Scarf) canvas.Ellipse({c.x, c.y + r.y * 0.1f}, r * 1.3f, hair);
  if (look.style == Hair::Bun) canvas.Ellipse({c.x, c.y - r.y * 1.1f}, r * 0.45f, hair);
  // The ears are centred on the edge of the face and painted before it, so just their outer halves
  // remain visible.
  canvas.Ellipse({c.x - r.x, c.y + dy}, {r.x * 0.16f, r.y * 0.22f}, skin.Scaled(0.9f));
  canvas.Ellipse({c.x + r.x, c.y + dy}, {r.x * 0.16f, r.y * 0.22f}, skin.Scaled(0.9f));
  canvas.Ellipse(c, r, skin);
  switch (look.style) {
    case Hair::Short:
    case Hair::Long:
    case Hair::Bun:
      // A cap slightly larger than the face, cut by a hairline that drops by a quarter of the
      // distance from the middle. In PaintAvatar, with c.y 112 and radii 52 and 62, it runs from
      // about 90 at the centre to 103 at the sides. The last two arguments bound the area and must
      // enclose the shape.
      canvas.Fill(
          [=](glm::vec2 p) {
            return std::max(EllipseDistance(p, c, r * 1.06f), p.y - (c.y - r.y * 0.35f + 0.25f * std::abs(p.x - c.x)));
          },
          hair, c - r * 1.2f, c + r * 1.2f);
      break;
    case Hair::Curly:
      for (int i = 0; i < 9; ++i) {
        // Nine curls go from 180 to 360 degrees; as y points down, the fifth, at 270, is the top
        // of the head.
        const float a = glm::radians(180.0f + 22.5f * static_cast<float>(i));
        canvas.Ellipse(c + glm::vec2(std::cos(a) * r.x, std::sin(a) * r.y * 0.95f), r * 0.38f, hair);
      }
      break;
    case Hair::Beard:
      // The first fill keeps the part below the middle of the face as the beard, the second the
      // part near the top as the hair.
      canvas.Fill(
          [=](glm::vec2 p) { return std::max(EllipseDistance(p, c, r * 1.04f), (c.y + r.y * 0.2f + dy) - p.y); }, hair,
          c - r * 1.1f, c + r * 1.1f);
      canvas.Fill([=](glm::vec2 p) { return std::max(EllipseDistance(p, c, r * 1.05f), p.y - (c.y - r.y * 0.55f)); },
                  hair, c - r * 1.1f, c + r * 1.1f);
      break;
    case Hair::Scarf:
      // A lighter front band over the forehead; the rest of the scarf was painted behind the face
      // earlier.
      canvas.Fill([=](glm::vec2 p) { return std::max(EllipseDistance(p, c, r * 1.12f), p.y - (c.y - r.y * 0.45f)); },
                  hair.Scaled(1.2f), c - r * 1.2f, c + r * 1.2f);
      break;
  }
  // Eyes, brows and a smile (a frown when slumped).
  const Rgba ink = Rgba::Hex(0x2B1B12);
  for (float side : {-1.0f, 1.0f}) {
    canvas.Ellipse({c.x + side * r.x * 0.38f, c.y + r.y * 0.02f + dy}, {r.x * 0.09f, r.y * 0.1f}, ink);
    canvas.Capsule({c.x + side * r.x * 0.52f, c.y - r.y * 0.2f + dy},
                   {c.x + side * r.x * 0.24f, c.y - r.y * 0.24f + dy}, r.x * 0.04f, hair);
  }
  const float mouthY = c.y + r.y * 0.45f + dy;
  const bool sad = dy > 0.0f;
  canvas.Fill(
      [=](glm::vec2 p) {
        const glm::vec2 centre{c.x, sad ? mouthY + r.y * 0.25f : mouthY - r.y * 0.25f};
        // Distance to a circle's outline less half the line's width makes a ring, and the max
        // below cuts an arc from it. For the smile in PaintAvatar the radius is 15.5 and the
        // ring's lowest point lies at mouthY.
        const float arc = std::abs(glm::length(p - centre) - r.y * 0.25f) - r.x * 0.035f;
        // A smile is the lower part of a circle above the mouth; a frown the upper part of one below.
        return std::max(arc, sad ? p.y - centre.y + r.y * 0.1f : centre.y + r.y * 0.1f - p.y);
      },
      Rgba::Hex(0x8E2A2A), {c.x - r.x * 0.5f, mouthY - r.y * 0.5f}, {c.x + r.x * 0.5f, mouthY + r.y * 0.5f});
  canvas.Ellipse({c.x - r.x * 0.55f, c.y + r.y * 0.3f + dy}, {r.x * 0.12f, r.y * 0.07f}, Rgba::Hex(0xE57373, 0.35f));
  canvas.Ellipse({c.x + r.x * 0.55f, c.y + r.y * 0.3f + dy}, {r.x * 0.12f, r.y * 0.07f}, Rgba::Hex(0xE57373, 0.35f));
}

// The whole text must be a number in range: "3" passes, while "3x", "-1" and an empty text fail.
// Value may have been written even when the result is false, so use it after true alone.
bool ParseIndex(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && value < kAvatarCount;
}

} // namespace

void PaintAvatar(int avatar, engine::ArtImage& out) {
  constexpr int kSize = 256;
  out.Resize(kSize, kSize);
  out.pixelsPerUnit = kSize;
  Canvas canvas(out);
  const Look& look = LookOf(avatar);
  const glm::vec2 c{kSize * 0.5f, kSize * 0.5f};
  // Wraps a distance so that the shape is also cut by the disc of radius 126, the one painted as
  // background. Without it the shoulders would stick out of the round portrait.
  auto inside = [c](float d) { return [c, d](glm::vec2 p) { return std::max(d, glm::length(p - c) - 126.0f); }; };
  canvas.Ellipse(c, {126, 126}, Rgba::Hex(look.background));
  // Shoulders and neck, clipped by the round frame.
  canvas.Fill(
      [=](glm::vec2 p) {
        // The ellipse is centred at 262, below the 256-pixel image, so just its upper arc shows,
        // starting at 198.
        return inside(EllipseDistance(p, {c.x, 262}, {92, 64}))(p);
      },
      Rgba::Hex(look.clothes), {0, 180}, {kSize, kSize});
  // The neck spans 154 to 202. The collar painted next hides its lower end, and the head, reaching
  // down to 174, hides its top.
  canvas.RoundRect({c.x, 178}, {18, 24}, 8, Rgba::Hex(look.skin).Scaled(0.92f));
  canvas.Fill(
      [=](glm::vec2 p) {
        return inside(EllipseDistance(p, {c.x, 204}, {30, 14}))(p);
      },
      Rgba::Hex(look.clothes).Scaled(0.8f), {90, 188}, {166, 222});
  Head(canvas, look, {c.x, 112}, {52, 62});
}

void PaintBackdrop(int avatar, engine::ArtImage& out) {
  constexpr int kSize = 256;
  out.Resize(kSize, kSize);
  out.pixelsPerUnit = kSize;
  Canvas canvas(out);
  // Same centre and radius as the disc in PaintAvatar, so the two coincide.
  canvas.Ellipse({kSize * 0.5f, kSize * 0.5f}, {126, 126}, Rgba::Hex(LookOf(avatar).background));
}

void PaintHead(int avatar, engine::ArtImage& out) {
  constexpr int kWidth = 180;
  constexpr int kHeight = 200;
  out.Resize(kWidth, kHeight);
  // The same scale as in PaintBody, so head and body keep their proportions when shown together.
  // The head image is one unit tall.
  out.pixelsPerUnit = 200.0f;
  Canvas canvas(out);
  Head(canvas, LookOf(avatar), {kWidth * 0.5f, 104}, {58, 70});
}

void PaintBody(int avatar, Pose pose, engine::ArtImage& out) {
  constexpr int kWidth = 320;
  constexpr int kHeight = 300;
  out.Resize(kWidth, kHeight);
  out.pixelsPerUnit = 200.0f;
  Canvas canvas(out);
  const Look& look = LookOf(avatar);
  const Rgba clothes = Rgba::Hex(look.clothes);
  const Rgba skin = Rgba::Hex(look.skin);
  // The losing pose lowers shoulders, neck and collar by 18 pixels and the torso by half of that.
  const float slump = pose == Pose::Lose ? 18.0f : 0.0f;
  const glm::vec2 shoulderL{100, 70 + slump};
  const glm::vec2 shoulderR{220, 70 + slump};
  // Arms: upper and fore arm as capsules, a hand at the end.
  auto arm = [&](glm::vec2 shoulder, glm::vec2 elbow, glm::vec2 hand) {
    canvas.Capsule(shoulder, elbow, 17, clothes.Scaled(0.85f));
    canvas.Capsule(elbow, hand, 14, clothes.Scaled(0.85f));
    canvas.Ellipse(hand, {15, 15}, skin);
  };
  // The arms are painted before the torso so that it covers their joints at the shoulders.
  switch (pose) {
    case Pose::Idle:
      arm(shoulderL, {78, 170}, {118, 240});
      arm(shoulderR, {242, 170}, {202, 240});
      break;
    case Pose::Throw:
      arm(shoulderL, {78, 170}, {118, 240});
      arm(shoulderR, {282, 110}, {306, 40});
      break;
    case Pose::Win:
      arm(shoulderL, {50, 30}, {40, 14});
      arm(shoulderR, {270, 30}, {280, 14});
      break;
    case Pose::Lose:
      arm(shoulderL, {90, 190}, {130, 270});
      arm(shoulderR, {230, 190}, {190, 270});
      break;
  }
  canvas.Fill(
      [=](glm::vec2 p) {
        // The second vector holds half sizes: upright, the torso runs from 60 to 320 and is cut
        // off by the image's lower edge at 300, which hides its rounded bottom corners.
        return RoundRectDistance(p, {160, 190 + slump * 0.5f}, {76, 130}, 46);
      },
      clothes, {60, 50}, {260, kHeight});
  canvas.RoundRect({160, 58 + slump}, {20, 22}, 8, skin.Scaled(0.92f));
  canvas.Fill(
      [=](glm::vec2 p) {
        return EllipseDistance(p, {160, 80 + slump}, {34, 16});
      },
      clothes.Scaled(0.75f), {120, 60}, {200, 100});
  if (pose == Pose::Idle || pose == Pose::Lose) {
    // Hands resting on the table's edge stay drawn over the body.
    canvas.Ellipse({118, 240 + (pose == Pose::Lose ? 30.0f : 0.0f)}, {15, 15}, skin);
    canvas.Ellipse({202, 240 + (pose == Pose::Lose ? 30.0f : 0.0f)}, {15, 15}, skin);
  }
}

bool ParseAvatarSprite(std::string_view name, int& avatar) {
  // The 7 is the length of the prefix, and the parsers below do the same with theirs; change both
  // together.
  return name.starts_with("avatar_") && ParseIndex(name.substr(7), avatar);
}

bool ParseBackdropSprite(std::string_view name, int& avatar) {
  return name.starts_with("backdrop_") && ParseIndex(name.substr(9), avatar);
}

bool ParseHeadSprite(std::string_view name, int& avatar) {
  return name.starts_with("head_") && ParseIndex(name.substr(5), avatar);
}

// For "body_3_throw" the text after the prefix is "3_throw": the part before the first underscore
// is the avatar, the rest the pose. An unknown pose word returns false with pose untouched but
// avatar already set.
bool ParseBodySprite(std::string_view name, int& avatar, Pose& pose) {
  if (!name.starts_with("body_")) return false;
  name.remove_prefix(5);
  const std::size_t cut = name.find('_');
  if (cut == std::string_view::npos || !ParseIndex(name.substr(0, cut), avatar)) return false;
  const std::string_view what = name.substr(cut + 1);
  if (what == "idle")
    pose = Pose::Idle;
  else if (what == "throw")
    pose = Pose::Throw;
  else if (what == "win")
    pose = Pose::Win;
  else if (what == "lose")
    pose = Pose::Lose;
  else
    return false;
  return true;
}

} // namespace trix::art

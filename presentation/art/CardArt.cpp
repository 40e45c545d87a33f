/*
 * Paints card faces and backs and turns a sprite name into a card number. A face or back starts
 * with Blank, which lays down the shadow, white card and border, and the rest is painted over it;
 * ranks and suits are added as text entries rather than pixels. The card number packs suit and
 * rank as 13 * suit + rank - 2, and the parser and PaintCardFace must agree on it. The fan builds
 * its small cards itself from turned distance functions.
 */
#include "presentation/art/CardArt.h"

#include <array>
#include <charconv>
#include <cmath>

#include "presentation/art/Canvas.h"

namespace trix::art {
namespace {

const Rgba kRed = Rgba::Hex(0xC62828);
const Rgba kBlack = Rgba::Hex(0x1A1A1A);
const Rgba kGreen = Rgba::Hex(0x0B5D3B);
const Rgba kGold = Rgba::Hex(0xE0B04A);
const Rgba kBorder = Rgba::Hex(0x9AA0A6);

// Glyphs and name letters share one index, the suit number: 0 spades, 1 hearts, 2 diamonds, 3
// clubs. Reordering one table alone would make names and pictures disagree, and the colour choice
// relies on 1 and 2 being red.
constexpr std::array<const char*, 4> kSuitGlyph{"\u2660", "\u2665", "\u2666", "\u2663"};
constexpr std::array<char, 4> kSuitLetter{'S', 'H', 'D', 'T'};

// Takes the printed rank, 2 to 14 with the ace high; the two empty entries only pad the table so
// that the rank is the index.
const char* RankText(int printed) {
  static constexpr std::array<const char*, 15> kRanks{"",  "",  "2",  "3", "4", "5", "6", "7",
                                                      "8", "9", "10", "J", "Q", "K", "A"};
  return kRanks[static_cast<std::size_t>(printed)];
}

// The white card with its border and shadow, inset for the shadow.
void Blank(Canvas& canvas, glm::vec2 centre, glm::vec2 half, float radius) {
  // The shadow goes first so that the card hides all but its rim. It sits 2 pixels low and blurs
  // over 5, so the 8 pixel margin of the box holds it.
  canvas.Shadow([=](glm::vec2 p) { return RoundRectDistance(p, centre + glm::vec2(0, 2), half, radius); },
                Rgba{0, 0, 0, 0.35f}, 5.0f, centre - half - 8.0f, centre + half + 8.0f);
  canvas.RoundRect(centre, half, radius, Rgba::Hex(0xFFFFFF));
  canvas.RoundRectOutline(centre, half, radius, 2.0f, kBorder);
}

// A crown (kings), a tiara (queens) or a sword (jacks), in the suit's colour, above the letter.
void CourtMotif(Canvas& canvas, int printed, glm::vec2 c, Rgba colour) {
  if (printed == 13) {
    canvas.Polygon({{c.x - 34, c.y + 16},
                    {c.x - 40, c.y - 18},
                    {c.x - 18, c.y},
                    {c.x, c.y - 26},
                    {c.x + 18, c.y},
                    {c.x + 40, c.y - 18},
                    {c.x + 34, c.y + 16}},
                   colour);
    canvas.RoundRect({c.x, c.y + 20}, {34, 5}, 2, colour);
    // Each ball sits 4 pixels above the tip of its spike.
    for (float dx : {-40.0f, 0.0f, 40.0f}) canvas.Ellipse({c.x + dx, c.y + (dx == 0 ? -30.0f : -22.0f)}, {6, 6}, kGold);
  } else if (printed == 12) {
    canvas.Fill(
        [=](glm::vec2 p) {
          const float arc = std::abs(glm::length(p - glm::vec2(c.x, c.y + 30)) - 36.0f) - 4.0f;
          return std::max(arc, p.y - (c.y + 18));
        },
        colour, c - 45.0f, c + 45.0f);
    for (int i = -2; i <= 2; ++i) {
      // Five stones stand on the arc at 42, 66, 90, 114 and 138 degrees, the middle one gold. The
      // sine is subtracted because y grows downwards.
      const float a = glm::radians(90.0f + 24.0f * static_cast<float>(i));
      canvas.Ellipse({c.x + std::cos(a) * 36.0f, c.y + 30.0f - std::sin(a) * 36.0f}, {5.5f, 5.5f},
                     i == 0 ? kGold : colour);
    }
  } else {
    // Blade, guard and grip, lying across.
    canvas.Polygon(
        {{c.x - 44, c.y - 4}, {c.x + 22, c.y - 4}, {c.x + 34, c.y}, {c.x + 22, c.y + 4}, {c.x - 44, c.y + 4}}, colour);
    canvas.RoundRect({c.x - 46, c.y}, {3, 14}, 2, kGold);
    canvas.RoundRect({c.x - 58, c.y}, {10, 4}, 2, colour);
    canvas.Ellipse({c.x - 70, c.y}, {5, 5}, kGold);
  }
}

} // namespace

int CardFromSpriteName(std::string_view name) {
  // The shortest valid name has the prefix, a suit letter and one digit. This check also keeps
  // name[5] in range.
  if (!name.starts_with("card_") || name.size() < 7) return -1;
  const char letter = name[5];
  int suit = -1;
  for (int s = 0; s < 4; ++s) {
    if (kSuitLetter[static_cast<std::size_t>(s)] == letter) suit = s;
  }
  int printed = 0;
  const char* first = name.data() + 6;
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(first, last, printed);
  // The number must run to the very end of the name, so trailing characters are refused.
  // "card_back" fails earlier, since 'b' is no suit letter.
  if (suit < 0 || error != std::errc() || end != last || printed < 2 || printed > 14) return -1;
  return 13 * suit + printed - 2;
}

// card must be 0 to 51, as it indexes the tables unchecked. Card 23 gives suit 1 and printed rank
// 23 % 13 + 2 = 12, the queen of hearts.
void PaintCardFace(int card, engine::ArtImage& out) {
  out.Resize(kCardWidth, kCardHeight);
  out.pixelsPerUnit = kCardPixelsPerUnit;
  Canvas canvas(out);
  const int suit = card / 13;
  const int printed = card % 13 + 2;
  const Rgba colour = suit == 1 || suit == 2 ? kRed : kBlack;
  const glm::vec2 centre{kCardWidth * 0.5f, kCardHeight * 0.5f};
  const glm::vec2 half{kCardWidth * 0.5f - 5.0f, kCardHeight * 0.5f - 5.0f};
  Blank(canvas, centre, half, 14.0f);

  const char* glyph = kSuitGlyph[static_cast<std::size_t>(suit)];
  // Corner index: rank over suit, a fifth of the card tall, so the fanned hand reads it.
  const float rankSize = printed == 10 ? 50.0f : 56.0f;
  // The corner rank and suit must stay the first two texts: PlaceCard in TableArt.cpp keeps just
  // those two for a covered card.
  canvas.Text(RankText(printed), {30.0f, 38.0f}, rankSize, colour, true);
  canvas.Text(glyph, {30.0f, 84.0f}, 44.0f, colour);
  canvas.Text(RankText(printed), {kCardWidth - 30.0f, kCardHeight - 38.0f}, rankSize * 0.6f, colour, true);

  // The ace is 14 and so falls to the plain branch, with a larger glyph. Both layouts sit right of
  // and below the centre to leave room for the corner index.
  if (printed >= 11 && printed <= 13) {
    // Our own court design: a framed panel with a large letter and its motif.
    canvas.RoundRectOutline({centre.x + 10, centre.y + 10}, {58, 90}, 10, 3, colour.WithAlpha(0.6f));
    canvas.RoundRect({centre.x + 10, centre.y + 10}, {55, 87}, 8, colour.WithAlpha(0.06f));
    CourtMotif(canvas, printed, {centre.x + 10, centre.y - 36}, colour);
    canvas.Text(RankText(printed), {centre.x + 10, centre.y + 32}, 92.0f, colour, true);
    canvas.Text(glyph, {centre.x + 44, centre.y + 78}, 30.0f, colour);
  } else {
    canvas.Text(glyph, {centre.x + 12, centre.y + 16}, printed == 14 ? 150.0f : 112.0f, colour);
  }
}

void PaintCardBack(engine::ArtImage& out) {
  out.Resize(kCardWidth, kCardHeight);
  out.pixelsPerUnit = kCardPixelsPerUnit;
  Canvas canvas(out);
  const glm::vec2 centre{kCardWidth * 0.5f, kCardHeight * 0.5f};
  const glm::vec2 half{kCardWidth * 0.5f - 5.0f, kCardHeight * 0.5f - 5.0f};
  Blank(canvas, centre, half, 14.0f);
  const glm::vec2 inner = half - 12.0f;
  // A lattice of gold diamonds on green.
  canvas.FillShaded([=](glm::vec2 p) { return RoundRectDistance(p, centre, inner, 8.0f); },
                    [=](glm::vec2 p) {
                      const glm::vec2 d = p - centre;
                      // Without abs the remainder would be negative on one side of the centre,
                      // always below 0.14, and that side would turn solid gold. Lines repeat every
                      // 22 pixels of x + y and x - y.
                      const float u = std::fmod(std::abs(d.x + d.y) / 22.0f, 1.0f);
                      const float v = std::fmod(std::abs(d.x - d.y) / 22.0f, 1.0f);
                      const bool line = u < 0.14f || v < 0.14f;
                      const float ring = std::abs(glm::length(d) - 46.0f);
                      return line || ring < 3.0f ? kGold : kGreen;
                    },
                    centre - inner - 1.0f, centre + inner + 1.0f);
  canvas.RoundRectOutline(centre, inner, 8.0f, 3.0f, kGold);
  // The green disc clears the lattice for the emblem but, at radius 40, leaves the gold ring at 46
  // showing around it.
  canvas.Ellipse(centre, {40, 40}, kGreen);
  canvas.Ring(centre, 32.0f, 4.0f, kGold);
  canvas.Polygon(
      {{centre.x, centre.y - 22}, {centre.x + 16, centre.y}, {centre.x, centre.y + 22}, {centre.x - 16, centre.y}},
      kGold);
}

void PaintCardBackFan(engine::ArtImage& out) {
  constexpr int kWidth = 300;
  constexpr int kHeight = 220;
  out.Resize(kWidth, kHeight);
  out.pixelsPerUnit = kCardPixelsPerUnit * 0.9f;
  Canvas canvas(out);
  const glm::vec2 pivot{kWidth * 0.5f, kHeight - 10.0f};
  const glm::vec2 half{44, 64};
  for (int i = 0; i < 5; ++i) {
    const float angle = -32.0f + 16.0f * static_cast<float>(i);
    // One angle both places the card on a circle of 100 pixels around the pivot and turns it, so
    // the cards spread like a held hand: -32, -16, 0, 16 and 32 degrees. Later cards cover earlier
    // ones.
    const glm::vec2 centre = pivot + glm::vec2(std::sin(glm::radians(angle)), -std::cos(glm::radians(angle))) * 100.0f;
    auto shape = [=](glm::vec2 p) { return RoundRectDistance(Turned(p, centre, angle), centre, half, 8.0f); };
    canvas.Shadow(shape, Rgba{0, 0, 0, 0.3f}, 4.0f, {0, 0}, {kWidth, kHeight});
    canvas.Fill(shape, Rgba::Hex(0xFFFFFF), {0, 0}, {kWidth, kHeight});
    canvas.FillShaded(
        [=](glm::vec2 p) { return RoundRectDistance(Turned(p, centre, angle), centre, half - 7.0f, 5.0f); },
        [=](glm::vec2 p) {
          // The lattice is measured in the card's own turned frame, so it tilts with the card.
          const glm::vec2 d = Turned(p, centre, angle) - centre;
          const float u = std::fmod(std::abs(d.x + d.y) / 14.0f, 1.0f);
          const float v = std::fmod(std::abs(d.x - d.y) / 14.0f, 1.0f);
          return u < 0.16f || v < 0.16f ? kGold : kGreen;
        },
        {0, 0}, {kWidth, kHeight});
  }
}

} // namespace trix::art

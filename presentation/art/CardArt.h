#pragma once
// The 52 card faces, the back and the small fanned backs of the other seats.
// Faces are named "card_" + the card's short name ("card_H12" is the queen of hearts).

#include <string_view>

#include "engine/media/Art.h"

namespace trix::art {

inline constexpr int kCardWidth = 189; // 63 x 88, three pixels a point
inline constexpr int kCardHeight = 264;
inline constexpr float kCardPixelsPerUnit = kCardHeight / 0.6f; // a card is 0.6 units tall

// card: 0..51 (13 * suit + rank - 2).
void PaintCardFace(int card, engine::ArtImage& out);
void PaintCardBack(engine::ArtImage& out);
void PaintCardBackFan(engine::ArtImage& out);

// "card_H12" -> 13 * 1 + 10; -1 for any other name.
int CardFromSpriteName(std::string_view name);

} // namespace trix::art

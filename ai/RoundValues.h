#pragma once
// What the contracts left in a round are worth to its chooser before it sees its next
// hand, choosing the best of them for every hand: index bit k for KingdomType k. Made by
// `trix-sim contracts --hands 4000 --deals 64 --seed 1` (its hands valued by the strong
// player's own playouts against the built-in player).

#include <array>

namespace trix::ai {

inline constexpr std::array<double, 32> kRoundValues = {
    0.0,  39.5, 65.2, 118.2, 27.4, 81.4,  101.1, 163.0, 14.4, 81.8,  107.0, 174.1, 71.3,  139.3, 158.7, 229.2,
    22.6, 77.9, 98.2, 160.6, 59.1, 122.4, 138.2, 206.8, 64.9, 134.4, 154.3, 225.5, 117.2, 189.0, 204.6, 279.0,
};

} // namespace trix::ai

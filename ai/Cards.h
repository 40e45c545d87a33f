#pragma once
// Cards as bits: bit n is the card with CardNumber n, so a suit is one 13-bit field
// and a hand, a trick's suit or the Trix layout are a few mask operations.

#include <bit>
#include <cstdint>

namespace trix::ai {

using Mask = std::uint64_t;

inline constexpr int kNoCard = -1;
inline constexpr Mask kAllCards = (Mask{1} << 52) - 1;

constexpr Mask Bit(int card) { return Mask{1} << card; }
constexpr Mask SuitMask(int suit) { return Mask{0x1FFF} << (13 * suit); }
constexpr int SuitOf(int card) { return card / 13; }
constexpr int RankOf(int card) { return card % 13; } // 0 is the 2, 12 the ace
constexpr Mask Below(int card) { return Bit(card) - 1; }

// Cards of one rank index in every suit.
constexpr Mask RankMask(int rank) { return Bit(rank) | Bit(13 + rank) | Bit(26 + rank) | Bit(39 + rank); }

inline constexpr int kRankJack = 9;
inline constexpr int kRankQueen = 10;
inline constexpr int kRankKing = 11;
inline constexpr int kRankAce = 12;
inline constexpr int kHearts = 1;
inline constexpr int kDiamonds = 2;
inline constexpr int kKingOfHearts = 13 + kRankKing;
inline constexpr int kAceOfHearts = 13 + kRankAce;
inline constexpr Mask kJacks = RankMask(kRankJack);
inline constexpr Mask kQueens = RankMask(kRankQueen);
inline constexpr Mask kKingsAndAces = RankMask(kRankKing) | RankMask(kRankAce);
inline constexpr Mask kTwos = RankMask(0);
inline constexpr Mask kAces = RankMask(kRankAce);

inline int Lowest(Mask cards) { return std::countr_zero(cards); }
inline int Highest(Mask cards) { return 63 - std::countl_zero(cards); }
inline int Count(Mask cards) { return std::popcount(cards); }

// Cards next to a laid card in its own suit (never across suits).
constexpr Mask Adjacent(Mask laid) { return (((laid & ~kAces) << 1) | ((laid & ~kTwos) >> 1)) & kAllCards; }

// The suits present in cards, as a mask of whole suits.
constexpr Mask SuitsOf(Mask cards) {
  Mask suits = 0;
  for (int s = 0; s < 4; ++s) {
    if (cards & SuitMask(s)) suits |= SuitMask(s);
  }
  return suits;
}

// Small, fast generator for the search (splitmix64); the platform generator stays untouched.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : _state(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n), n > 0.
  int Below(int n) { return static_cast<int>((Next() >> 32) * static_cast<std::uint64_t>(n) >> 32); }

 private:
  std::uint64_t _state;
};

} // namespace trix::ai

#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace trix {

// The contract of one deal.
enum class KingdomType : std::int32_t {
  None = -1,
  King_Of_Hearts = 0,
  Queens = 1,
  Latches = 2,
  Trix = 3,
  Diamond = 4,
};

// The five contracts of a round, in value order.
inline constexpr std::array<KingdomType, 5> AllKingdoms = {
    KingdomType::King_Of_Hearts, KingdomType::Queens, KingdomType::Latches, KingdomType::Trix, KingdomType::Diamond};

// The enumerator's name ("King_Of_Hearts"); a value without a name gives its number.
std::string ToString(KingdomType type);

} // namespace trix

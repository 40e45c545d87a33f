#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// The enumerator's name ("King_Of_Hearts"), for logs and data files; a value without a
// name gives its number.
std::string ToString(KingdomType type);
// The contract as a person reads it: "King of Hearts", "Queens", "Latches", "Trix",
// "Diamonds"; "" for None.
std::string DisplayName(KingdomType type);
// A contract written by a person: its display name or enumerator name in any case, with
// spaces or underscores, or the start of one ("diamond", "king of h"). None when no
// contract or more than one of candidates reads so.
KingdomType ParseKingdomName(std::string_view text, std::span<const KingdomType> candidates = AllKingdoms);

} // namespace trix

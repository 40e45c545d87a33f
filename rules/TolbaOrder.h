#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "rules/KingdomType.h"
#include "rules/MatchResult.h"

namespace trix {

// One round: the contracts its chooser picked, in order, and their results.
class TolbaOrder {
 public:
  static constexpr int KingdomsPerRound = 5;

  // Records a choice (also into GameConstatnts::PastKingdoms); refuses None and repeats.
  bool AddKingdom(KingdomType type);
  // Stores (or replaces) the result of a contract; None is ignored.
  void AddMatchResult(std::vector<std::int32_t> result, KingdomType type);
  bool IsEnd() const { return _kingdomsOrdered.size() == KingdomsPerRound; }
  bool IsEmpty() const { return _kingdomsOrdered.empty(); }
  // The stored results in the order the contracts were chosen, four numbers each.
  std::vector<std::int32_t> GetMatchResult() const;

  const std::vector<KingdomType>& KingdomsOrdered() const { return _kingdomsOrdered; }

 private:
  std::vector<KingdomType> _kingdomsOrdered;
  std::map<KingdomType, MatchResult> _resultsOrdered;
};

} // namespace trix

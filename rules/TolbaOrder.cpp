/*
 * Keeps the contracts of one round in the order they were chosen and joins that order with their
 * separately stored results.
 */
#include "rules/TolbaOrder.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "rules/GameConstatnts.h"

namespace trix {

bool TolbaOrder::AddKingdom(KingdomType type) {
  if (type == KingdomType::None ||
      std::find(_kingdomsOrdered.begin(), _kingdomsOrdered.end(), type) != _kingdomsOrdered.end()) {
    engine::Debug::Log("Same KingdomType Again or none");
    return false;
  }
  _kingdomsOrdered.push_back(type);
  // PastKingdoms is shared beyond this object, so a refused choice must return before reaching it.
  GameConstatnts::PastKingdoms.push_back(type);
  return true;
}

void TolbaOrder::AddMatchResult(std::vector<std::int32_t> result, KingdomType type) {
  if (type == KingdomType::None) return;
  _resultsOrdered.insert_or_assign(type, MatchResult(std::move(result)));
}

std::vector<std::int32_t> TolbaOrder::GetMatchResult() const {
  std::vector<std::int32_t> numbers;
  // Walking the choices gives choice order, which the map's sorted keys would lose; contracts
  // without a result add nothing.
  for (KingdomType type : _kingdomsOrdered) {
    if (auto found = _resultsOrdered.find(type); found != _resultsOrdered.end()) {
      const auto& scores = found->second.GetResult();
      numbers.insert(numbers.end(), scores.begin(), scores.end());
    }
  }
  return numbers;
}

} // namespace trix

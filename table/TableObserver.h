#pragma once
// Hears what happens at the table, for programs that report a game (the simulator,
// the terminal game). Every hook has an empty default; the table works without one.

#include <vector>

#include "match/MatchMessages.h"
#include "rules/CardAction.h"
#include "rules/KingdomType.h"

namespace trix {

struct CardData;

class TableObserver {
 public:
  virtual ~TableObserver() = default;
  // The contract's cards are dealt from seed.
  virtual void OnDeal(int /*seed*/) {}
  virtual void OnContractChosen(int /*chooser*/, KingdomType /*kingdom*/) {}
  virtual void OnDoubled(int /*seat*/, const std::vector<const CardData*>& /*cards*/) {}
  virtual void OnCardPlayed(int /*seat*/, const CardData& /*card*/) {}
  virtual void OnPass(int /*seat*/) {}
  // A completed trick's score entries; entry 0 is the winner.
  virtual void OnTrickScored(const std::vector<CardAction>& /*actions*/) {}
  // The contract's four seat scores, in seat order, as recorded in the game order.
  virtual void OnContractEnded(KingdomType /*kingdom*/, const std::vector<int>& /*scores*/) {}
  // After the last contract of the game, before the menu is loaded.
  virtual void OnGameEnded() {}
  // The table took its seat back: these contracts of the game were played before this one.
  virtual void OnRejoined(const std::vector<PlayedContract>& /*played*/) {}
};

} // namespace trix

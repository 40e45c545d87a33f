#pragma once

#include <cstdint>
#include <vector>

#include "rules/KingdomType.h"
#include "rules/TolbaOrder.h"

namespace trix {

// The rounds of one game, their choosers and results. Outlives the tables of its contracts.
class GameOrder {
 public:
  // True until the first contract of the game is chosen.
  bool IsFirstGame() const;
  // The chooser of the current round; -1 before Initialize.
  int CurrentPlayer(int playersCount) const;
  // Records the current round's chooser's choice; false after the game's end or for None/a repeat.
  bool AddKingdomToGameOrder(KingdomType type, int playerCount);
  // Stores the four seat scores of a contract in the current round.
  void AddMatchResult(std::vector<std::int32_t> result, KingdomType type);
  // After a contract: opens the next round when the current one is full; true when the game is over.
  bool Maintain(int playerCount);
  bool IsEnd(int playersCount) const;
  // Up to 20 numbers for display: latest round first, contracts in the order chosen.
  std::vector<std::int32_t> GetMatchResult() const;
  // Records the first round's chooser.
  void Initialize(int firstPlayerIndex) {
    _firstPlayerIndex = firstPlayerIndex;
    ++_revision;
  }

  const std::vector<TolbaOrder>& Rounds() const { return _tolbaOrdered; }
  // Grows with every change of the order or its results, so a view can tell that it changed.
  unsigned long long Revision() const { return _revision; }
  int FirstPlayerIndex() const { return _firstPlayerIndex; }

  // Online: the seat the game server gave this client, asked for again in the next contract.
  std::int32_t PreviousIndex = -1;

 private:
  std::vector<TolbaOrder> _tolbaOrdered;
  std::int32_t _firstPlayerIndex = -1;
  unsigned long long _revision = 0;
};

} // namespace trix

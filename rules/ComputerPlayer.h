#pragma once
// A computer seat's decisions: the card or the pass, the contract when it chooses, and
// which of its penalty cards it doubles. The table asks through this interface and
// gives only the seat's view; the built-in heuristic is the default.

#include <span>
#include <vector>

#include "rules/SeatView.h"

namespace trix {

class ComputerPlayer {
 public:
  virtual ~ComputerPlayer() = default;
  // One of view.MyCards (by address) to play, or null for a pass.
  virtual const CardData* ChooseCard(const SeatView& view) = 0;
  // The contract, one not yet in view.PastKingdoms.
  virtual KingdomType ChooseContract(const SeatView& view) = 0;
  // The CardNumbers of the cards to double, a subset of possible.
  virtual std::vector<int> ChooseDoubles(const SeatView& view, std::span<const CardData> possible) = 0;
};

} // namespace trix

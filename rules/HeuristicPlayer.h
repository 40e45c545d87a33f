#pragma once
// The built-in computer player behind the seat interface: the rules object's own card
// and contract choices, called exactly as the table always did, and every double taken.

#include "rules/CardManager.h"
#include "rules/ComputerPlayer.h"
#include "rules/TrixLogic.h"

namespace trix {

class HeuristicPlayer final : public ComputerPlayer {
 public:
  HeuristicPlayer() : _rules(_deck) {}

  const CardData* ChooseCard(const SeatView& view) override;
  KingdomType ChooseContract(const SeatView& view) override;
  std::vector<int> ChooseDoubles(const SeatView& view, std::span<const CardData> possible) override;

 private:
  // The choices never look cards up in the deck; it only completes the rules object.
  CardManager _deck;
  TrixLogic _rules;
};

} // namespace trix

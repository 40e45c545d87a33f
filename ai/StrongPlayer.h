#pragma once
// The strong computer player: for every decision it deals the unseen cards many times
// in agreement with what its seat has seen, plays each candidate out in every deal
// (the other seats as the built-in player would, its own later turns by a sharper
// policy), and takes the candidate with the best mean of its score minus the others'
// mean. An anytime loop: it stops at its time budget, or after a set number of deals.

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "ai/Cards.h"
#include "ai/Position.h"
#include "rules/ComputerPlayer.h"

namespace trix::ai {

// Wall time of every decision, in microseconds, for reports.
struct DecisionTimes {
  std::vector<double> micros;
  int forced = 0; // decisions with a single choice
};

struct StrongOptions {
  double thinkMs = 50.0; // budget per decision; 0 leaves only maxDeals
  int maxDeals = 0;      // deals per decision at most; 0 for no limit
  std::uint64_t seed = 1;
  DecisionTimes* times = nullptr; // not owned
};

class StrongPlayer final : public ComputerPlayer {
 public:
  explicit StrongPlayer(StrongOptions options);

  const CardData* ChooseCard(const SeatView& view) override;
  KingdomType ChooseContract(const SeatView& view) override;
  std::vector<int> ChooseDoubles(const SeatView& view, std::span<const CardData> possible) override;

 private:
  class Budget;
  std::uint64_t SeedFor(const SeatView& view) const;
  int BestCard(const SeatView& view, Budget& budget);
  StrongOptions _options;
};

} // namespace trix::ai

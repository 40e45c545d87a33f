#pragma once
// The strong computer player: for every decision it deals the unseen cards many times
// in agreement with what its seat has seen, plays each candidate out in every deal
// (the other seats as the built-in player would, or by a sharper policy once they have
// played otherwise; its own later turns by a sharper policy, its endgame on fresh deals
// of what it could not see then), and takes the candidate with the best mean of its
// score minus the others' mean. An anytime loop: it stops at its time budget, or after a
// set number of deals.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ai/Cards.h"
#include "ai/Position.h"
#include "rules/ComputerPlayer.h"

namespace trix::ai {

// Wall and processor time of every decision, in microseconds, for reports.
struct DecisionTimes {
  std::vector<double> micros;
  std::vector<double> cpuMicros;
  std::vector<int> deals; // deals searched, per decision
  // What each contract it chose (with more than one left) was worth by its search.
  std::vector<double> contractEstimates;
  int forced = 0; // decisions with a single choice
};

// How the search reads the table and plays its deals. The defaults are the current
// player; Version1() is the first one, kept so that changes can be measured against it.
struct StrongTuning {
  int consistentTries = 64; // deals tried for the one that best explains the others' plays
  // A seat that plays against the built-in player's habits is read by the rules alone.
  bool readPerSeat = true;
  // Guesses about the others' habits at all (false: what the rules reveal, nothing more).
  bool readHabits = true;
  // Deals of the unseen cards at each of its own later choices inside a playout; 0 plays
  // them on the deal being played out, as if it saw the others' hands.
  int ownResamples = 2;
  bool honestTricks = false; // also before the endgame (measured: a loss)
  // In playouts, a seat read by the rules alone plays by the sharper policy (as ours).
  bool sharpMisread = true;
  // Also read the built-in player's contract choice and its doubling of all it may.
  bool readChoices = true;
  // A seat that leads other than from its four lowest cards is read by the rules alone.
  bool checkLeads = true;
  // Deals tried, before a decision, for a hand of each seat that explains its plays by
  // the built-in player's habits; a seat with none is read by the rules alone (0: none).
  int probeTries = 64;
  // Contracts chosen for the most over the rest of the round (kRoundValues), not each
  // against what it is worth with an ordinary hand.
  bool planRound = true;
  // Every deal of a decision from its own seeded stream, in batches, so that the search
  // threads may share them and still decide alike (false: one stream, one deal at a time).
  bool dealStreams = true;
  // Hands on which the chooser would have drawn the contract at random weigh as likely as
  // that draw, not as a fixed rule's choice.
  bool weighDrawnContract = true;
  // Card swaps between hidden hands after each deal, kept when the hands still explain the
  // others' plays (0: the deal as first found).
  int rejuvenateSteps = 8;
  // Cards of a suit with a card of the trick in progress between them are two choices.
  bool trickApart = true;
  // The fresh deals of its own endgame inside a playout keep to the others' habits read
  // before the decision, not to the rules alone.
  bool habitsInPlayouts = true;

  // The player before the four settings above, kept to measure them against.
  static StrongTuning Version2() {
    return {.weighDrawnContract = false, .rejuvenateSteps = 0, .trickApart = false, .habitsInPlayouts = false};
  }

  static StrongTuning Version1() {
    return {.consistentTries = 8,
            .readPerSeat = false,
            .ownResamples = 0,
            .sharpMisread = false,
            .readChoices = false,
            .checkLeads = false,
            .probeTries = 0,
            .planRound = false,
            .dealStreams = false,
            .weighDrawnContract = false,
            .rejuvenateSteps = 0,
            .trickApart = false,
            .habitsInPlayouts = false};
  }
};

struct StrongOptions {
  double thinkMs = 50.0; // budget per decision; 0 leaves only maxDeals
  int maxDeals = 0;      // deals per decision at most; 0 for no limit
  int contractDeals = 0; // the same for the contract choice; 0 for maxDeals
  // With maxDeals: still stop once one choice is clearly best, as timed play does.
  bool stopEarly = false;
  std::uint64_t seed = 1;
  DecisionTimes* times = nullptr; // not owned
  StrongTuning tuning{};
  // Search threads per decision, the caller's included; 0 takes the idle cores, up to
  // kMaxSearchThreads. The decisions are the same with any number.
  int threads = 1;
  // The dealt hands of the four seats, for a measuring seat that sees everything; null
  // for play. Not owned; read at every decision.
  const std::array<Mask, 4>* trueDealt = nullptr;
};

inline constexpr int kMaxSearchThreads = 4;

class SearchPool;

class StrongPlayer final : public ComputerPlayer {
 public:
  explicit StrongPlayer(StrongOptions options);
  ~StrongPlayer() override;

  const CardData* ChooseCard(const SeatView& view) override;
  KingdomType ChooseContract(const SeatView& view) override;
  std::vector<int> ChooseDoubles(const SeatView& view, std::span<const CardData> possible) override;
  // The mean value of each contract for the seat's hand, by the playouts of its choice.
  std::vector<double> ContractValues(const SeatView& view, std::span<const KingdomType> contracts);

 private:
  class Budget;
  std::vector<double> ContractMeans(const SeatView& view, std::span<const KingdomType> candidates, Budget& budget);
  std::uint64_t SeedFor(const SeatView& view) const;
  int Resamples() const;
  int ContractDeals() const { return _options.contractDeals > 0 ? _options.contractDeals : _options.maxDeals; }
  int BestCard(const SeatView& view, Budget& budget);
  // Runs deal(index, values) for the deals of a decision in batches, on the search
  // threads, and add(values) for each in the order of the deals, while more(deals) holds
  // (asked before every batch).
  using DealValues = std::array<double, 16>;
  template <class Deal, class Add, class More>
  int RunDeals(int maxDeals, Deal&& deal, Add&& add, More&& more);
  // RunDeals for deals that may relax the knowledge: deal(index, level, values) starts from
  // the level (how far the reading was relaxed to find a deal) and may raise it.
  template <class Deal, class Add, class More>
  int RunLeveledDeals(int maxDeals, Deal&& deal, Add&& add, More&& more);
  int ThreadsNow();
  StrongOptions _options;
  std::unique_ptr<SearchPool> _pool;
  std::chrono::steady_clock::time_point _idleCheckedAt{};
  int _idleThreads = 1;
};

} // namespace trix::ai

#pragma once
// One worker's table for trix-sim duel: plays whole games in which one seat (the rotating
// seat) is the player under test and the three others are the field. A set of deals is
// played once per rotation; every game of a set is dealt alike.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/Cards.h"
#include "ai/MakeComputerPlayer.h"
#include "engine/scene/World.h"
#include "presentation/OfflineGame.h"
#include "table/TableObserver.h"

namespace trixsim {

inline constexpr int kDuelSeats = 4;

// Who sits in the rotating seat: the player under test, the same search seeing every
// hand (the measuring seat), or the player it is compared with.
enum class DuelArm { Seat = 0, Ceiling = 1, Against = 2 };
inline constexpr int kDuelArms = 3;

struct DuelSetup {
  std::string seatPlayer = "strong";
  std::string field = "heuristic";
  std::string against; // empty: no comparison
  trix::ai::ThinkBudget budget;
  std::uint64_t seed = 1;
  bool ceiling = true;
};

// The contracts the rotating seat chose, per type: how many, the sum of their places in the
// round's order (1 to 5), its margin in them, and of those its search valued (more than one
// left) the value and the margin. One game's, or summed over many.
struct ContractChoices {
  std::array<int, 5> chosen{};
  std::array<int, 5> order{};
  std::array<double, 5> margin{};
  std::array<int, 5> estimated{};
  std::array<double, 5> estimate{};
  std::array<double, 5> estimatedMargin{};
  void Add(const ContractChoices& other) {
    for (std::size_t k = 0; k < 5; ++k) {
      chosen[k] += other.chosen[k];
      order[k] += other.order[k];
      margin[k] += other.margin[k];
      estimated[k] += other.estimated[k];
      estimate[k] += other.estimate[k];
      estimatedMargin[k] += other.estimatedMargin[k];
    }
  }
  int Total() const { return chosen[0] + chosen[1] + chosen[2] + chosen[3] + chosen[4]; }
};

struct GameResult {
  int set = 0;
  int rotation = 0;
  int arm = 0;
  bool ok = false;
  bool sameDeals = true;
  std::array<double, 5> perKingdom{}; // the rotating seat minus the field's mean
  ContractChoices choices;
  int forced = 0;
  int misdealt = 0; // decisions of the measuring seat whose hand was not the one it was told
  std::vector<double> micros;
  std::vector<double> cpuMicros;
  double deals = 0.0; // deals searched over the rotating seat's decisions with a choice
  int searched = 0;   // those decisions
};

std::uint64_t DuelMix(std::uint64_t a, std::uint64_t b);

class DuelTable final : public trix::TableObserver {
 public:
  explicit DuelTable(const DuelSetup& setup);
  ~DuelTable() override;

  // firstDeals: the deals of the set's first game, to check this one against; dealsOut
  // receives this game's deals.
  GameResult Play(int set, int rotation, DuelArm arm, const std::vector<int>* firstDeals, std::vector<int>* dealsOut);

  void OnDeal(int seed) override;
  // The rotating seat chose the contract being played, at this place (1 to 5) of its round.
  void OnRotatingChoice(int place);
  void OnContractEnded(trix::KingdomType kingdom, const std::vector<int>& scores) override;

 private:
  class Seat;
  std::unique_ptr<trix::ComputerPlayer> MakeRotating(DuelArm arm, trix::ai::DecisionTimes& times) const;

  DuelSetup _setup;
  engine::World _world;
  std::array<std::unique_ptr<Seat>, kDuelSeats> _seats;
  std::unique_ptr<trix::OfflineGame> _table;
  std::array<trix::ai::Mask, 4> _trueDealt{};
  std::uint64_t _setSeed = 0;
  int _rotatingSeat = 0;
  std::array<double, 5> _perKingdom{};
  GameResult* _result = nullptr;                   // the game being played
  const std::vector<double>* _estimates = nullptr; // the rotating player's contract values
  bool _rotatingChose = false;                     // in the contract being played
  double _choiceEstimate = 0.0;
  bool _choiceEstimated = false;
  int _choicePlace = 0;
  std::size_t _choiceCount = 0; // estimates seen so far this game
  std::vector<int> _deals;
  int _contracts = 0;
};

} // namespace trixsim

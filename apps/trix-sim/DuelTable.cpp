/*
 * Plays one game at a time on a table that is built once and kept, with the rotating player in one
 * seat and the field in the others. Play creates fresh players, points the permanent Seat
 * forwarders at them, seeds the platform generator and runs the table. Meanwhile the table calls
 * back: OnDeal records the deal, Seat reports a contract choice through OnRotatingChoice, and
 * OnContractEnded books the margin and reseeds. These callbacks work on members that Play resets,
 * so one DuelTable can serve only one game at a time.
 */
#include "apps/trix-sim/DuelTable.h"

#include "engine/core/Random.h"
#include "rules/GameUtils.h"
#include "rules/XXHash.h"

namespace trixsim {

namespace {

// The world runs on a ManualClock, so these six hours are simulated time.
constexpr double kMaxGameSeconds = 6.0 * 3600.0;
constexpr int kContractsPerGame = 20;

// The four hands a deal seed gives, as the deck deals them, without touching the
// table's shuffle state.
std::array<trix::ai::Mask, 4> HandsOf(int seed) {
  std::array<std::uint8_t, 52> numbers{};
  for (int n = 0; n < 52; ++n) numbers[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(n);
  // The seed is cut to 16 bits before hashing, so two seeds 65536 apart give the same hands.
  const trix::XXHash hash(static_cast<std::int32_t>(static_cast<std::int16_t>(seed)));
  std::int16_t counter = 0;
  trix::GameUtils::Shuffle(numbers, hash, counter);
  std::array<trix::ai::Mask, 4> hands{};
  // Each run of 13 shuffled cards is one hand: position 27 goes to hand 27 / 13 = 2.
  for (std::size_t k = 0; k < 52; ++k) hands[k / 13] |= trix::ai::Bit(numbers[k]);
  return hands;
}

trix::ai::Mask MaskOf(const std::vector<trix::CardData>& cards) {
  trix::ai::Mask mask = 0;
  for (const trix::CardData& card : cards) mask |= trix::ai::Bit(card.CardNumber);
  return mask;
}

} // namespace

// For a fixed a, different b give different results, since each step can be undone. Within a set,
// b is 0 to 20 for the platform generator and 100 to 103 for the field's players, so those uses
// get separate seeds.
std::uint64_t DuelMix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Forwards a seat's decisions to the player sitting there in the current game, so one
// table serves a worker's games. For the measuring seat it checks that the hands it was
// given are the ones the table dealt.
class DuelTable::Seat final : public trix::ComputerPlayer {
 public:
  // Borrowed from the running Play call, which owns the player and sets this before the game
  // starts.
  trix::ComputerPlayer* target = nullptr;
  DuelTable* rotatingOf = nullptr; // set on the rotating seat
  const std::array<trix::ai::Mask, 4>* checkAgainst = nullptr;
  int misdealt = 0;

  const trix::CardData* ChooseCard(const trix::SeatView& view) override {
    Check(view);
    return target->ChooseCard(view);
  }
  trix::KingdomType ChooseContract(const trix::SeatView& view) override {
    Check(view);
    // The player decides first, because OnRotatingChoice looks for the estimate this call may have
    // added.
    const trix::KingdomType kingdom = target->ChooseContract(view);
    if (rotatingOf) {
      int place = 1;
      // Two past entries other than None make this choice place 3.
      for (const trix::KingdomType past : view.PastKingdoms) place += past != trix::KingdomType::None ? 1 : 0;
      rotatingOf->OnRotatingChoice(place);
    }
    return kingdom;
  }
  std::vector<int> ChooseDoubles(const trix::SeatView& view, std::span<const trix::CardData> possible) override {
    Check(view);
    return target->ChooseDoubles(view, possible);
  }

 private:
  void Check(const trix::SeatView& view) {
    // Only counts the mismatch; the decision still goes to the player. A null checkAgainst turns
    // the check off.
    if (checkAgainst && MaskOf(view.MyCards) != (*checkAgainst)[static_cast<std::size_t>(view.Seat & 3)]) ++misdealt;
  }
};

DuelTable::DuelTable(const DuelSetup& setup) : _setup(setup), _world(std::make_unique<engine::ManualClock>()) {
  trix::OfflineGameOptions options{.fast = true, .observer = this, .unseen = true};
  for (std::size_t s = 0; s < kDuelSeats; ++s) {
    _seats[s] = std::make_unique<Seat>();
    options.players[s] = _seats[s].get();
  }
  // Made after the seats whose addresses it takes. As _table is declared after _world and _seats,
  // it is also destroyed before them.
  _table = std::make_unique<trix::OfflineGame>(_world, options);
}

// Defined here because destroying a unique_ptr<Seat> needs the complete Seat, which the header
// only declares.
DuelTable::~DuelTable() = default;

std::unique_ptr<trix::ComputerPlayer> DuelTable::MakeRotating(DuelArm arm, trix::ai::DecisionTimes& times) const {
  if (arm == DuelArm::Against) return trix::ai::MakeComputerPlayer(_setup.against, _setup.budget, _setSeed, &times);
  if (arm == DuelArm::Seat) return trix::ai::MakeComputerPlayer(_setup.seatPlayer, _setup.budget, _setSeed, &times);
  // The same search as the seat's, told the true hands; the built-in player has none, so
  // its ceiling is the current search's.
  auto options = trix::ai::StrongOptionsFor(_setup.seatPlayer, _setup.budget, _setSeed, &times);
  if (!options) options = trix::ai::StrongOptionsFor("strong", _setup.budget, _setSeed, &times);
  // Points at the member itself: OnDeal rewrites the hands for each deal, and the same player
  // serves the whole game.
  options->trueDealt = &_trueDealt;
  return std::make_unique<trix::ai::StrongPlayer>(*options);
}

GameResult DuelTable::Play(int set, int rotation, DuelArm arm, const std::vector<int>* firstDeals,
                           std::vector<int>* dealsOut) {
  // Depends on the run's seed and the set, not on rotation or arm; this is what lets the games of
  // a set be dealt alike.
  _setSeed = DuelMix(_setup.seed, static_cast<std::uint64_t>(set));
  _rotatingSeat = rotation;
  _perKingdom = {};
  _deals.clear();
  _contracts = 0;
  GameResult result;
  result.set = set;
  result.rotation = rotation;
  result.arm = static_cast<int>(arm);
  // Declared before the players that get its address, so it is destroyed after them.
  trix::ai::DecisionTimes times;
  trix::ai::DecisionTimes fieldTimes;
  std::unique_ptr<trix::ComputerPlayer> rotating = MakeRotating(arm, times);
  std::array<std::unique_ptr<trix::ComputerPlayer>, kDuelSeats> field;
  for (std::size_t s = 0; s < kDuelSeats; ++s) {
    _seats[s]->checkAgainst = nullptr;
    _seats[s]->rotatingOf = nullptr;
    _seats[s]->misdealt = 0;
    if (static_cast<int>(s) == rotation) {
      _seats[s]->target = rotating.get();
      _seats[s]->rotatingOf = this;
      if (arm == DuelArm::Ceiling) _seats[s]->checkAgainst = &_trueDealt;
    } else {
      field[s] = trix::ai::MakeComputerPlayer(_setup.field, _setup.budget, DuelMix(_setSeed, 100 + s), &fieldTimes);
      _seats[s]->target = field[s].get();
    }
  }
  // This and _estimates point at locals of this call, so both are set back to null once the run
  // ends.
  _result = &result;
  _estimates = &times.contractEstimates;
  _rotatingChose = false;
  _choiceCount = 0;
  // Number 0 seeds the start of the game; OnContractEnded goes on with 1, 2 and so on. Random
  // numbers used up during a contract therefore cannot shift the next deal.
  engine::Random::InitState(DuelMix(_setSeed, 0));
  _table->StartGame();
  result.ok = _table->RunToMenu(kMaxGameSeconds) && _contracts == kContractsPerGame;
  _result = nullptr;
  _estimates = nullptr;
  result.perKingdom = _perKingdom;
  result.forced = times.forced;
  // Entries of 0 or less stay out of both sum and count: {0, 200, 100} gives 300 deals over 2
  // decisions.
  for (const int deals : times.deals) {
    if (deals <= 0) continue;
    result.deals += deals;
    ++result.searched;
  }
  result.micros = std::move(times.micros);
  result.cpuMicros = std::move(times.cpuMicros);
  result.misdealt = _seats[static_cast<std::size_t>(rotation)]->misdealt;
  // Without firstDeals there is nothing to compare, and sameDeals keeps its default of true.
  if (firstDeals) result.sameDeals = *firstDeals == _deals;
  if (dealsOut) *dealsOut = _deals;
  return result;
}

void DuelTable::OnRotatingChoice(int place) {
  _choicePlace = place;
  // A searching player notes a value for each choice it weighed; a forced one adds none.
  const std::size_t before = _choiceCount;
  _choiceCount = _estimates ? _estimates->size() : 0;
  _rotatingChose = true;
  // With 3 estimates seen before, a size of 4 means this choice was valued and back() holds its
  // value; a size still at 3 means it was not.
  _choiceEstimated = _choiceCount > before;
  if (_choiceEstimated) _choiceEstimate = _estimates->back();
}

void DuelTable::OnDeal(int seed) {
  _deals.push_back(seed);
  _trueDealt = HandsOf(seed);
}

// Scores the contract for the rotating seat, and restarts the platform generator for the
// next deal from the set's seed, so the games of a set are dealt alike.
void DuelTable::OnContractEnded(trix::KingdomType kingdom, const std::vector<int>& scores) {
  if (scores.size() == kDuelSeats) {
    const int mine = scores[static_cast<std::size_t>(_rotatingSeat)];
    const int others = scores[0] + scores[1] + scores[2] + scores[3] - mine;
    const auto slot = static_cast<std::size_t>(kingdom);
    // Scores {10, 20, 30, 40} with the rotating seat at 3 give 40 - 60 / 3.0 = 20.
    const double margin = mine - others / 3.0;
    if (slot < _perKingdom.size()) _perKingdom[slot] += margin;
    // A contract the field chose counts in _perKingdom above but not among the rotating seat's
    // choices.
    if (_rotatingChose && _result && slot < _perKingdom.size()) {
      ContractChoices& choices = _result->choices;
      ++choices.chosen[slot];
      choices.order[slot] += _choicePlace;
      choices.margin[slot] += margin;
      if (_choiceEstimated) {
        ++choices.estimated[slot];
        choices.estimate[slot] += _choiceEstimate;
        choices.estimatedMargin[slot] += margin;
      }
    }
  }
  // Cleared here so that a contract the field chooses next is not booked as the rotating seat's
  // choice.
  _rotatingChose = false;
  ++_contracts;
  engine::Random::InitState(DuelMix(_setSeed, static_cast<std::uint64_t>(_contracts)));
}

} // namespace trixsim

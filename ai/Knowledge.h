#pragma once
// What one seat knows about a contract, read from its view alone: its hand, the cards
// each seat has played, the position of the play, and what the plays and passes reveal
// about the hidden hands. Facts the rules reveal (a suit not followed, a pass, a doubled
// card on show) are kept apart from guesses (the choices the built-in player would have
// made); a seat whose plays contradict those guesses is read by the rules alone. It
// deals the unseen cards in agreement with that.

#include <array>
#include <vector>

#include "ai/Cards.h"
#include "ai/Position.h"
#include "ai/StrongPlayer.h"
#include "rules/SeatView.h"

namespace trix::ai {

class Knowledge {
 public:
  // doublingDone: every seat has doubled (false while the seats are still asked).
  explicit Knowledge(const SeatView& view, const StrongTuning& tuning = {},
                     const std::array<Mask, 4>* trueDealt = nullptr, bool doublingDone = true);

  int Me() const { return _me; }
  // The position with the other seats' hands left empty.
  const Position& Open() const { return _open; }
  Mask MyHand() const { return _open.hand[static_cast<std::size_t>(_me)]; }
  Mask Unseen() const { return _unseen; }
  // Whether seat has played against the built-in player's habits.
  bool Misread(int seat) const { return _misread[static_cast<std::size_t>(seat & 3)]; }

  // Deals the unseen cards to the other seats. Tries the full knowledge first (plays
  // the built-in player would have made), then drops what cannot all hold at once.
  // The result is the open position with every hand filled in.
  Position Sample(Rng& rng) const { return Sample(rng, _lastLevel); }
  // The same from the level of knowledge given, which it lowers when it must: for deals
  // made side by side, each with its own.
  Position Sample(Rng& rng, int& level) const;
  // Plays (and the contract choice) of the seats read by their habits that the built-in
  // player would not have made with these hands.
  int Surprises(const std::array<Mask, 4>& hands, std::array<int, 4>* bySeat = nullptr) const;

 private:
  struct Observation {
    Position before; // hands empty
    int seat = 0;
    int card = kNoCard;
  };
  bool Deal(Rng& rng, int level, std::array<Mask, 4>& hands) const;
  // Cards seat may be dealt at the level.
  Mask Allowed(int seat, int level) const;
  // Whether the chooser would have drawn its contract at random with these hands, not
  // taken it by a fixed rule: such hands explain the choice k times less often.
  bool DrawnContract(const std::array<Mask, 4>& hands) const;
  // How far the hands are from explaining the record: twice the surprises, plus one when a
  // drawn contract loses its draw (rng).
  int Miss(const std::array<Mask, 4>& hands, Rng& rng) const;
  // The draw among the contracts still open at the choice, failed k - 1 times in k (rng).
  bool LosesDraw(Rng& rng) const;
  // Walks away from the first deal found by swapping cards between two hidden hands,
  // keeping only hands that still explain the record, so that the deals spread evenly
  // over all that do.
  void Rejuvenate(Rng& rng, int level, std::array<Mask, 4>& hands) const;
  void Probe();
  bool Guessed(int seat) const;
  Position Fill(const std::array<Mask, 4>& hands) const;
  void Observe(const Position& before, int seat, int card);
  void ReadChoices(const SeatView& view, bool doublingDone);

  int _me = 0;
  Position _open;
  Mask _unseen = 0;
  std::array<Mask, 4> _playedBy{};
  std::array<Mask, 4> _mustHold{}; // doubled cards on show, still in hand
  std::array<Mask, 4> _ruledOut{}; // cards the rules say a seat cannot hold
  std::array<Mask, 4> _excluded{}; // cards the built-in player cannot hold, judging by its plays
  std::array<bool, 4> _misread{};
  std::array<int, 4> _counts{}; // cards still held
  std::vector<Observation> _observations;
  int _chooser = -1;          // another seat that chose this contract
  unsigned _pastAtChoice = 0; // the contracts chosen before it in the round, bit per KingdomType
  StrongTuning _tuning;
  const std::array<Mask, 4>* _trueDealt = nullptr;
  mutable int _lastLevel = 0;
};

} // namespace trix::ai

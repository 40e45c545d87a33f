#pragma once
// The game server's own copy of the game, move by move. It deals each contract from the
// seed the server hands out (the tables' own deal), applies every contract choice, double,
// card and pass with the rules library, and so knows whose turn it is, each hand, the trick,
// the contract, the doubles and the scores. A move that does not fit is refused with the
// reason and changes nothing; the caller decides whether it still travels.
//
// It keeps the tables' order of things: a seat's doubles count from that seat's next card,
// a trick is scored as its fourth card falls and its winner leads, a Trix pass is only for a
// seat without a card to lay, and the contract ends when the rules say so.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "match/MatchMessages.h"
#include "rules/CardManager.h"
#include "rules/SeatView.h"
#include "rules/TrixLogic.h"

namespace trix {

class MatchGame {
 public:
  static constexpr int kContracts = 20;
  static constexpr int kContractsPerRound = 5;

  MatchGame() : _rules(_deck) {}
  MatchGame(const MatchGame&) = delete;
  MatchGame& operator=(const MatchGame&) = delete;

  // A contract's deal; the previous contract must be over (or none dealt yet).
  void Deal(std::int16_t seed);

  bool IsDealt() const { return _dealt; }
  bool IsContractOver() const { return _contractOver; }
  bool IsGameOver() const { return static_cast<int>(_played.size()) >= kContracts; }
  int Chooser() const { return _chooser; }
  KingdomType Kingdom() const { return _rules.KingdomType; }
  // The seat whose card or pass is due; -1 before the contract is chosen and after its end.
  int Turn() const;
  std::int16_t Seed() const { return _seed; }
  int FirstChooser() const { return _firstChooser; }
  const std::array<int, kMatchSeats>& Scores() const { return _scores; }
  const std::vector<PlayedContract>& Played() const { return _played; }
  // The moves of the current contract, packed as the history carries them.
  const std::vector<std::int32_t>& Moves() const { return _moves; }

  // Each returns the reason a move does not fit, or nothing when it was applied.
  std::optional<std::string> ChooseKingdom(int seat, int kingdom);
  std::optional<std::string> Double(int seat, const std::vector<CardData>& cards);
  std::optional<std::string> Play(int seat, int handPosition, bool isPass);

  // The seat may still double in this contract (it holds a card it may double and has not
  // said which it doubles).
  bool OwesDoubles(int seat) const;
  // The cards the seat may double, copies.
  std::vector<CardData> PossibleDoubles(int seat) const;
  // What the seat sees now, for a computer player.
  SeatView ViewOf(int seat) const;

 private:
  std::vector<CardData*> SeatCards(int seat);
  std::vector<CardData*> Trick() const;
  void EndTrick();
  void EndContract();

  CardManager _deck;
  TrixLogic _rules;
  bool _dealt = false;
  bool _contractOver = false;
  std::int16_t _seed = 0;
  int _firstChooser = -1;
  int _chooser = -1;
  int _turn = -1;
  int _trickCards = 0;
  std::vector<CardData*> _playedCards; // most recent first
  std::array<std::vector<CardData*>, kMatchSeats> _pendingDoubles;
  std::array<bool, kMatchSeats> _doublesSaid{};
  std::vector<int> _trixFinished;
  std::array<int, kMatchSeats> _scores{};
  std::vector<KingdomType> _roundKingdoms;
  std::vector<SeatEvent> _events;
  std::vector<std::int32_t> _moves;
  std::vector<PlayedContract> _played;
};

} // namespace trix

#pragma once
// One contract with every hand open: the search plays sampled deals on it. Its rules
// and scores are the table's, on bit masks; the built-in heuristic is replayed exactly
// as the other seats' model, and a sharper policy plays the searching seat's own turns.

#include <array>
#include <cstdint>

#include "ai/Cards.h"
#include "rules/KingdomType.h"

namespace trix::ai {

struct Position {
  KingdomType kingdom = KingdomType::None;
  std::array<Mask, 4> hand{};  // cards still held
  std::array<Mask, 4> dealt{}; // the 13 dealt, played ones included
  Mask doubled = 0;
  Mask played = 0; // every card played (in Trix: laid)
  std::array<int, 4> score{};
  int turn = 0;
  int leader = 0;     // who led the trick in progress
  int trickCount = 0; // cards in the trick in progress
  std::array<std::int8_t, 4> trick{};
  int finishedCount = 0; // Trix: seats out of cards, in order
  std::array<std::int8_t, 4> finished{};
  bool over = false;

  bool IsTrix() const { return kingdom == KingdomType::Trix; }
  // Cards the seat to play may play; none means a pass (Trix).
  Mask Legal() const;
  // The seat to play lays card, or passes with kNoCard.
  void Play(int card);
  // Mine minus the mean of the other three.
  double Value(int me) const;
};

// The built-in computer's card for the seat to play, as at the table (always a legal
// one); kNoCard for a pass. Its random lead draws from rng.
int HeuristicCard(const Position& position, Rng& rng);
// The lead choices of the heuristic: its (up to) four lowest cards by rank.
Mask HeuristicLeads(Mask hand);
// The searching seat's own policy in playouts: in Trix it opens the way to its own
// cards; in the trick contracts it plays the rest of the trick out for each card.
int SmartCard(const Position& position, Rng& rng);
// Plays to the end of the contract: me by SmartCard, the others by HeuristicCard; with
// kSolvedCards or fewer in our hand, our best choices for this deal by trying them all.
void Playout(Position& position, int me, Rng& rng);
inline constexpr int kSolvedCards = 4;

} // namespace trix::ai

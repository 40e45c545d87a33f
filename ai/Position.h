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
  std::array<Mask, 4> hand{};     // cards still held
  std::array<Mask, 4> dealt{};    // the 13 dealt, played ones included
  std::array<Mask, 4> shownOut{}; // cards a seat cannot hold (a suit not followed, a pass; what its habits told)
  Mask doubled = 0;
  std::uint8_t sharpSeats = 0; // seats played in playouts by the sharper policy, not the built-in one
  Mask played = 0;             // every card played (in Trix: laid)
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

// One card of each run of legal cards that play alike: plain cards of one suit with only
// the seat's own cards or cards of finished tricks between them (a card of the trick in
// progress between them tells them apart; without trickApart it does not, as the first
// searches had it). All of legal in Trix.
Mask DistinctCards(const Position& position, Mask legal, bool trickApart = true);
// The built-in computer's card for the seat to play, as at the table (always a legal
// one); kNoCard for a pass. Its random lead draws from rng.
int HeuristicCard(const Position& position, Rng& rng);
// The lead choices of the heuristic: its (up to) four lowest cards by rank.
Mask HeuristicLeads(Mask hand);
// The contract the built-in chooser takes with these 13 dealt cards when past holds the
// contracts already chosen (bit k for KingdomType k); None when it draws at random.
KingdomType HeuristicContract(Mask dealt, unsigned past);
// The searching seat's own policy in playouts: in Trix it opens the way to its own
// cards; in the trick contracts it plays the rest of the trick out for each card.
int SmartCard(const Position& position, Rng& rng);
// Plays to the end of the contract: me by SmartCard, the others by HeuristicCard; with
// kSolvedCards or fewer in our hand, our best choices for this deal by trying them all.
// With resamples above 0 our choices are made on that many fresh deals of the cards we
// could not see then, so that the playout does not credit us with the others' hands;
// without honestTricks only in the endgame (before it, the rest of a trick is still read
// from the deal being played out).
void Playout(Position& position, int me, Rng& rng, int resamples = 0, bool honestTricks = true);
inline constexpr int kSolvedCards = 4;
// The others' hands dealt again from the cards me cannot see, by their sizes and what the
// seats are known not to hold (shownOut).
Position Resample(const Position& position, int me, Rng& rng);

} // namespace trix::ai

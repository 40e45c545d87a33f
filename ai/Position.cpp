/*
 * Simulates a contract card by card and chooses cards for the seats in it. Position::Play moves
 * the state on: it takes the card from the seat in turn, notes in shownOut what the choice
 * reveals, scores a finished trick or layout and sets the next seat. Playout drives a position to
 * its end, with HeuristicCard or SmartCard playing the other seats and SmartCard, HonestCard or
 * Solve playing ours. Cards are tried out on copies of the position, and generators are copied or
 * seeded alike where the choices compared should meet the same draws.
 */
#include "ai/Position.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace trix::ai {

namespace {

using Kingdom = KingdomType;

// Trick cards are stored in order of play, so the seat is counted on from the leader: with leader
// 3, the card at index 2 belongs to seat 1.
int SeatOfTrickCard(const Position& p, int index) { return (p.leader + index) & 3; }

} // namespace

// An empty result in Trix means the seat must pass. A jack in hand leaves the jacks as the sole
// choice, and before the first card is laid nothing but a jack will do.
Mask Position::Legal() const {
  const Mask mine = hand[static_cast<std::size_t>(turn)];
  if (IsTrix()) {
    if (played == 0 || (mine & kJacks)) return mine & kJacks;
    return mine & Adjacent(played);
  }
  if (trickCount == 0) return mine;
  const Mask follow = mine & SuitMask(SuitOf(trick[0]));
  return follow ? follow : mine;
}

// Our score less the mean of the other three: with 75 for us and -150, 0 and 0 for them it is 75 +
// 50 = 125.
double Position::Value(int me) const {
  const int others = score[0] + score[1] + score[2] + score[3] - score[static_cast<std::size_t>(me)];
  return score[static_cast<std::size_t>(me)] - others / 3.0;
}

// Expects a card the seat in turn may play, and does not check it against Legal. In Trix kNoCard
// is a pass.
void Position::Play(int card) {
  const auto seat = static_cast<std::size_t>(turn);
  if (IsTrix()) {
    if (card == kNoCard) {
      // A pass proves that the seat holds no jack and no card next to the layout as it stands now,
      // so this is noted before the layout grows.
      shownOut[seat] |= kJacks | (played ? Adjacent(played) : 0);
    } else {
      if (RankOf(card) != kRankJack) shownOut[seat] |= kJacks;
      hand[seat] &= ~Bit(card);
      played |= Bit(card);
      // Knowledge's replay gives the hidden hands a bit beyond the deck, so they do not reach 0
      // here, and it writes the finishing order itself.
      if (hand[seat] == 0 && finishedCount < 4) {
        finished[static_cast<std::size_t>(finishedCount++)] = static_cast<std::int8_t>(turn);
      }
      if (played == kAllCards) {
        // Paid once all 52 cards are down, by the order in which hands ran out: 200, 150, 100 and
        // 50.
        for (int i = 0; i < finishedCount; ++i)
          // NOLINTNEXTLINE(bugprone-signed-char-misuse): seats and cards, never negative
          score[static_cast<std::size_t>(finished[static_cast<std::size_t>(i)])] += (4 - i) * 50;
        over = true;
        return;
      }
    }
    turn = (turn + 1) & 3;
    return;
  }

  TRIX_ASSERT(card >= 0 && card < 52); // a trick contract has no pass
  // The count is tested first because trick[0] still holds a card of the previous trick while a
  // new one is being led.
  if (trickCount > 0 && SuitOf(card) != SuitOf(trick[0])) shownOut[seat] |= SuitMask(SuitOf(trick[0]));
  hand[seat] &= ~Bit(card);
  played |= Bit(card);
  trick[static_cast<std::size_t>(trickCount++)] = static_cast<std::int8_t>(card);
  if (trickCount < 4) {
    turn = (turn + 1) & 3;
    return;
  }

  // The trick is complete: the highest card of the lead suit takes it.
  // NOLINTNEXTLINE(bugprone-signed-char-misuse): seats and cards, never negative
  const int lead = trick[0];
  const int leadSuit = SuitOf(lead);
  int winIndex = 0;
  Mask cards = 0;
  for (int i = 0; i < 4; ++i) {
    cards |= Bit(trick[static_cast<std::size_t>(i)]);
    // Within one suit the higher card number is the higher rank, so the numbers compare directly.
    // The search starts from the lead at index 0, and cards of other suits cannot win.
    if (SuitOf(trick[static_cast<std::size_t>(i)]) == leadSuit &&
        trick[static_cast<std::size_t>(i)] > trick[static_cast<std::size_t>(winIndex)]) {
      winIndex = i;
    }
  }
  // NOLINTNEXTLINE(bugprone-signed-char-misuse): seats and cards, never negative
  const int winCard = trick[static_cast<std::size_t>(winIndex)];
  // Found while leader still names the seat that led this trick; the scoring below counts from the
  // same leader.
  const int winner = SeatOfTrickCard(*this, winIndex);
  auto add = [this](int s, int points) { score[static_cast<std::size_t>(s)] += points; };
  switch (kingdom) {
    case Kingdom::King_Of_Hearts:
      if (cards & Bit(kKingOfHearts)) {
        const bool isDoubled = (doubled & Bit(kKingOfHearts)) != 0;
        // The king fell to the ace or was thrown on another suit: the winner loses 75, or 150 when
        // doubled, and the seat that played the king gains 75 either way.
        if (winCard != kKingOfHearts) {
          add(winner, isDoubled ? -150 : -75);
          for (int i = 0; i < 4; ++i) {
            if (trick[static_cast<std::size_t>(i)] == kKingOfHearts) add(SeatOfTrickCard(*this, i), 75);
          }
        } else if (winIndex != 0) {
          // The king itself took the trick without being led, so the gain goes to the seat whose
          // lead drew it out.
          add(winner, isDoubled ? -150 : -75);
          add(leader, 75);
        } else {
          // A king that was led and took its own trick costs its holder 75, doubled or not, and
          // nobody gains.
          add(winner, -75);
        }
        over = true;
      }
      break;
    case Kingdom::Queens:
      for (int i = 0; i < 4; ++i) {
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): seats and cards, never negative
        const int c = trick[static_cast<std::size_t>(i)];
        if (RankOf(c) != kRankQueen) continue;
        add(winner, (doubled & Bit(c)) ? -50 : -25);
        // Each queen is settled by herself. Under a led king she costs the winner 25 (50 doubled)
        // and brings her own player 25. If she takes the trick, the leader gains the 25, unless
        // she was the lead.
        if (i != winIndex) {
          add(SeatOfTrickCard(*this, i), 25);
        } else if (i != 0) {
          add(leader, 25);
        }
      }
      if ((played & kQueens) == kQueens) over = true;
      break;
    case Kingdom::Latches:
      add(winner, -15);
      if (played == kAllCards) over = true;
      break;
    case Kingdom::Diamond:
      add(winner, -10 * Count(cards & SuitMask(kDiamonds)));
      if ((played & SuitMask(kDiamonds)) == SuitMask(kDiamonds)) over = true;
      break;
    default:
      if (played == kAllCards) over = true;
      break;
  }
  // Changed after the scoring, which still needed the old leader to tell whose card is whose.
  leader = winner;
  turn = winner;
  trickCount = 0;
}

// Gives the candidates for a lead as a mask: the four lowest cards by rank, or the whole hand if
// it is shorter. Within a rank the lower suit index goes first, so with three 2s and two 3s the
// fourth candidate is the 3 of the lower suit.
Mask HeuristicLeads(Mask hand) {
  Mask leads = 0;
  int found = 0;
  for (int rank = 0; rank < 13 && found < 4; ++rank) {
    Mask ofRank = hand & RankMask(rank);
    while (ofRank && found < 4) {
      const int card = Lowest(ofRank);
      ofRank &= ofRank - 1;
      leads |= Bit(card);
      ++found;
    }
  }
  return leads;
}

// The order of the tests is their priority, and a contract whose bit is set in past is skipped.
// None means that no rule applies. The sums assume the full 13 cards, so callers must add the
// cards already played to the hand.
KingdomType HeuristicContract(Mask dealt, unsigned past) {
  auto open = [past](KingdomType k) { return (past & (1u << static_cast<unsigned>(k))) == 0; };
  int rankSum = 0;
  for (Mask rest = dealt; rest; rest &= rest - 1) rankSum += RankOf(Lowest(rest)) + 2;
  // A mean of the printed ranks below or above 7, as sums of 13 cards.
  constexpr int kSevens = 7 * 13;
  if (rankSum < kSevens && open(Kingdom::Latches)) return Kingdom::Latches;
  if ((dealt & Bit(kKingOfHearts)) && open(Kingdom::King_Of_Hearts)) return Kingdom::King_Of_Hearts;
  if ((dealt & kQueens) && open(Kingdom::Queens)) return Kingdom::Queens;
  if (Count(dealt & SuitMask(kDiamonds)) >= 5 && open(Kingdom::Diamond)) return Kingdom::Diamond;
  // A sum of exactly 91 passes neither this test nor the one for Latches.
  if (rankSum > kSevens && open(Kingdom::Trix)) return Kingdom::Trix;
  return Kingdom::None;
}

namespace {

// A discard is the lowest by card number, not by rank: the ace of suit 0 (card 12) goes before the
// 2 of suit 1 (card 13). Knowledge::Observe relies on this when it excludes the cards below a
// discard. The hand must not be empty.
int DefaultCard(Mask hand, int leadSuit) {
  const Mask follow = hand & SuitMask(leadSuit);
  return Lowest(follow ? follow : hand);
}

Mask TrickMask(const Position& p) {
  Mask cards = 0;
  for (int i = 0; i < p.trickCount; ++i) cards |= Bit(p.trick[static_cast<std::size_t>(i)]);
  return cards;
}

} // namespace

// Keeps the lowest card of each run that plays alike, meaning that each card in between is in our
// hand or gone. Queens, kings and aces stay separate, as scoring or HeuristicCard singles them
// out. With trickApart the cards on the table do not count as gone: if the 6 was led, 5 and 7 stay
// two choices, since one ducks and the other beats it.
Mask DistinctCards(const Position& p, Mask legal, bool trickApart) {
  if (p.IsTrix()) return legal;
  const Mask mine = p.hand[static_cast<std::size_t>(p.turn)];
  const Mask gone = trickApart ? p.played & ~TrickMask(p) : p.played;
  Mask result = 0;
  for (int suit = 0; suit < 4; ++suit) {
    Mask cards = legal & SuitMask(suit);
    int previous = kNoCard;
    while (cards) {
      const int card = Lowest(cards);
      cards &= cards - 1;
      const bool plain = RankOf(card) <= kRankJack;
      bool same = false;
      if (previous != kNoCard && plain && RankOf(previous) <= kRankJack) {
        // The cards strictly between the two: for previous 3 and card 6 these are bits 4 and 5.
        const Mask between = Below(card) & ~Below(previous + 1);
        same = (between & ~(mine | gone)) == 0;
      }
      if (!same) result |= Bit(card);
      // Moves on even past a card left out, so a run of 3, 4 and 5 shrinks to the 3 by comparing
      // neighbours.
      previous = card;
    }
  }
  return result;
}

namespace {

// The n-th set bit of cards, counting from the lowest.
int NthCard(Mask cards, int n) {
  // n must be below the number of cards, or no bit is left to find.
  for (int i = 0; i < n; ++i) cards &= cards - 1;
  return Lowest(cards);
}

} // namespace

// Draws from rng just when it leads a trick; its other answers follow from the position alone.
// Knowledge::Surprises counts on that when it compares a recorded card with this choice. kNoCard
// is a pass in Trix and an empty hand in a trick contract.
int HeuristicCard(const Position& p, Rng& rng) {
  const auto seat = static_cast<std::size_t>(p.turn);
  const Mask hand = p.hand[seat];
  if (p.IsTrix()) {
    const Mask jacks = hand & kJacks;
    if (p.played == 0 || jacks) return jacks ? Lowest(jacks) : kNoCard;
    const Mask fit = hand & Adjacent(p.played);
    return fit ? Lowest(fit) : kNoCard;
  }
  if (hand == 0) return kNoCard;
  if (p.trickCount == 0) {
    const Mask leads = HeuristicLeads(hand);
    // The draw is uniform over the choices; which one is which does not matter to it.
    return NthCard(leads, rng.Below(Count(leads)));
  }
  const int leadSuit = SuitOf(p.trick[0]);
  // As at the table: a rule whose card may not be played does not apply.
  const Mask legal = p.Legal();
  auto playable = [legal](int card) { return card != kNoCard && (legal & Bit(card)) != 0; };
  if (p.kingdom == Kingdom::Queens && (hand & kQueens)) {
    // Looks at the cards dealt, not those left: a seat that held the suit and ran out of it goes
    // on to the rules below. Whoever fills a position must therefore keep dealt in step with hand.
    if ((p.dealt[seat] & SuitMask(leadSuit)) == 0) return Lowest(hand & kQueens);
    const Mask strong = SuitsOf(TrickMask(p) & kKingsAndAces);
    // Candidates are all held cards of a suit whose king or ace lies in the trick, not just
    // queens. Such a suit may differ from the one led, hence the check that the card is playable.
    const Mask candidates = hand & strong;
    if (candidates) {
      const Mask doubled = candidates & p.doubled;
      const int card = Lowest(doubled ? doubled : candidates);
      if (playable(card)) return card;
    }
  } else if (p.kingdom == Kingdom::King_Of_Hearts && (hand & Bit(kKingOfHearts))) {
    if (leadSuit != kHearts && !(hand & SuitMask(leadSuit))) return kKingOfHearts;
    // Past the line above, a heart can be played only if hearts were led. The king goes under an
    // ace already in the trick; otherwise our own ace goes first and the king stays in hand.
    if ((TrickMask(p) & Bit(kAceOfHearts)) && playable(kKingOfHearts)) return kKingOfHearts;
    if ((hand & Bit(kAceOfHearts)) && playable(kAceOfHearts)) return kAceOfHearts;
  }
  return DefaultCard(hand, leadSuit);
}

namespace {

// Trix: favour cards that open the way to more of our own cards and close it to others.
int SmartTrixCard(const Position& p, Mask legal) {
  // Each own card further out in the row counts 2, and a neighbour we do not hold costs 3. Holding
  // 10, 8 and 7, the 10 scores 4 - 3 = 1, because the 9 is someone else's. On equal scores the
  // lowest card stays.
  const Mask mine = p.hand[static_cast<std::size_t>(p.turn)];
  int best = kNoCard;
  int bestScore = -1000;
  for (Mask rest = legal; rest; rest &= rest - 1) {
    const int card = Lowest(rest);
    const int suit = SuitOf(card);
    const int rank = RankOf(card);
    const Mask suitCards = SuitMask(suit);
    int score = 0;
    if (rank == kRankJack) {
      // The jack counts itself too, so it scores at least 2, and it takes no penalty for the two
      // ways it opens.
      score = 2 * Count(mine & suitCards);
    } else {
      const bool down = rank < kRankJack;
      const Mask beyond = (down ? Below(card) : ~(Below(card) | Bit(card))) & suitCards;
      score = 2 * Count(mine & beyond);
      const bool edge = down ? rank == 0 : rank == kRankAce;
      if (!edge) {
        const int next = down ? card - 1 : card + 1;
        if (!(mine & Bit(next))) score -= 3; // opens the row to someone else
      }
    }
    if (score > bestScore) {
      bestScore = score;
      best = card;
    }
  }
  return best;
}

// Our card by the rest of the trick played out: the least lost now, then the highest card
// shed (a high card is safer gone, whether it takes this trick or ducks under it).
int TrickLookaheadCard(const Position& p, Mask legal, Rng& rng) {
  const int me = p.turn;
  const double before = p.Value(me);
  int best = kNoCard;
  double bestScore = -1e18;
  for (Mask rest = legal; rest; rest &= rest - 1) {
    const int card = Lowest(rest);
    Position next = p;
    next.Play(card);
    Rng others = rng;
    // Play sets trickCount back to 0 when the fourth card falls, which ends the loop before anyone
    // leads again.
    while (!next.over && next.trickCount != 0) {
      const int reply = HeuristicCard(next, others);
      if (reply == kNoCard) break;
      next.Play(reply);
    }
    // Scores move in steps of 5, so two different values lie at least 5/3 apart. Times 64 that is
    // about 107, more than any rank, so the rank decides only between equal results.
    const double score = (next.Value(me) - before) * 64.0 + RankOf(card);
    if (score > bestScore) {
      bestScore = score;
      best = card;
    }
  }
  return best;
}

} // namespace

int SmartCard(const Position& p, Rng& rng) {
  const Mask legal = p.Legal();
  if (legal == 0) return kNoCard;
  if ((legal & (legal - 1)) == 0) return Lowest(legal);
  if (p.IsTrix()) return SmartTrixCard(p, legal);
  return TrickLookaheadCard(p, legal, rng);
}

namespace {

// Plays the others until the contract ends or it is me to play with a choice.
void PlayOthers(Position& p, int me, Rng& rng) {
  // A pass in Trix lays no card, so the loop needs a bound of its own.
  int guard = 0;
  while (!p.over && guard++ < 400) {
    if (p.turn == me) {
      const Mask legal = p.Legal();
      if (legal & (legal - 1)) return;
      if (legal == 0 && !p.IsTrix()) {
        // Marked as over so that Solve takes the score as it stands and does not look for a choice
        // in an empty hand.
        p.over = true; // a hand ran out before the contract ended
        return;
      }
      // A forced card or a pass is no choice, so it is played here and costs Solve no branch.
      p.Play(legal ? Lowest(legal) : kNoCard);
      continue;
    }
    const int card = HeuristicCard(p, rng);
    if (card == kNoCard && !p.IsTrix()) {
      p.over = true;
      return;
    }
    p.Play(card);
  }
}

// The rest of the contract with our every choice tried: the best final position.
void Solve(Position& p, int me, Rng& rng) {
  // Runs on to our next real choice, then calls itself for each card there, so the work multiplies
  // with every choice left. Callers hold it back until our hand is down to kSolvedCards.
  PlayOthers(p, me, rng);
  if (p.over) return;
  Position best;
  double bestValue = -1e18;
  // Cards that play alike end alike, and the lowest of them is tried first.
  for (Mask rest = DistinctCards(p, p.Legal()); rest; rest &= rest - 1) {
    Position next = p;
    // Each card starts from the same generator state, so the others' random leads do not favour
    // one branch by a different stream.
    Rng branch = rng;
    next.Play(Lowest(rest));
    Solve(next, me, branch);
    const double value = next.Value(me);
    if (value > bestValue) {
      bestValue = value;
      best = next;
    }
  }
  p = best;
}

} // namespace

namespace {

// Deals pool to the three hidden seats, each getting as many cards as it held. With rules set, a
// card in a seat's shownOut is kept from it. On false the hands are left half filled and the
// caller must start again from a fresh copy.
bool DealByRules(Position& q, int me, Mask pool, bool rules, Rng& rng) {
  std::array<int, 4> need{};
  for (int s = 0; s < 4; ++s) {
    if (s == me) continue;
    need[static_cast<std::size_t>(s)] = Count(q.hand[static_cast<std::size_t>(s)]);
    q.hand[static_cast<std::size_t>(s)] = 0;
  }
  // Suits open to the fewest seats first.
  std::array<int, 4> suits{0, 1, 2, 3};
  std::array<int, 4> open{};
  for (int suit = 0; suit < 4; ++suit) {
    for (int s = 0; s < 4; ++s) {
      // One card of the suit in shownOut is enough to count the seat as closed here. That affects
      // just the order of the suits; the deal below tests card by card.
      if (s != me && !(rules && (q.shownOut[static_cast<std::size_t>(s)] & SuitMask(suit))))
        ++open[static_cast<std::size_t>(suit)];
    }
  }
  std::sort(suits.begin(), suits.end(),
            [&](int a, int b) { return open[static_cast<std::size_t>(a)] < open[static_cast<std::size_t>(b)]; });
  for (const int suit : suits) {
    Mask cards = pool & SuitMask(suit);
    while (cards) {
      int k = rng.Below(Count(cards));
      Mask pick = cards;
      while (k-- > 0) pick &= pick - 1;
      const int card = Lowest(pick);
      cards &= ~Bit(card);
      int total = 0;
      for (int s = 0; s < 4; ++s) {
        const auto seat = static_cast<std::size_t>(s);
        // Seats are weighted by the places they have left: with 3 and 1 open, a draw of 0 to 2
        // goes to the first and 3 to the second. A full seat has weight 0 and gets nothing.
        if (s != me && !(rules && (q.shownOut[seat] & Bit(card)))) total += need[seat];
      }
      if (total == 0) return false;
      int draw = rng.Below(total);
      for (int s = 0; s < 4; ++s) {
        const auto seat = static_cast<std::size_t>(s);
        if (s == me || (rules && (q.shownOut[seat] & Bit(card)))) continue;
        draw -= need[seat];
        if (draw < 0) {
          q.hand[seat] |= Bit(card);
          --need[seat];
          break;
        }
      }
    }
  }
  return true;
}

} // namespace

// Shuffles the hidden hands among the other seats and leaves ours, the trick and the scores alone.
// If four deals by shownOut fail, the last one goes by hand sizes alone, which finds a place for
// every card.
Position Resample(const Position& p, int me, Rng& rng) {
  Mask pool = 0;
  for (int s = 0; s < 4; ++s) {
    if (s != me) pool |= p.hand[static_cast<std::size_t>(s)];
  }
  Position q = p;
  bool dealt = false;
  for (int tries = 0; tries < 4 && !dealt; ++tries) {
    q = p;
    dealt = DealByRules(q, me, pool, true, rng);
  }
  if (!dealt) {
    q = p;
    DealByRules(q, me, pool, false, rng);
  }
  for (int s = 0; s < 4; ++s) {
    const auto seat = static_cast<std::size_t>(s);
    // The cards a seat has already played are its old deal less its old hand. They join the new
    // hand, so that HeuristicCard's test on the suits dealt still works.
    if (s != me) q.dealt[seat] = q.hand[seat] | (p.dealt[seat] & ~p.hand[seat]);
  }
  return q;
}

namespace {

// Our choice at a later turn of a playout, made on deals of what we could not see then.
int HonestCard(const Position& p, int me, Rng& rng, int resamples) {
  const Mask legal = p.Legal();
  if (legal == 0) return kNoCard;
  if ((legal & (legal - 1)) == 0) return Lowest(legal);
  const bool endgame = Count(p.hand[static_cast<std::size_t>(me)]) <= kSolvedCards;
  if (p.IsTrix() && !endgame) return SmartTrixCard(p, legal);
  std::array<double, 52> totals{};
  // Solving branches on every choice, so the endgame drops cards that play alike. Earlier turns
  // take one vote per deal, which may fall on any legal card.
  const Mask choices = endgame ? DistinctCards(p, legal) : legal;
  for (int r = 0; r < resamples; ++r) {
    const Position q = Resample(p, me, rng);
    // One seed per deal, shared by all choices, so that their totals differ by the card played and
    // not by the draws.
    const std::uint64_t seed = rng.Next();
    if (endgame) {
      for (Mask rest = choices; rest; rest &= rest - 1) {
        Position next = q;
        Rng branch(seed);
        next.Play(Lowest(rest));
        Solve(next, me, branch);
        totals[static_cast<std::size_t>(Lowest(rest))] += next.Value(me);
      }
    } else {
      Rng branch(seed);
      totals[static_cast<std::size_t>(TrickLookaheadCard(q, legal, branch))] += 1.0;
    }
  }
  // The lowest legal card is also the first of its suit, so DistinctCards keeps it and its total
  // is a real one.
  int best = Lowest(legal);
  for (Mask rest = choices; rest; rest &= rest - 1) {
    if (totals[static_cast<std::size_t>(Lowest(rest))] > totals[static_cast<std::size_t>(best)]) best = Lowest(rest);
  }
  return best;
}

} // namespace

// Plays p to its end in place; the caller reads the result from its scores. With resamples at 0
// our seat plays on the hands as dealt. Above 0, our late choices are made on fresh deals of the
// hidden cards, so they do not profit from hands we could not see, and honestTricks extends this
// to turns before the endgame.
void Playout(Position& p, int me, Rng& rng, int resamples, bool honestTricks) {
  int guard = 0;
  while (!p.over && guard++ < 400) {
    if (resamples == 0 && p.turn == me && Count(p.hand[static_cast<std::size_t>(me)]) <= kSolvedCards) {
      Solve(p, me, rng);
      return;
    }
    int card = kNoCard;
    if (p.turn != me) {
      // One bit per seat: with sharpSeats at 4, seat 2 plays by SmartCard and the others by the
      // built-in rules. Knowledge::Fill sets the bits for misread seats.
      card = (p.sharpSeats >> p.turn) & 1 ? SmartCard(p, rng) : HeuristicCard(p, rng);
    } else {
      const bool endgame = Count(p.hand[static_cast<std::size_t>(me)]) <= kSolvedCards;
      card = resamples == 0 || (!endgame && !honestTricks) ? SmartCard(p, rng) : HonestCard(p, me, rng, resamples);
    }
    if (card == kNoCard && !p.IsTrix()) break; // a hand ran out before the contract ended
    p.Play(card);
  }
}

} // namespace trix::ai

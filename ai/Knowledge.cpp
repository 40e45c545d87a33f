#include "ai/Knowledge.h"

#include <algorithm>

namespace trix::ai {

namespace {

using Kingdom = KingdomType;

constexpr int kTriesPerLevel = 24;

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

} // namespace

Knowledge::Knowledge(const SeatView& view, const StrongTuning& tuning, const std::array<Mask, 4>* trueDealt,
                     bool doublingDone)
    : _me(view.Seat), _tuning(tuning), _trueDealt(trueDealt) {
  _open.kingdom = view.Kingdom;
  Mask mine = 0;
  for (const CardData& card : view.MyCards) mine |= Bit(card.CardNumber);
  const auto me = static_cast<std::size_t>(_me);
  _open.dealt[me] = mine;
  _open.hand[me] = mine;
  for (const CardData& card : view.Doubled) _open.doubled |= Bit(card.CardNumber);
  if (_tuning.readChoices) ReadChoices(view, doublingDone);

  const int first = !view.Events.empty() ? view.Events.front().Seat : (view.FirstSeat >= 0 ? view.FirstSeat : _me);
  _open.turn = first;
  _open.leader = first;
  // Replays the record. The others' hands hold a card beyond the deck so that they
  // never run out; the finishing order is kept by counting instead.
  constexpr Mask kPlaceholder = Mask{1} << 63;
  for (int s = 0; s < 4; ++s) {
    if (s != _me) _open.hand[static_cast<std::size_t>(s)] = kPlaceholder;
  }
  std::array<std::int8_t, 4> finished{};
  int finishedCount = 0;
  struct Lead {
    int seat;
    int card;
    Mask before; // the seat's plays up to and with the lead
  };
  std::vector<Lead> leads;
  for (const SeatEvent& event : view.Events) {
    // The table's record is the truth; a seat out of turn would be a broken record.
    _open.turn = event.Seat & 3;
    const auto seat = static_cast<std::size_t>(_open.turn);
    if (_open.trickCount == 0) _open.leader = _open.turn;
    const int card = event.Card ? event.Card->CardNumber : kNoCard;
    if (card != kNoCard && (Bit(card) & (_open.played | _playedBy[seat]))) continue; // a card twice
    if (_open.turn != _me) Observe(_open, _open.turn, card);
    if (card != kNoCard) {
      _playedBy[seat] |= Bit(card);
      if (!_open.IsTrix() && _open.trickCount == 0 && _open.turn != _me)
        leads.push_back({_open.turn, card, _playedBy[seat]});
      if (_open.turn != _me) _open.hand[seat] |= Bit(card);
      if (Count(_playedBy[seat]) == 13 && finishedCount < 4)
        finished[static_cast<std::size_t>(finishedCount++)] = static_cast<std::int8_t>(_open.turn);
    }
    _open.Play(card);
  }
  // The built-in player leads one of its four lowest cards by rank: a seat that later
  // shows four cards below its lead did not.
  for (const Lead& lead : leads) {
    if (!_tuning.checkLeads || !_tuning.readPerSeat) break;
    Mask lower = RankMask(RankOf(lead.card)) & Below(lead.card);
    for (int rank = 0; rank < RankOf(lead.card); ++rank) lower |= RankMask(rank);
    const auto seat = static_cast<std::size_t>(lead.seat);
    if (Count(_playedBy[seat] & ~lead.before & lower) >= 4) _misread[seat] = true;
  }
  _open.finished = finished;
  _open.finishedCount = finishedCount;
  _open.over = false;
  _open.turn = _me;
  for (int s = 0; s < 4; ++s) {
    const auto seat = static_cast<std::size_t>(s);
    _counts[seat] = 13 - Count(_playedBy[seat]);
    if (s != _me) _open.hand[seat] = 0;
  }
  _unseen = kAllCards & ~mine & ~_open.played;
  for (const CardData& card : view.Doubled) {
    const int holder = card.PlayerIndex & 3;
    if (holder != _me && (_unseen & Bit(card.CardNumber)))
      _mustHold[static_cast<std::size_t>(holder)] |= Bit(card.CardNumber);
  }
  if (_tuning.probeTries > 0 && _tuning.readPerSeat && _tuning.readHabits && !_trueDealt &&
      (!_observations.empty() || _chooser >= 0))
    Probe();
}

// A seat whose plays no deal of its guessed hand explains, of the tries, plays some
// other way. The built-in player's own hand explains them all, and such hands are many.
void Knowledge::Probe() {
  Rng rng(Mix(Mix(MyHand(), _open.played), static_cast<std::uint64_t>(_observations.size())));
  constexpr int kNone = 1 << 20;
  std::array<int, 4> least{kNone, kNone, kNone, kNone};
  std::array<Mask, 4> hands{};
  for (int tries = 0; tries < _tuning.probeTries; ++tries) {
    if (!Deal(rng, 0, hands)) continue;
    std::array<int, 4> bySeat{};
    Surprises(hands, &bySeat);
    bool explained = true;
    for (std::size_t s = 0; s < 4; ++s) {
      least[s] = std::min(least[s], bySeat[s]);
      explained = explained && least[s] == 0;
    }
    if (explained) return;
  }
  for (int s = 0; s < 4; ++s) {
    const auto seat = static_cast<std::size_t>(s);
    if (s != _me && least[seat] > 0 && least[seat] < kNone) _misread[seat] = true;
  }
}

// The built-in player doubles every card it may, so a penalty card it did not double is
// not in its hand; and it chooses its contract by fixed rules, checked on each deal.
void Knowledge::ReadChoices(const SeatView& view, bool doublingDone) {
  const Mask penalty = view.Kingdom == Kingdom::King_Of_Hearts ? Bit(kKingOfHearts)
                       : view.Kingdom == Kingdom::Queens       ? kQueens
                                                               : 0;
  std::array<Mask, 4> doubledBy{};
  for (const CardData& card : view.Doubled)
    doubledBy[static_cast<std::size_t>(card.PlayerIndex & 3)] |= Bit(card.CardNumber);
  for (int s = 0; s < 4 && doublingDone; ++s) {
    if (s != _me) _excluded[static_cast<std::size_t>(s)] |= penalty & ~doubledBy[static_cast<std::size_t>(s)];
  }
  if (view.FirstSeat < 0 || (view.FirstSeat & 3) == _me || view.Kingdom == Kingdom::None) return;
  _chooser = view.FirstSeat & 3;
  for (const KingdomType past : view.PastKingdoms) {
    if (past != Kingdom::None && past != view.Kingdom) _pastAtChoice |= 1u << static_cast<unsigned>(past);
  }
  auto open = [this](KingdomType k) { return (_pastAtChoice & (1u << static_cast<unsigned>(k))) == 0; };
  // Holding the King (or a queen) while its contract is open, it would have taken that
  // contract or, with a low hand, Latches.
  Mask& excluded = _excluded[static_cast<std::size_t>(_chooser)];
  const Kingdom chosen = view.Kingdom;
  const bool before = chosen == Kingdom::Latches || chosen == Kingdom::King_Of_Hearts;
  if (!before && open(Kingdom::King_Of_Hearts)) excluded |= Bit(kKingOfHearts);
  if (!before && chosen != Kingdom::Queens && open(Kingdom::Queens)) excluded |= kQueens;
}

void Knowledge::Observe(const Position& before, int seat, int card) {
  _observations.push_back({before, seat, card});
  const auto s = static_cast<std::size_t>(seat);
  // A card the habits said it could not hold: the seat plays some other way.
  if (_tuning.readPerSeat && card != kNoCard && (_excluded[s] & Bit(card))) _misread[s] = true;
  // The first player kept the rules' facts with its guesses.
  Mask& facts = _tuning.readPerSeat ? _ruledOut[s] : _excluded[s];
  if (before.IsTrix()) {
    const Mask playable = before.played == 0 ? kJacks : Adjacent(before.played);
    if (card == kNoCard) {
      facts |= kJacks | playable; // a seat passes only with nothing to lay
    } else if (RankOf(card) == kRankJack) {
      _excluded[s] |= kJacks & Below(card);
    } else {
      facts |= kJacks; // a jack must be laid when held
      _excluded[s] |= playable & Below(card);
    }
    return;
  }
  if (card == kNoCard || before.trickCount == 0) return;
  const int leadSuit = SuitOf(before.trick[0]);
  Mask trick = 0;
  for (int i = 0; i < before.trickCount; ++i) trick |= Bit(before.trick[static_cast<std::size_t>(i)]);
  const bool heartsSpecial =
      before.kingdom == Kingdom::King_Of_Hearts && (card == kKingOfHearts || card == kAceOfHearts);
  const bool queenSpecial = before.kingdom == Kingdom::Queens && RankOf(card) == kRankQueen;
  // A void seat of the built-in player may take a suit with a king or an ace in the trick.
  const bool queensCandidate = before.kingdom == Kingdom::Queens && (SuitsOf(trick & kKingsAndAces) & Bit(card)) != 0;
  if (SuitOf(card) == leadSuit) {
    if (!heartsSpecial && !queenSpecial) _excluded[s] |= SuitMask(leadSuit) & Below(card);
    return;
  }
  // Every seat follows suit when it can: another suit shows it out of the led one.
  _ruledOut[s] |= SuitMask(leadSuit);
  if (!heartsSpecial && !queenSpecial && !queensCandidate) {
    _excluded[s] |= Below(card); // its lowest card
    if (before.kingdom == Kingdom::King_Of_Hearts && leadSuit != kHearts) _excluded[s] |= Bit(kKingOfHearts);
  }
}

bool Knowledge::Guessed(int seat) const { return _tuning.readHabits && !_misread[static_cast<std::size_t>(seat)]; }

Mask Knowledge::Allowed(int seat, int level) const {
  Mask ok = _unseen;
  if (level <= 1) ok &= ~_ruledOut[static_cast<std::size_t>(seat)];
  if (level == 0 && Guessed(seat)) ok &= ~_excluded[static_cast<std::size_t>(seat)];
  return ok;
}

bool Knowledge::Deal(Rng& rng, int level, std::array<Mask, 4>& hands) const {
  std::array<Mask, 4> allowed{};
  std::array<int, 4> need{};
  Mask pool = _unseen;
  for (int s = 0; s < 4; ++s) {
    const auto seat = static_cast<std::size_t>(s);
    hands[seat] = s == _me ? _open.hand[seat] : _mustHold[seat];
    if (s == _me) continue;
    pool &= ~_mustHold[seat];
    need[seat] = _counts[seat] - Count(_mustHold[seat]);
    if (need[seat] < 0) return false;
    allowed[seat] = Allowed(s, level);
  }
  // Most constrained cards first; among equals in random order.
  std::array<int, 52> cards{};
  std::array<int, 52> choices{};
  int n = 0;
  for (Mask rest = pool; rest; rest &= rest - 1) {
    const int card = Lowest(rest);
    int options = 0;
    for (int s = 0; s < 4; ++s) {
      if (s != _me && (allowed[static_cast<std::size_t>(s)] & Bit(card))) ++options;
    }
    if (options == 0) return false;
    cards[static_cast<std::size_t>(n)] = card;
    choices[static_cast<std::size_t>(n)] = options * 64 + rng.Below(64);
    ++n;
  }
  std::array<int, 52> order{};
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  std::sort(order.begin(), order.begin() + n,
            [&](int a, int b) { return choices[static_cast<std::size_t>(a)] < choices[static_cast<std::size_t>(b)]; });
  for (int k = 0; k < n; ++k) {
    const int card = cards[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    int total = 0;
    for (int s = 0; s < 4; ++s) {
      if (s != _me && (allowed[static_cast<std::size_t>(s)] & Bit(card))) total += need[static_cast<std::size_t>(s)];
    }
    if (total == 0) return false;
    int pick = rng.Below(total);
    for (int s = 0; s < 4; ++s) {
      const auto seat = static_cast<std::size_t>(s);
      if (s == _me || !(allowed[seat] & Bit(card))) continue;
      pick -= need[seat];
      if (pick < 0) {
        hands[seat] |= Bit(card);
        --need[seat];
        break;
      }
    }
  }
  return true;
}

// Plays of the others that the built-in player would not have made with these hands.
int Knowledge::Surprises(const std::array<Mask, 4>& hands, std::array<int, 4>* bySeat) const {
  int surprises = 0;
  auto surprise = [&](std::size_t seat) {
    ++surprises;
    if (bySeat) ++(*bySeat)[seat];
  };
  std::array<Mask, 4> laterPlays = _playedBy; // cards each seat plays from an observation on
  Rng unused(0);
  for (const Observation& seen : _observations) {
    const auto s = static_cast<std::size_t>(seen.seat);
    if (!Guessed(seen.seat)) {
      if (seen.card != kNoCard) laterPlays[s] &= ~Bit(seen.card);
      continue;
    }
    Position at = seen.before;
    at.turn = seen.seat;
    at.hand[s] = hands[s] | laterPlays[s];
    at.dealt[s] = hands[s] | _playedBy[s];
    if (!at.IsTrix() && at.trickCount == 0) {
      if (seen.card != kNoCard && !(HeuristicLeads(at.hand[s]) & Bit(seen.card))) surprise(s);
    } else if (HeuristicCard(at, unused) != seen.card) {
      surprise(s);
    }
    if (seen.card != kNoCard) laterPlays[s] &= ~Bit(seen.card);
  }
  if (_chooser >= 0 && Guessed(_chooser)) {
    const auto c = static_cast<std::size_t>(_chooser);
    const Kingdom rule = HeuristicContract(hands[c] | _playedBy[c], _pastAtChoice);
    if (rule != Kingdom::None && rule != _open.kingdom) surprise(c);
  }
  return surprises;
}

bool Knowledge::DrawnContract(const std::array<Mask, 4>& hands) const {
  if (!_tuning.weighDrawnContract || _chooser < 0 || !Guessed(_chooser)) return false;
  const auto c = static_cast<std::size_t>(_chooser);
  return HeuristicContract(hands[c] | _playedBy[c], _pastAtChoice) == Kingdom::None;
}

int Knowledge::Miss(const std::array<Mask, 4>& hands, Rng& rng) const {
  const int surprises = Surprises(hands);
  if (surprises > 0) return 2 * surprises;
  return DrawnContract(hands) && LosesDraw(rng) ? 1 : 0;
}

bool Knowledge::LosesDraw(Rng& rng) const {
  const int open = 5 - Count(_pastAtChoice);
  return open > 1 && rng.Below(open) != 0;
}

void Knowledge::Rejuvenate(Rng& rng, int level, std::array<Mask, 4>& hands) const {
  std::array<int, 3> seats{};
  int hidden = 0;
  for (int s = 0; s < 4; ++s) {
    if (s != _me && _counts[static_cast<std::size_t>(s)] > Count(_mustHold[static_cast<std::size_t>(s)]))
      seats[static_cast<std::size_t>(hidden++)] = s;
  }
  if (hidden < 2) return;
  const bool reading = level == 0 && (!_observations.empty() || _chooser >= 0);
  bool drawn = reading && DrawnContract(hands);
  auto pick = [&rng](Mask cards) {
    int k = rng.Below(Count(cards));
    while (k-- > 0) cards &= cards - 1;
    return Lowest(cards);
  };
  for (int step = 0; step < _tuning.rejuvenateSteps; ++step) {
    const int first = rng.Below(hidden);
    const int second = (first + 1 + rng.Below(hidden - 1)) % hidden;
    const auto a = static_cast<std::size_t>(seats[static_cast<std::size_t>(first)]);
    const auto b = static_cast<std::size_t>(seats[static_cast<std::size_t>(second)]);
    const int x = pick(hands[a] & ~_mustHold[a]);
    const int y = pick(hands[b] & ~_mustHold[b]);
    if (!(Allowed(static_cast<int>(b), level) & Bit(x)) || !(Allowed(static_cast<int>(a), level) & Bit(y))) continue;
    std::array<Mask, 4> next = hands;
    next[a] = (next[a] & ~Bit(x)) | Bit(y);
    next[b] = (next[b] & ~Bit(y)) | Bit(x);
    if (reading) {
      if (Surprises(next) > 0) continue;
      // A move into hands that explain the choice only by a draw of k is kept once in k.
      const bool nextDrawn = DrawnContract(next);
      if (nextDrawn && !drawn && LosesDraw(rng)) continue;
      drawn = nextDrawn;
    }
    hands = next;
  }
}

Position Knowledge::Fill(const std::array<Mask, 4>& hands) const {
  Position p = _open;
  for (int s = 0; s < 4; ++s) {
    const auto seat = static_cast<std::size_t>(s);
    p.hand[seat] = hands[seat];
    p.dealt[seat] = hands[seat] | _playedBy[seat];
    p.shownOut[seat] = _ruledOut[seat];
    // The endgame's fresh deals inside a playout keep to what the habits told, while this
    // deal does.
    if (_tuning.habitsInPlayouts && s != _me && Guessed(s) && !(hands[seat] & _excluded[seat]))
      p.shownOut[seat] |= _excluded[seat];
    if (_tuning.sharpMisread && s != _me && _misread[seat]) p.sharpSeats |= static_cast<std::uint8_t>(1u << s);
  }
  return p;
}

Position Knowledge::Sample(Rng& rng, int& level) const {
  std::array<Mask, 4> hands{};
  if (_trueDealt) {
    for (std::size_t s = 0; s < 4; ++s) hands[s] = (*_trueDealt)[s] & ~_playedBy[s] & ~_open.played;
    return Fill(hands);
  }
  bool guessing = false;
  for (int s = 0; s < 4; ++s) guessing = guessing || (s != _me && Guessed(s));
  for (; level < 3; ++level) {
    if (level == 0 && (!_observations.empty() || _chooser >= 0) && guessing) {
      std::array<Mask, 4> best{};
      int bestMiss = 1 << 30;
      for (int tries = 0; tries < _tuning.consistentTries && bestMiss > 0; ++tries) {
        if (!Deal(rng, 0, hands)) {
          if (tries >= kTriesPerLevel) break;
          continue;
        }
        const int miss = Miss(hands, rng);
        if (miss < bestMiss) {
          bestMiss = miss;
          best = hands;
        }
      }
      if (bestMiss < (1 << 30)) {
        if (bestMiss <= 1) Rejuvenate(rng, 0, best);
        return Fill(best);
      }
      continue;
    }
    for (int tries = 0; tries < kTriesPerLevel; ++tries) {
      if (Deal(rng, level, hands)) {
        Rejuvenate(rng, level, hands);
        return Fill(hands);
      }
    }
  }
  // Nothing agrees with the record: deal by counts alone, ignoring what is on show.
  Position p = _open;
  Mask pool = _unseen;
  for (int s = 0; s < 4; ++s) {
    if (s == _me) continue;
    const auto seat = static_cast<std::size_t>(s);
    Mask hand = 0;
    for (int k = 0; k < _counts[seat] && pool; ++k) {
      int pick = rng.Below(Count(pool));
      Mask rest = pool;
      while (pick-- > 0) rest &= rest - 1;
      hand |= Bit(Lowest(rest));
      pool &= ~Bit(Lowest(rest));
    }
    p.hand[seat] = hand;
    p.dealt[seat] = hand | _playedBy[seat];
  }
  return p;
}

} // namespace trix::ai

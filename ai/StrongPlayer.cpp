/*
 * Picks a contract, a card or a set of doubles by sampling the cards the seat cannot see, playing
 * the candidates out on the same sampled deals and comparing their values. Each choice opens a
 * Budget, which decides after each batch or deal whether another may start, and the deals run
 * through RunLeveledDeals or, without dealStreams, in a plain loop on the caller. Randomness comes
 * from SeedFor, a hash of the seat's view, so the same view and the same number of deals give the
 * same answer. The pool and the idle-core reading stay in the object between decisions without a
 * lock, so one object serves one decision at a time.
 */
#include "ai/StrongPlayer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <tuple>

#include "ai/Knowledge.h"
#include "ai/RoundValues.h"
#include "ai/SearchPool.h"
#include "engine/core/Assert.h"

namespace trix::ai {

namespace {

using Clock = std::chrono::steady_clock;
using Kingdom = KingdomType;

// Keeps the decision under its budget with room for the caller's own work.
constexpr double kBudgetShare = 0.8;
// Deals of a decision with neither a time budget nor a number set.
constexpr int kUnbudgetedDeals = 256;
// Deals made side by side; the early stop looks at whole batches only.
constexpr int kBatch = 8;
// IdleCores opens a file on Linux, so its answer is reused this long rather than fetched for every
// group of batches.
constexpr auto kIdleCheck = std::chrono::seconds(1);
// What each contract is worth to its chooser with an ordinary hand, in KingdomType
// order: the mean of 40000 random deals played out as ChooseContract plays them.
// Choosing a contract now gives up playing it later with some other hand.
constexpr std::array<double, 5> kBaselines = {18.4, 39.1, 20.6, 20.0, 16.2};

// The order of the calls matters: mixing the same values in another order gives another hash, so a
// view's cards and events must be fed in a fixed order.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// Deals the unseen cards at random among the others, by hand size only.
Position RandomDeal(Position p, int me, Mask unseen, Rng& rng) {
  // The unseen cards are listed, shuffled in place, then handed out from the front. In
  // ContractMeans the other seats come in empty, so each takes 13 of the 39.
  std::array<int, 52> cards{};
  int n = 0;
  for (Mask rest = unseen; rest; rest &= rest - 1) cards[static_cast<std::size_t>(n++)] = Lowest(rest);
  for (int i = n - 1; i > 0; --i)
    std::swap(cards[static_cast<std::size_t>(i)], cards[static_cast<std::size_t>(rng.Below(i + 1))]);
  int k = 0;
  for (int s = 0; s < 4; ++s) {
    if (s == me) continue;
    const auto seat = static_cast<std::size_t>(s);
    // Cards dealt but no longer held were played, so a seat that has played 3 gets 10 back.
    const int size = 13 - Count(p.dealt[seat] & ~p.hand[seat]);
    p.hand[seat] = 0;
    for (int j = 0; j < size && k < n; ++j) p.hand[seat] |= Bit(cards[static_cast<std::size_t>(k++)]);
    // dealt is reset to the new hand, since the old one may contradict the cards just given out.
    p.dealt[seat] = p.hand[seat];
  }
  return p;
}

// Replaces all four hands, the searching seat's included, so dealt must agree with the cards that
// seat sees.
Position TrueDeal(Position p, const std::array<Mask, 4>& dealt) {
  p.hand = dealt;
  p.dealt = dealt;
  return p;
}

// The cards that can be doubled under this contract; an empty mask means it has none.
Mask PenaltyCards(KingdomType kingdom) {
  if (kingdom == Kingdom::King_Of_Hearts) return Bit(kKingOfHearts);
  if (kingdom == Kingdom::Queens) return kQueens;
  return 0;
}

// Used both as an index into kBaselines and as a bit number for kRoundValues, so it must be given
// one of the five contracts, not None.
std::size_t KingdomSlot(KingdomType kingdom) { return static_cast<std::size_t>(kingdom); }

// Sums of the candidates' values and of their differences over the same deals, to stop
// once the best is clearly ahead of every other (or the rest are as good as it).
class Comparison {
 public:
  // count may be at most 13, the size of the tables; the values past it in each Add are ignored.
  explicit Comparison(int count) : _count(count) {}
  // Only the half with a < b is filled, holding a minus b; Settled turns the sign round when it
  // needs the other direction.
  void Add(const std::array<double, 16>& values) {
    ++_deals;
    for (int a = 0; a < _count; ++a) {
      _sum[static_cast<std::size_t>(a)] += values[static_cast<std::size_t>(a)];
      for (int b = a + 1; b < _count; ++b) {
        const double d = values[static_cast<std::size_t>(a)] - values[static_cast<std::size_t>(b)];
        _difference[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] += d;
        _squares[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] += d * d;
      }
    }
  }
  // Sums serve as well as means because all candidates are played on the same deals. On a tie the
  // lower index stays.
  int Best() const {
    int best = 0;
    for (int m = 1; m < _count; ++m) {
      if (_sum[static_cast<std::size_t>(m)] > _sum[static_cast<std::size_t>(best)]) best = m;
    }
    return best;
  }
  // Judges the difference to the best deal by deal, so the luck of a deal shared by both
  // candidates cancels out. With 32 deals, a mean lead of 3 and a deviation of 4, the error is 4 /
  // sqrt(32) = 0.71 and 3 - 2.12 > 0: ahead. With a lead of 0.5 and a deviation of 2, the error is
  // 0.35 and 0.5 + 1.06 < 2: alike, so more deals would gain little.
  bool Settled(int deals) const {
    if (deals < kMinDeals || deals % kBatch != 0) return false;
    const int best = Best();
    for (int m = 0; m < _count; ++m) {
      if (m == best) continue;
      const auto a = static_cast<std::size_t>(std::min(best, m));
      const auto b = static_cast<std::size_t>(std::max(best, m));
      const double sign = best < m ? 1.0 : -1.0;
      const double mean = sign * _difference[a][b] / _deals;
      // Rounding can push this slightly below zero when the differences are all equal, and the
      // square root would then be NaN, which makes both tests below fail.
      const double variance = std::max(0.0, _squares[a][b] / _deals - mean * mean);
      const double error = std::sqrt(variance / _deals);
      const bool ahead = mean - kSureErrors * error > 0.0;
      const bool alike = mean + kSureErrors * error < kAlikePoints;
      if (!ahead && !alike) return false;
    }
    return true;
  }

 private:
  // Fewer deals give too rough an estimate of the spread for the error to mean much.
  static constexpr int kMinDeals = 32;
  static constexpr double kSureErrors = 3.0;
  // In the units of Position::Value, the own score minus the mean of the others.
  static constexpr double kAlikePoints = 2.0;
  int _count;
  int _deals = 0;
  std::array<double, 13> _sum{};
  std::array<std::array<double, 13>, 13> _difference{};
  std::array<std::array<double, 13>, 13> _squares{};
};

} // namespace

// Limits one decision by time, by number of deals or by both, and reports its cost when it goes
// out of scope. It keeps a reference to the options, so they must outlive it.
class StrongPlayer::Budget {
 public:
  // maxDeals: this decision's limit (the options' for cards, or the contract choice's own).
  Budget(const StrongOptions& options, int maxDeals)
      : _start(Clock::now()), _cpuStart(std::clock()), _options(options), _maxDeals(maxDeals) {
    // With thinkMs at 50 the deadline falls 40 ms after the start; without a time budget it stays
    // unset and More does not read it.
    if (options.thinkMs > 0.0) {
      _deadline = _start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double, std::milli>(options.thinkMs * kBudgetShare));
    }
  }
  // Appends to the three lists together, for forced decisions too. The CPU time is the process's,
  // so work done by the pool's threads counts and it can exceed the elapsed time.
  ~Budget() {
    if (_options.times) {
      _options.times->micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - _start).count());
      _options.times->cpuMicros.push_back(1e6 * static_cast<double>(std::clock() - _cpuStart) / CLOCKS_PER_SEC);
      _options.times->deals.push_back(_deals);
      if (_forced) ++_options.times->forced;
    }
  }
  void Forced() { _forced = true; }
  void Dealt(int deals) { _deals = deals; }
  int MaxDeals() const { return _maxDeals; }
  // Stopping when the answer is clear is for timed play; a set number of deals is kept.
  bool MayStopEarly() const { return _options.thinkMs > 0.0 || _options.stopEarly; }
  // One more deal? Always at least one.
  bool More(int deals) const {
    // The first deal is granted even past the deadline, since without one there would be nothing
    // to compare.
    if (deals == 0) return true;
    if (_maxDeals > 0 && deals >= _maxDeals) return false;
    // The number limit was tested above, so with both limits set whichever comes first ends the
    // decision.
    if (_options.thinkMs <= 0.0) return _maxDeals > 0 ? true : deals < kUnbudgetedDeals;
    return Clock::now() < _deadline;
  }

 private:
  Clock::time_point _start;
  std::clock_t _cpuStart;
  Clock::time_point _deadline{};
  const StrongOptions& _options;
  int _maxDeals = 0;
  bool _forced = false;
  int _deals = 0;
};

StrongPlayer::StrongPlayer(StrongOptions options) : _options(options) {}

// Defined where SearchPool is a complete type, as deleting _pool requires; that deletion joins the
// workers.
StrongPlayer::~StrongPlayer() = default;

// Asked again for each group of batches, so without a fixed thread count the number can change
// within a decision as the machine's load changes. Without dealStreams the deals share one random
// stream and must run on one thread.
int StrongPlayer::ThreadsNow() {
  if (!_options.tuning.dealStreams) return 1;
  if (_options.threads > 0) return _options.threads;
  const auto now = Clock::now();
  // A default time point means the cores were never checked.
  if (_idleCheckedAt == Clock::time_point{} || now - _idleCheckedAt >= kIdleCheck) {
    _idleCheckedAt = now;
    _idleThreads = std::clamp(IdleCores(), 1, kMaxSearchThreads);
  }
  return _idleThreads;
}

// For deals that have no level: it stays 0, so no batch is ever dealt again because of it.
template <class Deal, class Add, class More>
int StrongPlayer::RunDeals(int maxDeals, Deal&& deal, Add&& add, More&& more) {
  return RunLeveledDeals(
      maxDeals, [&](int index, int&, DealValues& values) { deal(index, values); }, add, more);
}

template <class Deal, class Add, class More>
int StrongPlayer::RunLeveledDeals(int maxDeals, Deal&& deal, Add&& add, More&& more) {
  // Every deal of a batch starts from the level the batch began with; the levels the deals
  // reached are taken in the order of the deals. With threads, the batches of a group are
  // dealt at once from the group's level and then taken one by one as a single thread
  // would take them: a batch after a raised level is dealt again, and those after a stop
  // are dropped. So any thread count gives the same, and a group keeps every thread busy.
  struct alignas(64) Slot {
    // Slots are aligned to 64 bytes so that threads writing neighbouring results do not share a
    // cache line.
    DealValues values;
    int level;
  };
  std::array<Slot, kBatch * kMaxSearchThreads> slots{};
  std::array<int, kMaxSearchThreads> counts{};
  int level = 0;
  int deals = 0;
  while (more(deals)) {
    const int threads = ThreadsNow();
    const int group = std::clamp(threads, 1, kMaxSearchThreads);
    int batches = 0;
    int total = 0;
    for (int at = deals; batches < group; ++batches) {
      // Batches end at multiples of kBatch, which Comparison::Settled relies on. With maxDeals at
      // 20 they are 8, 8 and 4.
      int count = kBatch - at % kBatch;
      if (maxDeals > 0) {
        count = std::min(count, maxDeals - at);
      } else if (_options.thinkMs <= 0.0) {
        count = std::min(count, kUnbudgetedDeals - at);
      }
      // more has just allowed a deal, so the first batch must hold at least one or the outer loop
      // would not advance.
      if (batches == 0) count = std::max(count, 1);
      if (count <= 0) break;
      counts[static_cast<std::size_t>(batches)] = count;
      at += count;
      total += count;
    }
    const int first = deals;
    const int start = level;
    // Runs on any thread, so it writes only to its own slot and takes its level from start, not
    // from the shared level that is raised later.
    const std::function<void(int)> job = [&](int k) {
      Slot& slot = slots[static_cast<std::size_t>(k)];
      slot.values = {};
      slot.level = start;
      deal(first + k, slot.level, slot.values);
    };
    // Made on first need and sized for the most threads that may be asked for later, since the
    // count can grow between groups; Run is told how many to use.
    if (threads > 1 && !_pool)
      _pool = std::make_unique<SearchPool>(_options.threads > 0 ? _options.threads : kMaxSearchThreads);
    if (_pool) {
      _pool->Run(total, threads, job);
    } else {
      for (int k = 0; k < total; ++k) job(k);
    }
    int k = 0;
    for (int b = 0; b < batches; ++b) {
      // The first batch was approved by the loop condition. A later one is kept only if its
      // starting level still holds and more agrees after the batches before it; dropped deals get
      // the same indexes again in the next group.
      if (b > 0 && (level != start || !more(deals))) break;
      for (int j = 0; j < counts[static_cast<std::size_t>(b)]; ++j, ++k) {
        add(slots[static_cast<std::size_t>(k)].values);
        // Results are taken in deal order, whichever thread finished first, so sums and level come
        // out the same for any thread count.
        level = std::max(level, slots[static_cast<std::size_t>(k)].level);
      }
      deals += counts[static_cast<std::size_t>(b)];
    }
  }
  return deals;
}

// With the true deal given there are no hidden cards to deal again, so playouts choose directly on
// it.
int StrongPlayer::Resamples() const { return _options.trueDealt ? 0 : _options.tuning.ownResamples; }

std::uint64_t StrongPlayer::SeedFor(const SeatView& view) const {
  std::uint64_t h = Mix(_options.seed, static_cast<std::uint64_t>(view.Seat));
  h = Mix(h, static_cast<std::uint64_t>(static_cast<int>(view.Kingdom) + 2));
  for (const CardData& card : view.MyCards) h = Mix(h, static_cast<std::uint64_t>(card.CardNumber));
  for (const SeatEvent& event : view.Events) {
    // A pass is coded as 63, which no card number (0 to 51) reaches: seat 2 laying card 10 gives
    // 138, passing gives 191.
    h = Mix(h, static_cast<std::uint64_t>(event.Seat * 64 + (event.Card ? event.Card->CardNumber : 63)));
  }
  for (const KingdomType past : view.PastKingdoms) h = Mix(h, static_cast<std::uint64_t>(static_cast<int>(past) + 2));
  return h;
}

// Null means a pass. Otherwise the pointer leads into view.MyCards and is valid only as long as
// those cards are.
const CardData* StrongPlayer::ChooseCard(const SeatView& view) {
  Budget budget(_options, _options.maxDeals);
  const int card = BestCard(view, budget);
  if (card == kNoCard) return nullptr;
  for (const CardData& own : view.MyCards) {
    if (own.CardNumber == card) return &own;
  }
  TRIX_ASSERT(false && "the chosen card is in the seat's hand");
  return nullptr;
}

int StrongPlayer::BestCard(const SeatView& view, Budget& budget) {
  const Knowledge knowledge(view, _options.tuning, _options.trueDealt);
  Position open = knowledge.Open();
  const Mask legal = open.Legal();
  if (legal == 0) {
    budget.Forced();
    return kNoCard;
  }
  const Mask candidates = DistinctCards(open, legal, _options.tuning.trickApart);
  // No bit left after clearing the lowest means a single candidate, so nothing needs to be
  // searched.
  if ((candidates & (candidates - 1)) == 0) {
    budget.Forced();
    return Lowest(candidates);
  }
  std::array<int, 13> moves{};
  int count = 0;
  for (Mask rest = candidates; rest; rest &= rest - 1) moves[static_cast<std::size_t>(count++)] = Lowest(rest);

  const int me = knowledge.Me();
  Comparison comparison(count);
  // The budget is asked first; the early stop counts only when MayStopEarly allows it.
  auto more = [&](int deals) { return budget.More(deals) && !(budget.MayStopEarly() && comparison.Settled(deals)); };
  if (_options.tuning.dealStreams) {
    const std::uint64_t base = SeedFor(view);
    const int deals = RunLeveledDeals(
        budget.MaxDeals(),
        [&](int index, int& level, DealValues& values) {
          // Each deal has its own generator made from its index, so it gets the same cards on any
          // thread and in any order.
          Rng rng(Mix(base, static_cast<std::uint64_t>(index)));
          const Position dealt = knowledge.Sample(rng, level);
          const std::uint64_t playoutSeed = rng.Next();
          for (int m = 0; m < count; ++m) {
            Position p = dealt;
            p.Play(moves[static_cast<std::size_t>(m)]);
            // Every move starts its playout from the same seed, so differences in value come from
            // the move rather than from other random draws.
            Rng playout(playoutSeed);
            Playout(p, me, playout, Resamples(), _options.tuning.honestTricks);
            values[static_cast<std::size_t>(m)] = p.Value(me);
          }
        },
        [&](const DealValues& values) { comparison.Add(values); }, more);
    budget.Dealt(deals);
    return moves[static_cast<std::size_t>(comparison.Best())];
  }
  // Here one generator runs through all deals, so each depends on the draws before it and they
  // cannot be shared among threads.
  Rng rng(SeedFor(view));
  DealValues values{};
  int deals = 0;
  while (more(deals)) {
    const Position dealt = knowledge.Sample(rng);
    const std::uint64_t playoutSeed = rng.Next();
    for (int m = 0; m < count; ++m) {
      Position p = dealt;
      p.Play(moves[static_cast<std::size_t>(m)]);
      Rng playout(playoutSeed);
      Playout(p, me, playout, Resamples(), _options.tuning.honestTricks);
      values[static_cast<std::size_t>(m)] = p.Value(me);
    }
    comparison.Add(values);
    ++deals;
  }
  budget.Dealt(deals);
  return moves[static_cast<std::size_t>(comparison.Best())];
}

// Returns None when all contracts have been chosen and skips the search when one is left.
// Otherwise each candidate's mean is adjusted for what choosing it now costs later.
KingdomType StrongPlayer::ChooseContract(const SeatView& view) {
  Budget budget(_options, ContractDeals());
  std::vector<KingdomType> candidates;
  for (const KingdomType kingdom : AllKingdoms) {
    if (std::find(view.PastKingdoms.begin(), view.PastKingdoms.end(), kingdom) == view.PastKingdoms.end()) {
      candidates.push_back(kingdom);
    }
  }
  if (candidates.empty()) return KingdomType::None;
  if (candidates.size() == 1) {
    budget.Forced();
    return candidates.front();
  }
  const std::vector<double> means = ContractMeans(view, candidates, budget);
  unsigned left = 0;
  // Bit k stands for contract k. With all five left, taking contract 0 looks up index 30 (204.6)
  // and taking contract 1 index 29 (189.0), so contract 1 must have a mean over 15.6 higher to
  // win.
  for (const KingdomType kingdom : candidates) left |= 1u << KingdomSlot(kingdom);
  std::size_t best = 0;
  double bestScore = -1e18;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const std::size_t slot = KingdomSlot(candidates[c]);
    // What the rest of the round is worth after this choice, or (the first player) what
    // the contract is worth with an ordinary hand.
    const double score =
        means[c] + (_options.tuning.planRound ? kRoundValues[left & ~(1u << slot)] : -kBaselines[slot]);
    if (score > bestScore) {
      bestScore = score;
      best = c;
    }
  }
  if (_options.times) _options.times->contractEstimates.push_back(means[best]);
  return candidates[best];
}

// The plain means, without the adjustment ChooseContract adds for the rest of the round.
std::vector<double> StrongPlayer::ContractValues(const SeatView& view, std::span<const KingdomType> contracts) {
  Budget budget(_options, ContractDeals());
  return ContractMeans(view, contracts, budget);
}

std::vector<double> StrongPlayer::ContractMeans(const SeatView& view, std::span<const KingdomType> candidates,
                                                Budget& budget) {
  const int me = view.Seat & 3;
  Position start;
  for (const CardData& card : view.MyCards) start.hand[static_cast<std::size_t>(me)] |= Bit(card.CardNumber);
  start.dealt[static_cast<std::size_t>(me)] = start.hand[static_cast<std::size_t>(me)];
  // The chooser is set to lead the first trick.
  start.turn = me;
  start.leader = me;
  const Mask unseen = kAllCards & ~start.hand[static_cast<std::size_t>(me)];

  std::vector<double> totals(candidates.size(), 0.0);
  // The contracts played out on one deal of the others' hands.
  auto play = [&](Rng& rng, auto&& value) {
    const Position dealt =
        _options.trueDealt ? TrueDeal(start, *_options.trueDealt) : RandomDeal(start, me, unseen, rng);
    const std::uint64_t playoutSeed = rng.Next();
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      Position p = dealt;
      p.kingdom = candidates[c];
      // The others double all they may; our own doubling is weighed when it comes.
      p.doubled = PenaltyCards(p.kingdom) & ~p.hand[static_cast<std::size_t>(me)];
      Rng playout(playoutSeed);
      Playout(p, me, playout, Resamples(), _options.tuning.honestTricks);
      value(c, p.Value(me));
    }
  };
  int deals = 0;
  if (_options.tuning.dealStreams) {
    const std::uint64_t base = SeedFor(view);
    deals = RunDeals(
        budget.MaxDeals(),
        [&](int index, DealValues& values) {
          Rng rng(Mix(base, static_cast<std::uint64_t>(index)));
          play(rng, [&](std::size_t c, double v) { values[c] = v; });
        },
        [&](const DealValues& values) {
          for (std::size_t c = 0; c < candidates.size(); ++c) totals[c] += values[c];
        },
        [&](int done) { return budget.More(done); });
  } else {
    Rng rng(SeedFor(view));
    while (budget.More(deals)) {
      play(rng, [&](std::size_t c, double v) { totals[c] += v; });
      ++deals;
    }
  }
  budget.Dealt(deals);
  for (double& total : totals) total /= std::max(deals, 1);
  return totals;
}

// Tries every subset of the cards that may be doubled. With two cards, option 0 doubles none, 1
// the first, 2 the second and 3 both.
std::vector<int> StrongPlayer::ChooseDoubles(const SeatView& view, std::span<const CardData> possible) {
  Budget budget(_options, _options.maxDeals);
  std::vector<int> cards;
  for (const CardData& card : possible) cards.push_back(card.CardNumber);
  if (cards.empty()) {
    budget.Forced();
    return cards;
  }
  const int me = view.Seat & 3;
  SeatView before = view;
  // The decision is made before any card is played, so the sampling must start without events.
  before.Events.clear();
  const Knowledge knowledge(before, _options.tuning, _options.trueDealt, false);
  Position open = knowledge.Open();
  // open serves only to carry the first seat to the sampled deals; when FirstSeat is negative the
  // seat itself is taken.
  open.turn = open.leader = view.FirstSeat >= 0 ? view.FirstSeat & 3 : me;

  const int options = 1 << cards.size();
  std::vector<double> totals(static_cast<std::size_t>(options), 0.0);
  // The others are assumed to double all they can, as in ContractMeans.
  const Mask othersPenalty = PenaltyCards(view.Kingdom) & ~knowledge.MyHand();
  // Every choice of doubles played out on one deal.
  auto play = [&](Rng& rng, int& level, auto&& value) {
    Position dealt = knowledge.Sample(rng, level);
    dealt.turn = dealt.leader = open.turn;
    const std::uint64_t playoutSeed = rng.Next();
    for (int option = 0; option < options; ++option) {
      Position p = dealt;
      p.doubled |= othersPenalty;
      for (std::size_t k = 0; k < cards.size(); ++k) {
        if (option & (1 << k)) p.doubled |= Bit(cards[k]);
      }
      Rng playout(playoutSeed);
      Playout(p, me, playout, Resamples(), _options.tuning.honestTricks);
      value(static_cast<std::size_t>(option), p.Value(me));
    }
  };
  // A deal's values must fit one slot: 16 entries hold the subsets of up to four cards. With more
  // cards the loop below adds straight into totals.
  if (_options.tuning.dealStreams && options <= static_cast<int>(std::tuple_size_v<DealValues>)) {
    const std::uint64_t base = SeedFor(view);
    RunLeveledDeals(
        budget.MaxDeals(),
        [&](int index, int& level, DealValues& values) {
          Rng rng(Mix(base, static_cast<std::uint64_t>(index)));
          play(rng, level, [&](std::size_t option, double v) { values[option] = v; });
        },
        [&](const DealValues& values) {
          for (std::size_t option = 0; option < totals.size(); ++option) totals[option] += values[option];
        },
        [&](int done) { return budget.More(done); });
  } else {
    Rng rng(SeedFor(view));
    // The level Sample reaches is carried from deal to deal here, not from batch to batch.
    int level = 0;
    for (int deals = 0; budget.More(deals); ++deals) {
      play(rng, level, [&](std::size_t option, double v) { totals[option] += v; });
    }
  }
  // Starts from doubling everything and goes down, replacing only on a strictly higher total, so a
  // tie keeps the higher option. Totals of 5, 7, 7 and 3 give option 2: the second card alone.
  int best = options - 1;
  for (int option = options - 1; option >= 0; --option) {
    if (totals[static_cast<std::size_t>(option)] > totals[static_cast<std::size_t>(best)]) best = option;
  }
  std::vector<int> chosen;
  for (std::size_t k = 0; k < cards.size(); ++k) {
    if (best & (1 << k)) chosen.push_back(cards[k]);
  }
  return chosen;
}

} // namespace trix::ai

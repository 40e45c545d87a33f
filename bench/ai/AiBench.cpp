// What the strong player's decisions spend their time on: one playout of a whole
// contract, one deal of the unseen cards, and a decision of a fixed number of deals; and
// what its search threads buy: the wall time of a decision of fixed deals, and the deals a
// decision of fixed time gets, on 1 to 4 threads. Run these under taskset on idle cores.
#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "ai/Knowledge.h"
#include "ai/Position.h"
#include "ai/StrongPlayer.h"
#include "rules/CardManager.h"
#include "rules/SeatView.h"

namespace {

using trix::KingdomType;
using trix::ai::Bit;
using trix::ai::Position;
using trix::ai::Rng;

Position Deal(KingdomType kingdom, std::int16_t seed) {
  trix::CardManager deck;
  deck.Initialize(seed);
  Position p;
  p.kingdom = kingdom;
  for (const trix::CardData& card : deck.Cards()) {
    p.hand[static_cast<std::size_t>(card.PlayerIndex)] |= Bit(card.CardNumber);
  }
  p.dealt = p.hand;
  return p;
}

// One whole contract from the deal: the strong seat by its own policy, the rest as the built-in player.
void BM_Playout(benchmark::State& state) {
  const auto kingdom = static_cast<KingdomType>(state.range(0));
  std::vector<Position> deals;
  for (int s = 0; s < 64; ++s) deals.push_back(Deal(kingdom, static_cast<std::int16_t>(s)));
  Rng rng(1);
  std::size_t k = 0;
  for (auto _ : state) {
    Position p = deals[k++ % deals.size()];
    trix::ai::Playout(p, 0, rng);
    benchmark::DoNotOptimize(p.score);
  }
}
BENCHMARK(BM_Playout)->DenseRange(0, 4)->ArgName("kingdom");

// A view after the first trick of a Latches deal, seat 0 to lead the second... or follow.
trix::SeatView MidContract(int tricks) {
  trix::CardManager deck;
  deck.Initialize(77);
  Position p = Deal(KingdomType::Latches, 77);
  Rng rng(3);
  std::vector<trix::SeatEvent> events;
  while (static_cast<int>(events.size()) < tricks * 4 || p.turn != 0) {
    const int card = trix::ai::HeuristicCard(p, rng);
    const int seat = p.turn;
    p.Play(card);
    trix::CardData data = trix::CardData::FromNumber(card);
    data.PlayerIndex = seat;
    data.IsAvailable = false;
    events.push_back({seat, data});
    for (trix::CardData& c : deck.Cards()) {
      if (c.CardNumber == card) c.IsAvailable = false;
    }
  }
  return trix::MakeSeatView(0, deck.Cards(), KingdomType::Latches, events, {}, std::vector<KingdomType>{}, p.trickCount,
                            0);
}

// One deal of the unseen cards agreeing with what seat 0 saw, checked against the record.
void BM_SampleUnseen(benchmark::State& state) {
  const trix::SeatView view = MidContract(static_cast<int>(state.range(0)));
  const trix::ai::Knowledge knowledge(view);
  Rng rng(5);
  for (auto _ : state) benchmark::DoNotOptimize(knowledge.Sample(rng));
}
BENCHMARK(BM_SampleUnseen)->Arg(1)->Arg(4)->Arg(8)->ArgName("tricks");

// A whole card decision of 200 deals.
void BM_Decision200Deals(benchmark::State& state) {
  const trix::SeatView view = MidContract(static_cast<int>(state.range(0)));
  trix::ai::StrongPlayer player({.thinkMs = 0.0, .maxDeals = 200, .seed = 1});
  for (auto _ : state) benchmark::DoNotOptimize(player.ChooseCard(view));
}
BENCHMARK(BM_Decision200Deals)->Arg(1)->Arg(4)->Arg(8)->ArgName("tricks")->Unit(benchmark::kMillisecond);

// The same decision of 256 deals (after four tricks) on 1, 2 or 4 threads: wall time.
void BM_DecisionThreads(benchmark::State& state) {
  const trix::SeatView view = MidContract(4);
  trix::ai::StrongPlayer player(
      {.thinkMs = 0.0, .maxDeals = 256, .seed = 1, .threads = static_cast<int>(state.range(0))});
  for (auto _ : state) benchmark::DoNotOptimize(player.ChooseCard(view));
}
BENCHMARK(BM_DecisionThreads)->Arg(1)->Arg(2)->Arg(4)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);

// The deals searched per decision, over the decisions timed.
double MeanDeals(const trix::ai::DecisionTimes& times) {
  double deals = 0.0;
  for (const int d : times.deals) deals += d;
  return times.deals.empty() ? 0.0 : deals / static_cast<double>(times.deals.size());
}

// A decision of 10 ms (after one trick: clear at once; after four: uses the time): the
// deals it searched, per decision.
void BM_DealsInBudget(benchmark::State& state) {
  const trix::SeatView view = MidContract(static_cast<int>(state.range(1)));
  trix::ai::DecisionTimes times;
  trix::ai::StrongPlayer player(
      {.thinkMs = 12.5, .seed = 1, .times = &times, .threads = static_cast<int>(state.range(0))});
  for (auto _ : state) benchmark::DoNotOptimize(player.ChooseCard(view));
  state.counters["deals"] = MeanDeals(times);
}
// A contract choice of the first contract of a round at Hard's 50 ms, on 1 or 4 threads:
// the deals it played out (each all five contracts).
void BM_ContractChoice(benchmark::State& state) {
  trix::CardManager deck;
  deck.Initialize(31);
  const trix::SeatView view =
      trix::MakeSeatView(0, deck.Cards(), KingdomType::None, {}, {}, std::vector<KingdomType>{KingdomType::None}, 0, 0);
  trix::ai::DecisionTimes times;
  trix::ai::StrongPlayer player(
      {.thinkMs = 50.0, .seed = 1, .times = &times, .threads = static_cast<int>(state.range(0))});
  for (auto _ : state) benchmark::DoNotOptimize(player.ChooseContract(view));
  state.counters["deals"] = MeanDeals(times);
}
BENCHMARK(BM_ContractChoice)->Arg(1)->Arg(4)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_DealsInBudget)
    ->ArgsProduct({{1, 2, 4}, {1, 4}})
    ->ArgNames({"threads", "tricks"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

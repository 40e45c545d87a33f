// Deal cost against its hashing floor, and the cost of one computer decision.
#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <xxhash.h>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "rules/CardManager.h"
#include "rules/GameUtils.h"
#include "rules/TrixLogic.h"
#include "rules/XXHash.h"

namespace {

using trix::CardData;
using trix::CardManager;
using trix::KingdomType;
using trix::TrixLogic;

void SilenceLog() {
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
}

void BM_DealInitialize(benchmark::State& state) {
  CardManager deck;
  std::int16_t seed = 0;
  for (auto _ : state) {
    deck.Initialize(seed);
    benchmark::DoNotOptimize(deck.Cards().data());
    seed = static_cast<std::int16_t>((seed + 1) % 32767);
  }
}
BENCHMARK(BM_DealInitialize);

// The floor: the 51 XXH32 calls a deal needs, nothing else.
void BM_DealHashFloor(benchmark::State& state) {
  std::uint32_t seed = 0;
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (std::int32_t counter = 1; counter <= 51; ++counter) sum += XXH32(&counter, sizeof counter, seed);
    benchmark::DoNotOptimize(sum);
    seed = (seed + 1) % 32767;
  }
}
BENCHMARK(BM_DealHashFloor);

// The parts of a deal, to see where its time goes.
void BM_DealCreateCards(benchmark::State& state) {
  CardManager deck;
  for (auto _ : state) {
    deck.CreateCards();
    benchmark::DoNotOptimize(deck.Cards().data());
  }
}
BENCHMARK(BM_DealCreateCards);

void BM_DealShuffle(benchmark::State& state) {
  CardManager deck;
  std::int16_t seed = 0;
  for (auto _ : state) {
    deck.Shuffle(seed);
    benchmark::DoNotOptimize(deck.Cards().data());
    seed = static_cast<std::int16_t>((seed + 1) % 32767);
  }
}
BENCHMARK(BM_DealShuffle);

void BM_DealSortPerPlayer(benchmark::State& state) {
  CardManager deck;
  deck.CreateCards();
  deck.Shuffle(7);
  std::array<CardData, 52> shuffled;
  std::copy(deck.Cards().begin(), deck.Cards().end(), shuffled.begin());
  state.SetLabel("with restoring the shuffled deck (about one CreateCards)");
  for (auto _ : state) {
    std::copy(shuffled.begin(), shuffled.end(), deck.Cards().begin());
    deck.SortPerPlayer();
    benchmark::DoNotOptimize(deck.Cards().data());
  }
}
BENCHMARK(BM_DealSortPerPlayer);

// A position in the middle of a contract: the seat to play, its hand, the ground and the lead.
struct Position {
  std::vector<CardData*> ground;
  std::array<CardData*, 13> hand;
  CardData* lead = nullptr;
};

// Plays a deal with the computer at every seat until `cards` cards are down, then returns
// the next seat's position (in the trick contracts: two cards into a trick).
struct Game {
  CardManager deck;
  TrixLogic logic{deck};
  std::vector<CardData*> played; // most recent first

  Position PlayUntil(KingdomType contract, int cards, std::int16_t seed) {
    engine::Random::InitState(static_cast<std::uint64_t>(seed));
    deck.Initialize(seed);
    logic.KingdomType = contract;
    played.clear();
    int seat = logic.GetFirstPlayerIndex();
    int inTrick = 0;
    const bool trix = contract == KingdomType::Trix;
    for (int turn = 0; static_cast<int>(played.size()) < cards && turn < 400; ++turn) {
      Position here = At(seat, inTrick, trix);
      CardData* card = logic.GetAINextCard(here.ground, here.hand, here.lead);
      if (card) {
        card->IsAvailable = false;
        played.insert(played.begin(), card);
        if (++inTrick == 4) {
          inTrick = 0;
          if (!trix) {
            std::vector<CardData*> trick(played.begin(), played.begin() + 4);
            seat = logic.DoRoundLogic(trick, trick[3])[0].LatcheIndex;
            continue;
          }
        }
      }
      seat = (seat + 1) % 4;
    }
    return At(seat, inTrick, trix);
  }

  Position At(int seat, int inTrick, bool trix) {
    Position position;
    position.hand = deck.GetPlayerCards(seat);
    if (trix) {
      position.ground = played;
    } else {
      position.ground.assign(played.begin(), played.begin() + inTrick);
    }
    if (!position.ground.empty()) position.lead = position.ground.back();
    return position;
  }
};

struct Scenario {
  KingdomType contract;
  int cardsDown;
};

// Mid-contract positions: following in each trick contract, leading, and a half-laid Trix layout.
const Scenario kScenarios[] = {
    {KingdomType::Latches, 22}, {KingdomType::King_Of_Hearts, 18}, {KingdomType::Queens, 26},
    {KingdomType::Diamond, 14}, {KingdomType::Latches, 24},        {KingdomType::Trix, 24},
};

void BM_GetAINextCard(benchmark::State& state) {
  SilenceLog();
  const Scenario& scenario = kScenarios[state.range(0)];
  Game game;
  const Position position = game.PlayUntil(scenario.contract, scenario.cardsDown, 11);
  state.SetLabel(trix::ToString(scenario.contract) + (position.lead ? " follow" : " lead") + ", " +
                 std::to_string(position.ground.size()) + " on the ground");
  for (auto _ : state) {
    benchmark::DoNotOptimize(game.logic.GetAINextCard(position.ground, position.hand, position.lead));
  }
  engine::Debug::SetSink({});
}
BENCHMARK(BM_GetAINextCard)->DenseRange(0, std::size(kScenarios) - 1);

void BM_GetHighLightedCards(benchmark::State& state) {
  const Scenario& scenario = kScenarios[state.range(0)];
  SilenceLog();
  Game game;
  const Position position = game.PlayUntil(scenario.contract, scenario.cardsDown, 11);
  engine::Debug::SetSink({});
  state.SetLabel(trix::ToString(scenario.contract) + (position.lead ? " follow" : " lead") + ", " +
                 std::to_string(position.ground.size()) + " on the ground");
  std::vector<CardData*> offered;
  offered.reserve(13);
  for (auto _ : state) {
    game.logic.GetHighLightedCards(position.ground, position.hand, position.lead, offered);
    benchmark::DoNotOptimize(offered.data());
  }
}
BENCHMARK(BM_GetHighLightedCards)->DenseRange(0, std::size(kScenarios) - 1);

// The computer's contract choice: a fresh round (the first rule decides) and a late one
// (most rules are spent, so it often ends in the random draw among what is left).
void BM_DetermineKingdoms(benchmark::State& state) {
  SilenceLog();
  const std::vector<KingdomType> past =
      state.range(0) == 0 ? std::vector<KingdomType>{KingdomType::None}
                          : std::vector<KingdomType>{KingdomType::None, KingdomType::Latches,
                                                     KingdomType::King_Of_Hearts, KingdomType::Queens};
  CardManager deck;
  deck.Initialize(21);
  TrixLogic logic{deck};
  const auto hand = deck.GetPlayerCards(1);
  state.SetLabel(state.range(0) == 0 ? "fresh round" : "three contracts chosen");
  for (auto _ : state) {
    benchmark::DoNotOptimize(logic.DetermineKingdoms(hand, past));
  }
  engine::Debug::SetSink({});
}
BENCHMARK(BM_DetermineKingdoms)->DenseRange(0, 1);

} // namespace

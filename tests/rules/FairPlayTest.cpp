// Computer seats play by the rules a person plays by: over many seeded contracts, every
// seat deciding through the seat interface follows suit whenever it can, passes only
// when nothing fits, and plays only cards the table would accept from a person.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "rules/CardManager.h"
#include "rules/HeuristicPlayer.h"
#include "rules/SeatView.h"
#include "rules/TrixLogic.h"

namespace trix {
namespace {

using K = KingdomType;

std::string Describe(int seed, K kingdom, int seat, const CardData& card, const std::vector<CardData*>& trick,
                     const std::array<CardData*, 13>& hand) {
  std::ostringstream out;
  out << "deal " << seed << ", " << ToString(kingdom) << ", seat " << seat << " played " << card << " on";
  for (const CardData* c : trick) out << ' ' << *c;
  out << " holding";
  for (const CardData* c : hand) {
    if (c->IsAvailable || c == &card) out << ' ' << *c;
  }
  return out.str();
}

// Plays one contract of the deal to its end, every seat by the built-in player; returns the
// number of cards played. Fails the test at the first card a person could not have played.
int PlayContract(int seed, K kingdom, bool doubled) {
  CardManager deck;
  deck.Initialize(static_cast<std::int16_t>(seed));
  TrixLogic rules(deck);
  rules.KingdomType = kingdom;
  if (doubled) {
    for (CardData& card : deck.Cards()) card.IsDoubled = rules.IsVIPCard(&card);
  }
  HeuristicPlayer player;
  std::vector<SeatEvent> events;
  std::vector<CardData*> played; // most recent first
  int trickCards = 0;
  const int first = seed % 4;
  int turn = first;
  for (int step = 0; step < 400; ++step) {
    const std::array<CardData*, 13> hand = deck.GetPlayerCards(turn);
    std::vector<CardData*> ground(played.begin(), played.begin() + (kingdom == K::Trix ? played.size() : trickCards));
    CardData* lead = ground.empty() ? nullptr : ground.back();
    const std::vector<CardData*> legal = rules.GetHighLightedCards(ground, hand, lead);
    const SeatView view = MakeSeatView(turn, deck.Cards(), kingdom, events, {}, {}, trickCards, first);
    const CardData* choice = player.ChooseCard(view);
    if (!choice) {
      EXPECT_TRUE(legal.empty()) << "deal " << seed << ", " << ToString(kingdom) << ": seat " << turn
                                 << " passed with a card to play";
      if (!legal.empty()) return -1;
      events.push_back({turn, std::nullopt});
      turn = (turn + 1) % 4;
      continue;
    }
    CardData* card = nullptr;
    for (CardData* own : hand) {
      if (own->CardNumber == choice->CardNumber) card = own;
    }
    if (!card || !card->IsAvailable) {
      ADD_FAILURE() << "deal " << seed << ": seat " << turn << " chose a card it does not hold";
      return -1;
    }
    // Following suit, checked on its own terms rather than through the rules' list.
    if (lead && kingdom != K::Trix && card->CardType != lead->CardType) {
      const bool holdsLeadSuit = std::any_of(hand.begin(), hand.end(), [&](const CardData* own) {
        return own->IsAvailable && own->CardType == lead->CardType;
      });
      if (holdsLeadSuit) {
        ADD_FAILURE() << "does not follow suit: " << Describe(seed, kingdom, turn, *card, ground, hand);
        return -1;
      }
    }
    if (std::find(legal.begin(), legal.end(), card) == legal.end()) {
      ADD_FAILURE() << "illegal card: " << Describe(seed, kingdom, turn, *card, ground, hand);
      return -1;
    }
    card->IsAvailable = false;
    events.push_back({turn, *card});
    played.insert(played.begin(), card);
    turn = (turn + 1) % 4;
    if (kingdom == K::Trix) {
      if (played.size() == 52) return 52;
      continue;
    }
    if (++trickCards < 4) continue;
    trickCards = 0;
    std::vector<CardData*> trick(played.begin(), played.begin() + 4);
    turn = rules.GetHighestPlayedCard(trick, trick.back())->PlayerIndex;
    if (rules.IsShouldEndGame()) return static_cast<int>(played.size());
  }
  ADD_FAILURE() << "deal " << seed << ", " << ToString(kingdom) << " never ended";
  return -1;
}

TEST(FairPlayTest, ComputerSeatsFollowSuitInEverySeededContract) {
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  engine::Random::InitState(3);
  int cards = 0;
  // Doubled penalty cards are what draw the heuristics off suit: half the deals double.
  for (int seed = 0; seed < 400 && !::testing::Test::HasFailure(); ++seed) {
    for (K kingdom : AllKingdoms) cards += PlayContract(seed * 81 % 32767, kingdom, seed % 2 == 0);
  }
  engine::Debug::SetSink({});
  EXPECT_GT(cards, 400 * 5 * 13);
}

} // namespace
} // namespace trix

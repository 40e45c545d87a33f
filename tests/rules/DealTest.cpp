// Cards and the seeded deal: known hands for known seeds, the hash and its seed, drawing and
// reducing, card texts, and handing the deck to the table's cards.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "rules/CardData.h"
#include "rules/CardManager.h"
#include "rules/GameConstatnts.h"
#include "rules/GameUtils.h"
#include "rules/TrixLogic.h"
#include "rules/XXHash.h"

namespace trix {
namespace {

// The deck is one row of 52 cards in which seat s owns the 13 places from 13 * s, and HandNumbers
// reads one such block. The tests compare whole deals with recorded hands, then check the parts
// beneath them: the hash, the reduction to a range, the draw and the shuffle. Draws are counted in
// GameConstatnts::RandomIndex, which all decks share and each shuffle restarts, so a test must
// read it before the next deal overwrites it.
std::vector<int> HandNumbers(const CardManager& deck, int seat) {
  std::vector<int> numbers;
  for (int k = 0; k < 13; ++k) numbers.push_back(deck.Cards()[static_cast<std::size_t>(seat * 13 + k)].CardNumber);
  return numbers;
}

struct KnownDeal {
  std::int16_t seed;
  std::array<std::vector<int>, 4> hands; // empty: not checked
  // The seven of hearts has number 13 * 1 + 7 - 2 = 18, which for seed 0 is in the last hand, seat
  // 3.
  int sevenOfHeartsSeat;
};

const KnownDeal kKnownDeals[] = {
    {0,
     {{{7, 8, 12, 16, 24, 25, 29, 30, 38, 41, 47, 50, 51},
       {3, 4, 17, 20, 22, 26, 28, 31, 32, 42, 45, 46, 48},
       {10, 14, 15, 19, 21, 27, 33, 34, 36, 39, 40, 43, 44},
       {0, 1, 2, 5, 6, 9, 11, 13, 18, 23, 35, 37, 49}}},
     3},
    {1, {{{3, 4, 13, 16, 28, 34, 39, 40, 41, 45, 47, 49, 51}, {}, {}, {}}}, 2},
};

TEST(Deal, KnownSeedsDealKnownHandsInSortedNumberedOrder) {
  for (const KnownDeal& known : kKnownDeals) {
    SCOPED_TRACE(known.seed);
    CardManager deck;
    deck.Initialize(known.seed);
    for (int seat = 0; seat < 4; ++seat) {
      if (!known.hands[static_cast<std::size_t>(seat)].empty()) {
        EXPECT_EQ(HandNumbers(deck, seat), known.hands[static_cast<std::size_t>(seat)]) << "seat " << seat;
      }
    }
    for (int a = 0; a < 52; ++a) {
      const CardData& card = deck.Cards()[static_cast<std::size_t>(a)];
      EXPECT_EQ(card.PlayerIndex, a / 13);
      EXPECT_EQ(card.CardIndex, a % 13);
      // Number 18 gives 18 % 13 + 2 = 7 here and 18 / 13 = 1, hearts, on the next line.
      EXPECT_EQ(card.CardPrintedNumber, card.CardNumber % 13 + 2);
      EXPECT_EQ(static_cast<int>(card.CardType), card.CardNumber / 13);
      EXPECT_TRUE(card.IsAvailable);
      EXPECT_FALSE(card.IsDoubled);
    }
    EXPECT_EQ(TrixLogic(deck).GetFirstPlayerIndex(), known.sevenOfHeartsSeat);
  }
}

TEST(Deal, ShuffleRestartsItsStateSoTheSameSeedDealsTheSameAgain) {
  CardManager first;
  CardManager second;
  first.Initialize(1234);
  EXPECT_EQ(GameConstatnts::RandomIndex, 51); // one draw per place but the first
  // Leaves the shared counter at 51. Were it not restarted, the next deal would hash other counter
  // values and come out different.
  second.Initialize(999);
  second.Initialize(1234);
  EXPECT_EQ(GameConstatnts::RandomIndex, 51);
  for (int a = 0; a < 52; ++a) {
    EXPECT_EQ(first.Cards()[static_cast<std::size_t>(a)].CardNumber,
              second.Cards()[static_cast<std::size_t>(a)].CardNumber);
  }
}

TEST(Deal, InitializeDealsAsCreateShuffleAndSortInTurnForEverySeed) {
  CardManager fast;
  CardManager stepwise;
  // The loop counter is an int because a 16-bit one could never pass 32767 to end the loop.
  for (int seed = -32768; seed <= 32767; ++seed) {
    const auto random = static_cast<std::int16_t>(seed);
    fast.Initialize(random);
    // Kept aside because the stepwise deal below writes the same shared counter.
    const auto fastCounter = GameConstatnts::RandomIndex;
    // The deck is reused for every seed, so it has to return to its unshuffled order first; the
    // shuffle permutes whatever order it finds.
    stepwise.CreateCards();
    stepwise.Shuffle(random);
    stepwise.SortPerPlayer();
    ASSERT_EQ(fastCounter, GameConstatnts::RandomIndex);
    for (std::size_t a = 0; a < 52; ++a) {
      const CardData& x = fast.Cards()[a];
      const CardData& y = stepwise.Cards()[a];
      ASSERT_TRUE(x.CardNumber == y.CardNumber && x.CardPrintedNumber == y.CardPrintedNumber &&
                  x.CardType == y.CardType && x.PlayerIndex == y.PlayerIndex && x.CardIndex == y.CardIndex &&
                  x.IsAvailable == y.IsAvailable && x.IsDoubled == y.IsDoubled)
          << "seed " << seed << " position " << a;
    }
  }
}

TEST(Deal, RemainderEqualsTheUnsignedModuloForEveryLength) {
  std::vector<std::uint32_t> hashes = {0,           1,           2,           51,          52,         53,
                                       0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  std::uint32_t mix = 0x9E3779B9u;
  // Unsigned arithmetic wraps, so this gives the same 2000 widely spread values on every run.
  for (int k = 0; k < 2000; ++k) hashes.push_back(mix = mix * 1664525u + 1013904223u);
  for (std::uint32_t length = 0; length <= 64; ++length) {
    // The second base reaches the top of the 32-bit range; at length 64 it wraps to 0, and base -
    // 1 then becomes 0xFFFFFFFF.
    for (std::uint32_t base : {length * 1000u, length * 0x4000000u}) {
      // A reduction that is off by one fails next to a multiple first: for length 52, the values
      // 51999, 52000 and 52001 must give 51, 0 and 1.
      for (std::uint32_t near : {base - 1, base, base + 1}) hashes.push_back(near); // around multiples
    }
    for (std::uint32_t hash : hashes) {
      // Length 0 is tested separately because % by zero is undefined; Remainder must answer 0
      // there.
      ASSERT_EQ(GameUtils::Remainder(hash, length), length == 0 ? 0u : hash % length) << hash << " mod " << length;
    }
  }
}

// The shuffle walks a plain list of card numbers, driven by the given hash.
std::vector<int> ShuffledNumbers(const HashFunction& hash) {
  std::vector<int> numbers(52);
  for (int n = 0; n < 52; ++n) numbers[static_cast<std::size_t>(n)] = n;
  // A local counter starting at zero, as after a restart, so the shared one stays untouched.
  std::int16_t counter = 0;
  GameUtils::Shuffle(numbers, hash, counter);
  return numbers;
}

TEST(Deal, NegativeSeedIsSignWidenedBeforeHashing) {
  CardManager deck;
  deck.CreateCards();
  // No sort follows, so the cards remain in raw shuffle order and can be compared place by place.
  deck.Shuffle(-1);
  std::vector<int> dealt;
  for (const CardData& card : deck.Cards()) dealt.push_back(card.CardNumber);
  EXPECT_EQ(dealt, ShuffledNumbers(XXHash(-1)));     // seed 0xFFFFFFFF
  EXPECT_NE(dealt, ShuffledNumbers(XXHash(0xFFFF))); // not the zero-extended 16 bits
}

// Records what it is asked and answers a fixed value.
class FixedHash : public HashFunction {
 public:
  explicit FixedHash(std::uint32_t value) : _value(value) {}
  std::uint32_t GetHash(std::span<const std::int32_t> data) const override {
    // Copied because the span only borrows the caller's values, which may be gone when the test
    // looks.
    asked.assign(data.begin(), data.end());
    return _value;
  }
  using HashFunction::GetHash;
  mutable std::vector<std::int32_t> asked;

 private:
  std::uint32_t _value;
};

TEST(Deal, NextAdvancesTheCounterFirstAndReducesUnsigned) {
  struct Case {
    std::uint32_t hash;
    std::int16_t counterBefore;
    std::uint32_t start, length;
    std::int16_t counterAfter;
    std::int32_t draw;
  };
  // 2^31 % 52 is 24, where a signed remainder would give -24. In the third case 0xFFFFFFFF % 7 is
  // 3, so the draw is 10 + 3 = 13.
  const Case cases[] = {
      {7, 0, 0, 52, 1, 7},                          // first draw after a reset hashes 1
      {0x80000000u, 4, 0, 52, 5, 0x80000000u % 52}, // 2^31 stays positive
      {0xFFFFFFFFu, 9, 10, 7, 10, 10 + 0xFFFFFFFFu % 7},
      {3, 32767, 0, 52, -32768, 3}, // 16-bit wrap
      {3, -1, 0, 52, 0, 3},
      {5, 0, 4, 0, 1, 4}, // an empty range gives its start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counterBefore);
    FixedHash hash(c.hash);
    std::int16_t counter = c.counterBefore;
    EXPECT_EQ(GameUtils::Next(hash, c.start, c.length, counter), c.draw);
    EXPECT_EQ(counter, c.counterAfter);
    // The base single-value form hashes a one-element array of the sign-widened counter.
    EXPECT_EQ(hash.asked, std::vector<std::int32_t>{c.counterAfter});
  }
}

TEST(Deal, XXHashSingleValueEqualsOneElementArrayAndSeedIsBitForBit) {
  // As 32 unsigned bits, -2 reads 0xFFFFFFFE; the seed is reinterpreted, not clamped or rejected.
  const XXHash hash(-2);
  EXPECT_EQ(hash.Seed(), 0xFFFFFFFEu);
  for (std::int32_t value : {0, 1, -1, 32767, -32768, 123456789}) {
    const std::int32_t one[1] = {value};
    EXPECT_EQ(hash.GetHash(value), hash.GetHash(std::span<const std::int32_t>(one))) << value;
  }
  // Standard XXH32 reference value: empty input, seed 0.
  EXPECT_EQ(XXHash(0).GetHash(std::span<const std::int32_t>()), 0x02CC5D05u);
}

TEST(Deal, XXHashOfFourByteInputsWithSeeds) {
  // The first: xxHash's own self-test buffer (bytes 00 52 92 9B), seeds 0 and PRIME32_1. The
  // rest: an independent XXH32 that reproduces xxHash's published 1-, 14- and 222-byte vectors.
  struct Case {
    std::int32_t value;
    std::int32_t seed;
    std::uint32_t hash;
  };
  // The value 0x9B925200 has its lowest byte first in the hashed input, which gives the bytes 00
  // 52 92 9B.
  const Case cases[] = {
      {static_cast<std::int32_t>(0x9B925200u), 0, 0xA9DE7CE9u},
      {static_cast<std::int32_t>(0x9B925200u), static_cast<std::int32_t>(0x9E3779B1u), 0x2BAAFE83u},
      {0, 1, 0x77F498C8u},
      {1, 1, 0xEA951E9Au},
      {32767, static_cast<std::int32_t>(0x9E3779B1u), 0x58546150u},
      {-1, -1, 0x20E3FB57u},
      {123456789, 42, 0xA77BD4E9u},
      {-32768, -2, 0x82746371u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " seed " + std::to_string(c.seed));
    const std::int32_t one[1] = {c.value};
    EXPECT_EQ(XXHash(c.seed).GetHash(c.value), c.hash);
    EXPECT_EQ(XXHash(c.seed).GetHash(std::span<const std::int32_t>(one)), c.hash);
  }
}

TEST(Deal, CardTextForms) {
  struct Case {
    int suit, rank;
    const char* text;
  };
  // A suit outside 0 to 3 replaces the whole text, so the rank is dropped too.
  const Case cases[] = {{0, 14, "S14"}, {2, 2, "D2"},     {1, 13, "H13"},
                        {3, 14, "T14"}, {4, 5, "Unkown"}, {-1, 5, "Unkown"}};
  for (const Case& c : cases) {
    CardData card;
    card.CardType = static_cast<CardType>(c.suit);
    card.CardPrintedNumber = c.rank;
    EXPECT_EQ(card.ToString(), c.text);
  }
}

TEST(Deal, GetCardFindsEverySuitAndRankOfAFullDeckAndNothingElse) {
  CardManager deck;
  deck.Initialize(77);
  for (int suit = 0; suit < 4; ++suit) {
    for (int rank = 2; rank <= 14; ++rank) {
      const CardData* card = deck.GetCard(static_cast<CardType>(suit), rank);
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(card->CardNumber, 13 * suit + rank - 2);
    }
  }
  // By the number formula rank 1 of hearts would be 13 + 1 - 2 = 12, the ace of spades, and rank
  // 15 would be 26, the two of diamonds. The lookup must not slide into a neighbouring suit.
  EXPECT_EQ(deck.GetCard(CardType::Hearts, 1), nullptr);
  EXPECT_EQ(deck.GetCard(CardType::Hearts, 15), nullptr);
  EXPECT_EQ(deck.GetCard(static_cast<CardType>(4), 2), nullptr);
}

// The deck's assign methods need no real table object, only a type with this Data pointer.
struct TableCard {
  CardData* Data = nullptr;
};

TEST(Deal, AssignDataGivesTableCardKTheDeckCardK) {
  CardManager deck;
  deck.Initialize(5);
  std::vector<TableCard> objects(52);
  std::vector<TableCard*> cards;
  // The vector already has its full size and never grows, so these addresses stay valid.
  for (auto& object : objects) cards.push_back(&object);
  deck.AssignData(cards);
  std::vector<int> faces;
  // Reads the Data pointer, so AssignData has to run first.
  deck.AssignUI(cards, [&](TableCard* card, int number) {
    EXPECT_EQ(card->Data->CardNumber, number);
    faces.push_back(number);
  });
  // Compares addresses: table cards share the deck's own cards, so a change made through one is
  // seen by the other.
  for (std::size_t k = 0; k < 52; ++k) EXPECT_EQ(cards[k]->Data, &deck.Cards()[k]);
  EXPECT_EQ(faces.size(), 52u);
}

} // namespace
} // namespace trix

// The match records on the wire: field order and forms, and every field that becomes an
// index refused out of range, so bad bytes fail the read instead of indexing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "match/MatchMessages.h"
#include "net/wire/NetworkReader.h"
#include "net/wire/NetworkWriter.h"

namespace trix {
namespace {

// Writes one record with a fresh writer, so the result holds that record's bytes and nothing
// before them; the tests compare it with literal byte lists or feed it back through Reads.
template <class R>
std::vector<std::uint8_t> Bytes(const R& record) {
  Corvane::NetworkWriter writer;
  writer.Record(record);
  return writer.Data();
}

// True only when the record is accepted and uses up the whole buffer. A reader that stops a field
// early would otherwise pass unnoticed, because Record alone says nothing about bytes left over.
template <class R>
bool Reads(const std::vector<std::uint8_t>& bytes, R& record) {
  Corvane::NetworkReader reader(bytes.data(), bytes.size());
  return reader.Record(record) && reader.Remaining() == 0;
}

TEST(MatchRecords, MatchPlayerAndMatchTravelInFieldOrder) {
  MatchPlayer player;
  player.Image = "3";
  player.Name = "Ann";
  player.PlayerIndex = 2;
  player.ConnectionId = -1;
  player.Add(7);
  player.Add(kPassCard); // a pass is not recorded
  // Strings and lists start with a two-byte count, low byte first: 1, 0, '3' is the image. Seat 2
  // takes one byte, while connection -1 takes five: the marker 251, then four bytes, low byte
  // first. The memento goes out with all 13 entries, 7 first and zeros after it, which makes 29
  // bytes.
  const std::vector<std::uint8_t> expected = {1, 0, '3', 3, 0, 'A', 'n', 'n', 2, 251, 255, 255, 255, 255, 13,
                                              0, 7, 0,   0, 0, 0,   0,   0,   0, 0,   0,   0,   0,   0};
  EXPECT_EQ(Bytes(player), expected);

  GameMatch match;
  match.RandomSeed = -2; // widened with its sign
  match.Players = {player};
  match.IsMatchStarted = true;
  std::vector<std::uint8_t> bytes = Bytes(match);
  // Five bytes of seed, two of player count, 29 for the one player and one for each of the two
  // flags: 38 in all.
  ASSERT_EQ(bytes.size(), 5u + 2u + expected.size() + 2u);
  // -2 is FFFFFFFE in 32 bits, so after the marker 251 come 254, 255, 255, 255.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5),
            (std::vector<std::uint8_t>{251, 254, 255, 255, 255}));
  GameMatch back;
  ASSERT_TRUE(Reads(bytes, back));
  EXPECT_EQ(back.RandomSeed, -2);
  ASSERT_EQ(back.Players.size(), 1u);
  EXPECT_EQ(back.Players[0].Name, "Ann");
  EXPECT_EQ(back.Players[0].Memento[0], 7);
  EXPECT_TRUE(back.IsMatchStarted);
  EXPECT_FALSE(back.IsMatchEnded);

  // The reader keeps the low 16 bits of a wider seed.
  bytes[0] = 250, bytes[1] = 0x34, bytes[2] = 0x12, bytes[3] = 0x05;
  // The marker 250 is followed by three bytes instead of four, so the old fifth byte has to go or
  // every later field would shift by one. The seed now reads as 0x051234, whose low 16 bits are
  // 0x1234.
  bytes.erase(bytes.begin() + 4);
  ASSERT_TRUE(Reads(bytes, back));
  EXPECT_EQ(back.RandomSeed, 0x1234);
}

TEST(MatchRecords, ACardTravelsAsFivePackedNumbersAndTwoFlags) {
  // Suit 3 and the eleventh card in it give number 49; the rank is 49 % 13 + 2 = 12.
  CardData queen = CardData::FromNumber(13 * 3 + 10); // queen of Caro
  queen.PlayerIndex = 1;
  queen.CardIndex = 12;
  queen.IsDoubled = true;
  const SyncDoublesMessage doubles{3, {queen}};
  // Seat 3, a count of 1 in two bytes, then the card: number 49, rank 12, suit 3, holder 1, hand
  // position 12 and the two flags.
  EXPECT_EQ(Bytes(doubles), (std::vector<std::uint8_t>{3, 1, 0, 49, 12, 3, 1, 12, 1, 1}));
  SyncDoublesMessage back;
  ASSERT_TRUE(Reads(Bytes(doubles), back));
  ASSERT_EQ(back.Doubles.size(), 1u);
  EXPECT_TRUE(back.Doubles[0].Is(CardType::Caro, 12));
  EXPECT_TRUE(back.Doubles[0].IsDoubled);
}

struct BadField {
  const char* what;
  std::function<bool()> reads; // true when the bad bytes were read
};

// Raw bytes, for values our writer would never produce: they must reach the reader.
std::function<bool()> ReadsBytes(std::vector<std::uint8_t> bytes, std::function<bool(Corvane::NetworkReader&)> read) {
  // Both captures are copies, since the returned function runs only after this helper's parameters
  // are gone; the reader is given a pointer into the captured bytes.
  return [bytes, read] {
    Corvane::NetworkReader reader(bytes.data(), bytes.size());
    return read(reader);
  };
}

TEST(MatchRecords, EveryIndexOutOfRangeFailsTheRead) {
  // Takes only the card's seven bytes and puts a valid seat and count before them, so a refusal
  // comes from the card.
  auto card = [](std::vector<std::uint8_t> fields) {
    std::vector<std::uint8_t> bytes = {0, 1, 0}; // seat 0, one card
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    return ReadsBytes(bytes, [](Corvane::NetworkReader& r) {
      SyncDoublesMessage m;
      return r.Record(m);
    });
  };
  auto choose = [](std::vector<std::uint8_t> bytes) {
    return ReadsBytes(bytes, [](Corvane::NetworkReader& r) {
      ChooseCardMessage m;
      return r.Record(m);
    });
  };
  // A player: no image, no name, the seat, connection 1, no memento entries.
  auto player = [](std::vector<std::uint8_t> bytes) {
    return ReadsBytes(bytes, [](Corvane::NetworkReader& r) {
      MatchPlayer p;
      return r.Record(p);
    });
  };
  // A match of n such players, seats 0, 1, 2, 3, 0, ...
  auto match = [](std::uint8_t n) {
    // Seed 0, then the count in two bytes. Seats wrap at 4, so with n = 5 the last player has seat
    // 0, not an out-of-range 4 that would fail the read by itself.
    std::vector<std::uint8_t> bytes = {0, n, 0};
    for (std::uint8_t i = 0; i < n; ++i)
      bytes.insert(bytes.end(), {0, 0, 0, 0, static_cast<std::uint8_t>(i % 4), 1, 0, 0});
    bytes.insert(bytes.end(), {0, 0});
    return ReadsBytes(bytes, [](Corvane::NetworkReader& r) {
      GameMatch m;
      return r.Record(m);
    });
  };
  const std::vector<BadField> cases = {
      {"seat 4 in a move", choose({4, 0, 0})},
      {"hand position 13", choose({0, 13, 0})},
      {"hand position -1", choose({0, 251, 255, 255, 255, 255, 0})},
      {"previous seat 4", ReadsBytes({0, 0, 4, 0, 0},
                                     [](Corvane::NetworkReader& r) {
                                       RegisterPlayerRequestMessage m;
                                       return r.Record(m);
                                     })},
      {"previous seat -2", ReadsBytes({0, 0, 251, 254, 255, 255, 255, 0, 0},
                                      [](Corvane::NetworkReader& r) {
                                        // -2 in the five-byte form. It lies just below -1, the
                                        // previous seat MatchClientTest passes when it registers
                                        // new players.
                                        RegisterPlayerRequestMessage m;
                                        return r.Record(m);
                                      })},
      {"contract 5", ReadsBytes({1, 5},
                                [](Corvane::NetworkReader& r) {
                                  SyncKingdomMessage m;
                                  return r.Record(m);
                                })},
      {"contract None", ReadsBytes({1, 251, 255, 255, 255, 255},
                                   [](Corvane::NetworkReader& r) {
                                     SyncKingdomMessage m;
                                     return r.Record(m);
                                   })},
      {"card number 52", card({52, 2, 0, 0, 0, 1, 0})},
      {"rank 15", card({0, 15, 0, 0, 0, 1, 0})},
      {"suit 4", card({0, 2, 4, 0, 0, 1, 0})},
      {"card holder 4", card({0, 2, 0, 4, 0, 1, 0})},
      {"card hand position 13", card({0, 2, 0, 0, 13, 1, 0})},
      {"rank and suit that are not the number", card({0, 3, 0, 0, 0, 1, 0})},
      {"match player seat 4", player({0, 0, 0, 0, 4, 1, 0, 0})},
      {"memento entry 13", ReadsBytes({0, 0, 0, 0, 0, 1, 1, 0, 13},
                                      [](Corvane::NetworkReader& r) {
                                        // One entry, of value 13, just past the last hand
                                        // position, 12.
                                        MatchPlayer p;
                                        return r.Record(p);
                                      })},
      {"memento of 14 entries", ReadsBytes({0, 0, 0, 0, 0, 1, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                           [](Corvane::NetworkReader& r) {
                                             // All 14 entries are present after the count, so the
                                             // read cannot fail merely by running out of bytes.
                                             MatchPlayer p;
                                             return r.Record(p);
                                           })},
      {"five players in a match", match(5)},
  };
  // A record that is read despite its bad field is reported by its label, and the loop goes on to
  // the remaining cases.
  for (const BadField& bad : cases) EXPECT_FALSE(bad.reads()) << bad.what;

  // The edges themselves are fine, so the bytes above fail on the field they name.
  EXPECT_TRUE(player({0, 0, 0, 0, 3, 1, 0, 0})());
  EXPECT_TRUE(match(4)());
  // Position 12 is the last in a hand. kPassCard is negative too, yet it must be read where the -1
  // above is refused, so the check cannot be a plain range of 0 to 12.
  ChooseCardMessage last{3, 12, false}, pass{0, kPassCard, true};
  ChooseCardMessage back;
  EXPECT_TRUE(Reads(Bytes(last), back));
  EXPECT_TRUE(Reads(Bytes(pass), back));
  EXPECT_EQ(back.ChoosenCard, kPassCard);
}

} // namespace
} // namespace trix

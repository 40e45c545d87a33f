// The terminal transcript of a whole offline game: every contract's doubles and passes come
// under its own heading, and the local seat reads as "you".
#include "presentation/GameTranscript.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "presentation/OfflineGame.h"
#include "rules/CardData.h"

namespace trix {
namespace {

std::vector<std::string> TranscriptOfOneGame(std::uint64_t seed, GameTranscript::CardNamer namer = {},
                                             std::optional<std::array<std::string, 4>> names = {}) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  engine::LogCapture quiet;
  engine::Random::InitState(seed);
  {
    GameTranscript transcript(out, std::move(namer));
    if (names) transcript.SetSeatNames(*names);
    engine::World world(std::make_unique<engine::ManualClock>());
    OfflineGame game(world, {.fast = true, .observer = &transcript});
    transcript.BeginGame(1);
    game.StartGame();
    EXPECT_TRUE(game.RunToMenu(6.0 * 3600.0));
  }
  std::fclose(out);
  std::istringstream text(std::string(buffer, size));
  std::free(buffer);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& line, std::string_view prefix) { return line.starts_with(prefix); }

TEST(GameTranscript, ContractActionsFollowTheirHeadingAndSeatZeroIsYou) {
  const std::vector<std::string> lines = TranscriptOfOneGame(7);
  ASSERT_GT(lines.size(), 20u);
  int headings = 0;
  int actionsUnderOwnChoice = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + line);
    if (StartsWith(line, "  Contract ")) ++headings;
    // What follows a game's start or a contract's scores is the next heading or the results.
    if (StartsWith(line, "Game ") || line.find("  game so far ") != std::string::npos) {
      ASSERT_LT(i + 1, lines.size());
      EXPECT_TRUE(StartsWith(lines[i + 1], "  Contract ") || StartsWith(lines[i + 1], "  Results"))
          << "next: " << lines[i + 1];
    }
    // The local seat's own choice is where its doubles and opening pass used to slip out.
    if (StartsWith(line, "  Contract ") && line.find(": you choose ") != std::string::npos && i + 1 < lines.size() &&
        (lines[i + 1].find(" double") != std::string::npos || lines[i + 1].find(" pass") != std::string::npos)) {
      ++actionsUnderOwnChoice;
    }
    EXPECT_EQ(line.find("you (seat 0) takes"), std::string::npos);
    EXPECT_EQ(line.find("you (seat 0) doubles"), std::string::npos);
    EXPECT_EQ(line.find("you (seat 0) lays"), std::string::npos);
    EXPECT_EQ(line.find("you (seat 0) passes"), std::string::npos);
    EXPECT_EQ(line.find("you (seat 0) chooses"), std::string::npos);
  }
  EXPECT_EQ(headings, 20);
  EXPECT_GT(actionsUnderOwnChoice, 0) << "the seed should give doubles or a pass right after the local seat's choice";
}

// The terminal game names cards as the person types them; a trick's cards keep their columns
// whatever the bytes of a suit symbol.
TEST(GameTranscript, CardsAreNamedByTheGivenNamerAndTricksLineUpByCharacters) {
  const auto lines = TranscriptOfOneGame(
      7, [](const CardData& card) { return card.CardPrintedNumber == 10 ? "10\u2665" : "7\u2665"; });
  int tricks = 0;
  for (const std::string& line : lines) {
    static const std::regex simulatorForm(R"([SHDT](1[0-4]|[2-9])\b)");
    EXPECT_FALSE(std::regex_search(line, simulatorForm)) << line;
    if (!line.starts_with("    trick ")) continue;
    ++tricks;
    // "    trick NN:" then four " S:" seats, each card padded to three characters.
    const std::string cards = line.substr(0, line.find("  ->"));
    std::size_t characters = 0;
    for (unsigned char c : cards) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(characters, 13u + 4u * 6u) << line;
  }
  EXPECT_GT(tricks, 20);
}

// After each contract the scores stand under the seats' names with the game's running
// totals; contracts are named as a person reads them, never by their enumerator names.
TEST(GameTranscript, ContractScoresHaveTheSeatsNamesAndRunningTotals) {
  const auto lines = TranscriptOfOneGame(7, {}, std::array<std::string, 4>{"You", "Lina", "Computer 2", "Bob"});
  std::array<long, 4> totals{};
  int contracts = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    EXPECT_EQ(line.find("King_Of_Hearts"), std::string::npos) << line;
    EXPECT_EQ(line.find("Diamond "), std::string::npos) << line;
    if (line.find(" scores:") == std::string::npos) continue;
    ++contracts;
    ASSERT_LT(i + 3, lines.size());
    std::istringstream heading(lines[i + 1]);
    std::vector<std::string> words;
    for (std::string word; heading >> word;) words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{"You", "Lina", "Computer", "2", "Bob"}));
    std::istringstream now(lines[i + 2].substr(lines[i + 2].find("this contract") + 13));
    std::istringstream sofar(lines[i + 3].substr(lines[i + 3].find("game so far") + 11));
    for (std::size_t s = 0; s < 4; ++s) {
      long score = 0;
      long total = 0;
      now >> score;
      sofar >> total;
      totals[s] += score;
      EXPECT_EQ(total, totals[s]) << lines[i + 3];
    }
  }
  EXPECT_EQ(contracts, 20);
  std::set<std::string> named;
  for (const std::string& line : lines) {
    for (const char* name : {"King of Hearts", "Queens", "Latches", "Trix", "Diamonds"}) {
      if (line.find(std::string("chooses ") + name) != std::string::npos ||
          line.find(std::string("choose ") + name) != std::string::npos) {
        named.insert(name);
      }
    }
  }
  EXPECT_EQ(named.size(), 5u);
}

} // namespace
} // namespace trix

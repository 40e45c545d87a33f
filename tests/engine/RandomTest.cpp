// The platform random generator: the seed option, reproducible draws, and an effects stream
// that never moves the game's draws.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// The argument list begins with the program name, as in a real command line. A missing option and
// a bad value both give no seed; only the error text tells them apart, so both results are
// checked. The longest number is refused because it exceeds the largest 64-bit value,
// 18446744073709551615.
TEST(RandomSeed, TheSeedOptionIsReadInBothFormsAndBadValuesAreRefused) {
  struct Case {
    std::vector<const char*> args;
    std::optional<std::uint64_t> seed;
    bool error;
  };
  const Case cases[] = {
      {{"sim", "deal"}, std::nullopt, false},
      {{"sim", "--seed", "42"}, 42, false},
      {{"sim", "--seed=7", "play"}, 7, false},
      {{"sim", "--seed"}, std::nullopt, true},
      {{"sim", "--seed", "-3"}, std::nullopt, true},
      {{"sim", "--seed=4x"}, std::nullopt, true},
      {{"sim", "--seed", "99999999999999999999999"}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::string error;
    EXPECT_EQ(Random::ParseSeedOption(static_cast<int>(c.args.size()), c.args.data(), error), c.seed);
    EXPECT_EQ(!error.empty(), c.error);
  }
}

TEST(RandomSeed, TheSameSeedGivesTheSameDraws) {
  const char* args[] = {"sim", "--seed", "2024"};
  std::string error;
  auto draw = [&] {
    // The generator is shared state, so each round seeds it again. Without this the second round
    // would carry on from the first and its draws would differ.
    EXPECT_TRUE(Random::InitFromCommandLine(3, args, error));
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(Random::Range(0, 32767));
    return draws;
  };
  EXPECT_EQ(draw(), draw());
}

TEST(RandomSeed, EffectsDrawsLeaveTheGameDrawsAlone) {
  auto game = [](int effectsDrawsBetween) {
    Random::InitState(11);
    std::vector<int> draws;
    std::vector<float> effects;
    for (int i = 0; i < 8; ++i) {
      draws.push_back(Random::Range(0, 32767));
      // Five effects draws after each game draw would shift every later game number if both came
      // from one stream.
      for (int e = 0; e < effectsDrawsBetween; ++e) effects.push_back(Random::Effects().Range(0.8f, 1.15f));
    }
    return std::pair{draws, effects.empty() ? 0.0f : effects.front()};
  };
  const auto [quiet, none] = game(0);
  const auto [busy, firstEffect] = game(5);
  EXPECT_EQ(quiet, busy);
  // Seeded too: the same seed gives the same effects.
  EXPECT_EQ(game(5).second, firstEffect);
}

} // namespace
} // namespace engine

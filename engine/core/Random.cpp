/*
 * Supplies random numbers from two streams, one for the game and one for effects, so that drawing
 * for an effect does not shift the game's sequence. Each stream is a function-local static seeded
 * from system entropy on first use; InitState reseeds both from a single number. At startup a seed
 * on the command line comes before TRIX_SEED, which comes before entropy.
 */
#include "engine/core/Random.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

// The effects' seed from the game's: a different stream for the same seed (splitmix64).
std::uint64_t EffectsSeed(std::uint64_t seed) {
  // Plain arithmetic on the seed with wrapping unsigned overflow, so a repeated game seed repeats
  // the effects too.
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

} // namespace

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus one: Range(0, 6) draws 0 to 5. The check
  // above guarantees that the subtraction cannot overflow.
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(_engine);
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // The distribution leaves out its upper bound, so the bound is moved up: for Range(0, 1) it
  // becomes the next float above 1, and 1 itself can be drawn.
  std::uniform_real_distribution<float> dist(minInclusive, std::nextafter(maxInclusive, maxInclusive + 1.0f));
  float v = dist(_engine);
  // Rounding inside the distribution may return the raised bound, which lies outside the promised
  // range.
  return v > maxInclusive ? maxInclusive : v;
}

RandomStream& Random::Game() {
  static RandomStream stream{std::random_device{}()};
  return stream;
}

RandomStream& Random::Effects() {
  static RandomStream stream{EffectsSeed(std::random_device{}())};
  return stream;
}

int Random::Range(int minInclusive, int maxExclusive) { return Game().Range(minInclusive, maxExclusive); }

float Random::Range(float minInclusive, float maxInclusive) { return Game().Range(minInclusive, maxInclusive); }

float Random::Value() { return Range(0.0f, 1.0f); }

void Random::InitState(std::uint64_t seed) {
  Game().Seed(seed);
  Effects().Seed(EffectsSeed(seed));
}

void Random::InitFromEnvironmentOrEntropy() {
  if (const char* text = std::getenv("TRIX_SEED"); text && *text) {
    InitState(std::strtoull(text, nullptr, 10));
  } else {
    InitState(std::random_device{}());
  }
}

// Scans all arguments and skips unknown ones. When the option is repeated the last value wins, but
// a malformed one ends the scan at once.
std::optional<std::uint64_t> Random::ParseSeedOption(int argc, const char* const* argv, std::string& error) {
  error.clear();
  std::optional<std::uint64_t> seed;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::string value;
    if (argument == "--seed") {
      if (i + 1 >= argc) {
        error = "--seed needs a value: a whole number such as --seed 42";
        return std::nullopt;
      }
      // Steps past the value so that it is not examined as an option itself.
      value = argv[++i];
    } else if (argument.rfind("--seed=", 0) == 0) {
      value = argument.substr(7);
    } else {
      continue;
    }
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good value.
    errno = 0;
    unsigned long long parsed = std::strtoull(value.c_str(), &end, 10);
    // A leading minus is refused because strtoull would accept it and wrap it to a huge number.
    // The end pointer catches trailing text such as "42x".
    if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE) {
      error = "--seed takes a whole number from 0 to 18446744073709551615, not '" + value + "'";
      return std::nullopt;
    }
    seed = parsed;
  }
  return seed;
}

bool Random::InitFromCommandLine(int argc, const char* const* argv, std::string& error) {
  std::optional<std::uint64_t> seed = ParseSeedOption(argc, argv, error);
  // An absent option also gives nullopt, so the error text is what tells the two cases apart.
  if (!error.empty()) return false;
  if (seed) {
    InitState(*seed);
  } else {
    InitFromEnvironmentOrEntropy();
  }
  return true;
}

} // namespace engine

#pragma once
// The one platform random generator: every "uniform random" of the system
// draws from here (never the deal's hash). Seedable for reproducible runs.

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace engine {

// One stream of draws.
class RandomStream {
 public:
  explicit RandomStream(std::uint64_t seed) : _engine(seed) {}
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  void Seed(std::uint64_t seed) { _engine.seed(seed); }

 private:
  std::mt19937_64 _engine;
};

class Random {
 public:
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  static float Value();

  // The effects' stream.
  static RandomStream& Effects();

  // Reseeds both streams; the same seed gives the same draws.
  static void InitState(std::uint64_t seed);
  // Seeds from the environment variable TRIX_SEED when set, else from the system's entropy.
  static void InitFromEnvironmentOrEntropy();
  // Seeds from "--seed N" or "--seed=N" on the command line when present, else as
  // InitFromEnvironmentOrEntropy. A malformed value seeds nothing, sets error and returns false.
  static bool InitFromCommandLine(int argc, const char* const* argv, std::string& error);
  // The value of "--seed" alone: nullopt when the option is absent; sets error when malformed.
  static std::optional<std::uint64_t> ParseSeedOption(int argc, const char* const* argv, std::string& error);

 private:
  static RandomStream& Game();
};

} // namespace engine

#pragma once
// The one platform random generator: every "uniform random" of the system
// draws from here (never the deal's hash). Seedable for reproducible runs.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  static float Value();

  // Reseeds the generator; the same seed gives the same draws.
  static void InitState(std::uint64_t seed);
  // Seeds from the environment variable TRIX_SEED when set, else from the system's entropy.
  static void InitFromEnvironmentOrEntropy();

private:
  static std::mt19937_64& Engine();
};

} // namespace engine

/*
 * Every draw comes from one shared engine, so reseeding changes what all later callers get.
 */
#include "engine/Random.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

std::mt19937_64& Random::Engine() {
  // Seeded from entropy on first use, so draws work before any InitState.
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(Engine());
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // The distribution excludes its upper bound, so the bound is moved one float up to let
  // maxInclusive itself be drawn; the clamp below catches a result beyond it.
  std::uniform_real_distribution<float> dist(minInclusive, std::nextafter(maxInclusive, maxInclusive + 1.0f));
  float v = dist(Engine());
  return v > maxInclusive ? maxInclusive : v;
}

float Random::Value() { return Range(0.0f, 1.0f); }

void Random::InitState(std::uint64_t seed) { Engine().seed(seed); }

void Random::InitFromEnvironmentOrEntropy() {
  // An empty variable counts as unset.
  if (const char* text = std::getenv("TRIX_SEED"); text && *text) {
    InitState(std::strtoull(text, nullptr, 10));
  } else {
    InitState(std::random_device{}());
  }
}

} // namespace engine

/*
 * Computes each easing curve in closed form, running from 0 at t = 0 to 1 at t = 1.
 */
#include "engine/media/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InOutSine:
      return -(std::cos(3.14159265358979f * t) - 1.0f) / 2.0f;
    case Ease::InOutCubic:
      // The two halves meet at t = 0.5, where both give 0.5.
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
  }
  return t;
}

} // namespace engine

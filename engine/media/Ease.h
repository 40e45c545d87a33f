#pragma once
// Easing curves of tweens: map the elapsed fraction t in [0, 1] to the eased fraction.

namespace engine {

enum class Ease {
  Linear,
  InOutSine,
  InOutCubic,
  OutQuad,
  // What a tween uses when no curve is named.
  Default = OutQuad,
};

float Evaluate(Ease ease, float t);

} // namespace engine

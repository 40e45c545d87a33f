#pragma once
// Tweens of a scene object's position, rotation and scale, and a position shake.
//
//   Tweener::Of(object).MoveTo(worldTarget, seconds, Ease::InOutCubic);
//
// Start values are taken when the tween is started; each frame moves it on by the frame's
// scaled time, and its last frame lands exactly on the target. A new tween of a property
// replaces the one still running for that property. Tweens belong to the object's Tweener
// component and end with the object.

#include <array>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/media/Ease.h"
#include "engine/scene/Component.h"

namespace engine {

class SceneObject;

enum class TweenProperty { Position, Rotation, LocalRotation, LocalScale, Shake };

// The service of a world that nobody watches (a simulation): its tweens land on their targets
// at once and its shakes end where they began. Nothing waits for a tween, so nothing else changes.
struct TweensLandAtOnce {};

struct ShakeSettings {
  float duration = 1.0f;
  float strength = 1.0f;    // largest offset, world units
  int vibrato = 10;         // shakes per second
  float randomness = 90.0f; // degrees the next direction may stray from the opposite of the last
  bool fadeOut = true;      // offsets shrink to nothing by the end
};

class Tweener final : public Component {
 public:
  // The object's tweener, added on first use.
  static Tweener& Of(SceneObject& object);

  void MoveTo(const glm::vec3& worldTarget, float duration, Ease ease = Ease::Default);
  void RotateTo(const glm::quat& worldTarget, float duration, Ease ease = Ease::Default);
  void LocalRotateTo(const glm::quat& localTarget, float duration, Ease ease = Ease::Default);
  void ScaleTo(const glm::vec3& localTarget, float duration, Ease ease = Ease::Default);
  // Shakes the local position around where it is now and puts it back at the end.
  void ShakePosition(const ShakeSettings& settings);

  bool IsTweening(TweenProperty property) const;
  bool IsTweening() const;
  void Kill(TweenProperty property);
  void KillAll();

 protected:
  void OnFrame() override;

 private:
  struct Track {
    bool running = false;
    float duration = 0.0f;
    float elapsed = 0.0f;
    Ease ease = Ease::Default;
    glm::vec3 fromVector{0.0f};
    glm::vec3 toVector{0.0f};
    glm::quat fromRotation{1, 0, 0, 0};
    glm::quat toRotation{1, 0, 0, 0};
  };
  Track& Begin(TweenProperty property, float duration, Ease ease);
  // Begins a track from one value to another; a duration of zero or less lands at once.
  void Start(TweenProperty property, const glm::vec3& from, const glm::vec3& to, float duration, Ease ease);
  void Start(TweenProperty property, const glm::quat& from, const glm::quat& to, float duration, Ease ease);
  void Apply(TweenProperty property, Track& track, float fraction);
  void LandNow(TweenProperty property, Track& track);
  glm::vec3 ShakeOffset(float fraction) const;
  bool LandsAtOnce() const;
  void SleepIfIdle();

  std::array<Track, 5> _tracks{};
  std::vector<glm::vec3> _shakePoints; // offsets the shake passes through, ending at zero
};

} // namespace engine

#include "engine/media/Tween.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

std::size_t Slot(TweenProperty property) { return static_cast<std::size_t>(property); }

glm::vec3 RandomUnitVector() {
  for (;;) {
    glm::vec3 v{Random::Effects().Range(-1.0f, 1.0f), Random::Effects().Range(-1.0f, 1.0f),
                Random::Effects().Range(-1.0f, 1.0f)};
    float length = glm::length(v);
    if (length > 1e-3f && length <= 1.0f) return v / length;
  }
}

// direction turned away from itself by up to maxDegrees, about a random axis.
glm::vec3 Stray(const glm::vec3& direction, float maxDegrees) {
  glm::vec3 axis = glm::cross(direction, RandomUnitVector());
  if (glm::length(axis) < 1e-4f) return direction;
  const float angle = glm::radians(Random::Effects().Range(-maxDegrees, maxDegrees));
  return glm::angleAxis(angle, glm::normalize(axis)) * direction;
}

} // namespace

Tweener& Tweener::Of(SceneObject& object) {
  // Asked for on every flight: with the class final, the type check needs no cast walk.
  for (const auto& owned : object.GetAllComponents()) {
    Component& component = *owned;
    if (!component.IsDestroyed() && typeid(component) == typeid(Tweener)) return static_cast<Tweener&>(component);
  }
  return object.AddComponent<Tweener>();
}

Tweener::Track& Tweener::Begin(TweenProperty property, float duration, Ease ease) {
  Track& track = _tracks[Slot(property)];
  track = Track{};
  track.running = true;
  track.duration = duration;
  track.ease = ease;
  // A track that lands now needs no frames, unless the tweener still waits for its first.
  if (duration > 0.0f || !HasStarted()) SetEnabled(true);
  return track;
}

bool Tweener::LandsAtOnce() const { return GetWorld().GetService<TweensLandAtOnce>() != nullptr; }

void Tweener::LandNow(TweenProperty property, Track& track) {
  Apply(property, track, 1.0f);
  // Nothing left to move: asleep at once rather than after a frame of its own. Not before
  // its first frame, which it still takes (a start wakes the next frame either way).
  if (HasStarted()) SleepIfIdle();
}

void Tweener::Start(TweenProperty property, const glm::vec3& from, const glm::vec3& to, float duration, Ease ease) {
  if (LandsAtOnce()) duration = 0.0f;
  Track& track = Begin(property, duration, ease);
  track.fromVector = from;
  track.toVector = to;
  if (duration <= 0.0f) LandNow(property, track);
}

void Tweener::Start(TweenProperty property, const glm::quat& from, const glm::quat& to, float duration, Ease ease) {
  if (LandsAtOnce()) duration = 0.0f;
  Track& track = Begin(property, duration, ease);
  track.fromRotation = from;
  track.toRotation = to;
  if (duration <= 0.0f) LandNow(property, track);
}

void Tweener::MoveTo(const glm::vec3& worldTarget, float duration, Ease ease) {
  Start(TweenProperty::Position, GetTransform().Position(), worldTarget, duration, ease);
}

void Tweener::RotateTo(const glm::quat& worldTarget, float duration, Ease ease) {
  Start(TweenProperty::Rotation, GetTransform().Rotation(), worldTarget, duration, ease);
}

void Tweener::LocalRotateTo(const glm::quat& localTarget, float duration, Ease ease) {
  Start(TweenProperty::LocalRotation, GetTransform().LocalRotation(), localTarget, duration, ease);
}

void Tweener::ScaleTo(const glm::vec3& localTarget, float duration, Ease ease) {
  Start(TweenProperty::LocalScale, GetTransform().LocalScale(), localTarget, duration, ease);
}

void Tweener::ShakePosition(const ShakeSettings& settings) {
  // A shake still running puts the object back first, so shakes never drift.
  if (IsTweening(TweenProperty::Shake)) Apply(TweenProperty::Shake, _tracks[Slot(TweenProperty::Shake)], 1.0f);
  Track& track = Begin(TweenProperty::Shake, settings.duration, Ease::Linear);
  track.fromVector = GetTransform().LocalPosition();
  const int count =
      std::max(2, static_cast<int>(std::lround(static_cast<float>(settings.vibrato) * settings.duration)));
  _shakePoints.clear();
  glm::vec3 direction = RandomUnitVector();
  for (int i = 0; i < count - 1; ++i) {
    const float fade = settings.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count) : 1.0f;
    _shakePoints.push_back(direction * settings.strength * fade);
    direction = Stray(-direction, settings.randomness);
  }
  _shakePoints.push_back(glm::vec3(0.0f));
  // Its points are drawn all the same, so the effects' random stream goes on as it would.
  if (settings.duration <= 0.0f || LandsAtOnce()) LandNow(TweenProperty::Shake, track);
}

glm::vec3 Tweener::ShakeOffset(float fraction) const {
  if (_shakePoints.empty() || fraction >= 1.0f) return glm::vec3(0.0f);
  // From the rest position through each point in turn, equal time per point.
  const float scaled = fraction * static_cast<float>(_shakePoints.size());
  const auto index = static_cast<std::size_t>(scaled);
  const float within = scaled - static_cast<float>(index);
  const glm::vec3 from = index == 0 ? glm::vec3(0.0f) : _shakePoints[index - 1];
  return glm::mix(from, _shakePoints[index], within);
}

void Tweener::Apply(TweenProperty property, Track& track, float fraction) {
  const float eased = Evaluate(track.ease, fraction);
  Transform& transform = GetTransform();
  switch (property) {
    case TweenProperty::Position:
      transform.SetPosition(fraction >= 1.0f ? track.toVector : glm::mix(track.fromVector, track.toVector, eased));
      break;
    case TweenProperty::Rotation:
      transform.SetRotation(fraction >= 1.0f ? track.toRotation
                                             : glm::slerp(track.fromRotation, track.toRotation, eased));
      break;
    case TweenProperty::LocalRotation:
      transform.SetLocalRotation(fraction >= 1.0f ? track.toRotation
                                                  : glm::slerp(track.fromRotation, track.toRotation, eased));
      break;
    case TweenProperty::LocalScale:
      transform.SetLocalScale(fraction >= 1.0f ? track.toVector : glm::mix(track.fromVector, track.toVector, eased));
      break;
    case TweenProperty::Shake:
      transform.SetLocalPosition(track.fromVector + ShakeOffset(fraction));
      break;
  }
  if (fraction >= 1.0f) track.running = false;
}

bool Tweener::IsTweening(TweenProperty property) const { return _tracks[Slot(property)].running; }

bool Tweener::IsTweening() const {
  return std::any_of(_tracks.begin(), _tracks.end(), [](const Track& t) { return t.running; });
}

void Tweener::Kill(TweenProperty property) {
  _tracks[Slot(property)].running = false;
  SleepIfIdle();
}

void Tweener::KillAll() {
  for (Track& track : _tracks) track.running = false;
  SleepIfIdle();
}

void Tweener::OnFrame() {
  const auto dt = static_cast<float>(GetTime().deltaTime);
  for (std::size_t i = 0; i < _tracks.size(); ++i) {
    Track& track = _tracks[i];
    if (!track.running) continue;
    track.elapsed += dt;
    const float fraction = track.duration <= 0.0f ? 1.0f : std::min(1.0f, track.elapsed / track.duration);
    Apply(static_cast<TweenProperty>(i), track, fraction);
  }
  SleepIfIdle();
}

// An idle tweener is switched off so that it costs nothing per frame.
void Tweener::SleepIfIdle() {
  if (!IsTweening()) SetEnabled(false);
}

} // namespace engine

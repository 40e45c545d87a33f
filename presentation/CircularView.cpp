// The spinning avatar ring.
#include "presentation/CircularView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/MainLoop.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"

namespace trix {
namespace {

// The remainder from fmod keeps the sign of its input, so a negative one gets a full turn added:
// -90 becomes 270 and 450 becomes 90.
float Wrap(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  return degrees < 0.0f ? degrees + 360.0f : degrees;
}

// Shortest signed turn from a to b.
float Turn(float a, float b) {
  // Going from 350 to 10, the wrapped difference is 20 and is returned as is; from 10 to 350 it is
  // 340, which becomes -20, so the ring never takes the long way round.
  float d = Wrap(b - a);
  return d > 180.0f ? d - 360.0f : d;
}

} // namespace

void CircularView::AddBox(engine::RectTransform& box) {
  const int index = BoxCount();
  _boxes.emplace_back(&box);
  if (auto* button = box.GetObject().GetComponent<engine::Button>()) {
    // The index is captured by value, so each button goes on reporting the position its box was
    // added at.
    button->AddListener([this, index] { Tap(index); });
  }
  // One more box changes the spacing of all of them, so the whole ring is placed again.
  Layout();
}

void CircularView::OnStart() {
  GetLoop().SetTargetFrameRate(60);
  Layout();
}

float CircularView::TargetFor(int index) const {
  // Box i sits at the ring's angle plus its own share of the circle, so the angle that brings it
  // to the front is the negative of that share. With 10 boxes, box 3 sits at 108 and its target is
  // 252. An empty ring gives 0 and avoids the division.
  return BoxCount() > 0 ? Wrap(-360.0f * static_cast<float>(index) / static_cast<float>(BoxCount())) : 0.0f;
}

void CircularView::Tap(int index) {
  _target = TargetFor(index);
  _snapping = true;
  _velocity = 0.0f;
  // Running a copy lets a listener register another one without upsetting this loop.
  std::vector<Action> actions = _tapped;
  for (Action& action : actions) action(index);
}

void CircularView::SetAngle(float degrees) {
  _angle = Wrap(degrees);
  Layout();
}

int CircularView::FrontIndex() const {
  int best = 0;
  float bestTurn = 1e9f;
  for (int i = 0; i < BoxCount(); ++i) {
    const float turn = std::abs(Turn(_angle, TargetFor(i)));
    // The strict comparison gives a tie to the lower index; an empty ring returns 0.
    if (turn < bestTurn) {
      bestTurn = turn;
      best = i;
    }
  }
  return best;
}

void CircularView::Layout() {
  const int count = BoxCount();
  if (count == 0) return;
  struct Placed {
    engine::RectTransform* rect;
    float depth;
  };
  std::vector<Placed> placed;
  for (int i = 0; i < count; ++i) {
    engine::RectTransform* rect = _boxes[static_cast<std::size_t>(i)].Get();
    // A box that no longer exists is skipped but still counts in the spacing, so it leaves a gap.
    if (!rect) continue;
    const float theta =
        (_angle + 360.0f * static_cast<float>(i) / static_cast<float>(count)) * std::numbers::pi_v<float> / 180.0f;
    const float depth = (std::cos(theta) + 1.0f) * 0.5f; // 1 in front, 0 at the back
    const float size = BoxSize * (BackScale + (1.0f - BackScale) * depth);
    rect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {std::sin(theta) * Radius, (1.0f - depth) * Rise}, {size, size});
    engine::SceneObject& box = rect->GetObject();
    // Further back is darker, not see-through, so the front boxes stay clear.
    if (engine::Picture* picture = box.GetComponent<engine::Picture>()) {
      const float shade = 0.4f + 0.6f * depth;
      picture->SetColor({shade, shade, shade, 1.0f});
    }
    for (engine::Label* label : box.GetComponentsInChildren<engine::Label>(true)) {
      label->GetObject().SetActive(depth > 0.5f);
    }
    placed.push_back({rect, depth});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i].rect->GetObject().SetSiblingIndex(static_cast<int>(i));
}

void CircularView::OnPointerDown() {
  engine::Input* input = GetWorld().GetService<engine::Input>();
  if (!input) return;
  _dragging = true;
  _snapping = false;
  _velocity = 0.0f;
  _lastPointerX = input->PointerPosition().x;
}

void CircularView::OnPointerHold() {
  engine::Input* input = GetWorld().GetService<engine::Input>();
  if (!_dragging || !input) return;
  const float x = input->PointerPosition().x;
  const engine::RectTransform* self = GetComponent<engine::RectTransform>();
  const engine::Canvas* canvas = self ? self->RootCanvas() : nullptr;
  // The pointer moves in screen pixels while Radius is in canvas units. At a scale of 2, a drag of
  // 660 pixels is 330 units, one default radius, or about 57.3 degrees.
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  // A sideways drag of one radius turns the ring by one radian.
  const float degrees = (x - _lastPointerX) / scale / Radius * 180.0f / std::numbers::pi_v<float>;
  _lastPointerX = x;
  SetAngle(_angle + degrees);
  const float dt = static_cast<float>(GetTime().unscaledDeltaTime);
  // Averaging with the previous speed smooths out jitter, and holding still halves the speed every
  // frame, so a pause before release leaves little glide.
  if (dt > 0.0f) _velocity = 0.5f * _velocity + 0.5f * degrees / dt;
}

void CircularView::OnPointerUp() {
  if (!_dragging) return;
  // The velocity is kept on purpose: OnFrame carries on from it as the glide.
  _dragging = false;
}

void CircularView::OnFrame() {
  const float dt = static_cast<float>(GetTime().unscaledDeltaTime);
  if (_dragging || dt <= 0.0f) return;
  if (_snapping) {
    const float turn = Turn(_angle, _target);
    const float step = SnapSpeed * dt;
    // At 60 frames per second the default step is 12 degrees. Landing exactly on the target once
    // it is within a step keeps the ring from swinging back and forth past it.
    if (std::abs(turn) <= step) {
      SetAngle(_target);
      _snapping = false;
    } else {
      SetAngle(_angle + (turn > 0 ? step : -step));
    }
    return;
  }
  if (std::abs(_velocity) > 5.0f) {
    // Raising 0.1 to the elapsed time makes the slowdown independent of frame rate: 500 degrees
    // per second falls to 50 after one second.
    _velocity *= std::pow(0.1f, dt);
    SetAngle(_angle + _velocity * dt);
  } else if (_velocity != 0.0f) {
    // The glide ends on the nearest box.
    _velocity = 0.0f;
    _target = TargetFor(FrontIndex());
    _snapping = true;
  }
}

} // namespace trix

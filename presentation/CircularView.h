#pragma once
// The avatar ring: boxes spaced evenly on a ring seen from the front; dragging sideways
// spins it (with a glide after release), and a tap on a box reports that box's content
// index and turns the ring to bring it to the front. The box in front is drawn last and
// largest. Starting the ring asks for 60 frames per second (it moves).
//
//   AddBox(object)             a child box (RectTransform, Button); index = order of adding
//   OnBoxTapped(void(int))     the tapped box's content index
//   Angle()/SetAngle(degrees)  the ring's turn; box i sits at Angle + i x 360 / count
//   FrontIndex()               the box nearest the front
// Boxes further back are dimmer, and their labels show only on the front half.

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace trix {

class CircularView final : public engine::Component, public engine::PointerHandler, public engine::DragReceiver {
 public:
  using Action = std::function<void(int)>;

  float Radius = 330.0f;    // canvas units, sideways
  float BoxSize = 150.0f;   // canvas units, the front box
  float BackScale = 0.55f;  // size of the box at the back relative to the front
  float SnapSpeed = 720.0f; // degrees per second when turning to a box
  float Rise = 70.0f;       // canvas units the back boxes sit higher (the ring seen from above)

  void AddBox(engine::RectTransform& box);
  void OnBoxTapped(Action action) { _tapped.push_back(std::move(action)); }
  void Tap(int index);
  float Angle() const { return _angle; }
  void SetAngle(float degrees);
  int FrontIndex() const;
  // Turns at once so that the box is in front.
  void ShowInFront(int index) { SetAngle(TargetFor(index)); }
  int BoxCount() const { return static_cast<int>(_boxes.size()); }

  void OnPointerDown() override;
  void OnPointerHold() override;
  void OnPointerUp() override;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Layout();
  float TargetFor(int index) const;

  std::vector<engine::Ref<engine::RectTransform>> _boxes;
  std::vector<Action> _tapped;
  float _angle = 0.0f;
  float _velocity = 0.0f; // degrees per second
  float _target = 0.0f;
  bool _snapping = false;
  bool _dragging = false;
  float _lastPointerX = 0.0f;
};

} // namespace trix

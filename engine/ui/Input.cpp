/*
 * Queues pointer, key and text events and plays them out in OnInput, turning a press into calls on
 * the handlers of one object. HitTest chooses that owner, trying the interface first and then the
 * scene's pointer areas by depth. The owner is kept as a raw pointer with a lifetime token beside
 * it, and Deliver checks both before calling. OnInput clears the per-frame results before it takes
 * events, so they hold until its next run.
 */
#include "engine/ui/Input.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/scene/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Inside a convex quadrilateral given in order, either winding.
bool InsideQuad(const std::array<glm::vec2, 4>& quad, glm::vec2 point) {
  // The cross product's sign tells on which side of an edge the point lies. Inside, no two edges
  // disagree; a zero, on an edge's line, counts for neither side.
  bool anyPositive = false;
  bool anyNegative = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const float side = Cross(quad[(i + 1) % 4] - quad[i], point - quad[i]);
    if (side > 0) anyPositive = true;
    if (side < 0) anyNegative = true;
  }
  return !(anyPositive && anyNegative);
}

} // namespace

// The loop is handed this object's address, so the destructor must take it back, and the loop must
// still exist then.
Input::Input(World& world) : _world(world) { _world.GetLoop().AddListener(this); }

Input::~Input() { _world.GetLoop().RemoveListener(this); }

Input& Input::Of(World& world) {
  if (Input* input = world.GetService<Input>()) return *input;
  return world.AddService(std::make_unique<Input>(world));
}

void Input::PressPointer(glm::vec2 screen) { _pending.push_back({Event::Kind::Press, screen}); }
void Input::MovePointer(glm::vec2 screen) { _pending.push_back({Event::Kind::Move, screen}); }
// The position is only a filler here and for the back key, text and keys; OnInput reads it for
// presses, moves and scrolls.
void Input::ReleasePointer() { _pending.push_back({Event::Kind::Release, _position}); }
void Input::PressBackKey() { _pending.push_back({Event::Kind::Back, _position}); }
void Input::TypeText(std::string utf8) { _pending.push_back({Event::Kind::Text, _position, std::move(utf8)}); }
// The position field carries the wheel steps, not a place on the screen.
void Input::Scroll(glm::vec2 steps) { _pending.push_back({Event::Kind::Scroll, steps}); }
void Input::PressKey(Key key) { _pending.push_back({Event::Kind::Key, _position, {}, key}); }

glm::vec2 Input::GetPointerTopLeft() const {
  // Flips y from a bottom to a top origin: at height 600, y = 100 becomes 500.
  return {_position.x, static_cast<float>(Screen::Of(_world).Height()) - _position.y};
}

void Input::HandOverPress(SceneObject& to) {
  // OnInput clears _held before it delivers a release, so a handover from OnPointerUp does
  // nothing.
  if (!_held) return;
  SetPressed(&to);
  Deliver([](PointerHandler& h) { h.OnPointerDown(); });
}

namespace {

// Whether the screen point lies on the area; depth is how far in front of the camera its centre is.
bool Hits(const Camera::Projection& projection, const PointerArea& area, glm::vec2 screen, float& depth) {
  const Transform& transform = area.GetTransform();
  const glm::vec2 half = area.Size() * 0.5f;
  std::array<glm::vec2, 4> quad;
  const std::array<glm::vec2, 4> corners{{{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}}};
  bool inFront = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const glm::vec3 onScreen = projection.ToScreen(transform.TransformPoint({corners[i], 0.0f}));
    // One corner at or behind the camera plane rejects the whole area, as its projected position
    // would not form a usable outline.
    if (onScreen.z <= 0.0f) inFront = false;
    quad[i] = {onScreen.x, onScreen.y};
  }
  if (!inFront || !InsideQuad(quad, screen)) return false;
  depth = projection.ToScreen(transform.Position()).z;
  return true;
}

} // namespace

SceneObject* Input::HitTest(glm::vec2 screen) const {
  // The interface lies over the scene.
  const glm::vec2 topLeft{screen.x, static_cast<float>(Screen::Of(_world).Height()) - screen.y};
  // An interface element under the point ends the search, whatever HandlerOf returns, so scene
  // areas behind it are not tried.
  if (SceneObject* element = UiLayout::Of(_world).HitTest(topLeft)) return UiLayout::HandlerOf(*element);
  Camera* camera = Camera::Main(_world.GetScenes());
  const LivePointerAreas* live = _world.GetService<LivePointerAreas>();
  if (!camera || !live) return nullptr;
  const Camera::Projection projection = camera->Project();
  SceneObject* best = nullptr;
  float bestDepth = std::numeric_limits<float>::infinity();
  bool tied = false;
  for (PointerArea* area : live->GetAreas()) {
    if (!area->IsActiveAndEnabled() || area->GetObject().IsDestroyed()) continue;
    float depth = 0.0f;
    if (!Hits(projection, *area, screen, depth)) continue;
    if (depth < bestDepth) {
      bestDepth = depth;
      best = &area->GetObject();
      // A tie matters only at the nearest depth: for 5, 5, 3 the tie at 5 is dropped when 3 is
      // found.
      tied = false;
    } else if (depth == bestDepth) {
      tied = true;
    }
  }
  // Equally near areas go by the scenes' order, which the list does not keep.
  return tied ? HitTestByWalk(screen) : best;
}

SceneObject* Input::HitTestByWalk(glm::vec2 screen) const {
  Camera* camera = Camera::Main(_world.GetScenes());
  if (!camera) return nullptr;
  const Camera::Projection projection = camera->Project();
  SceneObject* best = nullptr;
  float bestDepth = std::numeric_limits<float>::infinity();
  for (PointerArea* area : _world.GetScenes().FindObjectsOfType<PointerArea>()) {
    if (!area->IsActiveAndEnabled()) continue;
    float depth = 0.0f;
    // The strict comparison keeps the first of equally near areas in the order the search lists
    // them.
    if (Hits(projection, *area, screen, depth) && depth < bestDepth) {
      bestDepth = depth;
      best = &area->GetObject();
    }
  }
  return best;
}

template <class F>
void Input::Deliver(F&& call) {
  // The token is tested before the pointer is followed, since the object's memory may already be
  // freed.
  if (!_pressed || _pressedLifetime.expired() || _pressed->IsDestroyed()) return;
  // A handler may destroy or switch off others; take the list first.
  std::vector<Component*> components = std::move(_spareComponents);
  components.clear();
  for (const auto& component : _pressed->GetAllComponents()) components.push_back(component.get());
  for (Component* component : components) {
    // Checked just before each call, because an earlier handler may have changed this component.
    if (component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
    if (auto* handler = dynamic_cast<PointerHandler*>(component)) call(*handler);
  }
  _spareComponents = std::move(components);
}

void Input::OnInput() {
  _backKeyDown = false;
  _submitDown = false;
  _typed.clear();
  _scroll = glm::vec2(0.0f);
  _keys.clear();
  _pressedThisFrame = false;
  while (!_pending.empty()) {
    Event event = _pending.front();
    // The event is copied and removed before it is handled, so a handler may feed new ones; they
    // are taken in this same loop.
    _pending.pop_front();
    switch (event.kind) {
      case Event::Kind::Press:
        _position = event.position;
        _pointerSeen = true;
        _held = true;
        _pressedThisFrame = true;
        SetPressed(HitTest(_position));
        Deliver([](PointerHandler& h) { h.OnPointerDown(); });
        break;
      case Event::Kind::Move:
        _position = event.position;
        _pointerSeen = true;
        break;
      case Event::Kind::Release:
        // A release without a press is ignored.
        if (!_held) break;
        _held = false;
        Deliver([](PointerHandler& h) { h.OnPointerUp(); });
        // The owner is dropped only after OnPointerUp, which Deliver sends to it.
        SetPressed(nullptr);
        break;
      case Event::Kind::Back:
        _backKeyDown = true;
        break;
      case Event::Kind::Scroll:
        _scroll += event.position;
        break;
      case Event::Kind::Text:
        _typed += event.text;
        break;
      case Event::Kind::Key:
        _keys.push_back(event.key);
        if (event.key == Key::Submit) _submitDown = true;
        break;
    }
  }
  // A press and release taken in one frame give down and up with no hold between.
  if (_held && !_pressedThisFrame) Deliver([](PointerHandler& h) { h.OnPointerHold(); });
}

void Input::SetPressed(SceneObject* object) {
  // Pointer and token must change together, or the token would vouch for another object.
  _pressed = object;
  _pressedLifetime = object ? object->GetLifetime() : std::weak_ptr<const void>();
}

void Input::Forget(const SceneObject& object) {
  // Only the owner is dropped; _held stays true until the release, which then reaches nobody.
  if (_pressed == &object) SetPressed(nullptr);
}

void PointerArea::OnEnable() { GetWorld().GetOrAddService<LivePointerAreas>().Add(this); }

void PointerArea::OnDisable() {
  // Looks the list up without creating it, so a world that has none is left alone.
  if (LivePointerAreas* live = GetWorld().GetService<LivePointerAreas>()) live->Remove(this);
}

void PointerArea::OnDestroy() {
  if (Input* input = GetWorld().GetService<Input>()) input->Forget(GetObject());
}

} // namespace engine

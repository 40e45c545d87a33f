// One layout pass over the interface, for drawing and for the pointer.
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/Input.h"
#include "engine/ui/Picture.h"

namespace engine {

// Turns the tree of interface objects into one flat list in painting order and answers pointer
// queries from it. Update starts at the root canvases and Walk recurses through their children,
// handing down opacity, pointer flags and clip by value. HitTest first asks MayTakePointerAt
// whether a pass is worthwhile, then refills the list and reads it backwards. The list is a shared
// member, so each Update overwrites what an earlier caller still refers to.
UiLayout& UiLayout::Of(World& world) { return world.GetOrAddService<UiLayout>(world); }

// Frames have y growing upwards, the result y growing downwards from the top. With height 720, a
// frame spanning y 100 to 150 gives y = 720 - 150 = 570 and height 50. The min and max keep the
// size positive when a negative scale swaps the corners.
ScreenRect UiLayout::ScreenOf(const RectTransform::Frame& frame, float height) {
  const glm::vec2 a = frame.pivot + frame.scale * frame.rect.min;
  const glm::vec2 b = frame.pivot + frame.scale * frame.rect.max;
  const glm::vec2 lo = glm::min(a, b);
  const glm::vec2 hi = glm::max(a, b);
  return {lo.x, height - hi.y, hi.x - lo.x, hi.y - lo.y};
}

void UiLayout::Walk(SceneObject& object, const RectTransform::Frame& parent, const UiElement& inherited, float height) {
  if (object.IsDestroyed() || !object.IsActiveInHierarchy()) return;
  RectTransform* rect = object.GetComponent<RectTransform>();
  if (!rect) return;
  const RectTransform::Frame frame = rect->FrameIn(parent);
  UiElement element = inherited;
  element.object = &object;
  element.rect = rect;
  element.screen = ScreenOf(frame, height);
  // Opacity multiplies down the tree: 0.5 inside 0.5 gives 0.25. The two flags can only be turned
  // off here, never back on by a deeper group.
  if (const DisplayGroup* group = object.GetComponent<DisplayGroup>(); group && group->IsEnabled()) {
    element.opacity *= group->Alpha();
    element.interactable = element.interactable && group->Interactable();
    element.blocksPointer = element.blocksPointer && group->BlocksPointer();
  }
  // Taken before the push, so the number is this element's own index in the list.
  rect->_drawOrder = static_cast<long long>(_items.size());
  _items.push_back(element);
  // A mask limits the children but not its own element, hence the second copy. Nested masks narrow
  // the clip to their overlap.
  UiElement below = element;
  if (const Mask* mask = object.GetComponent<Mask>(); mask && mask->IsEnabled()) {
    below.clip = below.clipped ? below.clip.Intersect(element.screen) : element.screen;
    below.clipped = true;
  }
  for (SceneObject* child : object.GetChildren()) Walk(*child, frame, below, height);
}

const std::vector<UiElement>& UiLayout::Update() {
  _items.clear();
  std::vector<Canvas*> canvases = _world.GetScenes().FindObjectsOfType<Canvas>();
  // A canvas below another object is no starting point here, which keeps its branch from being
  // listed twice.
  std::erase_if(canvases, [](Canvas* canvas) {
    return !canvas->IsEnabled() || canvas->GetObject().GetParent() || !canvas->GetComponent<RectTransform>();
  });
  // Stable, so canvases with equal SortingOrder keep the order in which they were found.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
  const float height = static_cast<float>(Screen::Of(_world).Height());
  for (Canvas* canvas : canvases) {
    SceneObject& root = canvas->GetObject();
    RectTransform* rect = root.GetComponent<RectTransform>();
    const RectTransform::Frame frame = rect->ComputeFrame();
    UiElement element;
    element.object = &root;
    element.rect = rect;
    element.screen = rect->GetScreenRect();
    if (const DisplayGroup* group = root.GetComponent<DisplayGroup>(); group && group->IsEnabled()) {
      element.opacity = group->Alpha();
      element.interactable = group->Interactable();
      element.blocksPointer = group->BlocksPointer();
    }
    rect->_drawOrder = static_cast<long long>(_items.size());
    _items.push_back(element);
    for (SceneObject* child : root.GetChildren()) Walk(*child, frame, element, height);
  }
  return _items;
}

namespace {

bool HasHandler(const SceneObject& object) {
  // The remembered lookup answers most objects, which have no handler at all.
  if (!object.GetComponent<PointerHandler>()) return false;
  // The component found above may be destroyed or disabled while another handler on the object
  // still works, so each is tried.
  for (const auto& component : object.GetAllComponents()) {
    if (component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
    if (dynamic_cast<const PointerHandler*>(component.get())) return true;
  }
  return false;
}

// An enabled picture counts even without a handler, so it covers what lies behind it; HandlerOf
// then finds who gets the press.
bool TakesPointer(const SceneObject& object) {
  if (const Picture* picture = object.GetComponent<Picture>(); picture && picture->IsEnabled()) return true;
  return HasHandler(object);
}

} // namespace

// True only means that the full walk must decide: masks, display groups and enabled flags are not
// looked at.
bool UiLayout::MayTakePointerAt(glm::vec2 point) {
  // Each frame as the walk reckons it, from the root down; the candidates share ancestors.
  _knownFrames.clear();
  // The lambda receives itself as a parameter in order to recurse. Frames are returned by value
  // because adding to _knownFrames can move its entries.
  auto frameOf = [this](auto& self, const RectTransform& rect) -> RectTransform::Frame {
    for (const auto& [known, frame] : _knownFrames)
      if (known == &rect) return frame;
    const RectTransform* parent = rect.ParentRect();
    const RectTransform::Frame frame = parent ? rect.FrameIn(self(self, *parent)) : rect.ComputeFrame();
    _knownFrames.emplace_back(&rect, frame);
    return frame;
  };
  const float height = static_cast<float>(Screen::Of(_world).Height());
  auto near = [&](const Component& component) {
    const RectTransform* rect = component.GetComponent<RectTransform>();
    if (!rect) return false; // outside the interface
    // A pixel of slack: this is only the question whether the walk is needed.
    const ScreenRect screen = ScreenOf(frameOf(frameOf, *rect), height);
    // A rectangle from x 10 to 110 is tested as 9 to 111.
    return ScreenRect{screen.x - 1.0f, screen.y - 1.0f, screen.width + 2.0f, screen.height + 2.0f}.Contains(point);
  };
  SceneManager& scenes = _world.GetScenes();
  for (const Component* picture : scenes.LiveOfType<Picture>()) {
    if (!picture->IsDestroyed() && near(*picture)) return true;
  }
  for (const Component* handler : scenes.LiveOfType<PointerHandler>()) {
    if (!handler->IsDestroyed() && near(*handler)) return true;
  }
  return false;
}

SceneObject* UiLayout::HitTest(glm::vec2 point) {
  // Most presses land beside everything that takes the pointer (on the table's cards): no
  // layout pass for those.
  if (!MayTakePointerAt(point)) return nullptr;
  Update();
  // Back to front reversed, so the first match is the frontmost. An element that fails a test is
  // passed over and the search goes on behind it.
  for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
    if (!it->blocksPointer || !it->screen.Contains(point)) continue;
    if (it->clipped && !it->clip.Contains(point)) continue;
    if (TakesPointer(*it->object)) return it->object;
  }
  return nullptr;
}

SceneObject* UiLayout::HandlerOf(SceneObject& object) {
  for (SceneObject* at = &object; at; at = at->GetParent()) {
    if (HasHandler(*at)) return at;
  }
  return &object;
}

} // namespace engine

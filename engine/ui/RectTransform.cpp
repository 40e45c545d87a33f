// Layout of interface rectangles from anchors, pivot, offsets and the window's size.
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/DisplayGroup.h"

namespace engine {

Screen& Screen::Of(World& world) { return world.GetOrAddService<Screen>(); }

void Screen::SetSize(int width, int height) {
  // A minimised window reports 0; keep the layout finite.
  _width = std::max(width, 1);
  _height = std::max(height, 1);
}

// Rectangles that do not overlap give zero width or height, never a negative one: spans 0..10 and
// 20..30 yield left 20, right 10 and so width 0, and Contains is then false for every point.
ScreenRect ScreenRect::Intersect(const ScreenRect& other) const {
  const float left = std::max(x, other.x);
  const float top = std::max(y, other.y);
  const float right = std::min(x + width, other.x + other.width);
  const float bottom = std::min(y + height, other.y + other.height);
  return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

// Moves one corner and keeps the other, so the old maximum has to be read before either field
// changes. With pivot 0.5, size delta 100 and position 0 the offsets are -50 and 50; setting the
// minimum to -30 gives size delta 80 and position 10, and the maximum is still 50.
RectTransform& RectTransform::SetOffsetMin(glm::vec2 offset) {
  const glm::vec2 max = OffsetMax();
  _sizeDelta = max - offset;
  _anchoredPosition = offset + _sizeDelta * _pivot;
  return *this;
}

RectTransform& RectTransform::SetOffsetMax(glm::vec2 offset) {
  const glm::vec2 min = OffsetMin();
  _sizeDelta = offset - min;
  _anchoredPosition = min + _sizeDelta * _pivot;
  return *this;
}

RectTransform& RectTransform::Place(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
  _anchorMin = _anchorMax = anchor;
  _pivot = pivot;
  _anchoredPosition = position;
  _sizeDelta = size;
  return *this;
}

// With stretched anchors the size delta is the negated sum of the margins. Margins 10 and 30 with
// pivot 0.5 give size delta -40 and position -10; in a parent 200 wide the size is 160, the pivot
// lies at 90 and the rect spans 10..170.
RectTransform& RectTransform::Fill(glm::vec2 insetMin, glm::vec2 insetMax) {
  _anchorMin = glm::vec2(0.0f);
  _anchorMax = glm::vec2(1.0f);
  _sizeDelta = -(insetMin + insetMax);
  // The rect spans insetMin .. size - insetMax; place the pivot accordingly.
  _anchoredPosition = insetMin * (glm::vec2(1.0f) - _pivot) - insetMax * _pivot;
  return *this;
}

RectTransform* RectTransform::ParentRect() const {
  SceneObject* parent = GetObject().GetParent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// Climbs only while each parent object has a RectTransform. A parent without one ends the climb,
// so a Canvas above such a gap is not found.
Canvas* RectTransform::RootCanvas() const {
  const RectTransform* top = this;
  while (RectTransform* up = top->ParentRect()) top = up;
  return top->GetComponent<Canvas>();
}

// The parent's rect is relative to the parent's pivot, so pivotPoint is too, and one scale and one
// addition turn it into pixels. The object's own local scale enters frame.scale but not
// frame.pivot, which is why scaling leaves the pivot where it is.
RectTransform::Frame RectTransform::FrameIn(const Frame& parent) const {
  const glm::vec2 parentSize = parent.rect.Size();
  const glm::vec2 boxMin = parent.rect.min + _anchorMin * parentSize;
  const glm::vec2 boxSize = (_anchorMax - _anchorMin) * parentSize;
  const glm::vec2 size = boxSize + _sizeDelta;
  const glm::vec2 pivotPoint = boxMin + boxSize * _pivot + _anchoredPosition;
  const glm::vec3& localScale = GetTransform().LocalScale();
  Frame frame;
  frame.pivot = parent.pivot + parent.scale * pivotPoint;
  frame.scale = parent.scale * glm::vec2(localScale.x, localScale.y);
  frame.rect = {-size * _pivot, size * (glm::vec2(1.0f) - _pivot)};
  return frame;
}

namespace {

// The window as the parent of a root rectangle.
struct WindowFrame {
  glm::vec2 pixels;
  float scale;
  glm::vec2 reference;
};

// A null canvas is laid out with the 1280 x 720 reference and may turn upright.
WindowFrame WindowOf(World& world, const Canvas* canvas) {
  const Screen& screen = Screen::Of(world);
  const glm::vec2 pixels(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
  glm::vec2 reference = canvas ? canvas->ReferenceResolution() : glm::vec2(1280.0f, 720.0f);
  const bool upright = !canvas || canvas->TurnsUpright();
  // Swaps only a landscape reference, so one that is already upright stays as it is. A 1080 x 1920
  // window turns 1280 x 720 into 720 x 1280, and the scale is 1.5 on both axes.
  if (upright && pixels.y > pixels.x && reference.x > reference.y) reference = {reference.y, reference.x};
  return {pixels, std::min(pixels.x / reference.x, pixels.y / reference.y), reference};
}

} // namespace

// Recurses to the root and builds the frames on the way back down. Nothing is cached: each call
// costs one step per ancestor and reflects the current fields and window size.
RectTransform::Frame RectTransform::ComputeFrame() const {
  if (RectTransform* parent = ParentRect()) return FrameIn(parent->ComputeFrame());
  // A root covers the window, whatever its own anchors say.
  const Canvas* canvas = GetComponent<Canvas>();
  const WindowFrame window = WindowOf(GetWorld(), canvas);
  // The window in canvas units, which can exceed the reference on one axis: 1600 x 720 pixels at
  // scale min(1.25, 1) = 1 gives 1600 x 720 units.
  const glm::vec2 size = window.pixels / window.scale;
  Frame frame;
  frame.pivot = _pivot * window.pixels;
  frame.scale = glm::vec2(window.scale);
  frame.rect = {-size * _pivot, size * (glm::vec2(1.0f) - _pivot)};
  return frame;
}

Box RectTransform::Rect() const { return ComputeFrame().rect; }

namespace {

// A negative local scale mirrors the corners, so they are sorted again to keep min below max.
Box PixelsOf(const glm::vec2& pivot, const glm::vec2& scale, const Box& rect) {
  const glm::vec2 a = pivot + scale * rect.min;
  const glm::vec2 b = pivot + scale * rect.max;
  return {glm::min(a, b), glm::max(a, b)};
}

} // namespace

Box RectTransform::PixelBox() const {
  const Frame frame = ComputeFrame();
  return PixelsOf(frame.pivot, frame.scale, frame.rect);
}

// Flips y by measuring from the window's top: in a window 720 high, a box from y 600 to 700 gets
// top 20 and height 100.
engine::ScreenRect RectTransform::GetScreenRect() const {
  const Box box = PixelBox();
  const float height = static_cast<float>(Screen::Of(GetWorld()).Height());
  return {box.min.x, height - box.max.y, box.max.x - box.min.x, box.max.y - box.min.y};
}

float RectTransform::Opacity() const { return DisplayGroup::AlphaOf(GetObject()); }

float Canvas::ScaleFactor() const { return WindowOf(GetWorld(), this).scale; }

glm::vec2 Canvas::Size() const {
  const WindowFrame window = WindowOf(GetWorld(), this);
  return window.pixels / window.scale;
}

glm::vec2 Canvas::EffectiveReference() const { return WindowOf(GetWorld(), this).reference; }

bool Canvas::IsPortrait() const {
  const Screen& screen = Screen::Of(GetWorld());
  return screen.Height() > screen.Width();
}

// Place overwrites anchors, pivot, position and size delta, so values set on the rectangle by
// other code last only until the next call. Change the placements instead. A square window counts
// as landscape.
void Responsive::Apply() {
  RectTransform* rect = GetComponent<RectTransform>();
  if (!rect) return;
  const Canvas* canvas = rect->RootCanvas();
  const Screen& screen = Screen::Of(GetWorld());
  const bool portrait = canvas ? canvas->IsPortrait() : screen.Height() > screen.Width();
  const Placement& p = portrait ? Portrait : Landscape;
  rect->Place(p.anchor, p.pivot, p.position, p.size);
}

glm::vec2 Canvas::PixelSize() const { return WindowOf(GetWorld(), this).pixels; }

// Alphas multiply up the hierarchy, so two nested groups at 0.5 give 0.25; with no group the
// result is 1.
float DisplayGroup::AlphaOf(const SceneObject& object) {
  float alpha = 1.0f;
  for (const SceneObject* at = &object; at; at = at->GetParent()) {
    if (const DisplayGroup* group = at->GetComponent<DisplayGroup>()) alpha *= group->Alpha();
  }
  return alpha;
}

// A single active, enabled group that refuses is enough, at any level; a nearer group that allows
// interaction does not override it.
bool DisplayGroup::InteractableOf(const SceneObject& object) {
  for (const SceneObject* at = &object; at; at = at->GetParent()) {
    const DisplayGroup* group = at->GetComponent<DisplayGroup>();
    if (group && group->IsActiveAndEnabled() && !group->Interactable()) return false;
  }
  return true;
}

// Same climb as InteractableOf: inactive or disabled groups are skipped, and the first one that
// lets the pointer through decides.
bool DisplayGroup::BlocksPointerOf(const SceneObject& object) {
  for (const SceneObject* at = &object; at; at = at->GetParent()) {
    const DisplayGroup* group = at->GetComponent<DisplayGroup>();
    if (group && group->IsActiveAndEnabled() && !group->BlocksPointer()) return false;
  }
  return true;
}

} // namespace engine

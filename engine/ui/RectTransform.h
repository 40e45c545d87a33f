#pragma once
// Rectangles of the interface: where each element sits, laid out from its parent's rectangle.
//
// Canvas units are y-up, like the rest of the scene. A root object with a Canvas and a
// RectTransform covers the whole window; the canvas unit is scaled to pixels so that the
// reference resolution (default 1280 x 720) always fits inside the window:
//   ScaleFactor = min(window width / reference width, window height / reference height)
// so a landscape window scales with its height, and anchors stretch the rest. In a window
// taller than wide a canvas uses its reference turned upright (720 x 1280), so a phone held
// upright gets a 720-unit-wide canvas rather than a small landscape one; layouts place their
// elements per orientation (Responsive below). SetTurnsUpright(false) keeps the landscape
// reference, scaled down to fit.
//
// A child's rectangle, in its parent's units:
//   anchor box  = parent rect's min + AnchorMin/AnchorMax x parent rect's size
//   size        = anchor box size + SizeDelta
//   pivot point = anchor box min + anchor box size x Pivot + AnchoredPosition
//   rect        = pivot point - size x Pivot .. pivot point + size x (1 - Pivot)
// OffsetMin/OffsetMax are the rect's corners measured from the anchor box's corners
// (setting them changes AnchoredPosition and SizeDelta). The object's local scale (x, y)
// scales the rect and its children about the pivot; rotation is ignored.
//
// What the drawing reads (stable):
//   GetScreenRect()  the final rectangle in window pixels, top-left origin, y down
//   DrawOrder()   larger draws later (on top); set by the last layout pass (UiLayout.h),
//                 ordered by canvas SortingOrder, then scene order, then depth-first child order
//   Opacity()     product of the DisplayGroup alphas above and on the object (DisplayGroup.h)
// GetScreenRect() is computed on the call, so it is right even between layout passes.
//
// The window size comes from the world's Screen service (Screen::Of(world).SetSize(w, h)),
// 1280 x 720 until the back end sets it.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class World;
class Canvas;

// The window in pixels. The back end sets it at start and on every resize.
class Screen {
 public:
  static Screen& Of(World& world);
  int Width() const { return _width; }
  int Height() const { return _height; }
  void SetSize(int width, int height);

 private:
  int _width = 1280;
  int _height = 720;
};

// A rectangle in window pixels, top-left origin, y down.
struct ScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool Contains(glm::vec2 point) const {
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
  }
  glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  ScreenRect Intersect(const ScreenRect& other) const;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// An axis-aligned rectangle in some y-up space.
struct Box {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 Size() const { return max - min; }
};

class RectTransform : public Copyable<RectTransform> {
 public:
  RectTransform() = default;

  const glm::vec2& AnchorMin() const { return _anchorMin; }
  const glm::vec2& AnchorMax() const { return _anchorMax; }
  const glm::vec2& Pivot() const { return _pivot; }
  const glm::vec2& AnchoredPosition() const { return _anchoredPosition; }
  const glm::vec2& SizeDelta() const { return _sizeDelta; }
  RectTransform& SetAnchorMin(glm::vec2 v) { return Set(_anchorMin, v); }
  RectTransform& SetAnchorMax(glm::vec2 v) { return Set(_anchorMax, v); }
  RectTransform& SetAnchors(glm::vec2 min, glm::vec2 max) { return SetAnchorMin(min).SetAnchorMax(max); }
  RectTransform& SetAnchor(glm::vec2 point) { return SetAnchors(point, point); }
  RectTransform& SetPivot(glm::vec2 v) { return Set(_pivot, v); }
  RectTransform& SetAnchoredPosition(glm::vec2 v) { return Set(_anchoredPosition, v); }
  RectTransform& SetSizeDelta(glm::vec2 v) { return Set(_sizeDelta, v); }

  glm::vec2 OffsetMin() const { return _anchoredPosition - _sizeDelta * _pivot; }
  glm::vec2 OffsetMax() const { return _anchoredPosition + _sizeDelta * (glm::vec2(1.0f) - _pivot); }
  RectTransform& SetOffsetMin(glm::vec2 offset);
  RectTransform& SetOffsetMax(glm::vec2 offset);

  // Anchor, pivot, position and size in one call: a fixed-size box placed at an anchor point.
  RectTransform& Place(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
  // Fills the parent, inset by the given margins (left/bottom, right/top), in canvas units.
  RectTransform& Fill(glm::vec2 insetMin = glm::vec2(0.0f), glm::vec2 insetMax = glm::vec2(0.0f));

  // The rectangle in the object's own units, relative to its pivot.
  Box Rect() const;
  // The rectangle in window pixels, y-up (the pointer's space), and top-left (the drawing's).
  Box PixelBox() const;
  engine::ScreenRect GetScreenRect() const;

  long long DrawOrder() const { return _drawOrder; }
  float Opacity() const;

  // The parent's rectangle transform, or null at a root.
  RectTransform* ParentRect() const;
  // The canvas of the root of this object's hierarchy, or null.
  Canvas* RootCanvas() const;

 private:
  friend class UiLayout;
  struct Frame {
    glm::vec2 pivot{0.0f}; // pixel position (y-up) of the pivot
    glm::vec2 scale{1.0f}; // pixels per own unit
    Box rect;              // own units, relative to the pivot
  };
  Frame ComputeFrame() const;
  Frame FrameIn(const Frame& parent) const;
  RectTransform& Set(glm::vec2& field, glm::vec2 value) {
    field = value;
    return *this;
  }

  glm::vec2 _anchorMin{0.5f};
  glm::vec2 _anchorMax{0.5f};
  glm::vec2 _pivot{0.5f};
  glm::vec2 _anchoredPosition{0.0f};
  glm::vec2 _sizeDelta{100.0f};
  long long _drawOrder = 0;
};

// The root of an interface: its object's rectangle is the whole window.
class Canvas : public Copyable<Canvas> {
 public:
  const glm::vec2& ReferenceResolution() const { return _reference; }
  void SetReferenceResolution(glm::vec2 reference) { _reference = reference; }
  // Canvases of higher order draw over lower ones (windows over screens).
  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }
  // Turns the reference upright in a portrait window (default on).
  bool TurnsUpright() const { return _turnsUpright; }
  void SetTurnsUpright(bool turns) { _turnsUpright = turns; }
  bool IsPortrait() const;
  // The reference in use now: turned upright in a portrait window when TurnsUpright.
  glm::vec2 EffectiveReference() const;

  // Pixels per canvas unit for the current window.
  float ScaleFactor() const;
  // The window in canvas units.
  glm::vec2 Size() const;
  // Window pixels.
  glm::vec2 PixelSize() const;

 private:
  glm::vec2 _reference{1280.0f, 720.0f};
  int _sortingOrder = 0;
  bool _turnsUpright = true;
};

// Two placements of one rectangle, one per window orientation, applied every frame.
class Responsive : public Copyable<Responsive> {
 public:
  struct Placement {
    glm::vec2 anchor{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};
  };
  Responsive() = default;
  Responsive(Placement landscape, Placement portrait) : Landscape(landscape), Portrait(portrait) {}
  Placement Landscape;
  Placement Portrait;
  void Apply();

 protected:
  void OnCreate() override { Apply(); }
  void OnFrame() override { Apply(); }
};

} // namespace engine

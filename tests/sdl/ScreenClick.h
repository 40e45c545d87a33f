#pragma once
// Clicks on what the window draws, for the tests that drive the real window under Xvfb.

#include <optional>
#include <string>

#include <SDL.h>

#include "engine/scene/SceneObject.h"
#include "engine/sdl/Backend.h"

namespace trix::test {

// Where the target (or a child of it) is drawn on screen, in drawing pixels; nothing when not drawn.
inline std::optional<SDL_FRect> DrawnBounds(engine::sdl::Backend& backend, const engine::SceneObject* target) {
  for (const auto& item : backend.GetDrawer().Layout()) {
    if (!item.world && (item.object == target || item.object->GetParent() == target)) return item.bounds;
  }
  return std::nullopt;
}

inline std::optional<SDL_FRect> DrawnBoundsNamed(engine::sdl::Backend& backend, const std::string& name) {
  for (const auto& item : backend.GetDrawer().Layout()) {
    if (!item.world && item.object->GetName() == name) return item.bounds;
  }
  return std::nullopt;
}

// A left press and release at (x, y) in window points, as SDL reports the mouse.
inline void PushClick(int x, int y) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = x;
  down.button.y = y;
  SDL_PushEvent(&down);
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  up.button.state = SDL_RELEASED;
  SDL_PushEvent(&up);
}

} // namespace trix::test

#pragma once
// Pictures of every screen and window, drawn through SDL's offscreen driver on the manual
// clock, so the same run gives the same pictures: each is a PNG named after its scene
// (Main.png, GameClient_AlertDialog.png ...).

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"

namespace trix {

struct Shot {
  std::string name;
  // Brings the world to what the picture shows; false when it could not.
  std::function<bool(engine::World&, engine::sdl::Backend&)> prepare;
};

// What a shot showed where, kept after its world is gone.
struct ShotItem {
  std::string name;   // the drawn object
  std::string parent; // its parent's name, empty at a root
  std::string sprite; // the picture of a world sprite
  SDL_FRect bounds{}; // window pixels, top-left origin
  bool world = false;
};

// The screens the client has.
std::vector<Shot> ClientShots();

// Draws one shot at a size into rgba; false (and error set) on failure.
bool TakeShot(const Shot& shot, int width, int height, std::vector<std::uint8_t>& rgba, std::string& error,
              std::vector<ShotItem>* layout = nullptr);

// Writes every shot into folder; prints each file; returns the exit code.
int WriteScreenshots(const std::string& folder, int width, int height);

// Steps the manual clock frame by frame (1/60 s) until done() or maxSeconds passed, drawing
// every frame as a window would.
bool StepUntil(engine::World& world, engine::sdl::Backend& backend, const std::function<bool()>& done,
               double maxSeconds);

} // namespace trix

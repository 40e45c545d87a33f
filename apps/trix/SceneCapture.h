#pragma once
// Pictures of the real window while it runs: a PNG each time another set of screens and
// windows has stayed up for a second (named after the topmost scene, e.g. Lobby.png), and
// one on demand when the process gets SIGUSR1 (Main-1.png, Main-2.png ...).

#include <filesystem>
#include <set>
#include <string>

#include "engine/core/MainLoop.h"

namespace engine {
class World;
namespace sdl {
class Backend;
}
} // namespace engine

namespace trix {

class SceneCapture final : public engine::LoopListener {
 public:
  SceneCapture(engine::World& world, engine::sdl::Backend& backend, std::filesystem::path folder);
  ~SceneCapture() override;
  SceneCapture(const SceneCapture&) = delete;
  SceneCapture& operator=(const SceneCapture&) = delete;

  void OnEndOfFrame() override;

 private:
  void Write(const std::string& name);

  engine::World& _world;
  engine::sdl::Backend& _backend;
  std::filesystem::path _folder;
  std::string _view;
  double _since = 0.0;
  bool _taken = true;
  int _requests = 0;
  std::set<std::string> _written;
};

} // namespace trix

#pragma once
// The game in a window: the world on the real clock, the client's scenes, the SDL back end
// drawing them with the game's art, until the window is closed.

#include <functional>
#include <string>

namespace engine {
class World;
namespace sdl {
class Backend;
}
} // namespace engine

namespace trix {

struct WindowedOptions {
  double speed = 1.0;
  bool software = false;
  int width = 1280;
  int height = 720;
  // The first scene; empty: the client's start scene.
  std::string startScene;
  // The computer seats' level (easy, normal, hard); empty: the one the menu remembers.
  std::string ai;
  // The master server of online play.
  std::string masterIp = "127.0.0.1";
  int masterPort = 8000;
  // When set: a PNG of the window each time another screen or window has settled, named
  // after the scene (Lobby.png, GameClient_ChatDialog.png ...), into this folder.
  std::string captureFolder;
  // The program's debug lines: into this file (empty: client.log in the configuration
  // folder), and also to the terminal when verbose.
  std::string logFile;
  bool verbose = false;
  // Called after every frame (tests drive the window through it). While it is set the loop
  // does not sleep between frames, unless afterFrameMaySleep.
  std::function<void(engine::World&, engine::sdl::Backend&)> afterFrame;
  bool afterFrameMaySleep = false;
};

// Returns the process exit code; prints what went wrong when no window opens.
int RunWindowed(const WindowedOptions& options);
// True when a window can be opened here (a display, or a driver chosen by SDL_VIDEODRIVER).
bool DisplayAvailable();

} // namespace trix

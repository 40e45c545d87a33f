#pragma once
// A real trix-master and trix-zone (which spawns trix-game for each room) on loopback,
// and a headless client world on the manual clock with the online scenes, driven through
// its controls: clicks by the pointer on a control's rectangle, typing into the focused
// field, the back key. Every process started here is stopped at the end of the test,
// game servers included, also when the test fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "match/TrixClientAPI.h"

namespace trix::test {

struct OnlineOptions {
  bool withZone = true;
  bool allowGuests = true;
  // More lines of the game servers' settings file.
  std::string gameSettings = {};
};

// A trix-master and (optionally) a trix-zone on free loopback ports, with their files in a
// fresh folder. Everything it started, the zone's game servers included, is stopped when it
// goes or by Stop().
class ServerFleet {
 public:
  ~ServerFleet() { Stop(); }
  // False when a server did not start (its output is in error).
  bool Start(const OnlineOptions& options, std::string& error);
  void Stop();
  void StopMaster();
  // The game servers the zone has started and that still run.
  std::vector<int> GameServerPids() const;
  // Notes the zone's game servers, so they are stopped even after the zone has gone.
  void NoteGameServers();
  void StopGameServers();
  // SIGKILL: the game servers vanish without a word to their peers.
  void KillGameServers();
  int MasterPort() const { return _masterPort; }
  const std::filesystem::path& Folder() const { return _folder; }

 private:
  static void StopProcess(std::unique_ptr<Corvane::testing::ChildProcess>& process);

  std::filesystem::path _folder;
  int _masterPort = 0;
  int _zonePort = 0;
  std::unique_ptr<Corvane::testing::ChildProcess> _master;
  std::unique_ptr<Corvane::testing::ChildProcess> _zone;
  std::vector<int> _gamePids;
};

class OnlineFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void TearDown() override;

  // Starts the servers and the client; false (with a failure) when a server did not start.
  void Start(const OnlineOptions& options);

  engine::World& World() { return *_world; }
  TrixClientAPI& Api() { return *_api; }

  // Steps frames of 1/60 s, polling the network between them, until done() holds or about
  // maxSeconds of real time have passed; returns done().
  bool StepUntil(const std::function<bool()>& done, double maxSeconds = 20.0);
  void StepFrames(int frames);

  // The active scene's name, and whether a window (scene) of that name is loaded.
  std::string Screen();
  bool WindowOpen(const std::string& name);
  bool WaitForScreen(const std::string& name) {
    return StepUntil([&] { return Screen() == name; });
  }

  // A press and release of the pointer at the centre of the object's rectangle.
  void Click(const std::string& objectName);
  void Click(engine::SceneObject& object);
  // Clicks the field, types the text and optionally presses Enter.
  void Type(const std::string& fieldName, const std::string& text, bool submit = false);
  void PressBack();

  // The text of the open alert window ("" title when none).
  std::string AlertTitle();
  std::string AlertMessage();
  std::string LoadingMessage();
  // Accepts the alert and waits until it is gone.
  void DismissAlert();

  bool Logged(const std::string& line) const;
  const std::vector<std::string>& LogLines() const { return _log; }

  // The master connection of another player, in this process, entered as a guest.
  std::unique_ptr<TrixClientAPI> OtherPlayer();
  bool ConnectAsGuest(TrixClientAPI& api);

  int MasterPort() const { return _servers.MasterPort(); }
  void StopMaster() { _servers.StopMaster(); }
  std::vector<int> GameServerPids() const { return _servers.GameServerPids(); }
  void StopGameServers() { _servers.StopGameServers(); }
  // At a room's table: its game server goes (silently: killed, so it says no goodbye), and
  // the client is back at the menu with both connections closed and an alert saying why.
  void ExpectLosingTheGameServerReturnsToTheMenu(bool silently = false);

 private:
  ServerFleet _servers;
  std::unique_ptr<engine::World> _world;
  TrixClientAPI* _api = nullptr;
  std::vector<std::string> _log;
};

} // namespace trix::test

#pragma once
// The entry of the game: the component behind the menu's online, offline and quick-match
// buttons. Online connects to the master server and enters as a guest, then opens the
// lobby; offline opens the table against the computer; quick match asks the master for a
// room (play now) and goes straight to that room's table. It returns the player to the
// menu when a connection is lost. A master that cannot be reached within a few seconds
// brings the buttons back with the alert "Could not connect to master server.".
//
// The client API is the world's TrixClientAPI service. The connection-loss handlers are
// attached to the client API's connections, which outlive this screen; they reach only
// the world and the client API, never this component.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "table/SceneNames.h"

namespace engine {
class SceneObject;
}

namespace trix {

class TrixClientAPI;

class StartScreenTrix final : public engine::Component {
 public:
  static constexpr int kQuickMatchSeats = 4;

  // The objects the entry hides while a connection is made (set with the scene).
  void SetToggledObjects(std::vector<engine::SceneObject*> objects) {
    _toggledObjects = std::move(objects);
    _hasToggledObjects = true;
  }

  void OnOnlinePressed();
  void OnOfflinePressed();
  void OnMatchButtonPressed();
  void ToggleObjects();
  void UnToggleObjects();
  void JoinGameServer(const std::string& ip, int port);
  void LoadGameScene();
  void DisconnectedGameServer();
  void DisconnectedMasterServer();

 protected:
  void OnStart() override;

 private:
  TrixClientAPI* ClientApi();

  std::vector<engine::SceneObject*> _toggledObjects;
  bool _hasToggledObjects = true;
  TrixClientAPI* _clientApi = nullptr;
};

} // namespace trix

#include "frontend/StartScreenTrix.h"

#include "engine/core/Debug.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "frontend/Dialogs.h"
#include "frontend/MatchWaitNotice.h"
#include "frontend/OnlineSession.h"
#include "frontend/OnlineTexts.h"
#include "frontend/WaitingForPlayers.h"
#include "match/TrixClientAPI.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/SceneNames.h"

namespace trix {

using engine::Debug;

void StartScreenTrix::OnStart() { _clientApi = GetWorld().GetService<TrixClientAPI>(); }

TrixClientAPI* StartScreenTrix::ClientApi() {
  if (!_clientApi) _clientApi = GetWorld().GetService<TrixClientAPI>();
  return _clientApi;
}

void StartScreenTrix::ToggleObjects() {
  if (!_hasToggledObjects) return;
  for (engine::SceneObject* object : _toggledObjects) {
    if (object) object->SetActive(!object->IsActiveSelf());
  }
}

void StartScreenTrix::UnToggleObjects() {
  _toggledObjects.clear();
  _hasToggledObjects = false;
}

void StartScreenTrix::OnOnlinePressed() {
  TrixClientAPI* api = ClientApi();
  if (!api) return;
  engine::World& world = GetWorld();
  // The screen may be gone when these run; they check that it is still loaded.
  auto self = GetLifetime();
  // The handlers are keyed by this screen; they never touch it.
  const void* owner = this;
  OnlineSession::ConnectToMaster(
      *this, *api,
      [this, self, api, &world, owner] {
        OnlineSession::AttachMasterServerLoss(world, *api, owner);
        OnlineSession::LoginAsGuest(
            world, *api,
            [api, &world, owner] {
              OnlineSession::DetachMasterServerLoss(*api, owner);
              world.GetScenes().LoadScene(kLobbyScene);
            },
            [this, self](Corvane::LoginError error) {
              if (self.expired()) return;
              ToggleObjects();
              Debug::Log("Login As Guest Failed" + std::string(LoginErrorText(error)));
            });
      },
      [this, self, &world] {
        if (self.expired()) return;
        ToggleObjects();
        Debug::Log("Connection with Master Server Failed");
        Corvane::WindowUtils::OpenAlertDialog(world, std::string(kErrorTitle), std::string(kNoMasterServer));
      });
}

void StartScreenTrix::OnOfflinePressed() {
  UnToggleObjects();
  GameConstatnts::IsNetwork = false;
  GameManager::InitializeGameOrder();
  // Offline nobody is waited for: the table deals at once, without the waiting panel.
  GetScenes().LoadScene(kTableScene);
}

void StartScreenTrix::OnMatchButtonPressed() {
  TrixClientAPI* api = ClientApi();
  if (!api || !api->GetMasterServerClient()) return;
  auto self = GetLifetime();
  auto join = [this, self](const std::string& ip, int port) {
    if (!self.expired()) JoinGameServer(ip, port);
  };
  // A creation failure changes nothing: the buttons stay as they are.
  // The roster entry names the new room after its player, as the lobby writes it.
  api->PlayNow(OnlineSession::PlayerRosterEntry(GetWorld()), kQuickMatchSeats, {}, join, join, [](auto) {});
}

void StartScreenTrix::JoinGameServer(const std::string& ip, int port) {
  TrixClientAPI* api = ClientApi();
  if (!api) return;
  if (api->useNetworkManager) {
    api->JoinGameServer(ip, port, {});
    return;
  }
  engine::World& world = GetWorld();
  world.GetOrAddService<JoinedGameServer>() = {ip, port};
  auto self = GetLifetime();
  const void* owner = this;
  api->JoinGameServer(ip, port, [this, self, api, &world, owner] {
    OnlineSession::AttachGameServerLoss(world, *api, owner);
    if (!self.expired()) LoadGameScene();
  });
}

void StartScreenTrix::LoadGameScene() {
  UnToggleObjects();
  // A new game: the seat of an older one is nothing to come back to.
  if (TrixClientAPI* api = ClientApi()) api->ForgetTicket();
  GameConstatnts::IsNetwork = true;
  GameManager::InitializeGameOrder();
  engine::World& world = GetWorld();
  if (engine::Scene* table = GetScenes().LoadScene(kTableScene)) AddWaitingForPlayers(*table);
  MatchWaitNotice::WatchTable(world);
}

void StartScreenTrix::DisconnectedGameServer() { OnlineSession::GameServerLost(GetWorld(), this); }

void StartScreenTrix::DisconnectedMasterServer() { OnlineSession::MasterServerLost(GetWorld(), this); }

} // namespace trix

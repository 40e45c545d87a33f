#include "frontend/StartScreenTrix.h"

#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "match/TrixClientAPI.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace trix {

using engine::Debug;

namespace {

// What the player reads for a refused login; any other value reads empty.
std::string LoginErrorText(Corvane::LoginError error) {
  using Corvane::LoginError;
  switch (error) {
    case LoginError::DatabaseConnectionError:
      return "There was an error connecting to the database.";
    case LoginError::NonexistingUser:
      return "This user does not exist.";
    case LoginError::InvalidCredentials:
      return "Invalid credentials.";
    case LoginError::ServerFull:
      return "The server is full.";
    case LoginError::AuthenticationRequired:
      return "Authentication is required.";
    case LoginError::UserAlreadyLoggedIn:
      return "This user is already logged in.";
    default:
      return "";
  }
}

// The handlers below outlive the screen: they hold the world and the client API only.
void OnGameServerLost(engine::World& world, TrixClientAPI& api) {
  Debug::Log("Disconnected from Game Server");
  if (Corvane::GameClient* game = api.GetGameClient()) game->onDisconnected = nullptr;
  if (Corvane::BaseNetworkClient* master = api.GetMasterServerClient()) {
    master->client->Disconnect();
    master->onDisconnected = nullptr;
  }
  Debug::Log("Disconnected from Master Server");
  world.Scenes().LoadScene(StartScreenTrix::kMenuScene);
}

void OnMasterServerLost(engine::World& world, TrixClientAPI& api) {
  Debug::Log("Disconnected from Master Server");
  if (Corvane::BaseNetworkClient* master = api.GetMasterServerClient()) master->onDisconnected = nullptr;
  world.Scenes().LoadScene(StartScreenTrix::kMenuScene);
}

} // namespace

void StartScreenTrix::OnStart() { _clientApi = GetWorld().GetService<TrixClientAPI>(); }

TrixClientAPI* StartScreenTrix::ClientApi() {
  if (!_clientApi) _clientApi = GetWorld().GetService<TrixClientAPI>();
  return _clientApi;
}

void StartScreenTrix::ToggleObjects() {
  if (!_hasToggledObjects) return;
  for (engine::SceneObject* object : _toggledObjects) {
    if (object) object->SetActive(!object->ActiveSelf());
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
  auto self = Lifetime();
  api->ConnectToMasterServer(
      [this, self, api, &world] {
        api->GetMasterServerClient()->onDisconnected = [&world, api] { OnMasterServerLost(world, *api); };
        api->LoginAsGuest(
            [api, &world] {
              api->GetMasterServerClient()->onDisconnected = nullptr;
              world.Scenes().LoadScene(kLobbyScene);
            },
            [this, self](Corvane::LoginError error) {
              if (self.expired()) return;
              ToggleObjects();
              Debug::Log("Login As Guest Failed" + LoginErrorText(error));
            });
      },
      [this, self] {
        if (self.expired()) return;
        ToggleObjects();
        Debug::Log("Connection with Master Server Failed");
      });
}

void StartScreenTrix::OnOfflinePressed() {
  UnToggleObjects();
  GameConstatnts::IsNetwork = false;
  GameManager::InitializeGameOrder();
  GetScenes().LoadScene(kTableScene);
}

void StartScreenTrix::OnMatchButtonPressed() {
  TrixClientAPI* api = ClientApi();
  if (!api || !api->GetMasterServerClient()) return;
  // later: play now through the rooms client, then JoinGameServer with the room's address.
  Debug::LogError("Quick match: no rooms client yet");
}

void StartScreenTrix::JoinGameServer(const std::string& ip, int port) {
  TrixClientAPI* api = ClientApi();
  if (!api) return;
  if (api->useNetworkManager) {
    api->JoinGameServer(ip, port, {});
    return;
  }
  engine::World& world = GetWorld();
  auto self = Lifetime();
  api->JoinGameServer(ip, port, [this, self, api, &world] {
    if (Corvane::GameClient* game = api->GetGameClient()) {
      game->onDisconnected = [&world, api] { OnGameServerLost(world, *api); };
    }
    if (!self.expired()) LoadGameScene();
  });
}

void StartScreenTrix::LoadGameScene() {
  UnToggleObjects();
  GameConstatnts::IsNetwork = true;
  GameManager::InitializeGameOrder();
  GetScenes().LoadScene(kTableScene);
}

void StartScreenTrix::DisconnectedGameServer() {
  if (TrixClientAPI* api = ClientApi()) OnGameServerLost(GetWorld(), *api);
}

void StartScreenTrix::DisconnectedMasterServer() {
  if (TrixClientAPI* api = ClientApi()) OnMasterServerLost(GetWorld(), *api);
}

} // namespace trix

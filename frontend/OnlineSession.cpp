#include "frontend/OnlineSession.h"

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"
#include "frontend/Dialogs.h"
#include "frontend/OnlineTexts.h"
#include "frontend/RoomRoster.h"
#include "frontend/WaitingForPlayers.h"
#include "frontend/WindowManager.h"
#include "match/TrixClientAPI.h"
#include "rules/GameConstatnts.h"
#include "services/auth/AuthenticationClientAddon.h"
#include "table/GameManager.h"

namespace trix {
namespace OnlineSession {

void ConnectToMaster(engine::Component& screen, TrixClientAPI& clientApi, std::function<void()> onConnected,
                     std::function<void()> onFailed) {
  // Settled once: up, or failed (by the transport or by the wait).
  auto settled = std::make_shared<bool>(false);
  auto fail = [settled, onFailed = std::move(onFailed)] {
    if (*settled) return;
    *settled = true;
    if (onFailed) onFailed();
  };
  static constexpr const char* kGiveUp = "GiveUpOnMasterServer";
  screen.CancelInvoke(kGiveUp);
  TrixClientAPI* api = &clientApi;
  screen.Invoke(kGiveUp, kMasterConnectSeconds, [settled, api, fail] {
    if (*settled) return;
    // Quietly: the dropped attempt reports nothing more.
    if (auto* master = api->GetMasterServerClient()) master->client->Disconnect();
    fail();
  });
  clientApi.ConnectToMasterServer(
      [settled, onConnected = std::move(onConnected)] {
        if (*settled) return;
        *settled = true;
        if (onConnected) onConnected();
      },
      fail);
}

void LoginAsGuest(engine::World& world, TrixClientAPI& clientApi, std::function<void()> onSuccess,
                  std::function<void(Corvane::LoginError)> onError) {
  if (auto* auth = clientApi.GetMasterServerClientAddon<AuthenticationClientAddon>()) {
    auth->guestDisplayName = world.GetPreferences().GetString(GameConstatnts::AvatarNameKey, "Guest");
  }
  clientApi.LoginAsGuest(std::move(onSuccess), std::move(onError));
}

void OpenNetworkTable(engine::World& world, const void* owner) {
  GameConstatnts::IsNetwork = true;
  if (auto* clientApi = world.GetService<TrixClientAPI>()) AttachGameServerLoss(world, *clientApi, owner);
  GameManager::InitializeGameOrder();
  if (engine::Scene* table = world.GetScenes().LoadScene("Main")) AddWaitingForPlayers(*table);
}

void GameServerLost(engine::World& world, const void* owner) {
  TrixClientAPI* clientApi = world.GetService<TrixClientAPI>();
  if (!clientApi) return;
  engine::Debug::Log("Disconnected from Game Server");
  auto& api = (*clientApi);
  if (auto* game = api.GetGameClient()) game->DetachDisconnected(owner);
  if (auto* master = api.GetMasterServerClient()) {
    master->client->Disconnect();
    master->DetachDisconnected(owner);
  }
  engine::Debug::Log("Disconnected from Master Server");
  world.GetScenes().LoadScene("Menu");
  // Over the menu: the player should not have to guess why the game is gone. A game server
  // that would not seat the player said why; otherwise it was lost.
  if (const auto refusal = api.TakeGameServerRefusal()) {
    Corvane::WindowUtils::OpenAlertDialog(world, std::string(kErrorTitle),
                                          std::string(Corvane::PlayerRefusalText(*refusal)));
  } else {
    Corvane::WindowUtils::OpenAlertDialog(world, std::string(kErrorTitle), std::string(kGameServerLost));
  }
}

void MasterServerLost(engine::World& world, const void* owner) {
  engine::Debug::Log("Disconnected from Master Server");
  if (auto* clientApi = world.GetService<TrixClientAPI>()) {
    if (auto* master = clientApi->GetMasterServerClient()) master->DetachDisconnected(owner);
  }
  world.GetScenes().LoadScene("Menu");
  Corvane::WindowUtils::OpenAlertDialog(world, std::string(kErrorTitle), std::string(kMasterServerLost));
}

void AttachGameServerLoss(engine::World& world, TrixClientAPI& clientApi, const void* owner) {
  if (auto* game = clientApi.GetGameClient()) {
    game->AttachDisconnected(owner, [&world, owner] { GameServerLost(world, owner); });
  }
}

void AttachMasterServerLoss(engine::World& world, TrixClientAPI& clientApi, const void* owner) {
  if (auto* master = clientApi.GetMasterServerClient()) {
    master->AttachDisconnected(owner, [&world, owner] { MasterServerLost(world, owner); });
  }
}

void DetachMasterServerLoss(TrixClientAPI& clientApi, const void* owner) {
  if (auto* master = clientApi.GetMasterServerClient()) master->DetachDisconnected(owner);
}

void JoinGameServerThenTable(engine::World& world, TrixClientAPI& clientApi, const std::string& ip, int port,
                             const void* owner) {
  engine::World* w = &world;
  world.GetOrAddService<JoinedGameServer>() = {ip, port};
  clientApi.JoinGameServer(ip, port, [w, owner] {
    DropLoadingWindow(*w);
    OpenNetworkTable(*w, owner);
  });
}

void DropLoadingWindow(engine::World& world) {
  const engine::Scene* loading = world.GetScenes().GetSceneByName(Corvane::kLoadingDialogScene);
  if (!loading || !loading->IsValid())
    Corvane::WindowManager::Instance(world).CloseWindow(Corvane::kLoadingDialogScene);
}

void RefusedWhileLoading(engine::World& world, std::string_view text) {
  Corvane::WindowManager::Instance(world).CloseWindow(Corvane::kLoadingDialogScene);
  Corvane::WindowUtils::OpenAlertDialog(world, std::string(kErrorTitle), std::string(text));
}

std::string PlayerRosterEntry(engine::World& world) {
  const auto& preferences = world.GetPreferences();
  const std::string name = preferences.GetString(GameConstatnts::AvatarNameKey, "Guest");
  const int index = preferences.HasKey(GameConstatnts::AvatarIndexKey)
                        ? preferences.GetInt(GameConstatnts::AvatarIndexKey, 0)
                        : engine::Random::Range(0, 5);
  return RoomRoster::Entry(name, index);
}

} // namespace OnlineSession
} // namespace trix

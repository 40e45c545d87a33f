/*
 * Takes a player from the master connection through guest login and the game server to the online
 * table, and back to the menu when a connection drops. A lost game server first passes MayRejoin:
 * if the seat can still be claimed, TakeSeatBack runs and the usual closing down is skipped. The
 * steps share the client API service, which holds the seat ticket, and the static game order and
 * IsNetwork flag. OpenNetworkTable needs the game connection to exist already, since it attaches
 * the loss handler to it. Alerts that go with a return to the menu open after the scene is loaded.
 */
#include "frontend/OnlineSession.h"

#include <memory>

#include "engine/core/AvatarPreferences.h"
#include "engine/core/Debug.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "frontend/Dialogs.h"
#include "frontend/MatchWaitNotice.h"
#include "frontend/OnlineTexts.h"
#include "frontend/RejoinSession.h"
#include "frontend/RoomRoster.h"
#include "frontend/WaitingForPlayers.h"
#include "frontend/WindowManager.h"
#include "match/TrixClientAPI.h"
#include "rules/GameConstatnts.h"
#include "services/auth/AuthenticationClientAddon.h"
#include "table/GameManager.h"
#include "table/SceneNames.h"

namespace trix {
namespace OnlineSession {

void ConnectToMaster(engine::Component& screen, TrixClientAPI& clientApi, std::function<void()> onConnected,
                     std::function<void()> onFailed) {
  // Settled once: up, or failed (by the transport or by the wait).
  auto settled = std::make_shared<bool>(false);
  // This closure is copied into both the timer and the transport's failure callback. The copies
  // share one flag through the shared pointer, so whichever comes first reports and the other does
  // nothing.
  auto fail = [settled, onFailed = std::move(onFailed)] {
    if (*settled) return;
    *settled = true;
    if (onFailed) onFailed();
  };
  static constexpr const char* kGiveUp = "GiveUpOnMasterServer";
  // The timer goes by name, so a second attempt on the same screen removes the first one's timer,
  // which could otherwise drop the new connection too early. Each attempt still has a settled flag
  // of its own.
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
  // The name has to be set before the login is sent. Without the addon the login still goes out,
  // with no name set here.
  if (auto* auth = clientApi.GetMasterServerClientAddon<AuthenticationClientAddon>()) {
    auth->guestDisplayName = engine::avatar::Name(world.GetPreferences());
  }
  clientApi.LoginAsGuest(std::move(onSuccess), std::move(onError));
}

void OpenNetworkTable(engine::World& world, const void* owner) {
  // Set before the table scene is loaded, so the table already finds it true while it is being
  // built.
  GameConstatnts::IsNetwork = true;
  if (auto* clientApi = world.GetService<TrixClientAPI>()) {
    // A new game: the seat of an older one is nothing to come back to.
    clientApi->ForgetTicket();
    AttachGameServerLoss(world, *clientApi, owner);
  }
  // The game order is static and outlasts scenes. Renewing it before the load keeps the new table
  // from starting in the middle of the last game's order.
  GameManager::InitializeGameOrder();
  if (engine::Scene* table = world.GetScenes().LoadScene(kTableScene)) AddWaitingForPlayers(*table);
  // Must follow the load: the notice is an object in a scene, and made earlier it would belong to
  // the screen being replaced.
  MatchWaitNotice::WatchTable(world);
}

namespace {

// A game under way at the table, with a ticket to take the seat back.
bool MayRejoin(engine::World& world, const TrixClientAPI& api) {
  // Allows a rejoin only with a valid ticket, an online table in the scene and a game order that
  // has not ended. In the first game the match must also be ready, so a table still waiting for
  // players does not qualify; from the second on, readiness no longer matters.
  if (!api.Ticket() || !api.Ticket()->IsValid()) return false;
  engine::SceneObject* object = world.GetScenes().FindWithTag(GameManager::kTag);
  const GameManager* table = object ? object->GetComponent<GameManager>() : nullptr;
  // Between two contracts too: the next table waits for its deal while the seat is held.
  return table && table->IsNetwork() && GameManager::GameOrder && !GameManager::GameOrder->IsEnd(kMatchSeats) &&
         (table->IsMatchReady() || !GameManager::GameOrder->IsFirstGame());
}

} // namespace

void TakeSeatBack(engine::World& world, const SeatTicket& ticket) {
  engine::World* w = &world;
  // Over the table (or the menu): "Reconnecting…" until the seat is back or lost.
  if (world.GetScenes().IsRegistered(trix::kLoadingDialogScene))
    Corvane::WindowUtils::OpenLoadingDialog(world, kReconnectingText);
  // The menu shows this name too, so the player appears under the one the seat was taken with,
  // even if the stored preference has changed since.
  GameConstatnts::AvatarDebugName = ticket.name;
  // The answer may arrive after the calling screen is gone, so the callback keeps only the world
  // and looks the client API up again.
  RejoinSession::Begin(world, ticket, kRejoinSeconds, [w](bool approved, const std::string& why) {
    if (approved) return;
    if (auto* again = w->GetService<TrixClientAPI>()) {
      // The ticket goes before the menu is loaded, because BuildMenuScene looks for one as it
      // decides whether to offer a rejoin.
      again->ForgetTicket();
      if (auto* master = again->GetMasterServerClient()) master->client->Disconnect();
    }
    if (w->GetScenes().IsRegistered(trix::kLoadingDialogScene))
      Corvane::WindowManager::Instance(*w).CloseWindow(trix::kLoadingDialogScene);
    w->GetScenes().LoadScene(kMenuScene);
    if (w->GetScenes().IsRegistered(trix::kAlertDialogScene))
      Corvane::WindowUtils::OpenAlertDialog(*w, std::string(kErrorTitle), "Your seat was lost. " + why);
  });
}

void GameServerLost(engine::World& world, const void* owner) {
  TrixClientAPI* clientApi = world.GetService<TrixClientAPI>();
  if (!clientApi) return;
  engine::Debug::Log("Disconnected from Game Server");
  auto& api = (*clientApi);
  // Detached before anything else, so a further loss of this connection does not enter here again
  // under the same owner while the seat is being taken back.
  if (auto* game = api.GetGameClient()) game->DetachDisconnected(owner);
  // This branch returns before the master connection is closed and its handler detached; only a
  // rejoin that fails closes it, in the callback of TakeSeatBack.
  if (MayRejoin(world, api)) {
    // The seat is held on the server for a while: try to take it back before giving up.
    TakeSeatBack(world, *api.Ticket());
    return;
  }
  if (auto* master = api.GetMasterServerClient()) {
    master->client->Disconnect();
    master->DetachDisconnected(owner);
  }
  engine::Debug::Log("Disconnected from Master Server");
  world.GetScenes().LoadScene(kMenuScene);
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
  world.GetScenes().LoadScene(kMenuScene);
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
  // The assignment overwrites the address of an earlier room, so the service holds only the latest
  // one joined, and it is set before the connection is tried.
  world.GetOrAddService<JoinedGameServer>() = {ip, port};
  clientApi.JoinGameServer(ip, port, [w, owner] {
    // The loading window is dealt with first, because OpenNetworkTable changes the scene and a
    // load still pending would then finish over the table.
    DropLoadingWindow(*w);
    OpenNetworkTable(*w, owner);
  });
}

void DropLoadingWindow(engine::World& world) {
  const engine::Scene* loading = world.GetScenes().GetSceneByName(trix::kLoadingDialogScene);
  if (!loading || !loading->IsValid()) Corvane::WindowManager::Instance(world).CloseWindow(trix::kLoadingDialogScene);
}

void RefusedWhileLoading(engine::World& world, std::string_view text) {
  Corvane::WindowManager::Instance(world).CloseWindow(trix::kLoadingDialogScene);
  Corvane::WindowUtils::OpenAlertDialog(world, std::string(kErrorTitle), std::string(text));
}

std::string PlayerRosterEntry(engine::World& world) {
  const auto& preferences = world.GetPreferences();
  const std::string name = engine::avatar::Name(preferences);
  // The index is read once for each entry. While none is stored, two calls may differ, for example
  // "Guest,3," and then "Guest,0,", so a caller that needs the same entry twice should keep the
  // string.
  return RoomRoster::Entry(name, engine::avatar::Index(preferences));
}

} // namespace OnlineSession
} // namespace trix

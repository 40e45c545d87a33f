#pragma once
// What the online screens share: leaving for the card table once a game server is
// connected, and going back to the "Menu" when a connection is lost.
//
// The loss handlers are attached to the connections of the client API, which outlive every
// screen: the handler a screen attaches must still work after that screen is gone (the lobby
// is replaced by the table, and the table's loss of the game server must still reach the
// menu). So they hold the world only, and find the client API when they run; the screen's
// address is only the key to detach them by.

#include <functional>
#include <string>
#include <string_view>

#include "net/client/AuthenticationClientOperations.h"

namespace engine {
class Component;
class World;
} // namespace engine

namespace trix {

class TrixClientAPI;

namespace OnlineSession {

// How long a screen waits for the master connection before it gives up: the transport alone
// keeps trying for about half a minute, with nothing for the player to see.
inline constexpr double kMasterConnectSeconds = 5.0;

// Connects the master connection for a screen. onConnected runs once it is up; onFailed runs
// once when it cannot be made: refused, lost before it was up, or not up within
// kMasterConnectSeconds (the attempt is then dropped). The wait is a delayed call of the
// screen, so it ends with the screen; a later attempt replaces an earlier one.
void ConnectToMaster(engine::Component& screen, TrixClientAPI& clientApi, std::function<void()> onConnected,
                     std::function<void()> onFailed);

// Guest entry shown by the player's avatar name (the preference "AvatarName", default
// "Guest"), which the master tells apart from the players present.
void LoginAsGuest(engine::World& world, TrixClientAPI& clientApi, std::function<void()> onSuccess,
                  std::function<void(Corvane::LoginError)> onError);

// Game server connected: IsNetwork true, the game-loss handler (under owner) attached to
// the game connection, a fresh game order, and the table "Main" replaces the screen.
void OpenNetworkTable(engine::World& world, const void* owner);
// Connects to the room's game server; once connected, the loading window goes and the
// table opens as above.
void JoinGameServerThenTable(engine::World& world, TrixClientAPI& clientApi, const std::string& ip, int port,
                             const void* owner);

// The game server is lost (when the client API still exists): "Disconnected from Game
// Server", the handler under owner detached from the game connection, the master connection
// closed and its handler under owner detached, "Disconnected from Master Server", "Menu" with
// an alert that says the game server was lost.
void GameServerLost(engine::World& world, const void* owner);
// The master server is lost: "Disconnected from Master Server", the handler under owner
// detached, "Menu" with an alert that says so.
void MasterServerLost(engine::World& world, const void* owner);

void AttachGameServerLoss(engine::World& world, TrixClientAPI& clientApi, const void* owner);
void AttachMasterServerLoss(engine::World& world, TrixClientAPI& clientApi, const void* owner);
void DetachMasterServerLoss(TrixClientAPI& clientApi, const void* owner);

// Before a screen change that follows a loading window: a loading window whose load has not
// completed yet would land on the next screen and stay there, so it is closed (the close
// waits for it); one that is loaded goes with the screen change, and is not closed as well,
// which would leave a close waiting to hide the next loading window at once.
void DropLoadingWindow(engine::World& world);
// A refusal while the loading window is up: that window goes first, then the "ERROR" alert
// with the text.
void RefusedWhileLoading(engine::World& world, std::string_view text);

// The preferences "AvatarName" (default "Guest") and "AvatarIndex" (default a random 0..4,
// drawn anew at each read that finds it missing) as a roster entry "name,index,".
std::string PlayerRosterEntry(engine::World& world);

} // namespace OnlineSession
} // namespace trix

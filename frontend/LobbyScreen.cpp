/*
 * Runs the lobby: two endless sequences ask for the player count and the room list, and each list
 * that differs from the last becomes a new set of room buttons. Answers come later than their
 * requests, so the callbacks hold a Ref to the screen, tested before use, or the World where only
 * a message is to be shown. Creating a room and playing now both end in JoinGameServer, while
 * joining a listed room is left to its MatchButton. Leaving disconnects from both servers before
 * the menu is loaded.
 */
#include "frontend/LobbyScreen.h"

#include <algorithm>
#include <optional>

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "frontend/ChatChannel.h"
#include "frontend/ChatDialog.h"
#include "frontend/Dialogs.h"
#include "frontend/MatchButton.h"
#include "frontend/OnlineSession.h"
#include "frontend/OnlineTexts.h"
#include "frontend/RoomRoster.h"
#include "frontend/WindowManager.h"
#include "match/SeatTicket.h"
#include "match/TrixClientAPI.h"
#include "services/chat/ChatClientAddon.h"
#include "table/SceneNames.h"

namespace trix {

// Without the client service the lobby stays idle and opens no chat. The first room list is asked
// for directly, because RefreshRooms waits before its first request; CountPlayers asks before it
// waits and needs no such call.
void LobbyScreen::OnStart() {
  clientApi = GetWorld().GetService<TrixClientAPI>();
  if (!clientApi) return;
  OnlineSession::AttachMasterServerLoss(GetWorld(), *clientApi, this);
  StartSequence(CountPlayers());
  OpenChatDialog();
  OnListMatchesButtonPressed();
  StartSequence(RefreshRooms());
}

engine::Sequence LobbyScreen::CountPlayers() {
  for (;;) {
    Ping();
    co_await engine::WaitSeconds{kPingSeconds};
  }
}

// The answer may arrive after the lobby or its label is gone, so both are looked up again and a
// late count is dropped.
void LobbyScreen::Ping() {
  if (!clientApi) return;
  engine::Ref<LobbyScreen> self(this);
  clientApi->Ping([self](int numPlayers) {
    auto* lobby = self.Get();
    if (!lobby) return;
    if (auto* label = lobby->numPlayersText.Get()) label->SetText(std::to_string(numPlayers));
  });
}

// Serves the Refresh button, the start of the screen and the timed refresh alike.
void LobbyScreen::OnListMatchesButtonPressed() {
  if (!clientApi) return;
  engine::Ref<LobbyScreen> self(this);
  clientApi->FindGameRooms({}, {}, [self](const std::vector<Corvane::SpawnedGameNetwork>& games) {
    if (auto* lobby = self.Get()) lobby->ShowRooms(games);
  });
}

engine::Sequence LobbyScreen::RefreshRooms() {
  for (;;) {
    co_await engine::WaitSeconds{kListSeconds};
    OnListMatchesButtonPressed();
  }
}

// A room with neither a roster nor a name is titled "Open room".
std::string LobbyScreen::RoomTitle(const std::string& roomName, const RoomRoster& roster) {
  if (!roster.names.empty()) return roster.names.front() + "'s room";
  // A name that is no roster (a play-now room is named by the master) is shown as it is.
  return roomName.empty() ? std::string("Open room") : roomName;
}

// With 1 player on the game server and 2 in the roster the result is 2; with 3 on the server and
// no roster it is 3.
int LobbyScreen::SeatedCount(int numPlayers, const RoomRoster& roster) {
  // The roster grows on a join before the joining player reaches the game server, and a
  // play-now player reaches it without a roster entry: the larger is the better guess.
  return std::max(numPlayers, static_cast<int>(roster.names.size()));
}

void LobbyScreen::ShowRooms(const std::vector<Corvane::SpawnedGameNetwork>& games) {
  // The same list again is left as it is, so that a refresh neither flickers nor takes
  // away the button a finger is on.
  std::string shown;
  // One line of text per room serves as the list's fingerprint. Room 7 named "Ali", with 2 of 4
  // players, private and with no seat held, gives "7|Ali|2|4|p|". Only what is written here can
  // cause a rebuild, so a newly displayed value has to be added.
  for (const auto& game : games) {
    shown += std::to_string(game.id) + '|' + game.name + '|' + std::to_string(game.numPlayers) + '|' +
             std::to_string(game.maxPlayers) + (game.isPrivate ? "|p" : "|") +
             (Corvane::HoldsSeatForMe(game) ? "|r\n" : "|\n");
  }
  // The seat this player left in a game under way, if the program kept its ticket.
  const std::optional<SeatTicket> ticket =
      SeatTicket::FromText(GetWorld().GetPreferences().GetString(OnlineSession::kSeatTicketKey, ""));
  auto* root = GetScenes().FindObject("MatchesScrollView");
  auto* content = root ? root->FindChild("Viewport/Content") : nullptr;
  auto* buttonTemplate = matchButtonTemplate.Get();
  // Leaving before the list is recorded as shown means that the next answer tries again, even with
  // the same rooms.
  if (!content || !buttonTemplate) return;
  // An empty list also has an empty fingerprint; the flag tells it from nothing having been shown
  // yet.
  if (_listShown && shown == _shownRooms) return;
  _listShown = true;
  _shownRooms = std::move(shown);
  for (auto* child : content->GetChildren()) GetScenes().Destroy(*child);
  // Walks backwards so that the last room in the answer comes first: rooms 1, 2, 3 are listed as
  // 3, 2, 1.
  for (auto game = games.rbegin(); game != games.rend(); ++game) {
    auto& made = GetScenes().Instantiate(*buttonTemplate, content);
    // The copy comes from a hidden template and has to be switched on.
    made.SetActive(true);
    auto* button = made.GetComponent<MatchButton>();
    if (!button) continue;
    const RoomRoster roster = RoomRoster::Parse(game->name);
    button->SetMatchData(game->id, game->isPrivate, roster.indices, roster.names);
    if (auto* top = button->labelTop.Get()) top->SetText(RoomTitle(game->name, roster));
    // Joinable for this player only: the game goes on with the computer in its seat.
    const bool mine =
        Corvane::HoldsSeatForMe(*game) && ticket && ticket->host == game->ip && ticket->port == game->port;
    // With a ticket the button takes the old seat back when pressed instead of joining as a new
    // player. Both the server's word and a saved ticket for the same host and port are needed for
    // it.
    button->rejoinTicket = mine ? ticket : std::nullopt;
    if (auto* bottom = button->labelBottom.Get()) {
      bottom->SetText(mine ? std::string(kRejoinRoom)
                           : std::to_string(SeatedCount(game->numPlayers, roster)) + "/" +
                                 std::to_string(game->maxPlayers) + " players");
    }
  }
}

void LobbyScreen::OnCreateMatchButtonPressed() {
  if (!clientApi) return;
  // The refusal callback uses the World and not the screen, so the message can appear even if the
  // lobby has gone by then.
  engine::World* world = &GetWorld();
  engine::Ref<LobbyScreen> self(this);
  Corvane::WindowUtils::OpenLoadingDialog(*world, std::string(kCreatingGame));
  clientApi->CreateGameRoom(
      OnlineSession::PlayerRosterEntry(*world), 4, "",
      [self](const std::string& ip, int port) {
        if (auto* lobby = self.Get()) lobby->JoinGameServer(ip, port);
      },
      [world](Corvane::CreateGameRoomError) {
        OnlineSession::RefusedWhileLoading(*world, "A game could not be created.");
      });
}

void LobbyScreen::OnPlayNowButtonPressed() {
  if (!clientApi) return;
  engine::World* world = &GetWorld();
  engine::Ref<LobbyScreen> self(this);
  // Makes both success callbacks, which differ only in the loading text, so the loading window
  // opens once the answer is there. The message is kept as a view: pass only text that outlives
  // the request, such as the constants used here.
  auto joinWith = [self, world](std::string_view message) {
    return [self, world, message](const std::string& ip, int port) {
      Corvane::WindowUtils::OpenLoadingDialog(*world, std::string(message));
      if (auto* lobby = self.Get()) lobby->JoinGameServer(ip, port);
    };
  };
  clientApi->PlayNow(
      OnlineSession::PlayerRosterEntry(*world), 4, {}, joinWith(kJoiningGame), joinWith(kCreatingGame),
      [world](Corvane::CreateGameRoomError) { OnlineSession::RefusedWhileLoading(*world, "No available games."); });
}

void LobbyScreen::JoinGameServer(const std::string& ip, int port) {
  if (clientApi) OnlineSession::JoinGameServerThenTable(GetWorld(), *clientApi, ip, port, this);
}

void LobbyScreen::OpenChatDialog() { OpenChatWindow(*this, chatDialog, ChatServer::Master, "Lobby"); }

void LobbyScreen::OnChatButtonPressed() {
  if (auto* dialog = chatDialog.Get()) dialog->Switch();
}

void LobbyScreen::OnFrame() {
  if (engine::Input::Of(GetWorld()).GetBackKeyDown()) LeaveForMenu();
}

// Either connection may be absent, so each is tested on its own, and the menu is loaded in any
// case. Detaching this screen keeps a later loss from being reported to it.
void LobbyScreen::LeaveForMenu() {
  if (clientApi) {
    auto& api = (*clientApi);
    if (auto* game = api.GetGameClient()) {
      game->client->Disconnect();
      game->DetachDisconnected(this);
    }
    if (auto* master = api.GetMasterServerClient()) {
      master->client->Disconnect();
      master->DetachDisconnected(this);
    }
  }
  OnBackPressed();
}

// Only changes the scene; the servers are left in LeaveForMenu.
void LobbyScreen::OnBackPressed() { GetScenes().LoadScene(kMenuScene); }

void LobbyScreen::DisconnectedGameServer() { OnlineSession::GameServerLost(GetWorld(), this); }

void LobbyScreen::DisconnectedMasterServer() { OnlineSession::MasterServerLost(GetWorld(), this); }

} // namespace trix

#pragma once
// The lobby: the master server's player count (asked every 5 s), the open rooms as room
// buttons (MatchButton), room creation, play now, the lobby chat on channel "Lobby", and the
// way to the card table of the chosen room. Its back key leaves both servers for the "Menu".
//
// The room list lives under the object at "MatchesScrollView/Viewport/Content"; it is asked
// for again every 5 s while the lobby is open, and each list that differs from the one shown
// replaces its buttons, the room that came last in the answer first. A room is shown as its
// creator's room (the first roster entry) with its seated players and one count of them.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "frontend/ChatDialog.h"
#include "frontend/RoomRoster.h"
#include "net/rooms/SpawnedGameNetwork.h"

namespace trix {

class TrixClientAPI;

class LobbyScreen : public engine::Component {
 public:
  static constexpr double kPingSeconds = 5.0;
  static constexpr double kListSeconds = 5.0;
  static constexpr const char* kListPath = "MatchesScrollView/Viewport/Content";

  engine::Ref<engine::SceneObject> matchButtonTemplate;
  engine::Ref<engine::Label> numPlayersText;
  TrixClientAPI* clientApi = nullptr;
  engine::Ref<ChatDialog> chatDialog;

  void OnListMatchesButtonPressed();
  // Puts a room list into the list area (what the list request's answer does).
  void ShowRooms(const std::vector<Corvane::SpawnedGameNetwork>& games);
  // "Ali's room" for a roster, else the name as it is; the players seated by the larger of
  // the game server's count and the roster.
  static std::string RoomTitle(const std::string& roomName, const RoomRoster& roster);
  static int SeatedCount(int numPlayers, const RoomRoster& roster);
  void OnCreateMatchButtonPressed();
  void OnPlayNowButtonPressed();
  void OnChatButtonPressed();
  void OpenChatDialog();
  void Ping();
  void JoinGameServer(const std::string& ip, int port);
  // The back key (and the screen's menu button): both servers left, then OnBackPressed.
  void LeaveForMenu();
  void OnBackPressed();
  void DisconnectedGameServer();
  void DisconnectedMasterServer();

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Sequence CountPlayers();
  engine::Sequence RefreshRooms();

  std::string _shownRooms;
  bool _listShown = false;
};

} // namespace trix

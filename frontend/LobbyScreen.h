#pragma once
// The lobby: the master server's player count (asked every 5 s), the open rooms as room
// buttons (MatchButton), room creation, play now, the lobby chat on channel "Lobby", and the
// way to the card table of the chosen room. Its back key leaves both servers for the "Menu".
//
// The room list lives under the object at "MatchesScrollView/Viewport/Content"; each list
// replaces the buttons of the previous one, the room that came last in the answer first.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "frontend/ChatDialog.h"

namespace trix {

class TrixClientAPI;

class LobbyScreen : public engine::Component {
 public:
  static constexpr double kPingSeconds = 5.0;
  static constexpr const char* kListPath = "MatchesScrollView/Viewport/Content";

  engine::Ref<engine::SceneObject> matchButtonTemplate;
  engine::Ref<engine::Label> numPlayersText;
  TrixClientAPI* clientApi = nullptr;
  engine::Ref<ChatDialog> chatDialog;

  void OnListMatchesButtonPressed();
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
};

} // namespace trix

#pragma once
// The private room's password window ("GameClient_GamePasswordDialog"). The room button
// sets matchId once the window has loaded; join asks for that room with the typed password
// and, once its game server is connected, shows the in-room screen "GameClient_Game".

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/TextField.h"

namespace trix {

class TrixClientAPI;

class GamePasswordDialog : public engine::Component {
 public:
  engine::Ref<engine::TextField> passwordInputField;
  TrixClientAPI* clientApi = nullptr;
  int matchId = 0;

  void SetMatchData(int id) { matchId = id; }
  void OnJoinButtonPressed();
  void OnCloseButtonPressed();
  void JoinGameServer(const std::string& ip, int port);

 protected:
  void OnCreate() override;
};

} // namespace trix

#pragma once
// The in-room screen of scene "GameClient_Game", reached from a private room's password
// window: the room's chat on channel "Game" of the game server, and a way back to the
// framework lobby "GameClient_Lobby".

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "frontend/ChatDialog.h"

namespace Corvane {
class GameClient;
}

namespace trix {

class TrixClientAPI;

class GameScreen : public engine::Component {
 public:
  TrixClientAPI* clientApi = nullptr;
  Corvane::GameClient* gameClient = nullptr;
  engine::Ref<ChatDialog> chatDialog;

  void OpenChatDialog();
  void OnExitToLobbyButtonPressed();
  void OnChatButtonPressed();

 protected:
  void OnStart() override;
};

} // namespace trix

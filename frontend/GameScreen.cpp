#include "frontend/GameScreen.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "frontend/ChatChannel.h"
#include "frontend/ChatDialog.h"
#include "frontend/WindowManager.h"
#include "match/TrixClientAPI.h"
#include "services/chat/ChatClientAddon.h"

namespace trix {

void GameScreen::OnStart() {
  clientApi = GetWorld().GetService<TrixClientAPI>();
  if (!clientApi || !clientApi->GetGameClient()) return;
  gameClient = clientApi->GetGameClient();
  OpenChatDialog();
}

void GameScreen::OpenChatDialog() {
  engine::Ref<GameScreen> self(this);
  Corvane::WindowManager::Instance(GetWorld()).OpenWindow("GameClient_ChatDialog", [self] {
    auto* screen = self.Get();
    if (!screen) return;
    auto* object = screen->GetScenes().FindObject("ChatDialog");
    auto* dialog = object ? object->GetComponent<ChatDialog>() : nullptr;
    if (!dialog) return;
    screen->chatDialog = dialog;
    engine::World* world = &screen->GetWorld();
    BindChatChannel(
        *dialog,
        [world]() -> ChatClientAddon* {
          auto* api = world->GetService<TrixClientAPI>();
          return api ? api->GetGameClientAddon<ChatClientAddon>() : nullptr;
        },
        "Game");
  });
}

void GameScreen::OnExitToLobbyButtonPressed() {
  if (clientApi) {
    if (auto* game = clientApi->GetGameClient()) game->client->Disconnect();
  }
  GetScenes().LoadScene("GameClient_Lobby");
}

void GameScreen::OnChatButtonPressed() {
  if (auto* dialog = chatDialog.Get()) dialog->Switch();
}

} // namespace trix

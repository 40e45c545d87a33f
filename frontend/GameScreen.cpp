/*
 * Opens the room's chat when the screen starts with a game connection, and ends that connection on
 * the way back to the lobby.
 */
#include "frontend/GameScreen.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "frontend/ChatChannel.h"
#include "frontend/ChatDialog.h"
#include "match/TrixClientAPI.h"
#include "table/SceneNames.h"

namespace trix {

void GameScreen::OnStart() {
  clientApi = GetWorld().GetService<TrixClientAPI>();
  // Without a connection no chat window is opened, chatDialog stays empty and the chat button does
  // nothing.
  if (!clientApi || !clientApi->GetGameClient()) return;
  gameClient = clientApi->GetGameClient();
  OpenChatDialog();
}

void GameScreen::OpenChatDialog() { OpenChatWindow(*this, chatDialog, ChatServer::Game, "Game"); }

void GameScreen::OnExitToLobbyButtonPressed() {
  if (clientApi) {
    // Asks the facade again and does not use the stored gameClient, since the connection may have
    // changed since the start.
    if (auto* game = clientApi->GetGameClient()) game->client->Disconnect();
  }
  GetScenes().LoadScene(kAccountLobbyScene);
}

void GameScreen::OnChatButtonPressed() {
  if (auto* dialog = chatDialog.Get()) dialog->Switch();
}

} // namespace trix

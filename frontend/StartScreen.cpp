#include "frontend/StartScreen.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "frontend/Dialogs.h"
#include "frontend/OnlineSession.h"
#include "match/TrixClientAPI.h"

namespace trix {

void StartScreen::OnStart() { clientApi = GetWorld().GetService<TrixClientAPI>(); }

void StartScreen::OnGameRoomsDemoButtonPressed() {
  if (!clientApi) clientApi = GetWorld().GetService<TrixClientAPI>();
  if (!clientApi) return;
  engine::World* world = &GetWorld();
  Corvane::WindowUtils::OpenLoadingDialog(*world, "Connecting to master server...");
  clientApi->ConnectToMasterServer(
      [world] { world->GetScenes().LoadScene("GameClient_Login"); },
      [world] { OnlineSession::RefusedWhileLoading(*world, "Could not connect to master server."); });
}

} // namespace trix

#include "frontend/StartScreen.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "frontend/Dialogs.h"
#include "frontend/OnlineSession.h"
#include "frontend/OnlineTexts.h"
#include "match/TrixClientAPI.h"
#include "table/SceneNames.h"

namespace trix {

void StartScreen::OnStart() { clientApi = GetWorld().GetService<TrixClientAPI>(); }

void StartScreen::OnGameRoomsDemoButtonPressed() {
  if (!clientApi) clientApi = GetWorld().GetService<TrixClientAPI>();
  if (!clientApi) return;
  engine::World* world = &GetWorld();
  Corvane::WindowUtils::OpenLoadingDialog(*world, "Connecting to master server...");
  OnlineSession::ConnectToMaster(
      *this, *clientApi,
      [world] {
        // A loopback master answers before the loading window has loaded: it must not land
        // on the login screen.
        OnlineSession::DropLoadingWindow(*world);
        world->GetScenes().LoadScene(kLoginScene);
      },
      [world] { OnlineSession::RefusedWhileLoading(*world, kNoMasterServer); });
}

} // namespace trix

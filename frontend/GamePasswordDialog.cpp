/*
 * Joins a private room in two steps: the room is requested with its id and the typed password, and
 * the address and port in the answer are then used to connect to the game server. A loading window
 * is opened before the first step and dropped once the second has connected. A refusal of the
 * request is passed to OnlineSession with its error text.
 */
#include "frontend/GamePasswordDialog.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/TextField.h"
#include "frontend/Dialogs.h"
#include "frontend/OnlineSession.h"
#include "frontend/OnlineTexts.h"
#include "frontend/WindowManager.h"
#include "match/TrixClientAPI.h"
#include "table/SceneNames.h"

namespace trix {

void GamePasswordDialog::OnCreate() { clientApi = GetWorld().GetService<TrixClientAPI>(); }

void GamePasswordDialog::OnJoinButtonPressed() {
  // The callbacks keep the world and not this dialog, so a refusal can be reported even after the
  // dialog is gone.
  engine::World* world = &GetWorld();
  auto* field = passwordInputField.Get();
  const std::string password = field ? field->Text() : std::string();
  if (password.empty()) {
    Corvane::WindowUtils::OpenAlertDialog(*world, std::string(kErrorTitle), "Please enter a password.");
    return;
  }
  // Checked before the loading window opens: that window has no button, so without a request under
  // way nothing here would close it.
  if (!clientApi) return;
  // The answer may arrive after the dialog was closed. The reference then yields null and the
  // dialog is not called.
  engine::Ref<GamePasswordDialog> self(this);
  Corvane::WindowUtils::OpenLoadingDialog(*world, std::string(kJoiningGame));
  clientApi->JoinGameRoom(
      matchId, password,
      [self](const std::string& ip, int port) {
        if (auto* dialog = self.Get()) dialog->JoinGameServer(ip, port);
      },
      [world](Corvane::JoinGameRoomError error) {
        OnlineSession::RefusedWhileLoading(*world, JoinGameRoomErrorText(static_cast<int>(error)));
      });
}

void GamePasswordDialog::OnCloseButtonPressed() {
  Corvane::WindowManager::Instance(GetWorld()).CloseWindow(kGamePasswordDialogScene);
}

void GamePasswordDialog::JoinGameServer(const std::string& ip, int port) {
  if (!clientApi) return;
  engine::World* world = &GetWorld();
  clientApi->JoinGameServer(ip, port, [world] {
    // The loading window goes first, then the in-room scene is requested.
    OnlineSession::DropLoadingWindow(*world);
    world->GetScenes().LoadScene(kGameScene);
  });
}

} // namespace trix

/*
 * Makes one room of the lobby list pressable and shows who sits in it. The lobby copies a
 * template, fills the copy through SetMatchData and may add a rejoin ticket. A press then takes
 * one of three ways: back to a held seat, to the password window, or straight to a join request.
 */
#include "frontend/MatchButton.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "frontend/Dialogs.h"
#include "frontend/GamePasswordDialog.h"
#include "frontend/OnlineSession.h"
#include "frontend/OnlineTexts.h"
#include "frontend/WindowManager.h"
#include "match/TrixClientAPI.h"
#include "table/SceneNames.h"

namespace trix {

void MatchButton::OnCreate() {
  clientApi = GetWorld().GetService<TrixClientAPI>();
  // Buttons are not copied with the template: each room button binds its own.
  auto* button = GetObject().GetComponent<engine::Button>();
  if (!button) button = &GetObject().AddComponent<engine::Button>();
  button->AddListener([this] { OnButtonPressed(); });
}

// A copy starts with the template's references; mapping them to the copied children keeps each
// room from writing into the template's labels and pictures. A new reference field must be added
// here. PlayersSprites holds only names and needs no mapping.
void MatchButton::RemapReferences(const engine::CloneMap& map) {
  labelTop = map.Map(labelTop.Get());
  labelBottom = map.Map(labelBottom.Get());
  lockImage = map.Map(lockImage.Get());
  for (auto& image : PlayersImages) image = map.Map(image.Get());
  for (auto& text : PlayersTexts) text = map.Map(text.Get());
}

void MatchButton::SetMatchData(int id, bool isPrivateRoom, const std::vector<int>& playerIndices,
                               const std::vector<std::string>& playerNames) {
  matchId = id;
  isPrivate = isPrivateRoom;
  if (auto* lock = lockImage.Get()) lock->SetActive(isPrivate);
  const std::size_t slots = PlayersImages.size();
  // Guards the remainder below against a division by zero; the id and the lock are already set by
  // then.
  if (slots == 0) return;
  for (std::size_t k = 0; k < playerIndices.size(); ++k) {
    const int index = playerIndices[k];
    auto* picture = PlayersImages[k % slots].Get();
    // An index without a picture keeps the slot's own.
    if (picture && index >= 0 && static_cast<std::size_t>(index) < PlayersSprites.size()) {
      picture->SetSprite(PlayersSprites[static_cast<std::size_t>(index)]);
    }
  }
  for (std::size_t k = 0; k < playerNames.size(); ++k) {
    // More players than seats wrap around: with 4 seats the fifth name, k = 4, replaces the one in
    // seat 0.
    const std::size_t slot = k % slots;
    if (slot >= PlayersTexts.size()) continue;
    if (auto* text = PlayersTexts[slot].Get()) text->SetText(playerNames[k]);
  }
}

void MatchButton::OnButtonPressed() {
  engine::World* world = &GetWorld();
  // Copied because a list refresh may destroy this button before the password window is open.
  const int id = matchId;
  // Tested first, so a held seat is taken back without a password even in a private room.
  if (rejoinTicket) {
    OnlineSession::TakeSeatBack(*world, *rejoinTicket);
    return;
  }
  if (isPrivate) {
    Corvane::WindowManager::Instance(*world).OpenWindow(kGamePasswordDialogScene, [world, id] {
      auto* object = world->GetScenes().FindObject("GamePasswordDialog");
      if (auto* dialog = object ? object->GetComponent<GamePasswordDialog>() : nullptr) dialog->matchId = id;
    });
    return;
  }
  if (!clientApi) return;
  // The lobby may rebuild its list while the request is under way, so the answer checks that this
  // button still exists.
  engine::Ref<MatchButton> self(this);
  Corvane::WindowUtils::OpenLoadingDialog(*world, std::string(kJoiningGame));
  clientApi->JoinGameRoom(
      id, "",
      [self](const std::string& ip, int port) {
        if (auto* button = self.Get()) button->JoinGameServer(ip, port);
      },
      [world](Corvane::JoinGameRoomError error) {
        OnlineSession::RefusedWhileLoading(*world, JoinGameRoomErrorText(static_cast<int>(error)));
      });
}

void MatchButton::JoinGameServer(const std::string& ip, int port) {
  if (clientApi) OnlineSession::JoinGameServerThenTable(GetWorld(), *clientApi, ip, port, this);
}

} // namespace trix

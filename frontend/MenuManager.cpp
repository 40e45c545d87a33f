// The menu screen's own behaviour.
#include "frontend/MenuManager.h"

#include "engine/media/AudioSource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "rules/GameConstatnts.h"
#include "table/SceneNames.h"

namespace trix {

void MenuManager::OnStart() {
  if (engine::Label* name = _playerName.Get()) name->SetText(GameConstatnts::AvatarDebugName);
  const int index = GameConstatnts::AvatarDebugIndex;
  // The index is checked against the list before use: with five sprites, 4 is the last that sets a
  // picture, and 5 or -1 leaves the one the scene was built with.
  if (engine::Picture* image = _image.Get(); image && index >= 0 && index < static_cast<int>(_sprites.size())) {
    image->SetSprite(_sprites[static_cast<std::size_t>(index)]);
  }
  if (engine::Toggle* toggle = _musicToggle.Get()) {
    toggle->SetIsOn(GetWorld().GetPreferences().GetInt(GameConstatnts::IsMusicEnabledKey, 1) == 1);
  }
}

void MenuManager::LoadChangeAvatar() { GetScenes().LoadScene(kAvatarScene); }

void MenuManager::OnMusicToggleChanged(bool isOn) {
  // Only the sources that exist at this moment change volume; the setting stored below is what
  // OnStart reads when the menu next opens.
  for (engine::AudioSource* source : GetScenes().FindObjectsOfType<engine::AudioSource>()) {
    source->SetVolume(isOn ? 1.0f : 0.0f);
  }
  GetWorld().GetPreferences().SetInt(GameConstatnts::IsMusicEnabledKey, isOn ? 1 : 0);
}

void MenuManager::OnFrame() {
  engine::Input* input = GetWorld().GetService<engine::Input>();
  if (input && input->GetBackKeyDown()) OnBackPressed();
}

void MenuManager::OnBackPressed() {
  for (engine::Button* button : GetScenes().FindObjectsOfType<engine::Button>()) {
    // The match is on part of the name and on case: "CloseButton" counts, "closeButton" does not.
    if (button->GetObject().GetName().find("Close") == std::string::npos) continue;
    if (!button->GetObject().IsActiveSelf()) continue;
    button->Click();
    // Stopping after one click makes each back press close one window; the application quits only
    // when no such button is active.
    return;
  }
  GetLoop().Quit(0);
}

} // namespace trix

// The splash screen's timeline.
#include "frontend/Splash.h"

#include "engine/core/AvatarPreferences.h"
#include "engine/media/AudioSource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "frontend/AdService.h"
#include "rules/GameConstatnts.h"

namespace trix {

void Splash::OnStart() {
  const engine::Preferences& preferences = GetWorld().GetPreferences();
  // The avatar saved in an earlier run is the current one again, for the menu and the tables.
  if (preferences.HasKey(GameConstatnts::AvatarNameKey))
    GameConstatnts::AvatarDebugName = engine::avatar::Name(preferences);
  // With no stored index, the current one is left as it is.
  if (const auto index = engine::avatar::StoredIndex(&preferences)) GameConstatnts::AvatarDebugIndex = *index;
  // The setting serves directly as the volume: 0 is silent, 1 is full, and 1 applies when nothing
  // is stored.
  const int music = preferences.GetInt(GameConstatnts::IsMusicEnabledKey, 1);
  for (engine::AudioSource* source : GetScenes().FindObjectsOfType<engine::AudioSource>()) {
    source->SetVolume(static_cast<float>(music));
  }
  FlipToggles();
  InitAds();
  // Both delays count from now, so the second layer has 2.25 s before the next screen starts to
  // load.
  Invoke("ActivateKingCanvas", kSecondLayerSeconds, [this] { ActivateKingCanvas(); });
  Invoke("LoadNextScene", kNextSceneSeconds, [this] { LoadNextScene(); });
}

void Splash::FlipToggles() {
  for (const auto& entry : _toggles) {
    // Reads the state in the hierarchy but sets the object's own flag, so an object under an
    // inactive parent is set active on each flip.
    if (engine::SceneObject* object = entry.Get()) object->SetActive(!object->IsActiveInHierarchy());
  }
}

void Splash::InitAds() { AdService::Of(GetWorld()).Initialize(kAdGameId, false); }

void Splash::ActivateKingCanvas() {
  if (engine::SceneObject* second = _secondCanvas.Get()) second->SetActive(true);
  FlipToggles();
}

// The load is a coroutine, so it is handed to StartSequence to be run.
void Splash::LoadNextScene() { StartSequence(LoadInBackground()); }

engine::Sequence Splash::LoadInBackground() { co_await GetScenes().LoadSceneAsync(_sceneName); }

} // namespace trix

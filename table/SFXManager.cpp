/*
 * Plays effects through one registered instance: the newest created takes the slot, and the static
 * PlayClip reaches its audio source there.
 */
#include "table/SFXManager.h"

#include "engine/core/Random.h"
#include "engine/media/AudioSource.h"
#include "engine/scene/SceneObject.h"
#include "rules/GameConstatnts.h"

namespace trix {

void SFXManager::OnCreate() {
  _src = GetComponent<engine::AudioSource>();
  GameConstatnts::SFXManager = this;
}

void SFXManager::OnDestroy() {
  // A newer player may already hold the slot; clearing it then would silence that one.
  if (GameConstatnts::SFXManager == this) GameConstatnts::SFXManager = nullptr;
}

void SFXManager::PlayClip(const engine::AudioClip& clip) {
  SFXManager* player = GameConstatnts::SFXManager;
  if (!player || !player->_src) return;
  player->_src->SetClip(clip);
  player->_src->SetPitch(engine::Random::Effects().Range(0.8f, 1.15f));
  player->_src->Play();
}

} // namespace trix

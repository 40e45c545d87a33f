#pragma once
// The sound-effect player: one audio source that plays each effect at a slightly
// different pitch. The table plays its pass, trick and table sounds through it.

#include "engine/media/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
}

namespace trix {

class SFXManager final : public engine::Component {
 public:
  // On the registered player: replaces what is playing, pitch drawn from 0.8 to 1.15.
  // Does nothing while no player is registered.
  static void PlayClip(const engine::AudioClip& clip);

  engine::AudioSource* Source() const { return _src; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::AudioSource* _src = nullptr;
};

} // namespace trix

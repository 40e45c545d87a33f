#pragma once
// Where started sounds go to be heard (a world service set by the windowed client).
// Headless worlds have none, and audio sources only record what they played.

#include "engine/media/AudioClip.h"

namespace engine {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Play(const AudioClip& clip, float pitch, float volume) = 0;
};

} // namespace engine

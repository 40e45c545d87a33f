#include "engine/media/AudioSource.h"

#include "engine/media/AudioOutput.h"
#include "engine/scene/World.h"

namespace engine {

void AudioSource::Play() {
  if (_clip) Record(*_clip);
}

void AudioSource::PlayOneShot(const AudioClip& clip) { Record(clip); }

void AudioSource::Record(const AudioClip& clip) {
  ++_playCount;
  // A long simulation plays thousands of sounds; only the recent ones matter.
  if (_history.size() >= kHistoryLimit) _history.erase(_history.begin(), _history.begin() + kHistoryLimit / 2);
  _history.push_back({clip, _pitch, GetTime().time});
  if (AudioOutput* output = GetWorld().GetService<AudioOutput>()) output->Play(clip, _pitch, _volume);
}

} // namespace engine

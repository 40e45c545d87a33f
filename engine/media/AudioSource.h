#pragma once
// Plays one clip at a time. Headless it records what it played, at which pitch and
// when, so the table's sounds can be checked; the windowed client also makes them heard.

#include <optional>
#include <vector>

#include "engine/media/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public Copyable<AudioSource> {
 public:
  struct Played {
    AudioClip clip;
    float pitch = 1.0f;
    double time = 0.0; // scaled time of the frame it started in
  };

  const std::optional<AudioClip>& Clip() const { return _clip; }
  void SetClip(AudioClip clip) { _clip = std::move(clip); }
  float Pitch() const { return _pitch; }
  void SetPitch(float pitch) { _pitch = pitch; }
  float Volume() const { return _volume; }
  void SetVolume(float volume) { _volume = volume; }

  // Starts the clip, replacing what was playing.
  void Play();
  void PlayOneShot(const AudioClip& clip);
  // What was started, oldest first; kept up to a bounded number of entries.
  const std::vector<Played>& History() const { return _history; }
  void ClearHistory() { _history.clear(); }
  // The clip most recently started, if any.
  const Played* LastPlayed() const { return _history.empty() ? nullptr : &_history.back(); }
  long long PlayCount() const { return _playCount; }

  static constexpr std::size_t kHistoryLimit = 256;

 private:
  void Record(const AudioClip& clip);

  std::optional<AudioClip> _clip;
  float _pitch = 1.0f;
  float _volume = 1.0f;
  std::vector<Played> _history;
  long long _playCount = 0;
};

} // namespace engine

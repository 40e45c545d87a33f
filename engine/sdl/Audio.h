#pragma once
// Sound through SDL2_mixer: each started clip is synthesised at its pitch once (pitches
// are kept to a hundredth) and played on a free channel. Without an audio device it stays
// silent and everything else works.

#include <map>
#include <string>
#include <utility>

#include <SDL_mixer.h>

#include "engine/media/Art.h"
#include "engine/media/AudioOutput.h"

namespace engine::sdl {

class Audio final : public AudioOutput {
 public:
  explicit Audio(const ArtSource* art);
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool IsOpen() const { return _open; }
  void SetMuted(bool muted) { _muted = muted; }
  bool Muted() const { return _muted; }
  void Play(const AudioClip& clip, float pitch, float volume) override;
  long long Started() const { return _started; }

 private:
  Mix_Chunk* Chunk(const std::string& name, int pitchHundredths);

  const ArtSource* _art;
  bool _open = false;
  bool _muted = false;
  long long _started = 0;
  int _rate = 44100;
  std::map<std::pair<std::string, int>, Mix_Chunk*> _chunks;
};

} // namespace engine::sdl

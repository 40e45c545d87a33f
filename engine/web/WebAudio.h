#pragma once
// Sound through the browser's Web Audio: each started clip is synthesised at its pitch
// once (pitches kept to a hundredth) and kept as an audio buffer. Browsers start audio
// only after a person's gesture; until then, and without Web Audio, it stays silent.

#include <map>
#include <string>
#include <utility>

#include "engine/media/Art.h"
#include "engine/media/AudioOutput.h"

namespace engine::web {

class WebAudio final : public AudioOutput {
 public:
  explicit WebAudio(const ArtSource* art);
  void SetMuted(bool muted) { _muted = muted; }
  void Play(const AudioClip& clip, float pitch, float volume) override;
  long long Started() const { return _started; }

 private:
  int Buffer(const std::string& name, int pitchHundredths);

  const ArtSource* _art;
  bool _muted = false;
  long long _started = 0;
  std::map<std::pair<std::string, int>, int> _buffers; // id on the page's side; 0 none
};

} // namespace engine::web

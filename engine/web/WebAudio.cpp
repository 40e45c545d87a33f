/*
 * Turns a clip name and a pitch into a buffer on the page and plays it. Play() rounds the pitch,
 * Buffer() synthesises that pair on first use and remembers the page's id, and the JavaScript side
 * keeps the audio context, the buffers and the current voice on Module. The context is created by
 * trix_audio_rate(), so that call has to come before a buffer can be made or played.
 */
#include "engine/web/WebAudio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace engine::web {
namespace {

// clang-format off
EM_JS(int, trix_audio_rate, (), {
  if (!Module.trixAudio) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    Module.trixAudio = new Context();
    // Slot 0 is taken by null, so real ids start at 1 and 0 is free to mean that there is no
    // buffer.
    Module.trixBuffers = [null];
    // Browsers keep audio suspended until a person's gesture.
    const resume = () => { if (Module.trixAudio.state !== "running") Module.trixAudio.resume(); };
    for (const kind of ["pointerdown", "keydown", "touchstart"]) window.addEventListener(kind, resume, true);
  }
  return Module.trixAudio.sampleRate | 0;
});

// The samples arrive as a byte address; shifting it by 2 gives the index into HEAPF32, whose
// elements are 4 bytes. set() copies them, so the caller's wave may go away afterwards.
EM_JS(int, trix_audio_buffer, (const float* samples, int count, int rate), {
  const audio = Module.trixAudio;
  if (!audio || count <= 0) return 0;
  const buffer = audio.createBuffer(1, count, rate);
  buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
  Module.trixBuffers.push(buffer);
  return Module.trixBuffers.length - 1;
});

EM_JS(int, trix_audio_play, (int id, float volume), {
  const audio = Module.trixAudio;
  if (!audio || audio.state !== "running" || !Module.trixBuffers[id]) return 0;
  // One voice: a new sound replaces the one still playing, as the table expects.
  if (Module.trixVoice) { try { Module.trixVoice.stop(); } catch (e) {} }
  const source = audio.createBufferSource();
  source.buffer = Module.trixBuffers[id];
  const gain = audio.createGain();
  gain.gain.value = volume;
  source.connect(gain).connect(audio.destination);
  source.start();
  Module.trixVoice = source;
  return 1;
});
// clang-format on

} // namespace

WebAudio::WebAudio(const ArtSource* art) : _art(art) {}

int WebAudio::Buffer(const std::string& name, int hundredths) {
  const auto key = std::make_pair(name, hundredths);
  if (auto it = _buffers.find(key); it != _buffers.end()) return it->second;
  int id = 0;
  const int rate = trix_audio_rate();
  SoundWave wave;
  wave.sampleRate = rate > 0 ? rate : 44100;
  if (rate > 0 && _art && _art->Synthesize(name, static_cast<float>(hundredths) / 100.0f, wave) &&
      !wave.samples.empty()) {
    for (float& sample : wave.samples) sample = std::clamp(sample, -1.0f, 1.0f);
    id = trix_audio_buffer(wave.samples.data(), static_cast<int>(wave.samples.size()), wave.sampleRate);
  }
  // A failed attempt is kept too, as 0, so the same name and pitch is not synthesised again.
  _buffers.emplace(key, id);
  return id;
}

void WebAudio::Play(const AudioClip& clip, float pitch, float volume) {
  if (_muted) return;
  // The rounded pitch is the cache key: 1.256 becomes 126, and 9 is first held to 4 and becomes
  // 400.
  const int hundredths = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.0f) * 100.0f));
  const int id = Buffer(clip.name, hundredths);
  // Counts only sounds the page really started; while the context is suspended the call returns 0.
  if (id > 0 && trix_audio_play(id, std::clamp(volume, 0.0f, 1.0f))) ++_started;
}

} // namespace engine::web

/*
 * Opens an audio device and turns named clips into playable chunks. If a constructor step fails,
 * the object stays closed and Play does nothing. Play rounds the pitch to hundredths, takes the
 * chunk for that name and pitch from a cache filled on first use, and starts it on channel 0. The
 * destructor frees the cached chunks once playback has stopped.
 */
#include "engine/sdl/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "engine/core/Debug.h"

namespace engine::sdl {

Audio::Audio(const ArtSource* art) : _art(art) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::LogWarning(std::string("No sound: ") + SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
    Debug::LogWarning(std::string("No sound: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  // Chunks are made in the device's own format below; anything else is refused.
  if (format != AUDIO_S16SYS || channels < 1) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  _rate = frequency;
  Mix_AllocateChannels(8);
  _open = true;
}

Audio::~Audio() {
  if (!_open) return;
  // The mixer reads chunk buffers while they play, so playback stops before they are freed.
  Mix_HaltChannel(-1);
  for (auto& [key, chunk] : _chunks) {
    if (chunk) {
      SDL_free(chunk->abuf);
      SDL_free(chunk);
    }
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A failed synthesis or allocation is cached as null, so that clip and pitch are not tried again.
Mix_Chunk* Audio::Chunk(const std::string& name, int hundredths) {
  const auto key = std::make_pair(name, hundredths);
  if (auto it = _chunks.find(key); it != _chunks.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  SoundWave wave;
  wave.sampleRate = _rate;
  if (_art && _art->Synthesize(name, static_cast<float>(hundredths) / 100.0f, wave) && !wave.samples.empty()) {
    int channels = 1;
    int frequency = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    const std::size_t bytes = wave.samples.size() * static_cast<std::size_t>(channels) * sizeof(std::int16_t);
    auto* buffer = static_cast<std::int16_t*>(SDL_malloc(bytes));
    chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (buffer && chunk) {
      for (std::size_t i = 0; i < wave.samples.size(); ++i) {
        // Clamping before the cast keeps the result within 16 bits: 0.5 becomes 16000, and 1.7
        // becomes 32000.
        const auto sample = static_cast<std::int16_t>(std::clamp(wave.samples[i], -1.0f, 1.0f) * 32000.0f);
        // The wave has one channel; its sample is repeated, interleaved, for each device channel.
        for (int c = 0; c < channels; ++c)
          buffer[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = sample;
      }
      // Zero tells SDL_mixer the buffer is not its own; the destructor frees it.
      chunk->allocated = 0;
      chunk->abuf = reinterpret_cast<Uint8*>(buffer);
      chunk->alen = static_cast<Uint32>(bytes);
      chunk->volume = MIX_MAX_VOLUME;
    } else {
      SDL_free(buffer);
      SDL_free(chunk);
      chunk = nullptr;
    }
  }
  _chunks.emplace(key, chunk);
  return chunk;
}

void Audio::Play(const AudioClip& clip, float pitch, float volume) {
  if (!_open || _muted) return;
  // Pitch 1.234 becomes 123, so nearby pitches share a chunk; the clamp allows 10 to 400.
  const int hundredths = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.0f) * 100.0f));
  Mix_Chunk* chunk = Chunk(clip.name, hundredths);
  if (!chunk) return;
  chunk->volume = static_cast<Uint8>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME);
  // One voice: a new sound replaces the one still playing, as the table expects.
  if (Mix_PlayChannel(0, chunk, 0) >= 0) ++_started;
}

} // namespace engine::sdl

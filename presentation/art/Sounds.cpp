/*
 * Computes short sound clips sample by sample at the rate already set in the wave. SynthesizeSound
 * first makes the pitch usable and then picks a generator by name; the generators divide by the
 * pitch and rely on that step. Each one sizes the sample buffer itself, shorter for a higher
 * pitch.
 */
#include "presentation/art/Sounds.h"

#include <cmath>
#include <cstdint>

namespace trix::art {
namespace {

constexpr float kPi = 3.14159265f;

// A fixed noise source: every run sounds the same.
class Noise {
 public:
  float Next() {
    _state = _state * 1664525u + 1013904223u;
    // Keeps the upper 24 bits, which a float holds exactly, and maps them to -1 up to but not
    // including 1.
    return static_cast<float>(_state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }

 private:
  std::uint32_t _state = 0x12345u;
};

void Snap(float pitch, engine::SoundWave& out) {
  const float seconds = 0.036f / pitch;
  const int count = static_cast<int>(seconds * static_cast<float>(out.sampleRate));
  out.samples.resize(static_cast<std::size_t>(count));
  Noise noise;
  // Two one-pole filters make a band around a couple of kHz: a papery snap, not a hiss.
  float low = 0.0f;
  float lower = 0.0f;
  // Turns a cutoff frequency into the smoothing factor of a one-pole filter. Subtracting the 600
  // Hz filter from the 3200 Hz one leaves the band between.
  const float a = 1.0f - std::exp(-2.0f * kPi * 3200.0f * pitch / static_cast<float>(out.sampleRate));
  const float b = 1.0f - std::exp(-2.0f * kPi * 600.0f * pitch / static_cast<float>(out.sampleRate));
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    low += a * (noise.Next() - low);
    lower += b * (low - lower);
    // t runs from 0 to 1 over the clip; the rise over the first fortieth avoids a click at the
    // start.
    const float envelope = std::min(1.0f, t * 40.0f) * std::exp(-t * 6.0f);
    out.samples[static_cast<std::size_t>(i)] = (low - lower) * envelope * 1.4f;
  }
}

void Chime(float pitch, engine::SoundWave& out) {
  const float rate = static_cast<float>(out.sampleRate);
  const float note = 0.16f / pitch;
  const float seconds = note + 0.5f / pitch;
  const int count = static_cast<int>(seconds * rate);
  // Must be zeroed, because the notes are added: the first still rings when the second begins. At
  // most 0.22 * 1.25 * 2 = 0.55 is reached, so the sum cannot clip.
  out.samples.assign(static_cast<std::size_t>(count), 0.0f);
  const float freqs[2] = {659.25f * pitch, 987.77f * pitch}; // E5 then B5
  for (int n = 0; n < 2; ++n) {
    const int start = static_cast<int>(static_cast<float>(n) * note * rate);
    for (int i = start; i < count; ++i) {
      const float t = static_cast<float>(i - start) / rate;
      const float envelope = std::min(1.0f, t * 200.0f) * std::exp(-t * 7.0f * pitch);
      const float tone = std::sin(2 * kPi * freqs[n] * t) + 0.25f * std::sin(4 * kPi * freqs[n] * t);
      out.samples[static_cast<std::size_t>(i)] += 0.22f * envelope * tone;
    }
  }
}

void Tick(float pitch, engine::SoundWave& out) {
  const float rate = static_cast<float>(out.sampleRate);
  const int count = static_cast<int>(0.05f / pitch * rate);
  out.samples.resize(static_cast<std::size_t>(count));
  Noise noise;
  float low = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / rate;
    low += 0.08f * (noise.Next() - low);
    const float envelope = std::exp(-t * 120.0f * pitch);
    out.samples[static_cast<std::size_t>(i)] = envelope * (0.35f * std::sin(2 * kPi * 420.0f * pitch * t) + 0.6f * low);
  }
}

} // namespace

bool SynthesizeSound(std::string_view clip, float pitch, engine::SoundWave& out) {
  // Written as a negation so that a NaN pitch also falls back to 1.
  if (!(pitch > 0.05f)) pitch = 1.0f;
  if (clip == "table")
    Snap(pitch, out);
  else if (clip == "round")
    Chime(pitch, out);
  else if (clip == "pass")
    Tick(pitch, out);
  else
    return false;
  return true;
}

} // namespace trix::art

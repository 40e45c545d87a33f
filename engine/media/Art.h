#pragma once
// What the back end asks the game for its pictures and sounds, by name. The game paints
// into plain buffers (no window, no SDL); the back end turns them into textures and
// sound chunks once and caches them.
//
// A picture is RGBA pixels (straight alpha, rows from the top) plus text to be set on it
// with the program's font, so the game need not rasterise glyphs itself. Its size in the
// world is width / pixelsPerUnit by height / pixelsPerUnit, centred on its object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/media/Color.h"

namespace engine {

struct ArtText {
  std::string text; // UTF-8, display order
  float x = 0.0f;   // centre, in image pixels from the top left
  float y = 0.0f;
  float size = 12.0f; // pixel height of the font
  Color color = Color::Black();
  bool bold = false;
  float degrees = 0.0f; // turned clockwise about its centre
};

struct ArtImage {
  int width = 0;
  int height = 0;
  float pixelsPerUnit = 100.0f;
  // Above 0 the picture stretches in nine pieces: corners of this many pixels keep their size.
  int sliceBorder = 0;
  std::vector<std::uint8_t> rgba; // width * height * 4
  std::vector<ArtText> texts;

  void Resize(int w, int h) {
    width = w;
    height = h;
    rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  }
};

// Mono samples in [-1, 1].
struct SoundWave {
  int sampleRate = 44100;
  std::vector<float> samples;
};

class ArtSource {
 public:
  virtual ~ArtSource() = default;
  // Fills out and returns true when the name is known.
  virtual bool Paint(std::string_view sprite, ArtImage& out) const = 0;
  // The clip played at pitch (1 = as written; 1.1 is higher and shorter).
  virtual bool Synthesize(std::string_view clip, float pitch, SoundWave& out) const = 0;
};

} // namespace engine

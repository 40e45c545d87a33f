#pragma once
// Every picture and sound of the game, by name, for the windowed client's back end.

#include "engine/media/Art.h"

namespace trix::art {

class GameArt final : public engine::ArtSource {
 public:
  bool Paint(std::string_view sprite, engine::ArtImage& out) const override;
  bool Synthesize(std::string_view clip, float pitch, engine::SoundWave& out) const override;
};

} // namespace trix::art

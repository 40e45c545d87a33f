#pragma once
// The table's sounds, synthesised: "table" a short filtered noise snap, "round" a soft
// two-note chime, "pass" a muted tick. Pitch scales frequency and shortens the sound.

#include <string_view>

#include "engine/media/Art.h"

namespace trix::art {

bool SynthesizeSound(std::string_view clip, float pitch, engine::SoundWave& out);

} // namespace trix::art

#pragma once
// The table and the interface pieces: felt with its rim, panels, buttons, the seats'
// round frames and turn ring, doubling markers, plain pictures and the splash layers.

#include <string_view>

#include "engine/media/Art.h"

namespace trix::art {

// False when the name is not one of these.
bool PaintTablePiece(std::string_view name, engine::ArtImage& out);

} // namespace trix::art

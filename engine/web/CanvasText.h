#pragma once
// Text set by the browser's own canvas (which shapes and orders Arabic itself), read back
// as a white mask: RGBA rows from the top, white, the coverage in alpha.
//
//   TextMask mask = RenderText("Play offline", 28, false);   // empty text: 0 x 0

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::web {

struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The program's font at pixelSize; wrapWidth above 0 breaks lines at spaces to fit it.
TextMask RenderText(std::string_view utf8, int pixelSize, bool bold, int wrapWidth = 0);

} // namespace engine::web

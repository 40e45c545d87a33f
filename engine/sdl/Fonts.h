#pragma once
// The program's font (DejaVu Sans, regular and bold, from the system's font folder) at
// any pixel size, opened once per size. Text passed in is in display order.

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/sdl/SdlOwners.h"

namespace engine::sdl {

class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // False when no font file was found; text then draws nothing.
  bool Ok() const { return !_regular.empty(); }
  const std::string& Error() const { return _error; }
  TTF_Font* Get(int pixelSize, bool bold);
  // White text, blended; null for empty text or no font.
  OwnedSurface Render(std::string_view text, int pixelSize, bool bold, int wrapWidth = 0);

 private:
  std::string _regular;
  std::string _bold;
  std::string _error;
  std::map<std::pair<int, bool>, OwnedFont> _open;
  std::string _scratch;
};

} // namespace engine::sdl

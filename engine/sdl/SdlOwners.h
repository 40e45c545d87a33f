#pragma once
// Owners of SDL's objects: each frees its object when it goes, so no cache, layer or
// error path has to remember to.

#include <memory>

#include <SDL.h>
#include <SDL_ttf.h>

namespace engine::sdl {

struct SdlDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

using OwnedTexture = std::unique_ptr<SDL_Texture, SdlDeleter>;
using OwnedSurface = std::unique_ptr<SDL_Surface, SdlDeleter>;
using OwnedFont = std::unique_ptr<TTF_Font, SdlDeleter>;

} // namespace engine::sdl

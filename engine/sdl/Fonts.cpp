/*
 * Finds the font files once in the constructor, then turns text into surfaces. Render asks Get for
 * a font, and Get opens each size and weight on first use and keeps it in _open for later calls.
 * Without a regular file both give null.
 */
#include "engine/sdl/Fonts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace engine::sdl {
namespace {

// The first folder that has the file wins, so TRIX_FONT_DIR, when set, goes before the system
// folders. Empty when none has it.
std::string Find(const char* file) {
  std::vector<std::filesystem::path> folders;
  if (const char* dir = std::getenv("TRIX_FONT_DIR")) folders.emplace_back(dir);
  folders.emplace_back("/usr/share/fonts/truetype/dejavu");
  folders.emplace_back("/usr/local/share/fonts/truetype/dejavu");
  folders.emplace_back("/usr/share/fonts/dejavu");
  folders.emplace_back("/usr/share/fonts/TTF");
  for (const auto& folder : folders) {
    std::error_code ignored;
    if (std::filesystem::exists(folder / file, ignored)) return (folder / file).string();
  }
  return {};
}

} // namespace

Fonts::Fonts() {
  // After a failed start both paths stay empty, so Ok() is false.
  if (!TTF_WasInit() && TTF_Init() != 0) {
    _error = std::string("SDL_ttf did not start: ") + TTF_GetError();
    return;
  }
  _regular = Find("DejaVuSans.ttf");
  _bold = Find("DejaVuSans-Bold.ttf");
  if (_bold.empty()) _bold = _regular;
  if (_regular.empty()) _error = "DejaVuSans.ttf not found; install the fonts-dejavu-core package";
}

Fonts::~Fonts() = default;

TTF_Font* Fonts::Get(int pixelSize, bool bold) {
  if (!Ok()) return nullptr;
  // Clamped before the key is made, so sizes 2 and 4 share one entry.
  pixelSize = std::clamp(pixelSize, 4, 400);
  const auto key = std::make_pair(pixelSize, bold);
  if (auto it = _open.find(key); it != _open.end()) return it->second.get();
  // A size that does not open is remembered as null, so it is not tried every frame.
  OwnedFont font(TTF_OpenFont((bold ? _bold : _regular).c_str(), pixelSize));
  if (font) TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
  return _open.emplace(key, std::move(font)).first->second.get();
}

OwnedSurface Fonts::Render(std::string_view text, int pixelSize, bool bold, int wrapWidth) {
  if (text.empty()) return nullptr;
  TTF_Font* font = Get(pixelSize, bold);
  if (!font) return nullptr;
  // SDL_ttf needs a terminated string, which a string_view does not promise.
  _scratch.assign(text);
  const SDL_Color white{255, 255, 255, 255};
  if (wrapWidth > 0)
    return OwnedSurface(TTF_RenderUTF8_Blended_Wrapped(font, _scratch.c_str(), white, static_cast<Uint32>(wrapWidth)));
  return OwnedSurface(TTF_RenderUTF8_Blended(font, _scratch.c_str(), white));
}

} // namespace engine::sdl

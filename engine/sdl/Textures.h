#pragma once
// Textures made once: pictures by sprite name (painted by the game's art source, with
// their text set in the program's font), and text runs of the interface, kept while used.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <SDL.h>

#include "engine/media/Art.h"
#include "engine/sdl/Fonts.h"
#include "engine/sdl/SdlOwners.h"

namespace engine::sdl {

// A texture of the surface's pixels in the given format. The software renderer copies and
// blends between pixels of one layout on its fast paths and converts each pixel otherwise,
// so pictures are made in the layout of the frame they are drawn on.
OwnedTexture TextureIn(SDL_Renderer* renderer, SDL_Surface* surface, Uint32 format);
// The layout of the window's frame when the renderer draws in software (an opaque layer in
// it is copied with a plain memory copy), else ARGB8888.
Uint32 FrameFormat(SDL_Renderer* renderer);
// Pictures with alpha: the frame's layout with an alpha channel.
inline constexpr Uint32 kPictureFormat = SDL_PIXELFORMAT_ARGB8888;

// What the drawing reads of a texture; Textures owns the texture itself.
struct Sprite {
  SDL_Texture* texture = nullptr; // null: the name is unknown (nothing is drawn)
  int width = 0;
  int height = 0;
  float pixelsPerUnit = 100.0f;
  int sliceBorder = 0;
};

struct TextRun {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

class Textures {
 public:
  // The renderer must outlive the textures made on it.
  Textures(SDL_Renderer* renderer, const ArtSource* art, Fonts& fonts);

  const Sprite& Get(const std::string& name);
  // White text at a pixel size, wrapped at wrapWidth pixels when above 0; tinted when drawn.
  const TextRun& Text(std::string_view text, int pixelSize, bool bold, int wrapWidth = 0);
  // Frees text runs not asked for since the last call (call once per drawn frame).
  void EndFrame();

  void SetSmooth(bool smooth);
  std::size_t SpriteCount() const { return _sprites.size(); }
  std::size_t TextCount() const { return _texts.size(); }

  // Sets the image's text on its pixels (used for sprites, and by tests of the art).
  static void SetText(Fonts& fonts, const ArtImage& image, SDL_Surface* target);

 private:
  struct TextKey {
    std::string text;
    int size = 0;
    bool bold = false;
    int wrap = 0;
    friend bool operator==(const TextKey&, const TextKey&) = default;
  };
  struct TextKeyHash {
    std::size_t operator()(const TextKey& key) const {
      return std::hash<std::string>()(key.text) ^ (static_cast<std::size_t>(key.size) * 2654435761u) ^
             (key.bold ? 0x9e3779b9u : 0u) ^ (static_cast<std::size_t>(key.wrap) << 20);
    }
  };
  struct SpriteEntry {
    Sprite sprite;
    OwnedTexture texture;
  };
  struct TextEntry {
    TextRun run;
    OwnedTexture texture;
    int idleFrames = 0;
  };

  SDL_Renderer* _renderer;
  const ArtSource* _art;
  Fonts& _fonts;
  bool _smooth = true;
  std::unordered_map<std::string, SpriteEntry> _sprites;
  std::unordered_map<TextKey, TextEntry, TextKeyHash> _texts;
  TextKey _probe; // reused for lookups
};

} // namespace engine::sdl

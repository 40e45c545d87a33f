/*
 * Paints named pictures and renders text runs into SDL textures, and hands out cached descriptions
 * that point at them. A picture starts as the art source's RGBA bytes, has its text drawn onto
 * those same bytes, then has red and blue swapped before upload; a text run goes from the font's
 * surface straight to upload. A failed picture or run is cached too, with a null texture, so it is
 * not tried again while its entry lives. EndFrame ages text entries and erases idle ones, while
 * sprites stay as long as the cache.
 */
#include "engine/sdl/Textures.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace engine::sdl {
namespace {

// Truncates instead of rounding: 1.0 gives 255 and 0.5 gives 127. The value must lie in 0..1, as a
// result outside a byte's range has no defined conversion.
Uint8 Channel(float value) { return static_cast<Uint8>(value * 255.0f); }

// Stores the colour as multipliers that SDL applies during a blit. They serve BlitCentred;
// DrawTurned reads only the glyphs' alpha and applies the colour itself.
void Tint(SDL_Surface& glyphs, const Color& color) {
  SDL_SetSurfaceColorMod(&glyphs, Channel(color.r), Channel(color.g), Channel(color.b));
  SDL_SetSurfaceAlphaMod(&glyphs, Channel(color.a));
  SDL_SetSurfaceBlendMode(&glyphs, SDL_BLENDMODE_BLEND);
}

void BlitCentred(SDL_Surface& glyphs, const ArtText& text, SDL_Surface& target) {
  // The text's position is its centre, so half the glyph size comes off: glyphs 41 wide at x = 100
  // start at 79.5, rounded to 80. SDL clips what falls outside the target.
  SDL_Rect at{static_cast<int>(std::lround(text.x - static_cast<float>(glyphs.w) * 0.5f)),
              static_cast<int>(std::lround(text.y - static_cast<float>(glyphs.h) * 0.5f)), glyphs.w, glyphs.h};
  SDL_BlitSurface(&glyphs, nullptr, &target, &at);
}

// The coverage at (u, v) of RGBA glyphs, from the four pixels around it (bilinear).
float CoverageAt(const SDL_Surface& glyphs, float u, float v) {
  const auto* in = static_cast<const Uint8*>(glyphs.pixels);
  const int u0 = static_cast<int>(std::floor(u));
  const int v0 = static_cast<int>(std::floor(v));
  float alpha = 0.0f;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const int uu = u0 + i;
      const int vv = v0 + j;
      // Pixels beyond the glyphs count as zero coverage, so the border fades out and nothing
      // outside the surface is read.
      if (uu < 0 || vv < 0 || uu >= glyphs.w || vv >= glyphs.h) continue;
      // Each weight is the closeness to that pixel: u = 2.25 takes 0.75 of column 2 and 0.25 of
      // column 3. The four weights add up to 1.
      const float w = (i ? u - static_cast<float>(u0) : 1.0f - (u - static_cast<float>(u0))) *
                      (j ? v - static_cast<float>(v0) : 1.0f - (v - static_cast<float>(v0)));
      alpha += w * static_cast<float>(in[vv * glyphs.pitch + uu * 4 + 3]) / 255.0f;
    }
  }
  return alpha;
}

// Lays the colour over one RGBA pixel with the given coverage.
void Blend(Uint8* pixel, const Uint8 (&rgb)[3], float alpha) {
  // A straight mix by coverage: 200 under a colour of 100 at alpha 0.25 becomes 150 + 25 = 175.
  for (int k = 0; k < 3; ++k)
    pixel[k] = static_cast<Uint8>(static_cast<float>(pixel[k]) * (1.0f - alpha) + rgb[k] * alpha);
  // Alpha moves towards opaque by the same share: 100 at 0.5 becomes 177. The minimum keeps float
  // rounding from passing 255 before the cast to a byte.
  pixel[3] = static_cast<Uint8>(
      std::min(255.0f, static_cast<float>(pixel[3]) + alpha * (255.0f - static_cast<float>(pixel[3]))));
}

// Turned text: each target pixel within reach of the text's centre takes the glyph pixel
// it came from.
void DrawTurned(const SDL_Surface& glyphs, const ArtText& text, SDL_Surface& target) {
  const float a = text.degrees * 3.14159265f / 180.0f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  // Half the glyphs' diagonal plus a pixel of margin, so the square around the centre holds the
  // text at any angle: 30 by 40 glyphs reach 26 pixels.
  const float reach = std::sqrt(static_cast<float>(glyphs.w * glyphs.w + glyphs.h * glyphs.h)) * 0.5f + 1.0f;
  auto* out = static_cast<Uint8*>(target.pixels);
  const Uint8 rgb[3] = {Channel(text.color.r), Channel(text.color.g), Channel(text.color.b)};
  const int top = std::max(0, static_cast<int>(text.y - reach));
  const int bottom = std::min(target.h - 1, static_cast<int>(text.y + reach));
  const int left = std::max(0, static_cast<int>(text.x - reach));
  const int right = std::min(target.w - 1, static_cast<int>(text.x + reach));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - text.x;
      const float dy = static_cast<float>(y) + 0.5f - text.y;
      // Turns the offset from the centre backwards into glyph space; the halves convert between
      // pixel centres and indices. At 90 degrees a pixel 10 below the centre reads 10 to the right
      // in the glyphs, so positive angles turn clockwise on screen.
      const float u = c * dx + s * dy + static_cast<float>(glyphs.w) * 0.5f - 0.5f;
      const float v = -s * dx + c * dy + static_cast<float>(glyphs.h) * 0.5f - 0.5f;
      const float alpha = CoverageAt(glyphs, u, v) * text.color.a;
      if (alpha > 0.0f) Blend(out + y * target.pitch + x * 4, rgb, alpha);
    }
  }
}

} // namespace

// The surface stays the caller's. If the conversion fails, the unconverted surface is uploaded
// instead; the result is null when there is no surface or SDL cannot make the texture.
OwnedTexture TextureIn(SDL_Renderer* renderer, SDL_Surface* surface, Uint32 format) {
  if (!surface) return nullptr;
  if (surface->format->format == format) return OwnedTexture(SDL_CreateTextureFromSurface(renderer, surface));
  const OwnedSurface converted(SDL_ConvertSurfaceFormat(surface, format, 0));
  return OwnedTexture(SDL_CreateTextureFromSurface(renderer, converted ? converted.get() : surface));
}

Uint32 FrameFormat(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return kPictureFormat;
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  // Without a window the format is unknown, which has zero bytes per pixel and so falls back to
  // the picture format below.
  const Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
  // Only the plain 32-bit layouts; anything else keeps the layout every renderer takes.
  if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_INDEXED(format) ||
      SDL_PIXELLAYOUT(format) != SDL_PACKEDLAYOUT_8888)
    return kPictureFormat;
  return format;
}

Textures::Textures(SDL_Renderer* renderer, const ArtSource* art, Fonts& fonts)
    : _renderer(renderer), _art(art), _fonts(fonts) {}

// The target must hold RGBA32 pixels, because DrawTurned writes its bytes directly in that order.
// Get therefore calls this before it swaps red and blue.
void Textures::SetText(Fonts& fonts, const ArtImage& image, SDL_Surface* target) {
  for (const ArtText& text : image.texts) {
    OwnedSurface glyphs = fonts.Render(text.text, static_cast<int>(std::lround(text.size)), text.bold);
    if (!glyphs) continue;
    Tint(*glyphs, text.color);
    if (text.degrees == 0.0f) {
      BlitCentred(*glyphs, text, *target);
      continue;
    }
    // The turned drawing reads the glyphs' coverage as RGBA bytes.
    const OwnedSurface rgba(SDL_ConvertSurfaceFormat(glyphs.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (rgba) DrawTurned(*rgba, text, *target);
  }
}

const Sprite& Textures::Get(const std::string& name) {
  if (auto it = _sprites.find(name); it != _sprites.end()) return it->second.sprite;
  SpriteEntry entry;
  ArtImage image;
  if (_art && _art->Paint(name, image) && image.width > 0 && image.height > 0) {
    // The surface borrows the image's bytes instead of copying them, so text drawn on it lands in
    // image.rgba, which must outlive the surface.
    const OwnedSurface surface(SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                                  image.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (surface) {
      SetText(_fonts, image, surface.get());
      // Blue first, as the frame holds its bytes: swapped in place rather than converted into a copy.
      for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
      const OwnedSurface swapped(SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                                    image.width * 4, SDL_PIXELFORMAT_BGRA32));
      // On little-endian machines BGRA32 and ARGB8888 are the same format, so TextureIn uploads
      // without a conversion.
      entry.texture = TextureIn(_renderer, swapped.get(), kPictureFormat);
    }
    if (entry.texture) {
      SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(entry.texture.get(), _smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    entry.sprite = {.texture = entry.texture.get(),
                    .width = image.width,
                    .height = image.height,
                    .pixelsPerUnit = image.pixelsPerUnit,
                    .sliceBorder = image.sliceBorder};
  }
  // References into an unordered_map survive rehashing, and sprites are not erased here, so a
  // returned sprite stays valid while the cache lives.
  return _sprites.emplace(name, std::move(entry)).first->second.sprite;
}

const TextRun& Textures::Text(std::string_view text, int pixelSize, bool bold, int wrapWidth) {
  // All four fields must be set before the lookup, as the probe still holds the last request.
  // Reusing it lets the string keep its storage, and emplace copies it as the key on a miss.
  _probe.text.assign(text);
  _probe.size = pixelSize;
  _probe.bold = bold;
  _probe.wrap = wrapWidth;
  if (auto it = _texts.find(_probe); it != _texts.end()) {
    it->second.idleFrames = 0;
    return it->second.run;
  }
  TextEntry entry;
  if (const OwnedSurface surface = _fonts.Render(text, pixelSize, bold, wrapWidth)) {
    entry.texture = TextureIn(_renderer, surface.get(), kPictureFormat);
    entry.run = {.texture = entry.texture.get(), .width = surface->w, .height = surface->h};
    if (entry.texture) {
      SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
    }
  }
  return _texts.emplace(_probe, std::move(entry)).first->second.run;
}

void Textures::EndFrame() {
  // Text unseen for a second goes (a counting score makes a new run every frame).
  constexpr int kKeepFrames = 60;
  for (auto it = _texts.begin(); it != _texts.end();) {
    // The count rises before the test, so a run survives 60 calls after its last request and goes
    // on the 61st. That frees its texture and ends references to it.
    it = ++it->second.idleFrames > kKeepFrames ? _texts.erase(it) : std::next(it);
  }
}

void Textures::SetSmooth(bool smooth) {
  if (smooth == _smooth) return;
  _smooth = smooth;
  // Updates the sprites already made; later ones read _smooth in Get. Text runs keep linear
  // filtering either way.
  for (auto& [name, entry] : _sprites) {
    if (entry.texture)
      SDL_SetTextureScaleMode(entry.texture.get(), smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
}

} // namespace engine::sdl

#include "engine/sdl/Textures.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

Textures::Textures(SDL_Renderer* renderer, const ArtSource* art, Fonts& fonts)
    : _renderer(renderer), _art(art), _fonts(fonts) {}

Textures::~Textures() {
  for (auto& [name, sprite] : _sprites) {
    if (sprite.texture) SDL_DestroyTexture(sprite.texture);
  }
  for (auto& [key, entry] : _texts) {
    if (entry.run.texture) SDL_DestroyTexture(entry.run.texture);
  }
}

void Textures::SetText(Fonts& fonts, const ArtImage& image, SDL_Surface* target) {
  for (const ArtText& text : image.texts) {
    SDL_Surface* glyphs = fonts.Render(text.text, static_cast<int>(std::lround(text.size)), text.bold);
    if (!glyphs) continue;
    SDL_SetSurfaceColorMod(glyphs, static_cast<Uint8>(text.color.r * 255.0f), static_cast<Uint8>(text.color.g * 255.0f),
                           static_cast<Uint8>(text.color.b * 255.0f));
    SDL_SetSurfaceAlphaMod(glyphs, static_cast<Uint8>(text.color.a * 255.0f));
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
    if (text.degrees != 0.0f) {
      // Turned text: each target pixel takes the glyph pixel it came from (bilinear).
      SDL_Surface* source = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(glyphs);
      glyphs = nullptr;
      if (!source) continue;
      const float a = text.degrees * 3.14159265f / 180.0f;
      const float c = std::cos(a);
      const float s = std::sin(a);
      const float reach = std::sqrt(static_cast<float>(source->w * source->w + source->h * source->h)) * 0.5f + 1.0f;
      const auto* in = static_cast<const Uint8*>(source->pixels);
      auto* out = static_cast<Uint8*>(target->pixels);
      const Uint8 rgb[3] = {static_cast<Uint8>(text.color.r * 255.0f), static_cast<Uint8>(text.color.g * 255.0f),
                            static_cast<Uint8>(text.color.b * 255.0f)};
      for (int y = static_cast<int>(text.y - reach); y <= static_cast<int>(text.y + reach); ++y) {
        for (int x = static_cast<int>(text.x - reach); x <= static_cast<int>(text.x + reach); ++x) {
          if (x < 0 || y < 0 || x >= target->w || y >= target->h) continue;
          const float dx = static_cast<float>(x) + 0.5f - text.x;
          const float dy = static_cast<float>(y) + 0.5f - text.y;
          const float u = c * dx + s * dy + static_cast<float>(source->w) * 0.5f - 0.5f;
          const float v = -s * dx + c * dy + static_cast<float>(source->h) * 0.5f - 0.5f;
          const int u0 = static_cast<int>(std::floor(u));
          const int v0 = static_cast<int>(std::floor(v));
          float alpha = 0.0f;
          for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
              const int uu = u0 + i;
              const int vv = v0 + j;
              if (uu < 0 || vv < 0 || uu >= source->w || vv >= source->h) continue;
              const float w = (i ? u - static_cast<float>(u0) : 1.0f - (u - static_cast<float>(u0))) *
                              (j ? v - static_cast<float>(v0) : 1.0f - (v - static_cast<float>(v0)));
              alpha += w * static_cast<float>(in[vv * source->pitch + uu * 4 + 3]) / 255.0f;
            }
          }
          alpha *= text.color.a;
          if (alpha <= 0.0f) continue;
          Uint8* p = out + y * target->pitch + x * 4;
          for (int k = 0; k < 3; ++k)
            p[k] = static_cast<Uint8>(static_cast<float>(p[k]) * (1.0f - alpha) + rgb[k] * alpha);
          p[3] = static_cast<Uint8>(
              std::min(255.0f, static_cast<float>(p[3]) + alpha * (255.0f - static_cast<float>(p[3]))));
        }
      }
      SDL_FreeSurface(source);
      continue;
    }
    SDL_Rect at{static_cast<int>(std::lround(text.x - static_cast<float>(glyphs->w) * 0.5f)),
                static_cast<int>(std::lround(text.y - static_cast<float>(glyphs->h) * 0.5f)), glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, target, &at);
    SDL_FreeSurface(glyphs);
  }
}

const Sprite& Textures::Get(const std::string& name) {
  if (auto it = _sprites.find(name); it != _sprites.end()) return it->second;
  Sprite sprite;
  ArtImage image;
  if (_art && _art->Paint(name, image) && image.width > 0 && image.height > 0) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      SetText(_fonts, image, surface);
      sprite.texture = SDL_CreateTextureFromSurface(_renderer, surface);
      SDL_FreeSurface(surface);
    }
    if (sprite.texture) {
      SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(sprite.texture, _smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    sprite.width = image.width;
    sprite.height = image.height;
    sprite.pixelsPerUnit = image.pixelsPerUnit;
    sprite.sliceBorder = image.sliceBorder;
  }
  return _sprites.emplace(name, sprite).first->second;
}

const TextRun& Textures::Text(std::string_view text, int pixelSize, bool bold, int wrapWidth) {
  _probe.text.assign(text);
  _probe.size = pixelSize;
  _probe.bold = bold;
  _probe.wrap = wrapWidth;
  if (auto it = _texts.find(_probe); it != _texts.end()) {
    it->second.idleFrames = 0;
    return it->second.run;
  }
  TextEntry entry;
  if (SDL_Surface* surface = _fonts.Render(text, pixelSize, bold, wrapWidth)) {
    entry.run.texture = SDL_CreateTextureFromSurface(_renderer, surface);
    entry.run.width = surface->w;
    entry.run.height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.run.texture) {
      SDL_SetTextureBlendMode(entry.run.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(entry.run.texture, SDL_ScaleModeLinear);
    }
  }
  return _texts.emplace(_probe, entry).first->second.run;
}

void Textures::EndFrame() {
  // Text unseen for a second goes (a counting score makes a new run every frame).
  constexpr int kKeepFrames = 60;
  for (auto it = _texts.begin(); it != _texts.end();) {
    if (++it->second.idleFrames > kKeepFrames) {
      if (it->second.run.texture) SDL_DestroyTexture(it->second.run.texture);
      it = _texts.erase(it);
    } else {
      ++it;
    }
  }
}

void Textures::SetSmooth(bool smooth) {
  if (smooth == _smooth) return;
  _smooth = smooth;
  for (auto& [name, sprite] : _sprites) {
    if (sprite.texture) SDL_SetTextureScaleMode(sprite.texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
}

} // namespace engine::sdl

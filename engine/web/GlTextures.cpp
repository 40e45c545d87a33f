/*
 * Makes and keeps the textures the drawer uses: painted sprites by name, text runs by content and
 * style, and one white pixel. Get never paints; it queues an unknown name, and PaintMissing works
 * through the queue within a time budget. Text is rendered at once when not cached, and EndFrame
 * drops runs that have gone unused. The destructor deletes the textures held here, so the GL
 * context must still be current then.
 */
#include "engine/web/GlTextures.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/web/CanvasText.h"

namespace engine::web {

// The caller owns the returned texture, which is left bound. GL copies the pixels, so the buffer
// may go afterwards.
GLuint UploadTexture(const std::uint8_t* rgba, int width, int height) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // WebGL 1 takes pictures of any size only without mipmaps and with clamped edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return texture;
}

GlTextures::~GlTextures() {
  for (auto& [name, sprite] : _sprites) {
    if (sprite.texture) glDeleteTextures(1, &sprite.texture);
  }
  for (auto& [key, entry] : _texts) {
    if (entry.run.texture) glDeleteTextures(1, &entry.run.texture);
  }
  if (_white) glDeleteTextures(1, &_white);
}

GLuint GlTextures::White() {
  if (!_white) {
    const std::uint8_t pixel[4] = {255, 255, 255, 255};
    _white = UploadTexture(pixel, 1, 1);
  }
  return _white;
}

namespace {

// The mask's coverage at a fractional texel, bilinear; 0 outside.
float Coverage(const TextMask& mask, float u, float v) {
  // floor, not a plain cast, because u can be negative: -0.3 must give -1, while a cast gives 0.
  const int u0 = static_cast<int>(std::floor(u));
  const int v0 = static_cast<int>(std::floor(v));
  const float fu = u - static_cast<float>(u0);
  const float fv = v - static_cast<float>(v0);
  float alpha = 0.0f;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const int uu = u0 + i;
      const int vv = v0 + j;
      if (uu < 0 || vv < 0 || uu >= mask.width || vv >= mask.height) continue;
      // The nearer texel weighs more: at u = 2.25, column 2 gets 0.75 and column 3 gets 0.25.
      // Texels outside add nothing, which softens the mask's edges.
      const float weight = (i ? fu : 1.0f - fu) * (j ? fv : 1.0f - fv);
      const std::size_t at =
          (static_cast<std::size_t>(vv) * static_cast<std::size_t>(mask.width) + static_cast<std::size_t>(uu)) * 4 + 3;
      alpha += weight * static_cast<float>(mask.rgba[at]) / 255.0f;
    }
  }
  return alpha;
}

// Blends one text over the image, centred on its point and turned about it.
void Composite(ArtImage& image, const ArtText& text, const TextMask& mask) {
  const float radians = text.degrees * 3.14159265f / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // Half the diagonal and a pixel to spare holds the mask at any angle: 30 x 40 reaches 26.
  const float reach = std::sqrt(static_cast<float>(mask.width * mask.width + mask.height * mask.height)) * 0.5f + 1.0f;
  const float rgb[3] = {text.color.r * 255.0f, text.color.g * 255.0f, text.color.b * 255.0f};
  const int x0 = std::max(0, static_cast<int>(text.x - reach));
  const int x1 = std::min(image.width - 1, static_cast<int>(text.x + reach));
  const int y0 = std::max(0, static_cast<int>(text.y - reach));
  const int y1 = std::min(image.height - 1, static_cast<int>(text.y + reach));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - text.x;
      const float dy = static_cast<float>(y) + 0.5f - text.y;
      // Works backwards from image to mask, undoing the turn, so no pixel is left as a hole. The
      // last 0.5 is there because texel centres lie at halves.
      const float u = c * dx + s * dy + static_cast<float>(mask.width) * 0.5f - 0.5f;
      const float v = -s * dx + c * dy + static_cast<float>(mask.height) * 0.5f - 0.5f;
      const float alpha = Coverage(mask, u, v) * text.color.a;
      if (alpha <= 0.0f) continue;
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                     static_cast<std::size_t>(x)) *
                                    4];
      for (int k = 0; k < 3; ++k) {
        p[k] = static_cast<std::uint8_t>(static_cast<float>(p[k]) * (1.0f - alpha) + rgb[k] * alpha);
      }
      // Alpha only grows towards 255: 100 under a coverage of 0.5 becomes 177.
      p[3] = static_cast<std::uint8_t>(
          std::min(255.0f, static_cast<float>(p[3]) + alpha * (255.0f - static_cast<float>(p[3]))));
    }
  }
}

} // namespace

// Later texts are blended over earlier ones. An empty text gives a mask of width 0 and is skipped.
void GlTextures::SetText(ArtImage& image) {
  for (const ArtText& text : image.texts) {
    const TextMask mask = RenderText(text.text, static_cast<int>(std::lround(text.size)), text.bold);
    if (mask.width > 0) Composite(image, text, mask);
  }
}

const GlSprite& GlTextures::Get(const std::string& name) {
  if (auto it = _sprites.find(name); it != _sprites.end()) return it->second;
  // A name asked for many times is queued once.
  if (std::find(_missing.begin(), _missing.end(), name) == _missing.end()) _missing.push_back(name);
  return _notYet;
}

bool GlTextures::PaintMissing(double budgetMs) {
  const double start = emscripten_get_now();
  while (!_missing.empty()) {
    const std::string name = std::move(_missing.front());
    _missing.erase(_missing.begin());
    if (_sprites.contains(name)) continue;
    GlSprite sprite;
    ArtImage image;
    if (_art && _art->Paint(name, image) && image.width > 0 && image.height > 0) {
      SetText(image);
      sprite.texture = UploadTexture(image.rgba.data(), image.width, image.height);
      sprite.width = image.width;
      sprite.height = image.height;
      sprite.pixelsPerUnit = image.pixelsPerUnit;
      sprite.sliceBorder = image.sliceBorder;
    }
    // A picture that could not be painted is stored too, without a texture, so Get finds it and
    // does not queue it again.
    _sprites.emplace(name, sprite);
    // Checked after painting, so even a budget of 0 gets one queued picture done.
    if (emscripten_get_now() - start >= budgetMs) break;
  }
  return !_missing.empty();
}

// The reference points into the cache and lasts until EndFrame drops the entry. The wrap width is
// part of the key, so one text at two widths makes two runs.
const GlTextRun& GlTextures::Text(std::string_view text, int pixelSize, bool bold, int wrapWidth) {
  _probe.text.assign(text);
  _probe.size = pixelSize;
  _probe.bold = bold;
  _probe.wrap = wrapWidth;
  if (auto it = _texts.find(_probe); it != _texts.end()) {
    it->second.idleFrames = 0;
    return it->second.run;
  }
  TextEntry entry;
  const TextMask mask = RenderText(text, pixelSize, bold, wrapWidth);
  // A text with no pixels is cached without a texture, so it is not rendered again on each call.
  if (mask.width > 0) {
    entry.run.texture = UploadTexture(mask.rgba.data(), mask.width, mask.height);
    entry.run.width = mask.width;
    entry.run.height = mask.height;
  }
  return _texts.emplace(_probe, entry).first->second.run;
}

void GlTextures::EndFrame() {
  // Text unseen for a second goes (a counting score makes a new run every frame).
  constexpr int kKeepFrames = 60;
  for (auto it = _texts.begin(); it != _texts.end();) {
    // A cached run used this frame goes from 0 to 1, so textures the current quads need survive
    // although Draw calls this before drawing. At 61, after 60 frames without use, the run is
    // deleted.
    if (++it->second.idleFrames > kKeepFrames) {
      if (it->second.run.texture) glDeleteTextures(1, &it->second.run.texture);
      it = _texts.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace engine::web

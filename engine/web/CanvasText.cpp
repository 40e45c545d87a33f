/*
 * Turns a string into a white RGBA mask by drawing it on a canvas element in the page. RenderText
 * calls trix_text_layout, which breaks the lines, sizes the canvas and draws, then
 * trix_text_pixels, which copies the result into the mask. Both share one canvas, so no other
 * layout may come between the two calls.
 */
#include "engine/web/CanvasText.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

namespace engine::web {
namespace {

// Lays the text out on the page's scratch canvas and returns its size; the pixels wait
// there for trix_text_pixels. Lines are as tall as the native client's font lines.
// clang-format off
EM_JS(void, trix_text_layout, (const char* text, int size, int bold, int wrap, int* width, int* height), {
  const canvas = Module.trixTextCanvas || (Module.trixTextCanvas = document.createElement("canvas"));
  const context = canvas.getContext("2d", {willReadFrequently: true});
  const font = (bold ? "bold " : "") + size + "px 'DejaVu Sans', sans-serif";
  context.font = font;
  const words = UTF8ToString(text).split("\n");
  const lines = [];
  for (const paragraph of words) {
    if (wrap <= 0) { lines.push(paragraph); continue; }
    let line = "";
    for (const word of paragraph.split(" ")) {
      const tried = line ? line + " " + word : word;
      // Greedy fill: a word that would pass wrap starts a new line. The test on line lets a single
      // word wider than wrap stand whole on its own line; the canvas, capped at wrap, then cuts
      // it.
      if (line && context.measureText(tried).width > wrap) { lines.push(line); line = word; } else { line = tried; }
    }
    lines.push(line);
  }
  const lineHeight = Math.ceil(size * 1.17);
  let w = 1;
  for (const line of lines) w = Math.max(w, Math.ceil(context.measureText(line).width));
  if (wrap > 0) w = Math.min(Math.max(w, 1), Math.max(wrap, 1));
  const h = Math.max(1, lineHeight * lines.length);
  canvas.width = w;
  canvas.height = h;
  context.font = font;
  context.clearRect(0, 0, w, h);
  context.fillStyle = "#fff";
  context.textBaseline = "alphabetic";
  context.textAlign = "left";
  lines.forEach((line, i) => context.fillText(line, 0, i * lineHeight + Math.round(size * 0.93)));
  HEAP32[width >> 2] = w;
  HEAP32[height >> 2] = h;
});

EM_JS(void, trix_text_pixels, (unsigned char* out, int bytes), {
  const canvas = Module.trixTextCanvas;
  const data = canvas.getContext("2d", {willReadFrequently: true}).getImageData(0, 0, canvas.width, canvas.height).data;
  HEAPU8.set(data.subarray(0, bytes), out);
});
// clang-format on

} // namespace

TextMask RenderText(std::string_view utf8, int pixelSize, bool bold, int wrapWidth) {
  TextMask mask;
  if (utf8.empty()) return mask;
  // UTF8ToString reads up to a zero byte, which a string_view need not have.
  const std::string text(utf8);
  int width = 0;
  int height = 0;
  trix_text_layout(text.c_str(), std::clamp(pixelSize, 4, 400), bold ? 1 : 0, wrapWidth, &width, &height);
  if (width <= 0 || height <= 0) return mask;
  mask.width = width;
  mask.height = height;
  // Four bytes a pixel: 100 x 20 needs 8000. Size the buffer before the copy, as the script writes
  // straight into its memory.
  mask.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  trix_text_pixels(mask.rgba.data(), static_cast<int>(mask.rgba.size()));
  return mask;
}

} // namespace engine::web

#pragma once
// WebGL textures made once: pictures by sprite name (painted by the game's art source,
// their text set by the canvas), and text runs of the interface, kept while used.
//
// Pictures are painted outside the frames that ask for them: Get() answers a picture not
// painted yet with an empty sprite and notes its name; PaintMissing() paints the noted ones
// later, a few milliseconds at a time, so that one frame never waits for a whole screen's art
// (and a screen replaced before it settles never has its art painted at all).

#include <GLES2/gl2.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/media/Art.h"

namespace engine::web {

struct GlSprite {
  GLuint texture = 0; // 0: the name is unknown (nothing is drawn)
  int width = 0;
  int height = 0;
  float pixelsPerUnit = 100.0f;
  int sliceBorder = 0;
};

struct GlTextRun {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
};

class GlTextures {
 public:
  explicit GlTextures(const ArtSource* art) : _art(art) {}
  ~GlTextures();
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;

  // The picture of a name; until it is painted, an empty sprite (the name is noted as missing).
  // A name the art source does not know stays empty for good.
  const GlSprite& Get(const std::string& name);
  // Pictures asked for since the last frame began and not painted yet.
  bool Missing() const { return !_missing.empty(); }
  std::size_t MissingCount() const { return _missing.size(); }
  std::size_t PaintedCount() const { return _sprites.size(); }
  // Paints missing pictures, at least one, until budgetMs have passed; true while some remain.
  bool PaintMissing(double budgetMs);
  // White text at a pixel size, wrapped at wrapWidth pixels when above 0; tinted when drawn.
  const GlTextRun& Text(std::string_view text, int pixelSize, bool bold, int wrapWidth = 0);
  // Forgets the missing names (call as a frame begins to collect what it draws).
  void BeginFrame() { _missing.clear(); }
  // Frees text runs not asked for lately (call once per frame).
  void EndFrame();
  // A plain white texture, for coloured shapes.
  GLuint White();

  // Sets the image's text on its pixels with the canvas's glyphs.
  static void SetText(ArtImage& image);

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
  struct TextEntry {
    GlTextRun run;
    int idleFrames = 0;
  };

  const ArtSource* _art;
  std::unordered_map<std::string, GlSprite> _sprites;
  std::vector<std::string> _missing;
  const GlSprite _notYet{};
  std::unordered_map<TextKey, TextEntry, TextKeyHash> _texts;
  TextKey _probe;
  GLuint _white = 0;
};

// Uploads straight-alpha RGBA pixels as a new texture, filtered linearly.
GLuint UploadTexture(const std::uint8_t* rgba, int width, int height);

} // namespace engine::web

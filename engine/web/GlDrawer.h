#pragma once
// Draws one world's frame with WebGL: every visible sprite through the main camera's
// projection, then the interface in its screen rectangles, as textured triangles in
// drawing order with tint and opacity: the same picture the SDL back end draws. Buffers
// are kept between frames, so a frame allocates nothing once its pictures exist.
//
// A frame that would show exactly what the canvas shows is not drawn (the browser keeps
// showing the last picture), and neither is one whose pictures are not all painted yet: the
// canvas keeps the last whole picture until they are.
//
// What the frame collected is kept as a layout (object and screen rectangle, top-left origin,
// in drawing order), so the page's tests can find where a card or a button is.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/media/Color.h"
#include "engine/web/GlTextures.h"

namespace engine {
class World;
class SceneObject;
} // namespace engine

namespace engine::web {

struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

struct DrawnItem {
  const SceneObject* object = nullptr;
  Rect bounds; // canvas pixels, top-left origin
  bool world = false;
};

class GlDrawer {
 public:
  explicit GlDrawer(GlTextures& textures);
  ~GlDrawer();
  GlDrawer(const GlDrawer&) = delete;
  GlDrawer& operator=(const GlDrawer&) = delete;

  enum class Result { Drawn, Unchanged, WaitingForPictures };
  // always: draw even when nothing changed (the canvas was cleared, the page shown again).
  Result Draw(World& world, int pixelWidth, int pixelHeight, bool always = false);
  const std::vector<DrawnItem>& Layout() const { return _layout; }
  bool TextFieldFocused() const { return _textFieldFocused; }

 private:
  struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
  };
  struct Quad {
    GLuint texture;
    int order;
    float depth;
    int serial;
    int firstVertex;
    int vertexCount;
    int firstIndex;
    int indexCount;
  };
  struct Rgba {
    std::uint8_t r, g, b, a;
  };
  void ReadQuality(World& world);
  void CollectWorld(World& world, int width, int height);
  void CollectInterface(World& world);
  std::uint64_t Signature(int width, int height) const;
  // Draws _quads[begin, end) in order, batched by texture.
  void Flush(std::size_t begin, std::size_t end);
  void AddScreenQuad(GLuint texture, Rect rect, Rgba colour, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
  void AddSliced(const GlSprite& sprite, Rect rect, Rgba colour, float scale);
  void AddLabel(const SceneObject& object, const std::string& text, const Color& colour, Rect rect, float opacity,
                float scale, float* caretX = nullptr, int caretChars = -1);
  void AddRoom(int width, int height);
  void AddVignette(int width, int height);

  GlTextures& _textures;
  GLuint _program = 0;
  GLuint _buffer = 0;
  GLuint _indexBuffer = 0;
  GLint _viewport = -1;
  GLuint _vignette = 0;
  std::vector<Quad> _quads;
  std::vector<Vertex> _vertices;
  std::vector<int> _indices;
  std::vector<Vertex> _batchVertices;
  std::vector<std::uint16_t> _batchIndices;
  std::vector<DrawnItem> _layout;
  std::uint64_t _shown = 0;
  bool _shownValid = false;
  const Rect* _clip = nullptr;
  Rect _clipRect;
  bool _textFieldFocused = false;
  bool _postProcessing = true;
  bool _flatLighting = false;
  float _lightIntensity = 1.0f;
  int _framesToLightCheck = 0;
  std::string _scratch;
};

} // namespace engine::web

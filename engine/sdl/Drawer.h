#pragma once
// Draws one world's frame: every visible sprite through the main camera's projection, then
// the interface in its screen rectangles, as textured triangles (SDL_RenderGeometry) in
// drawing order with tint and opacity. Buffers are kept between frames, so a frame
// allocates nothing once the pictures it shows exist.
//
// What was drawn is kept as a layout (object and screen rectangle, top-left origin, in
// drawing order), so tests and tools can find where a card or a button is on screen.

#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "engine/core/FrameSignature.h"
#include "engine/scene/Camera.h"
#include "engine/sdl/RenderSettings.h"
#include "engine/sdl/SdlOwners.h"
#include "engine/sdl/Textures.h"

namespace engine {
class World;
class SceneObject;
class SpriteRenderer;
} // namespace engine

namespace engine::sdl {

struct DrawnItem {
  const SceneObject* object = nullptr;
  SDL_FRect bounds{}; // window pixels, top-left origin
  bool world = false; // a sprite of the scene (else an interface element)
};

class Drawer {
 public:
  Drawer(SDL_Renderer* renderer, Textures& textures);
  ~Drawer();
  Drawer(const Drawer&) = delete;
  Drawer& operator=(const Drawer&) = delete;

  // Draws the frame unless it would show exactly what the last drawn frame showed (always:
  // draw anyway, for a captured or uncovered window, and exactly unless asMoving: as a
  // turning camera's frame is drawn); returns whether it drew.
  bool Draw(World& world, int pixelWidth, int pixelHeight, bool always = false, bool asMoving = false);
  const std::vector<DrawnItem>& Layout() const { return _layout; }
  // The settings follow the world's quality settings and lights each frame, unless a caller
  // sets them by hand (tests, benchmarks).
  RenderSettings& Settings() {
    _followQuality = false;
    return _settings;
  }
  // World sprites at or below this drawing order belong to the still background layer.
  static constexpr int kStaticOrder = -9000;
  long long StaticRedraws() const { return _staticRedraws; }
  // Frames in which the still layer was moved with the camera instead of drawn again.
  long long StaticMoves() const { return _layerMoves; }
  // Slanted sprites drawn as moved pictures while the camera turns.
  long long PictureMoves() const { return _pictureMoves; }
  // The still layer's margin round the window, as a share of the window's size.
  static constexpr float kLayerMargin = 0.12f;
  // A text field had the focus in the last frame (the window then takes typed text).
  bool TextFieldFocused() const { return _textFieldFocused; }

 private:
  struct Quad {
    SDL_Texture* texture;
    int order;
    float depth;
    int serial;
    int firstVertex;
    int vertexCount;
    int firstIndex;
    int indexCount;
    std::uint64_t still = 0; // a world sprite: what it shows apart from the camera
    SDL_FPoint anchor{};     // a world sprite: where its middle is on screen
  };
  // A slanted world sprite drawn once while the camera moves, then moved with it like the
  // still layer: the software renderer's slanted triangles cost ten times a copy.
  struct SpritePicture {
    std::uint64_t still = 0;
    OwnedTexture texture; // made when the sprite is seen unchanged in a second moving frame
    SDL_FRect box{};
    SDL_FPoint anchor{};
    bool used = false;
  };
  std::uint64_t Signature(int width, int height) const;
  void CollectWorld(World& world, int width, int height);
  void CollectInterface(World& world, int width, int height);
  // pictures: the camera moves, so slanted sprites that stay as they were are moved pictures.
  void Flush(bool pictures = false);
  bool DrawPicture(const Quad& quad);
  void MakePicture(const Quad& quad, SpritePicture& picture);
  void AddScreenQuad(SDL_Texture* texture, SDL_FRect rect, SDL_Color colour, float u0 = 0, float v0 = 0, float u1 = 1,
                     float v1 = 1);
  void AddSliced(const Sprite& sprite, SDL_FRect rect, SDL_Color colour, float scale);
  void AddLabel(const SceneObject& object, const std::string& text, const Color& colour, SDL_FRect rect, float opacity,
                float scale, float* caretX = nullptr, int caretChars = -1);
  void DrawVignette(int width, int height);
  void ReadQuality(World& world);
  void DrawRoom(int width, int height);
  void DrawStaticLayer(int width, int height, bool exact);

  SDL_Renderer* _renderer;
  Textures& _textures;
  RenderSettings _settings;
  std::vector<Quad> _quads;
  std::vector<Quad> _restQuads; // the moving part while the still layer is drawn
  std::vector<Quad> _worldQuads;
  std::vector<Quad> _interfaceQuads;
  std::uint64_t _shown = 0; // the signature of the frame drawn last
  bool _shownValid = false;
  std::vector<SDL_Vertex> _vertices;
  std::vector<int> _indices;
  std::vector<SDL_Vertex> _batchVertices;
  std::vector<int> _batchIndices;
  std::vector<DrawnItem> _layout;
  bool _textFieldFocused = false;
  bool _followQuality = true;
  bool _flatLighting = false;
  float _lightIntensity = 1.0f;
  int _framesToLightCheck = 0;
  const SDL_FRect* _clip = nullptr; // interface quads are cut to this while set
  SDL_FRect _clipRect{};
  std::string _scratch;
  // Made at the window's size; made again when it changes.
  OwnedTexture _vignette;
  OwnedTexture _staticLayer;
  OwnedTexture _room;
  int _roomW = 0;
  int _roomH = 0;
  int _staticW = 0;
  int _staticH = 0;
  OwnedTexture _movingLayer; // the still layer with its margin
  bool _layerValid = false;
  std::uint64_t _layerWorldKey = 0;
  std::uint64_t _layerViewKey = 0;
  std::uint64_t _lastViewKey = 0;
  Camera::Projection _layerProjection{};
  Camera::Projection _projection{};
  bool _haveProjection = false;
  FrameSignature _stillWorld;
  glm::vec3 _stillAnchor{0.0f};
  int _stillCount = 0;
  long long _layerMoves = 0;
  bool _layerMoved = false; // the last drawn frame showed it moved, not exact
  long long _staticRedraws = 0;
  bool _software = false;
  std::vector<SpritePicture> _pictures;
  long long _pictureMoves = 0;
  std::vector<SDL_Vertex> _pictureVertices;
  std::vector<SDL_Rect> _vignetteParts; // where it darkens anything
  int _vignetteW = 0;
  int _vignetteH = 0;
};

} // namespace engine::sdl

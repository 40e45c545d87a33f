/*
 * Draws the world's sprites and then its interface through an SDL renderer, with as little
 * repeated work as it can. Draw collects both into shared vertex and index buffers, with a Quad
 * pointing to each one's range, and compares a signature of them with that of the frame last
 * shown. If the frame is new, the still world quads go through a cached layer, the remaining world
 * quads are flushed in batches, and the interface comes last. While the camera moves, cached
 * pictures are shifted instead of redrawn, and an exact frame follows.
 */
#include "engine/sdl/Drawer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/FrameSignature.h"
#include "engine/media/Quality.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextStyle.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"

namespace engine::sdl {
namespace {

// Never negative, so adding a half and cutting rounds half up.
Uint8 Channel(float value) {
  // Example: 0.5 gives 127.5 + 0.5, which is cut to 128; values beyond 1 end at 255.
  return static_cast<Uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); // NOLINT(bugprone-incorrect-roundings)
}

// light scales the colour but not the alpha, and opacity the alpha but not the colour. A light
// above 1 is fine, since Channel clamps the product.
SDL_Color ToSdl(const Color& c, float light = 1.0f, float opacity = 1.0f) {
  return {Channel(c.r * light), Channel(c.g * light), Channel(c.b * light), Channel(c.a * opacity)};
}

} // namespace

Drawer::Drawer(SDL_Renderer* renderer, Textures& textures) : _renderer(renderer), _textures(textures) {
  SDL_RendererInfo info;
  // Decides in Draw whether moving sprites are shown as cached pictures; if the query fails, the
  // renderer is treated as not being software.
  _software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Drawer::~Drawer() = default;

void Drawer::ReadQuality(World& world) {
  const QualitySettings& quality = QualitySettings::Of(world);
  _settings.postProcessing = quality.PostProcessing;
  _settings.multisample = quality.Multisampling;
  _settings.smoothTextures = quality.LinearTextureFilter();
  // Lights change seldom (a quality step): look for them a few times a second.
  if (--_framesToLightCheck <= 0) {
    // The values found stay in force for the frames between two looks, so a changed light shows up
    // to 20 frames late.
    _framesToLightCheck = 20;
    const Light* light = world.GetScenes().FindObjectOfType<Light>();
    _flatLighting = light && light->PerVertex;
    // No light counts as 1. Above 1 just a tenth of the excess is kept by the next step: 1.5
    // becomes 1.05, and the upper limit 2 becomes 1.1.
    _lightIntensity = light ? std::clamp(light->Intensity, 0.0f, 2.0f) : 1.0f;
    // The lamp's light is the room's: stronger light is a little brighter, never white-out.
    if (_lightIntensity > 1.0f) _lightIntensity = 1.0f + (_lightIntensity - 1.0f) * 0.1f;
  }
}

// Returns false if the frame would look like the one last shown, in which case nothing is
// rendered. The layout and the focus flag are refreshed even then.
bool Drawer::Draw(World& world, int width, int height, bool always, bool asMoving) {
  if (_followQuality) ReadQuality(world);
  // Clearing keeps the vectors' memory, so a steady scene does not allocate again for each frame.
  _quads.clear();
  _vertices.clear();
  _indices.clear();
  _layout.clear();
  _stillWorld = FrameSignature();
  _stillAnchor = glm::vec3(0.0f);
  _stillCount = 0;
  _haveProjection = false;
  _textures.SetSmooth(_settings.smoothTextures);
  CollectWorld(world, width, height);
  std::stable_sort(_quads.begin(), _quads.end(), [](const Quad& a, const Quad& b) {
    // Sorting order outranks depth, so the still quads form a prefix that DrawStaticLayer can
    // split off. Within one order far quads come first, because nearer ones are blended over them.
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth; // far first
    return a.serial < b.serial;
  });
  // The interface's geometry follows the world's in the same buffers.
  _worldQuads.swap(_quads);
  // The swap brought back an older list, which must go before the interface is collected.
  // Interface quads are not sorted: they are painted in the order they are added.
  _quads.clear();
  CollectInterface(world, width, height);
  // Taken before drawing, because DrawStaticLayer may shift the still quads' vertices into the
  // margin.
  const std::uint64_t signature = Signature(width, height);
  // Stands before the early return, so it also runs for frames that are not drawn.
  _textures.EndFrame();
  // A frame drawn with the still layer moved is followed by the exact one.
  if (!always && !_layerMoved && _shownValid && signature == _shown) return false;
  _shown = signature;
  _shownValid = true;

  // Flush and DrawStaticLayer work on _quads, so the world's list is put there first and the
  // interface's list after it.
  _interfaceQuads.swap(_quads);
  _quads.swap(_worldQuads);
  // A forced frame is drawn exactly, unless the caller asks to see it as it looks while the camera
  // moves.
  DrawStaticLayer(width, height, always && !asMoving);
  // A graphics card draws slanted triangles as fast as copies: pictures only help in software.
  Flush(_layerMoved && _software);
  if (!_layerMoved) _pictures.clear(); // the camera rests: all is drawn exactly
  _quads.swap(_interfaceQuads);
  Flush();
  return true;
}

std::uint64_t Drawer::Signature(int width, int height) const {
  FrameSignature signature;
  signature.AddValue(width);
  signature.AddValue(height);
  // These switches can alter the picture without moving a vertex, so they are part of the
  // signature.
  const bool effects[4] = {_settings.postProcessing, _settings.lighting, _settings.smoothTextures, _flatLighting};
  signature.Add(effects, sizeof effects);
  // Positions to an eighth of a pixel: what settles slowly (a follow easing in) stops
  // counting as a change once it moves no more than that.
  for (const SDL_Vertex& v : _vertices) {
    // With x 10.0 and 10.05 both give 80 and count as equal, while 10.1 gives 81 and counts as a
    // change.
    const std::int32_t at[2] = {static_cast<std::int32_t>(std::lround(v.position.x * 8.0f)),
                                static_cast<std::int32_t>(std::lround(v.position.y * 8.0f))};
    signature.AddValue(at);
    signature.AddValue(v.color);
    signature.AddValue(v.tex_coord);
  }
  signature.Add(_indices.data(), _indices.size() * sizeof(int));
  // At this point _worldQuads holds the world and _quads the interface. The list sizes are added
  // so that the border between the two counts as well.
  for (const std::vector<Quad>* quads : {&_worldQuads, &_quads}) {
    for (const Quad& quad : *quads) {
      signature.AddValue(quad.texture);
      signature.AddValue(quad.firstVertex);
      signature.AddValue(quad.vertexCount);
    }
    signature.AddValue(quads->size());
  }
  return signature.Value();
}

// Turns the visible sprites into quads, and gathers the signature and the summed positions of the
// still ones for DrawStaticLayer. Without a camera or sprite service it leaves the lists empty and
// _haveProjection false.
void Drawer::CollectWorld(World& world, int width, int height) {
  Camera* camera = Camera::Main(world.GetScenes());
  if (!camera) return;
  // The pointer is read in the camera's pixels too: it follows the window even with nothing to draw.
  camera->SetPixelSize(width, height);
  const LiveSpriteRenderers* live = world.GetService<LiveSpriteRenderers>();
  if (!live) return;
  const Camera::Projection projection = camera->Project();
  _projection = projection;
  _haveProjection = true;
  const float h = static_cast<float>(height);
  // The still layer is drawn with a margin round the window, so that a turning camera can
  // move it rather than draw it again.
  const float marginX = static_cast<float>(width) * kLayerMargin;
  const float marginY = h * kLayerMargin;
  int serial = 0;
  for (SpriteRenderer* renderer : live->Renderers()) {
    const SceneObject& object = renderer->GetObject();
    if (object.IsDestroyed() || !renderer->IsActiveAndEnabled() || renderer->Color().a <= 0.0f) continue;
    const Sprite& sprite = _textures.Get(renderer->Sprite());
    if (!sprite.texture) continue;
    const Transform& transform = object.GetTransform();
    const glm::mat4& toWorld = transform.LocalToWorldMatrix();
    // Half the sprite's size in world units: 200 pixels at 100 per unit give a half width of 1.
    const glm::vec2 half = glm::vec2(sprite.width, sprite.height) / sprite.pixelsPerUnit * 0.5f;
    const glm::vec3 centre = projection.ToScreen(transform.Position());
    // z grows with distance from the camera. A centre behind the camera or closer than 0.05 has no
    // usable place on screen.
    if (centre.z <= 0.05f) continue;

    // Corners first, to see whether the quad is in front and how much perspective it has.
    const glm::vec3 corners[4] = {
        projection.ToScreen(glm::vec3(toWorld * glm::vec4(-half.x, half.y, 0, 1))),
        projection.ToScreen(glm::vec3(toWorld * glm::vec4(half.x, half.y, 0, 1))),
        projection.ToScreen(glm::vec3(toWorld * glm::vec4(half.x, -half.y, 0, 1))),
        projection.ToScreen(glm::vec3(toWorld * glm::vec4(-half.x, -half.y, 0, 1))),
    };
    float nearest = corners[0].z;
    float farthest = corners[0].z;
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const glm::vec3& c : corners) {
      nearest = std::min(nearest, c.z);
      farthest = std::max(farthest, c.z);
      minX = std::min(minX, c.x);
      maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y);
      maxY = std::max(maxY, c.y);
    }
    // One corner too near drops the whole sprite. This also keeps the division by nearest below
    // away from zero.
    if (nearest <= 0.05f) continue;
    const bool still = renderer->SortingOrder() <= kStaticOrder;
    const float mx = still ? marginX : 0.0f;
    const float my = still ? marginY : 0.0f;
    // Still sprites just outside the window are kept, because a shifted layer can bring them into
    // view; others are dropped as soon as they are fully outside.
    if (maxX < -mx || minX > static_cast<float>(width) + mx || maxY < -my || minY > h + my) continue;
    if (still) {
      // What the still layer shows, apart from the camera.
      _stillWorld.AddValue(sprite.texture);
      _stillWorld.AddValue(toWorld);
      _stillWorld.AddValue(half);
      _stillWorld.AddValue(renderer->Color());
      // A running sum; DrawStaticLayer divides it by _stillCount to get the middle of the still
      // things.
      _stillAnchor += transform.Position();
      ++_stillCount;
    }
    // Triangles are mapped without perspective; a grid keeps a deep quad's texture straight.
    int grid = 1;
    // Corners at depths 10 and 10.5 give a ratio of 1.05 and stay one cell. Depths 10 and 11 give
    // 1.1 and a grid of 4, which means 25 vertices and 96 indices, or 8 with multisampling.
    if (farthest / nearest > 1.08f) grid = _settings.multisample ? 8 : 4;

    // The start positions are the buffers' sizes before this quad adds to them, so nothing may be
    // appended between here and the loops below.
    Quad quad{sprite.texture,
              renderer->SortingOrder(),
              centre.z,
              serial++,
              static_cast<int>(_vertices.size()),
              (grid + 1) * (grid + 1),
              static_cast<int>(_indices.size()),
              grid * grid * 6};
    const Color& tint = renderer->Color();
    for (int j = 0; j <= grid; ++j) {
      const float v = static_cast<float>(j) / static_cast<float>(grid);
      for (int i = 0; i <= grid; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(grid);
        // v runs downwards from the top edge, so v 0 is local +half.y. For a grid of 1 the
        // vertices come out as top left, top right, bottom left, bottom right, the order Upright
        // expects.
        const glm::vec3 local{-half.x + 2.0f * half.x * u, half.y - 2.0f * half.y * v, 0.0f};
        const glm::vec3 worldPoint = glm::vec3(toWorld * glm::vec4(local, 1.0f));
        const glm::vec3 screen = projection.ToScreen(worldPoint);
        float light = 1.0f;
        if (_settings.lighting && worldPoint.y < 0.5f) {
          // A lamp over the table's centre: the rim falls a little darker. Flat lighting takes
          // one value per quad, at its centre.
          const glm::vec3 lit = _flatLighting ? transform.Position() : worldPoint;
          const float reach = glm::length(glm::vec2(lit.x, lit.z)) / 5.0f;
          // At the centre the factor is 1.06, at a distance of 2.5 it is 0.95, and from 5 outwards
          // it stays 0.84, each times the lamp's intensity.
          light = (1.06f - 0.22f * std::clamp(reach, 0.0f, 1.0f)) * _lightIntensity;
        }
        // The projection counts y from the bottom and SDL from the top, hence the flip.
        _vertices.push_back({{screen.x, h - screen.y}, ToSdl(tint, light), {u, v}});
      }
    }
    for (int j = 0; j < grid; ++j) {
      for (int i = 0; i < grid; ++i) {
        // The corners of one cell: a and b on the upper row, c and d below them. In a grid of 4,
        // row 1 and column 2 give 7, 8, 12 and 13. Indices count from the quad's own first vertex;
        // Flush adds the offset.
        const int a = j * (grid + 1) + i;
        const int b = a + 1;
        const int c = a + grid + 1;
        const int d = c + 1;
        _indices.insert(_indices.end(), {a, b, d, a, d, c});
      }
    }
    // Covers what shapes the sprite's look apart from the camera. While this value stays the same,
    // DrawPicture may reuse a picture of the sprite at another place on screen.
    FrameSignature shows;
    shows.AddValue(sprite.texture);
    shows.AddValue(toWorld);
    shows.AddValue(half);
    shows.AddValue(tint);
    shows.AddValue(grid);
    shows.AddValue(_settings.lighting);
    shows.AddValue(_flatLighting);
    shows.AddValue(_lightIntensity);
    quad.still = shows.Value() | 1u; // never 0, which marks the interface
    // The point a cached picture follows, in window pixels with y down.
    quad.anchor = {centre.x, h - centre.y};
    _quads.push_back(quad);
    // The bounding box of the projected corners, again with y down. The flag is true for world
    // objects and false for interface elements.
    _layout.push_back({&object, {minX, h - maxY, maxX - minX, maxY - minY}, true});
  }
}

void Drawer::DrawRoom(int width, int height) {
  // A warm dark wall above, darker towards the floor; made once per window size, as a plain
  // copy is far cheaper than filling the window with a gradient every time.
  if (_room && (_roomW != width || _roomH != height)) {
    _room.reset();
  }
  if (!_room) {
    // Painted in the frame's own layout, so the copy needs no conversion.
    const OwnedSurface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, FrameFormat(_renderer)));
    if (!surface) return;
    for (int y = 0; y < height; ++y) {
      // The max avoids dividing by zero in a window one pixel high. Halfway down, t is 0.5 and the
      // colour is about (28, 24, 20).
      const float t = static_cast<float>(y) / static_cast<float>(std::max(1, height - 1));
      const Uint32 colour =
          SDL_MapRGBA(surface->format, static_cast<Uint8>(46 + (10 - 46) * t), static_cast<Uint8>(34 + (14 - 34) * t),
                      static_cast<Uint8>(28 + (12 - 28) * t), 255);
      // Rows are found by pitch, which is in bytes and may be larger than width * 4.
      auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
      std::fill(p, p + width, colour);
    }
    _room.reset(SDL_CreateTextureFromSurface(_renderer, surface.get()));
    if (!_room) return;
    // The wall is opaque and covers what was there, so no blending is needed.
    SDL_SetTextureBlendMode(_room.get(), SDL_BLENDMODE_NONE);
    _roomW = width;
    _roomH = height;
  }
  // Without a target rectangle the room is stretched over the current render target, which may be
  // the window or the larger moving layer.
  SDL_RenderCopy(_renderer, _room.get(), nullptr, nullptr);
}

void Drawer::DrawStaticLayer(int width, int height, bool exact) {
  // The room, the table and what lies still on it are drawn once into a picture a little
  // larger than the window, and again only when something of them changes or the camera
  // comes to rest somewhere new. While the camera turns or shakes the picture is moved, as
  // far as the middle of the still things moves on screen; the settled frame is exact.
  std::size_t split = 0;
  while (split < _quads.size() && _quads[split].order <= kStaticOrder) ++split;
  // Two separate keys: one for the still things and the settings they are drawn with, one for the
  // camera. Comparing them apart shows whether the layer is still right, merely seen from
  // elsewhere, or out of date.
  FrameSignature world;
  world.AddValue(width);
  world.AddValue(height);
  const bool effects[4] = {_settings.postProcessing, _settings.lighting, _settings.smoothTextures, _flatLighting};
  world.Add(effects, sizeof effects);
  world.AddValue(_stillWorld.Value());
  world.AddValue(split);
  FrameSignature view;
  if (_haveProjection) view.AddValue(_projection);
  const std::uint64_t worldKey = world.Value();
  const std::uint64_t viewKey = view.Value();
  // Compares with the previous frame and not with the layer's own view, so the first frame in
  // which a moved camera rests is redrawn exactly.
  const bool cameraStill = viewKey == _lastViewKey;
  _lastViewKey = viewKey;
  const glm::vec3 anchor = _stillCount > 0 ? _stillAnchor / static_cast<float>(_stillCount) : glm::vec3(0.0f);

  const int marginX = static_cast<int>(static_cast<float>(width) * kLayerMargin);
  const int marginY = static_cast<int>(static_cast<float>(height) * kLayerMargin);
  const int bigW = width + 2 * marginX;
  const int bigH = height + 2 * marginY;
  // Both layers depend on the window's size, so they are thrown away together when it changes.
  if (_staticLayer && (_staticW != width || _staticH != height)) {
    _staticLayer.reset();
    _movingLayer.reset();
  }
  if (!_staticLayer) {
    // Opaque, in the frame's own layout: moving or showing them is a plain copy.
    const Uint32 format = FrameFormat(_renderer);
    _staticLayer.reset(SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, width, height));
    _movingLayer.reset(SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, bigW, bigH));
    _staticW = width;
    _staticH = height;
    // New textures hold no picture yet, so the branch that paints them has to run.
    _layerValid = false;
  }
  // On success the moving layer is now the render target. Each branch below has to set the target
  // back before it draws to the window.
  if (!_staticLayer || !_movingLayer || SDL_SetRenderTarget(_renderer, _movingLayer.get()) != 0) {
    // No render targets: draw it all every frame.
    DrawRoom(width, height);
    return;
  }
  _layerMoved = false;
  // Three cases follow: same things and same view reuse the finished layer; same things under a
  // moving camera shift the picture; anything else paints both layers again.
  const bool sameThings = _layerValid && worldKey == _layerWorldKey;
  const bool sameView = sameThings && viewKey == _layerViewKey;
  if (sameView) {
    SDL_SetRenderTarget(_renderer, nullptr);
  } else if (sameThings && !exact && !cameraStill && _haveProjection) {
    // The camera moves: the picture follows the middle of the still things.
    SDL_SetRenderTarget(_renderer, nullptr);
    const float h = static_cast<float>(height);
    const glm::vec3 was = _layerProjection.ToScreen(anchor);
    const glm::vec3 now = _projection.ToScreen(anchor);
    // If the middle of the still things moved from x 400 to 410 and the margin is 100, the picture
    // is placed at -90. Its own margin accounts for the -100.
    const SDL_FRect at{now.x - was.x - static_cast<float>(marginX),
                       (h - now.y) - (h - was.y) - static_cast<float>(marginY), static_cast<float>(bigW),
                       static_cast<float>(bigH)};
    // Painted beneath, so a shift larger than the margin uncovers wall and not leftovers of an
    // earlier frame.
    DrawRoom(width, height);
    SDL_SetTextureBlendMode(_movingLayer.get(), SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(_renderer, _movingLayer.get(), nullptr, &at);
    if (_settings.postProcessing) DrawVignette(width, height);
    // The picture already shows the still quads, so they leave the list and Flush draws the rest.
    _quads.erase(_quads.begin(), _quads.begin() + static_cast<std::ptrdiff_t>(split));
    ++_layerMoves;
    // Makes the next Draw skip its unchanged test, so a shifted frame is followed by an exact one
    // even if the camera has stopped.
    _layerMoved = true;
    return;
  } else {
    _layerValid = true;
    _layerWorldKey = worldKey;
    _layerViewKey = viewKey;
    _layerProjection = _projection;
    // The room fills the margin too, and lies exactly as before inside the window.
    DrawRoom(width, height);
    const SDL_Rect inside{marginX, marginY, width, height};
    if (_room) SDL_RenderCopy(_renderer, _room.get(), nullptr, &inside);
    // Flush draws the whole of _quads, so the quads that do not lie still are set aside while the
    // layer is painted.
    _restQuads.assign(_quads.begin() + static_cast<std::ptrdiff_t>(split), _quads.end());
    _quads.resize(split);
    for (const Quad& quad : _quads) {
      for (int i = 0; i < quad.vertexCount; ++i) {
        SDL_Vertex& v = _vertices[static_cast<std::size_t>(quad.firstVertex + i)];
        // The vertices are changed in place and not moved back. That works because the signature
        // is already taken, these quads are not drawn again this frame, and the next Draw rebuilds
        // the buffers.
        v.position.x += static_cast<float>(marginX);
        v.position.y += static_cast<float>(marginY);
      }
    }
    Flush();
    // From here _quads holds the set-aside quads, for Draw to flush over the layer.
    _quads.swap(_restQuads);
    // The window's part of it, with the vignette, is what a still camera shows.
    SDL_SetRenderTarget(_renderer, _staticLayer.get());
    SDL_SetTextureBlendMode(_movingLayer.get(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_renderer, _movingLayer.get(), &inside, nullptr);
    if (_settings.postProcessing) DrawVignette(width, height);
    SDL_SetRenderTarget(_renderer, nullptr);
    ++_staticRedraws;
  }
  // Just the reuse case needs this: after a repaint the still quads are already out of the list.
  if (sameView) _quads.erase(_quads.begin(), _quads.begin() + static_cast<std::ptrdiff_t>(split));
  SDL_SetTextureBlendMode(_staticLayer.get(), SDL_BLENDMODE_NONE);
  SDL_RenderCopy(_renderer, _staticLayer.get(), nullptr, nullptr);
}

// Walks the elements in the order the layout gives, which is also their painting order. One object
// may add a picture, a label and a caret, in that order, so text lies over its background.
void Drawer::CollectInterface(World& world, int, int) {
  _textFieldFocused = false;
  for (const UiElement& element : UiLayout::Of(world).Update()) {
    // Fully transparent elements are skipped before any text field check, so a focused field that
    // is invisible does not ask for text input.
    if (!element.object || element.object->IsDestroyed() || element.opacity <= 0.0f) continue;
    const SceneObject& object = *element.object;
    _clip = nullptr;
    if (element.clipped) {
      _clipRect = {element.clip.x, element.clip.y, element.clip.width, element.clip.height};
      _clip = &_clipRect;
    }
    const SDL_FRect rect{element.screen.x, element.screen.y, element.screen.width, element.screen.height};
    const Canvas* canvas = element.rect ? element.rect->RootCanvas() : nullptr;
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    bool drawn = false;
    if (const Picture* picture = object.GetComponent<Picture>(); picture && picture->IsActiveAndEnabled()) {
      const Button* button = object.GetComponent<Button>();
      const std::string* name = &picture->Sprite();
      // The pressed look replaces just the sprite named "button"; a button with another picture
      // keeps it while pressed.
      if (button && button->Pressed() && *name == "button") {
        static const std::string kPressed = "button_pressed";
        name = &kPressed;
      }
      const Sprite& sprite = _textures.Get(*name);
      if (sprite.texture) {
        Color tint = picture->Color();
        if (button && !button->IsInteractable()) {
          // A disabled button is shown at 60 percent brightness with its alpha unchanged.
          tint = {tint.r * 0.6f, tint.g * 0.6f, tint.b * 0.6f, tint.a};
        }
        AddSliced(sprite, rect, ToSdl(tint, 1.0f, element.opacity), scale);
        drawn = true;
      }
    }
    if (const Label* label = object.GetComponent<Label>(); label && label->IsActiveAndEnabled()) {
      AddLabel(object, label->Text(), label->Color(), rect, element.opacity, scale);
      drawn = true;
    }
    const TextField* focused = object.GetComponent<TextField>();
    // Set apart from the caret drawing below, so the flag does not flicker while the caret blinks.
    // Backend turns text input on or off by it.
    if (focused && focused->IsFocused()) _textFieldFocused = true;
    if (const TextField* field = focused; field && field->IsFocused() && field->CaretVisible()) {
      // The caret stands after CaretIndex characters of the field's text label.
      if (const Label* text = field->TextLabel()) {
        const SceneObject& textObject = text->GetObject();
        const RectTransform* textRect = textObject.GetComponent<RectTransform>();
        if (textRect) {
          const ScreenRect r = textRect->GetScreenRect();
          float caretX = r.x;
          // Called just to measure: with opacity 0 AddLabel fills caretX and returns before adding
          // a quad.
          AddLabel(textObject, field->DisplayText(), Color{0, 0, 0, 0}, {r.x, r.y, r.width, r.height}, 0.0f, scale,
                   &caretX, field->CaretIndex());
          const Sprite& white = _textures.Get("white");
          if (white.texture) {
            // The caret covers the middle 60 percent of the field's height: at 50 pixels it starts
            // 10 down and is 30 tall. It is at least 2 pixels wide, so it stays visible at small
            // scales.
            AddScreenQuad(white.texture, {caretX, r.y + r.height * 0.2f, std::max(2.0f, scale * 2.0f), r.height * 0.6f},
                          ToSdl(text->Color(), 1.0f, element.opacity));
          }
        }
      }
    }
    if (drawn) _layout.push_back({&object, rect, false});
  }
  _clip = nullptr;
}

namespace {

// Bytes of the first n UTF-8 characters of text.
std::size_t PrefixBytes(const std::string& text, int characters) {
  std::size_t i = 0;
  for (int n = 0; n < characters && i < text.size(); ++n) {
    // Steps over the first byte, then over the continuation bytes (10xxxxxx) that follow it. For
    // "aéb" and 2 characters the result is 3 bytes; a count beyond the end gives the full length.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

} // namespace

// Places a text inside a rectangle by the object's TextStyle, or by defaults if it has none, and
// adds it as one quad. If caretX is given, it also receives the x position after the first
// caretChars characters.
void Drawer::AddLabel(const SceneObject& object, const std::string& text, const Color& colour, SDL_FRect rect,
                      float opacity, float scale, float* caretX, int caretChars) {
  const TextStyle* style = object.GetComponent<TextStyle>();
  const float size = (style ? style->Size : 28.0f) * scale;
  const bool bold = style && style->Bold;
  const TextAlign align = style ? style->Align : TextAlign::Center;
  const TextVerticalAlign vertical = style ? style->VerticalAlign : TextVerticalAlign::Middle;
  int pixelSize = std::max(6, static_cast<int>(std::lround(size)));
  // Wrapping needs a box wider than 8 pixels; in a narrower one the text stays on one line.
  const bool wrap = style && style->Wrap && rect.w > 8.0f;
  const TextRun* run =
      text.empty() ? nullptr : &_textures.Text(text, pixelSize, bold, wrap ? static_cast<int>(rect.w) : 0);
  // A line longer than its box is set smaller rather than cut.
  if (run && run->texture && !wrap && static_cast<float>(run->width) > rect.w && rect.w > 8.0f) {
    // A run 300 wide in a box of 200 at size 30 is set again at 20. Size 6 is the floor, so a very
    // long text can still stick out.
    pixelSize = std::max(6, static_cast<int>(static_cast<float>(pixelSize) * rect.w / static_cast<float>(run->width)));
    run = &_textures.Text(text, pixelSize, bold, 0);
  }
  float width = run ? static_cast<float>(run->width) : 0.0f;
  // An empty text has no run; the font size stands in for its height so that the vertical
  // placement still works.
  float height = run ? static_cast<float>(run->height) : size;
  float x = rect.x;
  // Centred, a run of 100 in a box of 400 starts 150 from the left edge. Left alignment keeps the
  // value set above.
  if (align == TextAlign::Center) x = rect.x + (rect.w - width) * 0.5f;
  if (align == TextAlign::Right) x = rect.x + rect.w - width;
  float y = rect.y + (rect.h - height) * 0.5f;
  if (vertical == TextVerticalAlign::Top) y = rect.y;
  if (vertical == TextVerticalAlign::Bottom) y = rect.y + rect.h - height;
  if (caretX) {
    _scratch.assign(text, 0, PrefixBytes(text, caretChars));
    // Measured at the final pixelSize, so the caret also fits a text that was made smaller. run is
    // still read below, so its reference has to survive this further call to Text.
    const TextRun& before = _textures.Text(_scratch, pixelSize, bold, 0);
    *caretX = x + (_scratch.empty() ? 0.0f : static_cast<float>(before.width));
    if (text.empty() && align == TextAlign::Center) *caretX = rect.x + rect.w * 0.5f;
  }
  if (!run || !run->texture || opacity <= 0.0f) return;
  // Rounded to whole pixels so the text is copied without being resampled between pixels.
  AddScreenQuad(run->texture, {std::round(x), std::round(y), width, height}, ToSdl(colour, 1.0f, opacity));
}

void Drawer::AddScreenQuad(SDL_Texture* texture, SDL_FRect r, SDL_Color colour, float u0, float v0, float u1,
                           float v1) {
  // Order and depth are 0 because interface quads are not sorted, and still keeps its default,
  // which stops Flush from making a picture of them.
  Quad quad{texture,
            0,
            0.0f,
            static_cast<int>(_quads.size()),
            static_cast<int>(_vertices.size()),
            4,
            static_cast<int>(_indices.size()),
            6};
  _vertices.push_back({{r.x, r.y}, colour, {u0, v0}});
  _vertices.push_back({{r.x + r.w, r.y}, colour, {u1, v0}});
  _vertices.push_back({{r.x, r.y + r.h}, colour, {u0, v1}});
  _vertices.push_back({{r.x + r.w, r.y + r.h}, colour, {u1, v1}});
  // The same two triangles as a grid of one cell in CollectWorld, over the same corner order.
  _indices.insert(_indices.end(), {0, 1, 3, 0, 3, 2});
  _quads.push_back(quad);
}

// Cuts the sprite into three by three parts, so that the corners keep their proportions while the
// edges and the middle stretch. Without a border the sprite is one plain quad.
void Drawer::AddSliced(const Sprite& sprite, SDL_FRect r, SDL_Color colour, float scale) {
  if (sprite.sliceBorder <= 0) {
    AddScreenQuad(sprite.texture, r, colour);
    return;
  }
  // A border of 16 at scale 2 would be 32, but in a rectangle 40 wide it is held to 20, so
  // opposite borders meet and do not overlap.
  const float border = std::min({static_cast<float>(sprite.sliceBorder) * scale, r.w * 0.5f, r.h * 0.5f});
  // Texture coordinates use the unscaled border: 16 of 64 texture pixels is 0.25, whatever the
  // size on screen.
  const float bu = static_cast<float>(sprite.sliceBorder) / static_cast<float>(sprite.width);
  const float bv = static_cast<float>(sprite.sliceBorder) / static_cast<float>(sprite.height);
  const float xs[4] = {r.x, r.x + border, r.x + r.w - border, r.x + r.w};
  const float ys[4] = {r.y, r.y + border, r.y + r.h - border, r.y + r.h};
  const float us[4] = {0, bu, 1 - bu, 1};
  const float vs[4] = {0, bv, 1 - bv, 1};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Parts without width or height are left out, such as the middle column when the two borders
      // take up the full width.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      AddScreenQuad(sprite.texture, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, colour, us[i], vs[j],
                    us[i + 1], vs[j + 1]);
    }
  }
}

namespace {

// A quad whose corners stand upright on the screen with one colour: it can be a plain copy,
// which the software renderer does far faster than triangles.
bool Upright(const SDL_Vertex* v, SDL_FRect& dst, SDL_Rect& src, int textureW, int textureH) {
  constexpr float kEps = 0.01f;
  const auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  // Tests that the top and bottom edges are level and the sides vertical, within a hundredth of a
  // pixel, which absorbs float error from the projection.
  if (std::abs(v[0].position.y - v[1].position.y) > kEps || std::abs(v[2].position.y - v[3].position.y) > kEps ||
      std::abs(v[0].position.x - v[2].position.x) > kEps || std::abs(v[1].position.x - v[3].position.x) > kEps) {
    return false;
  }
  // Mirrored or empty quads are refused, as the rectangles passed to a plain copy cannot express a
  // flip; the texture coordinates get the same test below.
  if (v[1].position.x <= v[0].position.x || v[2].position.y <= v[0].position.y) return false;
  if (!same(v[0].color, v[1].color) || !same(v[0].color, v[2].color) || !same(v[0].color, v[3].color)) return false;
  if (v[1].tex_coord.x <= v[0].tex_coord.x || v[2].tex_coord.y <= v[0].tex_coord.y) return false;
  dst = {v[0].position.x, v[0].position.y, v[1].position.x - v[0].position.x, v[2].position.y - v[0].position.y};
  const float u0 = v[0].tex_coord.x * static_cast<float>(textureW);
  const float v0 = v[0].tex_coord.y * static_cast<float>(textureH);
  const float u1 = v[3].tex_coord.x * static_cast<float>(textureW);
  const float v1 = v[3].tex_coord.y * static_cast<float>(textureH);
  // A copy takes whole texture pixels, so the range is rounded: 0.25 of 64 starts at 16.
  src = {static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)), static_cast<int>(std::lround(u1 - u0)),
         static_cast<int>(std::lround(v1 - v0))};
  // A range that rounds to nothing is refused and drawn as triangles instead.
  return src.w > 0 && src.h > 0;
}

} // namespace

// Paints _quads in list order by one of three ways: a plain copy for upright quads, a cached
// picture if pictures is set, or triangles batched by texture. The list itself is left as it is.
void Drawer::Flush(bool pictures) {
  if (pictures) {
    // The marks are cleared first, so after the loop they tell which pictures this pass still
    // needed.
    for (SpritePicture& picture : _pictures) picture.used = false;
  }
  SDL_Texture* batchTexture = nullptr;
  // Reads batchTexture by reference, so it has to run before that changes. With nothing collected
  // it draws nothing and may be called freely.
  auto drawBatch = [&] {
    if (!_batchIndices.empty()) {
      SDL_RenderGeometry(_renderer, batchTexture, _batchVertices.data(), static_cast<int>(_batchVertices.size()),
                         _batchIndices.data(), static_cast<int>(_batchIndices.size()));
    }
    _batchVertices.clear();
    _batchIndices.clear();
  };
  for (const Quad& quad : _quads) {
    const SDL_Vertex* v = &_vertices[static_cast<std::size_t>(quad.firstVertex)];
    if (quad.vertexCount == 4 && quad.texture) {
      int tw = 0;
      int th = 0;
      SDL_QueryTexture(quad.texture, nullptr, nullptr, &tw, &th);
      SDL_FRect dst;
      SDL_Rect src;
      if (Upright(v, dst, src, tw, th)) {
        // Triangles collected so far lie beneath this quad, so they must reach the renderer before
        // the copy does.
        drawBatch();
        SDL_SetTextureColorMod(quad.texture, v[0].color.r, v[0].color.g, v[0].color.b);
        SDL_SetTextureAlphaMod(quad.texture, v[0].color.a);
        SDL_RenderCopyF(_renderer, quad.texture, &src, &dst);
        // Tint and alpha are state of the texture, so they are set back to neutral; otherwise a
        // later copy of the same texture would inherit them.
        SDL_SetTextureColorMod(quad.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(quad.texture, 255);
        continue;
      }
    }
    if (pictures && quad.still != 0) {
      drawBatch();
      // On false nothing was drawn, and the quad goes on to the triangle path below.
      if (DrawPicture(quad)) continue;
    }
    if (quad.texture != batchTexture) {
      drawBatch();
      batchTexture = quad.texture;
    }
    // Indices are moved to the batch's numbering: after one quad of 4 vertices base is 4, and 0,
    // 1, 3 become 4, 5, 7.
    const int base = static_cast<int>(_batchVertices.size());
    _batchVertices.insert(_batchVertices.end(), v, v + quad.vertexCount);
    for (int i = 0; i < quad.indexCount; ++i) {
      _batchIndices.push_back(base + _indices[static_cast<std::size_t>(quad.firstIndex + i)]);
    }
  }
  drawBatch();
  if (pictures) {
    // Drops pictures of sprites that vanished or changed their look, which also frees their
    // textures.
    std::erase_if(_pictures, [](const SpritePicture& picture) { return !picture.used; });
  }
}

// Works over several frames: the first sight of a sprite is just noted, the second makes its
// picture, and later ones move it. A sprite that changes all the time thus never costs a picture.
bool Drawer::DrawPicture(const Quad& quad) {
  // Pictures already used in this pass are passed over, so two quads with equal keys get one each.
  auto it = std::find_if(_pictures.begin(), _pictures.end(),
                         [&](const SpritePicture& picture) { return picture.still == quad.still && !picture.used; });
  if (it == _pictures.end()) {
    // Seen for the first time: drawn exactly, and remembered.
    _pictures.push_back({.still = quad.still, .texture = nullptr, .box = {}, .anchor = quad.anchor, .used = true});
    return false;
  }
  SpritePicture& picture = *it;
  picture.used = true;
  if (!picture.texture) MakePicture(quad, picture);
  // Making the picture failed or it would be too large: the caller draws triangles, and another
  // try follows on the next pass.
  if (!picture.texture) return false;
  // If the box was at x 100 with the anchor at 150 and the anchor is now at 170, the picture is
  // drawn at 120.
  const SDL_FRect at{picture.box.x + quad.anchor.x - picture.anchor.x, picture.box.y + quad.anchor.y - picture.anchor.y,
                     picture.box.w, picture.box.h};
  SDL_RenderCopyF(_renderer, picture.texture.get(), nullptr, &at);
  ++_pictureMoves;
  return true;
}

// Draws one quad's triangles into a texture of its own, just large enough for them. The render
// target, the draw colour and the sprite's blend mode are put back afterwards, because Flush is in
// the middle of drawing when this runs.
void Drawer::MakePicture(const Quad& quad, SpritePicture& picture) {
  const SDL_Vertex* v = &_vertices[static_cast<std::size_t>(quad.firstVertex)];
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (int i = 1; i < quad.vertexCount; ++i) {
    x0 = std::min(x0, v[i].position.x);
    x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y);
    y1 = std::max(y1, v[i].position.y);
  }
  // Whole pixels, so the triangles fall on the picture's pixels as they fall on the window's.
  const float left = std::floor(x0);
  const float top = std::floor(y0);
  // One spare pixel is added at the far side: x from 10.3 to 20.6 gives left 10 and a width of 12.
  const int w = static_cast<int>(std::ceil(x1) - left) + 1;
  const int h = static_cast<int>(std::ceil(y1) - top) + 1;
  // Returning early leaves picture.texture null, which DrawPicture takes as a sign to use
  // triangles.
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return;
  OwnedTexture texture(SDL_CreateTexture(_renderer, kPictureFormat, SDL_TEXTUREACCESS_TARGET, w, h));
  if (!texture) return;
  SDL_Texture* target = SDL_GetRenderTarget(_renderer);
  if (SDL_SetRenderTarget(_renderer, texture.get()) != 0) return;
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(_renderer, &r, &g, &b, &a);
  SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
  // A new target texture has undefined contents, so it is cleared to transparent; the part around
  // a slanted sprite must not show.
  SDL_RenderClear(_renderer);
  SDL_SetRenderDrawColor(_renderer, r, g, b, a);
  // Shifted in a copy, because the shared vertices must keep their window positions.
  _pictureVertices.assign(v, v + quad.vertexCount);
  for (SDL_Vertex& vertex : _pictureVertices) {
    vertex.position.x -= left;
    vertex.position.y -= top;
  }
  // Its own pixels, tint and alpha as they are: blended once, when the picture is drawn.
  SDL_SetTextureBlendMode(quad.texture, SDL_BLENDMODE_NONE);
  SDL_RenderGeometry(_renderer, quad.texture, _pictureVertices.data(), quad.vertexCount,
                     &_indices[static_cast<std::size_t>(quad.firstIndex)], quad.indexCount);
  SDL_SetRenderTarget(_renderer, target);
  SDL_SetTextureBlendMode(quad.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  picture.texture = std::move(texture);
  picture.box = {left, top, static_cast<float>(w), static_cast<float>(h)};
  // Box and anchor now come from the same frame, so the first use of the picture has no offset.
  picture.anchor = quad.anchor;
}

// Darkens the window towards its corners. The texture is built pixel by pixel once per window
// size, along with the list of parts that are not fully clear, and then reused.
void Drawer::DrawVignette(int width, int height) {
  // Made at the window's size, so drawing it is an unscaled copy.
  if (_vignette && (_vignetteW != width || _vignetteH != height)) {
    _vignette.reset();
  }
  if (!_vignette) {
    const OwnedSurface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kPictureFormat));
    if (!surface) return;
    // Its middle is clear: each band of rows is drawn only left and right of the clear part.
    constexpr int kBand = 8;
    _vignetteParts.clear();
    for (int top = 0; top < height; top += kBand) {
      // The last band may be shorter: a height of 1085 ends with one of 5 rows.
      const int bottom = std::min(height, top + kBand);
      int clearFrom = 0;
      int clearTo = width;
      for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        // Start values for a row without a clear pixel: first stays at width and last at -1, which
        // makes the band's clear range empty below.
        int first = width;
        int last = -1;
        for (int x = 0; x < width; ++x) {
          const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
          const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
          const float r = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0f);
          const float a = std::clamp((r - 0.45f) / 0.55f, 0.0f, 1.0f);
          // r is 0 in the middle and nearly 1 at the corners. Up to 0.45 the alpha is 0; at 0.725
          // a is 0.5 and the alpha 35; at the corners it comes close to 140.
          const Uint8 alpha = Channel(a * a * 0.55f);
          row[x] = SDL_MapRGBA(surface->format, 0, 0, 0, alpha);
          if (alpha == 0) {
            first = std::min(first, x);
            last = x;
          }
        }
        // The clear range shrinks to what is clear in each row of the band, so no darkened pixel
        // is left out.
        clearFrom = std::max(clearFrom, first);
        clearTo = std::min(clearTo, last + 1);
      }
      const int h = bottom - top;
      // No column is clear through the whole band, so it is drawn at full width.
      if (clearFrom >= clearTo) {
        _vignetteParts.push_back({0, top, width, h});
        continue;
      }
      if (clearFrom > 0) _vignetteParts.push_back({0, top, clearFrom, h});
      if (clearTo < width) _vignetteParts.push_back({clearTo, top, width - clearTo, h});
    }
    _vignette.reset(SDL_CreateTextureFromSurface(_renderer, surface.get()));
    if (!_vignette) return;
    SDL_SetTextureBlendMode(_vignette.get(), SDL_BLENDMODE_BLEND);
    _vignetteW = width;
    _vignetteH = height;
  }
  // Source and target rectangles are the same because the texture has the window's size. The
  // skipped middle would have been blended without any effect.
  for (const SDL_Rect& part : _vignetteParts) SDL_RenderCopy(_renderer, _vignette.get(), &part, &part);
}

} // namespace engine::sdl

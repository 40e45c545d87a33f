/*
 * Builds a frame as one list of textured quads and sends it to WebGL in as few draw calls as the
 * order allows. Draw gathers the room, the world's sprites, the vignette and the interface into
 * shared vertex, index and quad arrays, sorting only the world part. It then leaves early if
 * pictures are still missing or if a hash of the arrays equals the one last drawn; otherwise Flush
 * draws them. Positions are in canvas pixels from the top left, and the vertex shader turns them
 * into clip space. The interface code also sets a clip rectangle that AddScreenQuad obeys, and it
 * has to be null again before the next frame begins.
 */
#include "engine/web/GlDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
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
#include "engine/ui/UiLayout.h"

namespace engine::web {
namespace {

// Clamps before scaling, so a light above 1 cannot wrap round, and rounds to nearest: 0.5 gives
// 128.
std::uint8_t Channel(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Pixels to clip space with y turned over: in an 800 x 600 viewport (0, 0) becomes (-1, 1), the
// top left, and (400, 300) becomes (0, 0).
constexpr const char* kVertexShader = R"(
attribute vec2 position;
attribute vec2 uv;
attribute vec4 colour;
uniform vec2 viewport;
varying vec2 vUv;
varying vec4 vColour;
void main() {
  vUv = uv;
  vColour = colour;
  gl_Position = vec4(position.x / viewport.x * 2.0 - 1.0, 1.0 - position.y / viewport.y * 2.0, 0.0, 1.0);
}
)";

// The tint multiplies the texel, so a white texel shows the vertex colour itself. Plain fills and
// text masks depend on this.
constexpr const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D picture;
varying vec2 vUv;
varying vec4 vColour;
void main() { gl_FragColor = texture2D(picture, vUv) * vColour; }
)";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Debug::LogError(std::string("A WebGL shader did not compile: ") + log);
  }
  return shader;
}

// Vertices of one batch are indexed with 16 bits.
constexpr std::size_t kMaxBatchVertices = 65000;

} // namespace

// Needs a current GL context. The textures object is only referenced and must outlive the drawer.
GlDrawer::GlDrawer(GlTextures& textures) : _textures(textures) {
  _program = glCreateProgram();
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  glAttachShader(_program, vertex);
  glAttachShader(_program, fragment);
  // Attribute slots take effect at linking, so they are bound before it. The numbers 0, 1 and 2
  // are the ones Flush uses for its vertex pointers.
  glBindAttribLocation(_program, 0, "position");
  glBindAttribLocation(_program, 1, "uv");
  glBindAttribLocation(_program, 2, "colour");
  glLinkProgram(_program);
  // A shader still attached is only marked for deletion; it goes when the program does.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  _viewport = glGetUniformLocation(_program, "viewport");
  glGenBuffers(1, &_buffer);
  glGenBuffers(1, &_indexBuffer);
}

// The GL context must still be current here. The vignette is made on first use, so it may not
// exist.
GlDrawer::~GlDrawer() {
  if (_vignette) glDeleteTextures(1, &_vignette);
  glDeleteBuffers(1, &_buffer);
  glDeleteBuffers(1, &_indexBuffer);
  glDeleteProgram(_program);
}

void GlDrawer::ReadQuality(World& world) {
  _postProcessing = QualitySettings::Of(world).PostProcessing;
  // Lights change seldom (a quality step): look for them a few times a second.
  if (--_framesToLightCheck <= 0) {
    // The counter starts at 0, so the first frame looks for a light at once and then every 20th
    // frame does.
    _framesToLightCheck = 20;
    const Light* light = world.GetScenes().FindObjectOfType<Light>();
    _flatLighting = light && light->PerVertex;
    _lightIntensity = light ? std::clamp(light->Intensity, 0.0f, 2.0f) : 1.0f;
    // Brightness above 1 counts for a tenth: 1.5 becomes 1.05 and 2 becomes 1.1.
    if (_lightIntensity > 1.0f) _lightIntensity = 1.0f + (_lightIntensity - 1.0f) * 0.1f;
  }
}

GlDrawer::Result GlDrawer::Draw(World& world, int width, int height, bool always) {
  ReadQuality(world);
  // Clearing keeps the vectors' memory for the next frame.
  _layout.clear();
  _quads.clear();
  _vertices.clear();
  _indices.clear();
  _textures.BeginFrame();
  // One run of quads in drawing order: the room, the world far to near, its vignette, the interface.
  AddRoom(width, height);
  // Marks where the world's quads start, so that the sort leaves the room's backdrop first.
  const std::size_t worldBegin = _quads.size();
  CollectWorld(world, width, height);
  std::stable_sort(_quads.begin() + static_cast<std::ptrdiff_t>(worldBegin), _quads.end(),
                   [](const Quad& a, const Quad& b) {
                     // Sorting order decides first, then distance. Serial settles equal depths by
                     // the order of collection, so overlapping sprites at one depth do not swap
                     // places between frames.
                     if (a.order != b.order) return a.order < b.order;
                     if (a.depth != b.depth) return a.depth > b.depth; // far first
                     return a.serial < b.serial;
                   });
  // Added after the sort so that it darkens the world but not the interface, and left out when no
  // sprite was collected.
  if (_quads.size() > worldBegin && _postProcessing) AddVignette(width, height);
  CollectInterface(world);
  _textures.EndFrame();
  // Tested only after collecting, because collecting is what asks for the pictures. Returning here
  // leaves _shown alone, so it still describes what the canvas holds.
  if (_textures.Missing()) return Result::WaitingForPictures;
  const std::uint64_t signature = Signature(width, height);
  if (!always && _shownValid && signature == _shown) return Result::Unchanged;
  _shown = signature;
  _shownValid = true;

  glViewport(0, 0, width, height);
  // With no depth test, the order of the quads alone decides what covers what.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the canvas stays opaque: over alpha 1, a source of 0.5 gives
  // 0.5 + 0.5 = 1. With the colour factors it would give 0.25 + 0.5 = 0.75, and the page could
  // show through.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(_program);
  glUniform2f(_viewport, static_cast<float>(width), static_cast<float>(height));
  Flush(0, _quads.size());
  return Result::Drawn;
}

// Hashes what decides the picture. A new field that changes how a quad looks must be added here,
// or a frame that differs only in it counts as unchanged.
std::uint64_t GlDrawer::Signature(int width, int height) const {
  FrameSignature signature;
  signature.AddValue(width);
  signature.AddValue(height);
  // Positions to an eighth of a pixel: what settles slowly (a follow easing in) stops
  // counting as a change once it moves no more than that.
  for (const Vertex& v : _vertices) {
    // Rounded to whole eighths: 10.0 and 10.05 both give 80, while 10.1 gives 81.
    const std::int32_t at[2] = {static_cast<std::int32_t>(std::lround(v.x * 8.0f)),
                                static_cast<std::int32_t>(std::lround(v.y * 8.0f))};
    signature.AddValue(at);
    const float uv[2] = {v.u, v.v};
    signature.AddValue(uv);
    const std::uint8_t colour[4] = {v.r, v.g, v.b, v.a};
    signature.AddValue(colour);
  }
  signature.Add(_indices.data(), _indices.size() * sizeof(int));
  // Order, depth and serial are left out, since their effect is already in the sequence of the
  // quads.
  for (const Quad& quad : _quads) {
    signature.AddValue(quad.texture);
    signature.AddValue(quad.firstVertex);
    signature.AddValue(quad.vertexCount);
    signature.AddValue(quad.firstIndex);
    signature.AddValue(quad.indexCount);
  }
  signature.AddValue(_quads.size());
  return signature.Value();
}

void GlDrawer::AddRoom(int width, int height) {
  // A warm dark wall above, darker towards the floor.
  const GLuint white = _textures.White();
  AddScreenQuad(white, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {46, 34, 28, 255});
  // Relies on AddScreenQuad having just added four vertices, which holds because _clip is null
  // here. The pointer is good only until the next vertex is added.
  Vertex* v = &_vertices[_vertices.size() - 4];
  // Vertices 2 and 3 are the bottom corners; the GPU blends between them and the top colour.
  v[2].r = v[3].r = 10;
  v[2].g = v[3].g = 14;
  v[2].b = v[3].b = 12;
}

void GlDrawer::AddVignette(int width, int height) {
  // Built once and kept until the destructor; later frames only stretch it over the canvas.
  if (!_vignette) {
    constexpr int kSize = 128;
    // Filled with zeros, so the colour is black, and the loop needs to write only alpha.
    std::vector<std::uint8_t> pixels(kSize * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
        // Dividing by the square root of 2 makes r 0 at the centre and 1 in the corners.
        const float r = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0f);
        // Nothing darkens within 0.45 of the centre. The middle of an edge, r about 0.71, gets an
        // alpha of about 0.12, and a corner about 0.55.
        const float a = std::clamp((r - 0.45f) / 0.55f, 0.0f, 1.0f);
        pixels[static_cast<std::size_t>((y * kSize + x) * 4 + 3)] = Channel(a * a * 0.55f);
      }
    }
    _vignette = UploadTexture(pixels.data(), kSize, kSize);
  }
  AddScreenQuad(_vignette, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {255, 255, 255, 255});
}

void GlDrawer::CollectWorld(World& world, int width, int height) {
  Camera* camera = Camera::Main(world.GetScenes());
  if (!camera) return;
  camera->SetPixelSize(width, height);
  const LiveSpriteRenderers* live = world.GetService<LiveSpriteRenderers>();
  if (!live) return;
  const Camera::Projection projection = camera->Project();
  const float h = static_cast<float>(height);
  int serial = 0;
  for (SpriteRenderer* renderer : live->Renderers()) {
    const SceneObject& object = renderer->GetObject();
    // Invisible renderers are passed over before Get, so they do not ask for a picture and hold up
    // the frame.
    if (object.IsDestroyed() || !renderer->IsActiveAndEnabled() || renderer->Color().a <= 0.0f) continue;
    const GlSprite& sprite = _textures.Get(renderer->Sprite());
    if (!sprite.texture) continue;
    const Transform& transform = object.GetTransform();
    const glm::mat4& toWorld = transform.LocalToWorldMatrix();
    // Half the size in world units: a picture 200 pixels wide at 100 pixels per unit reaches 1
    // unit to either side of its centre.
    const glm::vec2 half =
        glm::vec2(static_cast<float>(sprite.width), static_cast<float>(sprite.height)) / sprite.pixelsPerUnit * 0.5f;
    const glm::vec3 centre = projection.ToScreen(transform.Position());
    // Here z is the distance from the camera; what lies at or behind it cannot be projected
    // sensibly.
    if (centre.z <= 0.05f) continue;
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
    // One corner too near drops the whole sprite, as nothing here cuts a quad at the near plane.
    // It also keeps the division below away from zero.
    if (nearest <= 0.05f) continue;
    // These bounds still count y from the bottom, which makes no difference to a test against both
    // edges. The picture was already requested above, so it can be ready when the sprite comes
    // into view.
    if (maxX < 0 || minX > static_cast<float>(width) || maxY < 0 || minY > h) continue;
    // Triangles are mapped without perspective; a grid keeps a deep quad's texture straight.
    const int grid = farthest / nearest > 1.08f ? 8 : 1;
    // Starts and counts are fixed before anything is pushed, so the loops below must add exactly
    // that many: 4 vertices and 6 indices for a grid of 1, 81 and 384 for a grid of 8. Depths 10
    // and 10.5 have a ratio of 1.05 and take 1; 10 and 12 take 8.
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
        // v runs down from the top edge, because the first row of a texture is the top of its
        // picture.
        const glm::vec3 local{-half.x + 2.0f * half.x * u, half.y - 2.0f * half.y * v, 0.0f};
        const glm::vec3 worldPoint = glm::vec3(toWorld * glm::vec4(local, 1.0f));
        const glm::vec3 screen = projection.ToScreen(worldPoint);
        float light = 1.0f;
        // Points at height 0.5 or more keep full light.
        if (worldPoint.y < 0.5f) {
          // A lamp over the table's centre: the rim falls a little darker.
          const glm::vec3 lit = _flatLighting ? transform.Position() : worldPoint;
          // The light falls from 1.06 at the centre to 0.84 at 5 units and beyond, with 0.95
          // halfway, before the intensity is applied. Flat lighting measures from the sprite's
          // position, so its lit vertices share one value.
          const float reach = glm::length(glm::vec2(lit.x, lit.z)) / 5.0f;
          light = (1.06f - 0.22f * std::clamp(reach, 0.0f, 1.0f)) * _lightIntensity;
        }
        // Projected y counts up from the bottom, so it is taken from the height. Light changes the
        // colour but not the alpha.
        _vertices.push_back({screen.x, h - screen.y, u, v, Channel(tint.r * light), Channel(tint.g * light),
                             Channel(tint.b * light), Channel(tint.a)});
      }
    }
    for (int j = 0; j < grid; ++j) {
      for (int i = 0; i < grid; ++i) {
        // Corners of one cell: a and b on this row, c and d below them. The numbers are relative
        // to the quad's first vertex; Flush shifts them.
        const int a = j * (grid + 1) + i;
        const int b = a + 1;
        const int c = a + grid + 1;
        const int d = c + 1;
        _indices.insert(_indices.end(), {a, b, d, a, d, c});
      }
    }
    _quads.push_back(quad);
    // The rectangle's top is h - maxY, since maxY is the highest point while y still counts
    // upwards.
    _layout.push_back({&object, {minX, h - maxY, maxX - minX, maxY - minY}, true});
  }
}

// Adds quads in the order the layout gives its elements, with an element's text over its picture
// and the caret over both.
void GlDrawer::CollectInterface(World& world) {
  _textFieldFocused = false;
  for (const UiElement& element : UiLayout::Of(world).Update()) {
    if (!element.object || element.object->IsDestroyed() || element.opacity <= 0.0f) continue;
    const SceneObject& object = *element.object;
    // Reset for every element, so that an unclipped one does not inherit the mask of the one
    // before.
    _clip = nullptr;
    if (element.clipped) {
      _clipRect = {element.clip.x, element.clip.y, element.clip.width, element.clip.height};
      _clip = &_clipRect;
    }
    const Rect rect{element.screen.x, element.screen.y, element.screen.width, element.screen.height};
    const Canvas* canvas = element.rect ? element.rect->RootCanvas() : nullptr;
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    bool drawn = false;
    if (const Picture* picture = object.GetComponent<Picture>(); picture && picture->IsActiveAndEnabled()) {
      const Button* button = object.GetComponent<Button>();
      const std::string* name = &picture->Sprite();
      // Only the picture named "button" has a pressed form; a button with another picture looks
      // the same when held.
      if (button && button->Pressed() && *name == "button") {
        static const std::string kPressed = "button_pressed";
        name = &kPressed;
      }
      const GlSprite& sprite = _textures.Get(*name);
      if (sprite.texture) {
        Color tint = picture->Color();
        // A button that cannot be used is darkened to 60 percent, with its alpha unchanged.
        if (button && !button->IsInteractable()) tint = {tint.r * 0.6f, tint.g * 0.6f, tint.b * 0.6f, tint.a};
        AddSliced(sprite, rect, {Channel(tint.r), Channel(tint.g), Channel(tint.b), Channel(tint.a * element.opacity)},
                  scale);
        drawn = true;
      }
    }
    if (const Label* label = object.GetComponent<Label>(); label && label->IsActiveAndEnabled()) {
      AddLabel(object, label->Text(), label->Color(), rect, element.opacity, scale);
      drawn = true;
    }
    const TextField* field = object.GetComponent<TextField>();
    // Kept apart from the caret test below, so the focus flag does not flicker as the caret
    // blinks.
    if (field && field->IsFocused()) _textFieldFocused = true;
    if (field && field->IsFocused() && field->CaretVisible()) {
      // The caret stands after CaretIndex characters of the field's text label.
      if (const Label* text = field->TextLabel()) {
        const SceneObject& textObject = text->GetObject();
        if (const RectTransform* textRect = textObject.GetComponent<RectTransform>()) {
          const ScreenRect r = textRect->GetScreenRect();
          float caretX = r.x;
          // Called only to measure: with opacity 0, AddLabel fills caretX and returns before
          // adding a quad. The text object is passed so that the caret uses the same style as the
          // visible text.
          AddLabel(textObject, field->DisplayText(), Color{0, 0, 0, 0}, {r.x, r.y, r.width, r.height}, 0.0f, scale,
                   &caretX, field->CaretIndex());
          const Color& c = text->Color();
          // Covers the middle 60 percent of the label's height and is at least 2 pixels wide:
          // scale 1.5 gives 3.
          AddScreenQuad(_textures.White(),
                        {caretX, r.y + r.height * 0.2f, std::max(2.0f, scale * 2.0f), r.height * 0.6f},
                        {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * element.opacity)});
        }
      }
    }
    // Records the full rectangle even where a mask cuts the drawing. A picture without a texture
    // does not count as drawn.
    if (drawn) _layout.push_back({&object, rect, false});
  }
  // The next frame starts with AddRoom, which would otherwise be cut to the last mask.
  _clip = nullptr;
}

namespace {

// Bytes of the first n UTF-8 characters of text.
std::size_t PrefixBytes(const std::string& text, int characters) {
  std::size_t i = 0;
  for (int n = 0; n < characters && i < text.size(); ++n) {
    // Steps over a character's first byte, then over its continuation bytes, which have the form
    // 10xxxxxx. One character of "éa" is 2 bytes. A count past the end gives the whole length, a
    // negative one 0.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

} // namespace

// Places one text in its box and can report the caret's x. Without a TextStyle it is size 28
// before scaling, not bold, centred both ways and unwrapped.
void GlDrawer::AddLabel(const SceneObject& object, const std::string& text, const Color& colour, Rect rect,
                        float opacity, float scale, float* caretX, int caretChars) {
  const TextStyle* style = object.GetComponent<TextStyle>();
  const float size = (style ? style->Size : 28.0f) * scale;
  const bool bold = style && style->Bold;
  const TextAlign align = style ? style->Align : TextAlign::Center;
  const TextVerticalAlign vertical = style ? style->VerticalAlign : TextVerticalAlign::Middle;
  int pixelSize = std::max(6, static_cast<int>(std::lround(size)));
  const bool wrap = style && style->Wrap && rect.w > 8.0f;
  // run points into the texture cache and is still used after the further Text calls below, so
  // adding an entry must not move the others.
  const GlTextRun* run =
      text.empty() ? nullptr : &_textures.Text(text, pixelSize, bold, wrap ? static_cast<int>(rect.w) : 0);
  // A line longer than its box is set smaller rather than cut.
  if (run && run->texture && !wrap && static_cast<float>(run->width) > rect.w && rect.w > 8.0f) {
    // Scales by the ratio of the widths: 300 pixels of text at size 30 in a box of 200 is set at
    // 20. The floor of 6 means a very long line can still stick out.
    pixelSize = std::max(6, static_cast<int>(static_cast<float>(pixelSize) * rect.w / static_cast<float>(run->width)));
    run = &_textures.Text(text, pixelSize, bold, 0);
  }
  const float width = run ? static_cast<float>(run->width) : 0.0f;
  const float height = run ? static_cast<float>(run->height) : size;
  float x = rect.x;
  if (align == TextAlign::Center) x = rect.x + (rect.w - width) * 0.5f;
  if (align == TextAlign::Right) x = rect.x + rect.w - width;
  float y = rect.y + (rect.h - height) * 0.5f;
  if (vertical == TextVerticalAlign::Top) y = rect.y;
  if (vertical == TextVerticalAlign::Bottom) y = rect.y + rect.h - height;
  if (caretX) {
    // The text before the caret is measured at the final pixelSize, after any shrinking, so that
    // the caret agrees with the text as drawn.
    _scratch.assign(text, 0, PrefixBytes(text, caretChars));
    const GlTextRun& before = _textures.Text(_scratch, pixelSize, bold, 0);
    *caretX = x + (_scratch.empty() ? 0.0f : static_cast<float>(before.width));
    if (text.empty() && align == TextAlign::Center) *caretX = rect.x + rect.w * 0.5f;
  }
  if (!run || !run->texture || opacity <= 0.0f) return;
  // Whole pixels keep texels and screen pixels aligned; a fraction would blur the letters through
  // linear filtering.
  AddScreenQuad(run->texture, {std::round(x), std::round(y), width, height},
                {Channel(colour.r), Channel(colour.g), Channel(colour.b), Channel(colour.a * opacity)});
}

void GlDrawer::AddScreenQuad(GLuint texture, Rect r, Rgba c, float u0, float v0, float u1, float v1) {
  if (_clip) {
    // Cut to the mask: the texture coordinates follow the cut edges.
    const float x0 = std::max(r.x, _clip->x);
    const float y0 = std::max(r.y, _clip->y);
    const float x1 = std::min(r.x + r.w, _clip->x + _clip->w);
    const float y1 = std::min(r.y + r.h, _clip->y + _clip->h);
    // Nothing is added when the mask hides the quad, so callers cannot count on four new vertices
    // while clipping. An empty rectangle stops here too, before the divisions.
    if (x1 <= x0 || y1 <= y0 || r.w <= 0 || r.h <= 0) return;
    const float du = (u1 - u0) / r.w;
    const float dv = (v1 - v0) / r.h;
    // A quad from x 0 to 100 under a mask starting at 25 gets u 0.25 on its left edge, so the
    // picture is cut and not squeezed.
    const float nu0 = u0 + (x0 - r.x) * du;
    const float nu1 = u0 + (x1 - r.x) * du;
    const float nv0 = v0 + (y0 - r.y) * dv;
    const float nv1 = v0 + (y1 - r.y) * dv;
    r = {x0, y0, x1 - x0, y1 - y0};
    u0 = nu0;
    u1 = nu1;
    v0 = nv0;
    v1 = nv1;
  }
  // Order and depth matter only to the world's sort, which these quads stay out of.
  Quad quad{texture,
            0,
            0.0f,
            static_cast<int>(_quads.size()),
            static_cast<int>(_vertices.size()),
            4,
            static_cast<int>(_indices.size()),
            6};
  _vertices.push_back({r.x, r.y, u0, v0, c.r, c.g, c.b, c.a});
  _vertices.push_back({r.x + r.w, r.y, u1, v0, c.r, c.g, c.b, c.a});
  _vertices.push_back({r.x, r.y + r.h, u0, v1, c.r, c.g, c.b, c.a});
  _vertices.push_back({r.x + r.w, r.y + r.h, u1, v1, c.r, c.g, c.b, c.a});
  // Vertices run top left, top right, bottom left, bottom right, so the two triangles share the
  // diagonal from 0 to 3.
  _indices.insert(_indices.end(), {0, 1, 3, 0, 3, 2});
  _quads.push_back(quad);
}

// Draws a picture in nine parts so that its corners keep their shape while the middle stretches.
void GlDrawer::AddSliced(const GlSprite& sprite, Rect r, Rgba colour, float scale) {
  if (sprite.sliceBorder <= 0) {
    AddScreenQuad(sprite.texture, r, colour);
    return;
  }
  // Capped at half the box so that opposite borders never overlap: a border of 20 at scale 1.5 is
  // 30, but in a box 40 high it becomes 20.
  const float border = std::min({static_cast<float>(sprite.sliceBorder) * scale, r.w * 0.5f, r.h * 0.5f});
  // Texture borders come from the picture's own size and ignore the cap, so a capped corner is
  // shrunk whole.
  const float bu = static_cast<float>(sprite.sliceBorder) / static_cast<float>(sprite.width);
  const float bv = static_cast<float>(sprite.sliceBorder) / static_cast<float>(sprite.height);
  const float xs[4] = {r.x, r.x + border, r.x + r.w - border, r.x + r.w};
  const float ys[4] = {r.y, r.y + border, r.y + r.h - border, r.y + r.h};
  const float us[4] = {0, bu, 1 - bu, 1};
  const float vs[4] = {0, bv, 1 - bv, 1};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Skips the middle row or column when the cap has left it no room.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      AddScreenQuad(sprite.texture, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, colour, us[i], vs[j],
                    us[i + 1], vs[j + 1]);
    }
  }
}

void GlDrawer::Flush(std::size_t begin, std::size_t end) {
  glBindBuffer(GL_ARRAY_BUFFER, _buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  // No quad has been taken yet, so the first change of texture calls drawBatch with nothing in it,
  // which does no drawing.
  GLuint batchTexture = 0;
  auto drawBatch = [&] {
    if (!_batchIndices.empty()) {
      glBindTexture(GL_TEXTURE_2D, batchTexture);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_batchVertices.size() * sizeof(Vertex)),
                   _batchVertices.data(), GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_batchIndices.size() * sizeof(std::uint16_t)),
                   _batchIndices.data(), GL_STREAM_DRAW);
      // These offsets mirror Vertex: position at 0, uv at 8, colour at 16. Change them together.
      // GL_TRUE turns the colour bytes into 0 to 1 for the shader.
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(8));
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(16));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_batchIndices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    _batchVertices.clear();
    _batchIndices.clear();
  };
  for (std::size_t q = begin; q < end; ++q) {
    const Quad& quad = _quads[q];
    // Only neighbours with the same texture share a batch, since gathering others would change the
    // drawing order.
    if (quad.texture != batchTexture ||
        _batchVertices.size() + static_cast<std::size_t>(quad.vertexCount) > kMaxBatchVertices) {
      drawBatch();
      batchTexture = quad.texture;
    }
    // Indices are shifted by the vertices already in the batch: for a second quad after one of
    // four, index 3 becomes 7. The limit on batch size keeps the sum within 16 bits.
    const std::size_t base = _batchVertices.size();
    const auto first = _vertices.begin() + quad.firstVertex;
    _batchVertices.insert(_batchVertices.end(), first, first + quad.vertexCount);
    for (int i = 0; i < quad.indexCount; ++i) {
      _batchIndices.push_back(static_cast<std::uint16_t>(
          base + static_cast<std::size_t>(_indices[static_cast<std::size_t>(quad.firstIndex + i)])));
    }
  }
  // The loop draws a batch only when the next one starts, so the last is still waiting.
  drawBatch();
}

} // namespace engine::web

// The frame-rate counter.
#include "frontend/HUDFPS.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextStyle.h"
#include "presentation/Widgets.h"

namespace trix {

// The caller passes the unrounded rate, so 29.6 is shown as "30 FPS" but is still coloured red.
engine::Color HUDFPS::ColorFor(float rate) {
  if (rate >= 30.0f) return engine::Color::Green();
  if (rate > 10.0f) return engine::Color::Red();
  return engine::Color::Yellow();
}

void HUDFPS::OnStart() {
  engine::Scene& scene = GetObject().GetScene();
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "HUDFPSCanvas", 1000);
  engine::Label& label = ui::MakeLabel(scene, "FPS", canvas, "", 48.0f, engine::TextAlign::Right);
  _label = &label;
  _canvas = &canvas;
  // The counter's canvas goes where its object goes.
  if (GetObject().GetScene().IsKeptScene()) canvas.KeepAcrossScenes();
  StartSequence(FPS());
}

// The canvas is an object of its own and not a child of the counter's object, so it has to be
// destroyed explicitly.
void HUDFPS::OnDestroy() {
  if (engine::SceneObject* canvas = _canvas.Get()) canvas->Destroy();
}

void HUDFPS::OnFrame() {
  const engine::Time& time = GetTime();
  ++frames;
  // Adds up each frame's own rate, so the result is a mean of rates: frames of 0.01 and 0.04
  // seconds give (100 + 25) / 2 = 62.5, not the 40 of two frames in 0.05 seconds. A frame with
  // zero deltaTime is counted but adds nothing, which also avoids a division by zero.
  if (time.deltaTime > 0.0) accum += static_cast<float>(time.timeScale / time.deltaTime);
  Draw();
}

engine::Sequence HUDFPS::FPS() {
  while (true) {
    // With no frames counted the rate is 0 and nothing is divided. Both counters restart below, so
    // each rate covers only the frames since the last one.
    const float rate = frames > 0 ? accum / static_cast<float>(frames) : 0.0f;
    sFPS = std::to_string(static_cast<long>(std::lround(rate)));
    color = ColorFor(rate);
    accum = 0.0f;
    frames = 0;
    co_await engine::WaitSeconds{frequency};
  }
}

void HUDFPS::Draw() {
  engine::Label* label = _label.Get();
  if (!label) return;
  engine::RectTransform* rect = label->GetObject().GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = rect->RootCanvas();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  // Dividing by the canvas scale keeps the size fixed in window pixels: at scale 2 the 75 by 50
  // box becomes 37.5 by 25 canvas units. The offsets are negative because they run inwards from
  // the top right corner.
  rect->Place({1, 1}, {1, 1}, {-startRect.x / scale, -startRect.y / scale},
              {startRect.width / scale, startRect.height / scale});
  label->GetObject().GetComponent<engine::TextStyle>()->Size = 48.0f / scale;
  const engine::Color yellow = engine::Color::Yellow();
  // The colour is multiplied by yellow channel by channel, so the initial white would show as
  // yellow itself.
  label->SetColor({yellow.r * color.r, yellow.g * color.g, yellow.b * color.b, yellow.a * color.a});
  label->SetText(sFPS + " FPS");
}

} // namespace trix

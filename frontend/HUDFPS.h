#pragma once
// The on-screen frame-rate counter: top right, "<rate> FPS", refreshed every half second,
// green at 30 and above, red between 10 and 30, yellow at 10 and below. Its label lives on
// an own canvas above everything, sized in window pixels.

#include <string>

#include "engine/core/Sequence.h"
#include "engine/media/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"

namespace trix {

class HUDFPS final : public engine::Component {
 public:
  struct PixelRect {
    float x, y, width, height;
  };
  PixelRect startRect{10, 10, 75, 50}; // from the top right corner
  float frequency = 0.5f;
  float accum = 0.0f;
  int frames = 0;
  engine::Color color = engine::Color::White();
  std::string sFPS;

  engine::Label* Text() const { return _label.Get(); }
  static engine::Color ColorFor(float rate);

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  engine::Sequence FPS();
  void Draw();

  engine::Ref<engine::Label> _label;
  engine::Ref<engine::SceneObject> _canvas;
};

} // namespace trix

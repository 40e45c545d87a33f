// The splash screen: the game's name over a fan of four kings; then the king of hearts
// comes forward.
#include "engine/scene/SceneObject.h"
#include "frontend/ClientScenes.h"
#include "frontend/SimplaeBack.h"
#include "frontend/Splash.h"
#include "presentation/Widgets.h"

namespace trix {
namespace {

using Placement = engine::Responsive::Placement;

// The splash pictures are 800 x 520.
engine::Picture& Layer(engine::Scene& scene, const char* name, engine::SceneObject& parent, const char* sprite) {
  engine::Picture& layer = ui::MakePicture(scene, name, parent, sprite);
  layer.GetObject().AddComponent<engine::Responsive>(Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {960, 624}},
                                                     Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {700, 455}});
  return layer;
}

} // namespace

void BuildSplashScene(engine::Scene& scene) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "SplashCanvas");
  Splash& splash = canvas.AddComponent<Splash>();
  canvas.AddComponent<SimplaeBack>();
  ui::MakePicture(scene, "Background", canvas, "felt");

  // Both shown by the splash at its start and hidden again when the king comes forward.
  engine::SceneObject& first = Layer(scene, "FirstCanvas", canvas, "splash_1").GetObject();
  first.SetActive(false);
  engine::Label& shuffling =
      ui::MakeLabel(scene, "Shuffling", canvas, "Shuffling the deck...", 28.0f, engine::TextAlign::Center, ui::kMuted);
  shuffling.GetObject().AddComponent<engine::Responsive>(Placement{{0.5f, 0}, {0.5f, 0}, {0, 30}, {600, 40}},
                                                         Placement{{0.5f, 0}, {0.5f, 0}, {0, 80}, {600, 40}});
  shuffling.GetObject().SetActive(false);

  engine::SceneObject& second = Layer(scene, "KingCanvas", canvas, "splash_2").GetObject();
  second.SetActive(false);

  splash._secondCanvas = &second;
  splash._toggles = {&first, &shuffling.GetObject()};
}

} // namespace trix

// The splash screen: the game's name over a fan of four kings; then the king of hearts
// comes forward.
#include "engine/SceneObject.h"
#include "frontend/ClientScenes.h"
#include "frontend/Splash.h"
#include "presentation/Widgets.h"

namespace trix {

void BuildSplashScene(engine::Scene& scene) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "SplashCanvas");
  Splash& splash = canvas.AddComponent<Splash>();

  engine::Picture& first = ui::MakePicture(scene, "FirstCanvas", canvas, "splash_first");
  engine::SceneObject& kings = ui::MakePicture(scene, "FourKings", first.GetObject(), "splash_kings").GetObject();
  kings.AddComponent<engine::Responsive>(
      engine::Responsive::Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {560, 360}},
      engine::Responsive::Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {600, 400}});
  // Shown by the splash at its start, hidden again when the king comes forward.
  kings.SetActive(false);
  engine::Label& title =
      ui::MakeLabel(scene, "Title", first.GetObject(), "Trix", 120.0f, engine::TextAlign::Center, ui::kGold);
  title.GetObject().GetComponent<engine::TextStyle>()->Bold = true;
  title.GetObject().AddComponent<engine::Responsive>(
      engine::Responsive::Placement{{0.5f, 1}, {0.5f, 1}, {0, -50}, {800, 150}},
      engine::Responsive::Placement{{0.5f, 1}, {0.5f, 1}, {0, -160}, {700, 150}});

  engine::SceneObject& second = ui::MakePicture(scene, "KingCanvas", canvas, "splash_king").GetObject();
  engine::Label& again = ui::MakeLabel(scene, "Title", second, "Trix", 120.0f, engine::TextAlign::Center, ui::kGold);
  again.GetObject().GetComponent<engine::TextStyle>()->Bold = true;
  again.GetObject().AddComponent<engine::Responsive>(
      engine::Responsive::Placement{{0.5f, 1}, {0.5f, 1}, {0, -50}, {800, 150}},
      engine::Responsive::Placement{{0.5f, 1}, {0.5f, 1}, {0, -160}, {700, 150}});
  second.SetActive(false);

  splash._secondCanvas = &second;
  splash._toggles = {&kings};
}

} // namespace trix

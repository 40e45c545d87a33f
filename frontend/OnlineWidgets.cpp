/*
 * Builds the common frame of a window by stacking a canvas, a dimming picture, a panel and its
 * heading, and hands back the panel for the caller to fill.
 */
#include "frontend/OnlineWidgets.h"

#include "presentation/Widgets.h"

namespace trix {

engine::SceneObject& MakeWindowPanel(engine::Scene& scene, const std::string& canvasName, const std::string& panelName,
                                     const std::string& title, glm::vec2 size) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, canvasName, 10);
  ui::MakePicture(scene, "Dim", canvas, "white", {0, 0, 0, 0.55f});
  engine::Picture& panel = ui::MakePanel(scene, panelName, canvas);
  ui::RectOf(panel).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  engine::Label& heading =
      ui::MakeLabel(scene, "Title", panel.GetObject(), title, 34, engine::TextAlign::Center, ui::kGold);
  // Hangs 18 units below the panel's top edge; a panel 600 wide gets a heading 560 wide.
  ui::RectOf(heading).Place({0.5f, 1}, {0.5f, 1}, {0, -18}, {size.x - 40, 48});
  return panel.GetObject();
}

} // namespace trix

#pragma once
// Pieces shared by the online screens' layouts.

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace trix {

// A window: a canvas over the screen (named canvasName) that dims it, with a centred panel
// (named panelName, of size in canvas units) and its gold title; returns the panel.
engine::SceneObject& MakeWindowPanel(engine::Scene& scene, const std::string& canvasName, const std::string& panelName,
                                     const std::string& title, glm::vec2 size);

} // namespace trix

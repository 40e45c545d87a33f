#pragma once
// Building blocks of the game's interface, in the look of the game: each makes one object
// (with its RectTransform, filling its parent until placed) under a parent in a scene.
//
// Sprite names the drawing provides:
//   "panel"        rounded dark slate panel (tinted by the Picture's colour)
//   "button"       rounded button face; "button_pressed" while pressed (the drawing picks it
//                  from Button::Pressed())
//   "field"        text field background
//   "toggle_off"   toggle box; "toggle_on" its checkmark
//   "white"        a plain white square, for fills and dimming
// Text: white DejaVu Sans; TextStyle sizes are canvas units (reference height 720).

#include <string>

#include <glm/glm.hpp>

#include "engine/media/Color.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextStyle.h"
#include "engine/ui/Toggle.h"

namespace trix::ui {

// Opaque: what lies under a panel (the menu's captions, the table) must not read through it.
inline constexpr engine::Color kPanelColor{0x14 / 255.0f, 0x21 / 255.0f, 0x2B / 255.0f, 1.0f};
inline constexpr engine::Color kGold{0xE0 / 255.0f, 0xB0 / 255.0f, 0x4A / 255.0f, 1.0f};
inline constexpr engine::Color kButtonColor{0x1F / 255.0f, 0x6F / 255.0f, 0x4A / 255.0f, 1.0f};
inline constexpr engine::Color kFelt{0x0B / 255.0f, 0x5D / 255.0f, 0x3B / 255.0f, 1.0f};
inline constexpr engine::Color kMuted{0.75f, 0.78f, 0.8f, 1.0f};

// A root object with a Canvas covering the window.
engine::SceneObject& MakeCanvas(engine::Scene& scene, std::string name, int sortingOrder = 0);
// An empty node filling its parent.
engine::RectTransform& MakeNode(engine::Scene& scene, std::string name, engine::SceneObject& parent);
engine::Picture& MakePicture(engine::Scene& scene, std::string name, engine::SceneObject& parent, std::string sprite,
                             engine::Color color = engine::Color::White());
engine::Label& MakeLabel(engine::Scene& scene, std::string name, engine::SceneObject& parent, std::string text,
                         float size = 28.0f, engine::TextAlign align = engine::TextAlign::Center,
                         engine::Color color = engine::Color::White());
engine::Picture& MakePanel(engine::Scene& scene, std::string name, engine::SceneObject& parent);
// A button with a face picture and a child "Label" with the caption.
engine::Button& MakeButton(engine::Scene& scene, std::string name, engine::SceneObject& parent, std::string caption,
                           float textSize = 30.0f);
// A toggle with its box, its checkmark "Checkmark" and a child "Label".
engine::Toggle& MakeToggle(engine::Scene& scene, std::string name, engine::SceneObject& parent, std::string caption);
// A text field with children "Text" and "Placeholder".
engine::TextField& MakeTextField(engine::Scene& scene, std::string name, engine::SceneObject& parent,
                                 std::string placeholder);

engine::RectTransform& RectOf(engine::Component& component);

} // namespace trix::ui

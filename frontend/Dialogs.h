#pragma once
// The two ready-made windows and the calls that open them.
//
//   WindowUtils::OpenAlertDialog(world, title, text)   window "GameClient_AlertDialog"; once
//       loaded, the "AlertDialog" object's AlertDialog gets the title and text
//   WindowUtils::OpenLoadingDialog(world, text)        window "GameClient_LoadingDialog"; the
//       "LoadingDialog" object's LoadingDialog gets the text. It has no button: whoever opened
//       it closes it with CloseWindow("GameClient_LoadingDialog").
// A window without its object stays open without its text set.

#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Label.h"
#include "table/SceneNames.h"

namespace engine {
class World;
class Scene;
} // namespace engine

namespace Corvane {

class AlertDialog final : public engine::Component {
 public:
  engine::Ref<engine::Label> titleText;
  engine::Ref<engine::Label> messageText;

  void SetTitle(std::string title);
  void SetMessage(std::string text);
  void OnAcceptButtonPressed();
};

class LoadingDialog final : public engine::Component {
 public:
  engine::Ref<engine::Label> messageText;
  void SetMessage(std::string text);
};

class WindowUtils {
 public:
  WindowUtils() = delete;
  static void OpenAlertDialog(engine::World& world, std::string title, std::string text);
  static void OpenLoadingDialog(engine::World& world, std::string text);
};

// The scene builders of the two windows.
void BuildAlertDialogScene(engine::Scene& scene);
void BuildLoadingDialogScene(engine::Scene& scene);

} // namespace Corvane

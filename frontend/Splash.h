#pragma once
// The start screen: applies the stored sound setting to every audio source, flips its
// toggled objects, starts the advertising service, shows its second layer at 3.25 s
// (flipping the toggled objects again) and, 5.5 s after its start, loads the next screen.

#include <string>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "table/SceneNames.h"

namespace trix {

class Splash final : public engine::Component {
 public:
  std::string _sceneName = kMenuScene;
  engine::Ref<engine::SceneObject> _secondCanvas;
  std::vector<engine::Ref<engine::SceneObject>> _toggles;

  static constexpr double kSecondLayerSeconds = 3.25;
  static constexpr double kNextSceneSeconds = 5.5;

  void InitAds();
  void ActivateKingCanvas();
  void LoadNextScene();

 protected:
  void OnStart() override;

 private:
  void FlipToggles();
  engine::Sequence LoadInBackground();
};

} // namespace trix

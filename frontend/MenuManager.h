#pragma once
// The menu screen: shows the current avatar and name, keeps the sound toggle in step with
// the stored setting, opens the avatar choice, and on the back key presses the first
// active button named with "Close" (an open window's) or else leaves the application.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Toggle.h"
#include "table/SceneNames.h"

namespace trix {

class MenuManager final : public engine::Component {
 public:
  engine::Ref<engine::Label> _playerName;
  engine::Ref<engine::Picture> _image;
  std::vector<std::string> _sprites;
  engine::Ref<engine::Toggle> _musicToggle;

  void LoadChangeAvatar();
  void OnMusicToggleChanged(bool isOn);
  void OnBackPressed();

 protected:
  void OnStart() override;
  void OnFrame() override;
};

} // namespace trix

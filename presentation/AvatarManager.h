#pragma once
// The character chooser: tapping a character (AvatarClick) shows its name and picture;
// the confirm button loads the next screen and stores nothing.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "table/SceneNames.h"

namespace trix {

class AvatarManager final : public engine::Component {
 public:
  static constexpr const char* kTag = "AvatarManager";

  std::string _nextSceneName = kMenuScene;
  engine::Ref<engine::Picture> _image;
  engine::Ref<engine::Label> _text;
  std::vector<std::string> _sprites;
  std::vector<std::string> _names;
  bool _isEnabled = true;

  void OnChooseAvatar(int index);
  void LoadNextScene(engine::Button& button);

 protected:
  void OnStart() override;

 private:
  engine::Sequence LoadInBackground();
};

// On a character tagged "Character": a press shows that character in the chooser; while held
// the character follows the pointer (a tenth sideways); on release it returns to its place.
class AvatarClick final : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr const char* kTag = "Character";

  int _playerIndex = 0;
  glm::vec3 initialPosition{0.0f};
  glm::vec3 screenPoint{0.0f};
  glm::vec3 offset{0.0f};

  void OnPointerDown() override;
  void OnPointerHold() override;
  void OnPointerUp() override;

 protected:
  void OnCreate() override { initialPosition = GetTransform().LocalPosition(); }
  void OnStart() override;

 private:
  glm::vec3 PointerWorldPoint() const;
  engine::Ref<AvatarManager> _avatarManager;
};

} // namespace trix

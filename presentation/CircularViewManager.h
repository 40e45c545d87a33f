#pragma once
// The circular avatar chooser: a ring of avatar boxes, a name field and a confirm button.
// A tapped box shows its character, name (as the field's placeholder) and picture; confirming
// stores the last index as reported (unreduced) and the typed name, or the table name when
// nothing but blanks was typed, then loads the next screen. Indices are reduced modulo the
// table they read (pictures N, characters C) at the moment of reading.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextField.h"
#include "presentation/AvatarNames.h"
#include "table/SceneNames.h"

namespace trix {

class CircularViewManager final : public engine::Component {
 public:
  std::string _nextSceneName = kMenuScene;
  engine::Ref<engine::Picture> _image;
  engine::Ref<engine::TextField> _text;
  std::vector<std::string> _sprites;
  std::vector<engine::Ref<engine::Picture>> _images;
  std::vector<engine::Ref<engine::Label>> _texts;
  static constexpr const std::array<std::string_view, 10>& Names = kCircularAvatarNames;
  std::vector<engine::Ref<engine::SceneObject>> _characters;
  int _lastIndex = 4;
  bool _isEnabled = true;

  void ScrollToSelected(int selected) { ShowSelectedCharacter(selected); }
  void ShowSelectedCharacter(int index);
  void OnChooseAvatar(int index);
  void LoadNextScene(engine::Button& button);

 protected:
  void OnStart() override;

 private:
  engine::Sequence LoadInBackground();
};

} // namespace trix

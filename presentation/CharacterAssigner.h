#pragma once
// Picks a seat's character at the table: of the seat's alternative character models (its
// skins, all present at first) one is kept and the others destroyed. Offline, at the seat's
// start, a random skin (or, set to read the preferences, the stored avatar's picture for the
// first seat); online the table assigns from the match records through AssignSkin. The
// first assignment of a seat wins; an index outside the skins is ignored.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace trix {

class Player;

// One skin of a seat's character: when the seat keeps it, the seat shows its avatar.
class SkinChoice final : public engine::Component {
 public:
  SkinChoice(int avatar, Player* player) : _avatar(avatar), _player(player) {}
  int Avatar() const { return _avatar; }

 protected:
  void OnEnable() override;

 private:
  int _avatar;
  Player* _player;
};

class CharacterAssigner final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> _skins;
  std::vector<std::string> _sprites;
  bool _isRandomSkin = true;
  bool _isAssignFromPrefs = false;

  int AvatarIndex() const { return _choosenIndex; }
  void AssignSkin(int index);
  void AssignFirstPlayerImage(int index);

 protected:
  void OnStart() override;

 private:
  int _choosenIndex = -1;
};

} // namespace trix

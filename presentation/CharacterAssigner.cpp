// A seat's character, chosen once.
#include "presentation/CharacterAssigner.h"

#include "engine/core/AvatarPreferences.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "engine/ui/Picture.h"
#include "rules/GameConstatnts.h"
#include "table/Player.h"

namespace trix {

void SkinChoice::OnEnable() {
  if (_player && _player->ShowAvatar) _player->ShowAvatar(_avatar);
}

void CharacterAssigner::OnStart() {
  if (GameConstatnts::IsNetwork) return;
  const int skins = static_cast<int>(_skins.size());
  // Looks draw from the effects' stream: who sits at the table never changes the deal.
  if (_isRandomSkin) {
    AssignSkin(engine::Random::Effects().Range(0, skins));
  } else if (_isAssignFromPrefs) {
    // Unlike the other readers, the default is drawn over all the characters; and only
    // when nothing is stored.
    const auto stored = engine::avatar::StoredIndex(&GetWorld().GetPreferences());
    AssignFirstPlayerImage(stored ? *stored : engine::Random::Effects().Range(0, skins));
  }
}

void CharacterAssigner::AssignSkin(int index) {
  if (_choosenIndex != -1 || index < 0 || index >= static_cast<int>(_skins.size())) return;
  _choosenIndex = index;
  engine::Ref<engine::SceneObject> kept = _skins[static_cast<std::size_t>(index)];
  _skins.erase(_skins.begin() + index);
  if (engine::SceneObject* skin = kept.Get()) skin->SetActive(true);
  for (const auto& other : _skins) {
    if (engine::SceneObject* skin = other.Get()) skin->Destroy();
  }
}

void CharacterAssigner::AssignFirstPlayerImage(int index) {
  engine::Picture* picture = GetComponent<engine::Picture>();
  const int count = static_cast<int>(_sprites.size());
  if (!picture || count == 0) return;
  const int reduced = ((index % count) + count) % count;
  picture->SetSprite(_sprites[static_cast<std::size_t>(reduced)]);
}

} // namespace trix

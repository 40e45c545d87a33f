// The circular chooser's selection and confirmation.
#include "presentation/CircularViewManager.h"

#include "engine/core/BlankText.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "rules/GameConstatnts.h"

namespace trix {
namespace {

// Entry (index mod N) of the names, N being the picture count; kept inside the name table
// should there be more pictures than names.
std::string NameAt(int index, int pictures) {
  const auto& names = CircularViewManager::Names;
  const int reduced = WrapIndex(index, pictures > 0 ? pictures : static_cast<int>(names.size()));
  return std::string(names[static_cast<std::size_t>(WrapIndex(reduced, static_cast<int>(names.size())))]);
}

} // namespace

void CircularViewManager::OnStart() {
  for (std::size_t i = 0; i < _images.size(); ++i) {
    // Only boxes that have both a picture and a name are filled.
    if (i >= _sprites.size() || i >= Names.size()) break;
    if (engine::Picture* picture = _images[i].Get()) picture->SetSprite(_sprites[i]);
    if (i < _texts.size()) {
      if (engine::Label* label = _texts[i].Get()) label->SetText(std::string(Names[i]));
    }
  }
  // The name field takes the typing at once, its caret showing that it does.
  if (engine::TextField* field = _text.Get()) field->Focus();
}

void CircularViewManager::ShowSelectedCharacter(int index) {
  for (const auto& character : _characters) {
    if (engine::SceneObject* object = character.Get()) object->SetActive(false);
  }
  const int reduced = WrapIndex(index, static_cast<int>(_characters.size()));
  if (!_characters.empty()) {
    if (engine::SceneObject* object = _characters[static_cast<std::size_t>(reduced)].Get()) object->SetActive(true);
  }
  OnChooseAvatar(reduced);
  _lastIndex = index;
}

void CircularViewManager::OnChooseAvatar(int index) {
  if (!_isEnabled) return;
  if (engine::TextField* field = _text.Get()) {
    field->SetPlaceholder(NameAt(index, static_cast<int>(_sprites.size())));
  }
  const int n = static_cast<int>(_sprites.size());
  if (engine::Picture* image = _image.Get(); image && n > 0) {
    image->SetSprite(_sprites[static_cast<std::size_t>(WrapIndex(index, n))]);
  }
}

void CircularViewManager::LoadNextScene(engine::Button& button) {
  if (!_isEnabled) return;
  button.GetObject().SetActive(false);
  _isEnabled = false;
  engine::Preferences& preferences = GetWorld().GetPreferences();
  preferences.SetInt(GameConstatnts::AvatarIndexKey, _lastIndex);
  const engine::TextField* field = _text.Get();
  std::string name = field ? field->Text() : std::string();
  if (engine::IsBlank(name)) name = NameAt(_lastIndex, static_cast<int>(_sprites.size()));
  preferences.SetString(GameConstatnts::AvatarNameKey, name);
  GameConstatnts::AvatarDebugName = name;
  GameConstatnts::AvatarDebugIndex = _lastIndex;
  StartSequence(LoadInBackground());
}

engine::Sequence CircularViewManager::LoadInBackground() { co_await GetScenes().LoadSceneAsync(_nextSceneName); }

} // namespace trix

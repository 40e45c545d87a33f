// The menu screen's own behaviour.
#include "frontend/MenuManager.h"

#include "engine/media/AudioSource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "rules/GameConstatnts.h"
#include "table/SceneNames.h"

namespace trix {

void MenuManager::OnStart() {
  if (engine::Label* name = _playerName.Get()) name->SetText(GameConstatnts::AvatarDebugName);
  const int index = GameConstatnts::AvatarDebugIndex;
  if (engine::Picture* image = _image.Get(); image && index >= 0 && index < static_cast<int>(_sprites.size())) {
    image->SetSprite(_sprites[static_cast<std::size_t>(index)]);
  }
  if (engine::Toggle* toggle = _musicToggle.Get()) {
    toggle->SetIsOn(GetWorld().GetPreferences().GetInt(GameConstatnts::IsMusicEnabledKey, 1) == 1);
  }
  ShowLevel();
}

namespace {

constexpr std::string_view kLevels[] = {"easy", "normal", "hard"};

// The measuring names of the simulator read as the level they play like.
std::string_view LevelOf(std::string_view stored) {
  if (stored == "heuristic") return "easy";
  if (stored == "strong") return "hard";
  for (std::string_view level : kLevels) {
    if (stored == level) return level;
  }
  return MenuManager::kDefaultLevel;
}

} // namespace

std::string MenuManager::LevelCaption(std::string_view level) {
  std::string name(LevelOf(level));
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return "Computer: " + name;
}

void MenuManager::ShowLevel() {
  const std::string level = GetWorld().GetPreferences().GetString(kComputerLevelKey, kDefaultLevel);
  if (engine::Label* label = _levelLabel.Get()) label->SetText(LevelCaption(level));
}

void MenuManager::NextLevel() {
  engine::Preferences& preferences = GetWorld().GetPreferences();
  const std::string_view current = LevelOf(preferences.GetString(kComputerLevelKey, kDefaultLevel));
  std::size_t next = 0;
  for (std::size_t i = 0; i < std::size(kLevels); ++i) {
    if (kLevels[i] == current) next = (i + 1) % std::size(kLevels);
  }
  preferences.SetString(kComputerLevelKey, kLevels[next]);
  ShowLevel();
}

void MenuManager::LoadChangeAvatar() { GetScenes().LoadScene(kAvatarScene); }

void MenuManager::OnMusicToggleChanged(bool isOn) {
  for (engine::AudioSource* source : GetScenes().FindObjectsOfType<engine::AudioSource>()) {
    source->SetVolume(isOn ? 1.0f : 0.0f);
  }
  GetWorld().GetPreferences().SetInt(GameConstatnts::IsMusicEnabledKey, isOn ? 1 : 0);
}

void MenuManager::OnFrame() {
  engine::Input* input = GetWorld().GetService<engine::Input>();
  if (input && input->GetBackKeyDown()) OnBackPressed();
}

void MenuManager::OnBackPressed() {
  for (engine::Button* button : GetScenes().FindObjectsOfType<engine::Button>()) {
    if (button->GetObject().GetName().find("Close") == std::string::npos) continue;
    if (!button->GetObject().IsActiveSelf()) continue;
    button->Click();
    return;
  }
  GetLoop().Quit(0);
}

} // namespace trix

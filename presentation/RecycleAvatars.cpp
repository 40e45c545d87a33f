// The avatar list's items.
#include "presentation/RecycleAvatars.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "rules/GameConstatnts.h"
#include "table/SceneNames.h"

namespace trix {

// A null item leaves the three references empty, and binding then does nothing.
RecycleAvatarsHolder::RecycleAvatarsHolder(engine::SceneObject* item) : UI::ViewHolder(item) {
  if (!item) return;
  // The picture of the item's first child, the first label and the button of the item.
  if (item->GetChildCount() > 0) AvatarImage = item->GetChild(0)->GetComponent<engine::Picture>();
  AvatarName = item->GetComponentInChildren<engine::Label>(true);
  AvatarButton = item->GetComponentInChildren<engine::Button>(true);
}

void RecycleAvatars::OnStart() { StartSequence(Begin()); }

engine::Sequence RecycleAvatars::Begin() {
  // The list was already built once on creation; this later request takes in names filled in since
  // then.
  co_await engine::WaitSeconds{0.1};
  NotifyDatasetChanged();
}

engine::SceneObject* RecycleAvatars::OnCreateViewHolder() {
  engine::SceneObject* source = AvatarTemplate.Get();
  // Without a template the item is a bare object: its holder finds no label, so OnBindViewHolder
  // leaves it blank.
  if (!source) return &GetScenes().CreateObject("Item", &GetObject());
  engine::SceneObject& item = GetScenes().Instantiate(*source, &GetObject());
  // The template may be inactive, and its copy has to show.
  item.SetActive(true);
  return &item;
}

void RecycleAvatars::OnBindViewHolder(Holder& holder, int i) {
  engine::Label* label = holder.AvatarName.Get();
  // A label with text marks a filled holder, so the template's label must start empty or no item
  // would get its name.
  if (!label || !label->Text().empty()) return;
  const std::string& name = AvatarNames[static_cast<std::size_t>(i)];
  if (engine::Picture* picture = holder.AvatarImage.Get()) {
    // An empty KnownPictures means no check: any name is then used as a picture.
    const bool known =
        KnownPictures.empty() || std::find(KnownPictures.begin(), KnownPictures.end(), name) != KnownPictures.end();
    picture->SetSprite(known ? name : std::string());
  }
  label->SetText(name);
  if (engine::Button* button = holder.AvatarButton.Get()) {
    // The listener holds a Ref, not a bare pointer, so a tap after the label is gone ends quietly.
    engine::Ref<engine::Label> text = label;
    engine::World& world = GetWorld();
    button->AddListener([text, &world] {
      engine::Label* tapped = text.Get();
      if (!tapped) return;
      // The name is stored before the scene load, so the menu can read it.
      world.GetPreferences().SetString(GameConstatnts::AvatarNameKey, tapped->Text());
      GameConstatnts::AvatarDebugName = tapped->Text();
      world.GetScenes().LoadScene(kMenuScene);
    });
  }
  engine::Debug::Log(name);
}

} // namespace trix

#pragma once
// The avatar list: a recycling list of avatar items (picture, name, button). A tap on an item
// stores its name and goes back to the menu; the index is left as it was. A holder is filled
// once: a recycled holder keeps its first item's picture, name and tap action.

#include <string>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "presentation/RecyclerView.h"

namespace trix {

class RecycleAvatars;

class RecycleAvatarsHolder final : public UI::ViewHolder {
 public:
  explicit RecycleAvatarsHolder(engine::SceneObject* item);
  engine::Ref<engine::Picture> AvatarImage;
  engine::Ref<engine::Label> AvatarName;
  engine::Ref<engine::Button> AvatarButton;
};

class RecycleAvatars final : public UI::RecyclerView<RecycleAvatarsHolder> {
 public:
  using Holder = RecycleAvatarsHolder;

  engine::Ref<engine::SceneObject> AvatarTemplate;
  std::vector<std::string> AvatarNames;
  // Names of the pictures the drawing has (a missing one shows no picture).
  std::vector<std::string> KnownPictures;

  int GetItemCount() override { return static_cast<int>(AvatarNames.size()); }

 protected:
  void OnStart() override;
  engine::SceneObject* OnCreateViewHolder() override;
  void OnBindViewHolder(Holder& holder, int i) override;

 private:
  engine::Sequence Begin();
};

} // namespace trix

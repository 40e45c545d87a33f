#include "table/GameInitialization.h"

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "match/ClientTrixAddon.h"
#include "match/TrixClientAPI.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace trix {

void GameInitialization::OnStart() {
  if (!GameConstatnts::IsNetwork) return;
  Invoke("Wire", kWireDelaySeconds, [this] { Wire(); });
}

ClientTrixAddon* GameInitialization::FindAddon() const {
  auto* api = GetWorld().GetService<TrixClientAPI>();
  return api ? api->GetGameClientAddon<ClientTrixAddon>() : nullptr;
}

void GameInitialization::Wire() {
  engine::SceneObject* object = GetScenes().FindWithTag(GameManager::kTag);
  _table = object ? object->GetComponent<GameManager>() : nullptr;
  ClientTrixAddon* addon = FindAddon();
  if (!_table || !addon) {
    engine::Debug::LogError("GameInitialization: no table or no match connection");
    return;
  }
  addon->SetNetworkHandler(_table);
  _table->SetNetworkHandler(addon);
  // A table that takes its seat back stands where the game is instead of registering.
  if (std::optional<PendingRejoin> rejoin = addon->TakePendingRejoin()) {
    _table->Rejoin(*rejoin);
    addon->DeliverHeldMessages();
    return;
  }
  _table->CallGameServer();
}

void GameInitialization::OnDestroy() {
  if (!_table) return;
  // The table may be gone already (it clears its own link): only compared, never touched.
  if (ClientTrixAddon* addon = FindAddon(); addon && addon->NetworkHandler() == _table)
    addon->SetNetworkHandler(nullptr);
  _table = nullptr;
}

} // namespace trix

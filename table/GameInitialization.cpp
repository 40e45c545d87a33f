#include "table/GameInitialization.h"

#include "engine/core/Debug.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "match/NetworkInterfaces.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace trix {

void GameInitialization::OnStart() {
  if (!GameConstatnts::IsNetwork) return;
  Invoke("Wire", kWireDelaySeconds, [this] { Wire(); });
}

IMatchSession* GameInitialization::Session() const { return GetWorld().GetService<IMatchSession>(); }

void GameInitialization::Wire() {
  engine::SceneObject* object = GetScenes().FindWithTag(GameManager::kTag);
  _table = object ? object->GetComponent<GameManager>() : nullptr;
  IMatchSession* session = Session();
  INetworkRequest* requests = _table && session ? session->ConnectMatch(_table) : nullptr;
  if (!requests) {
    engine::Debug::LogError("GameInitialization: no table or no match connection");
    return;
  }
  _table->SetNetworkHandler(requests);
  // A table that takes its seat back stands where the game is instead of registering.
  if (std::optional<PendingRejoin> rejoin = session->TakePendingRejoin()) {
    _table->Rejoin(*rejoin);
    session->DeliverHeldMessages();
    return;
  }
  _table->CallGameServer();
}

void GameInitialization::OnDestroy() {
  if (!_table) return;
  // The table may be gone already (it clears its own link): only compared, never touched.
  if (IMatchSession* session = Session()) session->DisconnectMatch(_table);
  _table = nullptr;
}

} // namespace trix

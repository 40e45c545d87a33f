/*
 * Ties the client facade to the life of a scene object: construction makes it and stores the
 * server address, creation hooks the network loop into the main loop and starts the facade, and
 * destruction unhooks that loop again.
 */
#include "frontend/ClientApiObject.h"

#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "net/transport/NetworkLoop.h"

namespace trix {

ClientApiObject::ClientApiObject(std::string masterServerIp, int masterServerPort)
    : _api(std::make_unique<TrixClientAPI>()) {
  _api->masterServerIp = std::move(masterServerIp);
  _api->masterServerPort = masterServerPort;
}

ClientApiObject::~ClientApiObject() = default;

void ClientApiObject::OnCreate() {
  GetLoop().AddPoller(&Corvane::NetworkLoop::Default());
  // The address was stored by the constructor and the preferences are handed over here, so both
  // are in place before Start runs.
  _api->SetPreferences(&GetWorld().GetPreferences());
  _api->Start();
  GetScenes().KeepAcrossScenes(GetObject());
}

void ClientApiObject::OnDestroy() { GetLoop().RemovePoller(&Corvane::NetworkLoop::Default()); }

ClientApiObject* ClientApiObject::Find(engine::World& world) {
  return world.Scenes().FindObjectOfType<ClientApiObject>(true);
}

} // namespace trix

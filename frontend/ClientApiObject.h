#pragma once
// The client API as a scene object: made once by the program, kept across screen changes,
// and found by type by every online screen (ClientApiObject::Find). It owns the game's
// client facade, started with the master server's address.
//
//   auto& object = world.Scenes().CreateObject("ClientAPI");
//   object.AddComponent<ClientApiObject>("127.0.0.1", 8000);
//   ClientApiObject::Find(world)->Api().ConnectToMasterServer(...);
//
// The facade reads the avatar preferences of the world when it joins a game server.

#include <memory>
#include <string>

#include "engine/Component.h"
#include "match/TrixClientAPI.h"

namespace engine {
class World;
}

namespace trix {

class ClientApiObject : public engine::Component {
 public:
  ClientApiObject(std::string masterServerIp, int masterServerPort);
  ~ClientApiObject() override;

  TrixClientAPI& Api() { return *_api; }

  // Null when there is none (it is gone when its process ends).
  static ClientApiObject* Find(engine::World& world);

 protected:
  // The facade's connections are polled by the main loop while this object lives.
  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<TrixClientAPI> _api;
};

} // namespace trix

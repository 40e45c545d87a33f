#pragma once
// GameClient: the client's connection to a game server. When it is up it tells the
// server who is playing (user name, and the avatar as "name,index,"); when it is lost
// the facade drops it. A game server that will not seat the player says why first; the
// facade keeps that reason for whoever handles the loss.

#include <memory>
#include <string>

#include "net/core/BaseNetworkClient.h"

namespace Corvane {

class ClientAPI;

class GameClient : public BaseNetworkClient {
 public:
  GameClient(std::unique_ptr<NetworkClient> client, std::string username, ClientAPI& clientApi);

  void OnConnected() override;
  void OnDisconnected() override;

  // The gameName of the player information: avatar name + "," + avatar index + ",".
  std::string AvatarEntry() const;

 private:
  ClientAPI& _clientApi;
};

} // namespace Corvane

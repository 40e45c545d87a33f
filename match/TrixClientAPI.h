#pragma once
// The game's client facade: the client API with the game's addons on both connections.

#include "net/client/ClientAPI.h"

namespace trix {

class TrixClientAPI : public Corvane::ClientAPI {
 public:
  using Corvane::ClientAPI::ClientAPI;

  void SetupDefaultMasterServerClientAddons() override;
  // Replaces the game chat and match addons of the previous game server connection with
  // those of this one.
  void SetupDefaultGameClientAddons() override;
};

} // namespace trix

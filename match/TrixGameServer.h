#pragma once
// The game's own game server: a game server that, after the standard game server
// addons, attaches the match addon and keeps it.

#include <functional>
#include <memory>

#include "match/ServerTrixAddon.h"
#include "net/roles/GameServer.h"

namespace trix {

class TrixGameServer : public Corvane::GameServer {
 public:
  using MatchAddonFactory = std::function<std::unique_ptr<Corvane::ServerAddon>()>;

  TrixGameServer(engine::MainLoop& mainLoop, Corvane::GameServerSettings settings,
                 Corvane::ServerAddonFactories defaultAddons, MatchAddonFactory matchAddon,
                 Corvane::NetworkLoop& loop = Corvane::NetworkLoop::Default());

  void SetupDefaultAddons() override;

  // The match addon, once attached (null without one).
  Corvane::ServerAddon* TrixAddon() const { return _trixAddon; }
  ServerTrixAddon* MatchAddon() const { return dynamic_cast<ServerTrixAddon*>(_trixAddon); }
  // The factory of the game's own match addon.
  static MatchAddonFactory DefaultMatchAddon(MatchSettings settings = {}) {
    return [settings] { return std::make_unique<ServerTrixAddon>(ServerTrixAddon::SeedSource{}, settings); };
  }

 private:
  MatchAddonFactory _matchAddon;
  Corvane::ServerAddon* _trixAddon = nullptr;
};

} // namespace trix

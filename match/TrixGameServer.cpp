/*
 * Adds one optional addon behind the base server's standard ones, built by a factory kept from
 * construction.
 */
#include "match/TrixGameServer.h"

namespace trix {

TrixGameServer::TrixGameServer(engine::MainLoop& mainLoop, Corvane::GameServerSettings gameSettings,
                               Corvane::ServerAddonFactories defaultAddons, MatchAddonFactory matchAddon,
                               Corvane::NetworkLoop& loop)
    : GameServer(mainLoop, std::move(gameSettings), std::move(defaultAddons), loop),
      _matchAddon(std::move(matchAddon)) {}

void TrixGameServer::SetupDefaultAddons() {
  GameServer::SetupDefaultAddons();
  if (!_matchAddon) return;
  // The factory may return null, and then _trixAddon stays null; otherwise ownership moves on and
  // a plain pointer remains.
  if (auto addon = _matchAddon()) _trixAddon = &AddAddon(std::move(addon));
}

} // namespace trix

/*
 * Keeps the player list in step with the connections and runs the server's addons. A connection
 * becomes a player when its player data arrives, not when it connects, and leaves the list when it
 * disconnects.
 */
#include "net/core/BaseServer.h"

#include <algorithm>

#include "net/core/NetworkProtocols.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/transport/NetworkMessageType.h"

namespace Corvane {

BaseServer::BaseServer(NetworkLoop& loop) : _loop(loop), _server(loop) {}

BaseServer::~BaseServer() {
  // Disabled in reverse order of attachment, while _server still exists.
  for (auto it = _addons.rbegin(); it != _addons.rend(); ++it) (*it)->SetEnabled(false);
}

void BaseServer::Start() {
  _server.RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage& m) { OnDisconnected(m); });
  // A server that declines player data registers no handler for it, so no message adds players
  // through this path.
  if (AcceptsPlayerData()) {
    _server.RegisterHandler(BaseServerNetworkProtocol::SendPlayerData,
                            [this](NetworkMessage& m) { OnPlayerInfoReceived(m); });
  }
  SetupDefaultAddons();
}

void BaseServer::OnDisconnected(NetworkMessage& message) {
  const ConnectionPtr connection = message.connection;
  // The player is removed first, so addons told of the loss no longer find it in players.
  RemovePlayer(connection);
  // By index: an addon may attach another one while being told.
  for (std::size_t i = 0; i < _addons.size(); ++i) _addons[i]->OnDisconnectedFromBaseServer(connection);
}

void BaseServer::OnPlayerInfoReceived(NetworkMessage& message) {
  SendPlayerDataMessage data;
  if (!message.Read(data)) return;
  // Repeated data from one connection renames its player instead of adding a second entry.
  if (Player* player = FindPlayer(message.connection)) {
    player->name = data.username;
    return;
  }
  AddPlayer(message.connection, data.username, data.gameName);
}

void BaseServer::AddPlayer(const ConnectionPtr& connection, const std::string& username,
                           const std::string& /*gameName*/) {
  if (FindPlayer(connection)) return;
  players.push_back(Player{connection, username});
}

void BaseServer::RemovePlayer(const ConnectionPtr& connection) {
  auto it = std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.connection == connection; });
  // A connection that left before sending its data has no entry, and nothing is erased.
  if (it != players.end()) players.erase(it);
}

void BaseServer::Log(LogLevel level, const std::string& text) {
  if (_logger) _logger->Log(level, text);
}

// Use the pointer at once: adding or removing players can invalidate it.
Player* BaseServer::FindPlayer(const ConnectionPtr& connection) {
  for (Player& player : players) {
    if (player.connection == connection) return &player;
  }
  return nullptr;
}

void BaseServer::Attach(std::unique_ptr<ServerAddon> addon) {
  ServerAddon& attached = *addon;
  _addons.push_back(std::move(addon));
  // Already stored when OnCreate runs, and enabled only after that.
  attached.OnCreate(*this);
  attached.SetEnabled(true);
}

} // namespace Corvane

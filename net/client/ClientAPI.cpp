/*
 * Builds the master and game server connections, binds addons to them and forwards requests to the
 * addon that can serve them. Start comes first: until then there is no master connection, and
 * ConnectToMasterServer returns without doing anything. A game connection moves from _gameClient
 * to the retired list when it is lost or replaced, and is destroyed at a later join once no addon
 * points at it. Operations such as Login hold no state here; they look for an addon by type and
 * hand over the callbacks.
 */
#include "net/client/ClientAPI.h"

#include <algorithm>

#include "net/transport/NetworkSettings.h"

namespace Corvane {

ClientAPI::ClientAPI(NetworkLoop& loop) : _loop(loop) {}

ClientAPI::~ClientAPI() {
  // Reverse order of attachment, so an addon goes before those it may have been built upon. The
  // connections still exist here, which unregistering needs.
  for (auto it = _addons.rbegin(); it != _addons.rend(); ++it) (*it)->UnregisterAddon();
  _addons.clear();
}

void ClientAPI::Start() {
  _masterServerClient =
      std::make_unique<BaseNetworkClient>(NetworkSettings::CreateNetworkClient(8, _loop), "Anonymous");
  // Runs after the connection is made, since addons registered in it bind to that connection.
  SetupDefaultMasterServerClientAddons();
}

void ClientAPI::ConnectToMasterServer(std::function<void()> onConnected, std::function<void()> onDisconnected) {
  if (!_masterServerClient) return;
  // Both callbacks are set before Connect, so no outcome of the attempt can miss them. An earlier
  // pair is overwritten.
  _masterServerClient->onConnected = std::move(onConnected);
  _masterServerClient->onDisconnected = std::move(onDisconnected);
  _masterServerClient->client->Connect(masterServerIp, masterServerPort);
}

void ClientAPI::JoinGameServer(const std::string& ip, int port, std::function<void()> onConnected) {
  // A reason left by the previous server must not be taken for the new one's.
  _refusal.reset();
  if (_gameClient && _gameClient->client->IsConnected()) _gameClient->client->Disconnect();
  // A connection still being made is replaced as well.
  RetireGameClient();
  // The name is copied at this moment; a later change on the master connection doesn't reach this
  // game connection.
  const std::string username = _masterServerClient ? _masterServerClient->username : "Anonymous";
  auto connection = NetworkSettings::CreateNetworkClient(8, _loop);
  ConnectionConfig config = NetworkSettings::Config(8);
  // Changes the timeout for this connection alone: config is a local copy, applied before the
  // client is wrapped and connected.
  config.peerTimeoutSeconds = NetworkSettings::kPlayerPeerTimeoutSeconds;
  connection->Configure(config);
  _gameClient = std::make_unique<GameClient>(std::move(connection), username, *this);
  _gameClient->onConnected = std::move(onConnected);
  // The new GameClient must already be in _gameClient, as GameServerConnection() hands it to
  // addons. An override may also remove the old connection's addons here, which is why retired
  // clients are dropped after this step and not before.
  SetupDefaultGameClientAddons();
  DropUnusedRetiredClients();
  _gameClient->client->Connect(ip, port);
}

// Called from inside the client's own OnDisconnected, so the object is moved to the retired list
// instead of being destroyed under its running handler.
void ClientAPI::OnGameClientLost(GameClient* client) {
  // Only the current connection's loss clears it; an older one is already retired.
  if (client == _gameClient.get()) RetireGameClient();
}

void ClientAPI::RetireGameClient() {
  if (!_gameClient) return;
  // Quiet from here on: no event of the old connection reaches its handlers again.
  _gameClient->client->Disconnect();
  // The move leaves _gameClient null, so GetGameClient() reports no connection from here on.
  _retiredGameClients.push_back(std::move(_gameClient));
}

// Frees the retired connections that no attached addon refers to. With A and B retired and one
// addon still bound to B, A is destroyed and B stays until a later join finds it unused.
void ClientAPI::DropUnusedRetiredClients() {
  std::erase_if(_retiredGameClients, [this](const std::unique_ptr<GameClient>& retired) {
    return std::none_of(_addons.begin(), _addons.end(),
                        [&](const auto& addon) { return addon->networkClient == retired.get(); });
  });
}

// The reference is taken before the move empties the pointer, and it stays valid if _addons grows,
// because the vector holds pointers. The addon is already in the list when OnCreate runs, so
// lookups made from there can find it. OnCreate comes before RegisterAddon, which gets the
// connection type.
void ClientAPI::Attach(std::unique_ptr<ClientAddon> addon, ClientAddonType type) {
  ClientAddon& attached = *addon;
  _addons.push_back(std::move(addon));
  attached.OnCreate(this, this);
  attached.RegisterAddon(type);
}

// Works in two passes: matches are first moved out of _addons, then unregistered in their order of
// attachment. An addon that changes the list while unregistering therefore can't upset the
// iteration, and lookups no longer find it. The objects are destroyed when removed goes out of
// scope.
void ClientAPI::RemoveIf(const std::function<bool(ClientAddon&)>& match) {
  std::vector<std::unique_ptr<ClientAddon>> removed;
  for (auto it = _addons.begin(); it != _addons.end();) {
    if (match(**it)) {
      removed.push_back(std::move(*it));
      it = _addons.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& addon : removed) addon->UnregisterAddon();
}

void ClientAPI::Register(const std::string& email, const std::string& username, const std::string& password,
                         AuthenticationClientOperations::SuccessCallback onSuccess,
                         AuthenticationClientOperations::RegistrationErrorCallback onError) {
  // The search is by interface: Find uses dynamic_cast, so the addon need not derive from a class
  // known here.
  if (auto* auth = GetMasterServerClientAddon<AuthenticationClientOperations>()) {
    auth->Register(email, username, password, std::move(onSuccess), std::move(onError));
  }
}

void ClientAPI::Login(const std::string& username, const std::string& password,
                      AuthenticationClientOperations::SuccessCallback onSuccess,
                      AuthenticationClientOperations::LoginErrorCallback onError) {
  if (auto* auth = GetMasterServerClientAddon<AuthenticationClientOperations>()) {
    auth->Login(username, password, std::move(onSuccess), std::move(onError));
  }
}

void ClientAPI::LoginAsGuest(AuthenticationClientOperations::SuccessCallback onSuccess,
                             AuthenticationClientOperations::LoginErrorCallback onError) {
  if (auto* auth = GetMasterServerClientAddon<AuthenticationClientOperations>()) {
    auth->LoginAsGuest(std::move(onSuccess), std::move(onError));
  }
}

// defaultValue is passed on for the addon to use. Without such an addon the callback isn't called
// with the default either, so a caller must not wait for it.
void ClientAPI::GetIntProperty(const std::string& name, int defaultValue,
                               PropertyClientOperations::IntCallback callback) {
  if (auto* properties = GetMasterServerClientAddon<PropertyClientOperations>()) {
    properties->GetIntProperty(name, defaultValue, std::move(callback));
  }
}

void ClientAPI::GetStringProperty(const std::string& name, const std::string& defaultValue,
                                  PropertyClientOperations::StringCallback callback) {
  if (auto* properties = GetMasterServerClientAddon<PropertyClientOperations>()) {
    properties->GetStringProperty(name, defaultValue, std::move(callback));
  }
}

void ClientAPI::Ping(GameRoomsClientAddon::PingCallback callback) {
  if (auto* rooms = GetMasterServerClientAddon<GameRoomsClientAddon>()) rooms->Ping(std::move(callback));
}

void ClientAPI::FindGameRooms(const std::vector<Property>& includeProperties,
                              const std::vector<Property>& excludeProperties,
                              GameRoomsClientAddon::FindGameRoomsCallback callback) {
  if (auto* rooms = GetMasterServerClientAddon<GameRoomsClientAddon>()) {
    rooms->FindGameRooms(includeProperties, excludeProperties, std::move(callback));
  }
}

void ClientAPI::CreateGameRoom(const std::string& name, int maxPlayers, const std::string& password,
                               GameRoomsClientAddon::AddressCallback onSuccess,
                               GameRoomsClientAddon::CreateErrorCallback onError) {
  // The empty braces become an empty property list, and the sixth argument selects the other
  // overload.
  CreateGameRoom(name, maxPlayers, password, {}, std::move(onSuccess), std::move(onError));
}

void ClientAPI::CreateGameRoom(const std::string& name, int maxPlayers, const std::string& password,
                               const std::vector<Property>& properties, GameRoomsClientAddon::AddressCallback onSuccess,
                               GameRoomsClientAddon::CreateErrorCallback onError) {
  if (auto* rooms = GetMasterServerClientAddon<GameRoomsClientAddon>()) {
    rooms->CreateGameRoom(name, maxPlayers, password, properties, std::move(onSuccess), std::move(onError));
  }
}

// Asks through the rooms addon and opens no game connection here; a caller goes on to
// JoinGameServer with the address that onSuccess receives.
void ClientAPI::JoinGameRoom(int id, const std::string& password, GameRoomsClientAddon::AddressCallback onSuccess,
                             GameRoomsClientAddon::JoinErrorCallback onError) {
  if (auto* rooms = GetMasterServerClientAddon<GameRoomsClientAddon>()) {
    rooms->JoinGameRoom(id, password, std::move(onSuccess), std::move(onError));
  }
}

// Joining and creating report through separate address callbacks, so the caller can tell which of
// the two happened.
void ClientAPI::PlayNow(const std::string& name, int maxPlayers, const std::vector<Property>& properties,
                        GameRoomsClientAddon::AddressCallback onJoin,
                        GameRoomsClientAddon::AddressCallback onCreateSuccess,
                        GameRoomsClientAddon::CreateErrorCallback onCreateError) {
  if (auto* rooms = GetMasterServerClientAddon<GameRoomsClientAddon>()) {
    rooms->PlayNow(name, maxPlayers, properties, std::move(onJoin), std::move(onCreateSuccess),
                   std::move(onCreateError));
  }
}

} // namespace Corvane

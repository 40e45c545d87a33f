#pragma once
// ClientAPI: the client's one entry point to the servers. It owns the connection to the
// master server and the current game server connection, and the client addons, each
// bound to one of them. The facade's operations find the right addon and forward.
//
//   api.masterServerIp = "127.0.0.1"; api.masterServerPort = 8000;
//   api.Start();                                   // master connection + master addons
//   api.ConnectToMasterServer(onUp, onDown);
//   api.JoinGameServer(ip, port, onUp);            // fresh GameClient + game addons
//
// A game server connection that is replaced or lost is kept (disconnected) as long as an
// addon is still bound to it, so such an addon never points at a destroyed connection:
// its sends are refused by the layer instead.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/client/AuthenticationClientOperations.h"
#include "net/client/GameClient.h"
#include "net/client/PropertyClientOperations.h"
#include "net/core/BaseNetworkClient.h"
#include "net/core/ClientAddon.h"
#include "net/core/PlayerAdmission.h"
#include "net/rooms/GameRoomsClientAddon.h"
#include "net/transport/NetworkLoop.h"

namespace engine {
class Preferences;
}

namespace Corvane {

class ClientAPI : public ClientAddonHost {
 public:
  explicit ClientAPI(NetworkLoop& loop = NetworkLoop::Default());
  ~ClientAPI() override;
  ClientAPI(const ClientAPI&) = delete;
  ClientAPI& operator=(const ClientAPI&) = delete;

  // Deployment settings; no built-in values.
  std::string masterServerIp;
  int masterServerPort = 0;
  // Only false is supported: game servers are joined over a plain connection.
  bool useNetworkManager = false;

  // The start step: the master connection (user name "Anonymous"), then the master addons.
  virtual void Start();
  virtual void SetupDefaultMasterServerClientAddons() {}
  virtual void SetupDefaultGameClientAddons() {}

  void ConnectToMasterServer(std::function<void()> onConnected, std::function<void()> onDisconnected);
  // Drops the current game server connection (disconnecting it if up), makes a new one
  // with the master connection's user name, attaches the game addons and connects.
  void JoinGameServer(const std::string& ip, int port, std::function<void()> onConnected);

  // Null before Start.
  BaseNetworkClient* GetMasterServerClient() const { return _masterServerClient.get(); }
  // Null until a game server is joined, and again once that connection is lost.
  GameClient* GetGameClient() const { return _gameClient.get(); }

  // Attaches an addon (creation step) and registers it on the connection of that type.
  template <class T>
  T& AddAddon(std::unique_ptr<T> addon, ClientAddonType type) {
    T& typed = *addon;
    Attach(std::unique_ptr<ClientAddon>(std::move(addon)), type);
    return typed;
  }
  // Unregisters and removes every attached addon of C++ type T bound to that type.
  template <class T>
  void RemoveAddons(ClientAddonType type) {
    RemoveIf([type](ClientAddon& addon) { return addon.type == type && dynamic_cast<T*>(&addon) != nullptr; });
  }
  // The first attached addon of C++ type T (an addon class or an interface it implements)
  // of that type, in order of attachment; null when there is none.
  template <class T>
  T* GetMasterServerClientAddon() const {
    return Find<T>(ClientAddonType::MasterServer);
  }
  template <class T>
  T* GetGameClientAddon() const {
    return Find<T>(ClientAddonType::Game);
  }
  const std::vector<std::unique_ptr<ClientAddon>>& Addons() const { return _addons; }

  // Forwarding to the master addons; nothing happens (no message, no callback) without one.
  void Register(const std::string& email, const std::string& username, const std::string& password,
                AuthenticationClientOperations::SuccessCallback onSuccess,
                AuthenticationClientOperations::RegistrationErrorCallback onError);
  void Login(const std::string& username, const std::string& password,
             AuthenticationClientOperations::SuccessCallback onSuccess,
             AuthenticationClientOperations::LoginErrorCallback onError);
  void LoginAsGuest(AuthenticationClientOperations::SuccessCallback onSuccess,
                    AuthenticationClientOperations::LoginErrorCallback onError);
  void GetIntProperty(const std::string& name, int defaultValue, PropertyClientOperations::IntCallback callback);
  void GetStringProperty(const std::string& name, const std::string& defaultValue,
                         PropertyClientOperations::StringCallback callback);
  void Ping(GameRoomsClientAddon::PingCallback callback);
  void FindGameRooms(const std::vector<Property>& includeProperties, const std::vector<Property>& excludeProperties,
                     GameRoomsClientAddon::FindGameRoomsCallback callback);
  // Without properties.
  void CreateGameRoom(const std::string& name, int maxPlayers, const std::string& password,
                      GameRoomsClientAddon::AddressCallback onSuccess,
                      GameRoomsClientAddon::CreateErrorCallback onError);
  void CreateGameRoom(const std::string& name, int maxPlayers, const std::string& password,
                      const std::vector<Property>& properties, GameRoomsClientAddon::AddressCallback onSuccess,
                      GameRoomsClientAddon::CreateErrorCallback onError);
  void JoinGameRoom(int id, const std::string& password, GameRoomsClientAddon::AddressCallback onSuccess,
                    GameRoomsClientAddon::JoinErrorCallback onError);
  void PlayNow(const std::string& name, int maxPlayers, const std::vector<Property>& properties,
               GameRoomsClientAddon::AddressCallback onJoin, GameRoomsClientAddon::AddressCallback onCreateSuccess,
               GameRoomsClientAddon::CreateErrorCallback onCreateError);

  // Where the player information reads "AvatarName" and "AvatarIndex" (not owned; null:
  // both missing, so "Guest" and a random index).
  void SetPreferences(const engine::Preferences* preferences) { _preferences = preferences; }
  const engine::Preferences* GetPreferences() const { return _preferences; }

  // ClientAddonHost
  BaseNetworkClient* MasterServerConnection() override { return _masterServerClient.get(); }
  BaseNetworkClient* GameServerConnection() override { return _gameClient.get(); }

  // From GameClient: its connection is gone.
  void OnGameClientLost(GameClient* client);
  // From GameClient: the game server said why it will not seat this player.
  void OnRefusedByGameServer(PlayerRefusal reason) { _refusal = reason; }
  // The reason the last game server gave before it closed the connection, once.
  std::optional<PlayerRefusal> TakeGameServerRefusal() { return std::exchange(_refusal, std::nullopt); }

 protected:
  NetworkLoop& Loop() { return _loop; }

 private:
  template <class T>
  T* Find(ClientAddonType type) const {
    for (const auto& addon : _addons) {
      if (addon->type != type) continue;
      if (auto* typed = dynamic_cast<T*>(addon.get())) return typed;
    }
    return nullptr;
  }
  void Attach(std::unique_ptr<ClientAddon> addon, ClientAddonType type);
  void RemoveIf(const std::function<bool(ClientAddon&)>& match);
  void RetireGameClient();
  void DropUnusedRetiredClients();

  NetworkLoop& _loop;
  const engine::Preferences* _preferences = nullptr;
  // Connections before addons: addons unregister from them while being removed.
  std::unique_ptr<BaseNetworkClient> _masterServerClient;
  std::unique_ptr<GameClient> _gameClient;
  std::optional<PlayerRefusal> _refusal;
  std::vector<std::unique_ptr<GameClient>> _retiredGameClients;
  std::vector<std::unique_ptr<ClientAddon>> _addons;
};

} // namespace Corvane

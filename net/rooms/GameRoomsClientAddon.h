#pragma once
// GameRoomsClientAddon: the client half of rooms, on the master connection: ping, room
// lists, create, join by id and play now. One pending callback per kind: a new request
// replaces it. Create and join callbacks are cleared before they run, one at a time (a
// success clears only the success callback); ping and list callbacks stay and run for
// every answer. No request has a time limit.

#include <functional>
#include <string>
#include <vector>

#include "net/core/ClientAddon.h"
#include "net/core/Property.h"
#include "net/rooms/RoomErrors.h"
#include "net/rooms/SpawnedGameNetwork.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

class GameRoomsClientAddon : public ClientAddon {
 public:
  using PingCallback = std::function<void(int numPlayers)>;
  using FindGameRoomsCallback = std::function<void(const std::vector<SpawnedGameNetwork>& games)>;
  using AddressCallback = std::function<void(const std::string& ip, int port)>;
  using CreateErrorCallback = std::function<void(CreateGameRoomError error)>;
  using JoinErrorCallback = std::function<void(JoinGameRoomError error)>;

  PingCallback pingCallback;
  FindGameRoomsCallback findGameRoomsCallback;
  AddressCallback createGameRoomSuccessCallback;
  CreateErrorCallback createGameRoomErrorCallback;
  AddressCallback joinGameRoomSuccessCallback;
  JoinErrorCallback joinGameRoomErrorCallback;

  void RegisterNetworkHandlers() override;

  virtual void Ping(PingCallback callback);
  virtual void OnResponsePing(NetworkMessage& message);
  virtual void FindGameRooms(const std::vector<Property>& includeProperties,
                             const std::vector<Property>& excludeProperties, FindGameRoomsCallback callback);
  virtual void OnListGamesReceived(NetworkMessage& message);
  virtual void CreateGameRoom(const std::string& name, int maxPlayers, const std::string& password,
                              const std::vector<Property>& properties, AddressCallback successCallback,
                              CreateErrorCallback errorCallback);
  virtual void OnResponseCreateRoom(NetworkMessage& message);
  virtual void JoinGameRoom(int id, const std::string& password, AddressCallback successCallback,
                            JoinErrorCallback errorCallback);
  virtual void OnResponseJoinRoom(NetworkMessage& message);
  virtual void PlayNow(const std::string& name, int maxPlayers, const std::vector<Property>& properties,
                       AddressCallback joinCallback, AddressCallback createSuccessCallback,
                       CreateErrorCallback createErrorCallback);

 private:
  template <class R>
  void Send(std::uint16_t type, const R& record);
  void Send(std::uint16_t type);
};

} // namespace Corvane

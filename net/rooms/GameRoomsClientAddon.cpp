/*
 * Sends room requests to the server and brings each answer back to the callback stored for it. A
 * request method stores its callbacks first and then sends; the handlers set up by
 * RegisterNetworkHandlers decode the answer and call them. Each kind of callback has one slot, so
 * a newer request replaces the callbacks of an earlier one that is still waiting. Ping and list
 * callbacks stay stored after an answer, while create and join callbacks are used up by it.
 */
#include "net/rooms/GameRoomsClientAddon.h"

#include "engine/core/AvatarPreferences.h"
#include "engine/core/Preferences.h"
#include "net/core/BaseNetworkClient.h"
#include "net/core/NetworkProtocols.h"
#include "net/rooms/GameRoomsMessages.h"

namespace Corvane {

using P = GameRoomsNetworkProtocol;

namespace {

// Cleared before it runs, so the callback may store a new one.
template <class Callback, class... Args>
void CallOnce(Callback& stored, Args&&... args) {
  if (!stored) return;
  Callback callback = std::move(stored);
  // A moved-from callback need not be empty, so it is emptied explicitly.
  stored = nullptr;
  callback(std::forward<Args>(args)...);
}

} // namespace

// Without a client the message is dropped silently, and callbacks stored for it simply stay in
// place.
template <class R>
void GameRoomsClientAddon::Send(std::uint16_t msgType, const R& record) {
  if (networkClient && networkClient->client) networkClient->client->Send(msgType, record);
}

void GameRoomsClientAddon::Send(std::uint16_t msgType) {
  if (networkClient && networkClient->client) networkClient->client->Send(msgType);
}

// Needs the client to exist already; without one, no handler is added and this has to be called
// again later.
void GameRoomsClientAddon::RegisterNetworkHandlers() {
  if (!networkClient || !networkClient->client) return;
  AddHandler(P::ResponsePing, [this](NetworkMessage& m) { OnResponsePing(m); });
  AddHandler(P::ResponseFindGameRooms, [this](NetworkMessage& m) { OnListGamesReceived(m); });
  AddHandler(P::ResponseCreateGameRoom, [this](NetworkMessage& m) { OnResponseCreateRoom(m); });
  AddHandler(P::ResponseJoinGameRoom, [this](NetworkMessage& m) { OnResponseJoinRoom(m); });
}

void GameRoomsClientAddon::Ping(PingCallback callback) {
  pingCallback = std::move(callback);
  Send(P::RequestPing);
}

void GameRoomsClientAddon::OnResponsePing(NetworkMessage& message) {
  ResponsePingMessage answer;
  // An answer that cannot be read is dropped without telling the callback; the other handlers here
  // do the same.
  if (!message.Read(answer)) return;
  // Copied: the callback may replace itself.
  if (auto callback = pingCallback) callback(answer.numConnectedPlayers);
}

void GameRoomsClientAddon::FindGameRooms(const std::vector<Property>& includeProperties,
                                         const std::vector<Property>& excludeProperties,
                                         FindGameRoomsCallback callback) {
  findGameRoomsCallback = std::move(callback);
  Send(P::RequestFindGameRooms, RequestFindGameRoomsMessage{includeProperties, excludeProperties});
}

void GameRoomsClientAddon::OnListGamesReceived(NetworkMessage& message) {
  ResponseFindGameRoomsMessage answer;
  if (!message.Read(answer)) return;
  // Called through a copy, since the callback may start a new search and so overwrite its own slot
  // while running.
  if (auto callback = findGameRoomsCallback) callback(answer.games);
}

void GameRoomsClientAddon::CreateGameRoom(const std::string& name, int maxPlayers, const std::string& password,
                                          const std::vector<Property>& properties, AddressCallback successCallback,
                                          CreateErrorCallback errorCallback) {
  createGameRoomSuccessCallback = std::move(successCallback);
  createGameRoomErrorCallback = std::move(errorCallback);
  Send(P::RequestCreateGameRoom, RequestCreateGameRoomMessage{0, name, maxPlayers, password, properties});
}

// Runs one callback of the pair and clears it. The other stays stored until the next request
// replaces it, so a repeated answer of the same kind finds an empty slot and does nothing.
void GameRoomsClientAddon::OnResponseCreateRoom(NetworkMessage& message) {
  ResponseCreateGameRoomMessage answer;
  if (!message.Read(answer)) return;
  if (answer.success) {
    CallOnce(createGameRoomSuccessCallback, answer.ip, static_cast<int>(answer.port));
  } else {
    CallOnce(createGameRoomErrorCallback, answer.error);
  }
}

// The player's name and avatar are read from the preferences at the time of the request, so a
// later change does not reach a join already sent. With no host, the avatar lookups get a null
// pointer.
void GameRoomsClientAddon::JoinGameRoom(int id, const std::string& password, AddressCallback successCallback,
                                        JoinErrorCallback errorCallback) {
  joinGameRoomSuccessCallback = std::move(successCallback);
  joinGameRoomErrorCallback = std::move(errorCallback);
  const engine::Preferences* preferences = _host ? _host->GetPreferences() : nullptr;
  RequestJoinGameRoomMessage request;
  request.id = id;
  request.password = password;
  request.PlayerName = engine::avatar::Name(preferences);
  request.AvatarIndex = engine::avatar::Index(preferences);
  Send(P::RequestJoinGameRoom, request);
}

void GameRoomsClientAddon::OnResponseJoinRoom(NetworkMessage& message) {
  ResponseJoinGameRoomMessage answer;
  if (!message.Read(answer)) return;
  if (answer.success) {
    CallOnce(joinGameRoomSuccessCallback, answer.ip, static_cast<int>(answer.port));
  } else {
    CallOnce(joinGameRoomErrorCallback, answer.error);
  }
}

// Has no answer handler of its own: the outcome arrives as a join or a create response, through
// OnResponseJoinRoom or OnResponseCreateRoom. It therefore shares their slots and replaces
// callbacks still waiting from CreateGameRoom or JoinGameRoom.
void GameRoomsClientAddon::PlayNow(const std::string& name, int maxPlayers, const std::vector<Property>& properties,
                                   AddressCallback joinCallback, AddressCallback createSuccessCallback,
                                   CreateErrorCallback createErrorCallback) {
  createGameRoomSuccessCallback = std::move(createSuccessCallback);
  createGameRoomErrorCallback = std::move(createErrorCallback);
  joinGameRoomSuccessCallback = std::move(joinCallback);
  Send(P::RequestPlayNow, RequestPlayNowMessage{name, maxPlayers, properties});
}

} // namespace Corvane

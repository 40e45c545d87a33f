#pragma once
// BaseNetworkClient: one client connection of the facade with its user name and the
// optional connected / disconnected callbacks.
//
// Construction stores the client and the name, then RegisterHandlers(): Connected (32)
// -> OnConnected() then onConnected; Disconnected (33) -> OnDisconnected() then
// onDisconnected; Error (34) -> OnError(code). The callback is the one set when the
// virtual returns. The disconnected path may destroy this object from inside
// OnDisconnected (the facade drops a lost game connection): then the callback set
// before it runs, and nothing of the object is touched after.
//
// Beside the one callback, owners (the screens) attach handlers to the loss of the
// connection: AttachDisconnected(owner, handler) (again under the same owner replaces it),
// DetachDisconnected(owner). They run after onDisconnected, in the order attached, as
// they were when the loss arrived.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

class BaseNetworkClient {
 public:
  BaseNetworkClient(std::unique_ptr<NetworkClient> client, std::string username);
  virtual ~BaseNetworkClient() = default;
  BaseNetworkClient(const BaseNetworkClient&) = delete;
  BaseNetworkClient& operator=(const BaseNetworkClient&) = delete;

  std::unique_ptr<NetworkClient> client;
  std::string username;
  std::function<void()> onConnected;
  std::function<void()> onDisconnected;

  void AttachDisconnected(const void* owner, std::function<void()> handler);
  void DetachDisconnected(const void* owner);
  bool HasDisconnectedHandler(const void* owner) const;

  virtual void RegisterHandlers();
  virtual void OnConnected() {}
  virtual void OnDisconnected() {}
  virtual void OnError(int /*errorCode*/) {}

 private:
  void HandleConnected(NetworkMessage& message);
  void HandleDisconnected(NetworkMessage& message);
  void HandleError(NetworkMessage& message);

  std::vector<std::pair<const void*, std::function<void()>>> _disconnectedHandlers;
  // Expires with this object; tells a running handler whether it still exists.
  std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

} // namespace Corvane

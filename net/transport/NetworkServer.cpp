/*
 * Serves two kinds of connection from one ServerCore: ENet peers it accepts itself and external
 * connections handed to it through AddExternal. Listen opens the hosts and adds them to the loop,
 * whose events arrive in OnEnetEvent and OnServiced; external traffic enters through OnPacket and
 * OnClosed. Both kinds share _order, which answers lookups and the connection limit, and one
 * registry, through which events reach the handlers. The lists are updated before an event is
 * dispatched, since a handler may look connections up or shut the server down.
 */
#include "net/transport/NetworkServer.h"

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <limits>

#include "engine/core/Debug.h"
#include "net/transport/HandlerRegistry.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/detail/AddressText.h"
#include "net/transport/detail/ConnectionSink.h"
#include "net/transport/detail/EnetConnection.h"
#include "net/transport/detail/EnetHost.h"
#include "net/transport/detail/FrameDispatch.h"
#include "net/transport/detail/LoopCore.h"

namespace Corvane {
namespace detail {

class ServerCore final : public EnetEventSink, public ConnectionSink, public std::enable_shared_from_this<ServerCore> {
 public:
  explicit ServerCore(std::shared_ptr<LoopCore> loop) : _loop(std::move(loop)), _hostId(_loop->NextHostId()) {}
  ~ServerCore() override { Shutdown(); }

  // Starts from a clean state: a server that was already listening drops its peers and gives back
  // its external connections, even if the new address then proves invalid.
  bool Listen(const std::string& address, int port) {
    Shutdown();
    ENetAddress bind{};
    _listenError.clear();
    if (!ResolveEnetAddress(address, port, bind)) {
      _listenError = "the address is not valid";
      engine::Debug::LogErrorFormat("Cannot listen on {0} port {1}: the address is not valid", address, port);
      return false;
    }
    // Cleared so that a value left by some earlier call is not reported as the reason of this
    // bind.
    errno = 0;
    std::vector<ENetHost*> hosts = CreateListeningHosts(bind, config);
    if (hosts.empty()) {
      // The bind's own reason, when the system gave one.
      _listenError = errno != 0 ? std::strerror(errno) : "the port is taken or not allowed";
      engine::Debug::LogErrorFormat("Cannot listen on {0} port {1}: the port is taken or not allowed", address, port);
      return false;
    }
    ENetAddress bound{};
    // With port 0 the system picks a free port, so the socket is asked for the real one; the
    // requested number is kept only if that fails.
    _port = enet_socket_get_address(hosts.front()->socket, &bound) == 0 ? bound.port : port;
    for (ENetHost* host : hosts) {
      _endpoints.push_back(_loop->AddHost(host, weak_from_this()));
      // Kept parallel to _endpoints: _handshakes[e] belongs to _endpoints[e]. It stays empty until
      // the first sweep sizes it.
      _handshakes.emplace_back();
    }
    return true;
  }

  // Ends everything without raising Disconnected. A repeated call finds the lists empty and does
  // nothing.
  void Shutdown() {
    // Handed-over connections go back to their listener.
    for (auto& connection : _external) connection->TakeBack();
    for (auto& connection : _external) Erase(_order, connection);
    _external.clear();
    // Comes after the external part because AddExternal does not require a listening server.
    if (_endpoints.empty()) return;
    for (auto& connection : _enet) {
      Erase(_order, connection);
      if (ENetPeer* peer = connection->Peer()) {
        // The peer holds a raw pointer to the connection, which may be freed once _enet is
        // cleared.
        peer->data = nullptr;
        enet_peer_disconnect_now(peer, 0);
      }
      connection->Detach();
    }
    _enet.clear();
    for (auto& endpoint : _endpoints) _loop->DestroyHost(endpoint);
    _endpoints.clear();
    _handshakes.clear();
    _port = 0;
  }

  bool IsListening() const { return !_endpoints.empty(); }
  int Port() const { return _port; }
  const std::string& ListenError() const { return _listenError; }
  int HostId() const { return _hostId; }

  void OnEnetEvent(ENetEvent& event) override {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        ENetPeer* peer = event.peer;
        ForgetHandshake(peer);
        // Handed-over WebSocket connections take slots too.
        if (IsFull()) {
          peer->data = nullptr;
          enet_peer_disconnect_now(peer, 0);
          break;
        }
        ApplyPeerTimeout(peer, config);
        auto connection = std::make_shared<EnetConnection>(
            _loop->NextConnectionId(), _hostId, peer, [peer] { enet_peer_disconnect_later(peer, 0); }, _loop->Stats(),
            QueuedNoteOf(peer));
        // A raw pointer suffices because _enet owns the connection until the disconnect event or
        // Shutdown clears this field.
        peer->data = connection.get();
        _enet.push_back(connection);
        _order.push_back(connection);
        registry->Dispatch(NetworkMessageType::Connected, connection, {});
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        ENetPacket* packet = event.packet;
        if (auto connection = Find(event.peer)) {
          // A handler may shut the server down.
          DispatchPacket(registry, connection, std::span<const std::uint8_t>(packet->data, packet->dataLength),
                         [this] { return !_endpoints.empty(); });
        }
        enet_packet_destroy(packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        // Looked up before the pointer is cleared, and held so that the handler still gets a valid
        // connection after the lists drop it. A peer that never got a connection ends without an
        // event.
        auto connection = Find(event.peer);
        event.peer->data = nullptr;
        if (!connection) break;
        connection->Detach();
        Erase(_enet, connection);
        Erase(_order, connection);
        registry->Dispatch(NetworkMessageType::Disconnected, connection, {});
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  // Drops peers stuck in the handshake: a flood of connects that never complete would
  // otherwise hold every slot for ENet's own timeout.
  void OnServiced(std::chrono::steady_clock::time_point now) override {
    if (_endpoints.empty() || now < _nextHandshakeSweep) return;
    _nextHandshakeSweep = now + std::chrono::milliseconds(200);
    const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(config.handshakeTimeoutSeconds));
    // Worked out anew by each sweep; it stays false when no peer is in a handshake any more.
    _tracking = false;
    for (std::size_t e = 0; e < _endpoints.size(); ++e) {
      ENetHost* host = _endpoints[e]->host;
      if (!host) continue;
      auto& handshakes = _handshakes[e];
      // One record for each peer slot of the host, with the same index as host->peers.
      handshakes.resize(host->peerCount);
      for (std::size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        Handshake& seen = handshakes[i];
        if (!InHandshake(peer)) {
          seen = {};
          continue;
        }
        // A different connectID means the slot was reused, so the clock starts again. Time counts
        // from the first sweep that saw the handshake: with a limit of 0.5 s and sweeps 200 ms
        // apart, a peer first seen at 0 is dropped at 600 ms.
        if (!seen.tracked || seen.connectId != peer.connectID) {
          seen = {true, peer.connectID, now};
          _tracking = true;
        } else if (now - seen.since >= limit) {
          // A reset raises no event, and none is owed: the connection object is only made when the
          // connect event arrives.
          enet_peer_reset(&peer);
          seen = {};
          ++_droppedHandshakes;
        } else {
          _tracking = true;
        }
      }
    }
    // One line now and then, however many a flood brings.
    if (_droppedHandshakes > 0 && now >= _nextHandshakeReport) {
      engine::Debug::LogWarning("Dropped " + std::to_string(_droppedHandshakes) +
                                " connection(s) that did not complete their handshake in time");
      _droppedHandshakes = 0;
      // Drops within the next ten seconds add up and are logged together.
      _nextHandshakeReport = now + std::chrono::seconds(10);
    }
  }

  // While a handshake is watched, the sweep keeps its period even if ENet itself could sleep.
  double SecondsUntilDue(std::chrono::steady_clock::time_point now) const override {
    // A count not yet logged also keeps the sweeps going, or its line would wait for unrelated
    // traffic.
    if (!_tracking && _droppedHandshakes == 0) return std::numeric_limits<double>::infinity();
    // An overdue sweep would give a negative wait, so it counts as due now.
    return std::max(0.0, std::chrono::duration<double>(_nextHandshakeSweep - now).count());
  }

  // External connections, while they are handed over to this server.
  void OnPacket(const ConnectionPtr& connection, std::span<const std::uint8_t> packet) override {
    // The condition below uses this after handlers have run, and a handler may destroy the server.
    auto self = shared_from_this();
    DispatchPacket(registry, connection, packet, [this, connection] { return IsExternal(connection); });
  }

  void OnClosed(const ConnectionPtr& connection) override { RemoveExternal(connection->ConnectionId()); }

  bool AddExternal(const ConnectionPtr& connection) {
    // An id that is already listed is refused and left as it is, whereas a full server also
    // disconnects the newcomer.
    if (!connection || Find(connection->ConnectionId())) return false;
    if (IsFull()) {
      connection->Disconnect();
      return false;
    }
    // Listed only once the hand-over has succeeded, so a refusal leaves nothing to undo. No
    // Connected event is raised here, unlike for ENet peers.
    if (!connection->HandOver(weak_from_this())) return false;
    _external.push_back(connection);
    _order.push_back(connection);
    return true;
  }

  // Serves both the caller's removal and OnClosed. Whichever comes second finds no entry, so
  // Disconnected is raised once; an unknown id or that of an ENet peer does nothing.
  void RemoveExternal(int connectionId) {
    auto it = std::find_if(_external.begin(), _external.end(),
                           [&](const ConnectionPtr& c) { return c->ConnectionId() == connectionId; });
    if (it == _external.end()) return;
    // Copied first, as erase destroys the list's own pointer.
    const ConnectionPtr connection = *it;
    _external.erase(it);
    Erase(_order, connection);
    connection->TakeBack();
    registry->Dispatch(NetworkMessageType::Disconnected, connection, {});
  }

  ConnectionPtr Find(int connectionId) const {
    for (const auto& connection : _order) {
      if (connection->ConnectionId() == connectionId) return connection;
    }
    return nullptr;
  }

  std::vector<ConnectionPtr> Connections() const { return _order; }

  bool IsFull() const { return static_cast<long long>(_order.size()) >= config.maxConnections; }

  ConnectionConfig config;
  const std::shared_ptr<HandlerRegistry> registry = std::make_shared<HandlerRegistry>();

 private:
  struct Handshake {
    bool tracked = false;
    enet_uint32 connectId = 0;
    std::chrono::steady_clock::time_point since;
  };

  static bool InHandshake(const ENetPeer& peer) {
    switch (peer.state) {
      case ENET_PEER_STATE_CONNECTING:
      case ENET_PEER_STATE_ACKNOWLEDGING_CONNECT:
      case ENET_PEER_STATE_CONNECTION_PENDING:
      case ENET_PEER_STATE_CONNECTION_SUCCEEDED:
        return true;
      default:
        return false;
    }
  }

  // Clears the slot's record once its handshake is complete, so that a later one in the same slot
  // starts with a fresh clock.
  void ForgetHandshake(ENetPeer* peer) {
    for (std::size_t e = 0; e < _endpoints.size(); ++e) {
      const ENetHost* host = _endpoints[e]->host;
      if (!host || peer->host != host) continue;
      // Pointer subtraction is valid only within one array, hence the host check above; a peer at
      // &host->peers[3] gives 3.
      const auto index = static_cast<std::size_t>(peer - host->peers);
      // The records may still be empty if no sweep has run yet.
      if (index < _handshakes[e].size()) _handshakes[e][index] = {};
      return;
    }
  }

  std::shared_ptr<bool> QueuedNoteOf(const ENetPeer* peer) const {
    for (const auto& endpoint : _endpoints) {
      if (endpoint->host == peer->host) return endpoint->queued;
    }
    return nullptr;
  }

  bool IsExternal(const ConnectionPtr& connection) const {
    return std::find(_external.begin(), _external.end(), connection) != _external.end();
  }

  template <class List, class Item>
  static void Erase(List& list, const Item& item) {
    // Keeps the order of the rest and ignores an item that is not listed. The item must not be a
    // reference into the same list, because std::remove moves elements while it compares.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }

  // Each live peer of the host carries its connection.
  static std::shared_ptr<EnetConnection> Find(ENetPeer* peer) {
    // The data is null for a refused peer and for one whose connection has already ended.
    if (!peer || !peer->data) return nullptr;
    return static_cast<EnetConnection*>(peer->data)->shared_from_this();
  }

  std::shared_ptr<LoopCore> _loop;
  int _hostId;
  int _port = 0;
  std::string _listenError;
  // One host, or several on the same port when the connections are more than one ENet
  // host can hold (the system spreads the peers over them by their address).
  std::vector<std::shared_ptr<EnetEndpoint>> _endpoints;
  std::vector<std::shared_ptr<EnetConnection>> _enet;
  std::vector<ConnectionPtr> _external;
  // Both kinds of connection in order of arrival; each entry is also in either _enet or _external,
  // and the two must change together.
  std::vector<ConnectionPtr> _order;
  std::vector<std::vector<Handshake>> _handshakes;
  std::chrono::steady_clock::time_point _nextHandshakeSweep;
  bool _tracking = false;
  std::chrono::steady_clock::time_point _nextHandshakeReport;
  int _droppedHandshakes = 0;
};

} // namespace detail

NetworkServer::NetworkServer(NetworkLoop& loop) : NetworkServer(std::make_shared<detail::ServerCore>(loop.Core())) {}

// The base reads the registry before _core takes over the pointer, as bases are initialised first.
NetworkServer::NetworkServer(std::shared_ptr<detail::ServerCore> core)
    : HandlerHost(core->registry), _core(std::move(core)) {}

// Shut down explicitly, because a running OnPacket can keep the core alive beyond the server
// object.
NetworkServer::~NetworkServer() { _core->Shutdown(); }

void NetworkServer::Configure(const ConnectionConfig& config) { _core->config = config; }
const ConnectionConfig& NetworkServer::Config() const { return _core->config; }
bool NetworkServer::Listen(const std::string& address, int port) { return _core->Listen(address, port); }
void NetworkServer::Shutdown() { _core->Shutdown(); }
bool NetworkServer::IsListening() const { return _core->IsListening(); }
int NetworkServer::Port() const { return _core->Port(); }
std::string NetworkServer::ListenError() const { return _core->ListenError(); }
int NetworkServer::HostId() const { return _core->HostId(); }

std::vector<ConnectionPtr> NetworkServer::Connections() const { return _core->Connections(); }
ConnectionPtr NetworkServer::FindConnection(int connectionId) const { return _core->Find(connectionId); }

bool NetworkServer::SendToConnection(int connectionId, std::uint16_t msgType, const NetworkWriter& payload) {
  // Held for the whole send, independent of the server's lists.
  const ConnectionPtr connection = _core->Find(connectionId);
  if (!connection) {
    engine::Debug::LogErrorFormat("Message {0} not sent: no connection {1} on this server", msgType, connectionId);
    return false;
  }
  return connection->Send(msgType, payload);
}

bool NetworkServer::AddExternalConnection(const ConnectionPtr& connection) { return _core->AddExternal(connection); }
void NetworkServer::RemoveExternalConnection(int connectionId) { _core->RemoveExternal(connectionId); }

} // namespace Corvane

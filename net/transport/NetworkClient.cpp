/*
 * Runs one outgoing ENet connection: NetworkClient forwards to a shared ClientCore, which holds
 * the connection and its loop endpoint and gives the loop, the close callback and posted failures
 * only weak pointers to itself. Connect closes the old connection, starts a new one and leaves the
 * outcome to OnEnetEvent or, when the start fails, to work posted by Fail. The attempt counter
 * moves on with Connect, Close and a lost connection, so a posted failure of an earlier attempt
 * does nothing.
 */
#include "net/transport/NetworkClient.h"

#include "engine/core/Debug.h"
#include "net/transport/HandlerRegistry.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/detail/AddressText.h"
#include "net/transport/detail/EnetConnection.h"
#include "net/transport/detail/EnetHost.h"
#include "net/transport/detail/FrameDispatch.h"
#include "net/transport/detail/LoopCore.h"

namespace Corvane {
namespace detail {

class ClientCore final : public EnetEventSink, public std::enable_shared_from_this<ClientCore> {
 public:
  explicit ClientCore(std::shared_ptr<LoopCore> loop) : _loop(std::move(loop)), _hostId(_loop->NextHostId()) {}
  ~ClientCore() override { Close(); }

  void Connect(const std::string& address, int port) {
    Close();
    // On a new client Close makes _attempt 1 and this makes it 2; a failure posted with 2 is
    // dropped if Disconnect raises the counter to 3 before the next poll.
    const int attempt = ++_attempt;
    ENetAddress remote{};
    if (!ResolveEnetAddress(address, port, remote)) {
      // A connection without a peer still gives the posted events a sender and Connection() a
      // result.
      _connection = MakeConnection(nullptr);
      Fail(attempt, NetworkError::BadAddress);
      return;
    }
    ENetHost* host = CreateEnetHost(nullptr, config);
    ENetPeer* peer = host ? enet_host_connect(host, &remote, EnetChannelCount(config), 0) : nullptr;
    if (!peer) {
      // The host has not been added to the loop yet, so it has to be destroyed here.
      if (host) enet_host_destroy(host);
      _connection = MakeConnection(nullptr);
      Fail(attempt, NetworkError::NoResources);
      return;
    }
    ApplyPeerTimeout(peer, config);
    // Must be set before MakeConnection, which passes the endpoint's queued flag to the
    // connection.
    _endpoint = _loop->AddHost(host, weak_from_this());
    _connection = MakeConnection(peer);
  }

  // Ends the current connection without events; what was queued still goes out.
  void Close() {
    ++_attempt;
    if (_connection) {
      if (ENetPeer* peer = _connection->Peer()) enet_peer_disconnect_later(peer, 0);
      // _connection stays set after this, so Connection() does not turn null and a later Send
      // still goes through the connection's own checks.
      _connection->Detach();
    }
    if (_endpoint) _loop->RetireHost(_endpoint);
    _endpoint.reset();
  }

  bool IsConnected() const { return _connection && _connection->IsConnected(); }
  ConnectionPtr Connection() const { return _connection; }

  void OnEnetEvent(ENetEvent& event) override {
    // Events of a replaced peer end here; ENet leaves a received packet to the receiver, so it
    // would leak if it were not destroyed.
    if (!_connection || event.peer != _connection->Peer()) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      return;
    }
    // A handler may destroy the NetworkClient; this keeps the core and its registry alive until
    // the event is done.
    auto self = shared_from_this();
    const ConnectionPtr connection = _connection;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        registry->Dispatch(NetworkMessageType::Connected, connection, {});
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        // A handler that closes or replaces the connection ends the packet: Close() detaches it.
        DispatchPacket(registry, connection,
                       std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        // Everything is let go before the handler runs, so a Connect from inside it builds a new
        // host that nothing here tears down afterwards.
        _connection->Detach();
        _loop->DestroyHost(_endpoint);
        _endpoint.reset();
        ++_attempt;
        registry->Dispatch(NetworkMessageType::Disconnected, connection, {});
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  ConnectionConfig config;
  const std::shared_ptr<HandlerRegistry> registry = std::make_shared<HandlerRegistry>();

 private:
  std::shared_ptr<EnetConnection> MakeConnection(ENetPeer* peer) {
    // A strong pointer would form a cycle, as the core owns the connection and the connection
    // keeps this callback.
    std::weak_ptr<ClientCore> weak = weak_from_this();
    return std::make_shared<EnetConnection>(
        _loop->NextConnectionId(), _hostId, peer,
        [weak] {
          if (auto core = weak.lock()) core->Close();
        },
        _loop->Stats(), _endpoint ? _endpoint->queued : nullptr);
  }

  // A failed start is reported on a later poll, never inside Connect.
  void Fail(int attempt, NetworkError error) {
    std::weak_ptr<ClientCore> weak = weak_from_this();
    _loop->Post([weak, attempt, error] {
      auto core = weak.lock();
      if (!core || core->_attempt != attempt) return;
      const ConnectionPtr connection = core->_connection;
      ++core->_attempt;
      NetworkWriter payload;
      ErrorMessage message{static_cast<std::int32_t>(error)};
      payload.Record(message);
      core->registry->Dispatch(NetworkMessageType::Error, connection, payload.Data());
      core->registry->Dispatch(NetworkMessageType::Disconnected, connection, {});
    });
  }

  std::shared_ptr<LoopCore> _loop;
  int _hostId;
  int _attempt = 0;
  std::shared_ptr<EnetConnection> _connection;
  std::shared_ptr<EnetEndpoint> _endpoint;
};

} // namespace detail

NetworkClient::NetworkClient(NetworkLoop& loop) : NetworkClient(std::make_shared<detail::ClientCore>(loop.Core())) {}

// The base is initialised before _core, so the registry is read before core is moved from.
NetworkClient::NetworkClient(std::shared_ptr<detail::ClientCore> core)
    : HandlerHost(core->registry), _core(std::move(core)) {}

NetworkClient::~NetworkClient() { _core->Close(); }

void NetworkClient::Configure(const ConnectionConfig& config) { _core->config = config; }
void NetworkClient::Connect(const std::string& address, int port) { _core->Connect(address, port); }
void NetworkClient::Disconnect() { _core->Close(); }
bool NetworkClient::IsConnected() const { return _core->IsConnected(); }
ConnectionPtr NetworkClient::Connection() const { return _core->Connection(); }

bool NetworkClient::Send(std::uint16_t msgType) { return Send(msgType, NetworkWriter()); }

bool NetworkClient::Send(std::uint16_t msgType, const NetworkWriter& payload) {
  if (const ConnectionPtr connection = _core->Connection()) return connection->Send(msgType, payload);
  engine::Debug::LogErrorFormat("Message {0} not sent: the client has never connected", msgType);
  return false;
}

} // namespace Corvane

#pragma once
// NetworkConnection: one peer as seen from a server (an ENet peer, or a WebSocket
// connection handed over to it) or from a client. Handlers get it as the sender of a
// message and answer on it. Held by shared_ptr: a record that keeps a connection after
// it is gone stays safe; sending on it is then refused.
//
// Send writes one frame on channel 0 (reliable, in order). It is refused, with a log
// line and the message lost, when the connection is not up, when the record cannot be
// written or when the frame would exceed MaxFrameBytes (1440).
// ConnectionId() is unique within the process for the connection's lifetime (ids start
// at 1, so 0 and -1 never name a connection).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "net/transport/TransportStats.h"
#include "net/wire/NetworkWriter.h"

namespace Corvane {

namespace detail {
class ConnectionSink;
class ServerCore;
} // namespace detail

// One frame, built and checked once. Sendable when its record could be written and the
// whole frame fits MaxFrameBytes; otherwise Problem() says why, for one log line.
class OutgoingFrame {
 public:
  OutgoingFrame(std::uint16_t msgType, const NetworkWriter& payload);
  template <class R>
  static OutgoingFrame Of(std::uint16_t msgType, const R& record) {
    NetworkWriter writer;
    writer.Record(record);
    return OutgoingFrame(msgType, writer);
  }

  bool Sendable() const { return _problem.empty(); }
  // Empty when sendable; else "its fields cannot be written" or "its frame of N bytes exceeds 1440 bytes".
  const std::string& Problem() const { return _problem; }
  bool TooLarge() const { return _tooLarge; }
  std::uint16_t MsgType() const { return _msgType; }
  const std::vector<std::uint8_t>& Bytes() const { return _bytes; }

 private:
  std::uint16_t _msgType;
  std::vector<std::uint8_t> _bytes;
  std::string _problem;
  bool _tooLarge = false;
};

class NetworkConnection {
 public:
  virtual ~NetworkConnection() = default;
  NetworkConnection(const NetworkConnection&) = delete;
  NetworkConnection& operator=(const NetworkConnection&) = delete;

  int ConnectionId() const { return _connectionId; }
  // Id of the listener or client host the connection belongs to.
  int HostId() const { return _hostId; }
  virtual bool IsConnected() const = 0;
  // Remote address as text ("127.0.0.1"); empty when unknown.
  virtual std::string Address() const = 0;
  // Ends the connection after what was already sent; the owner's Disconnected event follows.
  virtual void Disconnect() = 0;
  // "enet" or "websocket", for counts per transport.
  virtual const char* Transport() const { return "enet"; }
  // How often a quiet ENet connection is checked (pinged); by default twice a second. A
  // link between servers that may sit idle for hours uses a longer one, so that thousands
  // of them do not keep their processes awake; a peer that is gone is then noticed that
  // much later. Nothing for other transports.
  virtual void SetKeepAliveSeconds(double /*seconds*/) {}

  bool Send(std::uint16_t msgType);
  bool Send(std::uint16_t msgType, const NetworkWriter& payload);
  // Sends a frame built once for many connections (a fan-out); refused with a log line when
  // the frame is not sendable or the connection is not up.
  bool Send(const OutgoingFrame& frame);
  template <class R>
  bool Send(std::uint16_t msgType, const R& record) {
    NetworkWriter writer;
    writer.Record(record);
    return Send(msgType, writer);
  }

 protected:
  NetworkConnection(int connectionId, int hostId, std::shared_ptr<TransportStats> stats = {})
      : _connectionId(connectionId), _hostId(hostId), _stats(std::move(stats)) {}
  TransportStats* Stats() const { return _stats.get(); }
  // Queues one whole frame on channel 0; only called with a frame that passed the checks.
  virtual bool SendFrame(std::vector<std::uint8_t> frame) = 0;

  friend class detail::ServerCore;
  // Hand-over of a connection to a server (only WebSocket connections support it).
  virtual bool HandOver(std::weak_ptr<detail::ConnectionSink> /*server*/) { return false; }
  virtual void TakeBack() {}

 public:
  // True the first time only: a fault of this peer's input is logged once, not per packet.
  bool NoteFaultReported() { return !std::exchange(_faultReported, true); }

 private:
  int _connectionId;
  int _hostId;
  std::shared_ptr<TransportStats> _stats;
  bool _faultReported = false;
};

using ConnectionPtr = std::shared_ptr<NetworkConnection>;

} // namespace Corvane

#include "net/transport/detail/LoopCore.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Debug.h"
#include "net/transport/NetworkLoop.h"

namespace Corvane::detail {
namespace {

constexpr auto kRetireGrace = std::chrono::seconds(3);
// Events taken from one host per poll, so that a flood cannot starve the loop.
constexpr int kMaxEventsPerHost = 4096;
// Datagrams ENet reads from its socket in one service call, and how many such calls one
// poll makes at most for a host.
constexpr enet_uint32 kEnetReadBatch = 256;
constexpr int kMaxReadRoundsPerHost = 8192;

// ENet's own timers (resends, pings) are checked only when the host is serviced; a poll
// sleeps no longer than until the earliest of them, plus a little so it is surely due.
constexpr double kEnetDueSlackSeconds = 0.002;
// When something is still queued for sending (a full reliable window), look again soon.
constexpr double kEnetQueuedSeconds = 0.01;
constexpr double kLongestWaitSeconds = 3600;

bool HasLivePeers(const ENetHost* host) {
  for (std::size_t i = 0; i < host->peerCount; ++i) {
    if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) return true;
  }
  return false;
}

} // namespace

LoopCore::LoopCore() : _work(boost::asio::make_work_guard(_io)) {
  static const bool initialized = [] {
    if (enet_initialize() != 0) {
      engine::Debug::LogError("The network library could not be initialised");
      return false;
    }
    return true;
  }();
  (void)initialized;
}

LoopCore::~LoopCore() {
  for (auto& endpoint : std::vector(_hosts)) DestroyHost(endpoint);
}

std::shared_ptr<EnetEndpoint> LoopCore::AddHost(ENetHost* host, std::weak_ptr<EnetEventSink> sink) {
  auto endpoint = std::make_shared<EnetEndpoint>(_io, host);
  endpoint->sink = std::move(sink);
  boost::system::error_code ignored;
  endpoint->watch.assign(host->socket, ignored);
  _hosts.push_back(endpoint);
  return endpoint;
}

void LoopCore::Forget(const std::shared_ptr<EnetEndpoint>& endpoint) {
  _hosts.erase(std::remove(_hosts.begin(), _hosts.end(), endpoint), _hosts.end());
}

void LoopCore::DestroyHost(const std::shared_ptr<EnetEndpoint>& endpoint) {
  if (!endpoint || !endpoint->host) return;
  boost::system::error_code ignored;
  endpoint->watch.cancel(ignored);
  // The socket belongs to ENet; the watch must not close it.
  if (endpoint->watch.is_open()) endpoint->watch.release();
  enet_host_flush(endpoint->host);
  enet_host_destroy(endpoint->host);
  endpoint->host = nullptr;
  endpoint->sink.reset();
  if (endpoint->retired) --_retired;
  endpoint->retired = false;
  Forget(endpoint);
}

void LoopCore::RetireHost(const std::shared_ptr<EnetEndpoint>& endpoint) {
  if (!endpoint || !endpoint->host) return;
  endpoint->sink.reset();
  if (!endpoint->retired) ++_retired;
  endpoint->retired = true;
  endpoint->retireDeadline = std::chrono::steady_clock::now() + kRetireGrace;
  enet_host_flush(endpoint->host);
}

void LoopCore::Arm(const std::shared_ptr<EnetEndpoint>& endpoint) {
  if (endpoint->armed || !endpoint->host || !endpoint->watch.is_open()) return;
  endpoint->armed = true;
  std::weak_ptr<EnetEndpoint> weak = endpoint;
  endpoint->watch.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                             [weak](const boost::system::error_code&) {
                               if (auto alive = weak.lock()) alive->armed = false;
                             });
}

bool LoopCore::ServiceHosts() {
  bool any = false;
  const auto now = std::chrono::steady_clock::now();
  // By index: a handler may add or remove hosts; one may then wait for the next poll.
  for (std::size_t i = 0; i < _hosts.size(); ++i) {
    const std::shared_ptr<EnetEndpoint> endpoint = _hosts[i];
    ENetEvent event;
    int taken = 0;
    for (int rounds = 0; endpoint->host && taken < kMaxEventsPerHost && rounds < kMaxReadRoundsPerHost; ++rounds) {
      const enet_uint32 before = endpoint->host->totalReceivedPackets;
      if (enet_host_service(endpoint->host, &event, 0) <= 0) {
        // ENet reads a batch per call; datagrams without an event (pings, acknowledgements)
        // can fill whole batches, and what stays in the socket would wait for the next
        // arrival to wake the loop. Read on while batches come back full.
        if (endpoint->host && endpoint->host->totalReceivedPackets - before >= kEnetReadBatch) continue;
        break;
      }
      ++taken;
      if (auto sink = endpoint->sink.lock()) {
        sink->OnEnetEvent(event);
      } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        enet_packet_destroy(event.packet);
      }
    }
    if (endpoint->host) {
      if (auto sink = endpoint->sink.lock()) sink->OnServiced(now);
    }
    // Answers leave at once: on loopback the next host may then read them in this same poll.
    if (taken > 0) {
      any = true;
      FlushHosts();
    }
  }
  return any;
}

bool LoopCore::RunPosted() {
  if (_posted.empty()) return false;
  auto batch = std::move(_posted);
  _posted.clear();
  for (auto& fn : batch) fn();
  return true;
}

void LoopCore::ArmAll() {
  for (const auto& endpoint : _hosts) Arm(endpoint);
}

double LoopCore::SecondsUntilEnetDue() const {
  const enet_uint32 now = enet_time_get();
  const auto clock = std::chrono::steady_clock::now();
  double soonest = std::numeric_limits<double>::infinity();
  auto until = [now](enet_uint32 due) {
    const auto left = static_cast<std::int32_t>(due - now);
    return left <= 0 ? 0.0 : left / 1000.0;
  };
  for (const auto& endpoint : _hosts) {
    const ENetHost* host = endpoint->host;
    if (!host) continue;
    if (auto sink = endpoint->sink.lock()) soonest = std::min(soonest, sink->SecondsUntilDue(clock));
    for (std::size_t i = 0; i < host->peerCount; ++i) {
      const ENetPeer& peer = host->peers[i];
      if (peer.state == ENET_PEER_STATE_DISCONNECTED) continue;
      double left;
      if (!enet_list_empty(&peer.acknowledgements)) {
        left = 0;
      } else if (!enet_list_empty(&peer.outgoingCommands)) {
        left = kEnetQueuedSeconds;
      } else if (!enet_list_empty(&peer.sentReliableCommands)) {
        // The resend (or time-out) check of what waits for its acknowledgement.
        left = until(peer.nextTimeout);
      } else if (peer.state == ENET_PEER_STATE_CONNECTED || peer.state == ENET_PEER_STATE_DISCONNECT_LATER) {
        // A quiet peer is pinged once pingInterval has passed without word from it.
        left = until(peer.lastReceiveTime + peer.pingInterval);
      } else {
        left = kEnetQueuedSeconds;
      }
      soonest = std::min(soonest, left);
      if (soonest == 0) return 0;
    }
  }
  return soonest + kEnetDueSlackSeconds;
}

void LoopCore::FlushHosts() {
  for (const auto& endpoint : _hosts) {
    if (endpoint->host) enet_host_flush(endpoint->host);
  }
}

void LoopCore::ReapRetired() {
  if (_retired == 0) return;
  const auto now = std::chrono::steady_clock::now();
  const auto snapshot = _hosts;
  for (const auto& endpoint : snapshot) {
    if (endpoint->retired && (!HasLivePeers(endpoint->host) || now >= endpoint->retireDeadline)) {
      DestroyHost(endpoint);
    }
  }
}

void LoopCore::Poll(double maxWaitSeconds) {
  // Keeps this core alive if a handler destroys the last owner.
  auto self = shared_from_this();
  // What was sent since the last poll goes out before anything is read.
  FlushHosts();
  bool activity = RunPosted();
  activity = ServiceHosts() || activity;
  if (_ioUsed) activity = _io.poll() > 0 || activity;
  if (!activity && maxWaitSeconds > 0) {
    // Never forever: a wait is bounded so that time arithmetic stays finite.
    const double wait = std::min({maxWaitSeconds, SecondsUntilEnetDue(), kLongestWaitSeconds});
    // The ENet sockets are watched only while the loop sleeps.
    ArmAll();
    _io.run_one_for(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wait)));
    ServiceHosts();
    if (_ioUsed) _io.poll();
  }
  FlushHosts();
  ReapRetired();
}

} // namespace Corvane::detail

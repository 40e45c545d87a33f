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

// ENet tells every connected peer the host's bandwidth limits again, at its next throttle
// tick after any peer connects: a listener of thousands of peers would send thousands of
// datagrams (and take their acknowledgements) per connect. A host without limits (both 0,
// as every host here is made) has nothing new to tell: its peers learnt that in their
// handshake.
void SkipUnlimitedBandwidthNotice(ENetHost& host) {
  if (host.incomingBandwidth == 0 && host.outgoingBandwidth == 0) host.recalculateBandwidthLimits = 0;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
  endpoint->dueKnown = false;
}

void LoopCore::Arm(const std::shared_ptr<EnetEndpoint>& endpoint) {
  if (endpoint->armed || !endpoint->host || !endpoint->watch.is_open()) return;
  endpoint->armed = true;
  std::weak_ptr<EnetEndpoint> weak = endpoint;
  std::weak_ptr<LoopCore> core = weak_from_this();
  endpoint->watch.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                             [weak, core](const boost::system::error_code& error) {
                               if (auto self = core.lock()) ++self->_watchesRun;
                               auto alive = weak.lock();
                               if (!alive) return;
                               alive->armed = false;
                               if (!error) alive->readable = true;
                             });
}

bool LoopCore::NeedsService(EnetEndpoint& endpoint, enet_uint32 now, double steadyNow) const {
  if (endpoint.readable || endpoint.backlog || !endpoint.serviced || !endpoint.armed) return true;
  // Within the shortest look-again time: a host whose peers only wait for "soon" is serviced
  // when the loop wakes for it, never skipped again and again.
  return endpoint.host && DueIn(endpoint, now, steadyNow) <= kEnetQueuedSeconds;
}

double LoopCore::DueIn(EnetEndpoint& endpoint, enet_uint32 now, double steadyNow) {
  if (!endpoint.dueKnown) {
    endpoint.dueAt = steadyNow + SecondsUntilDue(*endpoint.host, now);
    endpoint.dueKnown = true;
  }
  return std::max(0.0, endpoint.dueAt - steadyNow);
}

bool LoopCore::ServiceHosts(bool everyHost) {
  bool any = false;
  const auto now = std::chrono::steady_clock::now();
  const enet_uint32 enetNow = enet_time_get();
  const double steadyNow = SteadySeconds();
  // By index: a handler may add or remove hosts; one may then wait for the next poll.
  for (std::size_t i = 0; i < _hosts.size(); ++i) {
    const std::shared_ptr<EnetEndpoint> endpoint = _hosts[i];
    if (!endpoint->host) continue;
    if (!everyHost && !NeedsService(*endpoint, enetNow, steadyNow)) {
      if (auto sink = endpoint->sink.lock()) sink->OnServiced(now);
      continue;
    }
    endpoint->readable = false;
    endpoint->serviced = true;
    endpoint->dueKnown = false;
    ENetEvent event;
    int taken = 0;
    int rounds = 0;
    bool more = true;
    for (; endpoint->host && taken < kMaxEventsPerHost && rounds < kMaxReadRoundsPerHost; ++rounds) {
      const enet_uint32 before = endpoint->host->totalReceivedPackets;
      const int serviced = enet_host_service(endpoint->host, &event, 0);
      SkipUnlimitedBandwidthNotice(*endpoint->host);
      if (serviced <= 0) {
        // ENet reads a batch per call; datagrams without an event (pings, acknowledgements)
        // can fill whole batches, and what stays in the socket would wait for the next
        // arrival to wake the loop. Read on while batches come back full.
        if (endpoint->host && endpoint->host->totalReceivedPackets - before >= kEnetReadBatch) continue;
        more = false;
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
      endpoint->backlog = more;
      // Stopped early: what the service queued (acknowledgements) must not wait for it.
      if (more) enet_host_flush(endpoint->host);
      endpoint->dueKnown = false;
      // Watched again before anything polls the reactor: what arrives from now on is seen.
      Arm(endpoint);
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

double LoopCore::SecondsUntilDue(const ENetHost& host, enet_uint32 now) {
  auto until = [now](enet_uint32 due) {
    const auto left = static_cast<std::int32_t>(due - now);
    return left <= 0 ? 0.0 : left / 1000.0;
  };
  double soonest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < host.peerCount; ++i) {
    const ENetPeer& peer = host.peers[i];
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
  return soonest;
}

double LoopCore::SecondsUntilEnetDue() const {
  const enet_uint32 now = enet_time_get();
  const auto clock = std::chrono::steady_clock::now();
  const double steadyNow = SteadySeconds();
  double soonest = std::numeric_limits<double>::infinity();
  for (const auto& endpoint : _hosts) {
    if (!endpoint->host) continue;
    if (endpoint->backlog) return 0;
    if (auto sink = endpoint->sink.lock()) soonest = std::min(soonest, sink->SecondsUntilDue(clock));
    soonest = std::min(soonest, DueIn(*endpoint, now, steadyNow));
    if (soonest == 0) return 0;
  }
  return soonest + kEnetDueSlackSeconds;
}

void LoopCore::FlushHosts() {
  for (const auto& endpoint : _hosts) {
    if (!endpoint->host || !*endpoint->queued) continue;
    *endpoint->queued = false;
    enet_host_flush(endpoint->host);
    endpoint->dueKnown = false;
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
  // With the watches polled first, the hosts that have something to do are known; a poll
  // that must not block (or that never looks at the io_context) reads every host.
  const bool watched = _ioUsed && maxWaitSeconds > 0;
  if (_ioUsed) activity = PollIo() || activity;
  activity = ServiceHosts(!watched) || activity;
  if (!activity && maxWaitSeconds > 0) {
    // Never forever: a wait is bounded so that time arithmetic stays finite.
    const double wait = std::min({maxWaitSeconds, SecondsUntilEnetDue(), kLongestWaitSeconds});
    ArmAll();
    WaitIo(wait);
    PollIo();
    ServiceHosts(false);
  }
  FlushHosts();
  ReapRetired();
}

void LoopCore::WaitIo(double seconds) {
  const auto duration =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  if (seconds <= 1.0) {
    _io.run_one_for(duration);
    return;
  }
  // run_one_for wakes the process every second to look at the clock; an idle server (a
  // room nobody is in yet, thousands of them) would wake for nothing. A timer of its own
  // lets the wait last; it counts as a watch, not as work.
  std::weak_ptr<LoopCore> core = weak_from_this();
  _wake.expires_after(duration);
  _wake.async_wait([core](const boost::system::error_code&) {
    if (auto self = core.lock()) ++self->_watchesRun;
  });
  _io.run_one();
  // A wait ended by something else: the cancelled timer's handler runs in the next PollIo.
  _wake.cancel();
}

bool LoopCore::PollIo() {
  _watchesRun = 0;
  const std::size_t ran = _io.poll();
  return ran > static_cast<std::size_t>(_watchesRun);
}

} // namespace Corvane::detail

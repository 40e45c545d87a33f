#pragma once
// The shared state behind NetworkLoop: the io_context every socket waits on, the ENet
// hosts it services, and the id counters. Internal to the transports.

#include <enet/enet.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "net/transport/TransportStats.h"

namespace Corvane::detail {

// Receives the events of one ENet host.
class EnetEventSink {
 public:
  virtual ~EnetEventSink() = default;
  virtual void OnEnetEvent(ENetEvent& event) = 0;
  // Once per poll after the host's events: housekeeping of the host's peers.
  virtual void OnServiced(std::chrono::steady_clock::time_point /*now*/) {}
  // Seconds until OnServiced has work of its own again (+inf: none); a sleeping poll
  // wakes for it.
  virtual double SecondsUntilDue(std::chrono::steady_clock::time_point /*now*/) const {
    return std::numeric_limits<double>::infinity();
  }
};

struct EnetEndpoint {
  EnetEndpoint(boost::asio::io_context& io, ENetHost* enetHost) : host(enetHost), watch(io) {}
  ENetHost* host;
  // Wakes the loop when the host's socket is readable.
  boost::asio::posix::stream_descriptor watch;
  bool armed = false;
  // The watch saw the socket readable since the host was last serviced.
  bool readable = false;
  // The last service stopped with more to read; never serviced yet.
  bool backlog = false;
  bool serviced = false;
  // When the host is next due (steady seconds), as last worked out: only a service or a
  // flush of the host changes what its peers wait for, so an idle wake of a loop with
  // thousands of peers walks only the hosts it served.
  bool dueKnown = false;
  double dueAt = 0;
  // Set by whatever queues a command on one of its peers (a send, a disconnect, a new
  // keep-alive): the host is then flushed. A poll flushes no other host, as a flush walks
  // every peer slot.
  std::shared_ptr<bool> queued = std::make_shared<bool>(true);
  std::weak_ptr<EnetEventSink> sink;
  // A retired host is only serviced until its peers have left, then destroyed.
  bool retired = false;
  std::chrono::steady_clock::time_point retireDeadline;
};

class LoopCore : public std::enable_shared_from_this<LoopCore> {
 public:
  LoopCore();
  ~LoopCore();

  // For sockets of their own (WebSocket). Until someone asks for it, a poll that must
  // not block skips the io_context altogether.
  boost::asio::io_context& Io() {
    _ioUsed = true;
    return _io;
  }
  // Runs fn on a later poll.
  void Post(std::function<void()> fn) { _posted.push_back(std::move(fn)); }
  int NextConnectionId() { return ++_lastConnectionId; }
  int NextHostId() { return ++_lastHostId; }
  const std::shared_ptr<TransportStats>& Stats() const { return _stats; }

  std::shared_ptr<EnetEndpoint> AddHost(ENetHost* host, std::weak_ptr<EnetEventSink> sink);
  // Destroys the host now; its peers are dropped.
  void DestroyHost(const std::shared_ptr<EnetEndpoint>& endpoint);
  // Keeps the host serviced, without events, until its peers have gone (what was queued
  // is still delivered) or a few seconds have passed; then destroys it.
  void RetireHost(const std::shared_ptr<EnetEndpoint>& endpoint);

  void Poll(double maxWaitSeconds);

 private:
  // All hosts, or (the watches telling what arrived) only those with something to do.
  bool ServiceHosts(bool everyHost);
  bool NeedsService(EnetEndpoint& endpoint, enet_uint32 now, double steadyNow) const;
  // Seconds until the host is due, from its cached time when still known.
  static double DueIn(EnetEndpoint& endpoint, enet_uint32 now, double steadyNow);
  bool RunPosted();
  void ArmAll();
  void Arm(const std::shared_ptr<EnetEndpoint>& endpoint);
  // How long the ENet hosts may go unserviced: until the earliest resend, ping or
  // time-out check of their peers (+inf without peers).
  double SecondsUntilEnetDue() const;
  // The same for one host (no slack).
  static double SecondsUntilDue(const ENetHost& host, enet_uint32 now);
  // Runs what is ready on the io_context; true when some of it was more than a watch.
  bool PollIo();
  // Waits up to seconds for the first handler of the io_context.
  void WaitIo(double seconds);
  void FlushHosts();
  void ReapRetired();
  void Forget(const std::shared_ptr<EnetEndpoint>& endpoint);

  boost::asio::io_context _io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> _work;
  // Ends a wait longer than a second (the io_context's own timed waits wake every second).
  boost::asio::steady_timer _wake{_io};
  std::vector<std::shared_ptr<EnetEndpoint>> _hosts;
  std::deque<std::function<void()>> _posted;
  bool _ioUsed = false;
  // Watch completions among the io_context's handlers: no work of their own.
  int _watchesRun = 0;
  int _retired = 0;
  int _lastConnectionId = 0;
  int _lastHostId = 0;
  std::shared_ptr<TransportStats> _stats = std::make_shared<TransportStats>();
};

} // namespace Corvane::detail

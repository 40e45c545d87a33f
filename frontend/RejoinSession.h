#pragma once
// Takes a seat back after the game server connection was lost mid-game, or after the program
// was closed: connects to the seat's game server again, presents the seat's token and asks
// for the seat, retrying with backoff (0.5 s doubling up to 4 s, real time) until the give-up
// time has passed. An approved answer opens the table where the game is. A refusal is asked
// again too (the server may not have noticed the old connection's end yet); the give-up time
// ends the session with a reason. While it runs, "Reconnecting…" is what the
// player sees (the overlay of the table, OnlineSession).

#include <chrono>
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "match/SeatTicket.h"

namespace trix {

class TrixClientAPI;

class RejoinSession final : public engine::Component {
 public:
  // approved false: why holds the reason for the player.
  using Done = std::function<void(bool approved, const std::string& why)>;
  static constexpr const char* kObjectName = "RejoinSession";

  // Starts (or restarts) the world's session, on an object kept across scenes.
  static RejoinSession& Begin(engine::World& world, const SeatTicket& ticket, double giveUpSeconds, Done done);
  // The running session of the world, or null.
  static RejoinSession* Running(engine::World& world);

  bool IsActive() const { return _active; }
  void Stop() { _active = false; }

 protected:
  void OnFrame() override;

 private:
  using Clock = std::chrono::steady_clock;
  void Attempt();
  void Finish(bool approved, const std::string& why);

  TrixClientAPI* _api = nullptr;
  SeatTicket _ticket;
  Done _done;
  bool _active = false;
  bool _answered = false;
  bool _refused = false;
  Clock::time_point _giveUpAt;
  Clock::time_point _nextAttemptAt;
  std::chrono::milliseconds _backoff{500};
  int _attempt = 0;
};

} // namespace trix

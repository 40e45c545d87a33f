/*
 * Runs the tries that win a seat back. Begin reuses or creates one kept object, resets its state
 * and makes the first try at once; OnFrame then watches the clock and either tries again or gives
 * up. Each try joins the server first and sends the token from the join callback, and the answer
 * comes back through the addon. Finish closes the session and reports the result.
 */
#include "frontend/RejoinSession.h"

#include "engine/core/Debug.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "frontend/OnlineSession.h"
#include "match/ClientTrixAddon.h"
#include "match/TrixClientAPI.h"
#include "rules/GameConstatnts.h"
#include "table/SceneNames.h"

namespace trix {

namespace {

constexpr std::chrono::seconds kAnswerWait{3};
constexpr std::chrono::milliseconds kLongestBackoff{4000};

} // namespace

RejoinSession* RejoinSession::Running(engine::World& world) {
  engine::SceneObject* object = world.GetScenes().FindObject(kObjectName);
  auto* session = object ? object->GetComponent<RejoinSession>() : nullptr;
  // The object outlives its session, so finding it is not enough.
  return session && session->_active ? session : nullptr;
}

RejoinSession& RejoinSession::Begin(engine::World& world, const SeatTicket& ticket, double giveUpSeconds, Done done) {
  engine::SceneManager& scenes = world.GetScenes();
  engine::SceneObject* object = scenes.FindObject(kObjectName);
  if (!object) {
    object = &scenes.CreateObject(kObjectName);
    object->AddComponent<RejoinSession>();
    scenes.KeepAcrossScenes(*object);
  }
  RejoinSession& session = *object->GetComponent<RejoinSession>();
  session._api = world.GetService<TrixClientAPI>();
  session._ticket = ticket;
  // A restart replaces the earlier callback without calling it.
  session._done = std::move(done);
  session._active = true;
  session._attempt = 0;
  session._refused = false;
  session._backoff = std::chrono::milliseconds(500);
  session._giveUpAt = Clock::now() + std::chrono::milliseconds(static_cast<long long>(giveUpSeconds * 1000));
  engine::Debug::Log("Reconnecting to the game server at " + ticket.host + ":" + std::to_string(ticket.port));
  session.Attempt();
  return session;
}

void RejoinSession::Attempt() {
  // This path calls done before Begin has returned.
  if (!_api) return Finish(false, "the client cannot reach any server");
  ++_attempt;
  _answered = false;
  _nextAttemptAt = Clock::now() + kAnswerWait;
  auto self = GetLifetime();
  const int attempt = _attempt;
  _api->JoinGameServer(_ticket.host, _ticket.port, [this, self, attempt] {
    // The lifetime is tested first because the other tests read members. The number drops late
    // callbacks: one from try 1 is ignored once try 2 has begun.
    if (self.expired() || !_active || attempt != _attempt) return;
    auto* addon = _api->GetGameClientAddon<ClientTrixAddon>();
    if (!addon) return;
    addon->onRejoinAnswer = [this, self, attempt](bool approved) {
      if (self.expired() || !_active || attempt != _attempt) return;
      if (!approved) {
        // The server may not have seen the old connection go yet: asked again after the
        // backoff, until the give-up time.
        _refused = true;
        // _answered stays false, so OnFrame keeps trying.
        return;
      }
      _answered = true;
      engine::World& world = GetWorld();
      OnlineSession::AttachGameServerLoss(world, *_api, kObjectName);
      GameConstatnts::IsNetwork = true;
      Finish(true, "");
      world.GetScenes().LoadScene(kTableScene);
    };
    addon->RejoinWithToken(_ticket.name, _ticket.image, _ticket.seat, _ticket.token);
  });
}

void RejoinSession::OnFrame() {
  if (!_active || _answered) return;
  const Clock::time_point now = Clock::now();
  if (now < _nextAttemptAt) return;
  // Tested only when a try is due, so the end can come late: with a limit of 10 s, tries fall at
  // about 0, 3 and 6.5 s, and the session ends at about 10.5 s.
  if (now >= _giveUpAt) {
    return Finish(false, _refused ? "The game server gave your seat to the computer."
                                  : "The game server could not be reached again in time.");
  }
  // Must come before the new deadline is set, since Attempt writes its own without the backoff.
  Attempt();
  // The next try waits for the answer, then for the backoff.
  _nextAttemptAt = now + kAnswerWait + _backoff;
  _backoff = std::min(_backoff * 2, kLongestBackoff);
}

void RejoinSession::Finish(bool approved, const std::string& why) {
  _active = false;
  engine::Debug::Log(approved ? "Rejoined the game" : "Rejoin failed: " + why);
  // Emptying _done before the call makes it run at most once and lets the callback begin a new
  // session without losing the new one's callback.
  if (Done done = std::exchange(_done, nullptr)) done(approved, why);
}

} // namespace trix

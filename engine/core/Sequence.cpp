/*
 * Runs coroutines as sequences that sleep between frames. Start moves the coroutine into a record
 * and resumes it at once; it then runs until it awaits something. A wait stores the innermost
 * suspended handle in the record and registers a timer or an end-of-frame entry, whose wake-up
 * finds the record by id and calls Resume. Ids are used because a record may be gone by the time
 * its wake-up comes. Resume hands over to Finish once the root is done, an error was recorded or a
 * stop was asked for.
 */
#include "engine/core/Sequence.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/MainLoop.h"

namespace engine {

// Control passes straight from a finished nested sequence to the one awaiting it. A root, or a
// sequence that failed, returns to the resume call in Sequences::Resume instead.
std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> handle) noexcept {
  promise_type& promise = handle.promise();
  // After a failure the parent is not continued, so an error in a nested sequence ends the whole
  // chain.
  if (promise.parent && promise.record && !promise.record->failed) {
    promise.record->current = promise.parent;
    return promise.parent;
  }
  return std::noop_coroutine();
}

// Runs while the exception is being handled, so the bare throw raises it again to read its text.
// The error stops here and does not reach the awaiting parent.
void Sequence::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  Debug::LogError("A sequence ended with an error: " + what);
  if (record) record->failed = true;
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    // The frame held so far is destroyed first, as its handle is about to be overwritten.
    if (_handle) _handle.destroy();
    _handle = std::exchange(other._handle, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (_handle) _handle.destroy();
}

std::coroutine_handle<> Sequence::Awaiter::await_suspend(Handle parent) noexcept {
  detail::SequenceRecord* record = parent.promise().record;
  // The child shares its parent's record, so a wait at any depth registers with the same sequence
  // and wakes the innermost coroutine.
  child.promise().record = record;
  child.promise().parent = parent;
  if (record) record->current = child;
  return child;
}

void WaitSeconds::await_suspend(Sequence::Handle handle) const {
  detail::SequenceRecord* record = handle.promise().record;
  // The record is used without a check, so this wait belongs in a sequence run through
  // Sequences::Start.
  record->current = handle;
  record->runner->WaitFor(*record, seconds);
}

void NextFrame::await_suspend(Sequence::Handle handle) const {
  detail::SequenceRecord* record = handle.promise().record;
  record->current = handle;
  // The due time is the present frame's own time; the frame number that WaitFor passes along is
  // what can hold it back.
  record->runner->WaitFor(*record, 0.0);
}

void EndOfFrame::await_suspend(Sequence::Handle handle) const {
  detail::SequenceRecord* record = handle.promise().record;
  record->current = handle;
  record->runner->WaitEndOfFrame(*record);
}

void WaitUntil::await_suspend(Sequence::Handle handle) const {
  detail::SequenceRecord* record = handle.promise().record;
  record->current = handle;
  // Passes a pointer, so the awaited object must live until the wait ends; a temporary in the
  // co_await expression does, as it is kept in the suspended frame.
  record->runner->WaitPredicate(*record, &predicate);
}

Sequences::Sequences(MainLoop& loop, TimerQueue& timers) : _loop(loop), _timers(timers) {}

Sequences::~Sequences() {
  auto records = std::move(_records);
  for (auto& [id, record] : records) {
    // The timer callbacks hold this object's pointer and must be gone before it is.
    if (record.timer != 0) _timers.Remove(record.timer);
    record.root.destroy();
  }
}

Sequences::Id Sequences::Start(Owner owner, Sequence sequence) {
  if (!sequence.Valid()) return 0;
  Id id = _nextId++;
  // The promises keep a pointer to this record, so _records must be a container whose elements
  // stay in place when others are added or removed.
  detail::SequenceRecord& record = _records.try_emplace(id).first->second;
  record.runner = this;
  record.id = id;
  record.owner = owner;
  record.root = sequence.Release();
  record.current = record.root;
  record.root.promise().record = &record;
  _byOwner[owner].push_back(id);
  // Runs up to the first wait before returning. A sequence without waits has already finished
  // then, and Stop on the returned id gives false.
  Resume(id);
  return id;
}

void Sequences::Resume(Id id) {
  auto it = _records.find(id);
  if (it == _records.end()) return;
  detail::SequenceRecord& record = it->second;
  // Marks the span in which Stop may not destroy the frame: a coroutine that is executing cannot
  // be destroyed, so Stop leaves a request that is honoured below.
  record.running = true;
  record.current.resume();
  record.running = false;
  if (record.root.done() || record.failed || record.stopRequested) Finish(id);
}

// A sequence may ask for its own stop and then still await something; this takes back the timer or
// end-of-frame entry it registered.
void Sequences::CancelWait(detail::SequenceRecord& record) {
  if (record.timer != 0) {
    _timers.Remove(record.timer);
    record.timer = 0;
  }
  if (record.atEndOfFrame) {
    std::erase(_endOfFrame, record.id);
    record.atEndOfFrame = false;
  }
  record.predicate = nullptr;
}

void Sequences::Finish(Id id) {
  auto it = _records.find(id);
  if (it == _records.end()) return;
  // Out of the map but alive until its frame is gone.
  auto node = _records.extract(it);
  detail::SequenceRecord& record = node.mapped();
  CancelWait(record);
  auto owned = _byOwner.find(record.owner);
  if (owned != _byOwner.end()) {
    std::vector<Id>& ids = owned->second;
    if (auto at = std::find(ids.begin(), ids.end(), id); at != ids.end()) ids.erase(at);
  }
  // Destroying the root also destroys every nested sequence it is awaiting.
  record.root.destroy();
}

bool Sequences::Stop(Id id) {
  auto it = _records.find(id);
  if (it == _records.end()) return false;
  if (it->second.running) {
    it->second.stopRequested = true;
  } else {
    Finish(id);
  }
  return true;
}

int Sequences::StopAll(Owner owner) {
  auto owned = _byOwner.find(owner);
  if (owned == _byOwner.end()) return 0;
  // Finished sequences remove their id but leave the owner's list behind, possibly empty.
  if (owned->second.empty()) {
    _byOwner.erase(owned);
    return 0;
  }
  // Works on a copy because Finish erases from the owner's list.
  std::vector<Id> ids(owned->second.begin(), owned->second.end());
  int stopped = 0;
  for (Id id : ids) stopped += Stop(id) ? 1 : 0;
  // Usually the owner is going away: drop its entry (the stops may have changed the map).
  owned = _byOwner.find(owner);
  if (owned != _byOwner.end() && owned->second.empty()) _byOwner.erase(owned);
  return stopped;
}

int Sequences::Count(Owner owner) const {
  auto owned = _byOwner.find(owner);
  if (owned == _byOwner.end()) return 0;
  int count = 0;
  // A sequence already asked to stop no longer counts, although its record exists until it
  // suspends.
  for (Id id : owned->second) count += _records.at(id).stopRequested ? 0 : 1;
  return count;
}

void Sequences::WaitFor(detail::SequenceRecord& record, double seconds) {
  Id id = record.id;
  const Time& time = _loop.GetTime();
  // Due in scaled time: at 10.0, waiting 1.5 gives 11.5. Negative waits count as 0.
  record.timer = _timers.Add(time.time + std::max(0.0, seconds), time.frameCount, [this, id] {
    auto it = _records.find(id);
    if (it == _records.end()) return;
    // The timer has fired, so its id is forgotten before Resume; the sequence may store a new one
    // there.
    it->second.timer = 0;
    Resume(id);
  });
}

void Sequences::WaitPredicate(detail::SequenceRecord& record, const std::function<bool()>* predicate) {
  record.predicate = predicate;
  Id id = record.id;
  const Time& time = _loop.GetTime();
  record.timer = _timers.Add(time.time, time.frameCount, [this, id] {
    auto it = _records.find(id);
    if (it == _records.end()) return;
    it->second.timer = 0;
    const std::function<bool()>* waitingFor = it->second.predicate;
    bool ready = (*waitingFor)();
    // The predicate may have stopped this very sequence.
    it = _records.find(id);
    if (it == _records.end()) return;
    if (ready) {
      it->second.predicate = nullptr;
      Resume(id);
    } else {
      // Still false: a new timer is added, and the predicate is asked again when that one runs.
      WaitPredicate(it->second, waitingFor);
    }
  });
}

void Sequences::WaitEndOfFrame(detail::SequenceRecord& record) {
  record.atEndOfFrame = true;
  _endOfFrame.push_back(record.id);
}

void Sequences::RunEndOfFrame() {
  // Sequences that wait for the end of the frame again from here wait for the next frame's end.
  std::vector<Id> waiting = std::move(_endOfFrame);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before sequences
  // add to it again.
  _endOfFrame.clear();
  for (Id id : waiting) {
    auto it = _records.find(id);
    // A sequence resumed earlier in this loop may have stopped a later one; its id is still in the
    // local list, so it is checked again here.
    if (it == _records.end() || !it->second.atEndOfFrame) continue;
    // Cleared before Resume, because the sequence may wait for the end of a frame again and set it
    // anew.
    it->second.atEndOfFrame = false;
    Resume(id);
  }
}

} // namespace engine

#pragma once
// Whether a server is ready for work and whether it is draining: each part of the
// server (the role, its addons) adds the checks it knows, so the server core names none
// of them. A readiness check gives the reason it is not ready, or nothing; drain work
// says whether something must still finish before a draining process may end.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Corvane {

class ServerHealth {
 public:
  using ReadinessCheck = std::function<std::optional<std::string>()>;
  using DrainWork = std::function<bool()>;

  void AddReadinessCheck(ReadinessCheck check) { _checks.push_back(std::move(check)); }
  // The first reason not to take work ("draining" while draining), or nothing when ready.
  std::optional<std::string> NotReadyReason() const;

  void AddDrainWork(DrainWork busy) { _work.push_back(std::move(busy)); }
  // True while some part still has work to finish.
  bool DrainBusy() const;

  void SetDraining() { _draining = true; }
  bool IsDraining() const { return _draining; }

 private:
  std::vector<ReadinessCheck> _checks;
  std::vector<DrainWork> _work;
  bool _draining = false;
};

} // namespace Corvane

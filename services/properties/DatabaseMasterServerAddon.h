#pragma once
// Answers a logged-in connection's property reads from the account database.
// The answer is always a value: the stored one or the default the request carried.

#include "net/core/ServerAddon.h"
#include "net/transport/NetworkMessage.h"
#include "services/database/LifeToken.h"

namespace trix {

class DatabaseMasterServerAddon : public Corvane::ServerAddon {
 public:
  void RegisterNetworkHandlers() override;
  void UnregisterNetworkHandlers() override;

  virtual void OnRequestIntProperty(Corvane::NetworkMessage& message);
  virtual void OnRequestStringProperty(Corvane::NetworkMessage& message);

 protected:
  // Guests have no account: they get the default, never the values of an
  // account that happens to bear the shared guest name.
  bool IsGuest(const Corvane::ConnectionPtr& connection) const;

 private:
  template <class F>
  auto Guarded(F f) const {
    return _life.Guard(std::move(f));
  }
  // Answers may come after a back end on worker threads has finished.
  LifeToken _life;
};

} // namespace trix

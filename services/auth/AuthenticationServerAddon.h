#pragma once
// Registration, login and guest entry on the master server. A successful login
// or guest entry gives the connection its player entry, which the other master
// services rely on (properties, chat, the player count).

#include <set>
#include <string>

#include "net/core/ServerAddon.h"
#include "net/roles/MasterServerSettings.h"
#include "net/transport/NetworkMessage.h"
#include "services/auth/AuthenticationMessages.h"

namespace trix {

class AuthenticationServerAddon : public Corvane::ServerAddon {
 public:
  // The master server settings the admission test reads.
  struct Settings {
    bool allowGuests = true;
    bool playerLimit = false;
    int maxPlayers = 0;
    std::string guestName;

    static Settings From(const Corvane::MasterServerSettings& master);
  };

  AuthenticationServerAddon() = default;
  explicit AuthenticationServerAddon(Settings settings) : settings(std::move(settings)) {}

  Settings settings;

  void RegisterNetworkHandlers() override;
  void UnregisterNetworkHandlers() override;
  void OnDisconnectedFromBaseServer(const Corvane::ConnectionPtr& connection) override;

  virtual void OnPlayerLoginRequested(Corvane::NetworkMessage& message);
  // The admission test, before the database is asked; a derived server may change the rules.
  virtual ResponsePlayerLoginMessage IsJoinAllowed(const RequestPlayerLoginMessage& request);
  virtual void OnPlayerRegistrationRequested(Corvane::NetworkMessage& message);

  // True when the connection's player entry came from guest entry.
  bool IsGuest(const Corvane::ConnectionPtr& connection) const;

 protected:
  // Gives the connection its player entry under name. A connection that logs in
  // again keeps one entry, renamed: a second entry would outlive the connection
  // (only one is removed when it closes) and lock that name out.
  void Admit(const Corvane::ConnectionPtr& connection, const std::string& name, bool guest);

 private:
  std::set<Corvane::ConnectionPtr> _guests;
};

} // namespace trix

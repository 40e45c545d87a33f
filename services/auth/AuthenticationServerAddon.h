#pragma once
// Registration, login and guest entry on the master server. A successful login
// or guest entry gives the connection its player entry, which the other master
// services rely on (properties, chat, the player count).
//
// Under load: each connection has at most one login and one registration in flight
// (a later request of the same kind is dropped until the answer); requests that cost a
// password derivation are limited per remote address; the derivations run on a small
// pool of worker threads and their results come back to the loop, which keeps serving
// meanwhile. An entry is made only once its answer has been sent.

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "net/core/ServerAddon.h"
#include "net/roles/MasterServerSettings.h"
#include "net/transport/NetworkMessage.h"
#include "services/auth/AddressRateLimit.h"
#include "services/auth/AuthenticationMessages.h"
#include "services/crypto/PasswordHashPool.h"
#include "services/database/IDatabaseProvider.h"
#include "services/database/LifeToken.h"

namespace trix {

class AuthenticationServerAddon : public Corvane::ServerAddon {
 public:
  // The master server settings the addon reads.
  struct Settings {
    Settings() = default;
    Settings(bool guests, bool limit, int max, std::string guest)
        : allowGuests(guests), playerLimit(limit), maxPlayers(max), guestName(std::move(guest)) {}

    bool allowGuests = true;
    bool playerLimit = false;
    int maxPlayers = 0;
    std::string guestName;
    // Password derivations off the loop; 0 derives on the loop.
    int hashWorkers = 2;
    AddressRateLimit::Settings rateLimit;

    static Settings From(const Corvane::MasterServerSettings& master);
  };

  AuthenticationServerAddon() = default;
  explicit AuthenticationServerAddon(Settings settings) : settings(std::move(settings)) {}
  ~AuthenticationServerAddon() override;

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
  struct LoginJob;
  struct RegistrationJob;

  PasswordHashPool& Pool();
  // Sends the answer; true when it left, the only case in which a player entry is made.
  bool AnswerLogin(const Corvane::ConnectionPtr& connection, const ResponsePlayerLoginMessage& response);
  void RefuseLogin(const Corvane::ConnectionPtr& connection, LoginError error);
  // A DatabaseConnectionError fromDatabase is also logged.
  void AnswerRegistration(const Corvane::ConnectionPtr& connection, std::optional<RegistrationError> error,
                          bool fromDatabase = true);
  void RefuseStoredPassword(const Corvane::ConnectionPtr& connection, LoginError error);
  void OnStoredPassword(const Corvane::ConnectionPtr& connection, const RequestPlayerLoginMessage& request,
                        IDatabaseProvider::StoredPassword found);
  void FinishLogin(const std::shared_ptr<LoginJob>& job);
  void FinishRegistration(const std::shared_ptr<RegistrationJob>& job);
  void EndRegistration(const Corvane::ConnectionPtr& connection, std::optional<RegistrationError> error);

  template <class F>
  auto Guarded(F f) const {
    return _life.Guard(std::move(f));
  }

  std::set<Corvane::ConnectionPtr> _guests;
  std::set<Corvane::ConnectionPtr> _loginsInFlight;
  std::set<Corvane::ConnectionPtr> _registrationsInFlight;
  AddressRateLimit _rateLimit{settings.rateLimit};
  LifeToken _life;
  // Last: destroyed first, so no completion runs on a half-destroyed addon.
  std::unique_ptr<PasswordHashPool> _pool;
};

} // namespace trix

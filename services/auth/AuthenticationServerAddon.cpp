#include "services/auth/AuthenticationServerAddon.h"

#include <algorithm>
#include <optional>

#include "engine/core/Debug.h"
#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "services/auth/AccountNames.h"
#include "services/crypto/CryptoUtils.h"
#include "services/database/DatabaseService.h"

namespace trix {

using Corvane::AuthenticationNetworkProtocol;
using Corvane::ConnectionPtr;
using Corvane::LogLevel;
using Corvane::NetworkMessage;

// What a derivation needs and gives; handed to a worker and back, touched by one thread at a time.
struct AuthenticationServerAddon::LoginJob {
  ConnectionPtr connection;
  RequestPlayerLoginMessage request;
  std::string stored;
  CryptoUtils::PasswordCheck check = CryptoUtils::PasswordCheck::Unreadable;
  // Of a look-up made off the loop too.
  IDatabaseProvider::StoredPassword found;
};

struct AuthenticationServerAddon::RegistrationJob {
  ConnectionPtr connection;
  RequestPlayerRegistrationMessage request;
  std::optional<std::string> stored;
};

AuthenticationServerAddon::Settings AuthenticationServerAddon::Settings::From(
    const Corvane::MasterServerSettings& master) {
  Settings settings(master.allowGuests, master.playerLimit, master.maxPlayers, master.guestName);
  settings.hashWorkers = master.hashWorkers;
  settings.rateLimit = {master.authRequestsPerMinute, master.authBurst, master.authRateLimitLoopback};
  return settings;
}

AuthenticationServerAddon::~AuthenticationServerAddon() = default;

PasswordHashPool& AuthenticationServerAddon::Pool() {
  if (!_pool) {
    _pool = std::make_unique<PasswordHashPool>(std::clamp(settings.hashWorkers, 0, 64),
                                               baseServer->Loop().MakeRemotePost());
    _rateLimit = AddressRateLimit(settings.rateLimit);
  }
  return *_pool;
}

namespace {

const char* LoginOutcome(LoginError error) {
  switch (error) {
    case LoginError::DatabaseConnectionError:
      return "database_error";
    case LoginError::MissingUsername:
      return "missing_username";
    case LoginError::MissingPassword:
      return "missing_password";
    case LoginError::NonexistingUser:
      return "nonexisting_user";
    case LoginError::InvalidCredentials:
      return "invalid_credentials";
    case LoginError::ServerFull:
      return "server_full";
    case LoginError::AuthenticationRequired:
      return "authentication_required";
    case LoginError::UserAlreadyLoggedIn:
      return "already_logged_in";
  }
  return "other";
}

const char* RegistrationOutcome(std::optional<RegistrationError> error) {
  if (!error) return "success";
  switch (*error) {
    case RegistrationError::DatabaseConnectionError:
      return "database_error";
    case RegistrationError::MissingEmailAddress:
      return "bad_email";
    case RegistrationError::MissingUsername:
      return "bad_username";
    case RegistrationError::MissingPassword:
      return "missing_password";
    case RegistrationError::AlreadyExistingEmailAddress:
      return "email_taken";
    case RegistrationError::AlreadyExistingUsername:
      return "username_taken";
  }
  return "other";
}

constexpr const char* kLogins = "trix_logins_total";
constexpr const char* kLoginsHelp = "Login answers, by outcome (guest entries are outcome guest).";
constexpr const char* kRegistrations = "trix_registrations_total";
constexpr const char* kRegistrationsHelp = "Registration answers, by outcome.";

} // namespace

void AuthenticationServerAddon::OnCreate(Corvane::BaseServer& server) {
  ServerAddon::OnCreate(server);
  Corvane::MetricsRegistry& metrics = server.Metrics();
  for (const char* outcome : {"success", "guest", "invalid_credentials", "server_full"}) {
    metrics.AddCounter(kLogins, kLoginsHelp, {{"outcome", outcome}});
  }
  for (const char* outcome : {"success", "username_taken"}) {
    metrics.AddCounter(kRegistrations, kRegistrationsHelp, {{"outcome", outcome}});
  }
  _rateLimited = &metrics.AddCounter("trix_auth_rate_limited_total",
                                     "Logins and registrations refused by the per-address rate limit.");
  // A draining master ends once the derivations in hand have answered and been stored.
  server.Health().AddDrainWork([this] { return !_loginsInFlight.empty() || !_registrationsInFlight.empty(); });
}

void AuthenticationServerAddon::CountLogin(const ResponsePlayerLoginMessage& response, bool guest) {
  const char* outcome = !response.success ? LoginOutcome(response.error) : guest ? "guest" : "success";
  baseServer->Metrics().AddCounter(kLogins, kLoginsHelp, {{"outcome", outcome}}).Inc();
}

void AuthenticationServerAddon::CountRegistration(std::optional<RegistrationError> error) {
  baseServer->Metrics().AddCounter(kRegistrations, kRegistrationsHelp, {{"outcome", RegistrationOutcome(error)}}).Inc();
}

void AuthenticationServerAddon::RegisterNetworkHandlers() {
  AddHandler(AuthenticationNetworkProtocol::RequestPlayerLogin,
             [this](NetworkMessage& m) { OnPlayerLoginRequested(m); });
  AddHandler(AuthenticationNetworkProtocol::RequestPlayerRegistration,
             [this](NetworkMessage& m) { OnPlayerRegistrationRequested(m); });
}

void AuthenticationServerAddon::OnDisconnectedFromBaseServer(const ConnectionPtr& connection) {
  _guests.erase(connection);
  _loginsInFlight.erase(connection);
  _registrationsInFlight.erase(connection);
}

bool AuthenticationServerAddon::IsGuest(const ConnectionPtr& connection) const {
  return _guests.count(connection) != 0;
}

ResponsePlayerLoginMessage AuthenticationServerAddon::IsJoinAllowed(const RequestPlayerLoginMessage& request) {
  ResponsePlayerLoginMessage response;
  const auto& players = baseServer->players;
  auto refuse = [&](LoginError error) {
    response.success = false;
    response.error = error;
    return response;
  };
  if (!request.isAnonymous &&
      std::any_of(players.begin(), players.end(), [&](const auto& p) { return p.name == request.username; }))
    return refuse(LoginError::UserAlreadyLoggedIn);
  if (settings.playerLimit && static_cast<long long>(players.size()) >= settings.maxPlayers)
    return refuse(LoginError::ServerFull);
  if (request.isAnonymous && !settings.allowGuests) return refuse(LoginError::AuthenticationRequired);
  response.success = true;
  response.error = static_cast<LoginError>(0);
  return response;
}

void AuthenticationServerAddon::Admit(const ConnectionPtr& connection, const std::string& name, bool guest) {
  baseServer->Log(LogLevel::Verbose, std::string(guest ? "A guest entered as " : "Player ") + name +
                                         (guest ? "" : " logged in") + " (connection " +
                                         std::to_string(connection->ConnectionId()) + ", IP address " +
                                         connection->Address() + ")");
  if (Corvane::Player* existing = baseServer->FindPlayer(connection))
    existing->name = name;
  else
    baseServer->players.push_back(Corvane::Player{connection, name});
  if (guest)
    _guests.insert(connection);
  else
    _guests.erase(connection);
}

bool AuthenticationServerAddon::AnswerLogin(const ConnectionPtr& connection, const ResponsePlayerLoginMessage& response,
                                            bool guest) {
  const auto frame = Corvane::OutgoingFrame::Of(AuthenticationNetworkProtocol::ResponsePlayerLogin, response);
  if (!frame.Sendable() && response.success) {
    // Only a name stored before names were limited can be too long for its answer; the
    // client must still hear something.
    baseServer->Log(LogLevel::Warning, "A login was refused: the answer for its name does not fit a message");
    RefuseLogin(connection, LoginError::InvalidCredentials);
    return false;
  }
  CountLogin(response, guest);
  return connection->Send(frame);
}

void AuthenticationServerAddon::RefuseLogin(const ConnectionPtr& connection, LoginError error) {
  ResponsePlayerLoginMessage response;
  response.success = false;
  response.error = error;
  AnswerLogin(connection, response);
}

void AuthenticationServerAddon::AnswerRegistration(const ConnectionPtr& connection,
                                                   std::optional<RegistrationError> error, bool fromDatabase) {
  ResponsePlayerRegistrationMessage response;
  response.success = !error;
  response.error = error.value_or(static_cast<RegistrationError>(0));
  CountRegistration(error);
  connection->Send(AuthenticationNetworkProtocol::ResponsePlayerRegistration, response);
  // The store's health is logged once per change, with its location and the reason.
  if (fromDatabase) DatabaseService::ReportOutcome(error == RegistrationError::DatabaseConnectionError);
}

void AuthenticationServerAddon::OnPlayerLoginRequested(NetworkMessage& message) {
  RequestPlayerLoginMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  // One at a time per connection: a packet full of logins costs one derivation.
  if (_loginsInFlight.count(connection) != 0) return;
  // A draining master takes no new players.
  if (baseServer->Health().IsDraining()) return RefuseLogin(connection, LoginError::ServerFull);
  ResponsePlayerLoginMessage response = IsJoinAllowed(request);
  if (!response.success) {
    response.username.clear();
    AnswerLogin(connection, response);
    return;
  }
  if (request.isAnonymous) {
    // A guest that names itself (its avatar name) is shown by that name, told apart from
    // the players present; one that does not shares the guests' name.
    std::string name = settings.guestName;
    if (!request.username.empty()) {
      const auto& players = baseServer->players;
      name = AccountNames::GuestDisplayName(request.username, settings.guestName, [&](const std::string& candidate) {
        return std::any_of(players.begin(), players.end(),
                           [&](const auto& p) { return p.name == candidate && p.connection != connection; });
      });
    }
    response.username = name;
    if (AnswerLogin(connection, response, true)) Admit(connection, name, true);
    return;
  }
  Pool(); // also sets up the rate limit
  // Refused, not dropped: a player behind a busy shared address should hear why.
  if (!_rateLimit.Allow(connection->Address())) {
    if (_rateLimited) _rateLimited->Inc();
    return RefuseLogin(connection, LoginError::ServerFull);
  }
  IDatabaseProvider* database = DatabaseService::Database();
  if (!database) return RefuseStoredPassword(connection, LoginError::DatabaseConnectionError);
  _loginsInFlight.insert(connection);
  // A store that can be read off the loop is, with the comparison, on a password worker.
  if (auto offLoop = database->FindStoredPasswordWork(request.username, request.password)) {
    auto job =
        std::make_shared<LoginJob>(LoginJob{connection, request, {}, CryptoUtils::PasswordCheck::Unreadable, {}});
    Pool().Run(
        [job, work = std::move(offLoop->work)] {
          job->found = work();
          if (!job->found.error) job->check = CryptoUtils::ComparePassword(job->request.password, job->found.stored);
        },
        [this, job, database, finish = std::move(offLoop->finish)] {
          // The provider it came from, if it is still the one in use.
          if (finish && DatabaseService::Database() == database) finish(job->found);
          if (_loginsInFlight.count(job->connection) == 0) return;
          if (job->found.error) {
            _loginsInFlight.erase(job->connection);
            if (job->connection->IsConnected()) RefuseStoredPassword(job->connection, *job->found.error);
            return;
          }
          DatabaseService::ReportOutcome(false);
          FinishLogin(job);
        });
    return;
  }
  database->FindStoredPassword(request.username, request.password,
                               Guarded([this, connection, request](IDatabaseProvider::StoredPassword found) {
                                 OnStoredPassword(connection, request, std::move(found));
                               }));
}

void AuthenticationServerAddon::RefuseStoredPassword(const ConnectionPtr& connection, LoginError error) {
  RefuseLogin(connection, error);
  // The store's health is logged once per change, with its location and the reason.
  DatabaseService::ReportOutcome(error == LoginError::DatabaseConnectionError);
}

void AuthenticationServerAddon::OnStoredPassword(const ConnectionPtr& connection,
                                                 const RequestPlayerLoginMessage& request,
                                                 IDatabaseProvider::StoredPassword found) {
  if (_loginsInFlight.count(connection) == 0) return;
  if (!connection->IsConnected()) {
    _loginsInFlight.erase(connection);
    return;
  }
  if (found.error) {
    _loginsInFlight.erase(connection);
    return RefuseStoredPassword(connection, *found.error);
  }
  DatabaseService::ReportOutcome(false);
  auto job = std::make_shared<LoginJob>(
      LoginJob{connection, request, std::move(found.stored), CryptoUtils::PasswordCheck::Unreadable, {}});
  Pool().Run([job] { job->check = CryptoUtils::ComparePassword(job->request.password, job->stored); },
             [this, job] { FinishLogin(job); });
}

void AuthenticationServerAddon::FinishLogin(const std::shared_ptr<LoginJob>& job) {
  const ConnectionPtr& connection = job->connection;
  if (_loginsInFlight.erase(connection) == 0 || !connection->IsConnected()) return;
  switch (job->check) {
    case CryptoUtils::PasswordCheck::NotEqual:
      return RefuseLogin(connection, LoginError::InvalidCredentials);
    case CryptoUtils::PasswordCheck::Unreadable:
      engine::Debug::LogError(
          "Account database: login failed: the stored password of the account is not in the "
          "stored form");
      baseServer->Log(LogLevel::Error,
                      "A login failed: the stored password of " + job->request.username + " is not in the stored form");
      return RefuseLogin(connection, LoginError::DatabaseConnectionError);
    case CryptoUtils::PasswordCheck::Equal:
      break;
  }
  // Another connection may have logged in under this name, or filled the server, meanwhile.
  ResponsePlayerLoginMessage response = IsJoinAllowed(job->request);
  if (!response.success) return RefuseLogin(connection, response.error);
  response.username = job->request.username; // as the client typed it
  if (AnswerLogin(connection, response)) Admit(connection, job->request.username, false);
}

void AuthenticationServerAddon::OnPlayerRegistrationRequested(NetworkMessage& message) {
  RequestPlayerRegistrationMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  if (_registrationsInFlight.count(connection) != 0) return;
  if (baseServer->Health().IsDraining())
    return AnswerRegistration(connection, RegistrationError::DatabaseConnectionError, false);
  if (const auto refused =
          AccountNames::CheckRegistration(request.email, request.username, request.password, settings.guestName))
    return AnswerRegistration(connection, refused);
  Pool(); // also sets up the rate limit
  // The nearest answer the client knows; not a database fault, so nothing is logged.
  if (!_rateLimit.Allow(connection->Address())) {
    if (_rateLimited) _rateLimited->Inc();
    return AnswerRegistration(connection, RegistrationError::DatabaseConnectionError, false);
  }
  IDatabaseProvider* database = DatabaseService::Database();
  if (!database) return AnswerRegistration(connection, RegistrationError::DatabaseConnectionError);
  _registrationsInFlight.insert(connection);
  database->CheckNewAccount(
      request.email, request.username, request.password,
      Guarded([this, connection, request](std::optional<RegistrationError> refused) {
        if (refused) return EndRegistration(connection, refused);
        auto job = std::make_shared<RegistrationJob>(RegistrationJob{connection, request, std::nullopt});
        Pool().Run([job] { job->stored = CryptoUtils::GenerateCombinedSaltAndHash(job->request.password); },
                   [this, job] { FinishRegistration(job); });
      }));
}

void AuthenticationServerAddon::FinishRegistration(const std::shared_ptr<RegistrationJob>& job) {
  IDatabaseProvider* database = DatabaseService::Database();
  if (!job->stored || !database) {
    engine::Debug::LogError("Account database: registration failed: the password could not be hashed");
    return EndRegistration(job->connection, RegistrationError::DatabaseConnectionError);
  }
  // Stored even when the client has gone: it asked, and its next login will find it.
  database->InsertAccount(job->request.email, job->request.username, *job->stored,
                          Guarded([this, connection = job->connection,
                                   username = job->request.username](std::optional<RegistrationError> error) {
                            if (!error) {
                              baseServer->Log(LogLevel::Verbose, "Account " + username + " registered (connection " +
                                                                     std::to_string(connection->ConnectionId()) + ")");
                            }
                            EndRegistration(connection, error);
                          }));
}

void AuthenticationServerAddon::EndRegistration(const ConnectionPtr& connection,
                                                std::optional<RegistrationError> error) {
  _registrationsInFlight.erase(connection);
  if (connection->IsConnected()) AnswerRegistration(connection, error);
}

} // namespace trix

/*
 * Answers login, guest and registration requests and moves the password derivations to a worker
 * pool. A named login passes from OnPlayerLoginRequested through the database lookup,
 * OnStoredPassword and a pool job to FinishLogin, which makes the player entry; a guest gets its
 * entry at once. A registration passes through a database check, a pool job and FinishRegistration
 * to EndRegistration, which answers. The in-flight sets tie these steps together: a connection is
 * marked before its first database call and unmarked when the request ends or the connection
 * closes.
 */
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
  // Starts as Unreadable, so a job whose check was not filled in is refused, not admitted.
  CryptoUtils::PasswordCheck check = CryptoUtils::PasswordCheck::Unreadable;
};

struct AuthenticationServerAddon::RegistrationJob {
  ConnectionPtr connection;
  RequestPlayerRegistrationMessage request;
  // Empty until the worker fills it, and still empty when hashing failed; FinishRegistration tests
  // for that.
  std::optional<std::string> stored;
};

AuthenticationServerAddon::Settings AuthenticationServerAddon::Settings::From(
    const Corvane::MasterServerSettings& master) {
  Settings settings(master.allowGuests, master.playerLimit, master.maxPlayers, master.guestName);
  settings.hashWorkers = master.hashWorkers;
  // Filled by position, so the order here has to match AddressRateLimit::Settings.
  settings.rateLimit = {master.authRequestsPerMinute, master.authBurst, master.authRateLimitLoopback};
  return settings;
}

AuthenticationServerAddon::~AuthenticationServerAddon() = default;

PasswordHashPool& AuthenticationServerAddon::Pool() {
  // Built on first use, since the constructors have no server and the pool needs its loop.
  // hashWorkers is read only here, so a later change does not resize the pool. A setting of 100
  // gives 64 threads; -3 gives 0, and Run then derives on the calling thread.
  if (!_pool) {
    _pool = std::make_unique<PasswordHashPool>(std::clamp(settings.hashWorkers, 0, 64),
                                               baseServer->Loop().MakeRemotePost());
    // Replaces the limiter made during construction, so that changes to settings.rateLimit before
    // the first use count. This has to happen before the first Allow, which is why both request
    // handlers call Pool() ahead of it.
    _rateLimit = AddressRateLimit(settings.rateLimit);
  }
  return *_pool;
}

void AuthenticationServerAddon::RegisterNetworkHandlers() {
  Server().RegisterHandler(AuthenticationNetworkProtocol::RequestPlayerLogin,
                           [this](NetworkMessage& m) { OnPlayerLoginRequested(m); });
  Server().RegisterHandler(AuthenticationNetworkProtocol::RequestPlayerRegistration,
                           [this](NetworkMessage& m) { OnPlayerRegistrationRequested(m); });
}

void AuthenticationServerAddon::UnregisterNetworkHandlers() {
  Server().UnregisterHandler(AuthenticationNetworkProtocol::RequestPlayerRegistration);
  Server().UnregisterHandler(AuthenticationNetworkProtocol::RequestPlayerLogin);
}

void AuthenticationServerAddon::OnDisconnectedFromBaseServer(const ConnectionPtr& connection) {
  // Removing the login mark is what cancels a login under way: OnStoredPassword and FinishLogin
  // stop when it is missing. A registration under way goes on without its mark and still stores
  // the account.
  _guests.erase(connection);
  _loginsInFlight.erase(connection);
  _registrationsInFlight.erase(connection);
}

bool AuthenticationServerAddon::IsGuest(const ConnectionPtr& connection) const {
  return _guests.count(connection) != 0;
}

// Runs twice for a named login: before the database is asked and again after the derivation. The
// order of the tests decides the error, so a name already in use on a full server gives
// UserAlreadyLoggedIn, not ServerFull.
ResponsePlayerLoginMessage AuthenticationServerAddon::IsJoinAllowed(const RequestPlayerLoginMessage& request) {
  ResponsePlayerLoginMessage response;
  const auto& players = baseServer->players;
  auto refuse = [&](LoginError error) {
    response.success = false;
    response.error = error;
    return response;
  };
  // Guests present count as well, since all players share one list. So does the requester's own
  // entry: a connection that asks again for the name it already holds is refused.
  if (!request.isAnonymous &&
      std::any_of(players.begin(), players.end(), [&](const auto& p) { return p.name == request.username; }))
    return refuse(LoginError::UserAlreadyLoggedIn);
  // With maxPlayers 10, a request at 9 players passes and one at 10 is refused. The cast keeps the
  // comparison signed; otherwise a negative maxPlayers would turn into a huge number and the
  // server would never be full.
  if (settings.playerLimit && static_cast<long long>(players.size()) >= settings.maxPlayers)
    return refuse(LoginError::ServerFull);
  if (request.isAnonymous && !settings.allowGuests) return refuse(LoginError::AuthenticationRequired);
  response.success = true;
  response.error = static_cast<LoginError>(0);
  return response;
}

void AuthenticationServerAddon::Admit(const ConnectionPtr& connection, const std::string& name, bool guest) {
  if (Corvane::Player* existing = baseServer->FindPlayer(connection))
    existing->name = name;
  else
    baseServer->players.push_back(Corvane::Player{connection, name});
  // The set must follow every admission, because the same connection may enter as a guest first
  // and log in with an account later, or the reverse.
  if (guest)
    _guests.insert(connection);
  else
    _guests.erase(connection);
}

bool AuthenticationServerAddon::AnswerLogin(const ConnectionPtr& connection,
                                            const ResponsePlayerLoginMessage& response) {
  const auto frame = Corvane::OutgoingFrame::Of(AuthenticationNetworkProtocol::ResponsePlayerLogin, response);
  // Testing success also ends the recursion: RefuseLogin comes back through this method, but with
  // success false, so its answer goes straight to Send.
  if (!frame.Sendable() && response.success) {
    // Only a name stored before names were limited can be too long for its answer; the
    // client must still hear something.
    baseServer->Log(LogLevel::Warning, "A login was refused: the answer for its name does not fit a message");
    RefuseLogin(connection, LoginError::InvalidCredentials);
    // False tells the caller not to admit the player, although a refusal has gone out.
    return false;
  }
  return connection->Send(frame);
}

void AuthenticationServerAddon::RefuseLogin(const ConnectionPtr& connection, LoginError error) {
  // The username stays empty, so a refusal does not carry the requested name.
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
  connection->Send(AuthenticationNetworkProtocol::ResponsePlayerRegistration, response);
  // An empty error compares unequal to every enumerator, so a success is not logged.
  if (fromDatabase && error == RegistrationError::DatabaseConnectionError)
    baseServer->Log(LogLevel::Error, "A registration failed: the account database could not be used");
}

void AuthenticationServerAddon::OnPlayerLoginRequested(NetworkMessage& message) {
  RequestPlayerLoginMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  // One at a time per connection: a packet full of logins costs one derivation.
  if (_loginsInFlight.count(connection) != 0) return;
  // The tests that need only memory come first, so a request refused here uses up none of its
  // address's allowance and no database call.
  ResponsePlayerLoginMessage response = IsJoinAllowed(request);
  if (!response.success) {
    // A derived server's IsJoinAllowed may have set the name, and a refusal has to go out without
    // one.
    response.username.clear();
    AnswerLogin(connection, response);
    return;
  }
  // Guests are finished within this branch: no database, no rate limit and no in-flight mark.
  if (request.isAnonymous) {
    // A guest that names itself (its avatar name) is shown by that name, told apart from
    // the players present; one that does not shares the guests' name.
    std::string name = settings.guestName;
    if (!request.username.empty()) {
      const auto& players = baseServer->players;
      // The predicate returns true when another connection holds the candidate. The guest's own
      // entry is left out, so entering again does not make its present name count as taken.
      name = AccountNames::GuestDisplayName(request.username, settings.guestName, [&](const std::string& candidate) {
        return std::any_of(players.begin(), players.end(),
                           [&](const auto& p) { return p.name == candidate && p.connection != connection; });
      });
    }
    response.username = name;
    if (AnswerLogin(connection, response)) Admit(connection, name, true);
    return;
  }
  Pool(); // also sets up the rate limit
  // Refused, not dropped: a player behind a busy shared address should hear why.
  if (!_rateLimit.Allow(connection->Address())) return RefuseLogin(connection, LoginError::ServerFull);
  IDatabaseProvider* database = DatabaseService::Database();
  if (!database) return RefuseStoredPassword(connection, LoginError::DatabaseConnectionError);
  // Marked before the lookup starts, because OnStoredPassword gives up without the mark, even if
  // the provider were to answer at once. The refusals above need no clean-up, as nothing is marked
  // yet.
  _loginsInFlight.insert(connection);
  database->FindStoredPassword(request.username, request.password,
                               Guarded([this, connection, request](IDatabaseProvider::StoredPassword found) {
                                 OnStoredPassword(connection, request, std::move(found));
                               }));
}

void AuthenticationServerAddon::RefuseStoredPassword(const ConnectionPtr& connection, LoginError error) {
  RefuseLogin(connection, error);
  if (error == LoginError::DatabaseConnectionError)
    baseServer->Log(LogLevel::Error, "A login failed: the account database could not be used");
}

void AuthenticationServerAddon::OnStoredPassword(const ConnectionPtr& connection,
                                                 const RequestPlayerLoginMessage& request,
                                                 IDatabaseProvider::StoredPassword found) {
  // No mark means the connection closed during the lookup, so nobody is left to answer and no
  // derivation is spent.
  if (_loginsInFlight.count(connection) == 0) return;
  // The connection can be down while its mark is still set; the login ends here, so the mark has
  // to go too.
  if (!connection->IsConnected()) {
    _loginsInFlight.erase(connection);
    return;
  }
  // Every early end removes the mark first; if it stayed, later logins on this connection would be
  // dropped without an answer.
  if (found.error) {
    _loginsInFlight.erase(connection);
    return RefuseStoredPassword(connection, *found.error);
  }
  // Both lambdas share the job, which keeps the password and the stored text alive while the
  // worker reads them. The worker writes only check, and FinishLogin reads it after the work is
  // done.
  auto job = std::make_shared<LoginJob>(LoginJob{connection, request, std::move(found.stored)});
  Pool().Run([job] { job->check = CryptoUtils::ComparePassword(job->request.password, job->stored); },
             [this, job] { FinishLogin(job); });
}

void AuthenticationServerAddon::FinishLogin(const std::shared_ptr<LoginJob>& job) {
  const ConnectionPtr& connection = job->connection;
  // The erase tests and clears the mark in one step: 0 means that the connection closed during the
  // derivation. From here on the connection may send a new login.
  if (_loginsInFlight.erase(connection) == 0 || !connection->IsConnected()) return;
  switch (job->check) {
    case CryptoUtils::PasswordCheck::NotEqual:
      return RefuseLogin(connection, LoginError::InvalidCredentials);
    // Also reached when the derivation itself failed. It is reported as a database fault, since
    // telling the player that the password is wrong would be misleading.
    case CryptoUtils::PasswordCheck::Unreadable:
      engine::Debug::LogError(
          "Account database: login failed: the stored password of the account is not in the "
          "stored form");
      baseServer->Log(LogLevel::Error, "A login failed: the account database could not be used");
      return RefuseLogin(connection, LoginError::DatabaseConnectionError);
    case CryptoUtils::PasswordCheck::Equal:
      break;
  }
  // Another connection may have logged in under this name, or filled the server, meanwhile.
  ResponsePlayerLoginMessage response = IsJoinAllowed(job->request);
  // A refusal at this point discards a correct password: the name or the last free place went to
  // someone else during the derivation.
  if (!response.success) return RefuseLogin(connection, response.error);
  response.username = job->request.username; // as the client typed it
  if (AnswerLogin(connection, response)) Admit(connection, job->request.username, false);
}

void AuthenticationServerAddon::OnPlayerRegistrationRequested(NetworkMessage& message) {
  RequestPlayerRegistrationMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  if (_registrationsInFlight.count(connection) != 0) return;
  // These checks run before the rate limit, so a request refused for its email, name or password
  // does not use up the address's allowance.
  if (const auto refused =
          AccountNames::CheckRegistration(request.email, request.username, request.password, settings.guestName))
    return AnswerRegistration(connection, refused);
  Pool(); // also sets up the rate limit
  // The nearest answer the client knows; not a database fault, so nothing is logged.
  if (!_rateLimit.Allow(connection->Address()))
    return AnswerRegistration(connection, RegistrationError::DatabaseConnectionError, false);
  IDatabaseProvider* database = DatabaseService::Database();
  if (!database) return AnswerRegistration(connection, RegistrationError::DatabaseConnectionError);
  _registrationsInFlight.insert(connection);
  database->CheckNewAccount(
      request.email, request.username, request.password,
      Guarded([this, connection, request](std::optional<RegistrationError> refused) {
        // Both outcomes have to reach EndRegistration, directly or through FinishRegistration,
        // since it clears the mark that blocks further registrations on this connection.
        if (refused) return EndRegistration(connection, refused);
        auto job = std::make_shared<RegistrationJob>(RegistrationJob{connection, request, std::nullopt});
        Pool().Run([job] { job->stored = CryptoUtils::GenerateCombinedSaltAndHash(job->request.password); },
                   [this, job] { FinishRegistration(job); });
      }));
}

void AuthenticationServerAddon::FinishRegistration(const std::shared_ptr<RegistrationJob>& job) {
  // Fetched again, not carried over from the request, so a database that has become unavailable
  // during the derivation is noticed before the insert.
  IDatabaseProvider* database = DatabaseService::Database();
  if (!job->stored || !database) {
    engine::Debug::LogError("Account database: registration failed: the password could not be hashed");
    return EndRegistration(job->connection, RegistrationError::DatabaseConnectionError);
  }
  // Stored even when the client has gone: it asked, and its next login will find it.
  database->InsertAccount(job->request.email, job->request.username, *job->stored,
                          Guarded([this, connection = job->connection](std::optional<RegistrationError> error) {
                            // Only the connection is captured, so this callback does not keep the
                            // job, with the plain password in it, alive until the insert has
                            // finished.
                            EndRegistration(connection, error);
                          }));
}

void AuthenticationServerAddon::EndRegistration(const ConnectionPtr& connection,
                                                std::optional<RegistrationError> error) {
  // Cleared before the answer goes out, and also when the client has gone. Erasing a mark that a
  // disconnect already removed does nothing.
  _registrationsInFlight.erase(connection);
  if (connection->IsConnected()) AnswerRegistration(connection, error);
}

} // namespace trix

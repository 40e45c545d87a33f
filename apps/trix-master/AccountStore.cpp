/*
 * Turns a database URL and an optional password file into a connection target, giving up at the
 * first check that fails.
 */
#include "apps/trix-master/AccountStore.h"

#include "services/database/PgConnection.h"

std::optional<PostgresTarget> ResolvePostgres(const std::string& url, const std::string& passwordFile,
                                              std::string& error) {
  // The check returns the problem as text, so an empty result means success and also clears any
  // earlier error.
  error = trix::CheckPostgresUrl(url);
  if (!error.empty()) return std::nullopt;
  PostgresTarget target{url, {}};
  if (!passwordFile.empty()) {
    std::optional<std::string> password = trix::ReadPasswordFile(passwordFile, error);
    if (!password) return std::nullopt;
    target.password = std::move(*password);
  }
  return target;
}

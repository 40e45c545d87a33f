#pragma once
// The master's account store when it is a PostgreSQL database: the URL checked and
// the password taken from its file (else libpq's PGPASSWORD or password file).

#include <optional>
#include <string>

struct PostgresTarget {
  std::string url;
  std::string password;
};

// Absent with error set when the URL or the password file cannot be used.
std::optional<PostgresTarget> ResolvePostgres(const std::string& url, const std::string& passwordFile,
                                              std::string& error);

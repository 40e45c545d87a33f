#pragma once
// A PostgreSQL server of a test's own: a cluster made by initdb in a temporary folder
// and postgres on a free loopback port, stopped and removed with the object (also when
// the test fails). Both refuse to run as root, so as root they run as "nobody" on a
// folder it owns. Password authentication is on: the password lives in a file, as a
// deployment keeps it.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace trix::test {

class PostgresServer {
 public:
  // Finds the server programs, makes the cluster and starts it; Ok() tells, Problem() why not.
  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // False when this machine has no PostgreSQL server programs (nothing else is tried).
  bool Installed() const { return !_bin.empty(); }
  bool Ok() const { return _pid > 0; }
  const std::string& Problem() const { return _problem; }

  // A fresh database on this server, named uniquely; empty on failure.
  std::string CreateDatabase();
  // postgresql:// URL of a database, without the password.
  std::string Url(const std::string& database) const;
  const std::string& Password() const { return _password; }
  // A file holding the password, as databasePasswordFile names it.
  std::string PasswordFile() const { return (_folder / "password").string(); }
  int Port() const { return _port; }

  // Stops the server (SIGQUIT: at once, as a crash would; SIGINT: a fast clean stop) and
  // starts it again on the same port. Bounded waits; false when it did not come back.
  bool Stop(int signal);
  bool Start();

 private:
  // Runs argv as the server's user and waits for it; its exit status.
  int RunAsServerUser(const std::vector<std::string>& argv);
  pid_t Spawn(const std::vector<std::string>& argv, const std::string& logFile);
  bool WaitReady();

  std::filesystem::path _folder;
  std::string _bin;
  std::string _problem;
  std::string _password = "pw-for-tests-8731";
  int _port = 0;
  pid_t _pid = -1;
  uid_t _uid = 0;
  gid_t _gid = 0;
  bool _dropPrivileges = false;
  int _databases = 0;
};

} // namespace trix::test

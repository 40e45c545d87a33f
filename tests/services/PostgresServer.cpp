/*
 * Runs a throwaway PostgreSQL cluster as child processes of the test. Construction goes in a fixed
 * order: find the programs, make a folder with the password file, run initdb, pick a port, start
 * postgres. Spawn does the forking for both programs, and _pid is the shared state: positive while
 * a server is held, -1 once it has been reaped. A step that fails leaves its reason in _problem.
 * Stop and Start can then be called in turn on the same data folder and port.
 */
#include "tests/services/PostgresServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "services/database/PgConnection.h"

namespace trix::test {

namespace fs = std::filesystem;

namespace {

// The newest Debian server programs (postgresql-NN puts them under /usr/lib/postgresql/NN/bin).
std::string FindServerPrograms() {
  std::vector<fs::path> found;
  // With an error code the iterator does not throw when the folder is missing; the loop just runs
  // zero times and the result is empty.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(entry.path() / "bin" / "postgres") && fs::exists(entry.path() / "bin" / "initdb"))
      found.push_back(entry.path() / "bin");
  if (found.empty()) return {};
  // Versions compare as numbers, taken from the folder above bin. As text "9" would sort after
  // "16".
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
  });
  return found.back().string();
}

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The socket
// is closed so that postgres can bind the port itself. Gives 0 on failure.
int FreeTcpPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

} // namespace

PostgresServer::PostgresServer() {
  _bin = FindServerPrograms();
  if (_bin.empty()) {
    _problem = "no PostgreSQL server programs under /usr/lib/postgresql (Debian's postgresql package)";
    return;
  }
  // mkdtemp writes the chosen name over the X's in place, so the string holds the real path
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / "trix-pg-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    _problem = "cannot make a temporary folder";
    return;
  }
  _folder = pattern;
  std::ofstream(_folder / "password") << _password << "\n";
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      _problem = "running as root and there is no user nobody to run PostgreSQL as";
      return;
    }
    _uid = nobody->pw_uid;
    _gid = nobody->pw_gid;
    _dropPrivileges = true;
    // mkdtemp gives access to the owner alone, so without this change the server's user could not
    // enter the folder or read the password file.
    if (chown(_folder.c_str(), _uid, _gid) != 0 || chown((_folder / "password").c_str(), _uid, _gid) != 0) {
      _problem = "cannot hand the temporary folder to nobody";
      return;
    }
  }
  const int status =
      RunAsServerUser({_bin + "/initdb", "-D", (_folder / "data").string(), "-U", "trix", "--auth=scram-sha-256",
                       "--pwfile=" + PasswordFile(), "-E", "UTF8", "--locale=C", "--no-sync"});
  if (status != 0) {
    _problem = "initdb failed (status " + std::to_string(status) + "), see " + (_folder / "initdb.log").string();
    return;
  }
  // Chosen once and kept, so URLs handed out earlier still work after a Stop and Start.
  _port = FreeTcpPort();
  Start();
}

PostgresServer::~PostgresServer() {
  // The server must be gone before its folder is removed, as it still writes there.
  if (_pid > 0) Stop(SIGINT);
  std::error_code ignored;
  if (!_folder.empty()) fs::remove_all(_folder, ignored);
}

// The parent gets the child's pid, or -1 when fork fails. The child never returns from here: it
// becomes the program or leaves through _exit, which skips the exit handlers and buffered output
// copied from the test.
pid_t PostgresServer::Spawn(const std::vector<std::string>& argv, const std::string& logFile) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (log >= 0) {
    dup2(log, 1);
    dup2(log, 2);
  }
  const int null = open("/dev/null", O_RDONLY);
  if (null >= 0) dup2(null, 0);
  // The user id goes last, because after giving up root the process may no longer change its
  // groups.
  if (_dropPrivileges && (setgroups(0, nullptr) != 0 || setgid(_gid) != 0 || setuid(_uid) != 0)) _exit(126);
  if (chdir(_folder.c_str()) != 0) _exit(126);
  execv(args[0], args.data());
  _exit(127);
}

// Gives the exit code, the negated signal number if a signal ended the program (-9 for SIGKILL),
// or -1 when fork or the wait failed.
int PostgresServer::RunAsServerUser(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv, (_folder / "initdb.log").string());
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

bool PostgresServer::Start() {
  if (_pid > 0) return true;
  // fsync off: a test's cluster need not survive a power cut, only a killed server,
  // which commits written to the kernel already do.
  _pid = Spawn({_bin + "/postgres", "-D", (_folder / "data").string(), "-p", std::to_string(_port), "-h", "127.0.0.1",
                "-k", _folder.string(), "-c", "fsync=off", "-c", "max_connections=60", "-c", "shared_buffers=16MB"},
               (_folder / "server.log").string());
  if (_pid < 0 || !WaitReady()) {
    _problem = "postgres did not start, see " + (_folder / "server.log").string();
    // After a timeout the child is still running and must be ended here. If it exited by itself,
    // WaitReady has already reaped it and set _pid to -1.
    if (_pid > 0) Stop(SIGKILL);
    return false;
  }
  return true;
}

// Tries up to 300 times with 100 ms between tries, about 30 seconds plus the time spent
// connecting. An early exit of the server ends the wait at once.
bool PostgresServer::WaitReady() {
  for (int i = 0; i < 300; ++i) {
    int status = 0;
    if (waitpid(_pid, &status, WNOHANG) == _pid) {
      _pid = -1;
      return false;
    }
    PgConnection probe(Url("postgres"), _password);
    if (probe.IsOpen()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// True when nothing was running or the server left within about 10 seconds (200 waits of 50 ms).
// False means SIGKILL was needed; the server is gone then too.
bool PostgresServer::Stop(int signal) {
  if (_pid <= 0) return true;
  kill(_pid, signal);
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(_pid, &status, WNOHANG) == _pid) {
      _pid = -1;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(_pid, SIGKILL);
  waitpid(_pid, nullptr, 0);
  _pid = -1;
  return false;
}

std::string PostgresServer::Url(const std::string& database) const {
  return "postgresql://trix@127.0.0.1:" + std::to_string(_port) + "/" + database;
}

std::string PostgresServer::CreateDatabase() {
  if (!Ok()) return {};
  // The counter moves on before the attempt, so a name is not used twice even after a failure. The
  // first is accounts_1.
  const std::string name = "accounts_" + std::to_string(++_databases);
  PgConnection admin(Url("postgres"), _password);
  // The name is ours (letters, digits, underscore); a database name cannot be a parameter.
  if (!admin.Command(("CREATE DATABASE " + name).c_str())) {
    _problem = "CREATE DATABASE failed: " + admin.LastError();
    return {};
  }
  return name;
}

} // namespace trix::test

#pragma once
// The PostgreSQL back end of the account database: the same tables and answers as
// the SQLite one, for several masters sharing one store. Queries run on a few worker
// threads, each with its own connection, and their results come back to the loop
// through its remote post, so a slow database never stalls the loop. A lost
// connection is opened again with a growing pause between tries; what is asked
// meanwhile is answered as a database fault, never left unanswered.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/database/IDatabaseProvider.h"

namespace trix {

class PgConnection;

class PostgresProvider : public IDatabaseProvider {
 public:
  using RemotePost = std::function<void(std::function<void()>)>;

  struct Settings {
    std::string url;      // postgresql://user@host:port/database, no password in it
    std::string password; // from a file or the environment; empty: libpq's PGPASSWORD or password file
    int connections = 2;  // worker threads, one connection each
    std::chrono::milliseconds retryFirst{100};
    std::chrono::milliseconds retryMax{5000};
  };

  // post hands work to the loop that calls the operations (NetworkLoop::MakeRemotePost).
  PostgresProvider(Settings settings, RemotePost post);
  // Joins the workers; answers not yet delivered are dropped.
  ~PostgresProvider() override;
  PostgresProvider(const PostgresProvider&) = delete;
  PostgresProvider& operator=(const PostgresProvider&) = delete;

  // Connects once on the calling thread and creates the tables if they are missing
  // (under a lock, so masters starting together do not race). False with LastError().
  bool InitializeDatabase() override;
  const std::string& LastError() const { return _lastError; }

  void Register(const std::string& email, const std::string& username, const std::string& password,
                NameCallback onSuccess, RegistrationErrorCallback onError) override;
  void Login(const std::string& username, const std::string& password, NameCallback onSuccess,
             LoginErrorCallback onError) override;
  void GetIntProperty(const std::string& username, const std::string& key, IntCallback onSuccess,
                      MessageCallback onError) override;
  void GetStringProperty(const std::string& username, const std::string& key, StringCallback onSuccess,
                         MessageCallback onError) override;
  void FindStoredPassword(const std::string& username, const std::string& password,
                          StoredPasswordCallback done) override;
  void CheckNewAccount(const std::string& email, const std::string& username, const std::string& password,
                       CheckCallback done) override;
  void InsertAccount(const std::string& email, const std::string& username, const std::string& stored,
                     CheckCallback done) override;

  // The statements of the store; the tables are quoted, since "User" is a keyword here.
  static const char* const kCreateUserTable;
  static const char* const kCreateIntPropertyTable;
  static const char* const kCreateStringPropertyTable;
  static const char* const kSchemaLock;
  static const char* const kSelectTaken;
  static const char* const kSelectUserByName;
  static const char* const kInsertUser;
  static const char* const kSelectIntProperty;
  static const char* const kSelectStringProperty;

  // One worker's connection and its reconnection pause. Touched by that worker only.
  class Session {
   public:
    explicit Session(const Settings& settings) : _settings(settings) {}
    ~Session();
    // The open connection, or null while the pause after a failed try runs.
    PgConnection* Get(std::string& fault);
    // After a failed statement: drops the connection if its link is gone.
    void CheckLink();

   private:
    const Settings& _settings;
    std::unique_ptr<PgConnection> _connection;
    std::chrono::steady_clock::time_point _nextTry{};
    std::chrono::milliseconds _pause{0};
  };

 private:
  // What a worker gives back: the fault text to log (empty when none) and the answer.
  struct Reply {
    std::string fault;
    std::function<void()> answer;
  };
  // Runs work(session) on a worker; done(result) later on the loop. work touches only
  // what it captured; done keeps the callbacks, which never leave the loop.
  template <class Result>
  void Submit(std::function<Result(Session&)> work, std::function<void(Result&)> done);
  void Enqueue(std::function<void(Session&)> job);
  void WorkerMain();
  // On the loop: logs the first fault after a good answer and the first good answer after a fault.
  void Note(const std::string& fault);

  Settings _settings;
  RemotePost _post;
  std::string _lastError;
  bool _faulty = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::function<void(Session&)>> _jobs;
  bool _stopping = false;
  std::vector<std::thread> _threads;
};

} // namespace trix

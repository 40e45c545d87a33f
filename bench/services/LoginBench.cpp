// Logins per second on one master server, against their floor: one PBKDF2
// derivation of 10000 rounds, which every login must pay.
//
//   services_bench --benchmark_filter=Floor|Login
// Compare items_per_second of BM_LoginRoundTrip / BM_LoginPipelined with BM_Pbkdf2Floor.
// The logins are timed on the wall clock: their work runs on the password workers, so the
// calling thread's CPU time would count only the loop's share and overstate the rate.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "net/core/BaseNetworkClient.h"
#include "net/core/ClientAddon.h"
#include "net/roles/MasterServer.h"
#include "net/transport/NetworkClient.h"
#include "services/auth/AuthenticationClientAddon.h"
#include "services/auth/AuthenticationServerAddon.h"
#include "services/crypto/CryptoUtils.h"
#include "services/database/DatabaseService.h"
#include "services/database/SQLiteProvider.h"

namespace {

using namespace trix;

// Built by appending: GCC 12 at -O3 warns falsely on "a" + std::to_string(i) + "b".
std::string UserName(int i) {
  std::string name = "user";
  name += std::to_string(i);
  return name;
}

void BM_Pbkdf2Floor(benchmark::State& state) {
  std::array<unsigned char, CryptoUtils::saltLength> salt{};
  std::array<unsigned char, CryptoUtils::hashLength> out{};
  for (auto _ : state) {
    CryptoUtils::DeriveKey("correct horse", salt.data(), CryptoUtils::saltLength, CryptoUtils::iterations, out.data(),
                           CryptoUtils::hashLength);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pbkdf2Floor)->Unit(benchmark::kMillisecond);

// A master server with its authentication addon and N client connections, all on one loop.
class Bench {
 public:
  // metrics: the master as deployed, every database operation timed into its histogram;
  // without, the store is called bare.
  explicit Bench(int clients, bool metrics = false) {
    char pattern[] = "/tmp/trix-login-bench-XXXXXX";
    folder = mkdtemp(pattern);
    DatabaseService::SetDatabaseFile(folder + "/database.s3db");
    for (int i = 0; i < clients; ++i) {
      DatabaseService::Register(UserName(i) + "@x", UserName(i), "correct horse", nullptr, nullptr);
    }
    Corvane::MasterServerSettings settings;
    settings.port = 0;
    settings.guestName = "Guest";
    const auto auth = AuthenticationServerAddon::Settings::From(settings);
    server = std::make_unique<Corvane::MasterServer>(
        mainLoop, settings,
        Corvane::ServerAddonFactories{[auth] { return std::make_unique<AuthenticationServerAddon>(auth); }}, loop);
    server->Start();
    server->Metrics().SetEnabled(metrics);
    if (metrics) {
      Corvane::Histogram* latency = &server->Metrics().AddHistogram(
          "trix_account_db_seconds", "Account database operations.", Corvane::LatencyBuckets(), {{"operation", "all"}});
      DatabaseService::SetTiming([latency](const char*, double seconds) { latency->Observe(seconds); });
    }
    for (int i = 0; i < clients; ++i) {
      auto c = std::make_unique<Client>(loop);
      c->connection.client->Connect("127.0.0.1", server->Server().Port());
      Until([&] { return c->up; });
      this->clients.push_back(std::move(c));
    }
  }
  ~Bench() {
    DatabaseService::SetTiming(nullptr);
    clients.clear();
    server.reset();
    DatabaseService::SetDatabaseFile("");
    std::filesystem::remove_all(folder);
  }
  void Until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) loop.Poll(0.001);
  }
  // Every client logs in at once; returns when all are answered, then frees the names.
  bool LoginAll() {
    int answered = 0;
    bool ok = true;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      clients[i]->auth.Login(
          UserName(static_cast<int>(i)), "correct horse", [&] { ++answered; },
          [&](Corvane::LoginError) {
            ++answered;
            ok = false;
          });
    }
    Until([&] { return answered == static_cast<int>(clients.size()); });
    server->players.clear();
    return ok && answered == static_cast<int>(clients.size());
  }

  struct Client : Corvane::ClientAddonHost {
    explicit Client(Corvane::NetworkLoop& loop)
        : connection(std::make_unique<Corvane::NetworkClient>(loop), "Anonymous") {
      connection.onConnected = [this] { up = true; };
      auth.OnCreate(nullptr, this);
      auth.RegisterAddon(Corvane::ClientAddonType::MasterServer);
    }
    ~Client() override { auth.UnregisterAddon(); }
    Corvane::BaseNetworkClient* MasterServerConnection() override { return &connection; }
    Corvane::BaseNetworkClient* GameServerConnection() override { return nullptr; }
    Corvane::BaseNetworkClient connection;
    AuthenticationClientAddon auth;
    bool up = false;
  };

  std::string folder;
  Corvane::NetworkLoop loop;
  engine::ManualClock clock;
  engine::MainLoop mainLoop{clock};
  std::unique_ptr<Corvane::MasterServer> server;
  std::vector<std::unique_ptr<Client>> clients;
};

// One login through the database alone (file open, look-up, derivation, close).
void BM_LoginDatabaseOnly(benchmark::State& state) {
  Bench bench(1);
  for (auto _ : state) {
    bool ok = false;
    DatabaseService::Login(
        "user0", "correct horse", [&](const std::string&) { ok = true; }, nullptr);
    if (!ok) state.SkipWithError("login failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoginDatabaseOnly)->Unit(benchmark::kMillisecond);

// One client: request, answer, next request (latency included); metrics off (0) and on (1).
void BM_LoginRoundTrip(benchmark::State& state) {
  Bench bench(1, state.range(0) != 0);
  for (auto _ : state) {
    if (!bench.LoginAll()) state.SkipWithError("login failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoginRoundTrip)->ArgName("metrics")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Many clients with a login each in flight: the server's throughput.
void BM_LoginPipelined(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    if (!bench.LoginAll()) state.SkipWithError("login failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoginPipelined)
    ->ArgNames({"clients", "metrics"})
    ->Args({8, 0})
    ->Args({8, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

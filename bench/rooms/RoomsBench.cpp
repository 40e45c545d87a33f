// rooms_bench: starts a master and a zone on loopback and measures, through the client
// facade: create request -> success answer (median and worst, with and without
// pre-spawned servers), resident memory and CPU of an idle game server, a zone holding
// many idle rooms (memory, create latency as the count grows), and play now and join
// latency against the number of live rooms. Every process it starts is stopped at the end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "net/client/ClientAPI.h"
#include "net/rooms/GameRoomsClientAddon.h"
#include "net/transport/NetworkLoop.h"

namespace fs = std::filesystem;
using Corvane::ClientAddonType;

namespace {

const char* kHelp =
    "Usage: rooms_bench [--rooms N] [--creates N] [--burst N]\n"
    "\n"
    "Starts trix-master and trix-zone on loopback (free ports, a temporary folder) and measures\n"
    "room creation, idle game servers and a zone holding N idle rooms (default 1000; --creates:\n"
    "creations per latency sample, default 100), and N creations asked for at the same instant\n"
    "by N clients on one zone (--burst, default 300; given alone, only that is measured).\n"
    "Prints the figures; stops everything it started.\n";

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Below the usual ephemeral range (32768 and up), where the servers' own outgoing
// connections take their ports: a pool there would find some of its ports taken.
int BasePort() {
  std::random_device entropy;
  return 12000 + static_cast<int>(entropy() % 16000);
}

pid_t Start(const std::vector<std::string>& command) {
  // The child must not write out what this process has buffered.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> argv;
    for (auto word : command) argv.push_back(strdup(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Kilobytes of a /proc status or smaps_rollup field.
long Field(const std::string& text, const std::string& name) {
  const auto at = text.find(name + ":");
  return at == std::string::npos ? 0 : std::atol(text.c_str() + at + name.size() + 1);
}

long CpuTicks(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : stat.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // utime and stime: fields 14 and 15 of the line, 12 and 13 after the name.
  return fields.size() > 12 ? std::atol(fields[11].c_str()) + std::atol(fields[12].c_str()) : 0;
}

struct Fleet {
  Fleet(int preSpawned, int maxRooms) {
    folder = fs::temp_directory_path() / ("rooms-bench-" + std::to_string(getpid()) + "-" + std::to_string(BasePort()));
    fs::create_directories(folder);
    masterPort = BasePort();
    zonePort = masterPort + 1;
    std::ofstream(folder / "master.toml")
        << "port = " << masterPort << "\nmaxPlayers = 4000\ngameServerRegistrationId = \"bench\"\n";
    std::ofstream(folder / "game.toml") << "gameServerRegistrationId = \"bench\"\ncloseWhenEmpty = true\n"
                                           "emptyCheckSeconds = 3600\nlogLevel = \"Error\"\n";
    std::ofstream(folder / "zone.toml") << "zoneServerPort = " << zonePort << "\nmasterServerPort = " << masterPort
                                        << "\ngameServerBinaryPath = \"" TRIX_GAME_EXE "\"\ngameServerConfig = \""
                                        << (folder / "game.toml").string() << "\"\nmaxGameServers = " << maxRooms
                                        << "\nnumPreSpawnedGameServers = " << preSpawned
                                        << "\ndefaultGameName = \"Pre,0,\"\ndefaultGameMaxPlayers = 4\n";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    master = Start({TRIX_MASTER_EXE, "--config", (folder / "master.toml").string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    zone = Start({TRIX_ZONE_EXE, "--config", (folder / "zone.toml").string()});
  }
  ~Fleet() {
    for (pid_t pid : GameServers()) kill(pid, SIGKILL);
    Stop(zone);
    Stop(master);
    for (pid_t pid : GameServers()) kill(pid, SIGKILL);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::vector<pid_t> GameServers() const {
    std::vector<pid_t> pids;
    const std::string port = std::to_string(masterPort);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string cmdline = ReadFile(entry.path() / "cmdline");
      if (cmdline.rfind(TRIX_GAME_EXE, 0) != 0) continue;
      if (cmdline.find(std::string("-master-port") + '\0' + port + '\0') == std::string::npos) continue;
      pids.push_back(std::stoi(name));
    }
    return pids;
  }
  fs::path folder;
  int masterPort = 0;
  int zonePort = 0;
  pid_t master = -1;
  pid_t zone = -1;
};

class Client {
 public:
  explicit Client(int masterPort) {
    loop.SetTargetFrameRate(0);
    loop.AddPoller(&net);
    api.masterServerIp = "127.0.0.1";
    api.masterServerPort = masterPort;
    api.Start();
    api.AddAddon(std::make_unique<Corvane::GameRoomsClientAddon>(), ClientAddonType::MasterServer);
    bool up = false;
    api.ConnectToMasterServer([&up] { up = true; }, [] {});
    RunUntil([&] { return up; }, 10);
  }
  ~Client() { loop.RemovePoller(&net); }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = Now() + seconds;
    while (!done()) {
      if (Now() > end) return false;
      loop.RunFrame();
    }
    return true;
  }
  void RunFor(double seconds) {
    RunUntil([] { return false; }, seconds);
  }
  // Seconds from request to answer; nothing on failure.
  std::optional<double> Create(const std::string& password = "") {
    bool ok = false, answered = false;
    const double start = Now();
    api.CreateGameRoom(
        "Bench,0,", 4, password, [&](const std::string&, int) { ok = answered = true; },
        [&](Corvane::CreateGameRoomError) { answered = true; });
    RunUntil([&] { return answered; }, 30);
    if (!ok) return std::nullopt;
    return Now() - start;
  }
  std::optional<double> PlayNow(const std::vector<Corvane::Property>& properties) {
    bool ok = false, answered = false;
    const double start = Now();
    auto success = [&](const std::string&, int) { ok = answered = true; };
    api.PlayNow("Bench,0,", 4, properties, success, success, [&](Corvane::CreateGameRoomError) { answered = true; });
    RunUntil([&] { return answered; }, 30);
    if (!ok) return std::nullopt;
    return Now() - start;
  }
  std::optional<double> Join(int id, const std::string& password) {
    bool ok = false, answered = false;
    const double start = Now();
    api.JoinGameRoom(
        id, password, [&](const std::string&, int) { ok = answered = true; },
        [&](Corvane::JoinGameRoomError) { answered = true; });
    RunUntil([&] { return answered; }, 10);
    if (!ok) return std::nullopt;
    return Now() - start;
  }

  engine::RealClock clock;
  engine::MainLoop loop{clock};
  Corvane::NetworkLoop net;
  Corvane::ClientAPI api{net};
};

struct Stats {
  double median = 0, p99 = 0, worst = 0;
  int failures = 0;
};

Stats Summarise(std::vector<double> samples, int failures) {
  Stats stats;
  stats.failures = failures;
  if (samples.empty()) return stats;
  std::sort(samples.begin(), samples.end());
  stats.median = samples[samples.size() / 2];
  stats.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  stats.worst = samples.back();
  return stats;
}

void PrintStats(const char* what, const Stats& s) {
  std::printf("%-52s median %7.2f ms  p99 %7.2f ms  worst %7.2f ms%s\n", what, s.median * 1000, s.p99 * 1000,
              s.worst * 1000, s.failures ? ("  (" + std::to_string(s.failures) + " failed)").c_str() : "");
  std::fflush(stdout);
}

bool WaitForZone(Client& client);

// count clients ask for a room each at the same instant, on one zone with free ports.
Stats Burst(int count) {
  Fleet fleet(0, count + 10);
  {
    Client warmUp(fleet.masterPort);
    if (!WaitForZone(warmUp)) {
      std::fprintf(stderr, "rooms_bench: the zone never took a room\n");
      return {};
    }
  }
  engine::RealClock clock;
  engine::MainLoop loop{clock};
  loop.SetTargetFrameRate(0);
  Corvane::NetworkLoop net;
  loop.AddPoller(&net);
  std::vector<std::unique_ptr<Corvane::ClientAPI>> clients;
  int up = 0;
  for (int i = 0; i < count; ++i) {
    auto api = std::make_unique<Corvane::ClientAPI>(net);
    api->masterServerIp = "127.0.0.1";
    api->masterServerPort = fleet.masterPort;
    api->Start();
    api->AddAddon(std::make_unique<Corvane::GameRoomsClientAddon>(), ClientAddonType::MasterServer);
    api->ConnectToMasterServer([&up] { ++up; }, [] {});
    clients.push_back(std::move(api));
  }
  auto runUntil = [&](const std::function<bool()>& done, double seconds) {
    const double end = Now() + seconds;
    while (!done() && Now() < end) loop.RunFrame();
  };
  runUntil([&] { return up == count; }, 30);
  std::vector<double> samples;
  int answered = 0, failures = count - up;
  const double start = Now();
  for (auto& api : clients) {
    api->CreateGameRoom(
        "Bench,0,", 4, "pw",
        [&](const std::string&, int) {
          samples.push_back(Now() - start);
          ++answered;
        },
        [&](Corvane::CreateGameRoomError) {
          ++failures;
          ++answered;
        });
  }
  runUntil([&] { return answered >= up; }, 60);
  failures += up - answered;
  loop.RemovePoller(&net);
  return Summarise(samples, failures);
}

// The first creation also waits for the zone to have registered.
bool WaitForZone(Client& client) {
  const double end = Now() + 20;
  while (Now() < end) {
    if (client.Create("warm-up")) return true;
    client.RunFor(0.1);
  }
  return false;
}

Stats CreateLatency(int preSpawned, int creates) {
  Fleet fleet(preSpawned, creates + preSpawned + 2);
  Client client(fleet.masterPort);
  if (!WaitForZone(client)) {
    std::fprintf(stderr, "rooms_bench: the zone never took a room\n");
    return {};
  }
  std::vector<double> samples;
  int failures = 0;
  for (int i = 0; i < creates; ++i) {
    if (auto t = client.Create("pw")) {
      samples.push_back(*t);
    } else {
      ++failures;
    }
  }
  return Summarise(samples, failures);
}

} // namespace

int main(int argc, char** argv) {
  int rooms = 1000;
  int creates = 100;
  int burst = 300;
  bool burstOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--burst" && i + 1 < argc) {
      burst = std::max(1, std::atoi(argv[++i]));
      burstOnly = argc == 3;
      continue;
    }
    if ((arg == "--rooms" || arg == "--creates") && i + 1 < argc) {
      (arg == "--rooms" ? rooms : creates) = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    std::fprintf(stderr, "rooms_bench: unknown argument '%s'; run rooms_bench --help\n", arg.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);

  std::printf("%d creations asked for at the same instant by %d clients, one zone\n", burst, burst);
  PrintStats("  create request -> success answer", Burst(burst));
  if (burstOnly) return 0;

  std::printf("create request -> success answer, %d creations each\n", creates);
  PrintStats("  no pre-spawned servers", CreateLatency(0, creates));
  PrintStats("  10 pre-spawned servers running", CreateLatency(10, creates));

  std::printf("a zone holding %d idle rooms\n", rooms);
  Fleet fleet(0, rooms + 200);
  Client client(fleet.masterPort);
  if (!WaitForZone(client)) {
    std::fprintf(stderr, "rooms_bench: the zone never took a room\n");
    return 1;
  }
  // One idle game server on its own.
  {
    const auto pids = fleet.GameServers();
    if (!pids.empty()) {
      client.RunFor(1);
      const std::string status = ReadFile("/proc/" + std::to_string(pids[0]) + "/status");
      const long before = CpuTicks(pids[0]);
      // The client keeps its own connection serviced meanwhile.
      client.RunFor(10);
      const long ticks = CpuTicks(pids[0]) - before;
      const std::string rollup = ReadFile("/proc/" + std::to_string(pids[0]) + "/smaps_rollup");
      std::printf("  one idle trix-game: resident %.2f MiB (proportional %.2f MiB), CPU %.3f %% over 10 s\n",
                  Field(status, "VmRSS") / 1024.0, Field(rollup, "Pss") / 1024.0,
                  100.0 * ticks / sysconf(_SC_CLK_TCK) / 10.0);
    }
  }
  std::vector<double> bucket;
  int failures = 0;
  const std::vector<int> checkpoints{10, 100, 1000};
  int live = 1;
  auto measureAt = [&](int count) {
    // Play now asked for a property no room has: it looks at the first open room and starts one.
    std::vector<double> playNow, join;
    int failed = 0;
    for (int i = 0; i < 20; ++i) {
      if (auto t = client.PlayNow({{"sample", std::to_string(count) + "-" + std::to_string(i)}})) {
        playNow.push_back(*t);
        ++live;
      } else {
        ++failed;
      }
    }
    // Join by id: the latest rooms, once each.
    for (int i = 0; i < 20; ++i) {
      if (auto t = client.Join(live - 1 - i, "pw")) join.push_back(*t);
    }
    char what[80];
    std::snprintf(what, sizeof what, "  play now (creates) at %d live rooms", count);
    PrintStats(what, Summarise(playNow, failed));
    std::snprintf(what, sizeof what, "  join by id at %d live rooms", count);
    PrintStats(what, Summarise(join, 20 - static_cast<int>(join.size())));
  };
  for (int i = 1; i < rooms; ++i) {
    if (auto t = client.Create("pw")) {
      bucket.push_back(*t);
    } else {
      ++failures;
    }
    ++live;
    if (bucket.size() == 100 || i + 1 == rooms) {
      char what[80];
      std::snprintf(what, sizeof what, "  create with %d to %d live rooms", live - static_cast<int>(bucket.size()),
                    live);
      PrintStats(what, Summarise(bucket, failures));
      bucket.clear();
      failures = 0;
    }
    if (std::find(checkpoints.begin(), checkpoints.end(), live) != checkpoints.end()) measureAt(live);
  }
  client.RunFor(2);
  long rss = 0, pss = 0;
  const auto pids = fleet.GameServers();
  for (pid_t pid : pids) {
    rss += Field(ReadFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS");
    pss += Field(ReadFile("/proc/" + std::to_string(pid) + "/smaps_rollup"), "Pss");
  }
  const long zoneRss = Field(ReadFile("/proc/" + std::to_string(fleet.zone) + "/status"), "VmRSS");
  const long masterRss = Field(ReadFile("/proc/" + std::to_string(fleet.master) + "/status"), "VmRSS");
  std::printf(
      "  %zu game servers: resident %.1f MiB in all (proportional %.1f MiB, %.2f MiB each); zone %.1f MiB, "
      "master %.1f MiB\n",
      pids.size(), rss / 1024.0, pss / 1024.0, pids.empty() ? 0.0 : pss / 1024.0 / pids.size(), zoneRss / 1024.0,
      masterRss / 1024.0);
  return 0;
}

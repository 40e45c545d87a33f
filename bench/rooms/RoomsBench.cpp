// rooms_bench: starts a master and a zone on loopback and measures, through the client
// facade: create request -> success answer (median and worst, with and without
// pre-spawned servers), resident memory and CPU of an idle game server, a zone holding
// many idle rooms (memory, create latency as the count grows), and play now and join
// latency against the number of live rooms. Every process it starts is stopped at the end.
#include <enet/enet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "net/client/ClientAPI.h"
#include "net/rooms/GameRoomsClientAddon.h"
#include "net/transport/NetworkLoop.h"
#include "services/auth/AuthenticationClientAddon.h"
#include "services/chat/ChatClientAddon.h"

// Drives real server processes from in-process clients and turns the answers into latency, CPU and
// memory figures. A Fleet writes the configuration, starts the master and the zone and ends them
// when it goes out of scope. Clients make progress while their MainLoop runs frames, so waits
// beside a live client go through RunFor or RunUntil rather than a plain sleep. Latencies travel
// as seconds into Summarise and turn into milliseconds in PrintStats; process figures are read
// from /proc. main uses short-lived fleets first, then one large fleet whose rooms pile up, so its
// later steps depend on the earlier ones.
extern char** environ;

namespace fs = std::filesystem;
using Corvane::ClientAddonType;

namespace {

const char* kHelp =
    "Usage: rooms_bench [--rooms N] [--creates N] [--burst N] [--idle-seconds S]\n"
    "\n"
    "Starts trix-master and trix-zone on loopback (free ports, a temporary folder) and measures\n"
    "room creation (beside the floor of starting a static program, and with a warm pool),\n"
    "an idle game server with one peer beside a bare ENet host with one peer, and a zone\n"
    "holding N idle rooms (default 1000; --creates: creations per latency sample, default\n"
    "100): creation latency as the count grows, the CPU of the whole idle fleet and the\n"
    "master's chat round trip at N rooms; and N creations asked for at the same instant by N\n"
    "clients on one zone (--burst, default 300; given alone, only that is measured). Idle\n"
    "figures are taken over S seconds (default 10). Prints the figures; stops everything it\n"
    "started.\n";

// Seconds on a monotonic clock, so a change of the system time cannot bend a measurement. The
// origin has no meaning; use differences.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Reads to the end of the stream instead of asking for the size, because files under /proc report
// a size of zero. A file that cannot be opened gives an empty string, which Field then turns into
// 0.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Below the usual ephemeral range (32768 and up), where the servers' own outgoing
// connections take their ports: a pool there would find some of its ports taken. span
// ports from the base stay below it too.
int BasePort(int span = 0) {
  std::random_device entropy;
  // With span 0 the room is 20758 and the highest base 32757; with span 1202 it is 19556, so the
  // highest base is 31555 and the last port of the span again 32757. The lower bound of 1 keeps
  // the modulo below from dividing by zero when the span is very large.
  const int room = std::max(1, 32768 - 12000 - span - 10);
  return 12000 + static_cast<int>(entropy() % static_cast<unsigned>(room));
}

// Forks and execs command[0], which must be a path because execv does not search PATH. A failed
// exec is not reported here: the caller still gets a pid, of a child that ended with 127. A failed
// fork gives -1, which Stop ignores. The caller must hand the pid to Stop so that the child is
// reaped.
pid_t Start(const std::vector<std::string>& command) {
  // The child must not write out what this process has buffered.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> argv;
    // execv wants writable strings that outlive the loop, and word is a copy that dies with each
    // turn. The duplicates need no freeing, since exec replaces the whole image.
    for (auto word : command) argv.push_back(strdup(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // _exit rather than exit: the child is a copy of the benchmark and must not run its exit
    // handlers or flush its streams a second time.
    _exit(127);
  }
  return pid;
}

// Asks with SIGTERM, then looks 100 times at 50 ms intervals, about five seconds, before it kills.
// Both ways out reap the child, so no zombie stays behind.
void Stop(pid_t pid) {
  // kill with 0 would signal the benchmark's own process group and with -1 everything it may
  // signal, so a process that never started must stop here.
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
  // Takes the first match and lets atol skip the blanks and stop at the unit: "VmRSS:   5120 kB"
  // gives 5120. A missing field gives 0, the same as a real zero.
  const auto at = text.find(name + ":");
  return at == std::string::npos ? 0 : std::atol(text.c_str() + at + name.size() + 1);
}

// Owns one master, one zone and their temporary folder. maxRooms bounds the zone's game servers
// and sizes the port range, so it has to cover the warm-up room and the pre-spawned and warm
// servers as well as the measured ones.
struct Fleet {
  Fleet(int preSpawned, int maxRooms, int warm = 0) {
    // The pid keeps two runs apart and the random number keeps apart the several fleets one run
    // creates; BasePort serves here just as a source of that number.
    folder = fs::temp_directory_path() / ("rooms-bench-" + std::to_string(getpid()) + "-" + std::to_string(BasePort()));
    fs::create_directories(folder);
    // The span covers the master, the zone right above it and the rooms after that. With maxRooms
    // 1200 and a base of 15000, the master has 15000, the zone 15001 and the rooms start at 15002.
    masterPort = BasePort(maxRooms + 2);
    zonePort = masterPort + 1;
    // Every game server keeps a connection to the master.
    std::ofstream(folder / "master.toml")
        << "port = " << masterPort << "\nmaxPlayers = " << std::max(4000, maxRooms + 1000)
        << "\ngameServerRegistrationId = \"bench\"\nguestName = \"Guest\"\n";
    // Each of these streams is a temporary that closes at the end of its statement, so the files
    // are complete on disk before the processes that read them start.
    std::ofstream(folder / "game.toml") << "gameServerRegistrationId = \"bench\"\ncloseWhenEmpty = true\n"
                                           "emptyCheckSeconds = 3600\nlogLevel = \"Error\"\n";
    std::ofstream(folder / "zone.toml") << "zoneServerPort = " << zonePort << "\nmasterServerPort = " << masterPort
                                        << "\ngameServerBinaryPath = \"" TRIX_GAME_EXE "\"\ngameServerConfig = \""
                                        << (folder / "game.toml").string() << "\"\nmaxGameServers = " << maxRooms
                                        << "\nnumPreSpawnedGameServers = " << preSpawned
                                        << "\nwarmGameServers = " << warm
                                        << "\ndefaultGameName = \"Pre,0,\"\ndefaultGameMaxPlayers = 4\n";
    // Must come before the processes start, since they inherit the environment. It points their
    // user configuration folder at the temporary one, and the 1 replaces the value an earlier
    // Fleet left.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    master = Start({TRIX_MASTER_EXE, "--config", (folder / "master.toml").string()});
    // A head start for the master, not a check that it is ready. Readiness is established later by
    // WaitForZone, which retries until a room is really created.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    zone = Start({TRIX_ZONE_EXE, "--config", (folder / "zone.toml").string()});
  }
  // The order matters: game servers first, then the zone that runs them, then the master. The
  // second sweep catches servers that the zone started between the first sweep and its own end.
  // Game servers are not children of this process, so they are signalled but not waited for.
  ~Fleet() {
    for (pid_t pid : GameServers()) kill(pid, SIGKILL);
    Stop(zone);
    Stop(master);
    for (pid_t pid : GameServers()) kill(pid, SIGKILL);
    // With an error code the removal does not throw on a file system error, which inside a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // Finds the game servers by scanning /proc, since the zone starts them and their pids are not
  // known here. The order is that of the directory, which promises nothing about age.
  std::vector<pid_t> GameServers() const {
    std::vector<pid_t> pids;
    const std::string port = std::to_string(masterPort);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string cmdline = ReadFile(entry.path() / "cmdline");
      if (cmdline.rfind(TRIX_GAME_EXE, 0) != 0) continue;
      // Arguments in cmdline are separated by NUL bytes. Matching the port with a NUL on both
      // sides keeps 1500 from matching 15001, and ties the result to this fleet, so the servers of
      // another run are neither counted nor killed.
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

// A player's client with a loop and a network of its own. The constructor blocks until the master
// accepts it or ten seconds pass, and does not report which; after a timeout the requests simply
// fail to give a time.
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
  // Members die in reverse order, so net goes before loop. Unregistering here keeps the loop from
  // holding a pointer to a dead poller.
  ~Client() { loop.RemovePoller(&net); }
  // Tests the condition before the deadline, so one that already holds succeeds even with no time
  // left. The deadline is looked at between frames and can be overrun by one frame.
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
    // Two flags, because either outcome ends the wait while success alone yields a time. A refusal
    // and a wait of 30 seconds without an answer both come back as nothing.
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
    // The same callback serves both ways to succeed, so the time does not tell which one happened.
    // The caller settles that by asking for a property value that no room carries.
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

// Times are in seconds and cover successes alone; failures are counted beside them. If nothing
// succeeded all times are 0, so read them together with the failure count.
struct Stats {
  double median = 0, p99 = 0, worst = 0;
  int failures = 0;
};

Stats Summarise(std::vector<double> samples, int failures) {
  Stats stats;
  stats.failures = failures;
  if (samples.empty()) return stats;
  std::sort(samples.begin(), samples.end());
  // The upper of the two middle values when the count is even: index 2 of 4 samples. For p99, 200
  // samples give index 198, the second worst, while 100 give index 99, which is the worst itself.
  stats.median = samples[samples.size() / 2];
  stats.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  stats.worst = samples.back();
  return stats;
}

void PrintStats(const char* what, const Stats& s, const std::string& more = "") {
  std::printf("%-52s median %7.2f ms  p99 %7.2f ms  worst %7.2f ms%s%s\n", what, s.median * 1000, s.p99 * 1000,
              s.worst * 1000, s.failures ? ("  (" + std::to_string(s.failures) + " failed)").c_str() : "",
              more.c_str());
  // Shows each figure as soon as it exists, also through a pipe, in a run that can take minutes.
  std::fflush(stdout);
}

// The machine's load over the last minute: wall times on a shared machine mean little without it.
std::string LoadAverage() {
  std::istringstream words(ReadFile("/proc/loadavg"));
  std::string one;
  words >> one;
  return one;
}

bool WaitForZone(Client& client);

// The floor of starting a game server: posix_spawn and exec of a static program that
// ends at once, until it is reaped.
Stats SpawnFloor(int count) {
  std::vector<double> samples;
  int failures = 0;
  char* argv[] = {const_cast<char*>(TRIX_SPAWN_FLOOR_EXE), nullptr};
  for (int i = 0; i < count; ++i) {
    const double start = Now();
    pid_t pid = -1;
    // The order of the two tests matters: if the spawn fails, waitpid is not reached with a pid of
    // -1, which would wait for any child.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, nullptr, 0) != pid) {
      ++failures;
      continue;
    }
    samples.push_back(Now() - start);
  }
  return Summarise(samples, failures);
}

// A bare ENet host serving whoever connects, in a child process: the floor of an idle
// game server.
pid_t StartBareEnetHost(int port) {
  std::fflush(stdout);
  // The child never leaves its service loop and runs until Stop signals it. If it cannot bind the
  // port it exits with 1, which the parent notices by the IdlePeer not connecting.
  const pid_t pid = fork();
  if (pid == 0) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    ENetHost* host = enet_host_create(&address, 8, 2, 0, 0);
    if (!host) _exit(1);
    ENetEvent event;
    for (;;) {
      if (enet_host_service(host, &event, 1000) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(event.packet);
    }
  }
  return pid;
}

// One ENet peer kept connected to a port, serviced on a thread of its own.
class IdlePeer {
 public:
  explicit IdlePeer(int port) : _thread([this, port] { Run(port); }) {}
  ~IdlePeer() {
    // The thread sees the flag after its current service call, which waits at most 100 ms, so the
    // join is short.
    _stop = true;
    _thread.join();
  }
  bool WaitConnected(double seconds) const {
    const double end = Now() + seconds;
    while (!_connected && Now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return _connected;
  }
  bool Connected() const { return _connected; }

 private:
  void Run(int port) {
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!host) return;
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    enet_host_connect(host, &address, 2, 0);
    ENetEvent event;
    while (!_stop) {
      if (enet_host_service(host, &event, 100) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_CONNECT) _connected = true;
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) _connected = false;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    enet_host_destroy(host);
  }
  std::atomic<bool> _stop{false};
  std::atomic<bool> _connected{false};
  // Declared last on purpose: the thread starts during construction and reads both flags at once,
  // so they must be initialised before it.
  std::thread _thread;
};

// cores is CPU time over wall time, summed over the measured processes: 0.02 is 2 % of one core,
// and several busy processes can exceed 1.
struct Idle {
  double cores = 0;
  double wakesPerSecond = 0;
};

// Nanoseconds on a CPU of every thread of the process: finer than the clock ticks of
// /proc/PID/stat, which an idle process does not reach in seconds.
double CpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    // The first number in schedstat is the time on a CPU in nanoseconds, and atof stops at the
    // blank after it. A process that has gone lists no threads and counts as 0.
    total += std::atof(ReadFile(task.path() / "schedstat").c_str()) / 1e9;
  }
  return total;
}

// The name is also the tail of nonvoluntary_ctxt_switches, but the kernel prints the voluntary
// line first and Field takes the first match.
long Wakes(pid_t pid) { return Field(ReadFile("/proc/" + std::to_string(pid) + "/status"), "voluntary_ctxt_switches"); }

// CPU (in cores) and main-thread wake-ups of the processes while wait(seconds) runs.
Idle MeasureIdle(const std::vector<pid_t>& pids, double seconds, const std::function<void(double)>& wait) {
  // Subtracting the readings before and adding those after leaves the difference: 1.50 s before
  // and 1.53 s after, over 10 s, is 0.003 cores. A process that ends in between pulls the sum down
  // by its whole earlier reading.
  double cpu = 0;
  long wakes = 0;
  for (pid_t pid : pids) {
    cpu -= CpuSeconds(pid);
    wakes -= Wakes(pid);
  }
  const double start = Now();
  wait(seconds);
  const double elapsed = Now() - start;
  for (pid_t pid : pids) {
    cpu += CpuSeconds(pid);
    wakes += Wakes(pid);
  }
  return {cpu / elapsed, wakes / elapsed};
}

// A guest on the master that times its own public chat line coming back.
class ChatProbe {
 public:
  explicit ChatProbe(int masterPort) {
    loop.SetTargetFrameRate(0);
    loop.AddPoller(&net);
    api.masterServerIp = "127.0.0.1";
    api.masterServerPort = masterPort;
    api.Start();
    auto& auth = api.AddAddon(std::make_unique<trix::AuthenticationClientAddon>(), ClientAddonType::MasterServer);
    chat = &api.AddAddon(std::make_unique<trix::ChatClientAddon>(), ClientAddonType::MasterServer);
    // An empty _waitingFor is the signal that the line came back; other public chat lines leave it
    // alone.
    chat->onReceivedPublicChatText = [this](const std::string&, const std::string&, const std::string& text) {
      if (text == _waitingFor) _waitingFor.clear();
    };
    bool up = false, in = false;
    api.ConnectToMasterServer([&up] { up = true; }, [] {});
    RunUntil([&] { return up; }, 10);
    auth.LoginAsGuest([&in] { in = true; }, [](Corvane::LoginError) {});
    // A refused login sets nothing, so it shows as this wait running out and loggedIn staying
    // false. Check loggedIn before sampling.
    loggedIn = RunUntil([&] { return in; }, 10);
  }
  ~ChatProbe() { loop.RemovePoller(&net); }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = Now() + seconds;
    while (!done()) {
      if (Now() > end) return false;
      loop.RunFrame();
    }
    return true;
  }
  std::optional<double> RoundTrip(int i) {
    // The number makes each line of a sample distinct, so a late answer to a probe that timed out
    // is not taken for the current one.
    _waitingFor = "probe " + std::to_string(i);
    const double start = Now();
    chat->SendPublicChatMessage("bench", _waitingFor);
    if (!RunUntil([&] { return _waitingFor.empty(); }, 5)) return std::nullopt;
    return Now() - start;
  }
  Stats Sample(int count) {
    std::vector<double> samples;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
      if (auto t = RoundTrip(i)) {
        samples.push_back(*t);
      } else {
        ++failures;
      }
      RunUntil([] { return false; }, 0.01);
    }
    return Summarise(samples, failures);
  }

  engine::RealClock clock;
  engine::MainLoop loop{clock};
  Corvane::NetworkLoop net;
  Corvane::ClientAPI api{net};
  trix::ChatClientAddon* chat = nullptr;
  bool loggedIn = false;

 private:
  std::string _waitingFor;
};

// count clients ask for a room each at the same instant, on one zone with free ports.
Stats Burst(int count) {
  Fleet fleet(0, count + 10);
  {
    // A client of its own, gone before the burst, proves that the zone takes rooms; otherwise the
    // burst would time the start-up of the servers.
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
  // Connecting is kept out of the timing. Clients not up by now enter the result as failures.
  runUntil([&] { return up == count; }, 30);
  std::vector<double> samples;
  int answered = 0, failures = count - up;
  // One start for all: the requests go out in a single pass with no frame run between them. Each
  // sample is therefore the time since the burst began, and the worst is how long the zone took to
  // serve everyone.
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
  // Requests still open after the wait count as failed. With 300 clients, 298 connected and 290
  // answered, 2 plus 8 are added to those refused outright.
  failures += up - answered;
  loop.RemovePoller(&net);
  return Summarise(samples, failures);
}

// The first creation also waits for the zone to have registered.
bool WaitForZone(Client& client) {
  const double end = Now() + 20;
  while (Now() < end) {
    // The room that succeeds stays open, so each caller's fleet already holds one room when its
    // measurement starts.
    if (client.Create("warm-up")) return true;
    client.RunFor(0.1);
  }
  return false;
}

// gapSeconds between creations: a warm pool refills behind each one.
Stats CreateLatency(int preSpawned, int creates, int warm = 0, double gapSeconds = 0) {
  // 100 creations with 10 pre-spawned servers ask for 112 places: the 2 on top hold the warm-up
  // room and one spare.
  Fleet fleet(preSpawned, creates + preSpawned + warm + 2, warm);
  Client client(fleet.masterPort);
  if (!WaitForZone(client)) {
    std::fprintf(stderr, "rooms_bench: the zone never took a room\n");
    return {};
  }
  std::vector<double> samples;
  int failures = 0;
  for (int i = 0; i < creates; ++i) {
    // The pause lies before Create reads the clock, so it does not enter the sample.
    if (gapSeconds > 0) client.RunFor(gapSeconds);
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
  double idleSeconds = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--burst" && i + 1 < argc) {
      burst = std::max(1, std::atoi(argv[++i]));
      // True when --burst and its number are the entire command line; with any other option the
      // full run follows.
      burstOnly = argc == 3;
      continue;
    }
    if (arg == "--idle-seconds" && i + 1 < argc) {
      idleSeconds = std::max(1.0, std::atof(argv[++i]));
      continue;
    }
    if ((arg == "--rooms" || arg == "--creates") && i + 1 < argc) {
      (arg == "--rooms" ? rooms : creates) = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    std::fprintf(stderr, "rooms_bench: unknown argument '%s'; run rooms_bench --help\n", arg.c_str());
    return 2;
  }
  // If whoever reads the output goes away, a write then fails instead of ending the process, so
  // the Fleet destructors still run and stop the servers.
  signal(SIGPIPE, SIG_IGN);

  std::printf("%d creations asked for at the same instant by %d clients, one zone\n", burst, burst);
  PrintStats("  create request -> success answer", Burst(burst));
  if (burstOnly) return 0;

  std::printf("create request -> success answer, %d creations each\n", creates);
  PrintStats("  floor: posix_spawn + exec of a static program", SpawnFloor(creates));
  PrintStats("  no pre-spawned servers", CreateLatency(0, creates));
  PrintStats("  10 pre-spawned servers running", CreateLatency(10, creates));
  PrintStats("  warmGameServers = 2, one creation every 50 ms", CreateLatency(0, creates, 2, 0.05));

  std::printf("a zone holding %d idle rooms\n", rooms);
  // The extra 200 leave space for the play now rooms. With 1000 rooms there are 1 warm-up, 999
  // creations and up to 3 times 20 from the checkpoints, 1060 in all.
  Fleet fleet(0, rooms + 200);
  Client client(fleet.masterPort);
  if (!WaitForZone(client)) {
    std::fprintf(stderr, "rooms_bench: the zone never took a room\n");
    return 1;
  }
  // One idle game server with one peer, beside a bare ENet host with one peer.
  {
    // The fleet's ports run upwards from the master's, so the one just below is outside its range.
    const int floorPort = fleet.masterPort - 1;
    const pid_t bare = StartBareEnetHost(floorPort);
    {
      IdlePeer peer(floorPort);
      if (peer.WaitConnected(5)) {
        // Lets the connection settle, so that the handshake is not billed to the idle figure.
        client.RunFor(1);
        const Idle idle = MeasureIdle({bare}, idleSeconds, [&](double t) { client.RunFor(t); });
        std::printf("  floor: bare ENet host with one peer: CPU %.3f %% of a core, %.1f wake-ups/s\n", 100 * idle.cores,
                    idle.wakesPerSecond);
      }
    }
    Stop(bare);
    const auto pids = fleet.GameServers();
    if (!pids.empty()) {
      // The room's own port: the zone gave the first one of its pool.
      IdlePeer peer(fleet.zonePort + 1);
      const bool connected = peer.WaitConnected(5);
      client.RunFor(1);
      const std::string status = ReadFile("/proc/" + std::to_string(pids[0]) + "/status");
      const Idle idle = MeasureIdle({pids[0]}, idleSeconds, [&](double t) { client.RunFor(t); });
      const std::string rollup = ReadFile("/proc/" + std::to_string(pids[0]) + "/smaps_rollup");
      std::printf(
          "  one idle trix-game with %s: resident %.2f MiB (proportional %.2f MiB), CPU %.3f %% of a core, "
          "%.1f wake-ups/s\n",
          connected && peer.Connected() ? "one peer" : "no peer (it did not stay)", Field(status, "VmRSS") / 1024.0,
          Field(rollup, "Pss") / 1024.0, 100 * idle.cores, idle.wakesPerSecond);
    }
  }
  std::vector<double> bucket;
  int failures = 0;
  const std::vector<int> checkpoints{10, 100, 1000};
  // The warm-up room is the first live one, which is also why the creation loop below starts at 1.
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
      // Relies on room ids counting up from 0 in order of creation. At checkpoint 10, twenty
      // successful play now requests raise live to 30, and the ids tried are 29 down to 10.
      if (auto t = client.Join(live - 1 - i, "pw")) join.push_back(*t);
    }
    char what[80];
    std::snprintf(what, sizeof what, "  play now (creates) at %d live rooms", count);
    PrintStats(what, Summarise(playNow, failed));
    std::snprintf(what, sizeof what, "  join by id at %d live rooms", count);
    PrintStats(what, Summarise(join, 20 - static_cast<int>(join.size())));
  };
  std::vector<double> all, firstHundred, lastHundred;
  int allFailures = 0;
  std::printf("  load average %s; CPU per creation: the master's and the zone's own time on a CPU\n",
              LoadAverage().c_str());
  double masterCpu = CpuSeconds(fleet.master), zoneCpu = CpuSeconds(fleet.zone);
  for (int i = 1; i < rooms; ++i) {
    if (auto t = client.Create("pw")) {
      bucket.push_back(*t);
      all.push_back(*t);
      if (i <= 100) firstHundred.push_back(*t);
      // With 1000 rooms this takes i from 900 to 999, a hundred creations. Below 200 rooms the
      // first and the last hundred overlap, and the ratio printed at the end says less.
      if (i >= rooms - 100) lastHundred.push_back(*t);
    } else {
      ++failures;
      ++allFailures;
    }
    ++live;
    if (bucket.size() == 100 || i + 1 == rooms) {
      char what[80];
      std::snprintf(what, sizeof what, "  create with %d to %d live rooms", live - static_cast<int>(bucket.size()),
                    live);
      const double masterNow = CpuSeconds(fleet.master), zoneNow = CpuSeconds(fleet.zone);
      char cpu[80];
      std::snprintf(cpu, sizeof cpu, "  master %.2f ms, zone %.2f ms CPU each",
                    1000 * (masterNow - masterCpu) / static_cast<double>(bucket.size()),
                    1000 * (zoneNow - zoneCpu) / static_cast<double>(bucket.size()));
      masterCpu = masterNow;
      zoneCpu = zoneNow;
      PrintStats(what, Summarise(bucket, failures), cpu);
      bucket.clear();
      failures = 0;
    }
    // Compares for equality, and measureAt itself adds up to 20 rooms, so checkpoints must lie
    // further apart than that or one would be jumped over.
    if (std::find(checkpoints.begin(), checkpoints.end(), live) != checkpoints.end()) measureAt(live);
  }
  const Stats overall = Summarise(all, allFailures);
  PrintStats("  every creation", overall);
  const Stats first = Summarise(firstHundred, 0), last = Summarise(lastHundred, 0);
  std::printf("  creation median, first hundred %.2f ms, last hundred %.2f ms (%.2fx)\n", first.median * 1000,
              last.median * 1000, first.median > 0 ? last.median / first.median : 0.0);
  client.RunFor(2);
  double masterIdleCores = 0;
  {
    std::vector<pid_t> everyone = fleet.GameServers();
    // Counted before the master and the zone join the list, so that the printed number is of
    // rooms.
    const std::size_t games = everyone.size();
    everyone.push_back(fleet.master);
    everyone.push_back(fleet.zone);
    const double masterBefore = CpuSeconds(fleet.master), start = Now();
    const Idle idle = MeasureIdle(everyone, idleSeconds, [&](double t) { client.RunFor(t); });
    masterIdleCores = (CpuSeconds(fleet.master) - masterBefore) / (Now() - start);
    std::printf(
        "  %zu idle rooms: master, zone and game servers use %.3f cores in all (the master %.3f), "
        "%.0f wake-ups/s; load average %s\n",
        games, idle.cores, masterIdleCores, idle.wakesPerSecond, LoadAverage().c_str());
  }
  {
    ChatProbe probe(fleet.masterPort);
    if (probe.loggedIn) {
      char what[80];
      std::snprintf(what, sizeof what, "  master chat round trip at %d rooms", live);
      const int count = 200;
      const double cpuBefore = CpuSeconds(fleet.master), start = Now();
      const Stats trips = probe.Sample(count);
      // Example: 0.5 s of CPU over 4 s with an idle rate of 0.05 cores leaves 0.3 s, so 200 trips
      // cost 1.5 ms each against 2.5 ms with the idle work. The floor of 0 below absorbs noise in
      // the idle rate.
      const double cpu = CpuSeconds(fleet.master) - cpuBefore, elapsed = Now() - start;
      // The idle fleet's own keep-alives run meanwhile: the rate measured just before, taken off.
      const double idleRate = masterIdleCores;
      char more[120];
      std::snprintf(more, sizeof more, "  master CPU %.3f ms each (%.3f ms with its idle work); load average %s",
                    1000 * std::max(0.0, cpu - idleRate * elapsed) / count, 1000 * cpu / count, LoadAverage().c_str());
      PrintStats(what, trips, more);
    } else {
      std::fprintf(stderr, "rooms_bench: the chat probe could not log in as a guest\n");
    }
  }
  // Resident memory counts a shared page in full for each process, so its sum overstates the
  // fleet; the proportional figure divides such pages among their users and can be added up.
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
  // On return the client is destroyed before the fleet, since it was declared later, and the fleet
  // then stops its processes.
  return 0;
}

// The fleet as an operator runs it: /readyz of the master and the zone as they come up
// and when the account database goes bad, every role's page accepted by promtool, a real
// Prometheus server scraping master, zone and game server while four bots play, and a
// zone drained with SIGTERM in the middle of a match. Every process is bounded and killed
// when the test ends, also on failure.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/net/roles/RolesTestSupport.h"
#include "tests/ops/OpsTestSupport.h"

namespace Corvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Polls until the answer satisfies done, for at most maxSeconds; the last answer.
template <class Done>
HttpAnswer GetUntil(int port, const std::string& path, Done done, double maxSeconds = 20.0) {
  const auto until = Clock::now() + std::chrono::duration<double>(maxSeconds);
  HttpAnswer answer = HttpGet(port, path);
  while (!done(answer) && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    answer = HttpGet(port, path);
  }
  return answer;
}

// promtool's verdict on a metrics page.
ToolRun CheckPage(const OpsFolder& folder, const std::string& name, const std::string& page) {
  const std::string file = folder.Write(name + ".prom", page);
  return RunTool({"/bin/sh", "-c", "promtool check metrics < '" + file + "'"}, 30.0);
}

TEST(FleetOperations, ReadinessFollowsTheZoneAndTheAccountDatabase) {
  OpsFolder folder("ops-ready");
  Fleet fleet(folder);
  std::string failure;
  ASSERT_TRUE(fleet.StartMaster(failure)) << failure;
  const HttpAnswer before = HttpGet(fleet.masterPort, "/readyz");
  EXPECT_EQ(before.status, 503);
  EXPECT_EQ(before.body, "not ready: no zone server is registered\n");
  EXPECT_EQ(HttpGet(fleet.masterPort, "/healthz").status, 200);

  ASSERT_TRUE(fleet.StartZone(failure)) << failure;
  EXPECT_EQ(GetUntil(fleet.masterPort, "/readyz", [](const HttpAnswer& a) { return a.status == 200; }).body, "ready\n");
  EXPECT_EQ(GetUntil(fleet.zonePort, "/readyz", [](const HttpAnswer& a) { return a.status == 200; }).status, 200);

  for (const auto& [role, port] : {std::pair{"master", fleet.masterPort}, std::pair{"zone", fleet.zonePort}}) {
    const HttpAnswer page = HttpGet(port, "/metrics");
    ASSERT_EQ(page.status, 200) << role;
    const ToolRun check = CheckPage(folder, role, page.body);
    EXPECT_EQ(check.exit, 0) << role << ": " << check.output << check.errors;
  }
  EXPECT_NE(HttpGet(fleet.masterPort, "/metrics").body.find("trix_zones{state=\"taking_rooms\"} 1\n"),
            std::string::npos);

  // The file is there (the first readiness check opened it); now it is no database at all.
  ASSERT_TRUE(std::filesystem::exists(fleet.databasePath));
  std::ofstream(fleet.databasePath, std::ios::trunc) << std::string(4096, 'x');
  const HttpAnswer broken = HttpGet(fleet.masterPort, "/readyz");
  EXPECT_EQ(broken.status, 503);
  EXPECT_EQ(broken.body.rfind("not ready: the account database cannot be used: ", 0), 0u) << broken.body;
}

// A Prometheus server on a free port scraping the three roles every second.
struct Prometheus {
  Prometheus(const OpsFolder& folder, int masterPort, int zonePort, int gamePort) : port(FreePort()) {
    auto job = [](const std::string& name, int target) {
      return "  - job_name: " + name + "\n    static_configs:\n      - targets: ['127.0.0.1:" + std::to_string(target) +
             "']\n";
    };
    const std::string config =
        folder.Write("prometheus.yml",
                     "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n  evaluation_interval: 1s\n"
                     "scrape_configs:\n" +
                         job("master", masterPort) + job("zone", zonePort) + job("game", gamePort));
    std::filesystem::create_directories(folder.Path() / "tsdb");
    process = std::make_unique<ChildProcess>(std::vector<std::string>{
        "prometheus", "--config.file=" + config, "--storage.tsdb.path=" + (folder.Path() / "tsdb").string(),
        "--web.listen-address=127.0.0.1:" + std::to_string(port), "--log.level=warn"});
  }
  bool WaitReady() {
    return GetUntil(
               port, "/-/ready", [](const HttpAnswer& a) { return a.status == 200; }, 30.0)
               .status == 200;
  }
  // The value of the query's first sample, or nothing.
  std::optional<double> Query(const std::string& query) {
    const HttpAnswer answer = HttpGet(port, "/api/v1/query?query=" + UrlEncode(query));
    if (answer.status != 200) return std::nullopt;
    const auto json = nlohmann::json::parse(answer.body, nullptr, false);
    if (json.is_discarded() || json.value("status", "") != "success") return std::nullopt;
    const auto& result = json["data"]["result"];
    if (!result.is_array() || result.empty()) return std::nullopt;
    const double value = std::stod(result[0]["value"][1].get<std::string>());
    if (std::isnan(value)) return std::nullopt;
    return value;
  }
  // Asks until the query's value satisfies done (at most maxSeconds).
  template <class Done>
  std::optional<double> QueryUntil(const std::string& query, Done done, double maxSeconds = 40.0) {
    const auto until = Clock::now() + std::chrono::duration<double>(maxSeconds);
    std::optional<double> value = Query(query);
    while (!(value && done(*value)) && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      value = Query(query);
    }
    return value;
  }

  int port;
  std::unique_ptr<ChildProcess> process;
};

TEST(FleetOperations, PrometheusScrapesTheFleetWhileFourBotsPlay) {
  OpsFolder folder("ops-prometheus");
  Fleet fleet(folder);
  std::string failure;
  ASSERT_TRUE(fleet.StartMaster(failure)) << failure;
  ASSERT_TRUE(fleet.StartZone(failure)) << failure;
  // The first room's game server gets the zone's first port.
  const int gamePort = fleet.zonePort + 1;
  Prometheus prometheus(folder, fleet.masterPort, fleet.zonePort, gamePort);
  ASSERT_TRUE(prometheus.WaitReady()) << prometheus.process->Errors();

  bool roomUp = false;
  auto bots = StartFourBots(*fleet.master, fleet.masterPort, roomUp);
  ASSERT_TRUE(roomUp) << fleet.master->Output();
  // While they play: four players on the game server, one match, cards relayed, and a
  // relay latency quantile under a second.
  const auto players = prometheus.QueryUntil("sum(trix_players{job=\"game\"})", [](double v) { return v == 4; });
  EXPECT_EQ(players, 4.0);
  const HttpAnswer gamePage = HttpGet(gamePort, "/metrics");
  ASSERT_EQ(gamePage.status, 200);
  const ToolRun gameCheck = CheckPage(folder, "game", gamePage.body);
  EXPECT_EQ(gameCheck.exit, 0) << gameCheck.output << gameCheck.errors;
  EXPECT_EQ(prometheus.QueryUntil("trix_matches_started_total{job=\"game\"}", [](double v) { return v == 1; }), 1.0);
  EXPECT_GT(
      prometheus.QueryUntil("trix_moves_relayed_total{job=\"game\",kind=\"card\"}", [](double v) { return v > 8; })
          .value_or(0),
      8.0);
  const auto p90 =
      prometheus.QueryUntil("histogram_quantile(0.9, sum by (le) (rate(trix_relay_seconds_bucket{job=\"game\"}[30s])))",
                            [](double v) { return v > 0; });
  ASSERT_TRUE(p90.has_value());
  EXPECT_LT(*p90, 1.0);
  EXPECT_EQ(
      prometheus.QueryUntil("trix_logins_total{job=\"master\",outcome=\"guest\"}", [](double v) { return v == 4; }),
      4.0);
  EXPECT_EQ(prometheus.Query("sum(trix_game_servers_started_total{job=\"zone\"})"), 1.0);
  const auto disagreement = AgreedMatch(bots);
  EXPECT_FALSE(disagreement) << *disagreement;
  // The match ended after its last contract; the room is gone from the master's list.
  EXPECT_EQ(prometheus.QueryUntil("sum(trix_rooms{job=\"master\"})", [](double v) { return v == 0; }), 0.0);
}

TEST(FleetOperations, ADrainedZoneLetsItsMatchFinishTakesNoNewRoomAndExitsZero) {
  OpsFolder folder("ops-drain");
  Fleet fleet(folder);
  std::string failure;
  ASSERT_TRUE(fleet.StartMaster(failure)) << failure;
  ASSERT_TRUE(fleet.StartZone(failure)) << failure;
  bool roomUp = false;
  auto bots = StartFourBots(*fleet.master, fleet.masterPort, roomUp);
  ASSERT_TRUE(roomUp) << fleet.master->Output();
  // The first contract is over: the match is in play.
  ASSERT_TRUE(bots[0]->WaitForOutput("\"contract\":1,", 60.0)) << bots[0]->Errors();

  fleet.zone->Signal(SIGTERM);
  ASSERT_TRUE(fleet.master->WaitForOutput("is draining: no new rooms go there")) << fleet.master->Output();
  const HttpAnswer zoneReady = HttpGet(fleet.zonePort, "/readyz");
  EXPECT_EQ(zoneReady.status, 503);
  EXPECT_EQ(zoneReady.body, "not ready: draining\n");
  // A new room has nowhere to go.
  ChildProcess late({TRIX_BOT_EXE, "--name", "Late", "--create", "--speed", "60", "--master",
                     "127.0.0.1:" + std::to_string(fleet.masterPort)});
  EXPECT_EQ(late.WaitForExit(60.0), 1);
  EXPECT_NE(late.Errors().find("could not create a room"), std::string::npos) << late.Errors();

  const auto disagreement = AgreedMatch(bots);
  EXPECT_FALSE(disagreement) << *disagreement;
  EXPECT_EQ(fleet.zone->WaitForExit(60.0), 0) << fleet.zone->Errors();
  EXPECT_NE(fleet.zone->Output().find("Zone server stopped (SIGTERM)"), std::string::npos) << fleet.zone->Output();
  // Only the one game server was ever started.
  EXPECT_EQ(fleet.master->Output().find("Registered game server (id = 1)"), std::string::npos);
}

// The cards relayed so far, from the game server's own page.
double CardsRelayed(int port) {
  const std::string page = HttpGet(port, "/metrics").body;
  const std::string series = "trix_moves_relayed_total{kind=\"card\"} ";
  const auto at = page.find(series);
  return at == std::string::npos ? -1 : std::stod(page.substr(at + series.size()));
}

TEST(FleetOperations, ADrainedGameServerFinishesTheContractInPlayThenEnds) {
  const int port = FreePort();
  ChildProcess game({TRIX_GAME_EXE, "-ip", "127.0.0.1", "-port", std::to_string(port), "-master-ip", "127.0.0.1",
                     "-master-port", std::to_string(FreePort())});
  ASSERT_TRUE(game.WaitForOutput("Game server started")) << game.Errors();
  std::vector<std::unique_ptr<ChildProcess>> bots;
  for (int i = 0; i < 4; ++i) {
    bots.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        TRIX_BOT_EXE, "--name", "Bot" + std::to_string(i), "--speed", "5", "--think", "0.1", "--format=jsonl", "--seed",
        std::to_string(30 + i), "--game", "127.0.0.1:" + std::to_string(port)}));
  }
  ASSERT_TRUE(bots[0]->WaitForOutput("\"contract\":1,", 120.0)) << bots[0]->Errors();
  // The second contract is under way once a card of it has been relayed.
  const double afterFirst = CardsRelayed(port);
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (CardsRelayed(port) <= afterFirst && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GT(CardsRelayed(port), afterFirst);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.WaitForExit(120.0), 0) << game.Errors();
  EXPECT_NE(game.Output().find("Draining: "), std::string::npos) << game.Output();
  // Every seat saw the second contract to its end, and none began a third.
  for (auto& bot : bots) {
    bot->WaitForExit(30.0);
    EXPECT_NE(bot->Output().find("\"contract\":2,"), std::string::npos) << bot->Output() << bot->Errors();
    EXPECT_EQ(bot->Output().find("\"contract\":3,"), std::string::npos) << bot->Output();
  }
}

} // namespace
} // namespace Corvane::testing

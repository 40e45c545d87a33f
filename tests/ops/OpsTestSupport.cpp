/*
 * Drives real server processes from tests and checks what they report. A test makes a folder,
 * builds a fleet on it, which writes the three configs there, then starts the master before the
 * zone, since the zone's start is confirmed through the master's output. Bots are launched against
 * the master's port, and their printed contracts are compared once they exit. Failures come back
 * as text or as a status of 0, leaving the assertion to the test.
 */
#include "tests/ops/OpsTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/net/roles/RolesTestSupport.h"

namespace Corvane::testing {

HttpAnswer HttpGet(int port, const std::string& path) {
  HttpAnswer answer;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The limit holds for each blocking call, not the whole exchange, so a server that keeps
  // trickling bytes can take longer than five seconds in total.
  timeval limit{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return answer;
  }
  // "Connection: close" makes the server end the stream after its answer, which is how the loop
  // below learns that the body is complete.
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string text;
  char buffer[8192];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  // The status digits sit at offsets 9 to 11, right after the nine characters of "HTTP/1.1 ",
  // hence the minimum of 12. "HTTP/1.1 200 OK" gives 200.
  if (text.rfind("HTTP/1.1 ", 0) != 0 || text.size() < 12) return answer;
  answer.status = std::stoi(text.substr(9, 3));
  const auto body = text.find("\r\n\r\n");
  if (body != std::string::npos) answer.body = text.substr(body + 4);
  return answer;
}

std::string UrlEncode(const std::string& text) {
  std::string out;
  // The bytes are read unsigned because std::isalnum is undefined for negative values and %02X
  // would print a sign-extended one. A space becomes %20, and a UTF-8 letter is escaped byte by
  // byte.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

ToolRun RunTool(std::vector<std::string> command, double maxSeconds) {
  ChildProcess process(std::move(command));
  ToolRun run;
  run.exit = process.WaitForExit(maxSeconds);
  run.output = process.Output();
  run.errors = process.Errors();
  return run;
}

OpsFolder::OpsFolder(const std::string& name)
    : _path(std::filesystem::temp_directory_path() /
            ("trix-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(FreePort()))) {
  std::filesystem::create_directories(_path);
}

OpsFolder::~OpsFolder() {
  // The error_code overload reports a failed removal instead of throwing, which would end the
  // program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

std::string OpsFolder::Write(const std::string& name, const std::string& text) const {
  // The temporary stream is flushed and closed at the end of this statement, so a process given
  // the returned path reads the whole text.
  std::ofstream(_path / name) << text;
  return (_path / name).string();
}

// Only a reference to the folder is kept, so it must outlive the fleet.
Fleet::Fleet(const OpsFolder& where) : folder(where), masterPort(FreePort()), zonePort(FreePort()) {
  const std::string id = "gameServerRegistrationId = \"ops-test\"\n";
  auto log = [&](const std::string& role) {
    return "logLevel = \"Verbose\"\nlogPath = \"" + (folder.Path() / (role + ".log")).string() + "\"\n";
  };
  databasePath = (folder.Path() / "database.s3db").string();
  masterConfig = folder.Write("master.toml", "ip = \"127.0.0.1\"\nport = " + std::to_string(masterPort) +
                                                 "\nallowGuests = true\nguestName = \"Guest\"\n" + id +
                                                 "databasePath = \"" + databasePath + "\"\n" + log("master"));
  // Written before zone.toml, which has to name this file's path.
  const std::string game =
      folder.Write("game.toml", id + "closeWhenEmpty = true\nshutdownDelaySeconds = 1\n" + log("game"));
  zoneConfig = folder.Write(
      "zone.toml", "zoneServerIp = \"127.0.0.1\"\nzoneServerPort = " + std::to_string(zonePort) +
                       "\nmasterServerIp = \"127.0.0.1\"\nmasterServerPort = " + std::to_string(masterPort) +
                       "\ngameServerBinaryPath = \"" + TRIX_GAME_EXE + "\"\ngameServerConfig = \"" + game + "\"\n" +
                       log("zone") + "drainSeconds = 120\n");
}

bool Fleet::StartMaster(std::string& failure) {
  master = std::make_unique<ChildProcess>(std::vector<std::string>{TRIX_MASTER_EXE, "--config", masterConfig});
  if (master->WaitForOutput("Master server started")) return true;
  failure = "the master did not start: " + master->Errors();
  return false;
}

// Needs StartMaster first, as it reads through the master pointer.
bool Fleet::StartZone(std::string& failure) {
  zone = std::make_unique<ChildProcess>(std::vector<std::string>{TRIX_ZONE_EXE, "--config", zoneConfig});
  if (master->WaitForOutput("Registered zone server")) return true;
  failure = "the zone did not register: " + zone->Errors() + master->Output();
  return false;
}

std::vector<std::unique_ptr<ChildProcess>> StartFourBots(ChildProcess& master, int masterPort, bool& roomUp) {
  std::vector<std::unique_ptr<ChildProcess>> bots;
  for (int i = 0; i < 4; ++i) {
    // The first bot runs alone until its room is registered, for up to 60 seconds. A timeout only
    // clears roomUp; the other three still start.
    if (i == 1) {
      roomUp = master.WaitForOutput("Registered game server", 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    bots.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{TRIX_BOT_EXE, "--name", "Bot" + std::to_string(i), "--avatar", std::to_string(i),
                                 "--speed", "60", "--think", "0.1", "--format=jsonl", "--seed", std::to_string(20 + i),
                                 "--master", "127.0.0.1:" + std::to_string(masterPort)}));
  }
  return bots;
}

std::optional<std::string> AgreedMatch(std::vector<std::unique_ptr<ChildProcess>>& bots) {
  // The seat is left out of the captures because it differs between bots. A line with contract 3,
  // then "x":5, then seat 2 is kept as 3,"x":5.
  static const std::regex line(R"re(\{"game":1,"contract":(\d+),(.*),"seat":\d\})re");
  std::vector<std::vector<std::string>> seen;
  for (auto& bot : bots) {
    if (bot->WaitForExit(240.0) != 0) return "a bot did not end well: " + bot->Errors();
    std::vector<std::string> contracts;
    std::istringstream lines(bot->Output());
    for (std::string text; std::getline(lines, text);) {
      std::smatch m;
      if (std::regex_match(text, m, line)) contracts.push_back(m[1].str() + "," + m[2].str());
    }
    if (contracts.size() != 20) return "a bot reported " + std::to_string(contracts.size()) + " contracts";
    seen.push_back(std::move(contracts));
  }
  // Order counts too: the lists must match entry by entry.
  for (const auto& other : seen) {
    if (other != seen.front()) return "the bots disagree on the contracts";
  }
  return std::nullopt;
}

} // namespace Corvane::testing

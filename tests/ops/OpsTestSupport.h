#pragma once
// What the fleet operation tests share: a folder of their own, plain HTTP GETs, running a
// tool to its end, and a master and zone configured in that folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace Corvane::testing {

struct HttpAnswer {
  int status = 0; // 0: no answer
  std::string body;
};

// GET path from 127.0.0.1:port, bounded to a few seconds.
HttpAnswer HttpGet(int port, const std::string& path);
std::string UrlEncode(const std::string& text);

struct ToolRun {
  std::optional<int> exit;
  std::string output;
  std::string errors;
};
// Runs command to its end (killed after maxSeconds).
ToolRun RunTool(std::vector<std::string> command, double maxSeconds = 120.0);

class OpsFolder {
 public:
  explicit OpsFolder(const std::string& name);
  ~OpsFolder();
  OpsFolder(const OpsFolder&) = delete;
  OpsFolder& operator=(const OpsFolder&) = delete;
  std::string Write(const std::string& name, const std::string& text) const;
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// A master and a zone on free ports, logging into the folder; the zone's game servers
// close when empty. Start() waits until the zone has registered.
struct Fleet {
  explicit Fleet(const OpsFolder& folder);
  // False (with the reason in failure) when a role did not come up.
  bool StartMaster(std::string& failure);
  bool StartZone(std::string& failure);

  const OpsFolder& folder;
  int masterPort = 0;
  int zonePort = 0;
  std::string databasePath;
  std::string masterConfig;
  std::string zoneConfig;
  std::unique_ptr<ChildProcess> master;
  std::unique_ptr<ChildProcess> zone;
};

// Four bots taking a quick match through the master, each second as the first makes the room.
std::vector<std::unique_ptr<ChildProcess>> StartFourBots(ChildProcess& master, int masterPort, bool& roomUp);
// Every bot ends 0 after 20 contracts that all four report alike; the failure otherwise.
std::optional<std::string> AgreedMatch(std::vector<std::unique_ptr<ChildProcess>>& bots);

} // namespace Corvane::testing

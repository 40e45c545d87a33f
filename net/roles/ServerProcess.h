#pragma once
// The life of a server executable around its role: --help, the configuration file
// (--config FILE, else TRIX_CONFIG), messages that name file, key and problem, the
// server-mode main loop waiting on the network, and a clean stop on SIGINT or SIGTERM.
//
//   ServerProcess process(argc, argv, info);
//   MasterServerSettings settings;
//   if (auto exit = process.LoadSettings(settings)) return *exit;
//   if (auto exit = process.CheckPorts({{"-port", settings.port}})) return *exit;
//   ...
//   return process.Run(server, settings.log, "Master server stopped");

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "net/roles/RoleServer.h"
#include "net/roles/ServerStartOptions.h"
#include "net/settings/ConfigFile.h"
#include "net/settings/LogSettings.h"

namespace Corvane {

struct ServerProcessInfo {
  std::string program;                     // "trix-master"
  std::string help;                        // the --help text
  RoleOptionWords words;                   // the role's option words
  std::vector<std::string> numericOptions; // those whose value must be a number
};

class ServerProcess {
 public:
  ServerProcess(int argc, const char* const* argv, ServerProcessInfo info);

  // Exit code when the process must end now (--help: 0; a bad argument or file: 2).
  std::optional<int> ReadOptions();
  // The configuration file (empty without one); the role reads its settings from it.
  ConfigFile& Config() { return _config; }
  // Refuses unknown keys; prints every problem and gives exit code 2 if there is one.
  std::optional<int> FinishConfig();
  // The whole order for a role's settings: options, the file, its check, then the
  // command line over the file.
  template <class Settings>
  std::optional<int> LoadSettings(Settings& settings) {
    if (auto exit = ReadOptions()) return exit;
    settings.Read(_config);
    if (auto exit = FinishConfig()) return exit;
    settings.ApplyCommandLine(GetArguments());
    return std::nullopt;
  }
  // A problem of the command line that stops the process (exit code 2).
  int Fail(const std::string& problem);
  // Fails on the first (option, value) whose value is no port number.
  std::optional<int> CheckPorts(std::initializer_list<std::pair<const char*, int>> ports);

  const Arguments& GetArguments() const { return CommandLineUtils::GetArguments(); }
  engine::MainLoop& GetMainLoop() { return _mainLoop; }

  // Logger, console echo, start, loop until a stop signal; logs stoppedLine and returns 0.
  int Run(RoleServer& server, const LogSettings& log, const std::string& stoppedLine);

 private:
  ServerProcessInfo _info;
  ConfigFile _config;
  engine::RealClock _clock;
  engine::MainLoop _mainLoop{_clock};
};

} // namespace Corvane

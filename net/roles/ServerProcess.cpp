#include "net/roles/ServerProcess.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "net/transport/NetworkLoop.h"

namespace Corvane {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int signal) { g_stopSignal = signal; }

// Quits the loop once a stop signal has arrived; the loop's poll never waits long.
class QuitOnStopSignal final : public engine::LoopListener {
 public:
  explicit QuitOnStopSignal(engine::MainLoop& loop) : _loop(loop) {}
  void OnFrame() override {
    if (g_stopSignal != 0 && !_loop.IsQuitRequested()) _loop.Quit(0);
  }

 private:
  engine::MainLoop& _loop;
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A peer that closes its socket must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
}

// Every connection costs a descriptor; the soft limit (often 1024) would cap the
// listeners below their configured connections, so take what the hard limit allows.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace

ServerProcess::ServerProcess(int argc, const char* const* argv, ServerProcessInfo info) : _info(std::move(info)) {
  CommandLineUtils::SetArguments(argc, argv);
  _mainLoop.SetTargetFrameRate(0);
}

std::optional<int> ServerProcess::ReadOptions() {
  const char* environment = std::getenv(ConfigEnvironmentVariable);
  const auto options = ServerStartOptions::Read(GetArguments(), _info.words,
                                                environment ? std::optional<std::string>(environment) : std::nullopt);
  if (options.help) {
    std::cout << _info.help;
    return 0;
  }
  if (!options.errors.empty()) {
    for (const auto& error : options.errors) std::cerr << _info.program << ": " << error << '\n';
    std::cerr << _info.program << ": run " << _info.program << " --help for the options\n";
    return 2;
  }
  // A value that cannot be used stops the process, as a bad file value does: a server
  // running on other settings than asked would mislead whoever started it.
  const auto unusable = IgnoredOptionWarnings(GetArguments(), _info.words.valued, _info.numericOptions);
  if (!unusable.empty()) {
    for (const auto& problem : unusable) std::cerr << _info.program << ": " << problem << '\n';
    std::cerr << _info.program << ": run " << _info.program << " --help for the options\n";
    return 2;
  }
  if (options.configPath) {
    std::string error;
    auto file = ConfigFile::Load(*options.configPath, error);
    if (!file) {
      std::cerr << _info.program << ": " << error << '\n';
      return 2;
    }
    _config = std::move(*file);
  }
  return std::nullopt;
}

std::optional<int> ServerProcess::FinishConfig() {
  _config.RejectUnknownKeys();
  if (_config.Ok()) return std::nullopt;
  for (const auto& error : _config.Errors()) std::cerr << _info.program << ": " << error << '\n';
  std::cerr << _info.program << ": fix the configuration and start again\n";
  return 2;
}

int ServerProcess::Fail(const std::string& problem) {
  std::cerr << _info.program << ": " << problem << '\n';
  return 2;
}

std::optional<int> ServerProcess::CheckPorts(std::initializer_list<std::pair<const char*, int>> ports) {
  for (const auto& [option, port] : ports) {
    if (port < 0 || port > 65535) {
      return Fail(std::string(option) + " " + std::to_string(port) + " is not a port number (0 to 65535)");
    }
  }
  return std::nullopt;
}

int ServerProcess::Run(RoleServer& server, const LogSettings& log, const std::string& stoppedLine) {
  server.SetLogger(log.CreateLogger());
  server.SetConsoleEcho([](const std::string& text) { std::cout << text << std::endl; }, log.logLevel);
  InstallStopSignals();
  RaiseDescriptorLimit();
  NetworkLoop& network = server.Loop();
  _mainLoop.AddPoller(&network);
  QuitOnStopSignal quitOnSignal(_mainLoop);
  _mainLoop.AddListener(&quitOnSignal);
  server.Start();
  // A server that cannot listen is not started, whatever a supervisor would think.
  if (!server.ListenFailure().empty()) {
    server.Log(LogLevel::Error, _info.program + " not started: " + server.ListenFailure());
    std::cerr << _info.program << ": " << server.ListenFailure()
              << "; stop whatever uses it or choose another address or port\n";
    _mainLoop.RemoveListener(&quitOnSignal);
    _mainLoop.RemovePoller(&network);
    return 1;
  }
  const int exitCode = _mainLoop.Run();
  _mainLoop.RemoveListener(&quitOnSignal);
  _mainLoop.RemovePoller(&network);
  if (g_stopSignal != 0) {
    server.Log(LogLevel::Verbose, stoppedLine + " (" + SignalName(g_stopSignal) + ")");
  } else {
    server.Log(LogLevel::Verbose, stoppedLine);
  }
  return exitCode;
}

} // namespace Corvane

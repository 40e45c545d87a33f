#include "net/roles/ServerProcess.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "net/roles/ServiceNotify.h"
#include "net/roles/SignalPipe.h"
#include "net/transport/NetworkLoop.h"

namespace Corvane {

namespace {

// What the stop signals asked for; set on the loop's thread from the signal pipe.
struct StopRequest {
  int signal = 0;
  int terminations = 0;
  bool interrupted = false;

  void Note(int caught) {
    signal = caught;
    if (caught == SIGTERM) ++terminations;
    if (caught == SIGINT) interrupted = true;
  }
};

// The first SIGTERM drains the role (the work in hand finishes, nothing new is taken);
// SIGINT, or a second SIGTERM, quits at once. A signal wakes the loop through its pipe.
class QuitOnStopSignal final : public engine::LoopListener {
 public:
  QuitOnStopSignal(engine::MainLoop& loop, RoleServer& server, const StopRequest& stop)
      : _loop(loop), _server(server), _stop(stop) {}
  void OnFrame() override {
    if (_loop.IsQuitRequested() || _stop.signal == 0) return;
    if (_stop.interrupted || _stop.terminations > 1) return _loop.Quit(0);
    if (!_server.IsDraining()) {
      NotifyServiceManager("STOPPING=1");
      _server.BeginDrain();
    }
    if (_server.DrainFinished()) _loop.Quit(0);
  }

 private:
  engine::MainLoop& _loop;
  RoleServer& _server;
  const StopRequest& _stop;
};

// The network as the server loop's poller, sleeping until the loop's next timer is due
// rather than the loop's short default cap: an idle server then wakes only for its
// timers, ENet's and the signals'. While draining, the drain's end is checked each frame,
// so the wait keeps the short cap there.
class ServerWait final : public engine::LoopPoller {
 public:
  ServerWait(engine::MainLoop& loop, NetworkLoop& network, RoleServer& server)
      : _loop(loop), _network(network), _server(server) {}
  void Poll(double maxWaitSeconds) override {
    double wait = 0;
    if (maxWaitSeconds > 0) {
      wait = _server.IsDraining() ? maxWaitSeconds : _loop.SecondsUntilNextDue();
    }
    _network.Poll(wait);
  }

 private:
  engine::MainLoop& _loop;
  NetworkLoop& _network;
  RoleServer& _server;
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
  // A peer that closes its socket must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();
  NetworkLoop& network = server.Loop();
  StopRequest stop;
  SignalPipe stopSignals({SIGINT, SIGTERM}, network, [&stop](int signal) { stop.Note(signal); });
  ServerWait wait(_mainLoop, network, server);
  _mainLoop.AddPoller(&wait);
  QuitOnStopSignal quitOnSignal(_mainLoop, server, stop);
  _mainLoop.AddListener(&quitOnSignal);
  server.Start();
  // A server that cannot listen is not started, whatever a supervisor would think.
  if (!server.ListenFailure().empty()) {
    server.Log(LogLevel::Error, _info.program + " not started: " + server.ListenFailure());
    std::cerr << _info.program << ": " << server.ListenFailure()
              << "; stop whatever uses it or choose another address or port\n";
    _mainLoop.RemoveListener(&quitOnSignal);
    _mainLoop.RemovePoller(&wait);
    return 1;
  }
  // Under systemd (Type=notify) the start returns once the role listens.
  NotifyServiceManager("READY=1");
  const int exitCode = _mainLoop.Run();
  _mainLoop.RemoveListener(&quitOnSignal);
  _mainLoop.RemovePoller(&wait);
  if (stop.signal != 0) {
    server.Log(LogLevel::Verbose, stoppedLine + " (" + SignalName(stop.signal) + ")");
  } else {
    server.Log(LogLevel::Verbose, stoppedLine);
  }
  return exitCode;
}

} // namespace Corvane

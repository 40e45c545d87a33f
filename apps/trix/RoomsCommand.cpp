// trix rooms: connects to a master server, sends one rooms request, prints the answer.
// With --stay it then joins the game server it was given and stays until Ctrl-C, so the
// room counts one player and closes itself once that player has left.
#include "apps/trix/RoomsCommand.h"

#include <netdb.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/CommandLine.h"
#include "engine/core/AvatarPreferences.h"
#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "net/client/ClientAPI.h"
#include "net/rooms/GameRoomsClientAddon.h"
#include "net/transport/NetworkLoop.h"

namespace {

// Counted from Begin(). The message given when it runs out spells out the 15 seconds itself, so
// change both together.
constexpr double kAnswerSeconds = 15.0;

const char* kHelp =
    "Usage: trix rooms --master HOST:PORT COMMAND [OPTIONS]\n"
    "\n"
    "Talks to a Trix master server about rooms and prints what it answers.\n"
    "\n"
    "Commands:\n"
    "  list                  the rooms the master lists: id, players, size, open or private, address\n"
    "  create NAME           a new room; NAME is the creator's name in the room's roster\n"
    "  join ID               join the room with that id\n"
    "  play-now              join the first open room, or get a new one\n"
    "  ping                  the number of players logged in at the master\n"
    "\n"
    "Options:\n"
    "  --master HOST:PORT    the master server (required)\n"
    "  --password P          create: the room's password (a private room); join: the password to give\n"
    "  --players N           create, play-now: the room's size (default 4)\n"
    "  --name NAME           play-now: your name in the roster (default: the game's avatar name, which\n"
    "                        join always gives)\n"
    "  --stay                create, join, play-now: connect to the room's game server and stay until\n"
    "                        Ctrl-C; the room counts you while you stay\n"
    "  --help                show this text\n"
    "\n"
    "Exit status: 0 answered, 1 refused or no answer, 2 a bad command line.\n";

// A signal handler may do very little, so it just sets this flag, and InterruptWatch reads it on
// the loop's next frame.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnInterrupt(int) { g_interrupted = 1; }

struct Options {
  std::string host;
  int port = 0;
  std::string command;
  std::string argument;
  std::string password;
  int players = 4;
  // Unset means the avatar name from the preferences is used, which is why an empty string cannot
  // stand for it.
  std::optional<std::string> name;
  bool stay = false;
};

// Returns the exit status for a bad command line, so a caller can report and leave in one
// statement.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "trix rooms: %s\ntrix rooms: run trix rooms --help for the commands\n", problem.c_str());
  return 2;
}

std::optional<int> ParseNumber(std::string_view text) {
  int value = 0;
  if (!trix::cli::ParseNumber(text, value)) return std::nullopt;
  return value;
}

// Fills options; an exit status when the command line is bad or --help was asked.
std::optional<int> Parse(int argc, char** argv, Options& options) {
  using trix::cli::IsOption;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view text;
    // Fetches the value of the option at position i into text, which the branches share. Read text
    // only after this has returned true.
    auto value = [&](std::string_view name) { return trix::cli::OptionValue(argc, argv, i, name, text); };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (IsOption(arg, "--master")) {
      if (!value("--master")) return Usage("--master needs HOST:PORT, e.g. --master 127.0.0.1:8000");
      const auto address = trix::cli::ParseHostPort(text);
      if (!address)
        return Usage(trix::cli::Quoted("--master needs HOST:PORT, e.g. --master 127.0.0.1:8000, not ", text));
      options.host = address->host;
      options.port = address->port;
    } else if (IsOption(arg, "--password")) {
      if (!value("--password")) return Usage("--password needs a value");
      options.password = std::string(text);
    } else if (IsOption(arg, "--players")) {
      const auto players = value("--players") ? ParseNumber(text) : std::nullopt;
      // A missing value and one that is not a number both arrive here as an empty optional and get
      // the same message as a number out of range: 0 and 65 are refused, 1 and 64 accepted.
      if (!players || *players < 1 || *players > 64) return Usage("--players needs a number from 1 to 64");
      options.players = *players;
    } else if (IsOption(arg, "--name")) {
      if (!value("--name")) return Usage("--name needs a value");
      options.name = std::string(text);
    } else if (arg == "--stay") {
      options.stay = true;
    } else if (arg.starts_with("--")) {
      return Usage(trix::cli::Quoted("unknown option ", arg));
    } else {
      // Words are collected apart from the options, so "create Ann --stay" and "--stay create Ann"
      // both give the words create and Ann. A word with a single dash, other than -h, lands here
      // too.
      words.emplace_back(arg);
    }
  }
  // These checks wait until every argument has been read, because the options and the command may
  // come in any order.
  if (options.host.empty()) return Usage("which master? pass --master HOST:PORT");
  if (words.empty()) return Usage("no command; one of list, create NAME, join ID, play-now, ping");
  options.command = words[0];
  const bool needsArgument = options.command == "create" || options.command == "join";
  const bool known =
      needsArgument || options.command == "list" || options.command == "play-now" || options.command == "ping";
  if (!known) return Usage("unknown command '" + options.command + "'");
  // The count includes the command itself, so 2 means exactly one argument.
  if (needsArgument && words.size() != 2) {
    return Usage(options.command == "create" ? "create needs the creator's NAME" : "join needs the room's ID");
  }
  if (!needsArgument && words.size() != 1) return Usage("'" + options.command + "' takes no argument");
  if (needsArgument) options.argument = words[1];
  // Request() dereferences the parsed id without a test of its own and relies on this check.
  if (options.command == "join" && !ParseNumber(options.argument)) {
    return Usage("join needs a room id (a number, as list shows it), not '" + options.argument + "'");
  }
  return std::nullopt;
}

// The roster entries of a room's name: "Ann,1,Bob,3," -> "Ann, Bob".
std::string Roster(const std::string& name) {
  // The name is cut at its commas and every second part is kept. "Ann,1,Bob,3," gives Ann, 1, Bob,
  // 3, and the indexes 0 and 2 are the names.
  std::vector<std::string> parts;
  std::string current;
  for (char c : name) {
    if (c == ',') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // A closing comma leaves nothing over, while a name that lacks one still has its last part here.
  if (!current.empty()) parts.push_back(current);
  std::string players;
  for (std::size_t i = 0; i < parts.size(); i += 2) players += (players.empty() ? "" : ", ") + parts[i];
  // A room without names shows as "-", so the list's last column is not blank.
  return players.empty() ? "-" : players;
}

const char* CreateErrorText(Corvane::CreateGameRoomError) {
  return "no zone server could start a room (ZoneServerUnavailable); try again later";
}

const char* JoinErrorText(Corvane::JoinGameRoomError error) {
  switch (error) {
    case Corvane::JoinGameRoomError::GameFull:
      return "the room is full (GameFull)";
    case Corvane::JoinGameRoomError::GameExpired:
      return "this room has closed (GameExpired); run list for the current ones";
    case Corvane::JoinGameRoomError::GameNotFound:
      return "no room ever had this id (GameNotFound); run list for the current ones";
    case Corvane::JoinGameRoomError::InvalidPassword:
      return "wrong password (InvalidPassword)";
  }
  // Reached by a value outside the four above, so the caller always has a text to print.
  return "refused";
}

// One request from connecting to the printed answer. Begin() connects, Request() sends the
// command, and the answer's callback ends in Finish(), which quits the loop with the exit status;
// with --stay, Address() keeps the loop running instead. The callbacks hold this and the members
// refer to the caller's objects, so the session must outlive the loop's run, and the options, loop
// and preferences must outlive the session.
class RoomsSession {
 public:
  RoomsSession(const Options& options, engine::MainLoop& loop, const engine::Preferences& preferences)
      : _options(options), _loop(loop), _preferences(preferences) {
    _api.masterServerIp = options.host;
    _api.masterServerPort = options.port;
    _api.SetPreferences(&_preferences);
    _api.Start();
    // The room calls in Request() go through this addon, so it is added before Begin() connects.
    // The unique_ptr hands it over to the client.
    _api.AddAddon(std::make_unique<Corvane::GameRoomsClientAddon>(), Corvane::ClientAddonType::MasterServer);
  }

  void Begin() {
    // A name that does not resolve is not a master that is down.
    addrinfo hints{};
    // Asks for IPv4 alone, so a host with nothing but IPv6 addresses counts as unresolved.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(_options.host.c_str(), nullptr, &hints, &found); error != 0) {
      const std::string problem = "cannot resolve the host name '" + _options.host + "' (" + gai_strerror(error) +
                                  "); check the name in --master";
      // Once the loop runs: a quit asked for before it starts would be lost.
      _loop.GetDelayedCalls().Schedule(this, "unresolved", 0, [this, problem] { Finish(1, "", problem); });
      return;
    }
    // The lookup was just a test: its result is dropped, and the client connects by the host name
    // it was given in the constructor.
    freeaddrinfo(found);
    _api.ConnectToMasterServer(
        [this] { Request(); },
        [this] {
          if (_done) return;
          Finish(1, "", "cannot reach the master server at " + Where() + "; check that trix-master runs there");
        });
    // The limit tests _answered and not _done, because a session that stays in a room has its
    // answer but is not done, and must not be ended after 15 seconds.
    _loop.GetDelayedCalls().Schedule(this, "answer-limit", kAnswerSeconds, [this] {
      if (!_answered) Finish(1, "", "no answer from the master server within 15 seconds");
    });
  }

 private:
  std::string Where() const { return _options.host + ":" + std::to_string(_options.port); }
  // One player's roster entry, name then avatar index, each closed by a comma, as in "Ann,1,".
  // Roster() takes this form apart again.
  std::string Entry() const {
    const std::string name = _options.name ? *_options.name : engine::avatar::Name(_preferences);
    return name + "," + std::to_string(engine::avatar::Index(_preferences)) + ",";
  }

  // Runs once the master server is connected. Parse() has let through five commands only, so the
  // last branch can be nothing but play-now. The callbacks capture this and no locals, since they
  // may run after this method has returned.
  void Request() {
    const std::string& c = _options.command;
    auto created = [this](const std::string& ip, int port) { Created(ip, port); };
    auto joined = [this](const std::string& ip, int port) { Address("joined the room at ", ip, port); };
    auto createFailed = [this](Corvane::CreateGameRoomError e) {
      Finish(1, "", std::string("could not create the room: ") + CreateErrorText(e));
    };
    if (c == "ping") {
      _api.Ping([this](int players) {
        Finish(0, std::to_string(players) + (players == 1 ? " player" : " players") + " at the master", "");
      });
    } else if (c == "list") {
      _api.FindGameRooms({}, {}, [this](const std::vector<Corvane::SpawnedGameNetwork>& games) { List(games); });
    } else if (c == "create") {
      // The room's name is its roster, the creator first.
      const int index = engine::avatar::Index(_preferences);
      _api.CreateGameRoom(_options.argument + "," + std::to_string(index) + ",", _options.players, _options.password,
                          created, createFailed);
    } else if (c == "join") {
      _api.JoinGameRoom(*ParseNumber(_options.argument), _options.password, joined,
                        [this](Corvane::JoinGameRoomError e) {
                          Finish(1, "", std::string("could not join the room: ") + JoinErrorText(e));
                        });
    } else {
      // Play-now can end either way, so it passes both callbacks: a joined room is reported at
      // once, while a new one is first looked up for its id.
      _api.PlayNow(Entry(), _options.players, {}, joined, created, createFailed);
    }
  }

  void List(const std::vector<Corvane::SpawnedGameNetwork>& games) {
    std::string text;
    if (games.empty()) text = "no rooms\n";
    for (const auto& game : games) {
      text += "room " + std::to_string(game.id) + "  " + std::to_string(game.numPlayers) + "/" +
              std::to_string(game.maxPlayers) + "  " + (game.isPrivate ? "private" : "open") + "  " + game.ip + ":" +
              std::to_string(game.port) + "  players: " + Roster(game.name);
      for (const auto& property : game.properties) text += "  " + property.name + "=" + property.value;
      text += "\n";
    }
    // Finish() adds a newline of its own, so the last one is taken off. The text is never empty
    // here, as an empty list has put "no rooms" in it.
    text.pop_back();
    Finish(0, text, "");
  }

  // The answer names the address only: the new room's id comes from the list.
  void Created(const std::string& ip, int port) {
    // Asks for the list again and finds the new room by its address and port together, since
    // several rooms can share one address. If the list does not show it, the answer is still
    // printed, without an id.
    _api.FindGameRooms({}, {}, [this, ip, port](const std::vector<Corvane::SpawnedGameNetwork>& games) {
      std::string what = "room created at ";
      for (const auto& game : games) {
        if (game.ip == ip && game.port == port) what = "room " + std::to_string(game.id) + " created at ";
      }
      Address(what.c_str(), ip, port);
    });
  }

  // Reports the room's address. Without --stay that is the end, with status 0. With it the answer
  // is marked as given but the session is not done, so the loop runs on until InterruptWatch quits
  // it.
  void Address(const char* what, const std::string& ip, int port) {
    const std::string address = ip + ":" + std::to_string(port);
    if (!_options.stay) {
      Finish(0, what + address, "");
      return;
    }
    _answered = true;
    std::printf("%s%s\n", what, address.c_str());
    // Output to a pipe or file is held back in a buffer, and the program may now stay for long, so
    // whoever reads it would not see the address without the flush.
    std::fflush(stdout);
    _api.JoinGameServer(ip, port, [address] {
      std::printf("in the room at %s; press Ctrl-C to leave\n", address.c_str());
      std::fflush(stdout);
    });
  }

  // The first call wins: it prints, sets the exit status and silences the time limit, and later
  // callbacks change nothing. Answers go to stdout and problems to stderr, so a script can read
  // the answer by itself.
  void Finish(int status, const std::string& out, const std::string& error) {
    if (_done) return;
    _done = _answered = true;
    if (!out.empty()) std::printf("%s\n", out.c_str());
    if (!error.empty()) std::fprintf(stderr, "trix rooms: %s\n", error.c_str());
    _loop.Quit(status);
  }

  const Options& _options;
  engine::MainLoop& _loop;
  const engine::Preferences& _preferences;
  Corvane::ClientAPI _api;
  // Set as soon as the master has answered, which stops the time limit. _done is set in Finish()
  // alone and means the loop has been told to quit.
  bool _answered = false;
  bool _done = false;
};

// Ends the loop on Ctrl-C (the session stays in a room until then).
class InterruptWatch final : public engine::LoopListener {
 public:
  explicit InterruptWatch(engine::MainLoop& loop) : _loop(loop) {}
  void OnFrame() override {
    // The second test keeps the status of a quit already asked for, which a late Ctrl-C would
    // otherwise replace with 0.
    if (g_interrupted && !_loop.IsQuitRequested()) _loop.Quit(0);
  }

 private:
  engine::MainLoop& _loop;
};

} // namespace

int RunRoomsCommand(int argc, char** argv) {
  Options options;
  if (auto exit = Parse(argc, argv, options)) return *exit;
  engine::Random::InitFromEnvironmentOrEntropy();
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  const engine::Preferences preferences(engine::Preferences::DefaultPath());
  engine::RealClock clock;
  engine::MainLoop loop(clock);
  loop.SetTargetFrameRate(0);
  Corvane::NetworkLoop& network = Corvane::NetworkLoop::Default();
  loop.AddPoller(&network);
  InterruptWatch watch(loop);
  loop.AddListener(&watch);
  int status = 0;
  {
    RoomsSession session(options, loop, preferences);
    session.Begin();
    status = loop.Run();
    // The answer limit may still be pending and its closure points at the session, so it is
    // cancelled, by the same key it was scheduled with, before the session is destroyed.
    loop.GetDelayedCalls().CancelAll(&session);
  }
  // The loop holds a bare pointer to watch, which is destroyed before the loop, so it is taken off
  // first.
  loop.RemoveListener(&watch);
  loop.RemovePoller(&network);
  return status;
}

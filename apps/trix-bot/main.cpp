// trix-bot: a headless online player. It runs the client's own flow (master server, guest
// entry, a room, the game server, the table with the network flag set) and lets the
// computer choose its seat's moves through the table's real card input.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "ai/MakeComputerPlayer.h"
#include "apps/common/CommandLine.h"
#include "apps/trix-bot/BotReport.h"
#include "engine/core/AvatarPreferences.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "frontend/OnlineSession.h"
#include "frontend/OnlineTexts.h"
#include "frontend/RejoinSession.h"
#include "frontend/StartScreenTrix.h"
#include "match/TrixClientAPI.h"
#include "match/TrixMatchSession.h"
#include "net/core/PlayerAdmission.h"
#include "net/transport/NetworkLoop.h"
#include "presentation/AvatarNames.h"
#include "presentation/TableScene.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/SceneNames.h"

namespace {

// The defaults named here are the initial values of Options and the limits are those ReadOptions
// checks, so a change to either needs a change to this text.
const char* kHelp =
    "Usage: trix-bot --master HOST:PORT [--room ID | --create] [options]\n"
    "       trix-bot --game HOST:PORT [options]\n"
    "\n"
    "A headless online Trix player: connects to the master server, enters as a guest,\n"
    "takes a quick match (play now, 4 seats) unless --room or --create says otherwise,\n"
    "joins the room's game server and plays the whole match of 20 contracts, the\n"
    "computer choosing its seat's contract, doubles and cards through the table's input.\n"
    "\n"
    "Options:\n"
    "  --master HOST:PORT  the master server\n"
    "  --room ID           join the room with this id instead of a quick match\n"
    "  --create            create a room of 4 seats and join it\n"
    "  --game HOST:PORT    skip the master: join this game server directly\n"
    "  --name NAME         the player's name, at most 16 characters (default Bot)\n"
    "  --avatar N          the avatar index 0..9 (default: drawn at random from 0..4)\n"
    "  --speed K           time scale of the table, K > 0 (default 1: a person's pace)\n"
    "  --think S           seconds of table time before each of its moves (default 0.3)\n"
    "  --ai LEVEL          who decides its moves: easy (default, the built-in player),\n"
    "                      normal or hard (the search, with a small or a full budget)\n"
    "  --think-ms N        the search's time per decision in ms (default 50)\n"
    "  --format=text       (default) one line per contract for a person\n"
    "  --format=jsonl      one JSON object per contract, seats and scores in the game\n"
    "                      server's seat order, plus \"seat\" (this bot's seat):\n"
    "                        {\"game\":1,\"contract\":C,\"chooser\":S,\"kingdom\":\"Queens\",\n"
    "                         \"deal\":SEED,\"scores\":[s0,s1,s2,s3],\"seat\":M}\n"
    "                      and at the end {\"game\":1,\"totals\":[t0,t1,t2,t3],\"seat\":M}\n"
    "  --seed S            seed of the bot's own random draws\n"
    "  --rejoin-file PATH  keep the seat's ticket (game server, seat, token) in PATH;\n"
    "                      started with a ticket there, the bot takes that seat back\n"
    "                      instead of looking for a room (the file goes when the match\n"
    "                      ends or the seat is lost)\n"
    "  --drop-after N      close the game server connection after N of its own moves,\n"
    "                      then take the seat back (once per run)\n"
    "  --log               also print the table's debug log to standard error\n"
    "  --help              show this text\n"
    "\n"
    "An option's value may follow it after a space or an equals sign (--seed 7, --seed=7).\n"
    "\n"
    "A lost game server connection mid-game is tried again with backoff for 60 s, and\n"
    "the seat taken back with its token, if the game server holds it (reconnectSeconds).\n"
    "\n"
    "Exit status: 0 the match was played to its end, 1 a connection was refused or lost\n"
    "(the reason is printed), 2 bad options.\n";

using Address = trix::cli::HostPort;
using trix::cli::ParseNumber;

// Once ReadOptions returns nullopt, exactly one of master and game is set; Bot::Start relies on
// this when it dereferences them. The bot keeps a reference to this object, so it has to live as
// long as the bot.
struct Options {
  std::optional<Address> master;
  std::optional<Address> game;
  std::string name = "Bot";
  std::optional<int> avatar;
  std::optional<std::string> room;
  bool create = false;
  double speed = 1.0;
  double think = 0.3;
  // main treats this name like "easy": no search player is made for either.
  std::string ai = "heuristic";
  double thinkMs = 50.0;
  trix::BotReport::Format format = trix::BotReport::Format::Text;
  // Unset, the random draws are seeded from the environment or from entropy.
  std::optional<std::uint64_t> seed;
  bool log = false;
  std::optional<std::filesystem::path> rejoinFile;
  // 0 means that no drop is wanted. The option itself refuses 0, so the two cases can't be
  // confused.
  int dropAfter = 0;
};

// Returns the exit code 2, which ReadOptions hands on as its own result to end the process.
int BadOption(const std::string& message) { return trix::cli::BadOption("trix-bot", message); }

// Exit code when the process must end now.
std::optional<int> ReadOptions(int argc, char** argv, Options& options) {
  // i also moves inside the loop: value() steps it over a value given as a separate word.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view text;
    // The option's own name without any "=VALUE", so both forms read the same.
    const std::string_view name = arg.substr(0, arg.find('='));
    auto value = [&](std::string_view& out) { return trix::cli::OptionValue(argc, argv, i, name, out); };
    // Options without a value are compared with the whole word, so "--create=1" is not taken for
    // "--create" and ends as an unknown option.
    if (arg == "--help") {
      std::fputs(kHelp, stdout);
      // Ends at once: a bad option before --help is still reported, one after it is not looked at.
      return 0;
    } else if (name == "--master" || name == "--game") {
      // A missing value and a malformed address both end as nullopt and share one message.
      const auto address = value(text) ? trix::cli::ParseHostPort(text) : std::nullopt;
      if (!address) return BadOption(std::string(name) + " needs HOST:PORT");
      (name == "--master" ? options.master : options.game) = *address;
    } else if (name == "--name") {
      if (!value(text) || text.empty()) return BadOption("--name needs a name");
      // The client's own limit: a game server refuses longer names.
      if (!Corvane::PlayerNameFits(text) || text.find(',') != std::string_view::npos)
        return BadOption("--name needs at most " + std::to_string(Corvane::kMaxPlayerNameCharacters) +
                         " characters and no comma");
      options.name = std::string(text);
    } else if (name == "--avatar") {
      int avatar = 0;
      // The limit follows the list of avatar names, so the check and its message stay right when
      // the list grows.
      const int last = static_cast<int>(trix::kCircularAvatarNames.size()) - 1;
      if (!value(text) || !ParseNumber(text, avatar) || avatar < 0 || avatar > last)
        return BadOption("--avatar needs a number from 0 to " + std::to_string(last));
      options.avatar = avatar;
    } else if (name == "--room") {
      if (!value(text) || text.empty()) return BadOption("--room needs a room id");
      options.room = std::string(text);
    } else if (arg == "--create") {
      options.create = true;
    } else if (name == "--speed" || name == "--think") {
      double number = 0.0;
      if (!value(text) || !ParseNumber(text, number) || number < 0.0 || (name == "--speed" && number <= 0.0))
        return BadOption(std::string(name) + " needs a positive number");
      (name == "--speed" ? options.speed : options.think) = number;
    } else if (name == "--ai") {
      if (!value(text) || !trix::ai::IsComputerPlayerName(text)) return BadOption("--ai needs easy, normal or hard");
      options.ai = std::string(text);
    } else if (name == "--think-ms") {
      if (!value(text) || !ParseNumber(text, options.thinkMs) || options.thinkMs <= 0.0)
        return BadOption("--think-ms needs a positive number");
    } else if (arg == "--format=text") {
      options.format = trix::BotReport::Format::Text;
    } else if (arg == "--format=jsonl") {
      options.format = trix::BotReport::Format::JsonLines;
    } else if (name == "--seed") {
      std::uint64_t seed = 0;
      if (!value(text) || !ParseNumber(text, seed)) return BadOption("--seed needs a whole number");
      options.seed = seed;
    } else if (arg == "--log") {
      options.log = true;
    } else if (name == "--rejoin-file") {
      if (!value(text) || text.empty()) return BadOption("--rejoin-file needs a file path");
      options.rejoinFile = std::filesystem::path(text);
    } else if (name == "--drop-after") {
      if (!value(text) || !ParseNumber(text, options.dropAfter) || options.dropAfter <= 0)
        return BadOption("--drop-after needs a positive whole number");
    } else {
      return BadOption("unknown option '" + std::string(arg) + "'");
    }
  }
  // The two flags are equal when both addresses were given or neither was, and both cases are
  // refused.
  if (options.master.has_value() == options.game.has_value()) return BadOption("give either --master or --game");
  if (options.game && (options.room || options.create)) return BadOption("--room and --create need --master");
  if (options.room && options.create) return BadOption("give --room or --create, not both");
  return std::nullopt;
}

// Preferences of this run only, in a file of its own that goes with the process.
class RunPreferences {
 public:
  // The process id in the name keeps bots running at the same time on one machine from sharing a
  // file.
  RunPreferences()
      : _file(std::filesystem::temp_directory_path() /
              ("trix-bot-" + std::to_string(::getpid()) + "-preferences.toml")) {}
  ~RunPreferences() {
    // With an error code remove does not throw for a file system error, which a destructor must
    // not let out; a file that was never written is no error either.
    std::error_code ignored;
    std::filesystem::remove(_file, ignored);
  }
  const std::filesystem::path& File() const { return _file; }

 private:
  std::filesystem::path _file;
};

// Drives the entry screen as a person would, and ends the run.
class Bot {
 public:
  // The callbacks set here and the report's seat function keep this, so the bot has to stay at its
  // address while the world runs. The seat is looked up at each call, since there is no table yet
  // at this point.
  Bot(engine::World& world, trix::TrixClientAPI& api, const Options& options)
      : _world(world), _api(api), _options(options), _report(options.format, [this] { return Seat(); }) {
    // Leaving ends the match for every seat: a seat still behind gets a moment to finish.
    _report.onFinished = [this] {
      // Starts the stay that Watch measures before it quits.
      _finishedAt = std::chrono::steady_clock::now();
      // The match is over, so a later run must not try to take this seat back.
      ForgetTicket();
    };
    _report.onOwnMove = [this] {
      // With dropAfter 3 the third own move sets the flag. Watch closes the connection on a frame
      // of its own, not inside the table's notification. Once _dropped is set, moves are no longer
      // counted, so it happens once.
      if (_options.dropAfter > 0 && !_dropped && ++_ownMoves >= _options.dropAfter) _dropDue = true;
    };
    // The file follows the ticket the api holds: written when one is given, removed when it is
    // lost.
    _api.onTicket = [this](const trix::SeatTicket& ticket) { KeepTicket(ticket); };
    _api.onTicketLost = [this] { ForgetTicket(); };
  }

  trix::BotReport& Report() { return _report; }

  void Fail(const std::string& reason) {
    // The first reason wins: what fails as a result of it prints nothing more. After the last
    // contract a lost connection is no failure, and the exit code stays with Watch.
    if (_failed || _report.Finished()) return;
    _failed = true;
    std::fprintf(stderr, "trix-bot: %s\n", reason.c_str());
    _world.GetLoop().Quit(1);
  }

  // The menu opens when a connection is lost (or, unseen, after the last contract).
  void OnMenu() {
    // The totals are printed already; Watch ends the run with 0.
    if (_report.Finished()) return;
    if (_report.Contracts() >= trix::BotReport::kContracts) {
      // A faster seat ended the match first: ours is played to its end too.
      _report.OnGameEnded();
    } else {
      // A refusal also ends at the menu, so it is asked for first; otherwise it would be reported
      // as a lost connection.
      if (auto refusal = _api.TakeGameServerRefusal()) {
        Fail("the game server refused this player: " + std::string(Corvane::PlayerRefusalText(*refusal)));
        return;
      }
      Fail("the connection to the game server was lost after " + std::to_string(_report.Contracts()) + " contracts");
    }
  }

  // Picks the way in, in this order: a kept ticket, a game server given directly, the master
  // server. ChooseRoom and Join use _entry, so they can run only after this has stored it.
  void Start(trix::StartScreenTrix& entry) {
    _entry = &entry;
    // A kept ticket goes before --game, --room and --create, which are then not used in this run.
    if (std::optional<trix::SeatTicket> ticket = KeptTicket()) {
      // A run that ended mid-game: its seat, if the game server still holds it.
      _api.SetTicket(ticket);
      // _joining stays false here: Watch's join deadline does not apply, and RejoinSession gets
      // its own time limit.
      Rejoin(*ticket);
      return;
    }
    if (_options.game) {
      Join(_options.game->host, _options.game->port);
      return;
    }
    // ConnectToMasterServer takes no address, so both fields have to be set before the call.
    _api.masterServerIp = _options.master->host;
    _api.masterServerPort = _options.master->port;
    _api.ConnectToMasterServer(
        [this] {
          // From here until ChooseRoom clears this handler, losing the master ends the run, as no
          // game server is known yet.
          _api.GetMasterServerClient()->onDisconnected = [this] { Fail("the master server closed the connection"); };
          // Known at the master by its name, as the window's guests are.
          trix::OnlineSession::LoginAsGuest(
              _world, _api, [this] { ChooseRoom(); },
              [this](Corvane::LoginError error) {
                Fail("the master server refused guest entry (error " + std::to_string(static_cast<int>(error)) + ")");
              });
        },
        [this] {
          Fail("cannot reach the master server at " + _options.master->host + ":" +
               std::to_string(_options.master->port));
        });
  }

  // Watches the game server connection being made.
  void Watch() {
    // Called every frame. It goes through the stages in turn: a due drop, the stay after the
    // match, the wait for a quick match, the wait for the connection. Once connected there is
    // nothing left to watch, and a later loss shows up as the menu opening.
    const auto now = std::chrono::steady_clock::now();
    if (_dropDue && !_report.Finished()) Drop();
    if (_report.Finished()) {
      Corvane::GameClient* game = _api.GetGameClient();
      // Quits as soon as the game server has closed the connection, or after kStaySeconds if it
      // stays open.
      if (!game || !game->client->IsConnected() || now - _finishedAt > kStaySeconds) _world.GetLoop().Quit(0);
      return;
    }
    if (_quickMatch) {
      // The button gives no word of a failure: a quick match that names no server in time failed.
      if (_api.GetGameClient()) {
        // A client now exists, so the 60 s wait for a room gives way to a fresh 10 s for the
        // connection; the next frame starts checking it.
        _quickMatch = false;
        _joining = true;
        // The address went straight to the entry screen and is not known here, so these words take
        // its place in an error.
        _joinedAt = "the quick match's game server";
        _joinDeadline = now + kJoinSeconds;
      } else if (now > _quickMatchDeadline) {
        _quickMatch = false;
        Fail("the master server found no room for a quick match");
      }
      return;
    }
    if (!_joining) return;
    Corvane::GameClient* game = _api.GetGameClient();
    if (game && game->client->IsConnected()) {
      // An absent client fails at once, while one that is still connecting has until the deadline.
      _joining = false;
    } else if (!game || now > _joinDeadline) {
      _joining = false;
      Fail("cannot reach the game server at " + _joinedAt);
    }
  }

 private:
  // Closes the game server connection as a lost network would, then takes the seat back.
  void Drop() {
    // Cleared first so that the next frame does not drop again. _dropped is set even if the check
    // below gives up, so there is one attempt per run.
    _dropDue = false;
    _dropped = true;
    Corvane::GameClient* game = _api.GetGameClient();
    // Without a ticket the seat could not be asked for again, so the connection is left alone.
    if (!game || !_api.Ticket()) return;
    std::fprintf(stderr, "trix-bot: closing the game server connection after %d moves\n", _ownMoves);
    game->client->Disconnect();
    Rejoin(*_api.Ticket());
  }

  void Rejoin(const trix::SeatTicket& ticket) {
    trix::RejoinSession::Begin(_world, ticket, trix::OnlineSession::kRejoinSeconds,
                               [this](bool approved, const std::string& why) {
                                 if (approved) {
                                   // Reads the api's ticket and not the parameter: the answer can
                                   // come after Rejoin has returned, and in Start the parameter
                                   // refers to a local that is gone by then.
                                   std::fprintf(stderr, "trix-bot: took seat %d back\n", _api.Ticket()->seat);
                                   return;
                                 }
                                 // Removed before failing, so that the next run looks for a room
                                 // and does not ask for the same seat again.
                                 ForgetTicket();
                                 Fail("the seat could not be taken back: " + why);
                               });
  }

  // Gives nullopt without --rejoin-file and when the file can't be opened, as on a first run;
  // Start then enters in the usual way.
  std::optional<trix::SeatTicket> KeptTicket() const {
    if (!_options.rejoinFile) return std::nullopt;
    std::ifstream in(*_options.rejoinFile);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return trix::SeatTicket::FromText(text.str());
  }

  // Written whole or not at all (a temporary file renamed over it); readable by its owner only.
  void KeepTicket(const trix::SeatTicket& ticket) const {
    if (!_options.rejoinFile) return;
    // The temporary file lies beside the target, so the rename stays within one directory and
    // replaces the old ticket in one step.
    const std::filesystem::path temporary = _options.rejoinFile->string() + ".tmp";
    {
      // The inner block closes the stream, and so writes out its buffer, before the file is
      // renamed.
      std::ofstream out(temporary, std::ios::trunc);
      out << ticket.ToText();
      if (!out) return;
    }
    // Errors of these two calls do not stop the match; if the rename fails, the file of the
    // earlier ticket stays as it was.
    std::error_code ignored;
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ignored);
    std::filesystem::rename(temporary, *_options.rejoinFile, ignored);
  }

  void ForgetTicket() const {
    if (!_options.rejoinFile) return;
    // The file may be gone already, since the end of the match and a lost ticket both lead here;
    // removing it twice does no harm.
    std::error_code ignored;
    std::filesystem::remove(*_options.rejoinFile, ignored);
  }

  // Looked up afresh each time, because the table exists only while its scene is loaded. -1 stands
  // for no table and equals no seat, so the report then counts no move as the bot's own.
  int Seat() const {
    engine::SceneObject* table = _world.GetScenes().FindWithTag(trix::GameManager::kTag);
    auto* manager = table ? table->GetComponent<trix::GameManager>() : nullptr;
    return manager ? manager->LocalSeat() : -1;
  }

  void ChooseRoom() {
    // The master's connection stays up during the match; losing it is not fatal.
    _api.GetMasterServerClient()->onDisconnected = nullptr;
    auto join = [this](const std::string& ip, int port) { Join(ip, port); };
    if (_options.room) {
      // The id is checked here and not with the options, so "--room abc" fails only after guest
      // entry, with exit code 1 and not 2.
      int id = 0;
      if (!ParseNumber(*_options.room, id)) return Fail("no room has the id " + *_options.room);
      _api.JoinGameRoom(id, "", join, [this](Corvane::JoinGameRoomError error) {
        Fail("the master server refused to join room " + *_options.room + ": " +
             std::string(trix::JoinGameRoomErrorText(static_cast<int>(error))) + " (" +
             Corvane::JoinGameRoomErrorName(error) + ")");
      });
    } else if (_options.create) {
      // Creating a room also ends in join: the bot enters its own room by the same path as one it
      // was given.
      _api.CreateGameRoom(
          trix::OnlineSession::PlayerRosterEntry(_world), trix::StartScreenTrix::kQuickMatchSeats, "", join,
          [this](Corvane::CreateGameRoomError error) {
            Fail("the master server could not create a room (error " + std::to_string(static_cast<int>(error)) + ")");
          });
    } else {
      // The quick-match button: play now, then the room's game server.
      _quickMatch = true;
      _quickMatchDeadline = std::chrono::steady_clock::now() + kQuickMatchSeconds;
      _entry->OnMatchButtonPressed();
    }
  }

  // For a game server whose address is known. The state is set before the entry screen is asked,
  // and Watch then gives the connection kJoinSeconds; it expects the client to exist by its next
  // look and fails if there is none.
  void Join(const std::string& host, int port) {
    _quickMatch = false;
    _joinedAt = host + ":" + std::to_string(port);
    _joining = true;
    _joinDeadline = std::chrono::steady_clock::now() + kJoinSeconds;
    _entry->JoinGameServer(host, port);
  }

  engine::World& _world;
  trix::TrixClientAPI& _api;
  const Options& _options;
  trix::BotReport _report;
  // Null until Start.
  trix::StartScreenTrix* _entry = nullptr;
  bool _failed = false;
  bool _dropDue = false;
  bool _dropped = false;
  // Counted only with --drop-after, and only up to the drop.
  int _ownMoves = 0;
  // At most one of _joining and _quickMatch is true: a quick match turns into a join when its game
  // client appears.
  bool _joining = false;
  bool _quickMatch = false;
  std::string _joinedAt;
  // Real time, whatever the table's speed.
  static constexpr std::chrono::seconds kJoinSeconds{10};
  std::chrono::steady_clock::time_point _joinDeadline;
  static constexpr std::chrono::seconds kQuickMatchSeconds{60};
  // After the last contract, real time.
  static constexpr std::chrono::seconds kStaySeconds{5};
  // Set by the report's onFinished, and read only once the report is finished.
  std::chrono::steady_clock::time_point _finishedAt;
  std::chrono::steady_clock::time_point _quickMatchDeadline;
};

// Runs the bot's watch every frame.
class BotWatch final : public engine::Component {
 public:
  explicit BotWatch(Bot& bot) : _bot(bot) {}

 protected:
  void OnFrame() override { _bot.Watch(); }

 private:
  Bot& _bot;
};

} // namespace

// Order matters in here: the random seed comes before the first draw, the services before the
// scenes that use them, and the scenes are registered before the first one is loaded. The bot, its
// report and the search player are handed on by reference or pointer and have to last until the
// loop returns.
int main(int argc, char** argv) {
  Options options;
  if (auto exit = ReadOptions(argc, argv, options)) return *exit;
  if (options.seed) {
    // Has to come before the avatar and the search seed are drawn below, so that --seed fixes
    // both.
    engine::Random::InitState(*options.seed);
  } else {
    engine::Random::InitFromEnvironmentOrEntropy();
  }
  // An empty sink swallows the debug log.
  if (!options.log) engine::Debug::SetSink([](engine::LogType, std::string_view) {});

  // Declared before the world and so destroyed after it: the file is removed once the world that
  // uses it is gone.
  RunPreferences preferencesFile;
  engine::World world;
  world.SetPreferences(std::make_unique<engine::Preferences>(preferencesFile.File()));
  // value_or evaluates its argument even when --avatar is given, so a run with the option makes
  // the same draws as one without it.
  const int avatar = options.avatar.value_or(engine::avatar::DrawIndex());
  world.GetPreferences().SetString(trix::GameConstatnts::AvatarNameKey, options.name);
  world.GetPreferences().SetInt(trix::GameConstatnts::AvatarIndexKey, avatar);
  trix::GameConstatnts::AvatarDebugName = options.name;
  trix::GameConstatnts::AvatarDebugIndex = avatar;

  // Headless: no frame pacing; the loop sleeps in the network poll until something is due.
  world.GetLoop().SetTargetFrameRate(0);
  world.GetLoop().SetTimeScale(options.speed);
  world.GetLoop().AddPoller(&Corvane::NetworkLoop::Default());

  // The match session takes a reference to the api, so the api has to exist first.
  auto& api = world.AddService(std::make_unique<trix::TrixClientAPI>());
  world.AddService<trix::IMatchSession>(std::make_unique<trix::TrixMatchSession>(api));
  api.SetPreferences(&world.GetPreferences());
  api.Start();

  // The table asks the local seat's player; online that seat is the server's, any of the four.
  std::unique_ptr<trix::ComputerPlayer> computer;
  std::array<trix::ComputerPlayer*, 4> players{};
  if (options.ai != "heuristic" && options.ai != "easy") {
    // The range starts at 0, so the cast to unsigned keeps the value.
    const auto seed = static_cast<std::uint64_t>(engine::Random::Range(0, 1 << 30));
    computer = trix::ai::MakeComputerPlayer(options.ai, options.thinkMs, seed);
    // The table gets plain pointers; computer stays the owner.
    players.fill(computer.get());
  }

  Bot bot(world, api, options);
  engine::SceneManager& scenes = world.GetScenes();
  trix::RegisterTableScene(
      scenes,
      {.computerStandsIn = true, .standInThinkSeconds = options.think, .observer = &bot.Report(), .players = players});
  // Takes the place of the client's menu: whatever would bring a person back there lets the bot
  // decide whether the match ended or failed.
  scenes.Register(trix::kMenuScene, [&bot](engine::Scene&) { bot.OnMenu(); });
  scenes.Register("BotEntry",
                  [](engine::Scene& scene) { scene.CreateObject("Entry").AddComponent<trix::StartScreenTrix>(); });
  scenes.LoadScene("BotEntry");
  // Found again by the name its scene gave it. The pointer is used at once, so LoadScene has to
  // have built the scene by the time it returns.
  engine::SceneObject* entry = scenes.FindObject("Entry");
  bot.Start(*entry->GetComponent<trix::StartScreenTrix>());
  engine::SceneObject& watch = scenes.CreateObject("BotWatch");
  watch.AddComponent<BotWatch>(bot);
  // Without this the watch would go with the entry scene when the table loads, and nothing would
  // notice the end of the match or a due drop.
  scenes.KeepAcrossScenes(watch);

  // Runs until Quit is called; its argument, 0 from Watch or 1 from Fail, becomes the exit code.
  const int code = world.GetLoop().Run();
  // The network loop is shared and not owned by the world, so it is taken out again before the
  // world goes.
  world.GetLoop().RemovePoller(&Corvane::NetworkLoop::Default());
  return code;
}

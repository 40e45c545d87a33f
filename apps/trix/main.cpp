// The game client: a window when a display is present, else the game in the terminal;
// --screenshot draws every screen to PNG files and exits.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ai/MakeComputerPlayer.h"
#include "apps/common/CommandLine.h"
#include "apps/trix/RoomsCommand.h"
#include "apps/trix/Screenshots.h"
#include "apps/trix/StdinLines.h"
#include "apps/trix/WindowedClient.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "frontend/MenuManager.h"
#include "presentation/GameTranscript.h"
#include "presentation/OfflineGame.h"
#include "presentation/TerminalSeat.h"

namespace {

void PrintHelp() {
  std::puts(
      "Usage: trix [OPTIONS]\n"
      "\n"
      "Trix, the four-player trick-taking card game.\n"
      "\n"
      "Opens the game in a window when a display is present: the splash, the menu,\n"
      "the avatar choice and the table, where you play seat 0 against three computer\n"
      "seats with the mouse or a finger. Without a display it plays in the terminal,\n"
      "where you type your contracts, doubles and cards (7\u2665, Q\u2660 or 7H, QS).\n"
      "\n"
      "Options:\n"
      "  --windowed        open the window (fails without a display)\n"
      "  --terminal        play in the terminal even when a display is present\n"
      "  --software        draw with the software renderer\n"
      "  --ascii           in the terminal, write suits as letters (7H, QS) instead of symbols\n"
      "  --watch           in the terminal, let the computer play your seat too\n"
      "  --size WxH        the window's size in pixels (default 1280x720)\n"
      "  --verbose         also print the window's log to the terminal (it always goes\n"
      "                    to client.log in the configuration folder, ~/.config/trix)\n"
      "  --speed X         play X times as fast (default 1; e.g. 10 for a quick look)\n"
      "  --ai LEVEL        how strong the computer seats play: easy, normal or hard\n"
      "                    (default: the level last chosen in the menu, else normal)\n"
      "  --master H:P      the master server of online play (default 127.0.0.1:8000)\n"
      "  --capture DIR     while the window runs, write a PNG into DIR of every screen\n"
      "                    and window once it has settled, and one more on SIGUSR1\n"
      "  --screenshot DIR  write a PNG of every screen and window into DIR\n"
      "                    (named after its scene, e.g. Main.png), then exit\n"
      "  rooms ...         the rooms of a master server; run trix rooms --help\n"
      "  --help            show this text\n"
      "  --version         print the version\n"
      "\n"
      "An option's value may follow it after a space or an equals sign: --size 960x720\n"
      "or --size=960x720.");
}

// Ends the terminal game: once the game reports that the menu is reached, the loop is told to quit
// with status 0, which PlayInTerminal returns. Without it the loop would have nothing here to stop
// it after the last hand.
class QuitAtMenu final : public engine::LoopListener {
 public:
  QuitAtMenu(engine::MainLoop& loop, const trix::OfflineGame& game) : _loop(loop), _game(game) {}
  void OnEndOfFrame() override {
    if (_game.MenuReached()) _loop.Quit(0);
  }

 private:
  engine::MainLoop& _loop;
  const trix::OfflineGame& _game;
};

// Plays one offline game on the world's loop, with the transcript printing the moves and the
// person's lines read from standard input. The player, transcript and line source are passed to
// the game as plain pointers, so they are declared before it and outlive it.
int PlayInTerminal(double speed, std::string_view ai, bool ascii, bool watch) {
  engine::Random::InitFromEnvironmentOrEntropy();
  trix::OfflineGameOptions options{.standInThinkSeconds = 0.6};
  // Debug lines are dropped so that they do not mix with the game's text. The sink is reset only
  // after the block below, which keeps the world's teardown quiet too.
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  const bool unicode = !ascii && trix::TerminalSpeaksUtf8();
  // The person reads the other seats' cards as they type their own: 7♥, or 7H.
  trix::GameTranscript transcript(stdout,
                                  [unicode](const trix::CardData& card) { return trix::CardText(card, unicode); });
  transcript.SetSeatNames({"You", "Computer 1", "Computer 2", "Computer 3"});
  trix::StdinLines lines;
  int status = 0;
  {
    engine::World world;
    world.GetLoop().SetTimeScale(speed);
    // The three computer seats share one player; it keeps nothing between decisions and
    // thinks on the idle cores. The level is the one given, else the one the window's menu
    // remembers.
    if (!ai.empty()) world.GetPreferences().SetString(trix::MenuManager::kComputerLevelKey, ai);
    // Read back after the write above, so a given --ai level and a remembered one take the same
    // path, and the default applies only when neither exists.
    const std::string level =
        world.GetPreferences().GetString(trix::MenuManager::kComputerLevelKey, trix::MenuManager::kDefaultLevel);
    std::unique_ptr<trix::ComputerPlayer> computer = trix::ai::MakeComputerPlayer(
        level, trix::ai::ThinkBudget{.threads = 0}, static_cast<std::uint64_t>(engine::Random::Range(0, 1 << 30)));
    // A remembered level comes from stored preferences and is not checked the way --ai is, so a
    // name that yields no player falls back to easy.
    if (!computer) computer = trix::ai::MakeComputerPlayer("easy", trix::ai::ThinkBudget{}, 0);
    for (std::size_t seat = 1; seat < 4; ++seat) options.players[seat] = computer.get();
    options.observer = &transcript;
    // With --watch there is no line source, and seat 0 is played without the person.
    options.person = watch ? nullptr : &lines;
    options.unicodeCards = unicode;
    trix::OfflineGame game(world, options);
    QuitAtMenu quit(world.GetLoop(), game);
    world.GetLoop().AddListener(&quit);
    // The transcript is told of the game before StartGame, so its opening comes ahead of any move.
    transcript.BeginGame(1);
    game.StartGame();
    status = world.GetLoop().Run();
    world.GetLoop().RemoveListener(&quit);
  }
  engine::Debug::SetSink({});
  return status;
}

// What the command line asked for. Auto lets main choose by whether a display is present; the
// window's size also serves the screenshots.
struct ClientOptions {
  enum class Mode { Auto, Windowed, Terminal } mode = Mode::Auto;
  std::string screenshots;
  bool ascii = false;
  bool watch = false;
  // Also carries the speed and the computer seats' player of the terminal game.
  trix::WindowedOptions windowed;
};

// The options without a value; false when arg is none of them.
bool ReadFlag(std::string_view arg, ClientOptions& options) {
  if (arg == "--windowed") {
    options.mode = ClientOptions::Mode::Windowed;
  } else if (arg == "--terminal") {
    options.mode = ClientOptions::Mode::Terminal;
  } else if (arg == "--ascii") {
    options.ascii = true;
  } else if (arg == "--verbose") {
    options.windowed.verbose = true;
  } else if (arg == "--watch") {
    // Watching exists only in the terminal, so it selects that mode as well. The flags are applied
    // in order and the last one to set the mode wins.
    options.watch = true;
    options.mode = ClientOptions::Mode::Terminal;
  } else if (arg == "--software") {
    options.windowed.software = true;
  } else {
    return false;
  }
  return true;
}

// One row for each option that takes a value. apply stores the value and returns false to refuse
// it; it is a plain function pointer, which lambdas without captures convert to, so the table can
// be constexpr. A new option needs only a new row and a line in the help.
struct ValueOption {
  std::string_view name;
  const char* needs;   // what a missing value is told
  const char* refusal; // what a bad value is told
  bool (*apply)(std::string_view value, ClientOptions& options);
};

constexpr ValueOption kValueOptions[] = {
    {"--speed", "a number, e.g. --speed 10", "--speed must be a number above 0 and at most 1000",
     [](std::string_view value, ClientOptions& options) {
       double speed = 0.0;
       // Written as a negated comparison so that a NaN is refused too. 1000 itself is accepted; 0
       // and negative numbers are not.
       if (!trix::cli::ParseNumber(value, speed) || !(speed > 0.0) || speed > 1000.0) return false;
       options.windowed.speed = speed;
       return true;
     }},
    {"--ai", "a level: easy, normal or hard", "--ai must be easy, normal or hard",
     [](std::string_view value, ClientOptions& options) {
       // Checked here so that a misspelt level ends the program with a message and never reaches
       // the stored preferences.
       if (!trix::ai::IsComputerPlayerName(value)) return false;
       options.windowed.ai = std::string(value);
       return true;
     }},
    {"--master", "HOST:PORT, e.g. --master 127.0.0.1:8000",
     "--master takes HOST:PORT with a port from 1 to 65535, e.g. 127.0.0.1:8000",
     [](std::string_view value, ClientOptions& options) {
       const auto address = trix::cli::ParseHostPort(value);
       if (!address) return false;
       options.windowed.masterIp = address->host;
       options.windowed.masterPort = address->port;
       return true;
     }},
    {"--size", "WIDTHxHEIGHT, e.g. --size 1280x720", "--size takes WIDTHxHEIGHT from 200 to 8192, e.g. 1280x720",
     [](std::string_view value, ClientOptions& options) {
       // The limits are repeated in the refusal text above, so change them together.
       const auto size = trix::cli::ParseSize(value, 200, 8192);
       if (!size) return false;
       options.windowed.width = size->width;
       options.windowed.height = size->height;
       return true;
     }},
    {"--capture", "a folder", "--capture needs a folder",
     [](std::string_view value, ClientOptions& options) {
       options.windowed.captureFolder = std::string(value);
       // An empty folder, as in --capture=, is refused, because an empty captureFolder means that
       // no capture was asked for.
       return !value.empty();
     }},
    {"--screenshot", "a folder", "--screenshot needs a folder",
     [](std::string_view value, ClientOptions& options) {
       options.screenshots = std::string(value);
       return !value.empty();
     }},
};

int BadOption(const std::string& message) { return trix::cli::BadOption("trix", message); }

// An exit status when the process must end now (help, version, a bad option).
std::optional<int> ReadOptions(int argc, char** argv, ClientOptions& options) {
  // The index is handed to OptionValue below, so a value given as its own argument, like the 10 in
  // --speed 10, is stepped over and not read as another option.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--version") {
      std::printf("trix %s\n", TRIX_VERSION);
      return 0;
    }
    // Flags are tried first; what is not a flag must match a row of the table or it is reported as
    // unknown.
    if (ReadFlag(arg, options)) continue;
    const ValueOption* option = nullptr;
    for (const ValueOption& candidate : kValueOptions) {
      if (trix::cli::IsOption(arg, candidate.name)) option = &candidate;
    }
    if (option == nullptr) return BadOption(trix::cli::Quoted("unknown option ", arg));
    std::string_view value;
    // A missing value and a bad one get different messages: --speed alone is told what it needs,
    // while --speed 0 is told the permitted range and shown the value.
    if (!trix::cli::OptionValue(argc, argv, i, option->name, value))
      return BadOption(std::string(option->name) + " needs " + option->needs);
    if (!option->apply(value, options))
      return BadOption(trix::cli::Quoted(std::string(option->refusal) + ", not ", value));
  }
  return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
  // Tested before the options are read, so trix rooms --help reaches the help of rooms and not the
  // one above. The shift by one makes the word rooms its argv[0].
  if (argc > 1 && std::strcmp(argv[1], "rooms") == 0) return RunRoomsCommand(argc - 1, argv + 1);
  // Any other word is not a command of ours; options follow.
  if (argc > 1 && argv[1][0] != '-') {
    std::fprintf(stderr, "trix: unknown command '%s'; run trix --help for the list\n", argv[1]);
    return 2;
  }
  ClientOptions options;
  // A status, even 0, ends the program: --help and --version return 0 and start no game.
  if (const auto status = ReadOptions(argc, argv, options)) return *status;
  const trix::WindowedOptions& windowed = options.windowed;
  // Comes before the choice of mode, so --screenshot wins over --windowed and --terminal.
  if (!options.screenshots.empty()) return trix::WriteScreenshots(options.screenshots, windowed.width, windowed.height);
  using Mode = ClientOptions::Mode;
  // An explicit --windowed skips the display test, so RunWindowed tries to open the window and
  // reports why it could not, instead of the game quietly moving to the terminal.
  if (options.mode == Mode::Windowed || (options.mode == Mode::Auto && trix::DisplayAvailable()))
    return trix::RunWindowed(windowed);
  return PlayInTerminal(windowed.speed, windowed.ai, options.ascii, options.watch);
}

// The game client: a window when a display is present, else the game in the terminal;
// --screenshot draws every screen to PNG files and exits.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "ai/MakeComputerPlayer.h"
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
      "  --version         print the version");
}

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

int PlayInTerminal(double speed, std::string_view ai, bool ascii, bool watch) {
  engine::Random::InitFromEnvironmentOrEntropy();
  trix::OfflineGameOptions options{.standInThinkSeconds = 0.6};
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
    // The three computer seats share one player; it keeps nothing between decisions. The
    // level is the one given, else the one the window's menu remembers.
    if (!ai.empty()) world.GetPreferences().SetString(trix::MenuManager::kComputerLevelKey, ai);
    const std::string level =
        world.GetPreferences().GetString(trix::MenuManager::kComputerLevelKey, trix::MenuManager::kDefaultLevel);
    std::unique_ptr<trix::ComputerPlayer> computer = trix::ai::MakeComputerPlayer(
        level, trix::ai::ThinkBudget{}, static_cast<std::uint64_t>(engine::Random::Range(0, 1 << 30)));
    if (!computer) computer = trix::ai::MakeComputerPlayer("easy", trix::ai::ThinkBudget{}, 0);
    for (std::size_t seat = 1; seat < 4; ++seat) options.players[seat] = computer.get();
    options.observer = &transcript;
    options.person = watch ? nullptr : &lines;
    options.unicodeCards = unicode;
    trix::OfflineGame game(world, options);
    QuitAtMenu quit(world.GetLoop(), game);
    world.GetLoop().AddListener(&quit);
    transcript.BeginGame(1);
    game.StartGame();
    status = world.GetLoop().Run();
    world.GetLoop().RemoveListener(&quit);
  }
  engine::Debug::SetSink({});
  return status;
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const std::string w(text.substr(0, x));
  const std::string h(text.substr(x + 1));
  char* end = nullptr;
  width = static_cast<int>(std::strtol(w.c_str(), &end, 10));
  if (w.empty() || *end != '\0') return false;
  height = static_cast<int>(std::strtol(h.c_str(), &end, 10));
  if (h.empty() || *end != '\0') return false;
  return width >= 200 && height >= 200 && width <= 8192 && height <= 8192;
}

bool ParseAddress(const std::string& text, std::string& host, int& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string digits = text.substr(colon + 1);
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0' || value < 1 || value > 65535) return false;
  host = text.substr(0, colon);
  port = static_cast<int>(value);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "rooms") == 0) return RunRoomsCommand(argc - 1, argv + 1);
  // Any other word is not a command of ours; options follow.
  if (argc > 1 && argv[1][0] != '-') {
    std::fprintf(stderr, "trix: unknown command '%s'; run trix --help for the list\n", argv[1]);
    return 2;
  }
  double speed = 1.0;
  enum class Mode { Auto, Windowed, Terminal } mode = Mode::Auto;
  std::string screenshots;
  bool ascii = false;
  bool watch = false;
  trix::WindowedOptions windowed;
  std::string ai;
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
    if (arg == "--speed" || arg.starts_with("--speed=")) {
      std::string text;
      if (arg == "--speed") {
        if (i + 1 >= argc) {
          std::fputs("trix: --speed needs a number, e.g. --speed 10\n", stderr);
          return 2;
        }
        text = argv[++i];
      } else {
        text = std::string(arg.substr(8));
      }
      char* end = nullptr;
      speed = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !(speed > 0.0) || speed > 1000.0) {
        std::fprintf(stderr, "trix: --speed must be a number above 0 and at most 1000, not '%s'\n", text.c_str());
        return 2;
      }
      continue;
    }
    if (arg == "--ai" || arg.starts_with("--ai=")) {
      if (arg == "--ai") {
        if (i + 1 >= argc) {
          std::fputs("trix: --ai needs a level: easy, normal or hard\n", stderr);
          return 2;
        }
        ai = argv[++i];
      } else {
        ai = std::string(arg.substr(5));
      }
      if (!trix::ai::IsComputerPlayerName(ai)) {
        std::fprintf(stderr, "trix: --ai must be easy, normal or hard, not '%s'\n", ai.c_str());
        return 2;
      }
      continue;
    }
    if (arg == "--windowed") {
      mode = Mode::Windowed;
      continue;
    }
    if (arg == "--terminal") {
      mode = Mode::Terminal;
      continue;
    }
    if (arg == "--ascii") {
      ascii = true;
      continue;
    }
    if (arg == "--verbose") {
      windowed.verbose = true;
      continue;
    }
    if (arg == "--watch") {
      watch = true;
      mode = Mode::Terminal;
      continue;
    }
    if (arg == "--software") {
      windowed.software = true;
      continue;
    }
    if (arg == "--master" || arg == "--capture") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "trix: %s needs a value; run trix --help\n", argv[i]);
        return 2;
      }
      const std::string value = argv[++i];
      if (arg == "--capture") {
        windowed.captureFolder = value;
      } else if (!ParseAddress(value, windowed.masterIp, windowed.masterPort)) {
        std::fprintf(stderr,
                     "trix: --master takes HOST:PORT with a port from 1 to 65535, e.g. 127.0.0.1:8000, not '%s'\n",
                     value.c_str());
        return 2;
      }
      continue;
    }
    if (arg == "--size" || arg == "--screenshot") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "trix: %s needs a value; run trix --help\n", argv[i]);
        return 2;
      }
      const std::string_view value = argv[++i];
      if (arg == "--screenshot") {
        screenshots = std::string(value);
      } else if (!ParseSize(value, windowed.width, windowed.height)) {
        std::fprintf(stderr, "trix: --size takes WIDTHxHEIGHT from 200 to 8192, e.g. 1280x720, not '%s'\n", argv[i]);
        return 2;
      }
      continue;
    }
    std::fprintf(stderr, "trix: unknown option '%s'; run trix --help for the list\n", argv[i]);
    return 2;
  }
  if (!screenshots.empty()) return trix::WriteScreenshots(screenshots, windowed.width, windowed.height);
  if (mode == Mode::Windowed || (mode == Mode::Auto && trix::DisplayAvailable())) {
    windowed.speed = speed;
    windowed.ai = ai;
    return trix::RunWindowed(windowed);
  }
  return PlayInTerminal(speed, ai, ascii, watch);
}

// The game client. Until the windowed client is built, it plays one offline game in the
// terminal: the computer plays every seat, yours included, at a pace a person can follow.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "ai/MakeComputerPlayer.h"
#include "apps/trix/RoomsCommand.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "presentation/GameTranscript.h"
#include "presentation/OfflineGame.h"

namespace {

void PrintHelp() {
  std::puts(
      "Usage: trix [OPTIONS]\n"
      "\n"
      "Trix, the four-player trick-taking card game.\n"
      "\n"
      "Plays one offline game of 20 contracts in the terminal, the computer playing\n"
      "every seat (yours is seat 0), and tells it as it goes: each contract as it is\n"
      "chosen, the tricks, the scores, and the results at the end.\n"
      "\n"
      "Options:\n"
      "  --speed X    play X times as fast (default 1; e.g. 10 for a quick look)\n"
      "  --ai NAME    the computer seats' player: heuristic (default) or strong\n"
      "  rooms ...    the rooms of a master server; run trix rooms --help\n"
      "  --help       show this text\n"
      "  --version    print the version");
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

int PlayInTerminal(double speed, std::string_view ai) {
  engine::Random::InitFromEnvironmentOrEntropy();
  // The three computer seats share one player; it keeps nothing between decisions.
  std::unique_ptr<trix::ComputerPlayer> computer;
  trix::OfflineGameOptions options{.standInThinkSeconds = 0.6};
  if (ai != "heuristic") {
    computer = trix::ai::MakeComputerPlayer(ai, 50.0, static_cast<std::uint64_t>(engine::Random::Range(0, 1 << 30)));
    for (std::size_t seat = 1; seat < 4; ++seat) options.players[seat] = computer.get();
  }
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  trix::GameTranscript transcript(stdout);
  int status = 0;
  {
    engine::World world;
    world.GetLoop().SetTimeScale(speed);
    options.observer = &transcript;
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

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "rooms") == 0) return RunRoomsCommand(argc - 1, argv + 1);
  double speed = 1.0;
  std::string ai = "heuristic";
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
          std::fputs("trix: --ai needs a name, strong or heuristic\n", stderr);
          return 2;
        }
        ai = argv[++i];
      } else {
        ai = std::string(arg.substr(5));
      }
      if (ai != "strong" && ai != "heuristic") {
        std::fprintf(stderr, "trix: --ai must be strong or heuristic, not '%s'\n", ai.c_str());
        return 2;
      }
      continue;
    }
    std::fprintf(stderr, "trix: unknown option '%s'; run trix --help for the list\n", argv[i]);
    return 2;
  }
  return PlayInTerminal(speed, ai);
}

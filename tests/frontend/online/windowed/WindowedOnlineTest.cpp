// The real windowed client under Xvfb against a real master and zone: a person's path with
// the mouse and keyboard (SDL events at the positions read from each drawn frame) from the
// menu through guest entry into the lobby, the lobby chat, creating a room, three trix-bot
// players joining it, and the whole match of 20 contracts played to its end and back to the
// menu. On the way the test closes the person's game server connection in the middle of a
// trick: "Reconnecting…" shows over the table, and the table comes back in the same trick.
// Pictures of the lobby, the chat window, the online table and the reconnecting table are
// written on the way (into $TRIX_ONLINE_SHOTS when set, else a temporary folder).
#include <gtest/gtest.h>
#include <signal.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../sdl/ScreenClick.h"
#include "../../../sdl/VirtualDisplay.h"
#include "../OnlineFixture.h"
#include "SystemLeakScope.h"
#include "apps/trix/WindowedClient.h"
#include "engine/core/Debug.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/Png.h"
#include "engine/ui/Button.h"
#include "frontend/ChatDialog.h"
#include "frontend/RejoinSession.h"
#include "match/TrixClientAPI.h"
#include "net/transport/NetworkMessageType.h"
#include "rules/CardData.h"
#include "table/GameManager.h"
#include "table/TableCard.h"

namespace trix::test {
namespace {

namespace fs = std::filesystem;
using Corvane::testing::ChildProcess;

// What a person does, one step at a time, with a few frames after each for the screen to answer.
class OnlinePerson {
 public:
  // pauseServers(true) stops the game servers' processes, (false) lets them go on.
  OnlinePerson(fs::path shots, std::function<void()> startBots, std::function<void(bool)> pauseServers)
      : _shots(std::move(shots)), _startBots(std::move(startBots)), _pauseServers(std::move(pauseServers)) {}

  void AfterFrame(engine::World& world, engine::sdl::Backend& backend) {
    ++_frames;
    const std::string screen = world.GetScenes().GetActiveScene().Name();
    const bool rejoining = RejoinSession::Running(world) != nullptr;
    if (rejoining && !_wasRejoining) ++rejoins;
    _wasRejoining = rejoining;
    if (RejoinSession::Running(world)) {
      // The window drawn over the table while the game server does not answer: pictured, and
      // the server let go on.
      const bool shown = world.GetScenes().FindObject("LoadingDialog") != nullptr;
      if (shown && !reconnectingShown && ++_reconnectingFrames >= 10) {
        Shot(backend, "Reconnecting");
        reconnectingShown = true;
        _pauseServers(false);
      }
      return;
    }
    if (_frames > 400000) return Quit(world, 3);
    if (screen == "Menu" && tablesSeen > 0) {
      reachedMenuAfterMatch = true;
      return Quit(world, 0);
    }
    if (_frames < _quietUntil) return;
    if (screen == "Menu") {
      if (!_onlinePressed && ClickNamed(backend, "OnlineButton")) _onlinePressed = true;
      return;
    }
    if (screen == "Lobby") return InLobby(world, backend);
    if (screen == "Main") return AtTable(world, backend);
  }

  bool reachedMenuAfterMatch = false;
  bool reconnectingShown = false;
  bool backInTheSameTrick = false;
  bool chatLineShown = false;
  int tablesSeen = 0;
  // Seat taken back: the cut below, and any other a loaded machine's stall may cause.
  int rejoins = 0;
  int cardsClicked = 0;
  std::set<std::string> shotsWritten;

 private:
  void Quit(engine::World& world, int code) { world.GetLoop().Quit(code); }

  void InLobby(engine::World& world, engine::sdl::Backend& backend) {
    auto* object = world.GetScenes().FindObject("ChatDialog");
    ChatDialog* chat = object ? object->GetComponent<ChatDialog>() : nullptr;
    switch (_lobbyStep) {
      case 0: // the lobby as it first shows, its player count in
        if (!chat) return;
        Wait(60);
        Shot(backend, "WindowedLobby");
        ++_lobbyStep;
        return;
      case 1:
        if (ClickNamed(backend, "ChatButton")) ++_lobbyStep;
        return;
      case 2: // a line typed and sent with Enter
        if (!ClickNamed(backend, "ChatInput")) return;
        PushText("Salam, who plays?");
        PushKey(SDLK_RETURN);
        ++_lobbyStep;
        return;
      case 3:
        if (!chat->scrollViewContent || chat->scrollViewContent->GetChildCount() == 0) return;
        chatLineShown = true;
        Wait(40);
        ++_lobbyStep;
        return;
      case 4:
        Shot(backend, "WindowedChat");
        if (ClickNamed(backend, "CloseButton")) ++_lobbyStep;
        return;
      case 5:
        if (ClickNamed(backend, "CreateButton")) ++_lobbyStep;
        return;
      default:
        return;
    }
  }

  void AtTable(engine::World& world, engine::sdl::Backend& backend) {
    engine::SceneObject* object = world.GetScenes().FindWithTag(GameManager::kTag);
    GameManager* table = object ? object->GetComponent<GameManager>() : nullptr;
    if (!table) return;
    if (!_botsStarted) {
      _botsStarted = true;
      _startBots();
    }
    if (table != _lastTable) {
      _lastTable = table;
      ++tablesSeen;
    }
    if (!table->IsMatchReady()) return;
    if (_cutTable && table != _cutTable) {
      // The table that took the seat back stands where the cut one stood.
      backInTheSameTrick = table->PlayedCards().size() == _cutPlayed && table->RoundTurn() == _cutRound;
      _cutTable = nullptr;
    }
    if (!_cut && cardsClicked >= 20 && table->IsLocalTurn() && table->RoundTurn() >= 1 && table->CardLogic() &&
        table->CardLogic()->KingdomType != KingdomType::Trix) {
      // Mid-trick, the person's turn: the game server connection goes, as a lost network's would.
      _cut = true;
      _cutTable = table;
      _cutPlayed = table->PlayedCards().size();
      _cutRound = table->RoundTurn();
      // The game server stops answering for a moment; the socket closes, and the client hears
      // of it as the transport tells a lost peer.
      _pauseServers(true);
      Corvane::NetworkClient& client = *world.GetService<TrixClientAPI>()->GetGameClient()->client;
      const Corvane::ConnectionPtr connection = client.Connection();
      client.Disconnect();
      client.Dispatch(Corvane::NetworkMessageType::Disconnected, connection);
      return;
    }
    if (!shotsWritten.contains("OnlineTable") && table->RoundTurn() >= 2 && table->CardLogic() &&
        table->CardLogic()->KingdomType != KingdomType::Trix && table->IsLocalTurn()) {
      Shot(backend, "OnlineTable");
    }
    if (table->KingdomsPanel() && table->KingdomsPanel()->IsActiveInHierarchy()) {
      for (engine::Button* button : table->KingdomButtons()) {
        if (button && button->GetObject().IsActiveInHierarchy() && Click(backend, &button->GetObject())) return;
      }
    } else if (table->DoublesDialog() && table->DoublesDialog()->IsActiveInHierarchy()) {
      if (table->SubmitDoublesButton()) Click(backend, &table->SubmitDoublesButton()->GetObject());
    } else if (table->IsLocalTurn() && (!table->HighLightedCards() || !table->HighLightedCards()->empty())) {
      const int seat = table->LocalSeat();
      const engine::SceneObject* card = nullptr;
      if (table->HighLightedCards()) {
        card = &table->HighLightedCards()->front()->GetObject();
      } else {
        for (const CardData* data : table->SeatCards(seat)) {
          if (!card && data->IsAvailable) card = &table->GetCard(seat, data->CardIndex)->GetObject();
        }
      }
      for (const auto& item : backend.GetDrawer().Layout()) {
        if (item.world && item.object->GetParent() == card) {
          Press(backend, item.bounds);
          ++cardsClicked;
          return;
        }
      }
    }
  }

  void Shot(engine::sdl::Backend& backend, const std::string& name) {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!backend.Capture(rgba, width, height)) return;
    if (engine::sdl::WritePng((_shots / (name + ".png")).string(), width, height, rgba, nullptr)) {
      shotsWritten.insert(name);
    }
  }

  void Wait(int frames) { _quietUntil = _frames + frames; }

  bool Click(engine::sdl::Backend& backend, const engine::SceneObject* target) {
    const auto bounds = test::DrawnBounds(backend, target);
    if (bounds) Press(backend, *bounds);
    return bounds.has_value();
  }
  bool ClickNamed(engine::sdl::Backend& backend, const std::string& name) {
    const auto bounds = test::DrawnBoundsNamed(backend, name);
    if (bounds) Press(backend, *bounds);
    return bounds.has_value();
  }
  // The window is as large as the drawing (no high-density scaling under Xvfb).
  void Press(engine::sdl::Backend&, const SDL_FRect& r) {
    test::PushClick(static_cast<int>(r.x + r.w * 0.5f), static_cast<int>(r.y + r.h * 0.5f));
    Wait(6);
  }
  void PushText(const std::string& text) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, text.c_str(), sizeof(typed.text.text));
    SDL_PushEvent(&typed);
  }
  void PushKey(SDL_Keycode key) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = key;
    SDL_PushEvent(&down);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    SDL_PushEvent(&up);
    Wait(6);
  }

  fs::path _shots;
  std::function<void()> _startBots;
  std::function<void(bool)> _pauseServers;
  int _reconnectingFrames = 0;
  bool _wasRejoining = false;
  long long _frames = 0;
  long long _quietUntil = 0;
  bool _onlinePressed = false;
  int _lobbyStep = 0;
  bool _botsStarted = false;
  const GameManager* _lastTable = nullptr;
  bool _cut = false;
  const GameManager* _cutTable = nullptr;
  std::size_t _cutPlayed = 0;
  int _cutRound = 0;
};

TEST(WindowedOnline, APersonGoesOnlineCreatesARoomAndPlaysAWholeMatchWithThreeBots) {
  VirtualDisplay display;
  TRIX_START_DISPLAY_OR_SKIP(display);
  ServerFleet servers;
  std::string error;
  // Moves checked and seats held; a held seat's computer waits long enough for the person.
  ASSERT_TRUE(
      servers.Start({.gameSettings = "validateMoves = true\nreconnectSeconds = 60\nseatMoveSeconds = 30\n"}, error))
      << error;

  const char* wanted = std::getenv("TRIX_ONLINE_SHOTS");
  const fs::path shots = wanted && *wanted ? fs::path(wanted) : servers.Folder() / "shots";
  fs::create_directories(shots);
  // The client's preferences stay in the test's folder.
  setenv("XDG_CONFIG_HOME", (servers.Folder() / "config").c_str(), 1);
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::vector<std::unique_ptr<ChildProcess>> bots;
  auto startBots = [&] {
    const std::pair<const char*, const char*> players[] = {{"Amal", "0"}, {"Badr", "1"}, {"Dina", "4"}};
    for (const auto& [name, avatar] : players) {
      bots.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{TRIX_BOT_EXE, "--master", "127.0.0.1:" + std::to_string(servers.MasterPort()),
                                   "--name", name, "--avatar", avatar, "--speed", "40", "--think", "0.05"}));
    }
  };
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  auto pauseServers = [&servers](bool pause) {
    for (int pid : servers.GameServerPids()) ::kill(pid, pause ? SIGSTOP : SIGCONT);
  };
  OnlinePerson person(shots, startBots, pauseServers);
  WindowedOptions options;
  options.speed = 40.0;
  options.software = true;
  options.masterPort = servers.MasterPort();
  long long frames = 0;
  options.afterFrame = [&](engine::World& world, engine::sdl::Backend& backend) {
    servers.NoteGameServers();
    person.AfterFrame(world, backend);
    // A bot that gave up leaves the person waiting for a seat that is never filled: said
    // at once rather than at the test's time limit.
    if (++frames % 60 != 0) return;
    for (auto& bot : bots) {
      if (const auto exit = bot->WaitForExit(0); exit && *exit != 0) world.GetLoop().Quit(4);
    }
  };
  int status = -1;
  {
    // The display's system libraries (X11, D-Bus, the drivers SDL loads and unloads) keep
    // allocations the leak checker reports at exit; the game's own code is leak-checked by
    // the headless tests.
    const SystemLeakScope quiet;
    status = RunWindowed(options);
  }
  engine::Debug::SetSink({});
  pauseServers(false);
  display.Stop();

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(person.chatLineShown);
  EXPECT_TRUE(person.reachedMenuAfterMatch);
  // One table per contract, and one for each time the seat was taken back.
  EXPECT_GE(person.rejoins, 1);
  EXPECT_EQ(person.tablesSeen, 20 + person.rejoins);
  EXPECT_TRUE(person.reconnectingShown);
  EXPECT_TRUE(person.backInTheSameTrick);
  EXPECT_GT(person.cardsClicked, 40);
  for (const char* name : {"WindowedLobby", "WindowedChat", "OnlineTable", "Reconnecting"}) {
    EXPECT_TRUE(person.shotsWritten.contains(name)) << name;
  }
  // Each bot played the whole match and said so.
  for (auto& bot : bots) {
    const auto exit = bot->WaitForExit(30);
    EXPECT_EQ(exit, 0) << bot->Output() << bot->Errors();
    EXPECT_NE(bot->Output().find("match over"), std::string::npos) << bot->Output();
  }
  servers.Stop();
  if (!::testing::Test::HasFailure()) {
    std::error_code ignored;
    fs::remove_all(servers.Folder(), ignored);
  }
}

} // namespace
} // namespace trix::test

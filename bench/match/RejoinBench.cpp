// Rejoin to table ready, on loopback: a seat held by the game server after 12 tricks of a
// contract is taken back 100 times. Each time: the token and the rejoin request leave a
// fresh connection, the answer and the history arrive, and a headless table scene is loaded
// and rebuilt from them (deal, contract, doubles, 48 cards, scores). Prints the median and the
// slowest, and what the history weighs on the wire.
//
//   match_rejoin_bench [TIMES]   (default 100)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/MainLoop.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "match/ClientTrixAddon.h"
#include "match/MatchGame.h"
#include "match/ServerTrixAddon.h"
#include "net/core/BaseServer.h"
#include "net/transport/NetworkClient.h"
#include "presentation/TableScene.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace Type = trix::MatchMessageType;

constexpr int kAway = 1;

// The constructor plays the match up to the point where a seat is held, pumping the one loop by
// hand until each step has visibly happened. Member order matters: loop comes before the server
// and clients that use it, and clock before timers, so each is built after what it refers to and
// destroyed before it.
struct Held {
  Held() : server(loop) {
    trix::MatchSettings settings;
    settings.validateMoves = true;
    // Counted on timers, whose manual clock is never advanced here, so the seat stays held however
    // long the run takes.
    settings.reconnectSeconds = 3600;
    settings.seatMoveSeconds = 60; // the manual clock never gets there: the seat waits
    // The fixed seed 77 is the one the twin deals with below; with different seeds the positions
    // found on the twin would not be legal on the server.
    addon = &server.AddAddon(std::make_unique<trix::ServerTrixAddon>([] { return std::int16_t{77}; }, settings));
    addon->SetMainLoop(&timers);
    server.Start();
    // Port 0 lets the system pick a free port, which the clients read back through Port().
    server.Server().Listen("127.0.0.1", 0);
    for (int i = 0; i < 4; ++i) {
      seats[i] = std::make_unique<Corvane::NetworkClient>(loop);
      seats[i]->RegisterHandler(Type::RegisterPlayerResponse, [this](Corvane::NetworkMessage&) { ++answers; });
      seats[i]->RegisterHandler(Type::SeatToken, [this, i](Corvane::NetworkMessage& m) {
        trix::SeatTokenMessage token;
        if (m.Read(token)) tokens[i] = token.Token;
      });
      seats[i]->Connect("127.0.0.1", server.Server().Port());
      while (!seats[i]->IsConnected()) loop.Poll(0.001);
      // answers is shared by the four clients, so the count is taken before sending and the wait
      // ends on the next reply. Seats are filled strictly one at a time.
      const int before = answers;
      seats[i]->Send(Type::RegisterPlayerRequest, trix::RegisterPlayerRequestMessage{"p" + std::to_string(i), i, "1"});
      while (answers <= before) loop.Poll(0.001);
    }
    // 12 tricks of Latches, each card the first one the rules allow.
    trix::MatchGame twin;
    twin.Deal(77);
    const int chooser = twin.Chooser();
    twin.ChooseKingdom(chooser, static_cast<int>(trix::KingdomType::Latches));
    seats[chooser]->Send(Type::SyncKingdomRequest,
                         trix::SyncKingdomRequest{chooser, static_cast<int>(trix::KingdomType::Latches)});
    for (int card = 0; card < 48; ++card) {
      const int seat = twin.Turn();
      int position = 0;
      while (twin.Play(seat, position, false)) ++position;
      // The twin's Play has already accepted this position, the lowest that it did not refuse, so
      // both copies move on together. Waiting for the server's move count keeps cards in order,
      // since consecutive cards usually leave on different connections. 12 tricks of 4 make 48
      // cards, which leaves the last trick unplayed and the contract still running.
      seats[seat]->Send(Type::ChooseCardRequest, trix::ChooseCardRequestMessage{seat, position, false});
      while (addon->Game().Moves().size() < static_cast<std::size_t>(card + 1)) loop.Poll(0.0);
    }
    seats[kAway]->Disconnect();
    while (!addon->IsSeatAway(kAway)) loop.Poll(0.001);
  }
  Corvane::NetworkLoop loop;
  engine::ManualClock clock;
  engine::MainLoop timers{clock};
  Corvane::BaseServer server;
  trix::ServerTrixAddon* addon = nullptr;
  std::array<std::unique_ptr<Corvane::NetworkClient>, 4> seats;
  std::array<std::string, 4> tokens;
  int answers = 0;
};

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--help") {
    std::puts("Usage: match_rejoin_bench [TIMES]\nRejoin request sent to table rebuilt, 12 tricks of history.");
    return 0;
  }
  // At least 10 runs, so millis is never empty below; text that is not a number reads as 0 and
  // also gives 10.
  const int times = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  Held held;
  std::size_t historyBytes = 0;
  std::vector<double> millis;
  for (int t = 0; t < times; ++t) {
    Corvane::NetworkClient client(held.loop);
    std::optional<trix::RejoinResponse> answer;
    std::optional<trix::MatchHistoryMessage> history;
    client.RegisterHandler(Type::RejoinResponse, [&](Corvane::NetworkMessage& m) {
      trix::RejoinResponse read;
      if (m.Read(read)) answer = read;
    });
    client.RegisterHandler(Type::MatchHistory, [&](Corvane::NetworkMessage& m) {
      trix::MatchHistoryMessage read;
      // Taken before Read consumes the message, so it is the size of the whole payload.
      historyBytes = m.reader.Remaining();
      if (m.Read(read)) history = read;
    });
    client.Connect("127.0.0.1", held.server.Server().Port());
    while (!client.IsConnected()) held.loop.Poll(0.001);

    // The connection is already up, so its handshake is not part of the time.
    const auto start = Clock::now();
    // The token given at registration is presented again on every pass; no new one is collected
    // from the server.
    client.Send(Type::SeatToken, trix::SeatTokenMessage{kAway, held.tokens[kAway]});
    client.Send(Type::RejoinRequest, trix::RejoinRequestMessage{"p1", "1", kAway});
    while (!history) held.loop.Poll(0.0);
    // A new world each pass, so building the scene from nothing is part of the measured time. Its
    // teardown comes after the clock has been read.
    engine::World world(std::make_unique<engine::ManualClock>());
    trix::RegisterTableScene(world.GetScenes(), {});
    trix::GameConstatnts::IsNetwork = true;
    trix::GameManager::InitializeGameOrder();
    world.GetScenes().LoadScene("Main");
    world.GetLoop().StepFrame(1.0 / 60.0);
    auto* table = world.GetScenes().FindWithTag(trix::GameManager::kTag)->GetComponent<trix::GameManager>();
    table->Rejoin({answer->CurrentPlayer, answer->Match, *history});
    // Read before the checks and the disconnect, which therefore cost nothing in the figure.
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!answer->IsApproved || !table->IsMatchReady() || table->PlayedCards().size() != 48) {
      std::fprintf(stderr, "match_rejoin_bench: the table was not rebuilt\n");
      return 1;
    }
    // Gives the seat up again and waits for the server to notice, so the next pass finds it away
    // as the first one did.
    client.Disconnect();
    while (!held.addon->IsSeatAway(kAway)) held.loop.Poll(0.001);
  }
  std::sort(millis.begin(), millis.end());
  std::printf("rejoins %d, history %zu bytes, %zu moves\n", times, historyBytes, held.addon->Game().Moves().size());
  // With 100 runs the median is element 50 of the sorted times, the upper of the two middle ones.
  std::printf("rejoin request sent to table rebuilt  median %.2f ms  worst %.2f ms\n", millis[millis.size() / 2],
              millis.back());
  return 0;
}

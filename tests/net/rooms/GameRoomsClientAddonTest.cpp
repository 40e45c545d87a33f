// The rooms client through the facade, against a master stand-in that answers as told.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RoomsTestSupport.h"
#include "net/client/ClientAPI.h"
#include "net/core/NetworkProtocols.h"
#include "net/rooms/GameRoomsClientAddon.h"
#include "net/rooms/GameRoomsMessages.h"

namespace Corvane::testing {
namespace {

using P = GameRoomsNetworkProtocol;

// Runs a real server and the client facade on one shared network loop, so nothing moves unless a
// test runs that loop. The server has no room logic: it keeps the client's connection, and a test
// pushes prepared records through it, whether or not a request was made. Results are seen through
// the callbacks handed to the facade and through handlers that a test registers on the server.
class RoomsClientAddon : public ::testing::Test {
 protected:
  // The connect handler and the addon are in place before the client connects. The wait needs both
  // sides: 'up' tells that the client is connected, 'link' that the server has seen it, and the
  // tests send through 'link' at once.
  void SetUp() override {
    port = FreePort();
    master.Listen("127.0.0.1", port);
    master.RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage& m) { link = m.connection; });
    api.masterServerIp = "127.0.0.1";
    api.masterServerPort = port;
    api.Start();
    rooms = &api.AddAddon(std::make_unique<GameRoomsClientAddon>(), ClientAddonType::MasterServer);
    bool up = false;
    api.ConnectToMasterServer([&up] { up = true; }, [] {});
    ASSERT_TRUE(f.RunUntil([&] { return up && link; }));
  }
  template <class R>
  void Answer(std::uint16_t type, const R& record) {
    // Sending alone delivers nothing; running the loop afterwards lets the client handle the
    // record, so callers can check the callbacks' effects as soon as this returns.
    link->Send(type, record);
    f.RunFor(0.05);
  }

  // Declared first because the server and the facade are built on its network; members are
  // destroyed in reverse order, so it also outlives both.
  LoopFixture f;
  NetworkServer master{f.net};
  ConnectionPtr link;
  int port = 0;
  ClientAPI api{f.net};
  // Borrowed pointer: SetUp hands the addon's ownership to the facade.
  GameRoomsClientAddon* rooms = nullptr;
};

// One Ping call is followed by two answers, and both reach its callback: 3 + 4 = 7.
TEST_F(RoomsClientAddon, PingAndListCallbacksRunForEveryAnswer) {
  int pings = 0;
  api.Ping([&](int players) { pings += players; });
  Answer(P::ResponsePing, ResponsePingMessage{3});
  Answer(P::ResponsePing, ResponsePingMessage{4});
  EXPECT_EQ(pings, 7);

  // Empty filters go out as two arrays of count 0.
  std::size_t requestBytes = 99;
  // 99 marks that no request has arrived, so the wait below would also end on a request with an
  // empty payload, and the size check would then report it.
  master.RegisterHandler(P::RequestFindGameRooms, [&](NetworkMessage& m) { requestBytes = m.reader.Remaining(); });
  std::vector<std::string> names;
  api.FindGameRooms({}, {}, [&](const std::vector<SpawnedGameNetwork>& games) {
    for (const auto& g : games) names.push_back(g.name);
  });
  ASSERT_TRUE(f.RunUntil([&] { return requestBytes != 99; }));
  EXPECT_EQ(requestBytes, 4u);
  ResponseFindGameRoomsMessage list;
  list.games = {SpawnedGameNetwork{0, "h", 1, "a", 0, 4, false, {}},
                SpawnedGameNetwork{1, "h", 2, "b", 0, 4, true, {}}};
  Answer(P::ResponseFindGameRooms, list);
  // An answer without games adds no names, so the list still holds just the two from the first
  // answer.
  Answer(P::ResponseFindGameRooms, ResponseFindGameRoomsMessage{});
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

TEST_F(RoomsClientAddon, CreateAndJoinCallbacksAreConsumedOneAtATime) {
  std::vector<std::string> calls;
  auto ok = [&](const char* tag) {
    return [&calls, tag](const std::string& ip, int p) {
      calls.push_back(std::string(tag) + " " + ip + ":" + std::to_string(p));
    };
  };
  // Success and failure callbacks are used up separately. Of the four answers below, the first
  // success and the first failure each add one entry; the second of each finds its callback gone.
  api.CreateGameRoom("Ann,1,", 4, "", ok("created"),
                     [&](CreateGameRoomError e) { calls.push_back("create error " + std::to_string(int(e))); });
  ResponseCreateGameRoomMessage created;
  created.success = true;
  created.ip = "h";
  created.port = 5;
  Answer(P::ResponseCreateGameRoom, created);
  Answer(P::ResponseCreateGameRoom, created);                         // the success callback is gone
  Answer(P::ResponseCreateGameRoom, ResponseCreateGameRoomMessage{}); // the error one is still there
  Answer(P::ResponseCreateGameRoom, ResponseCreateGameRoomMessage{});
  EXPECT_EQ(calls, (std::vector<std::string>{"created h:5", "create error 0"}));

  // A refused join, then a second join: the second request's callbacks get its answer.
  calls.clear();
  api.JoinGameRoom(1, "no", ok("first"),
                   [&](JoinGameRoomError e) { calls.push_back("first error " + std::to_string(int(e))); });
  ResponseJoinGameRoomMessage refused;
  refused.error = JoinGameRoomError::InvalidPassword;
  Answer(P::ResponseJoinGameRoom, refused);
  // The refusal used up only the first request's error callback. Its success callback was still
  // waiting, and this call replaces it, so the answer is recorded as 'second h:6' and not under
  // 'first'.
  api.JoinGameRoom(1, "pw", ok("second"), [&](JoinGameRoomError) { calls.push_back("second error"); });
  ResponseJoinGameRoomMessage joined;
  joined.success = true;
  joined.ip = "h";
  joined.port = 6;
  Answer(P::ResponseJoinGameRoom, joined);
  EXPECT_EQ(calls, (std::vector<std::string>{"first error 2", "second h:6"}));

  // Play now answered by a join: the join callback runs, the create callbacks stay.
  calls.clear();
  // The two success callbacks tell the outcomes apart: a join answer uses up only the first, so
  // the create answer sent afterwards still finds its own. Ports 6 and 5 show which record reached
  // which callback.
  api.PlayNow("Ann,1,", 4, {}, ok("joined"), ok("play-now created"),
              [&](CreateGameRoomError) { calls.push_back("pn error"); });
  Answer(P::ResponseJoinGameRoom, joined);
  EXPECT_TRUE(rooms->createGameRoomSuccessCallback);
  EXPECT_TRUE(rooms->createGameRoomErrorCallback);
  Answer(P::ResponseCreateGameRoom, created);
  EXPECT_EQ(calls, (std::vector<std::string>{"joined h:6", "play-now created h:5"}));
}

TEST_F(RoomsClientAddon, JoinWithoutPreferencesSendsGuestAndAnIndexUpToFour) {
  std::vector<RequestJoinGameRoomMessage> requests;
  master.RegisterHandler(P::RequestJoinGameRoom, [&](NetworkMessage& m) {
    RequestJoinGameRoomMessage r;
    if (m.Read(r)) requests.push_back(r);
  });
  // Twenty requests give the range check several samples, as no single index is expected. The null
  // callbacks are fine here because the server never answers.
  for (int i = 0; i < 20; ++i) api.JoinGameRoom(i, "pw", nullptr, nullptr);
  ASSERT_TRUE(f.RunUntil([&] { return requests.size() == 20; }));
  for (const auto& r : requests) {
    EXPECT_EQ(r.PlayerName, "Guest");
    EXPECT_GE(r.AvatarIndex, 0);
    EXPECT_LE(r.AvatarIndex, 4);
    EXPECT_EQ(r.password, "pw");
  }
}

TEST_F(RoomsClientAddon, UnreadableAnswersAndAMissingAddonDoNothing) {
  bool called = false;
  api.Ping([&](int) { called = true; });
  link->Send(P::ResponsePing); // no payload
  // An error code beyond the enumeration is refused like a cut-short payload.
  NetworkWriter bad;
  // The record is complete, with success false and error code 7, so the code itself is what gets
  // it refused. Were it accepted, the error callback registered below would run and set 'called'.
  bad.Packed(std::int32_t{0});
  bad.Bool(false);
  bad.Int32(7);
  bad.String("");
  bad.Packed(std::int32_t{0});
  api.CreateGameRoom("x", 4, "", nullptr, [&](CreateGameRoomError) { called = true; });
  link->Send(P::ResponseCreateGameRoom, bad);
  // There is no event to wait for when nothing should happen, so the loop runs for a fixed time to
  // let both records arrive before the check.
  f.RunFor(0.1);
  EXPECT_FALSE(called);

  // With the addon gone, Ping must neither send a request nor run its callback; the server counts
  // requests to show that none went out.
  api.RemoveAddons<GameRoomsClientAddon>(ClientAddonType::MasterServer);
  int requests = 0;
  master.RegisterHandler(P::RequestPing, [&](NetworkMessage&) { ++requests; });
  api.Ping([&](int) { called = true; });
  f.RunFor(0.1);
  EXPECT_EQ(requests, 0);
}

} // namespace
} // namespace Corvane::testing

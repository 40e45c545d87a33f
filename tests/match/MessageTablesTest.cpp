// The message tables against what the code and the peers do: numbers that never move,
// no number used twice, the addons handling exactly the rows their peer receives, and the
// Python peers and the corpus writer speaking only numbers the tables know.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "match/ClientTrixAddon.h"
#include "match/MatchMessageTable.h"
#include "match/ServerTrixAddon.h"
#include "net/core/BaseNetworkClient.h"
#include "net/core/BaseServer.h"
#include "net/roles/ZoneServer.h"
#include "net/rooms/GameRoomsClientAddon.h"
#include "net/rooms/GameRoomsMasterServerAddon.h"
#include "net/rooms/GameRoomsZoneServerAddon.h"
#include "net/rooms/RoomsMessageTable.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/NetworkMessageType.h"
#include "services/ServicesMessageTable.h"
#include "services/auth/AuthenticationClientAddon.h"
#include "services/auth/AuthenticationServerAddon.h"
#include "services/chat/ChatClientAddon.h"
#include "services/chat/ChatServerAddon.h"
#include "services/properties/DatabaseClientAddon.h"
#include "services/properties/DatabaseMasterServerAddon.h"

namespace trix {
namespace {

using Corvane::Peer;

struct RowInfo {
  std::uint16_t type;
  std::string name;
  bool reserved;
  std::set<Peer> receivers;
};

std::vector<RowInfo> AllRows() {
  std::vector<RowInfo> rows;
  auto add = [&](const auto& table) {
    Corvane::ForEachMessage(table, [&](const auto& row) {
      RowInfo info{row.type, std::string(row.name), row.IsReserved(), {}};
      for (Peer peer : {Peer::Client, Peer::Master, Peer::Zone, Peer::Game})
        if (row.ReceivedBy(peer)) info.receivers.insert(peer);
      rows.push_back(info);
    });
  };
  add(Corvane::kRoomsMessages);
  add(kServicesMessages);
  add(kMatchMessages);
  return rows;
}

std::set<std::uint16_t> ReceivedBy(Peer peer) {
  std::set<std::uint16_t> types;
  for (const auto& row : AllRows())
    if (row.receivers.contains(peer)) types.insert(row.type);
  return types;
}

// Peers built elsewhere (browser clients, older servers) speak these numbers: a renumbered
// row still builds here and breaks every exchange with them. A new message needs no line
// here; it is covered by the other checks.
TEST(MessageTables, KnownMessagesKeepTheirWireNumbers) {
  const std::map<std::string, std::uint16_t> frozen = {
      {"RequestPlayerLogin", 100},
      {"ResponsePlayerLogin", 101},
      {"RequestPlayerRegistration", 102},
      {"ResponsePlayerRegistration", 103},
      {"RequestPing", 110},
      {"ResponsePing", 111},
      {"RegisterZoneServer", 112},
      {"RegisterGameServer", 113},
      {"UnregisterGameServer", 114},
      {"UnregisterGameServerResponse", 115},
      {"RequestFindGameRooms", 116},
      {"ResponseFindGameRooms", 117},
      {"RequestCreateGameRoom", 118},
      {"ResponseCreateGameRoom", 119},
      {"RequestDestroyGameRoom", 120},
      {"ResponseDestroyGameRoom", 121},
      {"RequestJoinGameRoom", 122},
      {"ResponseJoinGameRoom", 123},
      {"RequestPlayNow", 124},
      {"UpdateGameServerState", 125},
      {"NotifyGameServerReady", 126},
      {"UpdateGameServerStatus", 127},
      {"RequestSpawnGameServer", 130},
      {"ResponseSpawnGameServer", 131},
      {"RequestGameServerRegistration", 140},
      {"ResponseGameServerRegistration", 141},
      {"NotifyPlayerRefused", 142},
      {"SendPlayerData", 150},
      {"SendPublicChatText", 160},
      {"SendPrivateChatText", 161},
      {"RequestIntProperty", 170},
      {"RequestStringProperty", 171},
      {"ResponseIntProperty", 172},
      {"ResponseStringProperty", 173},
      {"RegisterPlayerRequest", 30700},
      {"RegisterPlayerResponse", 30720},
      {"MatchReady", 30730},
      {"ChooseCardRequest", 30740},
      {"ChooseCardResponse", 30760},
      {"RejoinRequest", 30780},
      {"RejoinResponse", 30800},
      {"SyncKingdomRequest", 30820},
      {"SyncKingdomResponse", 30840},
      {"SyncDoublesRequest", 30860},
      {"SyncDoublesResponse", 30880},
      {"SeatToken", 30900},
      {"MatchHistory", 30920},
      {"SeatAway", 30940},
  };
  std::map<std::string, std::uint16_t> tables;
  for (const auto& row : AllRows()) tables[row.name] = row.type;
  for (const auto& [name, number] : frozen) {
    ASSERT_TRUE(tables.contains(name)) << name << " has no row any more";
    EXPECT_EQ(tables[name], number) << name;
  }
}

TEST(MessageTables, EveryNumberBelongsToOneMessageAndNoneToTheLayer) {
  std::map<std::uint16_t, std::string> owner;
  for (const auto& row : AllRows()) {
    const auto [it, fresh] = owner.emplace(row.type, row.name);
    EXPECT_TRUE(fresh) << row.name << " reuses " << row.type << " of " << it->second;
    EXPECT_FALSE(row.type >= 32 && row.type <= 39) << row.name << " takes a number of the messaging layer";
    EXPECT_NE(row.reserved, !row.receivers.empty()) << row.name;
  }
}

// The handlers the addons of one peer register, taken from the registries themselves.
class HandlerCensus : public ::testing::Test {
 protected:
  std::set<std::uint16_t> ServerTypes(Corvane::BaseServer& server) {
    const auto types = server.Server().HandledTypes();
    return {types.begin(), types.end()};
  }
  template <class Addon>
  std::set<std::uint16_t> ClientTypes(Addon& addon) {
    Corvane::BaseNetworkClient connection(std::make_unique<Corvane::NetworkClient>(loop), "census");
    const auto before = connection.client->HandledTypes();
    addon.networkClient = &connection;
    addon.RegisterNetworkHandlers();
    std::set<std::uint16_t> types;
    for (auto type : connection.client->HandledTypes())
      if (std::find(before.begin(), before.end(), type) == before.end()) types.insert(type);
    addon.UnregisterNetworkHandlers();
    EXPECT_EQ(connection.client->HandledTypes(), before) << "removal left handlers behind";
    addon.networkClient = nullptr;
    return types;
  }

  Corvane::NetworkLoop loop;
  engine::ManualClock clock;
  engine::MainLoop mainLoop{clock};
};

// Answers that arrive on a role's own outgoing connection, and the roles' own handlers,
// are registered by the roles rather than by these addons.
TEST_F(HandlerCensus, MasterAddonsHandleWhatTheMasterReceives) {
  Corvane::BaseServer master(loop);
  master.AddAddon(
      std::make_unique<Corvane::GameRoomsMasterServerAddon>(mainLoop, Corvane::GameRoomsMasterServerAddon::Settings{}));
  master.AddAddon(std::make_unique<AuthenticationServerAddon>());
  master.AddAddon(std::make_unique<ChatServerAddon>());
  master.AddAddon(std::make_unique<DatabaseMasterServerAddon>());
  auto expected = ReceivedBy(Peer::Master);
  expected.erase(Corvane::ZoneServerNetworkProtocol::ResponseSpawnGameServer); // on the master's zone link
  EXPECT_EQ(ServerTypes(master), expected);
}

TEST_F(HandlerCensus, ZoneAndGameServerAddonsHandleWhatTheirRolesReceive) {
  Corvane::ZoneServer zone(mainLoop, Corvane::ZoneServerSettings{}, {}, loop);
  zone.AddAddon(std::make_unique<Corvane::GameRoomsZoneServerAddon>(Corvane::GameRoomsZoneServerAddon::Settings{}));
  auto zoneExpected = ReceivedBy(Peer::Zone);
  // The role's own: a started game server says it is up and takes its room on its link.
  zoneExpected.erase(Corvane::GameServerNetworkProtocol::ResponseGameServerRegistration);
  zoneExpected.erase(Corvane::GameServerNetworkProtocol::NotifyGameServerStarted);
  EXPECT_EQ(ServerTypes(zone), zoneExpected);

  Corvane::BaseServer game(loop);
  game.AddAddon(std::make_unique<ServerTrixAddon>());
  game.AddAddon(std::make_unique<ChatServerAddon>());
  auto gameExpected = ReceivedBy(Peer::Game);
  for (std::uint16_t own : {Corvane::GameServerNetworkProtocol::RequestGameServerRegistration, // the role's
                            Corvane::BaseServerNetworkProtocol::SendPlayerData,                // the base's
                            Corvane::GameRoomsNetworkProtocol::UnregisterGameServerResponse,   // master link
                            Corvane::GameRoomsNetworkProtocol::ResponseDestroyGameRoom})       // zone link
    gameExpected.erase(own);
  EXPECT_EQ(ServerTypes(game), gameExpected);
}

TEST_F(HandlerCensus, ClientAddonsHandleWhatTheClientReceivesAndRemoveItAll) {
  std::set<std::uint16_t> handled;
  auto add = [&](auto addon) {
    for (auto type : ClientTypes(*addon)) EXPECT_TRUE(handled.insert(type).second) << type << " handled twice";
  };
  add(std::make_unique<Corvane::GameRoomsClientAddon>());
  add(std::make_unique<AuthenticationClientAddon>());
  add(std::make_unique<ChatClientAddon>());
  add(std::make_unique<DatabaseClientAddon>());
  add(std::make_unique<ClientTrixAddon>());
  auto expected = ReceivedBy(Peer::Client);
  expected.erase(Corvane::GameServerNetworkProtocol::NotifyPlayerRefused); // the game client's own
  EXPECT_EQ(handled, expected);
}

// The server disables its addons when it goes; a disabled addon leaves no handler behind.
TEST_F(HandlerCensus, DisablingAnAddonRemovesEveryHandlerItAdded) {
  Corvane::BaseServer server(loop);
  auto& addon = server.AddAddon(std::make_unique<ServerTrixAddon>());
  const auto enabled = ServerTypes(server);
  ASSERT_FALSE(enabled.empty());
  addon.SetEnabled(false);
  EXPECT_TRUE(ServerTypes(server).empty());
  addon.SetEnabled(true); // the set remembers afresh: no handler lost, none doubled
  EXPECT_EQ(ServerTypes(server), enabled);
  addon.SetEnabled(false);
  EXPECT_TRUE(ServerTypes(server).empty());
}

// The Python peers and the fuzz corpus writer are written apart from the C++ code: every
// number they put on the wire or wait for must be a row of the tables.
TEST(MessageTables, PythonPeersSpeakOnlyNumbersOfTheTables) {
  std::set<std::uint16_t> known = {Corvane::NetworkMessageType::Error};
  for (const auto& row : AllRows()) known.insert(row.type);
  const std::filesystem::path root = TRIX_SOURCE_DIR;
  const std::vector<std::filesystem::path> sources = {
      "tools/make-fuzz-corpus.py", "tests/net/rooms/peers/rooms_peer.py", "tests/services/attacks/hostile_peer.py"};
  // frame(118, ...), frame_of(110), split_frame(x)[0] != 101, msg_type == 160, receive({119, 123}, ...).
  const std::regex use(R"((?:frame(?:_of)?\(|split_frame\([^)]*\)\[0\] [!=]= |msg_type [!=]= )(\d+))");
  const std::regex wanted(R"(receive\(\{([\d, ]+)\})");
  for (const auto& source : sources) {
    std::ifstream in(root / source);
    ASSERT_TRUE(in) << source;
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    int seen = 0;
    auto check = [&](const std::string& number) {
      ++seen;
      const auto type = static_cast<std::uint16_t>(std::stoi(number));
      EXPECT_TRUE(known.contains(type) || type == 0) << source << " uses type " << number << ", which no row has";
    };
    for (auto it = std::sregex_iterator(all.begin(), all.end(), use); it != std::sregex_iterator(); ++it)
      check((*it)[1]);
    for (auto it = std::sregex_iterator(all.begin(), all.end(), wanted); it != std::sregex_iterator(); ++it) {
      std::stringstream list((*it)[1]);
      for (std::string number; std::getline(list, number, ',');) check(number);
    }
    EXPECT_GT(seen, 0) << source << ": the pattern no longer finds its message numbers";
  }
}

} // namespace
} // namespace trix

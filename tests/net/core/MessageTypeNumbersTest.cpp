// Every message type keeps its wire number; only the connection events are raised locally.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "net/core/NetworkProtocols.h"
#include "net/transport/NetworkMessageType.h"

namespace Corvane {
namespace {

// Peers built elsewhere (browser clients, older servers) speak these numbers: a
// renumbered constant still builds here and breaks every exchange with them.
TEST(MessageTypeNumbers, EveryNamedTypeKeepsItsWireNumber) {
  // Pairs a constant as the code defines it with the number peers expect. The two are kept apart
  // so that a changed constant disagrees with its row.
  struct Row {
    const char* name;
    std::uint16_t constant;
    std::uint16_t number;
  };
  // The numbers are written out by hand and must not be derived from the constants, or the
  // comparison would prove nothing. A type is guarded only if it has a row, so a new message type
  // needs one here. When a row fails, the constant is what has to go back, because peers already
  // in use still send the old number.
  const std::vector<Row> rows = {
      {"Connected", NetworkMessageType::Connected, 32},
      {"Disconnected", NetworkMessageType::Disconnected, 33},
      {"Error", NetworkMessageType::Error, 34},
      {"SceneChange", NetworkMessageType::SceneChange, 39},
      {"RequestPlayerLogin", AuthenticationNetworkProtocol::RequestPlayerLogin, 100},
      {"ResponsePlayerLogin", AuthenticationNetworkProtocol::ResponsePlayerLogin, 101},
      {"RequestPlayerRegistration", AuthenticationNetworkProtocol::RequestPlayerRegistration, 102},
      {"ResponsePlayerRegistration", AuthenticationNetworkProtocol::ResponsePlayerRegistration, 103},
      {"RequestPing", GameRoomsNetworkProtocol::RequestPing, 110},
      {"ResponsePing", GameRoomsNetworkProtocol::ResponsePing, 111},
      {"RegisterZoneServer", GameRoomsNetworkProtocol::RegisterZoneServer, 112},
      {"RegisterGameServer", GameRoomsNetworkProtocol::RegisterGameServer, 113},
      {"UnregisterGameServer", GameRoomsNetworkProtocol::UnregisterGameServer, 114},
      {"UnregisterGameServerResponse", GameRoomsNetworkProtocol::UnregisterGameServerResponse, 115},
      {"RequestFindGameRooms", GameRoomsNetworkProtocol::RequestFindGameRooms, 116},
      {"ResponseFindGameRooms", GameRoomsNetworkProtocol::ResponseFindGameRooms, 117},
      {"RequestCreateGameRoom", GameRoomsNetworkProtocol::RequestCreateGameRoom, 118},
      {"ResponseCreateGameRoom", GameRoomsNetworkProtocol::ResponseCreateGameRoom, 119},
      {"RequestDestroyGameRoom", GameRoomsNetworkProtocol::RequestDestroyGameRoom, 120},
      {"ResponseDestroyGameRoom", GameRoomsNetworkProtocol::ResponseDestroyGameRoom, 121},
      {"RequestJoinGameRoom", GameRoomsNetworkProtocol::RequestJoinGameRoom, 122},
      {"ResponseJoinGameRoom", GameRoomsNetworkProtocol::ResponseJoinGameRoom, 123},
      {"RequestPlayNow", GameRoomsNetworkProtocol::RequestPlayNow, 124},
      {"UpdateGameServerState", GameRoomsNetworkProtocol::UpdateGameServerState, 125},
      {"NotifyGameServerReady", GameRoomsNetworkProtocol::NotifyGameServerReady, 126},
      {"UpdateGameServerStatus", GameRoomsNetworkProtocol::UpdateGameServerStatus, 127},
      {"RequestSpawnGameServer", ZoneServerNetworkProtocol::RequestSpawnGameServer, 130},
      {"ResponseSpawnGameServer", ZoneServerNetworkProtocol::ResponseSpawnGameServer, 131},
      {"RequestGameServerRegistration", GameServerNetworkProtocol::RequestGameServerRegistration, 140},
      {"ResponseGameServerRegistration", GameServerNetworkProtocol::ResponseGameServerRegistration, 141},
      {"NotifyPlayerRefused", GameServerNetworkProtocol::NotifyPlayerRefused, 142},
      {"SendPlayerData", BaseServerNetworkProtocol::SendPlayerData, 150},
      {"RequestIntProperty", DatabaseNetworkProtocol::RequestIntProperty, 170},
      {"RequestStringProperty", DatabaseNetworkProtocol::RequestStringProperty, 171},
      {"ResponseIntProperty", DatabaseNetworkProtocol::ResponseIntProperty, 172},
      {"ResponseStringProperty", DatabaseNetworkProtocol::ResponseStringProperty, 173},
  };
  // EXPECT carries on after a mismatch, so one run names each row that differs.
  for (const auto& row : rows) EXPECT_EQ(row.constant, row.number) << row.name;
}

// Only connection events are the layer's own; a scene change comes from the peer.
TEST(MessageTypeNumbers, OnlyConnectionEventsAreRaisedLocally) {
  // Connected, Disconnected and Error. Frames of these types coming from a peer must not reach the
  // handlers, so this set also decides what a peer is unable to send.
  const std::set<std::uint16_t> local = {32, 33, 34};
  // 31 and 35 sit just outside the range and catch a bound that is off by one; 39 is SceneChange,
  // a low number that still belongs to the peer. 0, 150 and 30740 stand for the lowest value, an
  // ordinary message and a large one. For 34 the set's count is 1, so true is expected; for 35 it
  // is 0, so false.
  for (std::uint16_t type : {0, 31, 32, 33, 34, 35, 39, 150, 30740})
    EXPECT_EQ(NetworkMessageType::IsLocalEvent(type), local.count(type) == 1) << type;
}

} // namespace
} // namespace Corvane
